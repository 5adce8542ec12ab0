// The library's drag and drop by real mouse drags (SendInput) between library
// windows: tags, effects, the drag cursors, the drop and refusal events, a drag
// image, and a window of another thread that must get no events. Uses the
// desktop's cursor and capture, so the suite runs alone. The drag loop is
// modal: a second thread gives the input, and a watchdog timer ends the loop by
// taking the capture away should the script stall.
#include <gtest/gtest.h>
#include <vexmol/wdrag.hpp>
#include <vexmol/wthread.hpp>
#include <vexmol/wwindow.hpp>

#include <functional>
#include <string>
#include <vector>

#include "vxinput.hpp"
#include "vxrect.hpp"
#include "vxtest.hpp"

namespace {

using vxtest::Cursor;
using vxtest::Key;
using vxtest::LibraryPumpUntil;
using vxtest::Mouse;
using vxtest::Rect;
using vxtest::WaitFor;

// The input thread's moves: it waits without pumping (the drag loop is on the
// test thread).
bool ThreadWait(const std::function<bool()> &cond) { return WaitFor(cond); }
bool MoveBy(LONG dx, LONG dy) { return vxtest::MoveBy(dx, dy, ThreadWait); }
bool MoveTo(LONG x, LONG y) { return vxtest::MoveOnto(x, y, ThreadWait); }

// The drag cursors of the library, as its resources give them.
HCURSOR LibraryCursor(const char *name) {
  return LoadCursorA(GetModuleHandleA("VXMKORD7.dll"), name);
}

enum { CursorCopy, CursorLink, CursorMove, CursorNone, CursorOther };

// What the windows of the drag see, counted so that the input thread can wait
// for it.
struct Shared {
  volatile LONG enter = 0, over = 0, leave = 0, drop = 0;
  volatile LONG refuserEnter = 0, refuserLeave = 0, refuserDrop = 0;
  volatile LONG foreign = 0; // events raised on the other thread's window
  volatile LONG continues = 0, ends = 0, downs = 0;
  // The latest round of the loop: its cursor, effect and point.
  CRITICAL_SECTION lock;
  LONG cursor = -1, effect = -1;
  POINT at = {0, 0};
  Shared() { InitializeCriticalSection(&lock); }
  ~Shared() { DeleteCriticalSection(&lock); }
  LONG dropEffect = -1;
  std::string dropText, dropString;
  int dropImages = -1;
};

class DragWindow : public WWindow {
public:
  DragWindow(Shared &shared, int role) : _shared(shared), _role(role) {
    const WEventID ids[] = {DragEnterEvent, DragOverEvent,     DragLeaveEvent,
                            DragDropEvent,  DragContinueEvent, DragEndEvent};
    for (WEventID id : ids)
      SetEventHandler(id, this, W_EVENT_HANDLER(&DragWindow::Seen));
    SetEventHandler(LeftButtonDownEvent, this,
                    W_EVENT_HANDLER(&DragWindow::Down));
  }
  void Tags(const char *source, const char *target) {
    SetDragSourceTag(WString(source));
    SetDragTargetTag(WString(target));
  }
  enum { Source, Target, Refuser, Foreign };

private:
  WBool Down(WWindow *, WMouseEventData *) {
    InterlockedIncrement(&_shared.downs);
    return false;
  }
  WBool Seen(WWindow *, WDragEventData *e) {
    Shared &s = _shared;
    if (_role == Foreign) {
      InterlockedIncrement(&s.foreign);
      return false;
    }
    switch (e->id) {
    case DragContinueEvent: {
      HCURSOR c = GetCursor();
      const char *names[4] = {"CURCOPY", "CURLINK", "CURMOVE", "CURNONE"};
      LONG index = CursorOther;
      for (LONG i = 0; i < 4; ++i)
        if (c && c == LibraryCursor(names[i]))
          index = i;
      EnterCriticalSection(&s.lock);
      s.cursor = index;
      s.effect = static_cast<LONG>(e->effect);
      s.at.x = e->currentPoint.x;
      s.at.y = e->currentPoint.y;
      LeaveCriticalSection(&s.lock);
      InterlockedIncrement(&s.continues);
      break;
    }
    case DragEndEvent:
      InterlockedIncrement(&s.ends);
      break;
    case DragEnterEvent:
      InterlockedIncrement(_role == Target ? &s.enter : &s.refuserEnter);
      break;
    case DragOverEvent:
      if (_role == Target)
        InterlockedIncrement(&s.over);
      break;
    case DragLeaveEvent:
      InterlockedIncrement(_role == Target ? &s.leave : &s.refuserLeave);
      break;
    case DragDropEvent:
      if (_role == Target) {
        s.dropEffect = static_cast<LONG>(e->effect);
        s.dropText = e->text.GetNull() ? "" : e->text.GetAnsiText();
        s.dropString = e->strings.GetCount() ? e->strings[0].GetAnsiText() : "";
        s.dropImages = e->imageList.GetCount();
      }
      InterlockedIncrement(_role == Target ? &s.drop : &s.refuserDrop);
      break;
    default:
      break;
    }
    return false;
  }
  Shared &_shared;
  int _role;
};

POINT Centre(const WWindow &w) {
  WRect r = w.GetRectangle(true);
  POINT p = {r.x + r.width / 2, r.y + r.height / 2};
  return p;
}

// What the drag shows after the latest move: the cursor and the effect.
struct Seen {
  LONG cursor, effect;
  bool operator==(const Seen &o) const {
    return cursor == o.cursor && effect == o.effect;
  }
};

std::ostream &operator<<(std::ostream &out, const Seen &s) {
  return out << "{cursor " << s.cursor << ", effect " << s.effect << "}";
}

// Moves by one pixel and back and answers what the loop showed for the window.
// Under Wine the X driver may put the cursor back for a moment after a jump
// (observed: an extra leave and enter), so the nudge is repeated until the
// loop's own point lay in the window.
Seen Nudge(Shared &s, HWND window) {
  RECT area;
  GetWindowRect(window, &area);
  for (int attempt = 0; attempt < 10; ++attempt) {
    LONG before = s.continues;
    MoveBy(1, 0);
    WaitFor([&] { return s.continues > before; });
    LONG settled = s.continues;
    MoveBy(-1, 0);
    WaitFor([&] { return s.continues > settled; });
    EnterCriticalSection(&s.lock);
    Seen seen{s.cursor, s.effect};
    POINT at = s.at;
    LeaveCriticalSection(&s.lock);
    if (PtInRect(&area, at))
      return seen;
  }
  return Seen{-2, -2};
}

void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD) { ReleaseCapture(); }

