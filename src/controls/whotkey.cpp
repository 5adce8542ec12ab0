// The hot-key control and the hot-key value.
#include <vexmol/whotkey.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

W_CLASS_IMPLEMENT(WHotKey, WControl)

WHotKeyInfo::WHotKeyInfo() : modifiers(0), key(0) {}

WHotKey::WHotKey() {}

WHotKey::~WHotKey() {}

const char* WHotKey::InitializeClass() {
  WControl::InitializeCommonControls();
  return HOTKEY_CLASSA;
}

WStyle WHotKey::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE; }
