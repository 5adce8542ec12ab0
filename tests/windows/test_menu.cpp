// Menus: trees built from resources, from handles and item by item; lookups by id, text and
// handle; automatic command ids; item states and texts read back from the system menu;
// removal and destruction in every order; commands and selection routed to the items.
#include <gtest/gtest.h>
#include <vexmol/wform.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wwindow.hpp>

#include <string>

#include "test_menu_support.hpp"

using menutest::EventCounter;
using menutest::MenuString;
using menutest::MenuWindow;

namespace {

WUShort& NextID() { return WGetPerThreadData()->nextCommandID; }

// A popup whose loaded resource menu the test can see.
class LoadedPopup : public WPopupMenu {
 public:
  explicit LoadedPopup(const char* name) : WPopupMenu(WResourceID(name), nullptr) {}
  HMENU Loaded() const { return _loadedMenu; }
};

}  // namespace

TEST(MenuTree, FromResourceMirrorsTheSystemMenu) {
  NextID() = 100;
  WMenu menu(WResourceID("VXTEST_MENU"), nullptr, false, false);
  HMENU bar = menu.GetHandle();
  ASSERT_NE(bar, nullptr);
  // Item ids up to 250 were seen: automatic ids start past them.
  EXPECT_GE(NextID(), 251);
  ASSERT_EQ(menu.GetCount(), 2);

  WPopupMenu* file = menu.GetPopupMenu(0);
  WPopupMenu* help = menu.GetPopupMenu(1);
  ASSERT_NE(file, nullptr);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(menu.GetItem(0), nullptr);  // a popup is no item
  EXPECT_EQ(file->GetHandle(), GetSubMenu(bar, 0));
  EXPECT_STREQ(file->GetText().GetAnsiText(), "&File");
  EXPECT_STREQ(help->GetText().GetAnsiText(), "&Help");
  EXPECT_EQ(file->GetParent(), &menu);
  EXPECT_TRUE(file->IsDerivedFrom("WMenu"));
  EXPECT_TRUE(file->IsInstanceOf("WPopupMenu"));

  // File: Open, Save, separator, Recent (popup), Exit.
  ASSERT_EQ(file->GetCount(), 5);
  const WUShort ids[] = {201, 202, 0};
  for (int p = 0; p < 3; ++p) {
    ASSERT_NE(file->GetItem(p), nullptr) << p;
    EXPECT_EQ(file->GetItem(p)->GetID(), ids[p]);
    EXPECT_EQ(file->GetItem(p)->GetParent(), file);
  }
  WPopupMenu* recent = file->GetPopupMenu(3);
  ASSERT_NE(recent, nullptr);
  EXPECT_STREQ(recent->GetText().GetAnsiText(), "&Recent");
  EXPECT_EQ(recent->GetCount(), 2);
  EXPECT_EQ(file->GetItem(4)->GetID(), 203);
  // Item texts come from the system menu when first asked.
  EXPECT_STREQ(file->GetItem(0)->GetText().GetAnsiText(), "&Open");
  EXPECT_STREQ(recent->GetItem(1)->GetText().GetAnsiText(), "Second");
  // Discovered popups took automatic ids; none collides with an item id.
  EXPECT_NE(file->GetID(), 0);
  EXPECT_NE(recent->GetID(), 0);
  EXPECT_NE(recent->GetID(), file->GetID());
}

