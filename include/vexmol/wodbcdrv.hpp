// The ODBC driver manager, loaded by module name at run time: its functions
// bound by name, and one environment handle shared by the connections that use
// it.
#pragma once
#include "wmodule.hpp"
#include "wstring.hpp"
#include "wvector.hpp"

// Calls reach the driver manager through a table of function addresses, so using it needs no
// link-time dependency on the module. Load finds or makes the object of a module and keeps it in
// Drivers; a connection then takes the shared environment with ReferenceEnvironment, passes it to
// SQLAllocConnect, connects, and allocates its statements. Teardown runs the other way:
// statements, SQLDisconnect, SQLFreeConnect, then UnreferenceEnvironment. The SQL methods hand
// back the raw ODBC code, and the details of a failure come from SQLError.
class VXM_API WODBCDriver : public WObject {
  W_CLASS_IDENTITY(WODBCDriver)
 public:
  // Slots by SQL_API number; 0 and 24 to 39 are never filled.
  enum { EntryPointCount = 73 };

  // The environment and its user count are members, so two objects made for one module would not
  // share an environment; Load is the way to the shared one.
  WODBCDriver(const char* name, const WModule& module);
  virtual ~WODBCDriver();

  WString GetName() const;
  // The first user allocates the environment; null when SQLAllocEnv fails.
  void* ReferenceEnvironment();
  // The last user frees it; always true.
  WBool UnreferenceEnvironment();

  // The driver object of a module name (null means "ODBC32"), loaded on first
  // use; names compare case-sensitively. Null when the module cannot be loaded.
  static WODBCDriver* Load(const char* name);
  // Drivers owns the loaded objects, so a pointer from Load must not be kept past this call.
  static WBool Unload(const char* name);

  // Every driver object loaded and not unloaded, in load order; owns its
  // elements.
  static WVector<WODBCDriver> Drivers;

