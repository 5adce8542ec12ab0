// The control base: the parent's control list, the font and colours of a new control's window,
// dialog items taken over as controls, colours of a control's own children, the dialog group walk,
// input redirection of child windows, the data-exchange hooks and the one-time start of the
// common-controls library.
#include <vexmol/wcontrol.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwinevent.hpp>

#include <commctrl.h>

#include "windows/wwinimpl.hpp"

// Ties a control object to its parent's control list and to the life of its window. MakeWindow and
// LoadWindow enter the control in the list through SetParent and then create a window or take over
// a dialog item; the destroy event takes it out again, and _unlistedByDestroy records that so no
// second removal follows. A detach can be put off until WM_NCDESTROY, which _detachAtNcDestroy
// tracks through DetachFromWindow, ProcessMessage, MakeWindow and the destructor. Apart from this,
// RedirectChildInput swaps window procedures so that child windows hand their mouse and key input
// to the control.
W_CLASS_IMPLEMENT(WControl, WWindow)

namespace {
WBool g_commonControlsInitialized = false;
// Doubles as the mark of a child that is already redirected: RedirectChildInput compares a child's
// current procedure with it.
WNDPROC g_childInputProc = nullptr;
// Window property on a redirected child that holds the procedure it had before, for ChildInputProc
// to call.
const char kChildAttachProperty[] = "VexmolChildAttach";
// WM_KEYDOWN to WM_SYSDEADCHAR plus the one after it (0x0108).
const UINT kLastKeyMessage = 0x0108;
}  // namespace

const WEventHandlerList WControl::DefaultHandlerList[] = {
    {ControlColorEvent, W_EVENT_HANDLER(&WControl::ControlColorEventHandler), nullptr, nullptr},
    {DestroyEvent, W_EVENT_HANDLER(&WControl::DestroyEventHandler), nullptr, nullptr},
    {NullEvent, nullptr, nullptr, nullptr}};

WControl::WControl()
    : WWindow(nullptr, nullptr),
      _ddxModified(nullptr),
      _unlistedByDestroy(false),
      _detachAtNcDestroy(false) {
  W_TRACE_SCOPE("WControl::WControl()");
  SetBackColor(WColor(WColorNone));
  SetForeColor(WColor(WColorNone));
  SetDragMode(WDMPlain);
  SetEventHandlerList(DefaultHandlerList, nullptr);
}

WControl::~WControl() {
  W_TRACE_SCOPE("WControl::~WControl()");
  // The window goes while the object is still a control, so that a detach that has to wait
  // for WM_NCDESTROY still can.
  if (_handle && (_flags & VxWindowDestroyOnDelete)) Destroy();
  // Destroy may have left the detach pending. The base method is named explicitly because the
  // override could put it off again, and the object is about to go.
  if (_detachAtNcDestroy) {
    _detachAtNcDestroy = false;
    WWindow::DetachFromWindow();
  }
  if (_parent && !_unlistedByDestroy) _parent->RemoveControl(this);
}

// Moves the control between parents' lists, but just when the parent really changes. With the same
// parent the lists and _unlistedByDestroy stay as they are, which is why MakeWindow and LoadWindow
// add an unlisted control back themselves.
WBool WControl::SetParent(const WWindow* parent) {
  W_TRACE_SCOPE("WBool WControl::SetParent(const WWindow*)");
  // Read before the base call, which may replace _parent.
  WWindow* old = _parent;
  WBool done = WWindow::SetParent(parent);
  if (done && parent != old) {
    if (old && !_unlistedByDestroy) old->RemoveControl(this);
    if (parent) const_cast<WWindow*>(parent)->AddControl(this);
    _unlistedByDestroy = false;
  }
  return done;
}

WBool WControl::MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) {
  W_TRACE_SCOPE(
      "WBool WControl::MakeWindow(WWindow*, WUInt, const char*, "
      "const char*, const WRect&, WStyle, "
      "WStyle, void*)");
  // A window whose WM_NCDESTROY never came back through the library is gone all the same.
  if (_detachAtNcDestroy && _handle && !::IsWindow(_handle)) {
    _detachAtNcDestroy = false;
    WWindow::DetachFromWindow();
  }
  SetParent(parent);
  // A window destroyed before took the control out of this parent's list.
  if (_unlistedByDestroy && parent && parent == _parent) parent->AddControl(this);
  _unlistedByDestroy = false;
  WBool made = WWindow::MakeWindow(parent, id, className, text, rectangle, style, extendedStyle,
                                   createParameter);
  // The font and colour steps must not replace the reason of a failure.
  DWORD reason = made ? 0 : ::GetLastError();
  // The new window starts with the parent's font; the last argument of WM_SETFONT asks for an
  // immediate redraw.
  if (parent && _handle) {
    WFont font = parent->GetFont();
    ::SendMessageA(_handle, WM_SETFONT, reinterpret_cast<WPARAM>(font.GetHandle()), 1);
  }
  // Copies first: the setters replace the stored colours.
  WColor back = _backColor ? *_backColor : WColor();
  WColor fore = _foreColor ? *_foreColor : WColor();
  // The stored colours are set once more because now there is a window to take them. A colour that
  // was not stored becomes a default WColor.
  SetBackColor(back);
  SetForeColor(fore);
  if (!made) ::SetLastError(reason);
  return made;
}

