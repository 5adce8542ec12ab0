// The find and replace dialog: its record, running the modeless dialog, and the owner's forwarding
// property "HWNDFOR%08x".
#include <cstdio>
#include <cstring>
#include <vexmol/wapplication.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wfinddlg.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>

#include "vxcommdlg.hpp"

// Runs the system's find or replace window beside the program and turns its answers into
// FindReplaceEvent calls. The prompt methods end in Open, which fills the record through PackFR
// and returns as soon as the window exists; the user's choices come later, as messages whose flags
// ProcessOwnerMessage reads. The hook ties the window to its object through lCustData at the start
// and DWLP_USER afterwards. The record and both text buffers belong to the object and must outlive
// the window, because the system works on them in place while it is open.
W_CLASS_IMPLEMENT(WFindReplaceDialog, WCommonDialog)

static_assert(sizeof(FINDREPLACEA) == 40, "FINDREPLACE record of 40 bytes");

// The object can exist without a record when the allocation fails; the methods that use the record
// test for null, so Open then returns false and GetStyle returns 0.
WFindReplaceDialog::WFindReplaceDialog()
    : _record(nullptr),
      _bufferSize(100),
      _findBuffer(nullptr),
      _replaceBuffer(nullptr),
      _findLength(0),
      _replaceLength(0) {
  W_TRACE_SCOPE("WFindReplaceDialog::WFindReplaceDialog()");
  _record = static_cast<FINDREPLACEA*>(WMemory::Allocate(sizeof(FINDREPLACEA), false));
  if (!_record) return;
  ::ZeroMemory(_record, sizeof(FINDREPLACEA));
  _record->lStructSize = sizeof(FINDREPLACEA);
  _record->Flags = FR_ENABLEHOOK;
  _record->lCustData = reinterpret_cast<LPARAM>(this);
  _record->lpfnHook = &WFindReplaceDlgHook;
}

WFindReplaceDialog::~WFindReplaceDialog() {
  W_TRACE_SCOPE("WFindReplaceDialog::~WFindReplaceDialog()");
  // Destroying the window runs OnFRDestroy through the hook; a window that went unseen still leaves
  // its property behind.
  if (_dialog && ::IsWindow(_dialog)) ::DestroyWindow(_dialog);
  if (_dialog) OnFRDestroy(this, nullptr);
  // The record and the buffers are freed only after the window is gone, since an open dialog still
  // reads and writes them.
  if (_record) WMemory::Deallocate(_record, false);
  if (_findBuffer) WMemory::Deallocate(_findBuffer, true);
  if (_replaceBuffer) WMemory::Deallocate(_replaceBuffer, true);
  _record = nullptr;
  _findBuffer = _replaceBuffer = nullptr;
}

WFindReplaceEventData::WFindReplaceEventData()
    : findNext(false),
      down(false),
      matchCase(false),
      wholeWord(false),
      replaceAll(false),
      replace(false) {}

// When a dialog is already open it is brought to the front and replace is not looked at, so an
// open find dialog stays a find dialog. True means that a window is there, not that the user has
// searched for anything.
WBool WFindReplaceDialog::Open(WBool replace) {
  if (_dialog && !::IsWindow(_dialog)) OnDialogDestroy();
  if (_dialog) {
    // On top and active: the dialog manager gives the focus back to the control that had it.
    ::ShowWindow(_dialog, SW_SHOW);
    ::BringWindowToTop(_dialog);
    ::SetForegroundWindow(_dialog);
    return true;
  }
  FINDREPLACEA* record = static_cast<FINDREPLACEA*>(PackFR());
  if (!record) return false;
  return (replace ? ::ReplaceTextA(record) : ::FindTextA(record)) != nullptr;
}

WBool WFindReplaceDialog::PromptForFind() {
  W_TRACE_SCOPE("WBool WFindReplaceDialog::PromptForFind()");
  return Open(false);
}

WBool WFindReplaceDialog::PromptForReplace() {
  W_TRACE_SCOPE("WBool WFindReplaceDialog::PromptForReplace()");
  return Open(true);
}

WBool WFindReplaceDialog::PromptForFind(WWindow* owner, const WChar* title, const WChar* findText) {
  SetOwner(owner);
  SetTitle(title);
  SetFindText(WString(findText));
  return PromptForFind();
}

WBool WFindReplaceDialog::PromptForReplace(WWindow* owner, const WChar* title,
                                           const WChar* findText, const WChar* replaceText) {
  SetOwner(owner);
  SetTitle(title);
  SetFindText(WString(findText));
  SetReplaceText(WString(replaceText));
  return PromptForReplace();
}

