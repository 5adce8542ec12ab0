/*
 * Keeps the targets attached to a data source, sends them open, close, available and request
 * notices, and holds their column bindings and the changed mark of the row. A notice walks the
 * target list, and walks can nest when a handler sends another notice, so each walk has a stack
 * record chained through _fanOut. While a walk runs, removing a target only empties its entry; the
 * entry is freed when the outermost walk ends. Column lookup and movement are a base with no
 * columns and no rows.
 */
#include <errno.h>
#include <stdlib.h>

#include <vexmol/wdatatarget.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wtrace.hpp>

#include "data/vxdata.hpp"

W_CLASS_IMPLEMENT(WDataSource, WEventGenerator)

typedef WDataSource::WTargetEntry TargetEntry;
typedef WDataSource::WBindEntry BindEntry;

namespace {

// List entries come from the library's allocator like every other object.
template <class T>
T* NewEntry() {
  // No constructor runs on this memory and only the links are set here, so the caller must fill in
  // the other fields before anything reads them.
  T* entry = static_cast<T*>(WMemory::Allocate(sizeof(T), false));
  entry->prev = entry->next = nullptr;
  return entry;
}

void FreeEntry(void* entry) { WMemory::Deallocate(entry, false); }

}  // namespace

// ---- event records ------------------------------------------------------------------------

WDataOpenEventData::WDataOpenEventData() : dataSource(nullptr) {}
WDataCloseEventData::WDataCloseEventData() : dataSource(nullptr) {}
// Flags 1 is also what DataAvailable puts in place of 0, and column -1 lies below the lowest valid
// index, 0.
WDataAvailableEventData::WDataAvailableEventData()
    : dataSource(nullptr), row(0), rowParam(0), flags(1), column(-1), values(nullptr) {}
WDataRequestEventData::WDataRequestEventData()
    : dataSource(nullptr), reserved(0), row(0), rowParam(0) {}

// ---- WDataSource --------------------------------------------------------------------------

WDataSource::WDataSource()
    : _currentRow(0), _rowChanged(false), _fanOut(nullptr), _sweepPending(false) {
  wllist_init(&_targets);
  wllist_init(&_bindings);
}

// Running walks are told first, then targets are detached, bindings dropped and emptied entries
// swept. The walk records live on the stack of the notice methods, so those can still read the
// destroyed mark after this object is gone.
WDataSource::~WDataSource() {
  W_TRACE_SCOPE("WDataSource::~WDataSource()");
  // Walks still running (a handler deleted the source) stop after the call they are in.
  for (WFanOut* walk = _fanOut; walk; walk = walk->outer) walk->destroyed = true;
  // With no walk on record, RemoveTarget frees entries at once instead of leaving them for a
  // sweep.
  _fanOut = nullptr;
  RemoveAllTargets();
  ClearBindList();
  // Entries emptied during a walk have no target, so RemoveAllTargets passes over them; this
  // forced sweep frees them.
  _sweepPending = true;
  EndFanOut(nullptr);
}

// Takes a finished walk off the chain and sweeps once no walk is left. The end of an inner walk
// must not sweep, because the outer loop may still stand on an emptied entry and read its next
// link.
void WDataSource::EndFanOut(WFanOut* walk) {
  if (walk) _fanOut = walk->outer;
  if (_fanOut || !_sweepPending) return;
  _sweepPending = false;
  for (auto* entry = reinterpret_cast<TargetEntry*>(_targets.first); entry;) {
    TargetEntry* next = entry->next;
    if (!entry->target) {
      wllist_remove(&_targets, entry);
      FreeEntry(entry);
    }
    entry = next;
  }
}

// Looks at the whole chain, not just the innermost walk. A DataRequest sent from a DataAvailable
// handler therefore still counts as filling.
WBool WDataSource::Filling() const {
  for (const WFanOut* walk = _fanOut; walk; walk = walk->outer)
    if (walk->fill) return true;
  return false;
}

WDataSource::WTargetEntry* WDataSource::FindTarget(WDataTarget* target) const {
  W_TRACE_SCOPE("WTargetEntry* WDataSource::FindTarget(WDataTarget*) const");
  // Emptied entries hold a null target, so a search for null would match one of them.
  if (!target) return nullptr;
  for (auto* entry = reinterpret_cast<TargetEntry*>(_targets.first); entry; entry = entry->next)
    if (entry->target == target) return entry;
  return nullptr;
}

// The base leaves the targets in attach order; DataOpen ignores the answer.
WBool WDataSource::SortTargets() { return false; }

