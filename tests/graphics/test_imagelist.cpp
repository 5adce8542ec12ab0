// Image lists: building, drawing (pixels), copying, sharing, merging and overlays.
#include <gtest/gtest.h>

#include <vexmol/wimglist.hpp>
#include <vexmol/wresid.hpp>

#include "test_canvas_support.hpp"
#include "test_imagelist_support.hpp"

using vxgfx::kBlack;
using vxgfx::kBlue;
using vxgfx::kRed;
using vxgfx::kWhite;
using vxgfx::MemoryCanvas;
using vxgfx::Pt;

namespace {

const COLORREF kGreen = RGB(0, 255, 0);

// A screen-compatible bitmap of one colour, with an optional square of another inside.
WBitmap Solid(int width, int height, COLORREF color, COLORREF inner = CLR_NONE, int margin = 2) {
  HDC screen = GetDC(nullptr);
  // The bitmap must be made for the screen: a new memory context holds a monochrome bitmap, and
  // one made compatible with it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(color);
  RECT all = {0, 0, width, height};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  if (inner != CLR_NONE) {
    brush = CreateSolidBrush(inner);
    // FillRect leaves out the right and bottom edges. For 8 by 8 pixels and a margin of 2 the
    // square covers 2 to 5 both ways, 16 pixels in all.
    RECT in = {margin, margin, width - margin, height - margin};
    FillRect(dc, &in, brush);
    DeleteObject(brush);
  }
  // Take the bitmap out of the context before handing it on, since a bitmap can be selected into
  // one context at a time and the list has to read it.
  SelectObject(dc, old);
  DeleteDC(dc);
  // The true passes the bitmap to the returned value, which then deletes it, so callers can use
  // the result as a temporary.
  return WBitmap(bitmap, true);
}

// Whether every pixel of the square has the colour.
bool SquareIs(const MemoryCanvas& canvas, int x, int y, int size, COLORREF color) {
  // The corner at x + size, y + size is exclusive: a square of 8 must give 64 matching pixels.
  return canvas.Count([&](int, int, COLORREF c) { return c == color; }, x, y, x + size, y + size) ==
         size * size;
}

}  // namespace

TEST(ImageList, AddDeleteAndCount) {
  WImageList list(16, 16, ILC_MASK, 4, 4);
  ASSERT_NE(list.GetHandle(), nullptr);
  EXPECT_EQ(list.GetWidth(), 16);
  EXPECT_EQ(list.GetHeight(), 16);
  EXPECT_EQ(list.Add(Solid(16, 16, kRed)), 0);
  // In a mask black means opaque and white transparent, so an all black mask keeps the whole image
  // visible.
  EXPECT_EQ(list.Add(Solid(16, 16, kGreen), Solid(16, 16, kBlack)), 1);
  EXPECT_EQ(list.Add(Solid(16, 16, kBlue), WColor(WColorWhite)), 2);
  EXPECT_EQ(list.GetCount(), 3);
  // Removing an image from the middle moves the later ones down: blue, added as 2, now has index
  // 1.
  EXPECT_TRUE(list.Delete(1));
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_FALSE(list.Delete(7));
  EXPECT_TRUE(list.DeleteAll());
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(ImageList, AValueWithoutAListAnswersFalseAndZero) {
  WImageList empty;
  WImageList failed(-5, -5, ILC_COLOR32, 1, 1);  // the system refuses the size
  // A value that was given no list and one whose creation failed must behave alike, so both go
  // through the same checks.
  for (WImageList* list : {&empty, &failed}) {
    EXPECT_EQ(list->GetHandle(), nullptr);
    // Add reports failure as -1, because 0 is the index of a first image.
    EXPECT_EQ(list->Add(Solid(4, 4, kRed)), -1);
    EXPECT_EQ(list->Add(WIcon(WSIApplication)), -1);
    EXPECT_FALSE(list->Delete(0));
    EXPECT_FALSE(list->Replace(0, Solid(4, 4, kRed), WBitmap::GetNullBitmap()));
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetWidth(), 0);
    EXPECT_FALSE(list->SetWidth(8));
    EXPECT_FALSE(list->Overlay(0, 1));
    EXPECT_FALSE(list->BeginDrag(0));
    WImageInformation info;
    EXPECT_FALSE(list->ExtractImageInformation(0, &info));
    MemoryCanvas canvas(8, 8);
    EXPECT_FALSE(list->Draw(0, canvas.canvas, Pt(0, 0), ILD_NORMAL));
  }
}

