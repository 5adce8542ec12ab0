// Real mouse and key input on item controls: the controls' own notifications reach their
// events with the item fields filled. Uses the desktop's cursor, focus and foreground, so the
// suites run alone.
#include <gtest/gtest.h>
#include <vexmol/wcolhead.hpp>
#include <vexmol/wcombobox.hpp>
#include <vexmol/wdrag.hpp>
#include <vexmol/wlistbox.hpp>
#include <vexmol/wlistview.hpp>
#include <vexmol/wtabctrl.hpp>
#include <vexmol/wtreeview.hpp>
#include <vexmol/wupdown.hpp>
#include <vexmol/wwinevent.hpp>

#include <commctrl.h>

#include <functional>
#include <string>

#include "ctltest.hpp"
#include "input_support.hpp"

using ctltest::MakeShown;
using ctltest::Recorder;
using ctltest::Rect;
using inputtest::ClickAt;
using inputtest::Middle;
using inputtest::Mouse;
using inputtest::MoveTo;
using inputtest::Press;

namespace {

// The rectangle of a tree item's label, in the tree's client coordinates.
bool LabelRect(const WTreeView& tree, WTreeViewItemHandle item, RECT& rect) {
  *reinterpret_cast<HTREEITEM*>(&rect) = reinterpret_cast<HTREEITEM>(item);
  // The message reads the item handle from the first bytes of the rectangle and then overwrites
  // them with the answer, which is why the handle is written there just before. TRUE asks for the
  // label alone instead of the whole row. The result is false for an item that is not visible, and
  // the rectangle is then of no use.
  return SendMessageA(tree.GetHandle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
}

// Counts the timer's calls within one drag; a test must set it back to 0 before it starts the
// timer, or the release and the Esc would come at the wrong tick or not at all.
int g_dragTicks = 0;

// Runs whenever a message loop on this thread dispatches the timer, including a modal loop that
// the test itself cannot get out of. At the 200 ms interval used below, the button goes up after
// about 400 ms and Esc follows after about 1200 ms.
void CALLBACK DragTick(HWND, UINT, UINT_PTR, DWORD) {
  ++g_dragTicks;
  if (g_dragTicks == 2) Mouse(MOUSEEVENTF_LEFTUP);
  if (g_dragTicks == 6) Press(VK_ESCAPE);
}

}  // namespace

// Clicks the same row twice. The first click must select it, and the second must follow within the
// system's double-click time to count as a double click, so no fixed pause may be put between
// them.
TEST(ListBoxSerial, ClicksRaiseSelectAndDoubleClick) {
  WWindow parent;
  ASSERT_TRUE(MakeShown(parent));
  WListBox box;
  box.SetWindowID(2601);
  ASSERT_TRUE(box.Create(&parent, Rect(10, 10, 200, 200), nullptr));
  for (const char* text : {"zero", "one", "two"}) box.Add(text);
  Recorder recorder;
  recorder.Listen(box, SelectEvent);
  recorder.Listen(box, DoubleClickEvent);
  RECT item = {};
  SendMessageA(box.GetHandle(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  ASSERT_TRUE(ClickAt(box.GetHandle(), Middle(item)));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(SelectEvent) > 0; }, 5000));
  // Indexes start at 0, so the rectangle asked for above belongs to "one".
  EXPECT_EQ(box.GetSelected(), 1);
  ASSERT_TRUE(ClickAt(box.GetHandle(), Middle(item)));
  EXPECT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(DoubleClickEvent) > 0; }, 5000));
}

