// Logical palettes and their shared owner.
#include <vexmol/wmemory.hpp>
#include <vexmol/wpalette.hpp>
#include <vexmol/wtrace.hpp>

#include "vxinternal.hpp"

// ---- the shared owner ----------------------------------------------------------------------

class WPaletteReference : public WReferenceObject {
 public:
  explicit WPaletteReference(const WArray<WColor>& colors);
  WPaletteReference(WPaletteHandle handle, WBool owned);
  virtual ~WPaletteReference();

  // Both overloads build the shared owner that WPalette stores, one from colours and one around an
  // existing handle.
  static WPaletteReference* Allocate(const WArray<WColor>& colors) {
    return VxGraphicAllocate<WPaletteReference>(colors);
  }
  static WPaletteReference* Allocate(WPaletteHandle handle, WBool owned) {
    return VxGraphicAllocate<WPaletteReference>(handle, owned);
  }

  WPaletteHandle handle;
  // Tells whether the destructor deletes the handle; false for a handle that the caller keeps.
  WBool owned;
};

WPaletteReference::WPaletteReference(const WArray<WColor>& colors) : handle(nullptr), owned(true) {
  W_TRACE_SCOPE("WPaletteReference::WPaletteReference(const WArray<WColor>&)");
  // Counts from 1 to 65535 go on. An empty or larger array leaves the handle null, which
  // WPalette::Create reports as false.
  int count = colors.GetCount();
  // palNumEntries is 16 bits wide.
  if (count <= 0 || count > 0xFFFF) return;
  // The version and count words take 4 bytes and each entry another 4, so 16 colours need 4 + 4 *
  // 16 = 68 bytes.
  WULong bytes = 4 + 4 * static_cast<WULong>(count);
  LOGPALETTE* record = static_cast<LOGPALETTE*>(WMemory::Allocate(bytes, true));
  record->palVersion = 0x300;
  record->palNumEntries = static_cast<WORD>(count);
  PALETTEENTRY* entries = record->palPalEntry;
  for (int i = 0; i < count; ++i) {
    // One read of each colour, so a system colour gives the values of one moment.
    WRGBValue rgb = colors[i].GetRGB();
    entries[i].peRed = GetRValue(rgb);
    entries[i].peGreen = GetGValue(rgb);
    entries[i].peBlue = GetBValue(rgb);
    entries[i].peFlags = 0;
  }
  // The system keeps its own copy of the entries, so the record can be freed right after the call,
  // whether it succeeded or not.
  handle = ::CreatePalette(record);
  WMemory::Deallocate(record, true);
}

WPaletteReference::WPaletteReference(WPaletteHandle h, WBool own) : handle(h), owned(own) {
  W_TRACE_SCOPE("WPaletteReference::WPaletteReference(WPaletteHandle, WBool)");
}

WPaletteReference::~WPaletteReference() {
  W_TRACE_SCOPE("WPaletteReference::~WPaletteReference()");
  if (handle && owned) ::DeleteObject(handle);
  handle = nullptr;
}

// ---- the value -------------------------------------------------------------------------------

W_CLASS_IMPLEMENT(WPalette, WObject)

WPalette::WPalette() : _reference(nullptr) {}

WPalette::WPalette(const WPalette& other) : WObject(other), _reference(nullptr) { Create(other); }

WPalette::WPalette(const WArray<WColor>& colors) : _reference(nullptr) { Create(colors); }

WPalette::WPalette(WPaletteHandle handle, bool autoDestroy) : _reference(nullptr) {
  Create(handle, autoDestroy);
}

WPalette::~WPalette() { Clear(); }

WPalette& WPalette::operator=(const WPalette& other) {
  Create(other);
  return *this;
}

// The former palette is released before the new one is built, so a failure does not bring it back.
WBool WPalette::Create(const WColorArray& colors) {
  W_TRACE_SCOPE("WBool WPalette::Create(const WColorArray&)");
  Clear();
  _reference = WPaletteReference::Allocate(colors);
  return GetHandle() != nullptr;
}

WBool WPalette::Create(const WPalette& other) {
  W_TRACE_SCOPE("WBool WPalette::Create(const WPalette&)");
  // Self-assignment returns true without looking at the handle, even for an empty palette.
  if (&other == this) return true;
  VxGraphicShare(_reference, other._reference);
  // Sharing an empty palette gives false, though the assignment itself was carried out.
  return GetHandle() != nullptr;
}

// With autoDestroy false the handle is only borrowed and must stay alive as long as this palette
// or a copy sharing it uses it.
WBool WPalette::Create(WPaletteHandle handle, WBool autoDestroy) {
  W_TRACE_SCOPE("WBool WPalette::Create(WPaletteHandle, WBool)");
  Clear();
  _reference = WPaletteReference::Allocate(handle, autoDestroy);
  return GetHandle() != nullptr;
}

void WPalette::Clear() {
  W_TRACE_SCOPE("void WPalette::Clear()");
  VxGraphicRelease(_reference);
}

WPaletteHandle WPalette::GetHandle() const { return _reference ? _reference->handle : nullptr; }

// Tests a handle by selecting it into a temporary memory context, which leaves the screen itself
// alone. A null handle gets the answer the caller chose.
WBool WPalette::IsValidHandle(WPaletteHandle handle, WBool answerForNull) {
  W_TRACE_SCOPE("WBool WPalette::IsValidHandle(WPaletteHandle, WBool)");
  if (!handle) return answerForNull;
  HWND desktop = ::GetDesktopWindow();
  HDC screen = ::GetDCEx(desktop, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  // Without a screen context the test cannot run, and the handle counts as valid; the same holds
  // below if no memory context can be made.
  if (!screen) return true;
  WBool valid = true;
  HDC memory = ::CreateCompatibleDC(screen);
  if (memory) {
    // SelectPalette returns the former palette, or null when it rejects the handle, so a non-null
    // result is the proof of validity.
    HPALETTE previous = ::SelectPalette(memory, handle, false);
    valid = previous != nullptr;
    // Selected back before the context goes, so the tested palette is no longer in use and its
    // owner can delete it. The error code is reset at the end, so a failed probe leaves no trace
    // for the caller.
    if (previous) ::SelectPalette(memory, previous, false);
    ::DeleteDC(memory);
  }
  ::ReleaseDC(desktop, screen);
  ::SetLastError(0);
  return valid;
}

// ---- module statics ------------------------------------------------------------------------

namespace {
struct WPaletteStaticInit {
  WPalette nullPalette;
};
WPaletteStaticInit g_paletteStatics VX_INIT_LEVEL(64);
}  // namespace

// The shared object is default-constructed and has no reference, so its GetHandle() gives null.
const WPalette& WPalette::GetNullPalette() { return g_paletteStatics.nullPalette; }
