// Status bars, scroll bars, sliders and toolbars: what the window layer and forms use of them.
#include <gtest/gtest.h>
#include <vexmol/wform.hpp>
#include <vexmol/wscrollbar.hpp>
#include <vexmol/wslider.hpp>
#include <vexmol/wstatusbar.hpp>
#include <vexmol/wtoolbar.hpp>

#include <commctrl.h>

#include <string>

#include "ctltest.hpp"

using ctltest::InParent;
using ctltest::MakeTopLevel;
using ctltest::Recorder;
using ctltest::Rect;

namespace {

// Derives from WStatusBar because _allowedPositions is read from inside the class; the dock
// position itself serves as the index into that table.
class ProbeStatusBar : public WStatusBar {
 public:
  bool Allowed(WDockPosition position) const { return _allowedPositions[position]; }
};

// Asks the native window directly, so a text the bar merely remembers but never passed on would
// show up as a difference. SB_GETTEXTA takes no buffer size, so a text read through here must stay
// shorter than 128 characters, its terminating zero included.
std::string PartText(HWND bar, int part) {
  char text[128] = {};
  SendMessageA(bar, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text));
  return text;
}

}  // namespace

// ---- status bar ----------------------------------------------------------------------------

TEST(StatusBar, PartsTextsTypesAndSimpleModeSurviveRecreation) {
  WWindow form;
  ASSERT_TRUE(MakeTopLevel(form, 400, 300));
  WStatusBar bar;
  ASSERT_TRUE(bar.Create(&form, nullptr));
  // An edge is the right end of a part in client coordinates, so the parts here run 0 to 100, 100
  // to 200 and 200 to the end. The value -1 stretches the last part to the bar's right border and
  // must be read back as -1, not as a computed position.
  WLongArray edges;
  edges.SetCount(3);
  edges[0] = 100;
  edges[1] = 200;
  edges[2] = -1;
  ASSERT_TRUE(bar.SetItemEdges(edges));
  WLongArray read = bar.GetItemEdges();
  ASSERT_EQ(read.GetCount(), 3);
  EXPECT_EQ(read[1], 200);
  EXPECT_EQ(read[2], -1);
  // Part 1 gets a text together with a drawing type, part 2 a text alone, and part 0 nothing. The
  // three cases let the later checks tell a kept value from one made up during re-creation.
  ASSERT_TRUE(bar.SetText(1, "raise", WSBPopOut));
  ASSERT_TRUE(bar.SetText(2, "third"));
  EXPECT_EQ(bar.GetType(1), WSBPopOut);
  EXPECT_EQ(bar.GetLength(1), 5u);
  EXPECT_EQ(std::string(bar.GetText(1).GetAnsiText()), "raise");
  EXPECT_EQ(bar.GetLength(0), 0u);

  // CloneWindow puts a new native window in place of the old one. The styles passed are the
  // current ones, so what is tested is purely the carrying over of parts, texts and types,
  // including that the untouched part 0 stays empty with length 0.
  ASSERT_TRUE(bar.CloneWindow(bar.GetStyle(), bar.GetExtendedStyle(), nullptr));
  EXPECT_EQ(bar.GetItemEdges().GetCount(), 3);
  EXPECT_EQ(std::string(bar.GetText(1).GetAnsiText()), "raise");
  EXPECT_EQ(bar.GetType(1), WSBPopOut);
  EXPECT_EQ(bar.GetLength(0), 0u);

  EXPECT_FALSE(bar.GetSimpleMode());
  bar.SetSimpleMode(true);
  EXPECT_TRUE(bar.GetSimpleMode());
  // Index 255 is SB_SIMPLEID, the slot of the text shown in simple mode. It is separate from the
  // numbered parts, so writing it leaves the texts of parts 0 to 2 alone.
  ASSERT_TRUE(bar.SetText(255, "simple text", WSBNoBorders));
  ASSERT_TRUE(bar.CloneWindow(bar.GetStyle(), bar.GetExtendedStyle(), nullptr));
  EXPECT_TRUE(bar.GetSimpleMode());
  // The library's own answer is not enough here: the new native window must have been switched to
  // simple mode as well.
  EXPECT_TRUE(SendMessageA(bar.GetHandle(), SB_ISSIMPLE, 0, 0));
  EXPECT_EQ(std::string(bar.GetText(255).GetAnsiText()), "simple text");
  bar.SetSimpleMode(false);
  // Part 2 got its text before both re-creations, and the second one ran in simple mode. Its text
  // must therefore be carried over even while the parts are not on show.
  EXPECT_EQ(std::string(bar.GetText(2).GetAnsiText()), "third");
}

