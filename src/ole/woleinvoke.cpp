// The automation engine behind WOleDispatchHelper.
#include "woleinvoke.hpp"

#include <new>
#include <vexmol/woleapp.hpp>
#include <vexmol/woleutil.hpp>

namespace {

// VT_ERROR with DISP_E_PARAMNOTFOUND is how Automation marks an optional argument left out. The
// old content is overwritten, not cleared, so use it only on a slot that owns nothing.
void SetMissing(VARIANTARG& v) {
  v.vt = VT_ERROR;
  v.wReserved1 = v.wReserved2 = v.wReserved3 = 0;
  v.scode = DISP_E_PARAMNOTFOUND;
}

// Values that hold nothing to free (numbers, and every by-reference value, which VariantClear
// does not free either) are emptied in place: the common call passes and answers only these.
bool HoldsResources(VARTYPE vt) {
  if (vt & VT_BYREF) return false;
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_ERROR:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_HRESULT:
      return false;
    // Strings, interfaces, arrays and types not listed go to VariantClear; a new case above must
    // be a type without resources, or its content leaks. VT_ARRAY combined with VT_I4 also ends
    // here, because the whole value is compared.
    default:
      return true;
  }
}

void Empty(VARIANT& v) {
  if (HoldsResources(v.vt))
    VariantClear(&v);
  else
    v.vt = VT_EMPTY;
}

}  // namespace

// Up to eight arguments use the engine's own slots unless a nested call holds them.
VARIANTARG* WOleInvokeHelper::NewArguments(unsigned count, WBool fill) {
  VARIANTARG* args = nullptr;
  // An outgoing call can lead back into this engine before its arguments are freed. _localInUse
  // makes the inner call take the heap, so the outer call's slots are not overwritten;
  // FreeArguments tells the two kinds apart by address.
  if (count <= 8 && !_localInUse) {
    args = _local;
    _localInUse = 1;
  } else {
    args = new (std::nothrow) VARIANTARG[count];
  }
  if (args && fill)
    for (unsigned i = 0; i < count; ++i) SetMissing(args[i]);
  return args;
}

namespace {

// An argument of its own: a text form becomes a new BSTR, anything else a deep copy.
void ArgumentOf(VARIANTARG& target, const WVariant& source) {
  VariantInit(&target);
  // Here byref points to a WString although vt says VT_BSTR, so VariantCopy would misread it. A
  // null text becomes a null BSTR, which Automation treats as an empty string.
  if (source.holdsText && source.value.vt == VT_BSTR) {
    const WString* s = static_cast<const WString*>(source.value.byref);
    target.vt = VT_BSTR;
    target.bstrVal = s && !s->GetNull() ? SysAllocString(s->GetUnicodeText()) : nullptr;
    return;
  }
  if (FAILED(VariantCopy(&target, const_cast<VARIANT*>(&source.value)))) target = source.value;
}

}  // namespace

WOleInvokeHelper::WOleInvokeHelper()
    : _dispatch(nullptr),
      _typeInfo(nullptr),
      _locale(GetUserDefaultLCID()),
      _functionCount(0),
      _variableCount(0),
      _functions(nullptr),
      _variables(nullptr),
      _interfaceId(IID_NULL),
      _lastResult(S_OK),
      _resultType(VT_EMPTY),
      _argumentError(0),
      _preCall(0),
      _called(0),
      _typeInfoLoaded(0),
      _errorKind(0),
      _localInUse(0) {
  VariantInit(&_result);
  memset(&_exception, 0, sizeof(_exception));
}

WOleInvokeHelper::~WOleInvokeHelper() {
  if (_dispatch)
    Release();
  else
    ClearResult();
}

