// MDI frames and children: the frame's client window, the system's MDI operations, menu and
// window-menu negotiation, the MDI keys, and children created and destroyed through the client.
#include <vexmol/wcanvas.hpp>
#include <vexmol/wmdi.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwinevent.hpp>

#include "windows/wwinimpl.hpp"

// Both classes are tested with IsDerivedFrom and ClassID before a WWindow pointer is cast to them:
// a child checks its parent in MakeWindow, and the frame checks the active window's object in
// GetActiveChild.
W_CLASS_IMPLEMENT(WMDIParent, WForm)
W_CLASS_IMPLEMENT(WMDIChild, WForm)

namespace {

// The client numbers its children upward from here, so the first gets 1000 and the third 1002.
// While a window menu is set, a menu command whose id matches an existing child is taken as a
// choice from the window list, so application commands should keep clear of these ids.
const UINT kFirstChildID = 1000;
// The window menu's "More Windows..." entry follows the ninth child.
const UINT kMoreWindowsID = kFirstChildID + 9;

}  // namespace

// ---- the frame ---------------------------------------------------------------------------

WMDIParent::WMDIParent() : WForm(), _client(nullptr), _windowMenu(nullptr) {}

// Attaching to an existing handle does not look for an MDI client beneath it; _client starts as
// null here too.
WMDIParent::WMDIParent(WWindow* parent, WWindowHandle handle)
    : WForm(parent, handle), _client(nullptr), _windowMenu(nullptr) {}

WMDIParent::~WMDIParent() {}

// Creates the frame first and the MDICLIENT window inside it second, since the client needs the
// frame's handle as its parent. The answer is true only when both exist.
WBool WMDIParent::MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                             const WRect& rectangle, WStyle style, WStyle extendedStyle,
                             void* createParameter) {
  W_TRACE_SCOPE(
      "WBool WMDIParent::MakeWindow(WWindow*, WUInt, const char*, const char*, const WRect&, "
      "WStyle, WStyle, void*)");
  SetParent(parent);
  // WS_VISIBLE is held back so that the frame appears only after the client has been created and
  // laid out; SetVisible makes up for it at the end.
  WBool visible = (style & WS_VISIBLE) != 0;
  style &= ~static_cast<WStyle>(WS_VISIBLE);
  WBool made = WForm::MakeWindow(parent, id, className, text, rectangle, style, extendedStyle,
                                 createParameter);
  if (made && _handle) {
    CLIENTCREATESTRUCT create;
    // The client starts without a window menu; SetWindowMenu supplies one later through
    // WM_MDISETMENU.
    create.hWindowMenu = nullptr;
    create.idFirstChild = kFirstChildID;
    _client = ::CreateWindowExA(0, "MDICLIENT", nullptr,
                                WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL,
                                0, 0, rectangle.width, rectangle.height, _handle, nullptr,
                                VxLibraryInstance(), &create);
    // The frame's own WM_SIZE came before the client existed.
    if (_client) Relayout();
    if (visible) SetVisible(true);
  }
  return _handle && _client;
}

// Takes the client down first, and its children with it, while the frame still exists. Clearing
// _client before WWindow::Destroy keeps later messages from using a dead handle. Without a client
// the answer is false and the frame is left alone.
WBool WMDIParent::Destroy() {
  W_TRACE_SCOPE("WBool WMDIParent::Destroy()");
  if (!_client) return false;
  if (!::DestroyWindow(_client)) return false;
  _client = nullptr;
  return WWindow::Destroy();
}

WBool WMDIParent::DefaultProcess(const WMessage& message, WLong& result) {
  // The layout places the client (AdjustClientRectangle); the frame procedure would stretch it
  // over the status bar and the docked windows.
  if (message.message == WM_SIZE) {
    result = ::DefWindowProcA(_handle, message.message, message.wParam, message.lParam);
    return true;
  }
  // The frame procedure gets the client handle because it passes on MDI work such as activating
  // the child picked in the window menu. DefWindowProcA would not do this.
  result = ::DefFrameProcA(_handle, _client, message.message, message.wParam, message.lParam);
  return true;
}

