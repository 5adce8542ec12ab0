#include <gtest/gtest.h>
#include <vexmol/warray.hpp>
#include <vexmol/wmodule.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wstring.hpp>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "vxtest.hpp"

namespace {

const WULong kNotFound = 0xFFFFFFFFUL;
const WULong kAll = static_cast<WULong>(-1);

std::string A(const WString& s) { return s.GetAnsiText(); }

// Tokens as texts; a null string shows as "<null>".
std::vector<std::string> Tokens(const WString::WStringArray& array) {
  std::vector<std::string> out;
  for (int i = 0; i < array.GetCount(); ++i)
    out.push_back(array[i].GetNull() ? "<null>" : A(array[i]));
  return out;
}

typedef std::vector<std::string> Texts;

// Counts the reads of a string whose read hook is overridden.
class ReadCounted : public WString {
 public:
  using WString::WString;
  WBool PrepareForRead() const override {
    ++reads;
    return WString::PrepareForRead();
  }
  mutable int reads = 0;
};

std::string Direct(DWORD flags, const void* source, DWORD id, const char* const* arguments) {
  char buffer[2000] = "";
  DWORD n = FormatMessageA(flags, source, id, 0, buffer, sizeof buffer,
                           reinterpret_cast<va_list*>(const_cast<char**>(arguments)));
  return n ? std::string(buffer, n) : std::string();
}

}  // namespace

// ---- formatted print ------------------------------------------------------------------------

TEST(StringFormat, SprintfReplacesTheText) {
  WString s("old");
  EXPECT_EQ(s.Sprintf("%d-%s", 7, "x"), 3u);
  EXPECT_EQ(A(s), "7-x");
  EXPECT_EQ(s.Sprintf(""), 0u);
  EXPECT_FALSE(s.GetNull());
  EXPECT_TRUE(s.GetEmpty());
  EXPECT_EQ(s.Sprintf(static_cast<const char*>(nullptr)), 0u);
  EXPECT_TRUE(s.GetEmpty());

  WString w;
  EXPECT_EQ(w.Sprintf(L"%d:%s", 5, L"wide"), 6u);
  EXPECT_EQ(w.GetType(), WStringTypeUnicode);
  EXPECT_STREQ(w.GetUnicodeText(), L"5:wide");
  EXPECT_EQ(A(w), "5:wide");

  // Its own text as an argument.
  WString own("inner");
  EXPECT_EQ(own.Sprintf("[%s|%s]", own.GetAnsiText(), own.GetAnsiText()), 13u);
  EXPECT_EQ(A(own), "[inner|inner]");
}

// Results around every doubling of the buffer come out whole, with every argument after the
// long one intact (the arguments are read afresh on every pass).
TEST(StringFormat, LongResultsAreFormattedAgainInALargerBuffer) {
  const WULong lengths[] = {0, 1, 125, 126, 127, 128, 129, 253, 254, 255, 256, 1000, 4093, 100000};
  for (WULong n : lengths) {
    SCOPED_TRACE(n);
    std::string big(n, 'a');
    for (WULong i = 0; i < n; i += 7) big[i] = static_cast<char>('A' + i % 26);
    WString s;
    EXPECT_EQ(s.Sprintf("%s", big.c_str()), n);
    EXPECT_EQ(A(s), big);
    WString t;
    EXPECT_EQ(t.Sprintf("<%s|%d|%s|%c>", big.c_str(), 42, "end", 'z'), n + 11);
    EXPECT_EQ(A(t), "<" + big + "|42|end|z>");

    std::wstring wide(big.begin(), big.end());
    WString w;
    EXPECT_EQ(w.Sprintf(L"%s#%d", wide.c_str(), -3), n + 3);
    EXPECT_EQ(std::wstring(w.GetUnicodeText()), wide + L"#-3");

    WString c("pre:");
    EXPECT_TRUE(c.Concatf("%s/%u", big.c_str(), 9u));
    EXPECT_EQ(A(c), "pre:" + big + "/9");
  }
  // A long format with few conversions.
  std::string format(700, '.');
  format += "%d";
  WString f;
  EXPECT_EQ(f.Sprintf(format.c_str(), 12345), 705u);
  EXPECT_EQ(A(f), std::string(700, '.') + "12345");
}

