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

TEST_P(Query, EveryMoveKindWithRowsetsOneAndTen) {
  // Expected current id after each move (0: the move fails) with rowsets of 1
  // and 10, and the flags after it. Moves inside a rowset of ten position with
  // SQLSetPos; others fetch. The SQLite driver fetches prior and relative
  // rowsets by rows, from its own cursor row (the last one it fetched or
  // positioned to), where PostgreSQL's moves by rowsets: sqlite10.
  struct Step {
    int type;
    long n;
    int id1, id10, sqlite10;
    bool bof, eof;
  } steps[] = {
      {kNext, 0, 1, 1, 1, false, false},
      {kNext, 0, 2, 2, 2, false, false},
      {kAbsolute, 5, 5, 5, 5, false, false},
      {kRelative, 3, 8, 8, 8, false, false},
      // The SQLite driver positions only forward: that move fetches row 6
      // there.
      {kRelative, -2, 6, 6, 6, false, false},
      {kPrior, 0, 5, 5, 5, false, false},
      {kFirst, 0, 1, 1, 1, false, false},
      // The last rowset of ten starts at row 16: its first row is current.
      {kLast, 0, 25, 16, 16, false, false},
      {kPrior, 0, 24, 6, 15, false, false},
      {kAbsolute, 12, 12, 12, 12, false, false},
      {kNext, 0, 13, 13, 13, false, false},
      {kRelative, 1, 14, 14, 14, false, false},
      {kRelative, -1, 13, 13, 13, false, false},
      {kFirst, 0, 1, 1, 1, false, false},
      {kPrior, 0, 0, 0, 0, true, false},
      {kNext, 0, 1, 1, 1, false, false},
      {kRelative, 0, 1, 1, 10, false, false},
      {kAbsolute, 0, 0, 0, 0, true, false},
      {kAbsolute, 26, 0, 0, 0, false, true},
      {kRelative, 0, 0, 0, 0, true, true},
      {kAbsolute, 3, 3, 3, 3, false, false},
  };
  // PostgreSQL runs the moves with a keyset-driven cursor (1) too.
  std::vector<WQueryCursorType> cursors = {2};
  if (db->IsPg()) cursors.push_back(1);
  for (WQueryCursorType cursor : cursors)
    for (WULong rowset : {1UL, 10UL}) {
      ASSERT_TRUE(q.SetCursorType(cursor));
      ASSERT_TRUE(OpenItems(rowset, 0)) << rowset;
      if (cursor == 1) EXPECT_EQ(q.GetCursorType(), 1);
      EXPECT_TRUE(q.GetBOF());
      EXPECT_FALSE(q.GetEOF());
      int i = 0;
      for (const Step& s : steps) {
        int expected = rowset == 1 ? s.id1 : db->IsPg() ? s.id10 : s.sqlite10;
        WBool moved = q.Move(s.n, false, s.type);
        EXPECT_EQ(moved, expected != 0)
            << "cursor " << cursor << " rowset " << rowset << " step " << i;
        if (expected) {
          // Bound and unbound reads agree with the row.
          EXPECT_EQ(Cell(q, 1), std::to_string(expected))
              << "cursor " << cursor << " rowset " << rowset << " step " << i;
          EXPECT_EQ(Cell(q, 2), "n" + std::to_string(expected))
              << "cursor " << cursor << " rowset " << rowset << " step " << i;
          EXPECT_EQ(q.GetRowsetStatus(1), 0UL);
        }
        EXPECT_EQ(q.GetBOF(), s.bof)
            << "cursor " << cursor << " rowset " << rowset << " step " << i;
        EXPECT_EQ(q.GetEOF(), s.eof)
            << "cursor " << cursor << " rowset " << rowset << " step " << i;
        ++i;
      }
      // Walking forward visits every remaining row once and ends at EOF.
      int visited = 0;
      while (q.Move(0, false, kNext)) ++visited;
      EXPECT_EQ(visited, kRows - 3) << rowset;
      EXPECT_TRUE(q.GetEOF());
      EXPECT_TRUE(q.Close());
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
  // Unbound: read with SQLGetData, where the driver reads any row of a rowset
  // (not SQLite's).
  EXPECT_EQ(Cell(q, 1), db->IsPg() ? "2" : "<null>");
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
    // Unbound columns read with the types that have no kind of their own (in a
    // rowset of ten only where the driver reads any row of it: not the SQLite
    // driver).
    if (!db->IsPg()) continue;
    SDWORD price = 0;
    WDataValue asLong = q.GetValue(5, 4);
    EXPECT_EQ(asLong.GetType(), -16);
    EXPECT_TRUE(asLong.GetSLONG(price));
    SDOUBLE d = 0;
    EXPECT_TRUE(q.GetValue(5, 8).GetDOUBLE(d));
    EXPECT_DOUBLE_EQ(d, id + 0.5);
  }
}

TEST_P(Query, NullsBoundAndUnbound) {
  struct Case {
    WQueryBindPolicy policy;
    WULong rowset;
  } cases[] = {{0, 1}, {0, 3}, {2, 1}, {2, 3}};
  for (const Case& c : cases) {
    // The SQLite driver writes the indicators of a rowset of several rows to
    // the wrong rows (a NULL shows in a later rowset): bound NULLs there are
    // read with rowsets of one.
    if (!db->IsPg() && c.policy == 0 && c.rowset > 1) continue;
    ASSERT_TRUE(OpenItems(c.rowset, c.policy));
    // Unbound columns of a rowset of several rows are read where the driver
    // reads any row of it (SQL_GD_BLOCK); the SQLite driver does not, and gets
    // the null value, not another row's.
    bool readable = c.policy == 0 || c.rowset == 1 || db->IsPg();
    for (int id = 1; id <= 11; ++id) {
      ASSERT_TRUE(q.Move(0, false, kNext));
      std::string expected = !readable || id % 5 == 0 ? "<null>" : "note";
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
  ASSERT_TRUE(
      db->Run({"DROP TABLE IF EXISTS " + longs, "CREATE TABLE " + longs + " (v " + type + ")",
               "INSERT INTO " + longs + " VALUES ('0123456789')"}));
  q.SetBindPolicy(2);
  q.SetSQL(WString(("SELECT v FROM " + longs).c_str()));
  ASSERT_TRUE(q.Open());
  ASSERT_TRUE(q.BindColumn(1, 1, nullptr, 4, nullptr));  // room for three characters
  ASSERT_TRUE(q.Move(0, false, kNext));
  EXPECT_EQ(Cell(q, 1), "0123456789");
  q.Close();
  q.SetBindPolicy(0);
  ASSERT_TRUE(q.Open());
  ASSERT_TRUE(q.Move(0, false, kNext));
  EXPECT_EQ(Cell(q, 1), "0123456789");
  if (db->IsPg()) {
    EXPECT_FALSE(q.Execute(WString(("INSERT INTO " + longs + " VALUES ('01234567890')").c_str())));
    WString state;
    EXPECT_TRUE(t.GetLastError(nullptr, nullptr, &state, &q));
    EXPECT_STREQ(state.GetAnsiText(), "22001");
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
