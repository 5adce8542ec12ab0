// Modeless dialogs: resources and in-memory templates, binding and data exchange, OK and
// Cancel routing, closing, and the conversion of extended templates.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <vexmol/wbutton.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wmemory.hpp>

#include "test_dialog_support.hpp"

using dlgtest::BoundEdit;
using dlgtest::Recorder;

namespace {

// The tests rely on this template holding edits 101 and 106, the IDOK and IDCANCEL buttons and a
// button 120; changing those ids in the resource breaks them.
const char kDialog[] = "VXTEST_DIALOG";

// The dialog outlives its controls: they leave its control list when destroyed.
struct Loaded {
  // Members are destroyed in reverse order of declaration, so the dialog has to stay first. The
  // strings likewise come before the edits, which are given their addresses.
  WModelessDialog dialog;
  std::string first = "alpha";
  std::string second = "beta";
  BoundEdit edit1{&first};
  BoundEdit edit2{&second};
  Loaded() {
    // The window id is what ties an object to a control of the template: after a load, edit1 holds
    // the handle of control 101 and edit2 that of 106.
    edit1.SetWindowID(101);
    edit2.SetWindowID(106);
    edit1.SetParent(&dialog);
    edit2.SetParent(&dialog);
  }
};

// SendMessageA returns once the click has been handled, but messages posted along the way are
// still queued. The condition is never true, so the pump runs out its limit and handles them
// before the caller checks anything.
void ClickAndPump(HWND dialog, int id) {
  SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
  vxtest::PumpUntil([] { return false; }, 50);
}

}  // namespace

TEST(WModelessDialogTest, LoadBindsControlsAndRunsDDxInOnce) {
  vxtest::ExpectDialogs expect;
  Loaded d;
  Recorder events;
  // Copied out inside the handler, because the event data is looked at while the event is running.
  // The handler returns false so that it observes the event without taking it.
  bool createdAsDialog = false;
  events.Listen(d.dialog, CreateEvent, [&](WEventData* data) {
    createdAsDialog = static_cast<WCreateEventData*>(data)->dialog;
    return false;
  });
  ASSERT_TRUE(d.dialog.LoadWindow(nullptr, kDialog, nullptr));
  HWND window = d.dialog.GetHandle();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(WGetWindow(window), &d.dialog);
  EXPECT_EQ(d.edit1.GetHandle(), GetDlgItem(window, 101));
  EXPECT_EQ(d.edit2.GetHandle(), GetDlgItem(window, 106));
  // The counts catch a second exchange, which the texts cannot show: writing "alpha" twice looks
  // the same as writing it once.
  EXPECT_EQ(d.edit1.ins, 1);
  EXPECT_EQ(d.edit2.ins, 1);
  EXPECT_EQ(dlgtest::TextOf(GetDlgItem(window, 101)), "alpha");
  EXPECT_EQ(dlgtest::TextOf(GetDlgItem(window, 106)), "beta");
  EXPECT_EQ(events.Count(CreateEvent), 1);
  EXPECT_TRUE(createdAsDialog);
  // The dialog procedure is the library's, and an attach to it does not subclass again.
  EXPECT_EQ(reinterpret_cast<void*>(GetWindowLongA(window, DWL_DLGPROC)),
            reinterpret_cast<void*>(&WModelessDialog::DialogProc));
  EXPECT_EQ(d.dialog.GetDefaultStyle(), 0x90CA0000UL);
  EXPECT_EQ(d.dialog.GetControlCount(), 2);
  // With two controls the valid indexes are 0 and 1, so 2 and -1 probe just past both ends and
  // must give null.
  EXPECT_EQ(d.dialog.GetControl(2), nullptr);
  EXPECT_EQ(d.dialog.GetControl(-1), nullptr);
}

TEST(WModelessDialogTest, InitializeHandlerAnsweringZeroSkipsDataExchange) {
  vxtest::ExpectDialogs expect;
  Loaded d;
  Recorder events;
  events.Listen(d.dialog, InitializeEvent, [](WEventData* data) {
    // The result comes in as 1, so the exchange is on by default. The handler has to write 0 to
    // turn it off, and returns true to take the event.
    EXPECT_EQ(data->result, 1);
    data->result = 0;
    return true;
  });
  ASSERT_TRUE(d.dialog.LoadWindow(nullptr, kDialog, nullptr));
  EXPECT_EQ(events.Count(InitializeEvent), 1);
  EXPECT_EQ(d.edit1.ins, 0);
  // The bound string is "alpha", so an empty edit box proves that no text was moved in.
  EXPECT_EQ(dlgtest::TextOf(d.edit1.GetHandle()), "");
}

