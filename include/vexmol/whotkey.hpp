// The hot-key control of the common controls ("msctls_hotkey32") and the hot-key value.
#pragma once
#include "wcontrol.hpp"

// A key combination: the modifiers (1 Shift, 2 Control, 4 Alt; low byte only) and the virtual key.
class VXM_API WHotKeyInfo {
 public:
  WHotKeyInfo();
  WULong modifiers;
  WULong key;
};

// Answers HKM_GETHOTKEY with the key in the low byte and HOTKEYF_ flags in the next.
class VXM_API WHotKey : public WControl {
  W_CLASS_IDENTITY(WHotKey)
 public:
  WHotKey();
  virtual ~WHotKey();

  virtual const char* InitializeClass() override;
  // WS_CHILD | WS_VISIBLE.
  virtual WStyle GetDefaultStyle() const override;
  // Re-creates the window keeping the key combination.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;

  // The combination in the control (HOTKEYF_EXT is dropped).
  WHotKeyInfo GetHotKey();
  // Shows the combination; true.
  WBool SetHotKey(const WHotKeyInfo& info);
};
