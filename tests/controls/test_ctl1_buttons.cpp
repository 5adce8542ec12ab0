// Push buttons, check boxes and option buttons: roles on a dialog with real Enter and Esc,
// sizing to the text, states across re-creation, groups with real arrow keys, and DDx.
#include <gtest/gtest.h>
#include <vexmol/wbutton.hpp>
#include <vexmol/wcheckbox.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wresid.hpp>

#include <commctrl.h>

#include "ctl1test.hpp"

using ctltest::InParent;
using ctltest::MakeTopLevel;
using ctltest::Recorder;
using ctltest::Rect;
using ctltest::TextExtent;

using OptionDialog = ctl1test::ItemsDialogTest;

namespace {

// Counts the auto-size calls the button receives.
template <class Base>
class CountingSize : public Base {
 public:
  // AutoSize is virtual, so calls the library makes from inside SetAutoSize and SetText arrive
  // here too. The base still does the sizing and its result is passed on.
  WBool AutoSize() override {
    ++calls;
    return Base::AutoSize();
  }
  int calls = 0;
};

// Points the DDx-modified flag at a flag of its own.
template <class Base>
class Flagged : public Base {
 public:
  // The member belongs to a base that depends on the template parameter, so it is found only
  // through this->. Binding in the constructor means DDxOut has a flag to write from the start.
  Flagged() { this->_ddxModified = &modified; }
  WBool modified = false;
};

}  // namespace

// ---- push buttons ------------------------------------------------------------------------

TEST(ButtonRolesSerial, EnterAndEscapeReachTheDefaultAndCancelButtons) {
  vxtest::ExpectDialogs expect;
  WModelessDialog dialog;
  ASSERT_TRUE(dialog.LoadWindow(nullptr, WResourceID(ctl1test::kItemsDialog), nullptr));
  HWND box = dialog.GetHandle();
  WCommandButton ok, cancel, other;
  ASSERT_TRUE(ok.LoadWindow(&dialog, WResourceID(IDOK), nullptr));
  ASSERT_TRUE(cancel.LoadWindow(&dialog, WResourceID(IDCANCEL), nullptr));
  ASSERT_TRUE(other.LoadWindow(&dialog, WResourceID(1011), nullptr));
  Recorder okClicks, cancelClicks, otherClicks, dialogEvents;
  okClicks.Listen(ok, ClickEvent, Recorder::Answer(true));
  cancelClicks.Listen(cancel, ClickEvent, Recorder::Answer(true));
  otherClicks.Listen(other, ClickEvent, Recorder::Answer(true));
  // The dialog's own events are recorded only to show that they stay silent while the buttons take
  // Enter and Esc.
  dialogEvents.Listen(dialog, OKEvent, Recorder::Answer(true));
  dialogEvents.Listen(dialog, CancelEvent, Recorder::Answer(true));
  EXPECT_TRUE(ok.SetDefault(true));
  EXPECT_TRUE(cancel.SetCancel(true));
  EXPECT_TRUE(ok.GetDefault());
  EXPECT_TRUE(cancel.GetCancel());

  ShowWindow(box, SW_SHOW);
  SetForegroundWindow(box);
  // The focus is put on an edit field because a push button with the focus would answer Enter
  // itself, and the default role would go untested.
  HWND edit = GetDlgItem(box, 1010);
  SetFocus(edit);
  // Typed keys go to the window that has the focus, so the test stops here if the edit field never
  // gets it.
  ASSERT_TRUE(ctl1test::LibraryPumpUntil([&] { return GetFocus() == edit; }));

  ctl1test::Type(VK_RETURN);
  EXPECT_TRUE(ctl1test::LibraryPumpUntil([&] { return okClicks.Count(ClickEvent) == 1; }));
  ctl1test::Type(VK_ESCAPE);
  EXPECT_TRUE(ctl1test::LibraryPumpUntil([&] { return cancelClicks.Count(ClickEvent) == 1; }));
  // The buttons took the commands: the dialog's own events never ran.
  EXPECT_EQ(dialogEvents.ids.size(), 0u);

  // Another default button gets Enter; the old one lost the role.
  EXPECT_TRUE(other.SetDefault(true));
  // The role is taken from the first button and then given to the other one again. The order
  // matters: the last call must be the one that sets a default, or the check of the dialog's id
  // below could find none.
  EXPECT_TRUE(ok.SetDefault(false) && other.SetDefault(true));
  // The answer to DM_GETDEFID carries the id in the low word and DC_HASDEFID in the high word,
  // hence MAKELRESULT(1011, DC_HASDEFID).
  EXPECT_EQ(SendMessageA(box, DM_GETDEFID, 0, 0), MAKELRESULT(1011, DC_HASDEFID));
  SetFocus(edit);
  ctl1test::Type(VK_RETURN);
  EXPECT_TRUE(ctl1test::LibraryPumpUntil([&] { return otherClicks.Count(ClickEvent) == 1; }));
  // The count of the old default button is still 1 from the first Enter, so the second Enter went
  // to the new one alone.
  EXPECT_EQ(okClicks.Count(ClickEvent), 1);
}