// The base class works out the rectangle first, and the client is then fitted to the result. With
// apply false only the calculation takes place and no window moves.
WBool WMDIParent::AdjustClientRectangle(WRect& rectangle, WBool apply) {
  W_TRACE_SCOPE("WBool WMDIParent::AdjustClientRectangle(WRect&, WBool)");
  WBool answer = WForm::AdjustClientRectangle(rectangle, apply);
  if (apply && _client) {
    // A minimised frame leaves nothing; the client takes no negative size.
    int width = rectangle.width > 0 ? static_cast<int>(rectangle.width) : 0;
    int height = rectangle.height > 0 ? static_cast<int>(rectangle.height) : 0;
    // The client's place is read in screen coordinates and mapped to the frame's, so that it
    // compares with the rectangle. A client at (0, 24) reaching to (800, 524) already matches x 0,
    // y 24, width 800 and height 500, so it is not moved or repainted.
    RECT now;
    ::GetWindowRect(_client, &now);
    ::MapWindowPoints(nullptr, _handle, reinterpret_cast<POINT*>(&now), 2);
    if (now.left != rectangle.x || now.top != rectangle.y || now.right - now.left != width ||
        now.bottom - now.top != height)
      ::MoveWindow(_client, static_cast<int>(rectangle.x), static_cast<int>(rectangle.y), width,
                   height, TRUE);
  }
  return answer;
}

// Recognises commands that the client's window list produces. A zero lParam rules out controls and
// a zero high word rules out accelerators, which leaves plain menu choices.
WBool WMDIParent::IsWindowMenuCommand(const WMessage& message) const {
  if (message.message != WM_COMMAND || message.lParam != 0 || HIWORD(message.wParam) != 0)
    return false;
  UINT id = LOWORD(message.wParam);
  // Only a client with a window menu lists its children; the entries carry the children's
  // ids (the list may lag behind until the client refreshes it).
  if (!_client || id < kFirstChildID || !_windowMenu || !_windowMenu->GetHandle()) return false;
  // Children are direct child windows of the client, so GetDlgItem finds one by its id. Id 1009
  // passes even when no child has it, because the "More Windows..." entry uses it.
  HWND child = ::GetDlgItem(_client, static_cast<int>(id));
  return child != nullptr || id == kMoreWindowsID;
}

// Window-list commands skip WForm's handling and go straight to the frame procedure, which
// activates the child. On WM_DESTROY the client handle is cleared only after the base class has
// run, so handlers called there still see it.
WBool WMDIParent::ProcessMessage(const WMessage& message, WLong& result) {
  W_TRACE_SCOPE("WBool WMDIParent::ProcessMessage(const WMessage&, WLong&)");
  if (IsWindowMenuCommand(message)) return DefaultProcess(message, result);
  WBool answer = WForm::ProcessMessage(message, result);
  // The client is a child of the frame and goes with it.
  if (message.message == WM_DESTROY) _client = nullptr;
  return answer;
}

// Gives the MDI keys, such as Ctrl+F4 and Ctrl+F6, first refusal. When the system has translated
// one, eat marks the message as used up and the form's own filter never sees it.
WBool WMDIParent::FilterMessage(WMessage& message, WBool& eat) {
  if (_client) {
    MSG msg;
    VxToMSG(message, msg);
    if (::TranslateMDISysAccel(_client, &msg)) {
      eat = true;
      return true;
    }
  }
  return WForm::FilterMessage(message, eat);
}

WMenu* WMDIParent::GetMenu() const { return WForm::GetMenu(); }

WBool WMDIParent::SetMenu(WMenu* menu) {
  W_TRACE_SCOPE("WBool WMDIParent::SetMenu(WMenu*)");
  // The client is told after the form has taken the menu. The zero lParam leaves the window menu
  // as it was; SetWindowMenu does the reverse with a zero wParam. Sending WM_MDISETMENU does not
  // redraw the menu bar, so UpdateMenu follows.
  if (WForm::SetMenu(menu) && _client) {
    ::SendMessageA(_client, WM_MDISETMENU,
                   reinterpret_cast<WPARAM>(menu ? menu->GetHandle() : nullptr), 0);
    WForm::UpdateMenu();
  }
  return true;
}

WBool WMDIParent::SetWindowMenu(WMenu* menu) {
  W_TRACE_SCOPE("WBool WMDIParent::SetWindowMenu(WMenu*)");
  // The pointer is kept even without a client, because IsWindowMenuCommand and UpdateWindowMenu
  // depend on it. Null stops window-list commands from being recognised.
  _windowMenu = menu;
  if (_client)
    ::SendMessageA(_client, WM_MDISETMENU, 0,
                   reinterpret_cast<LPARAM>(menu ? menu->GetHandle() : nullptr));
  WForm::UpdateMenu();
  return true;
}

// Has the client rebuild its list of children in the window menu and then updates the menu bar.
// The answer is false only when no window menu is set.
WBool WMDIParent::UpdateWindowMenu() {
  if (!_windowMenu) return false;
  if (_client) ::SendMessageA(_client, WM_MDIREFRESHMENU, 0, 0);
  WForm::UpdateMenu();
  return true;
}

WBool WMDIParent::Cascade(WBool skipDisabled) {
  W_TRACE_SCOPE("WBool WMDIParent::Cascade(WBool)");
  return ::SendMessageA(_client, WM_MDICASCADE, skipDisabled ? MDITILE_SKIPDISABLED : 0, 0) != 0;
}

