// The binding protocol: targets in attach order, the AND of their answers, bindings, the
// column-name texts, and sources and targets destroyed in either order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "datatest.hpp"

using namespace datatest;

namespace {

// A source with columns Id, Price, Name and two rows.
void FillTable(TableSource& source) {
  // Columns are numbered from 1 in the order they are added, so Id is 1, Price 2 and Name 3. The
  // tests below use these numbers, and 0 stands for the bookmark column.
  source.AddColumn("Id", 4);
  source.AddColumn("Price", 8);
  source.AddColumn("Name", 12);
  source.AddRow({"1", "2.5", "apple"});
  source.AddRow({"2", "4.0", "pear"});
}

// Counts by walking the linked list itself, so a target that was entered twice would show up as an
// extra entry.
int TargetCount(const TableSource& source) {
  int n = 0;
  for (wllist_node* e = source.Targets().first; e; e = e->next) ++n;
  return n;
}

// Gives each binding as "column/firstRow" in list order. The tests pass a different first row to
// each BindTarget call, so that number works as a tag: column 2 bound with first row 30 reads
// "2/30".
std::vector<std::string> BindingOrder(const TableSource& source) {
  std::vector<std::string> order;
  // The list hands out plain nodes. The cast relies on the node links lying at the start of each
  // WBindEntry.
  for (auto* b = reinterpret_cast<WDataSource::WBindEntry*>(source.Bindings().first); b;
       b = b->next)
    order.push_back(std::to_string(b->column) + "/" + std::to_string(b->firstRow));
  return order;
}

}  // namespace

TEST(DataSource, TargetsAreListedOnceInAttachOrder) {
  TableSource source;
  std::vector<std::string> log;
  Control a("a", &log), b("b", &log);
  WDataTargetCell ta(&a), tb(&b);
  EXPECT_FALSE(source.AddTarget(nullptr));
  EXPECT_TRUE(source.AddTarget(&ta));
  // Adding a listed target again still answers true, but makes no second entry.
  EXPECT_TRUE(source.AddTarget(&ta));
  EXPECT_EQ(TargetCount(source), 1);
  EXPECT_TRUE(tb.SetDataSource(&source));
  EXPECT_EQ(TargetCount(source), 2);
  WDataSource::WTargetEntry* entry = source.FindTarget(&tb);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->targetType, 0);
  // -1 means that no column has been bound for this target yet.
  EXPECT_EQ(entry->lowestColumn, -1);
  EXPECT_FALSE(source.RemoveTarget(nullptr));

  // Removing ta and attaching it again moves it behind tb, which is why the open below reaches b
  // before a. The second removal answers false because ta is no longer listed.
  EXPECT_TRUE(source.RemoveTarget(&ta));
  EXPECT_FALSE(source.RemoveTarget(&ta));
  EXPECT_TRUE(ta.SetDataSource(&source));

  // A control without a handler for the event would turn the answer of DataOpen to false, so both
  // get one before the open is asserted.
  a.Handle(DataOpenEvent);
  b.Handle(DataOpenEvent);
  ASSERT_TRUE(source.DataOpen());
  EXPECT_EQ(log, (std::vector<std::string>{"b:open", "a:open"}));
  // Setting the same source again detaches and re-attaches: the target goes last.
  log.clear();
  EXPECT_TRUE(tb.SetDataSource(&source));
  EXPECT_EQ(TargetCount(source), 2);
  ASSERT_TRUE(source.DataOpen());
  EXPECT_EQ(log, (std::vector<std::string>{"a:open", "b:open"}));
}

