// Data transfer of a container: copied and dragged objects travel in a data
// object carrying a copy in a temporary compound file; pasted and dropped data
// becomes a new object on the form.
#include <oledlg.h>
#include <vexmol/wform.hpp>
#include <vexmol/woleapp.hpp>
#include <vexmol/wolecontainer.hpp>
#include <vexmol/woleembed.hpp>
#include <vexmol/woleutil.hpp>
#include <vexmol/wolexfer.hpp>

#include "vxole.hpp"

// PasteSpecial asks for ordinal 4 here and treats a null result as having no dialog to show, so it
// then pastes nothing.
FARPROC VxOleDialogEntry(int ordinal);

namespace {

// Used when WOleDataXferObj::Create gets no name or an empty one; GetData passes it on when it
// builds the object descriptor.
const char* const defaultContainerName = "Dravik Ole Container";

// Registering the same name again yields the same id, so the repeated calls below can be compared
// with each other. A failed registration gives 0, which Offers and the descriptor readers reject.
CLIPFORMAT Format(const char* name) {
  return static_cast<CLIPFORMAT>(RegisterClipboardFormatA(name));
}

// lindex -1 asks for the whole content rather than one page, and the null device leaves the choice
// of rendering device to the source.
FORMATETC Etc(CLIPFORMAT cf, DWORD aspect, DWORD tymed) {
  FORMATETC f = {cf, nullptr, aspect, -1, tymed};
  return f;
}

// The rows a data object offers; the fourth only when it carries a record.
ULONG OfferedFormats(FORMATETC rows[4], CLIPFORMAT privateFormat) {
  // QueryGetData and EnumFormatEtc both take their rows from here, so what is enumerated and what
  // is accepted stay the same. A new row also needs a branch in GetData, which otherwise ends in
  // DV_E_FORMATETC.
  rows[0] = Etc(Format("Embedded Object"), DVASPECT_CONTENT, TYMED_ISTORAGE);
  rows[1] = Etc(Format("Object Descriptor"), DVASPECT_CONTENT, TYMED_HGLOBAL);
  rows[2] = Etc(CF_METAFILEPICT, DVASPECT_ICON, TYMED_MFPICT);
  rows[3] = Etc(privateFormat, DVASPECT_CONTENT, TYMED_HGLOBAL);
  // The private row is last so that it can be dropped by count alone: with format 0 the caller
  // sees 3 rows and ignores rows[3].
  return privateFormat ? 4 : 3;
}

WBool Offers(IDataObject* data, CLIPFORMAT cf, DWORD aspect, DWORD tymed) {
  FORMATETC f = Etc(cf, aspect, tymed);
  // A zero format is refused before the data is asked, so a private format that was never set up
  // counts as not offered.
  return cf && data && data->QueryGetData(&f) == S_OK;
}

// A descriptor's text at offset: inside the block's claimed size and ended there.
bool TextIsWhole(const BYTE* block, DWORD size, DWORD offset) {
  // Offset 0 is the descriptor's way of saying that it has no such text.
  if (offset == 0) return true;
  // An offset inside the fixed header would read the structure's own fields as text.
  if (offset < sizeof(OBJECTDESCRIPTOR) || offset >= size) return false;
  // Walks UTF-16 units by bytes, so an odd offset needs no aligned read. With size 58 and offset
  // 52 the pairs at 52, 54 and 56 are tested; with size 57 the pair at 56 is left out because its
  // second byte lies past the end.
  for (DWORD at = offset; at + 1 < size; at += 2)
    if (block[at] == 0 && block[at + 1] == 0) return true;
  return false;
}

// The data's descriptor of that format: absent (true, nothing read), whole (true, copied to
// out when asked) or malformed (false).
WBool CheckDescriptor(IDataObject* data, CLIPFORMAT cf, OBJECTDESCRIPTOR* out, WBool* present) {
  if (present) *present = false;
  FORMATETC f = Etc(cf, DVASPECT_CONTENT, TYMED_HGLOBAL);
  STGMEDIUM medium = {};
  // A source that refuses the format counts as having no descriptor, which is acceptable; only
  // data that was delivered can be malformed.
  if (!data || !cf || FAILED(data->GetData(&f, &medium))) return true;
  WBool ok = false;
  // From here on the answer stays false unless the block proves whole, so a wrong medium or a
  // failed lock also counts as malformed.
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
    SIZE_T size = GlobalSize(medium.hGlobal);
    const void* d = GlobalLock(medium.hGlobal);
    if (d) {
      ok = VxObjectDescriptorIsWhole(d, size);
      // Only the fixed part is copied. The text offsets in it refer to the source block, so they
      // must not be followed from the copy.
      if (ok && out) *out = *static_cast<const OBJECTDESCRIPTOR*>(d);
      GlobalUnlock(medium.hGlobal);
    }
  }
  ReleaseStgMedium(&medium);
  if (present) *present = ok;
  return ok;
}

