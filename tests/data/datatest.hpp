// Fixtures of the data tests: an in-memory table as a data source, and event generators that
// stand for bound controls.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include <vexmol/wdatatarget.hpp>

namespace datatest {

// Metadata the table fills itself.
class TableColumn : public WDataColumnReference {
 public:
  TableColumn(WDataSource* source, WShort index, const char* name, WColumnDataType type,
              WBool caseSensitive) {
    _dataSource = source;
    _index = index;
    _name = name;
    _label = name;
    _type = type;
    _caseSensitive = caseSensitive;
    _unsigned = false;
  }
};

// Rows of values; column 0 is the bookmark (the row number), columns 1.. the table's own.
class TableSource : public WDataSource {
 public:
  TableSource() {}
  ~TableSource() override {}

  // Adds a column; the rows get a null value in it.
  void AddColumn(const char* name, WColumnDataType type = 12, WBool caseSensitive = true) {
    WDataColumn column;
    column.Create(
        new TableColumn(this, static_cast<WShort>(_columns.size() + 1), name, type, caseSensitive),
        true);
    _columns.push_back(column);
    for (auto& row : _rows) row.push_back(WDataValue());
  }

  // Drops every column and row, so that the source can take other columns before it opens
  // again.
  void Clear() {
    _columns.clear();
    _rows.clear();
  }

  // Adds a row of texts (one per column; missing ones stay null).
  void AddRow(const std::vector<const char*>& texts) {
    std::vector<WDataValue> row(_columns.size());
    for (size_t i = 0; i < texts.size() && i < row.size(); ++i)
      if (texts[i]) row[i].SetCHAR(WString(texts[i]));
    _rows.push_back(row);
  }

  void MoveTo(WULong row) { _currentRow = row; }
  WDataValue& Cell(WULong row, WShort column) { return _rows[row][column - 1]; }
  const wllist_header& Bindings() const { return _bindings; }
  const wllist_header& Targets() const { return _targets; }

  const WDataColumn& GetColumn(WShort index) const override {
    if (index < 1 || index > static_cast<WShort>(_columns.size()))
      return WDataColumn::GetNullColumn();
    return _columns[index - 1];
  }

  WShort GetColumnCount() const override { return static_cast<WShort>(_columns.size()); }

  WDataValue GetValue(WShort column, WNativeDataType type) const override {
    ++reads;
    WDataValue value;
    if (column == 0) {
      value.SetULONG(_currentRow);
    } else if (column > 0 && column <= GetColumnCount() && _currentRow < _rows.size()) {
      value = _rows[_currentRow][column - 1];
    }
    if (type != 99 && value.GetType() != 0) value.SetType(type);
    return value;
  }

  WBool SetValue(WShort column, const WDataValue& value) override {
    if (column < 1 || column > GetColumnCount() || _currentRow >= _rows.size()) return false;
    _rows[_currentRow][column - 1] = value;
    writes.push_back(column);
    return true;
  }

  mutable int reads = 0;
  std::vector<int> writes;

 private:
  std::vector<WDataColumn> _columns;
  std::vector<std::vector<WDataValue>> _rows;
};

// Stands for a bound control: records every data event it receives as "name:event" and
// answers with the answer set for the event (handlers are installed by Handle).
class Control : public WEventGenerator {
 public:
  Control(const char* name, std::vector<std::string>* log) : _name(name), _log(log) {}

  void Handle(WEventID id, bool answer = true) {
    _answers[id - DataAvailableEvent] = answer;
    SetEventHandler(id, this, W_EVENT_HANDLER(&Control::OnData));
  }

  // Runs before the answer is given.
  std::function<void(WEventID, WEventData*)> onEvent;
  WLong lastResultSeen = 0;

 private:
  WBool OnData(WObject*, WEventData* data) {
    static const char* const kNames[4] = {"available", "request", "open", "close"};
    WEventID id = data->id;
    lastResultSeen = data->result;
    if (_log) _log->push_back(_name + ":" + kNames[id - DataAvailableEvent]);
    if (onEvent) onEvent(id, data);
    return _answers[id - DataAvailableEvent];
  }

  std::string _name;
  std::vector<std::string>* _log;
  bool _answers[4] = {true, true, true, true};
};

}  // namespace datatest
