/*
 * Tests the pointer vectors for growth, indexing, matching, ownership, iteration, sorting and
 * searching, then for use by several threads. Most tests store Item objects, which log their value
 * when destroyed and can remove or delete others at that moment, so the log shows both the order
 * of deletion and how a vector copes with being changed meanwhile. Values turns a vector into
 * plain ints for comparison. The nested-sort test reaches its comparators through g_inner, since
 * they receive no context of their own.
 */
#include <gtest/gtest.h>
#include <vexmol/wvector.hpp>

#include <vector>

#include "vxtest.hpp"

namespace {

// An element that records its deletion and may act on a vector while being deleted.
class Item : public WObject {
 public:
  explicit Item(int v, std::vector<int>* log = nullptr) : value(v), deleted(log) {}
  // The value is logged before anything else happens, so an item that deletes another appears
  // ahead of it in the log. The item leaves the vector before it deletes the other one.
  ~Item() override {
    if (deleted) deleted->push_back(value);
    if (removeFrom) removeFrom->Remove(removeOther ? removeOther : this);
    if (deleteOther) delete deleteOther;
  }
  int value;
  std::vector<int>* deleted;
  WVectorBase* removeFrom = nullptr;
  WObject* removeOther = nullptr;
  // Deleted by this item's destructor, so nothing else may delete it afterwards.
  Item* deleteOther = nullptr;
};

int Value(const WObject* o) { return static_cast<const Item*>(o)->value; }

// The arguments are the elements themselves, whereas the C library's qsort would pass the
// addresses of the slots. The subtraction cannot overflow with the small values used here.
int Ascending(const void* a, const void* b) {
  return Value(static_cast<const WObject*>(a)) - Value(static_cast<const WObject*>(b));
}
int Descending(const void* a, const void* b) { return -Ascending(a, b); }

// The sign suits an ascending vector: key 19 against element 7 gives 12, sending the search to the
// right. A descending vector needs the opposite sign.
int SearchByValue(const WObject* element, void* key) {
  return *static_cast<int*>(key) - Value(element);
}

std::vector<int> Values(const WVectorBase& v) {
  std::vector<int> out;
  // A stored null becomes -1, which stays distinct because the items here hold no negative values.
  for (int i = 0; i < v.GetCount(); ++i) out.push_back(v[i] ? Value(v[i]) : -1);
  return out;
}

// Ids compare equal by value: a typed vector must use this operator.
class Keyed : public WObject {
 public:
  explicit Keyed(int k) : key(k) {}
  bool operator==(const Keyed& other) const { return key == other.key; }
  int key;
};

}  // namespace

TEST(Vector, GrowsTenSlotsAtATime) {
  WVectorBase v(false);
  EXPECT_EQ(v.GetCapacity(), 0);
  EXPECT_EQ(v[0], nullptr);  // no storage
  Item items[21] = {Item(0), Item(1), Item(2), Item(3), Item(4), Item(5), Item(6),
                    Item(7), Item(8), Item(9), Item(10), Item(11), Item(12), Item(13),
                    Item(14), Item(15), Item(16), Item(17), Item(18), Item(19), Item(20)};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(v.Append(&items[i]), i);
    EXPECT_EQ(v.GetCapacity(), 10);
  }
  EXPECT_EQ(v.Append(&items[10]), 10);
  EXPECT_EQ(v.GetCapacity(), 20);
  EXPECT_EQ(v.GetCount(), 11);
  EXPECT_EQ(v.Append(nullptr), 11);  // null is stored like any pointer
  EXPECT_EQ(v[11], nullptr);
  EXPECT_EQ(v[10], &items[10]);
  // Indexing does not count from the end, unlike RemoveAt, where -1 means the last element.
  EXPECT_EQ(v[-1], nullptr);
  EXPECT_EQ(v[12], nullptr);

  // The argument is a number of slots to add, not a target: 0 adds the usual ten (20 to 30), and 3
  // adds exactly three (30 to 33).
  EXPECT_TRUE(v.Grow(0));
  EXPECT_EQ(v.GetCapacity(), 30);
  EXPECT_TRUE(v.Grow(3));
  EXPECT_EQ(v.GetCapacity(), 33);
  // Impossible sizes answer false and keep the contents.
  EXPECT_FALSE(v.Grow(-1));
  // Added to the 33 slots held, 0x7FFFFFFF overflows an int. 0x3FFFFFFF still fits one, but with
  // four-byte pointers the size in bytes would pass 32 bits.
  EXPECT_FALSE(v.Grow(0x7FFFFFFF));
  EXPECT_FALSE(v.Grow(0x3FFFFFFF));
  EXPECT_EQ(v.GetCapacity(), 33);
  EXPECT_EQ(v.GetCount(), 12);
  EXPECT_EQ(v[10], &items[10]);

  WVectorBase empty(false);
  EXPECT_FALSE(empty.Grow(0x3FFFFFFF));  // refused without ending the process
  EXPECT_EQ(empty.GetCapacity(), 0);
  v.Clear(false);
  EXPECT_EQ(v.GetCount(), 0);
  EXPECT_EQ(v.GetCapacity(), 0);
}

