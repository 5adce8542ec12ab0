// A long walk of moves of every kind over a small result, at several rowset sizes, bind
// policies and cursor kinds: after every move each column is read as its own type, as text and
// as the column default, twice and out of order, and compared with what a raw connection reads
// for that row; the current row's number and the bound list box and text box follow.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <vexmol/wlistbox.hpp>
#include <vexmol/wtextbox.hpp>
#include <vexmol/wwindow.hpp>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "odbctest.hpp"

using odbctest::Database;

namespace {

enum { kNext = 1, kFirst = 2, kLast = 3, kPrior = 4, kAbsolute = 5, kRelative = 6 };
const int kRows = 7;
const int kColumns = 5;
// The columns and the C type a raw connection reads each as (its own type).
const char* const kNames[kColumns] = {"id", "num", "note", "price", "tag"};
const short kRawTypes[kColumns] = {-16, 1, 1, 8, 1};
const bool kNumeric[kColumns] = {true, false, false, true, false};

// Row k's long text: k's letter repeated, longer than a driver's first buffer on some rows.
std::string Note(int k) {
  size_t length = k == 3 ? 300 : k == 5 ? 5000 : k == 6 ? 0 : 4 + k;
  return std::string(length, static_cast<char>('a' + k)) + std::to_string(k);
}

struct Setting {
  WQueryCursorType cursor;
  WULong rowset;
  WQueryBindPolicy policy;
};

class Walk : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    db.reset(new Database(GetParam()));
    std::string why;
    if (!db->Available(&why)) GTEST_SKIP() << why;
    table = db->Table("walk");
    std::vector<std::string> sql = {
        "DROP TABLE IF EXISTS " + table,
        "CREATE TABLE " + table +
            " (id INTEGER, num VARCHAR(10), note TEXT, price FLOAT, tag VARCHAR(12))"};
    for (int k = 1; k <= kRows; ++k)
      sql.push_back("INSERT INTO " + table + " VALUES (" + std::to_string(k) + ", '" +
                    std::to_string(111 * k) + "', '" + Note(k) + "', " + std::to_string(k) +
                    ".5, " + (k % 3 == 0 ? std::string("NULL") : "'t" + std::to_string(k) + "'") +
                    ")");
    ASSERT_TRUE(db->Run(sql));
    select = "SELECT id, num, note, price, tag FROM " + table + " ORDER BY id";
    raw = db->Rows(select, std::vector<short>(kRawTypes, kRawTypes + kColumns));
    rawText = db->Rows(select, std::vector<short>(kColumns, 1));
    ASSERT_EQ(raw.size(), static_cast<size_t>(kRows));
    ASSERT_EQ(rawText.size(), static_cast<size_t>(kRows));
    ASSERT_TRUE(odbctest::Connect(t, *db));
    ASSERT_TRUE(q.SetTransactionObject(&t));
    ASSERT_TRUE(parent.Create(nullptr, WRect(RECT{30, 30, 430, 330}), "walk",
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0));
    ASSERT_TRUE(text.Create(&parent, WRect(RECT{170, 10, 390, 34}), ""));
    ASSERT_TRUE(list.Create(&parent, WRect(RECT{10, 10, 160, 200}), nullptr));
    ASSERT_TRUE(text.SetDataSource(&q) && text.SetDataColumns("note"));
    ASSERT_TRUE(list.SetDataSource(&q) && list.SetDataColumns("tag"));
    ASSERT_TRUE(list.SetDataTrackRow(true));
  }
  void TearDown() override {
    text.SetDataSource(nullptr);
    list.SetDataSource(nullptr);
  }

  bool Open(const Setting& r) {
    q.Close();
    return q.SetCursorType(r.cursor) && q.SetRowsetSize(r.rowset) && q.SetBindPolicy(r.policy) &&
           q.SetSQL(WString(select.c_str())) && q.Open();
  }
  // Fills the list box with every row (a scrollable cursor walks them once), each item
  // carrying its row's number; the query is then before its first row again.
  void Fill() {
    for (WULong row = 1; q.Move(0, false, kNext); ++row) {
      ASSERT_EQ(q.GetCurrentRow(), row);
      q.DataAvailable(row, 0, row == 1 ? 3 : 1, -1, nullptr);
    }
    q.DataAvailable(0, 0, 4, -1, nullptr);
    ASSERT_EQ(list.GetCount(), kRows);
    ASSERT_FALSE(q.Move(0, false, kAbsolute));
  }

  // One read of column c of row k (1-based) as `type`, against the raw reads.
  void CheckRead(int c, int k, WNativeDataType type, const std::string& at) {
    WDataValue value = q.GetValue(static_cast<WShort>(c + 1), type);
    std::string where = at + " column " + kNames[c] + " as " + std::to_string(type);
    const std::string& expected = type == 1 ? rawText[k - 1][c] : raw[k - 1][c];
    EXPECT_EQ(value.GetStatus(), 0UL) << where;
    if (expected == "<null>") {
      EXPECT_EQ(value.GetType(), 0) << where;
      return;
    }
    ASSERT_NE(value.GetType(), 0) << where;
    WString got;
    ASSERT_TRUE(value.GetCHAR(got)) << where;
    std::string shown = got.GetAnsiText() ? got.GetAnsiText() : "";
    if (kNumeric[c]) {
      EXPECT_EQ(strtod(shown.c_str(), nullptr), strtod(expected.c_str(), nullptr))
          << where << ": " << shown << " for " << expected;
    } else {
      EXPECT_EQ(shown.size(), expected.size()) << where;
      EXPECT_TRUE(shown == expected) << where << ": " << shown.substr(0, 40);
    }
    // The column's own type and the column default answer the column's own kind.
    if (type == 99 || type == own[c]) EXPECT_EQ(value.GetType(), ownKind[c]) << where;
  }

  // Every column read as its own type, as text and as the column default, in a shuffled
  // order, twice; the numeric text read as a number between them.
  void CheckRow(int k, std::mt19937& random, const std::string& at) {
    struct Read {
      int column;
      WNativeDataType type;
    };
    std::vector<Read> reads;
    for (int c = 0; c < kColumns; ++c)
      for (WNativeDataType type : {own[c], static_cast<WNativeDataType>(1), 99})
        reads.push_back({c, type});
    for (int pass = 0; pass < 2; ++pass) {
      std::shuffle(reads.begin(), reads.end(), random);
      for (const Read& r : reads) CheckRead(r.column, k, r.type, at);
      WDataValue number = q.GetValue(2, -16);
      SDWORD n = 0;
      EXPECT_TRUE(number.GetSLONG(n)) << at;
      EXPECT_EQ(n, 111 * k) << at << " num as a number";
    }
  }

  std::string Shown() const {
    WString shown = text.GetText();
    return shown.GetAnsiText() ? shown.GetAnsiText() : "";
  }

  std::unique_ptr<Database> db;
  std::string table, select;
  std::vector<std::vector<std::string>> raw, rawText;
  WNativeDataType own[kColumns] = {};
  WNativeDataType ownKind[kColumns] = {};
  WTransaction t;
  WQuery q;
  WWindow parent;
  WTextBox text;
  WListBox list;
};

