// Image lists and their shared owner; the drag-image functions bound by name.
#include <vexmol/wapplication.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wcolor.hpp>
#include <vexmol/wimglist.hpp>
#include <vexmol/wmodule.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>

#include <commctrl.h>

namespace {

// ---- the drag functions of the common controls ------------------------------------------

typedef BOOL(WINAPI* BeginDragProc)(HIMAGELIST, int, int, int);
// This function returns nothing, so EndDrag has to take its answer from elsewhere.
typedef VOID(WINAPI* EndDragProc)();
typedef BOOL(WINAPI* DragEnterProc)(HWND, int, int);
typedef BOOL(WINAPI* DragLeaveProc)(HWND);
// Takes no window: the position refers to the window last given to ImageList_DragEnter.
// WImageListReference remembers that window in dragWindow.
typedef BOOL(WINAPI* DragMoveProc)(int, int);
typedef BOOL(WINAPI* DragShowProc)(BOOL);

// Row numbers in g_dragFunctions. A new function has to be added here and in the table at the same
// position.
enum { kBeginDrag, kEndDrag, kDragEnter, kDragLeave, kDragMove, kDragShow };

struct DragFunction {
  FARPROC address;
  const char* name;
};

// The functions stand or fall together: available starts as true, and one failed lookup clears it,
// which turns off dragging for all image lists.
struct DragFunctionTable {
  WByte available;
  // Six functions and a closing row whose null name ends the binding loop.
  DragFunction rows[7];
};

DragFunctionTable g_dragFunctions = {true,
                                     {{nullptr, "ImageList_BeginDrag"},
                                      {nullptr, "ImageList_EndDrag"},
                                      {nullptr, "ImageList_DragEnter"},
                                      {nullptr, "ImageList_DragLeave"},
                                      {nullptr, "ImageList_DragMove"},
                                      {nullptr, "ImageList_DragShowNolock"},
                                      {nullptr, nullptr}}};
// Set after the first attempt whether or not the functions were found, so a failed lookup is not
// repeated.
bool g_dragFunctionsBound = false;

// The caller has to pair the type with the right row, since nothing here checks it. An address
// that was not found comes back as a null pointer, which the drag methods test.
template <class Proc>
Proc DragFunctionAt(int row) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(g_dragFunctions.rows[row].address));
}

// Registers the common-control classes (which also makes the import of the library real,
// not one the loader may drop) and looks up each drag function by its name.
void WImageListBindDragFunctions() {
  W_TRACE_SCOPE("void WImageListBindDragFunctions()");
  INITCOMMONCONTROLSEX init = {sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&init);
  // GetModuleHandleA finds the library only if it is already loaded and takes no reference to it.
  // If it is missing, each address stays null and available becomes false.
  HMODULE module = ::GetModuleHandleA("COMCTL32");
  for (DragFunction* row = g_dragFunctions.rows; row->name; ++row) {
    row->address = module ? ::GetProcAddress(module, row->name) : nullptr;
    if (!row->address) g_dragFunctions.available = false;
  }
  g_dragFunctionsBound = true;
}

// Called by each constructor of WImageListReference, so the table is filled before a drag method
// can run.
void BindDragFunctionsOnce() {
  if (!g_dragFunctionsBound) WImageListBindDragFunctions();
}

// A colour as the system's colour reference where the special values are allowed:
// WColorNone stands for CLR_NONE and WColorDefault for CLR_DEFAULT.
COLORREF SpecialColorReference(const WColor& color) {
  // Both values must be caught before GetRGB, because they are not colours but instructions to the
  // image list functions.
  switch (color.GetColorValue()) {
    case WColorNone:
      return CLR_NONE;
    case WColorDefault:
      return CLR_DEFAULT;
    default:
      return color.GetRGB();
  }
}

// Tries the given module, then the application's executable module, then the process itself. A
// module without a handle counts as none.
HINSTANCE ResourceInstance(const WModule* module) {
  if (module && module->GetHandle()) return module->GetHandle();
  const WModule* exe = WApplication::GetExecutableModule();
  return exe && exe->GetHandle() ? exe->GetHandle() : ::GetModuleHandleA(nullptr);
}

}  // namespace

