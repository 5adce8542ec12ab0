#include <gtest/gtest.h>
#include <vexmol/wmemory.hpp>
#include <vexmol/wstring.hpp>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "vxtest.hpp"

namespace {

struct Peek : WString {
  static WStringReference* Ref(const WString& s) { return s.*(&Peek::_reference); }
};

// A client heap that counts the blocks it hands out and takes back.
volatile LONG g_allocated = 0;
volatile LONG g_freed = 0;
void* CountingAllocate(HANDLE, WULong size) {
  InterlockedIncrement(&g_allocated);
  return HeapAlloc(GetProcessHeap(), 0, size);
}
WBool CountingFree(HANDLE, void* block) {
  InterlockedIncrement(&g_freed);
  return HeapFree(GetProcessHeap(), 0, block) != FALSE;
}
void* CountingReallocate(HANDLE, void* block, WULong size) {
  return HeapReAlloc(GetProcessHeap(), 0, block, size);
}
WMemoryHeap g_countingHeap = {
    nullptr,          nullptr,      "Counting heap",    nullptr, 0,       0,
    CountingAllocate, CountingFree, CountingReallocate, nullptr, nullptr, nullptr};

// Routes this thread's object allocations (the references) to the counting heap.
class CountObjects {
 public:
  CountObjects() { WMemory::SetHeap(&g_countingHeap); }
  ~CountObjects() { WMemory::SetHeap(nullptr); }
  LONG Allocated() const { return g_allocated - _allocated; }
  LONG Freed() const { return g_freed - _freed; }
  void Reset() {
    _allocated = g_allocated;
    _freed = g_freed;
  }

 private:
  LONG _allocated = g_allocated;
  LONG _freed = g_freed;
};

}  // namespace

TEST(StringStorage, ValidatingConvertsOnceAndTerminates) {
  WString s("abc");
  WStringReference* r = Peek::Ref(s);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->ansi.changed);
  WStringBuffer* u = r->Validate(WStringTypeUnicode);
  ASSERT_EQ(u, &r->unicode);
  EXPECT_EQ(u->length, 3u);
  EXPECT_EQ(u->size, 6u);
  const wchar_t* w = reinterpret_cast<const wchar_t*>(u->data);
  EXPECT_EQ(w[3], L'\0');
  EXPECT_EQ(std::wstring(w), L"abc");
  EXPECT_FALSE(r->ansi.changed);
  EXPECT_FALSE(r->unicode.changed);
  EXPECT_EQ(r->type, WStringTypeAnsi);  // validating does not switch the current form
  EXPECT_EQ(r->current, &r->ansi);

  // A second validation converts nothing: a mark left in the Unicode form survives it.
  u->data[0] = 'X';
  EXPECT_EQ(r->Validate(WStringTypeUnicode), u);
  EXPECT_EQ(w[0], L'X');
  EXPECT_EQ(r->Validate(WStringTypeAnsi), &r->ansi);

  // After a change the other form is rebuilt.
  ASSERT_TRUE(s.Concat("d"));
  EXPECT_EQ(std::wstring(s.GetUnicodeText()), L"abcd");

  // A reference without storage is null in both forms.
  WStringReference* null = WStringReference::Allocate(WStringTypeAnsi, 0);
  ASSERT_NE(null, nullptr);
  WStringBuffer* nb = null->Validate(WStringTypeUnicode);
  ASSERT_NE(nb, nullptr);
  EXPECT_EQ(nb->data, nullptr);
  EXPECT_EQ(null->Unreference(), 0);
}

TEST(StringStorage, AllocateAndCopy) {
  WStringReference* r = WStringReference::Allocate(WStringTypeUnicode, 100);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetReferenceCount(), 1);
  EXPECT_EQ(r->type, WStringTypeUnicode);
  EXPECT_EQ(r->current, &r->unicode);
  EXPECT_GE(r->unicode.capacity, 100u);
  EXPECT_EQ(r->unicode.length, 0u);
  EXPECT_EQ(r->ansi.data, nullptr);
  wcscpy(reinterpret_cast<wchar_t*>(r->unicode.data), L"copy me");
  r->unicode.length = 7;
  r->unicode.size = 14;
  r->unicode.changed = true;

  WStringReference* same = r->Copy(WStringTypeUnicode);
  ASSERT_NE(same, nullptr);
  EXPECT_NE(same, r);
  EXPECT_EQ(same->GetReferenceCount(), 1);
  EXPECT_NE(same->unicode.data, r->unicode.data);
  EXPECT_EQ(std::wstring(reinterpret_cast<wchar_t*>(same->unicode.data)), L"copy me");
  EXPECT_TRUE(same->unicode.changed);

  WStringReference* ansi = r->Copy(WStringTypeAnsi);
  ASSERT_NE(ansi, nullptr);
  EXPECT_EQ(ansi->type, WStringTypeAnsi);
  EXPECT_EQ(ansi->current, &ansi->ansi);
  EXPECT_STREQ(ansi->ansi.data, "copy me");
  EXPECT_EQ(ansi->ansi.length, 7u);
  EXPECT_EQ(r->type, WStringTypeUnicode);  // the source is left as it was

  // A released reference comes back re-initialised.
  EXPECT_EQ(ansi->Unreference(), 0);
  EXPECT_EQ(same->Unreference(), 0);
  EXPECT_EQ(r->Unreference(), 0);
  WStringReference* again = WStringReference::Allocate(WStringTypeAnsi, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetReferenceCount(), 1);
  EXPECT_EQ(again->ansi.data, nullptr);
  EXPECT_EQ(again->unicode.data, nullptr);
  EXPECT_EQ(again->current, &again->ansi);
  again->Unreference();
}

