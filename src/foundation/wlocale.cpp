/*
 * Wraps Windows language, locale and keyboard layout identifiers. The language and locale classes
 * keep their number in a small heap cell that each object owns; a null cell means no value, and
 * the getters then answer zero or an empty string. A locale number is built from a whole language
 * number plus a sort number, and the text queries pass that locale to the system through one
 * shared two-call helper. The keyboard class stores the layout name as a string instead.
 */
#include <vexmol/wlocale.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wtrace.hpp>

W_CLASS_IMPLEMENT(WLanguageID, WObject)
W_CLASS_IMPLEMENT(WLocaleID, WObject)
W_CLASS_IMPLEMENT(WKeyboardLayoutID, WObject)

namespace {

// The memory comes raw from WMemory and the value is assigned into it, so this suits plain
// numbers. The false argument, meaning not an array, is matched in FreeCell.
template <class T>
T* NewCell(T v) {
  T* cell = static_cast<T*>(WMemory::Allocate(sizeof(T), false));
  *cell = v;
  return cell;
}

// Takes the pointer by reference so that it ends up null, which makes a second Clear harmless.
template <class T>
void FreeCell(T*& cell) {
  if (cell) WMemory::Deallocate(cell, false);
  cell = nullptr;
}

// Both calls of the shared pattern: ask for the length, then fetch. A null string on any failure.
// The buffer keeps one zero byte beyond what the system may write, so even a binary answer
// (LOCALE_RETURN_NUMBER) without a zero byte is read no further than the buffer.
template <class Fetch>
WString FetchText(Fetch fetch) {
  WString result;
  // A null buffer of size zero asks only for the length, which for text counts the terminating
  // zero.
  int needed = fetch(nullptr, 0);
  if (needed <= 0) return result;
  char* buffer = static_cast<char*>(WMemory::Allocate(needed + 1, true));
  buffer[needed] = 0;
  int got = fetch(buffer, needed);
  if (got > 0) {
    // A text of 5 characters gives needed 6 and a buffer of 7 bytes; got is 6, so the extra zero
    // lands at index 6, behind the system's own. If the second answer is shorter, the zero moves
    // down with it.
    buffer[got < needed ? got : needed] = 0;
    result.CreateAnsi(buffer, static_cast<WULong>(-1));
  }
  WMemory::Deallocate(buffer, true);
  return result;
}

}  // namespace

// ---- WLanguageID ----------------------------------------------------------------------------

WLanguageID::WLanguageID() : value(nullptr) { Create(); }

WLanguageID::WLanguageID(const WLanguageIDType& id) : value(nullptr) { Create(id); }

WLanguageID::WLanguageID(const WPrimaryLanguageID& primary, const WSubLanguageID& sub)
    : value(nullptr) {
  Create(primary, sub);
}

// A copy has a cell of its own.
WLanguageID::WLanguageID(const WLanguageID& other) : WObject(other), value(nullptr) {
  if (other.value) value = NewCell(*other.value);
}

WLanguageID& WLanguageID::operator=(const WLanguageID& other) {
  // Without this test, assigning an object to itself would free the cell before its number is
  // read.
  if (this != &other) {
    Clear();
    if (other.value) value = NewCell(*other.value);
  }
  return *this;
}

WLanguageID::~WLanguageID() { Clear(); }

WBool WLanguageID::Create() {
  W_TRACE_SCOPE("WBool WLanguageID::Create()");
  Clear();
  value = NewCell<WLanguageIDType>(::GetSystemDefaultLangID());
  return true;
}

WBool WLanguageID::Create(const WLanguageIDType& id) {
  W_TRACE_SCOPE("WBool WLanguageID::Create(const WLanguageIDType&)");
  Clear();
  value = NewCell<WLanguageIDType>(id);
  return true;
}

WBool WLanguageID::Create(const WPrimaryLanguageID& primary, const WSubLanguageID& sub) {
  W_TRACE_SCOPE("WBool WLanguageID::Create(const WPrimaryLanguageID&, const WSubLanguageID&)");
  Clear();
  // The primary language fills the low ten bits and the sublanguage the bits above: primary 9 with
  // sublanguage 1 gives 1024 + 9, or 0x409.
  value = NewCell<WLanguageIDType>(static_cast<WLanguageIDType>(sub << 10 | primary));
  return true;
}

// Part 0 is the low ten bits, part 1 the bits above them, and other parts give the whole number.
// For 0x409 the answers are 9, 1 and 0x409.
WLanguageIDType WLanguageID::GetID(WLanguageIDPart part) const {
  W_TRACE_SCOPE("WLanguageIDType WLanguageID::GetID(WLanguageIDPart) const");
  if (!value) return 0;
  switch (part) {
    case 0:
      return *value & 0x3FF;
    case 1:
      return *value >> 10;
    default:
      return *value;
  }
}

// Can be const because it writes into the cell and leaves the pointer alone. An object without a
// cell is refused rather than given one.
WBool WLanguageID::SetID(const WPrimaryLanguageID& primary, const WSubLanguageID& sub) const {
  W_TRACE_SCOPE("WBool WLanguageID::SetID(const WPrimaryLanguageID&, const WSubLanguageID&) const");
  if (!value) return false;
  *value = static_cast<WLanguageIDType>(primary | sub << 10);
  return true;
}

void WLanguageID::Clear() {
  W_TRACE_SCOPE("void WLanguageID::Clear()");
  FreeCell(value);
}

// ---- WLocaleID ------------------------------------------------------------------------------

WLocaleID::WLocaleID() : value(nullptr) { Create(); }

WLocaleID::WLocaleID(const WULong& id) : value(nullptr) { Create(id); }

