// Window objects: construction and destruction, binding to system windows, the window
// procedure, lookups from a handle to its object, and the module's statics.
#include <new>
#include <vexmol/wapplication.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>
#include <vexmol/wwinevent.hpp>

#include "windows/wwinimpl.hpp"

// Ties a WWindow object to a system window and carries the window's messages to it. AttachToWindow
// records the pair in the window map and puts WWindowProc in place of the window's own procedure;
// WWindowProc then finds the object by handle and passes it the message through ProcessMessage.
// DetachFromWindow undoes both, at WM_DESTROY or, for a window that is not destroyed with its
// object, from the destructor. A window under creation gets its object at WM_CREATE through the
// per-thread windowBeingCreated. The default colours, brush and drag cursors are shared by the
// module and exist between start-up and unload.
W_CLASS_IMPLEMENT(WWindow, WEventGenerator)

// ---- module statics ----------------------------------------------------------------------

const WEventHandlerList WWindow::DefaultHandlerList[] = {
    {ContextMenuEvent, W_EVENT_HANDLER(&WWindow::ContextMenuHandler), nullptr, nullptr},
    {MenuSelectEvent, W_EVENT_HANDLER(&WWindow::MenuSelectEventHandler), nullptr, nullptr},
    {InitPopupMenuEvent, W_EVENT_HANDLER(&WWindow::InitPopupMenuEventHandler), nullptr, nullptr},
    {PrivateMessageEvent, W_EVENT_HANDLER(&WWindow::PrivateMessageEventHandler), nullptr, nullptr},
    {ControlColorEvent, W_EVENT_HANDLER(&WWindow::ControlColorEventHandler), nullptr, nullptr},
    {CommandEvent, W_EVENT_HANDLER(&WWindow::CommandEventHandler), nullptr, nullptr},
    {NotifyEvent, W_EVENT_HANDLER(&WWindow::NotifyEventHandler), nullptr, nullptr},
    {NeedToolTipTextEvent, W_EVENT_HANDLER(&WWindow::NeedToolTipTextEventHandler), nullptr,
     nullptr},
    {LeftButtonDownEvent, W_EVENT_HANDLER(&WWindow::LeftButtonDownHandler), nullptr, nullptr},
    {RightButtonDownEvent, W_EVENT_HANDLER(&WWindow::LeftButtonDownHandler), nullptr, nullptr},
    {DragStartEvent, W_EVENT_HANDLER(&WWindow::DragStartHandler), nullptr, nullptr},
    {DragContinueEvent, W_EVENT_HANDLER(&WWindow::DragContinueHandler), nullptr, nullptr},
    {DragFeedbackEvent, W_EVENT_HANDLER(&WWindow::DragFeedbackHandler), nullptr, nullptr},
    {DragEndEvent, W_EVENT_HANDLER(&WWindow::DragEndHandler), nullptr, nullptr},
    {DragEnterEvent, W_EVENT_HANDLER(&WWindow::DragEnterHandler), nullptr, nullptr},
    {DragOverEvent, W_EVENT_HANDLER(&WWindow::DragOverHandler), nullptr, nullptr},
    {DragLeaveEvent, W_EVENT_HANDLER(&WWindow::DragLeaveHandler), nullptr, nullptr},
    {DragDropEvent, W_EVENT_HANDLER(&WWindow::DragDropHandler), nullptr, nullptr},
    {DragFillEvent, W_EVENT_HANDLER(&WWindow::DragFillHandler), nullptr, nullptr},
    {NullEvent, nullptr, nullptr, nullptr}};

