/*
 * Connects a receiver of data to a source: it joins the source's list, passes the source's notices
 * to its owner's event handlers and reports changes back as a mark on the row. The cell and column
 * kinds hold column texts, which are resolved to indexes when needed and kept until the text is
 * set again or the source opens. A cell reads and writes one column, and the bool cell maps two
 * texts to checked and unchecked on top of that. The column kind resolves pairs of columns and
 * binds them for a range of rows.
 */
#include <vexmol/wdatatarget.hpp>
#include <vexmol/wtrace.hpp>

W_CLASS_IMPLEMENT(WDataTarget, WObject)
W_CLASS_IMPLEMENT(WDataTargetCell, WDataTarget)
W_CLASS_IMPLEMENT(WDataTargetBoolCell, WDataTargetCell)
W_CLASS_IMPLEMENT(WDataTargetColumn, WDataTarget)

// ---- WDataTarget --------------------------------------------------------------------------

WDataTarget::WDataTarget(WEventGenerator* owner, WDataTargetType type)
    : _dataChanged(false), _dataSource(nullptr), _owner(owner), _targetType(type) {}

// Leaving the source empties the list entry and clears the bindings that name this object, so
// later walks do not call a destroyed target.
WDataTarget::~WDataTarget() {
  W_TRACE_SCOPE("WDataTarget::~WDataTarget()");
  if (_dataSource) SetDataSource(nullptr);
  _owner = nullptr;
  _dataSource = nullptr;
  _dataChanged = false;
  _dataColumns.Clear();
}

WBool WDataTarget::GetDataChanged() const { return _dataChanged; }

// While the source fills its targets, a change is ignored but still answered with true; otherwise
// showing new data would mark the row as edited. Clearing the flag works even then, and it leaves
// the row mark alone because other targets may still have changes.
WBool WDataTarget::SetDataChanged(WBool changed) {
  W_TRACE_SCOPE("WBool WDataTarget::SetDataChanged(WBool)");
  if (changed && _dataSource && _dataSource->Filling()) return true;
  _dataChanged = changed;
  if (changed && _dataSource) _dataSource->SetRowChanged(true);
  return true;
}

WString WDataTarget::GetDataColumns() const { return _dataColumns; }

WBool WDataTarget::SetDataColumns(const WString& columns) {
  W_TRACE_SCOPE("WBool WDataTarget::SetDataColumns(const WString&)");
  _dataColumns = columns;
  return true;
}

WDataSource* WDataTarget::GetDataSource() const { return _dataSource; }

// Leaves the old source before joining the new one, so the old one stops calling this target.
// Setting the same source again moves the target to the end of the list and strips it from its
// bindings. The answer of the joining replaces that of the removal.
WBool WDataTarget::SetDataSource(WDataSource* source) {
  W_TRACE_SCOPE("WBool WDataTarget::SetDataSource(WDataSource*)");
  WBool answer = true;
  if (_dataSource) answer = _dataSource->RemoveTarget(this);
  _dataSource = source;
  if (source) answer = source->AddTarget(this);
  return answer;
}

// Without an owner or a record nothing is raised, and the false returned here also makes the
// answer of the source's whole walk false.
WBool WDataTarget::RaiseEvent(WEventID id, WEventData* data) {
  if (!_owner || !data) return false;
  // One record can serve several targets in a walk, so a result left by an earlier handler is
  // reset.
  data->result = 1;
  WLong result = 1;
  return _owner->CallEventHandler(id, _owner, data, &result, 0);
}

WBool WDataTarget::DataAvailable(WDataAvailableEventData* data) {
  W_TRACE_SCOPE("WBool WDataTarget::DataAvailable(WDataAvailableEventData*)");
  return RaiseEvent(DataAvailableEvent, data);
}

WBool WDataTarget::DataClose(WDataCloseEventData* data) {
  W_TRACE_SCOPE("WBool WDataTarget::DataClose(WDataCloseEventData*)");
  return RaiseEvent(DataCloseEvent, data);
}

WBool WDataTarget::DataOpen(WDataOpenEventData* data) {
  W_TRACE_SCOPE("WBool WDataTarget::DataOpen(WDataOpenEventData*)");
  return RaiseEvent(DataOpenEvent, data);
}

WBool WDataTarget::DataRequest(WDataRequestEventData* data) {
  W_TRACE_SCOPE("WBool WDataTarget::DataRequest(WDataRequestEventData*)");
  return RaiseEvent(DataRequestEvent, data);
}

