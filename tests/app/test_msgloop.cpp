/*
 * Tests a thread's message loop and its filter chain: fetching, dispatching until quit, ordering
 * and removing filters, and the default filter that turns mouse moves into drag messages and
 * offers messages to window objects. Messages reach the chain directly through CallFilter, or
 * through the get-message hook when they are taken from the queue. Chain and hook live in a
 * per-thread record, so the tests that count nodes expect just the default filter beside their
 * own. Later tests put system modal loops, a second thread and nested loops around the same chain.
 */
#include <gtest/gtest.h>
#include <vexmol/wperthread.hpp>
#include <vexmol/wthread.hpp>

#include <memory>
#include <string>
#include <vector>

#include "apptest.hpp"

using apptest::FilterWindow;
using apptest::RawWindow;

namespace {

// A filter object of its own per node, so that each node can be removed by the test.
class Probe : public WObject {
 public:
  Probe(std::vector<int>* log, int label, bool answer = false)
      : log(log), label(label), answer(answer) {}
  // The label is logged before the action runs, so a filter that removes itself still appears in
  // the log. The answer is read after the action.
  bool Run(WMessageFilterData* data) {
    log->push_back(label);
    if (action) action(data);
    return answer;
  }
  bool Install(unsigned long priority) {
    return WCurrentThread::InstallFilter(this, W_MESSAGE_FILTER(&Probe::Run), nullptr, priority);
  }
  // Takes out one node per call, found by object and member function together, and answers false
  // when no such node is left.
  bool Remove() { return WCurrentThread::RemoveFilter(this, W_MESSAGE_FILTER(&Probe::Run)); }

  // Shared by the probes of a test to show the order of their runs; it is not owned and must
  // outlive them.
  std::vector<int>* log;
  int label;
  bool answer;
  std::function<void(WMessageFilterData*)> action;
};

// Counts the default filter too, so a chain to which nothing was added has length 1.
size_t ChainLength() {
  size_t n = 0;
  for (wllist_node* p = WGetPerThreadData()->messageFilters.first; p; p = p->next) ++n;
  return n;
}

// lParam stays 0, so a filter can take the mouse position only from the point field.
WMessage At(HWND window, UINT message, WPARAM wParam, LONG x, LONG y) {
  WMessage m(window, message, wParam, 0);
  m.point.x = x;
  m.point.y = y;
  return m;
}

}  // namespace

TEST(MessageLoop, FetchAnswersOneZeroAndMinusOne) {
  // The nonzero values show which fields an empty fetch clears and which it leaves alone.
  WMessage m(reinterpret_cast<HWND>(1), WM_USER, 5, 6);
  m.time = 1234;
  m.point.x = 7;
  // Nothing queued, no wait: -1, with the first four fields cleared and time and point kept.
  EXPECT_EQ(WCurrentThread::FetchMessage(m, false, true), -1);
  EXPECT_EQ(m.window, nullptr);
  EXPECT_EQ(m.message, 0u);
  EXPECT_EQ(m.wParam, 0u);
  EXPECT_EQ(m.lParam, 0);
  EXPECT_EQ(m.time, 1234u);
  EXPECT_EQ(m.point.x, 7);

  ASSERT_TRUE(WCurrentThread::PostMessageA(WMessage(reinterpret_cast<HWND>(1), WM_USER + 3, 8, 9)));
  EXPECT_EQ(WCurrentThread::FetchMessage(m, false, true), 1);
  EXPECT_EQ(m.window, nullptr);  // a thread message: the record's window is not used
  EXPECT_EQ(m.message, static_cast<WUInt>(WM_USER + 3));
  EXPECT_EQ(m.wParam, 8u);
  EXPECT_EQ(m.lParam, 9);

  ASSERT_TRUE(WCurrentThread::PostQuitMessage(0x1234));
  // The three answers are 1 for a message, 0 for a quit and -1 for nothing or a failure. A loop
  // that only tests for nonzero would therefore run on after -1. The exit code arrives in wParam.
  EXPECT_EQ(WCurrentThread::FetchMessage(m), 0);
  EXPECT_EQ(m.message, static_cast<WUInt>(WM_QUIT));
  EXPECT_EQ(m.wParam, 0x1234u);
}

