// The container's side of one OLE object: its interfaces, its sub-storage in
// the container document, creation, loading, saving, running and closing.
#include <vexmol/wform.hpp>
#include <vexmol/wmodule.hpp>
#include <vexmol/wmsgbox.hpp>
#include <vexmol/woleapp.hpp>
#include <vexmol/woleembed.hpp>
#include <vexmol/woleutil.hpp>
#include <vexmol/wresid.hpp>

namespace {

// Keeps one embedded or linked object alive inside a form's document: its sub-storage, its
// interface pointers and the sites OLE calls back on. SetContainer binds it to a form; a creation
// call or LoadObject then runs OpenStorage, the OLE function and AttachObject, and Close takes the
// same state down again. loaded is set once the sub-storage is open, created only once the object
// is attached, so cleanup after a failure halfway goes by loaded. The id ties together the
// sub-storage's name, the saved record and the container's list of objects.
const DWORD subStorageMode = STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
const char* const userTypeText = "Vexmol Ole Objects";
// {F08593F0-0011-00CD-978E-00805F789515}
const CLSID documentClass = {
    0xF08593F0, 0x0011, 0x00CD, {0x97, 0x8E, 0x00, 0x80, 0x5F, 0x78, 0x95, 0x15}};

void ShowFailure(const char* caption, const char* text) {
  WMessageBox::Message(nullptr, WMBLError, WMBBOk, caption, text, WMBDFirst, WMBATaskModal);
}

// Runs while alive with the wait cursor shown.
struct WaitCursor {
  // ShowCursor keeps a counter, so the TRUE here must be matched by the FALSE in the destructor.
  // SetCursor returns the cursor that is put back there.
  WaitCursor() : previous(SetCursor(LoadCursor(nullptr, IDC_WAIT))) { ShowCursor(TRUE); }
  ~WaitCursor() {
    ShowCursor(FALSE);
    SetCursor(previous);
  }
  HCURSOR previous;
};

}  // namespace

// The constants have internal linkage in the unnamed namespace; these two functions make them
// reachable from elsewhere.
const CLSID& VxOleDocumentClass() { return documentClass; }
const char* VxOleDocumentUserType() { return userTypeText; }

// The alias gives the macro a plain identifier for the nested class, while the registered name
// keeps the qualified form.
typedef WOleEmbeddedObject::EventHandler WOleEmbeddedObjectEventHandler;
W_CLASS_IMPLEMENT_AS(WOleEmbeddedObjectEventHandler, WObject, "WOleEmbeddedObject::EventHandler")

// ---- construction and IUnknown
// -----------------------------------------------------------------

WOleEmbeddedObject::WOleEmbeddedObject(WOleObject* owner, IUnknown* outerUnknown)
    : storage(nullptr),
      oleObject(nullptr),
      rect(),
      container(nullptr),
      form(nullptr),
      viewChanged(false),
      loaded(false),
      uiActive(false),
      options(0x539),
      misc(0),
      drawLock(0),
      autoVerb(0),
      creationKind(0),
      stateBits(0),
      format(),
      classId(GUID_NULL),
      controlInfoValid(false),
      controlInfo(),
      inPlaceLocks(0),
      deactivatePending(false),
      objectUnknown(nullptr),
      viewObject(nullptr),
      inPlaceObject(nullptr),
      control(nullptr),
      points(nullptr),
      containerMoniker(nullptr),
      front(owner),
      outer(outerUnknown),
      refCount(1),
      created(false),
      id(0),
      privateFormat(0),
      adviseCookie(0),
      notifyCookie(0),
      path(nullptr),
      site(nullptr),
      automation(nullptr),
      events(new WOleEventHandler()),
      sourceAvailable(false),
      inPlaceSite(nullptr),
      storageCreated(false) {
  eventHandler.object = this;
  // rect is kept in HIMETRIC, so the default place of 50 to 100 pixels is converted before it is
  // stored.
  RECT pixels = {50, 50, 100, 100};
  WOleConvertHimetric(&pixels, nullptr, false);
  rect = pixels;
  format.dwAspect = DVASPECT_CONTENT;
  format.lindex = -1;
  controlInfo.cb = sizeof(CONTROLINFO);
  // The site objects answer IUnknown through the outer object when there is one, else through this
  // one. inPlaceSite is not made here, since it needs the form's window and waits for
  // SetContainer.
  IUnknown* o = outer ? outer : this;
  clientSite = new WOleEmbeddedObject_ICS(this, o);
  adviseSink = new WOleEmbeddedObject_IAS(this, o);
  controlSite = new WOleEmbeddedObject_IOCS(this, o);
  notifySink = new WOleEmbeddedObject_IPNS(this, o);
  frameSite = new WOleEmbeddedObject_ISFS(this, o);
  ambient = new WOleEmbeddedObject_IDispAmbient(this, o);
}

WOleEmbeddedObject::~WOleEmbeddedObject() {
  ++refCount;  // nothing below may bring the count to 0 again
  // Destroy needs the site objects and events, so it runs before they are deleted; Close detaches
  // the object from them.
  if (loaded) Destroy();
  delete events;
  events = nullptr;
  delete inPlaceSite;
  delete clientSite;
  delete adviseSink;
  delete controlSite;
  delete notifySink;
  delete frameSite;
  delete ambient;
  delete path;
  if (containerMoniker) containerMoniker->Release();
}

// Hands out the site objects as further interfaces of this one identity. The in-place site exists
// only between SetContainer and Close, and outside that time the request ends in E_NOINTERFACE.
HRESULT STDMETHODCALLTYPE WOleEmbeddedObject::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IUnknown))
    *out = static_cast<IUnknown*>(this);
  else if (IsEqualIID(iid, IID_IOleInPlaceSite) || IsEqualIID(iid, IID_IOleWindow))
    *out = inPlaceSite ? static_cast<IOleInPlaceSite*>(inPlaceSite) : nullptr;
  else if (IsEqualIID(iid, IID_IOleClientSite))
    *out = static_cast<IOleClientSite*>(clientSite);
  else if (IsEqualIID(iid, IID_IAdviseSink))
    *out = static_cast<IAdviseSink*>(adviseSink);
  else if (IsEqualIID(iid, IID_IOleControlSite))
    *out = static_cast<IOleControlSite*>(controlSite);
  else if (IsEqualIID(iid, IID_IPropertyNotifySink))
    *out = static_cast<IPropertyNotifySink*>(notifySink);
  else if (IsEqualIID(iid, IID_ISimpleFrameSite))
    *out = static_cast<ISimpleFrameSite*>(frameSite);
  else if (IsEqualIID(iid, IID_IDispatch))
    *out = static_cast<IDispatch*>(ambient);
  if (!*out) return E_NOINTERFACE;
  // The reference is counted on the interface handed out, as COM requires, and the caller releases
  // it.
  static_cast<IUnknown*>(*out)->AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE WOleEmbeddedObject::AddRef() { return ++refCount; }

