// Process-wide services of the application: window queries and enumeration, dialog units,
// command line, paths and environment, metrics and keyboard state, sounds, help, the
// clipboard, shell file operations, shutdown requests and waits on kernel handles.
#include <vexmol/wapplication.hpp>
#include <vexmol/wbitmap.hpp>
#include <vexmol/wcontrol.hpp>
#include <vexmol/wfilepath.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wicon.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wmsgbox.hpp>
#include <vexmol/wtrace.hpp>

#include <mmsystem.h>
#include <shellapi.h>
#include <shlobj.h>
#include <string.h>

#include "app/vxapp.hpp"

// ---- WTime -----------------------------------------------------------------------------------

WTime::WTime()
    : year(0), month(0), dayOfWeek(0), day(0), hour(0), minute(0), second(0), milliseconds(0) {}

WTime::WTime(const WTime& other)
    : year(other.year),
      month(other.month),
      dayOfWeek(other.dayOfWeek),
      day(other.day),
      hour(other.hour),
      minute(other.minute),
      second(other.second),
      milliseconds(other.milliseconds) {}

WTime& WTime::operator=(const WTime& other) {
  year = other.year;
  month = other.month;
  dayOfWeek = other.dayOfWeek;
  day = other.day;
  hour = other.hour;
  minute = other.minute;
  second = other.second;
  milliseconds = other.milliseconds;
  return *this;
}

WTime::~WTime() {}

namespace {

// ---- helpers ---------------------------------------------------------------------------------

// The object of a window of this process; null for other processes' windows.
WWindow* ProcessWindow(HWND window) {
  if (!window) return nullptr;
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  // The process is compared before WGetWindow is asked, so that an object pointer belonging to
  // another address space is never handed out.
  if (process != ::GetCurrentProcessId()) return nullptr;
  return WGetWindow(window);
}

// A null object becomes a null handle, and its meaning then depends on the call: PostMessageA
// posts to the calling thread, EnumChildWindows walks the top-level windows, and a shell operation
// runs without an owner.
HWND HandleOf(const WWindow* window) { return window ? window->GetHandle() : nullptr; }

// A block from the library's heap, freed when the holder goes.
class Block {
 public:
  // A size of 0 still asks for one byte. The allocation can fail, so each user tests Data() before
  // writing through it.
  explicit Block(WULong size)
      : _data(static_cast<char*>(WMemory::Allocate(size ? size : 1, true))) {}
  ~Block() {
    if (_data) WMemory::Deallocate(_data, true);
  }
  // Copying is forbidden because two holders of one pointer would both free it.
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  char* Data() const { return _data; }

 private:
  char* _data;
};

// A path in the shell's list form: the text followed by two zero bytes.
class ShellPathList {
 public:
  // SHFileOperationA reads names until it meets an empty one, so a single terminator would let it
  // run on past the path. For "C:\a" the length is 4, the block has 6 bytes, and bytes 4 and 5 are
  // zero.
  explicit ShellPathList(const WString& path) : _block(path.GetAnsiLength() + 2) {
    WULong length = path.GetAnsiLength();
    // Without a block nothing is written and Text() stays null, which is how the caller learns of
    // the failure.
    if (!_block.Data()) return;
    ::memcpy(_block.Data(), path.GetAnsiText(), length);
    _block.Data()[length] = '\0';
    _block.Data()[length + 1] = '\0';
  }
  const char* Text() const { return _block.Data(); }

 private:
  Block _block;
};

// ---- window enumeration ----------------------------------------------------------------------

struct EnumerateRecord {
  // The record sits on the stack of the method that starts the enumeration. That is enough because
  // the system makes all its callbacks before the enumerating call returns.
  WObject* object;
  WEnumerateWindowsMember callback;
  void* userData;
  // All windows: the descendants of each top-level window the callback accepted.
  bool descend;
  // The callback asked to end the enumeration.
  bool stopped;
};

}  // namespace

// ---- window queries --------------------------------------------------------------------------

WWindowHandle WApplication::GetDesktopWindowHandle() { return ::GetDesktopWindow(); }

WWindowHandle WApplication::GetForegroundWindowHandle() { return ::GetForegroundWindow(); }

// The foreground window can belong to any process, hence the process test in ProcessWindow. The
// active and focus windows below come from the calling thread's own input state and are looked up
// directly.
WWindow* WApplication::GetForegroundWindow() { return ProcessWindow(::GetForegroundWindow()); }

WWindow* WApplication::GetActiveWindow() {
  HWND active = ::GetActiveWindow();
  return active ? WGetWindow(active) : nullptr;
}

WWindow* WApplication::GetFocusWindow() {
  HWND focus = ::GetFocus();
  return focus ? WGetWindow(focus) : nullptr;
}

WBool WApplication::SetForegroundWindow(WWindow* window) {
  W_TRACE_SCOPE("WBool WApplication::SetForegroundWindow(WWindow*)");
  return ::SetForegroundWindow(HandleOf(window)) != FALSE;
}

// The answer is true whatever the system replies, so it does not tell a caller whether the window
// became active.
WBool WApplication::SetActiveWindow(WWindow* window) {
  W_TRACE_SCOPE("WBool WApplication::SetActiveWindow(WWindow*)");
  ::SetActiveWindow(HandleOf(window));
  return true;
}

// Waits until the window procedure has handled the message. Only the message number and its two
// parameters travel; the window, time and point fields of the record are not used, as the target
// comes from the first argument.
WLong WApplication::SendMessageA(WWindow* window, const WMessage& message) {
  W_TRACE_SCOPE("WLong WApplication::SendMessageA(WWindow*, const WMessage&)");
  return static_cast<WLong>(
      ::SendMessageA(HandleOf(window), message.message, message.wParam, message.lParam));
}

// Returns as soon as the message is queued, so true says nothing about its handling. Pointers in
// the parameters must therefore outlive this call.
WBool WApplication::PostMessageA(WWindow* window, const WMessage& message) {
  W_TRACE_SCOPE("WBool WApplication::PostMessageA(WWindow*, const WMessage&)");
  return ::PostMessageA(HandleOf(window), message.message, message.wParam, message.lParam) != FALSE;
}

