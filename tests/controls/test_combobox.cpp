// Combo boxes: items, the edit field, notifications, re-creation and data exchange.
#include <gtest/gtest.h>
#include <vexmol/wcombobox.hpp>
#include <vexmol/wwinevent.hpp>

#include <string>

#include "ctltest.hpp"

using ctltest::MakeTopLevel;
using ctltest::Rect;
using ctltest::WindowText;

namespace {

class ComboBoxTest : public ::testing::Test {
 protected:
  // Creates the combo box on a fresh top-level parent. The ID is set before Create and must equal
  // the one Notify sends. An assertion that fails here returns from Make alone, not from the test
  // that called it.
  void Make(WStyle style) {
    ASSERT_TRUE(MakeTopLevel(parent));
    combo.SetWindowID(2101);
    ASSERT_TRUE(combo.Create(&parent, Rect(5, 5, 200, 150), nullptr, style, 0));
  }
  // Imitates the native control: the parent gets WM_COMMAND with ID and notification code packed
  // in wParam and the control's handle in lParam. The parent then has to hand it on to the combo
  // object.
  void Notify(WUInt code) {
    SendMessageA(parent.GetHandle(), WM_COMMAND, MAKEWPARAM(2101, code),
                 reinterpret_cast<LPARAM>(combo.GetHandle()));
  }
  WWindow parent;
  WComboBox combo;
};

// This kind has an edit field, which the tests on typed text and on the right mouse button need.
// CBS_SORT is left out, so items stay in the order in which they are added.
const WStyle DropDown = WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_HASSTRINGS | WS_VSCROLL;

}  // namespace