WBool WMDIParent::Tile(WBool horizontal, WBool skipDisabled) {
  W_TRACE_SCOPE("WBool WMDIParent::Tile(WBool, WBool)");
  // MDITILE_VERTICAL is 0, so leaving out the horizontal flag asks for vertical tiling. Both
  // arguments true give 1 | 2, which is 3.
  WPARAM how = (horizontal ? MDITILE_HORIZONTAL : 0) | (skipDisabled ? MDITILE_SKIPDISABLED : 0);
  return ::SendMessageA(_client, WM_MDITILE, how, 0) != 0;
}

WBool WMDIParent::ArrangeMinimized() {
  ::SendMessageA(_client, WM_MDIICONARRANGE, 0, 0);
  return true;
}

// Asks the client for its active window and maps the handle back to an object. The answer is null
// when there is no client, no active child, or the window's object is not a WMDIChild. In the last
// case *maximized still reports the real window's state.
WMDIChild* WMDIParent::GetActiveChild(WBool* maximized) const {
  W_TRACE_SCOPE("WMDIChild* WMDIParent::GetActiveChild(WBool*) const");
  BOOL zoomed = FALSE;
  HWND active = _client ? reinterpret_cast<HWND>(::SendMessageA(
                              _client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&zoomed)))
                        : nullptr;
  if (maximized) *maximized = active && zoomed;
  WWindow* object = active ? WWindow::FindWindowA(active) : nullptr;
  if (!object || !object->IsDerivedFrom(WMDIChild::ClassID())) return nullptr;
  return static_cast<WMDIChild*>(object);
}

// WM_MDINEXT starts from the given child, or from the active one when child is null. An lParam of
// 0 goes forward; ActivatePrevious passes 1 to go back. The answer is true whether or not the
// activation changed.
WBool WMDIParent::ActivateNext(WMDIChild* child) {
  ::SendMessageA(_client, WM_MDINEXT, reinterpret_cast<WPARAM>(child ? child->GetHandle() : nullptr),
                 0);
  return true;
}

WBool WMDIParent::ActivatePrevious(WMDIChild* child) {
  ::SendMessageA(_client, WM_MDINEXT, reinterpret_cast<WPARAM>(child ? child->GetHandle() : nullptr),
                 1);
  return true;
}

// ---- the children ------------------------------------------------------------------------

WMDIChild::WMDIChild() : WForm(), _mdiParent(nullptr) { InitializeChild(); }

WMDIChild::WMDIChild(WMDIParent* parent, WWindowHandle handle)
    : WForm(parent, handle), _mdiParent(parent) {
  InitializeChild();
}

// Shared by both constructors, so each child paints its own background in the window colour
// whether it is created here or attached to an existing handle.
void WMDIChild::InitializeChild() {
  SetBackColor(WColor(WColorWindow));
  SetEventHandler(PaintEvent, this, W_EVENT_HANDLER(&WMDIChild::PaintHandler));
  SetEventHandler(EraseBackgroundEvent, this, W_EVENT_HANDLER(&WMDIChild::EraseBackgroundHandler));
}

WMDIChild::~WMDIChild() {
  W_TRACE_SCOPE("WMDIChild::~WMDIChild()");
  // The window is removed through the client while the object is still a WMDIChild; once this
  // destructor has finished, only the base class's way of destroying would be left.
  if (_mdiParent && ClientOf() && GetValid()) WMDIChild::Destroy();
}

// The id argument is unnamed because the client assigns child ids itself. A parent that is not a
// WMDIParent is refused, while a null parent falls back on the frame given to the constructor. The
// frame's client must already exist.
WBool WMDIChild::MakeWindow(WWindow* parent, WUInt, const char* className, const char* text,
                            const WRect& rectangle, WStyle style, WStyle extendedStyle,
                            void* createParameter) {
  W_TRACE_SCOPE(
      "WBool WMDIChild::MakeWindow(WWindow*, WUInt, const char*, const char*, const WRect&, "
      "WStyle, WStyle, void*)");
  if (parent) {
    if (!parent->IsDerivedFrom(WMDIParent::ClassID())) return false;
    _mdiParent = static_cast<WMDIParent*>(parent);
  }
  if (!_mdiParent || !ClientOf()) return false;
  // The creation data of an MDI child is the object; the caller's parameter has no place.
  (void)createParameter;
  VexmolPerThreadData* record = WGetPerThreadData();
  // Windows sends messages during creation, before the call returns a handle. The per-thread
  // record names the object for just that span and is cleared afterwards, so that a later window
  // is not linked to this child.
  if (record) record->windowBeingCreated = this;
  HWND window;
  // Only this branch can pass the extended style, with WS_EX_MDICHILD added; CreateMDIWindowA has
  // no argument for it. Both pass the object as creation data.
  if (VxOSType() == 2)
    window = ::CreateWindowExA(extendedStyle | WS_EX_MDICHILD, className, text, style, rectangle.x,
                               rectangle.y, rectangle.width, rectangle.height, ClientOf(),
                               nullptr, VxLibraryInstance(), this);
  else
    window = ::CreateMDIWindowA(className, text, style, rectangle.x, rectangle.y,
                                rectangle.width, rectangle.height, ClientOf(),
                                VxLibraryInstance(), reinterpret_cast<LPARAM>(this));
  if (record) record->windowBeingCreated = nullptr;
  // The handle may already have been set by a message during creation; attaching is needed only
  // when it was not.
  if (window && window != _handle) AttachToWindow(window, true, true);
  return window != nullptr;
}

