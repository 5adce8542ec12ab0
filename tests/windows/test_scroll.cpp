// Form scrolling: line and page amounts, ranges, positions and page sizes of the form's own
// scroll bars or its parent's, scroll messages as ScrollEvent, and scroll messages of a
// scroll-bar control handed to the control.
#include <gtest/gtest.h>
#include <vexmol/wform.hpp>
#include <vexmol/wscrollbar.hpp>
#include <vexmol/wwinevent.hpp>

#include <vector>

#include "vxrect.hpp"

namespace {

using vxtest::Rect;

WRange Range(WLong start, WLong end) {
  WRange r;
  r.start = start;
  r.end = end;
  return r;
}

struct Seen {
  // Nonzero for the vertical bar, 0 for the horizontal one.
  WULong vertical;
  WScrollCode code;
  WLong position;
  WWindowHandle control;
};

struct ScrollSink : WObject {
  std::vector<Seen> seen;
  bool take = false;  // answer true: the default step is skipped
  // A negative value leaves the event's position alone; 0 and above replace it.
  WLong forced = -1;
  WBool OnScroll(WWindow*, WScrollBarEventData* data) {
    // Recorded before the position is replaced, so seen holds what the form sent and not the
    // forced value.
    seen.push_back({data->vertical, data->code, data->position, data->controlHandle});
    if (forced >= 0) data->position = forced;
    return take;
  }
};

// Gives a form both bars of its own. The parent's-bar test leaves the scroll styles out on
// purpose.
const WStyle kScrollingForm = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL;

}  // namespace

TEST(FormScroll, AmountsAreKeptPerDirectionAndOtherDirectionsRefused) {
  // No window is created in this test: the amounts live in the object and can be set before
  // Create.
  WForm form;
  for (WScrollDir d : {WSDHorizontal, WSDVertical}) {
    EXPECT_EQ(form.GetScrollIncrement(d), 0);
    EXPECT_EQ(form.GetScrollStep(d), 0);
  }
  EXPECT_TRUE(form.SetScrollIncrement(WSDHorizontal, 3));
  EXPECT_TRUE(form.SetScrollIncrement(WSDVertical, 10));
  EXPECT_TRUE(form.SetScrollStep(WSDHorizontal, 30));
  EXPECT_TRUE(form.SetScrollStep(WSDVertical, 25));
  // Directions past the two fields are refused and overwrite nothing next to them.
  for (int bad : {2, 3, -1}) {
    // The values 2 and 3 lie just past the two directions and -1 just before them, where an
    // unchecked index would hit neighbouring members.
    WScrollDir d = static_cast<WScrollDir>(bad);
    EXPECT_FALSE(form.SetScrollIncrement(d, 777)) << bad;
    EXPECT_FALSE(form.SetScrollStep(d, 888)) << bad;
    // Reading a refused direction answers 0 and not the 777 or 888 just offered.
    EXPECT_EQ(form.GetScrollIncrement(d), 0);
    EXPECT_EQ(form.GetScrollStep(d), 0);
  }
  // Read again after the refused calls, to show that the four stored amounts survived them.
  EXPECT_EQ(form.GetScrollIncrement(WSDHorizontal), 3);
  EXPECT_EQ(form.GetScrollIncrement(WSDVertical), 10);
  EXPECT_EQ(form.GetScrollStep(WSDHorizontal), 30);
  EXPECT_EQ(form.GetScrollStep(WSDVertical), 25);
  EXPECT_EQ(form.GetScrollPageSize(static_cast<WScrollDir>(2)), 0);
}

