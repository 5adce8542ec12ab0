// Bitmaps and their shared owner.
#include <vexmol/wbitmap.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wcolor.hpp>
#include <vexmol/wgeometry.hpp>
#include <vexmol/wicon.hpp>
#include <vexmol/wmodule.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wtrace.hpp>

#include "vxinternal.hpp"

namespace {

// OBM_CLOSE ... OBM_RGARROWI, in the order of WStockBitmap.
const WUShort kStockBitmaps[] = {32754, 32753, 32752, 32750, 32751, 32749, 32748, 32747, 32738,
                                 32739, 32766, 32760, 32759, 32758, 32761, 32743, 32742, 32740,
                                 32741, 32746, 32745, 32744, 32737, 32736, 32734, 32735};
const int kStockBitmapCount = sizeof(kStockBitmaps) / sizeof(kStockBitmaps[0]);
// The stock constructor uses a WStockBitmap value as an index into this table, so the entries must
// keep the order of the enumeration; the check catches a lost or extra entry, not a swapped one.
static_assert(kStockBitmapCount == 26, "26 system bitmaps");

// The background of an icon drawn without a colour.
const COLORREF kLightGray = 0xC0C0C0;

// The module's instance, or the executable's when there is none.
HINSTANCE ResourceInstance(const WModule* module) {
  // A module object that holds no handle counts as no module, so the lookup falls back to the
  // executable's resources.
  if (module && module->GetHandle()) return module->GetHandle();
  return ::GetModuleHandleA(nullptr);
}

}  // namespace

// ---- the shared owner ----------------------------------------------------------------------

class WBitmapReference : public WReferenceObject {
 public:
  WBitmapReference(const WIcon& icon, WCanvas* canvas, const WPoint& at);
  WBitmapReference(const WIcon& icon, const WColor* background);
  WBitmapReference(const WBitmap& source, unsigned width, unsigned height);
  WBitmapReference(const WResourceID& id, const WModule* module);
  explicit WBitmapReference(WStockBitmap stock);
  WBitmapReference(const char* libraryFile, const WResourceID& id);
  WBitmapReference(const char* fileName, bool monochrome);
  WBitmapReference(WBitmapHandle handle, bool autoDestroy);
  WBitmapReference(WDeviceHandle dc, unsigned width, unsigned height);
  WBitmapReference(unsigned width, unsigned height, unsigned planes, unsigned bitsPerPixel);
  virtual ~WBitmapReference();

  template <class... Args>
  static WBitmapReference* Allocate(Args&&... args) {
    // The casts forward the arguments with their types unchanged, so the overload is chosen here:
    // (source, width, height) reaches the copying constructor, while (dc, width, height) reaches
    // the one for a compatible bitmap.
    return VxGraphicAllocate<WBitmapReference>(static_cast<Args&&>(args)...);
  }

  // Set in flags when the handle is only borrowed; the destructor then leaves the bitmap to the
  // caller.
  enum { kKeep = 1 };

  // Null after a constructor that could not make its bitmap. The owner object still exists then,
  // so success is judged by this handle and not by the presence of an owner.
  WBitmapHandle handle;
  WByte flags;
  // The constructors leave both sizes at 0. WBitmap::GetWidthHeight fills them in afterwards, and
  // every value sharing this owner reads the same pair.
  WUInt width;
  WUInt height;
};