TEST(StatusBar, DocksOnlyAtTheBottom) {
  // No window is created: the allowed positions and the default styles must already be right when
  // the constructor returns, since docking and creation depend on them.
  ProbeStatusBar bar;
  EXPECT_FALSE(bar.Allowed(WDPTop));
  EXPECT_FALSE(bar.Allowed(WDPLeft));
  EXPECT_FALSE(bar.Allowed(WDPRight));
  EXPECT_TRUE(bar.Allowed(WDPBottom));
  // Floating is allowed beside the bottom edge, so what the status bar refuses is the other three
  // edges.
  EXPECT_TRUE(bar.Allowed(WDPFloating));
  EXPECT_TRUE(bar.IsDerivedFrom(WStatusBar::ClassID()));
  EXPECT_TRUE(bar.IsDerivedFrom(WControl::ClassID()));
  EXPECT_EQ(bar.GetStyle(), static_cast<WStyle>(WS_CHILD | WS_VISIBLE | CCS_BOTTOM));
  EXPECT_EQ(bar.GetExtendedStyle(), 0u);
}

TEST(StatusBar, PlacesItselfAlongTheBottomOnResize) {
  WWindow form;
  ASSERT_TRUE(MakeTopLevel(form, 400, 300));
  WStatusBar bar;
  ASSERT_TRUE(bar.Create(&form, "Ready"));
  HWND handle = bar.GetHandle();
  char name[32] = {};
  GetClassNameA(handle, name, sizeof(name));
  EXPECT_STREQ(name, "msctls_statusbar32");
  EXPECT_EQ(PartText(handle, 0), "Ready");

  // The form starts 400 wide, so the first round widens it and the second makes it narrower; the
  // bar has to follow in both directions.
  for (int width : {500, 260}) {
    SetWindowPos(form.GetHandle(), nullptr, 0, 0, width, 350, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(form.GetHandle(), &client);
    // A native status bar works out its place from its parent's client area when WM_SIZE arrives
    // and takes no notice of the size in the message, so zeros are enough.
    SendMessageA(handle, WM_SIZE, 0, 0);
    RECT r = InParent(handle);
    // A client rectangle starts at 0,0, so client.right and client.bottom are directly comparable
    // with the bar's edges in parent coordinates.
    EXPECT_EQ(r.left, 0) << width;
    EXPECT_EQ(r.right, client.right) << width;
    EXPECT_EQ(r.bottom, client.bottom) << width;
    EXPECT_GT(r.bottom - r.top, 0) << width;

    // The bar answers its own rectangle and moves nothing.
    WRect answer = bar.CalculateSize(Rect(3, 4, 50, 60), true);
    // The proposal was 3, 4, 50, 60 with the move flag set, yet none of its numbers may come back:
    // position and size are those the bar already has.
    EXPECT_EQ(answer.x, r.left);
    EXPECT_EQ(answer.y, r.top);
    EXPECT_EQ(answer.width, r.right - r.left);
    EXPECT_EQ(answer.height, r.bottom - r.top);
    RECT after = InParent(handle);
    EXPECT_TRUE(EqualRect(&after, &r));
  }

  // Without a part index the text goes to part 0, which is why it replaces the "Ready" given at
  // creation.
  EXPECT_TRUE(bar.SetText("Opens a file"));
  EXPECT_EQ(PartText(handle, 0), "Opens a file");
}

TEST(StatusBar, DestroysItsWindowWithTheObject) {
  WWindow form;
  ASSERT_TRUE(MakeTopLevel(form));
  // Declared outside the inner block so that the handle can still be tested after the bar's
  // destructor has run. The form stays alive, so the window cannot have gone merely because its
  // parent went.
  HWND handle;
  {
    WStatusBar bar;
    ASSERT_TRUE(bar.Create(&form, nullptr));
    handle = bar.GetHandle();
    ASSERT_TRUE(IsWindow(handle));
  }
  EXPECT_FALSE(IsWindow(handle));
}

// ---- scroll bar ----------------------------------------------------------------------------

namespace {

// A copy of the event record's fields, filled inside the handler and checked after ProcessMessage
// has returned. The scroll bar and slider tests both use it, although their record types differ.
struct ScrollSeen {
  WULong vertical;
  WScrollCode code;
  WLong position;
  WWindowHandle control;
};

}  // namespace

TEST(ScrollBar, ScrollMessagesBecomeScrollEventsAndTheirPositionIsApplied) {
  WWindow form;
  ASSERT_TRUE(MakeTopLevel(form));
  WScrollBar bar(WSDHorizontal);
  ASSERT_TRUE(bar.Create(&form, Rect(5, 5, 200, 16), nullptr, WS_CHILD | WS_VISIBLE | SBS_HORZ, 0));
  HWND handle = bar.GetHandle();
  char name[32] = {};
  GetClassNameA(handle, name, sizeof(name));
  EXPECT_STREQ(name, "ScrollBar");
  // The range has to hold the largest position the test produces, 300 + 7 = 307, because the
  // system clamps a scroll position to the range.
  SetScrollRange(handle, SB_CTL, 0, 500, FALSE);

  // The bar is horizontal, but two thumb rows and the last one use WM_VSCROLL: the event's
  // direction follows the message, not the bar's style. The last row's code 12 lies past
  // SB_ENDSCROLL, which is 8, and is expected as WSCThumbPosition with the bar's current position.
  struct Case {
    WUInt message;
    WUInt notification;
    WScrollCode code;
    bool fromThumb;  // position from the message, else the current one
  } cases[] = {{WM_HSCROLL, SB_LINEUP, WSCLineBack, false},
               {WM_HSCROLL, SB_PAGEUP, WSCPageBack, false},
               {WM_HSCROLL, SB_LINEDOWN, WSCLineForward, false},
               {WM_HSCROLL, SB_PAGEDOWN, WSCPageForward, false},
               {WM_HSCROLL, SB_TOP, WSCStart, false},
               {WM_HSCROLL, SB_BOTTOM, WSCEnd, false},
               {WM_VSCROLL, SB_THUMBTRACK, WSCThumbTrack, true},
               {WM_HSCROLL, SB_THUMBPOSITION, WSCThumbPosition, true},
               {WM_HSCROLL, SB_ENDSCROLL, WSCEndScroll, false},
               {WM_VSCROLL, 12, WSCThumbPosition, false}};
  for (const Case& c : cases) {
    // The round before left the bar at 127 or 307, so the starting position is set again for each
    // case.
    SetScrollPos(handle, SB_CTL, 120, FALSE);
    Recorder recorder;
    ScrollSeen seen = {};
    recorder.Listen(bar, ScrollEvent, [&](WEventData* data) {
      WScrollBarEventData* record = static_cast<WScrollBarEventData*>(data);
      seen = {record->vertical, record->code, record->position, record->controlHandle};
      record->position += 7;  // a handler's change is what the bar takes
      return true;
    });
    WLong result = 0;
    // The message goes straight to the bar, with the form as its window and the bar's handle as
    // lParam, the shape in which a parent receives it. The high word is 300 in every row, so the
    // rows that are not thumb codes also prove that it is ignored there.
    bar.ProcessMessage(WMessage(form.GetHandle(), c.message, MAKEWPARAM(c.notification, 300),
                                reinterpret_cast<unsigned long>(handle)),
                       result);
    // The bar outlives the recorder and the captured variables of this round, so the handler must
    // come off before they go; a handler left in place would also be run by the next case.
    bar.RemoveEventHandler(ScrollEvent);
    EXPECT_EQ(recorder.Count(ScrollEvent), 1) << c.notification;
    EXPECT_EQ(seen.vertical, c.message == WM_VSCROLL ? 1u : 0u) << c.notification;
    EXPECT_EQ(seen.code, c.code) << c.notification;
    // For SB_LINEUP the handler sees the current 120 and the bar ends at 127; for SB_THUMBTRACK it
    // sees 300 from the message and the bar ends at 307.
    WLong start = c.fromThumb ? 300 : 120;
    EXPECT_EQ(seen.position, start) << c.notification;
    EXPECT_EQ(seen.control, handle) << c.notification;
    EXPECT_EQ(GetScrollPos(handle, SB_CTL), start + 7) << c.notification;
  }
}

TEST(ScrollBar, OtherMessagesRaiseNothing) {
  WWindow form;
  ASSERT_TRUE(MakeTopLevel(form));
  WScrollBar bar(WSDVertical);
  ASSERT_TRUE(bar.Create(&form, Rect(5, 5, 16, 200), nullptr, WS_CHILD | WS_VISIBLE | SBS_VERT, 0));
  Recorder recorder;
  // The handler stands ready and would accept an event, so a count of 0 means that none was
  // raised, not that nobody was listening.
  recorder.Listen(bar, ScrollEvent, Recorder::Answer(true));
  WLong result = 0;
  // This message is addressed to the bar's own window, and its number is a private one that has
  // nothing to do with scrolling.
  bar.ProcessMessage(WMessage(bar.GetHandle(), WM_USER + 5, 0, 0), result);
  EXPECT_EQ(recorder.Count(ScrollEvent), 0);
  EXPECT_TRUE(bar.IsDerivedFrom(WScrollBar::ClassID()));
  EXPECT_FALSE(bar.IsDerivedFrom(WSlider::ClassID()));
}

TEST(ScrollBar, FormHandsItsScrollBarsMessagesToIt) {
  // The parent is a WForm here, not the plain WWindow of the tests above, because the passing on
  // of scroll messages by the form is what is under test.
  WForm form;
  ASSERT_TRUE(MakeTopLevel(form));
  WScrollBar bar(WSDVertical);
  ASSERT_TRUE(bar.Create(&form, Rect(5, 5, 16, 200), nullptr, WS_CHILD | WS_VISIBLE | SBS_VERT, 0));
  HWND handle = bar.GetHandle();
  SetScrollRange(handle, SB_CTL, 0, 100, FALSE);
  Recorder onBar, onForm;
  WLong seen = -1;
  onBar.Listen(bar, ScrollEvent, [&](WEventData* data) {
    seen = static_cast<WScrollBarEventData*>(data)->position;
    // The handler declines the event. Even so the bar must take position 42, and the event must
    // not be raised on the form as a substitute.
    return false;
  });
  onForm.Listen(form, ScrollEvent);
  // Sent to the parent with the control's handle in lParam, as a native scroll bar reports to its
  // parent; the form has to find the right object from that handle.
  SendMessageA(form.GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 42),
               reinterpret_cast<LPARAM>(handle));
  EXPECT_EQ(onBar.Count(ScrollEvent), 1);
  EXPECT_EQ(seen, 42);
  EXPECT_EQ(GetScrollPos(handle, SB_CTL), 42);
  EXPECT_EQ(onForm.Count(ScrollEvent), 0);

  WSlider slider;
  ASSERT_TRUE(slider.Create(&form, Rect(40, 5, 200, 30), nullptr));
  // The same recorder now listens to the slider too, so its count goes on from the scroll bar's 1
  // and reaches 2.
  onBar.Listen(slider, ScrollEvent);
  SendMessageA(form.GetHandle(), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
               reinterpret_cast<LPARAM>(slider.GetHandle()));
  EXPECT_EQ(onBar.Count(ScrollEvent), 2);
  EXPECT_EQ(onForm.Count(ScrollEvent), 0);
}

