// Popups and system menus tracked on the screen, answered by a second thread that finds the
// open menu and types what a person would; a watchdog timer ends any menu loop left open.
#include <gtest/gtest.h>
#include <vexmol/wmenu.hpp>
#include <vexmol/wwindow.hpp>

#include <string>
#include <vector>

#include "test_menu_support.hpp"

using menutest::EventCounter;
using menutest::MenuWindow;

namespace {

// A visible menu window ("#32768") of this process, or null.
HWND OpenMenuWindow() {
  HWND found = nullptr;
  for (HWND w = FindWindowExA(nullptr, nullptr, "#32768", nullptr); w;
       w = FindWindowExA(nullptr, w, "#32768", nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == GetCurrentProcessId() && IsWindowVisible(w)) found = w;
  }
  return found;
}

// One key a person presses in the open menu: a key down, or a character.
struct Key {
  UINT message;
  WPARAM value;
};

const Key kDown = {WM_KEYDOWN, VK_DOWN};
const Key kReturn = {WM_KEYDOWN, VK_RETURN};
const Key kEscape = {WM_KEYDOWN, VK_ESCAPE};
inline Key Char(char c) { return {WM_CHAR, static_cast<WPARAM>(c)}; }

// Answers the next menu that opens with the keys, from a second thread; while alive, a
// timer of the calling thread ends a menu loop that is still open after 15 seconds.
class MenuAnswerer {
 public:
  explicit MenuAnswerer(std::vector<Key> keys) : _keys(keys), _answered(false) {
    _watchdog = SetTimer(nullptr, 0, 15000, &MenuAnswerer::Watchdog);
    _thread = vxtest::StartThread([this]() -> DWORD {
      DWORD start = GetTickCount();
      HWND menu = nullptr;
      while (!(menu = OpenMenuWindow()) && GetTickCount() - start < 10000) Sleep(10);
      if (!menu) return 1;
      for (const Key& key : _keys) {
        PostMessageA(menu, key.message, key.value, key.message == WM_KEYDOWN ? 1 : 0);
        Sleep(20);
      }
      _answered = true;
      return 0;
    });
  }
  ~MenuAnswerer() {
    WaitForSingleObject(_thread, 20000);
    CloseHandle(_thread);
    KillTimer(nullptr, _watchdog);
  }
  bool Answered() {
    WaitForSingleObject(_thread, 20000);
    return _answered;
  }

 private:
  static void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }
  std::vector<Key> _keys;
  volatile bool _answered;
  UINT_PTR _watchdog;
  HANDLE _thread;
};

WPoint At(WLong x, WLong y) {
  WPoint p;
  p.x = x;
  p.y = y;
  return p;
}

int Commands(const MenuWindow& window, UINT message) {
  int n = 0;
  for (const auto& r : window.received) n += r.message == message;
  return n;
}

}  // namespace

TEST(MenuTrack, WithoutAWindowOrHandleNothingIsShown) {
  WPopupMenu popup(WResourceID("VXTEST_POPUP"), nullptr);
  EventCounter closed(&popup, CloseEvent);
  WShort chosen = 77;
  EXPECT_FALSE(popup.Track(nullptr, nullptr, &chosen, true));
  EXPECT_EQ(chosen, -1);
  MenuWindow unmade;  // no system window
  chosen = 77;
  EXPECT_FALSE(popup.Track(&unmade, nullptr, &chosen, true));
  EXPECT_EQ(chosen, -1);
  MenuWindow window;
  ASSERT_TRUE(window.MakeVisible(WS_OVERLAPPEDWINDOW));
  WPopupMenu empty(nullptr, false, nullptr);
  chosen = 77;
  EXPECT_FALSE(empty.Track(&window, nullptr, &chosen, true));
  EXPECT_EQ(chosen, -1);
  // A system menu needs its owner.
  WSystemMenu orphan(nullptr, GetSystemMenu(window.GetHandle(), FALSE));
  chosen = 77;
  EXPECT_FALSE(orphan.Track(&window, nullptr, &chosen, true));
  EXPECT_EQ(chosen, -1);
  EXPECT_EQ(closed.count, 0);
}

