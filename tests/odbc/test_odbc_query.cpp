#include <gtest/gtest.h>
#include <string.h>

#include "odbctest.hpp"

using odbctest::Cell;
using odbctest::Database;

namespace {

enum { kNext = 1, kFirst = 2, kLast = 3, kPrior = 4, kAbsolute = 5, kRelative = 6, kBookmark = 8 };
const int kRows = 25;

// 25 rows: id 1..25, name "n<id>", note NULL on every fifth row, small = -id *
// 1000.
std::string MakeItems(const Database& db) {
  std::string table = db.Table("items");
  std::vector<std::string> sql = {
      "DROP TABLE IF EXISTS " + table,
      "CREATE TABLE " + table +
          " (id INTEGER, name VARCHAR(10), note VARCHAR(10), small SMALLINT, "
          "price FLOAT)"};
  for (int i = 1; i <= kRows; ++i) {
    char row[200];
    snprintf(row, sizeof(row), "INSERT INTO %s VALUES (%d, 'n%d', %s, %d, %d.5)", table.c_str(), i,
             i, i % 5 == 0 ? "NULL" : "'note'", -i * 1000, i);
    sql.push_back(row);
  }
  EXPECT_TRUE(db.Run(sql));
  return table;
}

class Query : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    db.reset(new Database(GetParam()));
    std::string why;
    if (!db->Available(&why)) GTEST_SKIP() << why;
    table = MakeItems(*db);
    ASSERT_TRUE(odbctest::Connect(t, *db));
    ASSERT_TRUE(q.SetTransactionObject(&t));
  }
  std::string Sql(const std::string& tail) {
    return "SELECT id, name, note, small, price FROM " + table + tail;
  }
  bool OpenItems(WULong rowset = 1, WQueryBindPolicy policy = 0) {
    q.SetRowsetSize(rowset);
    q.SetBindPolicy(policy);
    q.SetSQL(WString(Sql(" ORDER BY id").c_str()));
    return q.Open();
  }
  std::unique_ptr<Database> db;
  std::string table;
  WTransaction t;
  WQuery q;
};

}  // namespace

