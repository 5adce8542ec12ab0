// Debug switches, memory-tracking records, the object check and the assertion dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>
#include <vexmol/wdebug.hpp>
#include <vexmol/wtrace.hpp>

#include "test_dialog_support.hpp"

#include <commctrl.h>

namespace {

// What the assertion dialog showed.
struct Shown {
  // Stays false when the answering thread found no dialog in time, so the tests check it before
  // they trust the other members.
  bool seen = false;
  std::string caption, heading, text, detail, traceHeading;
  // Both boxes are in the dialog's client coordinates, which lets their tops be compared wherever
  // the dialog stands on the screen.
  RECT detailBox = {}, traceHeadingBox = {};
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> columns;
  bool exitVisible = false;
  bool survivedEscape = false;
};

// GetWindowRect gives screen coordinates. MapWindowPoints takes the RECT as two points, hence the
// count of 2, and moves both corners into the dialog's client area.
RECT ClientBox(HWND dialog, int id) {
  RECT r = {};
  HWND item = GetDlgItem(dialog, id);
  GetWindowRect(item, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The item index travels in wParam and the column in iSubItem. The list writes straight into the
// local buffer, which works because the dialog belongs to this same process.
std::string ItemText(HWND list, int item, int sub) {
  char text[300] = {};
  LVITEMA lv = {};
  lv.iSubItem = sub;
  lv.pszText = text;
  lv.cchTextMax = sizeof(text) - 1;
  SendMessageA(list, LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(&lv));
  return text;
}

// Runs on the answering thread while the dialog's own thread pumps messages. Each text is fetched
// by a message to that thread, so this must finish before a button ends the dialog.
void Read(HWND box, Shown& s) {
  s.seen = true;
  s.caption = dlgtest::TextOf(box);
  s.heading = dlgtest::TextOf(GetDlgItem(box, 110));
  s.text = dlgtest::TextOf(GetDlgItem(box, 111));
  s.detail = dlgtest::TextOf(GetDlgItem(box, 112));
  s.traceHeading = dlgtest::TextOf(GetDlgItem(box, 113));
  s.detailBox = ClientBox(box, 112);
  s.traceHeadingBox = ClientBox(box, 113);
  s.exitVisible = IsWindowVisible(GetDlgItem(box, 103)) != FALSE;
  HWND list = GetDlgItem(box, 105);
  int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    s.rows.push_back({ItemText(list, i, 0), ItemText(list, i, 1), ItemText(list, i, 2)});
  // A column that does not exist makes the message fail and adds nothing, so the size of columns
  // tells how many of the first three are there.
  for (int c = 0; c < 3; ++c) {
    char heading[64] = {};
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT;
    column.pszText = heading;
    column.cchTextMax = sizeof(heading) - 1;
    if (SendMessageA(list, LVM_GETCOLUMNA, c, reinterpret_cast<LPARAM>(&column)))
      s.columns.push_back(heading);
  }
}

// Answers the next assertion dialog from a second thread: reads it, tries Esc and the
// Cancel command first when asked, then presses the button.
class Answerer {
 public:
  // Must be constructed before the assertion is raised, because the dialog holds the calling
  // thread until a button is pressed. The thread keeps a pointer to this object and fills shown,
  // so the object has to stay in place until Wait has returned.
  explicit Answerer(int button, bool tryEscape = false, volatile bool* waitFor = nullptr) {
    _thread = vxtest::StartThread([this, button, tryEscape, waitFor]() -> DWORD {
      HWND box = dlgtest::WaitForDialog("Debug Message");
      if (!box) return 1;
      // Holds the answer back until the flag is set, but for 5 seconds at most, so a flag that
      // stays false ends in a failed expectation and not in a hang.
      for (DWORD start = GetTickCount(); waitFor && !*waitFor && GetTickCount() - start < 5000;)
        Sleep(20);
      Read(box, shown);
      if (tryEscape) {
        // The command is sent and has been handled when the call returns. The Esc key is posted,
        // because dialog keys are translated in the message loop, which a sent message would
        // bypass. The 200 ms give that loop time to act before visibility is checked.
        SendMessageA(box, WM_COMMAND, IDCANCEL, 0);
        PostMessageA(GetDlgItem(box, 102), WM_KEYDOWN, VK_ESCAPE, 0);
        Sleep(200);
        shown.survivedEscape = IsWindowVisible(box) != FALSE;
      }
      dlgtest::Click(box, button);
      return 0;
    });
  }
  ~Answerer() { Wait(); }
  // Call this before reading shown: the thread fills it without a lock. The 30 seconds cover the
  // thread's own limits, 15 for finding the dialog, 5 for the flag and 0.2 after Esc. Clearing the
  // handle makes a second call, such as the destructor's, do nothing.
  void Wait() {
    if (_thread) {
      WaitForSingleObject(_thread, 30000);
      CloseHandle(_thread);
      _thread = nullptr;
    }
  }
  Shown shown;

 private:
  HANDLE _thread;
};

class Probe : public WObject {};

}  // namespace

// The switches are static members shared by the whole process, so each one is put back to its
// starting value for the tests that run after this one.
TEST(WDebugTest, SwitchesAndMemoryTrackingRecords) {
  EXPECT_EQ(WDebug::ObjectFlags, 1u);
  EXPECT_EQ(WDebug::MemoryTracking, 0x40000002UL);
  EXPECT_FALSE(WDebug::CheckGDIHandles);
  EXPECT_FALSE(WDebug::CheckStrings);
  EXPECT_TRUE(WDebug::SetCheckStrings(true));
  EXPECT_TRUE(WDebug::GetCheckStrings());
  EXPECT_TRUE(WDebug::CheckStrings);
  WDebug::SetCheckStrings(false);
  EXPECT_TRUE(WDebug::SetCheckGDIHandles(true));
  EXPECT_TRUE(WDebug::CheckGDIHandles);
  WDebug::SetCheckGDIHandles(false);
  EXPECT_TRUE(WDebug::SetObjectFlags(5));
  EXPECT_EQ(WDebug::GetObjectFlags(), 5u);
  WDebug::SetObjectFlags(1);

  EXPECT_EQ(WDebug::GetMemoryTracking(false), 0x40000002UL);
  {
    // A WDebug object on the stack is this thread's record. It starts with the value in force, and
    // setting with false as the second argument changes the innermost record and leaves the
    // process value alone.
    WDebug outer;
    EXPECT_EQ(outer.memoryTracking, 0x40000002UL);
    EXPECT_TRUE(WDebug::SetMemoryTracking(7, false));
    EXPECT_EQ(outer.memoryTracking, 7u);
    {
      // The nested record takes the 9 while outer keeps its 7. When inner goes out of scope, the 7
      // is in force again.
      WDebug inner;
      WDebug::SetMemoryTracking(9, false);
      EXPECT_EQ(WDebug::GetMemoryTracking(false), 9u);
      EXPECT_EQ(outer.memoryTracking, 7u);
    }
    EXPECT_EQ(WDebug::GetMemoryTracking(false), 7u);
    // With true the records are passed over: the process value is still the starting one although
    // 7 and 9 were set meanwhile.
    EXPECT_EQ(WDebug::GetMemoryTracking(true), 0x40000002UL);
    // Other threads have no record: they see the process value.
    EXPECT_EQ(vxtest::RunThread([] { return static_cast<DWORD>(WDebug::GetMemoryTracking(false)); }),
              0x40000002UL);
  }
  EXPECT_EQ(WDebug::GetMemoryTracking(false), 0x40000002UL);
  WDebug::SetMemoryTracking(0x11, false);  // no record: the process value
  EXPECT_EQ(WDebug::MemoryTracking, 0x11u);
  WDebug::SetMemoryTracking(0x40000002UL, true);

  // Reading the code also resets it: the first call returns ERROR_FILE_NOT_FOUND, the second finds
  // 0.
  SetLastError(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WDebug::CheckErrorCode("f", "file", 1), static_cast<WULong>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(WDebug::CheckErrorCode("f", "file", 2), 0u);
}

// Runs ValidateObject over good and bad pointers under different object flags. As the cases show,
// bit 1 checks the object's word, bit 2 write access and bit 4 read access.
TEST(WDebugTest, ValidateObjectResults) {
  vxtest::ExpectDialogs expect;
  // Memory that cannot be read: a committed page without access.
  void* noAccess = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS);
  ASSERT_NE(noAccess, nullptr);
  // Placement new into a local buffer lets the destructor run by hand while the memory stays
  // readable, so the check meets a destroyed object and not an unmapped address.
  alignas(8) unsigned char destroyedStore[sizeof(Probe)];
  Probe* destroyed = new (destroyedStore) Probe;
  destroyed->~Probe();
  alignas(8) unsigned char filled[sizeof(Probe)];
  memset(filled, 0xBD, sizeof(filled));
  alignas(8) unsigned char garbage[sizeof(Probe)];
  memset(garbage, 0x5A, sizeof(garbage));
  Probe live;

  const char kDeleted[] = "Attempted to access previously deleted object";
  const char kInvalid[] = "Attempted to access invalid object";
  struct Case {
    const char* name;
    WObject* object;
    WULong flags;
    const char* message;  // null: passes without a dialog
  };
  // Flags 6 are 4 + 2, read and write access without the word check, so the garbage buffer on the
  // stack passes. The odd pointer is refused even with flags 0: alignment does not depend on the
  // switches.
  const Case cases[] = {
      {"live", &live, 1, nullptr},
      {"live, all checks", &live, 7, nullptr},
      {"destroyed", destroyed, 1, kDeleted},
      {"filled", reinterpret_cast<WObject*>(filled), 1, kDeleted},
      {"garbage word", reinterpret_cast<WObject*>(garbage), 1, kInvalid},
      {"garbage word, no word check", reinterpret_cast<WObject*>(garbage), 6, nullptr},
      {"null", nullptr, 1, kInvalid},
      {"odd", reinterpret_cast<WObject*>(reinterpret_cast<char*>(&live) + 1), 0, kInvalid},
      {"unreadable, word check", static_cast<WObject*>(noAccess), 1, kInvalid},
      {"unreadable, read check", static_cast<WObject*>(noAccess), 4, kInvalid},
      {"unreadable, write check", static_cast<WObject*>(noAccess), 2, kInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WDebug::SetObjectFlags(c.flags);
    if (c.message) {
      // Button 102 is "Continue Execution". After it, ValidateObject returns false to its caller.
      Answerer answerer(102);
      EXPECT_FALSE(WDebug::ValidateObject(c.object, sizeof(Probe), "Validate", "here.cpp", 12));
      answerer.Wait();
      EXPECT_TRUE(answerer.shown.seen);
      EXPECT_EQ(answerer.shown.heading, "Program error");
      EXPECT_EQ(answerer.shown.text, c.message);
    } else {
      EXPECT_TRUE(WDebug::ValidateObject(c.object, sizeof(Probe), "Validate", "here.cpp", 12));
      EXPECT_EQ(dlgtest::FindDialog("Debug Message"), nullptr);
    }
  }
  WDebug::SetObjectFlags(1);
  // MEM_RELEASE requires a size of 0 and frees the whole reservation.
  VirtualFree(noAccess, 0, MEM_RELEASE);
}

TEST(WDebugTest, AssertionDialogShowsLocationAndTraceStack) {
  vxtest::ExpectDialogs expect;
  Answerer answerer(102, true);
  // Declared outside the block but filled inside it, directly after Assert, before the end of the
  // trace scope or a later call could change the last error.
  DWORD error = 0;
  {
    W_TRACE_SCOPE("void AssertionDialogTest()");
    SetLastError(1234);
    WDebug::Assert(nullptr, "x > 0", "x must be positive", "int Compute(int)", "compute.cpp", 42);
    error = GetLastError();
  }
  answerer.Wait();
  const Shown& s = answerer.shown;
  ASSERT_TRUE(s.seen);
  // Continue Execution returned here, with the caller's last error intact.
  EXPECT_EQ(error, 1234u);
  EXPECT_NE(s.caption.find(": Debug Message [Process "), std::string::npos) << s.caption;
  char ids[64];
  // Both ids are plain hexadecimal without padding. The thread is the one that raised the
  // assertion, not the one that answers it.
  snprintf(ids, sizeof(ids), "[Process %lx Thread %lx]", GetCurrentProcessId(),
           GetCurrentThreadId());
  EXPECT_NE(s.caption.find(ids), std::string::npos) << s.caption;
  // Assert was given a null heading, which selects this default.
  EXPECT_EQ(s.heading, "Assertion Failure:");
  EXPECT_EQ(s.text, "x > 0");
  EXPECT_EQ(s.detail, "x must be positive");
  EXPECT_EQ(s.traceHeading, "Function Traceback:");
  EXPECT_GT(s.traceHeadingBox.top, s.detailBox.top);
  EXPECT_TRUE(s.exitVisible);
  EXPECT_TRUE(s.survivedEscape);
  ASSERT_EQ(s.columns.size(), 3u);
  // The trailing blanks belong to the headings and are compared too.
  EXPECT_EQ(s.columns[0], "Member or Function  ");
  EXPECT_EQ(s.columns[1], "File name           ");
  EXPECT_EQ(s.columns[2], "Line");
  // Row 0 is the assertion's own location and row 1 the innermost trace scope. Scopes further out
  // may add more rows.
  ASSERT_GE(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0], (std::vector<std::string>{"int Compute(int)", "compute.cpp", "42"}));
  EXPECT_EQ(s.rows[1][0], "void AssertionDialogTest()");
  EXPECT_NE(s.rows[1][1].find("test_debug.cpp"), std::string::npos);
}

namespace {
// Written by the timer callback on the asserting thread and polled by the Answerer's thread.
volatile bool g_nestedReturned = false;
// Called from the message loop of the open dialog, thus on the thread whose assertion is showing.
// The timer is killed first so that it fires once, and the flag is set after the nested call has
// come back.
void CALLBACK NestedAssert(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  // Raised while this thread's assertion is on screen: ignored.
  WDebug::Assert(nullptr, "nested", nullptr, "Nested", "nested.cpp", 1);
  g_nestedReturned = true;
}
}  // namespace

TEST(WDebugTest, NullDetailLineZeroAndNestedAssertion) {
  vxtest::ExpectDialogs expect;
  // The dialog is read after the nested assertion has returned, which shows that the first one is
  // still up and unchanged.
  Answerer answerer(102, false, &g_nestedReturned);
  // This thread pumps no messages itself, so the timer cannot fire until the dialog's loop runs.
  SetTimer(nullptr, 0, 10, NestedAssert);
  WDebug::Assert("Heading:", "text only", nullptr, "NoRow", "nowhere.cpp", 0);
  answerer.Wait();
  const Shown& s = answerer.shown;
  ASSERT_TRUE(s.seen);
  EXPECT_TRUE(g_nestedReturned);
  EXPECT_EQ(s.heading, "Heading:");
  EXPECT_EQ(s.detail, "");
  // The traceback heading takes the detail's row.
  EXPECT_EQ(s.traceHeadingBox.top, s.detailBox.top);
  for (const auto& row : s.rows) EXPECT_NE(row[0], "NoRow");
}

// ---- in child processes ------------------------------------------------------------------

// The children answer their assertion themselves: the harness's watchdog must not press
// "Continue Execution" first.
VXTEST_CHILD(assert_exit) {
  vxtest::ExpectDialogs expect;
  HANDLE t = vxtest::StartThread([]() -> DWORD {
    HWND box = dlgtest::WaitForDialog("Debug Message");
    if (box) dlgtest::Click(box, 103);
    return 0;
  });
  // Closing the handle does not stop the thread. It is done before Assert because the code behind
  // it is not reached when "Exit Program" works.
  CloseHandle(t);
  WDebug::Assert(nullptr, "exit", nullptr, "Exit", "exit.cpp", 3);
  return 5;  // only when the dialog went on
}

VXTEST_CHILD(assert_continue) {
  vxtest::ExpectDialogs expect;
  HANDLE t = vxtest::StartThread([]() -> DWORD {
    HWND box = dlgtest::WaitForDialog("Debug Message");
    if (box) dlgtest::Click(box, 102);
    return 0;
  });
  WDebug::InternalError("continue", "Continue", "continue.cpp", 4);
  // Lets the answering thread finish before the child returns its code.
  WaitForSingleObject(t, 10000);
  CloseHandle(t);
  return 6;
}

// Without a debugger: the command that should start one fails, the wait ends after its
// bounded time and the assertion returns.
VXTEST_CHILD(assert_debugger) {
  vxtest::ExpectDialogs expect;
  HANDLE t = vxtest::StartThread([]() -> DWORD {
    HWND box = dlgtest::WaitForDialog("Debug Message");
    if (box) dlgtest::Click(box, 104);
    return 0;
  });
  WDebug::NoDefault("Debugger", "debugger.cpp", 5);
  WaitForSingleObject(t, 10000);
  CloseHandle(t);
  return 7;
}

// Tries to close the dialog the way the command line names, then presses "Exit Program": the
// exit code tells whether the dialog was still there to be answered.
VXTEST_CHILD(assert_close_then_exit) {
  // The option name has 8 characters, so "--close=altf4" yields "altf4". Without the option the
  // empty string matches no way, and the dialog is just answered. The pointer refers to the
  // process's command line, which outlives the thread.
  const char* way = strstr(GetCommandLineA(), "--close=");
  way = way ? way + 8 : "";
  vxtest::ExpectDialogs expect;
  HANDLE t = vxtest::StartThread([way]() -> DWORD {
    HWND box = dlgtest::WaitForDialog("Debug Message");
    if (!box) return 1;
    if (strncmp(way, "close", 5) == 0) SendMessageA(box, WM_CLOSE, 0, 0);
    if (strncmp(way, "syscommand", 10) == 0) SendMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (strncmp(way, "altf4", 5) == 0) {
      // Bit 29 of lParam says that Alt is held. The key-up adds bits 30 and 31, for a key that was
      // down and is being released.
      PostMessageA(GetDlgItem(box, 102), WM_SYSKEYDOWN, VK_F4, 0x20000000);
      PostMessageA(GetDlgItem(box, 102), WM_SYSKEYUP, VK_F4, 0xE0000000);
    }
    if (strncmp(way, "escape", 6) == 0)
      PostMessageA(GetDlgItem(box, 102), WM_KEYDOWN, VK_ESCAPE, 0);
    if (strncmp(way, "cancel", 6) == 0) SendMessageA(box, WM_COMMAND, IDCANCEL, 0);
    // Click posts too, so it is queued behind the posted keys. Had one of them closed the dialog,
    // Assert would return and the child would end with 5.
    dlgtest::Click(box, 103);
    return 0;
  });
  CloseHandle(t);
  WDebug::Assert(nullptr, "close", nullptr, "Close", "close.cpp", 7);
  return 5;  // the dialog ended without "Exit Program"
}

// One child per way of closing. Each must end with the "Exit Program" code, since a dialog closed
// in another way gives 5.
TEST(WDebugTest, OnlyTheThreeButtonsEndTheAssertionDialog) {
  for (const char* way : {"close", "syscommand", "altf4", "escape", "cancel"}) {
    std::string args = std::string("--close=") + way;
    EXPECT_EQ(vxtest::RunChild("assert_close_then_exit", 60000, args.c_str()), 0xC000013AUL) << way;
  }
}

TEST(WDebugTest, ExitProgramEndsTheProcessWithItsCode) {
  EXPECT_EQ(vxtest::RunChild("assert_exit", 60000), 0xC000013AUL);
}

// The child reaches its return of 6 after InternalError has come back.
TEST(WDebugTest, ContinueExecutionReturnsToTheCaller) {
  EXPECT_EQ(vxtest::RunChild("assert_continue", 60000), 6u);
}

TEST(WDebugTest, EnterDebuggerWithoutADebuggerReturns) {
  EXPECT_EQ(vxtest::RunChild("assert_debugger", 60000), 7u);
}

// ---- the debugger hand-shake ---------------------------------------------------------------

// Run under the test's debugger: the request is answered, the break reaches the debugger and
// returns, and the assertion dialog hides "Exit Program".
VXTEST_CHILD(debugger_handshake) {
  // Collects the results as bits: 1 for a debugger found, 2 for the break, 4 for the hidden
  // button. With 0x100 marking a finished run, full success is 0x107.
  vxtest::ExpectDialogs expect;
  int code = 0;
  if (WDebug::IsDebuggerPresent()) code |= 1;
  if (WDebug::BreakIntoDebugger("vx break", false)) code |= 2;
  // Starts as true so that a dialog that was not found does not count as a hidden button.
  bool exitVisible = true;
  HANDLE t = vxtest::StartThread([&]() -> DWORD {
    HWND box = dlgtest::WaitForDialog("Debug Message");
    if (!box) return 1;
    exitVisible = IsWindowVisible(GetDlgItem(box, 103)) != FALSE;
    dlgtest::Click(box, 102);
    return 0;
  });
  WDebug::Assert(nullptr, "debugged", nullptr, "Debugged", "debugged.cpp", 6);
  // The thread writes exitVisible through a reference, so it must be done before the variable is
  // read.
  WaitForSingleObject(t, 10000);
  CloseHandle(t);
  if (!exitVisible) code |= 4;
  return 0x100 | code;
}

VXTEST_CHILD(debugger_absent) {
  return WDebug::IsDebuggerPresent() || WDebug::BreakIntoDebugger("no", false) ? 1 : 9;
}

// Plays the debugger for the child. The debug loop has to run on the thread that created the
// process, because Windows delivers the events to that one.
TEST(WDebugTest, DebuggerHandshake) {
  // The quotes keep a path with blanks together as one argument.
  std::string line = "\"" + vxtest::SelfPath() + "\" --vx-child=debugger_handshake";
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS,
                             nullptr, nullptr, &si, &pi));
  DWORD exitCode = 0xFFFFFFFF;
  bool answered = false, sawText = false;
  int breaksAfterAnswer = 0;
  DWORD start = GetTickCount();
  bool running = true;
  while (running) {
    // The limit covers the whole run. WaitForDebugEvent gives up after 500 ms, so it is checked
    // even when the child raises no events.
    if (GetTickCount() - start > 60000) {
      TerminateProcess(pi.hProcess, 0xFFFFFFFF);
      ADD_FAILURE() << "debuggee did not end";
      break;
    }
    DEBUG_EVENT event;
    if (!WaitForDebugEvent(&event, 500)) continue;
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        // The file handles in the process and DLL events belong to the debugger, which has to
        // close them.
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case OUTPUT_DEBUG_STRING_EVENT: {
        char text[128] = {};
        SIZE_T n = event.u.DebugString.nDebugStringLength;
        // Cuts long strings to 127 characters, so the zeroed buffer keeps its terminator.
        if (n >= sizeof(text)) n = sizeof(text) - 1;
        ReadProcessMemory(pi.hProcess, event.u.DebugString.lpDebugStringData, text, n, nullptr);
        // The request carries a hexadecimal address behind its 9-character prefix. Writing 1 to
        // that byte in the child is the answer that tells it a debugger is listening.
        if (strncmp(text, "!SETTRUE ", 9) == 0) {
          unsigned long address = strtoul(text + 9, nullptr, 16);
          BYTE one = 1;
          answered = WriteProcessMemory(pi.hProcess, reinterpret_cast<void*>(address), &one, 1,
                                        nullptr) != FALSE;
        } else if (strcmp(text, "vx break") == 0) {
          sawText = true;
        }
        break;
      }
      case EXCEPTION_DEBUG_EVENT:
        if (event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT) {
          // The breakpoint Windows raises while the process starts comes before any request, so it
          // is not counted. DBG_CONTINUE lets the child run on after the break.
          if (answered) ++breaksAfterAnswer;
        } else {
          // Other exceptions go back to the child's own handlers. DBG_CONTINUE would resume it as
          // if they had been dealt with.
          status = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        exitCode = event.u.ExitProcess.dwExitCode;
        running = false;
        break;
      default:
        break;
    }
    // The child stays frozen after each event until this call. That includes the exit event, so
    // the loop condition is tested afterwards.
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_TRUE(answered);
  EXPECT_TRUE(sawText);
  EXPECT_EQ(breaksAfterAnswer, 1);
  EXPECT_EQ(exitCode, 0x107u);
  // Without a debugger nobody answers the request.
  EXPECT_EQ(vxtest::RunChild("debugger_absent", 60000), 9u);
}
