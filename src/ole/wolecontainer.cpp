// The container and object front ends: WOleContainer over its WOleIContainer,
// and WOleObject over its WOleEmbeddedObject.
#include <stdarg.h>
#include <vexmol/wform.hpp>
#include <vexmol/woleapp.hpp>
#include <vexmol/wolecontainer.hpp>
#include <vexmol/woleembed.hpp>
#include <vexmol/woleinplace.hpp>

// ---- WOleIContainer
// ---------------------------------------------------------------------------

WOleIContainer::WOleIContainer(IUnknown* o, WOleContainer* f, WForm* fm)
    : outer(o),
      refCount(1),
      flags(3),
      documentTitle(""),
      form(fm),
      front(f),
      uiActiveObject(nullptr),
      site(nullptr),
      filterCount(0) {}

// The site was built with a pointer to this container, so it is released first, while the
// container and its frame still exist.
WOleIContainer::~WOleIContainer() {
  if (site) site->Release();
  DestroyInPlaceFrame();
}

// The in-place frame is a separate object, offered only while it exists; without one the request
// ends in E_NOINTERFACE. Apart from that, only IUnknown is answered.
HRESULT STDMETHODCALLTYPE WOleIContainer::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IOleInPlaceFrame) && frame) {
    *out = static_cast<IOleInPlaceFrame*>(frame);
    // The reference goes to the frame and not to the container, because the caller's later Release
    // will arrive at the frame.
    frame->AddRef();
    return S_OK;
  }
  if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
  *out = static_cast<IUnknown*>(this);
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE WOleIContainer::AddRef() { return ++refCount; }

// The count is kept in a local because refCount no longer exists once the object has deleted
// itself. The constructor starts it at 1, and that first reference is the one WOleContainer gives
// up in its destructor.
ULONG STDMETHODCALLTYPE WOleIContainer::Release() {
  LONG left = --refCount;
  if (left == 0) delete this;
  return left;
}

// A container has at most one site. Refusing a second call keeps the existing site from being
// overwritten and lost without a Release.
WBool WOleIContainer::CreateContainerSite() {
  if (site) return false;
  site = new WOleEmbeddedObjectHandler(form, this);
  return true;
}

// The steps build on each other: the frame comes first, then the form's caption, then the site,
// which finally opens the path. A container that already has a site is refused here;
// WOleContainer::LoadContainer is the way to open another document in it. The path may be null, in
// which case the caption is left alone and the site receives the null.
WBool WOleIContainer::InitializeContainer(const WString* path) {
  if (!CreateInPlaceFrame()) return false;
  if (path && !path->GetEmpty() && form) form->SetText(*path);
  if (site || !CreateContainerSite()) return false;
  // In-place activation may have been switched before there was a site to tell, so the stored flag
  // is handed over before Initialize runs.
  site->SetAllowInplaceActive(GetAllowInplaceActive());
  return site->Initialize(path);
}

// Only successful installs are counted, so that UninstallMsgFilter passes on no more removals than
// there were installs. After two installs, two removals reach the event handler and a third
// returns at once.
WBool WOleIContainer::InstallMsgFilter() {
  if (!front || !front->GetEventHandler()->InstallMsgFilter()) return false;
  ++filterCount;
  return true;
}

void WOleIContainer::UninstallMsgFilter() {
  if (!filterCount) return;
  // The count drops even when front is null, so the balance does not depend on the event handler
  // being reachable.
  --filterCount;
  if (front) front->GetEventHandler()->UninstallMsgFilter();
}

// ---- WOleContainer
// ------------------------------------------------------------------------------

WOleContainer::WOleContainer(WForm* form)
    : _form(form),
      _container(new WOleIContainer(nullptr, this, form)),
      _locale(GetUserDefaultLCID()),
      _designMode(false),
      _userMode(true),
      _uiDead(false),
      _showGrabHandles(true),
      _showHatching(true) {
  InstallHandlers();
}

// The site is uninitialized before the reference is dropped, because Release may delete the
// WOleIContainer at once. If something else still holds a reference, that object lives on with its
// site already uninitialized.
WOleContainer::~WOleContainer() {
  if (_container) {
    if (_container->site) _container->site->Uninitialize(true);
    _container->Release();
  }
}

// The document is opened first and the container is registered with the application object
// afterwards. False can therefore also mean that the document was initialized but there was no
// application object or it did not accept the container.
WBool WOleContainer::InitializeContainer(const WString* path) {
  if (!_container || !_container->InitializeContainer(path)) return false;
  WOleApplicationObject* app = WOleApplicationObject::GetOleApplicationObject();
  return app ? app->AddContainer(this) : false;
}

