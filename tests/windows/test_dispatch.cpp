// Message-to-event dispatch: every message of the table raises its event on a real window,
// handled messages end with the table's result, unhandled ones reach the default processing,
// and the records carry the decoded contents.
#include <gtest/gtest.h>

#include <string>
#include <vexmol/wapplication.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/werror.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wwindow.hpp>

#include <commctrl.h>
#include <dbt.h>
#include <shlobj.h>
#include <stdio.h>
#include <string.h>

#include "apptest.hpp"
#include "test_window_support.hpp"

using apptest::RawWindow;
using wintest::Handlers;
using wintest::MakeTopLevel;
using wintest::ProbeWindow;
using wintest::Rect;

namespace {

// One row is one message to send and what must follow. `handledResult` is compared just for rows
// with `endsWhenHandled` set; in the other rows the result belongs to the default processing and
// is not checked.
struct Row {
  const char* name;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::vector<WEventID> events;  // raised in this order
  bool endsWhenHandled;          // a handled event ends the message with `handledResult`
  LRESULT handledResult;
};

// The table passes the addresses of these records as numbers in lParam. They live at file scope
// because `Table()` returns its rows by value, and the addresses must still be good when the rows
// are sent later.
HELPINFO g_help = {sizeof(HELPINFO), HELPINFO_WINDOW, 7, nullptr, 99, {0, 0}};
// The fields are window, insert-after, x, y, width, height and flags: position (10, 20), size 30 x
// 40.
WINDOWPOS g_moved = {nullptr, nullptr, 10, 20, 30, 40, SWP_NOZORDER | SWP_NOACTIVATE};
// The sender handle is null, so the notification names no control and the window's own listener is
// the one to take it. The id 5 matches the wParam of the WM_NOTIFY row.
NMHDR g_notify = {nullptr, 5, 1234};
const char g_section[] = "intl";

// Builds a fresh list on each call. Rows that end when handled expect 0, except
// WM_QUERYENDSESSION, WM_SETCURSOR and WM_QUERYNEWPALETTE, which expect 1. Where one message
// raises two events, the list fixes their order: a maximizing WM_SIZE gives MaximizeEvent first
// and ResizeEvent second. A new row whose event is missing from `kAllEvents` would fail, because
// nobody would listen for it.
std::vector<Row> Table() {
  return {
      {"WM_MOVE", WM_MOVE, 0, MAKELPARAM(10, 20), {MoveEvent}, true, 0},
      {"WM_SIZE", WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 50), {ResizeEvent}, true, 0},
      {"WM_SIZE max",
       WM_SIZE,
       SIZE_MAXIMIZED,
       MAKELPARAM(100, 50),
       {MaximizeEvent, ResizeEvent},
       true,
       0},
      {"WM_SIZE min", WM_SIZE, SIZE_MINIMIZED, 0, {MinimizeEvent, ResizeEvent}, true, 0},
      {"WM_ACTIVATE", WM_ACTIVATE, WA_CLICKACTIVE, 0, {ActivateEvent}, false, 0},
      {"WM_ACTIVATE off", WM_ACTIVATE, WA_INACTIVE, 0, {DeactivateEvent}, false, 0},
      {"WM_SETFOCUS", WM_SETFOCUS, 0, 0, {GotFocusEvent}, false, 0},
      {"WM_KILLFOCUS", WM_KILLFOCUS, 0, 0, {LostFocusEvent}, false, 0},
      {"WM_QUERYENDSESSION", WM_QUERYENDSESSION, 0, 0, {QueryEndSessionEvent}, true, 1},
      {"WM_SYSCOLORCHANGE", WM_SYSCOLORCHANGE, 0, 0, {SysColorChangeEvent}, true, 0},
      {"WM_ENDSESSION", WM_ENDSESSION, 0, 0, {EndSessionEvent}, true, 0},
      {"WM_SHOWWINDOW on", WM_SHOWWINDOW, 1, 0, {ShowEvent}, true, 0},
      {"WM_SHOWWINDOW off", WM_SHOWWINDOW, 0, 0, {HideEvent}, true, 0},
      {"WM_WININICHANGE",
       WM_WININICHANGE,
       0,
       reinterpret_cast<LPARAM>(g_section),
       {SettingChangeEvent},
       true,
       0},
      {"WM_SETCURSOR",
       WM_SETCURSOR,
       0,
       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE),
       {GetCursorEvent},
       true,
       1},
      {"WM_WINDOWPOSCHANGED",
       WM_WINDOWPOSCHANGED,
       0,
       reinterpret_cast<LPARAM>(&g_moved),
       {PositionChangedEvent},
       true,
       0},
      {"WM_POWERBROADCAST", WM_POWERBROADCAST, 4, 0, {PowerBroadcastEvent}, true, 0},
      {"WM_NOTIFY", WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&g_notify), {NotifyEvent}, true, 0},
      {"WM_INPUTLANGCHANGEREQUEST",
       WM_INPUTLANGCHANGEREQUEST,
       1,
       0x04090409,
       {InputLangChangeRequestEvent},
       false,
       0},
      {"WM_INPUTLANGCHANGE", WM_INPUTLANGCHANGE, 0, 0x04090409, {InputLangChangeEvent}, false, 0},
      {"WM_HELP", WM_HELP, 0, reinterpret_cast<LPARAM>(&g_help), {HelpEvent}, true, 0},
      {"WM_USERCHANGED", WM_USERCHANGED, 0, 0, {UserChangedEvent}, true, 0},
      {"WM_DISPLAYCHANGE",
       WM_DISPLAYCHANGE,
       24,
       MAKELPARAM(1280, 1024),
       {DisplayChangeEvent},
       true,
       0},
      {"WM_NCHITTEST", WM_NCHITTEST, 0, MAKELPARAM(1, 1), {HitTestEvent}, false, 0},
      {"WM_KEYDOWN", WM_KEYDOWN, 'A', 1, {KeyDownEvent}, true, 0},
      {"WM_KEYUP", WM_KEYUP, 'A', static_cast<LPARAM>(0xC0000001), {KeyUpEvent}, true, 0},
      {"WM_CHAR", WM_CHAR, 'a', 1, {CharacterPressEvent}, true, 0},
      {"WM_SYSKEYDOWN", WM_SYSKEYDOWN, 'A', 0x20000001, {SystemKeyDownEvent}, true, 0},
      {"WM_SYSDEADCHAR", WM_SYSDEADCHAR, '^', 1, {SysDeadCharEvent}, true, 0},
      {"WM_COMMAND", WM_COMMAND, 40001, 0, {CommandEvent}, true, 0},
      {"WM_SYSCOMMAND", WM_SYSCOMMAND, 0xF0F0, 0, {SystemCommandEvent}, true, 0},
      {"WM_INITMENUPOPUP", WM_INITMENUPOPUP, 0, 0, {InitPopupMenuEvent}, true, 0},
      {"WM_MENUSELECT", WM_MENUSELECT, MAKEWPARAM(3, 0), 0, {MenuSelectEvent}, true, 0},
      {"WM_ENTERIDLE", WM_ENTERIDLE, MSGF_MENU, 0, {EnterIdleEvent}, true, 0},
      {"WM_CTLCOLORBTN", WM_CTLCOLORBTN, 0, 0, {ControlColorEvent}, true, 0},
      {"WM_MOUSEMOVE", WM_MOUSEMOVE, 0, MAKELPARAM(3, 4), {MouseMoveEvent}, true, 0},
      {"WM_LBUTTONDOWN", WM_LBUTTONDOWN, MK_LBUTTON, 0, {LeftButtonDownEvent}, true, 0},
      {"WM_LBUTTONUP", WM_LBUTTONUP, 0, 0, {LeftButtonUpEvent}, true, 0},
      {"WM_LBUTTONDBLCLK", WM_LBUTTONDBLCLK, MK_LBUTTON, 0, {LeftButtonDoubleEvent}, true, 0},
      {"WM_RBUTTONDOWN", WM_RBUTTONDOWN, MK_RBUTTON, 0, {RightButtonDownEvent}, true, 0},
      {"WM_RBUTTONUP", WM_RBUTTONUP, 0, 0, {RightButtonUpEvent}, true, 0},
      {"WM_RBUTTONDBLCLK", WM_RBUTTONDBLCLK, MK_RBUTTON, 0, {RightButtonDoubleEvent}, true, 0},
      {"WM_MBUTTONDOWN", WM_MBUTTONDOWN, MK_MBUTTON, 0, {MiddleButtonDownEvent}, true, 0},
      {"WM_MBUTTONUP", WM_MBUTTONUP, 0, 0, {MiddleButtonUpEvent}, true, 0},
      {"WM_MBUTTONDBLCLK", WM_MBUTTONDBLCLK, MK_MBUTTON, 0, {MiddleButtonDoubleEvent}, true, 0},
      {"WM_DEVICECHANGE", WM_DEVICECHANGE, 0x0007, 0, {DeviceChangeEvent}, true, 0},
      {"WM_QUERYNEWPALETTE", WM_QUERYNEWPALETTE, 0, 0, {QueryNewPaletteEvent}, true, 1},
      {"WM_PALETTECHANGED", WM_PALETTECHANGED, 0, 0, {PaletteChangedEvent}, true, 0},
  };
}

