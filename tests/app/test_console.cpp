// Console tests run in child processes: each child leaves the console it inherited from the
// test runner and allocates one of its own, so the runner's output is never touched. A child
// answers 0, or the source line of the first check that failed.
#include <gtest/gtest.h>
#include <io.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vexmol/wconsole.hpp>

#include "vxtest.hpp"

#define CHILD_CHECK(cond)         \
  do {                            \
    if (!(cond)) return __LINE__; \
  } while (0)

namespace {

WString S(const char* text) { return WString(text, static_cast<WULong>(-1)); }

HANDLE Out() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE In() { return GetStdHandle(STD_INPUT_HANDLE); }

WORD Attribute() {
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  GetConsoleScreenBufferInfo(Out(), &info);
  return info.wAttributes;
}

// Reads the screen through a handle of its own, whatever the standard handles are.
std::string ScreenText(SHORT x, SHORT y, DWORD count) {
  HANDLE screen =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  std::string text(count, '\0');
  DWORD read = 0;
  COORD at = {x, y};
  ReadConsoleOutputCharacterA(screen, &text[0], count, at, &read);
  CloseHandle(screen);
  text.resize(read);
  return text;
}

bool SameRGB(const WColor& c, int r, int g, int b) {
  return c.GetRed() == r && c.GetGreen() == g && c.GetBlue() == b;
}

// Queues key presses as a person would type them.
bool Type(const std::string& keys) {
  std::string copy = keys;
  for (char ch : copy) {
    INPUT_RECORD record[2] = {};
    for (int i = 0; i < 2; ++i) {
      record[i].EventType = KEY_EVENT;
      record[i].Event.KeyEvent.bKeyDown = i == 0;
      record[i].Event.KeyEvent.wRepeatCount = 1;
      record[i].Event.KeyEvent.wVirtualKeyCode = ch == '\r' ? VK_RETURN : VkKeyScanA(ch) & 0xFF;
      record[i].Event.KeyEvent.uChar.AsciiChar = ch;
    }
    DWORD written = 0;
    if (!WriteConsoleInputA(In(), record, 2, &written) || written != 2) return false;
  }
  return true;
}

// Leaves the inherited console and creates the child's own.
bool OwnConsole(WConsole& console) {
  FreeConsole();
  return console.Create();
}

}  // namespace

VXTEST_CHILD(console_colours) {
  WConsole console;
  CHILD_CHECK(strcmp(console.GetClassNameA(), "WConsole") == 0);
  CHILD_CHECK(console.IsDerivedFrom(WObject::ClassID()));
  CHILD_CHECK(OwnConsole(console));
  // Wine's new console starts white on black (attribute 0x0F).
  CHILD_CHECK(Attribute() == 0x0F);
  CHILD_CHECK(SameRGB(console.GetForeColor(), 255, 255, 255));
  CHILD_CHECK(SameRGB(console.GetBackColor(), 0, 0, 0));
  // Create on a process that has a console keeps it and reads its attribute again.
  SetConsoleTextAttribute(Out(), 0x07);
  CHILD_CHECK(console.Create());
  CHILD_CHECK(SameRGB(console.GetForeColor(), 128, 128, 128));
  CHILD_CHECK(SameRGB(console.GetBackColor(), 0, 0, 0));

  SetConsoleTextAttribute(Out(), 0x10);
  CHILD_CHECK(console.SetForeColor(WColor(255, 0, 0)));
  CHILD_CHECK(Attribute() == 0x1C);
  CHILD_CHECK(SameRGB(console.GetForeColor(), 255, 0, 0));
  CHILD_CHECK(console.SetBackColor(WColor(0, 128, 128)));
  CHILD_CHECK(Attribute() == 0x3C);
  CHILD_CHECK(SameRGB(console.GetBackColor(), 0, 128, 128));
  // A mix of half and full components is shown at full intensity.
  CHILD_CHECK(console.SetForeColor(WColor(128, 255, 0)));
  CHILD_CHECK(Attribute() == 0x3E);
  CHILD_CHECK(console.SetForeColor(WColor(WColorBlack)));
  CHILD_CHECK(Attribute() == 0x30);
  // Colours the console cannot show are refused and change nothing.
  CHILD_CHECK(!console.SetForeColor(WColor(200, 0, 0)));
  CHILD_CHECK(!console.SetBackColor(WColor(0, 0, 1)));
  CHILD_CHECK(Attribute() == 0x30);
  CHILD_CHECK(SameRGB(console.GetForeColor(), 0, 0, 0));
  CHILD_CHECK(SameRGB(console.GetBackColor(), 0, 128, 128));
  return 0;
}