// The container leaves the application's list before its site is uninitialized. Unlike the
// destructor, this keeps _container and its site, so LoadContainer can still be called afterwards.
void WOleContainer::UninitializeContainer() {
  WOleApplicationObject* app = WOleApplicationObject::GetOleApplicationObject();
  if (app) app->RemoveContainer(this);
  if (_container && _container->site) _container->site->Uninitialize(true);
}

// Needs the site that InitializeContainer creates. The current content is uninitialized before the
// new path is tried, so a failed load does not bring the earlier document back.
WBool WOleContainer::LoadContainer(const WString& path) {
  if (!_container || !_container->site) return false;
  _container->site->Uninitialize(false);
  return _container->site->Initialize(&path);
}

WBool WOleContainer::SaveContainer(const WString* path) {
  return _container && _container->site && _container->site->Save(path);
}

void WOleContainer::DestroyObjects(WBool deleteObjects) {
  if (_container && _container->site) _container->site->DestroyObjects(true, deleteObjects);
}

WBool WOleContainer::UpdateObjects() {
  return _container && _container->site && _container->site->SaveObjectList();
}

// The site deals in WOleEmbeddedObject, while callers see WOleObject, so the result is mapped back
// through GetOleObject. Null means no site or no object.
WOleObject* WOleContainer::GetFirstObject() const {
  WOleEmbeddedObject* o =
      _container && _container->site ? _container->site->GetFirstObject() : nullptr;
  return o ? o->GetOleObject() : nullptr;
}

// The search starts from the object passed in, so a loop that deletes objects must fetch the next
// one before deleting the current one. Null marks the end, as well as a null argument or a missing
// site.
WOleObject* WOleContainer::GetNextObject(WOleObject* object) const {
  if (!object || !object->EObject() || !_container || !_container->site) return nullptr;
  WOleEmbeddedObject* o = _container->site->GetNextObject(object->EObject());
  return o ? o->GetOleObject() : nullptr;
}

WOleObject* WOleContainer::GetCurrentObject() const {
  WOleEmbeddedObject* o =
      _container && _container->site ? _container->site->GetCurrentObject() : nullptr;
  return o ? o->GetOleObject() : nullptr;
}

WBool WOleContainer::GetDirty() const {
  return _container && _container->site && _container->site->GetDirty();
}

WBool WOleContainer::GetHasLinks() const {
  return _container && _container->site && _container->site->GetHasLinks();
}

WString WOleContainer::GetDocFile() const {
  return _container && _container->site ? _container->site->GetDocFile() : WString("");
}

WBool WOleContainer::EditLinks() {
  return _container && _container->site && _container->site->EditLinks();
}

WBool WOleContainer::UpdateLinks() {
  return _container && _container->site && _container->site->UpdateLinks();
}

// The flag is kept in the container, so it can be set before a site exists and InitializeContainer
// picks it up later. Only bit 0x1 changes: the initial flags of 3 become 2 when switched off and 3
// again when switched on.
WBool WOleContainer::SetAllowInplaceActive(WBool on) {
  if (!_container) return false;
  if (on)
    _container->flags |= 0x1;
  else
    _container->flags &= ~0x1UL;
  if (_container->site) _container->site->SetAllowInplaceActive(on);
  return true;
}

WBool WOleContainer::GetAllowInplaceActive() const {
  return _container && _container->GetAllowInplaceActive();
}

// The value is stored in the site, so it takes hold only once InitializeContainer has created one.
// Until then GetShowObjectType returns false.
WBool WOleContainer::SetShowObjectType(WBool on) {
  if (_container && _container->site) _container->site->SetShowObjectType(on);
  return true;
}

WBool WOleContainer::GetShowObjectType() const {
  return _container && _container->site && _container->site->showObjectType;
}

// The title is stored in the container first, so it may be set before there is a site.
// UpdateHostNames then runs for a site that already exists.
WBool WOleContainer::SetDocumentTitle(const WString& title) {
  if (!_container) return false;
  _container->documentTitle = WString(title, true);
  if (_container->site) _container->site->UpdateHostNames();
  return true;
}

WString WOleContainer::GetDocumentTitle() const {
  return _container ? _container->documentTitle : WString("");
}

