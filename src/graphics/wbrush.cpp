// Brushes, their shared owner, and the process-wide cache of named and system colour brushes.
#include <vexmol/wbitmap.hpp>
#include <vexmol/wbrush.hpp>
#include <vexmol/wcolor.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wtrace.hpp>

#include "app/vxapp.hpp"
#include "foundation/wmemory_internal.hpp"
#include "vxinternal.hpp"

namespace {

// A brush the cache made itself. The cache holds one count, every brush value lent the
// handle holds one more; the handle goes with the last count, so a value that still holds a
// brush discarded by ResetSystemBrushes keeps a live handle.
struct CachedBrush {
  HBRUSH handle;
  LONG holders;
};

struct CacheEntry {
  HBRUSH handle;
  CachedBrush* made;  // null: a stock or system-colour brush the system owns
};

const int kCacheEntries = 42;
const WColorValue kFirstSystemColor = 17;

// Colour value 17 + i uses the system colour index at position i.
const int kSystemColorIndex[kCacheEntries - kFirstSystemColor + 1] = {
    COLOR_MENU,          COLOR_MENUTEXT,        COLOR_WINDOW,         COLOR_WINDOWTEXT,
    COLOR_WINDOWFRAME,   COLOR_BTNHIGHLIGHT,    COLOR_BTNFACE,        COLOR_BTNSHADOW,
    COLOR_WINDOW,        COLOR_BTNFACE,         COLOR_BACKGROUND,     COLOR_SCROLLBAR,
    COLOR_GRAYTEXT,      COLOR_ACTIVEBORDER,    COLOR_INACTIVEBORDER, COLOR_APPWORKSPACE,
    COLOR_ACTIVECAPTION, COLOR_INACTIVECAPTION, COLOR_CAPTIONTEXT,    COLOR_INACTIVECAPTIONTEXT,
    COLOR_HIGHLIGHT,     COLOR_HIGHLIGHTTEXT,   COLOR_INFOTEXT,       COLOR_INFOBK,
    COLOR_3DDKSHADOW,    COLOR_3DLIGHT};

// Entries 1 to 42 (0 unused). Plain data: it outlives the module's static objects, since the
// start-up object discards the cache after they are gone.
CacheEntry g_cache[kCacheEntries + 1];

// The cache is filled from any thread; the lock is made on first use and lives as long as the
// process.
CRITICAL_SECTION g_cacheLock;
volatile LONG g_cacheLockState = 0;  // 0 none, 1 being made, 2 ready

void LockCache() {
  if (g_cacheLockState != 2) {
    if (::InterlockedCompareExchange(&g_cacheLockState, 1, 0) == 0) {
      ::InitializeCriticalSection(&g_cacheLock);
      ::InterlockedExchange(&g_cacheLockState, 2);
    } else {
      while (g_cacheLockState != 2) ::Sleep(0);
    }
  }
  ::EnterCriticalSection(&g_cacheLock);
}

void UnlockCache() { ::LeaveCriticalSection(&g_cacheLock); }

bool IsPresetEntry(WColorValue value) { return value >= WColorBlack && value <= WColorLightGray; }

HBRUSH PresetHandle(WColorValue value) {
  switch (value) {
    case WColorBlack:
      return static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    case WColorWhite:
      return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    case WColorGray:
      return static_cast<HBRUSH>(::GetStockObject(DKGRAY_BRUSH));
    default:
      return static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH));
  }
}

CachedBrush* MakeCachedBrush(HBRUSH handle) {
  if (!handle) return nullptr;
  // Process-wide: on the library's default heap, not on a heap of the thread that asks first.
  CachedBrush* made =
      static_cast<CachedBrush*>(WMemory::Allocate(sizeof(CachedBrush), false, VxDefaultHeap()));
  made->handle = handle;
  made->holders = 1;
  return made;
}

void ReleaseCachedBrush(CachedBrush* made) {
  if (made && ::InterlockedDecrement(&made->holders) == 0) {
    ::DeleteObject(made->handle);
    WMemory::Deallocate(made, false);
  }
}