TEST_F(ComboBoxTest, ItemsDataHeightsAndLimits) {
  Make(WS_CHILD | WS_VISIBLE | CBS_SIMPLE | CBS_HASSTRINGS);
  // The number is the style passed to Make on the line above, written out: WS_CHILD, WS_VISIBLE,
  // CBS_HASSTRINGS and CBS_SIMPLE.
  EXPECT_EQ(combo.GetDefaultStyle(), static_cast<WStyle>(0x50000201));
  // Deleting from a list that is still empty counts as success.
  EXPECT_TRUE(combo.DeleteAll());
  int data[3];
  EXPECT_EQ(combo.Add("one", -1, &data[0]), 0);
  EXPECT_EQ(combo.Add("three", -1, &data[2]), 1);
  // Inserted at 1, "two" pushes "three" to 2. The data pointers were chosen for these final
  // places, so the loop below also proves that user data moves along with its item.
  EXPECT_EQ(combo.Add("two", 1, &data[1]), 1);
  EXPECT_EQ(combo.GetCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(combo.GetUserData(i), &data[i]) << i;
  EXPECT_EQ(std::string(combo.GetText(2).GetAnsiText()), "three");
  EXPECT_EQ(combo.GetTextLength(1), 3);
  // The search begins after the index given, so -1 starts at the top and finds "two" at 1, while
  // starting from 1 goes on to "three" at 2. With the last argument true the whole text must
  // match, which "tw" does not.
  EXPECT_EQ(combo.Find("t", -1, false), 1);
  EXPECT_EQ(combo.Find("t", 1, false), 2);
  EXPECT_EQ(combo.Find("tw", -1, true), -1);
  EXPECT_FALSE(combo.SetUserData(9, nullptr));
  EXPECT_EQ(combo.GetTextLimit(), 30000);
  // A limit of 0 asks for the largest one, and reading it back gives that number, not 0.
  EXPECT_TRUE(combo.SetTextLimit(0));
  EXPECT_EQ(combo.GetTextLimit(), 0x7FFFFFFE);
  EXPECT_TRUE(combo.SetTextLimit(5));
  EXPECT_EQ(combo.GetTextLimit(), 5);

  combo.SetText("hello");
  WRange all;
  all.start = 0;
  // An end of -1 means up to the end of the text; read back, it has become the real end, 5 for
  // "hello".
  all.end = -1;
  ASSERT_TRUE(combo.SetEditSelection(all));
  WRange selection = combo.GetEditSelection();
  EXPECT_EQ(selection.start, 0);
  EXPECT_EQ(selection.end, 5);

  // Delete answers the number of items left, not the index removed.
  EXPECT_EQ(combo.Delete(0), 2);
  EXPECT_TRUE(combo.DeleteAll());
  EXPECT_EQ(combo.GetCount(), 0);
}

TEST_F(ComboBoxTest, SelectShowsTheItemFoundAndAFailedSearchChangesNothing) {
  Make(DropDown);
  combo.Add("banana");
  combo.Add("apple");
  combo.Add("cherry");
  // Two letters are enough to match the start of "apple"; selecting it also puts the full text in
  // the edit field.
  EXPECT_EQ(combo.Select("ap"), 1);
  EXPECT_EQ(combo.GetSelected(), 1);
  EXPECT_EQ(WindowText(combo.GetHandle()), "apple");
  EXPECT_EQ(combo.Select("zz"), -1);
  EXPECT_EQ(combo.GetSelected(), 1);
  EXPECT_EQ(WindowText(combo.GetHandle()), "apple");
}

TEST_F(ComboBoxTest, CloneWindowKeepsItemsSettingsAndTheTypedText) {
  Make(DropDown);
  int data[2];
  combo.Add("red", -1, &data[0]);
  combo.Add("green", -1, &data[1]);
  // This limit and the extended keyboard interface on the next line are kept by the native window,
  // so CloneWindow has to read them from the old window and set them on the new one.
  combo.SetTextLimit(0);
  SendMessageA(combo.GetHandle(), CB_SETEXTENDEDUI, TRUE, 0);
  // Typed text that matches no item, nothing selected.
  combo.SetText("typed by hand");
  HWND old = combo.GetHandle();
  ASSERT_TRUE(combo.CloneWindow(combo.GetStyle(), combo.GetExtendedStyle(), nullptr));
  ASSERT_NE(combo.GetHandle(), old);
  EXPECT_EQ(WindowText(combo.GetHandle()), "typed by hand");
  EXPECT_EQ(combo.GetSelected(), -1);
  ASSERT_EQ(combo.GetCount(), 2);
  EXPECT_EQ(std::string(combo.GetText(1).GetAnsiText()), "green");
  EXPECT_EQ(combo.GetUserData(1), &data[1]);
  EXPECT_EQ(combo.GetTextLimit(), 0x7FFFFFFE);
  EXPECT_EQ(SendMessageA(combo.GetHandle(), CB_GETEXTENDEDUI, 0, 0), TRUE);

  // The opposite case: now an item is selected, and both the selection and the text that it shows
  // must come back.
  ASSERT_TRUE(combo.SetSelected(1));
  ASSERT_TRUE(combo.CloneWindow(combo.GetStyle(), combo.GetExtendedStyle(), nullptr));
  EXPECT_EQ(combo.GetSelected(), 1);
  EXPECT_EQ(WindowText(combo.GetHandle()), "green");
}

TEST_F(ComboBoxTest, NotificationsBecomeEvents) {
  Make(DropDown);
  // The notifications are sent by hand, so CBN_DBLCLK can be tested on this style too, although a
  // native combo box sends it for CBS_SIMPLE alone.
  struct Case {
    WUInt code;
    WEventID event;
  } cases[] = {{CBN_SELCHANGE, SelectEvent},  {CBN_DBLCLK, DoubleClickEvent},
               {CBN_EDITCHANGE, ChangeEvent}, {CBN_DROPDOWN, DropDownEvent},
               {CBN_SETFOCUS, GotFocusEvent}, {CBN_KILLFOCUS, LostFocusEvent}};
  ctltest::Recorder recorder;
  // Handlers for all six events are in place before the first notification, so a notification that
  // raised a second event would be noticed as well.
  for (const Case& c : cases) recorder.Listen(combo, c.event, ctltest::Recorder::Answer(true));
  for (const Case& c : cases) {
    recorder.ids.clear();
    Notify(c.code);
    ASSERT_EQ(recorder.ids.size(), 1u) << c.code;
    EXPECT_EQ(recorder.ids[0], c.event) << c.code;
  }
}

TEST_F(ComboBoxTest, RightButtonReleaseInTheEditFieldReachesTheComboBox) {
  Make(DropDown);
  POINT inside = {5, 5};
  HWND edit = ChildWindowFromPoint(combo.GetHandle(), inside);
  // ChildWindowFromPoint answers the parent itself where no child lies, so this makes sure that
  // the point really hit the edit field.
  ASSERT_NE(edit, combo.GetHandle());
  // The edit field's corner in combo box coordinates. The event must report the mouse relative to
  // the combo box, so 3, 4 in the edit field becomes origin.x + 3, origin.y + 4.
  POINT origin = {0, 0};
  MapWindowPoints(edit, combo.GetHandle(), &origin, 1);
  WLong x = -1, y = -1;
  ctltest::Recorder recorder;
  recorder.Listen(combo, RightButtonUpEvent, [&](WEventData* data) {
    x = static_cast<WMouseEventData*>(data)->x;
    y = static_cast<WMouseEventData*>(data)->y;
    data->result = 0;
    return true;
  });
  // Answered 0 by the program, the release stops here (the edit field would open its menu).
  EXPECT_EQ(SendMessageA(edit, WM_RBUTTONUP, 0, MAKELPARAM(3, 4)), 0);
  EXPECT_EQ(x, origin.x + 3);
  EXPECT_EQ(y, origin.y + 4);
}

TEST_F(ComboBoxTest, DataExchangeWithStringsAndSelection) {
  Make(DropDown);
  combo.Add("old");
  WString::WStringArray strings;
  strings.SetCount(2);
  strings[0] = "p";
  strings[1] = "q";
  WInt selected = 1;
  // Two sources are set side by side, one for the strings and one for the selected index; the
  // second call must not replace the first.
  combo.SetDDxDataSource(&strings);
  combo.SetDDxDataSource(&selected);
  ASSERT_TRUE(combo.DDxIn());
  // The count is 2 and not 3: DDxIn replaces the items, so "old" is gone.
  ASSERT_EQ(combo.GetCount(), 2);
  EXPECT_EQ(combo.GetSelected(), 1);
  combo.Add("r");
  combo.SetSelected(2);
  ASSERT_TRUE(combo.DDxOut());
  EXPECT_EQ(selected, 2);
  ASSERT_EQ(strings.GetCount(), 3);
  EXPECT_EQ(std::string(strings[2].GetAnsiText()), "r");
  // There are three strings, so index 7 names no item and DDxIn has to report failure.
  selected = 7;
  EXPECT_FALSE(combo.DDxIn());
}

TEST_F(ComboBoxTest, DestroyingTheWindowDeletesEveryItemWhileItStillExists) {
  Make(DropDown);
  int data[3];
  for (int i = 0; i < 3; ++i) combo.Add("item", -1, &data[i]);
  HWND handle = combo.GetHandle();
  int deletedWhileAlive = 0;
  ctltest::Recorder recorder;
  // The handler is on the parent because the system sends item deletions to the owner of a
  // control. Reading the style checks that the window still answers, beyond the handle being
  // valid.
  recorder.Listen(parent, DeleteItemEvent, [&](WEventData* data) {
    WDeleteItemEventData* record = static_cast<WDeleteItemEventData*>(data);
    if (record->controlWindow == handle && IsWindow(handle) && GetWindowLongA(handle, GWL_STYLE))
      ++deletedWhileAlive;
    return false;
  });
  ASSERT_TRUE(combo.Destroy());
  EXPECT_EQ(deletedWhileAlive, 3);
  // The parent is a fixture member and outlives the local recorder, so the handler is taken off
  // before the recorder goes. It is identified by its object and method together.
  parent.RemoveEventHandler(DeleteItemEvent, &recorder,
                            W_EVENT_HANDLER(&ctltest::Recorder::Handle));
}
