// Default COM interface objects whose IUnknown is delegated to an owner.
#include <vexmol/wcombase.hpp>
#include <vexmol/woleutil.hpp>

// Supplies default implementations of the COM interfaces that an OLE container or drag-and-drop
// host offers, to be overridden where real behaviour is wanted. Most answers are fixed: not
// implemented, accepted without action, or refused, with output pointers cleared where the method
// has something to clear. The objects bound by this macro forward IUnknown to an owner that must
// not be null; they keep a count of their own beside the owner's but never delete themselves. The
// in-place window and frame also hold a reference to the active object and a copy of its name.
#define VX_DELEGATE_IUNKNOWN(Class)                                         \
  HRESULT STDMETHODCALLTYPE Class::QueryInterface(REFIID iid, void** out) { \
    return owner->QueryInterface(iid, out);                                 \
  }                                                                         \
  ULONG STDMETHODCALLTYPE Class::AddRef() {                                 \
    ++refCount;                                                             \
    return owner->AddRef();                                                 \
  }                                                                         \
  ULONG STDMETHODCALLTYPE Class::Release() {                                \
    --refCount;                                                             \
    return owner->Release();                                                \
  }

// A drop source or target without owner counts for itself and is freed by its last Release.
#define VX_OWNED_OR_FREE_IUNKNOWN(Class, Interface)                         \
  HRESULT STDMETHODCALLTYPE Class::QueryInterface(REFIID iid, void** out) { \
    if (owner) return owner->QueryInterface(iid, out);                      \
    if (!out) return E_POINTER;                                             \
    *out = nullptr;                                                         \
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_##Interface))  \
      *out = static_cast<Interface*>(this);                                 \
    if (!*out) return E_NOINTERFACE;                                        \
    AddRef();                                                               \
    return S_OK;                                                            \
  }                                                                         \
  ULONG STDMETHODCALLTYPE Class::AddRef() {                                 \
    ++refCount;                                                             \
    return owner ? owner->AddRef() : static_cast<ULONG>(refCount);          \
  }                                                                         \
  ULONG STDMETHODCALLTYPE Class::Release() {                                \
    --refCount;                                                             \
    if (owner) return owner->Release();                                     \
    LONG left = refCount;                                                   \
    if (left == 0) delete this;                                             \
    return static_cast<ULONG>(left);                                        \
  }

// ---- client site --------------------------------------------------------------------------

WIOleClientSite::WIOleClientSite(IUnknown* o) : refCount(0), owner(o) {}
WIOleClientSite::~WIOleClientSite() {}
// The constructor stores the owner without AddRef, so the owner has to outlive this object.
// Callers see the owner's count as the result of AddRef and Release, not refCount.
VX_DELEGATE_IUNKNOWN(WIOleClientSite)
HRESULT STDMETHODCALLTYPE WIOleClientSite::SaveObject() { return E_NOTIMPL; }
// The output is cleared before the refusal, so a caller that ignores the result finds null instead
// of a stray pointer.
HRESULT STDMETHODCALLTYPE WIOleClientSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}
// E_NOINTERFACE tells the object that its container offers no IOleContainer, as for a simple
// container that does not support linking to embedded objects.
HRESULT STDMETHODCALLTYPE WIOleClientSite::GetContainer(IOleContainer** container) {
  if (container) *container = nullptr;
  return E_NOINTERFACE;
}
HRESULT STDMETHODCALLTYPE WIOleClientSite::ShowObject() { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE WIOleClientSite::OnShowWindow(BOOL) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE WIOleClientSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// ---- advise sink --------------------------------------------------------------------------

WIAdviseSink::WIAdviseSink(IUnknown* o) : refCount(0), owner(o) {}
WIAdviseSink::~WIAdviseSink() {}
VX_DELEGATE_IUNKNOWN(WIAdviseSink)
void STDMETHODCALLTYPE WIAdviseSink::OnDataChange(FORMATETC*, STGMEDIUM*) {}
// The sink methods return void, so a notification that is not overridden is dropped without the
// sender learning of it.
void STDMETHODCALLTYPE WIAdviseSink::OnViewChange(DWORD, LONG) {}
void STDMETHODCALLTYPE WIAdviseSink::OnRename(IMoniker*) {}
void STDMETHODCALLTYPE WIAdviseSink::OnSave() {}
void STDMETHODCALLTYPE WIAdviseSink::OnClose() {}

// ---- drop source and target ---------------------------------------------------------------

WIDropSource::WIDropSource(IUnknown* o) : refCount(0), owner(o), started(0), startButtons(0) {}
WIDropSource::~WIDropSource() {}
// Without an owner the count starts at 0, so the creator must AddRef before it lends the object
// out. Otherwise the first matching AddRef and Release pair would go from 1 back to 0 and delete
// it.
VX_OWNED_OR_FREE_IUNKNOWN(WIDropSource, IDropSource)

HRESULT STDMETHODCALLTYPE WIDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  const DWORD buttons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
  // The first call of a drag records which buttons are down. started stays 1 afterwards, so later
  // calls compare with that first state.
  if (!started) {
    startButtons = keyState & buttons;
    started = 1;
  }
  // Escape is tested before the buttons, so it cancels even when the button is released at the
  // same moment.
  if (escapePressed) return DRAGDROP_S_CANCEL;
  // The drag lasts while at least one starting button is down. With a left-button drag
  // startButtons is MK_LBUTTON (1): a state of 3, left and right, continues, and a state of 2,
  // right alone, drops. Shift and Ctrl were masked out of startButtons and have no influence. If
  // no button was down at the first call, it drops at once.
  if (keyState & startButtons) return S_OK;
  return DRAGDROP_S_DROP;
}

