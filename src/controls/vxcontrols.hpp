// Internal services of the control sources.
#pragma once
#include <vexmol/wscrollbar.hpp>

#include <vexmol/wcontrol.hpp>
#include <vexmol/wgeometry.hpp>

// The scroll code of a scroll-bar or trackbar notification (the low word of wParam).
WScrollCode VxScrollCode(WUInt notification);

#include <unordered_set>

// The small records a control makes and keeps in its items' data words (list-box cells,
// tree-item records, tab items), so that a data word a program stored with raw messages is
// never taken for one. The set lives behind a void* field of the control.
typedef std::unordered_set<const void*> VxRecordSet;

inline void VxRecordAdd(void*& set, const void* record) {
  if (!set) set = new VxRecordSet;
  static_cast<VxRecordSet*>(set)->insert(record);
}

inline WBool VxRecordKnown(const void* set, const void* record) {
  return record && set && static_cast<const VxRecordSet*>(set)->count(record) != 0;
}

// True when the record was known (and is now forgotten).
inline WBool VxRecordForget(void* set, const void* record) {
  return record && set && static_cast<VxRecordSet*>(set)->erase(record) != 0;
}

inline void VxRecordSetFree(void*& set) {
  delete static_cast<VxRecordSet*>(set);
  set = nullptr;
}

class WWindow;
class WFont;

// The window's text measured in its font (DT_CALCRECT) from the window's top-left corner in
// its parent; the font used is passed out. The first steps of a button's auto-size.
RECT VxMeasureWindowText(WWindow* window, WFont& font);
// Hides the window, moves it to the rectangle (parent coordinates), gives it the font again
// and restores its visibility: the last step of a button's auto-size.
void VxRefitWindow(WWindow* window, const RECT& rectangle, const WFont& font);

class WDragEventData;
// The item controls' drag handlers: a drag image carried by the drag state is shown at the
// start and moved with the cursor; the start answers "drag from this window", feedback leaves
// the cursor alone, the end answers cancel.
WBool VxItemDragStart(WDragEventData* data);
WBool VxItemDragFeedback(WDragEventData* data);
WBool VxItemDragEnd(WDragEventData* data);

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
