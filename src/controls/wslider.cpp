// The slider (trackbar) and its scroll event.
#include <vexmol/wslider.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

#include "controls/vxcontrols.hpp"

W_CLASS_IMPLEMENT(WSlider, WControl)

WSliderEventData::WSliderEventData()
    : vertical(0), code(WSCLineBack), position(0), controlHandle(nullptr) {}

WSlider::WSlider() {}

WSlider::~WSlider() {}

const char* WSlider::InitializeClass() {
  WControl::InitializeCommonControls();
  return TRACKBAR_CLASSA;
}

WStyle WSlider::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS; }

WBool WSlider::ProcessMessage(const WMessage& message, WLong& result) {
  W_TRACE_SCOPE("WBool WSlider::ProcessMessage(const WMessage&, WLong&)");
  if (message.message == WM_HSCROLL || message.message == WM_VSCROLL) {
    // The trackbar's TB_ codes have the numbers of the scroll-bar codes.
    WUInt notification = LOWORD(message.wParam);
    WSliderEventData data;
    data.vertical = message.message == WM_VSCROLL ? 1 : 0;
    data.code = VxScrollCode(notification);
    if (notification == TB_THUMBTRACK || notification == TB_THUMBPOSITION)
      data.position = HIWORD(message.wParam);
    else
      data.position = static_cast<WLong>(::SendMessageA(_handle, TBM_GETPOS, 0, 0));
    data.controlHandle = reinterpret_cast<WWindowHandle>(message.lParam);
    CallEventHandler(ScrollEvent, this, &data, nullptr, 0);
  }
  return WWindow::ProcessMessage(message, result);
}
