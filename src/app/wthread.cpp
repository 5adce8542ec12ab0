// Thread handles and their operations, the start protocol of new threads, and the members of
// the calling thread outside the message loop (wmsgloop.cpp).
#include <process.h>

#include <vexmol/wperthread.hpp>
#include <vexmol/wsemaphr.hpp>
#include <vexmol/wthread.hpp>
#include <vexmol/wtrace.hpp>

#include "app/vxapp.hpp"
#include "foundation/vxwait.hpp"

// Starts threads and operates on them through a handle and id that the derived classes supply:
// WThread from a counted WThreadReference shared by its copies, WCurrentThread from the system's
// calls for the caller. Both forms of WThread::Create lead to Start, which puts a tdata record on
// its stack, begins WThreadStartRoutine and waits until that routine has copied the record and set
// the start event. One lock covers the whole exchange, because the process has a single start
// event. The new thread leaves its own WThread in the record, and Start hands it to the caller.
W_CLASS_IMPLEMENT(WThreadBase, WObject)
W_CLASS_IMPLEMENT(WThreadReference, WReferenceObject)
W_CLASS_IMPLEMENT(WThread, WThreadBase)
W_CLASS_IMPLEMENT(WCurrentThread, WThreadBase)

// The start record, on the creator's stack while it waits for the new thread.
struct tdata {
  // Filled by the new thread before it sets the start event. Still empty afterwards, it tells
  // Start that the thread has no usable record and runs nothing.
  WThread thread;
  WThreadFunction function;
  WObject* object;
  WThreadMember member;
  bool suspended;
  void* userData;
  HANDLE release;  // suspended starts: set by the creator once it has suspended the thread
};

namespace {

// SetPriority uses the WThreadPriority value as the index and GetPriority searches for it, so the
// order must match the enumeration. It does not rise with urgency: idle at index 1 ranks below
// lowest at 0, and highest at 6 below time-critical at 5.
const int kPriorities[7] = {THREAD_PRIORITY_LOWEST,       THREAD_PRIORITY_IDLE,
                            THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                            THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_TIME_CRITICAL,
                            THREAD_PRIORITY_HIGHEST};

// The start event, waited for together with the new thread's handle.
class StartEvent : public WEventSemaphore {
 public:
  StartEvent() : WEventSemaphore(nullptr, true, true) {}
  HANDLE Handle() const { return _handle; }
};

// The create lock and the start event: only one start runs at a time in the process.
struct WThreadStaticInit {
  WCriticalSection createLock;
  StartEvent startEvent;
};
WThreadStaticInit g_threadStatics VX_INIT_LEVEL(64);

// Whether the calling thread holds the loader lock (it runs inside a DLL entry or a loader
// notification). A new thread cannot start then: its own attach notifications need that lock.
bool LoaderLockHeld() {
  // The process record's LoaderLock field (offset 0xA0 of the 32-bit record, itself at fs:0x30).
  const unsigned char* peb;
  __asm__("movl %%fs:0x30, %0" : "=r"(peb));
  const RTL_CRITICAL_SECTION* lock = *reinterpret_cast<RTL_CRITICAL_SECTION* const*>(peb + 0xA0);
  if (!lock) return false;
  // OwningThread holds a thread id in the guise of a handle, so it is compared as a number. An
  // unheld lock has 0 there, which is no thread's id.
  return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(lock->OwningThread)) ==
         ::GetCurrentThreadId();
}

unsigned long RunFunction(WThreadFunction function, WObject* object, WThreadMember member,
                          void* userData) {
  if (function) return function(userData);
  if (object && member) return (object->*member)(userData);
  return 0;
}

