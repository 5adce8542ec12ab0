// What the user sees and does with an embedded object: drawing, selection,
// rectangle and extent, display as an icon, conversion, verb menus and
// automatic activation.
#include <vexmol/wform.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wolecontainer.hpp>
#include <vexmol/woleembed.hpp>
#include <vexmol/woleutil.hpp>
#include <vexmol/wwinevent.hpp>

// The OLE user-interface library's entries by ordinal; null when it cannot be
// reached.
FARPROC VxOleDialogEntry(int ordinal) {
  static HMODULE module = nullptr;
  if (!module) module = LoadLibraryA("oledlg.dll");
  return module ? GetProcAddress(module, MAKEINTRESOURCEA(ordinal)) : nullptr;
}

namespace {

WBool DesignMode(const WOleEmbeddedObject* o) {
  WOleContainer* front = o->container ? o->container->GetContainer() : nullptr;
  return front && front->GetDesignMode();
}

HDC FormDC(const WOleEmbeddedObject* o) {
  return o->form && o->form->GetHandle() ? GetDC(o->form->GetHandle()) : nullptr;
}

}  // namespace

WBool WOleEmbeddedObject::IsDrawLocked() const {
  return drawLock != 0 || (site && site->busy != 0);
}

RECT WOleEmbeddedObject::GetPixelRect() const {
  RECT r = rect;
  WOleConvertHimetric(&r, nullptr, true);
  return r;
}

void WOleEmbeddedObject::SetPixelRect(const RECT& pixels) {
  RECT r = pixels;
  WOleConvertHimetric(&r, nullptr, false);
  rect = r;
}

WRect WOleEmbeddedObject::GetRectangle(WBool screen) const {
  RECT r = GetPixelRect();
  if (screen && form && form->GetHandle()) {
    POINT p = {r.left, r.top};
    ClientToScreen(form->GetHandle(), &p);
    OffsetRect(&r, p.x - r.left, p.y - r.top);
  }
  WRect out;
  out = r;
  return out;
}

WSize WOleEmbeddedObject::GetSize() const {
  RECT r = GetPixelRect();
  return VxSize(r.right - r.left, r.bottom - r.top);
}

WSize WOleEmbeddedObject::GetObjectExtent() const {
  SIZEL size = {0, 0};
  if (!oleObject || FAILED(oleObject->GetExtent(format.dwAspect, &size))) return VxSize(0, 0);
  return VxSize(size.cx, size.cy);
}

void WOleEmbeddedObject::Invalidate(WBool erase, WBool force) {
  if (!loaded || !form || !form->GetHandle()) return;
  if (!force && (IsDrawLocked() || !GetOption(0x020))) return;
  RECT r = GetPixelRect();
  InvalidateRect(form->GetHandle(), &r, erase);
}

void WOleEmbeddedObject::Repaint() {
  if (!loaded || !GetOption(0x020)) return;
  HDC dc = FormDC(this);
  if (!dc) return;
  Draw(dc);
  ReleaseDC(form->GetHandle(), dc);
}

void WOleEmbeddedObject::Draw(HDC dc) {
  if (!dc || IsDrawLocked() || !loaded || !GetOption(0x020)) return;
  if (GetInvisibleAtRuntime() && !DesignMode(this)) return;
  ++drawLock;
  if (viewChanged) UpdateExtents(nullptr, false);
  int oldMode = SetMapMode(dc, MM_HIMETRIC);
  RECT r = rect;
  COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  RECT fill = {r.left, r.bottom, r.right, r.top};
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &fill, nullptr, 0, nullptr);
  SetBkColor(dc, oldBack);
  if (objectUnknown) OleDraw(objectUnknown, format.dwAspect, dc, &r);
  if (!inPlaceObject && (stateBits & 0x7)) {
    SetMapMode(dc, MM_TEXT);
    RECT pixels = GetPixelRect();
    if ((stateBits & 0x1) && GetDrawSelectHandles() && !GetInvisibleAtRuntime() && DesignMode(this))
      WOleDrawObjectHandles(&pixels, dc, 7, 5, true);
    if (stateBits & 0x2) WOleDrawOpenShading(&pixels, dc, 0, 0);
    if (stateBits & 0x4) WOleDrawObjectFrame(&pixels, dc, GetLinked());
  }
  SetMapMode(dc, oldMode);
  --drawLock;
}