WBool WOleInvokeHelper::Attach(IDispatch* dispatch, WBool adopt, WBool loadTypeInfo) {
  if (!dispatch) return false;
  // With adopt the caller's reference becomes the engine's; otherwise the engine takes its own.
  // This comes before the old object is released, so attaching the same object again does not
  // destroy it in between.
  if (!adopt) dispatch->AddRef();
  if (_dispatch) {
    _dispatch->Release();
    _dispatch = nullptr;
    if (_typeInfoLoaded) {
      // Member rows describe an interface, not one object. If the new object reports the same
      // interface GUID they stay valid, and looking them up again is spared.
      WBool same = false;
      ITypeInfo* info = nullptr;
      if (SUCCEEDED(dispatch->GetTypeInfo(0, _locale, &info)) && info) {
        TYPEATTR* attr = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&attr)) && attr) {
          same = IsEqualGUID(attr->guid, _interfaceId);
          info->ReleaseTypeAttr(attr);
        }
        info->Release();
      }
      if (!same) ClearTypeCache();
    } else {
      ClearTypeCache();
    }
  }
  _dispatch = dispatch;
  return loadTypeInfo ? LoadTypeInfo(true) : true;
}

WBool WOleInvokeHelper::AttachUnknown(IUnknown* unknown, WBool releaseUnknown, WBool loadTypeInfo) {
  if (!unknown) return false;
  IDispatch* dispatch = nullptr;
  if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) ||
      !dispatch)
    return false;
  // Released only once the dispatch interface is in hand: if the query fails, the caller still
  // owns unknown.
  if (releaseUnknown) unknown->Release();
  return Attach(dispatch, true, loadTypeInfo);
}

WBool WOleInvokeHelper::Release() {
  ClearTypeCache();
  if (_dispatch) _dispatch->Release();
  _dispatch = nullptr;
  ClearResult();
  return true;
}

// Frees the strings but leaves their pointers in _exception. Whoever calls it must overwrite
// _exception next, as ClearResult and CallInvoke do, or the strings would be freed twice.
void WOleInvokeHelper::FreeOutcome() {
  Empty(_result);
  if (_exception.bstrSource) SysFreeString(_exception.bstrSource);
  if (_exception.bstrDescription) SysFreeString(_exception.bstrDescription);
  if (_exception.bstrHelpFile) SysFreeString(_exception.bstrHelpFile);
}

void WOleInvokeHelper::ClearResult() {
  _preCall = 0;
  _called = 0;
  FreeOutcome();
  memset(&_exception, 0, sizeof(_exception));
}

void WOleInvokeHelper::ClearTypeCache() {
  for (WLong i = 0; _functions && i < _functionCount; ++i) {
    FunctionRow& row = _functions[i];
    delete[] row.paramTypes;
    delete[] row.names;
    delete[] row.nameIds;
    row.paramTypes = nullptr;
    row.names = nullptr;
    row.nameIds = nullptr;
    row.filled = 0;
  }
  delete[] _functions;
  delete[] _variables;
  _functions = nullptr;
  _variables = nullptr;
  _functionCount = 0;
  _variableCount = 0;
  if (_typeInfo) _typeInfo->Release();
  _typeInfo = nullptr;
  _interfaceId = IID_NULL;
  _typeInfoLoaded = 0;
}

