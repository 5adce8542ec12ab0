// The list view: columns, items, images and states, notifications, sorting, drags and
// re-creation.
#include <vexmol/wdrag.hpp>
#include <vexmol/werror.hpp>
#include <vexmol/wlistview.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

#include <cstdarg>
#include <cstring>

#include "controls/vxcontrols.hpp"

// Drives a Windows list-view control by turning method calls into LVM_ messages and the control's
// notifications into library events. Columns, items and texts live in the control's window; the
// object itself keeps the image list pointers, the highest column index and one text buffer, whose
// size Add and SetText raise so that GetText can read long texts. ProcessCommand copies a
// notification's record into event data, calls the matching handler and passes what stays
// unhandled to WControl. CloneWindow reads the whole content out of the old window before the base
// class replaces it, then inserts it again.
W_CLASS_IMPLEMENT(WListView, WControl)

WListViewEventData::WListViewEventData()
    : item(-1), subItem(0), newState(0), oldState(0), changed(0), reserved(0) {
  point.x = point.y = 0;
}

WListViewDispEventData::WListViewDispEventData()
    : mask(0),
      item(0),
      subItem(0),
      state(0),
      stateMask(0),
      text(nullptr),
      textMax(0),
      image(0),
      userData(nullptr) {}

namespace {

// The -1 matches what the control's insert messages answer on failure, so callers of AddColumn and
// Add have a single value to test.
WLong NoWindow() {
  WError::SetLastError(WErrorWindowNotCreated);
  return -1;
}

// Counts the terminator too, so the first buffer holds a text of up to 99 characters.
const WULong InitialTextBufferSize = 100;

// The whole text of an item's sub-item, read into a buffer that grows until it fits.
WString ReadWholeText(HWND list, WULong item, WULong subItem) {
  for (WULong size = 256;; size *= 2) {
    char* buffer = new char[size];
    buffer[0] = 0;
    LVITEMA record = {};
    record.mask = LVIF_TEXT;
    record.iSubItem = static_cast<int>(subItem);
    record.pszText = buffer;
    record.cchTextMax = static_cast<int>(size);
    // The answer is the number of characters copied, without the terminator, so a text that just
    // fills the buffer can't be told from one that was cut.
    LRESULT length = ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item),
                                    reinterpret_cast<LPARAM>(&record));
    buffer[size - 1] = 0;
    // Only a text with room to spare is taken as whole. With 256 bytes, a length of 254 is
    // accepted (255 < 256), while 255 may be a cut text and leads to another try with 512.
    // Doubling ends at 0x100000 bytes, where the text is taken as it is, so the loop can't run on
    // without end.
    if (static_cast<WULong>(length) + 1 < size || size >= 0x100000) {
      WString text(buffer);
      delete[] buffer;
      return text;
    }
    delete[] buffer;
  }
}

// Carries both the callback and the view through the single value that LVM_SORTITEMS hands to its
// comparison function.
struct SortPair {
  WListViewSortCallback callback;
  WListView* view;
};

// LVM_SORTITEMS passes the lParam of two items, not their indexes, so the callback compares the
// user data given to Add or SetUserData. An item added without user data arrives as null. As the
// control expects, a negative answer puts the first item ahead of the second.
int CALLBACK CompareItems(LPARAM first, LPARAM second, LPARAM pair) {
  const SortPair* sort = reinterpret_cast<const SortPair*>(pair);
  return sort->callback(reinterpret_cast<void*>(first), reinterpret_cast<void*>(second),
                        sort->view);
}

}  // namespace

// The highest column starts at -1 so that the first AddColumn without an index gets column 0. The
// text buffer stays unallocated until GetText first needs it.
WListView::WListView()
    : _normalImages(nullptr),
      _smallImages(nullptr),
      _stateImages(nullptr),
      _textBufferSize(InitialTextBufferSize),
      _textBuffer(nullptr),
      _highestColumn(-1) {
  W_TRACE_SCOPE("WListView::WListView()");
  SetBackColor(WColor(WColorWindow));
  SetForeColor(WColor(WColorWindowText));
  SetDragMode(WDMDefault);
  SetEventHandler(DragStartEvent, this, W_EVENT_HANDLER(&WListView::DragStartHandler));
  SetEventHandler(DragFeedbackEvent, this, W_EVENT_HANDLER(&WListView::DragFeedbackHandler));
  SetEventHandler(DragEndEvent, this, W_EVENT_HANDLER(&WListView::DragEndHandler));
  SetEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&WListView::DestroyEventHandler));
  // The control handles its own mouse buttons; the window's default handlers would take them.
  RemoveEventHandler(LeftButtonDownEvent);
  RemoveEventHandler(LeftButtonUpEvent);
  RemoveEventHandler(LeftButtonDoubleEvent);
  RemoveEventHandler(MiddleButtonDownEvent);
  RemoveEventHandler(RightButtonDownEvent);
}

// The image lists given to SetImageList are not deleted here. Destroy is named with its class
// because, by the time a destructor runs, any derived part of the object is already gone.
WListView::~WListView() {
  W_TRACE_SCOPE("WListView::~WListView()");
  delete[] _textBuffer;
  _textBuffer = nullptr;
  WListView::Destroy();
}

