// The tests' in-process automation server: a dual interface whose IDispatch runs on its own
// type library (a resource of this DLL), with live-object and lock counts for the tests.
#include <initguid.h>
#include <olectl.h>
#include <stdio.h>

#include "../server_registration.hpp"
#include "vxcalc.hpp"

namespace {

// Runs a small COM object whose IDispatch::Invoke hands each call to type information read from
// this DLL's own type library, which then calls the matching IVxCalc method on the same object.
// DllMain must have stored the module handle first, because both the type library and the
// registration are found through the module's path. The factory makes the root object, and Child
// makes more. Every Invoke leaves its arguments and answer in lastCall for the exports at the end.
// The object and lock counts decide whether the DLL may unload, and the last object to die also
// releases the cached type information.
HINSTANCE module = nullptr;
LONG liveObjects = 0;
LONG serverLocks = 0;
VxCalcCall lastCall = {};

ITypeInfo* LoadInfo(bool dispatchView);
void DropInfo();

// Each of the three bases carries its own IUnknown, so every pointer handed out is cast to one
// named base. IUnknown and IDispatch are both answered through IVxCalc, which gives the object one
// COM identity.
class Calc : public IVxCalc, public IPersist, public ISupportErrorInfo {
 public:
  // The count starts at 1, and that reference belongs to whoever called new. A null item means the
  // slot was never written.
  explicit Calc(const wchar_t* name) : _refs(1), _value(0), _name(SysAllocString(name)) {
    for (BSTR& item : _items) item = nullptr;
    InterlockedIncrement(&liveObjects);
  }
  virtual ~Calc() {
    SysFreeString(_name);
    for (BSTR item : _items) SysFreeString(item);
    if (InterlockedDecrement(&liveObjects) == 0) DropInfo();
  }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Casting straight to IUnknown would be ambiguous among the three bases.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IVxCalc))
      *out = static_cast<IVxCalc*>(this);
    else if (IsEqualIID(iid, IID_IPersist))
      *out = static_cast<IPersist*>(this);
    else if (IsEqualIID(iid, IID_ISupportErrorInfo))
      *out = static_cast<ISupportErrorInfo*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&_refs); }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is copied to a local because _refs is gone once the object has deleted itself.
    LONG left = InterlockedDecrement(&_refs);
    if (left == 0) delete this;
    return left;
  }

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    *info = LoadInfo(true);
    return *info ? S_OK : E_FAIL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    // LoadInfo answers a reference of its own for the caller, so it is released here while the
    // cache keeps its own.
    ITypeInfo* info = LoadInfo(true);
    if (!info) return E_FAIL;
    HRESULT hr = DispGetIDsOfNames(info, names, count, ids);
    info->Release();
    return hr;
  }
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argErr) override {
    VxCalcCall call = {};
    call.member = member;
    call.flags = flags;
    call.args = params ? params->cArgs : 0;
    call.namedArgs = params ? params->cNamedArgs : 0;
    // Only the first eight ids and types fit the record, while args and namedArgs keep the full
    // counts. rgvarg runs backwards, so for positional arguments types[0] is the type of the
    // caller's last one.
    for (UINT i = 0; params && i < params->cNamedArgs && i < 8; ++i)
      call.namedIds[i] = params->rgdispidNamedArgs[i];
    for (UINT i = 0; params && i < params->cArgs && i < 8; ++i)
      call.types[i] = params->rgvarg[i].vt;
    // The vtable view is asked for here, so that ITypeInfo::Invoke calls the C++ methods through
    // the IVxCalc pointer.
    ITypeInfo* info = LoadInfo(false);
    HRESULT hr = E_FAIL;
    if (info) {
      // Clears the thread's error object, so that one left by an earlier call is not taken for
      // this call's error.
      SetErrorInfo(0, nullptr);
      hr = info->Invoke(static_cast<IVxCalc*>(this), member, flags, params, result, exception,
                        argErr);
      info->Release();
      // Only a method's own failure is turned into an exception. Dispatch errors such as
      // DISP_E_TYPEMISMATCH have another facility and go back unchanged, and a description that is
      // already filled in is kept.
      if (exception && (hr == DISP_E_EXCEPTION || HRESULT_FACILITY(hr) == FACILITY_ITF) &&
          !exception->bstrDescription) {
        // The exception record from the error object the method set.
        IErrorInfo* error = nullptr;
        if (::GetErrorInfo(0, &error) == S_OK && error) {
          error->GetSource(&exception->bstrSource);
          error->GetDescription(&exception->bstrDescription);
          error->GetHelpFile(&exception->bstrHelpFile);
          error->GetHelpContext(&exception->dwHelpContext);
          error->Release();
        }
        // The method's HRESULT moves into scode before the answer becomes DISP_E_EXCEPTION.
        // Fail(3) returns 0x80040203, so the caller sees that value in scode.
        if (hr != DISP_E_EXCEPTION) exception->scode = hr;
        hr = DISP_E_EXCEPTION;
      }
    }
    call.answer = hr;
    // The running count is carried over from the old record, which is then replaced whole. Failed
    // calls count too, even when no type information could be loaded.
    call.invokes = lastCall.invokes + 1;
    lastCall = call;
    return hr;
  }

  // IVxCalc
  STDMETHODIMP Add(LONG a, LONG b, LONG* sum) override {
    *sum = a + b;
    return S_OK;
  }
  STDMETHODIMP Concat(BSTR first, BSTR second, BSTR* joined) override {
    // Lengths come from the BSTRs, not from a terminator, so embedded zero characters are kept and
    // a null string counts as 0. "ab" and "cde" make 5 characters, with the second copied in at
    // offset 2.
    UINT a = SysStringLen(first), b = SysStringLen(second);
    *joined = SysAllocStringLen(nullptr, a + b);
    if (a) memcpy(*joined, first, a * sizeof(WCHAR));
    if (b) memcpy(*joined + a, second, b * sizeof(WCHAR));
    return S_OK;
  }
  STDMETHODIMP get_Value(LONG* value) override {
    *value = _value;
    return S_OK;
  }
  STDMETHODIMP put_Value(LONG value) override {
    _value = value;
    return S_OK;
  }
  STDMETHODIMP get_Item(LONG index, BSTR* text) override {
    // Valid indexes are 0 to 3. A slot never written reads as an empty string, and the caller
    // always gets a copy to free.
    if (index < 0 || index >= 4) return DISP_E_BADINDEX;
    *text = _items[index] ? SysAllocString(_items[index]) : SysAllocString(L"");
    return S_OK;
  }
  STDMETHODIMP put_Item(LONG index, BSTR text) override {
    if (index < 0 || index >= 4) return DISP_E_BADINDEX;
    // The index is checked before the old string is freed, so a refused call leaves the items as
    // they were.
    SysFreeString(_items[index]);
    _items[index] = SysAllocString(text ? text : L"");
    return S_OK;
  }
  STDMETHODIMP Swap(LONG* a, LONG* b) override {
    LONG t = *a;
    *a = *b;
    *b = t;
    return S_OK;
  }
  // The product is computed in double, so a large factor cannot overflow a LONG. Scale(2.5, 4, 1)
  // gives 11.
  STDMETHODIMP Scale(double x, LONG factor, LONG offset, double* r) override {
    *r = x * factor + offset;
    return S_OK;
  }
  // The new object's first reference passes to the caller. The child holds no link to its parent
  // and counts as a live object itself.
  STDMETHODIMP Child(BSTR name, IDispatch** child) override {
    *child = static_cast<IVxCalc*>(new Calc(name ? name : L""));
    return S_OK;
  }
  // Leaves an error object on the thread, which Invoke reads to fill the exception record. Even
  // codes also carry a help file and context, odd ones do not, so both shapes can be tested.
  STDMETHODIMP Fail(LONG code) override {
    ICreateErrorInfo* create = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
      wchar_t text[64];
      swprintf(text, 64, L"Failure number %ld", static_cast<long>(code));
      create->SetGUID(IID_IVxCalc);
      create->SetSource(const_cast<LPOLESTR>(VXCALC_ERROR_SOURCE));
      create->SetDescription(text);
      if (code % 2 == 0) {
        create->SetHelpFile(const_cast<LPOLESTR>(VXCALC_ERROR_HELPFILE));
        create->SetHelpContext(VXCALC_ERROR_HELPCONTEXT);
      }
      IErrorInfo* error = nullptr;
      if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error)))) {
        // The thread keeps its own reference to the error object, so both local ones are released.
        SetErrorInfo(0, error);
        error->Release();
      }
      create->Release();
    }
    // Fail(4) returns 0x80040204. The failure is returned even when no error object could be made.
    return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x200 + code);
  }
  STDMETHODIMP get_Name(BSTR* name) override {
    *name = SysAllocString(_name ? _name : L"");
    return S_OK;
  }
  STDMETHODIMP Echo(VARIANT value, VARIANT* copy) override {
    // VariantCopy clears its destination first, so the caller's storage must already be a valid
    // empty variant.
    VariantInit(copy);
    return VariantCopy(copy, &value);
  }

  // IPersist
  STDMETHODIMP GetClassID(CLSID* clsid) override {
    *clsid = CLSID_VxCalc;
    return S_OK;
  }

  // ISupportErrorInfo
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override {
    return IsEqualIID(iid, IID_IVxCalc) ? S_OK : S_FALSE;
  }

 private:
  LONG _refs;
  LONG _value;
  BSTR _name;
  BSTR _items[4];
};

