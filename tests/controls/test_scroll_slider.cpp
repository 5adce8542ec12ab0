// Scroll bars and sliders on a form: ranges, pages, ticks, the scroll events of every code that
// the form's scroll road hands them, positions past 16 bits, DDx and re-creation.
#include <gtest/gtest.h>
#include <vexmol/wform.hpp>
#include <vexmol/wscrollbar.hpp>
#include <vexmol/wslider.hpp>

#include <commctrl.h>

#include <algorithm>
#include <atomic>

#include "ctltest.hpp"
#include "input_support.hpp"

using ctltest::Rect;
using namespace inputtest;

namespace {

WRange Range(WLong start, WLong end) {
  WRange r;
  r.start = start;
  r.end = end;
  return r;
}

// A control whose DDx-modified flag points at a flag of the test.
template <class Control>
class Flagged : public Control {
 public:
  template <class... Args>
  explicit Flagged(Args... args) : Control(args...) {
    this->_ddxModified = &modified;
  }
  WBool modified = false;
};

// The scroll event's record as the handlers saw it; the reaction may change the position.
struct ScrollSpy : WObject {
  WBool Handle(WObject*, WEventData* data) {
    WScrollBarEventData* record = static_cast<WScrollBarEventData*>(data);
    ++calls;
    code = record->code;
    position = record->position;
    vertical = record->vertical;
    handle = record->controlHandle;
    if (newPosition >= 0) record->position = newPosition;
    return answer;
  }
  int calls = 0;
  WLong code = -1;
  WLong position = -1;
  WULong vertical = 9;
  WWindowHandle handle = nullptr;
  WLong newPosition = -1;
  WBool answer = false;
};

struct ScrollForm {
  ScrollForm() {
    EXPECT_TRUE(ctltest::MakeTopLevel(form));
    EXPECT_TRUE(bar.Create(&form, Rect(10, 10, 200, 20), ""));
    bar.SetEventHandler(ScrollEvent, &spy, W_EVENT_HANDLER(&ScrollSpy::Handle));
  }
  void Scroll(WUInt code, WUInt high = 0) {
    SendMessageA(form.GetHandle(), WM_HSCROLL, MAKEWPARAM(code, high),
                 reinterpret_cast<LPARAM>(bar.GetHandle()));
  }
  WForm form;
  Flagged<WHScrollBar> bar;
  ScrollSpy spy;
};

}  // namespace

TEST(ScrollBar, RangeAndPageSize) {
  ScrollForm f;
  EXPECT_EQ(f.bar.GetDirection(), WSDHorizontal);
  EXPECT_TRUE(f.bar.SetScrollRange(Range(100, 0)));
  EXPECT_EQ(f.bar.GetScrollRange().start, 0);
  EXPECT_EQ(f.bar.GetScrollRange().end, 100);
  EXPECT_TRUE(f.bar.SetScrollRange(Range(0, 10)));
  EXPECT_TRUE(f.bar.SetPageSize(11));
  EXPECT_EQ(f.bar.GetPageSize(), 11);
  EXPECT_FALSE(f.bar.SetPageSize(12));
  EXPECT_FALSE(f.bar.SetPageSize(-1));
  EXPECT_EQ(f.bar.GetPageSize(), 11);
  EXPECT_TRUE(f.bar.SetPageSize(0));
  // SetScrollPos answers the previous position: from 0 the answer is false, though it moved.
  EXPECT_FALSE(f.bar.SetScrollPosition(4));
  EXPECT_EQ(f.bar.GetScrollPosition(), 4);
  EXPECT_TRUE(f.bar.SetScrollPosition(5));
  WVScrollBar vertical;
  EXPECT_EQ(vertical.GetDefaultStyle(), 0x50000001u);
  EXPECT_EQ(vertical.GetDirection(), WSDVertical);
}