WString WFindReplaceDialog::GetFindText() const {
  return _findBuffer ? WString(_findBuffer) : WString();
}

WString WFindReplaceDialog::GetReplaceText() const {
  return _replaceBuffer ? WString(_replaceBuffer) : WString();
}

// Serves both texts, with buffer and length passed by reference so that the caller's fields
// change. The buffer has room for the larger of the text and _bufferSize, plus the closing zero:
// at a size of 100, a text of 5 characters needs 101 bytes and one of 250 needs 251. It grows but
// does not shrink here. A null text is stored as an empty one.
WBool WFindReplaceDialog::SetText(const WString& text, char*& buffer, WUShort& length) {
  const char* ansi = text.GetNull() ? "" : text.GetAnsiText();
  size_t size = strlen(ansi);
  size_t needed = (size > _bufferSize ? size : _bufferSize) + 1;
  // The record holds the buffer length in 16 bits.
  if (needed > 0xFFFF) return false;
  if (!buffer || length < needed) {
    char* grown = static_cast<char*>(WMemory::Allocate(needed, true));
    // The new buffer is obtained before the old one is freed, so a failed allocation leaves the
    // former text and length in place.
    if (!grown) return false;
    if (buffer) WMemory::Deallocate(buffer, true);
    buffer = grown;
    length = static_cast<WUShort>(needed);
  }
  memcpy(buffer, ansi, size + 1);
  return true;
}

WBool WFindReplaceDialog::SetFindText(const WString& text) {
  return SetText(text, _findBuffer, _findLength);
}

WBool WFindReplaceDialog::SetReplaceText(const WString& text) {
  return SetText(text, _replaceBuffer, _replaceLength);
}

WUShort WFindReplaceDialog::GetBufferSize() const { return _bufferSize; }

// Asking for 40 stores 100 and returns false, so false means adjusted, not unchanged. The size
// counts for buffers allocated later; an existing one keeps its length until SetText finds it too
// short.
WBool WFindReplaceDialog::SetBufferSize(WUShort size) {
  if (size < 100) {
    _bufferSize = 100;
    return false;
  }
  _bufferSize = size;
  return true;
}

WFRDStyle WFindReplaceDialog::GetStyle() const { return _record ? _record->Flags : 0; }

// Whatever style is given, PackFR sets FR_ENABLEHOOK and clears FR_DIALOGTERM again before the
// next dialog opens.
WBool WFindReplaceDialog::SetStyle(WFRDStyle style) {
  return VxSetRecordStyle(_record, style, FR_ENABLEHOOK);
}

WBool WFindReplaceDialog::ChangeStyle(WFRDStyle bits, WBool on) {
  return VxChangeRecordStyle(_record, bits, on);
}

// Nothing needs copying back: the dialog writes the texts straight into the two buffers, and the
// flags are read in ProcessOwnerMessage.
WBool WFindReplaceDialog::UnpackFR(WBool ok) { return ok; }

void WFindReplaceDialog::ProcessOwnerMessage(void* record) {
  W_TRACE_SCOPE("void WFindReplaceDialog::ProcessOwnerMessage(void*)");
  // The address tells whose message it is: one that carries another dialog's record is ignored.
  // The closing message, marked by FR_DIALOGTERM, is no search request and raises no event.
  if (!_record || record != _record || (_record->Flags & FR_DIALOGTERM)) return;
  WFindReplaceEventData data;
  DWORD flags = _record->Flags;
  data.findNext = (flags & FR_FINDNEXT) != 0;
  data.down = (flags & FR_DOWN) != 0;
  data.matchCase = (flags & FR_MATCHCASE) != 0;
  data.wholeWord = (flags & FR_WHOLEWORD) != 0;
  data.replaceAll = (flags & FR_REPLACEALL) != 0;
  data.replace = (flags & FR_REPLACE) != 0;
  // The event data lives on the stack, so a handler must copy what it wants to keep. The texts are
  // not part of it; GetFindText and GetReplaceText give them.
  CallEventHandler(FindReplaceEvent, this, &data, nullptr, 0);
}