TEST(ListViewSerial, ClicksAndReturnNameTheirItem) {
  WWindow parent;
  ASSERT_TRUE(MakeShown(parent));
  WListView list;
  list.SetWindowID(2602);
  ASSERT_TRUE(list.Create(&parent, Rect(10, 10, 300, 250), nullptr,
                          WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0));
  list.AddColumn("name", -1, 150, WLVColumnLeft, -1);
  for (const char* text : {"a", "b", "c"}) list.Add(text, -1, 0, -1, nullptr, 0);
  Recorder recorder;
  // Starts at a value that is neither a row nor the -1 for no item, so a handler that never ran
  // cannot pass for a right answer.
  WLong item = -5;
  auto keep = [&](WEventData* data) {
    item = static_cast<WListViewEventData*>(data)->item;
    return false;
  };
  recorder.Listen(list, ClickEvent, keep);
  recorder.Listen(list, DoubleClickEvent, keep);
  WRect row = list.GetRectangle(2L, WLVLabelRect);
  // Five pixels into the label and half way down the row, so the click lands on the item itself
  // and not on the empty part of the report row.
  POINT onRow = {row.x + 5, row.y + row.height / 2};
  ASSERT_TRUE(ClickAt(list.GetHandle(), onRow));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(ClickEvent) == 1; }, 5000));
  EXPECT_EQ(item, 2);
  // Below the last row there is no item.
  POINT below = {20, 230};
  // This click also lies between the first click on the row and the next pair: being far from the
  // row, it keeps that earlier click from joining them as a double click.
  ASSERT_TRUE(ClickAt(list.GetHandle(), below));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(ClickEvent) == 2; }, 5000));
  EXPECT_EQ(item, -1);
  ASSERT_TRUE(ClickAt(list.GetHandle(), onRow));
  ASSERT_TRUE(ClickAt(list.GetHandle(), onRow));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(DoubleClickEvent) == 1; }, 5000));
  EXPECT_EQ(item, 2);
  // Return on the focused item counts as a double click on it.
  list.SetState(1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  SetFocus(list.GetHandle());
  // The last double click left 2 here. The reset makes sure that the 1 expected below comes from
  // the Return key.
  item = -5;
  Press(VK_RETURN);
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(DoubleClickEvent) == 2; }, 5000));
  EXPECT_EQ(item, 1);
}

TEST(ListViewSerial, ATypedLabelIsStored) {
  WWindow parent;
  ASSERT_TRUE(MakeShown(parent));
  WListView list;
  list.SetWindowID(2603);
  ASSERT_TRUE(list.Create(&parent, Rect(10, 10, 300, 250), nullptr,
                          WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, 0));
  list.AddColumn("name", -1, 150, WLVColumnLeft, -1);
  list.Add("old", -1, 0, -1, nullptr, 0);
  Recorder recorder;
  recorder.Listen(list, BeginLabelEditEvent);
  recorder.Listen(list, EndLabelEditEvent);
  SetFocus(list.GetHandle());
  HWND edit = list.EditLabel(0);
  ASSERT_NE(edit, nullptr);
  // Checked without pumping messages: the begin event has to be raised before EditLabel returns.
  EXPECT_EQ(recorder.Count(BeginLabelEditEvent), 1);
  // Selects the whole old label, so that the typed letters replace it and are not added to it.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  // The keys are pressed without Shift, so the text that arrives is in small letters.
  for (WORD key : {'N', 'E', 'W'}) Press(key);
  ASSERT_TRUE(vxtest::PumpUntil([&] { return GetWindowTextLengthA(edit) == 3; }, 5000));
  Press(VK_RETURN);
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(EndLabelEditEvent) == 1; }, 5000));
  EXPECT_EQ(std::string(list.GetText(0, 0).GetAnsiText()), "new");
}

