// Helpers of the menu and accelerator tests: a window whose menu field the test sets, an
// object that counts the events raised on a menu node, and readers of the system menu.
#pragma once
#include <string>
#include <vector>
#include <vexmol/wmenu.hpp>
#include <vexmol/wwindow.hpp>

#include "vxtest.hpp"

namespace menutest {

// The text of the entry with the command id, as the system menu holds it.
inline std::string MenuString(HMENU menu, UINT id, UINT flags = MF_BYCOMMAND) {
  char text[256] = {};
  if (GetMenuStringA(menu, id, text, sizeof(text), flags) <= 0) return std::string();
  return text;
}

// A top-level window that gives its menu field to a menu and records the commands and
// system commands its ProcessMessage receives.
class MenuWindow : public WWindow {
 public:
  struct Received {
    UINT message;
    WPARAM wParam;
  };

  ~MenuWindow() override {
    _menu = nullptr;
    if (GetHandle() && IsWindow(GetHandle())) SetMenu(GetHandle(), nullptr);
  }

  bool MakeVisible(WStyle style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    WRect r;
    r.x = 60;
    r.y = 60;
    r.width = 360;
    r.height = 260;
    return Create(nullptr, r, "menu test", style, 0);
  }

  // The window's menu field names the menu, which takes the window as parent; with bar
  // the system menu becomes the window's menu bar too.
  void UseMenu(WMenu* menu, bool bar) {
    if (_menu) _menu->SetParent(nullptr);
    _menu = menu;
    if (menu) menu->SetParent(this);
    if (bar && GetHandle()) SetMenu(GetHandle(), menu ? menu->GetHandle() : nullptr);
  }
  WMenu* MenuField() const { return _menu; }

  WBool ProcessMessage(const WMessage& message, WLong& result) override {
    if (message.message == WM_COMMAND || message.message == WM_SYSCOMMAND)
      received.push_back({message.message, static_cast<WPARAM>(message.wParam)});
    // System commands are recorded, not carried out: the window stays.
    if (message.message == WM_SYSCOMMAND && keepSystemCommands) {
      result = 0;
      return true;
    }
    return WWindow::ProcessMessage(message, result);
  }

  int Count(UINT message, WPARAM wParam) const {
    int n = 0;
    for (const Received& r : received) n += r.message == message && r.wParam == wParam;
    return n;
  }

  std::vector<Received> received;
  bool keepSystemCommands = true;
};

// Counts the events raised on one node; the handler answers `answer`.
class EventCounter : public WObject {
 public:
  EventCounter(WEventGenerator* node, WEventID id, bool answer = true)
      : count(0), lastSource(nullptr), _answer(answer) {
    if (node) node->SetEventHandler(id, this, W_EVENT_HANDLER(&EventCounter::Handle));
  }
  WBool Handle(WObject* source, WEventData*) {
    ++count;
    lastSource = source;
    return _answer;
  }
  int count;
  WObject* lastSource;

 private:
  bool _answer;
};

class ClickCounter : public EventCounter {
 public:
  explicit ClickCounter(WEventGenerator* node) : EventCounter(node, ClickEvent) {}
};

}  // namespace menutest
