/*
 * Checks the wrappers for language identifiers, locale identifiers and the keyboard layout name. A
 * WLanguageID packs a primary and a sub language, and a WLocaleID combines such a language with a
 * sort order before asking the system for information or formatted dates. Fixed English and German
 * locales give known texts, while defaults and the current time are compared with direct system
 * calls. Cleared objects, unknown locales and refused flags must answer with 0, false or a null
 * string.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vexmol/wlocale.hpp>

#include "vxtest.hpp"

namespace {

// With no sort order a locale identifier equals its language identifier. Here sub language 1 is
// shifted left by 10 bits, giving 0x0400, and joined with primary language 9.
const WULong kEnglishUS = 0x0409;
const WULong kGerman = 0x0407;

std::string Text(const WString& s) { return s.GetAnsiText(); }

// Formats the local time before and after the call under test, so that a tick of the clock
// between them cannot fail the comparison.
template <class Format, class Expect>
void ExpectCurrent(Format format, Expect expect) {
  SYSTEMTIME before, after;
  GetLocalTime(&before);
  std::string got = format();
  GetLocalTime(&after);
  std::string first = expect(before), second = expect(after);
  EXPECT_TRUE(got == first || got == second) << got << " vs " << first << " / " << second;
}

std::string Printf(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  _vsnprintf(buffer, sizeof(buffer) - 1, format, args);
  va_end(args);
  // _vsnprintf writes no terminator when the text fills the given count, so the last byte, kept
  // free by the size passed, is set here.
  buffer[sizeof(buffer) - 1] = 0;
  return buffer;
}

}  // namespace

// The primary language takes the low 10 bits and the sub language the 6 above them. For {0x0C,
// 0x02} that is 0x0800 + 0x0C = 0x080C, and the largest parts, 0x3FF and 0x3F, fill all 16 bits.
TEST(LanguageID, PartsOfTheIdentifier) {
  struct Case {
    WPrimaryLanguageID primary;
    WSubLanguageID sub;
    WLanguageIDType whole;
  } cases[] = {{0x09, 0x01, 0x0409},
               {0x07, 0x01, 0x0407},
               {0x0C, 0x02, 0x080C},
               {0x3FF, 0x3F, 0xFFFF},
               {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.whole);
    WLanguageID id(c.primary, c.sub);
    // The argument selects the part: 0 the primary language, 1 the sub language. The other values
    // tried, 2 and -1, give the whole identifier.
    EXPECT_EQ(id.GetID(0), c.primary);
    EXPECT_EQ(id.GetID(1), c.sub);
    EXPECT_EQ(id.GetID(2), c.whole);
    EXPECT_EQ(id.GetID(-1), c.whole);
    WLanguageID same(c.whole);
    EXPECT_EQ(same.GetID(0), c.primary);
    EXPECT_EQ(same.GetID(1), c.sub);
  }
  WLanguageID id(static_cast<WLanguageIDType>(0x0409));
  EXPECT_TRUE(id.SetID(0x07, 0x03));
  // 3 shifted left by 10 is 0x0C00, joined with 7.
  EXPECT_EQ(id.GetID(2), 0x0C07);
  EXPECT_TRUE(id.Create(0x0C, 0x01));
  EXPECT_EQ(id.GetID(2), 0x040C);
  WLanguageID system;
  EXPECT_EQ(system.GetID(2), GetSystemDefaultLangID());
  EXPECT_STREQ(system.GetClassNameA(), "WLanguageID");
}

// A copy, whether constructed or assigned, must hold its own value. If two objects shared it,
// changing or clearing one would reach the other.
TEST(LanguageID, CopiesHaveTheirOwnCell) {
  WLanguageID original(static_cast<WLanguageIDType>(0x0409));
  WLanguageID copy(original);
  EXPECT_TRUE(copy.SetID(0x07, 0x01));
  EXPECT_EQ(original.GetID(2), 0x0409);
  EXPECT_EQ(copy.GetID(2), 0x0407);
  WLanguageID assigned;
  assigned = copy;
  // Cleared before assigned is read, so a value shared between the two would be lost here.
  copy.Clear();
  EXPECT_EQ(assigned.GetID(2), 0x0407);
  // A cleared identifier answers 0 and refuses changes rather than touching freed memory.
  EXPECT_EQ(copy.GetID(2), 0);
  EXPECT_FALSE(copy.SetID(1, 1));
}

// The sort order sits above the 16 language bits: 2 shifted left by 16 is 0x00020000, joined with
// 0x0404. GetLanguageID returns the low 16 bits alone.
TEST(LocaleID, ComposedFromLanguageAndSort) {
  WLanguageID english(0x09, 0x01);
  WLocaleID locale(english, 0);
  EXPECT_EQ(locale.GetID(), 0x00000409u);
  EXPECT_EQ(locale.GetLanguageID(), 0x0409);
  WLocaleID sorted(WLanguageID(0x04, 0x01), 0x0002);  // Chinese, stroke order
  EXPECT_EQ(sorted.GetID(), 0x00020404u);
  EXPECT_EQ(sorted.GetLanguageID(), 0x0404);
  EXPECT_TRUE(sorted.SetID(english, 0x0001));
  EXPECT_EQ(sorted.GetID(), 0x00010409u);
  WLocaleID system;
  EXPECT_EQ(system.GetID(), GetSystemDefaultLCID());
  WLocaleID copy(sorted);
  // The copy was taken first and must keep its value. The cleared object answers 0, and its
  // GetInfo gives a null string instead of text for some other locale.
  sorted.Clear();
  EXPECT_EQ(copy.GetID(), 0x00010409u);
  EXPECT_EQ(sorted.GetID(), 0u);
  EXPECT_TRUE(sorted.GetInfo(LOCALE_SENGLANGUAGE).GetNull());
}

TEST(LocaleID, InformationOfFixedLocales) {
  struct Case {
    WULong locale;
    LCTYPE type;
    const char* text;
  } cases[] = {
      {kEnglishUS, LOCALE_SENGLANGUAGE, "English"},
      {kEnglishUS, LOCALE_SISO639LANGNAME, "en"},
      {kEnglishUS, LOCALE_SISO3166CTRYNAME, "US"},
      {kEnglishUS, LOCALE_IDEFAULTANSICODEPAGE, "1252"},
      {kEnglishUS, LOCALE_SDECIMAL, "."},
      {kEnglishUS, LOCALE_SSHORTDATE, "M/d/yyyy"},
      {kGerman, LOCALE_SENGLANGUAGE, "German"},
      {kGerman, LOCALE_SISO3166CTRYNAME, "DE"},
      {kGerman, LOCALE_SDECIMAL, ","},
      {kGerman, LOCALE_SSHORTDATE, "d.M.yyyy"},  // Wine 8's data; Windows has dd.MM.yyyy
      {kGerman, LOCALE_SMONTHNAME3, "M\xe4rz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WLocaleID locale(c.locale);
    WString info = locale.GetInfo(c.type);
    EXPECT_FALSE(info.GetNull());
    // Texts arrive in the ANSI code page; the "\xe4" in the German month is a single byte there.
    EXPECT_EQ(Text(info), c.text);
  }
  WLocaleID english(kEnglishUS);
  EXPECT_TRUE(english.GetInfo(0x7FFF).GetNull());  // no such information type
  EXPECT_TRUE(WLocaleID(0x7F7F7F7Ful).GetInfo(LOCALE_SENGLANGUAGE).GetNull());
  // A number answered as binary is read no further than the system wrote.
  WString number = english.GetInfo(LOCALE_RETURN_NUMBER | LOCALE_IDEFAULTANSICODEPAGE);
  // With LOCALE_RETURN_NUMBER the system writes a 4-byte number, not text. It need not end in a
  // zero byte, so the size must come from what was written.
  EXPECT_LE(number.GetAnsiSize(), 4u);
  // Refused settings write nothing.
  EXPECT_FALSE(english.SetInfo(0x7FFF, WString("x", static_cast<WULong>(-1))));
}

TEST(LocaleID, FormatsTheCurrentDateAndTimeInTheLocalesFormats) {
  WLocaleID english(kEnglishUS), german(kGerman);
  ExpectCurrent(
      [&] { return Text(english.GetFormatDate(DATE_SHORTDATE)); },
      [](const SYSTEMTIME& t) { return Printf("%u/%u/%04u", t.wMonth, t.wDay, t.wYear); });
  // German puts the day first, so its arguments are in the opposite order to the English ones
  // above.
  ExpectCurrent([&] { return Text(german.GetFormatDate(DATE_SHORTDATE)); },
                [](const SYSTEMTIME& t) {
                  return Printf("%u.%u.%04u", t.wDay, t.wMonth, t.wYear);  // d.M.yyyy
                });
  ExpectCurrent([&] { return Text(english.GetFormatTime(TIME_NOSECONDS)); },
                [](const SYSTEMTIME& t) {
                  // On the 12-hour clock hours 0 and 12 both show as 12, and 13 shows as 1. The AM
                  // or PM marker depends on the 24-hour value.
                  unsigned hour = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
                  return Printf("%u:%02u %s", hour, t.wMinute, t.wHour < 12 ? "AM" : "PM");
                });
  ExpectCurrent(
      [&] { return Text(german.GetFormatTime(0)); },
      [](const SYSTEMTIME& t) { return Printf("%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond); });
  ExpectCurrent(
      [&] { return Text(english.GetFormatTime(TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER)); },
      [](const SYSTEMTIME& t) { return Printf("%u:%02u:%02u", t.wHour, t.wMinute, t.wSecond); });
  // The long date names the month in the locale's language.
  char month[64] = {};
  SYSTEMTIME now;
  GetLocalTime(&now);
  // The month name constants follow each other from January, so March, with wMonth 3, is the first
  // constant plus 2.
  GetLocaleInfoA(kGerman, LOCALE_SMONTHNAME1 + now.wMonth - 1, month, sizeof(month));
  std::string longDate = Text(german.GetFormatDate(DATE_LONGDATE));
  EXPECT_NE(longDate.find(month), std::string::npos) << longDate;
  // Flags the system refuses give a null string.
  EXPECT_TRUE(english.GetFormatDate(DATE_SHORTDATE | DATE_LONGDATE).GetNull());
}

TEST(LocaleID, SetsTheThreadLocale) {
  // The locale belongs to the calling thread, so the changes are made on a separate one and the
  // test's own thread keeps its setting. Each failing step returns its own number, which shows up
  // in the check of code.
  DWORD code = vxtest::RunThread([]() -> DWORD {
    WLocaleID german(kGerman);
    if (!german.SetThread()) return 1;
    if (GetThreadLocale() != kGerman) return 2;
    WLocaleID english(kEnglishUS);
    if (!english.SetThread()) return 3;
    return GetThreadLocale() == kEnglishUS ? 0 : 4;
  });
  EXPECT_EQ(code, 0u);
  // This runs on the test's own thread, where a refused locale changes nothing.
  EXPECT_FALSE(WLocaleID(0x7F7F7F7Ful).SetThread());
}

TEST(KeyboardLayoutID, NamesTheThreadsLayout) {
  // KL_NAMELENGTH covers eight hexadecimal digits and the terminator, which matches the length of
  // 8 checked below.
  char expected[KL_NAMELENGTH] = {};
  ASSERT_TRUE(GetKeyboardLayoutNameA(expected));
  WKeyboardLayoutID layout;
  WString id = layout.GetID();
  EXPECT_STREQ(id.GetAnsiText(), expected);
  EXPECT_EQ(id.GetAnsiLength(), 8u);
  // Wine's default layout here is US English.
  EXPECT_STREQ(id.GetAnsiText(), "00000409");
  // Clean leaves an empty text, not a null one. Create then reads the thread's layout again, so
  // the object can be reused.
  layout.Clean();
  EXPECT_STREQ(layout.GetID().GetAnsiText(), "");
  EXPECT_FALSE(layout.GetID().GetNull());
  EXPECT_TRUE(layout.Create());
  EXPECT_STREQ(layout.GetID().GetAnsiText(), expected);
  EXPECT_STREQ(layout.GetClassNameA(), "WKeyboardLayoutID");
}
