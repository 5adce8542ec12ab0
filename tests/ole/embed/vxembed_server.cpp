// The tests' embedding server: an in-process object that embeds, draws a known
// picture, keeps its state in its storage, and, as a control, raises events
// through a source dispinterface and reads ambient properties from its site.
// Verbs, misc flags and user types come from the registry (the object answers
// OLE_S_USEREG); the type library is a resource of this DLL.
#include <initguid.h>
#include <ocidl.h>
#include <olectl.h>

#include "../server_registration.hpp"
#include "vxembed.hpp"

namespace {

HINSTANCE module = nullptr;
// Raised and lowered by IClassFactory::LockServer. Together with state.live it decides whether
// DllCanUnloadNow lets the DLL go.
LONG serverLocks = 0;
// One record for the whole DLL, not one per object: every object writes its counters and last-seen
// arguments here, and VxEmbedStateOf hands out its address. The in-place flags live here too, so
// this bookkeeping fits one in-place object at a time. The live counter is raised in Object's
// constructor and lowered in its destructor.
VxEmbedState state = {};
// Fills the riid argument of IDispatch::Invoke, which is reserved and carries no interface id.
const IID noInterface = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Reads the type library out of the DLL's own file, found through the handle DllMain stored.
// REGKIND_NONE loads it without writing to the registry, so type information also works when the
// library was not registered. The caller releases the result; null means the load failed.
ITypeLib* LoadLib() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(module, path, MAX_PATH);
  ITypeLib* lib = nullptr;
  if (FAILED(LoadTypeLibEx(path, REGKIND_NONE, &lib))) return nullptr;
  return lib;
}

// Finds an interface or a coclass by its GUID. The type information stays valid after the library
// pointer is released, since it holds what it needs itself. An unknown GUID leaves info null, and
// the callers turn that into E_FAIL.
ITypeInfo* LoadInfo(REFGUID guid) {
  ITypeLib* lib = LoadLib();
  if (!lib) return nullptr;
  ITypeInfo* info = nullptr;
  lib->GetTypeInfoOfGuid(guid, &info);
  lib->Release();
  return info;
}

// Written to the storage byte for byte, so its layout is the stream format: 4 + 4 + 8 + 64 + 520 =
// 600 bytes. Load insists on exactly that size, so adding or resizing a field makes objects saved
// before the change fail to load.
struct Data {
  DWORD magic;
  LONG color;
  SIZEL extent;
  WCHAR caption[32];
  WCHAR moniker[MAX_PATH];  // a link's source, empty when none
};
// Stored little-endian, so the stream starts with the bytes 56 58 45 44, which spell the tag in
// reading order. Load rejects data that does not start with it.
const DWORD dataMagic = 0x44455856;  // "VXED"

class Object;

// The object an Attached event carries: it only counts its references, so that a sink that
// releases one too many shows in the count instead of freeing it.
class Token : public IUnknown {
 public:
  // Answers nothing but IUnknown, so a sink can do no more with the token than hold and release
  // it.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&state.tokenRefs); }
  // Nothing is deleted at zero, as the token is a static object. The count may even go below zero,
  // which is how surplus releases become visible.
  STDMETHODIMP_(ULONG) Release() override { return InterlockedDecrement(&state.tokenRefs); }
};
Token token;

// IUnknown to the owner and IDispatch from the type information of the interface.
template <class Interface, const IID* id>
class Automation : public Interface {
 public:
  // The owner is stored without a reference. The automation object is a member of its owner, so a
  // counted pointer would be a cycle that keeps the owner alive for good.
  explicit Automation(IUnknown* owner) : _owner(owner) {}
  // Passing the three IUnknown methods to the owner gives both one COM identity: a client can get
  // from the automation interface to IOleObject and back, and a reference on either keeps the
  // whole object alive.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    return _owner->QueryInterface(iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return _owner->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return _owner->Release(); }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 1;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    *info = nullptr;
    // GetTypeInfoCount reports one type description, so zero is the only valid index.
    if (index) return DISP_E_BADINDEX;
    *info = LoadInfo(*id);
    return *info ? S_OK : E_FAIL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    ITypeInfo* info = LoadInfo(*id);
    if (!info) return E_FAIL;
    HRESULT hr = DispGetIDsOfNames(info, names, count, ids);
    info->Release();
    return hr;
  }
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argErr) override {
    ITypeInfo* info = LoadInfo(*id);
    if (!info) return E_FAIL;
    // DispInvoke calls the method through the vtable at this, guided by the type information, so
    // the type library and the C++ interface must agree on the order of methods. It takes an
    // untyped pointer, which works because Interface is the only base and its vtable comes first.
    HRESULT hr = DispInvoke(this, info, member, flags, params, result, exception, argErr);
    info->Release();
    return hr;
  }

 private:
  IUnknown* _owner;
};

// One connection point with at most one sink.
class Point : public IConnectionPoint {
 public:
  // The counter points at a field of the shared state and holds the number of sinks now connected:
  // Advise raises it, Unadvise and Drop lower it.
  Point(Object* owner, REFIID iid, LONG* counter)
      : _owner(owner), _iid(iid), _sink(nullptr), _counter(counter) {}
  // Releases the sink without touching the counter. Object's destructor calls Drop first, so the
  // pointer is already null by then.
  ~Point() {
    if (_sink) _sink->Release();
  }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetConnectionInterface(IID* iid) override {
    *iid = _iid;
    return S_OK;
  }
  STDMETHODIMP
  GetConnectionPointContainer(IConnectionPointContainer** out) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    // There is room for one sink, so a second Advise is refused until the first is gone. That is
    // also why the cookie can be the constant 1.
    if (_sink) return CONNECT_E_ADVISELIMIT;
    // The query writes straight into _sink, so a failure has to set it back to null; otherwise a
    // later Advise would take the point for occupied. An event sink may know its dispinterface
    // only as IDispatch, which is enough for raising events through Invoke.
    if (FAILED(sink->QueryInterface(_iid, reinterpret_cast<void**>(&_sink)))) {
      _sink = nullptr;
      if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&_sink)))) {
        _sink = nullptr;
        return CONNECT_E_CANNOTCONNECT;
      }
    }
    InterlockedIncrement(_counter);
    *cookie = 1;
    return S_OK;
  }
  STDMETHODIMP Unadvise(DWORD cookie) override {
    // Both tests are needed: the cookie is the same for each connection, so after a disconnect
    // only the null sink tells that the cookie is stale.
    if (cookie != 1 || !_sink) return CONNECT_E_NOCONNECTION;
    _sink->Release();
    _sink = nullptr;
    InterlockedDecrement(_counter);
    return S_OK;
  }
  STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
  IUnknown* Sink() const { return _sink; }
  // Ends the connection from the object's side, with no cookie. It does nothing when no sink is
  // connected.
  void Drop() {
    if (_sink) {
      _sink->Release();
      _sink = nullptr;
      InterlockedDecrement(_counter);
    }
  }

 private:
  Object* _owner;
  IID _iid;
  IUnknown* _sink;
  LONG* _counter;
};

