// Icons and their shared owner.
#include <vexmol/wbitmap.hpp>
#include <vexmol/wicon.hpp>
#include <vexmol/wmodule.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wtrace.hpp>
#include <shellapi.h>

#include "app/vxapp.hpp"
#include "vxinternal.hpp"

namespace {

// Resource ids for LoadIconA, indexed by the WStockIcon value, so their order has to follow that
// enumeration.
const WUShort kStockIcons[] = {32512, 32516, 32515, 32513, 32514};
const int kStockIconCount = sizeof(kStockIcons) / sizeof(kStockIcons[0]);

HINSTANCE ExecutableInstance() { return ::GetModuleHandleA(nullptr); }

// The module's instance, or the executable's when there is none.
HINSTANCE ResourceInstance(const WModule* module) {
  if (module && module->GetHandle()) return module->GetHandle();
  return ExecutableInstance();
}

}  // namespace

// ---- the shared owner ----------------------------------------------------------------------

class WIconReference : public WReferenceObject {
 public:
  explicit WIconReference(WStockIcon stock);
  WIconReference(WIconHandle handle, bool autoDestroy);
  WIconReference(const char* fileName, bool monochrome);
  WIconReference(const char* executableFile, const WResourceID& index);
  WIconReference(const WResourceID& id, const WModule* module);
  WIconReference(const WBitmap& bitmap, WPoint hotSpot, bool color);
  virtual ~WIconReference();

  template <class... Args>
  static WIconReference* Allocate(Args&&... args) {
    // The cast forwards each argument as it came, as std::forward would, so the argument types
    // pick the constructor.
    return VxGraphicAllocate<WIconReference>(static_cast<Args&&>(args)...);
  }

  // 0: owned; kKept: the last release leaves the icon alone.
  enum { kKept = 2 };

  // Set by each constructor according to where the handle comes from, and read by the destructor.
  WByte keep;
  // Null when loading failed. The reference still exists then, which is why WIcon reports success
  // by the handle and not by the reference.
  WIconHandle handle;
};

// The system's stock icons are shared and must not be destroyed, hence kKept. A value outside the
// table leaves the handle null.
WIconReference::WIconReference(WStockIcon stock) : keep(kKept), handle(nullptr) {
  W_TRACE_SCOPE("WIconReference::WIconReference(WStockIcon)");
  if (stock >= 0 && stock < kStockIconCount)
    handle = ::LoadIconA(nullptr, MAKEINTRESOURCEA(kStockIcons[stock]));
}

// Without autoDestroy the caller stays responsible for the icon, which has to outlive each WIcon
// that shares this reference.
WIconReference::WIconReference(WIconHandle h, bool autoDestroy)
    : keep(autoDestroy ? 0 : kKept), handle(h) {
  W_TRACE_SCOPE("WIconReference::WIconReference(WIconHandle, bool)");
}

// Loaded without LR_SHARED, the icon belongs to this object and has to be destroyed. The zero
// sizes together with LR_DEFAULTSIZE ask for the system's icon size.
WIconReference::WIconReference(const char* fileName, bool monochrome) : keep(0), handle(nullptr) {
  W_TRACE_SCOPE("WIconReference::WIconReference(const char*, bool)");
  if (!fileName) return;
  UINT load = LR_DEFAULTSIZE | LR_LOADFROMFILE | (monochrome ? LR_MONOCHROME : 0);
  handle = static_cast<HICON>(::LoadImageA(nullptr, fileName, IMAGE_ICON, 0, 0, load));
}

// ExtractIconA makes an icon the caller must destroy, so it is owned, unlike one loaded from a
// resource below.
WIconReference::WIconReference(const char* executableFile, const WResourceID& index)
    : keep(0), handle(nullptr) {
  W_TRACE_SCOPE("WIconReference::WIconReference(const char*, const WResourceID&)");
  if (!executableFile) return;
  HICON icon =
      ::ExtractIconA(ExecutableInstance(), executableFile, static_cast<UINT>(index.GetIDAsInt()));
  // 1 means the file is neither an executable nor an icon file: no icon.
  if (icon != reinterpret_cast<HICON>(1)) handle = icon;
}

// LoadIconA hands out a shared icon that goes with its module, so it is kept and not destroyed.
WIconReference::WIconReference(const WResourceID& id, const WModule* module)
    : keep(kKept), handle(nullptr) {
  W_TRACE_SCOPE("WIconReference::WIconReference(const WResourceID&, const WModule*)");
  handle = ::LoadIconA(ResourceInstance(module), id.GetID());
}

WIconReference::WIconReference(const WBitmap& bitmap, WPoint hotSpot, bool color)
    : keep(0), handle(nullptr) {
  W_TRACE_SCOPE("WIconReference::WIconReference(const WBitmap&, WPoint, bool)");
  handle = VxIconFromBitmap(bitmap, hotSpot.x, hotSpot.y, color ? VxIconColor : VxIconMonochrome);
}

WIconReference::~WIconReference() {
  W_TRACE_SCOPE("WIconReference::~WIconReference()");
  // Both low bits of keep block the destruction; kKept is 2, and 2 & 3 is not zero.
  if (handle && !(keep & 3)) {
    ::SetLastError(0);
    ::DestroyIcon(handle);
  }
  handle = nullptr;
  keep = 0;
}

// ---- the value -------------------------------------------------------------------------------

W_CLASS_IMPLEMENT(WIcon, WObject)

