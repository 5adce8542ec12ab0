// The progress bar: range, step and position kept in the object and sent to the control.
#include <vexmol/wprogress.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

// The fields are the source of truth here: setters store a value before sending it to the window,
// and getters answer from the fields without asking the control. Changing one end of the range
// goes through SetRange, so both ends are ordered and sent in one place. CloneWindow puts the
// state back through the same setters after the window is re-created. DDxIn and DDxOut move range
// and position between the object and variables that belong to the caller.
W_CLASS_IMPLEMENT(WProgressBar, WControl)

WProgressBarDDxDataStruct::WProgressBarDDxDataStruct() : position(0) {}

WProgressBar::WProgressBar()
    : _position(0),
      _step(10),
      _minimum(0),
      _maximum(100),
      _ddxPosition(nullptr),
      _ddxRecord(nullptr) {}

WProgressBar::~WProgressBar() {}

const char* WProgressBar::InitializeClass() {
  WControl::InitializeCommonControls();
  return PROGRESS_CLASSA;
}

WStyle WProgressBar::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE; }

WBool WProgressBar::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  return WWindow::ProcessCommand(id, code, info, result);
}

WBool WProgressBar::SetRange(const WRange& range) {
  W_TRACE_SCOPE("WBool WProgressBar::SetRange(const WRange&)");
  // The ends are put in order before they are stored, so a reversed range such as 80..20 becomes
  // 20..80. PBM_SETRANGE takes both ends packed in one LPARAM, 16 bits each.
  WLong low = range.start < range.end ? range.start : range.end;
  WLong high = range.start < range.end ? range.end : range.start;
  _minimum = static_cast<WUShort>(low);
  _maximum = static_cast<WUShort>(high);
  return ::SendMessageA(_handle, PBM_SETRANGE, 0, MAKELPARAM(_minimum, _maximum)) != 0;
}

WRange WProgressBar::GetRange() const {
  WRange range;
  range.start = _minimum;
  range.end = _maximum;
  return range;
}

WUShort WProgressBar::GetMinimum() const { return _minimum; }

WUShort WProgressBar::GetMaximum() const { return _maximum; }

WUShort WProgressBar::GetStep() const { return _step; }

WUShort WProgressBar::GetPosition() const { return _position; }

// A minimum above the current maximum swaps the two: with a maximum of 100, SetMinimum(150) gives
// the range 100..150.
WBool WProgressBar::SetMinimum(WUShort minimum) {
  WRange range;
  range.start = minimum;
  range.end = _maximum;
  return SetRange(range);
}

WBool WProgressBar::SetMaximum(WUShort maximum) {
  WRange range;
  range.start = _minimum;
  range.end = maximum;
  return SetRange(range);
}

WBool WProgressBar::SetStep(WUShort step) {
  W_TRACE_SCOPE("WBool WProgressBar::SetStep(WUShort)");
  _step = step;
  // PBM_SETSTEP answers the previous step, so the result is false when that step was 0.
  return ::SendMessageA(_handle, PBM_SETSTEP, step, 0) != 0;
}

WBool WProgressBar::SetPosition(WUShort position) {
  W_TRACE_SCOPE("WBool WProgressBar::SetPosition(WUShort)");
  WUShort previous = _position;
  _position = position;
  LRESULT answer = ::SendMessageA(_handle, PBM_SETPOS, position, 0);
  // The control answers the position it held before. True therefore means that the control and the
  // object agreed until this call.
  return static_cast<WUShort>(answer) == previous;
}

WUShort WProgressBar::Increment(WUShort step) {
  W_TRACE_SCOPE("WUShort WProgressBar::Increment(WUShort)");
  // A step of 0 stands for the stored step. Going past the maximum restarts at the minimum: with
  // range 0..100 and step 10, 95 becomes 105 and then 0, while 90 becomes 100 and stays. The
  // caller gets the control's previous position, not the new one.
  WUShort amount = step ? step : _step;
  _position = static_cast<WUShort>(_position + amount);
  if (_position > _maximum) _position = _minimum;
  return static_cast<WUShort>(::SendMessageA(_handle, PBM_SETPOS, _position, 0));
}

WBool WProgressBar::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WProgressBar::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  // Local copies are taken before the window is replaced, and the setters then send them to the
  // new control.
  WUShort maximum = _maximum, minimum = _minimum, position = _position, step = _step;
  WRange range = GetRange();
  WBool made = WWindow::CloneWindow(style, extendedStyle, createParameter);
  SetMaximum(maximum);
  SetMinimum(minimum);
  SetRange(range);
  SetPosition(position);
  SetStep(step);
  return made;
}

WBool WProgressBar::SetDDxDataSource(WUShort* position) {
  _ddxPosition = position;
  return true;
}

WBool WProgressBar::SetDDxDataSource(WProgressBarDDxDataStruct* record) {
  _ddxRecord = record;
  return true;
}

WBool WProgressBar::DDxIn() {
  W_TRACE_SCOPE("WBool WProgressBar::DDxIn()");
  WBool done = true;
  if (_ddxRecord) {
    // The range goes first, because the control fits a position into the range it has at that
    // moment.
    done = SetRange(_ddxRecord->range);
    if (done) done = SetPosition(_ddxRecord->position);
  }
  if (_ddxPosition && done) done = SetPosition(*_ddxPosition);
  return done;
}

WBool WProgressBar::DDxOut() {
  W_TRACE_SCOPE("WBool WProgressBar::DDxOut()");
  if (_ddxPosition) {
    WUShort position = GetPosition();
    // The comparison must come before the store, or a change could no longer be detected.
    if (position != *_ddxPosition) SetDDxModified(true);
    *_ddxPosition = position;
  }
  if (_ddxRecord) {
    WRange range = GetRange();
    if (range.start != _ddxRecord->range.start || range.end != _ddxRecord->range.end)
      SetDDxModified(true);
    _ddxRecord->range = range;
    WUShort position = GetPosition();
    if (position != _ddxRecord->position) SetDDxModified(true);
    _ddxRecord->position = position;
  }
  return true;
}