// ---- the shared owner ----------------------------------------------------------------------

class WImageListReference : public WReferenceObject {
 public:
  WImageListReference(WImageListHandle handle, bool owned);
  WImageListReference(int width, int height, unsigned long flags, int initial, int grow);
  WImageListReference(const WResourceID& id, int width, int grow, const WColor& mask,
                      const WModule* module);
  virtual ~WImageListReference();

  template <class... Args>
  static WImageListReference* Allocate(Args&&... args) {
    return VxGraphicAllocate<WImageListReference>(static_cast<Args&&>(args)...);
  }
  // A new owned list with the source's image size, flags and images.
  static WImageListReference* Copy(const WImageListReference* source);

  // A drag runs as BeginDrag, DragEnter, DragMove as often as needed, DragLeave, EndDrag. After
  // BeginDrag, each of these refuses with false unless a drag is under way. They are const because
  // they change nothing but the mutable drag state.
  WBool BeginDrag(WLong image, const WPoint* hotSpot) const;
  WBool DragEnter(WWindowHandle window, const WPoint* at, WBool screen) const;
  WBool DragLeave(WWindowHandle window) const;
  WBool DragMove(const WPoint* at, WBool screen) const;
  WBool DragShow(WBool show) const;
  WBool EndDrag() const;

  WImageListHandle handle;
  // Whether the destructor destroys the system list. WImageList::Clear(false) turns it off later.
  WByte owned;
  // True from a successful BeginDrag until EndDrag; it also keeps a second BeginDrag from
  // starting.
  mutable WByte dragging;
  // The window the drag image is in, or null. DragMove needs it both as a condition and to convert
  // its point.
  mutable WWindowHandle dragWindow;
  // Kept so that Copy can hand it on to the new reference. A wrapped handle starts with 0, since
  // its flags are not known here.
  WULong creationFlags;
  WLong growCount;

 private:
  // The point in the window's client coordinates: the given one, or the cursor position.
  static POINT DragPoint(WWindowHandle window, const WPoint* at, WBool screen);
};

// Wraps a list made elsewhere. The handle may be null: Copy uses this for a source without a list.
WImageListReference::WImageListReference(WImageListHandle h, bool ownedList)
    : handle(h),
      owned(ownedList),
      dragging(false),
      dragWindow(nullptr),
      creationFlags(0),
      growCount(10) {
  BindDragFunctionsOnce();
}

WImageListReference::WImageListReference(int width, int height, unsigned long flags, int initial,
                                         int grow)
    : handle(nullptr),
      owned(true),
      dragging(false),
      dragWindow(nullptr),
      creationFlags(flags),
      growCount(grow) {
  W_TRACE_SCOPE("WImageListReference::WImageListReference(int, int, unsigned long, int, int)");
  BindDragFunctionsOnce();
  // On failure the handle stays null while the reference lives on; the methods of WImageList test
  // the handle for this reason.
  handle = ::ImageList_Create(width, height, static_cast<UINT>(flags), initial, grow);
}

WImageListReference::WImageListReference(const WResourceID& id, int width, int grow,
                                         const WColor& mask, const WModule* module)
    : handle(nullptr),
      owned(true),
      dragging(false),
      dragWindow(nullptr),
      creationFlags(0),
      growCount(grow) {
  W_TRACE_SCOPE(
      "WImageListReference::WImageListReference(const WResourceID&, int, int, const WColor&, const "
      "WModule*)");
  BindDragFunctionsOnce();
  // CLR_NONE loads the images without a mask. CLR_DEFAULT lets the system take the colour of the
  // bitmap's first pixel as the transparent one.
  COLORREF maskColor = SpecialColorReference(mask);
  // The load call makes the mask by itself; the flag is noted here for a later Copy.
  if (maskColor != CLR_NONE) creationFlags |= ILC_MASK;
  // The system works out the number of images from the bitmap's width: 64 pixels with a width of
  // 16 give four images.
  handle = ::ImageList_LoadImageA(ResourceInstance(module), id.GetID(), width, grow, maskColor,
                                  IMAGE_BITMAP, LR_DEFAULTCOLOR);
}