void WOleEmbeddedObject::Select(WBool selected, WBool activate) {
  if (GetSelected() == selected) return;
  if (selected) {
    stateBits |= 0x1;
    if (site) {
      site->current = this;
      site->BringToFront(this);
    }
  } else {
    stateBits &= ~0x1;
    if (site && site->current == this) site->current = nullptr;
  }
  if (created && loaded && GetOption(0x020) && GetDrawSelectHandles() && !IsDrawLocked() &&
      !GetInvisibleAtRuntime() && DesignMode(this)) {
    HDC dc = FormDC(this);
    if (dc) {
      RECT pixels = GetPixelRect();
      WOleDrawObjectHandles(&pixels, dc, 7, 5, true);
      ReleaseDC(form->GetHandle(), dc);
    }
  }
  if (!loaded || !GetOption(0x020)) return;
  if (!selected) {
    if (GetActivateWhenVisible() && inPlaceObject)
      inPlaceObject->UIDeactivate();
    else
      DeactivateInplace(false);
  } else if (activate && !GetInvisibleAtRuntime() && container &&
             container->GetAllowInplaceActive() && format.dwAspect != DVASPECT_ICON &&
             GetOption(0x001) && GetActivateWhenVisible()) {
    DoVerb(OLEIVERB_UIACTIVATE, nullptr);
  }
}

WBool WOleEmbeddedObject::UpdateExtents(SIZEL* given, WBool force) {
  if (!GetOption(0x040) || !oleObject) return false;
  viewChanged = false;
  SIZEL size = {0, 0};
  if (given && (given->cx || given->cy))
    size = *given;
  else if (FAILED(oleObject->GetExtent(format.dwAspect, &size)))
    return false;
  ClampExtent(size);
  LONG width = rect.right - rect.left, height = rect.top - rect.bottom;
  if (size.cx == width && size.cy == height) return true;
  if (force || size.cx < width || size.cy < height) Invalidate(true, force);
  rect.right = rect.left + size.cx;
  rect.bottom = rect.top - size.cy;
  oleObject->SetExtent(format.dwAspect, &size);
  WExtentsEventData data;
  data.size = GetSize();
  RaiseEvent(UpdateExtentsEvent, &data);
  if (given) *given = size;
  return true;
}

void WOleEmbeddedObject::ClampExtent(SIZEL& size) const {
  if (size.cy < 0) size.cy = -size.cy;
  if (rect.left + size.cx > 0x4FFE) size.cx = 0x4FFE - rect.left;
  if (rect.top - size.cy < -0x4FFE) size.cy = rect.top + 0x4FFE;
}

void WOleEmbeddedObject::SetObjectExtent() {
  if (!oleObject) return;
  SIZEL extent = {rect.right - rect.left, rect.top - rect.bottom};
  if (extent.cx < 0) extent.cx = -extent.cx;
  if (extent.cy < 0) extent.cy = -extent.cy;
  if (!OleIsRunning(oleObject)) OleRun(objectUnknown);
  oleObject->SetExtent(format.dwAspect, &extent);
}

void WOleEmbeddedObject::SetObjectRects(const RECT* r) {
  if (!inPlaceObject) return;
  RECT position = r ? *r : GetPixelRect();
  RECT clip = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
  inPlaceObject->SetObjectRects(&position, &clip);
}

void WOleEmbeddedObject::Move(const WPoint& point) {
  RECT pixels = GetPixelRect();
  if (pixels.left == point.x && pixels.top == point.y) return;
  if (loaded) Invalidate(true, false);
  OffsetRect(&pixels, point.x - pixels.left, point.y - pixels.top);
  SetPixelRect(pixels);
  if (loaded) {
    if (site) site->SetDirty(true);
    Invalidate(true, false);
    SetObjectRects(nullptr);
    if (site) site->PostUpdate();
  }
}

void WOleEmbeddedObject::SetSize(const WPoint& size) {
  if (size.x == 0 && size.y == 0) return;
  if (loaded && GetOption(0x040)) return;
  RECT pixels = GetPixelRect();
  WBool resized = pixels.right - pixels.left != size.x || pixels.bottom - pixels.top != size.y;
  if (loaded) Invalidate(true, false);
  pixels.right = pixels.left + size.x;
  pixels.bottom = pixels.top + size.y;
  SetPixelRect(pixels);
  if (!loaded) return;
  if (site && resized) site->SetDirty(true);
  Invalidate(true, false);
  SetObjectRects(nullptr);
  if (site) site->PostUpdate();
  SetObjectExtent();
}

