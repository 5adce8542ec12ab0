/*
 * Builds regions from rectangles, ellipses, rounded rectangles and point lists, then combines,
 * moves, compares and recreates them. The outcome is read back through the bounding rectangle,
 * through point and rectangle hit tests, and through the raw `handle`. Some handles also go
 * straight to GDI (FillRgn, GetObjectType), so that the class is measured against the system and
 * not just against itself. The tests share no state: each makes its own regions.
 */
#include <gtest/gtest.h>
#include <vexmol/warray.hpp>
#include <vexmol/wregion.hpp>

#include "test_bitmap_util.hpp"
#include "vxrect.hpp"

namespace {

using vxtest::Point;
using vxtest::Rect;

// The count is set before the loop because the points are stored by index. Their order is kept, as
// it defines the outline.
WArray<WPoint> Points(std::initializer_list<std::pair<long, long>> list) {
  WArray<WPoint> points;
  points.SetCount(static_cast<int>(list.size()));
  int i = 0;
  for (const auto& p : list) points[i++] = Point(p.first, p.second);
  return points;
}

// Each entry says how many points one polygon takes from the flat point array: {4, 4} splits eight
// points into two squares.
WArray<int> Counts(std::initializer_list<int> list) {
  WArray<int> counts;
  counts.SetCount(static_cast<int>(list.size()));
  int i = 0;
  for (int c : list) counts[i++] = c;
  return counts;
}

void ExpectRect(const WRect& r, long x, long y, long w, long h) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.width, w);
  EXPECT_EQ(r.height, h);
}

}  // namespace

