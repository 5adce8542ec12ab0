/*
 * Runs the embedding tests' fixture and reads or rewrites the compound files they save. The
 * fixture starts OLE, registers the server DLL and shows a form with a container; teardown undoes
 * this from the objects outward, with OLE last. A polling thread clicks OK on this process's
 * dialogs, sharing its text with the test under a lock and its counters through interlocked
 * writes. The file helpers open a storage exclusively, change one element, commit and release, so
 * the document must not be open elsewhere at that moment.
 */
#include "embedtest.hpp"

#include "oletest.hpp"

namespace embedtest {

EmbedServer::EmbedServer()
    : _dll("vxembed.dll"), _state(_dll.Export<VxEmbedStateOfFn>("VxEmbedStateOf")) {}

Boxes::Boxes() : _stop(0), _count(0), _thread(nullptr) {
  // The lock has to exist before the thread starts, since Run enters it as soon as it finds a box.
  InitializeCriticalSection(&_lock);
  _thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

Boxes::~Boxes() {
  // Run checks the flag once per round, about every 10 ms, so the wait normally ends quickly. The
  // lock is deleted only after that wait because Run uses it.
  InterlockedExchange(&_stop, 1);
  if (_thread) {
    WaitForSingleObject(_thread, 10000);
    CloseHandle(_thread);
  }
  DeleteCriticalSection(&_lock);
}

std::string Boxes::LastText() {
  EnterCriticalSection(&_lock);
  std::string copy = _last;
  LeaveCriticalSection(&_lock);
  return copy;
}

DWORD WINAPI Boxes::Run(LPVOID p) {
  Boxes* self = static_cast<Boxes*>(p);
  HWND answered = nullptr;
  while (!self->_stop) {
    HWND found = oletest::FindOwnBox();
    // A box stays visible for a while after its answer is posted. Remembering its handle keeps it
    // from being counted and answered again in the next rounds.
    if (found && found != answered) {
      char text[512] = {};
      GetDlgItemTextA(found, 0xFFFF, text, sizeof(text));
      EnterCriticalSection(&self->_lock);
      self->_last = text;
      LeaveCriticalSection(&self->_lock);
      // Counted after the text is stored, so a test that sees the new count also finds that box's
      // text in LastText().
      InterlockedIncrement(&self->_count);
      // Posted rather than sent, so this thread doesn't wait while the box's own thread handles
      // the click.
      PostMessageA(found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(found, IDOK)));
      answered = found;
    } else if (!found) {
      // With no box showing the handle is forgotten, so a later box that gets the same handle
      // value is still answered.
      answered = nullptr;
    }
    // A running thread's handle is not signalled, so this wait times out and serves as a 10 ms
    // pause.
    WaitForSingleObject(GetCurrentThread(), 10);
  }
  return 0;
}

void EmbedTest::SetUp() {
  oleStarted = WOleInitialize();
  ASSERT_TRUE(oleStarted);
  server = new EmbedServer();
  ASSERT_TRUE(server->Ready()) << "the embedding server could not be registered";
  container = NewContainer(&form);
  ASSERT_NE(container, nullptr);
}

WOleContainer* EmbedTest::NewContainer(WForm** made) {
  WForm* f = new WForm();
  // A form that fails to create is deleted here, because it isn't yet in the list TearDown walks.
  if (!f->Create(nullptr, Rect(20, 20, 400, 300), "Embedding")) {
    delete f;
    return nullptr;
  }
  f->SetVisible(true);
  UpdateWindow(f->GetHandle());
  forms.push_back(f);
  WOleContainer* c = new WOleContainer(f);
  containers.push_back(c);
  if (made) *made = f;
  return c;
}

WOleObject* EmbedTest::CreateDocument(WOleContainer* c, const WRect& r) {
  WOleObject* o = new WOleObject();
  // Listed before Create, so TearDown also deletes an object whose creation failed.
  objects.push_back(o);
  if (!o->Create(c, VXEMBED_DOC_PROGID, &r)) return nullptr;
  return o;
}

void EmbedTest::TearDown() {
  // Every container is uninitialized while its objects still exist; then objects, containers and
  // forms go in that order, each before what it was built on.
  for (WOleContainer* c : containers) c->UninitializeContainer();
  for (WOleObject* o : objects) delete o;
  for (WOleContainer* c : containers) delete c;
  for (WForm* f : forms) {
    f->Destroy();
    delete f;
  }
  delete server;
  if (oleStarted) WOleUnInitialize();
}

RawDocument ReadRaw(const std::string& path) {
  RawDocument raw;
  std::wstring wide(path.begin(), path.end());
  IStorage* root = nullptr;
  if (FAILED(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                            &root)))
    return raw;
  raw.opened = true;
  ReadClassStg(root, &raw.rootClass);
  IStream* stream = nullptr;
  if (SUCCEEDED(root->OpenStream(L"WOleObjectList", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                 &stream))) {
    unsigned char buffer[4096];
    ULONG read = 0;
    // At the end of the stream Read succeeds with zero bytes, which ends the loop.
    while (SUCCEEDED(stream->Read(buffer, sizeof(buffer), &read)) && read > 0)
      raw.list.insert(raw.list.end(), buffer, buffer + read);
    stream->Release();
  }
  IEnumSTATSTG* elements = nullptr;
  if (SUCCEEDED(root->EnumElements(0, nullptr, 0, &elements))) {
    STATSTG stat;
    while (elements->Next(1, &stat, nullptr) == S_OK) {
      if (stat.type == STGTY_STORAGE) raw.storages.push_back(stat.pwcsName);
      // The enumerator allocates each name with the task allocator and leaves freeing it to the
      // caller.
      CoTaskMemFree(stat.pwcsName);
    }
    elements->Release();
  }
  root->Release();
  return raw;
}

