// The driver manager's functions are looked up by name in the module; each
// forwarder calls its entry point unchanged (the driver manager's WINAPI
// convention).
#include <vexmol/wodbcdrv.hpp>

#include "../vxinternal.hpp"

W_CLASS_IMPLEMENT(WODBCDriver, WObject)

WVector<WODBCDriver> WODBCDriver::Drivers VX_INIT_LEVEL(64)(true);

namespace {

struct Binding {
  const char *name;
  int number;
};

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

const char g_defaultName[] = "ODBC32";

int FindDriver(const char *name) {
  for (int i = 0; i < WODBCDriver::Drivers.GetCount(); ++i) {
    WODBCDriver *driver = WODBCDriver::Drivers[i];
    if (driver && WString::Compare(driver->GetName(), name) == 0) return i;
  }
  return -1;
}

}  // namespace

WODBCDriver::WODBCDriver(const char *name, const WModule &module)
    : _name(name, static_cast<WULong>(-1)), _environment(nullptr), _environmentUsers(0) {
  _module.Load(module);
  for (int i = 0; i < EntryPointCount; ++i) _entryPoints[i] = nullptr;
  for (const Binding &binding : g_bindings)
    _entryPoints[binding.number] = _module.FindProcedure(binding.name);
}

WODBCDriver::~WODBCDriver() {
  for (int i = 0; i < EntryPointCount; ++i) _entryPoints[i] = nullptr;
  _name.Clear();
  _module.Unload();
}

WString WODBCDriver::GetName() const { return _name; }

void *WODBCDriver::ReferenceEnvironment() {
  if (_environmentUsers != 0) {
    ++_environmentUsers;
  } else if (SQLAllocEnv(&_environment) == 0) {
    _environmentUsers = 1;
  } else {
    _environment = nullptr;
  }
  return _environment;
}

WBool WODBCDriver::UnreferenceEnvironment() {
  if (_environmentUsers > 0 && --_environmentUsers == 0) {
    SQLFreeEnv(_environment);
    _environment = nullptr;
  }
  return true;
}

WODBCDriver *WODBCDriver::Load(const char *name) {
  if (!name) name = g_defaultName;
  int index = FindDriver(name);
  if (index >= 0) return Drivers[index];
  WModule module;
  if (!module.Load(name)) return nullptr;
  WODBCDriver *driver = new WODBCDriver(name, module);
  if (!driver) {
    module.Unload();
    return nullptr;
  }
  if (Drivers.Append(driver) < 0) {
    delete driver;
    return nullptr;
  }
  return driver;
}

WBool WODBCDriver::Unload(const char *name) {
  if (!name) name = g_defaultName;
  int index = FindDriver(name);
  if (index < 0) return false;
  delete Drivers.RemoveAt(index);
  return true;
}

// ---- forwarders
// ---------------------------------------------------------------------------

short WODBCDriver::SQLAllocConnect(void *env, void **connection) {
  typedef short(WINAPI * Entry)(void *env, void **connection);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[1]);
  return entry ? entry(env, connection) : -1;
}

short WODBCDriver::SQLAllocEnv(void **env) {
  typedef short(WINAPI * Entry)(void **env);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[2]);
  return entry ? entry(env) : -1;
}

short WODBCDriver::SQLAllocStmt(void *connection, void **statement) {
  typedef short(WINAPI * Entry)(void *connection, void **statement);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[3]);
  return entry ? entry(connection, statement) : -1;
}

short WODBCDriver::SQLBindCol(void *statement, unsigned short column, short cType, void *value,
                              long valueMax, long *valueLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned short column, short cType, void *value,
                                long valueMax, long *valueLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[4]);
  return entry ? entry(statement, column, cType, value, valueMax, valueLength) : -1;
}

short WODBCDriver::SQLCancel(void *statement) {
  typedef short(WINAPI * Entry)(void *statement);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[5]);
  return entry ? entry(statement) : -1;
}