WLocaleID::WLocaleID(const WLanguageID& language, const WLocaleSortID& sort) : value(nullptr) {
  Create(language, sort);
}

WLocaleID::WLocaleID(const WLocaleID& other) : WObject(other), value(nullptr) {
  if (other.value) value = NewCell(*other.value);
}

WLocaleID& WLocaleID::operator=(const WLocaleID& other) {
  if (this != &other) {
    Clear();
    if (other.value) value = NewCell(*other.value);
  }
  return *this;
}

WLocaleID::~WLocaleID() { Clear(); }

WBool WLocaleID::Create() {
  W_TRACE_SCOPE("WBool WLocaleID::Create()");
  Clear();
  value = NewCell<WULong>(::GetSystemDefaultLCID());
  return true;
}

WBool WLocaleID::Create(const WULong& id) {
  W_TRACE_SCOPE("WBool WLocaleID::Create(const WULong&)");
  Clear();
  value = NewCell<WULong>(id);
  return true;
}

WBool WLocaleID::Create(const WLanguageID& language, const WLocaleSortID& sort) {
  W_TRACE_SCOPE("WBool WLocaleID::Create(const WLanguageID&, const WLocaleSortID&)");
  Clear();
  // Part 2 reaches the default case of GetID, so the whole language number is used. Sort 1 with
  // language 0x409 gives 0x10409; a language without a value adds zero.
  value = NewCell<WULong>(static_cast<WULong>(sort) << 16 | language.GetID(2));
  return true;
}

WULong WLocaleID::GetID() const {
  W_TRACE_SCOPE("WULong WLocaleID::GetID() const");
  return value ? *value : 0;
}

WBool WLocaleID::SetID(const WLanguageID& language, const WLocaleSortID& sort) const {
  W_TRACE_SCOPE("WBool WLocaleID::SetID(const WLanguageID&, const WLocaleSortID&) const");
  if (!value) return false;
  *value = static_cast<WULong>(sort) << 16 | language.GetID(2);
  return true;
}

WLanguageIDType WLocaleID::GetLanguageID() const {
  W_TRACE_SCOPE("WLanguageIDType WLocaleID::GetLanguageID() const");
  // The mask drops the sort number held above the low 16 bits, so 0x10409 answers 0x409.
  return value ? static_cast<WLanguageIDType>(*value & 0xFFFF) : 0;
}

WBool WLocaleID::SetThread() const {
  W_TRACE_SCOPE("WBool WLocaleID::SetThread() const");
  if (!value) return false;
  // This changes the locale of the calling thread, not of the process.
  return ::SetThreadLocale(*value) != FALSE;
}

const WString WLocaleID::GetInfo(WLocaleConst type) const {
  W_TRACE_SCOPE("const WString WLocaleID::GetInfo(WLocaleConst) const");
  if (!value) return WString();
  LCID lcid = *value;
  return FetchText(
      [lcid, type](char* buffer, int size) { return ::GetLocaleInfoA(lcid, type, buffer, size); });
}

WBool WLocaleID::SetInfo(WLocaleConst type, const WString& text) const {
  W_TRACE_SCOPE("WBool WLocaleID::SetInfo(WLocaleConst, const WString&) const");
  if (!value) return false;
  return ::SetLocaleInfoA(*value, type, text.GetAnsiText()) != FALSE;
}

const WString WLocaleID::GetFormatTime(WTimeFormat flags) const {
  W_TRACE_SCOPE("const WString WLocaleID::GetFormatTime(WTimeFormat) const");
  if (!value) return WString();
  LCID lcid = *value;
  return FetchText([lcid, flags](char* buffer, int size) {
    // The null time and null format ask for the current local time in the locale's own format, as
    // adjusted by flags. FetchText makes two calls, so each reads the clock anew; it cuts the text
    // by the second answer.
    return ::GetTimeFormatA(lcid, flags, nullptr, nullptr, buffer, size);
  });
}

const WString WLocaleID::GetFormatDate(WDateFormat flags) const {
  W_TRACE_SCOPE("const WString WLocaleID::GetFormatDate(WDateFormat) const");
  if (!value) return WString();
  LCID lcid = *value;
  return FetchText([lcid, flags](char* buffer, int size) {
    // As with the time, the nulls stand for today's date and the locale's own date format.
    return ::GetDateFormatA(lcid, flags, nullptr, nullptr, buffer, size);
  });
}

void WLocaleID::Clear() {
  W_TRACE_SCOPE("void WLocaleID::Clear()");
  FreeCell(value);
}

// ---- WKeyboardLayoutID ----------------------------------------------------------------------

WKeyboardLayoutID::WKeyboardLayoutID() {
  // id is set before Create because Create returns early, without touching id, when the layout
  // query fails.
  id.CreateAnsi("", static_cast<WULong>(-1));
  Create();
}

WKeyboardLayoutID::~WKeyboardLayoutID() { Clean(); }

WBool WKeyboardLayoutID::Create() {
  W_TRACE_SCOPE("WBool WKeyboardLayoutID::Create()");
  char name[KL_NAMELENGTH + 1] = {0};
  // The query fills a local buffer before Clean runs, so a failure keeps the earlier name.
  if (!::GetKeyboardLayoutNameA(name)) return false;
  name[KL_NAMELENGTH] = 0;
  Clean();
  id.CreateAnsi(name, static_cast<WULong>(-1));
  return true;
}

WString WKeyboardLayoutID::GetID() {
  W_TRACE_SCOPE("WString WKeyboardLayoutID::GetID()");
  return WString(id);
}

void WKeyboardLayoutID::Clean() {
  W_TRACE_SCOPE("void WKeyboardLayoutID::Clean()");
  id.CreateAnsi("", static_cast<WULong>(-1));
}
