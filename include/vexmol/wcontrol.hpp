// The base of every control: a child window that keeps its parent's control list current,
// takes its parent's font and its own colours when made, and exchanges values with program
// variables (DDx).
#pragma once
#include "wwindow.hpp"

class VXM_API WControl : public WWindow {
  W_CLASS_IDENTITY(WControl)
 public:
  // No parent, no window; colours resolved through the parent chain (-2), drag mode 0.
  WControl();
  // Leaves the parent's control list.
  virtual ~WControl();

  // Re-parents and moves the control from the old parent's control list to the new one's.
  virtual WBool SetParent(const WWindow* parent) override;
  // Records the parent first, creates the window, then gives it the parent's font and the
  // control's colours.
  virtual WBool MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) override;

  // Bound variable into the control / control into the bound variable. Nothing is bound here.
  virtual WBool DDxIn();
  virtual WBool DDxOut();

  // Initialises the common-controls library once per process.
  static WBool InitializeCommonControls();
};
