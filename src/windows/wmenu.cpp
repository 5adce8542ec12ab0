// Menu nodes and menus: the tree of library objects that mirrors a system menu.
#include <vexmol/wapplication.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwinevent.hpp>

#include "windows/wmenuimpl.hpp"

// Keeps a tree of nodes in step with a Win32 menu: the index of a child in the list is also its
// position in the system menu, so insertions and removals are made on both sides at the same
// place. A menu comes from a resource, from a handle or as a new empty one, and ConstructChildren
// builds nodes for entries that already exist. Calls that take an id or a text go through Find,
// which reports the node, its index and the menu that holds it; the work is then done by position
// on that holder. Ids not given explicitly come from a per-thread counter. Two flags steer
// teardown: _deleteWithParent says whether the parent deletes a node, _foreignHandle says that the
// system menu must be left as it is.
W_CLASS_IMPLEMENT(WMenuObject, WEventGenerator)
W_CLASS_IMPLEMENT(WMenu, WMenuObject)

// ---- shared helpers ---------------------------------------------------------------------

const char* VxMenuText(const WString& text) {
  // The result may point into the string itself, so callers keep the WString in a local until the
  // system call has returned.
  const char* ansi = text.GetNull() ? nullptr : text.GetAnsiText();
  return ansi ? ansi : "";
}

HINSTANCE VxMenuInstance(const WModule* module) {
  if (module && module->GetHandle()) return module->GetHandle();
  const WModule* exe = WApplication::GetExecutableModule();
  return exe ? exe->GetHandle() : nullptr;
}

// Zero doubles as "no id" throughout the menu code, which is why the menu constructor reserves a
// number only when this result is nonzero.
WUShort VxMenuResourceID(const WResourceID& id) {
  // A named resource has no command id of its own.
  return IS_INTRESOURCE(id.GetID()) ? static_cast<WUShort>(id.GetIDAsInt()) : 0;
}

// ---- WMenuObject ------------------------------------------------------------------------

WMenuObject::WMenuObject(WUShort id, const char* text, const char* hint)
    : _id(id),
      _deleteWithParent(false),
      _foreignHandle(false),
      _text(),
      _hint(),
      _group(0),
      _parent(nullptr),
      _userData(nullptr) {
  W_TRACE_SCOPE("WMenuObject::WMenuObject(WUShort, const char*, const char*)");
  if (text) _text.CreateAnsi(text);
  if (hint) _hint.CreateAnsi(hint);
  if (id != 0) NoteExplicitID(id);
}

WMenuObject::~WMenuObject() {}

WBool WMenuObject::TakeNextID() {
  // The counter belongs to the thread. With the counter at 100 the node gets 100 and the counter
  // moves to 101; without a thread record _id stays as it was and the answer is false.
  VexmolPerThreadData* record = WGetPerThreadData();
  if (!record) return false;
  _id = record->nextCommandID++;
  return true;
}

// Keeps the counter above ids chosen by the program or a resource, so that TakeNextID does not
// hand out one of them later. With the counter at 100, id 250 moves it to 251, while id 40 leaves
// it alone.
void WMenuObject::NoteExplicitID(WUShort id) {
  VexmolPerThreadData* record = WGetPerThreadData();
  // Past 0xFFFF the counter would wrap to 0, which means "no id".
  if (record && id >= record->nextCommandID && id != 0xFFFF)
    record->nextCommandID = static_cast<WUShort>(id + 1);
}

// Sets the link only. The child list of the old or new parent is not touched, so callers pair this
// with InsertChild or TakeChild.
WBool WMenuObject::SetParent(WObject* parent) {
  _parent = parent;
  return true;
}

WObject* WMenuObject::GetParent() const { return _parent; }

WBool WMenuObject::SetText(const WString& text) {
  _text = text;
  return true;
}

WString WMenuObject::GetText() { return _text; }

WBool WMenuObject::SetUserData(void* data) {
  _userData = data;
  return true;
}

void* WMenuObject::GetUserData() const { return _userData; }

// Equality means equal ids, not the same object. Code that must find one particular node, such as
// RemoveItem, compares pointers instead.
WInt WMenuObject::operator==(const WMenuObject& other) const { return _id == other._id ? 1 : 0; }

