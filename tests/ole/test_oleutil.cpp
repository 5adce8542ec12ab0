// The OLE helper routines: drawing, descriptors, conversions, registry look-ups.
#include <string>
#include <vexmol/woleutil.hpp>

#include "oletest.hpp"

namespace {

// A white 24-bit memory canvas.
struct Canvas {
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
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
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
  const POINT inside[] = {{0, 0},  {2, 47}, {97, 2},  {99, 49},   // corners
                          {0, 24}, {49, 0}, {49, 49}, {97, 24}};  // edge middles
  for (const POINT& p : inside) EXPECT_FALSE(c.White(p.x, p.y)) << p.x << "," << p.y;
  const POINT outside[] = {{20, 0}, {0, 10}, {50, 25}, {99, 40}, {5, 5}};
  for (const POINT& p : outside) EXPECT_TRUE(c.White(p.x, p.y)) << p.x << "," << p.y;
  WOleDrawObjectHandles(&r, c.dc, 0x7, 5, true);
  for (const POINT& p : inside) EXPECT_TRUE(c.White(p.x, p.y)) << p.x << "," << p.y;

  // Not inverted and with a border: black squares and a frame.
  WOleDrawObjectHandles(&r, c.dc, 0x0, 5, true);
  EXPECT_FALSE(c.White(20, 0));
  EXPECT_FALSE(c.White(2, 2));
}

TEST(OleUtil, WhiteHandleIgnoresTheSelectedBrushAndKeepsIt) {
  Canvas c(20, 20);
  RECT all = {0, 0, 20, 20};
  FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HGDIOBJ brush = SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
  WOleDrawHandle(c.dc, 5, 5, 6, false, false);
  EXPECT_TRUE(c.White(5, 5));
  EXPECT_TRUE(c.White(10, 10));
  EXPECT_FALSE(c.White(11, 11));
  EXPECT_EQ(SelectObject(c.dc, brush), GetStockObject(GRAY_BRUSH));
}

TEST(OleUtil, OpenShadingMasksThePatternOntoTheRectangle) {
  Canvas c(16, 16);
  RECT r = {0, 0, 16, 16};
  int oldMode = GetBkMode(c.dc);
  WOleDrawOpenShading(&r, c.dc, 1, 1);
  int black = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) black += c.White(x, y) ? 0 : 1;
  EXPECT_GT(black, 0);
  EXPECT_LT(black, 64);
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
  EXPECT_EQ(length, 1113);
  EXPECT_EQ(lstrlenW(wide), 1112);
  WOleFreeAlloc(wide);

  const char* accented = "na\xefve caf\xe9";
  ASSERT_TRUE(WOleAnsiToWideAlloc(accented, &wide, nullptr));
  char* back = nullptr;
  ASSERT_TRUE(WOleWideToAnsiAlloc(wide, &back, nullptr, true));
  EXPECT_STREQ(back, accented);
  CoTaskMemFree(back);
  char buffer[8];
  EXPECT_FALSE(WOleWideToAnsiBuffer(wide, buffer, sizeof(buffer)));  // too short
  char big[32];
  EXPECT_TRUE(WOleWideToAnsiBuffer(wide, big, -1));
  EXPECT_STREQ(big, accented);
  EXPECT_TRUE(WOleWideToAnsiBuffer(nullptr, big, 1));
  EXPECT_STREQ(big, "");
  EXPECT_FALSE(WOleWideToAnsiBuffer(wide, nullptr, 10));
  WOleFreeAlloc(wide);
  EXPECT_FALSE(WOleAnsiToWideAlloc("x", nullptr, nullptr));

  // WString copies are cut at 259 bytes.
  std::wstring huge(300, L'y');
  WString s;
  ASSERT_TRUE(WOleWideToWString(huge.c_str(), s));
  EXPECT_EQ(s.GetAnsiLength(), 259u);
  EXPECT_FALSE(WOleWideToWString(nullptr, s));

  char narrow[8] = "zzzzzzz";
  WOleWideToNarrowCopy(L"{AB}", narrow, 8);
  EXPECT_STREQ(narrow, "{AB}");
  wchar_t widened[8];
  WOleNarrowToWideCopy("ok", widened, 8);
  EXPECT_STREQ(widened, L"ok");
}

TEST(OleUtil, HimetricConversionTurnsYDownwardsAndBack) {
  RECT r = {10, 20, 110, 70};
  WOleConvertHimetric(&r, nullptr, false);
  EXPECT_GT(r.left, 0);
  EXPECT_LT(r.top, 0);
  EXPECT_LT(r.bottom, r.top);
  WOleConvertHimetric(&r, nullptr, true);
  EXPECT_NEAR(r.left, 10, 1);
  EXPECT_NEAR(r.top, 20, 1);
  EXPECT_NEAR(r.right, 110, 1);
  EXPECT_NEAR(r.bottom, 70, 1);
  WOleConvertHimetric(nullptr, nullptr, true);
  WOleReleaseInterface(nullptr);
}

TEST(OleUtil, MemoryHelpers) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
  memcpy(GlobalLock(block), "hello", 6);
  GlobalUnlock(block);
  HGLOBAL copy = WOleDuplicateGlobal(block);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(static_cast<char*>(GlobalLock(copy)), "hello");
  GlobalUnlock(copy);
  GlobalFree(copy);
  GlobalFree(block);
  EXPECT_EQ(WOleDuplicateGlobal(nullptr), nullptr);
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
  EXPECT_EQ(n, 22u);
  EXPECT_STREQ(WOleGetClassUserType(CLSID_VxCalc).GetAnsiText(), "Vexmol test calculator");
  CLSID unknown = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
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
  ASSERT_EQ(LoadTypeLib(path.GetUnicodeText(), &lib), S_OK);
  lib->Release();
  CLSID unknown = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_FALSE(FindTypeLibPath(unknown, path));
}
