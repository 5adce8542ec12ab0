// The docked layout of a form's client area: strips of rows on each edge, rows
// that share a strip, status bars, the client window, the order of the
// docked-window list and pinned windows. Real windows; the layout is run
// directly and by the form's own resizing.
#include <gtest/gtest.h>
#include <vexmol/wdock.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wstatusbar.hpp>

#include <vector>

#include "vxrect.hpp"
#include "vxtest.hpp"

namespace {

using vxtest::Rect;
using vxtest::RectText;

#define EXPECT_RECT(expected, actual) EXPECT_EQ(RectText(expected), RectText(actual))

// A toolbar-like window of a fixed size.
class Bar : public WWindow {
public:
  Bar(WLong w, WLong h) : _w(w), _h(h) {}
  WRect CalculateSize(const WRect &proposal, WBool apply) override {
    WRect size = Rect(proposal.x, proposal.y, _w, _h);
    if (apply)
      Move(size, true);
    return size;
  }
  void SetOffset(WInt offset) { _rowOffset = offset; }
  WInt Offset() const { return _rowOffset; }
  WInt Index() const { return _dockedIndex; }

private:
  WLong _w, _h;
};

struct Fixture {
  WForm form;
  WWindow client;
  WLong cw = 0, ch = 0;
  Fixture() {
    EXPECT_TRUE(form.Create(nullptr, Rect(40, 40, 520, 420), "Dock layout",
                            WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0));
    EXPECT_TRUE(client.Create(&form, Rect(0, 0, 10, 10), nullptr,
                              WS_CHILD | WS_VISIBLE, 0));
    form.SetClientWindow(&client);
    RECT c;
    GetClientRect(form.GetHandle(), &c);
    cw = c.right;
    ch = c.bottom;
  }
  void Dock(Bar &bar, WDockPosition position, WInt index) {
    ASSERT_TRUE(
        bar.Create(&form, Rect(0, 0, 5, 5), nullptr, WS_CHILD | WS_VISIBLE, 0));
    bar.SetDockedParent(&form);
    bar.SetDockedPosition(position, index, false, nullptr, true);
  }
  WRect Layout(WBool apply = true) {
    WRect r = Rect(0, 0, cw, ch);
    form.AdjustClientRectangle(r, apply);
    return r;
  }
  std::vector<WWindow *> Strips() const {
    std::vector<WWindow *> strips;
    for (HWND c = GetWindow(form.GetHandle(), GW_CHILD); c;
         c = GetWindow(c, GW_HWNDNEXT)) {
      WWindow *w = WGetWindow(c);
      if (w && w->IsDerivedFrom(WDockFixedForm::ClassID()))
        strips.push_back(w);
    }
    return strips;
  }
};

// The strip a docked window sits in.
WWindow *StripOf(const WWindow &w) {
  return WGetWindow(GetParent(w.GetHandle()));
}

} // namespace

TEST(DockLayout, RowsOnEachEdgeTakeStripsTwoPixelsThickerThanTheirWindows) {
  Fixture f;
  Bar top0(100, 20), top1(80, 24), bottom(60, 18), left(30, 70), right(25, 50);
  f.Dock(top0, WDockTop, 0);
  f.Dock(top1, WDockTop, 1);
  f.Dock(bottom, WDockBottom, 0);
  f.Dock(left, WDockLeft, 0);
  f.Dock(right, WDockRight, 0);
  const WLong cw = f.cw, ch = f.ch;

  WRect rest = f.Layout();
  EXPECT_RECT(Rect(32, 48, cw - 59, ch - 68), rest);
  EXPECT_RECT(rest, f.client.GetRectangle(false));

  struct Case {
    Bar *bar;
    WRect strip;
    WRect place;
  } cases[] = {
      {&top0, Rect(0, 0, cw, 22), Rect(0, 2, 100, 20)},
      {&top1, Rect(0, 22, cw, 26), Rect(0, 2, 80, 24)},
      {&bottom, Rect(0, ch - 20, cw, 20), Rect(0, 2, 60, 18)},
      {&left, Rect(0, 48, 32, ch - 68), Rect(2, 0, 30, 70)},
      {&right, Rect(cw - 27, 48, 27, ch - 68), Rect(2, 0, 25, 50)},
  };
  for (const Case &c : cases) {
    WWindow *strip = StripOf(*c.bar);
    ASSERT_TRUE(strip && strip->IsDerivedFrom(WDockFixedForm::ClassID()));
    EXPECT_TRUE(IsWindowVisible(strip->GetHandle()));
    EXPECT_RECT(c.strip, strip->GetRectangle(false));
    EXPECT_RECT(c.place, c.bar->GetRectangle(false));
    EXPECT_EQ(c.bar->GetDockedPosition(),
              static_cast<WDockFixedForm *>(strip)->_position);
  }
  EXPECT_EQ(f.Strips().size(), 5u);

  // Without apply the answer is the same and nothing new is made.
  EXPECT_RECT(rest, f.Layout(false));
  EXPECT_EQ(f.Strips().size(), 5u);

  // The form's own resizing runs the same layout.
  SetWindowPos(f.form.GetHandle(), nullptr, 0, 0, 600, 460,
               SWP_NOMOVE | SWP_NOZORDER);
  RECT c;
  GetClientRect(f.form.GetHandle(), &c);
  EXPECT_RECT(Rect(32, 48, c.right - 59, c.bottom - 68),
              f.client.GetRectangle(false));
  EXPECT_RECT(Rect(0, c.bottom - 20, c.right, 20),
              StripOf(bottom)->GetRectangle(false));

  // A row that empties leaves its strip hidden; the rows further out move in.
  top0.SetDockedPosition(WDockFloating, 0, false, nullptr, true);
  f.cw = c.right;
  f.ch = c.bottom;
  rest = f.Layout();
  EXPECT_RECT(Rect(32, 26, c.right - 59, c.bottom - 46), rest);
  EXPECT_RECT(Rect(0, 0, c.right, 26), StripOf(top1)->GetRectangle(false));
  int visible = 0;
  for (WWindow *s : f.Strips())
    visible += IsWindowVisible(s->GetHandle()) ? 1 : 0;
  EXPECT_EQ(visible, 4);
}

