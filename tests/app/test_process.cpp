/*
 * Starts copies of the test program as child processes and checks how process objects create,
 * await, terminate, copy and describe them. A test builds a command line with ChildLine, the copy
 * runs the child body of that name, and the body's return value comes back as the exit code that
 * the test compares. Waits take a flag: true blocks, false keeps dispatching this thread's
 * messages meanwhile. Exit codes are therefore read after a successful wait, except where a test
 * wants to see the still-active value.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <vexmol/wprocess.hpp>

#include "apptest.hpp"

namespace {

const DWORD kBound = 60000;  // upper bound of every wait; never reached when things work

// The path is quoted because it may contain spaces. The child name becomes __argv[1], so a child's
// own arguments start at __argv[2].
std::string ChildLine(const char* name) {
  return "\"" + vxtest::SelfPath() + "\" --vx-child=" + name;
}

// One argument quoted for the run-time's command-line splitting.
std::string Quote(const std::string& argument) {
  std::string out = "\"";
  // Backslashes are held back until the next character is known, because they are special only in
  // front of a quote.
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // A run of n backslashes before a quote becomes 2n + 1, the last one escaping the quote;
    // before another character it stays n. So \"q becomes \\\"q, while \share is unchanged.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    out += c;
    backslashes = 0;
  }
  // This run stands before the closing quote, so it is doubled; otherwise the last backslash would
  // escape that quote and the argument would run on into the next one.
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

// Arguments a shell would change or act on.
const std::vector<std::string>& Arguments() {
  // Parent and child run the same program, so the child rebuilds this list itself and needs no
  // other channel for the expected values.
  static const std::vector<std::string> arguments = {
      "two words",
      "say \"hi\" twice \"",
      "a&b|c>d<e",
      "$(exit 9); `id` %PATH% ^caret !x!",
      "",
      "ends with a backslash\\",
      "\\\\server\\share\\\"q\"",
      "tab\there",
      "& echo injected > vx-injected.txt",
  };
  return arguments;
}

std::string ArgumentsLine() {
  // The child calls this too and compares the result with its real command line, so SelfPath has
  // to give the same text in both processes.
  std::string line = ChildLine("EchoArguments");
  for (const std::string& a : Arguments()) line += " " + Quote(a);
  return line;
}

}  // namespace

VXTEST_CHILD(ExitWithThree) { return 3; }

VXTEST_CHILD(WaitForever) {
  // Never returns by itself; a test that starts this child has to terminate it.
  Sleep(INFINITE);
  return 1;
}

// Ends with 5 once the event named on its command line is set.
VXTEST_CHILD(WaitForNamedEvent) {
  // Codes 1 and 2 tell a missing name and an event that could not be opened apart from the
  // expected 5.
  if (__argc < 3) return 1;
  HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, __argv[2]);
  if (!event) return 2;
  WaitForSingleObject(event, INFINITE);
  return 5;
}

// 0 when the command line and every argument arrived exactly as given.
VXTEST_CHILD(EchoArguments) {
  // The raw line is checked before the split arguments, so a 60 means the text itself changed and
  // not just its splitting.
  if (std::strcmp(GetCommandLineA(), ArgumentsLine().c_str()) != 0) return 60;
  const std::vector<std::string>& expected = Arguments();
  // The two extra entries are the program and the child name: nine arguments give an __argc of 11.
  if (__argc != static_cast<int>(expected.size()) + 2) return 50;
  for (size_t i = 0; i < expected.size(); ++i)
    if (expected[i] != __argv[i + 2]) return 100 + static_cast<int>(i);
  return 0;
}

TEST(Process, ClassIdentity) {
  WProcess process;
  WCurrentProcess current;
  EXPECT_STREQ(process.GetClassNameA(), "WProcess");
  EXPECT_STREQ(current.GetClassNameA(), "WCurrentProcess");
  EXPECT_TRUE(process.IsDerivedFrom("WProcessBase"));
  EXPECT_TRUE(current.IsDerivedFrom(WProcessBase::ClassID()));
  // The two classes are siblings under WProcessBase; neither stands in for the other.
  EXPECT_FALSE(current.IsDerivedFrom(WProcess::ClassID()));
}

TEST(Process, ChildEndsWithItsExitCode) {
  WProcess process;
  WThread mainThread;
  ASSERT_TRUE(process.Create(ChildLine("ExitWithThree").c_str(), &mainThread));
  EXPECT_NE(process.GetHandle(), nullptr);
  EXPECT_NE(process.GetID(), 0u);
  EXPECT_NE(process.GetID(), GetCurrentProcessId());
  EXPECT_NE(mainThread.GetID(), 0u);
  EXPECT_NE(mainThread.GetHandle(), nullptr);
  ASSERT_TRUE(process.Wait(kBound, true));
  EXPECT_FALSE(process.GetActive());
  EXPECT_EQ(process.GetExitCode(), 3u);
  // The main thread handle is the new process's: it has ended with the process.
  EXPECT_TRUE(mainThread.Wait(kBound, true));
  EXPECT_EQ(mainThread.GetExitCode(), 3u);
  EXPECT_EQ(GetProcessIdOfThread(mainThread.GetHandle()), process.GetID());
}

// Thread handles this process holds on threads of another process.
static int ThreadHandlesInto(DWORD processId) {
  int found = 0;
  // Handle values are multiples of four, so this probes each candidate below 0x10000.
  // GetHandleInformation drops values that are not open, and GetProcessIdOfThread gives 0 for
  // handles that are not threads. Hence processId must not be 0, or those would be counted.
  for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
    HANDLE h = reinterpret_cast<HANDLE>(value);
    DWORD flags = 0;
    if (GetHandleInformation(h, &flags) && GetProcessIdOfThread(h) == processId) ++found;
  }
  return found;
}

TEST(Process, MainThreadHandleStaysOpenOnlyForAMainThreadObject) {
  WProcess process;
  ASSERT_TRUE(process.Create(ChildLine("ExitWithThree").c_str()));
  ASSERT_TRUE(process.Wait(kBound, true));
  // The process object still holds its process handle, which keeps the ID from being reused while
  // the handles are counted.
  EXPECT_EQ(ThreadHandlesInto(process.GetID()), 0);
  WThread mainThread;
  ASSERT_TRUE(process.Create(ChildLine("ExitWithThree").c_str(), &mainThread));
  ASSERT_TRUE(process.Wait(kBound, true));
  EXPECT_EQ(ThreadHandlesInto(process.GetID()), 1);
  mainThread.Clear();
  EXPECT_EQ(ThreadHandlesInto(process.GetID()), 0);
}

TEST(Process, CommandLineWithoutProgramFails) {
  WProcess process;
  // A successful start comes first, so the loop shows that a failed Create also drops the earlier
  // child's handle and ID.
  ASSERT_TRUE(process.Create(ChildLine("ExitWithThree").c_str()));
  ASSERT_TRUE(process.Wait(kBound, true));
  const char* lines[] = {"", "   ", "vx-no-such-program-here.exe", "\"C:\\no\\such dir\\x.exe\" a"};
  for (const char* line : lines) {
    // Cleared on each pass so that a nonzero error can only come from this Create.
    SetLastError(0);
    EXPECT_FALSE(process.Create(line)) << line;
    EXPECT_NE(GetLastError(), 0u) << line;  // as the system set it
    EXPECT_EQ(process.GetHandle(), nullptr) << line;
    EXPECT_EQ(process.GetID(), 0u);
  }
  EXPECT_FALSE(process.Create(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  WThread mainThread;
  EXPECT_EQ(WCurrentProcess::Create("", &mainThread).GetHandle(), nullptr);
  EXPECT_EQ(mainThread.GetHandle(), nullptr);
}

TEST(Process, TerminateEndsARunningChild) {
  WProcess process = WCurrentProcess::Create(ChildLine("WaitForever").c_str());
  ASSERT_NE(process.GetHandle(), nullptr);
  EXPECT_TRUE(process.GetActive());
  EXPECT_EQ(process.GetExitCode(), static_cast<unsigned long>(STILL_ACTIVE));
  // A zero timeout only polls: the child is still running, so the answer is false at once.
  EXPECT_FALSE(process.Wait(0, true));
  EXPECT_TRUE(process.Terminate(77));
  ASSERT_TRUE(process.Wait(kBound, true));
  EXPECT_FALSE(process.GetActive());
  EXPECT_EQ(process.GetExitCode(), 77u);
}

// The child ends only when a message posted to a window of this thread has been handled.
TEST(Process, DispatchingWaitHandlesMessagesUntilTheChildEnds) {
  char name[64];
  wsprintfA(name, "vxtest-process-%lu", GetCurrentProcessId());
  // Must exist before the child starts, because the child only opens it by name. It is a
  // manual-reset event, so it stays set even if the child begins waiting later.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name);
  ASSERT_NE(event, nullptr);
  apptest::RawWindow window;
  window.react = [event](UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message == WM_USER + 40) SetEvent(event);
    return false;
  };
  WProcess process;
  ASSERT_TRUE(process.Create((ChildLine("WaitForNamedEvent") + " " + name).c_str()));
  // The message stays queued through the blocking wait, so the child cannot end yet. The
  // dispatching wait then delivers it, react sets the event, the child returns 5 and the wait
  // succeeds.
  PostMessageA(window.Handle(), WM_USER + 40, 0, 0);
  EXPECT_FALSE(process.Wait(50, true));  // a blocking wait handles nothing
  EXPECT_EQ(window.Count(WM_USER + 40), 0);
  ASSERT_TRUE(process.Wait(kBound, false));
  EXPECT_EQ(window.Count(WM_USER + 40), 1);
  EXPECT_EQ(process.GetExitCode(), 5u);
  CloseHandle(event);
}

TEST(Process, DispatchingWaitEndsAtQuit) {
  WProcess process;
  ASSERT_TRUE(process.Create(ChildLine("WaitForever").c_str()));
  PostQuitMessage(8);
  EXPECT_FALSE(process.Wait(kBound, false));
  EXPECT_TRUE(process.GetActive());
  // The shared dispatching wait puts the quit back for the caller's own loop.
  MSG m;
  // Removing the quit message here also matters for the last wait below, which would otherwise end
  // at it again.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 8u);
  EXPECT_TRUE(process.Terminate(1));
  EXPECT_TRUE(process.Wait(kBound, false));
}

// The command line goes to the system as given: no shell expands, splits or runs any part.
TEST(Process, ArgumentsArriveUnchanged) {
  vxtest::TempFolder folder;
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  // The child inherits this folder, so a redirection carried out by a shell would leave its file
  // here, where the last check looks.
  ASSERT_TRUE(SetCurrentDirectoryA(folder.Path().c_str()));
  WProcess process;
  bool started = process.Create(ArgumentsLine().c_str());
  // Restored before the result is asserted, so a failed start does not leave the test program
  // inside the temporary folder.
  SetCurrentDirectoryA(previous);
  ASSERT_TRUE(started);
  ASSERT_TRUE(process.Wait(kBound, true));
  EXPECT_EQ(process.GetExitCode(), 0u) << "60: command line changed, 50: argument count, "
                                          "100 + i: argument i changed";
  EXPECT_EQ(GetFileAttributesA(folder.File("vx-injected.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Process, CopiesShareTheHandleUntilTheLastOneGoes) {
  WProcess* first = new WProcess;
  ASSERT_TRUE(first->Create(ChildLine("ExitWithThree").c_str()));
  ASSERT_TRUE(first->Wait(kBound, true));
  WProcess copy(*first);
  WProcess assigned;
  assigned = copy;
  HANDLE handle = first->GetHandle();
  EXPECT_EQ(copy.GetHandle(), handle);
  EXPECT_EQ(assigned.GetID(), first->GetID());
  delete first;
  EXPECT_EQ(copy.GetExitCode(), 3u);
  copy.Clear();
  EXPECT_EQ(copy.GetHandle(), nullptr);
  EXPECT_EQ(assigned.GetExitCode(), 3u);
  DWORD flags = 0;
  EXPECT_TRUE(GetHandleInformation(handle, &flags));
  assigned.Clear();
  // The raw value is tested after the last owner lets go. Handle values can be reused, so nothing
  // may open a handle between the Clear and this check.
  EXPECT_FALSE(GetHandleInformation(handle, &flags));
}

TEST(Process, CurrentProcess) {
  WCurrentProcess current;
  // GetCurrentProcess gives a pseudo handle that means the caller in whichever process uses it;
  // the assignment to a WProcess below has to yield a real one instead.
  EXPECT_EQ(current.GetHandle(), GetCurrentProcess());
  EXPECT_EQ(current.GetID(), GetCurrentProcessId());
  EXPECT_TRUE(current.GetActive());
  WCurrentProcess copy(current);
  copy = current;
  EXPECT_EQ(copy.GetID(), GetCurrentProcessId());
  // As a value: a real handle of its own on this process.
  WProcess value;
  value = current;
  EXPECT_EQ(value.GetID(), GetCurrentProcessId());
  EXPECT_NE(value.GetHandle(), nullptr);
  EXPECT_NE(value.GetHandle(), GetCurrentProcess());
  EXPECT_EQ(GetProcessId(value.GetHandle()), GetCurrentProcessId());
  EXPECT_TRUE(value.GetActive());
  EXPECT_EQ(value.GetExitCode(), static_cast<unsigned long>(STILL_ACTIVE));
  // A null handle stands for the calling process.
  WProcess self(nullptr, GetCurrentProcessId(), true, true);
  EXPECT_EQ(GetProcessId(self.GetHandle()), GetCurrentProcessId());
}

TEST(Process, WithoutHandleEveryOperationAnswersFalseOrZero) {
  WProcess none;
  EXPECT_EQ(none.GetHandle(), nullptr);
  EXPECT_EQ(none.GetID(), 0u);
  EXPECT_FALSE(none.Terminate(1));
  EXPECT_FALSE(none.Wait(0, true));
  EXPECT_FALSE(none.Wait(0, false));
  EXPECT_FALSE(none.GetActive());
  // Zero is also an ordinary exit code, so callers need GetHandle to tell the two cases apart.
  EXPECT_EQ(none.GetExitCode(), 0u);
}