namespace {

// A name's position is the index VxDragCursor takes, so reordering the names changes which cursor
// a caller gets.
const char* const kDragCursorNames[4] = {"CURCOPY", "CURLINK", "CURMOVE", "CURNONE"};

// Storage for the module's values, built in place at start-up and destroyed at unload.
alignas(WColor) unsigned char g_backColorStore[sizeof(WColor)];
alignas(WBrush) unsigned char g_backBrushStore[sizeof(WBrush)];
alignas(WColor) unsigned char g_foreColorStore[sizeof(WColor)];
WColor* g_backColor = nullptr;
WBrush* g_backBrush = nullptr;
WColor* g_foreColor = nullptr;
WCursorHandle g_dragCursors[4] = {nullptr, nullptr, nullptr, nullptr};

// One constructor builds all the module's values, so the start-up position of a single object
// decides when they exist. Code that runs earlier finds the pointers null.
struct WWindowStaticInit {
  WWindowStaticInit() {
    g_backColor = new (g_backColorStore) WColor(WColorFormBackground);
    g_backBrush = new (g_backBrushStore) WBrush(WColor(WColorFormBackground), WBPSolid);
    g_foreColor = new (g_foreColorStore) WColor(WColorBlack);
    // The cursors are resources of the library's own module, so the lookup needs that module's
    // handle and not the executable's.
    HMODULE library = WApplication::GetLibraryModule()->GetHandle();
    for (int i = 0; i < 4; ++i) g_dragCursors[i] = ::LoadCursorA(library, kDragCursorNames[i]);
  }
  ~WWindowStaticInit() {
    // Placement new needs explicit destructor calls, and the static storage must not be deleted.
    // The order is the reverse of construction.
    if (g_foreColor) g_foreColor->~WColor();
    if (g_backBrush) g_backBrush->~WBrush();
    if (g_backColor) g_backColor->~WColor();
    g_foreColor = g_backColor = nullptr;
    g_backBrush = nullptr;
  }
};
WWindowStaticInit g_windowStaticInit VX_INIT_LEVEL(64);

const char kAttachProperty[] = "VexmolWindowAttach";

}  // namespace

// The three accessors dereference without a test, so they may be called only while
// g_windowStaticInit is alive.
const WColor& VxDefaultBackColor() { return *g_backColor; }
const WBrush& VxDefaultBackBrush() { return *g_backBrush; }
const WColor& VxDefaultForeColor() { return *g_foreColor; }
// An index outside 0 to 3, such as -1 or 4, answers null and never reads past the array.
WCursorHandle VxDragCursor(int index) {
  return index >= 0 && index < 4 ? g_dragCursors[index] : nullptr;
}

// ---- construction and destruction --------------------------------------------------------

WWindow::WWindow(WWindow* parent, WWindowHandle handle)
    : _controls(nullptr),
      _flags(VxWindowDestroyOnDelete),
      _style(0),
      _extendedStyle(0),
      _handle(nullptr),
      _previousProcedure(nullptr),
      _installedProcedure(nullptr),
      _userData(nullptr),
      _menu(nullptr),
      _popup(nullptr),
      _font(nullptr),
      _dragTags(nullptr),
      _backColor(nullptr),
      _backBrush(nullptr),
      _foreColor(nullptr),
      _parent(parent),
      _windowID(0),
      _tooltip(nullptr),
      _dragMode(WDMDefault),
      _docked(false),
      _dockedParent(nullptr),
      _tooltipText(nullptr),
      _name(nullptr),
      _cursor(nullptr),
      _floatingForm(nullptr),
      _rowOffset(0),
      _dockedPosition(WDPFloating),
      _dockedIndex(0),
      _docking(false),
      _allowedPositions{true, true, true, true, true},
      _fillRow(false),
      _dockStarting(false) {
  _rectangleBeforeChange.x = _rectangleBeforeChange.y = 0;
  _rectangleBeforeChange.width = _rectangleBeforeChange.height = 0;
  // A handle given here is only stored, with its control ID; the window keeps its procedure until
  // AttachToWindow is called. VxWindowDestroyOnDelete is already set, so deletion goes through
  // Destroy unless an attach clears the flag.
  if (handle) {
    SetHandle(handle);
    _windowID = static_cast<WUInt>(::GetDlgCtrlID(handle));
  }
  SetEventHandlerList(DefaultHandlerList, nullptr);
}

// A handle that is given wins: the ID is then read from the window and the id argument is ignored.
// Without one, the window is looked up among the parent's children by id, and the ID is kept even
// when no such child is found.
WWindow::WWindow(WWindow* parent, WUInt id, WWindowHandle handle) : WWindow(parent, handle) {
  if (!handle) {
    if (parent) SetHandle(::GetDlgItem(parent->GetHandle(), static_cast<int>(id)));
    _windowID = id;
  }
}

WWindow::~WWindow() {
  // The window goes first: WM_KILLFOCUS, WM_WINDOWPOSCHANGING and WM_DESTROY handlers still
  // see the object's font, colours, name and texts.
  WWindowHandle handle = _handle;
  // The handle was copied first because detaching clears _handle, and the map check below still
  // needs it.
  if (_flags & VxWindowDestroyOnDelete)
    Destroy();
  else
    DetachFromWindow();
  // Leave no window and no map entry naming this object, whatever the order of events was.
  if (handle && VxOwnWindow(handle) == this) {
    // The test above compares the object as well as the handle, so an entry that now belongs to
    // another object stays. A live window still carries the property; for a dead one only the map
    // entry is left to remove.
    if (::IsWindow(handle))
      VxWindowRemoveProperty(handle);
    else
      VxWindowMapRemove(handle);
  }
  _handle = nullptr;

  delete[] _dragTags;
  _dragTags = nullptr;
  delete _font;
  _font = nullptr;
  delete _name;
  _name = nullptr;
  delete _tooltipText;
  _tooltipText = nullptr;
  delete _backColor;
  delete _backBrush;
  delete _foreColor;
  _backColor = nullptr;
  _backBrush = nullptr;
  _foreColor = nullptr;
  _tooltip = nullptr;
  delete _controls;
  _controls = nullptr;
  ReleaseDocking();
}

