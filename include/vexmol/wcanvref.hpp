// The shared state behind canvases: one device context, the objects a canvas selected into
// it, the objects that were there before, and the stack of saved states.
#pragma once
#include "wllist.hpp"
#include "wrefobj.hpp"

class WPalette;
class WBrush;
class WFont;
class WPen;
class WBitmap;
class VexmolPerThreadData;

// The system's polygon fill modes: 1 alternate, 2 winding.
typedef WInt WPolygonFillMode;

// One saved state: the number SaveDC gave and copies of the objects kept at that time.
struct WCanvasSaveRecord {
  WCanvasSaveRecord* prev;
  WCanvasSaveRecord* next;
  WInt savedNumber;
  WPalette* palette;
  WBrush* brush;
  WFont* font;
  WPen* pen;
  WBitmap* bitmap;
};

class VXM_API WCanvasReference : public WReferenceObject {
 public:
  // A reference with count 1, from the calling thread's pool or newly made.
  static WCanvasReference* Allocate();

  WCanvasReference();
  virtual ~WCanvasReference();

  virtual void ReinitSelf() override;
  virtual void DeleteSelf() override;

  // Gives the context back (EndPaint, ReleaseDC or DeleteDC) after selecting the initial
  // objects again.
  void DeinitSelf();
  // Records the objects now selected in the context as the initial objects.
  WBool StoreDefaults();

  WInt Save();
  WBool Restore(WInt level);
  WBool Reset(WBool all);

  WBool SetPalette(const WPalette& palette, WBool forceBackground);
  WBool SetBrush(const WBrush& brush);
  WBool SetFont(const WFont& font);
  WBool SetPen(const WPen& pen);
  WBool SetBitmap(const WBitmap& bitmap);

  WBool ResetPalette();
  WBool ResetBrush();
  WBool ResetPen();
  WBool ResetFont();
  WBool ResetBitmap();

  WPalette GetPalette() const;
  WBrush GetBrush() const;
  WPen GetPen() const;
  WFont GetFont() const;
  WBitmap GetBitmap() const;

  WBool SetPolygonFillMode(WPolygonFillMode mode);
  WBool UpdateColors();
  WInt RealizePalette();

  WDeviceHandle deviceContext;
  WBool ownsContext;
  WWindowHandle window;
  WBool fromBeginPaint;
  PAINTSTRUCT paintRecord;
  wllist_header saveStack;  // newest record first
  WPalette* keptPalette;
  WPaletteHandle initialPalette;
  WBrush* keptBrush;
  WBrushHandle initialBrush;
  WFont* keptFont;
  WFontHandle initialFont;
  WPen* keptPen;
  WPenHandle initialPen;
  WBitmap* keptBitmap;
  WBitmapHandle initialBitmap;
  WPolygonFillMode polygonFillMode;

 private:
  WCanvasReference(const WCanvasReference&) = delete;
  WCanvasReference& operator=(const WCanvasReference&) = delete;
  void FreeSaveStack();
};

// Deletes the references parked in a per-thread record and clears its four slots.
extern "C++" VXM_API void WCanvasPoolFree(VexmolPerThreadData* record);
