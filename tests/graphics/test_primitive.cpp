// Retained draw primitives: rectangles, ellipses, lines and texts painted with their own pens,
// brushes, fonts and colours on a real window's paint, checked by the window's pixels.
#include <gtest/gtest.h>
#include <vexmol/wdrawprm.hpp>
#include <vexmol/wwindow.hpp>
#include <vexmol/wwinevent.hpp>

#include <functional>
#include <vector>

#include "test_canvas_support.hpp"
#include "vxtest.hpp"

using vxgfx::kBlue;
using vxgfx::kRed;
using vxgfx::kWhite;
using vxgfx::Pt;
using vxgfx::Rect;
using vxgfx::Rgb;

namespace {

const COLORREF kGreen = RGB(0, 255, 0);
const int kWidth = 240;
const int kHeight = 180;

// Counts paints of the window and lets the test look at the paint canvas after the group.
class PaintWatcher : public WObject {
 public:
  WBool Paint(WWindow*, WPaintEventData* data) {
    ++paints;
    if (inspect && data && data->canvas) inspect(*data->canvas);
    return answer;
  }
  int paints = 0;
  bool answer = false;
  std::function<void(WCanvas&)> inspect;
};

// A visible top-level window without a frame, its client area the whole window.
class PaintWindow {
 public:
  PaintWindow() {
    window.Create(nullptr, Rect(300, 280, kWidth, kHeight), "primitives",
                  WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    // Registered first, so it runs after any group registered later (newest first).
    window.SetEventHandler(PaintEvent, &watcher, W_EVENT_HANDLER(&PaintWatcher::Paint));
  }
  // Repaints and waits until the paint ran.
  bool Repaint() {
    int before = watcher.paints;
    window.Invalidate(true);
    UpdateWindow(window.GetHandle());
    return vxtest::PumpUntil([&] { return watcher.paints > before; }, 10000);
  }
  // The pixels of the client area as the screen shows them.
  std::vector<COLORREF> Capture() {
    std::vector<COLORREF> pixels(kWidth * kHeight, 0);
    HDC screen = GetDC(window.GetHandle());
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, kWidth, kHeight, screen, 0, 0, SRCCOPY);
    GdiFlush();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = GetPixel(memory, x, y) & 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window.GetHandle(), screen);
    return pixels;
  }
  WWindow window;
  PaintWatcher watcher;
};

COLORREF At(const std::vector<COLORREF>& pixels, int x, int y) { return pixels[y * kWidth + x]; }

int CountIn(const std::vector<COLORREF>& pixels, const WRect& r, COLORREF color) {
  int n = 0;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) n += At(pixels, x, y) == color;
  return n;
}

// A white background over the whole client area, as a primitive itself.
WDrawRectangle* Background() {
  WDrawRectangle* background = new WDrawRectangle(Rect(0, 0, kWidth, kHeight), true);
  background->SetBrush(WBrush(Rgb(kWhite), WBPSolid));
  background->SetPen(WPen(WPSPNull));
  return background;
}

// A primitive that reports its deletion.
class MarkedLine : public WDrawLine {
 public:
  MarkedLine(bool* deleted) : WDrawLine(Pt(0, 0), Pt(5, 5)), _deleted(deleted) {}
  ~MarkedLine() override { *_deleted = true; }

 private:
  bool* _deleted;
};

}  // namespace

TEST(DrawPrimitive, MadeOnItsOwnMemoryContextWithTransparentBackground) {
  WDrawPrimitive primitive;
  ASSERT_NE(primitive.GetHandle(), nullptr);
  EXPECT_EQ(GetObjectType(primitive.GetHandle()), static_cast<DWORD>(OBJ_MEMDC));
  EXPECT_EQ(primitive.GetBackMode(), WCBMTransparent);
  EXPECT_TRUE(primitive.IsInstanceOf("WCanvas"));  // it answers the canvas's identity
  vxgfx::MemoryCanvas target(20, 20);
  EXPECT_FALSE(primitive.Draw(&target.canvas));

  WDrawText text;
  EXPECT_EQ(text.length, -1);
  EXPECT_EQ(text.format, static_cast<WULong>(DT_NOPREFIX));
  EXPECT_FALSE(text.usePoint);
  EXPECT_FALSE(text.useBox);
  EXPECT_TRUE(text.Draw(&target.canvas));  // no text: nothing drawn, still true
  WDrawLine line(Pt(3, 4));
  EXPECT_FALSE(line.twoPoints);
  EXPECT_TRUE(WDrawLine(Pt(1, 1), Pt(2, 2)).twoPoints);
  EXPECT_FALSE(WDrawRectangle().filled);
}

