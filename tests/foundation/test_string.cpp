/*
 * Checks the contract of WString: its null, empty, borrowed and shared states, its paired ANSI and
 * Unicode forms, and the operations that read or change them. Most checks follow one path: build a
 * string, apply one operation, then read the result back as a standard string through A or U. Peek
 * exposes the storage behind a string, so a test can tell sharing from copying and inline from
 * heap storage, and Hooked counts the virtual calls made along the way. Non-ASCII results are
 * compared with the system's own conversion instead of fixed text. The tests build their own
 * strings and depend on no order among themselves.
 */
#include <gtest/gtest.h>
#include <vexmol/wstring.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "vxtest.hpp"

namespace {

// Reads the protected state of any string.
struct Peek : WString {
  // Naming the member through Peek satisfies the access rule for protected members. The resulting
  // pointer to member belongs to the class that declares it, so it applies to any WString without
  // a cast and no Peek object is needed.
  static WStringReference* Ref(const WString& s) { return s.*(&Peek::_reference); }
  static const char* Text(const WString& s) { return s.*(&Peek::_text); }
};

// Both helpers return a copy, so the result stays valid when the string later changes or frees its
// storage. They go through the public getters and may therefore trigger a conversion.
std::string A(const WString& s) { return s.GetAnsiText(); }
std::wstring U(const WString& s) { return s.GetUnicodeText(); }

// The system's own conversions, for comparison.
std::wstring ToWide(const std::string& s) {
  // A byte of ANSI text yields at most one wide unit, so the byte count plus one for the
  // terminator is enough. The length of -1 makes the call convert the terminator too, and
  // returning through c_str drops the unused tail.
  std::wstring out(s.size() + 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &out[0], static_cast<int>(out.size()));
  return out.c_str();
}

std::string ToAnsi(const std::wstring& s) {
  // Two bytes per wide unit leave room for a double-byte code page, where one character can take a
  // lead and a trail byte.
  std::string out(2 * s.size() + 1, '\0');
  WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, &out[0], static_cast<int>(out.size()), nullptr,
                      nullptr);
  return out.c_str();
}

// Counts the hooks derived classes rely on.
class Hooked : public WString {
 public:
  using WString::WString;
  // Only a change to dirty is counted; a call that clears the flag is passed on uncounted. Like
  // the other overrides it ends in the base version, so counting does not alter the behaviour
  // under test.
  WBool SetDirty(WBool dirty) override {
    if (dirty) ++dirtied;
    return WString::SetDirty(dirty);
  }
  WBool CopyOnWrite(WStringType type) override {
    ++copies;
    lastType = type;
    return WString::CopyOnWrite(type);
  }
  WBool PrepareForRead() const override {
    ++reads;
    return WString::PrepareForRead();
  }
  int dirtied = 0;
  int copies = 0;
  // The read hook is const, so its counter has to be mutable.
  mutable int reads = 0;
  WStringType lastType = WStringTypeUnicode;
};

}  // namespace

TEST(String, NullEmptyAndBorrowedStates) {
  WString null;
  EXPECT_TRUE(null.GetNull());
  EXPECT_TRUE(null.GetEmpty());
  // A null string still hands out readable, terminated texts in both forms, so callers can use the
  // result without a check. The pointer is asserted first because the next line reads through it.
  ASSERT_NE(null.GetAnsiText(), nullptr);
  EXPECT_STREQ(null.GetAnsiText(), "");
  EXPECT_STREQ(null.GetUnicodeText(), L"");
  EXPECT_EQ(null.GetAnsiLength(), 0u);
  EXPECT_EQ(null.GetUnicodeSize(), 0u);
  EXPECT_EQ(null.GetType(), WStringTypeAnsi);

  WString empty("");
  EXPECT_FALSE(empty.GetNull());
  EXPECT_TRUE(empty.GetEmpty());
  // Every empty text shares the static empty string's storage.
  EXPECT_EQ(Peek::Ref(empty), Peek::Ref(WString::GetEmptyString()));
  EXPECT_TRUE(WString::GetNullString().GetNull());
  EXPECT_TRUE(WString::GetEmptyString().GetEmpty());
  EXPECT_FALSE(WString::GetEmptyString().GetNull());
  EXPECT_STREQ(WString::GetEmptyCString(), "");
  EXPECT_STREQ(WString::GetEmptyAnsiCString(), "");
  EXPECT_STREQ(WString::GetEmptyUnicodeCString(), L"");

  // A borrowed text is read in place until the Unicode form is asked for.
  char text[] = "abc";
  WString borrowed;
  ASSERT_TRUE(borrowed.SetAnsiText(text, false));
  EXPECT_EQ(borrowed.GetAnsiText(), text);
  // While the text is borrowed there is no reference object at all; code that goes through the
  // reference must allow for null here.
  EXPECT_EQ(Peek::Ref(borrowed), nullptr);
  EXPECT_EQ(borrowed.GetAnsiLength(), 3u);
  EXPECT_STREQ(borrowed.GetUnicodeText(), L"abc");
  EXPECT_NE(Peek::Ref(borrowed), nullptr);
  // The Unicode request gave the string storage of its own, and the ANSI text moved there with it.
  // The caller's array is no longer read, and it was not written to.
  EXPECT_NE(borrowed.GetAnsiText(), text);
  EXPECT_STREQ(text, "abc");

  WString copied;
  ASSERT_TRUE(copied.SetAnsiText(text, true));
  EXPECT_NE(copied.GetAnsiText(), text);
  EXPECT_EQ(A(copied), "abc");
  // Setting a Unicode text on a string that held ANSI replaces both the text and the current form.
  ASSERT_TRUE(copied.SetUnicodeText(L"wide", false));
  EXPECT_EQ(copied.GetType(), WStringTypeUnicode);
  EXPECT_EQ(A(copied), "wide");
}

