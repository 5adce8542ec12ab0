// String storage: the two-form buffers, the shared reference, the process-wide cache of
// released references and the string module's start-up.
#include <vexmol/wmemory.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wvector.hpp>

#include <string.h>

#include "foundation/wstrint.hpp"
#include "vxinternal.hpp"

// Stores a string's text in an ANSI buffer, a Unicode buffer or both, and recycles the counted
// references that own those buffers. One form is current, and the other is converted from it only
// when asked for and then kept until the current text changes. A reference comes from the
// process-wide cache or the heap, and when its last count goes it returns to the cache, or is
// deleted if the cache is full or absent. The cache, the null string and the shared empty string
// are start-up objects whose order of construction matters.
W_CLASS_IMPLEMENT(WStringReference, WReferenceObject)

WBool WString::_osIsMultiByte = false;
WBool WString::_osIsUnicode = false;

namespace vxstr {
WByte g_leadBytes[256];
}

namespace {

// Bytes of text a buffer holds without a heap block. Storage of this size or less is inline, so a
// heap block is larger than this when it is made.
const WULong kInline = 64;

// Null before start-up and after unload. Users copy the pointer and test it, falling back to plain
// new and delete.
WMTVector<WStringReference>* g_cache = nullptr;
WULong g_cacheSize = 50;
using vxstr::g_sharedEmpty;

// A heap block of n bytes, or null. Large requests grow a small block so that a size the
// heap refuses answers null instead of ending the process.
WChar* NewBlock(WULong n) {
  if (n <= 0x01000000UL) return static_cast<WChar*>(WMemory::Allocate(n, true));
  void* seed = WMemory::Allocate(1, true);
  void* block = WMemory::Reallocate(seed, n, true);
  if (!block) WMemory::Deallocate(seed, true);
  return static_cast<WChar*>(block);
}

struct StringModuleInit {
  StringModuleInit() {
    CPINFO info;
    if (::GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1) {
      // LeadByte holds inclusive first and last pairs, ended by two zeros. With 0x81, 0x9F, 0xE0,
      // 0xFC, 0, 0 the loop marks 0x81 to 0x9F and 0xE0 to 0xFC. The int counter lets a range end
      // at 0xFF without wrapping.
      for (int i = 0; i + 1 < MAX_LEADBYTES && (info.LeadByte[i] || info.LeadByte[i + 1]); i += 2)
        for (int c = info.LeadByte[i]; c <= info.LeadByte[i + 1]; ++c) vxstr::g_leadBytes[c] = 1;
      WString::_osIsMultiByte = true;
    }
    g_cache = new WMTVector<WStringReference>(true);
  }
  ~StringModuleInit() {
    WMTVector<WStringReference>* cache = g_cache;
    // Cleared before the delete, so a reference released from here on is deleted instead of being
    // appended to a dying vector.
    g_cache = nullptr;
    delete cache;
  }
};

// Publishes the empty string's reference once both forms are in step, so the strings of
// every thread that share it only ever read it.
struct EmptyStringPublish {
  explicit EmptyStringPublish(const WString& empty) {
    // Converting now clears both changed flags. Later calls to Validate then find nothing to
    // convert or write, which the unlocked sharing between threads depends on.
    empty.GetUnicodeText();
    g_sharedEmpty = VxStringAccess::GetReference(empty);
  }
  // Runs before the empty string itself is destroyed, so that string's own release takes the
  // ordinary, not interlocked, path.
  ~EmptyStringPublish() { g_sharedEmpty = nullptr; }
};

// Built in this order and destroyed in reverse (one level, one file).
StringModuleInit g_stringModule VX_INIT_LEVEL(42);
WString g_nullString VX_INIT_LEVEL(42);
WString g_emptyString VX_INIT_LEVEL(42) = WString("");
EmptyStringPublish g_emptyPublish VX_INIT_LEVEL(42){g_emptyString};

}  // namespace

// Constant initialisation, done before the start-up objects above run, so it does not overwrite
// the pointer they publish.
WStringReference* vxstr::g_sharedEmpty = nullptr;

// ---- WStringBuffer --------------------------------------------------------------------------

WStringBuffer::WStringBuffer() : changed(true), capacity(0), length(0), size(0), data(nullptr) {
  inlineStorage[0] = inlineStorage[1] = 0;
}