// Chosen by the class factory and fixed for the object's life. It decides which interfaces
// QueryInterface admits, which class id Class reports and how DoVerb treats a verb.
enum Kind { KindDocument, KindControl, KindLink, KindBrokenLink, KindInPlace };

// One class implements all the server's COM classes. It inherits every interface whatever its
// kind, and QueryInterface alone limits what a client can reach. State that must survive a save is
// in _data, while what the tests inspect goes to the shared state. In-place work runs from DoVerb
// through ActivateInPlace to BeginUI, and back through InPlaceDeactivate, UIDeactivate and EndUI.
class Object : public IOleObject,
               public IDataObject,
               public IPersistStorage,
               public IViewObject2,
               public IOleCache,
               public IRunnableObject,
               public IOleControl,
               public IConnectionPointContainer,
               public IProvideClassInfo,
               public IOleLink,
               public IOleInPlaceObject,
               public IOleInPlaceActiveObject {
 public:
  // The count starts at one for the creator; Factory::CreateInstance gives that reference back
  // after its query. The member points and automation objects only store the pointer to this
  // object here, which is why they can receive it before construction is finished.
  explicit Object(Kind kind)
      : _refs(1),
        _kind(kind),
        _site(nullptr),
        _adviseHolder(nullptr),
        _running(false),
        _shown(false),
        _updateOptions(OLEUPDATE_ALWAYS),
        _frame(nullptr),
        _document(nullptr),
        _window(nullptr),
        _shared(nullptr),
        _oleMenu(nullptr),
        _events(this, DIID_DVxControlEvents, &state.eventsAdvised),
        _notify(this, IID_IPropertyNotifySink, &state.propertyAdvised),
        _doc(this),
        _control(this) {
    ZeroMemory(&_data, sizeof(_data));
    _data.magic = dataMagic;
    _data.color = VXEMBED_DEFAULT_COLOR;
    _data.extent.cx = VXEMBED_EXTENT_X;
    _data.extent.cy = VXEMBED_EXTENT_Y;
    // Only the plain link starts with a source. A broken link keeps an empty name, so Update on a
    // fresh one answers MK_E_NOOBJECT.
    if (kind == KindLink) lstrcpyW(_data.moniker, VXEMBED_LINK_SOURCE);
    InterlockedIncrement(&state.live);
  }
  virtual ~Object() {
    // Drop must run before the member points are destroyed, because it lowers the advised counters
    // in the shared state and the points' own destructor does not.
    _events.Drop();
    _notify.Drop();
    ReleaseContext();
    // Covers an object that is released while still active in place, when InPlaceDeactivate has
    // not destroyed the window.
    if (_window) DestroyWindow(_window);
    if (_site) _site->Release();
    if (_adviseHolder) _adviseHolder->Release();
    InterlockedDecrement(&state.live);
  }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The kind filters the interfaces. IUnknown is answered with the IOleObject base each time,
    // since COM identity needs one fixed pointer and the class has an IUnknown in each of its
    // interface bases. IOleWindow is reachable only on the in-place document; a control answers
    // IOleInPlaceObject but not IOleWindow.
    bool control = _kind == KindControl;
    bool link = _kind == KindLink || _kind == KindBrokenLink;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleObject))
      *out = static_cast<IOleObject*>(this);
    else if (IsEqualIID(iid, IID_IDataObject))
      *out = static_cast<IDataObject*>(this);
    else if (IsEqualIID(iid, IID_IPersistStorage) || IsEqualIID(iid, IID_IPersist))
      *out = static_cast<IPersistStorage*>(this);
    else if (IsEqualIID(iid, IID_IViewObject2) || IsEqualIID(iid, IID_IViewObject))
      *out = static_cast<IViewObject2*>(this);
    else if (IsEqualIID(iid, IID_IOleCache))
      *out = static_cast<IOleCache*>(this);
    else if (IsEqualIID(iid, IID_IRunnableObject))
      *out = static_cast<IRunnableObject*>(this);
    else if (control && IsEqualIID(iid, IID_IOleControl))
      *out = static_cast<IOleControl*>(this);
    else if (control && IsEqualIID(iid, IID_IConnectionPointContainer))
      *out = static_cast<IConnectionPointContainer*>(this);
    else if (control && IsEqualIID(iid, IID_IProvideClassInfo))
      *out = static_cast<IProvideClassInfo*>(this);
    else if (control && (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IVxControl)))
      *out = static_cast<IVxControl*>(&_control);
    else if (_kind == KindDocument && IsEqualIID(iid, IID_IVxDoc))
      *out = static_cast<IVxDoc*>(&_doc);  // no IDispatch of its own: found by its coclass
    else if ((control || _kind == KindInPlace) && IsEqualIID(iid, IID_IOleInPlaceObject))
      *out = static_cast<IOleInPlaceObject*>(this);
    else if (_kind == KindInPlace && IsEqualIID(iid, IID_IOleWindow))
      *out = static_cast<IOleInPlaceObject*>(this);
    else if (_kind == KindInPlace && IsEqualIID(iid, IID_IOleInPlaceActiveObject))
      *out = static_cast<IOleInPlaceActiveObject*>(this);
    else if (link && IsEqualIID(iid, IID_IOleLink))
      *out = static_cast<IOleLink*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&_refs); }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because _refs no longer exists once the object has deleted
    // itself.
    LONG left = InterlockedDecrement(&_refs);
    if (left == 0) delete this;
    return left;
  }

  REFCLSID Class() const {
    switch (_kind) {
      case KindControl:
        return CLSID_VxControl;
      case KindLink:
        return CLSID_VxLink;
      case KindBrokenLink:
        return CLSID_VxBrokenLink;
      case KindInPlace:
        return CLSID_VxInPlace;
      default:
        return CLSID_VxDocument;
    }
  }

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override {
    // The new site gets its reference before the old one loses its own, so setting the same site
    // again cannot drop its last reference in between. A null site just detaches the object.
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
  STDMETHODIMP SetHostNames(LPCOLESTR app, LPCOLESTR doc) override {
    // A null name is recorded as "(null)", which keeps it apart from an empty one. Names are cut
    // to 63 characters plus the terminator.
    lstrcpynW(state.hostApp, app ? app : L"(null)", 64);
    lstrcpynW(state.hostDoc, doc ? doc : L"(null)", 64);
    return S_OK;
  }
  STDMETHODIMP Close(DWORD) override {
    InterlockedIncrement(&state.closes);
    // In-place state ends first, while the site is still told of each step; only then is an open
    // window reported as hidden. OnShowWindow(FALSE) is sent only if an earlier verb sent TRUE,
    // which _shown remembers.
    if (state.inPlaceActive) InPlaceDeactivate();
    if (_shown && _site) _site->OnShowWindow(FALSE);
    _shown = false;
    _running = false;
    return S_OK;
  }
  STDMETHODIMP SetMoniker(DWORD which, IMoniker*) override {
    // Only the container's moniker is counted; the moniker itself is not kept.
    if (which == OLEWHICHMK_CONTAINER) InterlockedIncrement(&state.containerMonikers);
    return S_OK;
  }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND window,
                      LPCRECT rect) override {
    // The arguments are recorded before the verb is judged, so a rejected verb still shows in the
    // state. A null rectangle leaves verbRect as the previous call set it.
    InterlockedIncrement(&state.verbs);
    state.lastVerb = verb;
    state.verbWindow = window;
    state.verbHadSite = site != nullptr;
    if (rect) state.verbRect = *rect;
    // Verbs 0 to 2 are the registered ones and the negative numbers are OLE's own, so 3 is the
    // first refused. OLEOBJ_S_INVALIDVERB is a success code, which means that a caller testing
    // only FAILED does not notice. The object is not marked running in this case.
    if (verb > 2) return OLEOBJ_S_INVALIDVERB;
    _running = true;
    // A control goes in place only for these two verbs. Its primary verb, 0, falls through to the
    // end and merely marks the object as running.
    if (_kind == KindControl && (verb == OLEIVERB_INPLACEACTIVATE || verb == OLEIVERB_UIACTIVATE))
      return ActivateInPlace(verb == OLEIVERB_UIACTIVATE);
    // The in-place document edits in place for its primary verb and Show.
    if (_kind == KindInPlace && (verb == OLEIVERB_PRIMARY || verb == OLEIVERB_SHOW ||
                                 verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_INPLACEACTIVATE))
      return ActivateInPlace(verb != OLEIVERB_INPLACEACTIVATE);
    // For the in-place document, hiding means leaving the in-place state. The other kinds, and
    // this one for Open or verb 1, use the _shown branch below, which only tells the site about an
    // open window and creates none.
    if (_kind == KindInPlace && verb == OLEIVERB_HIDE) return InPlaceDeactivate();
    if (verb == OLEIVERB_OPEN || verb == 1) {
      _shown = true;
      if (_site) _site->OnShowWindow(TRUE);
    } else if (verb == OLEIVERB_HIDE && _shown) {
      _shown = false;
      if (_site) _site->OnShowWindow(FALSE);
    }
    return S_OK;
  }
  // The verbs of the class's registry entry.
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** out) override { return OleRegEnumVerbs(Class(), out); }
  STDMETHODIMP Update() override {
    // A link is updated by checking that its source file exists; nothing is read from the file.
    // Objects that are not links have nothing to fetch and succeed.
    if (_kind == KindLink || _kind == KindBrokenLink) {
      if (!_data.moniker[0] || GetFileAttributesW(_data.moniker) == INVALID_FILE_ATTRIBUTES)
        return MK_E_NOOBJECT;
    }
    return S_OK;
  }
  STDMETHODIMP IsUpToDate() override {
    // A link reports itself out of date each time, even right after a successful Update.
    return _kind == KindLink || _kind == KindBrokenLink ? S_FALSE : S_OK;
  }
  STDMETHODIMP GetUserClassID(CLSID* clsid) override {
    *clsid = Class();
    return S_OK;
  }
  STDMETHODIMP GetUserType(DWORD, LPOLESTR* type) override {
    *type = nullptr;
    return OLE_S_USEREG;
  }
  STDMETHODIMP SetExtent(DWORD, SIZEL* size) override {
    if (!size) return E_POINTER;
    InterlockedIncrement(&state.extentSets);
    // The aspect is ignored: one extent serves all aspects. It is part of _data, so it is saved
    // with the object, and the copy in the shared state shows the last size set on any object.
    state.lastExtent = *size;
    _data.extent = *size;
    return S_OK;
  }
  STDMETHODIMP GetExtent(DWORD, SIZEL* size) override {
    if (!size) return E_POINTER;
    *size = _data.extent;
    return S_OK;
  }
  STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override {
    // The holder is created at the first Advise and kept until the destructor, so an object that
    // nobody advises does without one, and Unadvise then answers that there is no connection.
    if (!_adviseHolder && FAILED(CreateOleAdviseHolder(&_adviseHolder))) return E_OUTOFMEMORY;
    return _adviseHolder->Advise(sink, cookie);
  }
  STDMETHODIMP Unadvise(DWORD cookie) override {
    return _adviseHolder ? _adviseHolder->Unadvise(cookie) : OLE_E_NOCONNECTION;
  }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override {
    *status = 0;
    return OLE_S_USEREG;
  }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IDataObject: the icon aspect as a metafile picture when the cache has one.
  STDMETHODIMP GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  STDMETHODIMP QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    // DATA_S_SAMEFORMATETC goes with a null target device, telling the caller that the rendering
    // is the same for the format it asked about.
    if (out) out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA** out) override {
    *out = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
  }

  // IPersistStorage: the state is one stream "VxData".
  STDMETHODIMP GetClassID(CLSID* clsid) override {
    *clsid = Class();
    return S_OK;
  }
  STDMETHODIMP IsDirty() override { return S_OK; }
  // No storage pointer is kept here, in Load or in Save, so SaveCompleted and HandsOffStorage have
  // nothing to take back or let go.
  STDMETHODIMP InitNew(IStorage*) override { return S_OK; }
  STDMETHODIMP Load(IStorage* storage) override {
    IStream* stream = nullptr;
    // A storage with a stream "VxRefuse" is refused (the tests' way to fail a
    // load).
    if (SUCCEEDED(storage->OpenStream(L"VxRefuse", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                      &stream))) {
      stream->Release();
      return STG_E_READFAULT;
    }
    HRESULT hr =
        storage->OpenStream(L"VxData", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    if (FAILED(hr)) return hr;
    // The stream is read into a local and copied to _data only after the checks, so a failed load
    // leaves the object as it was.
    Data data = {};
    ULONG read = 0;
    hr = stream->Read(&data, sizeof(data), &read);
    stream->Release();
    // A short read can come back as success, hence the comparison of the byte count. A stream of
    // 599 bytes is refused just like one with the wrong tag.
    if (FAILED(hr) || read != sizeof(data) || data.magic != dataMagic) return STG_E_READFAULT;
    _data = data;
    InterlockedIncrement(&state.loads);
    return S_OK;
  }
  STDMETHODIMP Save(IStorage* storage, BOOL) override {
    // Gives the tests a way to make a save fail: an object set to this colour reports a full
    // medium before it touches the storage.
    if (_data.color == VXEMBED_UNSAVABLE_COLOR) return STG_E_MEDIUMFULL;
    IStream* stream = nullptr;
    // STGM_CREATE replaces a stream left by an earlier save. The class id is not written here;
    // OleSave does that with WriteClassStg before it calls Save, and a caller that uses Save
    // directly has to do the same.
    HRESULT hr = storage->CreateStream(L"VxData", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE,
                                       0, 0, &stream);
    if (FAILED(hr)) return hr;
    hr = stream->Write(&_data, sizeof(_data), nullptr);
    stream->Release();
    // Counts only saves whose data was written, so a refused or failed save leaves the counter
    // unchanged.
    if (SUCCEEDED(hr)) InterlockedIncrement(&state.saves);
    return hr;
  }
  STDMETHODIMP SaveCompleted(IStorage*) override { return S_OK; }
  STDMETHODIMP HandsOffStorage() override { return S_OK; }

  // IViewObject2: the content aspect is a rectangle of the object's colour, the
  // icon aspect a red one.
  STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                    LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    if (!dc || !bounds) return E_INVALIDARG;
    InterlockedIncrement(&state.draws);
    state.lastDrawAspect = aspect;
    // The bounds may be upside down or mirrored, as in a mapping mode whose y axis points up, and
    // are put in order for FillRect. Bounds of left 0, top 0, right 100, bottom -50 become {0,
    // -50, 100, 0}.
    RECT r = {bounds->left < bounds->right ? bounds->left : bounds->right,
              bounds->top < bounds->bottom ? bounds->top : bounds->bottom,
              bounds->left < bounds->right ? bounds->right : bounds->left,
              bounds->top < bounds->bottom ? bounds->bottom : bounds->top};
    HBRUSH brush = CreateSolidBrush(aspect == DVASPECT_ICON ? VXEMBED_ICON_COLOR : _data.color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    return S_OK;
  }
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** out) override {
    *out = nullptr;
    // S_FALSE with a null palette says that the object has no colour set of its own.
    return S_FALSE;
  }
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
  STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink** sink) override {
    if (sink) *sink = nullptr;
    return S_OK;
  }
  STDMETHODIMP GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL size) override {
    *size = _data.extent;
    return S_OK;
  }

  // IOleCache (its SetData also serves IDataObject)
  STDMETHODIMP Cache(FORMATETC*, DWORD, DWORD* connection) override {
    InterlockedIncrement(&state.cacheCalls);
    // Nothing is cached. The connection number is the count of Cache calls so far, 1 for the
    // first, which gives the caller a value other than zero.
    if (connection) *connection = static_cast<DWORD>(state.cacheCalls);
    return S_OK;
  }
  STDMETHODIMP Uncache(DWORD) override { return S_OK; }
  STDMETHODIMP EnumCache(IEnumSTATDATA** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP InitCache(IDataObject*) override { return S_OK; }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM* medium, BOOL release) override {
    InterlockedIncrement(&state.cacheSetData);
    // With release set, ownership of the medium passes to this object, which must free it although
    // it discards the data. Without it the medium still belongs to the caller.
    if (release && medium) ReleaseStgMedium(medium);
    return S_OK;
  }

  // IRunnableObject
  STDMETHODIMP GetRunningClass(CLSID* clsid) override {
    *clsid = Class();
    return S_OK;
  }
  STDMETHODIMP Run(LPBINDCTX) override {
    _running = true;
    return S_OK;
  }
  STDMETHODIMP_(BOOL) IsRunning() override { return _running; }
  STDMETHODIMP LockRunning(BOOL, BOOL) override { return S_OK; }
  STDMETHODIMP SetContainedObject(BOOL) override { return S_OK; }

  // IOleControl: one mnemonic, Alt+K.
  STDMETHODIMP GetControlInfo(CONTROLINFO* info) override {
    if (!info) return E_POINTER;
    // One accelerator table serves all controls and stays allocated while the DLL is loaded. A
    // caller must not destroy it, or the next control would hand out a dead handle.
    static HACCEL table = nullptr;
    if (!table) {
      // FVIRTKEY makes the key a virtual-key code rather than a character, and FALT requires Alt
      // to be held.
      ACCEL accel = {FVIRTKEY | FALT, VXEMBED_MNEMONIC_KEY, 1};
      table = CreateAcceleratorTableA(&accel, 1);
    }
    info->cb = sizeof(CONTROLINFO);
    info->hAccel = table;
    info->cAccel = 1;
    info->dwFlags = 0;
    return S_OK;
  }
  STDMETHODIMP OnMnemonic(MSG*) override {
    InterlockedIncrement(&state.mnemonics);
    return S_OK;
  }
  STDMETHODIMP OnAmbientPropertyChange(DISPID dispid) override {
    InterlockedIncrement(&state.ambientChanges);
    state.lastAmbient = dispid;
    return S_OK;
  }
  STDMETHODIMP FreezeEvents(BOOL freeze) override {
    InterlockedIncrement(&state.freezes);
    state.frozen = freeze;
    return S_OK;
  }

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  // Hands out the address of a member, not a new object. The reference taken on it counts on this
  // object, so the point cannot outlive its owner.
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
    *out = nullptr;
    if (IsEqualIID(iid, DIID_DVxControlEvents))
      *out = &_events;
    else if (IsEqualIID(iid, IID_IPropertyNotifySink))
      *out = &_notify;
    else
      return CONNECT_E_NOCONNECTION;
    (*out)->AddRef();
    return S_OK;
  }

  // IProvideClassInfo
  STDMETHODIMP GetClassInfo(ITypeInfo** info) override {
    *info = LoadInfo(CLSID_VxControl);
    return *info ? S_OK : E_FAIL;
  }

  // IOleLink: the source is a file name kept with the object's data.
  STDMETHODIMP SetUpdateOptions(DWORD options) override {
    // OLE defines just these two update options, and the stored one stays as it was when another
    // value is refused. The option is not part of _data, so it is back to automatic after a
    // reload.
    if (options != OLEUPDATE_ALWAYS && options != OLEUPDATE_ONCALL) return E_INVALIDARG;
    _updateOptions = options;
    return S_OK;
  }
  STDMETHODIMP GetUpdateOptions(DWORD* options) override {
    *options = _updateOptions;
    return S_OK;
  }
  STDMETHODIMP SetSourceMoniker(IMoniker* moniker, REFCLSID) override {
    // The old source is cleared first, so a null moniker, or one whose display name cannot be
    // read, leaves the link without a source while the call still succeeds.
    _data.moniker[0] = 0;
    if (!moniker) return S_OK;
    IBindCtx* bind = nullptr;
    LPOLESTR name = nullptr;
    if (SUCCEEDED(CreateBindCtx(0, &bind)) &&
        SUCCEEDED(moniker->GetDisplayName(bind, nullptr, &name))) {
      lstrcpynW(_data.moniker, name, MAX_PATH);
      CoTaskMemFree(name);
    }
    if (bind) bind->Release();
    return S_OK;
  }
  STDMETHODIMP GetSourceMoniker(IMoniker** out) override {
    *out = nullptr;
    if (!_data.moniker[0]) return MK_E_UNAVAILABLE;
    // Only the name is stored, so the caller gets a new file moniker built from it, whatever kind
    // of moniker was set.
    return CreateFileMoniker(_data.moniker, out);
  }
  STDMETHODIMP SetSourceDisplayName(LPCOLESTR name) override {
    lstrcpynW(_data.moniker, name ? name : L"", MAX_PATH);
    return S_OK;
  }
  // The caller frees the string with CoTaskMemFree. The buffer has two bytes per character and
  // room for the terminator: "a.txt" takes (5 + 1) * 2 = 12 bytes.
  STDMETHODIMP GetSourceDisplayName(LPOLESTR* name) override {
    *name = nullptr;
    if (!_data.moniker[0]) return MK_E_UNAVAILABLE;
    *name = static_cast<LPOLESTR>(CoTaskMemAlloc((lstrlenW(_data.moniker) + 1) * 2));
    if (!*name) return E_OUTOFMEMORY;
    lstrcpyW(*name, _data.moniker);
    return S_OK;
  }
  // Binding starts no server; it only makes the check that Update makes, whether the source file
  // exists.
  STDMETHODIMP BindToSource(DWORD, IBindCtx*) override { return Update(); }
  STDMETHODIMP BindIfRunning() override { return S_OK; }
  STDMETHODIMP GetBoundSource(IUnknown** out) override {
    *out = nullptr;
    return E_FAIL;
  }
  STDMETHODIMP UnbindSource() override { return S_OK; }
  STDMETHODIMP Update(IBindCtx*) override { return Update(); }

  // IOleInPlaceObject
  STDMETHODIMP GetWindow(HWND* window) override {
    *window = _window;
    return _window ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP InPlaceDeactivate() override {
    // Each call is counted, including those that find nothing active. After that the steps run
    // inwards to outwards: the UI ends, the window and the frame pointers go, and the site hears
    // of it last, when nothing in-place is left.
    InterlockedIncrement(&state.inPlaceDeactivates);
    if (!state.inPlaceActive) return S_OK;
    UIDeactivate();
    // The site may have ended the in-place state from its OnUIDeactivate.
    if (!state.inPlaceActive) return S_OK;
    // Cleared before the site is called, so a site that calls back into InPlaceDeactivate from its
    // notification returns at the first test instead of repeating the teardown.
    state.inPlaceActive = 0;
    if (_window) DestroyWindow(_window);
    _window = nullptr;
    state.inPlaceWindow = nullptr;
    ReleaseContext();
    IOleInPlaceSite* site = InPlaceSite();
    if (site) {
      site->OnInPlaceDeactivate();
      site->Release();
    }
    return S_OK;
  }
  STDMETHODIMP UIDeactivate() override {
    InterlockedIncrement(&state.uiDeactivates);
    if (!state.uiActive) return S_OK;
    // The flag goes down before the frame and the site are called, which makes a nested call
    // return early. EndUI still needs the frame pointer, so the context may be released only after
    // this method has run.
    state.uiActive = 0;
    if (_kind == KindInPlace) EndUI();
    IOleInPlaceSite* site = InPlaceSite();
    if (site) {
      site->OnUIDeactivate(FALSE);
      site->Release();
    }
    return S_OK;
  }
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override {
    InterlockedIncrement(&state.objectRects);
    if (position) state.lastObjectRect = *position;
    // MoveWindow wants a size, not a right and bottom edge: a position of {10, 20, 110, 70} gives
    // a window of 100 by 50 at 10, 20. A control has no window, so for it the rectangle is only
    // recorded.
    if (position && _window)
      MoveWindow(_window, position->left, position->top, position->right - position->left,
                 position->bottom - position->top, TRUE);
    return S_OK;
  }
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

  // IOleInPlaceActiveObject
  STDMETHODIMP TranslateAccelerator(LPMSG message) override {
    // Only WM_KEYDOWN counts as an offered key; keys pressed with Alt arrive as WM_SYSKEYDOWN and
    // are passed over. S_FALSE leaves the message to the container, and S_OK claims it for the
    // object's single accelerator.
    if (!message || message->message != WM_KEYDOWN) return S_FALSE;
    InterlockedIncrement(&state.keysOffered);
    if (message->wParam != VXEMBED_INPLACE_KEY) return S_FALSE;
    InterlockedIncrement(&state.accelerators);
    return S_OK;
  }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override {
    InterlockedIncrement(&state.resizeBorders);
    return S_OK;
  }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

  // The in-place document's UI: the active object of the frame and document
  // window, its tool space along the top, its menu groups in the shared menu and
  // its status text.
  void BeginUI() {
    // Without a frame there is nobody to negotiate with, and EndUI makes the same test, so the two
    // stay matched.
    if (!_frame) return;
    IOleInPlaceActiveObject* self = static_cast<IOleInPlaceActiveObject*>(this);
    // The empty wide literal in front turns the macro's text into a wide string, as adjacent
    // literals are joined.
    _frame->SetActiveObject(self, L"" VXEMBED_INPLACE_NAME);
    if (_document) _document->SetActiveObject(self, L"" VXEMBED_INPLACE_NAME);
    // The members are left, top, right and bottom, so the only space asked for is a strip along
    // the top.
    BORDERWIDTHS tools = {0, VXEMBED_INPLACE_TOOLS, 0, 0};
    state.borderAnswer = _frame->RequestBorderSpace(&tools);
    // Space has to be requested and granted before it is set. On a refusal,
    // SetBorderSpace(nullptr) tells the frame that the object brings no tools, so the container
    // can keep its own in place.
    if (state.borderAnswer == S_OK && SUCCEEDED(_frame->SetBorderSpace(&tools)))
      InterlockedIncrement(&state.borderSets);
    else
      _frame->SetBorderSpace(nullptr);
    _shared = CreateMenu();
    // The six widths belong in turn to the container (0, 2, 4) and the object (1, 3, 5).
    // InsertMenus fills in the container's, and the position of the object's first popup depends
    // on them, so this call must come first.
    OLEMENUGROUPWIDTHS widths = {};
    state.insertMenusAnswer = _frame->InsertMenus(_shared, &widths);
    // Its edit group after the container's file group, its help group last.
    HMENU tint = CreatePopupMenu();
    AppendMenuA(tint, MF_STRING, 700, "&Lighter");
    InsertMenuA(_shared, widths.width[0], MF_BYPOSITION | MF_POPUP,
                reinterpret_cast<UINT_PTR>(tint), "T&int");
    HMENU help = CreatePopupMenu();
    AppendMenuA(help, MF_STRING, 701, "&About Tint");
    AppendMenuA(_shared, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
    // Tells how many popups the object added to each of its groups. If the container reported 1, 1
    // and 1 for its groups, the result is {1, 1, 1, 0, 1, 1}, and those five popups are File,
    // Tint, two from the container and Help.
    widths.width[1] = 1;
    widths.width[3] = 0;
    widths.width[5] = 1;
    for (int i = 0; i < 6; ++i) state.menuWidths[i] = widths.width[i];
    state.sharedMenu = _shared;
    // The descriptor tells OLE which popups send their commands to the object and which to the
    // container. It is built from the final widths, so it has to follow the three assignments
    // above.
    _oleMenu = OleCreateMenuDescriptor(_shared, &widths);
    state.setMenuAnswer = _frame->SetMenu(_shared, _oleMenu, _window);
    _frame->SetStatusText(L"" VXEMBED_INPLACE_STATUS);
  }
  // Undoes BeginUI. The frame first stops using the shared menu, and only then is that menu taken
  // apart and destroyed.
  void EndUI() {
    if (!_frame) return;
    _frame->SetMenu(nullptr, nullptr, nullptr);
    if (_shared) {
      // Its own popups go; the frame takes its groups back.
      for (int i = GetMenuItemCount(_shared) - 1; i >= 0; --i) {
        // The popups are found by their text, since positions may have shifted, so these strings
        // must match the ones BeginUI adds. The loop runs from the end because deleting an entry
        // moves those behind it. DeleteMenu also destroys the popup's own menu.
        char text[32] = {};
        GetMenuStringA(_shared, i, text, sizeof text, MF_BYPOSITION);
        if (!lstrcmpA(text, "T&int") || !lstrcmpA(text, "&Help"))
          DeleteMenu(_shared, i, MF_BYPOSITION);
      }
      // Called after the object's popups are gone, so the frame finds only its own groups to
      // detach. Destroying the menu before that would destroy the container's popups with it.
      _frame->RemoveMenus(_shared);
      DestroyMenu(_shared);
      _shared = nullptr;
      state.sharedMenu = nullptr;
    }
    if (_oleMenu) OleDestroyMenuDescriptor(_oleMenu);
    _oleMenu = nullptr;
    _frame->SetStatusText(nullptr);
    _frame->SetActiveObject(nullptr, nullptr);
    if (_document) _document->SetActiveObject(nullptr, nullptr);
  }
  // Setting both pointers to null lets it run more than once, as it does when an object is
  // deactivated and then destroyed.
  void ReleaseContext() {
    if (_frame) _frame->Release();
    if (_document) _document->Release();
    _frame = nullptr;
    _document = nullptr;
  }

  // Returns a reference that the caller must release, or null if there is no client site or the
  // site does not support in-place activation.
  IOleInPlaceSite* InPlaceSite() {
    IOleInPlaceSite* site = nullptr;
    if (!_site ||
        FAILED(_site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site))))
      return nullptr;
    return site;
  }

  // The in-place negotiation of a control with its site.
  HRESULT ActivateInPlace(bool ui) {
    IOleInPlaceSite* site = InPlaceSite();
    if (!site) return E_UNEXPECTED;
    // An object already in place skips the negotiation, so a later UI activation only adds its UI.
    if (!state.inPlaceActive) {
      state.canInPlace = site->CanInPlaceActivate();
      if (state.canInPlace != S_OK) {
        site->Release();
        // A site that declines gets a success code, which says the verb is valid but cannot be
        // carried out now.
        return OLEOBJ_S_CANNOT_DOVERB_NOW;
      }
      site->OnInPlaceActivate();
      IOleInPlaceFrame* frame = nullptr;
      IOleInPlaceUIWindow* document = nullptr;
      // The caller of GetWindowContext has to set the structure's size, and the site fills in the
      // rest.
      state.frameInfo.cb = sizeof(OLEINPLACEFRAMEINFO);
      site->GetWindowContext(&frame, &document, &state.contextPosition, &state.contextClip,
                             &state.frameInfo);
      state.contextHadFrame = frame != nullptr;
      state.contextHadDocument = document != nullptr;
      if (_kind == KindInPlace) {
        // Keeps the frame and document window for its UI; shows a child window of
        // the site's window at the position it was given.
        ReleaseContext();
        // The references that GetWindowContext returned move into the members. The locals become
        // null so that the releases further down skip them; for a control the locals keep them and
        // are released there at once.
        _frame = frame;
        _document = document;
        frame = nullptr;
        document = nullptr;
        HWND parent = nullptr;
        site->GetWindow(&parent);
        const RECT& r = state.contextPosition;
        // The position is in client coordinates of the site's window, which is the parent, so it
        // is used unchanged.
        _window =
            CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, parent, nullptr, module, nullptr);
        state.inPlaceWindow = _window;
      }
      if (frame) frame->Release();
      if (document) document->Release();
      state.inPlaceActive = 1;
    }
    if (ui && !state.uiActive) {
      // The site hears of the UI activation before the object touches the frame, which gives the
      // container the chance to take its own menus and tools away first.
      site->OnUIActivate();
      state.uiActive = 1;
      if (_kind == KindInPlace) BeginUI();
    }
    site->Release();
    return S_OK;
  }

  // The document's automation interface (reached only by its interface id).
  class Doc : public Automation<IVxDoc, &IID_IVxDoc> {
   public:
    // The cast picks one of the owner's many IUnknown bases; a direct conversion would be
    // ambiguous. It is the same base that QueryInterface returns as the object's identity.
    explicit Doc(Object* o) : Automation(static_cast<IOleObject*>(o)), _o(o) {}
    STDMETHODIMP get_Color(LONG* color) override {
      *color = _o->_data.color;
      return S_OK;
    }
    STDMETHODIMP put_Color(LONG color) override {
      // Takes effect at the next Draw or Save. No advise sink is notified and no repaint is
      // requested.
      _o->_data.color = color;
      return S_OK;
    }

   private:
    Object* _o;
  };

  class Control : public Automation<IVxControl, &IID_IVxControl> {
   public:
    explicit Control(Object* o) : Automation(static_cast<IOleObject*>(o)), _o(o) {}
    STDMETHODIMP get_Caption(BSTR* text) override {
      *text = SysAllocString(_o->_data.caption);
      return S_OK;
    }
    STDMETHODIMP put_Caption(BSTR text) override {
      // The field holds 31 characters and a terminator, so longer text is cut. A null string,
      // which is a valid empty BSTR, becomes an empty caption.
      lstrcpynW(_o->_data.caption, text ? text : L"", 32);
      return S_OK;
    }
    // Raises Changed(text, value): rgvarg[0] is value, rgvarg[1] text.
    STDMETHODIMP FireChanged(BSTR text, LONG value, LONG* after) override {
      // The point keeps its sink as IUnknown, but the pointer came from a query for the event
      // dispinterface or IDispatch, so it can be used as IDispatch.
      IDispatch* sink = static_cast<IDispatch*>(_o->_events.Sink());
      *after = value;
      if (!sink) return S_OK;
      VARIANTARG args[2];
      VariantInit(&args[0]);
      VariantInit(&args[1]);
      args[0].vt = VT_I4;
      args[0].lVal = value;
      args[1].vt = VT_BSTR;
      args[1].bstrVal = SysAllocString(text);
      // Remembers the address passed to the sink. Comparing it after the call shows whether the
      // sink exchanged a string that it received by value and does not own.
      BSTR sent = args[1].bstrVal;
      DISPPARAMS params = {args, nullptr, 2, 0};
      VARIANT result;
      VariantInit(&result);
      state.eventAnswer = sink->Invoke(VXEVT_CHANGED, noInterface, 0, DISPATCH_METHOD, &params,
                                       &result, nullptr, nullptr);
      *after = args[0].vt == VT_I4 ? args[0].lVal : -1;
      // Normally the value that was sent, for example 5 for 5, since the argument goes by value. A
      // sink that changed the number in the argument array shows up here, and one that changed its
      // type gives -1.
      state.eventValueAfter = *after;
      lstrcpynW(state.eventTextAfter,
                args[1].vt == VT_BSTR && args[1].bstrVal == sent ? sent : L"(replaced)", 64);
      // Clears whatever the argument holds after the call, be it the string allocated above or one
      // the sink put in its place.
      VariantClear(&args[1]);
      VariantClear(&result);
      return S_OK;
    }
    // Raises Query(&answer) with answer = start; answers what the sink left
    // there.
    STDMETHODIMP FireQuery(LONG start, LONG* after) override {
      IDispatch* sink = static_cast<IDispatch*>(_o->_events.Sink());
      LONG answer = start;
      if (sink) {
        VARIANTARG arg;
        VariantInit(&arg);
        // The sink writes through the pointer into the local variable, which is valid only during
        // the call. The variant owns nothing and needs no clearing. With no sink connected, the
        // caller gets start back.
        arg.vt = VT_I4 | VT_BYREF;
        arg.plVal = &answer;
        DISPPARAMS params = {&arg, nullptr, 1, 0};
        state.eventAnswer = sink->Invoke(VXEVT_QUERY, noInterface, 0, DISPATCH_METHOD, &params,
                                         nullptr, nullptr, nullptr);
      }
      *after = answer;
      return S_OK;
    }
    // Raises Attached(token) holding one reference of its own; answers the count the token
    // has after the sink returned (1 when the sink kept the references in balance).
    STDMETHODIMP FireAttached(LONG* refsAfter) override {
      IDispatch* sink = static_cast<IDispatch*>(_o->_events.Sink());
      // The count restarts at zero and the AddRef below makes it 1. A sink that keeps a reference
      // leaves 2 and one that releases too often leaves 0.
      state.tokenRefs = 0;
      VARIANTARG arg;
      VariantInit(&arg);
      arg.vt = VT_UNKNOWN;
      arg.punkVal = &token;
      token.AddRef();
      if (sink) {
        DISPPARAMS params = {&arg, nullptr, 1, 0};
        state.eventAnswer = sink->Invoke(VXEVT_ATTACHED, noInterface, 0, DISPATCH_METHOD, &params,
                                         nullptr, nullptr, nullptr);
      }
      *refsAfter = state.tokenRefs;
      // Gives back the event's own reference only if it is still there. After a surplus release
      // the count is already 0, and another would push it to -1.
      if (arg.vt == VT_UNKNOWN && arg.punkVal == &token && state.tokenRefs > 0) VariantClear(&arg);
      return S_OK;
    }
    // An ambient property read through the client site's IDispatch.
    STDMETHODIMP ReadAmbient(LONG dispid, VARIANT* value) override {
      VariantInit(value);
      if (!_o->_site) return E_UNEXPECTED;
      IDispatch* ambient = nullptr;
      HRESULT hr = _o->_site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient));
      if (FAILED(hr)) return hr;
      DISPPARAMS none = {nullptr, nullptr, 0, 0};
      hr = ambient->Invoke(dispid, noInterface, 0, DISPATCH_PROPERTYGET, &none, value, nullptr,
                           nullptr);
      ambient->Release();
      // A failed read is still a successful call: the site's error code travels in the variant as
      // VT_ERROR, so the test sees which code the container gave. The variant is cleared first in
      // case the site had stored something in it. Only a missing site or a site without IDispatch
      // fails the call itself.
      if (FAILED(hr)) {
        VariantClear(value);
        value->vt = VT_ERROR;
        value->scode = hr;
      }
      return S_OK;
    }
    STDMETHODIMP ReportFocus(LONG got) override {
      IOleControlSite* site = nullptr;
      if (!_o->_site ||
          FAILED(_o->_site->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&site))))
        return E_UNEXPECTED;
      HRESULT hr = site->OnFocus(got != 0);
      site->Release();
      return hr;
    }
    // IPropertyNotifySink::OnRequestEdit, and OnChanged when allowed.
    STDMETHODIMP RequestEdit(LONG dispid, LONG* allowed) override {
      IPropertyNotifySink* sink = static_cast<IPropertyNotifySink*>(_o->_notify.Sink());
      *allowed = -1;
      if (!sink) return S_OK;
      // The sink may veto the change: S_OK gives 1 and is followed by OnChanged, while another
      // answer gives 0 and no OnChanged. The -1 set above remains when no sink is connected. No
      // property is changed in any of these cases.
      HRESULT hr = sink->OnRequestEdit(dispid);
      *allowed = hr == S_OK ? 1 : 0;
      if (hr == S_OK) sink->OnChanged(dispid);
      return S_OK;
    }

   private:
    Object* _o;
  };

  friend class Doc;
  friend class Control;

 private:
  LONG _refs;
  Kind _kind;
  IOleClientSite* _site;
  IOleAdviseHolder* _adviseHolder;
  BOOL _running;
  bool _shown;
  DWORD _updateOptions;
  // Held only by the in-place document, from ActivateInPlace until ReleaseContext. A control
  // releases its frame and document window during activation.
  IOleInPlaceFrame* _frame;
  IOleInPlaceUIWindow* _document;
  HWND _window;
  HMENU _shared;
  HOLEMENU _oleMenu;
  Data _data;
  Point _events;
  Point _notify;
  Doc _doc;
  Control _control;
};

