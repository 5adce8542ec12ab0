/*
 * Wraps the Win32 critical section, mutex, semaphore and event behind one base class with Lock and
 * Unlock, so that WSemaphoreLock can hold any of them for a scope. The base keeps the handle and
 * whether it is owned; a null handle makes operations return false. Mutex, count and event objects
 * get their handle from Create, Open or, for two of them, from the caller, and share helpers for
 * closing and waiting. An event wait can also dispatch window messages, through a replaceable pair
 * of procedures. One default critical section is built on first use and shared by the whole
 * process.
 */
#include <vexmol/wmemory.hpp>
#include <vexmol/wsemaphr.hpp>
#include <vexmol/wtrace.hpp>

#include "foundation/vxwait.hpp"
#include "vxinternal.hpp"

W_CLASS_IMPLEMENT(WBaseSemaphore, WObject)
W_CLASS_IMPLEMENT(WCriticalSection, WBaseSemaphore)
W_CLASS_IMPLEMENT(_Win32CriticalSection, WBaseSemaphore)
W_CLASS_IMPLEMENT(WMutexSemaphore, WBaseSemaphore)
W_CLASS_IMPLEMENT(WCountSemaphore, WBaseSemaphore)
W_CLASS_IMPLEMENT(WEventSemaphore, WBaseSemaphore)
W_CLASS_IMPLEMENT(WSemaphoreLock, WObject)

// ---- the message-dispatching wait ---------------------------------------------------------

namespace {

// Answers 1 for a message, 0 for WM_QUIT and -1 for an empty queue; a replacement procedure must
// keep to these values, since the wait loop branches on them.
int SystemFetch(MSG* message) {
  if (!::PeekMessageA(message, nullptr, 0, 0, PM_REMOVE)) return -1;
  return message->message == WM_QUIT ? 0 : 1;
}

void SystemDispatch(const MSG* message) {
  ::TranslateMessage(message);
  ::DispatchMessageA(message);
}

VxWaitFetchProc volatile g_waitFetch = SystemFetch;
VxWaitDispatchProc volatile g_waitDispatch = SystemDispatch;

}  // namespace

// Passing null for either procedure restores the system one, so the pointers are never null when
// the wait loop calls through them.
void VxSetWaitMessageProcs(VxWaitFetchProc fetch, VxWaitDispatchProc dispatch) {
  g_waitFetch = fetch ? fetch : SystemFetch;
  g_waitDispatch = dispatch ? dispatch : SystemDispatch;
}

// Waits for the handle while keeping the calling thread's messages moving. True means the handle
// was signalled; a timeout, a failed wait and a WM_QUIT all give false. The limit covers the whole
// call, not each pass.
bool VxWaitDispatching(HANDLE handle, DWORD milliseconds) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    DWORD remaining = INFINITE;
    if (milliseconds != INFINITE) {
      // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
      // 32 ms. With a limit of 500 and 200 elapsed, the next wait gets 300.
      DWORD elapsed = ::GetTickCount() - start;
      remaining = elapsed >= milliseconds ? 0 : milliseconds - elapsed;
    }
    // With one handle, WAIT_OBJECT_0 means the handle and WAIT_OBJECT_0 + 1 means input in the
    // queue; anything else is a timeout or an error.
    DWORD result = ::MsgWaitForMultipleObjects(1, &handle, FALSE, remaining, QS_ALLINPUT);
    if (result == WAIT_OBJECT_0) return true;
    if (result != WAIT_OBJECT_0 + 1) return false;

    // Dispatch until the queue is empty; a queue that never empties (a window that keeps
    // posting to itself) still ends the batch when the time is up.
    MSG message;
    int fetched;
    bool late = false;
    while ((fetched = g_waitFetch(&message)) == 1) {
      g_waitDispatch(&message);
      // Tested after each dispatch, because a handler may run for long. With a limit of 0 and a
      // message waiting, one message is dispatched and the batch ends.
      if (milliseconds != INFINITE && ::GetTickCount() - start >= milliseconds) {
        late = true;
        break;
      }
    }
    if (fetched == 0) {
      // The quit belongs to the caller's loop: put it back.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    // The handle may have been signalled while messages were being dispatched, so it is polled
    // once more before the wait counts as timed out.
    if (late || (milliseconds != INFINITE && ::GetTickCount() - start >= milliseconds))
      return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
  }
}

// ---- WBaseSemaphore -------------------------------------------------------------------------

WBaseSemaphore::WBaseSemaphore(WSemaphoreHandle handle, WBool owned)
    : _owned(owned), _handle(handle) {}

