// Window properties read back after being set, on real windows.
#include <gtest/gtest.h>

#include <string>
#include <vexmol/whotkey.hpp>
#include <vexmol/wwindow.hpp>

#include "apptest.hpp"
#include "test_window_support.hpp"

using wintest::Handlers;
using wintest::MakeTopLevel;
using wintest::ProbeWindow;
using wintest::Rect;

TEST(WindowProperties, TextUsesTheShortBufferOrTheHeap) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  // The lengths 99, 100 and 101 sit on either side of the switch from the short buffer to the
  // heap, where an error of one character would appear. Zero and 2000 cover the two ends.
  for (size_t length : {0u, 1u, 99u, 100u, 101u, 2000u}) {
    std::string text(length, 'q');
    // The different last letter makes a dropped or shifted end visible in the comparison. Length 0
    // is skipped because length - 1 would wrap round.
    if (length) text[length - 1] = 'z';
    ASSERT_TRUE(window.SetText(WString(text.c_str())));
    EXPECT_EQ(window.GetTextLength(), length);
    EXPECT_EQ(std::string(window.GetText().GetAnsiText()), text);
  }
  WWindow unbound;
  // With no window to ask, the text comes back empty instead of failing.
  EXPECT_EQ(unbound.GetText().GetAnsiLength(), 0u);
}

TEST(WindowProperties, VisibilityAndEnablingFollowTheWindowOrTheCache) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  // MakeTopLevel without a style gives a hidden window, which the later visibility steps rely on.
  EXPECT_FALSE(window.GetVisible());
  EXPECT_TRUE(window.SetVisible(true));
  EXPECT_TRUE(window.GetVisible());
  EXPECT_TRUE(window.IsVisible());
  WWindow child;
  ASSERT_TRUE(child.Create(&window, Rect(0, 0, 10, 10), "c", WS_CHILD | WS_VISIBLE, 0));
  // Hiding the parent leaves the child's WS_VISIBLE bit alone, so the two getters must disagree
  // about the child from here on.
  window.SetVisible(false);
  EXPECT_TRUE(child.GetVisible());  // its own style
  EXPECT_FALSE(child.IsVisible());  // the system's view, through the parent
  EXPECT_TRUE(window.SetEnabled(false));
  EXPECT_FALSE(window.GetEnabled());
  EXPECT_FALSE(window.IsEnabled());
  window.SetEnabled(true);
  EXPECT_TRUE(window.GetEnabled());
  WWindow unbound;
  // Without a window the call still succeeds, because it records WS_DISABLED in the cached style
  // for a later creation.
  EXPECT_TRUE(unbound.SetEnabled(false));
  EXPECT_TRUE(unbound.GetStyle() & WS_DISABLED);
}

TEST(WindowProperties, PositionAndSizeInParentOrScreenCoordinates) {
  WWindow window;
  // WS_POPUP without a border has no frame, so the client area starts at the window's own corner.
  // The screen values expected below depend on that.
  ASSERT_TRUE(window.Create(nullptr, Rect(100, 120, 300, 200), "pos", WS_POPUP | WS_VISIBLE, 0));
  EXPECT_EQ(window.GetLeft(), 100);
  EXPECT_EQ(window.GetTop(), 120);
  EXPECT_EQ(window.GetWidth(), 300);
  EXPECT_EQ(window.GetHeight(), 200);
  WWindow child;
  ASSERT_TRUE(child.Create(&window, Rect(10, 20, 50, 60), "c", WS_CHILD | WS_VISIBLE, 0));
  EXPECT_EQ(child.GetLeft(), 10);
  EXPECT_EQ(child.GetTop(), 20);
  // With true the answer is in screen coordinates: the parent's 100 plus the child's 10 gives 110.
  EXPECT_EQ(child.GetRectangle(true).x, 110);
  // Setting one side must read the current rectangle and put the other three values back, so top
  // and width are checked as well.
  EXPECT_TRUE(child.SetLeft(30, false));
  EXPECT_EQ(child.GetLeft(), 30);
  EXPECT_EQ(child.GetTop(), 20);
  EXPECT_EQ(child.GetWidth(), 50);
  EXPECT_TRUE(child.SetTop(5, true));
  EXPECT_TRUE(child.SetWidth(70, true));
  EXPECT_TRUE(child.SetHeight(80, true));
  WRect r = child.GetRectangle(false);
  EXPECT_EQ(r.x, 30);
  EXPECT_EQ(r.y, 5);
  EXPECT_EQ(r.width, 70);
  EXPECT_EQ(r.height, 80);
  EXPECT_TRUE(child.SetRectangle(Rect(1, 2, 3, 4), true));
  EXPECT_EQ(child.GetRectangle(false).y, 2);
  WRect client = window.GetClientRectangle(true);
  // The client rectangle equals the window rectangle, because this popup has neither border nor
  // caption.
  EXPECT_EQ(client.x, 100);
  EXPECT_EQ(client.width, 300);
  WPoint p;
  p.x = 1;
  p.y = 2;
  // A null target means the screen. The child now sits at 1, 2 in a parent at 100, 120, so point
  // 1, 2 becomes 100 + 1 + 1 = 102 and 120 + 2 + 2 = 124.
  EXPECT_TRUE(WWindow::MapWindowPoint(&child, nullptr, p));
  EXPECT_EQ(p.x, 102);
  EXPECT_EQ(p.y, 124);
  WRect proposal = Rect(7, 8, 9, 10);
  // The proposal comes back unchanged, and with true it is also applied to the window, which is
  // why x reads 7 afterwards.
  EXPECT_EQ(child.CalculateSize(proposal, true), proposal);
  EXPECT_EQ(child.GetRectangle(false).x, 7);
}

