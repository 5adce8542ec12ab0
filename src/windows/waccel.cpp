// Accelerator tables and the key names they write into menu item texts.
#include <vexmol/waccel.hpp>
#include <vexmol/wapplication.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wtrace.hpp>

namespace {

// Names of the virtual-key codes 0x00 to 0xFF; null where a code has none.
const char* const kKeyNames[256] = {
    // 0x00
    nullptr, nullptr, nullptr, "Cancel", nullptr, nullptr, nullptr, nullptr,
    "Backspace", "Tab", nullptr, nullptr, "Clear", "Return", nullptr, nullptr,
    // 0x10
    "Shift", "Ctrl", "Alt", "Pause", "CapsLock", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, "Esc", nullptr, nullptr, nullptr, nullptr,
    // 0x20
    "Space", "PageUp", "PageDn", "End", "Home", "Left", "Up", "Right",
    "Down", "Select", nullptr, "Execute", "PrtScrn", "Ins", "Del", "Help",
    // 0x30
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr,
    // 0x40
    nullptr, "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    // 0x50
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", nullptr, nullptr, nullptr, nullptr,
    nullptr,
    // 0x60
    "Num 0", "Num 1", "Num 2", "Num 3", "Num 4", "Num 5", "Num 6", "Num 7",
    "Num 8", "Num 9", "*", "+", "Separator", "-", ".", "/",
    // 0x70
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
    "F9", "F10", "F11", "F12", "F13", "F14", "F15", "F16",
    // 0x80
    "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0x90
    "NumLock", "Scroll",
    // 0x92 to 0xFF: no names (zero-initialised).
};

// The name of a virtual-key code; codes past the table have none.
const char* KeyName(WUShort key) { return key < 256 ? kKeyNames[key] : nullptr; }

}  // namespace

// ---- WAcceleratorReference --------------------------------------------------------------

WAcceleratorReference::WAcceleratorReference(WAcceleratorHandle h, WBool owns)
    : handle(h), ownsHandle(owns) {}

// A missing module, or one without a handle, falls back to the executable's. ownsHandle stays
// false because the system frees tables loaded from resources itself.
WAcceleratorReference::WAcceleratorReference(const WResourceID& id, const WModule* module)
    : handle(nullptr), ownsHandle(false) {
  W_TRACE_SCOPE("WAcceleratorReference::WAcceleratorReference(const WResourceID&, const WModule*)");
  HINSTANCE instance = module ? module->GetHandle() : nullptr;
  if (!instance) {
    const WModule* exe = WApplication::GetExecutableModule();
    instance = exe ? exe->GetHandle() : nullptr;
  }
  handle = ::LoadAcceleratorsA(instance, id.GetID());
}

// Runs for the reference object shared by tables, so a handle is destroyed only here and only if
// it was handed over with ownership.
WAcceleratorReference::~WAcceleratorReference() {
  W_TRACE_SCOPE("WAcceleratorReference::~WAcceleratorReference()");
  if (handle && ownsHandle) ::DestroyAcceleratorTable(handle);
  handle = nullptr;
}

// The object comes back with a count already taken for the caller, which WAcceleratorTable gives
// up again in Clear. A failed load still yields an object, with a null handle.
WAcceleratorReference* WAcceleratorReference::Allocate(const WResourceID& id,
                                                       const WModule* module) {
  W_TRACE_SCOPE("WAcceleratorReference* WAcceleratorReference::Allocate(const WResourceID&, const WModule*)");
  WAcceleratorReference* reference = new WAcceleratorReference(id, module);
  reference->Reference();
  return reference;
}

// As with the resource form, the caller receives one count. With owns set the handle's life now
// depends on this object.
WAcceleratorReference* WAcceleratorReference::Allocate(WAcceleratorHandle h, WBool owns) {
  W_TRACE_SCOPE("WAcceleratorReference* WAcceleratorReference::Allocate(WAcceleratorHandle, WBool)");
  WAcceleratorReference* reference = new WAcceleratorReference(h, owns);
  reference->Reference();
  return reference;
}

// ---- WAcceleratorTable ------------------------------------------------------------------

W_CLASS_IMPLEMENT(WAcceleratorTable, WObject)

WAcceleratorTable::WAcceleratorTable() : _reference(nullptr) {}

// The reference is nulled before the body runs because Create begins with Clear, which reads it. A
// constructor cannot report the result of Create, so callers check GetHandle.
WAcceleratorTable::WAcceleratorTable(WAcceleratorHandle handle, WBool owns) : _reference(nullptr) {
  Create(handle, owns);
}

WAcceleratorTable::WAcceleratorTable(const WResourceID& id, const WModule* module)
    : _reference(nullptr) {
  Create(id, module);
}

WAcceleratorTable::WAcceleratorTable(const WAcceleratorTable& other)
    : WObject(other), _reference(nullptr) {
  Create(other);
}

WAcceleratorTable::~WAcceleratorTable() {
  W_TRACE_SCOPE("WAcceleratorTable::~WAcceleratorTable()");
  Clear();
}

// The member is emptied before the count is given up, so the table never points at an object that
// may be going away. Clearing an empty table does nothing.
void WAcceleratorTable::Clear() {
  W_TRACE_SCOPE("void WAcceleratorTable::Clear()");
  WAcceleratorReference* reference = _reference;
  _reference = nullptr;
  if (reference) reference->Unreference();
}

// Shares the other table's reference rather than copying the entries. Creating from an empty table
// empties this one and answers false.
WBool WAcceleratorTable::Create(const WAcceleratorTable& other) {
  W_TRACE_SCOPE("WBool WAcceleratorTable::Create(const WAcceleratorTable&)");
  if (&other == this) return true;
  // Take the count first: the other may share this table's reference.
  WAcceleratorReference* reference = other._reference;
  if (reference) reference->Reference();
  Clear();
  _reference = reference;
  return GetHandle() != nullptr;
}

