#include <string.h>

#include <new>
#include <vexmol/wdatatarget.hpp>
#include <vexmol/wodbcdrv.hpp>
#include <vexmol/wodbcquery.hpp>
#include <vexmol/wodbctrans.hpp>

#include "data/vxdata.hpp"

W_CLASS_IMPLEMENT(WODBCQueryColumnInfo, WDataColumnReference)

namespace {

const short kApiBindCol = 4;
const short kApiFreeStmt = 16;
const short kApiNumResultCols = 18;
const short kApiGetData = 43;
const unsigned short kUnbind = 2;
const long kNullData = -1;
const long kNoTotal = -4;
const short kLongVarChar = -1;
const short kLongVarBinary = -4;
const short kNoDataFound = 100;
const short kApiSetPos = 68;
// The largest buffer one column may take (all its rows): drivers write rows x
// element size.
const unsigned long long kBufferCap = 16UL * 1024 * 1024;
// The most values the query keeps for the rows of one rowset.
const unsigned long kMaxCells = 4UL * 1024 * 1024;
// The first part of an unbound text read; a longer text is read on in parts.
const long kFirstPart = 65536;
// The largest part of a text read after the first.
const long kLargestPart = 16L * 1024 * 1024;

// The storage kind a resolved type reads; the narrow ODBC types have 32-bit
// cells.
WNativeDataType StorageType(WNativeDataType type) {
  switch (type) {
    case 4:  // SQL_C_LONG
      return -16;
    case 5:  // SQL_C_SHORT
      return -15;
    case -6:  // SQL_C_TINYINT
      return -26;
    default:
      return type;
  }
}

// The C type a storage kind is bound as: its 32-bit cell is filled whole.
WNativeDataType BindType(WNativeDataType type) {
  switch (type) {
    case -15:
    case -26:
      return -16;
    case -17:
    case -7:
    case -28:
      return -18;
    default:
      return type;
  }
}

}  // namespace

// ---- WODBCQueryColumnInfo
// -----------------------------------------------------------------

WODBCQueryColumnInfo::WODBCQueryColumnInfo()
    : _cType(0),
      _rows(0),
      _elementSize(0),
      _data(nullptr),
      _lengths(nullptr),
      _ownData(nullptr),
      _ownLengths(nullptr),
      _valueReference(nullptr) {}

WODBCQueryColumnInfo::~WODBCQueryColumnInfo() { Unbind(); }

WODBCQueryColumnInfo* WODBCQueryColumnInfo::Allocate() {
  WODBCQueryColumnInfo* info = new WODBCQueryColumnInfo;
  if (info) info->Reference();
  return info;
}

WBool WODBCQueryColumnInfo::Unbind() {
  if (_valueReference) _valueReference->SetData(nullptr, true);
  _value.Clear();
  _valueReference = nullptr;
  _cType = 0;
  _rows = 0;
  _elementSize = 0;
  _data = nullptr;
  _lengths = nullptr;
  delete[] static_cast<char*>(_ownData);
  delete[] _ownLengths;
  _ownData = nullptr;
  _ownLengths = nullptr;
  return true;
}

WBool WODBCQueryColumnInfo::GetTypeInfo(WNativeDataType& type, WLong& size) const {
  if (type == 0 || type == 99) {
    type = GetNativeType();
    if (type == 0 || type == 99) type = 1;
  }
  type = StorageType(type);
  switch (type) {
    case 1: {
      // Display sizes come from the driver: refuse what cannot be a sane buffer.
      unsigned long long bytes = static_cast<unsigned long long>(_displaySize) + 1;
      size = bytes > kBufferCap ? 0 : static_cast<WLong>(bytes);
      break;
    }
    case 7:
    case -16:
    case -18:
    case -15:
    case -17:
    case -7:
    case -26:
    case -28:
      size = 4;
      break;
    case 8:
      size = 8;
      break;
    default:
      // Raw bytes (-2) and other types have no storage kind.
      size = 0;
      break;
  }
  return size != 0;
}

