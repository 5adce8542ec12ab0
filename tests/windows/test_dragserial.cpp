// Real mouse input through the library's loop: the default filter turns the start of a drag
// into the library's private message. Uses the desktop's cursor, so the suite runs alone.
#include <gtest/gtest.h>
#include <vexmol/wthread.hpp>

#include "apptest.hpp"
#include "vxinput.hpp"

using apptest::FilterWindow;
using apptest::RawWindow;

namespace {

using vxtest::CursorAt;
using vxtest::LibraryPumpUntil;
using vxtest::Mouse;

int Drags(const RawWindow& w, LPARAM button) {
  int n = 0;
  for (const apptest::Seen& s : w.Messages())
    n += s.message == apptest::PrivateMessage() && s.wParam == 3 && s.lParam == button;
  return n;
}

}  // namespace

TEST(DefaultFilterSerial, TwoPixelMoveAfterButtonDownBecomesTheStartDragMessage) {
  RawWindow window(nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
  FilterWindow object;
  ASSERT_TRUE(WAttachWindow(window.Handle(), &object));
  SetForegroundWindow(window.Handle());
  UpdateWindow(window.Handle());

  struct Case {
    LONG dx, dy;
    bool drag;
  } cases[] = {{1, 1, false}, {2, 0, true}, {0, 3, true}};
  LONG x = 200, y = 180;
  for (const Case& c : cases) {
    SetCursorPos(x, y);
    ASSERT_TRUE(LibraryPumpUntil([&] { return CursorAt(x, y); }));
    int downs = window.Count(WM_LBUTTONDOWN), ups = window.Count(WM_LBUTTONUP);
    int drags = Drags(window, 1);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(LibraryPumpUntil([&] { return window.Count(WM_LBUTTONDOWN) > downs; }));
    Mouse(MOUSEEVENTF_MOVE, c.dx, c.dy);
    // Wine moves the cursor by the relative amount as given (no acceleration here).
    ASSERT_TRUE(LibraryPumpUntil([&] { return CursorAt(x + c.dx, y + c.dy); }));
    Mouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(LibraryPumpUntil([&] { return window.Count(WM_LBUTTONUP) > ups; }));
    EXPECT_EQ(Drags(window, 1) - drags, c.drag ? 1 : 0) << c.dx << "," << c.dy;
    x += 10;
  }
  EXPECT_EQ(object.dragAsked, (std::vector<WULong>{1, 1}));
  WDetachWindow(&object);
}
