/*
 * Checks the runtime identity and the lifetime mark that WObject provides: class ids that ignore
 * case, the difference between descending from a class and being exactly that class, and a
 * verification word that changes on destruction. WReferenceObject serves as the sample descendant,
 * and the tests are independent of each other.
 */
#include <gtest/gtest.h>
#include <vexmol/wobject.hpp>
#include <vexmol/wrefobj.hpp>

TEST(ObjectIdentity, ClassIdsIgnoreCase) {
  EXPECT_NE(WGetClassID("WObject"), 0u);
  EXPECT_EQ(WGetClassID("wOBJECT"), WGetClassID("WObject"));
  EXPECT_EQ(WObject::ClassID(), WGetClassID("WObject"));
}

TEST(ObjectIdentity, DerivedClassAnswers) {
  WReferenceObject ref;
  EXPECT_STREQ(ref.GetClassNameA(), "WReferenceObject");
  EXPECT_TRUE(ref.IsDerivedFrom("WObject"));
  EXPECT_TRUE(ref.IsDerivedFrom("wreferenceobject"));
  EXPECT_TRUE(ref.IsInstanceOf("WReferenceObject"));
  EXPECT_FALSE(ref.IsInstanceOf("WObject"));
  EXPECT_EQ(ref.GetClassID(), WReferenceObject::ClassID());
  EXPECT_FALSE(ref.IsDerivedFrom("NoSuchClassAnywhere"));
  EXPECT_FALSE(ref.IsInstanceOf(static_cast<WClassID>(0)));
  EXPECT_FALSE(ref.IsDerivedFrom(static_cast<const char*>(nullptr)));
}

TEST(ObjectLifetime, VerificationWordAfterDelete) {
  WObject* o = new WObject;
  EXPECT_EQ(o->GetVerificationFlag(), WOBJECT_ALIVE);
  volatile WULong* word = reinterpret_cast<volatile WULong*>(reinterpret_cast<char*>(o) + sizeof(void*));
  // The word follows the virtual table pointer in this layout.
  EXPECT_EQ(*word, WOBJECT_ALIVE);
  // The destructor is called apart from the deallocation, so the word can be read while the memory
  // is still allocated. A plain delete would release it first.
  o->~WObject();
  EXPECT_EQ(*word, WOBJECT_DESTROYED);
  WObject::operator delete(o);
}

TEST(ObjectLifetime, CompareToSelfIsIdentity) {
  WObject a, b;
  EXPECT_EQ(a.CompareToSelf(a), 0);
  EXPECT_NE(a.CompareToSelf(b), 0);
  // Swapping the operands must flip the sign, which makes the comparison usable for ordering.
  EXPECT_EQ(a.CompareToSelf(b), -b.CompareToSelf(a));
  EXPECT_EQ(a.GetInterface("anything"), &a);
}