// Every event the table raises, so that a stray event shows up as an extra entry.
const WEventID kAllEvents[] = {MoveEvent,
                               ResizeEvent,
                               MaximizeEvent,
                               MinimizeEvent,
                               ActivateEvent,
                               DeactivateEvent,
                               GotFocusEvent,
                               LostFocusEvent,
                               QueryEndSessionEvent,
                               SysColorChangeEvent,
                               EndSessionEvent,
                               ShowEvent,
                               HideEvent,
                               SettingChangeEvent,
                               GetCursorEvent,
                               PositionChangedEvent,
                               PowerBroadcastEvent,
                               NotifyEvent,
                               InputLangChangeRequestEvent,
                               InputLangChangeEvent,
                               HelpEvent,
                               UserChangedEvent,
                               DisplayChangeEvent,
                               HitTestEvent,
                               KeyDownEvent,
                               KeyUpEvent,
                               CharacterPressEvent,
                               SystemKeyDownEvent,
                               SysDeadCharEvent,
                               CommandEvent,
                               SystemCommandEvent,
                               InitPopupMenuEvent,
                               MenuSelectEvent,
                               EnterIdleEvent,
                               ControlColorEvent,
                               MouseMoveEvent,
                               LeftButtonDownEvent,
                               LeftButtonUpEvent,
                               LeftButtonDoubleEvent,
                               RightButtonDownEvent,
                               RightButtonUpEvent,
                               RightButtonDoubleEvent,
                               MiddleButtonDownEvent,
                               MiddleButtonUpEvent,
                               MiddleButtonDoubleEvent,
                               DeviceChangeEvent,
                               QueryNewPaletteEvent,
                               PaletteChangedEvent,
                               PrintEvent,
                               PrintClientEvent,
                               EraseBackgroundEvent,
                               PositionChangingEvent,
                               SizeChangingEvent,
                               PrivateMessageEvent,
                               UserEvent,
                               DropFileEvent,
                               ContextMenuEvent,
                               ContextHelpEvent};

}  // namespace

// Listens for the whole of `kAllEvents` on one window, then sends the rows one after another.
// Because each row is checked against all the listeners, an event that does not belong to the
// message fails the row just as a missing one does.
TEST(DispatchTable, EachMessageRaisesItsEventsAndAHandledEventEndsIt) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  HWND handle = window.GetHandle();
  Handlers handlers;
  // The listeners capture this flag by reference, so one variable answers for all of them.
  bool answer = true;
  for (WEventID id : kAllEvents)
    handlers.Listen(window, id, [&](WObject*, WEventData*) { return answer; });

  // The vector returned by `Table()` lives until the loop ends, so the references to its rows stay
  // valid.
  for (const Row& row : Table()) {
    // All rows share the same assertions; the trace adds the row's name to a failure message.
    SCOPED_TRACE(row.name);
    answer = true;
    // Without this, events from creating the window or from earlier rows would be counted for this
    // row.
    handlers.seen.clear();
    // The window belongs to this thread, so SendMessageA calls its procedure directly and `seen`
    // is complete on return.
    LRESULT result = SendMessageA(handle, row.message, row.wParam, row.lParam);
    std::vector<WEventID> raised;
    for (const Handlers::Seen& s : handlers.seen) {
      raised.push_back(s.id);
      // The window handles its own message here, so it is both the object the event is raised on
      // and the one whose dispatch raised it. The two differ when an event climbs to a parent, as
      // in the context menu test.
      EXPECT_EQ(s.source, &window);
      EXPECT_EQ(s.sender, &window);
    }
    // An exact comparison: an extra event, a missing one or a wrong order fails.
    if (row.endsWhenHandled) {
      EXPECT_EQ(raised, row.events);
      EXPECT_EQ(result, row.handledResult);
    } else {
      // The default processing runs after these and may raise more (activation sets the
      // focus, for one): the row's events come first.
      ASSERT_GE(raised.size(), row.events.size());
      // Compares just the first entries. The size assertion above must come first, since `begin()
      // + size` would otherwise run past the end of `raised`.
      EXPECT_EQ(std::vector<WEventID>(raised.begin(), raised.begin() + row.events.size()),
                row.events);
    }
  }
}

// Here each listener declines, so the events are raised but the result must be the one
// DefWindowProcA gives. Where that result depends on the system, the test calls DefWindowProcA
// itself and compares.
TEST(DispatchTable, UnhandledMessagesReachTheDefaultProcedure) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window, "twelve chars"));
  HWND handle = window.GetHandle();
  Handlers handlers;
  // Declining differs from not listening: the event is still raised and recorded, and the message
  // then goes on.
  for (WEventID id : kAllEvents) handlers.Listen(window, id, Handlers::Answer(false));
  // Messages without an event, and events nobody takes, end in DefWindowProcA.
  EXPECT_EQ(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0), 12);
  // DefWindowProcA returns 0 for messages it does not know, such as those from WM_USER up.
  EXPECT_EQ(SendMessageA(handle, WM_USER + 1, 0, 0), 0);
  RECT r;
  GetWindowRect(handle, &r);
  // WM_NCHITTEST takes screen coordinates, so the point is built from the window's screen
  // rectangle: 60 right of and 100 below its top left corner.
  LPARAM inside = MAKELPARAM(r.left + 60, r.top + 100);
  EXPECT_EQ(SendMessageA(handle, WM_NCHITTEST, 0, inside),
            DefWindowProcA(handle, WM_NCHITTEST, 0, inside));
  // The equal result alone would not show that the event was raised; this does.
  EXPECT_TRUE(handlers.Saw(HitTestEvent));
  // An unhandled query lets the session end: DefWindowProcA answers TRUE.
  EXPECT_EQ(SendMessageA(handle, WM_QUERYENDSESSION, 0, 0), TRUE);
  // WM_SETCURSOR without a handler and without a cursor of the window: the default.
  EXPECT_EQ(SendMessageA(handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle),
                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            DefWindowProcA(handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
}

// After attaching to an existing window, messages nobody takes must go to the procedure that
// window had before, not straight to DefWindowProcA. The raw window answers three messages with
// 4321, a result that shows who replied.
TEST(DispatchTable, UnhandledMessagesReachTheSavedProcedureOfASubclassedWindow) {
  RawWindow raw;
  // Returning true claims the message with the result in `*r`. Anything but the three listed
  // messages is left alone, so the raw window otherwise behaves as usual.
  raw.react = [](UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_USER + 3 && m != WM_COMMAND && m != WM_KEYDOWN) return false;
    *r = 4321;
    return true;
  };
  WWindow window;
  ASSERT_TRUE(window.AttachToWindow(raw.Handle(), false, true));
  Handlers handlers;
  handlers.Listen(window, KeyDownEvent, Handlers::Answer(false));
  // Three ways to arrive at the saved procedure: a message without an event, an event without a
  // listener (CommandEvent has none yet), and an event whose listener declines.
  EXPECT_EQ(SendMessageA(raw.Handle(), WM_USER + 3, 11, 22), 4321);
  EXPECT_EQ(SendMessageA(raw.Handle(), WM_COMMAND, 7, 0), 4321);
  EXPECT_EQ(SendMessageA(raw.Handle(), WM_KEYDOWN, 'B', 1), 4321);
  EXPECT_TRUE(handlers.Saw(KeyDownEvent));
  // Guards the call of `back()`. Other messages may have been recorded as well, so the count is a
  // lower bound.
  ASSERT_GE(raw.Messages().size(), 3u);
  const apptest::Seen& last = raw.Messages().back();
  EXPECT_EQ(last.message, static_cast<UINT>(WM_KEYDOWN));
  // The key code arrives unchanged, although the message was first decoded into an event.
  EXPECT_EQ(last.wParam, static_cast<WPARAM>('B'));
  // A handled message never reaches it.
  size_t before = raw.Messages().size();
  // With a listener that accepts, the same WM_COMMAND that gave 4321 above now ends with 0, and
  // the raw window's message count stands still.
  handlers.Listen(window, CommandEvent, Handlers::Answer(true));
  EXPECT_EQ(SendMessageA(raw.Handle(), WM_COMMAND, 7, 0), 0);
  EXPECT_EQ(raw.Messages().size(), before);
  // Ends the attachment while the raw window still exists; `raw` is declared first and so is
  // destroyed last.
  window.DetachFromWindow();
}

