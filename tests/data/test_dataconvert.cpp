// Conversions between the storage kinds and the twelve access types: reads from every kind,
// writes into every kind, with the range of each narrow type at its boundaries.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>

#include <string>
#include <vector>

#include "convert.hpp"

using namespace datatest;

namespace {

// Drives table rows through two helpers, Get and Set, which run one access on a value and report
// what came of it. Integer reads are checked against computed ranges, while the other reads and
// all writes are checked against listed results. Numeric storage is bound to memory the test owns,
// so a cell can be filled or inspected directly, past the conversion under test. A conversion that
// does not fit returns false with status 4, whereas an access the storage does not support returns
// false with status 0. These limits are held as long long so that signed and unsigned 32-bit
// numbers compare correctly.
const long long kI32Min = INT32_MIN;
const long long kI32Max = INT32_MAX;
const long long kU32Max = UINT32_MAX;

// The number a 32-bit cell holds, cut to the output type of the access.
long long CutTo(Access a, long long cell) {
  // Each cast keeps the low bits: -32769 read as kSSHORT becomes 32767, and 256 read as kUTINYINT
  // becomes 0. The default serves kULONG and kBOOKMARK, the remaining accesses in the range
  // tables.
  switch (a) {
    case kSSHORT:
      return static_cast<SWORD>(cell);
    case kUSHORT:
      return static_cast<UWORD>(cell);
    case kSLONG:
      return static_cast<SDWORD>(cell);
    case kSTINYINT:
      return static_cast<SCHAR>(cell);
    case kUTINYINT:
    // A bit is read as a whole byte, so 255 stays 255 and is not reduced to 1.
    case kBIT:
      return static_cast<UCHAR>(cell);
    default:
      return static_cast<UDWORD>(cell);
  }
}

// Both ends are inclusive. The wide type leaves room for low - 1 and high + 1, which would
// overflow 32 bits for kSLONG and kULONG.
struct Range {
  Access access;
  long long low, high;
};

// What each integer getter accepts, by the signedness of the storage.
const Range kFromSigned[] = {{kSSHORT, -32768, 32767},   {kUSHORT, 0, 65535},
                             {kSLONG, kI32Min, kI32Max}, {kULONG, 0, kI32Max},
                             {kBOOKMARK, 0, kI32Max},    {kSTINYINT, -128, 127},
                             {kUTINYINT, 0, 255},        {kBIT, 0, 255}};
// An unsigned cell never holds a negative number, so every low is 0, and the signed outputs accept
// only up to their own maximum. A cell of 40000 is thus refused by kSSHORT but accepted by
// kUSHORT.
const Range kFromUnsigned[] = {{kSSHORT, 0, 32767},  {kUSHORT, 0, 65535},     {kSLONG, 0, kI32Max},
                               {kULONG, 0, kU32Max}, {kBOOKMARK, 0, kU32Max}, {kSTINYINT, 0, 127},
                               {kUTINYINT, 0, 255},  {kBIT, 0, 255}};

// Every integer getter on every integer kind, with each range's boundaries and the extremes
// of the cell; the output is the cell cut to the output's width whether or not it fits.
void CheckIntegerGets(const std::vector<WNativeDataType>& kinds, const Range* ranges, int count,
                      bool isSigned) {
  for (WNativeDataType type : kinds) {
    for (int r = 0; r < count; ++r) {
      const Range& range = ranges[r];
      // For kSSHORT on a signed kind the first four seeds are -32769, -32768, 32767 and 32768:
      // refused, accepted, accepted, refused.
      for (long long seed : {range.low - 1, range.low, range.high, range.high + 1, 0LL, -1LL, 1LL,
                             kI32Min, kI32Max, kU32Max}) {
        // Seeds that the 32-bit cell cannot hold are skipped, such as -2147483649 for a signed
        // kind or -1 for an unsigned one. Converting them would store another number than the one
        // the expectation is computed from.
        if (isSigned ? (seed < kI32Min || seed > kI32Max) : (seed < 0 || seed > kU32Max)) continue;
        BoundKind k(type);
        ASSERT_NE(k.storage, nullptr) << type;
        // All 32 bits are filled even for the 16-bit and 8-bit kinds. The accepted range depends
        // on the output type and the signedness, not on the nominal width of the storage: a -15
        // cell holding 2147483647 still reads as kSLONG.
        if (isSigned)
          k.Put<int32_t>(static_cast<int32_t>(seed));
        else
          k.Put<uint32_t>(static_cast<uint32_t>(seed));
        Outcome got = Get(k.value, range.access);
        bool fits = seed >= range.low && seed <= range.high;
        SCOPED_TRACE(testing::Message()
                     << "type " << type << " Get" << AccessName(range.access) << " of " << seed);
        EXPECT_EQ(got.ok, fits);
        EXPECT_EQ(got.status, fits ? 0u : 4u);
        // The output is compared after a refusal too: 32768 read as kSSHORT returns false with
        // status 4, yet the output holds -32768.
        EXPECT_EQ(got.out, Str(CutTo(range.access, seed)));
      }
    }
  }
}

}  // namespace

