/*
 * A WQuery is a front that owns at most one driver query and passes nearly all its work to it.
 * SetTransactionObject picks the driver from the transaction's DBMS name, builds it and enters the
 * query in the transaction's list; Destroy undoes all of this. Until a driver exists, the
 * forwarders answer with fixed fallbacks, so settings such as the SQL text can be given only after
 * a transaction has been attached. The transaction calls back through TransactionEvent and
 * detaches its queries with SetTransactionObject(nullptr).
 */
#include <vexmol/wodbcquery.hpp>
#include <vexmol/wquery.hpp>
#include <vexmol/wtransact.hpp>

W_CLASS_IMPLEMENT(WQuery, WDataSource)

WQuery::WQuery() : _transaction(nullptr), _driverQuery(nullptr) {}

// The transaction lists its queries by pointer, so a query has to take itself out of that list
// before its memory goes.
WQuery::~WQuery() { Destroy(); }

// ---- own operations
// -----------------------------------------------------------------------

WBool WQuery::SetTransactionObject(WTransaction* transaction) {
  // Giving the same transaction again changes nothing and keeps the driver query.
  // WTransaction::AllocateTransaction therefore detaches its queries before it attaches them
  // again; otherwise they would stop here and keep their old driver queries.
  if (transaction == _transaction) return _transaction != nullptr;
  // Leaves the old transaction completely first, because the code below overwrites both pointers.
  if (_transaction) Destroy();
  // Passing null is the way to detach. The answer is then false although the detaching was done.
  if (!transaction) return false;
  WString name = transaction->GetDBMSName();
  // With any other name nothing is created and both pointers stay null, so the method answers
  // false.
  if (WString::Compare(name, WString("ODBC"), false) == 0 ||
      WString::Compare(name, WString("ODBC32"), false) == 0) {
    WODBCQuery* driver = new WODBCQuery(this);
    if (driver) {
      _driverQuery = driver;
      _transaction = transaction;
      // Both members are set before the transaction and the driver query are called, so a call
      // back into this query already finds them.
      transaction->AddQuery(this);
      driver->Create(transaction);
    }
  }
  return _transaction != nullptr;
}

WBool WQuery::Create(WTransaction* transaction) { return SetTransactionObject(transaction); }

WTransaction* WQuery::GetTransactionObject() const {
  return _driverQuery ? _driverQuery->GetTransactionObject() : _transaction;
}

// Can be repeated: without a driver query and a transaction, the steps fall through and the answer
// is still true.
WBool WQuery::Destroy() {
  // Closing is forwarded to the driver query, so it has to come before the delete below.
  Close();
  if (_driverQuery) {
    _driverQuery->Destroy();
    delete _driverQuery;
  }
  _driverQuery = nullptr;
  // RemoveQuery shortens the transaction's list while the transaction may be looping over it,
  // which is why those loops count down and check the index again.
  if (_transaction) _transaction->RemoveQuery(this);
  _transaction = nullptr;
  return true;
}

WDataValue WQuery::GetValue(WShort column, WNativeDataType type) const {
  // Values are read only while the opened bit is set in the driver's state; before Open and after
  // Close the caller gets the null value.
  if (_driverQuery && (_driverQuery->GetState() & StateOpened))
    return _driverQuery->GetValue(column, type);
  return WDataValue::GetNullValue();
}

WBool WQuery::SetValue(WShort, const WDataValue&) { return false; }

// The name is turned into an index by the driver query, and the column is then fetched by that
// index.
const WDataColumn& WQuery::GetColumn(const WString& name) const {
  return _driverQuery ? _driverQuery->GetColumn(GetColumnIndex(name))
                      : WDataColumn::GetNullColumn();
}

WBool WQuery::GetOpened() const { return (GetState() & StateOpened) != 0; }

// Called by WTransaction::NotifyQueries. With a driver query, the event is the driver's to handle;
// without one, this object's own handlers are called directly.
WBool WQuery::TransactionEvent(WEventID id, WEventData* data) {
  if (_driverQuery) return _driverQuery->TransactionEvent(id, data);
  return CallEventHandler(id, this, data, nullptr, 0);
}

// Written out instead of using VX_FORWARD because ok must be set to false even when there is no
// driver query to fill it in. ok may be null.
WLong WQuery::GetNumericOption(WULong id, WBool* ok) const {
  if (ok) *ok = false;
  return _driverQuery ? _driverQuery->GetNumericOption(id, ok) : 0;
}

// ---- forwarders
// ---------------------------------------------------------------------------

#define VX_FORWARD(call, fallback) return _driverQuery ? _driverQuery->call : (fallback)