// The dispinterface view (what GetTypeInfo answers) or the interface the calls run on.
ITypeInfo* LoadInfoOnce(bool dispatchView) {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(module, path, MAX_PATH);
  ITypeLib* lib = nullptr;
  // The type library is a resource of the DLL, so the DLL's own path loads it. REGKIND_NONE leaves
  // the registry alone.
  if (FAILED(LoadTypeLibEx(path, REGKIND_NONE, &lib)) || !lib) return nullptr;
  ITypeInfo* info = nullptr;
  lib->GetTypeInfoOfGuid(IID_IVxCalc, &info);
  lib->Release();
  if (!info || dispatchView) return info;
  TYPEATTR* attr = nullptr;
  if (SUCCEEDED(info->GetTypeAttr(&attr)) && attr) {
    // The kind is copied out because attr must not be read after ReleaseTypeAttr.
    TYPEKIND kind = attr->typekind;
    info->ReleaseTypeAttr(attr);
    if (kind == TKIND_DISPATCH) {
      HREFTYPE ref = 0;
      ITypeInfo* vtable = nullptr;
      // For a dual interface, implemented type -1 leads from the dispinterface to its vtable half.
      // If either step fails, the dispatch view is returned instead.
      if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref)) &&
          SUCCEEDED(info->GetRefTypeInfo(ref, &vtable)) && vtable) {
        info->Release();
        return vtable;
      }
    }
  }
  return info;
}