ULONG STDMETHODCALLTYPE WOleEmbeddedObject::Release() {
  // A count of 0 closes the object but frees no memory. Releases beyond that are reported as 0,
  // because a negative value would turn into a huge ULONG.
  LONG left = --refCount;
  if (left == 0) Destroy();  // the memory belongs to the WOleObject
  return left < 0 ? 0 : left;
}

// ---- identity
// ------------------------------------------------------------------------------------

WString WOleEmbeddedObject::StorageName(WLong objectId) {
  // The name is derived from the id alone, so id 7 gives WOle_Doc_Object_7. Changing the pattern
  // would cut documents already saved off from their sub-storages.
  WString name;
  name.Sprintf("WOle_Doc_Object_%ld", static_cast<long>(objectId));
  return name;
}

WString WOleEmbeddedObject::GetStorageName() const { return StorageName(id); }

// The caller receives a reference of its own and must release it; the result is null while no
// object is attached.
IUnknown* WOleEmbeddedObject::GetObjectInterface() const {
  if (objectUnknown) objectUnknown->AddRef();
  return objectUnknown;
}

// Any answer other than S_OK counts as modified, a failure code included. Without an object the
// answer is false.
WBool WOleEmbeddedObject::GetModified() const {
  return oleObject && oleObject->IsUpToDate() != S_OK;
}

// Falls back to the class id in text form when the class has no ProgID. CreateByClass accepts both
// forms.
WString WOleEmbeddedObject::GetClass() const {
  if (!progId.GetEmpty()) return progId;
  return GetObjectClassID();
}

WString WOleEmbeddedObject::GetObjectClassID() const {
  WString text;
  WOleStringFromCLSID(classId, text);
  return text;
}

WString WOleEmbeddedObject::GetUserType(WOleUserType form) const {
  if (!oleObject) return WString::GetEmptyString();
  LPOLESTR type = nullptr;
  HRESULT hr = oleObject->GetUserType(form, &type);
  // OLE_S_USEREG means the object leaves the answer to the registry. It is a success code, so it
  // has to be tested apart from FAILED, and a null string is treated the same way.
  if (hr == OLE_S_USEREG || (SUCCEEDED(hr) && !type)) {
    CLSID clsid = classId;
    if (type) CoTaskMemFree(type);
    type = nullptr;
    hr = OleRegGetUserType(clsid, form, &type);
  }
  if (FAILED(hr) || !type) return WString::GetNullString();
  WString text;
  WOleWideToWString(type, text);
  // The string was allocated by the object or by OLE with the task allocator, so it goes back
  // there once it is converted.
  CoTaskMemFree(type);
  return text;
}

// ---- option flags
// --------------------------------------------------------------------------------

WBool WOleEmbeddedObject::SetOption(WOleOptionFlags bit, WBool on) {
  // Several flags share one word. The initial 0x539 contains 0x001, 0x008, 0x020, 0x100 and 0x400,
  // so a new object may be active in place, can be dragged, is visible, has a hot link and reports
  // auto-activate action 3; 0x040 is off, so the object's own extent is not used.
  if (on)
    options |= bit;
  else
    options &= ~bit;
  return true;
}

WBool WOleEmbeddedObject::SetAllowInplaceActive(WBool on) {
  WBool was = GetOption(0x001);
  SetOption(0x001, on);
  // Only the change from off to on activates, so setting the flag again does not restart a running
  // object.
  if (on && !was && GetActivateWhenVisible()) ActivateOnShow();
  if (!on && was) DeactivateInplace(true);
  return true;
}

WBool WOleEmbeddedObject::SetVisible(WBool on) {
  // An unchanged state returns early, which avoids a needless deactivation or repaint.
  if (GetOption(0x020) == on) return true;
  SetOption(0x020, on);
  if (loaded) {
    // Before loading only the flag is kept, and AttachObject looks at it later. On a loaded
    // object, hiding first ends the in-place session so its window does not remain on the form.
    if (!on)
      DeactivateInplace(true);
    else if (GetActivateWhenVisible())
      ActivateOnShow();
    Invalidate(true, true);
    if (site) site->PostUpdate();
  }
  return true;
}

WBool WOleEmbeddedObject::SetUseObjectExtents(WBool on) {
  WBool was = GetOption(0x040);
  SetOption(0x040, on);
  // The object's extent is taken over only at the switch from off to on; switching off leaves the
  // rectangle as it is.
  if (on && !was) {
    UpdateExtents(nullptr, true);
    Invalidate(true, false);
  }
  return true;
}

// The flag is stored even when there is no link yet. AttachObject reads it later and sets a link
// to manual updating when it is off.
WBool WOleEmbeddedObject::SetHotLink(WBool on) {
  SetOption(0x100, on);
  if (GetLinked() && objectUnknown) {
    IOleLink* link = nullptr;
    if (SUCCEEDED(objectUnknown->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link)))) {
      link->SetUpdateOptions(on ? OLEUPDATE_ALWAYS : OLEUPDATE_ONCALL);
      link->Release();
    }
  }
  return true;
}

// The link's own setting wins over the stored flag and is written back to it, as it can be changed
// without passing through SetHotLink. This is why the getter is not const.
WBool WOleEmbeddedObject::GetHotLink() {
  if (GetLinked() && objectUnknown) {
    IOleLink* link = nullptr;
    if (SUCCEEDED(objectUnknown->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link)))) {
      DWORD update = 0;
      if (SUCCEEDED(link->GetUpdateOptions(&update))) SetOption(0x100, update == OLEUPDATE_ALWAYS);
      link->Release();
    }
  }
  return GetOption(0x100);
}

WBool WOleEmbeddedObject::SetAutoActivateAction(WOleAutoActivateAction action) {
  // 0x600 covers both action bits, 0x200 and 0x400. They are cleared together so that at most one
  // is set; action 1, like an unknown value, leaves both clear and is read back as 1.
  options &= ~0x600UL;
  if (action == 2) options |= 0x200;
  if (action == 3) options |= 0x400;
  return true;
}

WOleAutoActivateAction WOleEmbeddedObject::GetAutoActivateAction() const {
  if (options & 0x200) return 2;
  if (options & 0x400) return 3;
  return 1;
}