TEST(ButtonRoles, TheDefaultRoleSendsNoDialogMessageToOtherParents) {
  // On a status bar the dialog's default-id message number is SB_SETTEXTA.
  WControl::InitializeCommonControls();
  WWindow top;
  ASSERT_TRUE(MakeTopLevel(top));
  HWND status = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                top.GetHandle(), nullptr, nullptr, nullptr);
  ASSERT_NE(status, nullptr);
  // The numbers are the right edges of the parts: the first ends at 100, and -1 lets the second
  // run to the end of the bar.
  int parts[2] = {100, -1};
  SendMessageA(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  SendMessageA(status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("first"));
  SendMessageA(status, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("second"));
  WWindow bar;
  ASSERT_TRUE(bar.AttachToWindow(status, false, true));
  WCommandButton button;
  // Sent to a status bar, the default-id message would have its id read as a part number with
  // drawing flags. 256 is 0x100, whose low byte is 0, so the text of part 0 would be replaced. An
  // id with another low byte might name no part and leave no trace.
  button.SetWindowID(256);  // part 0 in the low byte
  ASSERT_TRUE(button.Create(&bar, Rect(120, 2, 40, 16), "b"));
  EXPECT_TRUE(button.SetDefault(true));
  EXPECT_TRUE(button.GetDefault());
  EXPECT_TRUE(button.SetDefault(false));
  char text[32] = {};
  // Both texts are read back after the role was set and cleared, so a message sent by either call
  // would show here.
  SendMessageA(status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "first");
  SendMessageA(status, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "second");
  // The status bar was made with the plain API and only attached, so the object lets go of it
  // before it is destroyed itself.
  bar.DetachFromWindow();
}

TEST(ButtonRoles, CancelRoleTakenByAnotherButtonClearsTheFlag) {
  WModelessDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr, Rect(0, 0, 200, 120), "roles", WS_POPUP | WS_CAPTION, 0));
  WCommandButton first, second;
  ASSERT_TRUE(first.Create(&dialog, Rect(5, 5, 60, 20), "1"));
  ASSERT_TRUE(second.Create(&dialog, Rect(5, 30, 60, 20), "2"));
  EXPECT_TRUE(first.SetCancel(true));
  // A dialog has one cancel button at a time. Giving the role to the second button must also clear
  // it on the first, although nothing is called on that object.
  EXPECT_TRUE(second.SetCancel(true));
  EXPECT_FALSE(first.GetCancel());
  EXPECT_TRUE(second.GetCancel());
  // Without a cancel button on the dialog the kept flag answers: it was cleared above.
  EXPECT_TRUE(second.SetCancel(false));
  EXPECT_FALSE(first.GetCancel());
  // Off a dialog, the flag is kept.
  WCommandButton loose;
  // The false answer does not mean that nothing was stored: without a dialog the call fails, but
  // the flag is set and read back.
  EXPECT_FALSE(loose.SetCancel(true));
  EXPECT_TRUE(loose.GetCancel());
}

