// Helpers of the message-box tests: a second thread that waits for a message box of this
// process, notes what it shows and answers it as a person would.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "vxtest.hpp"

namespace msgboxtest {

// What the answerer saw of the box.
struct SeenBox {
  bool found = false;
  HWND owner = nullptr;
  std::string caption;
  std::string text;
  std::vector<int> buttons;  // ids of the push buttons present
  int defaultButton = 0;     // the button drawn as default (BS_DEFPUSHBUTTON)
  bool hasIcon = false;
  // Whether the watched window was enabled while the box was up.
  bool watchedEnabled = true;
};

// Finds the first visible message box of this process (class "#32770").
inline HWND FindBox() {
  struct Search {
    HWND found;
    static BOOL CALLBACK Proc(HWND window, LPARAM param) {
      DWORD pid = 0;
      GetWindowThreadProcessId(window, &pid);
      char cls[32] = {};
      GetClassNameA(window, cls, sizeof(cls) - 1);
      if (pid == GetCurrentProcessId() && IsWindowVisible(window) &&
          lstrcmpA(cls, "#32770") == 0) {
        reinterpret_cast<Search*>(param)->found = window;
        return FALSE;
      }
      return TRUE;
    }
  } search = {nullptr};
  EnumWindows(Search::Proc, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline std::string TextOf(HWND window) {
  int length = GetWindowTextLengthA(window);
  std::string text(length + 1, '\0');
  GetWindowTextA(window, &text[0], length + 1);
  text.resize(lstrlenA(text.c_str()));
  return text;
}

// Presses the button with the id (BM_CLICK, as a mouse click would).
inline std::function<void(HWND)> Press(int id) {
  return [id](HWND box) { PostMessageA(GetDlgItem(box, id), BM_CLICK, 0, 0); };
}

// Closes the box with its close button.
inline void CloseButton(HWND box) { PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0); }

// On a second thread: waits (bounded) for a box, records it and answers it with the action.
class Answerer {
 public:
  explicit Answerer(std::function<void(HWND)> action, HWND watched = nullptr)
      : _action(action), _watched(watched) {
    _thread = vxtest::StartThread([this]() -> DWORD { return Run(); });
  }
  ~Answerer() { Join(); }

  // Waits for the thread; answers what it saw.
  const SeenBox& Join() {
    if (_thread) {
      WaitForSingleObject(_thread, 30000);
      CloseHandle(_thread);
      _thread = nullptr;
    }
    return seen;
  }

  SeenBox seen;

 private:
  DWORD Run() {
    const DWORD start = GetTickCount();
    HWND box = nullptr;
    while (!(box = FindBox()) && GetTickCount() - start < 20000) Sleep(10);
    if (!box) return 1;
    seen.found = true;
    seen.owner = GetWindow(box, GW_OWNER);
    seen.caption = TextOf(box);
    seen.text = TextOf(GetDlgItem(box, 0xFFFF));
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      char cls[32] = {};
      GetClassNameA(child, cls, sizeof(cls) - 1);
      if (lstrcmpiA(cls, "Button") == 0 && IsWindowVisible(child)) {
        seen.buttons.push_back(GetDlgCtrlID(child));
        if ((GetWindowLongA(child, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON)
          seen.defaultButton = GetDlgCtrlID(child);
      }
      if (lstrcmpiA(cls, "Static") == 0 && (GetWindowLongA(child, GWL_STYLE) & SS_ICON) &&
          SendMessageA(child, STM_GETICON, 0, 0))
        seen.hasIcon = true;
    }
    if (_watched) seen.watchedEnabled = IsWindowEnabled(_watched) != FALSE;
    _action(box);
    return 0;
  }

  std::function<void(HWND)> _action;
  HWND _watched;
  HANDLE _thread;
};

}  // namespace msgboxtest
