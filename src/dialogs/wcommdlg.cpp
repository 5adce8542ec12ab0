// The common dialog base: owner, title and template, the running dialog's window, its wrappers, and
// the steps every hook procedure shares.
#include <vexmol/wapplication.hpp>
#include <vexmol/wcommdlg.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>
#include <vexmol/wwinevent.hpp>

W_CLASS_IMPLEMENT(WCommonDialog, WEventGenerator)

WMessageHookEventData::WMessageHookEventData() : defaultAnswer(0) {}
WMessageHookEventData::~WMessageHookEventData() {}

WCommonDialog::WCommonDialog()
    : _dialog(nullptr),
      _modal(true),
      _dialogWrapper(nullptr),
      _modelessWrapper(nullptr),
      _owner(nullptr),
      _templateID(0),
      _hookFlag(false) {}

WCommonDialog::~WCommonDialog() {
  _dialog = nullptr;
  _owner = nullptr;
  _hookFlag = false;
  _title.Clear();
}

WWindow* WCommonDialog::GetOwner() const { return _owner; }

// Refused while a wrapper exists, because the wrapper was constructed with the present owner.
WBool WCommonDialog::SetOwner(WWindow* owner) {
  if (_dialogWrapper || _modelessWrapper) return false;
  _owner = owner;
  return true;
}

WString WCommonDialog::GetTitle() const { return _title; }

WBool WCommonDialog::SetTitle(const WChar* title) {
  if (title)
    _title.Create(WString(title), true);
  else
    _title.Clear();
  return true;
}

WResourceID WCommonDialog::GetTemplateID() const { return _templateID; }

WBool WCommonDialog::SetTemplateID(WResourceID id) {
  _templateID.Create(id);
  return true;
}

WModule WCommonDialog::GetTemplateModule() const { return _templateModule; }

WBool WCommonDialog::SetTemplateModule(const WModule& module) {
  _templateModule = module;
  return true;
}

HWND WCommonDialog::PackOwner() const { return _owner ? _owner->GetHandle() : nullptr; }

// Gives the template's name through the argument and the module holding it as the answer. Without
// a module of its own, the template is looked for in the executable.
HINSTANCE WCommonDialog::PackTemplate(const char** name) const {
  *name = _templateID.GetID();
  WModuleHandle module = _templateModule.GetHandle();
  if (!module) module = WApplication::GetExecutableModule()->GetHandle();
  return static_cast<HINSTANCE>(module);
}

// The message is posted, not sent, so the dialog is still running when this returns. True means
// only that the message was queued; without a running dialog the answer is false.
WBool WCommonDialog::Abort() const {
  W_TRACE_SCOPE("WBool WCommonDialog::Abort() const");
  if (!_dialog) return false;
  // Every system dialog ends as cancelled on its cancel command; several ignore IDABORT.
  if (_modal) return ::PostMessageA(_dialog, WM_COMMAND, IDCANCEL, 0) != FALSE;
  return ::PostMessageA(_dialog, WM_CLOSE, 0, 0) != FALSE;
}

// Makes the wrapper on first use and returns the same one until the dialog ends. Answers null when
// no dialog is running or when the running one is modeless.
WDialog* WCommonDialog::GetDialog() {
  W_TRACE_SCOPE("WDialog* WCommonDialog::GetDialog()");
  if (_modal && !_dialogWrapper && _dialog) {
    // The owner is read from the window itself, and the stored one is corrected if the two differ.
    WWindow* owner = WWindow::FindWindowA(::GetWindow(_dialog, GW_OWNER));
    if (owner != _owner) _owner = owner;
    WDialog* wrapper = new WDialog(owner);
    // The system's dialog ends itself: the wrapper must not.
    wrapper->RemoveEventHandler(OKEvent);
    wrapper->RemoveEventHandler(CancelEvent);
    wrapper->RemoveEventHandler(CloseEvent);
    wrapper->RemoveEventHandler(CloseEvent);
    wrapper->AttachToWindow(_dialog, false, false);
    _dialogWrapper = wrapper;
  }
  return _dialogWrapper;
}

