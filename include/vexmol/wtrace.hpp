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

class VXM_API WTrace {
 public:
  explicit WTrace(WTraceMarker& marker);
  ~WTrace();
  WTrace(const WTrace&) = delete;
  WTrace& operator=(const WTrace&) = delete;

  // The calling thread's trace record, made on first use; null when it cannot be made.
  static WTraceThreadData* GetThreadData();

  WTrace* prev;
  WTrace* next;
  WTraceMarker* marker;

 private:
  WTraceThreadData* _data;
};

// Opens a trace scope for the enclosing function; the marker is a constant, built once.
#define W_TRACE_SCOPE(sig)                                                        \
  static WTraceMarker vx_trace_marker_(sig, __FILE__, __LINE__);                  \
  WTrace vx_trace_scope_(vx_trace_marker_)