// Activation is skipped for icons, for controls invisible at run time and where the container or
// the option forbids it. The hide verb comes first, then in-place activation, and the selected
// object also gets its user interface.
void WOleEmbeddedObject::ActivateOnShow() {
  if (GetInvisibleAtRuntime() || !container || !container->GetAllowInplaceActive() ||
      format.dwAspect == DVASPECT_ICON || !GetOption(0x001))
    return;
  DoVerb(OLEIVERB_HIDE, nullptr);
  DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr);
  if (GetSelected()) DoVerb(OLEIVERB_UIACTIVATE, nullptr);
}

void WOleEmbeddedObject::OnDesignModeChanged() {
  if (!loaded) return;
  // An object whose user interface is up has it taken down and raised again, so the new mode is
  // met by a fresh activation.
  if (uiActive && inPlaceObject) {
    inPlaceObject->UIDeactivate();
    DoVerb(OLEIVERB_UIACTIVATE, nullptr);
  }
  Invalidate(true, false);
}

// ---- container binding
// ----------------------------------------------------------------------------

WBool WOleEmbeddedObject::SetContainer(WOleIContainer* c) {
  // Passing null unbinds the object: container, form and site become null and the result is false.
  // Callers must test the result before they use site.
  container = c;
  form = c ? c->GetForm() : nullptr;
  site = c ? c->GetContainerSite() : nullptr;
  privateFormat = site ? WOleEmbeddedObjectHandler::GetPrivateFormat() : 0;
  if (!container || !site || !privateFormat) return false;
  // An in-place site that already exists is kept, so its window stays that of the form it was
  // first made for.
  if (!inPlaceSite)
    inPlaceSite =
        new WOleEmbeddedObject_IPS(this, outer ? outer : this, form ? form->GetHandle() : nullptr);
  return true;
}

// ---- sub-storage
// ------------------------------------------------------------------------------------

WBool WOleEmbeddedObject::OpenStorage(IStorage* containerStorage, IStorage* source) {
  if (!containerStorage || !site) return false;
  // No source means the object's sub-storage is in the container document itself.
  if (!source) source = containerStorage;
  // An id of 0 marks an object that has none yet. A loaded one arrives here with the id of its
  // record, which names the sub-storage to open.
  if (id == 0) {
    WLong fresh = site->NewObjectID();
    if (fresh < 0) return false;
    id = fresh;
  }
  WString oldName = StorageName(id);
  WString newName = oldName;
  // Coming from another document, the old id may already be taken here, so the data is read under
  // the old name and stored under a fresh one: a record with id 3 may become 8. id is cleared
  // first, so a failure leaves no foreign id behind.
  if (source != containerStorage) {
    id = 0;
    WLong fresh = site->NewObjectID();
    if (fresh < 0) return false;
    id = fresh;
    newName = StorageName(id);
  }
  storageCreated = false;
  IStorage* opened = nullptr;
  HRESULT hr =
      source->OpenStorage(oldName.GetUnicodeText(), nullptr, subStorageMode, nullptr, 0, &opened);
  // Failing to open is the normal case for a new object. STGM_FAILIFTHERE keeps the creation from
  // wiping an element that exists but could not be opened.
  if (FAILED(hr)) {
    opened = nullptr;
    if (FAILED(containerStorage->CreateStorage(
            newName.GetUnicodeText(), subStorageMode | STGM_FAILIFTHERE, 0, 0, &storage))) {
      storage = nullptr;
      return false;
    }
    // LoadObject uses this to tell a sub-storage it added itself from one that belonged to the
    // document before.
    storageCreated = true;
  } else if (source != containerStorage) {
    IStorage* copy = nullptr;
    if (FAILED(containerStorage->CreateStorage(newName.GetUnicodeText(),
                                               subStorageMode | STGM_CREATE, 0, 0, &copy)) ||
        FAILED(opened->CopyTo(0, nullptr, nullptr, copy))) {
      if (copy) copy->Release();
      opened->Release();
      return false;
    }
    opened->Release();
    storage = copy;
  } else {
    storage = opened;
  }
  if (!clientSite || !adviseSink) {
    storage->Release();
    storage = nullptr;
    return false;
  }
  // From here on Close or ReleaseStorage must undo the opening, although no OLE object is attached
  // yet.
  loaded = true;
  return true;
}

// After a failed create or load. A name that another object of the document
// holds, or that the document keeps for a record it could not load, is never
// destroyed.
void WOleEmbeddedObject::ReleaseStorage(IStorage* containerStorage, WBool destroy) {
  loaded = false;
  // The sub-storage is released before its element is destroyed, and id is cleared last because
  // the element's name is built from it.
  if (storage) storage->Release();
  storage = nullptr;
  if (destroy && containerStorage && id > 0 && site && !site->ObjectIDInUse(id, this))
    containerStorage->DestroyElement(GetStorageName().GetUnicodeText());
  id = 0;
}

// ---- creation
// ----------------------------------------------------------------------------------------

WBool WOleEmbeddedObject::CreateByClass(WOleIContainer* c, const WString& className,
                                        const WRect* r) {
  if (created || className.GetEmpty()) return false;
  // Text beginning with a brace is taken as a class id, anything else as a ProgID to look up. An
  // unknown ProgID gives empty text and fails before the container is touched.
  WString text = className.GetAnsiText()[0] == '{' ? className : WOleProgIDToCLSIDString(className);
  CLSID clsid;
  if (text.GetEmpty() ||
      FAILED(CLSIDFromString(const_cast<LPOLESTR>(text.GetUnicodeText()), &clsid)))
    return false;
  return CreateByClassID(c, clsid, r);
}

// The object joins the container's list before it is created, so a failure has to take it out
// again. The rectangle is applied afterwards, as attaching may set the size from the object's own
// extent.
WBool WOleEmbeddedObject::CreateByClassID(WOleIContainer* c, REFCLSID clsid, const WRect* r) {
  if (created) return false;
  if (!SetContainer(c) || !site->AddObject(this)) return false;
  FORMATETC fmt = {0, nullptr, DVASPECT_CONTENT, -1, 0};
  if (r) ++drawLock;
  WBool ok = CreateNew(site->GetRootStorage(), clsid, &fmt, nullptr);
  if (r) {
    --drawLock;
    if (ok) SetRectangle(*r, true);
  }
  if (!ok) site->RemoveObject(this);
  return ok;
}

// Follows the same order as CreateByClassID, but OLE determines the class from the file.
WBool WOleEmbeddedObject::CreateFromFileByName(WOleIContainer* c, const WString& file,
                                               const WRect* r) {
  if (created) return false;
  if (!SetContainer(c) || !site->AddObject(this)) return false;
  FORMATETC fmt = {0, nullptr, DVASPECT_CONTENT, -1, 0};
  if (r) ++drawLock;
  WBool ok = CreateFromFile(site->GetRootStorage(), file, &fmt, nullptr);
  if (r) {
    --drawLock;
    if (ok) SetRectangle(*r, true);
  }
  if (!ok) site->RemoveObject(this);
  return ok;
}