TEST(Vector, InsertAndRemoveAtIndices) {
  Item a(1), b(2), c(3), d(4);
  WVectorBase v(false);
  EXPECT_EQ(v.RemoveAt(0), nullptr);  // no storage
  EXPECT_EQ(v.Insert(1, &a), -1);     // past the end (storage may have grown)
  EXPECT_EQ(v.Insert(0, &b), 0);
  EXPECT_EQ(v.Insert(0, &a), 0);
  EXPECT_EQ(v.Insert(2, &d), 2);  // count: appends
  EXPECT_EQ(v.Insert(2, &c), 2);
  EXPECT_EQ(v.Insert(-1, &c), -1);
  EXPECT_EQ(v.Insert(5, &c), -1);
  EXPECT_EQ(Values(v), (std::vector<int>{1, 2, 3, 4}));

  // The cases run in order on one vector, each starting from what the last one left. A negative
  // index has the count added: with four elements -5 becomes -1 and is refused, while with three
  // elements -3 becomes 0.
  struct Case {
    int index;
    int removed;  // -1: null answer
    std::vector<int> after;
  } cases[] = {
      {4, -1, {1, 2, 3, 4}},  // count
      {-5, -1, {1, 2, 3, 4}}, // before the first after counting from the end
      {-1, 4, {1, 2, 3}},     // last
      {-3, 1, {2, 3}},        // first, from the end
      {1, 3, {2}},
      {0, 2, {}},
      {0, -1, {}},
  };
  for (const Case& k : cases) {
    WObject* removed = v.RemoveAt(k.index);
    if (k.removed < 0) {
      EXPECT_EQ(removed, nullptr) << k.index;
    } else {
      ASSERT_NE(removed, nullptr) << k.index;
      EXPECT_EQ(Value(removed), k.removed);
    }
    EXPECT_EQ(Values(v), k.after) << k.index;
  }
}

TEST(Vector, RemoveAndIndexMatchByIdentity) {
  Item a(1), b(2), other(1);
  WVectorBase v(false);
  EXPECT_EQ(v.Index(&a), -1);
  EXPECT_EQ(v.Remove(&a), nullptr);
  v.Append(&a);
  v.Append(nullptr);
  v.Append(&b);
  v.Append(&a);
  EXPECT_EQ(v.Index(nullptr), -1);  // even with a null stored
  EXPECT_EQ(v.Remove(nullptr), nullptr);
  EXPECT_EQ(v.Index(&b), 2);
  EXPECT_EQ(v.Index(&a), 0);         // the first match
  EXPECT_EQ(v.Index(&other), -1);    // equal value, other object
  EXPECT_EQ(v.Remove(&other), nullptr);
  EXPECT_EQ(v.GetCount(), 4);
  // Only the first match goes, and the rest move down: a, null, b, a becomes null, b, a, so the
  // second a is now at index 2.
  EXPECT_EQ(v.Remove(&a), &a);
  EXPECT_EQ(v.GetCount(), 3);
  EXPECT_EQ(v[0], nullptr);
  EXPECT_EQ(v.Index(&a), 2);
  EXPECT_TRUE(v.Equal(&a, &a));
  EXPECT_FALSE(v.Equal(&a, &b));
  EXPECT_FALSE(v.Equal(&a, nullptr));
  EXPECT_TRUE(v.Equal(nullptr, nullptr));
}