// Delegates to the default constructor first, because the assignment calls Clear, which would
// otherwise free an uninitialised pointer.
WStringBuffer::WStringBuffer(const WStringBuffer& other) : WStringBuffer() { *this = other; }

// Copies the text into storage of its own, since an inline data pointer is only good inside its
// own object. When no block can be had, data stays null, and that is the only sign of failure.
WStringBuffer& WStringBuffer::operator=(const WStringBuffer& other) {
  if (this == &other) return *this;
  Clear();
  if (other.data) {
    if (other.capacity <= kInline) {
      data = reinterpret_cast<WChar*>(inlineStorage);
      capacity = kInline;
    } else {
      data = NewBlock(other.capacity);
      if (!data) return *this;  // no storage: the caller sees the failed copy
      capacity = other.capacity;
    }
    // Takes the two terminating bytes along, capped at the storage: size 10 copies 12 bytes, but
    // size 99 in a capacity of 100 copies 100.
    WULong bytes = other.size + 2;
    if (bytes > other.capacity) bytes = other.capacity;
    ::memcpy(data, other.data, bytes);
    length = other.length;
    size = other.size;
  }
  // The opposite form was not copied with this one, so it has to be converted afresh.
  changed = true;
  return *this;
}

WStringBuffer::~WStringBuffer() {
  if (data && data != reinterpret_cast<WChar*>(inlineStorage)) WMemory::Deallocate(data, true);
  data = nullptr;
}

// Makes room for n bytes and drops the old text. Storage that is already large enough is reused:
// with capacity 200 a request for 100 keeps the block.
WBool WStringBuffer::Allocate(WULong n) {
  W_TRACE_SCOPE("WBool WStringBuffer::Allocate(WULong)");
  if (!data || capacity < n) {
    if (n > kInline) {
      if (!Reallocate(n)) return false;
    } else {
      if (data && data != reinterpret_cast<WChar*>(inlineStorage)) WMemory::Deallocate(data, true);
      data = reinterpret_cast<WChar*>(inlineStorage);
      capacity = kInline;
    }
  }
  length = size = 0;
  changed = true;
  // Two zero bytes terminate either form.
  data[0] = 0;
  if (capacity > 1) data[1] = 0;
  return true;
}

// Resizes the storage and empties it, even where the heap has preserved the bytes; Grow is the one
// that keeps the text. If the heap refuses, a former heap block stays in use and anything else
// falls back to inline storage.
WBool WStringBuffer::Reallocate(WULong n) {
  W_TRACE_SCOPE("WBool WStringBuffer::Reallocate(WULong)");
  WChar* inlineData = reinterpret_cast<WChar*>(inlineStorage);
  WBool heap = data && data != inlineData;
  if (n <= kInline) {
    if (heap) WMemory::Deallocate(data, true);
    data = inlineData;
    capacity = kInline;
  } else {
    WChar* block = heap ? static_cast<WChar*>(WMemory::Reallocate(data, n, true)) : NewBlock(n);
    if (block) {
      data = block;
      capacity = n;
    } else if (!heap) {
      data = inlineData;
      capacity = kInline;
    }
  }
  if (data) {
    length = size = 0;
    changed = true;
    data[0] = data[1] = 0;
  }
  // Judged by capacity, so a refused shrink still succeeds while a refused enlargement answers
  // false.
  return capacity >= n;
}

// Leaves data null, which marks a null string, as distinct from an empty one that has storage and
// size 0.
void WStringBuffer::Clear() {
  if (data && data != reinterpret_cast<WChar*>(inlineStorage)) WMemory::Deallocate(data, true);
  data = nullptr;
  capacity = length = size = 0;
  changed = true;
}