// Every notification code through the form's scroll road, with the line and page steps at 0.
TEST(ScrollBar, EveryCodeRaisesScrollEventAndAppliesThePosition) {
  struct Case {
    WUInt notification;
    WLong code;
    WLong seen;   // the record's position before the handlers
    WLong after;  // where the bar ends
  } cases[] = {
      {SB_LINEUP, WSCLineBack, 50, 50},
      {SB_PAGEUP, WSCPageBack, 50, 50},
      {SB_LINEDOWN, WSCLineForward, 50, 50},
      {SB_PAGEDOWN, WSCPageForward, 50, 50},
      {SB_TOP, WSCStart, 50, 0},
      {SB_BOTTOM, WSCEnd, 50, 100},
      {SB_THUMBTRACK, WSCThumbTrack, 30, 30},
      {SB_THUMBPOSITION, WSCThumbPosition, 70, 70},
      {SB_ENDSCROLL, WSCEndScroll, 50, 50},
      {99, WSCThumbPosition, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notification);
    ScrollForm f;
    f.bar.SetScrollRange(Range(0, 100));
    f.bar.SetScrollPosition(50);
    f.Scroll(c.notification, static_cast<WUInt>(c.seen));
    ASSERT_EQ(f.spy.calls, 1);
    EXPECT_EQ(f.spy.code, c.code);
    EXPECT_EQ(f.spy.position, c.seen);
    EXPECT_EQ(f.spy.vertical, 0u);
    EXPECT_EQ(f.spy.handle, f.bar.GetHandle());
    EXPECT_EQ(f.bar.GetScrollPosition(), c.after);
  }
}

TEST(ScrollBar, HandlersChangeTheAppliedPosition) {
  ScrollForm f;
  f.bar.SetScrollRange(Range(0, 1000));
  f.spy.newPosition = 250;
  f.Scroll(SB_THUMBTRACK, 300);
  EXPECT_EQ(f.spy.position, 300);
  EXPECT_EQ(f.bar.GetScrollPosition(), 250);
  // Taken by the program, the default handler does not run, but the position still applies.
  f.spy.answer = true;
  f.spy.newPosition = 7;
  f.Scroll(SB_BOTTOM);
  EXPECT_EQ(f.bar.GetScrollPosition(), 7);
}

// A message carries 16 bits of the thumb; the bar's own 32-bit position is taken when it agrees.
TEST(ScrollBar, ThumbPositionsPastSixteenBits) {
  ScrollForm f;
  f.bar.SetScrollRange(Range(0, 200000));
  f.bar.SetScrollPosition(70000);
  f.Scroll(SB_THUMBPOSITION, 70000 & 0xFFFF);
  EXPECT_EQ(f.spy.position, 70000);
  EXPECT_EQ(f.bar.GetScrollPosition(), 70000);
}

TEST(ScrollBar, DDxAndClone) {
  ScrollForm f;
  WInt position = 30;
  WScrollBarDDxDataStruct record;
  record.position = 20;
  record.range = Range(0, 60);
  f.bar.SetDDxDataSource(&record);
  f.bar.SetDDxDataSource(&position);
  // The record's range and position, then the variable's position; the move from position 0
  // counts as done though SetScrollPos answers 0 for it.
  EXPECT_TRUE(f.bar.DDxIn());
  EXPECT_EQ(f.bar.GetScrollRange().end, 60);
  EXPECT_EQ(f.bar.GetScrollPosition(), 30);
  f.bar.modified = false;
  EXPECT_TRUE(f.bar.DDxOut());
  EXPECT_TRUE(f.bar.modified);  // the record's position 20 differs
  EXPECT_EQ(record.position, 30);
  f.bar.modified = false;
  record.range = Range(0, 61);  // the same position, another range
  EXPECT_TRUE(f.bar.DDxOut());
  EXPECT_TRUE(f.bar.modified);
  EXPECT_EQ(record.range.end, 60);
  f.bar.modified = false;
  EXPECT_TRUE(f.bar.DDxOut());
  EXPECT_FALSE(f.bar.modified);
  HWND old = f.bar.GetHandle();
  ASSERT_TRUE(f.bar.CloneWindow(f.bar.GetStyle(), 0, nullptr));
  EXPECT_NE(f.bar.GetHandle(), old);
  EXPECT_EQ(f.bar.GetScrollRange().end, 60);
  EXPECT_EQ(f.bar.GetScrollPosition(), 30);
}