TEST(StringStorage, BufferStorageMoves) {
  WStringBuffer b;
  EXPECT_TRUE(b.changed);
  EXPECT_EQ(b.data, nullptr);
  ASSERT_TRUE(b.Allocate(10));
  EXPECT_EQ(b.capacity, 64u);
  EXPECT_EQ(b.data, reinterpret_cast<WChar*>(b.inlineStorage));
  strcpy(b.data, "inline text");
  b.size = b.length = 11;
  b.changed = false;

  // Growing keeps the text, leaving the inline storage for a heap block of n + 32.
  ASSERT_TRUE(b.Grow(100));
  EXPECT_EQ(b.capacity, 132u);
  EXPECT_NE(b.data, reinterpret_cast<WChar*>(b.inlineStorage));
  EXPECT_STREQ(b.data, "inline text");
  ASSERT_TRUE(b.Grow(50));  // room already
  EXPECT_EQ(b.capacity, 132u);

  WStringBuffer copy(b);
  EXPECT_TRUE(copy.changed);
  EXPECT_EQ(copy.capacity, 132u);
  EXPECT_NE(copy.data, b.data);
  EXPECT_STREQ(copy.data, "inline text");
  EXPECT_EQ(copy.size, 11u);

  // Allocate empties; Reallocate gives exactly n bytes, or the inline storage up to 64.
  ASSERT_TRUE(b.Allocate(20));
  EXPECT_EQ(b.capacity, 132u);
  EXPECT_EQ(b.size, 0u);
  EXPECT_EQ(b.data[0], '\0');
  ASSERT_TRUE(b.Reallocate(300));
  EXPECT_EQ(b.capacity, 300u);
  ASSERT_TRUE(b.Reallocate(30));
  EXPECT_EQ(b.capacity, 64u);
  EXPECT_EQ(b.data, reinterpret_cast<WChar*>(b.inlineStorage));

  // A size the heap refuses answers false and leaves a usable buffer.
  WStringBuffer refused;
  EXPECT_FALSE(refused.Reallocate(0xFFFFFF00UL));
  EXPECT_EQ(refused.capacity, 64u);
  EXPECT_FALSE(refused.Grow(0xFFFFFFF0UL));
  EXPECT_FALSE(refused.Allocate(0xFFFFFF00UL));

  b.Clear();
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.capacity, 0u);
  ASSERT_TRUE(b.Grow(8));
  EXPECT_EQ(b.capacity, 64u);
  WStringBuffer none;
  WStringBuffer noneCopy(none);
  EXPECT_EQ(noneCopy.data, nullptr);
}

TEST(StringStorage, ReleasedReferencesAreCachedUpToTheCacheSize) {
  ASSERT_EQ(WString::GetCacheSize(), 50u);
  CountObjects count;
  WString::FlushCache();
  count.Reset();

  { WString s("abc"); }
  EXPECT_EQ(count.Allocated(), 1);
  EXPECT_EQ(count.Freed(), 0);  // went to the cache
  { WString s("def"); }
  EXPECT_EQ(count.Allocated(), 1);  // the cached reference served again

  // The most recently released reference is reused first.
  WStringReference* first = WStringReference::Allocate(WStringTypeAnsi, 0);
  WStringReference* second = WStringReference::Allocate(WStringTypeAnsi, 0);
  second->Unreference();
  first->Unreference();
  EXPECT_EQ(WStringReference::Allocate(WStringTypeAnsi, 0), first);
  EXPECT_EQ(WStringReference::Allocate(WStringTypeAnsi, 0), second);
  first->Unreference();
  second->Unreference();

  // Without room in the cache a released reference is deleted.
  EXPECT_TRUE(WString::SetCacheSize(0));
  EXPECT_EQ(WString::GetCacheSize(), 0u);
  count.Reset();
  { WString s("ghi"); }
  EXPECT_EQ(count.Allocated(), 1);
  EXPECT_EQ(count.Freed(), 1);

  // 60 releases leave 50 in the cache: the next 60 references need 10 new ones.
  EXPECT_TRUE(WString::SetCacheSize(50));
  count.Reset();
  {
    std::vector<WString> many(60);
    for (WString& s : many) ASSERT_TRUE(s.CreateAnsi("x"));
  }
  EXPECT_EQ(count.Allocated(), 60);
  EXPECT_EQ(count.Freed(), 10);
  count.Reset();
  {
    std::vector<WString> many(60);
    for (WString& s : many) ASSERT_TRUE(s.CreateAnsi("y"));
  }
  EXPECT_EQ(count.Allocated(), 10);

  // Shrinking the cache deletes the surplus at once; flushing empties it.
  count.Reset();
  EXPECT_TRUE(WString::SetCacheSize(20));
  EXPECT_EQ(count.Freed(), 30);
  count.Reset();
  WString::FlushCache();
  EXPECT_EQ(count.Freed(), 20);
  count.Reset();
  { WString s("new"); }
  EXPECT_EQ(count.Allocated(), 1);
  WString::SetCacheSize(50);
}

