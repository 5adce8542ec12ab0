// WString: construction, reading and changing; copy on write over WStringReference.
#include <vexmol/wtrace.hpp>

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <ostream>

#include "foundation/wstrint.hpp"

// Keeps a text either as a pointer borrowed from the caller or in a counted reference that several
// strings can share and that has an ANSI and a wide buffer. Between calls `_text` follows the
// current buffer of `_reference`; without a reference it is null, borrowed, or the marker for a
// text not loaded yet. Reading runs PrepareForRead first, since that hook may change both fields.
// Changing first gets storage that no other string holds, then edits the buffer and brings its
// size, length and `_text` back in step. Sizes count bytes without the terminator, lengths count
// characters, or wide units in the wide form.
W_CLASS_IMPLEMENT(WString, WObject)

using vxstr::kWhole;

// ---- helpers ------------------------------------------------------------------------------

WULong vxstr::BoundedSize(const char* text, WULong limit) {
  // The limit is tested before the byte is read, so the text needs no terminator within the limit.
  WULong n = 0;
  while (n < limit && text[n]) ++n;
  return n;
}

WULong vxstr::CharCount(const char* text, WULong bytes) {
  // On a single-byte system the count is the size and the text is not read at all.
  if (!WString::_osIsMultiByte) return bytes;
  WULong n = 0;
  for (WULong i = 0; i < bytes; ++n) i += CharBytes(text + i, bytes - i);
  return n;
}

WULong vxstr::ByteOffset(const char* text, WULong bytes, WULong index) {
  // An index past the end gives the end, so callers can add the result to a text pointer and at
  // worst reach the terminator.
  if (!WString::_osIsMultiByte) return index < bytes ? index : bytes;
  WULong i = 0;
  for (; index > 0 && i < bytes; --index) i += CharBytes(text + i, bytes - i);
  return i;
}

WULong vxstr::PrefixBytes(const char* text, WULong count, WULong* characters) {
  // The count is in characters but the result is in bytes, and both measures are handed back
  // because they part on a multi-byte system. A zero byte ends the text even when the count asks
  // for more.
  WULong i = 0;
  WULong n = 0;
  if (!WString::_osIsMultiByte) {
    if (count == kWhole) {
      // Short texts are the common case: a plain loop, then the run-time for the rest.
      while (i < 64 && text[i]) ++i;
      // The first 64 bytes are known to be non-zero here, so strlen may start behind them: for a
      // text of 100 bytes it returns 36, and i becomes 100.
      if (i == 64) i += static_cast<WULong>(::strlen(text + 64));
    } else
      while (i < count && text[i]) ++i;
    n = i;
  } else {
    // A lead byte directly before the terminator counts as one character of one byte. Taking two
    // would step over the terminator and read on behind the text.
    for (; n < count && text[i]; ++n)
      i += (IsLead(static_cast<WByte>(text[i])) && text[i + 1]) ? 2 : 1;
  }
  *characters = n;
  return i;
}

// Gives a borrowed text a reference of its own, because only a reference has room for a second
// form. The text itself stays the same, which is why this may work on a const string. True can
// also mean that there was no text to hold, so callers look at the reference again. When storage
// runs out the borrowed text stays in place.
WBool VxStringAccess::Hold(const WString& constString) {
  WString& s = const_cast<WString&>(constString);
  if (s._reference || !s._text) return true;
  // The marker is an address to compare with and not text, so the hook has to put the real state
  // in its place before anything is measured or copied.
  if (s._text == vxstr::NotLoadedMarker()) {
    s.PrepareForRead();
    if (s._reference || !s._text) return true;
  }
  WULong chars = 0;
  WULong bytes = vxstr::PrefixBytes(s._text, kWhole, &chars);
  WStringReference* reference = WStringReference::Allocate(WStringTypeAnsi, bytes + 1);
  if (!reference) return false;
  WStringBuffer* b = reference->current;
  ::memcpy(b->data, s._text, bytes);
  b->data[bytes] = 0;
  b->length = chars;
  b->size = bytes;
  b->changed = true;
  s._reference = reference;
  s._text = b->data;
  return true;
}

// The replacement's count is taken over and not raised: a caller that shares an existing reference
// adds a count first. The old reference is released last, when both fields already point
// elsewhere, so the string never refers to storage that the release may free.
void VxStringAccess::Replace(const WString& constString, WStringReference* replacement) {
  WString& s = const_cast<WString&>(constString);
  WStringReference* old = s._reference;
  s._reference = replacement;
  s._text = replacement ? replacement->current->data : nullptr;
  if (old) VxStringAccess::Unreference(old);
}

