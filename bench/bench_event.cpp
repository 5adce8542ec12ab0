// Raising an event: with no handler of its id on a bare generator and on a window (whose presence
// bits are shared with the ids of its default handlers), and with one handler against a plain
// member call doing the same work.
#include <vexmol/wevent.hpp>
#include <vexmol/wwindow.hpp>

#include "vxbench.hpp"

namespace {

class Source : public WEventGenerator {
 public:
  volatile long hits = 0;
  WBool OnClick(WObject*, WEventData*) {
    hits = hits + 1;
    return true;
  }
  // The baseline: the handler's work through an ordinary call that the compiler cannot inline.
  __attribute__((noinline)) WBool Plain(WObject*, WEventData*) {
    hits = hits + 1;
    return true;
  }
};

// The highest fixed id without a handler on the window whose presence bit a handler of another id
// shares: the walk of the sorted chain is longest for it.
WEventID SharedBitId(const WWindow& window) {
  for (WEventID id = WFixedEventCount - 1; id >= 0; --id) {
    if (window.HasEventHandler(id)) continue;
    for (WEventID other = id % 32; other < WFixedEventCount; other += 32)
      if (window.HasEventHandler(other)) return id;
  }
  return WInvalidEventID;
}

}  // namespace

int main() {
  using namespace vxbench;
  const int n = 100000, rounds = 60;
  Source idle, busy;
  busy.SetEventHandler(ClickEvent, &busy, W_EVENT_HANDLER(&Source::OnClick));
  WWindow window;
  window.SetEventHandler(CommandEvent, &busy, W_EVENT_HANDLER(&Source::OnClick));
  const WEventID kSharedBitId = SharedBitId(window);
  if (kSharedBitId == WInvalidEventID) {
    std::printf("no id shares a presence bit on the window\n");
    return 1;
  }

  double none = 1e30, shared = 1e30;
  Pair one = {1e30, 1e30};
  for (int r = 0; r < rounds; ++r) {
    double a = NanosEach(n, [&](int) { g_sink += idle.CallEventHandler(ClickEvent, &idle); });
    double b = NanosEach(n, [&](int) { g_sink += window.CallEventHandler(kSharedBitId, &window); });
    Pair c = BestOf(
        1, n, [&](int) { g_sink += busy.CallEventHandler(ClickEvent, &busy); },
        [&](int) { g_sink += busy.Plain(&busy, nullptr); });
    if (a < none) none = a;
    if (b < shared) shared = b;
    if (c.library < one.library) one.library = c.library;
    if (c.raw < one.raw) one.raw = c.raw;
  }
  // Every raise with a handler and every plain call counted once; the idle raises none.
  if (Ran("event raises reaching their handler", busy.hits, 2L * rounds * n) &&
      Ran("event raises without a handler answering true", static_cast<long>(g_sink),
          2L * rounds * n)) {
    Cost("event raise, no handler (bare generator)", none, 2.0);
    Cost("event raise, no handler (window, shared bit)", shared, 2.0);
    Ratio("event raise, one handler / plain member call", one.library, one.raw, 3.0);
  }
  return Exit();
}