// Copies an icon-sized piece of the canvas, starting at the given point, and draws the icon over
// it, so that the icon's transparent parts show what the canvas had there. Without a canvas or its
// device context the handle stays null.
WBitmapReference::WBitmapReference(const WIcon& icon, WCanvas* canvas, const WPoint& at)
    : handle(nullptr), flags(0), width(0), height(0) {
  W_TRACE_SCOPE("WBitmapReference::WBitmapReference(const WIcon&, WCanvas*, const WPoint&)");
  HDC dc = canvas ? canvas->GetHandle() : nullptr;
  if (!dc) return;
  int cx = ::GetSystemMetrics(SM_CXICON);
  int cy = ::GetSystemMetrics(SM_CYICON);
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, cx, cy);
  if (memory && bitmap) {
    // The bitmap previously in the memory context is remembered and put back after drawing: the
    // new bitmap must leave the context before it can be used in another one or deleted.
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    if (previous && previous != HGDI_ERROR) {
      ::BitBlt(memory, 0, 0, cx, cy, dc, at.x, at.y, SRCCOPY);
      ::DrawIcon(memory, 0, 0, icon.GetHandle());
      ::SelectObject(memory, previous);
    }
  }
  if (memory) {
    ::SetLastError(0);
    ::DeleteDC(memory);
  }
  handle = bitmap;
}

WBitmapReference::WBitmapReference(const WIcon& icon, const WColor* background)
    : handle(nullptr), flags(0), width(0), height(0) {
  W_TRACE_SCOPE("WBitmapReference::WBitmapReference(const WIcon&, const WColor*)");
  // With no background given, the icon's transparent parts come out light gray.
  COLORREF color = background ? background->GetRGB() : kLightGray;
  int cx = ::GetSystemMetrics(SM_CXICON);
  int cy = ::GetSystemMetrics(SM_CYICON);
  HWND desktop = ::GetDesktopWindow();
  HDC screen = ::GetDC(desktop);
  if (!screen) return;
  HDC memory = ::CreateCompatibleDC(screen);
  // Made compatible with the screen and not with the memory context: a new memory context holds a
  // monochrome bitmap, and one compatible with it would lose the icon's colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, cx, cy);
  if (memory && bitmap) {
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    if (previous && previous != HGDI_ERROR) {
      RECT area = {0, 0, cx, cy};
      HBRUSH brush = ::CreateSolidBrush(color);
      // Without a brush only the fill is left out; the icon is still drawn.
      if (brush) {
        ::FillRect(memory, &area, brush);
        ::DeleteObject(brush);
      }
      ::DrawIcon(memory, 0, 0, icon.GetHandle());
      ::SelectObject(memory, previous);
    }
  }
  if (memory) ::DeleteDC(memory);
  ::ReleaseDC(desktop, screen);
  handle = bitmap;
}

WBitmapReference::WBitmapReference(const WBitmap& source, unsigned w, unsigned h)
    : handle(nullptr), flags(0), width(0), height(0) {
  W_TRACE_SCOPE("WBitmapReference::WBitmapReference(const WBitmap&, unsigned, unsigned)");
  HBITMAP original = source.GetHandle();
  if (!original) return;
  // Lets the system hand back the source itself when it already has the wanted size, which the
  // comparison below detects. With 64 and 32 the flag is set; with a 0 in either place it is not,
  // and a real copy is asked for at once.
  UINT copyFlags = (w != 0 && h != 0) ? LR_COPYRETURNORG : 0;
  handle = static_cast<HBITMAP>(
      ::CopyImage(original, IMAGE_BITMAP, static_cast<int>(w), static_cast<int>(h), copyFlags));
  // The system may answer the source itself; this owner deletes its bitmap, so it needs a copy.
  if (handle == original)
    handle = static_cast<HBITMAP>(
        ::CopyImage(original, IMAGE_BITMAP, static_cast<int>(w), static_cast<int>(h), 0));
}

WBitmapReference::WBitmapReference(const WResourceID& id, const WModule* module)
    : handle(nullptr), flags(0), width(0), height(0) {
  W_TRACE_SCOPE("WBitmapReference::WBitmapReference(const WResourceID&, const WModule*)");
  handle = ::LoadBitmapA(ResourceInstance(module), id.GetID());
}

WBitmapReference::WBitmapReference(WStockBitmap stock)
    : handle(nullptr), flags(0), width(0), height(0) {
  W_TRACE_SCOPE("WBitmapReference::WBitmapReference(WStockBitmap)");
  // The range test keeps the table index within 0 to 25; for other values the handle stays null.
  // Value 0, for example, loads the resource numbered 32754. The null instance makes the system
  // look among its own bitmaps.
  if (stock >= 0 && stock < kStockBitmapCount)
    handle = ::LoadBitmapA(nullptr, MAKEINTRESOURCEA(kStockBitmaps[stock]));
}

