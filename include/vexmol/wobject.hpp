// The root object: verification word, class identity by name, allocation through WMemory.
#pragma once
#include "wdefs.hpp"

// Gives library objects a verification word, a run-time class identity and class-level allocation
// operators. The macros generate the identity members: a class turns its name into an id on first
// use, caches it, and answers derivation questions by comparing its own id and then passing the
// question to its base. Name queries are converted to ids first, so both forms take the same path.
// WObject declares the virtual members that the macros override.
#define WOBJECT_ALIVE 0xC0DEAB1EUL
#define WOBJECT_DESTROYED 0xDEADBEEFUL
#define WOBJECT_FILLED 0xBDBDBDBDUL

// Adds the name to the process's local atom table; 0 when the atom cannot be added.
extern "C++" VXM_API WClassID WGetClassID(const char* name);

// The class-identity members every class repeats. Put W_CLASS_IDENTITY in the class body
// and W_CLASS_IMPLEMENT(Class, Base) in exactly one source file.
#define W_CLASS_IDENTITY(Class)                                    \
 public:                                                           \
  static WClassID ClassID();                                       \
  virtual const char* GetClassNameA() const override;             \
  virtual WClassID GetClassID() const override;                   \
  virtual WBool IsInstanceOf(WClassID id) const override;         \
  virtual WBool IsInstanceOf(const char* name) const override;    \
  virtual WBool IsDerivedFrom(WClassID id) const override;        \
  virtual WBool IsDerivedFrom(const char* name) const override;

// Zero in the cache means no id yet, so a failed lookup is tried again on the next call. The test
// for id 0 keeps two failed lookups from comparing equal and passing as the same class. Example:
// with Base set to WMenuObject, asking a WMenu about WMenuObject's id fails the first comparison
// and succeeds in the Base call. Class is pasted into the cache variable's name, so it must be a
// plain identifier; Name is separate and may differ from it.
#define W_CLASS_IMPLEMENT_AS(Class, Base, Name)                                               \
  static WClassID vx_classid_cache_##Class = 0;                                              \
  WClassID Class::ClassID() {                                                                 \
    if (vx_classid_cache_##Class == 0) vx_classid_cache_##Class = WGetClassID(Name);          \
    return vx_classid_cache_##Class;                                                          \
  }                                                                                           \
  const char* Class::GetClassNameA() const { return Name; }                                   \
  WClassID Class::GetClassID() const { return Class::ClassID(); }                             \
  WBool Class::IsInstanceOf(WClassID id) const { return id != 0 && id == Class::ClassID(); }  \
  WBool Class::IsInstanceOf(const char* name) const { return IsInstanceOf(WGetClassID(name)); } \
  WBool Class::IsDerivedFrom(WClassID id) const {                                             \
    return (id != 0 && id == Class::ClassID()) || Base::IsDerivedFrom(id);                    \
  }                                                                                           \
  WBool Class::IsDerivedFrom(const char* name) const { return IsDerivedFrom(WGetClassID(name)); }

// The registered name is the class token as written: WMenu gives "WMenu". Renaming a class
// therefore changes the string that name queries must use.
#define W_CLASS_IMPLEMENT(Class, Base) W_CLASS_IMPLEMENT_AS(Class, Base, #Class)

// The same members defined in the class body, for templates and header-only classes.
#define W_CLASS_IDENTITY_INLINE(Class, Base, Name)                                          \
 public:                                                                                    \
  static WClassID ClassID() {                                                               \
    static WClassID cached = 0;                                                             \
    if (cached == 0) cached = WGetClassID(Name);                                            \
    return cached;                                                                          \
  }                                                                                         \
  virtual const char* GetClassNameA() const override { return Name; }                      \
  virtual WClassID GetClassID() const override { return ClassID(); }                       \
  virtual WBool IsInstanceOf(WClassID id) const override { return id != 0 && id == ClassID(); } \
  virtual WBool IsInstanceOf(const char* name) const override {                            \
    return IsInstanceOf(WGetClassID(name));                                                 \
  }                                                                                         \
  virtual WBool IsDerivedFrom(WClassID id) const override {                                \
    return (id != 0 && id == ClassID()) || Base::IsDerivedFrom(id);                         \
  }                                                                                         \
  virtual WBool IsDerivedFrom(const char* name) const override {                           \
    return IsDerivedFrom(WGetClassID(name));                                                \
  }

// Root of the identity chain, so it declares the identity members by hand: the macros need a Base
// to call and mark their members override.
class VXM_API WObject {
 public:
  // Inline: every library object is made through them.
  WObject() : _verification(WOBJECT_ALIVE) {}
  // A copy is a new live object, so it gets its own alive mark instead of the source's word.
  WObject(const WObject&) : _verification(WOBJECT_ALIVE) {}
  // Assignment leaves the target's verification word alone, since that word describes this object
  // and not its value.
  WObject& operator=(const WObject&) { return *this; }

  static WClassID ClassID();
  virtual const char* GetClassNameA() const;
  virtual WClassID GetClassID() const;
  virtual WBool IsInstanceOf(WClassID id) const;
  virtual WBool IsInstanceOf(const char* name) const;
  virtual WBool IsDerivedFrom(WClassID id) const;
  virtual WBool IsDerivedFrom(const char* name) const;
  // Virtual, so deleting through a WObject pointer runs the derived destructor first.
  virtual ~WObject();
  virtual void* GetInterface(const char* name) const;

  WULong GetVerificationFlag() const { return _verification; }
  int CompareToSelf(const WObject& other) const;

  // The size parameter must match size_t, which ties these operators to targets where size_t is
  // unsigned int.
  static void* operator new(unsigned int size);
  static void* operator new(unsigned int size, const char* file, const char* function,
                            unsigned long line);
  // Constructs in storage the caller supplies and allocates nothing. It has to be declared here
  // because the class's other operator new forms hide the global placement form.
  static void* operator new(unsigned int, void* place) { return place; }
  static void* operator new[](unsigned int size);
  static void* operator new[](unsigned int size, const char* file, const char* function,
                              unsigned long line);
  static void* operator new[](unsigned int, void* place) { return place; }
  static void operator delete(void* p);
  static void operator delete[](void* p);
  // Called by the language only when a constructor throws inside a new expression that passed
  // file, function and line; an ordinary delete uses the one-argument form.
  static void operator delete(void* p, const char*, const char*, unsigned long);
  static void operator delete[](void* p, const char*, const char*, unsigned long);
  // Does nothing because the storage belongs to the caller. It pairs with placement new if the
  // constructor throws.
  static void operator delete(void*, void*) {}
  static void operator delete[](void*, void*) {}

 private:
  // Private, so derived classes can read it through GetVerificationFlag but cannot change it.
  WULong _verification;
};
