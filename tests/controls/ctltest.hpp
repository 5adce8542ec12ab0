// Helpers of the control tests: rectangles, a hidden top-level library window to put controls
// on, a recorder of events and a parent that lists the controls it is told about.
#pragma once
#include <vexmol/wcontrol.hpp>
#include <vexmol/wwinevent.hpp>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vxtest.hpp"

namespace ctltest {

inline WRect Rect(WLong x, WLong y, WLong width, WLong height) {
  WRect r;
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  return r;
}

// The window's rectangle in its parent's client coordinates.
inline RECT InParent(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A hidden top-level library window of the library's own class.
inline bool MakeTopLevel(WWindow& window, WLong width = 400, WLong height = 300) {
  return window.Create(nullptr, Rect(30, 30, width, height), "controls",
                       WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0);
}

// Records every event it is attached to; the reaction for an event decides the answer.
class Recorder : public WObject {
 public:
  typedef std::function<bool(WEventData* data)> Reaction;

  WBool Handle(WObject*, WEventData* data) {
    ids.push_back(data->id);
    auto it = reactions.find(data->id);
    return it != reactions.end() && it->second && it->second(data);
  }
  void Listen(WEventGenerator& generator, WEventID id, Reaction reaction = Reaction()) {
    reactions[id] = reaction;
    generator.SetEventHandler(id, this, W_EVENT_HANDLER(&Recorder::Handle));
  }
  static Reaction Answer(bool answer) {
    return [answer](WEventData*) { return answer; };
  }
  int Count(WEventID id) const {
    int n = 0;
    for (WEventID seen : ids) n += seen == id;
    return n;
  }

  std::map<WEventID, Reaction> reactions;
  std::vector<WEventID> ids;
};

// A window that lists the controls added to and removed from it.
class ListingParent : public WWindow {
 public:
  WBool AddControl(WControl* control) override {
    added.push_back(control);
    return true;
  }
  WBool RemoveControl(WControl* control) override {
    removed.push_back(control);
    return true;
  }
  std::vector<WControl*> added;
  std::vector<WControl*> removed;
};

// A record placed so that it ends where readable memory ends: reading one byte past it
// faults. For notification records that are shorter than others of their control.
class GuardedRecord {
 public:
  GuardedRecord() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    base_ = static_cast<char*>(VirtualAlloc(nullptr, 2 * page_, MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    if (base_) VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
  }
  ~GuardedRecord() {
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  template <class T>
  T* Place(const T& record, size_t size = sizeof(T)) {
    char* at = base_ + page_ - size;
    memcpy(at, &record, size);
    return reinterpret_cast<T*>(at);
  }

 private:
  char* base_ = nullptr;
  DWORD page_ = 0;
};

// Sends a control's notification record to its parent, as the control does.
inline LRESULT SendNotify(HWND parent, HWND control, NMHDR* header) {
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  return SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

inline std::string WindowText(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

}  // namespace ctltest
