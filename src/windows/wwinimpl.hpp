// Internal services of the window sources (wwin*.cpp).
#pragma once
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>

#include "app/vxapp.hpp"

// The trace scope of the window's accessors, which name their source file "wwindow".
#define VX_WINDOW_TRACE_SCOPE(sig)                                \
  static WTraceMarker vx_trace_marker_(sig, "wwindow", __LINE__); \
  WTrace vx_trace_scope_(vx_trace_marker_)

// The library's window procedure: the procedure of "WWindowClass" and of subclassed windows.
LRESULT CALLBACK WWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Bits of WWindow::_flags.
enum : WULong {
  VxWindowStyleCached = 0x01,
  VxWindowDestroyOnDelete = 0x02,
  VxWindowPaintingOff = 0x04,
  VxWindowAlwaysOnTop = 0x08,
  VxWindowTopmost = 0x10,
  // WM_DESTROY arrived: the system drops the window's properties itself.
  VxWindowDestroying = 0x20,
  // The previous procedure is a plain ANSI procedure: the default processing calls it directly.
  VxWindowDirectPrevious = 0x40,
  // A text box being re-created carries its text itself: its creation gets none.
  VxWindowTextCarried = 0x80
};

const WStyle VxWindowNTExtendedMask = 0x7FFFFFFFUL;

// Statics of the window module (made at start-up, destroyed at unload).
const WColor& VxDefaultBackColor();
const WBrush& VxDefaultBackBrush();
const WColor& VxDefaultForeColor();
// The drag cursors, in the order copy, link, move, none; null when one failed to load.
WCursorHandle VxDragCursor(int index);

// The registered messages "VexmolPrivateMessage" and "commdlg_FindReplace".
UINT VxPrivateMessageID();
UINT VxFindReplaceMessageID();

// An extended style as the library keeps it: on Windows NT without the top bit.
inline WStyle VxCleanExtendedStyle(WStyle style) {
  return VxOSType() == 1 ? (style & VxWindowNTExtendedMask) : style;
}

// The object a window of this process is bound to (no IsWindow test; the map only).
inline WWindow* VxOwnWindow(HWND window) {
  VxWindowEntry entry;
  if (!window || !VxWindowMapFind(window, &entry)) return nullptr;
  return entry.processId == VxProcessId() ? entry.object : nullptr;
}

// Recent lookups of the window map (wwinmap.cpp), read without its lock: a pair a slot,
// written only under the lock and guarded by a sequence that is odd while a pair is written,
// so 32-bit reads are enough to see a whole pair or none. A pair goes when the map's entry
// of its window changes.
struct VxRecentWindow {
  LONG sequence;
  HWND window;  // null: empty
  WWindow* object;
  LONG pad;  // a slot of 16 bytes
};
extern VxRecentWindow g_vxRecentWindows[16];

inline WULong VxRecentIndex(HWND window) {
  return (static_cast<WULong>(reinterpret_cast<UINT_PTR>(window)) * 2654435761UL) >> 28;
}

// The object of a window from the recent slots; false when they do not hold the window.
inline bool VxRecentLookup(HWND window, WWindow** object) {
  VxRecentWindow& slot = g_vxRecentWindows[VxRecentIndex(window)];
  LONG before = __atomic_load_n(&slot.sequence, __ATOMIC_ACQUIRE);
  HWND key = __atomic_load_n(&slot.window, __ATOMIC_RELAXED);
  WWindow* found = __atomic_load_n(&slot.object, __ATOMIC_RELAXED);
  __atomic_thread_fence(__ATOMIC_ACQUIRE);
  if (key != window || (before & 1) || __atomic_load_n(&slot.sequence, __ATOMIC_RELAXED) != before)
    return false;
  *object = found;
  return true;
}

// The object attached to a window, as VxWindowLookup answers it, with the recent slots read
// inline: for the window and dialog procedures.
inline WWindow* VxWindowLookupInline(HWND window) {
  WWindow* object;
  if (!window) return nullptr;
  return VxRecentLookup(window, &object) ? object : VxWindowLookup(window);
}

// Menu routing of the default handlers (the menu module answers them).
WBool VxMenuClick(WMenu* menu, WUShort id);
WBool VxMenuInitPopup(WWindow* window, WMenu* menu, HMENU popup, WMessageEventData* event);
WBool VxMenuSelect(WMenu* menu, const WMessage& message);
WBool VxPopupTrack(WPopupMenu* popup, WWindow* window);

// The window of a docking frame (the docking module answers it).
WWindow* VxFloatingWindow(WDockFloatingForm* form);
