// Helpers shared by the graphics values.
#include <vexmol/wbitmap.hpp>
#include <vexmol/wgraphic.hpp>
#include <vexmol/wtrace.hpp>

// Tests a handle by selecting it into a cached desktop context and putting the previous object
// back at once. A null handle is not tested; the caller chooses its answer.
WBool VxGraphicSelectTest(HGDIOBJ handle, WBool answerForNull) {
  W_TRACE_SCOPE("WBool VxGraphicSelectTest(HGDIOBJ, WBool)");
  if (!handle) return answerForNull;
  HWND desktop = ::GetDesktopWindow();
  HDC dc = ::GetDCEx(desktop, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  // Without a context nothing can be tested, and the handle gets the benefit of the doubt.
  if (!dc) return true;
  WBool valid = false;
  HGDIOBJ previous = ::SelectObject(dc, handle);
  if (previous && previous != HGDI_ERROR) {
    ::SelectObject(dc, previous);
    valid = true;
  }
  ::ReleaseDC(desktop, dc);
  ::SetLastError(0);
  return valid;
}

namespace {

// Writes *previous on failure too, so the caller may restore it only when the answer is true.
bool Selected(HDC dc, HGDIOBJ object, HGDIOBJ* previous) {
  *previous = ::SelectObject(dc, object);
  return *previous && *previous != HGDI_ERROR;
}

}  // namespace

// Stretches the bitmap to the system's icon or cursor size and builds a mask and an image from it.
// The caller owns the returned icon; null means that some step failed.
HICON VxIconFromBitmap(const WBitmap& bitmap, LONG hotSpotX, LONG hotSpotY, VxIconDrawing drawing) {
  W_TRACE_SCOPE("HICON VxIconFromBitmap(const WBitmap&, LONG, LONG, VxIconDrawing)");
  bool icon = drawing == VxIconColor || drawing == VxIconMonochrome;
  bool color = drawing == VxIconColor || drawing == VxCursorColor;
  int cx = ::GetSystemMetrics(icon ? SM_CXICON : SM_CXCURSOR);
  int cy = ::GetSystemMetrics(icon ? SM_CYICON : SM_CYCURSOR);
  // Without a colour bitmap, CreateIconIndirect expects a mask of double height: the AND half on
  // top, the XOR half below. A 32 by 32 icon then needs 32 by 64.
  int rows = color ? 1 : 2;
  int width = static_cast<int>(bitmap.GetWidth());
  int height = static_cast<int>(bitmap.GetHeight());
  HBITMAP source = bitmap.GetHandle();
  if (!source) return nullptr;

  HDC sourceDC = ::CreateCompatibleDC(nullptr);
  HDC maskDC = sourceDC ? ::CreateCompatibleDC(sourceDC) : nullptr;
  HDC imageDC = sourceDC ? ::CreateCompatibleDC(sourceDC) : nullptr;
  HICON result = nullptr;
  if (sourceDC && maskDC && imageDC) {
    // The mask is monochrome; the image takes the screen's colours (a bitmap compatible with
    // a fresh memory context would be monochrome too and lose them).
    HBITMAP mask = ::CreateCompatibleBitmap(maskDC, cx, cy * rows);
    HDC screen = ::GetDC(nullptr);
    HBITMAP image = screen ? ::CreateCompatibleBitmap(screen, cx, cy) : nullptr;
    if (screen) ::ReleaseDC(nullptr, screen);
    HGDIOBJ previousSource = nullptr, previousMask = nullptr, previousImage = nullptr;
    // Each step runs only if the one before succeeded, so the three flags record exactly which
    // contexts need their old bitmap back.
    bool ready = mask && image;
    bool sourceIn = ready && Selected(sourceDC, source, &previousSource);
    bool maskIn = sourceIn && Selected(maskDC, mask, &previousMask);
    bool imageIn = maskIn && Selected(imageDC, image, &previousImage);
    ready = imageIn && ::SetStretchBltMode(maskDC, HALFTONE) &&
            ::SetBrushOrgEx(maskDC, 0, 0, nullptr) && ::SetStretchBltMode(imageDC, HALFTONE) &&
            ::SetBrushOrgEx(imageDC, 0, 0, nullptr);
    if (ready) {
      switch (drawing) {
        case VxIconColor:
        case VxIconMonochrome:
          // A cleared mask: every pixel shows.
          ::PatBlt(maskDC, 0, 0, cx, cy * rows, BLACKNESS);
          ::StretchBlt(maskDC, 0, 0, cx, cy, sourceDC, 0, 0, width, height, SRCAND);
          if (color)
            ::StretchBlt(imageDC, 0, 0, cx, cy, sourceDC, 0, 0, width, height, SRCCOPY);
          else
            ::StretchBlt(maskDC, 0, cy, cx, cy, sourceDC, 0, 0, width, height, SRCINVERT);
          break;
        default:
          // For the colour cursor, copying the source and then XORing it with itself clears the
          // mask. ANDing that mask into the image empties its undefined first contents, and the
          // last XOR puts the source there.
          if (drawing == VxCursorColor)
            ::StretchBlt(maskDC, 0, 0, cx, cy, sourceDC, 0, 0, width, height, SRCCOPY);
          else
            ::PatBlt(maskDC, 0, 0, cx, cy * rows, drawing == VxCursorWhite ? WHITENESS : BLACKNESS);
          ::StretchBlt(maskDC, 0, 0, cx, cy, sourceDC, 0, 0, width, height, SRCINVERT);
          // White: the top half is the inverted source and the lower half the source, so a 1 bit
          // draws white and a 0 bit is transparent. Black: the top is the source and the bottom 0,
          // so a 0 bit draws black and a 1 bit is transparent.
          if (drawing != VxCursorColor)
            ::StretchBlt(maskDC, 0, cy, cx, cy, sourceDC, 0, 0, width, height, SRCAND);
          ::BitBlt(imageDC, 0, 0, cx, cy, maskDC, 0, 0, SRCAND);
          ::StretchBlt(imageDC, 0, 0, cx, cy, sourceDC, 0, 0, width, height, SRCINVERT);
          break;
      }
    }
    // A bitmap cannot be deleted while it is selected, so the contexts give theirs up before the
    // icon is made and the bitmaps go.
    if (imageIn) ::SelectObject(imageDC, previousImage);
    if (maskIn) ::SelectObject(maskDC, previousMask);
    if (sourceIn) ::SelectObject(sourceDC, previousSource);
    if (ready) {
      ICONINFO info = {};
      info.fIcon = icon;
      // Measured against the system size, not the bitmap's. A value outside becomes 0 and is not
      // moved to the edge: 40 in a width of 32 gives 0.
      info.xHotspot = (hotSpotX < 0 || hotSpotX > cx) ? 0 : static_cast<DWORD>(hotSpotX);
      info.yHotspot = (hotSpotY < 0 || hotSpotY > cy) ? 0 : static_cast<DWORD>(hotSpotY);
      info.hbmMask = mask;
      info.hbmColor = color ? image : nullptr;
      result = ::CreateIconIndirect(&info);
    }
    // The icon holds its own copies of the bitmaps.
    if (image) ::DeleteObject(image);
    if (mask) ::DeleteObject(mask);
  }
  if (imageDC) ::DeleteDC(imageDC);
  if (maskDC) ::DeleteDC(maskDC);
  if (sourceDC) ::DeleteDC(sourceDC);
  return result;
}