// An object descriptor read from the data, checked against its block; false
// when the data has none or it is malformed.
WBool ReadDescriptor(IDataObject* data, CLIPFORMAT cf, OBJECTDESCRIPTOR& out) {
  WBool present = false;
  // CheckDescriptor also returns true for absent data, so the present flag is needed to know that
  // out was filled.
  return CheckDescriptor(data, cf, &out, &present) && present;
}

void RecordFormat(WOlePrivateClipRecord& r, const FORMATETC& f) {
  r.cf = f.cfFormat;
  // The source's device pointer would mean nothing in another process. WOleReadPrivateRecord
  // accepts a record only with 0 here.
  r.targetDevice = 0;
  r.aspect = f.dwAspect;
  r.lindex = f.lindex;
  r.tymed = f.tymed;
}

}  // namespace

// Checks a descriptor from the outside in: the block must hold the header, the claimed size must
// fit the block, and the texts must fit the claimed size. Later steps read fields that the earlier
// ones have shown to be there.
bool VxObjectDescriptorIsWhole(const void* block, SIZE_T size) {
  if (!block || size < sizeof(OBJECTDESCRIPTOR)) return false;
  const OBJECTDESCRIPTOR* d = static_cast<const OBJECTDESCRIPTOR*>(block);
  // The block may be larger than cbSize, since GlobalSize can report a rounded-up allocation, but
  // never smaller.
  if (d->cbSize < sizeof(OBJECTDESCRIPTOR) || d->cbSize > size) return false;
  // Exactly one aspect is accepted. A combination such as content with icon, 1 | 4 = 5, falls to
  // the default and is refused, because PasteFromData takes this value over as the aspect of the
  // new object.
  switch (d->dwDrawAspect) {
    case DVASPECT_CONTENT:
    case DVASPECT_THUMBNAIL:
    case DVASPECT_ICON:
    case DVASPECT_DOCPRINT:
      break;
    default:
      return false;
  }
  const BYTE* bytes = static_cast<const BYTE*>(block);
  // The texts are held to cbSize and not to the block size, so bytes beyond the claimed end can't
  // supply a missing terminator.
  return TextIsWhole(bytes, d->cbSize, d->dwFullUserTypeName) &&
         TextIsWhole(bytes, d->cbSize, d->dwSrcOfCopy);
}

// Fills record from the data's private block and returns true only for a full-sized one with
// target device 0. The record may already be overwritten when the result is false, so callers must
// not use it then.
WBool WOleReadPrivateRecord(IDataObject* data, CLIPFORMAT format, WOlePrivateClipRecord& record) {
  FORMATETC f = Etc(format, DVASPECT_CONTENT, TYMED_HGLOBAL);
  STGMEDIUM medium = {};
  if (!data || !format || FAILED(data->GetData(&f, &medium))) return false;
  WBool ok = false;
  // The size test is a minimum, because the allocator may round the block up; a shorter block
  // would make the copy below read past its end.
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal &&
      GlobalSize(medium.hGlobal) >= sizeof(WOlePrivateClipRecord)) {
    const void* block = GlobalLock(medium.hGlobal);
    if (block) {
      CopyMemory(&record, block, sizeof record);
      GlobalUnlock(medium.hGlobal);
      // The target device of a record is always 0: another value is not ours to
      // follow.
      ok = record.targetDevice == 0;
    }
  }
  ReleaseStgMedium(&medium);
  return ok;
}

// ---- format enumerator
// ------------------------------------------------------------------------

OLESTDENUMFMTETC::OLESTDENUMFMTETC() : refCount(0), index(0), rowCount(0), rows(nullptr) {}

// Frees the device of each counted row and then the array, so every row must own its ptd as a
// CoTaskMem block. rows is null when Initialize failed before or during the allocation.
OLESTDENUMFMTETC::~OLESTDENUMFMTETC() {
  if (!rows) return;
  for (ULONG i = 0; i < rowCount; ++i)
    if (rows[i].ptd) CoTaskMemFree(rows[i].ptd);
  CoTaskMemFree(rows);
}

// On success the caller receives the single reference taken here. On failure out stays null and
// Release destroys the half-built enumerator along with the rows copied so far.
WBool OLESTDENUMFMTETC::Create(ULONG count, const FORMATETC* source, IEnumFORMATETC** out) {
  if (!out) return false;
  *out = nullptr;
  OLESTDENUMFMTETC* e = new OLESTDENUMFMTETC();
  e->AddRef();
  if (!e->Initialize(count, source)) {
    e->Release();
    return false;
  }
  *out = e;
  return true;
}

