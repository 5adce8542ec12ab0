// The container site: the container document (a compound file with the object
// list and one sub-storage per object), the ordered object list and the links
// of the document.
#include <vexmol/werror.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/woleapp.hpp>
#include <vexmol/wolecontainer.hpp>
#include <vexmol/woleembed.hpp>
#include <vexmol/woleinplace.hpp>
#include <vexmol/woleutil.hpp>
#include <vexmol/wolexfer.hpp>

#include "vxinternal.hpp"

// Keeps OLE objects in one compound file: it opens or creates the root storage, loads the objects
// named in the list stream, holds them in a growable array whose index 0 is the front, and writes
// list and objects back. Initialize has to succeed before the rest is of use, since it makes the
// windows, root, drop target and link container; Uninitialize takes them down again. The root is
// transacted, so what is written there reaches the file only when Save commits. Closing or
// deleting objects sets modified, and repaint work is put off by posting WM_USER to the command
// window.
const CLSID& VxOleDocumentClass();
const char* VxOleDocumentUserType();
// Both callers test the result before calling through it, so a null entry merely leaves that
// dialog out.
FARPROC VxOleDialogEntry(int ordinal);
LRESULT CALLBACK VxOleCommandWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND VxOleCreateCommandWindow(WOleEmbeddedObjectHandler* site, const char* className,
                              HINSTANCE instance);

namespace {

const wchar_t* const listStream = L"WOleObjectList";
// Highest id NewObjectID hands out, 32766. ReadObjectRecords also derives its limit from it: at
// most 32767 records.
const WLong lastId = 0x7FFE;
const DWORD maxPartSize = 0x10000;  // larger header or record sizes are damage
// Zero means not registered yet; GetPrivateFormat fills it on first use and every site then shares
// it.
CLIPFORMAT privateFormat = 0;
const char* const messageClass = "WOleMsgWinClass";
volatile LONG messageClassState = 0;

// Bytes between the current position and the end: a 100-byte stream at position 40 gives 60. A
// failed call, or a position past the end, gives 0, so a caller checking for room refuses the
// data.
ULONGLONG StreamLeft(IStream* stream) {
  STATSTG stat = {};
  LARGE_INTEGER zero = {};
  ULARGE_INTEGER here = {};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) ||
      FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &here)))
    return 0;
  return stat.cbSize.QuadPart > here.QuadPart ? stat.cbSize.QuadPart - here.QuadPart : 0;
}

// Read can succeed and still deliver fewer bytes at the end of a stream, so the count is compared
// as well as the result.
WBool ReadExactly(IStream* stream, void* buffer, ULONG size) {
  ULONG read = 0;
  return SUCCEEDED(stream->Read(buffer, size, &read)) && read == size;
}

WBool Skip(IStream* stream, LONGLONG bytes) {
  LARGE_INTEGER move;
  move.QuadPart = bytes;
  return SUCCEEDED(stream->Seek(move, STREAM_SEEK_CUR, nullptr));
}

// The size field that starts a header or record, read without moving on; false when it
// cannot be read or is not a sane size.
WBool PeekPartSize(IStream* stream, DWORD& size) {
  size = 0;
  // The -4 steps back over the DWORD just read, so the caller reads the whole part again from its
  // size field. Sizes from 8 to 65536 pass; 7 or 65537 is refused.
  return ReadExactly(stream, &size, sizeof(size)) && Skip(stream, -4) && size >= 8 &&
         size <= maxPartSize;
}

}  // namespace

// ---- construction
// ------------------------------------------------------------------------------

WOleEmbeddedObjectHandler::WOleEmbeddedObjectHandler(WForm* f, WOleIContainer* c)
    : refCount(1),
      owner(c),
      frameContainer(c),
      form(f),
      formWindow(f ? f->GetHandle() : nullptr),
      commandWindow(nullptr),
      idStart(1),
      allowInplace(true),
      disableDragDrop(true),
      busy(0),
      docPath(""),
      current(nullptr),
      root(nullptr),
      embeddedFormat(0),
      descriptorFormat(0),
      linkSourceFormat(0),
      linkDescriptorFormat(0),
      modified(false),
      showObjectType(false),
      dragged(nullptr),
      uiWindow(nullptr),
      dropTarget(nullptr),
      linkContainer(nullptr),
      _objects(nullptr),
      _count(0),
      _capacity(0) {}

