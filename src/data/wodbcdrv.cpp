// The driver manager's functions are looked up by name in the module; each
// forwarder calls its entry point unchanged (the driver manager's WINAPI
// convention).
#include <vexmol/wodbcdrv.hpp>

#include "../vxinternal.hpp"

// Reaches ODBC through a module loaded at run time, so one WODBCDriver object stands for one named
// module. Load finds the object in the shared Drivers list or creates it, and the constructor
// fills _entryPoints from g_bindings. Each forwarder then picks its slot by a literal number and
// goes through CallEntry, which hands the ODBC return code back untranslated. The users of a
// driver share one counted ODBC environment, taken with ReferenceEnvironment and given back with
// UnreferenceEnvironment. Unload destroys the object however many callers got it from Load, so
// handles and environment references must be given up first.
W_CLASS_IMPLEMENT(WODBCDriver, WObject)

WVector<WODBCDriver> WODBCDriver::Drivers VX_INIT_LEVEL(64)(true);

namespace {

// Ties an exported name to its slot in _entryPoints.
struct Binding {
  const char* name;
  // The ODBC function number, used directly as the array index, so it must stay below
  // EntryPointCount. Query code passes the same numbers to Check, for example 43 for SQLGetData.
  int number;
};

// The forwarders repeat these numbers as literals, and nothing at compile time links the two. A
// changed number here would make a forwarder call another function with the wrong arguments, or
// find an empty slot. The order of the rows does not matter, since each carries its own index.
const Binding g_bindings[] = {
    {"SQLAllocConnect", 1},
    {"SQLAllocEnv", 2},
    {"SQLAllocStmt", 3},
    {"SQLBindCol", 4},
    {"SQLCancel", 5},
    {"SQLColAttributes", 6},
    {"SQLConnect", 7},
    {"SQLDescribeCol", 8},
    {"SQLDisconnect", 9},
    {"SQLError", 10},
    {"SQLExecDirect", 11},
    {"SQLExecute", 12},
    {"SQLFetch", 13},
    {"SQLFreeConnect", 14},
    {"SQLFreeEnv", 15},
    {"SQLFreeStmt", 16},
    {"SQLGetCursorName", 17},
    {"SQLNumResultCols", 18},
    {"SQLPrepare", 19},
    {"SQLRowCount", 20},
    {"SQLSetCursorName", 21},
    {"SQLSetParam", 22},
    {"SQLTransact", 23},
    {"SQLColumns", 40},
    {"SQLDriverConnect", 41},
    {"SQLGetConnectOption", 42},
    {"SQLGetData", 43},
    {"SQLGetFunctions", 44},
    {"SQLGetInfo", 45},
    {"SQLGetStmtOption", 46},
    {"SQLGetTypeInfo", 47},
    {"SQLParamData", 48},
    {"SQLPutData", 49},
    {"SQLSetConnectOption", 50},
    {"SQLSetStmtOption", 51},
    {"SQLSpecialColumns", 52},
    {"SQLStatistics", 53},
    {"SQLTables", 54},
    {"SQLBrowseConnect", 55},
    {"SQLColumnPrivileges", 56},
    {"SQLDataSources", 57},
    {"SQLDescribeParam", 58},
    {"SQLExtendedFetch", 59},
    {"SQLForeignKeys", 60},
    {"SQLMoreResults", 61},
    {"SQLNativeSql", 62},
    {"SQLNumParams", 63},
    {"SQLParamOptions", 64},
    {"SQLPrimaryKeys", 65},
    {"SQLProcedureColumns", 66},
    {"SQLProcedures", 67},
    {"SQLSetPos", 68},
    {"SQLSetScrollOptions", 69},
    {"SQLTablePrivileges", 70},
    {"SQLDrivers", 71},
    {"SQLBindParameter", 72},
};

// Stands in for a null name in both Load and Unload, so a driver loaded with null is also the one
// unloaded with null.
const char g_defaultName[] = "ODBC32";

// Calls a bound entry point with the forwarder's arguments unchanged; an unbound one answers
// SQL_ERROR.
template <class... Args>
short CallEntry(void* entry, Args... args) {
  // The function type is built from the argument types the forwarder passes, so SQLSetStmtOption
  // calls through short(WINAPI*)(void*, unsigned short, unsigned long). The parameter types of the
  // forwarders are therefore the binary contract with the module: widening one compiles without
  // complaint but changes what the callee receives.
  typedef short(WINAPI * Entry)(Args...);
  return entry ? reinterpret_cast<Entry>(entry)(args...) : -1;
}

// Searches by name text, not by module, and returns the index in Drivers, or -1 when there is no
// match. Empty slots are skipped.
int FindDriver(const char* name) {
  for (int i = 0; i < WODBCDriver::Drivers.GetCount(); ++i) {
    WODBCDriver* driver = WODBCDriver::Drivers[i];
    if (driver && WString::Compare(driver->GetName(), name) == 0) return i;
  }
  return -1;
}

}  // namespace

