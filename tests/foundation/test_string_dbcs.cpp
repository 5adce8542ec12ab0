// Double-byte mode, checked in a child process started on the Japanese code page (932).
#include <gtest/gtest.h>
#include <vexmol/warray.hpp>
#include <vexmol/wstring.hpp>

#include <stdio.h>
#include <string.h>

#include <string>

#include "vxdbcs.hpp"
#include "vxtest.hpp"

namespace {

int g_failures = 0;

void Check(bool ok, const char* what, int line) {
  if (ok) return;
  ++g_failures;
  fprintf(stderr, "double-byte check failed (line %d): %s\n", line, what);
}
#define CHECK(cond) Check((cond), #cond, __LINE__)

std::string A(const WString& s) { return s.GetAnsiText(); }

// Two hiragana characters of code page 932 and two characters whose trail byte is a letter.
const char kA[] = "\x82\xa0";      // U+3042
const char kI[] = "\x82\xa2";      // U+3044
const char kLeadA[] = "\x82\x61";  // a full-width letter whose trail byte is 'a'
const char kLeadAUpper[] = "\x82\x41";

}  // namespace

int DoubleByteChecks() {
  if (!vxtest::OnDoubleByteCodePage()) return vxtest::kNotDoubleByte;
  CHECK(WString::_osIsMultiByte);

  // Lengths count characters, sizes bytes.
  std::string text = std::string(kA) + kI + "a";
  WString s(text.c_str());
  CHECK(s.GetAnsiLength() == 3);
  CHECK(s.GetAnsiSize() == 5);
  CHECK(WString::StringLength(text.c_str()) == 3);
  CHECK(s.GetUnicodeLength() == 3);
  CHECK(std::wstring(s.GetUnicodeText()) == L"\u3042\u3044a");
  CHECK(s.GetCharacter(0) == 0x82A0);
  CHECK(s.GetCharacter(1) == 0x82A2);
  CHECK(s.GetCharacter(2) == 'a');
  CHECK(s.GetCharacter(3) == 0);
  CHECK(A(s.Left(1)) == kA);
  CHECK(A(s.Right(1)) == "a");
  CHECK(A(s.Substring(1, 1)) == kI);
  CHECK(A(s.Right(2)) == std::string(kI) + "a");

  WString w;
  w.CreateUnicode(L"\u3042x\u3044");
  CHECK(A(w) == std::string(kA) + "x" + kI);
  CHECK(w.GetAnsiLength() == 3);
  CHECK(w.GetAnsiSize() == 5);

  // Searching steps by characters: a trail byte never matches.
  CHECK(s.Position(WWidestChar('a')) == 2);
  CHECK(s.Position(WWidestChar(0x82A2)) == 1);
  WString trail((std::string(kLeadA) + "a").c_str());
  CHECK(trail.GetAnsiLength() == 2);
  CHECK(trail.Position("a") == 1);
  CHECK(trail.Position(kLeadAUpper, 0, true) == 0xFFFFFFFFUL);  // trail bytes keep their case
  CHECK(WString(kLeadA).Position("A", 0, true) == 0xFFFFFFFFUL);

  // Changing characters of one and two bytes.
  WString c((std::string(kA) + "b").c_str());
  CHECK(c.SetCharacter(0, 'x'));
  CHECK(A(c) == "xb");
  CHECK(c.GetAnsiLength() == 2);
  CHECK(c.SetCharacter(1, 0x82A2));
  CHECK(A(c) == std::string("x") + kI);
  CHECK(c.GetAnsiLength() == 2);
  CHECK(c.GetAnsiSize() == 3);
  CHECK(c.Concat(WWidestChar(0x82A0)));
  CHECK(c.GetAnsiLength() == 3);
  CHECK(c.GetAnsiSize() == 5);

  WString chop(text.c_str());
  CHECK(chop.Chop(1));
  CHECK(A(chop) == std::string(kI) + "a");
  CHECK(chop.Chop(-1));
  CHECK(A(chop) == kI);
  WString cut(text.c_str());
  CHECK(cut.Truncate(1));
  CHECK(A(cut) == kA);
  CHECK(A(WString(text.c_str(), 2)) == std::string(kA) + kI);

  // Comparing counts characters.
  CHECK(WString::Compare(WString(text.c_str()), WString((std::string(kA) + kA).c_str()), true, 1) ==
        0);
  CHECK(WString::Compare(WString(text.c_str()), WString((std::string(kA) + kA).c_str()), true, 2) >
        0);
  CHECK(WString::Compare(WString(kLeadA), WString(kLeadAUpper), false, 0) != 0);

  // Case conversion leaves the double-byte characters alone.
  WString upper((std::string("ab") + kLeadA).c_str());
  CHECK(upper.ToUppercase());
  CHECK(A(upper) == std::string("AB") + kLeadA);

  // Stripping and tokenising never split a character.
  WString padded((std::string("  ") + kA + "  ").c_str());
  CHECK(A(padded.Strip(true, true)) == kA);
  WString parts((std::string(kLeadA) + "a" + kI + " x").c_str());
  WString::WStringArray tokens = parts.Parse("a ", true, nullptr, false, 0, 0xFFFFFFFFUL);
  CHECK(tokens.GetCount() == 3);
  if (tokens.GetCount() == 3) {
    CHECK(A(tokens[0]) == kLeadA);
    CHECK(A(tokens[1]) == kI);
    CHECK(A(tokens[2]) == "x");
  }
  // A lead byte at the very end is one character of one byte.
  WString dangling("a\x82");
  CHECK(dangling.GetAnsiLength() == 2);
  CHECK(dangling.GetCharacter(1) == 0x82);
  return g_failures;
}

VXTEST_CHILD(string_double_byte) { return vxtest::AnswerDoubleByteParent(DoubleByteChecks()); }

TEST(StringDoubleByte, CharactersOfTwoBytesCountAsOne) {
  vxtest::RunDoubleByteChild("string_double_byte",
                             "failed double-byte checks (see the child's output)");
}
