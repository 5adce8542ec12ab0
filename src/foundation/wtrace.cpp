#include <vexmol/wtrace.hpp>

#include <cstdlib>

#include "foundation/vxtls.hpp"
#include "vxinternal.hpp"

namespace {
DWORD g_traceSlot = TLS_OUT_OF_INDEXES;
LONG g_traceGuard = 0;

DWORD TraceSlot() {
  if (g_traceSlot != TLS_OUT_OF_INDEXES) return g_traceSlot;
  while (InterlockedCompareExchange(&g_traceGuard, 1, 0) != 0) Sleep(0);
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
WTraceThreadData *MakeThreadData(DWORD slot) {
  DWORD saved = ::GetLastError();
  // The record itself comes from the run-time: WMemory reads it.
  auto *data =
      static_cast<WTraceThreadData *>(std::malloc(sizeof(WTraceThreadData)));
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

inline WTraceThreadData *ThreadData() {
  DWORD slot = g_traceSlot;
  if (slot == TLS_OUT_OF_INDEXES) {
    slot = TraceSlot();
    if (slot == TLS_OUT_OF_INDEXES)
      return nullptr;
  }
  auto *data = static_cast<WTraceThreadData *>(VxTlsRead(slot));
  return data ? data : MakeThreadData(slot);
}
} // namespace

WTraceThreadData *WTrace::GetThreadData() { return ThreadData(); }

// The list operations of wllist, inlined: a scope is opened by nearly every
// member call.
WTrace::WTrace(WTraceMarker &m)
    : prev(nullptr), next(nullptr), marker(&m), _data(ThreadData()) {
  if (!_data)
    return;
  wllist_header &stack = _data->traceStack;
  auto *self = reinterpret_cast<wllist_node *>(this);
  self->next = stack.first;
  if (stack.first)
    stack.first->prev = self;
  else
    stack.last = self;
  stack.first = self;
}

WTrace::~WTrace() {
  if (!_data)
    return;
  wllist_header &stack = _data->traceStack;
  auto *self = reinterpret_cast<wllist_node *>(this);
  if (self->prev)
    self->prev->next = self->next;
  if (self->next)
    self->next->prev = self->prev;
  if (stack.first == self)
    stack.first = self->next;
  if (stack.last == self)
    stack.last = self->prev;
}