WBool WODBCQueryColumnInfo::Bind(WNativeDataType type, WLong rows, WLong size, void* data,
                                 WLong* lengths, WULong limit) {
  if (_type == kLongVarChar || _type == kLongVarBinary) {
    Unbind();
    return false;
  }
  WLong elementSize = 0;
  if (!GetTypeInfo(type, elementSize)) {
    Unbind();
    return false;
  }
  if (size == 0) size = elementSize;
  if (rows <= 0) rows = 1;
  if (size == 0) size = 20;
  // The text kind reads cells of 10 bytes or more: a smaller own buffer grows to that, a
  // smaller buffer of the program's cannot be described.
  if (type == 1 && size < 10) {
    if (data) {
      Unbind();
      return false;
    }
    size = 10;
  }
  // The driver writes whole 32-bit cells for the narrow kinds.
  if (size < elementSize && type != 1) {
    Unbind();
    return false;
  }
  if (size < 0 || (limit != 0 && limit < static_cast<WULong>(size))) {
    Unbind();
    return false;
  }
  unsigned long long total =
      static_cast<unsigned long long>(rows) * static_cast<unsigned long long>(size);
  if (total > kBufferCap) {
    Unbind();
    return false;
  }
  Unbind();
  _cType = BindType(type);
  _rows = rows;
  _elementSize = size;
  if (!data) {
    _ownData = new (std::nothrow) char[static_cast<size_t>(total)];
    if (!_ownData) {
      Unbind();
      return false;
    }
    memset(_ownData, 0, static_cast<size_t>(total));
    data = _ownData;
  }
  if (!lengths) {
    _ownLengths = new (std::nothrow) WLong[rows];
    if (!_ownLengths) {
      Unbind();
      return false;
    }
    memset(_ownLengths, 0, sizeof(WLong) * static_cast<size_t>(rows));
    lengths = _ownLengths;
  }
  _data = data;
  _lengths = lengths;
  _valueReference = WDVFactory::Allocate(type, nullptr, nullptr);
  if (!_valueReference) {
    Unbind();
    return false;
  }
  _valueReference->SetData(_data, false);
  _valueReference->SetSize(static_cast<int>(size));
  _value.Create(_valueReference, false);
  return true;
}

WBool WODBCQueryColumnInfo::Resync(WInt row) {
  if (!_data || !_valueReference) return false;
  // The column's own value holds one reference: more are values handed out, which keep what
  // they were read with.
  if (_valueReference->GetReferenceCount() > 1) _valueReference->DetachReferences(&_value);
  void* location = static_cast<char*>(_data) + row * _elementSize;
  if (_valueReference->GetData() != location) _valueReference->SetData(location, false);
  return true;
}

// ---- WODBCQuery: columns
// ------------------------------------------------------------------

