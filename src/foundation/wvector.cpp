#include <vexmol/wmemory.hpp>
#include <vexmol/wsemaphr.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wvector.hpp>

#include <stdlib.h>

#include "vxinternal.hpp"

namespace {

// The module lock serialises making and destroying the locks of WMTVectorBase objects. It is
// made on first use, so a vector may be built at any start-up level, and the level-41
// initialiser makes it before the string statics (level 42).
enum { kNone = 0, kMaking = 1, kReady = 2 };
CRITICAL_SECTION g_moduleLock;
volatile LONG g_moduleLockState = kNone;

CRITICAL_SECTION* ModuleLock() {
  if (g_moduleLockState != kReady) {
    if (::InterlockedCompareExchange(&g_moduleLockState, kMaking, kNone) == kNone) {
      ::InitializeCriticalSection(&g_moduleLock);
      ::InterlockedExchange(&g_moduleLockState, kReady);
    } else {
      while (g_moduleLockState != kReady) ::Sleep(0);
    }
  }
  return &g_moduleLock;
}

struct ModuleLockScope {
  ModuleLockScope() { ::EnterCriticalSection(ModuleLock()); }
  ~ModuleLockScope() { ::LeaveCriticalSection(&g_moduleLock); }
};

struct WVectorStaticInit {
  WVectorStaticInit() { ModuleLock(); }
};
WVectorStaticInit g_vectorStaticInit VX_INIT_LEVEL(41);

// The comparators of the sort and search in progress. Both run under the default critical
// section, so only the owning thread can reach these; a comparator that itself sorts or
// searches on the same thread nests, and each call restores the comparator it found.
int (*g_sortCompare)(const void*, const void*) = nullptr;
int (*g_searchCompare)(const WObject*, void*) = nullptr;

// The run-time passes the addresses of two storage slots.
int SortThunk(const void* a, const void* b) {
  return g_sortCompare(*static_cast<WObject* const*>(a), *static_cast<WObject* const*>(b));
}

// The run-time passes the key first, then the address of a slot.
int SearchThunk(const void* key, const void* slot) {
  return g_searchCompare(*static_cast<WObject* const*>(slot), const_cast<void*>(key));
}

}  // namespace

// ---- WVectorBase ----------------------------------------------------------------------------

WVectorBase::WVectorBase(WBool ownsObjects)
    : _elements(nullptr), _count(0), _capacity(0), _ownsObjects(ownsObjects) {}

WVectorBase::~WVectorBase() { WVectorBase::Clear(_ownsObjects); }

WBool WVectorBase::Grow(int n) {
  W_TRACE_SCOPE("WBool WVectorBase::Grow(int)");
  if (n == 0) n = 10;
  if (n < 0 || n > 0x3FFFFFFF - _capacity) return false;
  WULong slots = static_cast<WULong>(_capacity) + static_cast<WULong>(n);
  // A first allocation that fails would end the process; start from a small block and grow
  // it, so that a size the heap refuses only answers false.
  WObject** storage = _elements;
  if (!storage) storage = static_cast<WObject**>(WMemory::Allocate(sizeof(WObject*), true));
  WObject** grown =
      static_cast<WObject**>(WMemory::Reallocate(storage, slots * sizeof(WObject*), true));
  if (!grown) {
    if (!_elements) WMemory::Deallocate(storage, true);
    return false;
  }
  _elements = grown;
  _capacity += n;
  return true;
}

int WVectorBase::Append(WObject* object) {
  W_TRACE_SCOPE("int WVectorBase::Append(WObject*)");
  if (_count == _capacity && !Grow(10)) return -1;
  if (!_elements || _count >= _capacity) return -1;
  _elements[_count] = object;
  return _count++;
}

WObject* WVectorBase::operator[](int index) const {
  if (!_elements || index < 0 || index >= _count) return nullptr;
  return _elements[index];
}

void WVectorBase::Clear(WBool deleteObjects) {
  W_TRACE_SCOPE("void WVectorBase::Clear(WBool)");
  if (deleteObjects) {
    // An element's destructor may remove itself (or a later element) from this vector, or
    // append to it: take each element out of its slot before deleting it and re-read the
    // storage and the count after every deletion.
    for (int i = 0; _elements && i < _count; ++i) {
      WObject* object = _elements[i];
      if (!object) continue;
      _elements[i] = nullptr;
      delete object;
    }
  }
  WObject** storage = _elements;
  _elements = nullptr;
  _count = 0;
  _capacity = 0;
  if (storage) WMemory::Deallocate(storage, true);
}

WObject* WVectorBase::RemoveAt(int index) {
  W_TRACE_SCOPE("WObject* WVectorBase::RemoveAt(int)");
  if (!_elements) return nullptr;
  if (index < 0) index += _count;
  if (index < 0 || index >= _count) return nullptr;
  WObject* removed = _elements[index];
  for (int i = index + 1; i < _count; ++i) _elements[i - 1] = _elements[i];
  --_count;
  return removed;
}