unsigned __stdcall WThreadStartRoutine(void* argument) {
  unsigned long exitCode = 0;
  {
    // The record lives on the creator's stack only until the start event is set.
    tdata* start = static_cast<tdata*>(argument);
    // Copied before the event is set: from then on Start may return, and its stack frame, with the
    // record in it, is gone.
    WThreadFunction function = start->function;
    WObject* object = start->object;
    WThreadMember member = start->member;
    void* userData = start->userData;
    HANDLE release = start->release;

    // The record's thread field refers to this thread through a duplicated, owned handle.
    VexmolPerThreadData* record = WGetPerThreadData();
    bool started = record && record->thread.GetHandle();
    // Shares the reference of the per-thread record instead of making another handle. The count
    // then changes on two threads, so WThreadReference has to count with interlocked operations.
    if (started) start->thread = record->thread;
    g_threadStatics.startEvent.Set();

    if (release) {
      // The creator suspends this thread while it waits here; Resume lets it go on.
      ::WaitForSingleObject(release, INFINITE);
      ::CloseHandle(release);
    }
    // A start the creator reports as failed runs nothing.
    if (started) exitCode = RunFunction(function, object, member, userData);
    WFreePerThreadData();
  }
  // Freed after the per-thread record, because releasing that record's WThread can pass through
  // Unreference, which opens a trace scope.
  VxFreeTraceThreadData();
  _endthreadex(exitCode);
  return exitCode;
}

