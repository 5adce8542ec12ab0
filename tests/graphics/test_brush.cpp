#include <gtest/gtest.h>
#include <vexmol/wbitmap.hpp>
#include <vexmol/wbrush.hpp>
#include <vexmol/wcolor.hpp>

#include "test_bitmap_util.hpp"

namespace {

bool Alive(HGDIOBJ handle) { return GetObjectType(handle) != 0; }

// Fills a surface with the brush through the raw call and answers the surface.
void Paint(gfx::Surface& surface, const WBrush& brush) {
  RECT all = {0, 0, surface.width(), surface.height()};
  FillRect(surface.dc(), &all, brush.GetHandle());
}

}  // namespace

TEST(Brush, CopiesShareTheHandleAndTheLastOwnedReleaseDeletesIt) {
  HBRUSH handle = nullptr;
  {
    WBrush* first = new WBrush(WColor(10, 20, 30), WBPSolid);
    handle = first->GetHandle();
    ASSERT_NE(handle, nullptr);
    WBrush copy(*first);
    WBrush assigned;
    assigned = copy;
    EXPECT_EQ(copy.GetHandle(), handle);
    EXPECT_EQ(assigned.GetHandle(), handle);
    delete first;
    EXPECT_TRUE(Alive(handle));
    gfx::Surface surface(4, 4);
    Paint(surface, copy);
    EXPECT_EQ(surface.At(2, 2), RGB(10, 20, 30));
    copy.Clear();
    EXPECT_TRUE(Alive(handle));
  }
  EXPECT_FALSE(Alive(handle));

  // A handle the brush does not own outlives the last copy; an owned one does not.
  HBRUSH borrowed = CreateSolidBrush(RGB(1, 1, 1));
  HBRUSH given = CreateSolidBrush(RGB(2, 2, 2));
  {
    WBrush a(borrowed, false), b(given, true);
    WBrush a2(a), b2(b);
    EXPECT_EQ(a2.GetHandle(), borrowed);
    EXPECT_EQ(b2.GetHandle(), given);
  }
  EXPECT_TRUE(Alive(borrowed));
  EXPECT_FALSE(Alive(given));
  DeleteObject(borrowed);
}

TEST(Brush, NamedColoursComeFromTheCacheAndExplicitColoursAreNew) {
  WBrush red1(WColor(WColorRed), WBPSolid), red2(WColor(WColorRed), WBPSolid);
  EXPECT_EQ(red1.GetHandle(), red2.GetHandle());
  gfx::Surface surface(4, 4);
  Paint(surface, red1);
  EXPECT_EQ(surface.At(1, 1), RGB(255, 0, 0));

  HBRUSH explicit1 = nullptr;
  {
    WBrush a(WColor(255, 0, 0), WBPSolid), b(WColor(255, 0, 0), WBPSolid);
    explicit1 = a.GetHandle();
    EXPECT_NE(a.GetHandle(), b.GetHandle());
    EXPECT_NE(a.GetHandle(), red1.GetHandle());
  }
  EXPECT_FALSE(Alive(explicit1));

  // The four preset entries are the stock brushes; grey is the stock dark grey, not 0x808080.
  struct {
    WColorValue color;
    int stock;
  } presets[] = {{WColorBlack, BLACK_BRUSH},
                 {WColorWhite, WHITE_BRUSH},
                 {WColorGray, DKGRAY_BRUSH},
                 {WColorLightGray, LTGRAY_BRUSH}};
  for (const auto& p : presets) {
    WBrush brush(WColor(p.color), WBPSolid);
    EXPECT_EQ(brush.GetHandle(), GetStockObject(p.stock)) << p.color;
  }
  // A cached brush is never deleted by its values.
  HBRUSH cached = nullptr;
  {
    WBrush cyan(WColor(WColorCyan), WBPSolid);
    cached = cyan.GetHandle();
  }
  EXPECT_TRUE(Alive(cached));
  WBrush cyanAgain(WColor(WColorCyan), WBPSolid);
  EXPECT_EQ(cyanAgain.GetHandle(), cached);
}

TEST(Brush, SystemColoursUseTheSystemBrushes) {
  // Colour value 17 + i and the system colour index it stands for.
  const int index[] = {4,  7,  5,  8, 6, 20, 15, 16, 5,  15, 1,  0,  17,
                       10, 11, 12, 2, 3, 9,  19, 13, 14, 23, 24, 21, 22};
  for (int i = 0; i < 26; ++i) {
    WBrush brush(WColor(WColorMenu + i), WBPSolid);
    EXPECT_EQ(brush.GetHandle(), GetSysColorBrush(index[i])) << "colour " << 17 + i;
  }
}

