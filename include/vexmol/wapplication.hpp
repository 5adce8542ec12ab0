// Application objects, the client entry protocol, the library's module objects and the
// operating-system type.
#pragma once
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
