// The OLE helper routines: drawing, descriptors, conversions, registry look-ups.
#include <string>
#include <vexmol/woleembed.hpp>
#include <vexmol/woleutil.hpp>

#include "oletest.hpp"

namespace {

// A white 24-bit memory canvas.
struct Canvas {
  // A memory DC starts with a one-pixel bitmap, so the section has to be selected before anything
  // can be drawn. Its pixels begin as zero, which is black, hence the white fill. The bitmap
  // selected before is kept for the destructor.
  Canvas(int w, int h) : dc(CreateCompatibleDC(nullptr)) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
    RECT r = {0, 0, w, h};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    // GDI does not delete a bitmap while it is selected into a DC, so the first bitmap goes back
    // before the section and then the DC are deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // The point must lie on the canvas: outside it GetPixel answers CLR_INVALID, 0xFFFFFFFF, which
  // the mask turns into 0xFFFFFF, and that would read as white.
  bool White(int x, int y) const { return (GetPixel(dc, x, y) & 0xFFFFFF) == 0xFFFFFF; }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

}  // namespace

TEST(OleUtil, ObjectHandlesInvertEightSquaresAndDrawingTwiceRestores) {
  Canvas c(100, 50);
  RECT r = {0, 0, 100, 50};
  WOleDrawObjectHandles(&r, c.dc, 0x7, 5, true);
  // With a size of 5 the corner squares reach from 0 to 4 at the left and top, and on this 100 by
  // 50 canvas from 95 to 99 and from 45 to 49 at the right and bottom. The middle squares lie
  // around x = 50 and y = 25.
  const POINT inside[] = {{0, 0},  {2, 47}, {97, 2},  {99, 49},   // corners
                          {0, 24}, {49, 0}, {49, 49}, {97, 24}};  // edge middles
  for (const POINT& p : inside) EXPECT_FALSE(c.White(p.x, p.y)) << p.x << "," << p.y;
  // These points sit between the squares: (5,5) is the first pixel diagonally past the top left
  // one, and (20,0) and (0,10) lie on the edge, where a frame would show.
  const POINT outside[] = {{20, 0}, {0, 10}, {50, 25}, {99, 40}, {5, 5}};
  for (const POINT& p : outside) EXPECT_TRUE(c.White(p.x, p.y)) << p.x << "," << p.y;
  // Inverting a pixel twice gives its old colour, so a second identical call erases the handles
  // without a saved background.
  WOleDrawObjectHandles(&r, c.dc, 0x7, 5, true);
  for (const POINT& p : inside) EXPECT_TRUE(c.White(p.x, p.y)) << p.x << "," << p.y;

  // Not inverted and with a border: black squares and a frame.
  WOleDrawObjectHandles(&r, c.dc, 0x0, 5, true);
  // The point (20,0) was white in the inverted drawing; it is dark now because the frame passes
  // through it.
  EXPECT_FALSE(c.White(20, 0));
  EXPECT_FALSE(c.White(2, 2));
}

TEST(OleUtil, WhiteHandleIgnoresTheSelectedBrushAndKeepsIt) {
  Canvas c(20, 20);
  RECT all = {0, 0, 20, 20};
  // The black ground makes a white square visible, and the gray brush selected next would show up
  // in it if the routine filled with the current brush.
  FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HGDIOBJ brush = SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
  WOleDrawHandle(c.dc, 5, 5, 6, false, false);
  // A handle of size 6 at 5 covers the pixels 5 to 10, so (10,10) is its last corner and (11,11)
  // the first pixel outside.
  EXPECT_TRUE(c.White(5, 5));
  EXPECT_TRUE(c.White(10, 10));
  EXPECT_FALSE(c.White(11, 11));
  // SelectObject returns the brush it replaces. One call thus proves that the gray brush was still
  // selected and puts the canvas's own brush back.
  EXPECT_EQ(SelectObject(c.dc, brush), GetStockObject(GRAY_BRUSH));
}

TEST(OleUtil, OpenShadingMasksThePatternOntoTheRectangle) {
  Canvas c(16, 16);
  RECT r = {0, 0, 16, 16};
  int oldMode = GetBkMode(c.dc);
  WOleDrawOpenShading(&r, c.dc, 1, 1);
  // One 8 by 8 tile has 64 pixels. A count strictly between 0 and 64 shows that the pattern left
  // some pixels white and darkened others, without fixing which ones.
  int black = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) black += c.White(x, y) ? 0 : 1;
  EXPECT_GT(black, 0);
  EXPECT_LT(black, 64);
  // The routine has to hand the DC back with its background mode and text colour unchanged; black
  // is the text colour of a new DC.
  EXPECT_EQ(GetBkMode(c.dc), oldMode);
  EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
}

