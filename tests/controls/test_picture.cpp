// Picture buttons and picture boxes: the pictures kept and handed to the system controls, the
// pixels of the Windows NT self-paint of each picture kind, sizing, re-creation and the
// system-drawn path of the Windows 95 family.
#include <gtest/gtest.h>
#include <vexmol/wapplication.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wpicture.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wwinevent.hpp>

#include "ctl1test.hpp"

using ctltest::MakeTopLevel;
using ctltest::Rect;

namespace {

// A bitmap of one colour.
HBITMAP SolidBitmap(int width, int height, COLORREF color) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HBRUSH brush = CreateSolidBrush(color);
  RECT r = {0, 0, width, height};
  FillRect(memory, &r, brush);
  DeleteObject(brush);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// An enhanced metafile that fills its whole frame with one colour.
HENHMETAFILE SolidMetafile(COLORREF color) {
  RECT frame = {0, 0, 1000, 1000};  // 0.01 mm units
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
  HBRUSH brush = CreateSolidBrush(color);
  RECT r = {0, 0, 38, 38};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  return CloseEnhMetaFile(dc);
}

WColor Rgb(COLORREF value) {
  WColor color;
  color.SetRGB(value);
  return color;
}

const COLORREF kRed = RGB(230, 0, 0);
const COLORREF kBlue = RGB(0, 0, 200);
const COLORREF kGreen = RGB(0, 180, 0);

// A visible form for the controls whose pixels are read.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(form.Create(nullptr, Rect(320, 200, 300, 200), "pictures",
                            WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_TOPMOST));
  }
  WWindow form;
};

}  // namespace

TEST_F(PictureTest, ButtonGetsItsImageBeforeItIsShownAndSwitchesKinds) {
  WBitmap bitmap(SolidBitmap(16, 12, kRed), true);
  WPictureButton button;
  EXPECT_EQ(button.GetStyle(), static_cast<WStyle>(0x50000080));
  EXPECT_EQ(button.GetBitmap().GetHandle(), nullptr);
  EXPECT_EQ(button.GetIcon().GetHandle(), nullptr);
  ASSERT_TRUE(button.SetBitmap(bitmap));  // before the window: only kept
  ASSERT_TRUE(button.Create(&form, Rect(10, 10, 60, 40), ""));
  HWND handle = button.GetHandle();
  EXPECT_TRUE(IsWindowVisible(handle));
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(handle, BM_GETIMAGE, IMAGE_BITMAP, 0)),
            bitmap.GetHandle());
  EXPECT_TRUE(GetWindowLongA(handle, GWL_STYLE) & BS_BITMAP);

  WIcon icon(WSIQuestion);
  ASSERT_TRUE(button.SetIcon(icon));
  LONG style = GetWindowLongA(handle, GWL_STYLE);
  EXPECT_TRUE(style & BS_ICON);
  EXPECT_FALSE(style & BS_BITMAP);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(handle, BM_GETIMAGE, IMAGE_ICON, 0)),
            icon.GetHandle());
  EXPECT_EQ(button.GetBitmap().GetHandle(), bitmap.GetHandle());  // the bitmap is kept
  EXPECT_EQ(button.GetIcon().GetHandle(), icon.GetHandle());

  // Re-creation hands the new window the picture shown.
  ASSERT_TRUE(button.CloneWindow(button.GetStyle(), button.GetExtendedStyle(), nullptr));
  EXPECT_NE(button.GetHandle(), handle);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(button.GetHandle(), BM_GETIMAGE, IMAGE_ICON, 0)),
            icon.GetHandle());
  EXPECT_TRUE(GetWindowLongA(button.GetHandle(), GWL_STYLE) & BS_ICON);
}

TEST_F(PictureTest, ButtonAutoSizeFitsThePictureShown) {
  struct Case {
    int picture;  // 0 none, 1 bitmap 20 x 10, 2 icon
    int width, height;
  } cases[] = {{0, 4, 4},
               {1, 24, 14},
               {2, GetSystemMetrics(SM_CXICON) + 4, GetSystemMetrics(SM_CYICON) + 4}};
  for (const Case& c : cases) {
    WPictureButton button;
    if (c.picture == 1) button.SetBitmap(WBitmap(SolidBitmap(20, 10, kRed), true));
    if (c.picture == 2) button.SetIcon(WIcon(WSIAsterisk));
    ASSERT_TRUE(button.Create(&form, Rect(7, 9, 80, 50), ""));
    EXPECT_TRUE(button.AutoSize());
    RECT r = ctltest::InParent(button.GetHandle());
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 9);
    EXPECT_EQ(r.right - r.left, c.width) << c.picture;
    EXPECT_EQ(r.bottom - r.top, c.height) << c.picture;
  }
}

