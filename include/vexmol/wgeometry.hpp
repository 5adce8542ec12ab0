// Geometry values: rectangle (origin plus extent), point, size and range. Plain records,
// copied by value; no WObject base.
#pragma once
#include "wdefs.hpp"

class VXM_API WPoint {
 public:
  WPoint();
  WPoint(const WPoint& other);
  WPoint& operator=(const WPoint& other) = default;
  ~WPoint();

  WLong x;
  WLong y;
};

class VXM_API WSize {
 public:
  WSize();
  WSize(const WSize& other);
  WSize& operator=(const WSize& other) = default;
  ~WSize();

  WLong cx;
  WLong cy;
};

// The default range is {0, -1}.
class VXM_API WRange {
 public:
  WRange();
  WRange(const WRange& other);
  WRange& operator=(const WRange& other) = default;
  ~WRange();

  WLong start;
  WLong end;
};

// Right edge x + width, bottom edge y + height; the extent may be negative until normalised.
class VXM_API WRect {
 public:
  WRect();
  WRect(const WRect& other);
  WRect(const RECT& rect);
  WRect(const RECTL& rect);
  WRect& operator=(const WRect& other) = default;
  ~WRect();

  WBool Create(const RECT& rect);
  WBool Create(const RECTL& rect);
  WBool SetRECT(const RECT& rect);
  WBool SetRECTL(const RECTL& rect);
  WRect& operator=(const RECT& rect);
  WRect& operator=(const RECTL& rect);
  RECT GetRECT() const;
  RECTL GetRECTL() const;

  // Both edges count as inside; a negative extent contains nothing.
  WBool Contains(const WPoint& point) const;
  WBool Inflate(const WSize& size);
  WBool Translate(const WPoint& offset);
  // Makes the extent positive; the origin stays.
  WBool Normalize();
  // False, and this rectangle all zero, when the two do not meet; touching edges meet.
  WBool IntersectWith(const WRect& other);
  WBool Intersects(const WRect& other) const;
  WBool UnionWith(const WRect& other);

  int operator==(const WRect& other) const;
  int operator!=(const WRect& other) const;

  WLong x;
  WLong y;
  WLong width;
  WLong height;
};
