#include <new>
#include <vexmol/wdatatarget.hpp>
#include <vexmol/wodbcdrv.hpp>
#include <vexmol/wodbcquery.hpp>
#include <vexmol/wodbctrans.hpp>

W_CLASS_IMPLEMENT(WBaseQuery, WQuery)
W_CLASS_IMPLEMENT(WODBCQuery, WBaseQuery)

namespace {

// SQL_API numbers of the statement calls.
enum {
  kApiAllocStmt = 3,
  kApiBindCol = 4,
  kApiExecDirect = 11,
  kApiExecute = 12,
  kApiFreeStmt = 16,
  kApiGetCursorName = 17,
  kApiNumResultCols = 18,
  kApiPrepare = 19,
  kApiRowCount = 20,
  kApiSetCursorName = 21,
  kApiGetData = 43,
  kApiGetStmtOption = 46,
  kApiSetStmtOption = 51,
  kApiExtendedFetch = 59,
  kApiSetPos = 68
};

const short kNoData = 100;
const unsigned short kClose = 0;
const unsigned short kDrop = 1;
const unsigned short kUnbind = 2;
const unsigned short kUseBookmarks = 12;
const WULong kMaxRowset = 0x100000;

enum { kNext = 1, kFirst = 2, kLast = 3, kPrior = 4, kAbsolute = 5, kRelative = 6, kBookmark = 8 };

}  // namespace

// ---- WBaseQuery
// ---------------------------------------------------------------------------

WBaseQuery::WBaseQuery(WQuery* owner)
    : _owner(owner),
      _state(0),
      _autoPrepare(false),
      _rowsetSize(1),
      _cursorType(2),
      _bindPolicy(1),
      _bindLimit(0) {}

WBaseQuery::~WBaseQuery() {}

WULong WBaseQuery::GetState() const { return _state; }
WString WBaseQuery::GetSQL() const { return _sql; }

WBool WBaseQuery::SetSQL(const WString& sql) {
  if (_state & StateOpened) Close();
  _sql = sql;
  _state &= ~static_cast<WULong>(StatePrepared);
  return true;
}

WBool WBaseQuery::GetAutoPrepare() const { return _autoPrepare; }
WBool WBaseQuery::SetAutoPrepare(WBool on) {
  _autoPrepare = on;
  return true;
}
WQueryBindPolicy WBaseQuery::GetBindPolicy() const { return _bindPolicy; }
WBool WBaseQuery::SetBindPolicy(WQueryBindPolicy policy) {
  _bindPolicy = policy;
  return true;
}
WULong WBaseQuery::GetBindLimit() const { return _bindLimit; }
WBool WBaseQuery::SetBindLimit(WULong limit) {
  _bindLimit = limit;
  return true;
}

WLong WBaseQuery::GetNumericOption(WULong id, WBool* ok) const {
  if (ok) *ok = true;
  switch (id) {
    case OptionCursorType:
      return GetCursorType();
    case OptionRowsetSize:
      return static_cast<WLong>(GetRowsetSize());
    case OptionAutoPrepare:
      return GetAutoPrepare() ? 1 : 0;
    case OptionBindPolicy:
      return GetBindPolicy();
    case OptionBindLimit:
      return static_cast<WLong>(GetBindLimit());
    default:
      if (ok) *ok = false;
      return 0;
  }
}

WBool WBaseQuery::SetNumericOption(WULong id, WLong value) {
  switch (id) {
    case OptionCursorType:
      return SetCursorType(value);
    case OptionRowsetSize:
      return SetRowsetSize(static_cast<WULong>(value));
    case OptionAutoPrepare:
      return SetAutoPrepare(value != 0);
    case OptionBindPolicy:
      return SetBindPolicy(value);
    case OptionBindLimit:
      return SetBindLimit(static_cast<WULong>(value));
    default:
      return false;
  }
}

WBool WBaseQuery::CopySettingsToDriver() {
  SetRowsetSize(_rowsetSize);
  SetCursorType(_cursorType);
  if (!_cursorName.GetEmpty()) SetCursorName(_cursorName);
  return true;
}

