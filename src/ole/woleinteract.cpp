// Interaction with a container form: its events reaching the container site,
// painting, hit testing, selection, mouse and the object context menu with its
// command window.
#include <vexmol/wcanvas.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wolecontainer.hpp>
#include <vexmol/woleembed.hpp>
#include <vexmol/wthread.hpp>
#include <vexmol/wwinevent.hpp>

// Routes the events of a form that holds embedded OLE objects to the object they concern. The
// handler installed on the form forwards an event to its container, which looks up its site, and
// the site picks the object by pixel position. Mouse events share a small state: a left press that
// the object did not take leaves dragPending set, and later mouse events go to pendingObject until
// release, a started drag or Escape. The context menu selects its object first, because the chosen
// command comes back through the command window and acts on current.
FARPROC VxOleDialogEntry(int ordinal);

typedef WOleContainer::WOleContainerEventHandler WOleContainerEventHandler;
W_CLASS_IMPLEMENT_AS(WOleContainerEventHandler, WObject, "WOleContainer::WOleContainerEventHandler")

namespace {

// The ids share one range with the verbs, so the edit commands start just past lastVerbCommand.
// Verb n travels as 513 + n, which leaves room for verbs 0 to 511; a verb range widened past 1024
// would swallow cutCommand.
enum : WUShort {
  convertCommand = 512,
  firstVerbCommand = 513,
  lastVerbCommand = 1024,
  cutCommand = 1025,
  copyCommand = 1026,
  deleteCommand = 1027
};
const DWORD dragDelay = 200;  // ms the left button is held before a move starts a drag
const LONG dragDistance = 2;  // pixels the mouse moves before a drag starts

WOleEmbeddedObjectHandler* SiteOf(const WOleContainer* c) {
  return c && c->IContainer() ? c->IContainer()->GetContainerSite() : nullptr;
}

WBool IsButtonDown(WEventID id) {
  return id == LeftButtonDownEvent || id == MiddleButtonDownEvent || id == RightButtonDownEvent;
}

}  // namespace

// ---- the form's events
// -------------------------------------------------------------------------

void WOleContainer::InstallHandlers() {
  _handler.container = this;
  if (!_form) return;
  WEventHandler mouse = W_EVENT_HANDLER(&WOleContainerEventHandler::MouseEvent);
  const WEventHandlerList table[] = {
      {ResizeEvent, W_EVENT_HANDLER(&WOleContainerEventHandler::FormResizeEventHandler), nullptr,
       nullptr},
      {PaintEvent, W_EVENT_HANDLER(&WOleContainerEventHandler::Paint), nullptr, nullptr},
      {LeftButtonDoubleEvent, mouse, nullptr, nullptr},
      {LeftButtonDownEvent, mouse, nullptr, nullptr},
      {LeftButtonUpEvent, mouse, nullptr, nullptr},
      {MiddleButtonDoubleEvent, mouse, nullptr, nullptr},
      {MiddleButtonDownEvent, mouse, nullptr, nullptr},
      {MiddleButtonUpEvent, mouse, nullptr, nullptr},
      {RightButtonDoubleEvent, mouse, nullptr, nullptr},
      {RightButtonDownEvent, mouse, nullptr, nullptr},
      {RightButtonUpEvent, mouse, nullptr, nullptr},
      {MouseMoveEvent, mouse, nullptr, nullptr},
      {ContextMenuEvent, W_EVENT_HANDLER(&WOleContainerEventHandler::ContextMenuEvent), nullptr,
       nullptr},
      {CharacterPressEvent, W_EVENT_HANDLER(&WOleContainerEventHandler::CharPressEvent), nullptr,
       nullptr},
      {NullEvent, nullptr, nullptr, nullptr}};
  _form->SetEventHandlerList(table, &_handler);
}

WBool WOleContainerEventHandler::Paint(WObject*, WEventData* data) {
  WPaintEventData* paint = static_cast<WPaintEventData*>(data);
  if (container && paint && paint->canvas) container->OlePaint(*paint->canvas);
  return false;
}

