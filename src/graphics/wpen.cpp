// Pens and their shared owner.
#include <vexmol/wcolor.hpp>
#include <vexmol/wpen.hpp>
#include <vexmol/wtrace.hpp>

#include "vxinternal.hpp"

namespace {
// Indexed by the WPStyle value, so the order here must match that enumeration: style 0 gives
// PS_SOLID and style 3 gives PS_DASHDOT.
const int kPenStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
// Taken from the table, so the range check in the WPenReference constructor follows when a style
// is added.
const int kPenStyleCount = sizeof(kPenStyles) / sizeof(kPenStyles[0]);
}  // namespace

// ---- the shared owner ----------------------------------------------------------------------

class WPenReference : public WReferenceObject {
 public:
  WPenReference(const WColor& color, int width, WPStyle style);
  WPenReference(WPenHandle handle, WBool owned);
  virtual ~WPenReference();

  static WPenReference* Allocate(const WColor& color, int width, WPStyle style) {
    return VxGraphicAllocate<WPenReference>(color, width, style);
  }
  static WPenReference* Allocate(WPenHandle handle, WBool owned) {
    return VxGraphicAllocate<WPenReference>(handle, owned);
  }

  WPenHandle handle;
  // Decides whether the destructor deletes the handle; stock pens are held with false.
  WBool owned;
};

WPenReference::WPenReference(const WColor& color, int width, WPStyle style)
    : handle(nullptr), owned(true) {
  W_TRACE_SCOPE("WPenReference::WPenReference(const WColor&, int, WPStyle)");
  // With five table entries, styles 0 to 4 pass. Others, negative ones included, leave the handle
  // null, and WPen::Create then returns false.
  if (style >= 0 && style < kPenStyleCount)
    handle = ::CreatePen(kPenStyles[style], width, color.GetRGB());
}

WPenReference::WPenReference(WPenHandle h, WBool own) : handle(h), owned(own) {
  W_TRACE_SCOPE("WPenReference::WPenReference(WPenHandle, WBool)");
}

WPenReference::~WPenReference() {
  W_TRACE_SCOPE("WPenReference::~WPenReference()");
  // Runs when the shared owner is destroyed, not when a single WPen is cleared, so copies sharing
  // the pen keep a usable handle.
  if (handle && owned) ::DeleteObject(handle);
  handle = nullptr;
}

// ---- the value -------------------------------------------------------------------------------

W_CLASS_IMPLEMENT(WPen, WObject)

WPen::WPen() : _reference(nullptr) {}

WPen::WPen(const WPen& other) : WObject(other), _reference(nullptr) { Create(other); }

WPen::WPen(WPStockPen stock) : _reference(nullptr) { Create(stock); }

WPen::WPen(const WColor& color, int width, WPStyle style) : _reference(nullptr) {
  Create(color, width, style);
}

WPen::WPen(WPenHandle handle, bool autoDestroy) : _reference(nullptr) {
  Create(handle, autoDestroy);
}

WPen::~WPen() {
  W_TRACE_SCOPE("WPen::~WPen()");
  Clear();
}

WPen& WPen::operator=(const WPen& other) {
  Create(other);
  return *this;
}

// Releases the current pen first; if the new one cannot be made, the old one is already gone and
// GetHandle() gives null.
WBool WPen::Create(const WColor& color, WInt width, WPStyle style) {
  W_TRACE_SCOPE("WBool WPen::Create(const WColor&, WInt, WPStyle)");
  Clear();
  _reference = WPenReference::Allocate(color, width, style);
  return GetHandle() != nullptr;
}

// Wraps one of the system's stock pens; an unsupported value empties this pen and returns false.
WBool WPen::Create(WPStockPen stock) {
  W_TRACE_SCOPE("WBool WPen::Create(WPStockPen)");
  // The enumeration value goes straight to GetStockObject, which also serves brushes, fonts and
  // palettes. This check keeps such an object from being cast to a pen.
  if (stock != WPSPWhite && stock != WPSPBlack && stock != WPSPNull) {
    Clear();
    return false;
  }
  // Passed as not owned, because stock objects belong to the system and need no deletion.
  return Create(static_cast<WPenHandle>(::GetStockObject(stock)), false);
}

WBool WPen::Create(const WPen& other) {
  W_TRACE_SCOPE("WBool WPen::Create(const WPen&)");
  // Assigning a pen to itself leaves it as it is and returns true, even if it has no handle.
  if (&other == this) return true;
  VxGraphicShare(_reference, other._reference);
  // False here means that the shared pen has no handle, as after copying an empty WPen.
  return GetHandle() != nullptr;
}

// With autoDestroy true the shared owner deletes the handle at its end, so the caller must not
// delete it as well.
WBool WPen::Create(WPenHandle handle, WBool autoDestroy) {
  W_TRACE_SCOPE("WBool WPen::Create(WPenHandle, WBool)");
  Clear();
  _reference = WPenReference::Allocate(handle, autoDestroy);
  return GetHandle() != nullptr;
}

void WPen::Clear() {
  W_TRACE_SCOPE("void WPen::Clear()");
  VxGraphicRelease(_reference);
}

WPenHandle WPen::GetHandle() const { return _reference ? _reference->handle : nullptr; }

WBool WPen::IsValidHandle(WPenHandle handle, WBool answerForNull) {
  W_TRACE_SCOPE("WBool WPen::IsValidHandle(WPenHandle, WBool)");
  return VxGraphicSelectTest(handle, answerForNull);
}

// ---- module statics ------------------------------------------------------------------------

namespace {
// The null pen has no handle at all, while the invisible pen holds the real stock pen that draws
// nothing. The last three go through Create(WPStockPen) and own no system object.
struct WPenStaticInit {
  WPen nullPen;
  WPen invisiblePen{WPSPNull};
  WPen blackPen{WPSPBlack};
  WPen whitePen{WPSPWhite};
};
WPenStaticInit g_penStatics VX_INIT_LEVEL(64);
}  // namespace

// These four return references to shared module objects; copying one into another WPen shares its
// handle rather than making a new pen.
const WPen& WPen::GetNullPen() { return g_penStatics.nullPen; }
const WPen& WPen::GetInvisiblePen() { return g_penStatics.invisiblePen; }
const WPen& WPen::GetBlackPen() { return g_penStatics.blackPen; }
const WPen& WPen::GetWhitePen() { return g_penStatics.whitePen; }