// An MDI child must go through WM_MDIDESTROY so that the client can activate another child and
// update its window list. Only a child without a frame is destroyed like an ordinary window.
WBool WMDIChild::Destroy() {
  W_TRACE_SCOPE("WBool WMDIChild::Destroy()");
  if (!_mdiParent) return WWindow::Destroy();
  ::SendMessageA(ClientOf(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(_handle), 0);
  return true;
}

// The client does the maximizing, since it also has to deal with the child that was active before.
// The answer tells whether this child has a window, not whether its state changed; Restore and
// Activate answer the same way.
WBool WMDIChild::Maximize() {
  ::SendMessageA(ClientOf(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(_handle), 0);
  return _handle != nullptr;
}

WBool WMDIChild::Restore() {
  ::SendMessageA(ClientOf(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(_handle), 0);
  return _handle != nullptr;
}

WBool WMDIChild::Activate() {
  ::SendMessageA(ClientOf(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(_handle), 0);
  return _handle != nullptr;
}

// Compares handles rather than objects, so it needs no lookup. A child without a window or a
// client is never active.
WBool WMDIChild::GetActive() {
  if (!_handle || !ClientOf()) return false;
  return reinterpret_cast<HWND>(::SendMessageA(ClientOf(), WM_MDIGETACTIVE, 0, 0)) == _handle;
}

WBool WMDIChild::ProcessMessage(const WMessage& message, WLong& result) {
  W_TRACE_SCOPE("WBool WMDIChild::ProcessMessage(const WMessage&, WLong&)");
  // The client sends this message to both the child losing activation and the one gaining it, with
  // the loser in wParam and the gainer in lParam. Each compares the handles with its own and
  // raises the matching event, naming the other window. Either handle can be null, for example
  // when the first child opens.
  if (message.message == WM_MDIACTIVATE) {
    HWND losing = reinterpret_cast<HWND>(message.wParam);
    HWND gaining = reinterpret_cast<HWND>(message.lParam);
    WActivateEventData record;
    record.clicked = true;
    if (gaining == _handle) {
      record.otherHandle = losing;
      record.otherWindow = WWindow::FindWindowA(losing);
      CallEventHandler(ActivateEvent, this, &record);
    } else if (losing == _handle) {
      record.otherHandle = gaining;
      record.otherWindow = WWindow::FindWindowA(gaining);
      CallEventHandler(DeactivateEvent, this, &record);
    }
  }
  // The message goes on to the base class after the event, since an activation event does not
  // replace the normal handling.
  return WForm::ProcessMessage(message, result);
}

// MDI children need their own default procedure: it handles maximizing, activation and the system
// menu keys together with the client, which DefWindowProcA would not.
WBool WMDIChild::DefaultProcess(const WMessage& message, WLong& result) {
  result = ::DefMDIChildProcA(_handle, message.message, message.wParam, message.lParam);
  return true;
}

// Hands messages for the child to the frame, so the MDI keys and the frame's own filter also work
// while a child has the focus. Without a frame nothing is filtered.
WBool WMDIChild::FilterMessage(WMessage& message, WBool& eat) {
  return _mdiParent ? _mdiParent->FilterMessage(message, eat) : false;
}

// Fills the client area with the background brush. Without a record, a canvas or a usable brush it
// paints nothing and answers false.
WBool WMDIChild::PaintHandler(WWindow*, WPaintEventData* data) {
  W_TRACE_SCOPE("WBool WMDIChild::PaintHandler(WWindow*, WPaintEventData*)");
  if (!data || !data->canvas || !_backBrush || !_backBrush->GetHandle()) return false;
  return data->canvas->FillRectangle(GetClientRectangle(false), _backBrush);
}

// Erasing and painting fill with the same brush, so the background keeps one colour whichever
// event arrives.
WBool WMDIChild::EraseBackgroundHandler(WWindow* source, WPaintEventData* data) {
  return PaintHandler(source, data);
}