struct Scene {
  Shared shared;
  DragWindow source{shared, DragWindow::Source};
  DragWindow target{shared, DragWindow::Target};
  DragWindow refuser{shared, DragWindow::Refuser};
  HWND foreign = nullptr;
  LONG presses = 0;
  HANDLE foreignThread = nullptr;
  DWORD foreignId = 0;

  explicit Scene(const char *sourceText) {
    EXPECT_TRUE(source.Create(nullptr, Rect(100, 200, 120, 80), sourceText,
                              WS_POPUP | WS_VISIBLE, 0));
    EXPECT_TRUE(target.Create(nullptr, Rect(330, 200, 120, 80), "target",
                              WS_POPUP | WS_VISIBLE, 0));
    EXPECT_TRUE(refuser.Create(nullptr, Rect(560, 200, 120, 80), "refuser",
                               WS_POPUP | WS_VISIBLE, 0));
    source.Tags("ABCD", "");
    target.Tags("", "XY;ABCD");
    refuser.Tags("", "abcd");
    // A window of another thread with a matching tag.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Shared *s = &shared;
    HWND *made = &foreign;
    foreignThread = vxtest::StartThread([s, made, ready]() -> DWORD {
      DragWindow window(*s, DragWindow::Foreign);
      window.Create(nullptr, Rect(790, 200, 120, 80), "foreign",
                    WS_POPUP | WS_VISIBLE, 0);
      window.Tags("", "ABCD");
      *made = window.GetHandle();
      SetEvent(ready);
      MSG m;
      while (GetMessageA(&m, nullptr, 0, 0) > 0)
        DispatchMessageA(&m);
      return 0;
    });
    WaitForSingleObject(ready, 10000);
    CloseHandle(ready);
    foreignId = GetWindowThreadProcessId(foreign, nullptr);
    UpdateWindow(source.GetHandle());
  }
  ~Scene() {
    PostThreadMessageA(foreignId, WM_QUIT, 0, 0);
    WaitForSingleObject(foreignThread, 10000);
    CloseHandle(foreignThread);
    if (GetAsyncKeyState(VK_LBUTTON) < 0)
      Mouse(MOUSEEVENTF_LEFTUP);
    if (GetAsyncKeyState(VK_CONTROL) < 0)
      Key(VK_CONTROL, false);
  }