// ---- sliders -----------------------------------------------------------------------------

namespace {

struct SliderForm {
  SliderForm() {
    EXPECT_TRUE(ctltest::MakeTopLevel(form));
    // Wine's trackbar keeps a selected range only with TBS_ENABLESELRANGE.
    EXPECT_TRUE(slider.Create(&form, Rect(10, 10, 200, 30), "",
                              slider.GetDefaultStyle() | TBS_ENABLESELRANGE, 0));
    slider.SetRange(Range(0, 100), true);
  }
  void Scroll(WUInt code, WUInt high = 0) {
    SendMessageA(form.GetHandle(), WM_HSCROLL, MAKEWPARAM(code, high),
                 reinterpret_cast<LPARAM>(slider.GetHandle()));
  }
  WForm form;
  Flagged<WSlider> slider;
};

}  // namespace

TEST(Slider, TableOperations) {
  SliderForm f;
  EXPECT_EQ(f.slider.GetDefaultStyle(), 0x50000001u);
  EXPECT_TRUE(GetWindowLongA(f.slider.GetHandle(), GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(f.slider.GetTickFrequency(), 1);
  EXPECT_TRUE(f.slider.SetTickFrequency(10));
  EXPECT_EQ(f.slider.GetTickFrequency(), 10);
  EXPECT_TRUE(f.slider.SetPosition(35));
  EXPECT_EQ(f.slider.GetPosition(), 35);
  EXPECT_TRUE(f.slider.SetSelectedRange(Range(20, 40), true));
  EXPECT_EQ(f.slider.GetSelectedRange().end, 40);
  EXPECT_TRUE(f.slider.SetLineSize(3));
  EXPECT_EQ(f.slider.GetLineSize(), 3);
  EXPECT_TRUE(f.slider.SetPageSize(9));
  EXPECT_EQ(f.slider.GetPageSize(), 9);
  EXPECT_TRUE(f.slider.DeleteAllTicks(true));
  EXPECT_TRUE(f.slider.AddTick(50));
  EXPECT_EQ(f.slider.GetTick(0), 50);
  EXPECT_GT(f.slider.GetChannelRectangle().width, 0);
  EXPECT_GT(f.slider.GetThumbRectangle().height, 0);
  EXPECT_TRUE(f.slider.ClearSelectedRange(true));
  EXPECT_EQ(f.slider.GetSelectedRange().end, 0);
}

TEST(Slider, DefaultHandlerMovesTheThumbUnlessTheProgramTakesTheEvent) {
  SliderForm f;
  ctltest::Recorder recorder;
  f.Scroll(TB_THUMBTRACK, 40);
  EXPECT_EQ(f.slider.GetPosition(), 40);
  recorder.Listen(f.slider, ScrollEvent, [](WEventData* data) {
    static_cast<WSliderEventData*>(data)->position = 50;
    return false;
  });
  f.Scroll(TB_THUMBTRACK, 45);
  EXPECT_EQ(f.slider.GetPosition(), 50);
  recorder.reactions[ScrollEvent] = ctltest::Recorder::Answer(true);
  f.Scroll(TB_THUMBTRACK, 10);
  EXPECT_EQ(f.slider.GetPosition(), 50);
  // A line notification starts from the control's position.
  WLong seen = -1;
  recorder.reactions[ScrollEvent] = [&](WEventData* data) {
    seen = static_cast<WSliderEventData*>(data)->position;
    return false;
  };
  f.Scroll(TB_LINEDOWN);
  EXPECT_EQ(seen, 50);
  // Past 16 bits: the control's own position agrees with the message's low word.
  f.slider.SetRange(Range(0, 200000), true);
  f.slider.SetPosition(70000);
  f.Scroll(TB_THUMBPOSITION, 70000 & 0xFFFF);
  EXPECT_EQ(seen, 70000);
  EXPECT_EQ(f.slider.GetPosition(), 70000);
}

TEST(Slider, DDxAndCloneKeepTheState) {
  SliderForm f;
  WLong position = 0;
  WSliderDDxDataStruct record;
  record.position = 35;
  record.range = Range(0, 200);
  f.slider.SetDDxDataSource(&record);
  EXPECT_TRUE(f.slider.DDxIn());
  EXPECT_EQ(f.slider.GetRange().end, 200);
  EXPECT_EQ(f.slider.GetPosition(), 35);
  f.slider.SetDDxDataSource(&position);
  EXPECT_TRUE(f.slider.DDxOut());
  EXPECT_TRUE(f.slider.modified);
  EXPECT_EQ(position, 35);
  f.slider.SetSelectedRange(Range(20, 40), true);
  f.slider.SetLineSize(4);
  HWND old = f.slider.GetHandle();
  ASSERT_TRUE(f.slider.CloneWindow(f.slider.GetStyle(), 0, nullptr));
  EXPECT_NE(f.slider.GetHandle(), old);
  EXPECT_EQ(f.slider.GetRange().end, 200);
  EXPECT_EQ(f.slider.GetSelectedRange().start, 20);
  EXPECT_EQ(f.slider.GetSelectedRange().end, 40);
  EXPECT_EQ(f.slider.GetPosition(), 35);
  EXPECT_EQ(f.slider.GetLineSize(), 4);
}

// ---- real drags --------------------------------------------------------------------------

// The thumb dragged by real input across a range of 200,000: the events carry the 32-bit
// positions, past what the message's 16 bits can hold.
TEST(ScrollBarSerial, RealThumbDragReportsPositionsPastSixteenBits) {
  ScrollForm f;
  ShowWindow(f.form.GetHandle(), SW_SHOWNOACTIVATE);
  f.bar.SetScrollRange(Range(0, 200000));
  std::vector<WLong> tracked;
  ctltest::Recorder recorder;
  recorder.Listen(f.bar, ScrollEvent, [&](WEventData* data) {
    WScrollBarEventData* record = static_cast<WScrollBarEventData*>(data);
    if (record->code == WSCThumbTrack) tracked.push_back(record->position);
    return false;
  });
  RECT r;
  GetWindowRect(f.bar.GetHandle(), &r);
  int y = (r.top + r.bottom) / 2;
  int height = r.bottom - r.top;
  // The thumb sits just right of the left arrow button.
  SetCursorPos(r.left + height + 4, y);
  std::atomic<int> moved(0);
  HANDLE helper = vxtest::StartThread([&]() -> DWORD {
    if (!WaitFor([] { return GetAsyncKeyState(VK_LBUTTON) < 0; })) return 1;
    for (int x = r.left + height + 4; x <= (r.left + r.right) / 2; x += 10) {
      SetCursorPos(x, y);
      Mouse(MOUSEEVENTF_MOVE);
      ++moved;
    }
    Mouse(MOUSEEVENTF_LEFTUP);
    return 0;
  });
  Mouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(vxtest::PumpUntil([&] {
    return WaitForSingleObject(helper, 0) == WAIT_OBJECT_0 && GetAsyncKeyState(VK_LBUTTON) >= 0;
  }));
  DWORD code = 9;
  GetExitCodeThread(helper, &code);
  CloseHandle(helper);
  ASSERT_EQ(code, 0u);
  vxtest::PumpUntil([&] { return !tracked.empty() && f.bar.GetScrollPosition() > 65535; });
  ASSERT_FALSE(tracked.empty());
  EXPECT_GT(*std::max_element(tracked.begin(), tracked.end()), 65535);
  EXPECT_GT(f.bar.GetScrollPosition(), 65535);
}
