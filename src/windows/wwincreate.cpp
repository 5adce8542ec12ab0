// Window creation, the style cache, re-creation and destruction.
#include <vexmol/wapplication.hpp>
#include <vexmol/wcontrol.hpp>
#include <vexmol/werror.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>

#include "vxinternal.hpp"
#include "windows/wwinimpl.hpp"

namespace {
const char kWindowClassName[] = "WWindowClass";
volatile LONG g_classRegistered = 0;

// The window class is registered under the library's module, and MakeWindow passes the same
// instance to CreateWindowExA.
HINSTANCE LibraryInstance() {
  return static_cast<HINSTANCE>(WApplication::GetLibraryModule()->GetHandle());
}
}  // namespace

// ---- registration ------------------------------------------------------------------------

const char* WWindow::InitializeClass() {
  W_TRACE_SCOPE("const char* WWindow::InitializeClass()");
  VxRegisterClassOnce(g_classRegistered, [](WNDCLASSA& wc) {
    // CS_GLOBALCLASS lets windows of this class be created from any module in the process.
    // CS_DBLCLKS is needed for the double-click messages, which Windows otherwise delivers as
    // plain button presses.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = &WWindowProc;
    wc.hInstance = LibraryInstance();
    wc.hIcon = ::LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClassName;
  });
  return kWindowClassName;
}

const char* WWindow::GetRegisteredClass() { return InitializeClass(); }

WStyle WWindow::GetDefaultStyle() const {
  return WS_VISIBLE | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;
}

WStyle WWindow::GetDefaultExtendedStyle() const { return 0; }

// ---- creation ----------------------------------------------------------------------------

WBool WWindow::Create(WWindow* parent, const char* text, void* createParameter) {
  WRect rectangle;
  // CW_USEDEFAULT lets the system choose place and size for an overlapped window, which is what
  // the default style asks for.
  rectangle.x = rectangle.y = rectangle.width = rectangle.height = CW_USEDEFAULT;
  return Create(parent, rectangle, text, GetStyle(), GetExtendedStyle(), createParameter);
}

WBool WWindow::Create(WWindow* parent, const WRect& rectangle, const char* text,
                      void* createParameter) {
  return Create(parent, rectangle, text, GetStyle(), GetExtendedStyle(), createParameter);
}

WBool WWindow::Create(WWindow* parent, const WRect& rectangle, const char* text, WStyle style,
                      WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE(
      "WBool WWindow::Create(WWindow*, const WRect&, const char*, WStyle, WStyle, void*)");
  SetParent(parent);
  // SetParent must come first, because AssignWindowID asks the parent chain for a number. An
  // identifier of 0 counts as not yet assigned, and one set earlier is kept.
  if (GetWindowID() == 0) SetWindowID(AssignWindowID());
  return MakeWindow(parent, GetWindowID(), GetRegisteredClass(), text, rectangle, style,
                    extendedStyle, createParameter);
}

WBool WWindow::Create(WWindow* parent, const WResourceID& id, const WModule* module) {
  W_TRACE_SCOPE("WBool WWindow::Create(WWindow*, const WResourceID&, const WModule*)");
  return LoadWindow(parent, id, module);
}

// This version loads nothing and answers false. It just records the parent, and leaves it alone
// once a window exists.
WBool WWindow::LoadWindow(WWindow* parent, const WResourceID&, const WModule*) {
  W_TRACE_SCOPE("WBool WWindow::LoadWindow(WWindow*, const WResourceID&, const WModule*)");
  if (!_handle) SetParent(parent);
  return false;
}

WBool WWindow::MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                          const WRect& rectangle, WStyle style, WStyle extendedStyle,
                          void* createParameter) {
  W_TRACE_SCOPE(
      "WBool WWindow::MakeWindow(WWindow*, WUInt, const char*, const char*, const WRect&, WStyle, "
      "WStyle, void*)");
  // One object stands for one window at a time; CloneWindow therefore detaches the old window
  // before it calls this.
  if (_handle) {
    WError::SetLastError(WErrorWindowAlreadyCreated);
    return false;
  }
  _parent = parent;
  HWND parentHandle = parent ? parent->GetHandle() : nullptr;
  // CreateWindowExA reads this parameter as the control identifier for a child window and as a
  // menu handle for others, so the identifier may be passed for WS_CHILD alone.
  HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
  VexmolPerThreadData* record = WGetPerThreadData();
  // The first messages reach the window procedure before CreateWindowExA returns a handle. During
  // the call this per-thread field names the object being created; it is cleared again on success
  // and on failure.
  if (record) record->windowBeingCreated = this;
  HWND window = ::CreateWindowExA(extendedStyle, className, text, style, rectangle.x, rectangle.y,
                                  rectangle.width, rectangle.height, parentHandle, menu,
                                  LibraryInstance(), createParameter);
  if (record) record->windowBeingCreated = nullptr;
  // If the object was already attached while the creation messages ran, _handle equals window and
  // nothing is left to do. Otherwise, as with a window procedure that knows nothing of the
  // library, it is attached now.
  if (window && window != _handle) AttachToWindow(window, true, true);
  if (!window) {
    WError::SetLastError(WErrorWindowCreateFailed);
    return false;
  }
  return true;
}