TEST(Region, RectangleBoundsAndHitTests) {
  WRegion region(Rect(0, 0, 10, 10), false);
  ASSERT_NE(region.handle, nullptr);
  // Starts as the opposite of the expected answer, so the check also proves that the call wrote
  // the flag.
  WBool complex = true;
  ExpectRect(region.GetBoundingRectangle(&complex), 0, 0, 10, 10);
  EXPECT_FALSE(complex);
  // The right and bottom edges are exclusive: a width of 10 from 0 covers 0 to 9, so 9 is inside
  // and 10 is outside.
  EXPECT_TRUE(region.Intersects(Point(9, 9)));
  EXPECT_TRUE(region.Intersects(Point(0, 0)));
  EXPECT_FALSE(region.Intersects(Point(10, 10)));
  EXPECT_FALSE(region.Intersects(Point(-1, 5)));
  // This rectangle shares the single pixel (9, 9) with the region; the next one starts at x = 10
  // and shares none.
  EXPECT_TRUE(region.Intersects(Rect(9, 9, 5, 5)));
  EXPECT_FALSE(region.Intersects(Rect(10, 0, 5, 5)));
  EXPECT_STREQ(region.GetClassNameA(), "WRegion");

  // The same shape filled by the system covers exactly these pixels.
  gfx::Surface surface(12, 12, RGB(255, 255, 255));
  FillRgn(surface.dc(), region.handle, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(surface.At(9, 9), RGB(0, 0, 0));
  EXPECT_EQ(surface.At(10, 9), RGB(255, 255, 255));
}

TEST(Region, EllipsesRoundedRectanglesAndPolygons) {
  WRegion ellipse(Rect(0, 0, 20, 20), true);
  EXPECT_TRUE(ellipse.Intersects(Point(10, 10)));
  // Inside the bounding box but outside the curve: (1, 1) is about 12.7 from the centre (10, 10),
  // and the radius is 10.
  EXPECT_FALSE(ellipse.Intersects(Point(1, 1)));
  WRegion rounded(Rect(0, 0, 20, 20), 10, 10);
  // Rounding cuts away the corner pixel, while the middles of the top and left edges stay filled.
  EXPECT_TRUE(rounded.Intersects(Point(10, 1)));
  EXPECT_FALSE(rounded.Intersects(Point(0, 0)));
  EXPECT_TRUE(rounded.Intersects(Point(1, 10)));

  // One triangle, given once as a polygon and once as a polygon list of one.
  WArray<WPoint> triangle = Points({{0, 0}, {10, 0}, {0, 10}});
  WRegion one(triangle, ALTERNATE);
  WRegion listed(triangle, Counts({3}), WINDING);
  ASSERT_NE(one.handle, nullptr);
  ASSERT_NE(listed.handle, nullptr);
  // The fill modes differ, but they matter only where outlines overlap or cross, so one triangle
  // gives equal regions.
  EXPECT_TRUE(one == listed);
  EXPECT_TRUE(listed.Intersects(Point(2, 2)));
  EXPECT_FALSE(listed.Intersects(Point(8, 8)));

  // Two squares as two polygons: a complex region.
  WRegion two(Points({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {10, 10}, {14, 10}, {14, 14}, {10, 14}}),
              Counts({4, 4}), ALTERNATE);
  WBool complex = false;
  ExpectRect(two.GetBoundingRectangle(&complex), 0, 0, 14, 14);
  EXPECT_TRUE(complex);
  // (6, 6) lies within the bounding rectangle but in the gap between the squares.
  EXPECT_FALSE(two.Intersects(Point(6, 6)));
  EXPECT_TRUE(two.Intersects(Point(11, 11)));

  // No points, or counts naming more points than there are: no region.
  WRegion none(WArray<WPoint>(), ALTERNATE);
  EXPECT_EQ(none.handle, nullptr);
  WRegion tooMany(triangle, Counts({3, 3}), ALTERNATE);
  EXPECT_EQ(tooMany.handle, nullptr);
  // A test of the sum alone would let this pass, since -1 does not exceed the three points
  // present.
  WRegion negative(triangle, Counts({-1}), ALTERNATE);
  EXPECT_EQ(negative.handle, nullptr);
}

TEST(Region, CombinationModes) {
  // a covers 0 to 9 on both axes and b covers 5 to 14, so they overlap in 5 to 9.
  WRegion a(Rect(0, 0, 10, 10), false), b(Rect(5, 5, 10, 10), false);
  // Samples: only in a, in both, only in b, in neither.
  const WPoint onlyA = Point(1, 1), both = Point(7, 7), onlyB = Point(13, 13), none = Point(1, 13);
  // Expected hits for each mode. Diff is a without b, and Copy takes a and ignores b.
  const struct {
    WRegionCombineMode mode;
    bool inA, inBoth, inB;
  } rows[] = {{WRCMAnd, false, true, false},
              {WRCMOr, true, true, true},
              {WRCMXor, true, false, true},
              {WRCMDiff, true, false, false},
              {WRCMCopy, true, true, false}};
  for (const auto& row : rows) {
    WRegion result(Rect(0, 0, 1, 1), false);
    // Combine has to write into the existing system region: the handle must be the same
    // afterwards.
    HRGN kept = result.handle;
    ASSERT_TRUE(result.Combine(a, b, row.mode)) << row.mode;
    EXPECT_EQ(result.handle, kept);
    EXPECT_EQ(result.Intersects(onlyA), row.inA) << row.mode;
    EXPECT_EQ(result.Intersects(both), row.inBoth) << row.mode;
    EXPECT_EQ(result.Intersects(onlyB), row.inB) << row.mode;
    EXPECT_FALSE(result.Intersects(none)) << row.mode;
  }

  WRegion united(Rect(0, 0, 1, 1), false);
  ASSERT_TRUE(united.Combine(a, b, WRCMOr));
  WBool complex = false;
  ExpectRect(united.GetBoundingRectangle(&complex), 0, 0, 15, 15);
  EXPECT_TRUE(complex);

  // Disjoint rectangles meet nowhere: the combination succeeds and is empty.
  WRegion distant(Rect(50, 50, 5, 5), false);
  WRegion empty(Rect(0, 0, 1, 1), false);
  EXPECT_TRUE(empty.Combine(a, distant, WRCMAnd));
  complex = true;
  ExpectRect(empty.GetBoundingRectangle(&complex), 0, 0, 0, 0);
  EXPECT_TRUE(complex);  // not touched for an empty region

  // Combine does not create the target region; one that was never created answers false.
  WRegion unset;
  EXPECT_FALSE(unset.Combine(a, b, WRCMOr));
}

TEST(Region, OffsetMovesTheRegion) {
  WRegion region(Rect(0, 0, 10, 10), false);
  WBool complex = true;
  EXPECT_TRUE(region.Offset(Point(5, -2), &complex));
  EXPECT_FALSE(complex);
  ExpectRect(region.GetBoundingRectangle(nullptr), 5, -2, 10, 10);
  EXPECT_TRUE(region.Offset(Point(1, 1), nullptr));

  // A region of no area: the offset answers false.
  WRegion flat(Rect(3, 3, 0, 0), false);
  // The handle is valid, so the false below comes from the empty area and not from a missing
  // region.
  ASSERT_NE(flat.handle, nullptr);
  EXPECT_FALSE(flat.Offset(Point(1, 1), nullptr));
  WRegion unset;
  EXPECT_FALSE(unset.Offset(Point(1, 1), nullptr));
  ExpectRect(unset.GetBoundingRectangle(nullptr), 0, 0, 0, 0);
  EXPECT_FALSE(unset.Intersects(Point(0, 0)));
  EXPECT_FALSE(unset.Intersects(Rect(0, 0, 5, 5)));
}

TEST(Region, EqualityAndRecreation) {
  WRegion a(Rect(1, 2, 3, 4), false), b(Rect(1, 2, 3, 4), false), c(Rect(1, 2, 3, 5), false);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  WRegion unset, unset2;
  // Equality needs a system region on both sides, so two unset regions are not equal even to each
  // other.
  EXPECT_FALSE(unset == unset2);
  EXPECT_FALSE(unset == a);
  EXPECT_FALSE(a == unset);

  // Create again: only the second system region stays alive.
  WRegion region(Rect(0, 0, 5, 5), false);
  // The raw value is kept because Create replaces `handle`; GetObjectType answers 0 once the old
  // object is deleted.
  HRGN first = region.handle;
  ASSERT_TRUE(region.Create(Rect(0, 0, 6, 6), true));
  EXPECT_EQ(GetObjectType(first), 0u);
  EXPECT_EQ(GetObjectType(region.handle), (DWORD)OBJ_REGION);
  HRGN second = region.handle;
  {
    WRegion scoped(Rect(0, 0, 2, 2), false);
    second = scoped.handle;
  }
  EXPECT_EQ(GetObjectType(second), 0u);

  EXPECT_TRUE(WRegion::IsValidHandle(region.handle, false));
  // The second argument decides only whether null is accepted; it does not make a deleted handle
  // valid.
  EXPECT_TRUE(WRegion::IsValidHandle(nullptr, true));
  EXPECT_FALSE(WRegion::IsValidHandle(nullptr, false));
  EXPECT_FALSE(WRegion::IsValidHandle(first, true));
}
