// The tree view: items and their records, notifications, enumeration, drags, the context
// menu and re-creation of the hierarchy.
#include <vexmol/wdrag.hpp>
#include <vexmol/wlistview.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wtreeview.hpp>
#include <vexmol/wwinevent.hpp>

#include <vector>

#include "controls/vxcontrols.hpp"

// Wraps the Win32 tree-view control: methods become TVM_ messages, and the control's notifications
// come back through ProcessCommand, which turns them into events. Items inserted by Add carry a
// heap record in their lParam; the set in _records tells these from a program's own lParam values,
// and a record is freed when its item's deletion is notified or, failing that, in the destructor.
// ExpandByCode and ProcessCommand share _expandingByCode so that one change raises one event.
// CloneWindow saves the hierarchy as a chain of WTreeViewLevel records, lets WControl re-create
// the window and inserts the items again from that chain.
W_CLASS_IMPLEMENT(WTreeView, WControl)

namespace {

// The record every item the library inserts carries as its lParam.
struct ItemRecord {
  // Set when a negative selected image was asked for; SetImageIndex then writes both indexes.
  WByte follow;  // the selected image follows the image
  // The program's pointer, only stored and handed back; deleting the record does not touch what it
  // points to.
  void* userData;
};

// Handles change type by cast alone, so special values such as WTVRoot pass through unchanged.
HTREEITEM Item(WTreeViewItemHandle item) { return reinterpret_cast<HTREEITEM>(item); }
WTreeViewItemHandle Handle(LRESULT item) { return static_cast<WTreeViewItemHandle>(item); }

// The caller's mask chooses the fields that are read. Without a window no message is sent and the
// answer is false.
WBool GetItem(HWND tree, TVITEMA& item) {
  return tree && ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

WBool SetItem(HWND tree, TVITEMA& item) {
  return tree && ::SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

// Gives 0 for a failed read as well as for an lParam of 0. The value may be a program's own
// number, so callers ask VxRecordKnown before they treat it as an ItemRecord.
LPARAM ParamOf(HWND tree, WTreeViewItemHandle item) {
  TVITEMA record = {};
  record.mask = TVIF_PARAM | TVIF_HANDLE;
  record.hItem = Item(item);
  return GetItem(tree, record) ? record.lParam : 0;
}

// The code is a TVGN_ relation. TVGN_ROOT and TVGN_CARET need no starting item, so callers pass 0
// for them; a result of 0 means there is no such item and ends the loops built on this.
WTreeViewItemHandle Next(HWND tree, WTreeViewItemHandle item, UINT code) {
  return Handle(::SendMessageA(tree, TVM_GETNEXTITEM, code, static_cast<LPARAM>(item)));
}

}  // namespace

WTreeViewEventData::WTreeViewEventData() : item(0), oldItem(0) {}

// A new record is empty and is its own anchor: current points at the record itself, so the first
// StoreItem fills the anchor instead of needing a special case.
WTreeViewLevel::WTreeViewLevel()
    : filled(0),
      restored(0),
      depth(0),
      path(nullptr),
      previous(nullptr),
      next(nullptr),
      current(this) {
  item = TVITEMA();
}

// A record owns its path but not its neighbours; whoever holds the chain must delete the records
// one by one, as CloneWindow does.
WTreeViewLevel::~WTreeViewLevel() { delete[] path; }

// _textLengthLimit is the largest label size met so far, terminator included. It starts at 100 and
// is raised by Add and SetText, and it sizes the buffers in GetText and StoreItem.
WTreeView::WTreeView()
    : _normalImages(nullptr),
      _stateImages(nullptr),
      _textLengthLimit(100),
      _raisingContextMenu(0),
      _expandingByCode(0),
      _records(nullptr) {
  W_TRACE_SCOPE("WTreeView::WTreeView()");
  WWindow::SetBackColor(WColor(WColorWindow));
  WWindow::SetForeColor(WColor(WColorWindowText));
  SetDragMode(WDMDefault);
  // The object listens to its own events, so its default drag and menu behaviour runs through the
  // same CallEventHandler path as a program's handlers.
  SetEventHandler(DragStartEvent, this, W_EVENT_HANDLER(&WTreeView::DragStartHandler));
  SetEventHandler(DragFeedbackEvent, this, W_EVENT_HANDLER(&WTreeView::DragFeedbackHandler));
  SetEventHandler(DragEndEvent, this, W_EVENT_HANDLER(&WTreeView::DragEndHandler));
  SetEventHandler(ContextMenuEvent, this, W_EVENT_HANDLER(&WTreeView::ContextMenuEventHandler));
  SetEventHandler(RightClickEvent, this, W_EVENT_HANDLER(&WTreeView::RightClickEventHandler));
  // Items and their records go while the window still routes their deletions.
  SetEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&WTreeView::DestroyEventHandler));
  // The control handles its own mouse buttons; the window's default handlers would take them.
  RemoveEventHandler(LeftButtonDownEvent);
  RemoveEventHandler(LeftButtonUpEvent);
  RemoveEventHandler(LeftButtonDoubleEvent);
  RemoveEventHandler(MiddleButtonDownEvent);
  RemoveEventHandler(RightButtonDownEvent);
}

// Destroy comes first: deletions notified during it take their records out of _records, so the
// sweep below frees only what is left and no record is deleted twice.
WTreeView::~WTreeView() {
  W_TRACE_SCOPE("WTreeView::~WTreeView()");
  WTreeView::Destroy();
  RemoveEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&WTreeView::DestroyEventHandler));
  // Records of items whose window went without this object (or that it still holds).
  if (_records) {
    // The set holds plain const void pointers, so each is cast back to ItemRecord for delete to
    // work on the right type. The records go before the set that lists them.
    for (const void* record : *static_cast<VxRecordSet*>(_records))
      delete static_cast<const ItemRecord*>(record);
    VxRecordSetFree(_records);
  }
}

// The common controls must be initialized before a window of the class WC_TREEVIEWA can be
// created.
const char* WTreeView::InitializeClass() {
  WControl::InitializeCommonControls();
  return WC_TREEVIEWA;
}

// TVS_LINESATROOT is needed along with TVS_HASBUTTONS: without it top-level items show no buttons.
WStyle WTreeView::GetDefaultStyle() const {
  return WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
}

