// The common dialog base: owner, the running dialog's window and its start and end events.
#include <vexmol/wcommdlg.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>
#include <vexmol/wwinevent.hpp>

// Holds the state of a common dialog while it runs: OnDialogInitialize stores the window, the
// modal flag and whether a message hook handler exists, and OnDialogDestroy puts these back to
// their idle values. The owner is a borrowed pointer.
W_CLASS_IMPLEMENT(WCommonDialog, WEventGenerator)

WCommonDialog::WCommonDialog()
    : _dialog(nullptr), _modal(true), _owner(nullptr), _templateID(0), _hookFlag(false) {}

WCommonDialog::~WCommonDialog() {
  _dialog = nullptr;
  _owner = nullptr;
  _hookFlag = false;
  _title.Clear();
}

WWindow* WCommonDialog::GetOwner() const { return _owner; }

WBool WCommonDialog::SetOwner(WWindow* owner) {
  _owner = owner;
  return true;
}

void WCommonDialog::OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus, WBool modal) {
  W_TRACE_SCOPE("void WCommonDialog::OnDialogInitialize(WWindowHandle, WWindowHandle, WBool)");
  _dialog = dialog;
  WCreateEventData data;
  data.reserved = 0;
  data.dialog = true;
  data.focusWindow = focus;
  // _dialog is already set here, so a handler can reach the window; the focus is set after the
  // event and so overrides a handler's own choice.
  CallEventHandler(CreateEvent, this, &data, nullptr, 0);
  ::SetFocus(focus);
  _hookFlag = HasEventHandler(MessageHookEvent);
  _modal = modal;
}

void WCommonDialog::OnDialogDestroy() {
  W_TRACE_SCOPE("void WCommonDialog::OnDialogDestroy()");
  // Raised while _dialog still holds the handle, which the next step clears.
  CallEventHandler(DestroyEvent, this, nullptr, nullptr, 0);
  _dialog = nullptr;
  _hookFlag = false;
  _modal = true;
}
