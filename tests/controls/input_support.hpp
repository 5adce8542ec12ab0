// Real input for the control tests that use the desktop (their suites run serially): mouse
// buttons and keys through SendInput, and waits from a helper thread.
#pragma once
#include <windows.h>

#include <functional>

namespace inputtest {

inline void Mouse(DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof(input));
}

inline void MouseAt(int x, int y, DWORD flags) {
  SetCursorPos(x, y);
  Mouse(flags);
}

inline void Click(int x, int y) {
  MouseAt(x, y, MOUSEEVENTF_LEFTDOWN);
  Mouse(MOUSEEVENTF_LEFTUP);
}

inline void Key(WORD key, bool down) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof(input));
}

inline void Press(WORD key) {
  Key(key, true);
  Key(key, false);
}

// For a helper thread that waits on the test thread's progress (which it cannot pump).
inline bool WaitFor(const std::function<bool()>& cond, DWORD timeoutMs = 5000) {
  DWORD start = GetTickCount();
  while (!cond()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(5);
  }
  return true;
}

// The window holding the mouse capture on another thread.
inline HWND CaptureOf(DWORD thread) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  return GetGUIThreadInfo(thread, &info) ? info.hwndCapture : nullptr;
}

}  // namespace inputtest