TEST(MenuTree, FoundByIdTextAndHandle) {
  WMenu menu(WResourceID("VXTEST_MENU"), nullptr, false, false);
  WPopupMenu* file = menu.GetPopupMenu(0);
  WPopupMenu* recent = file->GetPopupMenu(3);
  ASSERT_NE(recent, nullptr);

  WInt index = -5;
  WObject* holder = nullptr;
  WMenuObject* found = menu.Find(WUShort(212), 0, true, &index, &holder);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, recent->GetItem(1));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(holder, recent);
  // Without recursion only the direct children are searched.
  EXPECT_EQ(menu.Find(WUShort(212), 0, false, nullptr, nullptr), nullptr);
  EXPECT_EQ(menu.GetItem(WResourceID(212), false), nullptr);
  EXPECT_EQ(menu.GetItem(WResourceID(212), true), recent->GetItem(1));
  // A class filter: the id of a popup is no item.
  EXPECT_EQ(menu.GetItem(WResourceID(recent->GetID()), true), nullptr);
  EXPECT_EQ(menu.GetPopupMenu(WResourceID(recent->GetID()), true), recent);

  // A miss writes nothing.
  index = -5;
  holder = nullptr;
  EXPECT_EQ(menu.Find(WUShort(9999), 0, true, &index, &holder), nullptr);
  EXPECT_EQ(index, -5);
  EXPECT_EQ(holder, nullptr);

  // By text (the texts are read from the system menu for the comparison).
  EXPECT_EQ(menu.GetItem("E&xit", true), file->GetItem(4));
  EXPECT_EQ(menu.GetPopupMenu("&Recent", true), recent);
  EXPECT_EQ(menu.GetItem("&Recent", true), nullptr);
  EXPECT_EQ(menu.GetItem("Nothing", true), nullptr);
  EXPECT_EQ(menu.GetItem(static_cast<const WChar*>(nullptr), true), nullptr);

  // By handle: the menu itself, a direct popup, a nested one.
  index = -5;
  EXPECT_EQ(menu.Find(menu.GetHandle(), 0, true, &index, &holder), &menu);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(menu.Find(file->GetHandle(), WPopupMenu::ClassID(), false, &index, &holder), file);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(holder, &menu);
  EXPECT_EQ(menu.Find(recent->GetHandle(), WPopupMenu::ClassID(), false), nullptr);
  EXPECT_EQ(menu.Find(recent->GetHandle(), WPopupMenu::ClassID(), true, &index, &holder), recent);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(holder, file);
  EXPECT_EQ(menu.Find(static_cast<WMenuHandle>(nullptr), 0, true), nullptr);
}

TEST(MenuTree, FromAForeignHandleLeavesTheSystemMenuAlone) {
  HMENU bar = CreateMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 601, "One");
  AppendMenuA(sub, MF_STRING, 602, "Two");
  AppendMenuA(sub, MF_STRING, 603, "Three");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Numbers");
  {
    WMenu menu(true, bar);
    ASSERT_EQ(menu.GetCount(), 1);
    WPopupMenu* numbers = menu.GetPopupMenu(0);
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->GetHandle(), sub);
    EXPECT_STREQ(numbers->GetText().GetAnsiText(), "&Numbers");
    ASSERT_EQ(numbers->GetCount(), 3);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(numbers->GetItem(p)->GetID(), 601 + p);
    EXPECT_STREQ(numbers->GetItem(2)->GetText().GetAnsiText(), "Three");

    // Removal takes the object out and leaves the entry.
    WMenuItem* two = numbers->RemoveItem(1);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetParent(), nullptr);
    EXPECT_EQ(numbers->GetCount(), 2);
    EXPECT_EQ(GetMenuItemCount(sub), 3);
    delete two;
    EXPECT_EQ(GetMenuItemCount(sub), 3);
    numbers->Clear();
    EXPECT_EQ(numbers->GetCount(), 0);
    EXPECT_EQ(GetMenuItemCount(sub), 3);
  }
  // The wrapped handles were not destroyed.
  EXPECT_TRUE(IsMenu(bar));
  EXPECT_TRUE(IsMenu(sub));
  EXPECT_EQ(GetMenuItemCount(sub), 3);
  DestroyMenu(bar);
}