// A format the run-time can never produce must end in failure, not in an endless doubling.
TEST(StringFormat, AFormatThatKeepsFailingEndsInFailure) {
  // Wine's run-time, like Windows', fails a narrow %ls whose text the code page cannot hold.
  char probe[64];
  if (_snprintf(probe, sizeof probe, "%ls", L"\x4E2D\x6587") >= 0)
    GTEST_SKIP() << "the run-time formats this text on this code page";
  WString s("keep");
  EXPECT_EQ(s.Sprintf("%ls and more", L"\x4E2D\x6587"), 0u);
  EXPECT_EQ(A(s), "keep");
  EXPECT_FALSE(s.Concatf("%d %ls", 1, L"\x4E2D"));
  EXPECT_EQ(A(s), "keep");
  // Afterwards the thread's formatting works as before.
  EXPECT_EQ(s.Sprintf("%s", "fine"), 4u);
  EXPECT_EQ(A(s), "fine");
}

namespace {

// Forty 32-bit argument slots passed by value: the conversions of a format read them in order,
// as they would read forty separate arguments.
struct Slots {
  unsigned v[40];
};

// The run-time's own output: the text up to the terminator it wrote (so up to a zero character
// a conversion wrote); false when it fails.
bool RunTime(const char* format, const Slots& slots, std::string* text) {
  static char buffer[1 << 16];
  memset(buffer, '#', sizeof buffer);
  if (_vsnprintf(buffer, sizeof buffer - 1, format,
                 reinterpret_cast<va_list>(const_cast<Slots*>(&slots))) < 0)
    return false;
  *text = buffer;
  return true;
}

bool RunTime(const wchar_t* format, const Slots& slots, std::wstring* text) {
  static wchar_t buffer[1 << 16];
  wmemset(buffer, L'#', sizeof buffer / sizeof *buffer);
  if (_vsnwprintf(buffer, sizeof buffer / sizeof *buffer - 1, format,
                  reinterpret_cast<va_list>(const_cast<Slots*>(&slots))) < 0)
    return false;
  *text = buffer;
  return true;
}

Slots Filled(unsigned value) {
  Slots slots;
  for (unsigned& v : slots.v) v = value;
  return slots;
}

// Sprintf and Concatf give exactly the run-time's text.
void ExpectAsTheRunTime(const char* format, const Slots& slots) {
  std::string expected;
  ASSERT_TRUE(RunTime(format, slots, &expected));
  WString s("old");
  EXPECT_EQ(s.Sprintf(format, slots), expected.size());
  EXPECT_EQ(A(s), expected);
  WString c("pre");
  EXPECT_TRUE(c.Concatf(format, slots));
  EXPECT_EQ(A(c), "pre" + expected);
}

}  // namespace

