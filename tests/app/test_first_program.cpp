// The README's first program: its form shows; a click on its button ends it with the code
// given to Quit, and a click on the form's close box ends it too. VEXMOL_FIRST_PROGRAM names
// another build of it (the installed client).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "vxinput.hpp"
#include "vxprogram.hpp"

namespace {

// The first program, started and shown with its button.
struct FirstProgram {
  FirstProgram() : program(Path()) {
    form = program.Window("First vexmol program");
    if (form) button = vxtest::Child(form, "Button", "Close");
  }
  static std::string Path() {
    const char* other = std::getenv("VEXMOL_FIRST_PROGRAM");
    return other && *other ? other : vxtest::SelfFolder() + "vexmol-first.exe";
  }
  vxtest::Program program;
  HWND form = nullptr;
  HWND button = nullptr;
};

}  // namespace

TEST(FirstProgram, ClickOnTheButtonEndsItWithTheQuitCode) {
  FirstProgram first;
  ASSERT_TRUE(first.program.Started()) << FirstProgram::Path();
  EXPECT_NE(first.form, nullptr) << "the form did not show";
  EXPECT_NE(first.button, nullptr) << "the form has no button";
  if (first.button) vxtest::Press(first.button);
  EXPECT_EQ(first.program.ExitCode(), 3u);
}

// The close box is clicked with the real mouse: the form's window goes and the process ends.
TEST(FirstProgramSerial, ClickOnTheCloseBoxEndsIt) {
  FirstProgram first;
  ASSERT_TRUE(first.program.Started()) << FirstProgram::Path();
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
  EXPECT_EQ(first.program.ExitCode(), 0u) << "the program still runs after its form closed";
  EXPECT_FALSE(IsWindow(first.form));
}