TEST(DockLayout,
     WindowsOfOneRowShareAStripWithoutOverlapAndTheTallestSetsItsThickness) {
  Fixture f;
  Bar first(100, 20), second(60, 30);
  second.SetOffset(50);
  f.Dock(first, WDockTop, 0);
  f.Dock(second, WDockTop, 0);
  WRect rest = f.Layout();
  EXPECT_EQ(StripOf(first), StripOf(second));
  EXPECT_EQ(second.Offset(), 100); // moved to the end of the first
  EXPECT_RECT(Rect(100, 2, 60, 30), second.GetRectangle(false));
  EXPECT_RECT(Rect(0, 0, f.cw, 32), StripOf(first)->GetRectangle(false));
  EXPECT_RECT(Rect(0, 32, f.cw, f.ch - 32), rest);
  EXPECT_EQ(f.Strips().size(), 1u);

  // On the bottom edge the strip grows upwards.
  Fixture g;
  Bar low(100, 20), high(60, 30);
  high.SetOffset(120);
  g.Dock(low, WDockBottom, 0);
  g.Dock(high, WDockBottom, 0);
  rest = g.Layout();
  EXPECT_EQ(high.Offset(), 120); // no overlap, so the offset stays
  EXPECT_RECT(Rect(0, g.ch - 32, g.cw, 32), StripOf(low)->GetRectangle(false));
  EXPECT_RECT(Rect(0, 0, g.cw, g.ch - 32), rest);
}

TEST(DockLayout, StatusBarsTakeFullBandsBeforeTheRows) {
  Fixture f;
  WStatusBar status;
  ASSERT_TRUE(status.Create(&f.form, "ready"));
  status.SetDockedParent(&f.form);
  status.SetDockedPosition(WDockBottom, 0, false, nullptr, true);
  Bar bar(100, 20);
  f.Dock(bar, WDockTop, 0);
  WLong h = status.GetRectangle(false).height;
  ASSERT_GT(h, 0);
  WRect rest = f.Layout();
  EXPECT_RECT(Rect(0, f.ch - h, f.cw, h), status.GetRectangle(false));
  EXPECT_EQ(GetParent(status.GetHandle()),
            f.form.GetHandle()); // no strip for a status bar
  EXPECT_RECT(Rect(0, 22, f.cw, f.ch - 22 - h), rest);

  // The form's own status bar, not docked, is taken off the bottom as it is.
  Fixture g;
  ASSERT_TRUE(g.form.CreateStatusBar());
  WStatusBar *own = g.form.GetStatusBar();
  ASSERT_TRUE(own && own->GetHandle());
  WLong oh = own->GetRectangle(false).height;
  rest = g.Layout();
  EXPECT_RECT(Rect(0, 0, g.cw, g.ch - oh), rest);
  EXPECT_RECT(Rect(0, g.ch - oh, g.cw, oh), own->GetRectangle(false));
}

TEST(DockLayout,
     OnlyAClientWindowTakesTheWholeRectangleAndNothingLeavesItAlone) {
  Fixture f;
  WRect rest = f.Layout();
  EXPECT_RECT(Rect(0, 0, f.cw, f.ch), rest);
  EXPECT_RECT(rest, f.client.GetRectangle(false));
  EXPECT_TRUE(f.Strips().empty());

  WForm bare;
  ASSERT_TRUE(bare.Create(nullptr, Rect(10, 10, 200, 150), "bare",
                          WS_OVERLAPPEDWINDOW, 0));
  WRect r = Rect(3, 4, 50, 60);
  bare.AdjustClientRectangle(r, true);
  EXPECT_RECT(Rect(3, 4, 50, 60), r);
}

