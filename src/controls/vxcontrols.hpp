// Internal services of the control sources.
#pragma once
#include <vexmol/wscrollbar.hpp>

#include <vexmol/wcontrol.hpp>
#include <vexmol/wgeometry.hpp>

// The scroll code of a scroll-bar or trackbar notification (the low word of wParam).
WScrollCode VxScrollCode(WUInt notification);

class WWindow;
class WFont;

// The window's text measured in its font (DT_CALCRECT) from the window's top-left corner in
// its parent; the font used is passed out. The first steps of a button's auto-size.
RECT VxMeasureWindowText(WWindow* window, WFont& font);
// Hides the window, moves it to the rectangle (parent coordinates), gives it the font again
// and restores its visibility: the last step of a button's auto-size.
void VxRefitWindow(WWindow* window, const RECT& rectangle, const WFont& font);

// The 32-bit thumb position of a thumb notification, from the control's own position when it
// agrees with the 16 bits the message carries.
WLong VxThumbPosition(WLong controlPosition, WPARAM wParam);

// DDxOut of a control with a position and a range: a bound position variable and a bound
// record {position, range} take the control's values, marking the control modified when they
// differ.
template <class Value, class Record>
void VxDDxOutPositionAndRange(WControl& control, Value position, const WRange& range,
                              Value* variable, Record* record) {
  if (variable) {
    if (position != *variable) control.SetDDxModified(true);
    *variable = position;
  }
  if (record) {
    if (range.start != record->range.start || range.end != record->range.end ||
        position != record->position)
      control.SetDDxModified(true);
    record->range = range;
    record->position = position;
  }
}