WBool WODBCQuery::AllocateColumnInfo() const {
  FreeColumns();
  short count = 0;
  if (!Check(_driver->SQLNumResultCols(_statement, &count), kApiNumResultCols) || count <= 0)
    return false;
  _columns = new WDataColumn[count + 1];
  _columnInfo = new (std::nothrow) WODBCQueryColumnInfo*[count + 1];
  if (!_columns || !_columnInfo) {
    delete[] _columns;
    delete[] _columnInfo;
    _columns = nullptr;
    _columnInfo = nullptr;
    return false;
  }
  for (int i = 0; i <= count; ++i) _columnInfo[i] = nullptr;
  WDataSource* source = _owner ? static_cast<WDataSource*>(_owner)
                               : const_cast<WODBCQuery*>(static_cast<const WODBCQuery*>(this));
  for (int i = 0; i <= count; ++i) {
    WODBCQueryColumnInfo* info = WODBCQueryColumnInfo::Allocate();
    if (!info) {
      _columnCount = static_cast<WShort>(count);
      FreeColumns();
      return false;
    }
    info->_index = static_cast<WShort>(i);
    info->_dataSource = source;
    _columnInfo[i] = info;
    _columns[i].Create(info, true);
  }
  _columnCount = static_cast<WShort>(count);
  for (int i = 1; i <= count; ++i) {
    WODBCQueryColumnInfo* info = _columnInfo[i];
    unsigned char name[257];
    short nameLength = 0, sqlType = 0, scale = 0, nullable = 2;
    unsigned long precision = 0;
    name[0] = '\0';
    _driver->SQLDescribeCol(_statement, static_cast<unsigned short>(i), name, sizeof(name),
                            &nameLength, &sqlType, &precision, &scale, &nullable);
    name[sizeof(name) - 1] = '\0';
    if (nameLength >= 0 && nameLength < static_cast<short>(sizeof(name))) name[nameLength] = '\0';
    info->_name = WString(reinterpret_cast<char*>(name));
    info->_type = sqlType;
    info->_precision = precision;
    info->_scale = scale;
    info->_nullable = nullable;
    auto attribute = [&](unsigned short id) -> long {
      long value = 0;
      _driver->SQLColAttributes(_statement, static_cast<unsigned short>(i), id, nullptr, 0, nullptr,
                                &value);
      return value;
    };
    name[0] = '\0';
    short labelLength = 0;
    _driver->SQLColAttributes(_statement, static_cast<unsigned short>(i), 18, name, sizeof(name),
                              &labelLength, nullptr);
    name[sizeof(name) - 1] = '\0';
    if (labelLength >= 0 && labelLength < static_cast<short>(sizeof(name)))
      name[labelLength] = '\0';
    info->_label = WString(reinterpret_cast<char*>(name));
    info->_updatable = static_cast<WShort>(attribute(10));
    info->_caseSensitive = attribute(12) != 0;
    info->_length = static_cast<WULong>(attribute(3));
    info->_unsigned = attribute(8) != 0;
    info->_displaySize = static_cast<WULong>(attribute(6));
  }
  return true;
}

WBool WODBCQuery::BindColumnInfo(WShort column, WNativeDataType type, void* buffer, WLong size,
                                 WLong* lengths) const {
  WODBCQueryColumnInfo* info = _columnInfo[column];
  WBool wasBound = info->GetBound();
  if (wasBound) info->Unbind();
  if (!info->Bind(type, static_cast<WLong>(_rowsetSize), size, buffer, lengths, _bindLimit)) {
    // The statement must not keep the freed buffers.
    if (wasBound)
      _driver->SQLBindCol(_statement, static_cast<unsigned short>(column), 99, nullptr, 0, nullptr);
    return false;
  }
  if (column == 0) _bookmarks = true;
  if (!Check(_driver->SQLBindCol(_statement, static_cast<unsigned short>(column),
                                 static_cast<short>(info->_cType), info->_data, info->_elementSize,
                                 info->_lengths),
             kApiBindCol)) {
    info->Unbind();
    return false;
  }
  return true;
}

WBool WODBCQuery::BindColumn(WShort column, WNativeDataType type, void* buffer, WLong size,
                             WLong* lengths) {
  if (!PrepareForFetch(false) || column < 0 || column > _columnCount) return false;
  // A row fetched alone must not be written into the new buffers.
  LeaveAlone(true);
  return BindColumnInfo(column, type, buffer, size, lengths);
}

WBool WODBCQuery::AutoBind() const {
  if (_columnCount <= 0 || !_columns || !_columnInfo) return true;
  WBool ok = true;
  for (wllist_node* node = _bindings.first; node; node = node->next) {
    WBindEntry* entry = reinterpret_cast<WBindEntry*>(node);
    if (entry->column >= 1 && entry->column <= _columnCount &&
        !_columnInfo[entry->column]->GetBound() &&
        !BindColumnInfo(entry->column, entry->type, nullptr, 0, nullptr))
      ok = false;
  }
  WQueryBindPolicy policy = GetBindPolicy();
  if (policy == 2) return ok;
  int firstUnbound = 0, lastBound = 0;
  for (int i = 1; i <= _columnCount; ++i) {
    if (_columnInfo[i]->GetBound()) {
      lastBound = i;
    } else if (!firstUnbound) {
      firstUnbound = i;
    }
  }
  if (!firstUnbound) return ok;
  int last = _columnCount;
  if (policy == 1) {
    if (firstUnbound > lastBound) return ok;
    last = lastBound;
  }
  for (int i = firstUnbound; i <= last; ++i)
    if (!_columnInfo[i]->GetBound() &&
        !BindColumnInfo(static_cast<WShort>(i), 99, nullptr, 0, nullptr))
      ok = false;
  return ok;
}