// The run-time answers fewer characters than it writes for a padded wide character it cannot
// convert (Wine's %C and %lc write the padding and count only the character; probed), and
// answers a short count instead of a failure when such a text overflows the buffer: the
// result is the text the run-time wrote, whole.
TEST(StringFormat, ResultsAreWholeWhereTheRunTimeMiscounts) {
  struct Case {
    const char* format;
    unsigned slot;
    size_t length;  // of the run-time's text; 0: not checked here
  };
  const Case cases[] = {
      {"\xe0"
       "Bb8wY%fl8l8C%X%7C%X%7dQMp% d%%5.3s",
       0x4E2D, 0},
      {"u%lld%-+ #0d%o%4lc%429496729%.0f6diK%%p", 0x4E2D, 0},
      {"[%7C]", 0x4E2D, 8},
      {"[%+2lc]", 0x4E2D, 3},
      {"%-7C|%7C|", 0x4E2D, 8},    // left-justified: neither written nor counted
      {"ab%200C", 0x4E2D, 201},    // beyond the first buffer, answered as 2
      {"%1000lc%4lc", 0x20AC, 0},  // the euro sign converts
      {"[%7C]", 0xE9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Slots slots = Filled(c.slot);
    std::string expected;
    ASSERT_TRUE(RunTime(c.format, slots, &expected));
    if (c.length) EXPECT_EQ(expected.size(), c.length);
    ExpectAsTheRunTime(c.format, slots);
  }
  // The wide forms: a narrow %C padded beyond the first buffer is answered short too.
  const wchar_t* wide[] = {L"ab%200C", L"[%7C]%s", L"%-9C|%130C|"};
  for (const wchar_t* format : wide) {
    Slots slots = Filled(0xE9);
    slots.v[1] = reinterpret_cast<unsigned>(L"tail");
    std::wstring expected;
    ASSERT_TRUE(RunTime(format, slots, &expected));
    WString w;
    EXPECT_EQ(w.Sprintf(format, slots), expected.size());
    EXPECT_EQ(std::wstring(w.GetUnicodeText()), expected);
  }
}

// Generated formats of every numeric, character and literal kind, with flags, widths and
// precisions, over generated arguments: the results equal the run-time's text.
TEST(StringFormat, GeneratedFormatsMatchTheRunTime) {
  static const char* const conversions[] = {"d",  "i",  "u",   "x",   "X",    "o",    "c",  "C",
                                            "lc", "hc", "wc",  "f",   "e",    "E",    "g",  "G",
                                            "a",  "p",  "%",   "lld", "I64d", "I64x", "hd", "ld",
                                            "Lf", "hu", "hhd", "zd",  "jd",   "I32u", "llx"};
  static const char literals[] = "aK8\xe0\x81 l";
  static const char flags[] = "-+ #0";
  unsigned seed = 2027;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  int compared = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string format;
    for (unsigned part = 0, parts = 1 + next() % 8; part < parts; ++part) {
      if (next() % 2) format += literals[next() % (sizeof literals - 1)];
      format += '%';
      for (unsigned f = 0, n = next() % 3; f < n; ++f) format += flags[next() % 5];
      if (next() % 2) format += std::to_string(next() % 12);
      if (next() % 3 == 0) format += "." + std::to_string(next() % 8);
      format += conversions[next() % (sizeof conversions / sizeof *conversions)];
    }
    Slots slots;
    for (unsigned& v : slots.v) {
      switch (next() % 5) {
        case 0:
          v = next() % 0x20000;
          break;  // wide characters, many not convertible
        case 1:
          v = next() % 256;
          break;
        case 2:
          v = next() * 2654435761u;
          break;
        case 3:
          v = 0x7FF00000u | (next() % 2);
          break;  // infinities and NaNs as doubles
        default:
          v = next() % 10;
          break;
      }
    }
    std::string expected;
    if (!RunTime(format.c_str(), slots, &expected)) continue;
    SCOPED_TRACE(format);
    ExpectAsTheRunTime(format.c_str(), slots);
    ++compared;
    if (HasFailure()) break;
  }
  EXPECT_GT(compared, 2900);
}

TEST(StringFormat, ConcatfAppends) {
  WString s("n=");
  EXPECT_TRUE(s.Concatf("%d", 5));
  EXPECT_EQ(A(s), "n=5");
  WString null;
  EXPECT_TRUE(null.Concatf("%s", "first"));
  EXPECT_EQ(A(null), "first");
  WString ansi("a");
  EXPECT_TRUE(ansi.Concatf(L"%s%d", L"b", 1));
  EXPECT_EQ(ansi.GetType(), WStringTypeAnsi);
  EXPECT_EQ(A(ansi), "ab1");
  WString shared("base");
  WString other(shared);
  EXPECT_TRUE(shared.Concatf("[%s]", shared.GetAnsiText()));
  EXPECT_EQ(A(shared), "base[base]");
  EXPECT_EQ(A(other), "base");
  EXPECT_TRUE(shared.Concatf(""));
  EXPECT_EQ(A(shared), "base[base]");
}

// ---- message formatter ----------------------------------------------------------------------