// Covers a command window that Uninitialize has not already destroyed and set to null. Only the
// pointer array is freed here; the objects themselves are closed through DestroyObjects.
WOleEmbeddedObjectHandler::~WOleEmbeddedObjectHandler() {
  if (commandWindow && IsWindow(commandWindow)) DestroyWindow(commandWindow);
  delete[] _objects;
}

// IOleInPlaceUIWindow is answered with the separate uiWindow object, and only between Initialize
// and Uninitialize, while that object exists.
HRESULT STDMETHODCALLTYPE WOleEmbeddedObjectHandler::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IUnknown))
    *out = static_cast<IUnknown*>(this);
  else if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) && uiWindow)
    *out = static_cast<IOleInPlaceUIWindow*>(uiWindow);
  if (!*out) return E_NOINTERFACE;
  // Counts through the pointer being handed out, so for the UI window it is that object's AddRef
  // that runs, not the site's.
  static_cast<IUnknown*>(*out)->AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE WOleEmbeddedObjectHandler::AddRef() { return ++refCount; }

ULONG STDMETHODCALLTYPE WOleEmbeddedObjectHandler::Release() {
  // The count is kept in a local because the member is gone once delete this has run. The
  // constructor starts at 1, so the creator owns the first reference.
  LONG left = --refCount;
  if (left == 0) delete this;
  return left;
}

CLIPFORMAT WOleEmbeddedObjectHandler::GetPrivateFormat() {
  if (!privateFormat)
    privateFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("WOLEDIHClipFormat"));
  return privateFormat;
}

// Can be called repeatedly: the class is registered once through messageClassState and an existing
// window is kept. Initialize gives up when this fails.
WBool WOleEmbeddedObjectHandler::CreateMessageWindow() {
  GetPrivateFormat();
  if (!VxRegisterClassOnce(messageClassState, [](WNDCLASSA& wc) {
        wc.lpfnWndProc = VxOleCommandWindowProc;
        // Reserves room for one pointer-sized value in each window of the class.
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.hInstance = VxLibraryInstance();
        wc.lpszClassName = messageClass;
      }))
    return false;
  if (commandWindow) return true;
  commandWindow = VxOleCreateCommandWindow(this, messageClass, VxLibraryInstance());
  return commandWindow != nullptr;
}

void WOleEmbeddedObjectHandler::PostUpdate() {
  if (!commandWindow) return;
  MSG msg;
  // Looks for a WM_USER already waiting, without removing it, and adds none if there is one. Ten
  // changes in a row thus lead to a single update message.
  if (PeekMessageA(&msg, commandWindow, WM_USER, WM_USER, PM_NOREMOVE)) return;
  PostMessageA(commandWindow, WM_USER, 0, 0);
}

// ---- opening and closing
// ----------------------------------------------------------------------------

