// Popup menus (sub-menus and free-standing popups tracked at a point) and system menus.
#include <vexmol/wform.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wmessage.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>

#include <stddef.h>

#include "windows/wmenuimpl.hpp"

// Wraps Win32 popup menus in objects: a menu is loaded from a resource, built empty or laid over
// an existing handle, then shown at a screen point. Both Track methods take the same path:
// BeginTrack checks the handles, settles the position and puts the popup into the window's menu
// field, the menu runs, the choice goes to ProcessMessage, and EndTrack restores the field and
// raises CloseEvent. A plain popup gives its choice to the tracking window as WM_COMMAND, a system
// menu to its owner as WM_SYSCOMMAND.
W_CLASS_IMPLEMENT(WPopupMenu, WMenu)
W_CLASS_IMPLEMENT(WSystemMenu, WPopupMenu)

namespace {

// The popup module's start-up registers the library's private message.
struct PopupStaticInit {
  // The message dispatcher registers the same string. RegisterWindowMessage gives one number per
  // string for the whole session, so both hold the same value whichever runs first.
  PopupStaticInit() : privateMessage(::RegisterWindowMessageA("VexmolPrivateMessage")) {}
  UINT privateMessage;
};
PopupStaticInit g_popupStaticInit VX_INIT_LEVEL(64);

// Stops short of hbmpItem, which gives 44 bytes in a 32-bit build. Systems that predate that field
// refuse a larger cbSize, while later ones still accept the short form.
const UINT kMenuItemInfoSize = offsetof(MENUITEMINFOA, hbmpItem);

// The window's menu field: WWindow keeps it protected, and the popup names itself there
// while it is tracked.
struct WindowMenuField : WWindow {
  // Naming the field through the derived struct satisfies the protected access check, yet the
  // pointer has type WMenu* WWindow::*, so it applies to any WWindow and no object of this struct
  // is needed.
  static WMenu* WWindow::*Field() { return &WindowMenuField::_menu; }
};

}  // namespace

WMenu* VxWindowMenu(WWindow* window) { return window ? window->*WindowMenuField::Field() : nullptr; }

void VxSetWindowMenu(WWindow* window, WMenu* menu) {
  if (window) window->*WindowMenuField::Field() = menu;
}

// ---- construction -----------------------------------------------------------------------

WPopupMenu::WPopupMenu(const WResourceID& id, const WModule* module)
    : WMenu(false, nullptr), _loadedMenu(nullptr) {
  W_TRACE_SCOPE("WPopupMenu::WPopupMenu(const WResourceID&, const WModule*)");
  _id = VxMenuResourceID(id);
  if (_id) NoteExplicitID(_id);
  // A menu resource loads as a bar, which cannot be tracked itself, so its first sub-menu becomes
  // the popup. The bar's handle is kept because it owns that sub-menu until the destructor
  // separates them. If loading fails, _handle stays null and Track returns false.
  _loadedMenu = ::LoadMenuA(VxMenuInstance(module), id.GetID());
  if (_loadedMenu) {
    _handle = ::GetSubMenu(_loadedMenu, 0);
    ConstructChildren(false);
  }
}

WPopupMenu::WPopupMenu(const char* text, WBool create, WMenuHandle handle)
    : WMenu(false, handle), _loadedMenu(nullptr) {
  W_TRACE_SCOPE("WPopupMenu::WPopupMenu(const char*, WBool, WMenuHandle)");
  if (text) _text.CreateAnsi(text);
  _id = 0;
  // Without create, a given handle is stored but its entries get no objects yet; WSystemMenu
  // relies on this and constructs the children in its own constructor.
  if (create) {
    if (!_handle) {
      _handle = ::CreatePopupMenu();
      TakeNextID();
    } else {
      ConstructChildren(true);
    }
  }
}

WPopupMenu::~WPopupMenu() {
  W_TRACE_SCOPE("WPopupMenu::~WPopupMenu()");
  WObject* parent = _parent;
  // The parent can be something other than a menu, such as a form, so its type is tested before
  // the cast.
  if (parent && parent->IsDerivedFrom(WMenu::ClassID()))
    static_cast<WMenu*>(parent)->RemovePopup(this);
  if (_loadedMenu) {
    // Take the shown sub-menu out of the loaded resource menu first: the children remove
    // their entries from it and Destroy destroys it, while DestroyMenu of the loaded menu
    // takes every other part of the resource with it. Nothing stays behind.
    int count = ::GetMenuItemCount(_loadedMenu);
    for (int p = 0; p < count; ++p) {
      // GetSubMenu returns null for a plain entry, so a null _handle would match the first such
      // entry without this test.
      if (_handle && ::GetSubMenu(_loadedMenu, p) == _handle) {
        ::RemoveMenu(_loadedMenu, p, MF_BYPOSITION);
        break;
      }
    }
    ::DestroyMenu(_loadedMenu);
    _loadedMenu = nullptr;
  }
}