// Takes its own hold on the module through _module, then resolves every row of g_bindings once, so
// later calls need no lookup by name.
WODBCDriver::WODBCDriver(const char* name, const WModule& module)
    : _name(name, static_cast<WULong>(-1)), _environment(nullptr), _environmentUsers(0) {
  _module.Load(module);
  // Numbers without a row in g_bindings, such as 0 and 24 to 39, are not touched by the next loop.
  // Clearing first makes them null, which CallEntry relies on to tell an unbound entry.
  for (int i = 0; i < EntryPointCount; ++i) _entryPoints[i] = nullptr;
  for (const Binding& binding : g_bindings)
    _entryPoints[binding.number] = _module.FindProcedure(binding.name);
}

// Leaves _environment alone: it is released by the count in UnreferenceEnvironment, which needs
// the entry points and must therefore run before this.
WODBCDriver::~WODBCDriver() {
  // The addresses point into the module, so they are dropped before it is unloaded.
  for (int i = 0; i < EntryPointCount; ++i) _entryPoints[i] = nullptr;
  _name.Clear();
  _module.Unload();
}

WString WODBCDriver::GetName() const { return _name; }

// The first user allocates the environment and later ones share it. Two calls make one SQLAllocEnv
// and a count of 2; the first UnreferenceEnvironment lowers it to 1 and the second frees the
// handle. A null result has taken no reference and must not be given back.
void* WODBCDriver::ReferenceEnvironment() {
  if (_environmentUsers != 0) {
    ++_environmentUsers;
  } else if (SQLAllocEnv(&_environment) == 0) {
    // Counted only after the allocation succeeded. On failure the count stays 0, so the next call
    // tries again.
    _environmentUsers = 1;
  } else {
    _environment = nullptr;
  }
  return _environment;
}

// Returns true whatever SQLFreeEnv answers, and also when there was nothing to release.
WBool WODBCDriver::UnreferenceEnvironment() {
  // The test for a positive count comes first, so a surplus call neither takes the count below
  // zero nor frees the handle twice.
  if (_environmentUsers > 0 && --_environmentUsers == 0) {
    SQLFreeEnv(_environment);
    _environment = nullptr;
  }
  return true;
}

// The returned object belongs to Drivers and must not be deleted by the caller. A second Load of
// the same name returns the same pointer and counts nothing.
WODBCDriver* WODBCDriver::Load(const char* name) {
  if (!name) name = g_defaultName;
  int index = FindDriver(name);
  if (index >= 0) return Drivers[index];
  WModule module;
  // The module is loaded before any object exists, so a name that cannot be loaded leaves Drivers
  // unchanged.
  if (!module.Load(name)) return nullptr;
  WODBCDriver* driver = new WODBCDriver(name, module);
  if (!driver) {
    // No WODBCDriver exists here whose destructor could unload the module.
    module.Unload();
    return nullptr;
  }
  if (Drivers.Append(driver) < 0) {
    // The list did not take the object, so it is still owned here; its destructor unloads the
    // module.
    delete driver;
    return nullptr;
  }
  return driver;
}

// Returns false when no driver of that name is loaded. On success, pointers obtained earlier from
// Load are dead, even if Load was called several times.
WBool WODBCDriver::Unload(const char* name) {
  if (!name) name = g_defaultName;
  int index = FindDriver(name);
  if (index < 0) return false;
  // The entry leaves the list before the object is destroyed, so FindDriver cannot meet a deleted
  // driver.
  delete Drivers.RemoveAt(index);
  return true;
}