// ---- WODBCQuery: life
// ---------------------------------------------------------------------

WODBCQuery::WODBCQuery(WQuery* owner)
    : WBaseQuery(owner),
      _transactionObject(nullptr),
      _odbcTransaction(nullptr),
      _driver(nullptr),
      _statement(nullptr),
      _lastReturnCode(0),
      _lastCall(0),
      _columnCount(0),
      _columns(nullptr),
      _columnInfo(nullptr),
      _rowsFetched(0),
      _rowsetIndex(0),
      _rowNumber(0),
      _rowStatus(nullptr),
      _bof(true),
      _eof(true),
      _valuesMoved(false),
      _nextRow(0),
      _bookmarks(false),
      _rowGeneration(0),
      _getDataBlock(-1),
      _positionedStatements(-1),
      _placedGeneration(0),
      _positioned(false),
      _fromEnd(0),
      _aloneRow(-1),
      _landing(-1),
      _rowCount(0),
      _fetchGeneration(0),
      _cells(nullptr),
      _cellsFetch(nullptr),
      _cellRows(0),
      _bindRow(0) {}

WODBCQuery::~WODBCQuery() {
  Destroy();
  delete[] _rowStatus;
  _rowStatus = nullptr;
}

WBool WODBCQuery::Check(short rc, WInt api) const {
  _lastReturnCode = rc;
  _lastCall = static_cast<short>(api);
  return rc == 0 || rc == 1;
}

void WODBCQuery::InternalError(WInt) {}

WBool WODBCQuery::Create(WTransaction* transaction) { return SetTransactionObject(transaction); }

WTransaction* WODBCQuery::GetTransactionObject() const { return _transactionObject; }
WULong WODBCQuery::GetHandle() const { return reinterpret_cast<WULong>(_statement); }
WBool WODBCQuery::GetBOF() const { return _bof; }
WBool WODBCQuery::GetEOF() const { return _eof; }

WBool WODBCQuery::SetTransactionObject(WTransaction* transaction) {
  WODBCTransaction* odbc = nullptr;
  if (transaction) {
    if (transaction->IsDerivedFrom(WODBCTransaction::ClassID())) {
      odbc = static_cast<WODBCTransaction*>(transaction);
    } else {
      WTransaction* driver = transaction->GetDriver();
      if (driver && driver->IsDerivedFrom(WODBCTransaction::ClassID()))
        odbc = static_cast<WODBCTransaction*>(driver);
    }
  }
  if (transaction == _transactionObject && odbc == _odbcTransaction)
    return _transactionObject != nullptr && _driver != nullptr;
  Destroy();
  if (transaction) {
    _driver = WODBCDriver::Load(nullptr);
    _transactionObject = transaction;
    _odbcTransaction = odbc;
    if (!_owner) transaction->AddQuery(this);
    if (!_statement && transaction->GetConnected()) Connect(nullptr);
  }
  return _transactionObject != nullptr && _driver != nullptr;
}

WBool WODBCQuery::Connect(WEventData* data) {
  if (!_driver || !_transactionObject || !_odbcTransaction) return false;
  if (_statement) return true;
  void* connection = reinterpret_cast<void*>(_odbcTransaction->GetConnectionHandle());
  if (!connection) return false;
  if (!Check(_driver->SQLAllocStmt(connection, &_statement), kApiAllocStmt)) {
    _statement = nullptr;
    return false;
  }
  CopySettingsToDriver();
  CallEvent(ConnectEvent, data);
  return true;
}

WBool WODBCQuery::Disconnect(WEventData* data) {
  if (_state & StateOpened) Close();
  // Only a query that has a statement was connected: no event on attachment or
  // detachment.
  if (_statement) CallEvent(DisconnectEvent, data);
  if (_driver && _transactionObject && _odbcTransaction && _statement) {
    WBool ok = Check(_driver->SQLFreeStmt(_statement, kDrop), kApiFreeStmt);
    _statement = nullptr;
    return ok;
  }
  return true;
}

