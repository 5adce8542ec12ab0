// The tooltip control: adding tools.
#include <vexmol/wtooltip.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

W_CLASS_IMPLEMENT(WToolTip, WControl)

WToolTip::WToolTip() {}

WToolTip::~WToolTip() {}

const char* WToolTip::InitializeClass() {
  WControl::InitializeCommonControls();
  return TOOLTIPS_CLASSA;
}

WStyle WToolTip::GetDefaultStyle() const { return TTS_ALWAYSTIP; }

WBool WToolTip::Add(WWindow* owner, WToolTipIdentifierType kind, const WRect& rectangle,
                    const char* text, WWindow* tool, WLong id, WBool textOnDemand) {
  W_TRACE_SCOPE(
      "WBool WToolTip::Add(WWindow*, WToolTipIdentifierType, const WRect&, const char*, WWindow*, "
      "WLong, WBool)");
  TTTOOLINFOA info = {};
  info.cbSize = TTTOOLINFOA_V1_SIZE;
  if (kind == WTTWindow) {
    info.uFlags = TTF_IDISHWND;
    if (tool) {
      info.uId = reinterpret_cast<UINT_PTR>(tool->GetHandle());
      ::GetWindowRect(tool->GetHandle(), &info.rect);
    }
  } else if (kind == WTTRectangle) {
    info.uId = static_cast<UINT_PTR>(id);
    info.rect = rectangle.GetRECT();
  }
  info.lpszText = textOnDemand ? LPSTR_TEXTCALLBACKA : const_cast<char*>(text);
  info.hwnd = owner ? owner->GetHandle() : nullptr;
  if (owner) owner->SetToolTip(this);
  if (kind == WTTWindow && tool && tool != owner) tool->SetToolTip(this);
  return ::SendMessageA(_handle, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}