// ---- forwarders
// ---------------------------------------------------------------------------

short WODBCDriver::SQLAllocConnect(void* env, void** connection) {
  return CallEntry(_entryPoints[1], env, connection);
}

short WODBCDriver::SQLAllocEnv(void** env) { return CallEntry(_entryPoints[2], env); }

short WODBCDriver::SQLAllocStmt(void* connection, void** statement) {
  return CallEntry(_entryPoints[3], connection, statement);
}

// The driver keeps both pointers and writes through them at each later fetch, so the buffers must
// outlive the binding. A null value pointer removes the binding, which is how the query code
// releases a column. For text in a rowset, valueMax is also the step between rows: with 20-byte
// cells, row index 3 is written at byte 60.
short WODBCDriver::SQLBindCol(void* statement, unsigned short column, short cType, void* value,
                              long valueMax, long* valueLength) {
  return CallEntry(_entryPoints[4], statement, column, cType, value, valueMax, valueLength);
}

short WODBCDriver::SQLCancel(void* statement) { return CallEntry(_entryPoints[5], statement); }

// Text attributes arrive in desc and numeric ones in descValue. AllocateColumnInfo therefore
// passes a null descValue for the label and a null desc for the numbers.
short WODBCDriver::SQLColAttributes(void* statement, unsigned short column, unsigned short descType,
                                    void* desc, short descMax, short* descLength, long* descValue) {
  return CallEntry(_entryPoints[6], statement, column, descType, desc, descMax, descLength,
                   descValue);
}

short WODBCDriver::SQLConnect(void* connection, unsigned char* dsn, short dsnLength,
                              unsigned char* uid, short uidLength, unsigned char* auth,
                              short authLength) {
  return CallEntry(_entryPoints[7], connection, dsn, dsnLength, uid, uidLength, auth, authLength);
}

// nameLength can report the full length of a name that was cut to nameMax, so a caller must
// compare it with the buffer size before using it as an index, as AllocateColumnInfo does.
short WODBCDriver::SQLDescribeCol(void* statement, unsigned short column, unsigned char* name,
                                  short nameMax, short* nameLength, short* sqlType,
                                  unsigned long* precision, short* scale, short* nullable) {
  return CallEntry(_entryPoints[8], statement, column, name, nameMax, nameLength, sqlType,
                   precision, scale, nullable);
}

short WODBCDriver::SQLDisconnect(void* connection) {
  return CallEntry(_entryPoints[9], connection);
}

// Hands out one queued error per call and answers 100 when none is left. It must be called before
// the failed handle is used again, since another ODBC call on it discards the errors. sqlState
// needs 6 bytes: five characters and the terminator.
short WODBCDriver::SQLError(void* env, void* connection, void* statement, unsigned char* sqlState,
                            long* nativeError, unsigned char* message, short messageMax,
                            short* messageLength) {
  return CallEntry(_entryPoints[10], env, connection, statement, sqlState, nativeError, message,
                   messageMax, messageLength);
}

short WODBCDriver::SQLExecDirect(void* statement, unsigned char* sql, long sqlLength) {
  return CallEntry(_entryPoints[11], statement, sql, sqlLength);
}

// Runs what SQLPrepare stored, reading bound parameters at this moment, so their values may change
// between two executions.
short WODBCDriver::SQLExecute(void* statement) { return CallEntry(_entryPoints[12], statement); }

// Not to be mixed with SQLExtendedFetch on the same open cursor under ODBC 2 rules; the query's
// rowset code uses SQLExtendedFetch.
short WODBCDriver::SQLFetch(void* statement) { return CallEntry(_entryPoints[13], statement); }

short WODBCDriver::SQLFreeConnect(void* connection) {
  return CallEntry(_entryPoints[14], connection);
}

short WODBCDriver::SQLFreeEnv(void* env) { return CallEntry(_entryPoints[15], env); }