TEST_F(PictureTest, ButtonPaintsItsBitmapCentredOnItsBackColour) {
  ASSERT_EQ(WApplication::OSType(), WOSWindowsNT);
  WPictureButton button;
  button.SetBitmap(WBitmap(SolidBitmap(16, 12, kRed), true));
  ASSERT_TRUE(button.Create(&form, Rect(10, 10, 60, 40), ""));
  button.SetBackColor(Rgb(kBlue));
  ctl1test::Repaint(button.GetHandle());
  ctl1test::Pixels pixels(button.GetHandle());
  EXPECT_EQ(pixels.At(30, 20), kRed);
  EXPECT_EQ(pixels.At(22, 14), kRed);  // the bitmap's corner at ((60 - 16) / 2, (40 - 12) / 2)
  EXPECT_EQ(pixels.At(21, 14), kBlue);
  EXPECT_EQ(pixels.At(1, 1), kBlue);
  EXPECT_EQ(pixels.Count(kRed), 16 * 12);
}

TEST_F(PictureTest, BoxIsOwnerDrawnAndPaintsEachPictureKind) {
  ASSERT_EQ(WApplication::OSType(), WOSWindowsNT);
  WPictureBox box;
  EXPECT_EQ(box.GetStyle(), static_cast<WStyle>(0x50000103));
  EXPECT_EQ(box.GetPictureKind(), WPKNone);
  // SS_CENTERIMAGE keeps the system from sizing the box to each image it is handed.
  ASSERT_TRUE(box.Create(&form, Rect(100, 10, 80, 60), "",
                         WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, 0));
  HWND handle = box.GetHandle();
  EXPECT_EQ(GetWindowLongA(handle, GWL_STYLE) & 0xF, SS_OWNERDRAW);
  box.SetBackColor(Rgb(kBlue));

  // Nothing to show: nothing drawn, not even the background.
  ctl1test::Repaint(handle);
  EXPECT_EQ(ctl1test::Pixels(handle).Count(kBlue), 0);

  // A bitmap at its own size, centred.
  WBitmap bitmap(SolidBitmap(20, 10, kRed), true);
  ASSERT_TRUE(box.SetBitmap(bitmap));
  EXPECT_EQ(box.GetPictureKind(), WPKBitmap);
  ctl1test::Pixels shown(handle);
  ASSERT_EQ(shown.width, 80);
  EXPECT_EQ(shown.Count(kRed), 20 * 10);
  EXPECT_EQ(shown.At(30, 25), kRed);
  EXPECT_EQ(shown.At(29, 25), kBlue);
  EXPECT_EQ(shown.At(2, 2), kBlue);

  // A metafile stretched over the whole client area.
  WMetafile metafile(SolidMetafile(kGreen), true);
  ASSERT_TRUE(box.SetMetafile(metafile));
  ctl1test::Pixels stretched(handle);
  EXPECT_EQ(stretched.At(1, 1), kGreen);
  EXPECT_EQ(stretched.At(78, 58), kGreen);
  EXPECT_EQ(stretched.Count(kRed), 0);

  // An icon and a cursor: drawn in the middle, the rest the back colour.
  WIcon icon(WSIHand);
  ASSERT_TRUE(box.SetIcon(icon));
  ctl1test::Pixels withIcon(handle);
  EXPECT_EQ(withIcon.At(1, 1), kBlue);
  EXPECT_LT(withIcon.Count(kBlue), 80 * 60);
  WCursor cursor(WSCCross);
  ASSERT_TRUE(box.SetCursor(cursor));
  EXPECT_EQ(box.GetPictureKind(), WPKCursor);
  ctl1test::Pixels withCursor(handle);
  EXPECT_EQ(withCursor.At(1, 1), kBlue);
  EXPECT_LT(withCursor.Count(kBlue), 80 * 60);

  // Without SS_CENTERIMAGE the system sizes the box to a bitmap it is handed.
  WPictureBox sized;
  ASSERT_TRUE(sized.Create(&form, Rect(190, 10, 80, 60), ""));
  sized.SetBitmap(bitmap);
  EXPECT_EQ(ctl1test::Pixels(sized.GetHandle()).width, 20);

  // Each kind keeps its own value.
  EXPECT_EQ(box.GetBitmap().GetHandle(), bitmap.GetHandle());
  EXPECT_EQ(box.GetIcon().GetHandle(), icon.GetHandle());
  EXPECT_EQ(box.GetCursor().GetHandle(), cursor.GetHandle());
  EXPECT_EQ(box.GetMetafile().GetHandle(), metafile.GetHandle());
  WPictureBox fresh;
  EXPECT_EQ(fresh.GetCursor().GetHandle(), nullptr);

  // Re-created, it is owner-drawn again and paints the same picture.
  ASSERT_TRUE(box.CloneWindow(box.GetStyle(), box.GetExtendedStyle(), nullptr));
  EXPECT_EQ(GetWindowLongA(box.GetHandle(), GWL_STYLE) & 0xF, SS_OWNERDRAW);
  ctl1test::Repaint(box.GetHandle());
  EXPECT_EQ(ctl1test::Pixels(box.GetHandle()).At(1, 1), kBlue);
}

