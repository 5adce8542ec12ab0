// Tab controls: tabs and their items, pages in the display area, selection, tab sizes and
// re-creation; column headings.
#include <gtest/gtest.h>
#include <vexmol/wcolhead.hpp>
#include <vexmol/wtabctrl.hpp>
#include <vexmol/wtooltip.hpp>

#include <commctrl.h>

#include <string>

#include "ctltest.hpp"

using ctltest::InParent;
using ctltest::MakeTopLevel;
using ctltest::Rect;

namespace {

// Fixture for the tab control tests: a top-level parent, the control, and three pages that are
// siblings of the control, not its children. Each test adds its own tabs and binds pages with
// SetWindow, so page positions are compared in the parent's coordinates.
class TabControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeTopLevel(parent, 500, 400));
    tabs.SetWindowID(2301);
    ASSERT_TRUE(tabs.Create(&parent, Rect(10, 10, 300, 200), nullptr));
    // The pages are created without WS_VISIBLE and at 50 by 40. A page found visible, moved or
    // resized later was therefore changed by the tab control, not by its creation.
    for (WWindow* page : {&pages[0], &pages[1], &pages[2]})
      ASSERT_TRUE(page->Create(&parent, Rect(0, 0, 50, 40), nullptr, WS_CHILD, 0));
  }
  // Works out where a page belongs: the control's rectangle in the parent, cut down by AdjustRect
  // to the part below and inside the tabs. It reads the present size, so it must be called again
  // after a resize.
  WRect DisplayArea() {
    WRect area = tabs.GetRectangle(false);
    tabs.AdjustRect(true, area);
    return area;
  }
  WWindow parent;
  WTabControl tabs;
  WWindow pages[3];
};

}  // namespace

TEST_F(TabControlTest, TabsCarryItemsWithTextImageAndUserData) {
  int data = 0;
  EXPECT_EQ(tabs.Add(0, "first", 2, false, &data), 0);
  EXPECT_EQ(tabs.Add(1, "second"), 1);
  EXPECT_EQ(tabs.Add(9, 3), 2);  // past the end: appended
  EXPECT_EQ(tabs.GetCount(), 3);
  // A tab made with Add has an item object behind it, and that item knows its own index. User data
  // is held in the item, which is why GetUserData(0) can return the address given to Add.
  ASSERT_NE(tabs.GetRealUserData(2), nullptr);
  EXPECT_EQ(tabs.GetRealUserData(2)->tabIndex, 2);
  EXPECT_EQ(tabs.GetUserData(0), &data);
  EXPECT_EQ(std::string(tabs.GetText(1).GetAnsiText()), "second");
  EXPECT_TRUE(tabs.SetText(1, "renamed"));
  // The text is read back with a raw message, so the check proves that SetText reached the native
  // control and not just the wrapper's own data.
  char text[32] = {};
  TCITEMA tab = {};
  tab.mask = TCIF_TEXT;
  tab.pszText = text;
  tab.cchTextMax = sizeof(text);
  SendMessageA(tabs.GetHandle(), TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&tab));
  EXPECT_STREQ(text, "renamed");
  EXPECT_EQ(tabs.GetImageIndex(0), 2);
  EXPECT_TRUE(tabs.SetImageIndex(0, 4));
  EXPECT_EQ(tabs.GetImageIndex(0), 4);
  // Index 7 lies past the three tabs. Each accessor has its own way to report that: false, -1 or
  // the null string.
  EXPECT_FALSE(tabs.SetUserData(7, nullptr));
  EXPECT_EQ(tabs.GetImageIndex(7), -1);
  EXPECT_TRUE(tabs.GetText(7).GetNull());
}

TEST_F(TabControlTest, TabsOfTheProgramKeepTheirOwnData) {
  // lParams a program gave with the raw message are neither taken for items nor freed.
  int canary = 0x4321;
  TCITEMA tab = {};
  tab.mask = TCIF_TEXT | TCIF_PARAM;
  tab.pszText = const_cast<char*>("raw");
  tab.lParam = reinterpret_cast<LPARAM>(&canary);
  ASSERT_EQ(SendMessageA(tabs.GetHandle(), TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&tab)), 0);
  // The second raw tab carries a zero lParam, so both a foreign pointer and no pointer at all are
  // covered next to the item of the tab that Add makes.
  tab.lParam = 0;
  ASSERT_EQ(SendMessageA(tabs.GetHandle(), TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&tab)), 1);
  tabs.Add(2, "own");
  EXPECT_EQ(tabs.GetRealUserData(0), nullptr);
  // A tab inserted by raw message has no item that could hold user data, so setting it is refused
  // instead of overwriting the program's lParam.
  EXPECT_FALSE(tabs.SetUserData(0, &tabs));
  EXPECT_EQ(tabs.GetUserData(1), nullptr);
  // The higher index goes first, since deleting tab 0 would shift the others down. After both
  // deletions only the tab made by Add is left for DeleteAll.
  EXPECT_TRUE(tabs.Delete(1));
  EXPECT_TRUE(tabs.Delete(0));
  EXPECT_EQ(canary, 0x4321);
  EXPECT_EQ(tabs.GetCount(), 1);
  EXPECT_TRUE(tabs.DeleteAll());
  EXPECT_EQ(tabs.GetCount(), 0);
}