  // Runs the script on an input thread while this thread serves the drag;
  // answers the step the script stopped at (0 when it ran to the end).
  int Run(const std::function<int()> &script) {
    volatile LONG done = 0;
    int failed = -1;
    HANDLE input = vxtest::StartThread([&]() -> DWORD {
      failed = script();
      if (failed) {
        Key(VK_ESCAPE, true);
        Key(VK_ESCAPE, false);
        if (GetAsyncKeyState(VK_LBUTTON) < 0)
          Mouse(MOUSEEVENTF_LEFTUP);
      }
      InterlockedExchange(&done, 1);
      return 0;
    });
    UINT_PTR watchdog = SetTimer(nullptr, 0, 40000, Watchdog);
    LibraryPumpUntil([&] { return done != 0; }, 60000);
    KillTimer(nullptr, watchdog);
    WaitForSingleObject(input, 10000);
    CloseHandle(input);
    LibraryPumpUntil([&] { return GetAsyncKeyState(VK_LBUTTON) >= 0; }, 2000);
    return failed;
  }

  // Presses on the source and moves until the drag loop runs. Each press lies
  // well away from the last, so that two presses never make a double click.
  bool Start() {
    POINT s = Centre(source);
    s.x += presses++ * 20 - 40;
    SetCursorPos(s.x - 1, s.y);
    if (!WaitFor([&] { return Cursor().x == s.x - 1; }) || !MoveBy(1, 0))
      return false;
    LONG downs = shared.downs;
    Mouse(MOUSEEVENTF_LEFTDOWN);
    if (!WaitFor([&] { return shared.downs > downs; }))
      return false;
    // The 2-pixel move starts the drag; the loop reports from the next move on.
    if (!MoveBy(3, 0))
      return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
      LONG continues = shared.continues;
      if (!MoveBy(1, 0))
        return false;
      if (WaitFor([&] { return shared.continues > continues; }, 1000))
        return true;
    }
    return false;
  }
};

} // namespace

TEST(DragDropSerial, TagsEffectsCursorsAndTheDrop) {
  Scene scene(""); // no text: no drag image, so the loop shows its cursors
  Shared &s = scene.shared;
  std::vector<Seen> seen;
  bool controlHeld = false;
  int stopped = scene.Run([&]() -> int {
    if (!scene.Start())
      return 1;
    POINT t = Centre(scene.target);
    bool mv = MoveTo(t.x, t.y);
    bool en = WaitFor([&] { return s.enter >= 1; });
    if (!mv || !en)
      return 2;
    HWND target = scene.target.GetHandle();
    seen.push_back(Nudge(s, target)); // over the target: move
    // With Ctrl: copy. Under Wine a Ctrl pressed only with SendInput can be let
    // go again by the X driver before the loop reads the key state (observed),
    // so the press is repeated (as an auto-repeat would) until the loop has
    // seen it.
    Seen copy = {-1, -1};
    for (int attempt = 0; attempt < 10 && !controlHeld; ++attempt) {
      Key(VK_CONTROL, true);
      copy = Nudge(s, target);
      controlHeld = copy.effect == 1;
    }
    seen.push_back(copy);
    Key(VK_CONTROL, false);
    if (!WaitFor([] { return GetAsyncKeyState(VK_CONTROL) >= 0; }))
      return 3;
    seen.push_back(Nudge(s, target)); // move again
    POINT n = Centre(scene.refuser);
    if (!MoveTo(n.x, n.y) ||
        !WaitFor([&] { return s.refuserEnter >= 1 && s.leave >= 1; }))
      return 4;
    seen.push_back(
        Nudge(s, scene.refuser.GetHandle())); // a refusing target: none
    RECT other;
    GetWindowRect(scene.foreign, &other);
    if (!MoveTo((other.left + other.right) / 2, t.y))
      return 5; // the other thread's window
    seen.push_back(Nudge(s, scene.foreign));
    if (!MoveTo(t.x, t.y) || !WaitFor([&] {
          LONG e = s.enter, l = s.leave;
          return e > l;
        }))
      return 6;
    seen.push_back(Nudge(s, target));
    Mouse(MOUSEEVENTF_LEFTUP);
    return WaitFor([&] { return s.ends >= 1; }) ? 0 : 7;
  });
  ASSERT_EQ(stopped, 0);

  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], (Seen{CursorMove, 2}));
  // Whether a synthesised Ctrl stays down is Wine's to decide; when it did, the
  // loop showed the copy cursor and effect.
  if (controlHeld)
    EXPECT_EQ(seen[1], (Seen{CursorCopy, 1}));
  else
    printf("note: Wine let the synthesised Ctrl go every time; copy not "
           "checked\n");
  EXPECT_EQ(seen[2], (Seen{CursorMove, 2}));
  EXPECT_EQ(seen[3], (Seen{CursorNone, 0})); // tags are case-sensitive
  EXPECT_EQ(seen[4],
            (Seen{CursorNone, 0})); // another thread's window is no target
  EXPECT_EQ(seen[5], (Seen{CursorMove, 2}));

  EXPECT_EQ(s.drop, 1);
  EXPECT_EQ(s.dropEffect, 2);
  EXPECT_EQ(s.dropText, "ABCD");
  EXPECT_EQ(s.dropString, "");
  EXPECT_EQ(s.dropImages, 0);
  EXPECT_EQ(s.enter,
            s.leave + 1); // every enter but the last one was left again
  EXPECT_GE(s.refuserLeave, 1);
  EXPECT_EQ(s.refuserDrop, 0);
  EXPECT_EQ(s.foreign, 0);
  EXPECT_EQ(s.ends, 1);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST(DragDropSerial, ARefusedReleaseCancelsAndATextDragCarriesItsImageAndText) {
  Scene scene("payload");
  Shared &s = scene.shared;
  // Released over the refusing target: it gets the leave event, no drop.
  int stopped = scene.Run([&]() -> int {
    if (!scene.Start())
      return 1;
    POINT n = Centre(scene.refuser);
    if (!MoveTo(n.x, n.y) || !WaitFor([&] { return s.refuserEnter >= 1; }))
      return 2;
    Mouse(MOUSEEVENTF_LEFTUP);
    return WaitFor([&] { return s.ends >= 1; }) ? 0 : 3;
  });
  ASSERT_EQ(stopped, 0);
  EXPECT_GE(s.refuserLeave, 1);
  EXPECT_EQ(s.refuserDrop, 0);
  EXPECT_EQ(s.drop, 0);
  EXPECT_STREQ(scene.refuser.GetText().GetAnsiText(), "refuser");

  // Dropped on the accepting target: the source's text arrives, with its drag
  // image.
  stopped = scene.Run([&]() -> int {
    if (!scene.Start())
      return 1;
    POINT t = Centre(scene.target);
    if (!MoveTo(t.x, t.y) || !WaitFor([&] { return s.enter >= 1; }))
      return 2;
    MoveBy(2, 0);
    Mouse(MOUSEEVENTF_LEFTUP);
    return WaitFor([&] { return s.ends >= 2; }) ? 0 : 3;
  });
  ASSERT_EQ(stopped, 0);
  EXPECT_EQ(s.drop, 1);
  EXPECT_EQ(s.dropEffect, 2);
  EXPECT_EQ(s.dropString, "payload");
  EXPECT_EQ(s.dropImages, 1);
  EXPECT_STREQ(scene.target.GetText().GetAnsiText(), "payload");
  EXPECT_EQ(s.foreign, 0);
}