namespace {
IStorage* OpenForWrite(const std::string& path) {
  std::wstring wide(path.begin(), path.end());
  IStorage* root = nullptr;
  if (FAILED(StgOpenStorage(wide.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr,
                            0, &root)))
    return nullptr;
  return root;
}
}  // namespace

bool WriteList(const std::string& path, const std::vector<unsigned char>& list) {
  IStorage* root = OpenForWrite(path);
  if (!root) return false;
  // The result is ignored: a file without this stream is fine, as the stream is created next.
  root->DestroyElement(L"WOleObjectList");
  IStream* stream = nullptr;
  bool ok = SUCCEEDED(root->CreateStream(
      L"WOleObjectList", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream));
  if (ok) {
    // An empty list skips the write and leaves a stream of zero length.
    ok = list.empty() ||
         SUCCEEDED(stream->Write(list.data(), static_cast<ULONG>(list.size()), nullptr));
    stream->Release();
  }
  ok = ok && SUCCEEDED(root->Commit(STGC_DEFAULT));
  root->Release();
  return ok;
}

bool SetStorageClass(const std::string& path, const wchar_t* name, REFCLSID clsid) {
  IStorage* root = OpenForWrite(path);
  if (!root) return false;
  IStorage* sub = nullptr;
  bool ok = SUCCEEDED(
      root->OpenStorage(name, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub));
  if (ok) {
    // The sub-storage is committed before the root, since a nested commit only reaches its parent.
    ok = SUCCEEDED(WriteClassStg(sub, clsid)) && SUCCEEDED(sub->Commit(STGC_DEFAULT));
    sub->Release();
  }
  ok = ok && SUCCEEDED(root->Commit(STGC_DEFAULT));
  root->Release();
  return ok;
}

bool DestroyStorage(const std::string& path, const wchar_t* name) {
  IStorage* root = OpenForWrite(path);
  if (!root) return false;
  bool ok = SUCCEEDED(root->DestroyElement(name)) && SUCCEEDED(root->Commit(STGC_DEFAULT));
  root->Release();
  return ok;
}

std::vector<unsigned char> ListBytes(DWORD headerSize, DWORD count,
                                     const std::vector<WOleObjectRecord>& records,
                                     DWORD recordSize) {
  // Builds list bytes that may contradict themselves: count is written as given, whatever the
  // number of records. A headerSize of 8 keeps only the size and count, 16 adds four zero bytes,
  // and 5000 yields 12 bytes that still claim 5000.
  std::vector<unsigned char> out(headerSize <= 4096 ? headerSize : 12, 0);
  DWORD header[3] = {headerSize, count, 1};
  memcpy(out.data(), header, headerSize < 12 ? headerSize : 12);
  for (const WOleObjectRecord& r : records) {
    WOleObjectRecord copy = r;
    copy.size = recordSize;
    std::vector<unsigned char> bytes(recordSize, 0);
    // A recordSize below the structure's cuts the record short, a larger one leaves zeros behind
    // it; either way the size field holds recordSize.
    memcpy(bytes.data(), &copy, recordSize < sizeof(copy) ? recordSize : sizeof(copy));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

// Coordinates are relative to the client area; GetPixel gives CLR_INVALID for a point outside the
// clipping region.
COLORREF PixelAt(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

}  // namespace embedtest