// A connection point is an object with its own identity, so it answers only its own interfaces and
// does not pass the query on. Its references nevertheless count on the owner. The bodies stand
// here because they need the complete Object class.
STDMETHODIMP Point::QueryInterface(REFIID iid, void** out) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) Point::AddRef() { return _owner->AddRef(); }
STDMETHODIMP_(ULONG) Point::Release() { return _owner->Release(); }
STDMETHODIMP
Point::GetConnectionPointContainer(IConnectionPointContainer** out) {
  return _owner->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(out));
}

// The factories are static objects, so their reference counts are fixed numbers and nothing is
// ever freed. A client that holds only a factory does not keep the DLL loaded; LockServer is there
// for that.
class Factory : public IClassFactory {
 public:
  explicit Factory(Kind kind) : _kind(kind) {}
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
    Object* o = new Object(_kind);
    // If the query succeeds, the client holds the only reference after the Release below. If it
    // fails, that Release deletes the new object, so nothing leaks.
    HRESULT hr = o->QueryInterface(iid, out);
    o->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock)
      InterlockedIncrement(&serverLocks);
    else
      InterlockedDecrement(&serverLocks);
    return S_OK;
  }

 private:
  Kind _kind;
};

Factory documents(KindDocument), controls(KindControl), links(KindLink),
    brokenLinks(KindBrokenLink), inPlaceDocuments(KindInPlace);