TEST(MessageLoop, FetchWithoutRemoveLeavesTheMessage) {
  ASSERT_TRUE(WCurrentThread::PostMessageA(WMessage(WM_USER + 1, 11, 0)));
  WMessage m;
  // Waiting without removing finds the queued message and leaves it there.
  EXPECT_EQ(WCurrentThread::FetchMessage(m, true, false), 1);
  EXPECT_EQ(m.wParam, 11u);
  EXPECT_EQ(WCurrentThread::FetchMessage(m, false, false), 1);
  EXPECT_EQ(m.wParam, 11u);
  // Only this fetch takes the message out; the -1 after it shows that the earlier looks left no
  // second copy.
  EXPECT_EQ(WCurrentThread::FetchMessage(m, false, true), 1);
  EXPECT_EQ(WCurrentThread::FetchMessage(m, false, true), -1);
}

// The program's own bad filter fails at once: the waiting fetch does not try again.
TEST(MessageLoop, WaitingFetchFilteredOnAWindowThatIsGoneFails) {
  HWND gone;
  {
    RawWindow w;
    gone = w.Handle();
  }
  // The inner scope has ended the window, and only its old handle value is left to filter on.
  ASSERT_FALSE(IsWindow(gone));
  WMessage m;
  m.message = WM_USER;
  EXPECT_EQ(WCurrentThread::FetchMessage(m, true, true, gone), -1);
  EXPECT_EQ(m.message, 0u);
}

TEST(MessageLoop, FirstFetchInstallsTheHookOnce) {
  VexmolPerThreadData* record = WGetPerThreadData();
  ASSERT_NE(record, nullptr);
  // Needs a thread that has not fetched yet. Even a fetch that neither waits nor finds anything
  // installs the hook.
  EXPECT_EQ(record->messageHook, nullptr);
  WMessage m;
  WCurrentThread::FetchMessage(m, false, true);
  HHOOK hook = record->messageHook;
  EXPECT_NE(hook, nullptr);
  WCurrentThread::FetchMessage(m, false, true);
  EXPECT_EQ(record->messageHook, hook);
  EXPECT_TRUE(record->filtersEnabled);
}

TEST(MessageLoop, ProcessMessagesDispatchesUntilQuit) {
  RawWindow w;
  for (int i = 0; i < 3; ++i) PostMessageA(w.Handle(), WM_USER + 7, i, 0);
  // The quit keeps its place in the queue: the three messages posted before it are dispatched, and
  // the one posted after it is still there for a later fetch.
  WCurrentThread::PostQuitMessage(9);
  PostMessageA(w.Handle(), WM_USER + 7, 99, 0);  // behind the quit: stays queued
  WMessage last;
  EXPECT_TRUE(WCurrentThread::ProcessMessages(&last));
  EXPECT_EQ(w.Count(WM_USER + 7), 3);
  EXPECT_EQ(last.message, static_cast<WUInt>(WM_QUIT));
  EXPECT_EQ(last.wParam, 9u);
  WMessage behind;
  EXPECT_EQ(WCurrentThread::FetchMessage(behind, false, true), 1);
  EXPECT_EQ(behind.wParam, 99u);
}

TEST(MessageFilters, ChainRunsByPriorityThenInstallationOrder) {
  std::vector<int> log;
  // The numbers are log labels, not priorities. The expected order 4, 2, 1, 3 is priority 0, then
  // 5, then the two at 32 in the order they were installed.
  Probe late32(&log, 1), five(&log, 2), other32(&log, 3), zero(&log, 4);
  ASSERT_TRUE(late32.Install(32));
  ASSERT_TRUE(five.Install(5));
  ASSERT_TRUE(other32.Install(32));
  ASSERT_TRUE(zero.Install(0));  // after the default filter, before everything else
  // The default filter is the head node: priority 0, a plain function.
  auto* head = reinterpret_cast<WMessageFilterNode*>(WGetPerThreadData()->messageFilters.first);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->object, nullptr);
  EXPECT_NE(head->function, nullptr);
  EXPECT_EQ(head->priority, 0u);
  // The default filter and the four probes.
  EXPECT_EQ(ChainLength(), 5u);

  WMessage m(WM_USER, 0, 0);
  EXPECT_FALSE(WCurrentThread::CallFilter(m));
  EXPECT_EQ(log, (std::vector<int>{4, 2, 1, 3}));

  // The get-message hook runs the same chain for a message removed from the queue.
  log.clear();
  WCurrentThread::PostMessageA(WMessage(WM_USER + 2, 0, 0));
  EXPECT_EQ(WCurrentThread::FetchMessage(m, false, true), 1);
  EXPECT_EQ(log, (std::vector<int>{4, 2, 1, 3}));

  for (Probe* p : {&late32, &five, &other32, &zero}) EXPECT_TRUE(p->Remove());
  EXPECT_FALSE(five.Remove());
  EXPECT_EQ(ChainLength(), 1u);
}

