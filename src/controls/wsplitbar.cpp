// The split bar: its window class and cursors, the drag that moves it and the panes that
// follow it.
#include <vexmol/wapplication.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wicon.hpp>
#include <vexmol/wpen.hpp>
#include <vexmol/wsplitbar.hpp>
#include <vexmol/wtrace.hpp>

#include <algorithm>

#include "vxinternal.hpp"
#include "windows/wwinimpl.hpp"

// Lets the user drag a bar between sibling windows of one parent. A button press handled in
// ProcessMessage stores the cursor position and starts a drag; OnDragFeedback then shifts only a
// focus rectangle, and OnDragEnd moves the bar itself. MoveEventHandler measures each move against
// _referenceRectangle and, depending on _mode, has MovePanes resize or shift the neighbours. The
// steps share _dragPoint, _trackingRectangle and _referenceRectangle, so their order matters: the
// rectangle is drawn once at the start, erased and redrawn during feedback, and erased before the
// final move.
W_CLASS_IMPLEMENT(WSplitBar, WControl)
W_CLASS_IMPLEMENT(WHSplitBar, WSplitBar)
W_CLASS_IMPLEMENT(WVSplitBar, WSplitBar)

namespace {

const char kSplitBarClassName[] = "WSplitBarClass";

// Registration and the two cursors are once per process; a failed registration is tried
// again at the next creation.
volatile LONG g_classRegistered = 0;
// A CRITICAL_SECTION has no static initializer, so g_classLockOnce sets it up before anyone enters
// it. Two threads creating their first bars at the same moment still get one initialized lock.
CRITICAL_SECTION g_classLock;
INIT_ONCE g_classLockOnce = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK InitClassLock(PINIT_ONCE, PVOID, PVOID*) {
  ::InitializeCriticalSection(&g_classLock);
  return TRUE;
}

HCURSOR g_cursorVertical = nullptr;
HCURSOR g_cursorHorizontal = nullptr;
INIT_ONCE g_cursorsOnce = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK LoadSplitCursors(PINIT_ONCE, PVOID, PVOID*) {
  g_cursorVertical = ::LoadCursorA(VxLibraryInstance(), "SPLITVER");
  g_cursorHorizontal = ::LoadCursorA(VxLibraryInstance(), "SPLITHOR");
  return TRUE;
}

WSplitRect SplitRect(const RECT& r) { return WSplitRect{r.left, r.top, r.right, r.bottom}; }

WPoint Pt(WLong x, WLong y) {
  WPoint p;
  p.x = x;
  p.y = y;
  return p;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------

WSplitBar::WSplitBar(WSplitDir direction, WSplitTrackingMode mode)
    : _mode(mode),
      _direction(direction),
      _dragPoint(),
      _trackingRectangle(),
      _referenceRectangle(),
      _topMargin(0),
      _bottomMargin(0),
      _leftMargin(0),
      _rightMargin(0) {
  W_TRACE_SCOPE("WSplitBar::WSplitBar(WSplitDir, WSplitTrackingMode)");
  _dragPoint.x = _dragPoint.y = 0;
  _trackingRectangle.x = _trackingRectangle.y = _trackingRectangle.width =
      _trackingRectangle.height = 0;
  _referenceRectangle = _trackingRectangle;
  SetDragMode(WDMDefault);
  SetEventHandler(PaintEvent, this, W_EVENT_HANDLER(&WSplitBar::PaintHandler));
  SetEventHandler(DragFeedbackEvent, this, W_EVENT_HANDLER(&WSplitBar::OnDragFeedback));
  SetEventHandler(DragEndEvent, this, W_EVENT_HANDLER(&WSplitBar::OnDragEnd));
  // The panes follow from this event and not from the drag code, so a move made by the program
  // carries them along in the same way as a drag.
  SetEventHandler(MoveEvent, this, W_EVENT_HANDLER(&WSplitBar::MoveEventHandler));
  // The bar starts its own drags; the window layer's default drag start must not run.
  RemoveEventHandler(DragStartEvent, true);
}

WSplitBar::~WSplitBar() {}

WHSplitBar::WHSplitBar(WSplitTrackingMode mode) : WSplitBar(WSDHorizontalBar, mode) {}

WStyle WHSplitBar::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | WSBSEndLines; }

WVSplitBar::WVSplitBar(WSplitTrackingMode mode) : WSplitBar(WSDVerticalBar, mode) {}

WStyle WVSplitBar::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | WSBSEndLines; }

