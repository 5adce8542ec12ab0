// The status bar.
#include <vexmol/wstatusbar.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

W_CLASS_IMPLEMENT(WStatusBar, WControl)

WStatusBar::WStatusBar() {
  W_TRACE_SCOPE("WStatusBar::WStatusBar()");
  _allowedPositions[WDPTop] = false;
  _allowedPositions[WDPLeft] = false;
  _allowedPositions[WDPRight] = false;
}

WStatusBar::~WStatusBar() {
  W_TRACE_SCOPE("WStatusBar::~WStatusBar()");
  WWindow::Destroy();
}

const char* WStatusBar::InitializeClass() {
  WControl::InitializeCommonControls();
  return STATUSCLASSNAMEA;
}

WStyle WStatusBar::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | CCS_BOTTOM; }

WStyle WStatusBar::GetDefaultExtendedStyle() const { return 0; }

WBool WStatusBar::SetText(const WString& text) { return WWindow::SetText(text); }

WRect WStatusBar::CalculateSize(const WRect&, WBool) { return GetRectangle(false); }
