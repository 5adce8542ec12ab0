// Buttons: click and double-click notifications as events, and the push button's roles on a
// modeless dialog.
#include <vexmol/wbutton.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wtrace.hpp>

W_CLASS_IMPLEMENT(WButton, WControl)
W_CLASS_IMPLEMENT(WCommandButton, WButton)

namespace {

WModelessDialog* AsModelessDialog(WWindow* window) {
  if (!window || !window->IsDerivedFrom(WModelessDialog::ClassID())) return nullptr;
  return static_cast<WModelessDialog*>(window);
}

}  // namespace

// ---- WButton -----------------------------------------------------------------------------

WButton::WButton() {}

WButton::~WButton() {}

WBool WButton::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  W_TRACE_SCOPE("WBool WButton::ProcessCommand(WUInt, WNotify, WNotifyInfo, WLong&)");
  WEventID event = NullEvent;
  if (code == BN_CLICKED)
    event = ClickEvent;
  else if (code == BN_DOUBLECLICKED)
    event = DoubleClickEvent;
  if (event != NullEvent && CallEventHandler(event, this, nullptr, nullptr, 0)) {
    result = 0;
    return true;
  }
  return WWindow::ProcessCommand(id, code, info, result);
}

WBool WButton::WantsDragMessage(WULong button) const {
  if (button == 1) return false;
  return WWindow::WantsDragMessage(button);
}

// ---- WCommandButton ----------------------------------------------------------------------

WCommandButton::WCommandButton() : _cancel(false) {}

WCommandButton::~WCommandButton() {}

const char* WCommandButton::InitializeClass() { return "BUTTON"; }

WStyle WCommandButton::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON; }

WBool WCommandButton::SetDefault(WBool on) {
  W_TRACE_SCOPE("WBool WCommandButton::SetDefault(WBool)");
  WWindow* parent = GetParent();
  ::SendMessageA(_handle, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, 1);
  if (parent) ::SendMessageA(parent->GetHandle(), DM_SETDEFID, on ? GetWindowID() : IDOK, 0);
  if (WModelessDialog* dialog = AsModelessDialog(parent)) dialog->SetOKButton(on ? this : nullptr);
  return true;
}

WBool WCommandButton::SetCancel(WBool on) {
  W_TRACE_SCOPE("WBool WCommandButton::SetCancel(WBool)");
  _cancel = on;
  WModelessDialog* dialog = AsModelessDialog(GetParent());
  if (!dialog) return false;
  if (on) {
    dialog->SetCancelButton(this);
  } else {
    WCommandButton* previous = dialog->SetCancelButton(nullptr);
    if (previous != this) dialog->SetCancelButton(previous);
  }
  return true;
}
