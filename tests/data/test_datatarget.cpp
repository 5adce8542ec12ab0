// Data targets: column texts resolved against the source, the cell, the check cell and the
// column target, and a control's whole cycle of open, read, edit, write back and close.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "datatest.hpp"

using namespace datatest;

namespace {

// Columns Id, First Name, Total, Flag (not case sensitive), Mark (case sensitive).
void FillTable(TableSource& source) {
  source.AddColumn("Id", 4);
  source.AddColumn("First Name", 12);
  source.AddColumn("Total", 8);
  source.AddColumn("Flag", 12, false);
  source.AddColumn("Mark", 12, true);
  source.AddRow({"7", "Ann", "10.5", "1", "y"});
  source.AddRow({"8", "Bob", "0", "TRUE", "Y"});
  source.AddRow({"9", "Cy", "1", "", "0"});
}

std::string Text(const WDataValue& value) {
  WString text;
  value.GetCHAR(text);
  return text.GetAnsiText();
}

}  // namespace

TEST(DataTarget, ColumnTextsSplitOnSeparatorsAndKeepQuotedNamesTogether) {
  TableSource source;
  FillTable(source);
  const struct {
    const char* text;
    bool ok;
    WShort first, second;  // -2: left as it was
  } cases[] = {
      {"'First Name', Total", true, 2, 3},
      {"\"First Name\";total", true, 2, 3},
      {"Id\tTotal", true, 1, 3},
      {"  ,;Total,,  Id ;", true, 3, 1},
      {"3", true, 3, -2},
      {"0 5", true, 0, 5},
      {"6 1", false, -1, 1},  // past the column count
      {";;", false, -1, -2},
      {" \t ", false, -1, -2},
      {"", false, -1, -2},
      {"First Name", false, -1, -1},  // unquoted: two names, neither a column
      {"Missing Total", false, -1, 3},
      {"'First Name", true, 2, -2},  // an unbalanced quote runs to the end
      {"Total 'First", true, 3, -1},
  };
  for (const auto& c : cases) {
    WShort indexes[2] = {-2, -2};
    EXPECT_EQ(WDataTarget::ColumnsToIndexes(&source, WString(c.text), indexes, 2), c.ok) << c.text;
    EXPECT_EQ(indexes[0], c.first) << c.text;
    EXPECT_EQ(indexes[1], c.second) << c.text;
  }
  WShort untouched[1] = {-2};
  EXPECT_FALSE(WDataTarget::ColumnsToIndexes(nullptr, WString("Id"), untouched, 1));
  EXPECT_FALSE(WDataTarget::ColumnsToIndexes(&source, WString("Id"), untouched, 0));
  EXPECT_EQ(untouched[0], -2);
}

TEST(DataTarget, HugeColumnTextsResolveOnlyWhatIsAskedFor) {
  TableSource source;
  FillTable(source);
  std::string names = "Total";
  for (int i = 0; i < 100000; ++i) names += " name" + std::to_string(i);
  WShort indexes[2] = {-2, -2};
  EXPECT_TRUE(WDataTarget::ColumnsToIndexes(&source, WString(names.c_str()), indexes, 2));
  EXPECT_EQ(indexes[0], 3);
  EXPECT_EQ(indexes[1], -1);
  std::string numbers;
  for (int i = 0; i < 100000; ++i) numbers += std::to_string(100 + i) + ",";
  EXPECT_FALSE(WDataTarget::ColumnsToIndexes(&source, WString(numbers.c_str()), indexes, 2));
  EXPECT_EQ(indexes[0], -1);
}

