// Logical palettes made from an array of colours.
#pragma once
#include "warray.hpp"
#include "wgraphic.hpp"

class WPaletteReference;

class VXM_API WPalette : public WObject {
  W_CLASS_IDENTITY(WPalette)
 public:
  WPalette();
  WPalette(const WPalette& other);
  WPalette(const WArray<WColor>& colors);
  WPalette(WPaletteHandle handle, bool autoDestroy);
  virtual ~WPalette();
  // Shares the other's palette, as Create(other) does.
  WPalette& operator=(const WPalette& other);

  // A new palette of the colours in array order; an empty array makes none.
  WBool Create(const WColorArray& colors);
  WBool Create(const WPalette& other);
  WBool Create(WPaletteHandle handle, WBool autoDestroy);
  void Clear();

  WPaletteHandle GetHandle() const;

  static const WPalette& GetNullPalette();
  static WBool IsValidHandle(WPaletteHandle handle, WBool answerForNull);

 private:
  WPaletteReference* _reference;
};
