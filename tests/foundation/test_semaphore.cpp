/*
 * Tests the critical section, mutex, counting and event semaphores and the scope lock that drives
 * them, often by letting a second thread try what the main thread currently excludes or allows.
 * Kernel events and joins put the threads in order, and long time-outs turn a hang into a failure.
 * The last three tests wait on an event while messages arrive: a message-only window counts WM_APP
 * messages in the PumpState behind g_pump, which points to the running test's state for as long as
 * that window exists.
 */
#include <gtest/gtest.h>
#include <vexmol/wsemaphr.hpp>

#include <string>

#include "vxtest.hpp"

namespace {

// Process id and tick count keep the named objects of parallel and earlier runs apart. Two calls
// within one tick differ only by kind, so each use in a test needs its own kind.
std::string UniqueName(const char* kind) {
  return std::string("vexmol-test-") + kind + "-" + std::to_string(GetCurrentProcessId()) +
         "-" + std::to_string(GetTickCount());
}

// Waits for the thread, fetches its exit code and closes the handle, which must not be used
// afterwards. If the wait runs out, the failure is recorded and the code is STILL_ACTIVE, not a
// result of the thread.
DWORD Join(HANDLE thread) {
  EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  return code;
}

// GetHandleInformation fails for a closed handle and leaves the object's state alone. Ask right
// after the close, since Windows may give the same value to a handle created later.
bool HandleIsOpen(HANDLE h) {
  DWORD flags = 0;
  return GetHandleInformation(h, &flags) != FALSE;
}

// Records the scope lock's calls.
class CountingSemaphore : public WBaseSemaphore {
 public:
  WBool Lock() override {
    ++locks;
    return true;
  }
  WBool Unlock() override {
    ++unlocks;
    return true;
  }
  // Plain integers are enough, because the tests use this class from one thread only.
  int locks = 0, unlocks = 0;
};

}  // namespace

TEST(Semaphore, ClassIdentity) {
  WCriticalSection cs;
  WMutexSemaphore mutex;
  WCountSemaphore count;
  WEventSemaphore event;
  struct {
    WObject* object;
    const char* name;
  } rows[] = {{&cs, "WCriticalSection"},
              {&mutex, "WMutexSemaphore"},
              {&count, "WCountSemaphore"},
              {&event, "WEventSemaphore"}};
  for (auto& row : rows) {
    EXPECT_STREQ(row.object->GetClassNameA(), row.name);
    EXPECT_TRUE(row.object->IsDerivedFrom("WBaseSemaphore")) << row.name;
    EXPECT_TRUE(row.object->IsDerivedFrom("WObject")) << row.name;
    EXPECT_TRUE(row.object->IsInstanceOf(row.name));
  }
  CountingSemaphore counting;
  WSemaphoreLock lock(counting);
  EXPECT_STREQ(lock.GetClassNameA(), "WSemaphoreLock");
}

TEST(Semaphore, ScopeLockCallsLockAndUnlock) {
  CountingSemaphore s;
  {
    // Construction locks and the end of the scope unlocks. Both lock objects work on the same
    // semaphore, so unlocks goes from 0 to 1 at the inner brace and to 2 at the outer one.
    WSemaphoreLock byReference(s);
    EXPECT_EQ(s.locks, 1);
    EXPECT_EQ(s.unlocks, 0);
    {
      WSemaphoreLock byPointer(&s);
      EXPECT_EQ(s.locks, 2);
    }
    EXPECT_EQ(s.unlocks, 1);
  }
  EXPECT_EQ(s.unlocks, 2);
  { WSemaphoreLock none(static_cast<WBaseSemaphore*>(nullptr)); }  // calls nothing
  EXPECT_EQ(s.locks, 2);
  EXPECT_EQ(s.unlocks, 2);
}

