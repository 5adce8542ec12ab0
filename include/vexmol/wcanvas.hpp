// Canvases over device contexts: information, drawing, window and printer canvases. Copies
// share one pooled WCanvasReference; the context goes back when the last copy is cleared.
#pragma once
#include "wcanvref.hpp"
#include "wcolor.hpp"
#include "wgeometry.hpp"
#include "wobject.hpp"

// Wraps GDI device contexts in a small class hierarchy: the base holds the pointer to the
// context's record and answers questions about the device, the next class selects objects and
// draws, and two further classes add window contexts and print jobs. A canvas gets its context
// from a constructor or Create, is then set up and drawn on, and gives it up through Clear.
// Because copies work on one context, a pen, colour or mapping mode set through one copy is in
// force for the others. Printing adds its own order, with pages drawn inside an open document.
class WRegion;
class WIcon;
class WCursor;
class WWindow;
class WPrinterData;
class WMetafileReference;

// The system's device-capability indexes (HORZRES, LOGPIXELSY ...).
typedef WInt WCanvasCapabilities;

enum WCBackgroundMode { WCBMTransparent = 1, WCBMOpaque = 2 };

// These are the system's MM_ values. One inch is 254 units in low metric, 1000 in high English and
// 1440 in twips. In modes 2 to 6 y grows upwards, so moving down the page takes negative y values;
// in text mode a unit is a pixel and y grows downwards. The last two modes scale by the window and
// viewport extents.
enum WCMappingMode {
  WCMMText = 1,
  WCMMLowMetric = 2,
  WCMMHighMetric = 3,
  WCMMLowEnglish = 4,
  WCMMHighEnglish = 5,
  WCMMTwips = 6,
  WCMMIsotropic = 7,
  WCMMAnisotropic = 8
};

enum WArcDirection { WADCounterClockwise = 1, WADClockwise = 2 };

// The system's binary raster operations (R2_BLACK ... R2_WHITE).
enum WForeMixMode {
  // Each value less 1 is a truth table: bit 3 is the result for pen 1 and screen 1, bit 2 for pen
  // 1 and screen 0, bit 1 for pen 0 and screen 1, bit 0 for both 0. Copying the pen is 13 - 1 =
  // 1100 in binary, and exclusive-or is 7 - 1 = 0110, which restores the screen when drawn twice.
  WFMMBlack = 1,
  WFMMNotMergePen = 2,
  WFMMMaskNotPen = 3,
  WFMMNotCopyPen = 4,
  WFMMMaskPenNot = 5,
  WFMMNot = 6,
  WFMMXorPen = 7,
  WFMMNotMaskPen = 8,
  WFMMMaskPen = 9,
  WFMMNotXorPen = 10,
  WFMMNop = 11,
  WFMMMergeNotPen = 12,
  WFMMCopyPen = 13,
  WFMMMergePenNot = 14,
  WFMMMergePen = 15,
  WFMMWhite = 16
};

// The system's flood-fill types: with border the fill spreads until it meets the given colour,
// with surface it spreads only while it finds that colour.
enum WFloodFillTypes { WFFTBorder = 0, WFFTSurface = 1 };

// The first seven fields of the system's TEXTMETRIC.
struct WTextMetrics {
  // Height is ascent plus descent and already includes the internal leading. The external leading
  // lies outside it, so lines are spaced by height plus externalLeading.
  WLong height;
  WLong ascent;
  WLong descent;
  WLong internalLeading;
  WLong externalLeading;
  WLong averageCharWidth;
  WLong maximumCharWidth;
};

class VXM_API WInfoCanvas : public WObject {
  W_CLASS_IDENTITY(WInfoCanvas)
 public:
  WInfoCanvas();
  WInfoCanvas(const WInfoCanvas& other);
  WInfoCanvas(WDeviceHandle handle, WBool autoDestroy);
  WInfoCanvas(const char* driver, const char* device, const void* deviceMode);
  virtual ~WInfoCanvas();
  WInfoCanvas& operator=(const WInfoCanvas& other);