// Hands the request up the chain of parents; a chain that ends in this version yields 0.
WUInt WWindow::AssignWindowID() { return _parent ? _parent->AssignWindowID() : 0; }

WUInt WWindow::GetWindowID() const { return _windowID; }

WBool WWindow::SetWindowID(WUInt id) {
  _windowID = id;
  // A window that exists carries its own copy of the identifier, which GetDlgItem searches, so
  // both must change together.
  if (_handle) ::SetWindowLongA(_handle, GWL_ID, static_cast<LONG>(id));
  return true;
}

WBool WWindow::SetParent(const WWindow* parent) {
  W_TRACE_SCOPE("WBool WWindow::SetParent(const WWindow*)");
  // An equal _parent is not proof that the system agrees: a window may have been moved under
  // another parent by a direct call. The early return therefore needs either no window or a
  // matching system parent.
  if (parent == _parent) {
    if (!parent || !_handle) return true;
    if (::GetParent(_handle) == parent->GetHandle()) return true;
  }
  _parent = const_cast<WWindow*>(parent);
  if (_handle) ::SetParent(_handle, parent ? parent->GetHandle() : nullptr);
  return true;
}

// ---- styles ------------------------------------------------------------------------------

WStyle WWindow::GetStyle() const {
  // One flag covers both cached styles, so both are filled here; filling one would let
  // GetExtendedStyle trust a value that was never set.
  if (!(_flags & VxWindowStyleCached)) {
    _style = GetDefaultStyle();
    _extendedStyle = GetDefaultExtendedStyle();
    _flags |= VxWindowStyleCached;
  }
  // While a window exists its real style wins over the cache, which catches changes made behind
  // the object's back.
  if (_handle) _style = static_cast<WStyle>(::GetWindowLongA(_handle, GWL_STYLE));
  return _style;
}

WStyle WWindow::GetExtendedStyle() const {
  if (!(_flags & VxWindowStyleCached)) {
    _style = GetDefaultStyle();
    _extendedStyle = GetDefaultExtendedStyle();
    _flags |= VxWindowStyleCached;
  }
  if (_handle)
    _extendedStyle =
        VxCleanExtendedStyle(static_cast<WStyle>(::GetWindowLongA(_handle, GWL_EXSTYLE)));
  return _extendedStyle;
}

void WWindow::ResetWindowStyles() {
  if (_handle) {
    _style = static_cast<WStyle>(::GetWindowLongA(_handle, GWL_STYLE));
    _extendedStyle =
        VxCleanExtendedStyle(static_cast<WStyle>(::GetWindowLongA(_handle, GWL_EXSTYLE)));
  } else {
    _style = GetDefaultStyle();
    _extendedStyle = GetDefaultExtendedStyle();
  }
  _flags |= VxWindowStyleCached;
}

WBool WWindow::ChangeStyle(WStyle bits, WBool set, WBool recreate) {
  W_TRACE_SCOPE("WBool WWindow::ChangeStyle(WStyle, WBool, WBool)");
  // Refreshes both styles, since CloneWindow below also receives the extended style and must not
  // get an outdated one.
  if (_handle) ResetWindowStyles();
  WStyle style = GetStyle();
  style = set ? (style | bits) : (style & ~bits);
  _style = style;
  if (!_handle) return true;
  // Some styles take effect only when a window is created, so the caller can ask for a new window
  // instead of a changed bit.
  if (recreate) return CloneWindow(_style, _extendedStyle, nullptr);
  ::SetWindowLongA(_handle, GWL_STYLE, static_cast<LONG>(_style));
  // Windows may adjust the bits it is given, so the cache takes what was really stored.
  _style = static_cast<WStyle>(::GetWindowLongA(_handle, GWL_STYLE));
  return true;
}

