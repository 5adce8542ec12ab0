// The shared device-context state of canvases: selection bookkeeping, saved states and the
// per-thread pool of four released references.
#include <new>
#include <vexmol/wbitmap.hpp>
#include <vexmol/wbrush.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wcanvref.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wpalette.hpp>
#include <vexmol/wpen.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wtrace.hpp>

#include "app/vxapp.hpp"

namespace {

// Keeps what canvases share about one device context: the objects selected into it, the ones it
// started with, its saved states and its print job. Each selection puts the handle into the
// context and then keeps a copy of the value, so the handle lives as long as it is selected;
// resets put the initial handle back before the copy goes. Save and Restore move the context and
// the kept copies together. A released reference is emptied and parked in a per-thread pool, from
// which Allocate revives it. Fonts can hold a canvas on the same reference, and that cycle is
// broken when no other share remains.
template <class T>
void DeleteKept(T*& kept) {
  delete kept;
  kept = nullptr;
}

// Null stays null, so a saved state also records that nothing had been selected through the
// canvas.
template <class T>
T* CopyOf(const T* kept) {
  return kept ? new T(*kept) : nullptr;
}

// Keeps value: the kept copy shares it, or a new copy is made.
template <class T>
void Keep(T*& kept, const T& value) {
  if (kept)
    *kept = value;
  else
    kept = new T(value);
}

// The record is raw memory without a destructor, so its five copies are deleted by hand first. It
// must already be unlinked from its stack.
void FreeSaveRecord(WCanvasSaveRecord* record) {
  DeleteKept(record->palette);
  DeleteKept(record->brush);
  DeleteKept(record->font);
  DeleteKept(record->bitmap);
  DeleteKept(record->pen);
  WMemory::Deallocate(record, false);
}

// Save adds at the front, so the first record is the newest; null means an empty stack. The cast
// needs the link fields at the start of the record.
WCanvasSaveRecord* Newest(const wllist_header& stack) {
  return reinterpret_cast<WCanvasSaveRecord*>(stack.first);
}

}  // namespace

// Takes the first parked reference of this thread or makes a new one. Either way the caller gets
// one share and must give it back through Unreference.
WCanvasReference* WCanvasReference::Allocate() {
  W_TRACE_SCOPE("WCanvasReference* WCanvasReference::Allocate()");
  VexmolPerThreadData* record = WGetPerThreadData();
  if (record) {
    for (WCanvasReference*& slot : record->canvasPool) {
      if (!slot) continue;
      WCanvasReference* reference = slot;
      // The slot is emptied first, so the pool no longer refers to a reference that is in use.
      slot = nullptr;
      reference->ReinitSelf();
      reference->Reference();
      return reference;
    }
  }
  WCanvasReference* reference = new WCanvasReference();
  reference->Reference();
  return reference;
}

// Starts without a context. WINDING is set outright although a fresh context uses ALTERNATE, so
// the field means something only after StoreDefaults or SetPolygonFillMode.
WCanvasReference::WCanvasReference()
    : deviceContext(nullptr),
      ownsContext(true),
      window(nullptr),
      fromBeginPaint(false),
      paintRecord(),
      saveStack{nullptr, nullptr},
      keptPalette(nullptr),
      initialPalette(nullptr),
      keptBrush(nullptr),
      initialBrush(nullptr),
      keptFont(nullptr),
      initialFont(nullptr),
      keptPen(nullptr),
      initialPen(nullptr),
      keptBitmap(nullptr),
      initialBitmap(nullptr),
      polygonFillMode(WINDING),
      document(0),
      pageOpen(false),
      pageCount(0),
      documentHolders(0),
      unabortedJob(false),
      _releasing(false) {}

WCanvasReference::~WCanvasReference() {
  W_TRACE_SCOPE("WCanvasReference::~WCanvasReference()");
  DeinitSelf();
  FreeSaveStack();
}

// Frees the records without touching the context; Reset(true) is the way to unwind the context as
// well.
void WCanvasReference::FreeSaveStack() {
  while (WCanvasSaveRecord* record = Newest(saveStack)) {
    wllist_remove(&saveStack, record);
    FreeSaveRecord(record);
  }
}