TEST(MessageFilters, FirstTrueEndsTheChainWithItsRewrite) {
  std::vector<int> log;
  Probe first(&log, 1), taker(&log, 2, true), after(&log, 3);
  taker.action = [](WMessageFilterData* d) { d->message.wParam = 77; };
  first.action = [](WMessageFilterData* d) { d->message.wParam = 55; };  // not kept: false
  first.Install(1);
  taker.Install(2);
  after.Install(3);
  WMessage m(WM_USER, 1, 2);
  // The first filter writes 55 but answers false, the taker writes 77 and answers true. So m ends
  // with 77, and the third filter does not run.
  EXPECT_TRUE(WCurrentThread::CallFilter(m));
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  EXPECT_EQ(m.wParam, 77u);

  // Through the hook, the loop receives the rewritten message.
  log.clear();
  WCurrentThread::PostMessageA(WMessage(WM_USER + 4, 1, 0));
  EXPECT_EQ(WCurrentThread::FetchMessage(m, false, true), 1);
  EXPECT_EQ(m.message, static_cast<WUInt>(WM_USER + 4));
  EXPECT_EQ(m.wParam, 77u);

  // An answer of false leaves the caller's message unchanged.
  taker.answer = false;
  WMessage n(WM_USER, 1, 2);
  EXPECT_FALSE(WCurrentThread::CallFilter(n));
  EXPECT_EQ(n.wParam, 1u);
}

TEST(MessageFilters, RemovingNodesDuringTheWalkIsSafe) {
  struct Case {
    const char* name;
    int removerLabel;          // the filter that removes
    std::vector<int> removed;  // labels it removes
    bool installsNew;          // and installs a new filter at priority 30
    // Labels in the order they run. A filter removed before its turn is missing, while one removed
    // after its turn is still listed: when 2 removes 1, the log is 1, 2, 3.
    std::vector<int> expected;
  } cases[] = {
      {"itself", 1, {1}, false, {1, 2, 3}},
      {"the next", 1, {2}, false, {1, 3}},
      {"the next, then a new one takes its memory", 1, {2}, true, {1, 3, 9}},
      {"the next two", 1, {2, 3}, false, {1}},
      {"an earlier one", 2, {1}, false, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<int> log;
    std::vector<std::unique_ptr<Probe>> probes;
    for (int label = 1; label <= 3; ++label) probes.emplace_back(new Probe(&log, label));
    Probe fresh(&log, 9);
    // Labels 1 to 3 get priorities 10, 20 and 30. The fresh filter, also at 30, therefore lands
    // behind label 3, which gives 1, 3, 9 when label 2 is removed.
    for (auto& p : probes) p->Install(10 * p->label);
    bool fired = false;
    // The action changes the chain while CallFilter is walking it, so the walk must not step
    // through a node that has been freed or whose memory a new node has taken.
    probes[c.removerLabel - 1]->action = [&](WMessageFilterData*) {
      if (fired) return;
      fired = true;
      for (int label : c.removed) probes[label - 1]->Remove();
      if (c.installsNew) fresh.Install(30);
    };
    WMessage m(WM_USER, 0, 0);
    WCurrentThread::CallFilter(m);
    EXPECT_EQ(log, c.expected) << c.name;
    // Clears what the case left. Probes that are already out just answer false, and the length
    // check then finds any node left behind.
    for (auto& p : probes) p->Remove();
    fresh.Remove();
    EXPECT_EQ(ChainLength(), 1u) << c.name;
  }
}

TEST(MessageFilters, CallFilterAfterARunningFilterHandsOnTheMessage) {
  std::vector<int> log;
  Probe a(&log, 1), b(&log, 2), c(&log, 3, true);
  bool passedOn = false;
  a.action = [&](WMessageFilterData* d) {
    WMessage copy = d->message;
    copy.wParam = 5;
    // Handing over the running filter's record continues behind its node instead of at the head.
    // Otherwise this filter would call itself without end.
    passedOn = WCurrentThread::CallFilter(copy, d->code, d);
    EXPECT_EQ(copy.wParam, 5u);
  };
  a.Install(1);
  b.Install(2);
  c.Install(3);
  WMessage m(WM_USER, 0, 0);
  EXPECT_TRUE(WCurrentThread::CallFilter(m));  // a answers false, then b and c run again
  EXPECT_TRUE(passedOn);
  // The outer walk runs 1, the inner call runs 2 and 3, and as the first filter answers false the
  // outer walk then goes on to 2 and 3 itself.
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 2, 3}));

  // A record whose node has left the chain runs nothing.
  log.clear();
  a.action = [&](WMessageFilterData* d) {
    a.Remove();
    WMessage copy = d->message;
    passedOn = WCurrentThread::CallFilter(copy, 0, d);
  };
  // The first filter removes its own node before the inner call, which then has no place to
  // continue from and answers false. The outer walk still reaches the other two, so each label is
  // logged once.
  WCurrentThread::CallFilter(m);
  EXPECT_FALSE(passedOn);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  b.Remove();
  c.Remove();
}

