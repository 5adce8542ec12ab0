// Tooltips (adding tools), hot keys and the find dialog's forwarding property.
#include <gtest/gtest.h>
#include <vexmol/wfinddlg.hpp>
#include <vexmol/whotkey.hpp>
#include <vexmol/wtooltip.hpp>
#include <vexmol/wwinevent.hpp>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ctltest.hpp"
#include "vxinput.hpp"

using ctltest::MakeTopLevel;
using ctltest::Recorder;
using ctltest::Rect;

namespace {

// Fills a tool record by position. For a stored text the control copies the characters into the
// caller's buffer; for a callback tool it replaces the lpszText pointer itself with
// LPSTR_TEXTCALLBACKA, so callers check the pointer in that case and the buffer in the other. The
// buffer needs at least 80 zeroed bytes, and the message's result is not looked at, so a bad index
// shows up as zero fields.
TTTOOLINFOA ReadTool(HWND tip, int index, char* text) {
  TTTOOLINFOA info = {};
  // The V1 size ends the structure after lpszText, so the control does not expect the members that
  // later versions added behind it.
  info.cbSize = TTTOOLINFOA_V1_SIZE;
  info.lpszText = text;
  SendMessageA(tip, TTM_ENUMTOOLSA, index, reinterpret_cast<LPARAM>(&info));
  return info;
}

}  // namespace

// ---- tooltip -------------------------------------------------------------------------------

TEST(ToolTip, AddRecordsWindowAndRectangleTools) {
  WWindow owner;
  ASSERT_TRUE(MakeTopLevel(owner));
  WWindow child;
  ASSERT_TRUE(child.Create(&owner, Rect(20, 30, 50, 40), nullptr, WS_CHILD | WS_VISIBLE, 0));
  WToolTip tip;
  ASSERT_TRUE(tip.Create(&owner));
  HWND handle = tip.GetHandle();
  char name[32] = {};
  GetClassNameA(handle, name, sizeof(name));
  EXPECT_STREQ(name, "tooltips_class32");
  EXPECT_TRUE(GetWindowLongA(handle, GWL_STYLE) & TTS_ALWAYSTIP);

  // The window's own text-callback tool: owner and id are its handle.
  EXPECT_TRUE(tip.Add(&owner, WTTWindow, Rect(0, 0, 0, 0), nullptr, &owner, 0, true));
  // Add also ties the tooltip to the window the tool belongs to, not only to the control's own
  // list.
  EXPECT_EQ(owner.GetToolTip(), &tip);
  // A rectangle tool with a stored text.
  EXPECT_TRUE(tip.Add(&owner, WTTRectangle, Rect(10, 20, 30, 40), "Hint", nullptr, 7, false));
  // A child window's tool: the child gets the tooltip too.
  EXPECT_TRUE(tip.Add(&owner, WTTWindow, Rect(0, 0, 0, 0), "Child", &child, 0, false));
  EXPECT_EQ(child.GetToolTip(), &tip);
  EXPECT_EQ(SendMessageA(handle, TTM_GETTOOLCOUNT, 0, 0), 3);

  char text[80] = {};
  TTTOOLINFOA first = ReadTool(handle, 0, text);
  EXPECT_TRUE(first.uFlags & TTF_IDISHWND);
  EXPECT_EQ(first.hwnd, owner.GetHandle());
  EXPECT_EQ(first.uId, reinterpret_cast<UINT_PTR>(owner.GetHandle()));
  EXPECT_EQ(first.lpszText, LPSTR_TEXTCALLBACKA);

  TTTOOLINFOA second = ReadTool(handle, 1, text);
  EXPECT_FALSE(second.uFlags & TTF_IDISHWND);
  EXPECT_EQ(second.hwnd, owner.GetHandle());
  EXPECT_EQ(second.uId, 7u);
  EXPECT_EQ(second.rect.left, 10);
  EXPECT_EQ(second.rect.top, 20);
  // The library's rectangle holds x, y, width and height while the control keeps edges: Rect(10,
  // 20, 30, 40) becomes right = 10 + 30 = 40 and bottom = 20 + 40 = 60.
  EXPECT_EQ(second.rect.right, 40);
  EXPECT_EQ(second.rect.bottom, 60);
  EXPECT_STREQ(text, "Hint");

  TTTOOLINFOA third = ReadTool(handle, 2, text);
  EXPECT_TRUE(third.uFlags & TTF_IDISHWND);
  EXPECT_EQ(third.uId, reinterpret_cast<UINT_PTR>(child.GetHandle()));
  EXPECT_STREQ(text, "Child");
}

