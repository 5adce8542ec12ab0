// Data values: null values, storage made by the factory, sharing and copy on write, type
// changes.
#include <gtest/gtest.h>

#include <functional>
#include <vexmol/wdatavalue.hpp>

namespace {

// The storage a value shares, read through a storage's accessor of value pointers.
WDataValueReference* StorageOf(WDataValue& value) {
  WDataValueReference* probe = WDVFactory::Allocate(-16, nullptr, nullptr);
  WDataValueReference* storage = *probe->GetRef(&value);
  probe->Unreference(nullptr);
  return storage;
}

}  // namespace

TEST(DataValue, NullValueReadsFailWithStatus3ThenFirstSetGivesTheSettersKind) {
  WDataValue value;
  SDWORD n = 77;
  EXPECT_FALSE(value.GetSLONG(n));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(value.GetStatus(), 3u);
  EXPECT_EQ(value.GetType(), 0);
  WString text("x");
  EXPECT_FALSE(value.GetCHAR(text));
  EXPECT_TRUE(text.GetNull());

  EXPECT_TRUE(value.SetSLONG(5));
  EXPECT_EQ(value.GetType(), -16);
  EXPECT_EQ(value.GetStatus(), 0u);
  ASSERT_TRUE(value.GetCHAR(text));
  EXPECT_STREQ(text.GetAnsiText(), "5");
}

TEST(DataValue, EachSetterOnANullValueMakesItsDefaultKind) {
  struct Case {
    const char* setter;
    std::function<bool(WDataValue&)> set;
    WNativeDataType type;
  } cases[] = {
      {"CHAR", [](WDataValue& v) { return v.SetCHAR(WString("a")); }, 1},
      {"SSHORT", [](WDataValue& v) { return v.SetSSHORT(1); }, -15},
      {"USHORT", [](WDataValue& v) { return v.SetUSHORT(1); }, -17},
      {"SLONG", [](WDataValue& v) { return v.SetSLONG(1); }, -16},
      {"ULONG", [](WDataValue& v) { return v.SetULONG(1); }, -18},
      {"FLOAT", [](WDataValue& v) { return v.SetFLOAT(1); }, 7},
      {"DOUBLE", [](WDataValue& v) { return v.SetDOUBLE(1); }, 8},
      {"BIT", [](WDataValue& v) { return v.SetBIT(1); }, -7},
      {"STINYINT", [](WDataValue& v) { return v.SetSTINYINT(1); }, -26},
      {"UTINYINT", [](WDataValue& v) { return v.SetUTINYINT(1); }, -28},
      {"BOOKMARK", [](WDataValue& v) { return v.SetBOOKMARK(1); }, -18},
  };
  for (const Case& c : cases) {
    WDataValue value;
    EXPECT_TRUE(c.set(value)) << c.setter;
    EXPECT_EQ(value.GetType(), c.type) << c.setter;
    EXPECT_EQ(value.GetStatus(), 0u) << c.setter;
  }
}

TEST(DataValue, BinaryHasNoKindSetFailsWithStatus1GetFailsWithStatus0) {
  WDataValue null;
  EXPECT_FALSE(null.SetBINARY(WBuffer()));
  EXPECT_EQ(null.GetStatus(), 1u);
  EXPECT_EQ(null.GetType(), 0);

  for (int type : {1, -15, -17, -16, -18, 7, 8, -7, -26, -28}) {
    WDataValue value(type);
    ASSERT_EQ(value.GetType(), type);
    EXPECT_FALSE(value.SetBINARY(WBuffer()));
    EXPECT_EQ(value.GetStatus(), 0u) << type;
    WBuffer out;
    EXPECT_FALSE(value.GetBINARY(out)) << type;
    EXPECT_EQ(value.GetStatus(), 0u) << type;
  }
}

TEST(DataValue, TypesWithoutAStorageKindLeaveTheValueNull) {
  // 4, 5 and -6 are SQL type numbers, not C types; -2 is binary; 99 is never a kind.
  for (int type : {4, 5, -6, -2, 99, 42}) {
    WDataValue value(type);
    EXPECT_EQ(value.GetType(), 0) << type;
    EXPECT_EQ(value.GetStatus(), 0u) << type;
    EXPECT_FALSE(value.Create(type)) << type;
    EXPECT_EQ(value.GetStatus(), 1u) << type;
    EXPECT_EQ(value.GetType(), 0) << type;
    EXPECT_EQ(WDVFactory::Allocate(type, nullptr, nullptr), nullptr) << type;
    // A set then makes the setter's own kind, and a refused Create keeps it.
    EXPECT_TRUE(value.SetSLONG(3));
    EXPECT_EQ(value.GetType(), -16);
    EXPECT_FALSE(value.Create(type));
    SDWORD n = 0;
    EXPECT_TRUE(value.GetSLONG(n));
    EXPECT_EQ(n, 3);
  }
  EXPECT_EQ(WDVFactory::Allocate("SLONG", nullptr, nullptr), nullptr);
}

