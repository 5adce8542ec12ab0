// Toolbars for real: items and their handles, item states, bitmaps and strings, the private
// container form, docking on each edge and floating, the customisation store and dialog, and
// clicks by real input.
#include <gtest/gtest.h>
#include <vexmol/wdock.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wtoolbar.hpp>
#include <vexmol/wtooltip.hpp>

#include "ctltest.hpp"
#include "input_support.hpp"

#include <commctrl.h>

using ctltest::InParent;
using ctltest::Rect;
using inputtest::Click;

namespace {

// Builds the description of one toolbar item. A handle of -1 asks the toolbar to assign one, and
// onToolbar false keeps the item in the toolbar's store without making a button for it.
WToolbarItemInfo Item(WToolbarItemStyle style = WTISButton, WToolbarItemHandle handle = -1,
                      WBool onToolbar = true, const char* text = "") {
  WToolbarItemInfo item;
  item.style = style;
  item.handle = handle;
  item.onToolbar = onToolbar;
  item.bitmapIndex = 0;
  item.text = WString(text);
  return item;
}

// A form with a toolbar on it, ready for items. The default styles keep the native control from
// sizing and placing itself along the parent's edge. The form is declared first, so the toolbar is
// destroyed before it. The checks are EXPECT because a constructor can't use the ASSERT forms,
// which return from the function.
struct ToolbarForm {
  explicit ToolbarForm(WStyle style = WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN |
                                      CCS_NODIVIDER) {
    EXPECT_TRUE(ctltest::MakeTopLevel(form, 500, 300));
    EXPECT_TRUE(toolbar.Create(&form, Rect(10, 20, 300, 30), nullptr, style, 0));
  }
  WForm form;
  WToolbar toolbar;
};

}  // namespace

TEST(Toolbar, HandlesAreAutomaticSeparatorsZeroAndStoredItemsStayOff) {
  ToolbarForm f;
  WToolbarItemInfoArray items;
  items.SetCount(4);
  items[0] = Item();
  // The 77 asked for is dropped: a separator's handle is 0 whatever was given.
  items[1] = Item(WTISSeparator, 77);
  items[2] = Item(WTISButton, -1, false, "stored only");
  items[3] = Item(WTISCheck);
  ASSERT_TRUE(f.toolbar.Add(items));
  // Add writes the handles back into the array. The stored item uses up number 2 although it has
  // no button, so the check item gets 3.
  EXPECT_EQ(items[0].handle, 1);
  EXPECT_EQ(items[1].handle, 0);
  EXPECT_EQ(items[2].handle, 2);
  EXPECT_EQ(items[3].handle, 3);
  EXPECT_EQ(f.toolbar.GetCount(), 3);
  EXPECT_EQ(f.toolbar.Retrieve(0), 1);
  EXPECT_EQ(f.toolbar.Retrieve(1), 0);
  // Positions count only live buttons, so position 2 holds handle 3. Handles and positions differ
  // as soon as an item is stored or a separator is present.
  EXPECT_EQ(f.toolbar.Retrieve(2), 3);
  EXPECT_EQ(f.toolbar.Retrieve(3), 0);  // past the end
  EXPECT_EQ(f.toolbar.GetButtonStyle(3), WTISCheck);
  // An unknown handle reads as a separator, and its rectangle is -1 throughout.
  EXPECT_EQ(f.toolbar.GetButtonStyle(99), WTISSeparator);
  // GetRectangle can also be called with a bool; the cast selects the form that takes an item's
  // handle.
  WRect none = f.toolbar.GetRectangle(static_cast<WToolbarItemHandle>(99));
  EXPECT_EQ(none.x, -1);
  EXPECT_EQ(none.width, -1);
  EXPECT_GT(f.toolbar.GetRectangle(static_cast<WToolbarItemHandle>(1)).width, 0);
  // One item inserted at a position answers its handle, also when it is only stored.
  WToolbarItemInfo one = Item();
  one.userData = 0x1234;
  // The 0 is the position and the 4 is the next free handle. Numbering goes on after the stored
  // item and doesn't depend on where the button goes.
  EXPECT_EQ(f.toolbar.Add(one, 0), 4);
  EXPECT_EQ(f.toolbar.Retrieve(0), 4);
  EXPECT_EQ(f.toolbar.GetUserData(static_cast<WToolbarItemHandle>(4)), 0x1234u);
  WToolbarItemInfo off = Item(WTISButton, -1, false);
  EXPECT_EQ(f.toolbar.Add(off, 0), 5);
  EXPECT_EQ(f.toolbar.GetCount(), 4);
  // Delete takes a handle. There is no position 4 at this point, so success shows that it isn't
  // read as one.
  EXPECT_TRUE(f.toolbar.Delete(4));
  EXPECT_EQ(f.toolbar.GetCount(), 3);
  EXPECT_FALSE(f.toolbar.Delete(99));
}

