// Buttons: the common base that turns button notifications into events, and the push button.
#pragma once
#include "wcontrol.hpp"

class VXM_API WButton : public WControl {
  W_CLASS_IDENTITY(WButton)
 public:
  WButton();
  virtual ~WButton();

  // BN_CLICKED raises ClickEvent and BN_DOUBLECLICKED DoubleClickEvent on the button; a handled
  // event ends the command with result 0.
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  // Never for the left button: a left-button drag on a button is a click.
  virtual WBool WantsDragMessage(WULong button) const override;
};

class VXM_API WCommandButton : public WButton {
  W_CLASS_IDENTITY(WCommandButton)
 public:
  WCommandButton();
  virtual ~WCommandButton();

  virtual const char* InitializeClass() override;
  virtual WStyle GetDefaultStyle() const override;

  // Gives or takes the default-button role (style, the parent's default id and, on a modeless
  // dialog, its OK button). Always true.
  WBool SetDefault(WBool on);
  // Gives or takes the cancel role on a modeless dialog; false when the parent is none.
  WBool SetCancel(WBool on);

 protected:
  WBool _cancel;
};