WBool OLESTDENUMFMTETC::Initialize(ULONG count, const FORMATETC* source) {
  if (count && !source) return false;
  // An empty list still allocates one row, so null here means only that memory ran out and an
  // enumerator without rows is valid.
  rows = static_cast<FORMATETC*>(CoTaskMemAlloc(sizeof(FORMATETC) * (count ? count : 1)));
  if (!rows) return false;
  ZeroMemory(rows, sizeof(FORMATETC) * (count ? count : 1));
  for (ULONG i = 0; i < count; ++i) {
    if (!WOleCopyFormatEtc(&rows[i], &source[i])) return false;
    // The count grows with each finished row. If the copy of row 2 fails, rowCount is 2 and the
    // destructor frees just rows 0 and 1.
    rowCount = i + 1;
  }
  rowCount = count;
  return true;
}

HRESULT STDMETHODCALLTYPE OLESTDENUMFMTETC::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IEnumFORMATETC)) return E_NOINTERFACE;
  *out = static_cast<IEnumFORMATETC*>(this);
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE OLESTDENUMFMTETC::AddRef() { return ++refCount; }

ULONG STDMETHODCALLTYPE OLESTDENUMFMTETC::Release() {
  // The count is kept in a local because the member is gone once the object has deleted itself.
  LONG left = --refCount;
  if (left == 0) delete this;
  return left;
}