TEST(Brush, NoColourAndHatchPatterns) {
  for (WColorValue none : {WColorDefault, WColorNone}) {
    WBrush solid(WColor(none), WBPSolid);
    EXPECT_EQ(solid.GetHandle(), GetStockObject(NULL_BRUSH));
    WBrush hatched(WColor(none), WBPCross);
    LOGBRUSH record = {};
    ASSERT_EQ(GetObjectA(hatched.GetHandle(), sizeof(record), &record), (int)sizeof(record));
    EXPECT_EQ(record.lbStyle, (UINT)BS_HATCHED);
    EXPECT_EQ(record.lbColor, RGB(255, 255, 255));
    EXPECT_EQ(record.lbHatch, (ULONG_PTR)HS_CROSS);
  }
  // Every pattern is the system hatch style of the same number.
  for (WBrushPattern pattern = WBPHorizontal; pattern <= WBPDiagonalCross; ++pattern) {
    WBrush brush(WColor(WColorBlue), pattern);
    LOGBRUSH record = {};
    GetObjectA(brush.GetHandle(), sizeof(record), &record);
    EXPECT_EQ(record.lbStyle, (UINT)BS_HATCHED);
    EXPECT_EQ(record.lbHatch, (ULONG_PTR)pattern);
    EXPECT_EQ(record.lbColor, RGB(0, 0, 255));
  }
  // A horizontal hatch paints one line in eight.
  gfx::Surface surface(8, 16, RGB(255, 255, 255));
  SetBkMode(surface.dc(), TRANSPARENT);
  SetBrushOrgEx(surface.dc(), 0, 0, nullptr);
  WBrush lines(WColor(0, 0, 0), WBPHorizontal);
  Paint(surface, lines);
  int blackRows = 0;
  for (int y = 0; y < 16; ++y)
    if (surface.At(3, y) == RGB(0, 0, 0)) ++blackRows;
  EXPECT_EQ(blackRows, 2);
}

TEST(Brush, StockBrushesAndRefusedNumbers) {
  for (int stock = WBSWhite; stock <= WBSNull; ++stock) {
    WBrush brush(static_cast<WBStockBrush>(stock));
    EXPECT_EQ(brush.GetHandle(), GetStockObject(stock)) << stock;
  }
  for (int bad : {6, -1}) {
    WBrush brush(WColor(1, 2, 3), WBPSolid);
    EXPECT_FALSE(brush.Create(static_cast<WBStockBrush>(bad)));
    EXPECT_EQ(brush.GetHandle(), nullptr);
  }
  EXPECT_EQ(WBrush::GetNullBrush().GetHandle(), nullptr);
  EXPECT_EQ(WBrush::GetWhiteBrush().GetHandle(), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(WBrush::GetBlackBrush().GetHandle(), GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(WBrush::GetInvisibleBrush().GetHandle(), GetStockObject(NULL_BRUSH));
  EXPECT_STREQ(WBrush::GetWhiteBrush().GetClassNameA(), "WBrush");
}

TEST(Brush, CreateFromItselfChangesNothing) {
  WBrush empty;
  EXPECT_TRUE(empty.Create(empty));
  EXPECT_EQ(empty.GetHandle(), nullptr);
  WBrush brush(WColor(9, 9, 9), WBPSolid);
  HBRUSH handle = brush.GetHandle();
  EXPECT_TRUE(brush.Create(brush));
  brush = brush;
  EXPECT_EQ(brush.GetHandle(), handle);
  EXPECT_TRUE(Alive(handle));
  // Sharing from an empty brush empties the value.
  EXPECT_FALSE(brush.Create(empty));
  EXPECT_FALSE(Alive(handle));
}

TEST(Brush, PatternBrushOfABitmap) {
  RECT box = {0, 0, 4, 4};
  WBitmap tile(gfx::MakeBitmap(8, 8, RGB(0, 0, 255), box, RGB(255, 255, 0)), true);
  WBrush brush(tile);
  ASSERT_NE(brush.GetHandle(), nullptr);
  gfx::Surface surface(16, 16);
  SetBrushOrgEx(surface.dc(), 0, 0, nullptr);
  Paint(surface, brush);
  EXPECT_EQ(surface.At(1, 1), RGB(255, 255, 0));
  EXPECT_EQ(surface.At(9, 9), RGB(255, 255, 0));
  EXPECT_EQ(surface.At(6, 1), RGB(0, 0, 255));
  EXPECT_EQ(surface.At(13, 14), RGB(0, 0, 255));
  // The brush holds its own copy of the pattern: owned, deleted with the last value.
  HBRUSH handle = brush.GetHandle();
  brush.Clear();
  EXPECT_FALSE(Alive(handle));
  WBrush none{WBitmap()};
  EXPECT_EQ(none.GetHandle(), nullptr);
}

// Reset discards the cache entries, but the system's colour brushes are not deleted, values
// that still hold a discarded brush keep a working handle, and the preset entries stay.
TEST(Brush, ResetSystemBrushes) {
  WBrush window(WColor(WColorWindow), WBPSolid);
  HBRUSH system = window.GetHandle();
  ASSERT_EQ(system, GetSysColorBrush(COLOR_WINDOW));
  WBrush* red = new WBrush(WColor(WColorRed), WBPSolid);
  HBRUSH oldRed = red->GetHandle();
  HBRUSH black = WBrush(WColor(WColorBlack), WBPSolid).GetHandle();

  WBrush::ResetSystemBrushes();

  // Wine keeps its system brushes even when asked to delete them, so the handle's survival
  // alone cannot show the difference; what can be seen is that the same system brush comes
  // back and every handle still paints.
  EXPECT_EQ(GetObjectType(system), (DWORD)OBJ_BRUSH);
  WBrush windowAgain(WColor(WColorWindow), WBPSolid);
  EXPECT_EQ(windowAgain.GetHandle(), GetSysColorBrush(COLOR_WINDOW));

  // The held red brush was discarded from the cache but is still alive for its value.
  EXPECT_TRUE(Alive(oldRed));
  gfx::Surface surface(4, 4);
  Paint(surface, *red);
  EXPECT_EQ(surface.At(0, 0), RGB(255, 0, 0));
  WBrush newRed(WColor(WColorRed), WBPSolid);
  EXPECT_NE(newRed.GetHandle(), oldRed);
  EXPECT_TRUE(Alive(newRed.GetHandle()));
  WBrush newRed2(WColor(WColorRed), WBPSolid);
  EXPECT_EQ(newRed2.GetHandle(), newRed.GetHandle());
  delete red;
  EXPECT_FALSE(Alive(oldRed));  // gone with its last holder

  EXPECT_EQ(WBrush(WColor(WColorBlack), WBPSolid).GetHandle(), black);
  EXPECT_EQ(black, GetStockObject(BLACK_BRUSH));
}

TEST(Brush, IsValidHandle) {
  EXPECT_TRUE(WBrush::IsValidHandle(nullptr, true));
  EXPECT_FALSE(WBrush::IsValidHandle(nullptr, false));
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  EXPECT_TRUE(WBrush::IsValidHandle(brush, false));
  EXPECT_EQ(GetLastError(), 0u);
  DeleteObject(brush);
  EXPECT_FALSE(WBrush::IsValidHandle(brush, true));
  EXPECT_TRUE(WBrush::IsValidHandle(static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)), false));
}

