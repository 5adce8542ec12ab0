// Form scrolling: the line and page amounts per direction, the properties over the form's
// scroll bars (or its parent's), the scroll messages as ScrollEvent and the default step.
#include <vexmol/wform.hpp>
#include <vexmol/wscrollbar.hpp>
#include <vexmol/wslider.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwinevent.hpp>

namespace {

// Only the two fields of each per-direction pair may be addressed.
inline bool ValidDirection(WScrollDir direction) { return direction == 0 || direction == 1; }

// Translates the low word of a scroll message into the form's own code. The horizontal
// notifications share the numeric values of the vertical ones (SB_LINELEFT equals SB_LINEUP), so
// one switch serves both directions. SB_THUMBPOSITION has no case of its own and reaches the
// default together with unknown values.
WScrollCode CodeOf(WUInt notification) {
  switch (notification) {
    case SB_LINEUP: return WSCLineBack;
    case SB_PAGEUP: return WSCPageBack;
    case SB_LINEDOWN: return WSCLineForward;
    case SB_PAGEDOWN: return WSCPageForward;
    case SB_TOP: return WSCStart;
    case SB_BOTTOM: return WSCEnd;
    case SB_THUMBTRACK: return WSCThumbTrack;
    case SB_ENDSCROLL: return WSCEndScroll;
    default: return WSCThumbPosition;
  }
}

}  // namespace

// The window whose bar the range and position operations use: the form's own when it has the
// direction's scroll-bar style or no parent, otherwise the parent's.
static HWND ScrollWindowOf(const WForm* form, WScrollDir direction) {
  // The direction doubles as the bar number of the Win32 calls: 0 is SB_HORZ and 1 is SB_VERT,
  // which is why callers hand it on without translation.
  WStyle bit = direction == 0 ? WS_HSCROLL : WS_VSCROLL;
  WWindow* parent = form->GetParent();
  if ((form->GetStyle() & bit) || !parent) return form->GetHandle();
  return parent->GetHandle();
}

// The window the page-size operations use: the parent whenever there is one.
static HWND PageWindowOf(const WForm* form) {
  WWindow* parent = form->GetParent();
  return parent ? parent->GetHandle() : form->GetHandle();
}