TEST(MenuTree, BuiltItemByItem) {
  NextID() = 400;
  WMenu menu(true, nullptr);
  HMENU handle = menu.GetHandle();
  ASSERT_TRUE(IsMenu(handle));
  EXPECT_EQ(menu.GetID(), 400);  // the menu's own automatic id

  WMenuItem* one = menu.AddItem(new WMenuItem(0, "One"), -1, true);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->GetID(), 401);
  WMenuItem* separator = menu.AddSeparator(-1);
  ASSERT_NE(separator, nullptr);
  EXPECT_EQ(separator->GetID(), 0);
  WPopupMenu* sub = menu.AddPopup(new WPopupMenu("&Sub", true, nullptr), -1, true);
  ASSERT_NE(sub, nullptr);
  WMenuItem* inner = sub->AddItem(new WMenuItem(0, "Inner"), -1, true);
  WMenuItem* first = menu.AddItem(new WMenuItem(0, "Zero"), 0, true);  // inserted in front

  ASSERT_EQ(GetMenuItemCount(handle), 4);
  EXPECT_EQ(menu.GetCount(), 4);
  EXPECT_EQ(MenuString(handle, 0, MF_BYPOSITION), "Zero");
  EXPECT_EQ(MenuString(handle, 1, MF_BYPOSITION), "One");
  EXPECT_EQ(GetMenuState(handle, 2, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
  EXPECT_EQ(MenuString(handle, 3, MF_BYPOSITION), "&Sub");
  EXPECT_EQ(GetSubMenu(handle, 3), sub->GetHandle());
  EXPECT_EQ(GetMenuItemID(handle, 1), one->GetID());
  EXPECT_EQ(MenuString(sub->GetHandle(), inner->GetID()), "Inner");
  EXPECT_EQ(menu.GetItem(0), first);
  EXPECT_EQ(menu.IndexOf(one), 1);
  EXPECT_EQ(menu.IndexOf(separator), 2);
  EXPECT_EQ(menu.IndexOf(sub), 3);
  EXPECT_EQ(menu.GetPopupMenu(3), sub);
  EXPECT_EQ(menu.GetItem(WResourceID(inner->GetID()), true), inner);

  // Another item type than text, bitmap or owner-drawn is refused.
  WMenuItem odd(0, "odd", nullptr, static_cast<WMenuItemType>(7));
  EXPECT_EQ(menu.AddItem(&odd, -1, false), nullptr);
  EXPECT_EQ(GetMenuItemCount(handle), 4);

  menu.Clear();
  EXPECT_EQ(menu.GetCount(), 0);
  EXPECT_EQ(GetMenuItemCount(handle), 0);
  EXPECT_TRUE(IsMenu(handle));
}

TEST(MenuTree, DuplicateIdsAndTheIdBasedPosition) {
  WMenu menu(true, nullptr);
  menu.SetParent(&menu);  // state queries need a parent
  WMenuItem* a = menu.AddItem(new WMenuItem(910, "A"), -1, true);
  menu.AddItem(new WMenuItem(911, "B"), -1, true);
  WMenuItem* c = menu.AddItem(new WMenuItem(910, "C"), -1, true);
  // Find answers the one at the higher position; IndexOf the first with the id.
  EXPECT_EQ(menu.Find(WUShort(910)), c);
  EXPECT_EQ(menu.IndexOf(c), 0);
  // So graying the second grays the first.
  EXPECT_TRUE(c->SetGrayed(true));
  EXPECT_TRUE(menu.IsItemGrayed(0));
  EXPECT_FALSE(menu.IsItemGrayed(2));
  EXPECT_TRUE(a->GetGrayed());
  menu.SetParent(nullptr);
}

TEST(MenuIds, AutomaticAndExplicitIds) {
  // A popup made with a handle of its own takes two ids and keeps the second.
  NextID() = 500;
  WPopupMenu popup("text", true, nullptr);
  EXPECT_EQ(popup.GetID(), 501);
  EXPECT_EQ(NextID(), 502);
  // Without create it keeps id 0 (one id is still taken by the base).
  WPopupMenu bare("bare", false, nullptr);
  EXPECT_EQ(bare.GetID(), 0);
  EXPECT_EQ(bare.GetHandle(), nullptr);
  EXPECT_EQ(NextID(), 503);

  // An explicit id at or above the counter moves it past; below, it stays.
  WMenuItem high(650, "high");
  EXPECT_EQ(NextID(), 651);
  WMenuItem low(120, "low");
  EXPECT_EQ(NextID(), 651);
}

TEST(MenuIds, SystemMenuItemsKeepTheirLowFourBitsZero) {
  MenuWindow window;
  ASSERT_TRUE(window.MakeVisible(WS_OVERLAPPEDWINDOW));
  HMENU system = GetSystemMenu(window.GetHandle(), FALSE);
  ASSERT_NE(system, nullptr);
  {
    WSystemMenu menu(&window, system);
    // Every entry of the window's system menu becomes a child.
    EXPECT_EQ(menu.GetCount(), GetMenuItemCount(system));
    EXPECT_GT(menu.GetCount(), 0);
    EXPECT_EQ(menu.GetOwnerWindow(), &window);
    struct Case {
      WUShort next;
      WUShort id;
    };
    const Case cases[] = {{103, 112}, {112, 112}, {113, 128}, {0x7FF1, 0x8000}};
    for (const Case& c : cases) {
      NextID() = c.next;
      WMenuItem* item = menu.AddItem(new WMenuItem(0, "Extra"), -1, true);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->GetID(), c.id) << c.next;
      EXPECT_EQ(NextID(), c.id + 1) << c.next;
    }
    int count = menu.GetCount();
    // Entries removed through the object stay in the system menu.
    EXPECT_NE(menu.RemoveItem(count - 1), nullptr);
    EXPECT_EQ(GetMenuItemCount(system), count);
  }
  EXPECT_TRUE(IsMenu(system));              // a system menu is never destroyed by the object
  GetSystemMenu(window.GetHandle(), TRUE);  // the window's system menu back to the default
}

