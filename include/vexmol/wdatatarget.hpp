// Data targets: the object through which one bound control takes part in the binding
// protocol. The target raises the data events on its owner and resolves the columns it
// shows from a text of column names or numbers.
#pragma once
#include "wdatasource.hpp"

class VXM_API WDataTarget : public WObject {
  W_CLASS_IDENTITY(WDataTarget)
 public:
  WDataTarget(WEventGenerator* owner, WDataTargetType type);
  virtual ~WDataTarget();

  virtual WBool GetDataChanged() const;
  // True also marks the source's row as changed. While the source delivers an open, a row or a
  // close to its targets, true marks nothing: the controls only show what the source holds.
  virtual WBool SetDataChanged(WBool changed);
  virtual WString GetDataColumns() const;
  virtual WBool SetDataColumns(const WString& columns);
  virtual WDataSource* GetDataSource() const;
  // Detaches from the source set before and attaches to the new one (which may be the same:
  // the target then moves to the end of its list).
  virtual WBool SetDataSource(WDataSource* source);
  virtual WBool DataAvailable(WDataAvailableEventData* data);
  virtual WBool DataClose(WDataCloseEventData* data);
  virtual WBool DataOpen(WDataOpenEventData* data);
  virtual WBool DataRequest(WDataRequestEventData* data);

  // Splits the text on blanks, tabs, semicolons and commas (quotes keep a name together) and
  // resolves up to count parts against the source; true when the first part resolved.
  static WBool ColumnsToIndexes(WDataSource* source, const WString& text, WShort* indexes,
                                WShort count);

  WDataTargetType GetTargetType() const { return _targetType; }
  WEventGenerator* GetOwner() const { return _owner; }

 protected:
  WBool RaiseEvent(WEventID id, WEventData* data);

  WBool _dataChanged;
  WDataSource* _dataSource;
  WEventGenerator* _owner;
  WString _dataColumns;
  WDataTargetType _targetType;

 private:
  WDataTarget(const WDataTarget&) = delete;
  WDataTarget& operator=(const WDataTarget&) = delete;
};

// One column of the source's current row.
class VXM_API WDataTargetCell : public WDataTarget {
  W_CLASS_IDENTITY(WDataTargetCell)
 public:
  WDataTargetCell(WEventGenerator* owner);
  virtual ~WDataTargetCell();

  virtual WBool SetDataColumns(const WString& columns) override;
  // A source that opens again may have other columns: the column text is resolved afresh.
  virtual WBool DataOpen(WDataOpenEventData* data) override;

  // Resolves the column once per column text and open, against the given source or the
  // target's own.
  WBool ParseColumns(WDataSource* source) const;
  WShort GetIndex() const;
  WDataValue GetSourceValue() const;
  WBool SetSourceValue(const WDataValue& value);

 protected:
  mutable WShort _index;
  mutable WBool _parsed;
};

// One column read and written as a check state.
class VXM_API WDataTargetBoolCell : public WDataTargetCell {
  W_CLASS_IDENTITY(WDataTargetBoolCell)
 public:
  WDataTargetBoolCell(WEventGenerator* owner);
  virtual ~WDataTargetBoolCell();

  WBool GetChecked() const;
  WBool SetChecked(WBool checked);

  // Set by the owning control.
  WString checkedText;
  WString uncheckedText;
};

typedef int WDataTargetColumnMode;

// Two columns (shown text, item value) over a range of rows, plus two fill columns.
class VXM_API WDataTargetColumn : public WDataTarget {
  W_CLASS_IDENTITY(WDataTargetColumn)
 public:
  WDataTargetColumn(WEventGenerator* owner);
  virtual ~WDataTargetColumn();

  virtual WBool SetDataColumns(const WString& columns) override;
  // Both texts are resolved afresh against the opened source's columns.
  virtual WBool DataOpen(WDataOpenEventData* data) override;
  WBool SetDataFillColumns(const WString& columns);
  WBool SetDataFillSource(WDataSource* source);
  WBool SetDataFirstRow(WULong row);
  WBool SetDataLastRow(WULong row);
  WBool SetDataTrackRow(WBool track);
  WBool SetMode(WDataTargetColumnMode mode);

  WBool ParseColumns() const;
  WBool BindToSource(WDataSource* source) const;
  WBool GetSourceValues(WDataValue* first, WDataValue* second) const;
  WBool GetFillValues(WDataValue* first, WDataValue* second) const;

  // Read by the owner. Mode 1 binds the two data columns when the source opens.
  WDataTargetColumnMode mode;
  WULong firstRow;
  WULong lastRow;
  WBool trackRow;
  WDataSource* fillSource;

 protected:
  WString _fillColumns;
  // The column of the shown text and the column of the item value.
  mutable WShort _dataIndexes[2];
  mutable WShort _fillIndexes[2];
};
