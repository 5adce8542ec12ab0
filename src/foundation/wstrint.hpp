// Internal helpers shared by the string sources; not installed.
#pragma once
#include <vexmol/wstring.hpp>

// Reaches the fields of a WString from the module's own helpers.
class VxStringAccess {
 public:
  static WStringReference* GetReference(const WString& s) { return s._reference; }
  static const char* GetText(const WString& s) { return s._text; }
  // Gives a string that borrows its text a private ANSI copy, without marking it dirty.
  static WBool Hold(const WString& s);
  // Replaces the string's reference by replacement (taken over) and releases the old one.
  static void Replace(const WString& s, WStringReference* replacement);
  // WStringReference::Reference and Unreference without their trace scopes and the virtual
  // call, for the strings' own members (a reference is always exactly a WStringReference).
  static WLong Reference(WStringReference* r);
  static WLong Unreference(WStringReference* r);
  // Reference and Unreference for any reference but the shared empty one's; the latter only
  // while another count remains.
  static void ReferencePrivate(WStringReference* r) { ++r->_referenceCount; }
  static void UnreferencePrivate(WStringReference* r) { --r->_referenceCount; }
  static WLong Count(const WStringReference* r) { return r->_referenceCount; }
};

namespace vxstr {

const WULong kWhole = static_cast<WULong>(-1);

// Whether the read hook of s is WString's own, which does nothing: a reader may then skip the
// virtual call. (The GCC extension converts a bound member pointer to the function it calls.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
inline WBool ReadsPlainly(const WString& s) {
  typedef WBool (*Hook)(const WString*);
  return reinterpret_cast<Hook>(s.*(&WString::PrepareForRead)) ==
         reinterpret_cast<Hook>(&WString::PrepareForRead);
}
#pragma GCC diagnostic pop

// The read hook, called only when it is not WString's own.
inline void Prepare(const WString& s) {
  if (!ReadsPlainly(s)) s.PrepareForRead();
}

// The lead bytes of the ANSI code page; consulted only in double-byte mode.
extern WByte g_leadBytes[256];

inline WBool IsLead(WByte c) { return WString::_osIsMultiByte && g_leadBytes[c] != 0; }

// Bytes of the character at p: 2 for a lead byte followed by a non-zero byte within the
// text, else 1.
inline WULong CharBytes(const char* p, WULong remaining) {
  return (remaining >= 2 && IsLead(static_cast<WByte>(p[0])) && p[1] != 0) ? 2 : 1;
}

// Bytes before the terminator, looking at no more than limit bytes.
WULong BoundedSize(const char* text, WULong limit);

// Characters in the first bytes of text.
WULong CharCount(const char* text, WULong bytes);
// Byte offset of character index (bytes when the text is shorter).
WULong ByteOffset(const char* text, WULong bytes, WULong index);
// Bytes of the first count characters, stopping at the terminator (count kWhole: all).
WULong PrefixBytes(const char* text, WULong count, WULong* characters);

// The buffer of type, as WStringReference::Validate answers it; without the call when it is
// the current one.
inline WStringBuffer* Validated(WStringReference* reference, WStringType type) {
  return type == reference->type ? reference->current : reference->Validate(type);
}

// The shared reference of the static empty string; null before start-up and after unload.
extern WStringReference* g_sharedEmpty;
inline WStringReference* SharedEmptyReference() { return g_sharedEmpty; }

// Whether p lies inside either buffer's storage of the reference.
inline WBool PointsInto(const WStringReference* reference, const void* p) {
  if (!reference || !p) return false;
  const WStringBuffer* buffers[2] = {&reference->ansi, &reference->unicode};
  ULONG_PTR at = reinterpret_cast<ULONG_PTR>(p);
  for (const WStringBuffer* b : buffers) {
    ULONG_PTR begin = reinterpret_cast<ULONG_PTR>(b->data);
    if (b->data && at >= begin && at - begin < b->capacity) return true;
  }
  return false;
}

// The marker a not-yet-loaded resource string holds in its text field.
const char* NotLoadedMarker();

// The instance handle of the executable's module.
HINSTANCE ExecutableInstance();

}  // namespace vxstr

// Only the static empty string's reference is shared by every thread, so only its count is
// interlocked; every other reference belongs to one thread at a time.
inline WLong VxStringAccess::Reference(WStringReference* r) {
  if (r == vxstr::g_sharedEmpty) return ::InterlockedIncrement(&r->_referenceCount);
  return ++r->_referenceCount;
}

inline WLong VxStringAccess::Unreference(WStringReference* r) {
  if (r != vxstr::g_sharedEmpty) {
    LONG count = r->_referenceCount;
    if (count <= 0) return 0;
    r->_referenceCount = count - 1;
    if (count > 1) return count - 1;
    r->DeleteSelf();
    return 0;
  }
  for (;;) {
    LONG count = r->_referenceCount;
    if (count <= 0) return 0;
    if (::InterlockedCompareExchange(&r->_referenceCount, count - 1, count) == count) {
      if (count > 1) return count - 1;
      r->DeleteSelf();
      return 0;
    }
  }
}
