// The library's drag and drop without the mouse: the drag records, the scroll
// band, a drop onto a known window with tags and effects, and the start-drag
// message that only the thread's own filter may make.
#include <gtest/gtest.h>
#include <vexmol/wdrag.hpp>
#include <vexmol/wthread.hpp>
#include <vexmol/wwindow.hpp>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "vxinput.hpp"
#include "vxrect.hpp"
#include "vxtest.hpp"

namespace {

using vxtest::LibraryPumpUntil;
using vxtest::Rect;

// A window with drag tags that records the drag events it receives (and lets
// the library's own handlers run after it).
class TagWindow : public WWindow {
public:
  void Tags(const char *source, const char *target) {
    SetDragSourceTag(WString(source));
    SetDragTargetTag(WString(target));
  }
  void Record() {
    const WEventID ids[] = {DragStartEvent, DragEnterEvent, DragOverEvent,
                            DragLeaveEvent, DragDropEvent,  DragEndEvent};
    for (WEventID id : ids)
      SetEventHandler(id, this, W_EVENT_HANDLER(&TagWindow::Seen));
  }
  WBool Seen(WWindow *, WDragEventData *e) {
    events.push_back(e->id);
    effects.push_back(e->effect);
    texts.push_back(e->text.GetNull() ? std::string() : e->text.GetAnsiText());
    return false;
  }
  int Count(WEventID id) const {
    int n = 0;
    for (WEventID e : events)
      n += e == id;
    return n;
  }
  WULong EffectAt(WEventID id) const {
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i] == id)
        return effects[i];
    return 0xFFFFFFFF;
  }
  std::vector<WEventID> events;
  std::vector<WULong> effects;
  std::vector<std::string> texts;
};

std::string TextOf(const WWindow &w) {
  WString t = w.GetText();
  return t.GetNull() ? std::string() : t.GetAnsiText();
}

UINT PrivateMessage() { return RegisterWindowMessageA("VexmolPrivateMessage"); }

} // namespace

TEST(DragDrop, RecordsStartAsDocumented) {
  WDragInfo info;
  EXPECT_EQ(info.size, 108);
  EXPECT_EQ(sizeof(WDragInfo), 108u);
  EXPECT_EQ(info.effect, 0u);
  EXPECT_EQ(info.target, nullptr);
  EXPECT_EQ(info.imageList, nullptr);
  EXPECT_FALSE(info.ownsImageList);
  WDragEventData record;
  EXPECT_EQ(record.dragInfo, nullptr);
  EXPECT_EQ(record.allowedEffects, 7u);
  EXPECT_EQ(record.acceptedEffects, 7u);
  EXPECT_EQ(record.effect, 2u);
  EXPECT_EQ(record.button, 1u);
  EXPECT_FALSE(record.cancelled);
  EXPECT_EQ(record.imageList.GetCount(), 0);

  // Initialize takes the cursor and the source.
  WWindow window;
  ASSERT_TRUE(window.Create(nullptr, Rect(20, 20, 50, 50), "w", WS_POPUP, 0));
  info.Initialize(&window);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(info.startPoint.x, p.x);
  EXPECT_EQ(info.currentPoint.y, p.y);
  EXPECT_EQ(info.source, &window);
  EXPECT_EQ(info.sourceHandle, window.GetHandle());
  EXPECT_TRUE(info.PrepareImageList());
  // A record that owns its state deletes it.
  WDragEventData *owner = new WDragEventData;
  owner->dragInfo = new WDragInfo;
  owner->ownsDragInfo = true;
  delete owner;
}

TEST(DragDrop, ScrollBandOfA40By8Window) {
  WWindow window;
  ASSERT_TRUE(window.Create(nullptr, Rect(100, 100, 40, 8), nullptr, WS_POPUP, 0));
  // The band is 11 pixels across and 8 / 4 = 2 down (the rectangle one pixel
  // larger: 41 by 9).
  struct Case {
    LONG x, y;
    bool in;
  } cases[] = {{105, 104, true},  {110, 104, true}, {111, 104, false},
               {129, 104, false}, {130, 104, true}, {140, 104, true},
               {141, 104, false}, {120, 101, true}, {120, 102, false},
               {120, 106, false}, {120, 107, true}, {120, 108, true},
               {120, 109, false}, {99, 104, false}};
  for (const Case &c : cases) {
    WPoint p;
    p.x = c.x;
    p.y = c.y;
    EXPECT_EQ(window.InDragScrollInset(p, true), c.in) << c.x << "," << c.y;
  }
  WPoint client;
  client.x = 5;
  client.y = 4;
  EXPECT_TRUE(window.InDragScrollInset(client, false));
  client.x = 20;
  EXPECT_FALSE(window.InDragScrollInset(client, false));
}

