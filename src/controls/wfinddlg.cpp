// The find and replace dialog: its record, running the modeless dialog, and the owner's
// forwarding property "HWNDFOR%08x".
#include <vexmol/wapplication.hpp>
#include <vexmol/wfinddlg.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>

#include <cstdio>

// Runs the system's modeless find dialog on one heap record that lives as long as the object.
// PromptForFind has PackFR fill the record and opens the dialog; the hook gets the record with
// WM_INITDIALOG, finds the object in lCustData and keeps it in the window's DWLP_USER slot until
// WM_DESTROY. Between those two messages _dialog is set and the owner window carries a property
// that leads to the dialog.
W_CLASS_IMPLEMENT(WFindReplaceDialog, WCommonDialog)

static_assert(sizeof(FINDREPLACEA) == 40, "FINDREPLACE record of 40 bytes");

WFindReplaceDialog::WFindReplaceDialog()
    : _record(nullptr),
      _bufferSize(100),
      _findBuffer(nullptr),
      _replaceBuffer(nullptr),
      _findLength(0),
      _replaceLength(0) {
  W_TRACE_SCOPE("WFindReplaceDialog::WFindReplaceDialog()");
  _record = static_cast<FINDREPLACEA*>(WMemory::Allocate(sizeof(FINDREPLACEA), false));
  // Without a record the object still exists, but PackFR returns null and PromptForFind false.
  if (!_record) return;
  ::ZeroMemory(_record, sizeof(FINDREPLACEA));
  _record->lStructSize = sizeof(FINDREPLACEA);
  _record->Flags = FR_ENABLEHOOK;
  _record->lCustData = reinterpret_cast<LPARAM>(this);
  _record->lpfnHook = &WFindReplaceDlgHook;
}

WFindReplaceDialog::~WFindReplaceDialog() {
  W_TRACE_SCOPE("WFindReplaceDialog::~WFindReplaceDialog()");
  // Destroying the window runs OnFRDestroy through the hook; a window that went unseen still
  // leaves its property behind.
  if (_dialog && ::IsWindow(_dialog)) ::DestroyWindow(_dialog);
  if (_dialog) OnFRDestroy(this, nullptr);
  // The dialog works directly in the record and the buffers, so they are freed after its window is
  // gone. The flag repeats the one passed to Allocate: false for the record, true for the text.
  if (_record) WMemory::Deallocate(_record, false);
  if (_findBuffer) WMemory::Deallocate(_findBuffer, true);
  if (_replaceBuffer) WMemory::Deallocate(_replaceBuffer, true);
  _record = nullptr;
  _findBuffer = _replaceBuffer = nullptr;
}

// Returns as soon as the dialog is open. The handle from FindTextA is just tested, since the hook
// has already stored it through OnDialogInitialize.
WBool WFindReplaceDialog::PromptForFind() {
  W_TRACE_SCOPE("WBool WFindReplaceDialog::PromptForFind()");
  // If the window vanished without reaching the hook, the stale handle would block a new dialog,
  // so the state is reset first.
  if (_dialog && !::IsWindow(_dialog)) OnDialogDestroy();
  if (_dialog) {
    ::ShowWindow(_dialog, SW_SHOW);
    return true;
  }
  FINDREPLACEA* record = static_cast<FINDREPLACEA*>(PackFR());
  if (!record) return false;
  return ::FindTextA(record) != nullptr;
}

