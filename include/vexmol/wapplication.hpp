// Application objects, the client entry protocol, the library's module objects and the
// operating-system type.
#pragma once
#include "wbuffer.hpp"
#include "wevent.hpp"
#include "wmodule.hpp"
#include "wstring.hpp"
#include "wwindow.hpp"

// The operating-system family (0 stands for 16-bit Windows in texts only).
enum WOSType : WLong { WOSWindows16 = 0, WOSWindowsNT = 1, WOSWindows95 = 2, WOSWin32s = 3 };

struct WOSVersionInfo {
  WOSType osType;
  WULong majorVersion;
  WULong minorVersion;
  WULong buildNumber;
  char servicePack[128];
};

// ---- types of the application services ------------------------------------------------------

// A date and time with the layout of the system's time record (not an object: no identity).
class VXM_API WTime {
 public:
  WTime();
  WTime(const WTime& other);
  WTime& operator=(const WTime& other);
  ~WTime();

  WUShort year;
  WUShort month;
  WUShort dayOfWeek;
  WUShort day;
  WUShort hour;
  WUShort minute;
  WUShort second;
  WUShort milliseconds;
};

// What InvokeHelp asks of the help system.
enum WHelpType : WLong {
  WHTHelpOnHelp = 0,
  WHTContents = 1,
  WHTIndex = 2,
  WHTKey = 3,
  WHTPartialKey = 4,
  WHTContext = 5,
  WHTContextPopup = 6,
  WHTCommand = 7,
  WHTQuit = 8,
  WHTFinder = 9,
  WHTWMHelp = 10,
  WHTContextMenu = 11,
  WHTSetContents = 12,
  WHTSetIndex = 13
};

// The answer of WApplication::Wait.
enum WWaitReturn : WLong {
  WWROther = -1,
  WWRSignalled = 0,
  WWRFailed = 1,
  WWRAbandoned = 2,
  WWRTimedOut = 3
};

// The answer of WApplication::GetExecutableType.
enum WExecutableFileType : WLong {
  WEFTNotExecutable = 0,
  WEFTWindows = 1,
  WEFTMSDOS = 2,
  WEFTConsole = 3
};

// The sounds of WApplication::Beep (the values of MessageBeep).
enum WBeepSound : WULong {
  WBeepOk = MB_OK,
  WBeepError = MB_ICONHAND,
  WBeepQuestion = MB_ICONQUESTION,
  WBeepWarning = MB_ICONEXCLAMATION,
  WBeepInformation = MB_ICONASTERISK,
  WBeepSimple = 0xFFFFFFFFUL
};

// The bits of WApplication::GetKeyboardState; the mouse bits are the logical buttons.
enum WKeyboardStateBits : WULong {
  WKSLeftButton = 0x01,
  WKSRightButton = 0x02,
  WKSShift = 0x04,
  WKSControl = 0x08,
  WKSMiddleButton = 0x10,
  WKSAlt = 0x20
};

// The show commands of WApplication::Execute.
enum WExecuteShow : int {
  WESHidden = 0,
  WESShown = 1,
  WESNormal = 2,
  WESMinimized = 3,
  WESMaximized = 4
};

class WBitmap;
class WFilePath;

// A window enumeration callback: the window's object of this process (or null), its handle
// and the caller's data; true continues the enumeration.
typedef bool (WObject::*WEnumerateWindowsMember)(WWindow* window, WWindowHandle handle,
                                                 void* userData);

class VXM_API WApplication : public WEventGenerator {
  W_CLASS_IDENTITY(WApplication)
 public:
  WApplication();
  virtual ~WApplication();

  static WApplication* GetApplicationObject();
  static WBool SetApplicationObject(WApplication* application);

  // The module of the client that owns the application object (the executable's until
  // an entry point names another).
  const WModule* GetLocalModule() const;

  // Creates the thread's per-thread record, clears the start-cancel flag and the exit code
  // and raises StartEvent; false when a handler set the start-cancel flag.
  WBool Initialize(unsigned instance, unsigned previousInstance, const char* commandLine,
                   int showCommand);
  // Raises RunEvent on the calling thread, whose handler runs the loop; answers the exit code.
  WLong Run();
  // Raises EndEvent, runs the deferred deletions, frees the thread's per-thread record and
  // answers the exit code.
  WLong Uninitialize();
  // Posts WM_QUIT with the code to the run thread.
  void Quit(WULong exitCode);

  // Deferred deletion of objects that must not be deleted inside their own handlers.
  static WBool RegisterDeleteObject(WObject* object);
  static void ForceDelete();

