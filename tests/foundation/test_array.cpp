/*
 * Checks the copy-on-write behaviour of WArray and its typed variants: copies and assignments
 * share one storage, and the first write access through a holder gives it storage of its own.
 * Sharing is observed by comparing element addresses, and these are taken through const
 * references, since the non-const operator[] counts as a write and would itself split the storage.
 * The tests also keep the element count apart from the allocated size, and check that strings,
 * resource names and colours survive the copying.
 */
#include <gtest/gtest.h>
#include <vexmol/warray.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wstring.hpp>

#include <cstring>

namespace {

// SetCount has to come first, because the index writes need elements to land in. The result has no
// spare room: five values give a count and a size of 5.
WIntArray Ints(std::initializer_list<int> values) {
  WIntArray a;
  a.SetCount(static_cast<int>(values.size()));
  int i = 0;
  for (int v : values) a[i++] = v;
  return a;
}

}  // namespace

TEST(Array, DefaultAndSingleValue) {
  WIntArray empty;
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_EQ(empty.GetSize(), 0);
  // The argument is an element, not a length: the array holds one 7, which the conversion to const
  // int& reads back.
  WIntArray one(7);
  EXPECT_EQ(one.GetCount(), 1);
  EXPECT_EQ(static_cast<const int&>(one), 7);
  WArray<WPoint> points;
  points.SetCount(2);
  EXPECT_EQ(points[1].x, 0);  // new points are {0, 0}
  EXPECT_EQ(points[1].y, 0);
  WColorArray colors;
  colors.SetCount(1);
  EXPECT_EQ(colors[0].GetColorValue(), WColorDefault);
  WString::WStringArray strings;
  strings.SetCount(2);
  EXPECT_TRUE(strings[1].GetNull());
  WResourceIDArray ids;
  ids.SetCount(1);
  EXPECT_EQ(ids[0].GetIDAsInt(), 0);
}

TEST(Array, CopySharesUntilAWrite) {
  struct Writer {
    const char* name;
    void (*write)(WIntArray&);
  } writers[] = {
      {"operator[]", [](WIntArray& a) { a[0] = 99; }},
      {"operator T&", [](WIntArray& a) { static_cast<int&>(a) = 99; }},
      {"Lock", [](WIntArray& a) { a.Lock(-1)[0] = 99; }},
      {"SetCount", [](WIntArray& a) { a.SetCount(3); a[0] = 99; }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    WIntArray a = Ints({1, 2, 3});
    WIntArray b(a);
    const WIntArray& ca = a;
    const WIntArray& cb = b;
    EXPECT_EQ(&ca[0], &cb[0]);  // one storage
    // Each writer ends by setting element 0 of b to 99. SetCount(3) leaves the count as it was,
    // yet must still detach b, which the address comparison below confirms.
    w.write(b);
    EXPECT_EQ(ca[0], 1);
    EXPECT_EQ(cb[0], 99);
    EXPECT_NE(&ca[0], &cb[0]);
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(b.GetCount(), 3);
    // The writer is now the only holder: a second write stays in place.
    const int* mine = &cb[0];
    b[1] = 5;
    EXPECT_EQ(&cb[0], mine);
  }
}

TEST(Array, SetCountOnSoleStorageOnlyMovesTheCount) {
  WIntArray a = Ints({10, 11, 12, 13, 14});
  const int* before = &static_cast<const WIntArray&>(a)[0];
  EXPECT_TRUE(a.SetCount(2));
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a.GetSize(), 5);
  // The elements past the count were kept, so going from 2 back to 5 finds 12 and 14 again at the
  // old address.
  EXPECT_TRUE(a.SetCount(5));
  EXPECT_EQ(&static_cast<const WIntArray&>(a)[0], before);
  EXPECT_EQ(a[2], 12);
  EXPECT_EQ(a[4], 14);

  // A copy of a shrunk array gets storage of just its count on the first write.
  a.SetCount(2);
  WIntArray b(a);
  b[0] = 0;
  EXPECT_EQ(b.GetCount(), 2);
  EXPECT_EQ(b.GetSize(), 2);
  EXPECT_EQ(a.GetSize(), 5);

  // Growing is exact and keeps the elements.
  WIntArray c = Ints({1});
  WIntArray shared(c);
  // The storage is shared with c, so growing from 1 to 3 has to allocate; c keeps its single
  // element.
  EXPECT_TRUE(shared.SetCount(3));
  EXPECT_EQ(shared.GetCount(), 3);
  EXPECT_EQ(shared.GetSize(), 3);
  EXPECT_EQ(shared[0], 1);
  EXPECT_EQ(c.GetCount(), 1);

  // A negative count is refused and leaves the array unchanged.
  EXPECT_FALSE(c.SetCount(-1));
  EXPECT_EQ(c.GetCount(), 1);
}

