// Check boxes and option buttons: check states, sizing around the check mark, the dialog group of
// option buttons and data exchange.
#include <vexmol/wapplication.hpp>
#include <vexmol/wbitmap.hpp>
#include <vexmol/wcheckbox.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wvector.hpp>

#include "controls/vxbinding.hpp"
#include "controls/vxcontrols.hpp"

// Reads and writes check states through button messages, and ties them to program variables and to
// a data source. Both classes share the template handlers for bound data: opening and showing a
// row set the check and remember it in _lastDataValue, ProcessCheckMessage compares later checks
// with that value, and a request writes a difference back. Option buttons add the group: WalkGroup
// visits the other members, and SetChecked and WhichChecked build on it. The remembered value has
// to be set before the check, since setting the check sends the message that is compared with it.
W_CLASS_IMPLEMENT(WCheckBox, WButton)
W_CLASS_IMPLEMENT(WOptionButton, WButton)

namespace {

// Fits a check box or an option button around its text and the system's check mark.
void FitCheckButton(WButton* button) {
  WBitmap marks(WSBCheckBoxes);
  // The system bitmap holds its marks in four columns and three rows, so one mark is a quarter of
  // the width and a third of the height.
  LONG cellWidth = static_cast<LONG>(marks.GetWidth() / 4);
  LONG cellHeight = static_cast<LONG>(marks.GetHeight() / 3);
  WFont font;
  RECT r = VxMeasureWindowText(button, font);
  // The width gains one mark and a gap of 7, and the height is at least one mark before the margin
  // is added. With a 13 by 13 mark, text from 10 to 70 and from 5 to 15 gives a right edge of 90
  // and a bottom of 18, and the font's margin then goes on top of the 18.
  r.right += cellWidth;
  if (r.bottom - r.top < cellHeight) r.bottom = r.top + cellHeight;
  r.right += 7;
  r.bottom =
      static_cast<LONG>(static_cast<float>(r.bottom) + 4 * WApplication::GetDialogBaseHeight(font));
  VxRefitWindow(button, r, font);
}

// Visits the members of the option button's dialog group after it, in the walk's order, until the
// walk comes back to the button or yields null. The system leaves disabled members out, so a walk
// from a disabled button never comes back to it: it also ends at the first member met twice. A
// visit that answers false ends the walk.
template <typename Visit>
void WalkGroup(const WOptionButton* start, Visit visit) {
  WVectorBase seen(false);
  // The starting button itself is never visited, so callers must deal with it on their own.
  for (WControl* member = start->GetNextControlInGroup(); member && member != start;
       member = member->GetNextControlInGroup()) {
    if (seen.Index(member) >= 0) return;
    // Noted before the class test, so a control of another class met twice also ends the walk.
    seen.Append(member);
    if (!member->IsDerivedFrom(WOptionButton::ClassID())) continue;
    if (!visit(static_cast<WOptionButton*>(member))) return;
  }
}

// The data handlers both buttons share. Opening binds the column and clears the check; a row
// made available shows the cell's check; closing clears the check. Opening and showing leave
// the data unchanged. An option button's SetChecked(bool) also unchecks the rest of its group.
template <class Button>
WBool OpenCheckCell(Button* button, WDataTargetBoolCell* target, WBool& last,
                    WDataOpenEventData* event) {
  // Without a target, a known column or a source the handler answers false and leaves the check as
  // it is.
  if (!target || !VxBindCell(target, event)) return false;
  last = false;
  button->SetChecked(false);
  // Comes last, so a change noted while the check was being set does not survive the opening.
  target->SetDataChanged(false);
  return true;
}

template <class Button>
WBool ShowCheckCell(Button* button, WDataTargetBoolCell* target, WBool& last,
                    WDataAvailableEventData* event) {
  // A record without this flag bit is refused, and the check shown before stays.
  if (!target || !event || !(event->flags & 1)) return false;
  // Remembered before it is shown: SetChecked sends BM_SETCHECK, and ProcessCheckMessage then
  // finds the new state equal to this value.
  last = target->GetChecked();
  button->SetChecked(last);
  target->SetDataChanged(false);
  return true;
}

template <class Button>
WBool CloseCheckCell(Button* button, WDataTargetBoolCell* target, WBool& last) {
  if (!target) return false;
  // The order matters here because the changed mark is not reset afterwards. If the old value were
  // still true, clearing the check would count as a change of the data.
  last = false;
  button->SetChecked(false);
  return true;
}

// Every change of the check state arrives as BM_SETCHECK: a program's call, and a click, with
// which the system also unchecks the other members of an automatic group. A state that differs
// from the one last shown from the source is a change of the data, which a request writes.
template <class Button>
WBool ProcessCheckMessage(Button* button, WDataTargetBoolCell* target, WBool last,
                          const WMessage& message, WLong& result) {
  // The message is carried out first, so that GetChecked below sees the new state. Naming WButton
  // avoids a loop, because the button's own ProcessMessage is what calls this function.
  WBool handled = button->WButton::ProcessMessage(message, result);
  // Going back to the remembered state does not take the mark away again; the request handlers
  // compare once more before they write.
  if (message.message == BM_SETCHECK && target && button->GetChecked() != last)
    target->SetDataChanged(true);
  return handled;
}

WString CheckedText(const WDataTargetBoolCell* target) {
  // Answers the default text without making a target, so merely asking does not install the data
  // handlers.
  return target ? target->checkedText : WString("1");
}

}  // namespace

