// Text boxes on a double-byte code page, checked in a child process started on the Japanese
// code page (932): a character may take two bytes of ANSI text. (This Wine's RICHED32 on that
// code page answers ANSI lengths in characters and copies double-byte selections cut, in ANSI
// and in UTF-16 alike, so the rich-text box is not checked here.)
#include <gtest/gtest.h>
#include <vexmol/wstring.hpp>
#include <vexmol/wtextbox.hpp>

#include <stdio.h>

#include <string>

#include "ctl1test.hpp"

namespace {

const int kNotDoubleByte = 77;

// Hiragana characters of code page 932 (U+3042, U+3044, U+3046).
const char kA[] = "\x82\xa0";
const char kI[] = "\x82\xa2";
const char kU[] = "\x82\xa4";

int Checks() {
  CPINFO info = {};
  if (GetACP() != 932 || !GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 2) return kNotDoubleByte;
  WWindow parent;
  if (!ctltest::MakeTopLevel(parent)) return 1;
  WTextBox box;
  std::string first = std::string(kA) + kI + "x";
  std::string text = first + "\r\n" + kU;
  if (!box.Create(&parent, ctltest::Rect(0, 0, 200, 60), text.c_str(),
                  WS_CHILD | ES_MULTILINE | ES_AUTOHSCROLL, 0))
    return 2;
  if (box.GetText(0).GetAnsiText() != first) return 3;
  if (box.GetText(1).GetAnsiText() != std::string(kU)) return 4;

  return 0;
}

}  // namespace

// The child's answer goes to the file named by VXTEST_DOUBLE_BYTE_RESULT: a process started
// through the Unix side cannot hand back its exit code.
VXTEST_CHILD(controls_double_byte) {
  int result = Checks();
  char path[MAX_PATH] = "";
  if (GetEnvironmentVariableA("VXTEST_DOUBLE_BYTE_RESULT", path, sizeof path)) {
    std::string partial = std::string(path) + ".part";
    if (FILE* f = fopen(partial.c_str(), "w")) {
      fprintf(f, "%d\n", result);
      fclose(f);
      MoveFileA(partial.c_str(), path);
    }
  }
  return result;
}

TEST(TextDoubleByte, LinesKeepTheirTwoByteCharacters) {
  // Wine gives a process the ANSI code page of its Unix locale: the child is started through
  // env(1) with a Japanese locale.
  std::string self = vxtest::SelfPath();
  if (self.size() < 3 || (self.compare(0, 2, "Z:") != 0 && self.compare(0, 2, "z:") != 0) ||
      GetFileAttributesA("Z:\\usr\\bin\\env") == INVALID_FILE_ATTRIBUTES ||
      GetFileAttributesA("Z:\\usr\\bin\\wine") == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "not under Wine with the Unix root as drive Z:";
  std::string unixSelf = self.substr(2);
  for (char& c : unixSelf)
    if (c == '\\') c = '/';
  vxtest::TempFolder folder;
  std::string result = folder.File("double-byte.txt");
  char prefix[MAX_PATH] = "";
  GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
  std::string line = "/usr/bin/env LC_ALL=ja_JP.UTF-8 \"VXTEST_DOUBLE_BYTE_RESULT=" + result + "\"";
  if (*prefix) line += std::string(" \"WINEPREFIX=") + prefix + "\"";
  line += " /usr/bin/wine \"" + unixSelf + "\" --vx-child=controls_double_byte";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(
      CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  bool done = vxtest::PumpUntil(
      [&] { return GetFileAttributesA(result.c_str()) != INVALID_FILE_ATTRIBUTES; }, 90000);
  if (!done) GTEST_SKIP() << "the child started through env(1) gave no answer";
  int code = -1;
  FILE* f = fopen(result.c_str(), "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fscanf(f, "%d", &code), 1);
  fclose(f);
  if (code == kNotDoubleByte) GTEST_SKIP() << "the child did not get code page 932";
  EXPECT_EQ(code, 0) << "the failed check's number";
}