TEST(DataSource, BindingsOfOneColumnStayTogetherLatestFirst) {
  TableSource source;
  FillTable(source);
  WDataTargetCell one(nullptr), two(nullptr), unlisted(nullptr);
  one.SetDataSource(&source);
  two.SetDataSource(&source);
  // The arguments after the target are column, type, first row and last row. The first rows 10 to
  // 60 only serve to tell the bindings apart.
  EXPECT_TRUE(source.BindTarget(&one, 2, 1, 10, 0));
  EXPECT_TRUE(source.BindTarget(&two, 3, 1, 20, 0));
  EXPECT_TRUE(source.BindTarget(&two, 2, 1, 30, 0));
  // Column -1 is accepted with true but adds no binding: first row 40 is missing from the order
  // checked below, and the target's lowest column stays 2.
  EXPECT_TRUE(source.BindTarget(&one, -1, 1, 40, 0));
  // Only a target on the source's list can be bound, and this one was never attached.
  EXPECT_FALSE(source.BindTarget(&unlisted, 1, 1, 50, 0));
  // 2/10 comes first, 3/20 follows it, and then 2/30 joins its own column's group in front of 2/10
  // instead of going to the end.
  EXPECT_EQ(BindingOrder(source), (std::vector<std::string>{"2/30", "2/10", "3/20"}));
  EXPECT_EQ(source.FindTarget(&one)->lowestColumn, 2);
  EXPECT_EQ(source.FindTarget(&two)->lowestColumn, 2);
  // Binding a smaller column later lowers the recorded lowest column from 2 to 1.
  EXPECT_TRUE(source.BindTarget(&one, 1, 1, 60, 0));
  EXPECT_EQ(source.FindTarget(&one)->lowestColumn, 1);

  // A removed target's bindings stay until the next open, without naming it.
  two.SetDataSource(nullptr);
  int named = 0, anonymous = 0;
  for (auto* b = reinterpret_cast<WDataSource::WBindEntry*>(source.Bindings().first); b;
       b = b->next)
    (b->target ? named : anonymous)++;
  // Target one still owns first rows 10 and 60. The two entries of the removed target, 20 and 30,
  // remain with a null target, so code that walks the bindings must check for null.
  EXPECT_EQ(named, 2);
  EXPECT_EQ(anonymous, 2);
  source.DataOpen();
  EXPECT_TRUE(BindingOrder(source).empty());
}

TEST(DataSource, ColumnTextsResolveByNameWithoutCaseOrByWholeNumber) {
  TableSource source;
  FillTable(source);
  // A number must take up the whole text and name an existing column: "0x2" and "02" both give 2,
  // while "2abc" and "4" give -1. "65538" is 65536 + 2, so cutting it to 16 bits before the range
  // check would wrongly find column 2.
  const struct {
    const char* text;
    WShort index;
  } cases[] = {
      {"price", 2},  {"PRICE", 2},    {"Name", 3},  {"2", 2},
      {"0", 0},      {"3", 3},        {"0x2", 2},   {"02", 2},
      {"9", -1},     {"4", -1},       {"-1", -1},   {"", -1},
      {"Pric", -1},  {"Missing", -1}, {"2abc", -1}, {"99999999999", -1},
      {"65538", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(source.GetColumnIndex(WString(c.text)), c.index) << '"' << c.text << '"';
  // A WString built without any text is a separate input from the "" in the table, and must give
  // the same answer.
  EXPECT_EQ(source.GetColumnIndex(WString()), -1);

  // A source without columns knows only the bookmark column.
  TableSource empty;
  EXPECT_EQ(empty.GetColumnIndex(WString("0")), 0);
  EXPECT_EQ(empty.GetColumnIndex(WString("1")), -1);
}

TEST(DataSource, OpenAsksEveryTargetAndAnswersTheAndOfTheirAnswers) {
  TableSource source;
  FillTable(source);
  // With nobody to ask, the AND of no answers is true.
  EXPECT_TRUE(source.DataOpen());  // no targets
  std::vector<std::string> log;
  Control a("a", &log), b("b", &log), c("c", &log);
  a.Handle(DataOpenEvent);
  c.Handle(DataOpenEvent);  // b has no handler for the event
  WDataTargetCell ta(&a), tb(&b), tc(&c);
  ta.SetDataColumns(WString("Name"));
  for (WDataTarget* t : {static_cast<WDataTarget*>(&ta), static_cast<WDataTarget*>(&tb),
                         static_cast<WDataTarget*>(&tc)})
    t->SetDataSource(&source);
  // Binds from inside the open event, as a real control would. The binding is still there
  // afterwards, so the source has to empty its old bindings before it calls the targets, not
  // after.
  a.onEvent = [&](WEventID, WEventData* data) {
    auto* open = static_cast<WDataOpenEventData*>(data);
    EXPECT_EQ(open->dataSource, &source);
    open->dataSource->BindTarget(&ta, ta.GetIndex(), 1, 0, 0);
  };
  // b has no handler, which counts as a false answer, yet c behind it is still called.
  EXPECT_FALSE(source.DataOpen());
  EXPECT_EQ(log, (std::vector<std::string>{"a:open", "c:open"}));
  EXPECT_EQ(a.lastResultSeen, 1);
  EXPECT_EQ(BindingOrder(source), (std::vector<std::string>{"3/0"}));
  b.Handle(DataOpenEvent);
  EXPECT_TRUE(source.DataOpen());

  // A handler that answers false makes the fan-out false, and every target is still called.
  log.clear();
  a.Handle(DataCloseEvent, false);
  b.Handle(DataCloseEvent);
  c.Handle(DataCloseEvent);
  EXPECT_FALSE(source.DataClose());
  EXPECT_EQ(log, (std::vector<std::string>{"a:close", "b:close", "c:close"}));
  // Closing drops the bindings even though one target answered false.
  EXPECT_TRUE(BindingOrder(source).empty());
}

TEST(DataSource, AvailableDeliversItsFieldsAfreshToEachTarget) {
  TableSource source;
  std::vector<std::string> log;
  Control a("a", &log), b("b", &log);
  a.Handle(DataAvailableEvent);
  b.Handle(DataAvailableEvent);
  WDataTargetCell ta(&a), tb(&b);
  ta.SetDataSource(&source);
  tb.SetDataSource(&source);
  WDataValue values[2];
  std::vector<WDataAvailableEventData> seen;
  auto record = [&](WEventID, WEventData* data) {
    auto* available = static_cast<WDataAvailableEventData*>(data);
    // Keeps a copy, because the record itself is overwritten just below.
    seen.push_back(*available);
    // A handler that scribbles on the record changes nothing for the next target.
    available->row = 999;
    available->flags = 0;
    available->values = nullptr;
  };
  a.onEvent = record;
  b.onEvent = record;
  EXPECT_TRUE(source.DataAvailable(7, 8, 0, -1, values));
  ASSERT_EQ(seen.size(), 2u);
  // The second record matters most here: it would show row 999, flags 0 and null values if both
  // targets were handed the same record without refilling it.
  for (const auto& r : seen) {
    EXPECT_EQ(r.dataSource, &source);
    EXPECT_EQ(r.row, 7u);
    EXPECT_EQ(r.rowParam, 8u);
    EXPECT_EQ(r.flags, 1u);  // flags 0 are sent as 1
    EXPECT_EQ(r.column, -1);
    EXPECT_EQ(r.values, values);
    EXPECT_EQ(r.id, DataAvailableEvent);
  }
  seen.clear();
  // Flags other than 0 go out unchanged, here 2 | 1 = 3, and so does a single column number in
  // place of -1.
  EXPECT_TRUE(source.DataAvailable(1, 0, 2 | 1, 3, nullptr));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].flags, 3u);
  EXPECT_EQ(seen[1].column, 3);
}