WBool WOleEmbeddedObject::CreateLinkByName(WOleIContainer* c, const WString& name, const WRect* r) {
  if (created) return false;
  IBindCtx* bind = nullptr;
  IMoniker* moniker = nullptr;
  ULONG eaten = 0;
  if (FAILED(CreateBindCtx(0, &bind))) return false;
  // The display name is parsed before the container is involved, so a bad name leaves its list
  // unchanged. The parsed moniker belongs to this method until the end; CreateLink only uses it.
  HRESULT hr = MkParseDisplayName(bind, name.GetUnicodeText(), &eaten, &moniker);
  bind->Release();
  if (FAILED(hr) || !moniker) return false;
  WBool ok = SetContainer(c) && site->AddObject(this);
  if (ok) {
    FORMATETC fmt = {0, nullptr, DVASPECT_CONTENT, -1, 0};
    ok = CreateLink(site->GetRootStorage(), moniker, &fmt, nullptr);
    if (ok && r) SetRectangle(*r, true);
    if (!ok) site->RemoveObject(this);
  }
  moniker->Release();
  return ok;
}

namespace {

// The steps shared by every creation call: the sub-storage, the OLE call, the
// attachment.
template <class Call>
WBool CreateStep(WOleEmbeddedObject* self, IStorage* storage, FORMATETC* fmt, HGLOBAL icon,
                 WOleCreationKind kind, const char* caption, const char* text, Call call,
                 WBool select) {
  if (self->created || !fmt) return false;
  // With no source given, OpenStorage picks a fresh id and makes an empty sub-storage, which the
  // OLE call then fills.
  if (!self->OpenStorage(storage, nullptr)) {
    ShowFailure(caption, text);
    return false;
  }
  IUnknown* unknown = nullptr;
  HRESULT hr = call(self->storage, &unknown);
  if (FAILED(hr) || !unknown) {
    // An object can come back along with a failure code, and it is released before the sub-storage
    // under it goes.
    if (unknown) unknown->Release();
    ShowFailure(caption, text);
    self->ReleaseStorage(storage, true);
    return false;
  }
  // The kind is set before AttachObject because that method refines it after inspecting the
  // object.
  self->creationKind = kind;
  WBool ok = self->AttachObject(unknown, fmt, nullptr, icon, true);
  // AttachObject holds its own reference, so the one from the OLE call is given up whether it
  // succeeded or not.
  unknown->Release();
  if (!ok) {
    // A failed attachment may have left some interfaces connected, so the full Close is needed
    // here, where ReleaseStorage was enough before.
    self->Close(false, false);
    return false;
  }
  self->created = true;
  self->Invalidate(true, false);
  if (self->site) {
    self->site->SetDirty(true);
    self->site->PostUpdate();
    if (select) self->site->SelectObject(self);
  }
  return true;
}

}  // namespace

// Like its siblings it supplies one OLE function, a kind and the message text. CLSID, file and
// moniker creation select the new object; the three that work from a data object leave the
// selection alone.
WBool WOleEmbeddedObject::CreateNew(IStorage* s, REFCLSID clsid, FORMATETC* fmt, HGLOBAL icon) {
  return CreateStep(
      this, s, fmt, icon, 2, "OLE2 Create New Object", "Could not instantiate object.",
      [&](IStorage* sub, IUnknown** out) {
        return OleCreate(clsid, IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, sub,
                         reinterpret_cast<void**>(out));
      },
      true);
}

WBool WOleEmbeddedObject::CreateFromFile(IStorage* s, const WString& file, FORMATETC* fmt,
                                         HGLOBAL icon) {
  return CreateStep(
      this, s, fmt, icon, 3, "OLE2 Create Object From File", "Could not instantiate object.",
      [&](IStorage* sub, IUnknown** out) {
        return OleCreateFromFile(GUID_NULL, file.GetUnicodeText(), IID_IUnknown, OLERENDER_DRAW,
                                 nullptr, nullptr, sub, reinterpret_cast<void**>(out));
      },
      true);
}

// The data object is borrowed for the call and its reference count is left to the caller.
WBool WOleEmbeddedObject::CreateFromData(IStorage* s, IDataObject* data, FORMATETC* fmt,
                                         HGLOBAL icon) {
  return CreateStep(
      this, s, fmt, icon, 4, "OLE2 Create Object From Data", "Could not instantiate object.",
      [&](IStorage* sub, IUnknown** out) {
        return OleCreateFromData(data, IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, sub,
                                 reinterpret_cast<void**>(out));
      },
      false);
}

WBool WOleEmbeddedObject::CreateLinkFromData(IStorage* s, IDataObject* data, FORMATETC* fmt,
                                             HGLOBAL icon) {
  return CreateStep(
      this, s, fmt, icon, 7, "OLE2 Create Link From Data", "Could not instantiate object.",
      [&](IStorage* sub, IUnknown** out) {
        return OleCreateLinkFromData(data, IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, sub,
                                     reinterpret_cast<void**>(out));
      },
      false);
}

WBool WOleEmbeddedObject::CreateLinkToFile(IStorage* s, const WString& file, FORMATETC* fmt,
                                           HGLOBAL icon) {
  return CreateStep(
      this, s, fmt, icon, 6, "OLE2 Create Link To File", "Could not instantiate object.",
      [&](IStorage* sub, IUnknown** out) {
        return OleCreateLinkToFile(file.GetUnicodeText(), IID_IUnknown, OLERENDER_DRAW, nullptr,
                                   nullptr, sub, reinterpret_cast<void**>(out));
      },
      true);
}

WBool WOleEmbeddedObject::CreateLink(IStorage* s, IMoniker* moniker, FORMATETC* fmt, HGLOBAL icon) {
  return CreateStep(
      this, s, fmt, icon, 5, "OLE2 Create Link", "Could not create link.",
      [&](IStorage* sub, IUnknown** out) {
        return OleCreateLink(moniker, IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, sub,
                             reinterpret_cast<void**>(out));
      },
      true);
}

// Kind 1 marks a static picture, which DoVerb refuses to run.
WBool WOleEmbeddedObject::CreateStaticFromData(IStorage* s, IDataObject* data, FORMATETC* fmt,
                                               HGLOBAL icon) {
  return CreateStep(
      this, s, fmt, icon, 1, "OLE2 Create Static Object", "Could not instantiate object.",
      [&](IStorage* sub, IUnknown** out) {
        return OleCreateStaticFromData(data, IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, sub,
                                       reinterpret_cast<void**>(out));
      },
      false);
}