// A move of the walk and where it leaves the cursor: 0 before the first row, kRows + 1 after
// the last.
struct Step {
  int type;
  long n;
};

int Landing(int at, const Step& m) {
  int after = kRows + 1;
  switch (m.type) {
    case kNext:
      return at >= after ? after : at + 1;
    case kPrior:
      return at <= 0 ? 0 : at - 1;
    case kFirst:
      return 1;
    case kLast:
      return kRows;
    case kAbsolute:
      if (m.n == 0) return 0;
      if (m.n > 0) return m.n > kRows ? after : static_cast<int>(m.n);
      return kRows + 1 + m.n < 1 ? 0 : static_cast<int>(kRows + 1 + m.n);
    default: {
      long to = at + m.n;
      return to < 1 ? 0 : to > kRows ? after : static_cast<int>(to);
    }
  }
}

// The walk's moves: a fixed beginning (forward past the end and back, onto the current row,
// past the start), then a fixed-seed mix of every kind.
std::vector<Step> Moves(bool scrollable, std::mt19937& random) {
  std::vector<Step> moves;
  if (!scrollable) {
    for (int i = 0; i < kRows + 2; ++i) moves.push_back({kNext, 0});
    return moves;
  }
  for (int i = 0; i < kRows + 1; ++i) moves.push_back({kNext, 0});
  for (int i = 0; i < kRows + 1; ++i) moves.push_back({kPrior, 0});
  const Step start[] = {
      {kFirst, 0}, {kFirst, 0}, {kNext, 0},     {kAbsolute, 2},  {kRelative, 0}, {kLast, 0},
      {kLast, 0},  {kPrior, 0}, {kAbsolute, 6}, {kRelative, -4}, {kRelative, 5}, {kAbsolute, -7},
      {kPrior, 0}, {kNext, 0},  {kLast, 0},     {kNext, 0},      {kNext, 0},     {kPrior, 0}};
  moves.insert(moves.end(), std::begin(start), std::end(start));
  int at = 0;
  for (const Step& m : moves) at = Landing(at, m);
  std::uniform_int_distribution<int> kind(0, 99), offset(-9, 9), around(-5, 5);
  while (moves.size() < 250) {
    int pick = kind(random);
    Step m = {kNext, 0};
    if (pick < 25) {
      m = {kNext, 0};
    } else if (pick < 45) {
      m = {kPrior, 0};
    } else if (pick < 52) {
      m = {kFirst, 0};
    } else if (pick < 59) {
      m = {kLast, 0};
    } else if (pick < 74) {
      m = {kAbsolute, offset(random)};
    } else if (pick < 90) {
      // Relative moves start on a row.
      if (at < 1 || at > kRows) continue;
      m = {kRelative, around(random)};
    } else {
      // Onto the row that is current.
      if (at < 1 || at > kRows) continue;
      int how = kind(random) % 3;
      m = how == 0 ? Step{kAbsolute, at} : how == 1 ? Step{kRelative, 0} : Step{kAbsolute, at - 8};
    }
    at = Landing(at, m);
    moves.push_back(m);
  }
  return moves;
}

}  // namespace

