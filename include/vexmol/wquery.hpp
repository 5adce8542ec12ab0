// Queries: the program's handle of one SQL statement and its result set. A data
// source that forwards to a driver query made when it is attached to a
// transaction ("ODBC" or "ODBC32" makes a WODBCQuery).
#pragma once
#include "wdatasource.hpp"

class WTransaction;

// The ODBC SQL_CURSOR_TYPE value: 0 forward only, 1 keyset driven, 2 dynamic, 3
// static.
typedef WLong WQueryCursorType;
// Which columns no target bound the first fetch binds: 0 every one from the
// first unbound to the last column, 1 only those before the last bound column,
// 2 none.
typedef WLong WQueryBindPolicy;

class VXM_API WQuery : public WDataSource {
  W_CLASS_IDENTITY(WQuery)
 public:
  // Numeric options besides the ODBC statement options (below 0x10000).
  enum {
    OptionCursorType = 6,
    OptionRowsetSize = 9,
    OptionAutoPrepare = 0x10001,
    OptionBindPolicy = 0x10002,
    OptionBindLimit = 0x10003
  };
  // Flags of GetState.
  enum { StateOpened = 1, StatePrepared = 2, StateNotDescribed = 4, StateNotBound = 8 };

  WQuery();
  virtual ~WQuery();

  virtual const WDataColumn& GetColumn(WShort index) const override;
  virtual const WDataColumn& GetColumn(const WString& name) const override;
  virtual WShort GetColumnCount() const override;
  virtual WShort GetColumnIndex(const WString& text) const override;
  virtual WDataValue GetValue(WShort column, WNativeDataType type) const override;
  // The driver query's current row.
  virtual WULong GetCurrentRow() const override;
  // Query results are read-only: false.
  virtual WBool SetValue(WShort column, const WDataValue& value) override;
  virtual WBool Move(WLong offset, WBool notify, WDSMoveType moveType) override;

  virtual WBool GetAutoPrepare() const;
  virtual WBool SetAutoPrepare(WBool on);
  virtual WQueryBindPolicy GetBindPolicy() const;
  virtual WBool SetBindPolicy(WQueryBindPolicy policy);
  virtual WULong GetBindLimit() const;
  virtual WBool SetBindLimit(WULong limit);
  virtual WBool GetBOF() const;
  virtual WString GetCursorName() const;
  virtual WBool SetCursorName(const WString& name);
  virtual WQueryCursorType GetCursorType() const;
  virtual WBool SetCursorType(WQueryCursorType type);
  virtual WBool GetEOF() const;
  virtual WULong GetHandle() const;
  virtual WLong GetRowCount() const;
  virtual WULong GetRowsetSize() const;
  virtual WBool SetRowsetSize(WULong rows);
  virtual WULong GetRowsetStatus(WLong row) const;
  virtual WString GetSQL() const;
  virtual WBool SetSQL(const WString& sql);
  virtual WTransaction* GetTransactionObject() const;
  virtual WBool SetTransactionObject(WTransaction* transaction);
  virtual WBool BindColumn(WShort column, WNativeDataType type, void* buffer, WLong size,
                           WLong* lengths);
  virtual WBool Close();
  virtual WBool Create(WTransaction* transaction);
  virtual WBool Destroy();
  virtual WBool Execute(const WString& sql);
  virtual WBool Fetch(WLong offset, WBool notify, WDSMoveType moveType);
  virtual WLong GetNumericOption(WULong id, WBool* ok = nullptr) const;
  virtual WBool SetNumericOption(WULong id, WLong value);
  virtual WBool Open(WBool execute = true);
  virtual WULong GetOptionID(const WString& name, WBool* isString = nullptr) const;
  virtual WBool Prepare();
  virtual WBool QueryColumnBinding(WShort column, WNativeDataType* type, void** buffer, WLong* size,
                                   WLong** lengths);
  virtual WULong GetState() const;
  virtual WString GetStringOption(WULong id) const;
  virtual WBool SetStringOption(WULong id, const WString& value);
  virtual WBool UnbindColumn(WShort column);
  virtual WBool CopySettingsToDriver();
  virtual WBool TransactionEvent(WEventID id, WEventData* data);
  virtual WBool Connect(WEventData* data);
  virtual WBool Disconnect(WEventData* data);

  WBool GetOpened() const;

 protected:
  WTransaction* _transaction;
  WQuery* _driverQuery;

 private:
  WQuery(const WQuery&) = delete;
  WQuery& operator=(const WQuery&) = delete;
};