// ---- WCheckBox ---------------------------------------------------------------------------

VX_IMPLEMENT_DATA_BINDING(WCheckBox)

WCheckBox::WCheckBox()
    : _ddxState(nullptr), _ddxChecked(nullptr), _dataTarget(nullptr), _lastDataValue(false) {}

WCheckBox::~WCheckBox() {
  delete _dataTarget;
  _dataTarget = nullptr;
}

const char* WCheckBox::InitializeClass() { return "BUTTON"; }

WStyle WCheckBox::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX; }

WButtonState WCheckBox::GetState() const {
  return static_cast<WButtonState>(::SendMessageA(_handle, BM_GETCHECK, 0, 0));
}

WBool WCheckBox::SetState(WButtonState state) {
  W_TRACE_SCOPE("WBool WCheckBox::SetState(WButtonState)");
  ::SendMessageA(_handle, BM_SETCHECK, state, 0);
  return true;
}

WButtonState WCheckBox::Toggle() {
  W_TRACE_SCOPE("WButtonState WCheckBox::Toggle()");
  WULong state = static_cast<WULong>(::SendMessageA(_handle, BM_GETCHECK, 0, 0));
  // The low four bits of the style hold the button's type, which decides how many states the
  // toggle runs through.
  WULong type = static_cast<WULong>(::GetWindowLongA(_handle, GWL_STYLE)) & 0xF;
  WULong next;
  // A three-state box goes 0, 1, 2 and back to 0; a two-state box swaps 0 and 1. BM_SETCHECK sends
  // no click notification, so toggling raises no ClickEvent.
  if (type == BS_3STATE || type == BS_AUTO3STATE)
    next = (state + 1) % 3;
  else
    next = (state & 1) ? 0 : 1;
  ::SendMessageA(_handle, BM_SETCHECK, next, 0);
  return static_cast<WButtonState>(next);
}

// The undetermined state, 2, counts as not checked.
WBool WCheckBox::GetChecked() const { return ::SendMessageA(_handle, BM_GETCHECK, 0, 0) == 1; }

WBool WCheckBox::SetChecked(WBool checked) {
  W_TRACE_SCOPE("WBool WCheckBox::SetChecked(WBool)");
  WPARAM wanted = checked ? 1 : 0;
  ::SendMessageA(_handle, BM_SETCHECK, wanted, 0);
  // The state is read back, so true means the button really took it. A message to a null window
  // answers 0, which would pass for a successful uncheck, hence the test of the handle.
  return static_cast<WPARAM>(::SendMessageA(_handle, BM_GETCHECK, 0, 0)) == wanted &&
         _handle != nullptr;
}

WBool WCheckBox::AutoSize() {
  W_TRACE_SCOPE("WBool WCheckBox::AutoSize()");
  FitCheckButton(this);
  return true;
}

