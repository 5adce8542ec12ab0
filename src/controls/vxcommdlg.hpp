// The hook procedure shared by the modal common dialogs whose record keeps the object in lCustData:
// WM_INITDIALOG records the object on the dialog and initialises it, and every message goes on as
// MessageHookEvent.
#pragma once
#include <vexmol/wcommdlg.hpp>

template <class Dialog, class Record>
UINT_PTR VxModalDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG && lParam) {
    Dialog* object = static_cast<Dialog*>(
        WCommonDialog::HookInitialize(window, reinterpret_cast<Record*>(lParam)->lCustData));
    if (object) object->OnDialogInitialize(window, reinterpret_cast<HWND>(wParam));
  }
  return WCommonDialog::HookMessage(window, window, message, wParam, lParam, 0);
}