// Readies the record for each new window and returns null without one. Texts set earlier are kept,
// and a buffer that is still lacking is created empty with _bufferSize bytes.
void* WFindReplaceDialog::PackFR() {
  W_TRACE_SCOPE("void* WFindReplaceDialog::PackFR()");
  if (!_record) return nullptr;
  _record->hwndOwner = PackOwner();
  if (_templateID.GetID()) {
    _record->Flags |= FR_ENABLETEMPLATE;
    _record->hInstance = PackTemplate(&_record->lpTemplateName);
  }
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
  // FR_DIALOGTERM may be left over from the last time the dialog closed. If it stayed,
  // ProcessOwnerMessage would drop every message of the reopened dialog.
  _record->Flags = (_record->Flags & ~static_cast<DWORD>(FR_DIALOGTERM)) | FR_ENABLEHOOK;
  return _record;
}

void WFindReplaceDialog::OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus) {
  W_TRACE_SCOPE("void WFindReplaceDialog::OnDialogInitialize(WWindowHandle, WWindowHandle)");
  WCommonDialog::OnDialogInitialize(dialog, focus, false);
  // An empty title leaves the system's own caption in place.
  if (!_title.GetEmpty()) ::SetWindowTextA(dialog, _title.GetAnsiText());
  SetOwnerProperty(true);
  // The wrapper sees the window's end first; the hook's WM_DESTROY is the way without one.
  if (WModelessDialog* wrapper = GetModelessDialog())
    wrapper->SetEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&WFindReplaceDialog::OnFRDestroy));
}

// The end of one window can arrive here from the wrapper's DestroyEvent, from the hook's
// WM_DESTROY and from the destructor. A null _dialog marks the later arrivals, which do nothing
// and still return true.
WBool WFindReplaceDialog::OnFRDestroy(WObject*, WEventData*) {
  W_TRACE_SCOPE("WBool WFindReplaceDialog::OnFRDestroy(WObject*, WEventData*)");
  if (!_dialog) return true;  // already ended
  SetOwnerProperty(false);
  OnDialogDestroy();
  return true;
}

// Sets or removes the owner's link to the dialog window; a dialog without an owner has none. The
// record's address makes the name unique among open dialogs: a record at 0x00A31F40 gives
// "HWNDFOR00a31f40". Setting and removing must build the same name, so the record may not move in
// between.
void WFindReplaceDialog::SetOwnerProperty(WBool set) {
  if (!_record || !_record->hwndOwner) return;
  char name[24];
  _snprintf(name, sizeof(name), "HWNDFOR%08x",
            static_cast<unsigned>(reinterpret_cast<UINT_PTR>(_record)));
  // _snprintf writes no closing zero when the output fills the buffer, so one is put there in any
  // case.
  name[sizeof(name) - 1] = '\0';
  if (set)
    ::SetPropA(_record->hwndOwner, name, _dialog);
  else
    ::RemovePropA(_record->hwndOwner, name);
}

UINT_PTR CALLBACK WFindReplaceDlgHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The number of a registered message is assigned at run time, so it cannot be a case label; it
  // is fetched once and kept.
  static UINT findReplaceMessage = ::RegisterWindowMessageA("commdlg_FindReplace");
  UINT_PTR answer = 0;
  if (message == WM_INITDIALOG) {
    // With WM_INITDIALOG, lParam is the record given to the system, and its lCustData is the
    // object PackFR stored there.
    FINDREPLACEA* record = reinterpret_cast<FINDREPLACEA*>(lParam);
    if (record) {
      WFindReplaceDialog* object = static_cast<WFindReplaceDialog*>(
          WCommonDialog::HookInitialize(window, record->lCustData));
      if (object) object->OnDialogInitialize(window, reinterpret_cast<HWND>(wParam));
    }
    // A nonzero answer leaves it to the common dialog to show its window.
    answer = 1;
  } else if (message == WM_DESTROY) {
    // The dialog's end: the owner's property goes while the window still exists.
    WFindReplaceDialog* object =
        reinterpret_cast<WFindReplaceDialog*>(::GetWindowLongPtrA(window, DWLP_USER));
    if (object) {
      // This branch returns on its own, so the message is passed on here and not a second time at
      // the end. The object pointer was read before the slot is cleared, which keeps it usable for
      // OnFRDestroy.
      answer = WCommonDialog::HookMessage(window, window, message, wParam, lParam, answer);
      ::SetWindowLongPtrA(window, DWLP_USER, 0);
      object->OnFRDestroy(object, nullptr);
      return answer;
    }
  } else if (message == findReplaceMessage) {
    WFindReplaceDialog* object =
        reinterpret_cast<WFindReplaceDialog*>(::GetWindowLongPtrA(window, DWLP_USER));
    if (object) {
      object->ProcessOwnerMessage(reinterpret_cast<void*>(lParam));
      answer = 1;
    }
  }
  return WCommonDialog::HookMessage(window, window, message, wParam, lParam, answer);
}