// Serves both the top-level and the descendant passes. A FALSE return ends the system's current
// pass, and the stopped flag carries the same decision from an inner pass to the outer one.
BOOL CALLBACK WApplication::EnumerateProc(HWND window, LPARAM parameter) {
  EnumerateRecord* record = reinterpret_cast<EnumerateRecord*>(parameter);
  if (!record || record->stopped) return FALSE;
  WWindow* object = WWindow::FindWindowA(window);
  if (!(record->object->*record->callback)(object, window, record->userData)) {
    record->stopped = true;
    return FALSE;
  }
  // The inner record has descend off because EnumChildWindows already visits children of children.
  // With a window T, its child A and A's child B, the inner pass reports A and B once each;
  // descending again from A would report B twice.
  if (record->descend) {
    // The descendants' pass decides whether the top-level pass goes on.
    EnumerateRecord children = {record->object, record->callback, record->userData, false, false};
    ::EnumChildWindows(window, EnumerateProc, reinterpret_cast<LPARAM>(&children));
    // The flag is read instead of the return value of EnumChildWindows, which carries no meaning
    // of its own.
    if (children.stopped) {
      record->stopped = true;
      return FALSE;
    }
  }
  return TRUE;
}

// False covers three cases that the caller cannot tell apart here: a missing object or callback, a
// failure of the system, and a callback that ended the enumeration early.
WBool WApplication::EnumerateTopLevelWindows(WObject* object, WEnumerateWindowsMember callback,
                                             void* userData) {
  W_TRACE_SCOPE(
      "WBool WApplication::EnumerateTopLevelWindows(WObject*, WEnumerateWindowsMember, void*)");
  if (!object || !callback) return false;
  EnumerateRecord record = {object, callback, userData, false, false};
  return ::EnumWindows(EnumerateProc, reinterpret_cast<LPARAM>(&record)) != FALSE;
}

WBool WApplication::EnumerateChildWindows(WObject* object, WEnumerateWindowsMember callback,
                                          void* userData, WWindow* parent) {
  W_TRACE_SCOPE(
      "WBool WApplication::EnumerateChildWindows(WObject*, WEnumerateWindowsMember, void*, "
      "WWindow*)");
  if (!object || !callback) return false;
  EnumerateRecord record = {object, callback, userData, false, false};
  return ::EnumChildWindows(HandleOf(parent), EnumerateProc, reinterpret_cast<LPARAM>(&record)) !=
         FALSE;
}

WBool WApplication::EnumerateAllWindows(WObject* object, WEnumerateWindowsMember callback,
                                        void* userData) {
  W_TRACE_SCOPE(
      "WBool WApplication::EnumerateAllWindows(WObject*, WEnumerateWindowsMember, void*)");
  if (!object || !callback) return false;
  // With descend on, each top-level window is reported before its descendants, and a callback that
  // refuses any of them ends the whole enumeration, not just that branch.
  EnumerateRecord record = {object, callback, userData, true, false};
  return ::EnumWindows(EnumerateProc, reinterpret_cast<LPARAM>(&record)) != FALSE;
}

// ---- dialog units ----------------------------------------------------------------------------

namespace {

// Measures the font in a memory context compatible with the screen: the average width of
// the 52 letters or the character height. False when no context can be had.
bool MeasureFont(const WFont& font, bool width, long* answer) {
  // The screen context serves only to create a compatible memory context and is released before
  // that result is tested, so neither outcome keeps it.
  HDC screen = ::GetDC(nullptr);
  if (!screen) return false;
  HDC memory = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  if (!memory) return false;
  // The previous font is remembered so that it can be selected back before the context is deleted.
  // The measured font belongs to the caller and must not stay selected in a context.
  HGDIOBJ old = ::SelectObject(memory, font.GetHandle());
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // The width of 52 letters is divided by 26 and then halved with rounding. An extent of 390 gives
  // 15, then 16 / 2 = 8, where a plain division by 52 would cut 7.5 down to 7.
  if (width) {
    SIZE extent = {0, 0};
    if (WApplication::OSType() == WOSWin32s)
      ::GetTextExtentPointA(memory, kLetters, 52, &extent);
    else
      ::GetTextExtentPoint32A(memory, kLetters, 52, &extent);
    *answer = (extent.cx / 26 + 1) / 2;
  } else {
    TEXTMETRICA metrics = {};
    ::GetTextMetricsA(memory, &metrics);
    *answer = metrics.tmHeight;
  }
  if (old) ::SelectObject(memory, old);
  ::DeleteDC(memory);
  return true;
}

}  // namespace

// Gives the pixels in one horizontal dialog unit, a quarter of the average character width: an
// average of 7 gives 1.75. An invalid font falls back on the system's base units, and a failed
// measurement gives 0, so callers that divide by the result must test it.
float WApplication::GetDialogBaseWidth(const WFont& font) {
  W_TRACE_SCOPE("float WApplication::GetDialogBaseWidth(const WFont&)");
  if (!font.GetValid()) return LOWORD(::GetDialogBaseUnits()) * 0.25f;
  long average = 0;
  if (!MeasureFont(font, true, &average)) return 0;
  return average * 0.25f;
}

// The vertical counterpart uses an eighth of the character height: a height of 16 gives 2.0. The
// fallback takes the high word of the base units, where the width took the low word.
float WApplication::GetDialogBaseHeight(const WFont& font) {
  W_TRACE_SCOPE("float WApplication::GetDialogBaseHeight(const WFont&)");
  if (!font.GetValid()) return HIWORD(::GetDialogBaseUnits()) * 0.125f;
  long height = 0;
  if (!MeasureFont(font, false, &height)) return 0;
  return height * 0.125f;
}

// ---- command line, paths, environment, names -----------------------------------------------

WString WApplication::GetCommandLineA() {
  W_TRACE_SCOPE("WString WApplication::GetCommandLineA()");
  // Returns the arguments without the program name. From "C:\My App\a.exe" /x, with the name in
  // quotes, it returns /x; with no arguments the result is empty.
  const char* p = ::GetCommandLineA();
  if (!p) return WString::GetEmptyString();
  // A quoted name may contain spaces, so the closing quote is sought first. The loop after this
  // block then starts on that quote and walks on to the separating space; an unquoted name simply
  // ends at its first space.
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
  }
  while (*p && *p != ' ') ++p;
  // Only one space is dropped, so further spaces before the first argument are kept in the result.
  if (*p == ' ') ++p;
  return WString(p);
}

WString WApplication::GetProgramPath() {
  W_TRACE_SCOPE("WString WApplication::GetProgramPath()");
  char path[MAX_PATH + 1];
  // The module name is cut at MAX_PATH if it is longer. The buffer has one byte more, so the
  // terminator written below fits even at that length.
  DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length > MAX_PATH) length = MAX_PATH;
  path[length] = '\0';
  DWORD end = 0;
  for (DWORD i = 0; i < length; ++i)
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') end = i + 1;
  return WString(path, end);
}