short WODBCDriver::SQLColAttributes(void *statement, unsigned short column, unsigned short descType,
                                    void *desc, short descMax, short *descLength, long *descValue) {
  typedef short(WINAPI * Entry)(void *statement, unsigned short column, unsigned short descType,
                                void *desc, short descMax, short *descLength, long *descValue);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[6]);
  return entry ? entry(statement, column, descType, desc, descMax, descLength, descValue) : -1;
}

short WODBCDriver::SQLConnect(void *connection, unsigned char *dsn, short dsnLength,
                              unsigned char *uid, short uidLength, unsigned char *auth,
                              short authLength) {
  typedef short(WINAPI * Entry)(void *connection, unsigned char *dsn, short dsnLength,
                                unsigned char *uid, short uidLength, unsigned char *auth,
                                short authLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[7]);
  return entry ? entry(connection, dsn, dsnLength, uid, uidLength, auth, authLength) : -1;
}

short WODBCDriver::SQLDescribeCol(void *statement, unsigned short column, unsigned char *name,
                                  short nameMax, short *nameLength, short *sqlType,
                                  unsigned long *precision, short *scale, short *nullable) {
  typedef short(WINAPI * Entry)(void *statement, unsigned short column, unsigned char *name,
                                short nameMax, short *nameLength, short *sqlType,
                                unsigned long *precision, short *scale, short *nullable);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[8]);
  return entry ? entry(statement, column, name, nameMax, nameLength, sqlType, precision, scale,
                       nullable)
               : -1;
}

short WODBCDriver::SQLDisconnect(void *connection) {
  typedef short(WINAPI * Entry)(void *connection);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[9]);
  return entry ? entry(connection) : -1;
}

short WODBCDriver::SQLError(void *env, void *connection, void *statement, unsigned char *sqlState,
                            long *nativeError, unsigned char *message, short messageMax,
                            short *messageLength) {
  typedef short(WINAPI * Entry)(void *env, void *connection, void *statement,
                                unsigned char *sqlState, long *nativeError, unsigned char *message,
                                short messageMax, short *messageLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[10]);
  return entry ? entry(env, connection, statement, sqlState, nativeError, message, messageMax,
                       messageLength)
               : -1;
}

short WODBCDriver::SQLExecDirect(void *statement, unsigned char *sql, long sqlLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned char *sql, long sqlLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[11]);
  return entry ? entry(statement, sql, sqlLength) : -1;
}

short WODBCDriver::SQLExecute(void *statement) {
  typedef short(WINAPI * Entry)(void *statement);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[12]);
  return entry ? entry(statement) : -1;
}

short WODBCDriver::SQLFetch(void *statement) {
  typedef short(WINAPI * Entry)(void *statement);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[13]);
  return entry ? entry(statement) : -1;
}

short WODBCDriver::SQLFreeConnect(void *connection) {
  typedef short(WINAPI * Entry)(void *connection);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[14]);
  return entry ? entry(connection) : -1;
}

short WODBCDriver::SQLFreeEnv(void *env) {
  typedef short(WINAPI * Entry)(void *env);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[15]);
  return entry ? entry(env) : -1;
}

short WODBCDriver::SQLFreeStmt(void *statement, unsigned short option) {
  typedef short(WINAPI * Entry)(void *statement, unsigned short option);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[16]);
  return entry ? entry(statement, option) : -1;
}

short WODBCDriver::SQLGetCursorName(void *statement, unsigned char *cursor, short cursorMax,
                                    short *cursorLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned char *cursor, short cursorMax,
                                short *cursorLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[17]);
  return entry ? entry(statement, cursor, cursorMax, cursorLength) : -1;
}

short WODBCDriver::SQLNumResultCols(void *statement, short *columns) {
  typedef short(WINAPI * Entry)(void *statement, short *columns);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[18]);
  return entry ? entry(statement, columns) : -1;
}