  // A destructor runs only its own class's version of a virtual call, so a derived class with more
  // to release must do that in its own destructor.
  virtual void Clear();
  virtual WBool Create(const WInfoCanvas& other);
  virtual WBool Create(WDeviceHandle handle, WBool autoDestroy);
  virtual WBool Create(const char* driver, const char* device, const void* deviceMode);

  WDeviceHandle GetHandle() const;
  WRect GetSize() const;
  WInt QueryCapability(WCanvasCapabilities index) const;

  static WBool IsValidHandle(WDeviceHandle handle, WBool nullIsValid);

 protected:
  friend class WMetafileReference;
  friend class WCanvasReference;
  WCanvasReference* _reference;
};

class VXM_API WCanvas : public WInfoCanvas {
  W_CLASS_IDENTITY(WCanvas)
 public:
  WCanvas();
  WCanvas(WDeviceHandle handle, WBool autoDestroy);
  WCanvas(const char* driver, const char* device, const void* deviceMode);
  // The default second argument makes this the copy constructor as well, so passing a canvas by
  // value comes here with compatible false.
  WCanvas(const WCanvas& other, WBool compatible = false);
  virtual ~WCanvas();
  WCanvas& operator=(const WCanvas& other);

  using WInfoCanvas::Create;
  virtual WBool Create(WDeviceHandle handle, WBool autoDestroy) override;
  virtual WBool Create(const char* driver, const char* device, const void* deviceMode) override;
  virtual WBool Create(const WCanvas& other, WBool compatible);

  // ---- selection and saved states --------------------------------------------------------
  WBool SetPalette(const WPalette& palette, WBool forceBackground);
  WBool SetBrush(const WBrush& brush);
  WBool SetFont(const WFont& font);
  WBool SetPen(const WPen& pen);
  // GDI selects a bitmap only into a memory context, and into just one context at a time.
  WBool SetBitmap(const WBitmap& bitmap);
  WPalette GetPalette() const;
  WBrush GetBrush() const;
  WPen GetPen() const;
  WFont GetFont() const;
  WBitmap GetBitmap() const;
  // GDI keeps saved states on a stack. After levels 1 and 2 are saved, restoring level 1 discards
  // both, so level 2 can't be restored afterwards.
  WInt Save();
  WBool Restore(WInt level);
  WBool Reset(WBool all);
  WBool UpdateColors();
  WInt RealizePalette();
  WBool SetPolygonFillMode(WPolygonFillMode mode);
  WPolygonFillMode GetPolygonFillMode() const;

  // ---- attributes ------------------------------------------------------------------------
  WBool SetBackMode(WCBackgroundMode mode);
  WCBackgroundMode GetBackMode() const;
  WBool SetDrawPosition(const WPoint& point);
  WPoint GetDrawPosition() const;
  // In opaque mode GDI also uses this colour behind text, between the lines of a hatched brush and
  // in the gaps of a styled pen.
  WBool SetBackColor(const WColor& color);
  WColor GetBackColor() const;
  WBool SetTextColor(const WColor& color);
  WColor GetTextColor() const;
  WBool SetTextAlignment(WULong alignment);
  WULong GetTextAlignment() const;
  WBool SetMappingMode(WCMappingMode mode);
  WCMappingMode GetMappingMode() const;
  WBool SetArcDirection(WArcDirection direction);
  // Not const, like GetForeMixMode and unlike the other attribute getters, so a const canvas can't
  // call it.
  WArcDirection GetArcDirection();
  WBool SetForeMixMode(WForeMixMode mode);
  WForeMixMode GetForeMixMode();
  WRect GetClippingRectangle() const;
  WBool SetClippingRectangle(const WRect& rectangle);
  WTextMetrics GetTextMetricsA() const;

