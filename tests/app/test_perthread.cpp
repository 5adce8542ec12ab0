#include <gtest/gtest.h>
#include <vexmol/wapplication.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wthread.hpp>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The thread number in a record's name "Thread %d"; -1 when the name has another form.
int ThreadNumber(const VexmolPerThreadData* record) {
  const char* text = record->name.GetAnsiText();
  int number = -1;
  char rest = 0;
  if (!text || std::sscanf(text, "Thread %d%c", &number, &rest) != 1) return -1;
  return number;
}

struct FirstUse {
  VexmolPerThreadData* record = nullptr;
  VexmolPerThreadData* second = nullptr;
  std::string name;
  int number = -1;
  bool fieldsAsDocumented = false;
  size_t filters = 0;
  bool onlyTheDefaultFilter = false;
};

DWORD WINAPI UseOnce(LPVOID p) {
  auto* out = static_cast<FirstUse*>(p);
  VexmolPerThreadData* r = WGetPerThreadData();
  out->record = r;
  out->second = WGetPerThreadData();
  if (!r) return 1;
  out->name = r->name.GetAnsiText() ? r->name.GetAnsiText() : "";
  out->number = ThreadNumber(r);
  bool canvasPoolEmpty = true;
  for (auto* slot : r->canvasPool) canvasPoolEmpty = canvasPoolEmpty && !slot;
  out->fieldsAsDocumented =
      r->userData == nullptr && r->windowBeingCreated == nullptr && r->timers.GetCount() == 0 &&
      r->nextCommandID == 100 && r->scratchBuffer == nullptr && r->scratchSize == 0 &&
      r->dispatchDepth == 0 && !r->deletionPending && r->messageHook == nullptr &&
      r->filtersEnabled && r->deleteList.GetCount() == 0 && canvasPoolEmpty &&
      r->oleInitCount == 0 && r->oleApplication == nullptr;
  for (wllist_node* n = r->messageFilters.first; n; n = n->next) ++out->filters;
  auto* head = reinterpret_cast<WMessageFilterNode*>(r->messageFilters.first);
  out->onlyTheDefaultFilter =
      head && head->function && !head->object && head->priority == 0 && head->userData == nullptr;
  WFreePerThreadData();
  return 0;
}

}  // namespace

TEST(PerThreadRecord, MadeOnFirstUseInANewThreadWithItsDocumentedFields) {
  FirstUse a, b;
  HANDLE ta = CreateThread(nullptr, 0, UseOnce, &a, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(ta, 30000), WAIT_OBJECT_0);
  HANDLE tb = CreateThread(nullptr, 0, UseOnce, &b, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(tb, 30000), WAIT_OBJECT_0);
  CloseHandle(ta);
  CloseHandle(tb);
  for (FirstUse* u : {&a, &b}) {
    ASSERT_NE(u->record, nullptr);
    EXPECT_EQ(u->second, u->record);
    EXPECT_TRUE(u->fieldsAsDocumented);
    EXPECT_EQ(u->filters, 1u);
    EXPECT_TRUE(u->onlyTheDefaultFilter);
    EXPECT_GE(u->number, 1) << u->name;
  }
  // Records made one after the other take consecutive numbers of the process-wide counter.
  EXPECT_EQ(b.number, a.number + 1);
}

TEST(PerThreadRecord, FreedRecordIsMadeAgainWithANewNumber) {
  WFreePerThreadData();  // nothing to free yet on a fresh thread: does nothing
  VexmolPerThreadData* first = WGetPerThreadData();
  ASSERT_NE(first, nullptr);
  int number = ThreadNumber(first);
  first->nextCommandID = 500;
  WFreePerThreadData();
  WFreePerThreadData();  // a second time: nothing left
  VexmolPerThreadData* again = WGetPerThreadData();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->nextCommandID, 100);
  EXPECT_GT(ThreadNumber(again), number);
}

