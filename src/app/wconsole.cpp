/*
 * Wraps the Win32 console of the process: its window and buffer, cursor, colours, title, input
 * modes and the C streams tied to it. The console calls go through the process's standard handles,
 * fetched at the time of the call, so replacing those handles redirects the calls that follow. Two
 * pieces of state are kept between calls. The colours are read from the console in Create and then
 * follow successful colour changes. The saved streams are filled when redirection starts and used
 * up when it ends, which Destroy, and so the destructor, also brings about.
 */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <vexmol/wconsole.hpp>
#include <vexmol/wtrace.hpp>

W_CLASS_IMPLEMENT(WConsole, WObject)

namespace {

// Fetched anew rather than stored, because RedirectSTDIO closes and replaces standard handles and
// a stored one could go stale.
HANDLE Output() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE Input() { return ::GetStdHandle(STD_INPUT_HANDLE); }

// Four attribute bits (blue 1, green 2, red 4, intensity 8) as a colour.
WColor ColorOfBits(WORD bits) {
  // Intensity sets the level shared by the lit components: 0x04 gives (128, 0, 0) and 0x0C gives
  // (255, 0, 0).
  WUChar level = (bits & 0x08) ? 255 : 128;
  return WColor((bits & 0x04) ? level : 0, (bits & 0x02) ? level : 0, (bits & 0x01) ? level : 0);
}

bool ConsoleComponent(WUChar c) { return c == 0 || c == 128 || c == 255; }

// The four attribute bits of a colour; false for a colour the console cannot show.
bool BitsOfColor(const WColor& color, WORD& bits) {
  WUChar r = color.GetRed(), g = color.GetGreen(), b = color.GetBlue();
  if (!ConsoleComponent(r) || !ConsoleComponent(g) || !ConsoleComponent(b)) return false;
  bits = (r ? 0x04 : 0) | (g ? 0x02 : 0) | (b ? 0x01 : 0);
  // The console has one intensity bit for the whole colour, so a single 255 sets it: (128, 0, 128)
  // becomes 0x05 and (255, 255, 0) becomes 0x0E.
  if (r == 255 || g == 255 || b == 255) bits |= 0x08;
  return true;
}

bool BufferInfo(CONSOLE_SCREEN_BUFFER_INFO& info) {
  return ::GetConsoleScreenBufferInfo(Output(), &info) != FALSE;
}

// Indexed by run-time descriptor: 0 is input, 1 output, 2 errors.
const DWORD kStandardHandle[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

// Points a run-time descriptor at a console device opened anew, for reading and writing so
// that the console calls work on it too.
bool Rebind(const char* device, int fd) {
  int opened = _open(device, _O_RDWR | _O_TEXT);
  if (opened < 0) return false;
  // _open hands out the lowest free descriptor, which can be fd itself when fd was closed. In that
  // case there is nothing to copy, and closing it below would undo the rebinding. Otherwise _dup2
  // closes whatever fd held and the extra descriptor is dropped.
  bool ok = opened == fd || _dup2(opened, fd) == 0;
  if (opened != fd) _close(opened);
  return ok;
}

}  // namespace

WConsole::WConsole() : _redirected(false) {
  for (SavedStream& saved : _savedStreams) {
    // A descriptor of -1 means that no copy of the stream is held.
    saved.descriptor = -1;
    saved.system = nullptr;
    saved.sameHandle = false;
  }
}

WConsole::~WConsole() {
  W_TRACE_SCOPE("WConsole::~WConsole()");
  WConsole::Destroy();
}

// AllocConsole fails when the process already has a console, so a readable screen buffer counts as
// success too. Without one the stored colours stay as they were.
WBool WConsole::Create() {
  W_TRACE_SCOPE("WBool WConsole::Create()");
  bool allocated = ::AllocConsole() != FALSE;
  CONSOLE_SCREEN_BUFFER_INFO info;
  bool usable = BufferInfo(info);
  if (usable) {
    // The low four bits are the text colour and the next four the background: 0x1F gives (255,
    // 255, 255) on (0, 0, 128).
    _foreColor = ColorOfBits(info.wAttributes & 0x0F);
    _backColor = ColorOfBits((info.wAttributes >> 4) & 0x0F);
  }
  return allocated || usable;
}

WBool WConsole::Destroy() {
  W_TRACE_SCOPE("WBool WConsole::Destroy()");
  // Streams bound to the console must not outlive it.
  RedirectSTDIO(false);
  return ::FreeConsole() != FALSE;
}

// Counts buffer cells from 0; (-1, -1) reports that the position could not be read.
WPoint WConsole::GetCursorPosition() {
  W_TRACE_SCOPE("WPoint WConsole::GetCursorPosition()");
  WPoint position;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (BufferInfo(info)) {
    position.x = info.dwCursorPosition.X;
    position.y = info.dwCursorPosition.Y;
  } else {
    position.x = position.y = -1;
  }
  return position;
}

WBool WConsole::SetCursorPosition(const WPoint& position) {
  W_TRACE_SCOPE("WBool WConsole::SetCursorPosition(const WPoint&)");
  COORD at = {static_cast<SHORT>(position.x), static_cast<SHORT>(position.y)};
  return ::SetConsoleCursorPosition(Output(), at) != FALSE;
}

WBool WConsole::Clear() {
  W_TRACE_SCOPE("WBool WConsole::Clear()");
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!BufferInfo(info)) return false;
  // Covers the whole buffer, not just the visible window: 80 columns by 300 rows make 24000 cells.
  // The cursor stays where it is.
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y), done = 0;
  COORD origin = {0, 0};
  bool blanks = ::FillConsoleOutputCharacterA(Output(), ' ', cells, origin, &done) != FALSE;
  bool attributes =
      ::FillConsoleOutputAttribute(Output(), info.wAttributes, cells, origin, &done) != FALSE;
  return blanks && attributes;
}