WImageListReference::~WImageListReference() {
  W_TRACE_SCOPE("WImageListReference::~WImageListReference()");
  // A running drag ends first, while the list it was started from still exists.
  if (dragging) EndDrag();
  if (handle && owned) ::ImageList_Destroy(handle);
  handle = nullptr;
  owned = true;
  dragging = false;
  dragWindow = nullptr;
}

WImageListReference* WImageListReference::Copy(const WImageListReference* source) {
  W_TRACE_SCOPE("WImageListReference* WImageListReference::Copy(const WImageListReference*)");
  // A source without a list gives a reference with a null handle, not a null pointer.
  if (!source || !source->handle) return Allocate(static_cast<WImageListHandle>(nullptr), true);
  WULong flags = source->creationFlags;
  IMAGEINFO info = {};
  // A wrapped list has no recorded flags, so the mask is detected from its first image. An empty
  // list has no image 0 and keeps the recorded flags. The bitmaps in info belong to the list and
  // are not deleted here.
  if (::ImageList_GetImageInfo(source->handle, 0, &info) && info.hbmMask) flags |= ILC_MASK;
  // The system's own duplicate: adding the whole image bitmap again miscounts the images of
  // a list that keeps them in a grid several images wide.
  WImageListReference* copy = Allocate(::ImageList_Duplicate(source->handle), true);
  copy->creationFlags = flags;
  copy->growCount = source->growCount;
  return copy;
}

POINT WImageListReference::DragPoint(WWindowHandle window, const WPoint* at, WBool screen) {
  POINT point = {0, 0};
  if (at) {
    point.x = at->x;
    point.y = at->y;
  } else {
    ::GetCursorPos(&point);
    screen = true;
  }
  // The cursor position is in screen coordinates, so it is converted whatever the caller said.
  // With a client area starting at (100, 50), the screen point (130, 70) becomes (30, 20). For the
  // desktop window the point is left as it is.
  if (screen && window != ::GetDesktopWindow()) ::MapWindowPoints(nullptr, window, &point, 1);
  return point;
}

WBool WImageListReference::BeginDrag(WLong image, const WPoint* hotSpot) const {
  W_TRACE_SCOPE("WBool WImageListReference::BeginDrag(WLong, const WPoint*) const");
  BeginDragProc begin = DragFunctionAt<BeginDragProc>(kBeginDrag);
  // Refuses a second start on the same reference, so the running drag keeps its state.
  if (dragging || !g_dragFunctions.available || !begin) return false;
  // Without a hot spot the image hangs from its upper left corner.
  int x = hotSpot ? hotSpot->x : 0;
  int y = hotSpot ? hotSpot->y : 0;
  dragging = begin(handle, image, x, y) != FALSE;
  return dragging;
}

WBool WImageListReference::DragEnter(WWindowHandle window, const WPoint* at, WBool screen) const {
  W_TRACE_SCOPE("WBool WImageListReference::DragEnter(WWindowHandle, const WPoint*, WBool) const");
  DragEnterProc enter = DragFunctionAt<DragEnterProc>(kDragEnter);
  if (!dragging || !g_dragFunctions.available || !enter) return false;
  // No window means that the image is dragged over the whole desktop.
  if (!window) window = ::GetDesktopWindow();
  POINT point = DragPoint(window, at, screen);
  // Noted before the call and whatever its result, so that DragMove, DragLeave and EndDrag work
  // with this window.
  dragWindow = window;
  return enter(window, point.x, point.y) != FALSE;
}

