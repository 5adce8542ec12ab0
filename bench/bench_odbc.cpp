// Reading 100,000 rows of four columns (integer, double, two VARCHAR(32)) from SQLite through
// WQuery, against the raw driver-manager calls a program would make for the same work, on the
// same file in one run, interleaved:
// - the bound policy (every column bound by the first fetch) against raw bound columns
//   (SQLFetch at rowset 1, SQLExtendedFetch with column arrays at rowset 100); goal 1.05;
// - the default policy (nothing bound: values read with SQLGetData) at rowsets 1 and 100
//   against raw SQLFetch and SQLGetData; goal 1.10;
// - the library's heap allocations per row of a bound read; goal 0.
// Every pass must read every row with the same checksum.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vexmol/wmemory.hpp>
#include <vexmol/wodbcquery.hpp>
#include <vexmol/wtransact.hpp>

#include "vxbench.hpp"
#include "vxheapcount.hpp"
#include "vxunixpath.hpp"

namespace {

using vxbench::CountingHeap;
using vxbench::g_countingHeap;
using vxtest::UnixPath;

const int kRows = 100000;
const int kRowset = 100;

// The driver manager's calls, bound by hand.
struct Raw {
  typedef short(WINAPI* AllocEnv)(void**);
  typedef short(WINAPI* AllocConnect)(void*, void**);
  typedef short(WINAPI* DriverConnect)(void*, HWND, const char*, short, char*, short, short*,
                                       unsigned short);
  typedef short(WINAPI* AllocStmt)(void*, void**);
  typedef short(WINAPI* ExecDirect)(void*, const char*, long);
  typedef short(WINAPI* Fetch)(void*);
  typedef short(WINAPI* ExtendedFetch)(void*, unsigned short, long, unsigned long*,
                                       unsigned short*);
  typedef short(WINAPI* BindCol)(void*, unsigned short, short, void*, long, long*);
  typedef short(WINAPI* GetData)(void*, unsigned short, short, void*, long, long*);
  typedef short(WINAPI* SetStmtOption)(void*, unsigned short, unsigned long);
  typedef short(WINAPI* FreeStmt)(void*, unsigned short);
  typedef short(WINAPI* One)(void*);

  template <class T>
  static T Find(HMODULE m, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m, name)));
  }
  explicit Raw(HMODULE m)
      : allocEnv(Find<AllocEnv>(m, "SQLAllocEnv")),
        allocConnect(Find<AllocConnect>(m, "SQLAllocConnect")),
        driverConnect(Find<DriverConnect>(m, "SQLDriverConnect")),
        allocStmt(Find<AllocStmt>(m, "SQLAllocStmt")),
        execDirect(Find<ExecDirect>(m, "SQLExecDirect")),
        fetch(Find<Fetch>(m, "SQLFetch")),
        extendedFetch(Find<ExtendedFetch>(m, "SQLExtendedFetch")),
        bindCol(Find<BindCol>(m, "SQLBindCol")),
        getData(Find<GetData>(m, "SQLGetData")),
        setStmtOption(Find<SetStmtOption>(m, "SQLSetStmtOption")),
        freeStmt(Find<FreeStmt>(m, "SQLFreeStmt")),
        disconnect(Find<One>(m, "SQLDisconnect")),
        freeConnect(Find<One>(m, "SQLFreeConnect")),
        freeEnv(Find<One>(m, "SQLFreeEnv")) {}

  bool Connect(const std::string& text) {
    if (!allocEnv || allocEnv(&env) != 0 || allocConnect(env, &dbc) != 0) return false;
    char out[1024];
    short length = 0;
    short rc = driverConnect(dbc, nullptr, text.c_str(), -3, out, sizeof(out), &length, 0);
    return rc == 0 || rc == 1;
  }
  void Close() {
    disconnect(dbc);
    freeConnect(dbc);
    freeEnv(env);
  }
  bool Exec(const char* sql) {
    void* stmt = nullptr;
    if (allocStmt(dbc, &stmt) != 0) return false;
    short rc = execDirect(stmt, sql, -3);
    freeStmt(stmt, 1);
    return rc == 0 || rc == 1;
  }

  AllocEnv allocEnv;
  AllocConnect allocConnect;
  DriverConnect driverConnect;
  AllocStmt allocStmt;
  ExecDirect execDirect;
  Fetch fetch;
  ExtendedFetch extendedFetch;
  BindCol bindCol;
  GetData getData;
  SetStmtOption setStmtOption;
  FreeStmt freeStmt;
  One disconnect, freeConnect, freeEnv;
  void* env = nullptr;
  void* dbc = nullptr;
};

const char kSelect[] = "SELECT i, d, a, b FROM t";