WBool WOleEmbeddedObject::LoadObject(IStorage* s, IStorage* source, const WOleObjectRecord& record,
                                     WBool apply) {
  if (created || !s) return false;
  // From the container document itself the record must name a sub-storage of
  // its own that is there: OpenStorage would make an empty one.
  if (!source || source == s) {
    IStorage* probe = nullptr;
    // Ids run from 1 to 0x7FFE, so a record with 0 or 0x7FFF (32767) is refused. An id held by
    // another object is refused too, as both would write to one sub-storage.
    if (record.id < 1 || record.id > 0x7FFE || !site || site->ObjectIDInUse(record.id, this) ||
        FAILED(s->OpenStorage(StorageName(record.id).GetUnicodeText(), nullptr,
                              STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READ, nullptr, 0,
                              &probe))) {
      ShowFailure("OLE2 Load Object From File", "Could not instantiate object.");
      return false;
    }
    // The probe must be released first, because OpenStorage opens the same element for exclusive
    // use.
    probe->Release();
  }
  id = record.id;
  // Only options and the automatic verb depend on apply; place, kind and format are taken from the
  // record in any case.
  if (apply) {
    options = record.options;
    autoVerb = record.autoVerb;
  }
  if (!OpenStorage(s, source)) {
    ShowFailure("OLE2 Load Object From File", "Could not instantiate object.");
    id = 0;
    return false;
  }
  IUnknown* unknown = nullptr;
  HRESULT hr = OleLoad(storage, IID_IUnknown, nullptr, reinterpret_cast<void**>(&unknown));
  if (FAILED(hr) || !unknown) {
    if (unknown) unknown->Release();
    ShowFailure("OLE2 Load Object From File", "Could not instantiate object.");
    // The sub-storage stays in the document: a server missing today may be
    // there tomorrow.
    ReleaseStorage(s, storageCreated || (source && source != s));
    return false;
  }
  creationKind = record.kind;
  rect.left = record.left;
  rect.top = record.top;
  rect.right = record.right;
  rect.bottom = record.bottom;
  // A record without an aspect is shown as content, since 0 is no valid aspect.
  FORMATETC fmt = {record.format, nullptr,
                   record.aspect ? record.aspect : static_cast<DWORD>(DVASPECT_CONTENT),
                   record.lindex, record.tymed};
  // position is false, so the rectangle saved in the record is kept and not replaced by the
  // object's extent.
  WBool ok = AttachObject(unknown, &fmt, nullptr, nullptr, false);
  unknown->Release();
  if (!ok) {
    // The third argument keeps the saved data in the document although the object could not be
    // attached.
    Close(false, false, true);
    return false;
  }
  created = true;
  Invalidate(true, false);
  return true;
}

// ---- attaching and closing
// ----------------------------------------------------------------------------

WBool WOleEmbeddedObject::AttachObject(IUnknown* unknown, const FORMATETC* fmt, const void*,
                                       HGLOBAL iconMetafile, WBool position) {
  // Collects the object's interfaces, determines its kind and connects the callbacks. A false
  // result can leave pointers set, so the caller must follow it with Close. A missing IViewObject
  // is tolerated, a missing IOleObject is not.
  if (!unknown || !fmt) return false;
  ++drawLock;
  WBool result = true;
  classId = GUID_NULL;
  progId = WString();
  // The new object gains its reference before the old one is released, which also holds when both
  // are the same.
  unknown->AddRef();
  if (objectUnknown) objectUnknown->Release();
  objectUnknown = unknown;
  format = *fmt;
  // The target device pointer belongs to the caller's structure, so it is not kept beyond the
  // call.
  format.ptd = nullptr;
  stateBits = 0;
  SetShowObjectType(site && site->showObjectType);
  if (SUCCEEDED(unknown->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&control)))) {
    // An object that offers IOleControl but cannot be connected is rejected. This early return has
    // to take back the draw lock itself.
    if (!ConnectControl(unknown)) {
      --drawLock;
      return false;
    }
  } else {
    control = nullptr;
  }
  if (SUCCEEDED(unknown->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&viewObject))))
    viewObject->SetAdvise(format.dwAspect, 0, adviseSink);
  else
    viewObject = nullptr;
  if (FAILED(unknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&oleObject)))) {
    oleObject = nullptr;
    ShowFailure("OLE2 Object Instantiation", "Could not get IOleObject interface.");
    result = false;
  }
  if (oleObject) {
    // Kinds 5 to 7 are links. They are told the document's path through a moniker, which lets OLE
    // track the source relative to the container.
    if (creationKind >= 5 && creationKind <= 7 && site && !site->docPath.GetEmpty()) {
      IMoniker* moniker = nullptr;
      if (SUCCEEDED(CreateFileMoniker(site->docPath.GetUnicodeText(), &moniker))) {
        SetContainerMoniker(moniker);
        moniker->Release();
      }
    }
    IOleLink* link = nullptr;
    if (SUCCEEDED(unknown->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link)))) {
      // An object created from a file or data may turn out to be a link: kind 3 becomes 6, 4
      // becomes 7 and anything else 5, so it falls among the link kinds.
      creationKind = creationKind == 3 ? 6 : creationKind == 4 ? 7 : 5;
      IMoniker* source = nullptr;
      if (FAILED(link->GetSourceMoniker(&source)) || !source) {
        // A link without a source cannot be run or updated, so it is treated as static.
        creationKind = 1;
      } else {
        source->Release();
        link->BindIfRunning();
      }
      if (!GetOption(0x100)) link->SetUpdateOptions(OLEUPDATE_ONCALL);
      link->Release();
    }
    IPersist* persist = nullptr;
    if (SUCCEEDED(unknown->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)))) {
      // Static metafiles and bitmaps are recognised by their class id; an object that cannot name
      // its class is handled as static as well.
      CLSID c;
      if (FAILED(persist->GetClassID(&c)) || IsEqualCLSID(c, CLSID_StaticMetafile) ||
          IsEqualCLSID(c, CLSID_StaticDib))
        creationKind = 1;
      persist->Release();
    } else {
      creationKind = 1;
    }
    if (SUCCEEDED(oleObject->GetUserClassID(&classId))) WOleProgIDFromCLSID(classId, progId);
    // The object is started before the automation handler connects to it and its status is read.
    if (!OleIsRunning(oleObject)) OleRun(unknown);
    automation = new WOleIDispatchHandler(unknown);
    if (!automation->Connect()) {
      delete automation;
      automation = nullptr;
    }
    DWORD status = 0;
    HRESULT hr = oleObject->GetMiscStatus(format.dwAspect, &status);
    // OLE_S_USEREG again means that the values are in the registry under the class id read above.
    if (hr == OLE_S_USEREG) OleRegGetMiscStatus(classId, format.dwAspect, &status);
    if (status & OLEMISC_INSIDEOUT) misc |= 0x01;
    if (status & OLEMISC_ACTIVATEWHENVISIBLE) misc |= 0x82;
    if (status & OLEMISC_INVISIBLEATRUNTIME) misc |= 0x04;
    if (status & OLEMISC_ALWAYSRUN) misc |= 0x08;
    if (status & OLEMISC_ACTSLIKEBUTTON) misc |= 0x10;
    if (status & OLEMISC_ACTSLIKELABEL) misc |= 0x20;
    if (status & OLEMISC_NOUIACTIVATE) misc |= 0x40;
    if (status & OLEMISC_ALIGNABLE) misc |= 0x80;
    if (status & OLEMISC_SIMPLEFRAME) misc |= 0x100;
    oleObject->SetClientSite(clientSite);
    oleObject->Advise(adviseSink, &adviseCookie);
    OleSetContainedObject(unknown, TRUE);
    SetHostNames();
    if (format.dwAspect == DVASPECT_ICON && iconMetafile) {
      DWORD aspect = DVASPECT_CONTENT;
      // The supplied picture is installed as the icon view; without one the object keeps the icon
      // it has.
      OleStdSwitchDisplayAspect(oleObject, &aspect, DVASPECT_ICON, iconMetafile, false, true,
                                adviseSink, nullptr);
    }
    if (icon.GetHandle()) RefreshIconicAspect();
    // Takes the object's natural size if wanted. In HIMETRIC y grows upward, so the height is
    // subtracted: left 100, top -200 and a size of 3000 by 2000 give right 3100 and bottom -2200.
    // A zero size keeps the old rectangle.
    if (position && GetOption(0x040)) {
      SIZEL size = {0, 0};
      if (SUCCEEDED(oleObject->GetExtent(format.dwAspect, &size)) && size.cx && size.cy) {
        ClampExtent(size);
        rect.right = rect.left + size.cx;
        rect.bottom = rect.top - size.cy;
      }
    }
    SetObjectExtent();
    UpdateExtents(nullptr, false);
  }
  --drawLock;
  // Activation waits until the lock is lifted and everything is connected, since the object calls
  // back on the sites during the verb.
  if (result && loaded && GetOption(0x020) && !GetInvisibleAtRuntime() && container &&
      container->GetAllowInplaceActive() && format.dwAspect != DVASPECT_ICON &&
      GetActivateWhenVisible())
    DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr);
  return result;
}

