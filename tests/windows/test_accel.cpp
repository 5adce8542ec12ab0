// Accelerator tables: resources, handles, entries built key by key, sharing between copies,
// key names written into menu texts, and translation of keys into item commands.
#include <gtest/gtest.h>
#include <vexmol/waccel.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wwindow.hpp>

#include <string>
#include <vector>

#include "test_menu_support.hpp"

using menutest::MenuString;
using menutest::MenuWindow;

namespace {

std::vector<ACCEL> Entries(HACCEL handle) {
  std::vector<ACCEL> entries;
  if (!handle) return entries;
  int n = CopyAcceleratorTableA(handle, nullptr, 0);
  if (n <= 0) return entries;
  entries.resize(n);
  CopyAcceleratorTableA(handle, entries.data(), n);
  return entries;
}

}  // namespace

TEST(AcceleratorTable, LoadsFromResourceAndSharesBetweenCopies) {
  WAcceleratorTable table(WResourceID("VXTEST_ACCEL"), nullptr);
  ASSERT_NE(table.GetHandle(), nullptr);
  std::vector<ACCEL> entries = Entries(table.GetHandle());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, VK_F5);
  EXPECT_EQ(entries[0].cmd, 212);
  EXPECT_EQ(entries[0].fVirt & FVIRTKEY, FVIRTKEY);

  WAcceleratorTable copy(table);
  EXPECT_EQ(copy.GetHandle(), table.GetHandle());
  EXPECT_TRUE(copy.Create(copy));  // itself: kept
  EXPECT_EQ(copy.GetHandle(), table.GetHandle());

  // A change builds a new system table for the changed copy only.
  WUShort next = WGetPerThreadData()->nextCommandID;
  EXPECT_TRUE(copy.Add(0x2, 'K', 0, false));
  EXPECT_NE(copy.GetHandle(), table.GetHandle());
  EXPECT_EQ(Entries(table.GetHandle()).size(), 2u);
  std::vector<ACCEL> changed = Entries(copy.GetHandle());
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_EQ(changed[2].cmd, next);
  EXPECT_EQ(WGetPerThreadData()->nextCommandID, next + 1);

  // The resource table is left to the system when its last table goes.
  HACCEL resource = table.GetHandle();
  table.Clear();
  EXPECT_EQ(table.GetHandle(), nullptr);
  EXPECT_EQ(CopyAcceleratorTableA(resource, nullptr, 0), 2);
}

TEST(AcceleratorTable, AddBuildsEntriesAndTakesCommandIds) {
  VexmolPerThreadData* record = WGetPerThreadData();
  record->nextCommandID = 700;
  WAcceleratorTable table;
  EXPECT_EQ(table.GetHandle(), nullptr);
  EXPECT_TRUE(table.Add(0x2 | 0x1, 0x53, 0, false));
  std::vector<ACCEL> entries = Entries(table.GetHandle());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FCONTROL | FSHIFT);
  EXPECT_EQ(entries[0].key, 0x53);
  EXPECT_EQ(entries[0].cmd, 700);
  EXPECT_EQ(record->nextCommandID, 701);

  // An explicit command at or above the counter moves the counter past it; below it, not.
  EXPECT_TRUE(table.Add(0x4, VK_F2, 900, true));
  EXPECT_EQ(record->nextCommandID, 901);
  EXPECT_TRUE(table.Add(0, VK_F3, 150, false));
  EXPECT_EQ(record->nextCommandID, 901);
  entries = Entries(table.GetHandle());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].fVirt, FVIRTKEY | FALT | FNOINVERT);
  EXPECT_EQ(entries[1].cmd, 900);
  EXPECT_EQ(entries[2].fVirt, FVIRTKEY);
  EXPECT_EQ(entries[2].cmd, 150);

  // A table the library built is destroyed with its last table.
  HACCEL built = table.GetHandle();
  table.Clear();
  EXPECT_EQ(CopyAcceleratorTableA(built, nullptr, 0), 0);
}

TEST(AcceleratorTable, MissingResourceBehavesAsEmpty) {
  WAcceleratorTable table;
  EXPECT_FALSE(table.Create(WResourceID("VXTEST_NO_SUCH_TABLE"), nullptr));
  EXPECT_EQ(table.GetHandle(), nullptr);
  WMenu menu(true, nullptr);
  EXPECT_FALSE(table.AppendToMenuItems(&menu));
  EXPECT_FALSE(WAcceleratorTable().AppendToMenuItems(&menu));
  EXPECT_TRUE(table.Add(0, VK_F9, 480, false));
  EXPECT_EQ(Entries(table.GetHandle()).size(), 1u);
  EXPECT_FALSE(table.AppendToMenuItems(nullptr));
}