void PresetCache() {
  LockCache();
  for (WColorValue value = WColorBlack; value <= WColorLightGray; ++value) {
    g_cache[value].handle = PresetHandle(value);
    g_cache[value].made = nullptr;
  }
  UnlockCache();
}

// Fills entry value (1 to 42) when it is empty and lends its handle: made is the cache's own
// brush the caller now holds a count of, or null for a handle the system owns.
HBRUSH LendCachedBrush(const WColor& color, WColorValue value, CachedBrush** made) {
  LockCache();
  CacheEntry& entry = g_cache[value];
  if (!entry.handle) {
    if (IsPresetEntry(value)) {
      entry.handle = PresetHandle(value);
    } else if (value >= kFirstSystemColor) {
      int index = kSystemColorIndex[value - kFirstSystemColor];
      if (VxOSType() == 3) {
        entry.made = MakeCachedBrush(::CreateSolidBrush(::GetSysColor(index)));
        entry.handle = entry.made ? entry.made->handle : nullptr;
      } else {
        entry.handle = ::GetSysColorBrush(index);
      }
    } else {
      entry.made = MakeCachedBrush(::CreateSolidBrush(color.GetRGB()));
      entry.handle = entry.made ? entry.made->handle : nullptr;
    }
  }
  *made = entry.made;
  if (entry.made) ::InterlockedIncrement(&entry.made->holders);
  HBRUSH handle = entry.handle;
  UnlockCache();
  return handle;
}

}  // namespace

// ---- the shared owner ----------------------------------------------------------------------

class WBrushReference : public WReferenceObject {
 public:
  WBrushReference(WBrushHandle handle, WBool owned);
  explicit WBrushReference(const WBitmap& bitmap);
  WBrushReference(const WColor& color, WBrushPattern pattern);
  virtual ~WBrushReference();

  static WBrushReference* Allocate(WBrushHandle handle, WBool owned) {
    return VxGraphicAllocate<WBrushReference>(handle, owned);
  }
  static WBrushReference* Allocate(const WBitmap& bitmap) {
    return VxGraphicAllocate<WBrushReference>(bitmap);
  }
  static WBrushReference* Allocate(const WColor& color, WBrushPattern pattern) {
    return VxGraphicAllocate<WBrushReference>(color, pattern);
  }

  WBrushHandle handle;
  WBool owned;

 private:
  CachedBrush* _lent;  // the cache's brush this owner holds a count of
};

WBrushReference::WBrushReference(WBrushHandle h, WBool own)
    : handle(h), owned(own), _lent(nullptr) {
  W_TRACE_SCOPE("WBrushReference::WBrushReference(WBrushHandle, WBool)");
}

WBrushReference::WBrushReference(const WBitmap& bitmap)
    : handle(nullptr), owned(true), _lent(nullptr) {
  W_TRACE_SCOPE("WBrushReference::WBrushReference(const WBitmap&)");
  if (bitmap.GetHandle()) handle = ::CreatePatternBrush(bitmap.GetHandle());
}

