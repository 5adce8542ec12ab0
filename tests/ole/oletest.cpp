/*
 * Supplies the OLE tests with leak counting, a registered server DLL and a thread that answers
 * message boxes. A process-wide allocation spy keeps a running number of live task-memory blocks;
 * the fixture notes it after a warm-up call and compares it at teardown, along with the server's
 * own object and lock counts. The DLL wrapper loads and registers first, and the exports looked up
 * from it are valid only while it lives. The box thread polls for a dialog, records what it shows,
 * then posts the chosen button; its record is read after waiting for the thread.
 */
#include "oletest.hpp"

namespace oletest {

namespace {

// Adds one for each successful allocation and takes one off for each free: three allocations and
// two frees leave live at 1. Blocks pass through unchanged, with no header added, so sizes and
// pointers are returned as they came. Resizing leaves the count alone, as a resized block is still
// one block.
class MallocSpy : public IMallocSpy {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMallocSpy)) {
      *out = static_cast<IMallocSpy*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed values: references don't control the lifetime, and releasing never deletes the spy.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP_(SIZE_T) PreAlloc(SIZE_T size) override { return size; }
  STDMETHODIMP_(void*) PostAlloc(void* p) override {
    if (p) InterlockedIncrement(&live);
    return p;
  }
  STDMETHODIMP_(void*) PreFree(void* p, BOOL spyed) override {
    // spyed is false for a block allocated before the spy was registered. It was never added, so
    // taking it off would push the count too low.
    if (p && spyed) InterlockedDecrement(&live);
    return p;
  }
  STDMETHODIMP_(void) PostFree(BOOL) override {}
  STDMETHODIMP_(SIZE_T) PreRealloc(void* p, SIZE_T size, void** out, BOOL) override {
    *out = p;
    return size;
  }
  STDMETHODIMP_(void*) PostRealloc(void* p, BOOL) override { return p; }
  STDMETHODIMP_(void*) PreGetSize(void* p, BOOL) override { return p; }
  STDMETHODIMP_(SIZE_T) PostGetSize(SIZE_T size, BOOL) override { return size; }
  STDMETHODIMP_(void*) PreDidAlloc(void* p, BOOL) override { return p; }
  STDMETHODIMP_(int) PostDidAlloc(void*, BOOL, int actual) override { return actual; }
  STDMETHODIMP_(void) PreHeapMinimize() override {}
  STDMETHODIMP_(void) PostHeapMinimize() override {}

  volatile LONG live = 0;
  bool registered = false;
};

// Registered at first use, never revoked nor freed.
MallocSpy& ProcessSpy() {
  // The static initializer runs once, even with several threads calling. If registration fails the
  // spy still exists, with registered false and a count that stays at 0.
  static MallocSpy* spy = [] {
    MallocSpy* s = new MallocSpy();
    s->registered = SUCCEEDED(CoRegisterMallocSpy(s));
    return s;
  }();
  return *spy;
}

}  // namespace

// Touching the spy here starts the counting before the test allocates anything through OLE.
TaskMemoryCount::TaskMemoryCount() { ProcessSpy(); }
LONG TaskMemoryCount::Live() const { return ProcessSpy().live; }
WBool TaskMemoryCount::Registered() const { return ProcessSpy().registered; }

ServerDll::ServerDll(const char* name)
    : _path(vxtest::SelfFolder() + name), _module(nullptr), _registered(false) {
  _module = LoadLibraryA(_path.c_str());
  if (!_module) return;
  // Export needs _module, so the lookup follows the load. Without a module or the export,
  // _registered stays false and the destructor skips unregistering.
  auto reg = Export<HRESULT(WINAPI*)()>("DllRegisterServer");
  _registered = reg && SUCCEEDED(reg());
}

ServerDll::~ServerDll() {
  // Unregistering calls into the DLL, so it must come before FreeLibrary.
  if (_registered) {
    auto unreg = Export<HRESULT(WINAPI*)()>("DllUnregisterServer");
    if (unreg) unreg();
  }
  // COM holds its own reference to the module while it is loaded there.
  if (_module) FreeLibrary(_module);
}

// _dll is declared first and so is loaded before the exports are fetched from it. A missing count
// export makes its getter return -1, which fails the zero checks in TearDown.
CalcServer::CalcServer()
    : _dll("vxcalc.dll"),
      _live(_dll.Export<VxCalcCountFn>("VxCalcLiveObjects")),
      _locks(_dll.Export<VxCalcCountFn>("VxCalcServerLocks")),
      _lastCall(_dll.Export<VxCalcLastCallFn>("VxCalcLastCall")) {}

VxCalcCall CalcServer::LastCall() const {
  // Zeroed first, so the caller gets an empty record when the export is missing.
  VxCalcCall call = {};
  if (_lastCall) _lastCall(&call);
  return call;
}

IDispatch* CalcServer::Create() const {
  IDispatch* d = nullptr;
  if (FAILED(CoCreateInstance(CLSID_VxCalc, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&d))))
    return nullptr;
  return d;
}

