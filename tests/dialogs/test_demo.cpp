// The demo client's Dialogs menu, driven from outside as a person would: the file dialog answered
// with a typed name, the property sheet with OK; the demo's status bar tells the results.
#include <gtest/gtest.h>

#include <string>

#include "vxtest.hpp"

#include <commctrl.h>

namespace {

// Starts the demo as a separate process and works it through window messages alone. Windows are
// found by title and process id, menu commands are posted to the main form, and each result is
// read from the status bar. Each step waits for its status text before the next command goes out,
// and the exit code is checked last.
const WPARAM kOpenFile = 210, kProperties = 211, kExit = 201;

HWND WaitForWindow(DWORD process, const char* title, DWORD timeoutMs = 20000) {
  HWND found = nullptr;
  DWORD start = GetTickCount();
  // The unsigned difference survives a tick count wrap: from 0xFFFFFF00 to 0x100 is 0x200, or 512
  // ms.
  while (!found && GetTickCount() - start < timeoutMs) {
    for (HWND w = FindWindowExA(nullptr, nullptr, nullptr, title); w;
         w = FindWindowExA(nullptr, w, nullptr, title)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == process && IsWindowVisible(w)) found = w;
    }
    // The condition is never true, so this is just a pause between scans.
    if (!found) vxtest::PumpUntil([] { return false; }, 50);
  }
  return found;
}

std::string StatusText(HWND form) {
  HWND bar = FindWindowExA(form, nullptr, STATUSCLASSNAMEA, nullptr);
  char text[256] = {};
  // Without a bar, or when the demo doesn't answer in time, the zeroed buffer yields an empty
  // string.
  if (bar)
    SendMessageTimeoutA(bar, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                        5000, nullptr);
  return text;
}

bool WaitForStatus(HWND form, const std::string& start) {
  return vxtest::PumpUntil([&] { return StatusText(form).compare(0, start.size(), start) == 0; },
                           20000);
}

}  // namespace

TEST(DemoDialogs, FileDialogAndPropertySheetFromTheMenu) {
  vxtest::TempFolder folder;
  const std::string file = folder.File("chosen.txt");
  CloseHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  // The quotes keep a folder with spaces from splitting the program path.
  std::string line = "\"" + vxtest::SelfFolder() + "vexmol-demo.exe\"";
  ASSERT_TRUE(
      CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  HWND form = WaitForWindow(pi.dwProcessId, "vexmol demo");
  ASSERT_NE(form, nullptr);

  // Posted, because a sent command could block the test while the demo sits in its modal dialog.
  PostMessageA(form, WM_COMMAND, kOpenFile, 0);
  HWND dialog = WaitForWindow(pi.dwProcessId, "Demo: open a file");
  EXPECT_NE(dialog, nullptr);
  if (dialog) {
    // Sent, so the name is in place before the OK posted below is handled.
    SendMessageTimeoutA(GetDlgItem(dialog, 0x480), WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(file.c_str()), SMTO_BLOCK, 5000, nullptr);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitForStatus(form, "Chosen: ")) << StatusText(form);
    EXPECT_EQ(StatusText(form), "Chosen: " + file);
  }

  PostMessageA(form, WM_COMMAND, kProperties, 0);
  HWND sheet = WaitForWindow(pi.dwProcessId, "Demo properties");
  EXPECT_NE(sheet, nullptr);
  if (sheet) {
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    EXPECT_TRUE(WaitForStatus(form, "Properties applied")) << StatusText(form);
  }

  PostMessageA(form, WM_COMMAND, kExit, 0);
  if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the demo did not end";
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  // Starting at 1 makes a failed exit code query fail the check too.
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}