// ---- slider --------------------------------------------------------------------------------

TEST(Slider, ScrollMessagesBecomeScrollEventsWithTheSlidersPosition) {
  WWindow form;
  ASSERT_TRUE(MakeTopLevel(form));
  WSlider slider;
  ASSERT_TRUE(slider.Create(&form, Rect(5, 40, 200, 30), nullptr));
  HWND handle = slider.GetHandle();
  char name[32] = {};
  GetClassNameA(handle, name, sizeof(name));
  EXPECT_STREQ(name, "msctls_trackbar32");
  // The style was not passed to Create, so automatic tick marks must come from the slider's own
  // default style.
  EXPECT_TRUE(GetWindowLongA(handle, GWL_STYLE) & TBS_AUTOTICKS);
  // The range is set first because the track bar clamps a position to it. 25 is the resting
  // position, kept apart from the 40 that the messages carry.
  SendMessageA(handle, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  SendMessageA(handle, TBM_SETPOS, TRUE, 25);

  // Every message below carries 40 in its high word. The two thumb rows report that 40, while
  // TB_LINEDOWN and TB_ENDTRACK report the slider's own position, 25.
  struct Case {
    WUInt message;
    WUInt notification;
    WScrollCode code;
    WLong position;
  } cases[] = {{WM_HSCROLL, TB_LINEDOWN, WSCLineForward, 25},
               {WM_HSCROLL, TB_THUMBTRACK, WSCThumbTrack, 40},
               {WM_VSCROLL, TB_THUMBPOSITION, WSCThumbPosition, 40},
               {WM_HSCROLL, TB_ENDTRACK, WSCEndScroll, 25}};
  for (const Case& c : cases) {
    Recorder recorder;
    ScrollSeen seen = {};
    recorder.Listen(slider, ScrollEvent, [&](WEventData* data) {
      WSliderEventData* record = static_cast<WSliderEventData*>(data);
      seen = {record->vertical, record->code, record->position, record->controlHandle};
      return true;
    });
    WLong result = 0;
    slider.ProcessMessage(WMessage(form.GetHandle(), c.message, MAKEWPARAM(c.notification, 40),
                                   reinterpret_cast<unsigned long>(handle)),
                          result);
    slider.RemoveEventHandler(ScrollEvent);
    EXPECT_EQ(recorder.Count(ScrollEvent), 1) << c.notification;
    EXPECT_EQ(seen.vertical, c.message == WM_VSCROLL ? 1u : 0u) << c.notification;
    EXPECT_EQ(seen.code, c.code) << c.notification;
    EXPECT_EQ(seen.position, c.position) << c.notification;
    EXPECT_EQ(seen.control, handle) << c.notification;
    // A handler that takes the event leaves the thumb where it was.
    EXPECT_EQ(SendMessageA(handle, TBM_GETPOS, 0, 0), 25) << c.notification;
  }
  EXPECT_TRUE(slider.IsDerivedFrom(WSlider::ClassID()));
  EXPECT_FALSE(slider.IsDerivedFrom(WScrollBar::ClassID()));
}

// ---- toolbar -------------------------------------------------------------------------------

class ToolbarTest : public ::testing::Test {
 protected:
  // The native toolbar is built by hand and then attached, so the layout tests need no form or
  // docking code. A failed assertion in SetUp keeps the test body from running on half-built
  // windows.
  void SetUp() override {
    ASSERT_TRUE(MakeTopLevel(form, 600, 400));
    // Stands where the toolbar's container form stands: the toolbar window's parent.
    ASSERT_TRUE(host.Create(&form, Rect(10, 10, 300, 40), nullptr, WS_CHILD | WS_VISIBLE, 0));
    // CCS_NORESIZE and CCS_NOPARENTALIGN stop the native toolbar from placing and sizing itself in
    // its parent, which would mix with the layout under test.
    HWND native =
        CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                        WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0,
                        0, 300, 40, host.GetHandle(), nullptr, nullptr, nullptr);
    ASSERT_NE(native, nullptr);
    ASSERT_TRUE(toolbar.AttachToWindow(native, true, true));
    // The toolbar must know the size of TBBUTTON before the first button is added, so this comes
    // ahead of any AddButtons call.
    SendMessageA(native, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // The expected numbers of the layout tests rest on this button size of 24 by 22.
    SendMessageA(native, TB_SETBUTTONSIZE, 0, MAKELPARAM(24, 22));
  }
  // Adds n plain, enabled buttons without image or text, with command IDs from 100 upwards. The
  // assertion inside leaves this helper alone and not the calling test, though the failure is
  // still recorded.
  void AddButtons(int n) {
    for (int i = 0; i < n; ++i) {
      TBBUTTON button = {};
      button.iBitmap = I_IMAGENONE;
      button.idCommand = 100 + i;
      button.fsState = TBSTATE_ENABLED;
      button.fsStyle = TBSTYLE_BUTTON;
      ASSERT_TRUE(
          SendMessageA(toolbar.GetHandle(), TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button)));
    }
  }
  // The order matters: members are destroyed in reverse, so the toolbar goes before its parent
  // host, and the host before the form.
  WWindow form;
  WWindow host;
  WToolbar toolbar;
};