TEST(PictureBox, LoadWindowMakesTheItemOwnerDrawn) {
  WModelessDialog dialog;
  ASSERT_TRUE(dialog.LoadWindow(nullptr, WResourceID(ctl1test::kItemsDialog), nullptr));
  WPictureBox box;
  ASSERT_TRUE(box.LoadWindow(&dialog, WResourceID(1031), nullptr));
  EXPECT_EQ(GetWindowLongA(box.GetHandle(), GWL_STYLE) & 0xF, SS_OWNERDRAW);
  WPictureBox missing;
  EXPECT_FALSE(missing.LoadWindow(&dialog, WResourceID(1998), nullptr));
}

// On the Windows 95 family the system controls show the pictures.
VXTEST_CHILD(PicturesDrawnByTheSystemOn95) {
  if (WApplication::OSType() != WOSWindows95) return 1;
  WWindow form;
  if (!MakeTopLevel(form)) return 2;
  WPictureBox box;
  if (box.HasEventHandler(PaintEvent)) return 3;
  if (!box.Create(&form, Rect(0, 0, 80, 60), "", WS_CHILD | WS_VISIBLE | SS_ICON, 0)) return 4;
  if ((GetWindowLongA(box.GetHandle(), GWL_STYLE) & 0xF) != SS_ICON) return 5;
  WBitmap bitmap(SolidBitmap(20, 10, kRed), true);
  box.SetBitmap(bitmap);
  if ((GetWindowLongA(box.GetHandle(), GWL_STYLE) & 0xF) != SS_BITMAP) return 6;
  if (reinterpret_cast<HBITMAP>(SendMessageA(box.GetHandle(), STM_GETIMAGE, IMAGE_BITMAP, 0)) !=
      bitmap.GetHandle())
    return 7;
  if (!box.CloneWindow(box.GetStyle(), box.GetExtendedStyle(), nullptr)) return 8;
  if (reinterpret_cast<HBITMAP>(SendMessageA(box.GetHandle(), STM_GETIMAGE, IMAGE_BITMAP, 0)) !=
      bitmap.GetHandle())
    return 9;
  WPaintEventData none;
  if (box.PaintEventHandler(&box, &none)) return 10;
  WPictureButton button;
  if (button.HasEventHandler(PaintEvent)) return 11;
  return 0;
}

TEST(Picture95, TheSystemControlsShowThePictures) {
  EXPECT_EQ(ctl1test::RunChildAs("PicturesDrawnByTheSystemOn95", "win98"), 0u);
}

// Win32s: the picture button paints itself, the picture box leaves it to the system.
VXTEST_CHILD(PictureSelfPaintOnWin32s) {
  if (WApplication::OSType() != WOSWin32s) return 1;
  WPictureButton button;
  WPictureBox box;
  if (!button.HasEventHandler(PaintEvent)) return 2;
  if (box.HasEventHandler(PaintEvent)) return 3;
  return 0;
}

TEST(PictureWin32s, OnlyThePictureButtonPaintsItself) {
  EXPECT_EQ(ctl1test::RunChildAs("PictureSelfPaintOnWin32s", "win31"), 0u);
}