TEST(WModelessDialogTest, OkWithoutHandlersUpdatesControlsAndStaysOpen) {
  vxtest::ExpectDialogs expect;
  Loaded d;
  ASSERT_TRUE(d.dialog.LoadWindow(nullptr, kDialog, nullptr));
  HWND window = d.dialog.GetHandle();
  // This changes the control alone; d.first stays "alpha" until OK runs the outward exchange.
  SetWindowTextA(d.edit1.GetHandle(), "typed");
  ClickAndPump(window, IDOK);
  EXPECT_EQ(d.edit1.outs, 1);
  EXPECT_EQ(d.edit2.outs, 1);
  EXPECT_EQ(d.first, "typed");
  EXPECT_TRUE(IsWindow(window));
  // Cancel exchanges nothing.
  ClickAndPump(window, IDCANCEL);
  // Still 1 from the OK click above, so Cancel has added nothing.
  EXPECT_EQ(d.edit1.outs, 1);
  EXPECT_TRUE(IsWindow(window));
}

TEST(WModelessDialogTest, OkAndCancelRouting) {
  vxtest::ExpectDialogs expect;
  struct Case {
    const char* name;
    int command;
    bool registerButton;  // the "Other" button registered as OK / Cancel button
    bool buttonTakes;     // its click handler answers true
    bool eventTakes;      // the OKEvent / CancelEvent handler answers true
    // Expected counts for the row. The registered button is asked first, then the dialog's event,
    // and OK exchanges data when neither takes the command. In "ok button declines" the button
    // sees one click and answers false, the event is raised once and taken, and so no exchange
    // follows: 1, 1, 0. Cancel has no exchange at the end of its chain.
    int buttonClicks, events, exchanges;
  };
  const Case cases[] = {
      {"ok event taken", IDOK, false, false, true, 0, 1, 0},
      {"ok button taken", IDOK, true, true, true, 1, 0, 0},
      {"ok button declines", IDOK, true, false, true, 1, 1, 0},
      {"ok nothing takes", IDOK, true, false, false, 1, 1, 1},
      {"cancel event taken", IDCANCEL, false, false, true, 0, 1, 0},
      {"cancel button taken", IDCANCEL, true, true, false, 1, 0, 0},
      {"cancel nothing takes", IDCANCEL, true, false, false, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dialog for each row, so the exchange counters start at zero and no registered button
    // carries over. The button below is declared after it and so is destroyed before it.
    Loaded d;
    WCommandButton other;
    other.SetWindowID(120);
    other.SetParent(&d.dialog);
    ASSERT_TRUE(d.dialog.LoadWindow(nullptr, kDialog, nullptr));
    ASSERT_EQ(other.GetHandle(), GetDlgItem(d.dialog.GetHandle(), 120));
    Recorder buttonEvents, dialogEvents;
    buttonEvents.Listen(other, ClickEvent, [&](WEventData*) { return c.buttonTakes; });
    WEventID eventID = c.command == IDOK ? OKEvent : CancelEvent;
    dialogEvents.Listen(d.dialog, eventID, [&](WEventData*) { return c.eventTakes; });
    if (c.registerButton) {
      if (c.command == IDOK)
        other.SetDefault(true);
      else
        other.SetCancel(true);
    }
    // The click goes to the IDOK or IDCANCEL control, while the recorder listens on button 120. A
    // counted click therefore proves that the dialog passed the command on to the registered
    // button.
    ClickAndPump(d.dialog.GetHandle(), c.command);
    EXPECT_EQ(buttonEvents.Count(ClickEvent), c.buttonClicks);
    EXPECT_EQ(dialogEvents.Count(eventID), c.events);
    EXPECT_EQ(d.edit1.outs, c.exchanges);
    EXPECT_TRUE(IsWindow(d.dialog.GetHandle()));
  }
}

TEST(WModelessDialogTest, CommandButtonsRegisterAsOkAndCancel) {
  vxtest::ExpectDialogs expect;
  WModelessDialog dialog;
  WCommandButton a, b;
  a.SetWindowID(IDOK);
  b.SetWindowID(IDCANCEL);
  a.SetParent(&dialog);
  b.SetParent(&dialog);
  ASSERT_TRUE(dialog.LoadWindow(nullptr, kDialog, nullptr));
  // Taking a role registers the button with its parent dialog, which is why SetParent has to come
  // first.
  EXPECT_TRUE(a.SetDefault(true));
  EXPECT_EQ(dialog.GetOKButton(), &a);
  EXPECT_TRUE(b.SetCancel(true));
  EXPECT_EQ(dialog.GetCancelButton(), &b);
  // Taking the cancel role from a button that does not hold it changes nothing.
  EXPECT_TRUE(a.SetCancel(false));
  EXPECT_EQ(dialog.GetCancelButton(), &b);
  EXPECT_TRUE(b.SetCancel(false));
  EXPECT_EQ(dialog.GetCancelButton(), nullptr);
  EXPECT_TRUE(a.SetDefault(false));
  EXPECT_EQ(dialog.GetOKButton(), nullptr);
  // SetOKButton answers the button it replaces: null at first, then b. The second call also leaves
  // the dialog without a pointer to b, which is destroyed before it.
  EXPECT_EQ(dialog.SetOKButton(&b), nullptr);
  EXPECT_EQ(dialog.SetOKButton(nullptr), &b);
}

TEST(WModelessDialogTest, ButtonCallbacksCloseTheDialog) {
  vxtest::ExpectDialogs expect;
  WModelessDialog dialog;
  WCommandButton ok;
  ok.SetWindowID(IDOK);
  ok.SetParent(&dialog);
  ASSERT_TRUE(dialog.LoadWindow(nullptr, kDialog, nullptr));
  // The callback is installed as an ordinary click handler on the button, with the dialog as its
  // target; the button is not registered through SetDefault here.
  ok.SetEventHandler(ClickEvent, &dialog, W_EVENT_HANDLER(&WModelessDialog::OKButtonCallback));
  // Kept in a local because the dialog's own handle is null once it has closed.
  HWND window = dialog.GetHandle();
  ClickAndPump(window, IDOK);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(dialog.GetHandle(), nullptr);
}

TEST(WModelessDialogTest, CloseDismissesAndTheObjectLoadsAgain) {
  vxtest::ExpectDialogs expect;
  Loaded d;
  Recorder events;
  events.Listen(d.dialog, CloseEvent);
  ASSERT_TRUE(d.dialog.LoadWindow(nullptr, kDialog, nullptr));
  HWND first = d.dialog.GetHandle();
  // WM_CLOSE is sent, not posted, so the window is already gone when the call returns and the
  // checks need no pump.
  EXPECT_EQ(SendMessageA(first, WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(events.Count(CloseEvent), 1);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(d.dialog.GetHandle(), nullptr);
  // The map from handles to objects must drop the entry too, or a stale handle would still lead to
  // the dialog object.
  EXPECT_EQ(WGetWindow(first), nullptr);
  // The controls stay with the dialog, unbound, and the next load binds them again.
  EXPECT_EQ(d.dialog.GetControlCount(), 2);
  EXPECT_EQ(d.edit1.GetParent(), &d.dialog);
  EXPECT_EQ(d.edit1.GetHandle(), nullptr);

  ASSERT_TRUE(d.dialog.LoadWindow(nullptr, kDialog, nullptr));
  EXPECT_TRUE(IsWindow(d.dialog.GetHandle()));
  EXPECT_EQ(d.edit1.GetHandle(), GetDlgItem(d.dialog.GetHandle(), 101));
  // The counters live in the edit objects, which survive the close: one exchange from the first
  // load and one from the second make 2.
  EXPECT_EQ(d.edit1.ins, 2);
  EXPECT_EQ(d.edit2.ins, 2);
  // A CloseEvent handler that takes the event keeps the dialog open.
  events.reactions[CloseEvent] = [](WEventData*) { return true; };
  SendMessageA(d.dialog.GetHandle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(d.dialog.GetHandle()));
}

TEST(WModelessDialogTest, DestroyedBySystemDetachesAndDeleteDestroys) {
  vxtest::ExpectDialogs expect;
  // Declared outside the block so that the handle can still be tested after the object is deleted.
  HWND window;
  {
    WModelessDialog* dialog = new WModelessDialog;
    ASSERT_TRUE(dialog->LoadWindow(nullptr, kDialog, nullptr));
    window = dialog->GetHandle();
    // The window is destroyed behind the object's back, so the object has to learn of it from the
    // messages the system sends. If it kept the handle, the next load would start from a dead
    // window.
    DestroyWindow(window);
    EXPECT_EQ(dialog->GetHandle(), nullptr);
    EXPECT_EQ(WGetWindow(window), nullptr);
    ASSERT_TRUE(dialog->LoadWindow(nullptr, kDialog, nullptr));
    window = dialog->GetHandle();
    // Deleted with its window still open, which makes the destructor responsible for destroying
    // it.
    delete dialog;
  }
  EXPECT_FALSE(IsWindow(window));
}

TEST(WModelessDialogTest, MakeWindowBuildsAnEmptyDialogOfThePixelSize) {
  vxtest::ExpectDialogs expect;
  WModelessDialog dialog;
  Recorder events;
  events.Listen(dialog, CreateEvent);
  WRect rectangle;
  rectangle.x = 10;
  rectangle.y = 10;
  rectangle.width = 300;
  rectangle.height = 160;
  ASSERT_TRUE(dialog.Create(nullptr, rectangle, "ignored"));
  HWND window = dialog.GetHandle();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(events.Count(CreateEvent), 1);
  EXPECT_EQ(GetWindow(window, GW_CHILD), nullptr);
  // The system adds WS_CLIPSIBLINGS to every top-level window.
  EXPECT_EQ(static_cast<WStyle>(GetWindowLongA(window, GWL_STYLE)) & ~WS_CLIPSIBLINGS &
                0xFFFF0000UL,
            0x90CA0000UL);
  RECT client;
  GetClientRect(window, &client);
  // Pixels become whole dialog units (truncated), so the size comes back within a unit.
  LONG units = GetDialogBaseUnits();
  // The base units give the average character width in the low word and the height in the high
  // word. A dialog unit is a quarter of the width and an eighth of the height, rounded up here.
  // With a base of 8 by 16 both come to 2 pixels, so a client width from 297 to 300 passes.
  int unitX = (LOWORD(units) + 3) / 4, unitY = (HIWORD(units) + 7) / 8;
  EXPECT_LE(client.right, 300);
  EXPECT_GT(client.right, 300 - 2 * unitX);
  EXPECT_LE(client.bottom, 160);
  EXPECT_GT(client.bottom, 160 - 2 * unitY);
}

TEST(WModelessDialogTest, MissingResourceAssertsAndAnswersFalse) {
  vxtest::ExpectDialogs expect;
  std::string text, detail;
  // The assertion box blocks LoadWindow on this thread, so a second thread must already be waiting
  // to read the box and dismiss it.
  HANDLE answerer = vxtest::StartThread([&]() -> DWORD {
    HWND box = dlgtest::WaitForDialog("Debug Message");
    if (!box) return 1;
    text = dlgtest::TextOf(GetDlgItem(box, 111));
    detail = dlgtest::TextOf(GetDlgItem(box, 112));
    dlgtest::Click(box, 102);
    return 0;
  });
  WModelessDialog dialog;
  Recorder events;
  events.Listen(dialog, CreateEvent);
  // Cleared first, so that a nonzero value afterwards must have been set during the failed load.
  SetLastError(0);
  EXPECT_FALSE(dialog.LoadWindow(nullptr, "VXTEST_NO_SUCH_DIALOG", nullptr));
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_EQ(dialog.GetHandle(), nullptr);
  // CreateEvent is raised even though no window comes of it, so a handler cannot take the event as
  // proof that the window exists.
  EXPECT_EQ(events.Count(CreateEvent), 1);
  // The thread writes to locals of this test through references; they may be read, or go out of
  // scope, once it has ended.
  WaitForSingleObject(answerer, 20000);
  CloseHandle(answerer);
  EXPECT_EQ(text, "hdl != 0");
  EXPECT_EQ(detail, "Dialog creation unsuccessful");
}

// Nobody in this child answers the assertion: the harness's watchdog does, so the call
// returns instead of blocking.
VXTEST_CHILD(dialog_missing_resource) {
  WModelessDialog dialog;
  WBool loaded = dialog.LoadWindow(nullptr, "VXTEST_NO_SUCH_DIALOG", nullptr);
  // The exit code tells the outcomes apart: 1 if the load claimed success, 2 if it failed but left
  // a handle, 40 for the expected clean failure.
  return loaded ? 1 : (dialog.GetHandle() ? 2 : 40);
}

TEST(WModelessDialogTest, MissingResourceIsAnsweredByTheWatchdog) {
  EXPECT_EQ(vxtest::RunChild("dialog_missing_resource", 60000), 40u);
}

// ---- templates ---------------------------------------------------------------------------

namespace {

// Writes an extended template: DS_SETFONT, 8 points, weight 400, "MS Shell Dlg", and two
// items: an edit with id 0x00010065 and a static (ordinal class 0x0080) with id 7.
std::vector<WORD> ExtendedTemplate() {
  std::vector<WORD> w;
  // Double words go in low word first, the little-endian order in which the system reads them from
  // memory.
  auto dword = [&](DWORD v) {
    w.push_back(LOWORD(v));
    w.push_back(HIWORD(v));
  };
  auto text = [&](const wchar_t* s) {
    for (; *s; ++s) w.push_back(static_cast<WORD>(*s));
    w.push_back(0);
  };
  // Items start on a 4-byte boundary, which is an even count of words from the start of the
  // template.
  auto align = [&] {
    if (w.size() % 2) w.push_back(0);
  };
  w.push_back(1);       // dlgVer
  w.push_back(0xFFFF);  // signature
  dword(77);            // helpID
  dword(WS_EX_TOOLWINDOW);
  dword(WS_POPUP | WS_CAPTION | DS_SETFONT);
  w.push_back(2);  // items
  w.push_back(5);
  w.push_back(6);
  w.push_back(150);
  w.push_back(80);
  w.push_back(0);  // no menu
  w.push_back(0);  // default class
  text(L"Title");
  w.push_back(8);    // points
  w.push_back(400);  // weight
  w.push_back(0);    // italic, charset
  text(L"MS Shell Dlg");
  // The header and its strings take 37 words, so one word of padding is added and the first item
  // starts at word 38, byte 76.
  align();
  dword(11);  // helpID
  dword(WS_EX_CLIENTEDGE);
  dword(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL);
  w.push_back(1);
  w.push_back(2);
  w.push_back(60);
  w.push_back(12);
  dword(0x00010065);
  text(L"EDIT");
  text(L"abc");
  // The count is in bytes and covers the two words after it. Unlike the plain format's count, it
  // does not include itself.
  w.push_back(4);  // four bytes of creation data
  w.push_back(0x1234);
  w.push_back(0x5678);
  align();
  dword(12);
  dword(0);
  dword(WS_CHILD | WS_VISIBLE | SS_LEFT);
  w.push_back(1);
  w.push_back(20);
  w.push_back(60);
  w.push_back(10);
  dword(7);
  // 0xFFFF announces an ordinal in the next word in place of a string. It is used here for the
  // class and again for the title, so the converter has to copy both forms.
  w.push_back(0xFFFF);
  w.push_back(0x0080);
  w.push_back(0xFFFF);
  w.push_back(0x0080);
  w.push_back(0);  // no creation data
  return w;
}

}  // namespace

TEST(WDialogTemplateTest, ExtendedTemplateConvertsToPlain) {
  std::vector<WORD> source = ExtendedTemplate();
  ASSERT_TRUE(WIsDialogTemplateEx(source.data()));
  DLGTEMPLATE* plain = WConvertDialogTemplateEx(source.data());
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(WIsDialogTemplateEx(plain));
  EXPECT_EQ(plain->style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | DS_SETFONT));
  EXPECT_EQ(plain->dwExtendedStyle, static_cast<DWORD>(WS_EX_TOOLWINDOW));
  EXPECT_EQ(plain->cdit, 2);
  EXPECT_EQ(plain->x, 5);
  EXPECT_EQ(plain->y, 6);
  EXPECT_EQ(plain->cx, 150);
  EXPECT_EQ(plain->cy, 80);
  const BYTE* base = reinterpret_cast<const BYTE*>(plain);
  // The fixed part of DLGTEMPLATE is 18 bytes long; the menu, class and title follow it directly.
  const WORD* at = reinterpret_cast<const WORD*>(base + 18);
  EXPECT_EQ(at[0], 0);  // menu
  EXPECT_EQ(at[1], 0);  // class
  at += 2;
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(at)), L"Title");
  // The size is in bytes and includes the terminator, so it is halved to step in words: "Title" is
  // 12 bytes, or 6 words.
  at += WDialogTemplateStringSize(at) / 2;
  EXPECT_EQ(*at++, 8);  // points; weight, italic and charset are gone
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(at)), L"MS Shell Dlg");
  at += WDialogTemplateStringSize(at) / 2;

  const BYTE* item = reinterpret_cast<const BYTE*>(at);
  // Rounds the offset from the template's start up to a multiple of 4. The header ends at byte 62,
  // and (62 + 3) & ~3 gives 64.
  item = base + (((item - base) + 3) & ~3);
  const DLGITEMTEMPLATE* first = reinterpret_cast<const DLGITEMTEMPLATE*>(item);
  EXPECT_EQ((item - base) % 4, 0);
  EXPECT_EQ(first->style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL));
  EXPECT_EQ(first->dwExtendedStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));
  // An extended item has a 32-bit id and a plain one 16 bits, so 0x00010065 keeps its low word,
  // 0x65.
  EXPECT_EQ(first->id, 0x65);
  EXPECT_EQ(first->x, 1);
  EXPECT_EQ(first->cx, 60);
  at = reinterpret_cast<const WORD*>(item + 18);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(at)), L"EDIT");
  at += WDialogTemplateStringSize(at) / 2;
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(at)), L"abc");
  at += WDialogTemplateStringSize(at) / 2;
  EXPECT_EQ(*at++, 0);  // creation data dropped
  // The item starts at byte 64: 18 fixed bytes, 10 for "EDIT", 8 for "abc" and 2 for the empty
  // creation data end at 102, two short of the next boundary.
  EXPECT_EQ((reinterpret_cast<const BYTE*>(at) - base) % 4, 2);
  EXPECT_EQ(*at++, 0);  // padding up to the next item

  item = reinterpret_cast<const BYTE*>(at);
  EXPECT_EQ((item - base) % 4, 0);
  const DLGITEMTEMPLATE* second = reinterpret_cast<const DLGITEMTEMPLATE*>(item);
  EXPECT_EQ(second->id, 7);
  EXPECT_EQ(second->y, 20);
  at = reinterpret_cast<const WORD*>(item + 18);
  EXPECT_EQ(at[0], 0xFFFF);
  EXPECT_EQ(at[1], 0x0080);
  EXPECT_EQ(at[2], 0xFFFF);
  EXPECT_EQ(at[3], 0x0080);
  EXPECT_EQ(at[4], 0);
  // The converted template is a separate block owned by the caller, who gives it back through
  // WMemory.
  WMemory::Deallocate(plain, false);

  EXPECT_EQ(WDialogTemplateStringSize(L"abc"), 8);
  EXPECT_EQ(WDialogTemplateStringSize(L""), 2);
  EXPECT_EQ(WConvertDialogTemplateEx(nullptr), nullptr);
}

