// Helper routines shared by the library's OLE code.
#include <stdio.h>
#include <string.h>

#include <vexmol/woleutil.hpp>

#include "vxole.hpp"

namespace {

// Shared tools for the library's OLE code: allocation and reference helpers, drawing of an
// embedded object's handles, shading and frame, copies of transfer structures, cache and storage
// work, registry lookups by class id, and text and unit conversion. Memory comes from several
// places and must go back the same way: HeapBlock pairs with WOleFreeAlloc, WOleTaskAlloc with
// WOleTaskFree, and global blocks with GlobalFree. The registry lookups build on ClassString for
// the key names, and the functions that fill a WString from OLE text convert it through
// WOleWideToAnsiAlloc.
void* HeapBlock(size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes); }

}  // namespace

void WOleFreeAlloc(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

bool VxQueryInterfaceByText(IUnknown* held, const WString& iid, void** out) {
  if (!held) return false;
  IID id;
  if (FAILED(CLSIDFromString(const_cast<LPOLESTR>(iid.GetUnicodeText()), &id))) return false;
  return SUCCEEDED(held->QueryInterface(id, out));
}

void WOleReleaseInterface(const _wWPIUnknown* unknown) {
  if (unknown) const_cast<_wWPIUnknown*>(unknown)->Release();
}

// ---- drawing ------------------------------------------------------------------------------

void WOleDrawHandle(HDC hdc, int left, int top, int size, WBool invert, WBool black) {
  if (!hdc) return;
  RECT r = {left, top, left + size, top + size};
  // Inverting the same square twice restores the screen, so this mode ignores black and needs no
  // pen or brush.
  if (invert) {
    InvertRect(hdc, &r);
    return;
  }
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(black ? BLACK_PEN : WHITE_PEN));
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(black ? BLACK_BRUSH : WHITE_BRUSH));
  Rectangle(hdc, r.left, r.top, r.right, r.bottom);
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
}

void WOleDrawObjectHandles(const RECT* rect, HDC hdc, DWORD flags, int size, WBool black) {
  if (!rect || !hdc) return;
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  RECT r = *rect;
  // Moves the handles outwards, with one pixel left over the rectangle: for size 6 the inflation
  // is 5, so a left edge at 0 gives a handle over pixels -5 to 0.
  if (flags & 0x8) InflateRect(&r, size - 1, size - 1);
  WBool invert = (flags & 0x1) != 0;
  int w = r.right - r.left, h = r.bottom - r.top;
  // Centres the middle handles: in a width of 100 with size 6 the left edge of the handle is 47
  // from the left.
  int midX = r.left + ((w - size) >> 1), midY = r.top + ((h - size) >> 1);
  const POINT at[8] = {{r.left, r.top},         {r.left, r.bottom - size},
                       {r.right - size, r.top}, {r.right - size, r.bottom - size},
                       {r.left, midY},          {midX, r.top},
                       {midX, r.bottom - size}, {r.right - size, midY}};
  for (const POINT& p : at) WOleDrawHandle(hdc, p.x, p.y, size, invert, black);
  if (!(flags & 0x2))
    FrameRect(hdc, rect, static_cast<HBRUSH>(GetStockObject(black ? BLACK_BRUSH : WHITE_BRUSH)));
  SetBkMode(hdc, oldMode);
}

void WOleDrawOpenShading(const RECT* rect, HDC hdc, DWORD type, int width) {
  if (!rect || !hdc) return;
  // Each WORD is one row, since CreateBitmap wants rows padded to 16 bits; 8 pixels need only the
  // low byte.
  static const WORD rows[8] = {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH brush = pattern ? CreatePatternBrush(pattern) : nullptr;
  if (!brush) {
    if (pattern) DeleteObject(pattern);
    return;
  }
  // A monochrome pattern brush takes its two colours from the device context, so both are set here
  // and put back afterwards.
  COLORREF oldText = SetTextColor(hdc, RGB(255, 255, 255));
  COLORREF oldBack = SetBkColor(hdc, RGB(0, 0, 0));
  HGDIOBJ oldBrush = SelectObject(hdc, brush);
  const DWORD rop = 0xA000C9;
  RECT r = *rect;
  if (type == 1) {
    PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, rop);
  } else {
    // Type 3 moves the border outwards by width - 1, so that one pixel still lies over the
    // rectangle; types other than 1 draw four strips of the given width.
    if (type == 3) InflateRect(&r, width - 1, width - 1);
    int w = r.right - r.left, h = r.bottom - r.top;
    PatBlt(hdc, r.left, r.top, w, width, rop);
    PatBlt(hdc, r.left, r.top, width, h, rop);
    PatBlt(hdc, r.right - width, r.top, width, h, rop);
    PatBlt(hdc, r.left, r.bottom - width, w, width, rop);
  }
  SelectObject(hdc, oldBrush);
  SetBkColor(hdc, oldBack);
  SetTextColor(hdc, oldText);
  DeleteObject(brush);
  DeleteObject(pattern);
}