void* WFindReplaceDialog::PackFR() {
  W_TRACE_SCOPE("void* WFindReplaceDialog::PackFR()");
  if (!_record) return nullptr;
  _record->hwndOwner = _owner ? _owner->GetHandle() : nullptr;
  if (_templateID.GetID()) {
    _record->Flags |= FR_ENABLETEMPLATE;
    _record->lpTemplateName = _templateID.GetID();
    WModuleHandle module = _templateModule.GetHandle();
    // A template without a module of its own is looked up in the executable.
    if (!module) module = WApplication::GetExecutableModule()->GetHandle();
    _record->hInstance = static_cast<HINSTANCE>(module);
  }
  // Buffers are made once and reused, so the previous search text appears again. _findLength keeps
  // the size actually allocated, even if _bufferSize changes later.
  if (!_findBuffer) {
    _findLength = _bufferSize;
    _findBuffer = static_cast<char*>(WMemory::Allocate(_findLength, true));
    if (_findBuffer) _findBuffer[0] = '\0';
  }
  if (!_replaceBuffer) {
    _replaceLength = _bufferSize;
    _replaceBuffer = static_cast<char*>(WMemory::Allocate(_replaceLength, true));
    if (_replaceBuffer) _replaceBuffer[0] = '\0';
  }
  _record->lpstrFindWhat = _findBuffer;
  _record->wFindWhatLen = _findLength;
  _record->lpstrReplaceWith = _replaceBuffer;
  _record->wReplaceWithLen = _replaceLength;
  _record->lpfnHook = &WFindReplaceDlgHook;
  _record->lCustData = reinterpret_cast<LPARAM>(this);
  // The system sets FR_DIALOGTERM when a dialog closes; it must not linger in a record that is
  // used again.
  _record->Flags = (_record->Flags & ~static_cast<DWORD>(FR_DIALOGTERM)) | FR_ENABLEHOOK;
  return _record;
}

void WFindReplaceDialog::OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus) {
  W_TRACE_SCOPE("void WFindReplaceDialog::OnDialogInitialize(WWindowHandle, WWindowHandle)");
  WCommonDialog::OnDialogInitialize(dialog, focus, false);
  if (!_title.GetEmpty()) ::SetWindowTextA(dialog, _title.GetAnsiText());
  SetOwnerProperty(true);
}

WBool WFindReplaceDialog::OnFRDestroy(WObject*, WEventData*) {
  W_TRACE_SCOPE("WBool WFindReplaceDialog::OnFRDestroy(WObject*, WEventData*)");
  SetOwnerProperty(false);
  OnDialogDestroy();
  return true;
}

void WFindReplaceDialog::SetOwnerProperty(WBool set) {
  // The owner is taken from the record, not from _owner, so the property is removed from the
  // window that got it even if SetOwner was called in between.
  if (!_record || !_record->hwndOwner) return;
  // A record at 0x0012F4A0 gives "HWNDFOR0012f4a0", 15 characters and the terminator, which fits.
  char name[24];
  _snprintf(name, sizeof(name), "HWNDFOR%08x",
            static_cast<unsigned>(reinterpret_cast<UINT_PTR>(_record)));
  name[sizeof(name) - 1] = '\0';
  if (set)
    ::SetPropA(_record->hwndOwner, name, _dialog);
  else
    ::RemovePropA(_record->hwndOwner, name);
}

UINT_PTR CALLBACK WFindReplaceDlgHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Zero leaves a message to the dialog's own procedure.
  UINT_PTR answer = 0;
  if (message == WM_INITDIALOG) {
    FINDREPLACEA* record = reinterpret_cast<FINDREPLACEA*>(lParam);
    if (record) {
      WFindReplaceDialog* object = reinterpret_cast<WFindReplaceDialog*>(record->lCustData);
      ::SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(object));
      if (object) object->OnDialogInitialize(window, reinterpret_cast<HWND>(wParam));
    }
    answer = 1;
  } else if (message == WM_DESTROY) {
    // The dialog's end: the owner's property goes while the window still exists.
    WFindReplaceDialog* object =
        reinterpret_cast<WFindReplaceDialog*>(::GetWindowLongPtrA(window, DWLP_USER));
    ::SetWindowLongPtrA(window, DWLP_USER, 0);
    // The window slot is already empty here, so later messages cannot reach the object through it.
    if (object) object->OnFRDestroy(object, nullptr);
  }
  return answer;
}
