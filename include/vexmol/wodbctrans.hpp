// ODBC connections: the driver transaction a WTransaction makes for the DBMS
// name "ODBC".
#pragma once
#include "wtransact.hpp"

// Holds one ODBC connection with its login settings and the outcome of its last checked call. The
// connection handle is allocated on the environment that WODBCDriver shares, so it has to be freed
// before that environment is given back. Settings are gathered into a connect string, which
// DriverConnect passes to the driver and replaces with the completed one. Return codes go through
// CheckODBCRetCode, whose stored flags and texts are what later error queries can draw on.
class WODBCDriver;

class VXM_API WODBCTransaction : public WTransaction {
  W_CLASS_IDENTITY(WODBCTransaction)
 public:
  WODBCTransaction(WTransaction* owner);
  virtual ~WODBCTransaction();

  static const WString _useridKW;
  static const WString _passwordKW;
  static const WString _dataSourceKW;

  virtual WTAccessMode GetAccessMode() const override;
  virtual WBool SetAccessMode(WTAccessMode mode) override;
  virtual WBool GetAutoCommit() const override;
  virtual WBool SetAutoCommit(WBool on) override;
  virtual WBool GetConnected() const override;
  virtual WString GetConnectParams() const override;
  virtual WBool SetConnectParams(const WString& params) override;
  virtual WString GetDataSource() const override;
  virtual WBool SetDataSource(const WString& name) override;
  virtual WString GetDBMSName() const override;
  virtual WBool SetDBMSName(const WString& name) override;
  virtual WTIsolationLevel GetIsolationLevel() const override;
  // Commits first; the level changes only when that succeeded.
  virtual WBool SetIsolationLevel(WTIsolationLevel level) override;
  virtual WTLoginPrompt GetLoginPrompt() const override;
  virtual WBool SetLoginPrompt(WTLoginPrompt prompt) override;
  virtual WLong GetMaxOptionIndex() const override;
  virtual WLong GetNumericOption(WTOptionID id) const override;
  virtual WBool SetNumericOption(WTOptionID id, const WLong value) override;
  virtual WString GetPassword() const override;
  virtual WBool SetPassword(const WString& password) override;
  virtual WString GetStringOption(WTOptionID id) const override;
  virtual WBool SetStringOption(WTOptionID id, const WString& value) override;
  virtual WString GetUserid() const override;
  virtual WBool SetUserid(const WString& userid) override;
  virtual WBool Commit() override;
  virtual WBool Connect(WWindow* parent = nullptr) override;
  virtual WBool Create() override;
  virtual WBool Create(const WString& dbmsName) override;
  virtual WBool Destroy() override;
  virtual WBool Disconnect() override;
  // ODBC keeps the position of a data source listing in the environment handle, so listings that
  // share one environment also share their place.
  virtual WBool GetDataSourceInfo(WString* name, WString* description, WBool first) override;
  virtual WBool GetLastError(WLong* native, WString* message, WString* sqlstate,
                             WQuery* query = nullptr) override;
  virtual WBool GetOptionInfo(WTOptionID& id, WString& name, WBool* isString, WLong index) override;
  virtual WBool List(WQuery* query, WTListType type, const WTListSource* source,
                     const WTListSource* source2 = nullptr, WULong flags = 0) override;
  virtual WBool Rollback() override;

  virtual WULong GetConnectionHandle() const;
  virtual WULong GetEnvironmentHandle() const;
  virtual WODBCDriver* GetODBCDriver() const;

  // Success for SQL_SUCCESS and SQL_SUCCESS_WITH_INFO; keeps the flags and
  // reads the first pending error record (of the query's statement, then of the
  // connection).
  WBool CheckODBCRetCode(short rc, WQuery* query = nullptr) const;
  // Reading takes the record out of the driver's queue, so the stored fields are its only copy
  // afterwards.
  WBool RefreshErrorInfo(WQuery* query = nullptr) const;
  // Records an outcome from the caller's own flags and text instead of a driver record; it takes
  // no native code or SQLSTATE.
  WBool SetError(WBool error, WBool info, const WString& message);
  // Has to run before DriverConnect, which connects with the string built here.
  WBool BuildConnectStr();
  WBool SplitConnectStr();
  static WBool IsODBCOption(WTOptionID id);

 protected:
  WBool _connected;
  WString _connectParams;
  void* _connection;
  WString _dataSource;
  void* _environment;
  WTLoginPrompt _loginPrompt;
  // Belongs to WODBCDriver::Drivers, so this class must not delete it.
  WODBCDriver* _odbcDriver;
  WString _password;
  WString _userid;
  // This and the four fields after it are mutable because the const checking methods store their
  // findings here.
  mutable WBool _info;
  mutable WBool _error;
  mutable WLong _nativeError;
  mutable WString _message;
  mutable WString _sqlstate;
  WString _connectString;
  WTransaction* _owner;

 private:
  // Connects with the built string and keeps the completed one; see the source.
  WBool DriverConnect(HWND window);
  short ReadErrorRecord(void* statement) const;
};