// Splits the text at blanks, tabs, semicolons and commas and looks up at most count parts. Name;3
// with count 2 gives the index of Name and then 3, if the source has three columns and none is
// named 3. Slots beyond the last part are not written, so callers set them to -1 beforehand. The
// answer speaks for the first index only.
WBool WDataTarget::ColumnsToIndexes(WDataSource* source, const WString& text, WShort* indexes,
                                    WShort count) {
  W_TRACE_SCOPE(
      "static WBool WDataTarget::ColumnsToIndexes(WDataSource*, const WString&, WShort*, WShort)");
  if (!source || !indexes || count <= 0) return false;
  WString::WStringArray parts = text.Parse(" \t;,", true, "\"\"''", true, 0, ~0UL);
  int n = parts.GetCount();
  if (n == 0) {
    indexes[0] = -1;
    return false;
  }
  for (int i = 0; i < count && i < n; ++i) indexes[i] = source->GetColumnIndex(parts[i]);
  return indexes[0] >= 0;
}

// ---- WDataTargetCell ----------------------------------------------------------------------

WDataTargetCell::WDataTargetCell(WEventGenerator* owner)
    : WDataTarget(owner, 0), _index(-1), _parsed(false) {}

WDataTargetCell::~WDataTargetCell() {
  _index = -1;
  _parsed = false;
}

// The remembered index belongs to the old text; the next ParseColumns looks up the new one.
WBool WDataTargetCell::SetDataColumns(const WString& columns) {
  W_TRACE_SCOPE("WBool WDataTargetCell::SetDataColumns(const WString&)");
  _index = -1;
  _parsed = false;
  return WDataTarget::SetDataColumns(columns);
}

// An opened source can have other columns, so the index is dropped before the handlers run and may
// ask for it.
WBool WDataTargetCell::DataOpen(WDataOpenEventData* data) {
  W_TRACE_SCOPE("WBool WDataTargetCell::DataOpen(WDataOpenEventData*)");
  _index = -1;
  _parsed = false;
  return WDataTarget::DataOpen(data);
}

// Searches at most once per text and opening: a found index is reused, and _parsed keeps a failed
// search from being repeated. A null source means the attached one.
WBool WDataTargetCell::ParseColumns(WDataSource* source) const {
  W_TRACE_SCOPE("WBool WDataTargetCell::ParseColumns(WDataSource*) const");
  if (_index >= 0) return true;
  if (_parsed) return false;
  WBool resolved = ColumnsToIndexes(source ? source : _dataSource, _dataColumns, &_index, 1);
  _parsed = true;
  return resolved;
}

// Gives -1 when the column did not resolve.
WShort WDataTargetCell::GetIndex() const {
  W_TRACE_SCOPE("WShort WDataTargetCell::GetIndex() const");
  ParseColumns(nullptr);
  return _index;
}

// Without a source or a resolved column the result is an empty value, whose getters return false.
WDataValue WDataTargetCell::GetSourceValue() const {
  W_TRACE_SCOPE("WDataValue WDataTargetCell::GetSourceValue() const");
  if (_dataSource && ParseColumns(_dataSource)) return _dataSource->GetValue(_index, 99);
  return WDataValue();
}

WBool WDataTargetCell::SetSourceValue(const WDataValue& value) {
  W_TRACE_SCOPE("WBool WDataTargetCell::SetSourceValue(const WDataValue&)");
  if (_dataSource && ParseColumns(_dataSource)) return _dataSource->SetValue(_index, value);
  return false;
}

// ---- WDataTargetBoolCell ------------------------------------------------------------------

WDataTargetBoolCell::WDataTargetBoolCell(WEventGenerator* owner)
    : WDataTargetCell(owner), checkedText("1"), uncheckedText("0") {}

WDataTargetBoolCell::~WDataTargetBoolCell() {}

// Compares the source's value as text with checkedText, so any other text counts as unchecked, not
// just uncheckedText. The column decides about case: Y matches a checkedText of y only if the
// column is not case sensitive. An empty value does not match the default text 1.
WBool WDataTargetBoolCell::GetChecked() const {
  W_TRACE_SCOPE("WBool WDataTargetBoolCell::GetChecked() const");
  WDataValue value = GetSourceValue();
  WBool caseSensitive = false;
  if (_dataSource && ParseColumns(_dataSource))
    caseSensitive = _dataSource->GetColumn(_index).GetCaseSensitive();
  WString text;
  value.GetCHAR(text);
  return WString::Compare(text, checkedText, caseSensitive) == 0;
}

// Writes one of the two texts, 1 or 0 by default, and fails when the column is not resolved.
WBool WDataTargetBoolCell::SetChecked(WBool checked) {
  W_TRACE_SCOPE("WBool WDataTargetBoolCell::SetChecked(WBool)");
  return SetSourceValue(WDataValue(checked ? checkedText : uncheckedText));
}

// ---- WDataTargetColumn --------------------------------------------------------------------

WDataTargetColumn::WDataTargetColumn(WEventGenerator* owner)
    : WDataTarget(owner, 2),
      mode(1),
      firstRow(1),
      lastRow(0xFFFFFFFFUL),
      trackRow(true),
      fillSource(nullptr),
      _dataIndexes{-1, -1},
      _fillIndexes{-1, -1} {}

