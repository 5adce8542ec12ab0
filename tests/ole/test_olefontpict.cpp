// OLE fonts and pictures, directly and through their IDispatch.
#include <string>
#include <vexmol/wolefont.hpp>
#include <vexmol/wolepict.hpp>

#include "oletest.hpp"

namespace {

// OLE on, and the task-memory blocks of the test all returned at its end.
class OleObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter is made before OLE starts and deleted after OLE ends, so it is in place for the
    // whole life of the OLE scope.
    memory = new oletest::TaskMemoryCount();
    ole = new oletest::OleScope();
    ASSERT_TRUE(ole->ok);
  }
  void TearDown() override {
    delete ole;
    delete memory;
  }
  // Runs the work twice and measures the second run only, because the first may allocate blocks
  // that are made once and then kept. A string leaked by the work leaves the count one above
  // start, and one freed twice leaves it below. A failed ASSERT inside the lambda leaves the
  // lambda, not this method.
  template <class Work>
  void CountedSecondRun(Work work) {
    work();
    LONG start = memory->Live();
    work();
    EXPECT_EQ(memory->Live(), start) << "task-memory blocks (BSTRs) leaked or freed twice";
  }
  oletest::TaskMemoryCount* memory = nullptr;
  oletest::OleScope* ole = nullptr;
};

// A currency value is an integer scaled by 10000, so 12 points become 120000, the number the size
// tests compare with.
WCurrency Points(LONGLONG whole) {
  WCurrency c;
  c.int64 = whole * 10000;
  return c;
}

// A 40 x 20 bitmap, red on the left half and blue on the right.
HBITMAP TwoColourBitmap() {
  HDC screen = GetDC(nullptr);
  // Made compatible with the screen, not with the memory DC: a new memory DC holds a monochrome
  // bitmap, and both colours would be lost.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 40, 20);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  // FillRect leaves out the right and bottom edges, so the halves cover columns 0 to 19 and 20 to
  // 39 without overlap.
  RECT left = {0, 0, 20, 20}, right = {20, 0, 40, 20};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &left, red);
  FillRect(dc, &right, blue);
  // The bitmap has to leave the DC before it is handed out, since a bitmap can be selected into
  // only one DC at a time. The caller receives it and must see to its deletion.
  SelectObject(dc, old);
  DeleteObject(red);
  DeleteObject(blue);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bmp;
}

// Only carries the handle. Who deletes the bitmap is settled by the second argument of the
// WIPicture constructor.
WPictDesc BitmapDesc(HBITMAP bmp) {
  WPictDesc d;
  d.type = PICTYPE_BITMAP;
  d.word1 = reinterpret_cast<WULong>(bmp);
  return d;
}

}  // namespace

TEST_F(OleObjects, FontPropertiesDirectly) {
  CountedSecondRun([] {
    WOleFontDesc desc;
    desc.name = WString("DejaVu Sans");
    desc.size = Points(12);
    desc.weight = FW_BOLD;
    desc.italic = true;
    WIFont font(desc);
    WString name;
    ASSERT_TRUE(font.get_Name(name));
    EXPECT_STREQ(name.GetAnsiText(), "DejaVu Sans");
    WCurrency size;
    ASSERT_TRUE(font.get_Size(size));
    EXPECT_EQ(size.int64, 120000);
    WBool on = false;
    ASSERT_TRUE(font.get_Bold(on));
    EXPECT_TRUE(on);
    ASSERT_TRUE(font.get_Italic(on));
    EXPECT_TRUE(on);
    ASSERT_TRUE(font.put_Underline(true));
    ASSERT_TRUE(font.get_Underline(on));
    EXPECT_TRUE(on);
    ASSERT_TRUE(font.put_Name(WString("DejaVu Serif")));
    ASSERT_TRUE(font.get_Name(name));
    EXPECT_STREQ(name.GetAnsiText(), "DejaVu Serif");
    WShort weight = 0;
    ASSERT_TRUE(font.put_Weight(FW_LIGHT));
    ASSERT_TRUE(font.get_Weight(weight));
    EXPECT_EQ(weight, FW_LIGHT);
    WFontHandle h = nullptr;
    // The handle still belongs to the font object, so it is examined but not deleted.
    ASSERT_TRUE(font.get_hFont(h));
    EXPECT_EQ(GetObjectType(h), static_cast<DWORD>(OBJ_FONT));
    WTextMetricOLE tm = {};
    ASSERT_TRUE(font.QueryTextMetrics(tm));
    EXPECT_GT(tm.tmHeight, 0);
    IDispatch* probe = nullptr;
    // The text form of IDispatch's interface id. Success hands over a reference, which is released
    // below.
    EXPECT_TRUE(font.QueryInterface(WString("{00020400-0000-0000-C000-000000000046}"),
                                    reinterpret_cast<void**>(&probe)));
    probe->Release();
    // Text that does not parse as an id is answered with false, and there is then nothing to
    // release.
    EXPECT_FALSE(font.QueryInterface(WString("not an id"), reinterpret_cast<void**>(&probe)));
  });
}