WBool WODBCQuery::Destroy() {
  Disconnect(nullptr);
  if (_driver) {
    if (_transactionObject && !_owner) _transactionObject->RemoveQuery(this);
    _transactionObject = nullptr;
    _odbcTransaction = nullptr;
    _driver = nullptr;
  }
  return true;
}

WBool WODBCQuery::TransactionEvent(WEventID id, WEventData* data) {
  if (id == ConnectEvent) return Connect(data);
  if (id == DisconnectEvent) return Disconnect(data);
  return CallEvent(id, data);
}

WBool WODBCQuery::CallEvent(WEventID id, WEventData* data) {
  WBool taken = false;
  if (_owner) taken = _owner->CallEventHandler(id, _owner, data, nullptr, 0);
  if (CallEventHandler(id, this, data, nullptr, 0)) taken = true;
  return taken;
}

// ---- options
// ------------------------------------------------------------------------------

WBool WODBCQuery::GetDriverOption(WULong id, WLong& value, WBool fallback) const {
  if (!_statement || !_driver || id >= 0x10000) return fallback;
  unsigned long v = 0;
  if (!Check(_driver->SQLGetStmtOption(_statement, static_cast<unsigned short>(id), &v),
             kApiGetStmtOption))
    return false;
  value = static_cast<WLong>(v);
  return true;
}

WBool WODBCQuery::SetDriverOption(WULong id, WLong value, WBool fallback) {
  if (id == kUseBookmarks && value != 0) _bookmarks = true;
  if (!_statement || !_driver || id >= 0x10000) return fallback;
  return Check(_driver->SQLSetStmtOption(_statement, static_cast<unsigned short>(id),
                                         static_cast<unsigned long>(value)),
               kApiSetStmtOption);
}

WBool WODBCQuery::GetDriverOption(const WString&, WString&, WBool) const { return false; }
WBool WODBCQuery::SetDriverOption(const WString&, const WString&, WBool) { return false; }

WLong WODBCQuery::GetNumericOption(WULong id, WBool* ok) const {
  WBool known = false;
  WLong value = WBaseQuery::GetNumericOption(id, &known);
  if (!known) {
    value = 0;
    known = GetDriverOption(id, value, false);
  }
  if (ok) *ok = known;
  return value;
}

WBool WODBCQuery::SetNumericOption(WULong id, WLong value) {
  if (WBaseQuery::SetNumericOption(id, value)) return true;
  return SetDriverOption(id, value, false);
}

WQueryCursorType WODBCQuery::GetCursorType() const {
  WLong value = 0;
  if (_statement && GetDriverOption(OptionCursorType, value, false)) return value;
  return _cursorType;
}

WBool WODBCQuery::SetCursorType(WQueryCursorType type) {
  WBool ok = SetDriverOption(OptionCursorType, type, true);
  if (ok) _cursorType = type;
  return ok;
}

WULong WODBCQuery::GetRowsetSize() const {
  WLong value = 0;
  // While a row is fetched alone the statement's own size is 1.
  if (_aloneRow != -1) return _rowsetSize;
  if (_statement && GetDriverOption(OptionRowsetSize, value, false))
    return static_cast<WULong>(value);
  return _rowsetSize;
}

WBool WODBCQuery::SetRowsetSize(WULong rows) {
  LeaveAlone(false);
  UnbindColumn(-1);
  delete[] _rowStatus;
  _rowStatus = nullptr;
  // Rowsets are bounded so that buffers of rows x element size stay countable.
  if (rows == 0 || rows > kMaxRowset) return false;
  WBool ok = SetDriverOption(OptionRowsetSize, static_cast<WLong>(rows), true);
  if (ok) {
    _rowsetSize = rows;
    // A driver may answer that it took another size: the buffers follow the driver's.
    WLong taken = 0;
    if (_statement && GetDriverOption(OptionRowsetSize, taken, false) && taken > 0 &&
        static_cast<WULong>(taken) <= kMaxRowset)
      _rowsetSize = static_cast<WULong>(taken);
  }
  return ok;
}