TEST(OleUtil, ObjectDescriptorLayout) {
  SIZEL size = {10, 20};
  POINTL point = {3, 4};
  HGLOBAL block =
      WOleMakeObjectDescriptor(CLSID_VxCalc, DVASPECT_CONTENT, size, point, 7, L"Calcs", nullptr);
  ASSERT_NE(block, nullptr);
  OBJECTDESCRIPTOR* od = static_cast<OBJECTDESCRIPTOR*>(GlobalLock(block));
  // The header takes 52 bytes, and "Calcs" with its terminator takes 6 characters of 2 bytes, 12
  // in all. The type name therefore starts at 52 and the source at 52 + 12 = 64, and the block
  // ends at 64 + 12 = 76. No source was given, so the type name is stored a second time in its
  // place, as the comparison at offset 64 shows.
  EXPECT_EQ(od->cbSize, 76u);
  EXPECT_EQ(od->dwFullUserTypeName, 52u);
  EXPECT_EQ(od->dwSrcOfCopy, 64u);
  EXPECT_TRUE(IsEqualCLSID(od->clsid, CLSID_VxCalc));
  EXPECT_EQ(od->sizel.cy, 20);
  EXPECT_EQ(od->dwStatus, 7u);
  EXPECT_STREQ(reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(od) + 64), L"Calcs");
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST(OleUtil, TextConversions) {
  std::string longText(1112, 'x');
  wchar_t* wide = nullptr;
  int length = 0;
  ASSERT_TRUE(WOleAnsiToWideAlloc(longText.c_str(), &wide, &length));
  // The reported length includes the terminator, 1112 + 1, while lstrlenW leaves it out.
  EXPECT_EQ(length, 1113);
  EXPECT_EQ(lstrlenW(wide), 1112);
  WOleFreeAlloc(wide);

  const char* accented = "na\xefve caf\xe9";
  ASSERT_TRUE(WOleAnsiToWideAlloc(accented, &wide, nullptr));
  char* back = nullptr;
  // The last argument asks for task memory here, so the result is freed with CoTaskMemFree,
  // whereas the wide text goes back through WOleFreeAlloc. The two must not be mixed up.
  ASSERT_TRUE(WOleWideToAnsiAlloc(wide, &back, nullptr, true));
  EXPECT_STREQ(back, accented);
  CoTaskMemFree(back);
  char buffer[8];
  // The text has ten letters and spaces, so with its terminator it needs 11 bytes in a single-byte
  // code page, against 8 in the buffer.
  EXPECT_FALSE(WOleWideToAnsiBuffer(wide, buffer, sizeof(buffer)));  // too short
  char big[32];
  EXPECT_TRUE(WOleWideToAnsiBuffer(wide, big, -1));
  EXPECT_STREQ(big, accented);
  // A null source is taken as an empty text and needs just the one byte for its terminator. A null
  // target, two lines down, is a failure.
  EXPECT_TRUE(WOleWideToAnsiBuffer(nullptr, big, 1));
  EXPECT_STREQ(big, "");
  EXPECT_FALSE(WOleWideToAnsiBuffer(wide, nullptr, 10));
  WOleFreeAlloc(wide);
  EXPECT_FALSE(WOleAnsiToWideAlloc("x", nullptr, nullptr));

  // WString copies are cut at 259 bytes.
  std::wstring huge(300, L'y');
  WString s;
  ASSERT_TRUE(WOleWideToWString(huge.c_str(), s));
  // Cutting 300 characters to 259 still answers true, so a caller has to compare lengths to notice
  // the loss. Only a null source fails.
  EXPECT_EQ(s.GetAnsiLength(), 259u);
  EXPECT_FALSE(WOleWideToWString(nullptr, s));

  // The filler shows whether a terminator is written: without one the copied text would read on
  // into the remaining letters.
  char narrow[8] = "zzzzzzz";
  WOleWideToNarrowCopy(L"{AB}", narrow, 8);
  EXPECT_STREQ(narrow, "{AB}");
  wchar_t widened[8];
  WOleNarrowToWideCopy("ok", widened, 8);
  EXPECT_STREQ(widened, L"ok");
}