// Option 2 removes the column bindings and keeps the statement, which PlaceCursor and UnbindColumn
// use. Option 1 destroys the statement, and the handle must not be used afterwards.
short WODBCDriver::SQLFreeStmt(void* statement, unsigned short option) {
  return CallEntry(_entryPoints[16], statement, option);
}

short WODBCDriver::SQLGetCursorName(void* statement, unsigned char* cursor, short cursorMax,
                                    short* cursorLength) {
  return CallEntry(_entryPoints[17], statement, cursor, cursorMax, cursorLength);
}

// Gives 0 for a statement without a result set, which AllocateColumnInfo treats as having no
// columns to describe.
short WODBCDriver::SQLNumResultCols(void* statement, short* columns) {
  return CallEntry(_entryPoints[18], statement, columns);
}

short WODBCDriver::SQLPrepare(void* statement, unsigned char* sql, long sqlLength) {
  return CallEntry(_entryPoints[19], statement, sql, sqlLength);
}

short WODBCDriver::SQLRowCount(void* statement, long* rows) {
  return CallEntry(_entryPoints[20], statement, rows);
}

short WODBCDriver::SQLSetCursorName(void* statement, unsigned char* cursor, short cursorLength) {
  return CallEntry(_entryPoints[21], statement, cursor, cursorLength);
}

short WODBCDriver::SQLSetParam(void* statement, unsigned short parameter, short cType,
                               short sqlType, unsigned long precision, short scale, void* value,
                               long* valueLength) {
  return CallEntry(_entryPoints[22], statement, parameter, cType, sqlType, precision, scale, value,
                   valueLength);
}

// Type 0 commits and 1 rolls back. With a null connection it acts on all connections of the
// environment.
short WODBCDriver::SQLTransact(void* env, void* connection, unsigned short type) {
  return CallEntry(_entryPoints[23], env, connection, type);
}

short WODBCDriver::SQLColumns(void* statement, unsigned char* qualifier, short qualifierLength,
                              unsigned char* owner, short ownerLength, unsigned char* name,
                              short nameLength, unsigned char* column, short columnLength) {
  return CallEntry(_entryPoints[40], statement, qualifier, qualifierLength, owner, ownerLength,
                   name, nameLength, column, columnLength);
}

short WODBCDriver::SQLDriverConnect(void* connection, HWND window, unsigned char* in,
                                    short inLength, unsigned char* out, short outMax,
                                    short* outLength, unsigned short completion) {
  return CallEntry(_entryPoints[41], connection, window, in, inLength, out, outMax, outLength,
                   completion);
}

short WODBCDriver::SQLGetConnectOption(void* connection, unsigned short option, void* value) {
  return CallEntry(_entryPoints[42], connection, option, value);
}

// Repeated calls for one long column continue where the last stopped. For a 150-character text and
// a 100-byte buffer, the first call gives 99 characters, returns 1 and reports 150; the second
// gives the other 51 and returns 0; a third returns 100. The loop in ReadCell depends on this
// sequence.
short WODBCDriver::SQLGetData(void* statement, unsigned short column, short cType, void* value,
                              long valueMax, long* valueLength) {
  return CallEntry(_entryPoints[43], statement, column, cType, value, valueMax, valueLength);
}

// Function 0 asks about all functions at once and fills an array of 100 elements; for a single
// function one element is enough.
short WODBCDriver::SQLGetFunctions(void* connection, unsigned short function,
                                   unsigned short* exists) {
  return CallEntry(_entryPoints[44], connection, function, exists);
}

// What is written to value depends on type: text, a 16-bit or a 32-bit number. DriverPositions
// reads bit masks and so passes an unsigned long.
short WODBCDriver::SQLGetInfo(void* connection, unsigned short type, void* value, short valueMax,
                              short* valueLength) {
  return CallEntry(_entryPoints[45], connection, type, value, valueMax, valueLength);
}

short WODBCDriver::SQLGetStmtOption(void* statement, unsigned short option, void* value) {
  return CallEntry(_entryPoints[46], statement, option, value);
}

short WODBCDriver::SQLGetTypeInfo(void* statement, short sqlType) {
  return CallEntry(_entryPoints[47], statement, sqlType);
}