// Enlarges the storage while keeping text, length and size. It asks for 32 bytes more than needed
// so that repeated appends reallocate less often: inline storage asked for 70 bytes becomes a
// block of 102. On failure the old text remains usable.
WBool WStringBuffer::Grow(WULong n) {
  W_TRACE_SCOPE("WBool WStringBuffer::Grow(WULong)");
  // Without this test n = 0xFFFFFFE0 would wrap to a want of 0.
  if (n > 0xFFFFFFFFUL - 32) return false;
  WULong want = n + 32;
  if (!data) return Allocate(want) && capacity >= want;
  if (capacity >= n) return true;
  WChar* inlineData = reinterpret_cast<WChar*>(inlineStorage);
  if (want <= kInline) {
    if (data != inlineData) {
      ::memcpy(inlineData, data, capacity);
      WMemory::Deallocate(data, true);
      data = inlineData;
      capacity = kInline;
    }
  } else if (data == inlineData) {
    WChar* block = NewBlock(want);
    if (!block) return false;
    ::memcpy(block, inlineData, kInline);
    data = block;
    capacity = want;
  } else {
    WChar* block = static_cast<WChar*>(WMemory::Reallocate(data, want, true));
    if (!block) return false;
    data = block;
    capacity = want;
  }
  return capacity >= want;
}

// ---- WStringReference -----------------------------------------------------------------------

WStringReference::WStringReference() : type(WStringTypeAnsi), current(&ansi) {}

WStringReference::~WStringReference() { current = &ansi; }

// Answers a reference already counted once for the caller, or null when the storage cannot be had.
// With size 0 the current buffer stays without data, as Copy needs.
WStringReference* WStringReference::Allocate(WStringType type, WULong size) {
  W_TRACE_SCOPE("WStringReference* WStringReference::Allocate(WStringType, WULong)");
  WMTVector<WStringReference>* cache = g_cache;
  WStringReference* reference = cache ? cache->RemoveAt(-1) : nullptr;
  if (!reference) reference = new WStringReference();
  reference->Reference();
  reference->type = type == WStringTypeUnicode ? WStringTypeUnicode : WStringTypeAnsi;
  reference->current =
      reference->type == WStringTypeUnicode ? &reference->unicode : &reference->ansi;
  if (size && !reference->current->Allocate(size)) {
    reference->Unreference();
    return nullptr;
  }
  return reference;
}

// Answers the buffer of the wanted form, converting only if the current form has changed since the
// last conversion. It does not switch type or current; that is left to the caller, as in Copy. A
// null answer leaves the source marked changed, so the next call tries again.
WStringBuffer* WStringReference::Validate(WStringType wanted) {
  if (wanted == type) return current;
  W_TRACE_SCOPE("WStringBuffer* WStringReference::Validate(WStringType)");
  if (type == WStringTypeAnsi && ansi.changed) {
    if (ansi.data) {
      // The limit keeps the doubled byte count below 2^31. For "abc" 10 bytes are requested, the
      // call returns 4 units with the terminator, and length becomes 3 and size 6.
      if (ansi.length > 0x3FFFFFF0UL || !unicode.Allocate((ansi.length + 2) * 2)) return nullptr;
      int units = ::MultiByteToWideChar(
          CP_ACP, MB_PRECOMPOSED, ansi.data, static_cast<int>(ansi.size + 1),
          reinterpret_cast<LPWSTR>(unicode.data), static_cast<int>(unicode.capacity / 2));
      WULong n = units > 0 ? static_cast<WULong>(units) - 1 : 0;
      reinterpret_cast<wchar_t*>(unicode.data)[n] = 0;
      unicode.length = n;
      unicode.size = 2 * n;
    } else {
      ansi.Clear();
      unicode.Clear();
    }
  } else if (type == WStringTypeUnicode && unicode.changed) {
    if (unicode.data) {
      // As many bytes as the wide text occupies allows two ANSI bytes for each unit, terminator
      // included.
      if (!ansi.Allocate(unicode.capacity)) return nullptr;
      LPCWSTR wide = reinterpret_cast<LPCWSTR>(unicode.data);
      int units = static_cast<int>(unicode.length + 1);
      int bytes = ::WideCharToMultiByte(CP_ACP, 0, wide, units, ansi.data,
                                        static_cast<int>(ansi.capacity), nullptr, nullptr);
      if (bytes <= 0 && ::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        // A code page with longer sequences than two bytes a character.
        int need = ::WideCharToMultiByte(CP_ACP, 0, wide, units, nullptr, 0, nullptr, nullptr);
        if (need > 0 && ansi.Allocate(static_cast<WULong>(need)))
          bytes = ::WideCharToMultiByte(CP_ACP, 0, wide, units, ansi.data,
                                        static_cast<int>(ansi.capacity), nullptr, nullptr);
      }
      WULong n = bytes > 0 ? static_cast<WULong>(bytes) - 1 : 0;
      ansi.data[n] = 0;
      ansi.size = n;
      // Size counts bytes and length counts characters: two double-byte characters and one letter
      // give size 5 and length 3.
      ansi.length = vxstr::CharCount(ansi.data, n);
    } else {
      ansi.Clear();
      unicode.Clear();
    }
  }
  // Written only when set: the shared empty reference stays untouched.
  if (ansi.changed) ansi.changed = false;
  if (unicode.changed) unicode.changed = false;
  return wanted == WStringTypeUnicode ? &unicode : &ansi;
}