TEST_P(Walk, EveryReadOfEveryRowAnswersWhatTheDatabaseHolds) {
  std::vector<Setting> runs;
  for (WQueryCursorType cursor : {3, 0})
    for (WULong rowset : {1UL, 3UL, 10UL})
      for (WQueryBindPolicy policy : {0, 2}) runs.push_back({cursor, rowset, policy});
  for (const Setting& r : runs) {
    std::string where = "cursor " + std::to_string(r.cursor) + " rowset " +
                        std::to_string(r.rowset) + " policy " + std::to_string(r.policy);
    bool scrollable = r.cursor != 0;
    ASSERT_TRUE(Open(r)) << where;
    for (int c = 0; c < kColumns; ++c) {
      own[c] = q.GetColumn(static_cast<WShort>(c + 1)).GetNativeType();
      ownKind[c] = own[c] == -16 || own[c] == 4 ? -16 : own[c] == 8 ? 8 : 1;
    }
    // A forward-only result cannot be listed and then walked: its list box stays empty.
    if (scrollable) {
      ASSERT_NO_FATAL_FAILURE(Fill()) << where;
    }
    std::mt19937 random(20261227);
    std::vector<Step> moves = Moves(scrollable, random);
    int at = 0;
    // The row count is known once a walk forward went past the last row (the list box's fill
    // did so); before that a row reached from the end may have no number where the driver
    // numbers no rows.
    bool counted = scrollable;
    for (size_t i = 0; i < moves.size(); ++i) {
      const Step& m = moves[i];
      int to = Landing(at, m);
      std::string step = where + " move " + std::to_string(i) + " (" + std::to_string(m.type) +
                         " " + std::to_string(m.n) + ") from " + std::to_string(at);
      bool onRow = to >= 1 && to <= kRows;
      ASSERT_EQ(q.Move(m.n, true, m.type), onRow) << step;
      if (m.type == kNext && at == kRows) counted = true;
      at = to;
      if (!onRow) {
        EXPECT_EQ(at == 0 ? q.GetBOF() : q.GetEOF(), true) << step;
        continue;
      }
      EXPECT_FALSE(q.GetBOF()) << step;
      EXPECT_FALSE(q.GetEOF()) << step;
      WULong row = q.GetCurrentRow();
      if (counted || db->IsPg() || row != 0) EXPECT_EQ(row, static_cast<WULong>(at)) << step;
      EXPECT_EQ(Shown(), Note(at)) << step << " text box";
      if (scrollable) EXPECT_EQ(list.GetSelected(), at - 1) << step << " list box";
      ASSERT_NO_FATAL_FAILURE(CheckRow(at, random, step));
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_TRUE(q.Close()) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, Walk, ::testing::Values("sqlite", "pg"));
