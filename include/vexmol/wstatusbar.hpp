// The status bar of the common controls ("msctls_statusbar32"). It docks only at the bottom.
#pragma once
#include "wcontrol.hpp"

class VXM_API WStatusBar : public WControl {
  W_CLASS_IDENTITY(WStatusBar)
 public:
  // No window; may float or dock at the bottom edge only.
  WStatusBar();
  // Destroys the window first.
  virtual ~WStatusBar();

  virtual const char* InitializeClass() override;
  virtual WStyle GetDefaultStyle() const override;
  virtual WStyle GetDefaultExtendedStyle() const override;
  // The text of the single pane (simple mode) or of the first part.
  virtual WBool SetText(const WString& text) override;
  // The bar's own rectangle, whatever the proposal: the control sizes itself.
  virtual WRect CalculateSize(const WRect& rectangle, WBool move) override;
};
