// The control base and buttons: the parent's control list, the font and colours a new control
// takes, class identity, button notifications as events and the button roles.
#include <gtest/gtest.h>
#include <vexmol/wbutton.hpp>
#include <vexmol/wcheckbox.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/werror.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wlabel.hpp>

#include "ctltest.hpp"
#include "input_support.hpp"

using ctltest::ListingParent;
using ctltest::MakeTopLevel;
using ctltest::Recorder;
using ctltest::Rect;

namespace {

// A control on a window class that does not exist.
class NoClassControl : public WControl {
 public:
  // Nothing registers this name, so creation gets as far as asking the system for a window and
  // fails there.
  const char* InitializeClass() override { return "VexmolTestNoSuchClass"; }
};

}  // namespace

TEST(ControlBase, SetParentMovesTheControlBetweenControlLists) {
  // Neither parent has a window: the control lists work on objects alone. Both are declared
  // outside the block because the button's destructor still reports to its parent.
  ListingParent first, second;
  {
    WCommandButton button;
    EXPECT_TRUE(button.SetParent(&first));
    ASSERT_EQ(first.added.size(), 1u);
    EXPECT_EQ(first.added[0], &button);
    EXPECT_TRUE(first.removed.empty());

    // A move must reach both sides, leaving the first list and entering the second, or the first
    // parent would keep a pointer to a control it no longer holds.
    EXPECT_TRUE(button.SetParent(&second));
    ASSERT_EQ(first.removed.size(), 1u);
    EXPECT_EQ(first.removed[0], &button);
    ASSERT_EQ(second.added.size(), 1u);
    EXPECT_EQ(button.GetParent(), &second);

    // The same parent again changes neither list.
    EXPECT_TRUE(button.SetParent(&second));
    EXPECT_EQ(second.added.size(), 1u);
    EXPECT_TRUE(second.removed.empty());
    EXPECT_EQ(first.added.size(), 1u);
  }
  // The destructor leaves the parent's list.
  ASSERT_EQ(second.removed.size(), 1u);
  // The first parent heard of the button once on entry and once on leaving, and the destructor
  // must not report to it again.
  EXPECT_TRUE(first.added.size() == 1u && first.removed.size() == 1u);
}

TEST(ControlBase, NullParentOnlyLeavesTheOldList) {
  ListingParent parent;
  WLabel label;
  label.SetParent(&parent);
  // Taking the parent away counts as success and is reported to the old parent once; there is no
  // new list to enter.
  EXPECT_TRUE(label.SetParent(nullptr));
  EXPECT_EQ(parent.removed.size(), 1u);
  EXPECT_EQ(label.GetParent(), nullptr);
}

TEST(ControlBase, NewWindowTakesTheParentFontAndKeepsItsColours) {
  ListingParent parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WFont font(WString("Courier New"), 14);
  // The font has to be on the parent before the label is created, since the label picks it up
  // while its window is being made.
  ASSERT_TRUE(parent.SetFont(font, false));
  HFONT parentFont = parent.GetFont().GetHandle(false);
  ASSERT_NE(parentFont, nullptr);

  WLabel label;
  ASSERT_TRUE(label.Create(&parent, Rect(5, 5, 100, 20), "text"));
  // Recorded before the window existed, once.
  ASSERT_EQ(parent.added.size(), 1u);
  EXPECT_EQ(parent.added[0], &label);
  // The label must use the very same font handle as the parent, not merely a font that looks
  // equal.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(label.GetHandle(), WM_GETFONT, 0, 0)), parentFont);
  // Controls resolve their colours through the parent chain.
  EXPECT_EQ(label.GetBackColor().GetColorValue(), WColorNone);
  EXPECT_EQ(label.GetForeColor().GetColorValue(), WColorNone);
}

TEST(ControlBase, FailedCreationKeepsItsReason) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  NoClassControl control;
  // When the system refuses the window, Create answers false and the reason must still be readable
  // afterwards. The handle stays null, but the parent has already been recorded and is kept.
  EXPECT_FALSE(control.Create(&parent, Rect(0, 0, 10, 10), nullptr));
  EXPECT_EQ(WError::GetLastError(), WErrorWindowCreateFailed);
  EXPECT_EQ(control.GetHandle(), nullptr);
  EXPECT_EQ(control.GetParent(), &parent);

  WCommandButton button;
  ASSERT_TRUE(button.Create(&parent, Rect(0, 0, 50, 20), "b"));
  // A second Create on a button whose window exists is refused with a different error, so a caller
  // can tell the two failures apart.
  EXPECT_FALSE(button.Create(&parent, Rect(0, 0, 50, 20), "b"));
  EXPECT_EQ(WError::GetLastError(), WErrorWindowAlreadyCreated);
}