void WOleDrawObjectFrame(const RECT* rect, HDC hdc, WBool dashed) {
  if (!rect || !hdc) return;
  HPEN pen = dashed ? CreatePen(PS_DASH, 1, RGB(0, 0, 0)) : nullptr;
  // If the dashed pen cannot be made, the solid black stock pen stands in; only a created pen is
  // deleted below.
  HGDIOBJ oldPen = SelectObject(hdc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  Rectangle(hdc, rect->left, rect->top, rect->right, rect->bottom);
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  if (pen) DeleteObject(pen);
}

// ---- memory and interfaces ----------------------------------------------------------------

void* WOleTaskAlloc(ULONG size) {
  IMalloc* malloc = nullptr;
  if (FAILED(CoGetMalloc(1, &malloc)) || !malloc) return nullptr;
  void* p = malloc->Alloc(size);
  malloc->Release();
  return p;
}

// A given allocator frees the block; otherwise the task allocator does. It must be the one the
// block came from.
HRESULT WOleTaskFree(void* pointer, IMalloc* allocator) {
  if (allocator) {
    allocator->Free(pointer);
    return S_OK;
  }
  IMalloc* malloc = nullptr;
  HRESULT hr = CoGetMalloc(1, &malloc);
  if (FAILED(hr) || !malloc) return FAILED(hr) ? hr : E_FAIL;
  malloc->Free(pointer);
  malloc->Release();
  return S_OK;
}

void* WOleQueryInterface(IUnknown* unknown, REFIID iid) {
  void* out = nullptr;
  if (!unknown || FAILED(unknown->QueryInterface(iid, &out))) return nullptr;
  return out;
}

ULONG WOleRelease(IUnknown* unknown) { return unknown ? unknown->Release() : 0; }

ULONG WOleReleaseChecked(IUnknown* unknown, const char*) { return WOleRelease(unknown); }

// The copy has GlobalSize bytes, which may be more than were asked for when block was allocated.
// If either block cannot be locked, the new one is freed and the result is null.
HGLOBAL WOleDuplicateGlobal(HGLOBAL block) {
  if (!block) return nullptr;
  SIZE_T size = GlobalSize(block);
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!copy) return nullptr;
  void* from = GlobalLock(block);
  void* to = GlobalLock(copy);
  if (!from || !to) {
    if (from) GlobalUnlock(block);
    if (to) GlobalUnlock(copy);
    GlobalFree(copy);
    return nullptr;
  }
  memcpy(to, from, size);
  GlobalUnlock(copy);
  GlobalUnlock(block);
  return copy;
}

DVTARGETDEVICE* WOleCopyTargetDevice(const DVTARGETDEVICE* device) {
  if (!device) return nullptr;
  // tdSize counts the whole structure with the names and DEVMODE behind it, and the offsets inside
  // are relative to its start, so a flat copy stays valid.
  DVTARGETDEVICE* copy = static_cast<DVTARGETDEVICE*>(WOleTaskAlloc(device->tdSize));
  if (copy) memcpy(copy, device, device->tdSize);
  return copy;
}

WBool WOleCopyFormatEtc(FORMATETC* target, const FORMATETC* source) {
  if (!target || !source) return false;
  *target = *source;
  // The struct copy left both sharing one ptd; target needs its own, which the caller frees with
  // the task allocator.
  target->ptd = WOleCopyTargetDevice(source->ptd);
  return true;
}

// Keeps the low five bits: 0x2C becomes 0x0C.
DWORD WOleMouseKeyState(DWORD keys) { return keys & 0x1F; }

// ---- object helpers -----------------------------------------------------------------------