TEST(ButtonSize, AutoSizeRunsOnceWhenSwitchedOnAndAtEachText) {
  CountingSize<WCommandButton> button;
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  ASSERT_TRUE(button.Create(&parent, Rect(10, 20, 10, 10), "x"));
  // Switching off what is already off must not size the button, so the count stays 0.
  EXPECT_TRUE(button.SetAutoSize(false));
  EXPECT_EQ(button.calls, 0);
  EXPECT_TRUE(button.SetAutoSize(true));
  // The second call changes nothing and must not size again; together the two calls add one. The
  // new text below then brings the count to 2.
  EXPECT_TRUE(button.SetAutoSize(true));
  EXPECT_EQ(button.calls, 1);
  EXPECT_TRUE(button.GetAutoSize());
  EXPECT_TRUE(button.SetText("longer"));
  EXPECT_EQ(button.calls, 2);
  // The base button has nothing to fit.
  WButton plain;
  EXPECT_FALSE(plain.AutoSize());
}

TEST(ButtonSize, ButtonsFitTheirTextAndKeepTheirCorner) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent, 600, 300));
  WCommandButton push;
  WCheckBox check;
  WOptionButton option;
  // The three kinds go through one loop as WButton pointers, so the virtual AutoSize of each class
  // is what gets tested.
  WButton* buttons[] = {&push, &check, &option};
  const char* shortText = "ab";
  const char* longText = "a much longer caption";
  for (WButton* button : buttons) {
    // A size of 5 by 5 is too small for either text, so the button has to grow. The corner (12,
    // 34) must come through both sizings unchanged.
    ASSERT_TRUE(button->Create(&parent, Rect(12, 34, 5, 5), shortText));
    HWND handle = button->GetHandle();
    ASSERT_TRUE(button->SetAutoSize(true));
    RECT small = InParent(handle);
    EXPECT_EQ(small.left, 12) << button->GetClassNameA();
    EXPECT_EQ(small.top, 34);
    // The comparison is strict because the button needs room beyond its bare text, for its border
    // or its mark.
    EXPECT_GT(small.right - small.left, TextExtent(handle, shortText).cx);
    EXPECT_GT(small.bottom - small.top, TextExtent(handle, shortText).cy);
    ASSERT_TRUE(button->SetText(longText));
    RECT large = InParent(handle);
    EXPECT_EQ(large.left, 12);
    EXPECT_EQ(large.top, 34);
    // The margin stays: the width grows by the text's growth (truncation aside).
    int growth = TextExtent(handle, longText).cx - TextExtent(handle, shortText).cx;
    // If the short text were 12 wide and the long one 110, the growth would be 98 and the button
    // would have to widen by 97 to 99.
    EXPECT_NEAR((large.right - large.left) - (small.right - small.left), growth, 1)
        << button->GetClassNameA();
    EXPECT_TRUE(GetWindowLongA(handle, GWL_STYLE) & WS_VISIBLE);  // shown again after the move
  }
  // A check mark is higher than a line of a small font: the box is at least as high as it.
  RECT r = InParent(check.GetHandle());
  EXPECT_GE(r.bottom - r.top, GetSystemMetrics(SM_CYMENUCHECK) / 2);
}