TEST(PerThreadRecord, ScratchBufferGrowsOnlyWhenAsked) {
  VexmolPerThreadData* r = WGetPerThreadData();
  ASSERT_NE(r, nullptr);
  WByte* ten = r->AllocReadBuffer(10);
  ASSERT_NE(ten, nullptr);
  EXPECT_EQ(r->scratchSize, 10u);
  EXPECT_EQ(ten[0], 0);
  EXPECT_EQ(ten[1], 0);
  std::memcpy(ten, "abcdefghij", 10);
  EXPECT_EQ(r->AllocReadBuffer(5), ten);  // kept, contents too
  EXPECT_EQ(std::memcmp(ten, "abcde", 5), 0);
  EXPECT_EQ(r->scratchSize, 10u);
  WByte* twenty = r->AllocReadBuffer(20);
  ASSERT_NE(twenty, nullptr);
  EXPECT_EQ(r->scratchSize, 20u);
  EXPECT_EQ(twenty[0], 0);
  EXPECT_EQ(twenty[1], 0);
  // Sizes whose two spare bytes would wrap around are refused; the buffer stays.
  for (WULong size : {0xFFFFFFFFUL, 0xFFFFFFFEUL}) {
    EXPECT_EQ(r->AllocReadBuffer(size), nullptr) << size;
    EXPECT_EQ(r->scratchBuffer, twenty);
    EXPECT_EQ(r->scratchSize, 20u);
  }
}

namespace {

volatile LONG g_deleted = 0;

// Deleted with the record; its destructor uses the library again.
class Leftover : public WObject {
 public:
  explicit Leftover(VexmolPerThreadData** seen) : seen(seen) {}
  ~Leftover() override {
    InterlockedIncrement(&g_deleted);
    *seen = WGetPerThreadData();
    // Raising an event needs the record, and so does a further deferred deletion.
    WEventGenerator source;
    source.SetEventHandler(UserEvent, this, W_EVENT_HANDLER(&Leftover::OnUser));
    source.CallEventHandler(UserEvent, this);
    if (chained) WApplication::RegisterDeleteObject(chained);
  }
  WBool OnUser(WObject*, WEventData*) { return true; }
  VexmolPerThreadData** seen;
  WObject* chained = nullptr;
};

struct FreeRun {
  VexmolPerThreadData* record = nullptr;
  VexmolPerThreadData* seenByFirst = nullptr;
  VexmolPerThreadData* seenBySecond = nullptr;
  VexmolPerThreadData* afterFree = nullptr;
  int filterCallsAfterFree = -1;
};

int g_programFilterCalls = 0;
bool CountingFilter(WMessageFilterData*) {
  ++g_programFilterCalls;
  return false;
}

DWORD WINAPI FreeWithLeftovers(LPVOID p) {
  auto* run = static_cast<FreeRun*>(p);
  run->record = WGetPerThreadData();
  auto* second = new Leftover(&run->seenBySecond);
  auto* first = new Leftover(&run->seenByFirst);
  first->chained = second;  // registered while the record is being destroyed
  WApplication::RegisterDeleteObject(first);
  WCurrentThread::InstallFilter(CountingFilter, nullptr, 8);
  WMessage m;
  WCurrentThread::FetchMessage(m, false, true);  // installs the hook
  WFreePerThreadData();
  // Nothing of the old record runs any more: a message fetched now meets a fresh chain.
  g_programFilterCalls = 0;
  PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
  WCurrentThread::FetchMessage(m, false, true);
  run->filterCallsAfterFree = g_programFilterCalls;
  run->afterFree = WGetPerThreadData();
  WFreePerThreadData();
  return 0;
}

}  // namespace

TEST(PerThreadRecord, FreeingDeletesLeftoversWhileTheRecordIsStillReachable) {
  FreeRun run;
  g_deleted = 0;
  HANDLE t = CreateThread(nullptr, 0, FreeWithLeftovers, &run, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, 30000), WAIT_OBJECT_0);
  CloseHandle(t);
  EXPECT_EQ(g_deleted, 2);
  // Both destructors found the record being freed, not a new one that would leak.
  EXPECT_EQ(run.seenByFirst, run.record);
  EXPECT_EQ(run.seenBySecond, run.record);
  EXPECT_EQ(run.filterCallsAfterFree, 0);
  EXPECT_NE(run.afterFree, nullptr);
}
