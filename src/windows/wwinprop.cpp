// Window properties: visibility, text, position and size, colours and font, painting, focus,
// capture and cursor, help, z-order and placement, names and data, messages.
#include <vexmol/wapplication.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wregion.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>

#include "windows/wwinimpl.hpp"

namespace {
// A RECT holds edges where a WRect holds a size: x 10 with width 30 gives left 10 and right 40.
// The right and bottom edges are exclusive, as the system's rectangle calls expect.
RECT ToRECT(const WRect& rectangle) {
  RECT r = {rectangle.x, rectangle.y, rectangle.x + rectangle.width,
            rectangle.y + rectangle.height};
  return r;
}
}  // namespace

// ---- visibility, enabling, text ------------------------------------------------------------

WBool WWindow::SetVisible(WBool visible) {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::SetVisible(WBool)");
  // A floating form is hidden before the window and shown after it. It is shown only while the
  // docked position is WDPFloating, but hidden whatever that position is.
  WWindow* floating = VxFloatingWindow(_floatingForm);
  WBool answer = true;
  if (floating && !visible) answer = floating->SetVisible(false);
  // ShowWindow returns the earlier visibility, not success, so it does not enter the answer.
  // Without a handle only the style bit can be changed.
  if (_handle)
    ::ShowWindow(_handle, visible ? SW_SHOW : SW_HIDE);
  else
    ChangeStyle(WS_VISIBLE, visible, false);
  if (floating && visible && GetDockedPosition() == WDPFloating)
    answer = floating->SetVisible(true) && answer;
  return answer;
}

WBool WWindow::GetVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }

// Differs from GetVisible, which reads this window's own style bit: the system answers true only
// when the parents are visible too.
WBool WWindow::IsVisible() { return ::IsWindowVisible(_handle) != FALSE; }

WBool WWindow::SetEnabled(WBool enabled) {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::SetEnabled(WBool)");
  // EnableWindow returns the earlier state, not success, hence the plain true. Without a handle
  // the request goes into the style, with the sense reversed because the bit means disabled.
  if (_handle) {
    ::EnableWindow(_handle, enabled);
    return true;
  }
  return ChangeStyle(WS_DISABLED, !enabled, false);
}

WBool WWindow::GetEnabled() const { return (GetStyle() & WS_DISABLED) == 0; }

WBool WWindow::IsEnabled() { return ::IsWindowEnabled(_handle) != FALSE; }

WBool WWindow::SetText(const WString& text) {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::SetText(const WString&)");
  return ::SetWindowTextA(_handle, text.GetAnsiText()) != FALSE;
}

WString WWindow::GetText() const {
  VX_WINDOW_TRACE_SCOPE("WString WWindow::GetText() const");
  // The length includes the terminator. Text of up to 99 characters fits the local buffer; 100
  // characters need 101 bytes and take the heap.
  WUInt length = GetTextLength() + 1;
  char local[100];
  char* buffer = local;
  if (length > sizeof(local)) buffer = static_cast<char*>(WMemory::Allocate(length, true));
  // Leaves an empty string if the system call writes nothing.
  buffer[0] = 0;
  ::GetWindowTextA(_handle, buffer, static_cast<int>(length));
  buffer[length - 1] = 0;
  // The string must be built before the heap buffer is freed.
  WString text(buffer);
  if (buffer != local) WMemory::Deallocate(buffer, true);
  return text;
}

WUInt WWindow::GetTextLength() const { return static_cast<WUInt>(::GetWindowTextLengthA(_handle)); }

// ---- position and size -------------------------------------------------------------------

WRect WWindow::GetRectangle(WBool screen) const {
  RECT outer = {0, 0, 0, 0};
  ::GetWindowRect(_handle, &outer);
  POINT origin = {outer.left, outer.top};
  if (!screen) {
    HWND parent = ::GetParent(_handle);
    if (parent && FindWindowA(parent)) ::ScreenToClient(parent, &origin);
  }
  WRect rectangle;
  rectangle.x = origin.x;
  rectangle.y = origin.y;
  rectangle.width = outer.right - outer.left;
  rectangle.height = outer.bottom - outer.top;
  return rectangle;
}

WBool WWindow::SetRectangle(const WRect& rectangle, WBool repaint) {
  return Move(rectangle, repaint);
}

