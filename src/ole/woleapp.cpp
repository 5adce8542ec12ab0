// Per-thread OLE start-up, the thread's OLE application object and the OLE message filter.
#include <new>
#include <vexmol/wmsgbox.hpp>
#include <vexmol/woleapp.hpp>
#include <vexmol/wolecontainer.hpp>
#include <vexmol/woleembed.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wwindow.hpp>

#include "vxole.hpp"

// ---- the OLE property library, bound by name ---------------------------------------------

namespace {

// Starts and stops OLE for each thread and gives the thread an application object that holds its
// settings and shares a COM message filter. WOleInitialize and WOleUnInitialize count nested calls
// in the per-thread record, and only the first and the last do the work. The filter decides how
// long to wait for a busy server and when to show a dialog; the application object passes settings
// on to it. Font and picture creation goes through a function table that is shared by the process
// and filled when the property library is loaded.
typedef HRESULT(WINAPI* FontFn)(LPFONTDESC, REFIID, void**);
typedef HRESULT(WINAPI* PictureFn)(LPPICTDESC, REFIID, BOOL, void**);
typedef HRESULT(WINAPI* LoadFn)(IStream*, LONG, BOOL, REFIID, void**);

struct OlePro32Table {
  HMODULE module;
  FontFn createFont;
  PictureFn createPicture;
  LoadFn loadPicture;
};
// The table is empty until the first bind, and an entry can stay null if the library lacks that
// export.
OlePro32Table olePro32 = {nullptr, nullptr, nullptr, nullptr};

}  // namespace

// Bound by every thread's first start-up and counted, so that one thread's shut-down does not
// unbind the library under another thread.
static LONG olePro32Binds = 0;

void VxBindOlePro32() {
  // The count rises even when loading fails, so each bind still pairs with one unbind. A later
  // bind tries the library again while the module is null.
  if (olePro32Binds++ > 0 && olePro32.module) return;
  HMODULE module = LoadLibraryA("OLEPRO32.DLL");
  if (!module) return;
  olePro32.module = module;
  olePro32.createFont = reinterpret_cast<FontFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "OleCreateFontIndirect")));
  olePro32.createPicture = reinterpret_cast<PictureFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "OleCreatePictureIndirect")));
  olePro32.loadPicture =
      reinterpret_cast<LoadFn>(reinterpret_cast<void*>(GetProcAddress(module, "OleLoadPicture")));
}

void VxUnbindOlePro32() {
  // With two threads bound, the first unbind takes the count from 2 to 1 and returns; the second
  // reaches 0 and goes on.
  if (olePro32Binds > 0 && --olePro32Binds > 0) return;
  // The entries are cleared before the library is freed, so that the forwarders do not call into
  // unloaded code.
  olePro32.createFont = nullptr;
  olePro32.createPicture = nullptr;
  olePro32.loadPicture = nullptr;
  if (olePro32.module) FreeLibrary(olePro32.module);
  olePro32.module = nullptr;
}

HRESULT VxOleCreateFontIndirect(LPFONTDESC desc, REFIID iid, void** out) {
  // S_FALSE passes a SUCCEEDED test although out was not written, so callers need to compare with
  // S_OK.
  return olePro32.createFont ? olePro32.createFont(desc, iid, out) : S_FALSE;
}

HRESULT VxOleCreatePictureIndirect(LPPICTDESC desc, REFIID iid, BOOL own, void** out) {
  return olePro32.createPicture ? olePro32.createPicture(desc, iid, own, out) : S_FALSE;
}

HRESULT VxOleLoadPicture(IStream* stream, LONG size, BOOL runnable, REFIID iid, void** out) {
  return olePro32.loadPicture ? olePro32.loadPicture(stream, size, runnable, iid, out) : S_FALSE;
}

// ---- the OLE user-interface dialogs, by ordinal --------------------------------------------

UINT VxOleUIBusyA(LPOLEUIBUSYA busy) {
  typedef UINT(WINAPI * BusyFn)(LPOLEUIBUSYA);
  static HMODULE module = nullptr;
  // The module is kept for the life of the process, and a failed load is tried again at the next
  // call.
  if (!module) module = LoadLibraryA("oledlg.dll");
  BusyFn fn = module ? reinterpret_cast<BusyFn>(
                           reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(8))))
                     : nullptr;
  return fn ? fn(busy) : OLEUI_ERR_STANDARDMIN;
}