WBool WODBCQuery::UnbindColumn(WShort column) {
  if (!_statement || !_driver) return false;
  if (column < 0) {
    WBool ok = Check(_driver->SQLFreeStmt(_statement, kUnbind), kApiFreeStmt);
    if (_columnInfo)
      for (int i = 0; i <= _columnCount; ++i)
        if (_columnInfo[i] && _columnInfo[i]->GetBound()) _columnInfo[i]->Unbind();
    return ok;
  }
  if (!Check(_driver->SQLBindCol(_statement, static_cast<unsigned short>(column), 99, nullptr, 0,
                                 nullptr),
             kApiBindCol))
    return false;
  if (_columnInfo && column <= _columnCount && _columnInfo[column]->GetBound())
    _columnInfo[column]->Unbind();
  return true;
}

WBool WODBCQuery::QueryColumnBinding(WShort column, WNativeDataType* type, void** buffer,
                                     WLong* size, WLong** lengths) {
  PrepareForFetch(false);
  if (_columnCount <= 0 || !_columnInfo || column < 0 || column > _columnCount) return false;
  WODBCQueryColumnInfo* info = _columnInfo[column];
  if (type) *type = info->_cType;
  if (buffer) *buffer = info->_data;
  if (size) *size = info->_elementSize;
  if (lengths) *lengths = info->_lengths;
  return info->GetBound();
}

WBool WODBCQuery::SyncDataValues() const {
  _valuesMoved = false;
  if (_columnCount <= 0 || !_columnInfo) return false;
  for (int i = 0; i <= _columnCount; ++i)
    if (_columnInfo[i] && _columnInfo[i]->GetBound())
      _columnInfo[i]->Resync(static_cast<WInt>(_rowsetIndex));
  return true;
}

const WDataColumn& WODBCQuery::GetColumn(WShort index) const {
  if (!PrepareForFetch(true) || index < 0 || index > _columnCount)
    return WDataColumn::GetNullColumn();
  return _columns[index];
}

WShort WODBCQuery::GetColumnCount() const { return PrepareForFetch(true) ? _columnCount : 0; }

WShort WODBCQuery::GetColumnIndex(const WString& text) const {
  if (!PrepareForFetch(true)) return -1;
  for (int i = 1; i <= _columnCount; ++i)
    if (WString::Compare(_columnInfo[i]->GetName(), text, false) == 0)
      return static_cast<WShort>(i);
  return vxdata::ColumnNumber(text, _columnCount);
}

WInt WODBCQuery::CutRead() const {
  Unreadable("A long text could not be read whole.");
  return -1;
}

WBool WODBCQuery::Unreadable(const char* why) const {
  _lastReturnCode = -1;
  _lastCall = kApiGetData;
  if (_odbcTransaction) _odbcTransaction->SetError(true, false, WString(why));
  return false;
}

