/*
 * A WTransaction is a front over a driver transaction, itself a WTransaction, and keeps the list
 * of queries attached to it. Create, SetDBMSName and Connect lead to AllocateTransaction, which
 * builds the driver for the stored DBMS name and moves the attached queries over to it. The
 * forwarders answer with fallbacks while there is no driver, so settings made before one exists
 * are refused and not remembered. Queries enter and leave the list themselves through AddQuery and
 * RemoveQuery, so the loops that detach or notify them must expect the list to shrink.
 */
#include <vexmol/wodbctrans.hpp>
#include <vexmol/wquery.hpp>
#include <vexmol/wtransact.hpp>

#include "../vxinternal.hpp"

W_CLASS_IMPLEMENT(WTransaction, WObject)

namespace {
// Both the name a new transaction starts with and the one AllocateTransaction recognises, so
// Create without a name builds the ODBC driver.
const WConstantString g_odbcName VX_INIT_LEVEL(64)("ODBC");
}  // namespace

WTListSource::WTListSource() {}

WTransaction::WTransaction() : _driver(nullptr), _dbmsName(g_odbcName) {}

WTransaction::~WTransaction() {
  // Queries go first: detaching closes and deletes their driver queries, which should happen while
  // the driver is still there. Destroy by itself does not touch the query list.
  RemoveAllQueries();
  Destroy();
}

// ---- forwarders
// ---------------------------------------------------------------------------

WTAccessMode WTransaction::GetAccessMode() const { return _driver ? _driver->GetAccessMode() : -1; }
// A false here can mean either that the driver refused the value or that there is no driver yet;
// in the second case the value is lost.
WBool WTransaction::SetAccessMode(WTAccessMode mode) {
  return _driver ? _driver->SetAccessMode(mode) : false;
}
WBool WTransaction::GetAutoCommit() const { return _driver ? _driver->GetAutoCommit() : false; }
WBool WTransaction::SetAutoCommit(WBool on) { return _driver ? _driver->SetAutoCommit(on) : false; }
WBool WTransaction::GetConnected() const { return _driver ? _driver->GetConnected() : false; }
WString WTransaction::GetConnectParams() const {
  return _driver ? _driver->GetConnectParams() : WString();
}
WBool WTransaction::SetConnectParams(const WString& params) {
  return _driver ? _driver->SetConnectParams(params) : false;
}
WString WTransaction::GetDataSource() const {
  return _driver ? _driver->GetDataSource() : WString();
}
WBool WTransaction::SetDataSource(const WString& name) {
  return _driver ? _driver->SetDataSource(name) : false;
}
WTIsolationLevel WTransaction::GetIsolationLevel() const {
  return _driver ? _driver->GetIsolationLevel() : -1;
}
WBool WTransaction::SetIsolationLevel(WTIsolationLevel level) {
  return _driver ? _driver->SetIsolationLevel(level) : false;
}
WTLoginPrompt WTransaction::GetLoginPrompt() const {
  return _driver ? _driver->GetLoginPrompt() : 3;
}
WBool WTransaction::SetLoginPrompt(WTLoginPrompt prompt) {
  return _driver ? _driver->SetLoginPrompt(prompt) : false;
}
WLong WTransaction::GetMaxOptionIndex() const { return _driver ? _driver->GetMaxOptionIndex() : 0; }
WLong WTransaction::GetNumericOption(WTOptionID id) const {
  return _driver ? _driver->GetNumericOption(id) : -1;
}
WBool WTransaction::SetNumericOption(WTOptionID id, const WLong value) {
  return _driver ? _driver->SetNumericOption(id, value) : false;
}
WString WTransaction::GetPassword() const { return _driver ? _driver->GetPassword() : WString(); }
WBool WTransaction::SetPassword(const WString& password) {
  return _driver ? _driver->SetPassword(password) : false;
}
WString WTransaction::GetStringOption(WTOptionID id) const {
  return _driver ? _driver->GetStringOption(id) : WString();
}
WBool WTransaction::SetStringOption(WTOptionID id, const WString& value) {
  return _driver ? _driver->SetStringOption(id, value) : false;
}
WString WTransaction::GetUserid() const { return _driver ? _driver->GetUserid() : WString(); }
WBool WTransaction::SetUserid(const WString& userid) {
  return _driver ? _driver->SetUserid(userid) : false;
}
WBool WTransaction::Commit() { return _driver ? _driver->Commit() : false; }
WBool WTransaction::Rollback() { return _driver ? _driver->Rollback() : false; }
// The one action here that succeeds without a driver: nothing is connected, so there is nothing to
// end.
WBool WTransaction::Disconnect() { return _driver ? _driver->Disconnect() : true; }
WBool WTransaction::GetDataSourceInfo(WString* name, WString* description, WBool first) {
  return _driver ? _driver->GetDataSourceInfo(name, description, first) : false;
}
// Errors are kept by the driver. Without one, the answer is false and the output arguments are not
// written.
WBool WTransaction::GetLastError(WLong* native, WString* message, WString* sqlstate,
                                 WQuery* query) {
  return _driver ? _driver->GetLastError(native, message, sqlstate, query) : false;
}
WBool WTransaction::GetOptionInfo(WTOptionID& id, WString& name, WBool* isString, WLong index) {
  return _driver ? _driver->GetOptionInfo(id, name, isString, index) : false;
}
WBool WTransaction::List(WQuery* query, WTListType type, const WTListSource* source,
                         const WTListSource* source2, WULong flags) {
  return _driver ? _driver->List(query, type, source, source2, flags) : false;
}