// Copies up to count rows and moves the position past them. With 3 rows and the position at 2, a
// request for 2 delivers one row and returns S_FALSE. A failed copy ends the run without
// advancing, so that row comes again on the next call.
HRESULT STDMETHODCALLTYPE OLESTDENUMFMTETC::Next(ULONG count, FORMATETC* out, ULONG* fetched) {
  if (!out) return E_INVALIDARG;
  ULONG n = 0;
  while (n < count && index < rowCount) {
    if (!WOleCopyFormatEtc(&out[n], &rows[index])) break;
    ++n;
    ++index;
  }
  if (fetched) *fetched = n;
  return n == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE OLESTDENUMFMTETC::Skip(ULONG count) {
  // Comparing with what is left avoids an overflow that index + count could have. With 4 rows at
  // position 3, Skip(2) finds 1 left, stops at 4 and returns S_FALSE.
  ULONG left = rowCount - index;
  if (count > left) {
    index = rowCount;
    return S_FALSE;
  }
  index += count;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE OLESTDENUMFMTETC::Reset() {
  index = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE OLESTDENUMFMTETC::Clone(IEnumFORMATETC** out) {
  if (!out) return E_INVALIDARG;
  if (!Create(rowCount, rows, out)) return E_OUTOFMEMORY;
  // The cast holds because Create makes this very class. The clone goes on from the current
  // position, as the interface requires, not from the first row.
  static_cast<OLESTDENUMFMTETC*>(*out)->index = index;
  return S_OK;
}

// ---- data object
// ---------------------------------------------------------------------------------

WOleDataXferObj::WOleDataXferObj()
    : refCount(0),
      width(0),
      height(0),
      temporary(nullptr),
      copy(nullptr),
      containerName(defaultContainerName),
      privateFormat(0),
      record(nullptr),
      aspect(DVASPECT_CONTENT) {
  dragOffset.x = dragOffset.y = 0;
}

// The loaded copy is released before the storage it was loaded from. The temporary file disappears
// with the last reference to that storage, because it was created with STGM_DELETEONRELEASE.
WOleDataXferObj::~WOleDataXferObj() {
  if (record) GlobalFree(record);
  if (copy) copy->Release();
  if (temporary) temporary->Release();
}

// Builds a snapshot: the source object is saved into a temporary storage and a second object is
// loaded from it, so later changes to the source don't reach the data. The result has a reference
// count of 0; the caller must take the first reference, as CreateDataObject does through
// QueryInterface. Returns null when there is no object, no storage, or the copy can't be loaded.
WOleDataXferObj* WOleDataXferObj::Create(WOleEmbeddedObject* object, const POINT* offset,
                                         CLIPFORMAT format, const WString* name, HGLOBAL rec,
                                         DWORD drawAspect) {
  if (!object) return nullptr;
  WOleDataXferObj* d = new WOleDataXferObj();
  if (name && !name->GetEmpty()) d->containerName = *name;
  if (rec) {
    d->privateFormat = format;
    // The record is duplicated, so the caller keeps its own block and must free it. If that fails,
    // the private format is cleared and the transfer goes on with the three public rows.
    d->record = WOleDuplicateGlobal(rec);
    if (!d->record) d->privateFormat = 0;
  }
  d->aspect = drawAspect ? drawAspect : static_cast<DWORD>(DVASPECT_CONTENT);
  // A null name lets the system choose a unique temporary file.
  if (FAILED(StgCreateDocfile(
          nullptr, STGM_DELETEONRELEASE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE | STGM_CREATE, 0,
          &d->temporary))) {
    d->temporary = nullptr;
    delete d;
    return nullptr;
  }
  WBool saved = false;
  if (object->oleObject) {
    IPersistStorage* persist = nullptr;
    if (FAILED(object->oleObject->QueryInterface(IID_IPersistStorage,
                                                 reinterpret_cast<void**>(&persist)))) {
      // The count is still 0 on these failure paths, so the object is deleted directly instead of
      // through Release.
      delete d;
      return nullptr;
    }
    // FALSE says that this isn't the storage the object was loaded from, so the object treats it
    // as a copy and keeps its own.
    saved = SUCCEEDED(OleSave(persist, d->temporary, FALSE));
    // After a save the object may not write to its storage until SaveCompleted; null tells it to
    // carry on with the one it had.
    if (saved) persist->SaveCompleted(nullptr);
    persist->Release();
  }
  // Without a running object, or when it couldn't save, the last stored state is copied instead.
  if (!saved && object->storage) object->storage->CopyTo(0, nullptr, nullptr, d->temporary);
  if (FAILED(OleLoad(d->temporary, IID_IOleObject, nullptr, reinterpret_cast<void**>(&d->copy))) ||
      !d->copy) {
    d->copy = nullptr;
    delete d;
    return nullptr;
  }
  d->width = object->rect.right - object->rect.left;
  d->height = object->rect.bottom - object->rect.top;
  // The bottom can lie below the top numerically when the y axis points up: top 0 and bottom -500
  // give -500, which becomes 500. The descriptor needs a positive height.
  if (d->height < 0) d->height = -d->height;
  if (offset) d->dragOffset = *offset;
  return d;
}

HRESULT STDMETHODCALLTYPE WOleDataXferObj::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDataObject)) return E_NOINTERFACE;
  *out = static_cast<IDataObject*>(this);
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE WOleDataXferObj::AddRef() { return ++refCount; }

ULONG STDMETHODCALLTYPE WOleDataXferObj::Release() {
  LONG left = --refCount;
  if (left == 0) delete this;
  return left;
}

// The medium is a bit mask: any requested medium the row offers is served.
HRESULT STDMETHODCALLTYPE WOleDataXferObj::QueryGetData(FORMATETC* f) {
  if (!f) return E_INVALIDARG;
  FORMATETC rows[4];
  // Passing 0 when there is no record hides the private row, so a format without data behind it is
  // never promised.
  ULONG n = OfferedFormats(rows, record ? privateFormat : 0);
  for (ULONG i = 0; i < n; ++i)
    if (f->cfFormat == rows[i].cfFormat && f->dwAspect == rows[i].dwAspect &&
        (f->tymed & rows[i].tymed))
      return S_OK;
  return DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE WOleDataXferObj::GetData(FORMATETC* f, STGMEDIUM* medium) {
  if (!f || !medium) return E_INVALIDARG;
  // Clearing also leaves pUnkForRelease null, so the receiver frees the delivered medium itself
  // with ReleaseStgMedium.
  ZeroMemory(medium, sizeof *medium);
  // This has checked aspect and medium as well, so the branches below compare only the clipboard
  // format.
  if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
  if (record && f->cfFormat == privateFormat) {
    // The receiver frees what it gets, so it gets a duplicate and the record stays available for
    // further requests.
    medium->hGlobal = WOleDuplicateGlobal(record);
    if (!medium->hGlobal) return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    return S_OK;
  }
  if (f->cfFormat == Format("Embedded Object")) {
    IPersistStorage* persist = nullptr;
    if (FAILED(copy->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))))
      return E_OUTOFMEMORY;
    FORMATETC asked = *f;
    // The caller's mask may name several media, while the medium produced here is a storage: a
    // request of ISTORAGE | HGLOBAL, 8 | 1 = 9, is narrowed to 8.
    asked.tymed = TYMED_ISTORAGE;
    HRESULT hr = WOleSaveToData(persist, &asked, medium);
    persist->Release();
    return SUCCEEDED(hr) ? S_OK : E_OUTOFMEMORY;
  }
  if (f->cfFormat == Format("Object Descriptor")) {
    POINTL point = {dragOffset.x, dragOffset.y};
    SIZEL size = {width, height};
    medium->hGlobal =
        WOleGetObjectDescriptor(copy, containerName.GetUnicodeText(), aspect, point, &size);
    if (!medium->hGlobal) return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    return S_OK;
  }
  if (f->cfFormat == CF_METAFILEPICT) {
    // The icon picture is drawn from the copy, whatever aspect the object itself was shown in.
    medium->hMetaFilePict = WOleGetMetafilePicture(copy, DVASPECT_ICON, nullptr, nullptr);
    if (!medium->hMetaFilePict) return E_OUTOFMEMORY;
    medium->tymed = TYMED_MFPICT;
    return S_OK;
  }
  return DV_E_FORMATETC;
}

