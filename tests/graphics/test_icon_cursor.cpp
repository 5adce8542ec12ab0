/*
 * Checks the lifetime, hot spot and pixels of cursors held by WCursor, and the calls that act on
 * the desktop's pointer. Cursors come from the system, a file, a module resource, an existing
 * handle or a bitmap. ShapeOf reads back their hot spot and kind, Draw reveals transparent pixels
 * as grey, and Alive tells whether a handle has outlived its values, which is why handles are
 * copied out of a block before it ends. The last test changes state outside its own process, so it
 * balances the show count and releases the clip area before it finishes.
 */
#include <gtest/gtest.h>
#include <vexmol/wbitmap.hpp>
#include <vexmol/wicon.hpp>
#include <vexmol/wmodule.hpp>
#include <vexmol/wresid.hpp>

#include "test_bitmap_util.hpp"
#include "vxrect.hpp"

namespace {

const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

using vxtest::Point;

void Draw(gfx::Surface& surface, HCURSOR cursor) {
  surface.Fill(kGrey);
  // DrawIconEx takes cursors too, because Windows uses one handle type for icons and cursors.
  DrawIconEx(surface.dc(), 0, 0, cursor, 0, 0, 0, nullptr, DI_NORMAL);
}

// Hot spot and kind of a cursor; the bitmaps the query hands back are deleted.
struct Shape {
  bool isIcon;
  DWORD x, y;
  bool color;
};
Shape ShapeOf(HCURSOR cursor) {
  ICONINFO info = {};
  // These defaults come back when the query fails, for example on a null handle. The hot spot of
  // 0xFFFF matches no expected value, so the comparisons in the tests fail instead of passing by
  // chance.
  Shape shape = {true, 0xFFFF, 0xFFFF, false};
  if (!GetIconInfo(cursor, &info)) return shape;
  // A monochrome cursor keeps its whole image in the mask bitmap and has no colour bitmap, so a
  // null hbmColor means monochrome.
  shape = {info.fIcon != FALSE, info.xHotspot, info.yHotspot, info.hbmColor != nullptr};
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return shape;
}

// Passing false makes a null handle count as not alive.
bool Alive(HCURSOR cursor) { return WIcon::IsValidHandle(cursor, false); }

}  // namespace

TEST(Cursor, StockCursorsAreNeverDestroyed) {
  const struct {
    WStockCursor stock;
    WORD id;
  } rows[] = {{WSCArrow, 32512},    {WSCCross, 32515},    {WSCIBeam, 32513},
              {WSCSizeAll, 32646},  {WSCSizeNESW, 32643}, {WSCSizeNS, 32645},
              {WSCSizeNWSE, 32642}, {WSCSizeWE, 32644},   {WSCWait, 32514}};
  for (const auto& row : rows) {
    HCURSOR handle = nullptr;
    {
      // The handle is read from the copy, and both values end before Alive is asked, so releasing
      // either one must leave the system cursor in place.
      WCursor cursor(row.stock), copy(cursor);
      handle = copy.GetHandle();
      EXPECT_EQ(handle, LoadCursorA(nullptr, MAKEINTRESOURCEA(row.id))) << row.id;
    }
    EXPECT_TRUE(Alive(handle)) << row.id;
  }
  for (int bad : {9, -1}) {
    // The arrow is loaded first so that the null handle below shows that a failed Create drops the
    // cursor held before.
    WCursor cursor(WSCArrow);
    EXPECT_FALSE(cursor.Create(static_cast<WStockCursor>(bad)));
    EXPECT_EQ(cursor.GetHandle(), nullptr);
  }
  EXPECT_STREQ(WCursor().GetClassNameA(), "WCursor");
}

