// OLE drag and drop of a container: dragging an object out and the drop target
// on the form.
#include <vexmol/wform.hpp>
#include <vexmol/woleembed.hpp>
#include <vexmol/woleutil.hpp>
#include <vexmol/wolexfer.hpp>

#include "vxole.hpp"

namespace {

// Runs both ends of an OLE drag for a form that holds embedded objects. StartDrag picks an object
// and publishes it with a drag record in the container's fields; DoDrag then stays inside
// DoDragDrop while the drop target receives its calls. DragEnter, DragOver and Drop let Decide
// settle the effect from the keys, the program's handler and the free space at the drop point. An
// accepted DragEnter must come first, because the data object it keeps gates the later calls. For
// a move within one container, Drop leaves the new position in movedInPlace and movedTo, and
// DoDrag then shifts the object instead of destroying it.
POINT ToClient(HWND window, POINTL screen) {
  POINT p = {screen.x, screen.y};
  if (window) ScreenToClient(window, &p);
  return p;
}

// Every window answers the drag events of the library's drag between windows
// itself, refusing what carries no matching tag; an OLE drag is decided by a
// handler the program added, else by the container's rule.
WBool IsWindowDragDefault(WEventHandler handler) {
  return handler == W_EVENT_HANDLER(&WWindow::DragEnterHandler) ||
         handler == W_EVENT_HANDLER(&WWindow::DragOverHandler) ||
         handler == W_EVENT_HANDLER(&WWindow::DragDropHandler);
}

// Accepts exactly one effect: a combined value such as copy plus move (1 | 2 = 3) fails here, and
// so does DROPEFFECT_NONE.
WBool IsEffect(DWORD effect) {
  return effect == DROPEFFECT_COPY || effect == DROPEFFECT_MOVE || effect == DROPEFFECT_LINK;
}

}  // namespace

// ---- the dragging side
// -------------------------------------------------------------------------

WBool WOleEmbeddedObjectHandler::SetDisableOleDragDrop(WBool on) {
  // StartDrag and DragEnter read this flag, DragOver and Drop do not, so a drag that was already
  // accepted runs to its end.
  disableDragDrop = on;
  return true;
}

// Tests where the dragged object's top left corner would land, not the pointer: at (120, 80) with
// a drag offset of (20, 10) the hit test runs at (100, 70). The spot must be free or held by the
// very object this container is dragging, so an object can be shifted by less than its own size.
WBool WOleEmbeddedObjectHandler::CanDropAt(const POINT& point) const {
  WOleEmbeddedObjectHandler_IDT* target = static_cast<WOleEmbeddedObjectHandler_IDT*>(dropTarget);
  POINT topLeft = point;
  if (target) {
    topLeft.x -= target->dragOffset.x;
    topLeft.y -= target->dragOffset.y;
  }
  WOleEmbeddedObject* hit = HitTest(topLeft);
  return !hit || (ownDrag && hit == dragged);
}

WBool WOleEmbeddedObjectHandler::StartDrag(WOleEmbeddedObject* object, WULong argument,
                                           WDragInfo* given) {
  // ownDrag also stops a second drag from starting while DoDragDrop dispatches messages for the
  // first.
  if (disableDragDrop || ownDrag) return false;
  WDragInfo* info = new WDragInfo();
  // The values are copied because the record made here is deleted at the end, while given stays
  // with the caller.
  if (given) {
    info->startPoint = given->startPoint;
    info->currentPoint = given->currentPoint;
    info->startKeyState = given->startKeyState;
    info->currentKeyState = given->currentKeyState;
    info->effect = given->effect;
  } else {
    info->Initialize(nullptr);
  }
  if (!object) {
    POINT p = {info->startPoint.x, info->startPoint.y};
    if (formWindow) ScreenToClient(formWindow, &p);
    object = HitTest(p);
  }
  if (!object || !Owns(object)) {
    delete info;
    return false;
  }
  // These fields must be set before DoDrag: the drop target is called from inside it and reads
  // them to recognise a drag that began in its own container.
  dragArgument = argument;
  dragInfo = info;
  ownDrag = true;
  movedInPlace = false;
  dragged = object;
  object->DoDrag(info);
  // object is not touched from here on, since a completed move may have disposed of it.
  ownDrag = false;
  dragged = nullptr;
  movedInPlace = false;
  dragInfo = nullptr;
  delete info;
  return true;
}

