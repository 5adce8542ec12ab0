// Internal services of the common dialogs.
#pragma once
#include <vexmol/wcommdlg.hpp>

#include "vxinternal.hpp"

// Runs a modal common dialog's system function over its record; the active window, the
// foreground window and the focus are put back when the dialog has ended.
template <class Record>
BOOL VxRunModalDialog(BOOL(WINAPI* function)(Record*), Record* record) {
  VxModalFocus focus;
  BOOL ok = function(record);
  focus.Restore();
  return ok;
}

// The hook procedure shared by the modal common dialogs whose record keeps the object in lCustData:
// WM_INITDIALOG records the object on the dialog and initialises it, and every message goes on as
// MessageHookEvent.
template <class Dialog, class Record>
UINT_PTR VxModalDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG && lParam) {
    Dialog* object = static_cast<Dialog*>(
        WCommonDialog::HookInitialize(window, reinterpret_cast<Record*>(lParam)->lCustData));
    if (object) object->OnDialogInitialize(window, reinterpret_cast<HWND>(wParam));
  }
  return WCommonDialog::HookMessage(window, window, message, wParam, lParam, 0);
}

// The style of a common dialog is its record's Flags. SetStyle keeps the hook flag on, since
// the hook carries the dialog's events; both answer false without a record.
template <class Record, class Style>
WBool VxSetRecordStyle(Record* record, Style style, DWORD hookFlag) {
  if (!record) return false;
  record->Flags = style | hookFlag;
  return true;
}

template <class Record, class Style>
WBool VxChangeRecordStyle(Record* record, Style bits, WBool on) {
  if (!record) return false;
  record->Flags = on ? (record->Flags | bits) : (record->Flags & ~bits);
  return true;
}