TEST(FormScroll, ScrollMessagesStepThePositionWithinTheRange) {
  WForm form;
  ASSERT_TRUE(form.Create(nullptr, Rect(10, 10, 300, 200), "Scroll", kScrollingForm, 0));
  ASSERT_TRUE(form.SetScrollRange(WSDVertical, Range(0, 100), true));
  WRange range = form.GetScrollRange(WSDVertical);
  EXPECT_EQ(range.start, 0);
  EXPECT_EQ(range.end, 100);
  HWND h = form.GetHandle();
  // A zero lParam says that the message comes from the window's own bar and not from a control.
  // The thumb position travels in the high word of wParam, next to the code.
  auto send = [&](UINT message, WORD code, WORD thumb = 0) {
    SendMessageA(h, message, MAKEWPARAM(code, thumb), 0);
  };

  // With the amounts at 0 line and page requests leave the position.
  form.SetScrollPosition(WSDVertical, 50, true);
  send(WM_VSCROLL, SB_LINEDOWN);
  send(WM_VSCROLL, SB_PAGEUP);
  EXPECT_EQ(form.GetScrollPosition(WSDVertical), 50);

  form.SetScrollIncrement(WSDVertical, 10);
  form.SetScrollStep(WSDVertical, 25);
  // The rows build on each other, each starting where the last one ended: 50 + 10 = 60, 60 - 10 =
  // 50, 50 + 25 = 75, 75 - 25 = 50. After SB_BOTTOM a further line down would give 110 and stays
  // at 100. SB_ENDSCROLL leaves the 77 of the row before.
  struct Case {
    WORD code;
    WORD thumb;
    int expected;
  } cases[] = {
      {SB_LINEDOWN, 0, 60},  {SB_LINEUP, 0, 50},       {SB_PAGEDOWN, 0, 75},
      {SB_PAGEUP, 0, 50},    {SB_BOTTOM, 0, 100},      {SB_LINEDOWN, 0, 100},  // clamped
      {SB_TOP, 0, 0},        {SB_THUMBTRACK, 42, 42},  {SB_THUMBPOSITION, 77, 77},
      {SB_ENDSCROLL, 0, 77},
  };
  for (const Case& c : cases) {
    // SendMessage returns after the form has handled the message, so the position can be checked
    // at once.
    send(WM_VSCROLL, c.code, c.thumb);
    EXPECT_EQ(form.GetScrollPosition(WSDVertical), c.expected) << "code " << c.code;
  }
  // The horizontal bar has its own amounts (still 0).
  form.SetScrollRange(WSDHorizontal, Range(0, 40), true);
  form.SetScrollPosition(WSDHorizontal, 20, true);
  // SB_LINEDOWN has the same value as SB_LINERIGHT. Had the vertical amount of 10 been used, the
  // position would be 30.
  send(WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(form.GetScrollPosition(WSDHorizontal), 20);
}

TEST(FormScroll, HandlersSeeTheRecordBeforeTheStepAndMayReplaceIt) {
  WForm form;
  ScrollSink sink;
  ASSERT_TRUE(form.Create(nullptr, Rect(10, 10, 300, 200), "Events", kScrollingForm, 0));
  form.SetScrollRange(WSDHorizontal, Range(0, 100), true);
  form.SetScrollPosition(WSDHorizontal, 30, true);
  form.SetScrollIncrement(WSDHorizontal, 5);
  form.SetEventHandler(ScrollEvent, &sink, W_EVENT_HANDLER(&ScrollSink::OnScroll));

  // The sink answers false here, so the default step follows the handler: 30 + 5 = 35.
  SendMessageA(form.GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  ASSERT_EQ(sink.seen.size(), 1u);
  EXPECT_EQ(sink.seen[0].vertical, 0u);
  EXPECT_EQ(sink.seen[0].code, WSCLineForward);
  EXPECT_EQ(sink.seen[0].position, 30);  // before the default step
  EXPECT_EQ(sink.seen[0].control, nullptr);
  EXPECT_EQ(form.GetScrollPosition(WSDHorizontal), 35);

  // A handler that answers true skips the step; its position is applied.
  sink.take = true;
  // With the step still added the result would be 17, and with the handler's position ignored it
  // would be 40.
  sink.forced = 12;
  SendMessageA(form.GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  EXPECT_EQ(form.GetScrollPosition(WSDHorizontal), 12);
  // Codes above SB_ENDSCROLL arrive as "thumb released".
  SendMessageA(form.GetHandle(), WM_HSCROLL, MAKEWPARAM(9, 0), 0);
  // The third message is the one with code 9, the first value past SB_ENDSCROLL, which is 8.
  ASSERT_EQ(sink.seen.size(), 3u);
  EXPECT_EQ(sink.seen[2].code, WSCThumbPosition);
}

TEST(FormScroll, PositionAnswersAndPageSizes) {
  WForm form;
  ASSERT_TRUE(form.Create(nullptr, Rect(10, 10, 300, 200), "Pages", kScrollingForm, 0));
  // Both ends count, so this range has 100 positions, the largest page size accepted below.
  ASSERT_TRUE(form.SetScrollRange(WSDVertical, Range(0, 99), true));
  // SetScrollPos answers the previous position: a move away from 0 reads as false.
  EXPECT_FALSE(form.SetScrollPosition(WSDVertical, 10, true));
  // True because the previous position was 10, not because the call knows that the move worked.
  // Read the position back to be sure.
  EXPECT_TRUE(form.SetScrollPosition(WSDVertical, 20, true));
  EXPECT_EQ(form.GetScrollPosition(WSDVertical), 20);

  EXPECT_TRUE(form.SetScrollPageSize(WSDVertical, 100));  // end - start + 1
  EXPECT_EQ(form.GetScrollPageSize(WSDVertical), 100);
  // One more than the 100 positions of the range is refused, as are a negative size and an unknown
  // direction.
  EXPECT_FALSE(form.SetScrollPageSize(WSDVertical, 101));
  EXPECT_FALSE(form.SetScrollPageSize(WSDVertical, -1));
  EXPECT_FALSE(form.SetScrollPageSize(static_cast<WScrollDir>(2), 5));
  EXPECT_TRUE(form.SetScrollPageSize(WSDVertical, 10));
  // Sizes inside the limit replace the earlier 100.
  EXPECT_EQ(form.GetScrollPageSize(WSDVertical), 10);
}

TEST(FormScroll, AFormWithoutTheBarStyleUsesItsParentsBar) {
  WForm parent;
  ASSERT_TRUE(parent.Create(nullptr, Rect(10, 10, 400, 300), "Parent", kScrollingForm, 0));
  WForm inner;
  // A child without WS_HSCROLL, so it has no horizontal bar of its own to set.
  ASSERT_TRUE(inner.Create(&parent, Rect(0, 0, 100, 100), "Inner", WS_CHILD | WS_VISIBLE, 0));

  EXPECT_TRUE(inner.SetScrollRange(WSDHorizontal, Range(0, 50), true));
  // Start values that match neither expected end of the range.
  int low = -5, high = -5;
  // Asks the system about the parent's window directly, so the check does not depend on the form's
  // own choice of bar.
  GetScrollRange(parent.GetHandle(), SB_HORZ, &low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 50);
  inner.SetScrollPosition(WSDHorizontal, 25, true);
  EXPECT_EQ(GetScrollPos(parent.GetHandle(), SB_HORZ), 25);
  // Reading goes to the same bar as writing: the inner form answers the 25 now held by its
  // parent's bar.
  EXPECT_EQ(inner.GetScrollPosition(WSDHorizontal), 25);

  // With the style it uses its own bar.
  WForm own;
  ASSERT_TRUE(own.Create(&parent, Rect(0, 0, 100, 100), "Own", WS_CHILD | WS_VISIBLE | WS_HSCROLL,
                         0));
  EXPECT_TRUE(own.SetScrollRange(WSDHorizontal, Range(0, 9), true));
  GetScrollRange(own.GetHandle(), SB_HORZ, &low, &high);
  EXPECT_EQ(high, 9);
  // The parent's bar still ends at 50, so the 0 to 9 range went only to the child's own bar.
  GetScrollRange(parent.GetHandle(), SB_HORZ, &low, &high);
  EXPECT_EQ(high, 50);
}

TEST(FormScroll, MessagesOfAScrollBarControlGoToTheControl) {
  WForm form;
  ASSERT_TRUE(form.Create(nullptr, Rect(10, 10, 300, 200), "Bar", kScrollingForm, 0));
  WScrollBar bar(WSDVertical);
  ASSERT_TRUE(bar.Create(&form, Rect(10, 10, 20, 150), nullptr));
  // Set on the control itself through SB_CTL. The thumb position 30 used below must lie inside the
  // range, or the system would clamp it.
  SetScrollRange(bar.GetHandle(), SB_CTL, 0, 100, TRUE);
  ScrollSink onForm, onBar;
  form.SetEventHandler(ScrollEvent, &onForm, W_EVENT_HANDLER(&ScrollSink::OnScroll));
  bar.SetEventHandler(ScrollEvent, &onBar, W_EVENT_HANDLER(&ScrollSink::OnScroll));
  // Gives the form's own vertical bar the same range and a different position, so a message
  // applied to the wrong bar would turn the 5 into 30.
  form.SetScrollRange(WSDVertical, Range(0, 100), true);
  form.SetScrollPosition(WSDVertical, 5, true);

  // The message goes to the form, as the system sends it, and the handle in lParam names the
  // control it belongs to.
  SendMessageA(form.GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30),
               reinterpret_cast<LPARAM>(bar.GetHandle()));
  EXPECT_TRUE(onForm.seen.empty());
  ASSERT_EQ(onBar.seen.size(), 1u);
  EXPECT_EQ(onBar.seen[0].control, bar.GetHandle());
  // The control's handler answered false, so the default processing moved the control's thumb to
  // the position in the message.
  EXPECT_EQ(GetScrollPos(bar.GetHandle(), SB_CTL), 30);
  EXPECT_EQ(form.GetScrollPosition(WSDVertical), 5);  // the form's own bar is untouched
}

TEST(FormScroll, ScrollMovesTheClientAreaOfAFormWithAWindow) {
  WForm unmade;
  WPoint delta;
  delta.x = 0;
  delta.y = 10;
  // Without a window there is nothing to scroll, and the call answers false.
  EXPECT_FALSE(unmade.Scroll(delta));
  WForm form;
  ASSERT_TRUE(form.Create(nullptr, Rect(10, 10, 300, 200), "Move", kScrollingForm, 0));
  // A plain system control with no library object, so any movement comes from scrolling the window
  // itself.
  HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20,
                               form.GetHandle(), nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(form.Scroll(delta));
  RECT r;
  GetWindowRect(child, &r);
  POINT p = {r.left, r.top};
  // GetWindowRect answers in screen coordinates. Converted to the form's client area, the child's
  // top goes from 5 to 5 + 10 = 15.
  ScreenToClient(form.GetHandle(), &p);
  EXPECT_EQ(p.y, 15);  // ScrollWindow without rectangles moves the children too
}