WBool WCheckBox::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WCheckBox::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  // The full state is saved rather than checked or not, so an undetermined box is still
  // undetermined after cloning.
  WButtonState state = GetState();
  WBool made = WWindow::CloneWindow(style, extendedStyle, createParameter);
  SetState(state);
  return made;
}

WBool WCheckBox::SetDDxDataSource(unsigned long* state) {
  // The state variable and the checked variable are separate bindings and may both be set. Each is
  // kept by address and must outlive its use in DDxIn and DDxOut.
  _ddxState = state;
  return true;
}

WBool WCheckBox::SetDDxDataSource(WBool* checked) {
  _ddxChecked = checked;
  return true;
}

WBool WCheckBox::DDxIn() {
  W_TRACE_SCOPE("WBool WCheckBox::DDxIn()");
  WBool done = true;
  if (_ddxState) done = SetState(static_cast<WButtonState>(*_ddxState));
  // Runs second, so it has the last word when both variables are bound: state 2 with checked true
  // ends as 1. If setting the state failed, this step is skipped and the answer is false.
  if (_ddxChecked && done) done = SetChecked(*_ddxChecked);
  return done;
}

WBool WCheckBox::DDxOut() {
  W_TRACE_SCOPE("WBool WCheckBox::DDxOut()");
  if (_ddxState) {
    unsigned long state = GetState();
    // Each bound variable is compared before it is overwritten, and one difference is enough to
    // mark the control modified.
    if (state != *_ddxState) SetDDxModified(true);
    *_ddxState = state;
  }
  if (_ddxChecked) {
    WBool checked = GetChecked();
    if (checked != *_ddxChecked) SetDDxModified(true);
    *_ddxChecked = checked;
  }
  return true;
}

// ---- WCheckBox data binding --------------------------------------------------------------

WString WCheckBox::GetDataValueChecked() const { return CheckedText(_dataTarget); }

WBool WCheckBox::SetDataValueChecked(const WString& text) {
  W_TRACE_SCOPE("WBool WCheckBox::SetDataValueChecked(const WString&)");
  // Setting the text makes the target if there is none yet, which also installs the data handlers;
  // a column need not be bound before.
  VxMakeDataTarget(_dataTarget, this, DataHandlerList)->checkedText = text;
  return true;
}

WString WCheckBox::GetDataValueUnchecked() const {
  return _dataTarget ? _dataTarget->uncheckedText : WString("0");
}

WBool WCheckBox::SetDataValueUnchecked(const WString& text) {
  W_TRACE_SCOPE("WBool WCheckBox::SetDataValueUnchecked(const WString&)");
  VxMakeDataTarget(_dataTarget, this, DataHandlerList)->uncheckedText = text;
  return true;
}

WBool WCheckBox::ProcessMessage(const WMessage& message, WLong& result) {
  return ProcessCheckMessage(this, _dataTarget, _lastDataValue, message, result);
}

WBool WCheckBox::DataOpenHandler(WCheckBox*, WDataOpenEventData* event) {
  W_TRACE_SCOPE("WBool WCheckBox::DataOpenHandler(WCheckBox*, WDataOpenEventData*)");
  return OpenCheckCell(this, _dataTarget, _lastDataValue, event);
}

WBool WCheckBox::DataAvailableHandler(WCheckBox*, WDataAvailableEventData* event) {
  W_TRACE_SCOPE("WBool WCheckBox::DataAvailableHandler(WCheckBox*, WDataAvailableEventData*)");
  return ShowCheckCell(this, _dataTarget, _lastDataValue, event);
}

WBool WCheckBox::DataRequestHandler(WCheckBox*, WDataRequestEventData*) {
  W_TRACE_SCOPE("WBool WCheckBox::DataRequestHandler(WCheckBox*, WDataRequestEventData*)");
  if (!_dataTarget) return false;
  WBool checked = GetChecked();
  // A box toggled and toggled back equals the value last shown, so nothing is written. The answer
  // is true in both cases.
  if (checked != _lastDataValue) _dataTarget->SetChecked(checked);
  return true;
}

WBool WCheckBox::DataCloseHandler(WCheckBox*, WDataCloseEventData*) {
  W_TRACE_SCOPE("WBool WCheckBox::DataCloseHandler(WCheckBox*, WDataCloseEventData*)");
  return CloseCheckCell(this, _dataTarget, _lastDataValue);
}