WInt WMenuObject::operator!=(const WMenuObject& other) const { return _id != other._id ? 1 : 0; }

WBool WMenuObject::SetHintText(const WString& hint) {
  _hint = hint;
  return true;
}

WString WMenuObject::GetHintText() const { return _hint; }

WBool WMenuObject::SetNegotiatePosition(WNegotiatePosition group) {
  _group = group;
  return true;
}

WNegotiatePosition WMenuObject::GetNegotiatePosition() const { return _group; }

// ---- WMenu: construction and destruction ------------------------------------------------

WMenu::WMenu(const WResourceID& id, const WModule* module, WBool loadAccelerators,
             WBool appendAcceleratorText)
    : WMenuObject(0, nullptr, nullptr), _handle(nullptr), _children(false),
      _accelerators(nullptr) {
  W_TRACE_SCOPE("WMenu::WMenu(const WResourceID&, const WModule*, WBool, WBool)");
  // Settled before anything is loaded, because the menu and its accelerator table must come from
  // the same module.
  if (!module || !module->GetHandle()) module = WApplication::GetExecutableModule();
  // A named resource gives 0 here; ConstructChildren then draws an id from the counter once the
  // menu has loaded.
  _id = VxMenuResourceID(id);
  if (_id) NoteExplicitID(_id);
  _handle = ::LoadMenuA(VxMenuInstance(module), id.GetID());
  // When loading fails the object still exists, but with a null handle, no children and no
  // accelerator table.
  if (_handle) {
    // False marks the loaded menu as the library's own, so Destroy will hand it to DestroyMenu.
    ConstructChildren(false);
    if (loadAccelerators) {
      _accelerators = new WAcceleratorTable(id, module);
      // Comes after ConstructChildren, since there are no item nodes to work on before it.
      if (appendAcceleratorText) _accelerators->AppendToMenuItems(this);
    }
  }
  SetEventHandler(InitMenuEvent, this, W_EVENT_HANDLER(&WMenu::InitMenuEventHandler));
}

WMenu::WMenu(WBool create, WMenuHandle handle)
    : WMenuObject(0, nullptr, nullptr), _handle(handle), _children(false),
      _accelerators(nullptr) {
  W_TRACE_SCOPE("WMenu::WMenu(WBool, WMenuHandle)");
  // With create set, a null handle leads to a new empty menu owned by this object, and a given
  // handle is mirrored as foreign, so it is never destroyed here. Without create the handle is
  // merely stored and no child nodes are built.
  if (create) {
    if (!_handle)
      _handle = ::CreateMenu();
    else
      ConstructChildren(true);
  }
  // ConstructChildren may have drawn an id already; a second draw would waste a number.
  if (_id == 0) TakeNextID();
  SetEventHandler(InitMenuEvent, this, W_EVENT_HANDLER(&WMenu::InitMenuEventHandler));
}

WMenu::~WMenu() {
  W_TRACE_SCOPE("WMenu::~WMenu()");
  WMenu::Destroy();
}

// Takes the tree apart from the last child to the first, then releases the system menu and the
// accelerator table. The members are reset as it goes, so the destructor can run it again after an
// explicit call and finds no children, handle or table left.
WBool WMenu::Destroy() {
  W_TRACE_SCOPE("WBool WMenu::Destroy()");
  // Counting down keeps the remaining indices right while children leave the list: removing index
  // 2 of three does not move 0 and 1.
  for (int i = _children.GetCount() - 1; i >= 0; --i) {
    WMenuObject* child = ChildAt(i);
    if (!child) continue;
    if (child->_deleteWithParent) {
      // The child takes itself out of the list and, unless foreign, out of the system menu.
      delete child;
    } else {
      // A child the program keeps must not name a destroyed menu, nor lose its own
      // sub-menu to DestroyMenu of this one.
      TakeChild(i);
      // RemoveMenu detaches a sub-menu without destroying it, so a kept popup still has a valid
      // handle afterwards.
      if (!_foreignHandle && _handle) ::RemoveMenu(_handle, i, MF_BYPOSITION);
      child->SetParent(nullptr);
    }
  }
  _children.Clear(false);
  VxMenuFormForget(this);
  // DestroyMenu also destroys the sub-menus still attached, so this has to follow the loop that
  // detaches the kept ones.
  if (!_foreignHandle && _handle) ::DestroyMenu(_handle);
  _handle = nullptr;
  delete _accelerators;
  _accelerators = nullptr;
  return true;
}