void WOleEmbeddedObject::SetRectangle(const WRect& r, WBool setExtent) {
  if (loaded && GetOption(0x040)) {
    Move(VxPoint(r.x, r.y));
    return;
  }
  RECT pixels = {r.x, r.y, r.x + r.width, r.y + r.height};
  RECT himetric = pixels;
  WOleConvertHimetric(&himetric, nullptr, false);
  if (!loaded) {
    rect = himetric;
    return;
  }
  if (EqualRect(&himetric, &rect)) return;
  Invalidate(true, false);
  rect = himetric;
  if (site) site->SetDirty(true);
  SetObjectRects(nullptr);
  Invalidate(true, false);
  if (site) site->PostUpdate();
  if (setExtent) SetObjectExtent();
}

void WOleEmbeddedObject::OnPosRectChange(const RECT* given) {
  RECT pixels = given ? *given : GetPixelRect();
  WPosRectChangeEventData data;
  data.rect = pixels;
  RaiseEvent(PosRectChangeEvent, &data);
  pixels = data.rect.GetRECT();
  if (GetOption(0x040) && oleObject) {
    SIZEL size = {0, 0};
    if (SUCCEEDED(oleObject->GetExtent(format.dwAspect, &size))) UpdateExtents(&size, false);
    oleObject->SetExtent(format.dwAspect, &size);
    Move(VxPoint(pixels.left, pixels.top));
  } else {
    WRect r;
    r = pixels;
    SetRectangle(r, false);
  }
  SetObjectRects(&pixels);
}

// ---- display as an icon
// ------------------------------------------------------------------------

WBool WOleEmbeddedObject::SetUseIconicAspect(WBool on) {
  if (GetOption(0x002) == on) return true;
  if (!loaded || !oleObject) return SetOption(0x002, on);
  DWORD aspect = format.dwAspect;
  DWORD wanted = on ? DVASPECT_ICON : DVASPECT_CONTENT;
  HGLOBAL metafile = nullptr;
  if (on) metafile = OleGetIconOfClass(classId, nullptr, TRUE);
  HRESULT hr = OleStdSwitchDisplayAspect(oleObject, &aspect, wanted, metafile, false, true,
                                         adviseSink, nullptr);
  if (metafile) WOleFreeMetafilePicture(metafile);
  if (FAILED(hr)) return false;
  format.dwAspect = wanted;
  SetOption(0x002, on);
  Invalidate(true, false);
  if (site) site->PostUpdate();
  return true;
}

WBool WOleEmbeddedObject::SetIconicAspect(const WIcon& i) {
  icon = i;
  return RefreshIconicAspect();
}

WBool WOleEmbeddedObject::RefreshIconicAspect() {
  if (!loaded || !objectUnknown) return false;
  IOleCache* cache = nullptr;
  if (FAILED(objectUnknown->QueryInterface(IID_IOleCache, reinterpret_cast<void**>(&cache))))
    return false;
  FORMATETC iconFormat = {0, nullptr, DVASPECT_ICON, -1, TYMED_NULL};
  DWORD connection = 0;
  HRESULT hr = cache->Cache(&iconFormat, ADVF_NODATA, &connection);
  WString label = WOleGetClassUserType(classId);
  HGLOBAL metafile =
      icon.GetHandle()
          ? OleMetafilePictFromIconAndLabel(
                icon.GetHandle(), const_cast<LPOLESTR>(label.GetUnicodeText()), nullptr, 0)
          : OleGetIconOfClass(classId, nullptr, TRUE);
  if (SUCCEEDED(hr) && metafile) {
    FORMATETC picture = {CF_METAFILEPICT, nullptr, DVASPECT_ICON, -1, TYMED_MFPICT};
    STGMEDIUM medium = {};
    medium.tymed = TYMED_MFPICT;
    medium.hMetaFilePict = metafile;
    hr = cache->SetData(&picture, &medium, FALSE);
  }
  if (metafile) WOleFreeMetafilePicture(metafile);
  cache->Release();
  if (FAILED(hr)) return false;
  if (viewObject) viewObject->SetAdvise(DVASPECT_ICON, 0, adviseSink);
  if (format.dwAspect == DVASPECT_ICON) Invalidate(true, false);
  UpdateExtents(nullptr, false);
  if (format.dwAspect == DVASPECT_ICON && site) site->PostUpdate();
  return true;
}

