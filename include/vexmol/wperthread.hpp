// The per-thread record of the application layer, reached only through WGetPerThreadData.
#pragma once
#include "wllist.hpp"
#include "wmessage.hpp"
#include "wstring.hpp"
#include "wthread.hpp"
#include "wtrace.hpp"
#include "wvector.hpp"

class WWindow;
class WCanvasReference;
class WOleApplicationObject;
struct VxFilterWalk;

class VXM_API VexmolPerThreadData {
 public:
  VexmolPerThreadData();
  ~VexmolPerThreadData();
  VexmolPerThreadData(const VexmolPerThreadData&) = delete;
  VexmolPerThreadData& operator=(const VexmolPerThreadData&) = delete;

  // Scratch buffer of at least size bytes (plus two spare zero bytes); null when refused.
  WByte* AllocReadBuffer(WULong size);

  void* userData;
  WWindow* windowBeingCreated;
  WVectorBase timers;  // the thread's timer table (entries not owned)
  WUShort nextCommandID;
  WThread thread;  // the thread itself (empty on Win32s)
  WByte* scratchBuffer;
  WULong scratchSize;
  WString name;  // "Thread %d" with the thread number
  WUShort dispatchDepth;
  WBool deletionPending;
  HHOOK messageHook;
  wllist_header messageFilters;
  WBool filtersEnabled;
  WVector<WObject> deleteList;  // objects awaiting deferred deletion
  WCanvasReference* canvasPool[4];
  WLong oleInitCount;
  WOleApplicationObject* oleApplication;

  // Per-thread state of other modules kept with the record.
  WMessage dragButtonDown;  // the default filter's kept button-down
  WULong dragButton;        // its button: 1 left, 2 right, 16 middle
  WULong dialogIdleCount;   // idle notifications of dialog boxes
  WBool formLayoutGuard;    // re-layout guard of the forms' resize handler

  VxFilterWalk* filterWalks;  // walks of the filter chain in progress, innermost first
  WBool freeing;              // the record is being destroyed

  // WCurrentThread::ProcessMessages filters the messages it fetches itself, with the get-message
  // hook taken away (each hook call costs the system several requests). A message-filter hook,
  // which the system's modal loops call, brings the hook back while such a loop runs inside the
  // library's loop.
  WUShort ownLoopDepth;    // ProcessMessages runs on the thread
  HHOOK modalHook;         // the message-filter hook
  WMessage ownMessage[2];  // what ProcessMessages fetched, before and after the chain
  WMessage lateMessage;    // filtered by the message-filter hook before the hook came back
  WBool lateValid;
  // The get-message hook also guards the queue of a thread with windows of the library from its
  // first window on; it runs the filter chain only from the first fetch or filter on.
  WBool hookRunsFilters;

  // The process's thread-local slot of the records (TLS_OUT_OF_INDEXES until made), and what
  // WGetPerThreadData does when the slot cannot be read inline or holds no record yet.
  static DWORD _slot;
  static VexmolPerThreadData* _GetSlow();
};

extern "C++" {
// Inline: reached on every raise and by many members; a record in one of the first 64 slots is
// read straight from the thread block, which leaves the last-error value alone.
#ifdef VEXMOL_BUILDING
VXM_API
#endif
inline VexmolPerThreadData* WGetPerThreadData() {
  DWORD slot = VexmolPerThreadData::_slot;
  if (__builtin_expect(slot < 64, 1)) {
    DWORD value = vxdetail::TebRead(0xE10 + slot * 4);
    if (__builtin_expect(value != 0, 1)) return reinterpret_cast<VexmolPerThreadData*>(value);
  }
  return VexmolPerThreadData::_GetSlow();
}
VXM_API void WFreePerThreadData();
}