// ---- WIMessageFilter ---------------------------------------------------------------------

WIMessageFilter::WIMessageFilter()
    : refCount(0),
      applicationWindow(nullptr),
      useBusyDialog(true),
      useNotRespondingDialog(true),
      inDialog(false),
      dialogHandle(nullptr),
      busyTimeout(5000),
      notRespondingTimeout(5000) {}

WIMessageFilter::~WIMessageFilter() {}

// The object answers for itself here and has no owner. Its count starts at 0, so whoever creates
// it has to AddRef it.
HRESULT STDMETHODCALLTYPE WIMessageFilter::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMessageFilter)) {
    *out = static_cast<IMessageFilter*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE WIMessageFilter::AddRef() { return static_cast<ULONG>(++refCount); }

ULONG STDMETHODCALLTYPE WIMessageFilter::Release() {
  LONG left = --refCount;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

DWORD STDMETHODCALLTYPE WIMessageFilter::HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) {
  // Every incoming call is accepted, even while this thread waits for a call of its own.
  return SERVERCALL_ISHANDLED;
}

HWND WIMessageFilter::GetOwnerWindow() const {
  if (!applicationWindow) return nullptr;
  HWND app = applicationWindow->GetHandle();
  HWND active = GetActiveWindow();
  // The active window is preferred so that the dialog appears above an open dialog box of the
  // application, but only if it belongs to the same thread as the application window.
  if (active && app &&
      GetWindowThreadProcessId(active, nullptr) == GetWindowThreadProcessId(app, nullptr))
    return active;
  return app;
}

DWORD STDMETHODCALLTYPE WIMessageFilter::RetryRejectedCall(HTASK callee, DWORD elapsed,
                                                           DWORD rejectType) {
  // COM reads -1 as cancelling the call. A server that rejects outright is given up at once, and
  // so is a busy one when the dialog is switched off.
  if (rejectType != SERVERCALL_RETRYLATER || !useBusyDialog) return static_cast<DWORD>(-1);
  // Values of 100 or more make COM wait that many milliseconds before it retries. With the default
  // of 5000, an elapsed time of 5000 still retries quietly and 5001 brings up the dialog.
  if (elapsed <= busyTimeout) return 500;
  OLEUIBUSYA busy = {};
  busy.cbStruct = sizeof(busy);
  busy.hWndOwner = GetOwnerWindow();
  busy.lpszCaption = title.GetEmpty() ? nullptr : title.GetAnsiText();
  busy.hTask = callee;
  UINT answer = VxOleUIBusyA(&busy);
  dialogHandle = nullptr;
  switch (answer) {
    case OLEUI_BZ_SWITCHTOSELECTED:
      // After switching to the other task the user needs time there, so the next retry waits for
      // the whole timeout. The setter keeps it at 100 or more, and COM would take a smaller value
      // as an immediate retry.
      return busyTimeout;
    case OLEUI_BZ_RETRYSELECTED:
    case OLEUI_BZ_CALLUNBLOCKED:
      // 0 retries at once, since the user asked for it or the server became free.
      return 0;
    default:
      return static_cast<DWORD>(-1);
  }
}

DWORD STDMETHODCALLTYPE WIMessageFilter::MessagePending(HTASK callee, DWORD elapsed, DWORD) {
  static const UINT inputs[] = {WM_LBUTTONDOWN,     WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN,
                                WM_NCLBUTTONDBLCLK, WM_KEYDOWN,       WM_SYSKEYDOWN};
  MSG msg;
  WBool input = false;
  for (UINT m : inputs) {
    // PM_NOREMOVE leaves the input in the queue: it only shows that the user is trying to work
    // with the waiting application.
    if (PeekMessageA(&msg, nullptr, m, m, PM_NOREMOVE | PM_NOYIELD)) {
      input = true;
      break;
    }
  }
  // The time limit alone is not enough; the dialog waits until the user clicks or presses a key.
  // inDialog stops a second dialog when COM calls this method again while the first is open.
  if (elapsed > notRespondingTimeout && input && !inDialog && useNotRespondingDialog) {
    inDialog = true;
    // Close requests that piled up during the wait are thrown away, so they do not close anything
    // once the dialog handles messages.
    while (PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE | PM_NOYIELD)) {
    }
    OLEUIBUSYA busy = {};
    busy.cbStruct = sizeof(busy);
    busy.dwFlags = BZ_NOTRESPONDINGDIALOG;
    busy.hWndOwner = GetOwnerWindow();
    busy.lpszCaption = title.GetEmpty() ? nullptr : title.GetAnsiText();
    busy.hTask = callee;
    // The dialog stores its window here, which lets GetBusyDialogHandle return it while the dialog
    // is open.
    busy.lphWndDialog = &dialogHandle;
    VxOleUIBusyA(&busy);
    inDialog = false;
    dialogHandle = nullptr;
    return PENDINGMSG_WAITNOPROCESS;
  }
  return PENDINGMSG_WAITDEFPROCESS;
}