WString WODBCQuery::GetCursorName() const {
  if (_statement && _driver) {
    short size = 100;
    for (int attempt = 0; attempt < 4; ++attempt) {
      WString name;
      char* buffer = name.Lock(static_cast<WULong>(size), WStringTypeAnsi);
      if (!buffer) break;
      buffer[0] = '\0';
      short length = 0;
      WBool ok = Check(_driver->SQLGetCursorName(
                           _statement, reinterpret_cast<unsigned char*>(buffer), size, &length),
                       kApiGetCursorName);
      if (ok && length >= 0 && length < size) {
        buffer[length] = '\0';
        name.Unlock();
        _cursorName = name;
        break;
      }
      buffer[0] = '\0';
      name.Unlock();
      if (!ok && _lastReturnCode != 1) break;
      if (length < size || length >= 32766) break;
      size = static_cast<short>(length + 1);
    }
  }
  return _cursorName;
}

WBool WODBCQuery::SetCursorName(const WString& name) {
  _cursorName = name;
  if (!_statement || !_driver) return false;
  const char* text = name.GetAnsiText();
  return Check(
      _driver->SQLSetCursorName(
          _statement, reinterpret_cast<unsigned char*>(const_cast<char*>(text ? text : "")),
          static_cast<short>(name.GetAnsiLength())),
      kApiSetCursorName);
}

WBool WODBCQuery::CopySettingsToDriver() {
  if (!_statement) return false;
  WBaseQuery::CopySettingsToDriver();
  if (_bookmarks) SetDriverOption(kUseBookmarks, 1, false);
  return true;
}

WLong WODBCQuery::GetRowCount() const {
  if (!_statement || !_driver) return -1;
  long rows = 0;
  return Check(_driver->SQLRowCount(_statement, &rows), kApiRowCount) ? rows : -1;
}

WULong WODBCQuery::GetRowsetStatus(WLong row) const {
  if (!_rowStatus || row < 1 || static_cast<WULong>(row) > _rowsetSize) return 0;
  return _rowStatus[row - 1];
}

WBool WODBCQuery::SetValue(WShort, const WDataValue&) { return false; }

// ---- statements
// ---------------------------------------------------------------------------

void WODBCQuery::UseBookmarks() const {
  // Bookmarks must be asked for before the statement runs.
  if (_bookmarks && _statement && _driver) _driver->SQLSetStmtOption(_statement, kUseBookmarks, 1);
}

WBool WODBCQuery::Prepare() {
  if (!_driver) return false;
  if (_state & StateOpened) Close();
  if (_statement && !_sql.GetEmpty()) {
    UseBookmarks();
    WBool ok = Check(
        _driver->SQLPrepare(_statement,
                            reinterpret_cast<unsigned char*>(const_cast<char*>(_sql.GetAnsiText())),
                            static_cast<long>(_sql.GetAnsiLength())),
        kApiPrepare);
    _state |= StatePrepared;
    return ok;
  }
  _state &= ~static_cast<WULong>(StatePrepared);
  return false;
}

WBool WODBCQuery::Open(WBool execute) {
  if (!_driver) return false;
  if (_state & StateOpened) Close();
  WBool ok = false;
  if (_statement && execute) {
    WBool prepared = (_state & StatePrepared) != 0 || (_autoPrepare && Prepare());
    if (prepared) {
      UseBookmarks();
      ok = Check(_driver->SQLExecute(_statement), kApiExecute);
    } else if (!_sql.GetEmpty()) {
      UseBookmarks();
      ok = Check(
          _driver->SQLExecDirect(
              _statement, reinterpret_cast<unsigned char*>(const_cast<char*>(_sql.GetAnsiText())),
              static_cast<long>(_sql.GetAnsiLength())),
          kApiExecDirect);
    }
    if (ok) _state |= StateOpened | StateNotDescribed | StateNotBound;
  } else if (_statement) {
    _state |= StateOpened | StateNotDescribed | StateNotBound;
    ok = true;
  } else {
    _state &= ~static_cast<WULong>(StateOpened);
  }
  _rowsFetched = _rowsetIndex = _rowNumber = 0;
  _currentRow = 0;
  _rowCount = 0;
  _nextRow = 1;
  _bof = true;
  _eof = false;
  return ok;
}