TEST(ControlBase, ClassIdentityAndDataExchangeDefaults) {
  WCommandButton button;
  WLabel label;
  struct Case {
    WObject* object;
    const char* name;
    const char* base;
  } cases[] = {{&button, "WCommandButton", "WButton"}, {&label, "WLabel", "WStatic"}};
  for (const Case& c : cases) {
    // This is the object's own member, which takes no arguments and answers the library's class
    // name; it is not the Win32 function of that name.
    EXPECT_STREQ(c.object->GetClassNameA(), c.name);
    // IsInstanceOf accepts the exact class alone, while IsDerivedFrom accepts any class up the
    // chain. The base name is therefore false for the first and true for the second.
    EXPECT_TRUE(c.object->IsInstanceOf(c.name));
    EXPECT_FALSE(c.object->IsInstanceOf(c.base));
    EXPECT_TRUE(c.object->IsDerivedFrom(c.base));
    EXPECT_TRUE(c.object->IsDerivedFrom(WControl::ClassID()));
    EXPECT_TRUE(c.object->IsDerivedFrom("WWindow"));
  }
  // Looking an ID up by name must give the same ID as the class itself, or checks by name and
  // checks by ID would disagree.
  EXPECT_EQ(WControl::ClassID(), WGetClassID("WControl"));
  EXPECT_FALSE(label.IsDerivedFrom("WButton"));
  // With no data source set there is nothing to exchange, and that counts as success in both
  // directions.
  EXPECT_TRUE(button.DDxIn());
  EXPECT_TRUE(button.DDxOut());
  EXPECT_TRUE(WControl::InitializeCommonControls());
}

TEST(Button, ProcessCommandRaisesTheEventOfTheNotification) {
  // BN_SETFOCUS stands for the notifications that ProcessCommand leaves alone, marked in the table
  // by NullEvent.
  struct Case {
    WNotify code;
    WEventID event;  // NullEvent: none
  } cases[] = {
      {BN_CLICKED, ClickEvent}, {BN_DOUBLECLICKED, DoubleClickEvent}, {BN_SETFOCUS, NullEvent}};
  for (const Case& c : cases) {
    for (bool handled : {true, false}) {
      // Button and recorder are new in each round, so no handler or count is carried over. No
      // window is needed because ProcessCommand is called directly.
      WCommandButton button;
      Recorder recorder;
      recorder.Listen(button, ClickEvent, Recorder::Answer(handled));
      recorder.Listen(button, DoubleClickEvent, Recorder::Answer(handled));
      // Starting from 77 shows whether result was written. A handled BN_CLICKED answers true and
      // sets 0; a declined one answers false and leaves 77, and BN_SETFOCUS does the same whatever
      // the handlers would say.
      WLong result = 77;
      WBool answer = button.ProcessCommand(9, c.code, 0, result);
      bool takes = handled && c.event != NullEvent;
      EXPECT_EQ(answer, takes) << c.code;
      EXPECT_EQ(result, takes ? 0 : 77) << c.code;
      // The event is raised once even if the handler declines it: the handler's answer decides
      // what ProcessCommand returns, not whether handlers are asked.
      ASSERT_EQ(recorder.ids.size(), c.event == NullEvent ? 0u : 1u) << c.code;
      if (c.event != NullEvent) EXPECT_EQ(recorder.ids[0], c.event);
    }
  }
}

TEST(Button, CommandFromTheButtonEndsWithResultZeroWhenHandled) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WCommandButton button;
  ASSERT_TRUE(button.Create(&parent, Rect(10, 10, 80, 24), "OK"));
  char name[16] = {};
  GetClassNameA(button.GetHandle(), name, sizeof(name));
  EXPECT_STREQ(name, "Button");
  // The low four bits of the style hold the button type, so the mask compares the type and ignores
  // the other flags.
  EXPECT_EQ(GetWindowLongA(button.GetHandle(), GWL_STYLE) & 0xF, BS_PUSHBUTTON);
  Recorder recorder;
  WObject* sender = nullptr;
  recorder.Listen(button, ClickEvent, [&](WEventData* data) {
    sender = data->sender;
    return true;
  });
  // No ID was assigned by the test, so it is read back from the button. The command goes to the
  // parent, which has to route it to the button object.
  WPARAM wParam = MAKEWPARAM(button.GetWindowID(), BN_CLICKED);
  LRESULT answer = SendMessageA(parent.GetHandle(), WM_COMMAND, wParam,
                                reinterpret_cast<LPARAM>(button.GetHandle()));
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(recorder.Count(ClickEvent), 1);
  EXPECT_EQ(sender, &button);
}