WBool WWindow::SetStyle(WStyle style, WBool recreate) {
  W_TRACE_SCOPE("WBool WWindow::SetStyle(WStyle, WBool)");
  GetStyle();  // makes the cache valid before it is overwritten
  _style = style;
  if (!_handle) return true;
  // The extended style is re-read because the clone gets both values, although the caller changed
  // just one.
  _extendedStyle =
      VxCleanExtendedStyle(static_cast<WStyle>(::GetWindowLongA(_handle, GWL_EXSTYLE)));
  if (recreate) return CloneWindow(_style, _extendedStyle, nullptr);
  ::SetWindowLongA(_handle, GWL_STYLE, static_cast<LONG>(_style));
  _style = static_cast<WStyle>(::GetWindowLongA(_handle, GWL_STYLE));
  return true;
}

WBool WWindow::ChangeExtendedStyle(WStyle bits, WBool set, WBool recreate) {
  W_TRACE_SCOPE("WBool WWindow::ChangeExtendedStyle(WStyle, WBool, WBool)");
  if (_handle) ResetWindowStyles();
  WStyle style = GetExtendedStyle();
  // The requested bits go through the same cleaning as values read from the window, so the cache
  // has one form whatever its source.
  style = VxCleanExtendedStyle(set ? (style | bits) : (style & ~bits));
  _extendedStyle = style;
  if (!_handle) return true;
  if (recreate) return CloneWindow(_style, _extendedStyle, nullptr);
  ::SetWindowLongA(_handle, GWL_EXSTYLE, static_cast<LONG>(_extendedStyle));
  _extendedStyle =
      VxCleanExtendedStyle(static_cast<WStyle>(::GetWindowLongA(_handle, GWL_EXSTYLE)));
  return true;
}

WBool WWindow::SetExtendedStyle(WStyle style, WBool recreate) {
  W_TRACE_SCOPE("WBool WWindow::SetExtendedStyle(WStyle, WBool)");
  GetExtendedStyle();
  _extendedStyle = VxCleanExtendedStyle(style);
  if (!_handle) return true;
  _style = static_cast<WStyle>(::GetWindowLongA(_handle, GWL_STYLE));
  if (recreate) return CloneWindow(_style, _extendedStyle, nullptr);
  ::SetWindowLongA(_handle, GWL_EXSTYLE, static_cast<LONG>(_extendedStyle));
  _extendedStyle =
      VxCleanExtendedStyle(static_cast<WStyle>(::GetWindowLongA(_handle, GWL_EXSTYLE)));
  return true;
}

// ---- re-creation -------------------------------------------------------------------------

void WWindow::CopyWindowData(WWindowHandle, WWindowHandle) {}

