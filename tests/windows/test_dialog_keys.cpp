// Dialog keys of a modeless dialog: typed with SendInput and handled by the dialog's message
// filter (IsDialogMessageA) in the thread's own loop.
#include <gtest/gtest.h>

#include <vexmol/wdialog.hpp>

#include "test_dialog_support.hpp"

using dlgtest::Recorder;
using vxtest::Type;

TEST(WModelessDialogKeysSerial, TabEnterAndEscapeThroughTheFilter) {
  vxtest::ExpectDialogs expect;
  WModelessDialog dialog;
  Recorder events;
  events.Listen(dialog, OKEvent, [](WEventData*) { return true; });
  events.Listen(dialog, CancelEvent, [](WEventData*) { return true; });
  ASSERT_TRUE(dialog.LoadWindow(nullptr, "VXTEST_DIALOG", nullptr));
  HWND box = dialog.GetHandle();
  HWND first = GetDlgItem(box, 101), second = GetDlgItem(box, 106);
  SetForegroundWindow(box);
  SetFocus(first);
  ASSERT_TRUE(dlgtest::LibraryPumpUntil([&] { return GetFocus() == first; }));

  Type(VK_TAB);
  EXPECT_TRUE(dlgtest::LibraryPumpUntil([&] { return GetFocus() == second; }));

  // While a window of the thread has the capture, the filter leaves keys alone.
  SetCapture(box);
  Type(VK_TAB);
  dlgtest::LibraryPumpUntil([] { return false; }, 300);
  EXPECT_EQ(GetFocus(), second);
  ReleaseCapture();

  Type(VK_RETURN);
  EXPECT_TRUE(dlgtest::LibraryPumpUntil([&] { return events.Count(OKEvent) == 1; }));
  Type(VK_ESCAPE);
  EXPECT_TRUE(dlgtest::LibraryPumpUntil([&] { return events.Count(CancelEvent) == 1; }));
  EXPECT_TRUE(IsWindow(box));
}

TEST(WModelessDialogKeysSerial, WithoutTheFilterTabDoesNotNavigate) {
  vxtest::ExpectDialogs expect;
  WModelessDialog dialog;
  ASSERT_TRUE(dialog.LoadWindow(nullptr, "VXTEST_DIALOG", nullptr));
  HWND box = dialog.GetHandle();
  HWND first = GetDlgItem(box, 101);
  SetForegroundWindow(box);
  SetFocus(first);
  ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == first; }));
  Type(VK_TAB);
  // A loop that never calls the filters: the edit box gets the Tab and keeps the focus.
  DWORD start = GetTickCount();
  while (GetTickCount() - start < 300) {
    WMessage message;
    while (WCurrentThread::FetchMessage(message, false, true, nullptr, 0, 0, false) == 1)
      WCurrentThread::DispatchMessageA(message);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  EXPECT_EQ(GetFocus(), first);
}
