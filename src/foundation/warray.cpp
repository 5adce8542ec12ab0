/*
 * Implements a reference-counted array whose storage is shared between copies and duplicated when
 * a sharer is about to write. A WArray holds one reference to a WArrayReference, which owns the
 * elements; copying or assigning an array passes references, while the non-const accessors,
 * SetCount and Lock go through MakeCopy when the storage is shared. MakeCopy constructs fresh
 * elements and then fills them through CopyElement, which picks the copying call at compile time.
 * Storage keeps two numbers: size elements are constructed, and count of them are in use.
 */
#include <vexmol/warray.hpp>
#include <vexmol/wbitmap.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wstring.hpp>
#include <vexmol/wtoolbar.hpp>
#include <vexmol/wtrace.hpp>

#include <new>
#include <type_traits>
#include <utility>

namespace {

// Turns a list of types into void, so an ill-formed Create call drops the specialisation that
// names it instead of stopping the compilation.
template <class...>
struct Void {
  typedef void type;
};

// Copies made with Create(from, 0, 0) (bitmaps share), else Create(from) (resource ids copy
// their name, strings share their text), else assignment.
template <class T, class = void>
struct HasCreate3 : std::false_type {};
template <class T>
struct HasCreate3<T, typename Void<decltype(std::declval<T&>().Create(
                         std::declval<const T&>(), 0u, 0u))>::type> : std::true_type {};

template <class T, class = void>
struct HasCreate1 : std::false_type {};
template <class T>
struct HasCreate1<T, typename Void<decltype(std::declval<T&>().Create(
                         std::declval<const T&>()))>::type> : std::true_type {};

template <class T>
void CopyElement(T& to, const T& from) {
  // The three-argument form is tested first, so a type offering both uses it; if constexpr
  // discards the calls that a type lacks.
  if constexpr (HasCreate3<T>::value)
    to.Create(from, 0u, 0u);
  else if constexpr (HasCreate1<T>::value)
    to.Create(from);
  else
    to = from;
}

// New elements: the default constructor (scalars stay uninitialised); resource ids take 0.
template <class T>
void ConstructElement(T* place) {
  ::new (static_cast<void*>(place)) T;
}
template <>
void ConstructElement<WResourceID>(WResourceID* place) {
  ::new (static_cast<void*>(place)) WResourceID(0);
}

}  // namespace

template <class T>
WArrayReference<T>::WArrayReference(WUInt n)
    : elements(nullptr), count(static_cast<int>(n)), size(static_cast<int>(n)) {
  W_TRACE_SCOPE("WArrayReference<T>::WArrayReference(WUInt)");
  if (n == 0) return;
  // A request beyond the address space is exhausted memory.
  if (n > 0x7FFFFFFFUL / sizeof(T)) WMemory::OutOfMemory(0xFFFFFFFFUL);
  elements = static_cast<T*>(WMemory::Allocate(static_cast<WULong>(n * sizeof(T)), true));
  for (WUInt i = 0; i < n; ++i) ConstructElement(elements + i);
}

template <class T>
WArrayReference<T>::~WArrayReference() {
  W_TRACE_SCOPE("WArrayReference<T>::~WArrayReference()");
  if (elements) {
    // Runs to size, not count: after SetCount(2) on storage of five, all five elements are still
    // constructed.
    for (int i = 0; i < size; ++i) elements[i].~T();
    WMemory::Deallocate(elements, true);
  }
  elements = nullptr;
  count = size = 0;
}

template <class T>
WArrayReference<T>* WArrayReference<T>::Allocate(WUInt n) {
  WArrayReference<T>* storage = new WArrayReference<T>(n);
  // The caller receives the storage with one reference already taken and gives it back with
  // Unreference.
  storage->Reference();
  return storage;
}

template <class T>
WArrayReference<T>* WArrayReference<T>::MakeCopy(int n) {
  W_TRACE_SCOPE("WArrayReference<T>* WArrayReference<T>::MakeCopy(int)");
  if (n < 0) n = size;
  WArrayReference<T>* copy = Allocate(static_cast<WUInt>(n));
  // Goes by size, so elements hidden by a smaller count are copied too: with size 5 and count 2,
  // MakeCopy(8) copies five and leaves three as constructed.
  int copied = size < n ? size : n;
  for (int i = 0; i < copied; ++i) CopyElement(copy->elements[i], elements[i]);
  return copy;
}