WBool WWindow::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WWindow::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;

  // These properties are read while the old window is still attached, because some getters ask the
  // window itself. They are set again on the new window further down.
  WBool acceptDropFile = GetAcceptDropFile();
  WBool topmost = GetTopmost();
  WBool alwaysOnTop = GetAlwaysOnTop();
  WColor backColor = GetBackColor();
  WBool enabled = GetEnabled();
  WFont font = GetFont();
  WString text = GetText();
  WWindow* libraryParent = GetParent();
  WColor foreColor = GetForeColor();
  WULong helpID = GetHelpID();
  WString name = GetName();
  WBool painting = GetPainting();
  WPopupMenu* popup = GetPopup();
  WToolTip* tooltip = GetToolTip();

  WWindowHandle old = _handle;
  // Only a child window has a system parent: GetParent of a top-level window is its owner,
  // and re-parenting a popup under its owner would make it a child.
  WWindowHandle systemParent = nullptr;
  if (::GetWindowLongA(old, GWL_STYLE) & WS_CHILD) systemParent = ::GetParent(old);
  if (!libraryParent) libraryParent = FindWindowA(systemParent);

  RECT outer;
  ::GetWindowRect(old, &outer);
  POINT origin = {outer.left, outer.top};
  // GetWindowRect answers in screen coordinates, but a child is placed in its parent's client
  // area. With the child at screen (300, 200) and the parent's client origin at (250, 150), the
  // new position is (50, 50). A top-level window keeps its screen position.
  if (systemParent) ::ScreenToClient(systemParent, &origin);
  WRect rectangle;
  rectangle.x = origin.x;
  rectangle.y = origin.y;
  rectangle.width = outer.right - outer.left;
  rectangle.height = outer.bottom - outer.top;

  // Read before detaching, so that a failed creation can attach the old window again with the same
  // ownership.
  WULong ownsWindow = _flags & VxWindowDestroyOnDelete;
  // The old window lives on without its object. This frees _handle, without which MakeWindow would
  // refuse to create a second window.
  if (!DetachFromWindow()) return false;
  WBool isControl = IsDerivedFrom(WControl::ClassID());
  // A control leaves its parent's list while it has no window and is added again on both the
  // success and the failure path.
  if (_parent && isControl) _parent->RemoveControl(static_cast<WControl*>(this));

  WWindow* parentField = _parent;
  // Created hidden, so the user does not see a window without its children, font and colours; it
  // is shown once they are in place.
  if (!MakeWindow(_parent, GetWindowID(), GetRegisteredClass(), text.GetAnsiText(), rectangle,
                  style & ~WS_VISIBLE, extendedStyle, createParameter)) {
    // Rolls back: parent, control list and attachment return to what they were, and the old window
    // has not been changed.
    _parent = parentField;
    if (_parent && isControl) _parent->AddControl(static_cast<WControl*>(this));
    AttachToWindow(old, ownsWindow != 0, true);
    return false;
  }
  if (_parent && isControl) _parent->AddControl(static_cast<WControl*>(this));
  WWindowHandle fresh = _handle;

  if (!libraryParent && systemParent) ::SetParent(fresh, systemParent);

  // For a child window GetMenu yields the control identifier instead of a menu, so only other
  // windows hand theirs over. The menu must leave the old window first, because DestroyWindow also
  // destroys the menu assigned to it.
  if (!(::GetWindowLongA(old, GWL_STYLE) & WS_CHILD)) {
    HMENU menu = ::GetMenu(old);
    ::SetMenu(old, nullptr);
    if (menu) ::SetMenu(fresh, menu);
  }

  // Children re-create themselves under this object's new window; take each successor
  // before the child is handled, since a clone leaves the list.
  for (HWND child = ::GetWindow(old, GW_CHILD); child;) {
    HWND next = ::GetWindow(child, GW_HWNDNEXT);
    WWindow* object = FindWindowA(child);
    // The child's parent object now holds the new handle, so MakeWindow creates the child there.
    // The call recurses through the whole tree. Children without a library object are passed over
    // and end with the old window.
    if (object) object->CloneWindow(object->GetStyle(), object->GetExtendedStyle(), nullptr);
    child = next;
  }

  // Placing the new window directly behind the old one keeps its place in the Z order, which
  // requires the old window to exist still.
  UINT flags = SWP_NOACTIVATE | ((style & WS_VISIBLE) ? SWP_SHOWWINDOW : 0);
  ::SetWindowPos(fresh, old, rectangle.x, rectangle.y, rectangle.width, rectangle.height, flags);

  SetAcceptDropFile(acceptDropFile);
  SetTopmost(topmost);
  SetAlwaysOnTop(alwaysOnTop);
  SetBackColor(backColor);
  SetEnabled(enabled);
  SetFont(font, true);
  SetForeColor(foreColor);
  SetHelpID(helpID);
  SetName(name);
  // A new window paints; WM_SETREDRAW(TRUE) would also show a window meant to stay hidden.
  if (!painting) SetPainting(false, true, false);
  SetPopup(popup);
  SetToolTip(tooltip);
  // Gives a derived class both handles while both windows are alive; the version here copies
  // nothing.
  CopyWindowData(old, fresh);

  if ((style & WS_VISIBLE) && !GetVisible()) SetVisible(true);
  ::DestroyWindow(old);
  ResetWindowStyles();
  return true;
}

// ---- destruction -------------------------------------------------------------------------

WBool WWindow::Destroy() {
  W_TRACE_SCOPE("WBool WWindow::Destroy()");
  // Without a valid window there is nothing to destroy and the answer is false.
  if (!GetValid()) {
    // A dead handle left by a window whose procedure was not the library's is let go.
    if (_handle) DetachFromWindow();
    return false;
  }
  // Copied because _handle can be cleared while the window handles its own destruction messages.
  WWindowHandle handle = _handle;
  WBool destroyed = ::DestroyWindow(handle) != FALSE;
  // DestroyWindow can fail, for example for a window of another thread. The object then lets go of
  // the surviving window, and the caller gets false.
  if (::IsWindow(handle)) {
    WWindow* object = WGetWindow(handle);
    if (object) object->DetachFromWindow();
  } else if (_handle == handle) {
    // A window whose procedure is not the library's never told this object it died.
    DetachFromWindow();
  }
  return destroyed;
}
