// Window creation, the style cache and re-creation with CloneWindow.
#include <gtest/gtest.h>

#include <vexmol/wapplication.hpp>
#include <vexmol/werror.hpp>
#include <vexmol/wwindow.hpp>

#include "apptest.hpp"
#include "test_window_support.hpp"

using wintest::Handlers;
using wintest::MakeTopLevel;
using wintest::ProbeWindow;
using wintest::Rect;

namespace {

// A window whose parent hands out ids, as forms do.
class IdGiver : public WWindow {
 public:
  // The value goes out before the step, so the first caller gets 1000 and the next 1001. An id is
  // not taken back when its window goes away.
  WUInt AssignWindowID() override { return next++; }
  WUInt next = 1000;
};

// A window that copies a value only the system window holds across re-creation.
class DataWindow : public WWindow {
 public:
  // The override needs both windows alive at once, because it reads the value from the old handle
  // and writes it to the new one. Calling it after the old window is destroyed would lose the
  // value.
  void CopyWindowData(WWindowHandle oldWindow, WWindowHandle newWindow) override {
    copied.push_back({oldWindow, newWindow});
    SetWindowLongPtrA(newWindow, GWLP_USERDATA, GetWindowLongPtrA(oldWindow, GWLP_USERDATA));
  }
  // The pairs are kept in call order, so a test can check how often the hook ran and which handles
  // it was given.
  std::vector<std::pair<HWND, HWND>> copied;
};

}  // namespace

TEST(WindowCreate, DefaultsGiveAVisibleOverlappedWindowAtTheSystemPosition) {
  WWindow window;
  // The number is WS_VISIBLE (0x10000000), WS_CLIPCHILDREN (0x02000000) and WS_OVERLAPPEDWINDOW
  // (0x00CF0000) added together. It is the cached style, since no window exists yet.
  EXPECT_EQ(window.GetStyle(), static_cast<WStyle>(0x12CF0000));
  EXPECT_EQ(window.GetExtendedStyle(), 0u);
  ASSERT_TRUE(window.Create(nullptr, "default"));
  HWND h = window.GetHandle();
  LONG style = GetWindowLongA(h, GWL_STYLE);
  EXPECT_TRUE(style & WS_VISIBLE);
  EXPECT_TRUE(style & WS_CLIPCHILDREN);
  // WS_OVERLAPPEDWINDOW is several bits, so the masked value is compared with the whole mask. A
  // bare test for non-zero would pass with a single one of them set.
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  RECT r;
  GetWindowRect(h, &r);
  // The system picks the position and size here, so the test can't expect fixed numbers and asks
  // just for a width above zero.
  EXPECT_GT(r.right - r.left, 0);
  char text[32] = {};
  GetWindowTextA(h, text, sizeof(text));
  EXPECT_STREQ(text, "default");
  EXPECT_STREQ(window.GetRegisteredClass(), "WWindowClass");
}

TEST(WindowCreate, CreatingTwiceFailsWithTheLibraryCode) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  HWND first = window.GetHandle();
  // Clearing the thread's last error first means the code read below can't be left over from an
  // earlier call.
  SetLastError(0);
  EXPECT_FALSE(MakeTopLevel(window));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(WErrorWindowAlreadyCreated));
  EXPECT_EQ(window.GetHandle(), first);
}