// The new value must be stored before the notice goes out, because a control answers an ambient
// change by asking its container for the property again. The other ambient setters below keep the
// same order.
WBool WOleContainer::SetLocaleID(WULong locale) {
  _locale = locale;
  AmbientChanged(DISPID_AMBIENT_LOCALEID);
  return true;
}

WBool WOleContainer::SetUserMode(WBool on) {
  _userMode = on;
  AmbientChanged(DISPID_AMBIENT_USERMODE);
  return true;
}

WBool WOleContainer::SetUIDead(WBool on) {
  _uiDead = on;
  AmbientChanged(DISPID_AMBIENT_UIDEAD);
  return true;
}

WBool WOleContainer::SetShowGrabHandles(WBool on) {
  _showGrabHandles = on;
  AmbientChanged(DISPID_AMBIENT_SHOWGRABHANDLES);
  return true;
}

WBool WOleContainer::SetShowHatching(WBool on) {
  _showHatching = on;
  AmbientChanged(DISPID_AMBIENT_SHOWHATCHING);
  return true;
}

// An unchanged mode returns early and sends no notices. A real change is announced under the grab
// handle and hatching ids, and only then is the site itself switched.
WBool WOleContainer::SetDesignMode(WBool on) {
  if (_designMode == on) return true;
  _designMode = on;
  WLong ids[2] = {DISPID_AMBIENT_SHOWGRABHANDLES, DISPID_AMBIENT_SHOWHATCHING};
  AmbientsChanged(ids, 2);
  if (_container && _container->site) _container->site->SetDesignMode(on);
  return true;
}

// Without a site there is nobody to notify and the notice is dropped. The setters have stored
// their value by then.
void WOleContainer::AmbientChanged(WLong dispid) {
  if (_container && _container->site) _container->site->NotifyAmbientChanged(dispid);
}

// Sends one notice per id, in array order. A null array, or a count of zero or less, sends
// nothing.
void WOleContainer::AmbientsChanged(WLong* dispids, WInt count) {
  if (!_container || !_container->site || !dispids) return;
  for (WInt i = 0; i < count; ++i) _container->site->NotifyAmbientChanged(dispids[i]);
}

// ---- WOleObject
// ------------------------------------------------------------------------------------

W_CLASS_IMPLEMENT(WOleObject, WEventGenerator)

namespace {
// A null container is passed on as null, which leaves it to the called WOleEmbeddedObject method
// to deal with it.
WOleIContainer* Implementation(WOleContainer* c) { return c ? c->IContainer() : nullptr; }
}  // namespace

WOleObject::WOleObject() : _object(new WOleEmbeddedObject(this, nullptr)) {}

// The pointer is cleared before the delete, so a call that comes back into this object during the
// teardown finds null and takes its fallback instead of using a half-destroyed object. This works
// because the forwarding methods below test _object first.
WOleObject::~WOleObject() {
  WOleEmbeddedObject* o = _object;
  _object = nullptr;
  delete o;
}

const WChar* WOleObject::GetRegisteredClass() { return nullptr; }

// 0xFFFFFFFF stands for having no object, so callers must not take it for an id.
WULong WOleObject::GetObjectID() const {
  return _object ? static_cast<WULong>(_object->GetObjectID()) : 0xFFFFFFFF;
}
_wWPIUnknown* WOleObject::GetObjectInterface() const {
  return _object ? _object->GetObjectInterface() : nullptr;
}
WString WOleObject::GetClass() const { return _object ? _object->GetClass() : WString(); }
WString WOleObject::GetObjectClassID() const {
  return _object ? _object->GetObjectClassID() : WString();
}
WString WOleObject::GetUserType(WOleUserType form) const {
  return _object ? _object->GetUserType(form) : WString();
}

