/*
 * Drives one ODBC connection through a loaded driver object: allocating its handles, connecting,
 * ending transactions, reading and setting options, listing the catalog and reporting errors.
 * Create must obtain the driver, environment and connection handle before the rest can work, and
 * Connect calls it when needed. The login fields are joined into a connection string, the driver
 * completes it, and the completed string is split back into the same fields. Return codes mostly
 * pass through CheckODBCRetCode, which keeps the shared error flags, message and SQLSTATE that
 * GetLastError later hands out. Destroy undoes Create and leaves the object ready to be created
 * again.
 */
#include <string.h>

#include <vexmol/wodbcdrv.hpp>
#include <vexmol/wodbctrans.hpp>
#include <vexmol/wquery.hpp>
#include <vexmol/wwindow.hpp>

#include "../vxinternal.hpp"

W_CLASS_IMPLEMENT(WODBCTransaction, WTransaction)

const WString WODBCTransaction::_useridKW VX_INIT_LEVEL(64)("UID=");
// The "=" is part of each keyword: SplitConnectStr compares it with the text up to and including
// the first "=" of a pair.
const WString WODBCTransaction::_passwordKW VX_INIT_LEVEL(64)("PWD=");
const WString WODBCTransaction::_dataSourceKW VX_INIT_LEVEL(64)("DSN=");

namespace {

const short kSuccess = 0;
const short kSuccessWithInfo = 1;
// SQLError answers this code when no record is left, and SQLDataSources when its list has ended,
// so it is not necessarily a fault.
const short kNoData = 100;
const unsigned short kNoPrompt = 0;
const WTLoginPrompt kAlwaysPrompt = 2;
const int kMessageBytes = 2048;
const int kConnectOutBytes = 1024;
// The largest completed string a second connection is asked for.
const int kConnectOutMax = 32767;

// The number is passed to the driver unchanged as the ODBC option code. isString decides which
// accessor may touch the option, because a string option takes a text pointer where a numeric one
// takes a value.
struct OptionRow {
  WTOptionID number;
  const char* name;
  WBool isString;
};

// Sorted by name, not by number, so the position is not derived from the code: index 2 is option
// 109 and index 3 is option 108. GetOptionInfo exposes these positions to callers. The numbers
// must fill 101 to 112 without a gap, the range IsODBCOption accepts.
const OptionRow g_options[] = {
    {101, "AccessMode", false},     {102, "AutoCommit", false},   {109, "CurrentQualifier", true},
    {108, "IsolationLevel", false}, {103, "LoginTimeout", false}, {110, "ODBCCursors", false},
    {112, "PacketSize", false},     {111, "QuietMode", false},    {104, "Trace", false},
    {105, "TraceFile", true},       {106, "TranslateDLL", true},  {107, "TranslateOption", false},
};
const int kOptionCount = sizeof(g_options) / sizeof(g_options[0]);

// A value that would change the keywords of a connection string (";", braces,
// or blanks at either end, which drivers strip) goes in braces with "}"
// doubled; any other value is written as it is, since some drivers do not read
// braces.
void AppendValue(WString& out, const WString& value) {
  // The text may be null; it then counts as length 0, and nothing is appended after the keyword.
  const char* text = value.GetAnsiText();
  WULong length = text ? static_cast<WULong>(strlen(text)) : 0;
  WBool quote = length > 0 && (text[0] == ' ' || text[0] == '\t' || text[length - 1] == ' ' ||
                               text[length - 1] == '\t' || strpbrk(text, ";{}") != nullptr);
  if (!quote) {
    if (length) out.Concat(text);
    return;
  }
  // Example: the value "a;b}" is written as "{a;b}}}", where the first two closing braces stand
  // for the one in the value and the last ends the quoting.
  out.Concat("{");
  for (WULong i = 0; i < length; ++i) {
    // The cast through unsigned char keeps bytes of 0x80 and above from being sign-extended into a
    // different wide character.
    out.Concat(static_cast<WWidestChar>(static_cast<unsigned char>(text[i])));
    if (text[i] == '}') out.Concat("}");
  }
  out.Concat("}");
}

// Whether the key-value pairs name the key (compared without regard to case),
// which ends with "=".
WBool HasKey(const WString& pairs, const char* key) {
  const char* text = pairs.GetAnsiText();
  if (!text) return false;
  size_t keyLength = strlen(key);
  const char* p = text;
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == ';') ++p;
    if (!*p) break;
    if (_strnicmp(p, key, keyLength) == 0) return true;
    // Skip this pair, honouring a braced value.
    while (*p && *p != ';') {
      if (*p == '{') {
        ++p;
        while (*p && !(*p == '}' && p[1] != '}')) p += (*p == '}') ? 2 : 1;
        // At the end of an unclosed brace p already stands on the terminator and must not move
        // past it.
        if (*p) ++p;
      } else {
        ++p;
      }
    }
  }
  return false;
}