TEST(DataConvert, IntegerGettersOnSignedKindsAtEveryBoundary) {
  // The 8 is the number of entries in kFromSigned. It must follow that table, since a larger count
  // would read past its end and a smaller one would silently drop getters.
  CheckIntegerGets({-16, -15, -26}, kFromSigned, 8, true);
}

TEST(DataConvert, IntegerGettersOnUnsignedKindsAtEveryBoundary) {
  // The bit kind, -7, belongs here because its cell is read as an unsigned number with the same
  // ranges as the others.
  CheckIntegerGets({-18, -17, -28, -7}, kFromUnsigned, 8, false);
}

TEST(DataConvert, TextFloatingAndBytesGettersOnIntegerKinds) {
  // A float has 24 significant bits, so the kFLOAT rows show rounding: 16777217 is 2^24 + 1 and
  // becomes 16777216, and 4294967295 becomes 4294967296. Rounding is not a failure.
  struct Case {
    WNativeDataType type;
    long long cell;
    Access access;
    const char* out;
  } cases[] = {
      {-16, kI32Min, kCHAR, "-2147483648"},
      {-16, -1, kCHAR, "-1"},
      {-15, 0, kCHAR, "0"},
      {-26, -128, kCHAR, "-128"},
      {-18, kU32Max, kCHAR, "4294967295"},
      {-17, 65535, kCHAR, "65535"},
      {-28, 255, kCHAR, "255"},
      {-7, 1, kCHAR, "1"},
      {-16, kI32Min, kDOUBLE, "-2147483648"},
      {-18, kU32Max, kDOUBLE, "4294967295"},
      {-16, 16777217, kFLOAT, "16777216"},
      {-18, kU32Max, kFLOAT, "4294967296"},
      {-16, -5, kFLOAT, "-5"},
      {-15, 7, kBINARY, "<null>"},
      {-18, 7, kBINARY, "<null>"},
  };
  for (const Case& c : cases) {
    BoundKind k(c.type);
    if (c.type == -16 || c.type == -15 || c.type == -26)
      k.Put<int32_t>(static_cast<int32_t>(c.cell));
    else
      k.Put<uint32_t>(static_cast<uint32_t>(c.cell));
    Outcome got = Get(k.value, c.access);
    SCOPED_TRACE(testing::Message() << "type " << c.type << " Get" << AccessName(c.access));
    // Only the read as bytes is refused, and its status stays 0 because no range was exceeded.
    EXPECT_EQ(got.ok, c.access != kBINARY);
    EXPECT_EQ(got.status, 0u);
    EXPECT_EQ(got.out, c.out);
  }
}