// Deletes the children even when _deleteWithParent is false, unlike Destroy. The menu itself keeps
// its handle, id and accelerator table and can be filled again.
void WMenu::Clear() {
  W_TRACE_SCOPE("void WMenu::Clear()");
  for (int i = _children.GetCount() - 1; i >= 0; --i) {
    WMenuObject* child = ChildAt(i);
    if (!child) continue;
    // Emptied first, because deleting the popup alone would spare those of its children that are
    // not marked for deletion with the parent.
    if (child->IsDerivedFrom(WMenu::ClassID())) static_cast<WMenu*>(child)->Clear();
    delete child;
    // A child whose parent link was changed did not take itself out.
    if (ChildAt(i) == child) TakeChild(i);
  }
  _children.Clear(false);
}

// Builds one node for each system entry, in order, and descends into sub-menus. The foreign flag
// is passed down the whole tree, so that removing a node at any depth leaves a borrowed menu
// unchanged.
void WMenu::ConstructChildren(WBool foreignHandle) {
  W_TRACE_SCOPE("void WMenu::ConstructChildren(WBool)");
  _foreignHandle = foreignHandle;
  // GetMenuItemCount answers -1 on failure, and then the loop does not run.
  int count = _handle ? ::GetMenuItemCount(_handle) : 0;
  for (int p = 0; p < count; ++p) {
    // Null for an entry that opens no sub-menu; this is what separates items from popups.
    HMENU sub = ::GetSubMenu(_handle, p);
    if (sub) {
      WPopupMenu* popup = new WPopupMenu(nullptr, false, nullptr);
      popup->SetParent(this);
      popup->_deleteWithParent = true;
      popup->_foreignHandle = foreignHandle;
      _children.Append(popup);
      // The popup was constructed without a menu of its own and now takes over the existing
      // sub-menu.
      popup->_handle = sub;
      if (popup->_id == 0) popup->TakeNextID();
      popup->ConstructChildren(foreignHandle);
      // Read at once, up to 199 characters, because a popup entry has no command id by which its
      // text could be fetched later. Item texts stay null until GetText or a search by text asks
      // for them. The zeroed buffer gives an empty text if the call fails.
      char buffer[200] = {};
      ::GetMenuStringA(_handle, p, buffer, sizeof(buffer), MF_BYPOSITION);
      popup->_text.CreateAnsi(buffer);
    } else {
      WMenuItem* item = new WMenuItem(0, nullptr, nullptr, WMenuItemString);
      item->SetParent(this);
      // A separator answers 0 here and so keeps "no id".
      item->_id = static_cast<WUShort>(::GetMenuItemID(_handle, p));
      NoteExplicitID(item->_id);
      item->_deleteWithParent = true;
      item->_foreignHandle = foreignHandle;
      _children.Append(item);
    }
  }
  // Drawn last, after the ids of the items below were noted: if the highest of them is 120, the
  // counter stands at 121 or more by now.
  if (_id == 0) TakeNextID();
}

// ---- the child list ---------------------------------------------------------------------

WMenuObject* WMenu::ChildAt(WInt position) const {
  // Out of range gives null instead of a failed access, so callers can pass an unchecked position.
  if (position < 0 || position >= _children.GetCount()) return nullptr;
  return _children[position];
}

// Unlinks the node from the list and nothing else: the system entry, the parent link and the node
// itself are left to the caller. Later children move down by one.
WMenuObject* WMenu::TakeChild(WInt position) {
  if (position < 0 || position >= _children.GetCount()) return nullptr;
  return _children.RemoveAt(position);
}

// Follows the rule of InsertMenu, where position -1 means the end. With three children, position 1
// puts the node before the second one, while -1 or 3 appends it.
void WMenu::InsertChild(WMenuObject* node, WInt position) {
  if (position < 0 || position >= _children.GetCount())
    _children.Append(node);
  else
    _children.Insert(position, node);
}