TEST(DragDrop, AFakeDropMatchesTagsAndCarriesTheSourceText) {
  TagWindow source;
  ASSERT_TRUE(source.Create(nullptr, Rect(10, 10, 60, 40), "", WS_POPUP, 0));
  source.Tags("ABCD", "");
  source.Record();
  struct Case {
    const char *tags;
    bool enabled;
    WULong effect;
  } cases[] = {
      {"XY;ABCD", true, 2},    // one of a list
      {"ABCD", true, 2},       // the same tag
      {"abcd", true, 0},       // tags are case-sensitive
      {"'A;B';ABCD", true, 2}, // a quoted entry may hold ';'
      {"'X;ABCD'", true, 0},   // ... and is one entry
      {"ABCD", false, 0},      // a disabled window refuses
      {"", true, 0},           // no target tag
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tags);
    TagWindow target;
    ASSERT_TRUE(
        target.Create(nullptr, Rect(100, 10, 60, 40), "before", WS_POPUP, 0));
    target.Tags("", c.tags);
    target.Record();
    target.SetEnabled(c.enabled);
    WDragEventData record;
    source.events.clear();
    ASSERT_TRUE(
        source.DoStartFakeDrag(&target, record, 1, nullptr, false, true));
    EXPECT_EQ(
        target.events,
        (std::vector<WEventID>{DragEnterEvent, DragOverEvent, DragDropEvent}));
    EXPECT_EQ(target.EffectAt(DragDropEvent), c.effect);
    EXPECT_EQ(target.texts.back(), "ABCD");
    EXPECT_EQ(source.events,
              (std::vector<WEventID>{DragStartEvent, DragEndEvent}));
    EXPECT_EQ(record.dragInfo, nullptr); // the drag's own state is gone with it
    // The drop sets the target's text to the source's (a disabled window keeps
    // its own).
    EXPECT_EQ(TextOf(target), c.enabled ? "" : "before");
  }
}

TEST(DragDrop, AFakeDropFailsWithoutTargetOrWithoutSourceTag) {
  TagWindow source, target;
  ASSERT_TRUE(source.Create(nullptr, Rect(10, 10, 60, 40), "s", WS_POPUP, 0));
  ASSERT_TRUE(target.Create(nullptr, Rect(100, 10, 60, 40), "t", WS_POPUP, 0));
  WDragEventData record;
  SetLastError(0);
  EXPECT_FALSE(source.StartFakeDrag(nullptr, 1, nullptr, false, true));
  EXPECT_EQ(GetLastError(), 0x20000005u);
  // Without a source tag the library's start handler refuses the drag.
  target.Tags("", "ABCD");
  target.Record();
  SetLastError(0);
  EXPECT_FALSE(
      source.DoStartFakeDrag(&target, record, 1, nullptr, false, true));
  EXPECT_EQ(GetLastError(), 0x20000006u);
  EXPECT_TRUE(target.events.empty());
  EXPECT_EQ(record.dragInfo, nullptr);
}

TEST(DragDrop, TagsAreStrippedAndLiveInABlockMadeOnFirstUse) {
  TagWindow window;
  // An empty tag makes no block: the tags stay empty and a drop is refused.
  EXPECT_TRUE(window.SetDragSourceTag(WString("")));
  EXPECT_TRUE(window.GetDragSourceTag().GetEmpty());
  EXPECT_TRUE(window.SetDragTargetTag(WString("  AB;CD  ")));
  EXPECT_STREQ(window.GetDragTargetTag().GetAnsiText(), "AB;CD");
  EXPECT_TRUE(window.GetDragSourceTag().GetEmpty());
  EXPECT_TRUE(window.SetDragSourceTag(WString(" XY ")));
  EXPECT_STREQ(window.GetDragSourceTag().GetAnsiText(), "XY");
  EXPECT_TRUE(window.SetDragSourceTag(WString("")));
  EXPECT_TRUE(window.GetDragSourceTag().GetEmpty());
}

