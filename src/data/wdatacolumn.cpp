/*
 * Keeps the description of a data column in a counted record and hands it around through small
 * column objects that share it. A WDataColumn holds one count of its WDataColumnReference, and
 * copying a column adds a count instead of copying the record. Queries are passed to the record,
 * and an empty column answers them with fixed neutral values. Reads and writes of a value go one
 * step further, from the record to its data source by column index.
 */
#include <vexmol/wdatacolumn.hpp>
#include <vexmol/wdatasource.hpp>
#include <vexmol/wtrace.hpp>

#include "vxinternal.hpp"

W_CLASS_IMPLEMENT(WDataColumnReference, WReferenceObject)
W_CLASS_IMPLEMENT(WDataColumn, WObject)

// ---- WDataColumnReference -----------------------------------------------------------------

WDataColumnReference::WDataColumnReference()
    : _dataSource(nullptr),
      _index(-1),
      _type(0),
      _scale(0),
      _precision(0),
      _nullable(2),
      _updatable(2),
      _caseSensitive(true),
      _length(0),
      _unsigned(true),
      _displaySize(0) {}

// The data source is not owned: the record only drops its pointer. The source must outlive every
// use of GetValue and SetValue through this record.
WDataColumnReference::~WDataColumnReference() { _dataSource = nullptr; }

WDataColumnReference* WDataColumnReference::Allocate() {
  W_TRACE_SCOPE("static WDataColumnReference* WDataColumnReference::Allocate()");
  return new WDataColumnReference;
}

// The sign matters only for the three integer types: INTEGER gives -18 when unsigned and -16 when
// signed, while DOUBLE gives 8 either way.
WNativeDataType WDataColumnReference::ColumnTypeToNativeType(WColumnDataType type,
                                                             WBool isUnsigned) {
  W_TRACE_SCOPE(
      "static WNativeDataType WDataColumnReference::ColumnTypeToNativeType(WColumnDataType, "
      "WBool)");
  switch (type) {
    case 1:   // CHAR
    case 2:   // NUMERIC
    case 3:   // DECIMAL
    case 12:  // VARCHAR
    case -5:  // BIGINT
    case -1:  // LONGVARCHAR
      // Type 1 is the text kind that WDVCharRef reports. The exact numbers NUMERIC, DECIMAL and
      // BIGINT go through text as well, since a double could not keep all their digits.
      return 1;
    case 4:  // INTEGER
      return isUnsigned ? -18 : -16;
    case 5:  // SMALLINT
      return isUnsigned ? -17 : -15;
    case -6:  // TINYINT
      return isUnsigned ? -28 : -26;
    case 6:  // FLOAT
    case 8:  // DOUBLE
      // The SQL type FLOAT is double precision and so goes with DOUBLE; REAL is the single
      // precision one.
      return 8;
    case 7:  // REAL
      return 7;
    case -7:  // BIT
      return -7;
    case -2:  // BINARY
    case -3:  // VARBINARY
    case -4:  // LONGVARBINARY
      return -2;
    default:
      // 0 stands for a type with no mapping, and a new record, whose type is 0, ends here too.
      return 0;
  }
}

WBool WDataColumnReference::GetCaseSensitive() const { return _caseSensitive; }
WShort WDataColumnReference::GetIndex() const { return _index; }
WString WDataColumnReference::GetLabel() const { return _label; }
WString WDataColumnReference::GetName() const { return _name; }
WColumnDataType WDataColumnReference::GetType() const { return _type; }
WNativeDataType WDataColumnReference::GetNativeType() const {
  // Worked out at each call, so it follows the type and the sign without a field of its own to
  // keep in step.
  return ColumnTypeToNativeType(_type, _unsigned);
}
WShort WDataColumnReference::GetScale() const { return _scale; }
WULong WDataColumnReference::GetPrecision() const { return _precision; }
WULong WDataColumnReference::GetLength() const { return _length; }
WShort WDataColumnReference::GetNullable() const { return _nullable; }
WDataSource* WDataColumnReference::GetDataSource() const { return _dataSource; }
WShort WDataColumnReference::GetUpdatable() const { return _updatable; }
WBool WDataColumnReference::GetUnsigned() const { return _unsigned; }
WULong WDataColumnReference::GetDisplaySize() const { return _displaySize; }

WDataValue WDataColumnReference::GetValue() const {
  W_TRACE_SCOPE("WDataValue WDataColumnReference::GetValue() const");
  // A new record has index -1 and no source, so it reads as the null value until both are filled
  // in. Index 0 is let through.
  if (_dataSource && _index >= 0) return _dataSource->GetValue(_index, 99);
  return WDataValue::GetNullValue();
}

WBool WDataColumnReference::SetValue(const WDataValue& value) {
  W_TRACE_SCOPE("WBool WDataColumnReference::SetValue(const WDataValue&)");
  if (_dataSource && _index >= 0) return _dataSource->SetValue(_index, value);
  // A record without a source or an index refuses the write, while GetValue answers a null value
  // in the same case.
  return false;
}

WLong WDataColumnReference::QueryNumericAttribute(WUShort) const { return 0; }
WString WDataColumnReference::QueryStringAttribute(WUShort) const { return WString(); }

