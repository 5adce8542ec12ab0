#include <gtest/gtest.h>

#include <vexmol/wform.hpp>

#include "odbctest.hpp"

using odbctest::Database;

namespace {

// Reaches the connection string of a connection, which the interface keeps to
// itself.
class StringProbe : public WODBCTransaction {
 public:
  StringProbe() : WODBCTransaction(nullptr) {}
  std::string Str() const {
    return _connectString.GetAnsiText() ? _connectString.GetAnsiText() : "";
  }
  void SetStr(const char* text) { _connectString = WString(text); }
};

std::string S(const WString& s) { return s.GetAnsiText() ? s.GetAnsiText() : "<null>"; }

// The SQLSTATE and native code of the next pending error record.
struct Error {
  bool pending = false;
  std::string state, message;
  long native = 0;
};
Error LastError(WTransaction& t, WQuery* q = nullptr) {
  Error e;
  WLong native = 0;
  WString message, state;
  e.pending = t.GetLastError(&native, &message, &state, q);
  e.state = S(state);
  e.message = S(message);
  e.native = native;
  return e;
}

class Backend : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST(ODBCConnectString, ValuesThatWouldChangeKeywordsGoInBraces) {
  struct Case {
    const char *user, *password, *source, *params, *expected;
  } cases[] = {
      {"u", "", "d", "", "UID=u;PWD=;DSN=d;"},
      {"", "se;cret", "d", "", "UID=;PWD={se;cret};DSN=d;"},
      {"a}b", " lead", "d", "X=1;", "UID={a}}b};PWD={ lead};DSN=d;X=1;"},
      {"u", "p{q", "", "DRIVER={SQLite3};Database=/x;",
       "UID=u;PWD={p{q};DRIVER={SQLite3};Database=/x;"},
      {"", "", "d", "UID=other;PWD=pw;", "DSN=d;UID=other;PWD=pw;"},
      {"u", "p", "", "", "UID=u;PWD=p;"},
      {"me", "x", "/a path/db", "", "UID=me;PWD=x;DSN=/a path/db;"},
  };
  for (const Case& c : cases) {
    StringProbe t;
    t.SetUserid(WString(c.user));
    t.SetPassword(WString(c.password));
    t.SetDataSource(WString(c.source));
    t.SetConnectParams(WString(c.params));
    EXPECT_TRUE(t.BuildConnectStr());
    EXPECT_EQ(t.Str(), c.expected) << c.user << "/" << c.password;
  }
}

TEST(ODBCConnectString, CompletedStringFillsTheFields) {
  struct Case {
    const char *completed, *user, *source, *params;
  } cases[] = {
      {"DSN=x;UID=u;PWD=p;Extra=1", "u", "x", "Extra=1;"},
      {"UID={a;b}};c};DSN=d;;", "a;b};c", "d", ""},
      {"uid=lower; DSN=d ;NoValue", "", "d", "uid=lower;NoValue;"},
      {"Database={/x;y};UID=", "", "", "Database=/x;y;"},
  };
  for (const Case& c : cases) {
    StringProbe t;
    t.SetStr(c.completed);
    EXPECT_TRUE(t.SplitConnectStr());
    EXPECT_EQ(S(t.GetUserid()), c.user) << c.completed;
    EXPECT_EQ(S(t.GetDataSource()), c.source) << c.completed;
    EXPECT_EQ(S(t.GetConnectParams()), c.params) << c.completed;
  }
  // A driver's encoded form of the password does not replace the program's own.
  StringProbe t;
  t.SetPassword(WString("se;cret"));
  t.SetStr("DSN=vxpg;UID=vxtest;PWD=se%3bcret;");
  t.SplitConnectStr();
  EXPECT_EQ(S(t.GetPassword()), "se;cret");
  StringProbe prompted;
  prompted.SetStr("DSN=d;PWD=typed;");
  prompted.SplitConnectStr();
  EXPECT_EQ(S(prompted.GetPassword()), "typed");
}

TEST(ODBCConnection, OptionTable) {
  WODBCTransaction t(nullptr);
  const char* names[] = {"AccessMode",   "AutoCommit",  "CurrentQualifier", "IsolationLevel",
                         "LoginTimeout", "ODBCCursors", "PacketSize",       "QuietMode",
                         "Trace",        "TraceFile",   "TranslateDLL",     "TranslateOption"};
  const WTOptionID numbers[] = {101, 102, 109, 108, 103, 110, 112, 111, 104, 105, 106, 107};
  EXPECT_EQ(t.GetMaxOptionIndex(), 11);
  for (int i = 0; i <= 11; ++i) {
    WTOptionID id = 0;
    WString name;
    WBool isString = true;
    ASSERT_TRUE(t.GetOptionInfo(id, name, &isString, i));
    EXPECT_EQ(id, numbers[i]);
    EXPECT_EQ(S(name), names[i]);
    EXPECT_EQ(isString, numbers[i] == 109 || numbers[i] == 105 || numbers[i] == 106);
  }
  WTOptionID id = 0;
  WString name("tracefile");
  WBool isString = false;
  ASSERT_TRUE(t.GetOptionInfo(id, name, &isString, -1));
  EXPECT_EQ(id, 105);
  EXPECT_TRUE(isString);
  EXPECT_EQ(S(name), "tracefile");
  WString empty, unknown("NoSuchOption");
  EXPECT_FALSE(t.GetOptionInfo(id, empty, nullptr, -1));
  EXPECT_FALSE(t.GetOptionInfo(id, unknown, nullptr, -1));
  EXPECT_FALSE(t.GetOptionInfo(id, name, nullptr, 12));
  EXPECT_FALSE(t.GetOptionInfo(id, name, nullptr, -2));
  // No driver yet: nothing is asked.
  EXPECT_EQ(t.GetNumericOption(102), -1);
  EXPECT_FALSE(t.SetNumericOption(102, 1));
  EXPECT_FALSE(t.SetIsolationLevel(2));
  ASSERT_TRUE(t.Create());
  EXPECT_EQ(t.GetNumericOption(100), -1);
  EXPECT_EQ(t.GetNumericOption(113), -1);
}

TEST_P(Backend, OptionsByNumberAndName) {
  Database db(GetParam());
  ODBC_REQUIRE(db);
  WTransaction t;
  ASSERT_TRUE(odbctest::Connect(t, db));
  EXPECT_TRUE(t.Connect());  // connected already: nothing more
  EXPECT_TRUE(t.GetAutoCommit());
  EXPECT_TRUE(t.SetAutoCommit(false));
  EXPECT_EQ(t.GetNumericOption(102), 0);
  WTOptionID id = 0;
  WString name("AUTOCOMMIT");
  ASSERT_TRUE(t.GetOptionInfo(id, name, nullptr, -1));
  EXPECT_TRUE(t.SetNumericOption(id, 1));
  EXPECT_TRUE(t.GetAutoCommit());
  EXPECT_EQ(t.GetAccessMode(), 0);  // read-write
  if (db.IsPg()) {
    // SQL_TXN_SERIALIZABLE (8); the level is changed after a commit.
    EXPECT_TRUE(t.SetIsolationLevel(8));
    EXPECT_EQ(t.GetIsolationLevel(), 8);
    EXPECT_EQ(odbctest::Text(WDataValue(WString("x"))), "x");
  }
  EXPECT_TRUE(t.Disconnect());
  EXPECT_FALSE(t.GetConnected());
}

TEST_P(Backend, StringOptionsFromTheDriver) {
  Database db(GetParam());
  ODBC_REQUIRE(db);
  WTransaction t;
  ASSERT_TRUE(odbctest::Connect(t, db));
  auto text = [](const WString& s) { return std::string(s.GetAnsiText() ? s.GetAnsiText() : ""); };
  // No trace file and no translation library: the driver writes an empty text or nothing, and
  // either way the answer is empty. The PostgreSQL driver answers success for the translation
  // library and writes bytes it never set (seen: noise, or the last text option read), so only
  // the SQLite driver's answer is checked there.
  if (!db.IsPg()) EXPECT_EQ(text(t.GetStringOption(106)), "");  // SQL_TRANSLATE_DLL
  EXPECT_EQ(text(t.GetStringOption(105)), "");                  // SQL_OPT_TRACEFILE
  // The current catalog: the PostgreSQL database; the SQLite driver answers none.
  std::string catalog = db.IsPg() ? db.Scalar("SELECT current_database()") : std::string();
  EXPECT_EQ(text(t.GetStringOption(109)), catalog);  // SQL_CURRENT_QUALIFIER
  // A trace file name set (tracing stays off) reads back whole.
  vxtest::TempFolder folder;
  std::string file = folder.File("trace-file-of-this-test.log");
  ASSERT_TRUE(t.SetStringOption(105, WString(file.c_str())));
  EXPECT_EQ(text(t.GetStringOption(105)), file);
  // Text options are not numbers: read or set as one they answer a failure and the driver
  // never writes a text into a number's cell (or reads a number as a text's address).
  for (WTOptionID id : {105, 106, 109}) {
    EXPECT_EQ(t.GetNumericOption(id), -1) << id;
    EXPECT_FALSE(t.SetNumericOption(id, 5)) << id;
  }
  // Numbers are not texts: set as one they answer a failure and keep their value (the
  // driver would take the text's address as the number).
  for (WTOptionID id : {101, 102, 103, 104, 107, 108, 110, 111, 112})
    EXPECT_FALSE(t.SetStringOption(id, WString("1"))) << id;
  EXPECT_TRUE(t.GetAutoCommit());
  EXPECT_EQ(text(t.GetStringOption(105)), file);
  EXPECT_EQ(text(t.GetStringOption(109)), catalog);
  EXPECT_TRUE(t.Disconnect());
}

TEST_P(Backend, CommitKeepsAndRollbackUndoesRows) {
  Database db(GetParam());
  ODBC_REQUIRE(db);
  std::string table = db.Table("rows");
  ASSERT_TRUE(db.Run({"DROP TABLE IF EXISTS " + table, "CREATE TABLE " + table + " (n INTEGER)"}));
  WTransaction t;
  WQuery q;
  ASSERT_TRUE(odbctest::Connect(t, db));
  ASSERT_TRUE(q.SetTransactionObject(&t));
  ASSERT_TRUE(t.SetAutoCommit(false));
  ASSERT_TRUE(q.Execute(WString(("INSERT INTO " + table + " VALUES (1)").c_str())));
  EXPECT_TRUE(t.Rollback());
  ASSERT_TRUE(q.Execute(WString(("INSERT INTO " + table + " VALUES (2)").c_str())));
  ASSERT_TRUE(q.Execute(WString(("INSERT INTO " + table + " VALUES (3)").c_str())));
  EXPECT_TRUE(t.Commit());
  ASSERT_TRUE(q.Execute(WString(("INSERT INTO " + table + " VALUES (4)").c_str())));
  EXPECT_TRUE(t.Rollback());
  EXPECT_TRUE(t.Disconnect());
  // Counted on a connection of its own, and again through the library after
  // reconnecting.
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM " + table), "2");
  ASSERT_TRUE(t.Connect());
  ASSERT_NE(q.GetHandle(), 0UL);
  q.SetSQL(WString(("SELECT SUM(n) FROM " + table).c_str()));
  ASSERT_TRUE(q.Open());
  ASSERT_TRUE(q.Move(0, false, 1));
  EXPECT_EQ(odbctest::Cell(q, 1), "5");
}

TEST_P(Backend, CatalogLists) {
  Database db(GetParam());
  ODBC_REQUIRE(db);
  std::string table = db.Table("cat");
  ASSERT_TRUE(db.Run({"DROP TABLE IF EXISTS " + table,
                      "CREATE TABLE " + table + " (id INTEGER, name VARCHAR(20), other INTEGER)",
                      "CREATE UNIQUE INDEX " + table + "_u ON " + table + " (id)",
                      "CREATE INDEX " + table + "_n ON " + table + " (name)"}));
  WTransaction t;
  WQuery q;
  ASSERT_TRUE(odbctest::Connect(t, db));
  ASSERT_TRUE(q.SetTransactionObject(&t));
  WTListSource source;
  source.name = WString(table.c_str());
  EXPECT_FALSE(t.List(nullptr, 9, &source));
  EXPECT_FALSE(t.List(&q, 9, nullptr));
  EXPECT_FALSE(t.List(&q, 3, &source, nullptr));
  EXPECT_FALSE(t.List(&q, 10, &source));

  ASSERT_TRUE(t.List(&q, 9, &source));  // tables
  EXPECT_TRUE(q.GetOpened());
  ASSERT_TRUE(q.Move(0, false, 1));
  EXPECT_EQ(odbctest::Cell(q, q.GetColumnIndex(WString("TABLE_NAME"))), table);
  EXPECT_FALSE(q.Move(0, false, 1));
  EXPECT_TRUE(q.GetEOF());

  ASSERT_TRUE(t.List(&q, 2, &source));  // columns, in table order
  std::vector<std::string> columns;
  while (q.Move(0, false, 1)) columns.push_back(odbctest::Cell(q, 4));
  EXPECT_EQ(columns, (std::vector<std::string>{"id", "name", "other"}));

  // Statistics: unique indexes only (bit 0), ensured (bit 1).
  for (WULong flags : {0UL, 3UL}) {
    ASSERT_TRUE(t.List(&q, 4, &source, nullptr, flags));
    std::vector<std::string> indexes;
    WShort indexName = q.GetColumnIndex(WString("INDEX_NAME"));
    ASSERT_GT(indexName, 0);
    while (q.Move(0, false, 1)) {
      std::string name = odbctest::Cell(q, indexName);
      if (name != "<null>") indexes.push_back(name);
    }
    bool unique = std::find(indexes.begin(), indexes.end(), table + "_u") != indexes.end();
    bool plain = std::find(indexes.begin(), indexes.end(), table + "_n") != indexes.end();
    EXPECT_TRUE(unique) << flags;
    EXPECT_EQ(plain, flags == 0) << flags;
  }
}

TEST_P(Backend, ErrorRecordsCarryStateAndNativeCode) {
  Database db(GetParam());
  ODBC_REQUIRE(db);
  std::string table = db.Table("errs");
  ASSERT_TRUE(db.Run({"DROP TABLE IF EXISTS " + table,
                      "CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, v VARCHAR(5))",
                      "INSERT INTO " + table + " VALUES (1, 'a')"}));
  WTransaction t;
  WQuery q;
  ASSERT_TRUE(odbctest::Connect(t, db));
  ASSERT_TRUE(q.SetTransactionObject(&t));
  struct Case {
    std::string sql;
    const char* pgState;
  } cases[] = {
      {"SELECT nosuchcolumn FROM " + table, "42703"},
      {"SELEC 1", "42601"},
      {"INSERT INTO " + table + " VALUES (1, 'b')", "23505"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(q.Execute(WString(c.sql.c_str()))) << c.sql;
    // The statement's record is readable although the connection's flags are
    // clear.
    Error e = LastError(t, &q);
    EXPECT_TRUE(e.pending) << c.sql;
    EXPECT_FALSE(e.message.empty()) << c.sql;
    EXPECT_EQ(e.state.size(), 5u) << c.sql;
    if (db.IsPg()) {
      EXPECT_EQ(e.state, c.pgState) << c.sql;
    } else {
      // The SQLite driver reports every statement error as S1000 with SQLite's
      // own code.
      EXPECT_EQ(e.state, "S1000") << c.sql;
      EXPECT_NE(e.native, 0) << c.sql;
    }
    // Read until the records end; then nothing is pending.
    for (int i = 0; i < 5 && LastError(t, &q).pending; ++i) {
    }
    EXPECT_FALSE(LastError(t, &q).pending) << c.sql;
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, Backend, ::testing::Values("sqlite", "pg"));

TEST(ODBCConnection, DataSourceAndDriverKeys) {
  Database db("sqlite");
  WTransaction t;
  ASSERT_TRUE(t.SetDBMSName(WString("ODBC")));
  // No data source and no driver: the driver manager finds none (IM002).
  t.SetDataSource(WString(""));
  EXPECT_FALSE(t.Connect());
  Error e = LastError(t);
  EXPECT_TRUE(e.pending);
  EXPECT_EQ(e.state, "IM002");
  EXPECT_FALSE(t.GetConnected());
  // A driver named in the parameters with no data source connects without a
  // DSN.
  std::string params = "DRIVER={SQLite3};Database=" +
                       db.ConnectString().substr(db.ConnectString().find("Database=") + 9);
  t.SetConnectParams(WString(params.c_str()));
  ASSERT_TRUE(t.Connect()) << LastError(t).message;
  EXPECT_TRUE(t.GetConnected());
  EXPECT_TRUE(t.GetDataSource().GetEmpty());
  // Data sources of the test's odbc.ini.
  std::vector<std::string> names;
  WString name, description;
  for (WBool ok = t.GetDataSourceInfo(&name, &description, true); ok;
       ok = t.GetDataSourceInfo(&name, nullptr, false))
    names.push_back(S(name));
  EXPECT_NE(std::find(names.begin(), names.end(), "vxsqlite"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "vxpg"), names.end());
}

TEST(ODBCConnection, PasswordWithSeparatorsConnectsAndInjectsNothing) {
  Database db("pg");
  ODBC_REQUIRE(db);
  ASSERT_NE(odbctest::PgPassword().find_first_of(";}"), std::string::npos);
  WTransaction t;
  ASSERT_TRUE(odbctest::Connect(t, db));
  EXPECT_EQ(S(t.GetPassword()),
            odbctest::PgPassword());  // not the driver's encoded form
  EXPECT_EQ(S(t.GetUserid()), "vxtest");
  EXPECT_EQ(S(t.GetDataSource()), "vxpg");
  WQuery q;
  ASSERT_TRUE(q.SetTransactionObject(&t));
  ASSERT_TRUE(q.Execute(WString("SELECT current_user")));
  ASSERT_TRUE(q.Move(0, false, 1));
  EXPECT_EQ(odbctest::Cell(q, 1), "vxtest");
  t.Destroy();

  // Unquoted, this password would send the driver to port 1; quoted it is only
  // a wrong password for the server of the test road (the driver reports that
  // as 08001 too).
  WTransaction wrong;
  db.Configure(wrong);
  wrong.SetPassword(WString("nope;Port=1"));
  EXPECT_FALSE(wrong.Connect());
  Error e = LastError(wrong);
  EXPECT_TRUE(e.pending);
  EXPECT_NE(e.message.find("password authentication failed"), std::string::npos) << e.message;
  EXPECT_NE(e.message.find("port " + odbctest::PgPort()), std::string::npos) << e.message;
}

TEST(ODBCConnection, ServerThatIsNotThereGives08001) {
  Database db("pg");
  ODBC_REQUIRE(db);
  WTransaction t;
  db.Configure(t);
  t.SetConnectParams(WString("Port=1;"));
  EXPECT_FALSE(t.Connect());
  Error e = LastError(t);
  EXPECT_TRUE(e.pending);
  EXPECT_EQ(e.state, "08001") << e.message;
  // The failed connect kept what it was given.
  EXPECT_EQ(S(t.GetConnectParams()), "Port=1;");
}

TEST(ODBCConnection, LoginPromptOverARealWindow) {
  Database db("sqlite");
  WForm form;
  WRect place;
  place.x = place.y = 20;
  place.width = 300;
  place.height = 200;
  ASSERT_TRUE(form.Create(nullptr, place, "owner", WS_OVERLAPPEDWINDOW, 0));
  WTransaction t;
  db.Configure(t);
  // A complete string in "complete required" mode needs no dialog.
  EXPECT_EQ(t.GetLoginPrompt(), 3);
  ASSERT_TRUE(t.Connect(&form)) << LastError(t).message;
  t.Destroy();
  // Prompting without an owner window is refused by the driver manager.
  WTransaction prompt;
  db.Configure(prompt);
  prompt.SetLoginPrompt(2);
  EXPECT_FALSE(prompt.Connect(nullptr));
  Error e = LastError(prompt);
  EXPECT_TRUE(e.pending);
  EXPECT_TRUE(e.state == "S1092" || e.state == "HY092") << e.state;
}