namespace {

// Null: no text at all, or a reference whose current buffer has no storage.
inline WBool NullState(const WStringReference* reference, const char* text) {
  return reference ? reference->current->data == nullptr : text == nullptr;
}

// Null counts as empty too. With a reference the stored length decides, so that length has to be
// right after every edit.
inline WBool EmptyState(const WStringReference* reference, const char* text) {
  if (reference) return !reference->current->data || reference->current->length == 0;
  return !text || !*text;
}

inline WULong FoldAnsi(WULong c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Next character of an ANSI text (double-byte aware); stays on the terminator.
inline WULong NextAnsi(const char*& p) {
  WByte c = static_cast<WByte>(*p);
  if (!c) return 0;
  // A lead byte with nothing behind it is taken alone, so p never steps over the terminator. A
  // pair forms one code with the lead byte on top: 0x81 and 0x41 give 0x8141.
  if (vxstr::IsLead(c) && p[1]) {
    WULong code = (static_cast<WULong>(c) << 8) | static_cast<WByte>(p[1]);
    p += 2;
    return code;
  }
  ++p;
  return c;
}

// A count of 0 compares whole texts; any other count is a limit in characters. Folding touches
// only the codes of A to Z, so a trail byte of 0x41 inside a double-byte character is left as it
// is.
int CompareAnsi(const char* a, const char* b, WBool caseSensitive, WULong count) {
  for (WULong n = 0; count == 0 || n < count; ++n) {
    WULong ca = NextAnsi(a);
    WULong cb = NextAnsi(b);
    if (!caseSensitive) {
      ca = FoldAnsi(ca);
      cb = FoldAnsi(cb);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both texts end here together. Without this stop a count of 0 would loop for ever, since
    // NextAnsi stays on the terminator.
    if (!ca) break;
  }
  return 0;
}

int CompareWide(const wchar_t* a, const wchar_t* b, WBool caseSensitive, WULong count) {
  for (WULong n = 0; count == 0 || n < count; ++n) {
    // Units are compared as unsigned 16-bit values, so those from 0x8000 up sort last. This is the
    // order of the codes, not that of a language.
    WULong ca = static_cast<WUShort>(a[n]);
    WULong cb = static_cast<WUShort>(b[n]);
    if (!caseSensitive) {
      ca = FoldAnsi(ca);
      cb = FoldAnsi(cb);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) break;
  }
  return 0;
}

inline DWORD LoadWord(const char* p) {
  // Copying through memcpy allows any alignment, which the callers need: the last word of a text
  // can start at any byte.
  DWORD word;
  ::memcpy(&word, p, 4);
  return word;
}

// Whether the four bytes at x and y differ; then order is theirs in text order, as unsigned values.
inline WBool WordsDiffer(const char* x, const char* y, int* order) {
  // The words are loaded in memory order, so on a little-endian machine "abcd" reads as
  // 0x64636261. Swapped to 0x61626364 its first byte weighs most, and one integer comparison gives
  // the order of the text.
  DWORD a = LoadWord(x), b = LoadWord(y);
  if (a == b) return false;
  *order = __builtin_bswap32(a) < __builtin_bswap32(b) ? -1 : 1;
  return true;
}

inline WBool BytesDiffer(const char* x, const char* y, int* order) {
  WByte a = static_cast<WByte>(*x), b = static_cast<WByte>(*y);
  if (a == b) return false;
  *order = a < b ? -1 : 1;
  return true;
}

// Texts of up to this many bytes are compared in line, longer ones by memcmp.
const WULong kShortCompare = 32;

// The order of n bytes as unsigned values: -1, 0 or 1, for n up to kShortCompare: four bytes at a
// time, the last word overlapping the one before (a call into the run-time costs more here).
__attribute__((always_inline)) inline int CompareShortBytes(const char* x, const char* y,
                                                            WULong n) {
  int order = 0;
  // Fewer than four bytes cannot fill a word, and loading one would read past the end, so they are
  // compared singly.
  if (n < 4) {
    if (n > 0 && BytesDiffer(x, y, &order)) return order;
    if (n > 1 && BytesDiffer(x + 1, y + 1, &order)) return order;
    if (n > 2 && BytesDiffer(x + 2, y + 2, &order)) return order;
    return 0;
  }
  // Each test loads a whole word only if at least one more byte follows it, and the last line
  // takes the final four bytes. For n = 10 the words start at 0, 4 and 6; bytes 6 and 7 are seen
  // twice, which does no harm because they were already found equal.
  if (n > 4 && WordsDiffer(x, y, &order)) return order;
  if (n > 8 && WordsDiffer(x + 4, y + 4, &order)) return order;
  if (n > 12 && WordsDiffer(x + 8, y + 8, &order)) return order;
  if (n > 16 && WordsDiffer(x + 12, y + 12, &order)) return order;
  if (n > 20 && WordsDiffer(x + 16, y + 16, &order)) return order;
  if (n > 24 && WordsDiffer(x + 20, y + 20, &order)) return order;
  if (n > 28 && WordsDiffer(x + 24, y + 24, &order)) return order;
  return WordsDiffer(x + n - 4, y + n - 4, &order) ? order : 0;
}

inline int CompareBytes(const char* x, const char* y, WULong n) {
  if (n <= kShortCompare) return CompareShortBytes(x, y, n);
  int order = ::memcmp(x, y, n);
  // memcmp promises only the sign of its result, so it is brought to -1, 0 or 1 like the short
  // way.
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Whether two references hold single-byte ANSI texts that a whole, case-sensitive comparison may
// take byte for byte: a character is a byte and the texts hold no zero byte before their ends, so
// the terminator orders a prefix (and an empty text) first. Then x and y are their buffers and n
// the bytes to compare.
inline WBool ByteComparable(const WStringReference* ra, const WStringReference* rb,
                            WBool caseSensitive, WULong count, const WStringBuffer** x,
                            const WStringBuffer** y, WULong* n) {
  if (!caseSensitive || count != 0 || !ra || !rb || WString::_osIsMultiByte) return false;
  // The current buffer is always the one of the reference's type.
  *x = ra->current;
  *y = rb->current;
  // The extra byte added below is the terminator of the shorter text. For "ab" and "abc" three
  // bytes are compared, and the 0 against 'c' puts "ab" first.
  if (*x != &ra->ansi || *y != &rb->ansi || !(*x)->data || !(*y)->data) return false;
  *n = ((*x)->size < (*y)->size ? (*x)->size : (*y)->size) + 1;
  return true;
}

// Copies n bytes; short texts four bytes at a time, long ones by memcpy.
inline void CopyBytes(char* to, const char* from, WULong n) {
  // The two ranges must not overlap on either way; CreateAnsi rules that out with PointsInto
  // before it calls.
  if (n > 32) {
    ::memcpy(to, from, n);
    return;
  }
  // For n = 7 this copies a word at 0, a half word at 4 and a single byte at 6, so nothing beyond
  // n is read or written.
  WULong i = 0;
  for (; i + 4 <= n; i += 4) {
    DWORD word;
    ::memcpy(&word, from + i, 4);
    ::memcpy(to + i, &word, 4);
  }
  if (i + 2 <= n) {
    WUShort half;
    ::memcpy(&half, from + i, 2);
    ::memcpy(to + i, &half, 2);
    i += 2;
  }
  if (i < n) to[i] = from[i];
}

// Ends an ANSI buffer's text at its first zero byte and recounts it.
void RecountAnsi(WStringBuffer* b) {
  // One byte of the capacity is kept back for the terminator, so a caller that filled the whole
  // buffer loses its last byte instead of leaving a text without an end.
  WULong limit = b->capacity ? b->capacity - 1 : 0;
  b->size = vxstr::BoundedSize(b->data, limit);
  b->data[b->size] = 0;
  b->length = vxstr::CharCount(b->data, b->size);
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------

WString::WString() : _reference(nullptr), _text(nullptr), _dirty(true) {}

// The default constructor runs first because CreateAnsi reads `_reference` to decide whether
// storage can be used again. A constructor reports no failure: if storage runs out the string is
// null.
WString::WString(const char* text, WULong length) : WString() { CreateAnsi(text, length); }

WString::WString(const WResourceID& id, const WModule* module) : WString() { Create(id, module); }

// Constructor and destructor run this class's hooks, whatever the object's final type: sharing
// a held text is Create without the steps that change nothing here (releasing no reference,
// marking dirty what is dirty), and destruction is Clear.
WString::WString(const WString& other, WBool copy)
    : WObject(other), _reference(nullptr), _text(nullptr), _dirty(true) {
  WStringReference* source = other._reference;
  // Create deals with real copies and with sources that have no reference: null, borrowed or not
  // loaded yet.
  if (copy || !source) {
    Create(other, copy);
    return;
  }
  // The static empty reference is kept off the private count, here and in the destructor; it goes
  // through Reference and Unreference instead.
  if (source != vxstr::SharedEmptyReference() && vxstr::ReadsPlainly(other)) {
    // The common case: a private count, and a hook that would do nothing. Nothing inside the
    // scope calls out, so the scope costs only its push and pop.
    W_TRACE_SCOPE("WString::WString(const WString&, WBool)");
    VxStringAccess::ReferencePrivate(source);
    _reference = source;
    _text = source->current->data;
    return;
  }
  W_TRACE_SCOPE("WString::WString(const WString&, WBool)");
  other.PrepareForRead();
  // The source is read again because the hook may have given the other string a reference
  // different from the one seen above.
  if ((source = other._reference) != nullptr) {
    VxStringAccess::Reference(source);
    _reference = source;
    _text = source->current->data;
    return;
  }
  Create(other, false);
}

WString::~WString() {
  WStringReference* old = _reference;
  // With a count above 1 this release cannot be the last, so nothing has to be freed on this path.
  if (old && old != vxstr::SharedEmptyReference() && VxStringAccess::Count(old) > 1) {
    // Another string keeps the reference: only a count goes, and nothing in the scope calls out.
    W_TRACE_SCOPE("WString::~WString()");
    VxStringAccess::UnreferencePrivate(old);
    _reference = nullptr;
    _text = nullptr;
    _dirty = true;
    return;
  }
  W_TRACE_SCOPE("WString::~WString()");
  _reference = nullptr;
  _text = nullptr;
  if (old) VxStringAccess::Unreference(old);
  _dirty = true;
}

WString& WString::operator=(const WString& other) {
  // Assignment shares the other's reference, but a text the other only borrows is copied, so this
  // string does not depend on the lender's memory. A failure is not reported; it shows as a null
  // string.
  if (&other != this) Create(other, false);
  return *this;
}

WBool WString::SetDirty(WBool dirty) {
  _dirty = dirty ? true : false;
  return true;
}

// On success the string either holds the only count on a reference of the wanted type, or it is
// null and still has no reference. Callers have to allow for the second case before they use the
// buffer. When it fails while copying a reference, the old text is kept.
WBool WString::CopyOnWrite(WStringType type) {
  W_TRACE_SCOPE("WBool WString::CopyOnWrite(WStringType)");
  if (!_reference && _text && _text == vxstr::NotLoadedMarker()) PrepareForRead();
  if (!_reference) {
    if (!_text) return true;
    if (!CreateAnsi(_text, kWhole)) return false;
  }
  // A borrowed empty text now shares the static empty string: that is copied as well.
  if (_reference->type == type && _reference->GetReferenceCount() == 1) return true;
  // The other holders keep the old reference unchanged, and this string moves to the copy. The
  // same step converts the text when only the type differs.
  WStringReference* copy = _reference->Copy(type);
  if (!copy) return false;
  VxStringAccess::Replace(*this, copy);
  SetDirty(true);
  return true;
}

WBool WString::Create() {
  Clear();
  return true;
}

WBool WString::Create(const WString& other, WBool copy) {
  W_TRACE_SCOPE("WBool WString::Create(const WString&, WBool)");
  // Sharing with itself would change nothing and is refused. With copy set it goes on, and the
  // string moves to a reference of its own.
  if (&other == this && !copy) return false;
  other.PrepareForRead();
  WStringReference* source = other._reference;
  if (source) {
    WStringReference* next = source;
    if (copy) {
      next = source->Copy(source->type);
      // Unlike CopyOnWrite, a failed copy here does not keep the old text: the string ends up
      // null.
      if (!next) {
        Clear();
        return false;
      }
    } else {
      // The count is raised before Replace lowers the old one. If both strings already share this
      // reference with a count of 2, it goes to 3 and back to 2 and cannot reach zero in between.
      VxStringAccess::Reference(next);
    }
    VxStringAccess::Replace(*this, next);
  } else if (other._text) {
    if (!CreateAnsi(other._text, kWhole)) return false;
  } else {
    Clear();
  }
  SetDirty(true);
  return true;
}

// The length is a limit in characters, or kWhole; a zero byte ends the text earlier. Without a
// reference, a null text leaves the string null and an empty one shares the static empty
// reference. Otherwise the text goes into the present storage if it fits, or through StoreCopy.
WBool WString::CreateAnsi(const char* text, WULong length) {
  W_TRACE_SCOPE("WBool WString::CreateAnsi(const char*, WULong)");
  WULong chars = 0;
  WULong bytes = 0;
  if (text && length == kWhole && !_osIsMultiByte) {
    // The common case in line: a whole single-byte text, where characters are bytes.
    while (bytes < 64 && text[bytes]) ++bytes;
    if (bytes == 64) bytes += static_cast<WULong>(::strlen(text + 64));
    chars = bytes;
  } else if (text) {
    bytes = vxstr::PrefixBytes(text, length, &chars);
  }
  if (chars == 0 && !_reference) {
    if (!text) {
      _text = nullptr;
      SetDirty(true);
      return true;
    }
    if (WStringReference* empty = vxstr::SharedEmptyReference()) {
      VxStringAccess::Reference(empty);
      _reference = empty;
      _text = empty->current->data;
      SetDirty(true);
      return true;
    }
  }
  // A private reference whose ANSI storage has room takes the text in place: what
  // ReallocateRef and StoreCopy do, without their calls.
  WStringReference* r = _reference;
  // (A reference is always exactly a WStringReference: its count is read directly.)
  if (r && text && r->ansi.data && bytes < r->ansi.capacity && VxStringAccess::Count(r) == 1 &&
      !vxstr::PointsInto(r, text)) {
    // The size must be smaller than the capacity so that the terminator fits: a capacity of 32
    // takes at most 31 bytes. A text inside this storage never gets here, as source and target
    // could overlap.
    WStringBuffer& b = r->ansi;
    CopyBytes(b.data, text, bytes);
    b.data[bytes] = 0;
    if (bytes == 0 && b.capacity > 1) b.data[1] = 0;
    b.length = chars;
    b.size = bytes;
    b.changed = true;
    // The wide buffer may still hold the previous text, so it is emptied and cannot be taken for
    // the wide form of the new one.
    if (r->unicode.data) {
      r->unicode.WStringBuffer::Clear();
    } else {
      r->unicode.capacity = r->unicode.length = r->unicode.size = 0;
      r->unicode.changed = true;
    }
    r->type = WStringTypeAnsi;
    r->current = &b;
    _text = b.data;
    SetDirty(true);
    return true;
  }
  return StoreCopy(WStringTypeAnsi, text, bytes, chars);
}

WBool WString::CreateUnicode(const wchar_t* text, WULong length) {
  W_TRACE_SCOPE("WBool WString::CreateUnicode(const wchar_t*, WULong)");
  WULong units = 0;
  if (text)
    while ((length == kWhole || units < length) && text[units]) ++units;
  // Only a string without a reference stays null here. An empty wide text gets storage of its own
  // with a terminator of two zero bytes, and does not use the static empty reference.
  if (!text && !_reference) {
    _text = nullptr;
    SetDirty(true);
    return true;
  }
  // The limit keeps the byte count within 32 bits: 0x7FFFFFF0 units are 0xFFFFFFE0 bytes, and the
  // terminator makes 0xFFFFFFE2. A longer text is refused before the string is touched.
  if (units > 0x7FFFFFF0UL) return false;
  return StoreCopy(WStringTypeUnicode, text, 2 * units, units);
}

// Copies bytes of text (chars characters) into private storage of the given form, followed by a
// terminator of that form. A text inside this string's own storage stays valid while the old
// reference is held.
WBool WString::StoreCopy(WByte type, const void* text, WULong bytes, WULong chars) {
  WULong terminator = type == WStringTypeUnicode ? 2 : 1;
  WStringReference* hold = nullptr;
  // The additional count does two things: ReallocateRef sees more than one holder and does not use
  // the buffer again, and the source bytes live on until the copy below is done.
  if (text && vxstr::PointsInto(_reference, text)) {
    hold = _reference;
    VxStringAccess::Reference(hold);
  }
  WBool made = ReallocateRef(type, bytes + terminator);
  if (made) {
    WStringBuffer* b = _reference->current;
    // With no bytes to copy the text may be null, and memcpy must not be given a null pointer even
    // for a size of zero.
    if (bytes) ::memcpy(b->data, text, bytes);
    b->data[bytes] = 0;
    if (terminator == 2) b->data[bytes + 1] = 0;
    b->length = chars;
    b->size = bytes;
    b->changed = true;
    _text = b->data;
  }
  // Released only after the copy, since this may free the storage the text was read from.
  if (hold) VxStringAccess::Unreference(hold);
  if (!made) {
    Clear();
    return false;
  }
  SetDirty(true);
  return true;
}

WBool WString::SetAnsiText(const char* text, WBool copy) {
  W_TRACE_SCOPE("WBool WString::SetAnsiText(const char*, WBool)");
  // A text of this string's own storage would not outlive Clear: it is copied instead.
  if (copy || vxstr::PointsInto(_reference, text)) return CreateAnsi(text, kWhole);
  // From here on the text is borrowed: the caller must keep it alive and unchanged until the
  // string is given another text or has taken a copy. Clear comes first because it also resets
  // `_text`.
  Clear();
  _text = text;
  return true;
}

WBool WString::SetUnicodeText(const wchar_t* text, WBool) {
  W_TRACE_SCOPE("WBool WString::SetUnicodeText(const wchar_t*, WBool)");
  // A wide text is copied whatever the flag says, since `_text` can borrow only ANSI text.
  return CreateUnicode(text, kWhole);
}

void WString::Clear() {
  W_TRACE_SCOPE("void WString::Clear()");
  // Without a replacement both fields become null, so the string is null afterwards and not merely
  // empty.
  VxStringAccess::Replace(*this, nullptr);
  SetDirty(true);
}

// The size is in bytes for both forms and includes the terminator. The old text is given up, and
// on success `_text` is still null: the caller has to fill the buffer and set `_text` itself. On
// failure the string has no reference left.
WBool WString::ReallocateRef(WByte type, WULong size) {
  W_TRACE_SCOPE("WBool WString::ReallocateRef(WByte, WULong)");
  WStringType wanted = type == WStringTypeUnicode ? WStringTypeUnicode : WStringTypeAnsi;
  // Only a reference that no other string holds may be used again. If its buffer cannot be made
  // large enough, the code below lets it go and tries a new one.
  if (_reference && _reference->GetReferenceCount() == 1) {
    WStringReference* r = _reference;
    WStringBuffer* buffer = wanted == WStringTypeUnicode ? &r->unicode : &r->ansi;
    WStringBuffer* other = wanted == WStringTypeUnicode ? &r->ansi : &r->unicode;
    // The buffers are members of the reference: their operations are called directly.
    if (buffer->WStringBuffer::Allocate(size)) {
      other->WStringBuffer::Clear();
      r->type = wanted;
      r->current = buffer;
      _text = nullptr;
      return true;
    }
  }
  VxStringAccess::Replace(*this, nullptr);
  _reference = WStringReference::Allocate(wanted, size);
  return _reference != nullptr;
}

// ---- reading ----------------------------------------------------------------------------------
// The accessors open no trace scope of their own: a conversion is traced in Validate.

WBool WString::GetNull() const {
  PrepareForRead();
  return NullState(_reference, _text);
}

WBool WString::GetEmpty() const {
  PrepareForRead();
  return EmptyState(_reference, _text);
}

// Never returns null: a null string, or one that cannot be converted, gives an empty wide text.
// The pointer leads into the string's own storage, so it should not be kept across a change of the
// string.
const wchar_t* WString::GetUnicodeText() const {
  PrepareForRead();
  // A borrowed text has no wide buffer to convert into, so it is moved into a reference first.
  if (!_reference && _text) VxStringAccess::Hold(*this);
  if (_reference) {
    WStringBuffer* b = vxstr::Validated(_reference, WStringTypeUnicode);
    if (b && b->data) return reinterpret_cast<const wchar_t*>(b->data);
  }
  return L"";
}

WULong WString::GetUnicodeLength() const {
  PrepareForRead();
  if (!_reference && _text) VxStringAccess::Hold(*this);
  if (!_reference) return 0;
  WStringBuffer* b = vxstr::Validated(_reference, WStringTypeUnicode);
  return b ? b->length : 0;
}

// Counts bytes where GetUnicodeLength counts units: a stored L"abc" has a length of 3 and a size
// of 6.
WULong WString::GetUnicodeSize() const {
  PrepareForRead();
  if (!_reference && _text) VxStringAccess::Hold(*this);
  if (!_reference) return 0;
  WStringBuffer* b = vxstr::Validated(_reference, WStringTypeUnicode);
  return b ? b->size : 0;
}

// Null and borrowed texts count as ANSI. Other methods rely on this: when the type is wide there
// is surely a reference, and its current buffer can be used without a test.
WStringType WString::GetType() const { return _reference ? _reference->type : WStringTypeAnsi; }

// Changes the form and not the text, so it is const and does not mark the string dirty. The
// converted text goes into a new reference, and strings that shared the old one keep its form. A
// null string reports success but still has no reference.
WBool WString::SetType(WStringType type) const {
  W_TRACE_SCOPE("WBool WString::SetType(WStringType) const");
  if (!_reference) {
    if (!_text) return true;
    if (!VxStringAccess::Hold(*this)) return false;
    if (!_reference) return true;
  }
  if (_reference->type == type) return true;
  WStringReference* copy = _reference->Copy(type);
  if (!copy) return false;
  VxStringAccess::Replace(*this, copy);
  return true;
}

WWidestChar WString::GetCharacter(WULong index) const {
  W_TRACE_SCOPE("WWidestChar WString::GetCharacter(WULong) const");
  PrepareForRead();
  if (EmptyState(_reference, _text)) return 0;
  // The index counts characters of the ANSI form, so a wide text is converted first. The buffer is
  // read only after this, because SetType puts another reference in place. The result 0 stands for
  // a failed conversion, an empty text or an index past the end.
  if (GetType() == WStringTypeUnicode && !SetType(WStringTypeAnsi)) return 0;
  const char* text = _reference ? _reference->current->data : _text;
  WULong size = _reference ? _reference->current->size : StringSize(_text);
  WULong length = _reference ? _reference->current->length : vxstr::CharCount(text, size);
  if (!text || index >= length) return 0;
  WULong at = vxstr::ByteOffset(text, size, index);
  // Each byte is made unsigned before it is widened; a plain char of 0xE9 could otherwise spread
  // its sign into the upper bits. The bytes 0x82 and 0xA0 of one character give 0x82A0.
  if (vxstr::CharBytes(text + at, size - at) == 2)
    return static_cast<WWidestChar>((static_cast<WByte>(text[at]) << 8) |
                                    static_cast<WByte>(text[at + 1]));
  return static_cast<WByte>(text[at]);
}

WString WString::Left(WULong n) const {
  W_TRACE_SCOPE("WString WString::Left(WULong) const");
  PrepareForRead();
  WString result;
  // A null string gives a null result, while Left(0) of a text gives an empty one. If n covers the
  // whole text the result shares the reference and nothing is copied.
  if (NullState(_reference, _text)) return result;
  if (GetType() == WStringTypeUnicode) {
    const WStringBuffer* b = _reference->current;
    if (n >= b->length)
      result.Create(*this, false);
    else
      result.CreateUnicode(reinterpret_cast<const wchar_t*>(b->data), n);
  } else {
    const char* text = _reference ? _reference->current->data : _text;
    if (n >= (_reference ? _reference->current->length : StringLength(_text)))
      result.Create(*this, false);
    else
      result.CreateAnsi(text, n);
  }
  return result;
}

WString WString::Right(WULong n) const {
  W_TRACE_SCOPE("WString WString::Right(WULong) const");
  PrepareForRead();
  WString result;
  if (NullState(_reference, _text)) return result;
  if (GetType() == WStringTypeUnicode) {
    const WStringBuffer* b = _reference->current;
    if (n >= b->length)
      result.Create(*this, false);
    else
      result.CreateUnicode(reinterpret_cast<const wchar_t*>(b->data) + (b->length - n), kWhole);
  } else {
    const char* text = _reference ? _reference->current->data : _text;
    WULong size = _reference ? _reference->current->size : StringSize(_text);
    // The cut is found in characters and then turned into bytes: for "hello" and n = 2 it is
    // character 3, which leaves "lo". On a multi-byte system this keeps both halves of a character
    // together.
    WULong length = _reference ? _reference->current->length : StringLength(_text);
    if (n >= length)
      result.Create(*this, false);
    else
      result.CreateAnsi(text + vxstr::ByteOffset(text, size, length - n), kWhole);
  }
  return result;
}

// The start and the count are in characters, or in units for a wide text, and the result keeps the
// form of the source. A start at or past the end gives a null string. From "hello", start 1 and
// count 3 give "ell".
WString WString::Substring(WULong start, WULong count) const {
  W_TRACE_SCOPE("WString WString::Substring(WULong, WULong) const");
  PrepareForRead();
  WString result;
  if (NullState(_reference, _text)) return result;
  if (GetType() == WStringTypeUnicode) {
    const WStringBuffer* b = _reference->current;
    if (start >= b->length) return result;
    WULong available = b->length - start;
    result.CreateUnicode(reinterpret_cast<const wchar_t*>(b->data) + start,
                         count < available ? count : available);
  } else {
    const char* text = _reference ? _reference->current->data : _text;
    WULong size = _reference ? _reference->current->size : StringSize(_text);
    WULong length = _reference ? _reference->current->length : StringLength(_text);
    if (start >= length) return result;
    // The count needs no cap here, since CreateAnsi stops at the terminator.
    result.CreateAnsi(text + vxstr::ByteOffset(text, size, start), count);
  }
  return result;
}

namespace {

// Compare past its fast path, inside its scope.
__attribute__((noinline)) int CompareStrings(const WString& a, const WString& b,
                                             WBool caseSensitive, WULong count) {
  // Both hooks run before either reference is read, because a hook may replace the reference of
  // its string.
  a.PrepareForRead();
  b.PrepareForRead();
  const WStringReference* ra = VxStringAccess::GetReference(a);
  const WStringReference* rb = VxStringAccess::GetReference(b);
  // One shared reference means one text, so the result is equal whatever the case flag and the
  // count are.
  if (ra && ra == rb) return 0;
  const WStringBuffer* x;
  const WStringBuffer* y;
  WULong n;
  if (ByteComparable(ra, rb, caseSensitive, count, &x, &y, &n))
    return CompareBytes(x->data, y->data, n);
  WBool aEmpty = EmptyState(ra, VxStringAccess::GetText(a));
  WBool bEmpty = EmptyState(rb, VxStringAccess::GetText(b));
  // Null and empty are equal to each other and come before every other text.
  if (aEmpty || bEmpty) return aEmpty == bEmpty ? 0 : (aEmpty ? -1 : 1);
  // One wide text is enough to compare both as wide; the ANSI one is converted for it.
  if (a.GetType() == WStringTypeUnicode || b.GetType() == WStringTypeUnicode)
    return CompareWide(a.GetUnicodeText(), b.GetUnicodeText(), caseSensitive, count);
  return CompareAnsi(a.GetAnsiText(), b.GetAnsiText(), caseSensitive, count);
}

// Compare past its fast path, in a scope of its own.
__attribute__((noinline)) int CompareTraced(const WString& a, const WString& b, WBool caseSensitive,
                                            WULong count) {
  W_TRACE_SCOPE("int WString::Compare(const WString&, const WString&, WBool, WULong)");
  return CompareStrings(a, b, caseSensitive, count);
}

// Whether a whole, case-sensitive comparison of a and b may take its short way: both hold short
// single-byte ANSI texts (see ByteComparable; the current buffer is then the ANSI one) and their
// read hooks would do nothing. Then x, y and n are the bytes to compare. Each test ends the check
// by itself, which keeps the caller's frame small.
inline WBool ShortPlainBytes(const WString& a, const WString& b, WBool caseSensitive, WULong count,
                             const char** x, const char** y, WULong* n) {
  const WStringReference* ra = VxStringAccess::GetReference(a);
  const WStringReference* rb = VxStringAccess::GetReference(b);
  if (!ra || !rb || !caseSensitive || count != 0 || WString::_osIsMultiByte) return false;
  if ((ra->type | rb->type) != WStringTypeAnsi) return false;
  if (!vxstr::ReadsPlainly(a) || !vxstr::ReadsPlainly(b)) return false;
  WULong size = ra->ansi.size < rb->ansi.size ? ra->ansi.size : rb->ansi.size;
  // The terminator is compared as well, so the size must stay below the limit: 31 bytes make n =
  // 32, the most CompareShortBytes can take.
  if (size >= kShortCompare) return false;
  *x = ra->ansi.data;
  if (!*x) return false;
  *y = rb->ansi.data;
  if (!*y) return false;
  *n = size + 1;
  return true;
}

}  // namespace

int WString::Compare(const WString& a, const WString& b, WBool caseSensitive, WULong count) {
  const char* x;
  const char* y;
  WULong n;
  // The short way is tested before a scope is opened, because CompareTraced opens one under the
  // same name and the call would otherwise be traced twice.
  if (__builtin_expect(!ShortPlainBytes(a, b, caseSensitive, count, &x, &y, &n), 0))
    return CompareTraced(a, b, caseSensitive, count);
  // Nothing inside this scope calls out.
  W_TRACE_SCOPE("int WString::Compare(const WString&, const WString&, WBool, WULong)");
  return CompareShortBytes(x, y, n);
}

int WString::Compare(const WString& a, const char* b) {
  W_TRACE_SCOPE("int WString::Compare(const WString&, const char*)");
  WBool aEmpty = a.GetEmpty();
  // A null pointer is treated as an empty text, so it equals both a null and an empty string.
  WBool bEmpty = !b || !*b;
  if (aEmpty || bEmpty) return aEmpty == bEmpty ? 0 : (aEmpty ? -1 : 1);
  return CompareAnsi(a.GetAnsiText(), b, true, 0);
}

int WString::Compare(const WString& a, const wchar_t* b) {
  W_TRACE_SCOPE("int WString::Compare(const WString&, const wchar_t*)");
  WBool aEmpty = a.GetEmpty();
  WBool bEmpty = !b || !*b;
  if (aEmpty || bEmpty) return aEmpty == bEmpty ? 0 : (aEmpty ? -1 : 1);
  return CompareWide(a.GetUnicodeText(), b, true, 0);
}

WInt WString::ConvertToInteger() const {
  W_TRACE_SCOPE("WInt WString::ConvertToInteger() const");
  // This test also runs the read hook, which has to come before GetType because that looks at the
  // reference directly. The result 0 can mean an empty text, a text without a leading number or a
  // real zero.
  if (GetEmpty()) return 0;
  if (GetType() == WStringTypeUnicode) return ::_wtoi(GetUnicodeText());
  return ::atoi(GetAnsiText());
}

WLong WString::ConvertToLong() const {
  W_TRACE_SCOPE("WLong WString::ConvertToLong() const");
  if (GetEmpty()) return 0;
  if (GetType() == WStringTypeUnicode) return ::_wtol(GetUnicodeText());
  return ::atol(GetAnsiText());
}

// Counts characters, while StringSize counts bytes; on a multi-byte system the two can differ for
// the same text. Both accept null and return 0.
WULong WString::StringLength(const char* text) {
  return text ? vxstr::CharCount(text, static_cast<WULong>(::strlen(text))) : 0;
}

WULong WString::StringLength(const wchar_t* text) {
  return text ? static_cast<WULong>(::wcslen(text)) : 0;
}

WULong WString::StringSize(const char* text) {
  return text ? static_cast<WULong>(::strlen(text)) : 0;
}

WULong WString::StringSize(const wchar_t* text) {
  return text ? 2 * static_cast<WULong>(::wcslen(text)) : 0;
}

// ---- changing ---------------------------------------------------------------------------------

WBool WString::GrowTo(WULong n) {
  W_TRACE_SCOPE("WBool WString::GrowTo(WULong)");
  // n is the whole storage in bytes with the terminator, not the amount to add. The lower bound of
  // 32 leaves a short text some room for later appends.
  if (n < 32) n = 32;
  if (!_reference) {
    if (_text) {
      if (!VxStringAccess::Hold(*this)) return false;
    }
    // Tested again because Hold also succeeds when loading shows that there is no text.
    if (!_reference) {
      if (!ReallocateRef(WStringTypeAnsi, n)) {
        Clear();
        return false;
      }
      _text = _reference->current->data;
      return true;
    }
  }
  // Growing can move the buffer, so a shared reference is copied first and the other strings keep
  // theirs.
  if (_reference->GetReferenceCount() > 1) {
    WStringReference* copy = _reference->Copy(_reference->type);
    if (!copy) return false;
    VxStringAccess::Replace(*this, copy);
  }
  WBool grown = _reference->current->Grow(n);
  // Set again even if growing failed, so that `_text` agrees with the buffer in either case.
  _text = _reference->current->data;
  return grown;
}

WBool WString::Concat(const WString& other) {
  W_TRACE_SCOPE("WBool WString::Concat(const WString&)");
  PrepareForRead();
  other.PrepareForRead();
  // The other's ANSI form, read before this string changes.
  const char* source = nullptr;
  WULong bytes = 0;
  WULong chars = 0;
  if (other._reference) {
    WStringBuffer* b = vxstr::Validated(other._reference, WStringTypeAnsi);
    if (b && b->data) {
      source = b->data;
      bytes = b->size;
      chars = b->length;
    }
  } else if (other._text) {
    source = other._text;
    bytes = StringSize(source);
    chars = vxstr::CharCount(source, bytes);
  }
  WStringReference* hold = nullptr;
  // The source lies in this string's own storage when a string is appended to itself or to one
  // that shares its reference. The additional count makes CopyOnWrite move this string to a copy,
  // so "ab" is read from the old buffer while the new one becomes "abab".
  if (vxstr::PointsInto(_reference, source)) {
    hold = _reference;
    VxStringAccess::Reference(hold);
  }
  WBool result = CopyOnWrite(WStringTypeAnsi);
  if (result && bytes) {
    // With nothing in front, the other's reference is shared instead of copied. The string then
    // has the other's form, which may be wide despite the ANSI request above.
    if (EmptyState(_reference, _text)) {
      result = Create(other, false);
    } else {
      result = AppendAnsi(source, bytes, chars);
    }
  }
  if (hold) VxStringAccess::Unreference(hold);
  return result;
}

// Appends bytes of ANSI text (chars characters) to the private ANSI form; the caller has made
// the text private and holds the old storage when the text lies in it.
WBool WString::AppendAnsi(const char* source, WULong bytes, WULong chars) {
  WULong size = _reference->current->size;
  // The sum is checked by subtraction because size + bytes + 1 could wrap round to a small number.
  // With a size of 10, up to 0xFFFFFFF4 bytes pass, and the sum is then exactly 0xFFFFFFFF.
  if (bytes > 0xFFFFFFFFUL - 1 - size || !GrowTo(size + bytes + 1)) return false;
  WStringBuffer* b = _reference->current;
  ::memcpy(b->data + b->size, source, bytes);
  b->size += bytes;
  b->length += chars;
  b->data[b->size] = 0;
  b->changed = true;
  _text = b->data;
  SetDirty(true);
  return true;
}

WBool WString::Concat(const char* text) {
  W_TRACE_SCOPE("WBool WString::Concat(const char*)");
  if (!text) return true;
  PrepareForRead();
  WStringReference* hold = nullptr;
  if (vxstr::PointsInto(_reference, text)) {
    hold = _reference;
    VxStringAccess::Reference(hold);
  }
  WBool result = CopyOnWrite(WStringTypeAnsi);
  if (result) {
    // Appending an empty text is not quite without effect: a null string becomes an empty one
    // here. A null pointer returned earlier and changes nothing.
    if (EmptyState(_reference, _text)) {
      result = CreateAnsi(text, kWhole);
    } else if (*text) {
      WULong bytes = StringSize(text);
      result = AppendAnsi(text, bytes, vxstr::CharCount(text, bytes));
    }
  }
  if (hold) VxStringAccess::Unreference(hold);
  return result;
}

WBool WString::Concat(const wchar_t* text) {
  W_TRACE_SCOPE("WBool WString::Concat(const wchar_t*)");
  if (!text) return true;
  // Converted first: the text may lie in this string's own storage.
  WString converted;
  if (!converted.CreateUnicode(text, kWhole)) return false;
  PrepareForRead();
  if (!CopyOnWrite(WStringTypeAnsi)) return false;
  // The converted text is shared as it is, so an empty string becomes wide here. Otherwise the
  // other Concat appends its ANSI form.
  if (EmptyState(_reference, _text)) return Create(converted, false);
  return Concat(converted);
}

WBool WString::Concat(WWidestChar ch) {
  W_TRACE_SCOPE("WBool WString::Concat(WWidestChar)");
  // The high byte comes first: 0x82A0 is stored as 0x82, 0xA0. A value below 256 uses only the
  // second byte.
  char bytes[2] = {static_cast<char>(ch >> 8), static_cast<char>(ch & 0xFF)};
  const char* add = ch < 256 ? bytes + 1 : bytes;
  WULong n = ch < 256 ? 1 : 2;
  // A zero byte would end the text inside its own length.
  if (ch == 0) return true;
  if ((ch & 0xFF) == 0) return false;
  PrepareForRead();
  if (!CopyOnWrite(WStringTypeAnsi)) return false;
  // A null string still has no reference after CopyOnWrite; GrowTo then makes the first one.
  WULong size = _reference ? _reference->current->size : 0;
  if (!GrowTo(size + n + 1)) return false;
  WStringBuffer* b = _reference->current;
  ::memcpy(b->data + b->size, add, n);
  b->size += n;
  // The stored bytes are counted and not simply taken as one: on a single-byte system a value of
  // 256 or more adds two characters.
  b->length += vxstr::CharCount(add, n);
  b->data[b->size] = 0;
  b->changed = true;
  _text = b->data;
  SetDirty(true);
  return true;
}

WBool WString::SetCharacter(WULong index, WWidestChar ch) {
  W_TRACE_SCOPE("WBool WString::SetCharacter(WULong, WWidestChar)");
  if (!CopyOnWrite(WStringTypeAnsi)) return false;
  if (EmptyState(_reference, _text)) {
    if (NullState(_reference, _text)) CreateAnsi("", kWhole);
    return index == 0;
  }
  if (index >= _reference->current->length) return false;
  // One byte more than the present text and its terminator, in case a single-byte character
  // becomes a double-byte one. The buffer is fetched after this call because growing may move it.
  if (!GrowTo(_reference->current->size + 2)) return false;
  WStringBuffer* b = _reference->current;
  WULong at = vxstr::ByteOffset(b->data, b->size, index);
  WULong oldBytes = vxstr::CharBytes(b->data + at, b->size - at);
  WULong newBytes = ch >= 256 ? 2 : 1;
  // The rest of the text moves with its terminator. In "abc", making 'b' two bytes wide moves two
  // bytes, 'c' and the zero, from offset 2 to 3, and the size becomes 4.
  if (oldBytes != newBytes)
    ::memmove(b->data + at + newBytes, b->data + at + oldBytes, b->size - at - oldBytes + 1);
  b->size = b->size - oldBytes + newBytes;
  if (newBytes == 2) {
    b->data[at] = static_cast<char>(ch >> 8);
    b->data[at + 1] = static_cast<char>(ch & 0xFF);
  } else {
    b->data[at] = static_cast<char>(ch);
  }
  // A zero character ends the text there.
  b->size = vxstr::BoundedSize(b->data, b->size);
  b->data[b->size] = 0;
  b->length = vxstr::CharCount(b->data, b->size);
  b->changed = true;
  _text = b->data;
  SetDirty(true);
  return true;
}

// Hands out the buffer for direct writing, with the present text kept in the form asked for. The
// size is in bytes, for wide text too, and must include the terminator. Until Unlock is called,
// the stored size and length do not reflect what the caller wrote.
WChar* WString::Lock(WULong size, WStringType type) {
  W_TRACE_SCOPE("WChar* WString::Lock(WULong, WStringType)");
  PrepareForRead();
  WULong n = size < 32 ? 32 : size;
  if (!_reference && !_text) {
    // A null string starts empty in the form asked for.
    if (!ReallocateRef(type, n)) {
      Clear();
      return nullptr;
    }
    _text = _reference->current->data;
  } else if (!SetType(type) || !GrowTo(n)) {
    return nullptr;
  }
  SetDirty(true);
  return _reference->current->data;
}

WBool WString::Unlock() {
  W_TRACE_SCOPE("WBool WString::Unlock()");
  if (!_reference || !_reference->current->data) return false;
  WStringBuffer* b = _reference->current;
  if (_reference->type == WStringTypeUnicode) {
    wchar_t* wide = reinterpret_cast<wchar_t*>(b->data);
    // The last unit is kept for the terminator: a capacity of 32 bytes holds at most 15 units of
    // text, and unit 15 is the latest place for the zero.
    WULong limit = b->capacity / 2 ? b->capacity / 2 - 1 : 0;
    WULong n = 0;
    while (n < limit && wide[n]) ++n;
    wide[n] = 0;
    b->length = n;
    b->size = 2 * n;
  } else {
    RecountAnsi(b);
  }
  b->changed = true;
  _text = b->data;
  return true;
}

// A positive n removes characters from the front and a negative one from the end: for "hello", 2
// leaves "llo" and -2 leaves "hel".
WBool WString::Chop(WLong n) {
  W_TRACE_SCOPE("WBool WString::Chop(WLong)");
  if (GetEmpty()) return false;
  if (n == 0) return true;
  if (!SetType(WStringTypeAnsi) || !_reference) return false;
  WStringBuffer* b = _reference->current;
  WULong length = b->length;
  // Negated as an unsigned value, because the most negative n has no positive counterpart in the
  // signed type.
  WULong back = 0UL - static_cast<WULong>(n);  // characters to remove at the end, for n < 0
  // A shared buffer is not edited: the remaining text is built as a new string and taken over from
  // it, and the other holders keep the whole text.
  if (_reference->GetReferenceCount() > 1) {
    WString rest;
    if (n > 0) {
      rest = Substring(static_cast<WULong>(n), kWhole);
    } else {
      if (back > length) return false;
      rest = Left(length - back);
    }
    Create(rest, false);
    return true;
  }
  if (n > 0) {
    WULong front = static_cast<WULong>(n) < length ? static_cast<WULong>(n) : length;
    // For "hello" and n = 2 the move starts at offset 2 and takes 4 bytes, "llo" and the
    // terminator, and the size drops from 5 to 3. The ranges overlap, which memmove allows.
    WULong at = vxstr::ByteOffset(b->data, b->size, front);
    ::memmove(b->data, b->data + at, b->size - at + 1);
    b->size -= at;
  } else {
    if (back > length) return true;
    b->size = vxstr::ByteOffset(b->data, b->size, length - back);
  }
  b->data[b->size] = 0;
  b->length = vxstr::CharCount(b->data, b->size);
  b->changed = true;
  _text = b->data;
  SetDirty(true);
  return true;
}

WBool WString::Truncate(WULong n) {
  W_TRACE_SCOPE("WBool WString::Truncate(WULong)");
  if (GetEmpty()) return true;
  // A borrowed text belongs to the caller and cannot be cut in place, so its first n characters
  // are copied.
  if (!_reference) return CreateAnsi(_text, n);
  if (_reference->GetReferenceCount() > 1) {
    SetDirty(true);
    // Left builds the shorter text apart from the shared one and keeps its form, whereas the
    // private case below turns a wide text into ANSI.
    WString left = Left(n);
    return Create(left, false);
  }
  if (!SetType(WStringTypeAnsi)) return false;
  WStringBuffer* b = _reference->current;
  // n is the number of characters to keep; one that reaches the end or goes beyond it leaves the
  // text alone.
  if (n < b->length) {
    b->size = vxstr::ByteOffset(b->data, b->size, n);
    b->data[b->size] = 0;
    b->length = n;
    b->changed = true;
    _text = b->data;
    SetDirty(true);
  }
  return true;
}

WBool WString::ToLowercase() {
  W_TRACE_SCOPE("WBool WString::ToLowercase()");
  if (GetEmpty()) return true;
  if (!CopyOnWrite(WStringTypeAnsi) || !_reference) return false;
  WStringBuffer* b = _reference->current;
  // On a multi-byte system a trail byte can have the value of a letter, and the plain loop would
  // damage such a character. CharLowerA knows the pairs. The loop changes only A to Z, and neither
  // its size nor its length has to be counted again.
  if (_osIsMultiByte) {
    ::CharLowerA(b->data);
  } else {
    for (WULong i = 0; i < b->size; ++i)
      if (b->data[i] >= 'A' && b->data[i] <= 'Z') b->data[i] += 'a' - 'A';
  }
  b->changed = true;
  SetDirty(true);
  return true;
}

WBool WString::ToUppercase() {
  W_TRACE_SCOPE("WBool WString::ToUppercase()");
  if (GetEmpty()) return true;
  if (!CopyOnWrite(WStringTypeAnsi) || !_reference) return false;
  WStringBuffer* b = _reference->current;
  // The same split as in ToLowercase: the system call where characters can be pairs, otherwise a
  // loop over a to z only.
  if (_osIsMultiByte) {
    ::CharUpperA(b->data);
  } else {
    for (WULong i = 0; i < b->size; ++i)
      if (b->data[i] >= 'a' && b->data[i] <= 'z') b->data[i] -= 'a' - 'A';
  }
  b->changed = true;
  SetDirty(true);
  return true;
}

// ---- streams --------------------------------------------------------------------------------

std::ostream& operator<<(std::ostream& stream, const WString& string) {
  // Nothing may throw out of the library, whatever the stream's exception mask says.
  try {
    // Exactly the stored bytes of the ANSI form are written, so a null or empty string adds
    // nothing. As write is unformatted output, a field width set on the stream does not pad the
    // text and stays set for the next item.
    stream.write(string.GetAnsiText(), static_cast<std::streamsize>(string.GetAnsiSize()));
  } catch (...) {
  }
  return stream;
}

std::ostream& operator<<(std::ostream& stream, const wchar_t*) { return stream; }
std::istream& operator>>(std::istream& stream, WString&) { return stream; }
std::istream& operator>>(std::istream& stream, wchar_t*) { return stream; }
