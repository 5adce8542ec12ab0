/*
 * Checks the plain value types WPoint, WSize, WRect and WRange, with most of the work on WRect. A
 * WRect holds an origin and an extent while the system's RECT holds four edges, so conversions
 * subtract on the way in and add on the way out. Where the rules coincide, system calls such as
 * OffsetRect and UnionRect give the expected result. Where they differ, at touching edges,
 * negative extents and empty operands, literal numbers fix the behaviour.
 */
#include <gtest/gtest.h>
#include <vexmol/wgeometry.hpp>

#include <cstddef>

#include "vxrect.hpp"

namespace {

using vxtest::Point;
using vxtest::Rect;

// Takes width and height, not right and bottom. Each field has its own check, so a failure shows
// which one is off.
void ExpectRect(const WRect& r, LONG x, LONG y, LONG w, LONG h) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.width, w);
  EXPECT_EQ(r.height, h);
}

// The system declares RECT as a plain structure without an equality operator, so the edges are
// compared one by one.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// The values travel to and from the system as its own records.
TEST(Geometry, LayoutMatchesSystemRecords) {
  EXPECT_EQ(sizeof(WPoint), sizeof(POINT));
  EXPECT_EQ(offsetof(WPoint, y), offsetof(POINT, y));
  EXPECT_EQ(sizeof(WSize), sizeof(SIZE));
  EXPECT_EQ(offsetof(WSize, cy), offsetof(SIZE, cy));
  // WRect keeps width and height where RECT has right and bottom, so its size can be compared but
  // not the meaning of its fields.
  EXPECT_EQ(sizeof(WRect), sizeof(RECT));
  EXPECT_EQ(sizeof(WRange), 8u);
}

TEST(Geometry, Defaults) {
  ExpectRect(WRect(), 0, 0, 0, 0);
  WPoint p;
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  WSize s;
  EXPECT_EQ(s.cx, 0);
  EXPECT_EQ(s.cy, 0);
  WRange r;
  EXPECT_EQ(r.start, 0);
  // The default end lies one below the start; the other types start with zeros throughout.
  EXPECT_EQ(r.end, -1);
  WRange copy(r);
  EXPECT_EQ(copy.end, -1);
}

// The edges {30, 60, 10, 20} give a width of -20 and a height of -40. Conversion must keep such
// negative extents, or the way back could not restore the original edges.
TEST(Geometry, RectConvertsBothWaysWithRECTAndRECTL) {
  const RECT cases[] = {{10, 20, 30, 60}, {0, 0, 0, 0}, {-5, -7, 3, 2}, {30, 60, 10, 20},
                        {-100000, 5, 100000, 6}};
  for (const RECT& edges : cases) {
    SCOPED_TRACE(testing::Message() << edges.left << "," << edges.top << "," << edges.right
                                    << "," << edges.bottom);
    LONG w = edges.right - edges.left, h = edges.bottom - edges.top;
    RECTL edgesL = {edges.left, edges.top, edges.right, edges.bottom};
    ExpectRect(WRect(edges), edges.left, edges.top, w, h);
    ExpectRect(WRect(edgesL), edges.left, edges.top, w, h);
    WRect a, b, c, d;
    EXPECT_TRUE(a.Create(edges));
    EXPECT_TRUE(b.SetRECT(edges));
    EXPECT_TRUE(c.SetRECTL(edgesL));
    d = edges;
    EXPECT_TRUE(a == b && b == c && c == d);
    RECT back = a.GetRECT();
    EXPECT_TRUE(SameRect(back, edges));
    RECTL backL = c.GetRECTL();
    EXPECT_EQ(backL.right, edges.right);
    EXPECT_EQ(backL.bottom, edges.bottom);
    d = edgesL;
    EXPECT_TRUE(d == a);
  }
}

