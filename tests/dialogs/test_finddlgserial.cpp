// A second Ctrl+F while the find or replace dialog is open: the dialog comes up on top, active and
// with the keyboard focus, away from the document. Focus and foreground are shared by the whole
// desktop.
#include <gtest/gtest.h>
#include <vexmol/wfinddlg.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wtextbox.hpp>

#include "dlgtest.hpp"

using dlgtest::Driver;
using dlgtest::Rect;

namespace {

const int kFindBox = 0x480;

// Whether `window` lies above `other` in the z-order of the top-level windows.
bool Above(HWND window, HWND other) {
  for (HWND w = GetWindow(window, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
    if (w == other) return true;
  return false;
}

}  // namespace

TEST(FindReplaceDialogSerial, ASecondPromptBringsTheOpenDialogUpWithTheFocus) {
  struct Case {
    const char* name;
    bool replace;
    bool hidden;  // the program hid the dialog in between
  } cases[] = {{"find", false, false}, {"replace", true, false}, {"hidden find", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::ExpectDialogs expect(15000);
    WForm editor, other;
    WTextBox document;
    ASSERT_TRUE(editor.Create(nullptr, Rect(40, 40, 500, 360), "Editor"));
    ASSERT_TRUE(document.Create(&editor, Rect(10, 10, 300, 24), "needle in the text"));
    WFindReplaceDialog dialog;
    Driver driver(dialog, nullptr);
    auto prompt = [&] { return c.replace ? dialog.PromptForReplace() : dialog.PromptForFind(); };
    dialog.SetOwner(&editor);
    dialog.SetFindText(WString("needle"));
    ASSERT_TRUE(prompt());
    HWND window = driver.window, top = editor.GetHandle(), text = document.GetHandle();
    ASSERT_TRUE(IsWindow(window));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));

    // Back in the document; another window of the program comes over the dialog.
    if (c.hidden) ShowWindow(window, SW_HIDE);
    SetForegroundWindow(top);
    SetFocus(text);
    ASSERT_TRUE(other.Create(nullptr, Rect(60, 60, 400, 300), "Other", WS_OVERLAPPEDWINDOW, 0));
    SetWindowPos(other.GetHandle(), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ASSERT_TRUE(vxtest::PumpUntil([&] {
      return GetForegroundWindow() == top && GetFocus() == text && Above(other.GetHandle(), window);
    })) << GetForegroundWindow()
        << " " << top << " " << GetFocus() << " " << text << " " << Above(other.GetHandle(), window)
        << " " << Above(window, other.GetHandle()) << " " << Above(window, top);

    EXPECT_TRUE(prompt());
    EXPECT_EQ(driver.creates, 1);  // the same dialog
    vxtest::PumpUntil([&] { return GetFocus() != text; }, 2000);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_EQ(GetFocus(), GetDlgItem(window, kFindBox));
    EXPECT_TRUE(Above(window, other.GetHandle()));

    dialog.Abort();
    EXPECT_TRUE(vxtest::PumpUntil([&] { return driver.destroys == 1; }, 5000));
  }
}