// In a rowset of several rows SQLGetData reads the row the cursor is positioned on. Drivers
// that report SQL_GD_BLOCK are positioned with SQLSetPos; others (SQLite's reads the last row
// it fetched) fetch the row alone, with a rowset size of 1 and no bindings, by its number.
WBool WODBCQuery::PlaceCursor() const {
  if (_rowsetSize <= 1) return true;
  DriverPositions();
  if (_getDataBlock) {
    // A fetch leaves the cursor on the rowset's first row.
    if (_placedGeneration == _rowGeneration || (_rowsetIndex == 0 && !_positioned)) return true;
    if (!Check(_driver->SQLSetPos(_statement, static_cast<unsigned short>(_rowsetIndex + 1), 0, 0),
               kApiSetPos))
      return false;
    _positioned = true;
    _placedGeneration = _rowGeneration;
    return true;
  }
  if (_aloneRow == static_cast<WLong>(_rowsetIndex)) return true;
  WLong row = 0;
  if (_rowNumber > 0) {
    row = static_cast<WLong>(_rowNumber + _rowsetIndex);
  } else if (_fromEnd > _rowsetIndex) {
    row = -static_cast<WLong>(_fromEnd - _rowsetIndex);
  }
  if (row == 0)
    return Unreadable(
        "The driver reads unbound columns only on one row of a rowset, and the "
        "number of the current row is not known.");
  if (_aloneRow == -1) {
    if (GetCursorType() == 0)
      return Unreadable(
          "The driver reads unbound columns only on one row of a rowset, and a "
          "forward-only cursor cannot fetch the current row alone.");
    if (!Check(_driver->SQLFreeStmt(_statement, kUnbind), kApiFreeStmt)) return false;
    _aloneRow = -2;
    if (!Check(_driver->SQLSetStmtOption(_statement, 9 /* SQL_ROWSET_SIZE */, 1), 51)) {
      LeaveAlone(false);
      return false;
    }
  }
  unsigned long fetched = 0;
  WUShort status[2] = {0, 0};
  _aloneRow = -2;
  if (!Check(_driver->SQLExtendedFetch(_statement, 5 /* absolute */, row, &fetched, status), 59))
    return _lastReturnCode == kNoDataFound
               ? Unreadable("The current row of the rowset could not be fetched alone.")
               : false;
  if (fetched != 1) return Unreadable("The current row of the rowset could not be fetched alone.");
  _aloneRow = static_cast<WLong>(_rowsetIndex);
  return true;
}

WBool WODBCQuery::DriverPositions() const {
  if (_getDataBlock < 0 || _positionedStatements < 0) {
    void* connection = _odbcTransaction
                           ? reinterpret_cast<void*>(_odbcTransaction->GetConnectionHandle())
                           : nullptr;
    unsigned long extensions = 0, positioned = 0;
    short length = 0;
    short rc = _driver->SQLGetInfo(connection, 81 /* SQL_GETDATA_EXTENSIONS */, &extensions,
                                   sizeof(extensions), &length);
    _getDataBlock = (rc == 0 || rc == 1) && (extensions & 4 /* SQL_GD_BLOCK */) ? 1 : 0;
    rc = _driver->SQLGetInfo(connection, 80 /* SQL_POSITIONED_STATEMENTS */, &positioned,
                             sizeof(positioned), &length);
    // A driver that cannot tell may run them.
    _positionedStatements = (rc == 0 || rc == 1) && positioned == 0 ? 0 : 1;
  }
  return _getDataBlock || _positionedStatements;
}

void WODBCQuery::LeaveAlone(WBool restore) const {
  if (_aloneRow == -1) return;
  _aloneRow = -1;
  if (!_statement || !_driver) return;
  _driver->SQLSetStmtOption(_statement, 9 /* SQL_ROWSET_SIZE */, _rowsetSize);
  _bindRow = 0;
  if (_columnInfo)
    for (int i = 0; i <= _columnCount; ++i) {
      WODBCQueryColumnInfo* info = _columnInfo[i];
      if (info && info->GetBound())
        _driver->SQLBindCol(_statement, static_cast<unsigned short>(i),
                            static_cast<short>(info->_cType), info->_data, info->_elementSize,
                            info->_lengths);
    }
  // The rowset again, as its fetch left the driver's cursor (and the same rows in the
  // buffers).
  WLong row = _rowNumber > 0 ? static_cast<WLong>(_rowNumber) : -static_cast<WLong>(_fromEnd);
  if (restore && _rowsFetched > 0 && row != 0 && _rowStatus) {
    unsigned long fetched = 0;
    _driver->SQLExtendedFetch(_statement, 5 /* absolute */, row, &fetched, _rowStatus);
    _positioned = false;
  } else {
    _positioned = true;
  }
}

