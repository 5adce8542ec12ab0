// Application services: window queries and enumeration, dialog units, command line, paths,
// environment and names, metrics, waits, sounds and help.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <vexmol/wapplication.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wform.hpp>

#include "apptest.hpp"
#include "test_window_support.hpp"

using apptest::RawWindow;
using wintest::Rect;

namespace {

// Rewrites the process's command line in place (the system answers the same buffer each
// time) for texts no longer than the real one; the destructor puts it back.
class CommandLineText {
 public:
  // _saved is built from _buffer, so _buffer has to stay declared ahead of it: members are
  // initialised in declaration order, not in the order of this list.
  CommandLineText() : _buffer(::GetCommandLineA()), _saved(_buffer) {}
  // Copying back always fits, because Set never writes a text longer than the saved one.
  ~CommandLineText() { ::strcpy(_buffer, _saved.c_str()); }
  bool Set(const std::string& text) {
    // The buffer is only known to hold the original text and its terminator, so a longer text is
    // refused and the buffer stays as it was.
    if (text.size() > _saved.size()) return false;
    ::strcpy(_buffer, text.c_str());
    return true;
  }

 private:
  char* _buffer;
  std::string _saved;
};

}  // namespace

// ---- command line ----------------------------------------------------------------------------

TEST(AppServices, CommandLineSkipsTheProgramName) {
  // Declared outside the loop so that the real command line comes back even when an ASSERT leaves
  // the test early.
  CommandLineText line;
  // The rules behind the cases: exactly one blank after the program name is dropped, so two blanks
  // leave " word"; text glued to a closing quote still belongs to the name; a quote that is never
  // closed takes the whole line, leaving no arguments.
  struct Case {
    const char* line;
    const char* arguments;
  } cases[] = {
      {"\"C:\\Program Files\\app.exe\" one two", "one two"},
      {"app.exe", ""},
      {"app.exe  word", " word"},
      {"\"C:\\no end\\app.exe one two", ""},
      {"app.exe one \"two three\"", "one \"two three\""},
      {"\"C:\\x\\app.exe\"glued next", "next"},
      {"", ""},
      {"app.exe ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Set can only succeed when this run's own command line is at least as long as the case. The
    // longest case, the quoted Program Files path with "one two", has 34 characters.
    ASSERT_TRUE(line.Set(c.line));
    WString arguments = WApplication::GetCommandLineA();
    // No arguments must give the empty string, which the library keeps apart from the null string.
    EXPECT_FALSE(arguments.GetNull());
    EXPECT_STREQ(arguments.GetAnsiText(), c.arguments);
  }
}

// Answers 0 when the arguments the library reads equal VX_EXPECTED_ARGUMENTS.
VXTEST_CHILD(appsvc_arguments) {
  // Zeroed and read with one byte to spare, so the text is terminated whatever the call does. The
  // long case needs 28 characters of option and blank plus 20001 of argument, 20029 in all.
  char expected[40000] = {};
  GetEnvironmentVariableA("VX_EXPECTED_ARGUMENTS", expected, sizeof(expected) - 1);
  WString arguments = WApplication::GetCommandLineA();
  if (std::strcmp(arguments.GetAnsiText(), expected) == 0) return 0;
  // Each text is cut at 200 characters because the long case would otherwise flood the output.
  fprintf(stderr, "arguments [%.200s] expected [%.200s]\n", arguments.GetAnsiText(), expected);
  return 1;
}

// The texts here are longer than the buffer rewriting above may allow, so a real child process is
// started and compares its arguments itself.
TEST(AppServices, CommandLineOfAQuotedProgramPathWithBlanksAndALongArgument) {
  // A copy of this program in a folder whose name has blanks; the library is found on PATH.
  vxtest::TempFolder temp;
  std::string folder = temp.File("with blanks");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  std::string copy = folder + "\\copy of tests.exe";
  ASSERT_TRUE(CopyFileA(vxtest::SelfPath().c_str(), copy.c_str(), FALSE));
  // Windows limits an environment variable to 32767 characters, so this buffer holds any PATH with
  // its terminator.
  char path[32768] = {};
  GetEnvironmentVariableA("PATH", path, sizeof(path) - 1);
  std::string oldPath = path;
  // The child inherits this process's environment, so PATH is changed here before the child starts
  // and put back after the loop.
  SetEnvironmentVariableA("PATH", (vxtest::SelfFolder() + ";" + oldPath).c_str());

  // The closing "z" differs from the filler, so a text cut short or shifted at the end cannot
  // compare equal.
  std::string longArgument(20000, 'a');
  longArgument += "z";
  struct Case {
    std::string arguments;
  } cases[] = {{"--vx-child=appsvc_arguments two words"},
               {"--vx-child=appsvc_arguments " + longArgument}};
  for (const Case& c : cases) {
    // The expected text travels through the environment, which does not depend on the command-line
    // parsing being tested.
    SetEnvironmentVariableA("VX_EXPECTED_ARGUMENTS", c.arguments.c_str());
    EXPECT_EQ(vxtest::RunProgram("\"" + copy + "\" " + c.arguments), 0u);
  }
  // The loop uses EXPECT, not ASSERT, so a failed case still reaches this clean-up and later tests
  // see the old environment.
  SetEnvironmentVariableA("VX_EXPECTED_ARGUMENTS", nullptr);
  SetEnvironmentVariableA("PATH", oldPath.c_str());
  // The copy goes first, since RemoveDirectoryA only removes an empty folder.
  DeleteFileA(copy.c_str());
  RemoveDirectoryA(folder.c_str());
}

// ---- paths, environment, names -----------------------------------------------------------------

TEST(AppServices, PathsOfTheProgramAndTheSystem) {
  WString program = WApplication::GetProgramPath();
  // The program path is the folder without the file name. It ends in a separator, as SelfFolder is
  // joined directly to file names.
  EXPECT_EQ(std::string(program.GetAnsiText()), vxtest::SelfFolder());
  char system[MAX_PATH + 1] = {}, windows[MAX_PATH + 1] = {};
  GetSystemDirectoryA(system, sizeof(system));
  GetWindowsDirectoryA(windows, sizeof(windows));
  EXPECT_STREQ(WApplication::GetSystemDirectoryA().GetAnsiText(), system);
  EXPECT_STREQ(WApplication::GetWindowsDirectoryA().GetAnsiText(), windows);
}

TEST(AppServices, WorkingDirectoryOfAnyLength) {
  char saved[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(sizeof(saved), saved);
  vxtest::TempFolder temp;
  // A 150-character name on top of the temporary folder gives a long path that still stays within
  // what the plain ANSI directory calls accept.
  std::string deep = temp.File(std::string(150, 'd').c_str());
  ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr));
  ASSERT_TRUE(SetCurrentDirectoryA(deep.c_str()));
  WString working = WApplication::GetWorkingDirectoryA();
  // The old directory is restored before the removal, because Windows does not remove a folder
  // that is a process's current directory. The comparison waits until after both, so its outcome
  // cannot affect the clean-up.
  SetCurrentDirectoryA(saved);
  RemoveDirectoryA(deep.c_str());
  EXPECT_EQ(std::string(working.GetAnsiText()), deep);
}

