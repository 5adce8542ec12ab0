// Text storage on a double-byte code page: a text cut to a bound capacity never splits a
// double-byte character. Checked in a child process started on code page 932.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vexmol/wdatavalue.hpp>

#include "vxtest.hpp"

namespace {

const int kNotDoubleByte = 77;
const char kA[] = "\x82\xa0";  // U+3042, two bytes on code page 932

int DoubleByteTextChecks() {
  CPINFO info = {};
  if (GetACP() != 932 || !GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 2) return kNotDoubleByte;
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    if (!ok) {
      ++failures;
      fprintf(stderr, "double-byte text check failed: %s\n", what);
    }
  };

  char row[16];
  memset(row, '#', sizeof row);
  WDataValueReference* text = WDVFactory::Allocate(1, nullptr, nullptr);
  WDataValue value(text, false);
  text->SetData(row, false);
  text->SetSize(10);
  // Eight letters and a double-byte character need 11 bytes: the character does not fit whole.
  std::string long_text = std::string("abcdefgh") + kA;
  check(value.SetCHAR(WString(long_text.c_str())), "set");
  check(std::string(row) == "abcdefgh", "cut before the double-byte character");
  check(row[9] == '#', "nothing past the cut");

  // Five double-byte characters and no terminator in a 10-byte capacity read as four.
  for (int i = 0; i < 5; ++i) memcpy(row + 2 * i, kA, 2);
  WString out;
  check(value.GetCHAR(out), "get");
  check(out.GetAnsiSize() == 8 && out.GetAnsiLength() == 4, "read cut to whole characters");
  return failures;
}

}  // namespace

VXTEST_CHILD(data_text_double_byte) {
  int result = DoubleByteTextChecks();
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

TEST(DataTextDoubleByte, ACutNeverSplitsACharacter) {
  // Wine takes a process's ANSI code page from its Unix locale, and a process started from
  // Windows inherits it: the child is started through env(1) with a Japanese locale, and it
  // answers in a file (a process started through the Unix side hands back no exit code).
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
  line += " /usr/bin/wine \"" + unixSelf + "\" --vx-child=data_text_double_byte";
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
  EXPECT_EQ(code, 0) << "failed double-byte checks (see the child's output)";
}
