/*
 * Hands out memory blocks that carry, just in front of the address callers see, a pointer to the
 * heap that made them. Allocation picks a heap, records it in that header and returns the address
 * behind it; Deallocate and Reallocate step back to the header and go by what is recorded,
 * whatever heap is current by then. A null header stands for the C run-time. Allocation does not
 * return null: when memory runs out, it shows a dialog and ends the process.
 */
#include <vexmol/wmemory.hpp>
#include <vexmol/wtrace.hpp>

#include <malloc.h>

#include <cstdlib>

#include "foundation/wmemory_internal.hpp"
#include "vxinternal.hpp"

namespace {

void* DefaultAllocate(HANDLE, WULong size) { return std::malloc(size); }
WBool DefaultFree(HANDLE, void* block) {
  std::free(block);
  return true;
}
void* DefaultReallocate(HANDLE, void* block, WULong size) { return std::realloc(block, size); }
// Checks the whole run-time heap, since the block argument is ignored.
WBool DefaultValidate(HANDLE, void*) { return _heapchk() == _HEAPOK; }

void* DebugAllocate(HANDLE h, WULong size) { return ::HeapAlloc(h, 0, size); }
WBool DebugFree(HANDLE h, void* block) { return ::HeapFree(h, 0, block) != FALSE; }
void* DebugReallocate(HANDLE h, void* block, WULong size) {
  return ::HeapReAlloc(h, 0, block, size);
}
WBool DebugValidate(HANDLE h, void* block) { return ::HeapValidate(h, 0, block) != FALSE; }
HANDLE DebugCreate(WULong initialSize, WULong maximumSize) {
  return ::HeapCreate(0, initialSize, maximumSize);
}
WBool DebugDestroy(HANDLE h) { return ::HeapDestroy(h) != FALSE; }

// With no create callback its handle stays null, which its callbacks ignore.
WMemoryHeap g_defaultHeap = {nullptr, nullptr, "Default heap", nullptr, 0xA000, 0,
                             DefaultAllocate, DefaultFree, DefaultReallocate, DefaultValidate,
                             nullptr, nullptr};
WMemoryHeap g_debuggingHeap = {nullptr, nullptr, "Debugging heap", nullptr, 0x2000, 0,
                               DebugAllocate, DebugFree, DebugReallocate, DebugValidate,
                               DebugCreate, DebugDestroy};

WMemoryHeap* g_processHeap = &g_defaultHeap;
WMemoryHeap* g_processArrayHeap = &g_defaultHeap;
// While this is false, an allocation that names no heap skips the thread lookup and goes straight
// to the run-time with a null header.
volatile WBool g_perThreadHeaps = false;

const WULong kHeader = sizeof(WMemoryHeap*);

// The handle is made on first use, from the sizes in the heap record. A heap without a create
// callback keeps the handle it has.
void MakeHandle(WMemoryHeap* heap) {
  if (!heap->handle && heap->create) heap->handle = heap->create(heap->initialSize, heap->maximumSize);
}

// A heap serves its own blocks only when it can both hand them out and take them back;
// otherwise its blocks come from the run-time, so the two are never mixed on one block.
bool HeapServes(const WMemoryHeap* heap) { return heap && heap->allocate && heap->free; }

void* DoAllocate(WULong size, WBool array, WMemoryHeap* heap) {
  if (!heap && g_perThreadHeaps) heap = array ? WMemory::GetArrayHeap() : WMemory::GetHeap();
  // Small requests are raised to 4 bytes, so a request for zero still gets a usable block of its
  // own.
  WULong want = size < 4 ? 4 : size;
  // With a 4-byte header the largest accepted size is 0xFFFFFFFB; one more would make the total
  // wrap to zero. OutOfMemory ends the process, so the lines below run only with a valid total.
  if (want > 0xFFFFFFFFUL - kHeader) WMemory::OutOfMemory(size);  // total would wrap
  WULong total = want + kHeader;
  void* block;
  if (HeapServes(heap)) {
    MakeHandle(heap);
    block = heap->allocate(heap->handle, total);
  } else {
    // The header must say null here, because Deallocate reads it to choose between the heap's
    // callback and std::free.
    heap = nullptr;
    block = std::malloc(total);
  }
  if (!block) WMemory::OutOfMemory(total);
  *static_cast<WMemoryHeap**>(block) = heap;
  return static_cast<char*>(block) + kHeader;
}

}  // namespace

WMemoryHeap* VxDefaultHeap() { return &g_defaultHeap; }
WMemoryHeap* VxDebuggingHeap() { return &g_debuggingHeap; }