WBool WImageListReference::DragLeave(WWindowHandle window) const {
  W_TRACE_SCOPE("WBool WImageListReference::DragLeave(WWindowHandle) const");
  DragLeaveProc leave = DragFunctionAt<DragLeaveProc>(kDragLeave);
  if (!dragging || !g_dragFunctions.available || !leave) return false;
  // No window means the one entered last.
  if (!window) window = dragWindow;
  WBool left = leave(window) != FALSE;
  // Leaving another window does not disturb the current one. Once dragWindow is null, DragMove is
  // refused until the next DragEnter.
  if (window == dragWindow) dragWindow = nullptr;
  return left;
}

WBool WImageListReference::DragMove(const WPoint* at, WBool screen) const {
  W_TRACE_SCOPE("WBool WImageListReference::DragMove(const WPoint*, WBool) const");
  DragMoveProc move = DragFunctionAt<DragMoveProc>(kDragMove);
  if (!dragging || !dragWindow || !g_dragFunctions.available || !move) return false;
  POINT point = DragPoint(dragWindow, at, screen);
  return move(point.x, point.y) != FALSE;
}

// Hides or shows the drag image without ending the drag, for instance while the window beneath is
// redrawn.
WBool WImageListReference::DragShow(WBool show) const {
  W_TRACE_SCOPE("WBool WImageListReference::DragShow(WBool) const");
  DragShowProc showProc = DragFunctionAt<DragShowProc>(kDragShow);
  if (!dragging || !g_dragFunctions.available || !showProc) return false;
  return showProc(show) != FALSE;
}

WBool WImageListReference::EndDrag() const {
  W_TRACE_SCOPE("WBool WImageListReference::EndDrag() const");
  EndDragProc end = DragFunctionAt<EndDragProc>(kEndDrag);
  if (!dragging || !g_dragFunctions.available || !end) return false;
  // Has to come before dragging is cleared, because DragLeave refuses when no drag is under way
  // and the image would stay in the window.
  if (dragWindow) DragLeave(dragWindow);
  dragging = false;
  end();
  // The system function reports nothing; at this point the flag has passed the test above, so the
  // answer is true.
  return g_dragFunctions.available;
}

// ---- the value -------------------------------------------------------------------------------

W_CLASS_IMPLEMENT(WImageList, WObject)

WImageList::WImageList() : _reference(nullptr) {}

// The constructors set the reference to null before Create, which releases whatever reference it
// finds there.
WImageList::WImageList(WImageListHandle handle, bool autoDestroy) : _reference(nullptr) {
  Create(handle, autoDestroy);
}

WImageList::WImageList(int width, int height, unsigned long flags, int initial, int grow)
    : _reference(nullptr) {
  Create(width, height, flags, initial, grow);
}

// With copy the images are duplicated; without it both objects use one system list, and a change
// through one shows in the other.
WImageList::WImageList(const WImageList& other, bool copy) : WObject(other), _reference(nullptr) {
  Create(other, copy);
}

WImageList::WImageList(const WResourceID& id, int width, int grow, const WColor& mask,
                       const WModule* module)
    : _reference(nullptr) {
  Create(id, width, grow, mask, module);
}

WImageList::~WImageList() { Clear(true); }

WBool WImageList::Clear(WBool destroy) {
  W_TRACE_SCOPE("WBool WImageList::Clear(WBool)");
  // The flag sits in the shared reference, so this holds for each WImageList that shares it: none
  // of them will destroy the list, and whoever holds the handle has to.
  if (_reference && !destroy) _reference->owned = false;
  VxGraphicRelease(_reference);
  return true;
}

// This and the next two overloads answer whether a reference was allocated. Whether the system
// list exists is seen from GetHandle.
WBool WImageList::Create(WImageListHandle handle, WBool autoDestroy) {
  Clear(true);
  _reference = WImageListReference::Allocate(handle, static_cast<bool>(autoDestroy));
  return _reference != nullptr;
}

WBool WImageList::Create(int width, int height, unsigned long flags, int initial, int grow) {
  Clear(true);
  _reference = WImageListReference::Allocate(width, height, flags, initial, grow);
  return _reference != nullptr;
}

WBool WImageList::Create(const WResourceID& id, int width, int grow, const WColor& mask,
                         const WModule* module) {
  Clear(true);
  _reference = WImageListReference::Allocate(id, width, grow, mask, module);
  return _reference != nullptr;
}

