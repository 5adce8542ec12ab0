// String-table loading, resource strings, constant strings and the numeric readers.
#include <vexmol/wapplication.hpp>
#include <vexmol/wmodule.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wtrace.hpp>

#include <errno.h>
#include <stdlib.h>
#include <wchar.h>

#include "foundation/wstrint.hpp"

W_CLASS_IMPLEMENT(WResourceString, WString)
W_CLASS_IMPLEMENT(WConstantString, WString)

namespace {

// Serves as a marker by its address, not its characters: _text pointing here means that the entry
// has still to be loaded.
const char kNotLoaded[] = "(Not yet loaded)";
const WULong kLoadBufferSize = 4096;

// Falls back to the executable when the module is null or has no handle, so callers may pass a
// null module.
HINSTANCE InstanceOf(const WModule* module) {
  if (module && module->GetHandle()) return module->GetHandle();
  return vxstr::ExecutableInstance();
}

// String-table entries have integer ids; a name never names one.
WBool StringTableId(const WResourceID& id, UINT* value) {
  // A name's pointer is above 0xFFFF, or turns negative when cast to a signed integer, so both
  // tests are needed to turn names away.
  WInt raw = id.GetIDAsInt();
  if (raw < 0 || raw > 0xFFFF) return false;
  *value = static_cast<UINT>(raw);
  return true;
}

}  // namespace

const char* vxstr::NotLoadedMarker() { return kNotLoaded; }

HINSTANCE vxstr::ExecutableInstance() {
  const WModule* exe = WApplication::GetExecutableModule();
  if (exe && exe->GetHandle()) return exe->GetHandle();
  return ::GetModuleHandleA(nullptr);
}

// ---- string-table loading -------------------------------------------------------------------

WBool WString::Create(const WResourceID& id, const WModule* module) {
  W_TRACE_SCOPE("WBool WString::Create(const WResourceID&, const WModule*)");
  VexmolPerThreadData* record = WGetPerThreadData();
  WByte* buffer = record ? record->AllocReadBuffer(kLoadBufferSize) : nullptr;
  // Without a scratch buffer the string keeps what it had; PrepareForRead relies on this to notice
  // that nothing was loaded.
  if (!buffer) return false;
  char* text = reinterpret_cast<char*>(buffer);
  text[0] = 0;
  UINT entry = 0;
  if (StringTableId(id, &entry)) {
    // Entries longer than 4095 characters are cut there to leave room for the terminator. A
    // missing entry, like an id out of range, goes on to CreateAnsi as empty text and is not
    // reported as a failure here.
    int loaded = ::LoadStringA(InstanceOf(module), entry, text, static_cast<int>(kLoadBufferSize));
    if (loaded <= 0) text[0] = 0;
  }
  text[kLoadBufferSize - 1] = 0;
  SetDirty(true);
  return CreateAnsi(text, vxstr::kWhole);
}

WBool WString::LoadStringA(const WResourceID& id, char* buffer, WULong size,
                           const WModule* module) {
  W_TRACE_SCOPE("WBool WString::LoadStringA(const WResourceID&, char*, WULong, const WModule*)");
  if (!buffer || size == 0) return false;
  buffer[0] = 0;
  UINT entry = 0;
  if (!StringTableId(id, &entry)) return false;
  // The system call takes a signed count: a size of 0x80000000 would turn negative in the cast, so
  // it is held to 0x7FFFFFFF.
  int limit = size > 0x7FFFFFFFUL ? 0x7FFFFFFF : static_cast<int>(size);
  // The global qualifier is needed, since the plain name would find this member function instead
  // of the system call.
  int loaded = ::LoadStringA(InstanceOf(module), entry, buffer, limit);
  if (loaded <= 0) {
    buffer[0] = 0;
    return false;
  }
  return true;
}

// ---- WResourceString ------------------------------------------------------------------------

WResourceString::WResourceString(const WResourceID& id, const WModule* module)
    : WString(), _resourceId(id.GetIDAsInt()), _instance(InstanceOf(module)) {
  _text = kNotLoaded;
}

WResourceString::WResourceString(const WResourceString& other)
    : WString(), _resourceId(0), _instance(nullptr) {
  *this = other;
}

WResourceString& WResourceString::operator=(const WResourceString& other) {
  W_TRACE_SCOPE("WResourceString& WResourceString::operator=(const WResourceString&)");
  if (&other == this) return *this;
  // An unloaded source is recognised without reading it, so copying does not force a load; both
  // strings then load the entry separately.
  if (!other._reference && other._text == kNotLoaded) {
    // Any text held now is let go, so the next read loads the other's entry.
    Clear();
    _resourceId = other._resourceId;
    _instance = other._instance;
    _text = kNotLoaded;
  } else {
    // Text taken from a loaded source no longer depends on a table entry, so the id and instance
    // are dropped.
    _resourceId = 0;
    _instance = nullptr;
    Create(other, false);
  }
  return *this;
}

