// Automation of embedded objects and the event sinks of OLE controls.
#include <vexmol/woleembed.hpp>
#include <vexmol/woleutil.hpp>

#include "woleinvoke.hpp"

// ---- WOleIDispatchHandler
// ----------------------------------------------------------------------

WOleIDispatchHandler::WOleIDispatchHandler(IUnknown* object)
    : _object(object), _engine(nullptr), _index(0), _connected(false) {
  // The handler holds its own reference for as long as it lives. A null object is accepted here
  // and makes Connect fail later.
  if (_object) _object->AddRef();
}

// The engine goes first, while this handler's reference still keeps the object alive.
WOleIDispatchHandler::~WOleIDispatchHandler() {
  delete _engine;
  if (_object) _object->Release();
}

// The object's plain IDispatch is tried first; only if that fails is the default interface looked
// up in the type information. Once connected, further calls change nothing.
WBool WOleIDispatchHandler::Connect() {
  if (_connected) return true;
  if (!ConnectDispatch() && !ConnectDefaultInterface()) return false;
  _connected = true;
  return true;
}

// The new engine is built on the side and replaces the old one only after it has attached, so a
// failure leaves the handler as it was. The index -1 shows that no position in the class
// description was involved, unlike in ConnectDefaultInterface.
WBool WOleIDispatchHandler::ConnectDispatch() {
  if (!_object) return false;
  WOleInvokeHelper* engine = new WOleInvokeHelper();
  if (!engine->AttachUnknown(_object, false, false)) {
    delete engine;
    return false;
  }
  delete _engine;
  _engine = engine;
  _index = -1;
  return true;
}

// Null covers both an unknown class and a library that fails to load. On success the caller owns
// the reference.
ITypeLib* WOleIDispatchHandler::LoadTypeLibForClass(REFCLSID clsid) {
  WString path;
  if (!FindTypeLibPath(clsid, path)) return nullptr;
  ITypeLib* lib = nullptr;
  if (FAILED(LoadTypeLib(path.GetUnicodeText(), &lib))) return nullptr;
  return lib;
}

// Two routes lead to the library: the type information behind IDispatch, and, if that yields
// nothing, the library found for the class id that IOleObject reports. The caller must release the
// result.
ITypeLib* WOleIDispatchHandler::GetObjectTypeLib(IUnknown* object) {
  if (!object) return nullptr;
  ITypeLib* lib = nullptr;
  IDispatch* dispatch = nullptr;
  if (SUCCEEDED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
    UINT count = 0;
    ITypeInfo* info = nullptr;
    if (SUCCEEDED(dispatch->GetTypeInfoCount(&count)) && count > 0 &&
        SUCCEEDED(dispatch->GetTypeInfo(0, GetUserDefaultLCID(), &info)) && info) {
      UINT index = 0;
      // Resetting lib lets the IOleObject route run after a failure here.
      if (FAILED(info->GetContainingTypeLib(&lib, &index))) lib = nullptr;
      info->Release();
    }
    dispatch->Release();
  }
  if (lib) return lib;
  IOleObject* ole = nullptr;
  if (FAILED(object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole))))
    return nullptr;
  CLSID clsid;
  if (SUCCEEDED(ole->GetUserClassID(&clsid))) lib = LoadTypeLibForClass(clsid);
  ole->Release();
  return lib;
}

// The object is first asked for its class description through IProvideClassInfo. If it has none,
// its type library is searched for the coclass whose GUID equals the object's class id. The caller
// owns the returned reference; null means neither route worked.
ITypeInfo* WOleIDispatchHandler::GetClassInfo(IUnknown* object) {
  if (!object) return nullptr;
  ITypeInfo* info = nullptr;
  IProvideClassInfo* provide = nullptr;
  if (SUCCEEDED(
          object->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provide)))) {
    if (FAILED(provide->GetClassInfo(&info))) info = nullptr;
    provide->Release();
    if (info) return info;
  }
  IOleObject* ole = nullptr;
  if (FAILED(object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole))))
    return nullptr;
  CLSID clsid;
  HRESULT hr = ole->GetUserClassID(&clsid);
  // Only the class id is needed from here on, so the interface is released before the result is
  // checked and the later returns need no cleanup for it.
  ole->Release();
  if (FAILED(hr)) return nullptr;
  ITypeLib* lib = GetObjectTypeLib(object);
  if (!lib) return nullptr;
  UINT count = lib->GetTypeInfoCount();
  for (UINT i = 0; i < count && !info; ++i) {
    ITypeInfo* candidate = nullptr;
    if (FAILED(lib->GetTypeInfo(i, &candidate))) continue;
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(candidate->GetTypeAttr(&attr))) {
      // The GUID alone is not enough: the entry must also be a coclass, since only that kind lists
      // the implemented and source interfaces that the callers walk through.
      if (attr->typekind == TKIND_COCLASS && IsEqualGUID(attr->guid, clsid)) {
        info = candidate;
        // The candidate is released at the end of the pass, so the match needs a reference of its
        // own to survive it. Setting info also ends the loop.
        candidate->AddRef();
      }
      candidate->ReleaseTypeAttr(attr);
    }
    candidate->Release();
  }
  lib->Release();
  return info;
}