TEST(MenuItemState, StatesGoThroughTheParentMenu) {
  WMenu menu(WResourceID("VXTEST_MENU"), nullptr, false, false);
  WPopupMenu* file = menu.GetPopupMenu(0);
  ASSERT_NE(file, nullptr);
  HMENU sub = file->GetHandle();
  WMenuItem* open = file->GetItem(0);
  WMenuItem* save = file->GetItem(1);
  WMenuItem* exit = file->GetItem(4);

  EXPECT_TRUE(open->GetEnabled());
  EXPECT_TRUE(open->SetEnabled(false, true));
  UINT state = GetMenuState(sub, 201, MF_BYCOMMAND);
  EXPECT_EQ(state & (MF_GRAYED | MF_DISABLED), UINT(MF_GRAYED | MF_DISABLED));
  EXPECT_FALSE(open->GetEnabled());
  EXPECT_TRUE(open->GetGrayed());
  EXPECT_TRUE(open->SetEnabled(false, false));
  state = GetMenuState(sub, 201, MF_BYCOMMAND);
  EXPECT_EQ(state & (MF_GRAYED | MF_DISABLED), UINT(MF_DISABLED));
  EXPECT_FALSE(open->GetGrayed());
  EXPECT_TRUE(open->SetEnabled(true, false));
  EXPECT_TRUE(open->GetEnabled());

  // Graying an enabled entry succeeds (the system answers its old state, 0).
  EXPECT_TRUE(save->SetGrayed(true));
  EXPECT_TRUE(save->GetGrayed());
  EXPECT_TRUE(save->SetGrayed(false));
  EXPECT_FALSE(save->GetGrayed());
  // A position without an entry fails.
  EXPECT_FALSE(file->GrayItem(true, 40));
  EXPECT_FALSE(file->EnableItem(false, 40, true));
  EXPECT_FALSE(file->CheckItem(true, 40, false));

  // An exclusive check unchecks every other entry of the popup.
  for (int p = 0; p < 5; ++p) file->CheckItem(true, p, false);
  EXPECT_TRUE(exit->SetChecked(true, true));
  for (int p = 0; p < 4; ++p)
    EXPECT_EQ(GetMenuState(sub, p, MF_BYPOSITION) & MF_CHECKED, 0u) << p;
  EXPECT_TRUE(exit->GetChecked());
  EXPECT_TRUE(file->CheckItem(true, 1, true));
  EXPECT_FALSE(exit->GetChecked());
  EXPECT_TRUE(save->GetChecked());

  // The id forms find the item in the popups.
  EXPECT_TRUE(menu.CheckItem(false, WResourceID(202), false, true));
  EXPECT_FALSE(menu.IsItemChecked(WResourceID(202), true));
  EXPECT_TRUE(menu.GrayItem(true, WResourceID(212), true));
  EXPECT_TRUE(menu.IsItemGrayed(WResourceID(212), true));
  EXPECT_FALSE(menu.IsItemEnabled(WResourceID(212), true));
  EXPECT_TRUE(menu.EnableItem(true, WResourceID(212), true, true));
  EXPECT_TRUE(menu.IsItemEnabled(WResourceID(212), true));
  EXPECT_FALSE(menu.GrayItem(true, WResourceID(212), false));  // not a direct child
  EXPECT_FALSE(menu.IsItemEnabled(WResourceID(9999), true));

  // The default entry is a Windows 95 family feature: on NT the answer is false.
  SetMenuDefaultItem(sub, 201, FALSE);
  EXPECT_FALSE(open->GetDefault());
  EXPECT_FALSE(open->SetDefault(true));
}