TEST(ButtonState, PressedStateSurvivesReCreationAndIsExchanged) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  Flagged<WCommandButton> button;
  // Re-creation needs an existing window to replace, so it answers false before Create.
  EXPECT_FALSE(button.CloneWindow(button.GetStyle(), 0, nullptr));  // no window yet
  ASSERT_TRUE(button.Create(&parent, Rect(10, 10, 80, 24), "press"));
  EXPECT_TRUE(button.SetPressed(true));
  EXPECT_TRUE(button.GetPressed());
  HWND old = button.GetHandle();
  // The pressed state lives in the window, and CloneWindow puts a new window in its place. The
  // changed handle proves the replacement, and the state must have been carried over.
  ASSERT_TRUE(button.CloneWindow(button.GetStyle(), button.GetExtendedStyle(), nullptr));
  EXPECT_NE(button.GetHandle(), old);
  EXPECT_TRUE(button.GetPressed());

  WBool pressed = false;
  EXPECT_TRUE(button.SetDDxDataSource(&pressed));
  // DDxIn copies the variable to the control: the button was pressed, the variable is false, so
  // the button is released.
  EXPECT_TRUE(button.DDxIn());
  EXPECT_FALSE(button.GetPressed());
  // DDxOut goes the other way, from control to variable. Both are false here, so the modified flag
  // stays unset; after SetPressed(true) they differ, and the variable and the flag both become
  // true.
  EXPECT_TRUE(button.DDxOut());
  EXPECT_FALSE(button.modified);
  button.SetPressed(true);
  EXPECT_TRUE(button.DDxOut());
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(button.modified);
  EXPECT_TRUE(button.SetDDxDataSource(static_cast<WBool*>(nullptr)));
  // With the source taken away there is nothing to copy, and DDxIn still answers true.
  EXPECT_TRUE(button.DDxIn());
}

// ---- check boxes -------------------------------------------------------------------------

TEST(CheckBox, ToggleFollowsTheButtonType) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  struct Case {
    WStyle type;
    WULong start;
    std::vector<WULong> steps;
  } cases[] = {{BS_AUTO3STATE, 0, {1, 2, 0}},
               {BS_3STATE, 0, {1, 2, 0}},
               {BS_AUTOCHECKBOX, 0, {1, 0}},
               {BS_AUTOCHECKBOX, 2, {1, 0}},
               {BS_CHECKBOX, 2, {1, 0}}};
  for (const Case& c : cases) {
    WCheckBox box;
    // The system keeps the indeterminate state only for a three-state box: the state is set
    // first, the type after.
    ASSERT_TRUE(box.Create(&parent, Rect(0, 0, 80, 20), "t", WS_CHILD | BS_AUTO3STATE, 0));
    EXPECT_TRUE(box.SetState(static_cast<WButtonState>(c.start)));
    // Only the style changes here, not the state. The assert that follows makes sure the start
    // value is still in place, since the expected steps depend on it.
    SetWindowLongA(box.GetHandle(), GWL_STYLE, WS_CHILD | c.type);
    ASSERT_EQ(box.GetState(), c.start);
    for (WULong expected : c.steps) {
      // The answer of Toggle is the new state; the window is asked as well, so the two cannot
      // drift apart.
      EXPECT_EQ(box.Toggle(), expected) << c.type << " from " << c.start;
      EXPECT_EQ(box.GetState(), expected);
    }
  }
}

TEST(CheckBox, StatesChecksAndReCreation) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WCheckBox box;
  // The value is WS_CHILD (0x40000000), WS_VISIBLE (0x10000000) and BS_AUTOCHECKBOX (3) together.
  EXPECT_EQ(box.GetStyle(), static_cast<WStyle>(0x50000003));
  EXPECT_FALSE(box.SetChecked(true));  // no window takes it
  ASSERT_TRUE(box.Create(&parent, Rect(0, 0, 80, 20), "t", WS_CHILD | BS_AUTO3STATE, 0));
  EXPECT_TRUE(box.SetState(WBSIndeterminate));
  // The indeterminate state does not count as checked; only GetState can tell it from an empty
  // box.
  EXPECT_FALSE(box.GetChecked());
  // The window is re-created once in the indeterminate and once in the checked state, so a
  // re-creation that kept only a yes or no would fail the first check.
  ASSERT_TRUE(box.CloneWindow(box.GetStyle(), 0, nullptr));
  EXPECT_EQ(box.GetState(), WBSIndeterminate);
  EXPECT_TRUE(box.SetChecked(true));
  EXPECT_TRUE(box.GetChecked());
  ASSERT_TRUE(box.CloneWindow(box.GetStyle(), 0, nullptr));
  EXPECT_EQ(box.GetState(), WBSChecked);
  // A click raises the button events of a check box too.
  Recorder clicks;
  clicks.Listen(box, ClickEvent, Recorder::Answer(true));
  SendMessageA(box.GetHandle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks.Count(ClickEvent), 1);
  EXPECT_EQ(box.GetState(), WBSIndeterminate);  // the automatic three-state cycle
}