  static const WModule* GetLibraryModule();
  static const WModule* GetExecutableModule();
  // The operating-system type; with a record, also the version details.
  static WOSType OSType(WOSVersionInfo* info = nullptr);

  static WApplication* _globalObject;
  static WModule _libraryModule;
  static WModule _exeModule;

  // Passed with StartEvent, RunEvent and EndEvent; what a handler leaves in it stays there.
  WEventData eventData;
  // Set by a StartEvent handler to refuse start-up.
  WBool cancelStart;
  // Set by the program's handlers; returned from the entry point.
  WLong exitCode;

 protected:
  mutable WModule _localModule;
  WString _helpFile;
  WULong _runThread;
  WWindow _ownerWindow;

  // ---- application services ----------------------------------------------------------------
 public:
  // Window queries. The object answers are of this process's windows only.
  static WWindowHandle GetDesktopWindowHandle();
  static WWindowHandle GetForegroundWindowHandle();
  static WWindow* GetForegroundWindow();
  static WWindow* GetActiveWindow();
  static WWindow* GetFocusWindow();
  static WBool SetForegroundWindow(WWindow* window);
  static WBool SetActiveWindow(WWindow* window);
  // The record's message, wParam and lParam go to the given window (not the record's).
  static WLong SendMessageA(WWindow* window, const WMessage& message);
  static WBool PostMessageA(WWindow* window, const WMessage& message);

  // Enumerations call the object's member for each window; they answer the system's success.
  static WBool EnumerateTopLevelWindows(WObject* object, WEnumerateWindowsMember callback,
                                        void* userData);
  static WBool EnumerateChildWindows(WObject* object, WEnumerateWindowsMember callback,
                                     void* userData, WWindow* parent);
  // Every top-level window, and the descendants of each for which the callback answered true.
  static WBool EnumerateAllWindows(WObject* object, WEnumerateWindowsMember callback,
                                   void* userData);
  static BOOL CALLBACK EnumerateProc(HWND window, LPARAM parameter);

  // Pixels per dialog unit for the font (the system's dialog base units without a valid font).
  static float GetDialogBaseWidth(const WFont& font);
  static float GetDialogBaseHeight(const WFont& font);

  // The arguments of the process's command line, without the program name.
  static WString GetCommandLineA();
  // The executable's drive and directory, ending with the path separator.
  static WString GetProgramPath();
  static WString GetSystemDirectoryA();
  static WString GetWindowsDirectoryA();
  static WString GetWorkingDirectoryA();
  // The null string when the variable does not exist.
  static WString GetEnvironmentVariableA(const WString& name);
  // A null value removes the variable.
  static WBool SetEnvironmentVariableA(const WString& name, const WString& value);
  static WString GetUserNameA();
  static WString GetComputerNameA();
  // The current time in coordinated universal time.
  static WTime GetSystemTime();

  // Waits for a kernel handle; with infinite true the time-out is not used.
  static WWaitReturn Wait(unsigned long handle, unsigned long milliseconds, bool infinite);

  static bool GetMousePresent();
  static int GetCaptionSize();
  static int GetFrameWidth();
  static int GetFrameHeight();
  static int GetDialogFrameWidth();
  static int GetDialogFrameHeight();
  static int GetVScrollBarWidth();
  static int GetHScrollBarHeight();
  // {0, 0, screen width, screen height}.
  static WRect GetScreenSize();
  static int GetMenuCheckMarkWidth();
  static int GetMenuCheckMarkHeight();
  // WKeyboardStateBits of the keys and buttons held down now.
  static WULong GetKeyboardState();
  static WBool Beep(WBeepSound sound);
  // A resource sound (SND_RESOURCE) comes from the module, or the executable without one.
  static WBool PlaySoundA(const WString& sound, unsigned long flags, const WModule* module);

  // Help: the application object's help file serves calls that name none.
  WString GetHelpFile() const;
  WBool SetHelpFile(const WString& helpFile);
  static bool InvokeHelp(WWindow* window, WHelpType type, unsigned long data,
                         const char* helpFile, WWindowHandle target);
  static bool InvokeHelp(WWindow* window, WHelpType type, const char* key, const char* helpFile);

