// Every graphics value made, copied and released many thousands of times leaves the number of
// live GDI objects where it was, and each released owned handle is gone.
#include <gtest/gtest.h>
#include <vexmol/warray.hpp>
#include <vexmol/wbitmap.hpp>
#include <vexmol/wbrush.hpp>
#include <vexmol/wcolor.hpp>
#include <vexmol/wicon.hpp>
#include <vexmol/wpalette.hpp>
#include <vexmol/wpen.hpp>
#include <vexmol/wregion.hpp>

#include <cstring>
#include <functional>

#include "test_bitmap_util.hpp"
#include "vxrect.hpp"

namespace {

// Null counts as not dead, so a value that never got a handle fails its round instead of passing
// it. GetObjectType answers 0 for a handle GDI no longer knows.
bool Dead(HGDIOBJ handle) { return handle && GetObjectType(handle) == 0; }
// Icons and cursors are not GDI objects, so GetObjectType cannot judge them and the library's own
// validity check is asked instead.
bool DeadIcon(HICON handle) { return handle && !WIcon::IsValidHandle(handle, true); }

using vxtest::Point;
using vxtest::Rect;

// One round: make, copy, assign and release a value; answers whether every owned handle it
// made is gone afterwards.
struct Round {
  const char* name;
  int count;
  // Each run notes raw handles inside an inner block and tests them after it closes, when the
  // values' destructors have run. It is called many times, so it must leave nothing behind.
  std::function<bool()> run;
};

}  // namespace

class GraphicsLeaks : public testing::TestWithParam<const char*> {};