WBool WOleObject::Create(WOleContainer* c, const WString& className, const WRect* rect) {
  return _object && _object->CreateByClass(Implementation(c), className, rect);
}
// The version above is told its class; this one asks GetRegisteredClass. The null returned in this
// class leads to the dialog, while a non-empty name creates that class directly.
WBool WOleObject::Create(WOleContainer* c, const WRect* rect) {
  if (!_object) return false;
  const WChar* registered = GetRegisteredClass();
  if (registered && registered[0])
    return _object->CreateByClass(Implementation(c), registered, rect);
  return _object->CreateWithDialog(Implementation(c), rect);
}
// Replaces the class of an object in place. A given container wins; with none, a loaded object
// stays in the container it is in, and an object that is not loaded gives false. The old object is
// destroyed before the new one is created, so a failed creation does not restore it.
WBool WOleObject::SetClass(const WString& className, WOleContainer* c) {
  if (!_object) return false;
  WOleIContainer* target = Implementation(c);
  if (_object->GetLoaded()) {
    // The container is read before Destroy, because it is needed afterwards for the new object.
    if (!target) target = _object->container;
    _object->Destroy();
  }
  return target && _object->CreateByClass(target, className, nullptr);
}
WBool WOleObject::CreateFromFile(WOleContainer* c, const WString& fileName, const WRect* rect) {
  return _object && _object->CreateFromFileByName(Implementation(c), fileName, rect);
}
WBool WOleObject::CreateLink(WOleContainer* c, const WString& fileName, const WRect* rect) {
  return _object && _object->CreateLinkByName(Implementation(c), fileName, rect);
}
void WOleObject::Destroy() {
  if (_object) _object->Destroy();
}
WBool WOleObject::Save(const WString* path) { return _object && _object->SaveToFile(path); }
WBool WOleObject::Load(WOleContainer* c, const WString& path, WBool applyOptions) {
  return _object && _object->LoadFromFile(Implementation(c), path, applyOptions);
}
WBool WOleObject::Load(WOleContainer* c, const WResourceID& id, const WModule* module,
                       WBool applyOptions) {
  return _object && _object->LoadFromResource(Implementation(c), id, module, applyOptions);
}

// Generates a setter and getter pair for one option bit. Draggable with 0x008, for example, gives
// SetDraggable, which calls SetOption(0x008, on), and GetDraggable, which calls GetOption(0x008).
#define VX_OPTION(Name, bit)                                                               \
  WBool WOleObject::Set##Name(WBool on) { return _object && _object->SetOption(bit, on); } \
  WBool WOleObject::Get##Name() const { return _object && _object->GetOption(bit); }
// These are the options whose setter does nothing but write the bit. Bits 0x001, 0x002, 0x020 and
// 0x040 have setters of their own further down, although their getters read through the same
// GetOption.
VX_OPTION(DrawSelectHandles, 0x004)
VX_OPTION(Draggable, 0x008)
VX_OPTION(Clippable, 0x010)
VX_OPTION(AutoVerbMenu, 0x080)
#undef VX_OPTION

WBool WOleObject::SetAllowInplaceActive(WBool on) {
  return _object && _object->SetAllowInplaceActive(on);
}
// This is the object's own bit. The container keeps a separate flag under
// WOleContainer::SetAllowInplaceActive.
WBool WOleObject::GetAllowInplaceActive() const { return _object && _object->GetOption(0x001); }
WBool WOleObject::SetUseIconicAspect(WBool on) {
  return _object && _object->SetUseIconicAspect(on);
}
WBool WOleObject::GetUseIconicAspect() const { return _object && _object->GetOption(0x002); }
WBool WOleObject::SetIconicAspect(const WIcon icon) {
  return _object && _object->SetIconicAspect(icon);
}
WIcon WOleObject::GetIconicAspect() const { return _object ? _object->GetIconicAspect() : WIcon(); }
WBool WOleObject::SetVisible(WBool on) { return _object && _object->SetVisible(on); }
WBool WOleObject::GetVisible() const { return _object && _object->GetOption(0x020); }
WBool WOleObject::SetUseObjectExtents(WBool on) {
  return _object && _object->SetUseObjectExtents(on);
}
WBool WOleObject::GetUseObjectExtents() const { return _object && _object->GetOption(0x040); }
WBool WOleObject::SetHotLink(WBool on) { return _object && _object->SetHotLink(on); }
WBool WOleObject::GetHotLink() const { return _object && _object->GetHotLink(); }
WBool WOleObject::SetAutoActivateAction(WOleAutoActivateAction action) {
  return _object && _object->SetAutoActivateAction(action);
}
WOleAutoActivateAction WOleObject::GetAutoActivateAction() const {
  return _object ? _object->GetAutoActivateAction() : 1;
}
// The verb is only stored here; nothing is run until an activation uses it.
WBool WOleObject::SetAutoActivateVerb(WOleObjectVerb verb) {
  if (!_object) return false;
  _object->autoVerb = verb;
  return true;
}
// The fallback 0 is also the value of OLEIVERB_PRIMARY, so it cannot be told apart from a stored
// primary verb.
WOleObjectVerb WOleObject::GetAutoActivateVerb() const { return _object ? _object->autoVerb : 0; }
// Activation is done by running a verb, so the return value tells whether the show or hide verb
// succeeded. GetActive reports the resulting state.
WBool WOleObject::SetActive(WBool on) {
  return _object && _object->DoVerb(on ? OLEIVERB_SHOW : OLEIVERB_HIDE, nullptr);
}
WBool WOleObject::GetActive() const { return _object && _object->GetActive(); }