TEST(ImageList, DrawsImagesIntoAMemoryCanvas) {
  WImageList list(8, 8, ILC_COLOR32, 2, 2);
  ASSERT_EQ(list.Add(Solid(8, 8, kRed)), 0);
  ASSERT_EQ(list.Add(Solid(8, 8, kBlue)), 1);
  MemoryCanvas canvas(40, 20);
  EXPECT_TRUE(list.Draw(0, canvas.canvas, Pt(4, 4), ILD_NORMAL));
  EXPECT_TRUE(list.Draw(1, canvas.canvas, Pt(20, 4), ILD_NORMAL));
  EXPECT_TRUE(SquareIs(canvas, 4, 4, 8, kRed));
  EXPECT_TRUE(SquareIs(canvas, 20, 4, 8, kBlue));
  // Of 800 pixels the two images cover 64 each, which leaves 672 white. The count also catches
  // drawing outside the two squares.
  EXPECT_EQ(canvas.CountColor(kWhite), 40 * 20 - 2 * 64);
  EXPECT_FALSE(list.Draw(-1, canvas.canvas, Pt(0, 0), ILD_NORMAL));
}

TEST(ImageList, MaskedImagesDrawTransparently) {
  // White frame, red centre; white is the mask colour.
  WImageList list(8, 8, ILC_MASK | ILC_COLOR24, 1, 1);
  // The margin of 2 leaves a red centre of 4 by 4 pixels, from 2 to 5. Adding with a colour turns
  // the white pixels into the transparent part of the mask.
  ASSERT_EQ(list.Add(Solid(8, 8, kWhite, kRed, 2), WColor(WColorWhite)), 0);
  MemoryCanvas canvas(8, 8);
  canvas.Clear(kBlue);
  EXPECT_TRUE(list.Draw(0, canvas.canvas, Pt(0, 0), ILD_TRANSPARENT));
  EXPECT_TRUE(SquareIs(canvas, 2, 2, 4, kRed));
  EXPECT_EQ(canvas.Pixel(0, 0), kBlue);
  // The frame is what remains of 64 pixels without the 16 of the centre, and there the blue canvas
  // must show.
  EXPECT_EQ(canvas.CountColor(kBlue), 64 - 16);

  // The form with colours: a background instead of the mask, drawn into part of the area.
  canvas.Clear(kWhite);
  // A size of 0 by 0 means the full size of the image. The green given as background fills the
  // pixels that the mask leaves out.
  EXPECT_TRUE(list.Draw(0, canvas.canvas, Pt(0, 0), vxgfx::Sz(0, 0), vxgfx::Rgb(kGreen),
                        WColor(WColorNone), ILD_NORMAL));
  EXPECT_EQ(canvas.Pixel(0, 0), kGreen);
  EXPECT_EQ(canvas.Pixel(3, 3), kRed);
  canvas.Clear(kBlue);
  EXPECT_TRUE(list.Draw(0, canvas.canvas, Pt(0, 0), vxgfx::Sz(0, 0), WColor(WColorNone),
                        WColor(WColorNone), ILD_NORMAL));
  EXPECT_EQ(canvas.Pixel(0, 0), kBlue);  // no background: the mask keeps the canvas
  EXPECT_EQ(canvas.Pixel(3, 3), kRed);
}

TEST(ImageList, IconsAreAddedReplacedAndExtracted) {
  WImageList list(32, 32, ILC_MASK | ILC_COLOR32, 2, 2);
  WIcon icon(WSIApplication);
  ASSERT_NE(icon.GetHandle(), nullptr);
  EXPECT_EQ(list.Add(icon), 0);
  // Adding the same icon again makes a second image; the list does not look for duplicates.
  EXPECT_EQ(list.Add(icon), 1);
  EXPECT_TRUE(list.Replace(0, icon));
  EXPECT_FALSE(list.Replace(5, icon));
  // Image 1 becomes plain red with no mask given, so the icon extracted from it below can be
  // recognised by its colour.
  EXPECT_TRUE(list.Replace(1, Solid(32, 32, kRed), WBitmap::GetNullBitmap()));
  EXPECT_EQ(list.GetCount(), 2);

  WIcon extracted = list.ExtractIconA(1, ILD_NORMAL);
  ASSERT_NE(extracted.GetHandle(), nullptr);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(extracted.GetHandle(), &info));
  // GetIconInfo hands over copies of the icon's bitmaps. Deleting them does not harm the icon,
  // which is still drawn below.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  MemoryCanvas canvas(32, 32);
  DrawIconEx(canvas.canvas.GetHandle(), 0, 0, extracted.GetHandle(), 32, 32, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(canvas.Pixel(16, 16), kRed);
}

