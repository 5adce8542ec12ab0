// Docking by real mouse drags (SendInput) on real windows: a toolbar-like
// window dragged from the top edge to the left edge and out to floating, the
// start threshold and Esc. Uses the desktop's cursor, capture and focus, so the
// suite runs alone.
#include <gtest/gtest.h>
#include <vexmol/wdock.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wthread.hpp>

#include <functional>

#include "vxinput.hpp"
#include "vxrect.hpp"
#include "vxtest.hpp"

namespace {

using vxtest::Cursor;
using vxtest::Key;
using vxtest::LibraryPumpUntil;
using vxtest::Mouse;
using vxtest::MoveBy;
using vxtest::MoveOnto;
using vxtest::Rect;
using vxtest::RectText;

// A toolbar-like window: 200 by 24 along a top or bottom edge, 24 by 200 along
// a side.
class Bar : public WWindow {
public:
  WRect CalculateSize(const WRect &proposal, WBool apply) override {
    bool side = proposal.width == 0 && proposal.height != 0;
    WRect size = Rect(proposal.x, proposal.y, side ? 24 : 200, side ? 200 : 24);
    if (apply)
      Move(size, true);
    return size;
  }
  WBool Starting() const { return _dockStarting; }
  WDockFloatingForm *Frame() const { return _floatingForm; }
  WInt Offset() const { return _rowOffset; }
};

// Releases whatever the test still holds when it ends early.
struct InputGuard {
  ~InputGuard() {
    if (GetAsyncKeyState(VK_LBUTTON) < 0)
      Mouse(MOUSEEVENTF_LEFTUP);
    LibraryPumpUntil([] { return GetAsyncKeyState(VK_LBUTTON) >= 0; }, 2000);
  }
};

struct DockFixture {
  WForm form;
  WWindow client;
  Bar bar;
  WRect area; // the form's client area on the screen
  DockFixture() {
    EXPECT_TRUE(form.Create(nullptr, Rect(120, 80, 640, 480), "Docking",
                            WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0));
    EXPECT_TRUE(client.Create(&form, Rect(0, 0, 10, 10), nullptr,
                              WS_CHILD | WS_VISIBLE, 0));
    form.SetClientWindow(&client);
    EXPECT_TRUE(
        bar.Create(&form, Rect(0, 0, 200, 24), "Tools", WS_CHILD | WS_VISIBLE, 0));
    bar.SetDockedParent(&form);
    bar.SetDockedPosition(WDockTop, 0, false, nullptr, true);
    SetForegroundWindow(form.GetHandle());
    area = form.GetClientRectangle(true);
    Relayout();
    UpdateWindow(form.GetHandle());
  }
  void Relayout() {
    WRect r = Rect(0, 0, area.width, area.height);
    form.AdjustClientRectangle(r, true);
  }
  // Presses the left button at a point of the bar (its client coordinates).
  bool Press(LONG x, LONG y) {
    WRect b = bar.GetRectangle(true);
    if (!MoveOnto(b.x + x, b.y + y))
      return false;
    Mouse(MOUSEEVENTF_LEFTDOWN);
    return LibraryPumpUntil([&] { return GetAsyncKeyState(VK_LBUTTON) < 0; }) &&
           LibraryPumpUntil([&] { return GetCapture() != nullptr; }, 2000);
  }
  bool Release() {
    Mouse(MOUSEEVENTF_LEFTUP);
    return LibraryPumpUntil(
        [&] { return GetAsyncKeyState(VK_LBUTTON) >= 0 && !bar.GetDocking(); });
  }
  // Moves while tracking and waits until the frame has followed.
  bool Track(LONG dx, LONG dy) {
    if (!MoveBy(dx, dy))
      return false;
    POINT p = Cursor();
    return LibraryPumpUntil([&] {
      WDockFloatingForm *frame = bar.Frame();
      return frame && frame->_lastPoint.x == p.x && frame->_lastPoint.y == p.y;
    });
  }
  int VisibleStrips() const {
    int n = 0;
    for (HWND c = GetWindow(form.GetHandle(), GW_CHILD); c;
         c = GetWindow(c, GW_HWNDNEXT)) {
      WWindow *w = WGetWindow(c);
      if (w && w->IsDerivedFrom(WDockFixedForm::ClassID()) &&
          IsWindowVisible(c))
        ++n;
    }
    return n;
  }
};

} // namespace

