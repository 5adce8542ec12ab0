// Split bars between real sibling windows: panes found by geometry and resized or moved with
// the bar, moves by the program and by real mouse drags (with Esc), the painted lines and the
// cursors of the library's resources.
#include <gtest/gtest.h>
#include <vexmol/wsplitbar.hpp>
#include <vexmol/wthread.hpp>

#include <atomic>

#include "../graphics/test_canvas_support.hpp"
#include "ctltest.hpp"
#include "input_support.hpp"

using ctltest::InParent;
using ctltest::Rect;
using namespace inputtest;

namespace {

HWND Pane(HWND parent, int x, int y, int w, int h) {
  return CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, nullptr,
                         nullptr, nullptr);
}

std::string Text(const RECT& r) {
  char b[80];
  snprintf(b, sizeof(b), "{%ld, %ld, %ld, %ld}", r.left, r.top, r.right, r.bottom);
  return b;
}

std::string Text(LONG l, LONG t, LONG r, LONG b) {
  RECT x = {l, t, r, b};
  return Text(x);
}

// A top-level window with a vertical bar at x 200..206 between a left and a right pane.
struct VerticalLayout {
  explicit VerticalLayout(WSplitTrackingMode mode, DWORD style = WS_VISIBLE) : bar(mode) {
    EXPECT_TRUE(ctltest::MakeTopLevel(parent, 400, 300));
    if (style & WS_VISIBLE) ShowWindow(parent.GetHandle(), SW_SHOWNOACTIVATE);
    left = Pane(parent.GetHandle(), 0, 0, 200, 200);
    right = Pane(parent.GetHandle(), 206, 0, 150, 200);
    EXPECT_TRUE(bar.Create(&parent, Rect(200, 0, 6, 200), ""));
  }
  WWindow parent;
  WVSplitBar bar;
  HWND left;
  HWND right;
};

}  // namespace

TEST(SplitBar, ClassCursorsAndDefaultStyle) {
  WHSplitBar h;
  WVSplitBar v;
  EXPECT_STREQ(h.InitializeClass(), "WSplitBarClass");
  EXPECT_EQ(h.GetDirection(), WSDHorizontalBar);
  EXPECT_EQ(v.GetDirection(), WSDVerticalBar);
  EXPECT_EQ(h.GetDefaultStyle(), 0x50000001u);
  WNDCLASSA wc = {};
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA("VXMKORD7.dll"), "WSplitBarClass", &wc));
  EXPECT_EQ(wc.style, 0x400bu);
  EXPECT_NE(LoadCursorA(GetModuleHandleA("VXMKORD7.dll"), "SPLITVER"), nullptr);
  EXPECT_NE(LoadCursorA(GetModuleHandleA("VXMKORD7.dll"), "SPLITHOR"), nullptr);
}

TEST(SplitBar, PaneTestsByGeometry) {
  WVSplitBar bar;
  WSplitRect b = {100, 50, 106, 150};
  struct Case {
    WSplitRect other;
    bool left, right, top, bottom;
  } cases[] = {
      {{0, 0, 100, 200}, true, false, false, false},      // touches the left side
      {{0, 0, 101, 200}, false, false, false, false},     // overlaps the bar
      {{106, 60, 300, 70}, false, true, false, false},    // right, within the bar's height
      {{0, 151, 90, 300}, false, false, false, false},    // below and left: on no side
      {{0, 0, 100, 49}, false, false, true, false},       // above the bar's top, left of it
      {{100, 0, 106, 50}, false, false, true, false},     // straight above
      {{100, 150, 106, 300}, false, false, false, true},  // straight below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.other.left, c.other.top, c.other.right, c.other.bottom));
    EXPECT_EQ(bar.IsLeftPane(b, c.other), c.left);
    EXPECT_EQ(bar.IsRightPane(b, c.other), c.right);
    EXPECT_EQ(bar.IsTopPane(b, c.other), c.top);
    EXPECT_EQ(bar.IsBottomPane(b, c.other), c.bottom);
  }
}