short WODBCDriver::SQLPrepare(void *statement, unsigned char *sql, long sqlLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned char *sql, long sqlLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[19]);
  return entry ? entry(statement, sql, sqlLength) : -1;
}

short WODBCDriver::SQLRowCount(void *statement, long *rows) {
  typedef short(WINAPI * Entry)(void *statement, long *rows);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[20]);
  return entry ? entry(statement, rows) : -1;
}

short WODBCDriver::SQLSetCursorName(void *statement, unsigned char *cursor, short cursorLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned char *cursor, short cursorLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[21]);
  return entry ? entry(statement, cursor, cursorLength) : -1;
}

short WODBCDriver::SQLSetParam(void *statement, unsigned short parameter, short cType,
                               short sqlType, unsigned long precision, short scale, void *value,
                               long *valueLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned short parameter, short cType,
                                short sqlType, unsigned long precision, short scale, void *value,
                                long *valueLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[22]);
  return entry ? entry(statement, parameter, cType, sqlType, precision, scale, value, valueLength)
               : -1;
}

short WODBCDriver::SQLTransact(void *env, void *connection, unsigned short type) {
  typedef short(WINAPI * Entry)(void *env, void *connection, unsigned short type);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[23]);
  return entry ? entry(env, connection, type) : -1;
}

short WODBCDriver::SQLColumns(void *statement, unsigned char *qualifier, short qualifierLength,
                              unsigned char *owner, short ownerLength, unsigned char *name,
                              short nameLength, unsigned char *column, short columnLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned char *qualifier, short qualifierLength,
                                unsigned char *owner, short ownerLength, unsigned char *name,
                                short nameLength, unsigned char *column, short columnLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[40]);
  return entry ? entry(statement, qualifier, qualifierLength, owner, ownerLength, name, nameLength,
                       column, columnLength)
               : -1;
}

short WODBCDriver::SQLDriverConnect(void *connection, HWND window, unsigned char *in,
                                    short inLength, unsigned char *out, short outMax,
                                    short *outLength, unsigned short completion) {
  typedef short(WINAPI * Entry)(void *connection, HWND window, unsigned char *in, short inLength,
                                unsigned char *out, short outMax, short *outLength,
                                unsigned short completion);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[41]);
  return entry ? entry(connection, window, in, inLength, out, outMax, outLength, completion) : -1;
}

short WODBCDriver::SQLGetConnectOption(void *connection, unsigned short option, void *value) {
  typedef short(WINAPI * Entry)(void *connection, unsigned short option, void *value);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[42]);
  return entry ? entry(connection, option, value) : -1;
}

short WODBCDriver::SQLGetData(void *statement, unsigned short column, short cType, void *value,
                              long valueMax, long *valueLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned short column, short cType, void *value,
                                long valueMax, long *valueLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[43]);
  return entry ? entry(statement, column, cType, value, valueMax, valueLength) : -1;
}

short WODBCDriver::SQLGetFunctions(void *connection, unsigned short function,
                                   unsigned short *exists) {
  typedef short(WINAPI * Entry)(void *connection, unsigned short function, unsigned short *exists);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[44]);
  return entry ? entry(connection, function, exists) : -1;
}

short WODBCDriver::SQLGetInfo(void *connection, unsigned short type, void *value, short valueMax,
                              short *valueLength) {
  typedef short(WINAPI * Entry)(void *connection, unsigned short type, void *value, short valueMax,
                                short *valueLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[45]);
  return entry ? entry(connection, type, value, valueMax, valueLength) : -1;
}

short WODBCDriver::SQLGetStmtOption(void *statement, unsigned short option, void *value) {
  typedef short(WINAPI * Entry)(void *statement, unsigned short option, void *value);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[46]);
  return entry ? entry(statement, option, value) : -1;
}