TEST(Cursor, FilesHandlesAndResources) {
  vxtest::TempFolder folder;
  RECT box = {4, 4, 12, 12};
  // Only the top left 16 by 16 pixels are opaque, so (20, 20) stays grey when the cursor is drawn.
  RECT opaque = {0, 0, 16, 16};
  std::vector<unsigned char> image = gfx::IconImage(kBlue, box, kRed, opaque);
  std::string path = folder.File("pointer.cur");
  ASSERT_TRUE(gfx::SaveBytes(path, gfx::IconFile(image, true, 5, 7)));
  gfx::Surface surface(32, 32);

  HCURSOR fromFile = nullptr;
  {
    WCursor cursor(path.c_str(), false);
    ASSERT_NE(cursor.GetHandle(), nullptr);
    fromFile = cursor.GetHandle();
    Shape shape = ShapeOf(fromFile);
    EXPECT_FALSE(shape.isIcon);
    EXPECT_EQ(shape.x, 5u);
    EXPECT_EQ(shape.y, 7u);
    Draw(surface, fromFile);
    EXPECT_EQ(surface.At(1, 1), kBlue);
    EXPECT_EQ(surface.At(8, 8), kRed);
    EXPECT_EQ(surface.At(20, 20), kGrey);
  }
  EXPECT_FALSE(Alive(fromFile));
  WCursor missing(folder.File("absent.cur").c_str(), false);
  EXPECT_EQ(missing.GetHandle(), nullptr);

  // The stock arrow is shared and must not be destroyed, so the ownership checks work on a copy of
  // it.
  HCURSOR made = CopyCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
  ASSERT_NE(made, nullptr);
  { WCursor kept(made, false); }
  EXPECT_TRUE(Alive(made));
  {
    // Both values share the cursor after the assignment, and it is destroyed once the last of them
    // ends.
    WCursor given(made, true), copy;
    copy = given;
  }
  EXPECT_FALSE(Alive(made));

  // A cursor resource of a module is not destroyed by its values.
  gfx::ResourceLibrary library(folder.File("cursors.dll"));
  // The hot spot (3, 9) differs from the (5, 7) of the file, so a mix-up of the two sources would
  // be noticed.
  ASSERT_TRUE(library.AddCursorGroup(5, image, 3, 9));
  ASSERT_TRUE(library.Finish(false));
  HMODULE data = LoadLibraryExA(library.path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  WModule module;
  ASSERT_TRUE(module.Load(data));
  HCURSOR resource = nullptr;
  {
    WCursor cursor(WResourceID(5), &module);
    resource = cursor.GetHandle();
    ASSERT_NE(resource, nullptr);
    Shape shape = ShapeOf(resource);
    EXPECT_EQ(shape.x, 3u);
    EXPECT_EQ(shape.y, 9u);
  }
  // This must come before FreeLibrary, because the cursor belongs to the loaded module.
  EXPECT_TRUE(Alive(resource));
  WCursor absent(WResourceID(6), &module);
  EXPECT_EQ(absent.GetHandle(), nullptr);
  FreeLibrary(data);
}

// White bitmap with a black square: black mode shows only the square, black; white mode only
// the white area; colour mode the whole bitmap with its colours.
TEST(Cursor, CursorsBuiltFromBitmapsInEachColourMode) {
  int cx = GetSystemMetrics(SM_CXCURSOR), cy = GetSystemMetrics(SM_CYCURSOR);
  ASSERT_EQ(cx, 32);
  ASSERT_EQ(cy, 32);
  RECT box = {8, 8, 24, 24};
  WBitmap square(gfx::MakeBitmap(32, 32, kWhite, box, kBlack), true);
  gfx::Surface surface(32, 32);

  // Grey stands for a transparent pixel. (16, 16) lies in the square from 8 to 24, (2, 2) and (30,
  // 30) outside it. The last row passes a number that is no mode and expects the result of
  // WCCBlack.
  const struct {
    WCursorColor mode;
    COLORREF inside, outside;
  } rows[] = {{WCCBlack, kBlack, kGrey},
              {WCCWhite, kGrey, kWhite},
              {static_cast<WCursorColor>(7), kBlack, kGrey}};
  for (const auto& row : rows) {
    WCursor cursor(square, Point(0, 0), row.mode);
    ASSERT_NE(cursor.GetHandle(), nullptr) << row.mode;
    Shape shape = ShapeOf(cursor.GetHandle());
    EXPECT_FALSE(shape.isIcon);
    EXPECT_FALSE(shape.color);
    Draw(surface, cursor.GetHandle());
    EXPECT_EQ(surface.At(16, 16), row.inside) << row.mode;
    EXPECT_EQ(surface.At(2, 2), row.outside) << row.mode;
    EXPECT_EQ(surface.At(30, 30), row.outside) << row.mode;
  }

  WBitmap colored(gfx::MakeBitmap(32, 32, kBlue, box, kRed), true);
  HCURSOR owned = nullptr;
  {
    WCursor cursor(colored, Point(0, 0), WCCColor);
    owned = cursor.GetHandle();
    ASSERT_NE(owned, nullptr);
    EXPECT_TRUE(ShapeOf(owned).color);
    Draw(surface, owned);
    EXPECT_EQ(surface.At(2, 2), kBlue);
    EXPECT_EQ(surface.At(16, 16), kRed);
  }
  EXPECT_FALSE(Alive(owned));

  WCursor none(WBitmap(), Point(1, 1), WCCBlack);
  EXPECT_EQ(none.GetHandle(), nullptr);
}

TEST(Cursor, HotSpotsOutsideTheCursorBecomeZero) {
  int cx = GetSystemMetrics(SM_CXCURSOR), cy = GetSystemMetrics(SM_CYCURSOR);
  WBitmap bitmap(gfx::MakeBitmap(32, 32, kWhite), true);
  // Each coordinate is judged on its own: (-1, 5) becomes (0, 5), with y kept. The upper limit is
  // inclusive: for a cursor 32 pixels wide, x = 32 is kept and x = 33 becomes 0.
  const struct {
    long x, y;
    DWORD wantX, wantY;
  } rows[] = {{-1, 5, 0, 5},     {cx + 1, 5, 0, 5}, {3, 4, 3, 4},
              {5, cy + 1, 5, 0}, {5, -3, 5, 0},     {cx, cy, (DWORD)cx, (DWORD)cy}};
  for (const auto& row : rows) {
    WCursor cursor(bitmap, Point(row.x, row.y), WCCBlack);
    Shape shape = ShapeOf(cursor.GetHandle());
    EXPECT_EQ(shape.x, row.wantX) << row.x << "," << row.y;
    EXPECT_EQ(shape.y, row.wantY) << row.x << "," << row.y;
  }
}

// The mouse cursor is shared by the desktop: these run alone.
TEST(CursorSerial, PositionClipAreaAndShowCount) {
  ASSERT_TRUE(WCursor::SetPosition(Point(123, 234)));
  WPoint at = WCursor::GetPosition();
  EXPECT_EQ(at.x, 123);
  EXPECT_EQ(at.y, 234);

  // Both calls return the new value of a counter: if Hide gives -1, Show gives 0. Two calls of
  // each leave the count where it started.
  int hidden = WCursor::Hide();
  int shown = WCursor::Show();
  EXPECT_EQ(shown, hidden + 1);
  EXPECT_EQ(WCursor::Hide(), hidden);
  EXPECT_EQ(WCursor::Show(), shown);

  // A rectangle of width 0 frees the cursor: the clip area is the whole screen.
  WRect free;
  // Origin and height are set to values other than 0, so the width alone must cause the release.
  free.x = 5;
  free.y = 5;
  free.width = 0;
  free.height = 40;
  ASSERT_TRUE(WCursor::SetClipArea(free));
  WRect clip = WCursor::GetClipArea();
  // The virtual screen spans all monitors, and its origin can be negative, so the expected values
  // are queried, not assumed to be 0.
  EXPECT_EQ(clip.x, GetSystemMetrics(SM_XVIRTUALSCREEN));
  EXPECT_EQ(clip.y, GetSystemMetrics(SM_YVIRTUALSCREEN));
  EXPECT_EQ(clip.width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(clip.height, GetSystemMetrics(SM_CYVIRTUALSCREEN));

  WRect area;
  area.x = 100;
  area.y = 50;
  area.width = 200;
  area.height = 100;
  ASSERT_TRUE(WCursor::SetClipArea(area));
  // The area reads back as the system's clip rectangle, converted to origin and extent.
  RECT edges = {};
  // Comparing with the system's answer, not with the numbers requested, keeps these checks valid
  // where the system does not apply the rectangle.
  GetClipCursor(&edges);
  clip = WCursor::GetClipArea();
  EXPECT_EQ(clip.x, edges.left);
  EXPECT_EQ(clip.y, edges.top);
  EXPECT_EQ(clip.width, edges.right - edges.left);
  EXPECT_EQ(clip.height, edges.bottom - edges.top);
  // The requested area ends at x = 100 + 200 = 300 and y = 50 + 100 = 150.
  bool honoured = edges.left == 100 && edges.top == 50 && edges.right == 300 && edges.bottom == 150;
  if (honoured) {
    // (10, 10) lies left of and above the area, so the pointer is held at the nearest corner,
    // (100, 50).
    WCursor::SetPosition(Point(10, 10));
    at = WCursor::GetPosition();
    EXPECT_EQ(at.x, 100);
    EXPECT_EQ(at.y, 50);
  }
  // Release the clip area before the skip below, which returns from the test; otherwise the
  // pointer would stay confined.
  WCursor::SetClipArea(free);
  if (!honoured)
    GTEST_SKIP() << "Wine accepted ClipCursor but keeps no clip rectangle here (its X11 "
                    "driver cannot confine the pointer on this display)";
}