// Takes over an item that the parent's dialog already contains instead of creating a window. It
// returns false without a parent, a parent window or a matching item, but by then the control may
// already be in the parent's list and carry the requested ID.
WBool WControl::LoadWindow(WWindow* parent, const WResourceID& id, const WModule*) {
  W_TRACE_SCOPE(
      "WBool WControl::LoadWindow(WWindow*, const WResourceID&, "
      "const WModule*)");
  SetParent(parent);
  if (_unlistedByDestroy && parent && parent == _parent) parent->AddControl(this);
  _unlistedByDestroy = false;
  if (!parent) return false;
  SetWindowID(static_cast<WUInt>(id.GetIDAsInt()));
  HWND dialog = parent->GetHandle();
  if (!dialog) return false;
  HWND item = ::GetDlgItem(dialog, id.GetIDAsInt());
  if (!item) return false;
  AttachToWindow(item, true, true);
  SetWindowID(static_cast<WUInt>(::GetDlgCtrlID(item)));
  // The item was created along with its dialog, before this object was attached, so the create
  // event is raised by hand.
  WCreateEventData record;
  CallEventHandler(CreateEvent, this, &record, nullptr, 0);
  return true;
}

WBool WControl::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  return WWindow::ProcessCommand(id, code, info, result);
}

WBool WControl::ProcessMessage(const WMessage& message, WLong& result) {
  if (!_detachAtNcDestroy || message.message != WM_NCDESTROY)
    return WWindow::ProcessMessage(message, result);
  // The base handles the message first, while the object is still attached. WM_NCDESTROY is the
  // last message a window gets, so the postponed detach is carried out straight after it.
  WBool handled = WWindow::ProcessMessage(message, result);
  _detachAtNcDestroy = false;
  WWindow::DetachFromWindow();
  return handled;
}

WWindowHandle WControl::DetachFromWindow() {
  W_TRACE_SCOPE("WWindowHandle WControl::DetachFromWindow()");
  // During destruction another procedure may sit on top of the library's and still forward
  // messages to it. The object then stays attached, the handle is returned as usual, and
  // ProcessMessage finishes the detach at WM_NCDESTROY.
  if ((_flags & VxWindowDestroying) && _handle && _installedProcedure && _previousProcedure &&
      ::IsWindow(_handle) &&
      reinterpret_cast<WNDPROC>(::GetWindowLongA(_handle, GetTargetOffset())) !=
          _installedProcedure) {
    _detachAtNcDestroy = true;
    return _handle;
  }
  _detachAtNcDestroy = false;
  return WWindow::DetachFromWindow();
}

// The base control has no data to exchange, so both directions simply succeed; derived controls
// supply their own.
WBool WControl::DDxIn() { return true; }

WBool WControl::DDxOut() { return true; }

// Equality means the same window ID, so two controls with ID 100 under different parents compare
// equal.
int WControl::operator==(const WControl& other) const {
  return GetWindowID() == other.GetWindowID() ? 1 : 0;
}

// Writes through to a flag that lives outside the control. Without one the call returns false, and
// GetDDxModified reports false as well.
WBool WControl::SetDDxModified(WBool modified) {
  if (!_ddxModified) return false;
  *_ddxModified = modified;
  return true;
}

WBool WControl::GetDDxModified() const { return _ddxModified ? *_ddxModified : false; }

WBool WControl::SetTabStop(WBool on) {
  W_TRACE_SCOPE("WBool WControl::SetTabStop(WBool)");
  WStyle style = GetStyle();
  SetStyle(on ? (style | WS_TABSTOP) : (style & ~static_cast<WStyle>(WS_TABSTOP)));
  return true;
}

WBool WControl::GetTabStop() const { return (GetStyle() & WS_TABSTOP) != 0; }

// WS_GROUP marks the first control of a group, which runs up to the next control with that style.
// Changing it therefore also changes which controls GetNextControlInGroup walks through.
WBool WControl::SetTabGroup(WBool on) {
  W_TRACE_SCOPE("WBool WControl::SetTabGroup(WBool)");
  WStyle style = GetStyle();
  SetStyle(on ? (style | WS_GROUP) : (style & ~static_cast<WStyle>(WS_GROUP)));
  return true;
}

WBool WControl::GetTabGroup() const { return (GetStyle() & WS_GROUP) != 0; }

