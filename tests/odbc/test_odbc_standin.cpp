// Return codes no real driver gives on demand, from the scripted odbc32.dll of the tests. A
// copy of this program runs each case; Wine gives that copy (by its program name) the native
// odbc32.dll beside it, and the case is chosen with VEXMOL_STANDIN.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include "odbctest.hpp"

namespace {

DWORD RunStandIn(const char* scenario, const char* child) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER,
                      "Software\\Wine\\AppDefaults\\test-odbc-standin.exe\\DllOverrides", 0,
                      nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return 0xFFFFFFFD;
  RegSetValueExA(key, "odbc32", 0, REG_SZ, reinterpret_cast<const BYTE*>("native"), 7);
  RegCloseKey(key);
  SetEnvironmentVariableA("VEXMOL_STANDIN", scenario);
  std::string line = "\"" + vxtest::SelfFolder() + "test-odbc-standin.exe\" --vx-child=" + child;
  DWORD code = vxtest::RunProgram(line, 60000);
  SetEnvironmentVariableA("VEXMOL_STANDIN", nullptr);
  return code;
}

std::string S(const WString& s) { return s.GetAnsiText() ? s.GetAnsiText() : ""; }

// A failed check ends the child with its line number.
#define STANDIN_CHECK(cond)                                              \
  do {                                                                   \
    if (!(cond)) {                                                       \
      printf("stand-in check failed at line %d: %s\n", __LINE__, #cond); \
      fflush(stdout);                                                    \
      return __LINE__;                                                   \
    }                                                                    \
  } while (0)

// The scripted driver manager is the one loaded: it has no SQLExtendedFetch.
bool UsingStandIn() {
  HMODULE odbc = GetModuleHandleA("odbc32");
  return odbc && GetProcAddress(odbc, "SQLAllocEnv") && !GetProcAddress(odbc, "SQLExtendedFetch");
}

int Connected(WTransaction& t) {
  t.SetDBMSName(WString("ODBC"));
  t.SetDataSource(WString("standin"));
  STANDIN_CHECK(t.Connect());
  STANDIN_CHECK(UsingStandIn());
  return 0;
}

}  // namespace

VXTEST_CHILD(StandInConnectErrors) {
  WTransaction t;
  t.SetDBMSName(WString("ODBC"));
  t.SetDataSource(WString("standin"));
  STANDIN_CHECK(!t.Connect());
  STANDIN_CHECK(UsingStandIn());
  struct Record {
    const char* state;
    long native;
    const char* message;
  } records[] = {{"08001", 7001, "first record"}, {"28000", 7002, "second record"}};
  for (const Record& r : records) {
    WLong native = 0;
    WString message, state;
    STANDIN_CHECK(t.GetLastError(&native, &message, &state));
    STANDIN_CHECK(S(state) == r.state);
    STANDIN_CHECK(native == r.native);
    STANDIN_CHECK(S(message) == r.message);
  }
  STANDIN_CHECK(!t.GetLastError(nullptr, nullptr, nullptr));
  STANDIN_CHECK(!t.GetConnected());
  return 0;
}

VXTEST_CHILD(StandInStatementErrors) {
  WTransaction t;
  if (int line = Connected(t)) return line;
  WQuery q;
  STANDIN_CHECK(q.SetTransactionObject(&t));
  STANDIN_CHECK(!q.Execute(WString("SELECT * FROM missing")));
  // The connection's flags stay clear; the statement's records are read through the query.
  STANDIN_CHECK(!t.GetLastError(nullptr, nullptr, nullptr));
  const char* states[] = {"42S02", "01000"};
  const long natives[] = {8001, 8002};
  for (int i = 0; i < 2; ++i) {
    WLong native = 0;
    WString state;
    STANDIN_CHECK(t.GetLastError(&native, nullptr, &state, &q));
    STANDIN_CHECK(S(state) == states[i]);
    STANDIN_CHECK(native == natives[i]);
  }
  STANDIN_CHECK(!t.GetLastError(nullptr, nullptr, nullptr, &q));
  return 0;
}

VXTEST_CHILD(StandInNeedData) {
  WTransaction t;
  if (int line = Connected(t)) return line;
  WODBCQuery q(nullptr);
  STANDIN_CHECK(q.SetTransactionObject(&t));
  q.SetSQL(WString("INSERT INTO t VALUES (?)"));
  STANDIN_CHECK(!q.Open());  // SQL_NEED_DATA is no success
  STANDIN_CHECK(q.GetLastReturnCode() == 99);
  STANDIN_CHECK(q.GetLastCall() == 11);
  STANDIN_CHECK(!q.GetOpened());
  STANDIN_CHECK(q.Prepare());
  STANDIN_CHECK(!q.Open());
  STANDIN_CHECK(q.GetLastReturnCode() == 99);
  STANDIN_CHECK(q.GetLastCall() == 12);
  return 0;
}

VXTEST_CHILD(StandInWithoutExtendedFetch) {
  WTransaction t;
  if (int line = Connected(t)) return line;
  WODBCQuery q(nullptr);
  STANDIN_CHECK(q.SetTransactionObject(&t));
  q.SetSQL(WString("SELECT n FROM t"));
  STANDIN_CHECK(q.Open());
  STANDIN_CHECK(q.GetColumnCount() == 1);
  STANDIN_CHECK(!q.Fetch(0, false, 1));
  STANDIN_CHECK(q.GetLastCall() == 59);
  STANDIN_CHECK(q.GetLastReturnCode() == -1);
  STANDIN_CHECK(q.GetValue(1, 99).GetType() == 0);  // no row: the null value
  STANDIN_CHECK(q.Close());
  return 0;
}

VXTEST_CHILD(StandInLongCompletedString) {
  WTransaction t;
  if (int line = Connected(t)) return line;
  // The completed string (1500 characters) did not fit the first buffer: it was read whole.
  std::string params = S(t.GetConnectParams());
  STANDIN_CHECK(params.size() > 1024);
  STANDIN_CHECK(params.size() >= 9 && params.compare(params.size() - 9, 9, "Last=end;") == 0);
  STANDIN_CHECK(S(t.GetUserid()) == "someone");
  STANDIN_CHECK(S(t.GetDataSource()) == "standin");
  return 0;
}

TEST(ODBCStandIn, RareReturnCodes) {
  struct Case {
    const char* scenario;
    const char* child;
  } cases[] = {
      {"errors", "StandInConnectErrors"},     {"stmterrors", "StandInStatementErrors"},
      {"needdata", "StandInNeedData"},        {"plain", "StandInWithoutExtendedFetch"},
      {"long", "StandInLongCompletedString"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunStandIn(c.scenario, c.child), 0UL) << c.child;
}