// Splits "a=1;b={x;y}}z};" into its pairs, each stripped of blanks, braces
// removed and "}}" read as "}". Empty parts are skipped.
void SplitPairs(const char* text, WVector<WString>& parts) {
  if (!text) return;
  WString part;
  WBool any = false;
  // Closes the current pair. A part that is blank after stripping is dropped, so ";;" or a
  // trailing ";" adds no entry.
  auto flush = [&]() {
    WString stripped = part.Strip(true, true);
    if (any && !stripped.GetEmpty()) parts.Append(new WString(stripped));
    part.Clear();
    any = false;
  };
  for (const char* p = text; *p; ++p) {
    if (*p == ';') {
      flush();
    } else if (*p == '{') {
      for (++p; *p; ++p) {
        if (*p == '}') {
          if (p[1] == '}') {
            // Steps over the first of two closing braces, so that the append below adds one "}"
            // and the value goes on.
            ++p;
          } else {
            break;
          }
        }
        part.Concat(static_cast<WWidestChar>(static_cast<unsigned char>(*p)));
        any = true;
      }
      // An unclosed brace leaves p on the terminator. Without this break the outer loop would step
      // past the end of the text; what was gathered is still kept by the last flush.
      if (!*p) break;
    } else {
      part.Concat(static_cast<WWidestChar>(static_cast<unsigned char>(*p)));
      any = true;
    }
  }
  // The last pair needs no ";" behind it, so it is closed here.
  flush();
}

}  // namespace

// No ODBC call is made here: the handles stay null until Create. The owner is held as a plain
// pointer, may be null, and is used to pass connect and disconnect events on.
WODBCTransaction::WODBCTransaction(WTransaction* owner)
    : _connected(false),
      _connection(nullptr),
      _environment(nullptr),
      _loginPrompt(3),
      _odbcDriver(nullptr),
      _info(false),
      _error(false),
      _nativeError(0),
      _owner(owner) {
  _dbmsName = WString("ODBC");
}

// The queries are removed while the driver and connection handle still exist, since Destroy clears
// both.
WODBCTransaction::~WODBCTransaction() {
  RemoveAllQueries();
  Destroy();
}

// ---- plain properties
// ---------------------------------------------------------------------

WString WODBCTransaction::GetConnectParams() const { return _connectParams; }
// This and the next three fields are just stored. They take effect when Connect builds its string,
// so a change on an open connection waits for the next connect, and a successful connect may
// replace them with what the driver answered.
WBool WODBCTransaction::SetConnectParams(const WString& params) {
  _connectParams = params;
  return true;
}
WString WODBCTransaction::GetDataSource() const { return _dataSource; }
WBool WODBCTransaction::SetDataSource(const WString& name) {
  _dataSource = name;
  return true;
}
WString WODBCTransaction::GetPassword() const { return _password; }
WBool WODBCTransaction::SetPassword(const WString& password) {
  _password = password;
  return true;
}
WString WODBCTransaction::GetUserid() const { return _userid; }
WBool WODBCTransaction::SetUserid(const WString& userid) {
  _userid = userid;
  return true;
}
WTLoginPrompt WODBCTransaction::GetLoginPrompt() const { return _loginPrompt; }
// The value goes unchanged to SQLDriverConnect as its completion argument, so it must be one of
// the ODBC prompt codes.
WBool WODBCTransaction::SetLoginPrompt(WTLoginPrompt prompt) {
  _loginPrompt = prompt;
  return true;
}
WBool WODBCTransaction::GetConnected() const { return _connected; }
WString WODBCTransaction::GetDBMSName() const { return _dbmsName; }

