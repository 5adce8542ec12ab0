/*
 * Implements typed data values that share reference-counted storages. A WDataValue is a thin
 * handle: copying it adds a count and an entry in the storage's list, reading forwards to the
 * storage, and writing first goes through Writable, which gives the value a storage of its own if
 * the current one is shared. A change of type swaps in a new storage, made by the factory as a
 * clone of the prototype with that type. The outcome of an access is left as a status in the value
 * it went through.
 */
#include <vexmol/wdatavalue.hpp>
#include <vexmol/wtrace.hpp>

#include "vxinternal.hpp"

W_CLASS_IMPLEMENT(WDataValueReference, WReferenceObject)
W_CLASS_IMPLEMENT(WDataValue, WObject)
W_CLASS_IMPLEMENT(WDVFactory, WObject)
W_CLASS_IMPLEMENT(WDVFactoryReal, WDVFactory)

WDVFactory* WDVFactory::_theObject = nullptr;

namespace {

// Values joined to a storage without a count of their own (created with reference false)
// are never listed; a listed value is in exactly one storage's list.
WDataValueReference* Share(WDataValueReference* storage, WDataValue* value) {
  if (storage) storage->Reference(value);
  return storage;
}

}  // namespace

// ---- WDataValueReference ------------------------------------------------------------------

WDataValueReference::WDataValueReference()
    : _firstValue(nullptr), _lastValue(nullptr), indicator(0), indicatorPointer(&indicator) {}

WDataValueReference::~WDataValueReference() {
  // Values still listed (only possible when counts were given up elsewhere) lose their link.
  for (WDataValue* v = _firstValue; v;) {
    WDataValue* next = v->_nextValue;
    v->_prevValue = v->_nextValue = nullptr;
    v = next;
  }
  _firstValue = _lastValue = nullptr;
}

// A value is listed if it has a predecessor or is the head of this list. The first test cannot
// tell whose list the value is in, so a value must leave its old storage before it is referenced
// by a new one; otherwise it would be counted there but not linked.
WBool WDataValueReference::Lists(const WDataValue* value) const {
  return value->_prevValue != nullptr || _firstValue == value;
}

// Adds one count at each call, but links the value only if it is not yet listed. A null value adds
// a bare count, used to keep a storage alive for a few steps.
WLong WDataValueReference::Reference(WDataValue* value) {
  W_TRACE_SCOPE("WLong WDataValueReference::Reference(WDataValue*)");
  if (value && !Lists(value)) {
    value->_prevValue = _lastValue;
    value->_nextValue = nullptr;
    if (_lastValue)
      _lastValue->_nextValue = value;
    else
      _firstValue = value;
    _lastValue = value;
  }
  return WReferenceObject::Reference();
}

// The value is unlinked before the count drops, because the storage may delete itself with the
// last count. Taking B out of A, B, C links A and C to each other; at either end the first or last
// pointer moves instead. An unlisted or null value only gives up a count.
WLong WDataValueReference::Unreference(WDataValue* value) {
  W_TRACE_SCOPE("WLong WDataValueReference::Unreference(WDataValue*)");
  if (value && Lists(value)) {
    if (value->_prevValue)
      value->_prevValue->_nextValue = value->_nextValue;
    else
      _firstValue = value->_nextValue;
    if (value->_nextValue)
      value->_nextValue->_prevValue = value->_prevValue;
    else
      _lastValue = value->_prevValue;
    value->_prevValue = value->_nextValue = nullptr;
  }
  return WReferenceObject::Unreference();
}

// The status can be written through a const value, so getters report through it as well. A null
// value means nobody wants the status.
void WDataValueReference::SetStatus(const WDataValue* value, WULong status) {
  if (value) value->_status = status;
}

// Status 4 stands for a failed operation and 0 for success; returning the answer as well lets
// callers set both in one statement.
WBool WDataValueReference::Fail(const WDataValue* value) {
  SetStatus(value, 4);
  return false;
}

WBool WDataValueReference::Succeed(const WDataValue* value) {
  SetStatus(value, 0);
  return true;
}

WBool WDataValueReference::Result(WBool ok, const WDataValue* value) {
  SetStatus(value, ok ? 0 : 4);
  return ok;
}