// Sends the same button click to the parent three times and changes who accepts it. The command
// goes to the parent's CommandEvent listener first, and to the control named by lParam only when
// that listener declines. The control's count therefore goes 1, 1, 2.
TEST(DispatchRoute, ProgramHandlerRunsBeforeTheDefaultCommandRouting) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  ProbeWindow control(nullptr, "BUTTON");
  ASSERT_TRUE(control.Create(&parent, Rect(5, 5, 60, 20), "ok", WS_CHILD | WS_VISIBLE, 0));
  control.SetWindowID(321);
  std::vector<std::string> order;
  Handlers handlers;
  // Captured by reference, so the rounds below can change the listener's answer without
  // registering it again.
  bool programTakes = false;
  handlers.Listen(parent, CommandEvent, [&](WObject*, WEventData*) {
    order.push_back("program");
    return programTakes;
  });
  // In the first round both sides decline, so both must have been asked once.
  control.commandAnswer = false;
  // WM_COMMAND carries the id in the low word and the notification code in the high word; lParam
  // names the control.
  WPARAM wParam = MAKEWPARAM(321, BN_CLICKED);
  LPARAM lParam = reinterpret_cast<LPARAM>(control.GetHandle());
  SendMessageA(parent.GetHandle(), WM_COMMAND, wParam, lParam);
  // Must stop the test on failure, because the lines below read `commands[0]`.
  ASSERT_EQ(control.commands.size(), 1u);
  // This shows that the program was asked, not that it was asked first. The order follows from the
  // next round, where its acceptance keeps the control's count at 1.
  EXPECT_EQ(order.size(), 1u);
  EXPECT_EQ(control.commands[0].id, 321u);
  EXPECT_EQ(control.commands[0].code, static_cast<WNotify>(BN_CLICKED));
  EXPECT_EQ(control.commands[0].info, lParam);

  // Taken by the program: the control is never asked.
  programTakes = true;
  EXPECT_EQ(SendMessageA(parent.GetHandle(), WM_COMMAND, wParam, lParam), 0);
  EXPECT_EQ(control.commands.size(), 1u);
  EXPECT_EQ(order.size(), 2u);

  // Not taken by the program but by the control: the command ends with result 0.
  programTakes = false;
  control.commandAnswer = true;
  // A value other than 0, so that the 0 expected below shows that a control's result is not passed
  // on for WM_COMMAND. For WM_NOTIFY it is, as the next test checks.
  control.commandResult = 5;
  EXPECT_EQ(SendMessageA(parent.GetHandle(), WM_COMMAND, wParam, lParam), 0);
  EXPECT_EQ(control.commands.size(), 2u);
}

// A WM_NOTIFY sent to the parent is handed to the library window named by `hwndFrom`, and that
// control's result becomes the result of the message. Senders without a library object fall
// through to the default processing.
TEST(DispatchRoute, NotificationsReachTheSendingControl) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  ProbeWindow control;
  ASSERT_TRUE(control.Create(&parent, Rect(0, 0, 40, 40), "c", WS_CHILD, 0));
  // The code field of NMHDR is unsigned while common control codes are negative, hence the cast.
  // The control must get -12 back, not a large positive number.
  NMHDR header = {control.GetHandle(), 44, static_cast<UINT>(-12)};
  control.commandAnswer = true;
  control.commandResult = 77;
  // The result is 77, the control's own value, where a WM_COMMAND would have ended with 0.
  EXPECT_EQ(SendMessageA(parent.GetHandle(), WM_NOTIFY, 44, reinterpret_cast<LPARAM>(&header)), 77);
  ASSERT_EQ(control.commands.size(), 1u);
  EXPECT_EQ(control.commands[0].id, 44u);
  EXPECT_EQ(control.commands[0].code, static_cast<WNotify>(-12));
  EXPECT_EQ(control.commands[0].info, reinterpret_cast<LPARAM>(&header));
  // A sender that is not a library window: nobody takes it, the default answers.
  RawWindow stranger(parent.GetHandle(), WS_CHILD, 0, 0, 5, 5);
  // The stranger is a real child window, but no library object is bound to its handle. `control`
  // must not be asked in its place, so its count stays at 1.
  NMHDR foreign = {stranger.Handle(), 45, 1};
  EXPECT_EQ(SendMessageA(parent.GetHandle(), WM_NOTIFY, 45, reinterpret_cast<LPARAM>(&foreign)), 0);
  EXPECT_EQ(control.commands.size(), 1u);
  // A command whose control handle names no library window answers false: default follows.
  EXPECT_EQ(SendMessageA(parent.GetHandle(), WM_COMMAND, MAKEWPARAM(45, 0),
                         reinterpret_cast<LPARAM>(stranger.Handle())),
            0);
}

// Goes through the three sources of a tooltip text in turn: none, the window's own text, and a
// listener that overrides it. The same request record is reused, so each step overwrites what the
// last one left.
TEST(DispatchRoute, ToolTipTextRequestIsAnsweredFromTheWindowsText) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  // A plain child window plays the sender; the text asked for is that of `window`, which receives
  // the notification.
  RawWindow tip(window.GetHandle(), WS_CHILD, 0, 0, 5, 5);
  TOOLTIPTEXTA request = {};
  request.hdr.hwndFrom = tip.Handle();
  request.hdr.idFrom = 0;
  request.hdr.code = static_cast<UINT>(TTN_NEEDTEXTA);
  // In this record a module handle says that the text is a string resource, and it must be null
  // when the text is given directly. Starting with a value other than null makes the reset visible
  // below.
  request.hinst = reinterpret_cast<HINSTANCE>(1);
  // Without a tooltip text nothing is answered.
  EXPECT_EQ(SendMessageA(window.GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request)), 0);
  // A text longer than the 80-byte field is cut to fit, terminated.
  std::string longText(200, 'x');
  // The 200 characters are well over the 80 bytes of `szText`, so a copy without a limit would
  // write past the field.
  window.SetToolTipText(WString(longText.c_str()));
  request.lpszText = request.szText;
  EXPECT_EQ(SendMessageA(window.GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request)), 1);
  EXPECT_EQ(request.hinst, nullptr);
  // 80 bytes hold 79 characters and the terminator.
  EXPECT_EQ(strlen(request.szText), sizeof(request.szText) - 1);
  EXPECT_EQ(std::string(request.szText), longText.substr(0, sizeof(request.szText) - 1));
  // A program handler answers first.
  Handlers handlers;
  // The window still has its long text at this point, so getting "mine" shows that the listener's
  // text wins over it.
  handlers.Listen(window, NeedToolTipTextEvent, [](WObject*, WEventData* data) {
    static_cast<WToolTipTextEventData*>(data)->text = WString("mine");
    return true;
  });
  EXPECT_EQ(SendMessageA(window.GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request)), 1);
  EXPECT_STREQ(request.szText, "mine");
}

// ---- records ------------------------------------------------------------------------------

