// Regions.
#include <vexmol/wmemory.hpp>
#include <vexmol/wregion.hpp>
#include <vexmol/wtrace.hpp>

// Wraps one GDI region handle that the object owns. The constructors start from a null handle and
// pass their arguments to a Create overload, and the destructor deletes what is left. Create
// deletes the region held before it builds the new one, so a failed Create leaves the object
// without a region instead of with the old shape. The other members work on that handle and answer
// false or a default rectangle while it is null.
W_CLASS_IMPLEMENT(WRegion, WObject)

namespace {

// The points in array order as the system's records; null for an empty array.
POINT* CopyPoints(const WArray<WPoint>& points, int* count) {
  *count = points.GetCount();
  if (*count <= 0) return nullptr;
  // The caller owns the block and hands it back to WMemory::Deallocate with the same flag.
  POINT* block =
      static_cast<POINT*>(WMemory::Allocate(sizeof(POINT) * static_cast<WULong>(*count), true));
  for (int i = 0; i < *count; ++i) {
    block[i].x = points[i].x;
    block[i].y = points[i].y;
  }
  return block;
}

WRect BoxOf(const RECT& edges) { return WRect(edges); }

}  // namespace

WRegion::WRegion() : handle(nullptr) {}

WRegion::WRegion(const WRect& rectangle, bool elliptic) : handle(nullptr) {
  Create(rectangle, elliptic);
}

WRegion::WRegion(const WRect& rectangle, int ellipseWidth, int ellipseHeight) : handle(nullptr) {
  Create(rectangle, ellipseWidth, ellipseHeight);
}

WRegion::WRegion(const WArray<WPoint>& points, WPolygonFillMode mode) : handle(nullptr) {
  Create(points, mode);
}

WRegion::WRegion(const WArray<WPoint>& points, const WArray<int>& counts, WPolygonFillMode mode)
    : handle(nullptr) {
  Create(points, counts, mode);
}

WRegion::~WRegion() {
  W_TRACE_SCOPE("WRegion::~WRegion()");
  if (handle) ::DeleteObject(handle);
  handle = nullptr;
}

WBool WRegion::Create(const WRect& rectangle, WBool elliptic) {
  if (handle) ::DeleteObject(handle);
  RECT edges = rectangle.GetRECT();
  handle = elliptic ? ::CreateEllipticRgn(edges.left, edges.top, edges.right, edges.bottom)
                    : ::CreateRectRgn(edges.left, edges.top, edges.right, edges.bottom);
  return handle != nullptr;
}

WBool WRegion::Create(const WRect& rectangle, WInt ellipseWidth, WInt ellipseHeight) {
  if (handle) ::DeleteObject(handle);
  RECT edges = rectangle.GetRECT();
  // The two sizes are the full width and height of the corner ellipse: 20 by 20 rounds a corner
  // with a radius of 10.
  handle = ::CreateRoundRectRgn(edges.left, edges.top, edges.right, edges.bottom, ellipseWidth,
                                ellipseHeight);
  return handle != nullptr;
}

WBool WRegion::Create(const WArray<WPoint>& points, WPolygonFillMode mode) {
  if (handle) ::DeleteObject(handle);
  // An empty array skips the creation below, so the deleted handle must not stay behind.
  handle = nullptr;
  int count = 0;
  POINT* block = CopyPoints(points, &count);
  if (block) {
    handle = ::CreatePolygonRgn(block, count, mode);
    WMemory::Deallocate(block, true);
  }
  return handle != nullptr;
}

WBool WRegion::Create(const WArray<WPoint>& points, const WArray<int>& counts,
                      WPolygonFillMode mode) {
  if (handle) ::DeleteObject(handle);
  handle = nullptr;
  int count = 0;
  POINT* block = CopyPoints(points, &count);
  int polygons = counts.GetCount();
  if (block && polygons > 0) {
    INT* sizes =
        static_cast<INT*>(WMemory::Allocate(sizeof(INT) * static_cast<WULong>(polygons), true));
    // The system reads exactly the points the counts name: never more than the array holds.
    long named = 0;
    bool fits = true;
    for (int i = 0; i < polygons; ++i) {
      sizes[i] = counts[i];
      // A negative count would lower the sum and hide a count that is too large: with 5 points, -3
      // and 8 add up to 5.
      if (sizes[i] < 0) fits = false;
      named += sizes[i];
    }
    // Naming fewer points than the array holds is allowed: 3 and 4 out of 8 leave the last point
    // unused.
    if (fits && named <= count) handle = ::CreatePolyPolygonRgn(block, sizes, polygons, mode);
    WMemory::Deallocate(sizes, true);
  }
  if (block) WMemory::Deallocate(block, true);
  return handle != nullptr;
}

WRect WRegion::GetBoundingRectangle(WBool* complex) {
  WRect result;
  if (!handle) return result;
  RECT edges = {};
  int kind = ::GetRgnBox(handle, &edges);
  // An empty region leaves complex unwritten, so the caller should set it beforehand.
  if (kind == NULLREGION) return result;
  result = BoxOf(edges);
  if (complex) *complex = kind == COMPLEXREGION;
  return result;
}

WBool WRegion::Combine(const WRegion& first, const WRegion& second, WRegionCombineMode mode) {
  // CombineRgn replaces the contents of an existing region and creates none, so one of the Create
  // calls must have succeeded first.
  if (!handle) return false;
  return ::CombineRgn(handle, first.handle, second.handle, mode) != ERROR;
}

WBool WRegion::Offset(const WPoint& by, WBool* complex) {
  if (!handle) return false;
  int kind = ::OffsetRgn(handle, static_cast<int>(by.x), static_cast<int>(by.y));
  // A region without area answers false as well, and complex is then not written.
  if (kind == ERROR || kind == NULLREGION) return false;
  if (complex) *complex = kind == COMPLEXREGION;
  return true;
}

WBool WRegion::Intersects(const WRect& rectangle) {
  if (!handle) return false;
  RECT edges = rectangle.GetRECT();
  return ::RectInRegion(handle, &edges) != FALSE;
}

WBool WRegion::Intersects(const WPoint& point) {
  if (!handle) return false;
  return ::PtInRegion(handle, static_cast<int>(point.x), static_cast<int>(point.y)) != FALSE;
}

WBool WRegion::operator==(const WRegion& other) const {
  if (!handle) return false;
  return ::EqualRgn(handle, other.handle) != FALSE;
}

WBool WRegion::IsValidHandle(WRegionHandle region, WBool answerForNull) {
  if (!region) return answerForNull;
  HRGN probe = ::CreateRectRgn(0, 0, 1, 1);
  // Without a probe region nothing can be tested, and the handle counts as valid.
  if (!probe) return true;
  // The probe is both source and target, so the tested region is only read.
  int kind = ::CombineRgn(probe, probe, region, RGN_OR);
  ::DeleteObject(probe);
  return kind != ERROR;
}
