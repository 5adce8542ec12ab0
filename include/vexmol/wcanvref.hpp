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
class WInfoCanvas;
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
  // Lets the kept objects go first when the shares left after this one are all held through
  // them (see ReleaseHeldByItself).
  virtual WLong Unreference() override;

  // Gives the context back (EndPaint, ReleaseDC or DeleteDC) after selecting the initial
  // objects again.
  void DeinitSelf();
  // No print job is open on the context any more: its holders hold nothing.
  void ForgetDocument();
  // Records the objects now selected in the context as the initial objects.
  WBool StoreDefaults();
  // A font made for this canvas shares the reference through its record, and the reference
  // keeps the font while it is selected: when all shares but `leaving` are held that way, no
  // canvas can reach the reference any more, so the kept objects and saved states are let go,
  // and with them the shares, and the context is given back. Answers whether it let go.
  WBool ReleaseHeldByItself(WLong leaving);
  // The same for the reference a font's canvas shares, with no share leaving.
  static void ReleaseHeldThrough(const WInfoCanvas& sharer);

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
  // The print job open on this context, shared by the printer canvases that hold it: its job
  // number (0 when none), its open page, the pages started and the canvases holding it.
  WLong document;
  WBool pageOpen;
  WLong pageCount;
  WLong documentHolders;
  // A job the system refused to abort is still open on the context (a new one cannot start).
  WBool unabortedJob;

 private:
  WCanvasReference(const WCanvasReference&) = delete;
  WCanvasReference& operator=(const WCanvasReference&) = delete;
  void FreeSaveStack();
  WLong HeldByItself() const;
  WBool _releasing;
};

// Deletes the references parked in a per-thread record and clears its four slots.
extern "C++" VXM_API void WCanvasPoolFree(VexmolPerThreadData* record);
