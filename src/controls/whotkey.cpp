// The hot-key control and the hot-key value.
#include <vexmol/whotkey.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

// Wraps the system's hot-key control, whose value is one word with the key code in the low byte
// and the modifiers in the high byte. GetHotKey and SetHotKey translate between that word and
// WHotKeyInfo.
W_CLASS_IMPLEMENT(WHotKey, WControl)

WHotKeyInfo::WHotKeyInfo() : modifiers(0), key(0) {}

WHotKey::WHotKey() {}

WHotKey::~WHotKey() {}

const char* WHotKey::InitializeClass() {
  // Registers the window class, which must exist before a window can be created from the name.
  WControl::InitializeCommonControls();
  return HOTKEY_CLASSA;
}

WStyle WHotKey::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE; }

WHotKeyInfo WHotKey::GetHotKey() {
  W_TRACE_SCOPE("WHotKeyInfo WHotKey::GetHotKey()");
  LRESULT answer = ::SendMessageA(_handle, HKM_GETHOTKEY, 0, 0);
  WHotKeyInfo info;
  // Ctrl+S arrives as 0x0253: key 0x53, modifiers 0x02. The mask drops HOTKEYF_EXT.
  info.key = LOBYTE(LOWORD(answer));
  info.modifiers = HIBYTE(LOWORD(answer)) & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT);
  return info;
}

WBool WHotKey::SetHotKey(const WHotKeyInfo& info) {
  W_TRACE_SCOPE("WBool WHotKey::SetHotKey(const WHotKeyInfo&)");
  WPARAM modifiers = info.modifiers & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT);
  ::SendMessageA(_handle, HKM_SETHOTKEY, (modifiers << 8) | (info.key & 0xFF), 0);
  return true;
}

WBool WHotKey::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WHotKey::CloneWindow(WStyle, WStyle, void*)");
  // The raw word is carried over, so HOTKEYF_EXT survives too.
  LRESULT saved = ::SendMessageA(_handle, HKM_GETHOTKEY, 0, 0);
  WBool made = WWindow::CloneWindow(style, extendedStyle, createParameter);
  ::SendMessageA(_handle, HKM_SETHOTKEY, static_cast<WPARAM>(saved), 0);
  return made;
}