// The cache is shared by every thread: strings made, shared, changed and released on many
// threads at once, while the cache is resized and flushed, must each keep their own text, and
// the static empty string (shared by all of them) must keep its count.
TEST(StringStorage, CacheIsSharedSafelyByThreads) {
  const WStringReference* emptyRef = Peek::Ref(WString::GetEmptyString());
  ASSERT_NE(emptyRef, nullptr);
  LONG emptyCount = emptyRef->GetReferenceCount();
  WString::SetCacheSize(8);

  const int kThreads = 8;
  const int kRounds = 3000;
  volatile LONG stop = 0;
  std::vector<HANDLE> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.push_back(vxtest::StartThread([t]() -> DWORD {
      std::string tail(70, static_cast<char>('a' + t));
      for (int round = 0; round < kRounds; ++round) {
        char own[32];
        snprintf(own, sizeof own, "t%d-r%d-", t, round);
        WString a(own);
        WString b(a);
        WString empty("");
        WString grown("");
        if (!b.Concat(tail.c_str()) || !grown.Concat(own) || !grown.Concat(b)) return 1;
        WString wide;
        wide.CreateUnicode(L"wide");
        WString fromEmpty(empty);
        if (strcmp(a.GetAnsiText(), own) != 0) return 2;
        if (std::string(b.GetAnsiText()) != own + tail) return 3;
        if (std::string(grown.GetAnsiText()) != std::string(own) + own + tail) return 4;
        if (strcmp(wide.GetAnsiText(), "wide") != 0) return 5;
        if (!empty.GetEmpty() || empty.GetNull() || !fromEmpty.GetEmpty()) return 6;
        if (wcscmp(a.GetUnicodeText(), std::wstring(own, own + strlen(own)).c_str()) != 0) return 7;
      }
      return 0;
    }));
    ASSERT_NE(threads.back(), nullptr);
  }
  HANDLE resizer = vxtest::StartThread([&stop]() -> DWORD {
    for (WULong i = 0; !stop; ++i) {
      WString::SetCacheSize(i % 3 == 0 ? 0 : (i % 3 == 1 ? 8 : 50));
      if (i % 7 == 0) WString::FlushCache();
      WString s("resizer");
      if (strcmp(s.GetAnsiText(), "resizer") != 0) return 1;
    }
    return 0;
  });
  ASSERT_NE(resizer, nullptr);

  DWORD waited = WaitForMultipleObjects(kThreads, threads.data(), TRUE, 100000);
  InterlockedExchange(&stop, 1);
  EXPECT_EQ(WaitForSingleObject(resizer, 30000), WAIT_OBJECT_0);
  ASSERT_NE(waited, WAIT_TIMEOUT);
  for (int t = 0; t < kThreads; ++t) {
    DWORD code = 0xFFFF;
    GetExitCodeThread(threads[t], &code);
    EXPECT_EQ(code, 0u) << "thread " << t;
    CloseHandle(threads[t]);
  }
  DWORD code = 0xFFFF;
  GetExitCodeThread(resizer, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(resizer);

  EXPECT_EQ(Peek::Ref(WString::GetEmptyString()), emptyRef);
  EXPECT_EQ(emptyRef->GetReferenceCount(), emptyCount);
  EXPECT_TRUE(WString::GetEmptyString().GetEmpty());
  EXPECT_FALSE(WString::GetEmptyString().GetNull());
  WString::SetCacheSize(50);
}

TEST(StringStorage, DoubleByteFlagFollowsTheCodePage) {
  CPINFO info = {};
  WBool multiByte = GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
  EXPECT_EQ(WString::_osIsMultiByte, multiByte);
  EXPECT_FALSE(WString::_osIsUnicode);
}
