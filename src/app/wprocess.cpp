// Process handles and their operations, starting programs, and the calling process.
#include <string.h>

#include <vexmol/wmemory.hpp>
#include <vexmol/wprocess.hpp>
#include <vexmol/wtrace.hpp>

#include "foundation/vxwait.hpp"
#include "vxinternal.hpp"

// Works on processes through a handle and id that the derived classes supply: WProcess reads them
// from a counted WProcessReference shared by its copies, WCurrentProcess asks the system for the
// caller's. WProcess::Create starts a program, passes the main thread's handle to a WThread or
// closes it, and keeps the process handle in a new reference. That handle is closed with the last
// count, if the reference owns it. Without a reference GetHandle is null, and Terminate, GetActive
// and GetExitCode give false or 0.
W_CLASS_IMPLEMENT(WProcessBase, WObject)
W_CLASS_IMPLEMENT(WProcessReference, WReferenceObject)
W_CLASS_IMPLEMENT(WProcess, WProcessBase)
W_CLASS_IMPLEMENT(WCurrentProcess, WProcessBase)

namespace {
// The calling process, from start-up to unloading.
WCurrentProcess g_currentProcess VX_INIT_LEVEL(64);
}  // namespace

// ---- WProcessBase -------------------------------------------------------------------------

WProcessBase::WProcessBase() {}
WProcessBase::~WProcessBase() {}

bool WProcessBase::Terminate(unsigned long exitCode) {
  W_TRACE_SCOPE("bool WProcessBase::Terminate(unsigned long)");
  HANDLE handle = GetHandle();
  return handle && ::TerminateProcess(handle, exitCode) != FALSE;
}

bool WProcessBase::Wait(unsigned long milliseconds, bool block) {
  W_TRACE_SCOPE("bool WProcessBase::Wait(unsigned long, bool)");
  return VxWaitOnHandle(GetHandle(), milliseconds, block);
}

bool WProcessBase::GetActive() const {
  W_TRACE_SCOPE("bool WProcessBase::GetActive() const");
  HANDLE handle = GetHandle();
  if (!handle) return false;
  // The pseudo-handle of the calling process needs no query, since the code asking is running. A
  // real handle to the same process does not compare equal and takes the exit-code path.
  if (handle == ::GetCurrentProcess()) return true;
  DWORD code = 0;
  return ::GetExitCodeProcess(handle, &code) && code == STILL_ACTIVE;
}

// A result of 0 is ambiguous: it stands for an empty object, a failed query or a program that
// ended with 0. While the process runs the result is STILL_ACTIVE, 259.
unsigned long WProcessBase::GetExitCode() const {
  W_TRACE_SCOPE("unsigned long WProcessBase::GetExitCode() const");
  HANDLE handle = GetHandle();
  if (!handle) return 0;
  DWORD code = 0;
  if (!::GetExitCodeProcess(handle, &code)) return 0;
  return code;
}

// ---- WProcessReference --------------------------------------------------------------------

WProcessReference::WProcessReference(WProcessHandle h, unsigned long id, bool owns)
    : handle(h), ownsHandle(owns), processID(id) {}

WProcessReference::~WProcessReference() {
  if (ownsHandle && handle) ::CloseHandle(handle);
  handle = nullptr;
}

// With owns set and duplicate clear, the reference takes over the handle passed in; when null
// comes back, that handle is still the caller's to close. A null handle stands for the calling
// process, so it does not make an empty object.
WProcessReference* WProcessReference::Create(WProcessHandle handle, unsigned long id, bool owns,
                                             bool duplicate) {
  W_TRACE_SCOPE(
      "WProcessReference* WProcessReference::Create(WProcessHandle, unsigned long, bool, bool)");
  if (!handle) handle = ::GetCurrentProcess();
  if (duplicate) {
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
      return nullptr;
    handle = copy;
  }
  WProcessReference* reference = new WProcessReference(handle, id, owns);
  if (!reference) {
    if (duplicate) ::CloseHandle(handle);
    return nullptr;
  }
  // This count belongs to the caller. WProcess stores the pointer without counting again and gives
  // the count back in Clear.
  reference->Reference();
  return reference;
}