TEST(WindowCreate, FailedCreationLeavesTheObjectUnboundWithTheLibraryCode) {
  // The class name isn't registered, so the system refuses the window even though the parent and
  // the rectangle are valid.
  ProbeWindow window(nullptr, "NoSuchWindowClassHere");
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  SetLastError(0);
  EXPECT_FALSE(window.Create(&parent, Rect(0, 0, 10, 10), "x", WS_CHILD, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(WErrorWindowCreateFailed));
  EXPECT_EQ(window.GetHandle(), nullptr);
  // The failure undoes the handle but not the parent, which was set on the way to the system call.
  EXPECT_EQ(window.GetParent(), &parent);
  // The per-thread hand-off was cleared: the next window binds to its own object.
  WWindow next;
  ASSERT_TRUE(MakeTopLevel(next));
  EXPECT_EQ(WGetWindow(next.GetHandle()), &next);
}

TEST(WindowCreate, ChildIdsComeFromTheParentChainAndTopLevelWindowsPassNone) {
  IdGiver form;
  ASSERT_TRUE(MakeTopLevel(form));
  // Reading the counter after the form exists avoids a fixed number. If the form took 1000, first
  // is 1001, the panel gets 1001 and the inner window 1002.
  WUInt first = form.next;  // the form took one for itself
  WWindow panel;
  ASSERT_TRUE(panel.Create(&form, Rect(0, 0, 100, 100), "panel", WS_CHILD | WS_VISIBLE, 0));
  WWindow inner;
  ASSERT_TRUE(inner.Create(&panel, Rect(0, 0, 10, 10), "inner", WS_CHILD | WS_VISIBLE, 0));
  EXPECT_EQ(panel.GetWindowID(), first);
  EXPECT_EQ(inner.GetWindowID(), first + 1);  // asked through the panel
  // GetDlgCtrlID asks the system, so this checks that the id reached the real window and not just
  // the object.
  EXPECT_EQ(GetDlgCtrlID(inner.GetHandle()), static_cast<int>(first + 1));
  // An explicit id is kept.
  WWindow fixed;
  // The id has to be set before Create, because a child still at 0 would ask its parents for one.
  fixed.SetWindowID(55);
  ASSERT_TRUE(fixed.Create(&form, Rect(0, 0, 10, 10), "fixed", WS_CHILD, 0));
  EXPECT_EQ(GetDlgCtrlID(fixed.GetHandle()), 55);
  // Without a form above, a child stays at id 0.
  WWindow plainParent, plainChild;
  ASSERT_TRUE(MakeTopLevel(plainParent));
  ASSERT_TRUE(plainChild.Create(&plainParent, Rect(0, 0, 5, 5), "c", WS_CHILD, 0));
  EXPECT_EQ(plainChild.GetWindowID(), 0u);
  // A top-level window with an id gives the system no menu parameter but keeps the id.
  WWindow top;
  top.SetWindowID(77);
  ASSERT_TRUE(MakeTopLevel(top));
  // CreateWindowEx uses one parameter for both a child's id and a top-level window's menu handle.
  // Passing 77 here would make the system take it for a menu.
  EXPECT_EQ(GetMenu(top.GetHandle()), nullptr);
  EXPECT_EQ(top.GetWindowID(), 77u);
}

TEST(WindowCreate, StyleChangesBeforeCreationOnlyChangeTheCache) {
  WWindow window;
  // The second argument adds the bits when true and removes them when false. The third asks for
  // re-creation, which the next test uses.
  EXPECT_TRUE(window.ChangeStyle(WS_BORDER, true, false));
  EXPECT_TRUE(window.ChangeStyle(WS_VISIBLE, false, false));
  EXPECT_TRUE(window.ChangeExtendedStyle(WS_EX_TOOLWINDOW, true, false));
  EXPECT_TRUE(window.SetVisible(false));
  WStyle style = window.GetStyle();
  EXPECT_TRUE(style & WS_BORDER);
  EXPECT_FALSE(style & WS_VISIBLE);
  // This Create takes no style arguments, so the window is built from the cached values changed
  // above.
  ASSERT_TRUE(window.Create(nullptr, "cached"));
  HWND h = window.GetHandle();
  EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_BORDER);
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_TRUE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(window.GetVisible());
  // With a window: in place.
  EXPECT_TRUE(window.ChangeStyle(WS_VSCROLL, true, false));
  EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
  // The scroll bar style was added with re-creation off, so the handle must be the same one as
  // before.
  EXPECT_EQ(window.GetHandle(), h);
  // On Windows NT the extended style never shows the top bit.
  EXPECT_EQ(window.GetExtendedStyle() & 0x80000000UL, 0u);
}

