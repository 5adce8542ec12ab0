// Forms: window ids from 1000, controls, the menu bar and its commands, hint text in the status
// bar, accelerators translated by the form's filter, closing, tracking sizes and state.
#include <gtest/gtest.h>
#include <vexmol/waccel.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wstatusbar.hpp>
#include <vexmol/wthread.hpp>
#include <vexmol/wwinevent.hpp>

#include <commctrl.h>

#include <string>

#include "vxrect.hpp"

namespace {

using vxtest::Point;
using vxtest::Rect;

// Receives events of menu items and forms.
struct Sink : WObject {
  // Set by a test before any select event can arrive, since OnSelect uses it without a check.
  // Tests that only count clicks or closes leave it null.
  WForm* form = nullptr;
  int clicks = 0;
  int closes = 0;
  // Becomes the return value of OnClose: true marks the close as handled and the window stays,
  // false lets the form destroy it.
  bool keepOpen = false;
  // Hands the item's hint to the form instead of writing to the status bar, so a test that reads
  // the bar covers the form's own path from hint to bar.
  WBool OnSelect(WMenuItem* item, WEventData*) {
    form->SetHintText(item->GetHintText());
    return true;
  }
  WBool OnClick(WMenuItem*, WEventData*) {
    ++clicks;
    return true;
  }
  WBool OnClose(WForm*, WEventData*) {
    ++closes;
    return keepOpen;
  }
};

std::string StatusText(WStatusBar* bar) {
  char text[256] = {};
  // SB_GETTEXTA carries no buffer size, so the text of part 0 must stay below 256 characters. The
  // zeroed buffer yields an empty string when nothing is written.
  SendMessageA(bar->GetHandle(), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  return text;
}

}  // namespace

TEST(Form, WindowIdsStartAt1000AndSkipTakenIds) {
  // Ids can be handed out before a window exists; the count belongs to the object and moves on
  // with each call.
  WForm unmade;
  EXPECT_EQ(unmade.AssignWindowID(), 1000u);
  EXPECT_EQ(unmade.AssignWindowID(), 1001u);

  WForm form;
  ASSERT_TRUE(form.Create(nullptr, Rect(10, 10, 300, 200), "Ids"));
  // The form has no id of its own.
  EXPECT_EQ(form.GetWindowID(), 0u);
  // A nonzero id is refused and zero is accepted, and neither call changes what the form reports.
  EXPECT_FALSE(form.SetWindowID(5));
  EXPECT_TRUE(form.SetWindowID(0));
  EXPECT_EQ(form.GetWindowID(), 0u);
  EXPECT_EQ(GetDlgCtrlID(form.GetHandle()), 0);

  // Children holding 1000 and 1001 are stepped over.
  for (int id : {1000, 1001})
    ASSERT_NE(CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, form.GetHandle(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr),
              nullptr);
  // The two statics were made with the plain API, so the form can learn of their ids only from its
  // real child windows. 1000 and 1001 are taken, which gives 1002, and the next call goes on from
  // there to 1003.
  EXPECT_EQ(form.AssignWindowID(), 1002u);
  EXPECT_EQ(form.AssignWindowID(), 1003u);
}

TEST(Form, ControlsJoinTheListAndTakeIdsOfTheForm) {
  WForm form;
  EXPECT_EQ(form.GetControlCount(), 0);
  EXPECT_EQ(form.GetControl(0), nullptr);
  ASSERT_TRUE(form.Create(nullptr, Rect(10, 10, 300, 200), "Controls"));
  ASSERT_TRUE(form.CreateStatusBar());
  WStatusBar* bar = form.GetStatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(form.CreateStatusBar());  // a second call makes nothing
  EXPECT_EQ(form.GetStatusBar(), bar);

  ASSERT_EQ(form.GetControlCount(), 1);
  EXPECT_EQ(form.GetControl(0), static_cast<WControl*>(bar));
  // With one control, only index 0 is valid; -1 and 1 are the nearest wrong ones on either side
  // and give null.
  EXPECT_EQ(form.GetControl(-1), nullptr);
  EXPECT_EQ(form.GetControl(1), nullptr);
  // The id is read from the window itself, then looked up again through the form, which shows that
  // the bar is a direct child under that id.
  int id = GetDlgCtrlID(bar->GetHandle());
  EXPECT_GE(id, 1000);
  EXPECT_EQ(GetDlgItem(form.GetHandle(), id), bar->GetHandle());

  // The window's end releases controls and the status bar; the object can be made again.
  EXPECT_TRUE(form.Destroy());
  EXPECT_EQ(form.GetControlCount(), 0);
  EXPECT_EQ(form.GetStatusBar(), nullptr);
}

TEST(Form, MenuHintReachesTheStatusBarFromASelectHandler) {
  WForm form;
  Sink sink;
  sink.form = &form;
  ASSERT_TRUE(form.Create(nullptr, Rect(10, 10, 400, 300), "Hints"));
  ASSERT_TRUE(form.CreateStatusBar());

  // Declared after the form and so destroyed before it, which is why the test takes the bar off
  // the form with ClearMenu while both still exist.
  WMenu bar(true, nullptr);
  WPopupMenu* file = bar.AddPopup(new WPopupMenu("&File"));
  ASSERT_NE(file, nullptr);
  WMenuItem* open = file->AddItem(new WMenuItem(300, "&Open", "Opens a document"));
  WMenuItem* save = file->AddItem(new WMenuItem(301, "&Save", "Saves the document"));
  ASSERT_TRUE(open && save);
  // Both items share one sink; the handler tells them apart by the item it is passed.
  for (WMenuItem* item : {open, save})
    item->SetEventHandler(SelectEvent, &sink, W_EVENT_HANDLER(&Sink::OnSelect));
  ASSERT_TRUE(form.SetMenu(&bar));
  EXPECT_EQ(GetMenu(form.GetHandle()), bar.GetHandle());
  EXPECT_EQ(form.GetMenu(), &bar);

  struct Case {
    WUShort id;
    const char* hint;
  } cases[] = {{300, "Opens a document"}, {301, "Saves the document"}};
  for (const Case& c : cases) {
    // The low word is the item id and the high word the flags. MF_STRING is 0, so MF_POPUP is not
    // set and 300 is read as a command id, not as the position of a submenu.
    SendMessageA(form.GetHandle(), WM_MENUSELECT, MAKEWPARAM(c.id, MF_STRING),
                 reinterpret_cast<LPARAM>(file->GetHandle()));
    EXPECT_EQ(StatusText(form.GetStatusBar()), c.hint);
    EXPECT_STREQ(form.GetHintText().GetAnsiText(), c.hint);
  }
  // A closed menu selects nothing and leaves the text.
  SendMessageA(form.GetHandle(), WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  // Flags of 0xFFFF with a null menu are how Windows reports a closed menu. The text expected is
  // the one from the last pass of the loop, item 301.
  EXPECT_EQ(StatusText(form.GetStatusBar()), "Saves the document");

  // The form lets go of the menu bar; the object stays with its owner.
  EXPECT_EQ(form.ClearMenu(), &bar);
  EXPECT_EQ(GetMenu(form.GetHandle()), nullptr);
  EXPECT_EQ(form.GetMenu(), nullptr);
}

TEST(Form, MenuCommandsClickTheItemAndAStoredMenuIsAttachedAtCreation) {
  WForm form;
  Sink sink;
  WMenu bar(true, nullptr);
  WPopupMenu* file = bar.AddPopup(new WPopupMenu("&File"));
  WMenuItem* item = file->AddItem(new WMenuItem(320, "&Run", nullptr));
  item->SetEventHandler(ClickEvent, &sink, W_EVENT_HANDLER(&Sink::OnClick));
  EXPECT_TRUE(form.SetMenu(&bar));  // no window yet: stored
  // Null drops the stored menu again, so the bar found after Create comes from the last of the
  // three calls.
  EXPECT_TRUE(form.SetMenu(nullptr));
  EXPECT_TRUE(form.SetMenu(&bar));
  ASSERT_TRUE(form.Create(nullptr, Rect(10, 10, 300, 200), "Commands"));
  EXPECT_EQ(GetMenu(form.GetHandle()), bar.GetHandle());

  SendMessageA(form.GetHandle(), WM_COMMAND, MAKEWPARAM(320, 0), 0);  // from the menu
  SendMessageA(form.GetHandle(), WM_COMMAND, MAKEWPARAM(320, 1), 0);  // from an accelerator
  SendMessageA(form.GetHandle(), WM_COMMAND, MAKEWPARAM(321, 0), 0);  // no such item
  // The high word 0 or 1 makes no difference to the click, so both commands for 320 count; 321
  // matches no item and adds nothing.
  EXPECT_EQ(sink.clicks, 2);
  EXPECT_TRUE(form.ClearMenu() == &bar);
}

TEST(Form, AcceleratorsAreTranslatedByTheFormsFilter) {
  WForm form;
  Sink sink;
  ASSERT_TRUE(form.Create(nullptr, Rect(10, 10, 300, 200), "Keys"));
  ASSERT_TRUE(form.CreateStatusBar());
  WMenu bar(true, nullptr);
  WPopupMenu* file = bar.AddPopup(new WPopupMenu("&File"));
  WMenuItem* item = file->AddItem(new WMenuItem(330, "&Refresh", nullptr));
  item->SetEventHandler(ClickEvent, &sink, W_EVENT_HANDLER(&Sink::OnClick));
  ASSERT_TRUE(form.SetMenu(&bar));

  EXPECT_EQ(form.GetAcceleratorTable().GetHandle(), nullptr);
  WAcceleratorTable table;
  // 330 is also the id of the Refresh item, so a translated F5 ends in that item's click handler.
  ASSERT_TRUE(table.Add(0, VK_F5, 330, false));
  EXPECT_TRUE(form.SetAcceleratorTable(table));
  EXPECT_EQ(form.GetAcceleratorTable().GetHandle(), table.GetHandle());

  // Offered on the way up the parent chain: a key in the status bar reaches the form.
  for (HWND target : {form.GetHandle(), form.GetStatusBar()->GetHandle()}) {
    WMessage key(target, WM_KEYDOWN, VK_F5, 0x003F0001);
    // The filter is called directly, without a message loop. It takes the message by reference,
    // because swallowing a key means setting its message number to 0.
    EXPECT_TRUE(WCurrentThread::CallFilter(key));
    EXPECT_EQ(key.message, 0u);  // swallowed
  }
  EXPECT_EQ(sink.clicks, 2);

  WMessage other(form.GetHandle(), WM_KEYDOWN, VK_F6, 0x00400001);
  // F6 is not in the table, so the filter answers false and leaves the message whole for normal
  // dispatch.
  EXPECT_FALSE(WCurrentThread::CallFilter(other));
  EXPECT_EQ(other.message, static_cast<WUInt>(WM_KEYDOWN));
  EXPECT_EQ(sink.clicks, 2);
  form.ClearMenu();
}

TEST(Form, CloseDestroysTheWindowUnlessAHandlerKeepsIt) {
  for (bool keep : {true, false}) {
    WForm form;
    Sink sink;
    sink.keepOpen = keep;
    ASSERT_TRUE(form.Create(nullptr, Rect(10, 10, 200, 100), "Close"));
    form.SetEventHandler(CloseEvent, &sink, W_EVENT_HANDLER(&Sink::OnClose));
    // Kept before closing, because the form may no longer know its handle afterwards.
    HWND handle = form.GetHandle();
    LRESULT answer = SendMessageA(handle, WM_CLOSE, 0, 0);
    EXPECT_EQ(sink.closes, 1);
    // The answer is 0 whether or not the window survives, so only IsWindow can tell the two cases
    // apart.
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(IsWindow(handle) != FALSE, keep) << "keep=" << keep;
  }
}

TEST(Form, TrackingSizesTakeTheSystemsFirstAnswerAsDefaults) {
  WForm form;
  // -1 marks a point that nobody has set yet.
  EXPECT_EQ(form.GetMinimumTrackingSize().x, -1);
  EXPECT_EQ(form.GetMaximizedSize().y, -1);
  ASSERT_TRUE(form.Create(nullptr, Rect(10, 10, 300, 200), "Sizes"));
  EXPECT_TRUE(form.SetMinimumTrackingSize(Point(200, 100)));

  // Plays the system's part: each field gets its own value from base + 1 to base + 8, so a field
  // the form replaced stands out in the returned record. With base 10 the minimum tracking size
  // goes in as 15, 16 and comes back as 200, 100.
  auto ask = [&](LONG base) {
    MINMAXINFO info = {};
    info.ptMaxSize = {base + 1, base + 2};
    info.ptMaxPosition = {base + 3, base + 4};
    info.ptMinTrackSize = {base + 5, base + 6};
    info.ptMaxTrackSize = {base + 7, base + 8};
    EXPECT_EQ(SendMessageA(form.GetHandle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)),
              0);
    return info;
  };
  // Points still at -1 take what the system put in the record; set points are reported.
  MINMAXINFO first = ask(form.GetMaximizedSize().x == -1 ? 10 : 0);
  WPoint maxSize = form.GetMaximizedSize();
  EXPECT_NE(maxSize.x, -1);
  EXPECT_EQ(first.ptMinTrackSize.x, 200);
  EXPECT_EQ(first.ptMinTrackSize.y, 100);
  EXPECT_EQ(first.ptMaxSize.x, maxSize.x);
  // Later answers of the system no longer change them: the first became the form's own.
  MINMAXINFO second = ask(500);
  // Base 500 offers 501 here and 508 for the tracking height; getting the earlier values back
  // shows that the form overwrote the record.
  EXPECT_EQ(second.ptMaxSize.x, maxSize.x);
  EXPECT_EQ(second.ptMaxTrackSize.y, form.GetMaximumTrackingSize().y);
  EXPECT_NE(second.ptMaxTrackSize.y, 508);
  EXPECT_EQ(second.ptMinTrackSize.x, 200);

  // A form that has not answered yet takes what the record holds.
  WForm fresh;
  // This form gets no window, so no earlier message can have filled its points. The position is
  // the only one set beforehand.
  fresh.SetMaximizedPosition(Point(30, 40));
  WLong result = 0;
  MINMAXINFO record = {};
  record.ptMaxSize = {11, 12};
  record.ptMaxPosition = {13, 14};
  record.ptMinTrackSize = {15, 16};
  record.ptMaxTrackSize = {17, 18};
  EXPECT_TRUE(fresh.ProcessMessage(
      WMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<unsigned long>(&record)), result));
  // Unset points are copied from the record, here 11 and 18, while the set position goes the other
  // way and replaces 13, 14 with 30, 40.
  EXPECT_EQ(fresh.GetMaximizedSize().x, 11);
  EXPECT_EQ(fresh.GetMaximumTrackingSize().y, 18);
  EXPECT_EQ(record.ptMaxPosition.x, 30);
  EXPECT_EQ(record.ptMaxPosition.y, 40);
}