TEST(DragDrop, StartFakeDragDropsOntoATargetWithAMatchingTag) {
  TagWindow source, target;
  ASSERT_TRUE(source.Create(nullptr, Rect(10, 10, 60, 40), "dragged", WS_POPUP, 0));
  ASSERT_TRUE(target.Create(nullptr, Rect(100, 10, 60, 40), "t", WS_POPUP, 0));
  source.SetDragSourceTag(WString(" FILE "));
  target.SetDragTargetTag(WString("TEXT;FILE"));
  source.Record();
  target.Record();
  ASSERT_TRUE(source.StartFakeDrag(&target, 1, nullptr, false, true));
  EXPECT_EQ(
      target.events,
      (std::vector<WEventID>{DragEnterEvent, DragOverEvent, DragDropEvent}));
  EXPECT_EQ(target.EffectAt(DragDropEvent), 2u);
  EXPECT_EQ(target.texts.back(), "FILE");
  EXPECT_EQ(source.events,
            (std::vector<WEventID>{DragStartEvent, DragEndEvent}));
  EXPECT_EQ(TextOf(target), "dragged");
}

TEST(DragDrop, FillDragEventDataGivesTheWindowText) {
  WWindow window;
  ASSERT_TRUE(
      window.Create(nullptr, Rect(10, 10, 60, 40), "some text", WS_POPUP, 0));
  WDragEventData record;
  ASSERT_TRUE(window.FillDragEventData(record));
  ASSERT_EQ(record.strings.GetCount(), 1);
  EXPECT_STREQ(record.strings[0].GetAnsiText(), "some text");
}

namespace {

// A start-drag message that the library's filter did not make starts nothing.
class Guarded : public TagWindow {
public:
  WBool SeenPrivate(WWindow *, WMessageEventData *e) {
    privateCodes.push_back(static_cast<WULong>(e->message.wParam));
    return false;
  }
  std::vector<WULong> privateCodes;
};

HWND HandleFromCommandLine() {
  const char *at = strstr(GetCommandLineA(), "--vx-window=");
  return at ? reinterpret_cast<HWND>(strtoul(at + 12, nullptr, 16)) : nullptr;
}

} // namespace

VXTEST_CHILD(PostStartDragMessage) {
  HWND window = HandleFromCommandLine();
  if (!window || !IsWindow(window))
    return 2;
  return PostMessageA(window, RegisterWindowMessageA("VexmolPrivateMessage"), 3,
                      1)
             ? 0
             : 1;
}

TEST(DragDrop, APostedStartDragMessageIsRefused) {
  Guarded window;
  ASSERT_TRUE(
      window.Create(nullptr, Rect(30, 30, 80, 60), "w", WS_POPUP | WS_VISIBLE, 0));
  window.Tags("ABCD", "ABCD");
  window.Record();
  window.SetEventHandler(PrivateMessageEvent, &window,
                         W_EVENT_HANDLER(&Guarded::SeenPrivate));

  // From this process, outside the filter.
  ASSERT_TRUE(PostMessageA(window.GetHandle(), PrivateMessage(), 3, 1));
  ASSERT_TRUE(
      LibraryPumpUntil([&] { return window.privateCodes.size() == 1; }));
  // From another process.
  char args[64];
  snprintf(args, sizeof(args), "--vx-window=%lx",
           static_cast<unsigned long>(
               reinterpret_cast<ULONG_PTR>(window.GetHandle())));
  ASSERT_EQ(vxtest::RunChild("PostStartDragMessage", 30000, args), 0u);
  ASSERT_TRUE(
      LibraryPumpUntil([&] { return window.privateCodes.size() == 2; }));

  EXPECT_EQ(window.privateCodes, (std::vector<WULong>{3, 3}));
  EXPECT_EQ(window.Count(DragStartEvent), 0); // no drag was started
  EXPECT_EQ(GetCapture(), nullptr);
}
