// Message boxes put back the active, foreground and focus windows (desktop-wide state).
#include <gtest/gtest.h>

#include <vexmol/wmsgbox.hpp>
#include <vexmol/wwindow.hpp>

#include "test_msgbox_support.hpp"
#include "test_window_support.hpp"

using msgboxtest::Answerer;
using msgboxtest::Press;
using wintest::Rect;

// The focus is in a child of the first window while the box belongs to the second. Afterwards the
// active, foreground and focus windows must all be those from before the box.
TEST(MessageBoxesSerial, PutsBackActiveForegroundAndFocusWindows) {
  vxtest::ExpectDialogs expect;
  WWindow first, second;
  ASSERT_TRUE(
      first.Create(nullptr, Rect(40, 40, 300, 200), "first", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0));
  ASSERT_TRUE(second.Create(nullptr, Rect(380, 40, 300, 200), "second",
                            WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0));
  HWND edit = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 150, 24,
                            first.GetHandle(), reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  SetForegroundWindow(first.GetHandle());
  SetFocus(edit);
  // Activation can take some message handling to settle. Unless both conditions hold before the
  // box opens, the checks at the end would compare against a state that never existed.
  ASSERT_TRUE(vxtest::PumpUntil(
      [&] { return GetForegroundWindow() == first.GetHandle() && GetFocus() == edit; }));

  // Owned by the second window, which the system activates when the box closes.
  Answerer answerer(Press(IDOK));
  EXPECT_EQ(WMessageBox::DoMessage(&second, MB_OK, "restore", "focus"), WMBROk);
  ASSERT_TRUE(answerer.Join().found);
  EXPECT_EQ(answerer.Join().owner, second.GetHandle());

  EXPECT_EQ(GetActiveWindow(), first.GetHandle());
  EXPECT_EQ(GetForegroundWindow(), first.GetHandle());
  EXPECT_EQ(GetFocus(), edit);
  // The edit is a bare system window without a library object, so the test destroys it itself.
  DestroyWindow(edit);
}
