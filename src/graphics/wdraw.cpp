// Drawing operations of WCanvas: attributes, text, lines, shapes, areas and block transfers.
// Every drawing operation answers false without a context by itself: the system does not
// always refuse a null context (FillRect answers TRUE for one).
#include <string.h>

#include <vexmol/wbitmap.hpp>
#include <vexmol/wbrush.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wcolor.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wgeometry.hpp>
#include <vexmol/wicon.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wpalette.hpp>
#include <vexmol/wpen.hpp>
#include <vexmol/wregion.hpp>
#include <vexmol/wtrace.hpp>

#include "app/vxapp.hpp"

namespace {

// Turns origin and size into edges: x 10 with width 30 gives left 10 and right 40. Most system
// calls treat the right and bottom edges as lying just outside the area.
inline RECT ToRECT(const WRect& r) {
  RECT out = {r.x, r.y, r.x + r.width, r.y + r.height};
  return out;
}

// The inverse of ToRECT, for rectangles the system hands back: left 10 and right 40 give width 30.
inline WRect FromRECT(const RECT& r) {
  WRect out;
  out.x = r.left;
  out.y = r.top;
  out.width = r.right - r.left;
  out.height = r.bottom - r.top;
  return out;
}

// The colour getters also send 0xFFFFFFFF through here when there is no context, the same value as
// CLR_INVALID.
inline WColor FromRGB(COLORREF rgb) {
  WColor color;
  color.SetRGB(rgb);
  return color;
}

// The library's points as the system's point records, in a temporary block.
class PointArray {
 public:
  // Copies field by field, so callers do not depend on WPoint having the layout of POINT. Null
  // points, a count of zero or less and a failed allocation all leave Get() null, which is the one
  // thing callers need to test.
  PointArray(const WPoint* points, WInt count) : _points(nullptr), _count(0) {
    if (!points || count <= 0) return;
    // The flag passed here is repeated in the destructor's Deallocate; keep the two the same.
    _points = static_cast<POINT*>(WMemory::Allocate(sizeof(POINT) * count, true));
    if (!_points) return;
    for (WInt i = 0; i < count; ++i) {
      _points[i].x = points[i].x;
      _points[i].y = points[i].y;
    }
    // Set last, so a nonzero count means that the block exists and is completely filled.
    _count = count;
  }
  ~PointArray() {
    if (_points) WMemory::Deallocate(_points, true);
  }
  // A copy would free the same block a second time.
  PointArray(const PointArray&) = delete;
  PointArray& operator=(const PointArray&) = delete;
  const POINT* Get() const { return _points; }
  DWORD Count() const { return static_cast<DWORD>(_count); }

 private:
  POINT* _points;
  WInt _count;
};

// Selects the stock null brush around an outline-only drawing call.
class HollowBrush {
 public:
  // The system's shape calls outline with the pen and fill with the selected brush, so a null
  // brush leaves the interior untouched. For a filled shape or a null context nothing is selected,
  // and _previous stays null to tell the destructor there is nothing to restore.
  HollowBrush(HDC context, WBool filled) : _context(context), _previous(nullptr) {
    if (context && !filled) _previous = ::SelectObject(context, ::GetStockObject(NULL_BRUSH));
  }
  ~HollowBrush() {
    if (_previous) ::SelectObject(_context, _previous);
  }
  // A copy would put the previous brush back a second time, possibly after another one had been
  // selected.
  HollowBrush(const HollowBrush&) = delete;
  HollowBrush& operator=(const HollowBrush&) = delete;

 private:
  HDC _context;
  HGDIOBJ _previous;
};

// A length of -1 means text ending in a null character, so "abc" gives 3; other values pass
// through unchanged. The text must not be null, which callers check first.
WInt TextLength(const WChar* text, WInt length) {
  return length == -1 ? static_cast<WInt>(strlen(text)) : length;
}

// The handle of the given brush, or of the canvas's current brush for null.
WBrushHandle BrushHandle(const WCanvas& canvas, const WBrush* brush) {
  if (brush) return brush->GetHandle();
  WBrush current = canvas.GetBrush();
  return current.GetHandle();  // still held by the canvas or its context
}

WBool MeasureText(HDC context, const WChar* text, WInt length, SIZE* extent) {
  // The system type selects between the older and the newer measuring call. Both treat the text as
  // a single line, so line breaks do not add height.
  if (VxOSType() == 3) return ::GetTextExtentPointA(context, text, length, extent) != 0;
  return ::GetTextExtentPoint32A(context, text, length, extent) != 0;
}

}  // namespace