WBool WConsole::Read(WString& text) {
  W_TRACE_SCOPE("WBool WConsole::Read(WString&)");
  // Done before the read, so a failed read also replaces what the caller passed in.
  text.CreateAnsi("", static_cast<WULong>(-1));
  // 512 characters and a terminator. Longer input stays queued for the next call.
  char buffer[513];
  DWORD got = 0;
  if (!::ReadConsoleA(Input(), buffer, 512, &got, nullptr)) return false;
  if (got > 512) got = 512;
  buffer[got] = 0;
  if (got) text.CreateAnsi(buffer, got);
  return true;
}

WBool WConsole::Write(const WString& text) {
  W_TRACE_SCOPE("WBool WConsole::Write(const WString&)");
  if (text.GetNull()) return false;
  DWORD written = 0;
  return ::WriteConsoleA(Output(), text.GetAnsiText(), text.GetAnsiSize(), &written, nullptr) !=
         FALSE;
}

// Discards input not yet read; it has nothing to do with pending output.
WBool WConsole::Flush() {
  W_TRACE_SCOPE("WBool WConsole::Flush()");
  return ::FlushConsoleInputBuffer(Input()) != FALSE;
}

// Asking for the state already in force changes nothing and returns true.
WBool WConsole::RedirectSTDIO(WBool redirect) {
  W_TRACE_SCOPE("WBool WConsole::RedirectSTDIO(WBool)");
  // The streams are rebound below their FILE objects: the descriptors 0, 1 and 2 are saved
  // with _dup and put back with _dup2, so the FILE objects themselves are never copied. The
  // run-time may also repoint the process's standard handles while doing so; the console
  // calls work on those, so they are put back to the handles the process had.
  if (redirect && !_redirected) {
    // Text still buffered belongs to the old target and would otherwise come out on the console.
    fflush(stdout);
    fflush(stderr);
    // All three are recorded before the first rebinding, since that may already alter the standard
    // handles. A failed _dup leaves -1, which the way back takes as a stream that was not open.
    for (int fd = 0; fd < 3; ++fd) {
      SavedStream& saved = _savedStreams[fd];
      saved.system = ::GetStdHandle(kStandardHandle[fd]);
      saved.sameHandle = reinterpret_cast<HANDLE>(_get_osfhandle(fd)) == saved.system;
      saved.descriptor = _dup(fd);
    }
    Rebind("CONOUT$", 1);
    Rebind("CONOUT$", 2);
    Rebind("CONIN$", 0);
    // Runs after the last rebinding, so that no later one can repoint a handle already put right.
    for (int fd = 0; fd < 3; ++fd) {
      const SavedStream& saved = _savedStreams[fd];
      // A handle that was the descriptor's own was closed by the rebinding.
      ::SetStdHandle(kStandardHandle[fd], saved.sameHandle
                                              ? reinterpret_cast<HANDLE>(_get_osfhandle(fd))
                                              : saved.system);
    }
    // End-of-file and error marks live in the FILE object, not the descriptor, so an end reached
    // on the old input would carry over to the console.
    clearerr(stdin);
    clearerr(stdout);
    clearerr(stderr);
    _redirected = true;
  } else if (!redirect && _redirected) {
    // This text was written for the console, so it must leave before the descriptors change back.
    fflush(stdout);
    fflush(stderr);
    for (int fd = 0; fd < 3; ++fd) {
      SavedStream& saved = _savedStreams[fd];
      if (saved.descriptor >= 0) {
        // The descriptor gets its own duplicate, so the saved copy can be closed straight after.
        _dup2(saved.descriptor, fd);
        _close(saved.descriptor);
      } else {
        _close(fd);  // it was not open before
      }
      // The descriptor now holds a duplicate of the handle it had, when that was the
      // standard handle; otherwise the standard handle was never touched.
      ::SetStdHandle(kStandardHandle[fd], saved.sameHandle
                                              ? reinterpret_cast<HANDLE>(_get_osfhandle(fd))
                                              : saved.system);
      saved.descriptor = -1;
      saved.system = nullptr;
      saved.sameHandle = false;
    }
    clearerr(stdin);
    clearerr(stdout);
    clearerr(stderr);
    _redirected = false;
  }
  return true;
}

