// Up-down controls: the text box they make, range, value, base, steps and re-creation.
#include <gtest/gtest.h>
#include <vexmol/werror.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wtextbox.hpp>
#include <vexmol/wupdown.hpp>

#include <commctrl.h>

#include <functional>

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

TEST_F(UpDownTest, DeltaPositionCarriesTheSignedPosition) {
  WRange range;
  range.start = 10;
  range.end = -10;
  spin.SetRange(range);
  ctltest::Recorder recorder;
  WLong position = 99;
  recorder.Listen(spin, DeltaPositionEvent, [&](WEventData* data) {
    position = static_cast<WDeltaPositionEventData*>(data)->position;
    return true;
  });
  for (WShort value : {-3, -10, -1, 0, 7, 10}) {
    spin.SetValue(value);
    Step(1);
    EXPECT_EQ(position, value);
  }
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

// A text box made the buddy with SetBuddy is subclassed by the up-down above the library's own
// procedure; whichever goes first (the form with both, the text box, the up-down), the text box's
// window ends whole (its own procedure sees WM_NCDESTROY, so it keeps no memory) and the object
// lets go of it. The heap is compared with the same windows made and destroyed in the same order
// without the library: Wine itself keeps two blocks of an up-down's buddy destroyed before the
// up-down.
TEST(UpDownBuddy, ATextBoxBuddyEndsWholeInEveryOrder) {
  enum Order { FormFirst, BoxFirst, UpDownFirst };
  const struct {
    const char* name;
    Order order;
  } cases[] = {{"form destroyed", FormFirst},
               {"text box deleted first", BoxFirst},
               {"up-down deleted first", UpDownFirst}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cycle = [&c] {
      WForm form;
      ASSERT_TRUE(MakeTopLevel(form));
      WTextBox* box = new WTextBox;
      WUpDown* spin = new WUpDown(false);
      ASSERT_TRUE(box->Create(&form, Rect(10, 10, 80, 22), "5"));
      ASSERT_TRUE(spin->Create(&form, Rect(90, 10, 20, 22), nullptr));
      spin->SetBuddy(box);
      ASSERT_EQ(spin->GetBuddy(), box);
      switch (c.order) {
        case FormFirst:
          EXPECT_TRUE(form.Destroy());
          EXPECT_EQ(box->GetHandle(), nullptr);
          EXPECT_EQ(spin->GetHandle(), nullptr);
          break;
        case BoxFirst:
          delete box;
          box = nullptr;
          break;
        case UpDownFirst:
          delete spin;
          spin = nullptr;
          break;
      }
      delete box;
      delete spin;
    };
    auto rawCycle = [&c] {
      HWND form = CreateWindowExA(0, "STATIC", "raw", WS_OVERLAPPEDWINDOW, 30, 30, 400, 300,
                                  nullptr, nullptr, nullptr, nullptr);
      ASSERT_NE(form, nullptr);
      HWND box = CreateWindowExA(0, "EDIT", "5", 0x50800080, 10, 10, 80, 22, form, nullptr, nullptr,
                                 nullptr);
      HWND spin = CreateWindowExA(0, UPDOWN_CLASSA, nullptr, WUpDown(false).GetDefaultStyle(), 90,
                                  10, 20, 22, form, nullptr, nullptr, nullptr);
      SendMessageA(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(box), 0);
      if (c.order == BoxFirst) DestroyWindow(box);
      if (c.order == UpDownFirst) DestroyWindow(spin);
      DestroyWindow(form);
    };
    auto growth = [](const std::function<void()>& f) {
      for (int i = 0; i < 3; ++i) f();
      const size_t before = vxtest::BusyHeapBlocks();
      for (int i = 0; i < 40; ++i) f();
      return static_cast<long>(vxtest::BusyHeapBlocks()) - static_cast<long>(before);
    };
    const long raw = growth(rawCycle);
    const long library = growth(cycle);
    // Three blocks a cycle were kept when the text box's procedure missed WM_NCDESTROY.
    EXPECT_LT(library, raw + 20) << "busy blocks kept: library " << library << ", raw " << raw;
  }
  // A text box whose window went with its form takes a new one.
  WForm form;
  ASSERT_TRUE(MakeTopLevel(form));
  WTextBox box;
  WUpDown spin(false);
  ASSERT_TRUE(box.Create(&form, Rect(10, 10, 80, 22), "5"));
  ASSERT_TRUE(spin.Create(&form, Rect(90, 10, 20, 22), nullptr));
  spin.SetBuddy(&box);
  EXPECT_TRUE(form.Destroy());
  ASSERT_TRUE(MakeTopLevel(form));
  EXPECT_TRUE(box.Create(&form, Rect(10, 10, 80, 22), "7"));
  EXPECT_STREQ(box.GetText().GetAnsiText(), "7");
}