// Real clicks of the mouse on each kind of button: the button's own notification reaches
// its ClickEvent, and the automatic kinds change their check as the click does.
TEST(ButtonSerial, ClickOnARealButtonReachesItsClickEvent) {
  WWindow parent;
  // Real mouse input goes to what is on the screen, so this parent must be shown, unlike those of
  // the other button tests.
  ASSERT_TRUE(ctltest::MakeShown(parent));
  WCommandButton push;
  WCheckBox check;
  WOptionButton option;
  // A push button has no check state and stays unchecked. A check box toggles, so two clicks bring
  // it back to unchecked. An option button stays checked, since clicking it again does not clear
  // it.
  struct Case {
    WButton* button;
    const char* text;
    WButtonState afterFirst;   // BM_GETCHECK after one click
    WButtonState afterSecond;  // and after another
  } cases[] = {{&push, "Press", WBSUnchecked, WBSUnchecked},
               {&check, "Check", WBSChecked, WBSUnchecked},
               {&option, "Option", WBSChecked, WBSChecked}};
  int y = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(c.button->Create(&parent, Rect(10, y, 100, 24), c.text));
    // The buttons are 24 high and stay in place after their round; steps of 40 keep them from
    // covering one another, so a click lands on the intended one.
    y += 40;
    HWND handle = c.button->GetHandle();
    Recorder recorder;
    WObject* sender = nullptr;
    recorder.Listen(*c.button, ClickEvent, [&](WEventData* data) {
      sender = data->sender;
      return true;
    });
    RECT client;
    GetClientRect(handle, &client);
    ASSERT_TRUE(inputtest::ClickAt(handle, inputtest::Middle(client)));
    // The click arrives through the message queue, so messages must be pumped until the event has
    // come. The 5000 caps the wait, and a lost click fails here instead of hanging.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(ClickEvent) == 1; }, 5000));
    EXPECT_EQ(sender, c.button);
    EXPECT_EQ(SendMessageA(handle, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.afterFirst));
    // Well after the first, so that the system sees no double click.
    vxtest::PumpUntil([] { return false; }, GetDoubleClickTime() + 100);
    ASSERT_TRUE(inputtest::ClickAt(handle, inputtest::Middle(client)));
    ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(ClickEvent) == 2; }, 5000));
    EXPECT_EQ(SendMessageA(handle, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.afterSecond));
    EXPECT_EQ(recorder.Count(DoubleClickEvent), 0);
  }
}

// A push button that asks for notifications reports a real double click as such.
TEST(ButtonSerial, ARealDoubleClickReachesDoubleClickEvent) {
  WWindow parent;
  ASSERT_TRUE(ctltest::MakeShown(parent));
  WCommandButton button;
  // Without BS_NOTIFY a push button does not send BN_DOUBLECLICKED, and DoubleClickEvent would
  // have nothing to come from.
  ASSERT_TRUE(button.Create(&parent, Rect(10, 10, 100, 24), "Twice",
                            WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_NOTIFY, 0));
  Recorder recorder;
  recorder.Listen(button, ClickEvent);
  recorder.Listen(button, DoubleClickEvent, Recorder::Answer(true));
  RECT client;
  GetClientRect(button.GetHandle(), &client);
  ASSERT_TRUE(inputtest::ClickAt(button.GetHandle(), inputtest::Middle(client)));
  // The second click follows at the same point without a pause, so the system takes the pair for a
  // double click.
  ASSERT_TRUE(inputtest::ClickAt(button.GetHandle(), inputtest::Middle(client)));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(DoubleClickEvent) == 1; }, 5000));
  // The first click has to arrive as an ordinary ClickEvent. A lower bound is used, so the test
  // does not settle whether the second click adds another.
  EXPECT_GE(recorder.Count(ClickEvent), 1);
}

TEST(Button, DragsNeverStartWithTheLeftButton) {
  WCommandButton button;
  // The left button, value 1, is what presses the control, so a drag must not claim it; 2 and 16
  // may start one.
  EXPECT_FALSE(button.WantsDragMessage(1));
  EXPECT_TRUE(button.WantsDragMessage(2));
  EXPECT_TRUE(button.WantsDragMessage(16));
}