TEST(DataConvert, GettersOnFloatAndDoubleKindsTruncateOrFloorThenTestTheRange) {
  const double nan = NAN;
  // Signed outputs drop the fraction toward zero before the test, so -128.9 becomes -128 and fits
  // kSTINYINT. Unsigned outputs go down to the next whole number, so -0.5 counts as -1 and is
  // refused. NaN fits no integer range.
  struct Case {
    double cell;
    Access access;
    bool ok;
    const char* out;  // checked when the read succeeds
  } cases[] = {
      {127.9, kSTINYINT, true, "127"},
      {128.0, kSTINYINT, false, ""},
      {-128.9, kSTINYINT, true, "-128"},
      {-129.0, kSTINYINT, false, ""},
      {-0.5, kUTINYINT, false, ""},
      {255.9, kUTINYINT, true, "255"},
      {256.0, kUTINYINT, false, ""},
      {255.5, kBIT, true, "255"},
      {-1.5, kSSHORT, true, "-1"},
      {32767.5, kSSHORT, true, "32767"},
      {32768.0, kSSHORT, false, ""},
      {-32768.7, kSSHORT, true, "-32768"},
      {-32769.0, kSSHORT, false, ""},
      {65535.9, kUSHORT, true, "65535"},
      {65536.0, kUSHORT, false, ""},
      {-0.1, kUSHORT, false, ""},
      {0.0, kUSHORT, true, "0"},
      {-2147483648.0, kSLONG, true, "-2147483648"},
      {2147483520.0, kSLONG, true, "2147483520"},
      {2147483648.0, kSLONG, false, ""},
      {1e10, kULONG, false, ""},
      {-1.0, kULONG, false, ""},
      {3e9, kULONG, true, "3000000000"},
      {3e9, kBOOKMARK, true, "3000000000"},
      {2.5, kCHAR, true, "2.500000"},
      {-0.125, kCHAR, true, "-0.125000"},
      {2.5, kFLOAT, true, "2.5"},
      {2.5, kDOUBLE, true, "2.5"},
      {2.5, kBINARY, false, ""},
      {nan, kSLONG, false, ""},
      {nan, kUTINYINT, false, ""},
  };
  for (WNativeDataType type : {7, 8}) {
    for (const Case& c : cases) {
      BoundKind k(type);
      // The same rows serve both widths, so the numbers are chosen to keep their outcome as
      // floats. 2147483520 is the largest float below 2^31; 2147483647 would round up to
      // 2147483648 and be refused.
      if (type == 7)
        k.Put<float>(static_cast<float>(c.cell));
      else
        k.Put<double>(c.cell);
      Outcome got = Get(k.value, c.access);
      SCOPED_TRACE(testing::Message()
                   << "type " << type << " Get" << AccessName(c.access) << " of " << c.cell);
      EXPECT_EQ(got.ok, c.ok);
      // Bytes are never read; every other failure is a range failure.
      EXPECT_EQ(got.status, c.ok || c.access == kBINARY ? 0u : 4u);
      if (c.ok) EXPECT_EQ(got.out, c.out);
      // A negative number read as unsigned gives 0.
      if (!c.ok && c.cell < 0 && (c.access == kUTINYINT || c.access == kULONG))
        EXPECT_EQ(got.out, "0");
    }
  }
  // Doubles are exact where floats round: the largest signed 32-bit number itself.
  BoundKind d(8);
  d.Put<double>(2147483647.0);
  EXPECT_EQ(Get(d.value, kSLONG).out, "2147483647");
  d.Put<double>(4294967295.0);
  EXPECT_TRUE(Get(d.value, kULONG).ok);
  // One below the smallest signed 32-bit number; a double holds it exactly, so the refusal comes
  // from the range test and not from rounding.
  d.Put<double>(-2147483649.0);
  EXPECT_FALSE(Get(d.value, kSLONG).ok);
}