const char* WSplitBar::InitializeClass() {
  W_TRACE_SCOPE("const char* WSplitBar::InitializeClass()");
  // The flag is tested without the lock first, which keeps later creations cheap, and again inside
  // the lock, because another thread may have registered the class while this one waited.
  if (!g_classRegistered) {
    ::InitOnceExecuteOnce(&g_classLockOnce, &InitClassLock, nullptr, nullptr);
    ::EnterCriticalSection(&g_classLock);
    if (!g_classRegistered) {
      WNDCLASSA wc = {};
      // The two redraw styles repaint the whole bar when its width or height changes; PaintHandler
      // lays out its strips and end lines from the client size, so a partial repaint would leave
      // old ones behind.
      wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
      wc.lpfnWndProc = &WWindowProc;
      wc.hInstance = VxLibraryInstance();
      wc.hIcon = ::LoadIconA(nullptr, IDI_APPLICATION);
      wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
      wc.lpszClassName = kSplitBarClassName;
      // A class that already exists under this name counts as registered; any other failure leaves
      // the flag at 0.
      if (::RegisterClassA(&wc) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
        ::InterlockedExchange(&g_classRegistered, 1);
    }
    ::LeaveCriticalSection(&g_classLock);
  }
  return kSplitBarClassName;
}

WSplitDir WSplitBar::GetDirection() const { return _direction; }

WBool WSplitBar::GetBorder() const { return (GetStyle() & WSBSBorder) != 0; }

WBool WSplitBar::SetBorder(WBool on) {
  W_TRACE_SCOPE("WBool WSplitBar::SetBorder(WBool)");
  return ChangeStyle(WSBSBorder, on, false);
}

// ---- pane tests --------------------------------------------------------------------------

WBool WSplitBar::IsLeftPane(const WSplitRect& bar, const WSplitRect& other) const {
  // The pane must end at or before the bar's left edge and share some of its vertical extent.
  // Touching counts on both axes: for a bar with left 100, top 50 and bottom 200, a pane with
  // right 100 and bottom 50 is still a left pane, while one with right 101 is not.
  return other.right <= bar.left && other.bottom >= bar.top && other.top <= bar.bottom;
}

WBool WSplitBar::IsRightPane(const WSplitRect& bar, const WSplitRect& other) const {
  return other.left >= bar.right && other.bottom >= bar.top && other.top <= bar.bottom;
}

WBool WSplitBar::IsTopPane(const WSplitRect& bar, const WSplitRect& other) const {
  // Here the axes change places: the vertical edges decide the side and the horizontal extents
  // must meet.
  return other.bottom <= bar.top && other.right >= bar.left && other.left <= bar.right;
}

WBool WSplitBar::IsBottomPane(const WSplitRect& bar, const WSplitRect& other) const {
  return other.top >= bar.bottom && other.right >= bar.left && other.left <= bar.right;
}

// ---- messages ----------------------------------------------------------------------------

WBool WSplitBar::ProcessMessage(const WMessage& message, WLong& result) {
  W_TRACE_SCOPE("WBool WSplitBar::ProcessMessage(const WMessage&, WLong&)");
  ::InitOnceExecuteOnce(&g_cursorsOnce, &LoadSplitCursors, nullptr, nullptr);
  switch (message.message) {
    case WM_CREATE:
      // Gives MoveEventHandler a starting place to measure from, so the first move after creation
      // yields its own distance and not the distance from zero.
      _referenceRectangle = GetRectangle(false);
      break;
    case WM_ERASEBKGND:
      // Reports the background as erased without touching it. PaintHandler covers the client area
      // with its strips, so erasing first would only add flicker.
      result = 1;
      return true;
    case WM_SETCURSOR:
      // A bar that cannot be dragged leaves the cursor to the default handling instead of showing
      // a split cursor.
      if (_mode == WSTMNoTracking) break;
      SetCursor(
          WCursor(_direction == WSDVerticalBar ? g_cursorVertical : g_cursorHorizontal, false),
          false);
      result = 1;
      return true;
    case WM_STYLECHANGED:
      if (message.wParam == static_cast<WPARAM>(GWL_STYLE) && message.lParam) {
        const STYLESTRUCT* change = reinterpret_cast<const STYLESTRUCT*>(message.lParam);
        // The low word of a window style holds the control's own bits, the high word the general
        // WS_ ones. A change among the control's bits can alter the painted border or end lines,
        // so only that asks for a repaint.
        if (LOWORD(change->styleOld) != LOWORD(change->styleNew)) Invalidate(false);
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      if (_mode == WSTMNoTracking) break;
      // Mouse handlers get the press first; if they take it, no drag begins and the drag state
      // stays as it was.
      if (OnMouseMessage(message)) {
        result = 0;
        return true;
      }
      // The place before the drag is kept here, since a cancelled drag goes back to it.
      _referenceRectangle = GetRectangle(false);
      POINT cursor;
      ::GetCursorPos(&cursor);
      // Screen coordinates are used for the start and for every later reading, so the distance is
      // a plain difference that does not depend on any window's origin.
      _dragPoint.x = cursor.x;
      _dragPoint.y = cursor.y;
      WDragInfo* info = new WDragInfo;
      info->Initialize(this);
      info->startPoint = info->currentPoint = _dragPoint;
      info->startKeyState = info->currentKeyState = WApplication::GetKeyboardState();
      WDragEventData record;
      record.dragInfo = info;
      // The record is marked as the owner of the new WDragInfo, so there is no delete in this
      // branch.
      record.ownsDragInfo = true;
      record.source = this;
      record.startPoint = record.currentPoint = _dragPoint;
      WULong button = message.message == WM_LBUTTONDOWN ? 1 : 2;
      record.button = button;
      WWindow* candidate = this;
      // The bar is asked first, then its parents one by one for as long as the answer is
      // WDragAskParent. WDragStart begins the drag with that window as the source; any other
      // answer, or running out of parents, ends the press without a drag.
      while (candidate) {
        record.source = candidate;
        // Set before each call so that a window without a handler for the event agrees to the
        // drag. The bar itself is normally in that position, because the constructor removed its
        // handler.
        WLong answer = WDragStart;
        candidate->CallEventHandler(DragStartEvent, candidate, &record, &answer, 0);
        if (answer == WDragStart) {
          // The first rectangle lies exactly over the bar and must be on screen before feedback
          // starts, because the first feedback that moves it begins by erasing it.
          _trackingRectangle = GetClientRectangle(false);
          DrawTrackingRectangle();
          candidate->StartDrag(record, button, info, true, false);
          break;
        }
        if (answer != WDragAskParent) break;
        candidate = candidate->GetParent();
      }
      result = 0;
      return true;
    }
    default:
      break;
  }
  return WControl::ProcessMessage(message, result);
}

// DrawFocusRect inverts pixels, so a second call with the same rectangle removes the first. Each
// change to _trackingRectangle therefore needs a call before it and one after it.
void WSplitBar::DrawTrackingRectangle() {
  if (!_handle) return;
  // Clipping to the parent instead of the bar lets the rectangle appear beyond the bar's own
  // narrow client area.
  HDC dc = ::GetDCEx(_handle, nullptr, DCX_PARENTCLIP);
  if (!dc) return;
  const WRect& t = _trackingRectangle;
  // Orders the edges so that a negative width or height still gives a proper rectangle: x 10 with
  // width -4 becomes 6 to 10.
  RECT r = {std::min(t.x, t.x + t.width), std::min(t.y, t.y + t.height),
            std::max(t.x, t.x + t.width), std::max(t.y, t.y + t.height)};
  ::DrawFocusRect(dc, &r);
  ::ReleaseDC(_handle, dc);
}

// ---- the drag ----------------------------------------------------------------------------

WBool WSplitBar::OnDragFeedback(WWindow*, WDragEventData* event) {
  W_TRACE_SCOPE("WBool WSplitBar::OnDragFeedback(WWindow*, WDragEventData*)");
  WWindow* parent = GetParent();
  WRect p;
  p.x = p.y = p.width = p.height = 0;
  if (parent) {
    p = parent->GetClientRectangle(false);
    if (parent->IsDerivedFrom(WForm::ClassID()))
      static_cast<WForm*>(parent)->AdjustClientRectangle(p, false);
  }
  SetCursor(WCursor(_direction == WSDVerticalBar ? WSCSizeWE : WSCSizeNS), false);
  WRect t = GetClientRectangle(false);
  WRect r = GetRectangle(false);
  POINT cursor;
  ::GetCursorPos(&cursor);
  if (_direction == WSDVerticalBar) {
    // The rectangle is in the bar's client coordinates, so its x is simply the distance dragged;
    // adding r.x turns it into a place in the parent for the limit tests.
    t.x = cursor.x - _dragPoint.x;
    // With the bar at 100 and 4 wide, a parent 300 wide and margins of 20 and 30, a drag of -90 is
    // held at -80 (bar at 20) and a drag of 200 at 166 (right edge at 270). The right limit is
    // tested last, so it wins when both cannot be met.
    if (r.x + t.x < p.x + _leftMargin) t.x = p.x + _leftMargin - r.x;
    if (r.x + t.x + t.width > p.x + p.width - _rightMargin)
      t.x = p.x + p.width - _rightMargin - r.x - t.width;
  } else {
    t.y = cursor.y - _dragPoint.y;
    if (r.y + t.y < p.y + _topMargin) t.y = p.y + _topMargin - r.y;
    if (r.y + t.y + t.height > p.y + p.height - _bottomMargin)
      t.y = p.y + p.height - _bottomMargin - r.y - t.height;
  }
  // When the clamped place has not changed, nothing is drawn, which avoids flicker while the
  // cursor goes on past a limit.
  if (t.x != _trackingRectangle.x || t.y != _trackingRectangle.y) {
    DrawTrackingRectangle();
    _trackingRectangle = t;
    DrawTrackingRectangle();
  }
  if (event) event->result = 0;
  return true;
}

WBool WSplitBar::OnDragEnd(WWindow*, WDragEventData* event) {
  W_TRACE_SCOPE("WBool WSplitBar::OnDragEnd(WWindow*, WDragEventData*)");
  WWindow* parent = GetParent();
  WRect p;
  p.x = p.y = p.width = p.height = 0;
  if (parent) p = parent->GetClientRectangle(false);
  // Erases the last rectangle while the bar is still at its old place. After a move the same
  // client coordinates would point elsewhere on the screen and the old mark would stay.
  DrawTrackingRectangle();
  WBool cancelled = event && ((event->dragInfo && event->dragInfo->cancelled) || event->cancelled);
  if (cancelled) {
    Move(_referenceRectangle, true);
    Invalidate(true);
  } else {
    POINT cursor;
    ::GetCursorPos(&cursor);
    WPoint offset;
    offset.x = _direction == WSDVerticalBar ? cursor.x - _dragPoint.x : 0;
    offset.y = _direction == WSDVerticalBar ? 0 : cursor.y - _dragPoint.y;
    // A click without movement along the bar's axis causes no move, so no pane is touched.
    if (offset.x != 0 || offset.y != 0) {
      WRect r = GetRectangle(false);
      // From here _dragPoint holds the bar's new top-left corner instead of the cursor's start.
      // The offset on the other axis is 0, so that coordinate stays as it is.
      _dragPoint.x = r.x + offset.x;
      _dragPoint.y = r.y + offset.y;
      if (_direction == WSDVerticalBar) {
        _dragPoint.x = std::max(_dragPoint.x, p.x + _leftMargin);
        _dragPoint.x = std::min(_dragPoint.x, p.x + p.width - _rightMargin - r.width);
      } else {
        _dragPoint.y = std::max(_dragPoint.y, p.y + _topMargin);
        _dragPoint.y = std::min(_dragPoint.y, p.y + p.height - _bottomMargin - r.height);
      }
      Move(_dragPoint, true);
      Invalidate(true);
    }
  }
  if (event) event->result = 0;
  return true;
}

// ---- moves -------------------------------------------------------------------------------

WBool WSplitBar::MoveEventHandler(WWindow*, WMoveEventData*) {
  W_TRACE_SCOPE("WBool WSplitBar::MoveEventHandler(WWindow*, WMoveEventData*)");
  WRect r = GetRectangle(false);
  WPoint offset;
  // Only movement across the bar counts; a vertical bar that slides up or down gives offset 0 and
  // leaves the panes alone.
  offset.x = _direction == WSDVerticalBar ? r.x - _referenceRectangle.x : 0;
  offset.y = _direction == WSDVerticalBar ? 0 : r.y - _referenceRectangle.y;
  if (_mode == WSTMResize)
    MovePanes(offset, true);
  else if (_mode == WSTMMove)
    MovePanes(offset, false);
  // Updated in every mode, so the next move is measured from here. Without it, two moves of 10
  // would shift the panes by 10 and then by 20.
  _referenceRectangle = r;
  return false;
}

void WSplitBar::MovePanes(const WPoint& offset, WBool resize) {
  W_TRACE_SCOPE("void WSplitBar::MovePanes(const WPoint&, WBool)");
  HWND parent = _handle ? ::GetParent(_handle) : nullptr;
  if (!parent) return;
  WBool vertical = _direction == WSDVerticalBar;
  if (_direction != WSDVerticalBar && _direction != WSDHorizontalBar) return;
  WLong delta = vertical ? offset.x : offset.y;
  if (delta == 0) return;
  // Batching lets the panes change together; 10 is only the initial room and the batch grows when
  // needed.
  HDWP batch = ::BeginDeferWindowPos(10);
  RECT barRect;
  ::GetWindowRect(_handle, &barRect);
  WSplitRect b = SplitRect(barRect);
  // The bar has already moved, so its old rectangle is rebuilt by taking the offset off. The panes
  // still stand around that old place and have to be tested against it.
  b.left -= offset.x;
  b.right -= offset.x;
  b.top -= offset.y;
  b.bottom -= offset.y;

  // The near side's panes share the largest far edge, the far side's the smallest near edge.
  WBool haveNear = false, haveFar = false;
  // With the old bar at 100 and left panes ending at 98 and 50, nearEdge becomes 98, so the second
  // pass moves the first pane and leaves the other, which does not border the bar.
  WLong nearEdge = 0, farEdge = 0;
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (child == _handle) continue;
    RECT cr;
    ::GetWindowRect(child, &cr);
    WSplitRect c = SplitRect(cr);
    if (vertical ? IsLeftPane(b, c) : IsTopPane(b, c)) {
      WLong edge = vertical ? c.right : c.bottom;
      if (!haveNear || edge > nearEdge) nearEdge = edge;
      haveNear = true;
    }
    if (vertical ? IsRightPane(b, c) : IsBottomPane(b, c)) {
      WLong edge = vertical ? c.left : c.top;
      if (!haveFar || edge < farEdge) farEdge = edge;
      haveFar = true;
    }
  }

  // Takes a child's screen rectangle plus changes to its place and size. The origin is converted
  // first because child windows are positioned in their parent's client coordinates.
  auto place = [&](HWND child, const RECT& screen, LONG dx, LONG dy, LONG dw, LONG dh) {
    POINT origin = {screen.left, screen.top};
    ::ScreenToClient(parent, &origin);
    int x = origin.x + dx, y = origin.y + dy;
    int w = screen.right - screen.left + dw, h = screen.bottom - screen.top + dh;
    // DeferWindowPos may return a different handle, so batch is replaced on each call. Without a
    // batch the child is moved at once.
    if (batch)
      batch = ::DeferWindowPos(batch, child, nullptr, x, y, w, h,
                               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    else
      ::MoveWindow(child, x, y, w, h, TRUE);
  };

  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (child == _handle) continue;
    RECT cr;
    ::GetWindowRect(child, &cr);
    WSplitRect c = SplitRect(cr);
    if (haveNear && (vertical ? IsLeftPane(b, c) && c.right == nearEdge
                              : IsTopPane(b, c) && c.bottom == nearEdge)) {
      // The near pane keeps its origin and takes up the distance in size: with delta 10 a width of
      // 100 becomes 110.
      if (resize)
        place(child, cr, 0, 0, vertical ? delta : 0, vertical ? 0 : delta);
      else
        place(child, cr, vertical ? delta : 0, vertical ? 0 : delta, 0, 0);
    } else if (haveFar && (vertical ? IsRightPane(b, c) && c.left == farEdge
                                    : IsBottomPane(b, c) && c.top == farEdge)) {
      // The far pane shifts and shrinks by the same amount, so its outer edge stays: with delta
      // 10, 104 to 200 becomes 114 to 200.
      if (resize)
        place(child, cr, vertical ? delta : 0, vertical ? 0 : delta, vertical ? -delta : 0,
              vertical ? 0 : -delta);
      else
        place(child, cr, vertical ? delta : 0, vertical ? 0 : delta, 0, 0);
      if (delta > 0) {
        // The strip the bar left uncovers part of the pane's old place.
        RECT uncovered = {b.left - cr.left, b.top - cr.top, b.right - cr.left, b.bottom - cr.top};
        ::InvalidateRect(child, &uncovered, TRUE);
      }
    }
  }
  if (batch) ::EndDeferWindowPos(batch);
}

