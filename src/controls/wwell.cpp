// The cell well and the colour well: geometry, painting, selection by mouse and keys, and
// the colour well's palette.
#include <vexmol/wbrush.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wpen.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwell.hpp>

#include <algorithm>

W_CLASS_IMPLEMENT(WWell, WControl)
W_CLASS_IMPLEMENT(WColorWell, WWell)

namespace {

// The well's pens, in the colours of a raised button.
struct EdgePens {
  WPen black{WColor(WColorBlack), 1, WPSSolid};
  WPen highlight{WColor(WColorButtonHighlight), 1, WPSSolid};
  WPen face{WColor(WColorButtonFace), 1, WPSSolid};
  WPen shadow{WColor(WColorButtonShadow), 1, WPSSolid};
};

WPoint Pt(WLong x, WLong y) {
  WPoint p;
  p.x = x;
  p.y = y;
  return p;
}

// Lines between inclusive end points.
void HLine(WCanvas& canvas, const WPen& pen, WLong x0, WLong x1, WLong y) {
  canvas.SetPen(pen);
  // DrawLine leaves out its end point, hence the 1 added: x0 = 3 and x1 = 7 draw to 8 and colour
  // the five pixels 3 to 7.
  canvas.DrawLine(Pt(x0, y), Pt(x1 + 1, y));
}

void VLine(WCanvas& canvas, const WPen& pen, WLong x, WLong y0, WLong y1) {
  canvas.SetPen(pen);
  canvas.DrawLine(Pt(x, y0), Pt(x, y1 + 1));
}

void TopLeft(WCanvas& canvas, const WPen& pen, WLong l, WLong t, WLong r, WLong b) {
  HLine(canvas, pen, l, r, t);
  VLine(canvas, pen, l, t, b);
}

// Shares the top right and bottom left corner pixels with TopLeft. Whichever is drawn last owns
// them, so the order of the two calls shows in the picture.
void BottomRight(WCanvas& canvas, const WPen& pen, WLong l, WLong t, WLong r, WLong b) {
  HLine(canvas, pen, l, r, b);
  VLine(canvas, pen, r, t, b);
}

void Frame(WCanvas& canvas, const WPen& pen, WLong l, WLong t, WLong r, WLong b) {
  TopLeft(canvas, pen, l, t, r, b);
  BottomRight(canvas, pen, l, t, r, b);
}

// The edge of cell k of n across a span: floor(span * k / n).
WLong Edge(WLong span, WUInt k, WUInt n) {
  // The product is formed in 64 bits so that a wide span cannot overflow. A span of 100 in three
  // cells has the edges 0, 33, 66 and 100: the rounding is spread over the cells and the last edge
  // meets the span exactly.
  return static_cast<WLong>(static_cast<long long>(span) * k / n);
}

// The palette's first sixteen cells hold the named colours in this order.
const WColorValue kPalette[16] = {WColorWhite, WColorBlack,     WColorLightGray, WColorGray,
                                  WColorRed,   WColorDarkRed,   WColorYellow,    WColorDarkYellow,
                                  WColorGreen, WColorDarkGreen, WColorCyan,      WColorDarkCyan,
                                  WColorBlue,  WColorDarkBlue,  WColorMagenta,   WColorDarkMagenta};

// Grey k of a ramp of n: 255 - floor(256 * k / n), as an 8-bit value.
WColor RampGrey(WUInt k, WUInt n) {
  // k must be below n, which keeps the quotient at 255 or less and n above 0. With n = 4 the
  // levels are 255, 191, 127 and 63.
  WUChar level = static_cast<WUChar>(255 - (256ULL * k / n));
  return WColor(level, level, level);
}

}  // namespace

// ---- WWell -------------------------------------------------------------------------------