TEST_F(OleObjects, FontCopiesCloneAndEquality) {
  WOleFontDesc a;
  a.name = WString("DejaVu Sans");
  a.size = Points(10);
  WIFont first(a);
  // GetIFont hands out a reference of its own, so the counts below include it. It is given back
  // shortly before the final Release.
  IFont* raw = first.GetIFont();
  ASSERT_NE(raw, nullptr);
  {
    WIFont copy(first);
    EXPECT_EQ(raw->AddRef(), 4u);  // first, copy, GetIFont, this one
    raw->Release();
    EXPECT_TRUE(copy.IsEqual(first));
  }
  // Back to three: the font wrapper, GetIFont and this AddRef. The copy shared the font and
  // returned its reference when its block ended.
  EXPECT_EQ(raw->AddRef(), 3u);
  raw->Release();

  // A wrapper around no font: its getters answer false, it equals another empty wrapper, and it
  // differs from one that has a font.
  WIFont clone(static_cast<const _wWPIFont*>(nullptr));
  WBool bold = false;
  EXPECT_FALSE(clone.get_Bold(bold));
  EXPECT_TRUE(clone.IsEqual(WIFont(static_cast<const _wWPIFont*>(nullptr))));
  EXPECT_FALSE(clone.IsEqual(first));
  // Clone fills the empty wrapper with a separate font that starts out equal, which the put_Name
  // below proves: renaming the clone leaves the first font different from it.
  ASSERT_TRUE(first.Clone(clone));
  EXPECT_TRUE(clone.IsEqual(first));
  ASSERT_TRUE(clone.put_Name(WString("DejaVu Serif")));
  EXPECT_FALSE(clone.IsEqual(first));

  // Release down to 0: the wrapper forgets its font and answers false to everything.
  raw->Release();
  // The wrapper now holds the one remaining reference, so this takes the count to 0.
  EXPECT_EQ(first.Release(), 0u);
  WString name;
  EXPECT_FALSE(first.get_Name(name));
  EXPECT_EQ(first.AddRef(), 0u);
  EXPECT_EQ(first.GetIFont(), nullptr);
}

TEST_F(OleObjects, FontThroughItsDispatch) {
  CountedSecondRun([] {
    WIFont font;
    IFont* raw = font.GetIFont();
    ASSERT_NE(raw, nullptr);
    WFontDisp disp(static_cast<const _wWPIUnknown*>(raw), true, false);
    // Wine answers the face and size it realised: installed faces and a size it keeps.
    ASSERT_TRUE(disp.SetName(WString("DejaVu Sans")));
    EXPECT_STREQ(disp.GetName().GetAnsiText(), "DejaVu Sans");
    ASSERT_TRUE(disp.SetSize(Points(12)));
    EXPECT_EQ(disp.GetSize().int64, 120000);
    // VARIANT_TRUE is -1, not 1, so the getter is compared with the constant itself.
    ASSERT_TRUE(disp.SetBold(VARIANT_TRUE));
    EXPECT_EQ(disp.GetBold(), VARIANT_TRUE);
    ASSERT_TRUE(disp.SetStrikethrough(VARIANT_TRUE));
    EXPECT_EQ(disp.GetStrikethrough(), VARIANT_TRUE);
    ASSERT_TRUE(disp.SetWeight(600));
    EXPECT_EQ(disp.GetWeight(), 600);
    ASSERT_TRUE(disp.SetCharset(ANSI_CHARSET));
    EXPECT_EQ(disp.GetCharset(), ANSI_CHARSET);
    WCurrency direct;
    // Read through the direct wrapper: it sees the size set through disp, because both stand for
    // the same font object.
    ASSERT_TRUE(font.get_Size(direct));
    EXPECT_EQ(direct.int64, 120000);

    // The font's type information has properties only (variable descriptions): the parameter
    // list road finds them there.
    WOleParmList none;
    WString name;
    ASSERT_TRUE(disp.Invoke(DISPID_FONT_NAME, WDispatchPropertyGet, VT_BSTR, &name, none))
        << disp.GetErrorInfo().errorKind;
    EXPECT_STREQ(name.GetAnsiText(), "DejaVu Sans");
    WOleParmList put;
    // A property put passes its new value as the single argument, here at position 0, and expects
    // no result, hence VT_EMPTY and the null pointer.
    put.Add(0, WVariant("DejaVu Serif"));
    ASSERT_TRUE(disp.Invoke(DISPID_FONT_NAME, WDispatchPropertyPut, VT_EMPTY, nullptr, put));
    EXPECT_STREQ(disp.GetName().GetAnsiText(), "DejaVu Serif");
  });
}