// Reads the counts and creates the rows; with fillAll it also reads the descriptions. Without it
// the rows stay unfilled, and FindFunctionRow and FindVariableRow fill them when asked. A
// description that fails stops the filling and answers false, yet _typeInfoLoaded stays 1 and the
// remaining rows can still be read later.
WBool WOleInvokeHelper::LoadTypeInfo(WBool fillAll) {
  if (!_dispatch) return false;
  UINT count = 0;
  if (_typeInfo) {
    _typeInfo->Release();
    _typeInfo = nullptr;
  }
  if (SUCCEEDED(_dispatch->GetTypeInfoCount(&count)) && count > 0 &&
      FAILED(_dispatch->GetTypeInfo(0, _locale, &_typeInfo)))
    _typeInfo = nullptr;
  TYPEATTR* attr = nullptr;
  if (!_typeInfo || FAILED(_typeInfo->GetTypeAttr(&attr)) || !attr) {
    ClearTypeCache();
    return false;
  }
  _interfaceId = attr->guid;
  _functionCount = attr->cFuncs;
  _variableCount = attr->cVars;
  // Properties may be variable descriptions only (a dispinterface without methods).
  WBool ok = _functionCount + _variableCount > 0;
  if (ok) {
    // The rows start zeroed: filled 0 and null arrays are what the lookups, FillFunctionRow and
    // ClearTypeCache count on.
    _functions = new (std::nothrow) FunctionRow[_functionCount ? _functionCount : 1]();
    _variables = new (std::nothrow) VariableRow[_variableCount ? _variableCount : 1]();
    ok = _functions && _variables;
  }
  if (!ok) {
    _typeInfo->ReleaseTypeAttr(attr);
    ClearTypeCache();
    return false;
  }
  _typeInfoLoaded = 1;
  WBool all = true;
  if (fillAll) {
    for (WLong i = 0; all && i < _functionCount; ++i) {
      FUNCDESC* fd = nullptr;
      if (FAILED(_typeInfo->GetFuncDesc(i, &fd)) || !fd) {
        all = false;
        break;
      }
      _functions[i].index = i;
      all = FillFunctionRow(_functions[i], *fd);
      _typeInfo->ReleaseFuncDesc(fd);
    }
    for (WLong i = 0; all && i < _variableCount; ++i) {
      VARDESC* vd = nullptr;
      if (FAILED(_typeInfo->GetVarDesc(i, &vd)) || !vd) {
        all = false;
        break;
      }
      VariableRow& row = _variables[i];
      row.index = i;
      row.memberId = vd->memid;
      row.type = vd->elemdescVar.tdesc.vt;
      row.filled = 1;
      _typeInfo->ReleaseVarDesc(vd);
    }
  }
  _typeInfo->ReleaseTypeAttr(attr);
  return all;
}

// Parameter types are required, names are not: when names or their ids cannot be had the row still
// counts as filled, and a call with named arguments later fails in NamesToDispIDs with kind 6.
WBool WOleInvokeHelper::FillFunctionRow(FunctionRow& row, const FUNCDESC& desc) {
  row.memberId = desc.memid;
  row.invokeKind = desc.invkind;
  row.paramCount = desc.cParams;
  row.resultType = desc.elemdescFunc.tdesc.vt;
  delete[] row.paramTypes;
  row.paramTypes = new (std::nothrow) VARTYPE[desc.cParams ? desc.cParams : 1];
  if (!row.paramTypes) return false;
  for (SHORT i = 0; i < desc.cParams; ++i) row.paramTypes[i] = desc.lprgelemdescParam[i].tdesc.vt;
  row.filled = 1;
  // GetNames gives the member's own name first and its parameters after it, so two parameters need
  // three entries. got may come back smaller, and only that many are used.
  UINT max = desc.cParams + 1, got = 0;
  BSTR* names = new (std::nothrow) BSTR[max]();
  DISPID* ids = new (std::nothrow) DISPID[max];
  if (names && ids && SUCCEEDED(_typeInfo->GetNames(desc.memid, names, max, &got)) && got > 0 &&
      SUCCEEDED(_dispatch->GetIDsOfNames(IID_NULL, names, got, _locale, ids))) {
    delete[] row.names;
    delete[] row.nameIds;
    row.names = new WString[got];
    if (row.names) {
      for (UINT i = 0; i < got; ++i) WOleWideToWString(names[i], row.names[i]);
      row.nameIds = ids;
      ids = nullptr;
      row.nameCount = got;
    }
  }
  if (names)
    for (UINT i = 0; i < got; ++i) SysFreeString(names[i]);
  delete[] names;
  delete[] ids;
  return true;
}