TEST(DispatchRecords, KeyMessagesAreDecoded) {
  // Sends lParam values built bit by bit and compares the decoded record. Bits 0 to 15 hold the
  // repeat count, 16 to 23 the scan code, 24 the extended-key flag, 29 the Alt state, 30 the
  // previous state, and 31 is set on release.
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  Handlers handlers;
  WKeyPressEventData key;
  WCharacterPressEventData character;
  // Copies the record, since the pointer is good only during the call. The cast is unchecked, so
  // `keep` may be registered just for events that carry a WKeyPressEventData.
  auto keep = [&](WObject*, WEventData* d) {
    key = *static_cast<WKeyPressEventData*>(d);
    return true;
  };
  handlers.Listen(window, KeyDownEvent, keep);
  handlers.Listen(window, KeyUpEvent, keep);
  handlers.Listen(window, SystemKeyDownEvent, keep);
  // Character events carry another record type and need a listener of their own.
  handlers.Listen(window, CharacterPressEvent, [&](WObject*, WEventData* d) {
    character = *static_cast<WCharacterPressEventData*>(d);
    return true;
  });
  HWND h = window.GetHandle();
  // A held key repeating: previous-down set, repeat count 3, scan code 0x1E.
  SendMessageA(h, WM_KEYDOWN, 'A', 3 | (0x1E << 16) | (1 << 30));
  // In 3 | (0x1E << 16) | (1 << 30), bit 30 is set and bit 31 is clear: the key was down before
  // and is down now. Bit 29 is clear, so the Alt flag must be missing.
  EXPECT_EQ(key.virtualKey, static_cast<WULong>('A'));
  EXPECT_TRUE(key.previousDown);
  EXPECT_TRUE(key.keyDown);
  EXPECT_EQ(key.repeatCount, 3u);
  EXPECT_EQ(key.scanCode, 0x1Eu);
  EXPECT_EQ(key.keyFlags & WKeyFlagAlt, 0u);
  // Key up: key-down false, previous-down true.
  SendMessageA(h, WM_KEYUP, 'A', 1 | (0x1E << 16) | (1UL << 30) | (1UL << 31));
  // Bit 31 is now set, which turns key-down to false; bit 30 is set as it is for every release.
  EXPECT_FALSE(key.keyDown);
  EXPECT_TRUE(key.previousDown);
  // Alt held: the context bit gives flag 4; the repeat count has 15 bits and the scan code 7
  // (the extended-key bit and the top bits are not reported).
  SendMessageA(h, WM_SYSKEYDOWN, VK_F5, 0xFFFF | (0x1FF << 16) | (1 << 29));
  EXPECT_EQ(key.keyFlags & WKeyFlagAlt, static_cast<WULong>(WKeyFlagAlt));
  // 0xFFFF loses its top bit and becomes 0x7FFF. 0x1FF << 16 fills bits 16 to 24, of which 16 to
  // 22 are reported, giving 0x7F.
  EXPECT_EQ(key.repeatCount, 0x7FFFu);
  EXPECT_EQ(key.scanCode, 0x7Fu);
  SendMessageA(h, WM_CHAR, 0x1E1, 2);
  // Just the low byte of the character code is kept: 0x1E1 becomes 0xE1. The cast to unsigned char
  // is needed because a signed char would hold -31 and never equal 0xE1.
  EXPECT_EQ(static_cast<unsigned char>(character.character), 0xE1);
  EXPECT_EQ(character.repeatCount, 2u);
  // The lParam of 2 has bit 31 clear, so the character counts as a key press with a repeat count
  // of 2.
  EXPECT_TRUE(character.keyDown);
}

// Pins down that the same 16-bit word is read in two ways. The low word of MAKELPARAM(-5, 10) is
// 0xFFFB: -5 for the mouse, 65531 for a move. Code that works with move or hit test positions must
// expect the unsigned form for negative coordinates.
TEST(DispatchRecords, PositionsAreSignedForTheMouseAndUnsignedForMovesAndHitTests) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  Handlers handlers;
  WMouseEventData mouse;
  WMoveEventData move;
  WHitTestEventData hit;
  handlers.Listen(window, MouseMoveEvent, [&](WObject*, WEventData* d) {
    mouse = *static_cast<WMouseEventData*>(d);
    return true;
  });
  handlers.Listen(window, MoveEvent, [&](WObject*, WEventData* d) {
    move = *static_cast<WMoveEventData*>(d);
    return true;
  });
  // This listener declines, unlike the other two, so the hit test goes on to its default answer.
  handlers.Listen(window, HitTestEvent, [&](WObject*, WEventData* d) {
    hit = *static_cast<WHitTestEventData*>(d);
    return false;
  });
  HWND h = window.GetHandle();
  SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-5, 10));
  EXPECT_EQ(mouse.x, -5);
  EXPECT_EQ(mouse.y, 10);
  // The mask keeps the five flags for the buttons, Shift and Ctrl, so other bits in the key state
  // do not matter here.
  EXPECT_EQ(mouse.keyState & 0x1F, static_cast<WULong>(MK_LBUTTON | MK_SHIFT));
  SendMessageA(h, WM_MOVE, 0, MAKELPARAM(-5, 7));
  EXPECT_EQ(move.x, 65531);
  EXPECT_EQ(move.y, 7);
  SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(-3, 9));
  // -3 as an unsigned 16-bit word is 65536 - 3 = 65533.
  EXPECT_EQ(hit.x, 65533);
  EXPECT_EQ(hit.y, 9);
  // The record was copied inside the listener, so the default hit code must already be in it when
  // the event is raised, not filled in afterwards.
  EXPECT_EQ(hit.hitCode, static_cast<WLong>(DefWindowProcA(h, WM_NCHITTEST, 0, MAKELPARAM(-3, 9))));
}

// WM_SETCURSOR packs the hit code in the low word of lParam and the mouse message in the high
// word. The test checks that the first comes back signed and that the second is translated into
// the matching event id.
TEST(DispatchRecords, SetCursorCarriesTheHitCodeAndTheMouseEvent) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  Handlers handlers;
  WGetCursorEventData record;
  handlers.Listen(window, GetCursorEvent, [&](WObject*, WEventData* d) {
    record = *static_cast<WGetCursorEventData*>(d);
    return true;
  });
  // `hit` is the unsigned word that is sent, `code` the signed value expected in the record.
  // HTERROR is -2 and travels as 65534, so it is the case that needs the sign restored. A message
  // word of 0 or a message that is not from the mouse gives NullEvent.
  struct Case {
    WORD hit, mouse;
    WLong code;
    WEventID event;
  } cases[] = {{HTCLIENT, WM_LBUTTONDOWN, HTCLIENT, LeftButtonDownEvent},
               {HTCAPTION, WM_MOUSEMOVE, HTCAPTION, MouseMoveEvent},
               {HTCLIENT, WM_MBUTTONDBLCLK, HTCLIENT, MiddleButtonDoubleEvent},
               {static_cast<WORD>(HTERROR), 0, HTERROR, NullEvent},
               {HTCLIENT, WM_KEYDOWN, HTCLIENT, NullEvent}};
  for (const Case& c : cases) {
    // The accepting listener ends the message with 1, which tells Windows that the cursor has been
    // dealt with.
    EXPECT_EQ(SendMessageA(window.GetHandle(), WM_SETCURSOR, 0, MAKELPARAM(c.hit, c.mouse)), 1);
    EXPECT_EQ(record.hitCode, c.code);
    EXPECT_EQ(record.mouseEvent, c.event);
  }
}

// One SetWindowPos call raises both events before the window moves, and what the listeners write
// into the records replaces the request. Asked for (60, 61) and 300 x 200, the window ends at (15,
// 61) with 123 x 77.
TEST(DispatchRecords, SizeAndPositionChangingAnswersAreWrittenBack) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  Handlers handlers;
  handlers.Listen(window, SizeChangingEvent, [&](WObject*, WEventData* d) {
    auto* r = static_cast<WResizeEventData*>(d);
    r->width = 123;
    r->height = 77;
    return true;
  });
  // Changes x only. The requested y must survive, which the check for 61 below confirms.
  handlers.Listen(window, PositionChangingEvent, [&](WObject*, WEventData* d) {
    static_cast<WMoveEventData*>(d)->x = 15;
    return true;
  });
  HWND h = window.GetHandle();
  SetWindowPos(h, nullptr, 60, 61, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right - r.left, 123);
  EXPECT_EQ(r.bottom - r.top, 77);
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.top, 61);
}

