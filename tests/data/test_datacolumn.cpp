// Column descriptions: defaults of the null column and of fresh metadata, the SQL type to
// native type table, values read and written through the owning source, sharing.
#include <gtest/gtest.h>

#include "datatest.hpp"

using namespace datatest;

// Exercises column handles and the counted metadata they share, from an empty handle up to reads
// and writes of live rows. A handle answers with fixed defaults until Create gives it metadata,
// and from then on its answers come from that metadata. Values are not kept in the column: they
// pass through the metadata to the source and land in the row it currently stands on. Copies and
// assignments of a handle share one metadata object and move its reference count.
TEST(DataColumn, NullColumnAndFreshMetadataAnswerTheirDefaults) {
  WDataColumn column;
  EXPECT_EQ(column.GetIndex(), -1);
  EXPECT_EQ(column.GetNullable(), 2);
  EXPECT_EQ(column.GetUpdatable(), 2);
  EXPECT_FALSE(column.GetCaseSensitive());
  EXPECT_EQ(column.GetNativeType(), 0);
  EXPECT_EQ(column.GetType(), 0);
  EXPECT_TRUE(column.GetName().GetNull());
  EXPECT_TRUE(column.GetLabel().GetNull());
  EXPECT_EQ(column.GetDataSource(), nullptr);
  EXPECT_EQ(column.GetValue().GetType(), 0);
  EXPECT_FALSE(column.SetValue(WDataValue(1L)));
  EXPECT_EQ(column.QueryNumericAttribute(1), 0);
  EXPECT_TRUE(column.QueryStringAttribute(1).GetNull());
  EXPECT_EQ(WDataColumn::GetNullColumn().GetIndex(), -1);

  WDataColumnReference* metadata = WDataColumnReference::Allocate();
  // Fresh metadata starts with no count of its own, so the Create below, called with true, has to
  // add the first one and bring it to 1.
  EXPECT_EQ(metadata->GetReferenceCount(), 0);
  EXPECT_TRUE(metadata->GetCaseSensitive());
  EXPECT_TRUE(metadata->GetUnsigned());
  EXPECT_EQ(metadata->GetNullable(), 2);
  EXPECT_EQ(metadata->GetUpdatable(), 2);
  EXPECT_EQ(metadata->GetNativeType(), 0);
  EXPECT_EQ(metadata->GetIndex(), -1);
  EXPECT_EQ(metadata->GetDisplaySize(), 0u);
  EXPECT_EQ(metadata->GetValue().GetType(), 0);
  ASSERT_TRUE(column.Create(metadata, true));
  EXPECT_TRUE(column.GetCaseSensitive());
  EXPECT_EQ(metadata->GetReferenceCount(), 1);
}

TEST(DataColumn, SqlTypesMapToNativeTypes) {
  // Signedness matters in three rows only: 4, 5 and -6. Type 4, for example, maps to -16 when
  // signed and -18 when unsigned. Types without a native counterpart here, such as 9, give 0.
  const struct {
    WColumnDataType sql;
    WNativeDataType asSigned, asUnsigned;
  } table[] = {{1, 1, 1},    {2, 1, 1},     {3, 1, 1},     {12, 1, 1},     {-5, 1, 1},
               {-1, 1, 1},   {4, -16, -18}, {5, -15, -17}, {-6, -26, -28}, {6, 8, 8},
               {8, 8, 8},    {7, 7, 7},     {-7, -7, -7},  {-2, -2, -2},   {-3, -2, -2},
               {-4, -2, -2}, {9, 0, 0},     {10, 0, 0},    {11, 0, 0},     {0, 0, 0}};
  for (const auto& row : table) {
    EXPECT_EQ(WDataColumnReference::ColumnTypeToNativeType(row.sql, false), row.asSigned)
        << row.sql;
    EXPECT_EQ(WDataColumnReference::ColumnTypeToNativeType(row.sql, true), row.asUnsigned)
        << row.sql;
  }
}