TEST(QueryFrontEnd, DetachedDefaults) {
  WQuery q;
  EXPECT_TRUE(q.GetEOF());
  EXPECT_FALSE(q.GetBOF());
  EXPECT_EQ(q.GetRowsetSize(), 1UL);
  EXPECT_EQ(q.GetBindPolicy(), 2);
  EXPECT_EQ(q.GetColumnIndex(WString("x")), -1);
  EXPECT_EQ(q.GetColumnCount(), 0);
  EXPECT_EQ(q.GetHandle(), 0UL);
  EXPECT_FALSE(q.Open());
  EXPECT_FALSE(q.Move(0, true, kNext));
  EXPECT_FALSE(q.SetValue(1, WDataValue(WString("x"))));
  EXPECT_EQ(q.GetValue(1, 99).GetType(), 0);
  EXPECT_EQ(q.GetColumn(1).GetIndex(), -1);
  WBool ok = true;
  EXPECT_EQ(q.GetNumericOption(9, &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(q.SetTransactionObject(nullptr));
}

TEST(QueryFrontEnd, DriverQueryByDBMSName) {
  struct Named : WTransaction {
    const char* name;
    WString GetDBMSName() const override { return WString(name); }
  };
  struct Case {
    const char* name;
    bool attached;
  } cases[] = {{"odbc32", true}, {"Odbc", true}, {"Other", false}};
  for (const Case& c : cases) {
    Named t;
    t.name = c.name;
    WQuery q;
    EXPECT_EQ(q.SetTransactionObject(&t), c.attached) << c.name;
    EXPECT_EQ(q.GetTransactionObject(), c.attached ? &t : nullptr) << c.name;
    EXPECT_EQ(q.GetBindPolicy(), c.attached ? 1 : 2) << c.name;
  }
}

TEST_P(Query, ClosedQueryAnswersDefaultsAndCloseIsQuiet) {
  odbctest::Recorder target(&q, "name");
  EXPECT_EQ(q.GetValue(1, 99).GetType(), 0);
  EXPECT_TRUE(q.Close());  // not open: no DataClose
  EXPECT_EQ(target.closes, 0);
  EXPECT_FALSE(q.Execute(WString("")));
  EXPECT_FALSE(q.SetValue(1, WDataValue(1L)));
}

TEST_P(Query, EveryMoveKindAndReadAtRowsetsOneThreeAndTen) {
  // The current id after each move (0: the move fails) and the flags after it, the same at
  // every rowset size on both drivers: moves inside a rowset position, others fetch. Bound
  // (policy 0) and unbound (policy 2, read with SQLGetData) columns read the current row.
  struct Step {
    int type;
    long n;
    int id;
    bool bof, eof;
    // Counted from the end before the walk found the number of rows: a driver that gives no
    // row numbers (SQLite's) leaves the current row's number unknown (0).
    bool unnumbered;
  } steps[] = {
      {kNext, 0, 1, false, false, false},
      {kNext, 0, 2, false, false, false},
      {kAbsolute, 5, 5, false, false, false},
      {kRelative, 3, 8, false, false, false},
      {kRelative, -2, 6, false, false, false},
      {kPrior, 0, 5, false, false, false},
      {kFirst, 0, 1, false, false, false},
      // Last is the last row, and prior from there the one before.
      {kLast, 0, 25, false, false, true},
      {kPrior, 0, 24, false, false, true},
      {kPrior, 0, 23, false, false, true},
      {kPrior, 0, 22, false, false, true},
      {kAbsolute, 12, 12, false, false, false},
      {kNext, 0, 13, false, false, false},
      {kRelative, 1, 14, false, false, false},
      {kRelative, -1, 13, false, false, false},
      {kRelative, 0, 13, false, false, false},
      {kRelative, 4, 17, false, false, false},
      {kRelative, -9, 8, false, false, false},
      {kFirst, 0, 1, false, false, false},
      {kPrior, 0, 0, true, false, false},
      {kNext, 0, 1, false, false, false},
      {kAbsolute, 0, 0, true, false, false},
      {kAbsolute, 26, 0, false, true, false},
      {kRelative, 0, 0, true, true, false},
      {kAbsolute, -3, 23, false, false, true},
      {kPrior, 0, 22, false, false, true},
      {kNext, 0, 23, false, false, true},
      {kAbsolute, 3, 3, false, false, false},
  };
  struct Run {
    WQueryCursorType cursor;
    WULong rowset;
    WQueryBindPolicy policy;
  };
  std::vector<Run> runs;
  std::vector<WQueryCursorType> cursors = {2};
  // PostgreSQL runs the moves with a keyset-driven cursor (1) too.
  if (db->IsPg()) cursors.push_back(1);
  for (WQueryCursorType cursor : cursors)
    for (WULong rowset : {1UL, 3UL, 10UL})
      for (WQueryBindPolicy policy : {0, 2}) runs.push_back({cursor, rowset, policy});
  std::string other = db->Table("other");
  ASSERT_TRUE(db->Run(
      {"DROP TABLE IF EXISTS " + other, "CREATE TABLE " + other + " (k INTEGER, v VARCHAR(20))"}));
  int statement = 0;
  for (const Run& r : runs) {
    std::string where = "cursor " + std::to_string(r.cursor) + " rowset " +
                        std::to_string(r.rowset) + " policy " + std::to_string(r.policy);
    q.Close();
    ASSERT_TRUE(q.SetCursorType(r.cursor)) << where;
    // Statements of other shapes run through the same query first: nothing of them may
    // reach the next result.
    for (int k = 0; k < 3; ++k, ++statement)
      ASSERT_TRUE(
          q.Execute(WString(("INSERT INTO " + other + " VALUES (" + std::to_string(statement) +
                             ", 'text " + std::to_string(statement) + "')")
                                .c_str())))
          << where;
    q.SetRowsetSize(r.rowset == 10 ? 4 : 7);
    q.SetBindPolicy(0);
    q.SetSQL(WString(("SELECT v, k FROM " + other + " ORDER BY k").c_str()));
    ASSERT_TRUE(q.Open()) << where;
    ASSERT_TRUE(q.Move(0, false, kNext)) << where;
    EXPECT_EQ(Cell(q, 1), "text 0") << where;
    ASSERT_TRUE(OpenItems(r.rowset, r.policy)) << where;
    if (r.cursor == 1) EXPECT_EQ(q.GetCursorType(), 1);
    EXPECT_TRUE(q.GetBOF());
    EXPECT_FALSE(q.GetEOF());
    int i = 0;
    for (const Step& s : steps) {
      std::string at = where + " step " + std::to_string(i++);
      EXPECT_EQ(q.Move(s.n, false, s.type), s.id != 0) << at;
      // The current row's number (PostgreSQL's driver numbers every row).
      EXPECT_EQ(q.GetCurrentRow(), s.unnumbered && !db->IsPg() ? 0UL : s.id) << at;
      if (s.id) {
        EXPECT_EQ(Cell(q, 1), std::to_string(s.id)) << at;
        EXPECT_EQ(Cell(q, 2), "n" + std::to_string(s.id)) << at;
        WDataValue note = q.GetValue(3, 99);
        EXPECT_EQ(odbctest::Text(note), s.id % 5 == 0 ? "<null>" : "note") << at;
        EXPECT_EQ(note.GetStatus(), 0UL) << at;
        EXPECT_EQ(Cell(q, 4), std::to_string(-s.id * 1000)) << at;
        EXPECT_EQ(q.GetRowsetStatus(1), 0UL) << at;
      }
      EXPECT_EQ(q.GetBOF(), s.bof) << at;
      EXPECT_EQ(q.GetEOF(), s.eof) << at;
    }
    // Walking forward visits every remaining row once and ends at EOF.
    int id = 3;
    while (q.Move(0, false, kNext)) {
      EXPECT_EQ(Cell(q, 2), "n" + std::to_string(++id)) << where;
      EXPECT_EQ(q.GetCurrentRow(), static_cast<WULong>(id)) << where;
    }
    EXPECT_EQ(q.GetCurrentRow(), 0UL) << where << " past the end";
    EXPECT_EQ(id, kRows) << where;
    EXPECT_TRUE(q.GetEOF()) << where;
    // Backward from the last row to the first, then off the start; the walk to the end told
    // the number of rows, so every row has its number.
    ASSERT_TRUE(q.Move(0, false, kLast)) << where;
    for (id = kRows; id >= 1; --id) {
      EXPECT_EQ(Cell(q, 2), "n" + std::to_string(id)) << where << " backward";
      EXPECT_EQ(q.GetCurrentRow(), static_cast<WULong>(id)) << where << " backward";
      EXPECT_EQ(Cell(q, 1), std::to_string(id)) << where << " backward";
      if (q.Move(0, false, kPrior) != (id > 1)) {
        ADD_FAILURE() << where << " backward from " << id;
        break;
      }
    }
    EXPECT_TRUE(q.GetBOF()) << where;
    EXPECT_TRUE(q.Close());
  }
}

TEST_P(Query, EarlierStatementsLeaveNothingToTheNext) {
  // Inserts, an update and a read at another rowset size run through one query; then a
  // bound read at rowset 4 reads every value.
  std::string other = db->Table("earlier");
  ASSERT_TRUE(db->Run(
      {"DROP TABLE IF EXISTS " + other, "CREATE TABLE " + other + " (k INTEGER, v VARCHAR(20))"}));
  struct Before {
    WULong rowset;
    bool select;
  } befores[] = {{1, false}, {4, false}, {10, true}, {3, true}};
  for (const Before& b : befores) {
    for (int k = 0; k < 3; ++k)
      ASSERT_TRUE(q.Execute(
          WString(("INSERT INTO " + other + " VALUES (" + std::to_string(k) + ", 'x')").c_str())));
    ASSERT_TRUE(q.Execute(WString(("UPDATE " + other + " SET v = 'y' WHERE k = 1").c_str())));
    if (b.select) {
      q.SetRowsetSize(b.rowset);
      q.SetBindPolicy(2);
      q.SetSQL(WString(("SELECT k, v FROM " + other).c_str()));
      ASSERT_TRUE(q.Open());
      ASSERT_TRUE(q.Move(0, false, kNext));
      EXPECT_EQ(Cell(q, 1), "0");
    }
    ASSERT_TRUE(OpenItems(4, 0));
    for (int id = 1; id <= 11; ++id) {
      ASSERT_TRUE(q.Move(0, false, kNext)) << id;
      EXPECT_EQ(Cell(q, 1), std::to_string(id)) << b.rowset << " row " << id;
      EXPECT_EQ(Cell(q, 2), "n" + std::to_string(id)) << b.rowset << " row " << id;
      EXPECT_EQ(Cell(q, 3), id % 5 == 0 ? "<null>" : "note") << b.rowset << " row " << id;
    }
    q.Close();
  }
}

TEST_P(Query, AForwardOnlyRowsetReadsEveryColumnOfEveryRow) {
  // A forward-only cursor cannot fetch a row alone: where the driver reads unbound columns
  // only on one row of a rowset (SQLite's), such rowsets are fetched row by row; PostgreSQL's
  // driver positions on any row. Bound and unbound columns read every row, at rowsets that
  // divide the rows and that do not.
  for (WULong rowset : {3UL, 5UL, 30UL}) {
    std::string where = "rowset " + std::to_string(rowset);
    q.Close();
    ASSERT_TRUE(q.SetCursorType(0)) << where;
    ASSERT_TRUE(OpenItems(rowset, 2)) << where;
    ASSERT_TRUE(q.BindColumn(3, 1, nullptr, 0, nullptr)) << where;
    int id = 0;
    while (q.Move(0, false, kNext)) {
      ++id;
      // Bound: read from the rowset's buffers, SQL NULL with status 0.
      WDataValue note = q.GetValue(3, 99);
      EXPECT_EQ(odbctest::Text(note), id % 5 == 0 ? "<null>" : "note") << where << " " << id;
      EXPECT_EQ(note.GetStatus(), 0UL) << where << " " << id;
      WDataValue name = q.GetValue(2, 99);
      EXPECT_EQ(odbctest::Text(name), "n" + std::to_string(id)) << where << " " << id;
      EXPECT_EQ(name.GetStatus(), 0UL) << where << " " << id;
      EXPECT_EQ(Cell(q, 1), std::to_string(id)) << where << " " << id;
      EXPECT_EQ(q.GetCurrentRow(), static_cast<WULong>(id)) << where;
      EXPECT_EQ(q.GetRowsetStatus(1), 0UL) << where;
    }
    EXPECT_EQ(id, kRows) << where;
    EXPECT_TRUE(q.GetEOF()) << where;
  }
}

TEST_P(Query, AColumnReadAgainAsAnotherTypeAnswersItsValue) {
  // The driver hands an unbound column out once a row: reads after the first, as any type and
  // in any order, answer the value the row holds.
  const struct {
    WULong rowset;
    WQueryBindPolicy policy;
  } cases[] = {{1, 1}, {3, 1}, {10, 1}, {1, 2}, {3, 2}};
  for (const auto& c : cases) {
    std::string where =
        "rowset " + std::to_string(c.rowset) + " policy " + std::to_string(c.policy);
    q.Close();
    ASSERT_TRUE(OpenItems(c.rowset, c.policy)) << where;
    for (int id : {1, 2, 4}) {
      ASSERT_TRUE(q.Move(id, false, kAbsolute)) << where;
      std::string at = where + " row " + std::to_string(id);
      const WNativeDataType types[] = {1, -16, 1, 99, 8, 1, -15};
      for (WNativeDataType type : types) {
        WDataValue small = q.GetValue(4, type);
        EXPECT_EQ(small.GetStatus(), 0UL) << at << " as " << type;
        SDWORD n = 0;
        EXPECT_TRUE(small.GetSLONG(n)) << at << " as " << type;
        EXPECT_EQ(n, -id * 1000) << at << " as " << type;
        EXPECT_EQ(Cell(q, 2), "n" + std::to_string(id)) << at;
      }
      EXPECT_EQ(odbctest::Text(q.GetValue(2, 1)), "n" + std::to_string(id)) << at;
      EXPECT_EQ(Cell(q, 1), std::to_string(id)) << at;
    }
  }
}

TEST_P(Query, RowsReachedFromTheEndHaveTheirNumbersAndValues) {
  // Five rows: walked forward past the end, then back to the start, every row has its number
  // and its values, bound (policy 0) or not (policy 2); a rowset that holds the whole result
  // numbers its rows from the first move on.
  for (WULong rowset : {1UL, 3UL, 10UL})
    for (WQueryBindPolicy policy : {0, 2}) {
      std::string where = "rowset " + std::to_string(rowset) + " policy " + std::to_string(policy);
      q.Close();
      q.SetRowsetSize(rowset);
      q.SetBindPolicy(policy);
      q.SetSQL(WString(Sql(" WHERE id <= 5 ORDER BY id").c_str()));
      ASSERT_TRUE(q.Open()) << where;
      if (rowset == 10) {
        ASSERT_TRUE(q.Move(0, false, kLast)) << where;
        EXPECT_EQ(q.GetCurrentRow(), 5UL) << where << " last";
        ASSERT_TRUE(q.Move(0, false, kPrior)) << where;
        EXPECT_EQ(q.GetCurrentRow(), 4UL) << where << " prior from the last";
        ASSERT_TRUE(q.Move(0, false, kFirst)) << where;
      }
      while (q.Move(0, false, kNext)) {
      }
      ASSERT_TRUE(q.GetEOF()) << where;
      for (int id = 5; id >= 1; --id) {
        std::string at = where + " row " + std::to_string(id);
        ASSERT_TRUE(q.Move(0, false, kPrior)) << at;
        EXPECT_EQ(q.GetCurrentRow(), static_cast<WULong>(id)) << at;
        WDataValue name = q.GetValue(2, 99);
        EXPECT_EQ(odbctest::Text(name), "n" + std::to_string(id)) << at;
        EXPECT_EQ(name.GetStatus(), 0UL) << at;
        EXPECT_EQ(Cell(q, 1), std::to_string(id)) << at;
      }
      EXPECT_FALSE(q.Move(0, false, kPrior)) << where;
      EXPECT_TRUE(q.GetBOF()) << where;
    }
}

TEST_P(Query, AMoveOntoTheCurrentRowKeepsItsValues) {
  // Moves that land on the row already current, inside a rowset of several rows: the row's
  // values, bound or not, long text among them, read as before the move.
  std::string texts = db->Table("texts");
  std::vector<std::string> sql = {
      "DROP TABLE IF EXISTS " + texts,
      "CREATE TABLE " + texts + " (id INTEGER, memo TEXT, v VARCHAR(8))"};
  for (int id = 1; id <= 7; ++id)
    sql.push_back("INSERT INTO " + texts + " VALUES (" + std::to_string(id) + ", 'memo " +
                  std::to_string(id) + "', 'v" + std::to_string(id) + "')");
  ASSERT_TRUE(db->Run(sql));
  const struct {
    int type;
    long n;
    int id;
  } steps[] = {{kFirst, 0, 1},    {kFirst, 0, 1},     {kAbsolute, 1, 1}, {kNext, 0, 2},
               {kAbsolute, 2, 2}, {kRelative, 0, 2},  {kLast, 0, 7},     {kLast, 0, 7},
               {kAbsolute, 7, 7}, {kAbsolute, -1, 7}, {kPrior, 0, 6},    {kAbsolute, 6, 6}};
  for (WULong rowset : {3UL, 10UL})
    for (WQueryBindPolicy policy : {0, 2}) {
      std::string where = "rowset " + std::to_string(rowset) + " policy " + std::to_string(policy);
      q.Close();
      q.SetRowsetSize(rowset);
      q.SetBindPolicy(policy);
      q.SetSQL(WString(("SELECT id, memo, v FROM " + texts + " ORDER BY id").c_str()));
      ASSERT_TRUE(q.Open()) << where;
      int i = 0;
      for (const auto& s : steps) {
        std::string at = where + " step " + std::to_string(i++);
        ASSERT_TRUE(q.Move(s.n, false, s.type)) << at;
        for (int pass = 0; pass < 2; ++pass) {
          WDataValue memo = q.GetValue(2, 99);
          EXPECT_EQ(odbctest::Text(memo), "memo " + std::to_string(s.id)) << at;
          EXPECT_EQ(memo.GetStatus(), 0UL) << at;
          EXPECT_EQ(Cell(q, 3), "v" + std::to_string(s.id)) << at;
          EXPECT_EQ(Cell(q, 1), std::to_string(s.id)) << at;
        }
      }
    }
}

TEST_P(Query, EventsAndTargetsAlongTheBoundRoad) {
  odbctest::Recorder target(&q, "name");
  odbctest::EventLog log;
  log.Watch(q, FetchDataEvent);
  log.Watch(q, MoveCursorEvent);
  ASSERT_TRUE(OpenItems(10, 0));
  EXPECT_EQ(target.opens, 0);
  ASSERT_EQ(q.GetColumnCount(),
            5);  // first column access: described, DataOpen sent
  EXPECT_EQ(target.opens, 1);
  EXPECT_EQ(q.GetColumnIndex(WString("NAME")), 2);
  EXPECT_EQ(q.GetColumnIndex(WString("4")), 4);
  EXPECT_EQ(q.GetColumnIndex(WString("9")), -1);
  EXPECT_EQ(q.GetColumn(WString("price")).GetIndex(), 5);

  ASSERT_TRUE(q.Move(0, true, kNext));  // a fetch
  EXPECT_EQ(log.events, (std::vector<WEventID>{FetchDataEvent, MoveCursorEvent}));
  EXPECT_EQ(log.senders[0], &q);
  ASSERT_TRUE(q.Move(3, true, kAbsolute));  // inside the rowset: only the cursor moves
  EXPECT_EQ(log.events.size(), 3u);
  EXPECT_EQ(log.events[2], MoveCursorEvent);
  EXPECT_EQ(target.values, (std::vector<std::string>{"n1", "n3"}));
  ASSERT_TRUE(q.Move(11, true, kAbsolute));  // outside: a fetch
  EXPECT_EQ(log.events.size(), 5u);
  EXPECT_EQ(target.values.back(), "n11");
  // Values handed out earlier keep what they were read with when the row moves.
  WDataValue before = q.GetValue(2, 99);
  ASSERT_TRUE(q.Move(0, true, kNext));
  EXPECT_EQ(odbctest::Text(before), "n11");
  EXPECT_EQ(target.values.back(), "n12");

  // A fetch past the end without notifying: events, EOF, no DataAvailable.
  ASSERT_TRUE(q.Move(21, false, kAbsolute));
  size_t seen = target.values.size();
  while (q.Fetch(0, false, kNext)) {
  }
  EXPECT_TRUE(q.GetEOF());
  EXPECT_EQ(target.values.size(), seen);
  EXPECT_EQ(log.events.back(), MoveCursorEvent);
  EXPECT_TRUE(q.Close());
  EXPECT_EQ(target.closes, 1);
  EXPECT_FALSE(q.GetOpened());
  EXPECT_EQ(q.GetColumnCount(), 0);
}

TEST_P(Query, ATextNamingNoColumnResolvesToNone) {
  // Only a whole number names a column by its number: a name no column has is not the
  // bookmark column 0.
  ASSERT_TRUE(OpenItems(1, 0));
  const struct {
    const char* text;
    int index;
  } cases[] = {{"zz", -1}, {"", -1},   {"2x", -1},  {"6", -1},  {"-1", -1},
               {" 1", -1}, {"-0", -1}, {"+2", -1},  {"2 ", -1}, {"\t3", -1},
               {"0", 0},   {"2", 2},   {"NAME", 2}, {"0x3", 3}, {"price", 5}};
  for (const auto& c : cases)
    EXPECT_EQ(q.GetColumnIndex(WString(c.text)), c.index) << "\"" << c.text << "\"";
  // A cell target naming no column binds to none and shows the null value.
  q.Close();
  odbctest::Recorder cell(&q, "zz");
  ASSERT_TRUE(q.Open());
  ASSERT_TRUE(q.Move(0, true, kNext));
  EXPECT_EQ(cell.target.GetIndex(), -1);
  EXPECT_EQ(cell.values, (std::vector<std::string>{"<null>"}));
}

TEST_P(Query, BindPolicies) {
  // Columns 2 and 5 of seven bound by the program before the first fetch.
  struct Case {
    WQueryBindPolicy policy;
    const char* bound;  // '1' bound, '0' read with SQLGetData; columns 1..7
  } cases[] = {{1, "1111100"}, {0, "1111111"}, {2, "0100100"}};
  for (const Case& c : cases) {
    q.SetBindPolicy(c.policy);
    q.SetRowsetSize(1);
    q.SetSQL(WString(
        ("SELECT id, id + 1, id + 2, id + 3, id + 4, id + 5, id + 6 FROM " + table + " ORDER BY id")
            .c_str()));
    ASSERT_TRUE(q.Open());
    ASSERT_TRUE(q.BindColumn(2, 99, nullptr, 0, nullptr));
    ASSERT_TRUE(q.BindColumn(5, 99, nullptr, 0, nullptr));
    ASSERT_TRUE(q.Move(0, false, kNext));
    ASSERT_TRUE(q.Move(0, false, kNext));
    for (int col = 1; col <= 7; ++col) {
      EXPECT_EQ(q.QueryColumnBinding(static_cast<WShort>(col), nullptr, nullptr, nullptr, nullptr),
                c.bound[col - 1] == '1')
          << "policy " << c.policy << " column " << col;
      EXPECT_EQ(Cell(q, col), std::to_string(2 + col - 1))
          << "policy " << c.policy << " column " << col;
    }
    EXPECT_TRUE(q.UnbindColumn(-1));
    for (int col = 1; col <= 7; ++col)
      EXPECT_FALSE(
          q.QueryColumnBinding(static_cast<WShort>(col), nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(q.Close());
  }
}

TEST_P(Query, BindingSizesAndLimits) {
  q.SetSQL(WString(
      ("SELECT id, name, CAST(name AS VARCHAR(100)) FROM " + table + " ORDER BY id").c_str()));
  q.SetRowsetSize(4);
  q.SetBindPolicy(2);
  ASSERT_TRUE(q.Open());
  ASSERT_TRUE(q.BindColumn(2, 0, nullptr, 0, nullptr));
  WNativeDataType type = 0;
  void* buffer = nullptr;
  WLong size = 0;
  WLong* lengths = nullptr;
  ASSERT_TRUE(q.QueryColumnBinding(2, &type, &buffer, &size, &lengths));
  EXPECT_EQ(type, 1);
  EXPECT_EQ(size,
            11);  // VARCHAR(10): display size + 1, for each of the four rows
  EXPECT_NE(buffer, nullptr);
  EXPECT_NE(lengths, nullptr);
  // A bind limit of 100 refuses an element of 101 bytes.
  ASSERT_TRUE(q.SetBindLimit(100));
  EXPECT_FALSE(q.BindColumn(3, 1, nullptr, 0, nullptr));
  EXPECT_FALSE(q.QueryColumnBinding(3, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(q.BindColumn(3, 1, nullptr, 50, nullptr));  // a smaller buffer fits
  // Raw bytes have no storage kind; the bookmark column is not a data column.
  EXPECT_FALSE(q.BindColumn(1, -2, nullptr, 0, nullptr));
  EXPECT_FALSE(q.QueryColumnBinding(1, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(q.BindColumn(6, 99, nullptr, 0, nullptr));
  EXPECT_FALSE(q.BindColumn(-1, 99, nullptr, 0, nullptr));
  ASSERT_TRUE(q.Move(0, false, kNext));
  ASSERT_TRUE(q.Move(0, false, kNext));
  // Unbound: read with SQLGetData on the current row of the rowset.
  EXPECT_EQ(Cell(q, 1), "2");
  // SQL_C_LONG, which has no storage kind of its own, binds as a signed 32-bit cell.
  ASSERT_TRUE(q.BindColumn(1, 4, nullptr, 0, nullptr));
  ASSERT_TRUE(q.QueryColumnBinding(1, &type, nullptr, &size, nullptr));
  EXPECT_EQ(type, -16);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(Cell(q, 2), "n2");
  EXPECT_EQ(Cell(q, 3), "n2");
}

TEST_P(Query, NarrowTypesUseWholeCells) {
  q.SetSQL(WString(Sql(" ORDER BY id").c_str()));
  q.SetRowsetSize(10);
  q.SetBindPolicy(2);
  ASSERT_TRUE(q.Open());
  // SQL_C_SHORT and SQL_C_TINYINT are bound as 32-bit cells the storage kinds
  // read.
  ASSERT_TRUE(q.BindColumn(4, 5, nullptr, 0, nullptr));
  ASSERT_TRUE(q.BindColumn(1, -6, nullptr, 0, nullptr));
  WNativeDataType type = 0;
  WLong size = 0;
  ASSERT_TRUE(q.QueryColumnBinding(4, &type, nullptr, &size, nullptr));
  EXPECT_EQ(type, -16);
  EXPECT_EQ(size, 4);
  for (int id = 1; id <= 12; ++id) {
    ASSERT_TRUE(q.Move(0, false, kNext));
    WDataValue small = q.GetValue(4, 99);
    SWORD s = 0;
    EXPECT_EQ(small.GetType(), -15);
    EXPECT_TRUE(small.GetSSHORT(s));
    EXPECT_EQ(s, -id * 1000) << id;
    SCHAR tiny = 0;
    EXPECT_TRUE(q.GetValue(1, 99).GetSTINYINT(tiny));
    EXPECT_EQ(tiny, id);
    // Unbound columns read with the types that have no kind of their own.
    SDWORD price = 0;
    WDataValue asLong = q.GetValue(5, 4);
    EXPECT_EQ(asLong.GetType(), -16);
    EXPECT_TRUE(asLong.GetSLONG(price));
    SDOUBLE d = 0;
    EXPECT_TRUE(q.GetValue(5, 8).GetDOUBLE(d));
    EXPECT_DOUBLE_EQ(d, id + 0.5);
  }
}

TEST_P(Query, UnsignedNarrowTypesReadBack) {
  // Values past the signed ranges of the narrow types: a cell read with the wrong width or
  // sign shows them wrong.
  std::string table = db->Table("unsigned");
  ASSERT_TRUE(
      db->Run({"DROP TABLE IF EXISTS " + table,
               "CREATE TABLE " + table + " (id INTEGER, u16 INTEGER, u8 INTEGER, b INTEGER)",
               "INSERT INTO " + table + " VALUES (1, 40000, 200, 1)",
               "INSERT INTO " + table + " VALUES (2, 65535, 255, 0)",
               "INSERT INTO " + table + " VALUES (3, 1, 0, 1)"}));
  const struct {
    UWORD u16;
    UCHAR u8;
    UCHAR bit;
  } rows[] = {{40000, 200, 1}, {65535, 255, 0}, {1, 0, 1}};
  const WNativeDataType types[] = {-17, -28, -7};  // SQL_C_USHORT, SQL_C_UTINYINT, SQL_C_BIT
  auto check = [&](int row, bool bound) {
    WDataValue u16 = q.GetValue(2, bound ? 99 : -17);
    WDataValue u8 = q.GetValue(3, bound ? 99 : -28);
    WDataValue bit = q.GetValue(4, bound ? 99 : -7);
    EXPECT_EQ(u16.GetType(), -17);
    EXPECT_EQ(u8.GetType(), -28);
    EXPECT_EQ(bit.GetType(), -7);
    UWORD a = 0;
    UCHAR b = 0, c = 0;
    EXPECT_TRUE(u16.GetUSHORT(a));
    EXPECT_TRUE(u8.GetUTINYINT(b));
    EXPECT_TRUE(bit.GetBIT(c));
    EXPECT_EQ(a, rows[row].u16) << "row " << row << (bound ? " bound" : " unbound");
    EXPECT_EQ(b, rows[row].u8) << "row " << row << (bound ? " bound" : " unbound");
    EXPECT_EQ(c, rows[row].bit) << "row " << row << (bound ? " bound" : " unbound");
  };
  const std::string sql = "SELECT id, u16, u8, b FROM " + table + " ORDER BY id";
  // Bound into 32-bit cells (SQL_C_ULONG), in a rowset of ten.
  q.SetSQL(WString(sql.c_str()));
  q.SetRowsetSize(10);
  q.SetBindPolicy(2);
  ASSERT_TRUE(q.Open());
  for (int col = 2; col <= 4; ++col) {
    ASSERT_TRUE(q.BindColumn(static_cast<WShort>(col), types[col - 2], nullptr, 0, nullptr));
    WNativeDataType type = 0;
    WLong size = 0;
    ASSERT_TRUE(q.QueryColumnBinding(static_cast<WShort>(col), &type, nullptr, &size, nullptr));
    EXPECT_EQ(type, -18);
    EXPECT_EQ(size, 4);
  }
  for (int row = 0; row < 3; ++row) {
    ASSERT_TRUE(q.Move(0, false, kNext));
    check(row, true);
  }
  EXPECT_TRUE(q.Close());
  // Unbound, read with SQLGetData in their own C types.
  q.SetRowsetSize(1);
  q.SetSQL(WString(sql.c_str()));
  ASSERT_TRUE(q.Open());
  for (int row = 0; row < 3; ++row) {
    ASSERT_TRUE(q.Move(0, false, kNext));
    check(row, false);
  }
}

TEST_P(Query, NullsBoundAndUnbound) {
  struct Case {
    WQueryBindPolicy policy;
    WULong rowset;
  } cases[] = {{0, 1}, {0, 3}, {0, 10}, {2, 1}, {2, 3}, {2, 10}};
  for (const Case& c : cases) {
    ASSERT_TRUE(OpenItems(c.rowset, c.policy));
    for (int id = 1; id <= 11; ++id) {
      ASSERT_TRUE(q.Move(0, false, kNext));
      std::string expected = id % 5 == 0 ? "<null>" : "note";
      EXPECT_EQ(Cell(q, 3), expected)
          << "policy " << c.policy << " rowset " << c.rowset << " id " << id;
      EXPECT_EQ(Cell(q, 3), expected) << "read twice";
    }
    q.Close();
  }
}

TEST_P(Query, TextLongerThanItsBufferIsReadWhole) {
  std::string longs = db->Table("longtext");
  // SQLite keeps all ten characters in a VARCHAR(5); PostgreSQL refuses them
  // (22001).
  std::string type = db->IsPg() ? "VARCHAR(10)" : "VARCHAR(5)";
  std::vector<std::string> sql = {"DROP TABLE IF EXISTS " + longs,
                                  "CREATE TABLE " + longs + " (k INTEGER, v " + type + ")"};
  auto text = [](int k) { return std::to_string(k % 10) + "123456789"; };
  for (int k = 1; k <= 12; ++k)
    sql.push_back("INSERT INTO " + longs + " VALUES (" + std::to_string(k) + ", '" + text(k) +
                  "')");
  ASSERT_TRUE(db->Run(sql));
  // Bound with room for three characters, and bound by the column's own size, at every rowset
  // size: never handed out cut.
  for (WULong rowset : {1UL, 3UL, 4UL, 10UL})
    for (WLong room : {4L, 0L}) {
      q.SetBindPolicy(2);
      q.SetRowsetSize(rowset);
      q.SetSQL(WString(("SELECT v, k FROM " + longs + " ORDER BY k").c_str()));
      ASSERT_TRUE(q.Open());
      ASSERT_TRUE(q.BindColumn(1, 1, nullptr, room, nullptr));
      for (int k = 1; k <= 12; ++k) {
        ASSERT_TRUE(q.Move(0, false, kNext)) << rowset << " " << k;
        EXPECT_EQ(Cell(q, 1), text(k)) << "rowset " << rowset << " room " << room << " row " << k;
        EXPECT_EQ(Cell(q, 2), std::to_string(k)) << "rowset " << rowset << " row " << k;
      }
      q.Close();
    }
  q.SetBindPolicy(0);
  q.SetRowsetSize(1);
  ASSERT_TRUE(q.Open());
  ASSERT_TRUE(q.Move(0, false, kNext));
  EXPECT_EQ(Cell(q, 1), text(1));
  if (db->IsPg()) {
    EXPECT_FALSE(
        q.Execute(WString(("INSERT INTO " + longs + " VALUES (0, '01234567890')").c_str())));
    WString state;
    EXPECT_TRUE(t.GetLastError(nullptr, nullptr, &state, &q));
    EXPECT_STREQ(state.GetAnsiText(), "22001");
  }
}

namespace {

// A text of n letters in a pattern of its own for each k, so that a cut or a mixed-up row
// shows.
std::string Letters(int k, size_t n) {
  std::string text(n, ' ');
  for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + (i * 7 + k) % 26);
  return text;
}

// Whether a read text is the expected one; the lengths when not (the texts are too long to
// print).
::testing::AssertionResult SameText(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return ::testing::AssertionFailure()
         << "read " << got.size() << " characters (" << got.substr(0, 12) << "...), want "
         << want.size() << ", first difference at " << at;
}

}  // namespace

TEST_P(Query, LongTextColumnsReadWholeBesideVarchar) {
  // TEXT is long data on both drivers (SQL_LONGVARCHAR); its texts run from empty to longer
  // than any first buffer, read at rowsets 1 and 3, with the other columns bound and not.
  std::string longs = db->Table("longs");
  struct Row {
    int k;
    size_t text, varchar;  // lengths; text -1: NULL
  } rows[] = {{1, 0, 0},     {2, 1, 1},      {3, 300, 20},   {4, 5000, 40},     {5, 65535, 0},
              {6, 65536, 5}, {7, 70000, 40}, {8, 200000, 3}, {9, size_t(-1), 7}};
  std::vector<std::string> sql = {"DROP TABLE IF EXISTS " + longs,
                                  "CREATE TABLE " + longs + " (k INTEGER, t TEXT, v VARCHAR(40))"};
  for (const Row& r : rows)
    sql.push_back("INSERT INTO " + longs + " VALUES (" + std::to_string(r.k) + ", " +
                  (r.text == size_t(-1) ? std::string("NULL") : "'" + Letters(r.k, r.text) + "'") +
                  ", '" + Letters(r.k + 1, r.varchar) + "')");
  ASSERT_TRUE(db->Run(sql));
  const int count = static_cast<int>(sizeof(rows) / sizeof(rows[0]));
  auto check = [&](const Row& r, const std::string& where) {
    EXPECT_EQ(Cell(q, 1), std::to_string(r.k)) << where;
    for (WNativeDataType type : {99, 1}) {
      WDataValue value = q.GetValue(2, type);
      EXPECT_EQ(value.GetStatus(), 0UL) << where;
      if (r.text == size_t(-1)) {
        EXPECT_EQ(value.GetType(), 0) << where;
      } else {
        EXPECT_TRUE(SameText(odbctest::Text(value), Letters(r.k, r.text)))
            << where << " type " << type;
      }
    }
    EXPECT_TRUE(SameText(Cell(q, 3), Letters(r.k + 1, r.varchar))) << where;
  };
  for (WULong rowset : {1UL, 3UL})
    for (WQueryBindPolicy policy : {0, 2}) {
      std::string where = "rowset " + std::to_string(rowset) + " policy " + std::to_string(policy);
      q.SetRowsetSize(rowset);
      q.SetBindPolicy(policy);
      q.SetSQL(WString(("SELECT k, t, v FROM " + longs + " ORDER BY k").c_str()));
      ASSERT_TRUE(q.Open()) << where;
      EXPECT_EQ(q.GetColumn(2).GetType(), -1) << where;
      EXPECT_EQ(q.GetColumn(3).GetType(), 12) << where;
      for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(q.Move(0, false, kNext)) << where;
        check(rows[i], where + " row " + std::to_string(rows[i].k));
      }
      // Back again: every row is read anew.
      for (int i = count - 2; i >= 0; --i) {
        ASSERT_TRUE(q.Move(0, false, kPrior)) << where;
        check(rows[i], where + " back at row " + std::to_string(rows[i].k));
      }
      q.Close();
    }
}

TEST_P(Query, CloseDropsTheBindingsBeforeTheBuffersGo) {
  long values[4] = {0, 0, 0, 0};
  WLong lengths[4] = {0, 0, 0, 0};
  ASSERT_TRUE(OpenItems(1, 2));
  ASSERT_TRUE(q.BindColumn(1, -16, values, sizeof(long), lengths));
  ASSERT_TRUE(q.Move(0, false, kNext));
  EXPECT_EQ(values[0], 1);
  EXPECT_TRUE(q.Close());
  EXPECT_FALSE(q.QueryColumnBinding(1, nullptr, nullptr, nullptr, nullptr));
  values[0] = -77;
  // Fetching again must not write through the old binding.
  ASSERT_TRUE(q.Open());
  ASSERT_TRUE(q.Move(0, false, kNext));
  ASSERT_TRUE(q.Move(0, false, kNext));
  EXPECT_EQ(values[0], -77);
  EXPECT_EQ(Cell(q, 1), "2");
}

TEST_P(Query, PrepareExecuteAndCounts) {
  WODBCQuery raw(nullptr);  // a driver query of its own, to see its last call
  ASSERT_TRUE(raw.SetTransactionObject(&t));
  ASSERT_NE(raw.GetHandle(), 0UL);
  raw.SetAutoPrepare(true);
  raw.SetSQL(WString(("SELECT COUNT(*) FROM " + table).c_str()));
  ASSERT_TRUE(raw.Open());
  EXPECT_EQ(raw.GetLastCall(), 12);  // prepared first, then SQLExecute
  EXPECT_EQ(raw.GetState() & 15, 15UL);
  ASSERT_TRUE(raw.Move(0, false, kNext));
  EXPECT_EQ(odbctest::Text(raw.GetValue(1, 99)), std::to_string(kRows));
  ASSERT_TRUE(raw.Execute(WString(("UPDATE " + table + " SET note = 'x' WHERE id <= 3").c_str())));
  EXPECT_EQ(raw.GetState() & 2, 0UL);
  EXPECT_EQ(raw.GetRowCount(), 3);
  EXPECT_TRUE(raw.Close());

  // Neither driver checks the text when preparing; a prepared statement that
  // fails reports the SQLExecute call.
  raw.SetAutoPrepare(false);
  raw.SetSQL(WString("SELEC nothing"));
  WBool prepared = raw.Prepare();
  EXPECT_EQ(raw.GetState() & 2, 2UL);  // marked prepared whatever the answer
  EXPECT_FALSE(raw.Open());
  (void)prepared;
  EXPECT_EQ(raw.GetLastCall(), 12);
  EXPECT_EQ(raw.GetLastReturnCode(), -1);
  raw.Destroy();
  EXPECT_EQ(raw.GetHandle(), 0UL);
}

TEST_P(Query, StatementOptionsReachTheStatement) {
  WQuery late;
  EXPECT_TRUE(late.SetTransactionObject(&t));
  WTransaction other;
  db->Configure(other);
  WQuery q2;
  ASSERT_TRUE(q2.SetTransactionObject(&other));
  EXPECT_TRUE(q2.SetCursorType(3));  // no statement yet: kept for Connect
  EXPECT_TRUE(q2.SetRowsetSize(7));
  ASSERT_TRUE(other.Connect());
  EXPECT_EQ(q2.GetCursorType(), 3);
  EXPECT_EQ(q2.GetRowsetSize(), 7UL);
  // No rowset of no rows, nor one whose status array or buffers could not be counted.
  EXPECT_FALSE(q2.SetRowsetSize(0));
  EXPECT_FALSE(q2.SetRowsetSize(0xFFFFFFFFUL));
  EXPECT_EQ(q2.GetRowsetSize(), 7UL);
  WBool ok = false;
  EXPECT_EQ(q2.GetNumericOption(9, &ok), 7);
  EXPECT_TRUE(ok);
  EXPECT_EQ(q2.GetNumericOption(0x10002, &ok), 1);
  EXPECT_TRUE(q2.SetNumericOption(0x10001, 1));
  EXPECT_TRUE(q2.GetAutoPrepare());
  EXPECT_EQ(q2.GetNumericOption(0, &ok),
            0);  // SQL_QUERY_TIMEOUT, an ODBC statement option
  EXPECT_TRUE(ok);
  EXPECT_TRUE(q2.GetStringOption(1).GetNull());
  EXPECT_FALSE(q2.SetStringOption(1, WString("x")));
  EXPECT_EQ(q2.GetOptionID(WString("x")), 0UL);
  if (db->IsPg()) {
    EXPECT_TRUE(q2.SetCursorName(WString("vx_cursor")));
    EXPECT_STREQ(q2.GetCursorName().GetAnsiText(), "vx_cursor");
  }
}

TEST_P(Query, Bookmarks) {
  if (!db->IsPg()) GTEST_SKIP() << "the SQLite driver has no bookmarks for SQLExtendedFetch";
  ASSERT_TRUE(q.SetNumericOption(12, 1));  // SQL_USE_BOOKMARKS
  ASSERT_TRUE(OpenItems(1, 0));
  ASSERT_TRUE(q.Move(7, false, kAbsolute));
  WULong mark = q.GetBookmark();
  EXPECT_NE(mark, 0UL);
  ASSERT_TRUE(q.Move(0, false, kFirst));
  EXPECT_EQ(Cell(q, 1), "1");
  ASSERT_TRUE(q.Move(static_cast<WLong>(mark), false, kBookmark));
  EXPECT_EQ(Cell(q, 1), "7");
  WULong column0 = 0;
  EXPECT_TRUE(q.GetValue(0, 99).GetULONG(column0));
  EXPECT_EQ(column0, mark);
}

TEST_P(Query, BookmarksAskedForOnceAreOnFromTheNextRun) {
  if (!db->IsPg()) GTEST_SKIP() << "the SQLite driver has no bookmarks for SQLExtendedFetch";
  // The statement ran without bookmarks: the first one asked for cannot be had, and the
  // query goes on.
  ASSERT_TRUE(OpenItems(1, 0));
  ASSERT_TRUE(q.Move(3, false, kAbsolute));
  EXPECT_EQ(q.GetBookmark(), 0UL);
  EXPECT_EQ(q.GetValue(0, 99).GetType(), 0);
  EXPECT_EQ(Cell(q, 1), "3");
  ASSERT_TRUE(q.Move(0, false, kNext));
  EXPECT_EQ(Cell(q, 1), "4");
  // From the next run on the statement asks for them itself.
  ASSERT_TRUE(q.Close());
  ASSERT_TRUE(q.Open());
  EXPECT_EQ(q.GetNumericOption(12), 1);  // SQL_USE_BOOKMARKS
  ASSERT_TRUE(q.Move(7, false, kAbsolute));
  WULong mark = q.GetBookmark();
  EXPECT_NE(mark, 0UL);
  ASSERT_TRUE(q.Move(0, false, kFirst));
  ASSERT_TRUE(q.Move(static_cast<WLong>(mark), false, kBookmark));
  EXPECT_EQ(Cell(q, 1), "7");
}

INSTANTIATE_TEST_SUITE_P(Databases, Query, ::testing::Values("sqlite", "pg"));

TEST_P(Query, ColumnTargetOfTheDriverQueryWalksTheRows) {
  WODBCQuery driver(nullptr);  // a driver query used on its own
  ASSERT_TRUE(driver.SetTransactionObject(&t));
  odbctest::EventLog log;
  log.Watch(driver, FetchDataEvent);
  WEventGenerator owner;
  WDataTargetColumn column(&owner);
  ASSERT_TRUE(column.SetDataSource(&driver));
  driver.SetBindPolicy(0);
  driver.SetSQL(WString(Sql(" ORDER BY id").c_str()));
  ASSERT_TRUE(driver.Open());
  // The first column access binds and walks every row once without notifying, then returns
  // to the first row.
  ASSERT_EQ(driver.GetColumnCount(), 5);
  EXPECT_GE(log.events.size(), static_cast<size_t>(kRows));
  EXPECT_EQ(odbctest::Text(driver.GetValue(1, 99)), "1");
  column.SetDataSource(nullptr);
}
