// Typed data values: small handles on shared, copy-on-write storage objects whose kind is
// chosen by an ODBC C type code, and the factory that makes storage by type code.
#pragma once
#include "wbuffer.hpp"
#include "wstring.hpp"
#include "wvector.hpp"

// The ODBC typedefs (SWORD, UDWORD, BOOKMARK ...) need the system headers first.
// clang-format off
#include <sqltypes.h>
// clang-format on

// The ODBC 2.x C type codes: 0 the null value, 99 a column's own type (never a storage kind).
typedef int WNativeDataType;

class WDataValue;

// Shared state behind values. Every typed accessor takes the value it works for as its last
// argument (may be null) and writes that value's status.
class VXM_API WDataValueReference : public WReferenceObject {
  W_CLASS_IDENTITY(WDataValueReference)
 public:
  WDataValueReference();
  virtual ~WDataValueReference();

  using WReferenceObject::Reference;
  using WReferenceObject::Unreference;

  // Lists the value (when given and not yet listed) among the sharers, then counts one more.
  virtual WLong Reference(WDataValue* value);
  // Unlists the value (when given and listed), then drops one reference; the storage deletes
  // itself with its last reference.
  virtual WLong Unreference(WDataValue* value);
  virtual WNativeDataType GetType() const = 0;
  // Converts the value to storage of the type; other sharers keep this storage.
  virtual WBool SetType(WNativeDataType type, WDataValue* value);
  virtual WBool Normalize(WDataValue* value) const;
  // A new storage of this kind holding one reference (the value's, when given), filled from
  // `from` when given, else with this storage's contents.
  virtual WDataValueReference* Clone(WDataValueReference* from, WDataValue* value) const = 0;
  virtual int GetSize() const = 0;
  virtual WBool SetSize(int size);
  virtual void* GetData() const = 0;
  virtual WBool SetData(void* location, WBool copy);
  // Gives every sharer but `except` a private copy of the current contents.
  virtual WBool DetachReferences(WDataValue* except);

  virtual WBool GetCHAR(WString& out, const WDataValue* value) const;
  virtual WBool SetCHAR(const WString& in, WDataValue* value);
  virtual WBool GetSSHORT(SWORD& out, const WDataValue* value) const;
  virtual WBool SetSSHORT(SWORD in, WDataValue* value);
  virtual WBool GetUSHORT(UWORD& out, const WDataValue* value) const;
  virtual WBool SetUSHORT(UWORD in, WDataValue* value);
  virtual WBool GetSLONG(SDWORD& out, const WDataValue* value) const;
  virtual WBool SetSLONG(SDWORD in, WDataValue* value);
  virtual WBool GetULONG(UDWORD& out, const WDataValue* value) const;
  virtual WBool SetULONG(UDWORD in, WDataValue* value);
  virtual WBool GetFLOAT(SFLOAT& out, const WDataValue* value) const;
  virtual WBool SetFLOAT(SFLOAT in, WDataValue* value);
  virtual WBool GetDOUBLE(SDOUBLE& out, const WDataValue* value) const;
  virtual WBool SetDOUBLE(SDOUBLE in, WDataValue* value);
  virtual WBool GetBIT(UCHAR& out, const WDataValue* value) const;
  virtual WBool SetBIT(UCHAR in, WDataValue* value);
  virtual WBool GetSTINYINT(SCHAR& out, const WDataValue* value) const;
  virtual WBool SetSTINYINT(SCHAR in, WDataValue* value);
  virtual WBool GetUTINYINT(UCHAR& out, const WDataValue* value) const;
  virtual WBool SetUTINYINT(UCHAR in, WDataValue* value);
  virtual WBool GetBINARY(WBuffer& out, const WDataValue* value) const;
  virtual WBool SetBINARY(const WBuffer& in, WDataValue* value);
  virtual WBool GetBOOKMARK(BOOKMARK& out, const WDataValue* value) const;
  virtual WBool SetBOOKMARK(BOOKMARK in, WDataValue* value);

  // The address of the value's storage pointer, so that a storage can replace itself.
  WDataValueReference** GetRef(WDataValue* value) const;

 protected:
  // Sharers: values chained through their own links, in the order they joined.
  WDataValue* _firstValue;
  WDataValue* _lastValue;

 public:
  // Left for a binder; no operation of the value classes reads them.
  SDWORD indicator;
  SDWORD* indicatorPointer;

