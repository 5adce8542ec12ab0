#include <gtest/gtest.h>
#include <vexmol/wevent.hpp>
#include <vexmol/wperthread.hpp>

#include <string>
#include <vector>

#include "vxtest.hpp"

namespace {

class Probe : public WEventGenerator {
 public:
  std::vector<std::string> calls;
  std::vector<WInt> indices;
  bool answerA = false, answerB = false;
  WLong seenResult = 0;
  WEventID seenId = -99;

  WBool A(WObject*, WEventData* d) {
    calls.push_back("A");
    indices.push_back(d->handlerIndex);
    seenResult = d->result;
    d->result += 10;
    return answerA;
  }
  WBool B(WObject*, WEventData* d) {
    calls.push_back("B");
    indices.push_back(d->handlerIndex);
    seenId = d->id;
    d->result += 1;
    return answerB;
  }
  WBool C(WObject*, WEventData*) {
    calls.push_back("C");
    return false;
  }
  std::string Order() {
    std::string s;
    for (auto& c : calls) s += c;
    calls.clear();
    return s;
  }
};

#define H(fn) W_EVENT_HANDLER(&Probe::fn)

}  // namespace

TEST(EventChain, LaterHandlersRunFirstAndTrueStops) {
  Probe p;
  p.SetEventHandler(ClickEvent, &p, H(A));
  p.SetEventHandler(ClickEvent, &p, H(B));
  EXPECT_FALSE(p.CallEventHandler(ClickEvent, &p));
  EXPECT_EQ(p.Order(), "BA");
  p.answerB = true;
  EXPECT_TRUE(p.CallEventHandler(ClickEvent, &p));
  EXPECT_EQ(p.Order(), "B");
}

TEST(EventChain, PositionPlacesAmongSameId) {
  struct Case {
    WInt position;
    const char* order;
  } cases[] = {{0, "CBA"}, {1, "BCA"}, {-1, "BAC"}, {2, "BAC"}, {7, "BAC"}};
  for (const auto& c : cases) {
    Probe p;
    p.SetEventHandler(ClickEvent, &p, H(A));
    p.SetEventHandler(ClickEvent, &p, H(B));
    p.SetEventHandler(PaintEvent, &p, H(A));
    WInt pos = c.position;
    ASSERT_TRUE(p.SetEventHandler(ClickEvent, &p, H(C), nullptr, &pos));
    p.CallEventHandler(ClickEvent, &p);
    EXPECT_EQ(p.Order(), c.order) << "position " << c.position;
  }
}

TEST(EventChain, StartIndexResultAndDefaultRecord) {
  Probe p;
  p.SetEventHandler(ClickEvent, &p, H(A));
  p.SetEventHandler(ClickEvent, &p, H(B));
  p.SetEventHandler(ClickEvent, &p, H(A));  // chain: A B A
  WLong result = 5;
  p.CallEventHandler(ClickEvent, &p, nullptr, &result, 1);
  EXPECT_EQ(p.Order(), "BA");
  EXPECT_EQ(p.indices, (std::vector<WInt>{1, 2}));
  EXPECT_EQ(p.seenResult, 6);  // B added 1 to the caller's 5 before A ran
  EXPECT_EQ(result, 16);
  EXPECT_EQ(p.seenId, ClickEvent);  // the default record carries the raised id

  WEventData record;
  EXPECT_EQ(record.id, NullEvent);
  EXPECT_EQ(record.sender, nullptr);
  p.CallEventHandler(ClickEvent, &p, &record);
  EXPECT_EQ(record.sender, &p);
  EXPECT_EQ(record.result, 21);
}

// A raise whose id has one handler (taken without walking the general chain) fills the record,
// passes results and honours the start index like any other raise.
TEST(EventChain, OneHandlerOfItsIdRaisesLikeAnyOther) {
  struct Case {
    bool withRecord, withResult;
    WInt start;
    bool runs;
  } cases[] = {{false, false, 0, true},  {false, true, 0, true}, {true, false, 0, true},
               {true, true, 0, true},    {false, true, 1, false}, {true, true, 1, false},
               {true, false, -1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "record " << c.withRecord << " result " << c.withResult
                                    << " start " << c.start);
    Probe p, source;
    int tag = 0;
    p.answerB = true;
    p.SetEventHandler(PaintEvent, &p, H(C));  // a node of a smaller id before it
    p.SetEventHandler(ClickEvent, &p, H(B), &tag);
    p.SetEventHandler(MoveEvent, &p, H(C));  // and one of a greater id after it
    WEventData record;
    record.result = 100;
    WLong result = 7;
    WBool handled = p.CallEventHandler(ClickEvent, &source, c.withRecord ? &record : nullptr,
                                       c.withResult ? &result : nullptr, c.start);
    EXPECT_EQ(handled, c.runs);
    EXPECT_EQ(p.Order(), c.runs ? "B" : "");
    if (c.runs) {
      EXPECT_EQ(p.indices, std::vector<WInt>{0});
      EXPECT_EQ(p.seenId, ClickEvent);
    }
    const WLong in = c.withResult ? 7 : (c.withRecord ? 100 : 0);
    const WLong out = in + (c.runs ? 1 : 0);
    if (c.withResult) EXPECT_EQ(result, out);
    if (c.withRecord) {
      EXPECT_EQ(record.result, out);
      if (c.runs) {
        EXPECT_EQ(record.sender, &source);
        EXPECT_EQ(record.userData, &tag);
        EXPECT_TRUE(record.handler == H(B));
        EXPECT_EQ(record.handlerIndex, 0);
      }
    }
    EXPECT_EQ(WGetPerThreadData()->dispatchDepth, 0);
  }
}