// Returns null unless the parent is a WForm and the neighbour found is a WControl object.
WControl* WControl::GetNextControlInGroup() const {
  W_TRACE_SCOPE("WControl* WControl::GetNextControlInGroup() const");
  WWindow* parent = GetParent();
  if (!parent || !parent->IsDerivedFrom(WForm::ClassID())) return nullptr;
  // TRUE asks the system for the preceding control of the group. The walk wraps round, so a
  // control alone in its group gets itself back, which the test below turns into null.
  HWND previous = ::GetNextDlgGroupItem(parent->GetHandle(), _handle, TRUE);
  WWindow* object = FindWindowA(previous);
  if (!object || object == this || !object->IsDerivedFrom(WControl::ClassID())) return nullptr;
  return static_cast<WControl*>(object);
}

// Calls the library's start once per process; later calls just return true.
WBool WControl::InitializeCommonControls() {
  W_TRACE_SCOPE("WBool WControl::InitializeCommonControls()");
  if (!g_commonControlsInitialized) {
    ::InitCommonControls();
    g_commonControlsInitialized = true;
  }
  return g_commonControlsInitialized;
}

// ---- colours and destruction -------------------------------------------------------------

WBool WControl::ControlColorEventHandler(WControl*, WMessageEventData* event) {
  W_TRACE_SCOPE(
      "WBool WControl::ControlColorEventHandler(WControl*, "
      "WMessageEventData*)");
  const WMessage& message = event->message;
  // The default answer comes first, so its result stands when no brush is chosen below.
  WBool handled = DefaultProcess(message, event->result);
  HDC device = reinterpret_cast<HDC>(message.wParam);
  WWindow* child = FindWindowA(reinterpret_cast<HWND>(message.lParam));
  HBRUSH brush = nullptr;
  // A child with an object of its own picks its own colours; wParam carries its device context and
  // lParam its window.
  if (child) {
    if (child->SelectControlColors(device, &brush, false, false)) {
      event->result = reinterpret_cast<WLong>(brush);
      handled = true;
    }
  } else if (message.message != WM_CTLCOLORSCROLLBAR) {
    // A child that is a plain window takes this control's colours. Scroll bars are left out and
    // keep the default answer.
    if (SelectControlColors(device, &brush, false, false)) {
      event->result = reinterpret_cast<WLong>(brush);
      handled = true;
    }
  }
  return handled;
}

WBool WControl::DestroyEventHandler(WControl*, WEventData*) {
  W_TRACE_SCOPE("WBool WControl::DestroyEventHandler(WControl*, WEventData*)");
  if (_parent && !_unlistedByDestroy) {
    _parent->RemoveControl(this);
    // Keeps the destructor and SetParent from removing the control a second time.
    _unlistedByDestroy = true;
  }
  return false;
}

// ---- input redirection -------------------------------------------------------------------

WBool WControl::RedirectChildInput() {
  W_TRACE_SCOPE("WBool WControl::RedirectChildInput()");
  if (!g_childInputProc) g_childInputProc = &WControl::ChildInputProc;
  if (!_handle) return true;
  WNDPROC library = &WWindowProc;
  if (reinterpret_cast<WNDPROC>(::GetWindowLongA(_handle, GWL_WNDPROC)) == library) {
    ::SetWindowLongA(_handle, GWL_WNDPROC,
                     reinterpret_cast<LONG>(&WControl::HitTestTransparentProc));
    // Detaching puts the system's procedure back only when it finds the one installed here.
    if (_installedProcedure == library) _installedProcedure = &WControl::HitTestTransparentProc;
  }
  for (HWND child = ::GetWindow(_handle, GW_CHILD); child;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    WNDPROC current = reinterpret_cast<WNDPROC>(::GetWindowLongA(child, GWL_WNDPROC));
    // Hooking a child twice would store ChildInputProc as its own predecessor, and the procedure
    // would then call itself without end. For a new child the property is written before the
    // procedure is swapped, so the first message already finds it.
    if (current == g_childInputProc) continue;
    ::SetPropA(child, kChildAttachProperty, reinterpret_cast<HANDLE>(current));
    ::SetWindowLongA(child, GWL_WNDPROC, reinterpret_cast<LONG>(g_childInputProc));
  }
  return true;
}

// Passes mouse and key messages to the parent unchanged, so mouse coordinates stay relative to the
// child. WM_LBUTTONDOWN (0x0201) lies within the mouse range and goes to the parent; WM_MOUSEWHEEL
// (0x020A) lies just past its end and goes to the child's previous procedure.
LRESULT CALLBACK WControl::ChildInputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK) ||
      (message >= WM_KEYFIRST && message <= kLastKeyMessage))
    return ::SendMessageA(::GetParent(window), message, wParam, lParam);
  // Makes the system offer the mouse to the window underneath in the same thread, here the parent.
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  WNDPROC previous = reinterpret_cast<WNDPROC>(::GetPropA(window, kChildAttachProperty));
  if (!previous) return ::DefWindowProcA(window, message, wParam, lParam);
  return ::CallWindowProcA(previous, window, message, wParam, lParam);
}

// Stands in for the library's procedure on the control itself, so the mouse falls through to
// whatever lies below it while other messages are handled as before.
LRESULT CALLBACK WControl::HitTestTransparentProc(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return WWindowProc(window, message, wParam, lParam);
}