void WDataSource::ClearBindList() {
  W_TRACE_SCOPE("void WDataSource::ClearBindList()");
  for (auto* entry = reinterpret_cast<BindEntry*>(_bindings.first); entry;) {
    BindEntry* next = entry->next;
    FreeEntry(entry);
    entry = next;
  }
  wllist_init(&_bindings);
}

// A target is listed once: adding it again succeeds and changes nothing. An entry added during a
// walk goes to the end of the list, so that walk still reaches it.
WBool WDataSource::AddTarget(WDataTarget* target) {
  W_TRACE_SCOPE("WBool WDataSource::AddTarget(WDataTarget*)");
  if (!target) return false;
  if (FindTarget(target)) return true;
  TargetEntry* entry = NewEntry<TargetEntry>();
  entry->target = target;
  entry->targetType = target->GetTargetType();
  entry->lowestColumn = -1;
  wllist_append(&_targets, entry);
  return true;
}

// The entry is emptied first and unlinked only when no walk could be standing on it. FindTarget no
// longer sees an emptied entry, so the target can be added again at once and gets a new one.
WBool WDataSource::RemoveTarget(WDataTarget* target) {
  W_TRACE_SCOPE("WBool WDataSource::RemoveTarget(WDataTarget*)");
  TargetEntry* entry = FindTarget(target);
  if (!entry) return false;
  entry->target = nullptr;
  // Bindings stay until the next open or close, but never name a target that is gone.
  for (auto* b = reinterpret_cast<BindEntry*>(_bindings.first); b; b = b->next)
    if (b->target == target) b->target = nullptr;
  if (_fanOut) {
    _sweepPending = true;
  } else {
    wllist_remove(&_targets, entry);
    FreeEntry(entry);
  }
  return true;
}

WBool WDataSource::RemoveAllTargets() {
  W_TRACE_SCOPE("WBool WDataSource::RemoveAllTargets()");
  for (auto* entry = reinterpret_cast<TargetEntry*>(_targets.first); entry;) {
    // Read before the detach below, which can free this entry by way of SetDataSource and
    // RemoveTarget.
    TargetEntry* next = entry->next;
    WDataTarget* target = entry->target;
    if (target) target->SetDataSource(nullptr);
    // A target that did not let go through SetDataSource is removed all the same.
    if (target && FindTarget(target)) RemoveTarget(target);
    entry = next;
  }
  return true;
}

// An unlisted target is refused, but a negative column succeeds without a binding, so callers can
// pass an index that did not resolve.
WBool WDataSource::BindTarget(WDataTarget* target, WShort column, WNativeDataType type,
                              WULong firstRow, WULong lastRow) {
  W_TRACE_SCOPE(
      "WBool WDataSource::BindTarget(WDataTarget*, WShort, WNativeDataType, WULong, WULong)");
  TargetEntry* entry = FindTarget(target);
  if (!entry) return false;
  if (column < 0) return true;
  // Keeps the smallest column bound so far, with -1 for none: binding 5, 2 and 7 in turn gives 5,
  // 2, 2.
  if (entry->lowestColumn == -1 || column < entry->lowestColumn) entry->lowestColumn = column;
  BindEntry* binding = NewEntry<BindEntry>();
  binding->column = column;
  binding->target = target;
  binding->type = type;
  binding->firstRow = firstRow;
  binding->lastRow = lastRow;
  // Bindings of one column stay together, newest first. Binding column 2 for A, 5 for B and 2 for
  // C gives the order C, A, B, because C goes in front of the first entry for column 2.
  BindEntry* same = reinterpret_cast<BindEntry*>(_bindings.first);
  while (same && same->column != column) same = same->next;
  if (same)
    wllist_insert_before(&_bindings, same, binding);
  else
    wllist_append(&_bindings, binding);
  return true;
}

WULong WDataSource::GetBookmark() const {
  W_TRACE_SCOPE("WULong WDataSource::GetBookmark() const");
  BOOKMARK bookmark = 0;
  GetValue(0, 99).GetBOOKMARK(bookmark);
  return bookmark;
}

const WDataColumn& WDataSource::GetColumn(WShort) const { return WDataColumn::GetNullColumn(); }
const WDataColumn& WDataSource::GetColumn(const WString&) const {
  return WDataColumn::GetNullColumn();
}
WShort WDataSource::GetColumnCount() const { return 0; }

// Names win over numbers: a column named 3 is found before the text is tried as a position. Names
// are compared without regard to case from column 1 on, so column 0 is reached only by number.
WShort WDataSource::GetColumnIndex(const WString& text) const {
  W_TRACE_SCOPE("WShort WDataSource::GetColumnIndex(const WString&) const");
  WShort count = GetColumnCount();
  if (text.GetEmpty()) return -1;
  // The test i > 0 ends the loop when count is the largest WShort and the increment wraps to a
  // negative number.
  for (WShort i = 1; i > 0 && i <= count; ++i)
    if (WString::Compare(text, GetColumn(i).GetName(), false) == 0) return i;
  return vxdata::ColumnNumber(text, count);
}