WBool WODBCQuery::Execute(const WString& sql) {
  if (!_driver) return false;
  if (_state & StateOpened) Close();
  if (!_statement || sql.GetEmpty()) {
    _state &= ~static_cast<WULong>(StateOpened);
    return false;
  }
  UseBookmarks();
  WBool ok =
      Check(_driver->SQLExecDirect(
                _statement, reinterpret_cast<unsigned char*>(const_cast<char*>(sql.GetAnsiText())),
                static_cast<long>(sql.GetAnsiLength())),
            kApiExecDirect);
  if (ok) {
    _state |= StateOpened | StateNotDescribed | StateNotBound;
    _state &= ~static_cast<WULong>(StatePrepared);
    _rowsFetched = _rowsetIndex = _rowNumber = 0;
    _currentRow = 0;
    _rowCount = 0;
    _nextRow = 1;
    _bof = true;
    _eof = false;
  }
  return ok;
}

WBool WODBCQuery::Close() {
  if (!(_state & StateOpened)) return true;
  if (_owner) _owner->DataClose();
  DataClose();
  LeaveAlone(false);
  // The statement keeps its bindings over SQL_CLOSE: drop them before the
  // buffers go.
  if (_statement && _driver && _columnCount > 0) _driver->SQLFreeStmt(_statement, kUnbind);
  FreeColumns();
  WBool ok = true;
  if (_statement && _driver) ok = Check(_driver->SQLFreeStmt(_statement, kClose), kApiFreeStmt);
  _bof = _eof = true;
  _rowsFetched = _rowsetIndex = _rowNumber = 0;
  _currentRow = 0;
  _rowCount = 0;
  _nextRow = 0;
  _fromEnd = 0;
  _positioned = false;
  _state &= ~static_cast<WULong>(StateOpened);
  return ok;
}

void WODBCQuery::FreeColumns() const {
  if (_columnInfo) {
    for (int i = 0; i <= _columnCount; ++i)
      if (_columnInfo[i]) {
        _columnInfo[i]->Unbind();
        _columnInfo[i]->Unreference();
      }
  }
  FreeCells();
  delete[] _columns;
  delete[] _columnInfo;
  _columns = nullptr;
  _columnInfo = nullptr;
  _columnCount = 0;
}

WBool WODBCQuery::PrepareForFetch(WBool bind) const {
  if (!_driver || !_statement || !(_state & StateOpened)) return false;
  WODBCQuery* self = const_cast<WODBCQuery*>(this);
  if (_state & StateNotDescribed) {
    if (AllocateColumnInfo()) {
      _state &= ~static_cast<WULong>(StateNotDescribed);
      if (_owner) _owner->DataOpen();
      self->DataOpen();
    }
  }
  if (bind && (_state & StateNotBound) && !(_state & StateNotDescribed)) {
    _state &= ~static_cast<WULong>(StateNotBound);
    AutoBind();
    LoadColumnTargets();
  }
  return _columnCount > 0 && _columns && _columnInfo;
}

WBool WODBCQuery::LoadColumnTargets() const {
  WBool any = false;
  for (wllist_node* node = _targets.first; node; node = node->next) {
    WTargetEntry* entry = reinterpret_cast<WTargetEntry*>(node);
    if (entry->target && entry->targetType != 0) {
      any = true;
      break;
    }
  }
  if (!any) return false;
  WODBCQuery* self = const_cast<WODBCQuery*>(this);
  self->Move(1, false, kAbsolute);
  for (int guard = 0; guard < 1000000 && self->Move(0, false, kNext); ++guard) {
  }
  self->Move(0, false, kFirst);
  return true;
}