TEST(AcceleratorKeyNames, AppendedToItemTextsOfAMenuBuiltItemByItem) {
  struct Case {
    WKeyState state;
    WKeyPressCode key;
    const char* text;
  };
  const Case cases[] = {
      {0x2, 'O', "Ctrl+O"},
      {0x1, VK_F1, "Shift+F1"},
      {0x2 | 0x4, VK_DELETE, "Ctrl+Alt+Del"},
      {0x1 | 0x2 | 0x4, VK_SPACE, "Ctrl+Alt+Shift+Space"},
      {0, VK_NUMPAD5, "Num 5"},
      {0, VK_F24, "F24"},
      {0, VK_SCROLL, "Scroll"},
      {0, VK_RETURN, "Return"},
      {0, VK_PRIOR, "PageUp"},
      {0, VK_MULTIPLY, "*"},
      {0, '0', "0"},
      {0, 'Z', "Z"},
      {0x2, 0xBA, "Ctrl+"},  // a key without a name: only the modifiers
      {0, 0x5B, ""},
      {0x1, 0x1FF, "Shift+"},  // past the name table: no name, nothing read out of bounds
  };
  WMenu menu(true, nullptr);
  WAcceleratorTable table;
  WUShort id = 1200;
  for (const Case& c : cases) {
    ASSERT_NE(menu.AddItem(new WMenuItem(id, "Item"), -1, true), nullptr);
    table.Add(c.state, c.key, id, false);
    ++id;
  }
  EXPECT_TRUE(table.AppendToMenuItems(&menu));
  id = 1200;
  for (const Case& c : cases) {
    std::string expected = std::string("Item\t") + c.text;
    EXPECT_EQ(MenuString(menu.GetHandle(), id), expected) << "key " << c.key;
    WMenuItem* item = menu.GetItem(WResourceID(id), false);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->GetText().GetAnsiText(), expected.c_str());
    ++id;
  }
}

TEST(AcceleratorKeyNames, MenuLoadedWithItsAcceleratorsShowsTheirKeys) {
  WMenu menu(WResourceID("VXTEST_MENU"), nullptr, true, true);
  ASSERT_NE(menu.GetHandle(), nullptr);
  EXPECT_NE(menu.GetAcceleratorTable().GetHandle(), nullptr);
  HMENU bar = menu.GetHandle();
  EXPECT_EQ(MenuString(bar, 201), "&Open\tCtrl+O");
  EXPECT_EQ(MenuString(bar, 250), "&Help\tShift+F1");
  EXPECT_EQ(MenuString(bar, 202), "&Save\tCtrl+Alt+Del");
  EXPECT_EQ(MenuString(bar, 221), "&About\tCtrl+A");  // character key 1
  EXPECT_EQ(MenuString(bar, 211), "First\tCtrl+");    // 0xBA has no name
  EXPECT_EQ(MenuString(bar, 212), "Second\tF5");
  EXPECT_EQ(MenuString(bar, 203), "E&xit\tx");  // a character key shows itself

  // The text is appended to what the item shows: a second call appends again.
  WAcceleratorTable table = menu.GetAcceleratorTable();
  EXPECT_TRUE(table.AppendToMenuItems(&menu));
  EXPECT_EQ(MenuString(bar, 212), "Second\tF5\tF5");

  // Loaded without the text, the items keep their resource texts.
  WMenu plain(WResourceID("VXTEST_MENU"), nullptr, true, false);
  EXPECT_EQ(MenuString(plain.GetHandle(), 201), "&Open");
  EXPECT_NE(plain.GetAcceleratorTable().GetHandle(), nullptr);
  WMenu bare(WResourceID("VXTEST_MENU"), nullptr, false, true);
  EXPECT_EQ(bare.GetAcceleratorTable().GetHandle(), nullptr);
  EXPECT_EQ(MenuString(bare.GetHandle(), 201), "&Open");
}

TEST(AcceleratorCommands, TranslatedKeysReachTheItemsClickEvent) {
  MenuWindow window;
  ASSERT_TRUE(window.MakeVisible(WS_OVERLAPPEDWINDOW));
  WMenu* menu = new WMenu(WResourceID("VXTEST_MENU"), nullptr, false, false);
  window.UseMenu(menu, true);
  menutest::ClickCounter second(menu->GetItem(WResourceID(212), true));
  menutest::ClickCounter open(menu->GetItem(WResourceID(201), true));
  WAcceleratorTable table(WResourceID("VXTEST_ACCEL"), nullptr);
  ASSERT_NE(table.GetHandle(), nullptr);

  HWND hwnd = window.GetHandle();
  PostMessageA(hwnd, WM_KEYDOWN, VK_F5, 0x003F0001);
  PostMessageA(hwnd, WM_KEYDOWN, VK_F6, 0x00400001);
  // The program's own loop translates with the table.
  DWORD start = GetTickCount();
  while ((second.count == 0 || open.count == 0) && GetTickCount() - start < 10000) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (TranslateAcceleratorA(hwnd, table.GetHandle(), &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  EXPECT_EQ(second.count, 1);
  EXPECT_EQ(open.count, 1);
  // The command came as an accelerator command: notification 1.
  bool sawAccelerator = false;
  for (const auto& m : window.received)
    if (m.message == WM_COMMAND && LOWORD(m.wParam) == 212) sawAccelerator = HIWORD(m.wParam) == 1;
  EXPECT_TRUE(sawAccelerator);
  window.UseMenu(nullptr, true);
  delete menu;
}