TEST(DockDragSerial, ATopBarDraggedToTheLeftEdgeAndThenOutToFloating) {
  InputGuard guard;
  DockFixture f;
  ASSERT_EQ(RectText(Rect(0, 2, 200, 24)), RectText(f.bar.GetRectangle(false)));
  ASSERT_EQ(RectText(Rect(0, 26, f.area.width, f.area.height - 26)),
            RectText(f.client.GetRectangle(false)));

  ASSERT_TRUE(f.Press(20, 12));
  ASSERT_TRUE(LibraryPumpUntil([&] { return f.bar.Starting(); }));
  // One move of more than 3 pixels starts tracking at once: the default filter
  // leaves the move to the dock drag instead of making it the library's
  // start-drag message.
  ASSERT_TRUE(MoveBy(-6, 0));
  ASSERT_TRUE(LibraryPumpUntil([&] { return f.bar.GetDocking(); }));
  ASSERT_TRUE(f.Track(0, 100));
  WDockFloatingForm *frame = f.bar.Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->_overDockArea);
  EXPECT_EQ(frame->_targetPosition, WDockLeft);
  ASSERT_TRUE(f.Release());

  EXPECT_EQ(f.bar.GetDockedPosition(), WDockLeft);
  EXPECT_EQ(f.bar.Offset(),
            102); // the rectangle's top, relative to the client area
  WWindow *strip = WGetWindow(GetParent(f.bar.GetHandle()));
  ASSERT_TRUE(strip && strip->IsDerivedFrom(WDockFixedForm::ClassID()));
  EXPECT_EQ(RectText(Rect(0, 0, 26, f.area.height)), RectText(strip->GetRectangle(false)));
  EXPECT_EQ(RectText(Rect(2, 102, 24, 200)), RectText(f.bar.GetRectangle(false)));
  EXPECT_EQ(RectText(Rect(26, 0, f.area.width - 26, f.area.height)),
            RectText(f.client.GetRectangle(false)));
  EXPECT_EQ(f.VisibleStrips(), 1); // the top row's strip is hidden
  EXPECT_FALSE(IsWindowVisible(frame->GetHandle()));

  // Out to the middle of the form: no edge and no strip in reach, so it floats.
  ASSERT_TRUE(f.Press(12, 20));
  ASSERT_TRUE(LibraryPumpUntil([&] { return f.bar.Starting(); }));
  ASSERT_TRUE(MoveBy(8, 0));
  ASSERT_TRUE(LibraryPumpUntil([&] { return f.bar.GetDocking(); }));
  ASSERT_TRUE(f.Track(250, 40));
  EXPECT_FALSE(frame->_overDockArea);
  EXPECT_EQ(frame->_targetPosition, WDockFloating);
  ASSERT_TRUE(f.Release());

  EXPECT_EQ(f.bar.GetDockedPosition(), WDockFloating);
  EXPECT_EQ(f.bar.GetDockedParent(), &f.form);
  EXPECT_EQ(GetParent(f.bar.GetHandle()), frame->GetHandle());
  EXPECT_TRUE(IsWindowVisible(frame->GetHandle()));
  EXPECT_EQ(f.VisibleStrips(), 0);
  EXPECT_EQ(RectText(Rect(0, 0, f.area.width, f.area.height)),
            RectText(f.client.GetRectangle(false)));
  // The frame holds the bar at its floating size.
  RECT inner;
  GetClientRect(frame->GetHandle(), &inner);
  EXPECT_EQ(inner.right, 200);
  EXPECT_EQ(inner.bottom, 24);
}

// A press with Ctrl held is not tested here: under Wine a Ctrl pressed only by
// SendInput was gone again by the time the press arrived (probed: neither
// GetAsyncKeyState nor the press's MK_CONTROL showed it).
TEST(DockDragSerial, ASmallMoveAndEscLeaveTheBarWhereItWas) {
  InputGuard guard;
  DockFixture f;
  struct Case {
    const char *name;
    LONG dx;
    bool tracks;
    bool escape;
  } cases[] = {
      {"3 pixels", 3, false, false},
      {"4 pixels, then Esc", 4, true, true},
  };
  const std::string place = RectText(f.bar.GetRectangle(false));
  LONG x = 30;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WRect b = f.bar.GetRectangle(true);
    // Each press well away from the last, so that two presses never make a
    // double click.
    ASSERT_TRUE(MoveOnto(b.x + x, b.y + 12));
    x += 40;
    Mouse(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(
        LibraryPumpUntil([] { return GetAsyncKeyState(VK_LBUTTON) < 0; }));
    ASSERT_TRUE(LibraryPumpUntil([&] { return f.bar.Starting(); }));
    ASSERT_TRUE(MoveBy(c.dx, 0));
    if (c.tracks) {
      ASSERT_TRUE(LibraryPumpUntil([&] { return f.bar.GetDocking(); }));
    } else {
      LibraryPumpUntil([&] { return f.bar.GetDocking(); }, 300);
      EXPECT_FALSE(f.bar.GetDocking());
    }
    if (c.escape) {
      Key(VK_ESCAPE, true);
      Key(VK_ESCAPE, false);
      ASSERT_TRUE(LibraryPumpUntil([&] { return !f.bar.GetDocking(); }));
      EXPECT_EQ(GetCapture(), nullptr);
    }
    Mouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(
        LibraryPumpUntil([] { return GetAsyncKeyState(VK_LBUTTON) >= 0; }));
    EXPECT_EQ(f.bar.GetDockedPosition(), WDockTop);
    EXPECT_EQ(place, RectText(f.bar.GetRectangle(false)));
    EXPECT_FALSE(f.bar.GetDocking());
  }
}