TEST(DrawPrimitiveSerial, ShapesArePaintedWithTheirOwnPensAndBrushes) {
  PaintWindow paint;
  ASSERT_NE(paint.window.GetHandle(), nullptr);
  WDrawPrimitiveGroup group(&paint.window);

  group.AddDrawPrimitive(Background());
  WDrawRectangle* box = new WDrawRectangle(Rect(10, 10, 60, 40), true);
  box->SetBrush(WBrush(Rgb(kRed), WBPSolid));
  box->SetPen(WPen(Rgb(kBlue), 3, WPSSolid));
  group.AddDrawPrimitive(box);
  WDrawEllipse* ring = new WDrawEllipse(Rect(90, 10, 60, 40), false);
  ring->SetPen(WPen(Rgb(kGreen), 5, WPSSolid));
  group.AddDrawPrimitive(ring);
  WDrawLine* red = new WDrawLine(Pt(10, 80), Pt(200, 80));
  red->SetPen(WPen(Rgb(kRed), 3, WPSSolid));
  group.AddDrawPrimitive(red);
  // One point: from the primitive's own drawing position.
  WDrawLine* blue = new WDrawLine(Pt(200, 100));
  blue->SetPen(WPen(Rgb(kBlue), 3, WPSSolid));
  blue->SetDrawPosition(Pt(60, 100));
  group.AddDrawPrimitive(blue);
  EXPECT_EQ(group.GetCount(), 5);

  ASSERT_TRUE(paint.Repaint());
  std::vector<COLORREF> pixels = paint.Capture();
  EXPECT_EQ(At(pixels, 40, 30), kRed);     // the rectangle's brush
  EXPECT_EQ(At(pixels, 11, 30), kBlue);    // its pen
  EXPECT_EQ(At(pixels, 120, 30), kWhite);  // an unfilled ellipse: its inside stays
  EXPECT_EQ(At(pixels, 92, 30), kGreen);   // its pen, not the rectangle's
  EXPECT_EQ(At(pixels, 120, 11), kGreen);
  EXPECT_EQ(At(pixels, 100, 80), kRed);
  EXPECT_EQ(At(pixels, 100, 100), kBlue);
  EXPECT_EQ(At(pixels, 30, 100), kWhite);  // the line starts at its drawing position
  EXPECT_EQ(At(pixels, 5, 150), kWhite);

  // A change takes effect at the next paint; a removed primitive is no longer painted and
  // is handed back.
  box->SetBrush(WBrush(Rgb(kGreen), WBPSolid));
  group.RemoveDrawPrimitive(red);
  EXPECT_EQ(group.GetCount(), 4);
  ASSERT_TRUE(paint.Repaint());
  pixels = paint.Capture();
  EXPECT_EQ(At(pixels, 40, 30), kGreen);
  EXPECT_EQ(At(pixels, 100, 80), kWhite);
  delete red;
}

TEST(DrawPrimitiveSerial, TextsDrawAtPointInBoxOrAtTheDrawingPosition) {
  PaintWindow paint;
  ASSERT_NE(paint.window.GetHandle(), nullptr);
  WDrawPrimitiveGroup group(&paint.window);
  group.AddDrawPrimitive(Background());
  WFont font(WString("Arial"), 20);

  static const char kText[] = "WWWW";
  // At a point: the box and format are ignored.
  WDrawText* atPoint = new WDrawText(Pt(10, 10), kText, -1);
  atPoint->box = Rect(150, 10, 80, 30);
  atPoint->format = DT_RIGHT;
  atPoint->SetTextColor(Rgb(kRed));
  atPoint->SetFont(font);
  group.AddDrawPrimitive(atPoint);
  // In a box with its format: right-aligned.
  WDrawText* inBox = new WDrawText(Rect(10, 60, 220, 40), kText, 2, DT_RIGHT | DT_SINGLELINE);
  inBox->SetTextColor(Rgb(kBlue));
  inBox->SetFont(font);
  group.AddDrawPrimitive(inBox);
  // Text alone: at the primitive's drawing position, copied onto the paint canvas.
  WDrawText* atPosition = new WDrawText(kText, -1);
  atPosition->SetDrawPosition(Pt(120, 120));
  atPosition->SetTextColor(Rgb(RGB(0, 128, 0)));
  atPosition->SetFont(font);
  group.AddDrawPrimitive(atPosition);

  ASSERT_TRUE(paint.Repaint());
  std::vector<COLORREF> pixels = paint.Capture();
  EXPECT_GT(CountIn(pixels, Rect(10, 10, 120, 40), kRed), 0);
  EXPECT_EQ(CountIn(pixels, Rect(150, 0, 90, 50), kRed), 0);
  EXPECT_GT(CountIn(pixels, Rect(130, 60, 100, 40), kBlue), 0);
  EXPECT_EQ(CountIn(pixels, Rect(0, 60, 110, 40), kBlue), 0);
  EXPECT_GT(CountIn(pixels, Rect(120, 120, 120, 60), RGB(0, 128, 0)), 0);
  EXPECT_EQ(CountIn(pixels, Rect(0, 110, 110, 70), RGB(0, 128, 0)), 0);
}

