// Image lists: sets of equally sized images (with optional masks) kept by the common
// controls and drawn by index, shared by copies; and the drag image that follows the mouse.
#pragma once
#include "wbitmap.hpp"
#include "wgeometry.hpp"
#include "wgraphic.hpp"
#include "wicon.hpp"

class WCanvas;
class WColor;
class WModule;
class WResourceID;
class WWindow;
class WImageListReference;

// The system's image-list drawing-style flags (ILD_NORMAL ...), handed on unchanged.
typedef WUInt WILDrawingStyle;

// One image of a list: the list's image and mask bitmaps (not owned) and where the image
// lies in them.
struct WImageInformation {
  WBitmap image;
  WBitmap mask;
  WRect rectangle;
};

class VXM_API WImageList : public WObject {
  W_CLASS_IDENTITY(WImageList)
 public:
  // An empty value without a list.
  WImageList();
  WImageList(WImageListHandle handle, bool autoDestroy);
  WImageList(int width, int height, unsigned long flags, int initial, int grow);
  // With copy false this is the copy constructor: the value shares the other's list.
  WImageList(const WImageList& other, bool copy = false);
  // A list loaded from a bitmap resource of the module (the executable's without one).
  WImageList(const WResourceID& id, int width, int grow, const WColor& mask, const WModule* module);
  virtual ~WImageList();

  // With destroy false the list outlives the last release and the caller keeps the handle.
  WBool Clear(WBool destroy);
  WBool Create(WImageListHandle handle, WBool autoDestroy);
  WBool Create(int width, int height, unsigned long flags, int initial, int grow);
  WBool Create(const WResourceID& id, int width, int grow, const WColor& mask,
               const WModule* module);
  // Shares the other's list, or makes an independent copy of it.
  WBool Create(const WImageList& other, WBool copy);

  WImageList& operator=(const WImageList& other);
  WInt operator==(const WImageList& other) const;
  WInt operator!=(const WImageList& other) const;

  WImageListHandle GetHandle() const;

  // ---- images ----------------------------------------------------------------------------
  // The index of the first new image, or -1.
  WLong Add(const WBitmap& image);
  WLong Add(const WBitmap& image, const WBitmap& mask);
  WLong Add(const WIcon& icon);
  WLong Add(const WBitmap& image, const WColor& maskColor);
  WBool Delete(WLong image);
  WBool DeleteAll();
  WBool Replace(WLong image, const WBitmap& bitmap, const WBitmap& mask);
  WBool Replace(WLong image, const WIcon& icon);

  WBool Draw(WLong image, const WCanvas& canvas, const WPoint& at, WILDrawingStyle style) const;
  WBool Draw(WLong image, const WCanvas& canvas, const WPoint& at, const WSize& size,
             const WColor& background, const WColor& foreground, WILDrawingStyle style) const;

  WBool SetBackColor(const WColor& color);
  // CLR_NONE arrives as the explicit value 0xFFFFFFFF.
  WColor GetBackColor() const;
  // An icon made from the image, owned by the icon value.
  WIcon ExtractIconA(WLong image, WILDrawingStyle style) const;

  WInt GetWidth() const;
  WInt GetHeight() const;
  // The system empties the list when the image size changes.
  WBool SetWidth(WInt width);
  WBool SetHeight(WInt height);
  WInt GetCount() const;
  WBool ExtractImageInformation(WLong image, WImageInformation* info) const;
  WImageList Merge(const WImageList& first, WLong firstImage, const WImageList& second,
                   WLong secondImage, WInt dx, WInt dy) const;
  // Makes the image overlay mask 1 to 4.
  WBool Overlay(WLong image, WLong overlay);

  // ---- the drag image --------------------------------------------------------------------
  // The system's temporary drag-image list (not owned), and where it is.
  WImageList GetDragImageList() const;
  WPoint GetDragPosition() const;
  WPoint GetDragOffset() const;

  // Each answers false without a list, outside its state, or when the common controls lack
  // its function. Points are in the window's client coordinates, or on the screen with screen
  // true; without a point the cursor position is used. A null window is the desktop.
  WBool BeginDrag(WLong image, const WPoint* hotSpot = nullptr) const;
  WBool DragEnter(WWindowHandle window, const WPoint* at, WBool screen) const;
  WBool DragEnter(const WWindow* window, const WPoint* at, WBool screen) const;
  WBool DragLeave(WWindowHandle window) const;
  WBool DragLeave(const WWindow* window) const;
  WBool DragMove(const WPoint* at, WBool screen) const;
  WBool DragShow(WBool show) const;
  WBool EndDrag() const;

 private:
  WImageListReference* _reference;
};
