// Helpers of the OLE tests: OLE on the test thread, the tests' automation server registered
// in the prefix, live-object and task-memory counts.
#pragma once
#include <gtest/gtest.h>

#include <vexmol/woleapp.hpp>
#include <vexmol/woleauto.hpp>

#include <string>

#include "vxcalc.hpp"
#include "vxtest.hpp"

namespace oletest {

// OLE started on the calling thread for the scope.
struct OleScope {
  OleScope() : ok(WOleInitialize()) {}
  ~OleScope() {
    if (ok) WOleUnInitialize();
  }
  WBool ok;
};

// Counts the task-memory blocks alive (BSTRs included: the tests run with the BSTR cache off,
// OANOCACHE=1, so every string comes from and goes back to the task allocator). One spy serves
// the whole process and stays registered: COM refuses to revoke a spy while blocks allocated
// under it are alive (the type libraries a server loads stay cached for the process) and goes
// on calling it, so a spy that went with its test would be called after it was freed.
class TaskMemoryCount {
 public:
  TaskMemoryCount();
  LONG Live() const;
  WBool Registered() const;
};
// A test server DLL of this program's folder, loaded and registered while alive.
class ServerDll {
 public:
  explicit ServerDll(const char* name);
  ~ServerDll();
  ServerDll(const ServerDll&) = delete;
  ServerDll& operator=(const ServerDll&) = delete;
  bool Registered() const { return _registered; }
  const std::string& Path() const { return _path; }
  // An export of the DLL; null when it is missing or the DLL did not load.
  template <class Fn>
  Fn Export(const char* name) const {
    if (!_module) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(_module, name)));
  }

 private:
  std::string _path;
  HMODULE _module;
  bool _registered;
};

// The tests' server, registered in the prefix for the test's life and removed afterwards.
class CalcServer {
 public:
  CalcServer();
  WBool Ready() const { return _dll.Registered(); }
  LONG LiveObjects() const { return _live ? _live() : -1; }
  LONG ServerLocks() const { return _locks ? _locks() : -1; }
  VxCalcCall LastCall() const;
  // A new object of the server (one reference), made through COM.
  IDispatch* Create() const;
  std::string Path() const { return _dll.Path(); }

 private:
  ServerDll _dll;
  VxCalcCountFn _live;
  VxCalcCountFn _locks;
  VxCalcLastCallFn _lastCall;
};

// A new Scripting.Dictionary of Wine's (one reference); null when it cannot be made.
IDispatch* NewDictionary();

// OLE, the server and the counts for one test: the objects and task-memory blocks made during
// the test are all gone at its end.
class CalcTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the work once more after a first run has loaded what OLE keeps for the process
  // (a server's type library), so that only the second run counts.
  template <class Work>
  void CountedSecondRun(Work work) {
    work();
    memoryAtStart = memory->Live();
    work();
  }

  OleScope* ole = nullptr;
  CalcServer* server = nullptr;
  TaskMemoryCount* memory = nullptr;
  LONG memoryAtStart = 0;
};

}  // namespace oletest

namespace oletest {

// What a message box showed, read by the thread that answered it.
struct BoxSeen {
  bool found = false;
  std::string caption;
  std::string text;
  bool hasYes = false;
  bool hasOk = false;
  HWND owner = nullptr;
};

// A visible dialog or message box of this process, null when none is up.
HWND FindOwnBox();

// Answers the next message box of this process with the given button (IDOK, IDNO ...) from a
// second thread; Wait() gives what it showed (found false when none came within the time).
class BoxAnswerer {
 public:
  explicit BoxAnswerer(int button, DWORD timeoutMs = 10000);
  ~BoxAnswerer();
  BoxSeen Wait();

 private:
  static DWORD WINAPI Run(LPVOID self);
  int _button;
  DWORD _timeout;
  HANDLE _thread;
  BoxSeen _seen;
  vxtest::ExpectDialogs _expect;
};

}  // namespace oletest
