// In-place activation: the container's frame and document window, the merged
// menu of the three container groups, border negotiation through events and the
// container's message filter.
#include <vexmol/waccel.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wolecontainer.hpp>
#include <vexmol/woleembed.hpp>
#include <vexmol/woleinplace.hpp>
#include <vexmol/woleutil.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wthread.hpp>

// Lets an embedded object activate in place inside a form: it lends the object a merged menu,
// border space, status text and a chance at keystrokes. The object calls the frame or document
// window interfaces, which raise events on the form and fall back to their base classes when no
// handler takes a border event. For menus, InsertMenus fills the shared menu from three groups,
// SetMenu swaps the composite into the form and later restores the saved menu, and RemoveMenus
// detaches the popups. CreateInPlaceFrame has to run first, since it makes the groups and the
// frame. Several containers can share one frame through FrameContainer.
WBorderEventData::WBorderEventData() {}
WBorderWidthsEventData::WBorderWidthsEventData() : left(0), top(0), bottom(0), right(0) {}
WSetStatusTextEventData::WSetStatusTextEventData() : text(nullptr) {}

namespace {

// GetBorderEvent on a form; true with the rectangle (x, y, x + width, y +
// height) when taken.
WBool RaiseGetBorder(WForm* form, WRect start, RECT* border) {
  if (!form || !border) return false;
  WBorderEventData data;
  // The handler starts from this rectangle and may edit it; the result is converted from position
  // and size to edges, so x = 10 with width = 200 gives right = 210.
  data.rect = start;
  if (!form->CallEventHandler(GetBorderEvent, form, &data)) return false;
  border->left = data.rect.x;
  border->top = data.rect.y;
  border->right = data.rect.x + data.rect.width;
  border->bottom = data.rect.y + data.rect.height;
  return true;
}

// RequestBorderSpaceEvent: S_OK, INPLACE_E_NOTOOLSPACE when a handler refused,
// S_FALSE when no handler took it.
HRESULT RaiseRequestBorder(WForm* form, LPCBORDERWIDTHS widths) {
  if (!form || !widths) return S_FALSE;
  WBorderWidthsEventData data;
  data.left = widths->left;
  data.top = widths->top;
  data.bottom = widths->bottom;
  data.right = widths->right;
  // Preset to granted, so a handler that leaves result alone accepts the request; only one that
  // sets it to 0 refuses.
  data.result = 1;
  if (!form->CallEventHandler(RequestBorderSpaceEvent, form, &data)) return S_FALSE;
  return data.result == 0 ? INPLACE_E_NOTOOLSPACE : S_OK;
}

WBool RaiseSetBorder(WForm* form, LPCBORDERWIDTHS widths) {
  if (!form || !widths) return false;
  // The event's rect carries four border widths here, not a rectangle: x is left, y is top, width
  // is bottom and height is right. A 30 pixel toolbar at the top with 20 pixels at the bottom
  // arrives as x 0, y 30, width 20, height 0.
  WBorderEventData data;
  data.rect.x = widths->left;
  data.rect.y = widths->top;
  data.rect.width = widths->bottom;
  data.rect.height = widths->right;
  return form->CallEventHandler(SetBorderSpaceEvent, form, &data);
}

// A group holds stand-ins of the form's entries (a popup sharing the form's
// popup handle, a copy of an item): adding the form's own entries would take
// them out of the form's menu.
void ClearMenuGroup(WMenu* group) {
  if (!group) return;
  // Runs from the end because each removal shifts the later entries down. An entry leaves the
  // group before it is deleted, so the group does not keep a pointer to a dead object.
  for (WInt i = group->GetCount() - 1; i >= 0; --i) {
    WPopupMenu* popup = group->GetPopupMenu(i);
    if (popup) {
      group->RemovePopup(i);
      delete popup;
      continue;
    }
    WMenuItem* item = group->GetItem(i);
    if (item) {
      group->RemoveItem(i);
      delete item;
    }
  }
}

// Finds the entry at i and sets at most one of popup and item; a missing entry answers 0, which
// callers treat as belonging to no group.
WNegotiatePosition GroupOf(WMenu* menu, WInt i, WPopupMenu** popup, WMenuItem** item) {
  *popup = menu->GetPopupMenu(i);
  *item = *popup ? nullptr : menu->GetItem(i);
  WMenuObject* entry = *popup ? static_cast<WMenuObject*>(*popup) : *item;
  return entry ? entry->GetNegotiatePosition() : 0;
}

// Appends the group's entries to the shared menu; answers the group's entry
// count.
LONG AppendMenuGroup(HMENU shared, WMenu* group) {
  if (!group) return 0;
  WInt count = group->GetCount();
  for (WInt i = 0; i < count; ++i) {
    WPopupMenu* popup = group->GetPopupMenu(i);
    if (popup) {
      // The shared menu gets the form's own popup handle, not a copy of the popup, which is why
      // RemoveMenus has to detach it before the shared menu is destroyed.
      if (popup->GetHandle())
        AppendMenuA(shared, MF_POPUP, reinterpret_cast<UINT_PTR>(popup->GetHandle()),
                    popup->GetText().GetAnsiText());
      continue;
    }
    WMenuItem* item = group->GetItem(i);
    if (!item) continue;
    // AppendMenuA creates a new entry, so the checked and disabled states have to be passed along
    // as flags.
    UINT flags = MF_STRING;
    if (item->GetChecked()) flags |= MF_CHECKED;
    if (!item->GetEnabled()) flags |= MF_GRAYED;
    AppendMenuA(shared, flags, item->GetID(), item->GetText().GetAnsiText());
  }
  return count;
}

// The composite wraps a menu handle, so its item objects do not have the form's handlers; the id
// is the only link between the two. Items with id 0 cannot be matched and are skipped.
void CopyItemHandlers(WMenuItem* item, WMenu* composite) {
  if (!item || !item->GetID()) return;
  WMenuItem* target = composite->GetItem(WResourceID(item->GetID()), true);
  if (!target || target == item) return;
  const WEventID events[] = {ClickEvent, SelectEvent};
  for (WEventID e : events) {
    WObject* object = nullptr;
    WEventHandler handler = nullptr;
    void* user = nullptr;
    if (item->GetEventHandler(e, &object, &handler, &user) && handler)
      target->SetEventHandler(e, object, handler, user);
  }
}

// Gives the composite menu's items with the ids of the form's items the form
// items' first click and select handlers.
void CopyHandlers(WMenu* source, WMenu* composite) {
  for (WInt i = 0; i < source->GetCount(); ++i) {
    WPopupMenu* popup = source->GetPopupMenu(i);
    if (popup) {
      // Recurses into the popup but keeps passing the same composite, so lookups by id still start
      // at its top.
      CopyHandlers(popup, composite);
      continue;
    }
    CopyItemHandlers(source->GetItem(i), composite);
  }
}

}  // namespace

