// Helpers of the canvas, drawing, font and metafile tests: memory canvases with readable
// pixels and short ways to write the library's geometry values.
#pragma once
#include <functional>
#include <string>
#include <vexmol/wbitmap.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wcolor.hpp>
#include <vexmol/wgeometry.hpp>

#include "vxrect.hpp"

namespace vxgfx {

using vxtest::Rect;

inline WPoint Pt(WLong x, WLong y) {
  WPoint p;
  p.x = x;
  p.y = y;
  return p;
}

inline WSize Sz(WLong cx, WLong cy) {
  WSize s;
  s.cx = cx;
  s.cy = cy;
  return s;
}

inline WColor Rgb(COLORREF rgb) {
  WColor c;
  c.SetRGB(rgb);
  return c;
}

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// A drawing canvas on a memory context with a 32-bit top-down DIB section selected by the
// canvas, cleared to white.
class MemoryCanvas {
 public:
  MemoryCanvas(int width, int height) : _width(width), _height(height), _bits(nullptr) {
    canvas.Create(::CreateCompatibleDC(nullptr), true);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HBITMAP dib = ::CreateDIBSection(canvas.GetHandle(), &info, DIB_RGB_COLORS,
                                     reinterpret_cast<void**>(&_bits), nullptr, 0);
    bitmap.Create(dib, true);
    canvas.SetBitmap(bitmap);
    Clear(kWhite);
  }

  void Clear(COLORREF color) {
    HBRUSH brush = ::CreateSolidBrush(color);
    RECT all = {0, 0, _width, _height};
    ::FillRect(canvas.GetHandle(), &all, brush);
    ::DeleteObject(brush);
  }

  // The pixel as a COLORREF (0x00BBGGRR), read back with GetPixel.
  COLORREF Pixel(int x, int y) const {
    ::GdiFlush();
    return ::GetPixel(canvas.GetHandle(), x, y) & 0xFFFFFF;
  }

  // Pixels of the area (all of it by default) for which the test holds.
  int Count(const std::function<bool(int, int, COLORREF)>& test, int x0 = 0, int y0 = 0,
            int x1 = -1, int y1 = -1) const {
    ::GdiFlush();
    if (x1 < 0) x1 = _width;
    if (y1 < 0) y1 = _height;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (test(x, y, RawPixel(x, y))) ++n;
    return n;
  }

  int CountColor(COLORREF color) const {
    return Count([color](int, int, COLORREF c) { return c == color; });
  }
  int CountNot(COLORREF color) const {
    return Count([color](int, int, COLORREF c) { return c != color; });
  }

  // The pixel from the DIB's memory, converted to a COLORREF.
  COLORREF RawPixel(int x, int y) const {
    DWORD v = _bits[y * _width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }

  bool SameAs(const MemoryCanvas& other) const {
    ::GdiFlush();
    for (int y = 0; y < _height; ++y)
      for (int x = 0; x < _width; ++x)
        if (RawPixel(x, y) != other.RawPixel(x, y)) return false;
    return true;
  }

  int Width() const { return _width; }
  int Height() const { return _height; }

  WCanvas canvas;
  WBitmap bitmap;

 private:
  int _width;
  int _height;
  DWORD* _bits;
};

}  // namespace vxgfx