short WODBCDriver::SQLGetTypeInfo(void *statement, short sqlType) {
  typedef short(WINAPI * Entry)(void *statement, short sqlType);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[47]);
  return entry ? entry(statement, sqlType) : -1;
}

short WODBCDriver::SQLParamData(void *statement, void **value) {
  typedef short(WINAPI * Entry)(void *statement, void **value);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[48]);
  return entry ? entry(statement, value) : -1;
}

short WODBCDriver::SQLPutData(void *statement, void *value, long valueLength) {
  typedef short(WINAPI * Entry)(void *statement, void *value, long valueLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[49]);
  return entry ? entry(statement, value, valueLength) : -1;
}

short WODBCDriver::SQLSetConnectOption(void *connection, unsigned short option,
                                       unsigned long value) {
  typedef short(WINAPI * Entry)(void *connection, unsigned short option, unsigned long value);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[50]);
  return entry ? entry(connection, option, value) : -1;
}

short WODBCDriver::SQLSetStmtOption(void *statement, unsigned short option, unsigned long value) {
  typedef short(WINAPI * Entry)(void *statement, unsigned short option, unsigned long value);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[51]);
  return entry ? entry(statement, option, value) : -1;
}

short WODBCDriver::SQLSpecialColumns(void *statement, unsigned short columnType,
                                     unsigned char *qualifier, short qualifierLength,
                                     unsigned char *owner, short ownerLength, unsigned char *name,
                                     short nameLength, unsigned short scope,
                                     unsigned short nullable) {
  typedef short(WINAPI * Entry)(void *statement, unsigned short columnType,
                                unsigned char *qualifier, short qualifierLength,
                                unsigned char *owner, short ownerLength, unsigned char *name,
                                short nameLength, unsigned short scope, unsigned short nullable);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[52]);
  return entry ? entry(statement, columnType, qualifier, qualifierLength, owner, ownerLength, name,
                       nameLength, scope, nullable)
               : -1;
}

short WODBCDriver::SQLStatistics(void *statement, unsigned char *qualifier, short qualifierLength,
                                 unsigned char *owner, short ownerLength, unsigned char *name,
                                 short nameLength, unsigned short unique, unsigned short accuracy) {
  typedef short(WINAPI * Entry)(void *statement, unsigned char *qualifier, short qualifierLength,
                                unsigned char *owner, short ownerLength, unsigned char *name,
                                short nameLength, unsigned short unique, unsigned short accuracy);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[53]);
  return entry ? entry(statement, qualifier, qualifierLength, owner, ownerLength, name, nameLength,
                       unique, accuracy)
               : -1;
}

short WODBCDriver::SQLTables(void *statement, unsigned char *qualifier, short qualifierLength,
                             unsigned char *owner, short ownerLength, unsigned char *name,
                             short nameLength, unsigned char *tableType, short tableTypeLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned char *qualifier, short qualifierLength,
                                unsigned char *owner, short ownerLength, unsigned char *name,
                                short nameLength, unsigned char *tableType, short tableTypeLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[54]);
  return entry ? entry(statement, qualifier, qualifierLength, owner, ownerLength, name, nameLength,
                       tableType, tableTypeLength)
               : -1;
}

short WODBCDriver::SQLBrowseConnect(void *connection, unsigned char *in, short inLength,
                                    unsigned char *out, short outMax, short *outLength) {
  typedef short(WINAPI * Entry)(void *connection, unsigned char *in, short inLength,
                                unsigned char *out, short outMax, short *outLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[55]);
  return entry ? entry(connection, in, inLength, out, outMax, outLength) : -1;
}

short WODBCDriver::SQLColumnPrivileges(void *statement, unsigned char *qualifier,
                                       short qualifierLength, unsigned char *owner,
                                       short ownerLength, unsigned char *name, short nameLength,
                                       unsigned char *column, short columnLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned char *qualifier, short qualifierLength,
                                unsigned char *owner, short ownerLength, unsigned char *name,
                                short nameLength, unsigned char *column, short columnLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[56]);
  return entry ? entry(statement, qualifier, qualifierLength, owner, ownerLength, name, nameLength,
                       column, columnLength)
               : -1;
}

