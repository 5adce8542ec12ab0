// The README's first program: its form shows; a click on its button ends it with the code
// given to Quit, and a click on the form's close box ends it too. VEXMOL_FIRST_PROGRAM names
// another build of it (the installed client).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "test_dialog_support.hpp"
#include "vxinput.hpp"

namespace {

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK MatchForm(HWND window, LPARAM param) {
  Search* s = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == s->process && IsWindowVisible(window) &&
      dlgtest::TextOf(window) == "First vexmol program") {
    s->found = window;
    return FALSE;
  }
  return TRUE;
}

// The first program, started and shown with its button.
class FirstProgram {
 public:
  FirstProgram() {
    const char* other = std::getenv("VEXMOL_FIRST_PROGRAM");
    path = other && *other ? other : vxtest::SelfFolder() + "vexmol-first.exe";
    std::string line = "\"" + path + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      return;
    // The form shows first, its button a moment later.
    Search search = {pi.dwProcessId, nullptr};
    for (DWORD start = GetTickCount(); !button && GetTickCount() - start < 30000;) {
      if (!search.found) EnumWindows(MatchForm, reinterpret_cast<LPARAM>(&search));
      if (search.found) button = FindWindowExA(search.found, nullptr, "BUTTON", "Close");
      if (!button) WaitForSingleObject(pi.hProcess, 20);
    }
    form = search.found;
  }
  ~FirstProgram() {
    if (!pi.hProcess) return;
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  // The exit code once the process ended within the wait; 0xFFFFFFFF while it still runs.
  DWORD ExitCode() {
    DWORD code = 0xFFFFFFFF;
    if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0)
      GetExitCodeProcess(pi.hProcess, &code);
    return code;
  }

  std::string path;
  PROCESS_INFORMATION pi = {};
  HWND form = nullptr;
  HWND button = nullptr;
};

}  // namespace

TEST(FirstProgram, ClickOnTheButtonEndsItWithTheQuitCode) {
  FirstProgram first;
  ASSERT_NE(first.pi.hProcess, nullptr) << first.path;
  EXPECT_NE(first.form, nullptr) << "the form did not show";
  EXPECT_NE(first.button, nullptr) << "the form has no button";
  if (first.button) PostMessageA(first.button, BM_CLICK, 0, 0);
  EXPECT_EQ(first.ExitCode(), 3u);
}

// The close box is clicked with the real mouse: the form's window goes and the process ends.
TEST(FirstProgramSerial, ClickOnTheCloseBoxEndsIt) {
  FirstProgram first;
  ASSERT_NE(first.pi.hProcess, nullptr) << first.path;
  ASSERT_NE(first.button, nullptr) << "the form did not show";
  // The close box: the middle of the caption's area where the form answers HTCLOSE.
  RECT frame = {};
  GetWindowRect(first.form, &frame);
  RECT hit = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  for (LONG y = frame.top; y < frame.top + 40; ++y)
    for (LONG x = frame.right - 80; x < frame.right; ++x)
      if (SendMessageA(first.form, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
        hit = {std::min(hit.left, x), std::min(hit.top, y), std::max(hit.right, x),
               std::max(hit.bottom, y)};
      }
  POINT box = {(hit.left + hit.right) / 2, (hit.top + hit.bottom) / 2};
  ASSERT_LE(hit.left, hit.right) << "the form has no close box";
  SetForegroundWindow(first.form);
  auto wait = [](const std::function<bool()>& cond) { return vxtest::WaitFor(cond); };
  ASSERT_TRUE(vxtest::MoveOnto(box.x, box.y, wait));
  vxtest::Mouse(MOUSEEVENTF_LEFTDOWN);
  vxtest::Mouse(MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(first.ExitCode(), 0u) << "the program still runs after its form closed";
  EXPECT_FALSE(IsWindow(first.form));
}