// A move by the program drags the panes along as a user's drag would.
TEST(SplitBar, ProgramMoveResizesOrMovesPanesByMode) {
  struct Case {
    WSplitTrackingMode mode;
    std::string left, right;
  } cases[] = {
      {WSTMResize, Text(0, 0, 230, 200), Text(236, 0, 356, 200)},
      {WSTMMove, Text(30, 0, 230, 200), Text(236, 0, 386, 200)},
      {WSTMBarOnly, Text(0, 0, 200, 200), Text(206, 0, 356, 200)},
      {WSTMNoTracking, Text(0, 0, 200, 200), Text(206, 0, 356, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    VerticalLayout f(c.mode, 0);
    WPoint to = vxgfx::Pt(230, 0);
    ASSERT_TRUE(f.bar.Move(to, false));
    EXPECT_EQ(Text(InParent(f.left)), c.left);
    EXPECT_EQ(Text(InParent(f.right)), c.right);
    EXPECT_EQ(Text(InParent(f.bar.GetHandle())), Text(230, 0, 236, 200));
  }
}

TEST(SplitBar, OnlyTheNearestPanesBesideTheBarChange) {
  WWindow parent;
  ASSERT_TRUE(ctltest::MakeTopLevel(parent, 400, 300));
  HWND upperLeft = Pane(parent.GetHandle(), 0, 0, 200, 100);
  HWND lowerLeft = Pane(parent.GetHandle(), 50, 100, 150, 100);  // same right edge
  HWND farLeft = Pane(parent.GetHandle(), 0, 100, 40, 100);      // smaller right edge
  HWND outside = Pane(parent.GetHandle(), 0, 250, 200, 30);      // left, but below the bar
  HWND right = Pane(parent.GetHandle(), 206, 0, 150, 200);
  WVSplitBar bar(WSTMResize);
  ASSERT_TRUE(bar.Create(&parent, Rect(200, 0, 6, 200), ""));
  ASSERT_TRUE(bar.Move(vxgfx::Pt(180, 0), false));
  EXPECT_EQ(Text(InParent(upperLeft)), Text(0, 0, 180, 100));
  EXPECT_EQ(Text(InParent(lowerLeft)), Text(50, 100, 180, 200));
  EXPECT_EQ(Text(InParent(farLeft)), Text(0, 100, 40, 200));
  EXPECT_EQ(Text(InParent(outside)), Text(0, 250, 200, 280));
  EXPECT_EQ(Text(InParent(right)), Text(186, 0, 356, 200));
}

TEST(SplitBar, HorizontalBarMovesPanesAboveAndBelow) {
  WWindow parent;
  ASSERT_TRUE(ctltest::MakeTopLevel(parent, 400, 300));
  HWND top = Pane(parent.GetHandle(), 0, 0, 300, 100);
  HWND bottom = Pane(parent.GetHandle(), 0, 105, 300, 100);
  WHSplitBar bar(WSTMResize);
  ASSERT_TRUE(bar.Create(&parent, Rect(0, 100, 300, 5), ""));
  ASSERT_TRUE(bar.Move(vxgfx::Pt(0, 120), false));
  EXPECT_EQ(Text(InParent(top)), Text(0, 0, 300, 120));
  EXPECT_EQ(Text(InParent(bottom)), Text(0, 125, 300, 205));
}

// The lines of a bar, read from a memory canvas the paint handler draws on.
TEST(SplitBar, PaintsLinesByThicknessAndBorder) {
  const COLORREF black = RGB(0, 0, 0);
  const COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF;
  const COLORREF face = GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF;
  struct Case {
    int thickness;
    bool border;
    std::vector<COLORREF> lines;
  } cases[] = {
      {4, false, {face, face, shadow, shadow}},
      {4, true, {black, face, shadow, black}},
      {6, false, {hi, hi, face, face, shadow, shadow}},
      {3, false, {shadow, shadow, shadow}},
      {1, true, {black}},
  };
  WWindow parent;
  ASSERT_TRUE(ctltest::MakeTopLevel(parent));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.thickness << (c.border ? " border" : ""));
    WVSplitBar bar;
    ASSERT_TRUE(bar.Create(&parent, Rect(10, 10, c.thickness, 50), "", WS_CHILD, 0));
    EXPECT_TRUE(bar.SetBorder(c.border));
    EXPECT_EQ(bar.GetBorder(), c.border);
    vxgfx::MemoryCanvas memory(20, 60);
    WPaintEventData paint;
    paint.canvas = &memory.canvas;
    EXPECT_TRUE(bar.PaintHandler(&bar, &paint));
    for (int i = 0; i < c.thickness; ++i) EXPECT_EQ(memory.Pixel(i, 25), c.lines[i]) << i;
    EXPECT_EQ(memory.Pixel(c.thickness, 25), vxgfx::kWhite);
  }
  // The end lines of the default style run across both ends of a vertical bar.
  WVSplitBar bar;
  ASSERT_TRUE(bar.Create(&parent, Rect(10, 10, 6, 50), "", WS_CHILD | WSBSEndLines, 0));
  vxgfx::MemoryCanvas memory(20, 60);
  WPaintEventData paint;
  paint.canvas = &memory.canvas;
  bar.PaintHandler(&bar, &paint);
  EXPECT_EQ(memory.Pixel(3, 0), black);
  EXPECT_EQ(memory.Pixel(3, 49), black);
  EXPECT_EQ(memory.Pixel(3, 25), face);
}

// ---- real drags --------------------------------------------------------------------------