// The cache is filled from whichever thread asks first: threads asking at once share one
// brush per colour, and brushes held while another thread resets the cache stay alive.
TEST(Brush, ThreadsShareTheCacheAndSurviveResets) {
  const int kThreads = 6;
  HANDLE start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HBRUSH seen[kThreads][16] = {};
  LONG dead = 0;
  HANDLE threads[kThreads], filled[kThreads];
  for (int t = 0; t < kThreads; ++t) {
    HBRUSH* row = seen[t];
    LONG* deadCount = &dead;
    bool resetter = t == 0;
    HANDLE done = filled[t] = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    threads[t] = vxtest::StartThread([start, go, done, row, deadCount, resetter]() -> DWORD {
      WaitForSingleObject(start, 10000);
      for (int c = 0; c < 16; ++c) row[c] = WBrush(WColor(WColorRed + c), WBPSolid).GetHandle();
      SetEvent(done);
      WaitForSingleObject(go, 10000);
      for (int round = 0; round < 300; ++round) {
        if (resetter) {
          WBrush::ResetSystemBrushes();
          continue;
        }
        WBrush held(WColor(WColorRed + round % 16), WBPSolid);
        WBrush system(WColor(WColorMenu + round % 26), WBPSolid);
        if (!Alive(held.GetHandle()) || !Alive(system.GetHandle())) InterlockedIncrement(deadCount);
      }
      return 0;
    });
  }
  SetEvent(start);
  EXPECT_EQ(WaitForMultipleObjects(kThreads, filled, TRUE, 30000), WAIT_OBJECT_0);
  SetEvent(go);
  ASSERT_EQ(WaitForMultipleObjects(kThreads, threads, TRUE, 60000), WAIT_OBJECT_0);
  for (int t = 0; t < kThreads; ++t) {
    CloseHandle(threads[t]);
    CloseHandle(filled[t]);
  }
  CloseHandle(start);
  CloseHandle(go);
  EXPECT_EQ(dead, 0);
  // The first requests, made at once before any reset, found one brush per colour.
  for (int c = 0; c < 16; ++c)
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][c], seen[0][c]) << c;
}
