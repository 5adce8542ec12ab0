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

// Fills stack the next call may take with text.
__attribute__((noinline)) void SpoilStack() {
  volatile char junk[4096];
  for (size_t i = 0; i < sizeof(junk); ++i) junk[i] = 'x';
}

// A text option the driver answers with success without writing it: an empty text, not what
// the buffer held before.
VXTEST_CHILD(StandInTextOptionUnwritten) {
  WTransaction t;
  if (int line = Connected(t)) return line;
  for (WTOptionID id : {105, 106, 109}) {
    SpoilStack();
    WString value = t.GetStringOption(id);
    STANDIN_CHECK(!value.GetNull());
    STANDIN_CHECK(S(value).empty());
  }
  return 0;
}

// The number of SQLDriverConnect calls the scripted driver manager has answered.
int Connects() {
  typedef int(WINAPI * Count)();
  Count count =
      reinterpret_cast<Count>(GetProcAddress(GetModuleHandleA("odbc32"), "StandInConnects"));
  return count ? count() : -1;
}

// A completed string too long for the first buffer whose whole form cannot be had (the second
// connection fails, or completes a longer string): the fields stay as the program gave them.
VXTEST_CHILD(StandInLongStringNotHad) {
  WTransaction t;
  t.SetDBMSName(WString("ODBC"));
  t.SetDataSource(WString("standin"));
  t.SetUserid(WString("me"));
  t.SetConnectParams(WString("Extra=1;"));
  STANDIN_CHECK(t.Connect());
  STANDIN_CHECK(UsingStandIn());
  STANDIN_CHECK(t.GetConnected());
  STANDIN_CHECK(Connects() == 2);
  STANDIN_CHECK(S(t.GetUserid()) == "me");
  STANDIN_CHECK(S(t.GetDataSource()) == "standin");
  STANDIN_CHECK(S(t.GetConnectParams()) == "Extra=1;");
  return 0;
}

// Where the driver manager always shows its login dialog, a connection without it would
// complete another string than the one the user made: no second connection is made.
VXTEST_CHILD(StandInLongStringAfterDialog) {
  WTransaction t;
  t.SetDBMSName(WString("ODBC"));
  t.SetDataSource(WString("standin"));
  t.SetUserid(WString("me"));
  STANDIN_CHECK(t.SetLoginPrompt(2));  // SQL_DRIVER_PROMPT
  STANDIN_CHECK(t.Connect());
  STANDIN_CHECK(UsingStandIn());
  STANDIN_CHECK(Connects() == 1);
  STANDIN_CHECK(S(t.GetUserid()) == "me");
  STANDIN_CHECK(S(t.GetDataSource()) == "standin");
  return 0;
}

// Display sizes and rowsets whose buffers a driver could not be given: automatic and explicit
// binding refuse them, where 32-bit arithmetic would wrap to a small buffer.
VXTEST_CHILD(StandInHugeColumns) {
  WTransaction t;
  if (int line = Connected(t)) return line;
  struct Case {
    const char* display;
    WULong rowset;
    bool binds;
    WLong size;
  } cases[] = {
      {"16777215", 1, true, 16777216},  // one row of 16 MB: the largest buffer
      {"16777215", 2, false, 0},        // two such rows
      {"16777216", 1, false, 0},        // one byte more
      {"4294967295", 1, false, 0},      // display size + 1 wraps to 0
      {"4096", 0x100000, false, 0},     // rows x 4097 wraps to 1 MB
      {"10", 0x100000, true, 11},       // 11 MB in all
  };
  for (const Case& c : cases) {
    SetEnvironmentVariableA("VEXMOL_STANDIN_DISPLAY", c.display);
    for (int explicitly = 0; explicitly < 2; ++explicitly) {
      WODBCQuery q(nullptr);
      STANDIN_CHECK(q.SetTransactionObject(&t));
      STANDIN_CHECK(q.SetRowsetSize(c.rowset));
      STANDIN_CHECK(q.GetRowsetSize() == c.rowset);
      STANDIN_CHECK(q.SetBindPolicy(explicitly ? 2 : 0));
      q.SetSQL(WString("SELECT n FROM t"));
      STANDIN_CHECK(q.Open());
      STANDIN_CHECK(q.GetColumnCount() == 1);  // describes, and binds automatically
      if (explicitly) STANDIN_CHECK(q.BindColumn(1, 1, nullptr, 0, nullptr) == c.binds);
      WNativeDataType type = 0;
      WLong size = 0;
      void* buffer = nullptr;
      bool bound = q.QueryColumnBinding(1, &type, &buffer, &size, nullptr) != 0;
      if (bound != c.binds) {
        printf("display %s, rowset %lu, %s: bound %d\n", c.display, c.rowset,
               explicitly ? "explicit" : "automatic", bound);
        return __LINE__;
      }
      if (c.binds) {
        STANDIN_CHECK(type == 1);
        STANDIN_CHECK(size == c.size);
        STANDIN_CHECK(buffer != nullptr);
      }
      STANDIN_CHECK(q.Close());
    }
  }
  SetEnvironmentVariableA("VEXMOL_STANDIN_DISPLAY", nullptr);
  return 0;
}