WResourceString::~WResourceString() {
  _resourceId = 0;
  _instance = nullptr;
  _text = nullptr;
}

// Loads the entry on the first read and returns at once on later ones. It is const because readers
// are const, hence the cast. The id and instance are copied to locals before the fields are
// zeroed, since Create needs the id and a failed load needs both back.
WBool WResourceString::PrepareForRead() const {
  if (_reference || _text != kNotLoaded) return true;
  W_TRACE_SCOPE("WBool WResourceString::PrepareForRead() const");
  WResourceString* self = const_cast<WResourceString*>(this);
  WModule module;
  module.Load(static_cast<WModuleHandle>(_instance));
  WResourceID id(_resourceId);
  WInt savedId = _resourceId;
  HINSTANCE savedInstance = _instance;
  self->_resourceId = 0;
  self->_instance = nullptr;
  WBool loaded = self->WString::Create(id, &module);
  // The marker is tested as well as the result: the entry is put back only if the string still
  // holds no text of its own.
  if (!loaded && !_reference && _text == kNotLoaded) {
    // Not loaded after all (no scratch buffer): keep the entry for the next read.
    self->_resourceId = savedId;
    self->_instance = savedInstance;
  }
  return loaded;
}

// ---- WConstantString ------------------------------------------------------------------------

WConstantString::WConstantString(const char* text) : WString() { _text = text; }

WConstantString::WConstantString(const WConstantString& other) : WString() { *this = other; }

WConstantString& WConstantString::operator=(const WConstantString& other) {
  W_TRACE_SCOPE("WConstantString& WConstantString::operator=(const WConstantString&)");
  if (&other == this) return *this;
  // Clearing first is harmless even when both strings share one counted buffer, because the other
  // string still holds its own reference.
  Clear();
  if (other._reference) {
    other._reference->Reference();
    _reference = other._reference;
    _text = _reference->current->data;
  } else {
    // Only the pointer is taken, so the characters must outlive this copy as well as the source.
    _text = other._text;
  }
  return *this;
}

WConstantString::~WConstantString() { _text = nullptr; }

// ---- numeric readers ------------------------------------------------------------------------

WLong WString::GetLong(WBool* ok) const {
  W_TRACE_SCOPE("WLong WString::GetLong(WBool*) const");
  errno = 0;
  if (ok) *ok = false;
  // A string that cannot be loaded gives 0 with ok left false, which sets it apart from a real 0.
  if (!PrepareForRead()) return 0;
  WLong value;
  if (GetType() == WStringTypeUnicode) {
    const wchar_t* text = GetUnicodeText();
    // Cleared again because preparing or converting the text may have set errno, which would then
    // be taken for the reader's own error.
    errno = 0;
    // Base 0 lets the prefix choose: "0x1F" gives 31, "010" gives 8 and "10" gives 10. No end
    // pointer is kept, so "12abc" gives 12 and text without digits gives 0, both with ok true.
    value = ::wcstol(text, nullptr, 0);
  } else {
    const char* text = GetAnsiText();
    errno = 0;
    value = ::strtol(text, nullptr, 0);
  }
  // Wine's run-time sets EILSEQ when a byte above 0x7F follows the digits, where the number
  // read is whole: only ERANGE is a failed read.
  if (errno != ERANGE && ok) *ok = true;
  return value;
}

// Reads as GetLong does, but unsigned. A leading minus is accepted and wraps, so "-1" gives the
// largest value with ok true; a number too large gives that same value with ok false.
WULong WString::GetULong(WBool* ok) const {
  W_TRACE_SCOPE("WULong WString::GetULong(WBool*) const");
  errno = 0;
  if (ok) *ok = false;
  if (!PrepareForRead()) return 0;
  WULong value;
  if (GetType() == WStringTypeUnicode) {
    const wchar_t* text = GetUnicodeText();
    errno = 0;
    value = ::wcstoul(text, nullptr, 0);
  } else {
    const char* text = GetAnsiText();
    errno = 0;
    value = ::strtoul(text, nullptr, 0);
  }
  if (errno != ERANGE && ok) *ok = true;  // EILSEQ as in GetLong
  return value;
}

// Follows the steps of GetLong for floating point; a number too large comes back as an infinity
// with ok false.
double WString::GetDouble(WBool* ok) const {
  W_TRACE_SCOPE("double WString::GetDouble(WBool*) const");
  errno = 0;
  if (ok) *ok = false;
  if (!PrepareForRead()) return 0;
  double value;
  if (GetType() == WStringTypeUnicode) {
    const wchar_t* text = GetUnicodeText();
    errno = 0;
    value = ::wcstod(text, nullptr);
  } else {
    const char* text = GetAnsiText();
    errno = 0;
    value = ::strtod(text, nullptr);
  }
  if (errno != ERANGE && ok) *ok = true;  // EILSEQ as in GetLong
  return value;
}
