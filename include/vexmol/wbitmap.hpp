// Bitmaps: device-dependent system bitmaps shared by copies, with their size cached, made from
// icons, resources, system bitmaps, files, handles or dimensions; written out as .bmp files.
#pragma once
#include "wgraphic.hpp"

class WColor;
class WPoint;
class WResourceID;
class WModule;
class WCanvas;
class WBitmapReference;

// Index into the table of the system's bitmaps (OBM_CLOSE ...).
enum WStockBitmap {
  WSBClose = 0,
  WSBUpArrow,
  WSBDownArrow,
  WSBLeftArrow,
  WSBRightArrow,
  WSBReduce,
  WSBZoom,
  WSBRestore,
  WSBCombo,
  WSBMenuArrow,
  WSBSize,
  WSBCheck,
  WSBCheckBoxes,
  WSBButtonCorners,
  WSBButtonSize,
  WSBUpArrowPressed,
  WSBDownArrowPressed,
  WSBLeftArrowPressed,
  WSBRightArrowPressed,
  WSBReducePressed,
  WSBZoomPressed,
  WSBRestorePressed,
  WSBUpArrowInactive,
  WSBDownArrowInactive,
  WSBLeftArrowInactive,
  WSBRightArrowInactive
};

class VXM_API WBitmap : public WObject {
  W_CLASS_IDENTITY(WBitmap)
 public:
  WBitmap();
  // With the default sizes this is the copy constructor: the copy shares the bitmap.
  WBitmap(const WBitmap& source, WUInt width = 0, WUInt height = 0);
  WBitmap(const WIcon& icon, WCanvas* canvas);
  WBitmap(const WIcon& icon, WCanvas* canvas, const WPoint& at);
  WBitmap(const WIcon& icon, const WColor* background);
  WBitmap(const WResourceID& id, const WModule* module);
  WBitmap(WStockBitmap stock);
  WBitmap(const char* libraryFile, const WResourceID& id);
  WBitmap(const char* fileName, bool monochrome);
  WBitmap(WBitmapHandle handle, bool autoDestroy);
  WBitmap(WDeviceHandle dc, unsigned width, unsigned height);
  WBitmap(unsigned width, unsigned height, unsigned planes, unsigned bitsPerPixel);
  virtual ~WBitmap();
  // Shares the other's bitmap, as Create(other, 0, 0) does.
  WBitmap& operator=(const WBitmap& other);

  // The canvas's piece at the point, icon-sized, with the icon drawn on it.
  WBool Create(const WIcon& icon, WCanvas* canvas);
  WBool Create(const WIcon& icon, WCanvas* canvas, const WPoint& at);
  // An icon-sized bitmap of the colour (null: light grey) with the icon drawn on it.
  WBool Create(const WIcon& icon, const WColor* background);
  WBool Create(const WResourceID& id, const WModule* module);
  WBool Create(WStockBitmap stock);
  // A bitmap resource of a library file, which is mapped as data and never run.
  WBool Create(const WChar* libraryFile, const WResourceID& id);
  WBool Create(const WChar* fileName, WBool monochrome);
  WBool Create(WBitmapHandle handle, WBool autoDestroy);
  WBool Create(WDeviceHandle dc, WUInt width, WUInt height);
  WBool Create(WUInt width, WUInt height, WUInt planes, WUInt bitsPerPixel);
  // Shares the source, or makes a resized copy when both sizes are given and differ from it.
  WBool Create(const WBitmap& source, WUInt width, WUInt height);

  // Reads the bitmap's size again into the cache.
  WBool GetWidthHeight();
  WUInt GetWidth() const;
  WUInt GetHeight() const;
  WBitmapHandle GetHandle() const;
  WBool Clear();

  // Replaces every pixel of one colour by another, in place.
  WBool MapColor(const WColor& from, const WColor& to);
  // Writes the bitmap as a device-independent bitmap file; an existing file is replaced.
  WBool Save(const char* fileName) const;

  static const WBitmap& GetNullBitmap();
  static WBool IsValidHandle(WBitmapHandle handle, WBool answerForNull);

 private:
  WBitmapReference* _reference;
};
