// The scroll-bar control and its scroll event.
#include <vexmol/wscrollbar.hpp>
#include <vexmol/wtrace.hpp>

#include <algorithm>

#include "controls/vxcontrols.hpp"

// These classes wrap the Win32 scroll-bar control, which does not move its own thumb when it is
// operated. ProcessMessage turns a scroll message into an event carrying the current position, the
// handler changes that position according to the scroll code, and ProcessMessage then writes the
// result to the bar. Range, position and page size are held by the control and read from it on
// demand, while the object keeps the direction, the two step widths and the data sources.
// VxScrollCode and VxThumbPosition are used by the slider as well.
W_CLASS_IMPLEMENT(WScrollBar, WControl)
W_CLASS_IMPLEMENT(WHScrollBar, WScrollBar)
W_CLASS_IMPLEMENT(WVScrollBar, WScrollBar)

WScrollBarEventData::WScrollBarEventData()
    : vertical(0), code(WSCLineBack), position(0), controlHandle(nullptr) {}

// The horizontal codes have the same numbers as the vertical ones, SB_LINELEFT being equal to
// SB_LINEUP, so one switch covers both directions. SB_THUMBPOSITION has no case of its own and
// ends in the default, as does an unknown code.
WScrollCode VxScrollCode(WUInt notification) {
  switch (notification) {
    case SB_LINEUP:
      return WSCLineBack;
    case SB_PAGEUP:
      return WSCPageBack;
    case SB_LINEDOWN:
      return WSCLineForward;
    case SB_PAGEDOWN:
      return WSCPageForward;
    case SB_TOP:
      return WSCStart;
    case SB_BOTTOM:
      return WSCEnd;
    case SB_THUMBTRACK:
      return WSCThumbTrack;
    case SB_ENDSCROLL:
      return WSCEndScroll;
    default:
      return WSCThumbPosition;
  }
}

// Both step widths start at 0, so line and page events leave the position where it is until the
// steps are given a value.
WScrollBar::WScrollBar(WScrollDir direction)
    : _direction(direction),
      _lineStep(0),
      _pageStep(0),
      _ddxPosition(nullptr),
      _ddxRecord(nullptr) {
  W_TRACE_SCOPE("WScrollBar::WScrollBar(WScrollDir)");
  SetBackColor(WColor(WColorDefault));
  SetForeColor(WColor(WColorDefault));
  // The class handles its own event by default, which is what makes the bar move.
  SetEventHandler(ScrollEvent, this, W_EVENT_HANDLER(&WScrollBar::ScrollEventHandler));
}

WScrollBar::~WScrollBar() {}

WHScrollBar::WHScrollBar() : WScrollBar(WSDHorizontal) {}

// The style has to match the direction given to the base constructor, because the window takes its
// orientation from the style alone.
WStyle WHScrollBar::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | SBS_HORZ; }

WVScrollBar::WVScrollBar() : WScrollBar(WSDVertical) {}

WStyle WVScrollBar::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | SBS_VERT; }

const char* WScrollBar::InitializeClass() { return "SCROLLBAR"; }

WScrollDir WScrollBar::GetDirection() const { return _direction; }

// The 32-bit thumb position of a thumb notification: the message's high word holds only the low
// 16 bits; the control's own position is taken when it agrees with them (a message made by a
// program may name any position).
WLong VxThumbPosition(WLong controlPosition, WPARAM wParam) {
  WUInt carried = HIWORD(wParam);
  // With the control at 70000 the message carries 4464, the low 16 bits of that number, so 70000
  // is returned. If the message carries 500 instead, the two disagree and 500 is returned.
  return (static_cast<WULong>(controlPosition) & 0xFFFF) == carried ? controlPosition
                                                                    : static_cast<WLong>(carried);
}

WBool WScrollBar::ProcessMessage(const WMessage& message, WLong& result) {
  W_TRACE_SCOPE("WBool WScrollBar::ProcessMessage(const WMessage&, WLong&)");
  if (message.message == WM_HSCROLL || message.message == WM_VSCROLL) {
    WUInt notification = LOWORD(message.wParam);
    WScrollBarEventData data;
    data.vertical = message.message == WM_VSCROLL ? 1 : 0;
    data.code = VxScrollCode(notification);
    if (notification == SB_THUMBTRACK || notification == SB_THUMBPOSITION) {
      SCROLLINFO info = {};
      info.cbSize = sizeof(info);
      // SIF_TRACKPOS asks for the thumb's place during a drag, in full 32 bits. If the query
      // fails, 0 is passed on and the position in the message decides.
      info.fMask = SIF_TRACKPOS;
      WLong tracked = ::GetScrollInfo(_handle, SB_CTL, &info) ? info.nTrackPos : 0;
      data.position = VxThumbPosition(tracked, message.wParam);
    } else
      data.position = ::GetScrollPos(_handle, SB_CTL);
    data.controlHandle = reinterpret_cast<WWindowHandle>(message.lParam);
    // The event is passed by address so that a handler can change the position. The next line uses
    // whatever value is left in it.
    CallEventHandler(ScrollEvent, this, &data, nullptr, 0);
    SetScrollPosition(static_cast<WInt>(data.position));
  }
  return WControl::ProcessMessage(message, result);
}

