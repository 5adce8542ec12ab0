// Transactions: the program's handle of one database connection. A front end
// that forwards to a driver transaction chosen by the DBMS name ("ODBC" makes a
// WODBCTransaction) and carries connection events to the queries attached to
// it.
#pragma once
#include "wevent.hpp"
#include "wquery.hpp"
#include "wstring.hpp"
#include "wvector.hpp"

class WWindow;

// Values of ODBC connection options 101 and 108, passed unchanged; -1 without a
// driver.
typedef WLong WTAccessMode;
typedef WLong WTIsolationLevel;
// SQLDriverConnect completion: 0 no prompt, 1 complete, 2 prompt, 3 complete
// required.
typedef WLong WTLoginPrompt;
// An ODBC connection option number, 101 to 112.
typedef WLong WTOptionID;
// Catalog lists: 1 column privileges, 2 columns, 3 foreign keys, 4 statistics,
// 5 primary keys, 6 procedure columns, 7 procedures, 8 table privileges, 9
// tables.
typedef WLong WTListType;

// The search patterns of a catalog list; a null string leaves that argument
// out.
class VXM_API WTListSource {
 public:
  WTListSource();

  WString qualifier;
  WString owner;
  WString name;
  WString column;
  WString tableType;
};

class VXM_API WTransaction : public WObject {
  W_CLASS_IDENTITY(WTransaction)
 public:
  WTransaction();
  virtual ~WTransaction();

  virtual WTAccessMode GetAccessMode() const;
  virtual WBool SetAccessMode(WTAccessMode mode);
  virtual WBool GetAutoCommit() const;
  virtual WBool SetAutoCommit(WBool on);
  virtual WBool GetConnected() const;
  virtual WString GetConnectParams() const;
  virtual WBool SetConnectParams(const WString& params);
  virtual WString GetDataSource() const;
  virtual WBool SetDataSource(const WString& name);
  virtual WString GetDBMSName() const;
  virtual WBool SetDBMSName(const WString& name);
  virtual WTransaction* GetDriver() const;
  virtual WTIsolationLevel GetIsolationLevel() const;
  virtual WBool SetIsolationLevel(WTIsolationLevel level);
  virtual WTLoginPrompt GetLoginPrompt() const;
  virtual WBool SetLoginPrompt(WTLoginPrompt prompt);
  virtual WLong GetMaxOptionIndex() const;
  virtual WLong GetNumericOption(WTOptionID id) const;
  virtual WBool SetNumericOption(WTOptionID id, const WLong value);
  virtual WString GetPassword() const;
  virtual WBool SetPassword(const WString& password);
  virtual WString GetStringOption(WTOptionID id) const;
  virtual WBool SetStringOption(WTOptionID id, const WString& value);
  virtual WString GetUserid() const;
  virtual WBool SetUserid(const WString& userid);
  virtual WBool Commit();
  // Create (or SetDBMSName) comes first: before it the settings answer false and change
  // nothing. Connect of a transaction never created creates it and, without a parent window
  // for the driver manager's dialog, fails with the library's error (GetLastError) naming
  // that cause; the settings may then be given and Connect called again.
  virtual WBool Connect(WWindow* parent = nullptr);
  virtual WBool Create();
  virtual WBool Create(const WString& dbmsName);
  virtual WBool Destroy();
  virtual WBool Disconnect();
  virtual WBool GetDataSourceInfo(WString* name, WString* description, WBool first);
  // Copies the error of the last failed call; true while one is pending, and
  // then moves on to the next pending record.
  virtual WBool GetLastError(WLong* native, WString* message, WString* sqlstate,
                             WQuery* query = nullptr);
  virtual WBool GetOptionInfo(WTOptionID& id, WString& name, WBool* isString, WLong index);
  virtual WBool List(WQuery* query, WTListType type, const WTListSource* source,
                     const WTListSource* source2 = nullptr, WULong flags = 0);
  virtual WBool Rollback();
  virtual WBool AddQuery(WQuery* query);
  virtual WBool RemoveQuery(WQuery* query);
  virtual WBool RemoveAllQueries();
  // Raises the event on every attached query, the last attached first.
  virtual WBool NotifyQueries(WEventID id, WEventData* data);

  WBool AllocateTransaction();

 protected:
  WVector<WQuery> _queries;
  WTransaction* _driver;
  WString _dbmsName;

 private:
  WTransaction(const WTransaction&) = delete;
  WTransaction& operator=(const WTransaction&) = delete;
};