// The caller supplies the storage to write into, so the medium is checked but not cleared, and
// only the embedded object can be delivered this way.
HRESULT STDMETHODCALLTYPE WOleDataXferObj::GetDataHere(FORMATETC* f, STGMEDIUM* medium) {
  if (!f || !medium) return E_INVALIDARG;
  if (f->cfFormat != Format("Embedded Object") || !(f->tymed & TYMED_ISTORAGE) ||
      medium->tymed != TYMED_ISTORAGE || !medium->pstg)
    return DV_E_FORMATETC;
  IPersistStorage* persist = nullptr;
  if (FAILED(copy->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))))
    return E_OUTOFMEMORY;
  HRESULT hr = WOleSaveToData(persist, f, medium);
  persist->Release();
  return SUCCEEDED(hr) ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE WOleDataXferObj::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) {
  if (!out) return E_INVALIDARG;
  if (!in) return E_INVALIDARG;
  *out = *in;
  out->ptd = nullptr;
  // No rendering here depends on a target device, so the canonical form just drops it. The result
  // tells the caller whether that changed anything.
  return in->ptd ? S_OK : DATA_S_SAMEFORMATETC;
}

HRESULT STDMETHODCALLTYPE WOleDataXferObj::SetData(FORMATETC*, STGMEDIUM*, BOOL) {
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE WOleDataXferObj::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // SetData isn't supported, so there is no list of formats for the other direction.
  if (direction != DATADIR_GET) return E_NOTIMPL;
  FORMATETC rows[4];
  ULONG n = OfferedFormats(rows, record ? privateFormat : 0);
  // The enumerator keeps rows of its own, so the array on the stack may go when this returns.
  return OLESTDENUMFMTETC::Create(n, rows, out) ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE WOleDataXferObj::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD* cookie) {
  if (cookie) *cookie = 0;
  // The data is a snapshot that doesn't change after Create, so there is nothing to notify about.
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE WOleDataXferObj::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT STDMETHODCALLTYPE WOleDataXferObj::EnumDAdvise(IEnumSTATDATA** out) {
  if (out) *out = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}

// ---- the object's side
// ----------------------------------------------------------------------------

HGLOBAL WOleEmbeddedObject::BuildPrivateRecord(const POINT* offset) const {
  if (!loaded) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(WOlePrivateClipRecord));
  if (!block) return nullptr;
  WOlePrivateClipRecord* r = static_cast<WOlePrivateClipRecord*>(GlobalLock(block));
  if (!r) {
    GlobalFree(block);
    return nullptr;
  }
  RECT pixels = GetPixelRect();
  r->x = pixels.left;
  r->y = pixels.top;
  // Pasting subtracts the drag offset from the position, so 0 puts a copied object back at its
  // original pixels.
  r->dragX = offset ? offset->x : 0;
  r->dragY = offset ? offset->y : 0;
  r->width = pixels.right - pixels.left;
  r->height = pixels.bottom - pixels.top;
  RecordFormat(*r, format);
  r->kind = creationKind;
  r->options = options;
  GlobalUnlock(block);
  return block;
}

IDataObject* WOleEmbeddedObject::CreateDataObject(const POINT* offset) {
  HGLOBAL rec = BuildPrivateRecord(offset);
  WString title = site ? site->GetApplicationTitle() : WString();
  WOleDataXferObj* d =
      WOleDataXferObj::Create(this, offset, privateFormat, &title, rec, format.dwAspect);
  // The data object holds its own duplicate by now. A null record is no failure; the data then
  // lacks only the private row.
  if (rec) GlobalFree(rec);
  if (!d) return nullptr;
  IDataObject* data = nullptr;
  // Takes the first reference, from 0 to 1, which passes to the caller.
  d->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data));
  return data;
}

WBool WOleEmbeddedObject::Clip(WBool cut) {
  if (!loaded || !GetOption(0x010)) return false;
  // Empties the clipboard first, so its earlier contents are gone even if no data object can be
  // built below.
  OleSetClipboard(nullptr);
  IDataObject* data = CreateDataObject(nullptr);
  if (!data) return false;
  HRESULT hr = OleSetClipboard(data);
  // The clipboard took its own reference, so only the one from CreateDataObject is dropped here.
  data->Release();
  // Cutting removes the object only once the clipboard has accepted the data. The data stays
  // usable because it carries a loaded copy, not the object itself.
  if (SUCCEEDED(hr) && cut) Destroy();
  return true;
}

// ---- the container's side
// ----------------------------------------------------------------------------

WBool WOleEmbeddedObjectHandler::ClipSelected(WBool cut) { return current && current->Clip(cut); }