// One cell of the row cache: the value read, and the storage it was read into while that is
// the cell's own (read into again while no value handed out shares it).
struct WODBCQuery::RowCell {
  enum { Unread = 0, Value = 1, Null = 2, Failed = 3 };
  RowCell() : storage(nullptr), state(Unread), asked(0), cType(0), data(nullptr), room(0) {}
  WDataValueReference* storage;
  WDataValue value;
  WUShort state;
  // The type the storage was made for, and what it resolved to: the C type read, the
  // storage's cell and its room.
  WNativeDataType asked;
  short cType;
  void* data;
  long room;
};

WBool WODBCQuery::MakeCells() const {
  if (_cells && _cellRows == _rowsetSize) return true;
  FreeCells();
  WULong rows = _rowsetSize ? _rowsetSize : 1;
  WULong columns = static_cast<WULong>(_columnCount + 1);
  if (rows > kMaxCells / columns) return false;
  _cells = new (std::nothrow) RowCell[rows * columns];
  _cellsFetch = new (std::nothrow) WULong[rows];
  if (!_cells || !_cellsFetch) {
    FreeCells();
    return false;
  }
  for (WULong i = 0; i < rows; ++i) _cellsFetch[i] = 0;
  _cellRows = rows;
  return true;
}

void WODBCQuery::FreeCells() const {
  delete[] _cells;
  delete[] _cellsFetch;
  _cells = nullptr;
  _cellsFetch = nullptr;
  _cellRows = 0;
}

// The columns a row's buffers do not hold: unbound ones (long binary data is not read), a
// text cut to its buffer, the bookmark when bookmarks were asked for.
WBool WODBCQuery::NeedsRead(int column, WULong row, WBool bookmarks,
                            WNativeDataType& type) const {
  const WODBCQueryColumnInfo* info = _columnInfo[column];
  if (!info->GetBound()) {
    if (column == 0) {
      type = -18;  // SQL_C_BOOKMARK
      return bookmarks;
    }
    if (info->_type == kLongVarBinary) return false;
    type = info->GetNativeType();
    if (type == 0 || type == 99) type = 1;
    return true;
  }
  if (info->_cType != 1 || !info->_lengths) return false;
  long length = info->_lengths[row];
  type = 1;
  return length != kNullData && (length == kNoTotal || length >= info->_elementSize);
}

void WODBCQuery::ReadCells(WULong row) const {
  for (int i = 0; i <= _columnCount; ++i) {
    RowCell& cell = _cells[row * static_cast<WULong>(_columnCount + 1) + i];
    cell.state = RowCell::Unread;
    WNativeDataType type = 0;
    if (!NeedsRead(i, row, _bookmarks, type)) continue;
    WInt read = ReadCell(static_cast<WShort>(i), row, type);
    cell.state = read > 0 ? RowCell::Value : read == 0 ? RowCell::Null : RowCell::Failed;
  }
  _cellsFetch[row] = _fetchGeneration;
}

WBool WODBCQuery::ReadRow() const {
  if (!MakeCells()) return Unreadable("There is no memory for the values of the row.");
  if (_cellsFetch[_rowsetIndex] == _fetchGeneration) return true;
  if (_rowsetSize > 1 && !PlaceCursor()) return false;
  ReadCells(_rowsetIndex);
  // The row fetched alone has handed its columns out: another read fetches it again.
  if (_aloneRow >= 0) _aloneRow = -2;
  return true;
}

namespace {

// Marks a value unreadable (status 4): the answer to a read that could not be made, which a
// program tells from SQL NULL (status 0).
struct StatusMark : WDataValueReference {
  static WDataValue Unreadable() {
    WDataValue value;
    SetStatus(&value, 4);
    return value;
  }
};

}  // namespace