// Frees nothing, even when _owned is set: each derived class must release its own handle in its
// destructor.
WBaseSemaphore::~WBaseSemaphore() {}

// ---- WCriticalSection -----------------------------------------------------------------------

WCriticalSection::WCriticalSection() : WBaseSemaphore(nullptr, true) {
  CRITICAL_SECTION* section =
      static_cast<CRITICAL_SECTION*>(WMemory::Allocate(sizeof(CRITICAL_SECTION), false));
  // If the allocation fails, _handle stays null, and Lock and Unlock then return false without
  // entering anything.
  if (section) {
    ::InitializeCriticalSection(section);
    _handle = section;
  }
}

WCriticalSection::~WCriticalSection() {
  if (_handle) {
    CRITICAL_SECTION* section = static_cast<CRITICAL_SECTION*>(_handle);
    _handle = nullptr;
    ::DeleteCriticalSection(section);
    WMemory::Deallocate(section, false);
  }
}

// The owning thread may lock again without blocking, but each successful Lock needs its own Unlock
// before another thread can enter.
WBool WCriticalSection::Lock() {
  if (!_handle) return false;
  ::EnterCriticalSection(static_cast<CRITICAL_SECTION*>(_handle));
  return true;
}

WBool WCriticalSection::Unlock() {
  if (!_handle) return false;
  ::LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(_handle));
  return true;
}

namespace {

// The default critical section lives in static storage and is made on first use, so that a
// vector may sort or search at any start-up level; the level-41 initialiser makes it before
// the string statics (level 42) and destroys it after them at unload.
enum { kDefaultNone = 0, kDefaultMaking = 1, kDefaultReady = 2 };
// Raw bytes have no constructor or destructor of their own, so start-up order cannot reset a
// section that was already made by an early caller.
alignas(WCriticalSection) unsigned char g_defaultStorage[sizeof(WCriticalSection)];
volatile LONG g_defaultState = kDefaultNone;

// Moves the state from none to making to ready. The exchange lets a single thread build the
// section, while the others yield until it is ready and never see it half made.
WCriticalSection* DefaultSection() {
  WCriticalSection* section = reinterpret_cast<WCriticalSection*>(g_defaultStorage);
  if (g_defaultState == kDefaultReady) return section;
  if (::InterlockedCompareExchange(&g_defaultState, kDefaultMaking, kDefaultNone) ==
      kDefaultNone) {
    // Construction must finish before the state becomes ready, since other threads take the
    // section as soon as they see that value.
    new (g_defaultStorage) WCriticalSection();
    ::InterlockedExchange(&g_defaultState, kDefaultReady);
  } else {
    while (g_defaultState != kDefaultReady) ::Sleep(0);
  }
  return section;
}

struct WSemaphoreStaticInit {
  WSemaphoreStaticInit() { DefaultSection(); }
  ~WSemaphoreStaticInit() {
    // Only a section in the ready state is destroyed, and changing the state in the same step
    // keeps the destructor from running twice on it.
    if (::InterlockedCompareExchange(&g_defaultState, kDefaultMaking, kDefaultReady) ==
        kDefaultReady) {
      reinterpret_cast<WCriticalSection*>(g_defaultStorage)->~WCriticalSection();
      ::InterlockedExchange(&g_defaultState, kDefaultNone);
    }
  }
};
WSemaphoreStaticInit g_semaphoreStaticInit VX_INIT_LEVEL(41);

}  // namespace

// The reference is valid even when the section's memory could not be allocated; Lock then returns
// false.
WCriticalSection& WCriticalSection::GetDefaultCriticalSection() { return *DefaultSection(); }

// ---- _Win32CriticalSection ------------------------------------------------------------------

_Win32CriticalSection::_Win32CriticalSection() : WBaseSemaphore(nullptr, true) {
  ::InitializeCriticalSection(&_section);
  // Points at the embedded section, so there is no allocation that can fail and nothing to free
  // apart from the section itself.
  _handle = &_section;
}

_Win32CriticalSection::~_Win32CriticalSection() {
  _handle = nullptr;
  ::DeleteCriticalSection(&_section);
}

WBool _Win32CriticalSection::Lock() {
  ::EnterCriticalSection(&_section);
  return true;
}

WBool _Win32CriticalSection::Unlock() {
  ::LeaveCriticalSection(&_section);
  return true;
}

// ---- handle helpers -------------------------------------------------------------------------