TEST_F(TabControlTest, SelectionSwitchesAndPlacesPages) {
  for (int i = 0; i < 3; ++i) tabs.Add(i, "tab");
  // The flags after the page mean move, size and delete with the tab. Page 1 is bound with size
  // off, which the width check after its selection relies on.
  ASSERT_TRUE(tabs.SetWindow(0, &pages[0], true, true, false));
  ASSERT_TRUE(tabs.SetWindow(1, &pages[1], true, false, false));
  ASSERT_TRUE(tabs.SetWindow(2, &pages[2], true, true, false));
  WRect area = DisplayArea();
  // The selected tab's page fills the display area and shows; the others stay hidden.
  EXPECT_TRUE(IsWindowVisible(pages[0].GetHandle()) || !IsWindowVisible(parent.GetHandle()));
  // The style bit is tested because IsWindowVisible also answers false for a shown page whose
  // parent is hidden.
  EXPECT_TRUE(pages[0].GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(pages[1].GetStyle() & WS_VISIBLE);
  RECT r = InParent(pages[0].GetHandle());
  EXPECT_EQ(r.left, area.x);
  EXPECT_EQ(r.top, area.y);
  EXPECT_EQ(r.right - r.left, area.width);

  ctltest::Recorder recorder;
  WTabControlEventData seen;
  // The handler copies the event data so that it can be checked after the call, and answers false
  // so that the control goes on to switch the pages.
  recorder.Listen(tabs, SelectEvent, [&](WEventData* data) {
    seen = *static_cast<WTabControlEventData*>(data);
    return false;
  });
  ASSERT_TRUE(tabs.SetSelected(1));
  EXPECT_EQ(seen.selected, 1);
  EXPECT_EQ(seen.previous, 0);
  EXPECT_FALSE(pages[0].GetStyle() & WS_VISIBLE);
  EXPECT_TRUE(pages[1].GetStyle() & WS_VISIBLE);
  // Move only: the corner goes to the display area, the size stays.
  r = InParent(pages[1].GetHandle());
  EXPECT_EQ(r.left, area.x);
  EXPECT_EQ(r.top, area.y);
  // 50 is the width the page was created with, as its size flag is off.
  EXPECT_EQ(r.right - r.left, 50);

  // A handler that takes the selection keeps the pages as they are.
  recorder.reactions[SelectEvent] = ctltest::Recorder::Answer(true);
  // The call still reports success when a handler takes the event. Only the page switch is left
  // out: page 1 stays shown and page 2 stays hidden.
  ASSERT_TRUE(tabs.SetSelected(2));
  EXPECT_TRUE(pages[1].GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(pages[2].GetStyle() & WS_VISIBLE);
  // Either outcome for -1 is accepted, a refusal or a cleared selection. The check fails only if
  // the call claims success while a tab is still selected.
  EXPECT_FALSE(tabs.SetSelected(-1) && tabs.GetSelected() != -1);
}

TEST_F(TabControlTest, ResizingPlacesTheSelectedPageAgain) {
  tabs.Add(0, "one");
  tabs.Add(1, "two");
  ASSERT_TRUE(tabs.SetWindow(0, &pages[0], true, true, false));
  ASSERT_TRUE(tabs.SetRectangle(Rect(20, 30, 360, 260), true));
  // Taken after the resize, so it is the new display area. Page 0 has both move and size set and
  // must match it in all four values without another SetWindow or SetSelected.
  WRect area = DisplayArea();
  RECT r = InParent(pages[0].GetHandle());
  EXPECT_EQ(r.left, area.x);
  EXPECT_EQ(r.top, area.y);
  EXPECT_EQ(r.right - r.left, area.width);
  EXPECT_EQ(r.bottom - r.top, area.height);
}

TEST_F(TabControlTest, DeletingATabDeletesOnlyAnOwnedPage) {
  tabs.Add(0, "kept");
  tabs.Add(1, "owned");
  // The owned page is on the heap because the control deletes it with its tab. A fixture member
  // such as pages[0] must be bound with the last flag false, or it would be destroyed twice.
  WWindow* owned = new WWindow;
  ASSERT_TRUE(owned->Create(&parent, Rect(0, 0, 10, 10), nullptr, WS_CHILD, 0));
  // The handle is saved now, as the object behind the pointer is gone once tab 1 is deleted.
  HWND ownedHandle = owned->GetHandle();
  tabs.SetWindow(0, &pages[0], true, false, false);
  tabs.SetWindow(1, owned, true, false, true);
  EXPECT_EQ(tabs.GetWindow(1), owned);
  ASSERT_TRUE(tabs.Delete(1));
  EXPECT_FALSE(IsWindow(ownedHandle));
  ASSERT_TRUE(tabs.Delete(0));
  EXPECT_TRUE(pages[0].GetValid());
}

TEST_F(TabControlTest, TabSizeReadsWithoutChangingIt) {
  // The control from SetUp is replaced, since a tab width that is set takes effect in the native
  // control only with fixed-width (or owner-drawn) tabs.
  tabs.Destroy();
  ASSERT_TRUE(tabs.Create(&parent, Rect(10, 10, 300, 200), nullptr,
                          WS_CHILD | WS_VISIBLE | TCS_FIXEDWIDTH, 0));
  tabs.Add(0, "a");
  ASSERT_TRUE(tabs.SetTabSize([] {
    WSize size;
    size.cx = 80;
    size.cy = 24;
    return size;
  }()));
  WSize size = tabs.GetTabSize();
  EXPECT_EQ(size.cx, 80);
  EXPECT_EQ(size.cy, 24);
  // A second read gives the same width, so the first one left no other size behind.
  EXPECT_EQ(tabs.GetTabSize().cx, 80);
  // Setting the width alone must keep the height: 80 by 24 becomes 60 by 24.
  ASSERT_TRUE(tabs.SetTabWidth(60));
  EXPECT_EQ(tabs.GetTabWidth(), 60);
  EXPECT_EQ(tabs.GetTabHeight(), 24);
}

TEST_F(TabControlTest, CloneWindowKeepsTabsItemsPagesAndSelection) {
  tabs.Destroy();
  // Created anew with TCS_TOOLTIPS so that there is a tooltip whose survival can be followed.
  ASSERT_TRUE(tabs.Create(&parent, Rect(10, 10, 300, 200), nullptr,
                          tabs.GetDefaultStyle() | TCS_TOOLTIPS, 0));
  WToolTip* tooltip = tabs.GetToolTip();
  ASSERT_NE(tooltip, nullptr);
  int data = 0;
  tabs.Add(0, "zero", 1, false, &data);
  tabs.Add(1, "one");
  // The item's address is kept to show that re-creation hands the same object to the new window
  // and does not make a copy, so pointers a program holds stay good.
  WTabControlItem* item = tabs.GetRealUserData(1);
  tabs.SetWindow(1, &pages[1], true, true, false);
  // Tab 1 is selected because a new control selects its first tab by itself, which would hide a
  // selection that was lost.
  ASSERT_TRUE(tabs.SetSelected(1));
  HWND old = tabs.GetHandle();
  ASSERT_TRUE(tabs.CloneWindow(tabs.GetStyle(), tabs.GetExtendedStyle(), nullptr));
  ASSERT_NE(tabs.GetHandle(), old);
  ASSERT_EQ(tabs.GetCount(), 2);
  EXPECT_EQ(tabs.GetRealUserData(1), item);
  EXPECT_EQ(tabs.GetUserData(0), &data);
  EXPECT_EQ(std::string(tabs.GetText(0).GetAnsiText()), "zero");
  EXPECT_EQ(tabs.GetSelected(), 1);
  EXPECT_EQ(tabs.GetWindow(1), &pages[1]);
  EXPECT_TRUE(pages[1].GetStyle() & WS_VISIBLE);
  // One tooltip object, still the control's live tooltip.
  EXPECT_EQ(tabs.GetToolTip(), tooltip);
  EXPECT_TRUE(tooltip->GetValid());
  // The native control is asked too: the wrapper could return the right object while the new
  // window used another tooltip window.
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(tabs.GetHandle(), TCM_GETTOOLTIPS, 0, 0)),
            tooltip->GetHandle());
}

