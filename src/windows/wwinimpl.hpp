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
  VxWindowDestroying = 0x20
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

// Menu routing of the default handlers (the menu module answers them).
WBool VxMenuClick(WMenu* menu, WUShort id);
WBool VxMenuInitPopup(WWindow* window, WMenu* menu, HMENU popup, WMessageEventData* event);
WBool VxMenuSelect(WMenu* menu, const WMessage& message);
WBool VxPopupTrack(WPopupMenu* popup, WWindow* window);

// The window of a docking frame (the docking module answers it).
WWindow* VxFloatingWindow(WDockFloatingForm* form);
