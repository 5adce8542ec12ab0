// The docking forms: the strip of one row of docked windows, and the frame a
// docked window floats in, which draws the dock drag's tracking rectangle and
// snaps it to the docked parent's strips and edges.
#include <vexmol/wapplication.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wdock.hpp>
#include <vexmol/wpen.hpp>
#include <vexmol/wtrace.hpp>

#include "vxinternal.hpp"
#include "windows/wdragimpl.hpp"

// Keeps a docked window's frame and the dock strips drawn, sized and draggable. A press on the
// frame's caption arms the drag in DefaultProcess and gives the mouse capture to the docked
// window; mouse events that still reach the frame are passed to that window's own dock handlers.
// DrawFocusRect picks the target position and inverts a rectangle on the screen, so
// _drawnRectangle and _overDockArea must stay as they were from a draw until its erase. Resizing
// goes through CalculateSize, which asks the docked window for its size; the size-changing handler
// then stores _innerRectangle for the resize handler to use.
W_CLASS_IMPLEMENT(WDockFixedForm, WForm)
W_CLASS_IMPLEMENT(WDockFloatingForm, WForm)

namespace {

// The range test relies on the edge positions being consecutive in the enumeration, from WDPTop to
// WDPRight, with WDPFloating outside them.
inline bool OnEdge(WDockPosition p) { return p >= WDPTop && p <= WDPRight; }
inline bool Across(WDockPosition p) { return p == WDPTop || p == WDPBottom; }

// The "not measured yet" mark. Zero would not do, because a rectangle with zero members is a
// possible result.
WRect NoRect() { return VxRect(-1, -1, -1, -1); }

// One member other than -1 is enough to count as remembered, so a real rectangle whose corner lies
// at (-1, -1) still passes.
inline bool Remembered(const WRect &r) {
  return !(r.x == -1 && r.y == -1 && r.width == -1 && r.height == -1);
}

WPoint Point(WLong x, WLong y) {
  WPoint p;
  p.x = x;
  p.y = y;
  return p;
}

// The frame's border: window size minus client size.
WSize Border(HWND window) {
  // Both start as zero, so a failed call on a dead window yields a zero border rather than garbage
  // when both calls fail.
  RECT outer = {0, 0, 0, 0}, inner = {0, 0, 0, 0};
  ::GetWindowRect(window, &outer);
  ::GetClientRect(window, &inner);
  WSize s;
  s.cx = (outer.right - outer.left) - (inner.right - inner.left);
  s.cy = (outer.bottom - outer.top) - (inner.bottom - inner.top);
  return s;
}

// Open intersection: rectangles that only touch do not overlap.
bool Overlap(const WRect &a, const WRect &b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

// A candidate out of reach of the point is centred on it.
void Reach(WRect &c, const WPoint &p) {
  // The slack is one full width on the left and none on the right. With x 200 and width 100, a
  // point at 350 is past 300 and moves x to 300, while a point at 150 is still within 100 and
  // leaves x alone.
  if (c.x + c.width < p.x || p.x < c.x - c.width)
    c.x = p.x - c.width / 2;
  if (c.y + c.height < p.y || p.y < c.y - c.height)
    c.y = p.y - c.height / 2;
}

} // namespace

// ---- the strip
// -------------------------------------------------------------------------------

WDockFixedForm::WDockFixedForm() : WForm(), _position(WDPFloating), _row(-1) {
  SetEventHandler(PaintEvent, this,
                  W_EVENT_HANDLER(&WDockFixedForm::PaintEventHandler));
}

WDockFixedForm::WDockFixedForm(WWindow *parent, WWindowHandle handle)
    : WForm(parent, handle), _position(WDPFloating), _row(-1) {
  SetEventHandler(PaintEvent, this,
                  W_EVENT_HANDLER(&WDockFixedForm::PaintEventHandler));
}

WDockFixedForm::~WDockFixedForm() {}

// Draws a two-pixel groove on the side where the strip begins: gray on the outermost pixel, white
// just inside it. A strip along the top or bottom gets horizontal lines; other positions,
// including the initial WDPFloating, get vertical ones because Across is false for them.
WBool WDockFixedForm::PaintEventHandler(WForm *, WPaintEventData *event) {
  W_TRACE_SCOPE(
      "WBool WDockFixedForm::PaintEventHandler(WForm*, WPaintEventData*)");
  if (!event || !event->canvas)
    return false;
  WRect own = GetRectangle(false);
  WCanvas *canvas = event->canvas;
  WPen gray(WColor(WColorGray), 1, WPSSolid);
  WPen white(WColor(WColorWhite), 1, WPSSolid);
  bool across = Across(_position);
  canvas->SetPen(gray);
  if (across)
    canvas->DrawLine(Point(0, 0), Point(own.width - 1, 0));
  else
    canvas->DrawLine(Point(0, 0), Point(0, own.height - 1));
  canvas->SetPen(white);
  if (across)
    canvas->DrawLine(Point(0, 1), Point(own.width - 1, 1));
  else
    canvas->DrawLine(Point(1, 0), Point(1, own.height - 1));
  return false;
}

// ---- the floating frame
// ------------------------------------------------------------------------

WDockFloatingForm::WDockFloatingForm() : WForm() { InitializeFields(); }

WDockFloatingForm::WDockFloatingForm(WWindow *parent, WWindowHandle handle)
    : WForm(parent, handle) {
  InitializeFields();
}

// Shared by both constructors, so a frame has its handlers whichever way it is made. The three
// remembered sizes and _drawnRectangle start as NoRect, which makes DrawFocusRect measure before
// the first snap and makes an erase without an earlier draw do nothing.
void WDockFloatingForm::InitializeFields() {
  _dockedWindow = nullptr;
  _overDockArea = false;
  _trackingRectangle = VxRect(0, 0, 0, 0);
  _lastPoint = Point(0, 0);
  _floatingRectangle = NoRect();
  _verticalSize = NoRect();
  _horizontalSize = NoRect();
  _targetPosition = WDPFloating;
  _innerRectangle = VxRect(0, 0, 0, 0);
  _drawnRectangle = NoRect();
  _hitWindow = nullptr;
  _insertPosition = WDockInsertBefore;
  SetEventHandler(LeftButtonUpEvent, this,
                  W_EVENT_HANDLER(&WDockFloatingForm::LeftButtonUpHandler));
  SetEventHandler(MouseMoveEvent, this,
                  W_EVENT_HANDLER(&WDockFloatingForm::MouseMoveHandler));
  SetEventHandler(
      SizeChangingEvent, this,
      W_EVENT_HANDLER(&WDockFloatingForm::SizeChangingEventHandler));
  SetEventHandler(ResizeEvent, this,
                  W_EVENT_HANDLER(&WDockFloatingForm::ResizeEventHandler));
  SetEventHandler(
      NeedToolTipTextEvent, this,
      W_EVENT_HANDLER(&WDockFloatingForm::NeedToolTipTextEventHandler));
  SetEventHandler(KeyDownEvent, this,
                  W_EVENT_HANDLER(&WDockFloatingForm::KeyDownEventHandler));
  SetEventHandler(CloseEvent, this,
                  W_EVENT_HANDLER(&WDockFloatingForm::CloseEventHandler));
  RemoveEventHandler(RightButtonDownEvent);
}

WDockFloatingForm::~WDockFloatingForm() {
  // A window still floating here outlives its frame.
  if (_dockedWindow) {
    WDockFloatingForm *&frame = VX_WINDOW_FIELD(_dockedWindow, _floatingForm);
    // The window may already have been given another frame; only a pointer to this one is cleared,
    // so that the newer link survives.
    if (frame == this)
      frame = nullptr;
    _dockedWindow = nullptr;
  }
}

// GetAsyncKeyState reports physical buttons, so with swapped buttons the user's primary button has
// to be asked for as VK_RBUTTON. The result is negative when the high bit is set, which means the
// button is down now.
WBool WDockFloatingForm::GetButtonDown() {
  int key = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return ::GetAsyncKeyState(key) < 0;
}

// Button 1 is refused while a dock drag is running or armed, so that the form's own drag handling
// does not compete with it for the same press.
WBool WDockFloatingForm::WantsDragMessage(WULong button) const {
  if (button == 1 && _dockedWindow &&
      (_dockedWindow->GetDocking() ||
       _dockedWindow->GetDockStarting()))
    return false;
  return WForm::WantsDragMessage(button);
}

// Returns the frame size that suits the docked window, at the proposal's origin. The border and
// the 3 pixel gap are added only when the docked window is a child of this frame: a docked size of
// 200 by 50 with a border of 8 by 27 and position WDPTop gives 208 by 80. Without a docked window
// the result is all zero.
WRect WDockFloatingForm::CalculateSize(const WRect &proposal, WBool apply) {
  W_TRACE_SCOPE("WRect WDockFloatingForm::CalculateSize(const WRect&, WBool)");
  if (!_dockedWindow)
    return VxRect(0, 0, 0, 0);
  WEventHandler resize =
      W_EVENT_HANDLER(&WDockFloatingForm::ResizeEventHandler);
  WEventHandler sizing =
      W_EVENT_HANDLER(&WDockFloatingForm::SizeChangingEventHandler);
  WInt resizeAt = -1, sizingAt = -1;
  // Both handlers are taken out while the docked window works out its size. With apply set it may
  // resize windows, and SizeChangingEventHandler calls CalculateSize itself, so leaving it in
  // could recurse.
  WBool resizeOut = RemoveEventHandler(ResizeEvent, this, resize, &resizeAt);
  WBool sizingOut =
      RemoveEventHandler(SizeChangingEvent, this, sizing, &sizingAt);
  WRect size = _dockedWindow->CalculateSize(proposal, apply);
  // Put back in the reverse order of removal, each with the index saved for it, and only if it was
  // really found. This keeps their order relative to other handlers.
  if (sizingOut)
    SetEventHandler(SizeChangingEvent, this, sizing, nullptr, &sizingAt);
  if (resizeOut)
    SetEventHandler(ResizeEvent, this, resize, nullptr, &resizeAt);
  if (_handle && _dockedWindow->GetHandle() &&
      ::GetParent(_dockedWindow->GetHandle()) == _handle) {
    WSize border = Border(_handle);
    size.width += border.cx;
    size.height += border.cy;
    WDockPosition p = _dockedWindow->GetDockedPosition();
    if (Across(p))
      size.height += 3;
    else if (OnEdge(p))
      size.width += 3;
  }
  size.x = proposal.x;
  size.y = proposal.y;
  return size;
}

// Changes the existing window through its setters instead of building a new one, so the handle and
// the docked child are not replaced here. The last argument is ignored.
WBool WDockFloatingForm::CloneWindow(WStyle style, WStyle extendedStyle,
                                     void *) {
  if (!_handle || !_dockedWindow)
    return false;
  SetParent(GetParent());
  SetStyle(style, false);
  SetExtendedStyle(extendedStyle, false);
  return true;
}

// Draws the tracking rectangle for a cursor position, or erases the last one. A draw first looks
// for a dock target and takes on the size the window would have there; an erase skips the search
// and repeats the stored rectangle. Each draw overwrites _drawnRectangle, so the previous
// rectangle must be erased before the next draw or it stays on the screen. The hit and insert
// pointers may be null.
void WDockFloatingForm::DrawFocusRect(const WRect &rectangle,
                                      const WPoint &point, WBool erase,
                                      WWindow **hit,
                                      WDockInsertPosition *insert) {
  W_TRACE_SCOPE("void WDockFloatingForm::DrawFocusRect(const WRect&, const "
                "WPoint&, WBool, WWindow**, "
                "WDockInsertPosition*)");
  if (!_dockedWindow)
    return;
  WWindow *window = _dockedWindow;
  // A window that is not docked has no parent to snap to: its rectangle keeps the size passed in
  // and the target stays as it was.
  WForm *parent =
      VX_WINDOW_FIELD(window, _docked) ? window->GetDockedParent() : nullptr;
  // Indexed by WDockPosition, with WDPFloating as an entry of its own.
  const WBool *allowed = VX_WINDOW_FIELD(window, _allowedPositions);
  WRect r = rectangle;
  WDockPosition previous = _targetPosition;
  WDockPosition target = previous;

  if (parent && !erase) {
    LONG across = ::GetSystemMetrics(SM_CXHTHUMB),
         down = ::GetSystemMetrics(SM_CYVTHUMB);
    WRect own = window->GetRectangle(true);
    // The three sizes are measured once and reused for later mouse moves; a new caption drag
    // resets the two docked ones. The horizontal shape is asked for with the present width and
    // height 0, the vertical one with the present height and width 0, and apply is false so that
    // measuring does not request a change.
    if (!Remembered(_horizontalSize))
      _horizontalSize = CalculateSize(VxRect(0, 0, own.width, 0), false);
    if (!Remembered(_verticalSize))
      _verticalSize = CalculateSize(VxRect(0, 0, 0, own.height), false);
    if (!Remembered(_floatingRectangle))
      _floatingRectangle = window->GetClientRectangle(false);
    WRect floating =
        VxRect(r.x, r.y, _floatingRectangle.width, _floatingRectangle.height);
    WRect vertical = VxRect(r.x, r.y, _verticalSize.width, _verticalSize.height);
    WRect horizontal =
        VxRect(r.x, r.y, _horizontalSize.width, _horizontalSize.height);
    Reach(floating, point);
    Reach(vertical, point);
    Reach(horizontal, point);
    WRect client = parent->GetClientRectangle(true);
    // The cursor may leave the parent's client area by the size of a scroll bar thumb and still
    // dock, so the user need not stop exactly at the border.
    bool withinAcross = point.x >= client.x - across &&
                        point.x <= client.x + client.width + across;
    bool withinDown = point.y >= client.y - down &&
                      point.y <= client.y + client.height + down;

    _overDockArea = false;
    _hitWindow = nullptr;
    target = WDPFloating;
    bool found = false;
    HWND parentHandle = parent->GetHandle();
    // Strips are tried before the bare edges, in z-order, and the first one that fits wins. The
    // style bit tests the strip's own visibility and not that of its ancestors.
    for (HWND child = ::GetWindow(parentHandle, GW_CHILD); child && !found;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      WWindow *object = WWindow::FindWindowA(child);
      if (!object || !object->IsDerivedFrom(WDockFixedForm::ClassID()) ||
          !(::GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE))
        continue;
      WDockFixedForm *strip = static_cast<WDockFixedForm *>(object);
      WDockPosition p = strip->_position;
      if (!OnEdge(p) || !allowed[p])
        continue;
      bool byRow = Across(p);
      // Compared in the shape the window would have in this strip, not in its floating shape.
      const WRect &candidate = byRow ? horizontal : vertical;
      WRect at = strip->GetRectangle(true);
      if (!Overlap(at, candidate))
        continue;
      WLong s = byRow ? at.y : at.x, t = byRow ? at.height : at.width;
      WLong start = byRow ? candidate.y : candidate.x;
      WLong end = start + (byRow ? candidate.height : candidate.width);
      // The strip is split at a quarter and three quarters of its thickness. For a strip at 100
      // with thickness 40 and a candidate 30 thick, a start at 75 ends at 105, short of 110, and
      // goes before; a start at 90 ends at 120 and goes into the row; a start at 131 is past 130
      // and goes after.
      if (start > s + 3 * t / 4)
        _insertPosition = WDockInsertAfter;
      else if (end >= s + t / 4)
        _insertPosition = WDockInsertInto;
      else
        _insertPosition = WDockInsertBefore;
      target = p;
      _hitWindow = strip;
      _overDockArea = true;
      found = true;
    }
    if (!found) {
      WLong right = client.x + client.width, bottom = client.y + client.height;
      // An edge is hit when the candidate straddles it: with the client area starting at 100, a
      // vertical candidate at 90 with width 60 covers 90 to 150 and docks left. One that lies
      // wholly on either side does not. The order decides at corners, where left is taken before
      // top.
      if (vertical.x < client.x && vertical.x + vertical.width > client.x &&
          withinDown && allowed[WDPLeft])
        target = WDPLeft;
      else if (horizontal.y < client.y &&
               horizontal.y + horizontal.height > client.y && withinAcross &&
               allowed[WDPTop])
        target = WDPTop;
      else if (vertical.x < right && vertical.x + vertical.width > right &&
               withinDown && allowed[WDPRight])
        target = WDPRight;
      else if (horizontal.y < bottom &&
               horizontal.y + horizontal.height > bottom && withinAcross &&
               allowed[WDPBottom])
        target = WDPBottom;
      if (target != WDPFloating) {
        _hitWindow = parent;
        _overDockArea = true;
      }
    }
    const WRect &size = Across(target)   ? _horizontalSize
                        : OnEdge(target) ? _verticalSize
                                         : _floatingRectangle;
    r.width = size.width;
    r.height = size.height;
  }
  // The edges chosen above were already checked, so after a search this applies when floating is
  // not allowed. The earlier target is then kept, while the rectangle still has the floating size
  // and _hitWindow is null.
  if (parent && !allowed[target]) {
    target = previous;
    _overDockArea = false;
  }
  if (erase) {
    r = _drawnRectangle;
  } else {
    // Taking on another size can leave the rectangle short of the cursor, so it is centred under
    // it again: x 100 and width 80 with the cursor at 250 gives x 210.
    if (point.x > r.x + r.width)
      r.x = point.x - r.width / 2;
    else if (point.y > r.y + r.height)
      r.y = point.y - r.height / 2;
    _drawnRectangle = r;
  }
  // An erased rectangle is NoRect, so a second erase draws nothing. Without this test it would
  // invert the screen again and leave a mark.
  if (Remembered(r)) {
    // Drawn by inversion: the same rectangle again erases it.
    HDC screen = ::GetDCEx(::GetDesktopWindow(), nullptr,
                           DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    if (screen) {
      // A thin outline means a dock target and a thick one means floating; each extra pass is
      // shifted one pixel up and left. The erase must make the same number of passes, so callers
      // clear _overDockArea only after erasing.
      int passes = _overDockArea ? 1 : 3;
      for (int i = 0; i < passes; ++i) {
        RECT box = {r.x - i, r.y - i, r.x + r.width - i, r.y + r.height - i};
        ::DrawFocusRect(screen, &box);
      }
      ::ReleaseDC(::GetDesktopWindow(), screen);
    }
  }
  if (erase)
    _drawnRectangle = NoRect();
  _targetPosition = target;
  if (hit)
    *hit = _hitWindow;
  if (insert)
    *insert = _insertPosition;
}

WBool WDockFloatingForm::ProcessMessage(const WMessage &message,
                                        WLong &result) {
  if (_dockedWindow) {
    // Swallows a right press made while the primary button is held, so that it cannot interrupt a
    // drag.
    if (message.message == WM_RBUTTONDOWN && GetButtonDown()) {
      result = 0;
      return true;
    }
    // lParam is the window that gains the capture, here this frame. The test of _handle keeps a
    // null lParam from matching a frame without a window. The message still goes on to WForm
    // afterwards.
    if (message.message == WM_CAPTURECHANGED &&
        reinterpret_cast<HWND>(message.lParam) == _handle && _handle) {
      DrawFocusRect(_trackingRectangle, _lastPoint, true, nullptr, nullptr);
      _overDockArea = false;
    }
  }
  return WForm::ProcessMessage(message, result);
}

WBool WDockFloatingForm::DefaultProcess(const WMessage &message,
                                        WLong &result) {
  if (!_dockedWindow || !_handle)
    return WWindow::DefaultProcess(message, result);
  switch (message.message) {
  case WM_SIZING: {
    RECT *proposed = reinterpret_cast<RECT *>(message.lParam);
    if (!proposed)
      break;
    WSize border = Border(_handle);
    WSize minimum = _dockedWindow->GetDockedMinimumSize();
    WLong width = proposed->right - proposed->left - border.cx;
    WLong height = proposed->bottom - proposed->top - border.cy;
    if (width < minimum.cx + border.cx)
      width = minimum.cx + border.cx;
    if (height < minimum.cy + border.cy)
      height = minimum.cy + border.cy;
    WRect size = CalculateSize(VxRect(0, 0, width, height), false);
    // The edge or corner opposite the dragged one stays put, otherwise the frame would wander as
    // its size is adjusted. Dragging the left edge with right at 500 and a width of 180 sets left
    // to 320. The default case covers the right, bottom and bottom right grips, where the top left
    // corner is fixed.
    switch (message.wParam) {
    case WMSZ_LEFT:
    case WMSZ_BOTTOMLEFT:
      proposed->left = proposed->right - size.width;
      proposed->bottom = proposed->top + size.height;
      break;
    case WMSZ_TOP:
    case WMSZ_TOPRIGHT:
      proposed->top = proposed->bottom - size.height;
      proposed->right = proposed->left + size.width;
      break;
    case WMSZ_TOPLEFT:
      proposed->left = proposed->right - size.width;
      proposed->top = proposed->bottom - size.height;
      break;
    default:
      proposed->right = proposed->left + size.width;
      proposed->bottom = proposed->top + size.height;
      break;
    }
    // Never entirely off the screen.
    WRect screen = WApplication::GetScreenSize();
    // Each correction moves both opposite sides by the same amount, so the size is kept and one
    // pixel remains in reach. A right side of -19 shifts the frame by 20 to end at 1; on a screen
    // 1920 wide, a left side of 1950 goes back by 31 to 1919.
    if (proposed->right < 0) {
      proposed->left += 1 - proposed->right;
      proposed->right = 1;
    }
    if (proposed->bottom < 0) {
      proposed->top += 1 - proposed->bottom;
      proposed->bottom = 1;
    }
    if (proposed->left > screen.width) {
      proposed->right -= proposed->left - (screen.width - 1);
      proposed->left = screen.width - 1;
    }
    if (proposed->top > screen.height) {
      proposed->bottom -= proposed->top - (screen.height - 1);
      proposed->top = screen.height - 1;
    }
    // WM_SIZING expects TRUE once the rectangle has been changed.
    result = TRUE;
    return true;
  }
  case WM_GETMINMAXINFO: {
    MINMAXINFO *info = reinterpret_cast<MINMAXINFO *>(message.lParam);
    if (!info)
      break;
    WSize border = Border(_handle);
    WSize minimum = _dockedWindow->GetDockedMinimumSize();
    // Windows wants the minimum of the whole window, so the border is added to the docked window's
    // own minimum: 100 by 40 with a border of 8 by 27 gives 108 by 67.
    info->ptMinTrackSize.x = minimum.cx + border.cx;
    info->ptMinTrackSize.y = minimum.cy + border.cy;
    result = 0;
    return true;
  }
  case WM_NCLBUTTONDOWN:
    // The arrow cursor is required as well as the caption hit; with any other cursor the press
    // gets the default handling.
    if (message.wParam == HTCAPTION &&
        ::GetCursor() == ::LoadCursorA(nullptr, IDC_ARROW)) {
      // A drag of the caption is a dock drag from the floating state.
      _lastPoint = Point(static_cast<short>(LOWORD(message.lParam)),
                         static_cast<short>(HIWORD(message.lParam)));
      WRect client = GetClientRectangle(true);
      _trackingRectangle = client;
      WRect floating = CalculateSize(client, false);
      WRect outer = GetRectangle(true);
      floating.x = outer.x;
      floating.y = outer.y;
      // Keeps the computed size at the frame's present corner, for DrawFocusRect to use when no
      // dock target is hit.
      _floatingRectangle = floating;
      _trackingRectangle = outer;
      // Forces DrawFocusRect to measure the docked shapes again, since the window may have been
      // resized since the last drag.
      _verticalSize = _horizontalSize = NoRect();
      _dockedWindow->SetDocking(false);
      // The drag is only armed here. WantsDragMessage already reads this state and holds back the
      // form's own dragging.
      _dockedWindow->SetDockStarting(true);
      _dockedWindow->SetFocus(true);
      _dockedWindow->SetCapture(true);
      // Without the capture the docked window would miss the moves and the release, so the drag is
      // dropped at once.
      if (::GetCapture() != _dockedWindow->GetHandle()) {
        ::ReleaseCapture();
        _dockedWindow->SetDocking(false);
        _overDockArea = false;
      }
      // Leaves without reaching WWindow::DefaultProcess below, which the unhandled messages go to.
      return false;
    }
    break;
  default:
    break;
  }
  return WWindow::DefaultProcess(message, result);
}

// The docked window expects its own client coordinates, so the point is converted from the
// frame's. The event is changed in place: whoever reads it afterwards sees the converted values.
WBool WDockFloatingForm::LeftButtonUpHandler(WDockFloatingForm *,
                                             WMouseEventData *event) {
  if (!_dockedWindow || !event)
    return false;
  POINT p = {event->x, event->y};
  ::MapWindowPoints(_handle, _dockedWindow->GetHandle(), &p, 1);
  event->x = p.x;
  event->y = p.y;
  return _dockedWindow->DockLeftButtonUpHandler(_dockedWindow, event);
}

// Converts and forwards in the same way as LeftButtonUpHandler, again changing the event in place.
WBool WDockFloatingForm::MouseMoveHandler(WDockFloatingForm *,
                                          WMouseEventData *event) {
  if (!_dockedWindow || !event)
    return false;
  POINT p = {event->x, event->y};
  ::MapWindowPoints(_handle, _dockedWindow->GetHandle(), &p, 1);
  event->x = p.x;
  event->y = p.y;
  return _dockedWindow->DockMouseMoveHandler(_dockedWindow, event);
}

// The original source is passed on, so the docked window's handlers can tell which control asked
// for the text.
WBool WDockFloatingForm::NeedToolTipTextEventHandler(
    WWindow *source, WToolTipTextEventData *event) {
  if (!_dockedWindow)
    return false;
  return _dockedWindow->CallEventHandler(NeedToolTipTextEvent, source, event);
}

// The docked window is named as the sender instead of the frame, so its close handlers see the
// window they were registered for.
WBool WDockFloatingForm::CloseEventHandler(WForm *, WEventData *event) {
  if (!_dockedWindow)
    return false;
  return _dockedWindow->CallEventHandler(CloseEvent, _dockedWindow, event);
}

// Keyboard control of a drag, active only while the primary button is down. Enter drops the window
// at the last point and Escape cancels; other keys are left unhandled.
WBool WDockFloatingForm::KeyDownEventHandler(WDockFloatingForm *,
                                             WKeyPressEventData *event) {
  if (!_dockedWindow || !event || !GetButtonDown())
    return false;
  if (event->virtualKey == VK_RETURN) {
    WMouseEventData up;
    // _lastPoint is in screen coordinates, while LeftButtonUpHandler expects the frame's client
    // coordinates and converts them once more for the docked window.
    POINT p = {_lastPoint.x, _lastPoint.y};
    ::ScreenToClient(_handle, &p);
    up.x = p.x;
    up.y = p.y;
    LeftButtonUpHandler(this, &up);
  } else if (event->virtualKey == VK_ESCAPE) {
    // The field is cleared directly before the capture is released: ReleaseCapture sends
    // WM_CAPTURECHANGED at once, and code run by it must already find the drag over.
    VX_WINDOW_FIELD(_dockedWindow, _docking) = false;
    DrawFocusRect(_trackingRectangle, _lastPoint, true, nullptr, nullptr);
    if (_dockedWindow->GetHandle() &&
        ::GetCapture() == _dockedWindow->GetHandle())
      ::ReleaseCapture();
    _dockedWindow->SetDocking(false);
    // Cleared after the erase above, which needs the old value to repeat the same passes.
    _overDockArea = false;
  } else {
    return false;
  }
  event->result = 0;
  return true;
}

WBool WDockFloatingForm::SizeChangingEventHandler(WDockFloatingForm *,
                                                  WResizeEventData *event) {
  W_TRACE_SCOPE(
      "WBool WDockFloatingForm::SizeChangingEventHandler(WDockFloatingForm*, "
      "WResizeEventData*)");
  if (!_dockedWindow || !event || !_handle)
    return false;
  WLong width = event->width, height = event->height;
  // The proposal is for the whole frame, but CalculateSize takes the inner size and adds the
  // border back for a window inside: a width of 208 with a border of 8 asks for 200 and returns
  // 208. Zero or negative sizes are passed on as they are.
  if (width > 0 && height > 0) {
    WSize border = Border(_handle);
    width -= border.cx;
    height -= border.cy;
  }
  // Applied only to a window inside the frame: one docked in its strip keeps
  // its place.
  bool inside = _dockedWindow->GetHandle() &&
                ::GetParent(_dockedWindow->GetHandle()) == _handle;
  WRect size = CalculateSize(VxRect(0, 0, width, height), inside);
  if (_dockedWindow->GetHandle()) {
    RECT inner = {0, 0, 0, 0};
    ::GetWindowRect(_dockedWindow->GetHandle(), &inner);
    ::MapWindowPoints(nullptr, _handle, reinterpret_cast<POINT *>(&inner), 2);
    // Measured after CalculateSize, so that it reflects a size just applied, and converted to the
    // frame's client coordinates. ResizeEventHandler uses its width and height.
    _innerRectangle = VxRect(inner.left, inner.top, inner.right - inner.left,
                           inner.bottom - inner.top);
  }
  WDockPosition p = _dockedWindow->GetDockedPosition();
  if (_dockedWindow->GetDockedParent() && OnEdge(p)) {
    // The offset runs along the row and the 3 leaves room for the gap that CalculateSize adds: an
    // offset of 40 at the top places the window at (40, 3), at the left at (3, 40).
    WInt offset = VX_WINDOW_FIELD(_dockedWindow, _rowOffset);
    if (inside)
      _dockedWindow->Move(Across(p) ? Point(offset, 3) : Point(3, offset),
                          false);
    if (VX_WINDOW_FIELD(_dockedWindow, _floatingForm) == this) {
      // Only the thickness is dictated here; the length along the edge stays as proposed.
      if (Across(p))
        event->height = size.height + 6;
      else
        event->width = size.width + 6;
    }
  } else {
    event->width = size.width;
    event->height = size.height;
  }
  return true;
}

// Second half of a resize: fits the docked window into the client corner with the size stored by
// SizeChangingEventHandler, which therefore has to run first. A window that has moved to another
// parent is left alone.
WBool WDockFloatingForm::ResizeEventHandler(WDockFloatingForm *,
                                            WResizeEventData *) {
  if (_dockedWindow && _dockedWindow->GetHandle() && _handle &&
      ::GetParent(_dockedWindow->GetHandle()) == _handle)
    _dockedWindow->Move(
        VxRect(0, 0, _innerRectangle.width, _innerRectangle.height), true);
  return false;
}
