/*
 * Wraps one Win32 global memory block in a reference-counted object. The constructors take a first
 * reference only when they have a handle, so the two Allocate factories are what turn a missing
 * handle into a null result with a last-error code. lockCount counts the locks taken through Lock,
 * and pointer holds the address while that count is above zero. Destruction undoes the remaining
 * locks before it frees an owned block.
 */
#include <string.h>

#include <vexmol/wglobmem.hpp>
#include <vexmol/wtrace.hpp>

W_CLASS_IMPLEMENT(WGlobalMemory, WReferenceObject)

WGlobalMemory::WGlobalMemory(WULong bytes, WULong flags)
    : handle(nullptr), lockCount(0), owned(true), pointer(nullptr) {
  W_TRACE_SCOPE("WGlobalMemory::WGlobalMemory(WULong, WULong)");
  handle = ::GlobalAlloc(flags, bytes);
  if (handle) Reference();
}

WGlobalMemory::WGlobalMemory(const WMemoryHandle h, WBool own)
    : handle(h), lockCount(0), owned(own), pointer(nullptr) {
  W_TRACE_SCOPE("WGlobalMemory::WGlobalMemory(const WMemoryHandle, WBool)");
  if (handle) Reference();
}

WGlobalMemory::~WGlobalMemory() {
  W_TRACE_SCOPE("WGlobalMemory::~WGlobalMemory()");
  if (handle) {
    for (; lockCount > 0; --lockCount) ::GlobalUnlock(handle);
    if (owned) ::GlobalFree(handle);
  }
  handle = nullptr;
  lockCount = 0;
  pointer = nullptr;
}

WGlobalMemory* WGlobalMemory::Allocate(WULong bytes, WULong flags) {
  WGlobalMemory* block = new WGlobalMemory(bytes, flags);
  if (!block->handle) {
    // The code is saved first because the delete runs destructor and heap code that may replace
    // it.
    DWORD error = ::GetLastError();
    delete block;
    ::SetLastError(error);
    return nullptr;
  }
  return block;
}

WGlobalMemory* WGlobalMemory::Allocate(WMemoryHandle h, WBool own) {
  if (!h) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return new WGlobalMemory(h, own);
}

WLong WGlobalMemory::Lock() {
  W_TRACE_SCOPE("WLong WGlobalMemory::Lock()");
  void* address = ::GlobalLock(handle);
  if (address) {
    pointer = address;
    ++lockCount;
  }
  // If the block already holds two locks and a third attempt fails, pointer is still set and the
  // answer is 2.
  return pointer ? lockCount : 0;
}

WLong WGlobalMemory::Unlock() {
  W_TRACE_SCOPE("WLong WGlobalMemory::Unlock()");
  if (lockCount > 0) {
    ::GlobalUnlock(handle);
    if (--lockCount == 0) {
      pointer = nullptr;
      return 0;
    }
  }
  return pointer ? lockCount : 0;
}

WGlobalMemory* WGlobalMemory::MakeCopy() {
  W_TRACE_SCOPE("WGlobalMemory* WGlobalMemory::MakeCopy()");
  if (!handle) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  UINT state = ::GlobalFlags(handle);
  if (state == GMEM_INVALID_HANDLE) return nullptr;
  SIZE_T size = ::GlobalSize(handle);
  // This lock keeps the source at one address while the copy is made. It bypasses Lock, so
  // lockCount does not change, and it is released on both outcomes below.
  void* source = ::GlobalLock(handle);
  if (!source) return nullptr;
  // GlobalFlags reports the lock count, discardability and the discarded state, but never
  // GMEM_MOVEABLE: a fixed block is its own address, a movable one is not.
  UINT flags = state & ~(GMEM_LOCKCOUNT | GMEM_DISCARDED);
  if (source != static_cast<void*>(handle)) flags |= GMEM_MOVEABLE;
  WGlobalMemory* copy = Allocate(size, flags);
  if (copy) {
    void* target = ::GlobalLock(copy->handle);
    if (target) {
      memcpy(target, source, size);
      ::GlobalUnlock(copy->handle);
    } else {
      DWORD error = ::GetLastError();
      delete copy;
      copy = nullptr;
      ::SetLastError(error);
    }
  }
  ::GlobalUnlock(handle);
  return copy;
}

WULong WGlobalMemory::GetSize() const { return handle ? ::GlobalSize(handle) : 0; }