TEST(ImageList, OverlayAcceptsOnlyMasksOneToFour) {
  WImageList list(8, 8, ILC_MASK | ILC_COLOR32, 2, 2);
  ASSERT_EQ(list.Add(Solid(8, 8, kRed), Solid(8, 8, kBlack)), 0);
  // Image 0 exists in each of these calls, so the overlay number alone decides: 0 and 5 lie just
  // outside the accepted range.
  EXPECT_FALSE(list.Overlay(0, 0));
  EXPECT_FALSE(list.Overlay(0, 5));
  EXPECT_TRUE(list.Overlay(0, 1));
  // One image may serve under several overlay numbers.
  EXPECT_TRUE(list.Overlay(0, 4));
}

TEST(ImageList, CopiesAreIndependentAndSharesAreNot) {
  // More images than the system keeps in one row of its image bitmap.
  const COLORREF colors[] = {
      kRed, kGreen, kBlue, kBlack, RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)};
  // With room for 2 images at first, adding 7 forces the list to grow while it is filled.
  WImageList original(8, 8, ILC_MASK | ILC_COLOR32, 2, 3);
  for (COLORREF c : colors) original.Add(Solid(8, 8, c), Solid(8, 8, kBlack));
  ASSERT_EQ(original.GetCount(), 7);

  // Passing true duplicates the system list with its images, while false, further down, makes both
  // values hold the same one.
  WImageList copy(original, true);
  ASSERT_NE(copy.GetHandle(), nullptr);
  EXPECT_TRUE(copy != original);
  EXPECT_EQ(copy.GetCount(), 7);
  EXPECT_EQ(copy.GetWidth(), 8);
  MemoryCanvas canvas(8, 8);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    // Clearing between images keeps the pixels of the previous one from hiding a failed draw.
    canvas.Clear(kWhite);
    EXPECT_TRUE(copy.Draw(i, canvas.canvas, Pt(0, 0), ILD_NORMAL));
    EXPECT_TRUE(SquareIs(canvas, 0, 0, 8, colors[i]));
  }
  // Deleting from the duplicate must leave the original at 7. The shared value below deletes from
  // the same list, so there the original drops to 6.
  EXPECT_TRUE(copy.Delete(0));
  EXPECT_EQ(copy.GetCount(), 6);
  EXPECT_EQ(original.GetCount(), 7);

  WImageList shared(original, false);
  EXPECT_TRUE(shared == original);
  EXPECT_TRUE(shared.Delete(0));
  EXPECT_EQ(original.GetCount(), 6);

  WImageList assigned;
  // Assignment shares the list just as copying with false does; neither duplicates images.
  assigned = original;
  EXPECT_EQ(assigned.GetHandle(), original.GetHandle());
}

TEST(ImageList, CreateFromItself) {
  WImageList list(8, 8, ILC_COLOR32, 2, 2);
  list.Add(Solid(8, 8, kRed));
  list.Add(Solid(8, 8, kBlue));
  WImageListHandle before = list.GetHandle();
  // Sharing a list with itself is refused and leaves the value as it was. Duplicating itself
  // works: the value ends up with a new handle and both images.
  EXPECT_FALSE(list.Create(list, false));
  EXPECT_EQ(list.GetHandle(), before);
  EXPECT_TRUE(list.Create(list, true));
  EXPECT_NE(list.GetHandle(), before);
  EXPECT_EQ(list.GetCount(), 2);
}