void WCanvasReference::DeinitSelf() {
  W_TRACE_SCOPE("void WCanvasReference::DeinitSelf()");
  // Objects still selected in a context cannot be deleted properly, so the initial ones go back in
  // while the context is still alive.
  Reset(true);
  // The release must match how the context was obtained: EndPaint after BeginPaint, ReleaseDC for
  // another window context, DeleteDC for a created one. A context that is not owned is only
  // forgotten.
  if (deviceContext && ownsContext) {
    if (window && fromBeginPaint) {
      ::EndPaint(window, &paintRecord);
    } else if (window) {
      ::ReleaseDC(window, deviceContext);
    } else {
      ::SetLastError(0);
      ::DeleteDC(deviceContext);
    }
  }
  DeleteKept(keptPalette);
  DeleteKept(keptBrush);
  DeleteKept(keptPen);
  DeleteKept(keptBitmap);
  DeleteKept(keptFont);
  deviceContext = nullptr;
  ownsContext = true;
  window = nullptr;
  fromBeginPaint = false;
  ForgetDocument();
  unabortedJob = false;
}

// Changes the bookkeeping alone. Every printer canvas that holds the job sees its number no longer
// match and lets go.
void WCanvasReference::ForgetDocument() {
  document = 0;
  pageOpen = false;
  pageCount = 0;
  documentHolders = 0;
}

// Prepares a parked reference for its next use; the context was already released by DeinitSelf, so
// it is only nulled here.
void WCanvasReference::ReinitSelf() {
  W_TRACE_SCOPE("void WCanvasReference::ReinitSelf()");
  WReferenceObject::ReinitSelf();
  deviceContext = nullptr;
  ownsContext = true;
  window = nullptr;
  fromBeginPaint = false;
  DeleteKept(keptPalette);
  DeleteKept(keptBrush);
  DeleteKept(keptFont);
  DeleteKept(keptPen);
  DeleteKept(keptBitmap);
  // DeinitSelf leaves these handles as they were. They must be cleared, because the Set methods
  // fill them only when null, and a reset would otherwise select objects of the previous context.
  initialPalette = nullptr;
  initialBrush = nullptr;
  initialFont = nullptr;
  initialPen = nullptr;
  initialBitmap = nullptr;
  polygonFillMode = WINDING;
  ForgetDocument();
  unabortedJob = false;
  _releasing = false;
  FreeSaveStack();
}

// Parks the reference in the first free pool slot of the releasing thread, which need not be the
// one that allocated it, or deletes it when there is no room.
void WCanvasReference::DeleteSelf() {
  W_TRACE_SCOPE("void WCanvasReference::DeleteSelf()");
  // Only a thread's existing record is used: a release never makes one.
  VexmolPerThreadData* record = VxPeekPerThreadData();
  // While the thread's record is being freed nothing may be parked, since the pool is then being
  // emptied.
  if (record && !record->freeing) {
    for (WCanvasReference*& slot : record->canvasPool) {
      if (slot) continue;
      // The context is released now, not at reuse, so a parked reference holds no system
      // resources.
      DeinitSelf();
      FreeSaveStack();
      slot = this;
      return;
    }
  }
  delete this;
}

// The check for shares held by its own fonts comes first, with the 1 for the share about to go;
// after the count has dropped, such a cycle would keep the reference alive for good.
WLong WCanvasReference::Unreference() {
  ReleaseHeldByItself(1);
  return WReferenceObject::Unreference();
}

// The font records that the kept and saved fonts hold, that share this reference and that no
// font outside this reference holds: each is one share of the reference held by itself.
WLong WCanvasReference::HeldByItself() const {
  const int kMaximum = 64;
  const WFontReference* records[kMaximum];
  WLong copies[kMaximum];
  int found = 0;
  // Counts how many kept or saved fonts point to the same font record. Fonts without a record, or
  // whose canvas is on another reference, are passed over; false means the table is full.
  auto note = [&](const WFont* font) {
    const WFontReference* record = font ? font->_reference : nullptr;
    if (!record || record->canvas._reference != this) return true;
    for (int i = 0; i < found; ++i) {
      if (records[i] == record) {
        ++copies[i];
        return true;
      }
    }
    if (found == kMaximum) return false;
    records[found] = record;
    copies[found++] = 1;
    return true;
  };
  // With more than 64 different records the answer is 0, which makes the caller release nothing.
  if (!note(keptFont)) return 0;
  for (WCanvasSaveRecord* record = Newest(saveStack); record; record = record->next)
    if (!note(record->font)) return 0;
  WLong held = 0;
  // A record whose count equals the copies found here has no outside holder. With a kept font and
  // one saved copy on the same record, a count of 2 qualifies, while 3 means a font elsewhere
  // still uses it.
  for (int i = 0; i < found; ++i)
    if (records[i]->count == copies[i]) ++held;
  return held;
}

