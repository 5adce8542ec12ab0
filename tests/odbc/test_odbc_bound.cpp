// Controls bound to a query: a text box shows the current row's long text, and a list box
// filled with the rows selects the current row as the query moves and moves the query when
// the user selects; both find their columns again when the query opens with other columns.
#include <gtest/gtest.h>
#include <vexmol/wlistbox.hpp>
#include <vexmol/wtextbox.hpp>
#include <vexmol/wwindow.hpp>

#include <string>
#include <vector>

#include "odbctest.hpp"

using odbctest::Database;

namespace {

enum { kNext = 1, kFirst = 2, kLast = 3, kPrior = 4, kAbsolute = 5, kRelative = 6 };
const int kListID = 2001;

// Row k's text: k's letter repeated to the row's length, then its number.
std::string RowText(int k, size_t length) {
  return std::string(length, static_cast<char>('a' + k)) + std::to_string(k);
}

class BoundControls : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    db.reset(new Database(GetParam()));
    std::string why;
    if (!db->Available(&why)) GTEST_SKIP() << why;
    table = db->Table("people");
    std::vector<std::string> sql = {"DROP TABLE IF EXISTS " + table,
                                    "CREATE TABLE " + table + " (k INTEGER, note TEXT)"};
    for (int k = 1; k <= kRows; ++k)
      sql.push_back("INSERT INTO " + table + " VALUES (" + std::to_string(k) + ", '" +
                    RowText(k, lengths[k - 1]) + "')");
    ASSERT_TRUE(db->Run(sql));
    ASSERT_TRUE(odbctest::Connect(t, *db));
    ASSERT_TRUE(q.SetTransactionObject(&t));
    ASSERT_TRUE(parent.Create(nullptr, WRect(RECT{30, 30, 430, 330}), "bound",
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0));
    ASSERT_TRUE(text.Create(&parent, WRect(RECT{170, 10, 390, 34}), ""));
    list.SetWindowID(kListID);
    ASSERT_TRUE(list.Create(&parent, WRect(RECT{10, 10, 160, 200}), nullptr));
    ASSERT_TRUE(text.SetDataSource(&q) && text.SetDataColumns("note"));
    ASSERT_TRUE(list.SetDataSource(&q) && list.SetDataColumns("note"));
    ASSERT_TRUE(list.SetDataTrackRow(true));
  }
  void TearDown() override {
    text.SetDataSource(nullptr);
    list.SetDataSource(nullptr);
  }
  // Opens the query with the select list and fills the list box with every row, each record
  // carrying the row's number; the fill ends with a record of no row.
  void OpenAndFill(WULong rowset, const std::string& columns = "k, note") {
    q.Close();
    q.SetCursorType(3);
    q.SetRowsetSize(rowset);
    q.SetSQL(WString(("SELECT " + columns + " FROM " + table + " ORDER BY k").c_str()));
    ASSERT_TRUE(q.Open());
    for (WULong row = 1; q.Move(0, false, kNext); ++row) {
      ASSERT_EQ(q.GetCurrentRow(), row);
      q.DataAvailable(q.GetCurrentRow(), 0, row == 1 ? 3 : 1, -1, nullptr);
    }
    q.DataAvailable(0, 0, 4, -1, nullptr);
  }
  static std::string Shown(const WWindow& box) {
    WString shown = box.GetText();
    return shown.GetAnsiText() ? shown.GetAnsiText() : "";
  }
  std::string Shown() const { return Shown(text); }
  // What a user's selection of an item tells the list box.
  void UserSelects(WInt index) {
    SendMessageA(list.GetHandle(), LB_SETCURSEL, index, 0);
    SendMessageA(parent.GetHandle(), WM_COMMAND, MAKEWPARAM(kListID, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list.GetHandle()));
  }
  static constexpr int kRows = 6;
  // Texts of TEXT (long data) columns, some longer than a driver's default buffer.
  const size_t lengths[kRows] = {5, 300, 5000, 70000, 1, 9000};
  std::unique_ptr<Database> db;
  std::string table;
  WTransaction t;
  WQuery q;
  WWindow parent;
  WTextBox text;
  WListBox list;
};

}  // namespace