// ---- attributes ------------------------------------------------------------------------

WBool WCanvas::SetBackMode(WCBackgroundMode mode) {
  W_TRACE_SCOPE("WBool WCanvas::SetBackMode(WCBackgroundMode)");
  WDeviceHandle context = GetHandle();
  // True means only that there was a context; SetBkMode's own result is not looked at.
  if (!context) return false;
  ::SetBkMode(context, mode);
  return true;
}

// Transparent is also the answer without a context, so it does not prove that a context exists.
WCBackgroundMode WCanvas::GetBackMode() const {
  WDeviceHandle context = GetHandle();
  return context ? static_cast<WCBackgroundMode>(::GetBkMode(context)) : WCBMTransparent;
}

WBool WCanvas::SetDrawPosition(const WPoint& point) {
  WDeviceHandle context = GetHandle();
  return context ? ::MoveToEx(context, point.x, point.y, nullptr) != 0 : false;
}

WPoint WCanvas::GetDrawPosition() const {
  WPoint result;
  WDeviceHandle context = GetHandle();
  POINT at;
  // The local point is uninitialised and is read only after the call has succeeded; otherwise the
  // default point is returned.
  if (context && ::GetCurrentPositionEx(context, &at)) {
    result.x = at.x;
    result.y = at.y;
  }
  return result;
}

WBool WCanvas::SetBackColor(const WColor& color) {
  WDeviceHandle context = GetHandle();
  // SetBkColor returns the previous colour, so black (0) is a valid success and failure must be
  // tested against CLR_INVALID.
  return context ? ::SetBkColor(context, color.GetRGB()) != CLR_INVALID : false;
}

WColor WCanvas::GetBackColor() const {
  WDeviceHandle context = GetHandle();
  return FromRGB(context ? ::GetBkColor(context) : 0xFFFFFFFF);
}

WBool WCanvas::SetTextColor(const WColor& color) {
  WDeviceHandle context = GetHandle();
  // The leading :: reaches the system function; the bare name would find this member instead.
  return context ? ::SetTextColor(context, color.GetRGB()) != CLR_INVALID : false;
}

WColor WCanvas::GetTextColor() const {
  WDeviceHandle context = GetHandle();
  return FromRGB(context ? ::GetTextColor(context) : 0xFFFFFFFF);
}

WBool WCanvas::SetTextAlignment(WULong alignment) {
  WDeviceHandle context = GetHandle();
  // The previous alignment is returned, and 0 is a valid one (left, top), so the test is against
  // GDI_ERROR rather than zero.
  return context ? ::SetTextAlign(context, alignment) != GDI_ERROR : false;
}

WULong WCanvas::GetTextAlignment() const {
  WDeviceHandle context = GetHandle();
  // The value without a context equals GDI_ERROR, so callers can treat both failures alike.
  return context ? ::GetTextAlign(context) : 0xFFFFFFFF;
}

WBool WCanvas::SetMappingMode(WCMappingMode mode) {
  WDeviceHandle context = GetHandle();
  // The previous mode comes back, and valid modes start at 1, so zero is a clear sign of failure.
  return context ? ::SetMapMode(context, mode) != 0 : false;
}

WCMappingMode WCanvas::GetMappingMode() const {
  WDeviceHandle context = GetHandle();
  // Zero, given without a context, is not a valid mapping mode.
  return static_cast<WCMappingMode>(context ? ::GetMapMode(context) : 0);
}

WBool WCanvas::SetArcDirection(WArcDirection direction) {
  WDeviceHandle context = GetHandle();
  return context ? ::SetArcDirection(context, direction) != 0 : false;
}

WArcDirection WCanvas::GetArcDirection() {
  return static_cast<WArcDirection>(::GetArcDirection(GetHandle()));
}

WBool WCanvas::SetForeMixMode(WForeMixMode mode) {
  WDeviceHandle context = GetHandle();
  return context ? ::SetROP2(context, mode) != 0 : false;
}

WForeMixMode WCanvas::GetForeMixMode() { return static_cast<WForeMixMode>(::GetROP2(GetHandle())); }

WRect WCanvas::GetClippingRectangle() const {
  WDeviceHandle context = GetHandle();
  // Stays empty when there is no context, so the caller gets a rectangle of size zero at 0, 0.
  RECT box = {0, 0, 0, 0};
  if (context) ::GetClipBox(context, &box);
  return FromRECT(box);
}