  // ---- text ------------------------------------------------------------------------------
  WBool DrawTextA(const WChar* text, WInt length = -1, WRect* measured = nullptr);
  WBool DrawTextA(const WPoint& at, const WChar* text, WInt length = -1, WRect* measured = nullptr);
  // Length and format have no defaults here, so a call with only a rectangle and text doesn't
  // match this overload.
  WBool DrawTextA(const WRect& box, const WChar* text, WInt length, WULong format,
                  WRect* measured = nullptr);
  WBool CalculateTextRectangle(WRect& result, const WChar* text, WInt length = -1);
  WInt CalculateWrapLength(WInt maxExtent, const WChar* text, WInt length = -1,
                           WInt* partialExtents = nullptr);

  // ---- lines and curves ------------------------------------------------------------------
  WBool DrawLine(const WPoint& from, const WPoint& to);
  // GDI's line from the current position leaves out the end pixel and moves the position to the
  // end point, so successive calls join up.
  WBool DrawLine(const WPoint& to);
  WBool DrawLines(WPoint* points, WInt count, WBool fromCurrent = false);
  // GDI needs 3 points for each curve plus a starting point: two curves take 7 points, or 6 when
  // the current position serves as the start.
  WBool DrawBezierCurves(WPoint* points, WInt count, WBool fromCurrent = false);
  // In GDI, start and end needn't lie on the ellipse: the arc runs between the rays from the box's
  // centre through them, in the current arc direction.
  WBool DrawArc(const WRect& box, const WPoint& start, const WPoint& end,
                WBool fromCurrent = false);

  // ---- closed shapes ---------------------------------------------------------------------
  WBool DrawRectangle(const WRect& rectangle, WBool filled = true);
  // GDI takes the full width and height of the corner ellipse, so 10 by 10 gives corners with a
  // radius of 5.
  WBool DrawRoundRectangle(const WRect& rectangle, WInt ellipseWidth, WInt ellipseHeight,
                           WBool filled = true);
  WBool DrawEllipse(const WRect& rectangle, WBool filled = true);
  WBool DrawPie(const WRect& rectangle, const WPoint& start, const WPoint& end);
  WBool DrawChord(const WRect& rectangle, const WPoint& start, const WPoint& end);
  WBool DrawPolygon(WPoint* points, WInt count);
  // The points of all polygons follow one another in one array: counts of 3 and 4 with polygons 2
  // use 7 points, the second polygon starting at index 3.
  WBool DrawPolygons(WPoint* points, WInt* counts, WInt polygons);

  // ---- areas -----------------------------------------------------------------------------
  WBool FillRectangle(const WRect& rectangle, const WBrush* brush = nullptr);
  WBool FrameRectangle(const WRect& rectangle, const WBrush* brush = nullptr);
  WBool InvertRectangle(const WRect& rectangle);
  // GDI draws this by exclusive-or, so a second call with the same rectangle removes it.
  WBool DrawFocusRectangle(const WRect& rectangle);
  WBool FillRegion(const WRegion& region, const WBrush* brush = nullptr);
  WBool FrameRegion(const WRegion& region, const WBrush* brush, WInt width, WInt height);
  WBool InvertRegion(const WRegion& region);
  WBool PaintRegion(const WRegion& region);
  WBool FloodFill(const WPoint& point, const WColor& color, WFloodFillTypes type);

  // ---- bitmaps, icons, cursors and other canvases ----------------------------------------
  WBool DrawBitmap(const WBitmap& bitmap, const WRect& destination, WBool stretch = false,
                   WULong rasterOperation = SRCCOPY);
  WBool DrawBitmap(const WBitmap& bitmap, const WRect& destination, const WRect& source,
                   WBool stretch = false, WULong rasterOperation = SRCCOPY);
  WBool DrawIcon(const WIcon& icon, const WPoint& at);
  WBool DrawIcon(const WIcon& icon, const WPoint& at, const WSize& size, WULong flags,
                 const WBrush* background = nullptr, WULong frame = 0);
  WBool DrawCursor(const WCursor& cursor, const WPoint& at);
  WBool DrawCursor(const WCursor& cursor, const WPoint& at, const WSize& size, WULong flags,
                   const WBrush* background = nullptr, WULong frame = 0);
  WBool DrawFromCanvas(const WRect& destination, const WCanvas& source,
                       WULong rasterOperation = SRCCOPY);
  WBool DrawFromCanvas(const WRect& destination, const WPoint& from, const WCanvas& source,
                       WULong rasterOperation = SRCCOPY);
  // Here stretch comes after the raster operation, while DrawBitmap takes it before. Both convert
  // from integers, so swapped arguments still compile and pass a wrong operation code.
  WBool DrawFromCanvas(const WRect& destination, const WRect& from, const WCanvas& source,
                       WULong rasterOperation = SRCCOPY, WBool stretch = false);
};