// ---- own operations
// -----------------------------------------------------------------------

WString WTransaction::GetDBMSName() const { return _driver ? _driver->GetDBMSName() : _dbmsName; }

// Selects the driver by name. A name equal to that of the present driver answers true and leaves
// the driver and its connection alone; another name leads to a replacement.
WBool WTransaction::SetDBMSName(const WString& name) {
  if (name.GetEmpty()) return false;
  if (_driver && WString::Compare(_driver->GetDBMSName(), name, false) == 0) return true;
  // Stored before the call because AllocateTransaction reads the name from this member. If no
  // driver can be made for it, that method puts a usable name back: after an unknown name on a new
  // transaction, GetDBMSName answers "ODBC" again.
  _dbmsName = name;
  return AllocateTransaction();
}

WTransaction* WTransaction::GetDriver() const { return _driver; }

// An existing driver is kept, so calling this repeatedly does not drop a connection or any
// settings.
WBool WTransaction::Create() { return _driver ? true : AllocateTransaction(); }

WBool WTransaction::Create(const WString& dbmsName) { return SetDBMSName(dbmsName); }

WBool WTransaction::Connect(WWindow* parent) {
  if (!_driver) {
    if (!Create()) return false;
    // Every setting given before was refused: without a window for the driver manager's
    // dialog nothing could name the data source, and the driver manager would only report
    // that it found none.
    if (!parent && _driver->IsDerivedFrom(WODBCTransaction::ClassID())) {
      // The error is stored in the driver just created, since GetLastError asks the driver. The
      // cast is covered by the class check above.
      static_cast<WODBCTransaction*>(_driver)->SetError(
          true, false,
          WString("The transaction was not created before it was given its settings: Create "
                  "(or SetDBMSName) comes before SetDataSource, SetUserid, SetPassword, "
                  "SetConnectParams and SetLoginPrompt, which answer false without it."));
      // The new driver stays installed, so settings given from now on are accepted and a second
      // Connect goes directly to the driver.
      return false;
    }
  }
  return _driver ? _driver->Connect(parent) : false;
}

// Afterwards the forwarders give their fallbacks again, and Create can build a new driver.
WBool WTransaction::Destroy() {
  Disconnect();
  if (_driver) {
    _driver->Destroy();
    delete _driver;
    _driver = nullptr;
  }
  return true;
}

// Refuses null and a query already listed, so a query has at most one entry and NotifyQueries does
// not reach it twice through duplicates.
WBool WTransaction::AddQuery(WQuery* query) {
  if (!query || _queries.Index(query) >= 0) return false;
  return _queries.Append(query) >= 0;
}

// Only takes the query off the list; WQuery::Destroy calls it as part of its own detaching.
// Answers false for a query that is not listed.
WBool WTransaction::RemoveQuery(WQuery* query) {
  if (!query) return false;
  return _queries.Remove(query) != nullptr;
}

WBool WTransaction::RemoveAllQueries() {
  // Counts down because a detaching query removes its own entry. With three queries, index 2
  // leaves, the count becomes 2, and index 1 is still the next one to handle.
  for (int i = _queries.GetCount() - 1; i >= 0; --i) {
    WQuery* query = _queries[i];
    if (query) query->SetTransactionObject(nullptr);
    // A query that did not leave the list by itself is removed here.
    if (i < _queries.GetCount() && _queries[i] == query) _queries.RemoveAt(i);
  }
  return true;
}

WBool WTransaction::NotifyQueries(WEventID id, WEventData* data) {
  for (int i = _queries.GetCount() - 1; i >= 0; --i) {
    // A handler may have detached queries meanwhile. If the count falls from 3 to 1 during index
    // 2, index 1 is skipped and index 0 is still notified.
    if (i >= _queries.GetCount()) continue;
    WQuery* query = _queries[i];
    if (query) query->TransactionEvent(id, data);
  }
  return true;
}

// Builds the new driver completely before touching the old one: if there is no driver for the
// name, or its Create fails, the old driver and the attached queries stay as they were. Answers
// true only when a new driver was installed.
WBool WTransaction::AllocateTransaction() {
  WTransaction* made = nullptr;
  if (WString::Compare(_dbmsName, g_odbcName, false) == 0) made = new WODBCTransaction(this);
  WBool installed = false;
  if (made) {
    if (made->Create()) {
      // Detach the queries (last first), install the new driver, then re-attach
      // them in their order so that each makes its driver query against the new
      // driver.
      WVector<WQuery> detached;
      for (int i = _queries.GetCount() - 1; i >= 0; --i) {
        WQuery* query = _queries[i];
        if (!query) continue;
        // Inserting at the front while counting down restores the order: from a, b, c the list
        // grows as c, then b c, then a b c.
        detached.Insert(0, query);
        query->SetTransactionObject(nullptr);
        if (i < _queries.GetCount() && _queries[i] == query) _queries.RemoveAt(i);
      }
      // By now the listed queries have dropped the driver queries they had made against this
      // driver.
      if (_driver) {
        _driver->Destroy();
        delete _driver;
      }
      _driver = made;
      // Runs after _driver is set, because each query asks this object for its DBMS name and that
      // answer comes from the driver.
      for (int i = 0; i < detached.GetCount(); ++i) detached[i]->SetTransactionObject(this);
      installed = true;
    } else {
      delete made;
    }
  }
  // Brings the stored name back in line with what is really installed, which also discards a name
  // that led to no driver.
  _dbmsName = _driver ? _driver->GetDBMSName() : WString(g_odbcName);
  return installed;
}
