// Messages any program on the desktop can post to the library's windows, with an lParam that
// means nothing in this process: the program goes on. A second test program posts them.
// Wine refuses to post the owner-draw messages and the device-change codes from 0x8000 on
// (ERROR_MESSAGE_SYNC_ONLY), so of those only what it lets through arrives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <vexmol/wdialog.hpp>
#include <vexmol/wform.hpp>

#include "apptest.hpp"
#include "test_dialog_support.hpp"
#include "test_window_support.hpp"

using wintest::Rect;

namespace {

// Addresses a sender can pass: small numbers, this image (readable here too), the shared
// user page, kernel space and the top of the address space.
const DWORD kParameters[] = {1,          4,          0x10,       0x1000,     0x00400000, 0x00400040,
                             0x12345678, 0x7FFE0000, 0x80000000, 0xDEADBEEF, 0xFFFFFFF0};

struct Family {
  const char* name;
  std::vector<UINT> messages;
  std::vector<WPARAM> wParams;
  bool dialogOnly;
};

const std::vector<Family>& Families() {
  static const std::vector<Family> families = {
      {"device change",
       {WM_DEVICECHANGE},
       {0x0000, 0x0001, 0x0007, 0x0017, 0x0018, 0x0019, 0x001B, 0x0020,
        0x0022, 0x0047, 0x8000, 0x8001, 0x8002, 0x8003, 0x8004, 0x8005,
        0x8041, 0x8042, 0x8043, 0x8044, 0x8045, 0x8046, 0x8100, 0xFFFF},
       false},
      {"notification", {WM_NOTIFY}, {0, 101, 0xFFFF}, false},
      {"dialog initialisation", {WM_INITDIALOG}, {0, 101}, true},
  };
  return families;
}

const char* Argument(const char* name) {
  const char* at = strstr(GetCommandLineA(), name);
  return at ? at + strlen(name) : nullptr;
}

}  // namespace

// The other program: posts every message of its family to the windows it is given.
VXTEST_CHILD(hostile_poster) {
  const char* family = Argument("--family=");
  const char* windows = Argument("--windows=");
  if (!family || !windows) return 90;
  const Family& f = Families()[strtoul(family, nullptr, 10)];
  std::vector<HWND> targets;
  for (char* end = nullptr;; windows = end) {
    unsigned long h = strtoul(windows, &end, 16);
    if (end == windows) break;
    targets.push_back(reinterpret_cast<HWND>(h));
    if (*end == ',') ++end;
  }
  if (f.dialogOnly) targets.resize(1);  // the dialog comes first
  int posted = 0, failed = 0;
  for (HWND target : targets)
    for (UINT message : f.messages)
      for (WPARAM wParam : f.wParams)
        for (DWORD lParam : kParameters) {
          if (PostMessageA(target, message, wParam, static_cast<LPARAM>(lParam)))
            ++posted;
          else if (GetLastError() != ERROR_MESSAGE_SYNC_ONLY)
            ++failed;
        }
  return posted > 0 && failed == 0 ? 0 : 91;
}

// The program under attack: a dialog, a form and a window of the library, served by the
// library's message loop until every posted message has been dispatched.
VXTEST_CHILD(hostile_target) {
  const char* family = Argument("--family=");
  if (!family) return 80;
  vxtest::ExpectDialogs expect(120000);
  WModelessDialog dialog;
  if (!dialog.LoadWindow(nullptr, "VXTEST_DIALOG", nullptr)) return 81;
  WForm form;
  if (!form.Create(nullptr, Rect(20, 20, 200, 150), "Target form")) return 82;
  WWindow window;
  if (!window.Create(nullptr, Rect(40, 40, 200, 150), "Target window")) return 83;

  char line[600];
  snprintf(line, sizeof(line),
           "\"%s\" --vx-child=hostile_poster --family=%lu --windows=%lx,%lx,%lx",
           vxtest::SelfPath().c_str(), strtoul(family, nullptr, 10),
           reinterpret_cast<unsigned long>(dialog.GetHandle()),
           reinterpret_cast<unsigned long>(form.GetHandle()),
           reinterpret_cast<unsigned long>(window.GetHandle()));
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return 84;
  CloseHandle(pi.hThread);
  bool ended = dlgtest::LibraryPumpUntil(
      [&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 50000);
  DWORD posterCode = 0xFFFF;
  GetExitCodeProcess(pi.hProcess, &posterCode);
  CloseHandle(pi.hProcess);
  if (!ended) return 85;
  if (posterCode != 0) return 86;

  // Everything the poster queued comes before this message.
  apptest::RawWindow marker;
  bool reached = false;
  marker.react = [&](UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message == WM_APP + 7) reached = true;
    return false;
  };
  PostMessageA(marker.Handle(), WM_APP + 7, 0, 0);
  if (!dlgtest::LibraryPumpUntil([&] { return reached; }, 30000)) return 87;
  // The library's windows still work.
  if (!IsWindow(dialog.GetHandle()) || !IsWindow(form.GetHandle())) return 88;
  return 0;
}

TEST(HostileMessages, PostedMessagesWithForeignParametersLeaveTheProgramRunning) {
  for (size_t i = 0; i < Families().size(); ++i) {
    std::string args = "--family=" + std::to_string(i);
    EXPECT_EQ(vxtest::RunChild("hostile_target", 90000, args.c_str()), 0u) << Families()[i].name;
  }
}