// Gives a number from 0 to count, or -1. With count 8, the text 5 gives 5, 0x2 gives 2, and 010
// gives 8 because base 0 reads a leading zero as octal; 9 and 5a give -1.
WShort vxdata::ColumnNumber(const WString& text, WShort count) {
  if (text.GetEmpty()) return -1;
  WString copy(text);
  const char* start = copy.GetAnsiText();
  // The whole text is the number: no leading space or sign (strtol would take them).
  if (!start || *start < '0' || *start > '9') return -1;
  char* end = nullptr;
  // strtol does not reset errno on success, so an old ERANGE would look like an overflow here.
  errno = 0;
  long number = ::strtol(start, &end, 0);
  if (errno == ERANGE || end == start || *end != 0) return -1;
  if (number < 0 || number > count) return -1;
  return static_cast<WShort>(number);
}

WULong WDataSource::GetCurrentRow() const { return _currentRow; }
WBool WDataSource::GetRowChanged() const { return _rowChanged; }

// WDataTarget::SetDataChanged sets the mark through this method; DataOpen and DataAvailable clear
// it.
WBool WDataSource::SetRowChanged(WBool changed) {
  _rowChanged = changed;
  return true;
}

WBool WDataSource::Move(WLong, WBool, WDSMoveType) { return false; }

// Calls every listed target in attach order; the AND of the answers. Entries removed during
// the walk are emptied and freed when the outermost walk ends; when a handler destroyed the
// source the walk answers at once, touching nothing of it.
#define VX_DS_FAN_OUT(CALL, FILTER, FILL)                                                          \
  WBool all = true;                                                                                \
  WFanOut walk = {_fanOut, false, FILL};                                                           \
  _fanOut = &walk;                                                                                 \
  for (auto* entry = reinterpret_cast<TargetEntry*>(_targets.first); entry; entry = entry->next) { \
    WDataTarget* target = entry->target;                                                           \
    if (!target || !(FILTER)) continue;                                                            \
    if (!(CALL)) all = false;                                                                      \
    if (walk.destroyed) return all;                                                                \
  }                                                                                                \
  EndFanOut(&walk);

WBool WDataSource::DataOpen() {
  W_TRACE_SCOPE("WBool WDataSource::DataOpen()");
  // Old bindings go before the walk, so that those made by the open handlers survive it.
  ClearBindList();
  SetRowChanged(false);
  WDataOpenEventData record;
  record.dataSource = this;
  VX_DS_FAN_OUT(target->DataOpen(&record), true, true)
  SortTargets();
  return all;
}

// Bindings last through the walk and are dropped after it. If a handler destroys the source, the
// walk returns before that step, and the destructor has already cleared them.
WBool WDataSource::DataClose() {
  W_TRACE_SCOPE("WBool WDataSource::DataClose()");
  WDataCloseEventData record;
  record.dataSource = this;
  VX_DS_FAN_OUT(target->DataClose(&record), true, true)
  ClearBindList();
  return all;
}

// Flags of 0 reach the targets as 1. The lowest bit decides about the row mark: flags 0, 1 and 3
// clear it, while 2 leaves it.
WBool WDataSource::DataAvailable(WULong row, WULong rowParam, WULong flags, WShort column,
                                 WDataValue* values) {
  W_TRACE_SCOPE("WBool WDataSource::DataAvailable(WULong, WULong, WULong, WShort, WDataValue*)");
  // Showing a row clears its mark: only a change made after it was shown marks it again.
  if (!flags || (flags & 1)) SetRowChanged(false);
  WDataAvailableEventData record;
  // The fields are written afresh for each target: a handler may have changed them.
  VX_DS_FAN_OUT((record.dataSource = this, record.row = row, record.rowParam = rowParam,
                 record.flags = flags ? flags : 1, record.column = column, record.values = values,
                 target->DataAvailable(&record)),
                true, true)
  return all;
}

// Asks only targets with changed data. Each is tested when its turn comes, so a handler can still
// mark a later one, and with none marked the answer is true. The walk is not a fill, so changes
// its handlers report count unless an outer fill is running.
WBool WDataSource::DataRequest(WULong row, WULong rowParam) {
  W_TRACE_SCOPE("WBool WDataSource::DataRequest(WULong, WULong)");
  WDataRequestEventData record;
  record.dataSource = this;
  record.row = row;
  record.rowParam = rowParam;
  VX_DS_FAN_OUT(target->DataRequest(&record), target->GetDataChanged(), false)
  return all;
}
