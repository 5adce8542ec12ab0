// The message-dispatching wait shared by event semaphores, threads and processes.
#pragma once
#include <vexmol/wdefs.hpp>

// Fetches one message without waiting and removes it: 1 a message, 0 WM_QUIT, -1 none.
typedef int (*VxWaitFetchProc)(MSG* message);
typedef void (*VxWaitDispatchProc)(const MSG* message);

// The application layer installs its fetch (which runs the thread's message filters) and
// dispatch here; until then the wait peeks and dispatches with the system calls. A null
// argument restores the system call.
void VxSetWaitMessageProcs(VxWaitFetchProc fetch, VxWaitDispatchProc dispatch);

// Waits for the handle while dispatching the calling thread's messages. True when the handle
// was signalled within the time; false on time-out, failure or WM_QUIT. The time-out counts
// from the call, however many messages arrive; a fetched WM_QUIT is posted again so the
// caller's own loop still sees it.
bool VxWaitDispatching(HANDLE handle, DWORD milliseconds);

// Waits on a kernel handle: blocking, or while dispatching the thread's messages.
inline bool VxWaitOnHandle(HANDLE handle, unsigned long milliseconds, bool block) {
  if (!handle) return false;
  if (block) return ::WaitForSingleObject(handle, milliseconds) == WAIT_OBJECT_0;
  return VxWaitDispatching(handle, milliseconds);
}
