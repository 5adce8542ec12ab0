/*
 * Supplies the ODBC tests with databases, with raw driver-manager access and with recorders of
 * values and events. A Database hands its settings to a library transaction through Configure, or
 * uses them itself as a connection string in Run, Scalar and Rows, so that data can be prepared
 * and read back without the library under test. Each of these three opens a connection of its own
 * and closes it on return. Names obtained from Table are remembered, and the destructor drops
 * those tables on the PostgreSQL server. Recorder and EventLog register themselves as handlers and
 * collect what arrives.
 */
#include "odbctest.hpp"

#include <stdio.h>

#include <algorithm>

namespace odbctest {

namespace {

// The driver manager, reached without the library for independent checks.
struct RawODBC {
  // The signatures must match the exported functions, WINAPI included: on 32-bit Windows a wrong
  // calling convention unbalances the stack. Results are ODBC return codes: 0 success, 1 success
  // with information, 100 no data, negative for errors.
  typedef short(WINAPI* AllocEnv)(void**);
  typedef short(WINAPI* AllocConnect)(void*, void**);
  typedef short(WINAPI* DriverConnect)(void*, HWND, const char*, short, char*, short, short*,
                                       unsigned short);
  typedef short(WINAPI* AllocStmt)(void*, void**);
  typedef short(WINAPI* ExecDirect)(void*, const char*, long);
  typedef short(WINAPI* Fetch)(void*);
  typedef short(WINAPI* GetData)(void*, unsigned short, short, void*, long, long*);
  typedef short(WINAPI* OneHandle)(void*);
  typedef short(WINAPI* FreeStmt)(void*, unsigned short);

  RawODBC() {
    module = LoadLibraryA("ODBC32");
    allocEnv = reinterpret_cast<AllocEnv>(GetProcAddress(module, "SQLAllocEnv"));
    allocConnect = reinterpret_cast<AllocConnect>(GetProcAddress(module, "SQLAllocConnect"));
    driverConnect = reinterpret_cast<DriverConnect>(GetProcAddress(module, "SQLDriverConnect"));
    allocStmt = reinterpret_cast<AllocStmt>(GetProcAddress(module, "SQLAllocStmt"));
    execDirect = reinterpret_cast<ExecDirect>(GetProcAddress(module, "SQLExecDirect"));
    fetch = reinterpret_cast<Fetch>(GetProcAddress(module, "SQLFetch"));
    getData = reinterpret_cast<GetData>(GetProcAddress(module, "SQLGetData"));
    freeStmt = reinterpret_cast<FreeStmt>(GetProcAddress(module, "SQLFreeStmt"));
    disconnect = reinterpret_cast<OneHandle>(GetProcAddress(module, "SQLDisconnect"));
    freeConnect = reinterpret_cast<OneHandle>(GetProcAddress(module, "SQLFreeConnect"));
    freeEnv = reinterpret_cast<OneHandle>(GetProcAddress(module, "SQLFreeEnv"));
  }
  // Teardown runs inwards out: the connection is closed, then freed, then its environment. The
  // module goes last because the function pointers lead into it. Statements have to be freed by
  // the caller before this runs.
  ~RawODBC() {
    if (connected) disconnect(dbc);
    if (dbc) freeConnect(dbc);
    if (env) freeEnv(env);
    if (module) FreeLibrary(module);
  }
  bool Connect(const std::string& text) {
    if (!allocEnv || allocEnv(&env) != 0 || allocConnect(env, &dbc) != 0) return false;
    char out[2048];
    short length = 0;
    // -3 is SQL_NTS, a null-terminated string. The closing 0 forbids a login dialog, so missing
    // data fails instead of waiting for a user.
    short rc = driverConnect(dbc, nullptr, text.c_str(), -3, out, sizeof(out), &length, 0);
    // Success with information (1) is also an open connection, one for which the driver has a
    // warning.
    connected = rc == 0 || rc == 1;
    return connected;
  }

