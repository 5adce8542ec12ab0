// The slider (trackbar) and its scroll event.
#include <vexmol/wslider.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

#include "controls/vxcontrols.hpp"

// This wraps the Win32 trackbar, whose messages all go through Send, which answers 0 while no
// window exists. The trackbar moves its own thumb, so a scroll event reports a position already
// reached, and the handler merely writes it back, changed or not. Apart from the tick frequency
// and the data sources, the state is held by the control. It must therefore be read before
// CloneWindow replaces the window.
W_CLASS_IMPLEMENT(WSlider, WControl)

WSliderEventData::WSliderEventData()
    : vertical(0), code(WSCLineBack), position(0), controlHandle(nullptr) {}

// The frequency starts at 1, the trackbar's own default, so GetTickFrequency is right before any
// call to SetTickFrequency.
WSlider::WSlider() : _ddxPosition(nullptr), _ddxRecord(nullptr), _tickFrequency(1) {
  W_TRACE_SCOPE("WSlider::WSlider()");
  SetEventHandler(ScrollEvent, this, W_EVENT_HANDLER(&WSlider::ScrollEventHandler));
}

WSlider::~WSlider() {}

const char* WSlider::InitializeClass() {
  WControl::InitializeCommonControls();
  return TRACKBAR_CLASSA;
}

// TBS_AUTOTICKS is what makes the tick frequency take effect; without it, ticks between the ends
// must be added one by one.
WStyle WSlider::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS; }

WBool WSlider::MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                          const WRect& rectangle, WStyle style, WStyle extendedStyle,
                          void* createParameter) {
  W_TRACE_SCOPE(
      "WBool WSlider::MakeWindow(WWindow*, WUInt, const char*, const char*, const WRect&, WStyle, "
      "WStyle, void*)");
  // The window is created hidden and shown only once creation has succeeded, so it does not appear
  // while it is still being set up. A caller who did not ask for WS_VISIBLE gets a hidden slider.
  WBool made = WControl::MakeWindow(parent, id, className, text, rectangle, style & ~WS_VISIBLE,
                                    extendedStyle, createParameter);
  if (made && (style & WS_VISIBLE)) SetVisible(true);
  return made;
}

LRESULT WSlider::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Before the window exists, getters built on this return 0, and the setters that return a fixed
  // true do nothing.
  return _handle ? ::SendMessageA(_handle, message, wParam, lParam) : 0;
}

WBool WSlider::ProcessMessage(const WMessage& message, WLong& result) {
  W_TRACE_SCOPE("WBool WSlider::ProcessMessage(const WMessage&, WLong&)");
  if (message.message == WM_HSCROLL || message.message == WM_VSCROLL) {
    // The trackbar's TB_ codes have the numbers of the scroll-bar codes.
    WUInt notification = LOWORD(message.wParam);
    WSliderEventData data;
    data.vertical = message.message == WM_VSCROLL ? 1 : 0;
    data.code = VxScrollCode(notification);
    WLong position = static_cast<WLong>(Send(TBM_GETPOS, 0, 0));
    // Only these two codes carry a position in the message. For the others the high word has no
    // meaning, so the control's own answer is used.
    if (notification == TB_THUMBTRACK || notification == TB_THUMBPOSITION)
      data.position = VxThumbPosition(position, message.wParam);
    else
      data.position = position;
    data.controlHandle = reinterpret_cast<WWindowHandle>(message.lParam);
    CallEventHandler(ScrollEvent, this, &data, nullptr, 0);
  }
  return WControl::ProcessMessage(message, result);
}

WBool WSlider::ScrollEventHandler(WWindow*, WSliderEventData* event) {
  // The handler itself moves the thumb; unlike the scroll bar, ProcessMessage does not write the
  // position after the event.
  if (event) SetPosition(event->position);
  return true;
}

WLong WSlider::GetPosition() const { return static_cast<WLong>(Send(TBM_GETPOS, 0, 0)); }

WBool WSlider::SetPosition(WLong position) {
  Send(TBM_SETPOS, TRUE, position);
  return true;
}

WBool WSlider::SetRange(const WRange& range, WBool redraw) {
  W_TRACE_SCOPE("WBool WSlider::SetRange(const WRange&, WBool)");
  // The ends go in two messages because TBM_SETRANGE would pack them into 16 bits each. A range
  // such as 0..100000 needs the separate forms.
  Send(TBM_SETRANGEMIN, redraw, range.start);
  Send(TBM_SETRANGEMAX, redraw, range.end);
  return true;
}

WRange WSlider::GetRange() const {
  WRange range;
  range.start = static_cast<WLong>(Send(TBM_GETRANGEMIN, 0, 0));
  range.end = static_cast<WLong>(Send(TBM_GETRANGEMAX, 0, 0));
  return range;
}