  // The bound functions; a function the module does not export answers -1
  // (SQL_ERROR).
  short SQLAllocConnect(void* env, void** connection);
  // An environment allocated directly here is not counted by ReferenceEnvironment, so its caller
  // has to free it with SQLFreeEnv.
  short SQLAllocEnv(void** env);
  short SQLAllocStmt(void* connection, void** statement);
  // The driver keeps both addresses and writes through them at each later fetch, so the buffers
  // must outlive the binding. SQL NULL is reported as -1 in valueLength. A null value unbinds the
  // column.
  short SQLBindCol(void* statement, unsigned short column, short cType, void* value, long valueMax,
                   long* valueLength);
  short SQLCancel(void* statement);
  short SQLColAttributes(void* statement, unsigned short column, unsigned short descType,
                         void* desc, short descMax, short* descLength, long* descValue);
  short SQLConnect(void* connection, unsigned char* dsn, short dsnLength, unsigned char* uid,
                   short uidLength, unsigned char* auth, short authLength);
  short SQLDescribeCol(void* statement, unsigned short column, unsigned char* name, short nameMax,
                       short* nameLength, short* sqlType, unsigned long* precision, short* scale,
                       short* nullable);
  short SQLDisconnect(void* connection);
  // Takes one record off a handle's queue at each call and answers 100 (SQL_NO_DATA_FOUND) once it
  // is empty. The next ODBC call on that handle discards the remaining records, so errors have to
  // be read at once.
  short SQLError(void* env, void* connection, void* statement, unsigned char* sqlState,
                 long* nativeError, unsigned char* message, short messageMax, short* messageLength);
  short SQLExecDirect(void* statement, unsigned char* sql, long sqlLength);
  short SQLExecute(void* statement);
  short SQLFetch(void* statement);
  short SQLFreeConnect(void* connection);
  short SQLFreeEnv(void* env);
  // Option 0 (SQL_CLOSE) ends the cursor but keeps the statement and its bindings; option 1
  // (SQL_DROP) frees the handle, which is invalid afterwards.
  short SQLFreeStmt(void* statement, unsigned short option);
  short SQLGetCursorName(void* statement, unsigned char* cursor, short cursorMax,
                         short* cursorLength);
  short SQLNumResultCols(void* statement, short* columns);
  short SQLPrepare(void* statement, unsigned char* sql, long sqlLength);
  short SQLRowCount(void* statement, long* rows);
  short SQLSetCursorName(void* statement, unsigned char* cursor, short cursorLength);
  short SQLSetParam(void* statement, unsigned short parameter, short cType, short sqlType,
                    unsigned long precision, short scale, void* value, long* valueLength);
  // Type 0 commits and 1 rolls back. A null connection applies it to the connections of the whole
  // environment, which is shared here, so it would end other users' transactions too.
  short SQLTransact(void* env, void* connection, unsigned short type);
  short SQLColumns(void* statement, unsigned char* qualifier, short qualifierLength,
                   unsigned char* owner, short ownerLength, unsigned char* name, short nameLength,
                   unsigned char* column, short columnLength);
  short SQLDriverConnect(void* connection, HWND window, unsigned char* in, short inLength,
                         unsigned char* out, short outMax, short* outLength,
                         unsigned short completion);
  short SQLGetConnectOption(void* connection, unsigned short option, void* value);
  // Repeated calls for one column continue where the last one stopped. A text of 600 characters
  // read with a 256-byte character buffer comes as 255, 255 and 90, since each part ends in a
  // terminator; the first two calls answer 1 (SQL_SUCCESS_WITH_INFO).
  short SQLGetData(void* statement, unsigned short column, short cType, void* value, long valueMax,
                   long* valueLength);
  short SQLGetFunctions(void* connection, unsigned short function, unsigned short* exists);
  short SQLGetInfo(void* connection, unsigned short type, void* value, short valueMax,
                   short* valueLength);
  short SQLGetStmtOption(void* statement, unsigned short option, void* value);
  short SQLGetTypeInfo(void* statement, short sqlType);
  // Follows a 99 (SQL_NEED_DATA) from an execute: each call names the next parameter waiting for
  // data, which SQLPutData then supplies, until the answer is no longer 99.
  short SQLParamData(void* statement, void** value);
  short SQLPutData(void* statement, void* value, long valueLength);
  short SQLSetConnectOption(void* connection, unsigned short option, unsigned long value);
  short SQLSetStmtOption(void* statement, unsigned short option, unsigned long value);
  short SQLSpecialColumns(void* statement, unsigned short columnType, unsigned char* qualifier,
                          short qualifierLength, unsigned char* owner, short ownerLength,
                          unsigned char* name, short nameLength, unsigned short scope,
                          unsigned short nullable);
  short SQLStatistics(void* statement, unsigned char* qualifier, short qualifierLength,
                      unsigned char* owner, short ownerLength, unsigned char* name,
                      short nameLength, unsigned short unique, unsigned short accuracy);
  short SQLTables(void* statement, unsigned char* qualifier, short qualifierLength,
                  unsigned char* owner, short ownerLength, unsigned char* name, short nameLength,
                  unsigned char* tableType, short tableTypeLength);
  short SQLBrowseConnect(void* connection, unsigned char* in, short inLength, unsigned char* out,
                         short outMax, short* outLength);
  short SQLColumnPrivileges(void* statement, unsigned char* qualifier, short qualifierLength,
                            unsigned char* owner, short ownerLength, unsigned char* name,
                            short nameLength, unsigned char* column, short columnLength);
  short SQLDataSources(void* env, unsigned short direction, unsigned char* name, short nameMax,
                       short* nameLength, unsigned char* description, short descriptionMax,
                       short* descriptionLength);
  short SQLDescribeParam(void* statement, unsigned short parameter, short* sqlType,
                         unsigned long* precision, short* scale, short* nullable);
  // The driver fills one rowStatus element per row of the rowset, so the array must be at least as
  // long as the statement's rowset size.
  short SQLExtendedFetch(void* statement, unsigned short fetchType, long row,
                         unsigned long* rowCount, unsigned short* rowStatus);
  short SQLForeignKeys(void* statement, unsigned char* pkQualifier, short pkQualifierLength,
                       unsigned char* pkOwner, short pkOwnerLength, unsigned char* pkName,
                       short pkNameLength, unsigned char* fkQualifier, short fkQualifierLength,
                       unsigned char* fkOwner, short fkOwnerLength, unsigned char* fkName,
                       short fkNameLength);
  short SQLMoreResults(void* statement);
  short SQLNativeSql(void* connection, unsigned char* in, long inLength, unsigned char* out,
                     long outMax, long* outLength);
  short SQLNumParams(void* statement, short* parameters);
  short SQLParamOptions(void* statement, unsigned long rows, unsigned long* row);
  short SQLPrimaryKeys(void* statement, unsigned char* qualifier, short qualifierLength,
                       unsigned char* owner, short ownerLength, unsigned char* name,
                       short nameLength);
  short SQLProcedureColumns(void* statement, unsigned char* qualifier, short qualifierLength,
                            unsigned char* owner, short ownerLength, unsigned char* name,
                            short nameLength, unsigned char* column, short columnLength);
  short SQLProcedures(void* statement, unsigned char* qualifier, short qualifierLength,
                      unsigned char* owner, short ownerLength, unsigned char* name,
                      short nameLength);
  // Rows count from 1 within the rowset, not the result; 0 means the whole rowset.
  short SQLSetPos(void* statement, unsigned short row, unsigned short option, unsigned short lock);
  short SQLSetScrollOptions(void* statement, unsigned short concurrency, long keysetSize,
                            unsigned short rowsetSize);
  short SQLTablePrivileges(void* statement, unsigned char* qualifier, short qualifierLength,
                           unsigned char* owner, short ownerLength, unsigned char* name,
                           short nameLength);
  short SQLDrivers(void* env, unsigned short direction, unsigned char** description,
                   short descriptionMax, short** descriptionLength, unsigned char** attributes,
                   short attributesMax, short** attributesLength);
  short SQLBindParameter(void* statement, unsigned short parameter, short parameterType,
                         short cType, short sqlType, unsigned long precision, short scale,
                         void* value, long valueMax, long* valueLength);

 private:
  // A copy would hold the same environment handle with a count of its own, and each could free it
  // while the other still uses it.
  WODBCDriver(const WODBCDriver&) = delete;
  WODBCDriver& operator=(const WODBCDriver&) = delete;

  // Has to stay loaded as long as the addresses in _entryPoints may be called.
  WModule _module;
  WString _name;
  void* _environment;
  // Counts ReferenceEnvironment calls not yet undone, so each successful one needs exactly one
  // UnreferenceEnvironment.
  WLong _environmentUsers;
  // The SQL_API number is the index itself: SQLAllocConnect is 1, SQLTransact 23, SQLColumns 40
  // and SQLBindParameter 72, the highest, hence 73 slots.
  void* _entryPoints[EntryPointCount];
};