// ---- creation through the Insert Object dialog
// ----------------------------------------------------------------

WBool WOleEmbeddedObject::CreateWithDialog(WOleIContainer* c, const WRect* r) {
  if (created || !c) return false;
  typedef UINT(WINAPI * InsertFn)(LPOLEUIINSERTOBJECTA);
  InsertFn insert = reinterpret_cast<InsertFn>(reinterpret_cast<void*>(VxOleDialogEntry(3)));
  if (!insert) return false;
  char file[256] = "";
  OLEUIINSERTOBJECTA dialog = {};
  dialog.cbStruct = sizeof(dialog);
  dialog.dwFlags = IOF_SELECTCREATENEW | (GetOption(0x002) ? IOF_CHECKDISPLAYASICON : 0);
  WForm* owner = c->GetForm();
  dialog.hWndOwner = owner ? owner->GetHandle() : nullptr;
  dialog.lpszFile = file;
  dialog.cchFile = sizeof(file);
  UINT answer = insert(&dialog);
  HGLOBAL metafile = dialog.hMetaPict;
  WBool ok = answer == OLEUI_OK && SetContainer(c) && site->AddObject(this);
  if (ok) {
    WBool iconic = (dialog.dwFlags & IOF_CHECKDISPLAYASICON) != 0;
    SetOption(0x002, iconic);
    FORMATETC fmt = {0, nullptr, static_cast<DWORD>(iconic ? DVASPECT_ICON : DVASPECT_CONTENT), -1,
                     0};
    HGLOBAL icon = iconic ? metafile : nullptr;
    WBool fromFile = (dialog.dwFlags & IOF_SELECTCREATEFROMFILE) != 0;
    if (r) ++drawLock;
    if (!fromFile)
      ok = CreateNew(site->GetRootStorage(), dialog.clsid, &fmt, icon);
    else if (dialog.dwFlags & IOF_CHECKLINK)
      ok = CreateLinkToFile(site->GetRootStorage(), WString(file), &fmt, icon);
    else
      ok = CreateFromFile(site->GetRootStorage(), WString(file), &fmt, icon);
    if (r) {
      --drawLock;
      if (ok) SetRectangle(*r, true);
    }
    if (!ok) {
      site->RemoveObject(this);
    } else if (!fromFile && !GetInvisibleAtRuntime()) {
      DoVerb(OLEIVERB_SHOW, nullptr);
      Update();
    }
  }
  if (metafile) WOleFreeMetafilePicture(metafile);
  return ok;
}

// ---- conversion
// --------------------------------------------------------------------------------

