// Helpers of the dialog tests: an owner window, a driver that answers a running common dialog from
// its CreateEvent (inside the system's modal loop) and counts the dialog's events, and the private
// printer's settings.
#pragma once
#include <string.h>

#include <functional>
#include <string>
#include <vector>
#include <vexmol/wcommdlg.hpp>
#include <vexmol/wwindow.hpp>
#include <vexmol/wwinevent.hpp>

#include "vxtest.hpp"

namespace dlgtest {

inline WRect Rect(WLong x, WLong y, WLong width, WLong height) {
  WRect r;
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  return r;
}

// A visible top-level library window that owns the dialogs.
class Owner : public WWindow {
 public:
  Owner() { Create(nullptr, Rect(40, 40, 300, 200), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0); }
  ~Owner() { Destroy(); }
};

// Answers a common dialog when it starts: `action` runs with the dialog window at CreateEvent and
// usually posts the command that ends it. The watchdog of ExpectDialogs closes a dialog that the
// action failed to end.
class Driver : public WObject {
 public:
  typedef std::function<void(HWND dialog)> Action;
  Driver(WCommonDialog& dialog, Action action, bool hook = false)
      : _dialog(dialog), _action(action) {
    dialog.SetEventHandler(CreateEvent, this, W_EVENT_HANDLER(&Driver::OnCreate));
    dialog.SetEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&Driver::OnDestroy));
    if (hook) dialog.SetEventHandler(MessageHookEvent, this, W_EVENT_HANDLER(&Driver::OnHook));
  }
  ~Driver() {
    _dialog.RemoveEventHandler(CreateEvent, this, W_EVENT_HANDLER(&Driver::OnCreate));
    _dialog.RemoveEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&Driver::OnDestroy));
    _dialog.RemoveEventHandler(MessageHookEvent, this, W_EVENT_HANDLER(&Driver::OnHook));
  }

  WBool OnCreate(WObject*, WEventData* data) {
    ++creates;
    focus = static_cast<WCreateEventData*>(data)->focusWindow;
    dialogWindow = window = FocusDialog();
    if (_action) _action(window);
    return true;
  }
  WBool OnDestroy(WObject*, WEventData*) {
    ++destroys;
    return false;
  }
  WBool OnHook(WObject*, WEventData* data) {
    WMessageHookEventData* hook = static_cast<WMessageHookEventData*>(data);
    messages.push_back(hook->message.message);
    if (hook->message.message == WM_INITDIALOG) {
      initRecord = reinterpret_cast<void*>(hook->message.lParam);
      hookWindow = hook->message.window;
      if (onInit) onInit(initRecord);
    }
    return false;
  }
  // The running dialog: the top-level window of the proposed focus control, else the thread's
  // topmost dialog window.
  HWND FocusDialog() const {
    HWND w = focus;
    while (w && (GetWindowLongA(w, GWL_STYLE) & WS_CHILD)) w = GetParent(w);
    if (w) return w;
    EnumThreadWindows(GetCurrentThreadId(), FirstDialog, reinterpret_cast<LPARAM>(&w));
    return w;
  }
  static BOOL CALLBACK FirstDialog(HWND window, LPARAM found) {
    char name[16] = {};
    ::GetClassNameA(window, name, sizeof(name));
    if (strcmp(name, "#32770") != 0 || !IsWindowEnabled(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  int Count(UINT message) const {
    int n = 0;
    for (UINT m : messages) n += m == message;
    return n;
  }

  int creates = 0, destroys = 0;
  HWND focus = nullptr, window = nullptr, dialogWindow = nullptr, hookWindow = nullptr;
  void* initRecord = nullptr;
  std::function<void(void*)> onInit;
  std::vector<UINT> messages;

 private:
  WCommonDialog& _dialog;
  Action _action;
};

inline void Press(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, id, 0); }

// The private test printer of the test road, or why there is none.
inline std::string PrinterName() {
  char name[256] = {};
  return GetEnvironmentVariableA("VEXMOL_PRINTER", name, sizeof(name)) ? name : "";
}
inline std::string NoPrinterReason() {
  char text[512] = {};
  if (GetEnvironmentVariableA("VEXMOL_PRINTER_MISSING", text, sizeof(text))) return text;
  return "no test printer configured (run the tests through ./dev.sh test)";
}

#define DLGTEST_NEED_PRINTER()                  \
  if (dlgtest::PrinterName().empty())           \
    GTEST_SKIP() << dlgtest::NoPrinterReason(); \
  else                                          \
    (void)0

}  // namespace dlgtest