WMenuItem* WMenu::AddSeparator(WInt position) {
  W_TRACE_SCOPE("WMenuItem* WMenu::AddSeparator(WInt)");
  ::InsertMenuA(_handle, static_cast<UINT>(position), MF_SEPARATOR | MF_BYPOSITION, 0, nullptr);
  // The separator keeps id 0, as it sends no command, and draws nothing from the counter.
  WMenuItem* item = new WMenuItem(0, nullptr, nullptr, WMenuItemString);
  item->_deleteWithParent = true;
  InsertChild(item, position);
  item->SetParent(this);
  return item;
}

// Detaches the item from its old menu, makes sure it has an id, then inserts it in the system menu
// and the list. Since detaching comes first, a position in the same menu counts the entries that
// are left: moving the first of three to position 2 finds two children and puts it last.
WMenuItem* WMenu::AddItem(WMenuItem* item, WInt position, WBool deleteWithMenu) {
  W_TRACE_SCOPE("WMenuItem* WMenu::AddItem(WMenuItem*, WInt, WBool)");
  if (!item) return nullptr;
  // A node lives in one menu at a time.
  WObject* oldParent = item->GetParent();
  if (oldParent && oldParent->IsDerivedFrom(WMenu::ClassID()))
    static_cast<WMenu*>(oldParent)->RemoveItem(item);
  if (item->_id == 0) {
    VexmolPerThreadData* record = WGetPerThreadData();
    // Windows uses the low four bits of a system command itself, so such an id is rounded up to a
    // multiple of 16: 0x1235 becomes 0x1240 and the counter goes on at 0x1241. An id like 0x1230
    // is kept.
    if (record && item->TakeNextID() && IsDerivedFrom(WSystemMenu::ClassID()) &&
        (item->_id & 0xF) != 0) {
      // System commands keep their low four bits zero.
      item->_id = static_cast<WUShort>((item->_id + 16) & ~0xF);
      record->nextCommandID = static_cast<WUShort>(item->_id + 1);
    }
  }
  // The flag is only ever raised here. Passing false does not take back ownership granted by an
  // earlier call.
  if (deleteWithMenu) item->_deleteWithParent = true;
  UINT flags = MF_BYPOSITION;
  const char* data = nullptr;
  // Declared outside the switch, because data may point into it until InsertMenuA has run.
  WString text;
  switch (item->GetType()) {
    case WMenuItemString:
      flags |= MF_STRING;
      text = item->GetText();
      data = VxMenuText(text);
      break;
    case WMenuItemBitmap:
      flags |= MF_BITMAP;
      // For a bitmap entry the system expects the bitmap handle in the place of the text pointer.
      data = reinterpret_cast<const char*>(item->GetBitmap().GetHandle());
      break;
    case WMenuItemOwnerDraw:
      flags |= MF_OWNERDRAW;
      // Windows hands this value back as the item data when it asks the owner to measure or draw
      // the entry.
      data = static_cast<const char*>(item->GetUserData());
      break;
    default:
      // No entry is made for a type outside the three above, but the item has already left its
      // former menu.
      return nullptr;
  }
  ::InsertMenuA(_handle, static_cast<UINT>(position), flags, item->_id, data);
  InsertChild(item, position);
  item->SetParent(this);
  return item;
}

WPopupMenu* WMenu::AddPopup(WPopupMenu* popup, WInt position, WBool deleteWithMenu) {
  W_TRACE_SCOPE("WPopupMenu* WMenu::AddPopup(WPopupMenu*, WInt, WBool)");
  // A menu cannot be its own sub-menu; the tree walks would never end.
  if (!popup || popup == this) return nullptr;
  WObject* oldParent = popup->GetParent();
  if (oldParent && oldParent->IsDerivedFrom(WMenu::ClassID()))
    static_cast<WMenu*>(oldParent)->RemovePopup(popup);
  if (deleteWithMenu) popup->_deleteWithParent = true;
  // The system entry is tied to the sub-menu handle and not to the popup's id, so a popup is later
  // addressed by position.
  WString text = popup->GetText();
  ::InsertMenuA(_handle, static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP,
                reinterpret_cast<UINT_PTR>(popup->_handle), VxMenuText(text));
  InsertChild(popup, position);
  popup->SetParent(this);
  return popup;
}

