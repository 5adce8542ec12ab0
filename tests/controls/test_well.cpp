// Cell wells and colour wells: grid counts and selection, the palette, painted cells read back
// from a memory canvas, and selection by real mouse moves, clicks and keys.
#include <gtest/gtest.h>
#include <vexmol/wwell.hpp>

#include "../graphics/test_canvas_support.hpp"
#include "ctltest.hpp"
#include "input_support.hpp"

using ctltest::Rect;
using vxgfx::Pt;
using namespace inputtest;

namespace {

std::string Cell(const WPoint& p) {
  return "{" + std::to_string(p.x) + ", " + std::to_string(p.y) + "}";
}

COLORREF Rgb(const WColor& c) { return c.GetRGB() & 0xFFFFFF; }

}  // namespace

TEST(Well, CountsSelectionAndIdealSize) {
  WWell well(4, 2);
  ctltest::Recorder recorder;
  recorder.Listen(well, SelectEvent);
  EXPECT_TRUE(well.SetSelected(Pt(3, 1), true));
  EXPECT_EQ(Cell(well.GetSelected()), "{3, 1}");
  EXPECT_EQ(recorder.Count(SelectEvent), 1);
  EXPECT_TRUE(well.SetSelected(Pt(3, 1), true));  // no change, no event
  EXPECT_EQ(recorder.Count(SelectEvent), 1);
  EXPECT_FALSE(well.SetSelected(Pt(4, 0), true));  // outside the grid
  EXPECT_EQ(Cell(well.GetSelected()), "{3, 1}");
  EXPECT_TRUE(well.SetColumnCount(2));  // index 7 is past 2 x 2 cells
  EXPECT_EQ(Cell(well.GetSelected()), "{0, 0}");
  EXPECT_TRUE(well.SetColumnCount(0));
  EXPECT_EQ(well.GetColumnCount(), 1u);
  WWell eight(8, 1);
  EXPECT_EQ(eight.CalculateIdealWidth(16), 182u);
  EXPECT_EQ(eight.CalculateIdealHeight(10), 22u);
  EXPECT_EQ(eight.GetDialogCode(), 0x81u);
  EXPECT_EQ(eight.GetDefaultStyle(), 0x50000000u);
}

TEST(ColorWell, DefaultPaletteAndGreyRamps) {
  WColorWell well(4, 5);
  const COLORREF named[16] = {
      RGB(255, 255, 255), RGB(0, 0, 0),   RGB(192, 192, 192), RGB(128, 128, 128),
      RGB(255, 0, 0),     RGB(128, 0, 0), RGB(255, 255, 0),   RGB(128, 128, 0),
      RGB(0, 255, 0),     RGB(0, 128, 0), RGB(0, 255, 255),   RGB(0, 128, 128),
      RGB(0, 0, 255),     RGB(0, 0, 128), RGB(255, 0, 255),   RGB(128, 0, 128)};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(Rgb(well.GetColor(k)), named[k]) << k;
  const int greys[4] = {255, 191, 127, 63};
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(Rgb(well.GetColor(16 + k)), RGB(greys[k], greys[k], greys[k]));
  WColorWell four(4, 1);
  EXPECT_TRUE(four.ResetMonochromeColors(false));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Rgb(four.GetColor(k)), RGB(greys[k], greys[k], greys[k]));
  // Indexes outside the grid are refused and read as the default colour.
  EXPECT_FALSE(four.SetColor(4, WColor(WColorRed)));
  EXPECT_FALSE(four.SetColor(-1, WColor(WColorRed)));
  EXPECT_EQ(four.GetColor(9).GetColorValue(), WColorDefault);
  // A count change reloads the palette while the palette flag holds.
  EXPECT_TRUE(four.SetColor(0, WColor(WColorRed)));
  EXPECT_TRUE(four.SetRowCount(5));
  EXPECT_EQ(Rgb(four.GetColor(0)), RGB(255, 255, 255));
  EXPECT_EQ(Rgb(four.GetColor(19)), RGB(63, 63, 63));
  WColorWell empty(0, 3);
  EXPECT_EQ(empty.GetColor(0).GetColorValue(), WColorDefault);
  EXPECT_TRUE(empty.SetColumnCount(2));
  EXPECT_EQ(Rgb(empty.GetColor(5)), RGB(128, 0, 0));
}

