// Menu items: the command entries of a menu. States live in the system menu and are reached
// through the parent menu, by the item's position or by its command id.
#include <vexmol/wmemory.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wtrace.hpp>

#include <stddef.h>

#include "windows/wmenuimpl.hpp"

// Holds an item's own copy of its text, type and bitmaps and carries changes over to the system
// menu once the item has a parent. Text, type, bitmaps and the default mark are addressed by
// command id, while gray, check and enable states go to the parent menu with the current position.
// Before the item is added, text, type and bitmaps are simply stored, but states have nowhere to
// go and are not remembered. The destructor leaves the parent's list first and then frees what the
// item owns.
W_CLASS_IMPLEMENT(WMenuItem, WMenuObject)

namespace {
// The record size the library hands to the system: without the item bitmap field.
const UINT kMenuItemInfoSize = offsetof(MENUITEMINFOA, hbmpItem);
}  // namespace

// The table and the three bitmaps are created on first use and belong to the item from then on.
WMenuItem::WMenuItem(WUShort id, const char* text, const char* hint, WMenuItemType type)
    : WMenuObject(id, text, hint),
      _accelerators(nullptr),
      _bitmap(nullptr),
      _checkedBitmap(nullptr),
      _uncheckedBitmap(nullptr),
      _type(type) {}

WMenuItem::~WMenuItem() {
  W_TRACE_SCOPE("WMenuItem::~WMenuItem()");
  WMenu* menu = ParentMenu();
  // Comes first: RemoveItem may still read the text through this object, and the menu must not
  // keep a pointer to it. An item that outlives its menu had its parent cleared by Destroy and
  // skips this.
  if (menu) menu->RemoveItem(this);
  delete _accelerators;
  delete _bitmap;
  delete _checkedBitmap;
  delete _uncheckedBitmap;
}

// The parent link can name any library object, so the class is checked before the cast; a parent
// that is not a menu counts as none.
WMenu* WMenuItem::ParentMenu() const {
  return _parent && _parent->IsDerivedFrom(WMenu::ClassID()) ? static_cast<WMenu*>(_parent)
                                                             : nullptr;
}

// Looked up afresh on each call, because adding or removing siblings shifts positions. Without a
// parent menu it is -1.
WInt WMenuItem::Position() const {
  WMenu* menu = ParentMenu();
  return menu ? menu->IndexOf(this) : -1;
}

// Raises the event directly, without a system message and without looking at the enabled state.
WBool WMenuItem::Click() {
  W_TRACE_SCOPE("WBool WMenuItem::Click()");
  return CallEventHandler(ClickEvent, this, nullptr, nullptr);
}

WBool WMenuItem::SetSelected(WBool) {
  W_TRACE_SCOPE("WBool WMenuItem::SetSelected(WBool)");
  return CallEventHandler(SelectEvent, this, nullptr, nullptr);
}

// ---- text and type ----------------------------------------------------------------------

WString WMenuItem::GetText() {
  W_TRACE_SCOPE("WString WMenuItem::GetText()");
  WMenu* menu = ParentMenu();
  // A text already stored wins over the system's. Only a null text of an attached item is fetched,
  // and it is then kept for later calls.
  if (!menu || !menu->GetHandle() || !_text.GetNull()) return _text;
  HMENU handle = menu->GetHandle();
  // With a null buffer the call only measures. For a text of 5 characters, 7 bytes are allocated,
  // the second call may fill 6 including its terminator, and the last byte is set to zero below.
  int length = ::GetMenuStringA(handle, _id, nullptr, 0, MF_BYCOMMAND);
  // Zero means an empty text or a failed call; a fixed size is used then.
  if (length <= 0) length = 200;
  char* buffer = static_cast<char*>(WMemory::Allocate(length + 2, true));
  // Leaves an empty text if the second call writes nothing.
  buffer[0] = 0;
  ::GetMenuStringA(handle, _id, buffer, length + 1, MF_BYCOMMAND);
  buffer[length + 1] = 0;
  _text.CreateAnsi(buffer);
  WMemory::Deallocate(buffer, true);
  return _text;
}