WBool WODBCQuery::Fetch(WLong offset, WBool notify, WDSMoveType moveType) {
  WLong landing = _landing;
  _landing = -1;
  if (!PrepareForFetch(true)) return false;
  if (!_rowStatus) {
    _rowStatus = new (std::nothrow) WUShort[_rowsetSize + 1];
    if (!_rowStatus) return false;
  }
  // A fetch that moves from the driver's cursor needs that cursor on the rowset again.
  if (_aloneRow != -1)
    LeaveAlone(moveType == kNext || moveType == kPrior || moveType == kRelative || moveType == 7);
  WULong previousIndex = _rowsetIndex;
  WULong previousRow = CurrentRowNumber();
  WULong previousFromEnd = _fromEnd > _rowsFetched ? _fromEnd - _rowsFetched : 0;
  _rowsetIndex = 0;
  _bof = _eof = false;
  SyncDataValues();
  // Where the rowset will start, from the fetch kind, where drivers agree on
  // it; the driver's SQL_ROW_NUMBER is not relied on (some answer 1 after every
  // fetch), and prior and relative fetches move by a rowset on some drivers and
  // by a row on others.
  WULong start = 0;
  WULong fromEnd = 0;
  switch (moveType) {
    case kNext:
      if (previousIndex == 0 || previousIndex + 1 == _rowsFetched) {
        start = _nextRow;
        if (!start) fromEnd = previousFromEnd;
      }
      break;
    case kFirst:
      start = 1;
      break;
    case kAbsolute:
      if (offset > 0) start = static_cast<WULong>(offset);
      if (offset < 0) fromEnd = static_cast<WULong>(-offset);
      break;
    case kPrior:
      // With one row a rowset, by a row and by a rowset are the same move.
      if (_rowsetSize == 1 && previousRow > 1) start = previousRow - 1;
      break;
    case kRelative:
      if (_rowsetSize == 1 && previousRow > 0 && static_cast<WLong>(previousRow) + offset >= 1)
        start = static_cast<WULong>(static_cast<WLong>(previousRow) + offset);
      break;
    default:
      break;
  }
  // After positioning inside the rowset some drivers (SQLite's) fetch the next rowset from
  // a wrong row: a scrollable cursor fetches the row that follows by its number.
  WDSMoveType kind = moveType;
  WLong n = offset;
  if (moveType == kNext && _positioned && (start > 0 || fromEnd > 0) && _cursorType != 0) {
    kind = kAbsolute;
    n = start > 0 ? static_cast<WLong>(start) : -static_cast<WLong>(fromEnd);
  }
  _positioned = false;
  unsigned long fetched = 0;
  ++_fetchGeneration;
  WBool ok = false;
  if (FetchRowByRow()) {
    ok = FetchEachRow(kind, n, &fetched);
  } else {
    if (_bindRow != 0) BindRow(0);
    ok = Check(_driver->SQLExtendedFetch(_statement, static_cast<unsigned short>(kind), n,
                                         &fetched, _rowStatus),
               kApiExtendedFetch);
  }
  _rowsFetched = ok ? fetched : 0;
  if (_rowsFetched > _rowsetSize) _rowsFetched = _rowsetSize;
  ++_rowGeneration;
  // A short rowset fetched as the last one or backwards holds the whole result.
  if (_rowsFetched > 0 && _rowsFetched < _rowsetSize && start == 0 &&
      (moveType == kLast || moveType == kPrior)) {
    start = 1;
    _rowCount = _rowsFetched;
  }
  _rowNumber = _rowsFetched > 0 ? start : 0;
  if (_rowsFetched > 0 && start == 0) {
    // Where the fetch kind does not tell, the driver's number of the first row, when it
    // gives one: a 1 is not taken (some drivers answer 1 after every fetch), nor a
    // number marked unknown.
    unsigned long number = 0;
    if (_driver->SQLGetStmtOption(_statement, 14 /* SQL_ROW_NUMBER */, &number) == 0 &&
        number > 1 && number < 0x80000000UL)
      _rowNumber = number;
  }
  // A rowset that ends at the last row: the last one, or a short one fetched forward.
  _fromEnd = 0;
  if (_rowsFetched > 0) {
    WBool forward = moveType != kPrior && !(moveType == kRelative && offset < 0);
    if (moveType == kLast || (forward && _rowsFetched < _rowsetSize)) {
      _fromEnd = _rowsFetched;
      if (forward && _rowNumber > 0) _rowCount = _rowNumber + _rowsFetched - 1;
    } else {
      _fromEnd = fromEnd;
    }
    // Counted from the end, the rowset has its number once the number of rows is known.
    if (_rowNumber == 0 && _fromEnd > 0 && _fromEnd <= _rowCount)
      _rowNumber = _rowCount - _fromEnd + 1;
  } else if (ok || _lastReturnCode == kNoData) {
    // A next rowset that would start at a known row is not there: the rows end before it.
    if (moveType == kNext && start > 1) _rowCount = start - 1;
  }
  _nextRow = _rowNumber > 0 ? _rowNumber + _rowsFetched : 0;
  if (_rowsFetched > 0 && landing != -1) {
    _rowsetIndex = landing == -2 || static_cast<WULong>(landing) >= _rowsFetched
                       ? _rowsFetched - 1
                       : static_cast<WULong>(landing);
    SyncDataValues();
  }
  if (_rowsFetched == 0 && _lastReturnCode == kNoData) {
    switch (moveType) {
      case kNext:
      case kLast:
      case kBookmark:
        _eof = true;
        break;
      case kFirst:
      case kPrior:
        _bof = true;
        break;
      case kAbsolute:
        // Counted from the end, a row before the first lies before the start.
        if (offset <= 0) {
          _bof = true;
        } else {
          _eof = true;
        }
        break;
      case kRelative:
        if (offset <= 0) _bof = true;
        if (offset >= 0) _eof = true;
        break;
      default:
        break;
    }
    // Before the start a next fetch reads the first rowset; past the end it is
    // unknown.
    if (_bof && !_eof) _nextRow = 1;
  }
  _currentRow = CurrentRowNumber();
  CallEvent(FetchDataEvent, nullptr);
  CallEvent(MoveCursorEvent, nullptr);
  if (notify) {
    if (_owner) _owner->DataAvailable(_currentRow, 0, 1, -1, nullptr);
    DataAvailable(_currentRow, 0, 1, -1, nullptr);
  }
  return ok;
}