// Decides whether the data can become an embedded or static object, and in which format. The
// private format is preferred when offered, yet OLE must still report the data as creatable.
// format and kind are written only when the result is true, so callers keep their defaults
// otherwise.
WBool WOleEmbeddedObjectHandler::QueryCreateFromData(IDataObject* data, FORMATETC* format,
                                                     WOleCreationKind* kind) {
  if (!data) return false;
  FORMATETC candidate = {0, nullptr, DVASPECT_CONTENT, -1, 0};
  WOleCreationKind k = 1;
  CLIPFORMAT mine = GetPrivateFormat();
  WBool withPrivate = Offers(data, mine, DVASPECT_CONTENT, TYMED_HGLOBAL);
  if (withPrivate) candidate = Etc(mine, DVASPECT_CONTENT, TYMED_HGLOBAL);
  HRESULT hr = OleQueryCreateFromData(data);
  WBool ok = false;
  if (hr == S_OK) {
    // CreateObjectFromData maps 4 to an embedded object; k keeps its initial 1 for the static
    // case. With the private format, PasteFromData replaces this by the kind in the record.
    k = 4;
    if (!withPrivate) candidate = Etc(Format("Embedded Object"), DVASPECT_CONTENT, TYMED_ISTORAGE);
    ok = true;
  } else if (hr == OLE_S_STATIC && !withPrivate) {
    // The first offered entry wins, so a source with both a metafile and a bitmap is pasted as a
    // metafile.
    const FORMATETC statics[] = {Etc(CF_METAFILEPICT, DVASPECT_CONTENT, TYMED_MFPICT),
                                 Etc(CF_DIB, DVASPECT_CONTENT, TYMED_HGLOBAL),
                                 Etc(CF_BITMAP, DVASPECT_CONTENT, TYMED_GDI)};
    for (const FORMATETC& f : statics)
      if (Offers(data, f.cfFormat, f.dwAspect, f.tymed)) {
        candidate = f;
        ok = true;
        break;
      }
  }
  if (ok) {
    if (format) *format = candidate;
    if (kind) *kind = k;
  }
  return ok;
}

WBool WOleEmbeddedObjectHandler::QueryLinkFromData(IDataObject* data, FORMATETC* format,
                                                   WOleCreationKind* kind) {
  if (!data || OleQueryLinkFromData(data) != S_OK) return false;
  if (format) *format = Etc(Format("Link Source"), DVASPECT_CONTENT, TYMED_ISTREAM);
  // Kinds above 4 lead CreateObjectFromData to create a link.
  if (kind) *kind = 7;
  return true;
}

WBool WOleEmbeddedObjectHandler::QueryPaste() {
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || !data) return false;
  WBool ok =
      QueryCreateFromData(data, nullptr, nullptr) || QueryLinkFromData(data, nullptr, nullptr);
  data->Release();
  return ok;
}

WBool WOleEmbeddedObjectHandler::QueryPasteLink() {
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || !data) return false;
  WBool ok = QueryLinkFromData(data, nullptr, nullptr);
  data->Release();
  return ok;
}

WBool WOleEmbeddedObjectHandler::Paste() {
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || !data) return false;
  FORMATETC format;
  WOleCreationKind kind = 1;
  WBool ok =
      (QueryCreateFromData(data, &format, &kind) || QueryLinkFromData(data, &format, &kind)) &&
      PasteFromData(data, &format, kind, nullptr, nullptr, true);
  data->Release();
  return ok;
}

WBool WOleEmbeddedObjectHandler::PasteLink() {
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || !data) return false;
  FORMATETC format;
  WOleCreationKind kind = 7;
  WBool ok = QueryLinkFromData(data, &format, &kind) &&
             PasteFromData(data, &format, kind, nullptr, nullptr, true);
  data->Release();
  return ok;
}

// Settles format, kind, record, aspect and icon before handing over to CreateObjectFromData. A
// record passed in takes precedence; otherwise one is read if the format is the private one. With
// useDescriptor the source's descriptor decides the aspect. A supplied icon stays the caller's to
// free.
WBool WOleEmbeddedObjectHandler::PasteFromData(IDataObject* data, const FORMATETC* format,
                                               WOleCreationKind kind,
                                               const WOlePrivateClipRecord* given, HGLOBAL icon,
                                               WBool useDescriptor) {
  if (!data || !format) return false;
  WOlePrivateClipRecord record = {};
  record.aspect = DVASPECT_CONTENT;
  record.lindex = -1;
  WBool withRecord = given != nullptr;
  if (given) record = *given;
  FORMATETC fmt = *format;
  fmt.ptd = nullptr;
  if (!given && fmt.cfFormat && fmt.cfFormat == GetPrivateFormat()) {
    // A foreign program may put anything under this name: only a whole record
    // is read.
    if (!WOleReadPrivateRecord(data, fmt.cfFormat, record)) return false;
    withRecord = true;
    // The record knows how the original was created, so its kind overrides the one derived from
    // the clipboard.
    kind = record.kind;
  }
  STGMEDIUM iconMedium = {};
  if (useDescriptor) {
    OBJECTDESCRIPTOR d;
    // The object descriptor is tried first, the link source's only if that one is absent or
    // malformed. With neither, the aspect from format stands.
    if (ReadDescriptor(data, Format("Object Descriptor"), d) ||
        ReadDescriptor(data, Format("Link Source Descriptor"), d)) {
      fmt.dwAspect = d.dwDrawAspect;
      record.aspect = d.dwDrawAspect;
      FORMATETC iconFormat = Etc(CF_METAFILEPICT, DVASPECT_ICON, TYMED_MFPICT);
      if (d.dwDrawAspect == DVASPECT_ICON && data->QueryGetData(&iconFormat) == S_OK &&
          SUCCEEDED(data->GetData(&iconFormat, &iconMedium)) && iconMedium.tymed == TYMED_MFPICT)
        icon = iconMedium.hMetaFilePict;
    }
  }
  // The record is passed only if it was given or read; the local defaults alone must not move the
  // object or reset its options.
  WBool ok = CreateObjectFromData(kind, data, &fmt, withRecord ? &record : nullptr, icon);
  // icon may point into this medium, so it is released only after creation. Testing the medium
  // type also covers a source that delivered something other than a metafile.
  if (iconMedium.tymed != TYMED_NULL) ReleaseStgMedium(&iconMedium);
  if (ok) modified = true;
  return ok;
}

