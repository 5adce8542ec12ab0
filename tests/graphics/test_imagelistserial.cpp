// The drag image of an image list, drawn on a real window of the screen.
#include <gtest/gtest.h>

#include <vexmol/wimglist.hpp>

#include "test_canvas_support.hpp"
#include "test_imagelist_support.hpp"
#include "vxtest.hpp"

using vxgfx::kRed;
using vxgfx::Pt;

namespace {

// A plain white popup window at a fixed place of the screen.
class Target {
 public:
  Target() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "VxDragTarget";
    RegisterClassA(&wc);
    handle = CreateWindowExA(WS_EX_TOPMOST, "VxDragTarget", "", WS_POPUP | WS_VISIBLE, kLeft, kTop,
                             200, 120, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(handle);
    vxtest::PumpUntil([] { return false; }, 200);  // let the window paint and settle
  }
  ~Target() { DestroyWindow(handle); }

  // The pixel at a point of the window, as its window context reads it.
  COLORREF At(int x, int y) const {
    HDC dc = GetWindowDC(handle);
    COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
    ReleaseDC(handle, dc);
    return c;
  }

  static const int kLeft = 300;
  static const int kTop = 300;
  HWND handle;
};

// Wine draws the drag image at three quarters opacity: red over white shows light red.
bool Dragged(COLORREF c) {
  return GetRValue(c) > 0xF0 && GetGValue(c) < 0x80 && GetBValue(c) < 0x80;
}

WBitmap RedSquare(int size) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(kRed);
  RECT all = {0, 0, size, size};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  return WBitmap(bitmap, true);
}

}  // namespace

TEST(ImageListSerial, DragImageFollowsEnterMoveShowLeaveAndEnd) {
  Target target;
  ASSERT_NE(target.handle, nullptr);
  ASSERT_EQ(target.At(50, 50), RGB(255, 255, 255));
  WImageList list(16, 16, ILC_MASK | ILC_COLOR32, 1, 1);
  ASSERT_EQ(list.Add(RedSquare(16)), 0);

  WPoint hotSpot = Pt(2, 3);
  WPoint at = Pt(20, 20);
  EXPECT_FALSE(list.DragMove(&at, false));  // no drag yet
  ASSERT_TRUE(list.BeginDrag(0, &hotSpot));
  EXPECT_FALSE(list.BeginDrag(0, &hotSpot));  // one drag a reference
  EXPECT_FALSE(list.DragMove(&at, false));    // not entered yet

  ASSERT_TRUE(list.DragEnter(target.handle, &at, false));
  // The image's corner lies at the point less the hot spot.
  EXPECT_TRUE(Dragged(target.At(18 + 8, 17 + 8)));
  EXPECT_EQ(target.At(18 + 20, 17 + 8), RGB(255, 255, 255));

  // In screen coordinates, mapped into the window.
  WPoint screen = Pt(Target::kLeft + 80, Target::kTop + 40);
  EXPECT_TRUE(list.DragMove(&screen, true));
  EXPECT_TRUE(Dragged(target.At(78 + 8, 37 + 8)));
  EXPECT_EQ(target.At(18 + 8, 17 + 8), RGB(255, 255, 255));  // the old place is restored

  {
    // The system's drag list: not owned, so dropping the value keeps the drag image.
    WImageList dragList = list.GetDragImageList();
    ASSERT_NE(dragList.GetHandle(), nullptr);
    EXPECT_GE(dragList.GetCount(), 1);
    EXPECT_EQ(list.GetDragPosition().x, 80);
    EXPECT_EQ(list.GetDragPosition().y, 40);
    EXPECT_EQ(list.GetDragOffset().x, 2);
    EXPECT_EQ(list.GetDragOffset().y, 3);
  }
  EXPECT_NE(imagelisttest::DragImage(), nullptr);

  EXPECT_TRUE(list.DragShow(false));
  EXPECT_EQ(target.At(78 + 8, 37 + 8), RGB(255, 255, 255));
  EXPECT_TRUE(list.DragShow(true));
  EXPECT_TRUE(Dragged(target.At(78 + 8, 37 + 8)));

  // A shared value drives the same drag.
  WImageList shared(list);
  WPoint next = Pt(120, 60);
  EXPECT_TRUE(shared.DragMove(&next, false));
  EXPECT_TRUE(Dragged(target.At(118 + 8, 57 + 8)));

  EXPECT_TRUE(list.DragLeave(target.handle));
  EXPECT_EQ(target.At(118 + 8, 57 + 8), RGB(255, 255, 255));
  EXPECT_FALSE(list.DragMove(&next, false));  // left: no drag window
  EXPECT_TRUE(list.EndDrag());
  EXPECT_FALSE(list.EndDrag());
  EXPECT_FALSE(list.DragShow(true));
  EXPECT_EQ(imagelisttest::DragImage(), nullptr);
}

TEST(ImageListSerial, DestroyingADraggingListEndsTheDrag) {
  Target target;
  {
    WImageList list(16, 16, ILC_MASK | ILC_COLOR32, 1, 1);
    ASSERT_EQ(list.Add(RedSquare(16)), 0);
    ASSERT_TRUE(list.BeginDrag(0));
    WPoint at = Pt(40, 40);
    ASSERT_TRUE(list.DragEnter(target.handle, &at, false));
    EXPECT_TRUE(Dragged(target.At(48, 48)));
  }
  EXPECT_EQ(imagelisttest::DragImage(), nullptr);
  EXPECT_EQ(target.At(48, 48), RGB(255, 255, 255));
}