TEST(ToolTip, TheTextCallbackIsRecordedAsSuch) {
  WWindow owner;
  ASSERT_TRUE(MakeTopLevel(owner));
  WToolTip tip;
  ASSERT_TRUE(tip.Create(&owner));
  // A text and the on-demand flag are given together here; the flag wins and the text is not
  // stored in the control.
  ASSERT_TRUE(tip.Add(&owner, WTTRectangle, Rect(0, 0, 10, 10), "ignored", nullptr, 3, true));
  // The control hands back the callback marker instead of a text.
  char text[80] = {};
  TTTOOLINFOA info = ReadTool(tip.GetHandle(), 0, text);
  EXPECT_EQ(info.lpszText, LPSTR_TEXTCALLBACKA);
  EXPECT_EQ(info.uId, 3u);
}

TEST(ToolTip, WithoutAWindowNoToolIsAdded) {
  WWindow owner;
  ASSERT_TRUE(MakeTopLevel(owner));
  WToolTip tip;
  // Create has not been called, so there is no control to send the tool to and Add reports
  // failure. The style is readable all the same, because it belongs to the object and not to the
  // window.
  EXPECT_FALSE(tip.Add(&owner, WTTWindow, Rect(0, 0, 0, 0), nullptr, &owner, 0, true));
  EXPECT_EQ(tip.GetStyle(), static_cast<WStyle>(TTS_ALWAYSTIP));
}

TEST(ToolTip, WholeTextsAreReadAndSurviveRecreation) {
  WWindow owner;
  ASSERT_TRUE(MakeTopLevel(owner));
  WToolTip tip;
  ASSERT_TRUE(tip.Create(&owner));
  // The control's ANSI reads stop at 80 bytes without a terminator.
  std::string longText(300, 't');
  // The odd last character makes a lost or cut tail visible, which a run of equal letters alone
  // would show only by its length.
  longText[299] = 'E';
  ASSERT_TRUE(
      tip.Add(&owner, WTTRectangle, Rect(0, 0, 20, 20), longText.c_str(), nullptr, 1, false));
  ASSERT_TRUE(tip.Add(&owner, WTTRectangle, Rect(20, 0, 20, 20), "short", nullptr, 2, false));
  ASSERT_TRUE(tip.Add(&owner, WTTWindow, Rect(0, 0, 0, 0), nullptr, &owner, 0, true));
  EXPECT_EQ(std::string(tip.GetText(0).GetAnsiText()), longText);
  EXPECT_EQ(std::string(tip.GetText(1).GetAnsiText()), "short");
  HWND old = tip.GetHandle();
  // CloneWindow replaces the native window, so a handle read earlier is stale afterwards and must
  // be fetched again. The tools have to arrive in the new window in the same order, since the
  // checks below address them by index.
  ASSERT_TRUE(tip.CloneWindow(tip.GetStyle(), tip.GetExtendedStyle(), nullptr));
  ASSERT_NE(tip.GetHandle(), old);
  ASSERT_EQ(tip.GetCount(), 3);
  EXPECT_EQ(std::string(tip.GetText(0).GetAnsiText()), longText);
  EXPECT_EQ(tip.GetID(1), 2);
  EXPECT_EQ(tip.GetType(0), WTTRectangle);
  EXPECT_EQ(tip.GetType(2), WTTWindow);
  char text[96] = {};
  // A tool whose text is asked for on demand must stay one after the move; storing the text it had
  // at that moment would freeze it.
  EXPECT_EQ(ReadTool(tip.GetHandle(), 2, text).lpszText, LPSTR_TEXTCALLBACKA);
}