TEST(AppServices, EnvironmentVariables) {
  // Missing: the null string; empty: the empty string.
  SetEnvironmentVariableA("VX_APPSVC_MISSING", nullptr);
  EXPECT_TRUE(WApplication::GetEnvironmentVariableA("VX_APPSVC_MISSING").GetNull());
  EXPECT_TRUE(WApplication::SetEnvironmentVariableA("VX_APPSVC_EMPTY", ""));
  WString empty = WApplication::GetEnvironmentVariableA("VX_APPSVC_EMPTY");
  // The system call answers length 0 for an empty and for a missing variable alike, so the length
  // alone is not enough to choose between the empty and the null string.
  EXPECT_FALSE(empty.GetNull());
  EXPECT_TRUE(empty.GetEmpty());

  // The last value has 32001 characters, close to the system's limit of 32767, and its final "!"
  // shows whether the end was lost.
  struct Case {
    std::string value;
  } cases[] = {{"plain"}, {"with blanks and \"quotes\""}, {std::string(32000, 'v') + "!"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(WApplication::SetEnvironmentVariableA("VX_APPSVC_VALUE", c.value.c_str()));
    char raw[40000] = {};
    // The value is read back through the system as well, so a fault in the library's setter cannot
    // be hidden by a matching one in its getter.
    GetEnvironmentVariableA("VX_APPSVC_VALUE", raw, sizeof(raw));
    EXPECT_EQ(std::string(raw), c.value);
    EXPECT_EQ(std::string(WApplication::GetEnvironmentVariableA("VX_APPSVC_VALUE").GetAnsiText()),
              c.value);
  }
  // A null value removes the variable; a name with '=' is refused by the system.
  EXPECT_TRUE(WApplication::SetEnvironmentVariableA("VX_APPSVC_VALUE", WString()));
  EXPECT_TRUE(WApplication::GetEnvironmentVariableA("VX_APPSVC_VALUE").GetNull());
  EXPECT_FALSE(WApplication::SetEnvironmentVariableA("VX=BAD", "x"));
  SetEnvironmentVariableA("VX_APPSVC_EMPTY", nullptr);
}

TEST(AppServices, UserAndComputerNames) {
  char user[256] = {}, computer[256] = {};
  // Both calls read the buffer size from this variable and write the name's length back into it,
  // so each needs its own.
  DWORD userSize = sizeof(user), computerSize = sizeof(computer);
  ASSERT_TRUE(GetUserNameA(user, &userSize));
  ASSERT_TRUE(GetComputerNameA(computer, &computerSize));
  EXPECT_STREQ(WApplication::GetUserNameA().GetAnsiText(), user);
  EXPECT_STREQ(WApplication::GetComputerNameA().GetAnsiText(), computer);
  // Two empty strings would also compare equal; this makes sure a real name was compared.
  EXPECT_GT(std::strlen(user), 0u);
}

TEST(AppServices, SystemTimeIsUniversalTime) {
  // Joins the two halves of a FILETIME into one 64-bit count of 100-nanosecond steps, so that
  // times can be compared as plain numbers across minute, day or year changes.
  auto asFileTime = [](const SYSTEMTIME& t) {
    FILETIME f;
    SystemTimeToFileTime(&t, &f);
    return (static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
  };
  SYSTEMTIME before, after;
  GetSystemTime(&before);
  WTime now = WApplication::GetSystemTime();
  GetSystemTime(&after);
  // SYSTEMTIME stores the day of the week before the day of the month, so the initialisers follow
  // that order.
  SYSTEMTIME same = {now.year, now.month,  now.dayOfWeek, now.day,
                     now.hour, now.minute, now.second,    now.milliseconds};
  // The library's time must lie between two system readings. Equality is allowed because all three
  // can fall in the same clock tick.
  EXPECT_LE(asFileTime(before), asFileTime(same));
  EXPECT_LE(asFileTime(same), asFileTime(after));
  WTime copy(now);
  EXPECT_EQ(copy.milliseconds, now.milliseconds);
  EXPECT_EQ(sizeof(WTime), sizeof(SYSTEMTIME));
}

// ---- waits
// ---------------------------------------------------------------------------------------

namespace {
// Wait takes the handle as an integer. Windows handles carry no more than 32 significant bits, so
// the narrowing loses nothing.
unsigned long AsArgument(HANDLE handle) {
  return static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(handle));
}
}  // namespace

TEST(AppServices, WaitAnswersEachOutcome) {
  // The first TRUE makes the event manual-reset, so a successful wait does not clear it; the
  // second sets its starting state.
  HANDLE set = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HANDLE unset = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WApplication::Wait(AsArgument(set), 0, false), WWRSignalled);
  EXPECT_EQ(WApplication::Wait(AsArgument(unset), 0, false), WWRTimedOut);
  EXPECT_EQ(WApplication::Wait(AsArgument(unset), 1, false), WWRTimedOut);
  EXPECT_EQ(WApplication::Wait(0xDEAD0, 0, false), WWRFailed);

  // A mutex whose owning thread ended without releasing it.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  // The thread takes the mutex and ends while owning it. Its exit code is the result of its own
  // wait, so WAIT_OBJECT_0 proves that it really had the mutex.
  EXPECT_EQ(vxtest::RunThread([mutex]() -> DWORD { return WaitForSingleObject(mutex, 5000); }),
            WAIT_OBJECT_0);
  EXPECT_EQ(WApplication::Wait(AsArgument(mutex), 1000, false), WWRAbandoned);
  // An abandoned wait still hands over ownership, so this thread owns the mutex now and has to
  // release it.
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  CloseHandle(set);
  CloseHandle(unset);
}

