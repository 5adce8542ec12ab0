// Fetching 100,000 rows of four columns (integer, double, two VARCHAR(32)) from SQLite: through
// WQuery with automatic binding (rowsets of 1 and 100) against raw driver-manager calls with
// bound columns, on the same file in the same run. Goal: the library within 1.1x of raw.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vexmol/wodbcquery.hpp>
#include <vexmol/wtransact.hpp>

namespace {

const int kRows = 100000;
LARGE_INTEGER g_frequency;

double Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / double(g_frequency.QuadPart);
}

std::string UnixPath(const std::string& windowsPath) {
  typedef char*(CDECL * ToUnix)(const WCHAR*);
  ToUnix toUnix = reinterpret_cast<ToUnix>(
      GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name"));
  if (!toUnix) return windowsPath;
  WCHAR wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH);
  char* unix = toUnix(wide);
  if (!unix) return windowsPath;
  std::string result(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// The driver manager's calls, bound by hand.
struct Raw {
  typedef short(WINAPI* AllocEnv)(void**);
  typedef short(WINAPI* AllocConnect)(void*, void**);
  typedef short(WINAPI* DriverConnect)(void*, HWND, const char*, short, char*, short, short*,
                                       unsigned short);
  typedef short(WINAPI* AllocStmt)(void*, void**);
  typedef short(WINAPI* ExecDirect)(void*, const char*, long);
  typedef short(WINAPI* Fetch)(void*);
  typedef short(WINAPI* BindCol)(void*, unsigned short, short, void*, long, long*);
  typedef short(WINAPI* FreeStmt)(void*, unsigned short);
  typedef short(WINAPI* One)(void*);

  explicit Raw(HMODULE m)
      : allocEnv(reinterpret_cast<AllocEnv>(GetProcAddress(m, "SQLAllocEnv"))),
        allocConnect(reinterpret_cast<AllocConnect>(GetProcAddress(m, "SQLAllocConnect"))),
        driverConnect(reinterpret_cast<DriverConnect>(GetProcAddress(m, "SQLDriverConnect"))),
        allocStmt(reinterpret_cast<AllocStmt>(GetProcAddress(m, "SQLAllocStmt"))),
        execDirect(reinterpret_cast<ExecDirect>(GetProcAddress(m, "SQLExecDirect"))),
        fetch(reinterpret_cast<Fetch>(GetProcAddress(m, "SQLFetch"))),
        bindCol(reinterpret_cast<BindCol>(GetProcAddress(m, "SQLBindCol"))),
        freeStmt(reinterpret_cast<FreeStmt>(GetProcAddress(m, "SQLFreeStmt"))),
        disconnect(reinterpret_cast<One>(GetProcAddress(m, "SQLDisconnect"))),
        freeConnect(reinterpret_cast<One>(GetProcAddress(m, "SQLFreeConnect"))),
        freeEnv(reinterpret_cast<One>(GetProcAddress(m, "SQLFreeEnv"))) {}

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
  BindCol bindCol;
  FreeStmt freeStmt;
  One disconnect, freeConnect, freeEnv;
  void* env = nullptr;
  void* dbc = nullptr;
};

const char kSelect[] = "SELECT i, d, a, b FROM t";

// One pass of raw bound fetching; answers the seconds and adds the checksum.
double RawPass(Raw& raw, bool readValues, unsigned long long& sum, int& rows) {
  void* stmt = nullptr;
  raw.allocStmt(raw.dbc, &stmt);
  long i = 0;
  double d = 0;
  char a[33], b[33];
  long li = 0, ld = 0, la = 0, lb = 0;
  double start = Now();
  raw.execDirect(stmt, kSelect, -3);
  raw.bindCol(stmt, 1, -16, &i, 4, &li);
  raw.bindCol(stmt, 2, 8, &d, 8, &ld);
  raw.bindCol(stmt, 3, 1, a, sizeof(a), &la);
  raw.bindCol(stmt, 4, 1, b, sizeof(b), &lb);
  while (raw.fetch(stmt) == 0) {
    if (!readValues) {
      ++rows;
      continue;
    }
    // The same work as the library's loop: the two texts become strings.
    WString ta(a, static_cast<WULong>(la)), tb(b, static_cast<WULong>(lb));
    sum += static_cast<unsigned long>(i) + static_cast<unsigned long>(d) + ta.GetAnsiLength() +
           tb.GetAnsiLength();
    ++rows;
  }
  double seconds = Now() - start;
  raw.freeStmt(stmt, 1);
  return seconds;
}

// One pass through WQuery with automatic binding: the bound storage is the value each row.
double LibraryPass(WTransaction& t, WULong rowset, bool readValues, unsigned long long& sum,
                   int& rows) {
  WQuery q;
  q.SetTransactionObject(&t);
  q.SetRowsetSize(rowset);
  q.SetBindPolicy(0);
  q.SetSQL(WString(kSelect));
  double start = Now();
  if (!q.Open()) return 0;
  while (q.Move(0, false, 1)) {
    if (!readValues) {
      ++rows;
      continue;
    }
    SDWORD i = 0;
    SDOUBLE d = 0;
    WString a, b;
    q.GetValue(1, 99).GetSLONG(i);
    q.GetValue(2, 99).GetDOUBLE(d);
    q.GetValue(3, 99).GetCHAR(a);
    q.GetValue(4, 99).GetCHAR(b);
    sum += static_cast<unsigned long>(i) + static_cast<unsigned long>(d) + a.GetAnsiLength() +
           b.GetAnsiLength();
    ++rows;
  }
  double seconds = Now() - start;
  q.Close();
  return seconds;
}

}  // namespace

int main() {
  QueryPerformanceFrequency(&g_frequency);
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

  // Best of three passes each, interleaved; every pass must read every row with the same sums.
  struct Mode {
    const char* name;
    bool readValues;
    double raw, lib1, lib100;
  } modes[] = {{"fetch and move", false, 1e9, 1e9, 1e9},
               {"fetch, move and read the four values", true, 1e9, 1e9, 1e9}};
  bool ok = true;
  for (Mode& m : modes) {
    for (int pass = 0; pass < 3; ++pass) {
      unsigned long long sums[3] = {0, 0, 0};
      int rows[3] = {0, 0, 0};
      double r = RawPass(raw, m.readValues, sums[0], rows[0]);
      double l1 = LibraryPass(t, 1, m.readValues, sums[1], rows[1]);
      double l100 = LibraryPass(t, 100, m.readValues, sums[2], rows[2]);
      for (int k = 0; k < 3; ++k) ok = ok && rows[k] == kRows && sums[k] == sums[0];
      if (r < m.raw) m.raw = r;
      if (l1 < m.lib1) m.lib1 = l1;
      if (l100 < m.lib100) m.lib100 = l100;
    }
  }
  t.Destroy();
  raw.Close();
  DeleteFileA(file);
  if (!ok) {
    std::printf("bench-odbc: the passes did not read the same rows\n");
    return 1;
  }
  std::printf("%d rows x 4 columns from SQLite (goal: library within 1.1x of raw)\n", kRows);
  for (const Mode& m : modes) {
    std::printf("%s\n", m.name);
    std::printf("  raw SQLFetch, bound columns   %8.1f ms\n", m.raw * 1e3);
    std::printf("  WQuery, rowset 1              %8.1f ms   ratio %5.2f (goal 1.10)\n",
                m.lib1 * 1e3, m.lib1 / m.raw);
    std::printf("  WQuery, rowset 100            %8.1f ms   ratio %5.2f (goal 1.10)\n",
                m.lib100 * 1e3, m.lib100 / m.raw);
  }
  return 0;
}
