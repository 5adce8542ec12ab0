/*
 * Checks strings that take their text from a string-table entry at first use, strings that borrow
 * a caller's constant text, and the numeric readers. Expected resource texts are partly read
 * straight from the system, so the string classes are not checked against themselves. Peek looks
 * at protected state without calling a method that would load the entry, which lets a test observe
 * a string before and after its first use. The constant-string test swaps in a process-wide
 * counting heap and must put null back before it goes on.
 */
#include <gtest/gtest.h>
#include <vexmol/wmemory.hpp>
#include <vexmol/wmodule.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wstring.hpp>

#include <limits.h>
#include <string.h>

#include <functional>
#include <string>

#include "vxtest.hpp"

namespace {

// Entries of this program's own string table (test_string.rc).
const int kFirst = 29441;
const int kSecond = 29442;
const int kLong = 29443;
// The tests expect no string-table entry under this number; adding one to the resource script
// would break the missing-entry checks.
const int kMissing = 29455;
const char kFirstText[] = "First resource text";
const char kSecondText[] = "Second resource text";

// Reaches protected members without befriending the classes. Naming a member through Peek passes
// the access check, while the resulting member pointer has the type of the class that declares it
// and so applies to any such string. No Peek object is ever made.
struct Peek : WResourceString {
  static WStringReference* Ref(const WString& s) { return s.*(&Peek::_reference); }
  static const char* Text(const WString& s) { return s.*(&Peek::_text); }
  static WInt Id(const WResourceString& s) { return s.*(&Peek::_resourceId); }
  static HINSTANCE Instance(const WResourceString& s) { return s.*(&Peek::_instance); }
  // Before loading there is no reference, and the text is a placeholder. The placeholder is
  // compared by content, and the null test in front keeps strcmp from receiving a null pointer.
  static WBool NotLoaded(const WResourceString& s) {
    return !Ref(s) && Text(s) && strcmp(Text(s), "(Not yet loaded)") == 0;
  }
};

std::string A(const WString& s) { return s.GetAnsiText(); }

// The result of LoadStringA is not needed: the buffer starts out empty, so a missing entry gives
// an empty string. Texts are cut at 4095 characters.
std::string LoadEntry(HINSTANCE instance, UINT id) {
  char buffer[4096] = "";
  LoadStringA(instance, id, buffer, sizeof buffer);
  return buffer;
}

volatile LONG g_allocated = 0;
// Only new blocks raise the counter; CountingReallocate and CountingFree leave it alone.
void* CountingAllocate(HANDLE, WULong size) {
  InterlockedIncrement(&g_allocated);
  return HeapAlloc(GetProcessHeap(), 0, size);
}
WBool CountingFree(HANDLE, void* block) { return HeapFree(GetProcessHeap(), 0, block) != FALSE; }
void* CountingReallocate(HANDLE, void* block, WULong size) {
  return HeapReAlloc(GetProcessHeap(), 0, block, size);
}
// The callbacks ignore the handle they are given and use the process heap, so a block from
// CountingAllocate has to go back through CountingFree.
WMemoryHeap g_countingHeap = {
    nullptr,          nullptr,      "Counting heap",    nullptr, 0,       0,
    CountingAllocate, CountingFree, CountingReallocate, nullptr, nullptr, nullptr};

}  // namespace

