#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>
#include <vexmol/wperthread.hpp>
#include <vexmol/wthread.hpp>
#include <vexmol/wtimer.hpp>

#include "apptest.hpp"

namespace {

const DWORD kBound = 20000;  // upper bound of every wait; never reached when things work

// Counts the TimerEvents of one timer; the optional action runs inside the handler.
class Counter : public WObject {
 public:
  explicit Counter(WTimer& timer) {
    timer.SetEventHandler(TimerEvent, this, W_EVENT_HANDLER(&Counter::OnTimer));
  }
  WBool OnTimer(WObject* source, WEventData* data) {
    InterlockedIncrement(&count);
    this->source = source;
    sender = data->sender;
    id = data->id;
    tickTime = static_cast<WTimerEventData*>(data)->tickTime;
    if (action) action();
    return answer;
  }

  volatile LONG count = 0;
  WObject* source = nullptr;
  WObject* sender = nullptr;
  WEventID id = NullEvent;
  WULong tickTime = 0;
  bool answer = true;
  std::function<void()> action;
};

// A timer whose storage outlives it: deletion fills it with a pattern and keeps it, so any
// later write by the library shows, and a later virtual call through it crashes.
class WatchedTimer : public WTimer {
 public:
  static void operator delete(void* p, std::size_t size) {
    std::memset(p, kPattern, size);
    Graves().push_back({static_cast<unsigned char*>(p), size});
  }
  // True when every deleted timer's storage still holds the pattern.
  static bool GravesUntouched() {
    for (const auto& grave : Graves())
      for (std::size_t i = 0; i < grave.second; ++i)
        if (grave.first[i] != kPattern) return false;
    return true;
  }

 private:
  static const unsigned char kPattern = 0x01;
  static std::vector<std::pair<unsigned char*, std::size_t>>& Graves() {
    static std::vector<std::pair<unsigned char*, std::size_t>> graves;
    return graves;
  }
};

int TableSize() { return WGetPerThreadData()->timers.GetCount(); }

// Pumps while a clock timer of the same interval ticks n times: time enough for a timer that
// should have stopped to show that it did not.
void PumpForTicks(int n) {
  WTimer clock;
  Counter ticks(clock);
  ASSERT_TRUE(clock.Start(10, 0));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return ticks.count >= n; }, kBound));
}

}  // namespace

TEST(Timer, ClassIdentityAndFreshRecords) {
  WTimer timer;
  EXPECT_STREQ(timer.GetClassNameA(), "WTimer");
  EXPECT_TRUE(timer.IsDerivedFrom(WEventGenerator::ClassID()));
  WTimerData entry;
  EXPECT_EQ(entry.timer, nullptr);
  EXPECT_EQ(entry.timerID, 0xFFFFFFFFUL);
  WTimerEventData record;
  EXPECT_EQ(record.sender, nullptr);
  EXPECT_EQ(record.id, NullEvent);
  EXPECT_EQ(record.result, 0);
  EXPECT_FALSE(timer.Stop());  // never started
}

TEST(Timer, CountLimitedTimerStopsAfterItsCount) {
  for (int count : {1, 3}) {
    WTimer timer;
    Counter events(timer);
    ASSERT_TRUE(timer.Start(10, count));
    EXPECT_EQ(TableSize(), 1);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return events.count >= count; }, kBound));
    EXPECT_EQ(TableSize(), 0) << "the last tick leaves no entry";
    PumpForTicks(8);
    EXPECT_EQ(events.count, count);
    EXPECT_EQ(events.sender, &timer);
    EXPECT_EQ(events.source, &timer);
    EXPECT_EQ(events.id, static_cast<WEventID>(TimerEvent));
    EXPECT_FALSE(timer.Stop()) << "already stopped";
  }
}

TEST(Timer, UnlimitedTimerRunsUntilStopped) {
  for (int count : {0, -2}) {
    WTimer timer;
    Counter events(timer);
    ASSERT_TRUE(timer.Start(10, count));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return events.count >= 5; }, kBound));
    EXPECT_TRUE(timer.Stop());
    EXPECT_FALSE(timer.Stop());
    EXPECT_EQ(TableSize(), 0);
    LONG stoppedAt = events.count;
    PumpForTicks(6);
    EXPECT_EQ(events.count, stoppedAt);
  }
}

TEST(Timer, StartingARunningTimerAgainReplacesTheEarlierStart) {
  WTimer timer;
  Counter events(timer);
  ASSERT_TRUE(timer.Start(10, 0));
  ASSERT_TRUE(timer.Start(10, 2));
  EXPECT_EQ(TableSize(), 1);
  ASSERT_TRUE(vxtest::PumpUntil([&] { return events.count >= 2; }, kBound));
  PumpForTicks(8);
  EXPECT_EQ(events.count, 2);
  EXPECT_EQ(TableSize(), 0);
  // A stopped timer starts again.
  ASSERT_TRUE(timer.Start(10, 1));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return events.count >= 3; }, kBound));
  EXPECT_EQ(TableSize(), 0);
}

