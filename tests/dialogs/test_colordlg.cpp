// The common dialog base and the colour dialog, run for real and answered from CreateEvent.
#include <gtest/gtest.h>

#include <vexmol/wcolordlg.hpp>
#include <vexmol/wdialog.hpp>

#include "dlgtest.hpp"

using dlgtest::Driver;
using dlgtest::Press;

namespace {

// Runs real colour dialogs and answers them from inside. Prompt blocks in the system's modal loop,
// the Driver's action gets the dialog window at CreateEvent and posts IDOK or IDCANCEL, and that
// queued command lets Prompt return. Tests that inspect or edit the CHOOSECOLORA record switch on
// the Driver's hook and set onInit before Prompt, since the record arrives with WM_INITDIALOG.
// Locals captured by reference carry what was seen during the run to the checks after it.
UINT SetRgbMessage() { return RegisterWindowMessageA(SETRGBSTRINGA); }

}  // namespace

TEST(CommonDialog, EventsOncePerRunAndAFreshWrapperEachTime) {
  vxtest::ExpectDialogs expect(15000);
  dlgtest::Owner owner;
  dlgtest::Owner other;
  WColorDialog dialog;
  EXPECT_TRUE(dialog.SetOwner(&owner));
  EXPECT_FALSE(dialog.Abort());  // nothing runs
  std::vector<WDialog*> wrappers;
  // Each run overwrites these flags, so the checks after the loop see the second run's values;
  // only wrappers keeps an entry per run.
  bool ownerKept = false, noModeless = false, wrapperWindow = false;
  HWND ownerWindow = nullptr;
  Driver driver(
      dialog,
      [&](HWND window) {
        WDialog* wrapper = dialog.GetDialog();
        wrappers.push_back(wrapper);
        wrapperWindow = wrapper && wrapper->GetHandle() == window;
        noModeless = dialog.GetModelessDialog() == nullptr;
        // The second half is evaluated only when SetOwner refuses, so true means both that the
        // change was rejected during the run and that the old owner stayed.
        ownerKept = !dialog.SetOwner(&other) && dialog.GetOwner() == &owner;
        ownerWindow = GetWindow(window, GW_OWNER);
        Press(window, IDCANCEL);
      },
      true);
  for (int run = 0; run < 2; ++run) EXPECT_FALSE(dialog.Prompt());
  EXPECT_EQ(driver.creates, 2);
  EXPECT_EQ(driver.destroys, 2);
  EXPECT_EQ(driver.Count(WM_INITDIALOG), 2);
  ASSERT_EQ(wrappers.size(), 2u);
  EXPECT_NE(wrappers[0], nullptr);
  EXPECT_TRUE(wrapperWindow);
  EXPECT_TRUE(noModeless);
  EXPECT_TRUE(ownerKept);
  EXPECT_EQ(ownerWindow, owner.GetHandle());
  // After the run the wrapper is gone and the owner may change again.
  EXPECT_EQ(dialog.GetDialog(), nullptr);
  EXPECT_TRUE(dialog.SetOwner(&other));
}

TEST(CommonDialog, HookAnswersOnlyWithANonzeroResult) {
  vxtest::ExpectDialogs expect(15000);
  WColorDialog dialog;
  // A handler that takes WM_INITDIALOG without a result leaves it to the system; taking the colour
  // dialog's OK with result 1 swallows it, so only the cancel ends the run.
  struct Taker : WObject {
    int okSeen = 0;
    WBool Hook(WObject*, WEventData* data) {
      auto* hook = static_cast<WMessageHookEventData*>(data);
      if (hook->message.message == WM_INITDIALOG) return true;  // result left at 0
      if (hook->message.message == WM_COMMAND && LOWORD(hook->message.wParam) == IDOK) {
        ++okSeen;
        hook->result = 1;
        // Since the OK is swallowed, nothing else would end the run before the watchdog; this
        // posted cancel is why Prompt returns false.
        PostMessageA(hook->message.window, WM_COMMAND, IDCANCEL, 0);
        return true;
      }
      return false;
    }
  } taker;
  dialog.SetEventHandler(MessageHookEvent, &taker, W_EVENT_HANDLER(&Taker::Hook));
  // Built without its hook, so Taker is the only MessageHookEvent handler registered here.
  Driver driver(dialog, [](HWND window) { Press(window, IDOK); });
  EXPECT_FALSE(dialog.Prompt());
  EXPECT_EQ(taker.okSeen, 1);
  EXPECT_EQ(driver.creates, 1);
}