WBool WScrollBar::ScrollEventHandler(WWindow*, WScrollBarEventData* event) {
  if (!event) return false;
  // Works only on the event and does not touch the bar. With a page step of 10, WSCPageForward
  // turns position 40 into 50. Thumb codes and WSCEndScroll keep the position they arrived with.
  switch (event->code) {
    case WSCLineBack:
      event->position -= _lineStep;
      break;
    case WSCPageBack:
      event->position -= _pageStep;
      break;
    case WSCLineForward:
      event->position += _lineStep;
      break;
    case WSCPageForward:
      event->position += _pageStep;
      break;
    case WSCStart:
      event->position = GetScrollRange().start;
      break;
    case WSCEnd:
      event->position = GetScrollRange().end;
      break;
    default:
      break;
  }
  return false;
}

WBool WScrollBar::SetScrollRange(const WRange& range) {
  W_TRACE_SCOPE("WBool WScrollBar::SetScrollRange(const WRange&)");
  ::SetScrollRange(_handle, SB_CTL, static_cast<int>(std::min(range.start, range.end)),
                   static_cast<int>(std::max(range.start, range.end)), TRUE);
  return true;
}

WRange WScrollBar::GetScrollRange() const {
  W_TRACE_SCOPE("WRange WScrollBar::GetScrollRange() const");
  int low = 0, high = 0;
  ::GetScrollRange(_handle, SB_CTL, &low, &high);
  WRange range;
  range.start = low;
  range.end = high;
  return range;
}

WInt WScrollBar::GetScrollPosition() const { return ::GetScrollPos(_handle, SB_CTL); }

WBool WScrollBar::SetScrollPosition(WInt position) {
  W_TRACE_SCOPE("WBool WScrollBar::SetScrollPosition(WInt)");
  return ::SetScrollPos(_handle, SB_CTL, position, TRUE) != 0;
}

WBool WScrollBar::SetPageSize(const WInt& size) {
  W_TRACE_SCOPE("WBool WScrollBar::SetPageSize(const WInt&)");
  WRange range = GetScrollRange();
  // A page may cover at most the whole range, both ends included: for 0..100 a size of 101 is
  // accepted and 102 refused. A page also shortens the thumb's travel, so with size 10 the last
  // position it can reach is 91.
  if (size < 0 || size > range.end - range.start + 1) return false;
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_PAGE | SIF_RANGE;
  info.nMin = static_cast<int>(range.start);
  info.nMax = static_cast<int>(range.end);
  info.nPage = static_cast<UINT>(size);
  ::SetScrollInfo(_handle, SB_CTL, &info, TRUE);
  return true;
}

WInt WScrollBar::GetPageSize() const {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_PAGE;
  // -1 marks a failed query, since 0 is a valid page size.
  if (!::GetScrollInfo(_handle, SB_CTL, &info)) return -1;
  return static_cast<WInt>(info.nPage);
}

WBool WScrollBar::SetDDxDataSource(WInt* position) {
  // Only the address is kept, so the variable must live as long as DDxIn or DDxOut may be called.
  // Null switches this source off.
  _ddxPosition = position;
  return true;
}

WBool WScrollBar::SetDDxDataSource(WScrollBarDDxDataStruct* record) {
  _ddxRecord = record;
  return true;
}

// SetScrollPosition answers the previous position's truth, so a move from 0 would read as a
// failure: a write counts as done when the bar is where it was asked to be.
WBool WScrollBar::DDxIn() {
  W_TRACE_SCOPE("WBool WScrollBar::DDxIn()");
  // Moving from 0 to 30, SetScrollPosition answers false, but reading the bar back gives 30 and
  // the move counts as done.
  auto place = [this](WInt position) {
    return SetScrollPosition(position) || GetScrollPosition() == position;
  };
  WBool done = true;
  if (_ddxRecord) {
    done = SetScrollRange(_ddxRecord->range);
    if (done) done = place(_ddxRecord->position);
  }
  // When both sources are set, the single position is written last and wins over the one in the
  // record.
  if (_ddxPosition && done) done = place(*_ddxPosition);
  return done;
}

WBool WScrollBar::DDxOut() {
  W_TRACE_SCOPE("WBool WScrollBar::DDxOut()");
  VxDDxOutPositionAndRange<WInt>(*this, GetScrollPosition(), GetScrollRange(), _ddxPosition,
                                 _ddxRecord);
  return true;
}

WBool WScrollBar::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WScrollBar::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  WInt position = GetScrollPosition();
  WRange range = GetScrollRange();
  WBool cloned = WControl::CloneWindow(style, extendedStyle, createParameter);
  // The range must precede the position, because a new scroll-bar control starts with an empty
  // range of 0..0 in which the old position would have no place.
  SetScrollRange(range);
  SetScrollPosition(position);
  return cloned;
}