TEST(CheckBox, DataExchangeOfStateAndCheck) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  Flagged<WCheckBox> box;
  ASSERT_TRUE(box.Create(&parent, Rect(0, 0, 80, 20), "t", WS_CHILD | BS_AUTO3STATE, 0));
  // The two variables disagree on purpose, because the result then shows the order. With the state
  // applied last the box would end indeterminate; it ends checked, so the check came second.
  unsigned long state = WBSIndeterminate;
  WBool checked = true;
  EXPECT_TRUE(box.DDxIn());  // nothing bound
  EXPECT_TRUE(box.SetDDxDataSource(&state));
  EXPECT_TRUE(box.SetDDxDataSource(&checked));
  // The state first, then the check.
  EXPECT_TRUE(box.DDxIn());
  EXPECT_EQ(box.GetState(), WBSChecked);
  // The box holds 1 while the state variable still holds 2, so this call writes 1 and sets the
  // modified flag.
  EXPECT_TRUE(box.DDxOut());
  EXPECT_EQ(state, static_cast<unsigned long>(WBSChecked));
  EXPECT_TRUE(box.modified);
  // The flag is cleared by hand so that the next call, which finds both variables up to date, can
  // be seen to leave it alone.
  box.modified = false;
  EXPECT_TRUE(box.DDxOut());
  EXPECT_FALSE(box.modified);
  // Now both variables must follow: the check goes from true to false and the state from 1 to 0.
  box.SetState(WBSUnchecked);
  EXPECT_TRUE(box.DDxOut());
  EXPECT_FALSE(checked);
  EXPECT_EQ(state, 0u);
  EXPECT_TRUE(box.modified);
  // Unbound data texts.
  EXPECT_STREQ(box.GetDataValueChecked().GetAnsiText(), "1");
  EXPECT_STREQ(box.GetDataValueUnchecked().GetAnsiText(), "0");
}

// ---- option buttons ----------------------------------------------------------------------

TEST_F(OptionDialog, CheckingAnOptionUnchecksTheOtherOptionsOfTheGroupOnly) {
  WOptionButton one, two, three;
  WCheckBox also;
  ASSERT_TRUE(one.LoadWindow(&dialog, WResourceID(1020), nullptr));
  ASSERT_TRUE(two.LoadWindow(&dialog, WResourceID(1021), nullptr));
  ASSERT_TRUE(three.LoadWindow(&dialog, WResourceID(1022), nullptr));
  ASSERT_TRUE(also.LoadWindow(&dialog, WResourceID(1023), nullptr));
  // The dialog starts with no option checked; the answers for that are a null pointer and the id
  // 0.
  EXPECT_EQ(one.WhichChecked(), nullptr);
  EXPECT_EQ(one.WhichCheckedID(), 0);
  also.SetChecked(true);
  // SetState touches only its own button, so two options of one group are now checked at once.
  // SetChecked with the group must clear both, not just the first one it meets.
  one.SetState(WBSChecked);
  two.SetState(WBSChecked);
  EXPECT_TRUE(three.SetChecked(true, true));
  EXPECT_FALSE(one.GetChecked());
  EXPECT_FALSE(two.GetChecked());
  EXPECT_TRUE(three.GetChecked());
  EXPECT_TRUE(also.GetChecked());  // a check box of the group is left alone
  EXPECT_EQ(one.WhichChecked(), &three);
  EXPECT_EQ(two.WhichCheckedID(), 1022);
  // The first and the third option are both checked after this call. The first is asked and names
  // itself, so a button's own check comes before those of the others.
  EXPECT_TRUE(one.SetChecked(true, false));  // without the group
  EXPECT_TRUE(three.GetChecked());
  EXPECT_EQ(one.WhichChecked(), &one);
  EXPECT_TRUE(one.SetChecked(false, true));  // unchecking touches no other member
  EXPECT_TRUE(three.GetChecked());
  // The system's check of an id range.
  EXPECT_TRUE(two.CheckGroup(1020, 1022));
  EXPECT_TRUE(two.GetChecked());
  EXPECT_FALSE(three.GetChecked());
  // Toggle touches only the button itself.
  EXPECT_EQ(three.Toggle(), WBSChecked);
  EXPECT_TRUE(two.GetChecked());
  // Re-creation: a checked member unchecks the rest again.
  ASSERT_TRUE(one.SetState(WBSChecked));
  ASSERT_TRUE(one.CloneWindow(one.GetStyle(), one.GetExtendedStyle(), nullptr));
  EXPECT_TRUE(one.GetChecked());
  EXPECT_FALSE(two.GetChecked());
  EXPECT_FALSE(three.GetChecked());
}