template <class T>
WArray<T>::WArray() : _reference(WArrayReference<T>::Allocate(0)) {}

template <class T>
WArray<T>::WArray(const T& value) : _reference(WArrayReference<T>::Allocate(1)) {
  CopyElement(_reference->elements[0], value);
}

template <class T>
WArray<T>::WArray(const WArray<T>& other) : _reference(other._reference) {
  _reference->Reference();
}

template <class T>
WArray<T>::~WArray() {
  if (_reference) _reference->Unreference();
  _reference = nullptr;
}

template <class T>
WBool WArray<T>::SetCount(int n) {
  W_TRACE_SCOPE("WBool WArray<T>::SetCount(int)");
  if (n < 0) return false;
  // Sole ownership and enough room need no new storage. With size 5, SetCount(3) just lowers
  // count, and a later SetCount(5) shows the old last two elements again.
  if (n <= _reference->size && _reference->GetReferenceCount() == 1) {
    _reference->count = n;
    return true;
  }
  WArrayReference<T>* old = _reference;
  _reference = old->MakeCopy(n);
  old->Unreference();
  return true;
}

template <class T>
int WArray<T>::GetCount() const {
  return _reference->count;
}

template <class T>
int WArray<T>::GetSize() const {
  return _reference->size;
}

template <class T>
T& WArray<T>::Writable(int index) {
  // Separates this array from its sharers before a write. The index is not checked, and the copy
  // holds count elements, so the index must be below count.
  if (_reference->GetReferenceCount() > 1) {
    WArrayReference<T>* old = _reference;
    _reference = old->MakeCopy(old->count);
    old->Unreference();
  }
  return _reference->elements[index];
}

template <class T>
const T& WArray<T>::operator[](int index) const {
  return _reference->elements[index];
}

// Picked for a non-const array even when the caller only reads, so it can trigger a copy. The
// reference refers to the current storage and does not outlive it.
template <class T>
T& WArray<T>::operator[](int index) {
  return Writable(index);
}

template <class T>
WArray<T>::operator const T&() const {
  // Needs at least one element, since storage made for zero elements has a null pointer here.
  return _reference->elements[0];
}

template <class T>
WArray<T>::operator T&() {
  return Writable(0);
}

template <class T>
WArray<T>& WArray<T>::operator=(const T& value) {
  W_TRACE_SCOPE("WArray<T>& WArray<T>::operator=(const T&)");
  // Copy the value before the old storage goes: it may be one of its elements.
  WArrayReference<T>* storage = WArrayReference<T>::Allocate(1);
  CopyElement(storage->elements[0], value);
  WArrayReference<T>* old = _reference;
  _reference = storage;
  old->Unreference();
  return *this;
}

template <class T>
WArray<T>& WArray<T>::operator=(const WArray<T>& other) {
  if (&other == this) return *this;
  WArrayReference<T>* old = _reference;
  other._reference->Reference();
  _reference = other._reference;
  old->Unreference();
  return *this;
}

template <class T>
T* WArray<T>::Lock(int n) {
  W_TRACE_SCOPE("T* WArray<T>::Lock(int)");
  // A negative n keeps the current count. The pointer leads into storage held by this array alone
  // at this moment; if the array is copied later, writes through the pointer show in both.
  if (n < 0) n = _reference->count;
  if (n <= _reference->size && _reference->GetReferenceCount() == 1) {
    _reference->count = n;
  } else {
    WArrayReference<T>* old = _reference;
    _reference = old->MakeCopy(n);
    old->Unreference();
  }
  return _reference->elements;
}

template <class T>
void WArray<T>::Unlock() {}

#define VX_ARRAY_INSTANTIATE(T)               \
  template class WArrayReference<T>; \
  template class WArray<T>;
// The member functions are defined in this source, so an element type has to be in this list for
// its array code to be generated here.
VX_ARRAY_INSTANCES(VX_ARRAY_INSTANTIATE)
