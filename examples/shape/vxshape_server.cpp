// The demo's embedding server: an in-process object that draws an ellipse of its colour with its
// caption and keeps both in the stream "Shape" of its storage. Verbs, misc flags and user type
// come from the registry (OLE_S_USEREG).
#include <initguid.h>

#include "vxshape.hpp"

namespace {

// Serves one COM class from a DLL: DllGetClassObject hands out the static factory, which makes
// Shape objects, and each Shape draws, stores and recolours itself. DllMain must have stored the
// module handle before DllRegisterServer can find the DLL's own path. The registry entries written
// there also supply the answers that Shape leaves to the registry. A count of living shapes, kept
// by their constructor and destructor, tells DllCanUnloadNow whether objects remain.
HINSTANCE module = nullptr;
LONG live = 0;

// Save writes this struct byte for byte, so its layout is the stored format: 4 bytes of colour and
// 32 characters of 2 bytes make 68. Load ignores a stream that holds fewer bytes than the struct,
// so enlarging it makes shapes saved earlier come up with the default look.
struct ShapeData {
  COLORREF color;
  WCHAR caption[32];
};

// One object behind four interfaces, with a single reference count for all of them. It deletes
// itself when the last reference goes.
class Shape : public IOleObject, public IDataObject, public IPersistStorage, public IViewObject2 {
 public:
  // The count starts at 1, a reference that belongs to the creator; CreateInstance gives it up
  // once the caller has its own.
  Shape() : _refs(1), _site(nullptr), _holder(nullptr), _viewSink(nullptr) {
    _data.color = RGB(60, 170, 90);
    lstrcpyW(_data.caption, L"Shape");
    // OLE extents are in hundredths of a millimetre, so a new shape is 30 mm wide and 20 mm high.
    _extent.cx = 3000;
    _extent.cy = 2000;
    InterlockedIncrement(&live);
  }
  virtual ~Shape() {
    if (_site) _site->Release();
    if (_holder) _holder->Release();
    if (_viewSink) _viewSink->Release();
    InterlockedDecrement(&live);
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // Each base has its own vtable pointer, so the cast decides which address goes out. IUnknown
    // must give the same address on every request, because COM clients compare it to tell whether
    // two pointers mean one object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleObject))
      *out = static_cast<IOleObject*>(this);
    else if (IsEqualIID(iid, IID_IDataObject))
      *out = static_cast<IDataObject*>(this);
    else if (IsEqualIID(iid, IID_IPersistStorage) || IsEqualIID(iid, IID_IPersist))
      *out = static_cast<IPersistStorage*>(this);
    else if (IsEqualIID(iid, IID_IViewObject2) || IsEqualIID(iid, IID_IViewObject))
      *out = static_cast<IViewObject2*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&_refs); }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because the members are gone after the delete.
    LONG left = InterlockedDecrement(&_refs);
    if (!left) delete this;
    return left;
  }

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override {
    // The new site is referenced before the old one is released, so passing the same site again
    // can't destroy it in between. Null just drops the current site.
    if (site) site->AddRef();
    if (_site) _site->Release();
    _site = site;
    return S_OK;
  }
  STDMETHODIMP GetClientSite(IOleClientSite** site) override {
    *site = _site;
    if (_site) _site->AddRef();
    return S_OK;
  }
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD) override { return S_OK; }
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return S_OK; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  // Its one verb turns the shape to the next colour.
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override {
    // The primary verb is number 0. Other positive numbers are reported as invalid, while the
    // negative ones, OLE's predefined verbs, succeed without doing anything.
    if (verb != OLEIVERB_PRIMARY) return verb > 0 ? OLEOBJ_S_INVALIDVERB : S_OK;
    // The three parts move round by one place: (60, 170, 90) becomes (90, 60, 170), then (170, 90,
    // 60), and the third call brings the first colour back. A grey stays as it is.
    _data.color = RGB(GetBValue(_data.color), GetRValue(_data.color), GetGValue(_data.color));
    // The view's sink learns that the picture is out of date; -1 stands for the whole content.
    if (_viewSink) _viewSink->OnViewChange(DVASPECT_CONTENT, -1);
    return S_OK;
  }
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** out) override {
    *out = nullptr;
    // Sends the caller to the Verb entries under the class key, so a new verb needs an entry in
    // DllRegisterServer as well as a case in DoVerb.
    return OLE_S_USEREG;
  }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* clsid) override {
    *clsid = CLSID_VxShape;
    return S_OK;
  }
  STDMETHODIMP GetUserType(DWORD, LPOLESTR* type) override {
    *type = nullptr;
    return OLE_S_USEREG;
  }
  STDMETHODIMP SetExtent(DWORD, SIZEL* size) override {
    if (!size) return E_POINTER;
    _extent = *size;
    return S_OK;
  }
  STDMETHODIMP GetExtent(DWORD, SIZEL* size) override {
    if (!size) return E_POINTER;
    *size = _extent;
    return S_OK;
  }
  STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override {
    // The holder is made on the first Advise and then keeps the list of sinks and their cookies;
    // until then Unadvise has no connection to end.
    if (!_holder && FAILED(CreateOleAdviseHolder(&_holder))) return E_OUTOFMEMORY;
    return _holder->Advise(sink, cookie);
  }
  STDMETHODIMP Unadvise(DWORD cookie) override {
    return _holder ? _holder->Unadvise(cookie) : OLE_E_NOCONNECTION;
  }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetMiscStatus(DWORD, DWORD*) override { return OLE_S_USEREG; }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IDataObject: nothing to give but its drawing.
  STDMETHODIMP GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  STDMETHODIMP QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

  // IPersistStorage
  STDMETHODIMP GetClassID(CLSID* clsid) override {
    *clsid = CLSID_VxShape;
    return S_OK;
  }
  // S_OK means changed. No change is tracked, so a container that asks is always told to save.
  STDMETHODIMP IsDirty() override { return S_OK; }
  STDMETHODIMP InitNew(IStorage*) override { return S_OK; }
  STDMETHODIMP Load(IStorage* storage) override {
    IStream* stream = nullptr;
    if (FAILED(
            storage->OpenStream(L"Shape", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)))
      return S_OK;  // a new shape
    // Reading into a local keeps the current data whole when the stream is short or the read
    // fails.
    ShapeData read = {};
    ULONG got = 0;
    if (SUCCEEDED(stream->Read(&read, sizeof read, &got)) && got == sizeof read) {
      // The stored text may lack its end mark, and Draw relies on one because it passes -1 as the
      // length.
      read.caption[31] = 0;
      _data = read;
    }
    stream->Release();
    return S_OK;
  }
  STDMETHODIMP Save(IStorage* storage, BOOL) override {
    IStream* stream = nullptr;
    // STGM_CREATE replaces a stream left by an earlier save, so the same storage can be saved to
    // repeatedly.
    HRESULT hr = storage->CreateStream(L"Shape", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0,
                                       0, &stream);
    if (FAILED(hr)) return hr;
    hr = stream->Write(&_data, sizeof _data, nullptr);
    stream->Release();
    return hr;
  }
  STDMETHODIMP SaveCompleted(IStorage*) override { return S_OK; }
  STDMETHODIMP HandsOffStorage() override { return S_OK; }

  // IViewObject2
  STDMETHODIMP Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                    BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    if (!dc || !bounds) return E_INVALIDARG;
    HBRUSH brush = CreateSolidBrush(_data.color);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Ellipse(dc, bounds->left, bounds->top, bounds->right, bounds->bottom);
    // The brush has to leave the device context before it can be deleted.
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    // DrawTextW takes a RECT it may write to, while the bounds are a constant RECTL, hence the
    // copy.
    RECT text = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    // Without transparent mode the caption would get a box in the background colour over the
    // ellipse. The caller's mode is put back afterwards.
    int mode = SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, _data.caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetBkMode(dc, mode);
    return S_OK;
  }
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** set) override {
    *set = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink* sink) override {
    // Takes the new reference before dropping the old, as SetClientSite does; one sink is held at
    // a time.
    if (sink) sink->AddRef();
    if (_viewSink) _viewSink->Release();
    _viewSink = sink;
    return S_OK;
  }
  STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink** sink) override {
    if (sink) {
      *sink = _viewSink;
      if (_viewSink) _viewSink->AddRef();
    }
    return S_OK;
  }
  // The IViewObject2 form of the call reports the same _extent as the IOleObject one, so a size
  // given to SetExtent shows in both.
  STDMETHODIMP GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL size) override {
    if (!size) return E_POINTER;
    *size = _extent;
    return S_OK;
  }

 private:
  LONG _refs;
  // Each of these three pointers is null or holds one reference, which the destructor releases.
  IOleClientSite* _site;
  IOleAdviseHolder* _holder;
  IAdviseSink* _viewSink;
  ShapeData _data;
  SIZEL _extent;
};