TEST(MenuItemState, QueriesNeedAParentMenu) {
  // A top-level menu without a parent answers false even for a checked entry.
  WMenu menu(true, nullptr);
  WMenuItem* item = menu.AddItem(new WMenuItem(0, "Checked"), -1, true);
  CheckMenuItem(menu.GetHandle(), 0, MF_BYPOSITION | MF_CHECKED);
  EXPECT_FALSE(menu.IsItemChecked(0));
  EXPECT_FALSE(menu.IsItemEnabled(0));
  EXPECT_FALSE(item->GetChecked());
  menu.SetParent(&menu);
  EXPECT_TRUE(menu.IsItemChecked(0));
  EXPECT_TRUE(item->GetChecked());
  menu.SetParent(nullptr);

  // An item without a parent only stores what it is given.
  WMenuItem alone(0, "Alone");
  EXPECT_TRUE(alone.SetText(WString("Other")));
  EXPECT_STREQ(alone.GetText().GetAnsiText(), "Other");
  EXPECT_FALSE(alone.SetGrayed(true));
  EXPECT_FALSE(alone.GetGrayed());
  EXPECT_FALSE(alone.SetChecked(true));
  EXPECT_FALSE(alone.GetChecked());
  EXPECT_TRUE(alone.SetEnabled(false, true));
  EXPECT_FALSE(alone.GetEnabled());
  EXPECT_TRUE(alone.SetType(WMenuItemBitmap));
  EXPECT_EQ(alone.GetType(), WMenuItemBitmap);
  // Without a parent any type is only stored.
  EXPECT_TRUE(alone.SetType(static_cast<WMenuItemType>(3)));
}

TEST(MenuItemText, TextsAreReadOnceAndWrittenBack) {
  WMenu menu(WResourceID("VXTEST_MENU"), nullptr, false, false);
  WPopupMenu* file = menu.GetPopupMenu(0);
  HMENU sub = file->GetHandle();
  WMenuItem* save = file->GetItem(1);
  file->CheckItem(true, 1, false);
  EXPECT_TRUE(save->SetText(WString("&Store")));
  EXPECT_EQ(MenuString(sub, 202), "&Store");
  EXPECT_STREQ(save->GetText().GetAnsiText(), "&Store");
  // The check survives the new text.
  EXPECT_NE(GetMenuState(sub, 202, MF_BYCOMMAND) & MF_CHECKED, 0u);

  // The kept text is answered once read: a change behind the library's back is not seen.
  WMenuItem* open = file->GetItem(0);
  EXPECT_STREQ(open->GetText().GetAnsiText(), "&Open");
  ModifyMenuA(sub, 201, MF_BYCOMMAND | MF_STRING, 201, "Changed");
  EXPECT_STREQ(open->GetText().GetAnsiText(), "&Open");

  // A removed item keeps the text it had in the menu.
  WMenuItem* exit = file->RemoveItem(4);
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(GetMenuItemCount(sub), 4);
  EXPECT_STREQ(exit->GetText().GetAnsiText(), "E&xit");
  EXPECT_EQ(exit->GetParent(), nullptr);
  // It can join another menu.
  WMenu other(true, nullptr);
  EXPECT_EQ(other.AddItem(exit, -1, true), exit);
  EXPECT_EQ(MenuString(other.GetHandle(), 203), "E&xit");

  // A popup's text: kept without a parent, written to its entry with one.
  WPopupMenu* popup = new WPopupMenu(nullptr, true, nullptr);
  EXPECT_TRUE(popup->SetText(WString("&Later")));
  menu.AddPopup(popup, -1, true);
  EXPECT_EQ(MenuString(menu.GetHandle(), 2, MF_BYPOSITION), "&Later");
  EXPECT_TRUE(popup->SetText(WString("&Renamed")));
  EXPECT_EQ(MenuString(menu.GetHandle(), 2, MF_BYPOSITION), "&Renamed");
  EXPECT_EQ(GetSubMenu(menu.GetHandle(), 2), popup->GetHandle());
}