TEST(ImageList, OwnershipOfTheSystemList) {
  // Taken from a handle without autoDestroy: the list outlives the value.
  HIMAGELIST kept = imagelisttest::Create(8, 8, ILC_COLOR32, 1, 1);
  { WImageList value(kept, false); }
  // A count of 0 would also fit a list that is gone, so the proof that it survived is the
  // successful Destroy that follows.
  EXPECT_EQ(imagelisttest::Count(kept), 0);
  EXPECT_TRUE(imagelisttest::Destroy(kept));

  // Clear(false) gives the list up to the caller, also for a list the library made.
  WImageList made(8, 8, ILC_COLOR32, 1, 1);
  // One image is added so that the count of 1 below tells an intact list from an empty or
  // destroyed one.
  made.Add(Solid(8, 8, kRed));
  WImageListHandle handle = made.GetHandle();
  EXPECT_TRUE(made.Clear(false));
  EXPECT_EQ(made.GetHandle(), nullptr);
  EXPECT_EQ(imagelisttest::Count(handle), 1);
  // After Clear(false) no value owns the list any more, so it has to be destroyed here.
  EXPECT_TRUE(imagelisttest::Destroy(handle));

  // With autoDestroy the last value destroys it. Wine checks image-list handles, so a
  // second destruction answers false.
  HIMAGELIST owned = imagelisttest::Create(8, 8, ILC_COLOR32, 1, 1);
  {
    WImageList value(owned, true);
    // The copy ends first, as C++ destroys locals in reverse order. The list must survive that and
    // go when value ends.
    WImageList copy(value);
  }
  EXPECT_FALSE(imagelisttest::Destroy(owned));
}

TEST(ImageList, SizeChangesKeepTheOtherDimensionAndEmptyTheList) {
  WImageList list(16, 16, ILC_COLOR32, 2, 2);
  list.Add(Solid(16, 16, kRed));
  EXPECT_TRUE(list.SetWidth(32));
  EXPECT_EQ(list.GetWidth(), 32);
  EXPECT_EQ(list.GetHeight(), 16);
  // A change of size discards the images, so they have to be added again afterwards.
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_TRUE(list.SetHeight(24));
  EXPECT_EQ(list.GetWidth(), 32);
  EXPECT_EQ(list.GetHeight(), 24);
}

TEST(ImageList, BackgroundColour) {
  WImageList list(8, 8, ILC_MASK | ILC_COLOR32, 1, 1);
  // A new list has no background: the system answers CLR_NONE as the previous colour,
  // which the library reports as false.
  EXPECT_EQ(list.GetBackColor().GetRGB(), CLR_NONE);
  // The false does not mean that the call failed: the next line reads red back. The second call
  // answers true because the previous colour is then red, no longer CLR_NONE.
  EXPECT_FALSE(list.SetBackColor(vxgfx::Rgb(kRed)));
  EXPECT_EQ(list.GetBackColor().GetRGB(), kRed);
  EXPECT_TRUE(list.SetBackColor(WColor(WColorBlue)));
  EXPECT_EQ(list.GetBackColor().GetRGB(), WColor(WColorBlue).GetRGB());
}

TEST(ImageList, ImageInformation) {
  // Width and height differ so that swapping them in the rectangle would be noticed.
  WImageList list(8, 6, ILC_MASK | ILC_COLOR32, 2, 2);
  list.Add(Solid(8, 6, kRed), Solid(8, 6, kBlack));
  list.Add(Solid(8, 6, kBlue), Solid(8, 6, kBlack));
  EXPECT_FALSE(list.ExtractImageInformation(0, nullptr));
  WImageInformation info;
  ASSERT_TRUE(list.ExtractImageInformation(1, &info));
  EXPECT_NE(info.image.GetHandle(), nullptr);
  EXPECT_NE(info.mask.GetHandle(), nullptr);
  // The rectangle has the size of a single image, although the list holds two.
  EXPECT_EQ(info.rectangle.width, 8);
  EXPECT_EQ(info.rectangle.height, 6);
  // The bitmaps belong to the list: dropping the values leaves the list drawable.
  WBitmapHandle image = info.image.GetHandle();
  info.image.Clear();
  info.mask.Clear();
  BITMAP record = {};
  // The raw handle was saved before Clear; GetObjectA answers 0 for a bitmap that has been
  // deleted, so any other result shows it still exists.
  EXPECT_NE(GetObjectA(image, sizeof(record), &record), 0);
  MemoryCanvas canvas(8, 6);
  EXPECT_TRUE(list.Draw(1, canvas.canvas, Pt(0, 0), ILD_NORMAL));
  // The canvas is 6 pixels high, so the largest square that fits has a side of 6 and covers the
  // left 6 of its 8 columns.
  EXPECT_TRUE(SquareIs(canvas, 0, 0, 6, kBlue));
  // No such image: false, and the record is emptied.
  EXPECT_FALSE(list.ExtractImageInformation(9, &info));
  EXPECT_EQ(info.image.GetHandle(), nullptr);
}