WString WApplication::GetSystemDirectoryA() {
  W_TRACE_SCOPE("WString WApplication::GetSystemDirectoryA()");
  char path[MAX_PATH + 1];
  UINT length = ::GetSystemDirectoryA(path, sizeof(path));
  // A return of 0 is a failure, and a value as large as the buffer or larger is the room needed,
  // with no usable path copied. Both give an empty string.
  if (length == 0 || length >= sizeof(path)) return WString::GetEmptyString();
  return WString(path, length);
}

WString WApplication::GetWindowsDirectoryA() {
  W_TRACE_SCOPE("WString WApplication::GetWindowsDirectoryA()");
  char path[MAX_PATH + 1];
  UINT length = ::GetWindowsDirectoryA(path, sizeof(path));
  if (length == 0 || length >= sizeof(path)) return WString::GetEmptyString();
  return WString(path, length);
}

WString WApplication::GetWorkingDirectoryA() {
  W_TRACE_SCOPE("WString WApplication::GetWorkingDirectoryA()");
  // Another thread may change the directory between the calls: ask again while it grows.
  DWORD size = ::GetCurrentDirectoryA(0, nullptr);
  // On success the call returns the length without the terminator; when the buffer is too small it
  // returns the size needed, terminator included. For C:\Temp the first size is 8 and a good
  // second call returns 7, which is less than 8. A longer directory returns at least 8 and becomes
  // the next size.
  while (size > 0) {
    Block block(size);
    if (!block.Data()) break;
    DWORD length = ::GetCurrentDirectoryA(size, block.Data());
    if (length == 0) break;
    if (length < size) return WString(block.Data(), length);
    size = length;
  }
  return WString::GetEmptyString();
}

// Keeps a missing variable apart from an empty one: the first gives the null string, the second an
// empty string. Callers that need the difference must test GetNull and not GetEmpty.
WString WApplication::GetEnvironmentVariableA(const WString& name) {
  W_TRACE_SCOPE("WString WApplication::GetEnvironmentVariableA(const WString&)");
  const char* variable = name.GetAnsiText();
  char probe[1];
  ::SetLastError(0);
  // A length of 0 asks for the size alone. An existing variable with no text still needs a byte
  // for its terminator, so it gives 1 and enters the loop, while 0 means the query failed.
  DWORD size = ::GetEnvironmentVariableA(variable, probe, 0);
  while (size > 0) {
    Block block(size);
    if (!block.Data()) break;
    ::SetLastError(0);
    DWORD length = ::GetEnvironmentVariableA(variable, block.Data(), size);
    if (length < size) {
      // An empty value also has length 0, and only the error code tells it from a variable removed
      // by another thread since the size was asked. That is why the error is cleared just before
      // the call.
      if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) break;
      return WString(block.Data(), length);
    }
    size = length;
  }
  // Reached with size 0 when the first query failed, or with a larger size when the loop was left
  // early. A failure other than a missing variable on the first query gives an empty string; the
  // remaining cases give the null string.
  if (size == 0 && ::GetLastError() != ERROR_ENVVAR_NOT_FOUND) return WString::GetEmptyString();
  return WString::GetNullString();
}

WBool WApplication::SetEnvironmentVariableA(const WString& name, const WString& value) {
  W_TRACE_SCOPE("WBool WApplication::SetEnvironmentVariableA(const WString&, const WString&)");
  // The null string removes the variable and an empty one stores an empty value, which matches
  // what GetEnvironmentVariableA returns for these two states.
  return ::SetEnvironmentVariableA(name.GetAnsiText(),
                                   value.GetNull() ? nullptr : value.GetAnsiText()) != FALSE;
}

WString WApplication::GetUserNameA() {
  W_TRACE_SCOPE("WString WApplication::GetUserNameA()");
  DWORD size = 0;
  ::GetUserNameA(nullptr, &size);
  // The first call is expected to fail and is made only for the size it reports. A size still 0
  // means there is nothing to fetch.
  if (size == 0) return WString::GetEmptyString();
  Block block(size + 1);
  if (!block.Data()) return WString::GetEmptyString();
  DWORD fetched = size + 1;
  if (!::GetUserNameA(block.Data(), &fetched)) return WString::GetEmptyString();
  // The block has size + 1 bytes, so index size is its last byte. The zero there bounds the text
  // whatever length the second call stored.
  block.Data()[size] = '\0';
  return WString(block.Data());
}

WString WApplication::GetComputerNameA() {
  W_TRACE_SCOPE("WString WApplication::GetComputerNameA()");
  DWORD size = 0;
  ::GetComputerNameA(nullptr, &size);
  // Follows the same two steps as GetUserNameA: ask for the size, then fetch into a block with one
  // spare byte that is zeroed as a bound.
  if (size == 0) return WString::GetEmptyString();
  Block block(size + 1);
  if (!block.Data()) return WString::GetEmptyString();
  DWORD fetched = size + 1;
  if (!::GetComputerNameA(block.Data(), &fetched)) return WString::GetEmptyString();
  block.Data()[size] = '\0';
  return WString(block.Data());
}

// The time is in UTC, not in the local time zone. All fields come from one reading of the clock,
// so they belong to the same instant.
WTime WApplication::GetSystemTime() {
  SYSTEMTIME now;
  ::GetSystemTime(&now);
  WTime time;
  time.year = now.wYear;
  time.month = now.wMonth;
  time.dayOfWeek = now.wDayOfWeek;
  time.day = now.wDay;
  time.hour = now.wHour;
  time.minute = now.wMinute;
  time.second = now.wSecond;
  time.milliseconds = now.wMilliseconds;
  return time;
}

// ---- waits -----------------------------------------------------------------------------------

WWaitReturn WApplication::Wait(unsigned long handle, unsigned long milliseconds, bool infinite) {
  W_TRACE_SCOPE("WWaitReturn WApplication::Wait(unsigned long, unsigned long, bool)");
  DWORD result = ::WaitForSingleObject(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(handle)),
                                       infinite ? INFINITE : milliseconds);
  switch (result) {
    case WAIT_OBJECT_0:
      return WWRSignalled;
    case WAIT_FAILED:
      return WWRFailed;
    // Abandoned applies to a mutex whose owning thread ended without releasing it. The caller now
    // owns the mutex and must release it, and the data it guards may be half changed.
    case WAIT_ABANDONED:
      return WWRAbandoned;
    case WAIT_TIMEOUT:
      return WWRTimedOut;
    default:
      return WWROther;
  }
}

// ---- metrics and input -----------------------------------------------------------------------

bool WApplication::GetMousePresent() { return ::GetSystemMetrics(SM_MOUSEPRESENT) != 0; }

int WApplication::GetCaptionSize() { return ::GetSystemMetrics(SM_CYCAPTION); }