// Answers 99 while a parameter still waits for its data, which is then sent through SQLPutData in
// one or more parts before this is called again.
short WODBCDriver::SQLParamData(void* statement, void** value) {
  return CallEntry(_entryPoints[48], statement, value);
}

short WODBCDriver::SQLPutData(void* statement, void* value, long valueLength) {
  return CallEntry(_entryPoints[49], statement, value, valueLength);
}

short WODBCDriver::SQLSetConnectOption(void* connection, unsigned short option,
                                       unsigned long value) {
  return CallEntry(_entryPoints[50], connection, option, value);
}

// A setting stays on the statement until it is changed. Code that lowers the rowset size to 1 has
// to put it back, as FetchEachRow and LeaveAlone do.
short WODBCDriver::SQLSetStmtOption(void* statement, unsigned short option, unsigned long value) {
  return CallEntry(_entryPoints[51], statement, option, value);
}

short WODBCDriver::SQLSpecialColumns(void* statement, unsigned short columnType,
                                     unsigned char* qualifier, short qualifierLength,
                                     unsigned char* owner, short ownerLength, unsigned char* name,
                                     short nameLength, unsigned short scope,
                                     unsigned short nullable) {
  return CallEntry(_entryPoints[52], statement, columnType, qualifier, qualifierLength, owner,
                   ownerLength, name, nameLength, scope, nullable);
}

short WODBCDriver::SQLStatistics(void* statement, unsigned char* qualifier, short qualifierLength,
                                 unsigned char* owner, short ownerLength, unsigned char* name,
                                 short nameLength, unsigned short unique, unsigned short accuracy) {
  return CallEntry(_entryPoints[53], statement, qualifier, qualifierLength, owner, ownerLength,
                   name, nameLength, unique, accuracy);
}

short WODBCDriver::SQLTables(void* statement, unsigned char* qualifier, short qualifierLength,
                             unsigned char* owner, short ownerLength, unsigned char* name,
                             short nameLength, unsigned char* tableType, short tableTypeLength) {
  return CallEntry(_entryPoints[54], statement, qualifier, qualifierLength, owner, ownerLength,
                   name, nameLength, tableType, tableTypeLength);
}

short WODBCDriver::SQLBrowseConnect(void* connection, unsigned char* in, short inLength,
                                    unsigned char* out, short outMax, short* outLength) {
  return CallEntry(_entryPoints[55], connection, in, inLength, out, outMax, outLength);
}

short WODBCDriver::SQLColumnPrivileges(void* statement, unsigned char* qualifier,
                                       short qualifierLength, unsigned char* owner,
                                       short ownerLength, unsigned char* name, short nameLength,
                                       unsigned char* column, short columnLength) {
  return CallEntry(_entryPoints[56], statement, qualifier, qualifierLength, owner, ownerLength,
                   name, nameLength, column, columnLength);
}

short WODBCDriver::SQLDataSources(void* env, unsigned short direction, unsigned char* name,
                                  short nameMax, short* nameLength, unsigned char* description,
                                  short descriptionMax, short* descriptionLength) {
  return CallEntry(_entryPoints[57], env, direction, name, nameMax, nameLength, description,
                   descriptionMax, descriptionLength);
}

short WODBCDriver::SQLDescribeParam(void* statement, unsigned short parameter, short* sqlType,
                                    unsigned long* precision, short* scale, short* nullable) {
  return CallEntry(_entryPoints[58], statement, parameter, sqlType, precision, scale, nullable);
}

// rowStatus needs one element for each row of the current rowset size. With fetch type 5, a
// positive row counts from the start and a negative one from the end, so -1 is the last row;
// PlaceCursor uses the negative form when only the distance from the end is known.
short WODBCDriver::SQLExtendedFetch(void* statement, unsigned short fetchType, long row,
                                    unsigned long* rowCount, unsigned short* rowStatus) {
  return CallEntry(_entryPoints[59], statement, fetchType, row, rowCount, rowStatus);
}