TEST(MenuItemText, TypesAndCheckMarkBitmaps) {
  WMenu menu(true, nullptr);
  WMenuItem* item = menu.AddItem(new WMenuItem(0, "Pictured"), -1, true);
  HMENU handle = menu.GetHandle();
  WBitmap bitmap(16, 16, 1, 32);
  ASSERT_NE(bitmap.GetHandle(), nullptr);

  // A bitmap entry without a kept bitmap.
  EXPECT_TRUE(item->SetType(WMenuItemBitmap));
  EXPECT_NE(GetMenuState(handle, item->GetID(), MF_BYCOMMAND) & MF_BITMAP, 0u);
  EXPECT_TRUE(item->SetBitmap(bitmap));
  EXPECT_EQ(item->GetBitmap().GetHandle(), bitmap.GetHandle());
  MENUITEMINFOA info = {};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_BITMAP;
  ASSERT_TRUE(GetMenuItemInfoA(handle, item->GetID(), FALSE, &info));
  EXPECT_EQ(info.hbmpItem, bitmap.GetHandle());
  // Setting a text on a bitmap entry keeps the text only: the bitmap stays.
  EXPECT_TRUE(item->SetText(WString("Words")));
  EXPECT_NE(GetMenuState(handle, item->GetID(), MF_BYCOMMAND) & MF_BITMAP, 0u);
  // Back to text: the kept text.
  EXPECT_TRUE(item->SetType(WMenuItemString));
  EXPECT_EQ(MenuString(handle, item->GetID()), "Words");

  WBitmap checked(12, 12, 1, 1);
  WBitmap unchecked(12, 12, 1, 1);
  EXPECT_TRUE(item->SetCheckedBitmap(checked));
  EXPECT_TRUE(item->SetUncheckedBitmap(unchecked));
  info = {};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_CHECKMARKS;
  ASSERT_TRUE(GetMenuItemInfoA(handle, item->GetID(), FALSE, &info));
  EXPECT_EQ(info.hbmpChecked, checked.GetHandle());
  EXPECT_EQ(info.hbmpUnchecked, unchecked.GetHandle());
  EXPECT_EQ(item->GetCheckedBitmap().GetHandle(), checked.GetHandle());
  EXPECT_EQ(WMenuItem().GetUncheckedBitmap().GetHandle(), nullptr);
}

TEST(MenuLifetime, DestroyDeletesOwnedChildrenAndReleasesTheOthers) {
  WMenu* menu = new WMenu(true, nullptr);
  WMenuItem* kept = menu->AddItem(new WMenuItem(0, "Kept"), -1, false);
  WPopupMenu* keptPopup = menu->AddPopup(new WPopupMenu("KeptSub", true, nullptr), -1, false);
  keptPopup->AddItem(new WMenuItem(0, "Inside"), -1, true);
  menu->AddItem(new WMenuItem(0, "Owned"), -1, true);
  HMENU handle = menu->GetHandle();
  HMENU keptHandle = keptPopup->GetHandle();
  delete menu;
  EXPECT_FALSE(IsMenu(handle));
  // The kept children name no destroyed menu, and the kept popup keeps a live sub-menu.
  EXPECT_EQ(kept->GetParent(), nullptr);
  EXPECT_EQ(keptPopup->GetParent(), nullptr);
  EXPECT_TRUE(IsMenu(keptHandle));
  EXPECT_EQ(GetMenuItemCount(keptHandle), 1);
  delete kept;
  delete keptPopup;
  EXPECT_FALSE(IsMenu(keptHandle));
}

TEST(MenuLifetime, DeletingChildrenInEitherOrderKeepsTheTreeConsistent) {
  WMenu menu(true, nullptr);
  WMenuItem* a = menu.AddItem(new WMenuItem(0, "A"), -1, false);
  WMenuItem* b = menu.AddItem(new WMenuItem(0, "B"), -1, false);
  WPopupMenu* p = menu.AddPopup(new WPopupMenu("P", true, nullptr), -1, false);
  HMENU sub = p->GetHandle();
  delete a;  // leaves the menu and the system menu
  EXPECT_EQ(menu.GetCount(), 2);
  EXPECT_EQ(GetMenuItemCount(menu.GetHandle()), 2);
  EXPECT_EQ(MenuString(menu.GetHandle(), 0, MF_BYPOSITION), "B");
  delete p;  // its entry goes and its own sub-menu is destroyed
  EXPECT_EQ(GetMenuItemCount(menu.GetHandle()), 1);
  EXPECT_FALSE(IsMenu(sub));
  // A node taken out by the other kind's removal names no parent either.
  WPopupMenu* q = menu.AddPopup(new WPopupMenu("Q", true, nullptr), -1, false);
  EXPECT_EQ(menu.RemoveItem(1), nullptr);
  EXPECT_EQ(q->GetParent(), nullptr);
  delete q;
  EXPECT_EQ(menu.RemovePopup(0), nullptr);  // an item is no popup
  EXPECT_EQ(b->GetParent(), nullptr);
  delete b;
  EXPECT_EQ(menu.GetCount(), 0);
  EXPECT_EQ(menu.RemoveItem(-1), nullptr);
  EXPECT_EQ(menu.RemovePopup(3), nullptr);
}

