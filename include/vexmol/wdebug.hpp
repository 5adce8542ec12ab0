// Diagnostics: process-wide debug switches, per-thread memory-tracking records, the object
// check, the assertion dialog and the debugger hand-shake.
#pragma once
#include "wdefs.hpp"

class WObject;

// A scope record (no virtual operations): while alive it gives its thread a private
// memory-tracking word. Live records form the thread's debug stack, innermost first.
class VXM_API WDebug {
 public:
  WDebug();
  ~WDebug();
  WDebug(const WDebug&) = delete;
  WDebug& operator=(const WDebug&) = delete;

  // Shows the assertion dialog; a null heading means "Assertion Failure:".
  static void Assert(const char* heading, const char* text, const char* detail,
                     const char* function, const char* file, WULong line);
  static void InternalError(const char* text, const char* function, const char* file,
                            WULong line);
  static void NoDefault(const char* function, const char* file, WULong line);
  // True when the object passes; a failure is reported through Assert. Never dereferences
  // memory it has not checked.
  static WBool ValidateObject(WObject* object, WULong size, const char* function,
                              const char* file, WULong line);
  static WBool BreakIntoDebugger(const char* text, WBool launch);
  static WBool IsDebuggerPresent();
  // The thread's last-error value, which is reset to 0.
  static WULong CheckErrorCode(const char* function, const char* file, WULong line);
  static void Printf(const char* format, ...);

  static WULong GetObjectFlags();
  static WBool SetObjectFlags(WULong flags);
  static WBool GetCheckGDIHandles();
  static WBool SetCheckGDIHandles(WBool on);
  static WBool GetCheckStrings();
  static WBool SetCheckStrings(WBool on);
  // global: the process value; otherwise the thread's innermost record, or the process
  // value when the thread has none.
  static WULong GetMemoryTracking(WBool global);
  static WBool SetMemoryTracking(WULong value, WBool global);

  // Process-wide switches. ObjectFlags: 1 compare the verification word, 2 the object must
  // be writable, 4 readable.
  static WULong MemoryTracking;
  static WULong ObjectFlags;
  static WBool CheckGDIHandles;
  static WBool CheckStrings;

  WDebug* prev;
  WDebug* next;
  WULong memoryTracking;
  WByte checkGDIHandles;
  WByte checkStrings;
};
