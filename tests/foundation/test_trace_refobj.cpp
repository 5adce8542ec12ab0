/*
 * Tests the per-thread stack of trace scopes, the counting in WReferenceObject and the intrusive
 * list. TraceStack copies the calling thread's open signatures, and Inner leaves its copy in
 * g_inner so that a test can examine it after Outer has returned and both scopes have closed. The
 * two WReferenceObject subclasses make the drop to zero visible: one counts destructor runs, the
 * other recycles itself in place.
 */
#include <gtest/gtest.h>
#include <vexmol/wllist.hpp>
#include <vexmol/wrefobj.hpp>
#include <vexmol/wtrace.hpp>

#include <string>
#include <vector>

#include "vxtest.hpp"

namespace {

std::vector<std::string> TraceStack() {
  std::vector<std::string> names;
  WTraceThreadData* data = WTrace::GetThreadData();
  // The cast relies on a WTrace starting at the same address as its list node.
  for (auto* n = reinterpret_cast<WTrace*>(data->traceStack.first); n; n = n->next)
    names.push_back(n->marker->signature);
  return names;
}

std::vector<std::string> g_inner;
WTraceMarker* g_firstMarker = nullptr;

void Inner() {
  W_TRACE_SCOPE("void Inner()");
  g_inner = TraceStack();
  // The marker of the first call is kept across calls and tests, so each later call must find the
  // same address.
  if (!g_firstMarker) g_firstMarker = vx_trace_scope_.marker;
  EXPECT_EQ(vx_trace_scope_.marker, g_firstMarker);  // built once
}

void Outer() {
  W_TRACE_SCOPE("void Outer()");
  Inner();
}

}  // namespace

TEST(Trace, NestedScopesInnermostFirst) {
  // Counting from base keeps scopes already open on this thread from upsetting the expected depth.
  size_t base = TraceStack().size();
  Outer();
  ASSERT_EQ(g_inner.size(), base + 2);
  EXPECT_EQ(g_inner[0], "void Inner()");
  EXPECT_EQ(g_inner[1], "void Outer()");
  EXPECT_EQ(TraceStack().size(), base);
  Outer();
  EXPECT_NE(g_firstMarker->file, nullptr);
  EXPECT_GT(g_firstMarker->line, 0u);
}

TEST(Trace, EachThreadSeesOnlyItsOwnScopes) {
  struct Shared {
    HANDLE inside, release;
    // Starting seen at 99 makes a worker that never stored its depth fail the check for 1.
    size_t seen;
  } shared = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr), 99};
  Shared* s = &shared;
  HANDLE t = vxtest::StartThread([s]() -> DWORD {
    W_TRACE_SCOPE("DWORD Worker()");
    SetEvent(s->inside);
    WaitForSingleObject(s->release, 10000);
    s->seen = TraceStack().size();
    return 0;
  });
  ASSERT_EQ(WaitForSingleObject(shared.inside, 10000), WAIT_OBJECT_0);
  // The worker's open scope is not on this thread's stack.
  for (const auto& name : TraceStack()) EXPECT_NE(name, "DWORD Worker()");
  {
    // This scope opens before the worker is released, so the worker counts its stack while both
    // threads have one open: 1 means separate stacks, 2 a shared one.
    W_TRACE_SCOPE("void Main()");
    SetEvent(shared.release);
    WaitForSingleObject(t, 10000);
  }
  EXPECT_EQ(shared.seen, 1u);
  CloseHandle(t);
  CloseHandle(shared.inside);
  CloseHandle(shared.release);
}

TEST(Trace, ScopeKeepsLastError) {
  // Without this guarantee, adding a trace scope could hide the error code of a failed Windows
  // call from the caller.
  SetLastError(1234);
  Outer();
  EXPECT_EQ(GetLastError(), 1234u);
}

namespace {
struct Counted : WReferenceObject {
  static int deleted;
  ~Counted() override { ++deleted; }
};
int Counted::deleted = 0;

struct Recycled : WReferenceObject {
  int reused = 0;
  // Replacing deletion lets an object on the stack reach zero through Unreference without being
  // freed.
  void DeleteSelf() override {
    ReinitSelf();
    ++reused;
  }
};
}  // namespace

TEST(ReferenceObject, CountingAndDeletion) {
  Counted::deleted = 0;
  auto* r = new Counted;
  EXPECT_EQ(r->GetReferenceCount(), 0);
  EXPECT_EQ(r->Reference(), 1);
  EXPECT_EQ(r->Reference(), 2);
  EXPECT_EQ(r->Unreference(), 1);
  EXPECT_EQ(Counted::deleted, 0);
  EXPECT_EQ(r->Unreference(), 0);
  EXPECT_EQ(Counted::deleted, 1);

  Counted stack;
  EXPECT_EQ(stack.Unreference(), 0);  // at 0: nothing happens
  for (int i = 0; i < 5; ++i) stack.Reference();
  // Five references are dropped at once without deletion; reaching zero through Unreference would
  // delete an object that lives on the stack.
  stack.ReinitSelf();
  EXPECT_EQ(stack.GetReferenceCount(), 0);
  EXPECT_EQ(Counted::deleted, 1);

  Recycled keep;
  keep.Reference();
  EXPECT_EQ(keep.Unreference(), 0);
  EXPECT_EQ(keep.reused, 1);
  EXPECT_EQ(keep.GetVerificationFlag(), WOBJECT_ALIVE);
}

TEST(IntrusiveList, Operations) {
  wllist_node a{}, b{}, c{}, d{};
  wllist_header h;
  wllist_init(&h);
  EXPECT_EQ(h.first, nullptr);
  wllist_insert_before(&h, nullptr, &b);  // empty list: prepend
  wllist_insert_before(&h, nullptr, &d);  // null ref: append -> b d
  wllist_insert_before(&h, &b, &a);       // ref first: prepend -> a b d
  wllist_insert_before(&h, &d, &c);       // middle -> a b c d
  std::vector<wllist_node*> order;
  for (auto* n = h.first; n; n = n->next) order.push_back(n);
  EXPECT_EQ(order, (std::vector<wllist_node*>{&a, &b, &c, &d}));
  EXPECT_EQ(h.last, &d);
  EXPECT_EQ(d.prev, &c);
  EXPECT_EQ(wllist_remove(&h, &a), &a);
  EXPECT_EQ(wllist_remove(&h, &d), &d);
  EXPECT_EQ(h.first, &b);
  EXPECT_EQ(h.last, &c);
  EXPECT_EQ(wllist_remove(&h, nullptr), nullptr);
  // With only b and c left, removing b makes c both first and last, so removing c must clear both
  // header ends as well as its own links.
  wllist_remove(&h, &b);
  wllist_remove(&h, &c);
  EXPECT_EQ(h.first, nullptr);
  EXPECT_EQ(h.last, nullptr);
  EXPECT_EQ(c.prev, nullptr);
  EXPECT_EQ(c.next, nullptr);
}