TEST(String, ClassIdentity) {
  WString s;
  EXPECT_STREQ(s.GetClassNameA(), "WString");
  EXPECT_TRUE(s.IsDerivedFrom("WObject"));
  EXPECT_TRUE(s.IsInstanceOf(WString::ClassID()));
  WConstantString c("x");
  EXPECT_STREQ(c.GetClassNameA(), "WConstantString");
  // IsDerivedFrom accepts a base class, by name or by ID, while IsInstanceOf demands the exact
  // class. A WConstantString therefore passes the first against WString and fails the second.
  EXPECT_TRUE(c.IsDerivedFrom(WString::ClassID()));
  EXPECT_FALSE(c.IsInstanceOf(WString::ClassID()));
  WStringReference* r = WStringReference::Allocate(WStringTypeAnsi, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->GetClassNameA(), "WStringReference");
  EXPECT_TRUE(r->IsDerivedFrom("WReferenceObject"));
  // The reference came straight from Allocate with no string holding it, so the test gives up its
  // own count instead of deleting the object.
  r->Unreference();
}

TEST(String, CopiesShareUntilChanged) {
  WString a("abc");
  WString b(a);
  EXPECT_EQ(Peek::Ref(a), Peek::Ref(b));
  EXPECT_EQ(Peek::Ref(a)->GetReferenceCount(), 2);
  // The count is 2 before this call, one each for a and b. Concat must give b private storage
  // before writing, which leaves the text of a intact and its count at 1.
  ASSERT_TRUE(b.Concat("d"));
  EXPECT_EQ(A(a), "abc");
  EXPECT_EQ(A(b), "abcd");
  EXPECT_NE(Peek::Ref(a), Peek::Ref(b));
  EXPECT_EQ(Peek::Ref(a)->GetReferenceCount(), 1);

  WString c(a, true);  // a private copy from the start
  EXPECT_NE(Peek::Ref(c), Peek::Ref(a));
  EXPECT_EQ(A(c), "abc");

  WString d;
  d = a;
  EXPECT_EQ(Peek::Ref(d), Peek::Ref(a));
  // Assigning a string to itself must not release the storage before it has been read.
  d = d;
  EXPECT_EQ(A(d), "abc");
  // Sharing with itself is refused, while the copying form on the next line succeeds and detaches
  // d from the storage it shared with a.
  EXPECT_FALSE(d.Create(d, false));  // itself, without copy
  EXPECT_TRUE(d.Create(d, true));
  EXPECT_NE(Peek::Ref(d), Peek::Ref(a));
  EXPECT_EQ(A(d), "abc");

  // A null source clears; a borrowed source gives a private copy.
  EXPECT_TRUE(d.Create(WString::GetNullString(), false));
  EXPECT_TRUE(d.GetNull());
  WConstantString constant("lit");
  EXPECT_TRUE(d.Create(constant, false));
  EXPECT_NE(Peek::Ref(d), nullptr);
  EXPECT_EQ(A(d), "lit");
  EXPECT_TRUE(d.Create());
  EXPECT_TRUE(d.GetNull());
}