// Drops all kept and saved objects when the remaining shares are just those of its own fonts. With
// one canvas leaving and one kept font holding the reference, the count is 2, others is 1 and
// HeldByItself gives 1, so the font goes and takes its share along.
WBool WCanvasReference::ReleaseHeldByItself(WLong leaving) {
  // The flag stops the nested Unreference calls of the dying fonts from starting this again; with
  // no kept font and no saved state there can be no cycle.
  if (_releasing || (!keptFont && !saveStack.first)) return false;
  WLong others = GetReferenceCount() - leaving;
  if (others <= 0 || others != HeldByItself()) return false;
  W_TRACE_SCOPE("WBool WCanvasReference::ReleaseHeldByItself(WLong)");
  // The reference stays alive while its kept objects let go of it.
  _releasing = true;
  // The extra share uses the base methods to bypass the check in Unreference.
  WReferenceObject::Reference();
  Reset(true);
  _releasing = false;
  WReferenceObject::Unreference();
  return true;
}

// Runs the same check with no share leaving, for a moment when an outside holder of a font may
// have just gone.
void WCanvasReference::ReleaseHeldThrough(const WInfoCanvas& sharer) {
  if (sharer._reference) sharer._reference->ReleaseHeldByItself(0);
}

WBool WCanvasReference::StoreDefaults() {
  W_TRACE_SCOPE("WBool WCanvasReference::StoreDefaults()");
  if (!deviceContext) return false;
  // The initial handles stay null in this case, and each Set method then records the previous
  // object at its first selection.
  if (VxOSType() == 3) return false;
  initialBrush = static_cast<WBrushHandle>(::GetCurrentObject(deviceContext, OBJ_BRUSH));
  initialFont = static_cast<WFontHandle>(::GetCurrentObject(deviceContext, OBJ_FONT));
  initialPen = static_cast<WPenHandle>(::GetCurrentObject(deviceContext, OBJ_PEN));
  initialBitmap = static_cast<WBitmapHandle>(::GetCurrentObject(deviceContext, OBJ_BITMAP));
  initialPalette = static_cast<WPaletteHandle>(::GetCurrentObject(deviceContext, OBJ_PAL));
  polygonFillMode = ::GetPolyFillMode(deviceContext);
  return true;
}

// ---- selection -------------------------------------------------------------------------

WBool WCanvasReference::SetPalette(const WPalette& palette, WBool forceBackground) {
  W_TRACE_SCOPE("WBool WCanvasReference::SetPalette(const WPalette&, WBool)");
  if (!deviceContext) return false;
  WPaletteHandle handle = palette.GetHandle();
  if (!handle) return ResetPalette();
  WPaletteHandle previous = ::SelectPalette(deviceContext, handle, forceBackground);
  if (!initialPalette) initialPalette = previous;
  Keep(keptPalette, palette);
  return true;
}

// A brush without a handle resets the selection and counts as success. SetFont, SetPen and
// SetBitmap work the same way.
WBool WCanvasReference::SetBrush(const WBrush& brush) {
  W_TRACE_SCOPE("WBool WCanvasReference::SetBrush(const WBrush&)");
  if (!deviceContext) return false;
  WBrushHandle handle = brush.GetHandle();
  if (!handle) return ResetBrush();
  HGDIOBJ previous = ::SelectObject(deviceContext, handle);
  // Only the first replaced brush is the initial one; later ones were selected through this
  // reference.
  if (!initialBrush) initialBrush = static_cast<WBrushHandle>(previous);
  // Kept only after the new handle is selected: replacing the copy may delete the old brush, which
  // must not be in the context any more.
  Keep(keptBrush, brush);
  return true;
}

WBool WCanvasReference::SetFont(const WFont& font) {
  W_TRACE_SCOPE("WBool WCanvasReference::SetFont(const WFont&)");
  if (!deviceContext) return false;
  WFontHandle handle = font.GetHandle(false);
  if (!handle) return ResetFont();
  HGDIOBJ previous = ::SelectObject(deviceContext, handle);
  if (!initialFont) initialFont = static_cast<WFontHandle>(previous);
  Keep(keptFont, font);
  return true;
}