// Two passes: rows already read cost no call to the type info, so they are tried first. The second
// pass reads missing descriptions but fills only the row that matches. The pointer stays valid
// until ClearTypeCache.
WOleInvokeHelper::FunctionRow* WOleInvokeHelper::FindFunctionRow(DISPID memberId, WBool property) {
  // property: only property get functions (invokeKind) answer, for dual interfaces.
  auto matches = [&](const FunctionRow& r) {
    return r.memberId == memberId && (!property || r.invokeKind == INVOKE_PROPERTYGET);
  };
  for (WLong i = 0; i < _functionCount; ++i)
    if (_functions[i].filled && matches(_functions[i])) return &_functions[i];
  for (WLong i = 0; i < _functionCount; ++i) {
    FunctionRow& row = _functions[i];
    if (row.filled) continue;
    FUNCDESC* fd = nullptr;
    if (FAILED(_typeInfo->GetFuncDesc(i, &fd)) || !fd) continue;
    WBool hit = fd->memid == memberId && (!property || fd->invkind == INVOKE_PROPERTYGET);
    if (hit) {
      row.index = i;
      FillFunctionRow(row, *fd);
    }
    _typeInfo->ReleaseFuncDesc(fd);
    if (hit) return &row;
  }
  return nullptr;
}

WOleInvokeHelper::VariableRow* WOleInvokeHelper::FindVariableRow(DISPID memberId) {
  for (WLong i = 0; i < _variableCount; ++i)
    if (_variables[i].filled && _variables[i].memberId == memberId) return &_variables[i];
  // Each description read on the way is kept, even if it is not the one sought. If the third of
  // five matches, rows 0 to 2 are filled and the last two are read only when a later search gets
  // that far.
  for (WLong i = 0; i < _variableCount; ++i) {
    VariableRow& row = _variables[i];
    if (row.filled) continue;
    VARDESC* vd = nullptr;
    if (FAILED(_typeInfo->GetVarDesc(i, &vd)) || !vd) continue;
    row.index = i;
    row.memberId = vd->memid;
    row.type = vd->elemdescVar.tdesc.vt;
    row.filled = 1;
    _typeInfo->ReleaseVarDesc(vd);
    if (row.memberId == memberId) return &row;
  }
  return nullptr;
}

// DISPPARAMS wants the last argument first. With count 3, argument 1 goes to slot 2 and argument 3
// to slot 0, while types and the variable arguments are read in call order. With limit 2 the loop
// stops after slot 1 and slot 0 stays missing. On false the caller still has to call
// FreeArguments, as params may already own the slots.
WBool WOleInvokeHelper::BuildArguments(DISPPARAMS& params, char** arguments, unsigned count,
                                       const VARTYPE* types, int limit) {
  if (count > 0 && !types) {
    _errorKind = 8;
    return false;
  }
  // Slots a limit leaves out stay missing; without a limit every slot is written below.
  const WBool limited = limit != -1 && limit < static_cast<int>(count);
  VARIANTARG* args = NewArguments(count, limited);
  if (!args) {
    _errorKind = 4;
    return false;
  }
  params.rgvarg = args;
  params.cArgs = count;
  for (unsigned i = 1; i <= count; ++i) {
    if (limited && limit < static_cast<int>(i)) break;
    VARIANTARG& slot = args[count - i];
    if (types[i - 1] == VT_I4) {
      // The most common value, read as WVariantFromVarArg reads it.
      slot.vt = VT_I4;
      slot.lVal = *reinterpret_cast<LONG*>(*arguments);
      *arguments += sizeof(LONG);
      continue;
    }
    slot.vt = VT_EMPTY;
    // Example with count 3 and no limit, failing at argument 2: slots 0 and 1 are marked missing,
    // and slot 2 keeps its value for FreeArguments to free.
    if (!WVariantFromVarArg(&slot, types[i - 1], arguments)) {
      // This slot and the ones not read yet hold nothing to free.
      if (!limited)
        for (unsigned k = 0; k <= count - i; ++k) SetMissing(args[k]);
      SetMissing(slot);
      return false;
    }
  }
  return true;
}

