// The README's first program: its form shows, a click on its button ends it with the code
// given to Quit. VEXMOL_FIRST_PROGRAM names another build of it (the installed client).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_dialog_support.hpp"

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

}  // namespace

TEST(FirstProgram, ClickOnTheButtonEndsItWithTheQuitCode) {
  const char* other = std::getenv("VEXMOL_FIRST_PROGRAM");
  std::string path = other && *other ? other : vxtest::SelfFolder() + "vexmol-first.exe";
  std::string line = "\"" + path + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(
      CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      << path;
  // The form shows first, its button a moment later.
  Search search = {pi.dwProcessId, nullptr};
  HWND button = nullptr;
  for (DWORD start = GetTickCount(); !button && GetTickCount() - start < 30000;) {
    if (!search.found) EnumWindows(MatchForm, reinterpret_cast<LPARAM>(&search));
    if (search.found) button = FindWindowExA(search.found, nullptr, "BUTTON", "Close");
    if (!button) WaitForSingleObject(pi.hProcess, 20);
  }
  EXPECT_NE(search.found, nullptr) << "the form did not show";
  EXPECT_NE(button, nullptr) << "the form has no button";
  if (button) PostMessageA(button, BM_CLICK, 0, 0);
  DWORD code = 0xFFFFFFFF;
  if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0)
    GetExitCodeProcess(pi.hProcess, &code);
  else
    TerminateProcess(pi.hProcess, 0xFFFFFFFF);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 3u);
}
