// Static controls: the base of the controls on the system class "STATIC", the text label that can
// size itself to its text, the etched frame and the captioned group box.
#pragma once
#include "wcontrol.hpp"

class WDataSource;
class WDataTargetCell;
class WDataOpenEventData;
class WDataCloseEventData;
class WDataAvailableEventData;
class WDataRequestEventData;

class VXM_API WStatic : public WControl {
  W_CLASS_IDENTITY(WStatic)
 public:
  virtual const char* InitializeClass() override;
  virtual WStyle GetDefaultStyle() const override;
};

class VXM_API WLabel : public WStatic {
  W_CLASS_IDENTITY(WLabel)
 public:
  WLabel();
  virtual ~WLabel();

  virtual WStyle GetDefaultStyle() const override;
  // Sets the window text; with automatic sizing on, fits the label to it.
  virtual WBool SetText(const WString& text) override;

  // Switching automatic sizing on fits the label to its current text at once.
  virtual WBool SetAutoSize(WBool on);
  virtual WBool GetAutoSize() const;
  // Fits the label to its text: a word-wrapped label keeps its width and gets the height of its
  // lines, a single-line label the extent of its line.
  virtual WBool AutoSize();

  // Binding to one column of a data source. False when the target cannot be made.
  WBool SetDataSource(WDataSource* source);
  WBool SetDataColumns(const WString& columns);
  WDataSource* GetDataSource() const;
  WString GetDataColumns() const;

  // The data handlers, installed when the target is made.
  WBool DataCloseHandler(WLabel* source, WDataCloseEventData* event);
  WBool DataOpenHandler(WLabel* source, WDataOpenEventData* event);
  WBool DataAvailableHandler(WLabel* source, WDataAvailableEventData* event);
  WBool DataRequestHandler(WLabel* source, WDataRequestEventData* event);

  static const WEventHandlerList DataHandlerList[];

 protected:
  WBool _autoSize;
  WDataTargetCell* _dataTarget;
};

// An etched frame (SS_ETCHEDFRAME); its clicks reach the parent as STN_CLICKED only.
class VXM_API WFrame : public WStatic {
  W_CLASS_IDENTITY(WFrame)
 public:
  WFrame();
  virtual ~WFrame();

  virtual WStyle GetDefaultStyle() const override;
};

// The captioned frame on the system class "BUTTON" (BS_GROUPBOX); it raises no click events.
class VXM_API WGroupBox : public WControl {
  W_CLASS_IDENTITY(WGroupBox)
 public:
  WGroupBox();
  virtual ~WGroupBox();

  virtual const char* InitializeClass() override;
  virtual WStyle GetDefaultStyle() const override;
};