// The constructor's second argument decides ownership. With true the bitmap dies with the last
// reference to the picture, and with false it outlives the picture and the test deletes it.
TEST_F(OleObjects, BitmapPictureRendersAndOwnsItsBitmap) {
  HBITMAP bmp = TwoColourBitmap();
  {
    WIPicture picture(BitmapDesc(bmp), true);
    WShort type = 0;
    ASSERT_TRUE(picture.get_Type(type));
    EXPECT_EQ(type, PICTYPE_BITMAP);
    WUInt handle = 0;
    ASSERT_TRUE(picture.get_Handle(handle));
    EXPECT_EQ(handle, reinterpret_cast<WUInt>(bmp));
    WLong width = 0, height = 0;
    ASSERT_TRUE(picture.get_Width(width));
    ASSERT_TRUE(picture.get_Height(height));
    EXPECT_GT(width, 0);
    // The sizes are in HIMETRIC units, but the 40 to 20 proportion remains. At 96 dpi they come to
    // 1058 and 529.
    EXPECT_EQ(width, 2 * height);

    // Rendered into a memory canvas: the colours land where they belong.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Twice the bitmap's size, so the red half should fill columns 0 to 39 and the blue half 40 to
    // 79.
    HBITMAP target = CreateCompatibleBitmap(screen, 80, 40);
    HGDIOBJ old = SelectObject(dc, target);
    ReleaseDC(nullptr, screen);
    WRect bounds;
    // HIMETRIC source: y upwards, from the bottom.
    ASSERT_TRUE(picture.Render(dc, 0, 0, 80, 40, 0, height, width, -height, bounds));
    // One sample well inside each half, away from the seam at column 40 where scaling could blend
    // the colours. The mask drops the top byte, so that only the colour is compared.
    EXPECT_EQ(GetPixel(dc, 10, 20) & 0xFFFFFF, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 70, 20) & 0xFFFFFF, RGB(0, 0, 255));
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);

    // GetIPicture's reference has to be gone when disp is: the check after this block expects the
    // bitmap to be deleted, and a reference left over would keep it alive.
    WPictureDisp disp(static_cast<const _wWPIUnknown*>(picture.GetIPicture()), true, false);
    // Handles are 32-bit values: a real bitmap handle does not fit 16 bits.
    EXPECT_EQ(disp.GetHandle(), static_cast<long>(reinterpret_cast<LONG_PTR>(bmp)));
    EXPECT_EQ(disp.GetType(), PICTYPE_BITMAP);
    EXPECT_EQ(disp.GetWidth(), width);
    EXPECT_EQ(disp.GetHeight(), height);
    EXPECT_EQ(GetObjectType(bmp), static_cast<DWORD>(OBJ_BITMAP));
  }
  // The last reference went: the owned bitmap is gone.
  EXPECT_EQ(GetObjectType(bmp), 0u);

  HBITMAP kept = TwoColourBitmap();
  { WIPicture borrowed(BitmapDesc(kept), false); }
  // Still a valid bitmap after the borrowing picture is gone, so the test deletes it itself.
  EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_BITMAP));
  DeleteObject(kept);
}

TEST_F(OleObjects, PictureDispatchRenderDrawsThePicture) {
  HBITMAP bmp = TwoColourBitmap();
  WIPicture picture(BitmapDesc(bmp), true);
  WLong width = 0, height = 0;
  ASSERT_TRUE(picture.get_Width(width));
  ASSERT_TRUE(picture.get_Height(height));
  WPictureDisp disp(static_cast<const _wWPIUnknown*>(picture.GetIPicture()), true, false);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP target = CreateCompatibleBitmap(screen, 80, 40);
  HGDIOBJ old = SelectObject(dc, target);
  ReleaseDC(nullptr, screen);
  // Painted white first, so red and blue can only have come from the Render call.
  PatBlt(dc, 0, 0, 80, 40, WHITENESS);
  WRect bounds;
  ASSERT_TRUE(disp.Render(dc, 0, 0, 80, 40, 0, height, width, -height, bounds))
      << std::hex << disp.GetErrorInfo().hresult;
  EXPECT_EQ(disp.GetErrorInfo().errorKind, 0);
  EXPECT_EQ(GetPixel(dc, 10, 20) & 0xFFFFFF, RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 70, 20) & 0xFFFFFF, RGB(0, 0, 255));
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}