// Columns are the whole buttons that fit, at least one and at most the number of buttons. Width 50
// holds two columns of 24, so 48, and five buttons need three rows: 3 * 22 + 3 = 69. Width 10 and
// the negative -30 both fall back to one column, 5 * 22 + 3 = 113; width 1000 stops at five
// columns, 120, in one row of 25.
TEST_F(ToolbarTest, GridLayoutForAProposedWidth) {
  AddButtons(5);
  struct Case {
    WLong width;
    WLong answerWidth;
    WLong answerHeight;
  } cases[] = {{50, 48, 69}, {10, 24, 113}, {1000, 120, 25}, {-30, 24, 113}};
  for (const Case& c : cases) {
    // The proposed height of 99 appears in no answer: the height follows from the number of rows
    // alone.
    WRect answer = toolbar.CalculateSize(Rect(20, 30, c.width, 99), true);
    EXPECT_EQ(answer.x, 20) << c.width;
    EXPECT_EQ(answer.y, 30) << c.width;
    EXPECT_EQ(answer.width, c.answerWidth) << c.width;
    EXPECT_EQ(answer.height, c.answerHeight) << c.width;
    // The container takes the size and the proposal's origin.
    RECT r = InParent(host.GetHandle());
    EXPECT_EQ(r.left, 20) << c.width;
    EXPECT_EQ(r.top, 30) << c.width;
    EXPECT_EQ(r.right - r.left, c.answerWidth) << c.width;
    EXPECT_EQ(r.bottom - r.top, c.answerHeight) << c.width;
  }
}

