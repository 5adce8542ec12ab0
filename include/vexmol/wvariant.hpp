// Automation values: a VARIANT that keeps texts as a BSTR or as a WString, and argument lists.
#pragma once
#include <ole2.h>
#include <oleauto.h>

#include "wstring.hpp"

typedef VARTYPE WVarType;
typedef VARIANT _WVARIANT;
typedef CY WCurrency;
typedef SAFEARRAY WSafeArray;
typedef IUnknown _wWPIUnknown;
typedef IDispatch _wWPIDispatch;
typedef IUnknown* WPIUnknown;
typedef IDispatch* WPIDispatch;
typedef DISPID WMemberID;
typedef DISPID WDispID;
typedef long WDispIndex;

enum WDispatchFlag : unsigned short {
  WDispatchMethod = DISPATCH_METHOD,
  WDispatchPropertyGet = DISPATCH_PROPERTYGET,
  WDispatchPropertyPut = DISPATCH_PROPERTYPUT,
  WDispatchPropertyPutRef = DISPATCH_PROPERTYPUTREF
};

// A variant owns its value when it made its own copy of it: a string (BSTR or WString) or an
// array (SAFEARRAY) it frees, or an interface it holds one reference to. Owned values are
// copied (strings, arrays) or referenced again (interfaces) by copies of the variant and
// released by Clear and the destructor. Results of automation calls (GetLastResult, a
// VT_VARIANT result) are owned this way: the caller frees nothing but the WVariant itself.
// The pointer conversions (WSafeArray*, interfaces, by-reference pointers) hand out the held
// value without a copy: it lives as long as the variant holds it.
class VXM_API WVariant {
 public:
  WVariant();
  WVariant(const char* text);
  WVariant(const WString& text);
  WVariant(const _WVARIANT& value);
  WVariant(const WVariant& other);
  ~WVariant();
  WVariant& operator=(const WVariant& other);

  void Init();
  WBool Clear();
  WBool BStrToWString();
  WBool WStringToBStr();
  WBool ChangeType(WVarType type);
  WBool ChangeType(WVariant& target, WVarType type) const;
  // Stores the value at out as type (0: the variant's own type). An interface is handed out
  // with one reference added for the caller.
  WBool Assign(void* out, WVarType type);
  WBool Set(WVarType type, char** arguments);

  operator unsigned char() const;
  operator char() const;
  operator short() const;
  operator unsigned short() const;
  operator int() const;
  operator unsigned int() const;
  operator long() const;
  operator unsigned long() const;
  operator float() const;
  operator double() const;
  operator WCurrency() const;
  operator wchar_t*();
  operator WString();
  operator WString*();
  operator void*() const;
  operator const _wWPIUnknown*() const;
  operator const _wWPIDispatch*() const;
  // The held array (VT_ARRAY with any element type); the variant keeps and frees it.
  operator WSafeArray*() const;
  operator unsigned char*() const;
  operator char*() const;
  operator short*() const;
  operator unsigned short*() const;
  operator long*() const;
  operator unsigned long*() const;
  operator int*() const;
  operator unsigned int*() const;
  operator float*() const;
  operator double*() const;
  operator WCurrency*() const;
  operator wchar_t**() const;
  operator const _wWPIDispatch**() const;
  operator _WVARIANT*() const;
  operator const _wWPIUnknown**() const;
  operator WSafeArray**() const;

  WVarType GetType() const { return value.vt; }
  WBool GetOwned() const { return owns != 0; }
  WBool GetTextForm() const { return holdsText != 0; }

  _WVARIANT value;
  WByte owns;
  WByte holdsText;  // VT_BSTR held as a heap WString* in place of a BSTR
};

class VXM_API WOleParmList {
 public:
  WOleParmList();
  virtual ~WOleParmList();
  WOleParmList(const WOleParmList&) = delete;
  WOleParmList& operator=(const WOleParmList&) = delete;

  WBool Add(const unsigned int index, const WVariant& value);
  WBool Add(const WString& name, const WVariant& value);
  WBool SetParmCount(int count);
  int GetParmCount() const { return parmCount; }

  unsigned int GetPositionalCount() const { return positionalCount; }
  unsigned int GetNamedCount() const { return namedCount; }
  unsigned int GetPositionalCapacity() const { return positionalCapacity; }
  unsigned int GetNamedCapacity() const { return namedCapacity; }
  const WVariant& GetPositional(unsigned int index) const { return positional[index]; }
  const WVariant& GetNamed(unsigned int index) const { return named[index]; }
  const WString& GetName(unsigned int index) const { return names[index]; }

  WBool expandVList(WVariant*& values, unsigned int& capacity, unsigned int needed);
  WBool expandPositional(unsigned int needed);
  WBool expandNamed(unsigned int count);
  WBool expandNames(unsigned int capacity, unsigned int count);

 private:
  unsigned int positionalCount;
  unsigned int namedCount;
  WVariant* positional;
  unsigned int positionalCapacity;
  WVariant* named;
  WString* names;
  unsigned int namedCapacity;
  int parmCount;
};

// Moving values between WVariant arrays, VARIANTARG arrays and variable argument lists.
extern "C++" {
VXM_API WBool WVariantTypeIsValid(WVarType type);
// The sources' values pass to the targets, which own their strings and interfaces afterwards.
VXM_API WBool WVariantArgsToVariants(WVariant* targets, VARIANTARG* sources, unsigned int count);
// The targets get the values as they stand; a text form gives a new BSTR.
VXM_API WBool WVariantsToVariantArgs(VARIANTARG* targets, const WVariant* sources,
                                     unsigned int count);
// Reads one value of the type from the argument cursor; strings are new BSTRs, interfaces
// get one reference, variants are copied: the target owns what it holds.
VXM_API WBool WVariantFromVarArg(VARIANT* target, WVarType type, char** cursor);
}