TEST(DataConvert, GettersOnTextReadNumbersAsTheCConversionsDo) {
  // The prefix picks the base: "0x1F" is 31 and "017" is octal 15. Leading spaces are skipped, and
  // text without digits gives 0 and succeeds, so success does not prove that a number was there.
  struct Case {
    const char* text;
    Access access;
    // A minus sign is treated differently by width: "-1" read as kULONG wraps to 4294967295 and
    // succeeds, while kUSHORT and kUTINYINT refuse it as out of range.
    bool ok;
    const char* out;
  } cases[] = {
      {"12", kSLONG, true, "12"},
      {"0x1F", kSLONG, true, "31"},
      {"017", kSLONG, true, "15"},
      {"12abc", kSLONG, true, "12"},
      // A byte above 0x7F ends the number as any other character does.
      {"25\xb0", kSLONG, true, "25"},
      {"\xb0", kSLONG, true, "0"},
      {"0x1F\xe9", kULONG, true, "31"},
      {"-3\xff", kSSHORT, true, "-3"},
      {"2.5\xb0", kDOUBLE, true, "2.5"},
      {"  -7", kSLONG, true, "-7"},
      {"abc", kSLONG, true, "0"},
      {"", kSLONG, true, "0"},
      {"99999999999", kSLONG, false, ""},
      {"-2147483648", kSLONG, true, "-2147483648"},
      {"-1", kULONG, true, "4294967295"},
      {"4294967295", kULONG, true, "4294967295"},
      {"4294967296", kULONG, false, ""},
      {"0xFFFFFFFF", kBOOKMARK, true, "4294967295"},
      {"127", kSTINYINT, true, "127"},
      {"128", kSTINYINT, false, ""},
      {"-128", kSTINYINT, true, "-128"},
      {"-129", kSTINYINT, false, ""},
      {"255", kUTINYINT, true, "255"},
      {"256", kUTINYINT, false, ""},
      {"-1", kUTINYINT, false, ""},
      {"0xFF", kBIT, true, "255"},
      {"32767", kSSHORT, true, "32767"},
      {"32768", kSSHORT, false, ""},
      {"-32768", kSSHORT, true, "-32768"},
      {"-32769", kSSHORT, false, ""},
      {"65535", kUSHORT, true, "65535"},
      {"65536", kUSHORT, false, ""},
      {"-1", kUSHORT, false, ""},
      {"99999999999", kUSHORT, false, ""},
      {"2.5", kDOUBLE, true, "2.5"},
      {"1e400", kDOUBLE, false, ""},
      {"0.1", kFLOAT, true, "0.1000000015"},
      {"text", kCHAR, true, "text"},
      {"", kCHAR, true, ""},
      {"12", kBINARY, false, ""},
  };
  for (const Case& c : cases) {
    WDataValue value(WString(c.text));
    ASSERT_EQ(value.GetType(), 1);
    Outcome got = Get(value, c.access);
    SCOPED_TRACE(testing::Message() << "Get" << AccessName(c.access) << " of \"" << c.text << "\"");
    EXPECT_EQ(got.ok, c.ok);
    EXPECT_EQ(got.status, c.ok || c.access == kBINARY ? 0u : 4u);
    if (c.ok) EXPECT_EQ(got.out, c.out);
  }
}

TEST(DataConvert, StringGetLongReadsTextAsTheTextStorageDoes) {
  // The string's own reader and a text value read as a signed long agree: a byte above 0x7F
  // ends the number as any other character does, and only a range error fails.
  struct Case {
    const char* text;
    // On a range error the string's reader still returns a number, the nearest limit: LONG_MAX for
    // "99999999999" and LONG_MIN for the negative one.
    WLong value;
    bool ok;
  } cases[] = {
      {"25\xb0", 25, true},
      {"\xb0", 0, true},
      {"0x1F\xe9", 31, true},
      {"-3\xff", -3, true},
      {"  -7\x80z", -7, true},
      {"017\xa0", 15, true},
      {"12abc", 12, true},
      {"99999999999\xb0", LONG_MAX, false},
      {"-99999999999", LONG_MIN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.text << "\"");
    // The flag starts as the opposite of what is expected, so the call has to write it for the
    // check to pass.
    WBool ok = !c.ok;
    EXPECT_EQ(WString(c.text).GetLong(&ok), c.value);
    EXPECT_EQ(ok, c.ok);
    SDWORD read = 0;
    EXPECT_EQ(WDataValue(WString(c.text)).GetSLONG(read), c.ok);
    // After a failed read the two outputs are not compared; only their agreement that the text is
    // out of range counts.
    if (c.ok) EXPECT_EQ(read, c.value);
    // The same text as UTF-16 (each byte one character).
    std::wstring wide;
    // The step through unsigned char keeps the byte 0xB0 as character 0xB0. Where plain char is
    // signed, converting it directly would extend the sign and give a different character.
    for (const char* p = c.text; *p; ++p)
      wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    WString unicode;
    unicode.CreateUnicode(wide.c_str());
    // The flag still holds the result of the narrow read, so it is set wrong again before the wide
    // one.
    ok = !c.ok;
    EXPECT_EQ(unicode.GetLong(&ok), c.value);
    EXPECT_EQ(ok, c.ok);
  }
}

