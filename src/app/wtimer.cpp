// Timers over the system's thread timers, the per-thread timer table and the timer procedure.
#include <vexmol/wperthread.hpp>
#include <vexmol/wtimer.hpp>
#include <vexmol/wtrace.hpp>

#include "app/vxapp.hpp"

W_CLASS_IMPLEMENT(WTimerData, WObject)
W_CLASS_IMPLEMENT(WTimer, WEventGenerator)

// A destroyer on another thread waiting for the ticks that still run there.
struct VxTimerWait {
  int pending;
  HANDLE done;  // set when pending reaches 0; null when no event could be made
};

// One tick in progress, on the stack of the thread running it.
struct VxTimerTick {
  VxTimerTick* outer;
  DWORD thread;
  bool destroyed;     // the timer was destroyed while its handlers ran
  VxTimerWait* wait;  // the destroyer to release when this tick ends
};

namespace {

// Guards the links between timers, their table entries and their running ticks, which a
// thread other than the owner may cut. Never held while handlers run. It lives until the
// process ends: a timer of a client's statics may be destroyed after the library's statics.
CRITICAL_SECTION g_timerLock;
struct TimerLockInit {
  TimerLockInit() { ::InitializeCriticalSection(&g_timerLock); }
};
TimerLockInit g_timerLockInit VX_INIT_LEVEL(64);

class TimerLock {
 public:
  TimerLock() { ::EnterCriticalSection(&g_timerLock); }
  ~TimerLock() { ::LeaveCriticalSection(&g_timerLock); }
  TimerLock(const TimerLock&) = delete;
  TimerLock& operator=(const TimerLock&) = delete;
};

WTimerData* FindEntry(VexmolPerThreadData* record, UINT_PTR id) {
  for (int i = 0; i < record->timers.GetCount(); ++i) {
    WTimerData* entry = static_cast<WTimerData*>(record->timers[i]);
    if (entry && entry->timerID == id) return entry;
  }
  return nullptr;
}

// Takes the entry out of the calling thread's table (when it is there) and deletes it.
void DeleteEntry(WTimerData* entry) {
  VexmolPerThreadData* record = VxPeekPerThreadData();
  if (record) {
    int index = record->timers.Index(entry);
    if (index >= 0) record->timers.RemoveAt(index);
  }
  delete entry;
}

void Unlink(VxTimerTick** chain, VxTimerTick* tick) {
  for (VxTimerTick** at = chain; *at; at = &(*at)->outer)
    if (*at == tick) {
      *at = tick->outer;
      return;
    }
}

// Waits until the ticks of other threads have ended, serving the messages sent to this
// thread meanwhile (a running handler may send to it); posted messages stay queued.
void WaitForTicks(VxTimerWait& wait) {
  for (;;) {
    {
      TimerLock lock;
      if (wait.pending == 0) return;
    }
    DWORD result = wait.done
                       ? ::MsgWaitForMultipleObjects(1, &wait.done, FALSE, INFINITE, QS_SENDMESSAGE)
                       : ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
    if (result == WAIT_FAILED) ::Sleep(1);
    MSG message;
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace

// ---- WTimerData ---------------------------------------------------------------------------

WTimerData::WTimerData() : timer(nullptr), timerID(0xFFFFFFFFUL) {}

WTimerData::~WTimerData() {}

// ---- WTimerEventData ----------------------------------------------------------------------

WTimerEventData::WTimerEventData() : tickTime(0) {}

WTimerEventData::~WTimerEventData() {}

// ---- WTimer -------------------------------------------------------------------------------

WTimer::WTimer()
    : _timerID(0),
      _remaining(0),
      _timerProc(WTimerProc),
      _ownerThread(0),
      _entry(nullptr),
      _ticks(nullptr) {}

WTimer::~WTimer() {
  W_TRACE_SCOPE("WTimer::~WTimer()");
  VxTimerWait wait = {0, nullptr};
  {
    TimerLock lock;
    DWORD self = ::GetCurrentThreadId();
    // Cut the owner's entry first, so that no new tick can start while running ones end.
    if (_entry && self != _ownerThread) _entry->timer = nullptr;
    for (VxTimerTick* tick = _ticks; tick; tick = tick->outer) {
      tick->destroyed = true;
      if (tick->thread != self) {
        tick->wait = &wait;
        ++wait.pending;
      }
    }
    if (wait.pending) wait.done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  if (wait.pending) {
    WaitForTicks(wait);
    if (wait.done) ::CloseHandle(wait.done);
  }
  Stop();
}

WBool WTimer::Start(unsigned long milliseconds, int count) {
  W_TRACE_SCOPE("WBool WTimer::Start(unsigned long, int)");
  // A running timer must not leave its system timer and table entry behind.
  if (_timerID) Stop();
  VexmolPerThreadData* record = WGetPerThreadData();
  if (!record) return false;
  _remaining = count;
  UINT_PTR id = ::SetTimer(nullptr, 0, milliseconds, _timerProc);
  if (!id) {
    _remaining = 0;
    return false;
  }
  WTimerData* entry = new WTimerData;
  entry->timer = this;
  entry->timerID = static_cast<WULong>(id);
  if (record->timers.Append(entry) < 0) {
    delete entry;
    ::KillTimer(nullptr, id);
    _remaining = 0;
    return false;
  }
  TimerLock lock;
  _timerID = static_cast<WULong>(id);
  _entry = entry;
  _ownerThread = ::GetCurrentThreadId();
  return true;
}

WBool WTimer::Stop() {
  W_TRACE_SCOPE("WBool WTimer::Stop()");
  WULong id;
  WTimerData* entry;
  bool own;
  {
    TimerLock lock;
    id = _timerID;
    entry = _entry;
    own = ::GetCurrentThreadId() == _ownerThread;
    _timerID = 0;
    _remaining = 0;
    _entry = nullptr;
    // Another thread can neither change the owner's table nor kill its thread timer: the
    // entry is cut loose, and the owner's timer procedure kills the timer and frees it.
    if (entry && !own) entry->timer = nullptr;
  }
  if (!id) return false;
  if (!own) return true;
  if (entry) DeleteEntry(entry);
  return ::KillTimer(nullptr, id) != FALSE;
}

WBool WTimer::Tick(unsigned long time) {
  W_TRACE_SCOPE("WBool WTimer::Tick(unsigned long)");
  VxTimerTick tick = {nullptr, ::GetCurrentThreadId(), false, nullptr};
  {
    TimerLock lock;
    tick.outer = _ticks;
    _ticks = &tick;
  }
  return RunTick(&tick, time);
}

// The tick is already linked into the timer's running ticks.
WBool WTimer::RunTick(VxTimerTick* tick, unsigned long time) {
  WTimerEventData record;
  record.tickTime = time ? time : ::GetTickCount();
  CallEventHandler(TimerEvent, this, &record, nullptr, 0);
  bool destroyed;
  bool last = false;
  {
    TimerLock lock;
    destroyed = tick->destroyed;
    if (destroyed) {
      // The object is gone (or going, on the thread waiting for this tick): not touched again.
      if (tick->wait && --tick->wait->pending == 0 && tick->wait->done)
        ::SetEvent(tick->wait->done);
    } else {
      Unlink(&_ticks, tick);
      if (_remaining > 0) last = --_remaining == 0;
    }
  }
  if (!destroyed && last) Stop();
  return true;
}

// The timer procedure's way into its timers.
struct VxTimerAccess {
  // The entry's timer with the tick linked into its running ticks; null for an entry cut loose.
  static WTimer* Enter(WTimerData* entry, VxTimerTick* tick) {
    TimerLock lock;
    WTimer* timer = entry->timer;
    if (timer) {
      tick->outer = timer->_ticks;
      timer->_ticks = tick;
    }
    return timer;
  }
  static void Run(WTimer* timer, VxTimerTick* tick, DWORD time) { timer->RunTick(tick, time); }
};

void CALLBACK WTimerProc(HWND, UINT, UINT_PTR id, DWORD time) {
  W_TRACE_SCOPE("void WTimerProc(HWND, UINT, UINT_PTR, DWORD)");
  VexmolPerThreadData* record = VxPeekPerThreadData();
  if (!record) return;
  WTimerData* entry = FindEntry(record, id);
  if (!entry) return;
  VxTimerTick tick = {nullptr, ::GetCurrentThreadId(), false, nullptr};
  WTimer* timer = VxTimerAccess::Enter(entry, &tick);
  if (!timer) {
    // Stopped or destroyed on another thread: the system timer is this thread's to kill.
    DeleteEntry(entry);
    ::KillTimer(nullptr, id);
    return;
  }
  VxTimerAccess::Run(timer, &tick, time);
}