TEST(Semaphore, CriticalSectionAcrossThreads) {
  struct Shared {
    WCriticalSection lock;
    volatile long counter = 0;
    long maxInside = 0;
    volatile long inside = 0;
  } shared;
  Shared* s = &shared;
  // None of these updates is atomic, so they come out right only if the lock excludes the other
  // threads. Three threads of 20000 rounds must give exactly 60000, and the highest number inside
  // at once must stay 1.
  auto work = [s]() -> DWORD {
    for (int i = 0; i < 20000; ++i) {
      WSemaphoreLock scope(s->lock);
      long now = ++s->inside;
      if (now > s->maxInside) s->maxInside = now;
      s->counter = s->counter + 1;
      --s->inside;
    }
    return 0;
  };
  HANDLE a = vxtest::StartThread(work);
  HANDLE b = vxtest::StartThread(work);
  HANDLE c = vxtest::StartThread(work);
  Join(a);
  Join(b);
  Join(c);
  EXPECT_EQ(shared.counter, 60000);
  EXPECT_EQ(shared.maxInside, 1);

  // Re-entrant for its owner.
  EXPECT_TRUE(shared.lock.Lock());
  EXPECT_TRUE(shared.lock.Lock());
  EXPECT_TRUE(shared.lock.Unlock());
  EXPECT_TRUE(shared.lock.Unlock());

  _Win32CriticalSection embedded;
  EXPECT_TRUE(embedded.Lock());
  EXPECT_TRUE(embedded.Unlock());
}

TEST(Semaphore, DefaultCriticalSectionExcludesOtherThreads) {
  WCriticalSection& d = WCriticalSection::GetDefaultCriticalSection();
  EXPECT_EQ(&d, &WCriticalSection::GetDefaultCriticalSection());
  ASSERT_TRUE(d.Lock());
  // Set by the thread only after it has passed the lock, which makes its entry visible from here.
  HANDLE entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE t = vxtest::StartThread([entered]() -> DWORD {
    WSemaphoreLock scope(WCriticalSection::GetDefaultCriticalSection());
    SetEvent(entered);
    return 0;
  });
  // Held here, so the other thread cannot have got in yet.
  EXPECT_EQ(WaitForSingleObject(entered, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(d.Unlock());
  EXPECT_EQ(WaitForSingleObject(entered, 30000), WAIT_OBJECT_0);
  Join(t);
  CloseHandle(entered);
}

TEST(Semaphore, WithoutHandleEverythingAnswersFalse) {
  // Default construction leaves these objects without a handle. Each call must then answer false
  // at once, including Lock, which has no time-out argument to end it.
  WMutexSemaphore mutex;
  WCountSemaphore count;
  WEventSemaphore event;
  EXPECT_FALSE(mutex.Acquire(0));
  EXPECT_FALSE(mutex.Release());
  EXPECT_FALSE(mutex.Close());
  EXPECT_FALSE(mutex.Lock());
  EXPECT_FALSE(mutex.Unlock());
  EXPECT_FALSE(count.Acquire(0));
  EXPECT_FALSE(count.Wait(0));
  EXPECT_FALSE(count.Release());
  EXPECT_FALSE(count.Close());
  EXPECT_FALSE(count.Lock());
  EXPECT_FALSE(count.Unlock());
  EXPECT_FALSE(event.Set());
  EXPECT_FALSE(event.Reset());
  EXPECT_FALSE(event.Pulse());
  // The second argument chooses the kind of wait: with false, messages are dispatched meanwhile.
  // Both paths have to cope with a missing handle.
  EXPECT_FALSE(event.Wait(0, true));
  EXPECT_FALSE(event.Wait(0, false));
  EXPECT_FALSE(event.Close());
  EXPECT_FALSE(event.Lock());
  EXPECT_FALSE(event.Unlock());
  // Names that do not exist.
  std::string missing = UniqueName("missing");
  EXPECT_FALSE(mutex.Open(missing.c_str()));
  EXPECT_FALSE(count.Open(missing.c_str()));
  EXPECT_FALSE(event.Open(missing.c_str()));
  EXPECT_FALSE(event.Open(nullptr));
}

TEST(Semaphore, InvalidAdoptedHandlesFail) {
  // A value that refers to no open handle. The objects accept it unchecked, and the failures
  // appear only when it is used.
  HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x0FFFFFF0));
  WEventSemaphore event(bogus, false);
  EXPECT_FALSE(event.Set());
  EXPECT_FALSE(event.Wait(0, true));
  EXPECT_FALSE(event.Wait(0, false));
  EXPECT_TRUE(event.Unlock());  // holds a handle, does nothing
  EXPECT_TRUE(event.Close());   // not owned: nothing closed
  WMutexSemaphore mutex(bogus, true);
  EXPECT_FALSE(mutex.Acquire(0));
  EXPECT_FALSE(mutex.Release());
  EXPECT_FALSE(mutex.Close());  // CloseHandle fails
  EXPECT_FALSE(mutex.Close());  // and the handle is gone
}