// The cast only fits the element type of the list; the item is not changed. A null item answers
// -1.
WInt WMenu::IndexOf(const WMenuItem* item) const {
  return item ? _children.Index(const_cast<WMenuItem*>(item)) : -1;
}

WInt WMenu::IndexOf(const WPopupMenu* popup) const {
  return popup ? _children.Index(const_cast<WPopupMenu*>(popup)) : -1;
}

// Positions count items and popups alike. If a popup stands at 0 and an item at 1, GetItem(0) is
// null and GetItem(1) is the item.
WMenuItem* WMenu::GetItem(WInt position) {
  WMenuObject* child = ChildAt(position);
  return child && child->IsDerivedFrom(WMenuItem::ClassID()) ? static_cast<WMenuItem*>(child)
                                                             : nullptr;
}

WMenuItem* WMenu::GetItem(const WResourceID& id, WBool searchPopups) {
  // The downcast holds because Find returns only nodes of the class asked for, or null.
  return static_cast<WMenuItem*>(Find(VxMenuResourceID(id), WMenuItem::ClassID(), searchPopups));
}

WMenuItem* WMenu::GetItem(const WChar* text, WBool searchPopups) {
  return static_cast<WMenuItem*>(Find(text, WMenuItem::ClassID(), searchPopups));
}

WPopupMenu* WMenu::GetPopupMenu(WInt position) {
  WMenuObject* child = ChildAt(position);
  if (!child || child->IsDerivedFrom(WMenuItem::ClassID())) return nullptr;
  return child->IsDerivedFrom(WPopupMenu::ClassID()) ? static_cast<WPopupMenu*>(child) : nullptr;
}

WPopupMenu* WMenu::GetPopupMenu(const WResourceID& id, WBool searchPopups) {
  return static_cast<WPopupMenu*>(
      Find(VxMenuResourceID(id), WPopupMenu::ClassID(), searchPopups));
}

WPopupMenu* WMenu::GetPopupMenu(const WChar* text, WBool searchPopups) {
  return static_cast<WPopupMenu*>(Find(text, WPopupMenu::ClassID(), searchPopups));
}

// ---- removal ----------------------------------------------------------------------------

WMenuItem* WMenu::RemoveItem(WMenuItem* item) {
  W_TRACE_SCOPE("WMenuItem* WMenu::RemoveItem(WMenuItem*)");
  for (int i = 0; i < _children.GetCount(); ++i)
    if (ChildAt(i) == item) return RemoveItem(i);
  return nullptr;
}

WPopupMenu* WMenu::RemovePopup(WPopupMenu* popup) {
  W_TRACE_SCOPE("WPopupMenu* WMenu::RemovePopup(WPopupMenu*)");
  for (int i = 0; i < _children.GetCount(); ++i)
    if (ChildAt(i) == popup) return RemovePopup(i);
  return nullptr;
}

// The order matters: the parent link is still set when GetText runs, since the item reaches the
// system menu through it, and is cleared last.
WMenuItem* WMenu::RemoveItem(WInt position) {
  W_TRACE_SCOPE("WMenuItem* WMenu::RemoveItem(WInt)");
  WMenuObject* child = TakeChild(position);
  if (!child) return nullptr;
  // Read the text while the system entry still exists, so that the item keeps it.
  if (child->_text.GetNull()) child->GetText();
  if (!_foreignHandle) ::RemoveMenu(_handle, static_cast<UINT>(position), MF_BYPOSITION);
  // Whatever it is, a node out of the list names no parent.
  child->SetParent(nullptr);
  // A popup at this position has been removed as well, but the caller gets null for it.
  return child->IsDerivedFrom(WMenuItem::ClassID()) ? static_cast<WMenuItem*>(child) : nullptr;
}

WPopupMenu* WMenu::RemovePopup(WInt position) {
  W_TRACE_SCOPE("WPopupMenu* WMenu::RemovePopup(WInt)");
  if (position < 0 || position >= _children.GetCount()) return nullptr;
  // The sub-menu survives RemoveMenu, so the popup can be added elsewhere with its entries intact.
  if (!_foreignHandle) ::RemoveMenu(_handle, static_cast<UINT>(position), MF_BYPOSITION);
  WMenuObject* child = TakeChild(position);
  if (!child) return nullptr;
  child->SetParent(nullptr);
  if (child->IsDerivedFrom(WMenuItem::ClassID()) || !child->IsDerivedFrom(WPopupMenu::ClassID()))
    return nullptr;
  return static_cast<WPopupMenu*>(child);
}