WBool WOleIDispatchHandler::ConnectDefaultInterface() {
  if (_connected) return true;
  ITypeInfo* coclass = GetClassInfo(_object);
  if (!coclass) return false;
  TYPEATTR* attr = nullptr;
  WBool ok = false;
  if (SUCCEEDED(coclass->GetTypeAttr(&attr))) {
    for (WInt i = 0; i < attr->cImplTypes; ++i) {
      HREFTYPE ref = 0;
      ITypeInfo* impl = nullptr;
      if (FAILED(coclass->GetRefTypeOfImplType(i, &ref)) ||
          FAILED(coclass->GetRefTypeInfo(ref, &impl)))
        break;
      INT implFlags = 0;
      coclass->GetImplTypeFlags(i, &implFlags);
      // A coclass can flag two defaults: the interface it implements and the source interface it
      // calls on its clients. Only the first can be invoked, so source interfaces are skipped.
      if ((implFlags & IMPLTYPEFLAG_FDEFAULT) && !(implFlags & IMPLTYPEFLAG_FSOURCE)) {
        TYPEATTR* implAttr = nullptr;
        if (SUCCEEDED(impl->GetTypeAttr(&implAttr))) {
          IDispatch* dispatch = nullptr;
          if (SUCCEEDED(
                  _object->QueryInterface(implAttr->guid, reinterpret_cast<void**>(&dispatch)))) {
            WOleInvokeHelper* engine = new WOleInvokeHelper();
            // With adopt false the local reference remains ours, so it is released below whether
            // or not the engine attached.
            if (engine->Attach(dispatch, false, false)) {
              delete _engine;
              _engine = engine;
              _index = i;
              ok = true;
            } else {
              delete engine;
            }
            dispatch->Release();
          }
          impl->ReleaseTypeAttr(implAttr);
        }
        impl->Release();
        // The search ends at the first default interface, even if attaching to it failed; ok tells
        // the difference.
        break;
      }
      impl->Release();
    }
    coclass->ReleaseTypeAttr(attr);
  }
  coclass->Release();
  return ok;
}

// A call refused for its state or index returns false silently, while a call that the engine ran
// and lost is also displayed. Callers such as WOleObject therefore need not show the error again.
// InvokeVarArgs follows the same rule.
WBool WOleIDispatchHandler::InvokeParmList(WDispIndex index, WMemberID id, WDispatchFlag flags,
                                           WVariant* result, WVarType resultType,
                                           WOleParmList& parms) {
  if (!_connected || !_engine || !Serves(index)) return false;
  if (!_engine->InvokeParmList(id, flags, result, resultType, parms)) {
    _engine->ShowError(false);
    return false;
  }
  return true;
}

WBool WOleIDispatchHandler::InvokeVarArgs(WDispIndex index, WMemberID id, WDispatchFlag flags,
                                          int limit, unsigned count, const WVarType* types,
                                          WVarType resultType, WVariant* result, char** arguments) {
  if (!_connected || !_engine || !Serves(index)) return false;
  if (!_engine->InvokeHelper(id, flags, limit, count, types, resultType, result, arguments)) {
    _engine->ShowError(false);
    return false;
  }
  return true;
}

// An unknown name only returns false; unlike the invoke methods, this displays nothing.
WBool WOleIDispatchHandler::IDofName(WDispIndex index, const WString& name, WMemberID& id) {
  if (!_connected || !_engine || !Serves(index)) return false;
  return _engine->IDofName(name, id);
}

