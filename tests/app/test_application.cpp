#include <gtest/gtest.h>
#include <vexmol/wapplication.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wthread.hpp>

#include <string>

#include "vxtest.hpp"

// ---- the global application object ----------------------------------------------------------

TEST(ApplicationObject, GlobalObjectRules) {
  ASSERT_EQ(WApplication::GetApplicationObject(), nullptr);
  auto* plain = new WApplication;
  EXPECT_EQ(WApplication::GetApplicationObject(), plain);
  auto* exe = new WExeApplication;  // always takes over
  EXPECT_EQ(WApplication::GetApplicationObject(), exe);
  auto* dll = new WDLLApplication;  // only when none is set
  auto* second = new WApplication;
  EXPECT_EQ(WApplication::GetApplicationObject(), exe);
  delete dll;  // not the global object: nothing changes
  delete plain;
  EXPECT_EQ(WApplication::GetApplicationObject(), exe);
  delete exe;
  EXPECT_EQ(WApplication::GetApplicationObject(), nullptr);
  EXPECT_TRUE(WApplication::SetApplicationObject(second));
  EXPECT_EQ(WApplication::GetApplicationObject(), second);
  delete second;
  EXPECT_EQ(WApplication::GetApplicationObject(), nullptr);
  EXPECT_TRUE(WApplication::SetApplicationObject(nullptr));

  WExeApplication a;
  EXPECT_STREQ(a.GetClassNameA(), "WExeApplication");
  EXPECT_TRUE(a.IsDerivedFrom("WApplication"));
  EXPECT_TRUE(a.IsDerivedFrom("WEventGenerator"));
  EXPECT_FALSE(a.IsDerivedFrom("WDLLApplication"));
  // Before any entry point the local module is the executable's.
  EXPECT_EQ(a.GetLocalModule()->GetHandle(), GetModuleHandleA(nullptr));
}

// ---- the executable entry protocol, run as a client program would -------------------------

namespace {

// A client program's handlers, in the form a program writes them.
class ClientProgram : public WObject {
 public:
  explicit ClientProgram(WExeApplication* application) : app(application) {
    app->SetEventHandler(StartEvent, this, W_EVENT_HANDLER(&ClientProgram::OnStart));
    app->SetEventHandler(EndEvent, this, W_EVENT_HANDLER(&ClientProgram::OnEnd));
  }
  void HandleRun() { app->SetEventHandler(RunEvent, this, W_EVENT_HANDLER(&ClientProgram::OnRun)); }

  WBool OnStart(WObject*, WEventData* data) {
    order += 'S';
    if (data != &app->eventData) order += '!';
    if (app->GetLocalModule()->GetHandle() != GetModuleHandleA(nullptr)) order += 'm';
    if (WGetPerThreadData() == nullptr) order += 'p';
    if (cancel) {
      app->cancelStart = true;
      app->exitCode = 77;
    }
    return true;
  }
  WBool OnRun(WObject*, WEventData*) {
    order += 'R';
    if (quitFromThread) {
      // The run thread needs a message queue before another thread can post to it.
      MSG peek;
      PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE);
      CloseHandle(CreateThread(nullptr, 0, QuitFromOtherThread, app, 0, nullptr));
    } else {
      quitTimer = SetTimer(nullptr, 0, 10, QuitFromTimer);
    }
    WMessage last;
    if (!WCurrentThread::ProcessMessages(&last) || last.message != WM_QUIT) order += 'q';
    // The code travels only in WM_QUIT: the program stores it.
    app->exitCode = static_cast<WLong>(last.wParam);
    return true;
  }
  WBool OnEnd(WObject*, WEventData*) {
    order += 'E';
    return true;
  }

  static void CALLBACK QuitFromTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    WApplication::GetApplicationObject()->Quit(0x12345);
  }
  static DWORD WINAPI QuitFromOtherThread(LPVOID p) {
    static_cast<WApplication*>(p)->Quit(0x4321);
    return 0;
  }

  WExeApplication* app;
  std::string order;
  bool cancel = false;
  bool quitFromThread = false;
  UINT_PTR quitTimer = 0;
};

unsigned Instance() {
  return static_cast<unsigned>(reinterpret_cast<UINT_PTR>(GetModuleHandleA(nullptr)));
}