// Any name but "ODBC" is refused and the old one kept, which also makes Create with a name fail
// before a driver is loaded.
WBool WODBCTransaction::SetDBMSName(const WString& name) {
  if (WString::Compare(name, WString("ODBC"), false) != 0) return false;
  _dbmsName = name;
  return true;
}

// The raw handle as a number: 0 before Create has allocated it and again after Destroy.
WULong WODBCTransaction::GetConnectionHandle() const {
  return reinterpret_cast<WULong>(_connection);
}
WULong WODBCTransaction::GetEnvironmentHandle() const {
  return reinterpret_cast<WULong>(_environment);
}
WODBCDriver* WODBCTransaction::GetODBCDriver() const { return _odbcDriver; }

// ---- options
// ------------------------------------------------------------------------------

WLong WODBCTransaction::GetMaxOptionIndex() const { return kOptionCount - 1; }

WBool WODBCTransaction::IsODBCOption(WTOptionID id) { return id >= 101 && id <= 112; }

namespace {

// Whether an option's value is text: the driver writes a string where a number is read, and
// reads a string where a number is given.
WBool IsStringOption(WTOptionID id) {
  for (const OptionRow& row : g_options)
    if (row.number == id) return row.isString;
  return false;
}

}  // namespace

// Answers -1 for a missing driver, an unknown or text option, or a failed call; a failed call also
// leaves its details for GetLastError.
WLong WODBCTransaction::GetNumericOption(WTOptionID id) const {
  if (!_odbcDriver || !IsODBCOption(id) || IsStringOption(id)) return -1;
  unsigned long value = 0;
  short rc = _odbcDriver->SQLGetConnectOption(_connection, static_cast<unsigned short>(id), &value);
  return CheckODBCRetCode(rc) ? static_cast<WLong>(value) : -1;
}

WString WODBCTransaction::GetStringOption(WTOptionID id) const {
  if (!_odbcDriver || !IsODBCOption(id)) return WString();
  // SQLGetConnectOption reports no length: a zeroed buffer keeps an unwritten
  // one empty.
  char buffer[513];
  memset(buffer, 0, sizeof(buffer));
  short rc = _odbcDriver->SQLGetConnectOption(_connection, static_cast<unsigned short>(id), buffer);
  if (!CheckODBCRetCode(rc)) return WString();
  // Forces an end within the buffer even if the driver filled all of it.
  buffer[512] = '\0';
  return WString(buffer);
}

WBool WODBCTransaction::SetNumericOption(WTOptionID id, const WLong value) {
  if (!_odbcDriver || !IsODBCOption(id) || IsStringOption(id)) return false;
  return CheckODBCRetCode(_odbcDriver->SQLSetConnectOption(
      _connection, static_cast<unsigned short>(id), static_cast<unsigned long>(value)));
}

// The option call takes an integer argument, so the text's address travels in it. The address
// belongs to the caller's string, which stays alive for the length of the call; null text is sent
// as an empty string.
WBool WODBCTransaction::SetStringOption(WTOptionID id, const WString& value) {
  // A numeric option would take the text's address as its number.
  if (!_odbcDriver || !IsODBCOption(id) || !IsStringOption(id)) return false;
  const char* text = value.GetAnsiText();
  if (!text) text = "";
  return CheckODBCRetCode(_odbcDriver->SQLSetConnectOption(
      _connection, static_cast<unsigned short>(id), reinterpret_cast<unsigned long>(text)));
}