short WODBCDriver::SQLDataSources(void *env, unsigned short direction, unsigned char *name,
                                  short nameMax, short *nameLength, unsigned char *description,
                                  short descriptionMax, short *descriptionLength) {
  typedef short(WINAPI * Entry)(void *env, unsigned short direction, unsigned char *name,
                                short nameMax, short *nameLength, unsigned char *description,
                                short descriptionMax, short *descriptionLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[57]);
  return entry ? entry(env, direction, name, nameMax, nameLength, description, descriptionMax,
                       descriptionLength)
               : -1;
}

short WODBCDriver::SQLDescribeParam(void *statement, unsigned short parameter, short *sqlType,
                                    unsigned long *precision, short *scale, short *nullable) {
  typedef short(WINAPI * Entry)(void *statement, unsigned short parameter, short *sqlType,
                                unsigned long *precision, short *scale, short *nullable);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[58]);
  return entry ? entry(statement, parameter, sqlType, precision, scale, nullable) : -1;
}

short WODBCDriver::SQLExtendedFetch(void *statement, unsigned short fetchType, long row,
                                    unsigned long *rowCount, unsigned short *rowStatus) {
  typedef short(WINAPI * Entry)(void *statement, unsigned short fetchType, long row,
                                unsigned long *rowCount, unsigned short *rowStatus);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[59]);
  return entry ? entry(statement, fetchType, row, rowCount, rowStatus) : -1;
}

short WODBCDriver::SQLForeignKeys(void *statement, unsigned char *pkQualifier,
                                  short pkQualifierLength, unsigned char *pkOwner,
                                  short pkOwnerLength, unsigned char *pkName, short pkNameLength,
                                  unsigned char *fkQualifier, short fkQualifierLength,
                                  unsigned char *fkOwner, short fkOwnerLength,
                                  unsigned char *fkName, short fkNameLength) {
  typedef short(WINAPI * Entry)(
      void *statement, unsigned char *pkQualifier, short pkQualifierLength, unsigned char *pkOwner,
      short pkOwnerLength, unsigned char *pkName, short pkNameLength, unsigned char *fkQualifier,
      short fkQualifierLength, unsigned char *fkOwner, short fkOwnerLength, unsigned char *fkName,
      short fkNameLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[60]);
  return entry ? entry(statement, pkQualifier, pkQualifierLength, pkOwner, pkOwnerLength, pkName,
                       pkNameLength, fkQualifier, fkQualifierLength, fkOwner, fkOwnerLength, fkName,
                       fkNameLength)
               : -1;
}

short WODBCDriver::SQLMoreResults(void *statement) {
  typedef short(WINAPI * Entry)(void *statement);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[61]);
  return entry ? entry(statement) : -1;
}

short WODBCDriver::SQLNativeSql(void *connection, unsigned char *in, long inLength,
                                unsigned char *out, long outMax, long *outLength) {
  typedef short(WINAPI * Entry)(void *connection, unsigned char *in, long inLength,
                                unsigned char *out, long outMax, long *outLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[62]);
  return entry ? entry(connection, in, inLength, out, outMax, outLength) : -1;
}

short WODBCDriver::SQLNumParams(void *statement, short *parameters) {
  typedef short(WINAPI * Entry)(void *statement, short *parameters);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[63]);
  return entry ? entry(statement, parameters) : -1;
}

short WODBCDriver::SQLParamOptions(void *statement, unsigned long rows, unsigned long *row) {
  typedef short(WINAPI * Entry)(void *statement, unsigned long rows, unsigned long *row);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[64]);
  return entry ? entry(statement, rows, row) : -1;
}