// Answers false without a driver query; Destroy ignores that, so an unattached query can still be
// destroyed.
WBool WQuery::Close() { VX_FORWARD(Close(), false); }
WULong WQuery::GetCurrentRow() const { VX_FORWARD(GetCurrentRow(), 0); }
WBool WQuery::Open(WBool execute) { VX_FORWARD(Open(execute), false); }
WBool WQuery::Execute(const WString& sql) { VX_FORWARD(Execute(sql), false); }
WBool WQuery::Prepare() { VX_FORWARD(Prepare(), false); }
WBool WQuery::Move(WLong offset, WBool notify, WDSMoveType moveType) {
  VX_FORWARD(Move(offset, notify, moveType), false);
}
WBool WQuery::Fetch(WLong offset, WBool notify, WDSMoveType moveType) {
  VX_FORWARD(Fetch(offset, notify, moveType), false);
}
WBool WQuery::BindColumn(WShort column, WNativeDataType type, void* buffer, WLong size,
                         WLong* lengths) {
  VX_FORWARD(BindColumn(column, type, buffer, size, lengths), false);
}
WBool WQuery::UnbindColumn(WShort column) { VX_FORWARD(UnbindColumn(column), false); }
// Without a driver query the four output pointers are left unwritten, so a caller has to check the
// answer before reading them.
WBool WQuery::QueryColumnBinding(WShort column, WNativeDataType* type, void** buffer, WLong* size,
                                 WLong** lengths) {
  VX_FORWARD(QueryColumnBinding(column, type, buffer, size, lengths), false);
}
WBool WQuery::SetAutoPrepare(WBool on) { VX_FORWARD(SetAutoPrepare(on), false); }
WBool WQuery::SetBindPolicy(WQueryBindPolicy policy) { VX_FORWARD(SetBindPolicy(policy), false); }
WBool WQuery::SetBindLimit(WULong limit) { VX_FORWARD(SetBindLimit(limit), false); }
WBool WQuery::SetCursorName(const WString& name) { VX_FORWARD(SetCursorName(name), false); }
WBool WQuery::SetCursorType(WQueryCursorType type) { VX_FORWARD(SetCursorType(type), false); }
WBool WQuery::SetRowsetSize(WULong rows) { VX_FORWARD(SetRowsetSize(rows), false); }
// The text goes straight to the driver query and no copy is kept here. Given before a transaction
// is attached, it is refused with false and has to be given again.
WBool WQuery::SetSQL(const WString& sql) { VX_FORWARD(SetSQL(sql), false); }
WBool WQuery::SetNumericOption(WULong id, WLong value) {
  VX_FORWARD(SetNumericOption(id, value), false);
}
WBool WQuery::SetStringOption(WULong id, const WString& value) {
  VX_FORWARD(SetStringOption(id, value), false);
}
WBool WQuery::CopySettingsToDriver() { VX_FORWARD(CopySettingsToDriver(), false); }
WBool WQuery::Connect(WEventData* data) { VX_FORWARD(Connect(data), false); }
WBool WQuery::Disconnect(WEventData* data) { VX_FORWARD(Disconnect(data), false); }
WBool WQuery::GetAutoPrepare() const { VX_FORWARD(GetAutoPrepare(), false); }
WBool WQuery::GetBOF() const { VX_FORWARD(GetBOF(), false); }
// Without a driver query this is true while GetBOF is false, so a loop that reads until the end
// stops at once.
WBool WQuery::GetEOF() const { VX_FORWARD(GetEOF(), true); }
WShort WQuery::GetColumnCount() const { VX_FORWARD(GetColumnCount(), 0); }
WULong WQuery::GetState() const { VX_FORWARD(GetState(), 0); }
WULong WQuery::GetHandle() const { VX_FORWARD(GetHandle(), 0); }
WQueryCursorType WQuery::GetCursorType() const { VX_FORWARD(GetCursorType(), 0); }
WULong WQuery::GetOptionID(const WString& name, WBool* isString) const {
  VX_FORWARD(GetOptionID(name, isString), 0);
}
WLong WQuery::GetRowCount() const { VX_FORWARD(GetRowCount(), 0); }
WULong WQuery::GetRowsetStatus(WLong row) const { VX_FORWARD(GetRowsetStatus(row), 0); }
WULong WQuery::GetBindLimit() const { VX_FORWARD(GetBindLimit(), 0); }
// The fallback is -1 and not 0, which keeps a missing driver query apart from index 0.
WShort WQuery::GetColumnIndex(const WString& text) const { VX_FORWARD(GetColumnIndex(text), -1); }
const WDataColumn& WQuery::GetColumn(WShort index) const {
  VX_FORWARD(GetColumn(index), WDataColumn::GetNullColumn());
}
WULong WQuery::GetRowsetSize() const { VX_FORWARD(GetRowsetSize(), 1); }
WQueryBindPolicy WQuery::GetBindPolicy() const { VX_FORWARD(GetBindPolicy(), 2); }
WString WQuery::GetSQL() const { VX_FORWARD(GetSQL(), WString()); }
WString WQuery::GetCursorName() const { VX_FORWARD(GetCursorName(), WString()); }
WString WQuery::GetStringOption(WULong id) const { VX_FORWARD(GetStringOption(id), WString()); }

#undef VX_FORWARD
