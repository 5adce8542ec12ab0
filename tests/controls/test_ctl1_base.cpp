// The control base: exports, dialog items taken over as controls, the colours a control gives
// its own child windows, input redirection, the dialog group walk, styles and DDx flags.
#include <gtest/gtest.h>
#include <vexmol/wbutton.hpp>
#include <vexmol/wcheckbox.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wlabel.hpp>
#include <vexmol/wresid.hpp>

#include "ctl1test.hpp"

using ctltest::MakeTopLevel;
using ctltest::Recorder;
using ctltest::Rect;

using ItemsDialog = ctl1test::ItemsDialogTest;

namespace {

// A control that points its DDx-modified flag at a flag of its own.
class FlaggedButton : public WCommandButton {
 public:
  // A separate call, so that the same object can be tried first with the pointer its constructor
  // left and then with a real target. The pointer leads into the object itself and stays good as
  // long as the button lives.
  void Bind() { _ddxModified = &modified; }
  WBool modified = false;
};

}  // namespace

TEST(ControlExports, TheControlClassesExportTheirMembers) {
  // GetModuleHandleA finds only a module already loaded into the process and adds no reference, so
  // there is nothing to free afterwards.
  HMODULE library = GetModuleHandleA("VXMKORD7.dll");
  ASSERT_NE(library, nullptr);
  // The names are in the mangled form of the Itanium C++ ABI, where each number gives the length
  // of the name behind it. The first one reads WControl::ProcessCommand(unsigned, unsigned, long,
  // long&). Parameter types are part of the name, so a changed signature makes the lookup fail
  // just as a missing member does.
  const char* names[] = {"_ZN8WControl14ProcessCommandEjjlRl",
                         "_ZN14WCommandButton14ProcessCommandEjjlRl",
                         "_ZN7WButton14ProcessCommandEjjlRl",
                         "_ZN8WControl18RedirectChildInputEv",
                         "_ZN8WControl10LoadWindowEP7WWindowRK11WResourceIDPK7WModule",
                         "_ZN9WCheckBox7ClassIDEv",
                         "_ZN13WOptionButton7ClassIDEv",
                         "_ZN7WStatic7ClassIDEv",
                         "_ZN6WLabel7ClassIDEv",
                         "_ZN6WFrame7ClassIDEv",
                         "_ZN9WGroupBox7ClassIDEv",
                         "_ZN14WPictureButton7ClassIDEv",
                         "_ZN11WPictureBox7ClassIDEv",
                         "_ZN8WTextBox7ClassIDEv",
                         "_ZN12WRichTextBox7ClassIDEv",
                         "_ZN7WHotKey7ClassIDEv",
                         "_ZN12WProgressBar7ClassIDEv"};
  for (const char* name : names) EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
}

TEST(ControlExports, ThePushButtonAndTheControlHaveTheirOwnCommandRoutine) {
  // Each class answers its notifications with a routine of its own, not one inherited.
  HMODULE library = GetModuleHandleA("VXMKORD7.dll");
  FARPROC control = GetProcAddress(library, "_ZN8WControl14ProcessCommandEjjlRl");
  FARPROC window = GetProcAddress(library, "_ZN7WWindow14ProcessCommandEjjlRl");
  FARPROC push = GetProcAddress(library, "_ZN14WCommandButton14ProcessCommandEjjlRl");
  FARPROC button = GetProcAddress(library, "_ZN7WButton14ProcessCommandEjjlRl");
  // All four must be found before they are compared. A missing export is null and would count as
  // different from one that was found.
  ASSERT_TRUE(control && window && push && button);
  EXPECT_NE(control, window);
  EXPECT_NE(push, button);
}

