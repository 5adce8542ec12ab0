// The automation client for any IDispatch, and the records of a failed automation call.
#pragma once
#include "wvariant.hpp"

class WOleInvokeHelper;

// The library's copy of an EXCEPINFO.
class VXM_API WExceptionInfo {
 public:
  WExceptionInfo();
  WExceptionInfo(const WExceptionInfo& other);
  WExceptionInfo& operator=(const WExceptionInfo& other);
  ~WExceptionInfo();

  void Free();
  void Display();

  WUShort wCode;
  WLong scode;
  WString* source;
  WString* description;
  WString* helpFile;
  WULong helpContext;
};

// What went wrong in an automation call: the kind (0 success to 15 other HRESULT), the
// server's exception information, the offending argument and the HRESULT.
class VXM_API WOleAutomationErrorInfo {
 public:
  WOleAutomationErrorInfo();
  WOleAutomationErrorInfo(const WOleAutomationErrorInfo& other);
  WOleAutomationErrorInfo& operator=(const WOleAutomationErrorInfo& other);
  ~WOleAutomationErrorInfo();

  void Display();

  WLong errorKind;
  WExceptionInfo exceptionInfo;
  WLong parameterIndex;
  WLong hresult;
};

// Values after `result` or `type` follow the variable-argument reading rules: a string as a
// WString*, a variant as a WVariant*, a double, date or currency in two 32-bit slots, a
// float as its 32-bit pattern. A result pointer points to storage of the result type (a
// WString for VT_BSTR, a WVariant for VT_VARIANT); an interface result comes with one
// reference for the caller. The result is converted to the result type; one that cannot be
// (or a decimal asked as a variant) fails the call with the conversion's HRESULT in the error
// record, parameter index -1, and the storage is left as it was.
class VXM_API WOleDispatchHelper : public WObject {
  W_CLASS_IDENTITY(WOleDispatchHelper)
 public:
  WOleDispatchHelper();
  WOleDispatchHelper(const _wWPIDispatch* dispatch, bool adopt = false, bool loadTypeInfo = false);
  WOleDispatchHelper(const _wWPIUnknown* unknown, bool releaseUnknown = false,
                     bool loadTypeInfo = false);
  virtual ~WOleDispatchHelper();
  WOleDispatchHelper(const WOleDispatchHelper&) = delete;
  WOleDispatchHelper& operator=(const WOleDispatchHelper&) = delete;

  WBool Create(WPIDispatch dispatch, WBool adopt = false, WBool loadTypeInfo = false);
  WBool Create(WPIUnknown unknown, WBool releaseUnknown = false, WBool loadTypeInfo = false);
  void Destroy();
  void ClearErrorInfo();
  WPIDispatch GetDispatchInterface() const;

  WBool Invoke(WMemberID id, WDispatchFlag flags, unsigned count, WVarType* types,
               WVarType resultType, void* result, ...);
  WBool Invoke(WMemberID id, WDispatchFlag flags, WVarType resultType, void* result,
               WOleParmList& parms);
  WBool Method(WMemberID id, unsigned count, WVarType* types, WVarType resultType, void* result,
               ...);
  WBool PropertyGet(WMemberID id, WVarType resultType, void* result);
  WBool PropertyPut(WMemberID id, WVarType type, ...);
  WBool PropertyPutRef(WMemberID id, WVarType type, ...);

  WOleAutomationErrorInfo GetErrorInfo() const;
  WVariant GetLastResult() const;
  WVarType GetLastResultType() const;
  WBool IDofName(const WString& name, WMemberID& id);

 private:
  WBool InvokeList(WMemberID id, WDispatchFlag flags, unsigned count, WVarType* types,
                   WVarType resultType, void* result, char* arguments);

  WOleInvokeHelper* _engine;
};