WDataValue WODBCQuery::RowValue(WShort column, WNativeDataType type) const {
  if (_rowsFetched == 0 || _fetchGeneration == 0) return WDataValue::GetNullValue();
  if (!ReadRow()) return StatusMark::Unreadable();
  RowCell* cell = &_cells[_rowsetIndex * static_cast<WULong>(_columnCount + 1) + column];
  if (cell->state == RowCell::Unread) {
    // A column bound or unbound since the row was read (or the bookmark asked for now): read
    // alone, where the driver still hands it out.
    WNativeDataType own = 0;
    if (!NeedsRead(column, _rowsetIndex, true, own))
      return WDataValue::GetNullValue();
    if (_rowsetSize > 1 && !PlaceCursor()) return StatusMark::Unreadable();
    WInt read = ReadCell(column, _rowsetIndex, own);
    cell->state = read > 0 ? RowCell::Value : read == 0 ? RowCell::Null : RowCell::Failed;
    if (_aloneRow >= 0) _aloneRow = -2;
  }
  if (cell->state == RowCell::Null) return WDataValue::GetNullValue();
  if (cell->state != RowCell::Value) return StatusMark::Unreadable();
  if (type == 0 || type == 99) return cell->value;
  // Another type: the library's conversion of the value read.
  WLong size = 0;
  if (!_columnInfo[column]->GetTypeInfo(type, size) && type != 1) return WDataValue::GetNullValue();
  if (type == cell->value.GetType()) return cell->value;
  WDataValue converted(cell->value);
  if (!converted.SetType(type)) return StatusMark::Unreadable();
  return converted;
}

WInt WODBCQuery::ReadCell(WShort column, WULong row, WNativeDataType type) const {
  WODBCQueryColumnInfo* info = _columnInfo[column];
  RowCell& cell = _cells[row * static_cast<WULong>(_columnCount + 1) + column];
  // The cell's own storage of that type is read into again; values handed out keep what they
  // were read with.
  WDataValueReference* storage = cell.storage;
  if (storage && cell.asked == type) {
    if (storage->GetReferenceCount() > 1) storage->DetachReferences(&cell.value);
  } else {
    WLong size = 0;
    WNativeDataType resolved = type;
    // A text column of long data (or a display size too large for a buffer) reads its first
    // part into a buffer of kFirstPart bytes and the rest in parts.
    if (!info->GetTypeInfo(resolved, size) && resolved != 1) return 0;
    if (resolved == 1 && (size == 0 || size > kFirstPart)) size = kFirstPart;
    if (resolved == 1 && size < 10) size = 10;
    cell.value.Clear();
    cell.storage = nullptr;
    storage = WDVFactory::Allocate(resolved, nullptr, nullptr);
    if (!storage) return 0;
    if (resolved == 1 && !storage->SetSize(static_cast<int>(size))) {
      storage->Unreference(nullptr);
      return 0;
    }
    cell.value.Create(storage, false);
    cell.storage = storage;
    // Texts of `size` bytes, numbers in 32-bit cells (8 bytes for the double), read as the C
    // type that fills the cell whole.
    cell.asked = type;
    cell.cType = static_cast<short>(BindType(resolved));
    cell.data = storage->GetData();
    cell.room = resolved == 1 ? size : resolved == 8 ? 8 : 4;
  }
  short cType = cell.cType;
  void* data = cell.data;
  long room = cell.room;
  long length = 0;
  short rc = _driver->SQLGetData(_statement, static_cast<unsigned short>(column), cType, data,
                                 room, &length);
  if (!Check(rc, kApiGetData) || length == kNullData) return 0;
  if (cType != 1 || rc == 0 || (length != kNoTotal && length < room)) return 1;
  // A text longer than the buffer: the rest in parts, in one when the driver tells the length.
  // A part that cannot be read fails the read: a text is never handed out cut.
  WString text(static_cast<const char*>(data));
  long partSize = kFirstPart;
  if (length != kNoTotal && length >= room && length - room + 2 > partSize)
    partSize = length - room + 2 > kLargestPart ? kLargestPart : length - room + 2;
  char* part = new (std::nothrow) char[static_cast<size_t>(partSize)];
  if (!part) return CutRead();
  WBool whole = false;
  for (;;) {
    part[0] = '\0';
    rc = _driver->SQLGetData(_statement, static_cast<unsigned short>(column), 1, part, partSize,
                             &length);
    Check(rc, kApiGetData);
    if (rc == kNoDataFound) {
      whole = true;
      break;
    }
    if ((rc != 0 && rc != 1) || length == kNullData) break;
    part[partSize - 1] = '\0';
    if (!text.Concat(part)) break;
    // SQL_SUCCESS_WITH_INFO with more to come: the part filled the buffer.
    if (rc == 0 || (length != kNoTotal && length < partSize)) {
      whole = true;
      break;
    }
  }
  delete[] part;
  // The grown storage has another cell: the next read makes its own.
  cell.storage = nullptr;
  if (!whole) return CutRead();
  if (text.GetNull()) text = "";
  // The storage takes the whole text, or the read fails.
  if (!storage->SetSize(static_cast<int>(text.GetAnsiSize() + 1)) || !cell.value.SetCHAR(text))
    return CutRead();
  return 1;
}