namespace {

// Closes a held handle (only when owned) and forgets it; false without a handle.
WBool CloseHeld(WSemaphoreHandle& handle, WBool owned) {
  if (!handle) return false;
  WSemaphoreHandle held = handle;
  // Forgotten before closing, so a second Close, such as the destructor's after an explicit one,
  // finds null and returns false instead of closing the handle twice.
  handle = nullptr;
  // A borrowed handle is left open for its owner, and forgetting it counts as success.
  return owned ? ::CloseHandle(held) != FALSE : true;
}

WBool WaitHeld(WSemaphoreHandle handle, WULong milliseconds) {
  if (!handle) return false;
  return ::WaitForSingleObject(handle, milliseconds) == WAIT_OBJECT_0;
}

}  // namespace

// ---- WMutexSemaphore ------------------------------------------------------------------------

WMutexSemaphore::WMutexSemaphore() : WBaseSemaphore(nullptr, true) {}

// The result of Create is not reported here; if it failed, the handle is null and Acquire and
// Release return false.
WMutexSemaphore::WMutexSemaphore(const char* name, WBool initialOwner)
    : WBaseSemaphore(nullptr, true) {
  Create(name, initialOwner);
}

WMutexSemaphore::WMutexSemaphore(WSemaphoreHandle handle, WBool owned)
    : WBaseSemaphore(handle, owned) {}

WMutexSemaphore::~WMutexSemaphore() { Close(); }

// Refuses while a handle is held, so the old one is not lost; call Close first. If a mutex of that
// name already exists, the system opens it and ignores initialOwner.
WBool WMutexSemaphore::Create(const char* name, WBool initialOwner) {
  W_TRACE_SCOPE("WBool WMutexSemaphore::Create(const char*, WBool)");
  if (_handle) return false;
  _handle = ::CreateMutexA(nullptr, initialOwner ? TRUE : FALSE, name);
  // Needed when the object earlier borrowed a handle with owned false: after Close and Create, the
  // new handle would otherwise never be closed.
  _owned = true;
  return _handle != nullptr;
}

// Unlike Create, this fails when no mutex of that name exists.
WBool WMutexSemaphore::Open(const char* name) {
  W_TRACE_SCOPE("WBool WMutexSemaphore::Open(const char*)");
  if (_handle) return false;
  _handle = ::OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
  _owned = true;
  return _handle != nullptr;
}

WBool WMutexSemaphore::Close() {
  W_TRACE_SCOPE("WBool WMutexSemaphore::Close()");
  return CloseHeld(_handle, _owned);
}

WBool WMutexSemaphore::Acquire(WULong milliseconds) {
  W_TRACE_SCOPE("WBool WMutexSemaphore::Acquire(WULong)");
  return WaitHeld(_handle, milliseconds);
}

// Must run on the thread that owns the mutex, or the system refuses and this returns false.
WBool WMutexSemaphore::Release() {
  W_TRACE_SCOPE("WBool WMutexSemaphore::Release()");
  if (!_handle) return false;
  return ::ReleaseMutex(_handle) != FALSE;
}

WBool WMutexSemaphore::Lock() { return Acquire(INFINITE); }
WBool WMutexSemaphore::Unlock() { return Release(); }

// ---- WCountSemaphore ------------------------------------------------------------------------

WCountSemaphore::WCountSemaphore() : WBaseSemaphore(nullptr, true) {}

WCountSemaphore::WCountSemaphore(const char* name, WLong initialCount, WLong maximumCount)
    : WBaseSemaphore(nullptr, true) {
  Create(name, initialCount, maximumCount);
}

WCountSemaphore::~WCountSemaphore() { Close(); }

// The system requires a maximum above 0 and an initial count from 0 to that maximum; otherwise no
// handle results and this returns false.
WBool WCountSemaphore::Create(const char* name, WLong initialCount, WLong maximumCount) {
  W_TRACE_SCOPE("WBool WCountSemaphore::Create(const char*, WLong, WLong)");
  if (_handle) return false;
  _handle = ::CreateSemaphoreA(nullptr, initialCount, maximumCount, name);
  _owned = true;
  return _handle != nullptr;
}

WBool WCountSemaphore::Open(const char* name) {
  W_TRACE_SCOPE("WBool WCountSemaphore::Open(const char*)");
  if (_handle) return false;
  _handle = ::OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, name);
  _owned = true;
  return _handle != nullptr;
}

WBool WCountSemaphore::Close() {
  W_TRACE_SCOPE("WBool WCountSemaphore::Close()");
  return CloseHeld(_handle, _owned);
}

WBool WCountSemaphore::Acquire(WULong milliseconds) {
  W_TRACE_SCOPE("WBool WCountSemaphore::Acquire(WULong)");
  return WaitHeld(_handle, milliseconds);
}

