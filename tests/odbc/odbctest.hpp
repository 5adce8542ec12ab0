// Helpers of the ODBC tests: test databases (SQLite files, the PostgreSQL
// server of the test road), a test data target that records what a source
// sends, and raw driver-manager calls for checks that do not go through the
// library.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include <vexmol/wdatatarget.hpp>
#include <vexmol/wodbcquery.hpp>
#include <vexmol/wodbctrans.hpp>
#include <vexmol/wquery.hpp>
#include <vexmol/wtransact.hpp>

#include "vxtest.hpp"
#include "vxunixpath.hpp"

namespace odbctest {

using vxtest::UnixPath;

// The port of the test road's PostgreSQL server; empty when the tests run
// outside the road.
std::string PgPort();
std::string PgPassword();
const char* const kPgUser = "vxtest";

// A database of one test: "sqlite" (a new file) or "pg" (the shared server;
// table names made unique by Table).
class Database {
 public:
  explicit Database(const std::string& kind);
  ~Database();

  // False (with the reason) when the database cannot be had here.
  bool Available(std::string* reason) const;
  bool IsPg() const { return _kind == "pg"; }
  // Fills data source, user id, password and parameters of a transaction.
  void Configure(WTransaction& transaction) const;
  // The complete connection string for raw connections.
  std::string ConnectString() const;
  // A table name of this test.
  std::string Table(const char* name) const;
  // Runs statements on a raw connection of its own; false on the first that
  // fails.
  bool Run(const std::vector<std::string>& statements) const;
  // The first column of the first row of a query on a raw connection, as text
  // ("" for none).
  std::string Scalar(const std::string& sql) const;
  // Every row of a query on a raw connection, each column read once with SQLGetData as its C
  // type of `types` (1 text, -16 long, 8 double) and written as text ("%ld", "%.17g";
  // "<null>" for SQL NULL); empty when the query cannot run.
  std::vector<std::vector<std::string>> Rows(const std::string& sql,
                                             const std::vector<short>& types) const;

 private:
  std::string _kind;
  std::unique_ptr<vxtest::TempFolder> _folder;
  std::string _file;
  std::vector<std::string> _tables;
  mutable std::vector<std::string> _made;
};

// Connects a transaction to the database; records a test failure when it does
// not.
bool Connect(WTransaction& transaction, const Database& db);

// What a source sent to one cell target bound to a column.
class Recorder : public WEventGenerator {
 public:
  explicit Recorder(WDataSource* source, const char* column);
  ~Recorder();

  WBool OnOpen(WObject*, WEventData*);
  WBool OnAvailable(WObject*, WEventData*);
  WBool OnClose(WObject*, WEventData*);

  WDataTargetCell target;
  int opens = 0;
  int closes = 0;
  std::vector<std::string> values;  // one per DataAvailable; "<null>" for the null value
};

// Counts events raised on a generator, in order.
class EventLog : public WObject {
 public:
  void Watch(WEventGenerator& generator, WEventID id);
  WBool OnEvent(WObject*, WEventData*);
  std::vector<WEventID> events;
  std::vector<WObject*> senders;
};

// The text of a value ("<null>" for the null value).
std::string Text(const WDataValue& value);
// The current row's value of a column as text.
std::string Cell(WQuery& query, int column);

}  // namespace odbctest

// Skips the test when its database cannot be had (PostgreSQL outside the test
// road).
#define ODBC_REQUIRE(db)                              \
  do {                                                \
    std::string why_;                                 \
    if (!(db).Available(&why_)) GTEST_SKIP() << why_; \
  } while (0)
