// Regions: an area made from a rectangle, an ellipse, a rounded rectangle or polygons, which
// can be combined, moved, hit-tested and compared. A region owns its system region alone.
#pragma once
#include "warray.hpp"
#include "wgraphic.hpp"

// The system's region-combination codes.
enum WRegionCombineMode {
  WRCMAnd = 1,   // intersection
  WRCMOr = 2,    // union
  WRCMXor = 3,   // union minus intersection
  WRCMDiff = 4,  // first minus second
  WRCMCopy = 5   // copy of the first
};

// The system's polygon fill modes: 1 alternate, 2 winding.
typedef WInt WPolygonFillMode;

class VXM_API WRegion : public WObject {
  W_CLASS_IDENTITY(WRegion)
 public:
  WRegion();
  WRegion(const WRect& rectangle, bool elliptic);
  WRegion(const WRect& rectangle, int ellipseWidth, int ellipseHeight);
  WRegion(const WArray<WPoint>& points, WPolygonFillMode mode);
  WRegion(const WArray<WPoint>& points, const WArray<int>& counts, WPolygonFillMode mode);
  virtual ~WRegion();
  // The region owns its handle: copies are not made.
  WRegion(const WRegion&) = delete;
  WRegion& operator=(const WRegion&) = delete;

  WBool Create(const WRect& rectangle, WBool elliptic);
  WBool Create(const WRect& rectangle, WInt ellipseWidth, WInt ellipseHeight);
  WBool Create(const WArray<WPoint>& points, WPolygonFillMode mode);
  // Several polygons: counts holds the number of points of each, in order.
  WBool Create(const WArray<WPoint>& points, const WArray<int>& counts, WPolygonFillMode mode);

  // {0, 0, 0, 0} for an empty value or area; complex tells whether the region is more than
  // one rectangle.
  WRect GetBoundingRectangle(WBool* complex);
  // Writes the combination of first and second into this region, which keeps its handle.
  WBool Combine(const WRegion& first, const WRegion& second, WRegionCombineMode mode);
  // False when the moved region is empty.
  WBool Offset(const WPoint& by, WBool* complex);
  WBool Intersects(const WRect& rectangle);
  WBool Intersects(const WPoint& point);
  WBool operator==(const WRegion& other) const;

  static WBool IsValidHandle(WRegionHandle handle, WBool answerForNull);

  // Read directly by the canvas and window operations that take a region.
  WRegionHandle handle;
};
