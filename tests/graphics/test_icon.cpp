/*
 * Checks how WIcon obtains, shares and releases icon handles, by comparing them with the system's
 * own and by drawing icons on a 32 by 32 surface and reading pixels back. The test images are
 * built in memory, then used directly or written to a temporary folder as an icon file or a
 * resource library. Ownership is tested by keeping the raw handle after the values holding it have
 * ended and asking IsValidHandle whether the icon still exists. Draw fills the surface with grey,
 * a colour the test icons do not use, so a grey pixel means the icon is transparent there.
 */
#include <gtest/gtest.h>
#include <vexmol/wbitmap.hpp>
#include <vexmol/wicon.hpp>
#include <vexmol/wmodule.hpp>
#include <vexmol/wresid.hpp>

#include "test_bitmap_util.hpp"
#include "vxrect.hpp"

namespace {

const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

using vxtest::Point;

// Draws the icon at its own size on a grey surface.
void Draw(gfx::Surface& surface, HICON icon) {
  surface.Fill(kGrey);
  // The zero width and height select the icon's actual size because DI_DEFAULTSIZE is absent; with
  // that flag they would mean the system's default icon size.
  DrawIconEx(surface.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

// GetIconInfo creates new bitmaps for hbmColor and hbmMask, and they pass to the caller, who must
// delete them. If the query fails, the zeroed record comes back with null bitmaps.
ICONINFO Info(HICON icon) {
  ICONINFO info = {};
  GetIconInfo(icon, &info);
  return info;
}

// A monochrome icon has no colour bitmap, so it answers 0. A failed query answers 0 too, so check
// that the handle is not null before relying on that number.
int ColorBits(HICON icon) {
  ICONINFO info = Info(icon);
  int bits = 0;
  if (info.hbmColor) {
    BITMAP record = {};
    GetObjectA(info.hbmColor, sizeof(record), &record);
    bits = record.bmBitsPixel;
    DeleteObject(info.hbmColor);
  }
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return bits;
}

HICON MakeIcon(COLORREF color) {
  RECT none = {0, 0, 0, 0};
  std::vector<unsigned char> image = gfx::IconImage(color, none, 0);
  // The flags do not include LR_SHARED, so the icon belongs to the caller: destroy it, or hand it
  // to a WIcon with true.
  return CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000,
                                  32, 32, 0);
}

}  // namespace

TEST(Icon, StockIconsAreSharedSystemIcons) {
  const struct {
    WStockIcon stock;
    WORD id;
  } rows[] = {{WSIApplication, 32512},
              {WSIAsterisk, 32516},
              {WSIExclamation, 32515},
              {WSIHand, 32513},
              {WSIQuestion, 32514}};
  for (const auto& row : rows) {
    WIcon icon(row.stock);
    // For a null module LoadIconA returns the system's shared icon, so equal handles show that
    // WIcon made no copy.
    EXPECT_EQ(icon.GetHandle(), LoadIconA(nullptr, MAKEINTRESOURCEA(row.id))) << row.id;
    EXPECT_NE(icon.GetHandle(), nullptr);
  }
  HICON question = nullptr;
  {
    // Four values hold the same handle through copying and assignment. All of them end with the
    // block, and the system icon must survive that.
    WIcon icon(WSIQuestion);
    WIcon a(icon), b(icon), c;
    c = b;
    question = c.GetHandle();
  }
  EXPECT_TRUE(WIcon::IsValidHandle(question, false));
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(32514)), question);
  for (int bad : {5, -1}) {
    // Starting from a valid icon makes the null handle below meaningful: a failed Create drops the
    // icon held before.
    WIcon icon(WSIHand);
    EXPECT_FALSE(icon.Create(static_cast<WStockIcon>(bad)));
    EXPECT_EQ(icon.GetHandle(), nullptr);
  }
  EXPECT_EQ(WIcon::GetNullIcon().GetHandle(), nullptr);
  EXPECT_STREQ(WIcon::GetNullIcon().GetClassNameA(), "WIcon");
}