TEST(ToolTip, TextOnDemandIsTheTextTheOwnerAnswers) {
  WWindow owner;
  ASSERT_TRUE(MakeTopLevel(owner));
  WToolTip tip;
  ASSERT_TRUE(tip.Create(&owner));
  ASSERT_TRUE(tip.Add(&owner, WTTWindow, Rect(0, 0, 0, 0), nullptr, &owner, 0, true));
  Recorder recorder;
  // The handler stands in for a program that supplies the text when asked: it writes into the
  // event record and returns true to say that the event was dealt with.
  recorder.Listen(owner, NeedToolTipTextEvent, [](WEventData* data) {
    static_cast<WToolTipTextEventData*>(data)->text = "asked for now";
    return true;
  });
  EXPECT_EQ(std::string(tip.GetText(0).GetAnsiText()), "asked for now");
  // One read of the text asks the owner exactly once.
  EXPECT_EQ(recorder.Count(NeedToolTipTextEvent), 1);
  // Only index 0 exists, and an index past the end gives a null text instead of an error or
  // another tool's text.
  EXPECT_TRUE(tip.GetText(5).GetNull());
}

TEST(ToolTip, ToolsAreReadAndChangedByIndex) {
  WWindow owner;
  ASSERT_TRUE(MakeTopLevel(owner));
  WWindow child;
  ASSERT_TRUE(child.Create(&owner, Rect(60, 0, 30, 30), nullptr, WS_CHILD | WS_VISIBLE, 0));
  WToolTip tip;
  ASSERT_TRUE(tip.Create(&owner));
  ASSERT_TRUE(tip.Add(&owner, WTTRectangle, Rect(10, 20, 30, 40), "rect", nullptr, 7, false));
  ASSERT_TRUE(tip.Add(&owner, WTTWindow, Rect(0, 0, 0, 0), "child", &child, 0, false));
  ASSERT_TRUE(tip.Add(&owner, WTTRectangle, Rect(100, 100, 5, 5), "a", nullptr, 8, false));
  ASSERT_TRUE(tip.Add(&owner, WTTRectangle, Rect(120, 100, 5, 5), "b", nullptr, 9, false));
  EXPECT_EQ(tip.GetID(0), 7);
  // With four tools the valid indexes are 0 to 3; an ID lookup beyond them gives -1.
  EXPECT_EQ(tip.GetID(9), -1);
  EXPECT_EQ(tip.GetParent(0L), &owner);
  EXPECT_EQ(tip.GetWindow(1), &child);
  // A rectangle tool has no window of its own, so the answer is null although its parent is known.
  EXPECT_EQ(tip.GetWindow(0), nullptr);
  WRect r = tip.GetRectangle(0L);
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.height, 40);
  // An index out of range yields a rectangle without width, while the setter below reports the
  // same mistake by returning false.
  EXPECT_EQ(tip.GetRectangle(12L).width, 0);
  ASSERT_TRUE(tip.SetRectangle(0L, Rect(1, 2, 3, 4)));
  EXPECT_EQ(tip.GetRectangle(0L).y, 2);
  EXPECT_FALSE(tip.SetRectangle(12L, Rect(1, 2, 3, 4)));
  ASSERT_TRUE(tip.SetText(0L, "renamed"));
  EXPECT_EQ(std::string(tip.GetText(0L).GetAnsiText()), "renamed");
  // The first tool now covers x from 1 up to 4 and y from 2 up to 6, so (2, 3) hits it. This
  // depends on the SetRectangle call above: the old rectangle began at (10, 20).
  WPoint inside;
  inside.x = 2;
  inside.y = 3;
  EXPECT_EQ(tip.Retrieve(inside, &owner), 0);
  WPoint outside;
  outside.x = 300;
  outside.y = 250;
  EXPECT_EQ(tip.Retrieve(outside, &owner), -1);
  // Deleting index 2 removes "a" and moves "b" down from 3 to 2, leaving three tools.
  EXPECT_TRUE(tip.Delete(2));
  EXPECT_FALSE(tip.Delete(7));
  EXPECT_EQ(tip.GetCount(), 3);
  EXPECT_TRUE(tip.DeleteAll());
  EXPECT_EQ(tip.GetCount(), 0);
}

// ---- hot key -------------------------------------------------------------------------------