TEST(ListViewSerial, DraggingAnItemRunsTheLibrarysDrag) {
  WWindow parent;
  ASSERT_TRUE(MakeShown(parent));
  WListView list;
  list.SetWindowID(2604);
  ASSERT_TRUE(
      list.Create(&parent, Rect(10, 10, 300, 250), nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0));
  list.AddColumn("name", -1, 150, WLVColumnLeft, -1);
  list.Add("dragged", -1, 0, -1, nullptr, 0);
  Recorder recorder;
  recorder.Listen(list, DragStartEvent);
  recorder.Listen(list, DragEndEvent);
  // The drag loop is modal: a timer inside it lets the button go, and a second tick ends
  // the loop with Esc should it still run.
  g_dragTicks = 0;
  // The timer belongs to no window; its callback is run by whichever loop dispatches the message,
  // so it keeps ticking inside the drag loop.
  UINT_PTR timer = SetTimer(nullptr, 0, 200, &DragTick);
  WRect row = list.GetRectangle(0L, WLVLabelRect);
  POINT at = {row.x + 5, row.y + row.height / 2};
  ClientToScreen(list.GetHandle(), &at);
  ASSERT_TRUE(MoveTo(at));
  Mouse(MOUSEEVENTF_LEFTDOWN);
  // Four relative moves of 6 by 4 add up to 24 by 16, enough to go beyond the small distance
  // within which a press still counts as a click.
  for (int step = 1; step <= 4; ++step) Mouse(MOUSEEVENTF_MOVE, 6, 4);
  // The drag starts and ends inside this wait: pumping delivers the mouse moves, the list then
  // enters the modal loop, and the condition is looked at again only after that loop has returned.
  EXPECT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(DragEndEvent) == 1; }, 8000));
  // Stopped before anything else, so that a later tick cannot send a button release or an Esc into
  // another test.
  KillTimer(nullptr, timer);
  // Lets the button go once more in case the timer never got that far; a button left down would
  // upset the tests that follow.
  Mouse(MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(recorder.Count(DragStartEvent), 1);
  // A drag that ended properly has given the mouse capture back.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST(TreeViewSerial, ClickNamesTheItemAndARightClickIsOneContextMenu) {
  WWindow parent;
  ASSERT_TRUE(MakeShown(parent));
  WTreeView tree;
  tree.SetWindowID(2605);
  ASSERT_TRUE(tree.Create(&parent, Rect(10, 10, 250, 250), nullptr));
  tree.Add("first");
  WTreeViewItemHandle second = tree.Add("second");
  Recorder recorder;
  WTreeViewItemHandle item = 0;
  recorder.Listen(tree, ClickEvent, [&](WEventData* data) {
    item = static_cast<WTreeViewEventData*>(data)->item;
    return false;
  });
  WContextMenuEventData menu;
  // The event record is copied whole, because the checks on its fields run after the handler has
  // returned.
  recorder.Listen(tree, ContextMenuEvent, [&](WEventData* data) {
    menu = *static_cast<WContextMenuEventData*>(data);
    return true;
  });
  RECT rect = {};
  ASSERT_TRUE(LabelRect(tree, second, rect));
  POINT on = Middle(rect);
  ASSERT_TRUE(ClickAt(tree.GetHandle(), on));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(ClickEvent) == 1; }, 5000));
  EXPECT_EQ(item, second);

  ASSERT_TRUE(ClickAt(tree.GetHandle(), on, true));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(ContextMenuEvent) > 0; }, 5000));
  // The event reports screen coordinates while the click point is in the tree's client
  // coordinates, so the point is converted before the comparison.
  POINT screen = on;
  ClientToScreen(tree.GetHandle(), &screen);
  EXPECT_EQ(menu.x, screen.x);
  EXPECT_EQ(menu.y, screen.y);
  EXPECT_EQ(menu.target, &tree);
  // The window's own context-menu message after it is swallowed.
  SendMessageA(tree.GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.GetHandle()),
               MAKELPARAM(screen.x, screen.y));
  // The condition is never true, so this simply pumps messages for 200 ms, giving a second event
  // time to show up before the count is checked.
  vxtest::PumpUntil([] { return false; }, 200);
  EXPECT_EQ(recorder.Count(ContextMenuEvent), 1);
}

