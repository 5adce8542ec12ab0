// Application services that use desktop-wide state: the clipboard, the foreground window and
// the keyboard and mouse state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vexmol/wapplication.hpp>
#include <vexmol/wbitmap.hpp>

#include "test_window_support.hpp"
#include "vxinput.hpp"

using wintest::Rect;

// Checks the application services whose state is shared by the whole desktop: the clipboard, the
// foreground, active and focus windows, and the keys and mouse buttons held down. Most checks set
// a state through the library or the system and compare the library's answer with the system's own
// view. The clipboard keeps its contents from one test to the next, so each clipboard round trip
// empties it before setting data. Window and input changes can arrive late, so the tests that
// depend on them pump messages until the expected state appears.
TEST(ClipboardFormatNames, LibraryNamesAreTheStandardFormats) {
  struct Case {
    const char* name;
    int format;
  } cases[] = {
      {"VEXMOL_CLIPBOARD_TEXT", CF_TEXT},
      {"VEXMOL_CLIPBOARD_DIF", CF_DIF},
      {"VEXMOL_CLIPBOARD_BITMAP", CF_BITMAP},
      {"VEXMOL_CLIPBOARD_DI_BITMAP", CF_DIB},
      {"VEXMOL_CLIPBOARD_DSP_BITMAP", 0x82},
      {"VEXMOL_CLIPBOARD_OEM_TEXT", CF_OEMTEXT},
      {"VEXMOL_CLIPBOARD_UNICODE_TEXT", CF_UNICODETEXT},
      {"VEXMOL_CLIPBOARD_TIFF", CF_TIFF},
      {"VEXMOL_CLIPBOARD_WAVE", CF_WAVE},
      {"VEXMOL_CLIPBOARD_SYLK", CF_SYLK},
      {"VEXMOL_CLIPBOARD_RIFF", CF_RIFF},
      {"VEXMOL_CLIPBOARD_PEN_DATA", CF_PENDATA},
      {"VEXMOL_CLIPBOARD_PALETTE", CF_PALETTE},
      {"VEXMOL_CLIPBOARD_OWNER_DISPLAY", 0x80},
      {"VEXMOL_CLIPBOARD_META_FILE", CF_METAFILEPICT},
      {"VEXMOL_CLIPBOARD_LOCALE", CF_LOCALE},
      {"VEXMOL_CLIPBOARD_HDROP", CF_HDROP},
      {"VEXMOL_CLIPBOARD_DSP_TEXT", 0x81},
      {"VEXMOL_CLIPBOARD_DSP_META_FILE", 0x83},
      {"VEXMOL_CLIPBOARD_EN_META_FILE", CF_ENHMETAFILE},
      {"VEXMOL_CLIPBOARD_DSP_EN_META_FILE", 0x8E},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WApplication::ClipboardFormatFromName(c.name), c.format) << c.name;
}

TEST(ClipboardFormatNames, OtherNamesAreRegistered) {
  // Names are compared with case: the lower-case name is just another registered format.
  int lower = WApplication::ClipboardFormatFromName("vexmol_clipboard_text");
  // Names outside the library's own list go to the system, which gives registered formats numbers
  // from 0xC000 up. The lower bound below therefore shows that a name was registered and not
  // mapped to a standard format.
  int own = WApplication::ClipboardFormatFromName("Vexmol Test Format");
  EXPECT_GE(lower, 0xC000);
  EXPECT_GE(own, 0xC000);
  EXPECT_NE(lower, own);
  EXPECT_EQ(WApplication::ClipboardFormatFromName("Vexmol Test Format"), own);
  // The system answers the same number whenever the same name is registered, so a direct call
  // shows that the library passes the name on unchanged.
  EXPECT_EQ(static_cast<UINT>(own), RegisterClipboardFormatA("Vexmol Test Format"));
  EXPECT_EQ(WApplication::ClipboardFormatFromName(nullptr), 0);
}