// Uses two real, visible windows and reads the z-order back from Windows after each attempt to
// lift the second over the first.
TEST(DispatchRecords, AlwaysOnTopWindowsStayAboveOtherLibraryWindows) {
  WWindow top, other;
  ASSERT_TRUE(MakeTopLevel(top, "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  ASSERT_TRUE(MakeTopLevel(other, "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  top.SetAlwaysOnTop(true);
  // `other` was created later and may lie on top, so the starting order is set up explicitly.
  SetWindowPos(top.GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  auto above = [](HWND a, HWND b) {  // a lies above b among the top-level windows
    // GW_HWNDPREV gives the window just above. The walk starts above b and ends with null at the
    // top, so a window does not count as above itself.
    for (HWND w = GetWindow(b, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
      if (w == a) return true;
    return false;
  };
  // The starting order is a precondition: without it the checks below would say nothing about the
  // rule.
  ASSERT_TRUE(above(top.GetHandle(), other.GetHandle()));
  // Bringing the other window to the top stops below the always-on-top one.
  SetWindowPos(other.GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(above(top.GetHandle(), other.GetHandle()));
  // Placing it after a window above the always-on-top one drops the z-order part.
  SetWindowPos(other.GetHandle(), GetWindow(top.GetHandle(), GW_HWNDFIRST), 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // GW_HWNDFIRST names the highest window of the same kind, so this request aims above `top`; the
  // order must stay as it was.
  EXPECT_TRUE(above(top.GetHandle(), other.GetHandle()));
}

// A declined WM_CONTEXTMENU raises ContextMenuEvent and then ContextHelpEvent on the child, then
// the same pair on its library parent. The three parts cover a full climb, a climb stopped by the
// parent, and a chain that is broken by a window without a library object.
TEST(DispatchRecords, ContextMenuClimbsThroughTheLibraryParents) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WWindow child;
  ASSERT_TRUE(child.Create(&parent, Rect(0, 0, 50, 50), "child", WS_CHILD | WS_VISIBLE, 0));
  // The ids 808 and 9 belong to the child alone, so finding them in the help record shows whom the
  // record describes.
  child.SetHelpID(808);
  child.SetWindowID(9);
  Handlers onParent, onChild;
  WContextMenuEventData menu;
  WHelpEventData help;
  // Both windows share this listener and each call overwrites `menu`. After the climb it holds
  // what the parent saw, the last to be asked.
  auto keepMenu = [&](WObject*, WEventData* d) {
    menu = *static_cast<WContextMenuEventData*>(d);
    return false;
  };
  auto keepHelp = [&](WObject*, WEventData* d) {
    help = *static_cast<WHelpEventData*>(d);
    return false;
  };
  onChild.Listen(child, ContextMenuEvent, keepMenu);
  onChild.Listen(child, ContextHelpEvent, keepHelp);
  onParent.Listen(parent, ContextMenuEvent, keepMenu);
  onParent.Listen(parent, ContextHelpEvent, keepHelp);
  HWND c = child.GetHandle();
  SendMessageA(c, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c), MAKELPARAM(100, 200));
  // Two entries each: the menu event and, as it was declined, the help event.
  ASSERT_EQ(onChild.seen.size(), 2u);
  ASSERT_EQ(onParent.seen.size(), 2u);
  EXPECT_EQ(onChild.seen[0].id, ContextMenuEvent);
  EXPECT_EQ(onChild.seen[1].id, ContextHelpEvent);
  // The source would be the parent here; the sender remains the child, whose message started the
  // climb.
  EXPECT_EQ(onParent.seen[0].sender, &child);  // raised by the child's dispatch
  // The records describe the target all the way up.
  EXPECT_EQ(menu.target, &child);
  EXPECT_EQ(menu.targetHandle, c);
  EXPECT_EQ(menu.x, 100);
  EXPECT_EQ(menu.y, 200);
  EXPECT_EQ(help.helpID, 808u);
  EXPECT_EQ(help.controlID, 9u);
  EXPECT_EQ(help.window, c);

  // The parent taking it stops the climb there.
  onParent.reactions[ContextMenuEvent] = Handlers::Answer(true);
  onChild.seen.clear();
  onParent.seen.clear();
  EXPECT_EQ(SendMessageA(c, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c), 0), 0);
  EXPECT_EQ(onChild.seen.size(), 2u);
  // The child still sees both events, but the parent accepts the first and so is not asked for
  // help.
  EXPECT_EQ(onParent.seen.size(), 1u);

  // A child window whose chain of library parents ends below the top: true, result 0.
  RawWindow holder(parent.GetHandle(), WS_CHILD | WS_VISIBLE, 0, 0, 80, 80);
  // The chain is `inner` with a library object, `holder` without one, then `parent` with one. The
  // gap at `holder` ends the climb, although a library window lies further up.
  WWindow orphan;
  RawWindow inner(holder.Handle(), WS_CHILD, 0, 0, 10, 10);
  ASSERT_TRUE(orphan.AttachToWindow(inner.Handle(), false, true));
  Handlers onOrphan;
  // The listener declines, so the 0 below comes from the dispatch and not from a handler.
  onOrphan.Listen(orphan, ContextMenuEvent, Handlers::Answer(false));
  EXPECT_EQ(
      SendMessageA(inner.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(inner.Handle()), 0), 0);
  EXPECT_EQ(onOrphan.Count(ContextMenuEvent), 1);
  EXPECT_EQ(inner.Count(WM_CONTEXTMENU), 0);  // never reached the default processing
  orphan.DetachFromWindow();
}

// Checks the event in two ways: posted through PostUserEvent, and sent directly as the registered
// message, which alone gives access to the returned result.
TEST(DispatchRecords, UserEventArrivesWithItsValueAndAnswer) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  Handlers handlers;
  // Starts at 0, a value not used by the events below, so that the arrival of 7 can be told apart.
  WULong value = 0;
  handlers.Listen(window, UserEvent, [&](WObject*, WEventData* d) {
    value = static_cast<WUserEventData*>(d)->value;
    d->result = 42;
    return true;
  });
  // The event is posted, not sent, so nothing arrives until the message loop runs.
  ASSERT_TRUE(window.PostUserEvent(&window, 7));
  EXPECT_TRUE(vxtest::PumpUntil([&] { return value == 7; }));
  // Registering the same string again returns the same message number, so the test can send the
  // message itself. A wParam of 2 marks a user event and lParam is its value: 9 arrives, and the
  // listener's 42 comes back.
  UINT privateMessage = RegisterWindowMessageA("VexmolPrivateMessage");
  EXPECT_EQ(SendMessageA(window.GetHandle(), privateMessage, 2, 9), 42);
  EXPECT_EQ(value, 9u);
  // Other codes: not taken by the default handler, still ended without default processing.
  EXPECT_EQ(SendMessageA(window.GetHandle(), privateMessage, 5, 0), 0);

  // Clears the thread's error code, so that one left over from an earlier call cannot satisfy the
  // check.
  SetLastError(0);
  EXPECT_FALSE(window.PostUserEvent(nullptr, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(WErrorUserEventNotPosted));
  // This object was never created or attached and has no window to post to, so it is refused just
  // like a null target.
  WWindow unbound;
  EXPECT_FALSE(window.PostUserEvent(&unbound, 1));
}

// Objects registered for deletion are freed from the idle notifications that a modal dialog sends
// to its owner. The exact counts need a counter that stands at zero on entry. The WM_ENTERIDLE row
// of the table does not disturb it, as it uses MSGF_MENU.
TEST(DispatchRecords, DialogIdleRunsDeferredDeletionsEveryTwentyFirstTime) {
  WWindow owner;
  ASSERT_TRUE(MakeTopLevel(owner));
  bool deleted = false;
  // The test does not delete the object itself; the registration hands that over. The flag it
  // points to lets the test watch the moment of deletion.
  WApplication::RegisterDeleteObject(new ProbeWindow(&deleted));
  // Menu idle notifications do not count.
  for (int i = 0; i < 30; ++i) SendMessageA(owner.GetHandle(), WM_ENTERIDLE, MSGF_MENU, 0);
  EXPECT_FALSE(deleted);
  // Twenty dialog notifications must not be enough. The 30 menu ones before them would have gone
  // past the limit had they counted.
  for (int i = 0; i < 20; ++i) SendMessageA(owner.GetHandle(), WM_ENTERIDLE, MSGF_DIALOGBOX, 0);
  EXPECT_FALSE(deleted);
  SendMessageA(owner.GetHandle(), WM_ENTERIDLE, MSGF_DIALOGBOX, 0);
  EXPECT_TRUE(deleted);
  // The counter starts again: the next deletion waits another 21 notifications.
  deleted = false;
  // Only a second object can show that the counter was reset and did not simply stay at its limit.
  WApplication::RegisterDeleteObject(new ProbeWindow(&deleted));
  for (int i = 0; i < 20; ++i) SendMessageA(owner.GetHandle(), WM_ENTERIDLE, MSGF_DIALOGBOX, 0);
  EXPECT_FALSE(deleted);
  SendMessageA(owner.GetHandle(), WM_ENTERIDLE, MSGF_DIALOGBOX, 0);
  EXPECT_TRUE(deleted);
}

namespace {
#pragma pack(push, 1)
// Packed to single bytes, so the fields follow the 12-byte header without gaps: the drive at
// offset 12, the flags at 16, 20 bytes in all.
struct VolumeLock {
  DEV_BROADCAST_HDR header;
  DWORD drive;
  BYTE flags[4];
};
// The name begins at offset 12 and has no length of its own; the size in the header says where it
// ends.
struct Port {
  DEV_BROADCAST_HDR header;
  char name[8];
};
// Packed, this is 12 + 4 + 2 = 18 bytes; default alignment would pad it to 20.
struct Volume {
  DEV_BROADCAST_HDR header;
  DWORD unitMask;
  WORD flags;
};
#pragma pack(pop)
}  // namespace

// First sends well-formed records of three kinds, then records that are missing or too short for
// what they claim to be. The size in the header decides how much may be read, and a record that
// does not hold its fields raises no event.
TEST(DispatchRecords, DeviceChangeRecordsAreReadWithinTheirSize) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  Handlers handlers;
  // Storing the record by value keeps only the part common to all device changes. The fields of
  // the special types are therefore copied into the variables below during the event.
  std::vector<WDeviceChangeEventData> seen;
  WULong drive = 0, unitMask = 0;
  BYTE lockFlags[4] = {};
  std::string name;
  handlers.Listen(window, DeviceChangeEvent, [&](WObject*, WEventData* d) {
    auto* r = static_cast<WDeviceChangeEventData*>(d);
    seen.push_back(*r);
    // The cast must match the record the dispatch built. Codes 0x8041 to 0x8046 carry the lock
    // record and are tested first, since the device type does not identify it. For the rest, type
    // 2 is DBT_DEVTYP_VOLUME and 3 is DBT_DEVTYP_PORT.
    if (r->code >= 0x8041 && r->code <= 0x8046) {
      auto* lock = static_cast<WVolumeLockDeviceChangeEventData*>(d);
      drive = lock->drive;
      memcpy(lockFlags, lock->flags, 4);
    } else if (r->deviceType == 2) {
      unitMask = static_cast<WVolumeDeviceChangeEventData*>(d)->unitMask;
    } else if (r->deviceType == 3) {
      name = static_cast<WPortDeviceChangeEventData*>(d)->name.GetAnsiText();
    }
    return true;
  });
  HWND h = window.GetHandle();
  VolumeLock lock = {{sizeof(VolumeLock), 0, 0}, 3, {1, 2, 3, 4}};
  EXPECT_EQ(SendMessageA(h, WM_DEVICECHANGE, 0x8045, reinterpret_cast<LPARAM>(&lock)), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].code, 0x8045u);
  EXPECT_EQ(drive, 3u);
  // The last of the four bytes, to show that the whole array was copied.
  EXPECT_EQ(lockFlags[3], 4);

  // In the unit mask bit 0 stands for drive A, so 0x4 is drive C.
  Volume volume = {{sizeof(Volume), DBT_DEVTYP_VOLUME, 0}, 0x4, 0};
  SendMessageA(h, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&volume));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].deviceType, 2);
  EXPECT_EQ(unitMask, 4u);

  // A port name without a terminator ends at the record's size.
  Port port = {{sizeof(DEV_BROADCAST_HDR) + 4, DBT_DEVTYP_PORT, 0},
               {'C', 'O', 'M', '1', 'X', 'Y', 'Z', 'W'}};
  // The size is 12 + 4 = 16, which leaves four bytes for the name: "COM1". The letters XYZW lie
  // right behind it in memory, so a reader that looked for a terminator instead would pick them
  // up.
  SendMessageA(h, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&port));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(name, "COM1");

  // No record, or one too small for its type: no event, no read outside it.
  SendMessageA(h, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
  SendMessageA(h, WM_DEVICECHANGE, 0x8045, 0);
  // The size of 14 covers only two of the four bytes of the unit mask.
  Volume shortVolume = {{sizeof(DEV_BROADCAST_HDR) + 2, DBT_DEVTYP_VOLUME, 0}, 0x4, 0};
  SendMessageA(h, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&shortVolume));
  // A size of 4 does not even cover the 12-byte header.
  DEV_BROADCAST_HDR tiny = {4, DBT_DEVTYP_VOLUME, 0};
  SendMessageA(h, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&tiny));
  // A code that is not known raises nothing, whereas the table's row with code 0x0007 raises the
  // event although it has no record either.
  SendMessageA(h, WM_DEVICECHANGE, 0x1234, 0);
  // Still the three good records: none of the five messages above reached the listener.
  EXPECT_EQ(seen.size(), 3u);
}