TEST(DataConvert, StringGetULongAndGetDoubleReadTextAsTheTextStorageDoes) {
  // As for GetLong: a byte above 0x7F ends the number, and only a range error fails.
  struct Case {
    // One text feeds both readers, and they may stop at different places: in "2.5\xff" the integer
    // reader ends at the point and gives 2, while the floating reader goes on to 2.5.
    const char* text;
    WULong value;
    double real;
    bool ok;
  } cases[] = {
      {"25\xb0", 25, 25.0, true},
      {"\xb0", 0, 0.0, true},
      {"4000000000\xe9", 4000000000UL, 4e9, true},
      {"2.5\xff", 2, 2.5, true},
      {"  7\x80z", 7, 7.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.text << "\"");
    WBool ok = !c.ok;
    EXPECT_EQ(WString(c.text).GetULong(&ok), c.value);
    EXPECT_EQ(ok, c.ok);
    UDWORD read = 0;
    EXPECT_EQ(WDataValue(WString(c.text)).GetULONG(read), c.ok);
    if (c.ok) EXPECT_EQ(read, c.value);
    ok = !c.ok;
    EXPECT_DOUBLE_EQ(WString(c.text).GetDouble(&ok), c.real);
    EXPECT_EQ(ok, c.ok);
    SDOUBLE real = 0;
    EXPECT_EQ(WDataValue(WString(c.text)).GetDOUBLE(real), c.ok);
    if (c.ok) EXPECT_DOUBLE_EQ(real, c.real);
  }
  WBool ok = true;
  // This number exceeds a 32-bit unsigned long, and the flag starts true so that the failure must
  // be written.
  WString("99999999999").GetULong(&ok);
  EXPECT_FALSE(ok);
  ok = true;
  // The byte after the number ends it but does not hide the overflow of 1e999.
  WString("1e999\xb0").GetDouble(&ok);
  EXPECT_FALSE(ok);
}

namespace {

// The cell starts at 77, which every kind accepts; a refused set must leave it there.
const long long kUnchanged = 77;

// The text is meant for kCHAR and the number for the other accesses. A double holds every 32-bit
// integer exactly, so one field can carry them all. The last field is the cell as read back with
// the signedness of its kind.
struct SetCase {
  WNativeDataType type;
  Access access;
  double number;
  const char* text;
  bool ok;
  long long stored;
};

}  // namespace