TEST_F(ItemsDialog, LoadWindowTakesOverTheItemAndRaisesCreateEvent) {
  WCheckBox also;
  Recorder events;
  // Listening starts before LoadWindow because CreateEvent is raised during that call; a later
  // listener would miss it.
  events.Listen(also, CreateEvent);
  events.Listen(also, ClickEvent, Recorder::Answer(true));
  HWND item = GetDlgItem(box, 1023);
  ASSERT_TRUE(also.LoadWindow(&dialog, WResourceID(1023), nullptr));
  EXPECT_EQ(also.GetHandle(), item);
  EXPECT_EQ(WWindow::FindWindowA(item), &also);
  EXPECT_EQ(also.GetWindowID(), 1023u);
  EXPECT_EQ(events.Count(CreateEvent), 1);
  EXPECT_EQ(dialog.GetControlCount(), 1);
  EXPECT_EQ(dialog.GetControl(0), &also);
  // The item's notifications now reach the object.
  SendMessageA(item, BM_CLICK, 0, 0);
  // BM_CLICK makes the button notify its parent, so the count shows that the dialog passed the
  // notification on to the object. The check is set even though the listener answers true.
  EXPECT_EQ(events.Count(ClickEvent), 1);
  EXPECT_TRUE(also.GetChecked());
}

TEST_F(ItemsDialog, LoadWindowFailuresLeaveNoWindowAndRaiseNothing) {
  WWindow windowless;
  // The cases are an id the dialog does not have, no parent at all, and a parent object without a
  // window. The flag parentKept decides only whether the id is compared; GetParent must give back
  // the passed pointer in all three, null included.
  struct Case {
    WWindow* parent;
    int id;
    bool parentKept;
  } cases[] = {{&dialog, 1999, true}, {nullptr, 1023, false}, {&windowless, 1023, true}};
  for (const Case& c : cases) {
    // A new label for each case, so that no parent or id of the case before can satisfy the
    // checks.
    WLabel label;
    Recorder events;
    events.Listen(label, CreateEvent);
    EXPECT_FALSE(label.LoadWindow(c.parent, WResourceID(c.id), nullptr)) << c.id;
    EXPECT_EQ(label.GetHandle(), nullptr);
    EXPECT_EQ(events.Count(CreateEvent), 0);
    EXPECT_EQ(label.GetParent(), c.parent);
    if (c.parentKept) EXPECT_EQ(label.GetWindowID(), static_cast<WUInt>(c.id));
  }
}

TEST(ControlColors, ChildWindowsOfAControlTakeItsColours) {
  WForm form;
  ASSERT_TRUE(MakeTopLevel(form));
  WColor red;
  red.SetRGB(RGB(200, 0, 0));
  // Only the form gets this red. The group sets no colour, so a red answer from it must have come
  // from its parent.
  form.SetBackColor(red);
  WGroupBox group;
  ASSERT_TRUE(group.Create(&form, Rect(10, 10, 200, 120), "group"));
  // A child without a library object takes the control's colours (the form's, through -2).
  HWND plain = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 20, 60, 30,
                               group.GetHandle(), nullptr, nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  // A child with one answers with its own.
  WLabel label;
  WColor blue;
  blue.SetRGB(RGB(0, 0, 210));
  ASSERT_TRUE(label.Create(&group, Rect(100, 20, 60, 30), ""));
  label.SetBackColor(blue);

  HDC dc = GetDC(plain);
  // The value matches neither expected colour. If the message left the device context alone, the
  // check below would read RGB(1, 2, 3) and fail.
  SetBkColor(dc, RGB(1, 2, 3));
  // This is the message a static control sends its parent before it paints: the device context in
  // wParam, the child in lParam, and a background brush as the answer.
  LRESULT brush = SendMessageA(group.GetHandle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                               reinterpret_cast<LPARAM>(plain));
  EXPECT_NE(brush, 0);
  EXPECT_EQ(GetBkColor(dc), RGB(200, 0, 0));
  // A scroll bar's colour message gets only the default answer.
  SetBkColor(dc, RGB(1, 2, 3));
  // The default procedure is asked first to get a brush and a background colour to compare with.
  // The colour is then set back to the marker, so that what this call left behind cannot pass for
  // the control's own answer.
  LRESULT standard = DefWindowProcA(group.GetHandle(), WM_CTLCOLORSCROLLBAR,
                                    reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(plain));
  COLORREF standardBack = GetBkColor(dc);
  SetBkColor(dc, RGB(1, 2, 3));
  EXPECT_EQ(SendMessageA(group.GetHandle(), WM_CTLCOLORSCROLLBAR, reinterpret_cast<WPARAM>(dc),
                         reinterpret_cast<LPARAM>(plain)),
            standard);
  EXPECT_EQ(GetBkColor(dc), standardBack);
  // The device context is still that of the plain child, but lParam now names the label. The blue
  // answer shows that the colour goes by the window in lParam.
  SendMessageA(group.GetHandle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(label.GetHandle()));
  EXPECT_EQ(GetBkColor(dc), RGB(0, 0, 210));
  ReleaseDC(plain, dc);

  // The road as painted: each child's background in its colour.
  ShowWindow(form.GetHandle(), SW_SHOWNOACTIVATE);
  ctl1test::Repaint(form.GetHandle());
  // Both children are 60 by 30 with empty text, so the point (30, 15) is in the middle and shows
  // background only.
  ctl1test::Pixels plainPixels(plain), labelPixels(label.GetHandle());
  EXPECT_EQ(plainPixels.At(30, 15), RGB(200, 0, 0));
  EXPECT_EQ(labelPixels.At(30, 15), RGB(0, 0, 210));
}