TEST(ClipboardSerial, TextRoundTripThroughTheLibrarysFormatName) {
  WApplication application;
  ASSERT_TRUE(application.EmptyClipboard());
  ASSERT_TRUE(application.SetClipboardText("hello clipboard"));
  EXPECT_STREQ(application.GetClipboardText().GetAnsiText(), "hello clipboard");
  const char* data =
      static_cast<const char*>(application.GetClipboardData("VEXMOL_CLIPBOARD_TEXT"));
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data, "hello clipboard");
  // The answer is the library's own copy: it survives a change of the clipboard.
  ASSERT_TRUE(application.EmptyClipboard());
  // The pointer is read here before GetClipboardData is called again; the test shows that it
  // outlives a change of the clipboard, not that it outlives another call.
  EXPECT_STREQ(data, "hello clipboard");
  EXPECT_EQ(application.GetClipboardData(CF_TEXT), nullptr);
  // No text at all is a null string; a stored empty text is not null, as the next test checks.
  EXPECT_TRUE(application.GetClipboardText().GetNull());

  // The system makes the Unicode form of the text.
  ASSERT_TRUE(application.SetClipboardText("wide too"));
  const wchar_t* wide =
      static_cast<const wchar_t*>(application.GetClipboardData("VEXMOL_CLIPBOARD_UNICODE_TEXT"));
  ASSERT_NE(wide, nullptr);
  EXPECT_STREQ(wide, L"wide too");
}

TEST(ClipboardSerial, EmptyAndUnterminatedTexts) {
  WApplication application;
  ASSERT_TRUE(application.EmptyClipboard());
  ASSERT_TRUE(application.SetClipboardText(""));
  // An empty text still stores its terminator, so the format is present and the answer is a
  // pointer to '\0', not null.
  const char* data = static_cast<const char*>(application.GetClipboardData(CF_TEXT));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data[0], '\0');
  WString text = application.GetClipboardText();
  EXPECT_FALSE(text.GetNull());
  EXPECT_TRUE(text.GetEmpty());

  // Text memory without a terminator is read only as far as the memory goes. (Wine keeps
  // such text with its last byte made the terminator: "ab".)
  ASSERT_TRUE(application.EmptyClipboard());
  char unterminated[3] = {'a', 'b', 'c'};
  // The length 3 is passed explicitly because nothing in the array marks its end.
  ASSERT_TRUE(application.SetClipboardData(unterminated, 3, CF_TEXT));
  std::string read = application.GetClipboardText().GetAnsiText();
  EXPECT_TRUE(read == "abc" || read == "ab") << read;

  // A long text.
  std::string longText(100000, 'L');
  ASSERT_TRUE(application.EmptyClipboard());
  ASSERT_TRUE(application.SetClipboardText(longText.c_str()));
  // Comparing whole strings checks length and contents together, so a text cut short at some
  // buffer size would fail.
  EXPECT_EQ(std::string(application.GetClipboardText().GetAnsiText()), longText);
}

TEST(ClipboardSerial, BinaryDataOfARegisteredFormat) {
  WApplication application;
  ASSERT_TRUE(application.EmptyClipboard());
  // The zero bytes show that the data is copied by count: a copy made as text would stop after the
  // first byte.
  unsigned char bytes[] = {1, 0, 2, 0, 255};
  ASSERT_TRUE(application.SetClipboardData(bytes, sizeof(bytes), "Vexmol Test Format"));
  const unsigned char* data =
      static_cast<const unsigned char*>(application.GetClipboardData("Vexmol Test Format"));
  ASSERT_NE(data, nullptr);
  // The answer carries no length, so only the five bytes known to be stored are compared.
  EXPECT_EQ(std::memcmp(data, bytes, sizeof(bytes)), 0);
  EXPECT_EQ(application.GetClipboardData("Vexmol Other Format"), nullptr);
  // Bad input is refused without touching the clipboard.
  EXPECT_FALSE(application.SetClipboardData(nullptr, 4, CF_TEXT));
  EXPECT_FALSE(application.SetClipboardData(bytes, -1, CF_TEXT));
  // The earlier data must still be there, which shows that the refused calls did not empty the
  // clipboard first.
  EXPECT_NE(application.GetClipboardData("Vexmol Test Format"), nullptr);
}

