// A client DLL of the library: its DllMain runs the DLL entry protocol. Loading is refused
// while the environment variable VXTEST_REFUSE_LOAD is "1".
#include <vexmol/wapplication.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wstring.hpp>

#include <cstdlib>

namespace {

volatile LONG g_processAttach = 0;
volatile LONG g_processDynamic = -1;
volatile LONG g_threadAttach = 0;
volatile LONG g_threadDetach = 0;
volatile LONG g_trackersMade = 0;
volatile LONG g_trackersDeleted = 0;
volatile DWORD g_runThreadSeen = 0;

// Trackers made and deleted, by the thread that registered them.
struct ThreadCount {
  DWORD thread;
  LONG made;
  LONG deleted;
};
CRITICAL_SECTION g_countLock;
ThreadCount g_counts[256];
int g_countsUsed = 0;

ThreadCount* CountOf(DWORD thread) {
  for (int i = 0; i < g_countsUsed; ++i)
    if (g_counts[i].thread == thread) return &g_counts[i];
  if (g_countsUsed == 256) return nullptr;
  g_counts[g_countsUsed] = {thread, 0, 0};
  return &g_counts[g_countsUsed++];
}

// Registered for deferred deletion on a thread; counts its deletion.
class Tracker : public WObject {
 public:
  Tracker() : _thread(::GetCurrentThreadId()) {
    InterlockedIncrement(&g_trackersMade);
    ::EnterCriticalSection(&g_countLock);
    if (ThreadCount* c = CountOf(_thread)) ++c->made;
    ::LeaveCriticalSection(&g_countLock);
  }
  ~Tracker() {
    InterlockedIncrement(&g_trackersDeleted);
    ::EnterCriticalSection(&g_countLock);
    if (ThreadCount* c = CountOf(_thread)) ++c->deleted;
    ::LeaveCriticalSection(&g_countLock);
  }

 private:
  DWORD _thread;
};

class Client : public WObject {
 public:
  WBool OnProcessAttach(WObject*, WEventData* data) {
    auto* record = static_cast<WProcessAttachEventData*>(data);
    InterlockedIncrement(&g_processAttach);
    g_processDynamic = record->dynamic ? 1 : 0;
    g_runThreadSeen = ::GetCurrentThreadId();
    char value[8] = {};
    if (::GetEnvironmentVariableA("VXTEST_REFUSE_LOAD", value, sizeof(value)) && value[0] == '1')
      record->result = 0;
    return true;
  }
  // Both thread events leave an object for deferred deletion in the thread's record: it is
  // deleted when the record is freed, so an undeleted tracker is a leaked record.
  WBool OnThreadAttach(WObject*, WEventData*) {
    InterlockedIncrement(&g_threadAttach);
    WApplication::RegisterDeleteObject(new Tracker);
    return true;
  }
  WBool OnThreadDetach(WObject*, WEventData*) {
    InterlockedIncrement(&g_threadDetach);
    WApplication::RegisterDeleteObject(new Tracker);
    return true;
  }
};

WDLLApplication g_application;
Client g_client;

struct InstallHandlers {
  InstallHandlers() {
    ::InitializeCriticalSection(&g_countLock);
    g_application.SetEventHandler(ProcessAttachEvent, &g_client,
                                  W_EVENT_HANDLER(&Client::OnProcessAttach));
    g_application.SetEventHandler(ThreadAttachEvent, &g_client,
                                  W_EVENT_HANDLER(&Client::OnThreadAttach));
    g_application.SetEventHandler(ThreadDetachEvent, &g_client,
                                  W_EVENT_HANDLER(&Client::OnThreadDetach));
  }
} g_installHandlers;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return g_application.EntryPoint(static_cast<unsigned>(reinterpret_cast<UINT_PTR>(instance)),
                                  reason, reserved);
}

// Facts for the tests: 0 process attaches, 1 dynamic flag of the last process attach,
// 2 thread attaches, 3 thread detaches, 4 trackers made, 5 trackers deleted, 6 whether the
// run thread was the attaching thread and the local module is this DLL, 7 whether the
// library's start-up values are in place (module objects, OS type, a string).
extern "C" __declspec(dllexport) LONG VxClientProbe(int what) {
  switch (what) {
    case 0:
      return g_processAttach;
    case 1:
      return g_processDynamic;
    case 2:
      return g_threadAttach;
    case 3:
      return g_threadDetach;
    case 4:
      return g_trackersMade;
    case 5:
      return g_trackersDeleted;
    case 6: {
      HMODULE self = nullptr;
      ::GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&VxClientProbe), &self);
      return g_application.GetLocalModule()->GetHandle() == self && g_runThreadSeen != 0;
    }
    case 7: {
      if (WApplication::GetLibraryModule()->GetHandle() != ::GetModuleHandleA("VXMKORD7.dll"))
        return 1;
      if (WApplication::GetExecutableModule()->GetHandle() != ::GetModuleHandleA(nullptr)) return 2;
      if (WApplication::OSType() != WOSWindowsNT) return 3;
      return 0;
    }
    default:
      return -1;
  }
}

// Trackers of one thread still waiting for deletion, or -1 when the thread made none.
extern "C" __declspec(dllexport) LONG VxClientPending(DWORD thread) {
  ::EnterCriticalSection(&g_countLock);
  LONG pending = -1;
  for (int i = 0; i < g_countsUsed; ++i)
    if (g_counts[i].thread == thread) pending = g_counts[i].made - g_counts[i].deleted;
  ::LeaveCriticalSection(&g_countLock);
  return pending;
}