// ---- column headings ----------------------------------------------------------------------

namespace {

// Fixture for the heading tests: a header control on a fresh top-level parent. The parent matters
// for notifications too, as a header reports to its parent window.
class ColumnHeadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeTopLevel(parent));
    heading.SetWindowID(2401);
    ASSERT_TRUE(heading.Create(&parent, Rect(0, 0, 400, 24), nullptr));
  }
  WWindow parent;
  WColumnHeading heading;
};

}  // namespace

TEST_F(ColumnHeadingTest, HeadingsWithFormatsWidthsAndData) {
  int data = 0;
  // Index -1 appends, and the answer is the position the heading got: 0, then 1.
  EXPECT_EQ(heading.Add(-1, WCHTextItem, nullptr, "Name", 100, WCHAlignCenter, &data), 0);
  EXPECT_EQ(heading.Add(-1, WCHTextItem, nullptr, "Size", 60, WCHAlignLeft, nullptr), 1);
  EXPECT_EQ(heading.GetCount(), 2);
  EXPECT_EQ(heading.GetAlignment(0), WCHAlignCenter);
  EXPECT_EQ(heading.GetType(0), WCHTextItem);
  EXPECT_EQ(heading.GetColumnWidth(0), 100);
  EXPECT_EQ(heading.GetUserData(0), &data);
  ASSERT_TRUE(heading.SetAlignment(0, WCHAlignRight));
  EXPECT_EQ(heading.GetAlignment(0), WCHAlignRight);
  HDITEMA format = {};
  format.mask = HDI_FORMAT;
  SendMessageA(heading.GetHandle(), HDM_GETITEMA, 0, reinterpret_cast<LPARAM>(&format));
  // HDF_RIGHT is 1 and HDF_CENTER is 2. The heading was centred before, so a setter that only
  // added bits would leave 3 here; the old alignment has to be cleared first.
  EXPECT_EQ(format.fmt & (HDF_CENTER | HDF_RIGHT), HDF_RIGHT);
  ASSERT_TRUE(heading.SetType(1, WCHBitmapItem));
  EXPECT_EQ(heading.GetType(1), WCHBitmapItem);
  // Only headings 0 and 1 exist, so 5 gives -1 for a width and false for a setter.
  EXPECT_EQ(heading.GetColumnWidth(5), -1);
  EXPECT_FALSE(heading.SetAlignment(5, WCHAlignLeft));

  std::string text(300, 'h');
  ASSERT_TRUE(heading.SetText(1, WString(text.c_str())));
  // The control reports no capacity, so 256 characters are read.
  EXPECT_EQ(std::string(heading.GetText(1).GetAnsiText()), text.substr(0, 256));
  EXPECT_TRUE(heading.GetText(9).GetNull());
}