// Adds a new object, fills it from the data, places it by the record and selects it. Until the
// data has been taken over, any failure undoes the addition and returns false.
WBool WOleEmbeddedObjectHandler::CreateObjectFromData(WOleCreationKind kind, IDataObject* data,
                                                      FORMATETC* format,
                                                      const WOlePrivateClipRecord* record,
                                                      HGLOBAL icon) {
  WOleObject* front = NewEmbeddedObject();
  if (!front) return false;
  WOleEmbeddedObject* o = front->EObject();
  o->SetUseObjectExtents(true);
  // The kind may come from a record in foreign data, so its range is checked, and before
  // AddObject, so that a bad one never joins the container.
  if (kind < 1 || kind > 7 || !AddObject(o)) {
    delete front;
    return false;
  }
  // Set before the creation call, so the options are already in place while it runs.
  if (record) o->options = record->options;
  // 1 makes a static picture, 2 to 4 an embedded object and 5 to 7 a link.
  WBool ok = kind == 1   ? o->CreateStaticFromData(root, data, format, icon)
             : kind <= 4 ? o->CreateFromData(root, data, format, icon)
                         : o->CreateLinkFromData(root, data, format, icon);
  if (!ok) {
    // The object leaves the container before it is deleted, so that no entry for it is left
    // behind.
    RemoveObject(o);
    delete front;
    return false;
  }
  if (record) {
    WRect placed;
    // The offset is where the object was grabbed: a record at x 120 with dragX 20 places the left
    // edge at 100.
    placed.x = record->x - record->dragX;
    placed.y = record->y - record->dragY;
    if (record->width > 0 && record->height > 0) {
      placed.width = record->width;
      placed.height = record->height;
      o->SetRectangle(placed, true);
    } else {
      // Without a usable size the object is only moved and keeps the extent it got at creation.
      WPoint to;
      to.x = placed.x;
      to.y = placed.y;
      o->Move(to);
    }
  }
  FireNewObject(front);
  // The previous selection is given up first, unless the new object has already become current,
  // for instance in the event just fired.
  if (current && current != o) current->Select(false, true);
  o->Invalidate(true, false);
  PostUpdate();
  o->Select(true, true);
  modified = true;
  return true;
}