// Equality means the same system window, not the same object, so two objects without a window
// compare equal.
WInt WWindow::operator==(const WWindow& other) const { return _handle == other._handle ? 1 : 0; }

WInt WWindow::operator!=(const WWindow& other) const { return _handle != other._handle ? 1 : 0; }

// ---- binding a handle --------------------------------------------------------------------

WBool WWindow::SetHandle(WWindowHandle handle) {
  _handle = handle;
  return true;
}

// IsWindow tells only that some window has this handle now. A handle the system has reused for
// another window passes too.
WBool WWindow::GetValid() const { return _handle && ::IsWindow(_handle); }

WWindow* WWindow::GetParent() const { return _parent; }

void* WWindow::GetTargetWindowProc() const { return reinterpret_cast<void*>(&WWindowProc); }

// Offset and procedure form a pair: attaching and detaching read and write the procedure in this
// slot, so a class that changes one must keep the other in step.
WInt WWindow::GetTargetOffset() const { return GWL_WNDPROC; }

namespace {

// Whether a window's procedure, as GetWindowLongA answered it, is the address of ANSI code
// that may be called directly: the window is not a Unicode window and the value lies in the
// executable code of a loaded module. Anything else (a value meaningful only to
// CallWindowProcA, a Unicode procedure) goes through CallWindowProcA.
bool PlainAnsiProcedure(HWND window, WNDPROC procedure) {
  if (::IsWindowUnicode(window)) return false;
  MEMORY_BASIC_INFORMATION region;
  if (!::VirtualQuery(reinterpret_cast<void*>(procedure), &region, sizeof(region))) return false;
  const DWORD executable =
      PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  // MEM_IMAGE shuts out code generated at run time: it may be executable, but its memory is
  // private, so it is called through CallWindowProcA.
  return region.State == MEM_COMMIT && region.Type == MEM_IMAGE && (region.Protect & executable);
}

}  // namespace

WBool WWindow::AttachToWindow(WWindowHandle handle, WBool destroyOnDelete, WBool subclass) {
  W_TRACE_SCOPE("WBool WWindow::AttachToWindow(WWindowHandle, WBool, WBool)");
  WInt index = GetTargetOffset();
  // A null handle is refused before flags, map or procedure are touched, so a failed attach leaves
  // the object as it was.
  if (!handle) return false;
  if (destroyOnDelete)
    _flags |= VxWindowDestroyOnDelete;
  else
    _flags &= ~VxWindowDestroyOnDelete;
  // The map entry comes before the procedure is swapped. WWindowProc sends messages of a window
  // without an object straight to DefWindowProcA, so the other order could bypass both the object
  // and the former procedure.
  VxWindowAttachProperty(handle, this);
  WNDPROC current = reinterpret_cast<WNDPROC>(::GetWindowLongA(handle, index));
  WNDPROC wanted = reinterpret_cast<WNDPROC>(GetTargetWindowProc());
  // A window whose procedure is already the wanted one is left alone. Saving that procedure as the
  // previous one would make the default processing call back into itself without end.
  if (subclass && current && current != wanted) {
    // Both procedures are stored before SetWindowLongA, so the first message that reaches the new
    // procedure can already be passed on to the old one.
    _previousProcedure = current;
    _installedProcedure = wanted;
    // Only a procedure taken from the GWL_WNDPROC slot can qualify for the direct call. The flag
    // is cleared otherwise, since an earlier attach may have set it.
    if (index == GWL_WNDPROC && PlainAnsiProcedure(handle, current))
      _flags |= VxWindowDirectPrevious;
    else
      _flags &= ~VxWindowDirectPrevious;
    ::SetWindowLongA(handle, index, reinterpret_cast<LONG>(wanted));
  }
  _handle = handle;
  ResetWindowStyles();
  VxGuardQueueOf(handle);
  return true;
}