TEST(DataConvert, SettersIntoIntegerKindsKeepTheRangeAndLeaveRefusedNumbersOut) {
  const double nan = NAN;
  // A 32-bit unsigned number goes into a signed kind by its bit pattern: 4294967295 set with
  // kULONG is stored as -1, even in the 16-bit kind, where kUSHORT 65535 is refused. Unsigned
  // kinds refuse negative numbers from the signed accesses, yet the text "-1" wraps to 4294967295
  // in the 32-bit one. The narrow kinds test their own range after the fraction is dropped, so
  // 32767.9 fits -15 as 32767. Kind -7 takes 0 to 255, not just 0 and 1.
  const SetCase cases[] = {
      // signed 32-bit
      {-16, kSSHORT, -1, nullptr, true, -1},
      {-16, kSSHORT, -32768, nullptr, true, -32768},
      {-16, kUSHORT, 65535, nullptr, true, 65535},
      {-16, kSLONG, kI32Min, nullptr, true, kI32Min},
      {-16, kSLONG, kI32Max, nullptr, true, kI32Max},
      {-16, kULONG, kU32Max, nullptr, true, -1},
      {-16, kBOOKMARK, kU32Max, nullptr, true, -1},
      {-16, kSTINYINT, -128, nullptr, true, -128},
      {-16, kUTINYINT, 255, nullptr, true, 255},
      {-16, kBIT, 1, nullptr, true, 1},
      {-16, kDOUBLE, -2147483648.0, nullptr, true, kI32Min},
      {-16, kDOUBLE, 2147483647.0, nullptr, true, kI32Max},
      // The range is tested before rounding toward zero.
      {-16, kDOUBLE, 2147483647.5, nullptr, false, kUnchanged},
      {-16, kDOUBLE, -1.9, nullptr, true, -1},
      {-16, kDOUBLE, 3e9, nullptr, false, kUnchanged},
      {-16, kDOUBLE, -2147483649.0, nullptr, false, kUnchanged},
      {-16, kDOUBLE, nan, nullptr, false, kUnchanged},
      {-16, kFLOAT, 3e9, nullptr, false, kUnchanged},
      {-16, kFLOAT, -2.5, nullptr, true, -2},
      {-16, kCHAR, 0, "12", true, 12},
      {-16, kCHAR, 0, "0x1F", true, 31},
      {-16, kCHAR, 0, "017", true, 15},
      {-16, kCHAR, 0, "12abc", true, 12},
      {-16, kCHAR, 0, "25\xb0", true, 25},
      {-16, kCHAR, 0, "-1", true, -1},
      {-16, kCHAR, 0, "", true, 0},
      {-16, kCHAR, 0, nullptr, true, 0},
      {-16, kCHAR, 0, "99999999999", false, kUnchanged},
      {-16, kCHAR, 0, "-2147483649", false, kUnchanged},
      {-16, kBINARY, 0, nullptr, false, kUnchanged},
      // signed 16-bit
      {-15, kSLONG, 32767, nullptr, true, 32767},
      {-15, kSLONG, 32768, nullptr, false, kUnchanged},
      {-15, kSLONG, 70000, nullptr, false, kUnchanged},
      {-15, kSLONG, -32768, nullptr, true, -32768},
      {-15, kSLONG, -32769, nullptr, false, kUnchanged},
      {-15, kSSHORT, -1, nullptr, true, -1},
      {-15, kUSHORT, 65535, nullptr, false, kUnchanged},
      {-15, kULONG, kU32Max, nullptr, true, -1},
      {-15, kCHAR, 0, "32768", false, kUnchanged},
      {-15, kCHAR, 0, "-0x8000", true, -32768},
      {-15, kDOUBLE, 32767.9, nullptr, true, 32767},
      {-15, kDOUBLE, 32768.0, nullptr, false, kUnchanged},
      // signed 8-bit
      {-26, kSLONG, 127, nullptr, true, 127},
      {-26, kSLONG, 128, nullptr, false, kUnchanged},
      {-26, kSLONG, -128, nullptr, true, -128},
      {-26, kSLONG, -129, nullptr, false, kUnchanged},
      {-26, kUTINYINT, 200, nullptr, false, kUnchanged},
      {-26, kSTINYINT, -1, nullptr, true, -1},
      {-26, kCHAR, 0, "0x7F", true, 127},
      {-26, kCHAR, 0, "0x80", false, kUnchanged},
      // unsigned 32-bit
      {-18, kSSHORT, -1, nullptr, false, kUnchanged},
      {-18, kSTINYINT, -1, nullptr, false, kUnchanged},
      {-18, kSLONG, -1, nullptr, false, kUnchanged},
      {-18, kSLONG, kI32Max, nullptr, true, kI32Max},
      {-18, kSSHORT, 32767, nullptr, true, 32767},
      {-18, kULONG, kU32Max, nullptr, true, kU32Max},
      {-18, kBOOKMARK, kU32Max, nullptr, true, kU32Max},
      {-18, kUSHORT, 65535, nullptr, true, 65535},
      {-18, kDOUBLE, 3e9, nullptr, true, 3000000000LL},
      {-18, kDOUBLE, 4294967295.0, nullptr, true, kU32Max},
      {-18, kDOUBLE, 4294967296.0, nullptr, false, kUnchanged},
      {-18, kDOUBLE, -0.5, nullptr, false, kUnchanged},
      {-18, kFLOAT, 1.75, nullptr, true, 1},
      {-18, kCHAR, 0, "-1", true, kU32Max},
      {-18, kCHAR, 0, "4294967296", false, kUnchanged},
      {-18, kCHAR, 0, "0x1F", true, 31},
      {-18, kCHAR, 0, "0x1F\xe9", true, 31},
      // unsigned 16-bit
      {-17, kSLONG, 65535, nullptr, true, 65535},
      {-17, kSLONG, 65536, nullptr, false, kUnchanged},
      {-17, kULONG, 65536, nullptr, false, kUnchanged},
      {-17, kUSHORT, 65535, nullptr, true, 65535},
      {-17, kSSHORT, -1, nullptr, false, kUnchanged},
      {-17, kCHAR, 0, "65536", false, kUnchanged},
      {-17, kCHAR, 0, "65535", true, 65535},
      // unsigned 8-bit and bit
      {-28, kSLONG, 300, nullptr, false, kUnchanged},
      {-28, kSLONG, 255, nullptr, true, 255},
      {-28, kSLONG, 256, nullptr, false, kUnchanged},
      {-28, kSLONG, -1, nullptr, false, kUnchanged},
      {-28, kUTINYINT, 255, nullptr, true, 255},
      {-28, kBIT, 255, nullptr, true, 255},
      {-28, kDOUBLE, 255.99, nullptr, true, 255},
      {-7, kSLONG, 300, nullptr, false, kUnchanged},
      {-7, kSLONG, 1, nullptr, true, 1},
      {-7, kUTINYINT, 255, nullptr, true, 255},
      {-7, kULONG, 256, nullptr, false, kUnchanged},
  };
  for (const SetCase& c : cases) {
    BoundKind k(c.type);
    // The signedness decides how the cell is filled and how it is read back; both must agree, or a
    // stored -1 would be compared as 4294967295.
    bool isSigned = c.type == -16 || c.type == -15 || c.type == -26;
    if (isSigned)
      k.Put<int32_t>(static_cast<int32_t>(kUnchanged));
    else
      k.Put<uint32_t>(static_cast<uint32_t>(kUnchanged));
    bool ok = Set(k.value, c.access, c.number, c.text);
    SCOPED_TRACE(testing::Message() << "type " << c.type << " Set" << AccessName(c.access) << "("
                                    << (c.text ? c.text : "") << c.number << ")");
    EXPECT_EQ(ok, c.ok);
    // A refusal for range sets status 4, but the refused write of bytes leaves 0.
    EXPECT_EQ(k.value.GetStatus(), c.ok ? 0u : (c.access == kBINARY ? 0u : 4u));
    // The narrow kinds are also read back as full 32-bit cells, so -32768 in a -15 cell must have
    // its sign carried through the upper bits.
    EXPECT_EQ(isSigned ? static_cast<long long>(k.S32()) : static_cast<long long>(k.U32()),
              c.stored);
    // A set converts the number to the kind of the storage; it never turns the value into the type
    // of the access.
    EXPECT_EQ(k.value.GetType(), c.type);
    // Only the four bytes of the cell may change, whatever the nominal width of the kind, because
    // a row buffer has other columns next to it.
    EXPECT_TRUE(k.GuardsIntact(4));
  }
}