TEST(ControlRedirect, ChildInputArrivesAtTheControl) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WGroupBox group;
  ASSERT_TRUE(group.Create(&parent, Rect(10, 10, 200, 120), "group"));
  Recorder events;
  WPoint down;
  events.Listen(group, KeyDownEvent, Recorder::Answer(true));
  events.Listen(group, LeftButtonDownEvent, [&](WEventData* data) {
    down.x = static_cast<WMouseEventData*>(data)->x;
    return true;
  });
  HWND child = CreateWindowExA(0, "EDIT", "inner", WS_CHILD | WS_VISIBLE, 10, 20, 80, 20,
                               group.GetHandle(), nullptr, nullptr, nullptr);
  // The procedure is read before the redirection, which replaces it; afterwards the window no
  // longer reports it.
  WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongA(child, GWL_WNDPROC));
  EXPECT_TRUE(group.RedirectChildInput());
  EXPECT_TRUE(group.RedirectChildInput());  // a second call wraps nothing twice
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(child, GWL_WNDPROC)),
            &WControl::ChildInputProc);
  // The child's former procedure is kept in a window property. Had the second call wrapped the
  // child again, the property would hold ChildInputProc itself and this comparison would fail.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetPropA(child, "VexmolChildAttach")), original);
  // HTTRANSPARENT tells the system to look for another window under the pointer. The input
  // messages below are therefore sent straight to the child instead of coming from a real mouse.
  EXPECT_EQ(SendMessageA(child, WM_NCHITTEST, 0, MAKELPARAM(40, 40)), HTTRANSPARENT);
  EXPECT_EQ(SendMessageA(group.GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(40, 40)), HTTRANSPARENT);

  SendMessageA(child, WM_KEYDOWN, 'A', 0);
  SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 3));
  EXPECT_EQ(events.Count(KeyDownEvent), 1);
  EXPECT_EQ(events.Count(LeftButtonDownEvent), 1);
  // The child lies at x = 10 in the group, so a position converted to the group's coordinates
  // would be 10 + 7 = 17.
  EXPECT_EQ(down.x, 7);  // in the child's own client coordinates
  // Everything else still reaches the child's own procedure.
  EXPECT_EQ(ctltest::WindowText(child), "inner");
  // The control goes on working through the library's procedure.
  EXPECT_TRUE(group.SetText("renamed"));
  EXPECT_EQ(ctltest::WindowText(group.GetHandle()), "renamed");
}

