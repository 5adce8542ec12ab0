// Cursors, their shared owner, and the services of the mouse cursor.
#include <vexmol/wbitmap.hpp>
#include <vexmol/wicon.hpp>
#include <vexmol/wmodule.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wtrace.hpp>

namespace {

// The stock constructor uses its WStockCursor value as an index here and passes the entry to
// LoadCursorA as an integer resource id. Reordering entries therefore changes which cursor a value
// loads; value 1, for example, loads id 32515.
const WUShort kStockCursors[] = {32512, 32515, 32513, 32646, 32643, 32645, 32642, 32644, 32514};
// Derived from the table so that the stock constructor's range check follows it; nine entries
// admit the values 0 to 8.
const int kStockCursorCount = sizeof(kStockCursors) / sizeof(kStockCursors[0]);

// The module's instance, or the executable's when there is none.
HINSTANCE ResourceInstance(const WModule* module) {
  // A module object that holds no handle is treated like a null pointer, and both fall through to
  // the executable.
  if (module && module->GetHandle()) return module->GetHandle();
  return ::GetModuleHandleA(nullptr);
}

}  // namespace

// ---- the shared owner ----------------------------------------------------------------------

class WCursorReference : public WReferenceObject {
 public:
  WCursorReference(const WResourceID& id, const WModule* module);
  explicit WCursorReference(WStockCursor stock);
  WCursorReference(WCursorHandle handle, bool autoDestroy);
  WCursorReference(const char* fileName, bool monochrome);
  WCursorReference(const WBitmap& bitmap, WPoint hotSpot, WCursorColor mode);
  virtual ~WCursorReference();

  // Each WCursor::Create overload that makes a new owner comes through here, and overload
  // resolution on the arguments picks the constructor. The cast acts like std::forward, so a
  // bitmap or resource id is passed on by reference.
  template <class... Args>
  static WCursorReference* Allocate(Args&&... args) {
    return VxGraphicAllocate<WCursorReference>(static_cast<Args&&>(args)...);
  }

  // Lets the destructor call DestroyCursor, unless stock is set.
  WBool owned;
  // Set by the stock constructor alone; it blocks destruction whatever owned says.
  WBool stock;
  // Null after a failed load, although the owner object itself still exists.
  WCursorHandle handle;
};

// LoadCursorA returns a shared cursor that the system manages, so owned stays false and the
// destructor leaves the handle alone.
WCursorReference::WCursorReference(const WResourceID& id, const WModule* module)
    : owned(false), stock(false), handle(nullptr) {
  W_TRACE_SCOPE("WCursorReference::WCursorReference(const WResourceID&, const WModule*)");
  handle = ::LoadCursorA(ResourceInstance(module), id.GetID());
}

WCursorReference::WCursorReference(WStockCursor which)
    : owned(false), stock(true), handle(nullptr) {
  W_TRACE_SCOPE("WCursorReference::WCursorReference(WStockCursor)");
  // A value outside the table, such as 9, leaves the handle null, which WCursor::Create then
  // reports as false.
  if (which >= 0 && which < kStockCursorCount)
    handle = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(kStockCursors[which]));
}

// With autoDestroy the handle belongs to this object from here on, and the caller must not destroy
// it as well.
WCursorReference::WCursorReference(WCursorHandle h, bool autoDestroy)
    : owned(autoDestroy), stock(false), handle(h) {
  W_TRACE_SCOPE("WCursorReference::WCursorReference(WCursorHandle, bool)");
}

// The cursor is loaded without LR_SHARED, so it is private and has to be destroyed here. Setting
// owned before the load is harmless on failure, because the destructor also tests the handle.
WCursorReference::WCursorReference(const char* fileName, bool monochrome)
    : owned(true), stock(false), handle(nullptr) {
  W_TRACE_SCOPE("WCursorReference::WCursorReference(const char*, bool)");
  if (!fileName) return;
  // The requested size is 0 by 0, and LR_DEFAULTSIZE turns that into the system's cursor size;
  // without the flag the size stored in the file would be used.
  UINT load = LR_DEFAULTSIZE | LR_LOADFROMFILE | (monochrome ? LR_MONOCHROME : 0);
  handle = static_cast<HCURSOR>(::LoadImageA(nullptr, fileName, IMAGE_CURSOR, 0, 0, load));
}

WCursorReference::WCursorReference(const WBitmap& bitmap, WPoint hotSpot, WCursorColor mode)
    : owned(false), stock(false), handle(nullptr) {
  W_TRACE_SCOPE("WCursorReference::WCursorReference(const WBitmap&, WPoint, WCursorColor)");
  // Modes other than WCCColor and WCCWhite select the black drawing.
  VxIconDrawing drawing = mode == WCCColor   ? VxCursorColor
                          : mode == WCCWhite ? VxCursorWhite
                                             : VxCursorBlack;
  handle = VxIconFromBitmap(bitmap, hotSpot.x, hotSpot.y, drawing);
  // Ownership is claimed only when the conversion produced a handle.
  owned = handle != nullptr;
}

WCursorReference::~WCursorReference() {
  W_TRACE_SCOPE("WCursorReference::~WCursorReference()");
  // A cursor from a file or a bitmap is destroyed; a resource or stock cursor is not, since other
  // users may share it.
  if (handle && !stock && owned) ::DestroyCursor(handle);
  handle = nullptr;
  owned = false;
  stock = false;
}

// ---- the value -------------------------------------------------------------------------------

W_CLASS_IMPLEMENT(WCursor, WObject)

WCursor::WCursor() : _reference(nullptr) { W_TRACE_SCOPE("WCursor::WCursor()"); }