WTAccessMode WODBCTransaction::GetAccessMode() const { return GetNumericOption(101); }
WBool WODBCTransaction::SetAccessMode(WTAccessMode mode) { return SetNumericOption(101, mode); }
// A failed read gives -1 and so is reported as false, the same as auto-commit being off.
WBool WODBCTransaction::GetAutoCommit() const { return GetNumericOption(102) == 1; }
WBool WODBCTransaction::SetAutoCommit(WBool on) { return SetNumericOption(102, on ? 1 : 0); }
WTIsolationLevel WODBCTransaction::GetIsolationLevel() const { return GetNumericOption(108); }

// ODBC does not allow the isolation level to change inside an open transaction, so pending work is
// committed first. That work stays committed even if setting the level then fails, and without a
// connection handle the result is false.
WBool WODBCTransaction::SetIsolationLevel(WTIsolationLevel level) {
  if (!Commit()) return false;
  return SetNumericOption(108, level);
}

// Works in two directions. Index -1 looks the name up and fills in the number, so "PacketSize"
// gives 112; an index from 0 to GetMaxOptionIndex fills in both number and name. On failure the
// arguments are left untouched, and isString may be null.
WBool WODBCTransaction::GetOptionInfo(WTOptionID& id, WString& name, WBool* isString, WLong index) {
  const OptionRow* row = nullptr;
  if (index == -1) {
    if (name.GetEmpty()) return false;
    for (const OptionRow& r : g_options)
      if (WString::Compare(name, WString(r.name), false) == 0) {
        row = &r;
        break;
      }
    if (!row) return false;
    id = row->number;
  } else if (index >= 0 && index < kOptionCount) {
    row = &g_options[index];
    id = row->number;
    name = WString(row->name);
  } else {
    return false;
  }
  if (isString) *isString = row->isString;
  return true;
}

// ---- life of the connection
// ---------------------------------------------------------------

WBool WODBCTransaction::Create() {
  if (!_odbcDriver) {
    _odbcDriver = WODBCDriver::Load(nullptr);
    // The environment reference is taken only together with a newly loaded driver, so repeated
    // calls do not count it twice; Destroy gives it back once.
    if (_odbcDriver) _environment = _odbcDriver->ReferenceEnvironment();
  }
  if (!_odbcDriver) return false;
  // An allocated handle is kept, which makes a second Create harmless. If the allocation below
  // failed earlier, the driver is still held and just the allocation is tried again.
  if (_connection) return true;
  return CheckODBCRetCode(_odbcDriver->SQLAllocConnect(_environment, &_connection));
}

WBool WODBCTransaction::Create(const WString& dbmsName) {
  if (!SetDBMSName(dbmsName)) return false;
  return Create();
}

// Example: user "sa", password "a;b", data source "Sales" and parameters "APP=x" give
// "UID=sa;PWD={a;b};DSN=Sales;APP=x". The fields stand before the parameters, so a filled field
// wins over the same keyword there.
WBool WODBCTransaction::BuildConnectStr() {
  // A user id or password given in the parameters holds when the field is empty
  // (the first occurrence of a keyword is the one drivers read). An empty data
  // source is left out: the parameters may name a DRIVER, and "DSN=;" makes
  // some driver managers fall back to a default driver that opens a stray
  // database.
  WString out;
  if (!_userid.GetEmpty() || !HasKey(_connectParams, "UID=")) {
    out.Concat(_useridKW);
    AppendValue(out, _userid);
    out.Concat(";");
  }
  if (!_password.GetEmpty() || !HasKey(_connectParams, "PWD=")) {
    out.Concat(_passwordKW);
    AppendValue(out, _password);
    out.Concat(";");
  }
  if (!_dataSource.GetEmpty()) {
    out.Concat(_dataSourceKW);
    AppendValue(out, _dataSource);
    out.Concat(";");
  }
  if (!_connectParams.GetEmpty()) out.Concat(_connectParams);
  _connectString = out;
  return true;
}