TEST(DataSource, RequestGoesOnlyToTargetsWhoseDataChanged) {
  TableSource source;
  std::vector<std::string> log;
  Control a("a", &log), b("b", &log), c("c", &log);
  WDataTargetCell ta(&a), tb(&b), tc(&c);
  for (Control* control : {&a, &b, &c}) control->Handle(DataRequestEvent);
  ta.SetDataSource(&source);
  tb.SetDataSource(&source);
  tc.SetDataSource(&source);
  // A request that has no changed target to ask succeeds without calling anyone.
  EXPECT_TRUE(source.DataRequest(1, 2));  // none changed
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(source.GetRowChanged());

  // tc is marked before ta, but the log below lists a before c: calls follow the attach order, not
  // the order of the marks. Marking a target also raises the row flag of its source.
  EXPECT_TRUE(tc.SetDataChanged(true));
  EXPECT_TRUE(ta.SetDataChanged(true));
  EXPECT_TRUE(source.GetRowChanged());
  c.onEvent = [&](WEventID, WEventData* data) {
    auto* request = static_cast<WDataRequestEventData*>(data);
    EXPECT_EQ(request->dataSource, &source);
    EXPECT_EQ(request->row, 1u);
    EXPECT_EQ(request->rowParam, 2u);
  };
  EXPECT_TRUE(source.DataRequest(1, 2));
  EXPECT_EQ(log, (std::vector<std::string>{"a:request", "c:request"}));
  a.Handle(DataRequestEvent, false);
  // The request does not clear the targets' marks by itself, so a is asked again here and its
  // false answer decides the result.
  EXPECT_FALSE(source.DataRequest(1, 2));
  // Clearing the flag of a target leaves the source's row flag to the source.
  ta.SetDataChanged(false);
  EXPECT_TRUE(source.GetRowChanged());
  EXPECT_TRUE(source.SetRowChanged(false));
  EXPECT_FALSE(source.GetRowChanged());
}