TEST(Timer, DestroyingARunningTimerStopsIt) {
  WTimer* timer = new WatchedTimer;
  Counter events(*timer);
  ASSERT_TRUE(timer->Start(10, 0));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return events.count >= 2; }, kBound));
  delete timer;
  EXPECT_EQ(TableSize(), 0);
  LONG at = events.count;
  PumpForTicks(8);
  EXPECT_EQ(events.count, at);
  EXPECT_TRUE(WatchedTimer::GravesUntouched());
}

TEST(Timer, TickRaisesTheEventAndCountsDown) {
  WTimer timer;
  Counter events(timer);
  DWORD before = GetTickCount();
  EXPECT_TRUE(timer.Tick(0));
  DWORD after = GetTickCount();
  EXPECT_EQ(events.count, 1);
  EXPECT_GE(events.tickTime, before);
  EXPECT_LE(events.tickTime, after);
  EXPECT_TRUE(timer.Tick(1234));
  EXPECT_EQ(events.tickTime, 1234u);
  // Ticks given by hand count down a running timer too; the last one stops it.
  ASSERT_TRUE(timer.Start(60000, 2));
  timer.Tick(5);
  EXPECT_EQ(TableSize(), 1);
  timer.Tick(5);
  EXPECT_EQ(TableSize(), 0);
  EXPECT_FALSE(timer.Stop());
  EXPECT_EQ(events.count, 4);
}

TEST(Timer, TimerProcedureIgnoresUnknownIdsAndThreadsWithoutRecord) {
  WTimer timer;
  Counter events(timer);
  ASSERT_TRUE(timer.Start(60000, 0));
  UINT_PTR other = static_cast<UINT_PTR>(WGetPerThreadData()->timers.GetCount() + 0x4711);
  WTimerProc(nullptr, WM_TIMER, other, 0);
  EXPECT_EQ(events.count, 0);
  // The timer's own id, on a thread that has no record: ignored as well.
  UINT_PTR id = static_cast<WTimerData*>(WGetPerThreadData()->timers[0])->timerID;
  EXPECT_EQ(vxtest::RunThread([id] {
              WTimerProc(nullptr, WM_TIMER, id, 0);
              return DWORD(0);
            }),
            0u);
  EXPECT_EQ(events.count, 0);
  // On the owning thread the id finds the timer.
  WTimerProc(nullptr, WM_TIMER, id, 77);
  EXPECT_EQ(events.count, 1);
  EXPECT_EQ(events.tickTime, 77u);
}

// A handler may delete its own timer: nothing touches the timer afterwards, whether the
// handler ends the dispatch or not and whether the tick was the last counted one.
TEST(Timer, HandlerDeletesItsOwnTimer) {
  struct Case {
    bool answer;
    int count;
  } cases[] = {{true, 0}, {false, 0}, {true, 1}, {false, 1}, {true, 3}};
  for (const Case& c : cases) {
    WTimer* timer = new WatchedTimer;
    Counter events(*timer);
    events.answer = c.answer;
    events.action = [&timer] {
      delete timer;
      timer = nullptr;
    };
    ASSERT_TRUE(timer->Start(10, c.count));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return timer == nullptr; }, kBound));
    EXPECT_EQ(TableSize(), 0);
    PumpForTicks(6);
    EXPECT_EQ(events.count, 1) << c.answer << " " << c.count;
    EXPECT_TRUE(WatchedTimer::GravesUntouched()) << c.answer << " " << c.count;
  }
}

TEST(Timer, HandlerStopsItsOwnTimer) {
  WTimer timer;
  Counter events(timer);
  bool stopped = false;
  events.action = [&] { stopped = timer.Stop(); };
  ASSERT_TRUE(timer.Start(10, 5));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return events.count >= 1; }, kBound));
  EXPECT_TRUE(stopped);
  EXPECT_EQ(TableSize(), 0);
  PumpForTicks(6);
  EXPECT_EQ(events.count, 1);
  EXPECT_FALSE(timer.Stop());
}

namespace {

// A thread that owns a running timer and runs its loop until told to quit; a clock timer of
// its own watches its table.
struct Owner : public WObject {
  WTimer* timer = nullptr;
  Counter* events = nullptr;
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE ticked = CreateEventA(nullptr, TRUE, FALSE, nullptr);   // two events raised
  HANDLE cleaned = CreateEventA(nullptr, TRUE, FALSE, nullptr);  // only the clock left
  std::function<void()> inHandler;

  ~Owner() override {
    delete events;
    CloseHandle(ready);
    CloseHandle(ticked);
    CloseHandle(cleaned);
  }

