// Searching, stripping and tokenising strings.
#include <vexmol/warray.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wtrace.hpp>

#include <string.h>

#include "foundation/wstrint.hpp"

using vxstr::kWhole;

namespace {

inline WByte FoldByte(WByte c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Compares n bytes; without regard to case, letters A to Z equal a to z, and the trail byte
// of a double-byte character is compared exactly.
WBool MatchAt(const char* text, const char* needle, WULong n, WBool ignoreCase) {
  if (!ignoreCase) return ::memcmp(text, needle, n) == 0;
  for (WULong i = 0; i < n;) {
    WByte a = static_cast<WByte>(text[i]);
    WByte b = static_cast<WByte>(needle[i]);
    if (vxstr::IsLead(a) && i + 1 < n) {
      if (a != b || text[i + 1] != needle[i + 1]) return false;
      i += 2;
      continue;
    }
    if (FoldByte(a) != FoldByte(b)) return false;
    ++i;
  }
  return true;
}

// The ANSI text of a string already switched to ANSI; false for a null string.
WBool AnsiView(const WString& s, const char** text, WULong* size, WULong* length) {
  WStringReference* reference = VxStringAccess::GetReference(s);
  if (reference) {
    const WStringBuffer* b = reference->current;
    if (!b->data) return false;
    *text = b->data;
    *size = b->size;
    *length = b->length;
    return true;
  }
  const char* borrowed = VxStringAccess::GetText(s);
  if (!borrowed) return false;
  *text = borrowed;
  *size = WString::StringSize(borrowed);
  *length = vxstr::CharCount(borrowed, *size);
  return true;
}

// Appends to a private array, growing its storage geometrically (exact growth would copy
// the whole array for every token).
WString& AppendSlot(WString::WStringArray& array) {
  int count = array.GetCount();
  if (count == array.GetSize()) {
    array.SetCount(count < 8 ? 16 : 2 * count);
  }
  array.SetCount(count + 1);
  return array[count];
}

// The index of the quote pair whose opening character is c, or -1.
int OpeningQuote(const char* quotes, WULong pairs, char c) {
  for (WULong p = 0; p < pairs; ++p)
    if (quotes[2 * p] == c) return static_cast<int>(p);
  return -1;
}

}  // namespace

// ---- searching ------------------------------------------------------------------------------

namespace {

// Needles are mostly short: counted in place, the run-time counting the rest of a long one.
inline WULong NeedleSize(const char* needle) {
  WULong n = 0;
  while (n < 64 && needle[n]) ++n;
  if (n == 64) n += static_cast<WULong>(::strlen(needle + 64));
  return n;
}

// The byte offset of the first n bytes of needle in the size bytes of text, from start on (start
// below size), or kWhole: a character is a byte. Finds the needle's first byte, then compares the
// rest (short texts are the common case, so plain loops rather than calls into the run-time).
WULong FindBytes(const char* text, WULong size, const char* needle, WULong n, WULong start) {
  if (n == 0) return start;
  if (size < n) return kWhole;
  const char first = needle[0];
  const char* last = text + (size - n);
  for (const char* p = text + start; p <= last; ++p) {
    if (*p != first) continue;
    WULong i = 1;
    while (i < n && p[i] == needle[i]) ++i;
    if (i == n) return static_cast<WULong>(p - text);
  }
  return kWhole;
}

// FindBytes for a whole needle, out of line and only reading, for a traced caller: its scope then
// costs only the push and pop.
__attribute__((noinline, pure)) WULong FindNeedle(const char* text, WULong size,
                                                const char* needle, WULong start) {
  return FindBytes(text, size, needle, NeedleSize(needle), start);
}

// SearchFor without its trace scope, for the members that open their own.
WULong Search(const WString& s, const char* needle, WULong needleLength, WULong start,
              WBool ignoreCase) {
  s.PrepareForRead();
  WStringReference* reference = VxStringAccess::GetReference(s);
  if (reference && reference->type == WStringTypeUnicode && !s.SetType(WStringTypeAnsi))
    return kWhole;
  const char* text;
  WULong size;
  WULong length;
  if (!needle || !AnsiView(s, &text, &size, &length) || start >= length) return kWhole;
  WULong n = needleLength == kWhole ? NeedleSize(needle) : needleLength;
  if (!WString::_osIsMultiByte && !ignoreCase) return FindBytes(text, size, needle, n, start);
  WULong at = vxstr::ByteOffset(text, size, start);
  for (WULong index = start;; ++index) {
    if (size - at < n) return kWhole;
    if (MatchAt(text + at, needle, n, ignoreCase)) return index;
    if (at >= size) return kWhole;
    at += vxstr::CharBytes(text + at, size - at);
  }
}

}  // namespace

WULong WString::SearchFor(const char* needle, WULong needleLength, WULong start,
                          WBool ignoreCase) const {
  W_TRACE_SCOPE("WULong WString::SearchFor(const char*, WULong, WULong, WBool) const");
  return Search(*this, needle, needleLength, start, ignoreCase);
}

WULong WString::Position(WWidestChar ch, WULong start, WBool ignoreCase) const {
  W_TRACE_SCOPE("WULong WString::Position(WWidestChar, WULong, WBool) const");
  char bytes[2] = {static_cast<char>(ch >> 8), static_cast<char>(ch & 0xFF)};
  if (ch < 256) return Search(*this, bytes + 1, 1, start, ignoreCase);
  return Search(*this, bytes, 2, start, ignoreCase);
}

WULong WString::Position(const char* text, WULong start, WBool ignoreCase) const {
  const WStringReference* r = _reference;
  // A held single-byte ANSI text whose hook would do nothing, searched byte for byte: nothing
  // inside this scope calls out but a helper that only reads.
  if (__builtin_expect(text && r && !ignoreCase && !_osIsMultiByte &&
                           r->type == WStringTypeAnsi && r->ansi.data &&
                           start < r->ansi.size && vxstr::ReadsPlainly(*this),
                       1)) {
    W_TRACE_SCOPE("WULong WString::Position(const char*, WULong, WBool) const");
    return FindNeedle(r->ansi.data, r->ansi.size, text, start);
  }
  W_TRACE_SCOPE("WULong WString::Position(const char*, WULong, WBool) const");
  if (!text) return kWhole;
  return Search(*this, text, kWhole, start, ignoreCase);
}

WULong WString::Position(const WString& other, WULong start, WBool ignoreCase) const {
  W_TRACE_SCOPE("WULong WString::Position(const WString&, WULong, WBool) const");
  if (other.GetEmpty()) return kWhole;
  // The needle is a copy: switching this string to ANSI may release the other's storage.
  WString needle(other, false);
  return Search(*this, needle.GetAnsiText(), needle.GetAnsiSize(), start, ignoreCase);
}

// ---- stripping ------------------------------------------------------------------------------

WString WString::Strip(WBool leading, WBool trailing) const {
  W_TRACE_SCOPE("WString WString::Strip(WBool, WBool) const");
  WString result;
  if (GetEmpty() || (!leading && !trailing)) return result;
  if (GetType() == WStringTypeUnicode) {
    const WStringBuffer* b = _reference->current;
    const wchar_t* text = reinterpret_cast<const wchar_t*>(b->data);
    WULong first = 0;
    WULong last = b->length - 1;
    if (leading)
      while (first < b->length && text[first] == L' ') ++first;
    if (first >= b->length) return result;
    if (trailing)
      while (last > first && text[last] == L' ') --last;
    result.CreateUnicode(text + first, last - first + 1);
    return result;
  }
  const char* text;
  WULong size;
  WULong length;
  if (!AnsiView(*this, &text, &size, &length)) return result;
  // A blank is never the trail byte of a double-byte character, so bytes are walked.
  WULong first = 0;
  WULong last = size - 1;
  if (leading)
    while (first < size && text[first] == ' ') ++first;
  if (first >= size) return result;
  if (trailing)
    while (last > first && text[last] == ' ') --last;
  WULong bytes = last - first + 1;
  result.CreateAnsi(text + first, vxstr::CharCount(text + first, bytes));
  return result;
}

// ---- tokenising -----------------------------------------------------------------------------

const char* WString::GetDefaultDelimiterList() { return " \t\r\n"; }
const char* WString::GetDefaultQuoteList() { return "\"\"''"; }

WString::WStringArray WString::Parse(const char* delimiters, WBool collapse, const char* quotes,
                                     WBool stripQuotes, WULong start, WULong end) const {
  W_TRACE_SCOPE(
      "WStringArray WString::Parse(const char*, WBool, const char*, WBool, WULong, "
      "WULong) const");
  WStringArray result;
  if (!delimiters) delimiters = GetDefaultDelimiterList();
  PrepareForRead();
  if (GetType() == WStringTypeUnicode && !SetType(WStringTypeAnsi)) return result;
  const char* text;
  WULong size;
  WULong length;
  if (!AnsiView(*this, &text, &size, &length) || size == 0 || start >= size) return result;
  VexmolPerThreadData* record = WGetPerThreadData();
  char* token = record ? reinterpret_cast<char*>(record->AllocReadBuffer(size + 2)) : nullptr;
  if (!token) return result;
  WULong pairs = quotes ? static_cast<WULong>(::strlen(quotes)) / 2 : 0;
  WULong last = end < size ? end : size - 1;

  enum { kOutside, kInToken, kInQuotes } state = kOutside;
  int pair = -1;
  WULong n = 0;
  for (WULong i = start; i <= last; ++i) {
    char c = text[i];
    // A double-byte character is always an ordinary character of a token.
    if (vxstr::IsLead(static_cast<WByte>(c)) && i < last && text[i + 1]) {
      if (state == kOutside) state = kInToken;
      token[n++] = c;
      token[n++] = text[++i];
      continue;
    }
    WBool isDelimiter = c != 0 && ::strchr(delimiters, c) != nullptr;
    int opening = c ? OpeningQuote(quotes, pairs, c) : -1;
    switch (state) {
      case kOutside:
        if (isDelimiter) {
          if (!collapse) AppendSlot(result);
        } else if (opening >= 0) {
          state = kInQuotes;
          pair = opening;
          if (!stripQuotes) token[n++] = c;
        } else {
          state = kInToken;
          token[n++] = c;
        }
        break;
      case kInToken:
        if (opening >= 0 && text[i - 1] != '\\') {
          state = kInQuotes;
          pair = opening;
          if (!stripQuotes) token[n++] = c;
        } else if (isDelimiter) {
          token[n] = 0;
          AppendSlot(result).CreateAnsi(token, kWhole);
          n = 0;
          state = kOutside;
        } else {
          token[n++] = c;
        }
        break;
      case kInQuotes: {
        char open = quotes[2 * pair];
        char close = quotes[2 * pair + 1];
        if (c == '\\' && i < last && (text[i + 1] == open || text[i + 1] == close)) {
          token[n++] = text[++i];
        } else if (c == close) {
          state = kInToken;
          if (!stripQuotes) token[n++] = c;
        } else {
          token[n++] = c;
        }
        break;
      }
    }
  }
  if (state != kOutside) {
    token[n] = 0;
    AppendSlot(result).CreateAnsi(token, kWhole);
  }
  return result;
}
