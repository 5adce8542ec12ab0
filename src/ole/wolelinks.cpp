// The links-dialog container: the linked objects of a container document as the
// OLE user-interface library's Edit Links and Update Links dialogs see them.
#include <vexmol/wmsgbox.hpp>
#include <vexmol/woleembed.hpp>
#include <vexmol/woleutil.hpp>

namespace {
// A link handle is the object's own address held in a DWORD, so both this cast and the one in
// GetNextLink need 32-bit pointers. Zero stands for no link and has to be ruled out before the
// result is dereferenced.
WOleEmbeddedObject* ObjectOf(DWORD link) { return reinterpret_cast<WOleEmbeddedObject*>(link); }
}  // namespace

// The count starts at 0, so the creator holds no reference until AddRef or QueryInterface is
// called.
WIOleUILinkContainer::WIOleUILinkContainer() : refCount(0), site(nullptr), changed(false) {}

WIOleUILinkContainer::~WIOleUILinkContainer() {}

// The site can be set once: null or a second call returns false and keeps what was there. It is
// borrowed, as the destructor does not free it.
WBool WIOleUILinkContainer::SetSite(WOleEmbeddedObjectHandler* s) {
  if (!s || site) return false;
  site = s;
  return true;
}

HRESULT STDMETHODCALLTYPE WIOleUILinkContainer::QueryInterface(REFIID iid, void** out) {
  // {0002116F-0000-0000-C000-000000000046}
  static const IID linkContainerId = {0x0002116F, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, linkContainerId)) {
    *out = static_cast<IOleUILinkContainerA*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE WIOleUILinkContainer::AddRef() { return ++refCount; }

ULONG STDMETHODCALLTYPE WIOleUILinkContainer::Release() {
  // Kept in a local because refCount is gone after the delete.
  LONG left = --refCount;
  if (left <= 0) {
    delete this;
    return 0;
  }
  return left;
}

// Returns a reference the caller must release, or null when there is no site, a zero handle, no
// object interface or an object that is not a link.
IOleLink* WIOleUILinkContainer::LinkOf(DWORD link) const {
  if (!site || !link) return nullptr;
  IUnknown* unknown = ObjectOf(link)->GetObjectInterface();
  if (!unknown) return nullptr;
  IOleLink* ole = nullptr;
  if (FAILED(unknown->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&ole)))) ole = nullptr;
  unknown->Release();
  return ole;
}

// Calls Update unless IsUpToDate answers S_OK, so S_FALSE and an error from the check both lead to
// an update, whose result is then returned.
HRESULT WIOleUILinkContainer::BringUpToDate(WOleEmbeddedObject* object) const {
  IUnknown* unknown = object->GetObjectInterface();
  if (!unknown) return E_FAIL;
  IOleObject* ole = nullptr;
  HRESULT hr = unknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole));
  unknown->Release();
  if (FAILED(hr)) return hr;
  hr = ole->IsUpToDate();
  if (hr != S_OK) hr = ole->Update();
  ole->Release();
  return hr;
}

// Zero starts the walk and zero ends it; objects that are not linked are skipped. With A embedded,
// B linked and C embedded, GetNextLink(0) gives B and GetNextLink(B) gives 0.
DWORD STDMETHODCALLTYPE WIOleUILinkContainer::GetNextLink(DWORD link) {
  if (!site) return 0;
  WOleEmbeddedObject* o = link ? site->GetNextObject(ObjectOf(link)) : site->GetFirstObject();
  for (; o; o = site->GetNextObject(o))
    if (o->GetLinked()) return reinterpret_cast<DWORD>(o);
  return 0;
}

HRESULT STDMETHODCALLTYPE WIOleUILinkContainer::SetLinkUpdateOptions(DWORD link, DWORD options) {
  IOleLink* ole = LinkOf(link);
  if (!ole) return E_FAIL;
  HRESULT hr = ole->SetUpdateOptions(options);
  ole->Release();
  if (SUCCEEDED(hr)) changed = true;
  return hr;
}

HRESULT STDMETHODCALLTYPE WIOleUILinkContainer::GetLinkUpdateOptions(DWORD link, DWORD* options) {
  IOleLink* ole = LinkOf(link);
  if (!ole) return E_FAIL;
  HRESULT hr = options ? ole->GetUpdateOptions(options) : E_POINTER;
  ole->Release();
  return hr;
}

