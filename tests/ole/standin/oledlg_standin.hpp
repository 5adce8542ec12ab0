// What the stand-in oledlg.dll of the tests records of a busy-dialog call, and its scripted
// convert dialog.
#pragma once
#include <windows.h>

struct VxBusyRecord {
  DWORD size;
  DWORD flags;
  HWND owner;
  HTASK task;
  BOOL hasDialogField;
  BOOL hasCaption;
  char caption[128];
  BOOL closePending;  // a WM_CLOSE still waited in the queue when the dialog came up
};

typedef void(WINAPI* VxBusyHook)();
typedef LONG(WINAPI* VxStandinBusyCallsFn)();
typedef void(WINAPI* VxStandinBusyLastFn)(VxBusyRecord*);
typedef void(WINAPI* VxStandinBusyScriptFn)(UINT answer, VxBusyHook during);
typedef void(WINAPI* VxStandinConvertScriptFn)(UINT answer, DWORD flags, const CLSID* newClass);
typedef LONG(WINAPI* VxStandinConvertCallsFn)(CLSID* seen);