VXTEST_CHILD(console_title_and_size) {
  WConsole console;
  CHILD_CHECK(OwnConsole(console));
  CHILD_CHECK(console.SetText(S("Vexmol console test")));
  CHILD_CHECK(strcmp(console.GetText().GetAnsiText(), "Vexmol console test") == 0);
  // Titles are read up to 256 characters.
  std::string longTitle(300, 't');
  CHILD_CHECK(console.SetText(S(longTitle.c_str())));
  CHILD_CHECK(console.GetText().GetAnsiLength() == 256);

  CHILD_CHECK(console.GetMaximumColumns() > 0 && console.GetMaximumRows() > 0);
  WUShort columns = console.GetColumnCount(), rows = console.GetRowCount();
  CHILD_CHECK(columns > 0 && rows > 0);
  // Wider than the buffer: the buffer grows first, then the window follows to the new edge.
  WUShort wider = static_cast<WUShort>(columns + 40);
  CHILD_CHECK(console.SetColumnCount(wider));
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  GetConsoleScreenBufferInfo(Out(), &info);
  CHILD_CHECK(info.dwSize.X == wider && info.dwSize.Y == rows);
  CHILD_CHECK(info.srWindow.Right == wider - 1);
  CHILD_CHECK(console.GetColumnCount() == wider);
  CHILD_CHECK(console.SetColumnCount(columns));
  CHILD_CHECK(console.GetColumnCount() == columns);
  CHILD_CHECK(console.SetRowCount(static_cast<WUShort>(rows + 100)));
  CHILD_CHECK(console.GetRowCount() == rows + 100);
  CHILD_CHECK(!console.SetColumnCount(0));

  CHILD_CHECK(console.SetCursorSize(50));
  CHILD_CHECK(console.GetCursorSize() == 50);
  CHILD_CHECK(console.SetCursorVisible(false));
  CHILD_CHECK(!console.GetCursorVisible());
  CHILD_CHECK(console.GetCursorSize() == 50);
  CHILD_CHECK(console.SetCursorVisible(true));
  CHILD_CHECK(console.GetCursorVisible());

  CHILD_CHECK(console.SetCodePage(850));
  CHILD_CHECK(console.GetCodePage() == 850);
  CHILD_CHECK(!console.SetCodePage(12345));
  CHILD_CHECK(console.GetCodePage() == 850);
  return 0;
}

VXTEST_CHILD(console_write_and_clear) {
  WConsole console;
  CHILD_CHECK(OwnConsole(console));
  CHILD_CHECK(console.SetCursorPosition(WPoint()));
  CHILD_CHECK(console.Write(S("hello console")));
  CHILD_CHECK(ScreenText(0, 0, 13) == "hello console");
  WPoint at = console.GetCursorPosition();
  CHILD_CHECK(at.x == 13 && at.y == 0);
  WPoint there;
  there.x = 4;
  there.y = 3;
  CHILD_CHECK(console.SetCursorPosition(there));
  CHILD_CHECK(console.Write(S("x")));
  CHILD_CHECK(ScreenText(4, 3, 1) == "x");
  CHILD_CHECK(!console.Write(WString()));  // a null string
  CHILD_CHECK(console.Write(S("")));

  SetConsoleTextAttribute(Out(), 0x1E);
  CHILD_CHECK(console.Clear());
  CHILD_CHECK(ScreenText(0, 0, 13) == std::string(13, ' '));
  CHILD_CHECK(ScreenText(4, 3, 1) == " ");
  WORD cell = 0;
  DWORD read = 0;
  COORD last = {static_cast<SHORT>(console.GetColumnCount() - 1),
                static_cast<SHORT>(console.GetRowCount() - 1)};
  ReadConsoleOutputAttribute(Out(), &cell, 1, last, &read);
  CHILD_CHECK(cell == 0x1E);
  at = console.GetCursorPosition();
  CHILD_CHECK(at.x == 5 && at.y == 3);  // the cursor does not move
  return 0;
}

VXTEST_CHILD(console_read) {
  WConsole console;
  CHILD_CHECK(OwnConsole(console));
  CHILD_CHECK(console.GetLineInput() && console.GetEchoInput());
  WString text;
  CHILD_CHECK(Type("typed line\r"));
  CHILD_CHECK(console.Read(text));
  CHILD_CHECK(strcmp(text.GetAnsiText(), "typed line\r\n") == 0);
  CHILD_CHECK(ScreenText(0, 0, 10) == "typed line");  // echoed

  CHILD_CHECK(console.SetEchoInput(false));
  CHILD_CHECK(!console.GetEchoInput());
  CHILD_CHECK(console.SetLineInput(false));
  CHILD_CHECK(!console.GetLineInput());
  CHILD_CHECK(Type("ab"));
  CHILD_CHECK(console.Read(text));
  CHILD_CHECK(text.GetAnsiLength() >= 1 && text.GetAnsiLength() <= 2);
  CHILD_CHECK(strncmp(text.GetAnsiText(), "ab", text.GetAnsiLength()) == 0);
  CHILD_CHECK(console.Flush());
  DWORD pending = 99;
  GetNumberOfConsoleInputEvents(In(), &pending);
  CHILD_CHECK(pending == 0);

  // Never more than 512 characters at once; the rest stays for the next read.
  CHILD_CHECK(console.SetLineInput(true));
  CHILD_CHECK(Type(std::string(600, 'z') + "\r"));
  CHILD_CHECK(console.Read(text));
  CHILD_CHECK(text.GetAnsiLength() == 512);
  CHILD_CHECK(std::string(text.GetAnsiText()) == std::string(512, 'z'));
  CHILD_CHECK(console.Read(text));
  CHILD_CHECK(std::string(text.GetAnsiText()) == std::string(88, 'z') + "\r\n");
  return 0;
}