TEST(WindowProperties, ColoursKeepOneObjectEachAndTheFontIsInherited) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  EXPECT_EQ(window.GetBackColor().GetColorValue(), WColorDefault);
  window.SetBackColor(WColor(WColorBlue));
  // A second colour replaces the first, so the getter must answer the RGB value and not the
  // earlier blue.
  window.SetBackColor(WColor(10, 20, 30));
  EXPECT_EQ(window.GetBackColor().GetRGB(), RGB(10, 20, 30));
  window.SetForeColor(WColor(WColorGreen));
  EXPECT_EQ(window.GetForeColor().GetColorValue(), WColorGreen);

  // A child without a font answers its parent's and gets none of its own.
  WFont courier(WFSAnsiFixed);
  window.SetFont(courier, false);
  WWindow child;
  ASSERT_TRUE(child.Create(&window, Rect(0, 0, 10, 10), "c", WS_CHILD, 0));
  EXPECT_EQ(child.GetFont().GetHandle(), courier.GetHandle());
  // A top-level window without a font takes the one its window uses, or "System".
  WWindow lone;
  ASSERT_TRUE(MakeTopLevel(lone));
  WFont first = lone.GetFont();
  EXPECT_NE(first.GetHandle(), nullptr);
  // Asking again must give the same handle, so the font found by the first call is a stable
  // answer.
  EXPECT_EQ(lone.GetFont().GetHandle(), first.GetHandle());
}

TEST(WindowProperties, SetFontReachesASystemControl) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  ProbeWindow button(nullptr, "BUTTON");
  ASSERT_TRUE(button.Create(&parent, Rect(0, 0, 50, 20), "b", WS_CHILD | WS_VISIBLE, 0));
  WFont font(WFSAnsiFixed);
  ASSERT_TRUE(button.SetFont(font, true));
  // WM_GETFONT is answered by the button itself, so this shows that the font was passed to the
  // control and not just stored in the object.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(button.GetHandle(), WM_GETFONT, 0, 0)),
            font.GetHandle());
  EXPECT_EQ(button.GetRectangle(false).width, 50);
}

TEST(WindowProperties, PaintingSwitch) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window, "p", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  // Painting now empties the update region left by showing the window. Without this the pending
  // region checked later could be an old one.
  UpdateWindow(window.GetHandle());
  EXPECT_TRUE(window.GetPainting());
  EXPECT_TRUE(window.SetPainting(false, false, false));
  EXPECT_FALSE(window.GetPainting());
  // The second argument asks for a repaint when painting is switched back on. GetUpdateRect finds
  // that request before any message is processed.
  EXPECT_TRUE(window.SetPainting(true, true, false));
  EXPECT_TRUE(window.GetPainting());
  RECT pending;
  EXPECT_TRUE(GetUpdateRect(window.GetHandle(), &pending, FALSE));  // repaint asked for
  EXPECT_TRUE(window.Update(false));
  // Update has the pending paint handled at once, which empties the region again.
  EXPECT_FALSE(GetUpdateRect(window.GetHandle(), &pending, FALSE));
  WWindow unbound;
  // Switching needs a window and fails without one, while the getter answers true as its default.
  EXPECT_FALSE(unbound.SetPainting(false, false, false));
  EXPECT_TRUE(unbound.GetPainting());
  EXPECT_FALSE(unbound.Update(true));
}