// What each pass does with a row, the same in every pass: the numbers are summed and the two
// texts become strings whose lengths are summed.
struct Sum {
  unsigned long long value = 0;
  long rows = 0;
  void Add(long i, double d, const WString& a, const WString& b) {
    value += static_cast<unsigned long>(i) + static_cast<unsigned long>(d) + a.GetAnsiLength() +
             b.GetAnsiLength();
    ++rows;
  }
};

// Raw bound columns: SQLFetch (rowset 1) or SQLExtendedFetch over column arrays.
double RawBound(Raw& raw, int rowset, Sum& sum) {
  void* stmt = nullptr;
  raw.allocStmt(raw.dbc, &stmt);
  static long i[kRowset], li[kRowset], ld[kRowset], la[kRowset], lb[kRowset];
  static double d[kRowset];
  static char a[kRowset][33], b[kRowset][33];
  static unsigned short status[kRowset];
  double start = vxbench::Now();
  if (rowset > 1) raw.setStmtOption(stmt, 9, static_cast<unsigned long>(rowset));
  raw.execDirect(stmt, kSelect, -3);
  raw.bindCol(stmt, 1, -16, i, 4, li);
  raw.bindCol(stmt, 2, 8, d, 8, ld);
  raw.bindCol(stmt, 3, 1, a, sizeof(a[0]), la);
  raw.bindCol(stmt, 4, 1, b, sizeof(b[0]), lb);
  if (rowset == 1) {
    while (raw.fetch(stmt) == 0) {
      WString ta(a[0], static_cast<WULong>(la[0])), tb(b[0], static_cast<WULong>(lb[0]));
      sum.Add(i[0], d[0], ta, tb);
    }
  } else {
    unsigned long fetched = 0;
    while (raw.extendedFetch(stmt, 1, 0, &fetched, status) == 0 && fetched > 0)
      for (unsigned long r = 0; r < fetched; ++r) {
        WString ta(a[r], static_cast<WULong>(la[r])), tb(b[r], static_cast<WULong>(lb[r]));
        sum.Add(i[r], d[r], ta, tb);
      }
  }
  double seconds = vxbench::Now() - start;
  raw.freeStmt(stmt, 1);
  return seconds;
}

// Raw SQLFetch and SQLGetData of the four columns.
double RawGetData(Raw& raw, Sum& sum) {
  void* stmt = nullptr;
  raw.allocStmt(raw.dbc, &stmt);
  double start = vxbench::Now();
  raw.execDirect(stmt, kSelect, -3);
  while (raw.fetch(stmt) == 0) {
    long i = 0, li = 0, ld = 0, la = 0, lb = 0;
    double d = 0;
    char a[33], b[33];
    raw.getData(stmt, 1, -16, &i, 4, &li);
    raw.getData(stmt, 2, 8, &d, 8, &ld);
    raw.getData(stmt, 3, 1, a, sizeof(a), &la);
    raw.getData(stmt, 4, 1, b, sizeof(b), &lb);
    WString ta(a, static_cast<WULong>(la)), tb(b, static_cast<WULong>(lb));
    sum.Add(i, d, ta, tb);
  }
  double seconds = vxbench::Now() - start;
  raw.freeStmt(stmt, 1);
  return seconds;
}

// Through WQuery: moves, and the four values of each row as a program reads them.
double Library(WTransaction& t, WULong rowset, WQueryBindPolicy policy, Sum& sum) {
  WQuery q;
  q.SetTransactionObject(&t);
  q.SetRowsetSize(rowset);
  q.SetBindPolicy(policy);
  q.SetSQL(WString(kSelect));
  double start = vxbench::Now();
  if (!q.Open()) return 0;
  WString a, b;
  while (q.Move(0, false, 1)) {
    SDWORD i = 0;
    SDOUBLE d = 0;
    q.GetValue(1, 99).GetSLONG(i);
    q.GetValue(2, 99).GetDOUBLE(d);
    q.GetValue(3, 99).GetCHAR(a);
    q.GetValue(4, 99).GetCHAR(b);
    sum.Add(i, d, a, b);
  }
  double seconds = vxbench::Now() - start;
  q.Close();
  return seconds;
}

// The library's heap allocations over `rows` rows of a bound read (the moves, the four values
// handed out and the numbers read from them), after the first rowset. A text read into a
// WString is the program's string and is not counted.
bool BoundAllocations(WTransaction& t, WULong rowset, long rows, double& perRow) {
  WQuery q;
  q.SetTransactionObject(&t);
  q.SetRowsetSize(rowset);
  q.SetBindPolicy(0);
  q.SetSQL(WString(kSelect));
  if (!q.Open()) return false;
  long read = 0;
  SDWORD i = 0;
  SDOUBLE d = 0;
  auto row = [&]() {
    if (!q.Move(0, false, 1)) return false;
    WDataValue vi = q.GetValue(1, 99), vd = q.GetValue(2, 99), va = q.GetValue(3, 99),
               vb = q.GetValue(4, 99);
    if (vi.GetSLONG(i) && vd.GetDOUBLE(d) && va.GetType() == 1 && vb.GetType() == 1) ++read;
    return true;
  };
  for (WULong k = 0; k < rowset && row();) ++k;
  WMemory::SetHeap(&g_countingHeap);
  WMemory::SetArrayHeap(&g_countingHeap);
  CountingHeap::allocations = 0;
  long start = read;
  while (read - start < rows && row()) {
  }
  LONG allocations = CountingHeap::allocations;
  WMemory::SetHeap(nullptr);
  WMemory::SetArrayHeap(nullptr);
  q.Close();
  if (!vxbench::Ran("bound read: rows read while counting", read - start, rows)) return false;
  perRow = double(allocations) / double(rows);
  return true;
}

}  // namespace