WIcon::WIcon() : _reference(nullptr) {}

// Shares the other's reference; no second system icon is made.
WIcon::WIcon(const WIcon& other) : WObject(other), _reference(nullptr) { Create(other); }

// As in the constructors below, the reference is null before Create runs, because Create starts
// with Clear, which would otherwise work on an undefined pointer.
WIcon::WIcon(WIconHandle handle, bool autoDestroy) : _reference(nullptr) {
  Create(handle, autoDestroy);
}

WIcon::WIcon(const WResourceID& id, const WModule* module) : _reference(nullptr) {
  Create(id, module);
}

WIcon::WIcon(const char* executableFile, const WResourceID& index) : _reference(nullptr) {
  Create(executableFile, index);
}

WIcon::WIcon(const char* fileName, bool monochrome) : _reference(nullptr) {
  Create(fileName, monochrome);
}

WIcon::WIcon(WStockIcon stock) : _reference(nullptr) { Create(stock); }

WIcon::WIcon(const WBitmap& bitmap, WPoint hotSpot, bool color) : _reference(nullptr) {
  Create(bitmap, hotSpot, color);
}

WIcon::~WIcon() { Clear(); }

WIcon& WIcon::operator=(const WIcon& other) {
  Create(other);
  return *this;
}

// The Create overloads that load or wrap an icon drop the old one first, so a failure leaves this
// object without an icon. Do not pass a handle that this object owns: Clear may destroy it before
// it is wrapped.
WBool WIcon::Create(WIconHandle handle, WBool autoDestroy) {
  W_TRACE_SCOPE("WBool WIcon::Create(WIconHandle, WBool)");
  Clear();
  _reference = WIconReference::Allocate(handle, autoDestroy);
  return GetHandle() != nullptr;
}

WBool WIcon::Create(const WResourceID& id, const WModule* module) {
  W_TRACE_SCOPE("WBool WIcon::Create(const WResourceID&, const WModule*)");
  Clear();
  _reference = WIconReference::Allocate(id, module);
  return GetHandle() != nullptr;
}

WBool WIcon::Create(const WChar* executableFile, const WResourceID& index) {
  W_TRACE_SCOPE("WBool WIcon::Create(const WChar*, const WResourceID&)");
  Clear();
  _reference = WIconReference::Allocate(executableFile, index);
  return GetHandle() != nullptr;
}

WBool WIcon::Create(const WChar* fileName, WBool monochrome) {
  W_TRACE_SCOPE("WBool WIcon::Create(const WChar*, WBool)");
  Clear();
  _reference = WIconReference::Allocate(fileName, monochrome);
  return GetHandle() != nullptr;
}

WBool WIcon::Create(WStockIcon stock) {
  W_TRACE_SCOPE("WBool WIcon::Create(WStockIcon)");
  Clear();
  _reference = WIconReference::Allocate(stock);
  return GetHandle() != nullptr;
}

WBool WIcon::Create(const WBitmap& bitmap, WPoint hotSpot, WBool color) {
  W_TRACE_SCOPE("WBool WIcon::Create(const WBitmap&, WPoint, WBool)");
  Clear();
  _reference = WIconReference::Allocate(bitmap, hotSpot, color);
  return GetHandle() != nullptr;
}

WBool WIcon::Create(const WIcon& other) {
  W_TRACE_SCOPE("WBool WIcon::Create(const WIcon&)");
  // Assigning an icon to itself must not release the reference that it is about to share.
  if (&other == this) return true;
  VxGraphicShare(_reference, other._reference);
  return GetHandle() != nullptr;
}

// Gives up this object's share. The system icon is touched only when the reference itself is
// destroyed.
void WIcon::Clear() {
  W_TRACE_SCOPE("void WIcon::Clear()");
  VxGraphicRelease(_reference);
}

// The handle is lent, not given: the reference keeps the ownership. Null means no reference or a
// failed load.
WIconHandle WIcon::GetHandle() const { return _reference ? _reference->handle : nullptr; }

WUInt WIcon::GetIconCount(const char* executableFile) {
  W_TRACE_SCOPE("WUInt WIcon::GetIconCount(const char*)");
  if (!executableFile) return 0;
  // With the index -1 ExtractIconA returns the number of icons in place of a handle, so there is
  // nothing to destroy.
  HICON count = ::ExtractIconA(ExecutableInstance(), executableFile, static_cast<UINT>(-1));
  return static_cast<WUInt>(reinterpret_cast<UINT_PTR>(count));
}

WBool WIcon::IsValidHandle(WIconHandle handle, WBool answerForNull) {
  W_TRACE_SCOPE("WBool WIcon::IsValidHandle(WIconHandle, WBool)");
  // On this system type the handle is not examined, and even null is answered with true.
  if (VxOSType() == 3) return true;
  if (!handle) return answerForNull;
  ICONINFO info = {};
  if (!::GetIconInfo(handle, &info)) return false;
  // GetIconInfo creates new bitmaps for its caller; without these deletions each test would leak
  // them. A monochrome icon has no colour bitmap.
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  return true;
}

// ---- module statics ------------------------------------------------------------------------

namespace {
struct WIconStaticInit {
  WIcon nullIcon;
};
WIconStaticInit g_iconStatics VX_INIT_LEVEL(64);
}  // namespace

// The returned icon was made by the default constructor and holds no reference, so its handle is
// null.
const WIcon& WIcon::GetNullIcon() { return g_iconStatics.nullIcon; }