  // The clipboard, opened for the owner window, or for the application's own hidden window
  // without one.
  // The format of a library format name ("VEXMOL_CLIPBOARD_TEXT" ...), or a registered one.
  static int ClipboardFormatFromName(const char* name);
  WBool EmptyClipboard(WWindow* owner = nullptr);
  // A copy of the format's data, terminated by two zero bytes; it stays valid until the next
  // clipboard read through this application object. Null when there is no such data.
  void* GetClipboardData(int format, WWindow* owner = nullptr);
  void* GetClipboardData(const char* name, WWindow* owner = nullptr);
  // A size above 0 copies the bytes into new clipboard memory; size 0 hands the data itself
  // over as a handle. The clipboard is not emptied first.
  WBool SetClipboardData(void* data, int size, int format, WWindow* owner = nullptr);
  WBool SetClipboardData(void* data, int size, const char* name, WWindow* owner = nullptr);
  WBool SetClipboardText(const WString& text, WWindow* owner = nullptr);
  // The null string when the clipboard has no text.
  WString GetClipboardText(WWindow* owner = nullptr);
  // The clipboard gets its own copy of the bitmap.
  WBool SetClipboardBitmap(const WBitmap& bitmap, WWindow* owner = nullptr);
  // The clipboard's bitmap, not owned by the value; empty when there is none.
  WBitmap GetClipboardBitmap(WWindow* owner = nullptr);

  // Shell file operations (SHFileOperationA with the FOF_ flags); aborted, when given,
  // receives whether the user aborted any part.
  static WBool CopyFileA(const WFilePath& from, const WFilePath& to, WWindow* owner,
                         unsigned long flags, const char* progressTitle, bool* aborted);
  static WBool MoveFileA(const WFilePath& from, const WFilePath& to, WWindow* owner,
                         unsigned long flags, const char* progressTitle, bool* aborted);
  static WBool RenameFile(const WFilePath& from, const WFilePath& to, WWindow* owner,
                          unsigned long flags, const char* progressTitle, bool* aborted);
  static WBool DeleteFileA(const WFilePath& from, WWindow* owner, unsigned long flags,
                           const char* progressTitle, bool* aborted);
  // The program that opens the file.
  static WBool FindExecutableA(const WFilePath& file, WString& executable);
  // ShellExecuteA with the operation, the parameters and a WExecuteShow command.
  static WBool Execute(const WFilePath& file, const WString& operation,
                       const WString& parameters, int show, WWindow* owner);
  // The icon at the index of the file, or with associated true the icon of the program
  // associated with it; the caller destroys the icon's handle.
  static WIcon ExtractIconA(const WFilePath& file, bool associated, unsigned index);
  static WExecutableFileType GetExecutableType(const WFilePath& file);
  static WString GetFileType(const WFilePath& file, bool useAttributes, unsigned long attributes);
  static WString GetFileDisplayName(const WFilePath& file, bool useAttributes,
                                    unsigned long attributes);
  static WULong GetFileAttributesA(const WFilePath& file);
  static void AddToRecentDocumentList(const WFilePath& file);
  static void ClearRecentDocumentList();

  // Shutdown requests, passed to the system calls of the same names.
  static WBool InitiateSystemShutdownA(char* message, long timeout, bool forceAppsClosed,
                                       bool reboot, char* machine);
  static WBool AbortSystemShutdownA(char* machine);

  // A task-modal Yes/No box about a service missing on the operating system; No ends the
  // process with exit code 0xC000013A.
  static void MultiOSWarning(WOSType type, char* text);

 protected:
  // What the last clipboard read copied out.
  WBuffer _clipboardData;
};

class VXM_API WExeApplication : public WApplication {
  W_CLASS_IDENTITY(WExeApplication)
 public:
  WExeApplication();
  virtual ~WExeApplication();

  // Called from the executable's entry: Initialize, Run unless start-up was refused, and
  // always Uninitialize, whose answer it returns.
  WLong EntryPoint(unsigned instance, unsigned previousInstance, const char* commandLine,
                   int showCommand);
};

class VXM_API WDLLApplication : public WApplication {
  W_CLASS_IDENTITY(WDLLApplication)
 public:
  WDLLApplication();
  virtual ~WDLLApplication();

  // Called from the client DLL's entry with its arguments; answers what the entry returns.
  WBool EntryPoint(unsigned instance, unsigned reason, void* reserved);
};

// The record of ProcessAttachEvent and ProcessDetachEvent: its result starts at 1 and
// becomes the DLL entry's answer.
class VXM_API WProcessAttachEventData : public WEventData {
 public:
  WProcessAttachEventData();
  ~WProcessAttachEventData();

  // True when the DLL is loaded or unloaded dynamically (the entry's reserved argument null).
  WBool dynamic;
};