// A child window's rectangle is taken relative to the parent's client area, any other window's in
// screen coordinates. GetRectangle(!IsChild(this)) delivers that form, so its result can be
// changed and passed back here.
WBool WWindow::Move(const WRect& rectangle, WBool repaint) {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::Move(const WRect&, WBool)");
  return ::MoveWindow(_handle, rectangle.x, rectangle.y, rectangle.width, rectangle.height,
                      repaint) != FALSE;
}

WBool WWindow::Move(const WPoint& point, WBool update) {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::Move(const WPoint&, WBool)");
  // The flags make the system ignore the null insert-after window and the zero size, so only the
  // position changes.
  WBool moved =
      ::SetWindowPos(_handle, nullptr, point.x, point.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE) != FALSE;
  if (update) ::UpdateWindow(_handle);
  return moved;
}

namespace {
// Chooses the coordinate system for the edge getters and setters below: parent coordinates for a
// child, screen coordinates otherwise.
inline WBool IsChild(const WWindow* window) { return (window->GetStyle() & WS_CHILD) != 0; }
}  // namespace

WInt WWindow::GetLeft() const { return GetRectangle(!IsChild(this)).x; }
WInt WWindow::GetTop() const { return GetRectangle(!IsChild(this)).y; }
WInt WWindow::GetWidth() const { return GetRectangle(!IsChild(this)).width; }
WInt WWindow::GetHeight() const { return GetRectangle(!IsChild(this)).height; }

// Reads the current rectangle to keep the other coordinate. A child at 40, 30 in its parent moves
// to 10, 30 for left 10; with screen coordinates it would also jump down by the parent's offset.
WBool WWindow::SetLeft(const WInt& left, WBool update) {
  WRect rectangle = GetRectangle(!IsChild(this));
  WPoint point;
  point.x = left;
  point.y = rectangle.y;
  return Move(point, update);
}

WBool WWindow::SetTop(const WInt& top, WBool update) {
  WRect rectangle = GetRectangle(!IsChild(this));
  WPoint point;
  point.x = rectangle.x;
  point.y = top;
  return Move(point, update);
}

// The size setters go through the rectangle form of Move, since the point form leaves the size
// alone.
WBool WWindow::SetWidth(const WInt& width, WBool repaint) {
  WRect rectangle = GetRectangle(!IsChild(this));
  rectangle.width = width;
  return Move(rectangle, repaint);
}

WBool WWindow::SetHeight(const WInt& height, WBool repaint) {
  WRect rectangle = GetRectangle(!IsChild(this));
  rectangle.height = height;
  return Move(rectangle, repaint);
}

WRect WWindow::GetClientRectangle(WBool screen) const {
  RECT client = {0, 0, 0, 0};
  ::GetClientRect(_handle, &client);
  // A client rectangle starts at 0, 0 in its own coordinates, so without screen the result carries
  // just a size. Only the origin is converted; the size is taken from the unconverted edges.
  POINT origin = {client.left, client.top};
  if (screen) ::ClientToScreen(_handle, &origin);
  WRect rectangle;
  rectangle.x = origin.x;
  rectangle.y = origin.y;
  rectangle.width = client.right - client.left;
  rectangle.height = client.bottom - client.top;
  return rectangle;
}

// A null window on either side stands for the screen. The system call's result is the packed
// offset, which can be 0 for windows at the same origin, so it is not used as a success value.
WBool WWindow::MapWindowPoint(WWindow* from, WWindow* to, WPoint& point) {
  POINT p = {point.x, point.y};
  ::MapWindowPoints(from ? from->GetHandle() : nullptr, to ? to->GetHandle() : nullptr, &p, 1);
  point.x = p.x;
  point.y = p.y;
  return true;
}

// The base version accepts the proposed rectangle unchanged and, when asked, moves the window
// there at once.
WRect WWindow::CalculateSize(const WRect& rectangle, WBool move) {
  if (move) Move(rectangle, true);
  return rectangle;
}

WSize WWindow::GetDockedMinimumSize() const {
  WSize size;
  size.cx = size.cy = 0;
  return size;
}

WBool WWindow::AdjustFloatingFormStyle(WStyle&, WStyle&) { return false; }

// ---- colours and font --------------------------------------------------------------------