// Leaves the container's list and then closes. Close clears loaded, so the destructor does not
// repeat the work after Release has already reached 0.
void WOleEmbeddedObject::Destroy() {
  if (!loaded) return;
  if (site) {
    site->RemoveObject(this);
    site->SetDirty(true);
  }
  Close(true, true);
}

WBool WOleEmbeddedObject::Update() {
  if (!storage || !objectUnknown) return false;
  IPersistStorage* persist = nullptr;
  if (FAILED(
          objectUnknown->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))))
    return false;
  // TRUE tells OLE that the object is saved to the storage it was loaded from, and
  // SaveCompleted(nullptr) lets it go on using that storage. The sub-storage is transacted, so
  // nothing reaches the document before the commit.
  HRESULT hr = OleSave(persist, storage, TRUE);
  persist->SaveCompleted(nullptr);
  persist->Release();
  if (FAILED(hr)) return false;
  return SUCCEEDED(storage->Commit(STGC_ONLYIFCURRENT));
}

// keepStorage: the sub-storage stays in the document (an object that failed to
// attach on load).
void WOleEmbeddedObject::Close(WBool save, WBool invalidate, WBool keepStorage) {
  if (!loaded) return;
  // The in-place session ends while the object and its sites are still connected.
  DeactivateInplace(true);
  if (invalidate) Invalidate(true, false);
  if (save) Update();
  if (storage) {
    if (oleObject) {
      // The object closes while the client site is still set, because it may ask that site to save
      // it. Only then are the notifications and the site withdrawn.
      oleObject->Close(OLECLOSE_SAVEIFDIRTY);
      if (adviseCookie) oleObject->Unadvise(adviseCookie);
      adviseCookie = 0;
      oleObject->SetClientSite(nullptr);
      oleObject->Release();
      oleObject = nullptr;
    }
    // The connection points are undone before the control is released.
    DisconnectControl();
    if (control) control->Release();
    control = nullptr;
    if (viewObject) {
      viewObject->SetAdvise(format.dwAspect, 0, nullptr);
      viewObject->Release();
      viewObject = nullptr;
    }
    delete automation;
    automation = nullptr;
    if (containerMoniker) containerMoniker->Release();
    containerMoniker = nullptr;
    if (objectUnknown) objectUnknown->Release();
    objectUnknown = nullptr;
    // Everything living in the sub-storage is gone by now, so it can be released and its element
    // removed from the document. An element whose id another object holds is left alone.
    storage->Release();
    storage = nullptr;
    IStorage* root = site ? site->GetRootStorage() : nullptr;
    if (!keepStorage && root && id > 0 && !(site && site->ObjectIDInUse(id, this)))
      root->DestroyElement(GetStorageName().GetUnicodeText());
    id = 0;
  }
  delete inPlaceSite;
  inPlaceSite = nullptr;
  // The cleared flags let the same C++ object be created or loaded anew.
  loaded = false;
  drawLock = 0;
  created = false;
  classId = GUID_NULL;
  progId = WString();
  CoFreeUnusedLibraries();
}

WBool WOleEmbeddedObject::DoVerb(WOleObjectVerb verb, MSG* message) {
  if (!loaded || !oleObject) return false;
  // Static pictures have no server to run, so a beep is the only answer.
  if (creationKind == 1) {
    MessageBeep(MB_OK);
    return false;
  }
  // A new activation cancels a deactivation that was put off while the object was locked;
  // otherwise it would be shut down as soon as the lock ends.
  if (verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_INPLACEACTIVATE) deactivatePending = false;
  WaitCursor wait;
  RECT pixels = GetPixelRect();
  oleObject->DoVerb(verb, message, clientSite, 0, form ? form->GetHandle() : nullptr, &pixels);
  // True means the verb was passed on, not that the object carried it out.
  return true;
}

