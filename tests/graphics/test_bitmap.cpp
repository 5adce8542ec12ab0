/*
 * Checks WBitmap against plain GDI: the bytes Save writes, which values share or delete a handle,
 * and how bitmaps are made from files, resources, icons, canvases and stock numbers. A typical
 * test makes a raw HBITMAP, passes it to a WBitmap with true so that the value takes ownership,
 * and then looks at the result through Alive, BitsPixel, gfx::ReadPixels or the saved bytes
 * instead of relying on the library's own answers. The tests share no state, and those that write
 * files do so in a TempFolder of their own. The lifetime tests depend on the order of the Clear
 * calls and scope ends, because a handle has to outlive each holder but the last.
 */
#include <gtest/gtest.h>
#include <vexmol/warray.hpp>
#include <vexmol/wbitmap.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wcolor.hpp>
#include <vexmol/wgeometry.hpp>
#include <vexmol/wicon.hpp>
#include <vexmol/wmodule.hpp>
#include <vexmol/wresid.hpp>

#include "test_bitmap_util.hpp"
#include "vxrect.hpp"

namespace {

// GetObjectType answers 0 for a handle that no longer names a GDI object, which is how the tests
// see that a bitmap was deleted. Ask before creating further objects, since GDI may give a freed
// handle value out again.
bool Alive(HGDIOBJ handle) { return GetObjectType(handle) != 0; }

int BitsPixel(HBITMAP bitmap) {
  // Zeroed first, so a handle that GetObjectA refuses gives a depth of 0 and not a stray value.
  BITMAP record = {};
  GetObjectA(bitmap, sizeof(record), &record);
  return record.bmBitsPixel;
}

using vxtest::Point;

// A bitmap of the bit count whose pixels are a pattern of the 16 VGA colours, which every
// depth of 4 bits or more holds exactly (1 bit: black and white).
HBITMAP PatternBitmap(int width, int height, int bits) {
  static const COLORREF vga[16] = {
      RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
      RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
      RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  // With null bits the contents are undefined until SetDIBits below fills them. The caller owns
  // the returned handle; the tests here pass it to a WBitmap with true.
  HBITMAP bitmap = CreateBitmap(width, height, 1, bits, nullptr);
  std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // 7 shares no factor with 16, so 16 neighbouring pixels of a row take 16 different colours,
      // and 3 shifts the pattern from row to row. For x = 2, y = 1 this is (14 + 3) % 16 = 1,
      // RGB(128, 0, 0). Neighbours that differ make a shifted, flipped or wrongly padded row
      // visible.
      int k = (x * 7 + y * 3) % 16;
      // At 1 bit a pixel is black where x + y is divisible by 3, so row 0 is black at x = 0, 3, 6
      // and white between.
      COLORREF c = bits == 1 ? ((x + y) % 3 ? RGB(255, 255, 255) : 0) : vga[k];
      pixels[y * width + x] = gfx::ToDib(c);
    }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height means the rows run top down, which matches the y * width + x index used to
  // fill the vector. A positive one would turn the picture upside down.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  HDC dc = GetDC(nullptr);
  // GDI converts the 32-bit source to the bitmap's own depth here. The bitmap must not be selected
  // into a device context during this call.
  SetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return bitmap;
}

// An icon whose left half is red and whose right half is transparent.
HICON HalfIcon() {
  // An empty rectangle contains no point, so IconImage draws no box and its box colour of 0 goes
  // unused. The opaque rectangle covers columns 0 to 15, as PtInRect leaves out the right edge.
  RECT none = {0, 0, 0, 0};
  std::vector<unsigned char> image = gfx::IconImage(RGB(255, 0, 0), none, 0, RECT{0, 0, 16, 32});
  // TRUE asks for an icon and not a cursor, and 0x00030000 is the resource format version this
  // call expects. The caller owns the icon.
  return CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000,
                                  32, 32, 0);
}

}  // namespace