WBool WIMessageFilter::SetUseServerBusyDialog(WBool on) {
  useBusyDialog = on;
  return true;
}

WBool WIMessageFilter::SetUseNotRespondingDialog(WBool on) {
  useNotRespondingDialog = on;
  return true;
}

WBool WIMessageFilter::SetServerBusyTimeout(WUInt ms) {
  // Values up to 100 become 100, so 50 gives 100 and 250 stays 250. RetryRejectedCall depends on
  // this lower bound when it returns the timeout to COM.
  busyTimeout = ms <= 100 ? 100 : ms;
  return true;
}

WBool WIMessageFilter::SetNotRespondingTimeout(WUInt ms) {
  notRespondingTimeout = ms <= 100 ? 100 : ms;
  return true;
}

WBool WIMessageFilter::SetApplicationWindow(WWindow* window) {
  // Only the pointer is kept, and GetOwnerWindow uses it later, so it must be set to null before
  // the window object goes away.
  applicationWindow = window;
  return true;
}

WBool WIMessageFilter::SetTitle(const WString& t) {
  title = WString(t, true);
  return true;
}

// ---- WOleApplicationObject ---------------------------------------------------------------

struct WOleApplicationObject::ContainerNode {
  // The list begins with a head node whose container is null. Adding and removing therefore always
  // have a node before the one they change.
  ContainerNode* next;
  // The container is not owned: deleting a node leaves it alone.
  WOleContainer* container;
};

W_CLASS_IMPLEMENT(WOleApplicationObject, WObject)

WOleApplicationObject::WOleApplicationObject()
    : _filter(nullptr), _containers(nullptr), _showAutomationErrors(false) {}

// Uninitialize may have run already; it then finds no filter and no list and does nothing.
WOleApplicationObject::~WOleApplicationObject() { Uninitialize(); }

WOleApplicationObject* WOleApplicationObject::GetOleApplicationObject() {
  VexmolPerThreadData* record = WGetPerThreadData();
  return record ? record->oleApplication : nullptr;
}

WBool WOleApplicationObject::Initialize() {
  if (!InitMessageFilter()) return false;
  // An object created beside the thread's own one gets the shared filter but no list, so
  // AddContainer answers false on it.
  if (GetOleApplicationObject()) return true;
  if (!_containers) {
    _containers = new (std::nothrow) ContainerNode{nullptr, nullptr};
    if (!_containers) return false;
  }
  return true;
}

WBool WOleApplicationObject::Uninitialize() {
  FiniMessageFilter();
  while (_containers) {
    ContainerNode* next = _containers->next;
    delete _containers;
    _containers = next;
  }
  return true;
}

WBool WOleApplicationObject::InitMessageFilter() {
  if (_filter) return true;
  WOleApplicationObject* thread = GetOleApplicationObject();
  if (thread && thread != this) {
    _filter = thread->_filter;
    // Sharing works only while the thread's object has a filter of its own.
    if (!_filter) return false;
    _filter->AddRef();
    return true;
  }
  _filter = new (std::nothrow) WIMessageFilter();
  if (!_filter) return false;
  // This reference belongs to the application object. COM takes its own when the filter is
  // registered, so the filter lives until both are released.
  _filter->AddRef();
  CoRegisterMessageFilter(_filter, nullptr);
  _filter->SetTitle(_title);
  return true;
}