short WODBCDriver::SQLForeignKeys(void* statement, unsigned char* pkQualifier,
                                  short pkQualifierLength, unsigned char* pkOwner,
                                  short pkOwnerLength, unsigned char* pkName, short pkNameLength,
                                  unsigned char* fkQualifier, short fkQualifierLength,
                                  unsigned char* fkOwner, short fkOwnerLength,
                                  unsigned char* fkName, short fkNameLength) {
  return CallEntry(_entryPoints[60], statement, pkQualifier, pkQualifierLength, pkOwner,
                   pkOwnerLength, pkName, pkNameLength, fkQualifier, fkQualifierLength, fkOwner,
                   fkOwnerLength, fkName, fkNameLength);
}

short WODBCDriver::SQLMoreResults(void* statement) {
  return CallEntry(_entryPoints[61], statement);
}

short WODBCDriver::SQLNativeSql(void* connection, unsigned char* in, long inLength,
                                unsigned char* out, long outMax, long* outLength) {
  return CallEntry(_entryPoints[62], connection, in, inLength, out, outMax, outLength);
}

short WODBCDriver::SQLNumParams(void* statement, short* parameters) {
  return CallEntry(_entryPoints[63], statement, parameters);
}

// The driver keeps the row pointer and updates it while the statement executes, so it must remain
// valid until execution ends.
short WODBCDriver::SQLParamOptions(void* statement, unsigned long rows, unsigned long* row) {
  return CallEntry(_entryPoints[64], statement, rows, row);
}

short WODBCDriver::SQLPrimaryKeys(void* statement, unsigned char* qualifier, short qualifierLength,
                                  unsigned char* owner, short ownerLength, unsigned char* name,
                                  short nameLength) {
  return CallEntry(_entryPoints[65], statement, qualifier, qualifierLength, owner, ownerLength,
                   name, nameLength);
}

short WODBCDriver::SQLProcedureColumns(void* statement, unsigned char* qualifier,
                                       short qualifierLength, unsigned char* owner,
                                       short ownerLength, unsigned char* name, short nameLength,
                                       unsigned char* column, short columnLength) {
  return CallEntry(_entryPoints[66], statement, qualifier, qualifierLength, owner, ownerLength,
                   name, nameLength, column, columnLength);
}

short WODBCDriver::SQLProcedures(void* statement, unsigned char* qualifier, short qualifierLength,
                                 unsigned char* owner, short ownerLength, unsigned char* name,
                                 short nameLength) {
  return CallEntry(_entryPoints[67], statement, qualifier, qualifierLength, owner, ownerLength,
                   name, nameLength);
}

// Rows are numbered from 1 within the rowset, while _rowsetIndex starts at 0: PlaceCursor passes 5
// for index 4. Option 0 only positions the cursor.
short WODBCDriver::SQLSetPos(void* statement, unsigned short row, unsigned short option,
                             unsigned short lock) {
  return CallEntry(_entryPoints[68], statement, row, option, lock);
}

short WODBCDriver::SQLSetScrollOptions(void* statement, unsigned short concurrency, long keysetSize,
                                       unsigned short rowsetSize) {
  return CallEntry(_entryPoints[69], statement, concurrency, keysetSize, rowsetSize);
}

short WODBCDriver::SQLTablePrivileges(void* statement, unsigned char* qualifier,
                                      short qualifierLength, unsigned char* owner,
                                      short ownerLength, unsigned char* name, short nameLength) {
  return CallEntry(_entryPoints[70], statement, qualifier, qualifierLength, owner, ownerLength,
                   name, nameLength);
}

short WODBCDriver::SQLDrivers(void* env, unsigned short direction, unsigned char** description,
                              short descriptionMax, short** descriptionLength,
                              unsigned char** attributes, short attributesMax,
                              short** attributesLength) {
  return CallEntry(_entryPoints[71], env, direction, description, descriptionMax, descriptionLength,
                   attributes, attributesMax, attributesLength);
}

// The value and length are read when the statement executes, not here, so both must still be valid
// then. Unlike SQLSetParam, it carries the direction of the parameter and the size of its buffer,
// which output parameters need.
short WODBCDriver::SQLBindParameter(void* statement, unsigned short parameter, short parameterType,
                                    short cType, short sqlType, unsigned long precision,
                                    short scale, void* value, long valueMax, long* valueLength) {
  return CallEntry(_entryPoints[72], statement, parameter, parameterType, cType, sqlType, precision,
                   scale, value, valueMax, valueLength);
}