WBool WPopupMenu::SetText(const WString& text) {
  W_TRACE_SCOPE("WBool WPopupMenu::SetText(const WString&)");
  WMenuObject::SetText(text);
  WObject* parent = _parent;
  // A popup without a parent menu has no entry to retitle, so keeping the text in the object is
  // enough.
  if (!parent || !parent->IsDerivedFrom(WMenu::ClassID())) return true;
  MENUITEMINFOA info = {};
  info.cbSize = kMenuItemInfoSize;
  info.fMask = MIIM_TYPE | MIIM_SUBMENU;
  info.fType = MFT_STRING;
  info.dwTypeData = const_cast<char*>(VxMenuText(_text));
  info.cch = _text.GetNull() ? 0 : _text.GetAnsiLength();
  info.hSubMenu = _handle;
  // FALSE means lookup by identifier, not by position: an entry that opens a sub-menu is found
  // under the sub-menu's handle.
  return ::SetMenuItemInfoA(static_cast<WMenu*>(parent)->GetHandle(),
                            static_cast<UINT>(reinterpret_cast<UINT_PTR>(_handle)), FALSE,
                            &info) != FALSE;
}

// The argument is ignored; this just raises SelectEvent and passes on the handler's answer.
WBool WPopupMenu::SetSelected(WBool) {
  W_TRACE_SCOPE("WBool WPopupMenu::SetSelected(WBool)");
  return CallEventHandler(SelectEvent, this, nullptr, nullptr);
}

// ---- tracking ---------------------------------------------------------------------------

WBool WPopupMenu::TakeChosenCommand(WWindow* window, WBool systemMenu, MSG* taken) {
  HWND handle = window->GetHandle();
  if (::PeekMessageA(taken, handle, WM_COMMAND, WM_COMMAND, PM_REMOVE)) return true;
  // The system posts the choice from a system menu as WM_SYSCOMMAND.
  return systemMenu && ::PeekMessageA(taken, handle, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE);
}