TEST(EventChain, UnhandledIdDoesNotTouchPerThreadRecord) {
  // Run in a fresh thread, where no record exists yet.
  DWORD code = vxtest::RunThread([]() -> DWORD {
        Probe p;
        p.SetEventHandler(ClickEvent, &p, H(A));
        if (p.CallEventHandler(PaintEvent, &p)) return 1;  // a bit not set: nothing happens
        // The per-thread record is made by this first library call, so a fresh number shows
        // that the call above did not make one.
        VexmolPerThreadData* record = WGetPerThreadData();
        if (!record || record->dispatchDepth != 0) return 2;
        p.CallEventHandler(ClickEvent, &p);
        return record->dispatchDepth == 0 ? 0 : 3;
      });
  EXPECT_EQ(code, 0u);
}

TEST(EventChain, GetAndRemoveHandlers) {
  Probe p;
  WObject* obj = &p;
  WEventHandler h = H(A);
  void* ud = &p;
  p.SetEventHandler(PaintEvent, &p, H(C));
  EXPECT_FALSE(p.GetEventHandler(ClickEvent, &obj, &h, &ud));
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(ud, nullptr);
  EXPECT_FALSE(p.GetEventHandler(ClickEvent, nullptr, &h));

  int tag = 0;
  p.SetEventHandler(ClickEvent, &p, H(A), &tag);
  p.SetEventHandler(ClickEvent, &p, H(B));  // chain for Click: B A
  ASSERT_TRUE(p.GetEventHandler(ClickEvent, &obj, &h, &ud, H(B)));
  EXPECT_TRUE(h == H(A));
  EXPECT_EQ(ud, &tag);
  EXPECT_TRUE(p.HasEventHandler(ClickEvent));

  WInt index = 42;
  EXPECT_TRUE(p.RemoveEventHandler(ClickEvent, &p, H(A), &index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(p.RemoveEventHandler(ClickEvent, &p, H(A), &index));
  p.SetEventHandler(ClickEvent, &p, H(C));
  EXPECT_TRUE(p.RemoveEventHandler(ClickEvent, true, &index));
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(p.HasEventHandler(ClickEvent));
  EXPECT_FALSE(p.CallEventHandler(ClickEvent, &p));  // mask still set, chain empty
  EXPECT_TRUE(p.HasEventHandler(PaintEvent));
  EXPECT_TRUE(p.RemoveAllEventHandlers());
  EXPECT_FALSE(p.HasEventHandler(PaintEvent));
}

TEST(EventChain, HandlerMayRemoveItselfDuringDispatch) {
  struct SelfRemover : WEventGenerator {
    int runs = 0;
    WBool Once(WObject*, WEventData*) {
      ++runs;
      RemoveEventHandler(ClickEvent, this, W_EVENT_HANDLER(&SelfRemover::Once));
      return false;
    }
    WBool Next(WObject*, WEventData*) {
      runs += 10;
      return true;
    }
  } s;
  s.SetEventHandler(ClickEvent, &s, W_EVENT_HANDLER(&SelfRemover::Next));
  s.SetEventHandler(ClickEvent, &s, W_EVENT_HANDLER(&SelfRemover::Once));
  EXPECT_TRUE(s.CallEventHandler(ClickEvent, &s));
  EXPECT_EQ(s.runs, 11);
  EXPECT_TRUE(s.CallEventHandler(ClickEvent, &s));
  EXPECT_EQ(s.runs, 21);
}

TEST(EventChain, HandlerTableInstallsInReverse) {
  Probe p;
  static const WEventHandlerList table[] = {
      {ClickEvent, H(A), nullptr, nullptr},
      {ClickEvent, H(B), nullptr, nullptr},
      {NullEvent, nullptr, nullptr, nullptr},
      {ClickEvent, H(C), nullptr, nullptr},  // past the end marker: never installed
  };
  EXPECT_TRUE(p.SetEventHandlerList(table));
  p.CallEventHandler(ClickEvent, &p);
  EXPECT_EQ(p.Order(), "BA");
  EXPECT_TRUE(p.SetEventHandlerList(nullptr));
}

namespace {

// A first base ahead of WObject, with a virtual table of its own, so that the WObject part of
// the classes below does not start where the object starts.
struct Ahead {
  virtual ~Ahead() {}
  int words[3] = {1, 2, 3};
};

class Record : public WEventData {};

class Listener : public Ahead, public WEventGenerator {
 public:
  virtual WBool OnClick(WObject*, WEventData*) { return Ran("Listener::OnClick"); }
  WBool OnRecord(WObject*, Record*) { return Ran("Listener::OnRecord"); }
  WBool Look(WObject*, WEventData*) const { return Ran("Listener::Look"); }
  WBool Ran(const char* what) const {
    self = this;
    ran = what;
    sum = words[0] + words[1] + words[2];
    return true;
  }
  mutable const Listener* self = nullptr;
  mutable std::string ran;
  mutable int sum = 0;
};

class Overrider : public Listener {
 public:
  WBool OnClick(WObject*, WEventData*) override { return Ran("Overrider::OnClick"); }
};

}  // namespace

// A handler of a class whose WObject base is not its first base runs on its own object, a
// virtual one as overridden by the object's class, whether the object raises the event itself or
// listens to another generator.
TEST(EventHandlers, RunOnTheirOwnObjectWhereWObjectIsNotTheFirstBase) {
  Listener listener;
  Overrider overrider;
  struct Case {
    const char* name;
    Listener* target;
    WEventHandler handler;
    const char* ran;
  } cases[] = {
      {"member function", &listener, W_EVENT_HANDLER(&Listener::OnClick), "Listener::OnClick"},
      {"derived record", &listener, W_EVENT_HANDLER(&Listener::OnRecord), "Listener::OnRecord"},
      {"const member function", &listener, W_EVENT_HANDLER(&Listener::Look), "Listener::Look"},
      {"override through the base's member", &overrider, W_EVENT_HANDLER(&Listener::OnClick),
       "Overrider::OnClick"},
      {"override by its own class", &overrider, W_EVENT_HANDLER(&Overrider::OnClick),
       "Overrider::OnClick"},
  };
  for (const Case& c : cases) {
    for (bool itself : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (itself ? ", raised by itself" : ", listening"));
      WEventGenerator other;
      WEventGenerator& source = itself ? *c.target : other;
      c.target->self = nullptr;
      c.target->ran.clear();
      c.target->sum = 0;
      ASSERT_TRUE(source.SetEventHandler(ClickEvent, c.target, c.handler));
      EXPECT_TRUE(source.CallEventHandler(ClickEvent, &source));
      EXPECT_EQ(c.target->self, c.target);
      EXPECT_EQ(c.target->ran, c.ran);
      EXPECT_EQ(c.target->sum, 6);
      EXPECT_TRUE(source.RemoveEventHandler(ClickEvent, c.target, c.handler));
    }
  }
}

TEST(EventIds, FixedTableAndAtoms) {
  struct Case {
    const char* name;
    WEventID id;
  } fixed[] = {{"MouseMoveEvent", 0},   {"paintevent", 9},          {"COMMANDEVENT", 13},
               {"NullEvent", 26},       {"ClickEvent", 28},         {"StartEvent", 53},
               {"UserEvent", 78},       {"CreateEvent", 82},        {"TimerEvent", 84},
               {"DataAvailableEvent", 105}, {"ProcessAttachEvent", 111}, {"MoveCursorEvent", 155}};
  for (const auto& c : fixed) EXPECT_EQ(WEventGenerator::EventID(c.name), c.id) << c.name;

  WEventID custom = WEventGenerator::EventID("MyOwnApplicationEvent");
  EXPECT_GE(custom, 0xC000);
  EXPECT_EQ(WEventGenerator::EventID("myownapplicationevent"), custom);
}

TEST(EventIds, NamesThatCannotAliasFixedIds) {
  // "#5" would be the integer atom 5 (PaintEvent's neighbour); a null or empty name has no atom.
  for (const char* bad : {"#5", "#0", "#28", "", static_cast<const char*>(nullptr)}) {
    WEventID id = WEventGenerator::EventID(bad);
    EXPECT_EQ(id, WInvalidEventID) << (bad ? bad : "(null)");
  }
  Probe p;
  EXPECT_FALSE(p.SetEventHandler(WInvalidEventID, &p, H(A)));
  p.SetEventHandler(MouseMoveEvent, &p, H(A));
  EXPECT_FALSE(p.CallEventHandler(WEventGenerator::EventID("#0"), &p));
  EXPECT_EQ(p.Order(), "");
}

TEST(EventCache, SizeLimitIsKept) {
  EXPECT_EQ(WEventGenerator::GetCacheSize(), 50u);
  EXPECT_TRUE(WEventGenerator::SetCacheSize(10));
  EXPECT_EQ(WEventGenerator::GetCacheSize(), 10u);
  {
    Probe p;
    for (int i = 0; i < 30; ++i) p.SetEventHandler(ClickEvent, &p, H(A));
  }  // 30 nodes released: at most 10 are kept
  // Taking 10 nodes from a full cache and 5 more must still work (they are allocated).
  Probe q;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(q.SetEventHandler(ClickEvent, &q, H(B)));
  q.CallEventHandler(ClickEvent, &q);
  EXPECT_EQ(q.calls.size(), 15u);
  WEventGenerator::FlushCache();
  EXPECT_TRUE(WEventGenerator::SetCacheSize(50));
}