TEST(Icon, HandlesAreDestroyedOnlyWhenGiven) {
  HICON kept = MakeIcon(kRed);
  ASSERT_NE(kept, nullptr);
  { WIcon a(kept, false), b(a); }
  EXPECT_TRUE(WIcon::IsValidHandle(kept, false));
  {
    WIcon a(kept, true), b(a);
    // Clear gives up the share of a alone. The icon lives on because b still holds it, and goes
    // when b ends with the block.
    a.Clear();
    EXPECT_TRUE(WIcon::IsValidHandle(kept, false));
  }
  EXPECT_FALSE(WIcon::IsValidHandle(kept, true));
  // The second argument decides whether a null handle counts as valid.
  EXPECT_TRUE(WIcon::IsValidHandle(nullptr, true));
  EXPECT_FALSE(WIcon::IsValidHandle(nullptr, false));
  WIcon self(MakeIcon(kBlue), true);
  HICON handle = self.GetHandle();
  // This value is the sole owner, so releasing the old handle before taking the new one would
  // destroy the very icon being assigned.
  EXPECT_TRUE(self.Create(self));
  EXPECT_EQ(self.GetHandle(), handle);
}

TEST(Icon, IconFiles) {
  vxtest::TempFolder folder;
  RECT box = {8, 8, 16, 16};
  RECT opaque = {0, 0, 24, 32};  // the right 8 columns are transparent
  std::string path = folder.File("box.ico");
  ASSERT_TRUE(gfx::SaveBytes(path, gfx::IconFile(gfx::IconImage(kBlue, box, kRed, opaque), false)));
  gfx::Surface surface(32, 32);

  WIcon icon(path.c_str(), false);
  ASSERT_NE(icon.GetHandle(), nullptr);
  Draw(surface, icon.GetHandle());
  // (2, 2) lies outside the box and (12, 12) inside it; x = 28 is past the opaque width of 24, so
  // the grey shows through.
  EXPECT_EQ(surface.At(2, 2), kBlue);
  EXPECT_EQ(surface.At(12, 12), kRed);
  EXPECT_EQ(surface.At(28, 12), kGrey);
  HICON owned = icon.GetHandle();
  icon.Clear();
  EXPECT_FALSE(WIcon::IsValidHandle(owned, true));

  // Wine ignores LR_MONOCHROME when it loads from a file: the icon keeps its colours.
  WIcon mono(path.c_str(), true);
  ASSERT_NE(mono.GetHandle(), nullptr);
  Draw(surface, mono.GetHandle());
  EXPECT_EQ(surface.At(12, 12), kRed);
  EXPECT_EQ(surface.At(28, 12), kGrey);

  WIcon missing(folder.File("absent.ico").c_str(), false);
  EXPECT_EQ(missing.GetHandle(), nullptr);
  // The cast selects the path constructor; a bare nullptr would fit the one taking an HICON as
  // well.
  WIcon noName(static_cast<const char*>(nullptr), false);
  EXPECT_EQ(noName.GetHandle(), nullptr);
}