WBool WCanvas::SetClippingRectangle(const WRect& rectangle) {
  W_TRACE_SCOPE("WBool WCanvas::SetClippingRectangle(const WRect&)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  RECT box = ToRECT(rectangle);
  // The clip region is taken in device units, so the canvas's mapping mode does not scale this
  // rectangle.
  HRGN region = ::CreateRectRgn(box.left, box.top, box.right, box.bottom);
  if (!region) return false;
  // The context takes a copy of the region, so the local one has to be deleted here whether or not
  // the selection worked. An empty rectangle still counts as success, because NULLREGION is
  // nonzero.
  WBool selected = ::SelectClipRgn(context, region) != 0;
  ::DeleteObject(region);
  return selected;
}

WTextMetrics WCanvas::GetTextMetricsA() const {
  WTextMetrics result = {0, 0, 0, 0, 0, 0, 0};
  WDeviceHandle context = GetHandle();
  TEXTMETRICA metrics;
  // Without a context, or when the call fails, the seven zeros set above are the answer.
  if (context && ::GetTextMetricsA(context, &metrics)) {
    result.height = metrics.tmHeight;
    result.ascent = metrics.tmAscent;
    result.descent = metrics.tmDescent;
    result.internalLeading = metrics.tmInternalLeading;
    result.externalLeading = metrics.tmExternalLeading;
    result.averageCharWidth = metrics.tmAveCharWidth;
    result.maximumCharWidth = metrics.tmMaxCharWidth;
  }
  return result;
}

// ---- text ------------------------------------------------------------------------------

WBool WCanvas::DrawTextA(const WChar* text, WInt length, WRect* measured) {
  // Without a context the position is just the default point, and the overload called here then
  // answers false.
  return DrawTextA(GetDrawPosition(), text, length, measured);
}

WBool WCanvas::DrawTextA(const WPoint& at, const WChar* text, WInt length, WRect* measured) {
  W_TRACE_SCOPE("WBool WCanvas::DrawTextA(const WPoint&, const WChar*, WInt, WRect*)");
  WDeviceHandle context = GetHandle();
  if (!context || !text) return false;
  length = TextLength(text, length);
  // Passing measured switches from drawing to measuring: the rectangle is filled in and nothing
  // appears on the canvas.
  if (!measured) return ::TextOutA(context, at.x, at.y, text, length) != 0;
  SIZE extent;
  if (!MeasureText(context, text, length, &extent)) return false;
  // The requested point becomes the corner, whatever the text alignment: text of 50 by 16 at 10,
  // 20 gives 10, 20, 50, 16.
  measured->x = at.x;
  measured->y = at.y;
  measured->width = extent.cx;
  measured->height = extent.cy;
  return true;
}

WBool WCanvas::DrawTextA(const WRect& box, const WChar* text, WInt length, WULong format,
                         WRect* measured) {
  W_TRACE_SCOPE("WBool WCanvas::DrawTextA(const WRect&, const WChar*, WInt, WULong, WRect*)");
  WDeviceHandle context = GetHandle();
  if (!context || !text) return false;
  // DT_CALCRECT makes the system adjust the rectangle to the text without drawing, so here too
  // measured means measure only. A length of -1 needs no TextLength, since these calls accept it
  // themselves.
  if (measured) format |= DT_CALCRECT;
  // A working copy, because the system may change the rectangle and box is constant.
  RECT rect = ToRECT(box);
  // The system takes a writable text (DT_MODIFYSTRING may write into it).
  char* writable = const_cast<char*>(text);
  int answer;
  if (VxOSType() == 2)
    answer = ::DrawTextExA(context, writable, length, &rect, format, nullptr);
  else
    answer = ::DrawTextA(context, text, length, &rect, format);
  // Copied back even when the call failed, so the result has to be checked before measured is
  // used.
  if (measured) *measured = FromRECT(rect);
  return answer != 0;
}

// Measures like the point overload of DrawTextA but reports the corner as 0, 0. On failure result
// keeps its old contents.
WBool WCanvas::CalculateTextRectangle(WRect& result, const WChar* text, WInt length) {
  W_TRACE_SCOPE("WBool WCanvas::CalculateTextRectangle(WRect&, const WChar*, WInt)");
  WDeviceHandle context = GetHandle();
  if (!context || !text) return false;
  length = TextLength(text, length);
  SIZE extent;
  if (!MeasureText(context, text, length, &extent)) return false;
  result.x = 0;
  result.y = 0;
  result.width = extent.cx;
  result.height = extent.cy;
  return true;
}

// Counts how many leading characters fit into maxExtent: with characters 8 units wide and a limit
// of 30, the answer is 3. Zero means either failure or that not even the first character fits. The
// break may fall inside a word.
WInt WCanvas::CalculateWrapLength(WInt maxExtent, const WChar* text, WInt length,
                                  WInt* partialExtents) {
  W_TRACE_SCOPE("WInt WCanvas::CalculateWrapLength(WInt, const WChar*, WInt, WInt*)");
  WDeviceHandle context = GetHandle();
  if (!context || !text) return 0;
  length = TextLength(text, length);
  INT fit = 0;
  SIZE size;
  // partialExtents may be null; otherwise it needs room for one entry per character of the text,
  // each receiving the width from the start up to that character.
  if (!::GetTextExtentExPointA(context, text, length, maxExtent, &fit,
                               reinterpret_cast<LPINT>(partialExtents), &size))
    return 0;
  return fit;
}

// ---- lines and curves ------------------------------------------------------------------

WBool WCanvas::DrawLine(const WPoint& from, const WPoint& to) {
  W_TRACE_SCOPE("WBool WCanvas::DrawLine(const WPoint&, const WPoint&)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  ::MoveToEx(context, from.x, from.y, nullptr);
  return ::LineTo(context, to.x, to.y) != 0;
}

// Starts at the current position and moves it to the end point, so successive calls form a
// connected path.
WBool WCanvas::DrawLine(const WPoint& to) {
  WDeviceHandle context = GetHandle();
  return context ? ::LineTo(context, to.x, to.y) != 0 : false;
}

WBool WCanvas::DrawLines(WPoint* points, WInt count, WBool fromCurrent) {
  W_TRACE_SCOPE("WBool WCanvas::DrawLines(WPoint*, WInt, WBool)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  PointArray array(points, count);
  if (!array.Get()) return false;
  // PolylineTo begins at the current position and moves it to the last point, while Polyline does
  // neither. Three points therefore give three segments here and two below.
  if (fromCurrent) return ::PolylineTo(context, array.Get(), array.Count()) != 0;
  return ::Polyline(context, array.Get(), count) != 0;
}

WBool WCanvas::DrawBezierCurves(WPoint* points, WInt count, WBool fromCurrent) {
  W_TRACE_SCOPE("WBool WCanvas::DrawBezierCurves(WPoint*, WInt, WBool)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  PointArray array(points, count);
  if (!array.Get()) return false;
  // Each curve takes three points, and the first also needs a start: two curves need six points
  // here, where the current position is the start, and seven below. The count is not checked in
  // this method.
  if (fromCurrent) return ::PolyBezierTo(context, array.Get(), array.Count()) != 0;
  return ::PolyBezier(context, array.Get(), array.Count()) != 0;
}

// The start and end points need not lie on the curve: the lines from the box's centre through them
// cut the ellipse where the arc begins and ends. Which way round it runs depends on
// SetArcDirection.
WBool WCanvas::DrawArc(const WRect& box, const WPoint& start, const WPoint& end,
                       WBool fromCurrent) {
  W_TRACE_SCOPE("WBool WCanvas::DrawArc(const WRect&, const WPoint&, const WPoint&, WBool)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  RECT r = ToRECT(box);
  // ArcTo first draws a line from the current position to the start of the arc and then moves the
  // position to its end; Arc leaves the position alone.
  if (fromCurrent)
    return ::ArcTo(context, r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y) != 0;
  return ::Arc(context, r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y) != 0;
}

// ---- closed shapes ---------------------------------------------------------------------

WBool WCanvas::DrawRectangle(const WRect& rectangle, WBool filled) {
  W_TRACE_SCOPE("WBool WCanvas::DrawRectangle(const WRect&, WBool)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  RECT r = ToRECT(rectangle);
  // Needs a name: the null brush then stays selected until the return expression has been
  // evaluated. An unnamed temporary would restore the old brush before the shape was drawn.
  HollowBrush hollow(context, filled);
  return ::Rectangle(context, r.left, r.top, r.right, r.bottom) != 0;
}

// The ellipse sizes are full diameters of the corner ellipse, so a width of 10 rounds off 5 units
// at each side.
WBool WCanvas::DrawRoundRectangle(const WRect& rectangle, WInt ellipseWidth, WInt ellipseHeight,
                                  WBool filled) {
  W_TRACE_SCOPE("WBool WCanvas::DrawRoundRectangle(const WRect&, WInt, WInt, WBool)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  RECT r = ToRECT(rectangle);
  HollowBrush hollow(context, filled);
  return ::RoundRect(context, r.left, r.top, r.right, r.bottom, ellipseWidth, ellipseHeight) != 0;
}

// The ellipse is fitted into the rectangle, so equal width and height give a circle in units of
// the canvas.
WBool WCanvas::DrawEllipse(const WRect& rectangle, WBool filled) {
  W_TRACE_SCOPE("WBool WCanvas::DrawEllipse(const WRect&, WBool)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  RECT r = ToRECT(rectangle);
  HollowBrush hollow(context, filled);
  return ::Ellipse(context, r.left, r.top, r.right, r.bottom) != 0;
}

// There is no outline-only choice here: the wedge is filled with the current brush and edged with
// the current pen. Start and end give directions from the centre, as in DrawArc.
WBool WCanvas::DrawPie(const WRect& rectangle, const WPoint& start, const WPoint& end) {
  W_TRACE_SCOPE("WBool WCanvas::DrawPie(const WRect&, const WPoint&, const WPoint&)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  RECT r = ToRECT(rectangle);
  return ::Pie(context, r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y) != 0;
}

// Closed by a straight line between the two ends of the arc, where DrawPie runs through the
// centre.
WBool WCanvas::DrawChord(const WRect& rectangle, const WPoint& start, const WPoint& end) {
  W_TRACE_SCOPE("WBool WCanvas::DrawChord(const WRect&, const WPoint&, const WPoint&)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  RECT r = ToRECT(rectangle);
  return ::Chord(context, r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y) != 0;
}

// The system joins the last point to the first, so a square needs four points, not five.
WBool WCanvas::DrawPolygon(WPoint* points, WInt count) {
  W_TRACE_SCOPE("WBool WCanvas::DrawPolygon(WPoint*, WInt)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  PointArray array(points, count);
  if (!array.Get()) return false;
  return ::Polygon(context, array.Get(), count) != 0;
}

// The points of the polygons lie one after another in a single array, and counts tells how many
// belong to each: counts of 3 and 4 use points 0 to 2 and 3 to 6.
WBool WCanvas::DrawPolygons(WPoint* points, WInt* counts, WInt polygons) {
  W_TRACE_SCOPE("WBool WCanvas::DrawPolygons(WPoint*, WInt*, WInt)");
  WDeviceHandle context = GetHandle();
  if (!context || !counts || polygons <= 0) return false;
  WInt total = 0;
  for (WInt i = 0; i < polygons; ++i) {
    // Comparing with the room left keeps the sum from overflowing: with a total of 0x7FFFFFE, a
    // count of 2 exceeds the 1 remaining and is refused. The cap also keeps the block, at 8 bytes
    // a point, below 1 GB.
    if (counts[i] < 0 || counts[i] > 0x7FFFFFF - total) return false;
    total += counts[i];
  }
  PointArray array(points, total);
  // Also catches counts that are all zero, since a total of 0 leaves the array null.
  if (!array.Get()) return false;
  return ::PolyPolygon(context, array.Get(), reinterpret_cast<const INT*>(counts), polygons) != 0;
}

// ---- areas -----------------------------------------------------------------------------

WBool WCanvas::FillRectangle(const WRect& rectangle, const WBrush* brush) {
  W_TRACE_SCOPE("WBool WCanvas::FillRectangle(const WRect&, const WBrush*)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  RECT r = ToRECT(rectangle);
  // A null brush stands for the canvas's current one. FillRect draws no outline and leaves out the
  // right and bottom edges.
  return ::FillRect(context, &r, BrushHandle(*this, brush)) != 0;
}

WBool WCanvas::FrameRectangle(const WRect& rectangle, const WBrush* brush) {
  W_TRACE_SCOPE("WBool WCanvas::FrameRectangle(const WRect&, const WBrush*)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  RECT r = ToRECT(rectangle);
  // The border is one unit wide and is painted with the brush; the pen plays no part.
  return ::FrameRect(context, &r, BrushHandle(*this, brush)) != 0;
}

// Inverting the same rectangle again restores the original pixels.
WBool WCanvas::InvertRectangle(const WRect& rectangle) {
  W_TRACE_SCOPE("WBool WCanvas::InvertRectangle(const WRect&)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  RECT r = ToRECT(rectangle);
  return ::InvertRect(context, &r) != 0;
}

// Drawn by exclusive or, so a second call with the same rectangle erases it. Callers must pair the
// calls and keep the rectangle unchanged between them.
WBool WCanvas::DrawFocusRectangle(const WRect& rectangle) {
  W_TRACE_SCOPE("WBool WCanvas::DrawFocusRectangle(const WRect&)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  RECT r = ToRECT(rectangle);
  return ::DrawFocusRect(context, &r) != 0;
}

WBool WCanvas::FillRegion(const WRegion& region, const WBrush* brush) {
  W_TRACE_SCOPE("WBool WCanvas::FillRegion(const WRegion&, const WBrush*)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  return ::FillRgn(context, region.handle, BrushHandle(*this, brush)) != 0;
}

// The width applies to the vertical strokes of the frame and the height to the horizontal ones, so
// they may differ.
WBool WCanvas::FrameRegion(const WRegion& region, const WBrush* brush, WInt width, WInt height) {
  W_TRACE_SCOPE("WBool WCanvas::FrameRegion(const WRegion&, const WBrush*, WInt, WInt)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  return ::FrameRgn(context, region.handle, BrushHandle(*this, brush), width, height) != 0;
}

WBool WCanvas::InvertRegion(const WRegion& region) {
  W_TRACE_SCOPE("WBool WCanvas::InvertRegion(const WRegion&)");
  WDeviceHandle context = GetHandle();
  return context ? ::InvertRgn(context, region.handle) != 0 : false;
}

// Takes no brush because PaintRgn uses the one selected in the context; FillRegion is the variant
// with a choice.
WBool WCanvas::PaintRegion(const WRegion& region) {
  W_TRACE_SCOPE("WBool WCanvas::PaintRegion(const WRegion&)");
  WDeviceHandle context = GetHandle();
  return context ? ::PaintRgn(context, region.handle) != 0 : false;
}

WBool WCanvas::FloodFill(const WPoint& point, const WColor& color, WFloodFillTypes type) {
  W_TRACE_SCOPE("WBool WCanvas::FloodFill(const WPoint&, const WColor&, WFloodFillTypes)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  // The type decides what the colour means: either the border at which filling stops or the
  // surface that is replaced. The paint itself comes from the current brush.
  return ::ExtFloodFill(context, point.x, point.y, color.GetRGB(), type) != 0;
}

// ---- bitmaps, icons, cursors and other canvases ----------------------------------------

WBool WCanvas::DrawBitmap(const WBitmap& bitmap, const WRect& destination, WBool stretch,
                          WULong rasterOperation) {
  // The default rectangle stands for no chosen source part; the overload replaces a zero size with
  // the bitmap's own.
  return DrawBitmap(bitmap, destination, WRect(), stretch, rasterOperation);
}

WBool WCanvas::DrawBitmap(const WBitmap& bitmap, const WRect& destination, const WRect& source,
                          WBool stretch, WULong rasterOperation) {
  W_TRACE_SCOPE(
      "WBool WCanvas::DrawBitmap(const WBitmap&, const WRect&, const WRect&, WBool, WULong)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  // A bitmap can be copied only from a context it is selected into, hence this temporary one, made
  // compatible with the target.
  HDC memory = ::CreateCompatibleDC(context);
  if (!memory) return false;
  HGDIOBJ previous = ::SelectObject(memory, bitmap.GetHandle());
  // Each zero size is replaced on its own: for a 64 by 48 bitmap, a destination of 0 by 100
  // becomes 64 by 100.
  WLong width = destination.width ? destination.width : static_cast<WLong>(bitmap.GetWidth());
  WLong height = destination.height ? destination.height : static_cast<WLong>(bitmap.GetHeight());
  WLong sourceWidth = source.width ? source.width : static_cast<WLong>(bitmap.GetWidth());
  WLong sourceHeight = source.height ? source.height : static_cast<WLong>(bitmap.GetHeight());
  BOOL done;
  // The source size matters only when stretching. BitBlt copies one to one, so there the
  // destination size decides how much is taken.
  if (stretch)
    done = ::StretchBlt(context, destination.x, destination.y, width, height, memory, source.x,
                        source.y, sourceWidth, sourceHeight, rasterOperation);
  else
    done = ::BitBlt(context, destination.x, destination.y, width, height, memory, source.x,
                    source.y, rasterOperation);
  // The bitmap has to leave the temporary context before that is deleted, so that its owner can
  // select or delete it afterwards. A null previous means that the selection failed and there is
  // nothing to undo.
  if (previous) ::SelectObject(memory, previous);
  ::SetLastError(0);
  ::DeleteDC(memory);
  // Cleanup has already reset the system's last error, so this result is the caller's sign of
  // failure.
  return done != 0;
}

WBool WCanvas::DrawIcon(const WIcon& icon, const WPoint& at) {
  W_TRACE_SCOPE("WBool WCanvas::DrawIcon(const WIcon&, const WPoint&)");
  WDeviceHandle context = GetHandle();
  return context ? ::DrawIcon(context, at.x, at.y, icon.GetHandle()) != 0 : false;
}

WBool WCanvas::DrawIcon(const WIcon& icon, const WPoint& at, const WSize& size, WULong flags,
                        const WBrush* background, WULong frame) {
  W_TRACE_SCOPE(
      "WBool WCanvas::DrawIcon(const WIcon&, const WPoint&, const WSize&, WULong, const WBrush*, "
      "WULong)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  // A null background here means drawing straight onto the canvas, not the current brush as in
  // FillRectangle. With a brush, the system composes the image off screen over that brush, which
  // avoids flicker. The frame matters only for animated cursors.
  return ::DrawIconEx(context, at.x, at.y, icon.GetHandle(), size.cx, size.cy, frame,
                      background ? background->GetHandle() : nullptr, flags) != 0;
}

// Uses the system's cursor size, draws image and mask together and shows the first frame of an
// animated cursor.
WBool WCanvas::DrawCursor(const WCursor& cursor, const WPoint& at) {
  WSize size;
  size.cx = ::GetSystemMetrics(SM_CXCURSOR);
  size.cy = ::GetSystemMetrics(SM_CYCURSOR);
  return DrawCursor(cursor, at, size, DI_NORMAL, nullptr, 0);
}

WBool WCanvas::DrawCursor(const WCursor& cursor, const WPoint& at, const WSize& size, WULong flags,
                          const WBrush* background, WULong frame) {
  W_TRACE_SCOPE(
      "WBool WCanvas::DrawCursor(const WCursor&, const WPoint&, const WSize&, WULong, const "
      "WBrush*, WULong)");
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  // DrawIconEx accepts cursors too, because a cursor handle and an icon handle are the same type
  // on this platform.
  return ::DrawIconEx(context, at.x, at.y, cursor.GetHandle(), size.cx, size.cy, frame,
                      background ? background->GetHandle() : nullptr, flags) != 0;
}

WBool WCanvas::DrawFromCanvas(const WRect& destination, const WCanvas& source,
                              WULong rasterOperation) {
  return DrawFromCanvas(destination, WPoint(), source, rasterOperation);
}

WBool WCanvas::DrawFromCanvas(const WRect& destination, const WPoint& from, const WCanvas& source,
                              WULong rasterOperation) {
  // Only the origin is filled in: without stretching, the overload called below does not read the
  // source size.
  WRect area;
  area.x = from.x;
  area.y = from.y;
  return DrawFromCanvas(destination, area, source, rasterOperation, false);
}

WBool WCanvas::DrawFromCanvas(const WRect& destination, const WRect& from, const WCanvas& source,
                              WULong rasterOperation, WBool stretch) {
  W_TRACE_SCOPE(
      "WBool WCanvas::DrawFromCanvas(const WRect&, const WRect&, const WCanvas&, WULong, WBool)");
  WDeviceHandle context = GetHandle();
  WDeviceHandle sourceContext = source.GetHandle();
  // Both canvases need a context; a missing source is refused before anything is drawn.
  if (!context || !sourceContext) return false;
  // Scales the source part to the destination size, so 32 by 32 drawn into 64 by 64 is doubled.
  // The copy below keeps the scale and ignores the width and height of from.
  if (stretch)
    return ::StretchBlt(context, destination.x, destination.y, destination.width,
                        destination.height, sourceContext, from.x, from.y, from.width, from.height,
                        rasterOperation) != 0;
  return ::BitBlt(context, destination.x, destination.y, destination.width, destination.height,
                  sourceContext, from.x, from.y, rasterOperation) != 0;
}