void WOleApplicationObject::FiniMessageFilter() {
  if (!_filter) return;
  // The filter stays registered while the thread still has an application object, so a second
  // object that goes away does not switch it off. WOleUnInitialize clears the record first for
  // this reason.
  if (!GetOleApplicationObject()) CoRegisterMessageFilter(nullptr, nullptr);
  _filter->Release();
  _filter = nullptr;
}

WBool WOleApplicationObject::AddContainer(WOleContainer* container) {
  if (!_containers || !container) return false;
  ContainerNode* last = _containers;
  for (ContainerNode* n = _containers->next; n; n = n->next) {
    // A container can be listed only once; a second attempt answers false and changes nothing.
    if (n->container == container) return false;
    // last starts at the head and ends at the final node, so new containers keep the order in
    // which they were added.
    last = n;
  }
  ContainerNode* node = new (std::nothrow) ContainerNode{nullptr, container};
  if (!node) return false;
  last->next = node;
  return true;
}

WBool WOleApplicationObject::RemoveContainer(WOleContainer* container) {
  if (!_containers) return false;
  for (ContainerNode* prev = _containers; prev->next; prev = prev->next) {
    if (prev->next->container == container) {
      // The node is unlinked before it is deleted, and the search starts from the head, so the
      // first real entry needs no special case.
      ContainerNode* gone = prev->next;
      prev->next = gone->next;
      delete gone;
      return true;
    }
  }
  return false;
}

namespace {

// The thread's own application object when it exists and is not the given one.
WOleApplicationObject* OtherThreadObject(const WOleApplicationObject* self) {
  WOleApplicationObject* thread = WOleApplicationObject::GetOleApplicationObject();
  return thread && thread != self ? thread : nullptr;
}

}  // namespace

WBool WOleApplicationObject::SetApplicationTitle(const WString& title) {
  _title = WString(title, true);
  // The title is stored in both objects before any host names are updated, so GetApplicationTitle
  // already returns the new text during the walk below.
  if (WOleApplicationObject* other = OtherThreadObject(this)) other->_title = WString(title, true);
  if (_filter) _filter->SetTitle(title);
  // Each container of this object's own list gives its objects the new host names.
  for (ContainerNode* n = _containers ? _containers->next : nullptr; n; n = n->next) {
    WOleIContainer* site = n->container ? n->container->IContainer() : nullptr;
    if (site && site->site) site->site->UpdateHostNames();
  }
  return true;
}

WString WOleApplicationObject::GetApplicationTitle() const {
  // When the thread has another application object, its value wins over this object's own copy.
  // The automation-error setting follows the same rule.
  if (WOleApplicationObject* other = OtherThreadObject(this)) return other->_title;
  return _title;
}

WBool WOleApplicationObject::SetShowAutomationErrors(WBool on) {
  _showAutomationErrors = on;
  if (WOleApplicationObject* other = OtherThreadObject(this)) other->_showAutomationErrors = on;
  return true;
}

WBool WOleApplicationObject::GetShowAutomationErrors() const {
  if (WOleApplicationObject* other = OtherThreadObject(this)) return other->_showAutomationErrors;
  return _showAutomationErrors;
}