TEST(WindowProperties, ZOrderAmongSiblings) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WWindow a, b, c;
  ASSERT_TRUE(a.Create(&parent, Rect(0, 0, 10, 10), "a", WS_CHILD, 0));
  ASSERT_TRUE(b.Create(&parent, Rect(0, 0, 10, 10), "b", WS_CHILD, 0));
  ASSERT_TRUE(c.Create(&parent, Rect(0, 0, 10, 10), "c", WS_CHILD, 0));
  // The test doesn't assume which sibling is on top. It reads the positions first and then moves
  // the windows by name.
  WUInt za = a.GetZOrder(), zb = b.GetZOrder(), zc = c.GetZOrder();
  EXPECT_NE(za, zb);
  EXPECT_NE(zb, zc);
  EXPECT_LE(za + zb + zc, 3u);  // positions 0, 1 and 2
  EXPECT_TRUE(c.SetZOrder(0));
  EXPECT_EQ(c.GetZOrder(), 0u);
  // Position 2: just below the window that is second from the top.
  HWND second = GetWindow(c.GetHandle(), GW_HWNDNEXT);
  EXPECT_TRUE(c.SetZOrder(2));
  EXPECT_EQ(GetWindow(c.GetHandle(), GW_HWNDPREV), second);
  // A position past the last sibling.
  EXPECT_FALSE(c.SetZOrder(5));
  EXPECT_TRUE(a.BringToTop());
  EXPECT_EQ(a.GetZOrder(), 0u);
}