TEST(MenuLifetime, RemovalByIdSearchesThePopups) {
  WMenu menu(WResourceID("VXTEST_MENU"), nullptr, false, false);
  WPopupMenu* recent = menu.GetPopupMenu(0)->GetPopupMenu(3);
  HMENU recentHandle = recent->GetHandle();
  WMenuItem* second = menu.RemoveItem(WResourceID(212), true);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetParent(), nullptr);
  EXPECT_STREQ(second->GetText().GetAnsiText(), "Second");
  EXPECT_EQ(GetMenuItemCount(recentHandle), 1);
  EXPECT_EQ(recent->GetCount(), 1);
  delete second;
  EXPECT_EQ(menu.RemoveItem(WResourceID(212), true), nullptr);

  HMENU fileHandle = menu.GetPopupMenu(0)->GetHandle();
  WPopupMenu* taken = menu.RemovePopup(WResourceID(recent->GetID()), true);
  ASSERT_EQ(taken, recent);
  EXPECT_EQ(GetMenuItemCount(fileHandle), 4);
  EXPECT_EQ(MenuString(fileHandle, 3, MF_BYPOSITION), "E&xit");  // the popup's entry went
  EXPECT_TRUE(IsMenu(recentHandle));                            // and its sub-menu lives on
  delete taken;
  EXPECT_FALSE(IsMenu(recentHandle));
}

TEST(MenuLifetime, FreeStandingResourcePopupLeavesNoSystemMenuBehind) {
  LoadedPopup* popup = new LoadedPopup("VXTEST_POPUP");
  HMENU loaded = popup->Loaded();
  ASSERT_NE(loaded, nullptr);
  HMENU shown = popup->GetHandle();
  EXPECT_EQ(shown, GetSubMenu(loaded, 0));
  ASSERT_EQ(popup->GetCount(), 5);
  HMENU more = popup->GetPopupMenu(3)->GetHandle();
  HMENU unused = GetSubMenu(loaded, 1);
  ASSERT_NE(more, nullptr);
  delete popup;
  EXPECT_FALSE(IsMenu(loaded));
  EXPECT_FALSE(IsMenu(shown));
  EXPECT_FALSE(IsMenu(more));
  EXPECT_FALSE(IsMenu(unused));

  // The same when the popup was shown inside another menu.
  WMenu bar(true, nullptr);
  popup = new LoadedPopup("VXTEST_POPUP");
  loaded = popup->Loaded();
  shown = popup->GetHandle();
  bar.AddPopup(popup, -1, false);
  EXPECT_EQ(GetSubMenu(bar.GetHandle(), 0), shown);
  delete popup;
  EXPECT_EQ(GetMenuItemCount(bar.GetHandle()), 0);
  EXPECT_FALSE(IsMenu(loaded));
  EXPECT_FALSE(IsMenu(shown));

  // A resource that does not load: no handle, no children.
  LoadedPopup missing("VXTEST_NO_SUCH_MENU");
  EXPECT_EQ(missing.GetHandle(), nullptr);
  EXPECT_EQ(missing.GetCount(), 0);
  WMenu none(WResourceID("VXTEST_NO_SUCH_MENU"), nullptr, true, true);
  EXPECT_EQ(none.GetHandle(), nullptr);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(none.GetAcceleratorTable().GetHandle(), nullptr);
}