// ---- WDataColumn --------------------------------------------------------------------------

WDataColumn::WDataColumn() : _reference(nullptr) {}

WDataColumn::WDataColumn(const WDataColumn& other) : WObject(), _reference(nullptr) {
  W_TRACE_SCOPE("WDataColumn::WDataColumn(const WDataColumn&)");
  // The pointer must be null by now, because Create compares it with the other column's and
  // releases what it finds there.
  Create(other);
}

WDataColumn::~WDataColumn() {
  W_TRACE_SCOPE("WDataColumn::~WDataColumn()");
  Clear();
}

WDataColumn& WDataColumn::operator=(const WDataColumn& other) {
  W_TRACE_SCOPE("WDataColumn& WDataColumn::operator=(const WDataColumn&)");
  Create(other);
  return *this;
}

WBool WDataColumn::Clear() {
  W_TRACE_SCOPE("WBool WDataColumn::Clear()");
  WDataColumnReference* reference = _reference;
  // Emptied before the count is given back, since that may destroy the record; the column then
  // never points to a dead one.
  _reference = nullptr;
  if (reference) reference->Unreference();
  return true;
}

// With reference true the column adds a count of its own and the caller keeps his. With false it
// takes over the caller's count, which the caller must then not release. Null metadata leaves the
// column empty.
WBool WDataColumn::Create(WDataColumnReference* metadata, WBool reference) {
  W_TRACE_SCOPE("WBool WDataColumn::Create(WDataColumnReference*, WBool)");
  // The column holds one count of the metadata it has already: a count handed over with it
  // again is given back, and none is added.
  if (metadata && metadata == _reference) {
    if (!reference) metadata->Unreference();
    return true;
  }
  Clear();
  _reference = metadata;
  if (reference && metadata) metadata->Reference();
  return true;
}

WBool WDataColumn::Create(const WDataColumn& other) {
  W_TRACE_SCOPE("WBool WDataColumn::Create(const WDataColumn&)");
  // Covers self-assignment, two columns that share a record and two empty ones; in none of them
  // does a count change.
  if (&other == this || other._reference == _reference) return true;
  WDataColumnReference* metadata = other._reference;
  // The new count is taken before the old record is released, because that release could destroy
  // the object that holds the other column, and with it the last count of the new record.
  if (metadata) metadata->Reference();
  Clear();
  _reference = metadata;
  return true;
}

namespace {
WDataColumn g_nullColumn VX_INIT_LEVEL(64);
}

// A single shared empty column, handed out as const so that a caller cannot fill it for everyone
// else.
const WDataColumn& WDataColumn::GetNullColumn() { return g_nullColumn; }

// An empty column answers -1, the index a new record starts with, so both read as belonging to no
// column.
WShort WDataColumn::GetIndex() const { return _reference ? _reference->GetIndex() : -1; }
WString WDataColumn::GetLabel() const {
  return _reference ? _reference->GetLabel() : WString::GetNullString();
}
WString WDataColumn::GetName() const {
  return _reference ? _reference->GetName() : WString::GetNullString();
}
WShort WDataColumn::GetScale() const { return _reference ? _reference->GetScale() : 0; }
WULong WDataColumn::GetPrecision() const { return _reference ? _reference->GetPrecision() : 0; }
WColumnDataType WDataColumn::GetType() const { return _reference ? _reference->GetType() : 0; }
// The 2 here and in GetUpdatable is also what a new record holds, so an empty column and an
// unfilled record answer alike.
WShort WDataColumn::GetNullable() const { return _reference ? _reference->GetNullable() : 2; }
WShort WDataColumn::GetUpdatable() const { return _reference ? _reference->GetUpdatable() : 2; }
WULong WDataColumn::GetLength() const { return _reference ? _reference->GetLength() : 0; }
WDataSource* WDataColumn::GetDataSource() const {
  return _reference ? _reference->GetDataSource() : nullptr;
}
WLong WDataColumn::QueryNumericAttribute(WUShort attribute) const {
  return _reference ? _reference->QueryNumericAttribute(attribute) : 0;
}
WString WDataColumn::QueryStringAttribute(WUShort attribute) const {
  return _reference ? _reference->QueryStringAttribute(attribute) : WString::GetNullString();
}
WDataValue WDataColumn::GetValue() const {
  W_TRACE_SCOPE("WDataValue WDataColumn::GetValue() const");
  // The null value has two causes here: no record, or a record that lacks its source or index.
  return _reference ? _reference->GetValue() : WDataValue::GetNullValue();
}
WBool WDataColumn::SetValue(const WDataValue& value) {
  W_TRACE_SCOPE("WBool WDataColumn::SetValue(const WDataValue&)");
  return _reference ? _reference->SetValue(value) : false;
}
WBool WDataColumn::GetCaseSensitive() const {
  // Here an empty column differs from a new record, which starts as case-sensitive.
  return _reference ? _reference->GetCaseSensitive() : false;
}
WNativeDataType WDataColumn::GetNativeType() const {
  return _reference ? _reference->GetNativeType() : 0;
}