// Loaded once and kept while objects live, so that calls cost what the caller's side costs;
// the last object gives it back, so the tests' counts of task memory return to their start.
ITypeInfo* cachedInfo[2] = {nullptr, nullptr};

void DropInfo() {
  for (ITypeInfo*& info : cachedInfo) {
    // The slot is emptied before its reference is released, and the next LoadInfo fills it again.
    ITypeInfo* gone = static_cast<ITypeInfo*>(
        InterlockedExchangePointer(reinterpret_cast<void**>(&info), nullptr));
    if (gone) gone->Release();
  }
}

ITypeInfo* LoadInfo(bool dispatchView) {
  ITypeInfo*& slot = cachedInfo[dispatchView ? 1 : 0];
  if (!slot) {
    ITypeInfo* info = LoadInfoOnce(dispatchView);
    // If another thread filled the slot first, its copy stays and this one is released.
    if (info && InterlockedCompareExchangePointer(reinterpret_cast<void**>(&slot), info, nullptr) !=
                    nullptr)
      info->Release();
  }
  if (slot) slot->AddRef();
  return slot;
}

// A single static object serves every request, so its reference counts are fixed numbers and
// nothing deletes it.
class Factory : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Calc* calc = new Calc(L"root");
    HRESULT hr = calc->QueryInterface(iid, out);
    // Drops the constructor's reference. If QueryInterface failed, this destroys the object.
    calc->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock)
      InterlockedIncrement(&serverLocks);
    else
      InterlockedDecrement(&serverLocks);
    return S_OK;
  }
};
Factory factory;

const char* const classKey = "CLSID\\" VXCALC_CLSID_TEXT;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!IsEqualCLSID(clsid, CLSID_VxCalc)) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, out);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() {
  return liveObjects == 0 && serverLocks == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT WINAPI DllRegisterServer() {
  // The guard holds the named mutex until return, so reading the count, writing the keys and
  // storing the new count are one step for parallel programs.
  ServerUsers guard("VexmolTestCalcRegistration", classKey);
  DWORD users = guard.Users();
  HRESULT hr = RegisterModuleTypeLib(module);
  if (FAILED(hr)) return hr;
  if (RegisterInprocClass(module, VXCALC_CLSID_TEXT, "Vexmol test calculator", VXCALC_PROGID,
                          VXCALC_LIBID_TEXT) != ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  // Counted only after both registrations succeeded, so a failed one leaves the number of users
  // unchanged.
  guard.SetUsers(users + 1);
  return S_OK;
}

extern "C" HRESULT WINAPI DllUnregisterServer() {
  ServerUsers guard("VexmolTestCalcRegistration", classKey);
  DWORD users = guard.Users();
  // With 3 users the count drops to 2 and the keys stay. The last user removes them, and the count
  // goes too because it is stored under the class key.
  if (users > 1) {
    guard.SetUsers(users - 1);
    return S_OK;
  }
  UnregisterInprocClass(VXCALC_CLSID_TEXT, VXCALC_PROGID);
  UnRegisterTypeLib(LIBID_VxCalcLib, 1, 0, LOCALE_NEUTRAL, SYS_WIN32);
  return S_OK;
}

extern "C" LONG WINAPI VxCalcLiveObjects() { return liveObjects; }
extern "C" LONG WINAPI VxCalcServerLocks() { return serverLocks; }
extern "C" void WINAPI VxCalcLastCall(VxCalcCall* call) {
  if (call) *call = lastCall;
}