// True means that the new thread has reported itself and self refers to it. On every false return
// self is empty, whatever it held before, and the last error gives the reason.
bool Start(WThread& self, WThreadFunction function, WObject* object, WThreadMember member,
           void* userData, bool suspended, unsigned long stackSize) {
  if (LoaderLockHeld()) {
    // Checked before the create lock: a start in progress on another thread waits for its
    // new thread, which waits for the loader lock this thread holds.
    self.Clear();
    ::SetLastError(ERROR_POSSIBLE_DEADLOCK);
    return false;
  }
  // Held until Start returns, since the start event is shared: two starts at once could each wake
  // on the other's signal and drop a record still in use.
  WSemaphoreLock lock(g_threadStatics.createLock);
  self.Clear();
  if (!function && !(object && member)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  tdata start;
  start.function = function;
  start.object = function ? nullptr : object;
  start.member = function ? nullptr : member;
  start.suspended = suspended;
  start.userData = userData;
  start.release = nullptr;
  if (suspended) {
    start.release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!start.release) return false;
  }
  // Must come before the thread begins. A signal left from an earlier start would end the wait
  // below at once, and Start could return while the new thread still reads the record.
  g_threadStatics.startEvent.Reset();
  unsigned id = 0;
  // Begun running even for a suspended start, because the thread must first fill the record and
  // signal. A stack size of 0 gives the executable's default.
  uintptr_t begun = _beginthreadex(nullptr, stackSize, WThreadStartRoutine, &start, 0, &id);
  if (!begun) {
    DWORD error = ::GetLastError();
    if (start.release) ::CloseHandle(start.release);
    ::SetLastError(error ? error : ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  HANDLE handle = reinterpret_cast<HANDLE>(begun);
  // A thread ended by a DLL's attach notification never sets the event.
  HANDLE waits[2] = {g_threadStatics.startEvent.Handle(), handle};
  // If both are signalled the lower index wins, so a function short enough to end before the
  // creator wakes still counts as started. With just the thread's handle signalled the result is
  // WAIT_OBJECT_0 + 1 and the start has failed.
  if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
    if (start.release) ::CloseHandle(start.release);
    ::CloseHandle(handle);
    start.thread.Clear();
    ::SetLastError(ERROR_PROCESS_ABORTED);
    return false;
  }
  // The suspension raises the count to 1 before the release is set, so one Resume lets the
  // function begin. A thread that reported no handle is not suspended but still released, so that
  // it can end.
  if (suspended) {
    // Suspended while it waits for the release, so no Resume can come before the suspension.
    if (start.thread.GetHandle()) ::SuspendThread(handle);
    ::SetEvent(start.release);  // the thread closes it
  }
  // The new thread keeps its own duplicate in its record and in this object.
  ::CloseHandle(handle);
  // Adds a count to the reference that the new thread's record holds. Start's own share goes with
  // the local record, leaving self and the running thread as holders.
  self = start.thread;
  if (!self.GetHandle()) {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  return true;
}

}  // namespace

// ---- WThreadBase --------------------------------------------------------------------------

WThreadBase::WThreadBase() {}
WThreadBase::~WThreadBase() {}

WThreadPriority WThreadBase::GetPriority() const {
  W_TRACE_SCOPE("WThreadPriority WThreadBase::GetPriority() const");
  HANDLE handle = GetHandle();
  if (!handle) return WThreadPriorityUnknown;
  int priority = ::GetThreadPriority(handle);
  // THREAD_PRIORITY_NORMAL is found at index 3 and comes back as 3 cast to the enumeration. The
  // value that reports a failed query is not in the table, so it ends as unknown, like a real
  // priority the table lacks.
  for (int i = 0; i < 7; ++i)
    if (kPriorities[i] == priority) return static_cast<WThreadPriority>(i);
  return WThreadPriorityUnknown;
}

bool WThreadBase::SetPriority(WThreadPriority priority) {
  W_TRACE_SCOPE("bool WThreadBase::SetPriority(WThreadPriority)");
  int index = static_cast<int>(priority);
  if (index < 0 || index > 6) return false;
  HANDLE handle = GetHandle();
  if (!handle) return false;
  return ::SetThreadPriority(handle, kPriorities[index]) != FALSE;
}

bool WThreadBase::Resume() {
  W_TRACE_SCOPE("bool WThreadBase::Resume()");
  HANDLE handle = GetHandle();
  // ResumeThread returns the previous suspend count, or 0xFFFFFFFF on failure, so 0, for a thread
  // that was not suspended, is success. After two Suspend calls the first Resume leaves the count
  // at 1 and the thread stopped.
  return handle && ::ResumeThread(handle) != 0xFFFFFFFFUL;
}

bool WThreadBase::Suspend() {
  W_TRACE_SCOPE("bool WThreadBase::Suspend()");
  HANDLE handle = GetHandle();
  return handle && ::SuspendThread(handle) != 0xFFFFFFFFUL;
}

// A thread ended this way does not reach the end of WThreadStartRoutine, where its per-thread and
// trace records are freed.
bool WThreadBase::Terminate(unsigned long exitCode) {
  W_TRACE_SCOPE("bool WThreadBase::Terminate(unsigned long)");
  HANDLE handle = GetHandle();
  return handle && ::TerminateThread(handle, exitCode) != FALSE;
}

bool WThreadBase::Wait(unsigned long milliseconds, bool block) {
  W_TRACE_SCOPE("bool WThreadBase::Wait(unsigned long, bool)");
  return VxWaitOnHandle(GetHandle(), milliseconds, block);
}

bool WThreadBase::GetActive() const {
  W_TRACE_SCOPE("bool WThreadBase::GetActive() const");
  HANDLE handle = GetHandle();
  if (!handle) return false;
  if (handle == ::GetCurrentThread()) return true;
  DWORD code = 0;
  return ::GetExitCodeThread(handle, &code) && code == STILL_ACTIVE;
}

unsigned long WThreadBase::GetExitCode() const {
  W_TRACE_SCOPE("unsigned long WThreadBase::GetExitCode() const");
  HANDLE handle = GetHandle();
  if (!handle) return 0;
  DWORD code = 0;
  if (!::GetExitCodeThread(handle, &code)) return 0;
  return code;
}

bool WThreadBase::AttachInputTo(unsigned long threadId) {
  W_TRACE_SCOPE("bool WThreadBase::AttachInputTo(unsigned long)");
  if (!GetHandle()) return false;
  return ::AttachThreadInput(GetID(), threadId, TRUE) != FALSE;
}

bool WThreadBase::DetachInputFrom(unsigned long threadId) {
  W_TRACE_SCOPE("bool WThreadBase::DetachInputFrom(unsigned long)");
  if (!GetHandle()) return false;
  return ::AttachThreadInput(GetID(), threadId, FALSE) != FALSE;
}

// ---- WThreadReference ---------------------------------------------------------------------

WThreadReference::WThreadReference(WThreadHandle h, unsigned long id, bool owns)
    : handle(h), ownsHandle(owns), threadID(id) {}

WThreadReference::~WThreadReference() {
  if (ownsHandle && handle) ::CloseHandle(handle);
  handle = nullptr;
}

WThreadReference* WThreadReference::Create(WThreadHandle handle, unsigned long id, bool owns,
                                           bool duplicate) {
  W_TRACE_SCOPE(
      "WThreadReference* WThreadReference::Create(WThreadHandle, unsigned long, bool, bool)");
  // The pseudo-handle means whichever thread uses it. Duplicating turns it into a real handle that
  // names this thread from the others too.
  if (!handle) handle = ::GetCurrentThread();
  if (duplicate) {
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
      return nullptr;
    handle = copy;
  }
  WThreadReference* reference = new WThreadReference(handle, id, owns);
  if (!reference) {
    if (duplicate) ::CloseHandle(handle);
    return nullptr;
  }
  reference->Reference();
  return reference;
}

WLong WThreadReference::Reference() {
  W_TRACE_SCOPE("WLong WThreadReference::Reference()");
  return ::InterlockedIncrement(&_referenceCount);
}

// Lowers the count by compare-and-exchange, so that a count of 0 or less stays as it is and gives
// 0. If two threads both read 2, one stores 1; the other's exchange fails, and it reads 1, stores
// 0 and deletes the object.
WLong WThreadReference::Unreference() {
  W_TRACE_SCOPE("WLong WThreadReference::Unreference()");
  for (;;) {
    LONG count = _referenceCount;
    if (count <= 0) return 0;
    if (::InterlockedCompareExchange(&_referenceCount, count - 1, count) != count) continue;
    if (count == 1) {
      DeleteSelf();
      return 0;
    }
    return count - 1;
  }
}

// ---- WThread ------------------------------------------------------------------------------

WThread::WThread() : _reference(nullptr) {}

WThread::WThread(WThreadHandle handle, unsigned long id, bool owns, bool duplicate)
    : _reference(WThreadReference::Create(handle, id, owns, duplicate)) {}

WThread::WThread(const WThread& other) : WThreadBase(other), _reference(other._reference) {
  if (_reference) _reference->Reference();
}

WThread::~WThread() { Clear(); }

void WThread::Clear() {
  WThreadReference* reference = _reference;
  _reference = nullptr;
  if (reference) reference->Unreference();
}

WThread& WThread::operator=(const WThread& other) {
  if (this == &other) return *this;
  WThreadReference* reference = other._reference;
  if (reference) reference->Reference();
  Clear();
  _reference = reference;
  return *this;
}

// Takes the handle from the per-thread record, not the pseudo-handle, so the value still means
// this thread when another one uses it. Without a record the object keeps what it held.
WThread& WThread::operator=(const WCurrentThread&) {
  VexmolPerThreadData* record = WGetPerThreadData();
  if (record) *this = record->thread;
  return *this;
}

WThreadHandle WThread::GetHandle() const { return _reference ? _reference->handle : nullptr; }

WULong WThread::GetID() const { return _reference ? _reference->threadID : 0; }

bool WThread::PostQuitMessage(int exitCode) {
  W_TRACE_SCOPE("bool WThread::PostQuitMessage(int)");
  DWORD id = GetID();
  if (!id) return false;
  return ::PostThreadMessageA(id, WM_QUIT, static_cast<WPARAM>(exitCode), 0) != FALSE;
}

bool WThread::PostMessageA(const WMessage& message) {
  W_TRACE_SCOPE("bool WThread::PostMessageA(const WMessage&)");
  DWORD id = GetID();
  if (!id) return false;
  return ::PostThreadMessageA(id, message.message, message.wParam, message.lParam) != FALSE;
}

bool WThread::Create(WObject* object, WThreadMember function, void* userData, bool suspended,
                     unsigned long stackSize) {
  W_TRACE_SCOPE(
      "bool WThread::Create(WObject*, unsigned long (WObject::*)(void*), void*, bool, unsigned "
      "long)");
  return Start(*this, nullptr, object, function, userData, suspended, stackSize);
}

bool WThread::Create(WThreadFunction function, void* userData, bool suspended,
                     unsigned long stackSize) {
  W_TRACE_SCOPE("bool WThread::Create(unsigned long (*)(void*), void*, bool, unsigned long)");
  return Start(*this, function, nullptr, nullptr, userData, suspended, stackSize);
}

// ---- WCurrentThread -----------------------------------------------------------------------

WCurrentThread::WCurrentThread() {}
WCurrentThread::WCurrentThread(const WCurrentThread& other) : WThreadBase(other) {}
WCurrentThread::~WCurrentThread() {}

WThreadHandle WCurrentThread::GetHandle() const { return ::GetCurrentThread(); }

WULong WCurrentThread::GetID() const { return ::GetCurrentThreadId(); }

// Null means either no record or no value set. The pointer passed to Create is not stored here; it
// goes to the thread's function as its argument.
void* WCurrentThread::GetUserData() {
  VexmolPerThreadData* record = WGetPerThreadData();
  return record ? record->userData : nullptr;
}

bool WCurrentThread::SetUserData(void* userData) {
  W_TRACE_SCOPE("bool WCurrentThread::SetUserData(void*)");
  VexmolPerThreadData* record = WGetPerThreadData();
  if (!record) return false;
  record->userData = userData;
  return true;
}

WString WCurrentThread::GetName() {
  W_TRACE_SCOPE("WString WCurrentThread::GetName()");
  VexmolPerThreadData* record = WGetPerThreadData();
  if (!record) return WString::GetEmptyString();
  return record->name;
}

bool WCurrentThread::SetName(const WString& name) {
  W_TRACE_SCOPE("bool WCurrentThread::SetName(const WString&)");
  VexmolPerThreadData* record = WGetPerThreadData();
  if (!record) return false;
  record->name = name;
  if (::IsDebuggerPresent()) {
    DWORD id = ::GetCurrentThreadId();
    const char* text = record->name.GetAnsiText();
    WString line;
    // The id appears twice, zero-padded to eight digits, in lower and then upper case: 0x1A2C with
    // the name worker gives !THREADID 00001a2c=worker (00001A2C).
    line.Sprintf("!THREADID %8.8x=%s (%8.8X)", static_cast<unsigned>(id), text ? text : "",
                 static_cast<unsigned>(id));
    const char* out = line.GetAnsiText();
    if (out) ::OutputDebugStringA(out);
  }
  return true;
}

bool WCurrentThread::Sleep(unsigned long milliseconds) {
  ::Sleep(milliseconds);
  return true;
}

// Has no trace scope: anything done in one could replace the error before it is read.
unsigned long WCurrentThread::GetErrorCode() { return ::GetLastError(); }

bool WCurrentThread::SetErrorCode(unsigned long code) {
  ::SetLastError(code);
  return true;
}

// Returns true in every case, so the text tells the outcome: a code the system has no message for,
// or 0 with no last error, leaves it empty.
bool WCurrentThread::GetErrorMessage(WString& text, unsigned long code) {
  W_TRACE_SCOPE("bool WCurrentThread::GetErrorMessage(WString&, unsigned long)");
  if (!code) code = ::GetLastError();
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system takes the address of this pointer and stores
  // its own allocation there, which must go back through LocalFree. It stays null when there is no
  // code to look up.
  char* buffer = nullptr;
  DWORD length = 0;
  if (code) {
    // Inserts are left as they are: there are no arguments to put in.
    length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&buffer),
        0, nullptr);
  }
  if (length && buffer)
    text.CreateAnsi(buffer, length);
  else
    text = WString::GetEmptyString();
  if (buffer) ::LocalFree(buffer);
  return true;
}

WString WCurrentThread::GetErrorMessage(unsigned long code) {
  WString text;
  GetErrorMessage(text, code);
  return text;
}

WThread WCurrentThread::Create(WObject* object, WThreadMember function, void* userData,
                               bool suspended, unsigned long stackSize) {
  W_TRACE_SCOPE(
      "WThread WCurrentThread::Create(WObject*, unsigned long (WObject::*)(void*), void*, bool, "
      "unsigned long)");
  WThread thread;
  // A failed start leaves thread empty, so the caller tests GetHandle on the value returned.
  thread.Create(object, function, userData, suspended, stackSize);
  return thread;
}

WThread WCurrentThread::Create(WThreadFunction function, void* userData, bool suspended,
                               unsigned long stackSize) {
  W_TRACE_SCOPE(
      "WThread WCurrentThread::Create(unsigned long (*)(void*), void*, bool, unsigned long)");
  WThread thread;
  thread.Create(function, userData, suspended, stackSize);
  return thread;
}
