// The automation engine: one IDispatch, calls by member id, the last outcome and a cache of
// the server's type information.
#pragma once
#include <vexmol/woleauto.hpp>

class WOleInvokeHelper {
 public:
  struct FunctionRow {
    WByte filled;
    WLong index;
    DISPID memberId;
    INVOKEKIND invokeKind;
    WLong paramCount;
    VARTYPE* paramTypes;
    VARTYPE resultType;
    WLong nameCount;
    WString* names;
    DISPID* nameIds;
  };
  struct VariableRow {
    WByte filled;
    WLong index;
    DISPID memberId;
    VARTYPE type;
  };

  WOleInvokeHelper();
  virtual ~WOleInvokeHelper();
  WOleInvokeHelper(const WOleInvokeHelper&) = delete;
  WOleInvokeHelper& operator=(const WOleInvokeHelper&) = delete;

  WBool Attach(IDispatch* dispatch, WBool adopt, WBool loadTypeInfo);
  WBool AttachUnknown(IUnknown* unknown, WBool releaseUnknown, WBool loadTypeInfo);
  WBool Release();
  void ClearResult();
  void ClearTypeCache();
  WBool LoadTypeInfo(WBool fillAll);

  WBool InvokeHelper(DISPID memberId, WORD flags, int limit, unsigned count, const VARTYPE* types,
                     VARTYPE resultType, WVariant* result, char** arguments);
  WBool InvokeParmList(DISPID memberId, WORD flags, WVariant* result, VARTYPE resultType,
                       WOleParmList& parms);
  WBool IDofName(const WString& name, DISPID& memberId);

  void GetLastResult(WVariant& out) const;
  // Stores the last result at out as type, as WVariant::Assign does; a type it cannot store
  // fails the call with DISP_E_BADVARTYPE and writes nothing.
  WBool AssignResult(void* out, VARTYPE type);
  VARTYPE GetLastResultType() const { return _called ? _resultType : VARTYPE(VT_EMPTY); }
  WLong GetErrorKind() const;
  void GetErrorInfo(WOleAutomationErrorInfo& out) const;
  void GetExceptionInfo(WExceptionInfo& out) const;
  void ShowError(WBool force) const;

  IDispatch* GetDispatch() const { return _dispatch; }
  ITypeInfo* GetTypeInfo() const { return _typeInfo; }
  WBool GetTypeInfoLoaded() const { return _typeInfoLoaded != 0; }

 private:
  WBool FillFunctionRow(FunctionRow& row, const FUNCDESC& desc);
  FunctionRow* FindFunctionRow(DISPID memberId, WBool propertyGet);
  VariableRow* FindVariableRow(DISPID memberId);
  WBool BuildArguments(DISPPARAMS& params, char** arguments, unsigned count, const VARTYPE* types,
                       int limit);
  WBool NamesToDispIDs(const WOleParmList& parms, const FunctionRow& row, DISPID* ids);
  WBool CallInvoke(DISPID memberId, WORD flags, DISPPARAMS& params, VARTYPE resultType);
  // Makes the kept result the type the caller asked for (none, or any variant the library
  // holds, for VT_EMPTY and VT_VARIANT); a result that cannot be made so fails the call and
  // stays as the server gave it.
  WBool ConvertResult(VARTYPE type);
  // A call that failed at its result: the HRESULT kept, no argument named.
  WBool FailResult(HRESULT hr);
  // Frees the kept result and exception texts; the fields are overwritten or zeroed next.
  void FreeOutcome();
  void FreeArguments(DISPPARAMS& params);
  void Finish(WVariant* result);
  // fill: every slot starts as a missing argument.
  VARIANTARG* NewArguments(unsigned count, WBool fill = true);
  WBool StartCall();
  // Named values first (when asked), then the positional ones, last first.
  WBool ListArguments(DISPPARAMS& params, const WOleParmList& parms, WBool withNamed);

  IDispatch* _dispatch;
  ITypeInfo* _typeInfo;
  LCID _locale;
  WLong _functionCount;
  WLong _variableCount;
  FunctionRow* _functions;
  VariableRow* _variables;
  GUID _interfaceId;
  HRESULT _lastResult;
  VARIANT _result;
  VARTYPE _resultType;
  EXCEPINFO _exception;
  UINT _argumentError;
  WByte _preCall;
  WByte _called;
  WByte _typeInfoLoaded;
  WLong _errorKind;
  VARIANTARG _local[8];
  WByte _localInUse;
};