// Stores the line amount that ScrollEventHandler adds or subtracts. The direction is the array
// index, so it is checked before the store. The amount is taken as given: a negative one would
// turn a line back into a move forward.
WBool WForm::SetScrollIncrement(WScrollDir direction, WLong amount) {
  if (!ValidDirection(direction)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  _scrollIncrement[direction] = amount;
  return true;
}

// An invalid direction answers 0, the same as a stored amount of 0, and unlike the setter it
// leaves the last error alone.
WLong WForm::GetScrollIncrement(WScrollDir direction) const {
  return ValidDirection(direction) ? _scrollIncrement[direction] : 0;
}

// The page counterpart of SetScrollIncrement: ScrollEventHandler uses this amount for WSCPageBack
// and WSCPageForward. It is separate from the page size, which belongs to the bar.
WBool WForm::SetScrollStep(WScrollDir direction, WLong amount) {
  if (!ValidDirection(direction)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  _scrollStep[direction] = amount;
  return true;
}

WLong WForm::GetScrollStep(WScrollDir direction) const {
  return ValidDirection(direction) ? _scrollStep[direction] : 0;
}

WRange WForm::GetScrollRange(WScrollDir direction) const {
  W_TRACE_SCOPE("WRange WForm::GetScrollRange(WScrollDir)");
  WRange range;
  // Start 0 and end -1 form the empty range, since end - start + 1 is 0. It is the answer for a
  // bad direction or a failed system call, and it leaves SetScrollPageSize accepting a page of 0
  // alone.
  range.start = 0;
  range.end = -1;
  if (!ValidDirection(direction)) return range;
  int low = 0, high = -1;
  if (::GetScrollRange(ScrollWindowOf(this, direction), direction, &low, &high)) {
    range.start = low;
    range.end = high;
  }
  return range;
}

WBool WForm::SetScrollRange(WScrollDir direction, const WRange& range, WBool redraw) {
  W_TRACE_SCOPE("WBool WForm::SetScrollRange(WScrollDir, const WRange&, WBool)");
  if (!ValidDirection(direction)) return false;
  return ::SetScrollRange(ScrollWindowOf(this, direction), direction, static_cast<int>(range.start),
                          static_cast<int>(range.end), redraw) != FALSE;
}

WInt WForm::GetScrollPosition(WScrollDir direction) const {
  if (!ValidDirection(direction)) return 0;
  return ::GetScrollPos(ScrollWindowOf(this, direction), direction);
}

WBool WForm::SetScrollPosition(WScrollDir direction, WInt position, WBool redraw) {
  W_TRACE_SCOPE("WBool WForm::SetScrollPosition(WScrollDir, WInt, WBool)");
  if (!ValidDirection(direction)) return false;
  // The system answers the previous position.
  return ::SetScrollPos(ScrollWindowOf(this, direction), direction, position, redraw) != 0;
}

// Checks the page against the current range before changing the bar. Both ends of the range count:
// 0 to 99 holds 100 units, so a page of 100 passes and 101 is refused. A refused page leaves the
// bar untouched.
WBool WForm::SetScrollPageSize(WScrollDir direction, const WInt& page) {
  W_TRACE_SCOPE("WBool WForm::SetScrollPageSize(WScrollDir, const WInt&)");
  if (!ValidDirection(direction)) return false;
  WRange range = GetScrollRange(direction);
  if (page < 0 || page > range.end - range.start + 1) return false;
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  // With SIF_PAGE alone in the mask the system takes nPage and ignores nMin, nMax and nPos, so
  // range and position stay as they are.
  info.fMask = SIF_PAGE;
  info.nMin = static_cast<int>(range.start);
  info.nMax = static_cast<int>(range.end);
  info.nPage = static_cast<UINT>(page);
  info.nPos = GetScrollPosition(direction);
  ::SetScrollInfo(PageWindowOf(this), direction, &info, TRUE);
  return true;
}

// Has two special answers: 0 for an invalid direction, and -1 when the system has no scroll
// information for the window. Test for -1 before calculating with the result.
WInt WForm::GetScrollPageSize(WScrollDir direction) const {
  if (!ValidDirection(direction)) return 0;
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_PAGE;
  if (!::GetScrollInfo(PageWindowOf(this), direction, &info)) return -1;
  return static_cast<WInt>(info.nPage);
}

// Moves the window's pixels, not its bars: a delta of (0, -20) shifts the contents up by 20.
// Without a scroll rectangle the whole client area moves. The answer says only that the form has a
// window.
WBool WForm::Scroll(const WPoint& delta, WRect* scroll, WRect* clip) {
  W_TRACE_SCOPE("WBool WForm::Scroll(const WPoint&, WRect*, WRect*)");
  if (!_handle) return false;
  RECT scrollRect, clipRect;
  if (scroll) scrollRect = scroll->GetRECT();
  if (clip) clipRect = clip->GetRECT();
  ::ScrollWindow(_handle, static_cast<int>(delta.x), static_cast<int>(delta.y),
                 scroll ? &scrollRect : nullptr, clip ? &clipRect : nullptr);
  return true;
}

// Fills one record, lets ScrollEvent handlers change it, then moves the bar to whatever position
// the record holds afterwards. With position 40 and a line amount of 10, SB_LINEDOWN enters as 40,
// ScrollEventHandler makes it 50, and the bar is set to 50.
WBool WForm::ProcessScrollMessage(const WMessage& message, WLong& result) {
  W_TRACE_SCOPE("WBool WForm::ProcessScrollMessage(const WMessage&, WLong&)");
  WScrollDir direction = message.message == WM_HSCROLL ? WSDHorizontal : WSDVertical;
  WScrollBarEventData record;
  record.vertical = static_cast<WULong>(direction);
  record.code = WSCThumbPosition;
  record.controlHandle = reinterpret_cast<WWindowHandle>(message.lParam);

  // A scroll-bar or slider control on the form handles its own messages.
  if (record.controlHandle && record.controlHandle != _handle) {
    WWindow* control = WWindow::FindWindowA(record.controlHandle);
    if (control && control->IsDerivedFrom(WScrollBar::ClassID()))
      return control->ProcessMessage(message, result);
    if (control && control->IsDerivedFrom(WSlider::ClassID()))
      return control->ProcessMessage(message, result);
  }

  // The message carries a position for the two thumb notifications only; for the others the high
  // word means nothing, so the current bar position is the starting point.
  WUInt notification = LOWORD(message.wParam);
  record.code = CodeOf(notification);
  if (notification == SB_THUMBTRACK || notification == SB_THUMBPOSITION)
    record.position = HIWORD(message.wParam);
  else
    record.position = GetScrollPosition(direction);
  CallEventHandler(ScrollEvent, this, &record, nullptr);
  // This must follow the event, because the handlers' result is read back from the record. Moving
  // the bar first would show the old position.
  SetScrollPosition(direction, static_cast<WInt>(record.position), true);
  return WWindow::ProcessMessage(message, result);
}

// Applies the default step to data->position without touching the bar; ProcessScrollMessage does
// that afterwards. The answer is false even after a step, so the result travels in the record
// alone.
WBool WForm::ScrollEventHandler(WWindow*, WScrollBarEventData* data) {
  W_TRACE_SCOPE("WBool WForm::ScrollEventHandler(WWindow*, WScrollBarEventData*)");
  // The value indexes the two amount arrays, so anything above 1 is turned away before it is used.
  if (!data || data->vertical > 1) return false;
  WScrollDir direction = static_cast<WScrollDir>(data->vertical);
  switch (data->code) {
    case WSCLineBack: data->position -= _scrollIncrement[direction]; break;
    case WSCLineForward: data->position += _scrollIncrement[direction]; break;
    case WSCPageBack: data->position -= _scrollStep[direction]; break;
    case WSCPageForward: data->position += _scrollStep[direction]; break;
    case WSCStart: data->position = GetScrollRange(direction).start; break;
    case WSCEnd: data->position = GetScrollRange(direction).end; break;
    // Thumb codes already carry their target position and WSCEndScroll asks for no movement, so
    // the position stays unchanged.
    default: break;
  }
  return false;
}