int main() {
  const char* driver = getenv("VEXMOL_SQLITE_DRIVER");
  std::string driverPath = driver ? driver : "/usr/lib/i386-linux-gnu/odbc/libsqlite3odbc.so";
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  char file[MAX_PATH];
  snprintf(file, sizeof(file), "%svexmol-bench-odbc-%lu.db", temp, GetCurrentProcessId());
  DeleteFileA(file);
  std::string params = "DRIVER=" + driverPath + ";Database=" + UnixPath(file) + ";";

  HMODULE odbc = LoadLibraryA("ODBC32");
  Raw raw(odbc);
  if (!odbc || !raw.Connect(params)) {
    std::printf("bench-odbc: no SQLite ODBC driver (%s)\n", driverPath.c_str());
    return 1;
  }
  char fill[512];
  snprintf(fill, sizeof(fill),
           "INSERT INTO t WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE "
           "x < %d) SELECT x, x * 0.5, printf('first text of row %%d', x), "
           "printf('second text %%08d', x) FROM n",
           kRows);
  if (!raw.Exec("CREATE TABLE t (i INTEGER, d DOUBLE, a VARCHAR(32), b VARCHAR(32))") ||
      !raw.Exec(fill)) {
    std::printf("bench-odbc: could not fill the table\n");
    return 1;
  }

  WTransaction t;
  t.SetDBMSName(WString("ODBC"));
  t.SetConnectParams(WString(params.c_str()));
  if (!t.Connect()) {
    std::printf("bench-odbc: the library could not connect\n");
    return 1;
  }

  // Best of the rounds, each side measured in turn.
  enum { kRawBound1, kRawBound100, kRawGetData, kBound1, kBound100, kGetData1, kGetData100, kN };
  double best[kN];
  for (double& b : best) b = 1e30;
  Sum reference;
  bool same = true;
  const int rounds = 5;
  for (int round = 0; round < rounds; ++round) {
    Sum sums[kN];
    double seconds[kN] = {
        RawBound(raw, 1, sums[kRawBound1]),       RawBound(raw, kRowset, sums[kRawBound100]),
        RawGetData(raw, sums[kRawGetData]),       Library(t, 1, 0, sums[kBound1]),
        Library(t, kRowset, 0, sums[kBound100]),  Library(t, 1, 1, sums[kGetData1]),
        Library(t, kRowset, 1, sums[kGetData100])};
    if (round == 0) reference = sums[0];
    for (int k = 0; k < kN; ++k) {
      same = same && sums[k].rows == kRows && sums[k].value == reference.value;
      if (seconds[k] < best[k]) best[k] = seconds[k];
    }
  }
  double perRow = 0;
  bool counted = BoundAllocations(t, kRowset, 20000, perRow);
  t.Destroy();
  raw.Close();
  DeleteFileA(file);
  if (!vxbench::Ran("rows read with the same checksum in every pass", same ? kRows : 0, kRows))
    return 1;
  std::printf("%d rows x 4 columns from SQLite, best of %d rounds (ms)\n", kRows, rounds);
  using vxbench::Verdict;
  auto line = [](const char* what, double library, double rawSeconds, double goal) {
    double ratio = library / rawSeconds;
    std::printf("%-46s %8.1f ms %8.1f ms  ratio %5.2f  (goal <= %.2f) %s\n", what, library * 1e3,
                rawSeconds * 1e3, ratio, goal, Verdict(ratio <= goal));
  };
  line("bound policy, rowset 1 / raw bound SQLFetch", best[kBound1], best[kRawBound1], 1.05);
  line("bound policy, rowset 100 / raw bound rowset 100", best[kBound100], best[kRawBound100],
       1.05);
  line("default policy, rowset 1 / raw SQLGetData", best[kGetData1], best[kRawGetData], 1.10);
  line("default policy, rowset 100 / raw SQLGetData", best[kGetData100], best[kRawGetData], 1.10);
  if (counted)
    std::printf("%-46s %8.2f per row  (goal 0) %s\n", "bound policy: library heap allocations",
                perRow, Verdict(perRow == 0));
  return vxbench::Exit();
}