TEST(HotKey, ControlPacksKeyAndModifiers) {
  WHotKeyInfo empty;
  EXPECT_EQ(empty.modifiers, 0u);
  EXPECT_EQ(empty.key, 0u);
  WWindow form;
  ASSERT_TRUE(MakeTopLevel(form));
  WHotKey hotKey;
  ASSERT_TRUE(hotKey.Create(&form, Rect(5, 5, 120, 22), nullptr));
  HWND handle = hotKey.GetHandle();
  char name[32] = {};
  GetClassNameA(handle, name, sizeof(name));
  EXPECT_STREQ(name, "msctls_hotkey32");
  // The control takes the virtual key in the low byte and the HOTKEYF modifiers in the high byte,
  // and HKM_GETHOTKEY answers in the same packing.
  SendMessageA(handle, HKM_SETHOTKEY, MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT), 0);
  LRESULT answer = SendMessageA(handle, HKM_GETHOTKEY, 0, 0);
  EXPECT_EQ(LOBYTE(LOWORD(answer)), 'Q');
  EXPECT_EQ(HIBYTE(LOWORD(answer)), HOTKEYF_CONTROL | HOTKEYF_ALT);
}

using vxtest::Key;

TEST(HotKeySerial, TypedCombinationIsAnsweredPacked) {
  WWindow form;
  ASSERT_TRUE(MakeTopLevel(form));
  ShowWindow(form.GetHandle(), SW_SHOW);
  SetForegroundWindow(form.GetHandle());
  WHotKey hotKey;
  ASSERT_TRUE(hotKey.Create(&form, Rect(5, 5, 120, 22), nullptr));
  HWND handle = hotKey.GetHandle();
  SetFocus(handle);
  // Focus depends on the desktop the test runs on. Without it the keys would go to some other
  // window, so the test is skipped and not failed.
  if (GetFocus() != handle) GTEST_SKIP() << "the hot-key control did not get the focus";
  // The modifiers go down before Q and come up after it, so that both are held at the moment the
  // control sees the letter.
  Key(VK_CONTROL, true);
  Key(VK_MENU, true);
  Key('Q', true);
  Key('Q', false);
  Key(VK_MENU, false);
  Key(VK_CONTROL, false);
  // The typed keys arrive through the message queue, so the test pumps until the low byte reads Q
  // before it looks at the modifiers.
  ASSERT_TRUE(vxtest::PumpUntil(
      [&] { return LOBYTE(SendMessageA(handle, HKM_GETHOTKEY, 0, 0)) == 'Q'; }, 5000));
  LRESULT answer = SendMessageA(handle, HKM_GETHOTKEY, 0, 0);
  EXPECT_EQ(HIBYTE(LOWORD(answer)), HOTKEYF_CONTROL | HOTKEYF_ALT);
}

// ---- find and replace dialog ---------------------------------------------------------------

namespace {

// What the owner window sees of "commdlg_FindReplace" while the dialog runs.
struct OwnerSeen {
  UINT message = 0;
  LPARAM record = 0;
  HANDLE property = nullptr;  // the property named after the record, read at that moment
  DWORD flags = 0;
  int count = 0;
};
// A window procedure gets no context pointer, so what it sees goes into a global, which the test
// resets before use.
OwnerSeen g_owner;

std::string PropertyName(LPARAM record) {
  char name[32];
  // The name is the prefix and the record's address as eight padded hex digits: 0x12ab40 gives
  // "HWNDFOR0012ab40", 15 characters and the terminator.
  snprintf(name, sizeof(name), "HWNDFOR%08x", static_cast<unsigned>(record));
  return name;
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The zero test keeps WM_NULL, whose number is 0, from being taken for the find message while no
  // number has been registered.
  if (g_owner.message && message == g_owner.message) {
    g_owner.record = lParam;
    // The property has to be read here, because it is gone once the dialog window is destroyed.
    g_owner.property = GetPropA(window, PropertyName(lParam).c_str());
    g_owner.flags = reinterpret_cast<FINDREPLACEA*>(lParam)->Flags;
    ++g_owner.count;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The owner's "HWNDFOR" properties: their count and the value of the last one.
struct ForwardProperties {
  int count = 0;
  HANDLE value = nullptr;
};

BOOL CALLBACK CollectForward(HWND, LPSTR name, HANDLE value, ULONG_PTR data) {
  ForwardProperties* found = reinterpret_cast<ForwardProperties*>(data);
  // Property names can be atoms, passed as a small integer in place of a pointer. The high word
  // tells them apart, and strncmp would read an invalid address without this test.
  if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) && strncmp(name, "HWNDFOR", 7) == 0) {
    ++found->count;
    found->value = value;
  }
  return TRUE;
}

ForwardProperties Forwards(HWND window) {
  ForwardProperties found;
  EnumPropsExA(window, CollectForward, reinterpret_cast<LPARAM>(&found));
  return found;
}

int CountProperties(HWND window) { return Forwards(window).count; }

HWND MakeOwner() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = OwnerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "VexmolTestFindOwner";
  // The result is ignored: if the class is already registered, this call fails and the window can
  // still be created from the existing class.
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, "owner", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

}  // namespace