// With keepUI false, an object that is active whenever visible loses only its user interface and
// stays active in place. With true, the whole in-place session ends.
void WOleEmbeddedObject::DeactivateInplace(WBool keepUI) {
  if (!inPlaceObject) return;
  if (!keepUI && GetActivateWhenVisible()) {
    inPlaceObject->UIDeactivate();
    return;
  }
  // A locked object must not be deactivated in the middle of its work, so the request is only
  // noted.
  if (inPlaceLocks != 0) {
    deactivatePending = true;
    return;
  }
  inPlaceObject->InPlaceDeactivate();
}

// An object already up to date counts as success and is not repainted.
WBool WOleEmbeddedObject::UpdateLink() {
  if (!oleObject) return false;
  if (oleObject->IsUpToDate() == S_OK) return true;
  if (FAILED(oleObject->Update())) return false;
  Repaint();
  return true;
}

void WOleEmbeddedObject::MakeStatic() {
  creationKind = 1;
  if (site) site->SetDirty(true);
}

WBool WOleEmbeddedObject::BreakLink() {
  if (!GetLinked() || !objectUnknown) return false;
  IOleLink* link = nullptr;
  if (FAILED(objectUnknown->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link))))
    return false;
  // A null source moniker cuts the link from its source; the last picture remains, which is why
  // the object then becomes static.
  link->SetSourceMoniker(nullptr, CLSID_NULL);
  link->Release();
  MakeStatic();
  return true;
}

void WOleEmbeddedObject::SetHostNames() {
  if (!oleObject || !site) return;
  WString app = site->GetApplicationTitle();
  WString doc = site->GetDocumentTitle();
  // An empty title is replaced by a placeholder, and a null document title by an empty string, so
  // the server receives valid text for both.
  oleObject->SetHostNames(app.GetNull() || app.GetEmpty() ? L"_untitled" : app.GetUnicodeText(),
                          doc.GetNull() ? L"" : doc.GetUnicodeText());
}

// Takes its own reference, so callers release theirs afterwards. The object is told only if it is
// already attached.
void WOleEmbeddedObject::SetContainerMoniker(IMoniker* moniker) {
  if (containerMoniker) containerMoniker->Release();
  containerMoniker = moniker;
  if (moniker) moniker->AddRef();
  if (oleObject) oleObject->SetMoniker(OLEWHICHMK_CONTAINER, moniker);
}

void WOleEmbeddedObject::FreezeEvents(WBool freeze) {
  if (control) control->FreezeEvents(freeze);
}

WBool WOleEmbeddedObject::SaveRecord(WOleObjectRecord& record) const {
  if (!loaded) return false;
  // The record is written to files as raw bytes, so padding is zeroed as well and no stray memory
  // ends up there.
  ZeroMemory(&record, sizeof(record));
  record.size = sizeof(WOleObjectRecord);
  record.id = id;
  record.kind = creationKind;
  record.options = options;
  record.left = rect.left;
  record.top = rect.top;
  record.right = rect.right;
  record.bottom = rect.bottom;
  record.format = format.cfFormat;
  record.aspect = format.dwAspect;
  record.lindex = format.lindex;
  record.tymed = format.tymed;
  record.autoVerb = autoVerb;
  return true;
}

// ---- control connection
// -----------------------------------------------------------------------------

WBool WOleEmbeddedObject::ConnectControl(IUnknown* unknown) {
  if (FAILED(unknown->QueryInterface(IID_IConnectionPointContainer,
                                     reinterpret_cast<void**>(&points))))
    points = nullptr;
  // GetControlInfo requires the structure's size to be set beforehand. A control without this
  // information is still accepted and merely has no accelerators.
  controlInfo.cb = sizeof(CONTROLINFO);
  controlInfoValid = control && SUCCEEDED(control->GetControlInfo(&controlInfo));
  IConnectionPoint* point = nullptr;
  // points is kept even on failure, and DisconnectControl releases it from Close.
  if (!points || FAILED(points->FindConnectionPoint(IID_IPropertyNotifySink, &point))) return false;
  HRESULT hr = point->Advise(notifySink, &notifyCookie);
  point->Release();
  if (FAILED(hr)) {
    // A cookie of 0 means not connected, so DisconnectControl does not call Unadvise.
    notifyCookie = 0;
    return false;
  }
  return events && events->Connect(unknown);
}

void WOleEmbeddedObject::DisconnectControl() {
  // Copes with a connection that was only partly made or never made: the cookie and points are
  // tested before use and reset afterwards.
  if (events) events->Disconnect();
  if (points && notifyCookie) {
    IConnectionPoint* point = nullptr;
    if (SUCCEEDED(points->FindConnectionPoint(IID_IPropertyNotifySink, &point))) {
      point->Unadvise(notifyCookie);
      point->Release();
    }
  }
  notifyCookie = 0;
  if (points) points->Release();
  points = nullptr;
}

WBool WOleEmbeddedObject::TranslateControlAccelerator(const MSG& message) {
  if (!control || !controlInfoValid || !controlInfo.hAccel || controlInfo.cAccel == 0) return false;
  // Builds the flags as an accelerator table stores them. Ctrl and Shift with a key give 0x01 |
  // 0x04 | 0x08 = 0x0D; bit 0x80 of an entry is masked out, so a stored 0x8D matches too.
  BYTE flags = FVIRTKEY;
  if (message.message == WM_SYSKEYDOWN) flags |= FALT;
  if (GetKeyState(VK_SHIFT) < 0) flags |= FSHIFT;
  if (GetKeyState(VK_CONTROL) < 0) flags |= FCONTROL;
  ACCEL entries[64];
  // At most 64 entries are examined; a longer table is cut off there.
  int count = CopyAcceleratorTableA(controlInfo.hAccel, entries, 64);
  for (int i = 0; i < count; ++i) {
    if (entries[i].key != static_cast<WORD>(message.wParam) || (entries[i].fVirt & ~0x80) != flags)
      continue;
    if (!GetActsLikeLabel()) {
      MSG copy = message;
      control->OnMnemonic(&copy);
    } else if (site && site->GetObjectCount() > 1) {
      WOleEmbeddedObject* next = site->GetNextObject(this);
      if (!next) next = site->GetFirstObject();
      if (next && next != this) next->DoVerb(OLEIVERB_UIACTIVATE, nullptr);
    }
    return true;
  }
  return false;
}

// ---- single-object files
// -------------------------------------------------------------------------------