HRESULT OleStdSwitchDisplayAspect(IOleObject* object, DWORD* currentAspect, DWORD newAspect,
                                  HGLOBAL iconMetafile, WBool deleteOldAspect,
                                  WBool setUpViewAdvise, IAdviseSink* adviseSink,
                                  WBool* mustUpdate) {
  if (mustUpdate) *mustUpdate = false;
  IOleCache* cache = static_cast<IOleCache*>(WOleQueryInterface(object, IID_IOleCache));
  if (!cache) return E_INVALIDARG;
  DWORD oldAspect = currentAspect ? *currentAspect : 0;
  FORMATETC fe = {0, nullptr, newAspect, -1, TYMED_NULL};
  // The icon picture is put into the cache below, so ADVF_NODATA tells the object not to send data
  // of its own.
  DWORD advf = (newAspect == DVASPECT_ICON && iconMetafile) ? ADVF_NODATA : ADVF_PRIMEFIRST;
  DWORD connection = 0;
  HRESULT hr = cache->Cache(&fe, advf, &connection);
  if (FAILED(hr)) {
    cache->Release();
    return hr;
  }
  if (currentAspect) *currentAspect = newAspect;
  if (newAspect == DVASPECT_ICON && iconMetafile) {
    FORMATETC icon = {CF_METAFILEPICT, nullptr, DVASPECT_ICON, -1, TYMED_MFPICT};
    STGMEDIUM medium = {};
    medium.tymed = TYMED_MFPICT;
    medium.hMetaFilePict = iconMetafile;
    // FALSE leaves the metafile with the caller, who still has to free it.
    cache->SetData(&icon, &medium, FALSE);
  } else if (mustUpdate) {
    *mustUpdate = true;
  }
  if (setUpViewAdvise && adviseSink) {
    IViewObject* view = static_cast<IViewObject*>(WOleQueryInterface(object, IID_IViewObject));
    if (view) {
      view->SetAdvise(newAspect, 0, adviseSink);
      view->Release();
    }
  }
  // Runs last, so the old view is dropped only after the new one is cached. Each STATDATA owns a
  // sink reference and a target device, and both are freed here.
  if (deleteOldAspect) {
    IEnumSTATDATA* e = nullptr;
    if (SUCCEEDED(cache->EnumCache(&e)) && e) {
      STATDATA sd;
      while (e->Next(1, &sd, nullptr) == S_OK) {
        if (sd.formatetc.dwAspect == oldAspect) cache->Uncache(sd.dwConnection);
        if (sd.pAdvSink) sd.pAdvSink->Release();
        CoTaskMemFree(sd.formatetc.ptd);
      }
      e->Release();
    }
  }
  cache->Release();
  return S_OK;
}

HGLOBAL WOleMakeObjectDescriptor(REFCLSID clsid, DWORD drawAspect, SIZEL size, POINTL point,
                                 DWORD miscStatus, LPCOLESTR fullUserType, LPCOLESTR sourceOfCopy) {
  DWORD typeLength = fullUserType ? lstrlenW(fullUserType) + 1 : 0;
  LPCOLESTR source = sourceOfCopy ? sourceOfCopy : fullUserType;
  DWORD sourceLength = source ? lstrlenW(source) + 1 : 0;
  // 52 is the size of OBJECTDESCRIPTOR. For the type "Chart" and no source, both lengths are 6,
  // the block takes 52 + 24 = 76 bytes and the source string starts at 52 + 12 = 64.
  DWORD bytes = 52 + 2 * (typeLength + sourceLength);
  HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, bytes);
  if (!block) return nullptr;
  BYTE* p = static_cast<BYTE*>(GlobalLock(block));
  if (!p) {
    GlobalFree(block);
    return nullptr;
  }
  OBJECTDESCRIPTOR* od = reinterpret_cast<OBJECTDESCRIPTOR*>(p);
  od->cbSize = bytes;
  od->clsid = clsid;
  od->dwDrawAspect = drawAspect;
  od->sizel = size;
  od->pointl = point;
  od->dwStatus = miscStatus;
  od->dwFullUserTypeName = fullUserType ? 52 : 0;
  od->dwSrcOfCopy = source ? 52 + 2 * typeLength : 0;
  if (fullUserType) memcpy(p + 52, fullUserType, 2 * typeLength);
  if (source) memcpy(p + 52 + 2 * typeLength, source, 2 * sourceLength);
  GlobalUnlock(block);
  return block;
}