WMenuItem* WMenu::RemoveItem(const WResourceID& id, WBool searchPopups) {
  W_TRACE_SCOPE("WMenuItem* WMenu::RemoveItem(const WResourceID&, WBool)");
  WInt index = -1;
  WObject* holder = nullptr;
  WUShort command = VxMenuResourceID(id);
  // With searchPopups the match may sit in a nested popup. index then counts within that holder,
  // and both the system call and the list change below must go to the holder instead of this menu.
  WMenuObject* node = Find(command, WMenuItem::ClassID(), searchPopups, &index, &holder);
  if (!node || !holder) return nullptr;
  WMenu* menu = static_cast<WMenu*>(holder);
  // Has to happen before the entry and the parent link go, as GetText needs both.
  if (node->_text.GetNull()) node->GetText();
  // By position in the holder: the entry that leaves the list, even among equal ids.
  if (!node->_foreignHandle) ::RemoveMenu(menu->_handle, static_cast<UINT>(index), MF_BYPOSITION);
  menu->TakeChild(index);
  node->SetParent(nullptr);
  return static_cast<WMenuItem*>(node);
}

WPopupMenu* WMenu::RemovePopup(const WResourceID& id, WBool searchPopups) {
  W_TRACE_SCOPE("WPopupMenu* WMenu::RemovePopup(const WResourceID&, WBool)");
  WInt index = -1;
  WObject* holder = nullptr;
  WUShort command = VxMenuResourceID(id);
  // The id exists only in the node; the class filter keeps an item with the same number from being
  // found.
  WMenuObject* node = Find(command, WPopupMenu::ClassID(), searchPopups, &index, &holder);
  if (!node || !holder) return nullptr;
  WMenu* menu = static_cast<WMenu*>(holder);
  if (!node->_foreignHandle) {
    // A popup entry is named by its sub-menu, not by the library's id.
    ::RemoveMenu(menu->_handle, static_cast<UINT>(index), MF_BYPOSITION);
  }
  menu->TakeChild(index);
  node->SetParent(nullptr);
  return static_cast<WPopupMenu*>(node);
}

// ---- states -----------------------------------------------------------------------------

WBool WMenu::GrayItem(WBool gray, WInt position) {
  W_TRACE_SCOPE("WBool WMenu::GrayItem(WBool, WInt)");
  // Graying also disables, and MF_ENABLED undoes both at once.
  UINT flags = MF_BYPOSITION | (gray ? (MF_GRAYED | MF_DISABLED) : MF_ENABLED);
  // The system answers the previous state (0 for an enabled entry) or -1 for none.
  return ::EnableMenuItem(_handle, static_cast<UINT>(position), flags) != -1;
}

// Disabling without graying gives an entry that looks normal but cannot be chosen; IsItemGrayed
// and IsItemEnabled then both answer false.
WBool WMenu::EnableItem(WBool enable, WInt position, WBool grayWhenDisabled) {
  W_TRACE_SCOPE("WBool WMenu::EnableItem(WBool, WInt, WBool)");
  UINT flags = MF_BYPOSITION;
  if (enable)
    flags |= MF_ENABLED;
  else
    flags |= MF_DISABLED | (grayWhenDisabled ? MF_GRAYED : 0);
  return ::EnableMenuItem(_handle, static_cast<UINT>(position), flags) != -1;
}