WBool WOleContainerEventHandler::MouseEvent(WObject*, WEventData* data) {
  return container && container->OleMouseEvent(static_cast<WMouseEventData*>(data));
}

WBool WOleContainerEventHandler::ContextMenuEvent(WObject*, WEventData* data) {
  return container && container->OleContextMenu(static_cast<WContextMenuEventData*>(data));
}

WBool WOleContainerEventHandler::CharPressEvent(WObject*, WEventData* data) {
  return container && container->OleCharPressEvent(static_cast<WCharacterPressEventData*>(data));
}

WBool WOleContainerEventHandler::FormResizeEventHandler(WObject*, WEventData* data) {
  return container && container->FormResizeEventHandler(static_cast<WResizeEventData*>(data));
}

bool WOleContainerEventHandler::MessageHookEventHandler(WMessageFilterData* data) {
  return data && container && container->IContainer() &&
         container->IContainer()->FilterMessage(data);
}

WBool WOleContainerEventHandler::InstallMsgFilter() {
  WBool ok = true;
  // The filter is shared by count: the first caller installs it, later ones only raise
  // installCount. Two installs and one uninstall leave it running. A failed install leaves the
  // count at 0, so the next call tries again.
  if (installCount == 0) {
    ok = WCurrentThread::InstallFilter(
        this,
        static_cast<WMessageFilterMember>(&WOleContainerEventHandler::MessageHookEventHandler),
        nullptr, 32);
    if (ok && container && container->GetForm())
      container->GetForm()->ChangeStyle(WS_CLIPCHILDREN, true);
  }
  if (ok) ++installCount;
  return ok;
}

void WOleContainerEventHandler::UninstallMsgFilter() {
  // An unmatched call ends here; otherwise the count would leave 0 and the next install would skip
  // the filter.
  if (installCount == 0) return;
  if (--installCount > 0) return;
  WCurrentThread::RemoveFilter(
      this, static_cast<WMessageFilterMember>(&WOleContainerEventHandler::MessageHookEventHandler));
  if (container && container->GetForm()) container->GetForm()->ChangeStyle(WS_CLIPCHILDREN, false);
}

WBool WOleContainer::OlePaint(WCanvas& canvas) {
  WOleEmbeddedObjectHandler* site = SiteOf(this);
  if (!site) return false;
  WRect clip = canvas.GetClippingRectangle();
  // Windows wants edges where the canvas gives a size: x 10 and width 100 become left 10 and right
  // 110.
  RECT r = {clip.x, clip.y, clip.x + clip.width, clip.y + clip.height};
  return site->Paint(canvas.GetHandle(), r);
}

WBool WOleContainer::OleMouseEvent(WMouseEventData* data) {
  WOleEmbeddedObjectHandler* site = SiteOf(this);
  return site && data && site->OnMouseEvent(data);
}

WBool WOleContainer::OleContextMenu(WContextMenuEventData* data) {
  WOleEmbeddedObjectHandler* site = SiteOf(this);
  return site && data && site->OnContextMenu(data);
}

WBool WOleContainer::OleCharPressEvent(WCharacterPressEventData* data) {
  WOleEmbeddedObjectHandler* site = SiteOf(this);
  return site && data && site->OnCharPress(data);
}

WBool WOleContainer::FormResizeEventHandler(WResizeEventData*) {
  RenegotiateBorder();
  WOleEmbeddedObjectHandler* site = SiteOf(this);
  if (site)
    for (WInt i = 0; i < site->GetObjectCount(); ++i) {
      WOleEmbeddedObject* o = site->GetObjectAt(i);
      if (o->GetActivateWhenVisible()) o->SetObjectRects(nullptr);
    }
  return false;
}

// ---- painting and hit testing
// --------------------------------------------------------------------