HGLOBAL WOleGetObjectDescriptor(IOleObject* object, LPCOLESTR sourceOfCopy, DWORD drawAspect,
                                POINTL point, const SIZEL* size) {
  if (!object) return nullptr;
  IOleLink* link = static_cast<IOleLink*>(WOleQueryInterface(object, IID_IOleLink));
  IViewObject2* view = static_cast<IViewObject2*>(WOleQueryInterface(object, IID_IViewObject2));
  CLSID clsid;
  if (FAILED(object->GetUserClassID(&clsid))) clsid = GUID_NULL;
  LPOLESTR fullType = nullptr;
  object->GetUserType(USERCLASSTYPE_FULL, &fullType);
  if (link && fullType) {
    // 7 characters for "Linked " and one for the terminating null. If the allocation fails the
    // plain name is kept.
    int n = lstrlenW(fullType) + 8;
    LPOLESTR linked = static_cast<LPOLESTR>(CoTaskMemAlloc(2 * n));
    if (linked) {
      wsprintfW(linked, L"Linked %s", fullType);
      CoTaskMemFree(fullType);
      fullType = linked;
    }
  }
  LPOLESTR madeSource = nullptr;
  // A link's own source name, when it can be had, overrides sourceOfCopy; for other objects the
  // moniker is asked only when the caller gave no source. If none of them yields a name,
  // WOleMakeObjectDescriptor falls back to the user type.
  if (link) {
    link->GetSourceDisplayName(&madeSource);
  } else if (!sourceOfCopy) {
    IMoniker* moniker = nullptr;
    if (SUCCEEDED(object->GetMoniker(OLEGETMONIKER_TEMPFORUSER, OLEWHICHMK_OBJFULL, &moniker)) &&
        moniker) {
      IBindCtx* bind = nullptr;
      if (SUCCEEDED(CreateBindCtx(0, &bind)) && bind) {
        moniker->GetDisplayName(bind, nullptr, &madeSource);
        bind->Release();
      }
      moniker->Release();
    }
  }
  SIZEL extent = {0, 0};
  if (size)
    extent = *size;
  else if (view && FAILED(view->GetExtent(drawAspect, -1, nullptr, &extent)))
    extent.cx = extent.cy = 0;
  DWORD misc = 0;
  if (FAILED(object->GetMiscStatus(drawAspect, &misc))) misc = 0;
  HGLOBAL block = WOleMakeObjectDescriptor(clsid, drawAspect, extent, point, misc, fullType,
                                           madeSource ? madeSource : sourceOfCopy);
  CoTaskMemFree(fullType);
  CoTaskMemFree(madeSource);
  if (link) link->Release();
  if (view) view->Release();
  return block;
}

IStorage* WOleCreateStorageOnGlobal(HGLOBAL block, WBool deleteOnRelease, DWORD mode) {
  ILockBytes* bytes = nullptr;
  if (FAILED(CreateILockBytesOnHGlobal(block, deleteOnRelease, &bytes)) || !bytes) return nullptr;
  IStorage* storage = nullptr;
  // A null block makes a new, empty one, hence STGM_CREATE; STGM_CONVERT keeps the bytes of an
  // existing block in a stream of the new storage.
  if (FAILED(StgCreateDocfileOnILockBytes(bytes, mode | (block ? STGM_CONVERT : STGM_CREATE), 0,
                                          &storage)))
    storage = nullptr;
  bytes->Release();
  return storage;
}

IStorage* WOleCreateTempStorage(WBool inMemory, DWORD mode) {
  if (inMemory) return WOleCreateStorageOnGlobal(nullptr, true, mode);
  IStorage* storage = nullptr;
  // With no name the system picks a temporary file, which goes away with the last release.
  if (FAILED(StgCreateDocfile(nullptr, mode | STGM_DELETEONRELEASE | STGM_CREATE, 0, &storage)))
    return nullptr;
  return storage;
}

HRESULT WOleSaveToData(IPersistStorage* persistStorage, const FORMATETC* format,
                       STGMEDIUM* medium) {
  if (!persistStorage || !format || !medium) return E_INVALIDARG;
  medium->pUnkForRelease = nullptr;
  // TYMED_NULL means that the caller wants a storage made here; it stays in medium, even if the
  // save fails, for the caller to release. A medium that already has a type must hold a storage.
  if (medium->tymed == TYMED_NULL) {
    if (!(format->tymed & TYMED_ISTORAGE)) return DV_E_FORMATETC;
    IStorage* storage =
        WOleCreateTempStorage(true, STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READWRITE);
    if (!storage) return E_OUTOFMEMORY;
    medium->tymed = TYMED_ISTORAGE;
    medium->pstg = storage;
  } else if (medium->tymed != TYMED_ISTORAGE) {
    return DV_E_FORMATETC;
  }
  HRESULT hr = OleSave(persistStorage, medium->pstg, FALSE);
  // Called whether or not the save worked, since the object stays in its no-scribble state until
  // told. The save's error wins over this one.
  HRESULT done = persistStorage->SaveCompleted(nullptr);
  return SUCCEEDED(hr) && FAILED(done) ? done : hr;
}

