// Storage kinds bound to caller memory, the text kind's buffer and capacity, and reads of a
// bound row that allocate nothing.
#include <gtest/gtest.h>

#include <string>
#include <vexmol/wmemory.hpp>

#include "convert.hpp"

using namespace datatest;

namespace {

WDVCharRef* NewText() {
  return static_cast<WDVCharRef*>(WDVFactory::Allocate(1, nullptr, nullptr));
}

std::string TextOf(const WDataValue& value) { return Get(value, kCHAR).out; }

}  // namespace

TEST(DataKinds, EveryNumericKindBoundWithSetDataUsesExactlyItsCell) {
  const struct {
    WNativeDataType type;
    int bytes;
  } kinds[] = {{-16, 4}, {-15, 4}, {-26, 4}, {-18, 4}, {-17, 4}, {-28, 4}, {-7, 4}, {7, 4}, {8, 8}};
  for (const auto& kind : kinds) {
    BoundKind k(kind.type);
    ASSERT_NE(k.storage, nullptr);
    EXPECT_EQ(k.storage->GetData(), k.bytes + 4);
    EXPECT_EQ(k.storage->GetSize(), kind.bytes);
    // A write lands in the bound cell, whole, and nowhere else.
    ASSERT_TRUE(k.value.SetSLONG(100)) << kind.type;
    if (kind.type == 7)
      EXPECT_EQ(k.F(), 100.0f);
    else if (kind.type == 8)
      EXPECT_EQ(k.D(), 100.0);
    else
      EXPECT_EQ(k.U32(), 100u) << kind.type;
    EXPECT_TRUE(k.GuardsIntact(kind.bytes)) << kind.type;
    // A read sees what the row buffer holds now: nothing was copied.
    if (kind.type == 7)
      k.Put<float>(5.0f);
    else if (kind.type == 8)
      k.Put<double>(5.0);
    else
      k.Put<uint32_t>(5);
    SDWORD n = 0;
    ASSERT_TRUE(k.value.GetSLONG(n));
    EXPECT_EQ(n, 5) << kind.type;
  }
}

TEST(DataKinds, SetDataMovesBetweenLocationsCopyingOnlyWhenAsked) {
  WDataValueReference* storage = WDVFactory::Allocate(-15, nullptr, nullptr);
  WDataValue value(storage, false);
  ASSERT_TRUE(value.SetSLONG(-7));
  SDWORD row[2] = {1000, 2000};
  ASSERT_TRUE(storage->SetData(&row[0], true));  // the own cell's number moves along
  EXPECT_EQ(row[0], -7);
  ASSERT_TRUE(storage->SetData(&row[1], false));
  SDWORD n = 0;
  ASSERT_TRUE(value.GetSLONG(n));
  EXPECT_EQ(n, 2000);
  // Back to the own cell, taking the bound number with it.
  ASSERT_TRUE(storage->SetData(nullptr, true));
  row[1] = 3;
  ASSERT_TRUE(value.GetSLONG(n));
  EXPECT_EQ(n, 2000);
  EXPECT_NE(storage->GetData(), static_cast<void*>(&row[1]));
  // The base of every kind refuses a size; only text resizes.
  EXPECT_FALSE(storage->SetSize(64));
}

TEST(DataKinds, TextGrowsItsOwnBufferAndRefusesSizesBelowTen) {
  WDVCharRef* text = NewText();
  WDataValue value(text, false);
  EXPECT_EQ(text->GetSize(), 40);
  std::string hundred(100, 'h');
  ASSERT_TRUE(value.SetCHAR(WString(hundred.c_str())));
  EXPECT_EQ(text->GetSize(), 101);
  EXPECT_EQ(TextOf(value), hundred);

  EXPECT_FALSE(text->SetSize(9));
  EXPECT_EQ(text->GetSize(), 101);
  EXPECT_EQ(TextOf(value), hundred);

  // A new size replaces the own buffer with an empty one.
  ASSERT_TRUE(text->SetSize(12));
  EXPECT_EQ(text->GetSize(), 12);
  EXPECT_EQ(TextOf(value), "");
  ASSERT_TRUE(value.SetCHAR(WString("exactly 39 characters of text in here!!")));
  EXPECT_EQ(text->GetSize(), 40);
}

