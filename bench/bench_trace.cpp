// The cost of a trace scope (a traced function against the same function without one) and of
// reaching the per-thread record.
#include <vexmol/wperthread.hpp>
#include <vexmol/wtrace.hpp>

#include "vxbench.hpp"

namespace {

volatile long g_calls = 0;

__attribute__((noinline)) void Traced() {
  W_TRACE_SCOPE("void Traced()");
  g_calls = g_calls + 1;
}

__attribute__((noinline)) void Untraced() { g_calls = g_calls + 1; }

}  // namespace

int main() {
  using namespace vxbench;
  const int n = 100000, rounds = 60;
  Pair scope = BestOf(
      rounds, n, [](int) { Traced(); }, [](int) { Untraced(); });
  bool ran = Ran("traced and untraced calls", g_calls, 2L * rounds * n);

  VexmolPerThreadData* first = WGetPerThreadData();
  long same = 0;
  double record = 1e30;
  for (int r = 0; r < rounds; ++r) {
    double t = NanosEach(n, [&](int) { same += WGetPerThreadData() == first; });
    if (t < record) record = t;
  }
  ran = Ran("per-thread record lookups answering the record", same, 1L * rounds * n) && ran;

  // The scope must really be on the stack while the function runs.
  WTraceThreadData* data = WTrace::GetThreadData();
  {
    W_TRACE_SCOPE("int main()");
    ran = Ran("scopes on the trace stack inside a traced block",
              data && data->traceStack.first ? 1 : 0, 1) &&
          ran;
  }
  if (ran) {
    Cost("trace scope (traced - untraced call)", scope.library - scope.raw, 3.0);
    Cost("WGetPerThreadData", record, 2.0);
  }
  return Exit();
}