WMemory::WMemory() {}
WMemory::~WMemory() {}

namespace {
WMemory g_memoryModule VX_INIT_LEVEL(40);
}

void* WMemory::Allocate(WULong size, WBool array, WMemoryHeap* heap) {
  return DoAllocate(size, array, heap);
}

void* WMemory::Allocate(WULong size, WBool array, const char*, const char*, WULong,
                        WMemoryHeap* heap) {
  return DoAllocate(size, array, heap);
}

WBool WMemory::Deallocate(void* p, WBool) {
  if (!p) return true;
  void* block = static_cast<char*>(p) - kHeader;
  WMemoryHeap* heap = *static_cast<WMemoryHeap**>(block);
  if (!heap || !heap->free) {
    std::free(block);
    return true;
  }
  MakeHandle(heap);
  return heap->free(heap->handle, block);
}

WBool WMemory::Deallocate(void* p, WBool array, const char*, const char*, WULong) {
  return Deallocate(p, array);
}

void* WMemory::Reallocate(void* p, WULong size, WBool array) {
  // A null block becomes a plain allocation, which ends the process on failure. Resizing an
  // existing block answers null instead, and after a failed realloc the old block is still valid
  // and still the caller's.
  if (!p) return DoAllocate(size, array, nullptr);
  WULong want = size < 4 ? 4 : size;
  if (want > 0xFFFFFFFFUL - kHeader) return nullptr;
  WULong total = want + kHeader;
  void* block = static_cast<char*>(p) - kHeader;
  WMemoryHeap* heap = *static_cast<WMemoryHeap**>(block);
  void* grown;
  if (!heap) {
    grown = std::realloc(block, total);
  } else if (heap->reallocate) {
    MakeHandle(heap);
    grown = heap->reallocate(heap->handle, block, total);
  } else {
    // The old size is unknown here, so a heap without a reallocate callback cannot move a
    // block; the run-time must not touch it either.
    grown = nullptr;
  }
  if (!grown) return nullptr;
  *static_cast<WMemoryHeap**>(grown) = heap;
  return static_cast<char*>(grown) + kHeader;
}

void* WMemory::Reallocate(void* p, WULong size, WBool array, const char*, const char*, WULong) {
  return Reallocate(p, size, array);
}

WMemoryHeap* WMemory::GetHeap() {
  if (!g_perThreadHeaps) return g_processHeap;
  WTraceThreadData* data = WTrace::GetThreadData();
  return data && data->heap ? data->heap : g_processHeap;
}

// The flag is raised for all threads and is not lowered again. A null heap puts the calling thread
// back on the process heap, because GetHeap falls back to it.
WBool WMemory::SetHeap(WMemoryHeap* heap) {
  g_perThreadHeaps = true;
  WTraceThreadData* data = WTrace::GetThreadData();
  if (!data) return false;
  data->heap = heap;
  return true;
}

WMemoryHeap* WMemory::GetArrayHeap() {
  WTraceThreadData* data = WTrace::GetThreadData();
  return data && data->arrayHeap ? data->arrayHeap : g_processArrayHeap;
}

WBool WMemory::SetArrayHeap(WMemoryHeap* heap) {
  WTraceThreadData* data = WTrace::GetThreadData();
  if (!data) return false;
  data->arrayHeap = heap;
  return true;
}

WULong WMemory::GetCurrentMemoryUsage() { return 0; }
WULong WMemory::GetPeakMemoryUsage() { return 0; }
WBool WMemory::Validate(void*, WMemoryHeap*) { return true; }
WBool WMemory::AttachDumpRoutine(void*, WMemoryDumpRoutine) { return true; }
WBool WMemory::LogNextDelete(const char*, const char*, WULong) {
  return WTrace::GetThreadData() != nullptr;
}

namespace {
INT_PTR CALLBACK MemoryErrorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  // The whole wParam is compared, so a command with a nonzero notification code in its high word
  // does not close the dialog.
  if (message == WM_COMMAND && wParam == 1) {
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}
}  // namespace

void WMemory::OutOfMemory(WULong) {
  // When the thread is handling a message sent by another thread, the reply releases that sender
  // first; otherwise it would stay blocked as long as the dialog is open.
  if (::InSendMessage()) ::ReplyMessage(1);
  HINSTANCE module = VxLibraryInstance();
  // Falls back to the executable's module when the library instance is null.
  if (!module) module = ::GetModuleHandleA(nullptr);
  ::DialogBoxParamA(module, "VexmolMemoryError", nullptr, MemoryErrorProc, 0);
  ::ExitProcess(0xC0000017);
}