// The old table is let go before the new handle is stored, so a handle this table itself owns must
// not be passed in. A null handle answers false, yet a reference object is still made.
WBool WAcceleratorTable::Create(WAcceleratorHandle handle, WBool owns) {
  W_TRACE_SCOPE("WBool WAcceleratorTable::Create(WAcceleratorHandle, WBool)");
  Clear();
  _reference = WAcceleratorReference::Allocate(handle, owns);
  return GetHandle() != nullptr;
}

WBool WAcceleratorTable::Create(const WResourceID& id, const WModule* module) {
  W_TRACE_SCOPE("WBool WAcceleratorTable::Create(const WResourceID&, const WModule*)");
  Clear();
  _reference = WAcceleratorReference::Allocate(id, module);
  return GetHandle() != nullptr;
}

WAcceleratorHandle WAcceleratorTable::GetHandle() const {
  return _reference ? _reference->handle : nullptr;
}

// Windows cannot extend an accelerator table in place, so the entries are copied out, one is added
// at the end and a new table is built. Other WAcceleratorTable objects that shared the old
// reference keep the old entries.
WBool WAcceleratorTable::Add(WKeyState state, WKeyPressCode key, WUShort command,
                             WBool noInvert) {
  W_TRACE_SCOPE("WBool WAcceleratorTable::Add(WKeyState, WKeyPressCode, WUShort, WBool)");
  HACCEL handle = GetHandle();
  // With a null buffer the call only counts the entries. An empty table counts as 0, so the first
  // Add builds a table of one.
  int count = handle ? ::CopyAcceleratorTableA(handle, nullptr, 0) : 0;
  if (count < 0) count = 0;
  ACCEL* entries =
      static_cast<ACCEL*>(WMemory::Allocate(sizeof(ACCEL) * (count + 1), true));
  if (handle && count > 0) count = ::CopyAcceleratorTableA(handle, entries, count);
  if (count < 0) count = 0;

  ACCEL& entry = entries[count];
  entry.fVirt = FVIRTKEY;
  // State bits 1, 2 and 4 stand for Shift, Ctrl and Alt. State 0x3, for example, gives FVIRTKEY |
  // FSHIFT | FCONTROL, which is 0x0D.
  if (state & 0x1) entry.fVirt |= FSHIFT;
  if (state & 0x4) entry.fVirt |= FALT;
  if (state & 0x2) entry.fVirt |= FCONTROL;
  if (noInvert) entry.fVirt |= FNOINVERT;
  entry.key = static_cast<WORD>(key);

  VexmolPerThreadData* record = WGetPerThreadData();
  // Command 0 asks for the thread's next free number. A given number pushes that counter past
  // itself so it is not handed out later: with nextCommandID at 100, command 150 moves it to 151
  // and command 40 leaves it.
  if (command == 0) {
    if (record) command = record->nextCommandID++;
  } else if (record && command >= record->nextCommandID) {
    record->nextCommandID = static_cast<WUShort>(command + 1);
  }
  entry.cmd = command;

  // The old table can go now because its entries are already in the buffer.
  Clear();
  // The table was made here, so the reference must own the handle and destroy it.
  Create(::CreateAcceleratorTableA(entries, count + 1), true);
  WMemory::Deallocate(entries, true);
  return true;
}

// Writes the key text after each matching item's caption, so a Ctrl+Shift+S entry turns "Save"
// into "Save", a tab and "Ctrl+Shift+S". Text already behind a tab is not looked for: a second
// call appends the keys again. A table without entries counts as success.
WBool WAcceleratorTable::AppendToMenuItems(WMenu* menu) {
  W_TRACE_SCOPE("WBool WAcceleratorTable::AppendToMenuItems(WMenu*)");
  HACCEL handle = GetHandle();
  if (!handle || !menu) return false;
  int count = ::CopyAcceleratorTableA(handle, nullptr, 0);
  if (count <= 0) return true;
  ACCEL* entries = static_cast<ACCEL*>(WMemory::Allocate(sizeof(ACCEL) * count, true));
  count = ::CopyAcceleratorTableA(handle, entries, count);
  for (int i = 0; i < count; ++i) {
    const ACCEL& entry = entries[i];
    WMenuItem* item = menu->GetItem(WResourceID(entry.cmd), true);
    // A table may hold commands this menu does not show; those entries are passed over.
    if (!item) continue;
    WString text(item->GetText(), true);
    // Menus set the text after a tab in a column of its own.
    text.Concat("\t");
    if (entry.fVirt & FCONTROL) text.Concat("Ctrl+");
    if (entry.fVirt & FALT) text.Concat("Alt+");
    if (entry.fVirt & FSHIFT) text.Concat("Shift+");
    if (entry.fVirt & FVIRTKEY) {
      const char* name = KeyName(entry.key);
      // A key without a name adds nothing, so only the modifiers appear.
      if (name) text.Concat(name);
    } else if (entry.key >= 1 && entry.key <= 26) {
      // Without FVIRTKEY the key is a character code, and 1 to 26 are the control characters. Code
      // 3 becomes 3 + 64 = 67, the letter C, and is shown as "Ctrl+C".
      char letter[2] = {static_cast<char>(entry.key + 64), 0};
      text.Concat("Ctrl+");
      text.Concat(letter);
    } else {
      char character[2] = {static_cast<char>(entry.key & 0xFF), 0};
      text.Concat(character);
    }
    item->SetText(text);
  }
  WMemory::Deallocate(entries, true);
  return true;
}
