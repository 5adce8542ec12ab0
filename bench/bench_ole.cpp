// Automation calls to the tests' server through WOleDispatchHelper, by id and by name, against
// raw IDispatch::Invoke (and GetIDsOfNames) doing the same work, in one run on a fresh thread.
#include <cstdio>
#include <functional>
#include <string>
#include <vexmol/woleapp.hpp>
#include <vexmol/woleauto.hpp>

#include "../tests/ole/server/vxcalc.hpp"
#include "vxbench.hpp"

namespace {

const CLSID calcClass = {
    0x5C7E2A10, 0x93B4, 0x4F6E, {0x8D, 0x21, 0x7A, 0x0F, 0x4B, 0x6C, 0x3E, 0x03}};

typedef HRESULT(WINAPI* RegisterFn)();

// Setup comes first, then three timed comparisons, then teardown. Returns 1 if setup fails;
// otherwise vxbench::Exit() decides, giving 1 once a Ran check has failed.
int Run() {
  char path[MAX_PATH];
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  // Keeps everything up to and including the last separator: "C:\b\x.exe" gives "C:\b\". With no
  // separator, npos + 1 wraps to 0 and the folder is empty.
  folder = folder.substr(0, folder.find_last_of("\\/") + 1);
  HMODULE server = ::LoadLibraryA((folder + "vxcalc.dll").c_str());
  RegisterFn reg = server ? reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(
                                ::GetProcAddress(server, "DllRegisterServer")))
                          : nullptr;
  RegisterFn unreg = server ? reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(
                                  ::GetProcAddress(server, "DllUnregisterServer")))
                            : nullptr;
  // The tests short-circuit in order, so reg() is called only when both exports were found, and
  // OLE is initialised before CoCreateInstance needs it.
  if (!reg || !unreg || FAILED(reg()) || !WOleInitialize()) {
    std::printf("the tests' automation server (vxcalc.dll) could not be registered\n");
    return 1;
  }
  IDispatch* raw = nullptr;
  if (FAILED(::CoCreateInstance(calcClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&raw)))) {
    std::printf("the server's object could not be made\n");
    unreg();
    return 1;
  }
  // With this extra reference the helper can give one up and still leave the one that
  // raw->Release() drops at the end.
  raw->AddRef();
  WOleDispatchHelper helper(static_cast<const _wWPIDispatch*>(raw), true, true);

  const int n = 100000;
  long rawSum = 0, libSum = 0, libCalls = 0;
  WVarType types[2] = {VT_I4, VT_I4};
  auto rawCall = [&](int i) {
    VARIANTARG args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    // DISPPARAMS holds arguments last to first, so args[1] is the first parameter and args[0] the
    // second: i = 258 calls Add(2, 1).
    args[1].vt = VT_I4;
    args[1].lVal = i & 0xFF;
    args[0].vt = VT_I4;
    args[0].lVal = 1;
    DISPPARAMS params = {args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO e = {};
    UINT err = 0;
    raw->Invoke(VXCALC_ADD, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &e,
                &err);
    rawSum += result.lVal;
    VariantClear(&result);
  };
  auto libraryById = [&](int i) {
    long sum = 0;
    if (helper.Method(VXCALC_ADD, 2, types, VT_I4, &sum, static_cast<long>(i & 0xFF), 1L))
      ++libCalls;
    libSum += sum;
  };
  // Looked up once, outside the timed loop, so libraryByCachedName pays for the call alone.
  WMemberID cached = DISPID_UNKNOWN;
  helper.IDofName(WString("Add"), cached);
  auto libraryByCachedName = [&](int i) {
    long sum = 0;
    if (helper.Method(cached, 2, types, VT_I4, &sum, static_cast<long>(i & 0xFF), 1L)) ++libCalls;
    libSum += sum;
  };
  WString name("Add");
  auto libraryByName = [&](int i) {
    WMemberID id = DISPID_UNKNOWN;
    long sum = 0;
    if (helper.IDofName(name, id) &&
        helper.Method(id, 2, types, VT_I4, &sum, static_cast<long>(i & 0xFF), 1L))
      ++libCalls;
    libSum += sum;
  };
  // The id found here is not passed on: rawCall invokes by VXCALC_ADD, so each pass costs one
  // lookup plus one invoke.
  auto rawByName = [&](int i) {
    LPOLESTR names[1] = {const_cast<LPOLESTR>(L"Add")};
    DISPID id = DISPID_UNKNOWN;
    raw->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    rawCall(i);
  };
  // What n calls of Add(i & 0xFF, 1) answer together.
  long expected = 0;
  // For n = 100000 this is 12,842,320, which fits the 32-bit long of Windows.
  for (int i = 0; i < n; ++i) expected += (i & 0xFF) + 1;

  struct Row {
    const char* what;
    // Both sides go through std::function, so its call overhead falls on each alike. The lambdas
    // capture by reference, so these copies still update the counters above.
    std::function<void(int)> library;
    std::function<void(int)> raw;
    double goal;
  } rows[] = {
      {"automation call by id", libraryById, rawCall, 1.10},
      {"automation call by name, id looked up once", libraryByCachedName, rawCall, 1.10},
      {"automation call by name looked up each call", libraryByName, rawByName, 1.05},
  };
  for (const Row& row : rows) {
    // Interleaved rounds, the best of each side: the machine is shared.
    vxbench::Pair best = {1e30, 1e30};
    bool ran = true;
    for (int round = 0; round < 9 && ran; ++round) {
      // Reset each round, because the checks below expect the totals of exactly n calls per side.
      rawSum = libSum = libCalls = 0;
      double a = vxbench::NanosEach(n, row.library);
      double b = vxbench::NanosEach(n, row.raw);
      // The first mismatch prints a failure, skips the remaining checks and ends the rounds, so no
      // ratio is printed for this row.
      ran = vxbench::Ran(row.what, libCalls, n) && vxbench::Ran(row.what, libSum, expected) &&
            vxbench::Ran(row.what, rawSum, expected);
      if (a < best.library) best.library = a;
      if (b < best.raw) best.raw = b;
    }
    if (ran) vxbench::Ratio(row.what, best.library, best.raw, row.goal);
  }
  // The helper and the raw pointer let go of the object before OLE is shut down.
  helper.Destroy();
  raw->Release();
  WOleUnInitialize();
  unreg();
  return vxbench::Exit();
}

DWORD WINAPI Thread(LPVOID) { return static_cast<DWORD>(Run()); }

}  // namespace

int main() {
  // A fresh thread: nothing of the library has touched it.
  HANDLE t = ::CreateThread(nullptr, 0, Thread, nullptr, 0, nullptr);
  ::WaitForSingleObject(t, INFINITE);
  // Stays 1 if the thread could not be created or its exit code read, so that counts as failure.
  DWORD code = 1;
  ::GetExitCodeThread(t, &code);
  ::CloseHandle(t);
  return static_cast<int>(code);
}