// The reverse of BuildConnectStr, run on the string the driver completed. Pairs with the three
// known keywords go to their fields; the others, including parts without "=", are gathered again
// into the parameters.
WBool WODBCTransaction::SplitConnectStr() {
  WVector<WString> parts(true);
  SplitPairs(_connectString.GetAnsiText(), parts);
  _connectParams = WString();
  for (int i = 0; i < parts.GetCount(); ++i) {
    const WString& part = *parts[i];
    // 0xFFFFFFFF means that no "=" was found. For "UID=sa" the position is 3, so the key is the
    // first four characters, "UID=", and the value is "sa".
    WULong equals = part.Position('=');
    WString key = equals == 0xFFFFFFFFUL ? WString() : part.Left(equals + 1);
    WString value = equals == 0xFFFFFFFFUL ? WString() : part.Substring(equals + 1);
    if (!key.GetEmpty() && WString::Compare(key, _useridKW) == 0) {
      _userid = value;
    } else if (!key.GetEmpty() && WString::Compare(key, _passwordKW) == 0) {
      // Drivers may answer an encoded form; the program's own password stays.
      if (_password.GetEmpty()) _password = value;
    } else if (!key.GetEmpty() && WString::Compare(key, _dataSourceKW) == 0) {
      _dataSource = value;
    } else {
      _connectParams.Concat(part);
      _connectParams.Concat(";");
    }
  }
  return true;
}

// Opens the connection and takes over the completed string. The caller must have allocated the
// handle and built _connectString; a refused connection leaves all fields as they were.
WBool WODBCTransaction::DriverConnect(HWND window) {
  char buffer[kConnectOutBytes];
  buffer[0] = '\0';
  short outLength = 0;
  // Points into _connectString and is used again for the second connection below, so that string
  // must not be reassigned before then.
  const char* in = _connectString.GetAnsiText();
  short rc = _odbcDriver->SQLDriverConnect(
      _connection, window, reinterpret_cast<unsigned char*>(const_cast<char*>(in ? in : "")),
      -3 /* SQL_NTS */, reinterpret_cast<unsigned char*>(buffer), kConnectOutBytes, &outLength,
      static_cast<unsigned short>(_loginPrompt));
  if (!CheckODBCRetCode(rc)) return false;
  // From here on the result is true: failing to obtain the whole completed string does not undo an
  // open connection.
  _connected = true;
  // ODBC reports the full length even when it had to cut the text. With a 1024-byte buffer, 1023
  // still fits beside the terminator, while 1024 means the text was cut.
  if (outLength >= 0 && outLength < kConnectOutBytes) {
    buffer[outLength] = '\0';
    _connectString = WString(buffer);
    SplitConnectStr();
    return true;
  }
  // The completed string did not fit. Ask a second connection, without a
  // prompt, for the whole of it; when that cannot be had the fields stay as the
  // program gave them. Where the login dialog is always shown (SQL_DRIVER_PROMPT)
  // the completed string holds what the user entered, which a connection without
  // the dialog would not complete: the fields stay then too.
  WBool complete = false;
  void* probe = nullptr;
  // The calls on the second connection are compared directly instead of going through
  // CheckODBCRetCode, so their outcome does not overwrite the error state of the real connection.
  if (_loginPrompt != kAlwaysPrompt && outLength > 0 && outLength <= kConnectOutMax &&
      _odbcDriver->SQLAllocConnect(_environment, &probe) == kSuccess) {
    WString full;
    char* out = full.Lock(static_cast<WULong>(outLength) + 1, WStringTypeAnsi);
    short fullLength = 0;
    if (out) {
      out[0] = '\0';
      short probeRc = _odbcDriver->SQLDriverConnect(
          probe, nullptr, reinterpret_cast<unsigned char*>(const_cast<char*>(in ? in : "")), -3,
          reinterpret_cast<unsigned char*>(out), static_cast<short>(outLength + 1), &fullLength,
          kNoPrompt);
      // Accepts the answer only if it fits the buffer, which has room for outLength characters and
      // the terminator; a longer one would have been cut as well.
      if ((probeRc == kSuccess || probeRc == kSuccessWithInfo) && fullLength >= 0 &&
          fullLength <= outLength) {
        out[fullLength] = '\0';
        complete = true;
      }
      // ODBC requires a connection to be closed before its handle is freed, so this must precede
      // SQLFreeConnect.
      if (probeRc == kSuccess || probeRc == kSuccessWithInfo) _odbcDriver->SQLDisconnect(probe);
      full.Unlock();
    }
    _odbcDriver->SQLFreeConnect(probe);
    if (complete) {
      _connectString = full;
      SplitConnectStr();
    }
  }
  return true;
}