TEST(Icon, IconsOfExecutablesAndModules) {
  vxtest::TempFolder folder;
  gfx::ResourceLibrary library(folder.File("icons.dll"));
  RECT none = {0, 0, 0, 0};
  const COLORREF colors[3] = {kRed, RGB(0, 255, 0), kBlue};
  // The groups get ids 1 to 3, while the file constructor below counts from 0, so index 1 finds
  // the green icon with id 2.
  for (WORD i = 0; i < 3; ++i)
    ASSERT_TRUE(library.AddIconGroup(i + 1, gfx::IconImage(colors[i], none, 0)));
  ASSERT_TRUE(library.Finish(false));
  gfx::Surface surface(32, 32);

  EXPECT_EQ(WIcon::GetIconCount(library.path().c_str()), 3u);
  EXPECT_EQ(WIcon::GetIconCount(nullptr), 0u);
  for (int index = 0; index < 3; ++index) {
    WIcon icon(library.path().c_str(), WResourceID(index));
    ASSERT_NE(icon.GetHandle(), nullptr) << index;
    Draw(surface, icon.GetHandle());
    EXPECT_EQ(surface.At(16, 16), colors[index]) << index;
  }
  WIcon beyond(library.path().c_str(), WResourceID(3));
  EXPECT_EQ(beyond.GetHandle(), nullptr);

  // A file that is neither an executable nor an icon: the extraction's answer 1 is no icon.
  std::string text = folder.File("plain.txt");
  ASSERT_TRUE(gfx::SaveBytes(text, std::vector<unsigned char>(100, 'x')));
  WIcon notIcon(text.c_str(), WResourceID(0));
  EXPECT_EQ(notIcon.GetHandle(), nullptr);

  // A resource of a module is shared: the last release leaves it to the module.
  HMODULE data = LoadLibraryExA(library.path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  WModule module;
  ASSERT_TRUE(module.Load(data));
  HICON shared = nullptr;
  {
    // With a module the number is a resource id, not a position: 2 names the green icon, where
    // index 2 in the file gave the blue one.
    WIcon icon(WResourceID(2), &module);
    ASSERT_NE(icon.GetHandle(), nullptr);
    shared = icon.GetHandle();
    Draw(surface, shared);
    EXPECT_EQ(surface.At(16, 16), RGB(0, 255, 0));
  }
  // Ask while the library is still loaded, since the icon belongs to it.
  EXPECT_TRUE(WIcon::IsValidHandle(shared, false));
  WIcon absent(WResourceID(9), &module);
  EXPECT_EQ(absent.GetHandle(), nullptr);
  WIcon fromExecutable(WResourceID(2), nullptr);  // the test program has no icons
  EXPECT_EQ(fromExecutable.GetHandle(), nullptr);
  FreeLibrary(data);
}

// Built from a bitmap, a colour icon keeps the bitmap's colours; a monochrome icon shows the
// bitmap's white pixels white and all others black.
TEST(Icon, IconsBuiltFromBitmaps) {
  int cx = GetSystemMetrics(SM_CXICON);
  // The sample points below assume an icon of 32 pixels, so another system size stops the test
  // here.
  ASSERT_EQ(cx, 32);
  RECT box = {8, 8, 24, 24};
  WBitmap colored(gfx::MakeBitmap(32, 32, kBlue, box, kRed), true);
  gfx::Surface surface(32, 32);

  WIcon color(colored, Point(0, 0), true);
  ASSERT_NE(color.GetHandle(), nullptr);
  EXPECT_GT(ColorBits(color.GetHandle()), 1);
  Draw(surface, color.GetHandle());
  EXPECT_EQ(surface.At(2, 2), kBlue);
  EXPECT_EQ(surface.At(16, 16), kRed);
  EXPECT_EQ(surface.At(31, 31), kBlue);

  // A smaller bitmap is stretched to the icon's size.
  RECT smallBox = {4, 4, 12, 12};
  // Stretching from 16 to 32 doubles the coordinates: the square from 4 to 12 lands on 8 to 24,
  // and the same sample points apply.
  WBitmap small(gfx::MakeBitmap(16, 16, kBlue, smallBox, kRed), true);
  WIcon stretched(small, Point(0, 0), true);
  Draw(surface, stretched.GetHandle());
  EXPECT_EQ(surface.At(2, 2), kBlue);
  EXPECT_EQ(surface.At(16, 16), kRed);

  WBitmap whiteAndRed(gfx::MakeBitmap(32, 32, kWhite, box, kRed), true);
  WIcon mono(whiteAndRed, Point(0, 0), false);
  ASSERT_NE(mono.GetHandle(), nullptr);
  EXPECT_EQ(ColorBits(mono.GetHandle()), 0);
  Draw(surface, mono.GetHandle());
  EXPECT_EQ(surface.At(2, 2), kWhite);
  EXPECT_EQ(surface.At(16, 16), kBlack);

  HICON owned = color.GetHandle();
  color.Clear();
  EXPECT_FALSE(WIcon::IsValidHandle(owned, true));
  WIcon none(WBitmap(), Point(0, 0), true);
  EXPECT_EQ(none.GetHandle(), nullptr);
}