TEST(DataConvert, SettersIntoFloatAndDoubleKindsConvertWithoutARangeTest) {
  // Unlike the integer kinds, these take every number offered. The exceptions are text whose
  // number overflows a double, such as "1e400", and bytes; both leave the 77 placed in the cell
  // beforehand.
  struct Case {
    Access access;
    double number;
    const char* text;
    bool ok;
    double stored;  // NAN: unchanged
  } cases[] = {
      {kSSHORT, -32768, nullptr, true, -32768},
      {kUSHORT, 65535, nullptr, true, 65535},
      {kSLONG, kI32Min, nullptr, true, -2147483648.0},
      {kULONG, kU32Max, nullptr, true, 4294967295.0},
      {kBOOKMARK, 9, nullptr, true, 9},
      {kSTINYINT, -128, nullptr, true, -128},
      {kUTINYINT, 255, nullptr, true, 255},
      {kBIT, 1, nullptr, true, 1},
      {kFLOAT, 2.5, nullptr, true, 2.5},
      {kDOUBLE, -0.125, nullptr, true, -0.125},
      {kCHAR, 0, "2.5", true, 2.5},
      {kCHAR, 0, "2.5\xb0", true, 2.5},
      {kCHAR, 0, "abc", true, 0},
      {kCHAR, 0, "0x10", true, 16},
      {kCHAR, 0, "1e400", false, NAN},
      {kBINARY, 0, nullptr, false, NAN},
  };
  for (WNativeDataType type : {7, 8}) {
    for (const Case& c : cases) {
      BoundKind k(type);
      if (type == 7)
        k.Put<float>(77.0f);
      else
        k.Put<double>(77.0);
      bool ok = Set(k.value, c.access, c.number, c.text);
      double stored = type == 7 ? k.F() : k.D();
      double want = isnan(c.stored) ? 77.0 : c.stored;
      // The expectation is narrowed like the cell: 4294967295 is stored in a float as 4294967296
      // and would otherwise never compare equal.
      if (type == 7) want = static_cast<float>(want);
      SCOPED_TRACE(testing::Message() << "type " << type << " Set" << AccessName(c.access));
      EXPECT_EQ(ok, c.ok);
      EXPECT_EQ(k.value.GetStatus(), c.ok || c.access == kBINARY ? 0u : 4u);
      EXPECT_EQ(stored, want);
      EXPECT_TRUE(k.GuardsIntact(type == 7 ? 4 : 8));
    }
  }
  // A double too large for a float is narrowed without a test.
  BoundKind f(7);
  EXPECT_TRUE(f.value.SetDOUBLE(1e300));
  // 1e300 is far above the largest float, about 3.4e38, so the cell becomes infinity although the
  // set reported success.
  EXPECT_TRUE(isinf(f.F()));
}

