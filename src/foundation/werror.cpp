/*
 * Reads and sets the Win32 last-error value of the calling thread, turns codes into text and
 * appends them to an optional log. GetMessageText does the lookup for both
 * GetLastError(WErrorStruct&) and UpdateErrorLogFile. Logging resets the thread's value to 0 and
 * parks the code in g_lastLoggedCode, where GetLastError still finds it. That variable and
 * g_logFile are shared by the whole process, and nothing is logged until SetErrorLogFile has
 * opened a file.
 */
#include <vexmol/werror.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wtrace.hpp>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "vxinternal.hpp"

namespace {

WULong g_lastLoggedCode = 0;
FILE* g_logFile = nullptr;

const WULong kLibraryFirst = 0x20000000UL;
const WULong kLibraryLast = 0x2FFFFFFFUL;
const int kTextBufferSize = 8192;

// Keeps the thread's last-error value across the calls made while describing it.
struct KeepLastError {
  DWORD saved;
  KeepLastError() : saved(::GetLastError()) {}
  ~KeepLastError() { ::SetLastError(saved); }
};

// The run-time's formatter; answers the length written, or -1 when the buffer is too small.
int FormatInto(char* buffer, size_t size, const char* format, ...) {
  // A text of exactly size characters gets no terminator, so callers must go by the returned
  // length.
  va_list arguments;
  va_start(arguments, format);
  int written = ::_vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  return written;
}

}  // namespace

const char* WError::GetClassNameA() const { return "WError"; }

WError::~WError() {}

void WError::SetLastError(WULong code) { ::SetLastError(code); }

WULong WError::GetLastError() {
  WULong code = ::GetLastError();
  return code != 0 ? code : g_lastLoggedCode;
}

void WError::GetLastError(WErrorStruct& out) {
  W_TRACE_SCOPE("void WError::GetLastError(WErrorStruct&)");
  GetMessageText(GetLastError(), out);
}

WBool WError::IsError() { return ::GetLastError() == 0; }

void WError::GetMessageText(WULong code, WErrorStruct& out) {
  W_TRACE_SCOPE("void WError::GetMessageText(WULong, WErrorStruct&)");
  KeepLastError keep;
  // Codes in the library's range name string resources by their low word: 0x20000005 loads string
  // 5. Other codes go to the system's message table.
  if (code >= kLibraryFirst && code <= kLibraryLast) {
    char buffer[kTextBufferSize];
    buffer[0] = '\0';
    ::LoadStringA(VxLibraryInstance(), LOWORD(code), buffer, kTextBufferSize);
    out.message = WString(buffer);
  } else {
    // FormatMessageA allocates the text itself and stores its address here, so it must go back
    // through LocalFree. If no text is found, out.message stays as the caller left it.
    char* text = nullptr;
    DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<char*>(&text), 0, nullptr);
    if (length != 0 && text) out.message = WString(text);
    if (text) ::LocalFree(text);
  }
  out.code = code;
}

void WError::SetErrorLogFile(const char* path) {
  W_TRACE_SCOPE("void WError::SetErrorLogFile(const char*)");
  // The old log is closed first, so a null path simply ends logging. Mode "wt" empties an existing
  // file.
  if (g_logFile) {
    ::fclose(g_logFile);
    g_logFile = nullptr;
  }
  if (path) g_logFile = ::fopen(path, "wt");
}

void WError::UpdateErrorLogFile(const char* file, long line) {
  W_TRACE_SCOPE("void WError::UpdateErrorLogFile(const char*, long)");
  WULong code = ::GetLastError();
  if (!g_logFile || code == 0) return;
  WErrorStruct error;
  error.code = code;
  GetMessageText(code, error);
  const char* where = file ? file : "";
  const char* text = error.message.GetAnsiText();
  if (!text) text = "";
  static const char kFormat[] = "Line #%d, File %s: Last Error - %s\n";
  // A 32-bit line number takes at most 11 characters, as in -2147483648, so 12 covers it; sizeof
  // already counts the terminator.
  size_t size = sizeof(kFormat) + 12 + ::strlen(where) + ::strlen(text);
  char* formatted = static_cast<char*>(WMemory::Allocate(static_cast<WULong>(size), true));
  int written = FormatInto(formatted, size, kFormat, static_cast<int>(line), where, text);
  if (written > 0) ::fwrite(formatted, 1, static_cast<size_t>(written), g_logFile);
  ::fflush(g_logFile);
  WMemory::Deallocate(formatted, true);
  g_lastLoggedCode = code;
  ::SetLastError(0);
}
