// The demo's rectangles, from origin and extent.
#pragma once
#include <vexmol/wgeometry.hpp>

inline WRect Box(WInt x, WInt y, WInt width, WInt height) {
  WRect r;
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  return r;
}