VXTEST_CHILD(console_streams) {
  fflush(stdout);
  intptr_t before = _get_osfhandle(1);
  WConsole console;
  CHILD_CHECK(OwnConsole(console));
  CHILD_CHECK(console.SetCursorPosition(WPoint()));
  CHILD_CHECK(console.RedirectSTDIO(false));  // nothing saved: nothing happens
  CHILD_CHECK(_get_osfhandle(1) == before);
  HANDLE standardOutput = Out();
  CHILD_CHECK(console.RedirectSTDIO(true));
  CHILD_CHECK(console.RedirectSTDIO(true));  // saved once
  // The console calls keep working on the process's standard handles.
  CHILD_CHECK(Out() == standardOutput);
  CHILD_CHECK(console.GetColumnCount() > 0);
  CHILD_CHECK(console.SetLineInput(true));
  CHILD_CHECK(printf("via stdout") > 0);
  fflush(stdout);
  CHILD_CHECK(ScreenText(0, 0, 10) == "via stdout");
  fputs("|err", stderr);
  fflush(stderr);
  CHILD_CHECK(ScreenText(10, 0, 4) == "|err");
  CHILD_CHECK(Type("from stdin\r"));
  char line[64] = {};
  CHILD_CHECK(fgets(line, sizeof(line), stdin) != nullptr);
  CHILD_CHECK(strcmp(line, "from stdin\n") == 0);

  CHILD_CHECK(console.RedirectSTDIO(false));
  CHILD_CHECK(_get_osfhandle(1) == before);
  CHILD_CHECK(Out() == standardOutput);
  CHILD_CHECK(console.Write(S("after")));
  CHILD_CHECK(console.RedirectSTDIO(true));
  // Destroying the console puts the streams back too.
  CHILD_CHECK(console.Destroy());
  CHILD_CHECK(_get_osfhandle(1) == before);
  return 0;
}

VXTEST_CHILD(console_without_screen_buffer) {
  // The runner's console under Wine (a console program started without a terminal) has no
  // screen buffer: AllocConsole refuses (one is attached) and nothing can be read.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(Out(), &info)) return 1;  // started from a real terminal
  WConsole console;
  CHILD_CHECK(!console.Create());
  CHILD_CHECK(console.GetColumnCount() == 0 && console.GetRowCount() == 0);
  WPoint at = console.GetCursorPosition();
  CHILD_CHECK(at.x == -1 && at.y == -1);
  CHILD_CHECK(!console.SetForeColor(WColor(255, 0, 0)));
  CHILD_CHECK(!console.Clear());
  CHILD_CHECK(!console.SetColumnCount(100));
  // Without any console at all every operation fails.
  FreeConsole();
  CHILD_CHECK(!console.Write(S("lost")));
  CHILD_CHECK(!console.SetCursorVisible(true));
  CHILD_CHECK(!console.GetLineInput());
  return 0;
}

TEST(Console, ColoursMapToTextAttributes) { EXPECT_EQ(vxtest::RunChild("console_colours"), 0u); }

TEST(Console, TitleBufferSizeCursorAndCodePage) {
  EXPECT_EQ(vxtest::RunChild("console_title_and_size"), 0u);
}

TEST(Console, WritesAndClears) { EXPECT_EQ(vxtest::RunChild("console_write_and_clear"), 0u); }

TEST(Console, ReadsTypedInput) { EXPECT_EQ(vxtest::RunChild("console_read"), 0u); }

TEST(Console, RebindsAndRestoresTheStandardStreams) {
  EXPECT_EQ(vxtest::RunChild("console_streams"), 0u);
}

TEST(Console, FailsWithoutAScreenBuffer) {
  DWORD code = vxtest::RunChild("console_without_screen_buffer");
  if (code == 1) GTEST_SKIP() << "the test runner has a console with a screen buffer";
  EXPECT_EQ(code, 0u);
}
