// Trace scopes: each traced call pushes a node on the calling thread's trace stack.
#pragma once
#include "wllist.hpp"

struct WMemoryHeap;

class VXM_API WTraceMarker {
 public:
  constexpr WTraceMarker(const char* sig, const char* path, WULong at)
      : signature(sig), file(path), line(at) {}
  const char* signature;
  const char* file;
  WULong line;
};

struct WTraceThreadData {
  WMemoryHeap* heap;
  WMemoryHeap* arrayHeap;
  WByte assertActive;
  wllist_header traceStack;
  wllist_header debugStack;
};

namespace vxdetail {
// One word of the calling thread's environment block (the fs segment on 32-bit Windows).
inline DWORD TebRead(DWORD offset) {
  DWORD value;
  __asm__ __volatile__("movl %%fs:(%1), %0" : "=r"(value) : "r"(offset));
  return value;
}
}  // namespace vxdetail

// Opened by nearly every member call, so the scope is inline: the calling thread's record is read
// straight from its thread-local slot (as TlsGetValue reads it, without the call and without
// resetting the last-error value) and pushed and popped as wllist does.
class VXM_API WTrace {
 public:
  // next is set once on either way (a second store would cost every scope).
  explicit WTrace(WTraceMarker& m) : prev(nullptr), marker(&m), _data(Data()) {
    if (__builtin_expect(!_data, 0)) {
      next = nullptr;
      return;
    }
    wllist_header& stack = _data->traceStack;
    auto* self = reinterpret_cast<wllist_node*>(this);
    self->next = stack.first;
    if (stack.first)
      stack.first->prev = self;
    else
      stack.last = self;
    stack.first = self;
  }
  ~WTrace() {
    if (__builtin_expect(!_data, 0)) return;
    wllist_header& stack = _data->traceStack;
    auto* self = reinterpret_cast<wllist_node*>(this);
    if (stack.first == self) {
      // The usual case: the innermost scope ends, and it has nothing before it.
      stack.first = self->next;
      if (self->next)
        self->next->prev = nullptr;
      else
        stack.last = nullptr;
      return;
    }
    if (self->prev) self->prev->next = self->next;
    if (self->next) self->next->prev = self->prev;
    if (stack.first == self) stack.first = self->next;
    if (stack.last == self) stack.last = self->prev;
  }
  WTrace(const WTrace&) = delete;
  WTrace& operator=(const WTrace&) = delete;

  // The calling thread's trace record, made on first use; null when it cannot be made.
  static WTraceThreadData* GetThreadData();

  WTrace* prev;
  WTrace* next;
  WTraceMarker* marker;

  // The process's thread-local slot of the records; TLS_OUT_OF_INDEXES until made.
  static DWORD _slot;

 private:
  static WTraceThreadData* Data() {
    DWORD slot = _slot;
    if (__builtin_expect(slot < 64, 1)) {
      auto* data = reinterpret_cast<WTraceThreadData*>(vxdetail::TebRead(0xE10 + slot * 4));
      if (__builtin_expect(data != nullptr, 1)) return data;
    }
    return GetThreadData();
  }

  WTraceThreadData* _data;
};

// Opens a trace scope for the enclosing function; the marker is a constant, built once.
#define W_TRACE_SCOPE(sig)                                                        \
  static WTraceMarker vx_trace_marker_(sig, __FILE__, __LINE__);                  \
  WTrace vx_trace_scope_(vx_trace_marker_)
