// List views (columns, items with sub-item texts), tree views and the list box's interface.
#include <gtest/gtest.h>
#include <vexmol/werror.hpp>
#include <vexmol/wlistbox.hpp>
#include <vexmol/wlistview.hpp>
#include <vexmol/wtreeview.hpp>

#include <commctrl.h>

#include <string>
#include <vector>

#include "ctltest.hpp"

using ctltest::MakeTopLevel;
using ctltest::Rect;

namespace {

// Drives list views, tree views and a list box through their wrapper classes and checks most list
// view results by sending raw messages to the system control, so a mistake in the wrapper's own
// getters cannot hide itself. The small readers up front wrap those messages, and the fixture
// supplies a parent window, a report-style list view and the raw handle the readers take. That
// handle belongs to one window only: after CloneWindow it has to be fetched again. Notification
// tests do not wait for user input; they build the notification record by hand, send it to the
// parent and watch which events reach the handlers.
std::string ItemText(HWND list, int item, int subItem) {
  char buffer[128] = {};
  LVITEMA record = {};
  record.iSubItem = subItem;
  record.pszText = buffer;
  // The control cuts the text to this size, terminator included, so at most 127 characters come
  // back; WholeItemText is there for longer texts.
  record.cchTextMax = sizeof(buffer);
  SendMessageA(list, LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(&record));
  return buffer;
}

// The mask leaves out LVIF_TEXT, so no text buffer is needed. The state mask limits the answer to
// bits 12 to 15, where the control keeps the state image index: index 2 reads as 2 << 12 = 0x2000.
LVITEMA ItemRecord(HWND list, int item) {
  LVITEMA record = {};
  record.mask = LVIF_PARAM | LVIF_IMAGE | LVIF_STATE;
  record.iItem = item;
  record.stateMask = 0xF000;
  SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record));
  return record;
}

int ColumnFormat(HWND list, int column) {
  LVCOLUMNA record = {};
  record.mask = LVCF_FMT;
  SendMessageA(list, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&record));
  // The format field can hold image and other flags as well; only the alignment bits may take part
  // in a comparison with LVCFMT_RIGHT or LVCFMT_CENTER.
  return record.fmt & LVCFMT_JUSTIFYMASK;
}

// A list view has no message that answers its column count, so the header control inside it is
// asked for its items.
int ColumnCount(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  return static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
}

}  // namespace

// A failed assertion in SetUp keeps the test body from running, so the tests can use the handle
// without checking it.
class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeTopLevel(parent));
    ASSERT_TRUE(
        list.Create(&parent, Rect(5, 6, 300, 200), nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0));
    handle = list.GetHandle();
    char name[32] = {};
    GetClassNameA(handle, name, sizeof(name));
    ASSERT_STREQ(name, "SysListView32");
  }
  // Members are destroyed in reverse order, so the list view goes before the parent it was created
  // in.
  WWindow parent;
  WListView list;
  HWND handle = nullptr;
};

TEST_F(ListViewTest, AddColumnPlacesSizesAndAlignsColumns) {
  EXPECT_EQ(list.AddColumn("Name", -1, 100, WLVColumnLeft, -1), 0);
  // With width -2 the column is sized from its heading: the width the control measures for the
  // string plus 8 pixels, so a heading measuring 50 gives 58.
  EXPECT_EQ(list.AddColumn("File name", -1, -2, WLVColumnRight, -1), 1);
  EXPECT_EQ(list.AddColumn(nullptr, -1, 55, WLVColumnCenter, -1), 2);
  EXPECT_EQ(ColumnCount(handle), 3);
  EXPECT_EQ(SendMessageA(handle, LVM_GETCOLUMNWIDTH, 0, 0), 100);
  LRESULT textWidth =
      SendMessageA(handle, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("File name"));
  EXPECT_EQ(SendMessageA(handle, LVM_GETCOLUMNWIDTH, 1, 0), textWidth + 8);
  EXPECT_EQ(SendMessageA(handle, LVM_GETCOLUMNWIDTH, 2, 0), 55);
  EXPECT_EQ(ColumnFormat(handle, 1), LVCFMT_RIGHT);
  EXPECT_EQ(ColumnFormat(handle, 2), LVCFMT_CENTER);

  // An explicit index inserts there; the highest index answered so far stays.
  EXPECT_EQ(list.AddColumn("First", 0, 40, WLVColumnLeft, -1), 0);
  // The highest index answered is still 2, so this asks for 3. The untitled column had moved from
  // 2 to 3 when "First" went in, so "Last" lands before it, not at the far right.
  EXPECT_EQ(list.AddColumn("Last", -1, 40, WLVColumnLeft, -1), 3);
  EXPECT_EQ(ColumnCount(handle), 5);
}