// The common controls have to be registered before a window of this class name can be created, so
// that is done before the name is handed out.
const char* WListView::InitializeClass() {
  WControl::InitializeCommonControls();
  return WC_LISTVIEWA;
}

WStyle WListView::GetDefaultStyle() const {
  // LVS_SHAREIMAGELISTS stops the control from destroying its image lists along with its window,
  // so they stay with whoever supplied them. LVS_ICON is zero and merely names the view chosen.
  return WS_CHILD | WS_VISIBLE | LVS_AUTOARRANGE | LVS_SHAREIMAGELISTS | LVS_ICON;
}

// The item versions of GetRectangle, SetText, GetText, SetUserData and GetUserData would hide the
// window versions of the same names; these forwarders keep both callable on a list view.
WRect WListView::GetRectangle(WBool screen) const { return WWindow::GetRectangle(screen); }
WBool WListView::SetText(const WString& text) { return WWindow::SetText(text); }
WString WListView::GetText() const { return WWindow::GetText(); }
WBool WListView::SetUserData(void* data) { return WWindow::SetUserData(data); }
void* WListView::GetUserData() const { return WWindow::GetUserData(); }
// Drags begin from the control's own LVN_BEGINDRAG and LVN_BEGINRDRAG notifications, which
// ProcessCommand turns into StartDrag.
WBool WListView::WantsDragMessage(WULong) const { return false; }
WBool WListView::FillDragEventData(WDragEventData&) const { return true; }

WBool WListView::Destroy() {
  W_TRACE_SCOPE("WBool WListView::Destroy()");
  // The items must go while the window still exists to receive the message. The check also lets
  // the destructor call this again after an explicit Destroy.
  if (GetValid()) DeleteAll();
  return WControl::Destroy();
}

WBool WListView::DestroyEventHandler(WListView*, WEventData*) {
  // Reading the style keeps it for the object once the window has gone.
  if (GetValid()) GetStyle();
  // False leaves the event unhandled, in the sense in which ProcessCommand reads a handler's
  // answer.
  return false;
}

WBool WListView::SetBackColor(const WColor& color) {
  W_TRACE_SCOPE("WBool WListView::SetBackColor(const WColor&)");
  WBool set = WControl::SetBackColor(color);
  // The control paints with colours of its own, so the base class's record is not enough once
  // there is a window. The background behind the texts is a separate setting and gets the same
  // colour, or labels would stand in boxes of another one.
  if (_handle) {
    // WColorNone has no RGB value to send; CLR_NONE tells the control to paint no background at
    // all.
    COLORREF rgb = color.GetColorValue() == WColorNone ? CLR_NONE : color.GetRGB();
    ::SendMessageA(_handle, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(rgb));
    ::SendMessageA(_handle, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(rgb));
  }
  return set;
}

WBool WListView::SetForeColor(const WColor& color) {
  W_TRACE_SCOPE("WBool WListView::SetForeColor(const WColor&)");
  WBool set = WControl::SetForeColor(color);
  if (_handle) {
    COLORREF rgb = color.GetColorValue() == WColorNone ? CLR_NONE : color.GetRGB();
    ::SendMessageA(_handle, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(rgb));
  }
  return set;
}

WBool WListView::ProcessMessage(const WMessage& message, WLong& result) {
  if (message.message != WM_PAINT || !(GetStyle() & LVS_OWNERDRAWFIXED))
    return WControl::ProcessMessage(message, result);
  W_TRACE_SCOPE("WBool WListView::ProcessMessage(const WMessage&, WLong&)");
  // Brackets the painting of an owner-drawn list: the control asks for its rows during the
  // WM_PAINT that the base class handles below, so a handler can prepare something once here and
  // release it at the end event. The answers of both handlers are ignored, and other messages
  // never get this far.
  CallEventHandler(BeginOwnerDrawEvent, this);
  WBool handled = WControl::ProcessMessage(message, result);
  CallEventHandler(EndOwnerDrawEvent, this);
  return handled;
}

// ---- columns ----------------------------------------------------------------------------