// The scripted driver manager with a scrollable result of the integers 1 to 25, which
// reports every row number as unknown (-2): moves keep their rows all the same.
VXTEST_CHILD(StandInUnknownRowNumbers) {
  std::string path = vxtest::SelfFolder() + "odbc-standin-fetch\\odbc32.dll";
  HMODULE fetching = LoadLibraryA(path.c_str());
  STANDIN_CHECK(fetching != nullptr);
  STANDIN_CHECK(GetProcAddress(fetching, "SQLExtendedFetch") != nullptr);
  WTransaction t;
  t.SetDBMSName(WString("ODBC"));
  t.SetDataSource(WString("standin"));
  STANDIN_CHECK(t.Connect());
  STANDIN_CHECK(GetModuleHandleA("odbc32") == fetching);
  enum { kNext = 1, kFirst = 2, kLast = 3, kPrior = 4, kAbsolute = 5, kRelative = 6 };
  // The row after each move with rowsets of 1 and 10 (0: the move fails).
  struct Step {
    int type;
    long n;
    long row1, row10;
    bool bof, eof;
  } steps[] = {
      {kNext, 0, 1, 1, false, false},      {kNext, 0, 2, 2, false, false},
      {kAbsolute, 5, 5, 5, false, false},  {kRelative, 3, 8, 8, false, false},
      {kRelative, -2, 6, 6, false, false}, {kPrior, 0, 5, 5, false, false},
      {kFirst, 0, 1, 1, false, false},     {kLast, 0, 25, 25, false, false},
      {kPrior, 0, 24, 24, false, false},   {kAbsolute, 12, 12, 12, false, false},
      {kNext, 0, 13, 13, false, false},    {kFirst, 0, 1, 1, false, false},
      {kPrior, 0, 0, 0, true, false},      {kNext, 0, 1, 1, false, false},
      {kAbsolute, 26, 0, 0, false, true},  {kAbsolute, 3, 3, 3, false, false},
  };
  // Bound (policy 0) and read with SQLGetData (policy 2).
  for (WQueryBindPolicy policy : {0, 2})
    for (WULong rowset : {1UL, 10UL}) {
      WQuery q;
      STANDIN_CHECK(q.SetTransactionObject(&t));
      STANDIN_CHECK(q.SetRowsetSize(rowset));
      STANDIN_CHECK(q.SetBindPolicy(policy));
      q.SetSQL(WString("SELECT n FROM t"));
      STANDIN_CHECK(q.Open());
      int i = 0;
      for (const Step& s : steps) {
        long expected = rowset == 1 ? s.row1 : s.row10;
        WBool moved = q.Move(s.n, false, s.type);
        SDWORD bound = 0;
        WString text;
        bool right = moved == (expected != 0) && q.GetBOF() == s.bof && q.GetEOF() == s.eof;
        if (right && expected) {
          right = q.GetValue(1, 99).GetSLONG(bound) && bound == expected &&
                  q.GetValue(1, 1).GetCHAR(text) && S(text) == std::to_string(expected);
        }
        if (!right) {
          printf("policy %ld rowset %lu step %d: moved %d bof %d eof %d row %ld text %s\n",
                 static_cast<long>(policy), rowset, i, moved, q.GetBOF(), q.GetEOF(),
                 static_cast<long>(bound), S(text).c_str());
          return __LINE__;
        }
        ++i;
      }
      // Walking forward from row 3 visits each remaining row once and ends at EOF.
      int visited = 0;
      while (q.Move(0, false, kNext)) ++visited;
      STANDIN_CHECK(visited == 22);
      STANDIN_CHECK(q.GetEOF());
      STANDIN_CHECK(q.Close());
    }
  return 0;
}

// A long text whose rest the driver fails to give is unreadable (status 4, the query's
// error), never handed out cut nor as SQL NULL.
VXTEST_CHILD(StandInLongTextCut) {
  std::string path = vxtest::SelfFolder() + "odbc-standin-fetch\\odbc32.dll";
  HMODULE fetching = LoadLibraryA(path.c_str());
  STANDIN_CHECK(fetching != nullptr);
  WTransaction t;
  t.SetDBMSName(WString("ODBC"));
  t.SetDataSource(WString("standin"));
  STANDIN_CHECK(t.Connect());
  STANDIN_CHECK(GetModuleHandleA("odbc32") == fetching);
  for (WULong rowset : {1UL, 10UL}) {
    WQuery q;
    STANDIN_CHECK(q.SetTransactionObject(&t));
    STANDIN_CHECK(q.SetRowsetSize(rowset));
    q.SetSQL(WString("SELECT n FROM t"));
    STANDIN_CHECK(q.Open());
    STANDIN_CHECK(q.GetColumn(1).GetType() == -1);
    STANDIN_CHECK(!q.BindColumn(1, 1, nullptr, 0, nullptr));  // long data is never bound
    for (int row = 1; row <= 3; ++row) {
      STANDIN_CHECK(q.Move(0, false, 1));
      WDataValue value = q.GetValue(1, 99);
      STANDIN_CHECK(value.GetType() == 0);
      STANDIN_CHECK(value.GetStatus() == 4);
      WString message;
      STANDIN_CHECK(t.GetLastError(nullptr, &message, nullptr, &q));
      STANDIN_CHECK(!message.GetEmpty());
    }
    STANDIN_CHECK(q.Close());
  }
  return 0;
}

TEST(ODBCStandIn, RareReturnCodes) {
  struct Case {
    const char* scenario;
    const char* child;
  } cases[] = {
      {"errors", "StandInConnectErrors"},       {"stmterrors", "StandInStatementErrors"},
      {"needdata", "StandInNeedData"},          {"plain", "StandInWithoutExtendedFetch"},
      {"long", "StandInLongCompletedString"},   {"longfails", "StandInLongStringNotHad"},
      {"longgrows", "StandInLongStringNotHad"}, {"longprompt", "StandInLongStringAfterDialog"},
      {"plain", "StandInHugeColumns"},          {"plain", "StandInTextOptionUnwritten"},
      {"plain", "StandInUnknownRowNumbers"},    {"cuttext", "StandInLongTextCut"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunStandIn(c.scenario, c.child), 0UL) << c.child;
}