TEST(DataSource, ShowingARowClearsItsMarkAndOnlyChangesOutsideAFillMarkIt) {
  TableSource source;
  FillTable(source);
  Control box("box", nullptr);
  WDataTargetCell cell(&box);
  cell.SetDataColumns(WString("Name"));
  cell.SetDataSource(&source);
  // The control's handlers mark its data changed at every event, as a text box's own
  // EN_CHANGE does when the handler sets its text.
  for (WEventID id : {DataOpenEvent, DataAvailableEvent, DataCloseEvent, DataRequestEvent})
    box.Handle(id);
  box.onEvent = [&](WEventID, WEventData*) { cell.SetDataChanged(true); };
  // Each case sets the target's mark and the row's mark, sends one event and checks the row's
  // mark. Flag bit 1 says that the record carries a row: flags 1 and 3 clear the mark, as does 0,
  // which is sent as 1, while 2 and 4 leave it alone.
  const struct {
    const char* what;
    std::function<void()> send;
    bool targetBefore, rowBefore, rowAfter;
  } cases[] = {
      {"open", [&] { source.DataOpen(); }, true, true, false},
      {"a row", [&] { source.DataAvailable(1, 0, 1, -1, nullptr); }, true, true, false},
      {"a row, flags 0", [&] { source.DataAvailable(1, 0, 0, -1, nullptr); }, true, true, false},
      {"a fill's first row", [&] { source.DataAvailable(1, 0, 3, -1, nullptr); }, true, true,
       false},
      // A record of no row leaves the mark as it was, and marks nothing.
      {"a fill's start", [&] { source.DataAvailable(0, 0, 2, -1, nullptr); }, true, true, true},
      {"a fill's end", [&] { source.DataAvailable(0, 0, 4, -1, nullptr); }, false, false, false},
      {"close", [&] { source.DataClose(); }, false, false, false},
      {"close of a marked row", [&] { source.DataClose(); }, true, true, true},
      // A request is no fill: what its handler marks counts.
      {"request", [&] { source.DataRequest(1, 0); }, true, false, true},
  };
  for (const auto& c : cases) {
    // The target's mark has to be set first, because setting it to true also marks the row. In the
    // request case the next line takes that row mark away again, while the target's own mark stays
    // so that the request reaches the control.
    cell.SetDataChanged(c.targetBefore);
    source.SetRowChanged(c.rowBefore);
    c.send();
    EXPECT_EQ(source.GetRowChanged(), c.rowAfter) << c.what;
  }
  // Outside any call of the source a change marks the row.
  source.SetRowChanged(false);
  cell.SetDataChanged(true);
  EXPECT_TRUE(source.GetRowChanged());
  cell.SetDataSource(nullptr);
}

TEST(DataSource, BaseAnswersOfARowlessSource) {
  TableSource source;
  EXPECT_EQ(source.GetCurrentRow(), 0u);
  EXPECT_FALSE(source.Move(1, true, 1));
  EXPECT_FALSE(source.SortTargets());
  // Naming the base class calls its own version directly and bypasses any override in TableSource.
  EXPECT_EQ(source.WDataSource::GetColumnCount(), 0);
  EXPECT_EQ(source.WDataSource::GetColumn(WString("x")).GetIndex(), -1);
  EXPECT_EQ(source.GetBookmark(), 0u);
  // The table holds no rows, yet the position is taken over as given.
  source.MoveTo(5);
  EXPECT_EQ(source.GetBookmark(), 5u);
}

TEST(DataSource, DestroyingTheSourceLeavesEveryTargetWithoutOne) {
  Control a("a", nullptr);
  WDataTargetCell cell(&a);
  WDataTargetColumn column(&a);
  {
    // The inner block ends the source's life while both targets still exist.
    TableSource source;
    cell.SetDataSource(&source);
    column.SetDataSource(&source);
    cell.SetDataColumns(WString("Name"));
  }
  EXPECT_EQ(cell.GetDataSource(), nullptr);
  EXPECT_EQ(column.GetDataSource(), nullptr);
  // Owner and columns stay; the target reads the null value and refuses writes.
  EXPECT_STREQ(cell.GetDataColumns().GetAnsiText(), "Name");
  EXPECT_EQ(cell.GetSourceValue().GetType(), 0);
  EXPECT_FALSE(cell.SetSourceValue(WDataValue(1L)));
  EXPECT_FALSE(column.GetSourceValues(nullptr, nullptr));
}

