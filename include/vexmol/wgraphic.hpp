// The shared-handle pattern of the graphics values (bitmap, brush, pen, palette, icon,
// cursor): copies share one counted owner of the system object, and the owner releases the
// object at the last count only when it owns it.
#pragma once
#include "wrefobj.hpp"

class WBitmap;
class WBrush;
class WPen;
class WPalette;
class WIcon;
class WCursor;
class WRegion;

#ifdef VEXMOL_BUILDING
// ---- helpers of the value classes' own sources ---------------------------------------------

// A new owner made from the arguments, holding the one count of the value that takes it.
template <class Reference, class... Args>
inline Reference* VxGraphicAllocate(Args&&... args) {
  Reference* reference = new Reference(static_cast<Args&&>(args)...);
  reference->Reference();
  return reference;
}

// Lets go of the value's count and forgets the owner.
template <class Reference>
inline void VxGraphicRelease(Reference*& reference) {
  if (!reference) return;
  Reference* old = reference;
  reference = nullptr;
  old->Unreference();
}

// Takes one more count of another value's owner (null allowed) in place of the current one.
template <class Reference>
inline void VxGraphicShare(Reference*& reference, Reference* other) {
  if (other) other->Reference();
  VxGraphicRelease(reference);
  reference = other;
}

// Whether the object can be selected into the desktop window's context (brushes and pens);
// a null handle answers answerForNull. The thread's last error is left 0.
WBool VxGraphicSelectTest(HGDIOBJ handle, WBool answerForNull);

// How an icon or cursor is drawn from a bitmap.
enum VxIconDrawing {
  VxIconColor,       // colour icon: the bitmap as it is
  VxIconMonochrome,  // monochrome icon: white pixels white, the others black
  VxCursorWhite,     // cursor: white pixels white, the others transparent
  VxCursorBlack,     // cursor: the other pixels black, white pixels transparent
  VxCursorColor      // colour cursor: the bitmap as it is
};

// An icon or cursor of the system's size stretched from the bitmap, with the hot spot kept
// inside it; null when any context, bitmap or selection cannot be had.
HICON VxIconFromBitmap(const WBitmap& bitmap, LONG hotSpotX, LONG hotSpotY, VxIconDrawing drawing);
#endif
