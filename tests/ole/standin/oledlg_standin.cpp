// A scripted stand-in for the OLE user-interface dialog library, for the message-filter and
// conversion tests only: the system's busy dialog cannot be answered on demand and Wine's
// convert dialog does nothing. It records each call and answers what the test asked for.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "oledlg_standin.hpp"

#include <oledlg.h>
#include <windows.h>

namespace {
LONG calls = 0;
VxBusyRecord last = {};
UINT answer = OLEUI_CANCEL;
VxBusyHook hook = nullptr;
LONG convertCalls = 0;
UINT convertAnswer = OLEUI_CANCEL;
DWORD convertFlags = 0;
CLSID convertClass = {};
CLSID convertSeen = {};
}  // namespace

extern "C" UINT WINAPI VxStandinOleUIBusyA(LPOLEUIBUSYA busy) {
  ++calls;
  if (!busy) return OLEUI_ERR_STRUCTURENULL;
  last.size = busy->cbStruct;
  last.flags = busy->dwFlags;
  last.owner = busy->hWndOwner;
  last.task = busy->hTask;
  last.hasDialogField = busy->lphWndDialog != nullptr;
  last.hasCaption = busy->lpszCaption != nullptr;
  lstrcpynA(last.caption, busy->lpszCaption ? busy->lpszCaption : "", sizeof(last.caption));
  MSG msg;
  last.closePending = PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != 0;
  if (hook) hook();
  return answer;
}

extern "C" LONG WINAPI VxStandinBusyCalls() { return calls; }
extern "C" void WINAPI VxStandinBusyLast(VxBusyRecord* record) {
  if (record) *record = last;
}
extern "C" void WINAPI VxStandinBusyScript(UINT next, VxBusyHook during) {
  answer = next;
  hook = during;
  calls = 0;
  last = VxBusyRecord();
}

// Answers as if the user chose convertClass with the given choice flags.
extern "C" UINT WINAPI VxStandinOleUIConvertA(LPOLEUICONVERTA convert) {
  ++convertCalls;
  if (!convert) return OLEUI_ERR_STRUCTURENULL;
  convertSeen = convert->clsid;
  convert->dwFlags = convertFlags;
  convert->clsidNew = convertClass;
  convert->hMetaPict = nullptr;
  return convertAnswer;
}
extern "C" void WINAPI VxStandinConvertScript(UINT answer, DWORD flags, const CLSID* newClass) {
  convertAnswer = answer;
  convertFlags = flags;
  convertClass = newClass ? *newClass : CLSID();
  convertCalls = 0;
}
extern "C" LONG WINAPI VxStandinConvertCalls(CLSID* seen) {
  if (seen) *seen = convertSeen;
  return convertCalls;
}
