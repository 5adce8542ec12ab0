// Raising an event with no handler of its id against raising it with one handler.
#include <vexmol/wevent.hpp>

#include <cstdio>

namespace {
class Source : public WEventGenerator {
 public:
  volatile long hits = 0;
  WBool OnClick(WObject*, WEventData*) {
    ++hits;
    return true;
  }
};

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) {
  return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}
}  // namespace

int main() {
  const int n = 5000000;
  Source idle, busy;
  busy.SetEventHandler(ClickEvent, &busy, W_EVENT_HANDLER(&Source::OnClick));
  LARGE_INTEGER f, t0, t1, t2;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t0);
  for (int i = 0; i < n; ++i) idle.CallEventHandler(ClickEvent, &idle);
  QueryPerformanceCounter(&t1);
  for (int i = 0; i < n; ++i) busy.CallEventHandler(ClickEvent, &busy);
  QueryPerformanceCounter(&t2);
  double none = Seconds(t0, t1, f) * 1e9 / n, one = Seconds(t1, t2, f) * 1e9 / n;
  std::printf("event raise, no handler:  %8.2f ns\n", none);
  std::printf("event raise, one handler: %8.2f ns\n", one);
  std::printf("ratio one/none: %.1f\n", none > 0 ? one / none : 0.0);
  return 0;
}