TEST(ClipboardSerial, OwnerWindows) {
  WApplication application;
  // Without an owner, the application's own hidden window opens the clipboard.
  ASSERT_TRUE(application.EmptyClipboard());
  // Emptying the clipboard makes the window that opened it the owner, so asking for the owner
  // reveals which window the library used.
  HWND hidden = GetClipboardOwner();
  ASSERT_NE(hidden, nullptr);
  DWORD process = 0;
  GetWindowThreadProcessId(hidden, &process);
  EXPECT_EQ(process, GetCurrentProcessId());
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_EQ(GetParent(hidden), nullptr);
  // Masking first allows further style bits, but every bit of WS_OVERLAPPEDWINDOW has to be set.
  EXPECT_EQ(GetWindowLongA(hidden, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  ASSERT_TRUE(application.EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), hidden);  // made once

  WWindow owner;
  ASSERT_TRUE(wintest::MakeTopLevel(owner, "clipboard owner"));
  // Ownership changes when the clipboard is emptied, so the owner is passed here and not just to
  // SetClipboardText.
  ASSERT_TRUE(application.EmptyClipboard(&owner));
  EXPECT_EQ(GetClipboardOwner(), owner.GetHandle());
  ASSERT_TRUE(application.SetClipboardText("owned", &owner));
  EXPECT_STREQ(application.GetClipboardText(&owner).GetAnsiText(), "owned");

  // While another window holds the clipboard open, every service fails.
  ASSERT_TRUE(OpenClipboard(owner.GetHandle()));
  HANDLE holder = vxtest::StartThread([&application]() -> DWORD {
    // The && chain stops at the first call that unexpectedly succeeds; the thread then ends with 1
    // instead of 0.
    bool failed = !application.EmptyClipboard() && !application.SetClipboardText("x") &&
                  application.GetClipboardText().GetNull();
    return failed ? 0 : 1;
  });
  EXPECT_EQ(WaitForSingleObject(holder, 10000), WAIT_OBJECT_0);
  // Starts at 2, which the thread never returns, so a failed query is not taken for success.
  DWORD code = 2;
  GetExitCodeThread(holder, &code);
  CloseHandle(holder);
  // The checks since OpenClipboard are EXPECTs, which carry on after a failure, so the clipboard
  // is closed in any case and later tests can open it.
  CloseClipboard();
  EXPECT_EQ(code, 0u);
}

TEST(ClipboardSerial, BitmapRoundTrip) {
  WApplication application;
  ASSERT_TRUE(application.EmptyClipboard());
  {
    WBitmap bitmap(12, 7, 1, 32);
    ASSERT_NE(bitmap.GetHandle(), nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap.GetHandle());
    HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
    RECT all = {0, 0, 12, 7};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // The bitmap leaves the device context before it is handed over, since a bitmap can be
    // selected into only one context at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
    ASSERT_TRUE(application.SetClipboardBitmap(bitmap));
    // The value keeps its own bitmap, and deletes it here.
  }
  WBitmap copy = application.GetClipboardBitmap();
  ASSERT_NE(copy.GetHandle(), nullptr);
  BITMAP record = {};
  ASSERT_NE(GetObjectA(copy.GetHandle(), sizeof(record), &record), 0);
  EXPECT_EQ(record.bmWidth, 12);
  EXPECT_EQ(record.bmHeight, 7);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, copy.GetHandle());
  // The mask keeps the 24 colour bits, here 0x1EC80A. A failed read answers 0xFFFFFFFF, which
  // masks to white and still differs.
  EXPECT_EQ(GetPixel(dc, 5, 3) & 0xFFFFFF, RGB(10, 200, 30));
  SelectObject(dc, old);
  DeleteDC(dc);
  // Saved before Clear, so that the bitmap can still be looked up once the value has let go of it.
  WBitmapHandle handle = copy.GetHandle();
  copy.Clear();  // not owned by the value: the clipboard's bitmap stays
  EXPECT_NE(GetObjectA(handle, sizeof(record), &record), 0);
  ASSERT_TRUE(application.EmptyClipboard());
  EXPECT_EQ(application.GetClipboardBitmap().GetHandle(), nullptr);
  EXPECT_FALSE(application.SetClipboardBitmap(WBitmap()));
}

// ---- foreground and input state --------------------------------------------------------------