TEST_F(OleObjects, PictureSavedAndLoadedFromACompoundFile) {
  vxtest::TempFolder folder;
  std::string path = folder.File("picture.stg");
  // Each byte becomes one wide character, which is right for a path in ASCII.
  std::wstring widePath(path.begin(), path.end());
  HBITMAP bmp = TwoColourBitmap();
  WLong width = 0;
  {
    WIPicture picture(BitmapDesc(bmp), true);
    ASSERT_TRUE(picture.get_Width(width));
    IStorage* storage = nullptr;
    ASSERT_EQ(StgCreateDocfile(widePath.c_str(),
                               STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage),
              S_OK);
    IStream* stream = nullptr;
    // LoadPicture looks for the picture under this name, as the compound file without it shows at
    // the end of this test.
    ASSERT_EQ(storage->CreateStream(L"CONTENTS", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0,
                                    0, &stream),
              S_OK);
    // Wine's SaveAsFile refuses a picture made from a handle (STG_E_INVALIDPOINTER); its
    // persistence writes the same picture.
    WLong size = 0;
    EXPECT_FALSE(picture.SaveAsFile(stream, true, size));
    IPicture* raw = picture.GetIPicture();
    IPersistStream* persist = nullptr;
    ASSERT_EQ(raw->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
    EXPECT_EQ(persist->Save(stream, TRUE), S_OK);
    persist->Release();
    raw->Release();
    stream->Release();
    // The storage was opened exclusively, so it has to be closed before LoadPicture opens the same
    // file. It is not transacted, so no Commit is needed.
    storage->Release();
  }
  // Gives a new object that the caller deletes, or null when the file holds no picture.
  WIPicture* loaded = WIPicture::LoadPicture(WString(path.c_str()), 0, false);
  ASSERT_NE(loaded, nullptr);
  WLong loadedWidth = 0;
  WShort type = 0;
  ASSERT_TRUE(loaded->get_Width(loadedWidth));
  ASSERT_TRUE(loaded->get_Type(type));
  EXPECT_EQ(loadedWidth, width);
  EXPECT_EQ(type, PICTYPE_BITMAP);
  // A loaded picture keeps its file form and saves it.
  IStream* memoryStream = nullptr;
  // TRUE makes the stream free its memory block on its last Release.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &memoryStream), S_OK);
  WLong saved = 0;
  EXPECT_TRUE(loaded->SaveAsFile(memoryStream, true, saved));
  // More than 800 bytes, which is one byte for each of the 40 x 20 pixels.
  EXPECT_GT(saved, 40 * 20);
  memoryStream->Release();
  delete loaded;

  // A plain file and a compound file without "CONTENTS" give no picture.
  std::string plain = folder.File("plain.bmp");
  HANDLE f = CreateFileA(plain.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  // 13 bytes, without the terminator. The text begins with a bitmap file's "BM" mark, yet the file
  // is not a compound file.
  WriteFile(f, "BM not really", 13, &written, nullptr);
  CloseHandle(f);
  EXPECT_EQ(WIPicture::LoadPicture(WString(plain.c_str()), 0, false), nullptr);
  std::string empty = folder.File("empty.stg");
  std::wstring wideEmpty(empty.begin(), empty.end());
  IStorage* storage = nullptr;
  ASSERT_EQ(StgCreateDocfile(wideEmpty.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                             0, &storage),
            S_OK);
  storage->Release();
  EXPECT_EQ(WIPicture::LoadPicture(WString(empty.c_str()), 0, false), nullptr);
}

// Uses no OleObjects fixture, so no OleScope is made, and runs on a thread of its own. The
// lambda's result names the step that failed: 1 for a picture built directly, 2 for CreatePicture,
// 3 for CreateFontIndirectA.
TEST(OleObjectsOff, WithoutThePropertyLibraryNothingIsMade) {
  DWORD rc = vxtest::RunThread([] {
    WIPicture picture;
    WShort type = 0;
    if (picture.get_Type(type) || picture.AddRef() != 0 || picture.Release() != 0) return 1u;
    WIPicture* made = WIPicture::CreatePicture();
    // Without OLE the factory still returns a wrapper, only an empty one, so it has to be deleted
    // as usual.
    if (!made || made->GetIPicture() != nullptr) return 2u;
    delete made;
    WOleFontDesc desc;
    WIFont* font = WIFont::CreateFontIndirectA(desc);
    if (!font || font->GetIFont() != nullptr) return 3u;
    delete font;
    return 0u;
  });
  EXPECT_EQ(rc, 0u);
}