WWell::WWell(WUInt columns, WUInt rows) : _columns(columns), _rows(rows), _selected(0) {
  W_TRACE_SCOPE("WWell::WWell(WUInt, WUInt)");
  // The well handles its own events through the same table that outside handlers use. The counts
  // are taken as given, so they can be 0 here, although the setters raise 0 to 1; code that
  // divides by them therefore tests them first.
  SetEventHandler(PaintEvent, this, W_EVENT_HANDLER(&WWell::PaintEventHandler));
  SetEventHandler(MouseMoveEvent, this, W_EVENT_HANDLER(&WWell::MouseMoveEventHandler));
  SetEventHandler(LeftButtonDownEvent, this, W_EVENT_HANDLER(&WWell::LeftButtonDownEventHandler));
  SetEventHandler(KeyDownEvent, this, W_EVENT_HANDLER(&WWell::KeyDownEventHandler));
  SetEventHandler(CharacterPressEvent, this, W_EVENT_HANDLER(&WWell::CharacterPressEventHandler));
  SetEventHandler(PositionChangedEvent, this, W_EVENT_HANDLER(&WWell::PositionChangedEventHandler));
}

WWell::~WWell() {}

WStyle WWell::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE; }

// Without these flags a dialog would use the arrow keys to move the focus, and KeyDownEventHandler
// would not see them.
WULong WWell::GetDialogCode() const { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

WBool WWell::SetColumnCount(WUInt columns) {
  W_TRACE_SCOPE("WBool WWell::SetColumnCount(WUInt)");
  _columns = columns ? columns : 1;
  // The selection is a running index, so a new column count moves it to another cell: index 9 is
  // column 1, row 1 of eight columns, but column 4, row 1 of five. An index past the new end falls
  // back to 0, and no SelectEvent is raised.
  if (_selected >= _columns * _rows) _selected = 0;
  if (_handle) Invalidate(true);
  return true;
}

WBool WWell::SetRowCount(WUInt rows) {
  W_TRACE_SCOPE("WBool WWell::SetRowCount(WUInt)");
  _rows = rows ? rows : 1;
  if (_selected >= _columns * _rows) _selected = 0;
  if (_handle) Invalidate(true);
  return true;
}

// Each cell needs 6 pixels for its edges and the well 6 for its frame. Eight columns of 16 give 22
// * 8 + 6 = 182; painting takes the 6 off again, splits 176 into cells of 22 and hands out items
// 16 wide.
WUInt WWell::CalculateIdealWidth(WUInt cellWidth) const { return (cellWidth + 6) * _columns + 6; }

WUInt WWell::CalculateIdealHeight(WUInt cellHeight) const { return (cellHeight + 6) * _rows + 6; }

WPoint WWell::GetSelected() const {
  if (!_columns) return Pt(0, 0);
  // Index 10 in eight columns is column 2, row 1.
  return Pt(static_cast<WLong>(_selected % _columns), static_cast<WLong>(_selected / _columns));
}

WBool WWell::SetSelected(const WPoint& cell, WBool redraw) {
  W_TRACE_SCOPE("WBool WWell::SetSelected(const WPoint&, WBool)");
  // The signs are tested before the casts, since a negative coordinate would turn into a huge
  // unsigned one. A cell outside the grid is refused and the selection stays.
  if (cell.x < 0 || cell.y < 0 || static_cast<WUInt>(cell.x) >= _columns ||
      static_cast<WUInt>(cell.y) >= _rows)
    return false;
  WUInt index = _columns * static_cast<WUInt>(cell.y) + static_cast<WUInt>(cell.x);
  WUInt old = _selected;
  // Stored before the event is raised, so a SelectEvent handler that calls GetSelected sees the
  // new cell.
  _selected = index;
  // Selecting the same cell again succeeds without an event or a repaint, which keeps mouse moves
  // within one cell quiet.
  if (index != old) {
    WEventData data;
    CallEventHandler(SelectEvent, this, &data);
    if (redraw) {
      InvalidateCell(index);
      InvalidateCell(old);
    }
  }
  return true;
}

WRect WWell::CellRectangle(WUInt column, WUInt row) const {
  WRect c = GetClientRectangle(false);
  WLong w = c.width - 6, h = c.height - 6;
  WRect r;
  // Starts one pixel right of the cell's left line as painted and reaches to its right line. The
  // left line left out has the same colour whether or not the cell is selected, so a change of
  // selection need not repaint it.
  r.x = c.x + 3 + Edge(w, column, _columns);
  r.y = c.y + 3 + Edge(h, row, _rows);
  // The width is the difference of two edges, not span / count, so that neighbouring cells meet
  // without a gap.
  r.width = Edge(w, column + 1, _columns) - Edge(w, column, _columns);
  r.height = Edge(h, row + 1, _rows) - Edge(h, row, _rows);
  return r;
}

void WWell::InvalidateCell(WUInt index) {
  if (!_handle || !_columns || !_rows) return;
  Invalidate(CellRectangle(index % _columns, index / _columns), true);
}

// Shares out the whole client area, frame included. At a width of 182 with eight columns, x = 100
// gives 800 / 182, which is column 4.
WPoint WWell::CellAt(WLong x, WLong y) const {
  WRect c = GetClientRectangle(false);
  WLong column =
      c.width > 0 ? static_cast<WLong>((static_cast<long long>(x - c.x) * _columns) / c.width) : 0;
  WLong row =
      c.height > 0 ? static_cast<WLong>((static_cast<long long>(y - c.y) * _rows) / c.height) : 0;
  // A point on or past the border goes to the nearest cell: x = 182 in the example gives 8 and is
  // cut to 7. Both counts must be at least 1, which the callers test.
  column = std::max<WLong>(0, std::min<WLong>(column, static_cast<WLong>(_columns) - 1));
  row = std::max<WLong>(0, std::min<WLong>(row, static_cast<WLong>(_rows) - 1));
  return Pt(column, row);
}

WBool WWell::PaintEventHandler(WWindow*, WPaintEventData* event) {
  W_TRACE_SCOPE("WBool WWell::PaintEventHandler(WWindow*, WPaintEventData*)");
  if (!event || !event->canvas || !_columns || !_rows) return true;
  WCanvas& canvas = *event->canvas;
  EdgePens pens;
  WRect c = GetClientRectangle(false);
  // The right and bottom are the last pixels inside, as the line helpers take inclusive ends.
  WLong l = c.x, t = c.y, r = c.x + c.width - 1, b = c.y + c.height - 1;
  // The raised frame.
  TopLeft(canvas, pens.highlight, l, t, r, b);
  TopLeft(canvas, pens.face, l + 1, t + 1, r - 1, b - 1);
  BottomRight(canvas, pens.shadow, l + 1, t + 1, r - 1, b - 1);
  BottomRight(canvas, pens.black, l, t, r, b);

  WLong w = c.width - 6, h = c.height - 6;
  // The cells begin right inside the two lines of the raised frame.
  WLong gx = c.x + 2, gy = c.y + 2;
  for (WUInt row = 0; row < _rows; ++row) {
    for (WUInt column = 0; column < _columns; ++column) {
      // The right line of one cell is the left line of the next. Both cells draw it in the face
      // colour, so the order of painting does not matter there.
      WLong cl = gx + Edge(w, column, _columns), cr = gx + Edge(w, column + 1, _columns);
      WLong ct = gy + Edge(h, row, _rows), cb = gy + Edge(h, row + 1, _rows);
      Frame(canvas, pens.face, cl, ct, cr, cb);
      WUInt index = row * _columns + column;
      if (index == _selected) {
        // The selected cell gets three plain rings; the others get a sunken edge, with the dark
        // lines at the top left and the light ones at the bottom right.
        Frame(canvas, pens.black, cl + 1, ct + 1, cr - 1, cb - 1);
        Frame(canvas, pens.highlight, cl + 2, ct + 2, cr - 2, cb - 2);
        Frame(canvas, pens.black, cl + 3, ct + 3, cr - 3, cb - 3);
      } else {
        Frame(canvas, pens.face, cl + 1, ct + 1, cr - 1, cb - 1);
        TopLeft(canvas, pens.shadow, cl + 2, ct + 2, cr - 2, cb - 2);
        TopLeft(canvas, pens.black, cl + 3, ct + 3, cr - 3, cb - 3);
        BottomRight(canvas, pens.highlight, cl + 2, ct + 2, cr - 2, cb - 2);
        BottomRight(canvas, pens.face, cl + 3, ct + 3, cr - 3, cb - 3);
      }
      WDrawItemEventData item;
      item.controlType = 109;
      item.controlWindow = _handle;
      item.controlID = GetWindowID();
      // The same running index that SetSelected forms, so a handler can use it to look up its own
      // data, as WColorWell does with its colours.
      item.itemID = index;
      item.itemData = 0;
      item.itemAction = ODA_DRAWENTIRE;
      // The state is 0 for the selected cell too; the selection shows in the rings alone.
      item.itemState = 0;
      item.itemRectangle.x = cl + 4;
      item.itemRectangle.y = ct + 4;
      item.itemRectangle.width = cr - cl - 6;
      item.itemRectangle.height = cb - ct - 6;
      item.canvas = &canvas;
      // Raised for each cell in every paint, on the canvas of the paint event. The base well draws
      // nothing inside the cells itself.
      CallEventHandler(DrawItemEvent, this, &item);
    }
  }
  return true;
}

WBool WWell::MouseMoveEventHandler(WWindow*, WMouseEventData* event) {
  W_TRACE_SCOPE("WBool WWell::MouseMoveEventHandler(WWindow*, WMouseEventData*)");
  // The selection follows the pointer with no button held.
  if (event && _columns && _rows) SetSelected(CellAt(event->x, event->y), true);
  return true;
}

WBool WWell::RaiseClick(WEventData* from) {
  WEventData click;
  // The click handler's result is passed to the mouse or key event behind it only when a handler
  // took the click; otherwise that event's result stays as it was.
  if (CallEventHandler(ClickEvent, this, &click) && from) from->result = click.result;
  return true;
}

WBool WWell::LeftButtonDownEventHandler(WWindow*, WMouseEventData* event) {
  W_TRACE_SCOPE("WBool WWell::LeftButtonDownEventHandler(WWindow*, WMouseEventData*)");
  // The cell is selected before the click is raised, so that a ClickEvent handler finds the
  // clicked cell through GetSelected.
  if (event && _columns && _rows) SetSelected(CellAt(event->x, event->y), true);
  SetFocus(true);
  return RaiseClick(event);
}

WBool WWell::KeyDownEventHandler(WWindow*, WKeyPressEventData* event) {
  W_TRACE_SCOPE("WBool WWell::KeyDownEventHandler(WWindow*, WKeyPressEventData*)");
  if (!event) return false;
  WPoint cell = GetSelected();
  switch (event->virtualKey) {
    case VK_UP:
      if (cell.y > 0) --cell.y;
      break;
    case VK_DOWN:
      // Adding 1 on the left instead of taking 1 from the count keeps a count of 0 from wrapping
      // to a huge number.
      if (static_cast<WUInt>(cell.y) + 1 < _rows) ++cell.y;
      break;
    case VK_LEFT:
      if (cell.x > 0) --cell.x;
      break;
    case VK_RIGHT:
      if (static_cast<WUInt>(cell.x) + 1 < _columns) ++cell.x;
      break;
    default:
      return false;
  }
  // At a border the cell is unchanged and SetSelected does nothing, yet the key counts as handled.
  // Other keys have already left with false.
  SetSelected(cell, true);
  return true;
}

WBool WWell::CharacterPressEventHandler(WWindow*, WCharacterPressEventData* event) {
  W_TRACE_SCOPE("WBool WWell::CharacterPressEventHandler(WWindow*, WCharacterPressEventData*)");
  if (!event || event->character != '\r') return false;
  return RaiseClick(event);
}

WBool WWell::PositionChangedEventHandler(WWindow*, WEventData*) {
  // The cell edges follow from the client size, so a new size can move all of them and one cell's
  // repaint would not do. The answer false leaves the event open to further handling.
  if (_handle) Invalidate(true);
  return false;
}

// ---- WColorWell --------------------------------------------------------------------------

WColorWell::WColorWell(WUInt columns, WUInt rows)
    : WWell(columns, rows), _colors(nullptr), _colorCount(0), _palette(true) {
  W_TRACE_SCOPE("WColorWell::WColorWell(WUInt, WUInt)");
  _colorCount = columns * rows;
  // With a count of 0 the array stays null. The index tests against _colorCount then refuse every
  // index, so it is not read.
  if (_colorCount) {
    _colors = new WColor[_colorCount];
    ResetColors(false);
  }
  // The colours are painted by answering the DrawItemEvent that the base class raises for each
  // cell.
  SetEventHandler(DrawItemEvent, this, W_EVENT_HANDLER(&WColorWell::DrawItemEventHandler));
}

WColorWell::~WColorWell() { delete[] _colors; }

WBool WColorWell::SetColor(WInt index, const WColor& color) {
  W_TRACE_SCOPE("WBool WColorWell::SetColor(WInt, const WColor&)");
  if (index < 0 || static_cast<WUInt>(index) >= _colorCount) return false;
  // While _palette is true, a later change of the counts resets the whole palette, and a colour
  // set here is lost with it.
  _colors[index] = color;
  InvalidateCell(static_cast<WUInt>(index));
  return true;
}

WColor WColorWell::GetColor(WInt index) const {
  if (index < 0 || static_cast<WUInt>(index) >= _colorCount) return WColor();
  return _colors[index];
}

WBool WColorWell::ResetColors(WBool redraw) {
  W_TRACE_SCOPE("WBool WColorWell::ResetColors(WBool)");
  WUInt named = std::min<WUInt>(_colorCount, 16);
  for (WUInt k = 0; k < named; ++k) _colors[k] = WColor(kPalette[k]);
  // Runs only with more than sixteen cells, so neither subtraction can wrap or give a ramp of 0.
  // With 64 cells the ramp has 48 steps, from 255 in cell 16 down to 5 in cell 63.
  for (WUInt k = named; k < _colorCount; ++k) _colors[k] = RampGrey(k - 16, _colorCount - 16);
  if (redraw && _handle) Invalidate(true);
  return true;
}

WBool WColorWell::ResetMonochromeColors(WBool redraw) {
  W_TRACE_SCOPE("WBool WColorWell::ResetMonochromeColors(WBool)");
  for (WUInt k = 0; k < _colorCount; ++k) _colors[k] = RampGrey(k, _colorCount);
  if (redraw && _handle) Invalidate(true);
  return true;
}

WBool WColorWell::SetColumnCount(WUInt columns) {
  W_TRACE_SCOPE("WBool WColorWell::SetColumnCount(WUInt)");
  if (columns == _columns) return true;
  return ChangeCounts(columns ? columns : 1, _rows);
}

WBool WColorWell::SetRowCount(WUInt rows) {
  W_TRACE_SCOPE("WBool WColorWell::SetRowCount(WUInt)");
  if (rows == _rows) return true;
  return ChangeCounts(_columns, rows ? rows : 1);
}

WBool WColorWell::ChangeCounts(WUInt columns, WUInt rows) {
  WUInt count = columns * rows;
  // Allocated before the old array is given up, so a failed allocation leaves the well as it was.
  WColor* colors = new WColor[count];
  // With the palette in force nothing is carried over, as ResetColors fills the array again below.
  // Otherwise colours keep their running index: growing from 16 to 20 cells keeps 16 and gives the
  // four new ones the greys 255, 191, 127 and 63.
  WUInt kept = _palette ? 0 : std::min(count, _colorCount);
  for (WUInt k = 0; k < kept; ++k) colors[k] = _colors[k];
  for (WUInt k = kept; k < count; ++k) colors[k] = RampGrey(k - kept, count - kept);
  delete[] _colors;
  _colors = colors;
  _colorCount = count;
  // The base setters are named in full, because a plain call would come back here through this
  // class's own setters. The new array is in place by now, so a repaint they cause reads the new
  // colours.
  WBool answer = columns != _columns ? WWell::SetColumnCount(columns) : WWell::SetRowCount(rows);
  if (_palette) ResetColors(true);
  return answer;
}

WBool WColorWell::DrawItemEventHandler(WWindow*, WDrawItemEventData* event) {
  // A cell without a colour is left unpainted but still counts as handled.
  if (!event || !event->canvas || event->itemID >= _colorCount) return true;
  WBrush brush(_colors[event->itemID], WBPSolid);
  event->canvas->FillRectangle(event->itemRectangle, &brush);
  return true;
}
