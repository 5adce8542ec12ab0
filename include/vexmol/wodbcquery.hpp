// ODBC statements: the driver-independent part of a driver query (WBaseQuery),
// the ODBC driver query (WODBCQuery) and the description and buffers of one
// result column.
#pragma once
#include "wquery.hpp"

class WODBCDriver;
class WODBCTransaction;

class VXM_API WBaseQuery : public WQuery {
  W_CLASS_IDENTITY(WBaseQuery)
 public:
  WBaseQuery(WQuery* owner);
  virtual ~WBaseQuery();

  virtual WBool GetAutoPrepare() const override;
  virtual WBool SetAutoPrepare(WBool on) override;
  virtual WQueryBindPolicy GetBindPolicy() const override;
  virtual WBool SetBindPolicy(WQueryBindPolicy policy) override;
  virtual WULong GetBindLimit() const override;
  virtual WBool SetBindLimit(WULong limit) override;
  virtual WString GetSQL() const override;
  virtual WBool SetSQL(const WString& sql) override;
  virtual WLong GetNumericOption(WULong id, WBool* ok = nullptr) const override;
  virtual WBool SetNumericOption(WULong id, WLong value) override;
  virtual WULong GetState() const override;
  virtual WBool CopySettingsToDriver() override;

 protected:
  WQuery* _owner;
  WString _sql;
  mutable WULong _state;
  WBool _autoPrepare;
  WULong _rowsetSize;
  WQueryCursorType _cursorType;
  mutable WString _cursorName;
  WQueryBindPolicy _bindPolicy;
  WULong _bindLimit;
};

// One result column: its description, the buffers it is bound to and a value
// that looks at the current row of them. Column 0 is the bookmark column.
class VXM_API WODBCQueryColumnInfo : public WDataColumnReference {
  W_CLASS_IDENTITY(WODBCQueryColumnInfo)
  friend class WODBCQuery;

 public:
  WODBCQueryColumnInfo();
  virtual ~WODBCQueryColumnInfo();

  // A new object holding one reference; null when memory is short.
  static WODBCQueryColumnInfo* Allocate();

  WBool Unbind();
  // Resolves the type (0 and 99 the column's own) and answers the bytes a row
  // takes; false for a type without a storage kind.
  WBool GetTypeInfo(WNativeDataType& type, WLong& size) const;
  WBool Bind(WNativeDataType type, WLong rows, WLong size, void* data, WLong* lengths,
             WULong limit);
  // Points the value at the row of the buffers; values handed out before keep
  // their contents.
  WBool Resync(WInt row);
  WBool GetBound() const { return _data != nullptr; }

 protected:
  WNativeDataType _cType;
  WLong _rows;
  WLong _elementSize;
  void* _data;
  WLong* _lengths;
  void* _ownData;
  WLong* _ownLengths;
  WDataValueReference* _valueReference;
  WDataValue _value;
};

class VXM_API WODBCQuery : public WBaseQuery {
  W_CLASS_IDENTITY(WODBCQuery)
 public:
  WODBCQuery(WQuery* owner);
  virtual ~WODBCQuery();