TEST(StringFormat, MessageFormatterInserts) {
  WString s;
  EXPECT_EQ(s.Format("%1 and %2", "a", "b"), 7u);
  EXPECT_EQ(A(s), "a and b");
  EXPECT_EQ(s.Format("%1!d! items, %2!s!", 5, "done"), 13u);
  EXPECT_EQ(A(s), "5 items, done");
  const char* arguments[] = {"x", "y"};
  EXPECT_EQ(s.FormatV(0, "%1-%2", 0, const_cast<char**>(arguments)), 3u);
  EXPECT_EQ(A(s), "x-y");
  EXPECT_EQ(s.FormatEx(FORMAT_MESSAGE_IGNORE_INSERTS, "%1 stays", 0), 8u);
  EXPECT_EQ(A(s), "%1 stays");
  // The caller's source and buffer flags are replaced by a format-string source.
  EXPECT_EQ(s.FormatEx(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, "x%1", 0, "y"),
            2u);
  EXPECT_EQ(A(s), "xy");
  EXPECT_EQ(s.Format(static_cast<const char*>(nullptr)), 0u);
  EXPECT_TRUE(s.GetEmpty());

  // The line width goes to the system's line-width field; the system decides the breaks.
  const char* words[] = {"alpha", "beta", "gamma", "delta"};
  const char* lines = "%1 %2 %3 %4 %1 %2 %3 %4";
  s.FormatEx(0, lines, 12, words[0], words[1], words[2], words[3]);
  EXPECT_EQ(A(s), Direct(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | 12, lines, 0,
                         words));
}

TEST(StringFormat, MessagesFromTheSystemAndModules) {
  WString s;
  std::string expected = Direct(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY,
      nullptr, ERROR_FILE_NOT_FOUND, nullptr);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(s.Format(ERROR_FILE_NOT_FOUND, 0), expected.size());
  EXPECT_EQ(A(s), expected);
  EXPECT_EQ(s.FormatEx(FORMAT_MESSAGE_FROM_SYSTEM, static_cast<const WModule*>(nullptr),
                       ERROR_ACCESS_DENIED, 0, 0),
            Direct(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr,
                   ERROR_ACCESS_DENIED, nullptr)
                .size());

  // This program has no message table: nothing to produce leaves an empty text.
  WModule exe;
  exe.Load(nullptr);
  s.CreateAnsi("before");
  EXPECT_EQ(s.Format(&exe, 1, 0), 0u);
  EXPECT_TRUE(s.GetEmpty());
  s.CreateAnsi("before");
  EXPECT_EQ(s.FormatV(0, &exe, 1, 0, 0, nullptr), 0u);
  EXPECT_TRUE(s.GetEmpty());

  // A message longer than the formatter's buffer cannot be produced there.
  std::string big(2500, 'm');
  s.Format("%1", big.c_str());
  EXPECT_TRUE(s.GetEmpty());
}

// ---- searching and stripping ----------------------------------------------------------------

TEST(StringSearch, PositionAndSearchFor) {
  WString hello("hello");
  struct Case {
    const char* needle;
    WULong start;
    WBool ignoreCase;
    WULong expected;
  };
  const Case cases[] = {
      {"lo", 0, false, 3},        {"l", 0, false, 2},
      {"l", 3, false, 3},         {"L", 0, false, kNotFound},
      {"LL", 0, true, 2},         {"HeLLo", 0, true, 0},
      {"z", 0, false, kNotFound}, {"hello!", 0, false, kNotFound},
      {"o", 4, false, 4},         {"o", 5, false, kNotFound},
      {"", 1, false, 1},          {"h", 99, false, kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.needle << " from " << c.start);
    EXPECT_EQ(hello.Position(c.needle, c.start, c.ignoreCase), c.expected);
    EXPECT_EQ(hello.Position(WString(c.needle), c.start, c.ignoreCase),
              *c.needle ? c.expected : kNotFound);  // an empty string is never found
  }
  // With its read hook overridden the string takes the general path: the same answers.
  ReadCounted counted("hello");
  for (const Case& c : cases)
    EXPECT_EQ(counted.Position(c.needle, c.start, c.ignoreCase), c.expected) << c.needle;
  EXPECT_GE(counted.reads, 1);
  EXPECT_EQ(hello.Position(WWidestChar('z')), kNotFound);
  EXPECT_EQ(hello.Position(WWidestChar('o')), 4u);
  EXPECT_EQ(hello.Position(WWidestChar(0x6C6F)), 3u);  // the two bytes "lo"
  EXPECT_EQ(hello.Position(static_cast<const char*>(nullptr)), kNotFound);
  EXPECT_EQ(hello.SearchFor("lox", 2, 0, false), 3u);
  EXPECT_EQ(hello.SearchFor(nullptr, 1, 0, false), kNotFound);
  EXPECT_EQ(WString().Position("a"), kNotFound);
  EXPECT_EQ(WString("").Position(""), kNotFound);
  // Places where the needle's first byte stands but the rest does not match come first.
  WString repeats("aaabaabaaab");
  EXPECT_EQ(repeats.Position("aab"), 1u);
  EXPECT_EQ(repeats.Position("aab", 2), 4u);
  EXPECT_EQ(repeats.Position("aaab", 1), 7u);
  EXPECT_EQ(repeats.Position("baaab"), 6u);
  EXPECT_EQ(repeats.Position("bx"), kNotFound);

  WString wide;
  wide.CreateUnicode(L"find the needle");
  EXPECT_EQ(wide.Position("NEEDLE", 0, true), 9u);
  EXPECT_EQ(wide.GetType(), WStringTypeAnsi);
  // A needle that is the string itself.
  WString self;
  self.CreateUnicode(L"self");
  EXPECT_EQ(self.Position(self), 0u);
  WConstantString borrowed("a borrowed text");
  EXPECT_EQ(borrowed.Position("text"), 11u);
}

