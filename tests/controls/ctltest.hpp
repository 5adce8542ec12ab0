// Helpers of the control tests: rectangles, a hidden top-level library window to put controls
// on, a recorder of events and a parent that lists the controls it is told about.
#pragma once
#include <vexmol/wcontrol.hpp>
#include <vexmol/wwinevent.hpp>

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

inline std::string WindowText(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

}  // namespace ctltest
