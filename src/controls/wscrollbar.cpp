// The scroll-bar control and its scroll event.
#include <vexmol/wscrollbar.hpp>
#include <vexmol/wtrace.hpp>

#include "controls/vxcontrols.hpp"

W_CLASS_IMPLEMENT(WScrollBar, WControl)

WScrollBarEventData::WScrollBarEventData()
    : vertical(0), code(WSCLineBack), position(0), controlHandle(nullptr) {}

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

WScrollBar::WScrollBar(WScrollDir direction) : _direction(direction) {
  W_TRACE_SCOPE("WScrollBar::WScrollBar(WScrollDir)");
  SetBackColor(WColor(WColorDefault));
  SetForeColor(WColor(WColorDefault));
}

WScrollBar::~WScrollBar() {}

const char* WScrollBar::InitializeClass() { return "SCROLLBAR"; }

WBool WScrollBar::ProcessMessage(const WMessage& message, WLong& result) {
  W_TRACE_SCOPE("WBool WScrollBar::ProcessMessage(const WMessage&, WLong&)");
  if (message.message == WM_HSCROLL || message.message == WM_VSCROLL) {
    WUInt notification = LOWORD(message.wParam);
    WScrollBarEventData data;
    data.vertical = message.message == WM_VSCROLL ? 1 : 0;
    data.code = VxScrollCode(notification);
    if (notification == SB_THUMBTRACK || notification == SB_THUMBPOSITION)
      data.position = HIWORD(message.wParam);
    else
      data.position = ::GetScrollPos(_handle, SB_CTL);
    data.controlHandle = reinterpret_cast<WWindowHandle>(message.lParam);
    CallEventHandler(ScrollEvent, this, &data, nullptr, 0);
    ::SetScrollPos(_handle, SB_CTL, static_cast<int>(data.position), TRUE);
  }
  return WWindow::ProcessMessage(message, result);
}