WBool WOleEmbeddedObjectHandler::Paint(HDC dc, const RECT& clip) {
  // Index 0 is the front object. Painting runs from the last index down so that the front one is
  // drawn over the others, while HitTest runs upward and finds it first; the two directions must
  // stay opposite.
  for (WInt i = _count - 1; i >= 0; --i) {
    RECT pixels = _objects[i]->GetPixelRect(), meet;
    if (IntersectRect(&meet, &pixels, &clip)) _objects[i]->Draw(dc);
  }
  return true;
}

WOleEmbeddedObject* WOleEmbeddedObjectHandler::HitTest(const POINT& point) const {
  for (WInt i = 0; i < _count; ++i) {
    WOleEmbeddedObject* o = _objects[i];
    // An object without option 0x020, or with drawing locked, lets the point fall through to
    // whatever lies behind it.
    if (!o->GetOption(0x020) || o->IsDrawLocked()) continue;
    RECT pixels = o->GetPixelRect();
    if (PtInRect(&pixels, point)) return o;
  }
  return nullptr;
}

WInt WOleEmbeddedObjectHandler::CountOverlaps(const RECT& rect) const {
  WInt n = 0;
  for (WInt i = 0; i < _count; ++i) {
    RECT pixels = _objects[i]->GetPixelRect(), meet;
    if (_objects[i]->GetOption(0x020) && IntersectRect(&meet, &pixels, &rect)) ++n;
  }
  return n;
}

// Compares pointers without following them, so it can be asked about an object that may have been
// deleted since.
WBool WOleEmbeddedObjectHandler::Owns(const WOleEmbeddedObject* object) const {
  for (WInt i = 0; i < _count; ++i)
    if (_objects[i] == object) return true;
  return false;
}

WBool WOleEmbeddedObjectHandler::SelectCurrent(WOleEmbeddedObject* object) {
  if (object && object == current) return true;
  // The old selection is dropped before the new object is checked: passing null, or an object of
  // another site, therefore just deselects and answers false.
  if (current) current->Select(false, true);
  if (!object || !Owns(object)) return false;
  object->Select(true, true);
  PostUpdate();
  return true;
}

void WOleEmbeddedObjectHandler::DeactivateUI(WOleEmbeddedObject* object) {
  if (!object) return;
  // An object that activates when visible gives up only its user interface and stays active in
  // place; the rest go through DeactivateInplace.
  if (object->GetActivateWhenVisible() && object->inPlaceObject)
    object->inPlaceObject->UIDeactivate();
  else
    object->DeactivateInplace(false);
}

// ---- mouse
// --------------------------------------------------------------------------------------

WBool WOleEmbeddedObjectHandler::OnMouseEvent(WMouseEventData* data) {
  POINT point = {data->x, data->y};
  WOleEmbeddedObject* hit = HitTest(point);
  // Selection follows a press only while no press is pending, so a second button pushed during a
  // possible drag does not move it. Pressing on empty space deactivates the current object but
  // does not call SelectCurrent.
  if (!dragPending && IsButtonDown(data->id)) {
    if (current && current != hit) DeactivateUI(current);
    if (hit) SelectCurrent(hit);
  }
  if (dragPending) {
    // The object may have left the site since the press; then events are swallowed until the left
    // button comes up.
    WOleEmbeddedObject* pending = Owns(pendingObject) ? pendingObject : nullptr;
    if (pending) {
      if (data->id == LeftButtonDoubleEvent)
        pending->OnDoubleClick(data, true);
      else
        pending->FireMouseEvent(data);
    }
    if (data->id == LeftButtonUpEvent) {
      dragPending = false;
      pendingObject = nullptr;
      // A click needs press and release on the same object. The pending state is cleared first, so
      // an event arriving from within OnClick is not taken as part of the old press.
      if (pending && HitTest(point) == pending) pending->OnClick(data);
      if (form) form->SetCapture(false);
      return true;
    }
    if (data->id == MouseMoveEvent && !dragAttempted && pending) {
      LONG dx = point.x - downPoint.x, dy = point.y - downPoint.y;
      // Both limits must be passed. Pressed at x 100, a move to 102 after 250 ms is still no drag
      // because 2 is not more than dragDistance, but a move to 103 is. The unsigned subtraction
      // stays right when the tick count wraps.
      if (GetTickCount() - dragTime > dragDelay &&
          (dx > dragDistance || dx < -dragDistance || dy > dragDistance || dy < -dragDistance)) {
        if (form) form->SetCapture(false);
        if (StartDrag(pending, 1, nullptr)) {
          dragPending = false;
          pendingObject = nullptr;
        } else {
          dragAttempted = true;
          if (form) form->SetCapture(true);
        }
      }
    }
    return true;
  }
  if (!hit) return false;
  WBool taken = data->id == LeftButtonDoubleEvent ? hit->OnDoubleClick(data, false)
                                                  : hit->FireMouseEvent(data);
  if (taken || data->id != LeftButtonDownEvent) return taken;
  dragPending = true;
  pendingObject = hit;
  dragTime = static_cast<DWORD>(GetMessageTime());
  downPoint = point;
  dragAttempted = false;
  if (form) form->SetCapture(true);
  return false;
}