TEST(Button, DefaultRoleOnAPlainParent) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WCommandButton button;
  ASSERT_TRUE(button.Create(&parent, Rect(10, 10, 80, 24), "OK"));
  HWND handle = button.GetHandle();
  // The parent is no dialog and keeps no default ID, but the button still changes its own type
  // between BS_DEFPUSHBUTTON and BS_PUSHBUTTON.
  EXPECT_TRUE(button.SetDefault(true));
  EXPECT_EQ(GetWindowLongA(handle, GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
  EXPECT_TRUE(button.SetDefault(false));
  EXPECT_EQ(GetWindowLongA(handle, GWL_STYLE) & 0xF, BS_PUSHBUTTON);
  // The cancel role exists only on a modeless dialog.
  EXPECT_FALSE(button.SetCancel(true));
  // Giving the role up fails just as taking it does: what decides is the kind of parent, not the
  // direction of the change.
  EXPECT_FALSE(button.SetCancel(false));
  // Without a window or a parent nothing fails.
  WCommandButton loose;
  EXPECT_TRUE(loose.SetDefault(true));
  EXPECT_FALSE(loose.SetCancel(true));
}

namespace {

// A dialog procedure answers nonzero for a message it has handled and zero to leave it to the
// system's own processing. Nonzero for WM_INITDIALOG lets the system place the focus.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

// A system dialog box without items, hidden.
HWND MakeSystemDialog() {
  // Three words follow the header of a dialog template: menu, window class and title. Zero in each
  // means no menu, the standard dialog class and an empty title. The header's item count also
  // stays zero. The template has to start on a 4-byte boundary, hence the alignment.
  struct {
    DLGTEMPLATE header;
    WORD menu, windowClass, title;
  } __attribute__((aligned(4))) dialog = {};
  dialog.header.style = WS_POPUP | WS_CAPTION;
  dialog.header.cx = 100;
  dialog.header.cy = 60;
  // CreateDialogIndirectParamA makes a modeless dialog and returns its handle at once, so no
  // message loop has to run for it.
  return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), &dialog.header, nullptr,
                                    PlainDialogProc, 0);
}

}  // namespace

TEST(Button, DefaultRoleSetsAndResetsTheParentsDefaultId) {
  HWND dialog = MakeSystemDialog();
  ASSERT_NE(dialog, nullptr);
  WWindow parent;
  // A plain WWindow is attached to the system dialog, so the default ID messages are answered by a
  // real dialog while the library sees no dialog class of its own.
  ASSERT_TRUE(parent.AttachToWindow(dialog, true, true));
  WCommandButton button;
  // Set before Create, since the native window gets its ID when it is made; the assertion below
  // confirms that it did.
  button.SetWindowID(321);
  ASSERT_TRUE(button.Create(&parent, Rect(10, 10, 80, 24), "Go"));
  ASSERT_EQ(GetDlgCtrlID(button.GetHandle()), 321);
  EXPECT_TRUE(button.SetDefault(true));
  // The reply holds the ID in its low word and DC_HASDEFID in its high word, so both are compared
  // in one step.
  EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(321, DC_HASDEFID));
  EXPECT_TRUE(button.SetDefault(false));
  // Giving the role up does not leave the dialog without a default: the ID goes back to IDOK.
  EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
  // A system dialog is no modeless dialog of the library.
  EXPECT_FALSE(button.SetCancel(true));
}

TEST(Button, RolesOnAModelessDialog) {
  WModelessDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr, Rect(0, 0, 200, 120), "roles", WS_POPUP | WS_CAPTION, 0));
  WCommandButton ok, cancel, other;
  // Just this button needs a known ID, because the test compares it with the dialog's default ID;
  // the cancel role is checked by object.
  ok.SetWindowID(501);
  ASSERT_TRUE(ok.Create(&dialog, Rect(5, 5, 60, 20), "OK"));
  ASSERT_TRUE(cancel.Create(&dialog, Rect(5, 30, 60, 20), "Cancel"));
  ASSERT_TRUE(other.Create(&dialog, Rect(5, 55, 60, 20), "Other"));

  EXPECT_TRUE(ok.SetDefault(true));
  // Taking the role has two effects that must agree: the dialog object remembers the button, and
  // the native dialog gets its ID as the default. Giving it up undoes both, to null and IDOK.
  EXPECT_EQ(dialog.GetOKButton(), &ok);
  EXPECT_EQ(SendMessageA(dialog.GetHandle(), DM_GETDEFID, 0, 0), MAKELRESULT(501, DC_HASDEFID));
  EXPECT_TRUE(ok.SetDefault(false));
  EXPECT_EQ(dialog.GetOKButton(), nullptr);
  EXPECT_EQ(SendMessageA(dialog.GetHandle(), DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));

  EXPECT_TRUE(cancel.SetCancel(true));
  EXPECT_EQ(dialog.GetCancelButton(), &cancel);
  // Giving up a role that another button holds leaves that button in it.
  EXPECT_TRUE(other.SetCancel(false));
  EXPECT_EQ(dialog.GetCancelButton(), &cancel);
  // The dialog holds one cancel button at a time, so a new one simply takes the place of the old,
  // which need not give up first.
  EXPECT_TRUE(other.SetCancel(true));
  EXPECT_EQ(dialog.GetCancelButton(), &other);
  // The former holder gives up a role it has already lost; the call succeeds but must not clear
  // the new holder. The same call from the real holder then leaves null.
  EXPECT_TRUE(cancel.SetCancel(false));
  EXPECT_EQ(dialog.GetCancelButton(), &other);
  EXPECT_TRUE(other.SetCancel(false));
  EXPECT_EQ(dialog.GetCancelButton(), nullptr);
}
