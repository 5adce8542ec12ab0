/*
 * Supplies the root class with its run-time identity and its memory. Class names are turned into
 * atoms, and the instance and derivation tests compare those numbers rather than the text. Every
 * form of new and delete goes through WMemory, so objects carry its heap header.
 */
#include <vexmol/wmemory.hpp>
#include <vexmol/wobject.hpp>

// The atom table gives equal names the same number, ignoring case. Zero means a null name or a
// failed call.
WClassID WGetClassID(const char* name) {
  if (!name) return 0;
  ATOM atom = ::AddAtomA(name);
  return static_cast<WClassID>(atom) & 0xFFFF;
}

WObject::~WObject() { _verification = WOBJECT_DESTROYED; }

static WClassID vx_classid_cache_WObject = 0;
WClassID WObject::ClassID() {
  // Zero marks an id not yet known, so a failed lookup is tried again at the next call.
  if (vx_classid_cache_WObject == 0) vx_classid_cache_WObject = WGetClassID("WObject");
  return vx_classid_cache_WObject;
}
const char* WObject::GetClassNameA() const { return "WObject"; }
WClassID WObject::GetClassID() const { return WObject::ClassID(); }
// Zero is refused because two failed lookups would otherwise compare equal.
WBool WObject::IsInstanceOf(WClassID id) const { return id != 0 && id == WObject::ClassID(); }
WBool WObject::IsInstanceOf(const char* name) const { return IsInstanceOf(WGetClassID(name)); }
WBool WObject::IsDerivedFrom(WClassID id) const { return id != 0 && id == WObject::ClassID(); }
WBool WObject::IsDerivedFrom(const char* name) const { return IsDerivedFrom(WGetClassID(name)); }

void* WObject::GetInterface(const char*) const { return const_cast<WObject*>(this); }

int WObject::CompareToSelf(const WObject& other) const {
  long diff = reinterpret_cast<const char*>(this) - reinterpret_cast<const char*>(&other);
  return static_cast<int>(diff / static_cast<long>(sizeof(WObject)));
}

void* WObject::operator new(unsigned int size) { return WMemory::Allocate(size, false); }
void* WObject::operator new(unsigned int size, const char* file, const char* function,
                            unsigned long line) {
  return WMemory::Allocate(size, false, file, function, line);
}
void* WObject::operator new[](unsigned int size) { return WMemory::Allocate(size, true); }
void* WObject::operator new[](unsigned int size, const char* file, const char* function,
                              unsigned long line) {
  return WMemory::Allocate(size, true, file, function, line);
}
void WObject::operator delete(void* p) { WMemory::Deallocate(p, false); }
void WObject::operator delete[](void* p) { WMemory::Deallocate(p, true); }
// The language calls this form when a constructor throws after the matching new with file and
// line; an ordinary delete uses the plain form.
void WObject::operator delete(void* p, const char*, const char*, unsigned long) {
  WMemory::Deallocate(p, false);
}
void WObject::operator delete[](void* p, const char*, const char*, unsigned long) {
  WMemory::Deallocate(p, true);
}
