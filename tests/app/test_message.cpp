/*
 * Checks the message record: its byte layout against MSG, what each constructor sets or clears,
 * and the accessors that unpack wParam and lParam according to the message kind. Records are built
 * in place from literal values, so no window or queue takes part. Handles such as 0x1234 are plain
 * numbers that are compared but not passed to the system.
 */
#include <gtest/gtest.h>
#include <vexmol/wgeometry.hpp>
#include <vexmol/wmessage.hpp>

#include <commctrl.h>
#include <cstring>

TEST(WindowMessage, LayoutIsTheSystemRecord) {
  // Asserted before the memcpy below, which would write past the end of m if the system record
  // were the larger one.
  ASSERT_EQ(sizeof(WMessage), sizeof(MSG));
  MSG msg;
  msg.hwnd = reinterpret_cast<HWND>(0x1234);
  msg.message = WM_COMMAND;
  msg.wParam = 0x00010005;
  msg.lParam = -7;
  msg.time = 99;
  msg.pt.x = -3;
  msg.pt.y = 4;
  WMessage m;
  std::memcpy(&m, &msg, sizeof(msg));
  EXPECT_EQ(m.window, msg.hwnd);
  EXPECT_EQ(m.message, msg.message);
  EXPECT_EQ(m.wParam, msg.wParam);
  EXPECT_EQ(m.lParam, msg.lParam);
  EXPECT_EQ(m.time, msg.time);
  EXPECT_EQ(m.point.x, -3);
  EXPECT_EQ(m.point.y, 4);
}

TEST(WindowMessage, ConstructorsFillTheRest) {
  WMessage zero;
  EXPECT_EQ(zero.window, nullptr);
  EXPECT_EQ(zero.message, 0u);
  EXPECT_EQ(zero.wParam, 0u);
  EXPECT_EQ(zero.lParam, 0);
  EXPECT_EQ(zero.time, 0u);
  EXPECT_EQ(zero.point.x, 0);
  EXPECT_EQ(zero.point.y, 0);

  WMessage procForm(WM_SIZE, 1, 0x00200010);
  EXPECT_EQ(procForm.window, nullptr);
  EXPECT_EQ(procForm.message, static_cast<WUInt>(WM_SIZE));
  EXPECT_EQ(procForm.lParam, 0x00200010);
  EXPECT_EQ(procForm.time, 0u);

  HWND h = reinterpret_cast<HWND>(0x42);
  WMessage withWindow(h, WM_USER, 2, 0xFFFFFFFFUL);
  EXPECT_EQ(withWindow.window, h);
  EXPECT_EQ(withWindow.lParam, -1);  // lParam is signed
  EXPECT_EQ(withWindow.point.x, 0);

  WPoint at;
  at.x = 12;
  at.y = -34;
  WMessage full(h, WM_MOUSEMOVE, 1, 2, 777, at);
  EXPECT_EQ(full.time, 777u);
  EXPECT_EQ(full.point.x, 12);
  EXPECT_EQ(full.point.y, -34);
  WMessage copy = full;
  EXPECT_EQ(std::memcmp(&copy, &full, sizeof(WMessage)), 0);
}

TEST(WindowMessage, CommandAndNotifyDecoders) {
  HWND control = reinterpret_cast<HWND>(0x5678);
  NMHDR header = {};
  header.hwndFrom = control;
  header.idFrom = 9;
  header.code = static_cast<UINT>(NM_CLICK);
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    WUShort id;
    HWND handle;
    // The high word of wParam for WM_COMMAND, the header's code for WM_NOTIFY, and 0 for other
    // messages. MAKEWPARAM(5, 1) gives id 5 and code 1, and a high word of 0xFFFF comes back as
    // 65535, not as -1.
    int code;
  } cases[] = {
      {WM_COMMAND, MAKEWPARAM(5, 1), reinterpret_cast<LPARAM>(control), 5, control, 1},
      {WM_COMMAND, MAKEWPARAM(0xFFFF, 0xFFFF), 0, 0xFFFF, nullptr, 0xFFFF},
      {WM_NOTIFY, 9, reinterpret_cast<LPARAM>(&header), 9, control, static_cast<int>(NM_CLICK)},
      {WM_NOTIFY, 9, 0, 9, nullptr, 0},  // no header: nothing is read
      {WM_SIZE, MAKEWPARAM(7, 3), reinterpret_cast<LPARAM>(control), 7, nullptr, 0},
  };
  for (const Case& c : cases) {
    WMessage m(c.message, c.wParam, static_cast<unsigned long>(c.lParam));
    EXPECT_EQ(m.GetControlID(), c.id) << c.message;
    EXPECT_EQ(m.GetMenuID(), c.id) << c.message;
    EXPECT_EQ(m.GetControlHandle(), c.handle) << c.message;
    EXPECT_EQ(m.GetCommandCode(), c.code) << c.message;
  }
}

TEST(WindowMessage, MenuSelectDecoders) {
  HMENU menu = reinterpret_cast<HMENU>(0x9ABC);
  // A closed menu needs both signs together: flags of 0xFFFF and a null menu handle. The next
  // record has the same flags but a handle, and so counts as open.
  WMessage closed(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_TRUE(closed.GetMenuClosed());
  EXPECT_EQ(closed.GetMenuFlags(), 0xFFFF);

  WMessage open(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), reinterpret_cast<unsigned long>(menu));
  EXPECT_FALSE(open.GetMenuClosed());
  EXPECT_EQ(open.GetMenuHandle(), menu);

  WMessage item(WM_MENUSELECT, MAKEWPARAM(101, MF_POPUP | MF_HILITE),
                reinterpret_cast<unsigned long>(menu));
  EXPECT_FALSE(item.GetMenuClosed());
  EXPECT_EQ(item.GetMenuID(), 101);
  EXPECT_EQ(item.GetMenuFlags(), MF_POPUP | MF_HILITE);
}