// ---- WProcess -----------------------------------------------------------------------------

WProcess::WProcess() : _reference(nullptr) {}

WProcess::WProcess(WProcessHandle handle, unsigned long id, bool owns, bool duplicate)
    : _reference(WProcessReference::Create(handle, id, owns, duplicate)) {}

WProcess::WProcess(const WProcess& other) : WProcessBase(other), _reference(other._reference) {
  if (_reference) _reference->Reference();
}

WProcess::~WProcess() { Clear(); }

void WProcess::Clear() {
  WProcessReference* reference = _reference;
  _reference = nullptr;
  if (reference) reference->Unreference();
}

WProcess& WProcess::operator=(const WProcess& other) {
  if (this == &other) return *this;
  WProcessReference* reference = other._reference;
  // The new count is taken before the old one is dropped. For two values sharing one reference,
  // the count goes from 2 to 3 and back to 2.
  if (reference) reference->Reference();
  Clear();
  _reference = reference;
  return *this;
}

WProcess& WProcess::operator=(const WCurrentProcess& current) {
  // A real handle of its own, owned, so it stays valid wherever the value is passed.
  WProcessReference* reference =
      WProcessReference::Create(current.GetHandle(), current.GetID(), true, true);
  // When the duplication failed, reference is null here and the object ends up empty.
  Clear();
  _reference = reference;
  return *this;
}

WProcessHandle WProcess::GetHandle() const { return _reference ? _reference->handle : nullptr; }

WULong WProcess::GetID() const { return _reference ? _reference->processID : 0; }

bool WProcess::Create(const char* commandLine, WThread* mainThread) {
  W_TRACE_SCOPE("bool WProcess::Create(const char*, WThread*)");
  Clear();
  if (!commandLine) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The system may write into the command line it is given: pass a copy, never the caller's.
  size_t size = strlen(commandLine) + 1;
  char* line = static_cast<char*>(WMemory::Allocate(static_cast<WULong>(size), true));
  if (!line) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  memcpy(line, commandLine, size);
  STARTUPINFOA startup;
  memset(&startup, 0, sizeof(startup));
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_FORCEONFEEDBACK;
  PROCESS_INFORMATION info;
  memset(&info, 0, sizeof(info));
  BOOL started = ::CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                                  nullptr, nullptr, &startup, &info);
  // Read before Deallocate, whose own system calls could replace the error of the failed start.
  DWORD error = ::GetLastError();
  WMemory::Deallocate(line, true);
  if (!started) {
    ::SetLastError(error);
    return false;
  }
  // The thread handle comes with ownership: either the WThread takes it over, without a duplicate,
  // or it is closed here. Otherwise it would stay open until this process ends.
  if (mainThread)
    *mainThread = WThread(info.hThread, info.dwThreadId, true, false);
  else
    ::CloseHandle(info.hThread);
  _reference = WProcessReference::Create(info.hProcess, info.dwProcessId, true, false);
  if (!_reference) ::CloseHandle(info.hProcess);
  return _reference != nullptr;
}

// ---- WCurrentProcess ----------------------------------------------------------------------

WCurrentProcess::WCurrentProcess() {}
WCurrentProcess::WCurrentProcess(const WCurrentProcess& other) : WProcessBase(other) {}
WCurrentProcess::~WCurrentProcess() {}

WProcessHandle WCurrentProcess::GetHandle() const { return ::GetCurrentProcess(); }

WULong WCurrentProcess::GetID() const { return ::GetCurrentProcessId(); }

WProcess WCurrentProcess::Create(const char* commandLine, WThread* mainThread) {
  W_TRACE_SCOPE("WProcess WCurrentProcess::Create(const char*, WThread*)");
  WProcess process;
  // The result is dropped: after a failed start the returned value is empty and its GetHandle
  // gives null.
  process.Create(commandLine, mainThread);
  return process;
}