// ids needs room for each named argument; entry n belongs to named argument n, the same order in
// which ListArguments fills its slots. A name the row does not know ends the call with kind 6.
WBool WOleInvokeHelper::NamesToDispIDs(const WOleParmList& parms, const FunctionRow& row,
                                       DISPID* ids) {
  for (unsigned n = 0; n < parms.GetNamedCount(); ++n) {
    WBool found = false;
    // Automation names are not case-sensitive.
    for (WLong k = 0; row.names && k < row.nameCount; ++k) {
      if (WString::Compare(row.names[k], parms.GetName(n), false) == 0) {
        ids[n] = row.nameIds[k];
        found = true;
        break;
      }
    }
    if (!found) {
      _errorKind = 6;
      return false;
    }
  }
  return true;
}

WBool WOleInvokeHelper::CallInvoke(DISPID memberId, WORD flags, DISPPARAMS& params,
                                   VARTYPE resultType) {
  _preCall = 0;
  // The server may call this engine again before it answers (an event handler, a message
  // pumped during the call): this call's outcome is kept apart until it returns.
  VARIANT result;
  memset(&result, 0, sizeof(result));
  EXCEPINFO exception = {};
  UINT argumentError = 0;
  HRESULT answer = _dispatch->Invoke(memberId, IID_NULL, _locale, flags, &params, &result,
                                     &exception, &argumentError);
  // What a call made meanwhile left goes (only such a call sets the called flag before this
  // one returns); the last outcome is this call's.
  if (_called) FreeOutcome();
  _preCall = 0;  // also after one that failed before its server
  _result = result;
  _exception = exception;
  _resultType = resultType;
  _lastResult = answer;
  // The server counts slots, which run backwards. With three arguments, slot 0 becomes index 2,
  // the last one in call order. The index means something only when the error concerns an
  // argument.
  _argumentError = params.cArgs != 0 ? params.cArgs - argumentError - 1 : argumentError;
  _called = 1;
  if (FAILED(answer)) return false;
  _errorKind = 0;
  // The common answer is already of the asked type.
  return resultType == _result.vt || resultType == VT_EMPTY || ConvertResult(resultType);
}

WBool WOleInvokeHelper::ConvertResult(VARTYPE type) {
  // Empty and Null hold no value to convert: they are stored as zero or a null string.
  if (type == VT_EMPTY || _result.vt == type || _result.vt == VT_EMPTY || _result.vt == VT_NULL)
    return true;
  if (type == VT_VARIANT)
    return WVariantTypeIsValid(_result.vt) ? true : FailResult(DISP_E_BADVARTYPE);
  // Converted into a second variant, so that a failed conversion leaves the server's value in
  // _result.
  VARIANT changed;
  VariantInit(&changed);
  HRESULT hr = VariantChangeType(&changed, &_result, 0, type);
  if (FAILED(hr)) return FailResult(hr);
  Empty(_result);
  _result = changed;
  return true;
}

// A call that its server answered well can still fail here. The code replaces that answer, so
// DISP_E_TYPEMISMATCH from a conversion makes GetErrorKind report 14.
WBool WOleInvokeHelper::FailResult(HRESULT hr) {
  _lastResult = hr;
  // Not an argument: the result.
  _argumentError = static_cast<UINT>(-1);
  return false;
}

void WOleInvokeHelper::FreeArguments(DISPPARAMS& params) {
  // By-reference arguments are only forgotten, so what the server wrote through them stays with
  // the caller.
  for (UINT i = 0; params.rgvarg && i < params.cArgs; ++i) Empty(params.rgvarg[i]);
  if (params.rgvarg == _local)
    _localInUse = 0;
  else
    delete[] params.rgvarg;
  // A put points to the shared propertyPutId, which was not allocated; it is recognised by its
  // value. Other lists came from InvokeParmList and are deleted.
  if (params.rgdispidNamedArgs && params.cNamedArgs > 0 &&
      !(params.cNamedArgs == 1 && params.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT))
    delete[] params.rgdispidNamedArgs;
  params.rgvarg = nullptr;
  params.rgdispidNamedArgs = nullptr;
  params.cArgs = params.cNamedArgs = 0;
}