TEST(WindowCreate, StyleChangeWithReCreationMakesANewWindow) {
  WWindow window;
  Handlers handlers;
  // Listening starts before the window exists, so the first creation is counted too: one event
  // from MakeTopLevel and one from the re-creation make the 2 expected below.
  handlers.Listen(window, CreateEvent);
  ASSERT_TRUE(MakeTopLevel(window, "recreate"));
  HWND old = window.GetHandle();
  ASSERT_TRUE(window.ChangeStyle(WS_HSCROLL, true, true));
  EXPECT_NE(window.GetHandle(), old);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_TRUE(GetWindowLongA(window.GetHandle(), GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(handlers.Count(CreateEvent), 2);
  EXPECT_TRUE(window.SetExtendedStyle(WS_EX_TOOLWINDOW, true));
  EXPECT_TRUE(GetWindowLongA(window.GetHandle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

TEST(WindowClone, KeepsTheObjectItsStateAndItsLibraryChildren) {
  WWindow window;
  Handlers handlers;
  // The handler answers true, meaning handled, and is attached to the object before its first
  // window exists. It is not attached again after the clone.
  handlers.Listen(window, CommandEvent, Handlers::Answer(true));
  ASSERT_TRUE(MakeTopLevel(window, "cloned text"));
  window.SetBackColor(WColor(WColorLightGray));
  window.SetForeColor(WColor(WColorRed));
  window.SetName(WString("main"));
  window.SetHelpID(4242);
  window.SetAlwaysOnTop(true);
  window.SetTopmost(true);
  window.SetAcceptDropFile(true);
  // The window is disabled through its live state. The style given to CloneWindow later has no
  // WS_DISABLED, so the new window can be disabled only if the clone carries that state over.
  window.SetEnabled(false);
  window.SetFont(WFont(WFSAnsiFixed), false);
  HWND old = window.GetHandle();
  // Windows destroys a window's menu together with the window. To hand over a live menu, the clone
  // has to take it off the old window before that one goes.
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 40001, "Item");
  SetMenu(old, bar);

  WWindow child;
  child.SetWindowID(12);
  ASSERT_TRUE(child.Create(&window, Rect(5, 6, 50, 40), "child", WS_CHILD | WS_VISIBLE, 0));
  HWND oldChild = child.GetHandle();
  // This child is made directly through the system and has no library object, so nothing can
  // re-create it under the new window.
  HWND bare = CreateWindowA("STATIC", "bare", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, old, nullptr,
                            nullptr, nullptr);
  ASSERT_TRUE(IsWindow(bare));

  // The extended style passed is 0, yet WS_EX_TOPMOST is expected afterwards. Topmost, like the
  // disabled state, comes from the window and not from these arguments.
  ASSERT_TRUE(window.CloneWindow(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VSCROLL, 0, nullptr));
  HWND fresh = window.GetHandle();
  EXPECT_NE(fresh, old);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(WGetWindow(fresh), &window);
  EXPECT_TRUE(GetWindowLongA(fresh, GWL_STYLE) & WS_VSCROLL);
  EXPECT_STREQ(window.GetText().GetAnsiText(), "cloned text");
  EXPECT_EQ(window.GetBackColor().GetColorValue(), WColorLightGray);
  EXPECT_EQ(window.GetForeColor().GetColorValue(), WColorRed);
  EXPECT_STREQ(window.GetName().GetAnsiText(), "main");
  EXPECT_EQ(window.GetHelpID(), 4242u);
  EXPECT_TRUE(window.GetAlwaysOnTop());
  EXPECT_TRUE(window.GetTopmost());
  EXPECT_TRUE(GetWindowLongA(fresh, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(window.GetAcceptDropFile());
  EXPECT_FALSE(window.GetEnabled());
  EXPECT_FALSE(IsWindowEnabled(fresh));
  EXPECT_EQ(window.GetFont().GetStock(), true);
  EXPECT_EQ(GetMenu(fresh), bar);
  // The library child came along; the bare child died with the old window.
  EXPECT_NE(child.GetHandle(), oldChild);
  EXPECT_FALSE(IsWindow(oldChild));
  EXPECT_EQ(GetParent(child.GetHandle()), fresh);
  EXPECT_EQ(GetDlgCtrlID(child.GetHandle()), 12);
  EXPECT_STREQ(child.GetText().GetAnsiText(), "child");
  // With false the rectangle is relative to the parent, so 5 and 6 are the numbers given at
  // creation even if the top-level window sits elsewhere on the screen.
  EXPECT_EQ(child.GetRectangle(false).x, 5);
  EXPECT_EQ(child.GetRectangle(false).y, 6);
  EXPECT_FALSE(IsWindow(bare));
  // Handlers stay with the object.
  EXPECT_EQ(SendMessageA(fresh, WM_COMMAND, 1, 0), 0);
  EXPECT_EQ(handlers.Count(CommandEvent), 1);
}

TEST(WindowClone, WindowWithoutColoursGetsTheDefaultValueAndCopiesWindowData) {
  DataWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  HWND old = window.GetHandle();
  SetWindowLongPtrA(old, GWLP_USERDATA, 0x1234);
  ASSERT_TRUE(window.CloneWindow(WS_OVERLAPPEDWINDOW, 0, nullptr));
  // ASSERT stops the test here if the hook never ran, because indexing the empty vector below
  // would be undefined.
  ASSERT_EQ(window.copied.size(), 1u);
  EXPECT_EQ(window.copied[0].first, old);
  EXPECT_EQ(window.copied[0].second, window.GetHandle());
  EXPECT_EQ(GetWindowLongPtrA(window.GetHandle(), GWLP_USERDATA), 0x1234);
  EXPECT_EQ(window.GetBackColor().GetColorValue(), WColorDefault);
  EXPECT_EQ(window.GetForeColor().GetColorValue(), WColorDefault);
}

TEST(WindowClone, ShowsTheNewWindowOnlyWhenTheStyleAsks) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  ASSERT_TRUE(window.CloneWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr));
  EXPECT_TRUE(IsWindowVisible(window.GetHandle()));
  // The window is visible when this clone starts and hidden afterwards. Visibility therefore
  // follows the style argument, unlike the enabled state, which is carried over.
  ASSERT_TRUE(window.CloneWindow(WS_OVERLAPPEDWINDOW, 0, nullptr));
  EXPECT_FALSE(IsWindowVisible(window.GetHandle()));
}

TEST(WindowClone, UnboundObjectAndFailedCreationLeaveEverythingAsItWas) {
  WWindow unbound;
  EXPECT_FALSE(unbound.CloneWindow(WS_OVERLAPPEDWINDOW, 0, nullptr));
  EXPECT_EQ(unbound.GetHandle(), nullptr);

  // A child style without a parent cannot be created: the old window is attached again.
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window, "stays"));
  HWND old = window.GetHandle();
  // The system refuses WS_CHILD with a null parent, so the failure comes after the clone has
  // begun. WGetWindow below checks that the old handle leads to the object again.
  EXPECT_FALSE(window.CloneWindow(WS_CHILD, 0, nullptr));
  EXPECT_EQ(window.GetHandle(), old);
  EXPECT_TRUE(IsWindow(old));
  EXPECT_EQ(WGetWindow(old), &window);
  EXPECT_STREQ(window.GetText().GetAnsiText(), "stays");
}

TEST(WindowClone, SubclassedSystemControlKeepsItsTextAndProcedure) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  ProbeWindow edit(nullptr, "EDIT");
  ASSERT_TRUE(edit.Create(&parent, Rect(0, 0, 100, 20), "typed", WS_CHILD | WS_VISIBLE, 0));
  HWND old = edit.GetHandle();
  // ES_NUMBER limits what can be typed into the edit, not text set by a program, so the letters of
  // "typed" survive the clone.
  ASSERT_TRUE(edit.CloneWindow(WS_CHILD | WS_VISIBLE | ES_NUMBER, 0, nullptr));
  EXPECT_FALSE(IsWindow(old));
  char text[16] = {};
  GetWindowTextA(edit.GetHandle(), text, sizeof(text));
  EXPECT_STREQ(text, "typed");
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit.GetHandle(), GWLP_WNDPROC)),
            wintest::LibraryProc());
  // Unhandled messages still reach the edit control's own procedure.
  SendMessageA(edit.GetHandle(), EM_SETSEL, 0, -1);
  // EM_SETSEL from 0 to -1 selects the whole text, so the replacement leaves "123" and not a
  // mixture with "typed".
  SendMessageA(edit.GetHandle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("123"));
  GetWindowTextA(edit.GetHandle(), text, sizeof(text));
  EXPECT_STREQ(text, "123");
  EXPECT_TRUE(GetWindowLongA(edit.GetHandle(), GWL_STYLE) & ES_NUMBER);
}

