// The column heading: items, their formats, notifications and re-creation.
#include <vexmol/wcolhead.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

// Wraps the Windows header control and presents its columns as indexed items with a width, text,
// bitmap, alignment, type and user data. The item methods fill an HDITEMA whose mask names the
// fields that count and send it to the control, which is asked again on every read. Alignment and
// type share one format word, so their setters read it, change their own bits and write it back.
// ProcessCommand turns notifications into events, and CloneWindow carries the columns over to a
// new window.
W_CLASS_IMPLEMENT(WColumnHeading, WControl)

WColumnHeadingEventData::WColumnHeadingEventData() : item(-1), button(0) {}

namespace {

// Left alignment has no bit of its own: it is the state in which both of these are clear.
const int JustifyBits = HDF_CENTER | HDF_RIGHT;

// The caller sets the mask first, since the control fills in only the fields it names. A null
// header gives false without sending anything.
WBool GetItem(HWND header, int index, HDITEMA& item) {
  return header && ::SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(index),
                                  reinterpret_cast<LPARAM>(&item)) != 0;
}

WBool SetItem(HWND header, int index, HDITEMA& item) {
  return header && ::SendMessageA(header, HDM_SETITEMA, static_cast<WPARAM>(index),
                                  reinterpret_cast<LPARAM>(&item)) != 0;
}

// On failure format keeps the value the caller gave it, so the result must be tested before format
// is used.
WBool GetFormat(HWND header, int index, int& format) {
  HDITEMA item = {};
  item.mask = HDI_FORMAT;
  if (!GetItem(header, index, item)) return false;
  format = item.fmt;
  return true;
}

// Replaces the whole format word. To change one property, start from the word returned by
// GetFormat, or the other flags are lost.
WBool SetFormat(HWND header, int index, int format) {
  HDITEMA item = {};
  item.mask = HDI_FORMAT;
  item.fmt = format;
  return SetItem(header, index, item);
}

}  // namespace

WColumnHeading::WColumnHeading() {}

WColumnHeading::~WColumnHeading() {}

// The common controls have to be initialized before a window of class WC_HEADERA can be created,
// so that happens before the name is handed out.
const char* WColumnHeading::InitializeClass() {
  WControl::InitializeCommonControls();
  return WC_HEADERA;
}

WStyle WColumnHeading::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | HDS_BUTTONS; }
// The overloads with an item index hide the base class functions of the same name, so the four
// versions for the whole control are declared again and forwarded.
WBool WColumnHeading::SetText(const WString& text) { return WWindow::SetText(text); }
WString WColumnHeading::GetText() const { return WWindow::GetText(); }
WBool WColumnHeading::SetUserData(void* data) { return WWindow::SetUserData(data); }
void* WColumnHeading::GetUserData() const { return WWindow::GetUserData(); }

WInt WColumnHeading::GetCount() const {
  return static_cast<WInt>(::SendMessageA(_handle, HDM_GETITEMCOUNT, 0, 0));
}

WBool WColumnHeading::Delete(int index) {
  return ::SendMessageA(_handle, HDM_DELETEITEM, static_cast<WPARAM>(index), 0) != 0;
}

WInt WColumnHeading::Add(int index, WColumnHeadingItemType type, const WBitmapHandle& bitmap,
                         const char* text, WLong width, WColumnHeadingAlignment alignment,
                         void* userData) {
  W_TRACE_SCOPE(
      "WInt WColumnHeading::Add(int, WColumnHeadingItemType, const WBitmapHandle&, const char*, "
      "WLong, WColumnHeadingAlignment, void*)");
  if (!_handle) return -1;
  // A negative index appends: with three columns the new one is inserted at index 3. The return
  // value is the index of the new column, or -1 on failure.
  if (index < 0) index = GetCount();
  HDITEMA item = {};
  item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM | HDI_BITMAP;
  item.cxy = static_cast<int>(width);
  item.pszText = const_cast<char*>(text);
  // The size includes the terminator, so "Name" gives 5; a null text gives 0.
  item.cchTextMax = text ? ::lstrlenA(text) + 1 : 0;
  item.hbm = bitmap;
  // The bitmap handle is passed for either type, but this flag decides whether the column shows
  // its bitmap or its text.
  item.fmt = type == WCHBitmapItem ? HDF_BITMAP : HDF_STRING;
  if (alignment == WCHAlignCenter) item.fmt |= HDF_CENTER;
  if (alignment == WCHAlignRight) item.fmt |= HDF_RIGHT;
  item.lParam = reinterpret_cast<LPARAM>(userData);
  return static_cast<WInt>(::SendMessageA(_handle, HDM_INSERTITEMA, static_cast<WPARAM>(index),
                                          reinterpret_cast<LPARAM>(&item)));
}