TEST_F(OptionDialog, OptionButtonsExchangeOneVariable) {
  Flagged<WOptionButton> buttons[3];
  // All three buttons share this variable, each with its own value 1, 2 or 3. With 2 in it, DDxIn
  // checks the second button and leaves the others empty.
  unsigned long choice = 2;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(buttons[i].LoadWindow(&dialog, WResourceID(1020 + i), nullptr));
    EXPECT_TRUE(buttons[i].SetDDxDataSource(&choice, static_cast<unsigned long>(i + 1)));
  }
  for (auto& b : buttons) EXPECT_TRUE(b.DDxIn());
  EXPECT_FALSE(buttons[0].GetChecked());
  EXPECT_TRUE(buttons[1].GetChecked());
  EXPECT_FALSE(buttons[2].GetChecked());
  for (auto& b : buttons) EXPECT_TRUE(b.DDxOut());
  EXPECT_EQ(choice, 2u);
  for (auto& b : buttons) EXPECT_FALSE(b.modified);
  // The user chooses the third.
  SendMessageA(buttons[2].GetHandle(), BM_CLICK, 0, 0);
  // The calls run in order. The second button has lost its check while the variable still holds
  // its value 2, so it reports a change; the third then writes 3. The first was unchecked before
  // and after and reports nothing.
  for (auto& b : buttons) EXPECT_TRUE(b.DDxOut());
  EXPECT_EQ(choice, 3u);
  EXPECT_TRUE(buttons[1].modified && buttons[2].modified);
  EXPECT_FALSE(buttons[0].modified);
}

TEST(OptionButton, WithoutAFormParentThereIsNoGroup) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WOptionButton a, b;
  // BS_RADIOBUTTON is the type that does not uncheck its neighbours by itself, so whatever happens
  // to the other button would be the library's doing.
  ASSERT_TRUE(a.Create(&parent, Rect(0, 0, 60, 20), "a", WS_CHILD | BS_RADIOBUTTON, 0));
  ASSERT_TRUE(b.Create(&parent, Rect(0, 30, 60, 20), "b", WS_CHILD | BS_RADIOBUTTON, 0));
  EXPECT_EQ(a.GetStyle() & 0xF, static_cast<WStyle>(BS_RADIOBUTTON));
  b.SetState(WBSChecked);
  EXPECT_TRUE(a.SetChecked(true, true));
  // The other button keeps its check although the group was asked for, because a plain parent
  // gives no group to walk.
  EXPECT_TRUE(b.GetChecked());
  EXPECT_EQ(a.WhichChecked(), &a);
  a.SetChecked(false, true);
  // The second button is still checked, but outside a form a button can answer only for itself.
  EXPECT_EQ(a.WhichChecked(), nullptr);
  WOptionButton loose;
  EXPECT_FALSE(loose.CheckGroup(1, 2));
  EXPECT_STREQ(loose.GetDataValueChecked().GetAnsiText(), "1");
}