WWindowHandle WWindow::DetachFromWindow() {
  W_TRACE_SCOPE("WWindowHandle WWindow::DetachFromWindow()");
  WInt index = GetTargetOffset();
  WWindowHandle former = _handle;
  if (GetValid()) {
    if (_flags & VxWindowDestroying)
      VxWindowMapRemove(_handle);
    else
      VxWindowRemoveProperty(_handle);
    // The old procedure goes back only while ours is still on top. If another subclass was
    // installed later, writing here would cut it out of the chain.
    if (_installedProcedure && _previousProcedure &&
        reinterpret_cast<WNDPROC>(::GetWindowLongA(_handle, index)) == _installedProcedure)
      ::SetWindowLongA(_handle, index, reinterpret_cast<LONG>(_previousProcedure));
  } else if (former && VxOwnWindow(former) == this) {
    // The window is gone but the map still names this object. Without this removal, a new window
    // given the same handle would resolve to it.
    VxWindowMapRemove(former);
  }
  // From here on the object can be attached again: handle, both procedures and the flags that
  // belonged to the old window are cleared together.
  _handle = nullptr;
  _installedProcedure = nullptr;
  _previousProcedure = nullptr;
  _flags &= ~(VxWindowDestroying | VxWindowDirectPrevious);
  ResetWindowStyles();
  return former;
}

WWindow* WWindow::FindWindowA(WWindowHandle handle) {
  // A stale handle answers null even if the map still holds an entry for it.
  if (!handle || !::IsWindow(handle)) return nullptr;
  // Every attach of this process is in the map, so a window without an entry is either
  // another process's or has no object; both answer null.
  return VxOwnWindow(handle);
}

// ---- the window procedure ----------------------------------------------------------------

LRESULT CALLBACK WWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WLong result = 0;
  // Messages sent before WM_CREATE, such as WM_NCCREATE, find no object yet and get the system's
  // default processing further down.
  if (message == WM_CREATE) {
    VexmolPerThreadData* record = WGetPerThreadData();
    if (record && record->windowBeingCreated) {
      WWindow* created = record->windowBeingCreated;
      // The record is cleared before attaching, so a window created during the attach or by the
      // WM_CREATE handlers is not bound to the same object.
      record->windowBeingCreated = nullptr;
      created->AttachToWindow(window, true, true);
    }
    WApplication::ForceDelete();
  }
  // The window is alive while its procedure runs: the map answers without IsWindow.
  WWindow* object = VxWindowLookupInline(window);
  if (!object) {
    // This is the usual end of a window, because WM_DESTROY has already detached the object.
    // WM_NCDESTROY is the last message, so no entry may outlive it for a reused handle to find.
    if (message == WM_NCDESTROY) VxWindowMapRemove(window);
    return ::DefWindowProcA(window, message, wParam, lParam);
  }
  WMessage record(message, static_cast<unsigned long>(wParam), static_cast<unsigned long>(lParam));
  object->ProcessMessage(record, result);
  if (message == WM_DESTROY) {
    // The handlers may have deleted or detached the object, so the pointer from before
    // ProcessMessage cannot be used. A fresh lookup answers null in that case.
    WWindow* still = VxWindowLookup(window);
    if (still) still->DetachFromWindow();
  } else if (message == WM_NCDESTROY) {
    VxWindowMapRemove(window);
  }
  return result;
}

// ---- free functions ----------------------------------------------------------------------

WBool WAttachWindow(WWindowHandle window, WWindow* object) {
  W_TRACE_SCOPE("WBool WAttachWindow(HWND, WWindow*)");
  if (!object) return false;
  // This binds for lookups only: no procedure is installed, so the window's messages do not reach
  // the object by this route.
  VxWindowAttachProperty(window, object);
  object->SetHandle(window);
  VxGuardQueueOf(window);
  return true;
}

WBool WDetachWindow(WWindow* object) {
  W_TRACE_SCOPE("WBool WDetachWindow(WWindow*)");
  if (!object || !object->GetHandle()) return false;
  // Only the binding goes; the object keeps its handle, so GetHandle still answers the window
  // afterwards.
  VxWindowRemoveProperty(object->GetHandle());
  return true;
}

// ---- extension points answered by the base -----------------------------------------------

WBool WWindow::FilterMessage(WMessage&, WBool&) { return false; }

// The base keeps no list here and just reports success, as RemoveControl does.
WBool WWindow::AddControl(WControl*) { return true; }

WBool WWindow::RemoveControl(WControl*) { return true; }

// The name has 18 characters, and the terminating zero makes 19.
static_assert(sizeof(kAttachProperty) == 19, "property name");