// Returns true once the drag was attempted, even if it was cancelled or no data object could be
// made; StartDrag does not look at the result.
WBool WOleEmbeddedObject::DoDrag(WDragInfo* info) {
  if (!loaded || !info || !site) return false;
  RECT pixels = GetPixelRect();
  POINT start = {info->startPoint.x, info->startPoint.y};
  if (form && form->GetHandle()) ScreenToClient(form->GetHandle(), &start);
  WBool go = false;
  if (GetOption(0x008)) {
    WDragEventData data;
    data.dragInfo = info;
    // A handler that leaves result at 0 refuses the drag. Without a handler the press must lie
    // inside the object's rectangle.
    data.result = 0;
    if (RaiseEvent(DragStartEvent, &data))
      go = data.result != 0;
    else
      go = PtInRect(&pixels, start) != FALSE;
  }
  if (!go) return false;
  WIDropSource* source = new WIDropSource(nullptr);
  source->AddRef();
  // The grip point inside the object travels with the data: a press at (130, 90) on an object at
  // (100, 75) gives (30, 15).
  POINT offset = {start.x - pixels.left, start.y - pixels.top};
  IDataObject* data = CreateDataObject(&offset);
  DWORD effect = DROPEFFECT_NONE;
  // E_FAIL replaces the result when there is no data object, so DragEndEvent is still raised.
  HRESULT hr = data ? DoDragDrop(data, source, DROPEFFECT_MOVE | DROPEFFECT_COPY, &effect) : E_FAIL;
  if (data) data->Release();
  source->Release();
  WDragEventData end;
  end.dragInfo = info;
  RaiseEvent(DragEndEvent, &end);
  // Only a completed move changes the source; after a copy or a cancelled drag the original stays
  // as it is.
  if (hr == DRAGDROP_S_DROP && effect == DROPEFFECT_MOVE) {
    if (site->movedInPlace) {
      WPoint to;
      to.x = site->movedTo.x;
      to.y = site->movedTo.y;
      Move(to);
    } else {
      // site is saved first and no member is read after DisposeFront, because that call may end
      // the life of this object.
      WOleEmbeddedObjectHandler* s = site;
      Destroy();
      s->DisposeFront(this);
    }
  }
  return true;
}

// ---- the drop target
// -----------------------------------------------------------------------------

WOleEmbeddedObjectHandler_IDT::WOleEmbeddedObjectHandler_IDT(WOleEmbeddedObjectHandler* s)
    : WIDropTarget(s),
      data(nullptr),
      inside(false),
      site(s),
      options(0x539),
      feedbackEnabled(true),
      feedbackDrawn(false),
      recordPresent(false),
      linkPossible(false),
      chosenKind(1) {
  feedbackSize.cx = feedbackSize.cy = 30;
  ZeroMemory(&format, sizeof format);
  ZeroMemory(&chosen, sizeof chosen);
  dragOffset.x = dragOffset.y = 0;
  SetRectEmpty(&feedback);
}

WOleEmbeddedObjectHandler_IDT::~WOleEmbeddedObjectHandler_IDT() {
  if (data) data->Release();
}

// A plain drag, or Shift alone, moves; Ctrl copies; Ctrl with Shift links, or copies when the data
// offers no link.
DWORD WOleEmbeddedObjectHandler_IDT::Rule(DWORD keyState) const {
  if (!(keyState & MK_CONTROL)) return DROPEFFECT_MOVE;
  if ((keyState & MK_SHIFT) && linkPossible) return DROPEFFECT_LINK;
  return DROPEFFECT_COPY;
}

// During a drag of the container's own object both sides share the source's record, so its start
// point survives; a foreign drag uses the target's own info.
WDragInfo* WOleEmbeddedObjectHandler_IDT::Record() {
  return site && site->ownDrag && site->dragInfo ? site->dragInfo : &info;
}

// A program handler has the last word, even over an occupied spot, but an effect that is not a
// single one becomes DROPEFFECT_NONE. Otherwise the key rule holds only where CanDropAt finds
// room.
DWORD WOleEmbeddedObjectHandler_IDT::Decide(WEventID event, WDragInfo* record, const POINT& client,
                                            DWORD rule) {
  WForm* form = site ? site->form : nullptr;
  record->effect = rule;
  WDragEventData event_data;
  event_data.dragInfo = record;
  event_data.effect = rule;
  if (form && form->CallEventHandler(event, form, &event_data) &&
      !IsWindowDragDefault(event_data.handler)) {
    DWORD chosenEffect = event_data.effect;
    return IsEffect(chosenEffect) ? chosenEffect : DROPEFFECT_NONE;
  }
  return site && site->CanDropAt(client) ? rule : DROPEFFECT_NONE;
}

