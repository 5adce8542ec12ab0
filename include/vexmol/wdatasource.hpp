// Data sources and the binding protocol: a source feeds the data targets attached to it with
// open, available, request and close calls, and keeps the column bindings they record.
#pragma once
#include "wdatacolumn.hpp"
#include "wevent.hpp"

class WDataTarget;

// 0 cell, 2 column.
typedef int WDataTargetType;
// The ODBC fetch types: 1 next, 2 first, 3 last, 4 prior, 5 absolute, 6 relative, 7 resume,
// 8 bookmark.
typedef int WDSMoveType;

class VXM_API WDataOpenEventData : public WEventData {
 public:
  WDataOpenEventData();
  WDataSource* dataSource;
};

class VXM_API WDataCloseEventData : public WEventData {
 public:
  WDataCloseEventData();
  WDataSource* dataSource;
};

class VXM_API WDataAvailableEventData : public WEventData {
 public:
  WDataAvailableEventData();
  WDataSource* dataSource;
  WULong row;
  WULong rowParam;
  // Bit 0 a row is ready to read; bits 1 and 2 begin and end a fill of several rows.
  WULong flags;
  // -1 for all columns.
  WShort column;
  WDataValue* values;
};

class VXM_API WDataRequestEventData : public WEventData {
 public:
  WDataRequestEventData();
  WDataSource* dataSource;
  WULong reserved;
  WULong row;
  WULong rowParam;
};

class VXM_API WDataSource : public WEventGenerator {
  W_CLASS_IDENTITY(WDataSource)
 public:
  struct WTargetEntry {
    WTargetEntry* prev;
    WTargetEntry* next;
    // Null once the target has been removed.
    WDataTarget* target;
    WDataTargetType targetType;
    // -1 until BindTarget records a column for the target, then the smallest recorded.
    WShort lowestColumn;
  };

  struct WBindEntry {
    WBindEntry* prev;
    WBindEntry* next;
    WShort column;
    WDataTarget* target;
    WNativeDataType type;
    WULong firstRow;
    WULong lastRow;
  };

  WDataSource();
  virtual ~WDataSource();

  virtual WULong GetBookmark() const;
  virtual const WDataColumn& GetColumn(WShort index) const;
  virtual const WDataColumn& GetColumn(const WString& name) const;
  virtual WShort GetColumnCount() const;
  // A column name (without regard to case) or a number 0..count; -1 when neither.
  virtual WShort GetColumnIndex(const WString& text) const;
  virtual WULong GetCurrentRow() const;
  virtual WBool GetRowChanged() const;
  virtual WBool SetRowChanged(WBool changed);
  // Type 99 asks for the column's own type.
  virtual WDataValue GetValue(WShort column, WNativeDataType type) const = 0;
  virtual WBool SetValue(WShort column, const WDataValue& value) = 0;
  virtual WBool DataAvailable(WULong row, WULong rowParam, WULong flags, WShort column,
                              WDataValue* values);
  virtual WBool DataClose();
  virtual WBool DataOpen();
  virtual WBool DataRequest(WULong row, WULong rowParam);
  virtual WBool Move(WLong offset, WBool notify, WDSMoveType moveType);
  virtual WBool RemoveAllTargets();
  virtual WBool AddTarget(WDataTarget* target);
  virtual WBool BindTarget(WDataTarget* target, WShort column, WNativeDataType type,
                           WULong firstRow, WULong lastRow);
  virtual WBool RemoveTarget(WDataTarget* target);

  WTargetEntry* FindTarget(WDataTarget* target) const;
  WBool SortTargets();
  void ClearBindList();

 protected:
  // Entries in attach order.
  wllist_header _targets;
  // Bindings of one column together, the latest first; columns in the order first bound.
  wllist_header _bindings;
  WULong _currentRow;
  WBool _rowChanged;

 private:
  friend class WDataTarget;
  // One walk over the targets, on the stack of the call that walks. While any walk runs,
  // removed entries are only emptied (the outermost walk frees them at its end), and a source
  // destroyed by a target's handler tells every running walk to stop. A fill is the walk of an
  // open, a row or a close, in which the controls show what the source holds.
  struct WFanOut {
    WFanOut* outer;
    WBool destroyed;
    WBool fill;
  };
  void EndFanOut(WFanOut* walk);
  // True while a fill runs: what the controls report of their own showing is no change.
  WBool Filling() const;
  WFanOut* _fanOut;
  WBool _sweepPending;
};