TEST(DataColumn, ReadsAndWritesTheSourcesCurrentRow) {
  TableSource source;
  source.AddColumn("Name", 12);
  source.AddColumn("Count", 4);
  source.AddRow({"first", "1"});
  source.AddRow({"second", "2"});
  // Rows count from 0 and named columns from 1, so this selects "second", and column 1 of that row
  // is its name.
  source.MoveTo(1);
  WDataColumn name = source.GetColumn(1);
  EXPECT_EQ(name.GetDataSource(), &source);
  EXPECT_EQ(name.GetIndex(), 1);
  EXPECT_STREQ(name.GetName().GetAnsiText(), "Name");
  EXPECT_EQ(name.GetNativeType(), 1);
  EXPECT_EQ(source.GetColumn(2).GetNativeType(), -16);
  WString text;
  ASSERT_TRUE(name.GetValue().GetCHAR(text));
  EXPECT_STREQ(text.GetAnsiText(), "second");
  ASSERT_TRUE(name.SetValue(WDataValue(WString("changed"))));
  ASSERT_TRUE(source.Cell(1, 1).GetCHAR(text));
  EXPECT_STREQ(text.GetAnsiText(), "changed");

  // Index 0 is the bookmark column, read from the source like any other.
  TableColumn* bookmark = new TableColumn(&source, 0, "", 4, false);
  WDataColumn zero;
  zero.Create(bookmark, true);
  // The start value 99 differs from the expected bookmark 1, so a read that left the output
  // untouched would show.
  UDWORD row = 99;
  ASSERT_TRUE(zero.GetValue().GetULONG(row));
  EXPECT_EQ(row, 1u);
  EXPECT_EQ(source.GetBookmark(), 1u);

  // Without a source, or with index -1: the null value and no writes.
  TableColumn* loose = new TableColumn(nullptr, 1, "Loose", 12, true);
  TableColumn* unplaced = new TableColumn(&source, -1, "Unplaced", 12, true);
  for (WDataColumnReference* metadata :
       {static_cast<WDataColumnReference*>(loose), static_cast<WDataColumnReference*>(unplaced)}) {
    WDataColumn column;
    column.Create(metadata, true);
    EXPECT_EQ(column.GetValue().GetType(), 0);
    EXPECT_FALSE(column.SetValue(WDataValue(WString("x"))));
  }
  // The one write is "changed" from above; the two refused sets must not have reached the source.
  EXPECT_EQ(source.writes.size(), 1u);
}

TEST(DataColumn, HandlesShareOneMetadataAndCountItOnce) {
  WDataColumnReference* metadata = WDataColumnReference::Allocate();
  WDataColumn a;
  ASSERT_TRUE(a.Create(metadata, true));
  WDataColumn b(a);
  WDataColumn c;
  c = b;
  EXPECT_EQ(metadata->GetReferenceCount(), 3);
  // Assigning a handle to itself, or to one that already holds the same metadata, must leave the
  // count at 3.
  a = a;
  c = a;
  EXPECT_EQ(metadata->GetReferenceCount(), 3);
  // Creating from the metadata already held adds no count, and a count handed over with it
  // again is given back.
  ASSERT_TRUE(a.Create(metadata, true));
  EXPECT_EQ(metadata->GetReferenceCount(), 3);
  // The extra reference makes the count 4. Create with false takes that count over, finds the
  // metadata already held and releases it, back to 3.
  metadata->Reference();
  ASSERT_TRUE(a.Create(metadata, false));
  EXPECT_EQ(metadata->GetReferenceCount(), 3);
  b.Clear();
  c.Clear();
  // Each Clear gives back one count, 3 down to 1, and the remaining one belongs to a.
  EXPECT_EQ(metadata->GetReferenceCount(), 1);
  EXPECT_EQ(b.GetIndex(), -1);
}