WBitmapReference::WBitmapReference(const char* libraryFile, const WResourceID& id)
    : handle(nullptr), flags(0), width(0), height(0) {
  W_TRACE_SCOPE("WBitmapReference::WBitmapReference(const char*, const WResourceID&)");
  if (!libraryFile) return;
  // Mapped as data: only its resources are read, none of its code runs.
  HMODULE library = ::LoadLibraryExA(libraryFile, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!library) return;
  // The loaded bitmap is a GDI object of its own and does not depend on the mapping, so the
  // library can be released right after this call.
  handle = ::LoadBitmapA(library, id.GetID());
  ::FreeLibrary(library);
}

WBitmapReference::WBitmapReference(const char* fileName, bool monochrome)
    : handle(nullptr), flags(0), width(0), height(0) {
  W_TRACE_SCOPE("WBitmapReference::WBitmapReference(const char*, bool)");
  if (!fileName) return;
  // The two zero sizes in the load call, without a default-size flag, keep the dimensions stored
  // in the file. The monochrome flag is added only on request.
  UINT load = LR_LOADFROMFILE | LR_VGACOLOR | (monochrome ? LR_MONOCHROME : 0);
  handle = static_cast<HBITMAP>(::LoadImageA(nullptr, fileName, IMAGE_BITMAP, 0, 0, load));
}

// With autoDestroy false the caller keeps ownership and must keep the bitmap alive for as long as
// any value shares this owner.
WBitmapReference::WBitmapReference(WBitmapHandle h, bool autoDestroy)
    : handle(h), flags(autoDestroy ? 0 : kKeep), width(0), height(0) {
  W_TRACE_SCOPE("WBitmapReference::WBitmapReference(WBitmapHandle, bool)");
}

WBitmapReference::WBitmapReference(WDeviceHandle dc, unsigned w, unsigned h)
    : handle(nullptr), flags(0), width(0), height(0) {
  W_TRACE_SCOPE("WBitmapReference::WBitmapReference(WDeviceHandle, unsigned, unsigned)");
  handle = ::CreateCompatibleBitmap(dc, static_cast<int>(w), static_cast<int>(h));
}

WBitmapReference::WBitmapReference(unsigned w, unsigned h, unsigned planes, unsigned bits)
    : handle(nullptr), flags(0), width(0), height(0) {
  W_TRACE_SCOPE("WBitmapReference::WBitmapReference(unsigned, unsigned, unsigned, unsigned)");
  // No initial bits are passed, so the pixels are undefined until something is drawn.
  handle = ::CreateBitmap(static_cast<int>(w), static_cast<int>(h), planes, bits, nullptr);
}

WBitmapReference::~WBitmapReference() {
  W_TRACE_SCOPE("WBitmapReference::~WBitmapReference()");
  // GDI refuses to delete a bitmap that is still selected into a device context, so users of the
  // handle must deselect it before the last value lets go.
  if (handle && !(flags & kKeep)) ::DeleteObject(handle);
  handle = nullptr;
  flags = 0;
  width = 0;
  height = 0;
}

// ---- the value -------------------------------------------------------------------------------

W_CLASS_IMPLEMENT(WBitmap, WObject)

WBitmap::WBitmap() : _reference(nullptr) {}

// With a width or height of 0 the new value shares the source's owner and no pixels are copied;
// Create decides this.
WBitmap::WBitmap(const WBitmap& source, WUInt width, WUInt height)
    : WObject(source), _reference(nullptr) {
  Create(source, width, height);
}

// Like the other constructors below, this has no way to return failure: a caller has to test
// GetHandle for null afterwards. The reference is nulled first because Create inspects or releases
// the old one.
WBitmap::WBitmap(const WIcon& icon, WCanvas* canvas) : _reference(nullptr) { Create(icon, canvas); }