TEST(MessageFilters, InstallAndRemoveAnswers) {
  std::vector<int> log;
  Probe p(&log, 1);
  // A member function cannot run without an object, so the null object is refused and no node is
  // added.
  EXPECT_FALSE(WCurrentThread::InstallFilter(nullptr, W_MESSAGE_FILTER(&Probe::Run)));
  EXPECT_EQ(ChainLength(), 1u);
  // The same filter twice is two nodes, removed one at a time.
  EXPECT_TRUE(p.Install(3));
  EXPECT_TRUE(p.Install(3));
  EXPECT_EQ(ChainLength(), 3u);
  WMessage m(WM_USER, 0, 0);
  WCurrentThread::CallFilter(m, 0);
  // One walk ran both nodes of the same filter.
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(p.Remove());
  EXPECT_TRUE(p.Remove());
  EXPECT_FALSE(p.Remove());
  // The lambda captures nothing, so the unary plus below turns it into a plain function pointer.
  // That pointer is what RemoveFilter compares, and before the installation it finds none.
  auto plain = [](WMessageFilterData*) -> bool { return false; };
  EXPECT_FALSE(WCurrentThread::RemoveFilter(+plain));
  EXPECT_TRUE(WCurrentThread::InstallFilter(+plain, nullptr, 7));
  EXPECT_TRUE(WCurrentThread::RemoveFilter(+plain));
}

TEST(MessageFilters, FetchWithFiltersOffRunsNone) {
  std::vector<int> log;
  Probe p(&log, 1);
  p.Install(1);
  WMessage m;
  WCurrentThread::PostMessageA(WMessage(WM_USER, 0, 0));
  // The last argument turns the filters off for this one fetch only. The flag is set again
  // afterwards, and the next message is logged.
  EXPECT_EQ(WCurrentThread::FetchMessage(m, false, true, nullptr, 0, 0, false), 1);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(WGetPerThreadData()->filtersEnabled);
  WCurrentThread::PostMessageA(WMessage(WM_USER, 0, 0));
  EXPECT_EQ(WCurrentThread::FetchMessage(m, false, true), 1);
  EXPECT_EQ(log.size(), 1u);
  p.Remove();
}