// One expansion or collapse is one event, raised before the change, whatever road it came by:
// a program that adds four children whenever an item expands adds them once each time.
TEST(TreeViewSerial, EachExpansionAndCollapseRaisesOneEvent) {
  WWindow parent;
  ASSERT_TRUE(MakeShown(parent));
  WTreeView tree;
  tree.SetWindowID(2611);
  ASSERT_TRUE(tree.Create(&parent, Rect(10, 10, 250, 250), nullptr));
  HWND handle = tree.GetHandle();
  // Counts the direct children by walking from the first child through its siblings until a null
  // handle; grandchildren are not counted.
  auto children = [&](WTreeViewItemHandle item) {
    int n = 0;
    for (WTreeViewItemHandle c = tree.Retrieve(item, TVGN_CHILD); c;
         c = tree.Retrieve(c, TVGN_NEXT))
      ++n;
    return n;
  };
  // An item that shows its button before it has children.
  auto addLazy = [&](const char* text) {
    WTreeViewItemHandle item = tree.Add(text);
    TVITEMA button = {};
    button.mask = TVIF_CHILDREN | TVIF_HANDLE;
    button.hItem = reinterpret_cast<HTREEITEM>(item);
    // Tells the control that the item has children although none exist yet. Without this the item
    // would have no button to click and nothing to expand.
    button.cChildren = 1;
    SendMessageA(handle, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&button));
    return item;
  };
  Recorder recorder;
  recorder.Listen(tree, ExpandEvent, [&](WEventData* data) {
    WTreeViewItemHandle item = static_cast<WTreeViewEventData*>(data)->item;
    // The children are added only while the item still counts as collapsed. This proves that the
    // event comes before the change: if it came after, the item would be expanded already and the
    // child count would stay at 0.
    if (!tree.GetExpanded(item))
      for (const char* text : {"one", "two", "three", "four"}) tree.Add(text, item);
    return true;
  });
  recorder.Listen(tree, CollapseEvent);
  // Finds the expand button by asking the control: it tries each x from the left edge up to the
  // label, at the label's middle height, and stops at the first point reported as on the button.
  // No button size or indent is assumed. If no point matches, the result lies at the label's left
  // edge.
  auto button = [&](WTreeViewItemHandle item) {
    RECT label = {};
    LabelRect(tree, item, label);
    TVHITTESTINFO hit = {};
    hit.pt.y = (label.top + label.bottom) / 2;
    for (hit.pt.x = 0; hit.pt.x < label.left; ++hit.pt.x) {
      SendMessageA(handle, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.flags & TVHT_ONITEMBUTTON) break;
    }
    return hit.pt;
  };
  // Sends both clicks without pumping in between, so they are sure to fall within the double-click
  // time. False means that the cursor could not be placed.
  auto doubleClick = [&](WTreeViewItemHandle item) {
    RECT label = {};
    LabelRect(tree, item, label);
    POINT on = Middle(label);
    ClientToScreen(handle, &on);
    if (!inputtest::MoveTo(on)) return false;
    for (int i = 0; i < 2; ++i) {
      Mouse(MOUSEEVENTF_LEFTDOWN);
      Mouse(MOUSEEVENTF_LEFTUP);
    }
    return true;
  };
  // One way of expanding and collapsing an item. Each function only starts the action and says
  // whether it could; the loop below waits for the change and counts the events, so a new road
  // needs no checks of its own.
  struct Road {
    const char* name;
    std::function<bool(WTreeViewItemHandle)> expand, collapse;
  } roads[] = {
      {"keys",
       [&](WTreeViewItemHandle item) {
         tree.SetSelectedItem(item);
         SetFocus(handle);
         Press(VK_RIGHT);
         return true;
       },
       [&](WTreeViewItemHandle item) {
         // Relies on the focus that the expanding half gave to the tree, so this half only works
         // after the other.
         tree.SetSelectedItem(item);
         Press(VK_LEFT);
         return true;
       }},
      {"button clicks", [&](WTreeViewItemHandle item) { return ClickAt(handle, button(item)); },
       [&](WTreeViewItemHandle item) { return ClickAt(handle, button(item)); }},
      {"double clicks", doubleClick, doubleClick},
      {"code", [&](WTreeViewItemHandle item) { return tree.Expand(item); },
       [&](WTreeViewItemHandle item) { return tree.Collapse(item, false); }},
  };
  // Each road gets a fresh item, since the first expansion of an item is a case of its own and can
  // be met only once.
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    WTreeViewItemHandle item = addLazy(road.name);
    // Twice: the control notifies the first expansion of an item, not the second.
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      // Clear of the last click, so that the next one starts no double click.
      vxtest::PumpUntil([] { return false; }, GetDoubleClickTime() + 50);
      // Cleared before each half, so that the counts below belong to this one change.
      recorder.ids.clear();
      ASSERT_TRUE(road.expand(item));
      ASSERT_TRUE(vxtest::PumpUntil([&] { return tree.GetExpanded(item); }, 5000));
      // The item is expanded already; the extra 100 ms let a repeated event arrive and spoil the
      // count of one.
      vxtest::PumpUntil([] { return false; }, 100);
      EXPECT_EQ(recorder.Count(ExpandEvent), 1);
      // Collapsing keeps the children, so the handler's four are added to those already there: 4
      // after the first round, 8 after the second.
      EXPECT_EQ(children(item), 4 * round);
      vxtest::PumpUntil([] { return false; }, GetDoubleClickTime() + 50);
      recorder.ids.clear();
      ASSERT_TRUE(road.collapse(item));
      ASSERT_TRUE(vxtest::PumpUntil([&] { return !tree.GetExpanded(item); }, 5000));
      vxtest::PumpUntil([] { return false; }, 100);
      EXPECT_EQ(recorder.Count(CollapseEvent), 1);
      // A collapse must not be reported as an expansion too, which would add four more children in
      // a program like the one above.
      EXPECT_EQ(recorder.Count(ExpandEvent), 0);
    }
  }
}