// Uses DropFile for ordinary drops and hand-built memory blocks for the odd ones. A single
// listener copies each record into local variables, which the steps reset before they send the
// next drop.
TEST(DispatchRecords, DroppedFilesArriveAndTheDropIsReleased) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  Handlers handlers;
  // 99 is a count no drop here produces, so any change shows that the event has arrived.
  WULong count = 99;
  std::vector<std::string> names;
  bool pointersMatch = true;
  bool nullNames = false;
  WLong x = 0;
  handlers.Listen(window, DropFileEvent, [&](WObject*, WEventData* d) {
    auto* r = static_cast<WDropFileEventData*>(d);
    count = r->count;
    x = r->x;
    nullNames = r->names == nullptr;
    // Each drop replaces the list, so names of an earlier one cannot pass for the current.
    names.clear();
    const WArray<WString>& files = r->files;
    for (WULong i = 0; i < r->count; ++i) {
      names.push_back(files[static_cast<int>(i)].GetAnsiText());
      // The record offers the names twice, as an array of strings and as an array of plain
      // pointers, and both must agree. Joined with `&&`, one mismatch keeps the flag false for the
      // rest of the test.
      pointersMatch =
          pointersMatch && strcmp(r->names[i], files[static_cast<int>(i)].GetAnsiText()) == 0;
    }
    return true;
  });
  WArray<WString> files;
  files.SetCount(3);
  files[0] = WString("C:\\one.txt");
  files[1] = WString("C:\\two.txt");
  files[2] = WString("C:\\three.txt");
  WPoint at;
  at.x = 12;
  at.y = 13;
  // The drop arrives through the message queue, so the result is visible only after pumping.
  ASSERT_TRUE(WWindow::DropFile(window.GetHandle(), files, at, false, false));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return count == 3; }));
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\one.txt", "C:\\two.txt", "C:\\three.txt"}));
  EXPECT_TRUE(pointersMatch);
  EXPECT_EQ(x, 12);

  // The wide form arrives as the same names.
  count = 99;
  ASSERT_TRUE(WWindow::DropFile(window.GetHandle(), files, at, true, true));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return count == 3; }));
  EXPECT_EQ(names[2], "C:\\three.txt");

  // The window releases every drop block, taken or not. Wine's DragQueryFileA counts a
  // block with an empty name list as one file with an empty name.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + 2);
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  // `pFiles` is the offset from the start of the block to the name list, which here follows the
  // header directly.
  header->pFiles = sizeof(DROPFILES);
  GlobalUnlock(block);
  count = 99;
  SendMessageA(window.GetHandle(), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(names, std::vector<std::string>{""});
  // GlobalFlags reports GMEM_INVALID_HANDLE for a handle that has been freed, so the window must
  // have released the block. The test must not free it again.
  EXPECT_EQ(GlobalFlags(block), static_cast<UINT>(GMEM_INVALID_HANDLE));
  // Drops the shell cannot read (no block, a block too small, a name list that does not
  // end inside the block) are drops of no files: count 0 and no pointer array.
  HGLOBAL tiny = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
  // Allocated without zero filling: the six letters copied below take up all the bytes asked for
  // after the header, which leaves no room for the two zeros that end a list.
  HGLOBAL unterminated = GlobalAlloc(GMEM_MOVEABLE, sizeof(DROPFILES) + 6);
  auto* open = static_cast<DROPFILES*>(GlobalLock(unterminated));
  memset(open, 0, sizeof(DROPFILES));
  open->pFiles = sizeof(DROPFILES);
  memcpy(reinterpret_cast<char*>(open) + sizeof(DROPFILES), "abcdef", 6);
  GlobalUnlock(unterminated);
  HGLOBAL outside = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + 2);
  // The offset of 5000 points far behind the end of this small block.
  static_cast<DROPFILES*>(GlobalLock(outside))->pFiles = 5000;
  GlobalUnlock(outside);
  // The cast gives all four entries the same type, which the loop over a braced list requires.
  for (HGLOBAL bad : {static_cast<HGLOBAL>(nullptr), tiny, unterminated, outside}) {
    count = 99;
    // Reset each time, so that the value must come from the listener in this round.
    nullNames = false;
    SendMessageA(window.GetHandle(), WM_DROPFILES, reinterpret_cast<WPARAM>(bad), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(nullNames);
  }

  WArray<WString> none;
  // Without files or without a target window the call itself reports failure.
  EXPECT_FALSE(WWindow::DropFile(window.GetHandle(), none, at, false, false));
  EXPECT_FALSE(WWindow::DropFile(nullptr, files, at, false, false));
}