WRect WOleObject::GetRectangle(WBool screen) const {
  return _object ? _object->GetRectangle(screen) : WRect();
}
// True means that the rectangle was passed on. Move and SetSize follow the same rule, so read the
// geometry back if the final values matter.
WBool WOleObject::SetRectangle(const WRect& rect) {
  if (!_object) return false;
  _object->SetRectangle(rect, true);
  return true;
}
WSize WOleObject::GetObjectExtent() const {
  return _object ? _object->GetObjectExtent() : VxSize(0, 0);
}
WBool WOleObject::Move(const WPoint& point) {
  if (!_object) return false;
  _object->Move(point);
  return true;
}
WBool WOleObject::SetSize(const WPoint& size) {
  if (!_object) return false;
  _object->SetSize(size);
  return true;
}
WSize WOleObject::GetSize() const { return _object ? _object->GetSize() : VxSize(0, 0); }

WBool WOleObject::GetSelected() const { return _object && _object->GetSelected(); }
WBool WOleObject::GetOleControl() const { return _object && _object->GetOleControl(); }
WBool WOleObject::GetInsideOut() const { return _object && _object->GetInsideOut(); }
WBool WOleObject::GetActivateWhenVisible() const {
  return _object && _object->GetActivateWhenVisible();
}
// Opened here means loaded, the same test that SetClass uses to decide whether there is an object
// to destroy first.
WBool WOleObject::GetOpened() const { return _object && _object->GetLoaded(); }
WBool WOleObject::GetModified() const { return _object && _object->GetModified(); }
WBool WOleObject::GetLinked() const { return _object && _object->GetLinked(); }
WBool WOleObject::GetInvisibleAtRuntime() const {
  return _object && _object->GetInvisibleAtRuntime();
}
WBool WOleObject::GetActsLikeButton() const { return _object && _object->GetActsLikeButton(); }
WBool WOleObject::GetActsLikeLabel() const { return _object && _object->GetActsLikeLabel(); }
WBool WOleObject::GetNoUIActivate() const { return _object && _object->GetNoUIActivate(); }
WBool WOleObject::GetAlignable() const { return _object && _object->GetAlignable(); }
WBool WOleObject::GetSimpleFrame() const { return _object && _object->GetSimpleFrame(); }
WBool WOleObject::GetIMEMode() const { return false; }
WBool WOleObject::GetUsingAutomation() const { return _object && _object->GetUsingAutomation(); }

WBool WOleObject::Update() { return _object && _object->Update(); }
WBool WOleObject::DoVerb(WOleObjectVerb verb) { return _object && _object->DoVerb(verb, nullptr); }
WBool WOleObject::BreakLink() { return _object && _object->BreakLink(); }
WBool WOleObject::UpdateLink() { return _object && _object->UpdateLink(); }
WBool WOleObject::ConvertObject() { return _object && _object->ConvertObject(); }
WBool WOleObject::AppendVerbMenu(WMenu* menu, unsigned short first, unsigned short last,
                                 WBool flag) {
  return _object && _object->AppendVerbMenu(menu, first, last, flag);
}
WBool WOleObject::DoAutoActivate(WMouseEventData* data) {
  return _object && _object->DoAutoActivate(data);
}
void WOleObject::Select(WBool selected) {
  if (_object) _object->Select(selected, true);
}
void WOleObject::Repaint() {
  if (_object) _object->Repaint();
}
void WOleObject::Invalidate(WBool erase) {
  if (_object) _object->Invalidate(erase, false);
}
void WOleObject::DeactivateInplaceObject(WBool keepUI) {
  if (_object) _object->DeactivateInplace(keepUI);
}
void WOleObject::FreezeControlEvents(WBool freeze) {
  if (_object) _object->FreezeEvents(freeze);
}

// The engine's value arrives in a local variant and is then converted to the type the caller
// wants. False can mean no automation, a failed call or a failed conversion. Failed calls are
// displayed by the WOleIDispatchHandler below, while a failed conversion is only returned. A null
// result skips the conversion, so a successful call is enough.
WBool WOleObject::InvokeList(WDispIndex index, WMemberID id, WDispatchFlag flags, unsigned count,
                             WVarType* types, WVarType resultType, void* result, char* arguments) {
  if (!_object || !_object->automation) return false;
  WVariant last;
  if (!_object->automation->InvokeVarArgs(index, id, flags, -1, count, types, resultType, &last,
                                          &arguments))
    return false;
  return result ? last.Assign(result, resultType) : true;
}