TEST_F(ItemsDialog, NextControlInGroupIsThePreviousMember) {
  WOptionButton one, two, three;
  WCheckBox also;
  WLabel label;
  ASSERT_TRUE(one.LoadWindow(&dialog, WResourceID(1020), nullptr));
  ASSERT_TRUE(two.LoadWindow(&dialog, WResourceID(1021), nullptr));
  ASSERT_TRUE(three.LoadWindow(&dialog, WResourceID(1022), nullptr));
  // The check box is loaded too because the walk wraps from the first option button to item 1023.
  // Without an object for that item the walk would have no control to return.
  ASSERT_TRUE(also.LoadWindow(&dialog, WResourceID(1023), nullptr));
  ASSERT_TRUE(label.LoadWindow(&dialog, WResourceID(1030), nullptr));
  EXPECT_EQ(three.GetNextControlInGroup(), &two);
  EXPECT_EQ(two.GetNextControlInGroup(), &one);
  EXPECT_EQ(one.GetNextControlInGroup(), &also);  // wraps from the first to the last
  // The label's group ends with items that have no control object.
  EXPECT_EQ(label.GetNextControlInGroup(), nullptr);
  // A control on a plain window has no group.
  WWindow plain;
  // The parent is a plain WWindow. Two option buttons side by side on it still do not form a
  // group.
  ASSERT_TRUE(MakeTopLevel(plain));
  WOptionButton a, b;
  ASSERT_TRUE(a.Create(&plain, Rect(0, 0, 50, 20), "a"));
  ASSERT_TRUE(b.Create(&plain, Rect(0, 30, 50, 20), "b"));
  EXPECT_EQ(b.GetNextControlInGroup(), nullptr);
}

TEST(ControlStyles, TabStopAndGroupBeforeAndAfterTheWindowExists) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WCommandButton button;
  EXPECT_FALSE(button.GetTabStop());
  // There is no window yet, so the setters can only keep the styles in the object. Create must
  // then apply them, which is why the style is read from the real window below.
  EXPECT_TRUE(button.SetTabStop(true));
  EXPECT_TRUE(button.SetTabGroup(true));
  ASSERT_TRUE(button.Create(&parent, Rect(0, 0, 60, 20), "b"));
  LONG style = GetWindowLongA(button.GetHandle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_TABSTOP);
  EXPECT_TRUE(style & WS_GROUP);
  // With a window present the change has to reach it at once. Clearing the tab stop must leave the
  // group bit, which is checked last.
  EXPECT_TRUE(button.SetTabStop(false));
  EXPECT_FALSE(GetWindowLongA(button.GetHandle(), GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(button.GetTabStop());
  EXPECT_TRUE(button.GetTabGroup());
}

TEST(ControlIdentity, EqualityIsTheWindowId) {
  WCommandButton a;
  WLabel b;
  a.SetWindowID(1500);
  b.SetWindowID(1500);
  // The operator is called by name with a WControl reference, since the two objects are of
  // different classes. Neither has a window, so the ids set on the objects are all there is to
  // compare.
  EXPECT_EQ(a.operator==(static_cast<const WControl&>(b)), 1);
  b.SetWindowID(1501);
  EXPECT_EQ(a.operator==(static_cast<const WControl&>(b)), 0);
}

TEST(ControlDDx, TheModifiedFlagIsWrittenOnlyThroughABoundPointer) {
  FlaggedButton button;
  // Before Bind the setter answers false and the getter reports false, so the unbound case can be
  // told from a successful write.
  EXPECT_FALSE(button.SetDDxModified(true));
  EXPECT_FALSE(button.GetDDxModified());
  button.Bind();
  EXPECT_TRUE(button.SetDDxModified(true));
  EXPECT_TRUE(button.modified);
  EXPECT_TRUE(button.GetDDxModified());
}

TEST(ControlLifecycle, ADestroyedWindowLeavesTheFormListAndMayBeMadeAgain) {
  WForm form;
  ASSERT_TRUE(MakeTopLevel(form));
  WLabel label;
  ASSERT_TRUE(label.Create(&form, Rect(0, 0, 60, 20), "x"));
  EXPECT_EQ(form.GetControlCount(), 1);
  // The same object is used again after Destroy. The count goes 1, 0, 1, so the form neither keeps
  // a stale entry nor misses the second window.
  EXPECT_TRUE(label.Destroy());
  EXPECT_EQ(form.GetControlCount(), 0);
  ASSERT_TRUE(label.Create(&form, Rect(0, 0, 60, 20), "x"));
  EXPECT_EQ(form.GetControlCount(), 1);
}
