// Buttons: click and double-click notifications as events, sizing to the text, and the push
// button's pressed state, roles on a dialog and data exchange.
#include <vexmol/wapplication.hpp>
#include <vexmol/wbutton.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wtrace.hpp>

#include "controls/vxcontrols.hpp"

// Turns button notifications into events and gives the push button its sizing, dialog roles and
// data exchange. A notification reaches ProcessCommand, which tries RaiseButtonEvent first and
// falls back to the window when no handler takes the event. Sizing runs in two shared steps, also
// used by the check boxes: VxMeasureWindowText finds the text's rectangle and font, the caller
// adds its margins, and VxRefitWindow applies the result. The default and cancel roles are kept by
// the parent dialog, so their setters and getters go through it.
W_CLASS_IMPLEMENT(WButton, WControl)
W_CLASS_IMPLEMENT(WCommandButton, WButton)

namespace {

WModelessDialog* AsModelessDialog(WWindow* window) {
  // Answers null for a missing parent as well as for one of another class, so callers need a
  // single test. The class check is what makes the cast below valid.
  if (!window || !window->IsDerivedFrom(WModelessDialog::ClassID())) return nullptr;
  return static_cast<WModelessDialog*>(window);
}

// The system's dialog class: DM_SETDEFID means something only to its windows (on a toolbar or a
// status bar the same number is another message).
bool IsDialogWindow(HWND window) {
  const ULONG_PTR kDialogClassAtom = 32770;
  return window && ::GetClassLongA(window, GCW_ATOM) == kDialogClassAtom;
}

// ClickEvent for BN_CLICKED and DoubleClickEvent for BN_DOUBLECLICKED; true when a handler took the
// event (the command then ends with result 0).
bool RaiseButtonEvent(WButton* button, WNotify code, WLong& result) {
  // A notification other than the two handled here stays NullEvent and raises nothing, which sends
  // the caller on to the window's own handling.
  WEventID event = NullEvent;
  if (code == BN_CLICKED)
    event = ClickEvent;
  else if (code == BN_DOUBLECLICKED)
    event = DoubleClickEvent;
  if (event == NullEvent || !button->CallEventHandler(event, button, nullptr, nullptr, 0))
    return false;
  result = 0;
  return true;
}

}  // namespace

// ---- shared auto-size steps --------------------------------------------------------------

RECT VxMeasureWindowText(WWindow* window, WFont& font) {
  WString text = window->GetText();
  WDisplayCanvas canvas(window, false);
  // The font is passed out because the caller needs the same one for its margins and for
  // VxRefitWindow.
  font = window->GetFont();
  canvas.SetFont(font);
  WRect current = window->GetRectangle(false);
  WRect measured = current;
  canvas.DrawTextA(current, text.GetAnsiText(), -1, 0, &measured);
  canvas.Clear();
  RECT r;
  // The corner is the window's present one, so a refit button stays in place and grows or shrinks
  // only to the right and downwards.
  r.left = current.x;
  r.top = current.y;
  r.right = measured.x + measured.width;
  r.bottom = measured.y + measured.height;
  return r;
}

void VxRefitWindow(WWindow* window, const RECT& r, const WFont& font) {
  // Read before the window is hidden; afterwards the answer would be false and the button would
  // stay hidden.
  WBool visible = window->GetVisible();
  window->SetVisible(false);
  ::MoveWindow(window->GetHandle(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  window->SetFont(font, true);
  window->SetVisible(visible);
}

// ---- WButton -----------------------------------------------------------------------------

WButton::WButton() : _autoSize(false) {}

WButton::~WButton() {}

WBool WButton::SetText(const WString& text) {
  W_TRACE_SCOPE("WBool WButton::SetText(const WString&)");
  WBool set = WWindow::SetText(text);
  // The new text must be in place first, because AutoSize measures the text the window holds. The
  // answer is still that of setting the text.
  if (_autoSize) AutoSize();
  return set;
}

WBool WButton::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  W_TRACE_SCOPE("WBool WButton::ProcessCommand(WUInt, WNotify, WNotifyInfo, WLong&)");
  if (RaiseButtonEvent(this, code, result)) return true;
  return WWindow::ProcessCommand(id, code, info, result);
}

WBool WButton::WantsDragMessage(WULong button) const {
  // Button 1 is refused here; for the others the window decides, and its base answer is true.
  if (button == 1) return false;
  return WWindow::WantsDragMessage(button);
}

WBool WButton::SetAutoSize(WBool on) {
  W_TRACE_SCOPE("WBool WButton::SetAutoSize(WBool)");
  WBool was = _autoSize;
  _autoSize = on;
  // Only the change from off to on sizes the button at once. Setting it on again does nothing, and
  // turning it off keeps the present size.
  if (on && !was) AutoSize();
  return true;
}

WBool WButton::GetAutoSize() const { return _autoSize; }

// The plain button has no sizing of its own; the push button, check box and option button each
// define theirs.
WBool WButton::AutoSize() { return false; }

// ---- WCommandButton ----------------------------------------------------------------------

WCommandButton::WCommandButton() : _ddxPressed(nullptr), _cancel(false) {}

WCommandButton::~WCommandButton() {}

const char* WCommandButton::InitializeClass() { return "BUTTON"; }

WStyle WCommandButton::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON; }