WBool WODBCQuery::Move(WLong offset, WBool notify, WDSMoveType moveType) {
  if (moveType == kRelative && offset == 1) moveType = kNext;
  if (moveType == kRelative && offset == -1) moveType = kPrior;
  // Past the end the row before is the last row.
  if (moveType == kPrior && _eof && !_bof && _rowsFetched == 0) moveType = kLast;
  WBool fetch = true;
  WBool answer = false;
  WDSMoveType fetchType = moveType;
  WLong fetchOffset = offset;
  WLong landing = -1;
  if (_rowsetSize > 1 && _rowsFetched > 0) {
    WLong index = static_cast<WLong>(_rowsetIndex);
    WLong count = static_cast<WLong>(_rowsFetched);
    WLong first = static_cast<WLong>(_rowNumber);
    WLong size = static_cast<WLong>(_rowsetSize);
    WLong target = -1;
    switch (moveType) {
      case kNext:
        if (index + 1 < count) target = index + 1;
        break;
      case kFirst:
        if (first == 1) target = 0;
        break;
      case kLast:
        if (static_cast<WULong>(count) == _fromEnd) target = count - 1;
        break;
      case kPrior:
        if (index > 0) target = index - 1;
        break;
      case kAbsolute:
        if (first > 0 && offset >= first && offset <= first + count - 1) target = offset - first;
        break;
      case kRelative:
        if (offset != 0 && index + offset >= 0 && index + offset <= count - 1)
          target = index + offset;
        break;
      default:
        break;
    }
    // The current row by its number from the start, or else from the end (1 the last row).
    WLong row = first > 0 ? first + index : 0;
    WLong rowFromEnd = first == 0 && _fromEnd > 0 ? static_cast<WLong>(_fromEnd) - index : 0;
    // The driver's cursor follows only where the driver uses it (reads of unbound columns
    // position it themselves), and not while a row is fetched alone.
    WBool follow = target >= 0 && _aloneRow == -1 && DriverPositions();
    WBool placed = target >= 0 &&
                   (!follow || Check(_driver->SQLSetPos(
                                         _statement, static_cast<unsigned short>(target + 1), 0, 0),
                                     kApiSetPos));
    if (placed && follow) {
      _positioned = true;
      _placedGeneration = _rowGeneration + 1;
    }
    // A forward-only cursor that does not position fetches no row by its number either:
    // the row is in the rowset's buffers.
    if (target >= 0 && !placed && GetCursorType() == 0) placed = true;
    if (placed) {
      _rowsetIndex = static_cast<WULong>(target);
      ++_rowGeneration;
      _bof = _eof = false;
      _valuesMoved = true;
      fetch = false;
      answer = true;
    } else if (target >= 0) {
      // Some drivers position only forward inside a rowset: fetch the target
      // row itself.
      if (row > 0) {
        fetchType = kAbsolute;
        fetchOffset = first + target;
      } else if (rowFromEnd > 0) {
        fetchType = kAbsolute;
        fetchOffset = -(static_cast<WLong>(_fromEnd) - target);
      }
    } else if (moveType == kPrior && row > 1) {
      // The row before, with the rows before it in the rowset: drivers differ in
      // where a prior rowset starts.
      WLong end = row - 1;
      WLong start = end >= size ? end - size + 1 : 1;
      fetchType = kAbsolute;
      fetchOffset = start;
      landing = end - start;
    } else if (moveType == kPrior && rowFromEnd > 0) {
      // Counted from the end, a rowset that would start before the first row is not had:
      // the first rowset that holds the row before is the one whose start exists.
      LeaveAlone(false);
      for (WLong k = size; k >= 1; --k) {
        unsigned long fetched = 0;
        short rc = _driver->SQLExtendedFetch(_statement, kAbsolute, -(rowFromEnd + k), &fetched,
                                             _rowStatus);
        if ((rc == 0 || rc == 1) && fetched > 0) {
          fetchType = kAbsolute;
          fetchOffset = -(rowFromEnd + k);
          landing = k - 1;
          break;
        }
      }
    } else if (moveType == kRelative && row > 0 && row + offset >= 1) {
      fetchType = kAbsolute;
      fetchOffset = row + offset;
    } else if (moveType == kRelative && rowFromEnd > 0 && rowFromEnd - offset >= 1) {
      fetchType = kAbsolute;
      fetchOffset = -(rowFromEnd - offset);
    }
  }
  // A last or prior rowset fetched for a move makes its last row current: the last row,
  // and the row before the rowset left.
  if (fetch && _rowsetSize > 1 && landing == -1 && (fetchType == kLast || fetchType == kPrior))
    landing = -2;
  // A move to a row before the first lands before the start (drivers differ: some fetch the
  // first row instead).
  if (fetch && fetchOffset < 0) {
    WULong row = CurrentRowNumber();
    if ((fetchType == kRelative && row > 0 && static_cast<WLong>(row) + fetchOffset < 1) ||
        (fetchType == kAbsolute && _rowCount > 0 && static_cast<WULong>(-fetchOffset) > _rowCount)) {
      fetchType = kAbsolute;
      fetchOffset = 0;
      landing = -1;
    }
  }
  if (fetch) {
    _landing = landing;
    answer = Fetch(fetchOffset, notify, fetchType);
    _landing = -1;
  }
  if (_valuesMoved) SyncDataValues();
  if (!fetch) {
    _currentRow = CurrentRowNumber();
    CallEvent(MoveCursorEvent, nullptr);
    if (notify) {
      if (_owner) _owner->DataAvailable(_currentRow, 0, 1, -1, nullptr);
      DataAvailable(_currentRow, 0, 1, -1, nullptr);
    }
  }
  return answer;
}

WULong WODBCQuery::CurrentRowNumber() const {
  if (_rowsFetched == 0) return 0;
  if (_rowNumber > 0) return _rowNumber + _rowsetIndex;
  // A row counted from the end (1 the last) has its number once the count is known.
  WULong fromEnd = _fromEnd > _rowsetIndex ? _fromEnd - _rowsetIndex : 0;
  return fromEnd > 0 && fromEnd <= _rowCount ? _rowCount - fromEnd + 1 : 0;
}

WULong WODBCQuery::GetCurrentRow() const { return _currentRow; }