// Answers a separate reference, counted once, in the wanted form. Only the current buffer is
// copied; its changed flag, set by the assignment, makes Validate build the other form.
WStringReference* WStringReference::Copy(WStringType wanted) {
  W_TRACE_SCOPE("WStringReference* WStringReference::Copy(WStringType)");
  WStringReference* copy = Allocate(type, 0);
  if (!copy) return nullptr;
  *copy->current = *current;
  // A null source rightly gives a null copy, so only data missing from the copy alone means that
  // storage ran out.
  if (current->data && !copy->current->data) {
    copy->Unreference();
    return nullptr;
  }
  if (wanted != type) {
    WStringBuffer* buffer = copy->Validate(wanted);
    if (!buffer) {
      copy->Unreference();
      return nullptr;
    }
    copy->type = wanted;
    copy->current = buffer;
  }
  return copy;
}

WLong WStringReference::Reference() {
  W_TRACE_SCOPE("WLong WStringReference::Reference()");
  return VxStringAccess::Reference(this);
}

WLong WStringReference::Unreference() {
  W_TRACE_SCOPE("WLong WStringReference::Unreference()");
  return VxStringAccess::Unreference(this);
}

// Restores the state of a new reference and frees its heap blocks, so cached references hold no
// text and Allocate can hand them out as they are.
void WStringReference::ReinitSelf() {
  W_TRACE_SCOPE("void WStringReference::ReinitSelf()");
  WReferenceObject::ReinitSelf();
  ansi.Clear();
  unicode.Clear();
  type = WStringTypeAnsi;
  current = &ansi;
}

// Reached when the last count is dropped. The size test and the append share one lock, so that
// threads releasing together cannot both take the last place.
void WStringReference::DeleteSelf() {
  W_TRACE_SCOPE("void WStringReference::DeleteSelf()");
  WMTVector<WStringReference>* cache = g_cache;
  if (cache && cache->Lock()) {
    WBool kept = false;
    if (static_cast<WULong>(cache->GetCount()) < g_cacheSize) {
      ReinitSelf();
      // Under the lock already held: the vector's own append, without taking it again.
      kept = cache->WVectorBase::Append(this) >= 0;
    }
    cache->Unlock();
    // Once unlocked, a kept reference may already belong to another thread, so no member may be
    // touched here.
    if (kept) return;
  }
  delete this;
}

// ---- cache controls and statics of WString ----------------------------------------------

WULong WString::GetCacheSize() { return g_cacheSize; }

WBool WString::SetCacheSize(WULong n) {
  W_TRACE_SCOPE("WBool WString::SetCacheSize(WULong)");
  // Set before trimming, so references released meanwhile already obey the new limit.
  g_cacheSize = n;
  WMTVector<WStringReference>* cache = g_cache;
  while (cache) {
    WStringReference* surplus = nullptr;
    if (!cache->Lock()) break;
    // Removes one reference per lock and deletes it after unlocking, so other threads wait only
    // briefly. Going from 50 cached to a limit of 10 takes 40 such rounds.
    if (static_cast<WULong>(cache->GetCount()) > n) surplus = cache->RemoveAt(-1);
    cache->Unlock();
    if (!surplus) break;
    delete surplus;
  }
  return true;
}

// Leaves the size limit alone, so the cache fills again as references are released.
void WString::FlushCache() {
  W_TRACE_SCOPE("void WString::FlushCache()");
  WMTVector<WStringReference>* cache = g_cache;
  if (cache) cache->Clear(true);
}

const WString& WString::GetNullString() { return g_nullString; }
const WString& WString::GetEmptyString() { return g_emptyString; }
const char* WString::GetEmptyCString() { return ""; }
const char* WString::GetEmptyAnsiCString() { return ""; }
const wchar_t* WString::GetEmptyUnicodeCString() { return L""; }