// A label edit by real input: Wine's tree view starts none on F2, but a click on the label of
// the selected item does once the double-click time has passed. EndLabelEditEvent carries the
// typed text; the label is kept unless a handler takes the event.
TEST(TreeViewSerial, ALabelEditByRealInputRaisesBeginAndEnd) {
  WWindow parent;
  ASSERT_TRUE(MakeShown(parent));
  WTreeView tree;
  tree.SetWindowID(2610);
  ASSERT_TRUE(tree.Create(&parent, Rect(10, 10, 250, 250), nullptr,
                          tree.GetDefaultStyle() | TVS_EDITLABELS, 0));
  HWND handle = tree.GetHandle();
  tree.Add("first");
  WTreeViewItemHandle item = tree.Add("old");
  // The item has to be selected beforehand: a click on an unselected label would only select it
  // and start no edit.
  ASSERT_TRUE(tree.SetSelectedItem(item));
  SetFocus(handle);
  // The order of the cases matters, because they share one item. The refused edit and the
  // cancelled one both leave "old" in place for the next case; the accepted one changes the label
  // for good and so comes last.
  struct Case {
    WORD finish;
    bool refuse;  // the end handler takes the event
    const char* typed;  // the record's text
    const char* label;
  } cases[] = {{VK_RETURN, true, "new", "old"},
               {VK_ESCAPE, false, "<null>", "old"},
               {VK_RETURN, false, "new", "new"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.finish == VK_RETURN ? "Enter" : "Esc") +
                 (c.refuse ? ", refused" : ""));
    Recorder recorder;
    std::string typed;
    recorder.Listen(tree, BeginLabelEditEvent);
    recorder.Listen(tree, EndLabelEditEvent, [&](WEventData* data) {
      // The tree's label edit uses the list view's record type. Its text is null when the edit was
      // cancelled, and a std::string must not be built from null, so a readable mark takes its
      // place.
      const char* text = static_cast<WListViewDispEventData*>(data)->text;
      typed = text ? text : "<null>";
      return c.refuse;
    });
    HWND edit = nullptr;
    // Clear of the last click, so that this one is no double click.
    vxtest::PumpUntil([] { return false; }, GetDoubleClickTime() + 100);
    RECT label = {};
    ASSERT_TRUE(LabelRect(tree, item, label));
    ASSERT_TRUE(ClickAt(handle, Middle(label)));
    // The edit field appears only after the double-click time has passed, hence the wait. It must
    // also have the focus, or the letters typed next would go to the tree.
    ASSERT_TRUE(vxtest::PumpUntil(
        [&] {
          edit = reinterpret_cast<HWND>(SendMessageA(handle, TVM_GETEDITCONTROL, 0, 0));
          return edit && GetFocus() == edit;
        },
        5000));
    EXPECT_EQ(recorder.Count(BeginLabelEditEvent), 1);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (WORD key : {'N', 'E', 'W'}) Press(key);
    // The finishing key is held back until all three letters have arrived, so that the text in the
    // event is the complete one.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return ctltest::WindowText(edit) == "new"; }, 5000));
    Press(c.finish);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(EndLabelEditEvent) == 1; }, 5000));
    EXPECT_EQ(typed, c.typed);
    EXPECT_EQ(std::string(tree.GetText(item).GetAnsiText()), c.label);
    // The next case clicks the same label, so the old edit field has to be gone first.
    EXPECT_TRUE(vxtest::PumpUntil([&] { return !IsWindow(edit); }, 5000));
    // The handlers refer to the recorder, the string and the case of this pass. They must be
    // removed before the pass ends, or the next edit would call into objects that no longer exist.
    tree.RemoveEventHandler(BeginLabelEditEvent);
    tree.RemoveEventHandler(EndLabelEditEvent);
  }
}