// Converts for one value only: it moves to a new storage, while other values sharing this one keep
// the old type. If the conversion fails, the value keeps its storage and gets status 4.
WBool WDataValueReference::SetType(WNativeDataType type, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDataValueReference::SetType(WNativeDataType, WDataValue*)");
  SetStatus(value, 0);
  if (type == GetType()) return true;
  // Without a value there is no place to put the converted storage.
  if (!value) return false;
  // Passing null for the value leaves the new storage unlisted, since the value is still in the
  // list of this one.
  WDataValueReference* converted = WDVFactory::Allocate(type, this, nullptr);
  if (!converted) return Fail(value);
  *GetRef(value) = converted;
  // This storage may delete itself here: nothing of it is used afterwards.
  Unreference(value);
  // The value takes its own count first, then the count from the creation is given back; the other
  // order could delete the new storage in between.
  converted->Reference(value);
  converted->Unreference(nullptr);
  return true;
}

// The base has nothing to normalize and only resets the status.
WBool WDataValueReference::Normalize(WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDataValueReference::Normalize(WDataValue*) const");
  return Succeed(value);
}

// The base has no buffer to resize, so it refuses, as SetData does.
WBool WDataValueReference::SetSize(int) {
  W_TRACE_SCOPE("WBool WDataValueReference::SetSize(int)");
  return false;
}

WBool WDataValueReference::SetData(void*, WBool) {
  W_TRACE_SCOPE("WBool WDataValueReference::SetData(void*, WBool)");
  return false;
}

// Gives each listed value other than the excepted one its own copy. The copy is forced because the
// last value left would otherwise see a count of 1 and stay. Values that joined without being
// listed are not reached.
WBool WDataValueReference::DetachReferences(WDataValue* except) {
  W_TRACE_SCOPE("WBool WDataValueReference::DetachReferences(WDataValue*)");
  // The storage may delete itself with the last copy: the walk keeps only the next link.
  for (WDataValue* v = _firstValue; v;) {
    WDataValue* next = v->_nextValue;
    if (v != except) v->CopyOnWrite(true);
    v = next;
  }
  return true;
}

// Gives a storage access to the link that points at it, so that SetType can replace itself in the
// value.
WDataValueReference** WDataValueReference::GetRef(WDataValue* value) const {
  return &value->_storage;
}

// The base accessors: no conversion, status 0, false.
#define VX_DV_BASE_ACCESSORS(NAME, TYPE, ZERO)                                                     \
  WBool WDataValueReference::Get##NAME(TYPE& out, const WDataValue* value) const {                 \
    W_TRACE_SCOPE("WBool WDataValueReference::Get" #NAME "(" #TYPE "&, const WDataValue*) const"); \
    out = ZERO;                                                                                    \
    SetStatus(value, 0);                                                                           \
    return false;                                                                                  \
  }                                                                                                \
  WBool WDataValueReference::Set##NAME(VX_DV_IN_##NAME, WDataValue* value) {                       \
    W_TRACE_SCOPE("WBool WDataValueReference::Set" #NAME "(" #TYPE ", WDataValue*)");              \
    SetStatus(value, 0);                                                                           \
    return false;                                                                                  \
  }

// Setter parameter types, joined to the accessor name by both accessor macros. A new accessor
// needs an entry here and a line in each of the two lists that use them.
#define VX_DV_IN_CHAR const WString&
#define VX_DV_IN_SSHORT SWORD
#define VX_DV_IN_USHORT UWORD
#define VX_DV_IN_SLONG SDWORD
#define VX_DV_IN_ULONG UDWORD
#define VX_DV_IN_FLOAT SFLOAT
#define VX_DV_IN_DOUBLE SDOUBLE
#define VX_DV_IN_BIT UCHAR
#define VX_DV_IN_STINYINT SCHAR
#define VX_DV_IN_UTINYINT UCHAR
#define VX_DV_IN_BINARY const WBuffer&
#define VX_DV_IN_BOOKMARK BOOKMARK