WBool WMenuItem::SetText(const WString& text) {
  W_TRACE_SCOPE("WBool WMenuItem::SetText(const WString&)");
  // Stored before the parent is checked, so an item without a menu keeps the text and AddItem
  // inserts it later.
  WMenuObject::SetText(text);
  WMenu* menu = ParentMenu();
  if (!menu) return true;
  HMENU handle = menu->GetHandle();
  if (VxOSType() == 2) {
    MENUITEMINFOA info = {};
    info.cbSize = kMenuItemInfoSize;
    // Only the members named in the mask are written, so check and enable states stay as they are
    // on this path.
    info.fMask = MIIM_TYPE;
    info.fType = MFT_STRING;
    info.dwTypeData = const_cast<char*>(VxMenuText(_text));
    info.cch = _text.GetNull() ? 0 : _text.GetAnsiLength();
    return ::SetMenuItemInfoA(handle, _id, FALSE, &info) != FALSE;
  }
  // Keep the check and enable states: modify with the entry's current flags.
  UINT flags = ::GetMenuState(handle, _id, MF_BYCOMMAND);
  // Must precede the next test: -1 has every bit set and would look like a bitmap entry.
  if (flags == static_cast<UINT>(-1)) return false;
  // A bitmap or owner-drawn entry shows no text: a text pointer must not pass for its data.
  if (flags & (MF_BITMAP | MF_OWNERDRAW)) return true;
  // MF_BYCOMMAND is 0, so the state flags alone still address the entry by id. The id is passed
  // twice, to find the entry and to keep its number.
  return ::ModifyMenuA(handle, _id, flags, _id, VxMenuText(_text)) != FALSE;
}

WBool WMenuItem::SetType(WMenuItemType type) {
  W_TRACE_SCOPE("WBool WMenuItem::SetType(WMenuItemType)");
  // Remembered even without a parent, since AddItem chooses the form of the system entry by it.
  _type = type;
  WMenu* menu = ParentMenu();
  if (!menu) return true;
  HMENU handle = menu->GetHandle();
  switch (type) {
    case WMenuItemBitmap:
      // Uses the bitmap stored earlier. One that is set later reaches the entry through SetBitmap,
      // which checks for this type.
      return ::ModifyMenuA(handle, _id, MF_BYCOMMAND | MF_BITMAP, _id,
                           reinterpret_cast<const char*>(_bitmap ? _bitmap->GetHandle()
                                                                 : nullptr)) != FALSE;
    case WMenuItemString:
      return ::ModifyMenuA(handle, _id, MF_BYCOMMAND | MF_STRING, _id, VxMenuText(_text)) !=
             FALSE;
    case WMenuItemOwnerDraw:
      return ::ModifyMenuA(handle, _id, MF_BYCOMMAND | MF_OWNERDRAW, _id,
                           static_cast<const char*>(GetUserData())) != FALSE;
    default:
      return false;
  }
}

// ---- bitmaps ----------------------------------------------------------------------------

namespace {
// The item keeps its own WBitmap object. An existing one is assigned to, so nothing has to be
// freed before the destructor.
void Keep(WBitmap*& kept, const WBitmap& bitmap) {
  if (kept)
    *kept = bitmap;
  else
    kept = new WBitmap(bitmap);
}
WBitmapHandle HandleOf(const WBitmap* bitmap) { return bitmap ? bitmap->GetHandle() : nullptr; }
}  // namespace

WBool WMenuItem::SetBitmap(const WBitmap& bitmap) {
  W_TRACE_SCOPE("WBool WMenuItem::SetBitmap(const WBitmap&)");
  Keep(_bitmap, bitmap);
  WMenu* menu = ParentMenu();
  // For the other types the bitmap is only stored, ready for a change of type.
  if (_type != WMenuItemBitmap || !menu) return true;
  return ::ModifyMenuA(menu->GetHandle(), _id, MF_BYCOMMAND | MF_BITMAP, _id,
                       reinterpret_cast<const char*>(HandleOf(_bitmap))) != FALSE;
}

WBitmap WMenuItem::GetBitmap() const { return _bitmap ? WBitmap(*_bitmap) : WBitmap(); }

WBitmap WMenuItem::GetCheckedBitmap() const {
  return _checkedBitmap ? WBitmap(*_checkedBitmap) : WBitmap();
}

WBitmap WMenuItem::GetUncheckedBitmap() const {
  return _uncheckedBitmap ? WBitmap(*_uncheckedBitmap) : WBitmap();
}

// The system call sets both pictures at once, so both are passed even if just one changed; a null
// in place of the other would drop it. When both are null Windows shows its standard check mark.
WBool WMenuItem::ApplyCheckBitmaps() {
  WMenu* menu = ParentMenu();
  if (!menu) return true;
  return ::SetMenuItemBitmaps(menu->GetHandle(), _id, MF_BYCOMMAND, HandleOf(_uncheckedBitmap),
                              HandleOf(_checkedBitmap)) != FALSE;
}