TEST(MenuRouting, CommandsFromMenuAndAcceleratorReachClickEvent) {
  MenuWindow window;
  ASSERT_TRUE(window.MakeVisible(WS_OVERLAPPEDWINDOW));
  WMenu* menu = new WMenu(WResourceID("VXTEST_MENU"), nullptr, false, false);
  window.UseMenu(menu, true);
  HWND hwnd = window.GetHandle();
  ASSERT_EQ(GetMenu(hwnd), menu->GetHandle());
  WMenuItem* second = menu->GetItem(WResourceID(212), true);
  WMenuItem* open = menu->GetItem(WResourceID(201), true);
  EventCounter secondClicks(second, ClickEvent);
  EventCounter openClicks(open, ClickEvent, false);

  struct Case {
    WUShort id;
    WUShort code;
  };
  // Menu (0), accelerator (1) and 0xFFFF commands; an item inside a nested popup too.
  const Case cases[] = {{212, 0}, {212, 1}, {212, 0xFFFF}, {201, 0}, {201, 1}};
  for (const Case& c : cases) SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(c.id, c.code), 0);
  EXPECT_EQ(secondClicks.count, 3);
  EXPECT_EQ(secondClicks.lastSource, second);
  EXPECT_EQ(openClicks.count, 2);
  // Another notification code, and an id without an item, reach no item.
  SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(212, 2), 0);
  SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(9999, 0), 0);
  EXPECT_EQ(secondClicks.count, 3);

  // Posted commands arrive the same way.
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(212, 0), 0);
  EXPECT_TRUE(vxtest::PumpUntil([&] { return secondClicks.count == 4; }, 5000));

  window.UseMenu(nullptr, true);
  delete menu;
}

TEST(MenuRouting, SelectionAndPopupInitialisationReachTheNodes) {
  MenuWindow window;
  ASSERT_TRUE(window.MakeVisible(WS_OVERLAPPEDWINDOW));
  WMenu* menu = new WMenu(WResourceID("VXTEST_MENU"), nullptr, false, false);
  window.UseMenu(menu, true);
  HWND hwnd = window.GetHandle();
  WPopupMenu* file = menu->GetPopupMenu(0);
  WPopupMenu* recent = file->GetPopupMenu(3);
  WMenuItem* open = file->GetItem(0);
  EventCounter openSelected(open, SelectEvent, false);
  EventCounter recentSelected(recent, SelectEvent);
  EventCounter recentInit(recent, InitializeEvent);
  EventCounter fileInit(file, InitializeEvent);

  SendMessageA(hwnd, WM_MENUSELECT, MAKEWPARAM(201, MF_HILITE),
               reinterpret_cast<LPARAM>(file->GetHandle()));
  EXPECT_EQ(openSelected.count, 1);
  SendMessageA(hwnd, WM_MENUSELECT, MAKEWPARAM(3, MF_HILITE | MF_POPUP),
               reinterpret_cast<LPARAM>(file->GetHandle()));
  EXPECT_EQ(recentSelected.count, 1);
  // The closing notification touches no node.
  SendMessageA(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(openSelected.count, 1);
  EXPECT_EQ(recentSelected.count, 1);
  // SetSelected(false) still raises the event.
  open->SetSelected(false);
  EXPECT_EQ(openSelected.count, 2);

  SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(recent->GetHandle()),
               MAKELPARAM(3, FALSE));
  EXPECT_EQ(recentInit.count, 1);
  EXPECT_EQ(fileInit.count, 0);
  SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file->GetHandle()),
               MAKELPARAM(0, FALSE));
  EXPECT_EQ(fileInit.count, 1);

  window.UseMenu(nullptr, true);
  delete menu;
}

TEST(MenuLifetime, DestroyingTheMenuOfAFormLeavesTheFormWithoutAMenu) {
  WForm form;
  WRect r;
  r.x = 20;
  r.y = 20;
  r.width = 300;
  r.height = 200;
  ASSERT_TRUE(form.Create(nullptr, r, "menu form"));
  WMenu* menu = new WMenu(WResourceID("VXTEST_MENU"), nullptr, false, false);
  WMenu other(true, nullptr);
  ASSERT_TRUE(form.SetMenu(menu));
  EXPECT_EQ(GetMenu(form.GetHandle()), menu->GetHandle());
  EXPECT_EQ(menu->GetParent(), &form);
  // A menu that only names the form as parent does not clear the form's menu.
  other.SetParent(&form);
  other.Destroy();
  EXPECT_EQ(form.GetMenu(), menu);
  delete menu;
  EXPECT_EQ(form.GetMenu(), nullptr);
  EXPECT_EQ(GetMenu(form.GetHandle()), nullptr);
}