WBool WWindow::SetBackColor(const WColor& color) {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::SetBackColor(const WColor&)");
  delete _backColor;
  _backColor = new WColor(color);
  // An existing brush object is given the new colour in place, so a pointer to it stays valid
  // across colour changes.
  if (_backBrush)
    _backBrush->Create(color, WBPSolid);
  else
    _backBrush = new WBrush(color, WBPSolid);
  // The handle is tested first because InvalidateRect with a null window repaints all windows on
  // the screen. Erasing is requested here because the background itself changed; SetForeColor
  // leaves it out.
  if (_handle) Invalidate(true);
  return true;
}

WColor WWindow::GetBackColor() const { return _backColor ? WColor(*_backColor) : WColor(); }

WBool WWindow::SetForeColor(const WColor& color) {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::SetForeColor(const WColor&)");
  delete _foreColor;
  _foreColor = new WColor(color);
  if (_handle) Invalidate(false);
  return true;
}

WColor WWindow::GetForeColor() const { return _foreColor ? WColor(*_foreColor) : WColor(); }

WBool WWindow::SetFont(const WFont& font, WBool redraw) {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::SetFont(const WFont&, WBool)");
  WBool relayout = redraw && GetValid();
  WRect rectangle;
  // Some controls resize themselves when their font changes. The rectangle is taken in parent
  // coordinates before the change and set again at the end, so the layout holds.
  if (relayout) rectangle = GetRectangle(false);
  // The control lets go of the old font before that font is deleted below.
  if (_handle) ::SendMessageA(_handle, WM_SETFONT, 0, FALSE);
  // Copied before the old font is deleted, so the argument may refer to this window's own font.
  WFont* copy = new WFont(font);
  delete _font;
  _font = copy;
  if (_handle)
    ::SendMessageA(_handle, WM_SETFONT, reinterpret_cast<WPARAM>(_font->GetHandle()), TRUE);
  if (relayout) SetRectangle(rectangle, true);
  return true;
}

// The nearest font wins, starting with this window and going up through the parents. If none has
// one, the font the control reports is used, or the system font when it reports null. That result
// is stored in this window, so the next call ends at the first step.
WFont WWindow::GetFont() {
  VX_WINDOW_TRACE_SCOPE("WFont WWindow::GetFont()");
  for (const WWindow* window = this; window; window = window->GetParent())
    if (window->_font) return WFont(*window->_font);
  HFONT used =
      GetValid() ? reinterpret_cast<HFONT>(::SendMessageA(_handle, WM_GETFONT, 0, 0)) : nullptr;
  _font = used ? new WFont(used, false) : new WFont(WFSSystem);
  return WFont(*_font);
}

// ---- painting and updating ---------------------------------------------------------------

WBool WWindow::Invalidate(WBool erase) {
  return ::InvalidateRect(_handle, nullptr, erase) != FALSE;
}

// The rectangle is in client coordinates. The area is only marked; it is painted with a later
// WM_PAINT, or at once through Update.
WBool WWindow::Invalidate(const WRect& rectangle, WBool erase) {
  RECT r = ToRECT(rectangle);
  return ::InvalidateRect(_handle, &r, erase) != FALSE;
}

WBool WWindow::Invalidate(const WRegion& region, WBool erase) {
  return ::InvalidateRgn(_handle, region.handle, erase) != FALSE;
}

WBool WWindow::Validate() { return ::ValidateRect(_handle, nullptr) != FALSE; }

WBool WWindow::Validate(const WRect& rectangle) {
  RECT r = ToRECT(rectangle);
  return ::ValidateRect(_handle, &r) != FALSE;
}

WBool WWindow::Validate(const WRegion& region) {
  return ::ValidateRgn(_handle, region.handle) != FALSE;
}

// UpdateWindow sends WM_PAINT only when something is marked for repainting. With invalidate false,
// a window with nothing marked is therefore not painted.
WBool WWindow::Update(WBool invalidate) {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::Update(WBool)");
  if (!_handle) return false;
  if (invalidate) ::InvalidateRect(_handle, nullptr, TRUE);
  ::UpdateWindow(_handle);
  return true;
}