WBitmap::WBitmap(const WIcon& icon, WCanvas* canvas, const WPoint& at) : _reference(nullptr) {
  Create(icon, canvas, at);
}

WBitmap::WBitmap(const WIcon& icon, const WColor* background) : _reference(nullptr) {
  Create(icon, background);
}

WBitmap::WBitmap(const WResourceID& id, const WModule* module) : _reference(nullptr) {
  Create(id, module);
}

WBitmap::WBitmap(WStockBitmap stock) : _reference(nullptr) { Create(stock); }

WBitmap::WBitmap(const char* libraryFile, const WResourceID& id) : _reference(nullptr) {
  Create(libraryFile, id);
}

WBitmap::WBitmap(const char* fileName, bool monochrome) : _reference(nullptr) {
  Create(fileName, monochrome);
}

WBitmap::WBitmap(WBitmapHandle handle, bool autoDestroy) : _reference(nullptr) {
  Create(handle, autoDestroy);
}

WBitmap::WBitmap(WDeviceHandle dc, unsigned width, unsigned height) : _reference(nullptr) {
  Create(dc, width, height);
}

WBitmap::WBitmap(unsigned width, unsigned height, unsigned planes, unsigned bitsPerPixel)
    : _reference(nullptr) {
  Create(width, height, planes, bitsPerPixel);
}

WBitmap::~WBitmap() { Clear(); }

// Assignment shares the owner, so drawing into the bitmap through one value afterwards shows in
// the other as well.
WBitmap& WBitmap::operator=(const WBitmap& other) {
  Create(other, 0, 0);
  return *this;
}

WBool WBitmap::Create(const WIcon& icon, WCanvas* canvas) {
  W_TRACE_SCOPE("WBool WBitmap::Create(const WIcon&, WCanvas*)");
  WPoint origin;
  return Create(icon, canvas, origin);
}

// The Create overloads that make a new bitmap share this order: let go of the old owner, allocate
// the new one, measure it, then answer whether there is a handle. On failure the former bitmap is
// therefore gone from this value and not restored.
WBool WBitmap::Create(const WIcon& icon, WCanvas* canvas, const WPoint& at) {
  W_TRACE_SCOPE("WBool WBitmap::Create(const WIcon&, WCanvas*, const WPoint&)");
  Clear();
  _reference = WBitmapReference::Allocate(icon, canvas, at);
  GetWidthHeight();
  return GetHandle() != nullptr;
}

WBool WBitmap::Create(const WIcon& icon, const WColor* background) {
  W_TRACE_SCOPE("WBool WBitmap::Create(const WIcon&, const WColor*)");
  Clear();
  _reference = WBitmapReference::Allocate(icon, background);
  GetWidthHeight();
  return GetHandle() != nullptr;
}

WBool WBitmap::Create(const WResourceID& id, const WModule* module) {
  W_TRACE_SCOPE("WBool WBitmap::Create(const WResourceID&, const WModule*)");
  Clear();
  _reference = WBitmapReference::Allocate(id, module);
  GetWidthHeight();
  return GetHandle() != nullptr;
}

WBool WBitmap::Create(WStockBitmap stock) {
  W_TRACE_SCOPE("WBool WBitmap::Create(WStockBitmap)");
  Clear();
  _reference = WBitmapReference::Allocate(stock);
  GetWidthHeight();
  return GetHandle() != nullptr;
}

WBool WBitmap::Create(const WChar* libraryFile, const WResourceID& id) {
  W_TRACE_SCOPE("WBool WBitmap::Create(const WChar*, const WResourceID&)");
  Clear();
  _reference = WBitmapReference::Allocate(libraryFile, id);
  GetWidthHeight();
  return GetHandle() != nullptr;
}

WBool WBitmap::Create(const WChar* fileName, WBool monochrome) {
  W_TRACE_SCOPE("WBool WBitmap::Create(const WChar*, WBool)");
  Clear();
  _reference = WBitmapReference::Allocate(fileName, monochrome);
  GetWidthHeight();
  return GetHandle() != nullptr;
}