// An open connection is kept as it is, without looking at changed fields. A null parent gives the
// driver no window for its login dialog.
WBool WODBCTransaction::Connect(WWindow* parent) {
  if (!_connection && !Create()) return false;
  if (!_connection) return false;
  if (_connected) return true;
  BuildConnectStr();
  if (!DriverConnect(parent ? parent->GetHandle() : nullptr)) return false;
  // Queries are told once the connection is open, the owner's first and then this object's own.
  if (_owner) _owner->NotifyQueries(ConnectEvent, nullptr);
  NotifyQueries(ConnectEvent, nullptr);
  return true;
}

WBool WODBCTransaction::Disconnect() {
  if (!_connected) return true;
  // The queries hear of the disconnect while the connection still works, so this must come before
  // SQLDisconnect.
  if (_owner) _owner->NotifyQueries(DisconnectEvent, nullptr);
  NotifyQueries(DisconnectEvent, nullptr);
  WBool ok = CheckODBCRetCode(_odbcDriver ? _odbcDriver->SQLDisconnect(_connection) : -1);
  // A refused disconnect, as ODBC gives while a transaction is still open, leaves the object
  // marked as connected, so the call can be repeated after Commit or Rollback.
  if (ok) _connected = false;
  return ok;
}

// Releases in reverse order of Create: disconnect, free the connection, then give up the
// environment. The result reflects only the freeing of the handle. Clearing the pointers makes a
// second call do nothing and lets Create start afresh.
WBool WODBCTransaction::Destroy() {
  Disconnect();
  WBool ok = true;
  if (_connection && _odbcDriver) ok = CheckODBCRetCode(_odbcDriver->SQLFreeConnect(_connection));
  if (_odbcDriver && _environment) _odbcDriver->UnreferenceEnvironment();
  _odbcDriver = nullptr;
  _environment = nullptr;
  _connection = nullptr;
  _connected = false;
  return ok;
}

// Passing the connection along with the environment limits the call to this connection's
// transaction.
WBool WODBCTransaction::Commit() {
  if (!_connection || !_odbcDriver) return false;
  return CheckODBCRetCode(_odbcDriver->SQLTransact(_environment, _connection, 0));
}

WBool WODBCTransaction::Rollback() {
  if (!_connection || !_odbcDriver) return false;
  return CheckODBCRetCode(_odbcDriver->SQLTransact(_environment, _connection, 1));
}

// Walks the list of data sources: pass first as true once, then false until the result is false.
// It needs the environment from Create but no open connection. At the end of the list the driver
// answers 100; if no error record is pending, RefreshErrorInfo clears the error flag again, which
// tells the end from a failure.
WBool WODBCTransaction::GetDataSourceInfo(WString* name, WString* description, WBool first) {
  if (!_odbcDriver) return false;
  char nameBuffer[256];
  char descriptionBuffer[1024];
  short nameLength = 0;
  short descriptionLength = 0;
  nameBuffer[0] = descriptionBuffer[0] = '\0';
  short rc = _odbcDriver->SQLDataSources(
      _environment, first ? 2 : 1, reinterpret_cast<unsigned char*>(nameBuffer), sizeof(nameBuffer),
      &nameLength, reinterpret_cast<unsigned char*>(descriptionBuffer), sizeof(descriptionBuffer),
      &descriptionLength);
  if (!CheckODBCRetCode(rc)) return false;
  nameBuffer[sizeof(nameBuffer) - 1] = '\0';
  descriptionBuffer[sizeof(descriptionBuffer) - 1] = '\0';
  if (name) *name = WString(nameBuffer);
  if (description) *description = WString(descriptionBuffer);
  return true;
}