TEST(Vector, TypedVectorUsesElementEquality) {
  Keyed k1(5), k2(7), same(5);
  WVector<Keyed> keyed(false);
  keyed.Append(&k1);
  keyed.Append(&k2);
  EXPECT_EQ(keyed.Index(&same), 0);
  // The result is the stored k1, not the equal object passed in, so an owner gets back the pointer
  // it has to release.
  Keyed* removed = keyed.Remove(&same);  // typed result
  EXPECT_EQ(removed, &k1);
  EXPECT_EQ(keyed[0], &k2);
  EXPECT_EQ(keyed.RemoveAt(-1), &k2);

  // Through the base the typed operations still apply.
  WVectorBase& base = keyed;
  // Calling through the base reference shows that the element comparison is chosen by the vector's
  // real type, not by the type of the reference.
  base.Append(&k1);
  EXPECT_EQ(base.Remove(&same), &k1);

  // Without an operator== the typed vector compares identity.
  Item a(5), b(5);
  WVector<Item> items(false);
  items.Append(&a);
  EXPECT_EQ(items.Index(&b), -1);
  EXPECT_EQ(items.Index(&a), 0);
  EXPECT_EQ(items[0]->value, 5);
}

TEST(Vector, OwnershipDeletesEachElementOnceInOrder) {
  std::vector<int> log;
  {
    WVectorBase v(true);
    for (int i = 0; i < 5; ++i) v.Append(new Item(i, &log));
    v.Append(nullptr);
    // The argument decides here, not the ownership flag: even an owning vector forgets its
    // elements without deleting them.
    v.Clear(false);
    EXPECT_TRUE(log.empty());
  }
  EXPECT_TRUE(log.empty());  // nothing was left to delete

  Item* kept[3];
  {
    WVectorBase notOwning(false);
    for (int i = 0; i < 3; ++i) notOwning.Append(kept[i] = new Item(i, &log));
  }
  EXPECT_TRUE(log.empty());
  for (Item* item : kept) delete item;
  log.clear();

  {
    WVectorBase v(false);
    v.Append(new Item(1, &log));
    v.Append(nullptr);
    v.Append(new Item(2, &log));
    // The reverse case: true deletes the elements although the vector does not own them, and the
    // stored null is passed over.
    v.Clear(true);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(v.GetCount(), 0);
    EXPECT_EQ(v.GetCapacity(), 0);
  }
  log.clear();
  {
    WVectorBase owning(true);
    // Twelve elements go past the first ten slots, so the order is also checked across a growth.
    for (int i = 0; i < 12; ++i) owning.Append(new Item(i, &log));
  }
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(Vector, ClearSurvivesElementsThatRemoveThemselves) {
  std::vector<int> log;
  for (bool locked : {false, true}) {
    log.clear();
    // In the locked case each element calls Remove on the thread that is already inside Clear, so
    // a lock held there must admit its owner again.
    WVectorBase* v = locked ? new WMTVectorBase(false) : new WVectorBase(false);
    Item* items[6];
    for (int i = 0; i < 6; ++i) {
      items[i] = new Item(i, &log);
      items[i]->removeFrom = v;  // each removes itself while being deleted
      v->Append(items[i]);
    }
    // Item 1 also deletes item 4, which removes itself in turn.
    items[1]->deleteOther = items[4];
    v->Clear(true);
    // Item 1 logs itself and then deletes item 4, which logs and removes itself. Clear must notice
    // that 4 has gone and continue with 2, 3 and 5; working from an old copy of the pointers would
    // delete 4 twice.
    EXPECT_EQ(log, (std::vector<int>{0, 1, 4, 2, 3, 5})) << locked;
    EXPECT_EQ(v->GetCount(), 0);
    delete v;
  }

  // An owning vector's destructor, with a typed vector's element removing itself.
  log.clear();
  {
    WVector<Item>* owning = new WVector<Item>(true);
    for (int i = 0; i < 4; ++i) {
      Item* item = new Item(i, &log);
      item->removeFrom = owning;
      owning->Append(item);
    }
    // Here Remove arrives while the vector is being destroyed, when virtual calls no longer reach
    // a class whose destructor has finished.
    delete owning;
  }
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
}

TEST(Vector, IterateStopsAfterFirstFalse) {
  Item items[5] = {Item(0), Item(1), Item(2), Item(3), Item(4)};
  WVectorBase v(false);
  for (Item& i : items) v.Append(&i);
  std::vector<int> seen;
  v.DoIterate(
      [](const WObject* o, void* data) -> WBool {
        auto* s = static_cast<std::vector<int>*>(data);
        s->push_back(Value(o));
        // The size is tested after the push, so the third element is still visited and its false
        // answer ends the walk.
        return s->size() < 3;
      },
      &seen);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
  v.DoIterate(nullptr, &seen);  // no visitor: nothing
  EXPECT_EQ(seen.size(), 3u);
}

TEST(Vector, SortAndSearch) {
  std::vector<Item*> owned;
  WVectorBase v(false);
  int values[] = {42, 7, 19, 3, 88, 7, 61};
  for (int value : values) {
    owned.push_back(new Item(value));
    v.Append(owned.back());
  }
  int key = 19;
  EXPECT_EQ(v.DoBSearch(nullptr, &key), nullptr);
  v.DoSort(nullptr);  // nothing happens
  EXPECT_EQ(Values(v), (std::vector<int>{42, 7, 19, 3, 88, 7, 61}));

  v.DoSort(Ascending);
  EXPECT_EQ(Values(v), (std::vector<int>{3, 7, 7, 19, 42, 61, 88}));
  // These searches must come before the descending sort, because SearchByValue assumes ascending
  // order. The probes include both ends, 3 and 88.
  for (int probe : {3, 19, 88, 61}) {
    WObject* found = v.DoBSearch(SearchByValue, &probe);
    ASSERT_NE(found, nullptr) << probe;
    EXPECT_EQ(Value(found), probe);
  }
  // The missing keys lie below the range, between 19 and 42, and above the range.
  for (int missing : {0, 20, 100}) EXPECT_EQ(v.DoBSearch(SearchByValue, &missing), nullptr);
  v.DoSort(Descending);
  EXPECT_EQ(Values(v), (std::vector<int>{88, 61, 42, 19, 7, 7, 3}));

  WVectorBase empty(false);
  empty.DoSort(Ascending);
  EXPECT_EQ(empty.DoBSearch(SearchByValue, &key), nullptr);
  for (Item* item : owned) delete item;
}

namespace {
// A null pointer turns the nested work off; the test sets it just for its own sorts and searches.
WVectorBase* g_inner = nullptr;
int g_innerRuns = 0;

// Sorts another vector from inside the outer comparison, on the same thread.
int AscendingSortingInner(const void* a, const void* b) {
  if (g_inner) {
    // This runs in the middle of the outer sort, which must go on with its own comparator
    // afterwards. A sort that kept its comparator in one plain global would continue the outer
    // vector in descending order.
    g_inner->DoSort(Descending);
    int probe = 2;
    // The inner vector is now descending, so the sign is turned round to element minus key. Probe
    // 2 is not among 10 to 50; the search is run for its effect on the outer sort, not for its
    // result.
    g_inner->DoBSearch(
        [](const WObject* element, void* k) { return Value(element) - *static_cast<int*>(k); },
        &probe);
    ++g_innerRuns;
  }
  return Ascending(a, b);
}

int SearchSortingInner(const WObject* element, void* key) {
  if (g_inner) g_inner->DoSort(Ascending);
  return SearchByValue(element, key);
}
}  // namespace

TEST(Vector, ComparatorsMaySortOtherVectors) {
  std::vector<Item*> owned;
  WVectorBase outer(false), inner(false);
  for (int value : {5, 1, 4, 2, 3}) {
    owned.push_back(new Item(value));
    outer.Append(owned.back());
    owned.push_back(new Item(value * 10));
    inner.Append(owned.back());
  }
  g_inner = &inner;
  outer.DoSort(AscendingSortingInner);
  EXPECT_GT(g_innerRuns, 0);
  EXPECT_EQ(Values(outer), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Values(inner), (std::vector<int>{50, 40, 30, 20, 10}));

  int key = 4;
  // The search needs the ascending order left by the sort above. Each probe also sorts the inner
  // vector, which is why it ends up ascending.
  WObject* found = outer.DoBSearch(SearchSortingInner, &key);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(Value(found), 4);
  EXPECT_EQ(Values(inner), (std::vector<int>{10, 20, 30, 40, 50}));
  // The inner vector is local to this test, so the global must not keep its address.
  g_inner = nullptr;
  for (Item* item : owned) delete item;
}

TEST(Vector, ThreadsSortTheirOwnVectorsAtOnce) {
  const int kThreads = 6;
  HANDLE threads[kThreads];
  volatile LONG failures = 0;
  volatile LONG* f = &failures;
  for (int t = 0; t < kThreads; ++t) {
    threads[t] = vxtest::StartThread([t, f]() -> DWORD {
      std::vector<Item*> owned;
      WVectorBase v(false);
      for (int i = 0; i < 200; ++i) {
        // The multiplier scatters the values: for t = 0 they begin 0, 919, 838. The largest
        // product, 199 * 7919, fits easily in an int.
        owned.push_back(new Item((i * 7919 + t) % 1000));
        v.Append(owned.back());
      }
      for (int round = 0; round < 50; ++round) {
        // In any round, neighbouring threads sort in opposite directions, so a comparator leaking
        // from one thread to another would show up as wrong order.
        bool up = ((round + t) % 2) == 0;
        v.DoSort(up ? Ascending : Descending);
        for (int i = 1; i < v.GetCount(); ++i) {
          int d = Value(v[i]) - Value(v[i - 1]);
          // Equal neighbours pass in both directions, and the break below limits a bad round to
          // one failure.
          if (up ? d < 0 : d > 0) {
            ::InterlockedIncrement(f);
            break;
          }
        }
      }
      for (Item* item : owned) delete item;
      return 0;
    });
    ASSERT_NE(threads[t], nullptr);
  }
  EXPECT_EQ(WaitForMultipleObjects(kThreads, threads, TRUE, 60000), WAIT_OBJECT_0);
  for (HANDLE h : threads) CloseHandle(h);
  EXPECT_EQ(failures, 0);
}

TEST(MTVector, SharedByThreadsAtOnce) {
  const int kThreads = 8, kPerThread = 400;
  WMTVectorBase shared(true);
  // Each thread writes only its own row, and the main thread reads the table after they have all
  // finished, so it needs no lock.
  static Item* made[kThreads][kPerThread];
  HANDLE threads[kThreads];
  // A manual-reset event stays signalled, so one SetEvent releases all the waiting threads
  // together.
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WMTVectorBase* s = &shared;
  for (int t = 0; t < kThreads; ++t) {
    threads[t] = vxtest::StartThread([t, s, go]() -> DWORD {
      WaitForSingleObject(go, 30000);
      DWORD bad = 0;
      for (int i = 0; i < kPerThread; ++i) {
        made[t][i] = new Item(t * kPerThread + i);
        if (s->Append(made[t][i]) < 0) ++bad;
        // Every other one goes again: removal and search race with the other threads.
        if (i % 2 == 1) {
          if (s->Index(made[t][i]) < 0) ++bad;
          // The item must leave the vector before it is deleted, since the owning vector would
          // otherwise delete it again at the end.
          if (s->Remove(made[t][i]) != made[t][i]) ++bad;
          delete made[t][i];
          made[t][i] = nullptr;
        }
        (void)(*s)[0];
      }
      // A bracketed sequence stays consistent.
      s->Lock();
      // The count is read under the lock, so no other thread can append between this line and the
      // insertion at n.
      int n = s->GetCount();
      // A null from RemoveAt(-1) could also mean that nothing was removed, so the count is
      // compared again to prove that the inserted null has gone.
      if (s->Insert(n, nullptr) != n || s->RemoveAt(-1) != nullptr ||
          s->GetCount() != n)
        ++bad;
      s->Unlock();
      return bad;
    });
    ASSERT_NE(threads[t], nullptr);
  }
  SetEvent(go);
  ASSERT_EQ(WaitForMultipleObjects(kThreads, threads, TRUE, 60000), WAIT_OBJECT_0);
  for (HANDLE h : threads) {
    // Starting at 1 makes a failed query count as a failed thread.
    DWORD code = 1;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(h);
  }
  CloseHandle(go);
  // Each thread keeps its even-numbered items, so 8 * 400 / 2 = 1600 remain.
  EXPECT_EQ(shared.GetCount(), kThreads * kPerThread / 2);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kPerThread; i += 2) EXPECT_GE(shared.Index(made[t][i]), 0);
  EXPECT_TRUE(shared.Lock());
  EXPECT_TRUE(shared.Lock());  // re-entrant for the owner
  // Each Lock needs its own Unlock, so the vector is free for other threads only after the second
  // one.
  EXPECT_TRUE(shared.Unlock());
  EXPECT_TRUE(shared.Unlock());
  // The destructor deletes the remaining elements.
}

TEST(MTVector, TypedLockedVector) {
  Keyed a(1), b(2), same(2);
  WMTVector<Keyed> v(false);
  v.Append(&a);
  v.Append(&b);
  EXPECT_EQ(v.Index(&same), 1);
  Keyed* removed = v.Remove(&same);
  EXPECT_EQ(removed, &b);
  EXPECT_EQ(v[0], &a);
  // Removing b leaves one element, so index 1 is now past the end.
  EXPECT_EQ(v[1], nullptr);
  EXPECT_EQ(v.RemoveAt(5), nullptr);
  EXPECT_EQ(v.RemoveAt(0), &a);
}