WBool WCountSemaphore::Wait(WULong milliseconds) { return Acquire(milliseconds); }

WBool WCountSemaphore::Release() {
  W_TRACE_SCOPE("WBool WCountSemaphore::Release()");
  if (!_handle) return false;
  // Adds one to the count and fails if that would pass the maximum: with a maximum of 3, a release
  // at 3 returns false and leaves the count at 3.
  return ::ReleaseSemaphore(_handle, 1, nullptr) != FALSE;
}

WBool WCountSemaphore::Lock() {
  if (!_handle) return false;
  ::WaitForSingleObject(_handle, INFINITE);
  return true;
}

WBool WCountSemaphore::Unlock() { return _handle ? Release() : false; }

// ---- WEventSemaphore ------------------------------------------------------------------------

WEventSemaphore::WEventSemaphore() : WBaseSemaphore(nullptr, true) {}

WEventSemaphore::WEventSemaphore(const char* name, WBool initiallyReset, WBool manualReset)
    : WBaseSemaphore(nullptr, true) {
  Create(name, initiallyReset, manualReset);
}

WEventSemaphore::WEventSemaphore(WSemaphoreHandle handle, WBool owned)
    : WBaseSemaphore(handle, owned) {}

WEventSemaphore::~WEventSemaphore() { Close(); }

WBool WEventSemaphore::Create(const char* name, WBool initiallyReset, WBool manualReset) {
  W_TRACE_SCOPE("WBool WEventSemaphore::Create(const char*, WBool, WBool)");
  if (_handle) return false;
  // CreateEventA asks whether the event starts signalled, the opposite of initiallyReset, so the
  // flag is turned round. A manual-reset event stays signalled until Reset; otherwise one released
  // waiter resets it.
  _handle = ::CreateEventA(nullptr, manualReset ? TRUE : FALSE, initiallyReset ? FALSE : TRUE,
                           name);
  _owned = true;
  return _handle != nullptr;
}

WBool WEventSemaphore::Open(const char* name) {
  W_TRACE_SCOPE("WBool WEventSemaphore::Open(const char*)");
  if (_handle) return false;
  _handle = ::OpenEventA(EVENT_ALL_ACCESS, FALSE, name);
  _owned = true;
  return _handle != nullptr;
}

WBool WEventSemaphore::Close() {
  W_TRACE_SCOPE("WBool WEventSemaphore::Close()");
  return CloseHeld(_handle, _owned);
}

WBool WEventSemaphore::Set() { return _handle ? ::SetEvent(_handle) != FALSE : false; }
WBool WEventSemaphore::Reset() { return _handle ? ::ResetEvent(_handle) != FALSE : false; }
// Releases just the threads waiting at that moment and leaves the event reset; a thread that
// starts waiting later is not woken.
WBool WEventSemaphore::Pulse() { return _handle ? ::PulseEvent(_handle) != FALSE : false; }

// With block true the thread handles no messages while it waits. With block false messages are
// dispatched, so handlers may run inside this call, and a WM_QUIT ends it early with false.
WBool WEventSemaphore::Wait(WULong milliseconds, WBool block) {
  W_TRACE_SCOPE("WBool WEventSemaphore::Wait(WULong, WBool)");
  if (!_handle) return false;
  if (block) return ::WaitForSingleObject(_handle, milliseconds) == WAIT_OBJECT_0;
  return VxWaitDispatching(_handle, milliseconds);
}

WBool WEventSemaphore::Lock() {
  if (!_handle) return false;
  ::WaitForSingleObject(_handle, INFINITE);
  return true;
}

// Does not signal the event, so a WSemaphoreLock on an event waits for it at the start and leaves
// it alone at the end.
WBool WEventSemaphore::Unlock() { return _handle != nullptr; }

// ---- WSemaphoreLock -------------------------------------------------------------------------

WSemaphoreLock::WSemaphoreLock(WBaseSemaphore* semaphore) : _semaphore(semaphore) {
  // A null pointer is allowed and makes the lock do nothing, here and in the destructor.
  if (_semaphore) _semaphore->Lock();
}

WSemaphoreLock::WSemaphoreLock(WBaseSemaphore& semaphore) : _semaphore(&semaphore) {
  _semaphore->Lock();
}

// Runs on every way out of the scope, including early returns. Only a pointer is kept, so the
// semaphore must outlive this object.
WSemaphoreLock::~WSemaphoreLock() {
  if (_semaphore) _semaphore->Unlock();
}