TEST(AppServices, WaitWithInfiniteTrueIgnoresTheTimeOut) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE setter = vxtest::StartThread([event]() -> DWORD {
    // Giving up the processor 50 times makes it likely that the main thread is already waiting
    // when the event is set. The expected answer is the same if it is not.
    for (int i = 0; i < 50; ++i) SwitchToThread();
    SetEvent(event);
    return 0;
  });
  // A time-out of 0 would answer "timed out" before the other thread gets to run.
  EXPECT_EQ(WApplication::Wait(AsArgument(event), 0, true), WWRSignalled);
  // The setter still uses the event, so its end is awaited before the handles are closed.
  WaitForSingleObject(setter, 10000);
  CloseHandle(setter);
  CloseHandle(event);
}

// ---- dialog units and metrics ------------------------------------------------------------------

TEST(AppServices, DialogBaseUnitsOfNoFontAreTheSystemsUnits) {
  // The low word is the average character width and the high word the height. A dialog unit is a
  // quarter of the width and an eighth of the height, hence the divisors below.
  LONG units = GetDialogBaseUnits();
  WFont none;
  EXPECT_FLOAT_EQ(WApplication::GetDialogBaseWidth(none), LOWORD(units) / 4.0f);
  EXPECT_FLOAT_EQ(WApplication::GetDialogBaseHeight(none), HIWORD(units) / 8.0f);
}