// Builds a moniker from the display name, by parsing and binding when validate is set, else from
// the file and item parts, and hands it to the link. S_OK goes back even for a source that was not
// bound; sourceAvailable tells the two apart.
HRESULT STDMETHODCALLTYPE WIOleUILinkContainer::SetLinkSource(DWORD link, LPSTR displayName,
                                                              ULONG lenFileName, ULONG* eaten,
                                                              BOOL validate) {
  if (!site || !link) return E_FAIL;
  WOleEmbeddedObject* object = ObjectOf(link);
  // Cleared first, so every failure below leaves the source marked unavailable.
  object->sourceAvailable = false;
  IOleLink* ole = LinkOf(link);
  if (!ole) return E_FAIL;
  wchar_t* wide = nullptr;
  int length = 0;
  if (!displayName || !WOleAnsiToWideAlloc(displayName, &wide, &length) || !wide) {
    ole->Release();
    return E_FAIL;
  }
  object->Invalidate(true, false);
  IMoniker* moniker = nullptr;
  // Stays GUID_NULL unless binding yields a class, which later marks the source as unconfirmed.
  CLSID clsid = GUID_NULL;
  HRESULT hr = S_OK;
  if (validate) {
    IBindCtx* bind = nullptr;
    ULONG used = 0;
    hr = CreateBindCtx(0, &bind);
    if (SUCCEEDED(hr)) hr = MkParseDisplayName(bind, wide, &used, &moniker);
    if (eaten) *eaten = used;
    if (SUCCEEDED(hr) && moniker) {
      IOleObject* bound = nullptr;
      // Only parsing must succeed. A source that cannot be bound now is still set, with a null
      // class.
      if (SUCCEEDED(moniker->BindToObject(bind, nullptr, IID_IOleObject,
                                          reinterpret_cast<void**>(&bound)))) {
        bound->GetUserClassID(&clsid);
        bound->Release();
      }
    } else {
      hr = E_FAIL;
    }
    if (bind) bind->Release();
  } else {
    // Splits at lenFileName, capped at the text length, and skips one separator. "C:\a.xls!Sheet1"
    // with 8 gives the file "C:\a.xls" and, from index 9, the item "Sheet1"; with nothing after
    // the separator the file moniker stands alone.
    ULONG total = static_cast<ULONG>(lstrlenW(wide));
    ULONG fileLength = lenFileName < total ? lenFileName : total;
    wchar_t saved = wide[fileLength];
    wide[fileLength] = 0;
    hr = CreateFileMoniker(wide, &moniker);
    wide[fileLength] = saved;
    if (SUCCEEDED(hr) && fileLength + 1 < total) {
      IMoniker* item = nullptr;
      IMoniker* joined = nullptr;
      hr = CreateItemMoniker(L"!", wide + fileLength + 1, &item);
      if (SUCCEEDED(hr)) hr = CreateGenericComposite(moniker, item, &joined);
      if (item) item->Release();
      // The composite holds its own references to its parts, so both can be released here.
      moniker->Release();
      moniker = SUCCEEDED(hr) ? joined : nullptr;
    }
    if (FAILED(hr)) hr = E_FAIL;
  }
  if (SUCCEEDED(hr) && moniker) {
    hr = ole->SetSourceMoniker(moniker, clsid);
    // S_FALSE passes the FAILED test below but keeps sourceAvailable false; without validate this
    // is always the outcome.
    if (SUCCEEDED(hr)) hr = IsEqualCLSID(clsid, GUID_NULL) ? S_FALSE : S_OK;
  }
  if (moniker) moniker->Release();
  ole->Release();
  WOleFreeAlloc(wide);
  if (FAILED(hr)) return hr;
  // The result is not stored in hr, which must still carry S_OK or S_FALSE; the new source stays
  // even if the update fails.
  BringUpToDate(object);
  object->Repaint();
  if (hr == S_OK) object->sourceAvailable = true;
  changed = true;
  return S_OK;
}

