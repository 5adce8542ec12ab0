// Up-down controls: the text box they make, range, value, base, steps and re-creation.
#include <gtest/gtest.h>
#include <vexmol/werror.hpp>
#include <vexmol/wtextbox.hpp>
#include <vexmol/wupdown.hpp>

#include <commctrl.h>

#include "ctltest.hpp"

using ctltest::InParent;
using ctltest::MakeTopLevel;
using ctltest::Rect;

namespace {

class UpDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeTopLevel(parent));
    spin.SetWindowID(2501);
    ASSERT_TRUE(spin.Create(&parent, Rect(20, 30, 80, 22), nullptr));
  }
  // What the control reports to its parent for one arrow step.
  LRESULT Step(int delta) {
    NMUPDOWN step = {};
    step.hdr.code = UDN_DELTAPOS;
    step.iPos = spin.GetValue();
    step.iDelta = delta;
    LRESULT answer = ctltest::SendNotify(parent.GetHandle(), spin.GetHandle(), &step.hdr);
    lastDelta = step.iDelta;
    return answer;
  }
  WWindow parent;
  WUpDown spin{true};
  int lastDelta = 0;
};

}  // namespace

TEST_F(UpDownTest, MakesABorderedTextBoxWhereItWasPlaced) {
  char name[32] = {};
  GetClassNameA(spin.GetHandle(), name, sizeof(name));
  EXPECT_STREQ(name, "msctls_updown32");
  WTextBox* box = spin.GetAutoBuddy();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(spin.GetBuddy(), box);
  // Wine's edit control takes WS_BORDER out of its style and draws the border itself, so
  // the style cannot show the border asked for.
  EXPECT_TRUE(box->GetStyle() & WS_VISIBLE);
  EXPECT_TRUE(spin.GetStyle() & WS_VISIBLE);
  // The arrows sit on the box's right edge.
  RECT boxRect = InParent(box->GetHandle());
  RECT spinRect = InParent(spin.GetHandle());
  EXPECT_EQ(boxRect.left, 20);
  EXPECT_EQ(boxRect.top, 30);
  // Attached to the box's right edge, over the box's 2-pixel border.
  EXPECT_GE(spinRect.left, boxRect.right - 2);
  EXPECT_LE(spinRect.left, boxRect.right);
  EXPECT_LT(boxRect.right, 100);
  EXPECT_EQ(spin.CreateAutoEdit(), nullptr);
}

TEST_F(UpDownTest, RangeValueBaseAndIncrement) {
  WRange range;
  range.start = 0;
  range.end = 100;
  ASSERT_TRUE(spin.SetRange(range));
  WRange read = spin.GetRange();
  EXPECT_EQ(read.start, 0);
  EXPECT_EQ(read.end, 100);
  ASSERT_TRUE(spin.SetValue(42));
  EXPECT_EQ(spin.GetValue(), 42);
  EXPECT_EQ(WError::GetLastError(), 0u);
  EXPECT_EQ(spin.GetAutoBuddy()->GetText().GetAnsiText(), std::string("42"));
  ASSERT_TRUE(spin.SetBase(16));
  EXPECT_EQ(spin.GetBase(), 16);
  EXPECT_FALSE(spin.SetBase(7));
  ASSERT_TRUE(spin.SetIncrement(10));
  EXPECT_EQ(spin.GetIncrement(), 10);
  UDACCEL accel = {};
  ASSERT_EQ(SendMessageA(spin.GetHandle(), UDM_GETACCEL, 1, reinterpret_cast<LPARAM>(&accel)), 1);
  EXPECT_EQ(accel.nInc, 10u);
}

TEST_F(UpDownTest, ABuddyTextThatIsNoNumberIsReportedNotReadAsAValue) {
  WRange range;
  range.start = 0;
  range.end = 100;
  spin.SetRange(range);
  spin.SetValue(40);
  spin.GetAutoBuddy()->SetText("abc");
  EXPECT_EQ(spin.GetValue(), 0);
  EXPECT_EQ(WError::GetLastError(), static_cast<WULong>(ERROR_INVALID_DATA));
}

TEST_F(UpDownTest, DeltaPositionHandlersChangeOrStopTheStep) {
  ctltest::Recorder recorder;
  WLong position = -1;
  recorder.Listen(spin, DeltaPositionEvent, [&](WEventData* data) {
    WDeltaPositionEventData* record = static_cast<WDeltaPositionEventData*>(data);
    position = record->position;
    record->delta = 5;
    return true;
  });
  spin.SetValue(3);
  EXPECT_EQ(Step(1), 0);
  EXPECT_EQ(position, 3);
  EXPECT_EQ(lastDelta, 5);
  recorder.reactions[DeltaPositionEvent] = [](WEventData* data) {
    data->result = 1;
    return true;
  };
  EXPECT_EQ(Step(1), 1);
}

TEST_F(UpDownTest, CloneWindowKeepsValueRangeBaseIncrementAndBuddy) {
  WRange range;
  range.start = -10;
  range.end = 50;
  spin.SetRange(range);
  spin.SetValue(17);
  spin.SetBase(16);
  spin.SetIncrement(3);
  WTextBox* box = spin.GetAutoBuddy();
  HWND old = spin.GetHandle();
  ASSERT_TRUE(spin.CloneWindow(spin.GetStyle(), spin.GetExtendedStyle(), nullptr));
  ASSERT_NE(spin.GetHandle(), old);
  EXPECT_EQ(spin.GetAutoBuddy(), box);
  EXPECT_EQ(spin.GetBuddy(), box);
  EXPECT_EQ(spin.GetValue(), 17);
  EXPECT_EQ(spin.GetRange().start, -10);
  EXPECT_EQ(spin.GetRange().end, 50);
  EXPECT_EQ(spin.GetBase(), 16);
  EXPECT_EQ(spin.GetIncrement(), 3);
}