TEST(AppServices, DialogBaseUnitsOfAFontAreMeasuredWithThatFont) {
  WFont big("Arial", 36);
  ASSERT_TRUE(big.GetValid());
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, big.GetHandle());
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  SIZE extent = {};
  GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
  // The old font is selected back before the context is deleted, so the font owned by big is no
  // longer in use there.
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_FLOAT_EQ(WApplication::GetDialogBaseHeight(big), metrics.tmHeight / 8.0f);
  // The average width is the extent of the 52 letters divided by 52 and rounded, in integer steps.
  // An extent of 1000 gives 1000 / 26 = 38, then (38 + 1) / 2 = 19, and 19 / 4.0 = 4.75.
  EXPECT_FLOAT_EQ(WApplication::GetDialogBaseWidth(big), ((extent.cx / 26 + 1) / 2) / 4.0f);
  // A font of this size measures larger than the system's dialog font.
  EXPECT_GT(WApplication::GetDialogBaseHeight(big), WApplication::GetDialogBaseHeight(WFont()));
}

TEST(AppServices, MetricsAreTheSystemsMetrics) {
  struct Case {
    int answer;
    int metric;
  } cases[] = {
      {WApplication::GetCaptionSize(), SM_CYCAPTION},
      {WApplication::GetFrameWidth(), SM_CXFRAME},
      {WApplication::GetFrameHeight(), SM_CYFRAME},
      {WApplication::GetDialogFrameWidth(), SM_CXDLGFRAME},
      {WApplication::GetDialogFrameHeight(), SM_CYDLGFRAME},
      {WApplication::GetVScrollBarWidth(), SM_CXHSCROLL},
      {WApplication::GetHScrollBarHeight(), SM_CYVSCROLL},
  };
  for (const Case& c : cases) EXPECT_EQ(c.answer, GetSystemMetrics(c.metric)) << c.metric;
  EXPECT_EQ(WApplication::GetMousePresent(), GetSystemMetrics(SM_MOUSEPRESENT) != 0);
  WRect screen = WApplication::GetScreenSize();
  EXPECT_EQ(screen.x, 0);
  EXPECT_EQ(screen.y, 0);
  EXPECT_EQ(screen.width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(screen.height, GetSystemMetrics(SM_CYSCREEN));
  // Wine reports Windows NT: the check-mark size comes from GetMenuCheckMarkDimensions.
  ASSERT_EQ(WApplication::OSType(), WOSWindowsNT);
  // The system packs both sizes into one value, with the width in the low word and the height in
  // the high word.
  EXPECT_EQ(WApplication::GetMenuCheckMarkWidth(), LOWORD(GetMenuCheckMarkDimensions()));
  EXPECT_EQ(WApplication::GetMenuCheckMarkHeight(), HIWORD(GetMenuCheckMarkDimensions()));
}

TEST(AppServices, Sounds) {
  EXPECT_TRUE(WApplication::Beep(WBeepSimple));
  EXPECT_TRUE(WApplication::Beep(WBeepWarning));
  // Wine has no wave device here: the system answers false even for a sound it finds.
  vxtest::TempFolder temp;
  std::string wave = temp.File("tone.wav");
  const unsigned char header[] = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W', 'A', 'V', 'E',
                                  'f',  'm',  't', ' ', 16,   0,    0, 0, 1,   0,   1,   0,
                                  0x40, 0x1F, 0,   0,   0x40, 0x1F, 0, 0, 1,   0,   8,   0,
                                  'd',  'a',  't', 'a', 4,    0,    0, 0, 128, 128, 128, 128};
  FILE* file = fopen(wave.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fwrite(header, 1, sizeof(header), file);
  // Closing writes out the buffered bytes and frees the file before the system is asked to open
  // it.
  fclose(file);
  // SND_NODEFAULT stops the system from falling back on its default sound, so the answer concerns
  // this file alone. SND_SYNC keeps the call from returning while the file is still in use.
  EXPECT_FALSE(
      WApplication::PlaySoundA(wave.c_str(), SND_FILENAME | SND_SYNC | SND_NODEFAULT, nullptr));
  EXPECT_FALSE(
      WApplication::PlaySoundA("VXNOSUCHSOUND", SND_RESOURCE | SND_SYNC | SND_NODEFAULT, nullptr));
}

// ---- window queries and enumeration
// --------------------------------------------------------------

TEST(AppServices, SendAndPostGoToTheGivenWindowNotTheRecordsWindow) {
  RawWindow target, other;
  // Attaches a library object to a window that the library did not create; the target keeps
  // ownership of the window.
  WWindow object(nullptr, target.Handle());
  target.react = [](UINT message, WPARAM, LPARAM, LRESULT* result) {
    // Other messages are declined, so the fixed answer of 77 cannot disturb the window's normal
    // traffic.
    if (message != WM_USER + 5) return false;
    *result = 77;
    return true;
  };
  // The record names the other window on purpose: the window object passed beside it must decide
  // where the message goes.
  WMessage message(other.Handle(), WM_USER + 5, 11, 22);
  EXPECT_EQ(WApplication::SendMessageA(&object, message), 77);
  EXPECT_TRUE(WApplication::PostMessageA(&object, WMessage(other.Handle(), WM_USER + 5, 33, 44)));
  // A posted message only arrives once the queue is pumped. The count of 2 is the sent message,
  // delivered at once, plus the posted one.
  ASSERT_TRUE(vxtest::PumpUntil([&] { return target.Count(WM_USER + 5) == 2; }));
  EXPECT_EQ(other.Count(WM_USER + 5), 0);
  std::vector<apptest::Seen> seen;
  for (const apptest::Seen& s : target.Messages())
    if (s.message == WM_USER + 5) seen.push_back(s);
  // The sent message comes first because it was delivered before the post was made.
  EXPECT_EQ(seen[0].wParam, 11u);
  EXPECT_EQ(seen[0].lParam, 22);
  EXPECT_EQ(seen[1].wParam, 33u);
  EXPECT_EQ(seen[1].lParam, 44);
  // The object lets go of the window before either of them is destroyed.
  object.DetachFromWindow();
}

namespace {

// Records every window it is called for; answers false for the window named stopAt.
class Recorder : public WObject {
 public:
  struct Call {
    WWindow* object;
    HWND handle;
    void* data;
  };
  bool Record(WWindow* object, WWindowHandle handle, void* data) {
    // The call is recorded before the answer is given, so the window that stops an enumeration is
    // the last entry in calls.
    calls.push_back({object, handle, data});
    // With stopAt left null this is true for every real window, and the enumeration runs to its
    // end.
    return handle != stopAt;
  }
  int IndexOf(HWND handle) const {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].handle == handle) return static_cast<int>(i);
    return -1;
  }
  // The result points into the calls vector, so it is good only until the next Record, which may
  // move the elements.
  const Call* Find(HWND handle) const {
    int i = IndexOf(handle);
    return i < 0 ? nullptr : &calls[i];
  }
  // The cast changes the member pointer to the library's general callback type, which no longer
  // names Recorder. The object passed along with it must therefore be a Recorder.
  static WEnumerateWindowsMember Member() {
    return static_cast<WEnumerateWindowsMember>(&Recorder::Record);
  }
  std::vector<Call> calls;
  HWND stopAt = nullptr;
};

}  // namespace