WBool WWindow::SetPainting(WBool painting, WBool invalidate, WBool update) {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::SetPainting(WBool, WBool, WBool)");
  // The flag follows the message because the system offers no query for the redraw state;
  // GetPainting answers from the flag.
  if (!_handle) return false;
  ::SendMessageA(_handle, WM_SETREDRAW, painting, 0);
  if (painting)
    _flags &= ~VxWindowPaintingOff;
  else
    _flags |= VxWindowPaintingOff;
  // Drawing missed while painting was off is not made up by switching it on, so the window must be
  // marked. Update(true) does the marking itself, which is why the two cases are kept apart.
  if (painting && invalidate && !update) ::InvalidateRect(_handle, nullptr, TRUE);
  if (painting && update) Update(true);
  return true;
}

WBool WWindow::GetPainting() const { return (_flags & VxWindowPaintingOff) == 0; }

// ---- focus, capture, cursor --------------------------------------------------------------

WWindow* WWindow::GetFocusWindow() { return FindWindowA(::GetFocus()); }

// The system reports the focus of the calling thread only, so the question must come from the
// thread that owns the window.
WBool WWindow::GetFocus() const { return FindWindowA(::GetFocus()) == this; }

// Passing false leaves the thread without a focus window; it does not hand the focus to another
// one.
WBool WWindow::SetFocus(WBool focus) {
  ::SetFocus(focus ? _handle : nullptr);
  return true;
}

WBool WWindow::GetCapture() const { return FindWindowA(::GetCapture()) == this; }

// Passing false releases the calling thread's capture even if a different window holds it.
WBool WWindow::SetCapture(WBool capture) {
  if (capture)
    ::SetCapture(_handle);
  else
    ::ReleaseCapture();
  return true;
}

