// List views (columns, items with sub-item texts), tree views and the list box's interface.
#include <gtest/gtest.h>
#include <vexmol/werror.hpp>
#include <vexmol/wlistbox.hpp>
#include <vexmol/wlistview.hpp>
#include <vexmol/wtreeview.hpp>

#include <commctrl.h>

#include <string>

#include "ctltest.hpp"

using ctltest::MakeTopLevel;
using ctltest::Rect;

namespace {

std::string ItemText(HWND list, int item, int subItem) {
  char buffer[128] = {};
  LVITEMA record = {};
  record.iSubItem = subItem;
  record.pszText = buffer;
  record.cchTextMax = sizeof(buffer);
  SendMessageA(list, LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(&record));
  return buffer;
}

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
  return record.fmt & LVCFMT_JUSTIFYMASK;
}

int ColumnCount(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  return static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
}

}  // namespace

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
  WWindow parent;
  WListView list;
  HWND handle = nullptr;
};

TEST_F(ListViewTest, AddColumnPlacesSizesAndAlignsColumns) {
  EXPECT_EQ(list.AddColumn("Name", -1, 100, WLVColumnLeft, -1), 0);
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
  EXPECT_EQ(list.AddColumn("e", -1, 30, WLVColumnLeft, -1), 3);
}

TEST_F(ListViewTest, AddSetsTextDataImagesAndSubItems) {
  for (int i = 0; i < 3; ++i) list.AddColumn("col", -1, 60, WLVColumnLeft, -1);
  int marker = 0;
  EXPECT_EQ(list.Add("first", -1, 0, -1, &marker, 2, "f.cpp", "12"), 0);
  EXPECT_EQ(list.Add("second", 3, 2, -1, nullptr, 1, "g.cpp"), 1);
  EXPECT_EQ(list.Add(nullptr, -1, 0, -1, nullptr, 2, nullptr, "x"), 2);
  // An index inserts before the item there.
  EXPECT_EQ(list.Add("zeroth", -1, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(SendMessageA(handle, LVM_GETITEMCOUNT, 0, 0), 4);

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
  EXPECT_EQ(list.GetStyle(), static_cast<WStyle>(0x50000140));
  EXPECT_EQ(list.GetBackColor().GetColorValue(), WColorWindow);
  EXPECT_EQ(list.GetForeColor().GetColorValue(), WColorWindowText);
  EXPECT_EQ(list.GetDragMode(), WDMDefault);
}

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
  void* self = static_cast<WObject*>(&box);
  void* source = box.GetInterface("WDataSource");
  EXPECT_NE(source, self);
  EXPECT_EQ(box.GetInterface("wdatasource"), source);
  EXPECT_EQ(box.GetInterface("WDATASOURCE"), source);
  // Every other name, and none, answers what every object answers: itself.
  EXPECT_EQ(box.GetInterface("WDataSourc"), self);
  EXPECT_EQ(box.GetInterface("WDataSources"), self);
  EXPECT_EQ(box.GetInterface(""), self);
  EXPECT_EQ(box.GetInterface(nullptr), self);
  EXPECT_EQ(box.GetBackColor().GetColorValue(), WColorDefault);
}