  unsigned long Run(void*) {
    timer = new WatchedTimer;
    events = new Counter(*timer);
    events->action = [this] {
      if (events->count >= 2) SetEvent(ticked);
      if (inHandler) inHandler();
    };
    if (!timer->Start(10, 0)) return 1;
    WTimer clock;
    Counter ticks(clock);
    ticks.action = [this] {
      if (WGetPerThreadData()->timers.GetCount() == 1) SetEvent(cleaned);
    };
    if (!clock.Start(10, 0)) return 2;
    SetEvent(ready);
    WCurrentThread::ProcessMessages();
    clock.Stop();
    return WGetPerThreadData()->timers.GetCount() == 0 ? 0 : 3;
  }
};

}  // namespace

// Destroyed on another thread, the timer leaves no entry behind in its owner's table: the
// owner's loop kills the system timer and frees the entry, and no event reaches the timer.
TEST(Timer, TimerDestroyedOnAnotherThreadLeavesNoEntry) {
  Owner owner;
  WThread thread;
  ASSERT_TRUE(thread.Create(&owner, W_THREAD_MEMBER(&Owner::Run)));
  ASSERT_EQ(WaitForSingleObject(owner.ready, kBound), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForSingleObject(owner.ticked, kBound), WAIT_OBJECT_0);
  delete owner.timer;
  LONG at = owner.events->count;
  EXPECT_EQ(WaitForSingleObject(owner.cleaned, kBound), WAIT_OBJECT_0);
  EXPECT_EQ(owner.events->count, at);
  EXPECT_TRUE(WatchedTimer::GravesUntouched());
  thread.PostQuitMessage(0);
  ASSERT_TRUE(thread.Wait(kBound, true));
  EXPECT_EQ(thread.GetExitCode(), 0u);
}

// Destroyed on another thread while its handler runs on the owner, the timer is kept until
// that tick has ended; the destroyer serves what the handler sends it meanwhile.
TEST(Timer, TimerDestroyedWhileItsHandlerRunsWaitsForTheTick) {
  apptest::RawWindow window;
  bool deleting = false;
  bool handlerDoneWhenServed = true;
  volatile LONG handlerDone = 0;
  window.react = [&](UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_USER + 30) return false;
    handlerDoneWhenServed = handlerDone != 0;
    *result = deleting ? 1 : 2;
    return true;
  };
  HANDLE entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Owner owner;
  volatile LONG answer = 0;
  HWND target = window.Handle();
  owner.inHandler = [&] {
    if (InterlockedCompareExchange(&answer, -1, 0) != 0) return;  // the first tick only
    SetEvent(entered);
    // Answered only by the destroyer's wait: the test's thread pumps nothing else.
    answer = static_cast<LONG>(SendMessageA(target, WM_USER + 30, 0, 0));
    InterlockedExchange(&handlerDone, 1);
  };
  WThread thread;
  ASSERT_TRUE(thread.Create(&owner, W_THREAD_MEMBER(&Owner::Run)));
  ASSERT_EQ(WaitForSingleObject(owner.ready, kBound), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForSingleObject(entered, kBound), WAIT_OBJECT_0);
  deleting = true;
  delete owner.timer;
  deleting = false;
  EXPECT_EQ(answer, 1) << "the message was served while the timer was being destroyed";
  EXPECT_FALSE(handlerDoneWhenServed);
  EXPECT_TRUE(handlerDone) << "the destruction ended before the tick";
  LONG at = owner.events->count;
  EXPECT_EQ(WaitForSingleObject(owner.cleaned, kBound), WAIT_OBJECT_0);
  EXPECT_EQ(owner.events->count, at);
  EXPECT_TRUE(WatchedTimer::GravesUntouched());
  thread.PostQuitMessage(0);
  ASSERT_TRUE(thread.Wait(kBound, true));
  EXPECT_EQ(thread.GetExitCode(), 0u);
  CloseHandle(entered);
}

// Stopped from another thread, the timer raises nothing more and can start again on the
// thread that calls Start.
TEST(Timer, StopFromAnotherThreadEndsTheEvents) {
  Owner owner;
  WThread thread;
  ASSERT_TRUE(thread.Create(&owner, W_THREAD_MEMBER(&Owner::Run)));
  ASSERT_EQ(WaitForSingleObject(owner.ready, kBound), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForSingleObject(owner.ticked, kBound), WAIT_OBJECT_0);
  EXPECT_TRUE(owner.timer->Stop());
  EXPECT_FALSE(owner.timer->Stop());
  LONG at = owner.events->count;
  EXPECT_EQ(WaitForSingleObject(owner.cleaned, kBound), WAIT_OBJECT_0);
  EXPECT_LE(owner.events->count, at + 1);  // a tick already running when Stop came may end
  thread.PostQuitMessage(0);
  ASSERT_TRUE(thread.Wait(kBound, true));
  // Now this thread's timer.
  owner.timer->RemoveAllEventHandlers();
  Counter mine(*owner.timer);
  ASSERT_TRUE(owner.timer->Start(10, 1));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return mine.count >= 1; }, kBound));
  EXPECT_EQ(TableSize(), 0);
  delete owner.timer;
}