TEST(Semaphore, MutexAcrossThreads) {
  std::string name = UniqueName("mutex");
  WMutexSemaphore mutex(name.c_str(), true);  // owned by this thread
  // Create or Open on a mutex that holds one answers false and keeps it.
  EXPECT_FALSE(mutex.Create(UniqueName("other").c_str(), false));
  EXPECT_FALSE(mutex.Open(name.c_str()));
  const char* n = name.c_str();
  // Ownership belongs to a thread, so the attempt has to come from another one; the main thread
  // could acquire its own mutex again. The result is 0 when refused, 1 when acquired and 2 when
  // the name could not be opened.
  DWORD got = Join(vxtest::StartThread([n]() -> DWORD {
    WMutexSemaphore opened;
    if (!opened.Open(n)) return 2;
    return opened.Acquire(0) ? 1 : 0;
  }));
  EXPECT_EQ(got, 0u);  // the original mutex is still owned here
  EXPECT_TRUE(mutex.Release());
  EXPECT_FALSE(mutex.Release());  // not owned any more

  // Another thread holds it until told to let go.
  HANDLE holding = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WMutexSemaphore* m = &mutex;
  // The thread has to unlock by itself, since only the owner may release a mutex. The holding
  // event tells the main thread when the mutex is taken, and letGo ends the hold.
  HANDLE t = vxtest::StartThread([m, holding, letGo]() -> DWORD {
    if (!m->Lock()) return 1;
    SetEvent(holding);
    WaitForSingleObject(letGo, 30000);
    return m->Unlock() ? 0 : 2;
  });
  ASSERT_EQ(WaitForSingleObject(holding, 30000), WAIT_OBJECT_0);
  EXPECT_FALSE(mutex.Acquire(0));
  SetEvent(letGo);
  // This wait may begin before the other thread has unlocked, hence the long time-out.
  EXPECT_TRUE(mutex.Acquire(30000));
  EXPECT_EQ(Join(t), 0u);
  EXPECT_TRUE(mutex.Release());

  // A thread that ends holding it abandons it: the wait answers false, ownership passes.
  EXPECT_EQ(Join(vxtest::StartThread([m]() -> DWORD { return m->Acquire(0) ? 0 : 1; })), 0u);
  EXPECT_FALSE(mutex.Acquire(30000));
  EXPECT_TRUE(mutex.Release());
  EXPECT_TRUE(mutex.Close());
  EXPECT_FALSE(mutex.Close());
  CloseHandle(holding);
  CloseHandle(letGo);
}

// A null name is the common call: an unnamed mutex, owned by this thread when asked.
TEST(Semaphore, NullNameMakesAnUnnamedMutex) {
  for (bool owner : {true, false}) {
    WMutexSemaphore mutex(nullptr, owner);
    WMutexSemaphore* m = &mutex;
    DWORD other = Join(vxtest::StartThread([m]() -> DWORD { return m->Acquire(0) ? 1 : 0; }));
    // An acquiring thread that ends abandons the mutex; the next wait reports that.
    EXPECT_EQ(other, owner ? 0u : 1u) << owner;
    // Only an owner can release. In the first pass that is this thread; in the second it never
    // acquired the mutex, so Release has to fail.
    EXPECT_EQ(mutex.Release(), owner) << owner;
    EXPECT_TRUE(mutex.Close());
  }
}

