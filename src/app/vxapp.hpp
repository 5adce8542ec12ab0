// Internal services of the application layer, shared by its sources and the window layer.
#pragma once
#include <vexmol/wmessage.hpp>
#include <vexmol/wperthread.hpp>

#include "foundation/vxtls.hpp"
#include "vxinternal.hpp"

class WWindow;

// ---- start-up values ------------------------------------------------------------------
// The process id recorded at start-up (0 before).
DWORD VxProcessId();
// The operating-system type recorded at start-up: 1 NT, 2 95 family, 3 Win32s.
WLong VxOSType();

// ---- the window map --------------------------------------------------------------------
// Windows this process attached an object to, kept in step with the "VexmolWindowAttach"
// property so that lookups of own windows never read the property (a server round trip).
struct VxWindowEntry {
  WWindow* object;
  DWORD threadId;
  DWORD processId;
};

// Sets the property and records the window; RemovePropA and forgets it.
void VxWindowAttachProperty(HWND window, WWindow* object);
void VxWindowRemoveProperty(HWND window);
// The map alone, for code that changes the property itself, and for WM_NCDESTROY.
void VxWindowMapSet(HWND window, WWindow* object);
void VxWindowMapRemove(HWND window);
// The entry of a window this process attached; false when the map has none.
bool VxWindowMapFind(HWND window, VxWindowEntry* entry);
// The object attached to a window: own windows from the map, other processes' windows
// from the property. No IsWindow test: for callers that know the window is alive.
WWindow* VxWindowLookup(HWND window);

// ---- per-thread record -----------------------------------------------------------------
// The calling thread's record when it has one; never creates it.
VexmolPerThreadData* VxPeekPerThreadData();
// The record's filter chain: made holding the default filter; the hook removed; every node
// freed (walks in progress end).
void VxFiltersCreate(VexmolPerThreadData* record);
void VxFiltersUnhook(VexmolPerThreadData* record);
void VxFiltersDestroy(VexmolPerThreadData* record);
// Called when an object is bound to a window: the window's thread, when it is the calling one,
// gets the get-message hook, so that whatever loop it runs, its queue is guarded.
void VxGuardQueueOf(HWND window);

// ---- message records -------------------------------------------------------------------
inline void VxToMSG(const WMessage& in, MSG& out) {
  out.hwnd = in.window;
  out.message = in.message;
  out.wParam = in.wParam;
  out.lParam = in.lParam;
  out.time = in.time;
  out.pt = in.point;
}
inline void VxFromMSG(const MSG& in, WMessage& out) {
  out.window = in.hwnd;
  out.message = in.message;
  out.wParam = in.wParam;
  out.lParam = in.lParam;
  out.time = in.time;
  out.point = in.pt;
}

// ---- graphics caches ----------------------------------------------------------------------
// Discards the cached system brushes and system colours (Quit, and the start-up object at
// unload).
void VxResetSystemBrushes();