TEST(AppServices, TopLevelEnumerationGivesObjectsOfThisProcess) {
  // Two kinds of window are compared: this one has a library object, which the callback must
  // receive, while the raw one must be reported with a null object.
  WWindow library;
  ASSERT_TRUE(wintest::MakeTopLevel(library, "enumerated"));
  RawWindow raw;
  Recorder recorder;
  int data = 0;
  EXPECT_TRUE(WApplication::EnumerateTopLevelWindows(&recorder, Recorder::Member(), &data));
  const Recorder::Call* call = recorder.Find(library.GetHandle());
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->object, &library);
  EXPECT_EQ(call->data, &data);
  ASSERT_NE(recorder.Find(raw.Handle()), nullptr);
  EXPECT_EQ(recorder.Find(raw.Handle())->object, nullptr);
  EXPECT_EQ(recorder.Find(GetDesktopWindow()), nullptr);  // top-level windows only

  // False from the callback ends it.
  Recorder stopping;
  stopping.stopAt = library.GetHandle();
  WApplication::EnumerateTopLevelWindows(&stopping, Recorder::Member(), nullptr);
  // The last entry being the stopping window shows that no call followed the false answer.
  EXPECT_EQ(stopping.calls.back().handle, library.GetHandle());
  EXPECT_FALSE(WApplication::EnumerateTopLevelWindows(nullptr, Recorder::Member(), nullptr));
}