WBool WImageList::Create(const WImageList& other, WBool copy) {
  // Sharing with itself would change nothing and is answered with false. Copying from itself goes
  // on and gives this object a list of its own.
  if (&other == this && !copy) return false;
  WImageListReference* next;
  if (copy && other._reference) {
    next = WImageListReference::Copy(other._reference);
  } else {
    next = other._reference;
    // The new share is taken before the old one is dropped. If both objects already hold the same
    // reference, the other order could destroy it in between.
    if (next) next->Reference();
  }
  WImageListReference* old = _reference;
  _reference = next;
  if (old) old->Unreference();
  return _reference != nullptr;
}

// Shares the list; use Create with copy set to get separate images.
WImageList& WImageList::operator=(const WImageList& other) {
  Create(other, false);
  return *this;
}

// Compares handles, not images: a copy differs from its source, and two objects without a list are
// equal.
WInt WImageList::operator==(const WImageList& other) const {
  return GetHandle() == other.GetHandle() ? 1 : 0;
}

WInt WImageList::operator!=(const WImageList& other) const {
  return GetHandle() != other.GetHandle() ? 1 : 0;
}

WImageListHandle WImageList::GetHandle() const { return _reference ? _reference->handle : nullptr; }

// ---- images ----------------------------------------------------------------------------------

WLong WImageList::Add(const WBitmap& image) { return Add(image, WBitmap::GetNullBitmap()); }

WLong WImageList::Add(const WBitmap& image, const WBitmap& mask) {
  W_TRACE_SCOPE("WLong WImageList::Add(const WBitmap&, const WBitmap&)");
  WImageListHandle handle = GetHandle();
  if (!handle) return -1;
  // Returns the index of the first new image, or -1. A bitmap may hold several images side by
  // side: 48 pixels wide in a list of width 16 adds three. The system copies the pixels, so both
  // bitmaps stay the caller's.
  return ::ImageList_Add(handle, image.GetHandle(), mask.GetHandle());
}

WLong WImageList::Add(const WIcon& icon) {
  W_TRACE_SCOPE("WLong WImageList::Add(const WIcon&)");
  WImageListHandle handle = GetHandle();
  if (!handle) return -1;
  // The index -1 makes ImageList_ReplaceIcon append the icon; the result is its new index.
  return ::ImageList_ReplaceIcon(handle, -1, icon.GetHandle());
}

WLong WImageList::Add(const WBitmap& image, const WColor& maskColor) {
  W_TRACE_SCOPE("WLong WImageList::Add(const WBitmap&, const WColor&)");
  WImageListHandle handle = GetHandle();
  if (!handle) return -1;
  // The mask is made from the bitmap: pixels of the given colour become transparent.
  return ::ImageList_AddMasked(handle, image.GetHandle(), maskColor.GetRGB());
}

WBool WImageList::Delete(WLong image) {
  W_TRACE_SCOPE("WBool WImageList::Delete(WLong)");
  WImageListHandle handle = GetHandle();
  // Later images move down by one: after deleting 1, the former image 2 is number 1. An index of
  // -1 would empty the list, as DeleteAll does.
  return handle && ::ImageList_Remove(handle, image);
}

WBool WImageList::DeleteAll() {
  W_TRACE_SCOPE("WBool WImageList::DeleteAll()");
  WImageListHandle handle = GetHandle();
  return handle && ::ImageList_Remove(handle, -1);
}

WBool WImageList::Replace(WLong image, const WBitmap& bitmap, const WBitmap& mask) {
  W_TRACE_SCOPE("WBool WImageList::Replace(WLong, const WBitmap&, const WBitmap&)");
  WImageListHandle handle = GetHandle();
  if (!handle) return false;
  return ::ImageList_Replace(handle, image, bitmap.GetHandle(), mask.GetHandle()) != FALSE;
}