// Frame, sunken cells, the selected cell's heavy frame and each cell's colour.
TEST(ColorWell, PaintsFrameCellsAndColours) {
  WWindow parent;
  ASSERT_TRUE(ctltest::MakeTopLevel(parent));
  WColorWell well(4, 2);
  ASSERT_TRUE(well.Create(&parent, Rect(0, 0, 106, 56), "", WS_CHILD, 0));
  ASSERT_TRUE(well.SetColor(5, WColor(WColorRed)));
  ASSERT_TRUE(well.SetSelected(Pt(2, 0), false));
  int drawn = 0;
  ctltest::Recorder recorder;
  recorder.Listen(well, DrawItemEvent, [&](WEventData* data) {
    WDrawItemEventData* item = static_cast<WDrawItemEventData*>(data);
    EXPECT_EQ(item->controlType, 109u);
    EXPECT_EQ(item->controlWindow, well.GetHandle());
    EXPECT_EQ(item->itemID, static_cast<WULong>(drawn));
    ++drawn;
    return false;  // the colour well's own handler still fills the cell
  });
  vxgfx::MemoryCanvas memory(106, 56);
  WPaintEventData paint;
  paint.canvas = &memory.canvas;
  EXPECT_TRUE(well.PaintEventHandler(&well, &paint));
  EXPECT_EQ(drawn, 8);
  // W = 100, H = 50: columns of 25, rows of 25; the paint area starts at 2.
  EXPECT_EQ(memory.Pixel(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF);
  EXPECT_EQ(memory.Pixel(105, 55), RGB(0, 0, 0));
  EXPECT_EQ(memory.Pixel(2 + 25 + 12, 2 + 25 + 12), RGB(255, 0, 0));  // cell 5
  EXPECT_EQ(memory.Pixel(2 + 12, 2 + 12), RGB(255, 255, 255));        // cell 0
  EXPECT_EQ(memory.Pixel(2 + 50 + 12, 2 + 12), RGB(192, 192, 192));   // cell 2 (selected)
  // Selected: black 1 and 3 inside, highlight 2 inside; unselected: shadow 2, black 3.
  EXPECT_EQ(memory.Pixel(2 + 50 + 1, 2 + 12), RGB(0, 0, 0));
  EXPECT_EQ(memory.Pixel(2 + 50 + 2, 2 + 12), GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF);
  EXPECT_EQ(memory.Pixel(2 + 25 + 2, 2 + 12), GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF);
  EXPECT_EQ(memory.Pixel(2 + 25 + 3, 2 + 12), RGB(0, 0, 0));
}

TEST(WellSerial, MouseAndKeysMoveTheSelectionAndClick) {
  WWindow parent;
  ASSERT_TRUE(ctltest::MakeTopLevel(parent));
  ShowWindow(parent.GetHandle(), SW_SHOW);
  SetForegroundWindow(parent.GetHandle());
  WWell well(4, 2);
  ASSERT_TRUE(well.Create(&parent, Rect(10, 10, 200, 100), ""));
  ctltest::Recorder recorder;
  recorder.Listen(well, SelectEvent);
  recorder.Listen(well, ClickEvent);
  POINT origin = {0, 0};
  ClientToScreen(well.GetHandle(), &origin);
  // Moving across three cells of the first row without a button.
  for (int column = 0; column < 3; ++column) {
    MouseAt(origin.x + column * 50 + 25, origin.y + 25, MOUSEEVENTF_MOVE);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return well.GetSelected().x == column; })) << column;
  }
  EXPECT_EQ(recorder.Count(SelectEvent), 2);
  Click(origin.x + 175, origin.y + 75);
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(ClickEvent) == 1; }));
  EXPECT_EQ(Cell(well.GetSelected()), "{3, 1}");
  ASSERT_TRUE(vxtest::PumpUntil([&] { return GetFocus() == well.GetHandle(); }));
  // Keys: Right at the last column stays; Up and Left move; Enter clicks.
  MouseAt(0, 0, MOUSEEVENTF_MOVE);  // off the well: its selection now follows the keys only
  Press(VK_RIGHT);
  Press(VK_UP);
  Press(VK_LEFT);
  Press(VK_RETURN);
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(ClickEvent) == 2; }));
  EXPECT_EQ(Cell(well.GetSelected()), "{2, 0}");
}
