// Growable vectors of WObject pointers, optionally owning their elements, and the variant
// with a lock of its own for vectors shared by threads.
#pragma once
#include "wobject.hpp"

#include <type_traits>
#include <utility>

class WCriticalSection;

class VXM_API WVectorBase {
 public:
  WVectorBase(WBool ownsObjects = false);
  virtual ~WVectorBase();

  virtual int Append(WObject* object);
  virtual void Clear(WBool deleteObjects);
  virtual int Index(WObject* object) const;
  virtual int Insert(int index, WObject* object);
  virtual WObject* Remove(WObject* object);
  virtual WObject* RemoveAt(int index);
  // The comparator receives the two element pointers.
  virtual void DoSort(int (*compare)(const void*, const void*));
  // Stops after the first visit that answers false.
  virtual void DoIterate(WBool (*visit)(const WObject*, void*), void* data);
  // Over sorted elements; the comparator receives (element, key). Answers the matching
  // element, or null.
  virtual WObject* DoBSearch(int (*compare)(const WObject*, void*), void* key);
  virtual WBool Equal(const WObject* a, const WObject* b) const;

  // Adds n slots (0 means 10); false and no change when the storage cannot grow.
  WBool Grow(int n);
  WObject* operator[](int index) const;

  int GetCount() const { return _count; }
  int GetCapacity() const { return _capacity; }

 protected:
  WObject** _elements;
  int _count;
  int _capacity;
  WBool _ownsObjects;

 private:
  WVectorBase(const WVectorBase&) = delete;
  WVectorBase& operator=(const WVectorBase&) = delete;
};

// Takes its own lock around every operation; bracket a sequence with Lock and Unlock.
class VXM_API WMTVectorBase : public WVectorBase {
 public:
  WMTVectorBase(WBool ownsObjects = false);
  virtual ~WMTVectorBase();

  virtual int Append(WObject* object) override;
  virtual void Clear(WBool deleteObjects) override;
  virtual int Index(WObject* object) const override;
  virtual int Insert(int index, WObject* object) override;
  virtual WObject* Remove(WObject* object) override;
  virtual WObject* RemoveAt(int index) override;
  virtual WBool Equal(const WObject* a, const WObject* b) const override;

  WObject* operator[](int index) const;
  WBool Lock() const;
  WBool Unlock() const;

 protected:
  WCriticalSection* _lock;
};

namespace vxdetail {

template <class...>
struct Void {
  typedef void type;
};

template <class T, class = void>
struct HasEqual : std::false_type {};

template <class T>
struct HasEqual<T, typename Void<decltype(std::declval<const T&>() ==
                                          std::declval<const T&>())>::type>
    : std::true_type {};

// The element class's operator== where it has one, identity otherwise; a null pointer
// equals only a null pointer.
template <class T>
inline WBool ElementsEqual(const WObject* a, const WObject* b, std::true_type) {
  if (!a || !b) return a == b;
  return static_cast<WBool>(*static_cast<const T*>(a) == *static_cast<const T*>(b));
}

template <class T>
inline WBool ElementsEqual(const WObject* a, const WObject* b, std::false_type) {
  return a == b;
}

}  // namespace vxdetail

// Typed vectors: T is a class derived from WObject, complete where the vector type is
// instantiated (the removal operations answer T*).
template <class T>
class WVector : public WVectorBase {
 public:
  WVector(WBool ownsObjects = false) : WVectorBase(ownsObjects) {}
  virtual ~WVector() {}

  virtual T* Remove(WObject* object) override {
    return static_cast<T*>(WVectorBase::Remove(object));
  }
  virtual T* RemoveAt(int index) override { return static_cast<T*>(WVectorBase::RemoveAt(index)); }
  virtual WBool Equal(const WObject* a, const WObject* b) const override {
    return vxdetail::ElementsEqual<T>(a, b, vxdetail::HasEqual<T>());
  }

  T* operator[](int index) const { return static_cast<T*>(WVectorBase::operator[](index)); }
};

template <class T>
class WMTVector : public WMTVectorBase {
 public:
  WMTVector(WBool ownsObjects = false) : WMTVectorBase(ownsObjects) {}
  virtual ~WMTVector() {}

  virtual T* Remove(WObject* object) override {
    return static_cast<T*>(WMTVectorBase::Remove(object));
  }
  virtual T* RemoveAt(int index) override {
    return static_cast<T*>(WMTVectorBase::RemoveAt(index));
  }
  virtual WBool Equal(const WObject* a, const WObject* b) const override {
    return vxdetail::ElementsEqual<T>(a, b, vxdetail::HasEqual<T>());
  }

  T* operator[](int index) const { return static_cast<T*>(WMTVectorBase::operator[](index)); }
};