TEST_P(BoundControls, ListBoxFollowsTheCurrentRowAndTextBoxShowsItsLongText) {
  for (WULong rowset : {1UL, 3UL}) {
    std::string where = "rowset " + std::to_string(rowset);
    OpenAndFill(rowset);
    ASSERT_EQ(list.GetCount(), kRows) << where;
    for (int k = 1; k <= kRows; ++k) {
      WString item = list.GetText(k - 1);
      EXPECT_EQ(std::string(item.GetAnsiText() ? item.GetAnsiText() : ""),
                RowText(k, lengths[k - 1]))
          << where << " item " << k;
    }
    // Each move selects the item of the row it made current.
    struct Step {
      int type;
      long n;
      int row;
    } steps[] = {{kFirst, 0, 1},    {kNext, 0, 2},      {kNext, 0, 3},      {kNext, 0, 4},
                 {kPrior, 0, 3},    {kLast, 0, 6},      {kPrior, 0, 5},     {kAbsolute, 2, 2},
                 {kRelative, 3, 5}, {kRelative, -4, 1}, {kAbsolute, -2, 5}, {kNext, 0, 6}};
    for (const Step& s : steps) {
      std::string at = where + " move " + std::to_string(s.type) + " " + std::to_string(s.n);
      ASSERT_TRUE(q.Move(s.n, true, s.type)) << at;
      EXPECT_EQ(q.GetCurrentRow(), static_cast<WULong>(s.row)) << at;
      EXPECT_EQ(list.GetSelected(), s.row - 1) << at;
      EXPECT_EQ(Shown(), RowText(s.row, lengths[s.row - 1])) << at;
    }
    // The user's selection moves the query there; the controls show that row.
    UserSelects(3);
    EXPECT_EQ(q.GetCurrentRow(), 4UL) << where;
    EXPECT_EQ(list.GetSelected(), 3) << where;
    EXPECT_EQ(Shown(), RowText(4, lengths[3])) << where;
    q.Close();
    EXPECT_EQ(list.GetCount(), 0) << where;
  }
}

TEST_P(BoundControls, ControlsFindTheirColumnsAgainWhenTheQueryOpensWithOtherColumns) {
  // The fixture's text box and list box show "note"; this text box shows "k".
  WTextBox key;
  ASSERT_TRUE(key.Create(&parent, WRect(RECT{170, 40, 390, 64}), ""));
  ASSERT_TRUE(key.SetDataSource(&q) && key.SetDataColumns("k"));
  const std::string note = RowText(1, lengths[0]);
  const struct {
    const char* columns;
    bool hasNote, hasKey;
  } opens[] = {
      {"note", true, false},  // "k" is missing at the first open
      {"k, note", true, true}, {"note, k", true, true}, {"k", false, true}, {"note, k", true, true},
  };
  for (const auto& o : opens) {
    OpenAndFill(1, o.columns);
    ASSERT_TRUE(q.Move(0, true, kFirst)) << o.columns;
    EXPECT_EQ(Shown(), o.hasNote ? note : "") << o.columns;
    EXPECT_EQ(Shown(key), o.hasKey ? "1" : "") << o.columns;
    ASSERT_EQ(list.GetCount(), kRows) << o.columns;
    WString item = list.GetText(0);
    EXPECT_EQ(std::string(item.GetAnsiText() ? item.GetAnsiText() : ""), o.hasNote ? note : "")
        << o.columns;
  }
  q.Close();
  key.SetDataSource(nullptr);
}

TEST_P(BoundControls, OnlyAnEditMarksTheQuerysRowChangedAndTheNextMoveClearsIt) {
  OpenAndFill(1);
  for (int type : {kFirst, kNext, kLast, kPrior}) {
    ASSERT_TRUE(q.Move(0, true, type)) << type;
    EXPECT_FALSE(q.GetRowChanged()) << "move " << type;
    SendMessageA(text.GetHandle(), WM_CHAR, 'x', 0);
    EXPECT_TRUE(q.GetRowChanged()) << "edit after move " << type;
  }
  q.Close();
}

INSTANTIATE_TEST_SUITE_P(Databases, BoundControls, ::testing::Values("sqlite", "pg"));