// ---- frame
// --------------------------------------------------------------------------------------

WOleIContainer_IPF::WOleIContainer_IPF(WOleIContainer* c, HWND window, IUnknown* outerUnknown)
    : WIOleInPlaceFrame(outerUnknown, window),
      container(c),
      savedMenu(nullptr),
      compositeMenu(nullptr),
      activeWindow(nullptr),
      frameWindow(window) {}

// The composite belongs to this object; savedMenu is the form's own menu and must not be deleted
// here.
WOleIContainer_IPF::~WOleIContainer_IPF() { delete compositeMenu; }

HRESULT STDMETHODCALLTYPE WOleIContainer_IPF::ContextSensitiveHelp(BOOL) { return S_OK; }

HRESULT STDMETHODCALLTYPE WOleIContainer_IPF::GetBorder(RECT* border) {
  WForm* form = container ? container->GetForm() : nullptr;
  // The handler is offered the form's client rectangle to trim; without a handler the base class
  // works out the border.
  if (form && RaiseGetBorder(form, form->GetClientRectangle(false), border)) return S_OK;
  return WIOleInPlaceFrame::GetBorder(border);
}

HRESULT STDMETHODCALLTYPE WOleIContainer_IPF::RequestBorderSpace(LPCBORDERWIDTHS widths) {
  HRESULT hr = RaiseRequestBorder(container ? container->GetForm() : nullptr, widths);
  // S_FALSE is RaiseRequestBorder's sign that nobody answered, not a result for the object, so it
  // is replaced by the base class's decision. A refusal goes out unchanged.
  return hr == S_FALSE ? WIOleInPlaceFrame::RequestBorderSpace(widths) : hr;
}

HRESULT STDMETHODCALLTYPE WOleIContainer_IPF::SetBorderSpace(LPCBORDERWIDTHS widths) {
  if (!widths) return S_OK;
  if (RaiseSetBorder(container ? container->GetForm() : nullptr, widths)) return S_OK;
  return WIOleInPlaceFrame::SetBorderSpace(widths);
}