// The rectangle {10, 20, 30, 40} reaches from 10 to 40 across and from 20 to 60 down, with both
// ends counted. So (40, 60) is inside and (41, 60) is not.
TEST(Geometry, ContainsCountsAllFourEdges) {
  WRect r = Rect(10, 20, 30, 40);
  struct Case {
    LONG x, y;
    bool inside;
  } cases[] = {{10, 20, true},  {40, 60, true},  {25, 30, true},  {9, 20, false},
               {10, 19, false}, {41, 60, false}, {40, 61, false}, {40, 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(r.Contains(Point(c.x, c.y)), c.inside);
    // The system's test leaves the right and bottom edges out; inside them both agree.
    RECT edges = r.GetRECT();
    POINT pt = {c.x, c.y};
    if (c.x < edges.right && c.y < edges.bottom) EXPECT_EQ(PtInRect(&edges, pt) != FALSE, c.inside);
  }
  // Not normalised first: a negative extent contains nothing.
  WRect flipped = Rect(10, 10, -5, 5);
  EXPECT_FALSE(flipped.Contains(Point(7, 12)));
  // Even the rectangle's own origin is outside: x would have to be at least 10 and at most 10 - 5
  // = 5.
  EXPECT_FALSE(flipped.Contains(Point(10, 12)));
}

TEST(Geometry, InflateTranslateNormalize) {
  WRect r = Rect(1, 1, 4, 4);
  WSize by;
  by.cx = 2;
  by.cy = 3;
  // Inflate adds to the extent and leaves the origin: 4 + 2 = 6 and 4 + 3 = 7. The system's
  // InflateRect would move the left and top edges as well.
  EXPECT_TRUE(r.Inflate(by));
  ExpectRect(r, 1, 1, 6, 7);

  RECT edges = r.GetRECT();
  OffsetRect(&edges, -3, 8);
  EXPECT_TRUE(r.Translate(Point(-3, 8)));
  EXPECT_TRUE(SameRect(r.GetRECT(), edges));

  // Normalize turns the signs of the extents but does not move the origin. The result is {10, 10,
  // 5, 3}, which covers a different area from the one between the original edges.
  WRect n = Rect(10, 10, -5, -3);
  EXPECT_TRUE(n.Normalize());
  ExpectRect(n, 10, 10, 5, 3);
  WRect m = Rect(10, 10, -5, 3);
  m.Normalize();
  ExpectRect(m, 10, 10, 5, 3);
}

// Edges that touch count as meeting, so the first row yields an overlap of width 0. When nothing
// meets, IntersectWith returns false and sets its object to zeros.
TEST(Geometry, IntersectWith) {
  struct Case {
    WRect a, b;
    bool meet;
    WRect result;
  } cases[] = {
      {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), true, Rect(10, 0, 0, 10)},  // touching
      {Rect(0, 0, 10, 10), Rect(11, 0, 10, 10), false, Rect(0, 0, 0, 0)},
      {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), true, Rect(5, 5, 5, 5)},
      {Rect(0, 0, 10, 10), Rect(2, 3, 4, 5), true, Rect(2, 3, 4, 5)},
      {Rect(0, 0, 10, 10), Rect(0, 12, 10, 10), false, Rect(0, 0, 0, 0)},
      // Both operands are normalised first (the origin stays): {20,20,-10,-10} is {20,20,10,10}.
      {Rect(20, 20, -10, -10), Rect(15, 15, 10, 10), true, Rect(20, 20, 5, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b.x << "," << c.b.y);
    WRect a = c.a, b = c.b;
    // Intersects has to come first, because IntersectWith overwrites a with the overlap.
    EXPECT_EQ(a.Intersects(b), c.meet);
    EXPECT_TRUE(a == c.a);  // Intersects changes neither operand
    EXPECT_TRUE(b == c.b);
    EXPECT_EQ(a.IntersectWith(b), c.meet);
    EXPECT_TRUE(a == c.result);
    EXPECT_TRUE(b == c.b);
  }
  // Where the overlap has an area the system agrees.
  RECT s1 = Rect(0, 0, 10, 10).GetRECT(), s2 = Rect(5, -5, 20, 8).GetRECT(), out;
  // The overlap runs from 5 to 10 across and from 0 to 3 down, which is {5, 0, 5, 3} as a WRect.
  ASSERT_TRUE(IntersectRect(&out, &s1, &s2));
  WRect w = Rect(0, 0, 10, 10);
  ASSERT_TRUE(w.IntersectWith(Rect(5, -5, 20, 8)));
  EXPECT_TRUE(SameRect(w.GetRECT(), out));
}

TEST(Geometry, UnionWith) {
  WRect a = Rect(5, 5, 10, 10);
  EXPECT_TRUE(a.UnionWith(WRect()));
  ExpectRect(a, 0, 0, 15, 15);  // an empty operand still pulls the union to the origin

  WRect b = Rect(10, 10, -5, -5);  // normalised to {10, 10, 5, 5}
  WRect other = Rect(-2, 30, 4, 4);
  EXPECT_TRUE(b.UnionWith(other));
  // Across, the union runs from -2 to 15, a width of 17; down, from 10 to 34, a height of 24.
  ExpectRect(b, -2, 10, 17, 24);

  // UnionRect ignores an empty rectangle, unlike UnionWith, so both operands here have an area.
  RECT s1 = Rect(3, 4, 5, 6).GetRECT(), s2 = Rect(-7, 1, 2, 20).GetRECT(), out;
  ASSERT_TRUE(UnionRect(&out, &s1, &s2));
  WRect u = Rect(3, 4, 5, 6);
  u.UnionWith(Rect(-7, 1, 2, 20));
  EXPECT_TRUE(SameRect(u.GetRECT(), out));
}

TEST(Geometry, EqualityComparesAllFields) {
  WRect base = Rect(1, 2, 3, 4);
  EXPECT_EQ(base == Rect(1, 2, 3, 4), 1);
  EXPECT_EQ(base != Rect(1, 2, 3, 4), 0);
  // Each row differs from base in one field, so a comparison that skipped a field would fail on
  // its row.
  const WRect changed[] = {Rect(0, 2, 3, 4), Rect(1, 0, 3, 4), Rect(1, 2, 0, 4), Rect(1, 2, 3, 0)};
  for (const WRect& c : changed) {
    EXPECT_EQ(base == c, 0);
    EXPECT_EQ(base != c, 1);
  }
}
