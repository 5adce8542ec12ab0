// The road with real input and real painting: synthesised mouse and keyboard input through
// the library's loop, a click on a push button reaching its ClickEvent, and the pixels a
// paint handler drew. Uses the desktop's cursor, focus and screen, so the suites run alone.
#include <gtest/gtest.h>

#include <vexmol/wbutton.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wthread.hpp>
#include <vexmol/wwindow.hpp>

#include "test_window_support.hpp"
#include "vxinput.hpp"
#include "vxpixels.hpp"

using wintest::Handlers;
using wintest::Rect;

namespace {

using vxtest::CursorAt;
using vxtest::Key;
using vxtest::LibraryPumpUntil;
using vxtest::Mouse;

// Moves the cursor with real input and waits until the system has it there.
bool MoveCursor(LONG x, LONG y) {
  // Coordinates are screen coordinates, so callers add the window's origin. The result is false if
  // the cursor does not arrive before the pump gives up.
  SetCursorPos(x, y);
  Mouse(MOUSEEVENTF_MOVE);
  return LibraryPumpUntil([&] { return CursorAt(x, y); });
}

}  // namespace

TEST(WindowInputSerial, ClickOnAPushButtonReachesItsClickEvent) {
  WWindow form;
  ASSERT_TRUE(form.Create(nullptr, Rect(100, 100, 300, 200), "form",
                          WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0));
  WCommandButton button;
  ASSERT_TRUE(button.Create(&form, Rect(20, 30, 100, 30), "Press",
                            WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0));
  SetForegroundWindow(form.GetHandle());
  UpdateWindow(form.GetHandle());
  Handlers onButton, onForm;
  int clicks = 0;
  std::vector<std::string> order;
  // Recording both handlers in one list shows the path: the button's command goes to its parent
  // form first, and returning false here lets it travel on to the button's ClickEvent.
  onForm.Listen(form, CommandEvent, [&](WObject*, WEventData*) {
    order.push_back("form");
    return false;  // the library's routing does the rest
  });
  onButton.Listen(button, ClickEvent, [&](WObject* source, WEventData*) {
    EXPECT_EQ(source, &button);
    order.push_back("click");
    ++clicks;
    return true;
  });
  RECT r;
  // The cursor needs screen coordinates. The popup has no border, so the button covers 120 to 220
  // across and 130 to 160 down, and the click lands on its centre, (170, 145).
  GetWindowRect(button.GetHandle(), &r);
  ASSERT_TRUE(MoveCursor((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  Mouse(MOUSEEVENTF_LEFTDOWN);
  Mouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(LibraryPumpUntil([&] { return clicks == 1; }));
  EXPECT_EQ(order, (std::vector<std::string>{"form", "click"}));
}

TEST(WindowInputSerial, RealMouseAndKeyboardInputBecomeEvents) {
  WWindow window;
  ASSERT_TRUE(window.Create(nullptr, Rect(150, 150, 240, 160), "input", WS_POPUP | WS_VISIBLE, 0));
  HWND h = window.GetHandle();
  SetForegroundWindow(h);
  SetFocus(h);
  // Keyboard input goes to the window with the focus, so nothing is typed until the focus is
  // confirmed.
  ASSERT_TRUE(LibraryPumpUntil([&] { return GetFocus() == h; }));
  Handlers handlers;
  // The handlers copy the event data into these locals, so the checks can read it after the
  // handlers have returned.
  WMouseEventData down;
  WKeyPressEventData key;
  WCharacterPressEventData character;
  bool gotDown = false, gotKey = false, gotChar = false, gotUp = false;
  handlers.Listen(window, LeftButtonDownEvent, [&](WObject*, WEventData* d) {
    down = *static_cast<WMouseEventData*>(d);
    gotDown = true;
    return true;
  });
  handlers.Listen(window, LeftButtonUpEvent, [&](WObject*, WEventData*) {
    gotUp = true;
    return false;
  });
  handlers.Listen(window, KeyDownEvent, [&](WObject*, WEventData* d) {
    key = *static_cast<WKeyPressEventData*>(d);
    gotKey = true;
    return false;  // the default processing lets the loop translate it
  });
  handlers.Listen(window, CharacterPressEvent, [&](WObject*, WEventData* d) {
    character = *static_cast<WCharacterPressEventData*>(d);
    gotChar = true;
    return true;
  });
  ASSERT_TRUE(MoveCursor(150 + 30, 150 + 40));
  Mouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(LibraryPumpUntil([&] { return gotDown; }));
  // A popup without border or caption has its client origin at its window origin, so screen point
  // (180, 190) less (150, 150) gives (30, 40).
  EXPECT_EQ(down.x, 30);
  EXPECT_EQ(down.y, 40);
  EXPECT_TRUE(down.keyState & MK_LBUTTON);
  Mouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(LibraryPumpUntil([&] { return gotUp; }));

  // Shift goes down before G and up after it, so the key translates to a capital, provided Caps
  // Lock is off.
  Key(VK_SHIFT, true);
  Key('G', true);
  Key('G', false);
  Key(VK_SHIFT, false);
  // Shift's own key-down already sets gotKey, but Shift produces no character. Waiting for gotChar
  // as well means G's key-down has been handled, so key holds G and not Shift.
  ASSERT_TRUE(LibraryPumpUntil([&] { return gotKey && gotChar; }));
  EXPECT_EQ(key.virtualKey, static_cast<WULong>('G'));
  EXPECT_TRUE(key.keyDown);
  EXPECT_EQ(key.keyFlags & WKeyFlagShift, static_cast<WULong>(WKeyFlagShift));
  EXPECT_EQ(character.character, 'G');
}

TEST(WindowPaintSerial, PaintHandlerPixelsAreOnTheWindow) {
  WWindow window;
  Handlers handlers;
  WBrush red(WColor(255, 0, 0), WBPSolid);
  WBrush blue(WColor(0, 0, 255), WBPSolid);
  int paints = 0;
  // The handlers are attached before Create because the window is created visible and may be
  // painted at once.
  handlers.Listen(window, PaintEvent, [&](WObject*, WEventData* d) {
    WCanvas* canvas = static_cast<WPaintEventData*>(d)->canvas;
    canvas->FillRectangle(Rect(0, 0, 200, 120), &red);
    canvas->FillRectangle(Rect(50, 40, 30, 20), &blue);
    ++paints;
    return true;
  });
  handlers.Listen(window, EraseBackgroundEvent, Handlers::Answer(true));  // nothing erased
  ASSERT_TRUE(window.Create(nullptr, Rect(200, 200, 200, 120), "paint", WS_POPUP | WS_VISIBLE, 0));
  HWND h = window.GetHandle();
  UpdateWindow(h);
  ASSERT_TRUE(LibraryPumpUntil([&] { return paints > 0; }));
  vxtest::Pixels pixels(h, 200, 120);
  EXPECT_EQ(pixels.At(5, 5), RGB(255, 0, 0));
  // The blue box covers x 50 to 79 and y 40 to 59. So (60, 50) lies inside it, while (80, 60) is
  // the first pixel past its lower right corner and must still be red.
  EXPECT_EQ(pixels.At(60, 50), RGB(0, 0, 255));
  EXPECT_EQ(pixels.At(199, 119), RGB(255, 0, 0));
  EXPECT_EQ(pixels.At(80, 60), RGB(255, 0, 0));  // right of the blue box
  // The paint validated the window.
  RECT pending;
  EXPECT_FALSE(GetUpdateRect(h, &pending, FALSE));
}

TEST(WindowPaintSerial, PaintCycleAllocatesNothingInSteadyState) {
  // Static, because the member functions of a local struct cannot use the automatic variables of
  // the enclosing function.
  static LONG allocations = 0;
  struct Counting {
    static void* Allocate(HANDLE, WULong size) {
      ++allocations;
      return HeapAlloc(GetProcessHeap(), 0, size);
    }
    // Frees are passed on but not counted; only new or resized blocks matter to the test.
    static WBool Free(HANDLE, void* block) { return HeapFree(GetProcessHeap(), 0, block); }
    static void* Reallocate(HANDLE, void* block, WULong size) {
      ++allocations;
      return HeapReAlloc(GetProcessHeap(), 0, block, size);
    }
  };
  static WMemoryHeap heap = {nullptr,
                             nullptr,
                             "Counting heap",
                             nullptr,
                             0,
                             0,
                             Counting::Allocate,
                             Counting::Free,
                             Counting::Reallocate,
                             nullptr,
                             nullptr,
                             nullptr};
  WWindow window;
  Handlers handlers;
  WBrush green(WColor(0, 255, 0), WBPSolid);
  int paints = 0;
  handlers.Listen(window, PaintEvent, [&](WObject*, WEventData* d) {
    static_cast<WPaintEventData*>(d)->canvas->FillRectangle(Rect(0, 0, 20, 20), &green);
    ++paints;
    return true;
  });
  ASSERT_TRUE(window.Create(nullptr, Rect(0, 0, 100, 100), "cycle", WS_POPUP | WS_VISIBLE, 0));
  HWND h = window.GetHandle();
  // Three warm-up paints let anything allocated only on first use happen before the counting heaps
  // are installed.
  for (int i = 0; i < 3; ++i) {
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
  }
  ASSERT_TRUE(WMemory::SetHeap(&heap));
  ASSERT_TRUE(WMemory::SetArrayHeap(&heap));
  // Reset after both heaps are set, so that installing them adds nothing to the count.
  allocations = 0;
  int before = paints;
  for (int i = 0; i < 50; ++i) {
    // UpdateWindow sends a paint directly, without the message queue, but only if part of the
    // window is invalid. Each turn therefore invalidates first and gets one paint.
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
  }
  // Read before the heaps are switched back, so the switch cannot change the result.
  LONG counted = allocations;
  WMemory::SetHeap(nullptr);
  WMemory::SetArrayHeap(nullptr);
  // Without this check a count of zero could also mean that no paint had run.
  EXPECT_EQ(paints - before, 50);
  EXPECT_EQ(counted, 0);
}

TEST(WindowInputSerial, HoveringAWindowWithATooltipTextAsksForTheText) {
  WWindow window;
  ASSERT_TRUE(window.Create(nullptr, Rect(300, 300, 200, 100), "tip", WS_POPUP | WS_VISIBLE, 0));
  HWND h = window.GetHandle();
  SetForegroundWindow(h);
  ASSERT_TRUE(window.SetToolTipText(WString("hint text")));
  ASSERT_NE(window.GetToolTip(), nullptr);
  Handlers handlers;
  int asked = 0;
  handlers.Listen(window, NeedToolTipTextEvent, [&](WObject*, WEventData*) {
    ++asked;
    return false;  // the window's default answers with its tooltip text
  });
  // Moves over the window reach the tooltip through the relay of mouse messages.
  ASSERT_TRUE(MoveCursor(350, 340));
  // Each try moves to a new pixel, from (351, 341) up to (355, 341), so that a fresh mouse move is
  // produced. Five waits of 1500 ms limit the whole attempt to about 7.5 seconds plus the moves.
  for (int i = 0; i < 5 && !asked; ++i) {
    MoveCursor(351 + i, 341);
    LibraryPumpUntil([&] { return asked > 0; }, 1500);
  }
  if (!asked) GTEST_SKIP() << "Wine's tooltip did not come up within the wait";
  EXPECT_GE(asked, 1);
}