IDispatch* NewDictionary() {
  CLSID clsid;
  IDispatch* d = nullptr;
  if (FAILED(CLSIDFromProgID(L"Scripting.Dictionary", &clsid)) ||
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&d))))
    return nullptr;
  return d;
}

void CalcTest::SetUp() {
  // The spy comes before OLE and the server, so blocks they allocate are counted from the start.
  memory = new TaskMemoryCount();
  ole = new OleScope();
  ASSERT_TRUE(ole->ok);
  server = new CalcServer();
  ASSERT_TRUE(server->Ready()) << "the test server could not be registered";
  // A first call loads and caches what OLE keeps for the process (type library, proxies).
  IDispatch* warm = server->Create();
  ASSERT_NE(warm, nullptr);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(warm->GetTypeInfo(0, 0, &info), S_OK);
  info->Release();
  VARIANT a[2], r;
  VariantInit(&r);
  for (VARIANT& v : a) {
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = 1;
  }
  // Two positional arguments, both the integer 1, and no named ones. Invoke takes arguments in
  // reverse order, which makes no difference with equal values.
  DISPPARAMS params = {a, nullptr, 2, 0};
  ASSERT_EQ(warm->Invoke(VXCALC_ADD, IID_NULL, 0, DISPATCH_METHOD, &params, &r, nullptr, nullptr),
            S_OK);
  warm->Release();
  // Taken after the warm-up object is released, so the baseline holds what stays cached but not
  // that object.
  memoryAtStart = memory->Live();
}

void CalcTest::TearDown() {
  // server is null when OLE didn't start; there is then nothing to compare.
  if (server) {
    EXPECT_EQ(server->LiveObjects(), 0) << "objects of the server are still alive";
    EXPECT_EQ(server->ServerLocks(), 0);
    EXPECT_EQ(memory->Live(), memoryAtStart) << "task-memory blocks (BSTRs) leaked or freed twice";
  }
  // The server unregisters and unloads while OLE is still running, so it goes before the scope
  // that ends OLE.
  delete server;
  delete ole;
  delete memory;
}

}  // namespace oletest

namespace oletest {

namespace {

struct FindBox {
  DWORD process;
  HWND found;
};

// Matches the standard dialog class, so any visible top-level dialog of the process qualifies, not
// just message boxes. Returning FALSE stops the enumeration at the first match.
BOOL CALLBACK FindBoxProc(HWND w, LPARAM p) {
  FindBox* f = reinterpret_cast<FindBox*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[32] = {};
  GetClassNameA(w, cls, sizeof(cls));
  if (pid == f->process && lstrcmpA(cls, "#32770") == 0 && IsWindowVisible(w)) {
    f->found = w;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND FindOwnBox() {
  FindBox f = {GetCurrentProcessId(), nullptr};
  // The result is not checked because EnumWindows also returns FALSE when the callback stops it;
  // found tells whether a box was there.
  EnumWindows(FindBoxProc, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

BoxAnswerer::BoxAnswerer(int button, DWORD timeoutMs)
    : _button(button), _timeout(timeoutMs), _thread(nullptr) {
  // Started in the body, when all members are constructed, including _seen, which the thread
  // fills.
  _thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

BoxAnswerer::~BoxAnswerer() { Wait(); }

DWORD WINAPI BoxAnswerer::Run(LPVOID p) {
  BoxAnswerer* self = static_cast<BoxAnswerer*>(p);
  DWORD start = GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
  // ms.
  while (GetTickCount() - start < self->_timeout) {
    HWND found = FindOwnBox();
    if (found) {
      char buffer[1024] = {};
      GetWindowTextA(found, buffer, sizeof(buffer));
      self->_seen.caption = buffer;
      // Cleared so that a failed text read can't leave the caption in its place.
      buffer[0] = 0;
      GetDlgItemTextA(found, 0xFFFF, buffer, sizeof(buffer));
      self->_seen.text = buffer;
      self->_seen.hasYes = GetDlgItem(found, IDYES) != nullptr;
      self->_seen.hasOk = GetDlgItem(found, IDOK) != nullptr;
      self->_seen.owner = GetWindow(found, GW_OWNER);
      self->_seen.found = true;
      // Posted after everything is recorded, since the box and its controls may vanish once the
      // click is handled. The thread then ends, so one answerer serves one box.
      PostMessageA(found, WM_COMMAND, MAKEWPARAM(self->_button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(found, self->_button)));
      return 0;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);  // poll for the box
  }
  return 1;
}

BoxSeen BoxAnswerer::Wait() {
  if (_thread) {
    // Allows 5 seconds beyond the polling time, 15 seconds by default. Clearing _thread lets a
    // later call, such as the destructor's, return the stored result at once.
    WaitForSingleObject(_thread, _timeout + 5000);
    CloseHandle(_thread);
    _thread = nullptr;
  }
  return _seen;
}

}  // namespace oletest