// ---- WOptionButton -----------------------------------------------------------------------

VX_IMPLEMENT_DATA_BINDING(WOptionButton)

WOptionButton::WOptionButton()
    : _ddxVariable(nullptr), _ddxValue(1), _dataTarget(nullptr), _lastDataValue(false) {}

WOptionButton::~WOptionButton() {
  delete _dataTarget;
  _dataTarget = nullptr;
}

const char* WOptionButton::InitializeClass() { return "BUTTON"; }

WStyle WOptionButton::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON; }

WButtonState WOptionButton::GetState() const {
  // Only the two check bits are kept.
  return static_cast<WButtonState>(::SendMessageA(_handle, BM_GETCHECK, 0, 0) & 3);
}

WBool WOptionButton::SetState(WButtonState state) {
  W_TRACE_SCOPE("WBool WOptionButton::SetState(WButtonState)");
  ::SendMessageA(_handle, BM_SETCHECK, state, 0);
  return true;
}

WButtonState WOptionButton::Toggle() {
  W_TRACE_SCOPE("WButtonState WOptionButton::Toggle()");
  // Any state other than unchecked toggles to 0. Only this button changes; the rest of the group
  // is not touched.
  WULong next = GetState() == WBSUnchecked ? 1 : 0;
  ::SendMessageA(_handle, BM_SETCHECK, next, 0);
  return static_cast<WButtonState>(next);
}

WBool WOptionButton::GetChecked() const { return ::SendMessageA(_handle, BM_GETCHECK, 0, 0) == 1; }

WBool WOptionButton::SetChecked(WBool checked, WBool checkGroup) {
  W_TRACE_SCOPE("WBool WOptionButton::SetChecked(WBool, WBool)");
  // The others are cleared before this one is set. Unchecking skips the walk, since it says
  // nothing about which other member should be checked.
  if (checked && checkGroup) {
    WalkGroup(this, [](WOptionButton* member) {
      ::SendMessageA(member->GetHandle(), BM_SETCHECK, 0, 0);
      // Goes on to the end of the group, as more than one member may be checked when the program
      // sets the states itself.
      return true;
    });
  }
  WPARAM wanted = checked ? 1 : 0;
  ::SendMessageA(_handle, BM_SETCHECK, wanted, 0);
  // Read back as in the check box, with the handle tested because a null window would answer 0 and
  // look unchecked.
  return static_cast<WPARAM>(::SendMessageA(_handle, BM_GETCHECK, 0, 0)) == wanted &&
         _handle != nullptr;
}

WBool WOptionButton::CheckGroup(WUInt firstID, WUInt lastID) {
  W_TRACE_SCOPE("WBool WOptionButton::CheckGroup(WUInt, WUInt)");
  WWindow* parent = GetParent();
  if (!parent) return false;
  // Works by ID instead of by the dialog group: the system checks this button and unchecks the
  // others whose IDs lie between the two given. All of them must be children of the same parent.
  return ::CheckRadioButton(parent->GetHandle(), static_cast<int>(firstID),
                            static_cast<int>(lastID), static_cast<int>(GetWindowID())) != FALSE;
}

WOptionButton* WOptionButton::WhichChecked() const {
  W_TRACE_SCOPE("WOptionButton* WOptionButton::WhichChecked() const");
  // The walk leaves out the button it starts from, so this one is asked first.
  if (GetChecked()) return const_cast<WOptionButton*>(this);
  WOptionButton* found = nullptr;
  WalkGroup(this, [&found](WOptionButton* member) {
    // True means go on; the first checked member ends the walk, and null is returned when there is
    // none.
    if (!member->GetChecked()) return true;
    found = member;
    return false;
  });
  return found;
}

int WOptionButton::WhichCheckedID() const {
  WOptionButton* checked = WhichChecked();
  // 0 stands for no checked button, so a group searched this way should not use 0 as an ID.
  return checked ? static_cast<int>(checked->GetWindowID()) : 0;
}

WBool WOptionButton::AutoSize() {
  W_TRACE_SCOPE("WBool WOptionButton::AutoSize()");
  FitCheckButton(this);
  return true;
}