TEST(DataConvert, SettersIntoTextFormatTheNumber) {
  // Integers are written in plain decimal, and floating numbers with six decimals and no exponent:
  // 2.5 becomes "2.500000", and 1e20 is spelled out with all 21 digits before the point.
  struct Case {
    Access access;
    double number;
    const char* text;
  } cases[] = {
      {kSSHORT, -1, "-1"},
      {kSSHORT, -32768, "-32768"},
      {kUSHORT, 65535, "65535"},
      {kSLONG, kI32Min, "-2147483648"},
      {kULONG, kU32Max, "4294967295"},
      {kBOOKMARK, 7, "7"},
      {kSTINYINT, -128, "-128"},
      {kUTINYINT, 255, "255"},
      {kBIT, 1, "1"},
      {kFLOAT, 2.5, "2.500000"},
      {kDOUBLE, -0.125, "-0.125000"},
      {kDOUBLE, 1e20, "100000000000000000000.000000"},
  };
  for (const Case& c : cases) {
    // The old text makes a set that stored nothing visible, and the type check below shows that
    // the value remains text after taking a number.
    WDataValue value(WString("old"));
    ASSERT_TRUE(Set(value, c.access, c.number));
    EXPECT_EQ(value.GetStatus(), 0u);
    EXPECT_EQ(value.GetType(), 1);
    EXPECT_EQ(Get(value, kCHAR).out, c.text) << AccessName(c.access);
  }
  WDataValue value(WString("old"));
  // Text storage does not accept bytes, and the refusal must leave the earlier text whole.
  EXPECT_FALSE(value.SetBINARY(WBuffer()));
  EXPECT_EQ(Get(value, kCHAR).out, "old");
}
