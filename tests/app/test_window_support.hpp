// Helpers of the window tests: an object whose member handles any event and records it,
// and window classes that report what reaches their extension points.
#pragma once
#include <functional>
#include <map>
#include <vector>
#include <vexmol/wapplication.hpp>
#include <vexmol/wwindow.hpp>

#include "vxtest.hpp"

namespace wintest {

// One handler member for every event: records the id, the source and the sender, then
// answers what the test's reaction says (false without one).
class Handlers : public WObject {
 public:
  struct Seen {
    WEventID id;
    WObject* source;
    WObject* sender;
  };
  typedef std::function<bool(WObject* source, WEventData* data)> Reaction;

  WBool Handle(WObject* source, WEventData* data) {
    seen.push_back({data->id, source, data->sender});
    auto it = reactions.find(data->id);
    if (it == reactions.end() || !it->second) return false;
    return it->second(source, data);
  }

  // Adds the handler for the event on the generator (ahead of the library's defaults).
  void Listen(WEventGenerator& generator, WEventID id, Reaction reaction = Reaction()) {
    reactions[id] = reaction;
    generator.SetEventHandler(id, this, W_EVENT_HANDLER(&Handlers::Handle));
  }
  // A reaction that answers the constant.
  static Reaction Answer(bool answer) {
    return [answer](WObject*, WEventData*) { return answer; };
  }

  int Count(WEventID id) const {
    int n = 0;
    for (const Seen& s : seen) n += s.id == id;
    return n;
  }
  bool Saw(WEventID id) const { return Count(id) > 0; }

  std::map<WEventID, Reaction> reactions;
  std::vector<Seen> seen;
};

// A window that reports its destruction and the commands its parent routes to it.
class ProbeWindow : public WWindow {
 public:
  explicit ProbeWindow(bool* deleted = nullptr, const char* systemClass = nullptr)
      : _deleted(deleted), _systemClass(systemClass) {}
  ~ProbeWindow() override {
    if (_deleted) *_deleted = true;
  }
  const char* InitializeClass() override {
    return _systemClass ? _systemClass : WWindow::InitializeClass();
  }
  WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override {
    commands.push_back({id, code, info});
    if (commandAnswer) result = commandResult;
    return commandAnswer;
  }

  struct Command {
    WUInt id;
    WNotify code;
    WNotifyInfo info;
  };
  std::vector<Command> commands;
  bool commandAnswer = false;
  WLong commandResult = 0;

 private:
  bool* _deleted;
  const char* _systemClass;
};

inline WRect Rect(WLong x, WLong y, WLong width, WLong height) {
  WRect r;
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  return r;
}

// The library's window procedure, as its window class holds it.
inline WNDPROC LibraryProc() {
  static WNDPROC proc = nullptr;
  if (!proc) {
    WWindow probe;
    probe.Create(nullptr, Rect(0, 0, 10, 10), "probe", WS_POPUP, 0);
    proc = reinterpret_cast<WNDPROC>(GetClassLongPtrA(probe.GetHandle(), GCLP_WNDPROC));
  }
  return proc;
}

// A hidden top-level library window of the library's own class.
inline bool MakeTopLevel(WWindow& window, const char* text = "test",
                         WStyle style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN) {
  return window.Create(nullptr, Rect(40, 40, 320, 240), text, style, 0);
}

}  // namespace wintest