namespace {

// The raw handle is stored beside the menu because the window can be destroyed while the menu is
// open. Code that runs afterwards tests this handle before it touches the window object.
struct TrackSetup {
  HWND window;
  POINT at;
  WMenu* previousMenu;
};

// Steps shared by both kinds of popup: the answer and position, and the menu field.
WBool BeginTrack(WPopupMenu* popup, WWindow* window, WPoint* point, WShort* chosen,
                 TrackSetup* setup) {
  // Set before the checks, so a caller reads -1 whenever tracking could not start.
  if (chosen) *chosen = -1;
  if (!window || !window->GetHandle() || !popup->GetHandle()) return false;
  setup->window = window->GetHandle();
  if (point) {
    setup->at.x = point->x;
    setup->at.y = point->y;
  } else {
    ::GetCursorPos(&setup->at);
  }
  // Saving the old value lets one popup be tracked while another is open on the same window: the
  // inner one puts the outer one back.
  setup->previousMenu = VxWindowMenu(window);
  VxSetWindowMenu(window, popup);
  return true;
}

void EndTrack(WPopupMenu* popup, WWindow* window, const TrackSetup& setup) {
  // If the window died while the menu was open, neither the menu field nor CloseEvent is touched.
  if (!::IsWindow(setup.window)) return;
  // The menu the window had before (normally none) comes back.
  if (VxWindowMenu(window) == popup) VxSetWindowMenu(window, setup.previousMenu);
  popup->CallEventHandler(CloseEvent, popup, nullptr, nullptr);
}

// Empties the queue of older commands before the menu opens. Otherwise TakeChosenCommand would
// remove the oldest WM_COMMAND and report it as the user's choice.
void HandQueuedCommands(WWindow* window) {
  MSG queued;
  while (::PeekMessageA(&queued, window->GetHandle(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    WLong result = 0;
    window->ProcessMessage(WMessage(queued.message, queued.wParam, queued.lParam), result);
  }
}

}  // namespace

WBool WPopupMenu::Track(WWindow* window, WPoint* point, WShort* chosen, WBool sendCommand) {
  W_TRACE_SCOPE("WBool WPopupMenu::Track(WWindow*, WPoint*, WShort*, WBool)");
  TrackSetup setup;
  if (!BeginTrack(this, window, point, chosen, &setup)) return false;
  if (VxOSType() == 2) {
    // TPM_RETURNCMD makes the call return the chosen identifier instead of posting a message, and
    // 0 when the menu is dismissed. Nothing has to be fetched from the queue on this path.
    int command = ::TrackPopupMenu(_handle, TPM_RETURNCMD | TPM_CENTERALIGN | TPM_RIGHTBUTTON,
                                   setup.at.x, setup.at.y, 0, setup.window, nullptr);
    WShort value = static_cast<WShort>(LOWORD(command));
    if (value != 0 && value != -1 && sendCommand) {
      WLong result = 0;
      // Delivered directly, so the command's handlers have finished before CloseEvent is raised
      // and Track returns.
      window->ProcessMessage(WMessage(WM_COMMAND, static_cast<unsigned long>(value), 0), result);
    }
    if (chosen) *chosen = value;
  } else {
    // When another thread's SendMessage led here, that sender would stay blocked until the menu
    // closed; replying now releases it.
    if (::InSendMessage()) ::ReplyMessage(1);
    HandQueuedCommands(window);
    ::TrackPopupMenu(_handle, TPM_CENTERALIGN | TPM_RIGHTBUTTON, setup.at.x, setup.at.y, 0,
                     setup.window, nullptr);
    MSG taken;
    // TrackPopupMenu posts the choice on this path. If no message is found, the menu was dismissed
    // and *chosen keeps the -1 from BeginTrack.
    if (::IsWindow(setup.window) && TakeChosenCommand(window, false, &taken)) {
      if (sendCommand && LOWORD(taken.wParam) != 0) {
        WLong result = 0;
        window->ProcessMessage(WMessage(taken.message, taken.wParam, taken.lParam), result);
      }
      if (chosen) *chosen = static_cast<WShort>(LOWORD(taken.wParam));
    }
  }
  EndTrack(this, window, setup);
  return true;
}

// ---- system menus -----------------------------------------------------------------------

WSystemMenu::WSystemMenu(WWindow* owner, WMenuHandle handle)
    : WPopupMenu(nullptr, false, handle), _owner(owner) {
  W_TRACE_SCOPE("WSystemMenu::WSystemMenu(WWindow*, WMenuHandle)");
  // The base constructor was told not to create, so the entries of an existing handle get their
  // objects here.
  if (handle) ConstructChildren(true);
  _foreignHandle = true;
}

WSystemMenu::~WSystemMenu() {
  W_TRACE_SCOPE("WSystemMenu::~WSystemMenu()");
  _owner = nullptr;
}

WBool WSystemMenu::Track(WWindow* window, WPoint* point, WShort* chosen, WBool sendCommand) {
  W_TRACE_SCOPE("WBool WSystemMenu::Track(WWindow*, WPoint*, WShort*, WBool)");
  // BeginTrack has not run yet, so the -1 answer must be set here as well.
  if (!_owner) {
    if (chosen) *chosen = -1;
    return false;
  }
  TrackSetup setup;
  if (!BeginTrack(this, window, point, chosen, &setup)) return false;
  if (VxOSType() == 2) {
    int command = ::TrackPopupMenu(_handle, TPM_RETURNCMD | TPM_CENTERALIGN | TPM_RIGHTBUTTON,
                                   setup.at.x, setup.at.y, 0, setup.window, nullptr);
    WShort value = static_cast<WShort>(LOWORD(command));
    // The owner's handle is read after the menu has closed, since the owner may have lost its
    // window in the meantime.
    if (value != 0 && value != -1 && sendCommand && _owner->GetHandle()) {
      WLong result = 0;
      _owner->ProcessMessage(WMessage(WM_SYSCOMMAND, static_cast<unsigned long>(value), 0),
                             result);
    }
    if (chosen) *chosen = value;
  } else {
    if (::InSendMessage()) ::ReplyMessage(1);
    HandQueuedCommands(window);
    ::TrackPopupMenu(_handle, TPM_CENTERALIGN | TPM_RIGHTBUTTON, setup.at.x, setup.at.y, 0,
                     setup.window, nullptr);
    // The choice arrives as WM_SYSCOMMAND (Wine, and NT for a window's own system menu) or
    // WM_COMMAND; either is taken off the queue so that it reaches the owner exactly once.
    MSG taken;
    if (::IsWindow(setup.window) && TakeChosenCommand(window, true, &taken)) {
      if (sendCommand && LOWORD(taken.wParam) != 0 && _owner->GetHandle()) {
        WLong result = 0;
        // A choice that arrived as WM_COMMAND is turned into WM_SYSCOMMAND with the same wParam,
        // so the owner sees one kind of message on every path.
        _owner->ProcessMessage(WMessage(WM_SYSCOMMAND, taken.wParam, 0), result);
      }
      if (chosen) *chosen = static_cast<WShort>(LOWORD(taken.wParam));
    }
  }
  EndTrack(this, window, setup);
  return true;
}

// ---- forms ------------------------------------------------------------------------------

void VxMenuFormForget(WMenu* menu) {
  WObject* parent = menu ? menu->GetParent() : nullptr;
  if (!parent || !parent->IsDerivedFrom(WForm::ClassID())) return;
  WForm* form = static_cast<WForm*>(parent);
  // Only the form's own menu: another menu it shows must stay.
  if (form->GetMenu() == menu) form->ClearMenu();
}