int WApplication::GetFrameWidth() { return ::GetSystemMetrics(SM_CXFRAME); }

int WApplication::GetFrameHeight() { return ::GetSystemMetrics(SM_CYFRAME); }

int WApplication::GetDialogFrameWidth() { return ::GetSystemMetrics(SM_CXDLGFRAME); }

int WApplication::GetDialogFrameHeight() { return ::GetSystemMetrics(SM_CYDLGFRAME); }

int WApplication::GetVScrollBarWidth() { return ::GetSystemMetrics(SM_CXHSCROLL); }

int WApplication::GetHScrollBarHeight() { return ::GetSystemMetrics(SM_CYVSCROLL); }

// The origin is fixed at 0, 0 and the size is that of the primary display; other monitors are not
// included.
WRect WApplication::GetScreenSize() {
  WRect screen;
  screen.x = 0;
  screen.y = 0;
  screen.width = ::GetSystemMetrics(SM_CXSCREEN);
  screen.height = ::GetSystemMetrics(SM_CYSCREEN);
  return screen;
}

// On Windows NT one call returns both sizes packed together, the width in the low word and the
// height in the high word. Other systems are asked through separate metrics.
int WApplication::GetMenuCheckMarkWidth() {
  if (OSType() == WOSWindowsNT) return LOWORD(::GetMenuCheckMarkDimensions());
  return ::GetSystemMetrics(SM_CXMENUCHECK);
}

int WApplication::GetMenuCheckMarkHeight() {
  if (OSType() == WOSWindowsNT) return HIWORD(::GetMenuCheckMarkDimensions());
  return ::GetSystemMetrics(SM_CYMENUCHECK);
}

WULong WApplication::GetKeyboardState() {
  W_TRACE_SCOPE("WULong WApplication::GetKeyboardState()");
  // The asynchronous states are those of the physical buttons.
  bool swapped = ::GetSystemMetrics(SM_SWAPBUTTON) != 0;
  // A negative value has the top bit set, which means the key is down at this moment. The state is
  // read directly and not from the message being handled, so the two can differ.
  WULong state = 0;
  if (::GetAsyncKeyState(VK_SHIFT) < 0) state |= WKSShift;
  if (::GetAsyncKeyState(VK_MENU) < 0) state |= WKSAlt;
  if (::GetAsyncKeyState(VK_CONTROL) < 0) state |= WKSControl;
  if (::GetAsyncKeyState(VK_MBUTTON) < 0) state |= WKSMiddleButton;
  // With swapped buttons, the physical left button acts as the right one. Holding it alone then
  // gives WKSRightButton, in line with what mouse messages report; the middle button is not
  // affected.
  if (::GetAsyncKeyState(VK_LBUTTON) < 0) state |= swapped ? WKSRightButton : WKSLeftButton;
  if (::GetAsyncKeyState(VK_RBUTTON) < 0) state |= swapped ? WKSLeftButton : WKSRightButton;
  return state;
}

WBool WApplication::Beep(WBeepSound sound) {
  W_TRACE_SCOPE("WBool WApplication::Beep(WBeepSound)");
  return ::MessageBeep(static_cast<UINT>(sound)) != FALSE;
}

WBool WApplication::PlaySoundA(const WString& sound, unsigned long flags, const WModule* module) {
  W_TRACE_SCOPE("WBool WApplication::PlaySoundA(const WString&, unsigned long, const WModule*)");
  HMODULE from = nullptr;
  // A module matters only for a sound stored as a resource. The caller's module is tried first,
  // then the executable module, then the handle of the process's own executable file.
  if (flags & SND_RESOURCE) {
    from = module ? module->GetHandle() : nullptr;
    if (!from) from = GetExecutableModule()->GetHandle();
    if (!from) from = ::GetModuleHandleA(nullptr);
  }
  // A null name tells the system to stop the sound now playing, so the null string is passed on as
  // a null pointer and kept apart from an empty name.
  return ::PlaySoundA(sound.GetNull() ? nullptr : sound.GetAnsiText(), from,
                      static_cast<DWORD>(flags)) != FALSE;
}

// ---- help ------------------------------------------------------------------------------------

namespace {

// Indexed directly by WHelpType, so the order here must follow that enumeration: a new type needs
// its command at the same position. HELP_CONTENTS and HELP_INDEX have the same value, so tests on
// the command treat them alike.
const UINT kHelpCommands[] = {HELP_HELPONHELP,  HELP_CONTENTS, HELP_INDEX,        HELP_KEY,
                              HELP_PARTIALKEY,  HELP_CONTEXT,  HELP_CONTEXTPOPUP, HELP_COMMAND,
                              HELP_QUIT,        HELP_FINDER,   HELP_WM_HELP,      HELP_CONTEXTMENU,
                              HELP_SETCONTENTS, HELP_SETINDEX};
const int kHelpCommandCount = sizeof(kHelpCommands) / sizeof(kHelpCommands[0]);

}  // namespace

WString WApplication::GetHelpFile() const { return WString(_helpFile, true); }

WBool WApplication::SetHelpFile(const WString& helpFile) {
  _helpFile.Create(helpFile, true);
  return true;
}

bool WApplication::InvokeHelp(WWindow* window, WHelpType type, unsigned long data,
                              const char* helpFile, WWindowHandle target) {
  W_TRACE_SCOPE(
      "bool WApplication::InvokeHelp(WWindow*, WHelpType, unsigned long, const char*, "
      "WWindowHandle)");
  if (!window) return false;
  // Declared outside the block below because helpFile may point into its text until WinHelpA has
  // been called.
  WString applicationFile;
  // A file named by the caller wins. Otherwise the global application's help file is used, and
  // without either no help is started.
  if (!helpFile || !*helpFile) {
    WApplication* application = GetApplicationObject();
    if (application) applicationFile = application->GetHelpFile();
    if (applicationFile.GetEmpty()) return false;
    helpFile = applicationFile.GetAnsiText();
  }
  // The range is checked before the table is read, since the type is used as an index without
  // further tests.
  if (type < 0 || type >= kHelpCommandCount) return false;
  UINT command = kHelpCommands[type];

  // These two commands take an array that maps controls to help topics, so the caller's data is
  // not used and the array is built from the form.
  if (command == HELP_CONTEXTMENU || command == HELP_WM_HELP) {
    // The class is tested before the cast, because only a form has the control list that is read
    // next.
    if (!window->IsDerivedFrom(WForm::ClassID())) return false;
    WForm* form = static_cast<WForm*>(window);
    // {control id, help id} pairs of the form's controls, ended by {0, 0}.
    WInt count = form->GetControlCount();
    if (count < 0) count = 0;
    // One pair more than the controls leaves room for the end mark. Three controls need 4 pairs,
    // which is 8 values or 32 bytes.
    Block list((count + 1) * 2 * sizeof(DWORD));
    if (!list.Data()) return false;
    DWORD* pairs = reinterpret_cast<DWORD*>(list.Data());
    // Counts the stored pairs apart from the loop index, so a missing control leaves no gap. With
    // controls 0 and 2 present and 1 missing, used ends at 2 and the end mark goes into the third
    // pair.
    WInt used = 0;
    for (WInt i = 0; i < count; ++i) {
      WControl* control = form->GetControl(i);
      if (!control) continue;
      pairs[2 * used] = control->GetWindowID();
      pairs[2 * used + 1] = control->GetHelpID();
      ++used;
    }
    pairs[2 * used] = 0;
    pairs[2 * used + 1] = 0;
    // The target is honoured only in this branch, where help may concern one control of the form.
    // The other commands go to the window itself.
    HWND to = target ? target : window->GetHandle();
    return ::WinHelpA(to, helpFile, command, reinterpret_cast<ULONG_PTR>(pairs)) != FALSE;
  }
  // These commands take no argument, so a value left over from the caller is dropped.
  // HELP_CONTENTS is covered through the value it shares with HELP_INDEX.
  if (command == HELP_QUIT || command == HELP_INDEX || command == HELP_HELPONHELP ||
      command == HELP_FORCEFILE)
    data = 0;
  return ::WinHelpA(window->GetHandle(), helpFile, command, data) != FALSE;
}