TEST(FindReplaceDialog, OwnerCarriesThePropertyWhileTheDialogExists) {
  vxtest::ExpectDialogs expect;
  g_owner = OwnerSeen();
  // The same string gives the same message number everywhere in the session, so this is the number
  // the common dialog will send.
  g_owner.message = RegisterWindowMessageA(FINDMSGSTRINGA);
  HWND ownerHandle = MakeOwner();
  ASSERT_NE(ownerHandle, nullptr);
  WWindow owner;
  ASSERT_TRUE(owner.AttachToWindow(ownerHandle, true, false));

  WFindReplaceDialog dialog;
  Recorder recorder;
  recorder.Listen(dialog, CreateEvent);
  recorder.Listen(dialog, DestroyEvent);
  EXPECT_TRUE(dialog.SetOwner(&owner));
  // Naming an owner alone leaves no property; it appears with the dialog.
  ASSERT_EQ(CountProperties(ownerHandle), 0);
  ASSERT_TRUE(dialog.PromptForFind());
  EXPECT_EQ(recorder.Count(CreateEvent), 1);
  ASSERT_EQ(CountProperties(ownerHandle), 1);
  // Asking again only brings the open dialog up.
  EXPECT_TRUE(dialog.PromptForFind());
  EXPECT_EQ(recorder.Count(CreateEvent), 1);
  EXPECT_EQ(CountProperties(ownerHandle), 1);

  // Closing sends the owner the record (FR_DIALOGTERM); the property names that record and
  // holds the dialog window until the window goes.
  HWND found = static_cast<HWND>(Forwards(ownerHandle).value);
  ASSERT_TRUE(IsWindow(found));
  EXPECT_EQ(GetWindow(found, GW_OWNER), ownerHandle);
  SendMessageA(found, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(vxtest::PumpUntil([&] { return !IsWindow(found); }, 5000));
  EXPECT_EQ(g_owner.count, 1);
  ASSERT_NE(g_owner.record, 0);
  EXPECT_TRUE(g_owner.flags & FR_DIALOGTERM) << std::hex << g_owner.flags;
  // Equality here shows that the property's name was built from the very record the owner
  // received.
  EXPECT_EQ(g_owner.property, static_cast<HANDLE>(found));
  EXPECT_EQ(CountProperties(ownerHandle), 0);
  EXPECT_EQ(recorder.Count(DestroyEvent), 1);

  // The same object opens it again, and its destructor takes the property away.
  {
    WFindReplaceDialog second;
    ASSERT_TRUE(second.SetOwner(&owner));
    ASSERT_TRUE(second.PromptForFind());
    EXPECT_EQ(CountProperties(ownerHandle), 1);
    ASSERT_TRUE(dialog.PromptForFind());
    EXPECT_EQ(recorder.Count(CreateEvent), 2);
    // Two open dialogs use two records, hence two differently named properties on one owner.
    EXPECT_EQ(CountProperties(ownerHandle), 2);
  }
  EXPECT_EQ(CountProperties(ownerHandle), 1);
  // The first dialog is still open and owned by this window, so Windows destroys it along with the
  // owner, while both library objects still exist.
  DestroyWindow(ownerHandle);
}

TEST(FindReplaceDialog, WithoutAnOwnerNoDialogOpens) {
  vxtest::ExpectDialogs expect;
  WFindReplaceDialog dialog;
  // A missing owner makes the call fail instead of opening a dialog that has no window to report
  // to.
  EXPECT_FALSE(dialog.PromptForFind());
  EXPECT_EQ(dialog.GetOwner(), nullptr);
}