TEST(WindowClone, OwnedPopupWithoutALibraryParentStaysTopLevel) {
  apptest::RawWindow owner(nullptr, WS_OVERLAPPEDWINDOW, 10, 10, 200, 150);
  HWND popup = CreateWindowExA(0, "STATIC", "popup", WS_POPUP, 300, 310, 120, 90, owner.Handle(),
                               nullptr, nullptr, nullptr);
  WWindow window;
  ASSERT_TRUE(window.AttachToWindow(popup, true, true));
  ASSERT_EQ(GetParent(popup), owner.Handle());  // GetParent answers the owner of a popup
  // The object has no library parent, but GetParent on its window gives the owner. Taking that
  // answer for a parent would turn the popup into a child.
  ASSERT_TRUE(window.CloneWindow(WS_POPUP, 0, nullptr));
  HWND fresh = window.GetHandle();
  EXPECT_FALSE(GetWindowLongA(fresh, GWL_STYLE) & WS_CHILD);
  // GetAncestor with GA_PARENT ignores owners, so a top-level window gives the desktop. GetParent
  // could not tell the two cases apart.
  EXPECT_EQ(GetAncestor(fresh, GA_PARENT), GetDesktopWindow());
  RECT r;
  GetWindowRect(fresh, &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 310);
  EXPECT_EQ(r.right - r.left, 120);
}