bool WApplication::InvokeHelp(WWindow* window, WHelpType type, const char* key,
                              const char* helpFile) {
  return InvokeHelp(window, type, static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(key)),
                    helpFile, nullptr);
}

// ---- the clipboard ---------------------------------------------------------------------------

namespace {

struct ClipboardName {
  const char* name;
  int format;
};

// Maps names to the predefined formats. The comparison is exact, case included, and a name not
// found here is registered with the system, so a misspelt entry yields a new private format and
// not an error.
const ClipboardName kClipboardNames[] = {
    {"VEXMOL_CLIPBOARD_TEXT", CF_TEXT},
    {"VEXMOL_CLIPBOARD_DIF", CF_DIF},
    {"VEXMOL_CLIPBOARD_BITMAP", CF_BITMAP},
    {"VEXMOL_CLIPBOARD_DI_BITMAP", CF_DIB},
    {"VEXMOL_CLIPBOARD_DSP_BITMAP", CF_DSPBITMAP},
    {"VEXMOL_CLIPBOARD_OEM_TEXT", CF_OEMTEXT},
    {"VEXMOL_CLIPBOARD_UNICODE_TEXT", CF_UNICODETEXT},
    {"VEXMOL_CLIPBOARD_TIFF", CF_TIFF},
    {"VEXMOL_CLIPBOARD_WAVE", CF_WAVE},
    {"VEXMOL_CLIPBOARD_SYLK", CF_SYLK},
    {"VEXMOL_CLIPBOARD_RIFF", CF_RIFF},
    {"VEXMOL_CLIPBOARD_PEN_DATA", CF_PENDATA},
    {"VEXMOL_CLIPBOARD_PALETTE", CF_PALETTE},
    {"VEXMOL_CLIPBOARD_OWNER_DISPLAY", CF_OWNERDISPLAY},
    {"VEXMOL_CLIPBOARD_META_FILE", CF_METAFILEPICT},
    {"VEXMOL_CLIPBOARD_LOCALE", CF_LOCALE},
    {"VEXMOL_CLIPBOARD_HDROP", CF_HDROP},
    {"VEXMOL_CLIPBOARD_DSP_TEXT", CF_DSPTEXT},
    {"VEXMOL_CLIPBOARD_DSP_META_FILE", CF_DSPMETAFILEPICT},
    {"VEXMOL_CLIPBOARD_EN_META_FILE", CF_ENHMETAFILE},
    {"VEXMOL_CLIPBOARD_DSP_EN_META_FILE", CF_DSPENHMETAFILE},
};

// Opens the clipboard for the window; the destructor closes it.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) : _open(::OpenClipboard(owner) != FALSE) {}
  // Closes only what this object opened. Until then other programs cannot open the clipboard, so
  // an instance should live no longer than the transfer needs.
  ~OpenedClipboard() {
    if (_open) ::CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool IsOpen() const { return _open; }

 private:
  bool _open;
};

// Copies the format's memory into the buffer, bounded by the memory's size and followed by
// two zero bytes (so any text in it ends); false when there is no such memory.
bool CopyClipboardMemory(HWND owner, int format, WBuffer& copy, WULong* size) {
  // Tested before opening, so a missing format does not take the clipboard from other programs.
  if (format <= 0 || !::IsClipboardFormatAvailable(static_cast<UINT>(format))) return false;
  OpenedClipboard clipboard(owner);
  if (!clipboard.IsOpen()) return false;
  // The handle belongs to the clipboard: it is not freed here, and its contents must be copied
  // before the clipboard is closed. That is why the copy is finished within this function.
  HANDLE memory = ::GetClipboardData(static_cast<UINT>(format));
  if (!memory) return false;
  // This is the size of the allocated block, which can exceed what was asked for when it was made.
  // The copy may therefore end in bytes that are not part of the data.
  SIZE_T bytes = ::GlobalSize(memory);
  const void* data = ::GlobalLock(memory);
  if (!data) return false;
  // From here a failure is only noted and not returned, so that the unlocking at the end is always
  // reached.
  bool copied = false;
  // The limit keeps the sum with the two extra bytes inside 32 bits: 0xFFFFFFF0 + 2 is 0xFFFFFFF2,
  // whereas a size near the top would wrap to a tiny buffer.
  if (bytes <= 0xFFFFFFF0UL && copy.ReallocateRef(static_cast<WULong>(bytes) + 2)) {
    WUChar* target = copy.Lock(static_cast<WULong>(bytes) + 2);
    if (target) {
      ::memcpy(target, data, bytes);
      // Two zeros end wide text as well as byte text. They are not counted in the size reported to
      // the caller.
      target[bytes] = 0;
      target[bytes + 1] = 0;
      copied = true;
    }
    copy.Unlock();
  }
  ::GlobalUnlock(memory);
  if (copied && size) *size = static_cast<WULong>(bytes);
  return copied;
}

}  // namespace

