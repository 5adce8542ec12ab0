// Column descriptions: shared metadata of one result column and the handle that shares it.
#pragma once
#include "wdatavalue.hpp"

class WDataSource;

// SQL data type codes of ODBC 2.x.
typedef int WColumnDataType;

// Neutral defaults throughout; a filling subclass writes the fields itself.
class VXM_API WDataColumnReference : public WReferenceObject {
  W_CLASS_IDENTITY(WDataColumnReference)
 public:
  WDataColumnReference();
  virtual ~WDataColumnReference();

  static WDataColumnReference* Allocate();
  static WNativeDataType ColumnTypeToNativeType(WColumnDataType type, WBool isUnsigned);

  virtual WBool GetCaseSensitive() const;
  virtual WShort GetIndex() const;
  virtual WString GetLabel() const;
  virtual WString GetName() const;
  virtual WColumnDataType GetType() const;
  virtual WNativeDataType GetNativeType() const;
  virtual WShort GetScale() const;
  virtual WULong GetPrecision() const;
  virtual WULong GetLength() const;
  virtual WShort GetNullable() const;
  virtual WDataSource* GetDataSource() const;
  virtual WShort GetUpdatable() const;
  virtual WBool GetUnsigned() const;
  virtual WULong GetDisplaySize() const;
  // The column's value in the source's current row (its own type); the null value without a
  // source or index.
  virtual WDataValue GetValue() const;
  virtual WBool SetValue(const WDataValue& value);
  virtual WLong QueryNumericAttribute(WUShort attribute) const;
  virtual WString QueryStringAttribute(WUShort attribute) const;

 protected:
  WDataSource* _dataSource;
  // 0 is the bookmark column, 1 the first data column.
  WShort _index;
  WString _label;
  WString _name;
  WColumnDataType _type;
  WShort _scale;
  WULong _precision;
  // ODBC codes: nullable 0 no nulls, 1 nullable, 2 unknown; updatable 0 read only, 1 write,
  // 2 unknown.
  WShort _nullable;
  WShort _updatable;
  WBool _caseSensitive;
  WULong _length;
  WBool _unsigned;
  WULong _displaySize;

 private:
  WDataColumnReference(const WDataColumnReference&) = delete;
  WDataColumnReference& operator=(const WDataColumnReference&) = delete;
};

// A null pointer is the null column, which answers defaults of its own.
class VXM_API WDataColumn : public WObject {
  W_CLASS_IDENTITY(WDataColumn)
 public:
  WDataColumn();
  WDataColumn(const WDataColumn& other);
  virtual ~WDataColumn();
  WDataColumn& operator=(const WDataColumn& other);

  WBool Clear();
  // With reference false the caller has already accounted for this column.
  WBool Create(WDataColumnReference* metadata, WBool reference);
  WBool Create(const WDataColumn& other);

  static const WDataColumn& GetNullColumn();

  WShort GetIndex() const;
  WString GetLabel() const;
  WString GetName() const;
  WShort GetScale() const;
  WULong GetPrecision() const;
  WColumnDataType GetType() const;
  WShort GetNullable() const;
  WShort GetUpdatable() const;
  WULong GetLength() const;
  WDataSource* GetDataSource() const;
  WLong QueryNumericAttribute(WUShort attribute) const;
  WString QueryStringAttribute(WUShort attribute) const;
  WDataValue GetValue() const;
  WBool SetValue(const WDataValue& value);
  WBool GetCaseSensitive() const;
  WNativeDataType GetNativeType() const;

 private:
  WDataColumnReference* _reference;
};
