#include <gtest/gtest.h>
#include <vexmol/wbuffer.hpp>
#include <vexmol/wstring.hpp>

#include <cstring>
#include <string>

namespace {

std::string Bytes(const WBuffer& b) {
  return b.GetBuffer() ? std::string(reinterpret_cast<const char*>(b.GetBuffer()), b.GetSize())
                       : std::string();
}

WBuffer Make(const char* text) {
  return WBuffer(static_cast<WULong>(std::strlen(text)), const_cast<char*>(text));
}

}  // namespace

TEST(Buffer, NullAndEmpty) {
  WBuffer none;
  EXPECT_TRUE(none.GetNull());
  EXPECT_EQ(none.GetSize(), 0u);
  EXPECT_EQ(none.GetBuffer(), nullptr);
  EXPECT_EQ(none.GetByte(0), 0);
  EXPECT_EQ(none.Lock(10), nullptr);
  EXPECT_FALSE(none.Fill(1));
  EXPECT_TRUE(WBuffer::GetNullBuffer().GetNull());

  char data[] = "xyz";
  WBuffer zero;
  EXPECT_TRUE(zero.Create(0, data));
  EXPECT_TRUE(zero.GetNull());

  // An empty text without the 0 byte still makes a block, of size 0.
  WBuffer empty(WString(""), false);
  EXPECT_FALSE(empty.GetNull());
  EXPECT_EQ(empty.GetSize(), 0u);
}

TEST(Buffer, CreateFromText) {
  WBuffer withNul(WString("abc"), true);
  ASSERT_EQ(withNul.GetSize(), 4u);
  EXPECT_EQ(Bytes(withNul), std::string("abc", 4));
  WBuffer without(WString("abc"), false);
  EXPECT_EQ(Bytes(without), "abc");
  WBuffer fromNull(WString(), true);
  EXPECT_EQ(fromNull.GetSize(), 1u);
  EXPECT_EQ(fromNull.GetByte(0), 0);
}

TEST(Buffer, CopySharesUntilAChange) {
  WBuffer a = Make("hello");
  WBuffer b(a);
  WBuffer c;
  c = a;
  EXPECT_EQ(b.GetBuffer(), a.GetBuffer());
  EXPECT_EQ(c.GetBuffer(), a.GetBuffer());

  struct Writer {
    const char* name;
    void (*write)(WBuffer&);
    const char* expected;
  } writers[] = {
      {"SetByte", [](WBuffer& x) { EXPECT_TRUE(x.SetByte(0, 'J')); }, "Jello"},
      {"Fill", [](WBuffer& x) { EXPECT_TRUE(x.Fill('z')); }, "zzzzz"},
      {"Lock", [](WBuffer& x) { x.Lock(0)[4] = '!'; }, "hell!"},
      {"GrowTo",
       [](WBuffer& x) {
         EXPECT_TRUE(x.GrowTo(7));
         x.Lock(0)[5] = '?';
         x.Lock(0)[6] = '?';
       },
       "hello??"},
      {"Concat", [](WBuffer& x) { EXPECT_TRUE(x.Concat(Make("!"))); }, "hello!"},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    WBuffer original = Make("hello");
    WBuffer shared(original);
    const WUChar* before = original.GetBuffer();
    ASSERT_EQ(shared.GetBuffer(), before);
    w.write(shared);
    EXPECT_EQ(Bytes(shared), w.expected);
    EXPECT_EQ(Bytes(original), "hello");
    EXPECT_EQ(original.GetBuffer(), before);
    EXPECT_NE(shared.GetBuffer(), before);
    // Each now holds its own block: a second write copies nothing more.
    const WUChar* mine = shared.GetBuffer();
    shared.SetByte(0, 'Q');
    EXPECT_EQ(shared.GetBuffer(), mine);
  }
  // Create(other, true) copies at once.
  WBuffer copy;
  EXPECT_TRUE(copy.Create(a, true));
  EXPECT_NE(copy.GetBuffer(), a.GetBuffer());
  EXPECT_EQ(Bytes(copy), "hello");
  // Sharing with itself is refused; copying itself makes a private block.
  EXPECT_FALSE(a.Create(a, false));
  EXPECT_TRUE(a.Create(a, true));
  EXPECT_NE(a.GetBuffer(), b.GetBuffer());
  EXPECT_EQ(Bytes(a), "hello");
  EXPECT_EQ(Bytes(b), "hello");
}