WBool WOleEmbeddedObject::ConvertObject() {
  if (!loaded || !oleObject) return false;
  if (creationKind == 1) {
    MessageBeep(MB_OK);
    return false;
  }
  typedef UINT(WINAPI * ConvertFn)(LPOLEUICONVERTA);
  ConvertFn convert = reinterpret_cast<ConvertFn>(reinterpret_cast<void*>(VxOleDialogEntry(7)));
  if (!convert) return false;
  OLEUICONVERTA dialog = {};
  dialog.cbStruct = sizeof(dialog);
  dialog.hWndOwner = form ? form->GetHandle() : nullptr;
  dialog.dvAspect = format.dwAspect;
  dialog.fIsLinkedObject = GetLinked();
  if (!storage || FAILED(ReadClassStg(storage, &dialog.clsid)))
    oleObject->GetUserClassID(&dialog.clsid);
  char typeBuffer[256] = "";
  LPOLESTR type = nullptr;
  CLIPFORMAT cf = 0;
  if (storage && SUCCEEDED(ReadFmtUserTypeStg(storage, &cf, &type)) && type) {
    WOleWideToAnsiBuffer(type, typeBuffer, sizeof(typeBuffer));
    CoTaskMemFree(type);
  } else {
    WOleGetUserType(dialog.clsid, typeBuffer, sizeof(typeBuffer), nullptr);
  }
  dialog.lpszUserType = typeBuffer;
  if (convert(&dialog) != OLEUI_OK) return false;
  WBool ok = true;
  {
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ++drawLock;
    WBool changedClass = !IsEqualCLSID(dialog.clsidNew, dialog.clsid);
    WBool convertTo = (dialog.dwFlags & CF_SELECTCONVERTTO) && changedClass;
    WBool activateAs = (dialog.dwFlags & CF_SELECTACTIVATEAS) != 0;
    if (convertTo || activateAs) {
      WOleObjectRecord record;
      SaveRecord(record);
      // The sub-storage stays in the document until the object is made again
      // from it.
      Close(true, true, true);
      HRESULT hr = E_FAIL;
      if (convertTo) {
        IStorage* sub = nullptr;
        if (site && site->GetRootStorage() &&
            SUCCEEDED(site->GetRootStorage()->OpenStorage(
                StorageName(record.id).GetUnicodeText(), nullptr,
                STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, nullptr, 0, &sub))) {
          hr = WOleDoConvert(sub, dialog.clsidNew);
          if (SUCCEEDED(hr)) sub->Commit(STGC_DEFAULT);
          sub->Release();
        }
      } else {
        hr = WOleDoTreatAs(typeBuffer, dialog.clsid, dialog.clsidNew);
      }
      ok = SUCCEEDED(hr) && LoadInContainer(record);
      if (ok) Update();
      if (site) site->SetDirty(true);
      if (ok && activateAs) DoVerb(OLEIVERB_PRIMARY, nullptr);
    }
    if (ok && dialog.dvAspect != format.dwAspect) {
      DWORD aspect = format.dwAspect;
      ok = SUCCEEDED(OleStdSwitchDisplayAspect(oleObject, &aspect, dialog.dvAspect,
                                               dialog.hMetaPict, true, true, adviseSink, nullptr));
      if (ok) {
        format.dwAspect = dialog.dvAspect;
        SetOption(0x002, dialog.dvAspect == DVASPECT_ICON);
        SetObjectRects(nullptr);
        if (site) site->SetDirty(true);
      }
    }
    if (drawLock) --drawLock;
    SetCursor(previous);
  }
  if (dialog.hMetaPict) WOleFreeMetafilePicture(dialog.hMetaPict);
  UpdateExtents(nullptr, false);
  Invalidate(true, false);
  return ok;
}

// ---- verb menus
// --------------------------------------------------------------------------------

WBool WOleEmbeddedObject::AppendVerbMenu(WMenu* menu, unsigned short first, unsigned short last,
                                         WBool flag) {
  if (!loaded || !menu) return false;
  typedef BOOL(WINAPI * AddVerbMenuFn)(IOleObject*, LPCSTR, HMENU, UINT, UINT, UINT, BOOL, UINT,
                                       HMENU*);
  AddVerbMenuFn add = reinterpret_cast<AddVerbMenuFn>(reinterpret_cast<void*>(VxOleDialogEntry(1)));
  HMENU handle = CreatePopupMenu();
  if (!handle) return false;
  HMENU popup = nullptr;
  WBool isStatic = creationKind == 1;
  WBool ok = !oleObject || (add && add(isStatic ? nullptr : oleObject, nullptr, handle, 0,
                                       first + 1, last, !isStatic, first, &popup));
  if (!ok) {
    DestroyMenu(handle);
    return false;
  }
  // Wrapped as a foreign menu, so that its entries become items and popups.
  WMenu* temporary = new WMenu(true, handle);
  WInt count = temporary->GetCount();
  for (WInt i = 0; i < count; ++i) {
    WMenuItem* item = temporary->GetItem(i);
    WPopupMenu* sub = temporary->GetPopupMenu(i);
    if (sub) {
      for (WInt k = 0; k < sub->GetCount(); ++k) {
        WMenuItem* inner = sub->GetItem(k);
        if (inner)
          inner->SetEventHandler(
              ClickEvent, &eventHandler, W_EVENT_HANDLER(&EventHandler::VerbEventHandler),
              reinterpret_cast<void*>((static_cast<ULONG_PTR>(first) << 16) | inner->GetID()));
      }
    } else if (item) {
      item->SetEventHandler(
          ClickEvent, &eventHandler, W_EVENT_HANDLER(&EventHandler::VerbEventHandler),
          reinterpret_cast<void*>((static_cast<ULONG_PTR>(first) << 16) | item->GetID()));
    }
  }
  while (temporary->GetCount() > 0) {
    WPopupMenu* sub = temporary->GetPopupMenu(0);
    if (sub) {
      temporary->RemovePopup(0);
      menu->AddPopup(sub, -1, flag);
    } else {
      WMenuItem* item = temporary->RemoveItem(0);
      if (!item) break;
      menu->AddItem(item, -1, flag);
    }
  }
  delete temporary;
  // The foreign handle keeps its entries and is not destroyed with its WMenu: the moved
  // popups are taken out of it before it goes.
  while (GetMenuItemCount(handle) > 0 && RemoveMenu(handle, 0, MF_BYPOSITION)) {
  }
  DestroyMenu(handle);
  return true;
}