WBool WColumnHeading::SetColumnWidth(int index, WLong width) {
  HDITEMA item = {};
  item.mask = HDI_WIDTH;
  item.cxy = static_cast<int>(width);
  return SetItem(_handle, index, item);
}

WLong WColumnHeading::GetColumnWidth(int index) const {
  HDITEMA item = {};
  item.mask = HDI_WIDTH;
  // A width of -1 means the item could not be read, which keeps it apart from a column of width 0.
  return GetItem(_handle, index, item) ? item.cxy : -1;
}

WBool WColumnHeading::SetBitmapHandle(int index, WBitmapHandle bitmap) {
  HDITEMA item = {};
  item.mask = HDI_BITMAP;
  item.hbm = bitmap;
  return SetItem(_handle, index, item);
}

WBitmapHandle WColumnHeading::GetBitmapHandle(int index) const {
  HDITEMA item = {};
  item.mask = HDI_BITMAP;
  return GetItem(_handle, index, item) ? item.hbm : nullptr;
}

WBool WColumnHeading::SetUserData(int index, void* data) {
  HDITEMA item = {};
  item.mask = HDI_LPARAM;
  item.lParam = reinterpret_cast<LPARAM>(data);
  return SetItem(_handle, index, item);
}

void* WColumnHeading::GetUserData(int index) const {
  HDITEMA item = {};
  item.mask = HDI_LPARAM;
  return GetItem(_handle, index, item) ? reinterpret_cast<void*>(item.lParam) : nullptr;
}

WBool WColumnHeading::SetText(int index, const WString& text) {
  HDITEMA item = {};
  item.mask = HDI_TEXT;
  item.pszText = const_cast<char*>(text.GetAnsiText());
  item.cchTextMax = text.GetNull() ? 0 : static_cast<int>(text.GetAnsiSize() + 1);
  return SetItem(_handle, index, item);
}

WString WColumnHeading::GetText(int index) const {
  W_TRACE_SCOPE("WString WColumnHeading::GetText(int) const");
  HDITEMA probe = {};
  probe.mask = HDI_TEXT;
  GetItem(_handle, index, probe);
  // The first query passes no buffer and only looks for a reported length. A length of 10 gives a
  // capacity of 11; if none is reported, 257 leaves room for 256 characters and the terminator.
  int capacity = probe.cchTextMax > 0 ? probe.cchTextMax + 1 : 257;
  WString text;
  char* buffer = text.Lock(static_cast<WULong>(capacity), WStringTypeAnsi);
  if (!buffer) return WString();
  // Terminating the buffer before the query keeps it a valid string even if the control writes
  // nothing, and the last byte is set afterwards in case the text fills it.
  buffer[0] = 0;
  HDITEMA item = {};
  item.mask = HDI_TEXT;
  item.pszText = buffer;
  item.cchTextMax = capacity;
  WBool read = GetItem(_handle, index, item);
  buffer[capacity - 1] = 0;
  text.Unlock();
  if (!read) text.Clear();
  return text;
}

WBool WColumnHeading::SetAlignment(int index, WColumnHeadingAlignment alignment) {
  int format = 0;
  if (!GetFormat(_handle, index, format)) return false;
  // Both bits must go before one is set. Changing from right (1) to center (2) without this would
  // leave 3, which is neither.
  format &= ~JustifyBits;
  if (alignment == WCHAlignCenter) format |= HDF_CENTER;
  if (alignment == WCHAlignRight) format |= HDF_RIGHT;
  return SetFormat(_handle, index, format);
}

// An unreadable item is reported as left aligned, so this result can't be used to test whether an
// index exists.
WColumnHeadingAlignment WColumnHeading::GetAlignment(int index) const {
  int format = 0;
  if (!GetFormat(_handle, index, format)) return WCHAlignLeft;
  if (format & HDF_CENTER) return WCHAlignCenter;
  if (format & HDF_RIGHT) return WCHAlignRight;
  return WCHAlignLeft;
}