// The overloads that take an item would hide the WWindow functions of the same names, so these
// four forward to the window's own text and user data.
WBool WTreeView::SetText(const WString& text) { return WWindow::SetText(text); }
WString WTreeView::GetText() const { return WWindow::GetText(); }
WBool WTreeView::SetUserData(void* data) { return WWindow::SetUserData(data); }
void* WTreeView::GetUserData() const { return WWindow::GetUserData(); }
// False whatever the message: drags start in ProcessCommand, from TVN_BEGINDRAGA and
// TVN_BEGINRDRAGA.
WBool WTreeView::WantsDragMessage(WULong) const { return false; }
WBool WTreeView::FillDragEventData(WDragEventData&) const { return true; }

// The image lists are detached by direct messages, not through SetImageList, so _normalImages and
// _stateImages keep their values. The items go while the window still exists, because their
// records are freed by the notifications it sends.
WBool WTreeView::Destroy() {
  W_TRACE_SCOPE("WBool WTreeView::Destroy()");
  if (GetValid()) {
    ::SendMessageA(_handle, TVM_SETIMAGELIST, TVSIL_STATE, 0);
    ::SendMessageA(_handle, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    // Delete turns 0 into WTVRoot, which removes the whole tree.
    Delete(0);
  }
  return WControl::Destroy();
}

// Covers a window that goes without a call to Destroy. After Destroy the tree is already empty and
// this deletes nothing more. Returning false leaves the event untaken.
WBool WTreeView::DestroyEventHandler(WTreeView*, WEventData*) {
  if (GetValid()) Delete(0);
  return false;
}

// ---- items ------------------------------------------------------------------------------

WTreeViewItemHandle WTreeView::Add(const char* text, WTreeViewItemHandle parent, WLong image,
                                   WLong selectedImage, WShort stateImage,
                                   WTreeViewItemHandle insertAfter, void* userData) {
  W_TRACE_SCOPE(
      "WTreeViewItemHandle WTreeView::Add(const char*, WTreeViewItemHandle, WLong, WLong, WShort, "
      "WTreeViewItemHandle, void*)");
  // All the checks that can return early stand before the record is allocated, so none of them has
  // anything to free.
  if (!_handle) return 0;
  if (!text) text = "";
  // The size counts the terminator: a label of 150 characters gives 151 and raises the limit to
  // that, so that GetText can later read it whole.
  WULong size = static_cast<WULong>(::lstrlenA(text)) + 1;
  if (size > _textLengthLimit) _textLengthLimit = size;
  if (parent == 0) parent = WTVRoot;
  // Handles and special values share one number range. A parent may be WTVRoot or an ordinary
  // handle below it; the insertion positions above it are refused.
  if (parent > WTVRoot) return 0;
  if (insertAfter == 0) insertAfter = WTVLast;
  // An ordinary handle lies below WTVRoot and passes. From WTVRoot upwards only the values from
  // WTVFirst to WTVSort are positions to insert at.
  if (insertAfter >= WTVRoot && (insertAfter < WTVFirst || insertAfter > WTVSort)) return 0;
  ItemRecord* record = new ItemRecord;
  record->userData = userData;
  // The image is settled first because the selected image may copy it, and follow is taken before
  // the negative value is overwritten. Image -1 with selected -1 gives 0 and 0 with follow set; 3
  // with -1 gives 3 and 3 with follow set; 3 with 5 keeps both and leaves follow clear.
  if (image < 0) image = 0;
  record->follow = selectedImage < 0;
  if (selectedImage < 0) selectedImage = image;
  TVINSERTSTRUCTA insert = {};
  insert.hParent = Item(parent);
  insert.hInsertAfter = Item(insertAfter);
  TVITEMA& item = insert.item;
  item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_SELECTEDIMAGE;
  item.pszText = const_cast<char*>(text);
  item.iImage = static_cast<int>(image);
  item.iSelectedImage = static_cast<int>(selectedImage);
  item.lParam = reinterpret_cast<LPARAM>(record);
  // The state image index sits in bits 12 to 15 of the state, so index 2 becomes 0x2000. Index 0
  // means no state image and needs no state at all.
  if (stateImage > 0) {
    item.mask |= TVIF_STATE;
    item.state = static_cast<UINT>(stateImage) << 12;
    item.stateMask = 0xF000;
  }
  // Registered before the item can exist, so that a notification sent during the insertion already
  // finds the record known.
  VxRecordAdd(_records, record);
  WTreeViewItemHandle added =
      Handle(::SendMessageA(_handle, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  // No item holds the record after a failed insertion, so no deletion notification would ever free
  // it.
  if (!added) {
    VxRecordForget(_records, record);
    delete record;
  }
  return added;
}

// 0 stands for the whole tree, and values above WTVRoot are refused. Records are not freed here
// but in ProcessCommand, as the control notifies each deleted item.
WBool WTreeView::Delete(WTreeViewItemHandle item) {
  if (item > WTVRoot) return false;
  if (item == 0) item = WTVRoot;
  return ::SendMessageA(_handle, TVM_DELETEITEM, 0, static_cast<LPARAM>(item)) != 0;
}

// Counts the items of all levels, shown or collapsed; CloneWindow checks its walk against this
// number.
WULong WTreeView::GetCount() const {
  return static_cast<WULong>(::SendMessageA(_handle, TVM_GETCOUNT, 0, 0));
}

// The control notifies an expansion from code only the first time an item expands, and a
// collapse from code never: for those the event is raised here, before the change, as the
// notification would raise it. A notification that comes all the same raises nothing more.
WBool WTreeView::ExpandByCode(WTreeViewItemHandle item, WUInt action) {
  // The state is read before anything changes, since the choice of who raises the event depends on
  // it.
  TVITEMA state = {};
  state.mask = TVIF_STATE | TVIF_CHILDREN | TVIF_HANDLE;
  state.hItem = Item(item);
  state.stateMask = TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  GetItem(_handle, state);
  WBool before = (state.state & TVIS_EXPANDED) != 0;
  // The mask drops modifiers such as TVE_COLLAPSERESET. TVE_TOGGLE is both bits together, which is
  // why it is compared as a value and resolved against the present state.
  WUInt kind = action & (TVE_COLLAPSE | TVE_EXPAND);
  WBool expand = kind == TVE_TOGGLE ? !before : kind == TVE_EXPAND;
  // An expansion changes something only if the item is collapsed and has children, a collapse only
  // if it is expanded. Otherwise no event is raised in advance.
  WBool changes = expand ? !before && state.cChildren != 0 : before;
  WBool notifies = expand && !(state.state & TVIS_EXPANDEDONCE);
  // An event handler may expand or collapse another item and so enter this method again; the outer
  // call's value is put back afterwards.
  WByte outer = _expandingByCode;
  WTreeViewEventData record;
  record.item = item;
  WBool raised = changes && !notifies;
  if (raised) CallEventHandler(expand ? ExpandEvent : CollapseEvent, this, &record);
  // The values tell ProcessCommand what to do: 0 is a change by the user, 1 a change by code whose
  // event is still to be raised, 2 the same once the notification has raised it, and 3 an event
  // raised here already. A first expansion goes from 1 to 2; collapsing an open item runs with 3,
  // and a notification is then swallowed.
  _expandingByCode = raised ? 3 : 1;
  WBool done = ::SendMessageA(_handle, TVM_EXPAND, action, static_cast<LPARAM>(item)) != 0;
  WByte seen = _expandingByCode;
  _expandingByCode = outer;
  // Still 1 means no notification came. If the item changed all the same, its event is raised now,
  // after the change; an unchanged item raises none.
  WBool after = GetExpanded(item);
  if (seen == 1 && after != before)
    CallEventHandler(after ? ExpandEvent : CollapseEvent, this, &record);
  return done;
}

// With reset the control also removes the child items and forgets that the item was ever expanded,
// so a later expansion is notified again.
WBool WTreeView::Collapse(WTreeViewItemHandle item, WBool reset) {
  return ExpandByCode(item, TVE_COLLAPSE | (reset ? TVE_COLLAPSERESET : 0));
}

WBool WTreeView::Expand(WTreeViewItemHandle item) { return ExpandByCode(item, TVE_EXPAND); }

WBool WTreeView::Toggle(WTreeViewItemHandle item) { return ExpandByCode(item, TVE_TOGGLE); }

// In the form of an enumeration callback. It returns true even when Expand fails, as it does on an
// item without children, so that the walk goes on.
WBool WTreeView::Expand(WTreeView*, WTreeViewItemHandle item, void*) {
  Expand(item);
  return true;
}

// Never resets: that would remove the very children the enumeration visits next.
WBool WTreeView::Collapse(WTreeView*, WTreeViewItemHandle item, void*) {
  Collapse(item, false);
  return true;
}

namespace {
typedef WBool (WTreeView::*OwnCallback)(WTreeView*, WTreeViewItemHandle, void*);
// Turns a pointer to a WTreeView member into the general callback type. Such a pointer may be
// called only on an object that is a WTreeView, which holds because ExpandAll and CollapseAll pass
// this.
WTreeViewCallback AsCallback(OwnCallback callback) {
  return static_cast<WTreeViewCallback>(callback);
}
}  // namespace

WBool WTreeView::ExpandAll(WTreeViewItemHandle item) {
  W_TRACE_SCOPE("WBool WTreeView::ExpandAll(WTreeViewItemHandle)");
  // The inner cast picks the overload with three parameters; the name alone would be ambiguous.
  WTreeViewCallback callback = AsCallback(static_cast<OwnCallback>(&WTreeView::Expand));
  // For a given item only its descendants are expanded, not the item itself, because
  // EnumerateChildren starts at its first child. 0 means the whole tree.
  return item ? EnumerateChildren(item, this, callback, nullptr)
              : Enumerate(this, callback, nullptr);
}

WBool WTreeView::CollapseAll(WTreeViewItemHandle item) {
  W_TRACE_SCOPE("WBool WTreeView::CollapseAll(WTreeViewItemHandle)");
  WTreeViewCallback callback = AsCallback(static_cast<OwnCallback>(&WTreeView::Collapse));
  return item ? EnumerateChildren(item, this, callback, nullptr)
              : Enumerate(this, callback, nullptr);
}

// Moves the caret; 0 clears the selection.
WBool WTreeView::SetSelectedItem(WTreeViewItemHandle item) {
  return ::SendMessageA(_handle, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(item)) != 0;
}

WTreeViewItemHandle WTreeView::GetSelectedItem() const { return Retrieve(0, TVGN_CARET); }

// False is not a failure: the control answers zero when nothing had to be scrolled, and also when
// it had to expand parents to show the item.
WBool WTreeView::EnsureIsVisible(WTreeViewItemHandle item) {
  return ::SendMessageA(_handle, TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(item)) != 0;
}

WBool WTreeView::EnsureIsFirstVisible(WTreeViewItemHandle item) {
  return ::SendMessageA(_handle, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, static_cast<LPARAM>(item)) != 0;
}

// The point is in client coordinates. The hit flags are dropped, so a caller learns which item was
// hit but not which part of it.
WTreeViewItemHandle WTreeView::Retrieve(const WPoint& point) const {
  if (!_handle) return 0;
  TVHITTESTINFO hit = {};
  hit.pt.x = point.x;
  hit.pt.y = point.y;
  return Handle(::SendMessageA(_handle, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

WTreeViewItemHandle WTreeView::Retrieve(WTreeViewItemHandle item, WULong flags) const {
  if (!_handle) return 0;
  return Next(_handle, item, static_cast<UINT>(flags));
}

// The new WImageList is not remembered here, so it is the caller's to delete.
WImageList* WTreeView::CreateDragImage(WTreeViewItemHandle item) {
  HIMAGELIST list = reinterpret_cast<HIMAGELIST>(
      ::SendMessageA(_handle, TVM_CREATEDRAGIMAGE, 0, static_cast<LPARAM>(item)));
  return list ? new WImageList(list, true) : nullptr;
}

WBool WTreeView::SetText(WTreeViewItemHandle item, const WString& text) {
  W_TRACE_SCOPE("WBool WTreeView::SetText(WTreeViewItemHandle, const WString&)");
  // GetText reads no more than the limit allows, so the limit must grow before a longer label is
  // set or the label would come back cut.
  WULong size = text.GetAnsiSize() + 1;
  if (size > _textLengthLimit) _textLengthLimit = size;
  TVITEMA record = {};
  record.mask = TVIF_TEXT | TVIF_HANDLE;
  record.hItem = Item(item);
  record.pszText = const_cast<char*>(text.GetAnsiText());
  record.cchTextMax = text.GetNull() ? 0 : static_cast<int>(size);
  return SetItem(_handle, record);
}

WBool WTreeView::GetText(WTreeViewItemHandle item, WString* text) const {
  W_TRACE_SCOPE("WBool WTreeView::GetText(WTreeViewItemHandle, WString*) const");
  if (!text) return false;
  // Once Lock has succeeded every path runs on to Unlock, which is why a failed read below empties
  // the buffer instead of returning.
  char* buffer = text->Lock(_textLengthLimit + 1, WStringTypeAnsi);
  if (!buffer) return false;
  buffer[0] = 0;
  TVITEMA record = {};
  record.mask = TVIF_TEXT | TVIF_HANDLE;
  record.hItem = Item(item);
  record.pszText = buffer;
  record.cchTextMax = static_cast<int>(_textLengthLimit + 1);
  // An unreadable item gives an empty text and still true; false is kept for a null target or a
  // failed Lock.
  if (!GetItem(_handle, record)) buffer[0] = 0;
  // The buffer has one byte more than the limit, and this last byte is always the terminator: with
  // a limit of 100 it is index 100 of 101 bytes.
  buffer[_textLengthLimit] = 0;
  text->Unlock();
  return true;
}

WString WTreeView::GetText(WTreeViewItemHandle item) const {
  WString text;
  GetText(item, &text);
  return text;
}

WBool WTreeView::SetUserData(WTreeViewItemHandle item, void* data) {
  W_TRACE_SCOPE("WBool WTreeView::SetUserData(WTreeViewItemHandle, void*)");
  TVITEMA record = {};
  record.mask = TVIF_PARAM | TVIF_HANDLE;
  record.hItem = Item(item);
  // The present lParam is needed to tell a library record from a program's value, so an item that
  // cannot be read is left unchanged.
  if (!GetItem(_handle, record)) return false;
  ItemRecord* own = reinterpret_cast<ItemRecord*>(record.lParam);
  if (!VxRecordKnown(_records, own)) {
    // An item inserted without the library gets a record of its own now.
    own = new ItemRecord;
    // The item's selected image was set independently of its image, so it does not follow.
    own->follow = 0;
    own->userData = data;
    record.lParam = reinterpret_cast<LPARAM>(own);
    // Registered before the control gets the pointer and withdrawn if it refuses it, so that
    // _records lists exactly the records that still exist.
    VxRecordAdd(_records, own);
    if (SetItem(_handle, record)) return true;
    VxRecordForget(_records, own);
    delete own;
    return false;
  }
  own->userData = data;
  // The lParam is the same as before; writing it again serves for the result.
  return SetItem(_handle, record);
}

// An item whose lParam is a program's own gives null, not that lParam.
void* WTreeView::GetUserData(WTreeViewItemHandle item) const {
  const void* own = reinterpret_cast<const void*>(ParamOf(_handle, item));
  return VxRecordKnown(_records, own) ? static_cast<const ItemRecord*>(own)->userData : nullptr;
}

WBool WTreeView::SetImageIndex(WTreeViewItemHandle item, WLong image) {
  W_TRACE_SCOPE("WBool WTreeView::SetImageIndex(WTreeViewItemHandle, WLong)");
  const void* own = reinterpret_cast<const void*>(ParamOf(_handle, item));
  // Only a library record can say that the selected image follows; other items change their image
  // alone.
  WBool follow = VxRecordKnown(_records, own) && static_cast<const ItemRecord*>(own)->follow;
  TVITEMA record = {};
  record.mask = TVIF_IMAGE | TVIF_HANDLE;
  record.hItem = Item(item);
  record.iImage = static_cast<int>(image);
  WBool set = SetItem(_handle, record);
  if (follow) {
    TVITEMA selected = {};
    selected.mask = TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    selected.hItem = Item(item);
    selected.iSelectedImage = static_cast<int>(image);
    // SetItem stands first in the condition so that the selected image is written even when the
    // image was not; the result is true only if both were.
    set = SetItem(_handle, selected) && set;
  }
  return set;
}

// 0 is the answer for a failed read too, so it cannot be told from the first image.
WLong WTreeView::GetImageIndex(WTreeViewItemHandle item) const {
  TVITEMA record = {};
  record.mask = TVIF_IMAGE | TVIF_HANDLE;
  record.hItem = Item(item);
  return GetItem(_handle, record) ? record.iImage : 0;
}

WBool WTreeView::SetSelectedImageIndex(WTreeViewItemHandle item, WLong image) {
  W_TRACE_SCOPE("WBool WTreeView::SetSelectedImageIndex(WTreeViewItemHandle, WLong)");
  void* own = reinterpret_cast<void*>(ParamOf(_handle, item));
  ItemRecord* record = VxRecordKnown(_records, own) ? static_cast<ItemRecord*>(own) : nullptr;
  // With image index 4, passing -1 here sets the selected index to 4 and the flag; SetImageIndex
  // with 7 then moves both to 7. An item without a library record takes the present index once and
  // does not follow later.
  if (record) record->follow = image < 0;
  if (image < 0) image = GetImageIndex(item);
  TVITEMA selected = {};
  selected.mask = TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  selected.hItem = Item(item);
  selected.iSelectedImage = static_cast<int>(image);
  return SetItem(_handle, selected);
}

WLong WTreeView::GetSelectedImageIndex(WTreeViewItemHandle item) const {
  TVITEMA record = {};
  record.mask = TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  record.hItem = Item(item);
  return GetItem(_handle, record) ? record.iSelectedImage : 0;
}

// Index 3 is written as 0x3000, and 0 takes the state image away. The mask keeps the item's other
// state bits as they are.
WBool WTreeView::SetStateImageIndex(WTreeViewItemHandle item, WShort index) {
  TVITEMA record = {};
  record.mask = TVIF_STATE | TVIF_HANDLE;
  record.hItem = Item(item);
  record.state = static_cast<UINT>(index) << 12;
  record.stateMask = 0xF000;
  return SetItem(_handle, record);
}

WShort WTreeView::GetStateImageIndex(WTreeViewItemHandle item) const {
  TVITEMA record = {};
  record.mask = TVIF_STATE | TVIF_HANDLE;
  record.hItem = Item(item);
  record.stateMask = 0xF000;
  return GetItem(_handle, record) ? static_cast<WShort>(record.state >> 12) : 0;
}

namespace {
// The result says whether the item could be read; value is false whenever it could not.
WBool GetStateBit(HWND tree, WTreeViewItemHandle item, UINT bit, WBool& value) {
  TVITEMA record = {};
  record.mask = TVIF_STATE | TVIF_HANDLE;
  record.hItem = Item(item);
  record.stateMask = bit;
  WBool read = GetItem(tree, record);
  value = read && (record.state & bit) != 0;
  return read;
}

WBool SetStateBit(HWND tree, WTreeViewItemHandle item, UINT bit, WBool on) {
  WBool current = false;
  WBool read = GetStateBit(tree, item, bit, current);
  // A bit that already has the wanted value is not written. A failed read counts as off, so
  // switching off then returns false, while switching on still tries the write.
  if (current == on) return read;
  TVITEMA record = {};
  record.mask = TVIF_STATE | TVIF_HANDLE;
  record.hItem = Item(item);
  record.stateMask = bit;
  record.state = on ? bit : 0;
  return SetItem(tree, record);
}
}  // namespace

WBool WTreeView::GetExpanded(WTreeViewItemHandle item) const {
  WBool value = false;
  GetStateBit(_handle, item, TVIS_EXPANDED, value);
  return value;
}

// Writes the state bit directly instead of sending TVM_EXPAND, so none of the event handling in
// ExpandByCode takes part.
WBool WTreeView::SetExpanded(WTreeViewItemHandle item, WBool expanded) {
  return SetStateBit(_handle, item, TVIS_EXPANDED, expanded);
}

WBool WTreeView::GetSelected(WTreeViewItemHandle item) const {
  WBool value = false;
  GetStateBit(_handle, item, TVIS_SELECTED, value);
  return value;
}

// Changes the item's own state bit; the caret that GetSelectedItem reports is moved by
// SetSelectedItem.
WBool WTreeView::SetSelected(WTreeViewItemHandle item, WBool selected) {
  return SetStateBit(_handle, item, TVIS_SELECTED, selected);
}

WBool WTreeView::SetImageList(WImageList* list, WTVImageListType type) {
  W_TRACE_SCOPE("WBool WTreeView::SetImageList(WImageList*, WTVImageListType)");
  if (type != WTVNormalImages && type != WTVStateImages) return false;
  // A list without a background colour takes the tree's. This changes the caller's list object, so
  // other users of the same list see it as well.
  if (list && list->GetHandle() && list->GetBackColor().GetRGB() == CLR_NONE)
    list->SetBackColor(GetBackColor());
  // Only the pointer is kept and the list is never deleted here; it must stay alive while the tree
  // uses it, and CloneWindow hands it to the new window.
  if (type == WTVNormalImages)
    _normalImages = list;
  else
    _stateImages = list;
  ::SendMessageA(_handle, TVM_SETIMAGELIST, type == WTVNormalImages ? TVSIL_NORMAL : TVSIL_STATE,
                 reinterpret_cast<LPARAM>(list ? list->GetHandle() : nullptr));
  return true;
}

WImageList* WTreeView::GetImageList(WTVImageListType type) const {
  if (type == WTVNormalImages) return _normalImages;
  if (type == WTVStateImages) return _stateImages;
  return nullptr;
}

// ---- enumeration ------------------------------------------------------------------------

WBool WTreeView::Enumerate(WObject* object, WTreeViewCallback callback, void* userData) {
  // Visits each item before its children, from the first top-level item on. A callback that
  // returns false ends the whole walk and gives false; a tree without a window counts as walked
  // through.
  W_TRACE_SCOPE("WBool WTreeView::Enumerate(WObject*, WTreeViewCallback, void*)");
  if (!_handle) return true;
  for (WTreeViewItemHandle item = Next(_handle, 0, TVGN_ROOT); item;) {
    // The successor is taken after the visit: a callback may add children, not siblings.
    if (!(object->*callback)(this, item, userData)) return false;
    if (!EnumerateChildren(item, object, callback, userData)) return false;
    item = Next(_handle, item, TVGN_NEXT);
  }
  return true;
}

WBool WTreeView::EnumerateChildren(WTreeViewItemHandle parent, WObject* object,
                                   WTreeViewCallback callback, void* userData) {
  // Visits the descendants and not the parent itself, one level of recursion for each level of the
  // tree. The successor is asked for by the visited item's handle, so a callback must not delete
  // that item.
  for (WTreeViewItemHandle item = Next(_handle, parent, TVGN_CHILD); item;
       item = Next(_handle, item, TVGN_NEXT)) {
    if (!(object->*callback)(this, item, userData)) return false;
    if (!EnumerateChildren(item, object, callback, userData)) return false;
  }
  return true;
}

// ---- drag and context menu --------------------------------------------------------------

WBool WTreeView::DragStartHandler(WTreeView*, WDragEventData* data) {
  return VxItemDragStart(data);
}

WBool WTreeView::DragFeedbackHandler(WTreeView*, WDragEventData* data) {
  return VxItemDragFeedback(data);
}

WBool WTreeView::DragEndHandler(WTreeView*, WDragEventData* data) { return VxItemDragEnd(data); }

WBool WTreeView::RightClickEventHandler(WTreeView*, WTreeViewEventData*) {
  W_TRACE_SCOPE("WBool WTreeView::RightClickEventHandler(WTreeView*, WTreeViewEventData*)");
  // A disabled or missing window raises no menu event and leaves the right click untaken.
  if (!GetValid() || !::IsWindowEnabled(_handle)) return false;
  WContextMenuEventData record;
  record.target = this;
  record.targetHandle = _handle;
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  // Screen coordinates, as GetCursorPos gives them; they are not converted to the client area.
  record.x = cursor.x;
  record.y = cursor.y;
  // Its own swallowing handler goes first, so that it lets this one event through.
  WEventHandler own = W_EVENT_HANDLER(&WTreeView::ContextMenuEventHandler);
  RemoveEventHandler(ContextMenuEvent, this, own);
  SetEventHandler(ContextMenuEvent, this, own);
  // Set only for the length of this call, so ContextMenuEventHandler stands aside for this one
  // event and takes any other.
  _raisingContextMenu = 1;
  WBool handled = CallEventHandler(ContextMenuEvent, this, &record);
  _raisingContextMenu = 0;
  // The menu event's outcome becomes that of the right click: if it was taken, ProcessCommand
  // answers 0 and does not go on to WControl.
  return handled;
}

// True takes the event, false passes it on to the remaining handlers.
WBool WTreeView::ContextMenuEventHandler(WTreeView*, WContextMenuEventData*) {
  return !_raisingContextMenu;
}

// ---- notifications ----------------------------------------------------------------------

namespace {

// The ANSI and Unicode codes can share one reader because their records differ only in the type of
// the text pointer; the handles and lParam lie at the same places.
WBool HasTreeViewRecord(WNotify code) {
  switch (code) {
    case TVN_SELCHANGINGA:
    case TVN_SELCHANGEDA:
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDEDA:
    case TVN_BEGINDRAGA:
    case TVN_BEGINRDRAGA:
    case TVN_DELETEITEMA:
    case TVN_SELCHANGINGW:
    case TVN_SELCHANGEDW:
    case TVN_ITEMEXPANDINGW:
    case TVN_ITEMEXPANDEDW:
    case TVN_BEGINDRAGW:
    case TVN_BEGINRDRAGW:
    case TVN_DELETEITEMW:
      return true;
  }
  return false;
}

// These notifications carry a single item, not the pair of old and new items that NMTREEVIEW has.
WBool HasDispInfoRecord(WNotify code) {
  switch (code) {
    case TVN_GETDISPINFOA:
    case TVN_SETDISPINFOA:
    case TVN_BEGINLABELEDITA:
    case TVN_ENDLABELEDITA:
      return true;
  }
  return false;
}

}  // namespace

// A return of true makes result the final answer to the notification; whatever leaves the switch
// by break goes on to WControl::ProcessCommand.
WBool WTreeView::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  W_TRACE_SCOPE("WBool WTreeView::ProcessCommand(WUInt, WNotify, WNotifyInfo, WLong&)");
  WTreeViewEventData record;
  // Notification codes are negative numbers held in an unsigned type, so the tree view's range of
  // -400 down to -499 can be tested only after the conversion.
  const WLong signedCode = static_cast<WLong>(code);
  const NMTREEVIEWA* tree = nullptr;
  // Each notification's record is read in its own layout: the key and display-information
  // records are not NMTREEVIEW.
  if (signedCode >= -499 && signedCode <= -400) {
    if (HasTreeViewRecord(code) && info) {
      tree = reinterpret_cast<const NMTREEVIEWA*>(info);
      record.item = reinterpret_cast<WTreeViewItemHandle>(tree->itemNew.hItem);
      record.oldItem = reinterpret_cast<WTreeViewItemHandle>(tree->itemOld.hItem);
    } else if (HasDispInfoRecord(code) && info) {
      record.item = reinterpret_cast<WTreeViewItemHandle>(
          reinterpret_cast<const NMTVDISPINFOA*>(info)->item.hItem);
    } else if (code == TVN_KEYDOWN) {
      // The key notification names no item, so the selected one is reported.
      record.item = GetSelectedItem();
    }
  } else {
    // General notifications such as NM_CLICK carry no item, so it is looked up under the cursor.
    // Only an item with a library record is reported; otherwise record.item stays 0.
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(_handle, &cursor);
    WPoint point;
    point.x = cursor.x;
    point.y = cursor.y;
    WTreeViewItemHandle hit = Retrieve(point);
    if (hit && VxRecordKnown(_records, reinterpret_cast<const void*>(ParamOf(_handle, hit))))
      record.item = hit;
  }

  // The label-edit record, as the list view's: the item field holds the item's handle.
  WListViewDispEventData edit;
  // Uses record.item as filled above, and returns the address of data so that it can be built
  // within the CallEventHandler call.
  auto labelEditRecord = [&](WNotifyInfo notify, WListViewDispEventData& data) {
    const TVITEMA& item = reinterpret_cast<const NMTVDISPINFOA*>(notify)->item;
    data.mask = item.mask;
    data.item = static_cast<WLong>(reinterpret_cast<WTreeViewItemHandle>(item.hItem));
    data.subItem = 0;
    data.state = item.state;
    data.stateMask = item.stateMask;
    data.text = item.pszText;
    data.textMax = item.cchTextMax;
    data.image = item.iImage;
    data.userData = GetUserData(record.item);
    // Preset, so that a handler which takes the event without setting a result allows the edit.
    data.result = 0;
    return &data;
  };
  // Sets result only when a handler took the event; an untaken one still reaches WControl with
  // result unchanged.
  auto raise = [&](WEventID event, WEventData* data) {
    if (!CallEventHandler(event, this, data)) return false;
    result = 0;
    return true;
  };
  switch (code) {
    case NM_CLICK:
      if (raise(ClickEvent, &record)) return true;
      break;
    case NM_DBLCLK:
      if (raise(DoubleClickEvent, &record)) return true;
      break;
    case NM_RCLICK:
      if (raise(RightClickEvent, &record)) return true;
      break;
    case TVN_SELCHANGEDA:
      // Sent without a record: a handler asks GetSelectedItem, which already gives the new item.
      CallEventHandler(SelectEvent, this);
      break;
    case TVN_ITEMEXPANDINGA:
      // Every change by the user comes this way, by the keys too; see ExpandByCode.
      if (_expandingByCode == 3) {
        // ExpandByCode has raised this event already; 0 lets the change go ahead.
        result = 0;
        return true;
      }
      // Tells ExpandByCode that the event has been raised, so that it does not raise it again
      // afterwards.
      if (_expandingByCode == 1) _expandingByCode = 2;
      if (tree) {
        if (tree->action & TVE_COLLAPSE)
          CallEventHandler(CollapseEvent, this, &record);
        else if (tree->action & TVE_EXPAND)
          CallEventHandler(ExpandEvent, this, &record);
      }
      // The handlers' answers are not used, so an event handler cannot prevent the change.
      result = 0;
      return true;
    case TVN_BEGINDRAGA:
    case TVN_BEGINRDRAGA: {
      WDragEventData drag;
      WWindow* source = FindDragSource(drag, nullptr);
      Update(false);
      // The source found may be a window other than this one, and without one no drag starts. The
      // second argument is 1 for the left button's drag and 2 for the right button's.
      if (source) source->StartDrag(drag, code == TVN_BEGINDRAGA ? 1 : 2, nullptr, false, true);
      break;
    }
    case TVN_DELETEITEMA:
      if (tree) {
        // Only the library's own records are freed; a program's lParam is left alone.
        void* own = reinterpret_cast<void*>(tree->itemOld.lParam);
        // Forgetting the record answers whether it was the library's and takes it out of the set
        // before the delete, so the destructor will not free it again.
        if (VxRecordForget(_records, own)) {
          delete static_cast<ItemRecord*>(own);
          // Cleared so that later readers of this notification do not meet a pointer to the freed
          // record.
          const_cast<NMTREEVIEWA*>(tree)->itemOld.lParam = 0;
        }
      }
      result = 0;
      return true;
    case TVN_BEGINLABELEDITA:
      if (!info) break;
      if (CallEventHandler(BeginLabelEditEvent, this, labelEditRecord(info, edit))) {
        result = edit.result;  // non-zero forbids the edit
        return true;
      }
      break;
    case TVN_ENDLABELEDITA:
      if (!info) break;
      // A handler that takes the edit refuses it; untaken, a typed label is kept.
      if (!CallEventHandler(EndLabelEditEvent, this, labelEditRecord(info, edit)) && edit.text &&
          record.item)
        SetText(record.item, WString(edit.text));
      // Zero tells the control not to apply the label itself: SetText has already written it, and
      // has raised _textLengthLimit if the label was long. A cancelled edit has a null text and
      // changes nothing.
      result = 0;
      return true;
    case TVN_KEYDOWN: {
      // Right and Left expand and collapse through TVN_ITEMEXPANDINGA, which raises the event.
      WORD key = info ? reinterpret_cast<const NMTVKEYDOWN*>(info)->wVKey : 0;
      // Enter acts as a double click on the selected item. The key still goes on to WControl.
      if (key == VK_RETURN) CallEventHandler(DoubleClickEvent, this, &record);
      break;
    }
    default:
      break;
  }
  return WControl::ProcessCommand(id, code, info, result);
}

// ---- re-creation ------------------------------------------------------------------------

namespace {

// Saves the item in the anchor's record to fill next, with its depth and path (the record takes
// the path), and chains a new empty record after it.
void StoreItem(HWND tree, WULong textLimit, WTreeViewLevel* anchor, WTreeViewItemHandle item,
               WInt depth, WInt* path) {
  // The anchor's current must be an empty record at the end of the chain, as it is after
  // construction and after each earlier call.
  WTreeViewLevel* filled = anchor->current;
  filled->filled = 1;
  TVITEMA& saved = filled->item;
  saved = TVITEMA();
  saved.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_STATE | TVIF_HANDLE | TVIF_SELECTEDIMAGE |
               TVIF_CHILDREN;
  saved.hItem = Item(item);
  saved.stateMask = 0xFF7F;
  saved.pszText = filled->text.Lock(textLimit + 1, WStringTypeAnsi);
  saved.cchTextMax = static_cast<int>(textLimit + 1);
  // Without a text buffer the text is left out of the request and the item's other fields are
  // still saved.
  if (saved.pszText)
    saved.pszText[0] = 0;
  else
    saved.mask &= ~static_cast<UINT>(TVIF_TEXT);
  filled->depth = depth;
  filled->path = path;
  WTreeViewLevel* empty = new WTreeViewLevel;
  GetItem(tree, saved);
  if (saved.pszText) {
    // The terminator is set by hand in case the label filled the buffer. After Unlock the locked
    // pointer must not be used, so pszText is taken anew from the string.
    saved.pszText[textLimit] = 0;
    filled->text.Unlock();
    saved.pszText = const_cast<char*>(filled->text.GetAnsiText());
  }
  // The chain always ends in an empty record: three saved items make four records, and
  // RestoreChildren stops at the one not filled.
  filled->next = empty;
  empty->previous = filled;
  anchor->current = empty;
}

// The places hold one number more than the depth, the last being the item's own, which is left
// out: the path names only its ancestors. For the third child of the first top-level item the
// places are {0, 2}, the depth is 1 and the path is {0}. The caller owns the array.
WInt* CopyPath(const std::vector<WInt>& places, WInt depth) {
  if (!depth) return nullptr;
  WInt* path = new WInt[depth];
  for (WInt level = 0; level < depth; ++level) path[level] = places[level];
  return path;
}

}  // namespace

WBool WTreeView::StoreChildren(WTreeView*, WTreeViewItemHandle item, void* anchorRecord) {
  // Works out depth and path from the item alone by climbing its parents, where the walk in
  // CloneWindow carries them along.
  WInt depth = 0;
  for (WTreeViewItemHandle up = Next(_handle, item, TVGN_PARENT); up;
       up = Next(_handle, up, TVGN_PARENT))
    ++depth;
  WInt* path = depth ? new WInt[depth] : nullptr;
  // The climb meets the nearest parent first, so the path is filled from its end: the parent goes
  // to depth - 1 and the top-level ancestor to 0.
  WInt level = depth - 1;
  for (WTreeViewItemHandle up = Next(_handle, item, TVGN_PARENT); up && level >= 0;
       up = Next(_handle, up, TVGN_PARENT), --level) {
    // An ancestor's place is the number of siblings before it. An item below the second child of
    // the first top-level item gets the path {0, 1}.
    WInt position = 0;
    for (WTreeViewItemHandle before = Next(_handle, up, TVGN_PREVIOUS); before;
         before = Next(_handle, before, TVGN_PREVIOUS))
      ++position;
    path[level] = position;
  }
  StoreItem(_handle, _textLengthLimit, static_cast<WTreeViewLevel*>(anchorRecord), item, depth,
            path);
  return true;
}

WBool WTreeView::RestoreChildren(WTreeView*, WTreeViewItemHandle, void* anchorRecord) {
  WTreeViewLevel* anchor = static_cast<WTreeViewLevel*>(anchorRecord);
  // The records come in pre-order: an item's parent is the latest record one level up. They
  // are inserted a level at a time, so the items of the levels above are the first the
  // control holds: it may look up the parent an insertion names from its first item on.
  struct Pending {
    WTreeViewLevel* saved;
    WTreeViewLevel* parent;  // null: a top-level item
  };
  std::vector<std::vector<Pending>> levels;
  std::vector<WTreeViewLevel*> latest;  // the latest record of each stated depth
  std::vector<size_t> levelOf;          // and the level it is inserted at
  // Sorts the records by level without sending any message. Depths 0, 1, 2, 1 give one record at
  // level 0, two at level 1 and one at level 2.
  for (WTreeViewLevel* saved = anchor->current; saved && saved->filled; saved = saved->next) {
    size_t depth = saved->depth > 0 ? static_cast<size_t>(saved->depth) : 0;
    // A record whose depth skips a level finds no parent and becomes a top-level item. The level
    // comes from the parent's level and not from the stated depth, so a parent is always inserted
    // before its children.
    WTreeViewLevel* parent = depth && depth <= latest.size() ? latest[depth - 1] : nullptr;
    size_t level = parent ? levelOf[depth - 1] + 1 : 0;
    if (levels.size() <= level) levels.resize(level + 1);
    levels[level].push_back({saved, parent});
    // Shrinking drops the deeper records of a finished branch, so that a later item cannot be
    // attached to one of them.
    latest.resize(depth + 1);
    levelOf.resize(depth + 1);
    latest[depth] = saved;
    levelOf[depth] = level;
    // Moves the anchor past the records taken, so a caller must set current back to the start
    // before restoring from the chain, as CloneWindow does.
    anchor->current = saved->next;
  }
  for (const std::vector<Pending>& level : levels) {
    for (const Pending& p : level) {
      TVINSERTSTRUCTA insert = {};
      // If the parent's insertion failed its restored handle is 0, and the item goes to the top
      // level instead of being lost.
      insert.hParent = Item(p.parent && p.parent->restored ? p.parent->restored : WTVRoot);
      // Records of one level stay in the order they were saved, so appending each one keeps
      // siblings in their old order.
      insert.hInsertAfter = TVI_LAST;
      insert.item = p.saved->item;
      // The saved handle belongs to the old window and means nothing in the new one.
      insert.item.mask &= ~static_cast<UINT>(TVIF_HANDLE);
      insert.item.hItem = nullptr;
      insert.item.pszText = const_cast<char*>(p.saved->text.GetAnsiText());
      // Kept for the next level, whose items name this one as their parent.
      p.saved->restored =
          Handle(::SendMessageA(_handle, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    }
  }
  return true;
}

WBool WTreeView::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WTreeView::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  // Count and image lists are taken while the old window is still there; after the re-creation
  // GetCount would ask the new one.
  WULong count = GetCount();
  WImageList* normal = _normalImages;
  WImageList* state = _stateImages;
  WTreeViewLevel anchor;
  // Frees the records chained after the anchor and empties it.
  auto freeRecords = [&anchor] {
    for (WTreeViewLevel* saved = anchor.next; saved;) {
      WTreeViewLevel* next = saved->next;
      delete saved;
      saved = next;
    }
    // The anchor is a local object and is emptied, not deleted. Its path is set to null so that
    // the destructor does not free it again, and current returns to the anchor so that a second
    // walk can start afresh.
    delete[] anchor.path;
    anchor.path = nullptr;
    anchor.next = nullptr;
    anchor.filled = 0;
    anchor.current = &anchor;
  };
  // One pre-order walk that numbers the items as it goes: places[d] is the place of the walk's
  // item at depth d among its siblings. Every message names an item the control looks up, so
  // the walk asks for no first child of an item that says it has none (askAll false); the
  // items saved are counted.
  auto store = [&](WBool askAll) {
    WULong saved = 0;
    // Holds one place for each level down to the present item, so its size is always the depth
    // plus one. For A with children B and C, followed by D, it runs {0}, {0, 0}, {0, 1}, {1}.
    std::vector<WInt> places;
    WTreeViewItemHandle item = count ? Next(_handle, 0, TVGN_ROOT) : 0;
    if (item) places.push_back(0);
    while (item) {
      WInt depth = static_cast<WInt>(places.size()) - 1;
      // Taken before StoreItem, which moves anchor.current on to the next empty record; the child
      // count is read from it below.
      WTreeViewLevel* record = anchor.current;
      StoreItem(_handle, _textLengthLimit, &anchor, item, depth, CopyPath(places, depth));
      ++saved;
      WTreeViewItemHandle child = 0;
      if (askAll || record->item.cChildren != 0) child = Next(_handle, item, TVGN_CHILD);
      if (child) {
        places.push_back(0);
        item = child;
        continue;
      }
      // Climbs until an item with a next sibling is found. Leaving a top-level item empties the
      // places and sets item to 0, which ends both loops.
      while (item) {
        if (WTreeViewItemHandle sibling = Next(_handle, item, TVGN_NEXT)) {
          ++places.back();
          item = sibling;
          break;
        }
        places.pop_back();
        item = places.empty() ? 0 : Next(_handle, item, TVGN_PARENT);
      }
    }
    return saved;
  };
  // An item can say it has no children and have some (a program may set the count itself):
  // a walk that missed items is made again asking every item.
  if (store(false) != count) {
    // The first walk's records must go before the second, or it would append to them and the items
    // would be restored twice.
    freeRecords();
    store(true);
  }
  WBool cloned = WControl::CloneWindow(style, extendedStyle, createParameter);
  // A failed clone keeps the old window with its items.
  if (cloned) {
    // The new window starts without image lists; they are set before the items that refer to them
    // by index are inserted.
    SetImageList(normal, WTVNormalImages);
    SetImageList(state, WTVStateImages);
    // The walk left current at the empty end of the chain, where RestoreChildren would find
    // nothing to insert.
    anchor.current = &anchor;
    if (count) RestoreChildren(this, anchor.restored, &anchor);
  }
  // Runs whether or not the clone succeeded. The control keeps its own copies of the labels, so
  // the saved texts are no longer needed.
  freeRecords();
  return cloned;
}