TEST(DataValue, ConstructorsFromTextAndNumber) {
  WDataValue text(WString("abc"));
  EXPECT_EQ(text.GetType(), 1);
  WDataValue number(-12L);
  EXPECT_EQ(number.GetType(), -16);
  SDWORD n = 0;
  EXPECT_TRUE(number.GetSLONG(n));
  EXPECT_EQ(n, -12);
  EXPECT_EQ(WDataValue::GetNullValue().GetType(), 0);
}

TEST(DataValue, CopiesShareStorageUntilOneIsWritten) {
  WDataValue a(-16);
  ASSERT_TRUE(a.SetSLONG(10));
  WDataValue b(a);
  WDataValue c;
  c = a;
  WDataValueReference* shared = StorageOf(a);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(StorageOf(b), shared);
  EXPECT_EQ(StorageOf(c), shared);
  EXPECT_EQ(shared->GetReferenceCount(), 3);

  // A write through b gives b a storage of its own; a and c keep theirs and the old number.
  ASSERT_TRUE(b.SetSLONG(20));
  EXPECT_NE(StorageOf(b), shared);
  EXPECT_EQ(StorageOf(b)->GetReferenceCount(), 1);
  EXPECT_EQ(shared->GetReferenceCount(), 2);
  SDWORD n = 0;
  ASSERT_TRUE(a.GetSLONG(n));
  EXPECT_EQ(n, 10);
  ASSERT_TRUE(c.GetSLONG(n));
  EXPECT_EQ(n, 10);
  ASSERT_TRUE(b.GetSLONG(n));
  EXPECT_EQ(n, 20);

  // The second write through a also splits; the last sharer writes in place.
  ASSERT_TRUE(a.SetSLONG(30));
  EXPECT_EQ(shared->GetReferenceCount(), 1);
  EXPECT_EQ(StorageOf(c), shared);
  ASSERT_TRUE(c.SetSLONG(40));
  EXPECT_EQ(StorageOf(c), shared);
  EXPECT_EQ(shared->GetReferenceCount(), 1);
  ASSERT_TRUE(a.GetSLONG(n));
  EXPECT_EQ(n, 30);
}

TEST(DataValue, TextCopiesAreIndependentAfterAWrite) {
  WDataValue a(WString("first"));
  WDataValue b = a;
  ASSERT_TRUE(b.SetCHAR(WString("second")));
  WString text;
  ASSERT_TRUE(a.GetCHAR(text));
  EXPECT_STREQ(text.GetAnsiText(), "first");
  ASSERT_TRUE(b.GetCHAR(text));
  EXPECT_STREQ(text.GetAnsiText(), "second");
  // A number set into text storage keeps the kind.
  ASSERT_TRUE(a.SetSLONG(12));
  EXPECT_EQ(a.GetType(), 1);
  ASSERT_TRUE(a.GetCHAR(text));
  EXPECT_STREQ(text.GetAnsiText(), "12");
}

TEST(DataValue, AssignmentAndCreateKeepCountsRightIncludingSelfAndSameStorage) {
  WDataValue a(WString("x"));
  WDataValueReference* storage = StorageOf(a);
  a = a;
  EXPECT_EQ(StorageOf(a), storage);
  EXPECT_EQ(storage->GetReferenceCount(), 1);
  WDataValue b(a);
  b = a;  // already shared
  EXPECT_EQ(storage->GetReferenceCount(), 2);
  // Joining the storage a value already holds neither frees it nor counts twice.
  ASSERT_TRUE(a.Create(storage, true));
  EXPECT_EQ(StorageOf(a), storage);
  EXPECT_EQ(storage->GetReferenceCount(), 2);
  WString text;
  ASSERT_TRUE(a.GetCHAR(text));
  EXPECT_STREQ(text.GetAnsiText(), "x");
  b.Clear();
  EXPECT_EQ(storage->GetReferenceCount(), 1);
  EXPECT_EQ(b.GetType(), 0);
}

TEST(DataValue, StorageGivenWithoutAReferenceIsTheCallersToAccountFor) {
  WDataValueReference* storage = WDVFactory::Allocate(-18, nullptr, nullptr);
  ASSERT_NE(storage, nullptr);
  EXPECT_EQ(storage->GetReferenceCount(), 1);
  {
    // The caller's count stands for this value.
    WDataValue value(storage, false);
    EXPECT_EQ(value.GetType(), -18);
    EXPECT_EQ(storage->GetReferenceCount(), 1);
    WDataValue joined(storage, true);
    EXPECT_EQ(storage->GetReferenceCount(), 2);
    joined.Clear();
    EXPECT_EQ(storage->GetReferenceCount(), 1);
    storage->Reference(nullptr);  // the value's Clear gives one back
  }
  EXPECT_EQ(storage->GetReferenceCount(), 1);
  storage->Unreference(nullptr);
}