WBool WOleEmbeddedObjectHandler::OnCharPress(WCharacterPressEventData* data) {
  // 27 is the Escape character. Forgetting the press also means that the release that follows
  // brings no click, since OnMouseEvent then handles it as an ordinary event.
  if (data->character == 27 && dragPending) {
    dragPending = false;
    pendingObject = nullptr;
    if (form) form->SetCapture(false);
  }
  return false;
}

// ---- context menu and commands
// ---------------------------------------------------------------------

WBool WOleEmbeddedObjectHandler::OnContextMenu(WContextMenuEventData* data) {
  POINT point = {data->x, data->y};
  // The menu event comes in screen pixels while HitTest works in the form's client area. Only the
  // local point is converted; data keeps the screen position that ShowContextMenu needs.
  if (formWindow) ScreenToClient(formWindow, &point);
  WOleEmbeddedObject* hit = HitTest(point);
  return hit && hit->OnContextMenu(data);
}

WBool WOleEmbeddedObject::OnContextMenu(WContextMenuEventData* data) {
  if (!data) return false;
  if (RaiseEvent(ContextMenuEvent, data)) return true;
  if (!site) return false;
  POINT screen = {data->x, data->y};
  return site->ShowContextMenu(this, screen);
}

WBool WOleEmbeddedObjectHandler::ShowContextMenu(WOleEmbeddedObject* object, const POINT& screen) {
  if (!object || !object->GetOption(0x080)) return false;
  HMENU menu = CreatePopupMenu();
  if (!menu) return false;
  UINT clipFlags = object->GetOption(0x010) ? MF_STRING : MF_STRING | MF_GRAYED;
  AppendMenuA(menu, clipFlags, cutCommand, "&Cut");
  AppendMenuA(menu, clipFlags, copyCommand, "C&opy");
  AppendMenuA(menu, MF_STRING, deleteCommand, "&Delete");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  typedef BOOL(WINAPI * AddVerbMenuFn)(IOleObject*, LPCSTR, HMENU, UINT, UINT, UINT, BOOL, UINT,
                                       HMENU*);
  AddVerbMenuFn add = reinterpret_cast<AddVerbMenuFn>(reinterpret_cast<void*>(VxOleDialogEntry(1)));
  WBool isStatic = object->creationKind == 1;
  HMENU verbs = nullptr;
  // Position 4 is that of the second separator, counting from 0: Cut, Copy, Delete, separator,
  // separator. A static object passes no OLE object and asks for no convert entry. If the entry
  // point is not found, the menu shows without verbs.
  if (add)
    add(isStatic ? nullptr : object->oleObject, nullptr, menu, 4, firstVerbCommand, lastVerbCommand,
        !isStatic, convertCommand, &verbs);
  // OnCommand works on current, so the object under the menu has to be selected before a command
  // can arrive.
  if (current != object) SelectCurrent(object);
  // Without TPM_RETURNCMD the choice arrives as a WM_COMMAND at commandWindow, where
  // VxOleCommandWindowProc hands it to OnCommand.
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, commandWindow, nullptr);
  DestroyMenu(menu);
  return true;
}