TEST(AppServices, ChildEnumerationGivesEveryDescendant) {
  WWindow parent, child;
  ASSERT_TRUE(wintest::MakeTopLevel(parent, "parent"));
  ASSERT_TRUE(child.Create(&parent, Rect(0, 0, 50, 50), "child", WS_CHILD | WS_VISIBLE, 0));
  // A raw window placed under the child's handle, so it is a descendant two levels down and has no
  // library object.
  RawWindow grandchild(child.GetHandle(), WS_CHILD | WS_VISIBLE, 0, 0, 10, 10);
  Recorder recorder;
  EXPECT_TRUE(WApplication::EnumerateChildWindows(&recorder, Recorder::Member(), nullptr, &parent));
  // Exactly two calls: the parent itself is not reported, and the child comes before its own
  // child.
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0].object, &child);
  EXPECT_EQ(recorder.calls[1].handle, grandchild.Handle());
  EXPECT_EQ(recorder.calls[1].object, nullptr);
}

TEST(AppServices, AllWindowsEnumerationDescendsAndStopsEverywhere) {
  WWindow lower, upper;
  ASSERT_TRUE(wintest::MakeTopLevel(lower, "lower"));
  ASSERT_TRUE(wintest::MakeTopLevel(upper, "upper"));
  // Top-level windows are enumerated from the top of the Z-order, so raising this one puts it
  // ahead of lower. The order checks below rely on that. The zero position and size are ignored
  // because of the flags.
  SetWindowPos(upper.GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  WWindow upperChild, lowerChild;
  // Created without WS_VISIBLE, so the test also shows that hidden children are visited.
  ASSERT_TRUE(upperChild.Create(&upper, Rect(0, 0, 20, 20), "uc", WS_CHILD, 0));
  ASSERT_TRUE(lowerChild.Create(&lower, Rect(0, 0, 20, 20), "lc", WS_CHILD, 0));

  Recorder all;
  EXPECT_TRUE(WApplication::EnumerateAllWindows(&all, Recorder::Member(), nullptr));
  int upperAt = all.IndexOf(upper.GetHandle());
  ASSERT_GE(upperAt, 0);
  EXPECT_EQ(all.IndexOf(upperChild.GetHandle()), upperAt + 1);  // right after its parent
  int lowerAt = all.IndexOf(lower.GetHandle());
  ASSERT_GE(lowerAt, 0);
  EXPECT_EQ(all.IndexOf(lowerChild.GetHandle()), lowerAt + 1);
  // Windows without children do not end the enumeration.
  EXPECT_GT(lowerAt, upperAt);
  EXPECT_EQ(all.Find(lowerChild.GetHandle())->object, &lowerChild);

  // A false from a descendant ends the top-level pass too.
  Recorder stopping;
  stopping.stopAt = upperChild.GetHandle();
  WApplication::EnumerateAllWindows(&stopping, Recorder::Member(), nullptr);
  EXPECT_EQ(stopping.calls.back().handle, upperChild.GetHandle());
  // lower sits beneath upper in the Z-order, so a top-level pass that carried on would have
  // recorded it.
  EXPECT_EQ(stopping.IndexOf(lower.GetHandle()), -1);

  // A top-level window answered false: its children are not visited.
  Recorder rejecting;
  rejecting.stopAt = upper.GetHandle();
  WApplication::EnumerateAllWindows(&rejecting, Recorder::Member(), nullptr);
  EXPECT_EQ(rejecting.IndexOf(upperChild.GetHandle()), -1);
}

// ---- help
// ----------------------------------------------------------------------------------------

namespace {

// Stands in for the help program: the system's help call hands its request to the window of
// class "MS_WINHELP" as WM_COPYDATA. The system finds that window desktop-wide, so the help
// tests run alone.
class FakeHelp {
 public:
  struct Request {
    WORD command;
    LONG data;
    std::string file;
    std::string key;
  };
  FakeHelp() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MS_WINHELP";
    // The class stays registered when a FakeHelp is destroyed, so a later one in the same process
    // fails here, which does no harm: the window is then made from the class already registered.
    RegisterClassA(&wc);
    handle = CreateWindowA("MS_WINHELP", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // The pointer is stored only after creation, so messages sent during creation find null in
    // Proc and get the default handling.
    SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~FakeHelp() { DestroyWindow(handle); }

  HWND handle;
  std::vector<Request> requests;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<FakeHelp*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && message == WM_COPYDATA) {
      // The block belongs to the sender and is valid only while this message is handled, so the
      // texts are copied into the request's strings.
      const COPYDATASTRUCT* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const BYTE* block = static_cast<const BYTE*>(copy->lpData);
      // size, command, data, reserved, file offset, data offset
      Request request;
      request.command = *reinterpret_cast<const WORD*>(block + 2);
      request.data = *reinterpret_cast<const LONG*>(block + 4);
      WORD fileAt = *reinterpret_cast<const WORD*>(block + 12);
      WORD dataAt = *reinterpret_cast<const WORD*>(block + 14);
      // Offsets count from the start of the block, and 0 means that the request carries no such
      // text; the string then stays empty.
      if (fileAt) request.file = reinterpret_cast<const char*>(block + fileAt);
      if (dataAt) request.key = reinterpret_cast<const char*>(block + dataAt);
      self->requests.push_back(request);
      // A nonzero answer tells the sender that the data was accepted.
      return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
};

}  // namespace

TEST(AppServicesHelpSerial, InvokeHelpRefusesWithoutWindowOrHelpFile) {
  FakeHelp help;
  // Makes sure that the system's search finds this window and not another help window on the
  // desktop, which would take the requests instead.
  ASSERT_EQ(FindWindowA("MS_WINHELP", nullptr), help.handle);
  WWindow window;
  ASSERT_TRUE(wintest::MakeTopLevel(window, "help"));
  WApplication application;
  // InvokeHelp is static and takes its default help file from the global application object, so
  // this object must be the global one.
  ASSERT_EQ(WApplication::GetApplicationObject(), &application);
  EXPECT_FALSE(WApplication::InvokeHelp(nullptr, WHTContext, 5, "file.hlp", nullptr));
  // No file is given and the application has no help file set, so there is nothing to open.
  EXPECT_FALSE(WApplication::InvokeHelp(&window, WHTContext, 5, nullptr, nullptr));
  // Context menu and "What's this" help need a form.
  EXPECT_FALSE(WApplication::InvokeHelp(&window, WHTWMHelp, 0, "file.hlp", nullptr));
  EXPECT_FALSE(WApplication::InvokeHelp(&window, WHTContextMenu, 0, "file.hlp", nullptr));
  // The refusals must come before the system's help call: none of the four attempts may reach the
  // help window.
  EXPECT_TRUE(help.requests.empty());
}

TEST(AppServicesHelpSerial, InvokeHelpPassesCommandsFilesAndData) {
  FakeHelp help;
  ASSERT_EQ(FindWindowA("MS_WINHELP", nullptr), help.handle);
  WWindow window;
  ASSERT_TRUE(wintest::MakeTopLevel(window, "help"));
  WApplication application;
  EXPECT_TRUE(application.SetHelpFile("application.hlp"));
  WString file = application.GetHelpFile();
  // Changing the returned string must not reach the application's own copy, which the next line
  // checks.
  file.Concat("-changed");
  EXPECT_STREQ(application.GetHelpFile().GetAnsiText(), "application.hlp");

  // Two rules show in the cases: a null file falls back on the application's help file, and only
  // the context types pass their number on. Quit, index and contents are given 5, 6 and 7 but
  // arrive with 0.
  struct Case {
    WHelpType type;
    unsigned long data;
    const char* file;
    WORD command;
    LONG data_seen;
    const char* file_seen;
  } cases[] = {
      {WHTContext, 77, "given.hlp", HELP_CONTEXT, 77, "given.hlp"},
      {WHTContext, 78, nullptr, HELP_CONTEXT, 78, "application.hlp"},
      {WHTContextPopup, 79, nullptr, HELP_CONTEXTPOPUP, 79, "application.hlp"},
      {WHTQuit, 5, "given.hlp", HELP_QUIT, 0, "given.hlp"},
      {WHTIndex, 6, "given.hlp", HELP_INDEX, 0, "given.hlp"},
      {WHTContents, 7, "given.hlp", HELP_CONTENTS, 0, "given.hlp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    help.requests.clear();
    EXPECT_TRUE(WApplication::InvokeHelp(&window, c.type, c.data, c.file, nullptr));
    // An ASSERT, because the checks below index the first request and would read past an empty
    // vector.
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].command, c.command);
    EXPECT_EQ(help.requests[0].data, c.data_seen);
    EXPECT_EQ(help.requests[0].file, c.file_seen);
  }
  help.requests.clear();
  // Keyword help passes a text in place of the number, and the text arrives through the block's
  // data offset as key.
  EXPECT_TRUE(WApplication::InvokeHelp(&window, WHTKey, "the keyword", "given.hlp"));
  ASSERT_EQ(help.requests.size(), 1u);
  EXPECT_EQ(help.requests[0].command, HELP_KEY);
  EXPECT_EQ(help.requests[0].key, "the keyword");
}

TEST(AppServicesHelpSerial, InvokeHelpOfContextMenuOnAForm) {
  FakeHelp help;
  ASSERT_EQ(FindWindowA("MS_WINHELP", nullptr), help.handle);
  // A form satisfies the window requirement of these two help types, so a false answer here does
  // not come from the refusal seen with a plain window.
  WForm form;
  ASSERT_TRUE(form.Create(nullptr, Rect(20, 20, 300, 200), "form", WS_OVERLAPPEDWINDOW, 0));
  // Wine's help call does not support HELP_CONTEXTMENU and HELP_WM_HELP and answers false
  // without reaching the help program; the library passes that answer on.
  EXPECT_FALSE(WApplication::InvokeHelp(&form, WHTContextMenu, 0, "given.hlp", nullptr));
  EXPECT_FALSE(WApplication::InvokeHelp(&form, WHTWMHelp, 0, "given.hlp", form.GetHandle()));
  EXPECT_TRUE(help.requests.empty());
}
