// Helpers of the dialog tests: a control bound to a program variable, an event recorder that
// takes events raised without a record, and finding and answering dialogs.
#pragma once
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <vexmol/wcontrol.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wthread.hpp>

#include "vxtest.hpp"

namespace dlgtest {

// An edit control whose window text is exchanged with a string.
class BoundEdit : public WControl {
 public:
  explicit BoundEdit(std::string* bound) : variable(bound) {}
  WBool DDxIn() override {
    ++ins;
    if (_handle) ::SetWindowTextA(_handle, variable->c_str());
    return true;
  }
  WBool DDxOut() override {
    ++outs;
    char text[256] = {};
    if (_handle) ::GetWindowTextA(_handle, text, sizeof(text) - 1);
    *variable = text;
    return true;
  }
  std::string* variable;
  int ins = 0;
  int outs = 0;
};

// Records events; a reaction may answer them. Records may be null (CloseEvent).
class Recorder : public WObject {
 public:
  typedef std::function<bool(WEventData*)> Reaction;
  WBool Handle(WObject*, WEventData* data) {
    WEventID id = data ? data->id : current;
    seen.push_back(id);
    auto it = reactions.find(id);
    return it != reactions.end() && it->second ? it->second(data) : false;
  }
  // CloseEvent carries no record: a dedicated member tells it apart.
  WBool HandleClose(WObject* source, WEventData* data) {
    current = CloseEvent;
    WBool answer = Handle(source, data);
    current = NullEvent;
    return answer;
  }
  void Listen(WEventGenerator& generator, WEventID id, Reaction reaction = Reaction()) {
    reactions[id] = reaction;
    if (id == CloseEvent)
      generator.SetEventHandler(id, this, W_EVENT_HANDLER(&Recorder::HandleClose));
    else
      generator.SetEventHandler(id, this, W_EVENT_HANDLER(&Recorder::Handle));
  }
  int Count(WEventID id) const {
    int n = 0;
    for (WEventID s : seen) n += s == id;
    return n;
  }
  std::map<WEventID, Reaction> reactions;
  std::vector<WEventID> seen;
  WEventID current = NullEvent;
};

struct DialogSearch {
  const char* part;
  HWND found;
};

inline BOOL CALLBACK MatchDialog(HWND window, LPARAM param) {
  DialogSearch* s = reinterpret_cast<DialogSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  char cls[32] = {}, title[256] = {};
  GetClassNameA(window, cls, sizeof(cls) - 1);
  GetWindowTextA(window, title, sizeof(title) - 1);
  if (pid == GetCurrentProcessId() && IsWindowVisible(window) && strcmp(cls, "#32770") == 0 &&
      strstr(title, s->part)) {
    s->found = window;
    return FALSE;
  }
  return TRUE;
}

// A visible dialog box of this process whose caption contains the text; null when none.
inline HWND FindDialog(const char* captionPart) {
  DialogSearch search = {captionPart, nullptr};
  EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Waits on a second thread for such a dialog (bounded); null when none came.
inline HWND WaitForDialog(const char* captionPart, DWORD timeoutMs = 15000) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND found = FindDialog(captionPart);
    if (found || GetTickCount() - start > timeoutMs) return found;
    Sleep(20);
  }
}

inline std::string TextOf(HWND window) {
  char text[512] = {};
  if (window) GetWindowTextA(window, text, sizeof(text) - 1);
  return text;
}

// Presses a push button of a dialog the way the button does it for a click.
inline void Click(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Pumps through the library's fetch, so the thread's message filters see every message.
inline bool PumpFiltered(const std::function<bool()>& cond, DWORD timeoutMs = 10000) {
  DWORD start = GetTickCount();
  for (;;) {
    WMessage message;
    while (WCurrentThread::FetchMessage(message, false, true, nullptr, 0, 0, true) == 1)
      WCurrentThread::DispatchMessageA(message);
    if (cond()) return true;
    if (GetTickCount() - start >= timeoutMs) return cond();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

}  // namespace dlgtest