// The counterpart of GetDialog for modeless dialogs, with the same life: made on demand, released
// in OnDialogDestroy.
WModelessDialog* WCommonDialog::GetModelessDialog() {
  W_TRACE_SCOPE("WModelessDialog* WCommonDialog::GetModelessDialog()");
  if (!_modal && !_modelessWrapper && _dialog) {
    WWindow* owner = WWindow::FindWindowA(::GetWindow(_dialog, GW_OWNER));
    if (owner != _owner) _owner = owner;
    WModelessDialog* wrapper = new WModelessDialog(owner);
    wrapper->RemoveEventHandler(OKEvent);
    wrapper->RemoveEventHandler(CancelEvent);
    wrapper->RemoveEventHandler(CloseEvent);
    wrapper->RemoveEventHandler(CloseEvent);
    wrapper->AttachToWindow(_dialog, true, true);
    _modelessWrapper = wrapper;
  }
  return _modelessWrapper;
}

void WCommonDialog::OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus, WBool modal) {
  W_TRACE_SCOPE("void WCommonDialog::OnDialogInitialize(WWindowHandle, WWindowHandle, WBool)");
  // Set before CreateEvent is raised, so a handler can already use GetDialog or Abort.
  _dialog = dialog;
  WCreateEventData data;
  data.reserved = 0;
  data.dialog = true;
  data.focusWindow = focus;
  CallEventHandler(CreateEvent, this, &data, nullptr, 0);
  ::SetFocus(focus);
  // Looked up once, after CreateEvent, so a MessageHookEvent handler added during that event still
  // counts. One added later in the same run is not noticed, because HookMessage tests only this
  // flag.
  _hookFlag = HasEventHandler(MessageHookEvent);
  _modal = modal;
}

void WCommonDialog::OnModalDialogInitialize(WWindowHandle dialog, WWindowHandle focus) {
  OnDialogInitialize(dialog, focus, true);
  // Comes after CreateEvent, so a title set by a handler of that event is still shown.
  if (!_title.GetEmpty()) ::SetWindowTextA(dialog, _title.GetAnsiText());
}

// Run by the Unpack methods after the system function has returned, whether it succeeded or not. A
// dialog that failed to open therefore also raises DestroyEvent, without a CreateEvent before it.
void WCommonDialog::OnDialogDestroy() {
  W_TRACE_SCOPE("void WCommonDialog::OnDialogDestroy()");
  WEventData data;
  // Raised while the wrappers and _dialog are still in place, so handlers can use them one last
  // time.
  CallEventHandler(DestroyEvent, this, &data, nullptr, 0);
  if (_dialogWrapper) {
    // Detached first, so the wrapper no longer refers to the system's window. It is then handed to
    // the application for deletion instead of being deleted here.
    _dialogWrapper->DetachFromWindow();
    WApplication::RegisterDeleteObject(_dialogWrapper);
    _dialogWrapper = nullptr;
  }
  if (_modelessWrapper) {
    _modelessWrapper->DetachFromWindow();
    WApplication::RegisterDeleteObject(_modelessWrapper);
    _modelessWrapper = nullptr;
  }
  // Back to the constructor's values, which lets the same object be prompted again.
  _dialog = nullptr;
  _hookFlag = false;
  _modal = true;
}

// Only WM_INITDIALOG carries the record. Storing the object's address on the window lets
// HookMessage find it for the messages that follow.
WCommonDialog* WCommonDialog::HookInitialize(HWND window, LPARAM customData) {
  WCommonDialog* object = reinterpret_cast<WCommonDialog*>(customData);
  ::SetWindowLongPtrA(window, DWLP_USER, customData);
  return object;
}

// window is where the object was recorded, while eventWindow is what handlers get to see. They
// differ for Explorer-style file dialogs, whose hook runs on a child of the real dialog.
UINT_PTR WCommonDialog::HookMessage(HWND window, HWND eventWindow, UINT message, WPARAM wParam,
                                    LPARAM lParam, UINT_PTR answer) {
  WCommonDialog* object = reinterpret_cast<WCommonDialog*>(::GetWindowLongPtrA(window, DWLP_USER));
  // Messages such as WM_SETFONT reach a dialog before WM_INITDIALOG, when no object is recorded
  // yet; they get the default answer.
  if (!object || !object->_hookFlag) return answer;
  WMessageHookEventData data;
  data.message = WMessage(eventWindow, message, static_cast<unsigned long>(wParam),
                          static_cast<unsigned long>(lParam));
  data.defaultAnswer = static_cast<WULong>(answer);
  // Starts as the default answer, so a handler that leaves it alone changes nothing. Any other
  // nonzero result is reduced to 1: a result of 5 is returned as 1.
  WLong result = static_cast<WLong>(answer);
  data.result = result;
  if (object->CallEventHandler(MessageHookEvent, object, &data, &result, 0))
    answer = result != 0 ? 1 : 0;
  return answer;
}
