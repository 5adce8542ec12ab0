/*
 * Checks that pen and palette values share one GDI handle, that the last owner deletes it, and
 * that the GDI object carries the attributes asked for. The tests look behind the wrappers with
 * plain GDI calls, reading back records, palette entries and stock handles or the pixels of a
 * memory surface. For lifetime they keep the raw handle in a local, let the wrappers leave an
 * inner block, then ask GDI about the handle. Those inner braces therefore fix the moment of
 * deletion and must stay.
 */
#include <gtest/gtest.h>
#include <vexmol/wcolor.hpp>
#include <vexmol/wpalette.hpp>
#include <vexmol/wpen.hpp>

#include "test_bitmap_util.hpp"

namespace {
// GetObjectType answers 0 for a handle that names no GDI object, which is how a deleted one shows.
bool Alive(HGDIOBJ handle) { return GetObjectType(handle) != 0; }
}  // namespace

TEST(Pen, WidthZeroDrawsOnePixelAndTheLastCopyDeletesIt) {
  HPEN handle = nullptr;
  {
    WPen pen(WColor(200, 10, 10), 0, WPSSolid);
    handle = pen.GetHandle();
    ASSERT_NE(handle, nullptr);
    gfx::Surface surface(10, 10, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(surface.dc(), pen.GetHandle());
    MoveToEx(surface.dc(), 0, 5, nullptr);
    // LineTo leaves out its end point, so 0 to 10 covers x = 0..9, the full width of the surface.
    LineTo(surface.dc(), 10, 5);
    // GDI does not delete a pen that is still selected, and the copies below are destroyed before
    // the surface, so the old pen must go back here.
    SelectObject(surface.dc(), old);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(surface.At(x, 5), RGB(200, 10, 10)) << x;
    EXPECT_EQ(surface.At(5, 4), RGB(255, 255, 255));
    EXPECT_EQ(surface.At(5, 6), RGB(255, 255, 255));
    WPen copy(pen);
    WPen assigned;
    assigned = copy;
    pen.Clear();
    EXPECT_TRUE(Alive(handle));
    EXPECT_EQ(assigned.GetHandle(), handle);
  }
  EXPECT_FALSE(Alive(handle));
}

TEST(Pen, StylesMapToTheSystemStyles) {
  const struct {
    WPStyle style;
    UINT system;
  } rows[] = {{WPSSolid, PS_SOLID},
              {WPSDash, PS_DASH},
              {WPSDot, PS_DOT},
              {WPSDashDot, PS_DASHDOT},
              {WPSDashDotDot, PS_DASHDOTDOT}};
  for (const auto& row : rows) {
    WPen pen(WColor(WColorBlue), 1, row.style);
    LOGPEN record = {};
    // GetObjectA returns the bytes written, 0 for a null handle, so this also stops the test when
    // no pen was made.
    ASSERT_EQ(GetObjectA(pen.GetHandle(), sizeof(record), &record), (int)sizeof(record));
    EXPECT_EQ(record.lopnStyle, row.system);
    EXPECT_EQ(record.lopnColor, RGB(0, 0, 255));
    EXPECT_EQ(record.lopnWidth.x, 1);
  }
  // A style outside the table makes no pen.
  WPen odd(WColor(WColorBlue), 1, static_cast<WPStyle>(5));
  EXPECT_EQ(odd.GetHandle(), nullptr);
  EXPECT_FALSE(odd.Create(WColor(WColorBlue), 1, static_cast<WPStyle>(-1)));
}

TEST(Pen, StockPensAreNeverDeleted) {
  const struct {
    WPStockPen stock;
    int system;
    const WPen& fixed;
  } rows[] = {{WPSPWhite, WHITE_PEN, WPen::GetWhitePen()},
              {WPSPBlack, BLACK_PEN, WPen::GetBlackPen()},
              {WPSPNull, NULL_PEN, WPen::GetInvisiblePen()}};
  for (const auto& row : rows) {
    {
      WPen pen(row.stock), copy(pen);
      EXPECT_EQ(copy.GetHandle(), GetStockObject(row.system));
    }
    EXPECT_EQ(row.fixed.GetHandle(), GetStockObject(row.system));
    EXPECT_TRUE(WPen::IsValidHandle(row.fixed.GetHandle(), false));
  }
  EXPECT_EQ(WPen::GetNullPen().GetHandle(), nullptr);
  WPen pen(WColor(1, 2, 3), 2, WPSSolid);
  EXPECT_FALSE(pen.Create(static_cast<WPStockPen>(5)));
  // The failed Create has also dropped the 2-wide pen held before.
  EXPECT_EQ(pen.GetHandle(), nullptr);

  HPEN borrowed = CreatePen(PS_SOLID, 1, 0);
  { WPen a(borrowed, false); }
  EXPECT_TRUE(Alive(borrowed));
  { WPen a(borrowed, true); }
  EXPECT_FALSE(Alive(borrowed));
  // The second argument only lets null pass; a dead handle fails even with true.
  EXPECT_FALSE(WPen::IsValidHandle(borrowed, true));
  EXPECT_TRUE(WPen::IsValidHandle(nullptr, true));
  EXPECT_FALSE(WPen::IsValidHandle(nullptr, false));
}

TEST(Palette, EntriesInArrayOrder) {
  WColorArray colors;
  colors.SetCount(3);
  colors[0] = WColor(10, 20, 30);
  colors[1] = WColor(WColorRed);
  colors[2] = WColor(WColorWindow);  // read at creation
  WPalette palette(colors);
  ASSERT_NE(palette.GetHandle(), nullptr);
  PALETTEENTRY entries[4] = {};
  // Four entries are requested but three come back, so the palette has no extra one.
  ASSERT_EQ(GetPaletteEntries(palette.GetHandle(), 0, 4, entries), 3u);
  COLORREF expected[3] = {RGB(10, 20, 30), RGB(255, 0, 0), GetSysColor(COLOR_WINDOW)};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue), expected[i]) << i;
    EXPECT_EQ(entries[i].peFlags, 0);
  }
  // Squared distance to entry 1 is 25 + 25 + 25 = 75, against 57600 + 225 + 625 = 58450 to entry
  // 0.
  EXPECT_EQ(GetNearestPaletteIndex(palette.GetHandle(), RGB(250, 5, 5)), 1u);

  // Made again from the same array: a second, separate palette.
  WPalette again(colors);
  EXPECT_NE(again.GetHandle(), palette.GetHandle());

  HPALETTE handle = palette.GetHandle();
  {
    WPalette copy(palette);
    EXPECT_EQ(copy.GetHandle(), handle);
    palette.Clear();
    EXPECT_TRUE(Alive(handle));
    EXPECT_TRUE(WPalette::IsValidHandle(copy.GetHandle(), false));
  }
  EXPECT_FALSE(Alive(handle));
  EXPECT_FALSE(WPalette::IsValidHandle(handle, true));
}

