// Formatting of strings: the run-time's formatted print and the system message formatter,
// both into the calling thread's scratch buffer.
#include <vexmol/wmodule.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wtrace.hpp>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "foundation/wstrint.hpp"

namespace {

// Smallest first buffer, in characters.
const WULong kFormatMinimum = 128;
// Beyond this many characters a result is refused rather than doubled again.
const WULong kFormatMaximum = 0x10000000UL;
const WULong kMessageBufferSize = 2000;

// The bounded formatter and its size probe, narrow or wide.
struct AnsiFormatter {
  typedef char Char;
  static WULong Length(const char* format) { return static_cast<WULong>(::strlen(format)); }
  static int Print(char* buffer, WULong count, const char* format, va_list args) {
    return ::_vsnprintf(buffer, count, format, args);
  }
  static int Count(const char* format, va_list args) { return ::_vscprintf(format, args); }
  static const char* Find(const char* text, WULong count) {
    return static_cast<const char*>(::memchr(text, 0, count));
  }
};

struct UnicodeFormatter {
  typedef wchar_t Char;
  static WULong Length(const wchar_t* format) { return static_cast<WULong>(::wcslen(format)); }
  static int Print(wchar_t* buffer, WULong count, const wchar_t* format, va_list args) {
    return ::_vsnwprintf(buffer, count, format, args);
  }
  static int Count(const wchar_t* format, va_list args) { return ::_vscwprintf(format, args); }
  static const wchar_t* Find(const wchar_t* text, WULong count) {
    return ::wmemchr(text, 0, count);
  }
};

// Formats into the scratch buffer, doubling it while the result does not fit; answers the
// terminated result, or null. The arguments are copied for every pass. When the formatter
// fails outright, its own size count tells an invalid format (failure) from a short buffer,
// and a formatter that keeps failing past that size ends in failure too.
// The result ends at the terminator the formatter wrote, not at the count it answers: Wine's
// run-time answers fewer characters than it writes for a padded %C or %lc it cannot convert
// (both its print and its size count leave out the padding), so a terminator put at the count
// would cut the text.
template <class F>
const typename F::Char* FormatInScratch(const typename F::Char* format, va_list args) {
  typedef typename F::Char Char;
  VexmolPerThreadData* record = WGetPerThreadData();
  if (!record) return nullptr;
  WULong length = F::Length(format);
  WULong capacity = length < kFormatMaximum / 2 ? 2 * length : kFormatMaximum;
  if (capacity < kFormatMinimum) capacity = kFormatMinimum;
  WULong needed = 0;
  for (;;) {
    Char* buffer = reinterpret_cast<Char*>(record->AllocReadBuffer(capacity * sizeof(Char)));
    if (!buffer) return nullptr;
    va_list pass;
    va_copy(pass, args);
    int written = F::Print(buffer, capacity, format, pass);
    va_end(pass);
    if (written >= 0 && static_cast<WULong>(written) < capacity - 1) {
      // Without a terminator from the answered count on, the text filled the buffer.
      const WULong rest = capacity - 1 - static_cast<WULong>(written);
      if (F::Find(buffer + written, rest)) return buffer;
    } else if (written < 0) {
      if (!needed) {
        va_copy(pass, args);
        int count = F::Count(format, pass);
        va_end(pass);
        if (count < 0) return nullptr;
        needed = static_cast<WULong>(count) + 2;
      }
      if (capacity >= needed) return nullptr;
    }
    if (capacity >= kFormatMaximum) return nullptr;
    capacity = capacity < kFormatMaximum / 2 ? 2 * capacity : kFormatMaximum;
  }
}

// The system message formatter into the scratch buffer; replaces the text with the result.
WULong FormatMessageInto(WString& string, DWORD flags, const void* source, DWORD messageId,
                         DWORD languageId, va_list* arguments) {
  VexmolPerThreadData* record = WGetPerThreadData();
  WByte* scratch = record ? record->AllocReadBuffer(kMessageBufferSize) : nullptr;
  if (!scratch) return 0;
  char* buffer = reinterpret_cast<char*>(scratch);
  ::memset(buffer, 0, kMessageBufferSize);
  DWORD written =
      ::FormatMessageA(flags, source, messageId, languageId, buffer, kMessageBufferSize, arguments);
  if (written == 0 || written >= kMessageBufferSize) written = 0;
  buffer[written] = 0;
  string.CreateAnsi(buffer, vxstr::kWhole);
  string.SetDirty(true);
  return string.GetAnsiLength();
}

const DWORD kSourceFlags =
    FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM;

DWORD StringFormFlags(WULong flags, WByte maxWidth) {
  DWORD result =
      flags & ~(FORMAT_MESSAGE_ALLOCATE_BUFFER | kSourceFlags | FORMAT_MESSAGE_ARGUMENT_ARRAY);
  return result | FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | maxWidth;
}

DWORD MessageFormFlags(WULong flags, WByte maxWidth) {
  DWORD result = flags & ~(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING);
  if (!(result & (FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM)))
    result |= FORMAT_MESSAGE_FROM_HMODULE;
  return result | FORMAT_MESSAGE_ARGUMENT_ARRAY | maxWidth;
}

const void* ModuleSource(const WModule* module) { return module ? module->GetHandle() : nullptr; }

// The variable arguments lie in consecutive 32-bit slots: the formatter reads them as the
// argument array.
inline va_list* AsArgumentArray(va_list args) { return reinterpret_cast<va_list*>(args); }

}  // namespace