TEST(OleUtil, HimetricConversionTurnsYDownwardsAndBack) {
  RECT r = {10, 20, 110, 70};
  // HIMETRIC units are hundredths of a millimetre, 2540 to the inch, with y growing upwards. At 96
  // dpi the left edge 10 becomes about 265 and the top 20 about -529, so the bottom ends up below
  // the top as the smaller number.
  WOleConvertHimetric(&r, nullptr, false);
  EXPECT_GT(r.left, 0);
  EXPECT_LT(r.top, 0);
  EXPECT_LT(r.bottom, r.top);
  WOleConvertHimetric(&r, nullptr, true);
  // Both conversions round to whole units, so the way there and back may be off by one pixel.
  EXPECT_NEAR(r.left, 10, 1);
  EXPECT_NEAR(r.top, 20, 1);
  EXPECT_NEAR(r.right, 110, 1);
  EXPECT_NEAR(r.bottom, 70, 1);
  // Null arguments are accepted by both helpers and have to pass without a crash.
  WOleConvertHimetric(nullptr, nullptr, true);
  WOleReleaseInterface(nullptr);
}

TEST(OleUtil, MemoryHelpers) {
  // Six bytes hold "hello" and its terminator. Movable memory has no fixed address, so it is
  // locked around every access.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
  memcpy(GlobalLock(block), "hello", 6);
  GlobalUnlock(block);
  HGLOBAL copy = WOleDuplicateGlobal(block);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(static_cast<char*>(GlobalLock(copy)), "hello");
  GlobalUnlock(copy);
  // The copy and the source are freed separately, which holds only because the duplicate is a
  // block of its own.
  GlobalFree(copy);
  GlobalFree(block);
  EXPECT_EQ(WOleDuplicateGlobal(nullptr), nullptr);
  // Of all the bits set, the left, right and middle buttons, Shift and Control remain: 1 + 2 + 16
  // + 4 + 8 = 0x1F. The extra buttons at 0x20 and 0x40 are dropped.
  EXPECT_EQ(WOleMouseKeyState(0xFFFF), 0x1Fu);
  void* p = WOleTaskAlloc(16);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(WOleTaskFree(p, nullptr), S_OK);
  FORMATETC target, source = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  EXPECT_TRUE(WOleCopyFormatEtc(&target, &source));
  EXPECT_EQ(target.cfFormat, CF_TEXT);
  EXPECT_FALSE(WOleCopyFormatEtc(nullptr, &source));
}

using oletest::CalcTest;

TEST_F(CalcTest, RegistryLookUpsOfTheServerClass) {
  char type[64];
  ULONG n = WOleGetUserType(CLSID_VxCalc, type, sizeof(type), nullptr);
  EXPECT_STREQ(type, "Vexmol test calculator");
  // The returned length leaves out the terminator: 6 + 1 + 4 + 1 + 10 = 22.
  EXPECT_EQ(n, 22u);
  EXPECT_STREQ(WOleGetClassUserType(CLSID_VxCalc).GetAnsiText(), "Vexmol test calculator");
  CLSID unknown = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
  // The two look-ups differ for a class that is not registered: this one fills the buffer with a
  // readable substitute, while WOleGetClassUserType answers an empty string that a caller can test
  // for.
  WOleGetUserType(unknown, type, sizeof(type), nullptr);
  EXPECT_STREQ(type, "Unknown Type");
  EXPECT_TRUE(WOleGetClassUserType(unknown).GetEmpty());

  WString text;
  ASSERT_TRUE(WOleStringFromCLSID(CLSID_VxCalc, text));
  EXPECT_STREQ(text.GetAnsiText(), VXCALC_CLSID_TEXT);
  ASSERT_TRUE(WOleProgIDFromCLSID(CLSID_VxCalc, text));
  EXPECT_STREQ(text.GetAnsiText(), VXCALC_PROGID);
  EXPECT_STREQ(WOleProgIDToCLSIDString(WString(VXCALC_PROGID)).GetAnsiText(), VXCALC_CLSID_TEXT);
  EXPECT_TRUE(WOleProgIDToCLSIDString(WString("No.Such.Class")).GetEmpty());
}