 protected:
  // Writes the status of the value when one is given.
  static void SetStatus(const WDataValue* value, WULong status);
  static WBool Fail(const WDataValue* value);
  static WBool Succeed(const WDataValue* value);
  // Status 0 and true when ok, else status 4 and false.
  static WBool Result(WBool ok, const WDataValue* value);

 private:
  WBool Lists(const WDataValue* value) const;
  WDataValueReference(const WDataValueReference&) = delete;
  WDataValueReference& operator=(const WDataValueReference&) = delete;
};

// A typed value. Every operation answering WBool writes the status: 0 ok, 1 no storage for a
// set, 3 a get of the null value, 4 out of range or unreadable.
class VXM_API WDataValue : public WObject {
  W_CLASS_IDENTITY(WDataValue)
  friend class WDataValueReference;

 public:
  explicit WDataValue(int type = 0);
  WDataValue(const WDataValue& other);
  WDataValue(const WString& text);
  explicit WDataValue(long number);
  // With reference false the caller has already accounted for this value.
  WDataValue(WDataValueReference* storage, WBool reference);
  virtual ~WDataValue();
  // Shares the other's storage (as Create).
  WDataValue& operator=(const WDataValue& other);

  WBool Clear();
  WBool Create(WNativeDataType type);
  WBool Create(const WDataValue& other);
  WBool Create(WDataValueReference* storage, WBool reference);

  static const WDataValue& GetNullValue();

  WNativeDataType GetType() const;
  WBool SetType(WNativeDataType type);
  // Gives the value a private copy of a shared storage (always when forced).
  void CopyOnWrite(WBool force);

  WBool GetCHAR(WString& out) const;
  WBool SetCHAR(const WString& in);
  WBool GetSSHORT(SWORD& out) const;
  WBool SetSSHORT(SWORD in);
  WBool GetUSHORT(UWORD& out) const;
  WBool SetUSHORT(UWORD in);
  WBool GetSLONG(SDWORD& out) const;
  WBool SetSLONG(SDWORD in);
  WBool GetULONG(UDWORD& out) const;
  WBool SetULONG(UDWORD in);
  WBool GetFLOAT(SFLOAT& out) const;
  WBool SetFLOAT(SFLOAT in);
  WBool GetDOUBLE(SDOUBLE& out) const;
  WBool SetDOUBLE(SDOUBLE in);
  WBool GetBIT(UCHAR& out) const;
  WBool SetBIT(UCHAR in);
  WBool GetSTINYINT(SCHAR& out) const;
  WBool SetSTINYINT(SCHAR in);
  WBool GetUTINYINT(UCHAR& out) const;
  WBool SetUTINYINT(UCHAR in);
  WBool GetBINARY(WBuffer& out) const;
  WBool SetBINARY(const WBuffer& in);
  WBool GetBOOKMARK(BOOKMARK& out) const;
  WBool SetBOOKMARK(BOOKMARK in);

  // The status the last operation left.
  WULong GetStatus() const { return _status; }

 private:
  // Storage for a set: the shared storage made private, or new storage of the default type.
  WDataValueReference* Writable(WNativeDataType defaultType);

  WDataValueReference* _storage;
  mutable WULong _status;
  WDataValue* _prevValue;
  WDataValue* _nextValue;
};

// Makes storage objects by cloning registered prototypes; `_theObject` is the one in use.
class VXM_API WDVFactory : public WObject {
  W_CLASS_IDENTITY(WDVFactory)
 public:
  WDVFactory();
  virtual ~WDVFactory();

  static WDVFactory* GetFactoryObject();
  // A new storage of the type, filled from `from` when given, joined by `value` when given;
  // null when no prototype has the type.
  static WDataValueReference* Allocate(WNativeDataType type, WDataValueReference* from,
                                       WDataValue* value);
  // No kind is registered by name: always null.
  static WDataValueReference* Allocate(const char* typeName, WDataValueReference* from,
                                       WDataValue* value);
  // The factory in use owns the prototype from then on.
  static WBool AddPrototype(WDataValueReference* prototype);

  static WDVFactory* _theObject;

 protected:
  WVectorBase _prototypes;

 private:
  WDVFactory(const WDVFactory&) = delete;
  WDVFactory& operator=(const WDVFactory&) = delete;
};

// The library's static factory.
class VXM_API WDVFactoryReal : public WDVFactory {
  W_CLASS_IDENTITY(WDVFactoryReal)
 public:
  WDVFactoryReal();
  virtual ~WDVFactoryReal();
};

#include "wdatakinds.hpp"