TEST_F(ToolbarTest, WithoutMoveOnlyTheOriginChanges) {
  AddButtons(5);
  // The same proposal of 50 as in the grid test gives the same 48 by 69, but the host keeps the
  // 300 by 40 it was created with. Its origin does move to 70, 80 even though the last argument is
  // false.
  WRect answer = toolbar.CalculateSize(Rect(70, 80, 50, 99), false);
  EXPECT_EQ(answer.width, 48);
  EXPECT_EQ(answer.height, 69);
  RECT r = InParent(host.GetHandle());
  EXPECT_EQ(r.left, 70);
  EXPECT_EQ(r.top, 80);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 40);
}

TEST_F(ToolbarTest, EmptyToolbarAnswersNothingAndMovesNothing) {
  // Without buttons there is no grid to compute, so even the origin of the proposal is dropped and
  // the host stays at 10 with its width of 300.
  WRect answer = toolbar.CalculateSize(Rect(70, 80, 50, 99), true);
  EXPECT_EQ(answer.x, 0);
  EXPECT_EQ(answer.y, 0);
  EXPECT_EQ(answer.width, 0);
  EXPECT_EQ(answer.height, 0);
  RECT r = InParent(host.GetHandle());
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right - r.left, 300);
  // A toolbar object that never got a window must answer the same empty rectangle instead of
  // failing.
  WToolbar loose;
  WRect none = loose.CalculateSize(Rect(1, 2, 3, 4), true);
  EXPECT_EQ(none.width, 0);
  EXPECT_EQ(none.height, 0);
  EXPECT_TRUE(loose.IsDerivedFrom(WToolbar::ClassID()));
}