TEST(WDialogTemplateTest, ConvertedResourceMakesTheSameDialog) {
  vxtest::ExpectDialogs expect;
  HINSTANCE exe = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(exe, kDialog, RT_DIALOG);
  ASSERT_NE(found, nullptr);
  // The locked resource is memory of the loaded module and is not freed; the conversion reads from
  // it and writes its own block.
  const void* resource = LockResource(LoadResource(exe, found));
  ASSERT_TRUE(WIsDialogTemplateEx(resource));
  DLGTEMPLATE* plain = WConvertDialogTemplateEx(resource);
  ASSERT_NE(plain, nullptr);
  WModelessDialog dialog;
  std::string value = "converted";
  BoundEdit edit(&value);
  edit.SetWindowID(101);
  edit.SetParent(&dialog);
  // Creates the window without LoadWindow. The object travels as the creation parameter, from
  // which DialogProc ties the window to it.
  HWND window = CreateDialogIndirectParamA(exe, plain, nullptr, &WModelessDialog::DialogProc,
                                           reinterpret_cast<LPARAM>(&dialog));
  // The system has finished with the template when the creation call returns. Freeing it before
  // the assertion keeps it from leaking if the creation failed.
  WMemory::Deallocate(plain, false);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(dialog.GetHandle(), window);
  EXPECT_EQ(dlgtest::TextOf(window), "Vxtest dialog");
  for (int id : {101, 106, IDOK, IDCANCEL, 120}) EXPECT_NE(GetDlgItem(window, id), nullptr) << id;
  // The text comes from the bound string, so binding and the inward exchange also work for a
  // window created this way.
  EXPECT_EQ(dlgtest::TextOf(GetDlgItem(window, 101)), "converted");
  EXPECT_EQ(dlgtest::TextOf(GetDlgItem(window, 120)), "Other");
}