void WOleEmbeddedObjectHandler::DisposeFront(WOleEmbeddedObject* object) {
  if (object && object->libraryMade) delete object->GetOleObject();
}

void WOleEmbeddedObjectHandler::OnCommand(WUShort id) {
  WOleEmbeddedObject* object = current;
  if (!object) return;
  if (id >= firstVerbCommand && id <= lastVerbCommand) {
    // Undoes the offset of the menu ids: 515 runs verb 2.
    object->DoVerb(id - firstVerbCommand, nullptr);
  } else if (id == convertCommand) {
    object->ConvertObject();
  } else if (id == cutCommand) {
    if (ClipSelected(true)) DisposeFront(object);
  } else if (id == copyCommand) {
    ClipSelected(false);
  } else if (id == deleteCommand) {
    DeleteObject(object, object->libraryMade);
  }
}

namespace {
// The site whose command window is being created on this thread. WM_CREATE
// takes its site from here, not from lParam: any program can post a WM_CREATE
// with a made-up pointer.
DWORD creatingTls = TLS_OUT_OF_INDEXES;
}  // namespace

HWND VxOleCreateCommandWindow(WOleEmbeddedObjectHandler* site, const char* className,
                              HINSTANCE instance) {
  if (creatingTls == TLS_OUT_OF_INDEXES) creatingTls = TlsAlloc();
  if (creatingTls == TLS_OUT_OF_INDEXES) return nullptr;
  // WM_CREATE is sent while CreateWindowExA is still running, so the site must be in the slot
  // beforehand. It is taken out again afterwards, and a later WM_CREATE finds null.
  TlsSetValue(creatingTls, site);
  HWND window = CreateWindowExA(WS_EX_NOPARENTNOTIFY, className, "", WS_OVERLAPPEDWINDOW, 0, 0, 10,
                                10, nullptr, nullptr, instance, site);
  TlsSetValue(creatingTls, nullptr);
  return window;
}

// The command window: the context menu's commands and the deferred repaints of
// the form. The site comes from the window's own long, never from a message.
LRESULT CALLBACK VxOleCommandWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      void* site = creatingTls != TLS_OUT_OF_INDEXES ? TlsGetValue(creatingTls) : nullptr;
      // The first site stays: a window that already has one ignores a further WM_CREATE. The
      // window class must reserve room for a pointer at offset 0.
      if (site && !GetWindowLongPtrA(window, 0))
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(site));
      return 0;
    }
    case WM_DESTROY:
      // Commands and repaint requests that arrive after this find no site and do nothing.
      SetWindowLongPtrA(window, 0, 0);
      return 0;
    case WM_COMMAND: {
      WOleEmbeddedObjectHandler* site =
          reinterpret_cast<WOleEmbeddedObjectHandler*>(GetWindowLongPtrA(window, 0));
      if (site) site->OnCommand(LOWORD(wParam));
      return 0;
    }
    case WM_USER: {
      WOleEmbeddedObjectHandler* site =
          reinterpret_cast<WOleEmbeddedObjectHandler*>(GetWindowLongPtrA(window, 0));
      // The form window may be destroyed between the request and its arrival, hence IsWindow.
      if (site && site->formWindow && IsWindow(site->formWindow)) UpdateWindow(site->formWindow);
      return 0;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---- object front end
// -------------------------------------------------------------------------------

WBool WOleObject::DoContextMenu(WContextMenuEventData& data) {
  return _object && _object->OnContextMenu(&data);
}

WOleContainerEventHandler::~WOleContainerEventHandler() {
  // The form may be gone already: only the thread's filter goes.
  if (installCount)
    WCurrentThread::RemoveFilter(this, static_cast<WMessageFilterMember>(
                                           &WOleContainerEventHandler::MessageHookEventHandler));
}
