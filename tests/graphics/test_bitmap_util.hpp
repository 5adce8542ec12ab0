// Helpers of the graphics value tests: 32-bit pixel surfaces, icon and cursor files made by
// the test, a library file with resources added, and a count of free GDI handles.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vxtest.hpp"

namespace gfx {

// 0x00RRGGBB as a 32-bit DIB holds it, from a COLORREF (0x00BBGGRR).
inline DWORD ToDib(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
inline COLORREF FromDib(DWORD d) { return RGB((d >> 16) & 0xFF, (d >> 8) & 0xFF, d & 0xFF); }

// A top-down 32-bit DIB section selected into its own memory context.
class Surface {
 public:
  Surface(int width, int height, COLORREF fill = RGB(128, 128, 128)) : _w(width), _h(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    _dc = CreateCompatibleDC(nullptr);
    _bitmap =
        CreateDIBSection(_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&_bits), nullptr, 0);
    _old = SelectObject(_dc, _bitmap);
    Fill(fill);
  }
  ~Surface() {
    SelectObject(_dc, _old);
    DeleteObject(_bitmap);
    DeleteDC(_dc);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  void Fill(COLORREF c) {
    GdiFlush();
    for (int i = 0; i < _w * _h; ++i) _bits[i] = ToDib(c);
  }
  COLORREF At(int x, int y) const {
    GdiFlush();
    return FromDib(_bits[y * _w + x] & 0xFFFFFF);
  }
  HDC dc() const { return _dc; }
  int width() const { return _w; }
  int height() const { return _h; }

 private:
  int _w, _h;
  HDC _dc;
  HBITMAP _bitmap;
  HGDIOBJ _old;
  DWORD* _bits = nullptr;
};

// The pixels of any bitmap as 32-bit 0x00BBGGRR values, top row first.
inline std::vector<COLORREF> ReadPixels(HBITMAP bitmap, int* width = nullptr,
                                        int* height = nullptr) {
  BITMAP record = {};
  GetObjectA(bitmap, sizeof(record), &record);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = record.bmWidth;
  info.bmiHeader.biHeight = -record.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<DWORD> raw(static_cast<size_t>(record.bmWidth) * record.bmHeight);
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, bitmap, 0, record.bmHeight, raw.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  std::vector<COLORREF> out(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) out[i] = FromDib(raw[i] & 0xFFFFFF);
  if (width) *width = record.bmWidth;
  if (height) *height = record.bmHeight;
  return out;
}

// A screen-compatible bitmap filled with one colour and a rectangle of another.
inline HBITMAP MakeBitmap(int width, int height, COLORREF background, RECT box = {0, 0, 0, 0},
                          COLORREF boxColor = 0) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, width, height};
  HBRUSH b1 = CreateSolidBrush(background);
  FillRect(dc, &all, b1);
  DeleteObject(b1);
  if (box.right > box.left) {
    HBRUSH b2 = CreateSolidBrush(boxColor);
    FillRect(dc, &box, b2);
    DeleteObject(b2);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

inline std::vector<unsigned char> LoadBytes(const std::string& path) {
  std::vector<unsigned char> data;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return data;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fseek(f, 0, SEEK_SET);
  data.resize(static_cast<size_t>(n));
  if (n > 0 && fread(data.data(), 1, static_cast<size_t>(n), f) != static_cast<size_t>(n))
    data.clear();
  fclose(f);
  return data;
}

inline bool SaveBytes(const std::string& path, const std::vector<unsigned char>& data) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  fclose(f);
  return ok;
}

inline bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline void Put16(std::vector<unsigned char>& v, unsigned x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
inline void Put32(std::vector<unsigned char>& v, unsigned long x) {
  for (int i = 0; i < 4; ++i) v.push_back((x >> (8 * i)) & 0xFF);
}
inline unsigned long Get32(const std::vector<unsigned char>& v, size_t at) {
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) |
         (static_cast<unsigned long>(v[at + 3]) << 24);
}
inline unsigned Get16(const std::vector<unsigned char>& v, size_t at) {
  return v[at] | (v[at + 1] << 8);
}

// One 32 by 32 icon image as icon files and icon resources hold it: a 32-bit colour part and
// a 1-bit mask. The colour is `fill`, with `box` (in top-down coordinates) drawn in `boxColor`;
// pixels outside `opaque` are transparent.
inline std::vector<unsigned char> IconImage(COLORREF fill, RECT box, COLORREF boxColor,
                                            RECT opaque = {0, 0, 32, 32}) {
  const int n = 32;
  std::vector<unsigned char> v;
  Put32(v, 40);
  Put32(v, n);
  Put32(v, 2 * n);
  Put16(v, 1);
  Put16(v, 32);
  Put32(v, 0);
  Put32(v, n * n * 4 + n * 4);
  for (int i = 0; i < 4; ++i) Put32(v, 0);
  for (int row = n - 1; row >= 0; --row) {  // bottom row first
    for (int x = 0; x < n; ++x) {
      POINT p = {x, row};
      bool shown = PtInRect(&opaque, p);
      COLORREF c = PtInRect(&box, p) ? boxColor : fill;
      Put32(v, shown ? ToDib(c) : 0);
    }
  }
  for (int row = n - 1; row >= 0; --row) {
    unsigned long bits = 0;
    for (int x = 0; x < n; ++x) {
      POINT p = {x, row};
      if (!PtInRect(&opaque, p)) bits |= 0x80000000UL >> x;
    }
    // Mask rows are big-endian bit order within bytes.
    v.push_back((bits >> 24) & 0xFF);
    v.push_back((bits >> 16) & 0xFF);
    v.push_back((bits >> 8) & 0xFF);
    v.push_back(bits & 0xFF);
  }
  return v;
}

// An .ico (cursor false) or .cur (cursor true) file of one 32 by 32 image.
inline std::vector<unsigned char> IconFile(const std::vector<unsigned char>& image, bool cursor,
                                           unsigned hotX = 0, unsigned hotY = 0) {
  std::vector<unsigned char> v;
  Put16(v, 0);
  Put16(v, cursor ? 2 : 1);
  Put16(v, 1);
  v.push_back(32);
  v.push_back(32);
  v.push_back(0);
  v.push_back(0);
  Put16(v, cursor ? hotX : 1);
  Put16(v, cursor ? hotY : 32);
  Put32(v, static_cast<unsigned long>(image.size()));
  Put32(v, 22);
  v.insert(v.end(), image.begin(), image.end());
  return v;
}

// A copy of the library's DLL with resources added; optionally with one of its imports
// renamed, so that the copy can be mapped as data but never loaded to run.
class ResourceLibrary {
 public:
  explicit ResourceLibrary(const std::string& path) : _path(path) {
    std::string source = vxtest::SelfFolder() + "VXMKORD7.dll";
    _ok = CopyFileA(source.c_str(), path.c_str(), FALSE) != 0;
    if (_ok) _update = BeginUpdateResourceA(path.c_str(), FALSE);
    _ok = _ok && _update;
  }
  bool Add(LPCSTR type, WORD id, const std::vector<unsigned char>& data) {
    return _ok && UpdateResourceA(_update, type, MAKEINTRESOURCEA(id), 0,
                                  const_cast<unsigned char*>(data.data()),
                                  static_cast<DWORD>(data.size()));
  }
  // A bitmap resource: the DIB without its file header.
  bool AddBitmap(WORD id, int width, int height, COLORREF color) {
    std::vector<unsigned char> v;
    Put32(v, 40);
    Put32(v, width);
    Put32(v, height);
    Put16(v, 1);
    Put16(v, 32);
    Put32(v, 0);
    Put32(v, width * height * 4);
    for (int i = 0; i < 4; ++i) Put32(v, 0);
    for (int i = 0; i < width * height; ++i) Put32(v, ToDib(color));
    return Add(RT_BITMAP, id, v);
  }
  // Icon groups, one 32 by 32 image each (image ids from 100).
  bool AddIconGroup(WORD groupId, const std::vector<unsigned char>& image) {
    WORD imageId = _nextImage++;
    std::vector<unsigned char> g;
    Put16(g, 0);
    Put16(g, 1);
    Put16(g, 1);
    g.push_back(32);
    g.push_back(32);
    g.push_back(0);
    g.push_back(0);
    Put16(g, 1);
    Put16(g, 32);
    Put32(g, static_cast<unsigned long>(image.size()));
    Put16(g, imageId);
    return Add(RT_ICON, imageId, image) && Add(RT_GROUP_ICON, groupId, g);
  }
  bool AddCursorGroup(WORD groupId, const std::vector<unsigned char>& image, WORD hotX, WORD hotY) {
    WORD imageId = _nextImage++;
    std::vector<unsigned char> data;
    Put16(data, hotX);
    Put16(data, hotY);
    data.insert(data.end(), image.begin(), image.end());
    std::vector<unsigned char> g;
    Put16(g, 0);
    Put16(g, 2);
    Put16(g, 1);
    Put16(g, 32);
    Put16(g, 64);
    Put16(g, 1);
    Put16(g, 32);
    Put32(g, static_cast<unsigned long>(data.size()));
    Put16(g, imageId);
    return Add(RT_CURSOR, imageId, data) && Add(RT_GROUP_CURSOR, groupId, g);
  }
  // Writes the resources; with breakImports, renames the USER32 import so the file cannot be
  // loaded to run.
  bool Finish(bool breakImports) {
    if (!_ok || !EndUpdateResourceA(_update, FALSE)) return false;
    _update = nullptr;
    if (!breakImports) return true;
    std::vector<unsigned char> data = LoadBytes(_path);
    const char name[] = "USER32.dll";
    int hits = 0;
    for (size_t i = 0; i + sizeof(name) <= data.size(); ++i) {
      if (memcmp(&data[i], name, sizeof(name)) == 0) {
        data[i + 3] = 'Q';
        ++hits;
      }
    }
    return hits > 0 && SaveBytes(_path, data);
  }
  ~ResourceLibrary() {
    if (_update) EndUpdateResourceA(_update, TRUE);
  }
  const std::string& path() const { return _path; }

 private:
  std::string _path;
  bool _ok = false;
  HANDLE _update = nullptr;
  WORD _nextImage = 100;
};

// The number of GDI objects this process can still make: brushes are made until the system
// refuses one, then deleted. A leak of live objects lowers it by the number leaked. (Wine
// answers GetGuiResources with 0, so this counts the handle table directly.)
inline long FreeGdiHandles() {
  std::vector<HBRUSH> made;
  made.reserve(70000);
  for (;;) {
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    if (!b) break;
    made.push_back(b);
    if (made.size() > 200000) break;
  }
  for (HBRUSH b : made) DeleteObject(b);
  return static_cast<long>(made.size());
}

}  // namespace gfx