namespace {
// State shared by a modal run, its timer callback and the counting filter. It is reached through a
// global because the timer callback has no parameter for it.
struct ModalRun {
  UINT_PTR timer = 0;
  bool inModal = false;
  int timersSeenInModal = 0;
  bool menu = false;
  bool answeredInModal = false;  // the timer ended the modal loop from inside it
};
// Points to a local of the running test, which clears it before that local goes away. It must be
// set before RunModal starts the timer, because AnswerModal uses it directly.
ModalRun* g_modal = nullptr;

// Counts only the run's own timer, and only during the modal call. The answer false lets the timer
// message through to its callback, which ends the loop.
bool ModalFilter(WMessageFilterData* d) {
  if (g_modal && g_modal->inModal && d->message.message == WM_TIMER &&
      d->message.wParam == g_modal->timer)
    ++g_modal->timersSeenInModal;
  return false;
}

// Posts the OK command to each dialog of the thread, so the box handles it in its own loop after
// the timer callback has returned. TRUE keeps the enumeration going.
BOOL CALLBACK CloseBox(HWND h, LPARAM) {
  char cls[16] = {};
  GetClassNameA(h, cls, sizeof(cls));
  if (std::string(cls) == "#32770") PostMessageA(h, WM_COMMAND, IDOK, 0);
  return TRUE;
}

// A system timer repeats until it is killed, so that comes first. The flag is set only while the
// modal call is still running, which tells RunModal that the loop really dispatched this timer.
void CALLBACK AnswerModal(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (g_modal->inModal) g_modal->answeredInModal = true;
  if (g_modal->menu)
    EndMenu();
  else
    EnumThreadWindows(GetCurrentThreadId(), CloseBox, 0);
}

// A message box or a tracked menu, ended by a timer (its watchdog); false when no timer.
// A run whose menu or box ended before its timer came says nothing about the filters and is
// made again, up to three times; a timer that ended the loop from inside must have been seen.
bool RunModal(ModalRun& run, HWND owner) {
  for (int attempt = 0; attempt < 3 && !run.answeredInModal; ++attempt) {
    // Without a window the system chooses the timer id, and the callback runs from whichever loop
    // of this thread dispatches the message, here the modal one.
    run.timer = SetTimer(nullptr, 0, 50, AnswerModal);
    if (!run.timer) return false;
    run.inModal = true;
    if (run.menu) {
      HMENU popup = CreatePopupMenu();
      AppendMenuA(popup, MF_STRING, 100, "Item");
      TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner, nullptr);
      DestroyMenu(popup);
    } else {
      MessageBoxA(nullptr, "answered by a timer", "vexmol test", MB_OK);
    }
    // The flag brackets just the blocking call, so a timer dispatched by another loop is not
    // counted as seen in a modal one.
    run.inModal = false;
    // Here the loop ended ahead of its timer, which must not fire into the next attempt or after
    // the global has been cleared.
    if (!run.answeredInModal) KillTimer(nullptr, run.timer);
  }
  return true;
}
}  // namespace

TEST(MessageFilters, HookRunsInsideSystemModalLoops) {
  vxtest::ExpectDialogs expect;
  ASSERT_TRUE(WCurrentThread::InstallFilter(ModalFilter, nullptr, 1));
  RawWindow owner(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 150);
  for (bool menu : {false, true}) {
    ModalRun run;
    run.menu = menu;
    g_modal = &run;
    ASSERT_TRUE(RunModal(run, owner.Handle()));
    g_modal = nullptr;
    // At least one, not exactly one: a timer message may come again, or a further attempt may add
    // to the count.
    EXPECT_GE(run.timersSeenInModal, 1) << (menu ? "menu" : "message box");
  }
  WCurrentThread::RemoveFilter(ModalFilter);
}

namespace {
const UINT kMarker = WM_USER + 77;
int g_markersFiltered = 0;

bool MarkerFilter(WMessageFilterData* d) {
  if (d->message.message == kMarker) ++g_markersFiltered;
  return false;
}

// Watchdog that ends a stuck loop with exit code 1. The handler's own quit carries 0, so the code
// in the last message tells which of the two ended ProcessMessages.
void CALLBACK QuitLoop(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  PostQuitMessage(1);
}
}  // namespace

// ProcessMessages runs the chain itself on what it fetches; a system modal loop run by one of its
// handlers still has its messages filtered, each once (the first one included), and a loop of the
// thread after ProcessMessages finds the hook again.
TEST(MessageFilters, ModalLoopsInsideProcessMessagesFilterEachMessageOnce) {
  vxtest::ExpectDialogs expect;
  ASSERT_TRUE(WCurrentThread::InstallFilter(ModalFilter, nullptr, 1));
  ASSERT_TRUE(WCurrentThread::InstallFilter(MarkerFilter, nullptr, 2));
  RawWindow owner(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 150);
  RawWindow target;
  for (bool menu : {false, true}) {
    const char* name = menu ? "menu" : "message box";
    ModalRun run;
    run.menu = menu;
    g_modal = &run;
    g_markersFiltered = 0;
    // Runs while ProcessMessages is dispatching. The marker is queued before the modal loop
    // starts, so that loop takes it out. A count of 0 would mean that it went unfiltered, and 2
    // that the hook and the loop's own walk both handled it.
    target.react = [&](UINT m, WPARAM, LPARAM, LRESULT*) {
      if (m != WM_USER + 1) return false;
      PostMessageA(target.Handle(), kMarker, 0, 0);  // removed by the modal loop
      EXPECT_TRUE(RunModal(run, owner.Handle()));
      WCurrentThread::PostQuitMessage(0);
      return true;
    };
    UINT_PTR watchdog = SetTimer(nullptr, 0, 20000, QuitLoop);
    PostMessageA(target.Handle(), WM_USER + 1, 0, 0);
    WMessage last;
    EXPECT_TRUE(WCurrentThread::ProcessMessages(&last)) << name;
    EXPECT_EQ(last.wParam, 0u) << name << ": ended by the watchdog";
    KillTimer(nullptr, watchdog);
    EXPECT_GE(run.timersSeenInModal, 1) << name;
    EXPECT_EQ(g_markersFiltered, 1) << name;

    g_markersFiltered = 0;
    PostMessageA(target.Handle(), kMarker, 0, 0);
    MSG msg;
    // A direct system call, not a library fetch, so only the hook can have run the filter on this
    // marker.
    ASSERT_TRUE(PeekMessageA(&msg, target.Handle(), kMarker, kMarker, PM_REMOVE)) << name;
    EXPECT_EQ(g_markersFiltered, 1) << name << ": a loop after ProcessMessages";
    g_modal = nullptr;
  }
  // The handler captured the loop's locals by reference, and they are gone now.
  target.react = nullptr;
  WCurrentThread::RemoveFilter(MarkerFilter);
  WCurrentThread::RemoveFilter(ModalFilter);
}

