// Buttons: the common base that turns button notifications into events and sizes itself to its
// text, and the push button.
#pragma once
#include "wcontrol.hpp"

class VXM_API WButton : public WControl {
  W_CLASS_IDENTITY(WButton)
 public:
  WButton();
  virtual ~WButton();

  // Sets the window text; with automatic sizing on, fits the button to it.
  virtual WBool SetText(const WString& text) override;
  // BN_CLICKED raises ClickEvent and BN_DOUBLECLICKED DoubleClickEvent on the button; a handled
  // event ends the command with result 0.
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  // Never for the left button: a left-button drag on a button is a click.
  virtual WBool WantsDragMessage(WULong button) const override;

  // Switching automatic sizing on fits the button at once; always true.
  virtual WBool SetAutoSize(WBool on);
  virtual WBool GetAutoSize() const;
  // Fits the button to its text; the base does nothing and answers false.
  virtual WBool AutoSize();

 protected:
  WBool _autoSize;
};

class VXM_API WCommandButton : public WButton {
  W_CLASS_IDENTITY(WCommandButton)
 public:
  WCommandButton();
  virtual ~WCommandButton();

  virtual const char* InitializeClass() override;
  // WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON.
  virtual WStyle GetDefaultStyle() const override;
  // The push button's clicks and double clicks.
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  // Re-creates the window keeping its check and pressed state.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  // The bound pressed state into the button / out of it.
  virtual WBool DDxIn() override;
  virtual WBool DDxOut() override;
  // Fits the button around its text with a margin of 8 by 4 dialog units.
  virtual WBool AutoSize() override;

  WBool GetPressed() const;
  WBool SetPressed(WBool pressed);
  // Gives or takes the default-button role: the style, the default id of a dialog parent and the OK
  // button of a modeless dialog. Always true.
  WBool SetDefault(WBool on);
  WBool GetDefault() const;
  // Gives or takes the cancel role on a modeless dialog; false when the parent is none (the flag is
  // kept then).
  WBool SetCancel(WBool on);
  // Whether the button is its modeless dialog's cancel button; else the kept flag.
  WBool GetCancel() const;
  // Binds the pressed state to a variable (null unbinds); true.
  WBool SetDDxDataSource(WBool* pressed);

 protected:
  WBool* _ddxPressed;
  mutable WBool _cancel;
};