WBool WCommandButton::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  W_TRACE_SCOPE(
      "WBool WCommandButton::ProcessCommand(WUInt, WNotify, "
      "WNotifyInfo, WLong&)");
  if (RaiseButtonEvent(this, code, result)) return true;
  // The call goes past WButton to WWindow, because WButton::ProcessCommand would raise the same
  // event a second time.
  return WWindow::ProcessCommand(id, code, info, result);
}

WBool WCommandButton::GetPressed() const {
  return (::SendMessageA(_handle, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

WBool WCommandButton::SetPressed(WBool pressed) {
  // BM_SETSTATE changes only the pressed look; it does not click the button, so no ClickEvent
  // follows.
  W_TRACE_SCOPE("WBool WCommandButton::SetPressed(WBool)");
  ::SendMessageA(_handle, BM_SETSTATE, pressed ? TRUE : FALSE, 0);
  return true;
}

WBool WCommandButton::SetDefault(WBool on) {
  W_TRACE_SCOPE("WBool WCommandButton::SetDefault(WBool)");
  WWindow* parent = GetParent();
  ::SendMessageA(_handle, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, 1);
  // Switching the role off hands the dialog's default back to IDOK. A parent that is not a system
  // dialog gets no message, though a modeless dialog object is still told below.
  if (parent && IsDialogWindow(parent->GetHandle()))
    ::SendMessageA(parent->GetHandle(), DM_SETDEFID, on ? GetWindowID() : IDOK, 0);
  if (WModelessDialog* dialog = AsModelessDialog(parent)) dialog->SetOKButton(on ? this : nullptr);
  return true;
}

WBool WCommandButton::GetDefault() const { return (GetStyle() & BS_DEFPUSHBUTTON) != 0; }

WBool WCommandButton::SetCancel(WBool on) {
  W_TRACE_SCOPE("WBool WCommandButton::SetCancel(WBool)");
  // The flag is kept even without a modeless dialog as parent, in which case the answer is false
  // but GetCancel still reports the wish.
  _cancel = on;
  WModelessDialog* dialog = AsModelessDialog(GetParent());
  if (!dialog) return false;
  if (on) {
    dialog->SetCancelButton(this);
  } else {
    // Clearing returns the button that held the role. If that was another one, it is put back, so
    // switching cancel off on button A does not take the role from button B.
    WCommandButton* previous = dialog->SetCancelButton(nullptr);
    if (previous != this) dialog->SetCancelButton(previous);
  }
  return true;
}

WBool WCommandButton::GetCancel() const {
  WModelessDialog* dialog = AsModelessDialog(GetParent());
  // The dialog's record wins over the stored flag and refreshes it. While the dialog has no cancel
  // button, the flag stands as it was.
  if (dialog && dialog->GetCancelButton()) _cancel = dialog->GetCancelButton() == this;
  return _cancel;
}

WBool WCommandButton::AutoSize() {
  W_TRACE_SCOPE("WBool WCommandButton::AutoSize()");
  WFont font;
  RECT r = VxMeasureWindowText(this, font);
  // The margins are added to the right and bottom edges only, in units that follow the font. The
  // sum is kept in floating point until the cast cuts it: a bottom of 20 with a base height of
  // 1.625 gives 26.5, stored as 26.
  float right = static_cast<float>(r.right) + 8 * WApplication::GetDialogBaseWidth(font);
  float bottom = static_cast<float>(r.bottom) + 4 * WApplication::GetDialogBaseHeight(font);
  r.right = static_cast<LONG>(right);
  r.bottom = static_cast<LONG>(bottom);
  VxRefitWindow(this, r, font);
  return true;
}

WBool WCommandButton::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WCommandButton::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  // Check and pressed state are read before cloning and set again afterwards through _handle,
  // which by then stands for the rebuilt window.
  LRESULT check = ::SendMessageA(_handle, BM_GETCHECK, 0, 0);
  WBool pressed = GetPressed();
  WBool made = WWindow::CloneWindow(style, extendedStyle, createParameter);
  ::SendMessageA(_handle, BM_SETCHECK, static_cast<WPARAM>(check), 0);
  ::SendMessageA(_handle, BM_SETSTATE, pressed ? TRUE : FALSE, 0);
  return made;
}

WBool WCommandButton::SetDDxDataSource(WBool* pressed) {
  // The address is kept, not the value: DDxIn reads the variable and DDxOut writes it later, so it
  // must live as long as it is bound. Null unbinds it.
  _ddxPressed = pressed;
  return true;
}

WBool WCommandButton::DDxIn() {
  W_TRACE_SCOPE("WBool WCommandButton::DDxIn()");
  if (!_ddxPressed) return true;
  return SetPressed(*_ddxPressed);
}

WBool WCommandButton::DDxOut() {
  W_TRACE_SCOPE("WBool WCommandButton::DDxOut()");
  if (!_ddxPressed) return true;
  WBool pressed = GetPressed();
  // Compared before the variable is overwritten, so the button is marked modified only when the
  // value really changes.
  if (pressed != *_ddxPressed) SetDDxModified(true);
  *_ddxPressed = pressed;
  return true;
}
