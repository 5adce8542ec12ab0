// Check boxes and option buttons on the system class "BUTTON": check states, sizing around text and
// check mark, dialog groups of option buttons and data exchange.
#pragma once
#include "wbutton.hpp"

class WDataSource;
class WDataTargetBoolCell;
class WDataOpenEventData;
class WDataCloseEventData;
class WDataAvailableEventData;
class WDataRequestEventData;

// The check state as the system reports it.
enum WButtonState : WULong { WBSUnchecked = 0, WBSChecked = 1, WBSIndeterminate = 2 };

class VXM_API WCheckBox : public WButton {
  W_CLASS_IDENTITY(WCheckBox)
 public:
  WCheckBox();
  virtual ~WCheckBox();

  virtual const char* InitializeClass() override;
  // WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX.
  virtual WStyle GetDefaultStyle() const override;
  // Re-creates the window keeping its state (indeterminate too).
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  // The bound state variable first, then the bound checked variable.
  virtual WBool DDxIn() override;
  virtual WBool DDxOut() override;
  // Fits the box around its text and the system's check mark.
  virtual WBool AutoSize() override;
  // A change of the check state after a row was shown marks the bound data changed.
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;

  WButtonState GetState() const;
  WBool SetState(WButtonState state);
  // Three-state boxes cycle unchecked, checked, indeterminate; others invert the check.
  WButtonState Toggle();
  // True only for the checked state (an indeterminate box is not checked).
  WBool GetChecked() const;
  // False when the window did not take the state.
  WBool SetChecked(WBool checked);

  // Bind the state (a WButtonState value) or the checked flag; null unbinds; true.
  WBool SetDDxDataSource(unsigned long* state);
  WBool SetDDxDataSource(WBool* checked);

  // Binding to one column of a data source; the checked and unchecked texts decide what the
  // column holds ("1" and "0" by default). False when the target cannot be made.
  WBool SetDataSource(WDataSource* source);
  WBool SetDataColumns(const WString& columns);
  WDataSource* GetDataSource() const;
  WString GetDataColumns() const;
  WString GetDataValueChecked() const;
  WBool SetDataValueChecked(const WString& text);
  WString GetDataValueUnchecked() const;
  WBool SetDataValueUnchecked(const WString& text);

  // The data handlers, installed when the target is made.
  WBool DataCloseHandler(WCheckBox* source, WDataCloseEventData* event);
  WBool DataOpenHandler(WCheckBox* source, WDataOpenEventData* event);
  WBool DataAvailableHandler(WCheckBox* source, WDataAvailableEventData* event);
  WBool DataRequestHandler(WCheckBox* source, WDataRequestEventData* event);

  static const WEventHandlerList DataHandlerList[];

 protected:
  unsigned long* _ddxState;
  WBool* _ddxChecked;
  WDataTargetBoolCell* _dataTarget;
  WBool _lastDataValue;
};

class VXM_API WOptionButton : public WButton {
  W_CLASS_IDENTITY(WOptionButton)
 public:
  WOptionButton();
  virtual ~WOptionButton();

  virtual const char* InitializeClass() override;
  // WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON.
  virtual WStyle GetDefaultStyle() const override;
  // Re-creates the window; a checked button unchecks the rest of its group again.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  // Checks the button when the bound variable holds its value / stores its value when checked.
  virtual WBool DDxIn() override;
  virtual WBool DDxOut() override;
  // Fits the button around its text and the system's check mark.
  virtual WBool AutoSize() override;
  // A change of the check state after a row was shown marks the bound data changed.
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;

  WButtonState GetState() const;
  WBool SetState(WButtonState state);
  // Inverts this button's check only.
  WButtonState Toggle();
  WBool GetChecked() const;
  // With checked and checkGroup, unchecks the other option buttons of the dialog group first. False
  // when the window did not take the state.
  WBool SetChecked(WBool checked, WBool checkGroup = true);
  // Checks this button and unchecks the parent's buttons firstID to lastID; false without a parent.
  WBool CheckGroup(WUInt firstID, WUInt lastID);
  // The checked option button of the group, or null.
  WOptionButton* WhichChecked() const;
  // Its window id, or 0.
  int WhichCheckedID() const;

  // Binds the variable and the value this button stands for in it (null unbinds); true.
  WBool SetDDxDataSource(unsigned long* variable, unsigned long value);

  // Binding to one column of a data source: the checked member of the group writes its
  // checked text ("1" by default). False when the target cannot be made.
  WBool SetDataSource(WDataSource* source);
  WBool SetDataColumns(const WString& columns);
  WDataSource* GetDataSource() const;
  WString GetDataColumns() const;
  WString GetDataValueChecked() const;
  WBool SetDataValueChecked(const WString& text);

  // The data handlers, installed when the target is made.
  WBool DataCloseHandler(WOptionButton* source, WDataCloseEventData* event);
  WBool DataOpenHandler(WOptionButton* source, WDataOpenEventData* event);
  WBool DataAvailableHandler(WOptionButton* source, WDataAvailableEventData* event);
  WBool DataRequestHandler(WOptionButton* source, WDataRequestEventData* event);

  static const WEventHandlerList DataHandlerList[];

 protected:
  unsigned long* _ddxVariable;
  unsigned long _ddxValue;
  WDataTargetBoolCell* _dataTarget;
  WBool _lastDataValue;
};
