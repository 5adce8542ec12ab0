#include <vexmol/wcanvref.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wtrace.hpp>

#include <new>
#include <stdio.h>

#include "app/vxapp.hpp"
#include "foundation/vxtls.hpp"

DWORD VexmolPerThreadData::_slot = TLS_OUT_OF_INDEXES;

namespace {
DWORD& g_slot = VexmolPerThreadData::_slot;
LONG g_slotGuard = 0;
LONG g_threadCounter = 0;

// The slot is made at start-up; should the system have had none then, it is tried again
// under a guard, so two threads making their first call together share one slot.
DWORD PerThreadSlot() {
  if (g_slot != TLS_OUT_OF_INDEXES) return g_slot;
  while (InterlockedCompareExchange(&g_slotGuard, 1, 0) != 0) Sleep(0);
  if (g_slot == TLS_OUT_OF_INDEXES) g_slot = TlsAlloc();
  InterlockedExchange(&g_slotGuard, 0);
  return g_slot;
}

struct PerThreadSlotInit {
  PerThreadSlotInit() { PerThreadSlot(); }
};
PerThreadSlotInit g_perThreadSlotInit VX_INIT_LEVEL(25);
}  // namespace

VexmolPerThreadData::VexmolPerThreadData()
    : userData(nullptr),
      windowBeingCreated(nullptr),
      timers(false),
      nextCommandID(100),
      thread(),
      scratchBuffer(nullptr),
      scratchSize(0),
      name(WString::GetEmptyString()),
      dispatchDepth(0),
      deletionPending(false),
      messageHook(nullptr),
      messageFilters{nullptr, nullptr},
      filtersEnabled(true),
      deleteList(false),
      canvasPool{nullptr, nullptr, nullptr, nullptr},
      oleInitCount(0),
      oleApplication(nullptr),
      dragButton(0),
      dialogIdleCount(0),
      formLayoutGuard(false),
      filterWalks(nullptr),
      freeing(false),
      ownLoopDepth(0),
      modalHook(nullptr),
      lateValid(false),
      hookRunsFilters(false) {
  VxFiltersCreate(this);
  if (VxOSType() != 3) thread = WThread(nullptr, ::GetCurrentThreadId(), true, true);
}

VexmolPerThreadData::~VexmolPerThreadData() {
  freeing = true;
  // Taken out before deletion: a destructor may register further deletions.
  while (deleteList.GetCount() > 0) delete deleteList.RemoveAt(0);
  VxFiltersUnhook(this);
  VxFiltersDestroy(this);
  WCanvasPoolFree(this);
  windowBeingCreated = nullptr;
  userData = nullptr;
  nextCommandID = 100;
  if (scratchBuffer) WMemory::Deallocate(scratchBuffer, true);
  scratchBuffer = nullptr;
  scratchSize = 0;
}

WByte* VexmolPerThreadData::AllocReadBuffer(WULong size) {
  W_TRACE_SCOPE("WByte* VexmolPerThreadData::AllocReadBuffer(WULong)");
  if (scratchBuffer && scratchSize >= size) return scratchBuffer;
  if (size > 0xFFFFFFFFUL - 2) return nullptr;  // size + 2 would wrap
  if (scratchBuffer) WMemory::Deallocate(scratchBuffer, true);
  scratchBuffer = nullptr;
  scratchSize = 0;
  WByte* block = static_cast<WByte*>(WMemory::Allocate(size + 2, true));
  if (!block) return nullptr;
  block[0] = block[1] = 0;
  scratchBuffer = block;
  scratchSize = size;
  return block;
}

VexmolPerThreadData* VxPeekPerThreadData() {
  if (g_slot == TLS_OUT_OF_INDEXES) return nullptr;
  return static_cast<VexmolPerThreadData*>(VxTlsRead(g_slot));
}

VexmolPerThreadData* VexmolPerThreadData::_GetSlow() {
  DWORD slot = g_slot;
  if (slot == TLS_OUT_OF_INDEXES) {
    slot = PerThreadSlot();
    if (slot == TLS_OUT_OF_INDEXES) return nullptr;
  }
  // The slot is read without the system call, which leaves the last-error value alone.
  if (void* value = VxTlsRead(slot)) return static_cast<VexmolPerThreadData*>(value);
  DWORD saved = ::GetLastError();
  ::SetLastError(0);
  void* value = ::TlsGetValue(slot);
  if (value) {
    ::SetLastError(saved);
    return static_cast<VexmolPerThreadData*>(value);
  }
  if (::GetLastError() != 0) return nullptr;
  ::SetLastError(saved);
  void* storage = WMemory::Allocate(sizeof(VexmolPerThreadData), false);
  if (!storage) return nullptr;
  VexmolPerThreadData* record = new (storage) VexmolPerThreadData();
  ::TlsSetValue(slot, record);
  // Named once it is in its slot: the string layer may need the record itself.
  char text[32];
  _snprintf(text, sizeof(text), "Thread %ld",
            static_cast<long>(::InterlockedIncrement(&g_threadCounter)));
  text[sizeof(text) - 1] = 0;
  record->name.CreateAnsi(text);
  ::SetLastError(saved);
  return record;
}

void WFreePerThreadData() {
  W_TRACE_SCOPE("void WFreePerThreadData()");
  VexmolPerThreadData* record = VxPeekPerThreadData();
  if (!record || record->freeing) return;
  // The slot keeps the record while it is destroyed: objects deleted now may raise events
  // or register further deletions, and must find this record rather than make a new one.
  record->~VexmolPerThreadData();
  ::TlsSetValue(g_slot, nullptr);
  WMemory::Deallocate(record, false);
}