// Returns 0 for a null name or a failed registration. The copying and setting functions refuse
// formats of 0 or less, so the result can be passed on without a test. The system gives the same
// number for a registered name in every process of the session, which lets programs exchange
// private formats.
int WApplication::ClipboardFormatFromName(const char* name) {
  W_TRACE_SCOPE("int WApplication::ClipboardFormatFromName(const char*)");
  if (!name) return 0;
  for (const ClipboardName& entry : kClipboardNames)
    if (::strcmp(entry.name, name) == 0) return entry.format;
  return static_cast<int>(::RegisterClipboardFormatA(name));
}

// The owner's window, or the application's hidden owner window, made on first need.
static HWND ClipboardOwner(WWindow* owner, WWindow& applicationOwner) {
  // An owner counts only once it has a window. A real window matters because emptying a clipboard
  // that was opened without one leaves it with no owner, and setting data then fails.
  if (owner && owner->GetHandle()) return owner->GetHandle();
  // The window is kept in the application object and reused by later calls. It is created without
  // WS_VISIBLE, so it does not appear on the screen.
  if (!applicationOwner.GetHandle()) {
    WRect rectangle;
    rectangle.x = 0;
    rectangle.y = 1;
    rectangle.width = 0;
    rectangle.height = 1;
    applicationOwner.Create(nullptr, rectangle, nullptr, WS_OVERLAPPEDWINDOW, 0);
  }
  return applicationOwner.GetHandle();
}

// Opens, empties and closes in one call, which makes the given window the clipboard owner. The
// setting functions do not empty, so call this first when older formats should not remain beside
// the new data.
WBool WApplication::EmptyClipboard(WWindow* owner) {
  W_TRACE_SCOPE("WBool WApplication::EmptyClipboard(WWindow*)");
  OpenedClipboard clipboard(ClipboardOwner(owner, _ownerWindow));
  if (!clipboard.IsOpen()) return false;
  return ::EmptyClipboard() != FALSE;
}

void* WApplication::GetClipboardData(int format, WWindow* owner) {
  W_TRACE_SCOPE("void* WApplication::GetClipboardData(int, WWindow*)");
  if (!CopyClipboardMemory(ClipboardOwner(owner, _ownerWindow), format, _clipboardData, nullptr))
    return nullptr;
  // The pointer leads into the application's own buffer: the caller must not free it, and the next
  // GetClipboardData call on this object reuses the buffer. Copy the data if it is needed longer.
  return const_cast<WUChar*>(_clipboardData.GetBuffer());
}

void* WApplication::GetClipboardData(const char* name, WWindow* owner) {
  return GetClipboardData(ClipboardFormatFromName(name), owner);
}

WBool WApplication::SetClipboardData(void* data, int size, int format, WWindow* owner) {
  W_TRACE_SCOPE("WBool WApplication::SetClipboardData(void*, int, int, WWindow*)");
  // A size of 0 is allowed because it selects the handle form below. A positive size needs data to
  // copy from.
  if (size < 0 || format <= 0 || (size > 0 && !data)) return false;
  OpenedClipboard clipboard(ClipboardOwner(owner, _ownerWindow));
  if (!clipboard.IsOpen()) return false;
  // With size 0 the data is not memory to copy but a ready handle, such as a bitmap, and it goes
  // to the clipboard unchanged. On success the system owns that handle.
  if (size == 0) return ::SetClipboardData(static_cast<UINT>(format), data) != nullptr;
  // The clipboard requires movable global memory, so the caller's bytes are copied into such a
  // block and the caller keeps its own.
  HGLOBAL memory = ::GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, static_cast<SIZE_T>(size));
  if (!memory) return false;
  void* target = ::GlobalLock(memory);
  if (!target) {
    ::GlobalFree(memory);
    return false;
  }
  ::memcpy(target, data, static_cast<size_t>(size));
  ::GlobalUnlock(memory);
  if (!::SetClipboardData(static_cast<UINT>(format), memory)) {
    // Not taken: the memory is still ours.
    ::GlobalFree(memory);
    return false;
  }
  // The system owns the memory from here on, so it must be neither freed nor written to.
  return true;
}

WBool WApplication::SetClipboardData(void* data, int size, const char* name, WWindow* owner) {
  return SetClipboardData(data, size, ClipboardFormatFromName(name), owner);
}

WBool WApplication::SetClipboardText(const WString& text, WWindow* owner) {
  W_TRACE_SCOPE("WBool WApplication::SetClipboardText(const WString&, WWindow*)");
  const char* ansi = text.GetAnsiText();
  size_t length = ::strlen(ansi);
  // The terminator is sent too, so length + 1 has to fit an int. The text "abc" is passed as 4
  // bytes, and an empty text still sends 1 and so never takes the size 0 path.
  if (length >= 0x7FFFFFFF) return false;
  return SetClipboardData(const_cast<char*>(ansi), static_cast<int>(length + 1), CF_TEXT, owner);
}

WString WApplication::GetClipboardText(WWindow* owner) {
  W_TRACE_SCOPE("WString WApplication::GetClipboardText(WWindow*)");
  // A local buffer is used, so reading text leaves a pointer returned earlier by GetClipboardData
  // valid.
  WBuffer copy;
  if (!CopyClipboardMemory(ClipboardOwner(owner, _ownerWindow), CF_TEXT, copy, nullptr))
    return WString::GetNullString();
  // The text ends at its first zero byte, and the zeros appended by the copy guarantee one. The
  // null string above means that no text was available, as opposed to an empty text.
  return WString(reinterpret_cast<const char*>(copy.GetBuffer()));
}

WBool WApplication::SetClipboardBitmap(const WBitmap& bitmap, WWindow* owner) {
  W_TRACE_SCOPE("WBool WApplication::SetClipboardBitmap(const WBitmap&, WWindow*)");
  if (!bitmap.GetHandle()) return false;
  // The clipboard owns what it is given; the value keeps (and may delete) its own bitmap.
  HBITMAP copy = static_cast<HBITMAP>(::CopyImage(bitmap.GetHandle(), IMAGE_BITMAP, 0, 0, 0));
  if (!copy) return false;
  // Size 0 sends the bitmap handle itself. Only when the clipboard refuses it does the copy still
  // belong to this method and have to be deleted.
  if (SetClipboardData(copy, 0, CF_BITMAP, owner)) return true;
  ::DeleteObject(copy);
  return false;
}

WBitmap WApplication::GetClipboardBitmap(WWindow* owner) {
  W_TRACE_SCOPE("WBitmap WApplication::GetClipboardBitmap(WWindow*)");
  HBITMAP handle = nullptr;
  // The test comes first so that, without a bitmap, the clipboard is not opened and no hidden
  // owner window is created.
  if (::IsClipboardFormatAvailable(CF_BITMAP)) {
    OpenedClipboard clipboard(ClipboardOwner(owner, _ownerWindow));
    if (clipboard.IsOpen()) handle = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
  }
  if (!handle) return WBitmap();
  return WBitmap(handle, false);
}