void WOleEmbeddedObjectHandler_IDT::DrawFeedback(const POINT& client) {
  if (!feedbackEnabled || !site || !site->formWindow) return;
  // DrawFocusRect inverts pixels, so a second call with the same rectangle removes the first. The
  // old frame must go before feedback is overwritten, or it could no longer be erased.
  EraseFeedback();
  RECT r = {client.x, client.y, client.x + feedbackSize.cx, client.y + feedbackSize.cy};
  OffsetRect(&r, -dragOffset.x, -dragOffset.y);
  if (IsRectEmpty(&r)) return;
  HDC dc = GetDC(site->formWindow);
  if (!dc) return;
  DrawFocusRect(dc, &r);
  ReleaseDC(site->formWindow, dc);
  feedback = r;
  feedbackDrawn = true;
}

void WOleEmbeddedObjectHandler_IDT::EraseFeedback() {
  if (!feedbackEnabled || !feedbackDrawn || !site || !site->formWindow) return;
  HDC dc = GetDC(site->formWindow);
  if (dc) {
    DrawFocusRect(dc, &feedback);
    ReleaseDC(site->formWindow, dc);
  }
  feedbackDrawn = false;
}

// A refusal answers S_OK with DROPEFFECT_NONE and leaves data null, which makes DragOver and
// DragLeave idle and Drop fail until the next entry.
HRESULT STDMETHODCALLTYPE WOleEmbeddedObjectHandler_IDT::DragEnter(IDataObject* dragged,
                                                                   DWORD keyState, POINTL point,
                                                                   DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  if (!site || site->disableDragDrop || !dragged) return S_OK;
  if (data) data->Release();
  data = nullptr;
  linkPossible = site->QueryLinkFromData(dragged, nullptr, nullptr);
  chosenKind = 1;
  if (!site->QueryCreateFromData(dragged, &chosen, &chosenKind)) {
    // Data that can only be linked is taken from foreign sources; the container's own drag never
    // falls back to a link.
    if (site->ownDrag || !linkPossible) return S_OK;
    site->QueryLinkFromData(dragged, &chosen, &chosenKind);
  }
  feedbackSize.cx = feedbackSize.cy = 30;
  dragOffset.x = dragOffset.y = 0;
  options = 0x539;
  recordPresent = false;
  WOlePrivateClipRecord record;
  // The private record gives size and grip point in pixels along with the object's original format
  // and options, so no descriptor has to be converted.
  if (chosen.cfFormat == WOleEmbeddedObjectHandler::GetPrivateFormat() &&
      WOleReadPrivateRecord(dragged, chosen.cfFormat, record)) {
    feedbackSize.cx = record.width;
    feedbackSize.cy = record.height;
    dragOffset.x = record.dragX;
    dragOffset.y = record.dragY;
    format.cfFormat = record.cf;
    format.ptd = nullptr;
    format.dwAspect = record.aspect;
    format.lindex = record.lindex;
    format.tymed = record.tymed;
    options = record.options;
    recordPresent = true;
  } else {
    FORMATETC f = {static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Object Descriptor")), nullptr,
                   DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    HRESULT hr = dragged->GetData(&f, &medium);
    if (FAILED(hr) && linkPossible) {
      f.cfFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Link Source Descriptor"));
      hr = dragged->GetData(&f, &medium);
    }
    if (SUCCEEDED(hr)) {
      if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        SIZE_T size = GlobalSize(medium.hGlobal);
        const OBJECTDESCRIPTOR* d =
            static_cast<const OBJECTDESCRIPTOR*>(GlobalLock(medium.hGlobal));
        // A foreign descriptor is only read when its block holds what it
        // claims.
        if (d && VxObjectDescriptorIsWhole(d, size)) {
          // The rectangles start at 0, so right and bottom hold the converted width and height.
          // The descriptor uses HIMETRIC, 2540 units to the inch, which is 96 pixels at 96 dpi.
          RECT extent = {0, 0, d->sizel.cx, d->sizel.cy};
          RECT offset = {0, 0, d->pointl.x, d->pointl.y};
          WOleConvertHimetric(&extent, nullptr, true);
          WOleConvertHimetric(&offset, nullptr, true);
          // A descriptor without a size keeps the 30 by 30 frame set above.
          if (d->sizel.cx && d->sizel.cy) {
            feedbackSize.cx = extent.right;
            feedbackSize.cy = extent.bottom;
          }
          dragOffset.x = offset.right;
          dragOffset.y = offset.bottom;
        }
        if (d) GlobalUnlock(medium.hGlobal);
      }
      ReleaseStgMedium(&medium);
    }
  }
  POINT client = ToClient(site->formWindow, point);
  WDragInfo* record_ = Record();
  // Only the target's own record is reset; resetting a shared one would lose the start point of
  // the running drag.
  if (record_ == &info) {
    info.Initialize(nullptr);
    info.currentKeyState = keyState;
  }
  record_->currentPoint.x = point.x;
  record_->currentPoint.y = point.y;
  record_->currentKeyState = keyState;
  DWORD chosenEffect = Decide(DragEnterEvent, record_, client, Rule(keyState));
  // The reference is taken only on acceptance, and DragLeave or Drop gives it back.
  if (chosenEffect != DROPEFFECT_NONE) {
    data = dragged;
    data->AddRef();
    if (!site->ownDrag && site->formWindow) {
      BringWindowToTop(site->formWindow);
      site->PostUpdate();
    }
    inside = true;
    DrawFeedback(client);
  }
  *effect = chosenEffect;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObjectHandler_IDT::DragOver(DWORD keyState, POINTL point,
                                                                  DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  if (!data || !site) return S_OK;
  POINT client = ToClient(site->formWindow, point);
  WDragInfo* record = Record();
  record->currentPoint.x = point.x;
  record->currentPoint.y = point.y;
  record->currentKeyState = keyState;
  *effect = Decide(DragOverEvent, record, client, Rule(keyState));
  // Only the corner is compared, as the frame size stays fixed after DragEnter. An unmoved pointer
  // then causes no erase and redraw, which would flicker.
  RECT wanted = {client.x - dragOffset.x, client.y - dragOffset.y, 0, 0};
  if (inside && (!feedbackDrawn || wanted.left != feedback.left || wanted.top != feedback.top))
    DrawFeedback(client);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObjectHandler_IDT::DragLeave() {
  if (!data) return S_OK;
  WForm* form = site ? site->form : nullptr;
  WDragEventData event_data;
  event_data.dragInfo = Record();
  if (form) form->CallEventHandler(DragLeaveEvent, form, &event_data);
  if (inside) EraseFeedback();
  inside = false;
  data->Release();
  data = nullptr;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObjectHandler_IDT::Drop(IDataObject* dropped, DWORD keyState,
                                                              POINTL point, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  if (!data || !site) return E_FAIL;
  // The frame is removed before handlers or the paste can repaint the form; inverting afterwards
  // would leave marks.
  EraseFeedback();
  inside = false;
  data->Release();
  data = nullptr;
  if (!dropped) return E_FAIL;
  POINT client = ToClient(site->formWindow, point);
  WDragInfo* record = Record();
  record->currentPoint.x = point.x;
  record->currentPoint.y = point.y;
  record->currentKeyState = keyState;
  DWORD chosenEffect = Decide(DragDropEvent, record, client, Rule(keyState));
  if (chosenEffect == DROPEFFECT_NONE) return E_FAIL;
  WOlePrivateClipRecord drop = {};
  drop.x = client.x;
  drop.y = client.y;
  drop.dragX = dragOffset.x;
  drop.dragY = dragOffset.y;
  drop.width = recordPresent ? feedbackSize.cx : 0;
  drop.height = recordPresent ? feedbackSize.cy : 0;
  const FORMATETC& f =
      chosen.cfFormat == WOleEmbeddedObjectHandler::GetPrivateFormat() && recordPresent ? format
                                                                                        : chosen;
  drop.cf = f.cfFormat;
  drop.aspect = f.dwAspect;
  drop.lindex = f.lindex;
  drop.tymed = f.tymed;
  drop.options = options;
  // Nothing is pasted for a move inside the container. The corner is noted, and DoDrag moves the
  // existing object once DoDragDrop returns.
  if (site->ownDrag && chosenEffect == DROPEFFECT_MOVE) {
    site->movedInPlace = true;
    site->movedTo.x = client.x - dragOffset.x;
    site->movedTo.y = client.y - dragOffset.y;
    *effect = chosenEffect;
    return S_OK;
  }
  site->movedInPlace = false;
  FORMATETC pasteFormat;
  WOleCreationKind kind = 1;
  // The format is queried again because the keys may have changed since DragEnter: data accepted
  // for a copy can be dropped as a link.
  WBool known = chosenEffect == DROPEFFECT_LINK
                    ? site->QueryLinkFromData(dropped, &pasteFormat, &kind)
                    : site->QueryCreateFromData(dropped, &pasteFormat, &kind);
  drop.kind = kind;
  // The effect is reported only after a successful paste. A source told of a move deletes its
  // original, so a failed paste must leave DROPEFFECT_NONE.
  if (known && site->PasteFromData(dropped, &pasteFormat, kind, &drop, nullptr, true)) {
    *effect = chosenEffect;
    return S_OK;
  }
  return E_FAIL;
}