// Also runs after a call that the server refused, so the caller's variant is rewritten then too.
// Calls that fail during preparation do not get here and leave it untouched.
void WOleInvokeHelper::Finish(WVariant* result) {
  if (result) GetLastResult(*result);
}

namespace {
DISPID propertyPutId = DISPID_PROPERTYPUT;
}

// Both ways of invoking begin here: the last outcome is dropped, then _errorKind is set to 3,
// which stands unless a later step names a closer reason, such as 4 for no memory. The object is
// tested last, so without one the old result is gone and the kind is 1. CallInvoke ends this
// stage.
WBool WOleInvokeHelper::StartCall() {
  ClearResult();
  _preCall = 1;
  _errorKind = 3;
  if (_dispatch) return true;
  _errorKind = 1;
  return false;
}

// Named values take the low slots in the order of their ids, positional ones fill the rest
// backwards. One named and two positional values make three slots: the named one in 0, the second
// positional in 1, the first in 2. On failure nothing is allocated, so the caller has no arguments
// to free.
WBool WOleInvokeHelper::ListArguments(DISPPARAMS& params, const WOleParmList& parms,
                                      WBool withNamed) {
  const unsigned named = withNamed ? parms.GetNamedCount() : 0;
  const unsigned positional = parms.GetPositionalCount();
  const unsigned total = named + positional;
  VARIANTARG* args = NewArguments(total);
  if (!args) {
    _errorKind = 4;
    return false;
  }
  params.rgvarg = args;
  params.cArgs = total;
  for (unsigned n = 0; n < named; ++n) ArgumentOf(args[n], parms.GetNamed(n));
  for (unsigned i = 0; i < positional; ++i) ArgumentOf(args[total - 1 - i], parms.GetPositional(i));
  return true;
}

// Arguments come as a variable list described by types. A method flag wins over a put, and a plain
// property get without arguments goes out with flags unchanged. After the call the arguments are
// freed and then the result is copied; if only the conversion failed, result receives the
// unconverted value.
WBool WOleInvokeHelper::InvokeHelper(DISPID memberId, WORD flags, int limit, unsigned count,
                                     const VARTYPE* types, VARTYPE resultType, WVariant* result,
                                     char** arguments) {
  if (!StartCall()) return false;
  DISPPARAMS params = {nullptr, nullptr, 0, 0};
  WORD send = flags;
  const WORD put = DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;
  if ((flags & DISPATCH_METHOD) || ((flags & DISPATCH_PROPERTYGET) && count > 0)) {
    if (count > 0 && !BuildArguments(params, arguments, count, types, limit)) {
      FreeArguments(params);
      return false;
    }
    // A property get with arguments is both: dual interfaces refuse DISPATCH_METHOD alone.
    send =
        (flags & DISPATCH_PROPERTYGET) ? (DISPATCH_METHOD | DISPATCH_PROPERTYGET) : DISPATCH_METHOD;
  } else if (flags & put) {
    if (count > 1) {
      // An indexed put: the value comes last, in slot 0, named as the property value.
      if (!BuildArguments(params, arguments, count, types, limit)) {
        FreeArguments(params);
        return false;
      }
    } else {
      if (!types) return false;
      VARIANTARG* args = NewArguments(1);
      if (!args) {
        _errorKind = 4;
        return false;
      }
      params.rgvarg = args;
      params.cArgs = 1;
      VariantInit(&args[0]);
      if (!WVariantFromVarArg(&args[0], types[0], arguments)) {
        SetMissing(args[0]);
        FreeArguments(params);
        return false;
      }
    }
    // Naming slot 0 as DISPID_PROPERTYPUT marks it as the new value; slots above it are the
    // indexes.
    params.cNamedArgs = 1;
    params.rgdispidNamedArgs = &propertyPutId;
    send = flags & put;
  }
  WBool ok = CallInvoke(memberId, send, params, resultType);
  FreeArguments(params);
  Finish(result);
  return ok;
}

