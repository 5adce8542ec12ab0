// Buttons: click and double-click notifications as events, and the push button's roles on a
// modeless dialog.
#include <vexmol/wbutton.hpp>
#include <vexmol/wtrace.hpp>

W_CLASS_IMPLEMENT(WButton, WControl)
W_CLASS_IMPLEMENT(WCommandButton, WButton)

namespace {

// A modeless dialog's OK and Cancel buttons: each stores the button and answers the one
// stored before. The library has no modeless dialog class yet, so no window can be one: both
// store nothing and answer null.
WCommandButton* DialogSetOKButton(WWindow*, WCommandButton*) { return nullptr; }
WCommandButton* DialogSetCancelButton(WWindow*, WCommandButton*) { return nullptr; }

WBool IsModelessDialog(const WWindow* window) {
  return window && window->IsDerivedFrom("WModelessDialog");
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
  if (IsModelessDialog(parent)) DialogSetOKButton(parent, on ? this : nullptr);
  return true;
}

WBool WCommandButton::SetCancel(WBool on) {
  W_TRACE_SCOPE("WBool WCommandButton::SetCancel(WBool)");
  _cancel = on;
  WWindow* parent = GetParent();
  if (!IsModelessDialog(parent)) return false;
  if (on) {
    DialogSetCancelButton(parent, this);
  } else {
    WCommandButton* previous = DialogSetCancelButton(parent, nullptr);
    if (previous != this) DialogSetCancelButton(parent, previous);
  }
  return true;
}
