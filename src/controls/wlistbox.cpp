// The list box: items, selection, user data kept directly or in cells, re-creation and data
// exchange.
#include <vexmol/wapplication.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wdatatarget.hpp>
#include <vexmol/wdrag.hpp>
#include <vexmol/wlistbox.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwinevent.hpp>

#include <commctrl.h>
#include <sql.h>
#include <sqlext.h>

#include "controls/vxcontrols.hpp"

// Wraps the system list box and uses the window itself as the store of the items. An item's data
// word holds the program's pointer or, with _indirectUserData on, a VxListBoxCell that also
// remembers a source row; _cells records the live cells. Data binding relies on cells:
// AllocDTColumn switches them on, DataAvailableHandler fills them, and ProcessCommand uses their
// rows to move the source along with the selection. In the other direction, WListBoxDataSource
// offers the box's own items as a source. CloneWindow and the DDx methods carry items and
// selection across a new window or to the program's variables.
W_CLASS_IMPLEMENT(WListBox, WControl)

namespace {

// The cell of an item with indirect user data.
struct VxListBoxCell {
  WULong sourceRow;  // the source row the item was filled from; 0 for other items
  void* userData;
};

// Looks the word up in the set before treating it as a cell. LB_ERR, a zero word or a pointer
// stored by other means is not in the set and gives null instead of a bad access.
VxListBoxCell* CellOf(const void* cells, LRESULT word) {
  void* cell = reinterpret_cast<void*>(word);
  return VxRecordKnown(cells, cell) ? static_cast<VxListBoxCell*>(cell) : nullptr;
}

VxListBoxCell* CellAt(const void* cells, HWND box, WInt index) {
  return CellOf(cells, ::SendMessageA(box, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

}  // namespace

WListBox::WListBox()
    : _columnWidth(-1),
      _dataInterface(nullptr),
      _dataTarget(nullptr),
      _indirectUserData(false),
      _filling(false),
      _ddxStrings(nullptr),
      _ddxSelectionList(nullptr),
      _ddxSelection(nullptr),
      _ddxFlag(nullptr),
      _cells(nullptr) {
  W_TRACE_SCOPE("WListBox::WListBox()");
  // Replaces the WColorNone that the WControl constructor has set.
  SetBackColor(WColor(WColorDefault));
  SetForeColor(WColor(WColorDefault));
}

WListBox::~WListBox() {
  W_TRACE_SCOPE("WListBox::~WListBox()");
  // A window that outlives the object keeps the program's pointers, not the cells; then no
  // handler of this class may run from the window part's destruction.
  if (_indirectUserData && GetValid()) IndirectUserData(false);
  RemoveEventHandler(DeleteItemEvent, this, W_EVENT_HANDLER(&WListBox::DeleteItemHandler));
  RemoveEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&WListBox::DestroyEventHandler));
  delete _dataTarget;
  _dataTarget = nullptr;
  delete _dataInterface;
  _dataInterface = nullptr;
  // Cells still in the set were not freed along with their items, so they go here, before the set
  // that lists them.
  if (_cells) {
    for (const void* cell : *static_cast<VxRecordSet*>(_cells))
      delete static_cast<const VxListBoxCell*>(cell);
    VxRecordSetFree(_cells);
  }
}

// The name is compared without regard to case. The data source is created on first request, hence
// the const_cast, and stays the property of the box.
void* WListBox::GetInterface(const char* name) const {
  W_TRACE_SCOPE("void* WListBox::GetInterface(const char*) const");
  if (name && ::lstrcmpiA(name, "WDataSource") == 0)
    return const_cast<WListBox*>(this)->GetDataInterface();
  return WObject::GetInterface(name);
}

const char* WListBox::InitializeClass() { return "LISTBOX"; }

WStyle WListBox::GetDefaultStyle() const {
  return WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS |
         LBS_NOTIFY;
}

WStyle WListBox::GetDefaultExtendedStyle() const {
  return WApplication::OSType() == WOSWindows95 ? WS_EX_CLIENTEDGE : 0;
}

// The overloads that take an item index hide the base methods of the same name, so these
// forwarders make the window versions callable on a WListBox again.
WBool WListBox::SetHeight(const WInt& height, WBool repaint) {
  return WWindow::SetHeight(height, repaint);
}
WInt WListBox::GetHeight() const { return WWindow::GetHeight(); }
WBool WListBox::SetText(const WString& text) { return WWindow::SetText(text); }
WString WListBox::GetText() const { return WWindow::GetText(); }
WBool WListBox::SetUserData(void* data) { return WWindow::SetUserData(data); }
void* WListBox::GetUserData() const { return WWindow::GetUserData(); }
WBool WListBox::FillDragEventData(WDragEventData&) const { return true; }

WBool WListBox::ProcessMessage(const WMessage& message, WLong& result) {
  if (message.message != WM_PAINT || !(GetStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
    return WControl::ProcessMessage(message, result);
  W_TRACE_SCOPE("WBool WListBox::ProcessMessage(const WMessage&, WLong&)");
  // An owner-drawn box asks for its items one by one while it paints. The two events enclose that
  // whole pass, so a program can prepare drawing resources once and release them afterwards.
  CallEventHandler(BeginOwnerDrawEvent, this);
  WBool handled = WControl::ProcessMessage(message, result);
  CallEventHandler(EndOwnerDrawEvent, this);
  return handled;
}

WBool WListBox::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  W_TRACE_SCOPE("WBool WListBox::ProcessCommand(WUInt, WNotify, WNotifyInfo, WLong&)");
  if (code == LBN_SELCHANGE) {
    // A handler that returns true ends the processing here: neither data source follows the
    // selection, and the base class does not see the command.
    if (CallEventHandler(SelectEvent, this)) {
      result = 0;
      return true;
    }
    WInt selected = GetSelected();
    // Programs bound to this box follow the new row; true lets them write back the old one first.
    if (_dataInterface) _dataInterface->MoveToRow(selected, true);
    if (_dataTarget && _dataTarget->trackRow && _dataTarget->GetDataSource()) {
      // This is the opposite direction, where the box is bound to a source. The item's position
      // may differ from its row there, so the row comes from the cell, and without a cell the
      // source stays where it is.
      VxListBoxCell* cell = selected >= 0 ? CellAt(_cells, _handle, selected) : nullptr;
      if (cell) _dataTarget->GetDataSource()->Move(static_cast<WLong>(cell->sourceRow), true, 5);
    }
  } else if (code == LBN_DBLCLK) {
    if (CallEventHandler(DoubleClickEvent, this)) {
      result = 0;
      return true;
    }
  }
  return WControl::ProcessCommand(id, code, info, result);
}

// ---- items ------------------------------------------------------------------------------

WInt WListBox::Add(const char* text, WInt index, void* data, WBool add) {
  W_TRACE_SCOPE("WInt WListBox::Add(const char*, WInt, void*, WBool)");
  LRESULT answer = VxAddTextItem(_handle, LB_ADDSTRING, LB_INSERTSTRING, text, index, add);
  if (!_handle) return LB_ERR;
  // The control decides the position, which in a sorted box can differ from index, so the data
  // goes to the position reported. LB_ERR (-1) and LB_ERRSPACE (-2) are passed on as they are.
  WInt at = static_cast<WInt>(answer);
  if (at < 0) return at;
  if (!SetUserData(at, data)) return LB_ERR;
  return at;
}

// Returns the number of items left, or LB_ERR. Items behind the deleted one move down by one
// index, so a loop that deletes several should run from the end.
WInt WListBox::Delete(WInt index) {
  return static_cast<WInt>(::SendMessageA(_handle, LB_DELETESTRING, static_cast<WPARAM>(index), 0));
}

WBool WListBox::DeleteAll() {
  W_TRACE_SCOPE("WBool WListBox::DeleteAll()");
  return VxDeleteAllItems(*this);
}

// The search starts after the item start and wraps round to the top; -1 searches from the first
// item. Without exact, an item matches if it begins with the text.
WInt WListBox::Find(const char* text, WInt start, WBool exact) {
  return static_cast<WInt>(::SendMessageA(_handle, exact ? LB_FINDSTRINGEXACT : LB_FINDSTRING,
                                          static_cast<WPARAM>(start),
                                          reinterpret_cast<LPARAM>(VxTextOrEmpty(text))));
}

// Finds by the beginning of the text, as Find does without exact, and also selects the item it
// finds.
WInt WListBox::Select(const char* text, WInt start) {
  return static_cast<WInt>(::SendMessageA(_handle, LB_SELECTSTRING, static_cast<WPARAM>(start),
                                          reinterpret_cast<LPARAM>(VxTextOrEmpty(text))));
}

// Items with a nonzero data word are reported as they go, and in indirect mode DeleteItemHandler
// frees their cells in response.
void WListBox::Reset() { ::SendMessageA(_handle, LB_RESETCONTENT, 0, 0); }

WInt WListBox::GetCount() const {
  return static_cast<WInt>(::SendMessageA(_handle, LB_GETCOUNT, 0, 0));
}

WString WListBox::GetText(WInt index) const {
  W_TRACE_SCOPE("WString WListBox::GetText(WInt) const");
  return VxTextItem(_handle, LB_GETTEXT, index, GetTextLength(index));
}

WInt WListBox::GetTextLength(WInt index) const {
  return static_cast<WInt>(::SendMessageA(_handle, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
}

WInt WListBox::GetHeight(WInt index) const {
  return static_cast<WInt>(
      ::SendMessageA(_handle, LB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0));
}

WBool WListBox::SetHeight(WInt index, WInt height) {
  return ::SendMessageA(_handle, LB_SETITEMHEIGHT, static_cast<WPARAM>(index),
                        MAKELPARAM(height, 0)) != LB_ERR;
}

// Takes client coordinates and returns the nearest item, or -1 for a point outside the client
// area.
WInt WListBox::Retrieve(const WPoint& point) const {
  LRESULT answer =
      ::SendMessageA(_handle, LB_ITEMFROMPOINT, 0,
                     MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
  // The high word is 1 outside the client area. An answer of 0x00010003 names item 3 as the
  // nearest but still gives -1, while 0x00000003 gives 3.
  if (HIWORD(answer) == 1) return -1;
  return static_cast<WInt>(answer);
}

// The raw data word: the program's pointer in direct mode, the cell's address in indirect mode.
// Code that wants the program's pointer in both modes must use GetUserData.
void* WListBox::GetRealUserData(WInt index) const {
  return reinterpret_cast<void*>(
      ::SendMessageA(_handle, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Writes the raw word past any cell. In indirect mode the word must be a recorded cell, or
// GetUserData will answer null for the item.
WBool WListBox::SetRealUserData(WInt index, void* data) {
  return ::SendMessageA(_handle, LB_SETITEMDATA, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(data)) != LB_ERR;
}

void* WListBox::GetUserData(WInt index) {
  W_TRACE_SCOPE("void* WListBox::GetUserData(WInt)");
  LRESULT word = ::SendMessageA(_handle, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  if (!_indirectUserData) return reinterpret_cast<void*>(word);
  VxListBoxCell* cell = CellOf(_cells, word);
  // A bad index gives null here, as LB_ERR is no recorded cell; in direct mode the same index
  // gives LB_ERR cast to a pointer.
  return cell ? cell->userData : nullptr;
}

WBool WListBox::SetUserData(WInt index, void* data) {
  W_TRACE_SCOPE("WBool WListBox::SetUserData(WInt, void*)");
  if (!_indirectUserData) return SetRealUserData(index, data);
  // Checked before a cell is allocated, so an index without an item does not cost one.
  if (!_handle || index < 0 || index >= GetCount()) return false;
  VxListBoxCell* cell = CellAt(_cells, _handle, index);
  // An existing cell is reused, which keeps its source row when just the user data changes.
  if (!cell) {
    cell = new VxListBoxCell;
    cell->sourceRow = 0;
    cell->userData = nullptr;
    VxRecordAdd(_cells, cell);
  }
  cell->userData = data;
  if (SetRealUserData(index, cell)) return true;
  // The item did not take the cell, so it is struck from the set and freed at once.
  VxRecordForget(_cells, cell);
  delete cell;
  return false;
}

// Switching on empties the box; switching off keeps the items and their user data but loses the
// source rows. A call that asks for the present mode changes nothing.
WBool WListBox::IndirectUserData(WBool on) {
  W_TRACE_SCOPE("WBool WListBox::IndirectUserData(WBool)");
  if (on && !_indirectUserData) {
    // Existing data words are not cells.
    if (_handle) Reset();
    // Switching off leaves the handlers registered, so they are removed first; otherwise a second
    // switch-on would register them twice.
    RemoveEventHandler(DeleteItemEvent, this, W_EVENT_HANDLER(&WListBox::DeleteItemHandler));
    RemoveEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&WListBox::DestroyEventHandler));
    SetEventHandler(DeleteItemEvent, this, W_EVENT_HANDLER(&WListBox::DeleteItemHandler));
    SetEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&WListBox::DestroyEventHandler));
    _indirectUserData = true;
  } else if (!on && _indirectUserData) {
    // Every item gets its program pointer back in place of its cell, which goes.
    WInt count = _handle ? GetCount() : 0;
    for (WInt i = 0; i < count; ++i) {
      VxListBoxCell* cell = CellAt(_cells, _handle, i);
      if (!cell) continue;
      // The item gets its new word before the cell is deleted, so it does not point to freed
      // memory at any moment.
      SetRealUserData(i, cell->userData);
      VxRecordForget(_cells, cell);
      delete cell;
    }
    _indirectUserData = false;
  }
  return true;
}

WBool WListBox::DeleteItemHandler(WListBox*, WDeleteItemEventData* data) {
  W_TRACE_SCOPE("WBool WListBox::DeleteItemHandler(WListBox*, WDeleteItemEventData*)");
  if (!_indirectUserData || !data) return false;
  void* cell = reinterpret_cast<void*>(data->itemData);
  // VxRecordForget succeeds just for a recorded cell, so a foreign word is left alone and no cell
  // is deleted twice.
  if (VxRecordForget(_cells, cell)) delete static_cast<VxListBoxCell*>(cell);
  return false;
}

WBool WListBox::DestroyEventHandler(WListBox*, WEventData*) {
  W_TRACE_SCOPE("WBool WListBox::DestroyEventHandler(WListBox*, WEventData*)");
  // Emptying the box now, while the window and the handlers still work, lets the cells go through
  // the normal item deletion.
  if (_indirectUserData) Reset();
  return false;
}

// ---- selection --------------------------------------------------------------------------

WInt WListBox::GetSelected() const {
  return static_cast<WInt>(::SendMessageA(_handle, LB_GETCURSEL, 0, 0));
}

WBool WListBox::GetSelected(WInt index) const {
  // The answer is positive for a selected item, 0 for an unselected one and LB_ERR for a bad
  // index; comparing with 0 turns the error into false.
  return ::SendMessageA(_handle, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

WBool WListBox::SetSelected(WInt index) {
  // A message to a null window answers 0, which would pass for success with index 0.
  if (!_handle) return false;
  // The answer is compared with the index and not with LB_ERR, because index -1 clears the
  // selection and is itself answered with LB_ERR: -1 equals -1 and counts as success.
  return ::SendMessageA(_handle, LB_SETCURSEL, static_cast<WPARAM>(index), 0) == index;
}

// For boxes with multiple selection; a single-selection box answers LB_ERR, which gives false.
// Index -1 applies the change to all items.
WBool WListBox::SetSelected(WInt index, WBool on) {
  if (!_handle) return false;
  return ::SendMessageA(_handle, LB_SETSEL, on ? TRUE : FALSE, static_cast<LPARAM>(index)) !=
         LB_ERR;
}

WInt WListBox::GetSelectedCount() const {
  return static_cast<WInt>(::SendMessageA(_handle, LB_GETSELCOUNT, 0, 0));
}

// Works for both kinds of box: the result has at most one entry for single selection and one per
// selected item otherwise. It is empty if nothing is selected or the memory cannot be had.
WIntArray WListBox::GetSelectedList() const {
  W_TRACE_SCOPE("WIntArray WListBox::GetSelectedList() const");
  WIntArray list;
  WInt count = GetSelectedCount();
  // LB_GETSELCOUNT answers LB_ERR (-1) for a single-selection box, whose one selected item is then
  // fetched by itself.
  if (count == -1) {
    WInt selected = GetSelected();
    if (selected >= 0) list = selected;
    return list;
  }
  if (count <= 0) return list;
  // Gives direct access to room for count numbers, which the control fills; it has to be unlocked
  // before the list is used again.
  int* items = list.Lock(count);
  if (!items) return WIntArray();
  LRESULT got = ::SendMessageA(_handle, LB_GETSELITEMS, static_cast<WPARAM>(count),
                               reinterpret_cast<LPARAM>(items));
  list.Unlock();
  // Cuts off entries that the control did not fill. With room for 5 and an answer of 3, the list
  // ends up with 3.
  if (got >= 0 && got < count) list.SetCount(static_cast<int>(got));
  return list;
}

WInt WListBox::GetTopIndex() const {
  return static_cast<WInt>(::SendMessageA(_handle, LB_GETTOPINDEX, 0, 0));
}

WBool WListBox::SetTopIndex(WInt index) {
  if (!_handle) return false;
  return ::SendMessageA(_handle, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0) != LB_ERR;
}

// ---- layout -----------------------------------------------------------------------------

WInt WListBox::GetHorizontalExtent() const {
  return static_cast<WInt>(::SendMessageA(_handle, LB_GETHORIZONTALEXTENT, 0, 0));
}

// Sets the width in pixels over which the box can scroll sideways. An extent of -1 has it worked
// out from the item texts; an empty box is then left unchanged.
WBool WListBox::SetHorizontalExtent(WInt extent) {
  W_TRACE_SCOPE("WBool WListBox::SetHorizontalExtent(WInt)");
  if (extent == -1) {
    WInt count = GetCount();
    if (count <= 0) return true;
    // Starting from the present extent means the calculation can widen it but not narrow it. With
    // 120 set, texts of 80 and 200 give 200, while texts of 80 and 90 leave 120.
    extent = GetHorizontalExtent();
    WDisplayCanvas canvas(this, false);
    // The control draws its items in its own font, which a fresh device context lacks.
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(_handle, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font ? ::SelectObject(canvas.GetHandle(), font) : nullptr;
    for (WInt i = 0; i < count; ++i) {
      WString text = GetText(i);
      WRect measured;
      if (canvas.CalculateTextRectangle(measured, text.GetAnsiText(), -1) &&
          measured.width > extent)
        extent = static_cast<WInt>(measured.width);
    }
    // The canvas gets its former font back before it goes out of scope, so the control's font is
    // no longer selected in it.
    if (previous) ::SelectObject(canvas.GetHandle(), previous);
  }
  ::SendMessageA(_handle, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent), 0);
  return true;
}

WInt WListBox::GetColumnWidth() const { return _columnWidth; }

WBool WListBox::SetColumnWidth(WInt width) {
  ::SendMessageA(_handle, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(width), 0);
  // Remembered here because GetColumnWidth answers from this field; it is -1 until a width has
  // been set.
  _columnWidth = width;
  return true;
}

WBool WListBox::GetSort() const { return (GetStyle() & LBS_SORT) != 0; }

WBool WListBox::SetSort(WBool sort) {
  WStyle style = GetStyle();
  SetStyle(sort ? (style | LBS_SORT) : (style & ~static_cast<WStyle>(LBS_SORT)), false);
  return true;
}

// Turns an existing window into a drag list, which reports dragging to its parent. Without a
// window the result is false.
WBool WListBox::MakeDraggable() {
  W_TRACE_SCOPE("WBool WListBox::MakeDraggable()");
  WControl::InitializeCommonControls();
  return _handle && ::MakeDragList(_handle) != FALSE;
}

// ---- re-creation ------------------------------------------------------------------------

namespace {
// One item's state while CloneWindow replaces the window. The word is a cell in indirect mode and
// the program's pointer otherwise.
struct SavedItem {
  WString text;
  WInt height;
  LRESULT word;
  WBool selected;
};
}  // namespace

// Replaces the window by one with other styles and brings items, heights, selection and scroll
// position across. Everything is read before the base call, since afterwards _handle refers to the
// new window.
WBool WListBox::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WListBox::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  WInt count = GetCount();
  WInt top = GetTopIndex();
  WBool sort = GetSort();
  SavedItem* items = count > 0 ? new SavedItem[count] : nullptr;
  // Kept for the failure path, which puts the data words back by way of this handle.
  HWND old = _handle;
  for (WInt i = 0; i < count; ++i) {
    items[i].text = GetText(i);
    items[i].height = GetHeight(i);
    // With indirect user data the cells themselves move, keeping their source rows; the old
    // window then deletes items with no data word, so its deletions free nothing.
    items[i].word = _indirectUserData ? reinterpret_cast<LRESULT>(GetRealUserData(i))
                                      : reinterpret_cast<LRESULT>(GetUserData(i));
    items[i].selected = GetSelected(i);
    if (_indirectUserData) ::SendMessageA(old, LB_SETITEMDATA, static_cast<WPARAM>(i), 0);
  }
  WBool cloned = WControl::CloneWindow(style, extendedStyle, createParameter);
  // The old window stays in use after a failure, so in indirect mode its items get their cells
  // back.
  if (!cloned) {
    for (WInt i = 0; i < count; ++i)
      if (_indirectUserData)
        ::SendMessageA(old, LB_SETITEMDATA, static_cast<WPARAM>(i), items[i].word);
    delete[] items;
    return false;
  }
  SetSort(sort);
  for (WInt i = 0; i < count; ++i) {
    const char* text = items[i].text.GetAnsiText();
    if (_indirectUserData) {
      // Add is not used here because it would make new cells without source rows. In a sorted box
      // the control picks the place, so the saved word goes to the position it reports.
      LRESULT at =
          ::SendMessageA(_handle, sort ? LB_ADDSTRING : LB_INSERTSTRING,
                         sort ? 0 : static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      if (at >= 0) SetRealUserData(static_cast<WInt>(at), reinterpret_cast<void*>(items[i].word));
    } else {
      Add(text, i, reinterpret_cast<void*>(items[i].word), true);
    }
    SetHeight(i, items[i].height);
    ::SendMessageA(_handle, LB_SETSEL, items[i].selected ? TRUE : FALSE, static_cast<LPARAM>(i));
  }
  // LB_SETSEL has no effect on a single-selection box, so its selected item is set separately.
  if (!(GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)))
    for (WInt i = 0; i < count; ++i)
      if (items[i].selected) SetSelected(i);
  // Comes last, because selecting an item can scroll the box.
  SetTopIndex(top);
  delete[] items;
  return cloned;
}

// ---- data exchange ----------------------------------------------------------------------

WBool WListBox::SetDDxDataSource(WString::WStringArray* strings) {
  _ddxStrings = strings;
  return true;
}

WBool WListBox::SetDDxDataSource(WIntArray* selection) {
  _ddxSelectionList = selection;
  return true;
}

WBool WListBox::SetDDxDataSource(WInt* selected) {
  _ddxSelection = selected;
  return true;
}

WBool WListBox::SetDDxDataSource(WBool* flag) {
  _ddxFlag = flag;
  return true;
}

// Brings the program's variables into the box. The strings come first, since the selection refers
// to items that must already be there; a selection that cannot be set makes the result false, but
// the remaining steps still run.
WBool WListBox::DDxIn() {
  W_TRACE_SCOPE("WBool WListBox::DDxIn()");
  WBool ok = VxDDxInItems(*this, _ddxStrings);
  WStyle style = GetStyle();
  // The flag runs the other way even here: it receives whether the box has several columns.
  if (_ddxFlag) *_ddxFlag = (style & LBS_MULTICOLUMN) != 0;
  WBool multiple = (style & LBS_MULTIPLESEL) != 0;
  if (!multiple && _ddxSelection) {
    if (!SetSelected(*_ddxSelection)) ok = false;
  }
  if (multiple && _ddxSelectionList) {
    WIntArray& list = *_ddxSelectionList;
    for (int i = 0; i < list.GetCount(); ++i)
      if (!SetSelected(list[i], true)) ok = false;
    // With multiple selection the single variable is an output that takes the first entry of the
    // list. A list of 4 and 7 selects both items and sets it to 4; an empty list sets it to 0.
    if (_ddxSelection) *_ddxSelection = list.GetCount() > 0 ? list[0] : 0;
  }
  return ok;
}

WBool WListBox::DDxOut() {
  W_TRACE_SCOPE("WBool WListBox::DDxOut()");
  WStyle style = GetStyle();
  WBool multiple = (style & LBS_MULTIPLESEL) != 0;
  if (!multiple && _ddxSelection) {
    WInt selected = GetSelected();
    // The comparison has to come before the variable is overwritten. Selection and flag report a
    // change this way; the list below is copied without a comparison.
    if (selected != *_ddxSelection) SetDDxModified(true);
    *_ddxSelection = selected;
  }
  if (_ddxFlag) {
    WBool flag = (style & LBS_MULTICOLUMN) != 0;
    if (flag != *_ddxFlag) SetDDxModified(true);
    *_ddxFlag = flag;
  }
  // A count of -1 means that the control has no multiple selection, and the program's list is then
  // left alone.
  if (multiple && _ddxSelectionList && GetSelectedCount() != -1) {
    *_ddxSelectionList = GetSelectedList();
    if (_ddxSelection)
      *_ddxSelection = _ddxSelectionList->GetCount() > 0 ? (*_ddxSelectionList)[0] : 0;
  }
  VxDDxOutItems(*this, _ddxStrings);
  return true;
}

// ---- data binding -------------------------------------------------------------------------

W_CLASS_IMPLEMENT(WListBoxColRef, WDataColumnReference)
W_CLASS_IMPLEMENT(WListBoxDataSource, WDataSource)

WListBoxColRef::WListBoxColRef(WDataSource* source, WShort index, const char* name) {
  _dataSource = source;
  _index = index;
  _name = name;
  _label = name;
  _type = SQL_VARCHAR;
  _updatable = 0;
  _caseSensitive = true;
}

WListBoxColRef::~WListBoxColRef() {}

// Offers the box as a table of two columns, the text and the user data, with one row per item.
// Columns count from 1, and _row is -1 while no row is chosen.
WListBoxDataSource::WListBoxDataSource(WListBox* box) : _box(box), _row(-1) {
  W_TRACE_SCOPE("WListBoxDataSource::WListBoxDataSource(WListBox*)");
  _values[1].SetCHAR(WString("", 0));
  _values[2].SetType(SQL_C_SLONG);
  _values[2].SetSLONG(0);
  _columns[1].Create(new WListBoxColRef(this, 1, "StringData"), true);
  _columns[2].Create(new WListBoxColRef(this, 2, "UserData"), true);
}

WListBoxDataSource::~WListBoxDataSource() { _box = nullptr; }

// Reads straight from the box, so the value is as current as the item. An unknown column, a box
// without a window or a negative row gives the null value; user data travels as a bookmark.
WDataValue WListBoxDataSource::GetValue(WShort column, WNativeDataType) const {
  W_TRACE_SCOPE("WDataValue WListBoxDataSource::GetValue(WShort, WNativeDataType) const");
  if ((column != 1 && column != 2) || !_box || !_box->GetHandle() || _row < 0)
    return WDataValue::GetNullValue();
  if (column == 1) return WDataValue(_box->GetText(_row));
  WDataValue value(SQL_C_BOOKMARK);
  value.SetBOOKMARK(reinterpret_cast<BOOKMARK>(_box->GetUserData(_row)));
  return value;
}

WBool WListBoxDataSource::SetValue(WShort column, const WDataValue& value) {
  W_TRACE_SCOPE("WBool WListBoxDataSource::SetValue(WShort, const WDataValue&)");
  // Just the user data can be written; an attempt to set the text column returns false.
  if (column != 2 || _row < 0 || !_box) return false;
  BOOKMARK data = 0;
  value.GetBOOKMARK(data);
  return _box->SetUserData(_row, reinterpret_cast<void*>(data));
}

const WDataColumn& WListBoxDataSource::GetColumn(WShort index) const {
  // Another index, such as one from a failed name look-up, gives the null column and does not
  // reach past the array.
  return index == 1 || index == 2 ? _columns[index] : WDataColumn::GetNullColumn();
}

const WDataColumn& WListBoxDataSource::GetColumn(const WString& name) const {
  return GetColumn(GetColumnIndex(name));
}

WShort WListBoxDataSource::GetColumnCount() const { return 2; }

WBool WListBoxDataSource::UpdateRow() { return DataRequest(0, 0); }

WBool WListBoxDataSource::MoveToRow(WInt row, WBool update) {
  W_TRACE_SCOPE("WBool WListBoxDataSource::MoveToRow(WInt, WBool)");
  // Changes are requested while _row still names the old row; after the next step they would be
  // written to the wrong item. DataAvailable then announces the new one.
  if (update) UpdateRow();
  _row = row;
  return DataAvailable(static_cast<WULong>(row), 0, 0, -1, nullptr);
}

namespace {
const WEventHandlerList DataHandlers[] = {
    {DataCloseEvent, W_EVENT_HANDLER(&WListBox::DataCloseHandler), nullptr, nullptr},
    {DataOpenEvent, W_EVENT_HANDLER(&WListBox::DataOpenHandler), nullptr, nullptr},
    {DataAvailableEvent, W_EVENT_HANDLER(&WListBox::DataAvailableHandler), nullptr, nullptr},
    {DataRequestEvent, W_EVENT_HANDLER(&WListBox::DataRequestHandler), nullptr, nullptr},
    {NullEvent, nullptr, nullptr, nullptr}};
}  // namespace

WDataSource* WListBox::GetDataInterface() {
  W_TRACE_SCOPE("WDataSource* WListBox::GetDataInterface()");
  if (!_dataInterface) _dataInterface = new WListBoxDataSource(this);
  return _dataInterface;
}

// Runs its setup on the first call for a source or columns. Switching to cells empties an existing
// box, so items added by hand before the binding are lost.
WBool WListBox::AllocDTColumn() {
  W_TRACE_SCOPE("WBool WListBox::AllocDTColumn()");
  if (!_dataTarget) {
    _dataTarget = new WDataTargetColumn(this);
    SetEventHandlerList(DataHandlers, this);
    IndirectUserData(true);
    // Mode 1 is what GetDataBindTable reports as true; SetDataBindTable(false) selects mode 2.
    _dataTarget->SetMode(1);
  }
  return _dataTarget != nullptr;
}

WBool WListBox::SetDataSource(WDataSource* source) {
  if (!AllocDTColumn()) return false;
  return _dataTarget->SetDataSource(source);
}

WBool WListBox::SetDataColumns(const WString& columns) {
  if (!AllocDTColumn()) return false;
  return _dataTarget->SetDataColumns(columns);
}

WDataSource* WListBox::GetDataSource() const {
  return _dataTarget ? _dataTarget->GetDataSource() : nullptr;
}

WString WListBox::GetDataColumns() const {
  return _dataTarget ? _dataTarget->GetDataColumns() : WString();
}

WBool WListBox::GetDataTrackRow() const { return _dataTarget && _dataTarget->trackRow; }

// Returns false before a source or columns have been set, as this method does not create the
// target itself.
WBool WListBox::SetDataTrackRow(WBool track) {
  return _dataTarget && _dataTarget->SetDataTrackRow(track);
}

WBool WListBox::GetDataBindTable() const { return _dataTarget && _dataTarget->mode == 1; }

WBool WListBox::SetDataBindTable(WBool on) {
  return _dataTarget && _dataTarget->SetMode(on ? 1 : 2);
}

WBool WListBox::DataOpenHandler(WListBox*, WDataOpenEventData* data) {
  W_TRACE_SCOPE("WBool WListBox::DataOpenHandler(WListBox*, WDataOpenEventData*)");
  if (!_dataTarget) return false;
  // Rows of an earlier source must not mix with the new ones; their cells go with them.
  Reset();
  _dataTarget->BindToSource(data ? data->dataSource : nullptr);
  return false;
}

WBool WListBox::DataCloseHandler(WListBox*, WDataCloseEventData*) {
  if (_dataTarget) Reset();
  return false;
}

WBool WListBox::DataRequestHandler(WListBox*, WDataRequestEventData*) { return false; }

// Adds rows while the box is being filled and otherwise moves the selection to the source's
// current row. It returns false throughout, so the event does not count as handled.
WBool WListBox::DataAvailableHandler(WListBox*, WDataAvailableEventData* data) {
  W_TRACE_SCOPE("WBool WListBox::DataAvailableHandler(WListBox*, WDataAvailableEventData*)");
  if (!_dataTarget || !data) return false;
  // Bit 2 starts the filling and bit 4 ends it; bit 1 says that a row is there. Flags 3, 1, 4 thus
  // add two rows and stop, and a later 1 merely moves the selection. With neither 2 nor 4 set, the
  // state stays as it was.
  if (data->flags & 6) _filling = (data->flags & 2) != 0;
  if (!(data->flags & 1)) return false;
  if (_filling) {
    WDataValue text;
    WDataValue value;
    _dataTarget->GetSourceValues(&text, &value);
    WString shown;
    text.GetCHAR(shown);
    WInt at = Add(shown.GetAnsiText(), -1, nullptr, false);
    // Add has already made the cell, because binding switched indirect data on. It is looked up at
    // the position returned, so the row number lands on the right item in a sorted box too.
    VxListBoxCell* cell = at >= 0 ? CellAt(_cells, _handle, at) : nullptr;
    if (cell) {
      UDWORD number = 0;
      value.GetULONG(number);
      cell->sourceRow = data->row;
      // The second source value is stored as a number in pointer form, and GetUserData returns it
      // that way.
      cell->userData = reinterpret_cast<void*>(number);
    }
  } else if (_dataTarget->trackRow) {
    // Rows are compared through the cells, since sorting can separate an item's position from its
    // row. The first match ends the search; without one the selection stays.
    for (WInt i = 0, count = GetCount(); i < count; ++i) {
      VxListBoxCell* cell = CellAt(_cells, _handle, i);
      if (cell && cell->sourceRow == data->row) {
        // LB_SETCURSEL does not send LBN_SELCHANGE, so this does not come back through
        // ProcessCommand and move the source again.
        SetSelected(i);
        break;
      }
    }
  }
  return false;
}