TEST(CommonDialog, TitleTemplateAndStyleProperties) {
  WColorDialog dialog;
  EXPECT_TRUE(dialog.GetTitle().GetNull());
  EXPECT_TRUE(dialog.SetTitle("Pick"));
  EXPECT_STREQ(dialog.GetTitle().GetAnsiText(), "Pick");
  EXPECT_TRUE(dialog.SetTitle(nullptr));
  EXPECT_TRUE(dialog.GetTitle().GetNull());
  EXPECT_EQ(dialog.GetTemplateID().GetIDAsInt(), 0);
  EXPECT_TRUE(dialog.SetTemplateID(WResourceID(3001)));
  EXPECT_EQ(dialog.GetTemplateID().GetIDAsInt(), 3001);
  EXPECT_EQ(dialog.GetTemplateModule().GetHandle(), nullptr);
  // The hook flag belongs to the style even when the caller doesn't name it: setting CC_FULLOPEN
  // (0x02) reads back as 0x12, and clearing it leaves CC_ENABLEHOOK (0x10).
  EXPECT_EQ(dialog.GetStyle(), static_cast<WCDStyle>(CC_ENABLEHOOK));
  EXPECT_TRUE(dialog.SetStyle(CC_FULLOPEN));
  EXPECT_EQ(dialog.GetStyle(), static_cast<WCDStyle>(CC_FULLOPEN | CC_ENABLEHOOK));
  EXPECT_TRUE(dialog.ChangeStyle(CC_FULLOPEN, false));
  EXPECT_EQ(dialog.GetStyle(), static_cast<WCDStyle>(CC_ENABLEHOOK));
}

TEST(ColorDialog, FreshObjectOffersGreysAndNoPreselection) {
  vxtest::ExpectDialogs expect(15000);
  WColorDialog dialog;
  CHOOSECOLORA seen = {};
  COLORREF custom[16] = {};
  Driver driver(
      dialog, [](HWND window) { Press(window, IDCANCEL); }, true);
  driver.onInit = [&](void* record) {
    seen = *static_cast<CHOOSECOLORA*>(record);
    // Copying the record takes only the lpCustColors pointer, so the sixteen colours are copied
    // while the run still holds them.
    memcpy(custom, seen.lpCustColors, sizeof(custom));
  };
  EXPECT_FALSE(dialog.Prompt(nullptr, "Colours"));
  EXPECT_EQ(seen.Flags & CC_RGBINIT, 0u);
  for (int i = 0; i < 16; ++i) {
    // The greys fall in steps of 16: entry 0 is 255, entry 1 is 239 and entry 15 is 15.
    BYTE g = static_cast<BYTE>(0xFF - 16 * i);
    EXPECT_EQ(custom[i], RGB(g, g, g)) << i;
  }
  EXPECT_EQ(dialog.GetColor().GetColorValue(), 0);  // the cancel changed nothing
}

TEST(ColorDialog, ChosenColourAndCustomColoursComeBack) {
  vxtest::ExpectDialogs expect(15000);
  WColorDialog dialog;
  WArray<WColor> list;
  list.SetCount(16);
  // The index goes into red, so a colour shows which slot it came from: slot 5 must be offered as
  // RGB(5, 0x20, 0x40).
  for (int i = 0; i < 16; ++i) list[i] = WColor(static_cast<WUChar>(i), 0x20, 0x40);
  dialog.SetCustomColorList(list);
  dialog.SetColor(WColor(10, 20, 30));
  COLORREF preset = 0, offered = 0;
  {
    // The enclosing block ends this Driver before the cancelling one is made; otherwise both would
    // answer the next run, one with OK and one with Cancel.
    Driver driver(
        dialog, [](HWND window) { Press(window, IDOK); }, true);
    // OnHook stores hookWindow just before calling this, so the edit boxes can be reached here,
    // while the Driver's window is set only at CreateEvent.
    driver.onInit = [&](void* record) {
      CHOOSECOLORA* cc = static_cast<CHOOSECOLORA*>(record);
      // 0xFFFFFFFF is no RGB value, so a missing CC_RGBINIT fails the check even if rgbResult
      // happens to hold the right colour.
      preset = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0xFFFFFFFF;
      offered = cc->lpCustColors[5];
      cc->lpCustColors[5] = RGB(1, 2, 3);  // as a user's edit of a custom colour
      // The red, green and blue boxes, typed as a person would.
      SetDlgItemInt(driver.hookWindow, 706, 0x12, FALSE);
      SetDlgItemInt(driver.hookWindow, 707, 0x34, FALSE);
      SetDlgItemInt(driver.hookWindow, 708, 0x56, FALSE);
    };
    ASSERT_TRUE(dialog.Prompt());
    EXPECT_EQ(preset, RGB(10, 20, 30));
    EXPECT_EQ(offered, RGB(5, 0x20, 0x40));
    // A colour returned by the dialog reads -1 here, unlike the 0 of a fresh object, so its
    // channels are checked through GetRGB.
    EXPECT_EQ(dialog.GetColor().GetColorValue(), -1);
    EXPECT_EQ(dialog.GetColor().GetRGB(), RGB(0x12, 0x34, 0x56));
    WArray<WColor> back = dialog.GetCustomColorList();
    ASSERT_EQ(back.GetCount(), 16);
    EXPECT_EQ(back[5].GetRGB(), RGB(1, 2, 3));
    EXPECT_EQ(back[5].GetColorValue(), -1);
    EXPECT_EQ(back[6].GetRGB(), RGB(6, 0x20, 0x40));
  }

  // A cancel keeps the colour but still brings the edited custom colours back.
  Driver cancel(
      dialog, [](HWND window) { Press(window, IDCANCEL); }, true);
  cancel.onInit = [](void* record) {
    static_cast<CHOOSECOLORA*>(record)->lpCustColors[0] = RGB(9, 9, 9);
  };
  EXPECT_FALSE(dialog.Prompt());
  EXPECT_EQ(dialog.GetColor().GetRGB(), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(dialog.GetCustomColorList()[0].GetRGB(), RGB(9, 9, 9));
}