  HMODULE module = nullptr;
  AllocEnv allocEnv = nullptr;
  AllocConnect allocConnect = nullptr;
  DriverConnect driverConnect = nullptr;
  AllocStmt allocStmt = nullptr;
  ExecDirect execDirect = nullptr;
  Fetch fetch = nullptr;
  GetData getData = nullptr;
  FreeStmt freeStmt = nullptr;
  OneHandle disconnect = nullptr, freeConnect = nullptr, freeEnv = nullptr;
  void* env = nullptr;
  void* dbc = nullptr;
  bool connected = false;
};

std::string Env(const char* name) {
  char value[512] = "";
  DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
  // On success n is the length without the terminator; for a value that does not fit it is the
  // size needed. Up to 511 characters are returned, and a longer value reads as empty, just like
  // an unset one.
  return n > 0 && n < sizeof(value) ? std::string(value) : std::string();
}

}  // namespace

std::string PgPort() { return Env("VEXMOL_PG_PORT"); }

std::string PgPassword() {
  std::string value = Env("VEXMOL_PG_PASSWORD");
  // The fallback contains characters with a meaning in connection strings, so ConnectString has to
  // quote it.
  return value.empty() ? std::string("vx;pw}{ 1") : value;
}

Database::Database(const std::string& kind) : _kind(kind) {
  if (_kind == "sqlite") {
    _folder.reset(new vxtest::TempFolder);
    _file = UnixPath(_folder->File("test.db"));
  }
}

// Tables on the shared server outlive the test unless dropped here, while an SQLite file goes with
// its folder. IF EXISTS is needed because Table records names that the test may never have
// created. Transactions using these tables should have ended by now, since DROP TABLE waits for
// locks held by other connections.
Database::~Database() {
  if (IsPg() && !_made.empty() && !PgPort().empty()) {
    std::vector<std::string> drops;
    for (const std::string& t : _made) drops.push_back("DROP TABLE IF EXISTS " + t);
    Run(drops);
  }
  _folder.reset();
}

bool Database::Available(std::string* reason) const {
  if (IsPg() && PgPort().empty()) {
    if (reason) *reason = "no PostgreSQL server: ./dev.sh test starts one (VEXMOL_PG_PORT)";
    return false;
  }
  return true;
}

void Database::Configure(WTransaction& transaction) const {
  transaction.SetDBMSName(WString("ODBC"));
  if (IsPg()) {
    transaction.SetDataSource(WString("vxpg"));
    transaction.SetUserid(WString(kPgUser));
    // The password is passed unquoted here, unlike in ConnectString, which builds the finished
    // string itself.
    transaction.SetPassword(WString(PgPassword().c_str()));
    transaction.SetConnectParams(WString(("Port=" + PgPort() + ";").c_str()));
  } else {
    transaction.SetDataSource(WString("vxsqlite"));
    transaction.SetConnectParams(WString(("Database=" + _file + ";").c_str()));
  }
}

std::string Database::ConnectString() const {
  if (IsPg()) {
    std::string pw;
    // Within braces a semicolon is plain text, but a closing brace would end the value and is
    // therefore doubled: a}b;c becomes {a}}b;c}.
    for (char c : PgPassword()) {
      pw += c;
      if (c == '}') pw += '}';
    }
    return std::string("DSN=vxpg;UID=") + kPgUser + ";PWD={" + pw + "};Port=" + PgPort() + ";";
  }
  return "DSN=vxsqlite;Database=" + _file + ";";
}

std::string Database::Table(const char* name) const {
  std::string table = name;
  if (IsPg()) {
    char suffix[32];
    // The process id keeps test processes that run side by side apart: "t" in process 4711 becomes
    // "t_4711".
    sprintf(suffix, "_%lu", GetCurrentProcessId());
    table += suffix;
  }
  // Asking again for the same name gives the same table and records it once. `_made` is mutable
  // because this method is const.
  if (std::find(_made.begin(), _made.end(), table) == _made.end()) _made.push_back(table);
  return table;
}

// Statements run in order under ODBC's default autocommit, so those before a failing one stay in
// effect. A failing statement also records a test failure; a failed connection only answers false.
bool Database::Run(const std::vector<std::string>& statements) const {
  RawODBC raw;
  if (!raw.Connect(ConnectString())) return false;
  for (const std::string& sql : statements) {
    void* stmt = nullptr;
    if (raw.allocStmt(raw.dbc, &stmt) != 0) return false;
    short rc = raw.execDirect(stmt, sql.c_str(), -3);
    // Dropped (option 1) before the result is examined, so the failure path leaves no statement
    // open.
    raw.freeStmt(stmt, 1);
    // 100 is no failure: an UPDATE or DELETE that touches no row may answer it.
    if (rc != 0 && rc != 1 && rc != 100) {
      ADD_FAILURE() << "setting up failed: " << sql;
      return false;
    }
  }
  return true;
}

// Connection and statement problems come back as marker texts that show up in a comparison. A
// query that fails and one without rows both give "". Text is cut to 255 characters by the buffer.
std::string Database::Scalar(const std::string& sql) const {
  RawODBC raw;
  if (!raw.Connect(ConnectString())) return "<no connection>";
  void* stmt = nullptr;
  if (raw.allocStmt(raw.dbc, &stmt) != 0) return "<no statement>";
  std::string result;
  if (raw.execDirect(stmt, sql.c_str(), -3) == 0 && raw.fetch(stmt) == 0) {
    char buffer[256] = "";
    long length = 0;
    raw.getData(stmt, 1, 1, buffer, sizeof(buffer), &length);
    // A negative length is the NULL indicator (-1), which tells NULL from an empty string.
    result = length < 0 ? "<null>" : buffer;
  }
  raw.freeStmt(stmt, 1);
  return result;
}

std::vector<std::vector<std::string>> Database::Rows(const std::string& sql,
                                                     const std::vector<short>& types) const {
  std::vector<std::vector<std::string>> rows;
  RawODBC raw;
  if (!raw.Connect(ConnectString())) return rows;
  void* stmt = nullptr;
  if (raw.allocStmt(raw.dbc, &stmt) != 0) return rows;
  if (raw.execDirect(stmt, sql.c_str(), -3) == 0) {
    while (raw.fetch(stmt) == 0) {
      std::vector<std::string> row;
      // The size of `types` sets how many columns are read. They are read from left to right, the
      // order that every driver supports for SQLGetData.
      for (size_t i = 0; i < types.size(); ++i) {
        // Each column is read in one call, so text beyond 1048575 bytes is cut off.
        std::vector<char> text(1 << 20, '\0');
        long number = 0;
        double real = 0;
        long length = 0;
        char buffer[64] = "";
        unsigned short column = static_cast<unsigned short>(i + 1);
        if (types[i] == 1) {
          raw.getData(stmt, column, 1, text.data(), static_cast<long>(text.size()), &length);
        } else if (types[i] == 8) {
          raw.getData(stmt, column, 8, &real, sizeof(real), &length);
          // 17 significant digits are enough to tell any two doubles apart; 0.1 is written as
          // 0.10000000000000001.
          snprintf(buffer, sizeof(buffer), "%.17g", real);
        } else {
          raw.getData(stmt, column, -16, &number, sizeof(number), &length);
          snprintf(buffer, sizeof(buffer), "%ld", number);
        }
        // The NULL test has to come first: for a NULL number the variable is still 0 and `buffer`
        // already holds "0".
        row.push_back(length < 0 ? "<null>" : types[i] == 1 ? text.data() : buffer);
      }
      rows.push_back(row);
    }
  }
  raw.freeStmt(stmt, 1);
  return rows;
}

bool Connect(WTransaction& transaction, const Database& db) {
  db.Configure(transaction);
  if (transaction.Connect()) return true;
  WLong native = 0;
  WString message, state;
  transaction.GetLastError(&native, &message, &state);
  // GetAnsiText may give null, and streaming a null char pointer is undefined, hence the empty
  // texts.
  ADD_FAILURE() << "connect failed: " << (state.GetAnsiText() ? state.GetAnsiText() : "") << " "
                << (message.GetAnsiText() ? message.GetAnsiText() : "");
  return false;
}

// Handlers and column are in place before the source is set, so nothing sent from then on is
// missed.
Recorder::Recorder(WDataSource* source, const char* column) : target(this) {
  SetEventHandler(DataOpenEvent, this, W_EVENT_HANDLER(&Recorder::OnOpen));
  SetEventHandler(DataAvailableEvent, this, W_EVENT_HANDLER(&Recorder::OnAvailable));
  SetEventHandler(DataCloseEvent, this, W_EVENT_HANDLER(&Recorder::OnClose));
  target.SetDataColumns(WString(column));
  target.SetDataSource(source);
}

// Detaches while the members still exist, so a source that lives longer does not keep a destroyed
// target.
Recorder::~Recorder() { target.SetDataSource(nullptr); }

WBool Recorder::OnOpen(WObject*, WEventData*) {
  ++opens;
  // The column text is parsed against the current source at every open, not once in the
  // constructor.
  target.ParseColumns(target.GetDataSource());
  return true;
}

WBool Recorder::OnAvailable(WObject*, WEventData*) {
  values.push_back(Text(target.GetSourceValue()));
  return true;
}

WBool Recorder::OnClose(WObject*, WEventData*) {
  ++closes;
  return true;
}

void EventLog::Watch(WEventGenerator& generator, WEventID id) {
  generator.SetEventHandler(id, this, W_EVENT_HANDLER(&EventLog::OnEvent));
}

WBool EventLog::OnEvent(WObject* source, WEventData* data) {
  // A call without data is logged as -1, so `events` and `senders` stay equally long and the same
  // index describes one event in both.
  events.push_back(data ? data->id : -1);
  senders.push_back(source);
  return false;
}

// Type 0 is the null value. A value that cannot be converted to text gives "<unreadable>", so
// neither case is mistaken for an empty string.
std::string Text(const WDataValue& value) {
  if (value.GetType() == 0) return "<null>";
  WString text;
  if (!value.GetCHAR(text)) return "<unreadable>";
  return text.GetAnsiText() ? text.GetAnsiText() : "";
}

std::string Cell(WQuery& query, int column) {
  return Text(query.GetValue(static_cast<WShort>(column), 99));
}

}  // namespace odbctest
