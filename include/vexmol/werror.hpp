// Error codes and their texts over the thread's last-error value, and the error log file.
#pragma once
#include "wstring.hpp"

// Library codes: the low 16 bits are the entry of the library's string table with the text.
enum : WULong {
  WErrorWindowCreateFailed = 0x20000001UL,
  WErrorWindowAlreadyCreated = 0x20000002UL,
  WErrorUserEventNotPosted = 0x20000003UL,
  WErrorWindowNotCreated = 0x20000004UL,
  WErrorInvalidTargetWindow = 0x20000005UL,
  WErrorDragNotStarted = 0x20000006UL,
  WErrorRegistryQueryFailed = 0x20000007UL,
  WErrorPrintJobNotAborted = 0x20000008UL
};

struct WErrorStruct {
  WULong code = 0;
  WString message;
};

class VXM_API WError {
 public:
  virtual const char* GetClassNameA() const;
  virtual ~WError();

  static void SetLastError(WULong code);
  // The thread's value; when that is 0, the last logged code.
  static WULong GetLastError();
  static void GetLastError(WErrorStruct& out);
  // True when the thread's value is 0 (no error pending).
  static WBool IsError();

  // Opens (creating or emptying) the log file; null only closes the open one.
  static void SetErrorLogFile(const char* path);
  // Writes the thread's pending error to the log and clears it.
  static void UpdateErrorLogFile(const char* file, long line);

  static void GetMessageText(WULong code, WErrorStruct& out);
};
