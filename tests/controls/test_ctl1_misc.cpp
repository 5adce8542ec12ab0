// Frames and group boxes, the progress bar and the hot key.
#include <gtest/gtest.h>
#include <vexmol/whotkey.hpp>
#include <vexmol/wlabel.hpp>
#include <vexmol/wprogress.hpp>

#include <commctrl.h>

#include "ctl1test.hpp"

using ctltest::MakeTopLevel;
using ctltest::Recorder;
using ctltest::Rect;

namespace {

// Hands the base class the address of its own flag, so a test can see whether DDxOut found a bound
// variable that differed from the bar's position. The flag is public because the test also has to
// lower it between two calls.
class FlaggedProgress : public WProgressBar {
 public:
  FlaggedProgress() { _ddxModified = &modified; }
  WBool modified = false;
};

// Records the commands its children send.
class CommandParent : public WWindow {
 public:
  // The high word of wParam is the notification code. It is stored before the base class sees the
  // message, so a command counts here even if the base handles it.
  WBool ProcessMessage(const WMessage& message, WLong& result) override {
    if (message.message == WM_COMMAND) codes.push_back(HIWORD(message.wParam));
    return WWindow::ProcessMessage(message, result);
  }
  std::vector<WUInt> codes;
};

}  // namespace

// Checks both halves of a click on a static: the notification still reaches the parent window,
// while the wrapper object raises no ClickEvent. The group box is tested by calling its command
// handler directly.
TEST(Statics, FramesAndGroupBoxesRaiseNoEventsOfTheirOwn) {
  CommandParent parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WFrame frame;
  WGroupBox group;
  EXPECT_EQ(frame.GetStyle(), static_cast<WStyle>(0x50000112));
  EXPECT_EQ(group.GetStyle(), static_cast<WStyle>(0x50000007));
  EXPECT_FALSE(group.IsDerivedFrom("WButton"));
  EXPECT_TRUE(frame.IsDerivedFrom("WStatic"));
  ASSERT_TRUE(frame.Create(&parent, Rect(10, 10, 100, 60), ""));
  ASSERT_TRUE(group.Create(&parent, Rect(120, 10, 100, 60), "group"));
  // The window class is the system's Button although the wrapper is not derived from WButton, so
  // code that tells the two apart by window class would take a group box for a button.
  char name[16] = {};
  GetClassNameA(group.GetHandle(), name, sizeof(name));
  EXPECT_STREQ(name, "Button");
  Recorder events;
  events.Listen(frame, ClickEvent, Recorder::Answer(true));
  events.Listen(group, ClickEvent, Recorder::Answer(true));
  // A click on the frame reaches the parent as STN_CLICKED and raises nothing.
  SendMessageA(frame.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(frame.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_FALSE(parent.codes.empty());
  EXPECT_EQ(parent.codes.back(), static_cast<WUInt>(STN_CLICKED));
  // The 9 is a marker: it must still be there afterwards, which shows that an unhandled command
  // leaves the caller's result alone.
  WLong result = 9;
  EXPECT_FALSE(group.ProcessCommand(group.GetWindowID(), BN_CLICKED, 0, result));
  EXPECT_EQ(events.ids.size(), 0u);
  EXPECT_EQ(result, 9);
}

TEST(ProgressBar, KeptRangeStepAndPosition) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WProgressBar bar;
  EXPECT_EQ(bar.GetRange().start, 0);
  EXPECT_EQ(bar.GetRange().end, 100);
  EXPECT_EQ(bar.GetStep(), 10);
  EXPECT_EQ(bar.GetPosition(), 0);
  // Without a window the fields change and the control's answers are 0.
  WRange range;
  // The ends are given in reverse on purpose: 100 and 20 must be kept as minimum 20 and maximum
  // 100.
  range.start = 100;
  range.end = 20;
  EXPECT_FALSE(bar.SetRange(range));
  EXPECT_EQ(bar.GetMinimum(), 20);
  EXPECT_EQ(bar.GetMaximum(), 100);
  EXPECT_TRUE(bar.SetPosition(5));  // the kept position was 0
  // The kept position is 5 by now, so the windowless answer of 0 no longer matches it and the call
  // returns false.
  EXPECT_FALSE(bar.SetPosition(6));

  ASSERT_TRUE(bar.Create(&parent, Rect(10, 10, 200, 20), nullptr));
  char name[32] = {};
  GetClassNameA(bar.GetHandle(), name, sizeof(name));
  EXPECT_STREQ(name, PROGRESS_CLASSA);
  range.start = 0;
  range.end = 100;
  EXPECT_TRUE(bar.SetRange(range));
  bar.SetStep(30);
  bar.SetPosition(0);
  // Increment(0) moves by the kept step of 30. After 90 the next step would give 120, past the
  // maximum of 100, and the position starts again at 0. Both the object's position and the
  // control's own are compared, so the two cannot drift apart unnoticed.
  for (WUShort expected : {30, 60, 90, 0}) {
    bar.Increment(0);
    EXPECT_EQ(bar.GetPosition(), expected);
    EXPECT_EQ(SendMessageA(bar.GetHandle(), PBM_GETPOS, 0, 0), expected);
  }
  EXPECT_EQ(bar.Increment(5), 0);  // the previous position
  EXPECT_EQ(bar.GetPosition(), 5);
  EXPECT_EQ(bar.GetStep(), 30);
  EXPECT_TRUE(bar.SetMinimum(200));  // above the maximum: the ends swap
  EXPECT_EQ(bar.GetMinimum(), 100);
  EXPECT_EQ(bar.GetMaximum(), 200);
  EXPECT_TRUE(bar.SetMaximum(300));
  EXPECT_EQ(bar.GetRange().end, 300);

  bar.SetPosition(150);
  HWND old = bar.GetHandle();
  // The new window must get the range 100 to 300 as well as the position: in a control's initial
  // range of 0 to 100, the position 150 would be cut to 100.
  ASSERT_TRUE(bar.CloneWindow(bar.GetStyle(), bar.GetExtendedStyle(), nullptr));
  EXPECT_NE(bar.GetHandle(), old);
  EXPECT_EQ(SendMessageA(bar.GetHandle(), PBM_GETPOS, 0, 0), 150);
  // With TRUE the message answers the low limit, with FALSE the high one.
  EXPECT_EQ(SendMessageA(bar.GetHandle(), PBM_GETRANGE, TRUE, 0), 100);
  EXPECT_EQ(SendMessageA(bar.GetHandle(), PBM_GETRANGE, FALSE, 0), 300);
  WLong result = 3;
  EXPECT_FALSE(bar.ProcessCommand(0, 0, 0, result));
  WProgressBar windowless;
  EXPECT_FALSE(windowless.CloneWindow(windowless.GetStyle(), 0, nullptr));
}

TEST(ProgressBar, DataExchangeOfPositionAndRange) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  FlaggedProgress bar;
  ASSERT_TRUE(bar.Create(&parent, Rect(10, 10, 200, 20), nullptr));
  EXPECT_TRUE(bar.DDxIn());  // nothing bound
  WUShort position = 40;
  WProgressBarDDxDataStruct record;
  record.position = 10;
  record.range.start = 0;
  record.range.end = 50;
  // The two calls bind different variable types and do not replace each other; DDxIn and DDxOut
  // then serve both.
  EXPECT_TRUE(bar.SetDDxDataSource(&record));
  EXPECT_TRUE(bar.SetDDxDataSource(&position));
  EXPECT_TRUE(bar.DDxIn());
  EXPECT_EQ(bar.GetMaximum(), 50);
  EXPECT_EQ(bar.GetPosition(), 40);  // the record first, then the position variable
  EXPECT_TRUE(bar.DDxOut());
  EXPECT_EQ(position, 40);
  EXPECT_EQ(record.position, 40);  // both variables get the position
  // The record went from 10 to 40, which raised the flag; the position variable already held 40.
  EXPECT_TRUE(bar.modified);
  bar.modified = false;
  // Both variables hold 40 now, so nothing is changed and the flag must stay down.
  EXPECT_TRUE(bar.DDxOut());
  EXPECT_FALSE(bar.modified);
}