HGLOBAL WOleGetMetafilePicture(IUnknown* object, DWORD aspect, const SIZEL* size,
                               DVTARGETDEVICE* targetDevice) {
  IViewObject2* view = static_cast<IViewObject2*>(WOleQueryInterface(object, IID_IViewObject2));
  if (!view) return nullptr;
  SIZEL extent = {0, 0};
  if (size)
    extent = *size;
  else if (FAILED(view->GetExtent(aspect, -1, targetDevice, &extent)))
    extent.cx = extent.cy = 0;
  HDC mdc = CreateMetaFileA(nullptr);
  if (!mdc) {
    view->Release();
    return nullptr;
  }
  SetWindowOrgEx(mdc, 0, 0, nullptr);
  // Gives the drawing logical units of the extent, which Draw fills through bounds; xExt and yExt
  // below carry the same numbers as the size in HIMETRIC.
  SetWindowExtEx(mdc, extent.cx, extent.cy, nullptr);
  RECTL bounds = {0, 0, extent.cx, extent.cy};
  view->Draw(aspect, -1, nullptr, targetDevice, nullptr, mdc, &bounds, &bounds, nullptr, 0);
  view->Release();
  HMETAFILE mf = CloseMetaFile(mdc);
  if (!mf) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_ZEROINIT | GMEM_MOVEABLE, sizeof(METAFILEPICT));
  METAFILEPICT* pict = block ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr;
  if (!pict) {
    if (block) GlobalFree(block);
    DeleteMetaFile(mf);
    return nullptr;
  }
  pict->mm = MM_ANISOTROPIC;
  pict->xExt = extent.cx;
  pict->yExt = extent.cy;
  pict->hMF = mf;
  GlobalUnlock(block);
  return block;
}

// Deletes the metafile before the block that holds its handle, since GlobalFree would not free it.
// The result is null so that a caller can clear its variable in the same statement.
HGLOBAL WOleFreeMetafilePicture(HGLOBAL metafilePicture) {
  if (!metafilePicture) return nullptr;
  METAFILEPICT* pict = static_cast<METAFILEPICT*>(GlobalLock(metafilePicture));
  if (pict) {
    if (pict->hMF) DeleteMetaFile(pict->hMF);
    GlobalUnlock(metafilePicture);
  }
  GlobalFree(metafilePicture);
  return nullptr;
}

HANDLE WOleCopyData(IDataObject* dataObject, CLIPFORMAT format, DVTARGETDEVICE* targetDevice,
                    DWORD aspect, STGMEDIUM* medium) {
  if (!dataObject || !medium) return nullptr;
  // The medium follows the format: a bitmap comes as a GDI handle, a metafile picture as
  // TYMED_MFPICT, the rest as global memory. hGlobal shares a union with the other handles, so one
  // null test covers all three.
  DWORD tymed = format == CF_BITMAP         ? TYMED_GDI
                : format == CF_METAFILEPICT ? TYMED_MFPICT
                                            : TYMED_HGLOBAL;
  FORMATETC fe = {format, targetDevice, aspect, -1, tymed};
  if (FAILED(dataObject->GetData(&fe, medium)) || !medium->hGlobal) return nullptr;
  if (medium->tymed == TYMED_HGLOBAL || medium->tymed == TYMED_MFPICT) {
    void* p = GlobalLock(medium->hGlobal);
    if (!p) return nullptr;
    GlobalUnlock(medium->hGlobal);
  }
  // pUnkForRelease means that the provider owns the data. The copy has to be made before
  // ReleaseStgMedium gives the original back; the caller then owns the handle in medium.
  if (medium->pUnkForRelease) {
    HANDLE copy =
        OleDuplicateData(medium->hGlobal, format, GMEM_DDESHARE | GMEM_ZEROINIT | GMEM_MOVEABLE);
    ReleaseStgMedium(medium);
    medium->hGlobal = static_cast<HGLOBAL>(copy);
    medium->pUnkForRelease = nullptr;
  }
  return medium->hGlobal;
}