// The program's entry: the answer of EntryPoint becomes the process exit code. A wrong order
// of events turns it into a code the test does not expect.
int RunClient(bool handleRun, bool cancel, bool quitFromThread) {
  WExeApplication application;
  ClientProgram program(&application);
  if (handleRun) program.HandleRun();
  program.cancel = cancel;
  program.quitFromThread = quitFromThread;
  WLong code = application.EntryPoint(Instance(), 0, GetCommandLineA(), SW_SHOWNORMAL);
  // The run thread's record is freed by Uninitialize.
  std::string expected = cancel || !handleRun ? "SE" : "SRE";
  if (program.order != expected) return 1000 + static_cast<int>(program.order.size());
  return static_cast<int>(code);
}

}  // namespace

VXTEST_CHILD(EntryRunsTheLoopUntilQuit) { return RunClient(true, false, false); }
VXTEST_CHILD(EntryQuitFromAnotherThread) { return RunClient(true, false, true); }
VXTEST_CHILD(EntryCancelledStart) { return RunClient(true, true, false); }
VXTEST_CHILD(EntryWithoutRunHandler) { return RunClient(false, false, false); }

TEST(ExeEntryProtocol, ExitCodeOfTheProgramsLoopReachesTheProcess) {
  struct Case {
    const char* child;
    DWORD code;
  } cases[] = {
      {"EntryRunsTheLoopUntilQuit", 0x12345},
      {"EntryQuitFromAnotherThread", 0x4321},
      {"EntryCancelledStart", 77},  // Run skipped, End still raised
      {"EntryWithoutRunHandler", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(vxtest::RunChild(c.child), c.code) << c.child;
}

TEST(ExeEntryProtocol, UninitializeFreesTheRunThreadsRecord) {
  WExeApplication application;
  VexmolPerThreadData* during = nullptr;
  struct Peek : WObject {
    VexmolPerThreadData** out;
    WBool OnStart(WObject*, WEventData*) {
      *out = WGetPerThreadData();
      (*out)->nextCommandID = 321;
      return false;
    }
  } peek;
  peek.out = &during;
  application.SetEventHandler(StartEvent, &peek, W_EVENT_HANDLER(&Peek::OnStart));
  EXPECT_EQ(application.EntryPoint(Instance(), 0, "", SW_HIDE), 0);
  ASSERT_NE(during, nullptr);
  // A fresh record: the one used during the run was freed.
  EXPECT_EQ(WGetPerThreadData()->nextCommandID, 100);
}

TEST(ExeEntryProtocol, QuitPostsToTheRunThreadOnly) {
  WExeApplication application;
  MSG msg;
  application.Quit(5);  // never ran: no run thread, nothing posted
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  struct Starter : WObject {
    WBool OnRun(WObject* source, WEventData*) {
      static_cast<WApplication*>(source)->Quit(5);
      return true;
    }
  } starter;
  application.SetEventHandler(RunEvent, &starter, W_EVENT_HANDLER(&Starter::OnRun));
  application.Run();
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_EQ(application.exitCode, 0);  // Quit does not store the code
}

// ---- deferred deletion -----------------------------------------------------------------------

namespace {
class Doomed : public WObject {
 public:
  explicit Doomed(int* deletions) : deletions(deletions) {}
  ~Doomed() override { ++*deletions; }
  int* deletions;
};

class Closer : public WEventGenerator {
 public:
  WBool OnClick(WObject*, WEventData*) {
    firstRegister = WApplication::RegisterDeleteObject(doomed);
    secondRegister = WApplication::RegisterDeleteObject(doomed);
    WApplication::ForceDelete();  // inside the dispatch that registered it: deletes nothing
    deletedInside = *doomed->deletions;
    // A nested dispatch ending does not end the outer one.
    CallEventHandler(UserEvent, this);
    WApplication::ForceDelete();
    deletedAfterNested = *doomed->deletions;
    return true;
  }
  WBool OnUser(WObject*, WEventData*) { return true; }
  Doomed* doomed = nullptr;
  bool firstRegister = false, secondRegister = true;
  int deletedInside = -1, deletedAfterNested = -1;
};
}  // namespace

TEST(DeferredDeletion, WaitsWhileTheRegisteringDispatchRuns) {
  int deletions = 0;
  Closer closer;
  closer.doomed = new Doomed(&deletions);
  closer.SetEventHandler(ClickEvent, &closer, W_EVENT_HANDLER(&Closer::OnClick));
  closer.SetEventHandler(UserEvent, &closer, W_EVENT_HANDLER(&Closer::OnUser));
  EXPECT_TRUE(closer.CallEventHandler(ClickEvent, &closer));
  EXPECT_TRUE(closer.firstRegister);
  EXPECT_FALSE(closer.secondRegister);  // the list holds each object once
  EXPECT_EQ(closer.deletedInside, 0);
  EXPECT_EQ(closer.deletedAfterNested, 0);
  EXPECT_EQ(deletions, 0);
  EXPECT_FALSE(WGetPerThreadData()->deletionPending);  // cleared when the dispatch ended
  WApplication::ForceDelete();
  EXPECT_EQ(deletions, 1);
  WApplication::ForceDelete();
  EXPECT_EQ(deletions, 1);  // deleted once

  // Registered outside any dispatch, the next ForceDelete deletes it.
  EXPECT_TRUE(WApplication::RegisterDeleteObject(new Doomed(&deletions)));
  WApplication::ForceDelete();
  EXPECT_EQ(deletions, 2);
}

// ---- the DLL entry protocol ------------------------------------------------------------------

namespace {
typedef LONG (*ProbeProc)(int);
typedef LONG (*PendingProc)(DWORD);

struct ClientDll {
  HMODULE module = nullptr;
  ProbeProc probe = nullptr;
  PendingProc pending = nullptr;
  bool Load() {
    module = LoadLibraryA("vxappclient.dll");
    if (module) {
      probe = reinterpret_cast<ProbeProc>(GetProcAddress(module, "VxClientProbe"));
      pending = reinterpret_cast<PendingProc>(GetProcAddress(module, "VxClientPending"));
    }
    return module && probe && pending;
  }
  ~ClientDll() {
    if (module) FreeLibrary(module);
  }
};

DWORD WINAPI DoNothing(LPVOID) { return 0; }
}  // namespace

TEST(DllEntryProtocol, AttachHandlerRefusesTheLoad) {
  SetEnvironmentVariableA("VXTEST_REFUSE_LOAD", "1");
  SetLastError(0);
  HMODULE refused = LoadLibraryA("vxappclient.dll");
  DWORD error = GetLastError();
  SetEnvironmentVariableA("VXTEST_REFUSE_LOAD", nullptr);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(GetModuleHandleA("vxappclient.dll"), nullptr);

  ClientDll dll;
  ASSERT_TRUE(dll.Load());
  EXPECT_EQ(dll.probe(0), 1);
  EXPECT_EQ(dll.probe(1), 1);  // loaded dynamically: the reserved argument was null
  EXPECT_EQ(dll.probe(6), 1);  // run thread and local module set by the entry
}

TEST(DllEntryProtocol, ThreadEventsLeaveNoRecordBehind) {
  ClientDll dll;
  ASSERT_TRUE(dll.Load());
  LONG attachesBefore = dll.probe(2);
  LONG detachesBefore = dll.probe(3);
  for (int i = 0; i < 3; ++i) {
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, DoNothing, nullptr, 0, &id);
    ASSERT_EQ(WaitForSingleObject(t, 30000), WAIT_OBJECT_0);
    CloseHandle(t);
    // The thread's handlers left a deferred object in its record at attach and at detach;
    // both are deleted once the thread has ended, so the record was freed.
    EXPECT_EQ(dll.pending(id), 0) << "thread " << i;
  }
  EXPECT_GE(dll.probe(2) - attachesBefore, 3);
  EXPECT_GE(dll.probe(3) - detachesBefore, 3);
}

TEST(DllEntryProtocol, UnloadingTheLibraryInAChildRunsTheReverseOrder) {
  // The loader links nothing of the library: FreeLibrary of the client DLL unmaps both, and
  // a second load builds everything again.
  EXPECT_EQ(vxtest::RunProgram("\"" + vxtest::SelfFolder() + "test-app-loader.exe\""), 0u);
}