// This code asks OLE to show its standard cursor for the current effect, so no cursor has to be
// set here.
HRESULT STDMETHODCALLTYPE WIDropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

WIDropTarget::WIDropTarget(IUnknown* o) : refCount(0), owner(o), reserved{nullptr, nullptr} {}
WIDropTarget::~WIDropTarget() {}
// This object follows the same lifetime rule as the drop source: the owner's count decides when
// there is an owner, its own count when there is none.
VX_OWNED_OR_FREE_IUNKNOWN(WIDropTarget, IDropTarget)

HRESULT STDMETHODCALLTYPE WIDropTarget::DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) {
  // DROPEFFECT_NONE shows the user that nothing can be dropped here. The call itself succeeds,
  // since refusing the data is not an error.
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE WIDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
  // The effect is written again on each move, because on entry it holds the effects the source
  // allows.
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE WIDropTarget::DragLeave() { return S_OK; }
HRESULT STDMETHODCALLTYPE WIDropTarget::Drop(IDataObject*, DWORD, POINTL, DWORD* effect) {
  // The source reads the effect to learn what became of its data. With NONE, a source that wanted
  // to move does not delete the original.
  if (effect) *effect = DROPEFFECT_NONE;
  return E_FAIL;
}

// ---- dispatch -----------------------------------------------------------------------------

WIDispatch::WIDispatch(IUnknown* o) : refCount(0), owner(o) {}
WIDispatch::~WIDispatch() {}
VX_DELEGATE_IUNKNOWN(WIDispatch)

HRESULT STDMETHODCALLTYPE WIDispatch::GetTypeInfoCount(UINT* count) {
  // A count of 0 says that no type information exists, which agrees with GetTypeInfo below handing
  // out none.
  if (count) *count = 0;
  return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE WIDispatch::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  // Index 0 is the only one IDispatch defines, so any other is reported as a bad index before the
  // lack of type information matters.
  return index != 0 ? DISP_E_BADINDEX : E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE WIDispatch::GetIDsOfNames(REFIID iid, LPOLESTR*, UINT, LCID, DISPID*) {
  // The iid parameter is reserved and has to be IID_NULL. A wrong one is reported first; a correct
  // call learns that names are not supported, and the id array stays unwritten.
  return IsEqualIID(iid, IID_NULL) ? E_NOTIMPL : DISP_E_UNKNOWNINTERFACE;
}
HRESULT STDMETHODCALLTYPE WIDispatch::Invoke(DISPID, REFIID iid, LCID, WORD, DISPPARAMS*, VARIANT*,
                                             EXCEPINFO*, UINT*) {
  // The result, exception and argument-error pointers are not touched on either path.
  return IsEqualIID(iid, IID_NULL) ? E_NOTIMPL : E_INVALIDARG;
}

// ---- in-place UI window and frame ---------------------------------------------------------

namespace {

// Keeps the active object and its name in place of the ones kept before; null lets go of both.
void KeepActiveObject(IOleInPlaceActiveObject*& kept, WString*& keptName,
                      IOleInPlaceActiveObject* object, LPCOLESTR name) {
  if (kept) kept->Release();
  kept = object;
  // The kept object holds a reference of its own, which is given back by the next call or by the
  // destructor of the window or frame.
  if (kept) kept->AddRef();
  delete keptName;
  keptName = nullptr;
  if (name) {
    char* ansi = nullptr;
    // A name that cannot be converted leaves keptName null while the object is still kept, so a
    // null name does not mean that no object is active.
    if (WOleWideToAnsiAlloc(name, &ansi, nullptr, false)) {
      keptName = new WString(ansi);
      // The WString is built from the converted text, and the buffer goes back through the routine
      // that belongs to its allocation.
      WOleFreeAlloc(ansi);
    }
  }
}

// A null window still answers S_OK, so the caller has to look at the handle as well as at the
// result.
HRESULT AnswerWindow(HWND window, HWND* out) {
  if (!out) return E_POINTER;
  *out = window;
  return S_OK;
}

HRESULT ClientBorder(HWND window, RECT* border) {
  if (!border) return E_POINTER;
  // The rectangle is emptied first, so an object without a window reports a border of 0, 0, 0, 0.
  // With a window, left and top are 0 and right and bottom are the client size.
  SetRectEmpty(border);
  if (window) GetClientRect(window, border);
  return S_OK;
}

}  // namespace

WIOleInPlaceUIWindow::WIOleInPlaceUIWindow(IUnknown* o, HWND w)
    : activeObject(nullptr), activeName(nullptr), refCount(0), owner(o), window(w) {}
WIOleInPlaceUIWindow::~WIOleInPlaceUIWindow() {
  // Passing null for both releases the object and deletes the name. The window handle is only
  // borrowed and is not destroyed.
  KeepActiveObject(activeObject, activeName, nullptr, nullptr);
}
VX_DELEGATE_IUNKNOWN(WIOleInPlaceUIWindow)
HRESULT STDMETHODCALLTYPE WIOleInPlaceUIWindow::GetWindow(HWND* w) {
  return AnswerWindow(window, w);
}
HRESULT STDMETHODCALLTYPE WIOleInPlaceUIWindow::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceUIWindow::GetBorder(RECT* border) {
  return ClientBorder(window, border);
}
// Any request for tool space is granted without looking at the widths. SetBorderSpace accepts them
// too but stores nothing and moves no window.
HRESULT STDMETHODCALLTYPE WIOleInPlaceUIWindow::RequestBorderSpace(LPCBORDERWIDTHS) { return S_OK; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceUIWindow::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceUIWindow::SetActiveObject(IOleInPlaceActiveObject* object,
                                                                LPCOLESTR name) {
  // This succeeds even if the name could not be converted. A null object is how the server says
  // that it is no longer active.
  KeepActiveObject(activeObject, activeName, object, name);
  return S_OK;
}

WIOleInPlaceFrame::WIOleInPlaceFrame(IUnknown* o, HWND w)
    : activeObject(nullptr), activeName(nullptr), refCount(0), owner(o), window(w) {}
WIOleInPlaceFrame::~WIOleInPlaceFrame() {
  // The frame holds the same kind of reference as the UI window and drops it in the same way.
  KeepActiveObject(activeObject, activeName, nullptr, nullptr);
}
VX_DELEGATE_IUNKNOWN(WIOleInPlaceFrame)
HRESULT STDMETHODCALLTYPE WIOleInPlaceFrame::GetWindow(HWND* w) { return AnswerWindow(window, w); }
HRESULT STDMETHODCALLTYPE WIOleInPlaceFrame::ContextSensitiveHelp(BOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceFrame::GetBorder(RECT* border) {
  return ClientBorder(window, border);
}
HRESULT STDMETHODCALLTYPE WIOleInPlaceFrame::RequestBorderSpace(LPCBORDERWIDTHS) { return S_OK; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceFrame::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceFrame::SetActiveObject(IOleInPlaceActiveObject* object,
                                                             LPCOLESTR name) {
  KeepActiveObject(activeObject, activeName, object, name);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE WIOleInPlaceFrame::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS widths) {
  // Groups 0, 2 and 4 belong to the container and 1, 3 and 5 to the object. Zeros say that the
  // container put no menus into the shared bar; the object's entries are left as they were.
  if (widths) widths->width[0] = widths->width[2] = widths->width[4] = 0;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE WIOleInPlaceFrame::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceFrame::RemoveMenus(HMENU) { return S_OK; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceFrame::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceFrame::EnableModeless(BOOL) { return S_OK; }
// S_FALSE says that the keystroke was not used, so the object can go on handling it.
HRESULT STDMETHODCALLTYPE WIOleInPlaceFrame::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }

// ---- in-place site ------------------------------------------------------------------------

WIOleInPlaceSite::WIOleInPlaceSite(IUnknown* o, HWND w) : refCount(0), owner(o), window(w) {}
WIOleInPlaceSite::~WIOleInPlaceSite() {}
VX_DELEGATE_IUNKNOWN(WIOleInPlaceSite)
HRESULT STDMETHODCALLTYPE WIOleInPlaceSite::GetWindow(HWND* w) { return AnswerWindow(window, w); }
HRESULT STDMETHODCALLTYPE WIOleInPlaceSite::ContextSensitiveHelp(BOOL) { return S_OK; }
// S_FALSE refuses in-place activation, so the site has to override this before an object can be
// edited inside the container's window.
HRESULT STDMETHODCALLTYPE WIOleInPlaceSite::CanInPlaceActivate() { return S_FALSE; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceSite::OnInPlaceActivate() { return S_OK; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceSite::OnUIActivate() { return S_OK; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceSite::GetWindowContext(IOleInPlaceFrame** frame,
                                                             IOleInPlaceUIWindow** document, LPRECT,
                                                             LPRECT, LPOLEINPLACEFRAMEINFO) {
  // Both interface pointers are cleared because the object would otherwise try to release them.
  // The rectangles and the frame information stay unwritten, which the failure code permits.
  if (frame) *frame = nullptr;
  if (document) *document = nullptr;
  return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE WIOleInPlaceSite::Scroll(SIZE) { return E_FAIL; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceSite::OnUIDeactivate(BOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceSite::OnInPlaceDeactivate() { return S_OK; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceSite::DiscardUndoState() { return S_OK; }
HRESULT STDMETHODCALLTYPE WIOleInPlaceSite::DeactivateAndUndo() { return S_OK; }
// The new rectangle is accepted, but SetObjectRects is not called, so the object's position does
// not change through this method.
HRESULT STDMETHODCALLTYPE WIOleInPlaceSite::OnPosRectChange(LPCRECT) { return S_OK; }

// ---- control site, property notify sink, simple frame site --------------------------------

WIOleControlSite::WIOleControlSite(IUnknown* o) : refCount(0), owner(o) {}
WIOleControlSite::~WIOleControlSite() {}
VX_DELEGATE_IUNKNOWN(WIOleControlSite)
HRESULT STDMETHODCALLTYPE WIOleControlSite::OnControlInfoChanged() { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE WIOleControlSite::LockInPlaceActive(BOOL) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE WIOleControlSite::GetExtendedControl(IDispatch** dispatch) {
  // No extended control wraps the control, so there is no dispatch interface to hand out.
  if (dispatch) *dispatch = nullptr;
  return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE WIOleControlSite::TransformCoords(POINTL*, POINTF*, DWORD) {
  return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE WIOleControlSite::TranslateAccelerator(MSG*, DWORD) { return E_NOTIMPL; }
// Focus changes are acknowledged but not recorded.
HRESULT STDMETHODCALLTYPE WIOleControlSite::OnFocus(BOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE WIOleControlSite::ShowPropertyFrame() { return E_NOTIMPL; }

WIPropertyNotifySink::WIPropertyNotifySink(IUnknown* o) : refCount(0), owner(o) {}
WIPropertyNotifySink::~WIPropertyNotifySink() {}
VX_DELEGATE_IUNKNOWN(WIPropertyNotifySink)
HRESULT STDMETHODCALLTYPE WIPropertyNotifySink::OnChanged(DISPID) { return S_OK; }
// S_OK permits the property change; an override that wants to forbid it returns S_FALSE.
HRESULT STDMETHODCALLTYPE WIPropertyNotifySink::OnRequestEdit(DISPID) { return S_OK; }

WISimpleFrameSite::WISimpleFrameSite(IUnknown* o) : refCount(0), owner(o) {}
WISimpleFrameSite::~WISimpleFrameSite() {}
VX_DELEGATE_IUNKNOWN(WISimpleFrameSite)
HRESULT STDMETHODCALLTYPE WISimpleFrameSite::PreMessageFilter(HWND, UINT, WPARAM, LPARAM,
                                                              LRESULT* result, DWORD* cookie) {
  // Result and cookie get defined values although the call is refused. The cookie is what a caller
  // passes on to PostMessageFilter, so it must not be left random.
  if (result) *result = 0;
  if (cookie) *cookie = 0;
  return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE WISimpleFrameSite::PostMessageFilter(HWND, UINT, WPARAM, LPARAM,
                                                               LRESULT* result, DWORD) {
  if (result) *result = 0;
  return E_NOTIMPL;
}
