// The interfaces OLE calls back on an embedded object's site: client site,
// advise sink, in-place site, control site, property-notify sink, simple-frame
// site and ambient properties.
#include <vexmol/wform.hpp>
#include <vexmol/wmdi.hpp>
#include <vexmol/wolecontainer.hpp>
#include <vexmol/woleembed.hpp>
#include <vexmol/wolefont.hpp>
#include <vexmol/woleutil.hpp>

// Answers the calls an embedded OLE object makes to its container. Each WOleEmbeddedObject_ class
// implements one interface and keeps a plain pointer to the WOleEmbeddedObject, whose state they
// share; many calls change that state and report through RaiseEvent to the front control's
// handler. In-place activation runs from CanInPlaceActivate through OnInPlaceActivate and
// OnUIActivate, and back through OnUIDeactivate and OnInPlaceDeactivate. The way back undoes what
// the way in set up: drawLock, the message filter, inPlaceObject and the container's
// uiActiveObject.
WPropertyEventData::WPropertyEventData() : dispid(0) {}
WSimpleFrameSiteEventData::WSimpleFrameSiteEventData() : message(), cookie(0) {}
WPosRectChangeEventData::WPosRectChangeEventData() : rect() {}
WExtentsEventData::WExtentsEventData() : size() {}
WNewObjectEventData::WNewObjectEventData() : object(nullptr) {}

// False means that no handler took the event, or that there is no front to ask; callers then fall
// back to their default.
WBool WOleEmbeddedObject::RaiseEvent(WEventID event, WEventData* data) const {
  if (!front) return false;
  return front->CallEventHandler(event, front, data);
}

// ---- client site
// -----------------------------------------------------------------------------

WOleEmbeddedObject_ICS::WOleEmbeddedObject_ICS(WOleEmbeddedObject* o, IUnknown* outer)
    : WIOleClientSite(outer), object(o) {}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_ICS::SaveObject() {
  object->Update();
  return S_OK;
}