WBool WImageList::Replace(WLong image, const WIcon& icon) {
  W_TRACE_SCOPE("WBool WImageList::Replace(WLong, const WIcon&)");
  WImageListHandle handle = GetHandle();
  if (!handle) return false;
  // The system answers with the index, and 0 is a valid one, so the test is against -1. Passing -1
  // as the image appends the icon.
  return ::ImageList_ReplaceIcon(handle, image, icon.GetHandle()) != -1;
}

WBool WImageList::Draw(WLong image, const WCanvas& canvas, const WPoint& at,
                       WILDrawingStyle style) const {
  W_TRACE_SCOPE(
      "WBool WImageList::Draw(WLong, const WCanvas&, const WPoint&, WILDrawingStyle) const");
  // Negative indexes are turned away before they reach the system.
  if (image < 0) return false;
  WImageListHandle handle = GetHandle();
  if (!handle) return false;
  return ::ImageList_Draw(handle, image, canvas.GetHandle(), at.x, at.y, style) != FALSE;
}

WBool WImageList::Draw(WLong image, const WCanvas& canvas, const WPoint& at, const WSize& size,
                       const WColor& background, const WColor& foreground,
                       WILDrawingStyle style) const {
  W_TRACE_SCOPE(
      "WBool WImageList::Draw(WLong, const WCanvas&, const WPoint&, const WSize&, const WColor&, "
      "const WColor&, WILDrawingStyle) const");
  if (image < 0) return false;
  WImageListHandle handle = GetHandle();
  if (!handle) return false;
  // A size of zero by zero draws the whole image. The background may be WColorNone for a
  // transparent one or WColorDefault for the list's own; the foreground matters for the blending
  // styles.
  return ::ImageList_DrawEx(handle, image, canvas.GetHandle(), at.x, at.y, size.cx, size.cy,
                            SpecialColorReference(background), SpecialColorReference(foreground),
                            style) != FALSE;
}

WBool WImageList::SetBackColor(const WColor& color) {
  W_TRACE_SCOPE("WBool WImageList::SetBackColor(const WColor&)");
  WImageListHandle handle = GetHandle();
  if (!handle) return false;
  return ::ImageList_SetBkColor(handle, color.GetRGB()) != CLR_NONE;
}

WColor WImageList::GetBackColor() const {
  W_TRACE_SCOPE("WColor WImageList::GetBackColor() const");
  WImageListHandle handle = GetHandle();
  WColor color;
  color.SetRGB(handle ? ::ImageList_GetBkColor(handle) : CLR_NONE);
  return color;
}

WIcon WImageList::ExtractIconA(WLong image, WILDrawingStyle style) const {
  WImageListHandle handle = GetHandle();
  // ImageList_GetIcon creates a new icon, so the returned WIcon is told to destroy it. Without a
  // list the result is an icon with a null handle.
  return WIcon(handle ? ::ImageList_GetIcon(handle, image, style) : nullptr, true);
}

WInt WImageList::GetWidth() const {
  int width = 0, height = 0;
  WImageListHandle handle = GetHandle();
  // The system gives both sizes at once; the height is not used here. No list or a failed call
  // gives 0.
  if (!handle || !::ImageList_GetIconSize(handle, &width, &height)) return 0;
  return width;
}

WInt WImageList::GetHeight() const {
  int width = 0, height = 0;
  WImageListHandle handle = GetHandle();
  if (!handle || !::ImageList_GetIconSize(handle, &width, &height)) return 0;
  return height;
}

WBool WImageList::SetWidth(WInt width) {
  WImageListHandle handle = GetHandle();
  if (!handle) return false;
  // The system sets both sizes together, so the present height is read back and passed along.
  // Changing the size removes all images, so it has to be set before images are added.
  return ::ImageList_SetIconSize(handle, width, GetHeight()) != FALSE;
}

WBool WImageList::SetHeight(WInt height) {
  WImageListHandle handle = GetHandle();
  if (!handle) return false;
  return ::ImageList_SetIconSize(handle, GetWidth(), height) != FALSE;
}

WInt WImageList::GetCount() const {
  WImageListHandle handle = GetHandle();
  return handle ? ::ImageList_GetImageCount(handle) : 0;
}