class VXM_API WDisplayCanvas : public WCanvas {
  W_CLASS_IDENTITY(WDisplayCanvas)
 public:
  WDisplayCanvas();
  WDisplayCanvas(const WDisplayCanvas& other);
  WDisplayCanvas(WDeviceHandle handle, WBool autoDestroy, const WWindow* window);
  WDisplayCanvas(const char* driver, const char* device, const void* deviceMode);
  WDisplayCanvas(const WWindow* window, WBool paint, WBool wholeWindow = false);
  virtual ~WDisplayCanvas();
  WDisplayCanvas& operator=(const WDisplayCanvas& other);

  virtual void Clear() override;
  using WCanvas::Create;
  // The parameter type differs from the base's, so this is a new virtual function, not an
  // override: a copy made through a WInfoCanvas reference doesn't reach it.
  virtual WBool Create(const WDisplayCanvas& other);
  virtual WBool Create(WDeviceHandle handle, WBool autoDestroy, const WWindow* window);
  virtual WBool Create(const WWindow* window, WBool paint, WBool wholeWindow = false);

 protected:
  // Win32 wants the window again when its context goes back, since ReleaseDC and EndPaint both
  // take its handle. This plain pointer doesn't keep the window alive.
  const WWindow* _window;
};

class VXM_API WPrinterCanvas : public WCanvas {
  W_CLASS_IDENTITY(WPrinterCanvas)
 public:
  WPrinterCanvas();
  WPrinterCanvas(const WPrinterCanvas& other);
  WPrinterCanvas(WDeviceHandle handle, WBool autoDestroy);
  WPrinterCanvas(const char* driver, const char* device, const void* deviceMode);
  explicit WPrinterCanvas(const WPrinterData& data);
  virtual ~WPrinterCanvas();
  WPrinterCanvas& operator=(const WPrinterCanvas& other);

  virtual void Clear() override;
  using WCanvas::Create;
  virtual WBool Create(WDeviceHandle handle, WBool autoDestroy) override;
  virtual WBool Create(const WPrinterCanvas& other);
  virtual WBool Create(const WPrinterData& data);

  // GDI expects StartDocument first, then StartPage and EndPage around each page's drawing, and
  // EndDocument last; aborting ends the job instead.
  WBool StartDocument(const WChar* name = nullptr, const WChar* output = nullptr);
  WBool StartPage(WBool keepState = true);
  WBool EndPage();
  WBool EndDocument();
  WBool AbortDocument();

 protected:
  // These three fields belong to this canvas alone, while the job is recorded in the shared
  // context record, so another copy's calls can leave them behind until HeldJob refreshes them.
  WBool _pageOpen;
  WLong _document;
  WLong _pageCount;

 private:
  // The context's shared record while this canvas holds the job open there, else null; brings
  // the canvas's own document fields up to date either way.
  WCanvasReference* HeldJob();
  // Being const, it can't refresh the document fields as HeldJob does.
  WCanvasReference* OpenJob() const;
  void EndSharedDocument();
  // This canvas holds the job no longer; the last holder leaves the record without one.
  void ReleaseDocument();
};

// The values a canvas selects and answers.
#include "wbitmap.hpp"
#include "wbrush.hpp"
#include "wfont.hpp"
#include "wpalette.hpp"
#include "wpen.hpp"