HRESULT WOleSetIconInCache(IUnknown* object, HGLOBAL metafilePicture) {
  if (!metafilePicture) return E_INVALIDARG;
  IOleCache* cache = static_cast<IOleCache*>(WOleQueryInterface(object, IID_IOleCache));
  if (!cache) return E_NOINTERFACE;
  FORMATETC fe = {CF_METAFILEPICT, nullptr, DVASPECT_ICON, -1, TYMED_MFPICT};
  STGMEDIUM medium = {};
  medium.tymed = TYMED_MFPICT;
  medium.hMetaFilePict = metafilePicture;
  HRESULT hr = cache->SetData(&fe, &medium, FALSE);
  cache->Release();
  return hr;
}

// ---- registry and classes -----------------------------------------------------------------

namespace {

// The braced class-id string narrowed byte by byte; false when it has no string form.
WBool ClassString(REFCLSID clsid, char* buffer, int size) {
  LPOLESTR text = nullptr;
  if (FAILED(StringFromCLSID(clsid, &text)) || !text) return false;
  WOleWideToNarrowCopy(text, buffer, size);
  // WOleWideToNarrowCopy writes no null when the text fills the buffer. A class-id string has 38
  // characters, so 39 bytes hold it whole.
  buffer[size - 1] = 0;
  CoTaskMemFree(text);
  return true;
}

}  // namespace

// Looks up the class name under CLSID beneath key, or beneath HKEY_CLASSES_ROOT when key is null,
// and returns its length without the null. A missing, empty or too long name gives "Unknown Type",
// or for an OLE 1 class its ProgID.
ULONG WOleGetUserType(REFCLSID clsid, char* buffer, ULONG size, HKEY key) {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  HKEY root = key;
  if (!root && RegOpenKeyA(HKEY_CLASSES_ROOT, nullptr, &root) != ERROR_SUCCESS) root = nullptr;
  ULONG length = 0;
  char id[64];
  WBool found = false;
  if (root && ClassString(clsid, id, sizeof(id))) {
    char subkey[80];
    wsprintfA(subkey, "CLSID\\%s", id);
    LONG bytes = static_cast<LONG>(size);
    if (RegQueryValueA(root, subkey, buffer, &bytes) == ERROR_SUCCESS && buffer[0]) {
      found = true;
      length = lstrlenA(buffer);
    }
  }
  if (!found) {
    lstrcpynA(buffer, "Unknown Type", size);
    length = lstrlenA(buffer);
    if (CoIsOle1Class(clsid)) {
      LPOLESTR progId = nullptr;
      // Emptied first, because WOleWideToAnsiBuffer writes nothing when the ProgID does not fit.
      length = 0;
      buffer[0] = 0;
      if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId) {
        WOleWideToAnsiBuffer(progId, buffer, size);
        length = lstrlenA(buffer);
        CoTaskMemFree(progId);
      }
    }
  }
  // Only a key opened here is closed; the caller keeps its own.
  if (root && !key) RegCloseKey(root);
  return length;
}

WString WOleGetClassUserType(REFCLSID clsid) {
  HKEY classes = nullptr;
  if (RegOpenKeyA(HKEY_CLASSES_ROOT, "CLSID", &classes) != ERROR_SUCCESS) return WString();
  WString answer("");
  char id[64];
  if (ClassString(clsid, id, sizeof(id))) {
    char value[256] = {};
    LONG bytes = sizeof(value);
    if (RegQueryValueA(classes, id, value, &bytes) == ERROR_SUCCESS) answer = WString(value);
  }
  RegCloseKey(classes);
  return answer;
}

// Marks the storage for conversion: new class id, new type name with the old data format, then the
// convert bit, which tells the new server to convert on loading. If a step after the class id
// fails, the old id and name are written back.
HRESULT WOleDoConvert(IStorage* storage, REFCLSID newClsid) {
  if (!storage) return E_INVALIDARG;
  CLSID oldClsid;
  HRESULT hr = ReadClassStg(storage, &oldClsid);
  if (FAILED(hr)) return hr;
  CLIPFORMAT format = 0;
  LPOLESTR oldType = nullptr;
  ReadFmtUserTypeStg(storage, &format, &oldType);
  char type[256];
  WOleGetUserType(newClsid, type, sizeof(type), nullptr);
  wchar_t wideType[256];
  WOleNarrowToWideCopy(type, wideType, 256);
  hr = WriteClassStg(storage, newClsid);
  if (SUCCEEDED(hr)) {
    hr = WriteFmtUserTypeStg(storage, format, wideType);
    if (SUCCEEDED(hr)) hr = SetConvertStg(storage, TRUE);
    if (FAILED(hr)) {
      WriteClassStg(storage, oldClsid);
      WriteFmtUserTypeStg(storage, format, oldType);
    } else {
      hr = S_OK;
    }
  }
  CoTaskMemFree(oldType);
  return hr;
}

