/*
 * Exercises thread values end to end: starts of functions and object members, suspended starts,
 * shared handles, priorities, posted messages, dispatching waits, the calling thread's own state,
 * and starts that have to fail. The usual shape is to create a thread, meet it through
 * manual-reset events, join it with a bounded wait and compare its exit code or the fields it
 * wrote into memory the test owns. A thread parked on a gate event needs that event set before the
 * join, or the wait runs out. Checks that need a debugger or another Windows version run the test
 * program again as a child process, whose exit code carries the verdict.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <vexmol/wapplication.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wthread.hpp>
#include <vexmol/wtimer.hpp>
#include <vexmol/wtrace.hpp>

#include "apptest.hpp"

namespace {

const DWORD kBound = 20000;  // upper bound of every wait; never reached when things work

// A nonzero answer can be told apart from the 0 that GetExitCode gives for a value without a
// thread.
unsigned long AnswerSeven(void*) { return 7; }

// The flag belongs to the starter and has to stay valid until the thread has ended.
unsigned long SetFlag(void* p) {
  InterlockedExchange(static_cast<volatile LONG*>(p), 1);
  return 0;
}

// The wait has no bound, so a thread started with this ends when its event is set or when it is
// terminated. Exit code 1 shows that it left by returning.
unsigned long WaitForEvent(void* p) {
  WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
  return 1;
}

// Counts its deletion; left for deferred deletion in a thread's record, it is deleted when
// that record is freed.
class Tracker : public WObject {
 public:
  explicit Tracker(volatile LONG* deleted) : _deleted(deleted) {}
  // Runs on the ending thread while the counter belongs to the test. Counting instead of setting a
  // flag would also show a double deletion, as 2.
  ~Tracker() override { InterlockedIncrement(_deleted); }

 private:
  volatile LONG* _deleted;
};

// What a started thread saw of its own state.
struct Seen {
  // Kept for comparing addresses. After the thread has ended the record is freed, so the pointer
  // must not be followed then.
  VexmolPerThreadData* record = nullptr;
  DWORD id = 0;
  HANDLE recordHandle = nullptr;
  DWORD recordThreadID = 0;
  HANDLE assignedHandle = nullptr;
  std::string name;
  int ticks = 0;
  bool quitSeen = false;
  // Starts at -1 so that a thread that never got as far as reading its table cannot pass for one
  // that ended with an empty table.
  int timersAtEnd = -1;
  void* userData = nullptr;
  volatile LONG deleted = 0;
  // One event for each thread, set by it once its loop has ended; the release event below is a
  // single one shared by all of them.
  HANDLE looped = nullptr;
  HANDLE release = nullptr;
};

// A thread with a loop of its own: a count-limited timer posts WM_QUIT after its last tick.
class Worker : public WObject {
 public:
  // Notes what the thread sees of its own record, runs a message loop until the timer's last tick
  // posts the quit, then parks on the release event. The quit code becomes the exit code. If the
  // timer does not start, the early return leaves the looped event unset, and the test's joint
  // wait fails at its bound.
  unsigned long Run(void* p) {
    Seen* seen = static_cast<Seen*>(p);
    seen->record = WGetPerThreadData();
    seen->id = GetCurrentThreadId();
    seen->recordHandle = seen->record->thread.GetHandle();
    seen->recordThreadID = seen->record->thread.GetID();
    WThread self;
    // Assigning the current-thread object to a plain value takes over the reference kept in the
    // record, so the handle is a real one. The system's pseudo handle would mean whichever thread
    // happens to use it.
    self = WCurrentThread();
    seen->assignedHandle = self.GetHandle();
    seen->name = WCurrentThread::GetName().GetAnsiText();
    WCurrentThread::SetUserData(seen);
    seen->userData = WCurrentThread::GetUserData();
    WApplication::RegisterDeleteObject(new Tracker(&seen->deleted));

    WTimer timer;
    // Has to be set before the loop runs, since OnTimer reaches the results through this pointer
    // alone. Ticks are dispatched by this thread's own loop, so the counter needs no lock.
    _seen = seen;
    timer.SetEventHandler(TimerEvent, this, W_EVENT_HANDLER(&Worker::OnTimer));
    if (!timer.Start(10, 3)) return 100;
    WMessage last;
    seen->quitSeen = WCurrentThread::ProcessMessages(&last) && last.message == WM_QUIT;
    // Read while the timer object still exists: the expected 0 comes from the last counted tick
    // removing the entry and not from the timer's destructor.
    seen->timersAtEnd = seen->record->timers.GetCount();
    // Every record stays alive until all threads have looped, so they can be told apart.
    SetEvent(seen->looped);
    WaitForSingleObject(seen->release, INFINITE);
    return static_cast<unsigned long>(last.wParam);
  }
  WBool OnTimer(WObject*, WEventData*) {
    // The increment comes first, so the third tick posts 40 + 3 = 43, the exit code the test
    // expects.
    if (++_seen->ticks == 3) WCurrentThread::PostQuitMessage(40 + _seen->ticks);
    return true;
  }

 private:
  Seen* _seen = nullptr;
};

// The system refuses to give flags for a closed handle. The answer is good just for the moment,
// because a handle opened later can get the same value; ask right after the step that should have
// closed it.
bool HandleOpen(HANDLE h) {
  DWORD flags = 0;
  return GetHandleInformation(h, &flags) != FALSE;
}

}  // namespace

// ---- starting threads -------------------------------------------------------------------------

TEST(Thread, ClassIdentity) {
  WThread thread;
  WCurrentThread current;
  EXPECT_STREQ(thread.GetClassNameA(), "WThread");
  EXPECT_STREQ(current.GetClassNameA(), "WCurrentThread");
  EXPECT_TRUE(thread.IsDerivedFrom("WThreadBase"));
  EXPECT_TRUE(current.IsDerivedFrom(WThreadBase::ClassID()));
  EXPECT_TRUE(current.IsDerivedFrom(WObject::ClassID()));
  // The two classes are siblings under WThreadBase, so neither counts as the other.
  EXPECT_FALSE(thread.IsDerivedFrom("WCurrentThread"));
}

TEST(Thread, PlainFunctionRunsAndItsAnswerIsTheExitCode) {
  WThread thread;
  ASSERT_TRUE(thread.Create(AnswerSeven));
  EXPECT_NE(thread.GetHandle(), nullptr);
  EXPECT_NE(thread.GetID(), 0u);
  EXPECT_NE(thread.GetID(), GetCurrentThreadId());
  // The second argument picks the kind of wait: true blocks, false keeps serving the waiting
  // thread's messages.
  ASSERT_TRUE(thread.Wait(kBound, true));
  EXPECT_EQ(thread.GetExitCode(), 7u);
  EXPECT_FALSE(thread.GetActive());
  // The handle outlives the thread: the value owns a duplicate.
  EXPECT_TRUE(HandleOpen(thread.GetHandle()));
  // The handle of an ended thread stays signaled, so even a wait with no time to spare succeeds,
  // as often as it is made.
  EXPECT_TRUE(thread.Wait(0, true));
}

TEST(Thread, MemberFunctionRunsOnItsObjectWithTheUserData) {
  struct Adder : public WObject {
    unsigned long Add(void* p) { return base + *static_cast<int*>(p); }
    unsigned long base = 30;
  } adder;
  // The sum 30 + 5 = 35 needs both the right object and the right pointer to arrive. Both live in
  // this frame, so the thread has to be joined before the test returns.
  int five = 5;
  WThread thread = WCurrentThread::Create(&adder, W_THREAD_MEMBER(&Adder::Add), &five);
  ASSERT_NE(thread.GetHandle(), nullptr);
  ASSERT_TRUE(thread.Wait(kBound, false));
  EXPECT_EQ(thread.GetExitCode(), 35u);
}

TEST(Thread, StartWithoutFunctionFailsAndLeavesTheObjectEmpty) {
  WThread thread;
  // The value first holds a finished thread, so the failed start below is seen to clear old
  // contents and not just to leave an empty value empty.
  ASSERT_TRUE(thread.Create(AnswerSeven));
  ASSERT_TRUE(thread.Wait(kBound, true));
  // Cleared so that the code read after the failed start cannot be left over from an earlier call.
  SetLastError(0);
  EXPECT_FALSE(thread.Create(static_cast<WThreadFunction>(nullptr)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(thread.GetHandle(), nullptr);  // the earlier thread is released
  EXPECT_EQ(thread.GetID(), 0u);
  struct Some : public WObject {
    unsigned long Run(void*) { return 0; }
  } some;
  // The member form needs both halves: a missing object fails just as a missing member function
  // does.
  EXPECT_FALSE(thread.Create(nullptr, W_THREAD_MEMBER(&Some::Run)));
  EXPECT_FALSE(thread.Create(&some, nullptr));
  EXPECT_EQ(WCurrentThread::Create(static_cast<WThreadFunction>(nullptr)).GetHandle(), nullptr);
}

// Each started thread has a record, loop and timers of its own, shares its own reference with
// its creator's value, and frees the record when it ends.
TEST(Thread, SeveralThreadsEachRunTheirOwnRecordLoopAndTimers) {
  const int kThreads = 6;
  VexmolPerThreadData* mine = WGetPerThreadData();
  // Manual reset, so the event stays set and a single SetEvent lets all six workers through.
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE looped[kThreads];
  Worker workers[kThreads];
  Seen seen[kThreads];
  WThread threads[kThreads];
  for (int i = 0; i < kThreads; ++i) {
    looped[i] = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    seen[i].looped = looped[i];
    seen[i].release = release;
    ASSERT_TRUE(threads[i].Create(&workers[i], W_THREAD_MEMBER(&Worker::Run), &seen[i]));
  }
  // Waits for all events together. Up to this point no worker has ended, which is what makes
  // comparing record addresses meaningful: a freed record's address could be given to a later one.
  ASSERT_EQ(WaitForMultipleObjects(kThreads, looped, TRUE, kBound), WAIT_OBJECT_0);
  // All records are alive at once here.
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_NE(seen[i].record, nullptr);
    EXPECT_NE(seen[i].record, mine);
    for (int j = 0; j < i; ++j) EXPECT_NE(seen[i].record, seen[j].record);
  }
  SetEvent(release);
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_TRUE(threads[i].Wait(kBound, true)) << i;
    EXPECT_EQ(threads[i].GetExitCode(), 43u) << i;
    // Closed after the join, when the worker can no longer touch it. The shared release event has
    // to stay open until the last worker is joined.
    CloseHandle(looped[i]);
  }
  CloseHandle(release);
  for (int i = 0; i < kThreads; ++i) {
    const Seen& s = seen[i];
    EXPECT_EQ(s.id, threads[i].GetID());
    EXPECT_EQ(s.recordThreadID, s.id);
    // The creator's value shares the thread's own reference: the same duplicate handle.
    EXPECT_EQ(s.recordHandle, threads[i].GetHandle());
    EXPECT_EQ(s.assignedHandle, s.recordHandle);
    EXPECT_EQ(s.userData, &seen[i]);
    EXPECT_EQ(s.ticks, 3);
    EXPECT_TRUE(s.quitSeen);
    EXPECT_EQ(s.timersAtEnd, 0);
    // The record is freed before the thread's handle becomes signaled, so the count can be checked
    // as soon as the join returns.
    EXPECT_EQ(s.deleted, 1) << "the thread's record was not freed";
    EXPECT_EQ(s.name.compare(0, 7, "Thread "), 0) << s.name;
    for (int j = 0; j < i; ++j) EXPECT_NE(s.name, seen[j].name);
  }
}

TEST(Thread, TwoThreadsStartingThreadsAtTheSameTimeBothSucceed) {
  struct Starter {
    // Both starters queue at the gate so that their starts overlap, then each creates and joins 20
    // threads in turn. A failed start or wait ends the run with code 1, which leaves the list of
    // codes short as well.
    static DWORD Go(HANDLE gate, std::vector<DWORD>* codes) {
      WaitForSingleObject(gate, INFINITE);
      for (int i = 0; i < 20; ++i) {
        WThread t;
        if (!t.Create(AnswerSeven) || !t.Wait(kBound, true)) return 1;
        codes->push_back(t.GetExitCode());
      }
      // The test helper started this thread, so it frees its own record here, as the library does
      // for the threads it starts itself.
      WFreePerThreadData();
      return 0;
    }
  };
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::vector<DWORD> a, b;
  HANDLE ta = vxtest::StartThread([&] { return Starter::Go(gate, &a); });
  HANDLE tb = vxtest::StartThread([&] { return Starter::Go(gate, &b); });
  SetEvent(gate);
  ASSERT_EQ(WaitForSingleObject(ta, kBound), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForSingleObject(tb, kBound), WAIT_OBJECT_0);
  // The initial 9 is neither of the codes a starter returns, so an exit code that could not be
  // read fails the check below.
  DWORD ca = 9, cb = 9;
  GetExitCodeThread(ta, &ca);
  GetExitCodeThread(tb, &cb);
  EXPECT_EQ(ca, 0u);
  EXPECT_EQ(cb, 0u);
  // Compares length and contents at once. Each list is written by a single starter and read after
  // that starter has ended, so no lock is needed.
  EXPECT_EQ(a, std::vector<DWORD>(20, 7));
  EXPECT_EQ(b, std::vector<DWORD>(20, 7));
  CloseHandle(ta);
  CloseHandle(tb);
  CloseHandle(gate);
}

// A suspended start leaves the thread suspended before its function, however soon Resume
// follows; the thread then runs on.
TEST(Thread, SuspendedStartFollowedAtOnceByResumeAlwaysRuns) {
  // Many rounds, because a race would show in just a few of them: a Resume that arrived before the
  // thread had suspended itself would be lost, and the wait would then run out.
  for (int i = 0; i < 300; ++i) {
    volatile LONG ran = 0;
    WThread thread;
    // The cast drops volatile to fit the void pointer; SetFlag puts it back before it writes.
    ASSERT_TRUE(thread.Create(SetFlag, const_cast<LONG*>(&ran), true)) << i;
    ASSERT_EQ(ran, 0) << "ran before Resume, round " << i;
    ASSERT_TRUE(thread.Resume()) << i;
    ASSERT_TRUE(thread.Wait(kBound, true)) << "still suspended after Resume, round " << i;
    ASSERT_EQ(ran, 1) << i;
  }
}

TEST(Thread, SuspendedStartWaitsForResume) {
  volatile LONG ran = 0;
  WThread thread = WCurrentThread::Create(SetFlag, const_cast<LONG*>(&ran), true);
  ASSERT_NE(thread.GetHandle(), nullptr);
  // Suspended is not ended, so the thread counts as active.
  EXPECT_TRUE(thread.GetActive());
  EXPECT_FALSE(thread.Wait(50, true));  // cannot end: it is suspended
  EXPECT_EQ(ran, 0);
  // Suspend and Resume count: one more suspension needs one more resume.
  EXPECT_TRUE(thread.Suspend());
  // The suspend count was 1 from the start and 2 after Suspend. This call brings it to 1, so the
  // thread is still held and the next wait fails; the second Resume brings it to 0 and the
  // function runs.
  EXPECT_TRUE(thread.Resume());
  EXPECT_FALSE(thread.Wait(0, true));
  EXPECT_TRUE(thread.Resume());
  ASSERT_TRUE(thread.Wait(kBound, true));
  EXPECT_EQ(ran, 1);
}

// ---- values and handles -----------------------------------------------------------------------

TEST(Thread, CopiesShareTheHandleUntilTheLastOneGoes) {
  HANDLE handle;
  {
    // Made with new so that the original can be destroyed while its copies live on.
    WThread* first = new WThread;
    ASSERT_TRUE(first->Create(AnswerSeven));
    ASSERT_TRUE(first->Wait(kBound, true));  // its record (one more referrer) is freed
    WThread copy(*first);
    WThread assigned;
    assigned = copy;
    // Assigning a value to itself has to leave the number of referrers as it was, or the handle
    // would later be closed too early or not at all.
    assigned = assigned;
    handle = first->GetHandle();
    EXPECT_EQ(copy.GetHandle(), handle);
    EXPECT_EQ(assigned.GetID(), first->GetID());
    delete first;
    EXPECT_TRUE(HandleOpen(handle));
    EXPECT_EQ(copy.GetExitCode(), 7u);
    // With the original deleted and this copy cleared, the assigned value is the last owner, and
    // the end of the block closes the handle.
    copy.Clear();
    EXPECT_EQ(copy.GetHandle(), nullptr);
    EXPECT_TRUE(HandleOpen(handle));
    EXPECT_EQ(assigned.GetExitCode(), 7u);
  }
  EXPECT_FALSE(HandleOpen(handle));
}

TEST(Thread, AdoptedHandleIsOwnedOnlyWhenSaidSo) {
  HANDLE raw = vxtest::StartThread([] { return DWORD(4); });
  ASSERT_NE(raw, nullptr);
  // The thread has ended before any value looks at it, so its exit code 4 is final.
  ASSERT_EQ(WaitForSingleObject(raw, kBound), WAIT_OBJECT_0);
  {
    // The third argument says whether the value owns the handle, the fourth whether it takes a
    // duplicate. Neither combination in this block may close the raw handle: the first owns
    // nothing, the second closes its own duplicate.
    WThread notOwned(raw, GetThreadId(raw), false, false);
    EXPECT_EQ(notOwned.GetHandle(), raw);
    EXPECT_EQ(notOwned.GetExitCode(), 4u);
    WThread duplicated(raw, GetThreadId(raw), true, true);
    EXPECT_NE(duplicated.GetHandle(), raw);
    EXPECT_EQ(duplicated.GetExitCode(), 4u);
  }
  EXPECT_TRUE(HandleOpen(raw));
  { WThread owned(raw, GetThreadId(raw), true, false); }
  // Owned without a duplicate, the raw handle was closed by the value's destructor, so the test
  // must not close it again.
  EXPECT_FALSE(HandleOpen(raw));
  // A null handle stands for the calling thread.
  WThread self(nullptr, GetCurrentThreadId(), true, true);
  EXPECT_TRUE(self.GetActive());
  EXPECT_NE(self.GetHandle(), GetCurrentThread());
}

TEST(Thread, WithoutHandleEveryOperationAnswersFalseOrZero) {
  WThread none;
  EXPECT_EQ(none.GetHandle(), nullptr);
  EXPECT_EQ(none.GetID(), 0u);
  EXPECT_EQ(none.GetPriority(), WThreadPriorityUnknown);
  EXPECT_FALSE(none.SetPriority(WThreadPriorityNormal));
  EXPECT_FALSE(none.Resume());
  EXPECT_FALSE(none.Suspend());
  EXPECT_FALSE(none.Terminate(1));
  EXPECT_FALSE(none.Wait(0, true));
  EXPECT_FALSE(none.Wait(0, false));
  EXPECT_FALSE(none.GetActive());
  // A real thread can end with 0 too, so an empty value is recognised by its null handle and not
  // by this answer.
  EXPECT_EQ(none.GetExitCode(), 0u);
  EXPECT_FALSE(none.AttachInputTo(GetCurrentThreadId()));
  EXPECT_FALSE(none.DetachInputFrom(GetCurrentThreadId()));
  EXPECT_FALSE(none.PostQuitMessage(0));
  EXPECT_FALSE(none.PostMessageA(WMessage(WM_USER, 0, 0)));
}

TEST(Thread, PrioritiesMapToTheSystemTable) {
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WThread thread;
  ASSERT_TRUE(thread.Create(WaitForEvent, gate));
  EXPECT_EQ(thread.GetPriority(), WThreadPriorityNormal);
  // Highest has to stay the last row: the check after the refused calls below expects that
  // priority to be still in force.
  struct Row {
    WThreadPriority index;
    int system;
  } rows[] = {{WThreadPriorityLowest, THREAD_PRIORITY_LOWEST},
              {WThreadPriorityIdle, THREAD_PRIORITY_IDLE},
              {WThreadPriorityBelowNormal, THREAD_PRIORITY_BELOW_NORMAL},
              {WThreadPriorityNormal, THREAD_PRIORITY_NORMAL},
              {WThreadPriorityAboveNormal, THREAD_PRIORITY_ABOVE_NORMAL},
              {WThreadPriorityTimeCritical, THREAD_PRIORITY_TIME_CRITICAL},
              {WThreadPriorityHighest, THREAD_PRIORITY_HIGHEST}};
  for (const Row& row : rows) {
    EXPECT_TRUE(thread.SetPriority(row.index)) << row.index;
    // Asks the system directly, so a pair of setter and getter that agree on a wrong mapping does
    // not pass.
    EXPECT_EQ(GetThreadPriority(thread.GetHandle()), row.system) << row.index;
    EXPECT_EQ(thread.GetPriority(), row.index);
  }
  EXPECT_FALSE(thread.SetPriority(WThreadPriorityUnknown));
  EXPECT_FALSE(thread.SetPriority(static_cast<WThreadPriority>(-1)));
  EXPECT_EQ(GetThreadPriority(thread.GetHandle()), THREAD_PRIORITY_HIGHEST);  // unchanged
  // A system priority outside the table answers 7.
  ASSERT_TRUE(SetThreadPriority(thread.GetHandle(), 1 + THREAD_PRIORITY_HIGHEST) ||
              SetThreadPriority(thread.GetHandle(), THREAD_PRIORITY_NORMAL));
  // THREAD_PRIORITY_HIGHEST is 2, so the value tried above is 3, which Windows refuses outside the
  // realtime priority class. After a refusal the fallback has set the normal priority, and this
  // check is skipped.
  if (GetThreadPriority(thread.GetHandle()) == 1 + THREAD_PRIORITY_HIGHEST)
    EXPECT_EQ(thread.GetPriority(), WThreadPriorityUnknown);
  SetEvent(gate);
  ASSERT_TRUE(thread.Wait(kBound, true));
  CloseHandle(gate);
  EXPECT_EQ(WCurrentThread().GetPriority(), WThreadPriorityNormal);
}

TEST(Thread, TerminateEndsTheThreadWithTheCode) {
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WThread thread;
  ASSERT_TRUE(thread.Create(WaitForEvent, gate));
  EXPECT_TRUE(thread.GetActive());
  EXPECT_EQ(thread.GetExitCode(), static_cast<unsigned long>(STILL_ACTIVE));
  // The gate stays unset in this test, so the thread can end by termination alone, and 42 cannot
  // be mistaken for the 1 that WaitForEvent returns.
  EXPECT_TRUE(thread.Terminate(42));
  ASSERT_TRUE(thread.Wait(kBound, true));
  EXPECT_EQ(thread.GetExitCode(), 42u);
  EXPECT_FALSE(thread.GetActive());
  CloseHandle(gate);
}

// Posted thread messages reach the thread's own loop.
TEST(Thread, PostedMessagesAndQuitReachTheThreadsLoop) {
  struct Loop {
    static unsigned long Run(void* p) {
      HANDLE ready = static_cast<HANDLE>(p);
      MSG m;
      PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here
      // Posting to a thread without a queue fails, so the starter must not post before this event
      // is set.
      SetEvent(ready);
      unsigned long sum = 0;
      WMessage message;
      // Goes on while FetchMessage answers 1; the quit ends the loop and leaves its code in the
      // message's wParam.
      while (WCurrentThread::FetchMessage(message) == 1)
        if (message.message == WM_USER + 9) sum += static_cast<unsigned long>(message.wParam);
      // Packs both results into one exit code: 5 + 6 = 11 gives 11000, and the quit code 17 makes
      // it 11017. A lost message or a wrong quit code changes a different part of the number.
      return sum * 1000 + static_cast<unsigned long>(message.wParam);
    }
  };
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WThread thread;
  ASSERT_TRUE(thread.Create(Loop::Run, ready));
  ASSERT_EQ(WaitForSingleObject(ready, kBound), WAIT_OBJECT_0);
  EXPECT_TRUE(thread.PostMessageA(WMessage(WM_USER + 9, 5, 0)));
  EXPECT_TRUE(thread.PostMessageA(WMessage(WM_USER + 9, 6, 0)));
  EXPECT_TRUE(thread.PostQuitMessage(17));
  ASSERT_TRUE(thread.Wait(kBound, true));
  EXPECT_EQ(thread.GetExitCode(), 11u * 1000 + 17);
  CloseHandle(ready);
  // A thread that has ended has no queue to post to.
  EXPECT_FALSE(thread.PostQuitMessage(0));
}

TEST(Thread, InputCanBeAttachedToAnotherThread) {
  struct Queue {
    static unsigned long Run(void* p) {
      auto* events = static_cast<HANDLE*>(p);
      MSG m;
      PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
      SetEvent(events[0]);
      WaitForSingleObject(events[1], INFINITE);
      return 0;
    }
  };
  HANDLE events[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr),
                      CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  MSG m;
  // Attaching input fails unless both threads have a message queue. This peek creates the one for
  // the test's thread, the peek in Run the other.
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
  WThread thread;
  ASSERT_TRUE(thread.Create(Queue::Run, events));
  ASSERT_EQ(WaitForSingleObject(events[0], kBound), WAIT_OBJECT_0);
  EXPECT_TRUE(thread.AttachInputTo(GetCurrentThreadId()));
  EXPECT_TRUE(thread.DetachInputFrom(GetCurrentThreadId()));
  // Set after the detach, because both calls need the other thread to be alive.
  SetEvent(events[1]);
  ASSERT_TRUE(thread.Wait(kBound, true));
  CloseHandle(events[0]);
  CloseHandle(events[1]);
}

// ---- waits that keep dispatching ------------------------------------------------------------

// The thread ends only after a message it sends to a window of the waiting thread is answered.
TEST(Thread, DispatchingWaitServesAThreadThatSendsToTheWaiter) {
  apptest::RawWindow window;
  // Runs on the test's thread, which owns the window. A message sent from another thread therefore
  // gets its answer when this thread serves sent messages, and not before.
  window.react = [](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message != WM_USER + 20) return false;
    *result = static_cast<LRESULT>(wParam * 2);
    return true;
  };
  struct Sender {
    static unsigned long Run(void* p) {
      return static_cast<unsigned long>(SendMessageA(static_cast<HWND>(p), WM_USER + 20, 21, 0));
    }
  };
  WThread thread;
  ASSERT_TRUE(thread.Create(Sender::Run, window.Handle()));
  // A blocking wait serves nothing: the sender stays blocked.
  EXPECT_FALSE(thread.Wait(50, true));
  EXPECT_EQ(window.Count(WM_USER + 20), 0);
  // This wait lets the sent message in: the window answers 21 * 2 = 42, SendMessageA returns that
  // to the sender, and it becomes the exit code.
  ASSERT_TRUE(thread.Wait(kBound, false));
  EXPECT_EQ(thread.GetExitCode(), 42u);
  EXPECT_EQ(window.Count(WM_USER + 20), 1);
}

TEST(Thread, DispatchingWaitDeliversPostedMessagesMeanwhile) {
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  apptest::RawWindow window;
  window.react = [gate](UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message == WM_USER + 21) SetEvent(gate);  // the thread may end now
    return false;
  };
  WThread thread;
  ASSERT_TRUE(thread.Create(WaitForEvent, gate));
  // Queued before the wait begins. Nothing but its delivery sets the gate, so a wait that did not
  // dispatch would never see the thread end and would run out.
  PostMessageA(window.Handle(), WM_USER + 21, 0, 0);
  ASSERT_TRUE(thread.Wait(kBound, false));
  EXPECT_EQ(window.Count(WM_USER + 21), 1);
  EXPECT_EQ(thread.GetExitCode(), 1u);
  CloseHandle(gate);
}

TEST(Thread, DispatchingWaitEndsAtQuit) {
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WThread thread;
  ASSERT_TRUE(thread.Create(WaitForEvent, gate));
  // The quit goes to the test's own queue, not to the thread's. The wait that follows finds it and
  // answers false while the thread is still parked at the gate.
  PostQuitMessage(5);
  EXPECT_FALSE(thread.Wait(kBound, false));
  EXPECT_TRUE(thread.GetActive());
  // The shared dispatching wait puts the quit back for the caller's own loop.
  MSG m;
  // Takes the quit out of the queue for good; left there, it would end the dispatching wait below
  // as well.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 5u);
  SetEvent(gate);
  EXPECT_TRUE(thread.Wait(kBound, false));
  CloseHandle(gate);
}

// ---- the calling thread -------------------------------------------------------------------------

TEST(CurrentThread, StandsForTheCallingThread) {
  WCurrentThread current;
  // GetCurrentThread gives a pseudo handle, a constant that needs no closing. The value assigned
  // further down must not hold it.
  EXPECT_EQ(current.GetHandle(), GetCurrentThread());
  EXPECT_EQ(current.GetID(), GetCurrentThreadId());
  EXPECT_TRUE(current.GetActive());
  WCurrentThread copy(current);
  copy = current;
  EXPECT_EQ(copy.GetID(), GetCurrentThreadId());
  // As a value: the thread's own reference from its record, a real handle.
  WThread value;
  value = current;
  EXPECT_EQ(value.GetID(), GetCurrentThreadId());
  EXPECT_EQ(value.GetHandle(), WGetPerThreadData()->thread.GetHandle());
  EXPECT_NE(value.GetHandle(), GetCurrentThread());
  EXPECT_TRUE(value.GetActive());
  EXPECT_EQ(value.GetExitCode(), static_cast<unsigned long>(STILL_ACTIVE));
}

TEST(CurrentThread, UserDataAndNameLiveInTheRecord) {
  int value = 0;
  EXPECT_EQ(WCurrentThread::GetUserData(), nullptr);
  EXPECT_TRUE(WCurrentThread::SetUserData(&value));
  EXPECT_EQ(WCurrentThread::GetUserData(), &value);
  EXPECT_EQ(WGetPerThreadData()->userData, &value);
  WString name = WCurrentThread::GetName();
  int number = 0;
  // One converted item means that the fixed text matched and a number followed it.
  EXPECT_EQ(std::sscanf(name.GetAnsiText(), "Thread %d", &number), 1) << name.GetAnsiText();
  EXPECT_TRUE(WCurrentThread::SetName(WString("Painter")));
  EXPECT_STREQ(WCurrentThread::GetName().GetAnsiText(), "Painter");
  EXPECT_STREQ(WGetPerThreadData()->name.GetAnsiText(), "Painter");
  // The record outlives this test while the variable does not, so the pointer is cleared before it
  // would dangle.
  WCurrentThread::SetUserData(nullptr);
}

TEST(CurrentThread, ErrorCodesAndTheirTexts) {
  EXPECT_TRUE(WCurrentThread::SetErrorCode(1234));
  EXPECT_EQ(WCurrentThread::GetErrorCode(), 1234u);
  EXPECT_EQ(GetLastError(), 1234u);

  char* system = nullptr;
  // Fetches the system's own text as the yardstick, so the test does not depend on the language of
  // Windows. With the allocate flag the function stores a buffer address through the text
  // parameter, hence the cast, and that buffer has to be freed with LocalFree.
  FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<char*>(&system), 0, nullptr);
  ASSERT_NE(system, nullptr);
  WString text;
  EXPECT_TRUE(WCurrentThread::GetErrorMessage(text, ERROR_FILE_NOT_FOUND));
  EXPECT_STREQ(text.GetAnsiText(), system);
  // Code 0 stands for the last-error value.
  SetLastError(ERROR_FILE_NOT_FOUND);
  EXPECT_STREQ(WCurrentThread::GetErrorMessage(0).GetAnsiText(), system);
  LocalFree(system);
  // No error, and a code without a text: the empty string, still true.
  SetLastError(0);
  EXPECT_TRUE(WCurrentThread::GetErrorMessage(text, 0));
  EXPECT_TRUE(text.GetEmpty());
  EXPECT_TRUE(WCurrentThread::GetErrorMessage(text, 0x3FFFFF01));
  EXPECT_TRUE(text.GetEmpty());
  EXPECT_TRUE(WCurrentThread::Sleep(0));
}

// The child names its thread; the test is its debugger and reads what the debugger is told.
VXTEST_CHILD(NameUnderDebugger) {
  // The exit code tells the parent which step failed: 2 for no debugger attached, 1 for a name
  // that was not set.
  if (!IsDebuggerPresent()) return 2;
  return WCurrentThread::SetName(WString("Worker")) ? 0 : 1;
}

TEST(CurrentThread, SetNameTellsAnAttachedDebugger) {
  std::string line = "\"" + vxtest::SelfPath() + "\" --vx-child=NameUnderDebugger";
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  // The debug flag makes this thread the debugger. The child halts at each debug event until it is
  // continued, and the events have to be fetched on the thread that created the process.
  ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS,
                             nullptr, nullptr, &si, &pi));
  std::vector<std::string> texts;
  DWORD exitCode = 0xFFFFFFFF;
  DWORD start = GetTickCount();
  // Ends at the child's exit event. When no event has come for 500 ms and over 60 seconds have
  // passed, the child is terminated, yet the loop goes on, since the termination also arrives as
  // an exit event. Resetting the start time keeps the kill from being repeated at the next
  // timeout.
  for (bool done = false; !done;) {
    DEBUG_EVENT ev;
    if (!WaitForDebugEvent(&ev, 500)) {
      if (GetTickCount() - start > 60000) {
        TerminateProcess(pi.hProcess, 1);
        start = GetTickCount();
      }
      continue;
    }
    DWORD status = DBG_CONTINUE;
    switch (ev.dwDebugEventCode) {
      case OUTPUT_DEBUG_STRING_EVENT: {
        const OUTPUT_DEBUG_STRING_INFO& info = ev.u.DebugString;
        // The event carries an address in the child's memory, so the text has to be copied over.
        // It is then cut at its first null character, or at the number of bytes read if there is
        // none.
        std::string text(info.nDebugStringLength, '\0');
        SIZE_T got = 0;
        if (!info.fUnicode &&
            ReadProcessMemory(pi.hProcess, info.lpDebugStringData, &text[0], text.size(), &got)) {
          text.resize(strnlen(text.c_str(), got));
          texts.push_back(text);
        }
        break;
      }
      // A debugged process raises a breakpoint while it starts, and that one has to be continued
      // as handled. Other exceptions go back to the child's own handlers.
      case EXCEPTION_DEBUG_EVENT:
        if (ev.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
          status = DBG_EXCEPTION_NOT_HANDLED;
        break;
      case CREATE_PROCESS_DEBUG_EVENT:
        // The file handles that come with the process and DLL events belong to the debugger, which
        // has to close them.
        if (ev.u.CreateProcessInfo.hFile) CloseHandle(ev.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (ev.u.LoadDll.hFile) CloseHandle(ev.u.LoadDll.hFile);
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        exitCode = ev.u.ExitProcess.dwExitCode;
        done = true;
        break;
      default:
        break;
    }
    // Reached for each event received, whatever its kind, because the child stays halted until
    // this call.
    ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(exitCode, 0u);
  char expected[80];
  // The thread ID appears twice with eight digits, first in lower-case and then in upper-case hex.
  // For ID 0x1a4 the line is "!THREADID 000001a4=Worker (000001A4)".
  std::snprintf(expected, sizeof(expected), "!THREADID %8.8lx=Worker (%8.8lX)", pi.dwThreadId,
                pi.dwThreadId);
  int named = 0;
  // Other debug output may come from the child too, so the lines are picked by the name, and
  // exactly one has to match.
  for (const std::string& t : texts)
    if (t.find("=Worker") != std::string::npos) {
      ++named;
      EXPECT_EQ(t, expected);
    }
  EXPECT_EQ(named, 1);
}

// ---- starting threads from inside the loader ---------------------------------------------------

namespace {

// The loader calls the program's TLS callbacks holding its lock, as it does for a DLL's entry.
// For one chosen new thread, the callback runs the DLL entry protocol of an application whose
// ProcessAttachEvent handler starts a thread.
volatile DWORD g_attachThread = 0;
// Points into the running test's frame. It is set before the thread ID, because the callback
// follows it as soon as the ID matches.
WDLLApplication* volatile g_attachApplication = nullptr;

// The two creation results start at true, the wrong outcome, so a handler that never ran fails the
// test instead of passing it.
struct AttachOutcome {
  bool created = true;
  DWORD error = 0;
  bool functionRan = false;
  bool currentCreated = true;
} g_attach;

class AttachClient : public WObject {
 public:
  static unsigned long Mark(void*) {
    g_attach.functionRan = true;
    return 0;
  }
  // A new thread needs the loader lock before it reaches its function, and the caller holds that
  // lock here. Waiting for the new thread to begin would block both, so the start has to be
  // refused.
  WBool OnAttach(WObject*, WEventData*) {
    WThread thread;
    SetLastError(0);
    g_attach.created = thread.Create(Mark);
    // Read before the second start, which may change the last-error value.
    g_attach.error = GetLastError();
    g_attach.currentCreated = WCurrentThread::Create(Mark).GetHandle() != nullptr;
    return true;
  }
};

// Called for each thread that attaches, those of other tests included, so it acts for the chosen
// ID alone; 0 means that none is chosen.
void NTAPI LoaderCallback(PVOID, DWORD reason, PVOID) {
  if (reason != DLL_THREAD_ATTACH || !g_attachThread || GetCurrentThreadId() != g_attachThread)
    return;
  g_attachApplication->EntryPoint(
      static_cast<unsigned>(reinterpret_cast<UINT_PTR>(GetModuleHandleA(nullptr))),
      DLL_PROCESS_ATTACH, nullptr);
}

DWORD WINAPI NothingToDo(LPVOID) { return 0; }

}  // namespace

extern "C" {
// The linker sorts the .CRT$XL sections by name into the program's table of TLS callbacks, and
// this suffix falls between the runtime's start and end marks. The used attribute keeps a variable
// that no code refers to.
__attribute__((section(".CRT$XLF"), used)) PIMAGE_TLS_CALLBACK vx_thread_test_tls = LoaderCallback;
}

TEST(Thread, StartInsideTheLoaderFailsInsteadOfDeadlocking) {
  WDLLApplication application;
  AttachClient client;
  application.SetEventHandler(ProcessAttachEvent, &client,
                              W_EVENT_HANDLER(&AttachClient::OnAttach));
  g_attachApplication = &application;
  DWORD id = 0;
  // Created suspended so that its ID can be stored before its attach callback runs. Started at
  // once, it could be past the callback before the ID was known.
  HANDLE thread = CreateThread(nullptr, 0, NothingToDo, nullptr, CREATE_SUSPENDED, &id);
  ASSERT_NE(thread, nullptr);
  g_attachThread = id;
  ResumeThread(thread);
  DWORD waited = WaitForSingleObject(thread, kBound);
  // Cleared before the next start, so that no later thread, even one that gets the same ID, enters
  // the application's entry point again.
  g_attachThread = 0;
  CloseHandle(thread);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "the start inside the loader did not return";
  EXPECT_FALSE(g_attach.created);
  EXPECT_EQ(g_attach.error, static_cast<DWORD>(ERROR_POSSIBLE_DEADLOCK));
  EXPECT_FALSE(g_attach.currentCreated);
  EXPECT_FALSE(g_attach.functionRan);
  // Outside the loader the same start works.
  WThread later;
  ASSERT_TRUE(later.Create(AttachClient::Mark));
  ASSERT_TRUE(later.Wait(kBound, true));
  EXPECT_TRUE(g_attach.functionRan);
}

// ---- Win32s -------------------------------------------------------------------------------------

namespace {
volatile LONG g_win32sRan = 0;
}

// Under Win32s the record has no thread, so no start can hand one back: it fails, and the
// function of a start reported as failed never runs.
VXTEST_CHILD(StartUnderWin32s) {
  // Each failing check has an exit code of its own from 10 to 17, so the parent's message shows
  // which one it was; 0 means that all of them held.
  if (WApplication::OSType() != WOSWin32s) return 10;
  if (WGetPerThreadData()->thread.GetHandle()) return 11;
  WThread thread;
  SetLastError(0);
  if (thread.Create(SetFlag, const_cast<LONG*>(&g_win32sRan))) return 12;
  if (GetLastError() != ERROR_NOT_SUPPORTED) return 13;
  if (thread.GetHandle()) return 14;
  WThread value;
  value = WCurrentThread();
  if (value.GetHandle()) return 15;
  // The started thread has ended without running the function once this start returns.
  WThread second;
  if (second.Create(SetFlag, const_cast<LONG*>(&g_win32sRan))) return 16;
  return g_win32sRan ? 17 : 0;
}

TEST(Thread, StartFailsUnderWin32s) {
  // Wine reads version settings per program, by the name of the executable. A copy under a name of
  // its own therefore changes the child and leaves the running test program as it is.
  const char* name = "vxthread-win31.exe";
  std::string copy = vxtest::SelfFolder() + name;
  ASSERT_TRUE(CopyFileA(vxtest::SelfPath().c_str(), copy.c_str(), FALSE));
  std::string key = std::string("Software\\Wine\\AppDefaults\\") + name;
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                            nullptr),
            ERROR_SUCCESS);
  // The 6 bytes are the five characters and the terminating null that a registry string includes.
  RegSetValueExA(h, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("win31"), 6);
  RegCloseKey(h);
  DWORD code = vxtest::RunProgram("\"" + copy + "\" --vx-child=StartUnderWin32s");
  RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
  DeleteFileA(copy.c_str());
  EXPECT_EQ(code, 0u);
}

// ---- what a thread leaves behind ----------------------------------------------------------

namespace {

unsigned long TouchTheTraceRecord(void*) { return WTrace::GetThreadData() ? 0 : 1; }

// CreateThread expects the WINAPI calling convention, which the library's thread functions do not
// have, so this wraps the same work for a thread started by the system.
DWORD WINAPI RawTouchTheTraceRecord(void*) { return TouchTheTraceRecord(nullptr); }

}  // namespace

// A thread's trace record goes with the thread, whether the library started it or not.
TEST(Thread, EndedThreadsLeaveNoTraceRecordsBehind) {
  const int kThreads = 200;
  struct Kind {
    const char* name;
    bool library;
  } kinds[] = {{"started by the library", true}, {"started by the system", false}};
  for (const Kind& kind : kinds) {
    // A failed ASSERT inside returns from the lambda alone, so the rounds go on and the failure is
    // still recorded.
    auto runOne = [&kind]() {
      if (kind.library) {
        WThread thread;
        ASSERT_TRUE(thread.Create(TouchTheTraceRecord));
        ASSERT_TRUE(thread.Wait(kBound, true));
        EXPECT_EQ(thread.GetExitCode(), 0u);
      } else {
        HANDLE t = CreateThread(nullptr, 0, RawTouchTheTraceRecord, nullptr, 0, nullptr);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(WaitForSingleObject(t, kBound), WAIT_OBJECT_0);
        CloseHandle(t);
      }
    };
    for (int i = 0; i < 10; ++i) runOne();  // the first threads may set up shared state
    size_t before = vxtest::BusyHeapBlocks();
    for (int i = 0; i < kThreads; ++i) runOne();
    size_t after = vxtest::BusyHeapBlocks();
    // The margin is 200 / 4 = 50 blocks, room for unrelated heap traffic. A single block left
    // behind by each thread would add 200 and fail.
    EXPECT_LT(after, before + kThreads / 4) << kind.name << ": " << before << " -> " << after;
  }
}