WBool WOleEmbeddedObjectHandler::Initialize(const WString* path) {
  if (!uiWindow) uiWindow = new WOleEmbeddedObjectHandler_IPUIW(this, formWindow);
  embeddedFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Embedded Object"));
  descriptorFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Object Descriptor"));
  linkSourceFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Link Source"));
  linkDescriptorFormat =
      static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Link Source Descriptor"));
  if (!CreateMessageWindow()) return false;
  // The former root is let go before the new one is opened. With exclusive sharing, opening the
  // same path again would fail while the old storage still held it.
  if (root) root->Release();
  root = nullptr;
  IStorage* opened = nullptr;
  WBool withPath = path && !path->GetEmpty();
  if (withPath) {
    // Transacted mode keeps every later write out of the file until Commit, which is what lets a
    // refused load leave it untouched.
    if (FAILED(StgOpenStorage(path->GetUnicodeText(), nullptr,
                              STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, nullptr, 0,
                              &opened)))
      return false;
    // A compound file of some other kind opens just as well, so the class id stored in it decides
    // whether it is one of these documents. Save and the untitled branch below write that id.
    CLSID clsid;
    if (FAILED(ReadClassStg(opened, &clsid)) || !IsEqualCLSID(clsid, VxOleDocumentClass())) {
      opened->Release();
      return false;
    }
  } else {
    // A null name makes the system choose a temporary file, and STGM_DELETEONRELEASE removes it
    // when the root is released.
    if (FAILED(StgCreateDocfile(nullptr,
                                STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE |
                                    STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                                0, &opened)) ||
        FAILED(WriteClassStg(opened, VxOleDocumentClass()))) {
      if (opened) opened->Release();
      return false;
    }
    // The list stream is created empty at once, because SaveObjectList only opens it and would
    // fail if it did not exist.
    IStream* stream = nullptr;
    if (FAILED(opened->CreateStream(listStream, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                                    0, 0, &stream))) {
      opened->Release();
      return false;
    }
    stream->Release();
  }
  SetDocFile(withPath ? path : nullptr);
  root = opened;
  // A document opens whole or not at all: a list or an object that cannot be
  // read refuses it, and the file, never committed, is left as it was.
  if (withPath && !LoadObjects()) {
    root->Release();
    root = nullptr;
    SetDocFile(nullptr);
    return false;
  }
  // The drop target and the link container are made once and kept when another document is opened.
  // Our AddRef and the external lock both have their counterpart in Uninitialize; the lock keeps
  // the target connected while OLE uses it.
  if (!dropTarget) {
    dropTarget = new WOleEmbeddedObjectHandler_IDT(this);
    dropTarget->AddRef();
    CoLockObjectExternal(dropTarget, TRUE, FALSE);
    if (formWindow) RegisterDragDrop(formWindow, dropTarget);
  }
  if (!linkContainer) {
    linkContainer = new WIOleUILinkContainer();
    linkContainer->SetSite(this);
    linkContainer->AddRef();
  }
  // Closing the former document and loading this one changed nothing of it;
  // links brought up to date do.
  modified = false;
  // Has to follow both the reset of modified, which it may set again, and the creation of
  // linkContainer, without which it returns false.
  UpdateLinks();
  return true;
}

// Takes down what Initialize built. The objects go first, while root and the command window still
// exist for them to use; root goes last, and releasing it without a Commit drops whatever Save has
// not committed.
void WOleEmbeddedObjectHandler::Uninitialize(WBool save) {
  DestroyObjects(save, false);
  if (commandWindow) DestroyWindow(commandWindow);
  commandWindow = nullptr;
  if (linkContainer) linkContainer->Release();
  linkContainer = nullptr;
  if (dropTarget) {
    // Revoking comes before the unlock and our own Release, so that OLE has given up its
    // registration by the time refCount is tested below.
    if (formWindow) RevokeDragDrop(formWindow);
    CoLockObjectExternal(dropTarget, FALSE, TRUE);
    WIDropTarget* target = dropTarget;
    dropTarget = nullptr;
    target->Release();
    // Its references are counted on the site, which never frees it: it goes
    // here, once OLE holds none of them.
    if (target->refCount <= 0) delete target;
  }
  delete uiWindow;
  uiWindow = nullptr;
  if (root) root->Release();
  root = nullptr;
}

// ---- the object list stream
// -------------------------------------------------------------------------

WBool WOleEmbeddedObjectHandler::ReadObjectListHeader(IStream* stream,
                                                      WOleObjectListHeader& header) {
  if (!stream) return false;
  DWORD size = 0;
  if (!PeekPartSize(stream, size)) return false;
  ZeroMemory(&header, sizeof(header));
  // Reads the smaller of stored and known size. A shorter header leaves the remaining fields zero;
  // one 8 bytes longer is read up to the known struct and the last 8 bytes are skipped, so the
  // stream ends up at the first record either way.
  DWORD take = size < sizeof(header) ? size : sizeof(header);
  if (!ReadExactly(stream, &header, take)) return false;
  if (size > sizeof(header) && !Skip(stream, size - sizeof(header))) return false;
  return true;
}