// ---- the default filter -------------------------------------------------------------------

namespace {
// A child window made by a thread of its own, with an object attached there. The parent must be
// filled in before the thread starts, and the child lives until the release event is set or 30
// seconds have passed.
struct OtherThreadChild {
  HWND parent = nullptr;
  HWND volatile child = nullptr;
  FilterWindow object;
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);

  static DWORD WINAPI Main(LPVOID p) {
    auto* o = static_cast<OtherThreadChild*>(p);
    RawWindow child(o->parent, WS_CHILD | WS_VISIBLE);
    WAttachWindow(child.Handle(), &o->object);
    // Published last, after the object is attached, so a waiting thread that sees a handle can
    // rely on the object being in place.
    o->child = child.Handle();
    WaitForSingleObject(o->release, 30000);
    // Detached on the thread that attached it, before the child window ends with this scope.
    WDetachWindow(&o->object);
    return 0;
  }
};
}  // namespace

class DefaultFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WAttachWindow(window.Handle(), &object));
    Reset();
  }
  void TearDown() override { WDetachWindow(&object); }
  // A button-up makes the default filter forget a button-down it had kept, so no case inherits a
  // drag from the one before. The lists are cleared afterwards because this message may itself be
  // offered to the object.
  void Reset() {
    WMessage up = At(window.Handle(), WM_LBUTTONUP, 0, 0, 0);
    WCurrentThread::CallFilter(up);
    object.dragAsked.clear();
    object.offered.clear();
  }
  bool Run(WMessage& m) { return WCurrentThread::CallFilter(m); }

  RawWindow window;
  FilterWindow object;
};

TEST_F(DefaultFilter, MouseMoveOfTwoPixelsAfterAButtonDownStartsADrag) {
  HWND h = window.Handle();
  struct Case {
    WPARAM buttons;
    UINT down;
    // A drag needs two pixels along one axis, in either direction. The axes are not added up, so a
    // move by 1 and 1 starts none.
    LONG dx, dy;
    bool drag;
    // Equals the mouse key flag of the single button held: 1 for left, 2 for right and 16 for
    // middle. Shift is left out, so left with shift is still 1.
    LPARAM code;
  } cases[] = {
      {MK_LBUTTON, WM_LBUTTONDOWN, 2, 0, true, 1},
      {MK_LBUTTON, WM_LBUTTONDOWN, 0, -2, true, 1},
      {MK_LBUTTON, WM_LBUTTONDOWN, 1, 1, false, 0},
      {MK_LBUTTON, WM_LBUTTONDOWN, -1, 0, false, 0},
      {MK_RBUTTON, WM_RBUTTONDOWN, 3, 3, true, 2},
      {MK_MBUTTON, WM_MBUTTONDOWN, 0, 5, true, 16},
      {MK_LBUTTON | MK_RBUTTON, WM_LBUTTONDOWN, 4, 0, false, 0},  // two buttons: nothing kept
      {MK_LBUTTON | MK_SHIFT, WM_LBUTTONDOWN, 2, 0, true, 1},
  };
  for (const Case& c : cases) {
    Reset();
    WMessage down = At(h, c.down, c.buttons, 100, 100);
    EXPECT_FALSE(Run(down));
    WMessage move = At(h, WM_MOUSEMOVE, c.buttons, 100 + c.dx, 100 + c.dy);
    // True means that the move was replaced by the drag message, whose fields are checked below.
    // The button-down before it passed through with false.
    EXPECT_EQ(Run(move), c.drag) << c.dx << "," << c.dy;
    if (c.drag) {
      EXPECT_EQ(move.window, h);
      EXPECT_EQ(move.message, apptest::PrivateMessage());
      EXPECT_EQ(move.wParam, 3u);
      EXPECT_EQ(move.lParam, c.code);
      EXPECT_EQ(object.dragAsked, std::vector<WULong>{static_cast<WULong>(c.code)});
      // The button-down is forgotten once the drag started.
      WMessage again = At(h, WM_MOUSEMOVE, c.buttons, 120, 120);
      EXPECT_FALSE(Run(again));
      EXPECT_EQ(again.message, static_cast<WUInt>(WM_MOUSEMOVE));
    } else {
      EXPECT_EQ(move.message, static_cast<WUInt>(WM_MOUSEMOVE));
      EXPECT_TRUE(object.dragAsked.empty());
    }
  }
}

