// Modal dialogs: return values, the thread's other windows disabled while the dialog runs
// and enabled after, in-memory templates, and the dialog answered from a timer or a thread.
#include <gtest/gtest.h>

#include <functional>
#include <vexmol/wdialog.hpp>

#include "test_dialog_support.hpp"

using dlgtest::BoundEdit;
using dlgtest::Recorder;
using dlgtest::TimerDriver;

namespace {

const char kDialog[] = "VXTEST_DIALOG";

// A top-level window of a plain class of its own.
HWND MakeTopLevel(DWORD exStyle, const char* title) {
  // The atom is kept across calls, so the class is registered once per process and later calls go
  // straight to creating a window. A second RegisterClassA with the same name would fail and
  // return 0.
  static ATOM atom = 0;
  if (!atom) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VxModalTestWindow";
    atom = RegisterClassA(&wc);
  }
  // There is no parent or owner, so the window is linked to a dialog under test only by belonging
  // to the same thread.
  return CreateWindowExA(exStyle, "VxModalTestWindow", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                         50, 50, 200, 150, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

TEST(WDialogModalTest, RunDisablesTheThreadsWindowsAndEnablesThemAfter) {
  vxtest::ExpectDialogs expect;
  WWindow owner;
  ASSERT_TRUE(owner.Create(nullptr, "owner"));
  HWND tool = MakeTopLevel(WS_EX_TOOLWINDOW, "tool");
  HWND disabledBefore = MakeTopLevel(0, "disabled before");
  // Disabled before the run starts, so the run must remember which windows it disabled itself.
  // Enabling every window of the thread afterwards would fail the last check on this one.
  EnableWindow(disabledBefore, FALSE);

  WDialog dialog;
  Recorder events;
  // The click on OK ends the run only through this handler: Dismiss stores IDOK as the return
  // value, and the true answer marks the event as handled.
  events.Listen(dialog, OKEvent, [&](WEventData*) {
    dialog.Dismiss(IDOK);
    return true;
  });
  bool ownerDisabled = false, toolDisabled = false, stillDisabled = false;
  // LoadWindow does not return until the dialog ends, so everything that needs the open dialog
  // happens in this callback. It answers false while the box is missing or still hidden, and true
  // once it has acted.
  TimerDriver driver([&] {
    HWND box = dialog.GetHandle();
    if (!box || !IsWindowVisible(box)) return false;
    // The three states are sampled before the click, because the windows are enabled again by the
    // time LoadWindow returns.
    ownerDisabled = !IsWindowEnabled(owner.GetHandle());
    toolDisabled = !IsWindowEnabled(tool);
    stillDisabled = !IsWindowEnabled(disabledBefore);
    dlgtest::Click(box, IDOK);
    return true;
  });
  driver.dialog = &dialog;
  EXPECT_TRUE(dialog.LoadWindow(&owner, kDialog, nullptr));
  EXPECT_FALSE(driver.expired);
  // The return value is read from the object after the window is gone, as the null handle on the
  // next line shows.
  EXPECT_EQ(dialog.GetReturnValue(), static_cast<WULong>(IDOK));
  EXPECT_EQ(dialog.GetHandle(), nullptr);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(toolDisabled);
  EXPECT_TRUE(stillDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner.GetHandle()));
  EXPECT_TRUE(IsWindowEnabled(tool));
  EXPECT_FALSE(IsWindowEnabled(disabledBefore));
  DestroyWindow(tool);
  DestroyWindow(disabledBefore);
}

TEST(WDialogModalTest, ReturnValues) {
  vxtest::ExpectDialogs expect;
  struct Case {
    const char* name;
    // Ends the open dialog in the way the row describes. It gets both the object and the window
    // handle, since some rows go through the library and others through plain messages.
    std::function<void(WDialog&, HWND)> end;
    WULong expected;
  };
  // Only Dismiss supplies a value, so closing or destroying the window leaves 0. The cancel click
  // gets its value by way of the CancelEvent handler below, which dismisses with IDCANCEL, that is
  // 2.
  const Case cases[] = {
      {"dismiss 7 from a handler", [](WDialog& d, HWND) { d.Dismiss(7); }, 7},
      {"close box", [](WDialog&, HWND box) { PostMessageA(box, WM_CLOSE, 0, 0); }, 0},
      {"destroy", [](WDialog& d, HWND) { d.Destroy(); }, 0},
      {"cancel click", [](WDialog&, HWND box) { dlgtest::Click(box, IDCANCEL); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dialog for each row, so a value left by the row before cannot pass for this one's
    // result.
    WDialog dialog;
    Recorder events;
    // Listening in every row also checks the close box: if WM_CLOSE raised CancelEvent, that row
    // would end with 2 instead of 0.
    events.Listen(dialog, CancelEvent, [&](WEventData*) {
      dialog.Dismiss(IDCANCEL);
      return true;
    });
    TimerDriver driver([&] {
      HWND box = dialog.GetHandle();
      if (!box || !IsWindowVisible(box)) return false;
      c.end(dialog, box);
      return true;
    });
    driver.dialog = &dialog;
    EXPECT_TRUE(dialog.LoadWindow(nullptr, kDialog, nullptr));
    EXPECT_FALSE(driver.expired);
    EXPECT_EQ(dialog.GetReturnValue(), c.expected);
  }
}

TEST(WDialogModalTest, DataExchangeOnOpenAndOk) {
  vxtest::ExpectDialogs expect;
  WDialog dialog;
  std::string value = "before";
  BoundEdit edit(&value);
  // The ID ties the object to the edit control 101 of the template. Both the ID and the parent are
  // set before the run, so the object is in place when the dialog opens.
  edit.SetWindowID(101);
  edit.SetParent(&dialog);
  std::string shown;
  Recorder events;
  // The OK handler declines, so the data exchange runs; the close happens after it.
  events.Listen(dialog, OKEvent, [](WEventData*) { return false; });
  TimerDriver driver([&] {
    HWND box = dialog.GetHandle();
    if (!box || !IsWindowVisible(box)) return false;
    // Read before the text is replaced, to show that the value had already been copied into the
    // control when the dialog became visible.
    shown = dlgtest::TextOf(GetDlgItem(box, 101));
    SetWindowTextA(GetDlgItem(box, 101), "after");
    // Sent, not posted, so the OK processing and its data exchange are finished before WM_CLOSE is
    // even queued. Closing first would leave no control to read "after" from.
    SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    PostMessageA(box, WM_CLOSE, 0, 0);
    return true;
  });
  driver.dialog = &dialog;
  EXPECT_TRUE(dialog.LoadWindow(nullptr, kDialog, nullptr));
  EXPECT_EQ(shown, "before");
  // One transfer in on opening and one out on OK. The WM_CLOSE that follows must not add another.
  EXPECT_EQ(edit.ins, 1);
  EXPECT_EQ(edit.outs, 1);
  EXPECT_EQ(value, "after");
}

// An options dialog run again binds its controls and exchanges their data as the first time.
TEST(WDialogModalTest, SecondRunBindsAndExchangesLikeTheFirst) {
  vxtest::ExpectDialogs expect;
  WDialog dialog;
  std::string value = "first";
  BoundEdit edit(&value);
  edit.SetWindowID(101);
  edit.SetParent(&dialog);
  const char* typed[2] = {"second", "third"};
  // The same dialog and edit objects serve both runs. The first shows "first" and leaves "second"
  // in value; the second shows "second" and leaves "third".
  for (int run = 0; run < 2; ++run) {
    std::string shown;
    HWND bound = nullptr;
    TimerDriver driver([&] {
      HWND box = dialog.GetHandle();
      if (!box || !IsWindowVisible(box)) return false;
      // The handle has to be taken while the dialog is open, since the object is unbound again
      // once the run is over.
      bound = edit.GetHandle();
      shown = dlgtest::TextOf(GetDlgItem(box, 101));
      SetWindowTextA(GetDlgItem(box, 101), typed[run]);
      SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
      PostMessageA(box, WM_CLOSE, 0, 0);
      return true;
    });
    driver.dialog = &dialog;
    // A copy, because the run overwrites value before the shown text is compared.
    std::string before = value;
    EXPECT_TRUE(dialog.LoadWindow(nullptr, kDialog, nullptr)) << run;
    EXPECT_FALSE(driver.expired) << run;
    EXPECT_NE(bound, nullptr) << run;
    EXPECT_EQ(shown, before) << run;
    // The counters add up over the runs: 1 after the first and 2 after the second.
    EXPECT_EQ(edit.ins, run + 1);
    EXPECT_EQ(edit.outs, run + 1);
    EXPECT_EQ(value, typed[run]);
    EXPECT_EQ(edit.GetHandle(), nullptr) << run;
    // Still one control after each run, so running again does not add the edit to the dialog a
    // second time.
    EXPECT_EQ(dialog.GetControlCount(), 1) << run;
  }
}

TEST(WDialogModalTest, MissingResourceAnswersFalseAndLeavesWindowsEnabled) {
  vxtest::ExpectDialogs expect;
  WWindow owner;
  ASSERT_TRUE(owner.Create(nullptr, "owner"));
  HWND other = MakeTopLevel(0, "other");
  WDialog dialog;
  Recorder events;
  events.Listen(dialog, CreateEvent);
  EXPECT_FALSE(dialog.LoadWindow(&owner, "VXTEST_NO_SUCH_DIALOG", nullptr));
  // All bits set marks a run that could not start, which keeps it apart from the 0 of a dialog
  // that was closed.
  EXPECT_EQ(dialog.GetReturnValue(), 0xFFFFFFFFUL);
  // CreateEvent is raised once even though no dialog window comes out of the call.
  EXPECT_EQ(events.Count(CreateEvent), 1);
  EXPECT_TRUE(IsWindowEnabled(owner.GetHandle()));
  EXPECT_TRUE(IsWindowEnabled(other));
  DestroyWindow(other);
}

TEST(WDialogModalTest, MakeWindowRunsAnEmptyDialogInDialogUnits) {
  vxtest::ExpectDialogs expect;
  WDialog dialog;
  // Starts as the rectangle requested below, in dialog units: 210 - 10 = 200 wide and 110 - 10 =
  // 100 high.
  RECT client = {}, expected = {10, 10, 210, 110};
  POINT origin = {};
  bool childless = false;
  TimerDriver driver([&] {
    HWND box = dialog.GetHandle();
    if (!box || !IsWindowVisible(box)) return false;
    GetClientRect(box, &client);
    // Converts the rectangle to pixels in place. It needs the live box, because the size of a
    // dialog unit depends on the dialog's font.
    MapDialogRect(box, &expected);
    ClientToScreen(box, &origin);
    childless = GetWindow(box, GW_CHILD) == nullptr;
    dialog.Dismiss(3);
    return true;
  });
  driver.dialog = &dialog;
  WRect rectangle;
  rectangle.x = 10;
  rectangle.y = 10;
  rectangle.width = 200;
  rectangle.height = 100;
  EXPECT_TRUE(dialog.MakeWindow(nullptr, 0, nullptr, nullptr, rectangle,
                                WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, 0, nullptr));
  EXPECT_EQ(dialog.GetReturnValue(), 3u);
  EXPECT_TRUE(childless);
  // A client rectangle starts at 0, 0, so its right and bottom are its size. The comparison shows
  // that the requested width and height are those of the client area, without caption and frame.
  EXPECT_EQ(client.right, expected.right - expected.left);
  EXPECT_EQ(client.bottom, expected.bottom - expected.top);
}

TEST(WDialogModalTest, SecondThreadAnswersAndOwnerSeesIdle) {
  vxtest::ExpectDialogs expect;
  WWindow owner;
  ASSERT_TRUE(owner.Create(nullptr, "owner"));
  Recorder ownerEvents;
  // Incremented on the dialog's thread and polled by the answering thread, hence volatile and the
  // interlocked increment.
  volatile LONG idle = 0;
  ownerEvents.Listen(owner, EnterIdleEvent, [&](WEventData* data) {
    if (static_cast<WEnterIdleEventData*>(data)->dialog) InterlockedIncrement(&idle);
    return false;
  });
  WDialog dialog;
  Recorder events;
  events.Listen(dialog, CancelEvent, [&](WEventData*) {
    dialog.Dismiss(IDCANCEL);
    return true;
  });
  bool ownerDisabled = false;
  // Copied before the thread starts, so that thread works with a plain handle and does not touch
  // the owner object.
  HWND ownerHandle = owner.GetHandle();
  HANDLE answerer = vxtest::StartThread([&]() -> DWORD {
    HWND box = dlgtest::WaitForDialog("Vxtest dialog");
    if (!box) return 1;
    ownerDisabled = !IsWindowEnabled(ownerHandle);
    // The loop goes idle once its queue is empty; wait for that (bounded) before answering.
    for (DWORD start = GetTickCount(); idle == 0 && GetTickCount() - start < 5000;) Sleep(20);
    dlgtest::Click(box, IDCANCEL);
    return 0;
  });
  // This driver does nothing to the dialog; the answer comes from the other thread.
  TimerDriver driver([] { return true; });
  driver.dialog = &dialog;
  EXPECT_TRUE(dialog.LoadWindow(&owner, kDialog, nullptr));
  // The thread writes ownerDisabled and uses locals by reference, so it is waited for before the
  // results are read.
  WaitForSingleObject(answerer, 20000);
  CloseHandle(answerer);
  EXPECT_EQ(dialog.GetReturnValue(), static_cast<WULong>(IDCANCEL));
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(ownerHandle));
  // The modal loop told its owner, a library window, when it went idle.
  EXPECT_GT(idle, 0);
}

// Keys typed as a person would, and the activation restored after the run.
TEST(WDialogModalSerial, EnterAndEscapeEndTheDialogAndActivationReturns) {
  vxtest::ExpectDialogs expect;
  WWindow owner;
  ASSERT_TRUE(owner.Create(nullptr, "owner"));
  // Makes the owner the foreground, active and focused window first, which is the state the checks
  // at the end of each pass expect back.
  SetForegroundWindow(owner.GetHandle());
  SetActiveWindow(owner.GetHandle());
  SetFocus(owner.GetHandle());
  // Return must arrive as OKEvent and Escape as CancelEvent. Each handler dismisses with its own
  // value, so a mixed-up key shows in the return value.
  for (WORD key : {static_cast<WORD>(VK_RETURN), static_cast<WORD>(VK_ESCAPE)}) {
    SCOPED_TRACE(key);
    WDialog dialog;
    Recorder events;
    events.Listen(dialog, OKEvent, [&](WEventData*) {
      dialog.Dismiss(IDOK);
      return true;
    });
    events.Listen(dialog, CancelEvent, [&](WEventData*) {
      dialog.Dismiss(IDCANCEL);
      return true;
    });
    TimerDriver driver([&] {
      HWND box = dialog.GetHandle();
      // Typed keys go to the foreground window, so being visible is not enough here: typing too
      // early would send the key elsewhere.
      if (!box || !IsWindowVisible(box) || GetForegroundWindow() != box) return false;
      vxtest::Type(key);
      return true;
    });
    driver.dialog = &dialog;
    EXPECT_TRUE(dialog.LoadWindow(&owner, kDialog, nullptr));
    EXPECT_FALSE(driver.expired);
    EXPECT_EQ(dialog.GetReturnValue(), key == VK_RETURN ? static_cast<WULong>(IDOK)
                                                         : static_cast<WULong>(IDCANCEL));
    EXPECT_EQ(GetActiveWindow(), owner.GetHandle());
    EXPECT_EQ(GetFocus(), owner.GetHandle());
  }
}