HRESULT STDMETHODCALLTYPE WOleIContainer_IPF::InsertMenus(HMENU shared,
                                                          LPOLEMENUGROUPWIDTHS widths) {
  if (!container || !shared) return E_INVALIDARG;
  // Rebuilt on each call, so the object sees the form's menu with its present texts, checks and
  // enabled states.
  container->BuildMenuGroups();
  LONG counts[3];
  for (int i = 0; i < 3; ++i) counts[i] = AppendMenuGroup(shared, container->groups[i]);
  if (widths) {
    // Of the six group widths the container fills 0, 2 and 4, and the object fills the odd ones
    // between them. Groups with 1, 2 and 1 entries give width[0] = 1, width[2] = 2 and width[4] =
    // 1.
    widths->width[0] = counts[0];
    widths->width[2] = counts[1];
    widths->width[4] = counts[2];
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WOleIContainer_IPF::SetMenu(HMENU shared, HOLEMENU oleMenu,
                                                      HWND activeObject) {
  WForm* form = container ? container->GetForm() : nullptr;
  if (!form) return E_UNEXPECTED;
  if (shared || oleMenu) {
    // A second install while a composite is in place is ignored; otherwise savedMenu would be
    // overwritten with the composite and the form's menu lost. GetNegotiateMenus is asked only on
    // this path, so turning it off later does not block the restore below.
    if (!shared || compositeMenu || savedMenu || !container->GetNegotiateMenus()) return S_OK;
    compositeMenu = new WMenu(true, shared);
    WMenu* own = form->GetMenu();
    for (WInt i = 0; own && i < own->GetCount(); ++i) {
      WPopupMenu* popup;
      WMenuItem* item;
      WNegotiatePosition group = GroupOf(own, i, &popup, &item);
      // The same range test as in BuildMenuGroups: entries outside positions 1 to 3 were not
      // merged, so there is nothing to connect.
      if (group < 1 || group > 3) continue;
      if (popup)
        CopyHandlers(popup, compositeMenu);
      else
        CopyItemHandlers(item, compositeMenu);
    }
    WAcceleratorTable accelerators;
    // Taken before the menu swap and set again after it, so the form keeps its shortcuts whatever
    // SetMenu does to the table.
    accelerators.Create(form->GetAcceleratorTable());
    savedMenu = form->GetMenu();
    form->SetMenu(compositeMenu);
    form->SetAcceleratorTable(accelerators);
    activeWindow = activeObject;
  } else {
    if (!compositeMenu) return S_OK;
    // The form must have its own menu back before the composite is deleted, or it would be left
    // pointing at a dead menu.
    form->SetMenu(savedMenu);
    delete compositeMenu;
    compositeMenu = nullptr;
    savedMenu = nullptr;
    activeWindow = nullptr;
  }
  // Reached after both an install and a restore. With a null oleMenu the call removes OLE's menu
  // dispatching from the frame window.
  return OleSetMenuDescriptor(oleMenu, frameWindow, activeObject, nullptr, nullptr);
}

HRESULT STDMETHODCALLTYPE WOleIContainer_IPF::RemoveMenus(HMENU shared) {
  if (!shared) return S_OK;
  // Counts down because removal renumbers the later entries. RemoveMenu detaches a submenu without
  // destroying it, so the form's popup handles outlive the shared menu; DeleteMenu would destroy
  // them.
  for (int i = GetMenuItemCount(shared) - 1; i >= 0; --i)
    if (GetSubMenu(shared, i)) RemoveMenu(shared, i, MF_BYPOSITION);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WOleIContainer_IPF::SetStatusText(LPCOLESTR text) {
  WForm* form = container ? container->GetForm() : nullptr;
  char* ansi = nullptr;
  int length = 0;
  // Null text and a failed conversion both leave ansi null, and the event is still raised with a
  // null text, so handlers must expect one.
  if (text && !WOleWideToAnsiAlloc(text, &ansi, &length, false)) ansi = nullptr;
  if (form) {
    WSetStatusTextEventData data;
    data.text = ansi;
    form->CallEventHandler(SetStatusTextEvent, form, &data);
  }
  // The buffer lives only as long as the event, so a handler that wants to keep the text must copy
  // it.
  if (ansi) WOleFreeAlloc(ansi);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE WOleIContainer_IPF::EnableModeless(BOOL) { return S_OK; }

HRESULT STDMETHODCALLTYPE WOleIContainer_IPF::TranslateAccelerator(LPMSG message, WORD) {
  WForm* form = container ? container->GetForm() : nullptr;
  if (!form || !message) return S_FALSE;
  // The form filters a copy, so the object's own MSG stays untouched; S_FALSE tells the object
  // that the key is still its to handle.
  WMessage copy;
  copy.window = message->hwnd;
  copy.message = message->message;
  copy.wParam = message->wParam;
  copy.lParam = message->lParam;
  copy.time = message->time;
  copy.point = message->pt;
  WBool handled = false;
  return form->FilterMessage(copy, handled) ? S_OK : S_FALSE;
}

// ---- document window
// ----------------------------------------------------------------------------

WOleEmbeddedObjectHandler_IPUIW::WOleEmbeddedObjectHandler_IPUIW(WOleEmbeddedObjectHandler* s,
                                                                 HWND window)
    : WIOleInPlaceUIWindow(s, window), site(s) {}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObjectHandler_IPUIW::GetBorder(RECT* border) {
  // Unlike the frame, this starts from a default WRect rather than the form's client area, so a
  // handler that takes the event has to supply the whole rectangle.
  if (site && RaiseGetBorder(site->form, WRect(), border)) return S_OK;
  return WIOleInPlaceUIWindow::GetBorder(border);
}

HRESULT STDMETHODCALLTYPE
WOleEmbeddedObjectHandler_IPUIW::RequestBorderSpace(LPCBORDERWIDTHS widths) {
  HRESULT hr = RaiseRequestBorder(site ? site->form : nullptr, widths);
  // As in the frame, S_FALSE means that no handler answered and the base class decides.
  return hr == S_FALSE ? WIOleInPlaceUIWindow::RequestBorderSpace(widths) : hr;
}

HRESULT STDMETHODCALLTYPE WOleEmbeddedObjectHandler_IPUIW::SetBorderSpace(LPCBORDERWIDTHS widths) {
  if (!widths) return S_OK;
  if (RaiseSetBorder(site ? site->form : nullptr, widths)) return S_OK;
  return WIOleInPlaceUIWindow::SetBorderSpace(widths);
}

// ---- container operations
// --------------------------------------------------------------------------

WBool WOleIContainer::CreateInPlaceFrame() {
  // Safe to repeat: existing groups and an existing frame are kept. If a group has no handle the
  // method stops before creating the frame, and the groups made so far remain for the next try or
  // for DestroyInPlaceFrame.
  for (int i = 0; i < 3; ++i)
    if (!groups[i]) groups[i] = new WMenu(true, nullptr);
  for (int i = 0; i < 3; ++i)
    if (!groups[i] || !groups[i]->GetHandle()) return false;
  if (!frame)
    frame = new WOleIContainer_IPF(this, form ? form->GetHandle() : nullptr,
                                   outer ? outer : static_cast<IUnknown*>(this));
  return frame != nullptr;
}

void WOleIContainer::DestroyInPlaceFrame() {
  // The frame goes first because its InsertMenus reads the groups. Null groups are fine, as both
  // ClearMenuGroup and delete accept them.
  delete frame;
  frame = nullptr;
  for (int i = 0; i < 3; ++i) {
    ClearMenuGroup(groups[i]);
    delete groups[i];
    groups[i] = nullptr;
  }
}

// The container whose frame is used: the one chosen with SetInplaceFrame, or else this one, so the
// result is not null.
WOleIContainer* WOleIContainer::FrameContainer() const {
  return site && site->frameContainer ? site->frameContainer : const_cast<WOleIContainer*>(this);
}

void WOleIContainer::BuildMenuGroups() {
  // Emptied before the menu is looked up, so a form without a menu ends with empty groups instead
  // of stale entries.
  for (int i = 0; i < 3; ++i) ClearMenuGroup(groups[i]);
  WMenu* menu = form ? form->GetMenu() : nullptr;
  if (!menu) return;
  for (WInt i = 0; i < menu->GetCount(); ++i) {
    WPopupMenu* popup;
    WMenuItem* item;
    WNegotiatePosition position = GroupOf(menu, i, &popup, &item);
    // Positions are 1-based and the array 0-based, so position 3 goes to groups[2]; 0 and anything
    // above 3 stays out of the merge.
    if (position < 1 || position > 3 || !groups[position - 1]) continue;
    WMenu* group = groups[position - 1];
    if (popup) {
      WPopupMenu* standIn =
          new WPopupMenu(popup->GetText().GetAnsiText(), true, popup->GetHandle());
      group->AddPopup(standIn, -1, false);
    } else if (item) {
      // The copy keeps the id, which CopyItemHandlers later uses to find the form item's
      // counterpart in the composite.
      WMenuItem* copy = new WMenuItem(item->GetID(), item->GetText().GetAnsiText());
      group->AddItem(copy, -1, false);
      copy->SetChecked(item->GetChecked());
      copy->SetEnabled(item->GetEnabled());
    }
  }
}

WBool WOleIContainer::RenegotiateBorder() {
  WOleIContainer* owner = FrameContainer();
  WOleIContainer_IPF* f = owner ? owner->frame : nullptr;
  RECT border;
  // An object active in the frame comes first; the document window is tried only when there is
  // none. The frame may belong to another container, while uiWindow is this site's own.
  // ResizeBorder's last argument tells the object which of the two is asking.
  if (f && f->activeObject) {
    if (FAILED(f->GetBorder(&border))) return false;
    return SUCCEEDED(f->activeObject->ResizeBorder(&border, f, TRUE));
  }
  WIOleInPlaceUIWindow* ui = site ? site->uiWindow : nullptr;
  if (ui && ui->activeObject) {
    if (FAILED(ui->GetBorder(&border))) return false;
    return SUCCEEDED(ui->activeObject->ResizeBorder(&border, ui, FALSE));
  }
  return false;
}

WString WOleIContainer::GetActiveObjectName() const {
  WOleIContainer* owner = FrameContainer();
  // Looks in the same order as RenegotiateBorder but also needs a name, so a frame object without
  // one falls through to the document window, and then to an empty string.
  if (owner && owner->frame && owner->frame->activeObject && owner->frame->activeName)
    return *owner->frame->activeName;
  WIOleInPlaceUIWindow* ui = site ? site->uiWindow : nullptr;
  if (ui && ui->activeObject && ui->activeName) return *ui->activeName;
  return WString("");
}

WBool WOleIContainer::FilterMessage(WMessageFilterData* data) {
  WOleIContainer* owner = FrameContainer();
  WOleIContainer_IPF* f = owner ? owner->frame : nullptr;
  if (!f || !data) return false;
  WMessage& m = data->message;
  MSG copy = {};
  copy.hwnd = m.window;
  copy.message = m.message;
  copy.wParam = m.wParam;
  copy.lParam = m.lParam;
  copy.time = m.time;
  copy.pt = m.point;
  WBool handled = false;
  if (f->activeObject) {
    // S_FALSE means not translated yet is a success code, so only S_OK counts as handled. If the
    // frame has an active object that declines, the document window is not asked.
    handled = f->activeObject->TranslateAccelerator(&copy) == S_OK;
  } else if (site && site->uiWindow && site->uiWindow->activeObject) {
    handled = site->uiWindow->activeObject->TranslateAccelerator(&copy) == S_OK;
  }
  // Only key presses go on to the embedded controls, in index order, and the first to accept one
  // ends the search.
  if (!handled && site && (copy.message == WM_KEYDOWN || copy.message == WM_SYSKEYDOWN))
    for (WInt i = 0; i < site->GetObjectCount() && !handled; ++i) {
      WOleEmbeddedObject* o = site->GetObjectAt(i);
      if (o->GetOleControl()) handled = o->TranslateControlAccelerator(copy);
    }
  if (handled) {
    // A handled message is turned into WM_NULL without a window, so dispatching it later has no
    // effect. The other fields come from copy, which the object could change through the pointer.
    m.window = nullptr;
    m.message = WM_NULL;
    m.wParam = copy.wParam;
    m.lParam = copy.lParam;
    m.time = copy.time;
    m.point = copy.pt;
  }
  return handled;
}

// ---- front end
// ------------------------------------------------------------------------------------

WBool WOleContainer::SetNegotiateMenus(WBool on) {
  if (_container) {
    if (on)
      _container->flags |= 0x2;
    else
      _container->flags &= ~0x2UL;
  }
  return true;
}

WBool WOleContainer::GetNegotiateMenus() const {
  return _container && _container->GetNegotiateMenus();
}

WBool WOleContainer::SetInplaceFrame(WOleContainer* frame) {
  if (!_container || !_container->site) return false;
  // A null frame, or one without a container, points the site back at its own container, so
  // passing null undoes sharing. GetInplaceFrame then answers this container's front end, and null
  // only while nothing has been set.
  _container->site->frameContainer =
      frame && frame->IContainer() ? frame->IContainer() : _container;
  return true;
}

WOleContainer* WOleContainer::GetInplaceFrame() const {
  if (!_container || !_container->site || !_container->site->frameContainer) return nullptr;
  return _container->site->frameContainer->GetContainer();
}

WBool WOleContainer::RenegotiateBorder() { return _container && _container->RenegotiateBorder(); }

WString WOleContainer::GetActiveObjectName() const {
  return _container ? _container->GetActiveObjectName() : WString("");
}
