// The up-down control of the common controls ("msctls_updown32"): a pair of arrows that steps
// a value within a range, usually shown in a buddy window, optionally a text box it makes.
#pragma once
#include "wcontrol.hpp"
#include "wgeometry.hpp"

class WTextBox;

// DeltaPositionEvent: a handler may change the step or stop it (result non-zero).
class VXM_API WDeltaPositionEventData : public WEventData {
 public:
  WDeltaPositionEventData();
  WLong position;
  WLong delta;
};

class VXM_API WUpDown : public WControl {
  W_CLASS_IDENTITY(WUpDown)
 public:
  // With autoBuddy the window comes with a text box of its own as buddy.
  WUpDown(WBool autoBuddy = false);
  // Deletes the text box it made.
  virtual ~WUpDown();

  virtual WStyle GetDefaultStyle() const override;
  virtual const char* InitializeClass() override;
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  // Carries buddy, base, range, increment and value.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  // Made by the common controls' up-down creation; createParameter is the buddy's handle.
  virtual WBool MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) override;

  WBool SetValue(WShort value);
  // 0 with ERROR_INVALID_DATA in the last-error value when the buddy's text is no number in
  // the range; else the value, with the last-error value 0.
  WShort GetValue() const;
  // start is the upper limit, end the lower.
  WBool SetRange(const WRange& range);
  WRange GetRange() const;
  WBool SetBuddy(WWindow* buddy);
  WWindow* GetBuddy() const;
  WBool SetIncrement(int increment);
  int GetIncrement() const { return _increment; }
  // 10 decimal, 16 hexadecimal.
  WBool SetBase(WShort base);
  WShort GetBase() const;
  // Makes the text box buddy when there is none yet; the new box, else null.
  WTextBox* CreateAutoEdit();
  WBool LocalMakeWindow(WUInt id, const char* className, const char* text, const WRect& rectangle,
                        WStyle style, WStyle extendedStyle, void* createParameter);
  WTextBox* GetAutoBuddy() const { return _autoBuddy; }

 protected:
  WBool _autoBuddyWanted;
  WTextBox* _autoBuddy;
  int _increment;
};
