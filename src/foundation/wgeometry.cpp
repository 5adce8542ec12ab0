/*
 * Implements plain value types for points, sizes, ranges and rectangles. A rectangle stores its
 * origin and extent, while the Win32 structures store four edges, so FromEdges and ToEdges convert
 * between them for the constructors, assignments and getters. Intersection and union work on edges
 * as well: they normalize both operands, combine the edges and store origin and extent again.
 */
#include <vexmol/wgeometry.hpp>

WPoint::WPoint() : x(0), y(0) {}
WPoint::WPoint(const WPoint& other) : x(other.x), y(other.y) {}
WPoint::~WPoint() {}

WSize::WSize() : cx(0), cy(0) {}
WSize::WSize(const WSize& other) : cx(other.cx), cy(other.cy) {}
WSize::~WSize() {}

// The default end lies one below start, which tells it apart from a range with both at 0.
WRange::WRange() : start(0), end(-1) {}
WRange::WRange(const WRange& other) : start(other.start), end(other.end) {}
WRange::~WRange() {}

namespace {

// RECT and RECTL share one layout of four signed 32-bit edges.
template <class R>
void FromEdges(WRect& r, const R& edges) {
  // Edges 10, 20, 110, 70 become origin 10, 20 with width 100 and height 50; ToEdges turns them
  // back into the same edges.
  r.x = edges.left;
  r.y = edges.top;
  r.width = edges.right - edges.left;
  r.height = edges.bottom - edges.top;
}

// R appears only as the result, so it can't be deduced and callers must name it, as in
// ToEdges<RECT>.
template <class R>
R ToEdges(const WRect& r) {
  R edges;
  edges.left = r.x;
  edges.top = r.y;
  edges.right = r.x + r.width;
  edges.bottom = r.y + r.height;
  return edges;
}

inline WLong Min(WLong a, WLong b) { return a < b ? a : b; }
inline WLong Max(WLong a, WLong b) { return a > b ? a : b; }

}  // namespace

WRect::WRect() : x(0), y(0), width(0), height(0) {}
WRect::WRect(const WRect& other)
    : x(other.x), y(other.y), width(other.width), height(other.height) {}
WRect::WRect(const RECT& rect) { FromEdges(*this, rect); }
WRect::WRect(const RECTL& rect) { FromEdges(*this, rect); }
WRect::~WRect() {}

WBool WRect::Create(const RECT& rect) {
  FromEdges(*this, rect);
  return true;
}

WBool WRect::Create(const RECTL& rect) {
  FromEdges(*this, rect);
  return true;
}

WBool WRect::SetRECT(const RECT& rect) { return Create(rect); }
WBool WRect::SetRECTL(const RECTL& rect) { return Create(rect); }

WRect& WRect::operator=(const RECT& rect) {
  FromEdges(*this, rect);
  return *this;
}

WRect& WRect::operator=(const RECTL& rect) {
  FromEdges(*this, rect);
  return *this;
}

RECT WRect::GetRECT() const { return ToEdges<RECT>(*this); }
RECTL WRect::GetRECTL() const { return ToEdges<RECTL>(*this); }

WBool WRect::Contains(const WPoint& point) const {
  // All four edges belong to the rectangle: with x 0 and width 10, both 0 and 10 are inside.
  return x <= point.x && point.x <= x + width && y <= point.y && point.y <= y + height;
}

WBool WRect::Inflate(const WSize& size) {
  // The origin stays put, so the rectangle grows at its right and bottom edges.
  width += size.cx;
  height += size.cy;
  return true;
}

WBool WRect::Translate(const WPoint& offset) {
  x += offset.x;
  y += offset.y;
  return true;
}

WBool WRect::Normalize() {
  if (width < 0) width = -width;
  if (height < 0) height = -height;
  return true;
}

WBool WRect::IntersectWith(const WRect& other) {
  // Copied because other is const and may be this very object.
  WRect o(other);
  Normalize();
  o.Normalize();
  // All four edges are computed before any field is written, since each needs the old origin and
  // extent.
  WLong left = Max(x, o.x);
  WLong right = Min(x + width, o.x + o.width);
  WLong top = Max(y, o.y);
  WLong bottom = Min(y + height, o.y + o.height);
  // Only a real gap counts as no overlap. Rectangles that just touch, such as x 0 width 10 and x
  // 10 width 5, give a result of width 0 and true. After a gap this rectangle is all zeros.
  if (right < left || bottom < top) {
    x = y = width = height = 0;
    return false;
  }
  x = left;
  y = top;
  width = right - left;
  height = bottom - top;
  return true;
}

WBool WRect::Intersects(const WRect& other) const {
  // IntersectWith overwrites its object, so the test runs on a copy.
  WRect copy(*this);
  return copy.IntersectWith(other);
}

WBool WRect::UnionWith(const WRect& other) {
  WRect o(other);
  Normalize();
  o.Normalize();
  // An all-zero rectangle still counts as a point at the origin: joined with 10, 10, 5, 5 it gives
  // 0, 0, 15, 15.
  WLong left = Min(x, o.x);
  WLong top = Min(y, o.y);
  WLong right = Max(x + width, o.x + o.width);
  WLong bottom = Max(y + height, o.y + o.height);
  x = left;
  y = top;
  width = right - left;
  height = bottom - top;
  return true;
}

int WRect::operator==(const WRect& other) const {
  // Compares the stored fields without normalizing, so a width of -5 differs from 5.
  return x == other.x && y == other.y && width == other.width && height == other.height;
}

int WRect::operator!=(const WRect& other) const { return !(*this == other); }