TEST(DockLayout, TheDockedListKeepsEdgeRowAndOffsetOrder) {
  Fixture f;
  Bar a(10, 10), b(10, 10), c(10, 10), d(10, 10), e(10, 10);
  f.Dock(a, WDockTop, 0);
  f.Dock(b, WDockTop, 2);
  f.Dock(c, WDockTop, 3);
  f.Dock(d, WDockLeft, 0);
  EXPECT_EQ(f.form.GetDockedWindowCount(WDockTop), 3);
  EXPECT_EQ(f.form.GetDockedWindowCount(WDockRight), 0);
  EXPECT_EQ(f.form.GetDockedWindow(0, WDockRight), nullptr);
  EXPECT_EQ(f.form.GetDockedWindow(1, WDockTop), &b);
  EXPECT_EQ(f.form.GetDockedWindow(0, WDockLeft), &d);

  // Before and after a given window.
  ASSERT_TRUE(e.Create(&f.form, Rect(0, 0, 5, 5), nullptr, WS_CHILD, 0));
  e.SetDockedParent(&f.form);
  EXPECT_EQ(e.GetDockedParent(), &f.form);
  e.SetDockedPosition(WDockTop, 2, false, &b, false); // right after b
  EXPECT_EQ(f.form.GetDockedWindow(1, WDockTop), &b);
  EXPECT_EQ(f.form.GetDockedWindow(2, WDockTop), &e);
  e.SetDockedPosition(WDockTop, 2, false, &b, true); // right before b
  EXPECT_EQ(f.form.GetDockedWindow(1, WDockTop), &e);
  EXPECT_EQ(f.form.GetDockedWindow(2, WDockTop), &b);

  // Opening a row from index 2 outward leaves rows 0 and 1.
  f.form.ShiftDockedWindows(WDockTop, 2, -1, true);
  EXPECT_EQ(a.Index(), 0);
  EXPECT_EQ(b.Index(), 3);
  EXPECT_EQ(c.Index(), 4);
  EXPECT_EQ(d.Index(), 0);
  f.form.ShiftDockedWindows(WDockTop, 3, 3, false);
  EXPECT_EQ(b.Index(), 2);
  EXPECT_EQ(c.Index(), 4);

  // A new row in the middle pushes the rows beyond it outward.
  Bar n(10, 10);
  ASSERT_TRUE(n.Create(&f.form, Rect(0, 0, 5, 5), nullptr, WS_CHILD, 0));
  n.SetDockedParent(&f.form);
  n.SetDockedPosition(WDockTop, 1, true, nullptr, true);
  EXPECT_EQ(n.Index(), 1);
  EXPECT_EQ(b.Index(), 3);
  EXPECT_EQ(f.form.GetDockedWindow(1, WDockTop), &n);

  // Leaving the form clears the docked parent.
  f.form.RemoveDockedWindow(&d);
  EXPECT_EQ(d.GetDockedParent(), nullptr);
  EXPECT_EQ(f.form.GetDockedWindowCount(WDockLeft), 0);
}

TEST(DockLayout, APinnedWindowFollowsTheFormAndKeepsItsSize) {
  Fixture f;
  WWindow pinned;
  ASSERT_TRUE(pinned.Create(nullptr, Rect(300, 300, 80, 40), "pinned",
                            WS_POPUP | WS_VISIBLE, 0));
  ASSERT_TRUE(f.form.AddPinnedWindow(&pinned));
  WRect before = pinned.GetRectangle(true);
  WRect form = f.form.GetRectangle(true);
  SetWindowPos(f.form.GetHandle(), nullptr, form.x + 10, form.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_RECT(Rect(before.x + 10, before.y, before.width, before.height),
              pinned.GetRectangle(true));
  EXPECT_TRUE(f.form.RemovePinnedWindow(&pinned));
  WForm other;
  EXPECT_FALSE(other.RemovePinnedWindow(&pinned));
}

// Adding a window that is not docked yet lists it once, at the asked place, and makes the
// form its docked parent.
TEST(DockLayout, AddingAnUndockedWindowListsItOnceAtItsPlace) {
  struct Case {
    bool before;
    int firstIndex;
  } cases[] = {{true, 0}, {false, 1}};
  for (const Case &c : cases) {
    Fixture f;
    Bar a(10, 10), b(10, 10);
    f.Dock(a, WDockTop, 0);
    ASSERT_TRUE(b.Create(&f.form, Rect(0, 0, 5, 5), nullptr, WS_CHILD, 0));
    b.SetDockedPosition(WDockTop, 0, false, nullptr, true);
    f.form.AddDockedWindow(&b, &a, c.before);
    EXPECT_EQ(b.GetDockedParent(), &f.form);
    EXPECT_EQ(f.form.GetDockedWindowCount(WDockTop), 2) << c.before;
    EXPECT_EQ(f.form.GetDockedWindow(c.firstIndex, WDockTop), &b) << c.before;
    EXPECT_EQ(f.form.GetDockedWindow(1 - c.firstIndex, WDockTop), &a) << c.before;
    // Taking it out once leaves no entry behind.
    f.form.RemoveDockedWindow(&b);
    EXPECT_EQ(f.form.GetDockedWindowCount(WDockTop), 1) << c.before;
    EXPECT_EQ(b.GetDockedParent(), nullptr);
  }
}