TEST(DataSource, DestroyingTargetsDetachesThemAndTheSourceGoesOn) {
  TableSource source;
  std::vector<std::string> log;
  Control a("a", &log), b("b", &log);
  a.Handle(DataOpenEvent);
  b.Handle(DataOpenEvent);
  // Held by pointer so that this target can be destroyed in mid-test, ahead of the source. The
  // second one stays to show that the list is still usable.
  auto first = std::make_unique<WDataTargetCell>(&a);
  WDataTargetCell second(&b);
  first->SetDataSource(&source);
  second.SetDataSource(&source);
  first.reset();
  EXPECT_EQ(TargetCount(source), 1);
  EXPECT_TRUE(source.DataOpen());
  EXPECT_EQ(log, (std::vector<std::string>{"b:open"}));
}

TEST(DataSource, TargetsRemovedOrDeletedWhileTheSourceCallsThemAreSkippedSafely) {
  TableSource source;
  std::vector<std::string> log;
  Control a("a", &log), b("b", &log), c("c", &log), d("d", &log);
  for (Control* control : {&a, &b, &c, &d}) control->Handle(DataAvailableEvent);
  // These two live on the heap because handlers delete them while the source is still walking its
  // list. The controls are separate objects and outlive them.
  WDataTargetCell* tb = new WDataTargetCell(&b);
  WDataTargetCell* tc = new WDataTargetCell(&c);
  WDataTargetCell ta(&a), td(&d);
  ta.SetDataSource(&source);
  tb->SetDataSource(&source);
  tc->SetDataSource(&source);
  td.SetDataSource(&source);
  // a's handler deletes the next target; b must not be called. c deletes itself.
  a.onEvent = [&](WEventID, WEventData*) {
    delete tb;
    tb = nullptr;
  };
  // The target disappears during its own call, so the source must not touch it once the handler
  // returns, but must still find the way to d.
  c.onEvent = [&](WEventID, WEventData*) {
    delete tc;
    tc = nullptr;
  };
  // The answer stays true: a target deleted before its turn has no answer that could spoil the
  // AND.
  EXPECT_TRUE(source.DataAvailable(0, 0, 1, -1, nullptr));
  EXPECT_EQ(log, (std::vector<std::string>{"a:available", "c:available", "d:available"}));
  EXPECT_EQ(TargetCount(source), 2);
  // A target added during a call is called in the same round.
  log.clear();
  Control e("e", &log);
  e.Handle(DataAvailableEvent);
  WDataTargetCell te(&e);
  // Attaching puts te at the end of the list while the walk is still at a, so the same walk
  // reaches it after d.
  a.onEvent = [&](WEventID, WEventData*) { te.SetDataSource(&source); };
  EXPECT_TRUE(source.DataAvailable(0, 0, 1, -1, nullptr));
  EXPECT_EQ(log, (std::vector<std::string>{"a:available", "d:available", "e:available"}));
}

TEST(DataSource, ASourceDeletedByATargetsHandlerStopsCallingAndDetachesAll) {
  std::vector<std::string> log;
  Control a("a", &log), b("b", &log), c("c", &log);
  for (Control* control : {&a, &b, &c}) {
    control->Handle(DataAvailableEvent);
    control->Handle(DataCloseEvent);
  }
  WDataTargetCell ta(&a), tb(&b), tc(&c);
  TableSource* source = new TableSource;
  ta.SetDataSource(source);
  tb.SetDataSource(source);
  tc.SetDataSource(source);
  // b's close handler asks the source for a new row, and a's answer to that deletes it.
  a.onEvent = [&](WEventID id, WEventData*) {
    // a's handler also runs for the close event, so the deletion has to wait for the nested
    // available event.
    if (id == DataAvailableEvent) {
      delete source;
      source = nullptr;
    }
  };
  // Two calls of the same source are now nested: DataClose calls b, b calls DataAvailable, and
  // that calls a, which deletes the source. Both loops must notice this and stop without reading
  // the source again.
  b.onEvent = [&](WEventID id, WEventData* data) {
    if (id == DataCloseEvent)
      static_cast<WDataCloseEventData*>(data)->dataSource->DataAvailable(0, 0, 1, -1, nullptr);
  };
  source->DataClose();
  EXPECT_EQ(source, nullptr);
  // Neither loop goes on after the deletion: b and c get no available event, and c gets no close
  // event.
  EXPECT_EQ(log, (std::vector<std::string>{"a:close", "b:close", "a:available"}));
  // The targets outlive the source here, so each must have lost its pointer to it, or its own
  // destructor would try to detach from freed memory.
  for (WDataTarget* t : {static_cast<WDataTarget*>(&ta), static_cast<WDataTarget*>(&tb),
                         static_cast<WDataTarget*>(&tc)})
    EXPECT_EQ(t->GetDataSource(), nullptr);
}
