// The records that tree views and tab controls keep for their items go with the items, on
// every road by which items go: counted as the busy blocks of the process's heaps across
// rounds of adding and removing items.
#include <gtest/gtest.h>
#include <vexmol/wtabctrl.hpp>
#include <vexmol/wtreeview.hpp>

#include <commctrl.h>

#include <functional>
#include <vector>

#include "ctltest.hpp"

using ctltest::MakeTopLevel;
using ctltest::Rect;

namespace {

const int kItems = 120;
const int kRounds = 4;

// The busy blocks that kRounds rounds leave behind, after a first round that brings the
// heaps and the controls' own tables to their working size.
long Growth(const std::function<void()>& round) {
  round();
  size_t start = vxtest::BusyHeapBlocks();
  for (int i = 0; i < kRounds; ++i) round();
  return static_cast<long>(vxtest::BusyHeapBlocks()) - static_cast<long>(start);
}

// Far below one block an item a round: what a leak of the records would leave.
const long kAllowed = kItems / 4;

// ---- tree views ----

struct TreeForm {
  TreeForm() {
    EXPECT_TRUE(MakeTopLevel(parent));
    EXPECT_TRUE(Make(tree));
  }
  bool Make(WTreeView& view) { return view.Create(&parent, Rect(5, 5, 250, 200), nullptr); }
  // A quarter of the items at the top, each with three children; every item has user data.
  std::vector<WTreeViewItemHandle> Fill(WTreeView& view) {
    std::vector<WTreeViewItemHandle> tops;
    for (int i = 0; i < kItems; i += 4) {
      WTreeViewItemHandle top = view.Add("top", 0, 0, -1, 0, 0, &data[i]);
      for (int k = 1; k < 4; ++k) view.Add("child", top, 0, -1, 0, 0, &data[i + k]);
      tops.push_back(top);
    }
    return tops;
  }
  WWindow parent;
  WTreeView tree;
  int data[kItems] = {};
};

}  // namespace

TEST(ItemRecords, TreeItemRecordsGoWithTheirItems) {
  TreeForm f;
  // The count sees records: items left in place leave their blocks behind.
  EXPECT_GE(Growth([&] { f.Fill(f.tree); }), kRounds * kItems);
  f.tree.Delete(0);

  struct Case {
    const char* road;
    std::function<void()> round;
  } cases[] = {
      {"Delete of each top item and so of its children",
       [&] {
         for (WTreeViewItemHandle top : f.Fill(f.tree)) f.tree.Delete(top);
       }},
      {"Delete of every item",
       [&] {
         f.Fill(f.tree);
         f.tree.Delete(0);
       }},
      {"the raw message deleting every item",
       [&] {
         f.Fill(f.tree);
         SendMessageA(f.tree.GetHandle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
       }},
      {"re-creation, then Delete of every item",
       [&] {
         f.Fill(f.tree);
         ASSERT_TRUE(f.tree.CloneWindow(f.tree.GetStyle(), f.tree.GetExtendedStyle(), nullptr));
         ASSERT_EQ(f.tree.GetCount(), static_cast<WULong>(kItems));
         f.tree.Delete(0);
       }},
      {"the window destroyed",
       [&] {
         f.Fill(f.tree);
         f.tree.Destroy();
         ASSERT_TRUE(f.Make(f.tree));
       }},
      {"the object deleted",
       [&] {
         WTreeView view;
         ASSERT_TRUE(f.Make(view));
         f.Fill(view);
       }},
  };
  for (const Case& c : cases) {
    EXPECT_LT(Growth(c.round), kAllowed) << c.road;
    EXPECT_EQ(f.tree.GetCount(), 0u) << c.road;
  }
}

TEST(ItemRecords, TabItemsGoWithTheirTabs) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent, 500, 400));
  auto make = [&](WTabControl& tabs) {
    return tabs.Create(&parent, Rect(10, 10, 300, 200), nullptr);
  };
  WTabControl tabs;
  ASSERT_TRUE(make(tabs));
  int data[kItems] = {};
  auto fill = [&](WTabControl& control) {
    for (int i = 0; i < kItems; ++i) control.Add(i, "tab", 0, false, &data[i]);
  };
  EXPECT_GE(Growth([&] { fill(tabs); }), kRounds * kItems);
  tabs.DeleteAll();

  struct Case {
    const char* road;
    std::function<void()> round;
  } cases[] = {
      {"Delete of each tab",
       [&] {
         fill(tabs);
         while (tabs.GetCount() > 0) tabs.Delete(tabs.GetCount() - 1);
       }},
      {"DeleteAll",
       [&] {
         fill(tabs);
         tabs.DeleteAll();
       }},
      {"re-creation, then DeleteAll",
       [&] {
         fill(tabs);
         ASSERT_TRUE(tabs.CloneWindow(tabs.GetStyle(), tabs.GetExtendedStyle(), nullptr));
         ASSERT_EQ(tabs.GetCount(), kItems);
         EXPECT_EQ(tabs.GetUserData(kItems - 1), &data[kItems - 1]);
         tabs.DeleteAll();
       }},
      {"the window destroyed",
       [&] {
         fill(tabs);
         tabs.Destroy();
         ASSERT_TRUE(make(tabs));
       }},
      {"the object deleted",
       [&] {
         WTabControl control;
         ASSERT_TRUE(make(control));
         fill(control);
       }},
  };
  for (const Case& c : cases) {
    EXPECT_LT(Growth(c.round), kAllowed) << c.road;
    EXPECT_EQ(tabs.GetCount(), 0) << c.road;
  }
}
