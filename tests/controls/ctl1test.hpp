// Helpers of the tests of buttons, check boxes, option buttons, statics, text boxes and
// pictures: synthesised input, pumping through the library's loop, pixel capture and child
// programs run as other Windows versions.
#pragma once
#include <gtest/gtest.h>
#include <vexmol/wdialog.hpp>
#include <vexmol/wmessage.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wthread.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "ctltest.hpp"
#include "vxinput.hpp"
#include "vxpixels.hpp"

namespace ctl1test {

// The dialog templates of ctl1.rc.
const int kItemsDialog = 1000;
const int kGroupDialog = 1001;

// A hidden modeless dialog of the items template.
class ItemsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog.LoadWindow(nullptr, WResourceID(kItemsDialog), nullptr));
    box = dialog.GetHandle();
  }
  WModelessDialog dialog;
  HWND box = nullptr;
};

using vxtest::Type;

// A left click at a point of the window's client area.
inline void ClickAt(HWND window, int x, int y) {
  POINT p = {x, y};
  ClientToScreen(window, &p);
  SetCursorPos(p.x, p.y);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof(INPUT));
}

using vxtest::LibraryPumpUntil;

using vxtest::Pixels;

// Repaints the window now.
inline void Repaint(HWND window) {
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  vxtest::PumpUntil([] { return false; }, 50);
}

// Runs the named child entry in a copy of this test program that Wine runs as the given
// Windows version ("win98": the Windows 95 family); answers its exit code.
inline DWORD RunChildAs(const char* child, const char* version) {
  std::string name = std::string("vxctl1-") + child + "-" + version + ".exe";
  std::string copy = vxtest::SelfFolder() + name;
  if (!CopyFileA(vxtest::SelfPath().c_str(), copy.c_str(), FALSE)) return 0xFFFFFFFE;
  std::string key = "Software\\Wine\\AppDefaults\\" + name;
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return 0xFFFFFFFD;
  RegSetValueExA(h, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                 static_cast<DWORD>(std::strlen(version) + 1));
  RegCloseKey(h);
  DWORD code = vxtest::RunProgram("\"" + copy + "\" --vx-child=" + child);
  RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
  DeleteFileA(copy.c_str());
  return code;
}

}  // namespace ctl1test