TEST_F(ColumnHeadingTest, CloneWindowKeepsEveryHeadingInOrder) {
  // The array is left unset because only the addresses of its elements are used, as two distinct
  // user data values.
  int data[2];
  heading.Add(-1, WCHTextItem, nullptr, "left", 70, WCHAlignLeft, &data[0]);
  heading.Add(-1, WCHTextItem, nullptr, "right", 90, WCHAlignRight, &data[1]);
  // The two headings differ in text, width, alignment and data, so a swap or a mix-up between them
  // during re-creation would show.
  ASSERT_TRUE(heading.CloneWindow(heading.GetStyle(), heading.GetExtendedStyle(), nullptr));
  ASSERT_EQ(heading.GetCount(), 2);
  EXPECT_EQ(std::string(heading.GetText(1).GetAnsiText()), "right");
  EXPECT_EQ(heading.GetColumnWidth(0), 70);
  EXPECT_EQ(heading.GetAlignment(1), WCHAlignRight);
  EXPECT_EQ(heading.GetUserData(1), &data[1]);
}

TEST_F(ColumnHeadingTest, HeaderNotificationsNameTheirHeading) {
  heading.Add(-1, WCHTextItem, nullptr, "a", 70, WCHAlignLeft, nullptr);
  heading.Add(-1, WCHTextItem, nullptr, "b", 70, WCHAlignLeft, nullptr);
  ctltest::Recorder recorder;
  WColumnHeadingEventData seen;
  auto keep = [&](WEventData* data) {
    seen = *static_cast<WColumnHeadingEventData*>(data);
    // Answering true marks the event as taken. The reply to the notification is still expected to
    // be 0.
    return true;
  };
  recorder.Listen(heading, ChangeEvent, keep);
  recorder.Listen(heading, ClickEvent, keep);
  recorder.Listen(heading, DoubleClickEvent, keep);
  struct Case {
    UINT code;
    WEventID event;
  } cases[] = {{HDN_ITEMCHANGEDA, ChangeEvent},
               {HDN_ITEMCLICKA, ClickEvent},
               {HDN_ITEMDBLCLICKA, DoubleClickEvent}};
  for (const Case& c : cases) {
    // Cleared for each case, so that a size of one means this notice raised exactly one event.
    recorder.ids.clear();
    NMHEADERA notice = {};
    notice.hdr.code = c.code;
    // Item and button are both 1, which tells values that were passed on from fields left at zero.
    notice.iItem = 1;
    notice.iButton = 1;
    EXPECT_EQ(ctltest::SendNotify(parent.GetHandle(), heading.GetHandle(), &notice.hdr), 0);
    ASSERT_EQ(recorder.ids.size(), 1u) << c.code;
    EXPECT_EQ(recorder.ids[0], c.event);
    EXPECT_EQ(seen.item, 1);
    EXPECT_EQ(seen.button, 1);
  }
}