// ---- painting ----------------------------------------------------------------------------

WBool WSplitBar::PaintHandler(WWindow*, WPaintEventData* event) {
  W_TRACE_SCOPE("WBool WSplitBar::PaintHandler(WWindow*, WPaintEventData*)");
  if (!event || !event->canvas) return true;
  WCanvas& canvas = *event->canvas;
  WPen black(WColor(WColorBlack), 1, WPSSolid);
  WPen highlight(WColor(WColorButtonHighlight), 1, WPSSolid);
  WPen face(WColor(WColorButtonFace), 1, WPSSolid);
  WPen shadow(WColor(WColorButtonShadow), 1, WPSSolid);
  WRect c = GetClientRectangle(false);
  WBool vertical = _direction == WSDVerticalBar;
  WLong t = vertical ? c.width : c.height;
  WBool border = GetBorder();
  for (WLong i = 0; i < t; ++i) {
    const WPen* pen;
    // From 5 pixels up the strips form a bevel: a thickness of 6 gives highlight at 0 and 1, face
    // at 2 and 3, shadow at 4 and 5. At 4 there is room for two face and two shadow lines, and
    // below that all are shadow.
    if (t >= 5)
      pen = i < 2 ? &highlight : (i >= t - 2 ? &shadow : &face);
    else if (t == 4)
      pen = i < 2 ? &face : &shadow;
    else
      pen = &shadow;
    // The border replaces the outermost strips instead of adding to the thickness; a bar one pixel
    // thick becomes all black.
    if (border && (i == 0 || (t >= 2 && i == t - 1))) pen = &black;
    canvas.SetPen(*pen);
    WPoint from, to;
    if (vertical) {
      from.x = to.x = c.x + i;
      from.y = c.y;
      to.y = c.y + c.height;
    } else {
      from.y = to.y = c.y + i;
      from.x = c.x;
      to.x = c.x + c.width;
    }
    canvas.DrawLine(from, to);
  }
  // Drawn after the strips so that they lie on top, across the two short ends of the bar. The far
  // line is one pixel in, because right and bottom are one past the last pixel.
  if (GetStyle() & WSBSEndLines) {
    canvas.SetPen(black);
    WLong left = c.x, top = c.y, right = c.x + c.width, bottom = c.y + c.height;
    if (vertical) {
      canvas.DrawLine(Pt(left, top), Pt(right, top));
      canvas.DrawLine(Pt(left, bottom - 1), Pt(right, bottom - 1));
    } else {
      canvas.DrawLine(Pt(left, bottom), Pt(left, top));
      canvas.DrawLine(Pt(right - 1, bottom), Pt(right - 1, top));
    }
  }
  return true;
}