WBool WMenu::CheckItem(WBool check, WInt position, WBool exclusive) {
  W_TRACE_SCOPE("WBool WMenu::CheckItem(WBool, WInt, WBool)");
  DWORD answer = ::CheckMenuItem(_handle, static_cast<UINT>(position),
                                 MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  // Unmarks all other positions, so one entry at most stays checked. With check false the whole
  // menu ends up unmarked. The result still tells only about the entry asked for.
  if (exclusive) {
    int count = ::GetMenuItemCount(_handle);
    for (int p = 0; p < count; ++p)
      if (p != position) ::CheckMenuItem(_handle, static_cast<UINT>(p), MF_BYPOSITION | MF_UNCHECKED);
  }
  return answer != static_cast<DWORD>(-1);
}

namespace {
// Turns an id into a menu and a position for the calls below. Addressing by MF_BYCOMMAND would let
// the system look into sub-menus even when searchPopups is false. Only items are matched; if there
// is none the result is null and index keeps its value.
WMenu* HolderOf(WMenu* menu, const WResourceID& id, WBool searchPopups, WInt* index) {
  WObject* holder = nullptr;
  WMenuObject* node =
      menu->Find(VxMenuResourceID(id), WMenuItem::ClassID(), searchPopups, index, &holder);
  return node && holder ? static_cast<WMenu*>(holder) : nullptr;
}
}  // namespace

WBool WMenu::GrayItem(WBool gray, const WResourceID& id, WBool searchPopups) {
  WInt index = -1;
  WMenu* holder = HolderOf(this, id, searchPopups, &index);
  // If the item is third in a popup, the holder is that popup and the index is 2. An unknown id
  // answers false.
  return holder ? holder->GrayItem(gray, index) : false;
}

WBool WMenu::EnableItem(WBool enable, const WResourceID& id, WBool searchPopups,
                        WBool grayWhenDisabled) {
  WInt index = -1;
  WMenu* holder = HolderOf(this, id, searchPopups, &index);
  return holder ? holder->EnableItem(enable, index, grayWhenDisabled) : false;
}

WBool WMenu::CheckItem(WBool check, const WResourceID& id, WBool exclusive, WBool searchPopups) {
  WInt index = -1;
  WMenu* holder = HolderOf(this, id, searchPopups, &index);
  return holder ? holder->CheckItem(check, index, exclusive) : false;
}

WBool WMenu::IsItemChecked(WInt position) {
  // A menu that hangs under no parent answers false without asking the system; the two queries
  // below do the same.
  if (!_parent) return false;
  UINT state = ::GetMenuState(_handle, static_cast<UINT>(position), MF_BYPOSITION);
  // The failure value -1 has all bits set and would pass for a checked entry, so it is ruled out
  // first.
  return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
}

WBool WMenu::IsItemGrayed(WInt position) {
  if (!_parent) return false;
  UINT state = ::GetMenuState(_handle, static_cast<UINT>(position), MF_BYPOSITION);
  return state != static_cast<UINT>(-1) && (state & MF_GRAYED) != 0;
}

WBool WMenu::IsItemEnabled(WInt position) {
  if (!_parent) return false;
  UINT state = ::GetMenuState(_handle, static_cast<UINT>(position), MF_BYPOSITION);
  return state != static_cast<UINT>(-1) && (state & MF_DISABLED) == 0;
}

WBool WMenu::IsItemChecked(const WResourceID& id, WBool searchPopups) {
  WInt index = -1;
  // The parent test applies to the holder: an item in a popup is looked up through the popup,
  // which has a parent even when this menu has none.
  WMenu* holder = HolderOf(this, id, searchPopups, &index);
  return holder ? holder->IsItemChecked(index) : false;
}

WBool WMenu::IsItemGrayed(const WResourceID& id, WBool searchPopups) {
  WInt index = -1;
  WMenu* holder = HolderOf(this, id, searchPopups, &index);
  return holder ? holder->IsItemGrayed(index) : false;
}

WBool WMenu::IsItemEnabled(const WResourceID& id, WBool searchPopups) {
  WInt index = -1;
  WMenu* holder = HolderOf(this, id, searchPopups, &index);
  return holder ? holder->IsItemEnabled(index) : false;
}

// ---- help and accelerators --------------------------------------------------------------

WBool WMenu::SetHelpID(WULong id) { return ::SetMenuContextHelpId(_handle, id) != FALSE; }

WULong WMenu::GetHelpID() const { return ::GetMenuContextHelpId(_handle); }

WAcceleratorTable WMenu::GetAcceleratorTable() const {
  // The caller gets a table object of its own, an empty one if none was set.
  return _accelerators ? WAcceleratorTable(*_accelerators) : WAcceleratorTable();
}

WBool WMenu::SetAcceleratorTable(const WAcceleratorTable& table) {
  W_TRACE_SCOPE("WBool WMenu::SetAcceleratorTable(const WAcceleratorTable&)");
  if (_accelerators)
    _accelerators->Create(table);
  else
    _accelerators = new WAcceleratorTable(table);
  return true;
}

// ---- searching --------------------------------------------------------------------------

WMenuObject* WMenu::Find(WUShort id, WClassID cls, WBool recurse, WInt* index,
                         WObject** holder) {
  W_TRACE_SCOPE("WMenuObject* WMenu::Find(WUShort, WClassID, WBool, WInt*, WObject**)");
  // Searches from the last child to the first and enters a popup before going on to the child in
  // front of it. If id 7 stands at index 0 and also inside the popup at index 2, the one in the
  // popup is found. Without a match, index and holder are left unset.
  for (int i = _children.GetCount() - 1; i >= 0; --i) {
    WMenuObject* child = ChildAt(i);
    if (!child) continue;
    if (child->_id == id && (cls == 0 || child->IsDerivedFrom(cls))) {
      if (index) *index = i;
      if (holder) *holder = this;
      return child;
    }
    if (recurse && child->IsDerivedFrom(WMenu::ClassID())) {
      WMenuObject* found = static_cast<WMenu*>(child)->Find(id, cls, true, index, holder);
      if (found) return found;
    }
  }
  return nullptr;
}

WMenuObject* WMenu::Find(const WChar* text, WClassID cls, WBool recurse, WInt* index,
                         WObject** holder) {
  W_TRACE_SCOPE("WMenuObject* WMenu::Find(const WChar*, WClassID, WBool, WInt*, WObject**)");
  if (!text) return nullptr;
  for (int i = _children.GetCount() - 1; i >= 0; --i) {
    WMenuObject* child = ChildAt(i);
    if (!child) continue;
    // Items built from an existing menu have no text until it is asked for, so it is fetched
    // before comparing.
    if (child->_text.GetNull()) child->GetText();
    if (WString::Compare(child->_text, text) == 0 && (cls == 0 || child->IsDerivedFrom(cls))) {
      if (index) *index = i;
      if (holder) *holder = this;
      return child;
    }
    if (recurse && child->IsDerivedFrom(WMenu::ClassID())) {
      WMenuObject* found = static_cast<WMenu*>(child)->Find(text, cls, true, index, holder);
      if (found) return found;
    }
  }
  return nullptr;
}

WMenuObject* WMenu::Find(WMenuHandle handle, WClassID cls, WBool recurse, WInt* index,
                         WObject** holder) {
  W_TRACE_SCOPE("WMenuObject* WMenu::Find(WMenuHandle, WClassID, WBool, WInt*, WObject**)");
  // A menu without a handle is no match for a null handle.
  if (!handle) return nullptr;
  // Unlike the other two searches, this one tests the menu itself first. The holder is then its
  // own parent, which may be null or an object that is not a menu.
  if (_handle == handle) {
    if (index) *index = 0;
    if (holder) *holder = _parent;
    return this;
  }
  for (int i = _children.GetCount() - 1; i >= 0; --i) {
    WMenuObject* child = ChildAt(i);
    // Items carry no menu handle, so only nested menus are looked at.
    if (!child || !child->IsDerivedFrom(WMenu::ClassID())) continue;
    WMenu* menu = static_cast<WMenu*>(child);
    if (menu->_handle == handle && (cls == 0 || menu->IsDerivedFrom(cls))) {
      if (index) *index = i;
      if (holder) *holder = this;
      return menu;
    }
    if (recurse) {
      WMenuObject* found = menu->Find(handle, cls, true, index, holder);
      if (found) return found;
    }
  }
  return nullptr;
}

// Registered by both constructors for the menu's own InitMenuEvent, which it passes on as
// InitializeEvent with the menu as sender. What the program's handler answers is dropped.
WBool WMenu::InitMenuEventHandler(WMenu*, WMessageEventData*) {
  W_TRACE_SCOPE("WBool WMenu::InitMenuEventHandler(WMenu*, WMessageEventData*)");
  CallEventHandler(InitializeEvent, this, nullptr);
  return true;
}