// The count of users of the keys sits under the document class key.
const char* const docKey = "CLSID\\" VXEMBED_DOC_TEXT;

struct ClassEntry {
  const char* clsid;
  const char* type;
  const char* progId;
  // Written as the default value of MiscStatus. For the control it is 128 + 4096 + 32768 + 131072
  // = 168064, the four flags named in the table.
  const char* misc;  // OLEMISC bits in decimal
  bool control;
};

// Both registration and unregistration walk this table. A new class also needs a Kind, a case in
// Object::Class, a factory and a line in DllGetClassObject.
const ClassEntry classes[] = {
    {VXEMBED_DOC_TEXT, VXEMBED_DOC_TYPE, VXEMBED_DOC_PROGID, "0", false},
    // OLEMISC_INSIDEOUT | OLEMISC_ACTSLIKEBUTTON | OLEMISC_ALIGNABLE |
    // OLEMISC_SETCLIENTSITEFIRST
    {VXEMBED_CONTROL_TEXT, "Vexmol Test Control", VXEMBED_CONTROL_PROGID, "168064", true},
    {VXEMBED_LINK_TEXT, "Vexmol Test Link", "Vexmol.TestLink", "0", false},
    {VXEMBED_BROKEN_TEXT, "Vexmol Test Broken Link", "Vexmol.TestBrokenLink", "0", false},
    {VXEMBED_INPLACE_TEXT, "Vexmol Test In Place", VXEMBED_INPLACE_PROGID, "0", false},
};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    module = instance;
    // Nothing here is kept per thread, so the thread notifications can be switched off.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (IsEqualCLSID(clsid, CLSID_VxDocument)) return documents.QueryInterface(iid, out);
  if (IsEqualCLSID(clsid, CLSID_VxControl)) return controls.QueryInterface(iid, out);
  if (IsEqualCLSID(clsid, CLSID_VxLink)) return links.QueryInterface(iid, out);
  if (IsEqualCLSID(clsid, CLSID_VxBrokenLink)) return brokenLinks.QueryInterface(iid, out);
  if (IsEqualCLSID(clsid, CLSID_VxInPlace)) return inPlaceDocuments.QueryInterface(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT WINAPI DllCanUnloadNow() {
  // Both counts must be zero: a live object needs the code, and a lock asks for the DLL to stay
  // even without objects.
  return state.live == 0 && serverLocks == 0 ? S_OK : S_FALSE;
}

// Returns the address of the live record rather than a copy, so a test sees counters change while
// it holds the pointer. The pointer is valid only while the DLL is loaded.
extern "C" VxEmbedState* WINAPI VxEmbedStateOf() { return &state; }

extern "C" HRESULT WINAPI DllRegisterServer() {
  ServerUsers guard("VexmolEmbedServerRegistration", docKey);
  DWORD users = guard.Users();
  HRESULT hr = RegisterModuleTypeLib(module);
  if (FAILED(hr)) return hr;
  char key[200], sub[260];
  for (const ClassEntry& c : classes) {
    if (RegisterInprocClass(module, c.clsid, c.type, c.progId, VXEMBED_LIBID_TEXT) != ERROR_SUCCESS)
      return SELFREG_E_CLASS;
    wsprintfA(key, "CLSID\\%s", c.clsid);
    wsprintfA(sub, "%s\\MiscStatus", key);
    SetKey(sub, "", c.misc);
    wsprintfA(sub, "%s\\AuxUserType\\2", key);
    // Form 2 is the short user type name, which containers show in menus and the like.
    SetKey(sub, "", "VxShort");
    wsprintfA(sub, "%s\\Verb\\0", key);
    // The value lists the verb's name, its menu flags and its attributes; attribute 2 puts the
    // verb on the container's menu. The key's last part is the number that DoVerb receives.
    SetKey(sub, "", "&Edit,0,2");
    wsprintfA(sub, "%s\\Verb\\1", key);
    SetKey(sub, "", "&Open,0,2");
    wsprintfA(sub, "%s\\Verb\\2", key);
    SetKey(sub, "", "&Tint,0,2");
    if (c.control) {
      wsprintfA(sub, "%s\\Control", key);
      // Like Insertable below, this is a marker: the presence of the key counts, and it needs no
      // value.
      SetKey(sub, "", "");
    }
    // The document class is offered by the Insert Object dialog.
    if (lstrcmpA(c.clsid, VXEMBED_DOC_TEXT) == 0) {
      wsprintfA(sub, "%s\\Insertable", key);
      SetKey(sub, "", "");
    }
  }
  // Raised only after all classes are registered, so a registration that fails half way returns
  // with the count unchanged.
  guard.SetUsers(users + 1);
  return S_OK;
}

extern "C" HRESULT WINAPI DllUnregisterServer() {
  ServerUsers guard("VexmolEmbedServerRegistration", docKey);
  DWORD users = guard.Users();
  // Other users remain, so only the count goes down: with 3 users it becomes 2 and the keys stay.
  // With 1, or with no count recorded, the classes and the type library are removed.
  if (users > 1) {
    guard.SetUsers(users - 1);
    return S_OK;
  }
  for (const ClassEntry& c : classes) UnregisterInprocClass(c.clsid, c.progId);
  UnRegisterTypeLib(LIBID_VxEmbedLib, 1, 0, LOCALE_NEUTRAL, SYS_WIN32);
  return S_OK;
}