TEST(HotKey, SetAndReadBackAcrossReCreation) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WHotKey key;
  EXPECT_EQ(key.GetStyle(), static_cast<WStyle>(0x50000000));
  ASSERT_TRUE(key.Create(&parent, Rect(10, 10, 150, 22), nullptr));
  WHotKeyInfo info;
  info.modifiers = 6;
  info.key = 'Q';
  EXPECT_TRUE(key.SetHotKey(info));
  // The control packs the key into the low byte and the modifiers into the high byte; the 6 set
  // above is Ctrl and Alt together.
  EXPECT_EQ(SendMessageA(key.GetHandle(), HKM_GETHOTKEY, 0, 0),
            MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT));
  ASSERT_TRUE(key.CloneWindow(key.GetStyle(), key.GetExtendedStyle(), nullptr));
  WHotKeyInfo back = key.GetHotKey();
  EXPECT_EQ(back.modifiers, 6u);
  EXPECT_EQ(back.key, static_cast<WULong>('Q'));
  // The extended-key flag is not a modifier.
  SendMessageA(key.GetHandle(), HKM_SETHOTKEY, MAKEWORD(VK_PRIOR, HOTKEYF_EXT | HOTKEYF_SHIFT), 0);
  back = key.GetHotKey();
  EXPECT_EQ(back.modifiers, 1u);
  EXPECT_EQ(back.key, static_cast<WULong>(VK_PRIOR));
}

TEST(HotKeySerial, TheCombinationTheUserTyped) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  ShowWindow(parent.GetHandle(), SW_SHOW);
  SetForegroundWindow(parent.GetHandle());
  WHotKey key;
  ASSERT_TRUE(key.Create(&parent, Rect(10, 10, 150, 22), nullptr));
  SetFocus(key.GetHandle());
  // Typed keys go to whichever window has the focus, so typing must wait until the control has it.
  ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == key.GetHandle(); }, 5000));
  ctl1test::Type('Q', {VK_CONTROL, VK_MENU});
  EXPECT_TRUE(vxtest::PumpUntil([&] { return key.GetHotKey().key == 'Q'; }, 5000));
  WHotKeyInfo typed = key.GetHotKey();
  EXPECT_EQ(typed.modifiers, 6u);
  EXPECT_EQ(typed.key, 0x51u);
}