// Clear runs before the handle is taken over, so the handle must not belong to a bitmap that this
// value's present owner would delete.
WBool WBitmap::Create(WBitmapHandle handle, WBool autoDestroy) {
  W_TRACE_SCOPE("WBool WBitmap::Create(WBitmapHandle, WBool)");
  Clear();
  _reference = WBitmapReference::Allocate(handle, autoDestroy);
  GetWidthHeight();
  return GetHandle() != nullptr;
}

WBool WBitmap::Create(WDeviceHandle dc, WUInt width, WUInt height) {
  W_TRACE_SCOPE("WBool WBitmap::Create(WDeviceHandle, WUInt, WUInt)");
  Clear();
  _reference = WBitmapReference::Allocate(dc, width, height);
  GetWidthHeight();
  return GetHandle() != nullptr;
}

WBool WBitmap::Create(WUInt width, WUInt height, WUInt planes, WUInt bitsPerPixel) {
  W_TRACE_SCOPE("WBool WBitmap::Create(WUInt, WUInt, WUInt, WUInt)");
  Clear();
  _reference = WBitmapReference::Allocate(width, height, planes, bitsPerPixel);
  GetWidthHeight();
  return GetHandle() != nullptr;
}

WBool WBitmap::Create(const WBitmap& source, WUInt width, WUInt height) {
  W_TRACE_SCOPE("WBool WBitmap::Create(const WBitmap&, WUInt, WUInt)");
  // Giving a value to itself changes nothing and answers true, even when it holds no bitmap.
  if (&source == this) return true;
  // Shares unless both sizes are given and differ from the source's. For a source of 32 by 32, the
  // sizes (0, 0), (64, 0) and (32, 32) share its owner, while (64, 32) makes a stretched copy with
  // an owner of its own.
  if (width == 0 || height == 0 || (width == source.GetWidth() && height == source.GetHeight())) {
    VxGraphicShare(_reference, source._reference);
  } else {
    // The source may be a copy sharing this value's owner: make the new one before letting go.
    WBitmapReference* resized = WBitmapReference::Allocate(source, width, height);
    Clear();
    _reference = resized;
  }
  GetWidthHeight();
  return GetHandle() != nullptr;
}

// Reads the dimensions from the system and stores them in the shared owner. A value without an
// owner answers true, as there is nothing to measure; only an owner with a null handle answers
// false.
WBool WBitmap::GetWidthHeight() {
  W_TRACE_SCOPE("WBool WBitmap::GetWidthHeight()");
  if (!_reference) return true;
  if (!_reference->handle) {
    _reference->width = 0;
    _reference->height = 0;
    return false;
  }
  BITMAP record = {};
  if (::GetObjectA(_reference->handle, sizeof(record), &record)) {
    _reference->width = static_cast<WUInt>(record.bmWidth);
    _reference->height = static_cast<WUInt>(record.bmHeight);
  } else {
    // A handle the system cannot describe gets the size 0 by 0, yet the answer below is still
    // true.
    _reference->width = 0;
    _reference->height = 0;
  }
  return true;
}

// The getters return the stored sizes without asking the system again, and 0 or null when there is
// no owner.
WUInt WBitmap::GetWidth() const { return _reference ? _reference->width : 0; }
WUInt WBitmap::GetHeight() const { return _reference ? _reference->height : 0; }
WBitmapHandle WBitmap::GetHandle() const { return _reference ? _reference->handle : nullptr; }

WBool WBitmap::Clear() {
  W_TRACE_SCOPE("WBool WBitmap::Clear()");
  VxGraphicRelease(_reference);
  return true;
}