WBool WCanvasReference::SetPen(const WPen& pen) {
  W_TRACE_SCOPE("WBool WCanvasReference::SetPen(const WPen&)");
  if (!deviceContext) return false;
  WPenHandle handle = pen.GetHandle();
  if (!handle) return ResetPen();
  HGDIOBJ previous = ::SelectObject(deviceContext, handle);
  if (!initialPen) initialPen = static_cast<WPenHandle>(previous);
  Keep(keptPen, pen);
  return true;
}

// A bitmap can be selected into only one memory context at a time, so it stays tied to this one
// until it is replaced or reset.
WBool WCanvasReference::SetBitmap(const WBitmap& bitmap) {
  W_TRACE_SCOPE("WBool WCanvasReference::SetBitmap(const WBitmap&)");
  if (!deviceContext) return false;
  WBitmapHandle handle = bitmap.GetHandle();
  if (!handle) return ResetBitmap();
  HGDIOBJ previous = ::SelectObject(deviceContext, handle);
  if (!initialBitmap) initialBitmap = static_cast<WBitmapHandle>(previous);
  Keep(keptBitmap, bitmap);
  return true;
}

WBool WCanvasReference::ResetPalette() {
  W_TRACE_SCOPE("WBool WCanvasReference::ResetPalette()");
  if (deviceContext && initialPalette) ::SelectPalette(deviceContext, initialPalette, false);
  DeleteKept(keptPalette);
  return true;
}

WBool WCanvasReference::ResetBrush() {
  W_TRACE_SCOPE("WBool WCanvasReference::ResetBrush()");
  // The initial brush goes back before the copy is deleted, as the copy may be the last holder of
  // the selected handle. The other resets keep the same order.
  if (deviceContext && initialBrush) ::SelectObject(deviceContext, initialBrush);
  DeleteKept(keptBrush);
  return true;
}

WBool WCanvasReference::ResetPen() {
  W_TRACE_SCOPE("WBool WCanvasReference::ResetPen()");
  if (deviceContext && initialPen) ::SelectObject(deviceContext, initialPen);
  DeleteKept(keptPen);
  return true;
}

WBool WCanvasReference::ResetFont() {
  W_TRACE_SCOPE("WBool WCanvasReference::ResetFont()");
  if (deviceContext && initialFont) ::SelectObject(deviceContext, initialFont);
  DeleteKept(keptFont);
  return true;
}

WBool WCanvasReference::ResetBitmap() {
  W_TRACE_SCOPE("WBool WCanvasReference::ResetBitmap()");
  if (deviceContext && initialBitmap) ::SelectObject(deviceContext, initialBitmap);
  DeleteKept(keptBitmap);
  return true;
}

WPalette WCanvasReference::GetPalette() const {
  if (keptPalette) return WPalette(*keptPalette);
  return WPalette(initialPalette, false);
}

// Gives a value sharing the kept brush, or else one around the initial handle, with false so that
// the context's own brush is never deleted by it.
WBrush WCanvasReference::GetBrush() const {
  if (keptBrush) return WBrush(*keptBrush);
  return WBrush(initialBrush, false);
}

WPen WCanvasReference::GetPen() const {
  if (keptPen) return WPen(*keptPen);
  return WPen(initialPen, false);
}

WFont WCanvasReference::GetFont() const {
  if (keptFont) return WFont(*keptFont);
  return WFont(initialFont, false);
}

WBitmap WCanvasReference::GetBitmap() const {
  if (keptBitmap) return WBitmap(*keptBitmap);
  return WBitmap(initialBitmap, false);
}

// ---- saved states ----------------------------------------------------------------------

WInt WCanvasReference::Save() {
  W_TRACE_SCOPE("WInt WCanvasReference::Save()");
  if (!deviceContext) return 0;
  WInt number = ::SaveDC(deviceContext);
  if (number == 0) return 0;
  void* storage = WMemory::Allocate(sizeof(WCanvasSaveRecord), false);
  if (!storage) return 0;
  WCanvasSaveRecord* record = static_cast<WCanvasSaveRecord*>(storage);
  record->prev = record->next = nullptr;
  record->savedNumber = number;
  record->palette = CopyOf(keptPalette);
  record->brush = CopyOf(keptBrush);
  record->font = CopyOf(keptFont);
  record->pen = CopyOf(keptPen);
  record->bitmap = CopyOf(keptBitmap);
  wllist_prepend(&saveStack, record);
  return number;
}