// This is the input code page; Windows keeps a separate one for output.
unsigned WConsole::GetCodePage() {
  W_TRACE_SCOPE("unsigned WConsole::GetCodePage()");
  return ::GetConsoleCP();
}

WBool WConsole::SetCodePage(unsigned codePage) {
  W_TRACE_SCOPE("WBool WConsole::SetCodePage(unsigned)");
  return ::SetConsoleCP(codePage) != FALSE;
}

// The largest window the font and display allow, whatever the buffer size; 0 if the call fails.
WUShort WConsole::GetMaximumColumns() {
  W_TRACE_SCOPE("WUShort WConsole::GetMaximumColumns()");
  return static_cast<WUShort>(::GetLargestConsoleWindowSize(Output()).X);
}

WUShort WConsole::GetMaximumRows() {
  W_TRACE_SCOPE("WUShort WConsole::GetMaximumRows()");
  return static_cast<WUShort>(::GetLargestConsoleWindowSize(Output()).Y);
}

// Width of the buffer, which can exceed that of the window; 0 if it cannot be read.
WUShort WConsole::GetColumnCount() {
  W_TRACE_SCOPE("WUShort WConsole::GetColumnCount()");
  CONSOLE_SCREEN_BUFFER_INFO info;
  return BufferInfo(info) ? static_cast<WUShort>(info.dwSize.X) : 0;
}

WUShort WConsole::GetRowCount() {
  W_TRACE_SCOPE("WUShort WConsole::GetRowCount()");
  CONSOLE_SCREEN_BUFFER_INFO info;
  return BufferInfo(info) ? static_cast<WUShort>(info.dwSize.Y) : 0;
}

// Resizes the buffer to n columns (or rows) and moves the window's right (bottom) edge to
// n - 1, growing the buffer first and shrinking it last so the window stays inside it.
WBool WConsole::SetBufferExtent(WUShort n, WBool rows) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  // Zero is refused because the window edge would become -1.
  if (!BufferInfo(info) || n == 0) return false;
  COORD size = info.dwSize;
  SMALL_RECT window = info.srWindow;
  bool growing;
  if (rows) {
    // Going from 25 rows to 50, the buffer grows first and the bottom edge then moves to 49. From
    // 50 to 25, the edge moves to 24 first.
    growing = size.Y < static_cast<SHORT>(n);
    size.Y = static_cast<SHORT>(n);
    window.Bottom = static_cast<SHORT>(n - 1);
  } else {
    growing = size.X < static_cast<SHORT>(n);
    size.X = static_cast<SHORT>(n);
    window.Right = static_cast<SHORT>(n - 1);
  }
  // If the first step fails the second is not tried; if the second fails, the first stays in
  // effect.
  if (growing)
    return ::SetConsoleScreenBufferSize(Output(), size) &&
           ::SetConsoleWindowInfo(Output(), TRUE, &window);
  return ::SetConsoleWindowInfo(Output(), TRUE, &window) &&
         ::SetConsoleScreenBufferSize(Output(), size);
}

WBool WConsole::SetColumnCount(WUShort columns) {
  W_TRACE_SCOPE("WBool WConsole::SetColumnCount(WUShort)");
  return SetBufferExtent(columns, false);
}

WBool WConsole::SetRowCount(WUShort rows) {
  W_TRACE_SCOPE("WBool WConsole::SetRowCount(WUShort)");
  return SetBufferExtent(rows, true);
}

WBool WConsole::GetCursorVisible() {
  W_TRACE_SCOPE("WBool WConsole::GetCursorVisible()");
  CONSOLE_CURSOR_INFO info;
  return ::GetConsoleCursorInfo(Output(), &info) && info.bVisible;
}

// Percentage of the character cell that the cursor fills; 0 means it could not be read.
WUShort WConsole::GetCursorSize() {
  W_TRACE_SCOPE("WUShort WConsole::GetCursorSize()");
  CONSOLE_CURSOR_INFO info;
  return ::GetConsoleCursorInfo(Output(), &info) ? static_cast<WUShort>(info.dwSize) : 0;
}