// A kind of storage that does not override one of these answers false with a zeroed result. The
// status stays 0, so only the return value shows that nothing was converted.
VX_DV_BASE_ACCESSORS(CHAR, WString, WString::GetNullString())
VX_DV_BASE_ACCESSORS(SSHORT, SWORD, 0)
VX_DV_BASE_ACCESSORS(USHORT, UWORD, 0)
VX_DV_BASE_ACCESSORS(SLONG, SDWORD, 0)
VX_DV_BASE_ACCESSORS(ULONG, UDWORD, 0)
VX_DV_BASE_ACCESSORS(FLOAT, SFLOAT, 0)
VX_DV_BASE_ACCESSORS(DOUBLE, SDOUBLE, 0)
VX_DV_BASE_ACCESSORS(BIT, UCHAR, 0)
VX_DV_BASE_ACCESSORS(STINYINT, SCHAR, 0)
VX_DV_BASE_ACCESSORS(UTINYINT, UCHAR, 0)
VX_DV_BASE_ACCESSORS(BINARY, WBuffer, WBuffer::GetNullBuffer())
VX_DV_BASE_ACCESSORS(BOOKMARK, BOOKMARK, 0)

// ---- WDataValue ---------------------------------------------------------------------------

WDataValue::WDataValue(int type)
    : _storage(nullptr), _status(0), _prevValue(nullptr), _nextValue(nullptr) {
  W_TRACE_SCOPE("WDataValue::WDataValue(int)");
  // Type 0 leaves the value empty, and so does a type that no prototype has.
  if (type != 0) _storage = WDVFactory::Allocate(type, nullptr, this);
}

// Shares the other's storage instead of copying data; the data is duplicated only when one of the
// sharing values is written. The status starts at 0 and is not taken over.
WDataValue::WDataValue(const WDataValue& other)
    : WObject(), _storage(nullptr), _status(0), _prevValue(nullptr), _nextValue(nullptr) {
  W_TRACE_SCOPE("WDataValue::WDataValue(const WDataValue&)");
  _storage = Share(other._storage, this);
}

WDataValue::WDataValue(const WString& text)
    : _storage(nullptr), _status(0), _prevValue(nullptr), _nextValue(nullptr) {
  W_TRACE_SCOPE("WDataValue::WDataValue(const WString&)");
  // The value is empty here, so the setter creates a text storage of type 1.
  SetCHAR(text);
}

WDataValue::WDataValue(long number)
    : _storage(nullptr), _status(0), _prevValue(nullptr), _nextValue(nullptr) {
  W_TRACE_SCOPE("WDataValue::WDataValue(long)");
  // The value is empty here, so the setter creates a storage of type -16.
  SetSLONG(number);
}

WDataValue::WDataValue(WDataValueReference* storage, WBool reference)
    : _storage(storage), _status(0), _prevValue(nullptr), _nextValue(nullptr) {
  W_TRACE_SCOPE("WDataValue::WDataValue(WDataValueReference*, WBool)");
  // Without reference the value takes over the caller's count and stays unlisted; Clear later
  // gives up that count in the same way.
  if (reference && storage) storage->Reference(this);
}

WDataValue::~WDataValue() {
  W_TRACE_SCOPE("WDataValue::~WDataValue()");
  Clear();
}

WDataValue& WDataValue::operator=(const WDataValue& other) {
  W_TRACE_SCOPE("WDataValue& WDataValue::operator=(const WDataValue&)");
  Create(other);
  return *this;
}

// The link is cut before the count is given up, so the value is already empty if the storage
// deletes itself.
WBool WDataValue::Clear() {
  W_TRACE_SCOPE("WBool WDataValue::Clear()");
  WDataValueReference* storage = _storage;
  _storage = nullptr;
  _status = 0;
  if (storage) storage->Unreference(this);
  return true;
}

WBool WDataValue::Create(WNativeDataType type) {
  W_TRACE_SCOPE("WBool WDataValue::Create(WNativeDataType)");
  if (type == 0) return Clear();
  // A type without a kind is refused before anything is given up.
  WDataValueReference* made = WDVFactory::Allocate(type, nullptr, nullptr);
  if (!made) {
    // Status 1 means that no storage of the type could be made; the value keeps what it held.
    _status = 1;
    return false;
  }
  Clear();
  // The value adds its count before the creation count is returned. Counting from 1, the storage
  // goes to 2 and back to 1, and never reaches 0.
  _storage = Share(made, this);
  made->Unreference(nullptr);
  return true;
}

WBool WDataValue::Create(const WDataValue& other) {
  W_TRACE_SCOPE("WBool WDataValue::Create(const WDataValue&)");
  if (&other == this) return true;
  // A count of our own keeps the other's storage alive while this value leaves its own.
  WDataValueReference* storage = Share(other._storage, nullptr);
  Clear();
  _storage = Share(storage, this);
  if (storage) storage->Unreference(nullptr);
  return true;
}