// ---- shell file operations -------------------------------------------------------------------

namespace {

// Shared by copy, move, rename and delete; a null destination marks the delete case. Success and
// abortion are reported apart, so a caller that needs the whole operation done should look at
// both. When a path list cannot be allocated, aborted is left untouched and should be set
// beforehand.
WBool ShellFileOperation(UINT operation, const WFilePath& from, const WFilePath* to, WWindow* owner,
                         unsigned long flags, const char* progressTitle, bool* aborted) {
  ShellPathList source(from);
  if (!source.Text()) return false;
  // Built even without a destination, from an empty string, so that the object lives until the
  // shell call has returned. The request then gets a null pointer and not this empty list.
  ShellPathList destination(to ? static_cast<const WString&>(*to) : WString::GetEmptyString());
  if (to && !destination.Text()) return false;
  SHFILEOPSTRUCTA request = {};
  request.hwnd = HandleOf(owner);
  request.wFunc = operation;
  request.pFrom = source.Text();
  request.pTo = to ? destination.Text() : nullptr;
  // The shell's field is 16 bits wide, so higher bits of the caller's flags are lost. The flags
  // also decide whether the shell asks questions or shows progress.
  request.fFlags = static_cast<FILEOP_FLAGS>(flags);
  request.hNameMappings = nullptr;
  // The shell shows this title only when the flags include FOF_SIMPLEPROGRESS.
  request.lpszProgressTitle = progressTitle;
  int result = ::SHFileOperationA(&request);
  if (aborted) *aborted = request.fAnyOperationsAborted != FALSE;
  return result == 0;
}

}  // namespace

WBool WApplication::CopyFileA(const WFilePath& from, const WFilePath& to, WWindow* owner,
                              unsigned long flags, const char* progressTitle, bool* aborted) {
  W_TRACE_SCOPE(
      "WBool WApplication::CopyFileA(const WFilePath&, const WFilePath&, WWindow*, unsigned long, "
      "const char*, bool*)");
  return ShellFileOperation(FO_COPY, from, &to, owner, flags, progressTitle, aborted);
}

WBool WApplication::MoveFileA(const WFilePath& from, const WFilePath& to, WWindow* owner,
                              unsigned long flags, const char* progressTitle, bool* aborted) {
  W_TRACE_SCOPE(
      "WBool WApplication::MoveFileA(const WFilePath&, const WFilePath&, WWindow*, unsigned long, "
      "const char*, bool*)");
  return ShellFileOperation(FO_MOVE, from, &to, owner, flags, progressTitle, aborted);
}

WBool WApplication::RenameFile(const WFilePath& from, const WFilePath& to, WWindow* owner,
                               unsigned long flags, const char* progressTitle, bool* aborted) {
  W_TRACE_SCOPE(
      "WBool WApplication::RenameFile(const WFilePath&, const WFilePath&, WWindow*, unsigned long, "
      "const char*, bool*)");
  return ShellFileOperation(FO_RENAME, from, &to, owner, flags, progressTitle, aborted);
}

// The files go to the recycle bin only if the flags include FOF_ALLOWUNDO; otherwise they are
// removed for good.
WBool WApplication::DeleteFileA(const WFilePath& from, WWindow* owner, unsigned long flags,
                                const char* progressTitle, bool* aborted) {
  W_TRACE_SCOPE(
      "WBool WApplication::DeleteFileA(const WFilePath&, WWindow*, unsigned long, const char*, "
      "bool*)");
  return ShellFileOperation(FO_DELETE, from, nullptr, owner, flags, progressTitle, aborted);
}