TEST_F(CalcTest, TypeLibraryPathIsTheRegisteredDll) {
  WString path;
  ASSERT_TRUE(FindTypeLibPath(CLSID_VxCalc, path));
  // The library is a resource of the server DLL: its path as registered, not a ".tlb".
  EXPECT_EQ(lstrcmpiA(path.GetAnsiText(), server->Path().c_str()), 0) << path.GetAnsiText();
  ITypeLib* lib = nullptr;
  // Loading through the path proves more than the comparison of names: LoadTypeLib accepts a DLL
  // that carries the library as a resource.
  ASSERT_EQ(LoadTypeLib(path.GetUnicodeText(), &lib), S_OK);
  lib->Release();
  CLSID unknown = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_FALSE(FindTypeLibPath(unknown, path));
}

namespace {

// Adds and removes a type library key that sorts before every other, as an installer (or
// another program registering its server) does while this one looks a library up.
class TypeLibChurn {
 public:
  // The process id, as twelve hex digits, keeps two test processes from working on the same key;
  // 4660 gives 000000001234. The name must be complete before the thread starts, since Run reads
  // it at once.
  TypeLibChurn() {
    wsprintfA(_key, "TypeLib\\{00000000-0000-0000-0000-%012lX}", GetCurrentProcessId());
    _thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  // The thread works on this object's members, so it is told to stop and waited for before they go
  // away. The key is deleted last, when the thread no longer creates it.
  ~TypeLibChurn() {
    InterlockedExchange(&_stop, 1);
    WaitForSingleObject(_thread, 10000);
    CloseHandle(_thread);
    RegDeleteTreeA(HKEY_CLASSES_ROOT, _key);
  }
  LONG Rounds() const { return _rounds; }

 private:
  // CreateThread takes a plain function, so the object arrives through the parameter. One round
  // creates the key and deletes it again, which makes the list of libraries grow and shrink
  // continually.
  static DWORD WINAPI Run(LPVOID p) {
    TypeLibChurn* self = static_cast<TypeLibChurn*>(p);
    while (!self->_stop) {
      HKEY h = nullptr;
      if (RegCreateKeyA(HKEY_CLASSES_ROOT, self->_key, &h) == ERROR_SUCCESS) RegCloseKey(h);
      RegDeleteKeyA(HKEY_CLASSES_ROOT, self->_key);
      InterlockedIncrement(&self->_rounds);
    }
    return 0;
  }
  char _key[80];
  HANDLE _thread;
  // Both counters are shared between the two threads: the destructor writes _stop for Run to read,
  // and Run raises _rounds for the test to read.
  volatile LONG _stop = 0;
  volatile LONG _rounds = 0;
};

}  // namespace

TEST_F(CalcTest, TypeLibraryIsFoundWhileOtherLibrariesAreRegisteredAndRemoved) {
  // The wait that follows lets ten rounds pass, so the registry is already changing when the first
  // look-up begins.
  TypeLibChurn churn;
  while (churn.Rounds() < 10) Sleep(1);
  int missed = 0, unloaded = 0;
  // Where subkeys are walked by index, a key added or removed in front moves the later ones by one
  // place, and a walk under way can pass over the one it wants. Whether a change falls into a walk
  // is chance, hence the thousand tries.
  for (int i = 0; i < 1000; ++i) {
    WString path;
    if (!FindTypeLibPath(CLSID_VxCalc, path) ||
        lstrcmpiA(path.GetAnsiText(), server->Path().c_str()) != 0)
      ++missed;
    ITypeLib* lib = WOleIDispatchHandler::LoadTypeLibForClass(CLSID_VxCalc);
    if (lib)
      lib->Release();
    else
      ++unloaded;
  }
  // This guards the two checks below: with a registry that stood still, zero misses would say
  // nothing.
  EXPECT_GT(churn.Rounds(), 100) << "the registry did not change while the library was looked up";
  EXPECT_EQ(missed, 0) << "look-ups that missed the registered library";
  EXPECT_EQ(unloaded, 0) << "type libraries not loaded";
}

TEST(OleUtil, ConvertRewritesTheClassOfAStorage) {
  oletest::OleScope ole;
  ASSERT_TRUE(ole.ok);
  IStorage* storage =
      WOleCreateTempStorage(true, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
  ASSERT_NE(storage, nullptr);
  CLSID target = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
  // The storage gets an old class and an old type name first, so the checks after the conversion
  // can tell rewritten values from ones that were never there.
  ASSERT_EQ(WriteClassStg(storage, CLSID_VxCalc), S_OK);
  ASSERT_EQ(WriteFmtUserTypeStg(storage, CF_TEXT, const_cast<LPOLESTR>(L"Old type")), S_OK);
  ASSERT_EQ(WOleDoConvert(storage, target), S_OK);
  CLSID now;
  ASSERT_EQ(ReadClassStg(storage, &now), S_OK);
  EXPECT_TRUE(IsEqualCLSID(now, target));
  CLIPFORMAT format = 0;
  LPOLESTR type = nullptr;
  ASSERT_EQ(ReadFmtUserTypeStg(storage, &format, &type), S_OK);
  // The target class is not registered, so the conversion stores the substitute name instead of
  // leaving "Old type" beside a new class.
  EXPECT_STREQ(type, L"Unknown Type");
  CoTaskMemFree(type);
  // S_OK means that the storage's convert bit is set. It tells the server opening the object next
  // that the data is still in another class's format.
  EXPECT_EQ(GetConvertStg(storage), S_OK);
  storage->Release();
  IStorage* onGlobal =
      WOleCreateStorageOnGlobal(nullptr, true, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
  ASSERT_NE(onGlobal, nullptr);
  onGlobal->Release();
  EXPECT_EQ(WOleDoConvert(nullptr, target), E_INVALIDARG);
}

// OLE's default handler for the server's class is a real object with IOleObject, IOleCache,
// IViewObject2 and IPersistStorage, and needs no running server.
TEST_F(CalcTest, ObjectHelpersOnOlesDefaultHandler) {
  CountedSecondRun([this] {
    IOleObject* object = nullptr;
    ASSERT_EQ(OleCreateDefaultHandler(CLSID_VxCalc, nullptr, IID_IOleObject,
                                      reinterpret_cast<void**>(&object)),
              S_OK);
    IPersistStorage* persist = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist)),
              S_OK);
    IStorage* own =
        WOleCreateTempStorage(true, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
    ASSERT_NE(own, nullptr);
    // IPersistStorage wants a storage before the object is used, and the object keeps it until
    // HandsOffStorage near the end.
    ASSERT_EQ(persist->InitNew(own), S_OK);

    // The descriptor: class, user type from the registry, the given source, size and point.
    POINTL point = {7, 8};
    SIZEL size = {2000, 1000};
    HGLOBAL block = WOleGetObjectDescriptor(object, L"the source", DVASPECT_CONTENT, point, &size);
    ASSERT_NE(block, nullptr);
    BYTE* od = static_cast<BYTE*>(GlobalLock(block));
    OBJECTDESCRIPTOR* d = reinterpret_cast<OBJECTDESCRIPTOR*>(od);
    EXPECT_TRUE(IsEqualCLSID(d->clsid, CLSID_VxCalc));
    EXPECT_EQ(d->sizel.cx, 2000);
    EXPECT_EQ(d->pointl.y, 8);
    // An offset of 0 in a descriptor means that the string is absent. It is ruled out first,
    // because adding 0 to the block's start would read the header as text.
    ASSERT_NE(d->dwFullUserTypeName, 0u);
    EXPECT_STREQ(reinterpret_cast<wchar_t*>(od + d->dwFullUserTypeName), L"Vexmol test calculator");
    ASSERT_NE(d->dwSrcOfCopy, 0u);
    EXPECT_STREQ(reinterpret_cast<wchar_t*>(od + d->dwSrcOfCopy), L"the source");
    GlobalUnlock(block);
    GlobalFree(block);

    // Switching to the icon aspect caches it and asks for an update without an icon given.
    DWORD aspect = DVASPECT_CONTENT;
    WBool mustUpdate = false;
    EXPECT_EQ(OleStdSwitchDisplayAspect(object, &aspect, DVASPECT_ICON, nullptr, true, false,
                                        nullptr, &mustUpdate),
              S_OK);
    EXPECT_EQ(aspect, static_cast<DWORD>(DVASPECT_ICON));
    EXPECT_TRUE(mustUpdate);

    // An icon picture put into the cache, then drawn from it into a metafile picture.
    HDC mdc = CreateMetaFileA(nullptr);
    Rectangle(mdc, 0, 0, 32, 32);
    HGLOBAL icon = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
    METAFILEPICT* iconPict = static_cast<METAFILEPICT*>(GlobalLock(icon));
    iconPict->mm = MM_ANISOTROPIC;
    iconPict->xExt = iconPict->yExt = 1000;
    // The structure holds just a handle to the metafile, so both have to be freed; GlobalFree on
    // the block alone would leave the metafile behind.
    iconPict->hMF = CloseMetaFile(mdc);
    GlobalUnlock(icon);
    EXPECT_EQ(WOleSetIconInCache(object, icon), S_OK);
    SIZEL iconSize = {1000, 1000};
    HGLOBAL picture = WOleGetMetafilePicture(object, DVASPECT_ICON, &iconSize, nullptr);
    ASSERT_NE(picture, nullptr);
    METAFILEPICT* mp = static_cast<METAFILEPICT*>(GlobalLock(picture));
    EXPECT_EQ(mp->mm, MM_ANISOTROPIC);
    EXPECT_EQ(mp->xExt, 1000);
    EXPECT_NE(mp->hMF, nullptr);
    GlobalUnlock(picture);
    EXPECT_EQ(WOleFreeMetafilePicture(picture), nullptr);
    // Putting the icon into the cache did not take it over: the caller still owns this block and
    // frees it, separately from the picture drawn above.
    WOleFreeMetafilePicture(icon);

    // The cached icon read back through the object's data object, as a copy of its own.
    IDataObject* data = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)), S_OK);
    STGMEDIUM copied = {};
    HANDLE got = WOleCopyData(data, CF_METAFILEPICT, nullptr, DVASPECT_ICON, &copied);
    EXPECT_NE(got, nullptr);
    // The medium is filled only when a handle comes back, and then belongs to the caller.
    if (got) ReleaseStgMedium(&copied);
    STGMEDIUM text = {};
    EXPECT_EQ(WOleCopyData(data, CF_TEXT, nullptr, DVASPECT_CONTENT, &text), nullptr);
    data->Release();