// The single instance is static and never deleted, so AddRef and Release return fixed numbers and
// QueryInterface counts nothing.
class Factory : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Shape* shape = new Shape();
    HRESULT hr = shape->QueryInterface(iid, out);
    // The new shape has count 1, QueryInterface makes it 2, and this Release leaves 1 for the
    // caller. If the interface was refused, the count falls from 1 to 0 and the shape is deleted
    // here.
    shape->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
} factory;

LONG SetKey(const char* key, const char* value) {
  HKEY h = nullptr;
  // Missing parent keys are created on the way, which lets an entry such as Verb\0 be written
  // without first writing Verb.
  LONG rc = RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  // The size counts the terminating zero, as REG_SZ data requires.
  rc = RegSetValueExA(h, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), lstrlenA(value) + 1);
  RegCloseKey(h);
  return rc;
}

const char* const classKey = "CLSID\\" VXSHAPE_CLSID_TEXT;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    module = instance;
    // DllMain has no use for thread notices, so they are turned off.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (IsEqualCLSID(clsid, CLSID_VxShape)) return factory.QueryInterface(iid, out);
  *out = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return live == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT WINAPI DllRegisterServer() {
  // The class key has 44 characters; with a backslash and the longest entry name, InprocServer32,
  // that makes 59, well within key.
  char path[MAX_PATH], key[200];
  GetModuleFileNameA(module, path, MAX_PATH);
  // The class key comes first, so a refusal here returns before the other entries are tried.
  if (SetKey(classKey, "Vexmol Demo Shape") != ERROR_SUCCESS) return E_FAIL;
  const struct {
    const char* sub;
    const char* value;
  } entries[] = {{"InprocServer32", path},
                 {"ProgID", VXSHAPE_PROGID},
                 {"MiscStatus", "0"},
                 {"Verb\\0", "&Recolour,0,2"},
                 {"AuxUserType\\2", "Shape"}};
  for (const auto& e : entries) {
    wsprintfA(key, "%s\\%s", classKey, e.sub);
    SetKey(key, e.value);
  }
  SetKey(VXSHAPE_PROGID, "Vexmol Demo Shape");
  // The ProgID leads to the class id here, and the class key's ProgID entry leads back. A
  // container that creates the object by name needs this direction.
  SetKey(VXSHAPE_PROGID "\\CLSID", VXSHAPE_CLSID_TEXT);
  return S_OK;
}

// Removes both trees with their subkeys and ignores the results, so a call with nothing registered
// also succeeds.
extern "C" HRESULT WINAPI DllUnregisterServer() {
  RegDeleteTreeA(HKEY_CLASSES_ROOT, classKey);
  RegDeleteTreeA(HKEY_CLASSES_ROOT, VXSHAPE_PROGID);
  return S_OK;
}