TEST_F(DefaultFilter, EscapeCancelModeAndButtonUpForgetTheButtonDown) {
  HWND h = window.Handle();
  const WMessage breakers[] = {At(h, WM_KEYDOWN, VK_ESCAPE, 0, 0), At(h, WM_CANCELMODE, 0, 0, 0),
                               At(h, WM_LBUTTONUP, 0, 0, 0), At(h, WM_RBUTTONUP, 0, 0, 0),
                               At(h, WM_MBUTTONUP, 0, 0, 0)};
  for (const WMessage& breaker : breakers) {
    Reset();
    WMessage down = At(h, WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
    Run(down);
    // Copied because CallFilter may rewrite the message it is given, and the table entries are
    // const.
    WMessage b = breaker;
    Run(b);
    // Twenty pixels away along both axes, far enough to start a drag if the button-down were still
    // kept.
    WMessage move = At(h, WM_MOUSEMOVE, MK_LBUTTON, 30, 30);
    EXPECT_FALSE(Run(move)) << breaker.message;
    EXPECT_TRUE(object.dragAsked.empty()) << breaker.message;
  }
  // Another key leaves the button-down kept.
  Reset();
  WMessage down = At(h, WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
  Run(down);
  WMessage key = At(h, WM_KEYDOWN, 'A', 0, 0);
  Run(key);
  WMessage move = At(h, WM_MOUSEMOVE, MK_LBUTTON, 30, 30);
  EXPECT_TRUE(Run(move));
}

TEST_F(DefaultFilter, RefusedDragOffersTheMessageInstead) {
  HWND h = window.Handle();
  object.wantsDrag = false;
  WMessage down = At(h, WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
  Run(down);
  // Drops what the button-down was offered as, so the list below holds the move alone.
  object.offered.clear();
  WMessage move = At(h, WM_MOUSEMOVE, MK_LBUTTON, 13, 10);
  EXPECT_FALSE(Run(move));
  EXPECT_EQ(object.dragAsked, std::vector<WULong>{1});
  EXPECT_EQ(object.offered, std::vector<UINT>{WM_MOUSEMOVE});
  // The button-down was forgotten when the window was asked.
  WMessage again = At(h, WM_MOUSEMOVE, MK_LBUTTON, 20, 10);
  // Ten pixels from the button-down. The window would be asked a second time if that position were
  // still kept.
  Run(again);
  EXPECT_EQ(object.dragAsked.size(), 1u);
}

TEST_F(DefaultFilter, OffersWindowsUpTheParentChainOfThisThreadOnly) {
  // A child without an object is passed over; its parent with one is offered the message.
  RawWindow bare(window.Handle(), WS_CHILD | WS_VISIBLE);
  WMessage m = At(bare.Handle(), WM_USER + 9, 0, 0, 0);
  EXPECT_FALSE(Run(m));
  EXPECT_EQ(object.offered, std::vector<UINT>{WM_USER + 9});

  // A child made by another thread, with an object attached there, is passed over too.
  OtherThreadChild other;
  other.parent = window.Handle();
  HANDLE thread = CreateThread(nullptr, 0, OtherThreadChild::Main, &other, 0, nullptr);
  // Pumps instead of just waiting, because making a child of this thread's window sends messages
  // to this thread, and the other one would block until they are handled.
  ASSERT_TRUE(vxtest::PumpUntil([&] { return other.child != nullptr; }));
  object.offered.clear();
  WMessage foreign = At(other.child, WM_USER + 10, 0, 0, 0);
  EXPECT_FALSE(Run(foreign));
  EXPECT_TRUE(other.object.offered.empty());
  EXPECT_EQ(object.offered, std::vector<UINT>{WM_USER + 10});
  SetEvent(other.release);
  // The thread works on a local of this test and has to end before that goes away. Destroying the
  // child can send messages here again, hence the pumping.
  vxtest::PumpUntil([&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; });
  CloseHandle(thread);
  CloseHandle(other.release);
}

TEST_F(DefaultFilter, FilterMessageRewritesOrSwallowsWhatTheLoopReceives) {
  HWND h = window.Handle();
  // Answering true with a change hands the loop the changed message. Setting swallow as well makes
  // the loop receive an empty one.
  object.filter = [](WMessage& m, WBool& swallow) {
    if (m.message == WM_USER + 20) {
      m.wParam = 99;
      return true;
    }
    if (m.message == WM_USER + 21) {
      swallow = true;
      return true;
    }
    return false;
  };
  PostMessageA(h, WM_USER + 20, 1, 0);
  PostMessageA(h, WM_USER + 21, 1, 0);
  WMessage m;
  ASSERT_EQ(WCurrentThread::FetchMessage(m, false, true), 1);
  EXPECT_EQ(m.wParam, 99u);
  WCurrentThread::DispatchMessageA(m);
  // A swallowed message still answers 1, since something was taken from the queue. The record is
  // empty, so dispatching it reaches no window.
  ASSERT_EQ(WCurrentThread::FetchMessage(m, false, true), 1);
  EXPECT_EQ(m.window, nullptr);
  EXPECT_EQ(m.message, 0u);
  EXPECT_EQ(m.wParam, 0u);
  WCurrentThread::DispatchMessageA(m);
  ASSERT_EQ(window.Count(WM_USER + 20), 1);
  EXPECT_EQ(window.Messages().back().wParam, 99u);
  EXPECT_EQ(window.Count(WM_USER + 21), 0);
}

// ---- a loop nested in a message sent by another thread ---------------------------------------

namespace {
struct SentShared {
  HWND target = nullptr;
  LRESULT answer = -1;
  LRESULT backAnswer = -1;
  // Set after the answer has been stored, so the test may read the answer once this is nonzero.
  volatile LONG done = 0;

  // Sends to the target from a thread with a window of its own, which answers 7.
  static DWORD WINAPI Sender(LPVOID p) {
    auto* s = static_cast<SentShared*>(p);
    RawWindow own;
    own.react = [](UINT message, WPARAM, LPARAM, LRESULT* result) {
      if (message != WM_USER + 2) return false;
      *result = 7;
      return true;
    };
    // Blocks until the target's handler returns. The sender's window travels in wParam, which
    // gives the handler something to send back to in the meantime.
    s->answer = SendMessageA(s->target, WM_USER + 1, reinterpret_cast<WPARAM>(own.Handle()), 0);
    InterlockedExchange(&s->done, 1);
    return 0;
  }
};
}  // namespace

TEST(SentMessages, SenderGetsTheAnswerOfAHandlerThatRunsANestedLoop) {
  RawWindow target;
  SentShared shared;
  shared.target = target.Handle();
  target.react = [&](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message != WM_USER + 1) return false;
    // The blocked sender still answers what this thread sends it.
    shared.backAnswer = SendMessageA(reinterpret_cast<HWND>(wParam), WM_USER + 2, 0, 0);
    // Queued before the nested loop starts, so that loop ends by itself. It also consumes the
    // quit, which the outer pumping therefore does not meet.
    WCurrentThread::PostQuitMessage(0);
    WMessage last;
    EXPECT_TRUE(WCurrentThread::ProcessMessages(&last));
    *result = 42;
    return true;
  };
  HANDLE thread = CreateThread(nullptr, 0, SentShared::Sender, &shared, 0, nullptr);
  // The message sent from the other thread is delivered only while this thread handles messages,
  // so a plain wait here would block both threads.
  ASSERT_TRUE(vxtest::PumpUntil([&] { return shared.done != 0; }, 30000));
  WaitForSingleObject(thread, 10000);
  CloseHandle(thread);
  EXPECT_EQ(shared.backAnswer, 7);
  EXPECT_EQ(shared.answer, 42);
}