HRESULT WOleDoTreatAs(const char* userType, REFCLSID oldClsid, REFCLSID newClsid) {
  HRESULT hr = CoTreatAsClass(oldClsid, newClsid);
  if (SUCCEEDED(hr) || !userType) return hr;
  char id[64];
  if (!ClassString(oldClsid, id, sizeof(id))) return hr;
  char subkey[80];
  wsprintfA(subkey, "CLSID\\%s", id);
  // Creates the class key if it is missing, with userType as its name, so that the second
  // CoTreatAsClass has a key to write to.
  RegSetValueA(HKEY_CLASSES_ROOT, subkey, REG_SZ, userType, lstrlenA(userType));
  return CoTreatAsClass(oldClsid, newClsid);
}

namespace {

// Takes over text and frees it when the conversion fails too. out is set only on success.
WBool TaskStringToWString(HRESULT hr, LPOLESTR text, WString& out) {
  if (FAILED(hr) || !text) return false;
  char* ansi = nullptr;
  WBool ok = WOleWideToAnsiAlloc(text, &ansi, nullptr, false);
  CoTaskMemFree(text);
  if (!ok) return false;
  out = WString(ansi);
  WOleFreeAlloc(ansi);
  return true;
}

}  // namespace

WBool WOleStringFromCLSID(REFCLSID clsid, WString& text) {
  LPOLESTR s = nullptr;
  HRESULT hr = StringFromCLSID(clsid, &s);
  return TaskStringToWString(hr, s, text);
}

WBool WOleProgIDFromCLSID(REFCLSID clsid, WString& text) {
  LPOLESTR s = nullptr;
  HRESULT hr = ProgIDFromCLSID(clsid, &s);
  return TaskStringToWString(hr, s, text);
}

WString WOleProgIDToCLSIDString(const WString& progId) {
  CLSID clsid;
  WString text("");
  if (SUCCEEDED(CLSIDFromProgID(progId.GetUnicodeText(), &clsid))) WOleStringFromCLSID(clsid, text);
  return text;
}

WBool FindTypeLibPath(REFCLSID clsid, WString& path) {
  char id[64];
  if (!ClassString(clsid, id, sizeof(id))) return false;
  HKEY classes = nullptr;
  if (RegOpenKeyA(HKEY_CLASSES_ROOT, "CLSID", &classes) != ERROR_SUCCESS) return false;
  char libId[256] = {}, version[256] = {}, subkey[300];
  LONG bytes = sizeof(libId);
  wsprintfA(subkey, "%s\\TypeLib", id);
  WBool ok = RegQueryValueA(classes, subkey, libId, &bytes) == ERROR_SUCCESS;
  // The first query overwrote bytes with the length it read, so it is set again for each buffer.
  bytes = sizeof(version);
  wsprintfA(subkey, "%s\\Version", id);
  ok = ok && RegQueryValueA(classes, subkey, version, &bytes) == ERROR_SUCCESS;
  RegCloseKey(classes);
  // The id names one key of its own under TYPELIB, not a path through it.
  if (!ok || !libId[0] || strchr(libId, '\\')) return false;
  HKEY libs = nullptr;
  if (RegOpenKeyA(HKEY_CLASSES_ROOT, "TYPELIB", &libs) != ERROR_SUCCESS) return false;
  // The library's key is opened by its name (registry names ignore case): walking the keys by
  // index skips one whenever another program removes a key before it meanwhile.
  char file[MAX_PATH] = {};
  bytes = sizeof(file);
  _snprintf(subkey, sizeof(subkey), "%s\\%s\\0\\win32", libId, version);
  // _snprintf writes no null when the text is cut, so the last byte is set by hand.
  subkey[sizeof(subkey) - 1] = 0;
  ok = RegQueryValueA(libs, subkey, file, &bytes) == ERROR_SUCCESS && file[0];
  // The path as registered: a type library is usually a resource of a .dll or .ocx.
  if (ok) path = WString(file);
  RegCloseKey(libs);
  return ok;
}

// ---- text conversion ----------------------------------------------------------------------