WBool WOleApplicationObject::SetUseServerBusyDialog(WBool on) {
  // Settings kept in the filter need Initialize to have succeeded. Since the filter is shared, a
  // change through one object shows in all that hold it.
  return _filter ? _filter->SetUseServerBusyDialog(on) : false;
}
WBool WOleApplicationObject::GetUseServerBusyDialog() const {
  return _filter ? _filter->useBusyDialog : false;
}
WBool WOleApplicationObject::SetUseNotRespondingDialog(WBool on) {
  return _filter ? _filter->SetUseNotRespondingDialog(on) : false;
}
WBool WOleApplicationObject::GetUseNotRespondingDialog() const {
  return _filter ? _filter->useNotRespondingDialog : false;
}
WBool WOleApplicationObject::SetApplicationWindow(WWindow* window) {
  return _filter ? _filter->SetApplicationWindow(window) : false;
}
WWindow* WOleApplicationObject::GetApplicationWindow() const {
  return _filter ? _filter->applicationWindow : nullptr;
}
WBool WOleApplicationObject::SetServerBusyTimeout(WUInt ms) {
  return _filter ? _filter->SetServerBusyTimeout(ms) : false;
}
WUInt WOleApplicationObject::GetServerBusyTimeout() const {
  // The largest value stands for a missing filter, because 0 could be taken for a very short
  // timeout.
  return _filter ? _filter->busyTimeout : 0xFFFFFFFFu;
}
WBool WOleApplicationObject::SetNotRespondingTimeout(WUInt ms) {
  return _filter ? _filter->SetNotRespondingTimeout(ms) : false;
}
WUInt WOleApplicationObject::GetNotRespondingTimeout() const {
  return _filter ? _filter->notRespondingTimeout : 0xFFFFFFFFu;
}
WWindowHandle WOleApplicationObject::GetBusyDialogHandle() const {
  return _filter ? _filter->dialogHandle : nullptr;
}

// ---- start-up and shut-down ---------------------------------------------------------------

WBool WOleInitialize() {
  VexmolPerThreadData* record = WGetPerThreadData();
  if (!record) return false;
  // A nested call only raises the count: after two starts, the first WOleUnInitialize brings it
  // from 2 to 1 and OLE stays up.
  if (record->oleInitCount > 0) {
    ++record->oleInitCount;
    return true;
  }
  if (HIWORD(OleBuildVersion()) < 23) {
    WMessageBox::Message(nullptr, WMBLInformation, WMBBOk, "OLE2 Initialization",
                         "You have an old version of the OLE2 DLL.\n"
                         "Application initialization aborted.",
                         WMBDFirst, WMBATaskModal);
    return false;
  }
  // S_FALSE, for a thread where COM was already started, is no failure and also needs its matching
  // OleUninitialize.
  if (FAILED(OleInitialize(nullptr))) {
    WMessageBox::Message(nullptr, WMBLInformation, WMBBOk, "OLE2 Initialization",
                         "OLE2 Initialization failed.", WMBDFirst, WMBATaskModal);
    return false;
  }
  // Under Wine the "Embedded Object" format has no id until the process made one OLE clipboard
  // call: one look at the clipboard primes it.
  IDataObject* clipboard = nullptr;
  if (SUCCEEDED(OleGetClipboard(&clipboard)) && clipboard) clipboard->Release();
  WOleApplicationObject* app = new WOleApplicationObject();
  // A failing application object does not stop OLE from starting; GetOleApplicationObject then
  // answers null.
  if (app && !app->Initialize()) {
    delete app;
    app = nullptr;
  }
  // The object is recorded only after Initialize, which would otherwise find a thread object and
  // return without making the container list.
  record->oleApplication = app;
  VxBindOlePro32();
  VxOleEmptyServerLocks();
  // The count is set last, so each failure above leaves it at 0 and the next call tries the start
  // again.
  record->oleInitCount = 1;
  return true;
}

void WOleUnInitialize() {
  VexmolPerThreadData* record = WGetPerThreadData();
  // A call without a matching start is ignored, so the count does not go below 0.
  if (!record || record->oleInitCount <= 0) return;
  if (--record->oleInitCount > 0) return;
  WOleUnlockAllServers();
  // Flushing puts the data of an object this thread left on the clipboard there for good, so it
  // can still be pasted after OLE has shut down.
  OleFlushClipboard();
  CoFreeUnusedLibraries();
  WOleApplicationObject* app = record->oleApplication;
  // Clearing the record first makes FiniMessageFilter see no application object and unregister the
  // filter.
  record->oleApplication = nullptr;
  if (app) {
    app->Uninitialize();
    delete app;
  }
  // The filter must be gone by now, since unregistering it needs COM to be running on the thread.
  OleUninitialize();
  VxUnbindOlePro32();
}