TEST(HeaderSerial, ClickingAndDraggingADividerNameTheHeading) {
  WWindow parent;
  ASSERT_TRUE(MakeShown(parent));
  WColumnHeading heading;
  heading.SetWindowID(2606);
  ASSERT_TRUE(heading.Create(&parent, Rect(10, 10, 400, 24), nullptr));
  heading.Add(-1, WCHTextItem, nullptr, "first", 100, WCHAlignLeft, nullptr);
  heading.Add(-1, WCHTextItem, nullptr, "second", 100, WCHAlignLeft, nullptr);
  Recorder recorder;
  // Shared by both events and overwritten by each, so it has to be checked before the next action
  // starts.
  WColumnHeadingEventData seen;
  auto keep = [&](WEventData* data) {
    seen = *static_cast<WColumnHeadingEventData*>(data);
    return false;
  };
  recorder.Listen(heading, ClickEvent, keep);
  recorder.Listen(heading, ChangeEvent, keep);
  // Each heading is 100 wide, so x = 150 is the middle of the second one, whose index is 1.
  POINT second = {150, 12};
  ASSERT_TRUE(ClickAt(heading.GetHandle(), second));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(ClickEvent) > 0; }, 5000));
  EXPECT_EQ(seen.item, 1);

  // x = 100 is the border between the two headings, where a press takes hold of the first one's
  // width instead of clicking a heading.
  POINT divider = {100, 12};
  ClientToScreen(heading.GetHandle(), &divider);
  ASSERT_TRUE(MoveTo(divider));
  Mouse(MOUSEEVENTF_LEFTDOWN);
  // Dragging 40 to the right makes the first heading 100 + 40 = 140 wide. The event names heading
  // 0, the one to the left of the divider.
  POINT wider = {divider.x + 40, divider.y};
  ASSERT_TRUE(MoveTo(wider));
  Mouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(vxtest::PumpUntil([&] { return heading.GetColumnWidth(0) == 140; }, 5000));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(ChangeEvent) > 0; }, 5000));
  EXPECT_EQ(seen.item, 0);
}

TEST(TabControlSerial, ClickOnATabSwitchesItsPage) {
  WWindow parent;
  ASSERT_TRUE(MakeShown(parent));
  WTabControl tabs;
  tabs.SetWindowID(2607);
  ASSERT_TRUE(tabs.Create(&parent, Rect(10, 10, 300, 200), nullptr));
  // The pages are created hidden and as children of the parent, not of the tab control. Whichever
  // one is visible at the end was therefore shown by the tab control.
  WWindow pages[2];
  for (WWindow& page : pages)
    ASSERT_TRUE(page.Create(&parent, Rect(0, 0, 10, 10), nullptr, WS_CHILD, 0));
  tabs.Add(0, "one");
  tabs.Add(1, "two");
  tabs.SetWindow(0, &pages[0], true, true, false);
  tabs.SetWindow(1, &pages[1], true, true, false);
  Recorder recorder;
  WTabControlEventData seen;
  recorder.Listen(tabs, SelectEvent, [&](WEventData* data) {
    seen = *static_cast<WTabControlEventData*>(data);
    return false;
  });
  WRect tab = tabs.GetRectangle(1L);
  POINT on = {tab.x + tab.width / 2, tab.y + tab.height / 2};
  ASSERT_TRUE(ClickAt(tabs.GetHandle(), on));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(SelectEvent) > 0; }, 5000));
  EXPECT_EQ(seen.selected, 1);
  // The first tab was the current one before the click, so the event has to name it as the one
  // being left.
  EXPECT_EQ(seen.previous, 0);
  EXPECT_TRUE(IsWindowVisible(pages[1].GetHandle()));
  EXPECT_FALSE(IsWindowVisible(pages[0].GetHandle()));
}