WBool WOleWideToAnsiBuffer(LPCWSTR wide, char* buffer, int length) {
  if (!buffer) return false;
  // needed counts the null: "abc" needs 4 bytes, and a null wide counts as an empty string of 1.
  int needed = wide ? WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr) : 1;
  if (needed == 0) return false;
  // A length of -1 switches the size test off; the caller then vouches for the room.
  if (length != -1 && length < needed) return false;
  if (!wide) {
    buffer[0] = 0;
    return true;
  }
  return WideCharToMultiByte(CP_ACP, 0, wide, -1, buffer, needed, nullptr, nullptr) == needed;
}

WBool WOleAnsiToWideAlloc(const char* ansi, wchar_t** wide, int* length) {
  if (!wide && !length) return false;
  // MB_ERR_INVALID_CHARS makes bytes that are invalid in the code page a failure instead of
  // replacing them.
  int needed = ansi ? MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi, -1, nullptr, 0) : 1;
  if (needed == 0) return false;
  if (length) *length = needed;
  if (!wide) return true;
  wchar_t* block = static_cast<wchar_t*>(HeapBlock(needed * sizeof(wchar_t)));
  if (!block) return false;
  if (!ansi) {
    block[0] = 0;
  } else if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi, -1, block, needed) != needed) {
    WOleFreeAlloc(block);
    return false;
  }
  *wide = block;
  return true;
}

WBool WOleWideToAnsiAlloc(LPCWSTR wide, char** ansi, int* length, WBool taskAllocator) {
  if (!ansi && !length) return false;
  int needed = wide ? WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr) : 1;
  if (needed == 0) return false;
  if (length) *length = needed;
  if (!ansi) return true;
  // The caller frees the block with CoTaskMemFree or WOleFreeAlloc, according to taskAllocator.
  char* block = static_cast<char*>(taskAllocator ? CoTaskMemAlloc(needed) : HeapBlock(needed));
  if (!block) return false;
  if (!wide) {
    block[0] = 0;
  } else if (WideCharToMultiByte(CP_ACP, 0, wide, -1, block, needed, nullptr, nullptr) != needed) {
    if (taskAllocator)
      CoTaskMemFree(block);
    else
      WOleFreeAlloc(block);
    return false;
  }
  *ansi = block;
  return true;
}

// False only for a null wide; text that fails to convert gives an empty string and true.
WBool WOleWideToWString(LPCWSTR wide, WString& text) {
  if (!wide) return false;
  char* ansi = nullptr;
  if (!WOleWideToAnsiAlloc(wide, &ansi, nullptr, false)) {
    text = WString("");
    return true;
  }
  if (lstrlenA(ansi) > 259) ansi[259] = 0;  // the 260-byte buffer of the conversion
  text = WString(ansi);
  WOleFreeAlloc(ansi);
  return true;
}

// Keeps the low byte of each character, so it suits plain ASCII such as class ids. A text of count
// or more characters leaves buffer without a null.
void WOleWideToNarrowCopy(LPCWSTR wide, char* buffer, int count) {
  if (!wide || !buffer) return;
  for (int i = 0; i < count; ++i) {
    buffer[i] = static_cast<char>(wide[i] & 0xFF);
    if (wide[i] == 0) break;
  }
}

void WOleNarrowToWideCopy(const char* narrow, wchar_t* buffer, int count) {
  if (!narrow || !buffer) return;
  for (int i = 0; i < count; ++i) {
    // Without the cast, bytes from 0x80 up would be sign-extended where char is signed: 0xE9 would
    // become 0xFFE9.
    buffer[i] = static_cast<unsigned char>(narrow[i]);
    if (narrow[i] == 0) break;
  }
}

// ---- coordinates --------------------------------------------------------------------------

void WOleConvertHimetric(RECT* rect, HDC hdc, WBool toDevice) {
  if (!rect) return;
  // Without hdc the screen's device context is borrowed and released below; a caller's own gets
  // its map mode back.
  HDC dc = hdc ? hdc : GetDC(nullptr);
  if (!dc) return;
  int oldMode = SetMapMode(dc, MM_HIMETRIC);
  // In MM_HIMETRIC a unit is 0.01 mm and y runs upwards, while device y runs downwards, so y
  // changes sign on the way.
  POINT pts[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  if (toDevice)
    LPtoDP(dc, pts, 2);
  else
    DPtoLP(dc, pts, 2);
  SetMapMode(dc, oldMode);
  if (!hdc) ReleaseDC(nullptr, dc);
  rect->left = pts[0].x;
  rect->top = pts[0].y;
  rect->right = pts[1].x;
  rect->bottom = pts[1].y;
}