TEST(ResourceString, LoadsAtItsFirstUseOfAnyKind) {
  // Stops here if the entry is not linked into the program, since every case below would then fail
  // for that reason alone.
  ASSERT_EQ(LoadEntry(GetModuleHandleA(nullptr), kFirst), kFirstText);
  struct Case {
    const char* what;
    std::function<std::string(WResourceString&)> use;
    const char* expected;
  };
  // The expected numbers follow from "First resource text": 5 + 1 + 8 + 1 + 4 = 19 characters,
  // "text" starts at 5 + 1 + 8 + 1 = 15, and Chop(6) removes "First " with its space.
  const Case cases[] = {
      {"GetAnsiText", [](WResourceString& s) { return A(s); }, kFirstText},
      {"GetUnicodeText",
       [](WResourceString& s) {
         std::wstring w = s.GetUnicodeText();
         return std::string(w.begin(), w.end());
       },
       kFirstText},
      {"GetAnsiLength", [](WResourceString& s) { return std::to_string(s.GetAnsiLength()); }, "19"},
      {"GetEmpty", [](WResourceString& s) { return std::string(s.GetEmpty() ? "e" : "n"); }, "n"},
      {"Concat",
       [](WResourceString& s) {
         s.Concat("!");
         return A(s);
       },
       "First resource text!"},
      {"ToUppercase",
       [](WResourceString& s) {
         s.ToUppercase();
         return A(s);
       },
       "FIRST RESOURCE TEXT"},
      {"Chop",
       [](WResourceString& s) {
         s.Chop(6);
         return A(s);
       },
       "resource text"},
      {"Left", [](WResourceString& s) { return A(s.Left(5)); }, "First"},
      {"Position", [](WResourceString& s) { return std::to_string(s.Position("text")); }, "15"},
      {"Compare",
       [](WResourceString& s) { return std::to_string(WString::Compare(s, kFirstText)); }, "0"},
      {"Concatf",
       [](WResourceString& s) {
         s.Concatf(" %d", 2);
         return A(s);
       },
       "First resource text 2"},
      {"copy",
       [](WResourceString& s) {
         WString c(s);
         return A(c);
       },
       kFirstText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Loading happens once per object, so each case needs a fresh string to be the first use.
    WResourceString s(WResourceID(kFirst), nullptr);
    EXPECT_TRUE(Peek::NotLoaded(s));
    EXPECT_EQ(Peek::Id(s), kFirst);
    // A null module stands for the program itself, and the string already holds that handle before
    // it loads.
    EXPECT_EQ(Peek::Instance(s), GetModuleHandleA(nullptr));
    EXPECT_EQ(c.use(s), c.expected);
    EXPECT_FALSE(Peek::NotLoaded(s));
    // Loading clears the number and the instance, which leaves nothing to load a second time.
    EXPECT_EQ(Peek::Id(s), 0);
    EXPECT_EQ(Peek::Instance(s), nullptr);
  }
  EXPECT_STREQ(WResourceString(WResourceID(kFirst), nullptr).GetClassNameA(), "WResourceString");
}

TEST(ResourceString, MissingLongAndLibraryEntries) {
  // A failed load still ends the waiting state: the string becomes empty but not null.
  WResourceString missing(WResourceID(kMissing), nullptr);
  EXPECT_TRUE(missing.GetEmpty());
  EXPECT_FALSE(missing.GetNull());

  WResourceString longEntry(WResourceID(kLong), nullptr);
  EXPECT_EQ(A(longEntry), LoadEntry(GetModuleHandleA(nullptr), kLong));
  EXPECT_GT(longEntry.GetAnsiLength(), 64u);

  // The library's own string table: entry 1 is the first error text.
  HMODULE library = GetModuleHandleA("VXMKORD7.dll");
  // GetModuleHandleA finds only a module already in the process and adds no reference, so there is
  // nothing to release here.
  ASSERT_NE(library, nullptr);
  std::string expected = LoadEntry(library, 1);
  if (expected.empty()) GTEST_SKIP() << "the library has no string-table entry 1 yet";
  WModule module;
  module.Load(static_cast<WModuleHandle>(library));
  WResourceString fromLibrary(WResourceID(1), &module);
  EXPECT_EQ(Peek::Instance(fromLibrary), library);
  EXPECT_EQ(A(fromLibrary), expected);
  WString direct(WResourceID(1), &module);
  EXPECT_EQ(A(direct), expected);
}

TEST(ResourceString, CopiesOfANotLoadedStringLoadIndependently) {
  WResourceString a(WResourceID(kFirst), nullptr);
  // Copying does not count as a use. The copy takes over the entry number, and loading one string
  // later leaves the other waiting.
  WResourceString b(a);
  EXPECT_TRUE(Peek::NotLoaded(a));
  EXPECT_TRUE(Peek::NotLoaded(b));
  EXPECT_EQ(Peek::Id(b), kFirst);
  EXPECT_EQ(A(a), kFirstText);
  EXPECT_TRUE(Peek::NotLoaded(b));
  EXPECT_EQ(A(b), kFirstText);

  // A loaded string is shared by assignment.
  WResourceString c(WResourceID(kSecond), nullptr);
  c = a;
  EXPECT_FALSE(Peek::NotLoaded(c));
  // Equal reference pointers show that the text is shared, not merely equal.
  EXPECT_EQ(Peek::Ref(c), Peek::Ref(a));
  EXPECT_EQ(A(c), kFirstText);
  // Self-assignment must not release the text before taking it over.
  c = c;
  EXPECT_EQ(A(c), kFirstText);
}

// Assigning a string that has not loaded yet over one that has must make the target read its
// new entry, not keep the text it held.
TEST(ResourceString, AssigningANotLoadedStringOverALoadedOneReadsTheNewEntry) {
  WResourceString target(WResourceID(kFirst), nullptr);
  // Also forces the load, so that the assignment below meets a target that already holds text.
  ASSERT_EQ(A(target), kFirstText);
  WResourceString source(WResourceID(kSecond), nullptr);
  target = source;
  EXPECT_TRUE(Peek::NotLoaded(target));
  EXPECT_EQ(A(target), kSecondText);
  EXPECT_TRUE(Peek::NotLoaded(source));
  EXPECT_EQ(A(source), kSecondText);

  // The same through the copy constructor of a changed string.
  WResourceString changed(WResourceID(kFirst), nullptr);
  changed.Concat(" and more");
  WResourceString lazy(WResourceID(kSecond), nullptr);
  changed = lazy;
  EXPECT_EQ(A(changed), kSecondText);
}

TEST(ResourceString, LoadStringIntoACallerBuffer) {
  char buffer[64];
  // The fill shows that the refused calls, with a null buffer or a size of zero, write nothing.
  memset(buffer, 'x', sizeof buffer);
  EXPECT_FALSE(WString::LoadStringA(WResourceID(kFirst), nullptr, 10, nullptr));
  EXPECT_FALSE(WString::LoadStringA(WResourceID(kFirst), buffer, 0, nullptr));
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_TRUE(WString::LoadStringA(WResourceID(kFirst), buffer, sizeof buffer, nullptr));
  EXPECT_STREQ(buffer, kFirstText);
  // The size includes the terminator: 6 bytes hold the five letters of "First" and a zero.
  EXPECT_TRUE(WString::LoadStringA(WResourceID(kFirst), buffer, 6, nullptr));
  EXPECT_STREQ(buffer, "First");  // cut to the buffer, terminated
  // Failure also empties the buffer, so the "First" left by the previous call does not survive.
  EXPECT_FALSE(WString::LoadStringA(WResourceID(kMissing), buffer, sizeof buffer, nullptr));
  EXPECT_STREQ(buffer, "");
  // A name never names a string-table entry.
  EXPECT_FALSE(WString::LoadStringA(WResourceID("NAMED"), buffer, sizeof buffer, nullptr));
  WString named(WResourceID("NAMED"), nullptr);
  EXPECT_TRUE(named.GetEmpty());
  WString loaded;
  EXPECT_TRUE(loaded.Create(WResourceID(kSecond), nullptr));
  EXPECT_EQ(A(loaded), kSecondText);
}

TEST(ConstantString, BorrowsUntilChanged) {
  static const char text[] = "abc";
  WMemory::SetHeap(&g_countingHeap);
  WMemory::SetArrayHeap(&g_countingHeap);
  // Taken after the heaps are switched, so that the difference covers just the block below. That
  // block ends before the heaps are switched back, so its strings are destroyed under the heap
  // they were made with.
  LONG before = g_allocated;
  {
    WConstantString c(text);
    // Compares addresses, not contents: the string must point at the caller's own array.
    EXPECT_EQ(c.GetAnsiText(), text);
    EXPECT_EQ(c.GetAnsiLength(), 3u);
    EXPECT_FALSE(c.GetEmpty());
    WConstantString copy(c);
    EXPECT_EQ(copy.GetAnsiText(), text);
    WConstantString assigned("other");
    assigned = c;
    EXPECT_EQ(assigned.GetAnsiText(), text);
  }
  EXPECT_EQ(g_allocated, before);  // nothing allocated
  WMemory::SetHeap(nullptr);
  WMemory::SetArrayHeap(nullptr);

  WConstantString c(text);
  WConstantString keep(c);
  // The first change moves the text into storage of its own; the static array and the other
  // borrower stay as they were.
  ASSERT_TRUE(c.Concat("d"));
  EXPECT_EQ(A(c), "abcd");
  EXPECT_NE(c.GetAnsiText(), text);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(keep.GetAnsiText(), text);
  // A constant string that holds a reference shares it on assignment.
  WConstantString shared("x");
  shared = c;
  EXPECT_EQ(Peek::Ref(shared), Peek::Ref(c));
  EXPECT_EQ(A(shared), "abcd");
}

TEST(StringNumbers, ReadersAndTheRangeFlag) {
  struct Case {
    const char* text;
    WLong value;
    WBool ok;
  };
  // The prefix picks the base: "0x1F" is 16 + 15 = 31 and "010" is octal 8. Reading stops at the
  // first character that does not fit, and having no digits gives 0 without an error. Only a value
  // out of range clears the flag, and the result is then the nearest limit.
  const Case longs[] = {
      {"0x1F", 31, true},
      {"12abc", 12, true},
      {"99999999999", LONG_MAX, false},
      {"-99999999999", LONG_MIN, false},
      {"", 0, true},
      {"abc", 0, true},
      {"  -42", -42, true},
      {"010", 8, true},
      {"0X10", 16, true},
  };
  for (const Case& c : longs) {
    SCOPED_TRACE(c.text);
    // Starts with the opposite of the expected flag, so a reader that never writes it fails the
    // check.
    WBool ok = !c.ok;
    EXPECT_EQ(WString(c.text).GetLong(&ok), c.value);
    EXPECT_EQ(ok, c.ok);
    WString wide;
    wide.CreateUnicode(std::wstring(c.text, c.text + strlen(c.text)).c_str());
    ok = !c.ok;
    EXPECT_EQ(wide.GetLong(&ok), c.value);
    EXPECT_EQ(ok, c.ok);
  }
  WBool ok = false;
  EXPECT_EQ(WString().GetLong(&ok), 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(WString("5").GetLong(), 5);  // the flag is optional

  // Negative text for an unsigned reader: the run-time's rule, no range error.
  ok = false;
  EXPECT_EQ(WString("-1").GetULong(&ok), 0xFFFFFFFFUL);
  EXPECT_TRUE(ok);
  EXPECT_EQ(WString("0xFFFFFFFF").GetULong(&ok), 0xFFFFFFFFUL);
  EXPECT_TRUE(ok);
  // One more than the largest 32-bit value, so the result stays at the limit and the flag turns
  // false.
  EXPECT_EQ(WString("0x100000000").GetULong(&ok), ULONG_MAX);
  EXPECT_FALSE(ok);

  EXPECT_DOUBLE_EQ(WString("2.5").GetDouble(&ok), 2.5);
  EXPECT_TRUE(ok);
  EXPECT_DOUBLE_EQ(WString("  -1e3x").GetDouble(&ok), -1000.0);
  EXPECT_TRUE(ok);
  WString::GetNullString().GetDouble(&ok);
  EXPECT_TRUE(ok);
  WString wide;
  wide.CreateUnicode(L"0.25");
  EXPECT_DOUBLE_EQ(wide.GetDouble(&ok), 0.25);
  WString huge("1e999");
  // Beyond the range of a double, which ends near 1.8e308; only the flag is checked, not the value
  // returned.
  huge.GetDouble(&ok);
  EXPECT_FALSE(ok);

  WResourceString resource(WResourceID(kFirst), nullptr);
  EXPECT_EQ(resource.GetLong(&ok), 0);  // loads, then reads no digits
  EXPECT_TRUE(ok);
  EXPECT_EQ(A(resource), kFirstText);
}