// Arguments come as variants here. With a parameter count of -1, or with named values for a
// method, the member must first be found in the type information; otherwise the call goes out
// without it. Failed checks return before the server is asked.
WBool WOleInvokeHelper::InvokeParmList(DISPID memberId, WORD flags, WVariant* result,
                                       VARTYPE resultType, WOleParmList& parms) {
  if (!StartCall()) return false;
  DISPPARAMS params = {nullptr, nullptr, 0, 0};
  WORD send = flags;
  const unsigned positional = parms.GetPositionalCount();
  const unsigned named = parms.GetNamedCount();
  if (flags & DISPATCH_METHOD) {
    send = DISPATCH_METHOD;
    if (named == 0 && parms.GetParmCount() != -1) {
      if (parms.GetParmCount() > 0 && positional > 0 && !ListArguments(params, parms, false))
        return false;
    } else {
      if (!_typeInfoLoaded && !LoadTypeInfo(false)) return false;
      FunctionRow* row = FindFunctionRow(memberId, false);
      if (!row) {
        _errorKind = 11;
        return false;
      }
      if (static_cast<WLong>(positional) > row->paramCount) {
        _errorKind = 5;
        return false;
      }
      if (row->paramCount > 0) {
        // Named values first, then the positional ones, last first. A slot for every
        // parameter would count more arguments than the member takes (DISP_E_BADPARAMCOUNT).
        DISPID* ids = named ? new (std::nothrow) DISPID[named] : nullptr;
        if (named && !ids) {
          _errorKind = 4;
          return false;
        }
        // Until both succeed the id list belongs to this function. Once it is in params,
        // FreeArguments deletes it.
        if (!NamesToDispIDs(parms, *row, ids) || !ListArguments(params, parms, true)) {
          delete[] ids;
          return false;
        }
        params.rgdispidNamedArgs = ids;
        params.cNamedArgs = named;
      }
    }
  } else {
    const WORD put = DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;
    if (parms.GetParmCount() == -1) {
      if (!_typeInfoLoaded && !LoadTypeInfo(false)) return false;
      // Properties are variable descriptions of a dispinterface, or property functions.
      if (!FindVariableRow(memberId) && !FindFunctionRow(memberId, true)) {
        _errorKind = 11;
        return false;
      }
    }
    // A put through a list takes exactly one positional value: two, or a named one, give kind 5,
    // and none gives 13.
    if (flags & put) {
      if (positional > 1 || named > 0) {
        _errorKind = 5;
        return false;
      }
      if (positional == 0) {
        _errorKind = 13;
        return false;
      }
      if (!ListArguments(params, parms, false)) return false;
      params.cNamedArgs = 1;
      params.rgdispidNamedArgs = &propertyPutId;
      send = flags & put;
    } else if (positional > 0) {
      // An indexed property get.
      if (!ListArguments(params, parms, false)) return false;
      send = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    }
  }
  WBool ok = CallInvoke(memberId, send, params, resultType);
  FreeArguments(params);
  Finish(result);
  return ok;
}

// memberId is written only on success, and the last call's result and error are left as they are.
WBool WOleInvokeHelper::IDofName(const WString& name, DISPID& memberId) {
  if (!_dispatch) return false;
  LPOLESTR text = const_cast<LPOLESTR>(name.GetUnicodeText());
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(_dispatch->GetIDsOfNames(IID_NULL, &text, 1, _locale, &id))) return false;
  memberId = id;
  return true;
}

void WOleInvokeHelper::GetLastResult(WVariant& out) const {
  if (!_called) {
    if (out.owns) out.Clear();
    out.Init();
    return;
  }
  // The caller's copy holds its own string and its own interface reference.
  VARIANT copy;
  VariantInit(&copy);
  if (FAILED(VariantCopy(&copy, const_cast<VARIANT*>(&_result)))) {
    if (out.owns) out.Clear();
    out.Init();
    return;
  }
  if (!WVariantArgsToVariants(&out, &copy, 1)) {
    VariantClear(&copy);
    if (out.owns) out.Clear();
    out.Init();
  }
}