// Each output is optional. The HRESULT returned is that of GetSourceDisplayName alone, so missing
// type names or a zero file length do not fail the call.
HRESULT STDMETHODCALLTYPE WIOleUILinkContainer::GetLinkSource(DWORD link, LPSTR* displayName,
                                                              ULONG* lenFileName, LPSTR* fullType,
                                                              LPSTR* shortType,
                                                              BOOL* sourceAvailable,
                                                              BOOL* selected) {
  if (!site || !link) return E_FAIL;
  WOleEmbeddedObject* object = ObjectOf(link);
  // These two are filled before the link interface is fetched, so they are set even when that
  // fails.
  if (sourceAvailable) *sourceAvailable = object->sourceAvailable;
  if (selected) *selected = object->GetSelected();
  IOleLink* ole = LinkOf(link);
  if (!ole) return E_FAIL;
  if (displayName) *displayName = nullptr;
  if (lenFileName) *lenFileName = 0;
  if (fullType) *fullType = nullptr;
  if (shortType) *shortType = nullptr;
  IMoniker* moniker = nullptr;
  LPOLESTR full = nullptr, brief = nullptr, name = nullptr;
  if (SUCCEEDED(ole->GetSourceMoniker(&moniker)) && moniker) {
    if (object->oleObject) {
      object->oleObject->GetUserType(USERCLASSTYPE_FULL, &full);
      object->oleObject->GetUserType(USERCLASSTYPE_SHORT, &brief);
      // The registry's name for the class is the fallback when the object supplies none.
      if (!full) OleRegGetUserType(object->classId, USERCLASSTYPE_FULL, &full);
      if (!brief) OleRegGetUserType(object->classId, USERCLASSTYPE_SHORT, &brief);
    }
    IMoniker* file = moniker;
    // An extra reference lets file be either the whole moniker or its first part, with one Release
    // below for both cases.
    file->AddRef();
    DWORD kind = 0;
    if (SUCCEEDED(moniker->IsSystemMoniker(&kind)) && kind == MKSYS_GENERICCOMPOSITE) {
      IEnumMoniker* parts = nullptr;
      // TRUE enumerates from the left, so the first part of a file-and-item composite is the file.
      if (SUCCEEDED(moniker->Enum(TRUE, &parts)) && parts) {
        IMoniker* first = nullptr;
        if (parts->Next(1, &first, nullptr) == S_OK) {
          file->Release();
          file = first;
        }
        parts->Release();
      }
    }
    // The length stays 0 unless the leading part is a file moniker; for "C:\a.xls!Sheet1" it is 8,
    // the split SetLinkSource expects.
    if (lenFileName && SUCCEEDED(file->IsSystemMoniker(&kind)) && kind == MKSYS_FILEMONIKER) {
      IBindCtx* bind = nullptr;
      LPOLESTR text = nullptr;
      if (SUCCEEDED(CreateBindCtx(0, &bind)) &&
          SUCCEEDED(file->GetDisplayName(bind, nullptr, &text)) && text) {
        *lenFileName = static_cast<ULONG>(lstrlenW(text));
        CoTaskMemFree(text);
      }
      if (bind) bind->Release();
    }
    file->Release();
    moniker->Release();
  }
  HRESULT hr = ole->GetSourceDisplayName(&name);
  ole->Release();
  int length = 0;
  if (displayName && name) WOleWideToAnsiAlloc(name, displayName, &length, true);
  if (fullType && full) WOleWideToAnsiAlloc(full, fullType, &length, true);
  if (shortType && brief) WOleWideToAnsiAlloc(brief, shortType, &length, true);
  // CoTaskMemFree accepts null, so names never obtained need no test.
  CoTaskMemFree(name);
  CoTaskMemFree(full);
  CoTaskMemFree(brief);
  return hr;
}

HRESULT STDMETHODCALLTYPE WIOleUILinkContainer::OpenLinkSource(DWORD link) {
  if (!site || !link) return E_FAIL;
  ObjectOf(link)->DoVerb(OLEIVERB_OPEN, nullptr);
  return S_OK;
}

// Both BOOL arguments are ignored. A failure is shown in a message box and also returned.
HRESULT STDMETHODCALLTYPE WIOleUILinkContainer::UpdateLink(DWORD link, BOOL, BOOL) {
  if (!site || !link) return E_FAIL;
  WOleEmbeddedObject* object = ObjectOf(link);
  IOleLink* ole = LinkOf(link);
  if (!ole) return E_FAIL;
  // The interface was wanted only as proof that the object is a link.
  ole->Release();
  object->Invalidate(true, false);
  HRESULT hr = BringUpToDate(object);
  object->Repaint();
  object->sourceAvailable = SUCCEEDED(hr);
  if (FAILED(hr))
    WMessageBox::Message(nullptr, WMBLError, WMBBOk, "OLE2 Update Link.", "Could not update link.",
                         WMBDFirst, WMBATaskModal);
  else
    changed = true;
  return hr;
}

// LinkOf also rejects a zero handle, so ObjectOf gets a nonzero one. The source moniker is cleared
// before MakeStatic, and its result does not stop the conversion.
HRESULT STDMETHODCALLTYPE WIOleUILinkContainer::CancelLink(DWORD link) {
  IOleLink* ole = LinkOf(link);
  if (!ole) return E_FAIL;
  ole->SetSourceMoniker(nullptr, GUID_NULL);
  ole->Release();
  ObjectOf(link)->MakeStatic();
  changed = true;
  return S_OK;
}