WBool WImageList::ExtractImageInformation(WLong image, WImageInformation* info) const {
  if (!info) return false;
  IMAGEINFO system = {};
  WImageListHandle handle = GetHandle();
  WBool found = handle && ::ImageList_GetImageInfo(handle, image, &system);
  // The bitmaps belong to the image list, so users of info must not delete them or keep them
  // longer than the list. When nothing was found, the handles are null and the rectangle is zero.
  info->image.Create(system.hbmImage, false);
  info->mask.Create(system.hbmMask, false);
  info->rectangle.x = system.rcImage.left;
  info->rectangle.y = system.rcImage.top;
  // The system gives edges, the answer a size: left 16 and right 32 become x 16 and width 16.
  info->rectangle.width = system.rcImage.right - system.rcImage.left;
  info->rectangle.height = system.rcImage.bottom - system.rcImage.top;
  return found;
}

// Uses the two lists passed in, not this object's own. The result is a new, owned list, with the
// second image offset by dx and dy from the first; it has a null handle if either list is missing.
WImageList WImageList::Merge(const WImageList& first, WLong firstImage, const WImageList& second,
                             WLong secondImage, WInt dx, WInt dy) const {
  HIMAGELIST merged = nullptr;
  if (first.GetHandle() && second.GetHandle())
    merged =
        ::ImageList_Merge(first.GetHandle(), firstImage, second.GetHandle(), secondImage, dx, dy);
  return WImageList(merged, true);
}

WBool WImageList::Overlay(WLong image, WLong overlay) {
  WImageListHandle handle = GetHandle();
  // Overlay numbers count from 1, as a drawing style with overlay 0 means none.
  if (!handle || overlay < 1 || overlay > 4) return false;
  return ::ImageList_SetOverlayImage(handle, image, overlay) != FALSE;
}

// ---- the drag image --------------------------------------------------------------------------

WImageList WImageList::GetDragImageList() const {
  // The list belongs to the system's drag, so it is wrapped without ownership; destroying it here
  // would break the running drag.
  return WImageList(::ImageList_GetDragImage(nullptr, nullptr), false);
}

WPoint WImageList::GetDragPosition() const {
  POINT point = {0, 0};
  ::ImageList_GetDragImage(&point, nullptr);
  WPoint answer;
  answer.x = point.x;
  answer.y = point.y;
  return answer;
}

// Where the drag image lies relative to the drag position. The null first argument leaves that
// position out.
WPoint WImageList::GetDragOffset() const {
  POINT point = {0, 0};
  ::ImageList_GetDragImage(nullptr, &point);
  WPoint answer;
  answer.x = point.x;
  answer.y = point.y;
  return answer;
}

// As in the other drag methods, an object without a reference answers false. The drag state sits
// in the reference, so objects that share it also share the drag.
WBool WImageList::BeginDrag(WLong image, const WPoint* hotSpot) const {
  return _reference && _reference->BeginDrag(image, hotSpot);
}

WBool WImageList::DragEnter(WWindowHandle window, const WPoint* at, WBool screen) const {
  return _reference && _reference->DragEnter(window, at, screen);
}

// A null window becomes a null handle, which the reference reads as the desktop.
WBool WImageList::DragEnter(const WWindow* window, const WPoint* at, WBool screen) const {
  return DragEnter(window ? window->GetHandle() : static_cast<WWindowHandle>(nullptr), at, screen);
}

WBool WImageList::DragLeave(WWindowHandle window) const {
  return _reference && _reference->DragLeave(window);
}

// A null window leaves the one entered last.
WBool WImageList::DragLeave(const WWindow* window) const {
  return DragLeave(window ? window->GetHandle() : static_cast<WWindowHandle>(nullptr));
}

WBool WImageList::DragMove(const WPoint* at, WBool screen) const {
  return _reference && _reference->DragMove(at, screen);
}

WBool WImageList::DragShow(WBool show) const { return _reference && _reference->DragShow(show); }

WBool WImageList::EndDrag() const { return _reference && _reference->EndDrag(); }