// One small bitmap, every byte of the file.
TEST(BitmapSave, FileOfATwoByTwoBitmapByteByByte) {
  vxtest::TempFolder folder;
  HBITMAP handle = gfx::MakeBitmap(2, 2, RGB(255, 0, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, handle);
  // Pixel (0, 0) keeps the red fill, so the four pixels have four different colours and a swap of
  // rows, columns or colour bytes changes the file.
  SetPixel(dc, 1, 0, RGB(0, 255, 0));
  SetPixel(dc, 0, 1, RGB(0, 0, 255));
  SetPixel(dc, 1, 1, RGB(255, 255, 255));
  // Takes the bitmap out of the context before the context goes, so that handle is free for other
  // uses when Save runs.
  SelectObject(dc, old);
  DeleteDC(dc);
  WBitmap bitmap(handle, true);
  // The bytes expected below hold only for 32 bits per pixel, so at another display depth the test
  // stops here.
  ASSERT_EQ(BitsPixel(handle), 32);  // the display's depth here
  std::string path = folder.File("small.bmp");
  ASSERT_TRUE(bitmap.Save(path.c_str()));

  std::vector<unsigned char> expected;
  auto put16 = [&](unsigned v) { gfx::Put16(expected, v); };
  auto put32 = [&](unsigned long v) { gfx::Put32(expected, v); };
  put16(0x4D42);        // "BM"
  // 14 bytes of file header, 52 of info header (40 plus three masks of 4) and 16 of pixels (2 * 2
  // * 4) make 82.
  put32(14 + 52 + 16);  // bfSize
  put16(0);             // bfReserved1
  put16(0);             // bfReserved2
  put32(14 + 52);       // bfOffBits
  put32(40);            // biSize
  put32(2);             // biWidth
  put32(2);             // biHeight
  put16(1);             // biPlanes
  put16(32);            // biBitCount
  put32(BI_BITFIELDS);  // biCompression: Wine describes 32-bit device bitmaps by masks
  put32(16);            // biSizeImage
  put32(0);             // biXPelsPerMeter
  put32(0);             // biYPelsPerMeter
  put32(0);             // biClrUsed
  put32(0);             // biClrImportant
  put32(0xFF0000);      // red mask
  put32(0x00FF00);      // green mask
  put32(0x0000FF);      // blue mask
  // Bottom row first: blue, white; then red, green (blue, green, red, unused bytes).
  const unsigned char rows[] = {0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0};
  expected.insert(expected.end(), rows, rows + sizeof(rows));

  std::vector<unsigned char> file = gfx::LoadBytes(path);
  // An assertion, because the loop below indexes expected by the length of file and would run past
  // its end if the file were longer.
  ASSERT_EQ(file.size(), expected.size());
  for (size_t i = 0; i < file.size(); ++i) EXPECT_EQ(file[i], expected[i]) << "byte " << i;
}

TEST(BitmapSave, HeaderSizeFollowsTheBitCount) {
  vxtest::TempFolder folder;
  const struct {
    int bits;
    // 54 bytes of headers plus the colour table or masks: 2, 16 or 256 entries of 4 bytes give 62,
    // 118 and 1078 for 1, 4 and 8 bits. Three masks of 4 bytes give 66 for 16 and 32 bits, and 24
    // bits needs neither, so it stays at 54.
    unsigned long offBits;
    // At 4 bits, 10 pixels take 5 bytes and are padded to 8; at 24 bits they take 30 and are
    // padded to 32.
    unsigned long rowBytes;  // 10 pixels, padded to 4 bytes
  } rows[] = {{1, 62, 4}, {4, 118, 8}, {8, 1078, 12}, {16, 66, 20}, {24, 54, 32}, {32, 66, 40}};
  for (const auto& row : rows) {
    WBitmap bitmap(PatternBitmap(10, 10, row.bits), true);
    std::string path = folder.File(("b" + std::to_string(row.bits) + ".bmp").c_str());
    ASSERT_TRUE(bitmap.Save(path.c_str())) << row.bits;
    std::vector<unsigned char> file = gfx::LoadBytes(path);
    // Get16 and Get32 do not check their range, so a short file has to stop the test before the
    // header fields are read.
    ASSERT_GE(file.size(), 54u);
    unsigned long image = row.rowBytes * 10;
    EXPECT_EQ(file.size(), row.offBits + image) << row.bits;
    // Offsets 2 and 10 lie in the 14-byte file header. Offsets 28 and 34 are fields 14 and 20 of
    // the info header that follows it.
    EXPECT_EQ(gfx::Get32(file, 2), row.offBits + image) << row.bits;  // bfSize
    EXPECT_EQ(gfx::Get32(file, 10), row.offBits) << row.bits;         // bfOffBits
    EXPECT_EQ(gfx::Get16(file, 28), (unsigned)row.bits);              // biBitCount
    EXPECT_EQ(gfx::Get32(file, 34), image) << row.bits;               // biSizeImage
  }
}

// What LoadImageA reads back is the bitmap that was saved, at every depth.
TEST(BitmapSave, LoadImageReadsTheSavedPixelsBack) {
  vxtest::TempFolder folder;
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    // An odd width, so rows need padding.
    WBitmap bitmap(PatternBitmap(37, 23, bits), true);
    std::string path = folder.File(("r" + std::to_string(bits) + ".bmp").c_str());
    ASSERT_TRUE(bitmap.Save(path.c_str())) << bits;
    // Sizes of 0 without LR_DEFAULTSIZE keep the size stored in the file. The test owns the result
    // and deletes it at the end of the round.
    HBITMAP loaded = static_cast<HBITMAP>(
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(loaded, nullptr) << bits;
    int w = 0, h = 0;
    // ReadPixels turns both bitmaps into 32-bit colours, so they can be compared even if the
    // loaded one has another depth than the saved one.
    std::vector<COLORREF> back = gfx::ReadPixels(loaded, &w, &h);
    std::vector<COLORREF> original = gfx::ReadPixels(bitmap.GetHandle());
    // The vectors hold 851 colours without saying how they divide into rows, so the size is
    // checked separately.
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(back, original) << bits;
    DeleteObject(loaded);
  }
  // A drawn screen bitmap, loaded back through the library as well.
  RECT box = {3, 4, 20, 9};
  WBitmap drawn(gfx::MakeBitmap(31, 17, RGB(12, 34, 56), box, RGB(200, 100, 50)), true);
  std::string path = folder.File("drawn.bmp");
  ASSERT_TRUE(drawn.Save(path.c_str()));
  WBitmap back(path.c_str(), false);
  ASSERT_NE(back.GetHandle(), nullptr);
  EXPECT_EQ(back.GetWidth(), 31u);
  EXPECT_EQ(back.GetHeight(), 17u);
  EXPECT_EQ(gfx::ReadPixels(back.GetHandle()), gfx::ReadPixels(drawn.GetHandle()));
  // Wine ignores LR_MONOCHROME when it loads from a file: the bitmap keeps the file's colours.
  WBitmap mono(path.c_str(), true);
  ASSERT_NE(mono.GetHandle(), nullptr);
  EXPECT_EQ(mono.GetWidth(), 31u);
}

TEST(BitmapSave, RefusalsAndReplacedFiles) {
  vxtest::TempFolder folder;
  std::string path = folder.File("none.bmp");
  WBitmap empty;
  // With no bitmap to write, Save has to fail without leaving an empty file behind, which the
  // FileExists checks confirm.
  EXPECT_FALSE(empty.Save(path.c_str()));
  EXPECT_FALSE(gfx::FileExists(path));
  WBitmap broken(static_cast<HBITMAP>(nullptr), true);
  EXPECT_FALSE(broken.Save(path.c_str()));
  EXPECT_FALSE(gfx::FileExists(path));

  WBitmap small(gfx::MakeBitmap(3, 3, RGB(1, 2, 3)), true);
  EXPECT_FALSE(small.Save(nullptr));
  // The parent folders are not created by this test, so the file cannot be opened for writing.
  EXPECT_FALSE(small.Save(folder.File("missing\\folder\\x.bmp").c_str()));

  // An existing, longer file is replaced, not overwritten in part.
  WBitmap big(gfx::MakeBitmap(64, 64, RGB(1, 2, 3)), true);
  std::string file = folder.File("again.bmp");
  ASSERT_TRUE(big.Save(file.c_str()));
  ASSERT_TRUE(small.Save(file.c_str()));
  // 66 header bytes and 36 of pixels make 102. The first file had 66 + 64 * 64 * 4 = 16450 bytes,
  // and a leftover tail would keep that length.
  EXPECT_EQ(gfx::LoadBytes(file).size(), 66u + 3 * 3 * 4);
}

TEST(Bitmap, SharingAndResizedCopies) {
  WBitmap source(gfx::MakeBitmap(16, 8, RGB(0, 0, 255)), true);
  ASSERT_EQ(source.GetWidth(), 16u);
  ASSERT_EQ(source.GetHeight(), 8u);
  // A size with a 0 in it, or one equal to the source's own, asks for no resize, so partial and
  // same share the source's handle just as copy does.
  WBitmap copy(source), partial(source, 0, 5), same(source, 16, 8);
  EXPECT_EQ(copy.GetHandle(), source.GetHandle());
  EXPECT_EQ(partial.GetHandle(), source.GetHandle());
  EXPECT_EQ(same.GetHandle(), source.GetHandle());
  WBitmap assigned;
  assigned = source;
  EXPECT_EQ(assigned.GetHandle(), source.GetHandle());

  WBitmap resized(source, 4, 2);
  EXPECT_NE(resized.GetHandle(), source.GetHandle());
  EXPECT_EQ(resized.GetWidth(), 4u);
  EXPECT_EQ(resized.GetHeight(), 2u);
  EXPECT_EQ(gfx::ReadPixels(resized.GetHandle())[0], RGB(0, 0, 255));
  EXPECT_EQ(source.GetWidth(), 16u);  // the source does not see it

  // Creating a value from itself succeeds and changes nothing, and the size asked for is ignored:
  // it stays 16 by 8.
  EXPECT_TRUE(source.Create(source, 20, 20));
  EXPECT_EQ(source.GetWidth(), 16u);
  EXPECT_EQ(source.GetHeight(), 8u);

  // A copy of a shared value may resize from its own owner's bitmap.
  EXPECT_TRUE(copy.Create(source, 5, 5));
  EXPECT_EQ(copy.GetWidth(), 5u);
  EXPECT_TRUE(Alive(source.GetHandle()));

  // The last of the sharing values deletes the bitmap it owns.
  HBITMAP handle = source.GetHandle();
  source.Clear();
  same.Clear();
  partial.Clear();
  EXPECT_TRUE(Alive(handle));
  // copy left the group when it was resized, so after the three Clear calls above assigned is the
  // last holder, and clearing it deletes the bitmap.
  assigned.Clear();
  EXPECT_FALSE(Alive(handle));
}

TEST(Bitmap, HandlesSizesAndKinds) {
  WBitmap empty;
  EXPECT_EQ(empty.GetWidth(), 0u);
  EXPECT_EQ(empty.GetHeight(), 0u);
  // A value that was default built answers true with sizes of 0, unlike the one below whose
  // resource was not found, which answers false.
  EXPECT_TRUE(empty.GetWidthHeight());
  EXPECT_EQ(WBitmap::GetNullBitmap().GetHandle(), nullptr);
  EXPECT_STREQ(empty.GetClassNameA(), "WBitmap");

  HBITMAP kept = gfx::MakeBitmap(2, 2, 0);
  { WBitmap a(kept, false), b(a); }
  // Made with false, neither a nor its copy b owned the handle, so it outlives both. The next
  // block passes true, and the end of that scope deletes it.
  EXPECT_TRUE(Alive(kept));
  { WBitmap a(kept, true); }
  EXPECT_FALSE(Alive(kept));

  HDC screen = GetDC(nullptr);
  WBitmap compatible(screen, 7, 9);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(compatible.GetWidth(), 7u);
  EXPECT_EQ(compatible.GetHeight(), 9u);
  EXPECT_EQ(BitsPixel(compatible.GetHandle()), 32);
  WBitmap raw(8, 4, 1, 1);
  EXPECT_EQ(raw.GetWidth(), 8u);
  EXPECT_EQ(BitsPixel(raw.GetHandle()), 1);

  WBitmap missing(WResourceID(4711), nullptr);
  EXPECT_EQ(missing.GetHandle(), nullptr);
  EXPECT_EQ(missing.GetWidth(), 0u);
  EXPECT_FALSE(missing.GetWidthHeight());
  WBitmap file;
  EXPECT_FALSE(file.Create("Z:\\no\\such\\file.bmp", false));
  EXPECT_EQ(file.GetWidth(), 0u);

  EXPECT_TRUE(WBitmap::IsValidHandle(nullptr, true));
  EXPECT_FALSE(WBitmap::IsValidHandle(nullptr, false));
  EXPECT_TRUE(WBitmap::IsValidHandle(raw.GetHandle(), false));
  // A successful check leaves the thread's last error at 0.
  EXPECT_EQ(GetLastError(), 0u);
  // The flag excuses only a null handle: one that is set but already deleted is refused even with
  // true.
  HBITMAP gone = CreateBitmap(1, 1, 1, 1, nullptr);
  DeleteObject(gone);
  EXPECT_FALSE(WBitmap::IsValidHandle(gone, true));
}

TEST(Bitmap, StockBitmaps) {
  // The loop treats the enumerators as consecutive numbers, so a gap between these two would be
  // tested as a stock bitmap too.
  for (int stock = WSBClose; stock <= WSBRightArrowInactive; ++stock) {
    WBitmap bitmap(static_cast<WStockBitmap>(stock));
    EXPECT_NE(bitmap.GetHandle(), nullptr) << stock;
    EXPECT_GT(bitmap.GetWidth(), 0u) << stock;
    EXPECT_GT(bitmap.GetHeight(), 0u) << stock;
  }
  for (int bad : {26, -1, 1000}) {
    WBitmap bitmap;
    EXPECT_FALSE(bitmap.Create(static_cast<WStockBitmap>(bad)));
    EXPECT_EQ(bitmap.GetHandle(), nullptr);
  }
}

// A library file is only mapped as data: this copy of the DLL has an import that cannot be
// resolved, so loading it to run fails, yet its bitmap resource is read.
TEST(Bitmap, LibraryFilesAreReadAsData) {
  vxtest::TempFolder folder;
  gfx::ResourceLibrary library(folder.File("bitmaps.dll"));
  ASSERT_TRUE(library.AddBitmap(77, 8, 6, RGB(255, 0, 0)));
  // Finish commits the resources and then renames the import in the file, so AddBitmap has to come
  // before it.
  ASSERT_TRUE(library.Finish(true));
  // Shows that the copy really cannot be loaded to run. Otherwise the reads below would prove
  // nothing about mapping it as data.
  HMODULE runnable = LoadLibraryA(library.path().c_str());
  EXPECT_EQ(runnable, nullptr);
  if (runnable) FreeLibrary(runnable);

  WBitmap bitmap(library.path().c_str(), WResourceID(77));
  ASSERT_NE(bitmap.GetHandle(), nullptr);
  EXPECT_EQ(bitmap.GetWidth(), 8u);
  EXPECT_EQ(bitmap.GetHeight(), 6u);
  EXPECT_EQ(gfx::ReadPixels(bitmap.GetHandle())[0], RGB(255, 0, 0));
  // The library is not left mapped.
  EXPECT_EQ(GetModuleHandleA("bitmaps.dll"), nullptr);

  WBitmap missing(library.path().c_str(), WResourceID(78));
  EXPECT_EQ(missing.GetHandle(), nullptr);
  WBitmap noFile(folder.File("absent.dll").c_str(), WResourceID(77));
  EXPECT_EQ(noFile.GetHandle(), nullptr);
  // The cast selects the overload that takes a file name. A null name gives an empty value, like a
  // missing file or resource id.
  WBitmap noName(static_cast<const char*>(nullptr), WResourceID(77));
  EXPECT_EQ(noName.GetHandle(), nullptr);

  // The same resource through a module object.
  HMODULE data = LoadLibraryExA(library.path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  WModule module;
  ASSERT_TRUE(module.Load(data));
  // The resource is read from the mapping behind data, which therefore has to last until this
  // value is built.
  WBitmap fromModule(WResourceID(77), &module);
  EXPECT_EQ(fromModule.GetWidth(), 8u);
  FreeLibrary(data);
}

TEST(Bitmap, MapColorReplacesOneColour) {
  RECT box = {2, 2, 6, 5};
  WBitmap bitmap(gfx::MakeBitmap(10, 8, RGB(0, 0, 255), box, RGB(255, 0, 0)), true);
  std::vector<COLORREF> before = gfx::ReadPixels(bitmap.GetHandle());
  // Mapping a colour to itself succeeds and leaves the pixels as they were.
  EXPECT_TRUE(bitmap.MapColor(WColor(WColorBlue), WColor(WColorBlue)));
  EXPECT_EQ(gfx::ReadPixels(bitmap.GetHandle()), before);

  EXPECT_TRUE(bitmap.MapColor(WColor(255, 0, 0), WColor(0, 255, 0)));
  std::vector<COLORREF> after = gfx::ReadPixels(bitmap.GetHandle());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      POINT p = {x, y};
      // PtInRect leaves out the right and bottom edges just as FillRect does, so the same box
      // serves for drawing and checking: x from 2 to 5 and y from 2 to 4, 12 pixels in total.
      COLORREF want = PtInRect(&box, p) ? RGB(0, 255, 0) : RGB(0, 0, 255);
      EXPECT_EQ(after[y * 10 + x], want) << x << "," << y;
    }
  WBitmap empty;
  EXPECT_FALSE(empty.MapColor(WColor(WColorRed), WColor(WColorBlue)));
}

TEST(Bitmap, IconsDrawnOnAColourOrACanvas) {
  WIcon icon(HalfIcon(), true);
  ASSERT_NE(icon.GetHandle(), nullptr);
  // Samples are read at y * cx + x. In a 32-pixel icon the halves meet at x = 16, so (5, 5) is in
  // the red half and (25, 5) in the transparent one.
  int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);

  // The cast chooses the colour overload over the canvas one. A null colour means a light grey
  // background, 0xC0 in each channel.
  WBitmap grey(icon, static_cast<const WColor*>(nullptr));
  ASSERT_NE(grey.GetHandle(), nullptr);
  EXPECT_EQ(grey.GetWidth(), (WUInt)cx);
  EXPECT_EQ(grey.GetHeight(), (WUInt)cy);
  std::vector<COLORREF> pixels = gfx::ReadPixels(grey.GetHandle());
  EXPECT_EQ(pixels[5 * cx + 5], RGB(255, 0, 0));
  EXPECT_EQ(pixels[5 * cx + 25], RGB(0xC0, 0xC0, 0xC0));
  WColor blue(WColorBlue);
  WBitmap onBlue(icon, &blue);
  EXPECT_EQ(gfx::ReadPixels(onBlue.GetHandle())[5 * cx + 25], RGB(0, 0, 255));

  // On a canvas: the transparent half shows the canvas at the point.
  gfx::Surface surface(64, 64);
  // x * 4 and y * 4 reach at most 252, so no two pixels have the same colour and a match proves
  // which canvas point was copied.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) SetPixel(surface.dc(), x, y, RGB(x * 4, y * 4, 7));
  WCanvas canvas(surface.dc(), false);
  WBitmap piece(icon, &canvas, Point(4, 2));
  ASSERT_NE(piece.GetHandle(), nullptr);
  std::vector<COLORREF> p = gfx::ReadPixels(piece.GetHandle());
  EXPECT_EQ(p[5 * cx + 5], RGB(255, 0, 0));
  // Pixel (25, 5) of the piece lies at (25 + 4, 5 + 2) on the canvas. Without a point, as for
  // atOrigin below, it is canvas pixel (25, 5) itself.
  EXPECT_EQ(p[5 * cx + 25], surface.At(29, 7));
  EXPECT_EQ(p[20 * cx + 30], surface.At(34, 22));
  WBitmap atOrigin(icon, &canvas);
  EXPECT_EQ(gfx::ReadPixels(atOrigin.GetHandle())[5 * cx + 25], surface.At(25, 5));

  WBitmap noCanvas(icon, static_cast<WCanvas*>(nullptr));
  EXPECT_EQ(noCanvas.GetHandle(), nullptr);
  // A canvas with no device context fails in the same way as a null canvas pointer: the value
  // stays without a bitmap.
  WCanvas unbound;
  WBitmap noContext(icon, &unbound);
  EXPECT_EQ(noContext.GetHandle(), nullptr);
}

TEST(Bitmap, ArrayElementsShareTheirBitmaps) {
  HBITMAP handle = nullptr;
  {
    WBitmap bitmap(gfx::MakeBitmap(3, 3, 0), true);
    handle = bitmap.GetHandle();
    WBitmapArray array;
    array.SetCount(2);
    EXPECT_EQ(array[1].GetHandle(), nullptr);
    array[0] = bitmap;
    WBitmapArray copy(array);
    copy[1] = bitmap;  // a private copy of the storage whose element 0 shares the bitmap
    EXPECT_EQ(copy[0].GetHandle(), handle);
    // Writing element 1 of the copy did not reach the array it was copied from.
    EXPECT_EQ(array[1].GetHandle(), nullptr);
    bitmap.Clear();
    // Drops the array's share after bitmap has dropped its own, so only the two elements of copy
    // still hold the handle.
    array = WBitmapArray();
    EXPECT_TRUE(Alive(handle));
  }
  // copy went out of scope with the block, and the last of its elements deleted the bitmap.
  EXPECT_FALSE(Alive(handle));
}