// ---- formatted print ------------------------------------------------------------------------

WULong WString::Sprintf(const char* format, ...) {
  W_TRACE_SCOPE("WULong WString::Sprintf(const char*, ...)");
  // A resource string loads now, before the scratch buffer holds the result.
  PrepareForRead();
  va_list args;
  va_start(args, format);
  const char* result = FormatInScratch<AnsiFormatter>(format ? format : "", args);
  va_end(args);
  if (!result || !CreateAnsi(result, vxstr::kWhole)) return 0;
  SetDirty(true);
  return GetAnsiLength();
}

WULong WString::Sprintf(const wchar_t* format, ...) {
  W_TRACE_SCOPE("WULong WString::Sprintf(const wchar_t*, ...)");
  PrepareForRead();
  va_list args;
  va_start(args, format);
  const wchar_t* result = FormatInScratch<UnicodeFormatter>(format ? format : L"", args);
  va_end(args);
  if (!result || !CreateUnicode(result, vxstr::kWhole)) return 0;
  SetDirty(true);
  return GetUnicodeLength();
}

WBool WString::Concatf(const char* format, ...) {
  W_TRACE_SCOPE("WBool WString::Concatf(const char*, ...)");
  PrepareForRead();
  va_list args;
  va_start(args, format);
  const char* result = FormatInScratch<AnsiFormatter>(format ? format : "", args);
  va_end(args);
  return result ? Concat(result) : false;
}

WBool WString::Concatf(const wchar_t* format, ...) {
  W_TRACE_SCOPE("WBool WString::Concatf(const wchar_t*, ...)");
  PrepareForRead();
  va_list args;
  va_start(args, format);
  const wchar_t* result = FormatInScratch<UnicodeFormatter>(format ? format : L"", args);
  va_end(args);
  return result ? Concat(result) : false;
}

// ---- message formatter ----------------------------------------------------------------------

WULong WString::Format(const char* format, ...) {
  W_TRACE_SCOPE("WULong WString::Format(const char*, ...)");
  PrepareForRead();
  va_list args;
  va_start(args, format);
  WULong length = FormatMessageInto(*this, StringFormFlags(0, 0), format ? format : "", 0, 0,
                                    AsArgumentArray(args));
  va_end(args);
  return length;
}

WULong WString::Format(WULong messageId, WULong languageId, ...) {
  W_TRACE_SCOPE("WULong WString::Format(WULong, WULong, ...)");
  PrepareForRead();
  va_list args;
  va_start(args, languageId);
  WULong length = FormatMessageInto(
      *this, MessageFormFlags(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM, 0), nullptr,
      messageId, languageId, AsArgumentArray(args));
  va_end(args);
  return length;
}

WULong WString::Format(const WModule* module, WULong messageId, WULong languageId, ...) {
  W_TRACE_SCOPE("WULong WString::Format(const WModule*, WULong, WULong, ...)");
  PrepareForRead();
  va_list args;
  va_start(args, languageId);
  WULong length =
      FormatMessageInto(*this, MessageFormFlags(FORMAT_MESSAGE_FROM_HMODULE, 0),
                        ModuleSource(module), messageId, languageId, AsArgumentArray(args));
  va_end(args);
  return length;
}

WULong WString::FormatEx(WULong flags, const char* format, WByte maxWidth, ...) {
  W_TRACE_SCOPE("WULong WString::FormatEx(WULong, const char*, WByte, ...)");
  PrepareForRead();
  va_list args;
  va_start(args, maxWidth);
  WULong length = FormatMessageInto(*this, StringFormFlags(flags, maxWidth), format ? format : "",
                                    0, 0, AsArgumentArray(args));
  va_end(args);
  return length;
}

WULong WString::FormatEx(WULong flags, const WModule* module, WULong messageId, WULong languageId,
                         WByte maxWidth, ...) {
  W_TRACE_SCOPE("WULong WString::FormatEx(WULong, const WModule*, WULong, WULong, WByte, ...)");
  PrepareForRead();
  va_list args;
  va_start(args, maxWidth);
  WULong length = FormatMessageInto(*this, MessageFormFlags(flags, maxWidth), ModuleSource(module),
                                    messageId, languageId, AsArgumentArray(args));
  va_end(args);
  return length;
}

WULong WString::FormatV(WULong flags, const char* format, WByte maxWidth, char** arguments) {
  W_TRACE_SCOPE("WULong WString::FormatV(WULong, const char*, WByte, char**)");
  PrepareForRead();
  return FormatMessageInto(*this, StringFormFlags(flags, maxWidth), format ? format : "", 0, 0,
                           reinterpret_cast<va_list*>(arguments));
}

WULong WString::FormatV(WULong flags, const WModule* module, WULong messageId, WULong languageId,
                        WByte maxWidth, char** arguments) {
  W_TRACE_SCOPE("WULong WString::FormatV(WULong, const WModule*, WULong, WULong, WByte, char**)");
  PrepareForRead();
  return FormatMessageInto(*this, MessageFormFlags(flags, maxWidth), ModuleSource(module),
                           messageId, languageId, reinterpret_cast<va_list*>(arguments));
}
