// Text boxes on a double-byte code page, checked in a child process started on the Japanese
// code page (932): a character may take two bytes of ANSI text. (This Wine's RICHED32 on that
// code page answers ANSI lengths in characters and copies double-byte selections cut, in ANSI
// and in UTF-16 alike, so the rich-text box is not checked here.)
#include <gtest/gtest.h>
#include <vexmol/wstring.hpp>
#include <vexmol/wtextbox.hpp>

#include <string>

#include "ctl1test.hpp"
#include "vxdbcs.hpp"

namespace {

// Hiragana characters of code page 932 (U+3042, U+3044, U+3046).
const char kA[] = "\x82\xa0";
const char kI[] = "\x82\xa2";
const char kU[] = "\x82\xa4";

int Checks() {
  if (!vxtest::OnDoubleByteCodePage()) return vxtest::kNotDoubleByte;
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

VXTEST_CHILD(controls_double_byte) { return vxtest::AnswerDoubleByteParent(Checks()); }

TEST(TextDoubleByte, LinesKeepTheirTwoByteCharacters) {
  vxtest::RunDoubleByteChild("controls_double_byte", "the failed check's number");
}