// Recolours the bitmap in place in two passes: the first builds a one-bit mask of the matching
// pixels, the second paints through it. No private copy is made, so every value sharing the owner
// sees the change.
WBool WBitmap::MapColor(const WColor& from, const WColor& to) {
  W_TRACE_SCOPE("WBool WBitmap::MapColor(const WColor&, const WColor&)");
  HBITMAP bitmap = GetHandle();
  if (!bitmap) return false;
  int width = static_cast<int>(GetWidth());
  int height = static_cast<int>(GetHeight());
  HDC colorDC = ::CreateCompatibleDC(nullptr);
  HDC maskDC = ::CreateCompatibleDC(nullptr);
  // One bit per pixel matters: when a colour bitmap is copied into a monochrome one, GDI turns
  // pixels equal to the source context's background colour into 1 and the rest into 0.
  HBITMAP mask = ::CreateBitmap(width, height, 1, 1, nullptr);
  // This is also the answer of the method: it tells whether both contexts and the mask could be
  // made.
  WBool made = colorDC && maskDC && mask;
  if (made) {
    // GDI lets a bitmap be selected into only one device context at a time, so callers must not
    // have this one selected elsewhere during the call.
    HGDIOBJ previousBitmap = ::SelectObject(colorDC, bitmap);
    HGDIOBJ previousMask = ::SelectObject(maskDC, mask);
    // Pixels of the colour from become 1 in the mask, all others 0.
    ::SetBkColor(maskDC, 0xFFFFFF);
    ::SetTextColor(maskDC, 0);
    ::SetBkColor(colorDC, from.GetRGB());
    ::SetTextColor(colorDC, 0);
    ::BitBlt(maskDC, 0, 0, width, height, colorDC, 0, 0, SRCCOPY);
    // Where the mask is 1 the brush colour is written, elsewhere the pixel stays.
    ::SetBkColor(colorDC, 0xFFFFFF);
    // In the second pass the mask is expanded with the colour context's text and background
    // colours, so a 1 becomes 0xFFFFFF and a 0 becomes black. Both colours must be set as above
    // for the raster operation to choose correctly between brush and pixel.
    HBRUSH brush = ::CreateSolidBrush(to.GetRGB());
    if (brush) {
      HGDIOBJ previousBrush = ::SelectObject(colorDC, brush);
      ::BitBlt(colorDC, 0, 0, width, height, maskDC, 0, 0, 0x00E20746);
      ::SelectObject(colorDC, previousBrush);
      ::DeleteObject(brush);
    }
    ::SelectObject(maskDC, previousMask);
    ::SelectObject(colorDC, previousBitmap);
  }
  // Released in this order because the mask has already left its context. Each object is tested on
  // its own, as any of the three may be missing when setup failed.
  if (mask) {
    ::SetLastError(0);
    ::DeleteObject(mask);
  }
  if (maskDC) {
    ::SetLastError(0);
    ::DeleteDC(maskDC);
  }
  if (colorDC) {
    ::SetLastError(0);
    ::DeleteDC(colorDC);
  }
  return made;
}

WBool WBitmap::IsValidHandle(WBitmapHandle handle, WBool answerForNull) {
  W_TRACE_SCOPE("WBool WBitmap::IsValidHandle(WBitmapHandle, WBool)");
  // The caller chooses whether a null handle passes, for places where no bitmap is acceptable.
  if (!handle) return answerForNull;
  BITMAP record;
  // Only the result counts; the record is never read. The last error is then reset, so a failed
  // probe leaves no error code for the caller to find.
  WBool valid = ::GetObjectA(handle, sizeof(record), &record) != 0;
  ::SetLastError(0);
  return valid;
}

// ---- module statics ------------------------------------------------------------------------

namespace {
struct WBitmapStaticInit {
  WBitmap nullBitmap;
};
// Lower levels are built first, so start-up code below level 64 must not call GetNullBitmap: the
// object it returns would not be constructed yet.
WBitmapStaticInit g_bitmapStatics VX_INIT_LEVEL(64);
}  // namespace

// Hands out the same ownerless object to all callers; its handle is null and its sizes are 0.
const WBitmap& WBitmap::GetNullBitmap() { return g_bitmapStatics.nullBitmap; }