TEST(MenuTrackSerial, ChoosingAnEntrySendsItsCommandOnce) {
  MenuWindow window;
  ASSERT_TRUE(window.MakeVisible());
  WPopupMenu popup(WResourceID("VXTEST_POPUP"), nullptr);
  WMenuItem* remove = popup.GetItem(WResourceID(305), false);
  ASSERT_NE(remove, nullptr);
  EventCounter clicked(remove, ClickEvent);
  EventCounter closed(&popup, CloseEvent);
  EventCounter initialised(&popup, InitializeEvent);
  // A command queued before the menu opened is handed over first.
  PostMessageA(window.GetHandle(), WM_COMMAND, MAKEWPARAM(42, 0), 0);

  WShort chosen = 0;
  WPoint at = At(120, 120);
  {
    MenuAnswerer answer({Char('d')});
    EXPECT_TRUE(popup.Track(&window, &at, &chosen, true));
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(chosen, 305);
  EXPECT_EQ(window.Count(WM_COMMAND, MAKEWPARAM(42, 0)), 1);
  EXPECT_EQ(window.Count(WM_COMMAND, 305), 1);
  EXPECT_EQ(Commands(window, WM_COMMAND), 2);
  // While open, the window's menu field named the popup: the command reached the item and
  // the init-popup notification reached the popup.
  EXPECT_EQ(clicked.count, 1);
  EXPECT_GE(initialised.count, 1);
  EXPECT_EQ(closed.count, 1);
  EXPECT_EQ(closed.lastSource, &popup);
  EXPECT_EQ(window.MenuField(), nullptr);
  // The chosen command was taken off the queue: nothing reaches the window twice.
  vxtest::PumpUntil([] { return false; }, 50);
  EXPECT_EQ(window.Count(WM_COMMAND, 305), 1);
}

TEST(MenuTrackSerial, ChoiceReportedWithoutSendingAndDismissalReportsNone) {
  MenuWindow window;
  ASSERT_TRUE(window.MakeVisible());
  WPopupMenu popup(WResourceID("VXTEST_POPUP"), nullptr);
  EventCounter closed(&popup, CloseEvent);
  WShort chosen = 0;
  WPoint at = At(100, 100);
  {
    MenuAnswerer answer({kDown, kReturn});
    EXPECT_TRUE(popup.Track(&window, &at, &chosen, false));
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(chosen, 301);
  EXPECT_EQ(Commands(window, WM_COMMAND), 0);
  EXPECT_EQ(closed.count, 1);

  // Dismissed: on Windows NT (Wine) nothing is queued, so chosen stays -1 and no command goes.
  chosen = 0;
  {
    MenuAnswerer answer({kEscape});
    EXPECT_TRUE(popup.Track(&window, &at, &chosen, true));
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(chosen, -1);
  EXPECT_EQ(Commands(window, WM_COMMAND), 0);
  EXPECT_EQ(closed.count, 2);
}

TEST(MenuTrackSerial, ContextMenuOfTheWindowIsTrackedAtTheCursor) {
  MenuWindow window;
  ASSERT_TRUE(window.MakeVisible());
  WPopupMenu popup(WResourceID("VXTEST_POPUP"), nullptr);
  EventCounter pasted(popup.GetItem(WResourceID(303), false), ClickEvent);
  window.SetPopup(&popup);
  SetCursorPos(150, 150);
  {
    MenuAnswerer answer({Char('p')});
    SendMessageA(window.GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window.GetHandle()),
                 MAKELPARAM(150, 150));
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(window.Count(WM_COMMAND, 303), 1);
  EXPECT_EQ(pasted.count, 1);
  window.SetPopup(nullptr);
}

TEST(MenuTrackSerial, SystemMenuChoiceGoesToTheOwnerAsSystemCommand) {
  MenuWindow window;
  ASSERT_TRUE(window.MakeVisible());
  WSystemMenu menu(&window, GetSystemMenu(window.GetHandle(), FALSE));
  ASSERT_GT(menu.GetCount(), 0);
  EventCounter closed(&menu, CloseEvent);
  WShort chosen = 0;
  WPoint at = At(90, 90);
  {
    // "&Close" in the system menu.
    MenuAnswerer answer({Char('c')});
    EXPECT_TRUE(menu.Track(&window, &at, &chosen, true));
    EXPECT_TRUE(answer.Answered());
  }
  // Wine posts the choice of a tracked system menu as WM_SYSCOMMAND, not WM_COMMAND; the
  // library takes it off the queue and hands it to the owner once.
  EXPECT_EQ(static_cast<WUShort>(chosen), SC_CLOSE);
  EXPECT_EQ(window.Count(WM_SYSCOMMAND, SC_CLOSE), 1);
  EXPECT_EQ(Commands(window, WM_COMMAND), 0);
  EXPECT_EQ(closed.count, 1);
  vxtest::PumpUntil([] { return false; }, 50);
  EXPECT_EQ(window.Count(WM_SYSCOMMAND, SC_CLOSE), 1);
  EXPECT_TRUE(IsWindow(window.GetHandle()));
}

TEST(MenuBarSerial, KeyboardChoiceInTheMenuBarReachesClickEvent) {
  MenuWindow window;
  ASSERT_TRUE(window.MakeVisible());
  WMenu* menu = new WMenu(WResourceID("VXTEST_MENU"), nullptr, false, false);
  window.UseMenu(menu, true);
  window.keepSystemCommands = false;  // the menu-bar key goes to the system
  EventCounter opened(menu->GetItem(WResourceID(201), true), ClickEvent);
  SetForegroundWindow(window.GetHandle());
  {
    MenuAnswerer answer({Char('o')});
    // Alt+F as the system delivers it: the keyboard menu of the bar, File opened.
    PostMessageA(window.GetHandle(), WM_SYSCOMMAND, SC_KEYMENU, 'f');
    EXPECT_TRUE(vxtest::PumpUntil([&] { return opened.count > 0; }, 12000));
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(opened.count, 1);
  // The system sent it as a menu command: notification 0.
  EXPECT_EQ(window.Count(WM_COMMAND, MAKEWPARAM(201, 0)), 1);
  window.UseMenu(nullptr, true);
  delete menu;
}