// Created with the default styles the toolbar is made in its container, and the default
// extended style is none an ordinary form refuses.
TEST(Toolbar, DefaultStylesMakeTheToolbarOnAForm) {
  WForm form;
  ASSERT_TRUE(ctltest::MakeTopLevel(form, 500, 300));
  WToolbar toolbar;
  EXPECT_EQ(toolbar.GetDefaultExtendedStyle() & WS_EX_MDICHILD, 0u);
  ASSERT_TRUE(toolbar.Create(&form, Rect(10, 20, 300, 30), "tools"));
  // Bits outside the mask are ignored, since the window may carry further ones of its own.
  EXPECT_EQ(toolbar.GetExtendedStyle() & 0x71, toolbar.GetDefaultExtendedStyle());
  // GetParent of the object names the form, although the native window's direct parent is the
  // container in between.
  EXPECT_EQ(toolbar.GetParent(), &form);
  HWND container = GetParent(toolbar.GetHandle());
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(GetParent(container), form.GetHandle());
  WToolbarItemInfo item = Item();
  EXPECT_EQ(toolbar.Add(item, 0), 1);
  EXPECT_EQ(toolbar.GetCount(), 1);
}

TEST(Toolbar, ItemStatesAndLineBreaks) {
  ToolbarForm f;
  WToolbarItemInfoArray items;
  items.SetCount(2);
  items[0] = Item(WTISCheck);
  items[1] = Item();
  ASSERT_TRUE(f.toolbar.Add(items));
  // Each row pairs a setter with its getter as member pointers, so the four states go through the
  // same steps. Each state is cleared again before the next row begins.
  struct Case {
    const char* name;
    WBool (WToolbar::*set)(WToolbarItemHandle, WBool);
    WBool (WToolbar::*get)(WToolbarItemHandle) const;
  } cases[] = {
      {"enabled", &WToolbar::SetEnabled, &WToolbar::GetEnabled},
      {"checked", &WToolbar::SetChecked, &WToolbar::GetChecked},
      {"pressed", &WToolbar::SetPressed, &WToolbar::GetPressed},
      {"indeterminate", &WToolbar::SetIndeterminate, &WToolbar::GetIndeterminate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE((f.toolbar.*c.set)(1, true));
    EXPECT_TRUE((f.toolbar.*c.get)(1));
    EXPECT_TRUE((f.toolbar.*c.set)(1, false));
    EXPECT_FALSE((f.toolbar.*c.get)(1));
    // A handle that no button has reads false (the native toolbar answers -1 there).
    EXPECT_FALSE((f.toolbar.*c.get)(99));
    EXPECT_FALSE((f.toolbar.*c.set)(99, true));
  }
  EXPECT_TRUE(f.toolbar.Hide(2));
  EXPECT_TRUE(SendMessageA(f.toolbar.GetHandle(), TB_ISBUTTONHIDDEN, 2, 0));
  EXPECT_TRUE(f.toolbar.Show(2));
  EXPECT_FALSE(SendMessageA(f.toolbar.GetHandle(), TB_ISBUTTONHIDDEN, 2, 0));
  // A line break on a disabled item also enables it; clearing it leaves the state alone.
  EXPECT_TRUE(f.toolbar.SetEnabled(2, false));
  EXPECT_TRUE(f.toolbar.SetLineBreak(2, true));
  EXPECT_TRUE(f.toolbar.GetLineBreak(2));
  // The same item by position: handle 2 is the second button, index 1.
  EXPECT_TRUE(f.toolbar.GetLineBreakByIndex(1));
  EXPECT_TRUE(f.toolbar.GetEnabled(2));
  // Setting the break enabled the item, so it is disabled again to show that clearing the break
  // doesn't do the same.
  EXPECT_TRUE(f.toolbar.SetEnabled(2, false));
  EXPECT_TRUE(f.toolbar.SetLineBreak(2, false));
  EXPECT_FALSE(f.toolbar.GetLineBreak(2));
  EXPECT_FALSE(f.toolbar.GetEnabled(2));
  EXPECT_FALSE(f.toolbar.GetLineBreakByIndex(7));
  EXPECT_FALSE(f.toolbar.SetLineBreak(99, true));
}

TEST(Toolbar, BitmapsStringsAndSizes) {
  ToolbarForm f;
  // A value no index can have, so the 0 expected next must have been written by the call.
  WInt first = -5;
  EXPECT_TRUE(f.toolbar.AddBitmap(true, false, &first));
  EXPECT_EQ(first, 0);
  EXPECT_TRUE(f.toolbar.AddBitmap(false, false, &first));
  // The index of a set's first image is the number of images already there: the first set takes 0
  // to 14.
  EXPECT_EQ(first, 15);
  HDC screen = GetDC(nullptr);
  WBitmapArray bitmaps;
  bitmaps.SetCount(2);
  for (int k = 0; k < 2; ++k) bitmaps[k].Create(CreateCompatibleBitmap(screen, 16, 15), true);
  ReleaseDC(nullptr, screen);
  WIntArray indexes;
  EXPECT_TRUE(f.toolbar.AddBitmaps(bitmaps, &indexes));
  ASSERT_EQ(indexes.GetCount(), 2);
  // The second set began at 15 and the next free index is 27, so it holds 12 images. The two
  // single bitmaps follow as 27 and 28.
  EXPECT_EQ(indexes[0], 27);
  EXPECT_EQ(indexes[1], 28);
  EXPECT_TRUE(f.toolbar.AddString(WString("Open")));
  EXPECT_TRUE(f.toolbar.AddString(WString("Save")));
  char text[16] = {};
  // The low word of the parameter is the buffer size and the high word the string's index, so this
  // asks for the second string. It shows that the strings were appended in order.
  SendMessageA(f.toolbar.GetHandle(), TB_GETSTRINGA, MAKEWPARAM(sizeof(text), 1),
               reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Save");
  WSize size;
  size.cx = 30;
  size.cy = 28;
  f.toolbar.SetButtonSize(size);
  EXPECT_EQ(f.toolbar.GetButtonSize().cx, 30);
  // Larger buttons don't stretch the images: the bitmap width is still 16.
  EXPECT_EQ(f.toolbar.GetBitmapSize().cx, 16);
  // 0x71 without WS_EX_MDICHILD.
  EXPECT_EQ(f.toolbar.GetDefaultExtendedStyle(), 0x31u);
}

// The container and the native toolbar go with the form they were made on, and the toolbar
// object then takes a new window on another form.
TEST(Toolbar, ContainerGoesWithItsFormAndTheToolbarIsMadeAgain) {
  WForm form;
  ASSERT_TRUE(ctltest::MakeTopLevel(form, 500, 300));
  WToolbar toolbar;
  ASSERT_TRUE(toolbar.Create(&form, Rect(10, 20, 300, 30), nullptr));
  // Both handles are kept because they can't be asked for once the form is gone.
  HWND native = toolbar.GetHandle();
  HWND container = GetParent(native);
  ASSERT_NE(container, form.GetHandle());
  EXPECT_TRUE(form.Destroy());
  EXPECT_FALSE(IsWindow(container));
  EXPECT_FALSE(IsWindow(native));
  // The toolbar object outlives its window and must notice the loss. A stale handle here would
  // stand in the way of the second Create.
  EXPECT_EQ(toolbar.GetHandle(), nullptr);
  WForm other;
  ASSERT_TRUE(ctltest::MakeTopLevel(other, 500, 300));
  ASSERT_TRUE(toolbar.Create(&other, Rect(0, 0, 200, 30), nullptr));
  EXPECT_EQ(GetParent(GetParent(toolbar.GetHandle())), other.GetHandle());
  EXPECT_EQ(toolbar.GetParent(), &other);
}

// The native toolbar lives in a container form on the program's window; placing the toolbar
// places the container.
TEST(Toolbar, ContainerCarriesPlacementAndVisibility) {
  WForm form;
  ASSERT_TRUE(ctltest::MakeTopLevel(form, 500, 300));
  WToolbar toolbar;
  ASSERT_TRUE(toolbar.Create(&form, Rect(10, 20, 300, 30), nullptr,
                             WS_CHILD | CCS_NORESIZE | CCS_NOPARENTALIGN, 0));
  HWND container = GetParent(toolbar.GetHandle());
  ASSERT_NE(container, form.GetHandle());
  EXPECT_EQ(GetParent(container), form.GetHandle());
  EXPECT_EQ(toolbar.GetParent(), &form);
  // The style has no WS_VISIBLE, so the container starts hidden. Its own style bit is read because
  // visibility is carried by the container.
  EXPECT_FALSE(GetWindowLongA(container, GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(toolbar.SetVisible(true));
  EXPECT_TRUE(GetWindowLongA(container, GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(toolbar.GetVisible());
  RECT inParent = InParent(container);
  EXPECT_EQ(inParent.left, 10);
  EXPECT_EQ(inParent.top, 20);
  // The rectangle in the parent is the container's. The native toolbar's position inside the
  // container would be 0.
  EXPECT_EQ(toolbar.GetRectangle(false).x, 10);
  ASSERT_TRUE(toolbar.Move(Rect(40, 50, 200, 26), false));
  inParent = InParent(container);
  EXPECT_EQ(inParent.left, 40);
  EXPECT_EQ(inParent.right - inParent.left, 200);
  RECT own = InParent(toolbar.GetHandle());
  // After a move the native toolbar stays at the container's corner and takes its new width, 200.
  EXPECT_EQ(own.left, 0);
  EXPECT_EQ(own.top, 0);
  EXPECT_EQ(own.right, 200);
  // Re-parenting moves the container; re-creation keeps the window and its buttons.
  WForm other;
  ASSERT_TRUE(ctltest::MakeTopLevel(other));
  WToolbarItemInfoArray items;
  items.SetCount(1);
  items[0] = Item();
  toolbar.Add(items);
  ASSERT_TRUE(toolbar.SetParent(&other));
  EXPECT_EQ(GetParent(container), other.GetHandle());
  HWND window = toolbar.GetHandle();
  // Unlike other controls the toolbar reports success and keeps its window, so buttons and handles
  // stay valid. The zero styles passed are not a request for a bare window.
  EXPECT_TRUE(toolbar.CloneWindow(0, 0, nullptr));
  EXPECT_EQ(toolbar.GetHandle(), window);
  EXPECT_EQ(toolbar.GetCount(), 1);
}

// The window layer's docking layout places the toolbar's container on each edge, measuring it
// with CalculateSize, and floats it in a floating form.
TEST(Toolbar, DocksOnEachEdgeAndFloats) {
  struct Case {
    WDockPosition position;
    const char* name;
  } cases[] = {
      {WDockTop, "top"}, {WDockBottom, "bottom"}, {WDockLeft, "left"}, {WDockRight, "right"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WForm form;
    ASSERT_TRUE(form.Create(nullptr, Rect(40, 40, 520, 420), "dock", WS_OVERLAPPEDWINDOW, 0));
    WToolbar toolbar;
    ASSERT_TRUE(toolbar.Create(
        &form, Rect(0, 0, 5, 5), nullptr,
        WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0));
    // Four equal buttons give plain sums for the measured size: each takes 24 across and 22 down
    // in the checks below.
    WToolbarItemInfoArray items;
    items.SetCount(4);
    for (int k = 0; k < 4; ++k) items[k] = Item();
    ASSERT_TRUE(toolbar.Add(items));
    // The docking parent has to be known before a position on it can be set.
    toolbar.SetDockedParent(&form);
    ASSERT_TRUE(toolbar.SetDockedPosition(c.position, 0, false, nullptr, true));
    RECT client;
    GetClientRect(form.GetHandle(), &client);
    // Starts as the whole client area; AdjustClientRectangle then takes off what the docked bar
    // uses, leaving the space for the form's content.
    WRect rest = Rect(0, 0, client.right, client.bottom);
    form.AdjustClientRectangle(rest, true);
    RECT bar;
    GetWindowRect(GetParent(toolbar.GetHandle()), &bar);
    // The container's rectangle is in screen coordinates and is mapped to the form's client area,
    // in which rest and client are measured.
    MapWindowPoints(nullptr, form.GetHandle(), reinterpret_cast<POINT*>(&bar), 2);
    bool horizontal = c.position == WDockTop || c.position == WDockBottom;
    if (horizontal) {
      EXPECT_EQ(bar.right - bar.left, 4 * 24) << "a row of four buttons";
      // The content loses the bar's thickness and 2 more. In a column the same 2 is taken from the
      // width, together with the 24 of one button.
      EXPECT_EQ(rest.height, client.bottom - (bar.bottom - bar.top) - 2);
    } else {
      EXPECT_EQ(bar.right - bar.left, 24) << "a column of four buttons";
      // Four rows of 22 and 3 extra make 91.
      EXPECT_EQ(bar.bottom - bar.top, 4 * 22 + 3);
      EXPECT_EQ(rest.width, client.right - 24 - 2);
    }
    // The outer side must lie within 4 pixels of the chosen edge, which leaves room for a narrow
    // border. Size alone wouldn't tell top from bottom or left from right.
    if (c.position == WDockTop) EXPECT_LT(bar.top, 4);
    if (c.position == WDockLeft) EXPECT_LT(bar.left, 4);
    if (c.position == WDockBottom) EXPECT_GT(bar.bottom, client.bottom - 4);
    if (c.position == WDockRight) EXPECT_GT(bar.right, client.right - 4);
  }
  WForm form;
  ASSERT_TRUE(form.Create(nullptr, Rect(40, 40, 520, 420), "dock", WS_OVERLAPPEDWINDOW, 0));
  WToolbar toolbar;
  ASSERT_TRUE(toolbar.Create(&form, Rect(0, 0, 5, 5), nullptr,
                             WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN, 0));
  toolbar.SetDockedParent(&form);
  ASSERT_TRUE(toolbar.SetDockedPosition(WDockFloating, 0, false, nullptr, true));
  // Two steps up: the toolbar's parent is its container, and the container's parent is now the
  // floating form instead of the program's form.
  WWindow* holder = WGetWindow(GetParent(GetParent(toolbar.GetHandle())));
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->IsDerivedFrom(WDockFloatingForm::ClassID()));
}

// The measured layout of a toolbar holding separators.
TEST(Toolbar, MeasuredLayoutWithSeparators) {
  ToolbarForm f;
  WToolbarItemInfoArray items;
  items.SetCount(3);
  items[0] = Item();
  items[1] = Item(WTISSeparator);
  items[2] = Item();
  ASSERT_TRUE(f.toolbar.Add(items));
  HWND container = GetParent(f.toolbar.GetHandle());
  RECT before = InParent(container);
  // With false the layout is only worked out. The container's width is compared before and after
  // to show that nothing moved.
  WRect answer = f.toolbar.CalculateSize(Rect(0, 0, 400, 0), false);
  EXPECT_EQ(answer.x, 0);
  // One row of 22 and 3 extra, 25 in all, although the rectangle passed in has no height.
  EXPECT_EQ(answer.height, 22 + 3);
  // One row: both buttons as the control measures them and 8 for the separator.
  EXPECT_EQ(answer.width, f.toolbar.GetRectangle(static_cast<WToolbarItemHandle>(1)).width +
                              f.toolbar.GetRectangle(static_cast<WToolbarItemHandle>(2)).width + 8);
  RECT after = InParent(container);
  EXPECT_EQ(after.right - after.left, before.right - before.left);  // left as it was
  // With true the same measurement is applied, so the container takes exactly the width that is
  // returned.
  WRect applied = f.toolbar.CalculateSize(Rect(0, 0, 400, 0), true);
  after = InParent(container);
  EXPECT_EQ(after.right - after.left, applied.width);
}

// The store offers the dialog the live buttons in order, then stored items that are off the
// toolbar, also when the user added buttons the store does not know; a reset restores them.
TEST(Toolbar, CustomisationStoreAnswersTheDialogAndResets) {
  ToolbarForm f;
  WToolbarItemInfoArray items;
  items.SetCount(3);
  items[0] = Item(WTISButton, -1, true, "one");
  items[1] = Item(WTISButton, -1, false, "two");
  items[2] = Item(WTISButton, -1, true, "three");
  ASSERT_TRUE(f.toolbar.Add(items));
  // A separator the store never saw, as the customise dialog adds one.
  TBBUTTON separator = {};
  separator.fsStyle = TBSTYLE_SEP;
  // The raw message goes past the store. The live order becomes "one", separator, "three", while
  // the store still knows "one", "two", "three".
  SendMessageA(f.toolbar.GetHandle(), TB_INSERTBUTTONA, 1, reinterpret_cast<LPARAM>(&separator));
  ASSERT_EQ(f.toolbar.GetCount(), 3);
  // Plays the part of the customise dialog: asks for the item at an index and returns the
  // toolbar's reply, 1 for an item and 0 when there is none. Text and command id come back through
  // the references.
  auto ask = [&](int index, std::string& text, int& id) {
    char buffer[64] = {};
    NMTOOLBARA request = {};
    request.hdr.code = TBN_GETBUTTONINFOA;
    request.iItem = index;
    request.pszText = buffer;
    request.cchText = sizeof(buffer);
    WLong result = -1;
    EXPECT_TRUE(f.toolbar.ProcessCommand(0, TBN_GETBUTTONINFOA,
                                         reinterpret_cast<WNotifyInfo>(&request), result));
    text = buffer;
    id = request.tbButton.idCommand;
    return result;
  };
  std::string text;
  int id = 0;
  // Live buttons by position come first: handle 1, the separator with 0, handle 3. Then follows
  // handle 2, which is only stored.
  const struct {
    int id;
    const char* text;
  } expected[] = {{1, "one"}, {0, ""}, {3, "three"}, {2, "two"}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ask(k, text, id), 1);
    EXPECT_EQ(id, expected[k].id);
    EXPECT_EQ(text, expected[k].text);
  }
  // Index 4 is one past the four items. The dialog asks upwards until it gets 0, so a wrong answer
  // here would keep it asking.
  EXPECT_EQ(ask(4, text, id), 0);
  EXPECT_EQ(ask(-1, text, id), 0);
  WLong result = 0;
  EXPECT_TRUE(f.toolbar.ProcessCommand(0, TBN_QUERYDELETE, 0, result));
  // 1 lets the dialog take the button off the toolbar.
  EXPECT_EQ(result, 1);
  // The user deletes "three"; a reset puts back what was there when the dialog began.
  ASSERT_TRUE(f.toolbar.Delete(3));
  NMTOOLBARA reset = {};
  reset.hdr.code = TBN_RESET;
  f.toolbar.ProcessCommand(0, TBN_RESET, reinterpret_cast<WNotifyInfo>(&reset), result);
  // The separator is back in the middle too, although the store has no entry for it. A reset
  // therefore can't be rebuilt from the store alone.
  ASSERT_EQ(f.toolbar.GetCount(), 3);
  EXPECT_EQ(f.toolbar.Retrieve(0), 1);
  EXPECT_EQ(f.toolbar.Retrieve(1), 0);
  EXPECT_EQ(f.toolbar.Retrieve(2), 3);
}

// ---- real input and the native dialog ----------------------------------------------------

TEST(ToolbarSerial, ClicksReachClickEventWithTheItem) {
  ToolbarForm f;
  // Real input goes to whatever window is under the pointer, so the form has to be on the screen
  // before the click.
  ShowWindow(f.form.GetHandle(), SW_SHOW);
  ASSERT_TRUE(f.toolbar.SetVisible(true));  // the container is made hidden
  WToolbarItemInfoArray items;
  items.SetCount(3);
  for (int k = 0; k < 3; ++k) items[k] = Item();
  ASSERT_TRUE(f.toolbar.Add(items));
  // A value that is no item's handle, so a handler that never ran can't pass for a click on item
  // 2.
  WToolbarItemHandle clicked = -7;
  ctltest::Recorder recorder;
  recorder.Listen(f.toolbar, ClickEvent, [&](WEventData* data) {
    clicked = static_cast<WToolbarEventData*>(data)->item;
    return true;
  });
  WRect button = f.toolbar.GetRectangle(static_cast<WToolbarItemHandle>(2));
  POINT at = {button.x + button.width / 2, button.y + button.height / 2};
  // The button's rectangle is in the toolbar's client coordinates, but a click is given in screen
  // coordinates.
  ClientToScreen(f.toolbar.GetHandle(), &at);
  Click(at.x, at.y);
  // The click arrives through the message queue and is seen only when messages are dispatched.
  // Waiting for the count gives it time without a fixed delay.
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(ClickEvent) == 1; }));
  EXPECT_EQ(clicked, 2);
}

// Enumeration callback that stores the first visible dialog window in the handle behind found.
// "#32770" is the system's window class for dialogs. FALSE ends the enumeration; if nothing
// matches, the handle stays as the caller set it.
BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof(name));
  if (strcmp(name, "#32770") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// The native customise dialog runs over the store and is closed the way a person would.
TEST(ToolbarSerial, CustomizeRunsTheNativeDialog) {
  ToolbarForm f;
  ShowWindow(f.form.GetHandle(), SW_SHOW);
  ASSERT_TRUE(f.toolbar.SetVisible(true));
  WToolbarItemInfoArray items;
  items.SetCount(2);
  items[0] = Item(WTISButton, -1, true, "kept");
  items[1] = Item(WTISButton, -1, false, "offered");
  ASSERT_TRUE(f.toolbar.Add(items));
  vxtest::ExpectDialogs expect;
  // Taken here because the dialog belongs to the thread that calls Customize. Asked for inside the
  // lambda, the id would be that of the closing thread, which has no dialog.
  DWORD self = GetCurrentThreadId();
  // Customize doesn't return while its dialog is open, so a second thread has to close it. That
  // thread must be started before the call.
  HANDLE closer = vxtest::StartThread([self]() -> DWORD {
    // 500 tries with 20 ms between them give about 10 seconds, less than the 15 seconds the test
    // waits for the thread.
    for (int i = 0; i < 500; ++i) {
      HWND found = nullptr;
      EnumThreadWindows(self, &FindDialog, reinterpret_cast<LPARAM>(&found));
      if (found) {
        // Posted, not sent, so the closing thread doesn't wait for the dialog; its own message
        // loop handles the cancel like a button press.
        PostMessageA(found, WM_COMMAND, IDCANCEL, 0);
        return 0;
      }
      Sleep(20);
    }
    return 1;
  });
  EXPECT_TRUE(f.toolbar.Customize());
  WaitForSingleObject(closer, 15000);
  // The thread returns 0 or 1, so a 9 left here means that the exit code could not be read.
  DWORD code = 9;
  GetExitCodeThread(closer, &code);
  CloseHandle(closer);
  EXPECT_EQ(code, 0u);
  // Cancelling changes nothing: "kept" is still the one button, and "offered" is still only in the
  // store.
  EXPECT_EQ(f.toolbar.GetCount(), 1);
}