// ---- catalog lists
// ------------------------------------------------------------------------

namespace {

struct Pattern {
  unsigned char* text;
  short length;
};

// A null string becomes a null pointer, which the catalog calls read as no restriction, while
// other text is sent as NUL-terminated (-3). The pointer belongs to the string passed in, so that
// string must outlive the call.
Pattern PatternOf(const WString& s) {
  if (s.GetNull()) return {nullptr, 0};
  return {reinterpret_cast<unsigned char*>(const_cast<char*>(s.GetAnsiText())), -3};
}

}  // namespace

// Runs an ODBC catalog function on the query's own statement, so the rows can then be read through
// the query like any other result. The type picks the function, and each function uses just the
// patterns it takes.
WBool WODBCTransaction::List(WQuery* query, WTListType type, const WTListSource* source,
                             const WTListSource* source2, WULong flags) {
  if (!query || !source || !_odbcDriver) return false;
  // A catalog call needs a statement without an open cursor. The query therefore stays closed when
  // a later step fails.
  query->Close();
  void* statement = reinterpret_cast<void*>(query->GetHandle());
  Pattern q = PatternOf(source->qualifier), o = PatternOf(source->owner),
          n = PatternOf(source->name), c = PatternOf(source->column),
          t = PatternOf(source->tableType);
  short rc;
  WODBCDriver* d = _odbcDriver;
  switch (type) {
    case 1:
      rc = d->SQLColumnPrivileges(statement, q.text, q.length, o.text, o.length, n.text, n.length,
                                  c.text, c.length);
      break;
    case 2:
      rc = d->SQLColumns(statement, q.text, q.length, o.text, o.length, n.text, n.length, c.text,
                         c.length);
      break;
    // The first source names the table with the primary key, the second the table whose foreign
    // keys refer to it, hence the need for both. The braces give the patterns their own scope, so
    // the later cases do not jump past their initialisation.
    case 3: {
      if (!source2) return false;
      Pattern fq = PatternOf(source2->qualifier), fo = PatternOf(source2->owner),
              fn = PatternOf(source2->name);
      rc = d->SQLForeignKeys(statement, q.text, q.length, o.text, o.length, n.text, n.length,
                             fq.text, fq.length, fo.text, fo.length, fn.text, fn.length);
      break;
    }
    case 4:
      // Bit 1 of the flags limits the list to unique indexes, and bit 2 asks for accurate
      // statistics even if they are costly to fetch. Flags 3 thus pass 0 and 1, and flags 0 pass 1
      // and 0.
      rc = d->SQLStatistics(statement, q.text, q.length, o.text, o.length, n.text, n.length,
                            (flags & 1) ? 0 : 1, (flags & 2) ? 1 : 0);
      break;
    case 5:
      rc = d->SQLPrimaryKeys(statement, q.text, q.length, o.text, o.length, n.text, n.length);
      break;
    case 6:
      rc = d->SQLProcedureColumns(statement, q.text, q.length, o.text, o.length, n.text, n.length,
                                  c.text, c.length);
      break;
    case 7:
      rc = d->SQLProcedures(statement, q.text, q.length, o.text, o.length, n.text, n.length);
      break;
    case 8:
      rc = d->SQLTablePrivileges(statement, q.text, q.length, o.text, o.length, n.text, n.length);
      break;
    case 9:
      rc = d->SQLTables(statement, q.text, q.length, o.text, o.length, n.text, n.length, t.text,
                        t.length);
      break;
    default:
      return false;
  }
  // The query is passed along so that the error record is read from its statement, where catalog
  // calls leave it.
  if (!CheckODBCRetCode(rc, query)) return false;
  return query->Open(false);
}