    // Saved into a new storage medium.
    FORMATETC format = {0, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    STGMEDIUM medium = {};
    medium.tymed = TYMED_NULL;
    // The medium comes in empty. The call creates the storage itself and sets tymed to match, and
    // releasing the medium releases that storage.
    EXPECT_EQ(WOleSaveToData(persist, &format, &medium), S_OK);
    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_ISTORAGE));
    ASSERT_NE(medium.pstg, nullptr);
    ReleaseStgMedium(&medium);
    FORMATETC hglobalOnly = {0, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM none = {};
    // The object saves itself into a storage, so a format that allows global memory alone is
    // turned down.
    EXPECT_EQ(WOleSaveToData(persist, &hglobalOnly, &none), DV_E_FORMATETC);

    // The object lets go of its storage before the test releases it, and is closed without saving
    // before its last reference goes.
    persist->HandsOffStorage();
    persist->Release();
    own->Release();
    object->Close(OLECLOSE_NOSAVE);
    object->Release();
  });
}

TEST(OleUtil, TreatAsWritesTheUserTypeOfAnUnknownClassFirst) {
  oletest::OleScope ole;
  ASSERT_TRUE(ole.ok);
  CLSID oldClass = {0x7E57C1A5, 0x1111, 0x2222, {3, 3, 4, 4, 5, 5, 6, 6}};
  CLSID newClass = {0x7E57C1A5, 0x9999, 0x2222, {3, 3, 4, 4, 5, 5, 6, 6}};
  HRESULT hr = WOleDoTreatAs("Treated type", oldClass, newClass);
  EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
  CLSID treated;
  // S_OK means that a replacement is registered; for a class without one the function would answer
  // S_FALSE and return the class itself.
  EXPECT_EQ(CoGetTreatAsClass(oldClass, &treated), S_OK);
  EXPECT_TRUE(IsEqualCLSID(treated, newClass));
  EXPECT_STREQ(WOleGetClassUserType(oldClass).GetAnsiText(), "Treated type");
  // The user type and the redirection both lie under the old class's key, so removing that tree
  // undoes them. The text must match oldClass above: its last eight bytes form the two groups 0303
  // and 040405050606.
  RegDeleteTreeA(HKEY_CLASSES_ROOT, "CLSID\\{7E57C1A5-1111-2222-0303-040405050606}");
}