TEST(ImageList, MergeLaysTheSecondImageOverTheFirst) {
  WImageList first(8, 8, ILC_MASK | ILC_COLOR32, 1, 1);
  WImageList second(8, 8, ILC_MASK | ILC_COLOR32, 1, 1);
  // The black mask makes the red image fully opaque, so it must show wherever the second image is
  // transparent.
  first.Add(Solid(8, 8, kRed), Solid(8, 8, kBlack));
  // Blue centre on a white frame that the mask leaves transparent.
  second.Add(Solid(8, 8, kWhite, kBlue, 2), WColor(WColorWhite));
  // The last two arguments are the offset of the second image; at 0, 0 both images cover the same
  // area.
  WImageList merged = first.Merge(first, 0, second, 0, 0, 0);
  ASSERT_NE(merged.GetHandle(), nullptr);
  EXPECT_EQ(merged.GetCount(), 1);
  MemoryCanvas canvas(8, 8);
  EXPECT_TRUE(merged.Draw(0, canvas.canvas, Pt(0, 0), ILD_NORMAL));
  // (0, 0) lies in the transparent frame of the second image, so red shows, while (4, 4) lies in
  // its blue centre.
  EXPECT_EQ(canvas.Pixel(0, 0), kRed);
  EXPECT_EQ(canvas.Pixel(4, 4), kBlue);

  WImageList none;
  EXPECT_EQ(first.Merge(first, 0, none, 0, 0, 0).GetHandle(), nullptr);
}

TEST(ImageList, LoadedFromABitmapResource) {
  // The null module means the test program itself, so the bitmap must be linked in as a resource
  // under this name. The width of 8 cuts the strip into images.
  WImageList plain(WResourceID("VXIMGSTRIP"), 8, 1, WColor(WColorNone), nullptr);
  ASSERT_NE(plain.GetHandle(), nullptr);
  EXPECT_EQ(plain.GetCount(), 3);
  EXPECT_EQ(plain.GetWidth(), 8);
  const COLORREF strip[] = {kRed, kGreen, kBlue};
  MemoryCanvas canvas(8, 8);
  for (int i = 0; i < 3; ++i) {
    canvas.Clear(kWhite);
    EXPECT_TRUE(plain.Draw(i, canvas.canvas, Pt(0, 0), ILD_NORMAL));
    EXPECT_TRUE(SquareIs(canvas, 0, 0, 8, strip[i])) << i;
  }

  // With green as mask colour the second image is all mask.
  WImageList masked(WResourceID("VXIMGSTRIP"), 8, 1, vxgfx::Rgb(kGreen), nullptr);
  ASSERT_NE(masked.GetHandle(), nullptr);
  canvas.Clear(kWhite);
  // Nothing may be drawn for the green image, so all 64 pixels stay white. The canvas is therefore
  // still clear for the red one that follows.
  EXPECT_TRUE(masked.Draw(1, canvas.canvas, Pt(0, 0), ILD_TRANSPARENT));
  EXPECT_EQ(canvas.CountColor(kWhite), 64);
  EXPECT_TRUE(masked.Draw(0, canvas.canvas, Pt(0, 0), ILD_TRANSPARENT));
  EXPECT_TRUE(SquareIs(canvas, 0, 0, 8, kRed));

  // A name that is not found gives a value without a list, which then counts 0 images.
  WImageList missing(WResourceID("VXNOSUCHBITMAP"), 8, 1, WColor(WColorNone), nullptr);
  EXPECT_EQ(missing.GetHandle(), nullptr);
  EXPECT_EQ(missing.GetCount(), 0);
}