WBool WColumnHeading::SetType(int index, WColumnHeadingItemType type) {
  int format = 0;
  if (!GetFormat(_handle, index, format)) return false;
  // Clears just the two content flags, so the alignment held in the same word survives a change of
  // type.
  format &= ~(HDF_STRING | HDF_BITMAP);
  if (type == WCHTextItem) format |= HDF_STRING;
  if (type == WCHBitmapItem) format |= HDF_BITMAP;
  return SetFormat(_handle, index, format);
}

WColumnHeadingItemType WColumnHeading::GetType(int index) const {
  int format = 0;
  if (!GetFormat(_handle, index, format)) return WCHTextItem;
  // An item with both flags counts as text; only a bitmap flag without the string flag makes a
  // bitmap item.
  return (format & HDF_BITMAP) && !(format & HDF_STRING) ? WCHBitmapItem : WCHTextItem;
}

WBool WColumnHeading::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  W_TRACE_SCOPE("WBool WColumnHeading::ProcessCommand(WUInt, WNotify, WNotifyInfo, WLong&)");
  WColumnHeadingEventData record;
  // Notification codes are negative numbers carried in an unsigned type, so the range test below
  // needs the signed value.
  const WLong signedCode = static_cast<WLong>(code);
  // Codes from -399 to -300 belong to the header control and come with an NMHEADERA that names the
  // item and button. Without that record the event data keeps item -1 and button 0.
  if (signedCode >= -399 && signedCode <= -300) {
    if (info) {
      const NMHEADERA* header = reinterpret_cast<const NMHEADERA*>(info);
      record.item = header->iItem;
      record.button = header->iButton;
    }
  } else {
    // General codes such as NM_CLICK are not read as an NMHEADERA, so the column is found by hit
    // testing the current cursor position in client coordinates. The result is -1 when no column
    // is there.
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(_handle, &cursor);
    HDHITTESTINFO hit = {};
    hit.pt = cursor;
    record.item =
        static_cast<WLong>(::SendMessageA(_handle, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  }
  WEventID event = NullEvent;
  switch (code) {
    case HDN_ITEMCHANGEDA:
      event = ChangeEvent;
      break;
    case HDN_ITEMCLICKA:
    case NM_CLICK:
      event = ClickEvent;
      break;
    case HDN_ITEMDBLCLICKA:
    case NM_DBLCLK:
      event = DoubleClickEvent;
      break;
    default:
      break;
  }
  // The record lives on the stack, so a handler may use it only during the call. A handler that
  // returns true ends the processing; otherwise the base class gets the notification.
  if (event != NullEvent && CallEventHandler(event, this, &record)) {
    result = 0;
    return true;
  }
  return WControl::ProcessCommand(id, code, info, result);
}

WBool WColumnHeading::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WColumnHeading::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  WInt count = GetCount();
  // A count of zero or the error value -1 leaves both arrays null, which skips the loops and is
  // harmless to delete[].
  HDITEMA* items = count > 0 ? new HDITEMA[count] : nullptr;
  WString* texts = count > 0 ? new WString[count] : nullptr;
  for (WInt i = 0; i < count; ++i) {
    texts[i] = GetText(i);
    HDITEMA& item = items[i];
    item = HDITEMA();
    // Text is left out of this query because it needs a buffer; GetText has already fetched it
    // into texts. HDI_TEXT joins the mask afterwards, ready for the insertion.
    item.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM | HDI_BITMAP;
    GetItem(_handle, i, item);
    item.mask |= HDI_TEXT;
  }
  // Everything must have been read by now, because after a successful clone _handle refers to the
  // new window.
  WBool cloned = WControl::CloneWindow(style, extendedStyle, createParameter);
  if (cloned) {
    for (WInt i = 0; i < count; ++i) {
      // These pointers lead into the texts array, which therefore has to live until the last item
      // is inserted.
      items[i].pszText = const_cast<char*>(texts[i].GetAnsiText());
      items[i].cchTextMax = static_cast<int>(texts[i].GetAnsiSize() + 1);
      ::SendMessageA(_handle, HDM_INSERTITEMA, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&items[i]));
    }
  }
  delete[] items;
  delete[] texts;
  return cloned;
}