// The fill source is not owned, so it is only forgotten; leaving the data source is left to the
// base destructor.
WDataTargetColumn::~WDataTargetColumn() { fillSource = nullptr; }

// Puts both pairs back to -1, the sign for unresolved, so the next ParseColumns looks them up
// again.
WBool WDataTargetColumn::SetDataColumns(const WString& columns) {
  W_TRACE_SCOPE("WBool WDataTargetColumn::SetDataColumns(const WString&)");
  _dataIndexes[0] = _dataIndexes[1] = -1;
  _fillIndexes[0] = _fillIndexes[1] = -1;
  return WDataTarget::SetDataColumns(columns);
}

// The reset comes before the base call, so open handlers that bind resolve against the newly
// opened columns.
WBool WDataTargetColumn::DataOpen(WDataOpenEventData* data) {
  W_TRACE_SCOPE("WBool WDataTargetColumn::DataOpen(WDataOpenEventData*)");
  _dataIndexes[0] = _dataIndexes[1] = -1;
  _fillIndexes[0] = _fillIndexes[1] = -1;
  return WDataTarget::DataOpen(data);
}

// Only the fill pair depends on this text, so the data indexes are kept.
WBool WDataTargetColumn::SetDataFillColumns(const WString& columns) {
  W_TRACE_SCOPE("WBool WDataTargetColumn::SetDataFillColumns(const WString&)");
  _fillColumns = columns;
  _fillIndexes[0] = _fillIndexes[1] = -1;
  return true;
}

// The target does not join the list of this source, so setting it brings no notices from there.
WBool WDataTargetColumn::SetDataFillSource(WDataSource* source) {
  fillSource = source;
  return true;
}

// Takes effect at the next BindToSource; a binding already made keeps the range it was given.
WBool WDataTargetColumn::SetDataFirstRow(WULong row) {
  firstRow = row;
  return true;
}

WBool WDataTargetColumn::SetDataLastRow(WULong row) {
  lastRow = row;
  return true;
}

WBool WDataTargetColumn::SetDataTrackRow(WBool track) {
  trackRow = track;
  return true;
}

// Only mode 1 makes BindToSource bind; bindings already made are not touched by a change of mode.
WBool WDataTargetColumn::SetMode(WDataTargetColumnMode newMode) {
  mode = newMode;
  return true;
}

// Looks up the pairs that have a text but no first index. Unlike the cell it remembers no failure,
// so an unresolved pair is tried again at each call. The answer is true in either case; callers
// must look at the indexes.
WBool WDataTargetColumn::ParseColumns() const {
  W_TRACE_SCOPE("WBool WDataTargetColumn::ParseColumns() const");
  if (!_fillColumns.GetEmpty() && _fillIndexes[0] == -1)
    ColumnsToIndexes(_dataSource, _fillColumns, _fillIndexes, 2);
  if (!_dataColumns.GetEmpty() && _dataIndexes[0] == -1)
    ColumnsToIndexes(_dataSource, _dataColumns, _dataIndexes, 2);
  return true;
}

// Binds the first data column as type 1, the type an empty value takes for text. With a single
// column named, the second index stays -1 and BindTarget accepts it without a binding. This target
// must already be in the source's list, since a refusal by BindTarget is not reported.
WBool WDataTargetColumn::BindToSource(WDataSource* source) const {
  W_TRACE_SCOPE("WBool WDataTargetColumn::BindToSource(WDataSource*) const");
  ParseColumns();
  if (mode != 1 || !source) return true;
  WDataTargetColumn* self = const_cast<WDataTargetColumn*>(this);
  source->BindTarget(self, _dataIndexes[0], 1, firstRow, lastRow);
  // The item value is read as an unsigned 32-bit number, so it is bound as one.
  source->BindTarget(self, _dataIndexes[1], -18, firstRow, lastRow);
  return true;
}

// Uses the indexes as they stand, so ParseColumns must have run since the last open or change of
// text. A null pointer skips that value.
WBool WDataTargetColumn::GetSourceValues(WDataValue* first, WDataValue* second) const {
  W_TRACE_SCOPE("WBool WDataTargetColumn::GetSourceValues(WDataValue*, WDataValue*) const");
  if (!_dataSource) return false;
  if (first) first->Create(_dataSource->GetValue(_dataIndexes[0], 99));
  if (second) second->Create(_dataSource->GetValue(_dataIndexes[1], 99));
  return true;
}

// Needs ParseColumns beforehand just as GetSourceValues does, but reads through the fill pair.
WBool WDataTargetColumn::GetFillValues(WDataValue* first, WDataValue* second) const {
  W_TRACE_SCOPE("WBool WDataTargetColumn::GetFillValues(WDataValue*, WDataValue*) const");
  if (!_dataSource) return false;
  if (first) first->Create(_dataSource->GetValue(_fillIndexes[0], 99));
  if (second) second->Create(_dataSource->GetValue(_fillIndexes[1], 99));
  return true;
}