// The temporary count keeps the storage alive through Clear, even if it is the one this value
// already holds. With reference false, the value lives on the count the caller hands over and is
// not listed.
WBool WDataValue::Create(WDataValueReference* storage, WBool reference) {
  W_TRACE_SCOPE("WBool WDataValue::Create(WDataValueReference*, WBool)");
  Share(storage, nullptr);
  Clear();
  _storage = storage;
  if (reference && storage) storage->Reference(this);
  if (storage) storage->Unreference(nullptr);
  return true;
}

namespace {
// Module start-up: the factory first, so that nothing made later finds none.
WDVFactoryReal g_factory VX_INIT_LEVEL(64);
WDataValue g_nullValue VX_INIT_LEVEL(64);
}  // namespace

// The one shared empty value, handed out by const reference so that callers need not make their
// own.
const WDataValue& WDataValue::GetNullValue() { return g_nullValue; }

WNativeDataType WDataValue::GetType() const {
  W_TRACE_SCOPE("WNativeDataType WDataValue::GetType() const");
  return _storage ? _storage->GetType() : 0;
}

// Type 0 empties the value. An empty value gets a fresh storage of the type, while a filled one is
// converted and may hold another storage afterwards.
WBool WDataValue::SetType(WNativeDataType type) {
  W_TRACE_SCOPE("WBool WDataValue::SetType(WNativeDataType)");
  if (type == 0) return Clear();
  if (_storage) return _storage->SetType(type, this);
  _storage = WDVFactory::Allocate(type, nullptr, this);
  return _storage != nullptr;
}

// Moves this value to a private copy of its storage. Without force a count of 1 or less means
// nobody else can see a change, so the storage is kept and written in place.
void WDataValue::CopyOnWrite(WBool force) {
  W_TRACE_SCOPE("void WDataValue::CopyOnWrite(WBool)");
  WDataValueReference* old = _storage;
  if (!old) return;
  if (!force && old->GetReferenceCount() <= 1) return;
  // The copy must exist before the old storage is released, because a forced call may give up its
  // last count.
  WDataValueReference* copy = old->Clone(nullptr, nullptr);
  _storage = copy;
  // Leaving the old list comes before joining the new one: a value that still had a predecessor
  // would pass for listed and not be linked.
  old->Unreference(this);
  copy->Reference(this);
  copy->Unreference(nullptr);
}

// Every setter passes through here. When A and B share one storage, setting A finds a count of 2,
// clones the storage and changes only the clone, so B keeps its data.
WDataValueReference* WDataValue::Writable(WNativeDataType defaultType) {
  if (_storage)
    CopyOnWrite(false);
  else
    _storage = WDVFactory::Allocate(defaultType, nullptr, this);
  if (!_storage) _status = 1;
  return _storage;
}

// Reading an empty value zeroes the result and sets status 3. Writing uses DEFAULT_TYPE only when
// the value is empty; otherwise the storage keeps its type and receives the data through its own
// setter. Writing a number to a text value therefore does not change the type.
#define VX_DV_VALUE_ACCESSORS(NAME, TYPE, ZERO, DEFAULT_TYPE)          \
  WBool WDataValue::Get##NAME(TYPE& out) const {                       \
    W_TRACE_SCOPE("WBool WDataValue::Get" #NAME "(" #TYPE "&) const"); \
    if (!_storage) {                                                   \
      out = ZERO;                                                      \
      _status = 3;                                                     \
      return false;                                                    \
    }                                                                  \
    return _storage->Get##NAME(out, this);                             \
  }                                                                    \
  WBool WDataValue::Set##NAME(VX_DV_IN_##NAME in) {                    \
    W_TRACE_SCOPE("WBool WDataValue::Set" #NAME "(" #TYPE ")");        \
    WDataValueReference* storage = Writable(DEFAULT_TYPE);             \
    return storage ? storage->Set##NAME(in, this) : false;             \
  }