TEST(AppServicesSerial, ForegroundWindowObjects) {
  WWindow window;
  ASSERT_TRUE(window.Create(nullptr, Rect(30, 30, 200, 120), "foreground",
                            WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0));
  ASSERT_TRUE(WApplication::SetForegroundWindow(&window));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return GetForegroundWindow() == window.GetHandle(); }));
  EXPECT_EQ(WApplication::GetForegroundWindowHandle(), window.GetHandle());
  // The answer is the very object created above, found from the window's handle, and not a new
  // wrapper around it.
  EXPECT_EQ(WApplication::GetForegroundWindow(), &window);

  // A foreground window without an object of this process answers null.
  HWND raw = CreateWindowA("STATIC", "raw", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 260, 30, 100, 80,
                           nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(raw);
  ASSERT_TRUE(vxtest::PumpUntil([&] { return GetForegroundWindow() == raw; }));
  EXPECT_EQ(WApplication::GetForegroundWindow(), nullptr);
  // No library object stands for this window, so the test destroys it itself.
  DestroyWindow(raw);
}

TEST(AppServicesSerial, ActiveAndFocusWindowsOfTheThread) {
  WWindow window;
  ASSERT_TRUE(window.Create(nullptr, Rect(10, 10, 200, 100), "active",
                            WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0));
  EXPECT_TRUE(WApplication::SetActiveWindow(&window));
  EXPECT_EQ(WApplication::GetActiveWindow(), &window);
  // Activating a top-level window also gives it the keyboard focus by default, so no separate
  // focus call is needed.
  EXPECT_EQ(WApplication::GetFocusWindow(), &window);
  HWND raw = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, window.GetHandle(),
                           nullptr, nullptr, nullptr);
  SetFocus(raw);
  EXPECT_EQ(WApplication::GetFocusWindow(), nullptr);  // no library object
  EXPECT_EQ(WApplication::GetDesktopWindowHandle(), GetDesktopWindow());
}

namespace {

using vxtest::Key;
using vxtest::Mouse;

// Pumps until the state bits hold (the input arrives asynchronously).
bool StateBecomes(WULong bits) {
  // The whole state has to be equal, not just contain the bits: one extra key or button held down
  // makes the wait fail.
  return vxtest::PumpUntil([bits] { return WApplication::GetKeyboardState() == bits; }, 5000);
}

}  // namespace

TEST(AppServicesSerial, KeyboardStateBits) {
  WWindow window;
  ASSERT_TRUE(window.Create(nullptr, Rect(100, 100, 300, 200), "keys", WS_POPUP | WS_VISIBLE, 0));
  SetForegroundWindow(window.GetHandle());
  SetCursorPos(250, 200);
  // Everything must be released at the start, because the exact comparisons below would otherwise
  // fail for a key the test never pressed.
  ASSERT_TRUE(StateBecomes(0));
  struct Case {
    WORD key;
    WULong bit;
  } keys[] = {{VK_SHIFT, WKSShift}, {VK_CONTROL, WKSControl}, {VK_MENU, WKSAlt}};
  // Collects the bits of the keys held so far: Shift, then Shift and Control, then all three.
  // Releasing in the same order leaves Control and Alt, then Alt, then 0.
  WULong held = 0;
  for (const Case& c : keys) {
    Key(c.key, true);
    held |= c.bit;
    EXPECT_TRUE(StateBecomes(held)) << c.key;
  }
  for (const Case& c : keys) {
    Key(c.key, false);
    held &= ~c.bit;
    EXPECT_TRUE(StateBecomes(held)) << c.key;
  }
  struct Button {
    DWORD down, up;
    WULong bit;
  } buttons[] = {{MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, WKSLeftButton},
                 {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, WKSRightButton},
                 {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, WKSMiddleButton}};
  // Buttons are tried one at a time, each starting from and returning to 0, so no bits add up as
  // they do for the keys.
  for (const Button& b : buttons) {
    Mouse(b.down);
    EXPECT_TRUE(StateBecomes(b.bit)) << b.bit;
    Mouse(b.up);
    EXPECT_TRUE(StateBecomes(0)) << b.bit;
  }
  // With the buttons swapped the bits name the logical buttons.
  BOOL wasSwapped = SwapMouseButton(TRUE);
  Mouse(MOUSEEVENTF_LEFTDOWN);
  EXPECT_TRUE(StateBecomes(WKSRightButton));
  Mouse(MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(StateBecomes(0));
  // The swap applies to the whole desktop, so the earlier setting is put back; the checks in
  // between are EXPECTs and cannot leave the test before this line.
  SwapMouseButton(wasSwapped);
}