WBool WWindow::ClipMouse(const WRect& rectangle, WBool screen) {
  RECT r = ToRECT(rectangle);
  // ClipCursor takes screen coordinates. The RECT is converted as two points, its top left and
  // bottom right corners, hence the count of 2.
  if (!screen) ::MapWindowPoints(_handle, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return ::ClipCursor(&r) != FALSE;
}

WBool WWindow::UnClipMouse() { return ::ClipCursor(nullptr) != FALSE; }

WCursor WWindow::SetCursor(const WCursor& cursor, WBool keep) {
  VX_WINDOW_TRACE_SCOPE("WCursor WWindow::SetCursor(const WCursor&, WBool)");
  HCURSOR previous = ::SetCursor(cursor.GetHandle());
  // The kept cursor is the new one: WM_SETCURSOR shows it again.
  if (keep) _cursor = cursor.GetHandle();
  // The system returns null when no cursor was shown before. With keep only the handle was stored
  // above, so it must stay valid for as long as the window uses it.
  if (previous) return WCursor(previous, false);
  return WCursor(static_cast<WStockCursor>(0));
}

// The icon belongs to the window class, so the change also reaches other windows of the same
// class.
void WWindow::SetClassIcon(const WResourceID& id) {
  VX_WINDOW_TRACE_SCOPE("void WWindow::SetClassIcon(const WResourceID&)");
  HICON icon = ::LoadIconA(WApplication::GetExecutableModule()->GetHandle(), id.GetID());
  ::SetClassLongA(_handle, GCL_HICON, reinterpret_cast<LONG>(icon));
}

// ---- help, z-order, placement ------------------------------------------------------------

WBool WWindow::SetHelpID(WULong id) { return ::SetWindowContextHelpId(_handle, id) != FALSE; }

WULong WWindow::GetHelpID() const { return ::GetWindowContextHelpId(_handle); }

// Sends the window the message that a help request by key would bring, with its own ID and
// context. The mouse position is given as 0, 0, not the real one.
WBool WWindow::InvokeHelp() const {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::InvokeHelp() const");
  HELPINFO info = {};
  info.cbSize = sizeof(HELPINFO);
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = static_cast<int>(GetWindowID());
  info.hItemHandle = _handle;
  info.dwContextId = GetHelpID();
  info.MousePos.x = info.MousePos.y = 0;
  return ::SendMessageA(_handle, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

// Counts siblings from the top, which is 0. The same 0 is returned without a handle, so it does
// not prove that the window is on top.
WUInt WWindow::GetZOrder() const {
  if (!_handle) return 0;
  WUInt position = 0;
  for (HWND w = ::GetWindow(_handle, GW_HWNDFIRST); w; w = ::GetWindow(w, GW_HWNDNEXT), ++position)
    if (w == _handle) return position;
  return 0;
}

WBool WWindow::SetZOrder(WUInt position) {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::SetZOrder(WUInt)");
  if (!GetValid()) return false;
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE;
  if (position == 0) return ::SetWindowPos(_handle, HWND_TOP, 0, 0, 0, 0, flags) != FALSE;
  HWND target = ::GetWindow(_handle, GW_HWNDFIRST);
  // Stops at the window with index position - 1, behind which this one is inserted. For position 3
  // the loop takes two steps, from index 0 to index 2. Running out of siblings makes the call fail
  // without moving anything.
  for (WUInt count = 1; target && count < position; ++count)
    target = ::GetWindow(target, GW_HWNDNEXT);
  if (!target) return false;
  // A window cannot be inserted behind itself.
  if (target == _handle) return true;
  return ::SetWindowPos(_handle, target, 0, 0, 0, 0, flags) != FALSE;
}

WBool WWindow::BringToTop() { return ::BringWindowToTop(_handle) != FALSE; }

WBool WWindow::GetAlwaysOnTop() const { return (_flags & VxWindowAlwaysOnTop) != 0; }

// Only records the wish in the flags; unlike SetTopmost it does not touch the z-order here.
WBool WWindow::SetAlwaysOnTop(WBool onTop) {
  if (onTop)
    _flags |= VxWindowAlwaysOnTop;
  else
    _flags &= ~VxWindowAlwaysOnTop;
  return true;
}

WBool WWindow::GetTopmost() const { return (_flags & VxWindowTopmost) != 0; }

WBool WWindow::SetTopmost(WBool topmost) {
  // GetTopmost answers from this flag, not from the window's extended style.
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::SetTopmost(WBool)");
  if (topmost)
    _flags |= VxWindowTopmost;
  else
    _flags &= ~VxWindowTopmost;
  return ::SetWindowPos(_handle, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE) != FALSE;
}

WWindow* WWindow::GetOwner() const { return FindWindowA(::GetWindow(_handle, GW_OWNER)); }

// ---- names, data, menus, tooltip, messages -----------------------------------------------

WBool WWindow::SetName(const WString& name) {
  if (_name)
    *_name = name;
  else
    _name = new WString(name);
  return true;
}

WString WWindow::GetName() const { return _name ? WString(*_name) : WString(); }

// Only the pointer is stored, and a replaced one is not freed here. SetPopup and SetToolTip work
// the same way.
WBool WWindow::SetUserData(void* data) {
  _userData = data;
  return true;
}

void* WWindow::GetUserData() const { return _userData; }

WBool WWindow::SetPopup(WPopupMenu* popup) {
  _popup = popup;
  return true;
}

WPopupMenu* WWindow::GetPopup() { return _popup; }

WBool WWindow::SetToolTip(WToolTip* tooltip) {
  _tooltip = tooltip;
  return true;
}

WToolTip* WWindow::GetToolTip() const { return _tooltip; }

WBool WWindow::SetToolTipText(const WString& text) {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::SetToolTipText(const WString&)");
  if (_tooltipText)
    *_tooltipText = text;
  else
    _tooltipText = new WString(text);
  // The text must be stored by now, because CreateToolTip reads it from the member. Empty text
  // does not create a control.
  if (!text.GetEmpty() && !_tooltip) return CreateToolTip();
  return true;
}

WString WWindow::GetToolTipText() const {
  return _tooltipText ? WString(*_tooltipText) : WString();
}

// Asks DefaultProcess directly instead of sending the message to the window. The answer is 0 if no
// result is set.
WULong WWindow::GetDialogCode() {
  VX_WINDOW_TRACE_SCOPE("WULong WWindow::GetDialogCode()");
  WMessage message(WM_GETDLGCODE, 0, 0);
  WLong result = 0;
  DefaultProcess(message, result);
  return static_cast<WULong>(result);
}

// The leading :: picks the system function over this method of the same name. Sending waits for
// the window's result, while PostMessageA below reports only whether the message was queued.
WLong WWindow::SendMessageA(const WMessage& message) const {
  return static_cast<WLong>(
      ::SendMessageA(_handle, message.message, message.wParam, message.lParam));
}

WLong WWindow::PostMessageA(const WMessage& message) const {
  return static_cast<WLong>(
      ::PostMessageA(_handle, message.message, message.wParam, message.lParam));
}
