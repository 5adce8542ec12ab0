/*
 * Keeps a resource id in one pointer-sized value, either a 16-bit integer or a pointer to a heap
 * copy of a name, told apart by size. Copying and assignment go through the Create overloads,
 * which call Clear to free a held name before the new value is stored. The destructor calls Clear
 * too, so each object owns its name and copies share no memory.
 */
#include <vexmol/wmemory.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wtrace.hpp>

#include <string.h>

W_CLASS_IMPLEMENT(WResourceID, WObject)

namespace {
inline bool IsName(ULONG_PTR value) { return value > 0xFFFF; }
}  // namespace

// Keeping the low 16 bits means an integer can never pass for a name: 0x12345 is stored as 0x2345.
WResourceID::WResourceID(int id) : _id(static_cast<ULONG_PTR>(id) & 0xFFFF) {}

// _id must be 0 before Create runs, because Create calls Clear, which would take a leftover value
// above 0xFFFF for a name and free it.
WResourceID::WResourceID(const char* name) : _id(0) { Create(name); }

WResourceID::WResourceID(const WResourceID& other) : WObject(other), _id(0) { Create(other); }

WResourceID& WResourceID::operator=(const WResourceID& other) {
  Create(other);
  return *this;
}

WResourceID::~WResourceID() {
  W_TRACE_SCOPE("WResourceID::~WResourceID()");
  Clear();
}

WBool WResourceID::Create(int id) {
  Clear();
  _id = static_cast<ULONG_PTR>(id) & 0xFFFF;
  return true;
}

WBool WResourceID::Create(const char* name) {
  W_TRACE_SCOPE("WBool WResourceID::Create(const char*)");
  // The pointer may be an integer in disguise, as MAKEINTRESOURCE makes; strlen must not read it.
  if (name && !IsName(reinterpret_cast<ULONG_PTR>(name)))
    return Create(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
  // Copy before freeing: the name may be this object's own.
  char* copy = nullptr;
  if (name) {
    size_t size = ::strlen(name) + 1;
    copy = static_cast<char*>(WMemory::Allocate(static_cast<WULong>(size), true));
    ::memcpy(copy, name, size);
  }
  Clear();
  if (copy) _id = reinterpret_cast<ULONG_PTR>(copy);
  return _id != 0;
}

WBool WResourceID::Create(const WResourceID& other) {
  W_TRACE_SCOPE("WBool WResourceID::Create(const WResourceID&)");
  if (&other == this) return _id != 0;
  if (!IsName(other._id)) return Create(static_cast<int>(other._id));
  return Create(reinterpret_cast<const char*>(other._id));
}

const char* WResourceID::GetID() const {
  W_TRACE_SCOPE("const char* WResourceID::GetID() const");
  return reinterpret_cast<const char*>(_id);
}

WInt WResourceID::GetIDAsInt() const {
  W_TRACE_SCOPE("WInt WResourceID::GetIDAsInt() const");
  return static_cast<WInt>(_id);
}

void WResourceID::Clear() {
  W_TRACE_SCOPE("void WResourceID::Clear()");
  if (IsName(_id)) {
    char* name = reinterpret_cast<char*>(_id);
    _id = 0;
    WMemory::Deallocate(name, true);
  }
}