short WODBCDriver::SQLPrimaryKeys(void *statement, unsigned char *qualifier, short qualifierLength,
                                  unsigned char *owner, short ownerLength, unsigned char *name,
                                  short nameLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned char *qualifier, short qualifierLength,
                                unsigned char *owner, short ownerLength, unsigned char *name,
                                short nameLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[65]);
  return entry ? entry(statement, qualifier, qualifierLength, owner, ownerLength, name, nameLength)
               : -1;
}

short WODBCDriver::SQLProcedureColumns(void *statement, unsigned char *qualifier,
                                       short qualifierLength, unsigned char *owner,
                                       short ownerLength, unsigned char *name, short nameLength,
                                       unsigned char *column, short columnLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned char *qualifier, short qualifierLength,
                                unsigned char *owner, short ownerLength, unsigned char *name,
                                short nameLength, unsigned char *column, short columnLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[66]);
  return entry ? entry(statement, qualifier, qualifierLength, owner, ownerLength, name, nameLength,
                       column, columnLength)
               : -1;
}

short WODBCDriver::SQLProcedures(void *statement, unsigned char *qualifier, short qualifierLength,
                                 unsigned char *owner, short ownerLength, unsigned char *name,
                                 short nameLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned char *qualifier, short qualifierLength,
                                unsigned char *owner, short ownerLength, unsigned char *name,
                                short nameLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[67]);
  return entry ? entry(statement, qualifier, qualifierLength, owner, ownerLength, name, nameLength)
               : -1;
}

short WODBCDriver::SQLSetPos(void *statement, unsigned short row, unsigned short option,
                             unsigned short lock) {
  typedef short(WINAPI * Entry)(void *statement, unsigned short row, unsigned short option,
                                unsigned short lock);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[68]);
  return entry ? entry(statement, row, option, lock) : -1;
}

short WODBCDriver::SQLSetScrollOptions(void *statement, unsigned short concurrency, long keysetSize,
                                       unsigned short rowsetSize) {
  typedef short(WINAPI * Entry)(void *statement, unsigned short concurrency, long keysetSize,
                                unsigned short rowsetSize);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[69]);
  return entry ? entry(statement, concurrency, keysetSize, rowsetSize) : -1;
}

short WODBCDriver::SQLTablePrivileges(void *statement, unsigned char *qualifier,
                                      short qualifierLength, unsigned char *owner,
                                      short ownerLength, unsigned char *name, short nameLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned char *qualifier, short qualifierLength,
                                unsigned char *owner, short ownerLength, unsigned char *name,
                                short nameLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[70]);
  return entry ? entry(statement, qualifier, qualifierLength, owner, ownerLength, name, nameLength)
               : -1;
}

short WODBCDriver::SQLDrivers(void *env, unsigned short direction, unsigned char **description,
                              short descriptionMax, short **descriptionLength,
                              unsigned char **attributes, short attributesMax,
                              short **attributesLength) {
  typedef short(WINAPI * Entry)(void *env, unsigned short direction, unsigned char **description,
                                short descriptionMax, short **descriptionLength,
                                unsigned char **attributes, short attributesMax,
                                short **attributesLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[71]);
  return entry ? entry(env, direction, description, descriptionMax, descriptionLength, attributes,
                       attributesMax, attributesLength)
               : -1;
}

short WODBCDriver::SQLBindParameter(void *statement, unsigned short parameter, short parameterType,
                                    short cType, short sqlType, unsigned long precision,
                                    short scale, void *value, long valueMax, long *valueLength) {
  typedef short(WINAPI * Entry)(void *statement, unsigned short parameter, short parameterType,
                                short cType, short sqlType, unsigned long precision, short scale,
                                void *value, long valueMax, long *valueLength);
  Entry entry = reinterpret_cast<Entry>(_entryPoints[72]);
  return entry ? entry(statement, parameter, parameterType, cType, sqlType, precision, scale, value,
                       valueMax, valueLength)
               : -1;
}