TEST(StringSearch, Strip) {
  struct Case {
    const char* text;
    WBool leading;
    WBool trailing;
    const char* expected;  // null: a null string
  };
  const Case cases[] = {
      {"  ab  ", true, true, "ab"},       {"  ab  ", true, false, "ab  "},
      {"  ab  ", false, true, "  ab"},    {"  ", false, true, " "},
      {"   ", true, true, nullptr},       {"ab", true, true, "ab"},
      {" \tab\t ", true, true, "\tab\t"}, {"x", false, false, nullptr},
      {"", true, true, nullptr},          {"a b", true, true, "a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.text << "] " << c.leading << c.trailing);
    WString s(c.text);
    WString r = s.Strip(c.leading, c.trailing);
    EXPECT_EQ(r.GetNull(), c.expected == nullptr);
    if (c.expected) EXPECT_EQ(A(r), c.expected);
    EXPECT_EQ(A(s), c.text);
    WString w;
    w.CreateUnicode(std::wstring(c.text, c.text + strlen(c.text)).c_str());
    WString wr = w.Strip(c.leading, c.trailing);
    EXPECT_EQ(wr.GetNull(), c.expected == nullptr);
    if (c.expected) {
      EXPECT_EQ(A(wr), c.expected);
      EXPECT_EQ(wr.GetType(), WStringTypeUnicode);
    }
  }
  EXPECT_TRUE(WString().Strip(true, true).GetNull());
}

// ---- parsing --------------------------------------------------------------------------------

TEST(StringParse, DelimitersCollapseAndRanges) {
  WString s(",a,,b");
  EXPECT_EQ(Tokens(s.Parse(",", false, nullptr, false, 0, kAll)),
            (Texts{"<null>", "a", "<null>", "b"}));
  EXPECT_EQ(Tokens(s.Parse(",", true, nullptr, false, 0, kAll)), (Texts{"a", "b"}));
  EXPECT_EQ(Tokens(WString(",,,").Parse(",", false, nullptr, false, 0, kAll)),
            (Texts{"<null>", "<null>", "<null>"}));
  EXPECT_EQ(Tokens(WString(",,,").Parse(",", true, nullptr, false, 0, kAll)), Texts{});
  EXPECT_EQ(Tokens(WString("  a\tb\r\nc ").Parse(nullptr, true, nullptr, false, 0, kAll)),
            (Texts{"a", "b", "c"}));
  EXPECT_STREQ(WString::GetDefaultDelimiterList(), " \t\r\n");
  EXPECT_STREQ(WString::GetDefaultQuoteList(), "\"\"''");
  // No delimiter at all: one token.
  EXPECT_EQ(Tokens(WString("a b").Parse("", true, nullptr, false, 0, kAll)), (Texts{"a b"}));

  WString ranged("aa bb cc");
  EXPECT_EQ(Tokens(ranged.Parse(" ", true, nullptr, false, 3, 4)), (Texts{"bb"}));
  EXPECT_EQ(Tokens(ranged.Parse(" ", true, nullptr, false, 3, 3)), (Texts{"b"}));
  EXPECT_EQ(Tokens(ranged.Parse(" ", true, nullptr, false, 4, 1000)), (Texts{"b", "cc"}));
  EXPECT_EQ(Tokens(ranged.Parse(" ", true, nullptr, false, 8, kAll)), Texts{});
  EXPECT_EQ(Tokens(ranged.Parse(" ", true, nullptr, false, 5, 2)), Texts{});

  EXPECT_EQ(WString().Parse(nullptr, true, nullptr, false, 0, kAll).GetCount(), 0);
  EXPECT_EQ(WString("").Parse(nullptr, true, nullptr, false, 0, kAll).GetCount(), 0);
  WString wide;
  wide.CreateUnicode(L"x y");
  EXPECT_EQ(Tokens(wide.Parse(nullptr, true, nullptr, false, 0, kAll)), (Texts{"x", "y"}));
  EXPECT_EQ(wide.GetType(), WStringTypeAnsi);
}

