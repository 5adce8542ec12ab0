/*
 * Gives a thread its own trace record, kept in one thread-local slot common to all threads. The
 * slot is allocated at start-up, or earlier on first use, and a record is made the first time its
 * thread asks for one. Callers get null when no slot or no memory can be had.
 */
#include <vexmol/wtrace.hpp>

#include <cstdlib>

#include "foundation/vxtls.hpp"
#include "vxinternal.hpp"

DWORD WTrace::_slot = TLS_OUT_OF_INDEXES;

namespace {
DWORD& g_traceSlot = WTrace::_slot;
LONG g_traceGuard = 0;

DWORD TraceSlot() {
  if (g_traceSlot != TLS_OUT_OF_INDEXES) return g_traceSlot;
  while (InterlockedCompareExchange(&g_traceGuard, 1, 0) != 0) Sleep(0);
  // Tested again under the guard: a thread that waited finds the slot already made and must not
  // allocate a second.
  if (g_traceSlot == TLS_OUT_OF_INDEXES) g_traceSlot = TlsAlloc();
  InterlockedExchange(&g_traceGuard, 0);
  return g_traceSlot;
}

struct TraceSlotInit {
  TraceSlotInit() { TraceSlot(); }
};
TraceSlotInit g_traceSlotInit VX_INIT_LEVEL(40);
}  // namespace

namespace {
// Makes the calling thread's record; the slot held none.
WTraceThreadData* MakeThreadData(DWORD slot) {
  DWORD saved = ::GetLastError();
    // The record itself comes from the run-time: WMemory reads it.
  auto* data = static_cast<WTraceThreadData*>(std::malloc(sizeof(WTraceThreadData)));
  if (data) {
    data->heap = nullptr;
    data->arrayHeap = nullptr;
    data->assertActive = 0;
    wllist_init(&data->traceStack);
    wllist_init(&data->debugStack);
    TlsSetValue(slot, data);
  }
  ::SetLastError(saved);
  return data;
}

inline WTraceThreadData* ThreadData() {
  DWORD slot = g_traceSlot;
  if (slot == TLS_OUT_OF_INDEXES) {
    slot = TraceSlot();
    if (slot == TLS_OUT_OF_INDEXES) return nullptr;
  }
  auto* data = static_cast<WTraceThreadData*>(VxTlsRead(slot));
  return data ? data : MakeThreadData(slot);
}
}  // namespace

WTraceThreadData* WTrace::GetThreadData() { return ThreadData(); }