  virtual const WDataColumn& GetColumn(WShort index) const override;
  virtual WShort GetColumnCount() const override;
  virtual WShort GetColumnIndex(const WString& text) const override;
  // A column of the current row; texts, long text columns (SQL_LONGVARCHAR) too, are read
  // whole. The columns a row's buffers do not hold are read from the driver once a row, in
  // column order; every read of that row, as any type, answers from that read through the
  // value conversions. A row that cannot be read (its number unknown where the driver reads
  // only one row of a rowset with SQLGetData) or a text that cannot be read whole answers a
  // null value with status 4 and leaves the error for GetLastError of the transaction; SQL
  // NULL is a null value with status 0. Long binary columns (SQL_LONGVARBINARY) answer the
  // null value.
  virtual WDataValue GetValue(WShort column, WNativeDataType type) const override;
  virtual WBool SetValue(WShort column, const WDataValue& value) override;
  // The number of the current row from 1, which the DataAvailable records of moves carry; 0
  // when the driver's cursor gives no number (before the first row, after the last, or a row
  // counted from the end before the number of rows is known).
  virtual WULong GetCurrentRow() const override;
  virtual WBool Move(WLong offset, WBool notify, WDSMoveType moveType) override;
  virtual WBool GetBOF() const override;
  virtual WBool GetEOF() const override;
  virtual WString GetCursorName() const override;
  virtual WBool SetCursorName(const WString& name) override;
  virtual WQueryCursorType GetCursorType() const override;
  virtual WBool SetCursorType(WQueryCursorType type) override;
  virtual WULong GetHandle() const override;
  virtual WLong GetRowCount() const override;
  virtual WULong GetRowsetSize() const override;
  virtual WBool SetRowsetSize(WULong rows) override;
  virtual WULong GetRowsetStatus(WLong row) const override;
  virtual WTransaction* GetTransactionObject() const override;
  virtual WBool SetTransactionObject(WTransaction* transaction) override;
  virtual WBool BindColumn(WShort column, WNativeDataType type, void* buffer, WLong size,
                           WLong* lengths) override;
  virtual WBool Close() override;
  virtual WBool Create(WTransaction* transaction) override;
  virtual WBool Destroy() override;
  virtual WBool Execute(const WString& sql) override;
  virtual WBool Fetch(WLong offset, WBool notify, WDSMoveType moveType) override;
  virtual WLong GetNumericOption(WULong id, WBool* ok = nullptr) const override;
  virtual WBool SetNumericOption(WULong id, WLong value) override;
  virtual WBool Open(WBool execute = true) override;
  virtual WBool Prepare() override;
  virtual WBool QueryColumnBinding(WShort column, WNativeDataType* type, void** buffer, WLong* size,
                                   WLong** lengths) override;
  virtual WBool UnbindColumn(WShort column) override;
  virtual WBool CopySettingsToDriver() override;
  virtual WBool TransactionEvent(WEventID id, WEventData* data) override;
  virtual WBool Connect(WEventData* data) override;
  virtual WBool Disconnect(WEventData* data) override;

  // Keeps the code and SQL_API number of a statement call; true for SQL_SUCCESS
  // and SQL_SUCCESS_WITH_INFO.
  WBool Check(short rc, WInt api) const;
  void InternalError(WInt);
  WBool CallEvent(WEventID id, WEventData* data);
  WBool GetDriverOption(WULong id, WLong& value, WBool fallback) const;
  WBool SetDriverOption(WULong id, WLong value, WBool fallback);
  WBool GetDriverOption(const WString& name, WString& value, WBool fallback) const;
  WBool SetDriverOption(const WString& name, const WString& value, WBool fallback);
  WBool PrepareForFetch(WBool bind) const;
  WBool LoadColumnTargets() const;
  WBool AllocateColumnInfo() const;
  WBool AutoBind() const;
  WBool SyncDataValues() const;
  short GetLastReturnCode() const { return _lastReturnCode; }
  short GetLastCall() const { return _lastCall; }

 protected:
  WTransaction* _transactionObject;
  WODBCTransaction* _odbcTransaction;
  WODBCDriver* _driver;
  void* _statement;
  mutable short _lastReturnCode;
  mutable short _lastCall;
  mutable WShort _columnCount;
  mutable WDataColumn* _columns;
  mutable WODBCQueryColumnInfo** _columnInfo;
  mutable WULong _rowsFetched;
  mutable WULong _rowsetIndex;
  // Row number of the rowset's first row, kept from the fetch kinds; 0 when not
  // known.
  mutable WULong _rowNumber;
  mutable WUShort* _rowStatus;
  mutable WBool _bof;
  mutable WBool _eof;
  mutable WBool _valuesMoved;