TEST(DataKinds, TextBoundToALocationIsCutToItsCapacity) {
  char row[24];
  memset(row, '#', sizeof row);
  WDVCharRef* text = NewText();
  WDataValue value(text, false);
  ASSERT_TRUE(text->SetData(row, false));
  ASSERT_TRUE(text->SetSize(20));
  EXPECT_EQ(text->GetData(), row);
  std::string hundred(100, 'c');
  ASSERT_TRUE(value.SetCHAR(WString(hundred.c_str())));
  EXPECT_EQ(std::string(row), std::string(19, 'c'));
  EXPECT_EQ(row[20], '#');  // nothing written past the capacity
  EXPECT_EQ(TextOf(value), std::string(19, 'c'));

  // A formatted number obeys the same bound.
  ASSERT_TRUE(text->SetSize(10));
  ASSERT_TRUE(value.SetDOUBLE(1e20));
  EXPECT_STREQ(row, "100000000");

  // Back to the own buffer with a copy; the row no longer matters.
  ASSERT_TRUE(text->SetData(nullptr, true));
  memset(row, 'z', sizeof row);
  EXPECT_EQ(TextOf(value), "100000000");
  ASSERT_TRUE(value.SetCHAR(WString(hundred.c_str())));
  EXPECT_EQ(TextOf(value), hundred);
}

TEST(DataKinds, ABoundTextWithoutATerminatorIsReadCutNeverPastItsCapacity) {
  char row[16];
  memset(row, '1', sizeof row);  // no terminator anywhere
  WDVCharRef* text = NewText();
  WDataValue value(text, false);
  ASSERT_TRUE(text->SetData(row, false));
  ASSERT_TRUE(text->SetSize(10));
  EXPECT_EQ(TextOf(value), std::string(9, '1'));
  SDWORD n = 0;
  ASSERT_TRUE(value.GetSLONG(n));
  EXPECT_EQ(n, 111111111);
}

TEST(DataKinds, ATextBlockThatCannotBeHadKeepsTheInlineBuffer) {
  WDVCharRef* text = NewText();
  WDataValue value(text, false);
  ASSERT_TRUE(value.SetCHAR(WString("before")));
  EXPECT_FALSE(text->SetSize(0x7FFFFFF0));
  EXPECT_EQ(text->GetSize(), 40);
  EXPECT_EQ(TextOf(value), "");
  std::string fifty(50, 'f');
  // The next text that needs room grows the own buffer again.
  ASSERT_TRUE(value.SetCHAR(WString(fifty.c_str())));
  EXPECT_EQ(TextOf(value), fifty);
}

namespace {

// A thread heap that counts every block asked of it.
struct CountingHeap {
  static LONG allocations;
  static void* Allocate(HANDLE, WULong size) {
    InterlockedIncrement(&allocations);
    return HeapAlloc(GetProcessHeap(), 0, size);
  }
  static WBool Free(HANDLE, void* block) { return HeapFree(GetProcessHeap(), 0, block) != 0; }
  static void* Reallocate(HANDLE, void* block, WULong size) {
    InterlockedIncrement(&allocations);
    return HeapReAlloc(GetProcessHeap(), 0, block, size);
  }
  static HANDLE Create(WULong, WULong) { return GetProcessHeap(); }
};
LONG CountingHeap::allocations = 0;

}  // namespace

TEST(DataKinds, ReadingABoundCellOfTheCurrentRowAllocatesNothing) {
  SDWORD number = 4242;
  char text[32] = "row text";
  WDataValueReference* numberCell = WDVFactory::Allocate(-16, nullptr, nullptr);
  WDataValueReference* textCell = WDVFactory::Allocate(1, nullptr, nullptr);
  numberCell->SetData(&number, false);
  textCell->SetData(text, false);
  textCell->SetSize(sizeof text);
  WDataValue numberBinder(numberCell, false);
  WDataValue textBinder(textCell, false);
  WString out;
  numberBinder.GetCHAR(out);  // the output string has its own storage from here on

  WMemoryHeap heap = {};
  heap.name = "counting";
  heap.allocate = CountingHeap::Allocate;
  heap.free = CountingHeap::Free;
  heap.reallocate = CountingHeap::Reallocate;
  heap.create = CountingHeap::Create;
  ASSERT_TRUE(WMemory::SetHeap(&heap));
  ASSERT_TRUE(WMemory::SetArrayHeap(&heap));
  long sum = 0;
  for (int i = 0; i < 1000; ++i) {
    // As a source hands them out: a copy sharing the bound storage.
    WDataValue n(numberBinder);
    WDataValue t(textBinder);
    SDWORD a = 0, b = 0;
    n.GetSLONG(a);
    n.GetCHAR(out);
    sum += a + static_cast<long>(out.GetAnsiSize());
    t.GetCHAR(out);
    t.GetSLONG(b);
    sum += b + static_cast<long>(out.GetAnsiSize());
  }
  WMemory::SetHeap(nullptr);
  WMemory::SetArrayHeap(nullptr);
  EXPECT_EQ(CountingHeap::allocations, 0);
  EXPECT_EQ(sum, 1000L * (4242 + 4 + 0 + 8));
}