TEST(Form, StateShowAndActivation) {
  WForm form;
  EXPECT_FALSE(form.Activate());
  EXPECT_FALSE(form.GetActive());
  ASSERT_TRUE(form.Create(nullptr, Rect(10, 10, 300, 200), "State"));
  EXPECT_EQ(form.GetWindowState(), WWSNormal);
  // A cast gets any number past the compiler, so the form has to check the value itself and
  // refuses it.
  EXPECT_FALSE(form.SetWindowState(static_cast<WWindowState>(3)));
  EXPECT_FALSE(form.Show(static_cast<WShowStyle>(5)));
  form.SetWindowState(WWSMinimized);
  EXPECT_EQ(form.GetWindowState(), WWSMinimized);
  form.SetWindowState(WWSNormal);
  EXPECT_EQ(form.GetWindowState(), WWSNormal);
  // True reports success, unlike ShowWindow, which returns the earlier visibility and would give
  // zero when showing a hidden window.
  EXPECT_TRUE(form.Show(WSSHide));
  EXPECT_FALSE(IsWindowVisible(form.GetHandle()));
  EXPECT_TRUE(form.Show(WSSShow));
  EXPECT_TRUE(IsWindowVisible(form.GetHandle()));
  EXPECT_TRUE(form.Activate());
  EXPECT_TRUE(form.GetActive());
  EXPECT_EQ(form.GetDefaultStyle(), 0x10CF0000UL);
}

TEST(Form, SystemMenuWrapperAndHelpFile) {
  WForm form;
  EXPECT_EQ(form.GetSystemMenu(), nullptr);  // no window
  ASSERT_TRUE(form.Create(nullptr, Rect(10, 10, 300, 200), "System"));
  WSystemMenu* wrapper = form.GetSystemMenu();
  ASSERT_NE(wrapper, nullptr);
  // A second call returns the same wrapper object, not a new one.
  EXPECT_EQ(form.GetSystemMenu(), wrapper);
  // FALSE asks for the window's current system menu; TRUE would reset it instead.
  EXPECT_EQ(wrapper->GetHandle(), GetSystemMenu(form.GetHandle(), FALSE));
  EXPECT_TRUE(form.ResetSystemMenu());

  EXPECT_TRUE(form.GetHelpFile().GetNull());
  EXPECT_TRUE(form.SetHelpFile(WString("form.hlp")));
  EXPECT_STREQ(form.GetHelpFile().GetAnsiText(), "form.hlp");
}