TEST(Array, LockGivesPrivateElements) {
  WIntArray a = Ints({4, 5});
  WIntArray b(a);
  // With -1 Lock keeps the current count, here 2, and detaches b from a before handing out the
  // pointer.
  int* p = b.Lock(-1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(b.GetCount(), 2);
  EXPECT_EQ(b.GetSize(), 2);
  p[0] = 40;
  EXPECT_EQ(a[0], 4);
  int* q = b.Lock(1);
  EXPECT_EQ(q, p);
  EXPECT_EQ(b.GetCount(), 1);
  // Four elements do not fit the size of 2, so the pointers p and q must not be used after this
  // call. The 5 in r[1] survives although the count was only 1 before it: growing carries over the
  // old elements beyond the count too.
  int* r = b.Lock(4);
  EXPECT_EQ(b.GetCount(), 4);
  EXPECT_EQ(r[0], 40);
  EXPECT_EQ(r[1], 5);
  b.Unlock();
}

// Assigning an element of the array itself must copy it before the storage goes.
TEST(Array, AssignOwnElement) {
  WString::WStringArray s;
  s.SetCount(3);
  s[0] = WString("first element that is long enough to live outside the inline storage");
  s[1] = WString("b");
  // The const cast reads the element without a write access, so the source reference points into
  // the very storage that the assignment replaces. The array ends up with that element alone.
  s = static_cast<const WString::WStringArray&>(s)[0];
  ASSERT_EQ(s.GetCount(), 1);
  EXPECT_STREQ(s[0].GetAnsiText(),
               "first element that is long enough to live outside the inline storage");

  WResourceIDArray ids;
  ids.SetCount(1);
  ids[0].Create("NAMED_RESOURCE");
  ids = static_cast<const WResourceIDArray&>(ids)[0];
  EXPECT_STREQ(ids[0].GetID(), "NAMED_RESOURCE");

  WIntArray n = Ints({3, 4});
  // Takes the 4 at index 1 of {3, 4}, leaving a count of 1 with the 4 now at index 0.
  n = static_cast<const WIntArray&>(n)[1];
  EXPECT_EQ(n.GetCount(), 1);
  EXPECT_EQ(n[0], 4);
}

TEST(Array, AssignArray) {
  WIntArray a = Ints({1, 2});
  // Self-assignment must not release the storage it is about to share.
  a = a;
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a[1], 2);
  WIntArray b = Ints({7});
  WIntArray c(b);
  b = a;
  EXPECT_EQ(&static_cast<const WIntArray&>(b)[0], &static_cast<const WIntArray&>(a)[0]);
  c = b;  // c let go of the last holder of {7}
  EXPECT_EQ(c.GetCount(), 2);
}

TEST(Array, ElementCopiesFollowTheirType) {
  // Strings share their text in the copy.
  WString::WStringArray s;
  s.SetCount(1);
  s[0] = WString("shared text");
  WString::WStringArray t(s);
  // Two levels of sharing are undone here: t[0] detaches the array, then Concat must detach the
  // string's text, or s would show the added mark as well.
  t[0].Concat("!");
  EXPECT_STREQ(static_cast<const WString::WStringArray&>(s)[0].GetAnsiText(), "shared text");
  EXPECT_STREQ(static_cast<const WString::WStringArray&>(t)[0].GetAnsiText(), "shared text!");

  // A resource name is copied: it survives the first array.
  WResourceIDArray* first = new WResourceIDArray;
  first->SetCount(1);
  (*first)[0].Create("RESOURCE_NAME");
  WResourceIDArray second(*first);
  second[0];  // a write access copies the storage
  const char* name = static_cast<const WResourceIDArray&>(second)[0].GetID();
  EXPECT_NE(name, static_cast<const WResourceIDArray&>(*first)[0].GetID());
  delete first;
  EXPECT_STREQ(static_cast<const WResourceIDArray&>(second)[0].GetID(), "RESOURCE_NAME");

  // Colours keep value and RGB.
  WColorArray colors;
  colors.SetCount(2);
  colors[0].SetRGB(0x123456);
  colors[1].SetColorValue(WColorWindow);
  WColorArray other(colors);
  // Writing element 0 copies the whole storage, so element 1 of the copy must still hold
  // WColorWindow and colors must keep 0x123456.
  other[0].SetRGB(1);
  const WColorArray& co = colors;
  EXPECT_EQ(co[0].GetRGB(), 0x123456u);
  const WColorArray& oo = other;
  EXPECT_EQ(oo[1].GetColorValue(), WColorWindow);

  WArray<bool> flags(true);
  WArray<bool> flags2(flags);
  flags2[0] = false;
  EXPECT_TRUE(static_cast<const WArray<bool>&>(flags)[0]);
  // The largest 32-bit value and a negative one must come back unchanged as elements; neither is
  // taken as a count.
  WULongArray big(0xFFFFFFFFUL);
  WLongArray negative(-5L);
  EXPECT_EQ(static_cast<const unsigned long&>(big), 0xFFFFFFFFUL);
  EXPECT_EQ(static_cast<const long&>(negative), -5L);
}