// Knows only the container's moniker and needs one to be set. *out is cleared first so that it is
// null on E_NOTIMPL, and a moniker handed out carries a reference for the caller.
HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_ICS::GetMoniker(DWORD, DWORD which, IMoniker** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (which != OLEWHICHMK_CONTAINER || !object->containerMoniker) return E_NOTIMPL;
  *out = object->containerMoniker;
  (*out)->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_ICS::OnShowWindow(BOOL show) {
  object->SetOpenState(show != FALSE);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_ICS::RequestNewObjectLayout() {
  object->OnPosRectChange(nullptr);
  return S_OK;
}

// ---- advise sink
// -------------------------------------------------------------------------------

WOleEmbeddedObject_IAS::WOleEmbeddedObject_IAS(WOleEmbeddedObject* o, IUnknown* outer)
    : WIAdviseSink(outer), object(o) {}

// Repaints only when no handler took the event and the changed aspect is the one shown: with
// DVASPECT_CONTENT shown, a DVASPECT_ICON change causes no repaint. viewChanged is set in either
// case, and so is the dirty mark if there is a site.
void STDMETHODCALLTYPE WOleEmbeddedObject_IAS::OnViewChange(DWORD aspect, LONG) {
  WBool taken = object->RaiseEvent(ViewChangeEvent, nullptr);
  object->viewChanged = true;
  if (!taken && aspect == object->format.dwAspect) object->Repaint();
  if (object->site) object->site->SetDirty(true);
}

// The object's data changed or it saved itself: the document has to be saved.
void STDMETHODCALLTYPE WOleEmbeddedObject_IAS::OnDataChange(FORMATETC*, STGMEDIUM*) {
  if (object->site) object->site->SetDirty(true);
}

void STDMETHODCALLTYPE WOleEmbeddedObject_IAS::OnSave() {
  if (object->site) object->site->SetDirty(true);
}

// ---- in-place site
// -------------------------------------------------------------------------------

WOleEmbeddedObject_IPS::WOleEmbeddedObject_IPS(WOleEmbeddedObject* o, IUnknown* outer, HWND window)
    : WIOleInPlaceSite(outer, window), object(o) {}

// The fixed conditions come first and refuse without raising an event: the creation kind, the
// content aspect, the container's permission, run-time visibility and the two option bits.
HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IPS::CanInPlaceActivate() {
  WOleEmbeddedObject* o = object;
  if (o->creationKind == 0 || o->creationKind == 1 || o->format.dwAspect != DVASPECT_CONTENT ||
      !o->container || !o->container->GetAllowInplaceActive() || o->GetInvisibleAtRuntime() ||
      o->GetOption(0x002) || !o->GetOption(0x001))
    return S_FALSE;
  WEventData data;
  // 1 means allowed, so without a handler activation goes ahead; a handler refuses by setting 0.
  data.result = 1;
  o->RaiseEvent(CanInplaceActivateEvent, &data);
  return data.result == 0 ? S_FALSE : S_OK;
}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IPS::OnInPlaceActivate() {
  // Paired with the decrement in OnInPlaceDeactivate, as InstallMsgFilter is with
  // UninstallMsgFilter.
  ++object->drawLock;
  object->deactivatePending = false;
  if (object->container) object->container->InstallMsgFilter();
  // Fetched once and kept until OnInPlaceDeactivate releases it; the null test keeps a repeated
  // call from overwriting a held reference.
  if (object->objectUnknown && !object->inPlaceObject &&
      FAILED(object->objectUnknown->QueryInterface(
          IID_IOleInPlaceObject, reinterpret_cast<void**>(&object->inPlaceObject))))
    object->inPlaceObject = nullptr;
  object->RaiseEvent(InplaceActivateEvent, nullptr);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IPS::OnUIActivate() {
  WOleEmbeddedObject* o = object;
  o->deactivatePending = false;
  WOleEmbeddedObjectHandler* site = o->site;
  WOleIContainer* frame = site && site->frameContainer ? site->frameContainer : o->container;
  // The previous object must give up its user interface first: its OnUIDeactivate clears
  // uiActiveObject while that still names it, and only afterwards is this object entered there.
  if (frame && frame->uiActiveObject && frame->uiActiveObject != o &&
      frame->uiActiveObject->inPlaceObject)
    frame->uiActiveObject->inPlaceObject->UIDeactivate();
  if (o->GetActivateWhenVisible() && site && site->current && site->current != o)
    site->current->Select(false, false);
  o->Select(true, false);
  if (frame) frame->uiActiveObject = o;
  o->RaiseEvent(UIActivateEvent, nullptr);
  o->uiActive = true;
  return S_OK;
}

// Hands out the frame and document interfaces with a reference each; one the caller gave no place
// for is released here.
HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IPS::GetWindowContext(
    IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
    LPOLEINPLACEFRAMEINFO frameInfo) {
  if (frame) *frame = nullptr;
  if (document) *document = nullptr;
  WOleEmbeddedObjectHandler* site = object->site;
  WOleIContainer* frameContainer =
      site && site->frameContainer ? site->frameContainer : object->container;
  IOleInPlaceFrame* f = nullptr;
  if (frameContainer &&
      FAILED(frameContainer->QueryInterface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(&f))))
    f = nullptr;
  IOleInPlaceUIWindow* ui = site ? site->uiWindow : nullptr;
  if (ui) {
    HWND a = nullptr, b = nullptr;
    // A document window that is the frame window itself is reported as null, which is how OLE says
    // the two are the same.
    if (f && SUCCEEDED(f->GetWindow(&a)) && SUCCEEDED(ui->GetWindow(&b)) && a == b)
      ui = nullptr;
    else
      ui->AddRef();
  }
  if (frame)
    *frame = f;
  else if (f)
    f->Release();
  if (document)
    *document = ui;
  else if (ui)
    ui->Release();
  if (position) *position = object->GetPixelRect();
  if (clip) *clip = RECT{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
  // Filled only when the caller set cb to the size known here, so a structure of another size is
  // left untouched.
  if (frameInfo && frameInfo->cb == sizeof(OLEINPLACEFRAMEINFO)) {
    WForm* form = object->form;
    frameInfo->fMDIApp = form && form->IsDerivedFrom(WMDIChild::ClassID());
    frameInfo->hwndFrame = nullptr;
    HACCEL table = form ? form->GetAcceleratorTable().GetHandle() : nullptr;
    frameInfo->haccel = table;
    // With no buffer, CopyAcceleratorTable copies nothing and returns the number of entries.
    frameInfo->cAccelEntries = table ? CopyAcceleratorTableA(table, nullptr, 0) : 0;
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IPS::OnUIDeactivate(BOOL) {
  WOleEmbeddedObject* o = object;
  o->RaiseEvent(UIDeactivateEvent, nullptr);
  WOleEmbeddedObjectHandler* site = o->site;
  WOleIContainer* frame = site && site->frameContainer ? site->frameContainer : o->container;
  IOleInPlaceFrame* f = nullptr;
  if (frame &&
      SUCCEEDED(frame->QueryInterface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(&f)))) {
    f->SetMenu(nullptr, nullptr, nullptr);
    f->Release();
  }
  // Another object may already have taken the place, and its entry must stay.
  if (frame && frame->uiActiveObject == o) frame->uiActiveObject = nullptr;
  o->uiActive = false;
  // An object not kept active while visible leaves the in-place state too; InPlaceDeactivate then
  // leads to OnInPlaceDeactivate, which releases inPlaceObject.
  if (o->inPlaceObject && !o->GetActivateWhenVisible()) o->inPlaceObject->InPlaceDeactivate();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IPS::OnInPlaceDeactivate() {
  WOleEmbeddedObject* o = object;
  o->deactivatePending = false;
  o->RaiseEvent(InplaceDeactivateEvent, nullptr);
  if (o->inPlaceObject) o->inPlaceObject->Release();
  o->inPlaceObject = nullptr;
  if (o->container) o->container->UninstallMsgFilter();
  // The test keeps an unpaired call from taking the count below zero.
  if (o->drawLock) --o->drawLock;
  o->Repaint();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IPS::OnPosRectChange(LPCRECT position) {
  object->OnPosRectChange(position);
  return S_OK;
}

// ---- control site
// ------------------------------------------------------------------------------------

WOleEmbeddedObject_IOCS::WOleEmbeddedObject_IOCS(WOleEmbeddedObject* o, IUnknown* outer)
    : WIOleControlSite(outer), object(o) {}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IOCS::OnControlInfoChanged() {
  if (object->control) {
    // cb has to be set before the call. controlInfoValid tells whether the cached data may be
    // used; without a control both stay as they were.
    object->controlInfo.cb = sizeof(CONTROLINFO);
    object->controlInfoValid = SUCCEEDED(object->control->GetControlInfo(&object->controlInfo));
  }
  return S_OK;
}

// Locks are counted and a surplus unlock is ignored. With two locks and a deactivation pending,
// the first unlock only brings the count to 1; the second brings it to 0 and carries out the
// deactivation.
HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IOCS::LockInPlaceActive(BOOL lock) {
  if (lock) {
    ++object->inPlaceLocks;
  } else if (object->inPlaceLocks > 0) {
    --object->inPlaceLocks;
    if (object->inPlaceLocks == 0 && object->deactivatePending) {
      object->DeactivateInplace(true);
      object->deactivatePending = false;
    }
  }
  return S_OK;
}

// Converts a distance from the origin: each way the value becomes the corner of a rectangle
// starting at 0,0, and the difference of the converted corners is taken, which drops any offset of
// the device context.
HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IOCS::TransformCoords(POINTL* himetric,
                                                                   POINTF* container, DWORD flags) {
  if (!himetric || !container) return E_POINTER;
  if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
    // HIMETRIC y runs upwards and pixel y downwards in WOleConvertHimetric, hence the sign: y 2540
    // goes in as -2540 and comes out as a positive pixel height.
    RECT r = {0, 0, himetric->x, -himetric->y};
    WOleConvertHimetric(&r, nullptr, true);
    container->x = static_cast<float>(r.right - r.left);
    container->y = static_cast<float>(r.bottom - r.top);
  } else {
    RECT r = {0, 0, static_cast<LONG>(container->x), static_cast<LONG>(container->y)};
    WOleConvertHimetric(&r, nullptr, false);
    himetric->x = r.right - r.left;
    himetric->y = -(r.bottom - r.top);
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IOCS::OnFocus(BOOL got) {
  WEventData data;
  object->RaiseEvent(got ? GotFocusEvent : LostFocusEvent, &data);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IOCS::ShowPropertyFrame() { return E_NOTIMPL; }

// ---- property-notify sink
// --------------------------------------------------------------------------------

WOleEmbeddedObject_IPNS::WOleEmbeddedObject_IPNS(WOleEmbeddedObject* o, IUnknown* outer)
    : WIPropertyNotifySink(outer), object(o) {}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IPNS::OnChanged(DISPID member) {
  WPropertyEventData data;
  data.dispid = member;
  object->RaiseEvent(PropertyChangedEvent, &data);
  return S_OK;
}

// Allows the change unless a handler both took the event and set result to 0; result starts at 1
// for that reason.
HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IPNS::OnRequestEdit(DISPID member) {
  WPropertyEventData data;
  data.dispid = member;
  data.result = 1;
  WBool taken = object->RaiseEvent(PropertyRequestEditEvent, &data);
  return taken && data.result == 0 ? S_FALSE : S_OK;
}

// ---- simple-frame site
// ---------------------------------------------------------------------------------------

WOleEmbeddedObject_ISFS::WOleEmbeddedObject_ISFS(WOleEmbeddedObject* o, IUnknown* outer)
    : WISimpleFrameSite(outer), object(o) {}

// A taken message gives S_FALSE, which tells the control to do nothing more with it. The handler's
// cookie goes back to the control, which returns it in PostMessageFilter.
HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_ISFS::PreMessageFilter(HWND window, UINT message,
                                                                    WPARAM wParam, LPARAM lParam,
                                                                    LRESULT* result,
                                                                    DWORD* cookie) {
  WSimpleFrameSiteEventData data;
  data.message = WMessage(window, message, wParam, lParam);
  WBool taken = object->RaiseEvent(SimpleFramePreMessageFilterEvent, &data);
  if (taken) {
    if (result) *result = data.result;
    if (cookie) *cookie = data.cookie;
    return S_FALSE;
  }
  if (result) *result = 0;
  if (cookie) *cookie = 0;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_ISFS::PostMessageFilter(HWND window, UINT message,
                                                                     WPARAM wParam, LPARAM lParam,
                                                                     LRESULT* result,
                                                                     DWORD cookie) {
  WSimpleFrameSiteEventData data;
  data.message = WMessage(window, message, wParam, lParam);
  data.cookie = cookie;
  WBool taken = object->RaiseEvent(SimpleFramePostMessageFilterEvent, &data);
  if (result) *result = taken ? data.result : 0;
  return taken ? S_OK : E_NOTIMPL;
}

// ---- ambient properties
// ---------------------------------------------------------------------------------------

WOleEmbeddedObject_IDispAmbient::WOleEmbeddedObject_IDispAmbient(WOleEmbeddedObject* o,
                                                                 IUnknown* outer)
    : WIDispatch(outer), object(o) {}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObject_IDispAmbient::Invoke(DISPID member, REFIID iid, LCID,
                                                                  WORD flags, DISPPARAMS*,
                                                                  VARIANT* result, EXCEPINFO*,
                                                                  UINT*) {
  WOleContainer* front = object->container ? object->container->GetContainer() : nullptr;
  if (!front) return DISP_E_MEMBERNOTFOUND;
  if (!IsEqualIID(iid, IID_NULL)) return E_INVALIDARG;
  VARIANT local;
  // A caller may pass no result; local then takes the value, so the cases need no null tests.
  // VariantInit sets VT_EMPTY and does not free an earlier value.
  if (!result) result = &local;
  VariantInit(result);
  if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
  WForm* form = object->form;
  auto boolean = [&](WBool on) {
    result->vt = VT_BOOL;
    result->boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  };
  switch (member) {
    case DISPID_AMBIENT_SUPPORTSMNEMONICS:
      return boolean(true);
    // Hatching and handles share one answer: design mode with drawn select handles.
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
      return boolean(front->GetDesignMode() && object->GetDrawSelectHandles());
    case DISPID_AMBIENT_UIDEAD:
      return boolean(front->GetUIDead());
    case DISPID_AMBIENT_USERMODE:
      return boolean(front->GetUserMode());
    case DISPID_AMBIENT_LOCALEID:
      result->vt = VT_I4;
      result->lVal = static_cast<LONG>(front->GetLocaleID());
      return S_OK;
    case DISPID_AMBIENT_FORECOLOR:
      if (!form) return DISP_E_MEMBERNOTFOUND;
      result->vt = VT_I4;
      result->lVal = static_cast<LONG>(form->GetForeColor().GetRGB());
      return S_OK;
    case DISPID_AMBIENT_BACKCOLOR:
      if (!form) return DISP_E_MEMBERNOTFOUND;
      result->vt = VT_I4;
      result->lVal = static_cast<LONG>(form->GetBackColor().GetRGB());
      return S_OK;
    case DISPID_AMBIENT_FONT: {
      if (!form) return DISP_E_MEMBERNOTFOUND;
      WFont font = form->GetFont();
      if (!font.GetValid()) return DISP_E_MEMBERNOTFOUND;
      WOleFontDesc desc;
      desc.name = font.GetFaceName();
      // The size is a currency value, scaled by 10000: 12 points become 120000.
      desc.size.int64 = static_cast<LONGLONG>(font.GetPointSize()) * 10000;
      desc.weight = static_cast<WShort>(font.GetWeight());
      desc.charset = static_cast<WShort>(font.GetCharacterSet());
      desc.italic = font.GetItalic();
      desc.underline = font.GetUnderline();
      desc.strikethrough = font.GetStrikeOut();
      WIFont ole(desc);
      IDispatch* dispatch = nullptr;
      if (!ole.GetIFont() || FAILED(ole.GetIFont()->QueryInterface(
                                 IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        return DISP_E_MEMBERNOTFOUND;
      // QueryInterface added a reference that outlives the local ole, and the caller frees it by
      // clearing the result.
      result->vt = VT_DISPATCH;
      result->pdispVal = dispatch;
      return S_OK;
    }
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}