// A reused larger block must not keep its old size: the buffer holds what was last asked for.
TEST(Buffer, ReusedBlockTakesTheNewSize) {
  WBuffer b;
  ASSERT_TRUE(b.Create(100, nullptr));
  std::memset(b.Lock(0), 'x', 100);
  const WUChar* block = b.GetBuffer();
  char data[] = "12345";
  ASSERT_TRUE(b.Create(5, data));
  EXPECT_EQ(b.GetBuffer(), block);  // the block is reused
  EXPECT_EQ(b.GetSize(), 5u);
  EXPECT_EQ(Bytes(b), "12345");
  EXPECT_EQ(b.GetByte(5), 0);
  // A concatenation now continues right after the five bytes.
  EXPECT_TRUE(b.Concat(Make("6")));
  EXPECT_EQ(Bytes(b), "123456");
  // And text replaces the contents with exactly its bytes.
  ASSERT_TRUE(b.Create(WString("ab"), false));
  EXPECT_EQ(Bytes(b), "ab");
}

TEST(Buffer, CreateFromOwnBytes) {
  WBuffer b = Make("abcdef");
  ASSERT_TRUE(b.Create(3, const_cast<WUChar*>(b.GetBuffer()) + 2));
  EXPECT_EQ(Bytes(b), "cde");
  // Growing past the block while copying from it keeps the source readable.
  WBuffer g = Make("xy");
  ASSERT_TRUE(g.Create(64, const_cast<WUChar*>(g.GetBuffer())));
  EXPECT_EQ(g.GetSize(), 64u);
  EXPECT_EQ(g.GetByte(0), 'x');
  EXPECT_EQ(g.GetByte(1), 'y');
}

TEST(Buffer, Concat) {
  WBuffer a = Make("abc");
  EXPECT_TRUE(a.Concat(Make("de")));
  EXPECT_EQ(Bytes(a), "abcde");
  EXPECT_TRUE(a.Concat(a));
  EXPECT_EQ(Bytes(a), "abcdeabcde");
  EXPECT_TRUE(a.Concat(WBuffer()));
  EXPECT_EQ(a.GetSize(), 10u);
  WBuffer none;
  WBuffer src = Make("q");
  EXPECT_TRUE(none.Concat(src));
  EXPECT_EQ(Bytes(none), "q");
  EXPECT_NE(none.GetBuffer(), src.GetBuffer());  // a copy, not a share
}

TEST(Buffer, ByteAccess) {
  WBuffer none;
  EXPECT_FALSE(none.SetByte(0, 7));
  EXPECT_FALSE(none.GetNull());
  EXPECT_EQ(none.GetSize(), 1u);

  WBuffer b = Make("abc");
  EXPECT_EQ(b.GetByte(2), 'c');
  EXPECT_EQ(b.GetByte(3), 0);
  EXPECT_FALSE(b.SetByte(3, 'x'));
  EXPECT_EQ(b.GetSize(), 3u);
  EXPECT_TRUE(b.SetByte(1, 'B'));
  EXPECT_EQ(Bytes(b), "aBc");

  // Lock grows and keeps the contents; Lock(0) gives the block at its size.
  WUChar* p = b.Lock(6);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(b.GetSize(), 6u);
  EXPECT_EQ(std::memcmp(p, "aBc", 3), 0);
  EXPECT_EQ(b.Lock(0), p);
  EXPECT_EQ(b.GetSize(), 6u);
  EXPECT_TRUE(b.Unlock());
  b.Clear();
  EXPECT_TRUE(b.GetNull());
}

TEST(Buffer, ClassIdentity) {
  WBuffer b;
  EXPECT_STREQ(b.GetClassNameA(), "WBuffer");
  EXPECT_TRUE(b.IsDerivedFrom("WObject"));
  WBufferReference* r = WBufferReference::Allocate(3);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->GetClassNameA(), "WBufferReference");
  EXPECT_TRUE(r->IsDerivedFrom("WReferenceObject"));
  EXPECT_EQ(r->GetReferenceCount(), 1);
  EXPECT_EQ(r->buffer.size, 3u);
  WBufferReference* c = r->Copy();
  EXPECT_EQ(c->buffer.size, 3u);
  EXPECT_NE(c->buffer.data, r->buffer.data);
  c->Unreference();
  r->Unreference();
}