TEST(String, CreateTakesLengthsInCharacters) {
  struct Case {
    const char* text;
    WULong length;
    const char* expected;  // null: a null string
  };
  // The length is an upper limit: 3 cuts "hello" to "hel", 10 stops at the terminator of "hi", and
  // -1 cast to WULong takes the whole text. A length of 0 gives an empty string, which is not the
  // same as null; only a null text on a fresh string stays null.
  const Case cases[] = {
      {"hello", 3, "hel"}, {"hi", 10, "hi"},      {"hello", static_cast<WULong>(-1), "hello"},
      {"abc", 0, ""},      {nullptr, 5, nullptr}, {"", static_cast<WULong>(-1), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    WString s;
    EXPECT_TRUE(s.CreateAnsi(c.text, c.length));
    EXPECT_EQ(s.GetNull(), c.expected == nullptr);
    if (c.expected) {
      EXPECT_EQ(A(s), c.expected);
      EXPECT_EQ(s.GetAnsiLength(), strlen(c.expected));
      // The size leaves out the terminator, so the byte at that index must be the zero.
      EXPECT_EQ(s.GetAnsiText()[s.GetAnsiSize()], '\0');
    }
  }
  // A null text leaves a held string empty, not null.
  WString held("abc");
  EXPECT_TRUE(held.CreateAnsi(nullptr));
  EXPECT_FALSE(held.GetNull());
  EXPECT_TRUE(held.GetEmpty());

  WString wide;
  EXPECT_TRUE(wide.CreateUnicode(L"wide text", 4));
  EXPECT_EQ(wide.GetType(), WStringTypeUnicode);
  EXPECT_EQ(U(wide), L"wide");
  EXPECT_EQ(wide.GetUnicodeLength(), 4u);
  // Length counts characters and size counts bytes: 4 wide characters of 2 bytes each give 8.
  EXPECT_EQ(wide.GetUnicodeSize(), 8u);
  EXPECT_EQ(A(wide), "wide");
  EXPECT_TRUE(wide.CreateUnicode(nullptr));
  EXPECT_TRUE(wide.GetEmpty());
  EXPECT_FALSE(wide.GetNull());
  WString stillNull;
  EXPECT_TRUE(stillNull.CreateUnicode(nullptr));
  EXPECT_TRUE(stillNull.GetNull());
}

TEST(String, SmallTextsUseInlineStorage) {
  // Capacity is in bytes and includes the terminator. 63 characters plus the zero fill the 64
  // inline bytes exactly; 64 characters need 65 bytes and go to the heap.
  std::string t63(63, 'a');
  WString small(t63.c_str());
  const WStringBuffer& b = Peek::Ref(small)->ansi;
  EXPECT_EQ(b.capacity, 64u);
  EXPECT_EQ(b.data, reinterpret_cast<const WChar*>(b.inlineStorage));

  std::string t64(64, 'b');
  WString large(t64.c_str());
  const WStringBuffer& h = Peek::Ref(large)->ansi;
  EXPECT_GE(h.capacity, 65u);
  EXPECT_NE(h.data, reinterpret_cast<const WChar*>(h.inlineStorage));
  EXPECT_EQ(A(large), t64);

  // The same limit in wide units: 31 plus the terminator is 32 units, or 64 bytes, and still fits.
  // One more unit needs 66 bytes.
  std::wstring w31(31, L'w');
  WString wideSmall;
  wideSmall.CreateUnicode(w31.c_str());
  EXPECT_EQ(Peek::Ref(wideSmall)->unicode.capacity, 64u);
  std::wstring w32(32, L'w');
  WString wideLarge;
  wideLarge.CreateUnicode(w32.c_str());
  EXPECT_GT(Peek::Ref(wideLarge)->unicode.capacity, 64u);
  EXPECT_EQ(U(wideLarge), w32);
}

// A text taken from the string's own storage must survive the string's replacement of that
// storage: every case below used to read emptied or moved memory.
TEST(String, SelfReferencingInputGivesTheRightText) {
  WString s("hello world");
  ASSERT_TRUE(s.CreateAnsi(s.GetAnsiText() + 6));
  EXPECT_EQ(A(s), "world");

  // 70 filler characters push the text past the inline limit, so the source pointer lies inside a
  // heap block. Offset 70 with length 3 picks "tai" out of "tail".
  std::string longText(70, 'x');
  longText += "tail";
  WString heap(longText.c_str());
  ASSERT_TRUE(heap.CreateAnsi(heap.GetAnsiText() + 70, 3));
  EXPECT_EQ(A(heap), "tai");

  // Appending its own text moves a 40-byte inline text to the heap.
  std::string forty(40, 'q');
  WString twice(forty.c_str());
  ASSERT_TRUE(twice.Concat(twice.GetAnsiText()));
  EXPECT_EQ(A(twice), forty + forty);
  EXPECT_EQ(twice.GetAnsiLength(), 80u);
  // Here the string object itself is the argument, doubling 80 characters to 160. The next append
  // starts at offset 150 and so adds the last 10, giving 170.
  ASSERT_TRUE(twice.Concat(twice));
  EXPECT_EQ(A(twice), forty + forty + forty + forty);
  ASSERT_TRUE(twice.Concat(twice.GetAnsiText() + 150));
  EXPECT_EQ(twice.GetAnsiLength(), 170u);

  // A heap block that must grow moves, and the old block is freed.
  std::string hundred(100, 'h');
  // A distinct first character marks where each copy begins, so a copy taken from the wrong offset
  // would show in the comparison.
  hundred[0] = 'H';
  WString big(hundred.c_str());
  for (int i = 0; i < 4; ++i) {
    // The expected text has to be built before the append, because the pointers from GetAnsiText
    // may be stale afterwards. The length doubles on each pass, from 100 to 1600.
    std::string expected = std::string(big.GetAnsiText()) + big.GetAnsiText();
    ASSERT_TRUE(big.Concat(big.GetAnsiText()));
    EXPECT_EQ(A(big), expected);
  }

  // The ANSI form of a Unicode string lives in the storage that the change replaces.
  WString replaced;
  replaced.CreateUnicode(L"xyz");
  ASSERT_TRUE(replaced.CreateAnsi(replaced.GetAnsiText() + 1));
  EXPECT_EQ(A(replaced), "yz");
  WString wide;
  wide.CreateUnicode(L"abcdef");
  // The argument is the converted ANSI form of a string whose current form is Unicode, so it must
  // be read before the append discards or rewrites that form.
  ASSERT_TRUE(wide.Concat(wide.GetAnsiText() + 2));
  EXPECT_EQ(A(wide), "abcdefcdef");

  WString units;
  units.CreateUnicode(L"abcdef");
  ASSERT_TRUE(units.CreateUnicode(units.GetUnicodeText() + 1, 3));
  EXPECT_EQ(U(units), L"bcd");
  ASSERT_TRUE(units.Concat(units.GetUnicodeText()));
  EXPECT_EQ(A(units), "bcdbcd");

  WString single("z");
  ASSERT_TRUE(single.CreateAnsi(single.GetAnsiText()));
  EXPECT_EQ(A(single), "z");

  // Borrowing its own text would leave a dangling pointer: the string copies it.
  WString own("own text");
  ASSERT_TRUE(own.SetAnsiText(own.GetAnsiText() + 4, false));
  // Eight new strings are likely to reuse any storage just released. If own still pointed into its
  // old block, its text would now read differently.
  WString churn[8];
  for (WString& c : churn) c.CreateAnsi("overwrite the recycled storage");
  EXPECT_EQ(A(own), "text");
}

TEST(String, UnicodeFormsConvertOnDemand) {
  // What the ANSI code page makes of these is the system's answer.
  const char ansi[] = "caf\xe9 au lait";
  WString s(ansi);
  EXPECT_EQ(U(s), ToWide(ansi));
  EXPECT_EQ(s.GetUnicodeLength(), ToWide(ansi).size());
  EXPECT_EQ(s.GetType(), WStringTypeAnsi);  // validating does not switch the form

  WString w;
  w.CreateUnicode(L"\u00e9t\u00e9 d\u00e9j\u00e0");
  EXPECT_EQ(A(w), ToAnsi(L"\u00e9t\u00e9 d\u00e9j\u00e0"));
  EXPECT_EQ(w.GetAnsiSize(), ToAnsi(L"\u00e9t\u00e9 d\u00e9j\u00e0").size());

  // A change of the ANSI form is seen in the Unicode form afterwards.
  WString h("hello");
  // Reading the Unicode form first leaves a converted text in place, so the reads below prove that
  // Truncate and Concat invalidate it.
  EXPECT_EQ(U(h), L"hello");
  ASSERT_TRUE(h.Truncate(2));
  EXPECT_EQ(A(h), "he");
  EXPECT_EQ(U(h), L"he");
  ASSERT_TRUE(h.Concat("y"));
  EXPECT_EQ(U(h), L"hey");

  // SetType makes the other form current; a shared storage is left to its other holders.
  WString shared(h);
  ASSERT_TRUE(h.SetType(WStringTypeUnicode));
  EXPECT_EQ(h.GetType(), WStringTypeUnicode);
  EXPECT_EQ(shared.GetType(), WStringTypeAnsi);
  EXPECT_EQ(U(h), L"hey");
  ASSERT_TRUE(h.SetType(WStringTypeAnsi));
  EXPECT_EQ(A(h), "hey");
  WString null;
  // Changing the form of a null string succeeds but creates no storage and does not make it empty.
  EXPECT_TRUE(null.SetType(WStringTypeUnicode));
  EXPECT_TRUE(null.GetNull());
}

TEST(String, LeftRightAndSubstring) {
  struct Case {
    const char* what;
    WString (*make)(const WString&);
    const char* expected;  // null: a null string
  };
  // Counts past the end are clamped, and a count of 0 gives an empty string. A substring starting
  // at or after the end gives null instead: for the three characters of "abc", start 3 is already
  // outside. The lambdas capture nothing, which lets them convert to plain function pointers.
  const Case cases[] = {
      {"Left(10)", [](const WString& s) { return s.Left(10); }, "abc"},
      {"Left(2)", [](const WString& s) { return s.Left(2); }, "ab"},
      {"Left(0)", [](const WString& s) { return s.Left(0); }, ""},
      {"Right(2)", [](const WString& s) { return s.Right(2); }, "bc"},
      {"Right(9)", [](const WString& s) { return s.Right(9); }, "abc"},
      {"Right(0)", [](const WString& s) { return s.Right(0); }, ""},
      {"Substring(5, 2)", [](const WString& s) { return s.Substring(5, 2); }, nullptr},
      {"Substring(3, 1)", [](const WString& s) { return s.Substring(3, 1); }, nullptr},
      {"Substring(1, 10)", [](const WString& s) { return s.Substring(1, 10); }, "bc"},
      {"Substring(1, 1)", [](const WString& s) { return s.Substring(1, 1); }, "b"},
      {"Substring(0)", [](const WString& s) { return s.Substring(0); }, "abc"},
  };
  WString ansi("abc");
  WString wide;
  wide.CreateUnicode(L"abc");
  for (const Case& c : cases) {
    for (const WString* source : {&ansi, &wide}) {
      SCOPED_TRACE(std::string(c.what) + (source == &wide ? " of Unicode" : " of ANSI"));
      WString r = c.make(*source);
      EXPECT_EQ(r.GetNull(), c.expected == nullptr);
      if (c.expected) EXPECT_EQ(A(r), c.expected);
      // The result keeps the form of its source. Empty results are left out of this check, so
      // their form is not pinned down here.
      if (c.expected && *c.expected) EXPECT_EQ(r.GetType(), source->GetType());
    }
  }
  EXPECT_EQ(Peek::Ref(ansi.Left(10)), Peek::Ref(ansi));  // the whole string is shared
  EXPECT_TRUE(WString().Left(1).GetNull());
  EXPECT_TRUE(WString().Right(1).GetNull());
  EXPECT_TRUE(WString().Substring(0, 1).GetNull());
}

TEST(String, Compare) {
  WString null;
  WString empty("");
  WString x("x");
  WString wideX;
  wideX.CreateUnicode(L"x");
  struct Case {
    const WString a;
    const WString b;
    WBool caseSensitive;
    WULong count;
    int sign;
  };
  // A count of 0 means no limit. With a count of 2, "ABC" and "abd" compare equal without case,
  // since only "AB" and "ab" are looked at; without the limit, c against d decides. Null and empty
  // count as equal, and both sort before any other text.
  const Case cases[] = {
      {null, x, true, 0, -1},
      {x, empty, true, 0, 1},
      {null, empty, true, 0, 0},
      {WString("ABC"), WString("abd"), false, 2, 0},
      {WString("ABC"), WString("abd"), false, 0, -1},
      {WString("abc"), WString("ABC"), true, 0, 1},
      {WString("abc"), WString("ABC"), false, 0, 0},
      {WString("abc"), WString("abcd"), true, 0, -1},
      {WString("abcd"), WString("abc"), true, 3, 0},
      {WString("b"), WString("a"), true, 0, 1},
      {WString("\xe9"), WString("e"), true, 0, 1},  // bytes compare unsigned
      {wideX, x, true, 0, 0},
      {wideX, WString("y"), true, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(A(c.a) + " / " + A(c.b));
    int r = WString::Compare(c.a, c.b, c.caseSensitive, c.count);
    // Only the sign is compared, so Compare is free to return any magnitude for these cases.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
  WString shared(x);
  EXPECT_EQ(WString::Compare(shared, x, true, 0), 0);

  EXPECT_EQ(WString::Compare(null, "x"), -1);
  EXPECT_EQ(WString::Compare(x, static_cast<const char*>(nullptr)), 1);
  EXPECT_EQ(WString::Compare(empty, ""), 0);
  EXPECT_LT(WString::Compare(x, "y"), 0);
  EXPECT_GT(WString::Compare(WString("X"), L""), 0);
  EXPECT_EQ(WString::Compare(wideX, L"x"), 0);
  // Without further arguments the comparison is case-sensitive, and lowercase x has the higher
  // code.
  EXPECT_GT(WString::Compare(x, L"X"), 0);
}

// Short texts are compared in line a word at a time, long ones by the run-time, and a string
// whose read hook is overridden takes the general path: all agree with the byte order of the
// texts, and with the character compare that a count selects.
TEST(String, ByteComparePathsAgree) {
  // Lengths from 0 to 40 cover texts that end at every position within a word as well as ones
  // spanning several words.
  for (size_t length = 0; length <= 40; ++length) {
    std::string base;
    for (size_t i = 0; i < length; ++i) base += static_cast<char>('a' + i % 26);
    // These three cover an equal text, one that is longer by a byte, and a prefix of half the
    // length. For a length of 0 the first and last are both empty.
    std::vector<std::string> others = {base, base + "a", base.substr(0, length / 2)};
    for (size_t at = 0; at < length; ++at) {
      std::string lower = base, higher = base;
      // The low value is 1 and not 0, because a zero byte would end the text and test its length
      // instead of its bytes.
      lower[at] = '\x01';
      higher[at] = '\xf0';  // above every ASCII byte: bytes compare unsigned
      others.push_back(lower);
      others.push_back(higher);
    }
    WString a(base.c_str());
    Hooked hooked(base.c_str());
    for (const std::string& other : others) {
      SCOPED_TRACE(base + " / " + other);
      WString b(other.c_str());
      // The standard string orders its characters as unsigned bytes, which makes it a fit
      // reference for the order expected here.
      int expected = base.compare(other);
      expected = (expected > 0) - (expected < 0);
      auto sign = [](int r) { return (r > 0) - (r < 0); };
      EXPECT_EQ(sign(WString::Compare(a, b)), expected);
      EXPECT_EQ(sign(WString::Compare(b, a)), -expected);
      EXPECT_EQ(sign(WString::Compare(hooked, b)), expected);
      // A count of 1000 exceeds every text in the loop, so it selects the counted comparison
      // without cutting anything off.
      EXPECT_EQ(sign(WString::Compare(a, b, true, 1000)), expected);
    }
  }
  Hooked hooked("abc");
  hooked.reads = 0;
  WString::Compare(hooked, WString("abd"));
  EXPECT_GE(hooked.reads, 1);
}

TEST(String, ChopAndTruncate) {
  struct Case {
    WLong n;
    WBool shared;
    WBool result;
    const char* expected;  // null: a null string
  };
  // A positive count removes characters from the front, a negative one from the end: 2 turns
  // "hello" into "llo", -2 into "hel". Counts beyond the length depend on sharing: 9 leaves an
  // unshared string empty but a shared one null, and -9 changes neither, yet returns true for the
  // unshared string and false for the shared one.
  const Case chops[] = {
      {2, false, true, "llo"},  {-2, false, true, "hel"},   {0, false, true, "hello"},
      {9, false, true, ""},     {-9, false, true, "hello"}, {-5, false, true, ""},
      {2, true, true, "llo"},   {-2, true, true, "hel"},    {-9, true, false, "hello"},
      {9, true, true, nullptr},
  };
  for (const Case& c : chops) {
    SCOPED_TRACE(testing::Message() << "Chop(" << c.n << ")" << (c.shared ? " shared" : ""));
    WString s("hello");
    WString other;
    if (c.shared) other = s;
    EXPECT_EQ(s.Chop(c.n), c.result);
    EXPECT_EQ(s.GetNull(), c.expected == nullptr);
    if (c.expected) EXPECT_EQ(A(s), c.expected);
    if (c.shared) EXPECT_EQ(A(other), "hello");
  }
  WString empty("");
  EXPECT_FALSE(empty.Chop(1));
  WString wide;
  wide.CreateUnicode(L"hello");
  EXPECT_TRUE(wide.Chop(1));
  // Chop works on the ANSI form and leaves it current, so a Unicode string changes form even
  // though its text survives.
  EXPECT_EQ(wide.GetType(), WStringTypeAnsi);
  EXPECT_EQ(U(wide), L"ello");

  WString t("hello");
  EXPECT_EQ(U(t), L"hello");
  EXPECT_TRUE(t.Truncate(2));
  EXPECT_EQ(A(t), "he");
  EXPECT_EQ(U(t), L"he");
  EXPECT_TRUE(t.Truncate(10));
  EXPECT_EQ(A(t), "he");
  WString u("hello");
  WString keep(u);
  EXPECT_TRUE(u.Truncate(3));
  EXPECT_EQ(A(u), "hel");
  EXPECT_EQ(A(keep), "hello");
  // The text of this string is a literal, which must not be written to, so the cut needs storage
  // of its own.
  WConstantString c("constant");
  EXPECT_TRUE(c.Truncate(5));
  EXPECT_EQ(A(c), "const");
  EXPECT_TRUE(WString().Truncate(3));
}

TEST(String, LockAndUnlock) {
  WString s;
  wchar_t* w = reinterpret_cast<wchar_t*>(s.Lock(100, WStringTypeUnicode));
  ASSERT_NE(w, nullptr);
  // Lock hands out a writable buffer, and the text is written without the string knowing its
  // length. Unlock finds the length from the terminator, here 9 characters and 18 bytes; until
  // then the stored length does not describe the buffer.
  wcscpy(w, L"wide text");
  ASSERT_TRUE(s.Unlock());
  EXPECT_EQ(s.GetType(), WStringTypeUnicode);
  EXPECT_EQ(s.GetUnicodeLength(), 9u);
  EXPECT_EQ(s.GetUnicodeSize(), 18u);
  EXPECT_EQ(A(s), "wide text");

  WString a("abc");
  WString shared(a);
  char* p = a.Lock(40, WStringTypeAnsi);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "abc");  // the text is kept
  strcpy(p, "a longer text than before");
  ASSERT_TRUE(a.Unlock());
  EXPECT_EQ(A(a), "a longer text than before");
  EXPECT_EQ(a.GetAnsiLength(), 25u);
  EXPECT_EQ(U(a), L"a longer text than before");
  EXPECT_EQ(A(shared), "abc");

  // An ANSI string locked for Unicode switches form first.
  WString b("xy");
  wchar_t* bw = reinterpret_cast<wchar_t*>(b.Lock(64, WStringTypeUnicode));
  ASSERT_NE(bw, nullptr);
  EXPECT_STREQ(bw, L"xy");
  // This write overwrites the old terminator, so a new one must follow before Unlock measures the
  // text.
  bw[2] = L'z';
  bw[3] = 0;
  ASSERT_TRUE(b.Unlock());
  EXPECT_EQ(A(b), "xyz");

  // A buffer filled without a terminator is cut at its capacity, not read beyond it.
  WString full;
  char* f = full.Lock(40, WStringTypeAnsi);
  ASSERT_NE(f, nullptr);
  // The buffer may be larger than the 40 asked for, so the real capacity is used to fill it
  // completely and leave no zero byte behind. One byte is then given up for the terminator, hence
  // a length of capacity - 1.
  WULong capacity = Peek::Ref(full)->ansi.capacity;
  memset(f, 'f', capacity);
  ASSERT_TRUE(full.Unlock());
  EXPECT_EQ(full.GetAnsiLength(), capacity - 1);

  EXPECT_FALSE(WString().Unlock());
  EXPECT_EQ(WString("x").Lock(0xFFFFFF00UL, WStringTypeAnsi), nullptr);  // refused, no crash
}

TEST(String, SetAndGetCharacter) {
  WString s("hello");
  EXPECT_EQ(s.GetCharacter(1), 'e');
  // Reading at the index just past the text returns 0, but writing there is refused, as the checks
  // below show.
  EXPECT_EQ(s.GetCharacter(5), 0);
  EXPECT_TRUE(s.SetCharacter(0, 'J'));
  EXPECT_EQ(A(s), "Jello");
  EXPECT_FALSE(s.SetCharacter(5, 'x'));
  // Two bytes for one: on a single-byte code page they are two characters.
  EXPECT_TRUE(s.SetCharacter(1, 0x4142));
  EXPECT_EQ(A(s), "JABllo");
  EXPECT_EQ(s.GetAnsiLength(), 6u);
  EXPECT_EQ(U(s), L"JABllo");
  // Storing a zero ends the text at that index, and the length must follow: index 3 leaves "JAB".
  EXPECT_TRUE(s.SetCharacter(3, 0));
  EXPECT_EQ(A(s), "JAB");
  EXPECT_EQ(s.GetAnsiLength(), 3u);

  WString null;
  EXPECT_FALSE(null.SetCharacter(1, 'a'));
  // Index 0 is accepted on a null string, which becomes empty; the character is not stored.
  EXPECT_TRUE(null.SetCharacter(0, 'a'));
  EXPECT_FALSE(null.GetNull());
  EXPECT_TRUE(null.GetEmpty());

  WString shared("abc");
  WString other(shared);
  EXPECT_TRUE(shared.SetCharacter(2, 'z'));
  EXPECT_EQ(A(shared), "abz");
  EXPECT_EQ(A(other), "abc");

  WString wide;
  wide.CreateUnicode(L"wxyz");
  EXPECT_EQ(wide.GetCharacter(2), 'y');
  // Reading a character switches a Unicode string to its ANSI form, so even this read can change
  // which form is current.
  EXPECT_EQ(wide.GetType(), WStringTypeAnsi);
}

TEST(String, ConcatenationForms) {
  std::string expected;
  WString s;
  // A hundred small appends add up to 290 characters, taking the string from null through inline
  // storage to the heap.
  for (int i = 0; i < 100; ++i) {
    char piece[16];
    snprintf(piece, sizeof piece, "%d,", i);
    expected += piece;
    ASSERT_TRUE(s.Concat(piece));
  }
  EXPECT_EQ(A(s), expected);
  EXPECT_EQ(s.GetAnsiLength(), expected.size());
  EXPECT_EQ(U(s), ToWide(expected));

  WString null;
  EXPECT_TRUE(null.Concat(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(null.GetNull());
  EXPECT_TRUE(null.Concat(WString()));
  EXPECT_TRUE(null.GetNull());
  EXPECT_TRUE(null.Concat(L"w"));
  EXPECT_EQ(null.GetType(), WStringTypeUnicode);  // an empty string takes the other's form
  EXPECT_EQ(A(null), "w");

  WString a("a");
  // A string that already holds text keeps its own form and converts what is appended, unlike the
  // null string above.
  EXPECT_TRUE(a.Concat(L"wide"));
  EXPECT_EQ(a.GetType(), WStringTypeAnsi);
  EXPECT_EQ(A(a), "awide");
  WString wide;
  wide.CreateUnicode(L"W");
  EXPECT_TRUE(a.Concat(wide));
  EXPECT_EQ(A(a), "awideW");
  WConstantString borrowed("-b");
  EXPECT_TRUE(a.Concat(borrowed));
  EXPECT_EQ(A(a), "awideW-b");
  EXPECT_TRUE(a.Concat(WWidestChar('!')));
  // Both bytes of 0x3F3F are question marks, so this one call adds two characters and the length
  // reaches 11.
  EXPECT_TRUE(a.Concat(WWidestChar(0x3F3F)));
  EXPECT_EQ(A(a), "awideW-b!??");
  // A zero byte would end the text inside its own length.
  EXPECT_TRUE(a.Concat(WWidestChar(0)));
  // A lone zero is accepted and adds nothing, while a zero as the second byte is refused. In both
  // cases text and length stay as they were.
  EXPECT_FALSE(a.Concat(WWidestChar(0x4100)));
  EXPECT_EQ(A(a), "awideW-b!??");
  EXPECT_EQ(a.GetAnsiLength(), 11u);

  WString c;
  EXPECT_TRUE(c.Concat(WWidestChar('c')));
  EXPECT_EQ(A(c), "c");

  WString first("x");
  WString second(first);
  EXPECT_TRUE(second.Concat(WString("y")));
  EXPECT_EQ(A(first), "x");
  EXPECT_EQ(A(second), "xy");
  WString emptyStart("");
  EXPECT_TRUE(emptyStart.Concat(second));
  // Appending to an empty string copies no text; it takes a share of the other string's storage.
  EXPECT_EQ(Peek::Ref(emptyStart), Peek::Ref(second));
}

TEST(String, CaseConversion) {
  WString s("Hello World 123 \xc9");
  WString shared(s);
  EXPECT_TRUE(s.ToUppercase());
  EXPECT_EQ(A(s), "HELLO WORLD 123 \xc9");
  EXPECT_TRUE(s.ToLowercase());
  EXPECT_EQ(A(s), "hello world 123 \xc9");  // only A to Z on a single-byte code page
  EXPECT_EQ(U(s), ToWide("hello world 123 \xc9"));
  EXPECT_EQ(A(shared), "Hello World 123 \xc9");
  WString null;
  EXPECT_TRUE(null.ToUppercase());
  EXPECT_TRUE(null.GetNull());
}

TEST(String, IntegerConversionAndStaticLengths) {
  // Conversion skips leading spaces, accepts a sign and stops at the first character that is not a
  // digit. Text without digits, including null, gives 0.
  EXPECT_EQ(WString("42abc").ConvertToInteger(), 42);
  EXPECT_EQ(WString(" -7").ConvertToLong(), -7);
  EXPECT_EQ(WString("").ConvertToInteger(), 0);
  EXPECT_EQ(WString().ConvertToLong(), 0);
  WString wide;
  wide.CreateUnicode(L"123x");
  EXPECT_EQ(wide.ConvertToInteger(), 123);
  EXPECT_EQ(WString::StringLength("abc"), 3u);
  EXPECT_EQ(WString::StringLength(static_cast<const char*>(nullptr)), 0u);
  EXPECT_EQ(WString::StringLength(L"ab"), 2u);
  EXPECT_EQ(WString::StringSize("abc"), 3u);
  EXPECT_EQ(WString::StringSize(L"ab"), 4u);
  EXPECT_EQ(WString::StringSize(static_cast<const wchar_t*>(nullptr)), 0u);
}

TEST(String, StreamInsertionWritesTheAnsiText) {
  std::ostringstream out;
  WString wide;
  wide.CreateUnicode(L"wide");
  // A null string writes nothing, so the two separators end up side by side.
  out << WString("abc") << '|' << WString() << '|' << wide;
  EXPECT_EQ(out.str(), "abc||wide");
}

TEST(String, HooksRunAroundReadsAndChanges) {
  Hooked s("abc");
  // Starting from zero keeps anything counted during construction out of the checks. Reads and
  // copies are checked as lower bounds because one operation may call a hook more than once.
  s.reads = s.copies = s.dirtied = 0;
  s.GetAnsiText();
  s.GetAnsiLength();
  EXPECT_GE(s.reads, 2);
  EXPECT_EQ(s.copies, 0);
  EXPECT_EQ(s.dirtied, 0);
  ASSERT_TRUE(s.Concat("d"));
  EXPECT_GE(s.copies, 1);
  EXPECT_EQ(s.lastType, WStringTypeAnsi);
  EXPECT_GE(s.dirtied, 1);
  int dirtied = s.dirtied;
  ASSERT_TRUE(s.GrowTo(500));  // neither copy on write nor dirty
  EXPECT_EQ(s.dirtied, dirtied);
  EXPECT_EQ(A(s), "abcd");
  // A copy reads its source through the source's hook.
  s.reads = 0;
  WString copy(s);
  EXPECT_GE(s.reads, 1);
  EXPECT_EQ(A(copy), "abcd");
}

TEST(String, RefusedSizesAnswerFalse) {
  WString s("keep");
  // A size this close to the 32-bit limit must be refused before any storage is replaced, so the
  // old text is still there.
  EXPECT_FALSE(s.GrowTo(0xFFFFFFF0UL));
  EXPECT_EQ(A(s), "keep");
  WString null;
  EXPECT_FALSE(null.GrowTo(0xFFFFFF00UL));
  EXPECT_TRUE(null.GetNull());
  EXPECT_TRUE(s.GrowTo(1000));
  // Growing promises at least the requested capacity, not an exact figure, and keeps the text.
  EXPECT_GE(Peek::Ref(s)->ansi.capacity, 1000u);
  EXPECT_EQ(A(s), "keep");
}