 private:
  WBool BindColumnInfo(WShort column, WNativeDataType type, void* buffer, WLong size,
                       WLong* lengths) const;
  void FreeColumns() const;
  void UseBookmarks() const;
  // The values of the current row that its buffers do not hold, read once; answered as
  // `type` through the value conversions.
  WDataValue RowValue(WShort column, WNativeDataType type) const;
  // Reads the columns of rowset row `row` that its buffers do not hold, in column order, into
  // that row's cells; false (with the query's error set) where the row cannot be read.
  WBool ReadRow() const;
  void ReadCells(WULong row) const;
  // Reads one column of the driver's current row into its cell: 1 read, 0 SQL NULL or a failed
  // read, -1 a text that could not be read whole (the query's error set).
  WInt ReadCell(WShort column, WULong row, WNativeDataType type) const;
  WBool MakeCells() const;
  // Whether the row's buffers do not hold the column, and the type it is read as then.
  WBool NeedsRead(int column, WULong row, WBool bookmarks, WNativeDataType& type) const;
  void FreeCells() const;
  // Whether the driver reads unbound columns inside a rowset (SQL_GD_BLOCK).
  WBool BlockReads() const;
  // A forward-only rowset fetched row by row at a rowset size of 1 into the rows of the
  // buffers, each row's unbound columns read right after its fetch: for a driver that reads
  // them on no other row of a rowset.
  WBool FetchRowByRow() const;
  WBool FetchEachRow(WDSMoveType type, WLong offset, unsigned long* fetched) const;
  void BindRow(WULong row) const;
  WInt CutRead() const;
  // Whether the driver's cursor must follow moves inside a rowset: it reads unbound columns
  // of any row (SQL_GD_BLOCK) or runs positioned statements.
  WBool DriverPositions() const;
  // Puts the driver's cursor on the current row for SQLGetData; false (with the query's error
  // set) where the driver cannot read that row.
  WBool PlaceCursor() const;
  // Ends the single-row fetching of PlaceCursor: the statement's rowset size and bindings
  // again, and with `restore` the driver's cursor on the rowset as its fetch left it.
  void LeaveAlone(WBool restore) const;
  WBool Unreadable(const char* why) const;
  WULong CurrentRowNumber() const;
  // The first row of the next rowset for a next fetch; 0 when not known.
  mutable WULong _nextRow;
  // A bookmark was asked for: the statement turns bookmarks on before it
  // executes.
  mutable WBool _bookmarks;
  // Counts the rows made current (fetches and moves); 0 while none is.
  mutable WULong _rowGeneration;
  // Whether the driver reads unbound columns of any row of a rowset
  // (SQL_GD_BLOCK); -1 not asked yet.
  mutable WInt _getDataBlock;
  // Whether the driver runs positioned statements (WHERE CURRENT OF); -1 not asked yet.
  mutable WInt _positionedStatements;
  // The row (_rowGeneration) the driver's cursor was last positioned on for SQLGetData.
  mutable WULong _placedGeneration;
  // The driver's cursor was positioned inside the rowset since the last fetch.
  mutable WBool _positioned;
  // When the row number is not known: the rowset's first row counted from the end (1 the
  // last row); 0 when not known either.
  mutable WULong _fromEnd;
  // The rowset row that the statement has fetched alone (rowset size 1, no bindings), for a
  // driver that reads no other row of a rowset with SQLGetData; -1 none.
  mutable WLong _aloneRow;
  // The rowset row a move asks the next fetch to make current (-2 the last one); -1 the first.
  mutable WLong _landing;
  // The number of rows of the result once a fetch forward found its end; 0 while not known.
  mutable WULong _rowCount;
  // Counts the fetches; the rows of the cells belong to one of them.
  mutable WULong _fetchGeneration;
  // Per rowset row and column (rowset size x (column count + 1)): the values of the row that
  // its buffers do not hold; per rowset row the fetch whose row they hold (0 none).
  struct RowCell;
  mutable RowCell* _cells;
  mutable WULong* _cellsFetch;
  mutable WULong _cellRows;
  // The rowset row the statement's bindings point at (a rowset fetched row by row leaves
  // them on its last row).
  mutable WULong _bindRow;
};