TEST(DataTarget, CellResolvesItsColumnOncePerColumnText) {
  TableSource source;
  FillTable(source);
  WDataTargetCell cell(nullptr);
  EXPECT_EQ(cell.GetTargetType(), 0);
  ASSERT_TRUE(cell.SetDataColumns(WString("TOTAL")));
  // Asked before it has a source: -1, and it stays so.
  EXPECT_EQ(cell.GetIndex(), -1);
  cell.SetDataSource(&source);
  EXPECT_EQ(cell.GetIndex(), -1);
  EXPECT_EQ(cell.GetSourceValue().GetType(), 0);
  EXPECT_FALSE(cell.SetSourceValue(WDataValue(1L)));
  // A new column text tries again; names are matched without regard to case.
  ASSERT_TRUE(cell.SetDataColumns(WString("total")));
  EXPECT_EQ(cell.GetIndex(), 3);
  EXPECT_STREQ(cell.GetDataColumns().GetAnsiText(), "total");
  source.MoveTo(0);
  EXPECT_EQ(Text(cell.GetSourceValue()), "10.5");
  ASSERT_TRUE(cell.SetSourceValue(WDataValue(WString("11"))));
  EXPECT_EQ(Text(source.Cell(0, 3)), "11");

  // Resolution against a source given explicitly.
  TableSource other;
  other.AddColumn("Only");
  WDataTargetCell loose(nullptr);
  loose.SetDataColumns(WString("only"));
  EXPECT_TRUE(loose.ParseColumns(&other));
  EXPECT_EQ(loose.GetIndex(), 1);

  // A name that is no column leaves the cell unresolved: no reads, no writes.
  WDataTargetCell wrong(nullptr);
  wrong.SetDataSource(&source);
  wrong.SetDataColumns(WString("Totals"));
  EXPECT_EQ(wrong.GetIndex(), -1);
  EXPECT_FALSE(wrong.SetSourceValue(WDataValue(WString("x"))));
  EXPECT_EQ(source.writes.size(), 1u);
}

TEST(DataTarget, CheckCellComparesWithItsCheckedTextByTheColumnsCase) {
  TableSource source;
  FillTable(source);
  WDataTargetBoolCell flag(nullptr);
  EXPECT_STREQ(flag.checkedText.GetAnsiText(), "1");
  EXPECT_STREQ(flag.uncheckedText.GetAnsiText(), "0");
  flag.SetDataSource(&source);
  flag.SetDataColumns(WString("Flag"));
  const bool expected[] = {true, false, false};  // "1", "TRUE", ""
  for (WULong row = 0; row < 3; ++row) {
    source.MoveTo(row);
    EXPECT_EQ(flag.GetChecked(), expected[row]) << row;
  }
  ASSERT_TRUE(flag.SetChecked(false));
  EXPECT_EQ(Text(source.Cell(2, 4)), "0");
  ASSERT_TRUE(flag.SetChecked(true));
  EXPECT_EQ(Text(source.Cell(2, 4)), "1");

  // Checked text "Y": the column that ignores case takes "y"; the one that respects it not.
  flag.checkedText = "Y";
  flag.uncheckedText = "N";
  source.Cell(0, 4).SetCHAR(WString("y"));
  source.MoveTo(0);
  EXPECT_TRUE(flag.GetChecked());
  WDataTargetBoolCell mark(nullptr);
  mark.checkedText = "Y";
  mark.SetDataSource(&source);
  mark.SetDataColumns(WString("Mark"));
  EXPECT_FALSE(mark.GetChecked());  // "y"
  source.MoveTo(1);
  EXPECT_TRUE(mark.GetChecked());  // "Y"
  source.MoveTo(2);
  EXPECT_FALSE(mark.GetChecked());  // "0": any other content is unchecked

  // Without a source: unchecked, and no write.
  WDataTargetBoolCell alone(nullptr);
  alone.SetDataColumns(WString("Flag"));
  EXPECT_FALSE(alone.GetChecked());
  EXPECT_FALSE(alone.SetChecked(true));
}

