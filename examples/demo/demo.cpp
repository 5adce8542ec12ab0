// The vexmol demo client: objects that know their class, and handlers attached to named events.
#include <vexmol/wevent.hpp>
#include <vexmol/wobject.hpp>

#include <cstdio>

class Counter : public WEventGenerator {
 public:
  int clicks = 0;
  WBool OnClick(WObject*, WEventData* data) {
    ++clicks;
    std::printf("  ClickEvent reached the handler (handler index %d)\n", data->handlerIndex);
    return true;
  }
};

int main() {
  Counter counter;
  std::printf("vexmol demo\n");
  std::printf("  class %s, derived from WObject: %s\n", counter.GetClassNameA(),
              counter.IsDerivedFrom("wobject") ? "yes" : "no");
  WEventID click = WEventGenerator::EventID("clickevent");
  counter.SetEventHandler(click, &counter, W_EVENT_HANDLER(&Counter::OnClick));
  counter.CallEventHandler(click, &counter);
  counter.CallEventHandler(click, &counter);
  std::printf("  clicks counted: %d\n", counter.clicks);
  return counter.clicks == 2 ? 0 : 1;
}