WObject* WVectorBase::Remove(WObject* object) {
  W_TRACE_SCOPE("WObject* WVectorBase::Remove(WObject*)");
  if (!object || !_elements || _count == 0) return nullptr;
  for (int i = 0; i < _count; ++i) {
    if (Equal(_elements[i], object)) return WVectorBase::RemoveAt(i);
  }
  return nullptr;
}

int WVectorBase::Index(WObject* object) const {
  W_TRACE_SCOPE("int WVectorBase::Index(WObject*) const");
  if (!object || !_elements || _count == 0) return -1;
  for (int i = 0; i < _count; ++i) {
    if (Equal(_elements[i], object)) return i;
  }
  return -1;
}

int WVectorBase::Insert(int index, WObject* object) {
  W_TRACE_SCOPE("int WVectorBase::Insert(int, WObject*)");
  if (_count == _capacity) Grow(10);
  if (!_elements || _count >= _capacity || index < 0 || index > _count) return -1;
  for (int i = _count; i > index; --i) _elements[i] = _elements[i - 1];
  _elements[index] = object;
  ++_count;
  return index;
}

void WVectorBase::DoSort(int (*compare)(const void*, const void*)) {
  W_TRACE_SCOPE("void WVectorBase::DoSort(int (*)(const void*, const void*))");
  if (!compare || !_elements || _count < 1) return;
  WCriticalSection& lock = WCriticalSection::GetDefaultCriticalSection();
  lock.Lock();
  int (*outer)(const void*, const void*) = g_sortCompare;
  g_sortCompare = compare;
  ::qsort(_elements, static_cast<size_t>(_count), sizeof(WObject*), SortThunk);
  g_sortCompare = outer;
  lock.Unlock();
}

void WVectorBase::DoIterate(WBool (*visit)(const WObject*, void*), void* data) {
  W_TRACE_SCOPE("void WVectorBase::DoIterate(WBool (*)(const WObject*, void*), void*)");
  if (!visit) return;
  for (int i = 0; _elements && i < _count; ++i) {
    if (!visit(_elements[i], data)) break;
  }
}

WObject* WVectorBase::DoBSearch(int (*compare)(const WObject*, void*), void* key) {
  W_TRACE_SCOPE("WObject* WVectorBase::DoBSearch(int (*)(const WObject*, void*), void*)");
  if (!compare || !_elements || _count < 1) return nullptr;
  WCriticalSection& lock = WCriticalSection::GetDefaultCriticalSection();
  lock.Lock();
  int (*outer)(const WObject*, void*) = g_searchCompare;
  g_searchCompare = compare;
  void* slot = ::bsearch(key, _elements, static_cast<size_t>(_count), sizeof(WObject*),
                         SearchThunk);
  g_searchCompare = outer;
  lock.Unlock();
  return slot ? *static_cast<WObject**>(slot) : nullptr;
}

WBool WVectorBase::Equal(const WObject* a, const WObject* b) const {
  if (!a || !b) return a == b;
  return a->CompareToSelf(*b) == 0;
}

// ---- WMTVectorBase --------------------------------------------------------------------------

WMTVectorBase::WMTVectorBase(WBool ownsObjects) : WVectorBase(ownsObjects), _lock(nullptr) {
  ModuleLockScope scope;
  _lock = new WCriticalSection();
}

WMTVectorBase::~WMTVectorBase() {
  ModuleLockScope scope;
  WMTVectorBase::Clear(_ownsObjects);
  WCriticalSection* lock = _lock;
  _lock = nullptr;
  delete lock;
}

WBool WMTVectorBase::Lock() const { return _lock ? _lock->Lock() : false; }
WBool WMTVectorBase::Unlock() const { return _lock ? _lock->Unlock() : false; }

int WMTVectorBase::Append(WObject* object) {
  if (!Lock()) return -1;
  int result = WVectorBase::Append(object);
  Unlock();
  return result;
}

WObject* WMTVectorBase::operator[](int index) const {
  if (!Lock()) return nullptr;
  WObject* result = WVectorBase::operator[](index);
  Unlock();
  return result;
}

void WMTVectorBase::Clear(WBool deleteObjects) {
  if (!Lock()) return;
  WVectorBase::Clear(deleteObjects);
  Unlock();
}

WObject* WMTVectorBase::RemoveAt(int index) {
  if (!Lock()) return nullptr;
  WObject* result = WVectorBase::RemoveAt(index);
  Unlock();
  return result;
}

WObject* WMTVectorBase::Remove(WObject* object) {
  if (!Lock()) return nullptr;
  WObject* result = WVectorBase::Remove(object);
  Unlock();
  return result;
}

int WMTVectorBase::Index(WObject* object) const {
  if (!Lock()) return -1;
  int result = WVectorBase::Index(object);
  Unlock();
  return result;
}

int WMTVectorBase::Insert(int index, WObject* object) {
  if (!Lock()) return -1;
  int result = WVectorBase::Insert(index, object);
  Unlock();
  return result;
}

WBool WMTVectorBase::Equal(const WObject* a, const WObject* b) const {
  return WVectorBase::Equal(a, b);
}
