// The progress bar of the common controls ("msctls_progress32"): its own record of range, step and
// position, stepping with wrap-around, and data exchange of position and range.
#pragma once
#include "wcontrol.hpp"

// A position and a range exchanged with a progress bar.
class VXM_API WProgressBarDDxDataStruct {
 public:
  WProgressBarDDxDataStruct();
  WUShort position;
  WRange range;
};

class VXM_API WProgressBar : public WControl {
  W_CLASS_IDENTITY(WProgressBar)
 public:
  // Range {0, 100}, step 10, position 0.
  WProgressBar();
  virtual ~WProgressBar();

  virtual const char* InitializeClass() override;
  // WS_CHILD | WS_VISIBLE.
  virtual WStyle GetDefaultStyle() const override;
  // A progress bar raises no events.
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  // Re-creates the window and gives it the kept range, position and step.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  // The bound record (range, then position) first, then the bound position.
  virtual WBool DDxIn() override;
  virtual WBool DDxOut() override;

  // Orders the ends; false when the control had no range to answer (no window).
  WBool SetRange(const WRange& range);
  WRange GetRange() const;
  WUShort GetMinimum() const;
  WUShort GetMaximum() const;
  WUShort GetStep() const;
  WUShort GetPosition() const;
  WBool SetMinimum(WUShort minimum);
  WBool SetMaximum(WUShort maximum);
  WBool SetStep(WUShort step);
  // True when the control's previous position was the kept one.
  WBool SetPosition(WUShort position);
  // Steps by `step` (the kept step for 0); past the maximum the position becomes the minimum.
  // Answers the control's previous position.
  WUShort Increment(WUShort step = 0);

  // Bind the position or the record (null unbinds); both may be bound; true.
  WBool SetDDxDataSource(WUShort* position);
  WBool SetDDxDataSource(WProgressBarDDxDataStruct* record);

 protected:
  WUShort _position;
  WUShort _step;
  WUShort _minimum;
  WUShort _maximum;
  WUShort* _ddxPosition;
  WProgressBarDDxDataStruct* _ddxRecord;
};