WBool WMenuItem::SetCheckedBitmap(const WBitmap& bitmap) {
  W_TRACE_SCOPE("WBool WMenuItem::SetCheckedBitmap(const WBitmap&)");
  Keep(_checkedBitmap, bitmap);
  return ApplyCheckBitmaps();
}

WBool WMenuItem::SetUncheckedBitmap(const WBitmap& bitmap) {
  W_TRACE_SCOPE("WBool WMenuItem::SetUncheckedBitmap(const WBitmap&)");
  Keep(_uncheckedBitmap, bitmap);
  return ApplyCheckBitmaps();
}

// ---- states -----------------------------------------------------------------------------

WBool WMenuItem::SetGrayed(WBool gray) {
  W_TRACE_SCOPE("WBool WMenuItem::SetGrayed(WBool)");
  WMenu* menu = ParentMenu();
  // Without a parent menu there is no entry to change, and false is returned.
  return menu ? menu->GrayItem(gray, Position()) : false;
}

WBool WMenuItem::GetGrayed() const {
  WMenu* menu = ParentMenu();
  return menu ? menu->IsItemGrayed(Position()) : false;
}

WBool WMenuItem::SetChecked(WBool check, WBool exclusive) {
  W_TRACE_SCOPE("WBool WMenuItem::SetChecked(WBool, WBool)");
  WMenu* menu = ParentMenu();
  // With exclusive the menu unmarks all its other entries, as for a group of options.
  return menu ? menu->CheckItem(check, Position(), exclusive) : false;
}

WBool WMenuItem::GetChecked() const {
  WMenu* menu = ParentMenu();
  return menu ? menu->IsItemChecked(Position()) : false;
}

WBool WMenuItem::SetEnabled(WBool enable, WBool grayWhenDisabled) {
  W_TRACE_SCOPE("WBool WMenuItem::SetEnabled(WBool, WBool)");
  WMenu* menu = ParentMenu();
  if (menu) menu->EnableItem(enable, Position(), grayWhenDisabled);
  // The outcome is not reported: the answer is true even for an item without a parent.
  return true;
}

WBool WMenuItem::GetEnabled() const {
  WMenu* menu = ParentMenu();
  // False can also mean that the item is in no menu, or that its menu has no parent.
  return menu ? menu->IsItemEnabled(Position()) : false;
}

WBool WMenuItem::GetDefault() const {
  W_TRACE_SCOPE("WBool WMenuItem::GetDefault() const");
  WMenu* menu = ParentMenu();
  // The default mark is handled only where VxOSType() gives 2; elsewhere both methods answer
  // false.
  if (!menu || VxOSType() != 2) return false;
  MENUITEMINFOA info = {};
  info.cbSize = kMenuItemInfoSize;
  info.fMask = MIIM_STATE;
  if (!::GetMenuItemInfoA(menu->GetHandle(), _id, FALSE, &info)) return false;
  return (info.fState & MFS_DEFAULT) != 0;
}

WBool WMenuItem::SetDefault(WBool isDefault) {
  W_TRACE_SCOPE("WBool WMenuItem::SetDefault(WBool)");
  WMenu* menu = ParentMenu();
  if (!menu || VxOSType() != 2) return false;
  MENUITEMINFOA info = {};
  info.cbSize = kMenuItemInfoSize;
  info.fMask = MIIM_STATE;
  // The state is read first because fState is written as a whole. A checked entry goes from 0x0008
  // to 0x1008 and back; writing the default bit alone would lose the check mark.
  if (!::GetMenuItemInfoA(menu->GetHandle(), _id, FALSE, &info)) return false;
  if (isDefault)
    info.fState |= MFS_DEFAULT;
  else
    info.fState &= ~static_cast<UINT>(MFS_DEFAULT);
  return ::SetMenuItemInfoA(menu->GetHandle(), _id, FALSE, &info) != FALSE;
}

// ---- accelerator table ------------------------------------------------------------------

WAcceleratorTable WMenuItem::GetAcceleratorTable() const {
  return _accelerators ? WAcceleratorTable(*_accelerators) : WAcceleratorTable();
}

WBool WMenuItem::SetAcceleratorTable(const WAcceleratorTable& table) {
  W_TRACE_SCOPE("WBool WMenuItem::SetAcceleratorTable(const WAcceleratorTable&)");
  // An existing table object is refilled in place; otherwise the item gets a new copy, which its
  // destructor deletes.
  if (_accelerators)
    _accelerators->Create(table);
  else
    _accelerators = new WAcceleratorTable(table);
  return true;
}