WBool WApplication::FindExecutableA(const WFilePath& file, WString& executable) {
  W_TRACE_SCOPE("WBool WApplication::FindExecutableA(const WFilePath&, WString&)");
  WString name = file.GetFileParts(4 | 8);
  WString directory = file.GetFileParts(1 | 2);
  char found[MAX_PATH + 1];
  // Emptied first, so that a failed search leaves an empty text. The caller's executable string is
  // replaced in both cases, and the return value tells them apart.
  found[0] = '\0';
  HINSTANCE result = ::FindExecutableA(
      name.GetAnsiText(), directory.GetEmpty() ? nullptr : directory.GetAnsiText(), found);
  found[MAX_PATH] = '\0';
  executable.Create(WString(found), true);
  // The shell returns a number disguised as a handle: values up to 32 are error codes and larger
  // ones mean success.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

WBool WApplication::Execute(const WFilePath& file, const WString& operation,
                            const WString& parameters, int show, WWindow* owner) {
  W_TRACE_SCOPE(
      "WBool WApplication::Execute(const WFilePath&, const WString&, const WString&, int, "
      "WWindow*)");
  static const int kShowCommands[] = {SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_SHOWMINIMIZED,
                                      SW_SHOWMAXIMIZED};
  // show is a position in the table and not a system constant: 3 selects SW_SHOWMINIMIZED, and a
  // value outside 0 to 4 gives SW_SHOWNORMAL.
  int command = show >= 0 && show < 5 ? kShowCommands[show] : SW_SHOWNORMAL;
  WString name = file.GetFileParts(4 | 8);
  WString directory = file.GetFileParts(1 | 2);
  // Empty texts become null pointers, which the shell reads as not given: a null operation selects
  // the default action for the file type. The file's own directory becomes the working directory
  // of the started program.
  HINSTANCE result = ::ShellExecuteA(
      HandleOf(owner), operation.GetEmpty() ? nullptr : operation.GetAnsiText(), name.GetAnsiText(),
      parameters.GetEmpty() ? nullptr : parameters.GetAnsiText(),
      directory.GetEmpty() ? nullptr : directory.GetAnsiText(), command);
  // True means the launch was accepted. The method neither waits for the program nor returns a
  // handle to it.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

WIcon WApplication::ExtractIconA(const WFilePath& file, bool associated, unsigned index) {
  W_TRACE_SCOPE("WIcon WApplication::ExtractIconA(const WFilePath&, bool, unsigned)");
  HINSTANCE instance = GetExecutableModule()->GetHandle();
  if (!instance) instance = ::GetModuleHandleA(nullptr);
  HICON icon = nullptr;
  if (associated) {
    // The shell writes the path of the icon's file back into the buffer.
    char path[MAX_PATH + 1];
    ::lstrcpynA(path, file.GetAnsiText(), sizeof(path));
    // The call may replace the index as well as the path, so both are passed as local copies and
    // the caller's values stay as they were.
    WORD iconIndex = static_cast<WORD>(index);
    // The caller's error code is set aside because the code is cleared to detect a failure of this
    // one call. It is put back afterwards, so the method leaves no trace in it.
    DWORD callerError = ::GetLastError();
    ::SetLastError(0);
    icon = ::ExtractAssociatedIconA(instance, path, &iconIndex);
    // An error discards the icon even if a handle came back, and the result is then built from a
    // null handle.
    if (::GetLastError() != 0) icon = nullptr;
    ::SetLastError(callerError);
  } else {
    icon = ::ExtractIconA(instance, file.GetAnsiText(), index);
    // 1: the file is neither an executable nor an icon file.
    if (icon == reinterpret_cast<HICON>(1)) icon = nullptr;
  }
  return WIcon(icon, false);
}

WExecutableFileType WApplication::GetExecutableType(const WFilePath& file) {
  W_TRACE_SCOPE("WExecutableFileType WApplication::GetExecutableType(const WFilePath&)");
  SHFILEINFOA info = {};
  // With this flag the answer is the return value and info is not filled. The low word holds the
  // file's signature and the high word a version, and 0 means that the file is not executable.
  DWORD_PTR type = ::SHGetFileInfoA(file.GetAnsiText(), 0, &info, sizeof(info), SHGFI_EXETYPE);
  WUShort high = HIWORD(type);
  WUShort low = LOWORD(type);
  const WUShort kMZ = 0x5A4D, kPE = 0x4550, kNE = 0x454E;
  // Both words are needed, since one signature can have two meanings: PE with a high word of 0 is
  // a console program, while PE with 0x400 is a Windows program. Combinations not listed count as
  // not executable.
  if (high == 0 && low == kMZ) return WEFTMSDOS;
  if (high == 0 && low == kPE) return WEFTConsole;
  if ((high == 0x300 || high == 0x350 || high == 0x400) && (low == kNE || low == kPE))
    return WEFTWindows;
  return WEFTNotExecutable;
}

namespace {

// With useAttributes the shell works from the name and the given attributes alone, so the file
// need not exist. Without it the attributes are ignored and the file itself is examined.
WString ShellFileText(const WFilePath& file, bool useAttributes, unsigned long attributes,
                      UINT what) {
  SHFILEINFOA info = {};
  UINT flags = what | (useAttributes ? SHGFI_USEFILEATTRIBUTES : 0);
  if (!::SHGetFileInfoA(file.GetAnsiText(), useAttributes ? attributes : 0, &info, sizeof(info),
                        flags))
    return WString::GetEmptyString();
  const char* text = what == SHGFI_TYPENAME ? info.szTypeName : info.szDisplayName;
  size_t room = what == SHGFI_TYPENAME ? sizeof(info.szTypeName) : sizeof(info.szDisplayName);
  // The scan stops at the end of the chosen array, so the text is bounded even when it fills the
  // array without a terminator.
  size_t length = 0;
  while (length < room && text[length]) ++length;
  return WString(text, static_cast<WULong>(length));
}

}  // namespace

WString WApplication::GetFileType(const WFilePath& file, bool useAttributes,
                                  unsigned long attributes) {
  W_TRACE_SCOPE("WString WApplication::GetFileType(const WFilePath&, bool, unsigned long)");
  return ShellFileText(file, useAttributes, attributes, SHGFI_TYPENAME);
}

WString WApplication::GetFileDisplayName(const WFilePath& file, bool useAttributes,
                                         unsigned long attributes) {
  W_TRACE_SCOPE("WString WApplication::GetFileDisplayName(const WFilePath&, bool, unsigned long)");
  return ShellFileText(file, useAttributes, attributes, SHGFI_DISPLAYNAME);
}

// A failure returns INVALID_FILE_ATTRIBUTES, which has every bit set. Compare with that value
// before testing single bits, or a missing file seems to have each attribute.
WULong WApplication::GetFileAttributesA(const WFilePath& file) {
  return ::GetFileAttributesA(file.GetAnsiText());
}

void WApplication::AddToRecentDocumentList(const WFilePath& file) {
  W_TRACE_SCOPE("void WApplication::AddToRecentDocumentList(const WFilePath&)");
  ::SHAddToRecentDocs(SHARD_PATHA, file.GetAnsiText());
}

// A null path in place of a file clears the user's whole list, including documents added by other
// programs.
void WApplication::ClearRecentDocumentList() {
  W_TRACE_SCOPE("void WApplication::ClearRecentDocumentList()");
  ::SHAddToRecentDocs(SHARD_PATHA, nullptr);
}

// ---- shutdown --------------------------------------------------------------------------------

WBool WApplication::InitiateSystemShutdownA(char* message, long timeout, bool forceAppsClosed,
                                            bool reboot, char* machine) {
  W_TRACE_SCOPE("WBool WApplication::InitiateSystemShutdownA(char*, long, bool, bool, char*)");
  // A null machine means the local one, and the timeout is in seconds. The process must already
  // hold the shutdown privilege, as it is not enabled here; without it the call returns false.
  return ::InitiateSystemShutdownA(machine, message, static_cast<DWORD>(timeout),
                                   forceAppsClosed ? TRUE : FALSE, reboot ? TRUE : FALSE) != FALSE;
}

// Works only while the timeout given to InitiateSystemShutdownA is still running, and needs the
// same kind of privilege on the machine named.
WBool WApplication::AbortSystemShutdownA(char* machine) {
  W_TRACE_SCOPE("WBool WApplication::AbortSystemShutdownA(char*)");
  return ::AbortSystemShutdownA(machine) != FALSE;
}

// ---- operating-system warning ----------------------------------------------------------------

void WApplication::MultiOSWarning(WOSType type, char* text) {
  W_TRACE_SCOPE("void WApplication::MultiOSWarning(WOSType, char*)");
  // Indexed by the WOSType value, so the order must match that type: 1 selects "Windows NT". A
  // value outside 0 to 3 adds no name to the caption.
  static const char* const kSystems[] = {"16-bit Windows", "Windows NT", "Windows 95", "Win32s"};
  WString caption("This functionality not implemented under ");
  if (type >= 0 && type <= 3) caption.Concat(kSystems[type]);
  WString body(text ? text : "");
  body.Concat(" ... Continue?");
  WMessageBoxReturn answer = WMessageBox::DoMessage(nullptr, MB_YESNO | MB_TASKMODAL,
                                                    body.GetAnsiText(), caption.GetAnsiText());
  // Ends the process at once: Uninitialize is not run, so neither the end event nor the pending
  // deletions take place. With any other answer the method returns and the caller carries on.
  if (answer == WMBRNo) ::ExitProcess(0xC000013AUL);
}