TEST(Palette, EmptyArraysHandlesAndStatics) {
  WColorArray none;
  WPalette empty(none);
  EXPECT_EQ(empty.GetHandle(), nullptr);
  EXPECT_FALSE(empty.Create(none));
  EXPECT_EQ(WPalette::GetNullPalette().GetHandle(), nullptr);

  HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  { WPalette kept(stock, false); }
  EXPECT_TRUE(WPalette::IsValidHandle(stock, false));
  EXPECT_TRUE(WPalette::IsValidHandle(nullptr, true));
  EXPECT_FALSE(WPalette::IsValidHandle(nullptr, false));
  // Must directly follow the null check, before another call can change the thread's error code.
  EXPECT_EQ(GetLastError(), 0u);
  // Not a palette: the selection is refused.
  HBRUSH brush = CreateSolidBrush(0);
  // The brush is a live GDI object, so being alive is not enough: the kind must match.
  EXPECT_FALSE(WPalette::IsValidHandle(reinterpret_cast<HPALETTE>(brush), true));
  DeleteObject(brush);

  // A palette can be selected into a memory context. Realising it answers 0 entries on this
  // 32-bit display (Wine maps no palette on a true-colour screen).
  WColorArray colors(WColor(1, 2, 3));
  WPalette palette(colors);
  gfx::Surface surface(2, 2);
  HPALETTE old = SelectPalette(surface.dc(), palette.GetHandle(), FALSE);
  EXPECT_NE(old, nullptr);
  EXPECT_EQ(RealizePalette(surface.dc()), 0u);
  SelectPalette(surface.dc(), old, FALSE);
}