// The system leaves disabled members out of the group walk, so from a disabled member the
// walk never returns to its start. Run in a child so that a walk that never ends fails the
// test instead of hanging it.
VXTEST_CHILD(GroupWalkFromADisabledOption) {
  // This body reports through its return value: 0 is success, and each other number stands for the
  // check that failed.
  WModelessDialog dialog;
  if (!dialog.LoadWindow(nullptr, WResourceID(ctl1test::kGroupDialog), nullptr)) return 1;
  WOptionButton buttons[4];
  for (int i = 0; i < 4; ++i)
    if (!buttons[i].LoadWindow(&dialog, WResourceID(1040 + i), nullptr)) return 2;
  // The walk below starts from this member, id 1041, which the system skips. A loop that waits to
  // meet its starting button again would not end.
  WOptionButton& disabled = buttons[1];
  buttons[0].SetState(WBSChecked);
  if (disabled.WhichChecked() != &buttons[0]) return 3;
  if (!disabled.SetChecked(true, true)) return 4;
  // Every other member is looked at, so a walk that stopped too early would be noticed on either
  // side of the disabled one.
  if (buttons[0].GetChecked() || buttons[2].GetChecked() || buttons[3].GetChecked()) return 5;
  if (disabled.WhichChecked() != &disabled) return 6;
  disabled.SetChecked(false, true);
  buttons[2].SetState(WBSChecked);
  if (disabled.WhichChecked() != &buttons[2]) return 7;
  buttons[2].SetState(WBSUnchecked);
  // With nothing checked there is no hit to end the search early. The walk has to go round the
  // whole group and notice by itself that it is done.
  if (disabled.WhichChecked() != nullptr) return 8;
  return 0;
}

TEST(OptionButton, GroupWalksFromADisabledMemberEnd) {
  // The child is found by its name, so the string must match the one given to VXTEST_CHILD above.
  // The limit of 30000 ends the wait for a walk that does not stop.
  EXPECT_EQ(vxtest::RunChild("GroupWalkFromADisabledOption", 30000), 0u);
}

TEST(OptionGroupSerial, ArrowKeysMoveTheCheckThroughTheGroup) {
  vxtest::ExpectDialogs expect;
  WModelessDialog dialog;
  ASSERT_TRUE(dialog.LoadWindow(nullptr, WResourceID(ctl1test::kItemsDialog), nullptr));
  HWND box = dialog.GetHandle();
  WOptionButton one, two, three;
  ASSERT_TRUE(one.LoadWindow(&dialog, WResourceID(1020), nullptr));
  ASSERT_TRUE(two.LoadWindow(&dialog, WResourceID(1021), nullptr));
  ASSERT_TRUE(three.LoadWindow(&dialog, WResourceID(1022), nullptr));
  WCheckBox also;  // a member without an object would end the group walk
  ASSERT_TRUE(also.LoadWindow(&dialog, WResourceID(1023), nullptr));
  Recorder clicks;
  clicks.Listen(two, ClickEvent);
  clicks.Listen(three, ClickEvent);
  // The arrow keys need a known start: the first option has both the check and, further down, the
  // focus.
  one.SetChecked(true, true);
  ShowWindow(box, SW_SHOW);
  SetForegroundWindow(box);
  SetFocus(one.GetHandle());
  ASSERT_TRUE(ctl1test::LibraryPumpUntil([&] { return GetFocus() == one.GetHandle(); }));
  ctl1test::Type(VK_DOWN);
  // The key is handled only while messages are pumped, so the test waits for its effect before it
  // looks at the group or types the next key.
  EXPECT_TRUE(ctl1test::LibraryPumpUntil([&] { return two.GetChecked(); }));
  EXPECT_EQ(one.WhichChecked(), &two);
  EXPECT_FALSE(one.GetChecked());
  ctl1test::Type(VK_DOWN);
  EXPECT_TRUE(ctl1test::LibraryPumpUntil([&] { return three.GetChecked(); }));
  EXPECT_EQ(two.WhichCheckedID(), 1022);
  // Two key presses must bring at least two click events; the exact number is left open.
  EXPECT_GE(clicks.Count(ClickEvent), 2);
}