WBrushReference::WBrushReference(const WColor& color, WBrushPattern pattern)
    : handle(nullptr), owned(false), _lent(nullptr) {
  W_TRACE_SCOPE("WBrushReference::WBrushReference(const WColor&, WBrushPattern)");
  WColorValue value = color.GetColorValue();
  if (pattern >= 0) {
    handle = ::CreateHatchBrush(static_cast<int>(pattern), color.GetRGB());
    owned = true;
  } else if (value == WColorRGB) {
    handle = ::CreateSolidBrush(color.GetRGB());
    owned = true;
  } else if (value >= 1 && value <= kCacheEntries) {
    handle = LendCachedBrush(color, value, &_lent);
  } else {
    handle = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
}

WBrushReference::~WBrushReference() {
  W_TRACE_SCOPE("WBrushReference::~WBrushReference()");
  if (handle && owned) ::DeleteObject(handle);
  ReleaseCachedBrush(_lent);
  _lent = nullptr;
  handle = nullptr;
  owned = false;
}

// ---- the value -------------------------------------------------------------------------------

W_CLASS_IMPLEMENT(WBrush, WObject)

WBrush::WBrush() : _reference(nullptr) {}

WBrush::WBrush(const WBrush& other) : WObject(other), _reference(nullptr) { Create(other); }

WBrush::WBrush(WBStockBrush stock) : _reference(nullptr) { Create(stock); }

WBrush::WBrush(const WColor& color, WBrushPattern pattern) : _reference(nullptr) {
  Create(color, pattern);
}

WBrush::WBrush(const WBitmap& bitmap) : _reference(nullptr) { Create(bitmap); }

WBrush::WBrush(WBrushHandle handle, WBool autoDestroy) : _reference(nullptr) {
  Create(handle, autoDestroy);
}

WBrush::~WBrush() { Clear(); }

WBrush& WBrush::operator=(const WBrush& other) {
  Create(other);
  return *this;
}

WBool WBrush::Create(WBStockBrush stock) {
  W_TRACE_SCOPE("WBool WBrush::Create(WBStockBrush)");
  if (stock < WBSWhite || stock > WBSNull) {
    Clear();
    return false;
  }
  return Create(static_cast<WBrushHandle>(::GetStockObject(stock)), false);
}

WBool WBrush::Create(WBrushHandle handle, WBool autoDestroy) {
  W_TRACE_SCOPE("WBool WBrush::Create(WBrushHandle, WBool)");
  Clear();
  _reference = WBrushReference::Allocate(handle, autoDestroy);
  return GetHandle() != nullptr;
}

WBool WBrush::Create(const WBrush& other) {
  W_TRACE_SCOPE("WBool WBrush::Create(const WBrush&)");
  if (&other == this) return true;
  VxGraphicShare(_reference, other._reference);
  return GetHandle() != nullptr;
}

WBool WBrush::Create(const WBitmap& bitmap) {
  W_TRACE_SCOPE("WBool WBrush::Create(const WBitmap&)");
  Clear();
  _reference = WBrushReference::Allocate(bitmap);
  return GetHandle() != nullptr;
}

WBool WBrush::Create(const WColor& color, WBrushPattern pattern) {
  W_TRACE_SCOPE("WBool WBrush::Create(const WColor&, WBrushPattern)");
  Clear();
  _reference = WBrushReference::Allocate(color, pattern);
  return GetHandle() != nullptr;
}

WBool WBrush::Clear() {
  W_TRACE_SCOPE("WBool WBrush::Clear()");
  VxGraphicRelease(_reference);
  return true;
}

WBrushHandle WBrush::GetHandle() const { return _reference ? _reference->handle : nullptr; }

void WBrush::ResetSystemBrushes() {
  W_TRACE_SCOPE("void WBrush::ResetSystemBrushes()");
  LockCache();
  for (WColorValue value = 1; value <= kCacheEntries; ++value) {
    if (IsPresetEntry(value)) continue;
    CacheEntry& entry = g_cache[value];
    // Handles of GetSysColorBrush belong to the system and are never deleted.
    ReleaseCachedBrush(entry.made);
    entry.made = nullptr;
    entry.handle = nullptr;
  }
  UnlockCache();
}

WBool WBrush::IsValidHandle(WBrushHandle handle, WBool answerForNull) {
  W_TRACE_SCOPE("WBool WBrush::IsValidHandle(WBrushHandle, WBool)");
  return VxGraphicSelectTest(handle, answerForNull);
}

// ---- module statics ------------------------------------------------------------------------

namespace {

struct WBrushCachePreset {
  WBrushCachePreset() { PresetCache(); }
};

// Members are built in order and destroyed in reverse when the library unloads.
struct WBrushStaticInit {
  WBrushCachePreset preset;
  WBrush nullBrush;
  WBrush whiteBrush{WBSWhite};
  WBrush blackBrush{WBSBlack};
  WBrush invisibleBrush{WBSNull};
};
WBrushStaticInit g_brushStatics VX_INIT_LEVEL(64);

}  // namespace

const WBrush& WBrush::GetNullBrush() { return g_brushStatics.nullBrush; }
const WBrush& WBrush::GetWhiteBrush() { return g_brushStatics.whiteBrush; }
const WBrush& WBrush::GetBlackBrush() { return g_brushStatics.blackBrush; }
const WBrush& WBrush::GetInvisibleBrush() { return g_brushStatics.invisibleBrush; }