WDataValue WODBCQuery::GetValue(WShort column, WNativeDataType type) const {
  if (!PrepareForFetch(true) || column < 0 || column > _columnCount)
    return WDataValue::GetNullValue();
  if (column == 0) _bookmarks = true;
  WODBCQueryColumnInfo* info = _columnInfo[column];
  if (info->GetBound()) {
    WLong length = info->_lengths ? info->_lengths[_rowsetIndex] : 0;
    if (length == kNullData) return WDataValue::GetNullValue();
    // A text cut to its buffer is read whole from the driver, never handed out
    // cut.
    if (info->_cType == 1 && (length == kNoTotal || length >= info->_elementSize))
      return RowValue(column, 1);
    return info->_value;
  }
  return RowValue(column, type);
}

// ---- WODBCQuery: rowsets fetched row by row
// ---------------------------------------------------------------------

WBool WODBCQuery::BlockReads() const {
  DriverPositions();
  return _getDataBlock != 0;
}

WBool WODBCQuery::FetchRowByRow() const {
  if (_rowsetSize <= 1 || GetCursorType() != 0 || BlockReads()) return false;
  WNativeDataType type = 0;
  for (int i = 1; i <= _columnCount; ++i)
    if (!_columnInfo[i]->GetBound() && NeedsRead(i, 0, false, type)) return true;
  return false;
}

void WODBCQuery::BindRow(WULong row) const {
  _bindRow = row;
  if (!_columnInfo) return;
  for (int i = 0; i <= _columnCount; ++i) {
    WODBCQueryColumnInfo* info = _columnInfo[i];
    if (info && info->GetBound())
      _driver->SQLBindCol(_statement, static_cast<unsigned short>(i),
                          static_cast<short>(info->_cType),
                          static_cast<char*>(info->_data) + row * info->_elementSize,
                          info->_elementSize, info->_lengths + row);
  }
}

WBool WODBCQuery::FetchEachRow(WDSMoveType type, WLong offset, unsigned long* fetched) const {
  *fetched = 0;
  if (!MakeCells()) return Unreadable("There is no memory for the values of the rowset.");
  _driver->SQLSetStmtOption(_statement, 9 /* SQL_ROWSET_SIZE */, 1);
  short first = 0;
  for (WULong row = 0; row < _rowsetSize; ++row) {
    BindRow(row);
    unsigned long one = 0;
    WUShort status[2] = {0, 0};
    short rc = _driver->SQLExtendedFetch(_statement, static_cast<unsigned short>(row ? 1 : type),
                                         row ? 0 : offset, &one, status);
    if (row == 0) first = rc;
    if ((rc != 0 && rc != 1) || one == 0) break;
    _rowStatus[row] = status[0];
    ++*fetched;
    ReadCells(row);
  }
  for (WULong row = *fetched; row < _rowsetSize; ++row) _rowStatus[row] = 3;  // SQL_ROW_NOROW
  // The bindings stay on the last row: binding again now would make the driver (SQLite's)
  // write over the first row's cells. A fetch of a whole rowset binds the first row first.
  _driver->SQLSetStmtOption(_statement, 9 /* SQL_ROWSET_SIZE */, _rowsetSize);
  return Check(first, 59 /* SQL_API_SQLEXTENDEDFETCH */);
}