// The second constructor argument decides who owns the handle. With false, neither Close nor the
// destructor closes it; with true, both do. HandleIsOpen checks the raw handle after each case.
TEST(Semaphore, AdoptedHandlesAndOwnership) {
  HANDLE raw = CreateMutexA(nullptr, FALSE, nullptr);
  ASSERT_NE(raw, nullptr);
  {
    WMutexSemaphore borrowed(raw, false);
    EXPECT_TRUE(borrowed.Acquire(0));
    EXPECT_TRUE(borrowed.Release());
    EXPECT_TRUE(borrowed.Close());
    EXPECT_TRUE(HandleIsOpen(raw));  // not owned: left open
  }
  {
    WMutexSemaphore destroyed(raw, false);
  }
  EXPECT_TRUE(HandleIsOpen(raw));
  {
    WMutexSemaphore owning(raw, true);
  }
  EXPECT_FALSE(HandleIsOpen(raw));  // the destructor closed it

  HANDLE rawEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WEventSemaphore adopted(rawEvent, true);
  EXPECT_TRUE(adopted.Set());
  EXPECT_EQ(WaitForSingleObject(rawEvent, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(adopted.Close());
  EXPECT_FALSE(HandleIsOpen(rawEvent));
  // Reusable after Close.
  EXPECT_TRUE(adopted.Create(nullptr, true, false));
  // Create is refused while a handle is held, so it is the Close above that made reuse possible.
  EXPECT_FALSE(adopted.Create(nullptr, true, false));
}

TEST(Semaphore, CountingSemaphoreAcrossThreads) {
  std::string name = UniqueName("count");
  WCountSemaphore count(name.c_str(), 0, 2);
  EXPECT_FALSE(count.Acquire(0));
  EXPECT_FALSE(count.Create(nullptr, 1, 1));  // already holds one

  const char* n = name.c_str();
  // Release and Unlock each add one through a second handle to the same named semaphore, taking
  // the count from 0 to its maximum of 2. Exit codes 1 to 3 tell which step failed.
  EXPECT_EQ(Join(vxtest::StartThread([n]() -> DWORD {
              WCountSemaphore opened;
              if (!opened.Open(n)) return 1;
              if (!opened.Release()) return 2;
              return opened.Unlock() ? 0 : 3;  // count 2
            })),
            0u);
  EXPECT_FALSE(count.Release());  // above the maximum
  // Wait and Lock take one each, from 2 down to 0, so the Acquire after them finds nothing.
  EXPECT_TRUE(count.Wait(0));
  EXPECT_TRUE(count.Lock());
  EXPECT_FALSE(count.Acquire(0));

  HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WCountSemaphore* c = &count;
  HANDLE t = vxtest::StartThread([c, started]() -> DWORD {
    SetEvent(started);
    return c->Acquire(30000) ? 0 : 1;  // released by the main thread
  });
  WaitForSingleObject(started, 30000);
  // The thread has started but may not be waiting yet. Either order works, because the count keeps
  // the release until somebody takes it. The thread takes it, which is why the count is 0 again
  // below.
  EXPECT_TRUE(count.Release());
  EXPECT_EQ(Join(t), 0u);
  EXPECT_FALSE(count.Acquire(0));
  CloseHandle(started);
}

TEST(Semaphore, EventAcrossThreads) {
  WEventSemaphore manual(nullptr, true, true);  // not signalled, manual reset
  EXPECT_FALSE(manual.Wait(0, true));
  WEventSemaphore* e = &manual;
  HANDLE t = vxtest::StartThread([e]() -> DWORD { return e->Set() ? 0 : 1; });
  // There is no time-out, so this returns only because Set on the other thread signals the event,
  // whether before or during the wait.
  EXPECT_TRUE(manual.Wait(INFINITE, true));
  EXPECT_EQ(Join(t), 0u);
  EXPECT_TRUE(manual.Wait(0, true));  // stays signalled
  EXPECT_TRUE(manual.Lock());
  EXPECT_TRUE(manual.Unlock());
  EXPECT_TRUE(manual.Reset());
  EXPECT_FALSE(manual.Wait(0, true));
  EXPECT_TRUE(manual.Pulse());  // nobody waits: stays reset
  EXPECT_FALSE(manual.Wait(0, true));

  WEventSemaphore automatic(nullptr, false, false);  // signalled, auto reset
  // The first successful wait consumes the signal of an auto-reset event, so the second finds it
  // reset.
  EXPECT_TRUE(automatic.Wait(0, true));
  EXPECT_FALSE(automatic.Wait(0, true));

  std::string name = UniqueName("event");
  WEventSemaphore named(name.c_str(), true, true);
  const char* n = name.c_str();
  EXPECT_EQ(Join(vxtest::StartThread([n]() -> DWORD {
              WEventSemaphore opened;
              if (!opened.Open(n)) return 1;
              if (opened.Open(n)) return 2;  // already holds one
              return opened.Set() ? 0 : 3;
            })),
            0u);
  // The signal came through the other thread's handle to the same name. The dispatching wait must
  // notice it even though no message arrives.
  EXPECT_TRUE(named.Wait(0, false));
}

namespace {

// What PumpProc records and obeys. It counts messages in received, signals reached when the count
// equals stopAt, and posts a new message for each one handled while repost is set. The count is
// raised before the comparison, so a stopAt of 0 signals nothing.
struct PumpState {
  int received = 0;
  int stopAt = 0;
  HANDLE reached = nullptr;
  // Volatile because the watchdog thread may clear it while the window procedure keeps reading it.
  volatile bool repost = false;
};
// The window procedure has no parameter for test data, so the running test publishes its state
// here. While this is null, WM_APP goes to DefWindowProcA.
PumpState* g_pump = nullptr;

LRESULT CALLBACK PumpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP && g_pump) {
    ++g_pump->received;
    if (g_pump->received == g_pump->stopAt) SetEvent(g_pump->reached);
    if (g_pump->repost) PostMessageA(window, WM_APP, 0, 0);  // a flow that never ends
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Creates an invisible message-only window owned by the calling thread, which is therefore the
// thread that has to dispatch its messages. Registration fails from the second call on, as the
// class already exists in the process; the window can still be created from it.
HWND MakePumpWindow() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PumpProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "VexmolTestPumpWindow";
  RegisterClassA(&wc);
  return CreateWindowA("VexmolTestPumpWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                       wc.hInstance, nullptr);
}

// Removes what is waiting in this thread's queue without dispatching it, a pending quit included,
// so leftovers cannot disturb what follows.
void DrainQueue() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace

TEST(Semaphore, DispatchingWaitDeliversMessagesUntilSignalled) {
  PumpState state;
  state.stopAt = 3;
  state.reached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_pump = &state;
  HWND window = MakePumpWindow();
  ASSERT_NE(window, nullptr);
  WEventSemaphore done(nullptr, true, true);
  for (int i = 0; i < 3; ++i) PostMessageA(window, WM_APP, 0, 0);
  // Set only once this thread has dispatched all three messages.
  WEventSemaphore* d = &done;
  HANDLE reached = state.reached;
  HANDLE t = vxtest::StartThread([d, reached]() -> DWORD {
    if (WaitForSingleObject(reached, 30000) != WAIT_OBJECT_0) return 1;
    return d->Set() ? 0 : 2;
  });
  // The time-out is longer than the helper's 30000. If no message were dispatched, the helper
  // would give up first and return 1, and this wait would then end with false instead of hanging.
  EXPECT_TRUE(done.Wait(60000, false));
  EXPECT_EQ(state.received, 3);
  EXPECT_EQ(Join(t), 0u);
  EXPECT_TRUE(done.Wait(0, false));  // already signalled
  EXPECT_TRUE(done.Wait(INFINITE, false));
  DestroyWindow(window);
  g_pump = nullptr;
  CloseHandle(state.reached);
}

TEST(Semaphore, DispatchingWaitLeavesQuitForTheCaller) {
  PumpState state;
  g_pump = &state;
  HWND window = MakePumpWindow();
  ASSERT_NE(window, nullptr);
  // A quit message left from earlier would end the wait below too soon.
  DrainQueue();
  WEventSemaphore never(nullptr, true, true);
  PostMessageA(window, WM_APP, 0, 0);
  // Windows delivers WM_QUIT only when no posted messages are left, so the WM_APP above is handled
  // first.
  PostQuitMessage(7);
  // Nobody sets this event, so false comes either from the quit or from the time-out. The checks
  // below show that the quit is still there to be found.
  EXPECT_FALSE(never.Wait(60000, false));
  EXPECT_EQ(state.received, 1);  // dispatched before the quit
  MSG m = {};
  // The quit must still be in the queue with its exit code, otherwise the caller's own message
  // loop would never learn that it should end.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 7u);
  DestroyWindow(window);
  g_pump = nullptr;
}

TEST(Semaphore, DispatchingWaitTimesOutDespiteSteadyMessages) {
  PumpState state;
  state.repost = true;
  g_pump = &state;
  HWND window = MakePumpWindow();
  ASSERT_NE(window, nullptr);
  WEventSemaphore never(nullptr, true, true);
  // A watchdog stops the flow and signals the event long after the time-out: a wait that
  // kept restarting its time-out, or never left its batch, would end only then, answering
  // true.
  WEventSemaphore* e = &never;
  PumpState* p = &state;
  HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE watchdog = vxtest::StartThread([e, p, stop]() -> DWORD {
    // In a normal run stop is set first, and the watchdog ends without touching anything.
    if (WaitForSingleObject(stop, 30000) == WAIT_TIMEOUT) {
      p->repost = false;
      e->Set();
    }
    return 0;
  });
  // One message is enough to start the flow, since PumpProc posts the next one each time.
  PostMessageA(window, WM_APP, 0, 0);
  EXPECT_FALSE(never.Wait(300, false));
  // More than one shows that the reposted messages were being dispatched while the time-out ran.
  EXPECT_GT(state.received, 1);
  SetEvent(stop);
  // The watchdog holds pointers to state and never, so it has to finish before they go out of
  // scope.
  Join(watchdog);
  CloseHandle(stop);
  state.repost = false;
  DestroyWindow(window);
  DrainQueue();
  g_pump = nullptr;
}