TEST(WindowProperties, TopmostAndAlwaysOnTop) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  EXPECT_TRUE(window.SetAlwaysOnTop(true));
  EXPECT_TRUE(window.GetAlwaysOnTop());
  // Always-on-top is a separate flag: setting it doesn't give the window WS_EX_TOPMOST. SetTopmost
  // below is what changes that bit.
  EXPECT_FALSE(GetWindowLongA(window.GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(window.SetTopmost(true));
  EXPECT_TRUE(window.GetTopmost());
  EXPECT_TRUE(GetWindowLongA(window.GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(window.SetTopmost(false));
  EXPECT_FALSE(GetWindowLongA(window.GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST(WindowProperties, NamesDataHelpAndOwner) {
  WWindow owner;
  ASSERT_TRUE(MakeTopLevel(owner));
  WWindow popup;
  // A WS_POPUP window can't be a child, so the parent passed here becomes its owner. The WS_CHILD
  // window further down has a parent and therefore no owner.
  ASSERT_TRUE(popup.Create(&owner, Rect(0, 0, 50, 50), "owned", WS_POPUP, 0));
  EXPECT_EQ(popup.GetOwner(), &owner);
  WWindow child;
  ASSERT_TRUE(child.Create(&owner, Rect(0, 0, 5, 5), "child", WS_CHILD, 0));
  EXPECT_EQ(child.GetOwner(), nullptr);

  EXPECT_TRUE(popup.GetName().GetNull());
  popup.SetName(WString("first"));
  popup.SetName(WString("second"));
  EXPECT_STREQ(popup.GetName().GetAnsiText(), "second");
  int data = 0;
  popup.SetUserData(&data);
  EXPECT_EQ(popup.GetUserData(), &data);
  EXPECT_TRUE(popup.SetHelpID(515));
  EXPECT_EQ(popup.GetHelpID(), 515u);
  EXPECT_TRUE(popup.GetToolTipText().GetNull());

  Handlers handlers;
  WHelpEventData help;
  handlers.Listen(popup, HelpEvent, [&](WObject*, WEventData* d) {
    // The event data is copied by value, so the checks after InvokeHelp don't depend on how long
    // the event lives.
    help = *static_cast<WHelpEventData*>(d);
    return true;
  });
  // The id is changed on an existing window, and the help event must report 61 as its control.
  popup.SetWindowID(61);
  // WM_HELP answers 0 when handled; the system's answer decides InvokeHelp's.
  popup.InvokeHelp();
  EXPECT_EQ(help.helpID, 515u);
  EXPECT_EQ(help.controlID, 61u);
  EXPECT_EQ(help.window, popup.GetHandle());
}

TEST(WindowProperties, MessagesSentAndPostedToTheWindow) {
  apptest::RawWindow raw;
  // This constructor wraps a window that already exists and that raw created.
  WWindow window(nullptr, raw.Handle());
  raw.react = [](UINT m, WPARAM w, LPARAM l, LRESULT* r) {
    // Returning false leaves other messages to their normal handling. For the test message the
    // answer is the sum of both parameters, 2 + 3 = 5.
    if (m != WM_USER + 7) return false;
    *r = static_cast<LRESULT>(w + l);
    return true;
  };
  EXPECT_EQ(window.SendMessageA(WMessage(WM_USER + 7, 2, 3)), 5);
  EXPECT_NE(window.PostMessageA(WMessage(WM_USER + 8, 0, 0)), 0);
  // A posted message waits in the thread's queue, so messages have to be pumped before raw can
  // count it.
  EXPECT_TRUE(vxtest::PumpUntil([&] { return raw.Count(WM_USER + 8) == 1; }));
  // The object lets go of the handle before both leave scope, so the window stays with raw.
  window.SetHandle(nullptr);
}

TEST(WindowProperties, DialogCodeOfASubclassedEditIsTheEditsOwn) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  ProbeWindow edit(nullptr, "EDIT");
  ASSERT_TRUE(edit.Create(&parent, Rect(0, 0, 80, 20), "", WS_CHILD | ES_MULTILINE, 0));
  // This plain edit has the same styles but no library object, so its answer is the reference for
  // the wrapped one.
  HWND raw = CreateWindowA("EDIT", "", WS_CHILD | ES_MULTILINE, 0, 0, 10, 10, parent.GetHandle(),
                           nullptr, nullptr, nullptr);
  WULong expected = static_cast<WULong>(SendMessageA(raw, WM_GETDLGCODE, 0, 0));
  // If both edits answered 0 the comparison would pass without proving anything, so the reference
  // must be non-zero.
  EXPECT_NE(expected, 0u);
  EXPECT_EQ(edit.GetDialogCode(), expected);
  // A window of the library's class answers what DefWindowProcA answers.
  EXPECT_EQ(parent.GetDialogCode(), 0u);
}

TEST(WindowProperties, HotKeyAsWineAnswersIt) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  WHotKeyInfo key;
  key.modifiers = 2 | 4;  // Control+Alt
  key.key = VK_F5;
  // WM_SETHOTKEY takes the key in the low byte and the modifiers in the high byte. With 6 for
  // Control+Alt and 0x74 for F5 the value is 0x674.
  LRESULT direct = SendMessageA(window.GetHandle(), WM_SETHOTKEY, (6 << 8) | VK_F5, 0);
  if (direct == 0) {
    // Wine 8 answers 0 to WM_SETHOTKEY and WM_GETHOTKEY (no window hot keys): the library
    // reports the refusal and reads back no key.
    EXPECT_FALSE(window.SetHotKey(key));
    WHotKeyInfo read = window.GetHotKey();
    EXPECT_EQ(read.key, 0u);
    EXPECT_EQ(read.modifiers, 0u);
    // The cast picks the overload taking a pointer, which a bare nullptr would leave less clear to
    // the reader.
    EXPECT_FALSE(window.SetHotKey(static_cast<WHotKey*>(nullptr)));
    return;
  }
  EXPECT_TRUE(window.SetHotKey(key));
  WHotKeyInfo read = window.GetHotKey();
  EXPECT_EQ(read.key, static_cast<WULong>(VK_F5));
  EXPECT_EQ(read.modifiers, 6u);
}

TEST(WindowProperties, CursorKeptForTheWindow) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  WCursor cross(WSCCross);
  WCursor previous = window.SetCursor(cross, true);
  EXPECT_EQ(GetCursor(), cross.GetHandle());
  // With the kept cursor and no handler, WM_SETCURSOR shows it and answers 1.
  SetCursor(nullptr);
  // The cursor was set to none just before, so the cross can come back only through this message.
  // HTCLIENT says the mouse is over the client area.
  EXPECT_EQ(SendMessageA(window.GetHandle(), WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            1);
  EXPECT_EQ(GetCursor(), cross.GetHandle());
  (void)previous;
}

TEST(WindowProperties, ToolTipTextMakesTheWindowsTooltipOnce) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  EXPECT_EQ(window.GetToolTip(), nullptr);
  // An empty text succeeds without creating a tooltip, so the pointer must still be null on the
  // next line.
  EXPECT_TRUE(window.SetToolTipText(WString("")));
  EXPECT_EQ(window.GetToolTip(), nullptr);
  EXPECT_TRUE(window.SetToolTipText(WString("hint")));
  WToolTip* tooltip = window.GetToolTip();
  ASSERT_NE(tooltip, nullptr);
  EXPECT_TRUE(window.SetToolTipText(WString("other")));
  // The same pointer shows that a new text goes into the existing tooltip. CreateToolTip below
  // must likewise succeed without replacing it.
  EXPECT_EQ(window.GetToolTip(), tooltip);
  EXPECT_TRUE(window.CreateToolTip());
  EXPECT_EQ(window.GetToolTip(), tooltip);
  EXPECT_STREQ(window.GetToolTipText().GetAnsiText(), "other");
}