// The pointer needs a defined value before the body runs, because Create hands it to
// VxGraphicShare.
WCursor::WCursor(const WCursor& other) : WObject(other), _reference(nullptr) {
  W_TRACE_SCOPE("WCursor::WCursor(const WCursor&)");
  Create(other);
}

// The result of Create is dropped, as in the other constructors, so a failed load shows only as a
// null GetHandle().
WCursor::WCursor(const WResourceID& id, const WModule* module) : _reference(nullptr) {
  W_TRACE_SCOPE("WCursor::WCursor(const WResourceID&, const WModule*)");
  Create(id, module);
}

WCursor::WCursor(WCursorHandle handle, bool autoDestroy) : _reference(nullptr) {
  W_TRACE_SCOPE("WCursor::WCursor(WCursorHandle, bool)");
  Create(handle, autoDestroy);
}

WCursor::WCursor(WStockCursor stock) : _reference(nullptr) {
  W_TRACE_SCOPE("WCursor::WCursor(WStockCursor)");
  Create(stock);
}

WCursor::WCursor(const char* fileName, bool monochrome) : _reference(nullptr) {
  W_TRACE_SCOPE("WCursor::WCursor(const char*, bool)");
  Create(fileName, monochrome);
}

WCursor::WCursor(const WBitmap& bitmap, WPoint hotSpot, WCursorColor mode) : _reference(nullptr) {
  W_TRACE_SCOPE("WCursor::WCursor(const WBitmap&, WPoint, WCursorColor)");
  Create(bitmap, hotSpot, mode);
}

WCursor::~WCursor() {
  W_TRACE_SCOPE("WCursor::~WCursor()");
  Clear();
}

// Self-assignment is caught inside Create.
WCursor& WCursor::operator=(const WCursor& other) {
  W_TRACE_SCOPE("WCursor& WCursor::operator=(const WCursor&)");
  Create(other);
  return *this;
}

// The old cursor is released before the new one is loaded, so a failure leaves this object without
// a cursor rather than with the previous one. Success is judged by the handle, because a failed
// load still yields an owner.
WBool WCursor::Create(const WResourceID& id, const WModule* module) {
  W_TRACE_SCOPE("WBool WCursor::Create(const WResourceID&, const WModule*)");
  Clear();
  _reference = WCursorReference::Allocate(id, module);
  return GetHandle() != nullptr;
}

WBool WCursor::Create(WStockCursor stock) {
  W_TRACE_SCOPE("WBool WCursor::Create(WStockCursor)");
  Clear();
  _reference = WCursorReference::Allocate(stock);
  return GetHandle() != nullptr;
}

WBool WCursor::Create(WCursorHandle handle, WBool autoDestroy) {
  W_TRACE_SCOPE("WBool WCursor::Create(WCursorHandle, WBool)");
  Clear();
  _reference = WCursorReference::Allocate(handle, autoDestroy);
  return GetHandle() != nullptr;
}

WBool WCursor::Create(const WChar* fileName, WBool monochrome) {
  W_TRACE_SCOPE("WBool WCursor::Create(const WChar*, WBool)");
  Clear();
  _reference = WCursorReference::Allocate(fileName, monochrome);
  return GetHandle() != nullptr;
}

WBool WCursor::Create(const WBitmap& bitmap, WPoint hotSpot, WCursorColor mode) {
  W_TRACE_SCOPE("WBool WCursor::Create(const WBitmap&, WPoint, WCursorColor)");
  Clear();
  _reference = WCursorReference::Allocate(bitmap, hotSpot, mode);
  return GetHandle() != nullptr;
}

WBool WCursor::Create(const WCursor& other) {
  W_TRACE_SCOPE("WBool WCursor::Create(const WCursor&)");
  // Sharing with itself changes nothing and answers true without looking at the handle.
  if (&other == this) return true;
  VxGraphicShare(_reference, other._reference);
  return GetHandle() != nullptr;
}

void WCursor::Clear() {
  W_TRACE_SCOPE("void WCursor::Clear()");
  VxGraphicRelease(_reference);
}

// An object without an owner and one whose load failed look the same to the caller: both give
// null.
WCursorHandle WCursor::GetHandle() const {
  W_TRACE_SCOPE("WCursorHandle WCursor::GetHandle() const");
  return _reference ? _reference->handle : nullptr;
}

// ---- the mouse cursor -------------------------------------------------------------------------

WPoint WCursor::GetPosition() {
  // Zeroed because the result of GetCursorPos is not checked; a failed call then gives 0, 0
  // instead of indeterminate values.
  POINT position = {};
  ::GetCursorPos(&position);
  WPoint result;
  result.x = position.x;
  result.y = position.y;
  return result;
}

WBool WCursor::SetPosition(const WPoint& position) {
  return ::SetCursorPos(static_cast<int>(position.x), static_cast<int>(position.y)) != FALSE;
}

WRect WCursor::GetClipArea() {
  RECT edges = {};
  ::GetClipCursor(&edges);
  return WRect(edges);
}

WBool WCursor::SetClipArea(const WRect& area) {
  // An area with no width or no height lifts the confinement: 0 by 100 passes null to ClipCursor,
  // and the pointer may roam the whole screen again.
  if (area.width != 0 && area.height != 0) {
    RECT edges = area.GetRECT();
    return ::ClipCursor(&edges) != FALSE;
  }
  return ::ClipCursor(nullptr) != FALSE;
}

// ShowCursor keeps a counter and returns its new value; the cursor is visible while that is at
// least 0. From 0, Hide gives -1 and a matching Show gives 0 again, so calls must be balanced.
WInt WCursor::Hide() { return ::ShowCursor(FALSE); }
WInt WCursor::Show() { return ::ShowCursor(TRUE); }