TEST(ToolbarItemInfo, DefaultsCopiesAndArrays) {
  WToolbarItemInfo item;
  EXPECT_EQ(item.style, WTISButton);
  EXPECT_EQ(item.bitmapIndex, 0);
  EXPECT_EQ(item.stringIndex, 0);
  EXPECT_TRUE(item.enabled);
  EXPECT_FALSE(item.checked);
  EXPECT_FALSE(item.pressed);
  EXPECT_FALSE(item.indeterminate);
  EXPECT_FALSE(item.hidden);
  EXPECT_FALSE(item.lineBreak);
  EXPECT_EQ(item.userData, 0);
  // A fresh item carries -1, so it cannot be taken for one with handle 0. Its text is null, which
  // is a different state from an empty string.
  EXPECT_EQ(item.handle, -1);
  EXPECT_TRUE(item.onToolbar);
  EXPECT_TRUE(item.text.GetNull());

  item.style = WTISCheckGroup;
  item.bitmapIndex = 4;
  item.checked = true;
  item.lineBreak = true;
  item.userData = 0x1234;
  item.handle = 9;
  item.onToolbar = false;
  item.text = WString("Open");
  // Copy construction and assignment are separate paths through the class, so the same set of
  // non-default values is sent through both.
  WToolbarItemInfo copy(item);
  WToolbarItemInfo assigned;
  assigned = item;
  for (const WToolbarItemInfo* c : {&copy, &assigned}) {
    EXPECT_EQ(c->style, WTISCheckGroup);
    EXPECT_EQ(c->bitmapIndex, 4);
    EXPECT_TRUE(c->checked);
    EXPECT_TRUE(c->lineBreak);
    EXPECT_EQ(c->userData, 0x1234);
    EXPECT_EQ(c->handle, 9);
    EXPECT_FALSE(c->onToolbar);
    EXPECT_STREQ(c->text.GetAnsiText(), "Open");
    // The text is shared, not copied.
    EXPECT_EQ(c->text.GetAnsiText(), item.text.GetAnsiText());
  }

  WToolbarItemInfoArray items;
  ASSERT_TRUE(items.SetCount(3));
  EXPECT_EQ(items.GetCount(), 3);
  // SetCount has to leave constructed elements behind, with -1 and true where zeroed memory would
  // give 0 and false.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].handle, -1);
    EXPECT_TRUE(items[i].enabled);
    EXPECT_TRUE(items[i].text.GetNull());
  }
  items[1] = item;
  WToolbarItemInfoArray shared(items);
  // Whether or not the two arrays share storage after the copy, a write through one must stay
  // invisible in the other: items keeps 9 and "Open". The untouched style in shared shows that the
  // rest of the element was copied.
  shared[1].handle = 77;
  shared[1].text = WString("Save");
  EXPECT_EQ(items[1].handle, 9);
  EXPECT_STREQ(items[1].text.GetAnsiText(), "Open");
  EXPECT_EQ(shared[1].handle, 77);
  EXPECT_EQ(shared[1].style, WTISCheckGroup);
}