TEST(StringParse, Quotes) {
  const char* dq = "\"\"";
  WString s("say \"hello world\" now");
  EXPECT_EQ(Tokens(s.Parse(" ", true, dq, true, 0, kAll)), (Texts{"say", "hello world", "now"}));
  EXPECT_EQ(Tokens(s.Parse(" ", true, dq, false, 0, kAll)),
            (Texts{"say", "\"hello world\"", "now"}));

  struct Case {
    const char* text;
    const char* quotes;
    WBool strip;
    Texts expected;
  };
  const Case cases[] = {
      // Escaped quote characters inside quotes are copied alone; other backslashes stay.
      {"a \"q \\\"x\\\" \\n\" b", dq, true, {"a", "q \"x\" \\n", "b"}},
      // A quote preceded by a backslash inside a token does not open quotes.
      {"ab\\\"cd ef", dq, true, {"ab\\\"cd", "ef"}},
      // Quotes in the middle of a token; the token goes on after the closing quote.
      {"key=\"a b\"c d", dq, true, {"key=a bc", "d"}},
      {"key=\"a b\"c d", dq, false, {"key=\"a b\"c", "d"}},
      // An empty quoted token is an empty string, not a null one.
      {"\"\" x", dq, true, {"", "x"}},
      // An unclosed quote runs to the end; a last backslash is copied.
      {"x \"never closed", dq, true, {"x", "never closed"}},
      {"\"abc\\", dq, false, {"\"abc\\"}},
      {"\\", dq, false, {"\\"}},
      // The last character of an odd quote list is ignored.
      {"it's \"a b\"", "\"\"'", true, {"it's", "a b"}},
      // Distinct opening and closing characters; several pairs.
      {"f(a b) c", "()", false, {"f(a b)", "c"}},
      {"f(a b) 'c d'", "()''", true, {"fa b", "c d"}},
      {"(a (b) c)", "()", true, {"a (b", "c)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WString text(c.text);
    EXPECT_EQ(Tokens(text.Parse(" ", true, c.quotes, c.strip, 0, kAll)), c.expected);
  }
  WString empty("\"\"");
  WString::WStringArray tokens = empty.Parse(" ", true, dq, true, 0, kAll);
  ASSERT_EQ(tokens.GetCount(), 1);
  EXPECT_FALSE(tokens[0].GetNull());
  EXPECT_TRUE(tokens[0].GetEmpty());
}

TEST(StringParse, VeryLongInput) {
  std::string text;
  for (int i = 0; i < 30000; ++i) text += "tok" + std::to_string(i) + " ";
  WString s(text.c_str());
  WString::WStringArray tokens = s.Parse(" ", true, nullptr, false, 0, kAll);
  ASSERT_EQ(tokens.GetCount(), 30000);
  EXPECT_EQ(A(tokens[0]), "tok0");
  EXPECT_EQ(A(tokens[12345]), "tok12345");
  EXPECT_EQ(A(tokens[29999]), "tok29999");

  std::string one(200000, 'q');
  one[100] = '"';
  WString single(one.c_str());
  WString::WStringArray whole = single.Parse(" ", true, "\"\"", true, 0, kAll);
  ASSERT_EQ(whole.GetCount(), 1);
  EXPECT_EQ(whole[0].GetAnsiSize(), 199999u);
  // The array is an ordinary value afterwards.
  WString::WStringArray copy(whole);
  copy[0].CreateAnsi("changed");
  EXPECT_EQ(whole[0].GetAnsiSize(), 199999u);
}