TEST_F(ListViewTest, HighestColumnIndexIsNeverLowered) {
  ASSERT_EQ(list.AddColumn("a", -1, 30, WLVColumnLeft, -1), 0);
  ASSERT_EQ(list.AddColumn("b", -1, 30, WLVColumnLeft, -1), 1);
  ASSERT_EQ(list.AddColumn("c", -1, 30, WLVColumnLeft, -1), 2);
  ASSERT_TRUE(SendMessageA(handle, LVM_DELETECOLUMN, 2, 0));
  // Asked for index 3 with two columns: the control appends at 2.
  EXPECT_EQ(list.AddColumn("d", -1, 30, WLVColumnLeft, -1), 2);
  // The previous answer of 2 left the highest index at 2, so 3 is asked for again; with three
  // columns present that is now the true end.
  EXPECT_EQ(list.AddColumn("e", -1, 30, WLVColumnLeft, -1), 3);
}

TEST_F(ListViewTest, AddSetsTextDataImagesAndSubItems) {
  // Sub-item texts need a column to belong to, so three columns come first: one for the item text
  // and two for the sub-items.
  for (int i = 0; i < 3; ++i) list.AddColumn("col", -1, 60, WLVColumnLeft, -1);
  int marker = 0;
  // The number after the user data counts the sub-item texts that follow it: 2 for "f.cpp" and
  // "12", 1 for "g.cpp", 0 for none.
  EXPECT_EQ(list.Add("first", -1, 0, -1, &marker, 2, "f.cpp", "12"), 0);
  EXPECT_EQ(list.Add("second", 3, 2, -1, nullptr, 1, "g.cpp"), 1);
  // A null text reads back as empty but still takes its place, so "x" lands in sub-item 2 and not
  // in 1.
  EXPECT_EQ(list.Add(nullptr, -1, 0, -1, nullptr, 2, nullptr, "x"), 2);
  // An index inserts before the item there.
  EXPECT_EQ(list.Add("zeroth", -1, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(SendMessageA(handle, LVM_GETITEMCOUNT, 0, 0), 4);

  // The insertion at 0 moved the earlier items down by one, so "first", answered as 0 when added,
  // is now expected at 1.
  struct Row {
    int item;
    const char* texts[3];
  } rows[] = {{0, {"zeroth", "", ""}},
              {1, {"first", "f.cpp", "12"}},
              {2, {"second", "g.cpp", ""}},
              {3, {"", "", "x"}}};
  for (const Row& row : rows)
    for (int sub = 0; sub < 3; ++sub)
      EXPECT_EQ(ItemText(handle, row.item, sub), row.texts[sub]) << row.item << "/" << sub;

  EXPECT_EQ(ItemRecord(handle, 1).lParam, reinterpret_cast<LPARAM>(&marker));
  EXPECT_EQ(ItemRecord(handle, 1).state & 0xF000, 0u);
  // This is "second", added with image 3 and state image 2.
  LVITEMA second = ItemRecord(handle, 2);
  EXPECT_EQ(second.iImage, 3);
  EXPECT_EQ(second.state & 0xF000, 0x2000u);
  EXPECT_EQ(second.lParam, 0);
}

TEST_F(ListViewTest, RectangleIsTheWindowsInTheParent) {
  WRect r = list.GetRectangle(false);
  EXPECT_EQ(r.x, 5);
  EXPECT_EQ(r.y, 6);
  EXPECT_EQ(r.width, 300);
  EXPECT_EQ(r.height, 200);
}

TEST(ListView, WithoutAWindowNothingIsAdded) {
  WListView list;
  // Without a window the messages answer 0, which must not read as index 0.
  EXPECT_EQ(list.AddColumn("a", -1, 10, WLVColumnLeft, -1), -1);
  EXPECT_EQ(WError::GetLastError(), WErrorWindowNotCreated);
  EXPECT_EQ(list.Add("a", -1, 0, -1, nullptr, 1, "b"), -1);
  EXPECT_EQ(list.AddColumn("b", -1, 10, WLVColumnLeft, -1), -1);
  // The object holds its style, colours and drag mode itself, so they can be read before a window
  // exists.
  EXPECT_EQ(list.GetStyle(), static_cast<WStyle>(0x50000140));
  EXPECT_EQ(list.GetBackColor().GetColorValue(), WColorWindow);
  EXPECT_EQ(list.GetForeColor().GetColorValue(), WColorWindowText);
  EXPECT_EQ(list.GetDragMode(), WDMDefault);
}

// The system's list and tree controls detect drags themselves and report them by notification, so
// the wrapper has to decline the mouse buttons and leave them to the control.
TEST(ListView, ListAndTreeViewsRunTheirOwnDrags) {
  WListView list;
  WTreeView tree;
  for (WULong button : {1UL, 2UL, 16UL}) {
    EXPECT_FALSE(list.WantsDragMessage(button)) << button;
    EXPECT_FALSE(tree.WantsDragMessage(button)) << button;
  }
  // The window's default mouse-button handlers are gone.
  EXPECT_FALSE(list.HasEventHandler(LeftButtonDownEvent));
  EXPECT_FALSE(tree.HasEventHandler(RightButtonDownEvent));
  EXPECT_EQ(tree.GetBackColor().GetColorValue(), WColorWindow);
}

TEST(ListBox, DataSourceInterfaceByNameInAnyCase) {
  WListBox box;
  // Comparing untyped pointers compares addresses, so the cast to WObject matters: the data source
  // part of the same box lies at another address, which is how the two answers are told apart.
  void* self = static_cast<WObject*>(&box);
  void* source = box.GetInterface("WDataSource");
  EXPECT_NE(source, self);
  EXPECT_EQ(box.GetInterface("wdatasource"), source);
  EXPECT_EQ(box.GetInterface("WDATASOURCE"), source);
  // Every other name, and none, answers what every object answers: itself.
  EXPECT_EQ(box.GetInterface("WDataSourc"), self);
  // One name is a letter short and the other a letter long, which catches a comparison that stops
  // at a common prefix.
  EXPECT_EQ(box.GetInterface("WDataSources"), self);
  EXPECT_EQ(box.GetInterface(""), self);
  EXPECT_EQ(box.GetInterface(nullptr), self);
  EXPECT_EQ(box.GetBackColor().GetColorValue(), WColorDefault);
}

namespace {

// The first and last characters differ from the filler, so a text cut or shifted at either end
// compares unequal. The length must be at least 1, and at exactly 1 the 'Z' overwrites the first
// character.
std::string LongText(int length, char first) {
  std::string text(length, 'x');
  text[0] = first;
  text[length - 1] = 'Z';
  return text;
}

std::string WholeItemText(HWND list, int item, int subItem) {
  std::string buffer(4096, '\0');
  LVITEMA record = {};
  record.iSubItem = subItem;
  record.pszText = &buffer[0];
  record.cchTextMax = static_cast<int>(buffer.size());
  SendMessageA(list, LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(&record));
  // Going through c_str() ends the result at the terminator; returning the buffer itself would
  // give a string of 4096 characters that equals no expected text.
  return buffer.c_str();
}

// Receives the user data of two items, so each item sorted must carry a pointer to an int. For 3
// and 9 the result is 9 - 3 = 6, which is positive and puts 9 first.
int Descending(void* first, void* second, WListView*) {
  return *static_cast<int*>(second) - *static_cast<int*>(first);
}

class Counter : public WObject {
 public:
  // The index is recorded before the stop is decided, so the item that ends the enumeration counts
  // as visited: stopAt = 1 leaves 0 and 1 in the list.
  WBool Visit(WListView*, WULong index, void*) {
    visited.push_back(index);
    return index != stopAt;
  }
  std::vector<WULong> visited;
  // Higher than any index in these tests, so by default the enumeration runs to its end.
  WULong stopAt = 1000;
};

}  // namespace

TEST_F(ListViewTest, TextsAreReadWholeOnceTheBufferKnowsThem) {
  list.AddColumn("c", -1, 80, WLVColumnLeft, -1);
  list.AddColumn("d", -1, 80, WLVColumnLeft, -1);
  // Inserted by the raw message: the buffer never heard of the text and keeps 99 characters.
  std::string raw = LongText(150, 'R');
  LVITEMA item = {};
  item.mask = LVIF_TEXT;
  item.pszText = &raw[0];
  ASSERT_EQ(SendMessageA(handle, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
  EXPECT_EQ(std::string(list.GetText(0, 0).GetAnsiText()), raw.substr(0, 99));
  // Setting the same text through the list view makes its length of 150 known, and the read that
  // gave 99 characters now gives all of them.
  ASSERT_TRUE(list.SetText(0, WString(raw.c_str()), 0));
  EXPECT_EQ(std::string(list.GetText(0, 0).GetAnsiText()), raw);

  // Added through the list view, a longer text and sub-item text read back whole.
  std::string text = LongText(500, 'A');
  std::string sub = LongText(700, 'S');
  // The sub-item text is longer than the item text, so a length taken from the item text alone
  // would cut it at 500.
  ASSERT_EQ(list.Add(text.c_str(), -1, 0, -1, nullptr, 1, sub.c_str()), 1);
  EXPECT_EQ(std::string(list.GetText(1, 0).GetAnsiText()), text);
  EXPECT_EQ(std::string(list.GetText(1, 1).GetAnsiText()), sub);
}

TEST_F(ListViewTest, CloneWindowKeepsColumnsItemsAndLongTexts) {
  list.AddColumn("Name", -1, 90, WLVColumnLeft, -1);
  list.AddColumn("Size", -1, 50, WLVColumnRight, -1);
  int data[3];
  std::string longName = LongText(300, 'L');
  list.Add("alpha", 1, 0, -1, &data[0], 1, "10");
  list.Add(longName.c_str(), 2, 0, -1, &data[1], 1, "20");
  list.Add("gamma", -1, 0, -1, &data[2], 1, "30");
  list.SetState(2, LVIS_SELECTED, LVIS_SELECTED);
  HWND old = handle;
  // The clone is a new window, so the raw handle has to be replaced before the readers are used
  // again.
  ASSERT_TRUE(list.CloneWindow(list.GetStyle(), list.GetExtendedStyle(), nullptr));
  handle = list.GetHandle();
  ASSERT_NE(handle, old);
  EXPECT_EQ(ColumnCount(handle), 2);
  EXPECT_EQ(SendMessageA(handle, LVM_GETCOLUMNWIDTH, 0, 0), 90);
  EXPECT_EQ(ColumnFormat(handle, 1), LVCFMT_RIGHT);
  ASSERT_EQ(list.GetCount(), 3u);
  EXPECT_EQ(WholeItemText(handle, 1, 0), longName);
  EXPECT_EQ(ItemText(handle, 2, 1), "30");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.GetUserData(i), &data[i]) << i;
  EXPECT_EQ(list.GetImageIndex(1), 2);
  // The search begins after the given index, so -1 includes item 0.
  EXPECT_EQ(list.Retrieve(-1, LVNI_SELECTED), 2);
}

TEST(ListView, CloneWindowOfAnIconViewKeepsItsItems) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WListView list;
  // No style is passed and no column is added, so the copy of the items must not depend on there
  // being columns.
  ASSERT_TRUE(list.Create(&parent, Rect(0, 0, 200, 200), nullptr));
  int data = 0;
  list.Add("icon one", 0, 0, -1, &data, 0);
  list.Add("icon two", 0, 0, -1, nullptr, 0);
  ASSERT_TRUE(list.CloneWindow(list.GetStyle(), list.GetExtendedStyle(), nullptr));
  ASSERT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(std::string(list.GetText(1, 0).GetAnsiText()), "icon two");
  EXPECT_EQ(list.GetUserData(0), &data);
}

TEST_F(ListViewTest, SortEnumerateDeleteAndSmallAnswers) {
  int values[4] = {3, 9, 1, 5};
  const char* names[4] = {"three", "nine", "one", "five"};
  // Sort hands the comparison each item's user data, so every item points at its own value.
  for (int i = 0; i < 4; ++i) list.Add(names[i], -1, 0, -1, &values[i], 0);
  ASSERT_TRUE(list.Sort(&Descending));
  const char* sorted[4] = {"nine", "five", "three", "one"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ItemText(handle, i, 0), sorted[i]) << i;

  Counter counter;
  counter.stopAt = 1;
  EXPECT_FALSE(list.Enumerate(&counter, static_cast<WListViewCallback>(&Counter::Visit), nullptr));
  EXPECT_EQ(counter.visited.size(), 2u);

  // Index -1 applies the state to all items at once.
  list.SetState(-1, LVIS_SELECTED, LVIS_SELECTED);
  WULongArray selected = list.RetrieveMultiple(LVNI_SELECTED);
  EXPECT_EQ(selected.GetCount(), 4);

  // Deletions of a range go from the last item down.
  std::vector<int> deleted;
  ctltest::Recorder recorder;
  // The control notifies its parent, so the parent is listened to. Answering false leaves the
  // notification to its normal handling.
  recorder.Listen(parent, NotifyEvent, [&](WEventData* data) {
    const NMHDR* header =
        reinterpret_cast<const NMHDR*>(static_cast<WMessageEventData*>(data)->message.lParam);
    if (header->code == static_cast<UINT>(LVN_DELETEITEM))
      deleted.push_back(reinterpret_cast<const NMLISTVIEW*>(header)->iItem);
    return false;
  });
  // Both ends are included. Going downwards keeps the remaining indexes valid: deleting 1 first
  // would turn the old item 2 into item 1.
  EXPECT_TRUE(list.Delete(1, 3));
  EXPECT_EQ(deleted, (std::vector<int>{3, 2, 1}));
  EXPECT_FALSE(list.Delete(5, 2));
  // The recorder is local to this test while the parent lives on in the fixture, so the handler is
  // taken off once the deletions are checked.
  parent.RemoveEventHandler(NotifyEvent, &recorder, W_EVENT_HANDLER(&ctltest::Recorder::Handle));

  struct Small {
    const char* what;
    bool answer;
    // The calls run while the table is being filled, in the order written, so the left alignment
    // is already set when it is read back after the loop.
    bool expected;
  } cases[] = {
      {"column width below -2", list.SetColumnWidth(0, -3), false},
      {"image list type 5", list.SetImageList(nullptr, static_cast<WLVImageListType>(5)), false},
      {"icon alignment 3", list.SetIconAlignment(static_cast<WLVAlignment>(3)), false},
      {"icon alignment left", list.SetIconAlignment(WLVAlignLeft), true},
  };
  for (const Small& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
  EXPECT_EQ(list.GetIconAlignment(), WLVAlignLeft);
  // An item that does not exist gives a rectangle of -1 values.
  WRect missing = list.GetRectangle(42L, WLVBoundsRect);
  EXPECT_EQ(missing.x, -1);
  EXPECT_EQ(missing.width, -1);
  EXPECT_TRUE(list.SetView(WLVList));
  EXPECT_EQ(list.GetView(), WLVList);
  list.DeleteAll();
  Counter none;
  // With no items the callback is never called, and the enumeration still counts as completed.
  EXPECT_TRUE(list.Enumerate(&none, static_cast<WListViewCallback>(&Counter::Visit), nullptr));
  EXPECT_TRUE(none.visited.empty());
}

TEST_F(ListViewTest, NotificationsAreReadInTheirOwnLayout) {
  list.AddColumn("c", -1, 80, WLVColumnLeft, -1);
  list.Add("a", -1, 0, -1, nullptr, 0);
  list.Add("b", -1, 0, -1, nullptr, 0);
  // A key notification carries no item index, so the event made from the Enter key reports the
  // focused item, here 1.
  list.SetState(1, LVIS_FOCUSED, LVIS_FOCUSED);
  ctltest::Recorder recorder;
  WLong item = -9;
  recorder.Listen(list, DoubleClickEvent, [&](WEventData* data) {
    item = static_cast<WListViewEventData*>(data)->item;
    return true;
  });
  // The key record is shorter than NMLISTVIEW and ends where readable memory ends.
  ctltest::GuardedRecord guard;
  NMLVKEYDOWN key = {};
  key.hdr.code = LVN_KEYDOWN;
  key.wVKey = VK_RETURN;
  ctltest::SendNotify(parent.GetHandle(), handle, &guard.Place(key)->hdr);
  EXPECT_EQ(recorder.Count(DoubleClickEvent), 1);
  EXPECT_EQ(item, 1);
  key.wVKey = VK_DOWN;
  ctltest::SendNotify(parent.GetHandle(), handle, &guard.Place(key)->hdr);
  // The Down key raises no double-click event, so the count stays at 1.
  EXPECT_EQ(recorder.Count(DoubleClickEvent), 1);

  // Item text on demand fills the control's record.
  static char supplied[] = "on demand";
  recorder.Listen(list, NeedItemTextEvent, [&](WEventData* data) {
    static_cast<WListViewDispEventData*>(data)->text = supplied;
    return true;
  });
  NMLVDISPINFOA info = {};
  info.hdr.code = LVN_GETDISPINFOA;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = 1;
  NMLVDISPINFOA* placed = guard.Place(info);
  ctltest::SendNotify(parent.GetHandle(), handle, &placed->hdr);
  // This compares pointers, not characters: the control's record must point at the handler's own
  // text, which is static so that it outlives the call.
  EXPECT_EQ(placed->item.pszText, supplied);
  EXPECT_EQ(placed->item.iItem, 1);
}

TEST_F(ListViewTest, ItemAndLabelNotificationsBecomeEvents) {
  list.AddColumn("c", -1, 80, WLVColumnLeft, -1);
  list.AddColumn("d", -1, 80, WLVColumnLeft, -1);
  list.Add("first", -1, 0, -1, nullptr, 0);
  ctltest::Recorder recorder;
  WListViewEventData seen;
  // Both events share this handler, and each one overwrites the copy, so every check must come
  // straight after its own notification.
  auto keep = [&](WEventData* data) {
    seen = *static_cast<WListViewEventData*>(data);
    return true;
  };
  recorder.Listen(list, ChangeEvent, keep);
  recorder.Listen(list, ColumnClickEvent, keep);
  NMLISTVIEW change = {};
  change.hdr.code = LVN_ITEMCHANGED;
  change.iItem = 0;
  change.uNewState = LVIS_SELECTED;
  change.uChanged = LVIF_STATE;
  ctltest::SendNotify(parent.GetHandle(), handle, &change.hdr);
  EXPECT_EQ(seen.item, 0);
  EXPECT_EQ(seen.newState, static_cast<WULong>(LVIS_SELECTED));
  EXPECT_EQ(seen.changed, static_cast<WULong>(LVIF_STATE));
  NMLISTVIEW column = {};
  column.hdr.code = LVN_COLUMNCLICK;
  // A column click concerns no item; the column clicked is in the sub-item field.
  column.iItem = -1;
  column.iSubItem = 1;
  ctltest::SendNotify(parent.GetHandle(), handle, &column.hdr);
  EXPECT_EQ(seen.subItem, 1);

  // A program refuses the edit with a non-zero result.
  recorder.Listen(list, BeginLabelEditEvent, [](WEventData* data) {
    data->result = 1;
    return true;
  });
  NMLVDISPINFOA begin = {};
  begin.hdr.code = LVN_BEGINLABELEDITA;
  begin.item.iItem = 0;
  EXPECT_EQ(ctltest::SendNotify(parent.GetHandle(), handle, &begin.hdr), 1);

  // An edit that no handler takes stores its text; a cancelled one (no text) changes nothing.
  NMLVDISPINFOA end = {};
  end.hdr.code = LVN_ENDLABELEDITA;
  end.item.iItem = 0;
  // The cancelled edit is sent first, while the text is still "first", so that any change it made
  // would show.
  end.item.pszText = nullptr;
  ctltest::SendNotify(parent.GetHandle(), handle, &end.hdr);
  EXPECT_EQ(ItemText(handle, 0, 0), "first");
  char edited[] = "edited";
  end.item.pszText = edited;
  ctltest::SendNotify(parent.GetHandle(), handle, &end.hdr);
  EXPECT_EQ(ItemText(handle, 0, 0), "edited");
}