// ---- the first windows of a process, made by many threads at once ------------------------

VXTEST_CHILD(first_windows_at_once) {
  const int kThreads = 16;
  // The event is manual-reset and starts unsignalled, so one SetEvent releases all 16 threads,
  // including one that reaches its wait late.
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  volatile LONG failed = 0;
  HANDLE threads[kThreads];
  for (HANDLE& t : threads) {
    // The counter is captured by reference and lives on this stack, so the function must not
    // return while a thread may still add to it. The wait below covers that.
    t = vxtest::StartThread([go, &failed]() -> DWORD {
      WaitForSingleObject(go, 30000);
      WWindow window;
      if (!window.Create(nullptr, Rect(0, 0, 50, 50), "first", WS_OVERLAPPED, 0))
        InterlockedIncrement(&failed);
      return 0;
    });
  }
  SetEvent(go);
  // TRUE waits for all the handles. Sixteen is well within the 64 that one such call accepts.
  WaitForMultipleObjects(kThreads, threads, TRUE, 60000);
  for (HANDLE t : threads) CloseHandle(t);
  CloseHandle(go);
  // The offset tells a finished run from an ordinary exit code such as 0 or 1. Three failed
  // windows would give 103.
  return 100 + failed;
}

TEST(WindowCreate, ThreadsMakingTheFirstWindowsAtOnceAllSucceed) {
  // A process makes its first window just once, so each run starts a new child process. Repeating
  // it gives a race between the threads more chances to show.
  for (int run = 0; run < 3; ++run)
    EXPECT_EQ(vxtest::RunChild("first_windows_at_once", 60000), 100u) << run;
}