WBool WOleEmbeddedObject::EventHandler::VerbEventHandler(WObject*, WEventData* data) {
  if (!object || !data) return true;
  ULONG_PTR value = reinterpret_cast<ULONG_PTR>(data->userData);
  unsigned short first = static_cast<unsigned short>(value >> 16);
  unsigned short item = static_cast<unsigned short>(value & 0xFFFF);
  if (item == first)
    object->ConvertObject();
  else
    object->DoVerb(item - first - 1, nullptr);
  return true;
}

// ---- mouse and activation
// ------------------------------------------------------------------------

WBool WOleEmbeddedObject::DoAutoActivate(WMouseEventData* data) {
  if (!data) {
    DoVerb(autoVerb, nullptr);
    return true;
  }
  MSG message = {};
  message.hwnd = form ? form->GetHandle() : nullptr;
  message.message = data->id == LeftButtonUpEvent ? WM_LBUTTONDOWN : WM_LBUTTONDBLCLK;
  message.wParam = WOleMouseKeyState(data->keyState);
  message.lParam = MAKELPARAM(data->x, data->y);
  message.pt.x = data->x;
  message.pt.y = data->y;
  WOleObjectVerb verb =
      data->id == LeftButtonUpEvent && GetInsideOut() ? OLEIVERB_INPLACEACTIVATE : autoVerb;
  DoVerb(verb, &message);
  return true;
}

WBool WOleEmbeddedObject::FireMouseEvent(WMouseEventData* data) {
  if (!data) return false;
  RECT pixels = GetPixelRect();
  WLong x = data->x, y = data->y;
  data->x -= pixels.left;
  data->y -= pixels.top;
  WBool taken = RaiseEvent(data->id, data);
  data->x = x;
  data->y = y;
  return taken;
}

WBool WOleEmbeddedObject::OnClick(WMouseEventData* data) {
  if (RaiseEvent(ClickEvent, data)) return true;
  if (GetInsideOut() || GetAutoActivateAction() == 2) return DoAutoActivate(data);
  return false;
}

WBool WOleEmbeddedObject::OnDoubleClick(WMouseEventData* data, WBool dragPending) {
  if (FireMouseEvent(data)) return true;
  if (!dragPending && GetAutoActivateAction() == 3) return DoAutoActivate(data);
  return false;
}

namespace {

// Sets or clears a state bit; when it changed on a loaded visible object, shown, draws its
// mark on the form, hidden, repaints the object.
void ChangeStateBit(WOleEmbeddedObject* o, WByte bit, WBool on,
                    void (*mark)(const RECT*, HDC, WBool)) {
  WBool was = (o->stateBits & bit) != 0;
  if (on)
    o->stateBits |= bit;
  else
    o->stateBits &= static_cast<WByte>(~bit);
  if (!o->loaded || !o->GetOption(0x020) || was == on) return;
  if (!on) {
    o->Repaint();
    return;
  }
  HDC dc = FormDC(o);
  if (!dc) return;
  RECT pixels = o->GetPixelRect();
  mark(&pixels, dc, o->GetLinked());
  ReleaseDC(o->form->GetHandle(), dc);
}

void TypeFrame(const RECT* r, HDC dc, WBool linked) { WOleDrawObjectFrame(r, dc, linked); }
void OpenShading(const RECT* r, HDC dc, WBool) { WOleDrawOpenShading(r, dc, 0, 0); }

}  // namespace

void WOleEmbeddedObject::SetShowObjectType(WBool on) { ChangeStateBit(this, 0x4, on, TypeFrame); }

void WOleEmbeddedObject::SetOpenState(WBool on) { ChangeStateBit(this, 0x2, on, OpenShading); }