// An index that is not served gives a default variant, so one interface's result is not reported
// under another's index.
WVariant WOleIDispatchHandler::GetLastResult(WDispIndex index) const {
  WVariant out;
  if (_engine && Serves(index)) _engine->GetLastResult(out);
  return out;
}

WVarType WOleIDispatchHandler::GetLastResultType(WDispIndex index) const {
  return _engine && Serves(index) ? _engine->GetLastResultType() : 0;
}

WOleAutomationErrorInfo WOleIDispatchHandler::GetErrorInfo(WDispIndex index) const {
  WOleAutomationErrorInfo info;
  if (_engine && Serves(index)) _engine->GetErrorInfo(info);
  return info;
}

// ---- WOleEventHandler_IDispatch
// ----------------------------------------------------------------

WOleEventHandler_IDispatch::WOleEventHandler_IDispatch(WOleEventHandler* o, REFIID source, WInt r)
    : refCount(0), owner(o), iid(source), row(r) {}

WOleEventHandler_IDispatch::~WOleEventHandler_IDispatch() {}

HRESULT STDMETHODCALLTYPE WOleEventHandler_IDispatch::QueryInterface(REFIID i, void** out) {
  if (!out) return E_POINTER;
  // The source interface's own id must be accepted too, because a connection point commonly asks a
  // new sink for exactly that interface during Advise. Calls to it still arrive through IDispatch.
  if (IsEqualIID(i, IID_IUnknown) || IsEqualIID(i, IID_IDispatch) || IsEqualIID(i, iid)) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE WOleEventHandler_IDispatch::AddRef() { return ++refCount; }

// The count starts at 0 and the first reference comes from Connect, so a sink must be given a
// reference before anything can release it.
ULONG STDMETHODCALLTYPE WOleEventHandler_IDispatch::Release() {
  LONG left = --refCount;
  if (left == 0) delete this;
  return left;
}

HRESULT STDMETHODCALLTYPE WOleEventHandler_IDispatch::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE WOleEventHandler_IDispatch::GetTypeInfo(UINT index, LCID,
                                                                  ITypeInfo** info) {
  if (info) *info = nullptr;
  return index != 0 ? DISP_E_BADINDEX : E_NOTIMPL;
}

// Events arrive by DISPID, so names are not resolved. The reserved id must be IID_NULL by the
// rules of IDispatch.
HRESULT STDMETHODCALLTYPE WOleEventHandler_IDispatch::GetIDsOfNames(REFIID i, LPOLESTR*, UINT, LCID,
                                                                    DISPID*) {
  return IsEqualIID(i, IID_NULL) ? E_NOTIMPL : DISP_E_UNKNOWNINTERFACE;
}

// Delivers one event. The sink's row leads to the source's index, and index and member together
// find the handler. An event without a handler returns S_FALSE, which still counts as success for
// the control. Handler changes to the arguments are written back, except for strings passed by
// value, which the control gets back untouched.
HRESULT STDMETHODCALLTYPE WOleEventHandler_IDispatch::Invoke(DISPID member, REFIID i, LCID,
                                                             WORD flags, DISPPARAMS* params,
                                                             VARIANT* result, EXCEPINFO*, UINT*) {
  if (!IsEqualIID(i, IID_NULL)) return E_INVALIDARG;
  VARIANT local;
  // A caller may pass a null result; the local stands in for it so that the rest can treat both
  // cases alike.
  if (!result) result = &local;
  VariantInit(result);
  if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  // Disconnect sets owner to null, so an event that arrives late through a sink still held
  // elsewhere ends here without touching the destroyed handler list.
  const WOleEventHandler::SourceRow* source = owner ? owner->GetSource(row) : nullptr;
  WOleEventHandler::HandlerNode* node =
      source ? owner->FindHandler(source->index, member) : nullptr;
  if (!node || !node->target || !node->handler) return S_FALSE;
  UINT count = params ? params->cArgs : 0;
  if (count > 0 && !params->rgvarg) return E_INVALIDARG;
  BSTR* setAside = nullptr;
  WVariant* arguments = nullptr;
  if (count > 0) {
    // By-value strings are swapped for copies while the handler runs, and the original pointers
    // are kept here. For the arguments "a" and 3, entry 0 holds the original string and entry 1
    // stays null, which later marks it as having nothing to restore.
    setAside = new BSTR[count];
    for (UINT k = 0; k < count; ++k) {
      setAside[k] = nullptr;
      VARIANTARG& arg = params->rgvarg[k];
      if (arg.vt == VT_BSTR) {
        VARIANT copy;
        VariantInit(&copy);
        // If the copy fails, the entry stays null and the argument keeps its original string.
        if (SUCCEEDED(VariantCopy(&copy, &arg))) {
          setAside[k] = arg.bstrVal;
          arg = copy;
        }
      }
    }
    arguments = new WVariant[count];
    if (!WVariantArgsToVariants(arguments, params->rgvarg, count)) {
      for (UINT k = 0; k < count; ++k)
        if (setAside[k]) {
          // The handler has not run yet, so undoing the swap means freeing the copy and putting
          // the original pointer back.
          SysFreeString(params->rgvarg[k].bstrVal);
          params->rgvarg[k].bstrVal = setAside[k];
        }
      delete[] arguments;
      delete[] setAside;
      return S_FALSE;
    }
  }
  (node->target->*(node->handler))(source->index, member, arguments, static_cast<int>(count));
  if (count > 0) {
    WVariantsToVariantArgs(params->rgvarg, arguments, count);
    // The write-back shares an owned BSTR or interface with the caller's argument: the
    // caller owns it again, so destroying the array must not free or release it.
    for (UINT k = 0; k < count; ++k)
      if (arguments[k].owns && !(arguments[k].holdsText && arguments[k].value.vt == VT_BSTR))
        arguments[k].Init();
    delete[] arguments;
    for (UINT k = 0; k < count; ++k) {
      if (!setAside[k]) continue;
      // Whatever the write-back left in a swapped entry is cleared first. The type is set again as
      // well, because the handler may have stored a value of another kind.
      VariantClear(&params->rgvarg[k]);
      params->rgvarg[k].vt = VT_BSTR;
      params->rgvarg[k].bstrVal = setAside[k];
    }
    delete[] setAside;
  }
  return S_OK;
}

// ---- WOleEventHandler
// ----------------------------------------------------------------------------

WOleEventHandler::WOleEventHandler()
    : _control(nullptr), _sourceCount(0), _sources(nullptr), _handlers(), _points(nullptr) {
  wllist_init(&_handlers);
}

// The nodes belong to this object, but their targets do not and are left alone. The list is
// emptied before Disconnect, so an event raised while the connections are being closed finds no
// handler.
WOleEventHandler::~WOleEventHandler() {
  HandlerNode* node = reinterpret_cast<HandlerNode*>(_handlers.first);
  while (node) {
    HandlerNode* next = node->next;
    delete node;
    node = next;
  }
  _handlers.first = _handlers.last = nullptr;
  Disconnect();
}

// Finds the control's source interfaces and advises one sink on each that has a connection point.
// Any earlier connection is closed first, while registered handlers stay, since they are keyed by
// index and member id. After a false return for lack of class information the control is still
// referenced, until Disconnect or the destructor releases it.
WBool WOleEventHandler::Connect(IUnknown* control) {
  if (!control) return false;
  Disconnect();
  control->AddRef();
  _control = control;
  IProvideClassInfo* provide = nullptr;
  ITypeInfo* coclass = nullptr;
  if (SUCCEEDED(
          control->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provide)))) {
    if (FAILED(provide->GetClassInfo(&coclass))) coclass = nullptr;
    provide->Release();
  }
  if (!coclass) return false;
  TYPEATTR* attr = nullptr;
  if (FAILED(coclass->GetTypeAttr(&attr))) {
    coclass->Release();
    return false;
  }
  // A first pass counts the source interfaces so that the row array can be allocated once; the
  // second pass fills it. A control without any counts as connected.
  WInt sources = 0;
  for (WInt i = 0; i < attr->cImplTypes; ++i) {
    INT implFlags = 0;
    if (SUCCEEDED(coclass->GetImplTypeFlags(i, &implFlags)) && (implFlags & IMPLTYPEFLAG_FSOURCE))
      ++sources;
  }
  if (sources == 0) {
    coclass->ReleaseTypeAttr(attr);
    coclass->Release();
    return true;
  }
  _sources = new SourceRow[sources];
  // Cookie 0 means not advised, and Disconnect relies on that to skip rows that have no
  // connection.
  for (WInt k = 0; k < sources; ++k) _sources[k] = SourceRow{nullptr, 0, IID_NULL, 0};
  WInt row = 0;
  for (WInt i = 0; i < attr->cImplTypes && row < sources; ++i) {
    INT implFlags = 0;
    if (FAILED(coclass->GetImplTypeFlags(i, &implFlags)) || !(implFlags & IMPLTYPEFLAG_FSOURCE))
      continue;
    HREFTYPE ref = 0;
    ITypeInfo* impl = nullptr;
    if (SUCCEEDED(coclass->GetRefTypeOfImplType(i, &ref)) &&
        SUCCEEDED(coclass->GetRefTypeInfo(ref, &impl))) {
      TYPEATTR* implAttr = nullptr;
      if (SUCCEEDED(impl->GetTypeAttr(&implAttr))) {
        _sources[row].iid = implAttr->guid;
        impl->ReleaseTypeAttr(implAttr);
      }
      impl->Release();
    }
    // The index is the position among all interfaces of the class, not the row number. If
    // interface 0 is an ordinary one and 1 and 2 are sources, rows 0 and 1 get indexes 1 and 2,
    // and handlers must be registered under 1 or 2.
    _sources[row].index = i;
    ++row;
  }
  _sourceCount = sources;
  coclass->ReleaseTypeAttr(attr);
  coclass->Release();
  if (FAILED(control->QueryInterface(IID_IConnectionPointContainer,
                                     reinterpret_cast<void**>(&_points))))
    _points = nullptr;
  for (WInt k = 0; k < _sourceCount; ++k) {
    _sources[k].sink = new WOleEventHandler_IDispatch(this, _sources[k].iid, k);
    // This reference belongs to the row and keeps the sink alive even if the control has no
    // matching connection point.
    _sources[k].sink->AddRef();
    IConnectionPoint* point = nullptr;
    if (_points && SUCCEEDED(_points->FindConnectionPoint(_sources[k].iid, &point))) {
      // A failed Advise does not fail Connect: the row keeps cookie 0 and simply receives no
      // events.
      if (FAILED(point->Advise(_sources[k].sink, &_sources[k].cookie))) _sources[k].cookie = 0;
      point->Release();
    }
  }
  return true;
}

