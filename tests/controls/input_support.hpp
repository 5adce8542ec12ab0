// Real input for the control tests that use the desktop (their suites run serially): clicks,
// key presses and cursor placing on top of the shared input helpers.
#pragma once
#include <windows.h>

#include "vxinput.hpp"
#include "vxtest.hpp"

namespace inputtest {

using vxtest::Key;
using vxtest::Mouse;
using vxtest::WaitFor;

inline void MouseAt(int x, int y, DWORD flags) {
  SetCursorPos(x, y);
  Mouse(flags);
}

inline void Click(int x, int y) {
  MouseAt(x, y, MOUSEEVENTF_LEFTDOWN);
  Mouse(MOUSEEVENTF_LEFTUP);
}

// Puts the cursor at a screen point and waits until the system reports it there.
inline bool MoveTo(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  return vxtest::PumpUntil(
      [&] {
        POINT p;
        return GetCursorPos(&p) && p.x == screen.x && p.y == screen.y;
      },
      5000);
}

// A press and release at a client point of the window.
inline bool ClickAt(HWND window, POINT client, bool right = false) {
  ClientToScreen(window, &client);
  if (!MoveTo(client)) return false;
  Mouse(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
  Mouse(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
  return true;
}

inline POINT Middle(const RECT& r) {
  POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  return p;
}

inline void Press(WORD key) {
  Key(key, true);
  Key(key, false);
}

// The window holding the mouse capture on another thread.
inline HWND CaptureOf(DWORD thread) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  return GetGUIThreadInfo(thread, &info) ? info.hwndCapture : nullptr;
}

}  // namespace inputtest
