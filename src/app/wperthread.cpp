#include <vexmol/wperthread.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wtrace.hpp>

#include <new>

#include "vxinternal.hpp"

namespace {
DWORD g_slot = TLS_OUT_OF_INDEXES;
LONG g_slotGuard = 0;

// The slot is made once, even when two threads make their first call together.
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
      nextCommandID(100),
      scratchBuffer(nullptr),
      scratchSize(0),
      dispatchDepth(0),
      deletionPending(false) {}

VexmolPerThreadData::~VexmolPerThreadData() {
  if (scratchBuffer) WMemory::Deallocate(scratchBuffer, true);
  scratchBuffer = nullptr;
  scratchSize = 0;
}

WByte* VexmolPerThreadData::AllocReadBuffer(WULong size) {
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

VexmolPerThreadData* WGetPerThreadData() {
  DWORD slot = PerThreadSlot();
  if (slot == TLS_OUT_OF_INDEXES) return nullptr;
  DWORD saved = GetLastError();
  SetLastError(0);
  void* value = TlsGetValue(slot);
  if (value) {
    SetLastError(saved);
    return static_cast<VexmolPerThreadData*>(value);
  }
  if (GetLastError() != 0) return nullptr;
  SetLastError(saved);
  void* storage = WMemory::Allocate(sizeof(VexmolPerThreadData), false);
  VexmolPerThreadData* record = new (storage) VexmolPerThreadData();
  TlsSetValue(slot, record);
  return record;
}

void WFreePerThreadData() {
  if (g_slot == TLS_OUT_OF_INDEXES) return;
  auto* record = static_cast<VexmolPerThreadData*>(TlsGetValue(g_slot));
  if (!record) return;
  record->~VexmolPerThreadData();
  TlsSetValue(g_slot, nullptr);
  WMemory::Deallocate(record, false);
}
