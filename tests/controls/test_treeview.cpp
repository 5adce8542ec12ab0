// Tree views: items and their records, images, enumeration, notifications and re-creation
// of the hierarchy.
#include <gtest/gtest.h>
#include <vexmol/wlistview.hpp>
#include <vexmol/wtreeview.hpp>
#include <vexmol/wwinevent.hpp>

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ctltest.hpp"

using ctltest::MakeTopLevel;
using ctltest::Rect;

namespace {

class TreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a live
    // tree and handle.
    ASSERT_TRUE(MakeTopLevel(parent));
    tree.SetWindowID(2201);
    ASSERT_TRUE(tree.Create(&parent, Rect(5, 5, 250, 200), nullptr));
    handle = tree.GetHandle();
  }
  // Inserts an item with the raw message and the program's own lParam.
  WTreeViewItemHandle RawInsert(const char* text, LPARAM param) {
    // Going round Add leaves the library without a record for the item, which is how a program's
    // own items look to it.
    TVINSERTSTRUCTA insert = {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    // The structure wants a writable pointer, but inserting only reads the text.
    insert.item.pszText = const_cast<char*>(text);
    insert.item.lParam = param;
    return static_cast<WTreeViewItemHandle>(
        SendMessageA(handle, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  }
  // Declared before the tree, so it is destroyed after it.
  WWindow parent;
  WTreeView tree;
  // A copy taken in SetUp; it goes stale when CloneWindow replaces the window, and later code must
  // then use GetHandle.
  HWND handle = nullptr;
};

// Records the items an enumeration visits, with their depth-first names.
class Walker : public WObject {
 public:
  WBool Visit(WTreeView* view, WTreeViewItemHandle item, void*) {
    // The name is stored before the stop test, so stopAfter = 2 leaves exactly two names. A value
    // of 0 would never stop the walk, as the size is at least 1 by then.
    names.push_back(view->GetText(item).GetAnsiText());
    return names.size() != stopAfter;
  }
  std::vector<std::string> names;
  size_t stopAfter = 1000;
};

// The callback type is a pointer to a WObject method, and the cast holds only because Walker
// derives from WObject. The object given to Enumerate must therefore really be a Walker.
WTreeViewCallback VisitCallback() { return static_cast<WTreeViewCallback>(&Walker::Visit); }

}  // namespace

TEST_F(TreeViewTest, AddRefusesSpecialHandlesItCannotTake) {
  EXPECT_EQ(tree.GetDefaultStyle(), static_cast<WStyle>(0x50000007));
  WTreeViewItemHandle top = tree.Add("top");
  ASSERT_NE(top, 0u);
  // A parent may be 0, the root marker or a real item; the position markers are refused there, as
  // are the root marker and an unknown special value as position.
  struct Case {
    WTreeViewItemHandle parent;
    WTreeViewItemHandle after;
    bool accepted;
  } cases[] = {{0, 0, true},         {WTVRoot, WTVFirst, true}, {top, WTVSort, true},
               {WTVFirst, 0, false}, {0, WTVRoot, false},       {0, 0xFFFF0004UL, false},
               {top, WTVLast, true}};
  for (const Case& c : cases)
    EXPECT_EQ(tree.Add("x", c.parent, 0, -1, 0, c.after) != 0, c.accepted)
        << std::hex << c.parent << " after " << c.after;
  // The first item and the four accepted cases make five, so a refused call has inserted nothing.
  EXPECT_EQ(tree.GetCount(), 5u);
  // A position marker is no item to delete, while 0 stands for the whole tree.
  EXPECT_FALSE(tree.Delete(WTVFirst));
  EXPECT_TRUE(tree.Delete(0));
  EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(TreeViewTest, SelectedImageFollowsTheImageUntilSetApart) {
  // A selected image of -1 means that it follows the normal one, so both start at 4.
  WTreeViewItemHandle item = tree.Add("pic", 0, 4, -1);
  EXPECT_EQ(tree.GetImageIndex(item), 4);
  EXPECT_EQ(tree.GetSelectedImageIndex(item), 4);
  // Two changes in a row show that following is a lasting state and not a single copy.
  for (WLong image : {6L, 2L}) {
    ASSERT_TRUE(tree.SetImageIndex(item, image));
    EXPECT_EQ(tree.GetImageIndex(item), image);
    EXPECT_EQ(tree.GetSelectedImageIndex(item), image);
  }
  // Setting the selected image explicitly ends the following, so the later change to 3 leaves 7 in
  // place.
  ASSERT_TRUE(tree.SetSelectedImageIndex(item, 7));
  ASSERT_TRUE(tree.SetImageIndex(item, 3));
  EXPECT_EQ(tree.GetSelectedImageIndex(item), 7);
  // An explicit selected image at Add does not follow either.
  WTreeViewItemHandle apart = tree.Add("apart", 0, 1, 5);
  tree.SetImageIndex(apart, 8);
  EXPECT_EQ(tree.GetSelectedImageIndex(apart), 5);
}

TEST_F(TreeViewTest, TextsUserDataAndStates) {
  std::string text(300, 'q');
  // The last character differs so that a text cut anywhere before its end fails the comparison.
  text[299] = 'E';
  int data = 0;
  WTreeViewItemHandle item = tree.Add("short", 0, 0, -1, 0, 0, &data);
  // The child is needed for the expansion checks below, since the control does not expand an item
  // without children.
  WTreeViewItemHandle child = tree.Add("child", item);
  ASSERT_TRUE(tree.SetText(item, WString(text.c_str())));
  EXPECT_EQ(std::string(tree.GetText(item).GetAnsiText()), text);
  EXPECT_EQ(tree.GetUserData(item), &data);
  int other = 0;
  ASSERT_TRUE(tree.SetUserData(child, &other));
  EXPECT_EQ(tree.GetUserData(child), &other);

  EXPECT_FALSE(tree.GetExpanded(item));
  ASSERT_TRUE(tree.SetExpanded(item, true));
  EXPECT_TRUE(tree.GetExpanded(item));
  ASSERT_TRUE(tree.SetStateImageIndex(child, 2));
  EXPECT_EQ(tree.GetStateImageIndex(child), 2);
  ASSERT_TRUE(tree.SetSelectedItem(child));
  EXPECT_EQ(tree.GetSelectedItem(), child);
  EXPECT_TRUE(tree.GetSelected(child));
  // The parent relation is read from the control itself with the native TVGN code.
  EXPECT_EQ(tree.Retrieve(child, TVGN_PARENT), item);
}

TEST_F(TreeViewTest, ItemsOfTheProgramKeepTheirOwnData) {
  // lParams a program gave with the raw message are neither read as records nor freed.
  int canary = 0x1234;
  WTreeViewItemHandle raw = RawInsert("raw", reinterpret_cast<LPARAM>(&canary));
  // A zero lParam is the other case to survive: there is nothing to follow at all.
  WTreeViewItemHandle none = RawInsert("none", 0);
  ASSERT_NE(raw, 0u);
  EXPECT_EQ(tree.GetUserData(raw), nullptr);
  EXPECT_EQ(tree.GetUserData(none), nullptr);
  // Images are kept by the control, so they can be changed for an item that has no record.
  EXPECT_TRUE(tree.SetImageIndex(raw, 1));
  ctltest::Recorder recorder;
  // Starts at a value neither item carries, so a notification that never came is told apart from
  // one with a zero lParam.
  LPARAM seen = -1;
  // A tree view notifies its parent, so the listener sits there. It returns false to let the
  // normal handling of the deletion go on.
  recorder.Listen(parent, NotifyEvent, [&](WEventData* data) {
    const NMTREEVIEWA* notice =
        reinterpret_cast<const NMTREEVIEWA*>(static_cast<WMessageEventData*>(data)->message.lParam);
    // Both items are deleted below; the handle test keeps the second deletion from overwriting
    // what was seen for the first.
    if (notice->hdr.code == static_cast<UINT>(TVN_DELETEITEMA) &&
        notice->itemOld.hItem == reinterpret_cast<HTREEITEM>(raw))
      seen = notice->itemOld.lParam;
    return false;
  });
  EXPECT_TRUE(tree.Delete(raw));
  EXPECT_TRUE(tree.Delete(none));
  EXPECT_EQ(canary, 0x1234);
  EXPECT_EQ(seen, reinterpret_cast<LPARAM>(&canary));
  // The recorder and the captured variable die at the end of this test, while the fixture's parent
  // lives on and still gets notifications during teardown.
  parent.RemoveEventHandler(NotifyEvent, &recorder, W_EVENT_HANDLER(&ctltest::Recorder::Handle));
}

TEST_F(TreeViewTest, EnumerationIsDepthFirstAndStopsWhenAsked) {
  WTreeViewItemHandle a = tree.Add("a");
  tree.Add("a1", a);
  WTreeViewItemHandle a2 = tree.Add("a2", a);
  tree.Add("a2x", a2);
  tree.Add("b");
  Walker all;
  EXPECT_TRUE(tree.Enumerate(&all, VisitCallback(), nullptr));
  // Each item comes before its children, and a whole branch before the next sibling, so a2x stands
  // ahead of b.
  EXPECT_EQ(all.names, (std::vector<std::string>{"a", "a1", "a2", "a2x", "b"}));
  Walker second;
  second.stopAfter = 2;
  // False tells the caller that the callback ended the walk early.
  EXPECT_FALSE(tree.Enumerate(&second, VisitCallback(), nullptr));
  EXPECT_EQ(second.names.size(), 2u);

  // With an item given, only what lies below it is expanded and the item keeps its state; 0 covers
  // the top-level items as well.
  ASSERT_TRUE(tree.ExpandAll(a));
  EXPECT_FALSE(tree.GetExpanded(a));
  EXPECT_TRUE(tree.GetExpanded(a2));
  ASSERT_TRUE(tree.ExpandAll(0));
  EXPECT_TRUE(tree.GetExpanded(a));
  ASSERT_TRUE(tree.CollapseAll(0));
  EXPECT_FALSE(tree.GetExpanded(a2));
}

TEST_F(TreeViewTest, FirstVisibleScrollsTheItemToTheTop) {
  std::vector<WTreeViewItemHandle> items;
  for (int i = 0; i < 40; ++i) items.push_back(tree.Add("row"));
  // A tree does not scroll past its last page, so the item must have enough rows after it to reach
  // the top. Row 25 of 0 to 39 has 14.
  ASSERT_TRUE(tree.EnsureIsFirstVisible(items[25]));
  EXPECT_EQ(tree.Retrieve(0, TVGN_FIRSTVISIBLE), items[25]);
}

TEST_F(TreeViewTest, CloneWindowRebuildsTheHierarchyWithItsData) {
  // Only the addresses matter, as distinct user data; the integers are never read.
  int data[8];
  std::vector<std::string> expected;
  WTreeViewItemHandle first = tree.Add("1", 0, 1, -1, 0, 0, &data[0]);
  WTreeViewItemHandle first1 = tree.Add("1.1", first, 2, -1, 0, 0, &data[1]);
  tree.Add("1.1.1", first1, 3, -1, 0, 0, &data[2]);
  tree.Add("1.1.2", first1, 3, -1, 0, 0, &data[3]);
  tree.Add("1.2", first, 2, -1, 0, 0, &data[4]);
  WTreeViewItemHandle second = tree.Add("2", 0, 1, -1, 0, 0, &data[5]);
  // The one item with its own selected image, 9 beside 2, so that a rebuild that makes every item
  // follow is noticed.
  tree.Add("2.1", second, 2, 9, 0, 0, &data[6]);
  tree.Add("3", 0, 1, -1, 0, 0, &data[7]);
  tree.Expand(first);
  Walker before;
  tree.Enumerate(&before, VisitCallback(), nullptr);

  HWND old = handle;
  // Item handles belong to the old window, so first, second and the others may not be used after
  // this; the checks look items up anew.
  ASSERT_TRUE(tree.CloneWindow(tree.GetStyle(), tree.GetExtendedStyle(), nullptr));
  handle = tree.GetHandle();
  ASSERT_NE(handle, old);
  ASSERT_EQ(tree.GetCount(), 8u);
  Walker after;
  tree.Enumerate(&after, VisitCallback(), nullptr);
  EXPECT_EQ(after.names, before.names);

  // Each item has its place, user data and images back.
  struct Check : public WObject {
    // The counter n indexes the expected names and the user data alike, because data was handed
    // out in the same pre-order.
    WBool Visit(WTreeView* view, WTreeViewItemHandle item, void* context) {
      int* data = static_cast<int*>(context);
      std::string name = view->GetText(item).GetAnsiText();
      static const char* order[] = {"1", "1.1", "1.1.1", "1.1.2", "1.2", "2", "2.1", "3"};
      EXPECT_EQ(name, order[n]);
      EXPECT_EQ(view->GetUserData(item), &data[n]) << name;
      // The depth is the number of ancestors, and each adds a dot to the name: "1.1.2" has two
      // dots and the parents "1.1" and "1".
      int depth = 0;
      for (WTreeViewItemHandle up = view->Retrieve(item, TVGN_PARENT); up;
           up = view->Retrieve(up, TVGN_PARENT))
        ++depth;
      EXPECT_EQ(depth, static_cast<int>(std::count(name.begin(), name.end(), '.'))) << name;
      ++n;
      return true;
    }
    int n = 0;
  } check;
  tree.Enumerate(&check, static_cast<WTreeViewCallback>(&Check::Visit), data);
  // Guards against a walk that visits too few items, whose checks would otherwise simply not run.
  EXPECT_EQ(check.n, 8);
  WTreeViewItemHandle restored = tree.Retrieve(0, TVGN_ROOT);
  EXPECT_TRUE(tree.GetExpanded(restored));
  // From the root item "1" the next sibling is "2", whose first child is "2.1", the item with
  // selected image 9.
  WTreeViewItemHandle restoredSecond = tree.Retrieve(restored, TVGN_NEXT);
  WTreeViewItemHandle child = tree.Retrieve(restoredSecond, TVGN_CHILD);
  EXPECT_EQ(tree.GetSelectedImageIndex(child), 9);
  // The follow flag travels with the record.
  tree.SetImageIndex(restored, 5);
  EXPECT_EQ(tree.GetSelectedImageIndex(restored), 5);
}

// Each name is its path ("2.1" is the first child of the second top-level item), in pre-order.
TEST_F(TreeViewTest, CloneWindowRebuildsEveryShapeOfHierarchy) {
  // The shapes differ in how far the walk climbs between items: from "1.1.1.1.1" to "2" it rises
  // four levels at once, from "3.1.1" to "3.2" only one.
  const std::vector<std::vector<std::string>> shapes = {
      {"1"},
      {"1", "2", "3"},
      {"1", "1.1", "1.1.1", "1.1.1.1", "1.1.1.1.1", "2"},
      {"1", "1.1", "1.1.1", "1.1.2", "1.2", "1.2.1", "2", "3", "3.1", "3.1.1", "3.2", "4"},
      {"1", "1.1", "1.2", "1.3", "1.3.1", "1.3.1.1", "1.3.2", "1.4", "2", "2.1"}};
  // Also where the program has said every item has no children, which items with children
  // then answer.
  for (bool childless : {false, true})
    for (const auto& shape : shapes) {
      SCOPED_TRACE(shape.back() + " last of " + std::to_string(shape.size()) +
                   (childless ? ", said childless" : ""));
      // One tree serves all the rounds, so each starts by emptying it.
      ASSERT_TRUE(tree.Delete(0));
      std::map<std::string, WTreeViewItemHandle> made;
      for (const std::string& name : shape) {
        size_t dot = name.rfind('.');
        WTreeViewItemHandle parent = dot == std::string::npos ? 0 : made[name.substr(0, dot)];
        made[name] = tree.Add(name.c_str(), parent);
        ASSERT_NE(made[name], 0u);
      }
      if (childless) {
        for (const auto& named : made) {
          TVITEMA item = {};
          item.mask = TVIF_CHILDREN | TVIF_HANDLE;
          item.hItem = reinterpret_cast<HTREEITEM>(named.second);
          item.cChildren = 0;
          // GetHandle is used and not the fixture's copy, which is stale from the second round on.
          SendMessageA(tree.GetHandle(), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
          // A value that cannot be the answer, so that the 0 checked next must have been written
          // by the control.
          item.cChildren = 7;
          SendMessageA(tree.GetHandle(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
          ASSERT_EQ(item.cChildren, 0) << named.first;
        }
      }
      // The cloned window gets one more style bit, so the rebuild also runs with a changed style.
      ASSERT_TRUE(tree.CloneWindow(tree.GetStyle() | TVS_SHOWSELALWAYS, 0, nullptr));
      // Each item is its parent's next child, in order.
      std::map<std::string, WTreeViewItemHandle> found;
      Walker after;
      tree.Enumerate(&after, VisitCallback(), nullptr);
      EXPECT_EQ(after.names, shape);
      struct Place : public WObject {
        WBool Visit(WTreeView* view, WTreeViewItemHandle item, void* context) {
          auto& found = *static_cast<std::map<std::string, WTreeViewItemHandle>*>(context);
          std::string name = view->GetText(item).GetAnsiText();
          // Stored before any child is visited, so the parent lookup below finds the new handle.
          found[name] = item;
          WTreeViewItemHandle up = view->Retrieve(item, TVGN_PARENT);
          size_t dot = name.rfind('.');
          EXPECT_EQ(up, dot == std::string::npos ? 0 : found[name.substr(0, dot)]) << name;
          WTreeViewItemHandle before = view->Retrieve(item, TVGN_PREVIOUS);
          // The last number is the place among the siblings: "1.3.2" gives 2 and must have a
          // previous item, while place 1 must have none.
          int place = std::stoi(name.substr(dot == std::string::npos ? 0 : dot + 1));
          EXPECT_EQ(before == 0, place == 1) << name;
          return true;
        }
      } check;
      tree.Enumerate(&check, static_cast<WTreeViewCallback>(&Place::Visit), &found);
      // The map holds one entry for each name, so equal sizes mean that none was missing or
      // doubled.
      EXPECT_EQ(found.size(), shape.size());
    }
}

// As the list view's: an end of a label edit that no handler takes keeps the typed label; a
// handler sees the item, its user data and the text, and refuses the label by taking the event.
TEST_F(TreeViewTest, ATypedLabelIsKeptUnlessAHandlerRefusesIt) {
  int data = 0;
  // Declared ahead of the table, which keeps pointers into this string.
  const std::string longLabel(300, 'w');
  struct Case {
    const char* typed;  // null: the edit was cancelled
    bool refuse;
    const char* label;
  } cases[] = {{"typed", false, "typed"},
               {longLabel.c_str(), false, longLabel.c_str()},
               {"typed", true, "old"},
               {nullptr, false, "old"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed ? c.typed : "cancelled").substr(0, 10) +
                 (c.refuse ? ", refused" : ""));
    ASSERT_TRUE(tree.Delete(0));
    WTreeViewItemHandle item = tree.Add("old", 0, 3, -1, 0, 0, &data);
    WListViewDispEventData seen;
    std::string seenText;
    ctltest::Recorder recorder;
    recorder.Listen(tree, EndLabelEditEvent, [&](WEventData* event) {
      seen = *static_cast<WListViewDispEventData*>(event);
      // The text is copied while the handler runs, so the later checks do not rely on the event's
      // pointer.
      seenText = seen.text ? seen.text : "<null>";
      return c.refuse;
    });
    // A writable copy, as pszText is not const. A null pszText is how the control reports a
    // cancelled edit.
    std::string buffer = c.typed ? c.typed : "";
    NMTVDISPINFOA end = {};
    end.hdr.code = TVN_ENDLABELEDITA;
    end.item.mask = TVIF_TEXT | TVIF_HANDLE;
    end.item.hItem = reinterpret_cast<HTREEITEM>(item);
    end.item.pszText = c.typed ? &buffer[0] : nullptr;
    end.item.cchTextMax = static_cast<int>(buffer.size() + 1);
    end.item.iImage = 3;
    // No edit is running in the control, so a new label found below must have been set while this
    // notification was handled, although the answer is 0.
    EXPECT_EQ(ctltest::SendNotify(parent.GetHandle(), handle, &end.hdr), 0);
    ASSERT_EQ(recorder.Count(EndLabelEditEvent), 1);
    EXPECT_EQ(static_cast<WTreeViewItemHandle>(seen.item), item);
    EXPECT_EQ(seen.userData, &data);
    EXPECT_EQ(seen.image, 3);
    EXPECT_EQ(seenText, c.typed ? c.typed : "<null>");
    EXPECT_EQ(std::string(tree.GetText(item).GetAnsiText()), c.label);
    // The handler captures variables of this round and must be gone before they are.
    tree.RemoveEventHandler(EndLabelEditEvent);
  }
  // The begin of an edit names the item too; a handler's result forbids the edit.
  WTreeViewItemHandle item = tree.Add("begin");
  ctltest::Recorder recorder;
  WTreeViewItemHandle begun = 0;
  recorder.Listen(tree, BeginLabelEditEvent, [&](WEventData* event) {
    begun = static_cast<WTreeViewItemHandle>(static_cast<WListViewDispEventData*>(event)->item);
    // The result becomes the notification's reply, and a reply other than 0 tells the control not
    // to start the edit.
    event->result = 1;
    return true;
  });
  NMTVDISPINFOA begin = {};
  begin.hdr.code = TVN_BEGINLABELEDITA;
  begin.item.hItem = reinterpret_cast<HTREEITEM>(item);
  EXPECT_EQ(ctltest::SendNotify(parent.GetHandle(), handle, &begin.hdr), 1);
  EXPECT_EQ(begun, item);
}

TEST_F(TreeViewTest, NotificationsAreReadInTheirOwnLayout) {
  WTreeViewItemHandle top = tree.Add("top");
  tree.Add("child", top);
  tree.SetSelectedItem(top);
  ctltest::Recorder recorder;
  WTreeViewItemHandle item = 0;
  auto keep = [&](WEventData* data) {
    item = static_cast<WTreeViewEventData*>(data)->item;
    return true;
  };
  recorder.Listen(tree, ExpandEvent, keep);
  recorder.Listen(tree, CollapseEvent, keep);
  recorder.Listen(tree, DoubleClickEvent, keep);
  recorder.Listen(tree, BeginLabelEditEvent, ctltest::Recorder::Answer(true));

  ctltest::GuardedRecord guard;
  // NullEvent marks a key that must raise nothing. Right is tried on a collapsed item and Left on
  // an expanded one, the states in which the key has something to do.
  struct KeyCase {
    WORD key;
    bool expanded;
    WEventID event;
  } keys[] = {// Right and Left raise their events from the expanding notification that follows.
              {VK_RIGHT, false, NullEvent},
              {VK_LEFT, true, NullEvent},
              {VK_RETURN, false, DoubleClickEvent},
              {VK_SPACE, false, NullEvent}};
  for (const KeyCase& c : keys) {
    tree.SetExpanded(top, c.expanded);
    // Cleared after the expansion state is set, so events from that preparation are not counted as
    // the key's.
    recorder.ids.clear();
    item = 0;
    NMTVKEYDOWN key = {};
    key.hdr.code = TVN_KEYDOWN;
    key.wVKey = c.key;
    ctltest::SendNotify(parent.GetHandle(), handle, &guard.Place(key)->hdr);
    if (c.event == NullEvent) {
      EXPECT_TRUE(recorder.ids.empty()) << c.key;
      continue;
    }
    ASSERT_EQ(recorder.ids.size(), 1u) << c.key;
    EXPECT_EQ(recorder.ids[0], c.event) << c.key;
    EXPECT_EQ(item, top) << c.key;
  }

  NMTVDISPINFOA edit = {};
  edit.hdr.code = TVN_BEGINLABELEDITA;
  edit.item.hItem = reinterpret_cast<HTREEITEM>(top);
  recorder.ids.clear();
  ctltest::SendNotify(parent.GetHandle(), handle, &guard.Place(edit)->hdr);
  EXPECT_EQ(recorder.Count(BeginLabelEditEvent), 1);

  // An expansion goes ahead whatever the handler answers, with the item in the record.
  NMTREEVIEWA expanding = {};
  expanding.hdr.code = TVN_ITEMEXPANDINGA;
  expanding.action = TVE_EXPAND;
  expanding.itemNew.hItem = reinterpret_cast<HTREEITEM>(top);
  // Cleared so that a handle left from an earlier event cannot satisfy the check below.
  item = 0;
  // The handler returns true, yet the reply stays 0; any other reply would make the control refuse
  // the expansion.
  EXPECT_EQ(ctltest::SendNotify(parent.GetHandle(), handle, &expanding.hdr), 0);
  EXPECT_EQ(item, top);
}