namespace {

// Presses the left button on the bar, and from a second thread moves the cursor by dx once the
// drag loop holds the capture, then releases the button (or presses Esc first).
bool Drag(WSplitBar& bar, int dx, bool escape, std::atomic<int>& feedback) {
  RECT r;
  GetWindowRect(bar.GetHandle(), &r);
  int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  SetCursorPos(x, y);
  DWORD self = GetCurrentThreadId();
  HWND handle = bar.GetHandle();
  HANDLE helper = vxtest::StartThread([&, x, y, self, handle]() -> DWORD {
    if (!WaitFor([&] { return CaptureOf(self) == handle; })) return 1;
    int before = feedback.load();
    SetCursorPos(x + dx, y);
    Mouse(MOUSEEVENTF_MOVE);
    if (!WaitFor([&] { return feedback.load() > before; })) return 2;
    if (escape) Press(VK_ESCAPE);
    Mouse(MOUSEEVENTF_LEFTUP);
    return 0;
  });
  Mouse(MOUSEEVENTF_LEFTDOWN);
  // The press starts the bar's modal drag loop inside the dispatch.
  bool ended = vxtest::PumpUntil(
      [&] { return WaitForSingleObject(helper, 0) == WAIT_OBJECT_0 && CaptureOf(self) == nullptr; },
      10000);
  DWORD code = 99;
  WaitForSingleObject(helper, 5000);
  GetExitCodeThread(helper, &code);
  CloseHandle(helper);
  vxtest::PumpUntil([] { return GetAsyncKeyState(VK_LBUTTON) >= 0; }, 2000);
  return ended && code == 0;
}

// Counts the drag loop's feedback calls; answers false so the bar's own handler still runs.
class FeedbackCounter : public WObject {
 public:
  explicit FeedbackCounter(std::atomic<int>& n) : count(n) {}
  WBool OnFeedback(WObject*, WEventData*) {
    ++count;
    return false;
  }
  std::atomic<int>& count;
};

// Drags the layout's bar by dx with real input, counting the drag loop's feedback.
bool DragBar(VerticalLayout& f, int dx, bool escape) {
  std::atomic<int> feedback(0);
  FeedbackCounter counter(feedback);
  f.bar.SetEventHandler(DragFeedbackEvent, &counter, W_EVENT_HANDLER(&FeedbackCounter::OnFeedback));
  bool done = Drag(f.bar, dx, escape, feedback);
  f.bar.RemoveEventHandler(DragFeedbackEvent, &counter,
                           W_EVENT_HANDLER(&FeedbackCounter::OnFeedback));
  return done;
}

}  // namespace

TEST(SplitBarSerial, RealDragResizesThePanes) {
  VerticalLayout f(WSTMResize);
  ASSERT_TRUE(DragBar(f, 30, false));
  EXPECT_EQ(Text(InParent(f.bar.GetHandle())), Text(230, 0, 236, 200));
  EXPECT_EQ(Text(InParent(f.left)), Text(0, 0, 230, 200));
  EXPECT_EQ(Text(InParent(f.right)), Text(236, 0, 356, 200));
}

TEST(SplitBarSerial, DragStopsAtTheParentsEdge) {
  VerticalLayout f(WSTMBarOnly);
  RECT client;
  GetClientRect(f.parent.GetHandle(), &client);
  ASSERT_TRUE(DragBar(f, 600, false));
  RECT at = InParent(f.bar.GetHandle());
  EXPECT_EQ(at.right, client.right);
  EXPECT_EQ(at.right - at.left, 6);
}

TEST(SplitBarSerial, EscPutsTheBarBackAndLeavesThePanes) {
  VerticalLayout f(WSTMResize);
  ASSERT_TRUE(DragBar(f, 40, true));
  EXPECT_EQ(Text(InParent(f.bar.GetHandle())), Text(200, 0, 206, 200));
  EXPECT_EQ(Text(InParent(f.left)), Text(0, 0, 200, 200));
  EXPECT_EQ(Text(InParent(f.right)), Text(206, 0, 356, 200));
}

TEST(SplitBarSerial, NoTrackingModeNeverStartsADrag) {
  VerticalLayout f(WSTMNoTracking);
  ctltest::Recorder recorder;
  recorder.Listen(f.bar, LeftButtonDownEvent);
  RECT r;
  GetWindowRect(f.bar.GetHandle(), &r);
  SetCursorPos(r.left + 3, r.top + 50);
  Mouse(MOUSEEVENTF_LEFTDOWN);
  // The press reaches the window layer's event; a drag would hold the capture here.
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(LeftButtonDownEvent) == 1; }));
  EXPECT_EQ(GetCapture(), nullptr);
  Mouse(MOUSEEVENTF_LEFTUP);
  vxtest::PumpUntil([] { return GetAsyncKeyState(VK_LBUTTON) >= 0; }, 2000);
  EXPECT_EQ(Text(InParent(f.bar.GetHandle())), Text(200, 0, 206, 200));
}