// Windows sends the measure and draw messages of an owner-drawn list box to its parent. The
// dispatch offers drawing to the control's own listeners first and to the parent's when they
// decline. Measuring is answered by the parent here, as the list has no listener for it.
TEST(DispatchRecords, OwnerDrawnItemsGoToTheControlFirst) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  ProbeWindow list(nullptr, "LISTBOX");
  list.SetWindowID(31);
  ASSERT_TRUE(list.Create(&parent, Rect(0, 0, 150, 120), "",
                          WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 0));
  Handlers onParent, onList;
  WMeasureItemEventData measured;
  onParent.Listen(parent, MeasureItemEvent, [&](WObject*, WEventData* d) {
    auto* r = static_cast<WMeasureItemEventData*>(d);
    // Copied before the height is changed, so `measured` keeps what Windows asked; the 33 written
    // through `r` goes back to the list box.
    measured = *r;
    r->itemHeight = 33;
    return true;
  });
  // With variable item heights the list box asks for the height while the string is being added,
  // so the answer is in place when this call returns.
  SendMessageA(list.GetHandle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first"));
  EXPECT_EQ(measured.controlID, 31u);
  EXPECT_EQ(measured.controlType, static_cast<WULong>(ODT_LISTBOX));
  EXPECT_EQ(SendMessageA(list.GetHandle(), LB_GETITEMHEIGHT, 0, 0), 33);

  WDrawItemEventData drawn;
  bool listTakes = true;
  onList.Listen(list, DrawItemEvent, [&](WObject* source, WEventData* d) {
    drawn = *static_cast<WDrawItemEventData*>(d);
    EXPECT_EQ(source, &list);
    // The canvas is examined inside the listener, while the drawing is under way. After the event
    // just the plain fields of the copy are read.
    EXPECT_NE(drawn.canvas, nullptr);
    EXPECT_NE(drawn.canvas->GetHandle(), nullptr);
    return listTakes;
  });
  // The parent would accept as well, so its count of 0 below means that it was not asked.
  onParent.Listen(parent, DrawItemEvent, Handlers::Answer(true));
  // InvalidateRect marks the list for painting and UpdateWindow has it painted at once, without a
  // message loop. How many draw messages come of it is left open, so the counts are lower bounds.
  InvalidateRect(list.GetHandle(), nullptr, TRUE);
  UpdateWindow(list.GetHandle());
  EXPECT_GE(onList.Count(DrawItemEvent), 1);
  EXPECT_EQ(onParent.Count(DrawItemEvent), 0);
  EXPECT_EQ(drawn.controlID, 31u);
  EXPECT_EQ(drawn.itemID, 0u);
  EXPECT_EQ(drawn.itemRectangle.height, 33);
  // The control declines: the owner's turn.
  listTakes = false;
  InvalidateRect(list.GetHandle(), nullptr, TRUE);
  UpdateWindow(list.GetHandle());
  EXPECT_GE(onParent.Count(DrawItemEvent), 1);
}

// The list has no LBS_HASSTRINGS, so the value passed to LB_ADDSTRING is stored as item data. With
// LBS_SORT the list box then asks its parent how two items compare and places the new one by the
// answer.
TEST(DispatchRecords, CompareItemAnswerSortsAnOwnerDrawnList) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  ProbeWindow list(nullptr, "LISTBOX");
  list.SetWindowID(32);
  ASSERT_TRUE(
      list.Create(&parent, Rect(0, 0, 100, 100), "", WS_CHILD | LBS_OWNERDRAWFIXED | LBS_SORT, 0));
  Handlers handlers;
  // Descending by item data.
  handlers.Listen(parent, CompareItemEvent, [](WObject*, WEventData* d) {
    auto* r = static_cast<WCompareItemEventData*>(d);
    // -1 puts the first item before the second. Comparing 9 with 5 gives -1, so the larger value
    // comes first and 5, 9, 1, 7 ends up as 9, 7, 5, 1.
    d->result = r->firstItemData > r->secondItemData   ? -1
                : r->firstItemData < r->secondItemData ? 1
                                                       : 0;
    return true;
  });
  for (LPARAM v : {5, 9, 1, 7}) SendMessageA(list.GetHandle(), LB_ADDSTRING, 0, v);
  std::vector<LRESULT> order;
  for (int i = 0; i < 4; ++i) order.push_back(SendMessageA(list.GetHandle(), LB_GETITEMDATA, i, 0));
  EXPECT_EQ(order, (std::vector<LRESULT>{9, 7, 5, 1}));
  // Each item after the first needs at least one comparison to find its place, hence three.
  EXPECT_GE(handlers.Count(CompareItemEvent), 3);
}

// The listener accepts the event both times; what counts is the result in the record. It arrives
// as 1, which lets the session end, and writing 0 refuses.
TEST(DispatchRecords, QueryEndSessionAnswerDecides) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  Handlers handlers;
  bool refuse = true;
  handlers.Listen(window, QueryEndSessionEvent, [&](WObject*, WEventData* d) {
    EXPECT_EQ(d->result, 1);
    EXPECT_TRUE(static_cast<WQueryEndSessionEventData*>(d)->logoff);
    if (refuse) d->result = 0;
    return true;
  });
  EXPECT_EQ(SendMessageA(window.GetHandle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0);
  refuse = false;
  EXPECT_EQ(SendMessageA(window.GetHandle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 1);
}

// For messages that bring a device context, the canvas in the record must wrap that very device
// and leave it alive afterwards. A memory device stands in for the screen, so its handle can be
// compared.
TEST(DispatchRecords, CanvasesWrapTheDeviceOfTheMessage) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  HDC memory = CreateCompatibleDC(nullptr);
  Handlers handlers;
  HDC seen = nullptr;
  WULong options = 0;
  auto keep = [&](WObject*, WEventData* d) {
    // The events carry different record types, so the id must be checked before the cast.
    if (d->id == EraseBackgroundEvent) {
      seen = static_cast<WPaintEventData*>(d)->canvas->GetHandle();
      return false;  // the answer does not matter
    }
    auto* r = static_cast<WPrintEventData*>(d);
    seen = r->canvas->GetHandle();
    options = r->options;
    return true;
  };
  handlers.Listen(window, EraseBackgroundEvent, keep);
  handlers.Listen(window, PrintClientEvent, keep);
  // The result is 1 although the listener returned false.
  EXPECT_EQ(SendMessageA(window.GetHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0),
            1);
  EXPECT_EQ(seen, memory);
  // Cleared so that the handle kept from the previous message cannot satisfy the next check.
  seen = nullptr;
  EXPECT_EQ(SendMessageA(window.GetHandle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory),
                         PRF_CLIENT),
            0);
  EXPECT_EQ(seen, memory);
  EXPECT_EQ(options, static_cast<WULong>(PRF_CLIENT));
  // The device is the caller's: still usable after the event.
  EXPECT_NE(GetCurrentObject(memory, OBJ_BITMAP), nullptr);
  // WM_PRINT raises PrintEvent with the same kind of canvas.
  handlers.Listen(window, PrintEvent, keep);
  seen = nullptr;
  EXPECT_EQ(SendMessageA(window.GetHandle(), WM_PRINT, reinterpret_cast<WPARAM>(memory),
                         PRF_NONCLIENT),
            0);
  EXPECT_EQ(seen, memory);
  EXPECT_EQ(options, static_cast<WULong>(PRF_NONCLIENT));
  // The test created the device and is the one to delete it.
  DeleteDC(memory);
  // WM_NCPAINT with a handler: a canvas on the whole window, and the message ends there.
  HDC whole = nullptr;
  // Registered last, so that frame painting caused by the earlier steps is not in the count.
  handlers.Listen(window, NonClientPaintEvent, [&](WObject*, WEventData* d) {
    whole = static_cast<WPaintEventData*>(d)->canvas->GetHandle();
    return false;
  });
  // A wParam of 1 asks for the whole frame to be painted. The listener returns false, yet the
  // message ends with 0.
  EXPECT_EQ(SendMessageA(window.GetHandle(), WM_NCPAINT, 1, 0), 0);
  EXPECT_NE(whole, nullptr);
  EXPECT_EQ(handlers.Count(NonClientPaintEvent), 1);
}