// The stream must hold count records of the first record's size: a count that
// does not fit what is left of the stream is refused before anything is
// allocated.
WBool WOleEmbeddedObjectHandler::ReadObjectRecords(IStream* stream, WOleObjectRecord** records,
                                                   DWORD count) {
  // A null result pointer is acceptable only when there is nothing to return. With a real pointer
  // a count of 0 fails, which is why LoadObjects tests for an empty list before calling.
  if (!records) return count == 0;
  *records = nullptr;
  if (!stream || count == 0 || count > static_cast<DWORD>(lastId) + 1) return false;
  DWORD size = 0;
  if (!PeekPartSize(stream, size)) return false;
  // For example, 10 records of 200 bytes need 2000 bytes; with 1999 left the list is refused. The
  // largest product the limits above allow is 65536 * 32767.
  if (static_cast<ULONGLONG>(size) * count > StreamLeft(stream)) return false;
  WOleObjectRecord* out =
      static_cast<WOleObjectRecord*>(CoTaskMemAlloc(count * sizeof(WOleObjectRecord)));
  if (!out) return false;
  ZeroMemory(out, count * sizeof(WOleObjectRecord));
  DWORD take = size < sizeof(WOleObjectRecord) ? size : sizeof(WOleObjectRecord);
  // The first record's size is applied to all of them, so the stride is constant and the size
  // fields of later records are not used for stepping. On success the caller owns the array and
  // frees it with CoTaskMemFree.
  for (DWORD i = 0; i < count; ++i) {
    if (!ReadExactly(stream, &out[i], take) ||
        (size > sizeof(WOleObjectRecord) && !Skip(stream, size - sizeof(WOleObjectRecord)))) {
      CoTaskMemFree(out);
      return false;
    }
  }
  *records = out;
  return true;
}

namespace {

// An entry written for an object that was not loaded: size and zeros.
WBool EmptyRecord(const WOleObjectRecord& record) {
  WOleObjectRecord zero = {};
  zero.size = record.size;
  return memcmp(&record, &zero, sizeof(zero)) == 0;
}

}  // namespace

// Loads every record or none: the objects are announced only when all of them
// are there; after a failure the ones loaded are closed and their WOleObjects
// deleted.
WBool WOleEmbeddedObjectHandler::LoadObjects() {
  // busy is raised for the whole load and lowered on both ways out; a new return in between would
  // have to lower it too.
  ++busy;
  DestroyObjects(true, false);
  IStream* stream = nullptr;
  WOleObjectListHeader header;
  // Streams inside a compound file must be opened for exclusive sharing. It is released before the
  // objects load, as the records are in memory by then.
  if (!root || FAILED(root->OpenStream(listStream, nullptr, STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                                       0, &stream))) {
    --busy;
    return false;
  }
  WOleObjectRecord* records = nullptr;
  WBool result = ReadObjectListHeader(stream, header) &&
                 (header.count == 0 || ReadObjectRecords(stream, &records, header.count));
  stream->Release();
  // Testing result first matters: header is not filled in when its reading failed, so header.count
  // may be looked at only after success.
  for (DWORD i = 0; result && i < header.count; ++i) {
    if (EmptyRecord(records[i])) continue;
    WOleObject* object = NewEmbeddedObject();
    WOleEmbeddedObject* embedded = object ? object->EObject() : nullptr;
    if (embedded && embedded->LoadObject(root, nullptr, records[i], true) && AddObject(embedded))
      continue;
    // This object did not make it into the list, so the DestroyObjects call below would not reach
    // it; it is closed and deleted here.
    if (embedded && embedded->GetLoaded()) embedded->Close(false, false, true);
    delete object;
    result = false;
  }
  if (records) CoTaskMemFree(records);
  if (result) {
    for (WInt i = 0; i < _count; ++i) FireNewObject(_objects[i]->GetOleObject());
  } else {
    DestroyObjects(false, true);
  }
  --busy;
  PostUpdate();
  // After a failure the list is empty, so nothing is selected.
  if (_count > 0) SelectObject(_objects[0]);
  return result;
}

