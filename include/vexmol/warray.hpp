// Value arrays: a one-pointer handle on shared, reference-counted storage. Copies share the
// storage; every change first makes it private (copy on write).
#pragma once
#include "wcolor.hpp"
#include "wgeometry.hpp"
#include "wrefobj.hpp"

class WString;
class WResourceID;
class WBitmap;
class WToolbarItemInfo;

template <class T>
class WArrayReference : public WReferenceObject {
 public:
  // count = size = n, with n new elements.
  WArrayReference(WUInt n);
  virtual ~WArrayReference();

  // New storage of n elements holding one reference.
  static WArrayReference<T>* Allocate(WUInt n);
  // New storage of n elements (n < 0: this one's size), the first elements copied.
  WArrayReference<T>* MakeCopy(int n);

  T* elements;
  int count;
  int size;

 private:
  WArrayReference(const WArrayReference&) = delete;
  WArrayReference& operator=(const WArrayReference&) = delete;
};

// Element access does not test the index: it must lie in 0 to GetCount() - 1.
template <class T>
class WArray {
 public:
  WArray();
  WArray(const T& value);
  WArray(const WArray<T>& other);
  ~WArray();

  // Shrinking sole-held storage only lowers the count; otherwise exact new storage of n.
  WBool SetCount(int n);
  int GetCount() const;
  int GetSize() const;

  const T& operator[](int index) const;
  T& operator[](int index);
  operator const T&() const;
  operator T&();

  // Replaces the storage by one element holding value.
  WArray<T>& operator=(const T& value);
  WArray<T>& operator=(const WArray<T>& other);

  // Private storage of n elements (n < 0: the current count), for writing them directly.
  T* Lock(int n);
  void Unlock();

 private:
  T& Writable(int index);

  WArrayReference<T>* _reference;
};

typedef WArray<int> WIntArray;
typedef WArray<long> WLongArray;
typedef WArray<unsigned long> WULongArray;
typedef WArray<WColor> WColorArray;
typedef WArray<WBitmap> WBitmapArray;
typedef WArray<WResourceID> WResourceIDArray;
typedef WArray<WToolbarItemInfo> WToolbarItemInfoArray;

// The element types the library instantiates and exports. An element type joins with one
// entry here; warray.cpp must see its complete class.
#define VX_ARRAY_INSTANCES(X) \
  X(int)                      \
  X(long)                     \
  X(unsigned long)            \
  X(bool)                     \
  X(WPoint)                   \
  X(WColor)                   \
  X(WString)                  \
  X(WResourceID)              \
  X(WToolbarItemInfo)         \
  X(WBitmap)

#define VX_ARRAY_EXTERN(T)                            \
  extern template class VXM_API WArrayReference<T>; \
  extern template class VXM_API WArray<T>;
VX_ARRAY_INSTANCES(VX_ARRAY_EXTERN)
#undef VX_ARRAY_EXTERN