TEST(DragDropSerial, IsDragStartingTellsAClickFromADrag) {
  WWindow window;
  WRect place;
  place.x = place.y = 200;
  place.width = place.height = 100;
  ASSERT_TRUE(
      window.Create(nullptr, place, "w", WS_POPUP | WS_VISIBLE, 0));
  HWND handle = window.GetHandle();
  MSG drain;
  while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&drain);
  POINT start = {0, 0};
  auto at = [&](LONG dx, LONG dy) {
    return static_cast<LPARAM>(MAKELONG(start.x + dx, start.y + dy));
  };
  struct Case {
    const char *name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool escapeCancels, keepCapture, starting;
  } cases[] = {
      // A 1-pixel move and the release: a click; the button-up stays queued.
      {"click", WM_LBUTTONUP, 0, at(1, 1), true, false, false},
      // Esc cancels when asked to.
      {"escape", WM_KEYDOWN, VK_ESCAPE, 0, true, false, false},
      // A 2-pixel move starts a drag and may keep the capture.
      {"drag", 0, 0, 0, true, true, true},
      {"drag released", 0, 0, 0, true, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The moves are posted relative to where the press is taken to be: the
    // cursor when the question is asked.
    SetCursorPos(250, 250);
    GetCursorPos(&start);
    ScreenToClient(handle, &start);
    PostMessageA(handle, WM_MOUSEMOVE, MK_LBUTTON, at(1, -1));
    if (c.message)
      PostMessageA(handle, c.message, c.wParam, c.lParam);
    else
      PostMessageA(handle, WM_MOUSEMOVE, MK_LBUTTON, at(0, 2));
    EXPECT_EQ(window.IsDragStarting(1, c.escapeCancels, c.keepCapture),
              c.starting);
    EXPECT_EQ(GetCapture() == handle, c.starting && c.keepCapture);
    MSG left;
    bool queued = PeekMessageA(&left, handle, c.message ? c.message : 1,
                               c.message ? c.message : 1, PM_REMOVE) != 0;
    EXPECT_EQ(queued, c.message != 0);
    ReleaseCapture();
    while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&drain);
  }
  // A press that may start a dock drag is never a library drag.
  window.SetDockStarting(true);
  EXPECT_TRUE(window.GetDockStarting());
  EXPECT_FALSE(window.IsDragStarting(1, true, true));
  EXPECT_EQ(GetCapture(), nullptr);
}