// Writes into the open root without committing; Save does that or copies the root elsewhere. One
// object that fails to update does not stop the others or the list from being written, but the
// result is then false.
WBool WOleEmbeddedObjectHandler::SaveObjectList() {
  if (!root) return false;
  WBool ok = true;
  for (WInt i = 0; i < _count; ++i)
    if (_objects[i]->GetLoaded() && !_objects[i]->Update()) ok = false;
  IStream* stream = nullptr;
  if (FAILED(
          root->OpenStream(listStream, nullptr, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &stream)))
    return false;
  LARGE_INTEGER zero = {};
  DWORD count = static_cast<DWORD>(_count);
  WOleObjectListHeader header = {sizeof(WOleObjectListHeader), count, static_cast<DWORD>(idStart)};
  ULONG written = 0;
  // Writing starts again at the beginning, over the former list. The count in the header tells a
  // reader where the records end.
  WBool wrote = SUCCEEDED(stream->Seek(zero, STREAM_SEEK_SET, nullptr)) &&
                SUCCEEDED(stream->Write(&header, sizeof(header), &written)) &&
                written == sizeof(header);
  if (wrote && count > 0) {
    WOleObjectRecord* records =
        static_cast<WOleObjectRecord*>(CoTaskMemAlloc(count * sizeof(WOleObjectRecord)));
    if (!records) {
      wrote = false;
    } else {
      // Fields that SaveRecord leaves alone are stored as zero, the state EmptyRecord looks for
      // when the list is loaded.
      ZeroMemory(records, count * sizeof(WOleObjectRecord));
      for (WInt i = 0; i < _count; ++i) {
        records[i].size = sizeof(WOleObjectRecord);
        _objects[i]->SaveRecord(records[i]);
      }
      ULONG bytes = count * sizeof(WOleObjectRecord);
      wrote = SUCCEEDED(stream->Write(records, bytes, &written)) && written == bytes;
      CoTaskMemFree(records);
    }
  }
  stream->Release();
  return ok && wrote;
}