// The trackbar has a selection only with the TBS_ENABLESELRANGE style, which the default style
// does not include. The result is true either way.
WBool WSlider::SetSelectedRange(const WRange& range, WBool redraw) {
  W_TRACE_SCOPE("WBool WSlider::SetSelectedRange(const WRange&, WBool)");
  Send(TBM_SETSELSTART, redraw, range.start);
  Send(TBM_SETSELEND, redraw, range.end);
  return true;
}

WRange WSlider::GetSelectedRange() const {
  WRange range;
  range.start = static_cast<WLong>(Send(TBM_GETSELSTART, 0, 0));
  range.end = static_cast<WLong>(Send(TBM_GETSELEND, 0, 0));
  return range;
}

WBool WSlider::ClearSelectedRange(WBool redraw) {
  Send(TBM_CLEARSEL, redraw, 0);
  return true;
}

WBool WSlider::AddTick(WLong position) { return Send(TBM_SETTIC, 0, position) != 0; }

WBool WSlider::DeleteAllTicks(WBool redraw) {
  Send(TBM_CLEARTICS, redraw, 0);
  return true;
}

// Answers the tick's place in slider units, whereas GetTickPosition answers it in pixels of the
// client area. The control gives -1 for an index it does not have.
WLong WSlider::GetTick(WShort index) const {
  return static_cast<WLong>(Send(TBM_GETTIC, static_cast<WPARAM>(index), 0));
}

WLong WSlider::GetTickPosition(WShort index) const {
  return static_cast<WLong>(Send(TBM_GETTICPOS, static_cast<WPARAM>(index), 0));
}

WLong WSlider::GetNumTicks() const {
  // The control's count includes the ticks at both ends, not just those added with AddTick.
  return static_cast<WShort>(LOWORD(Send(TBM_GETNUMTICS, 0, 0)));
}

WBool WSlider::SetTickFrequency(WLong frequency) {
  // Kept in the object because the trackbar has no message for reading the frequency back. With
  // range 0..100, a frequency of 10 puts a tick at every tenth unit.
  _tickFrequency = frequency;
  Send(TBM_SETTICFREQ, static_cast<WPARAM>(frequency), GetRange().start);
  return true;
}

WLong WSlider::GetTickFrequency() const { return _tickFrequency; }

// The line size is the distance moved by an arrow key; the page size is the one for Page Up, Page
// Down and a click in the channel.
WLong WSlider::GetLineSize() const { return static_cast<WLong>(Send(TBM_GETLINESIZE, 0, 0)); }

WBool WSlider::SetLineSize(WLong size) {
  Send(TBM_SETLINESIZE, 0, size);
  return true;
}

WLong WSlider::GetPageSize() const { return static_cast<WLong>(Send(TBM_GETPAGESIZE, 0, 0)); }

WBool WSlider::SetPageSize(WLong size) {
  Send(TBM_SETPAGESIZE, 0, size);
  return true;
}

namespace {
WRect FromRECT(const RECT& r) {
  WRect w;
  w = r;
  return w;
}
}  // namespace

WRect WSlider::GetChannelRectangle() const {
  // Starts out as zeros, so a slider without a window returns an empty rectangle.
  RECT r = {};
  Send(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&r));
  return FromRECT(r);
}

WRect WSlider::GetThumbRectangle() const {
  RECT r = {};
  Send(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
  return FromRECT(r);
}

WBool WSlider::SetDDxDataSource(WLong* position) {
  // The pointer is borrowed: the variable stays the caller's and must outlive the exchange calls.
  // Null disables it.
  _ddxPosition = position;
  return true;
}

WBool WSlider::SetDDxDataSource(WSliderDDxDataStruct* record) {
  _ddxRecord = record;
  return true;
}

WBool WSlider::DDxIn() {
  W_TRACE_SCOPE("WBool WSlider::DDxIn()");
  WBool done = true;
  if (_ddxRecord) {
    // The trackbar limits a position to its current range, so the new range has to be in place
    // first. A separate position source, if set, overrides the record's.
    done = SetRange(_ddxRecord->range, true);
    if (done) done = SetPosition(_ddxRecord->position);
  }
  if (_ddxPosition && done) done = SetPosition(*_ddxPosition);
  return done;
}

WBool WSlider::DDxOut() {
  W_TRACE_SCOPE("WBool WSlider::DDxOut()");
  // Position and range are read from the control at this moment, so moves made by the user are
  // included.
  VxDDxOutPositionAndRange<WLong>(*this, GetPosition(), GetRange(), _ddxPosition, _ddxRecord);
  return true;
}

WBool WSlider::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WSlider::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  WLong line = GetLineSize(), page = GetPageSize(), position = GetPosition();
  WRange range = GetRange(), selected = GetSelectedRange();
  WBool cloned = WControl::CloneWindow(style, extendedStyle, createParameter);
  SetLineSize(line);
  SetPageSize(page);
  // The range comes before the selection and the position, since a new trackbar starts at 0..100
  // and would cut an old position of 250 to 100.
  SetRange(range, true);
  SetSelectedRange(selected, true);
  SetPosition(position);
  return cloned;
}