// One kind a test, each in its own process: some kinds take seconds.
TEST_P(GraphicsLeaks, LiveObjectCountStaysFlat) {
  vxtest::TempFolder folder;
  std::string icoPath = folder.File("leak.ico");
  std::string curPath = folder.File("leak.cur");
  RECT box = {4, 4, 20, 20};
  std::vector<unsigned char> image = gfx::IconImage(RGB(0, 0, 255), box, RGB(255, 0, 0));
  ASSERT_TRUE(gfx::SaveBytes(icoPath, gfx::IconFile(image, false)));
  ASSERT_TRUE(gfx::SaveBytes(curPath, gfx::IconFile(image, true, 2, 2)));
  std::string bmpPath = folder.File("leak.bmp");
  // Made before the handle count is taken and alive until after the second count, so its own
  // handle does not disturb the comparison.
  WBitmap source(gfx::MakeBitmap(32, 32, RGB(255, 255, 255), box, 0), true);
  WColorArray colors;
  colors.SetCount(3);
  colors[0] = WColor(1, 2, 3);
  colors[1] = WColor(WColorRed);
  colors[2] = WColor(WColorWindow);

  const Round rounds[] = {
      {"brush", 5000,
       [] {
         HBRUSH h;
         {
           // h comes from c, the end of the chain a, b, c, so all three must have let go before it
           // can be dead.
           WBrush a(WColor(10, 20, 30), WBPSolid), b(a), c;
           c = b;
           // No handle is noted for these two; only the count at the end would show a leak from
           // them.
           WBrush cached(WColor(WColorRed), WBPSolid), system(WColor(WColorWindow), WBPSolid);
           h = c.GetHandle();
         }
         return Dead(h);
       }},
      {"pattern_brush", 2000,
       [&] {
         HBRUSH h;
         {
           WBrush a(source), b(a);
           h = b.GetHandle();
         }
         return Dead(h);
       }},
      {"pen", 5000,
       [] {
         HPEN h;
         {
           WPen a(WColor(1, 2, 3), 2, WPSDash), b(a), c;
           c = a;
           WPen stock(WPSPBlack);
           h = c.GetHandle();
         }
         return Dead(h);
       }},
      {"palette", 5000,
       [&] {
         HPALETTE h;
         {
           WPalette a(colors), b(a), c;
           c = b;
           h = c.GetHandle();
         }
         return Dead(h);
       }},
      {"bitmap", 3000,
       [&] {
         HBITMAP h1, h2;
         {
           WBitmap a(8, 8, 1, 32), b(a), resized(source, 8, 8);
           WBitmap c;
           c = resized;
           b.MapColor(WColor(0, 0, 0), WColor(WColorBlue));
           // Read after MapColor, so this is the handle b holds once its colors are mapped.
           h1 = b.GetHandle();
           h2 = c.GetHandle();
         }
         return Dead(h1) && Dead(h2);
       }},
      {"bitmap_file", 200,
       [&] {
         HBITMAP h;
         {
           // A failed save ends the round with false, just as a surviving handle does.
           if (!source.Save(bmpPath.c_str())) return false;
           WBitmap back(bmpPath.c_str(), false), copy(back);
           h = copy.GetHandle();
         }
         return Dead(h);
       }},
      {"icon", 1000,
       [&] {
         HICON h1, h2;
         HBITMAP h3;
         {
           WIcon fromBitmap(source, Point(0, 0), true), mono(source, Point(0, 0), false);
           WIcon file(icoPath.c_str(), false), copy(file), stock(WSIHand);
           // The assignment must let go of the icon copied from file, or h2 would outlive the
           // block.
           copy = mono;
           WBitmap drawn(fromBitmap, static_cast<const WColor*>(nullptr));
           h1 = fromBitmap.GetHandle();
           h2 = file.GetHandle();
           h3 = drawn.GetHandle();
         }
         return DeadIcon(h1) && DeadIcon(h2) && Dead(h3);
       }},
      {"cursor", 1000,
       [&] {
         HCURSOR h1, h2;
         {
           WCursor black(source, Point(1, 1), WCCBlack), color(source, Point(1, 1), WCCColor);
           WCursor file(curPath.c_str(), false), copy(file), stock(WSCArrow);
           copy = black;
           h1 = color.GetHandle();
           h2 = file.GetHandle();
         }
         return DeadIcon(h1) && DeadIcon(h2);
       }},
      {"region", 5000,
       [] {
         HRGN h1, h2;
         {
           WRegion a(Rect(0, 0, 10, 10), false), b(Rect(5, 5, 10, 10), true);
           h1 = a.handle;
           // Create on a region that already has a handle must release the old one, noted in h1.
           a.Create(Rect(0, 0, 4, 4), 2, 2);
           a.Combine(a, b, WRCMOr);
           h2 = a.handle;
           // Tested while a is still in scope, so replacing the region must have freed h1, not the
           // destructor.
           if (!Dead(h1)) return false;
         }
         return Dead(h2);
       }},
  };

  const Round* round = nullptr;
  for (const Round& r : rounds)
    if (strcmp(r.name, GetParam()) == 0) round = &r;
  ASSERT_NE(round, nullptr);
  // One round first: the system makes its own caches on first use.
  ASSERT_TRUE(round->run());
  long before = gfx::FreeGdiHandles();
  // A probe that answered 0 both times would compare equal and hide every leak, so the figure must
  // first be a plausible one.
  ASSERT_GT(before, 1000);
  for (int i = 0; i < round->count; ++i) {
    if (!round->run()) {
      ADD_FAILURE() << "a released handle is still alive after round " << i;
      // One report is enough. ADD_FAILURE does not leave the test, so the count below is still
      // compared.
      break;
    }
  }
  // The match is exact: a single handle lost in 5000 rounds fails it.
  EXPECT_EQ(gfx::FreeGdiHandles(), before);
}

// These names must match rows of the rounds table; one without a row stops at the null check on
// round.
INSTANTIATE_TEST_SUITE_P(EachKind, GraphicsLeaks,
                         testing::Values("brush", "pattern_brush", "pen", "palette", "bitmap",
                                         "bitmap_file", "icon", "cursor", "region"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // The name becomes part of the test's name, where googletest accepts
                           // only letters, digits and underscores.
                           return std::string(info.param);
                         });