// With a new path the document is copied and the site moves to the copy; with no path, an empty
// one or the current one, the open root is committed in place. A false return leaves modified as
// it was.
WBool WOleEmbeddedObjectHandler::Save(const WString* path) {
  if (!root) return false;
  WString type(VxOleDocumentUserType());
  LPOLESTR typeText = const_cast<LPOLESTR>(type.GetUnicodeText());
  WBool saveAs = path && !path->GetEmpty() && WString::Compare(*path, docPath, false) != 0;
  // An untitled document lives in a temporary file that goes with it.
  if (!saveAs && docPath.GetEmpty()) {
    WError::SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  if (saveAs) {
    IStorage* created = nullptr;
    if (FAILED(StgCreateDocfile(
            path->GetUnicodeText(),
            STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &created)))
      return false;
    // The order counts: SaveObjectList brings the open root up to date, CopyTo then carries it
    // over, and Commit puts it in the new file. The old root is not committed, so the former file
    // keeps its last saved content.
    WBool ok = SUCCEEDED(WriteClassStg(created, VxOleDocumentClass())) &&
               SUCCEEDED(WriteFmtUserTypeStg(created, GetPrivateFormat(), typeText)) &&
               SaveObjectList() && SUCCEEDED(root->CopyTo(0, nullptr, nullptr, created)) &&
               SUCCEEDED(created->Commit(STGC_ONLYIFCURRENT));
    // The objects move to the new document as they are: each gets its
    // sub-storage there.
    IStorage** moved = ok && _count > 0 ? new IStorage*[_count] : nullptr;
    for (WInt i = 0; ok && i < _count; ++i) {
      moved[i] = nullptr;
      WOleEmbeddedObject* o = _objects[i];
      if (!o->GetLoaded()) continue;
      if (FAILED(created->OpenStorage(o->GetStorageName().GetUnicodeText(), nullptr,
                                      STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                                      nullptr, 0, &moved[i]))) {
        moved[i] = nullptr;
        ok = false;
      }
    }
    if (!ok) {
      for (WInt i = 0; moved && i < _count; ++i)
        if (moved[i]) moved[i]->Release();
      delete[] moved;
      created->Release();
      return false;
    }
    // Objects are switched only after every needed sub-storage has been opened, so none is left
    // split between two files by a failed open.
    for (WInt i = 0; i < _count; ++i) {
      WOleEmbeddedObject* o = _objects[i];
      if (!moved || !moved[i]) continue;
      IPersistStorage* persist = nullptr;
      // IPersistStorage demands this sequence: HandsOffStorage makes the object drop its pointers
      // into the old storage, which may then be released, and SaveCompleted gives it the new one.
      // An object without the interface just has its storage replaced.
      if (o->objectUnknown && SUCCEEDED(o->objectUnknown->QueryInterface(
                                  IID_IPersistStorage, reinterpret_cast<void**>(&persist))))
        persist->HandsOffStorage();
      o->storage->Release();
      // The reference from OpenStorage passes to the object, so only the array is deleted
      // afterwards, not what it points to.
      o->storage = moved[i];
      if (persist) {
        persist->SaveCompleted(moved[i]);
        persist->Release();
      }
    }
    delete[] moved;
    root->Release();
    root = created;
    // Comes after the move so that the objects also receive a moniker for the new file.
    SetDocFile(path);
  } else {
    if (FAILED(WriteFmtUserTypeStg(root, GetPrivateFormat(), typeText))) return false;
    WBool listed = SaveObjectList();
    // STGC_ONLYIFCURRENT makes the commit fail rather than overwrite changes someone else has
    // committed since the storage was opened.
    if (FAILED(root->Commit(STGC_ONLYIFCURRENT)) || !listed) return false;
  }
  modified = false;
  return true;
}

// ---- ids and the list
// --------------------------------------------------------------------------------

WLong WOleEmbeddedObjectHandler::NewObjectID() const {
  // Takes the lowest free id from idStart up, so ids of removed objects are used again: with 1, 2
  // and 4 taken and idStart 1 it returns 3. -1 means that all are in use.
  for (WLong id = idStart; id <= lastId; ++id)
    if (!ObjectIDInUse(id)) return id;
  return -1;
}

// except leaves one object out of the search, so an object can check an id without colliding with
// itself.
WBool WOleEmbeddedObjectHandler::ObjectIDInUse(WLong id, const WOleEmbeddedObject* except) const {
  for (WInt i = 0; i < _count; ++i)
    if (_objects[i] != except && _objects[i]->GetObjectID() == id) return true;
  return false;
}

WBool WOleEmbeddedObjectHandler::Grow() {
  if (_count < _capacity) return true;
  // Capacity goes 8, 16, 32 and so on, which keeps the copying rare. Only pointers move; the
  // objects stay where they are.
  WInt capacity = _capacity ? _capacity * 2 : 8;
  WOleEmbeddedObject** grown = new WOleEmbeddedObject*[capacity];
  for (WInt i = 0; i < _count; ++i) grown[i] = _objects[i];
  delete[] _objects;
  _objects = grown;
  _capacity = capacity;
  return true;
}

WBool WOleEmbeddedObjectHandler::AddObject(WOleEmbeddedObject* object) {
  if (!object) return false;
  // Adding an object twice succeeds without a second entry, which would otherwise have it closed
  // twice by DestroyObjects.
  for (WInt i = 0; i < _count; ++i)
    if (_objects[i] == object) return true;
  if (!Grow()) return false;
  _objects[_count++] = object;
  return true;
}

// Only forgets the object and closes nothing. The gap is closed in order, and current and dragged
// are cleared so that neither points to an object about to be deleted.
void WOleEmbeddedObjectHandler::RemoveObject(WOleEmbeddedObject* object) {
  for (WInt i = 0; i < _count; ++i) {
    if (_objects[i] != object) continue;
    for (WInt k = i + 1; k < _count; ++k) _objects[k - 1] = _objects[k];
    --_count;
    break;
  }
  if (current == object) current = nullptr;
  if (dragged == object) dragged = nullptr;
}

void WOleEmbeddedObjectHandler::BringToFront(WOleEmbeddedObject* object) {
  WInt at = -1;
  for (WInt i = 0; i < _count; ++i)
    if (_objects[i] == object) at = i;
  // Covers both an object that is not in the list (-1) and one already in front (0).
  if (at <= 0) return;
  // Shifts those before it back by one and keeps their order: A B C D with C brought forward
  // becomes C A B D.
  for (WInt k = at; k > 0; --k) _objects[k] = _objects[k - 1];
  _objects[0] = object;
  RECT mine = object->GetPixelRect();
  WBool invalidated = false;
  for (WInt i = 1; i < _count; ++i) {
    if (!_objects[i]->GetOption(0x020)) continue;
    // Only the area shared with the raised object can look different now, so just that overlap is
    // invalidated, not the whole form.
    RECT other = _objects[i]->GetPixelRect(), overlap;
    if (IntersectRect(&overlap, &mine, &other) && formWindow) {
      InvalidateRect(formWindow, &overlap, TRUE);
      invalidated = true;
    }
  }
  if (invalidated) PostUpdate();
}

void WOleEmbeddedObjectHandler::ReleaseObject(WOleEmbeddedObject* object, WBool save,
                                              WBool deleteWOleObject) {
  if (!object) return;
  object->Close(save, true);
  // The WOleObject is deleted only after Close has finished with the embedded object it belongs
  // to.
  if (deleteWOleObject) delete object->GetOleObject();
}

void WOleEmbeddedObjectHandler::DeleteObject(WOleEmbeddedObject* object, WBool deleteWOleObject) {
  // Leaves the list before it is closed, so anything that walks the list during Close no longer
  // meets it.
  RemoveObject(object);
  ReleaseObject(object, true, deleteWOleObject);
  modified = true;
  PostUpdate();
}

void WOleEmbeddedObjectHandler::DestroyObjects(WBool save, WBool deleteWOleObjects) {
  current = nullptr;
  WBool any = _count > 0;
  // Works from the end and lowers _count before closing, so nothing has to be shifted and the loop
  // ends even if Close comes back to RemoveObject.
  while (_count > 0) {
    WOleEmbeddedObject* object = _objects[_count - 1];
    --_count;
    ReleaseObject(object, save, deleteWOleObjects);
  }
  if (any) modified = true;
  if (save && formWindow && IsWindow(formWindow)) PostUpdate();
}

WOleEmbeddedObject* WOleEmbeddedObjectHandler::GetFirstObject() const {
  return _count > 0 ? _objects[0] : nullptr;
}

// Returns null for the last object and also for one that is not in the list. Deleting the object
// first would therefore end a walk early; fetch the next one beforehand.
WOleEmbeddedObject* WOleEmbeddedObjectHandler::GetNextObject(WOleEmbeddedObject* object) const {
  for (WInt i = 0; i + 1 < _count; ++i)
    if (_objects[i] == object) return _objects[i + 1];
  return nullptr;
}

void WOleEmbeddedObjectHandler::SelectObject(WOleEmbeddedObject* object) {
  // The former selection is cleared before the new one is made. A null object only clears it;
  // current is read here but not assigned.
  if (current && current != object) current->Select(false, true);
  if (object) object->Select(true, true);
}

void WOleEmbeddedObjectHandler::UpdateHostNames() {
  for (WInt i = 0; i < _count; ++i) _objects[i]->SetHostNames();
}

WBool WOleEmbeddedObjectHandler::GetHasLinks() const {
  for (WInt i = 0; i < _count; ++i)
    if (_objects[i]->GetLinked()) return true;
  return false;
}

// One file moniker is made and given to all objects, and our reference is dropped afterwards. An
// empty path or an empty list needs none. A failure to make it is not reported, but docPath is set
// all the same.
void WOleEmbeddedObjectHandler::SetDocFile(const WString* path) {
  docPath = path && !path->GetNull() ? WString(*path, true) : WString("");
  if (!path || path->GetEmpty() || _count == 0) return;
  IMoniker* moniker = nullptr;
  if (FAILED(CreateFileMoniker(path->GetUnicodeText(), &moniker))) return;
  for (WInt i = 0; i < _count; ++i) _objects[i]->SetContainerMoniker(moniker);
  moniker->Release();
}

WString WOleEmbeddedObjectHandler::GetApplicationTitle() const {
  WOleApplicationObject* app = WOleApplicationObject::GetOleApplicationObject();
  return app ? app->GetApplicationTitle() : WString("");
}

WString WOleEmbeddedObjectHandler::GetDocumentTitle() const {
  return owner ? owner->documentTitle : WString("");
}

void WOleEmbeddedObjectHandler::SetShowObjectType(WBool on) {
  if (showObjectType == on) return;
  showObjectType = on;
  for (WInt i = 0; i < _count; ++i) _objects[i]->SetShowObjectType(on);
}

// Switching off deactivates every object, while switching on activates only those that ask to be
// active when visible; the others wait to be activated.
void WOleEmbeddedObjectHandler::SetAllowInplaceActive(WBool on) {
  if (allowInplace == on) return;
  allowInplace = on;
  for (WInt i = 0; i < _count; ++i) {
    if (!on)
      _objects[i]->DeactivateInplace(true);
    else if (_objects[i]->GetActivateWhenVisible())
      _objects[i]->ActivateOnShow();
  }
}

void WOleEmbeddedObjectHandler::SetDesignMode(WBool) {
  for (WInt i = 0; i < _count; ++i) _objects[i]->OnDesignModeChanged();
}

void WOleEmbeddedObjectHandler::NotifyAmbientChanged(DISPID dispid) {
  NotifyAmbientsChanged(&dispid, 1);
}

void WOleEmbeddedObjectHandler::NotifyAmbientsChanged(const DISPID* dispids, WInt n) {
  // Objects without a control interface have no ambient properties to follow and are passed over.
  // The rest get one call per DISPID, in the order given.
  for (WInt i = 0; i < _count; ++i)
    if (_objects[i]->control)
      for (WInt k = 0; k < n; ++k) _objects[i]->control->OnAmbientPropertyChange(dispids[k]);
}

// The result is not in the list yet: the caller owns it until AddObject succeeds and has to delete
// it if a later step fails, as LoadObjects does.
WOleObject* WOleEmbeddedObjectHandler::NewEmbeddedObject() {
  WOleObject* object = new WOleObject();
  if (!object->EObject() || !object->EObject()->SetContainer(owner)) {
    delete object;
    return nullptr;
  }
  object->EObject()->libraryMade = true;
  return object;
}

void WOleEmbeddedObjectHandler::FireNewObject(WOleObject* object) {
  if (!form) return;
  // The event data lives on the stack, so a handler must not keep its address after returning.
  WNewObjectEventData data;
  data.object = object;
  form->CallEventHandler(NewObjectEvent, form, &data);
}

// ---- links
// ---------------------------------------------------------------------------------------------

WBool WOleEmbeddedObjectHandler::UpdateLinks() {
  if (!linkContainer) return false;
  ULONG links = 0;
  for (WInt i = 0; i < _count; ++i) {
    WOleEmbeddedObject* o = _objects[i];
    if (!o->GetLinked() || !o->objectUnknown) continue;
    IOleLink* link = nullptr;
    if (SUCCEEDED(
            o->objectUnknown->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link)))) {
      DWORD update = 0;
      if (SUCCEEDED(link->GetUpdateOptions(&update)) && update == OLEUPDATE_ALWAYS) ++links;
      link->Release();
    }
  }
  if (links == 0) return true;
  typedef BOOL(WINAPI * UpdateLinksFn)(LPOLEUILINKCONTAINERA, HWND, LPSTR, int);
  // A variadic function needs the C calling convention, hence WINAPIV here and WINAPI for the
  // other entry.
  typedef UINT(WINAPIV * PromptFn)(int, HWND, ...);
  UpdateLinksFn update =
      reinterpret_cast<UpdateLinksFn>(reinterpret_cast<void*>(VxOleDialogEntry(9)));
  PromptFn prompt = reinterpret_cast<PromptFn>(reinterpret_cast<void*>(VxOleDialogEntry(10)));
  WString title = GetApplicationTitle();
  LPSTR caption = title.GetEmpty() ? nullptr : const_cast<LPSTR>(title.GetAnsiText());
  linkContainer->changed = false;
  // The prompt appears only if the update reports failure, and the links dialog only if the user
  // picks that button.
  if (update && !update(linkContainer, formWindow, caption, static_cast<int>(links)) && prompt &&
      prompt(IDD_CANNOTUPDATELINK, formWindow, caption) == IDC_PU_LINKS)
    EditLinks();
  if (linkContainer->changed) modified = true;
  return true;
}

WBool WOleEmbeddedObjectHandler::EditLinks() {
  if (!linkContainer) return false;
  typedef UINT(WINAPI * EditLinksFn)(LPOLEUIEDITLINKSA);
  EditLinksFn edit = reinterpret_cast<EditLinksFn>(reinterpret_cast<void*>(VxOleDialogEntry(5)));
  // Cleared before the dialog so that afterwards it tells of changes made in this run alone.
  linkContainer->changed = false;
  OLEUIEDITLINKSA dialog = {};
  dialog.cbStruct = sizeof(dialog);
  dialog.hWndOwner = formWindow;
  WString title = GetApplicationTitle();
  dialog.lpszCaption = title.GetEmpty() ? nullptr : title.GetAnsiText();
  dialog.lpOleUILinkContainer = linkContainer;
  // Without the dialog entry nothing is shown, yet the result is still true; false means only that
  // there is no link container.
  if (edit) edit(&dialog);
  if (linkContainer->changed) modified = true;
  return true;
}