// As in WOleDispatchHelper, the cast needs a va_list that is a plain pointer, and types must
// describe the trailing values exactly. The index picks which of the object's interfaces the call
// is for.
WBool WOleObject::Invoke(WDispIndex index, WMemberID id, WDispatchFlag flags, unsigned count,
                         WVarType* types, WVarType resultType, void* result, ...) {
  va_list ap;
  va_start(ap, result);
  WBool ok =
      InvokeList(index, id, flags, count, types, resultType, result, reinterpret_cast<char*>(ap));
  va_end(ap);
  return ok;
}

// Takes its arguments from a parameter list instead of the stack, so it bypasses InvokeList but
// treats the result in the same way.
WBool WOleObject::Invoke(WDispIndex index, WMemberID id, WDispatchFlag flags, WVarType resultType,
                         void* result, WOleParmList& parms) {
  if (!_object || !_object->automation) return false;
  WVariant last;
  if (!_object->automation->InvokeParmList(index, id, flags, &last, resultType, parms))
    return false;
  return result ? last.Assign(result, resultType) : true;
}

WBool WOleObject::Method(WDispIndex index, WMemberID id, unsigned count, WVarType* types,
                         WVarType resultType, void* result, ...) {
  va_list ap;
  va_start(ap, result);
  WBool ok = InvokeList(index, id, WDispatchMethod, count, types, resultType, result,
                        reinterpret_cast<char*>(ap));
  va_end(ap);
  return ok;
}

// No arguments follow, so count 0 goes with null pointers for both the types and the values.
WBool WOleObject::PropertyGet(WDispIndex index, WMemberID id, WVarType resultType, void* result) {
  return InvokeList(index, id, WDispatchPropertyGet, 0, nullptr, resultType, result, nullptr);
}

// The single new value is read through a one-entry type array, and since no result is expected,
// the null result makes InvokeList return right after the call.
WBool WOleObject::PropertyPut(WDispIndex index, WMemberID id, WVarType type, ...) {
  va_list ap;
  va_start(ap, type);
  WVarType types[1] = {type};
  WBool ok = InvokeList(index, id, WDispatchPropertyPut, 1, types, VT_EMPTY, nullptr,
                        reinterpret_cast<char*>(ap));
  va_end(ap);
  return ok;
}

WBool WOleObject::PropertyPutRef(WDispIndex index, WMemberID id, WVarType type, ...) {
  va_list ap;
  va_start(ap, type);
  WVarType types[1] = {type};
  WBool ok = InvokeList(index, id, WDispatchPropertyPutRef, 1, types, VT_EMPTY, nullptr,
                        reinterpret_cast<char*>(ap));
  va_end(ap);
  return ok;
}

WBool WOleObject::IDofName(WDispIndex index, const WString& name, WMemberID& id) {
  return _object && _object->automation && _object->automation->IDofName(index, name, id);
}

// Without automation the caller gets a default record: kind 0, parameter index -1 and no exception
// texts.
WOleAutomationErrorInfo WOleObject::GetErrorInfo(WDispIndex index) const {
  return _object && _object->automation ? _object->automation->GetErrorInfo(index)
                                        : WOleAutomationErrorInfo();
}

// An object without automation reports the integer 0, as WOleDispatchHelper does without an
// engine. GetLastResultType returns 0 in that case, which is VT_EMPTY, so the two answers differ
// in type.
WVariant WOleObject::GetLastResult(WDispIndex index) const {
  if (_object && _object->automation) return _object->automation->GetLastResult(index);
  WVariant none;
  none.value.vt = VT_I4;
  none.value.lVal = 0;
  return none;
}

WVarType WOleObject::GetLastResultType(WDispIndex index) const {
  return _object && _object->automation ? _object->automation->GetLastResultType(index) : 0;
}

// Events go through their own object and do not depend on automation. False means that no event
// object exists yet, so handlers can be registered only once it does. The index is the source
// interface's position in the control's class, as WOleEventHandler::Connect records it.
WBool WOleObject::SetOleEventHandler(WObject* target, WDispIndex index, WDispID dispid,
                                     WControlEventHandler handler) {
  return _object && _object->events && _object->events->SetHandler(target, index, dispid, handler);
}
