// A scripted stand-in for the OLE user-interface dialog library, for the message-filter tests
// only: the system's busy dialog cannot be answered on demand. It records each OleUIBusyA call
// and answers what the test asked for.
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