// Accepts the number Save returned or a negative count back from the newest state, as RestoreDC
// does. With states 1, 2 and 3, both 2 and -2 discard record 3 and match record 2.
WBool WCanvasReference::Restore(WInt level) {
  W_TRACE_SCOPE("WBool WCanvasReference::Restore(WInt)");
  if (level == 0 || !deviceContext) return false;
  WCanvasSaveRecord* match = nullptr;
  WInt count = 0;
  for (WCanvasSaveRecord* record = Newest(saveStack); record && !match;) {
    ++count;
    // Read before the record may be freed below.
    WCanvasSaveRecord* older = record->next;
    WInt saved = record->savedNumber;
    bool matches = false;
    if (level < 0 && count == -level)
      matches = true;
    else if (level == saved)
      matches = true;
    else if (level < saved && (!older || level > older->savedNumber))
      matches = true;
    if (matches) {
      match = record;
    } else {
      wllist_remove(&saveStack, record);
      FreeSaveRecord(record);
    }
    record = older;
  }
  if (!match) return false;
  // The context goes back first, so the current kept objects are no longer selected when they are
  // deleted. The copies are moved even if this call fails; its outcome is only returned.
  WBool ok = ::RestoreDC(deviceContext, level) != 0;
  DeleteKept(keptPalette);
  DeleteKept(keptBrush);
  DeleteKept(keptFont);
  DeleteKept(keptBitmap);
  DeleteKept(keptPen);
  keptPalette = match->palette;
  keptBrush = match->brush;
  keptFont = match->font;
  keptBitmap = match->bitmap;
  keptPen = match->pen;
  // The copies now belong to the reference; without these nulls FreeSaveRecord would delete them
  // while they are in use.
  match->palette = nullptr;
  match->brush = nullptr;
  match->font = nullptr;
  match->bitmap = nullptr;
  match->pen = nullptr;
  wllist_remove(&saveStack, match);
  FreeSaveRecord(match);
  return ok;
}

// With all true it unwinds the saved states first, then puts the initial objects back; with false
// the saved states stay on the stack.
WBool WCanvasReference::Reset(WBool all) {
  W_TRACE_SCOPE("WBool WCanvasReference::Reset(WBool)");
  if (all) {
    WInt smallest = 2147483647;
    bool found = false;
    while (WCanvasSaveRecord* record = Newest(saveStack)) {
      // Restoring the lowest number drops all later states as well, so one RestoreDC is enough:
      // for 3, 2 and 1 it is called with 1.
      if (record->savedNumber < smallest) smallest = record->savedNumber;
      found = true;
      wllist_remove(&saveStack, record);
      FreeSaveRecord(record);
    }
    if (deviceContext && found) ::RestoreDC(deviceContext, smallest);
  }
  ResetBrush();
  ResetPalette();
  ResetPen();
  ResetFont();
  ResetBitmap();
  return true;
}

WBool WCanvasReference::SetPolygonFillMode(WPolygonFillMode mode) {
  W_TRACE_SCOPE("WBool WCanvasReference::SetPolygonFillMode(WPolygonFillMode)");
  // Remembered even without a context, in which case the result is false but GetPolygonFillMode
  // reports the new mode.
  polygonFillMode = mode;
  if (!deviceContext) return false;
  return ::SetPolyFillMode(deviceContext, mode) != 0;
}

WBool WCanvasReference::UpdateColors() {
  W_TRACE_SCOPE("WBool WCanvasReference::UpdateColors()");
  if (!deviceContext) return false;
  return ::UpdateColors(deviceContext) != 0;
}

// Gives the number of palette entries that were remapped, or -1 when there is no context.
WInt WCanvasReference::RealizePalette() {
  W_TRACE_SCOPE("WInt WCanvasReference::RealizePalette()");
  if (!deviceContext) return -1;
  return static_cast<WInt>(::RealizePalette(deviceContext));
}

void WCanvasPoolFree(VexmolPerThreadData* record) {
  W_TRACE_SCOPE("void WCanvasPoolFree(VexmolPerThreadData*)");
  if (!record) return;
  for (WCanvasReference*& slot : record->canvasPool) {
    WCanvasReference* reference = slot;
    // Each slot is emptied before its reference is deleted, so the pool never points to a
    // destroyed one. Parked references have no context left to release.
    slot = nullptr;
    delete reference;
  }
}
