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

// ---- text items of list and combo boxes ---------------------------------------------------

// A null text would be read through by the control; every system gets the empty text.
inline const char* VxTextOrEmpty(const char* text) { return text ? text : ""; }

// Appends (index < 0 with add; a sorted control places it) or inserts a text item with the
// control's own add and insert messages; answers the control's answer.
inline LRESULT VxAddTextItem(HWND box, UINT addMessage, UINT insertMessage, const char* text,
                             WInt index, WBool add) {
  text = VxTextOrEmpty(text);
  return index < 0 && add ? ::SendMessageA(box, addMessage, 0, reinterpret_cast<LPARAM>(text))
                          : ::SendMessageA(box, insertMessage, static_cast<WPARAM>(index),
                                           reinterpret_cast<LPARAM>(text));
}

// The text of an item of `length` characters, read with the control's get-text message.
inline WString VxTextItem(HWND box, UINT getTextMessage, WInt index, WInt length) {
  if (length <= 0) return WString("", 0);
  WString text;
  char* buffer = text.Lock(static_cast<WULong>(length) + 1, WStringTypeAnsi);
  if (!buffer) return WString("", 0);
  buffer[0] = 0;
  ::SendMessageA(box, getTextMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
  buffer[length] = 0;
  text.Unlock();
  return text;
}

// Deletes a box's items from the first on; true when none is left.
template <class Box>
WBool VxDeleteAllItems(Box& box) {
  if (box.GetCount() > 0) {
    while (box.Delete(0) > 0) {
    }
  }
  return box.GetCount() == 0;
}

// DDxIn of a bound string list: the box's items become the strings, in order.
template <class Box>
WBool VxDDxInItems(Box& box, WString::WStringArray* strings) {
  if (!strings) return true;
  WBool ok = box.DeleteAll();
  for (int i = 0; i < strings->GetCount(); ++i)
    if (box.Add((*strings)[i].GetAnsiText(), -1, nullptr, true) < 0) ok = false;
  return ok;
}

// DDxOut of a bound string list: the strings become the box's item texts.
template <class Box>
void VxDDxOutItems(Box& box, WString::WStringArray* strings) {
  if (!strings) return;
  WString::WStringArray& list = *strings;
  for (int i = 0; i < list.GetCount(); ++i) list[i] = WString::GetNullString();
  WInt count = box.GetCount();
  list.SetCount(count < 0 ? 0 : count);
  for (WInt i = 0; i < count; ++i) list[i] = box.GetText(i);
}