TEST(DataTarget, ColumnTargetResolvesTwoTextsAndBindsItsTwoDataColumns) {
  TableSource source;
  FillTable(source);
  WDataTargetColumn list(nullptr);
  EXPECT_EQ(list.GetTargetType(), 2);
  EXPECT_EQ(list.mode, 1);
  EXPECT_EQ(list.firstRow, 1u);
  EXPECT_EQ(list.lastRow, 4294967295u);
  EXPECT_TRUE(list.trackRow);
  EXPECT_EQ(list.fillSource, nullptr);
  list.SetDataSource(&source);
  EXPECT_EQ(source.FindTarget(&list)->targetType, 2);
  list.SetDataColumns(WString("'First Name' Id"));
  list.SetDataFillColumns(WString("Total"));
  list.SetDataFirstRow(2);
  list.SetDataLastRow(5);
  ASSERT_TRUE(list.BindToSource(&source));
  int count = 0;
  for (auto* b = reinterpret_cast<const WDataSource::WBindEntry*>(source.Bindings().first); b;
       b = b->next, ++count) {
    EXPECT_EQ(b->target, &list);
    EXPECT_EQ(b->firstRow, 2u);
    EXPECT_EQ(b->lastRow, 5u);
    // The shown text as text; the item value as the unsigned number the owner reads.
    EXPECT_EQ(b->column, count == 0 ? 2 : 1);
    EXPECT_EQ(b->type, count == 0 ? 1 : -18);
    EXPECT_NE(WDVFactory::Allocate(b->type, nullptr, nullptr), nullptr);
  }
  EXPECT_EQ(count, 2);
  source.MoveTo(1);
  WDataValue shown, item, fill;
  ASSERT_TRUE(list.GetSourceValues(&shown, &item));
  EXPECT_EQ(Text(shown), "Bob");
  UDWORD id = 0;
  ASSERT_TRUE(item.GetULONG(id));
  EXPECT_EQ(id, 8u);
  ASSERT_TRUE(list.GetFillValues(&fill, nullptr));
  EXPECT_EQ(Text(fill), "0");

  // A new fill text is resolved at the next parse; mode 0 binds nothing but still resolves.
  list.SetDataFillColumns(WString("Flag"));
  list.SetMode(0);
  source.DataOpen();
  ASSERT_TRUE(list.BindToSource(&source));
  EXPECT_EQ(source.Bindings().first, nullptr);
  ASSERT_TRUE(list.GetFillValues(&fill, nullptr));
  EXPECT_EQ(Text(fill), "TRUE");
  list.SetDataColumns(WString("Total"));
  ASSERT_TRUE(list.ParseColumns());
  ASSERT_TRUE(list.GetSourceValues(&shown, nullptr));
  EXPECT_EQ(Text(shown), "0");
  list.SetDataTrackRow(false);
  list.SetDataFillSource(&source);
  EXPECT_FALSE(list.trackRow);
  EXPECT_EQ(list.fillSource, &source);
}

TEST(DataTarget, EveryOpenResolvesTheColumnTextsAgainstTheColumnsOfThatOpen) {
  TableSource source;
  Control owner("box", nullptr);
  owner.Handle(DataOpenEvent);
  WDataTargetCell cell(&owner);
  WDataTargetColumn list(&owner);
  cell.SetDataColumns(WString("Name"));
  list.SetDataColumns(WString("Name, Id"));
  list.SetDataFillColumns(WString("Total"));
  cell.SetDataSource(&source);
  list.SetDataSource(&source);
  auto shown = [](const WDataValue& value) {
    WString text;
    value.GetCHAR(text);
    return std::string(text.GetAnsiText() ? text.GetAnsiText() : "");
  };
  // The columns of each open; each column's value is its name in lower case.
  const struct {
    std::vector<const char*> columns;
    const char *name, *id, *total;
  } opens[] = {
      {{"Id"}, "", "id", ""},  // "Name" is missing at the first open ("": no such column)
      {{"Id", "Name"}, "name", "id", ""},
      {{"Name", "Total", "Id"}, "name", "id", "total"},
      {{"Total"}, "", "", "total"},
      {{"Id", "Total", "Name"}, "name", "id", "total"},
  };
  for (const auto& o : opens) {
    std::string where;
    std::vector<std::string> values;
    for (const char* column : o.columns) {
      source.AddColumn(column);
      where += std::string(column) + " ";
      values.push_back(column);
      for (char& c : values.back()) c = static_cast<char>(tolower(c));
    }
    std::vector<const char*> row;
    for (const std::string& value : values) row.push_back(value.c_str());
    source.AddRow(row);
    source.MoveTo(0);
    EXPECT_TRUE(source.DataOpen()) << where;
    EXPECT_EQ(shown(cell.GetSourceValue()), o.name) << where;
    ASSERT_TRUE(list.BindToSource(&source));
    WDataValue text, item, fill;
    ASSERT_TRUE(list.GetSourceValues(&text, &item));
    ASSERT_TRUE(list.GetFillValues(&fill, nullptr));
    EXPECT_EQ(shown(text), o.name) << where;
    EXPECT_EQ(shown(item), o.id) << where;
    EXPECT_EQ(shown(fill), o.total) << where;
    source.DataClose();
    source.Clear();
  }
  cell.SetDataSource(nullptr);
  list.SetDataSource(nullptr);
}