WBool WOleEmbeddedObjectHandler::PasteSpecial(WBool allowLink) {
  IDataObject* data = nullptr;
  if (FAILED(OleGetClipboard(&data)) || !data) return false;
  // Nothing is shown if the clipboard holds nothing usable; data that can only be linked counts
  // only when links are allowed.
  if (!QueryCreateFromData(data, nullptr, nullptr) &&
      !(allowLink && QueryLinkFromData(data, nullptr, nullptr))) {
    data->Release();
    return false;
  }
  // The dialog reads the descriptors' texts by their offsets: a malformed one from another
  // program never reaches it.
  if (!CheckDescriptor(data, Format("Object Descriptor"), nullptr, nullptr) ||
      !CheckDescriptor(data, Format("Link Source Descriptor"), nullptr, nullptr)) {
    data->Release();
    return false;
  }
  typedef UINT(WINAPI * PasteSpecialFn)(LPOLEUIPASTESPECIALA);
  PasteSpecialFn show =
      reinterpret_cast<PasteSpecialFn>(reinterpret_cast<void*>(VxOleDialogEntry(4)));
  WBool ok = false;
  if (show) {
    OLEUIPASTEENTRYA entries[6] = {};
    const struct {
      CLIPFORMAT cf;
      DWORD tymed;
      const char* name;
      const char* result;
      DWORD flags;
    } rows[6] = {{GetPrivateFormat(), TYMED_HGLOBAL, "Vexmol Ole Objects", "a Dravik Ole Object",
                  OLEUIPASTE_PASTEONLY},
                 {Format("Embedded Object"), TYMED_ISTORAGE, "%s Object", "%s Object",
                  OLEUIPASTE_PASTE | OLEUIPASTE_ENABLEICON},
                 {CF_METAFILEPICT, TYMED_MFPICT, "Metafile", "a Metafile", OLEUIPASTE_PASTEONLY},
                 {CF_DIB, TYMED_HGLOBAL, "Device-Independent Bitmap", "a Device-Independent Bitmap",
                  OLEUIPASTE_PASTEONLY},
                 {CF_BITMAP, TYMED_GDI, "Bitmap", "a Bitmap", OLEUIPASTE_PASTEONLY},
                 {Format("Link Source"), TYMED_ISTREAM, "%s", "%s",
                  OLEUIPASTE_LINKTYPE1 | OLEUIPASTE_ENABLEICON}};
    // Leaving out the last row is what removes the link choice.
    int count = allowLink ? 6 : 5;
    for (int i = 0; i < count; ++i) {
      entries[i].fmtetc = Etc(rows[i].cf, DVASPECT_CONTENT, rows[i].tymed);
      entries[i].lpstrFormatName = rows[i].name;
      entries[i].lpstrResultText = rows[i].result;
      entries[i].dwFlags = rows[i].flags;
    }
    // OLEUIPASTE_LINKTYPE1 in the link row refers to the first entry of this array.
    UINT linkTypes[1] = {Format("Link Source")};
    OLEUIPASTESPECIALA dialog = {};
    dialog.cbStruct = sizeof dialog;
    dialog.dwFlags = PSF_SELECTPASTE;
    dialog.hWndOwner = formWindow;
    dialog.lpSrcDataObj = data;
    dialog.arrPasteEntries = entries;
    dialog.cPasteEntries = count;
    dialog.arrLinkTypes = allowLink ? linkTypes : nullptr;
    dialog.cLinkTypes = allowLink ? 1 : 0;
    if (show(&dialog) == OLEUI_OK && dialog.nSelectedIndex >= 0 && dialog.nSelectedIndex < count) {
      int chosen = dialog.nSelectedIndex;
      // A link choice wins over the row. Row 1 embeds and the rest become static pictures, except
      // row 0, whose kind PasteFromData takes from the record.
      WOleCreationKind kind = dialog.fLink ? 7 : chosen == 1 ? 4 : 1;
      FORMATETC fmt = entries[chosen].fmtetc;
      HGLOBAL icon = nullptr;
      // Only embedded objects and links can be shown as an icon, so a leftover picture is ignored
      // for the other rows.
      if ((chosen == 1 || dialog.fLink) && (dialog.dwFlags & PSF_CHECKDISPLAYASICON) &&
          dialog.hMetaPict) {
        icon = dialog.hMetaPict;
        fmt.dwAspect = DVASPECT_ICON;
      }
      // The descriptor is not consulted, since its aspect would overwrite the display the user has
      // just chosen.
      ok = PasteFromData(data, &fmt, kind, nullptr, icon, false);
    }
    // The dialog's picture belongs to the caller, so it is freed after the paste has used it, and
    // also when the dialog was cancelled.
    if (dialog.hMetaPict) WOleFreeMetafilePicture(dialog.hMetaPict);
  }
  data->Release();
  return ok;
}

// ---- front ends
// ------------------------------------------------------------------------------------

namespace {
WOleEmbeddedObjectHandler* SiteOf(const WOleContainer* c) {
  // Null at any step means there is no site yet, and the methods below then answer without doing
  // anything.
  return c && c->IContainer() ? c->IContainer()->GetContainerSite() : nullptr;
}
}  // namespace

WBool WOleContainer::QueryPaste() { return SiteOf(this) && SiteOf(this)->QueryPaste(); }
WBool WOleContainer::QueryPasteLink() { return SiteOf(this) && SiteOf(this)->QueryPasteLink(); }
WBool WOleContainer::Paste() { return SiteOf(this) && SiteOf(this)->Paste(); }
WBool WOleContainer::PasteLink() { return SiteOf(this) && SiteOf(this)->PasteLink(); }
WBool WOleContainer::PasteSpecial(WBool allowLink) {
  return SiteOf(this) && SiteOf(this)->PasteSpecial(allowLink);
}

WBool WOleContainer::SetDisableOleDragDrop(WBool on) {
  WOleEmbeddedObjectHandler* site = SiteOf(this);
  return site ? site->SetDisableOleDragDrop(on) : false;
}

WBool WOleContainer::GetDisableOleDragDrop() const {
  WOleEmbeddedObjectHandler* site = SiteOf(this);
  // Without a site nothing can be dragged or dropped, so the answer is that it is disabled.
  return !site || site->disableDragDrop;
}

WBool WOleObject::Clip(WBool cut) { return _object && _object->Clip(cut); }

// Asks the site, so the answer concerns the clipboard and the container as a whole, not this
// object.
WBool WOleObject::GetPasteValid() const {
  return _object && _object->site && _object->site->QueryPaste();
}

// The last two arguments are ignored; an object without a site can't be dragged.
WBool WOleObject::StartDrag(unsigned long argument, WDragInfo* info, WBool, WBool) {
  return _object && _object->site && _object->site->StartDrag(_object, argument, info);
}