WBool WOleEmbeddedObject::SaveToFile(const WString* target) {
  // Everything is assembled in a temporary storage, and the target is created only when that has
  // succeeded, so an early failure leaves an existing file untouched. Once ok is false, the later
  // steps are skipped.
  const WString* file = target ? target : path;
  if (!file || file->GetEmpty() || !loaded || !storage) return false;
  WString name = GetStorageName();
  IStorage* temp = nullptr;
  if (FAILED(StgCreateDocfile(nullptr,
                              STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE |
                                  STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                              0, &temp)))
    return false;
  WBool ok = SUCCEEDED(WriteClassStg(temp, documentClass));
  WString type(userTypeText);
  ok = ok && SUCCEEDED(WriteFmtUserTypeStg(temp, privateFormat,
                                           const_cast<LPOLESTR>(type.GetUnicodeText())));
  IStorage* sub = nullptr;
  ok =
      ok && SUCCEEDED(temp->CreateStorage(
                name.GetUnicodeText(),
                STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &sub));
  // Update first brings the object's current state into its sub-storage; without it the copy would
  // hold the last saved state.
  ok = ok && Update() && SUCCEEDED(storage->CopyTo(0, nullptr, nullptr, sub)) &&
       SUCCEEDED(sub->Commit(STGC_DEFAULT));
  if (sub) sub->Release();
  IStream* stream = nullptr;
  ok = ok &&
       SUCCEEDED(temp->CreateStream(
           L"WOleObjectList", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &stream));
  if (ok) {
    WOleObjectListHeader header = {sizeof(WOleObjectListHeader), 1, 1};
    WOleObjectRecord record;
    // The record carries the id used in the sub-storage's name, and LoadFromStorage finds the data
    // through it.
    SaveRecord(record);
    ULONG written = 0;
    ok = SUCCEEDED(stream->Write(&header, sizeof(header), &written)) && written == sizeof(header) &&
         SUCCEEDED(stream->Write(&record, sizeof(record), &written)) && written == sizeof(record);
  }
  if (stream) stream->Release();
  IStorage* out = nullptr;
  ok = ok && SUCCEEDED(StgCreateDocfile(
                 file->GetUnicodeText(),
                 STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &out));
  ok = ok && SUCCEEDED(temp->CopyTo(0, nullptr, nullptr, out)) &&
       SUCCEEDED(out->Commit(STGC_DEFAULT));
  if (out) out->Release();
  temp->Release();
  if (!ok) return false;
  // The path is remembered only after the file was written completely, so a failed save does not
  // redirect the next one.
  if (target) {
    WString* kept = new WString(*target, true);
    delete path;
    path = kept;
  }
  // A link is given the new file as its container, since its source can be tracked relative to
  // that place.
  if (GetLinked() && path && !path->GetEmpty()) {
    IMoniker* moniker = nullptr;
    if (SUCCEEDED(CreateFileMoniker(path->GetUnicodeText(), &moniker))) {
      SetContainerMoniker(moniker);
      moniker->Release();
    }
  }
  return true;
}

WBool WOleEmbeddedObject::LoadFromStorage(WOleIContainer* c, IStorage* source, WBool apply) {
  if (!source || loaded || created || !SetContainer(c)) return false;
  IStream* stream = nullptr;
  if (FAILED(source->OpenStream(L"WOleObjectList", nullptr, STGM_SHARE_EXCLUSIVE | STGM_READ, 0,
                                &stream)))
    return false;
  WOleObjectListHeader header;
  WOleObjectRecord* records = nullptr;
  // A list without a record holds no object to load.
  WBool ok = WOleEmbeddedObjectHandler::ReadObjectListHeader(stream, header) && header.count > 0 &&
             WOleEmbeddedObjectHandler::ReadObjectRecords(stream, &records, 1) && records &&
             records[0].id > 0 && records[0].id < 0x7FFF;
  stream->Release();
  if (ok) {
    // The record is copied out because the array is a separate block, which is freed below.
    WOleObjectRecord record = records[0];
    ok = site->AddObject(this);
    // LoadObject copies the object's sub-storage under a fresh id of this
    // container.
    if (ok) ok = LoadObject(site->GetRootStorage(), source, record, apply);
    if (!ok) site->RemoveObject(this);
  }
  if (records) CoTaskMemFree(records);
  if (site) {
    // A failed load clears the container's selection.
    site->SelectObject(ok ? this : nullptr);
    if (ok) {
      site->SetDirty(true);
      site->PostUpdate();
    }
  }
  return ok;
}

// The file is opened transacted and never committed, so loading does not alter it. Its path is
// remembered only on success and becomes the default target of SaveToFile.
WBool WOleEmbeddedObject::LoadFromFile(WOleIContainer* c, const WString& file, WBool apply) {
  IStorage* source = nullptr;
  if (file.GetEmpty() ||
      FAILED(StgOpenStorage(file.GetUnicodeText(), nullptr,
                            STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, nullptr, 0,
                            &source)))
    return false;
  WBool ok = LoadFromStorage(c, source, apply);
  source->Release();
  if (ok && !(path && WString::Compare(*path, file, false) == 0)) {
    WString* kept = new WString(file, true);
    delete path;
    path = kept;
  }
  return ok;
}

WBool WOleEmbeddedObject::LoadFromResource(WOleIContainer* c, const WResourceID& resource,
                                           const WModule* module, WBool apply) {
  // Without a module the resource is looked up in the program's executable.
  HMODULE instance = module ? module->GetHandle() : GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(instance, resource.GetID(), RT_RCDATA);
  if (!found) return false;
  DWORD size = SizeofResource(instance, found);
  HGLOBAL data = LoadResource(instance, found);
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes || size == 0) return false;
  // CreateILockBytesOnHGlobal needs a movable global block, and resource memory is neither that
  // nor writable, so the bytes are copied.
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!copy) return false;
  void* target = GlobalLock(copy);
  CopyMemory(target, bytes, size);
  GlobalUnlock(copy);
  ILockBytes* lockBytes = nullptr;
  // TRUE passes ownership of the block to lockBytes, so GlobalFree is right only if this call
  // fails; afterwards the last release frees it.
  if (FAILED(CreateILockBytesOnHGlobal(copy, TRUE, &lockBytes))) {
    GlobalFree(copy);
    return false;
  }
  IStorage* source = nullptr;
  WBool ok = false;
  if (SUCCEEDED(StgOpenStorageOnILockBytes(
          lockBytes, nullptr, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, nullptr, 0, &source))) {
    ok = LoadFromStorage(c, source, apply);
    source->Release();
  }
  lockBytes->Release();
  return ok;
}

// Reloads a closed object from its own sub-storage (after a conversion) with
// its record.
WBool WOleEmbeddedObject::LoadInContainer(const WOleObjectRecord& record) {
  // Close leaves site set, so no new binding is made. Without a source the record's id is reused,
  // and LoadObject checks that its sub-storage is present.
  if (!site || !site->GetRootStorage()) return false;
  return LoadObject(site->GetRootStorage(), nullptr, record, true);
}