// ---- errors
// -------------------------------------------------------------------------------

WBool WODBCTransaction::CheckODBCRetCode(short rc, WQuery* query) const {
  if (rc == kSuccess) {
    _error = _info = false;
  } else if (rc == kSuccessWithInfo) {
    _info = true;
    _error = false;
  } else {
    _error = true;
    _info = false;
  }
  if (_error || _info) RefreshErrorInfo(query);
  return rc == kSuccess || rc == kSuccessWithInfo;
}

// Reads one pending record of the statement (or, with a null statement, of the
// connection) and answers the SQLError code; only a record the driver wrote is
// kept.
short WODBCTransaction::ReadErrorRecord(void* statement) const {
  char state[6];
  char message[kMessageBytes];
  long native = 0;
  short length = 0;
  memset(state, 0, sizeof(state));
  message[0] = '\0';
  short rc = _odbcDriver->SQLError(
      _environment, _connection, statement, reinterpret_cast<unsigned char*>(state), &native,
      reinterpret_cast<unsigned char*>(message), kMessageBytes, &length);
  if (rc != kSuccess && rc != kSuccessWithInfo) return rc;
  if (length < 0) length = 0;
  // The reported length is that of the whole message and may exceed the buffer; it is limited to
  // 2047 so the terminator stays inside.
  if (length >= kMessageBytes) length = kMessageBytes - 1;
  message[length] = '\0';
  state[5] = '\0';
  _message = WString(message);
  _sqlstate = WString(state);
  _nativeError = native;
  return rc;
}

// Loads the next pending record into the shared fields. When none is left, flags and texts are
// cleared, which is how GetLastError finds its end.
WBool WODBCTransaction::RefreshErrorInfo(WQuery* query) const {
  if (!_odbcDriver) {
    _error = _info = false;
    return true;
  }
  void* statement = query ? reinterpret_cast<void*>(query->GetHandle()) : nullptr;
  short rc = ReadErrorRecord(statement);
  // A failure may have been recorded on the connection rather than on the statement, so the
  // connection is asked when the statement has nothing.
  if (rc == kNoData && statement) rc = ReadErrorRecord(nullptr);
  if (rc == kNoData) {
    _error = _info = false;
    _message = WString();
    _sqlstate = WString();
    _nativeError = 0;
    return true;
  }
  return rc == kSuccess || rc == kSuccessWithInfo;
}

// Hands out the record already held, then loads the next, so callers repeat it until it answers
// false. With two pending records the first call gives the first and fetches the second, the
// second call gives that one and clears the flags, and the third answers false. The output
// arguments are filled even then, and each may be null.
WBool WODBCTransaction::GetLastError(WLong* native, WString* message, WString* sqlstate,
                                     WQuery* query) {
  // Statement calls leave the connection's flags alone: their records are read
  // here.
  if (!_error && !_info && query && _odbcDriver && query->GetHandle() &&
      ReadErrorRecord(reinterpret_cast<void*>(query->GetHandle())) == kSuccess)
    _error = true;
  if (native) *native = _nativeError;
  if (message) *message = _message;
  if (sqlstate) *sqlstate = _sqlstate;
  if (!_error && !_info) return false;
  RefreshErrorInfo(query);
  return true;
}

// Replaces the error state with one from the program, without a native code or SQLSTATE. With
// either flag set, the next GetLastError returns this message and then goes on to any records the
// driver still holds.
WBool WODBCTransaction::SetError(WBool error, WBool info, const WString& message) {
  _error = error;
  _info = info;
  _nativeError = 0;
  _message = message;
  _sqlstate = WString();
  return true;
}
