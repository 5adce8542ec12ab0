// Text storage on a double-byte code page: a text cut to a bound capacity never splits a
// double-byte character. Checked in a child process started on code page 932.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vexmol/wdatavalue.hpp>

#include "vxdbcs.hpp"

namespace {

const char kA[] = "\x82\xa0";  // U+3042, two bytes on code page 932

int DoubleByteTextChecks() {
  if (!vxtest::OnDoubleByteCodePage()) return vxtest::kNotDoubleByte;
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
  return vxtest::AnswerDoubleByteParent(DoubleByteTextChecks());
}

TEST(DataTextDoubleByte, ACutNeverSplitsACharacter) {
  vxtest::RunDoubleByteChild("data_text_double_byte",
                             "failed double-byte checks (see the child's output)");
}