TEST(DrawPrimitiveSerial, PaintCanvasIsRestoredAndLaterHandlersStillRun) {
  PaintWindow paint;
  ASSERT_NE(paint.window.GetHandle(), nullptr);
  HGDIOBJ penSeen = nullptr;
  HGDIOBJ brushSeen = nullptr;
  int modeSeen = 0;
  COLORREF textSeen = 0;
  paint.watcher.inspect = [&](WCanvas& canvas) {
    penSeen = GetCurrentObject(canvas.GetHandle(), OBJ_PEN);
    brushSeen = GetCurrentObject(canvas.GetHandle(), OBJ_BRUSH);
    modeSeen = GetBkMode(canvas.GetHandle());
    textSeen = GetTextColor(canvas.GetHandle());
  };
  WDrawPrimitiveGroup group(&paint.window);
  // The base primitive draws nothing and answers false; its state is still applied.
  WDrawPrimitive* nothing = new WDrawPrimitive();
  nothing->SetPen(WPen(Rgb(kRed), 4, WPSSolid));
  nothing->SetBrush(WBrush(Rgb(kBlue), WBPSolid));
  nothing->SetTextColor(Rgb(kRed));
  group.AddDrawPrimitive(nothing);
  ASSERT_TRUE(paint.Repaint());
  EXPECT_EQ(paint.watcher.paints, 1);  // the group answered false: the later handler ran
  EXPECT_EQ(penSeen, GetStockObject(BLACK_PEN));
  EXPECT_EQ(brushSeen, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(modeSeen, OPAQUE);
  EXPECT_EQ(textSeen, RGB(0, 0, 0));
}

TEST(DrawPrimitiveGroup, OwnsItsPrimitivesAndLeavesTheWindowWhenDestroyed) {
  WWindow window;
  ASSERT_TRUE(window.Create(nullptr, Rect(10, 10, 100, 100), "group", WS_POPUP, 0));
  bool removedGone = false;
  bool keptGone = false;
  MarkedLine* removed = new MarkedLine(&removedGone);
  {
    WDrawPrimitiveGroup group(nullptr);
    group.AddDrawPrimitive(nullptr);
    EXPECT_EQ(group.GetCount(), 0);
    group.AddDrawPrimitive(removed);
    group.AddDrawPrimitive(new MarkedLine(&keptGone));
    // Without a window nothing is registered until one is bound.
    EXPECT_FALSE(window.HasEventHandler(PaintEvent));
    EXPECT_TRUE(group.SetDrawWindow(&window));
    EXPECT_TRUE(window.HasEventHandler(PaintEvent));
    EXPECT_TRUE(group.SetDrawWindow(&window));
    group.RemoveDrawPrimitive(removed);
    group.RemoveDrawPrimitive(nullptr);
    EXPECT_EQ(group.GetCount(), 1);
    EXPECT_FALSE(removedGone);
  }
  EXPECT_TRUE(keptGone);
  EXPECT_FALSE(removedGone);
  // The destroyed group is no longer reached through the window's handlers.
  EXPECT_FALSE(window.HasEventHandler(PaintEvent));
  window.Invalidate(true);
  UpdateWindow(window.GetHandle());
  delete removed;
  EXPECT_TRUE(removedGone);

  // Moving the group moves its registration; emptying and refilling registers once.
  WWindow other;
  ASSERT_TRUE(other.Create(nullptr, Rect(10, 10, 100, 100), "other", WS_POPUP, 0));
  WDrawPrimitiveGroup group(&window);
  WDrawLine* line = new WDrawLine(Pt(1, 1), Pt(9, 9));
  group.AddDrawPrimitive(line);
  EXPECT_TRUE(window.HasEventHandler(PaintEvent));
  group.SetDrawWindow(&other);
  EXPECT_FALSE(window.HasEventHandler(PaintEvent));
  EXPECT_TRUE(other.HasEventHandler(PaintEvent));
  group.RemoveDrawPrimitive(line);
  group.AddDrawPrimitive(line);
  WObject* object = nullptr;
  WEventHandler handler = nullptr;
  EXPECT_TRUE(other.GetEventHandler(PaintEvent, &object, &handler));
  EXPECT_EQ(object, &group);
  EXPECT_FALSE(other.GetEventHandler(PaintEvent, &object, &handler, nullptr, handler));
}