// Closes the connections while _points is still held, then lets go of the sinks, the container and
// finally the control. All fields end up null or zero, so calling it again, or without a
// connection, does nothing.
void WOleEventHandler::Disconnect() {
  for (WInt k = 0; k < _sourceCount; ++k) {
    SourceRow& row = _sources[k];
    IConnectionPoint* point = nullptr;
    if (row.cookie && _points && SUCCEEDED(_points->FindConnectionPoint(row.iid, &point))) {
      if (SUCCEEDED(point->Unadvise(row.cookie))) row.cookie = 0;
      point->Release();
    }
    if (row.sink) {
      row.sink->owner = nullptr;  // a connection point may still hold it
      row.sink->Release();
    }
  }
  delete[] _sources;
  _sources = nullptr;
  _sourceCount = 0;
  if (_points) _points->Release();
  _points = nullptr;
  if (_control) _control->Release();
  _control = nullptr;
}

// A linear search in which both index and member id must match, because different source
// interfaces may use the same member ids.
WOleEventHandler::HandlerNode* WOleEventHandler::FindHandler(WDispIndex index,
                                                             WDispID dispid) const {
  for (HandlerNode* node = reinterpret_cast<HandlerNode*>(_handlers.first); node; node = node->next)
    if (node->index == index && node->dispid == dispid) return node;
  return nullptr;
}

// There is one node per pair of index and member id, so a second registration replaces the first.
// A null target or handler turns the event off without removing the node. No control is needed, so
// handlers may be set before Connect.
WBool WOleEventHandler::SetHandler(WObject* target, WDispIndex index, WDispID dispid,
                                   WControlEventHandler handler) {
  HandlerNode* node = FindHandler(index, dispid);
  if (!node) {
    node = new HandlerNode{nullptr, nullptr, nullptr, index, dispid, nullptr};
    wllist_append(&_handlers, node);
  }
  node->target = target;
  node->handler = handler;
  return true;
}