WBool WOleInvokeHelper::AssignResult(void* out, VARTYPE type) {
  // The common answers, stored as they are: a number of the asked type.
  if (_called && out && type == _result.vt) {
    switch (type) {
      case VT_I4:
      case VT_ERROR:
        *static_cast<LONG*>(out) = _result.lVal;
        return true;
      case VT_I2:
      case VT_BOOL:
        *static_cast<SHORT*>(out) = _result.iVal;
        return true;
      case VT_R8:
      case VT_DATE:
      case VT_CY:
        *static_cast<LONGLONG*>(out) = _result.llVal;
        return true;
      default:
        break;
    }
  }
  WBool stored;
  if (type == VT_VARIANT || !_called) {
    WVariant copy;
    GetLastResult(copy);
    stored = copy.Assign(out, type);
  } else {
    // A view of the kept result: Assign copies texts and references interfaces for the caller.
    WVariant view(_result);
    stored = view.Assign(out, type);
  }
  // No storage of that type (a decimal, a byte ...): nothing was written.
  return stored || !_called ? stored : FailResult(DISP_E_BADVARTYPE);
}

// Answers by stage: a call still being prepared, or stopped there, gives _errorKind; no call gives
// 2; otherwise the HRESULT decides. Kind 11 can come from either side: the type information lacks
// the member, or the server answers DISP_E_MEMBERNOTFOUND.
WLong WOleInvokeHelper::GetErrorKind() const {
  if (_preCall) return _errorKind;
  if (!_called) return 2;
  switch (_lastResult) {
    case S_OK:
      return 0;
    case DISP_E_BADPARAMCOUNT:
      return 7;
    case DISP_E_BADVARTYPE:
      return 9;
    case DISP_E_EXCEPTION:
      return 10;
    case DISP_E_MEMBERNOTFOUND:
      return 11;
    case DISP_E_OVERFLOW:
      return 12;
    case DISP_E_PARAMNOTFOUND:
      return 13;
    case DISP_E_TYPEMISMATCH:
      return 14;
    default:
      return 15;
  }
}

void WOleInvokeHelper::GetErrorInfo(WOleAutomationErrorInfo& out) const {
  out = WOleAutomationErrorInfo();
  out.errorKind = GetErrorKind();
  if (_called) {
    GetExceptionInfo(out.exceptionInfo);
    out.parameterIndex = static_cast<WLong>(_argumentError);
    out.hresult = _lastResult;
  }
}

void WOleInvokeHelper::GetExceptionInfo(WExceptionInfo& out) const {
  out.Free();
  if (!_called) return;
  EXCEPINFO copy = _exception;
  WBool filled = false;
  if (copy.pfnDeferredFillIn) {
    // A server may put off its strings until they are wanted. The copy still points to strings
    // owned by _exception, so they are cut off before the callback; what it supplies belongs to
    // this function and is freed below.
    copy.bstrSource = copy.bstrDescription = copy.bstrHelpFile = nullptr;
    copy.pfnDeferredFillIn(&copy);
    filled = true;
  }
  out.wCode = copy.wCode;
  out.scode = copy.scode;
  out.helpContext = copy.dwHelpContext;
  auto text = [](BSTR b) -> WString* {
    if (!b) return nullptr;
    WString* s = new WString();
    WOleWideToWString(b, *s);
    return s;
  };
  out.source = text(copy.bstrSource);
  out.description = text(copy.bstrDescription);
  out.helpFile = text(copy.bstrHelpFile);
  if (filled) {
    SysFreeString(copy.bstrSource);
    SysFreeString(copy.bstrDescription);
    SysFreeString(copy.bstrHelpFile);
  }
}

void WOleInvokeHelper::ShowError(WBool force) const {
  // Without force the application object decides; if there is none, nothing is shown.
  if (!force) {
    WOleApplicationObject* app = WOleApplicationObject::GetOleApplicationObject();
    if (!app || !app->GetShowAutomationErrors()) return;
  }
  WOleAutomationErrorInfo info;
  GetErrorInfo(info);
  info.Display();
}
