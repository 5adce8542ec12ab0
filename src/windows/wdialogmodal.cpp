// Modal dialogs: the system's modal loop run with every other window of the thread disabled,
// and the active window, foreground window and focus restored afterwards.
#include <vexmol/wapplication.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wmodule.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wtrace.hpp>

#include <cstring>

#include "windows/wwinimpl.hpp"

W_CLASS_IMPLEMENT(WDialog, WModelessDialog)

// The windows one run disabled: room for 10 handles at first, growing by 5.
struct VxWindowList {
  HWND* handles;
  WInt count;
  WInt room;
};

namespace {

HINSTANCE ExeInstance() {
  HINSTANCE instance = WApplication::_exeModule.GetHandle();
  return instance ? instance : ::GetModuleHandleA(nullptr);
}

bool Append(VxWindowList* list, HWND window) {
  if (list->count == list->room) {
    WInt room = list->room ? list->room + 5 : 10;
    HWND* grown = static_cast<HWND*>(
        list->handles ? WMemory::Reallocate(list->handles, room * sizeof(HWND), true)
                      : WMemory::Allocate(room * sizeof(HWND), true));
    if (!grown) return false;
    list->handles = grown;
    list->room = room;
  }
  list->handles[list->count++] = window;
  return true;
}

void EnableAll(VxWindowList* list) {
  if (!list) return;
  for (WInt i = 0; i < list->count; ++i)
    if (::IsWindow(list->handles[i])) ::EnableWindow(list->handles[i], TRUE);
}

}  // namespace

WDialog::WDialog(WWindow* parent)
    : WModelessDialog(parent), _returnValue(0), _disabledWindows(nullptr) {}

WDialog::~WDialog() {}

BOOL CALLBACK WDialog::DisableThreadWindow(HWND window, LPARAM list) {
  if (::IsWindowEnabled(window)) {
    // A window that cannot be recorded is left enabled: it could not be enabled again.
    if (Append(reinterpret_cast<VxWindowList*>(list), window)) ::EnableWindow(window, FALSE);
  }
  return TRUE;
}

WBool WDialog::Run(HINSTANCE instance, const char* resource, const DLGTEMPLATE* dialogTemplate,
                   WWindow* parent) {
  W_TRACE_SCOPE("WBool WDialog::Run(HINSTANCE, const char*, const DLGTEMPLATE*, WWindow*)");
  VxWindowList list = {nullptr, 0, 0};
  VxModalFocus focus;
  ::EnumThreadWindows(::GetCurrentThreadId(), &WDialog::DisableThreadWindow,
                      reinterpret_cast<LPARAM>(&list));
  _disabledWindows = &list;
  HWND parentHandle = parent ? parent->GetHandle() : nullptr;

  INT_PTR r;
  if (dialogTemplate)
    r = ::DialogBoxIndirectParamA(instance, dialogTemplate, parentHandle,
                                  &WModelessDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  else
    r = ::DialogBoxParamA(instance, resource, parentHandle, &WModelessDialog::DialogProc,
                          reinterpret_cast<LPARAM>(this));
  DWORD reason = ::GetLastError();
  _returnValue = static_cast<WULong>(r);

  focus.Restore();
  if (r == -1) EnableAll(&list);
  _disabledWindows = nullptr;

  WCreateEventData record;
  record.reserved = 0;
  record.dialog = true;
  record.focusWindow = nullptr;
  CallEventHandler(CreateEvent, this, &record);

  if (list.handles) WMemory::Deallocate(list.handles, true);
  if (r == -1) ::SetLastError(reason);
  return r != -1;
}

WBool WDialog::LoadWindow(WWindow* parent, const WResourceID& id, const WModule* module) {
  W_TRACE_SCOPE("WBool WDialog::LoadWindow(WWindow*, const WResourceID&, const WModule*)");
  HINSTANCE instance = module && module->GetHandle() ? module->GetHandle() : ExeInstance();
  return Run(instance, id.GetID(), nullptr, parent);
}

WBool WDialog::MakeWindow(WWindow* parent, WUInt, const char*, const char*,
                          const WRect& rectangle, WStyle style, WStyle extendedStyle, void*) {
  W_TRACE_SCOPE(
      "WBool WDialog::MakeWindow(WWindow*, WUInt, const char*, const char*, const WRect&, "
      "WStyle, WStyle, void*)");
  // The header followed by the empty menu, class and title; DWORD aligned on the stack.
  DWORD storage[(sizeof(DLGTEMPLATE) + 3 * sizeof(WORD) + 3) / 4];
  memset(storage, 0, sizeof(storage));
  DLGTEMPLATE* dialogTemplate = reinterpret_cast<DLGTEMPLATE*>(storage);
  dialogTemplate->style = style;
  dialogTemplate->dwExtendedStyle = extendedStyle;
  dialogTemplate->cdit = 0;
  dialogTemplate->x = static_cast<short>(rectangle.x);
  dialogTemplate->y = static_cast<short>(rectangle.y);
  dialogTemplate->cx = static_cast<short>(rectangle.width);
  dialogTemplate->cy = static_cast<short>(rectangle.height);
  return Run(ExeInstance(), nullptr, dialogTemplate, parent);
}

void WDialog::Dismiss(WULong value) {
  W_TRACE_SCOPE("void WDialog::Dismiss(WULong)");
  if (_handle) {
    // Enabled first, so that the system activates one of them when the dialog closes.
    EnableAll(_disabledWindows);
    ::EndDialog(_handle, static_cast<INT_PTR>(value));
    // The window stays bound until its WM_DESTROY; the object lets go of it now.
    _handle = nullptr;
    _previousProcedure = nullptr;
    _installedProcedure = nullptr;
  }
  _returnValue = value;
}

WBool WDialog::Destroy() {
  Dismiss(0);
  return true;
}

WBool WDialog::ProcessMessage(const WMessage& message, WLong& result) {
  W_TRACE_SCOPE("WBool WDialog::ProcessMessage(const WMessage&, WLong&)");
  if (message.message == WM_DESTROY) EnableAll(_disabledWindows);
  return WModelessDialog::ProcessMessage(message, result);
}

WBool WDialog::FilterMessage(WMessage& message, WBool& swallow) {
  return WForm::FilterMessage(message, swallow);
}