WBool WOptionButton::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WOptionButton::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  WButtonState state = GetState();
  // Both are read before the clone. Afterwards SetChecked with the group flag clears the other
  // members, but only if this button was checked; an unchecked one resets just itself.
  WBool checked = GetChecked();
  WBool made = WWindow::CloneWindow(style, extendedStyle, createParameter);
  SetState(state);
  SetChecked(checked, true);
  return made;
}

WBool WOptionButton::SetDDxDataSource(unsigned long* variable, unsigned long value) {
  // Several buttons can share one variable, each with its own value; the variable then holds the
  // value of the checked one. Its address is kept, so it must outlive the binding.
  _ddxVariable = variable;
  _ddxValue = value;
  return true;
}

WBool WOptionButton::DDxIn() {
  W_TRACE_SCOPE("WBool WOptionButton::DDxIn()");
  if (!_ddxVariable) return true;
  // With values 1, 2 and 3 and the variable at 2, only the second button is checked. The others
  // clear just themselves, so the order in which the buttons are filled does not matter.
  return SetChecked(*_ddxVariable == _ddxValue, true);
}

WBool WOptionButton::DDxOut() {
  W_TRACE_SCOPE("WBool WOptionButton::DDxOut()");
  if (!_ddxVariable) return true;
  WBool checked = GetChecked();
  // A change is a check that disagrees with the variable. With the variable at 2 and the third
  // button now checked, the second is unchecked but still matches, so it is marked modified, and
  // so is the third.
  if (checked != (*_ddxVariable == _ddxValue)) SetDDxModified(true);
  // An unchecked button leaves the variable alone, otherwise it would wipe out the value of the
  // member that is checked.
  if (checked) *_ddxVariable = _ddxValue;
  return true;
}

// ---- WOptionButton data binding ----------------------------------------------------------

WString WOptionButton::GetDataValueChecked() const { return CheckedText(_dataTarget); }

WBool WOptionButton::SetDataValueChecked(const WString& text) {
  W_TRACE_SCOPE("WBool WOptionButton::SetDataValueChecked(const WString&)");
  // Only the checked text can be set here, because an option button never writes an unchecked
  // value.
  VxMakeDataTarget(_dataTarget, this, DataHandlerList)->checkedText = text;
  return true;
}

WBool WOptionButton::ProcessMessage(const WMessage& message, WLong& result) {
  return ProcessCheckMessage(this, _dataTarget, _lastDataValue, message, result);
}

WBool WOptionButton::DataOpenHandler(WOptionButton*, WDataOpenEventData* event) {
  W_TRACE_SCOPE("WBool WOptionButton::DataOpenHandler(WOptionButton*, WDataOpenEventData*)");
  return OpenCheckCell(this, _dataTarget, _lastDataValue, event);
}

WBool WOptionButton::DataAvailableHandler(WOptionButton*, WDataAvailableEventData* event) {
  W_TRACE_SCOPE(
      "WBool WOptionButton::DataAvailableHandler(WOptionButton*, WDataAvailableEventData*)");
  return ShowCheckCell(this, _dataTarget, _lastDataValue, event);
}

WBool WOptionButton::DataRequestHandler(WOptionButton*, WDataRequestEventData*) {
  W_TRACE_SCOPE("WBool WOptionButton::DataRequestHandler(WOptionButton*, WDataRequestEventData*)");
  if (!_dataTarget) return false;
  WBool checked = GetChecked();
  // Only a newly checked button writes. The member that lost its check stays silent, so it cannot
  // overwrite the value of the one picked in its place when both are bound to the same column.
  if (checked && checked != _lastDataValue) _dataTarget->SetChecked(true);
  return true;
}

WBool WOptionButton::DataCloseHandler(WOptionButton*, WDataCloseEventData*) {
  W_TRACE_SCOPE("WBool WOptionButton::DataCloseHandler(WOptionButton*, WDataCloseEventData*)");
  // Clearing goes through SetChecked(false), which skips the group walk, so closing one member
  // leaves the checks of the others alone.
  return CloseCheckCell(this, _dataTarget, _lastDataValue);
}