TEST(UpDownSerial, AnArrowClickStepsByTheIncrement) {
  WWindow parent;
  ASSERT_TRUE(MakeShown(parent));
  WUpDown spin(true);
  spin.SetWindowID(2608);
  ASSERT_TRUE(spin.Create(&parent, Rect(20, 20, 80, 30), nullptr));
  // The range's start is the upper limit, towards which the upper arrow steps.
  WRange range;
  range.start = 100;
  range.end = 0;
  spin.SetRange(range);
  spin.SetValue(20);
  spin.SetIncrement(10);
  Recorder recorder;
  WLong delta = 0;
  recorder.Listen(spin, DeltaPositionEvent, [&](WEventData* data) {
    // Returning false below lets the step go ahead; the value check at the end depends on it.
    delta = static_cast<WDeltaPositionEventData*>(data)->delta;
    return false;
  });
  RECT arrows = {};
  GetClientRect(spin.GetHandle(), &arrows);
  // A quarter of the way down is the middle of the upper arrow, as the two arrows share the height
  // equally.
  POINT upper = {arrows.right / 2, arrows.bottom / 4};
  ASSERT_TRUE(ClickAt(spin.GetHandle(), upper));
  // Waits for any change rather than for 30, so that a step of the wrong size fails at once in the
  // checks below and does not run into the time limit.
  ASSERT_TRUE(vxtest::PumpUntil([&] { return spin.GetValue() != 20; }, 5000));
  EXPECT_EQ(recorder.Count(DeltaPositionEvent), 1);
  EXPECT_EQ(delta, 10);
  EXPECT_EQ(spin.GetValue(), 30);
}

// Positions below 0 are reported as the signed values they are.
TEST(UpDownSerial, AStepBelowZeroReportsTheSignedPosition) {
  WWindow parent;
  ASSERT_TRUE(MakeShown(parent));
  WUpDown spin(true);
  spin.SetWindowID(2612);
  ASSERT_TRUE(spin.Create(&parent, Rect(20, 20, 80, 30), nullptr));
  WRange range;
  range.start = 10;
  range.end = -10;
  spin.SetRange(range);
  // A small negative start shows up a lost sign: read as an unsigned 16-bit number, -3 would be
  // 65533.
  spin.SetValue(-3);
  Recorder recorder;
  WDeltaPositionEventData seen;
  recorder.Listen(spin, DeltaPositionEvent, [&](WEventData* data) {
    seen = *static_cast<WDeltaPositionEventData*>(data);
    return false;
  });
  RECT arrows = {};
  GetClientRect(spin.GetHandle(), &arrows);
  POINT lower = {arrows.right / 2, arrows.bottom * 3 / 4};
  ASSERT_TRUE(ClickAt(spin.GetHandle(), lower));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return spin.GetValue() != -3; }, 5000));
  EXPECT_EQ(recorder.Count(DeltaPositionEvent), 1);
  // The event carries the position before the step, -3, and the step itself. With no increment set
  // the step is 1, so the value ends at -3 - 1 = -4.
  EXPECT_EQ(seen.position, -3);
  EXPECT_EQ(seen.delta, -1);
  EXPECT_EQ(spin.GetValue(), -4);
}

TEST(ComboBoxSerial, TypingInTheEditFieldRaisesChange) {
  WWindow parent;
  ASSERT_TRUE(MakeShown(parent));
  WComboBox combo;
  combo.SetWindowID(2609);
  ASSERT_TRUE(combo.Create(&parent, Rect(10, 10, 200, 150), nullptr,
                           WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_HASSTRINGS, 0));
  combo.Add("apple");
  Recorder recorder;
  recorder.Listen(combo, ChangeEvent);
  POINT inside = {5, 5};
  // The combo box's edit field is a child window of its own, and it is the one that must have the
  // focus for typing. The point (5, 5) lies inside it, in the combo box's client coordinates.
  HWND edit = ChildWindowFromPoint(combo.GetHandle(), inside);
  SetFocus(edit);
  Press('Q');
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(ChangeEvent) > 0; }, 5000));
  // Reading the combo box's text gives the content of its edit field. The field was empty, so one
  // unshifted key leaves just "q", whatever the list holds.
  EXPECT_EQ(ctltest::WindowText(combo.GetHandle()), "q");
}