WBool WConsole::SetCursorVisible(WBool visible) {
  W_TRACE_SCOPE("WBool WConsole::SetCursorVisible(WBool)");
  CONSOLE_CURSOR_INFO info;
  // Windows sets size and visibility together, so the current values are read first to keep the
  // size.
  if (!::GetConsoleCursorInfo(Output(), &info)) return false;
  info.bVisible = visible ? TRUE : FALSE;
  return ::SetConsoleCursorInfo(Output(), &info) != FALSE;
}

WBool WConsole::SetCursorSize(WUShort percent) {
  W_TRACE_SCOPE("WBool WConsole::SetCursorSize(WUShort)");
  CONSOLE_CURSOR_INFO info;
  if (!::GetConsoleCursorInfo(Output(), &info)) return false;
  // Windows accepts 1 to 100; other values make the call below fail.
  info.dwSize = percent;
  return ::SetConsoleCursorInfo(Output(), &info) != FALSE;
}

WString WConsole::GetText() {
  W_TRACE_SCOPE("WString WConsole::GetText()");
  // The answer counts the whole title, which may be longer than the part copied.
  char title[257];
  title[0] = 0;
  ::SetLastError(ERROR_SUCCESS);
  // Zero can mean an empty title or a failure. Only the last error, cleared beforehand, tells them
  // apart.
  DWORD n = ::GetConsoleTitleA(title, sizeof(title));
  WString result;
  if (n == 0 && ::GetLastError() != ERROR_SUCCESS) return result;
  title[256] = 0;
  result.CreateAnsi(title, static_cast<WULong>(-1));
  return result;
}

WBool WConsole::SetText(const WString& text) {
  W_TRACE_SCOPE("WBool WConsole::SetText(const WString&)");
  return ::SetConsoleTitleA(text.GetAnsiText()) != FALSE;
}

// Returns the stored colour, so changes made to the console by other means do not show here.
WColor WConsole::GetForeColor() {
  W_TRACE_SCOPE("WColor WConsole::GetForeColor()");
  return _foreColor;
}

WColor WConsole::GetBackColor() {
  W_TRACE_SCOPE("WColor WConsole::GetBackColor()");
  return _backColor;
}

WBool WConsole::SetColorBits(const WColor& color, WBool background) {
  WORD bits = 0;
  if (!BitsOfColor(color, bits)) return false;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!BufferInfo(info)) return false;
  // Replaces one group of four bits and keeps the rest: attribute 0x07 with background (0, 0, 128)
  // becomes 0x17.
  WORD attribute = background ? static_cast<WORD>((info.wAttributes & ~0xF0) | bits << 4)
                              : static_cast<WORD>((info.wAttributes & ~0x0F) | bits);
  // The stored colour changes only once the console has accepted the attribute, which applies to
  // text written from then on.
  if (!::SetConsoleTextAttribute(Output(), attribute)) return false;
  (background ? _backColor : _foreColor) = color;
  return true;
}

WBool WConsole::SetForeColor(const WColor& color) {
  W_TRACE_SCOPE("WBool WConsole::SetForeColor(const WColor&)");
  return SetColorBits(color, false);
}

WBool WConsole::SetBackColor(const WColor& color) {
  W_TRACE_SCOPE("WBool WConsole::SetBackColor(const WColor&)");
  return SetColorBits(color, true);
}

// Also false when the mode cannot be read, for instance because input is not a console.
WBool WConsole::GetLineInput() {
  W_TRACE_SCOPE("WBool WConsole::GetLineInput()");
  DWORD mode = 0;
  return ::GetConsoleMode(Input(), &mode) && (mode & ENABLE_LINE_INPUT);
}

WBool WConsole::GetEchoInput() {
  W_TRACE_SCOPE("WBool WConsole::GetEchoInput()");
  DWORD mode = 0;
  return ::GetConsoleMode(Input(), &mode) && (mode & ENABLE_ECHO_INPUT);
}

// Reads the mode first so that the other input flags survive the change.
WBool WConsole::SetInputFlag(DWORD flag, WBool on) {
  DWORD mode = 0;
  if (!::GetConsoleMode(Input(), &mode)) return false;
  mode = on ? (mode | flag) : (mode & ~flag);
  return ::SetConsoleMode(Input(), mode) != FALSE;
}

WBool WConsole::SetLineInput(WBool on) {
  W_TRACE_SCOPE("WBool WConsole::SetLineInput(WBool)");
  return SetInputFlag(ENABLE_LINE_INPUT, on);
}

// Windows allows echo only together with line input, so switch line input on before echo, and echo
// off before line input.
WBool WConsole::SetEchoInput(WBool on) {
  W_TRACE_SCOPE("WBool WConsole::SetEchoInput(WBool)");
  return SetInputFlag(ENABLE_ECHO_INPUT, on);
}