WLong WListView::AddColumn(const char* text, WLong index, WLong width, WLVColumnAlignment alignment,
                           WLong subItem) {
  W_TRACE_SCOPE("WLong WListView::AddColumn(const char*, WLong, WLong, WLVColumnAlignment, WLong)");
  // Without a window every message answers 0, which would read as column 0.
  if (!_handle) return NoWindow();
  if (!text) text = "";
  // A negative index appends: with columns 0 and 1 present the highest is 1, so the new one goes
  // to 2.
  if (index < 0) index = _highestColumn + 1;
  // By default column n shows sub-item n, which matches the way Add numbers its extra texts.
  if (subItem < 0) subItem = index;
  LVCOLUMNA column = {};
  column.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
  column.fmt = static_cast<int>(alignment);
  column.pszText = const_cast<char*>(text);
  column.iSubItem = static_cast<int>(subItem);
  // A width of 0 or more is in pixels, and -2 fits the column to its heading plus 8 pixels. Any
  // other negative value leaves LVCF_WIDTH out of the mask, so the control chooses.
  if (width >= 0) {
    column.mask |= LVCF_WIDTH;
    column.cx = static_cast<int>(width);
  } else if (width == -2) {
    column.mask |= LVCF_WIDTH;
    column.cx = static_cast<int>(::SendMessageA(_handle, LVM_GETSTRINGWIDTHA, 0,
                                                reinterpret_cast<LPARAM>(text))) +
                8;
  }
  WLong answer = static_cast<WLong>(::SendMessageA(
      _handle, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
  // The control's answer is recorded and not the index asked for, because an index beyond the last
  // column is placed at the end: asking for 9 in a list without columns gives 0.
  if (answer != -1 && answer > _highestColumn) _highestColumn = answer;
  return answer;
}

WBool WListView::DeleteColumn(WULong column) {
  return ::SendMessageA(_handle, LVM_DELETECOLUMN, static_cast<WPARAM>(column), 0) != 0;
}

WLong WListView::GetColumnWidth(WLong column) const {
  return static_cast<WLong>(
      ::SendMessageA(_handle, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

WBool WListView::SetColumnWidth(WLong column, WLong width) {
  // Below zero only -1 and -2 have a meaning for the control: fit the column to its contents, or
  // to its heading as well.
  if (width < -2) return false;
  return ::SendMessageA(_handle, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                        MAKELPARAM(static_cast<WORD>(width), 0)) != 0;
}

// ---- items ------------------------------------------------------------------------------

WLong WListView::Add(const char* text, WLong image, WShort stateImage, WLong index, void* userData,
                     WLong subItemCount, ...) {
  W_TRACE_SCOPE("WLong WListView::Add(const char*, WLong, WShort, WLong, void*, WLong, ...)");
  if (!_handle) return NoWindow();
  if (!text) text = "";
  // The count is the index just past the last item, so a negative index appends.
  if (index < 0) index = static_cast<WLong>(GetCount());
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = static_cast<int>(index);
  item.iSubItem = 0;
  item.pszText = const_cast<char*>(text);
  item.lParam = reinterpret_cast<LPARAM>(userData);
  if (image >= 0) {
    item.mask |= LVIF_IMAGE;
    item.iImage = static_cast<int>(image);
  }
  // State images are numbered from 1 and held in bits 12 to 15 of the item state, so image 2
  // becomes 0x2000. Zero means no image, and the state is then left out of the mask.
  if (stateImage > 0) {
    item.mask |= LVIF_STATE;
    item.state = static_cast<UINT>(stateImage) << 12;
    item.stateMask = 0xF000;
  }
  // A sorted list may place the item elsewhere than asked, so the sub-item texts below go to the
  // index answered here and not to the one requested.
  WLong answer = static_cast<WLong>(
      ::SendMessageA(_handle, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  if (answer == -1) return -1;
  // The text buffer grows with the texts given, so that reading them back keeps them whole.
  WULong longest = static_cast<WULong>(std::strlen(text));
  // The caller must pass exactly subItemCount pointers to char after that count, since nothing
  // here can check them; a null one is stored as an empty text. They fill sub-items from 1 on,
  // because sub-item 0 is the item's own label.
  va_list texts;
  va_start(texts, subItemCount);
  for (WLong n = 1; n <= subItemCount; ++n) {
    const char* subText = va_arg(texts, const char*);
    if (!subText) subText = "";
    WULong length = static_cast<WULong>(std::strlen(subText));
    if (length > longest) longest = length;
    LVITEMA sub = {};
    sub.mask = LVIF_TEXT;
    sub.iSubItem = static_cast<int>(n);
    sub.pszText = const_cast<char*>(subText);
    ::SendMessageA(_handle, LVM_SETITEMTEXTA, static_cast<WPARAM>(answer),
                   reinterpret_cast<LPARAM>(&sub));
  }
  va_end(texts);
  // With the starting size of 100, a longest text of 49 characters leaves the buffer alone (99),
  // while one of 50 needs 101 and raises the size to 201. The old buffer is only dropped here;
  // GetText allocates the next one at the new size.
  if (2 * longest + 1 > _textBufferSize) {
    _textBufferSize = 2 * longest + 101;
    delete[] _textBuffer;
    _textBuffer = nullptr;
  }
  return answer;
}

WBool WListView::Delete(WLong first, WLong last) {
  W_TRACE_SCOPE("WBool WListView::Delete(WLong, WLong)");
  // A last index at or below the first means a single item.
  if (last <= first) last = first;
  WBool all = true;
  // Runs from the end because each deletion moves the later items down by one: for 2 to 4 it
  // removes 4, 3 and 2, and the indexes still to come stay right. A failure makes the answer false
  // but doesn't stop the rest.
  for (WLong item = last; item >= first; --item)
    if (!::SendMessageA(_handle, LVM_DELETEITEM, static_cast<WPARAM>(item), 0)) all = false;
  return all;
}

WBool WListView::DeleteAll() { return ::SendMessageA(_handle, LVM_DELETEALLITEMS, 0, 0) != 0; }

// For an ordinary list this only reserves room ahead of many insertions; for an LVS_OWNERDATA list
// it sets the number of items shown.
WBool WListView::SetCount(WULong count) {
  ::SendMessageA(_handle, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
  return true;
}

WULong WListView::GetCount() const {
  return static_cast<WULong>(::SendMessageA(_handle, LVM_GETITEMCOUNT, 0, 0));
}

WString WListView::GetText(WULong item, WULong subItem) const {
  W_TRACE_SCOPE("WString WListView::GetText(WULong, WULong) const");
  WListView* self = const_cast<WListView*>(this);
  // The buffer is allocated on first use and again after Add or SetText has dropped it for a
  // larger size, which is why a const method has to write to the object.
  if (!self->_textBuffer) self->_textBuffer = new char[_textBufferSize];
  char* buffer = self->_textBuffer;
  buffer[0] = 0;
  LVITEMA record = {};
  record.mask = LVIF_TEXT;
  record.iSubItem = static_cast<int>(subItem);
  record.pszText = buffer;
  // A text longer than the buffer is cut to _textBufferSize - 1 characters. ReadWholeText is the
  // variant that grows until the text fits.
  record.cchTextMax = static_cast<int>(_textBufferSize);
  ::SendMessageA(_handle, LVM_GETITEMTEXTA, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(&record));
  buffer[_textBufferSize - 1] = 0;
  return WString(buffer);
}

WBool WListView::SetText(WULong item, const WString& text, WULong subItem) {
  W_TRACE_SCOPE("WBool WListView::SetText(WULong, const WString&, WULong)");
  WULong size = text.GetAnsiSize();
  // The same growth rule as in Add, applied before the text is stored so that a later GetText has
  // room for it. A null string asks for no room.
  if (!text.GetNull() && 2 * size + 1 > _textBufferSize) {
    _textBufferSize = 2 * size + 101;
    delete[] _textBuffer;
    _textBuffer = nullptr;
  }
  LVITEMA record = {};
  record.mask = LVIF_TEXT;
  record.iSubItem = static_cast<int>(subItem);
  record.pszText = const_cast<char*>(text.GetAnsiText());
  record.cchTextMax = text.GetNull() ? 0 : static_cast<int>(size + 1);
  return ::SendMessageA(_handle, LVM_SETITEMTEXTA, static_cast<WPARAM>(item),
                        reinterpret_cast<LPARAM>(&record)) != 0;
}

namespace {
WBool SetItem(HWND list, LVITEMA& record) {
  return ::SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&record)) != 0;
}
// Without a window the read fails, and the getters below fall back to their own answers: null user
// data, image -1 or state image 0.
WBool GetItem(HWND list, LVITEMA& record) {
  return list && ::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record)) != 0;
}
}  // namespace

WBool WListView::SetUserData(WULong item, void* data) {
  LVITEMA record = {};
  record.mask = LVIF_PARAM;
  record.iItem = static_cast<int>(item);
  record.lParam = reinterpret_cast<LPARAM>(data);
  return SetItem(_handle, record);
}

void* WListView::GetUserData(WULong item) const {
  LVITEMA record = {};
  record.mask = LVIF_PARAM;
  record.iItem = static_cast<int>(item);
  // Null therefore means either that the item holds no user data or that it could not be read.
  return GetItem(_handle, record) ? reinterpret_cast<void*>(record.lParam) : nullptr;
}

WBool WListView::SetImageIndex(WULong item, WLong image) {
  LVITEMA record = {};
  record.mask = LVIF_IMAGE;
  record.iItem = static_cast<int>(item);
  record.iImage = static_cast<int>(image);
  return SetItem(_handle, record);
}

WLong WListView::GetImageIndex(WULong item) const {
  LVITEMA record = {};
  record.mask = LVIF_IMAGE;
  record.iItem = static_cast<int>(item);
  return GetItem(_handle, record) ? record.iImage : -1;
}

WBool WListView::SetStateImageIndex(WULong item, WShort index) {
  LVITEMA record = {};
  record.mask = LVIF_STATE;
  record.iItem = static_cast<int>(item);
  // The index moves into bits 12 to 15, so 3 becomes 0x3000 and 0 removes the state image. The
  // mask keeps selection and focus untouched.
  record.state = static_cast<UINT>(index) << 12;
  record.stateMask = 0xF000;
  return SetItem(_handle, record);
}

WShort WListView::GetStateImageIndex(WULong item) const {
  LVITEMA record = {};
  record.mask = LVIF_STATE;
  record.iItem = static_cast<int>(item);
  record.stateMask = 0xF000;
  if (!GetItem(_handle, record)) return 0;
  // The mask asked for bits 12 to 15 alone, so the shift leaves just the index: 0x3000 gives 3.
  return static_cast<WShort>(record.state >> 12);
}

// Only the bits set in the mask change, so a state of 0 with LVIS_SELECTED as mask deselects. An
// item of -1 applies the change to every item, which is why the index is signed here.
WBool WListView::SetState(WLong item, WULong state, WULong mask) {
  LVITEMA record = {};
  record.state = state;
  record.stateMask = mask;
  return ::SendMessageA(_handle, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                        reinterpret_cast<LPARAM>(&record)) != 0;
}

WBool WListView::GetPosition(WLong item, WPoint& point) const {
  POINT at = {};
  if (!::SendMessageA(_handle, LVM_GETITEMPOSITION, static_cast<WPARAM>(item),
                      reinterpret_cast<LPARAM>(&at)))
    return false;
  point.x = at.x;
  point.y = at.y;
  return true;
}

WBool WListView::SetPosition(WLong item, const WPoint& point) {
  POINT at = {point.x, point.y};
  // This form of the message takes a whole POINT, so coordinates are not cut to 16 bits as they
  // are in LVM_SETITEMPOSITION.
  return ::SendMessageA(_handle, LVM_SETITEMPOSITION32, static_cast<WPARAM>(item),
                        reinterpret_cast<LPARAM>(&at)) != 0;
}

WRect WListView::GetRectangle(WLong item, WLVRectType type) const {
  // Indexed by the WLVRectType value, so the order must follow that enumeration: 0 is the label, 1
  // the icon, 2 the selection bounds and 3 the full bounds.
  static const int codes[] = {LVIR_LABEL, LVIR_ICON, LVIR_SELECTBOUNDS, LVIR_BOUNDS};
  WRect answer;
  // An unknown type or a failed message leaves all four fields at -1.
  answer.x = answer.y = answer.width = answer.height = -1;
  if (type < 0 || type > 3) return answer;
  RECT rect = {};
  // The message reads the wanted part from the left field and then overwrites the whole rectangle
  // with its answer.
  rect.left = codes[type];
  if (::SendMessageA(_handle, LVM_GETITEMRECT, static_cast<WPARAM>(item),
                     reinterpret_cast<LPARAM>(&rect)))
    answer = rect;
  return answer;
}

WLong WListView::Retrieve(WLong start, WULong flags) const {
  // A message to a null window answers 0, which would pass for item 0 and keep the loops of
  // RetrieveMultiple going forever.
  if (!_handle) return -1;
  // The search begins after the start item, so -1 includes item 0 and passing each answer back in
  // walks through the matches until -1.
  return static_cast<WLong>(
      ::SendMessageA(_handle, LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
}

WLong WListView::Retrieve(const WPoint& point) const {
  if (!_handle) return -1;
  LVHITTESTINFO hit = {};
  // The point is in client coordinates of the list; a point on no item answers -1.
  hit.pt.x = point.x;
  hit.pt.y = point.y;
  return static_cast<WLong>(
      ::SendMessageA(_handle, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

WULongArray WListView::RetrieveMultiple(WULong flags) const {
  W_TRACE_SCOPE("WULongArray WListView::RetrieveMultiple(WULong) const");
  WULongArray items;
  int count = 0;
  // The first pass only counts, so the array can be sized once before the second pass fills it.
  for (WLong at = Retrieve(-1, flags); at >= 0; at = Retrieve(at, flags)) ++count;
  if (!count) return items;
  items.SetCount(count);
  int n = 0;
  // The bound on n keeps the writes inside the array even if this pass finds more matches than
  // were counted.
  for (WLong at = Retrieve(-1, flags); at >= 0 && n < count; at = Retrieve(at, flags))
    items[n++] = static_cast<unsigned long>(at);
  return items;
}

WBool WListView::Redraw(WULong first, WULong last, WBool update) {
  WBool done = ::SendMessageA(_handle, LVM_REDRAWITEMS, static_cast<WPARAM>(first),
                              static_cast<LPARAM>(last)) != 0;
  // LVM_REDRAWITEMS only marks the items for painting; this paints them at once instead of at the
  // next WM_PAINT.
  if (update) ::UpdateWindow(_handle);
  return done;
}

WBool WListView::Arrange(WLVAlignment alignment, WLVSort sort) {
  return ::SendMessageA(_handle, LVM_ARRANGE, static_cast<WPARAM>(alignment) | sort, 0) != 0;
}

// Answers the control's edit window, or null if editing did not start. The edited text arrives
// later, through LVN_ENDLABELEDITA in ProcessCommand.
WWindowHandle WListView::EditLabel(WULong item) {
  return reinterpret_cast<WWindowHandle>(
      ::SendMessageA(_handle, LVM_EDITLABELA, static_cast<WPARAM>(item), 0));
}

WBool WListView::EnsureIsVisible(WULong item, WBool entirely) {
  // The message asks the opposite question, whether partly visible is enough, so the flag is
  // turned round.
  return ::SendMessageA(_handle, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item),
                        entirely ? FALSE : TRUE) != 0;
}

WLong WListView::GetTopIndex() const {
  return static_cast<WLong>(::SendMessageA(_handle, LVM_GETTOPINDEX, 0, 0));
}

WLong WListView::GetVisibleCount() const {
  return static_cast<WLong>(::SendMessageA(_handle, LVM_GETCOUNTPERPAGE, 0, 0));
}

WImageList* WListView::CreateDragImage(WULong item, WPoint* origin) {
  W_TRACE_SCOPE("WImageList* WListView::CreateDragImage(WULong, WPoint*)");
  POINT at = {};
  HIMAGELIST list = reinterpret_cast<HIMAGELIST>(::SendMessageA(
      _handle, LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&at)));
  if (!list) return nullptr;
  if (origin) {
    origin->x = at.x;
    origin->y = at.y;
  }
  // The control creates a new image list for each call and leaves it to the caller; here it comes
  // wrapped in a new WImageList that the caller must delete. The origin is the image's upper left
  // corner in view coordinates.
  return new WImageList(list, true);
}

WBool WListView::Sort(WListViewSortCallback callback) {
  W_TRACE_SCOPE("WBool WListView::Sort(WListViewSortCallback)");
  if (!callback) return false;
  // A local is enough, because the control finishes sorting before the message returns.
  SortPair pair = {callback, this};
  return ::SendMessageA(_handle, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&pair),
                        reinterpret_cast<LPARAM>(&CompareItems)) != 0;
}

WBool WListView::Enumerate(WObject* object, WListViewCallback callback, void* userData) {
  W_TRACE_SCOPE("WBool WListView::Enumerate(WObject*, WListViewCallback, void*)");
  WBool answer = true;
  // The count is taken once, so items added or removed by the callback don't change the range of
  // indexes visited. An empty list or a missing window answers true without any call.
  WULong count = _handle ? GetCount() : 0;
  for (WULong i = 0; i < count; ++i) {
    answer = (object->*callback)(this, i, userData);
    if (!answer) break;
  }
  return answer;
}

// ---- view and images --------------------------------------------------------------------

WBool WListView::SetView(WLVViewType view) {
  // The views are values from 0 to 3 in the same two bits and not separate flags, so the old value
  // must be cleared first; otherwise report (1) over small icons (2) would read as list (3). A
  // view out of range adds nothing and so ends up as the icon view.
  WStyle style = GetStyle() & ~static_cast<WStyle>(LVS_TYPEMASK);
  if (view >= WLVIcon && view <= WLVList) style |= static_cast<WStyle>(view);
  SetStyle(style, false);
  return true;
}

WLVViewType WListView::GetView() const { return static_cast<WLVViewType>(GetStyle() & 3); }

WBool WListView::SetIconAlignment(WLVAlignment alignment) {
  if (alignment != WLVAlignLeft && alignment != WLVAlignTop) return false;
  // LVS_ALIGNTOP is zero, so clearing the mask already selects it and only left needs a bit.
  WStyle style = GetStyle() & ~static_cast<WStyle>(LVS_ALIGNMASK);
  if (alignment == WLVAlignLeft) style |= LVS_ALIGNLEFT;
  SetStyle(style, false);
  return true;
}

WLVAlignment WListView::GetIconAlignment() const {
  return (GetStyle() & LVS_ALIGNMASK) == LVS_ALIGNLEFT ? WLVAlignLeft : WLVAlignTop;
}

WBool WListView::SetImageList(WImageList* list, WLVImageListType type) {
  W_TRACE_SCOPE("WBool WListView::SetImageList(WImageList*, WLVImageListType)");
  // The type also travels as the message's wParam, so its values must equal the control's LVSIL_
  // codes. An unknown type is turned away before anything changes. A null list detaches the
  // current one; a list that is set must outlive its use by the control, since only its pointer is
  // kept.
  WImageList** slot = type == WLVNormalImages  ? &_normalImages
                      : type == WLVSmallImages ? &_smallImages
                      : type == WLVStateImages ? &_stateImages
                                               : nullptr;
  if (!slot) return false;
  ::SendMessageA(_handle, LVM_SETIMAGELIST, static_cast<WPARAM>(type),
                 reinterpret_cast<LPARAM>(list ? list->GetHandle() : nullptr));
  *slot = list;
  return true;
}

WImageList* WListView::GetImageList(WLVImageListType type) const {
  switch (type) {
    case WLVNormalImages:
      return _normalImages;
    case WLVSmallImages:
      return _smallImages;
    case WLVStateImages:
      return _stateImages;
  }
  return nullptr;
}

// ---- notifications ----------------------------------------------------------------------

namespace {

// The item under the cursor; a row's blank area beside its label counts, through a second
// test near the left edge.
WLong ItemUnderCursor(HWND list, WPoint& point) {
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  ::ScreenToClient(list, &cursor);
  point.x = cursor.x;
  point.y = cursor.y;
  LVHITTESTINFO hit = {};
  hit.pt = cursor;
  LRESULT item = ::SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // The second test keeps the cursor's height but looks 5 pixels from the left edge. The point
  // handed back remains the real cursor position, and the answer is -1 if both tests miss.
  if (item < 0) {
    LVHITTESTINFO second = {};
    second.pt.x = 5;
    second.pt.y = cursor.y;
    item = ::SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&second));
  }
  return static_cast<WLong>(item);
}

// The list-view notifications whose record is an NMLISTVIEW.
WBool HasListViewRecord(WNotify code) {
  switch (code) {
    case LVN_ITEMCHANGING:
    case LVN_ITEMCHANGED:
    case LVN_INSERTITEM:
    case LVN_DELETEITEM:
    case LVN_DELETEALLITEMS:
    case LVN_COLUMNCLICK:
    case LVN_BEGINDRAG:
    case LVN_BEGINRDRAG:
      return true;
  }
  return false;
}

// These four carry an NMLVDISPINFO, whose item is a full LVITEM with a text pointer, so reading
// them as NMLISTVIEW would give wrong fields.
WBool HasDispInfoRecord(WNotify code) {
  return code == LVN_GETDISPINFOA || code == LVN_SETDISPINFOA || code == LVN_BEGINLABELEDITA ||
         code == LVN_ENDLABELEDITA;
}

}  // namespace

WBool WListView::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  W_TRACE_SCOPE("WBool WListView::ProcessCommand(WUInt, WNotify, WNotifyInfo, WLong&)");
  WListViewEventData record;
  WListViewDispEventData disp;
  // Notification codes are negative numbers held in an unsigned type, so the range test needs the
  // signed value. The list view's own codes run from -100 down to -199; NM_CLICK is -2 and falls
  // outside, so its item is looked up under the cursor.
  const WLong signedCode = static_cast<WLong>(code);
  NMLVDISPINFOA* dispInfo = nullptr;
  // Each notification's record is read in its own layout: key and display-information
  // records are shorter than, or differ from, NMLISTVIEW.
  if (signedCode >= -199 && signedCode <= -100) {
    if (HasListViewRecord(code) && info) {
      const NMLISTVIEW* list = reinterpret_cast<const NMLISTVIEW*>(info);
      record.item = list->iItem;
      record.subItem = list->iSubItem;
      record.newState = list->uNewState;
      record.oldState = list->uOldState;
      record.changed = list->uChanged;
      record.point.x = list->ptAction.x;
      record.point.y = list->ptAction.y;
    } else if (HasDispInfoRecord(code) && info) {
      dispInfo = reinterpret_cast<NMLVDISPINFOA*>(info);
      record.item = dispInfo->item.iItem;
      record.subItem = dispInfo->item.iSubItem;
    } else if (code == LVN_KEYDOWN) {
      // The key record names no item: the focused one is meant.
      record.item = Retrieve(-1, LVNI_FOCUSED);
    }
  } else {
    record.item = ItemUnderCursor(_handle, record.point);
  }
  // Stays null unless the record really has this layout, so the cases below use it as their check
  // before touching disp.
  if (dispInfo) {
    const LVITEMA& item = dispInfo->item;
    disp.mask = item.mask;
    disp.item = item.iItem;
    disp.subItem = item.iSubItem;
    disp.state = item.state;
    disp.stateMask = item.stateMask;
    disp.text = item.pszText;
    disp.textMax = item.cchTextMax;
    disp.image = item.iImage;
    disp.userData = reinterpret_cast<void*>(item.lParam);
  }

  WEventID event = NullEvent;
  switch (code) {
    case NM_CLICK:
      event = ClickEvent;
      break;
    case NM_DBLCLK:
      event = DoubleClickEvent;
      break;
    case LVN_KEYDOWN:
      // Return acts as a double click on the focused item, whose index was put in the record
      // above.
      if (info && reinterpret_cast<const NMLVKEYDOWN*>(info)->wVKey == VK_RETURN)
        event = DoubleClickEvent;
      break;
    case LVN_ITEMCHANGED:
      event = ChangeEvent;
      break;
    case LVN_COLUMNCLICK:
      event = ColumnClickEvent;
      break;
    case LVN_BEGINLABELEDITA:
      if (!dispInfo) break;
      // Zero lets the editing go on. A handler that takes the event can set a nonzero result,
      // which the control reads as a refusal.
      disp.result = 0;
      if (CallEventHandler(BeginLabelEditEvent, this, &disp)) {
        result = disp.result;
        return true;
      }
      break;
    case LVN_ENDLABELEDITA:
      if (!dispInfo) break;
      // A handler that takes the event is responsible for storing the text; otherwise it is
      // written here. A null text means that the user cancelled, and nothing is stored.
      if (!CallEventHandler(EndLabelEditEvent, this, &disp) && dispInfo->item.pszText &&
          dispInfo->item.iItem != -1)
        SetText(static_cast<WULong>(dispInfo->item.iItem), WString(dispInfo->item.pszText),
                static_cast<WULong>(dispInfo->item.iSubItem));
      // Zero tells the control not to apply the new label itself, as SetText or the handler has
      // already dealt with it.
      result = 0;
      return true;
    case LVN_GETDISPINFOA:
      if (!dispInfo) break;
      // The handler fills disp, and all its fields go back into the control's own record. Only the
      // text pointer is passed on, so the handler's text must stay valid after it returns, until
      // the control has used it.
      if (CallEventHandler(NeedItemTextEvent, this, &disp)) {
        LVITEMA& item = dispInfo->item;
        item.mask = disp.mask;
        item.iItem = static_cast<int>(disp.item);
        item.iSubItem = static_cast<int>(disp.subItem);
        item.state = disp.state;
        item.stateMask = disp.stateMask;
        item.pszText = disp.text;
        item.cchTextMax = static_cast<int>(disp.textMax);
        item.iImage = static_cast<int>(disp.image);
        item.lParam = reinterpret_cast<LPARAM>(disp.userData);
        result = 0;
        return true;
      }
      break;
    case LVN_BEGINDRAG:
    case LVN_BEGINRDRAG: {
      WDragEventData drag;
      WWindow* source = FindDragSource(drag, nullptr);
      // LVN_BEGINDRAG, the left button's drag, passes 1 and LVN_BEGINRDRAG, the right button's,
      // passes 2. No event is chosen, so the notification still goes on to the base class
      // afterwards.
      if (source) source->StartDrag(drag, code == LVN_BEGINDRAG ? 1 : 2, nullptr, false, true);
      break;
    }
    default:
      break;
  }
  // A handler that answers true ends the processing with result 0; otherwise the base class sees
  // the notification too.
  if (event != NullEvent && CallEventHandler(event, this, &record)) {
    result = 0;
    return true;
  }
  return WControl::ProcessCommand(id, code, info, result);
}

// ---- drag handlers ----------------------------------------------------------------------

WBool VxItemDragStart(WDragEventData* data) {
  // The picture is optional: a drag without an image list still starts, because the result is set
  // either way.
  if (data->dragInfo && data->dragInfo->imageList) {
    data->dragInfo->imageList->BeginDrag(0, nullptr);
    data->dragInfo->imageList->DragEnter(static_cast<WWindowHandle>(nullptr), nullptr, true);
  }
  data->result = WDragStart;
  return true;
}

WBool VxItemDragFeedback(WDragEventData* data) {
  // Only the picture depends on the image list; the drag continues with or without one.
  if (data->dragInfo && data->dragInfo->imageList)
    data->dragInfo->imageList->DragMove(&data->dragInfo->currentPoint, true);
  data->result = WDragContinue;
  return true;
}

WBool VxItemDragEnd(WDragEventData* data) {
  data->result = WDragCancel;
  return true;
}

WBool WListView::DragStartHandler(WListView*, WDragEventData* data) {
  return VxItemDragStart(data);
}

WBool WListView::DragFeedbackHandler(WListView*, WDragEventData* data) {
  return VxItemDragFeedback(data);
}

WBool WListView::DragEndHandler(WListView*, WDragEventData* data) { return VxItemDragEnd(data); }

// ---- re-creation ------------------------------------------------------------------------

WBool WListView::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WListView::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  // Everything must be read before the base class makes the new window, because _handle then no
  // longer leads to the old content.
  WULong items = GetCount();
  int columns = 0;
  // Counts the columns by asking for each index in turn until the control refuses one.
  for (;; ++columns) {
    LVCOLUMNA probe = {};
    probe.mask = LVCF_FMT;
    if (!::SendMessageA(_handle, LVM_GETCOLUMNA, static_cast<WPARAM>(columns),
                        reinterpret_cast<LPARAM>(&probe)))
      break;
  }
  LVCOLUMNA* savedColumns = columns ? new LVCOLUMNA[columns] : nullptr;
  WString* columnTexts = columns ? new WString[columns] : nullptr;
  for (int c = 0; c < columns; ++c) {
    LVCOLUMNA& column = savedColumns[c];
    std::memset(&column, 0, sizeof(column));
    // The mask serves both ways: it names what to read here and, unchanged, what LVM_INSERTCOLUMNA
    // sets later.
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    char* buffer = columnTexts[c].Lock(_textBufferSize, WStringTypeAnsi);
    buffer[0] = 0;
    column.pszText = buffer;
    column.cchTextMax = static_cast<int>(_textBufferSize);
    ::SendMessageA(_handle, LVM_GETCOLUMNA, static_cast<WPARAM>(c),
                   reinterpret_cast<LPARAM>(&column));
    buffer[_textBufferSize - 1] = 0;
    columnTexts[c].Unlock();
  }
  // An icon or list view has no columns; its items are carried all the same, one record
  // an item.
  int perItem = columns ? columns : 1;
  WULong recordCount = items * static_cast<WULong>(perItem);
  LVITEMA* savedItems = recordCount ? new LVITEMA[recordCount] : nullptr;
  WString* itemTexts = recordCount ? new WString[recordCount] : nullptr;
  for (WULong i = 0; i < items; ++i) {
    for (int c = 0; c < perItem; ++c) {
      // The records lie item by item with sub-item 0 first: with 3 columns, sub-item 1 of item 2
      // is record 2 * 3 + 1 = 7. The loop that restores them relies on this order, since an item
      // must exist before its sub-items can be set.
      WULong n = i * static_cast<WULong>(perItem) + static_cast<WULong>(c);
      LVITEMA& item = savedItems[n];
      std::memset(&item, 0, sizeof(item));
      item.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
      item.iItem = static_cast<int>(i);
      item.iSubItem = c;
      // The low four bits are the focused, selected, cut and drop-highlighted states.
      item.stateMask = 0xF;
      ::SendMessageA(_handle, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
      // Read separately and at full length, so that texts longer than _textBufferSize survive the
      // change of window.
      itemTexts[n] = ReadWholeText(_handle, i, static_cast<WULong>(c));
      // The text bit joins the mask only after LVM_GETITEMA, as the record had no text buffer to
      // offer then.
      item.mask |= LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.iSubItem = c;
    }
  }
  WBool cloned = WControl::CloneWindow(style, extendedStyle, createParameter);
  // If the new window could not be made, nothing is inserted; the saved copies are freed in both
  // cases.
  if (cloned) {
    for (int c = 0; c < columns; ++c) {
      // The pointer used for reading belonged to the locked buffer, so it is replaced by the
      // string's own text.
      savedColumns[c].pszText = const_cast<char*>(columnTexts[c].GetAnsiText());
      ::SendMessageA(_handle, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&savedColumns[c]));
    }
    for (WULong n = 0; n < recordCount; ++n) {
      LVITEMA& item = savedItems[n];
      item.pszText = const_cast<char*>(itemTexts[n].GetAnsiText());
      // LVM_INSERTITEMA accepts only sub-item 0; the other columns are set on the item just
      // inserted.
      if (item.iSubItem == 0) {
        ::SendMessageA(_handle, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
      } else {
        // User data belongs to the whole item and came back with sub-item 0, and the control does
        // not take it for a sub-item.
        item.mask &= ~static_cast<UINT>(LVIF_PARAM);
        ::SendMessageA(_handle, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
      }
    }
  }
  delete[] savedColumns;
  delete[] columnTexts;
  delete[] savedItems;
  delete[] itemTexts;
  return cloned;
}