TEST(DataValue, SetTypeConvertsOnlyThisValue) {
  WDataValue d(8);
  ASSERT_TRUE(d.SetDOUBLE(2.5));
  ASSERT_TRUE(d.SetType(1));
  EXPECT_EQ(d.GetType(), 1);
  WString text;
  ASSERT_TRUE(d.GetCHAR(text));
  EXPECT_STREQ(text.GetAnsiText(), "2.500000");

  WDataValue t(WString("abc"));
  EXPECT_TRUE(t.SetType(-16));
  SDWORD n = 5;
  ASSERT_TRUE(t.GetSLONG(n));
  EXPECT_EQ(n, 0);

  // An unknown type: false, status 4, the value as it was.
  WDataValue s(WString("7"));
  EXPECT_FALSE(s.SetType(42));
  EXPECT_EQ(s.GetStatus(), 4u);
  EXPECT_EQ(s.GetType(), 1);
  ASSERT_TRUE(s.GetCHAR(text));
  EXPECT_STREQ(text.GetAnsiText(), "7");

  // On the null value: false, the status left as it was.
  WDataValue null;
  SDWORD ignored;
  null.GetSLONG(ignored);
  ASSERT_EQ(null.GetStatus(), 3u);
  EXPECT_FALSE(null.SetType(42));
  EXPECT_EQ(null.GetStatus(), 3u);
  EXPECT_TRUE(null.SetType(-17));
  EXPECT_EQ(null.GetType(), -17);
  EXPECT_TRUE(null.SetType(0));
  EXPECT_EQ(null.GetType(), 0);

  // Shared storage: only the value asked changes its type.
  WDataValue a(-16);
  a.SetSLONG(300);
  WDataValue b(a);
  WDataValueReference* shared = StorageOf(a);
  ASSERT_TRUE(b.SetType(-15));
  EXPECT_EQ(b.GetType(), -15);
  EXPECT_EQ(a.GetType(), -16);
  EXPECT_EQ(shared->GetReferenceCount(), 1);
  EXPECT_EQ(StorageOf(b)->GetReferenceCount(), 1);
  ASSERT_TRUE(b.GetSLONG(n));
  EXPECT_EQ(n, 300);
}

TEST(DataValue, DetachReferencesGivesEarlierReadersTheirOwnCopy) {
  SDWORD row[2] = {11, 22};
  WDataValueReference* bound = WDVFactory::Allocate(-16, nullptr, nullptr);
  ASSERT_TRUE(bound->SetData(&row[0], false));
  WDataValue binder(bound, false);  // the binder's own value, not listed
  WDataValue first(binder);
  WDataValue second(first);
  EXPECT_EQ(bound->GetReferenceCount(), 3);
  ASSERT_TRUE(bound->DetachReferences(&second));
  EXPECT_EQ(bound->GetReferenceCount(), 2);
  // Move the bound storage to the next row: the detached reader keeps what it read.
  bound->SetData(&row[1], false);
  SDWORD n = 0;
  ASSERT_TRUE(first.GetSLONG(n));
  EXPECT_EQ(n, 11);
  ASSERT_TRUE(second.GetSLONG(n));
  EXPECT_EQ(n, 22);
  ASSERT_TRUE(binder.GetSLONG(n));
  EXPECT_EQ(n, 22);
}

TEST(DataValue, FactoryClonesTheFirstPrototypeOfAType) {
  WDVFactory* factory = WDVFactory::GetFactoryObject();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(WDVFactory::_theObject, factory);
  // A second prototype of an existing type is owned but never chosen.
  WDVSLongRef* late = new WDVSShortRef;
  ASSERT_EQ(late->GetType(), -15);
  ASSERT_TRUE(WDVFactory::AddPrototype(late));
  WDataValueReference* made = WDVFactory::Allocate(-15, nullptr, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsInstanceOf(WDVSShortRef::ClassID()));
  EXPECT_EQ(made->GetReferenceCount(), 1);
  made->Unreference(nullptr);

  const struct {
    WNativeDataType type;
    const char* kind;
  } kinds[] = {{1, "WDVCharRef"},     {-16, "WDVSLongRef"},    {-18, "WDVULongRef"},
               {-15, "WDVSShortRef"}, {-17, "WDVUShortRef"},   {8, "WDVDoubleRef"},
               {7, "WDVFloatRef"},    {-26, "WDVSTinyIntRef"}, {-28, "WDVUTinyIntRef"},
               {-7, "WDVBitRef"}};
  for (const auto& k : kinds) {
    WDataValue value(k.type);
    WDataValueReference* storage = StorageOf(value);
    ASSERT_NE(storage, nullptr) << k.kind;
    EXPECT_STREQ(storage->GetClassNameA(), k.kind);
    EXPECT_TRUE(storage->IsDerivedFrom("WDataValueReference")) << k.kind;
    EXPECT_EQ(storage->GetType(), k.type);
  }
}
