// Internal definitions shared by the library's own sources; not installed.
#pragma once
#include <vexmol/wdefs.hpp>
#include <vexmol/wgeometry.hpp>

// Static initialisation levels of the library's modules (lowest first).
#define VX_INIT_LEVEL(n) __attribute__((init_priority(1000 + (n))))

// A rectangle from its origin and extent.
inline WRect VxRect(WLong x, WLong y, WLong width, WLong height) {
  WRect r;
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  return r;
}

// The library's instance handle as recorded at attach; null before.
HINSTANCE VxLibraryInstance();

// Frees the calling thread's trace record when nothing uses it; for the end of a thread.
void VxFreeTraceThreadData();

// Registers a library window class once per process, safe when threads make their first
// window at the same moment: the first registers, the others wait for its answer. `state`
// is the class's own flag, zero-initialised; `fill(WNDCLASSA&)` describes the class, called
// only by the thread that registers. Answers whether the class is registered.
enum : LONG { kVxClassUnregistered, kVxClassRegistering, kVxClassRegistered };
template <class Fill>
bool VxRegisterClassOnce(volatile LONG& state, Fill&& fill) {
  while (state != kVxClassRegistered) {
    if (::InterlockedCompareExchange(&state, kVxClassRegistering, kVxClassUnregistered) ==
        kVxClassUnregistered) {
      WNDCLASSA windowClass = {};
      fill(windowClass);
      bool done =
          ::RegisterClassA(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
      ::InterlockedExchange(&state, done ? kVxClassRegistered : kVxClassUnregistered);
      return done;
    }
    while (state == kVxClassRegistering) ::Sleep(0);
  }
  return true;
}

// The active window, the foreground window and the focus as a modal loop (a dialog box, a
// message box, a common dialog) starts. Restore puts each back that still exists, in that
// order, after the loop: the system reactivates the owner when the loop ends, which moves the
// focus to the owner itself (or, in an MDI frame, to the active child window).
class VxModalFocus {
 public:
  VxModalFocus()
      : _active(::GetActiveWindow()), _foreground(::GetForegroundWindow()), _focus(::GetFocus()) {}
  void Restore() const {
    if (_active && ::IsWindow(_active)) ::SetActiveWindow(_active);
    if (_foreground && ::IsWindow(_foreground)) ::SetForegroundWindow(_foreground);
    if (_focus && ::IsWindow(_focus)) ::SetFocus(_focus);
  }

 private:
  HWND _active;
  HWND _foreground;
  HWND _focus;
};