// These messages name their target window in wParam. The three cases are the window itself, a
// window with a library object, and one without; just the second may receive the message.
TEST(DispatchForwarding, MultimediaNotificationsGoOnlyToOtherLibraryWindows) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  HWND h = window.GetHandle();
  // Naming itself must not recurse: the default processing answers.
  EXPECT_EQ(SendMessageA(h, WM_USER + 200, reinterpret_cast<WPARAM>(h), 0), 0);
  // Another library window of this process receives it.
  RawWindow target;
  WWindow targetObject;
  ASSERT_TRUE(targetObject.AttachToWindow(target.Handle(), false, true));
  // The raw window records what reaches its own procedure, so the count of 1 shows that the
  // message went through the attached object and arrived once.
  EXPECT_EQ(SendMessageA(h, WM_USER + 201, reinterpret_cast<WPARAM>(target.Handle()), 5), 0);
  EXPECT_EQ(target.Count(WM_USER + 201), 1);
  // A window without a library object is not a target.
  RawWindow plain;
  SendMessageA(h, WM_USER + 205, reinterpret_cast<WPARAM>(plain.Handle()), 5);
  EXPECT_EQ(plain.Count(WM_USER + 205), 0);
  targetObject.DetachFromWindow();
}

// The find and replace dialog posts its news to the owner with the address of its record. The
// owner holds a property whose name is made from that address and whose value is the dialog's
// window, and the dispatch uses it to pass the message on.
TEST(DispatchForwarding, FindReplaceMessagesGoToTheDialogNamedByTheProperty) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  HWND h = window.GetHandle();
  UINT findMessage = RegisterWindowMessageA("commdlg_FindReplace");
  RawWindow dialog;
  // Only the address matters here; the contents stay zero.
  static FINDREPLACEA record;
  char name[32];
  // Must match the name the dispatch builds, down to the eight lower-case hex digits. The name
  // takes 7 + 8 characters and a terminator, so 32 bytes are enough.
  sprintf(name, "HWNDFOR%08x", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(&record)));
  SetPropA(h, name, dialog.Handle());
  SendMessageA(h, findMessage, 0, reinterpret_cast<LPARAM>(&record));
  EXPECT_EQ(dialog.Count(findMessage), 1);
  // A property naming the window itself is not followed.
  SetPropA(h, name, h);
  EXPECT_EQ(SendMessageA(h, findMessage, 0, reinterpret_cast<LPARAM>(&record)), 0);
  // Properties should be removed before their window is destroyed.
  RemovePropA(h, name);
}

// A window with an invalid area keeps receiving WM_PAINT until the area is validated. The test
// checks that this happens on both paths: through the default processing when nobody listens, and
// through the canvas when somebody does.
TEST(DispatchPaint, PaintEventOnlyWithAHandlerAndTheCanvasValidates) {
  WWindow window;
  ASSERT_TRUE(MakeTopLevel(window, "paint", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  HWND h = window.GetHandle();
  // Clears the painting left over from showing the window, so that the steps below start from a
  // known state.
  UpdateWindow(h);
  // Without a handler the default processing validates the window.
  InvalidateRect(h, nullptr, FALSE);
  UpdateWindow(h);
  RECT pending;
  // GetUpdateRect returns zero when nothing is left to paint.
  EXPECT_FALSE(GetUpdateRect(h, &pending, FALSE));
  Handlers handlers;
  int paints = 0;
  handlers.Listen(window, PaintEvent, [&](WObject*, WEventData* d) {
    ++paints;
    EXPECT_NE(static_cast<WPaintEventData*>(d)->canvas->GetHandle(), nullptr);
    return false;  // the answer does not matter
  });
  InvalidateRect(h, nullptr, FALSE);
  UpdateWindow(h);
  // Exactly one: a second event would mean that the area had not been validated.
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(GetUpdateRect(h, &pending, FALSE));
}

namespace {
// A window carrying a menu bar (forms set it; here the test does).
class MenuWindow : public WWindow {
 public:
  // Stores the bare pointer and creates nothing, so the menu must outlive its use by the window or
  // be taken away again with null.
  void UseMenu(WMenu* menu) { _menu = menu; }
};
}  // namespace

// Sends the messages Windows would send for a menu and checks which menu object raises the event.
// Commands are looked up by id through the popups, while popup and selection messages name their
// menu by handle.
TEST(DispatchRoute, MenuMessagesReachTheMenuObjects) {
  MenuWindow window;
  ASSERT_TRUE(MakeTopLevel(window));
  WMenu bar(true, nullptr);
  WPopupMenu* file = bar.AddPopup(new WPopupMenu("File"));
  ASSERT_NE(file, nullptr);
  WMenuItem* open = file->AddItem(new WMenuItem(401, "Open"));
  WMenuItem* top = bar.AddItem(new WMenuItem(402, "Top"));
  ASSERT_NE(open, nullptr);
  ASSERT_NE(top, nullptr);
  window.UseMenu(&bar);
  Handlers handlers;
  // Just the click is accepted; the other listeners are registered without an answer, to record
  // that the event came.
  handlers.Listen(*open, ClickEvent, Handlers::Answer(true));
  handlers.Listen(*open, SelectEvent);
  handlers.Listen(*top, SelectEvent);
  handlers.Listen(*file, InitMenuEvent);
  HWND h = window.GetHandle();
  // From the menu (code 0) and from an accelerator (code 1): the item inside the popup.
  EXPECT_EQ(SendMessageA(h, WM_COMMAND, MAKEWPARAM(401, 0), 0), 0);
  EXPECT_EQ(SendMessageA(h, WM_COMMAND, MAKEWPARAM(401, 1), 0), 0);
  EXPECT_EQ(handlers.Count(ClickEvent), 2);
  // An id no item has: nobody takes it.
  SendMessageA(h, WM_COMMAND, MAKEWPARAM(499, 0), 0);
  EXPECT_EQ(handlers.Count(ClickEvent), 2);
  // Popup initialisation raises InitMenuEvent on the popup object.
  SendMessageA(h, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file->GetHandle()), 0);
  EXPECT_EQ(handlers.Count(InitMenuEvent), 1);
  // Selection of an entry of the popup, and of an entry of the bar itself.
  SendMessageA(h, WM_MENUSELECT, MAKEWPARAM(401, MF_STRING),
               reinterpret_cast<LPARAM>(file->GetHandle()));
  // The same message with the bar's handle and an item that sits directly in the bar.
  SendMessageA(h, WM_MENUSELECT, MAKEWPARAM(402, MF_STRING),
               reinterpret_cast<LPARAM>(bar.GetHandle()));
  // The entries in order are two clicks, the popup's initialisation and two selections, so the
  // selections are at index 3 and 4.
  EXPECT_EQ(handlers.seen.size(), 5u);
  EXPECT_EQ(handlers.seen[3].source, open);
  EXPECT_EQ(handlers.seen[4].source, top);
  // The closing notification touches nothing.
  SendMessageA(h, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(handlers.seen.size(), 5u);
  // `bar` is declared after `window` and so is destroyed first; the window must not keep a pointer
  // to it.
  window.UseMenu(nullptr);
}