namespace {

// A text box as the library's controls bind one: a cell target and the four handlers.
class Box : public WEventGenerator {
 public:
  explicit Box(WDataSource* source, const char* column) : cell(this) {
    SetEventHandler(DataOpenEvent, this, W_EVENT_HANDLER(&Box::OnOpen));
    SetEventHandler(DataAvailableEvent, this, W_EVENT_HANDLER(&Box::OnAvailable));
    SetEventHandler(DataRequestEvent, this, W_EVENT_HANDLER(&Box::OnRequest));
    SetEventHandler(DataCloseEvent, this, W_EVENT_HANDLER(&Box::OnClose));
    cell.SetDataColumns(WString(column));
    cell.SetDataSource(source);
  }

  void Edit(const char* text) {
    shown = text;
    cell.SetDataChanged(true);
  }

  WDataTargetCell cell;
  std::string shown = "<empty>";

 private:
  WBool OnOpen(WObject*, WEventData* data) {
    auto* open = static_cast<WDataOpenEventData*>(data);
    WShort index = cell.GetIndex();
    if (index < 0) return false;
    open->dataSource->BindTarget(&cell, index, 1, 0, 0);
    shown = "";
    cell.SetDataChanged(false);
    return true;
  }
  WBool OnAvailable(WObject*, WEventData* data) {
    if (static_cast<WDataAvailableEventData*>(data)->flags & 1) shown = Text(cell.GetSourceValue());
    return true;
  }
  WBool OnRequest(WObject*, WEventData*) {
    WBool written = cell.SetSourceValue(WDataValue(WString(shown.c_str())));
    cell.SetDataChanged(false);
    return written;
  }
  WBool OnClose(WObject*, WEventData*) {
    shown = "<empty>";
    return true;
  }
};

}  // namespace

TEST(DataTarget, BoundControlsFollowOneWholeCycle) {
  TableSource source;
  FillTable(source);
  Box name(&source, "'first name'"), total(&source, "3"), broken(&source, "Nope");
  EXPECT_FALSE(source.DataOpen());  // the box bound to no column refuses
  broken.cell.SetDataSource(nullptr);
  ASSERT_TRUE(source.DataOpen());
  source.MoveTo(1);
  ASSERT_TRUE(source.DataAvailable(1, 0, 1, -1, nullptr));
  EXPECT_EQ(name.shown, "Bob");
  EXPECT_EQ(total.shown, "0");

  name.Edit("Robert");
  EXPECT_TRUE(source.GetRowChanged());
  ASSERT_TRUE(source.DataRequest(1, 0));
  EXPECT_EQ(source.writes, (std::vector<int>{2}));  // only the edited box wrote
  EXPECT_EQ(Text(source.Cell(1, 2)), "Robert");
  EXPECT_FALSE(name.cell.GetDataChanged());

  ASSERT_TRUE(source.DataClose());
  EXPECT_EQ(name.shown, "<empty>");
  EXPECT_EQ(total.shown, "<empty>");
}