// The last argument is the type an empty value takes on its first write. If no registered
// prototype reports that type, the setter returns false with status 1.
VX_DV_VALUE_ACCESSORS(CHAR, WString, WString::GetNullString(), 1)
VX_DV_VALUE_ACCESSORS(SSHORT, SWORD, 0, -15)
VX_DV_VALUE_ACCESSORS(USHORT, UWORD, 0, -17)
VX_DV_VALUE_ACCESSORS(SLONG, SDWORD, 0, -16)
VX_DV_VALUE_ACCESSORS(ULONG, UDWORD, 0, -18)
VX_DV_VALUE_ACCESSORS(FLOAT, SFLOAT, 0, 7)
VX_DV_VALUE_ACCESSORS(DOUBLE, SDOUBLE, 0, 8)
VX_DV_VALUE_ACCESSORS(BIT, UCHAR, 0, -7)
VX_DV_VALUE_ACCESSORS(STINYINT, SCHAR, 0, -26)
VX_DV_VALUE_ACCESSORS(UTINYINT, UCHAR, 0, -28)
VX_DV_VALUE_ACCESSORS(BINARY, WBuffer, WBuffer::GetNullBuffer(), -2)
VX_DV_VALUE_ACCESSORS(BOOKMARK, BOOKMARK, 0, -18)

// ---- WDVFactory ---------------------------------------------------------------------------

WDVFactory::WDVFactory() : _prototypes(true) {
  W_TRACE_SCOPE("WDVFactory::WDVFactory()");
  // Allocate takes the first prototype whose type matches, so these go ahead of those added later
  // through AddPrototype.
  _prototypes.Append(new WDVCharRef);
  _prototypes.Append(new WDVSLongRef);
  _prototypes.Append(new WDVULongRef);
  _prototypes.Append(new WDVSShortRef);
  _prototypes.Append(new WDVUShortRef);
  _prototypes.Append(new WDVDoubleRef);
  _prototypes.Append(new WDVFloatRef);
  _prototypes.Append(new WDVSTinyIntRef);
  _prototypes.Append(new WDVUTinyIntRef);
  _prototypes.Append(new WDVBitRef);
  // The first factory stays in charge; one created later does not replace it.
  if (!_theObject) _theObject = this;
}

WDVFactory::~WDVFactory() {
  W_TRACE_SCOPE("WDVFactory::~WDVFactory()");
  // A factory that is not in charge must not clear the pointer to the one that is.
  if (_theObject == this) _theObject = nullptr;
}

WDVFactory* WDVFactory::GetFactoryObject() {
  W_TRACE_SCOPE("static WDVFactory* WDVFactory::GetFactoryObject()");
  // The result is not stored here because the constructor registers the object in _theObject.
  if (!_theObject) new WDVFactory;
  return _theObject;
}

// Clones the first prototype of the type. A storage in from supplies data to convert, and null
// gives a fresh storage; value, if given, is passed on for the clone to serve. The result is null
// when no prototype has the type.
WDataValueReference* WDVFactory::Allocate(WNativeDataType type, WDataValueReference* from,
                                          WDataValue* value) {
  W_TRACE_SCOPE(
      "static WDataValueReference* WDVFactory::Allocate(WNativeDataType, WDataValueReference*, "
      "WDataValue*)");
  WDVFactory* factory = GetFactoryObject();
  if (!factory) return nullptr;
  for (int i = 0; i < factory->_prototypes.GetCount(); ++i) {
    auto* prototype = static_cast<WDataValueReference*>(factory->_prototypes[i]);
    if (prototype->GetType() == type) return prototype->Clone(from, value);
  }
  return nullptr;
}

// No storage can be made by name here; callers get null.
WDataValueReference* WDVFactory::Allocate(const char*, WDataValueReference*, WDataValue*) {
  W_TRACE_SCOPE(
      "static WDataValueReference* WDVFactory::Allocate(const char*, WDataValueReference*, "
      "WDataValue*)");
  return nullptr;
}

// The prototype goes to the end of the list, so one whose type is already present is never reached
// by Allocate.
WBool WDVFactory::AddPrototype(WDataValueReference* prototype) {
  W_TRACE_SCOPE("static WBool WDVFactory::AddPrototype(WDataValueReference*)");
  WDVFactory* factory = GetFactoryObject();
  if (!factory || !prototype) return false;
  return factory->_prototypes.Append(prototype) >= 0;
}

// Adds nothing of its own: the base constructor fills the prototypes and registers the object.
WDVFactoryReal::WDVFactoryReal() {}
WDVFactoryReal::~WDVFactoryReal() {}
