// The toolbar: item records, the native buttons, bitmaps and strings, the customisation store,
// notifications, the private container form and the size the toolbar wants for a rectangle.
#include <vexmol/wapplication.hpp>
#include <vexmol/wdock.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wtoolbar.hpp>
#include <vexmol/wtooltip.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// Keeps a native toolbar inside a private WForm and presents the pair as one control: parent,
// position and rectangle go by the container, button messages go to _handle. Added items become
// native buttons and also records in _store, which feeds the customisation dialog.
// PrepareForCustomization arranges those records in the live order, and ProcessCommand answers the
// dialog from them. _store->prepared is -1 while the records are not arranged, and adding items, a
// reset or the end of adjusting sets it back to that. CalculateSize finds the size for a rectangle
// and fits both windows to it.
W_CLASS_IMPLEMENT(WToolbar, WControl)

// ---- WToolbarItemInfo --------------------------------------------------------------------

WToolbarItemInfo::WToolbarItemInfo()
    : style(WTISButton),
      bitmapIndex(0),
      stringIndex(0),
      enabled(true),
      checked(false),
      pressed(false),
      indeterminate(false),
      hidden(false),
      lineBreak(false),
      userData(0),
      handle(-1),
      onToolbar(true) {}

// The fields are copied one by one here and in operator=. A new field has to be added to both, or
// it is lost when StoreItems and PrepareForCustomization move records between arrays.
WToolbarItemInfo::WToolbarItemInfo(const WToolbarItemInfo& other)
    : style(other.style),
      bitmapIndex(other.bitmapIndex),
      stringIndex(other.stringIndex),
      enabled(other.enabled),
      checked(other.checked),
      pressed(other.pressed),
      indeterminate(other.indeterminate),
      hidden(other.hidden),
      lineBreak(other.lineBreak),
      userData(other.userData),
      handle(other.handle),
      onToolbar(other.onToolbar),
      text(other.text) {}

WToolbarItemInfo& WToolbarItemInfo::operator=(const WToolbarItemInfo& other) {
  style = other.style;
  bitmapIndex = other.bitmapIndex;
  stringIndex = other.stringIndex;
  enabled = other.enabled;
  checked = other.checked;
  pressed = other.pressed;
  indeterminate = other.indeterminate;
  hidden = other.hidden;
  lineBreak = other.lineBreak;
  userData = other.userData;
  handle = other.handle;
  onToolbar = other.onToolbar;
  text = other.text;
  return *this;
}

WToolbarItemInfo::~WToolbarItemInfo() {}

// ---- WToolbar ----------------------------------------------------------------------------

namespace {

// The window's rectangle in its parent's client coordinates.
RECT RectangleInParent(HWND window) {
  RECT rect = {0, 0, 0, 0};
  ::GetWindowRect(window, &rect);
  HWND parent = ::GetParent(window);
  // The RECT is mapped as two points, its corners. A window without a parent keeps its screen
  // coordinates.
  if (parent) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void SizeWindow(HWND window, int width, int height) {
  // A null window is skipped, so callers need no test of their own. The zero position is ignored
  // because of SWP_NOMOVE; PlaceWindow does the same with the size.
  if (window) ::SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

void PlaceWindow(HWND window, int x, int y) {
  if (window) ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

WToolbarEventData::WToolbarEventData() : item(-1) {}

WToolbarDragEndEventData::WToolbarDragEndEventData() : item(-1), window(nullptr) {}

namespace {

// A state query's answer: non-zero when set, -1 when no button has the id.
bool IsSet(LRESULT answer) { return answer != 0 && answer != -1; }

// Item style <-> native button style.
BYTE NativeStyle(WToolbarItemStyle style) {
  switch (style) {
    case WTISCheck:
      return TBSTYLE_CHECK;
    case WTISCheckGroup:
      return TBSTYLE_CHECKGROUP;
    case WTISGroup:
      return TBSTYLE_GROUP;
    case WTISSeparator:
      return TBSTYLE_SEP;
    default:
      return TBSTYLE_BUTTON;
  }
}

bool ItemStyle(BYTE native, WToolbarItemStyle& style) {
  switch (native) {
    case TBSTYLE_BUTTON:
      style = WTISButton;
      return true;
    case TBSTYLE_CHECK:
      style = WTISCheck;
      return true;
    case TBSTYLE_CHECKGROUP:
      style = WTISCheckGroup;
      return true;
    case TBSTYLE_GROUP:
      style = WTISGroup;
      return true;
    case TBSTYLE_SEP:
      style = WTISSeparator;
      return true;
    default:
      // For an unknown native style the output is left untouched, and callers rely on that:
      // GetButtonStyle keeps its preset value and FromNative the style already in the record.
      return false;
  }
}

TBBUTTON ToNative(const WToolbarItemInfo& item) {
  TBBUTTON b = {};
  b.iBitmap = item.bitmapIndex;
  // The item's handle serves as the native command id, which is how the state messages and IndexOf
  // find the button again.
  b.idCommand = item.handle;
  BYTE state = 0;
  if (item.pressed) state |= TBSTATE_PRESSED;
  if (item.enabled) state |= TBSTATE_ENABLED;
  if (item.checked) state |= TBSTATE_CHECKED;
  if (item.indeterminate) state |= TBSTATE_INDETERMINATE;
  if (item.hidden) state |= TBSTATE_HIDDEN;
  // A line break brings the enabled state with it, as in SetLineBreak: an item with enabled false
  // and lineBreak true goes in as enabled.
  if (item.lineBreak) state |= TBSTATE_WRAP | TBSTATE_ENABLED;
  b.fsState = state;
  b.fsStyle = NativeStyle(item.style);
  b.dwData = static_cast<DWORD_PTR>(item.userData);
  b.iString = item.stringIndex;
  return b;
}

// Handle, text and onToolbar are not touched. PrepareForCustomization copies the stored record
// first and then lets this bring the rest up to date.
void FromNative(const TBBUTTON& b, WToolbarItemInfo& item) {
  item.bitmapIndex = b.iBitmap;
  item.stringIndex = static_cast<WLong>(b.iString);
  item.userData = static_cast<WLong>(b.dwData);
  item.pressed = (b.fsState & TBSTATE_PRESSED) != 0;
  item.enabled = (b.fsState & TBSTATE_ENABLED) != 0;
  item.checked = (b.fsState & TBSTATE_CHECKED) != 0;
  item.indeterminate = (b.fsState & TBSTATE_INDETERMINATE) != 0;
  item.hidden = (b.fsState & TBSTATE_HIDDEN) != 0;
  item.lineBreak = (b.fsState & TBSTATE_WRAP) != 0;
  ItemStyle(b.fsStyle, item.style);
}

}  // namespace

WToolbar::WToolbar()
    : _nextHandle(0),
      _autoSize(false),
      _storedCount(0),
      _holdsSeparators(false),
      _store(nullptr),
      _container(nullptr),
      _ownedToolTip(nullptr) {
  W_TRACE_SCOPE("WToolbar::WToolbar()");
  // These are the native control's own default sizes, so the fields agree with a new window until
  // SetBitmapSize or SetButtonSize changes them.
  _bitmapSize.cx = 16;
  _bitmapSize.cy = 15;
  _buttonSize.cx = 24;
  _buttonSize.cy = 22;
  SetEventHandler(NeedToolTipTextEvent, this,
                  W_EVENT_HANDLER(&WToolbar::NeedToolTipTextEventHandler));
  // The window's default right-button handlers would take the toolbar's clicks.
  RemoveEventHandler(RightButtonUpEvent);
  RemoveEventHandler(RightButtonDownEvent);
}

WToolbar::~WToolbar() {
  W_TRACE_SCOPE("WToolbar::~WToolbar()");
  if (_store) {
    delete[] _store->items;
    delete _store;
    _store = nullptr;
  }
  // Both references to the tooltip are cleared before it is deleted, so nothing that runs during
  // the deletion finds it through the toolbar.
  WToolTip* tip = _ownedToolTip;
  _ownedToolTip = nullptr;
  WWindow::SetToolTip(nullptr);
  delete tip;
  // The native toolbar is the container's child: let it go before the container does.
  if (_container && _handle && ::IsWindow(_handle)) ::DestroyWindow(_handle);
  // The control base must not name the container once it is gone.
  if (_container && _parent == _container) WControl::SetParent(nullptr);
  delete _container;
  _container = nullptr;
}

LRESULT WToolbar::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Without a window the answer is 0. Where 0 would be a valid result, as for an index, the caller
  // has to test _handle itself.
  return _handle ? ::SendMessageA(_handle, message, wParam, lParam) : 0;
}

const char* WToolbar::InitializeClass() {
  // The common controls have to be set up before a window of this class can be created.
  WControl::InitializeCommonControls();
  return TOOLBARCLASSNAMEA;
}

WStyle WToolbar::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE; }

// 0x71 without WS_EX_MDICHILD, which only an MDI client's children may have.
WStyle WToolbar::GetDefaultExtendedStyle() const { return 0x71 & ~WS_EX_MDICHILD; }

WBool WToolbar::SetAutoSize(WBool on) {
  // This records the wish and sends nothing; AutoSize is what makes the control resize.
  _autoSize = on;
  return true;
}

WBool WToolbar::GetAutoSize() { return _autoSize; }

WBool WToolbar::AutoSize() {
  Send(TB_AUTOSIZE);
  return true;
}

// ---- the container -----------------------------------------------------------------------

WBool WToolbar::MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) {
  W_TRACE_SCOPE(
      "WBool WToolbar::MakeWindow(WWindow*, WUInt, const char*, const char*, const WRect&, "
      "WStyle, WStyle, void*)");
  // A repeated creation starts with a new container; the old one goes first.
  delete _container;
  _container = new WForm();
  _container->SetEventHandler(NeedToolTipTextEvent, this,
                              W_EVENT_HANDLER(&WToolbar::NeedToolTipTextEventHandler));
  // The container starts without WS_VISIBLE. SetVisible shows it together with the toolbar.
  if (!_container->Create(parent, rectangle, nullptr, WS_CHILD, 0, nullptr)) {
    // Deleting the container makes window calls that may change the last error, so the reason for
    // the failure is kept across it.
    DWORD reason = ::GetLastError();
    delete _container;
    _container = nullptr;
    ::SetLastError(reason);
    return false;
  }
  WRect inside;
  // The toolbar fills the container from its origin; the caller's position has already been used
  // for the container.
  inside.x = inside.y = 0;
  inside.width = rectangle.width;
  inside.height = rectangle.height;
  WBool made = WControl::MakeWindow(_container, id, className, text, inside, style | WS_CHILD,
                                    extendedStyle, createParameter);
  if (!made) {
    // Without a toolbar window the container goes; the control keeps the caller's parent.
    DWORD reason = ::GetLastError();
    WForm* container = _container;
    // The field is cleared before the container is deleted, so that calls arriving meanwhile go to
    // the control itself and not to a dying form.
    _container = nullptr;
    WControl::SetParent(parent);
    delete container;
    ::SetLastError(reason);
    return false;
  }
  // The control needs the size of TBBUTTON before the first button or bitmap is added, because it
  // tells the versions of the structure apart by it.
  Send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  // The control has a tooltip of its own only with TBSTYLE_TOOLTIPS. Its wrapper is registered
  // through SetToolTip, so GetToolTip finds it recorded.
  if ((style & TBSTYLE_TOOLTIPS) && Send(TB_GETTOOLTIPS)) {
    WToolTip* tip = WrapNativeToolTip();
    if (tip && WApplication::OSType() != WOSWindowsNT) tip->ChangeStyle(TTS_ALWAYSTIP, true);
    SetToolTip(tip);
  }
  return made;
}

WToolTip* WToolbar::WrapNativeToolTip() const {
  HWND native = reinterpret_cast<HWND>(Send(TB_GETTOOLTIPS));
  if (!native) return nullptr;
  WToolbar* self = const_cast<WToolbar*>(this);
  // The wrapper is kept and reused while the control still has the same tooltip window. For
  // another window a new one replaces it, and pointers to the old wrapper become invalid.
  if (self->_ownedToolTip && self->_ownedToolTip->GetHandle() == native) return self->_ownedToolTip;
  WToolTip* tip = new WToolTip();
  tip->WWindow::SetParent(self);
  tip->AttachToWindow(native, false, false);
  delete self->_ownedToolTip;
  self->_ownedToolTip = tip;
  return tip;
}

// There are three cases. With a window and a container, a new parent moves the container and the
// toolbar stays inside it. The container itself as parent goes on to the base class, since it
// cannot become its own parent. Without a container the toolbar is moved directly.
WBool WToolbar::SetParent(const WWindow* parent) {
  W_TRACE_SCOPE("WBool WToolbar::SetParent(const WWindow*)");
  // Without a window of its own (also while a destroyed container lets go of its controls)
  // the toolbar moves no container window.
  if (_container && _handle && parent != _container) return _container->SetParent(parent);
  // TB_SETPARENT changes just the window that receives the notifications; the real parent is set
  // by the call after it.
  if (_handle) Send(TB_SETPARENT, reinterpret_cast<WPARAM>(parent ? parent->GetHandle() : nullptr));
  return WControl::SetParent(parent);
}

WWindow* WToolbar::GetParent() const {
  // Callers see the container's parent, not the container, so the extra window stays hidden from
  // them. GetRectangle follows the same rule.
  return _container ? _container->GetParent() : WControl::GetParent();
}

WRect WToolbar::GetRectangle(WBool screen) const {
  return _container ? _container->GetRectangle(screen) : WControl::GetRectangle(screen);
}

WBool WToolbar::Move(const WRect& rectangle, WBool repaint) {
  W_TRACE_SCOPE("WBool WToolbar::Move(const WRect&, WBool)");
  if (!_container) return WControl::Move(rectangle, repaint);
  // Both moves are made without repainting, and one Update at the end draws the result. If the
  // container cannot be moved, the toolbar is left as it is.
  WBool moved = _container->Move(rectangle, false);
  if (moved) {
    WRect inside;
    inside.x = inside.y = 0;
    inside.width = rectangle.width;
    inside.height = rectangle.height;
    moved = WControl::Move(inside, false);
  }
  if (moved && repaint) Update(true);
  return moved;
}

WBool WToolbar::Move(const WPoint& point, WBool repaint) {
  W_TRACE_SCOPE("WBool WToolbar::Move(const WPoint&, WBool)");
  if (!_container) return WControl::Move(point, repaint);
  WBool moved = _container->Move(point, false);
  if (moved) {
    // The container takes the new position, so the toolbar itself belongs at the container's
    // origin.
    WPoint origin;
    origin.x = origin.y = 0;
    moved = WControl::Move(origin, false);
  }
  if (moved && repaint) Update(true);
  return moved;
}

WBool WToolbar::SetVisible(WBool visible) {
  if (!_container) return WControl::SetVisible(visible);
  // The container comes first: if it refuses, the toolbar keeps its state and the two do not drift
  // apart.
  if (!_container->SetVisible(visible)) return false;
  return WControl::SetVisible(visible);
}

// This tests the toolbar's own style bit, so a toolbar inside a hidden parent still counts as
// visible.
WBool WToolbar::GetVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }

WBool WToolbar::Update(WBool erase) {
  if (!_container) return WControl::Update(erase);
  // Both answers are fetched before they are combined; with the calls inside the && a failed
  // container would leave the toolbar undrawn.
  WBool outer = _container->Update(erase);
  WBool inner = WControl::Update(erase);
  return outer && inner;
}

WBool WToolbar::CloneWindow(WStyle, WStyle, void*) {
  W_TRACE_SCOPE("WBool WToolbar::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  // No new window is made and the styles are not used: the existing toolbar is attached to its
  // present parent again.
  SetParent(GetParent());
  return true;
}

WBool WToolbar::NeedToolTipTextEventHandler(WWindow* source, WToolTipTextEventData* event) {
  W_TRACE_SCOPE("WBool WToolbar::NeedToolTipTextEventHandler(WWindow*, WToolTipTextEventData*)");
  // The question climbs to the window that holds the toolbar: GetParent already steps over the
  // container, and a floating dock form is passed over in favour of its own parent. The source
  // goes along unchanged, so the holder's handler can tell who asked.
  WWindow* holder = GetParent();
  if (holder && holder == _container) holder = holder->GetParent();
  if (holder && holder->IsDerivedFrom(WDockFloatingForm::ClassID())) holder = holder->GetParent();
  // If the toolbar were its own holder, the call below would come straight back here and not end.
  if (!holder || holder == this) return false;
  return holder->CallEventHandler(NeedToolTipTextEvent, source, event);
}

// ---- tooltip and user data ---------------------------------------------------------------

WBool WToolbar::SetToolTip(WToolTip* tooltip) {
  W_TRACE_SCOPE("WBool WToolbar::SetToolTip(WToolTip*)");
  // The base class records the wrapper and the message gives the control its window. A null
  // tooltip clears both.
  WWindow::SetToolTip(tooltip);
  Send(TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(tooltip ? tooltip->GetHandle() : nullptr));
  return true;
}

WToolTip* WToolbar::GetToolTip() const {
  WToolTip* recorded = WWindow::GetToolTip();
  if (recorded) return recorded;
  WToolTip* tip = WrapNativeToolTip();
  // Recording the wrapper lets the next call return at once. The control needs no message, since
  // the tooltip window is the one it already uses.
  if (tip) const_cast<WToolbar*>(this)->WWindow::SetToolTip(tip);
  return tip;
}

void* WToolbar::GetUserData() const { return WControl::GetUserData(); }

// ---- items -------------------------------------------------------------------------------

WInt WToolbar::IndexOf(WToolbarItemHandle item) const {
  // -1 stands for both no window and an unknown id. The 0 that Send gives without a window would
  // pass for the first button.
  return _handle ? static_cast<WInt>(Send(TB_COMMANDTOINDEX, static_cast<WPARAM>(item))) : -1;
}

// A separator has handle 0; an automatic handle is the next counter value.
void WToolbar::Assign(WToolbarItemInfo& item) {
  // With the counter at 0, two items with handle -1 become 1 and 2. A handle chosen by the caller
  // is kept and does not move the counter, so such handles must stay clear of the automatic ones.
  // The first separator also switches CalculateSize from the grid to measured rows.
  if (item.style == WTISSeparator) {
    item.handle = 0;
    _holdsSeparators = true;
  } else if (item.handle == -1) {
    item.handle = ++_nextHandle;
  }
}

void WToolbar::StoreItems(const WToolbarItemInfo* items, WInt count) {
  if (!_store) {
    _store = new CustomStore;
    _store->items = nullptr;
    _store->count = 0;
  }
  // New records make the prepared order out of date, so it has to be arranged again before the
  // dialog can use it.
  _store->prepared = -1;
  // The smaller of the two counts keeps the copying within the old array. With 3 kept records and
  // 2 new ones, the new array holds 5, the new ones last.
  WInt kept = std::min(_storedCount, _store->count);
  WToolbarItemInfo* all = new WToolbarItemInfo[kept + count];
  for (WInt k = 0; k < kept; ++k) all[k] = _store->items[k];
  for (WInt k = 0; k < count; ++k) all[kept + k] = items[k];
  delete[] _store->items;
  _store->items = all;
  _store->count = kept + count;
  _storedCount = kept + count;
}

void WToolbar::AfterAdding() {
  if (!GetVisible()) return;
  WWindow* parent = GetParent();
  // The toolbar's parent is already the one outside the container. If that has a parent too, it is
  // sent a ResizeEvent with its present client size, so that its layout makes room for the new
  // buttons. Otherwise the toolbar fits itself to its current rectangle.
  WWindow* grandparent = parent ? parent->GetParent() : nullptr;
  if (grandparent) {
    WRect client = grandparent->GetClientRectangle(false);
    WResizeEventData resize;
    resize.x = client.x;
    resize.y = client.y;
    resize.width = client.width;
    resize.height = client.height;
    grandparent->CallEventHandler(ResizeEvent, grandparent, &resize);
  } else {
    CalculateSize(GetRectangle(false), false);
  }
}

WBool WToolbar::Add(WToolbarItemInfoArray& items) {
  W_TRACE_SCOPE("WBool WToolbar::Add(WToolbarItemInfoArray&)");
  int n = items.GetCount();
  // The handles are written into the caller's own items, which is how the caller learns the
  // automatic ones.
  for (int k = 0; k < n; ++k) Assign(items[k]);
  if (n > 0) {
    WToolbarItemInfo* copies = new WToolbarItemInfo[n];
    for (int k = 0; k < n; ++k) copies[k] = items[k];
    StoreItems(copies, n);
    delete[] copies;
  }
  TBBUTTON* buttons = n > 0 ? new TBBUTTON[n] : nullptr;
  // Items with onToolbar false are stored for the dialog but get no button. If none is placed, the
  // answer is false although the records were stored.
  int placed = 0;
  for (int k = 0; k < n; ++k)
    if (items[k].onToolbar) buttons[placed++] = ToNative(items[k]);
  WBool added = placed > 0 && Send(TB_ADDBUTTONSA, static_cast<WPARAM>(placed),
                                   reinterpret_cast<LPARAM>(buttons)) != 0;
  delete[] buttons;
  if (placed > 0) AfterAdding();
  return added;
}

WToolbarItemHandle WToolbar::Add(WToolbarItemInfo& item, WInt index) {
  W_TRACE_SCOPE("WToolbarItemHandle WToolbar::Add(WToolbarItemInfo&, WInt)");
  Assign(item);
  // The record goes to the end of the store whatever index says; index places just the native
  // button. PrepareForCustomization later puts the records into the live order.
  StoreItems(&item, 1);
  if (item.onToolbar) {
    TBBUTTON button = ToNative(item);
    Send(TB_INSERTBUTTONA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
    AfterAdding();
  }
  return item.handle;
}

WBool WToolbar::Delete(WToolbarItemHandle item) {
  W_TRACE_SCOPE("WBool WToolbar::Delete(WToolbarItemHandle)");
  // TB_DELETEBUTTON takes a position, not a command id. The stored record stays, so the
  // customisation dialog can offer the button again.
  WInt index = IndexOf(item);
  return index >= 0 && Send(TB_DELETEBUTTON, static_cast<WPARAM>(index)) != 0;
}

WInt WToolbar::GetCount() const { return static_cast<WInt>(Send(TB_BUTTONCOUNT)); }

WToolbarItemHandle WToolbar::Retrieve(WInt index) const {
  TBBUTTON button = {};
  // The answer 0 for a bad index is also the handle of a separator, so a caller that must tell
  // them apart checks against GetCount first.
  if (index < 0 ||
      !Send(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
    return 0;
  return button.idCommand;
}

WBool WToolbar::SetEnabled(WToolbarItemHandle item, WBool on) {
  // The state messages take the command id directly, so no index is looked up. Separators all have
  // id 0 and cannot be told apart this way.
  return Send(TB_ENABLEBUTTON, static_cast<WPARAM>(item), MAKELPARAM(on ? TRUE : FALSE, 0)) != 0;
}
WBool WToolbar::GetEnabled(WToolbarItemHandle item) const {
  return IsSet(Send(TB_ISBUTTONENABLED, static_cast<WPARAM>(item)));
}
WBool WToolbar::SetChecked(WToolbarItemHandle item, WBool on) {
  return Send(TB_CHECKBUTTON, static_cast<WPARAM>(item), MAKELPARAM(on ? TRUE : FALSE, 0)) != 0;
}
WBool WToolbar::GetChecked(WToolbarItemHandle item) const {
  return IsSet(Send(TB_ISBUTTONCHECKED, static_cast<WPARAM>(item)));
}
WBool WToolbar::SetPressed(WToolbarItemHandle item, WBool on) {
  return Send(TB_PRESSBUTTON, static_cast<WPARAM>(item), MAKELPARAM(on ? TRUE : FALSE, 0)) != 0;
}
WBool WToolbar::GetPressed(WToolbarItemHandle item) const {
  return IsSet(Send(TB_ISBUTTONPRESSED, static_cast<WPARAM>(item)));
}
WBool WToolbar::SetIndeterminate(WToolbarItemHandle item, WBool on) {
  return Send(TB_INDETERMINATE, static_cast<WPARAM>(item), MAKELPARAM(on ? TRUE : FALSE, 0)) != 0;
}
WBool WToolbar::GetIndeterminate(WToolbarItemHandle item) const {
  return IsSet(Send(TB_ISBUTTONINDETERMINATE, static_cast<WPARAM>(item)));
}
WBool WToolbar::Hide(WToolbarItemHandle item) {
  // A hidden button still counts in GetCount and keeps its index.
  return Send(TB_HIDEBUTTON, static_cast<WPARAM>(item), MAKELPARAM(TRUE, 0)) != 0;
}
WBool WToolbar::Show(WToolbarItemHandle item) {
  return Send(TB_HIDEBUTTON, static_cast<WPARAM>(item), MAKELPARAM(FALSE, 0)) != 0;
}

WBool WToolbar::SetLineBreak(WToolbarItemHandle item, WBool on) {
  W_TRACE_SCOPE("WBool WToolbar::SetLineBreak(WToolbarItemHandle, WBool)");
  // TB_SETSTATE replaces all the state bits, so the present ones are read first and just the wrap
  // bit is changed. An enabled button goes from 0x04 to 0x24 and back; switching the break off
  // leaves the enabled bit alone.
  LRESULT state = Send(TB_GETSTATE, static_cast<WPARAM>(item));
  if (state == -1) return false;
  WORD next = on ? static_cast<WORD>(state | TBSTATE_WRAP | TBSTATE_ENABLED)
                 : static_cast<WORD>(state & ~TBSTATE_WRAP);
  return Send(TB_SETSTATE, static_cast<WPARAM>(item), MAKELPARAM(next, 0)) != 0;
}

WBool WToolbar::GetLineBreak(WToolbarItemHandle item) const {
  LRESULT state = Send(TB_GETSTATE, static_cast<WPARAM>(item));
  return state != -1 && (state & TBSTATE_WRAP) != 0;
}

// Separators share handle 0, so a break on one of them can be asked for reliably by position
// alone.
WBool WToolbar::GetLineBreakByIndex(WInt index) const {
  TBBUTTON button = {};
  if (index < 0 ||
      !Send(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
    return false;
  return (button.fsState & TBSTATE_WRAP) != 0;
}

WULong WToolbar::GetUserData(WToolbarItemHandle item) const {
  // 0 is answered for an unknown item as well as for one whose user data is 0.
  WInt index = IndexOf(item);
  TBBUTTON button = {};
  if (index < 0 ||
      !Send(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
    return 0;
  return static_cast<WULong>(button.dwData);
}

WToolbarItemStyle WToolbar::GetButtonStyle(WToolbarItemHandle item) const {
  WInt index = IndexOf(item);
  TBBUTTON button = {};
  // An unknown item, or a native style that ItemStyle does not translate, is reported as a
  // separator.
  WToolbarItemStyle style = WTISSeparator;
  if (index >= 0 &&
      Send(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
    ItemStyle(button.fsStyle, style);
  return style;
}

WRect WToolbar::GetRectangle(WToolbarItemHandle item) const {
  WRect answer;
  // Four times -1 means there is no rectangle: the item is unknown, or the control gives none, as
  // for a hidden button.
  answer.x = answer.y = answer.width = answer.height = -1;
  WInt index = IndexOf(item);
  RECT r;
  if (index >= 0 && Send(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
    answer = r;
  return answer;
}

// ---- bitmaps and strings -----------------------------------------------------------------

namespace {
WBool AddImages(const WToolbar* toolbar, HINSTANCE instance, UINT_PTR id, int count, WInt* first) {
  // How nID is read depends on hInst: without an instance it is a bitmap handle, otherwise a
  // resource id. The three AddBitmap methods below use this to share the function.
  TBADDBITMAP add;
  add.hInst = instance;
  add.nID = id;
  LRESULT index = toolbar->GetHandle()
                      ? ::SendMessageA(toolbar->GetHandle(), TB_ADDBITMAP,
                                       static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&add))
                      : -1;
  // The answer is the index of the first new image, the number to put into bitmapIndex. On failure
  // it is -1, and the caller gets that too.
  if (first) *first = static_cast<WInt>(index);
  return index != -1;
}
}  // namespace

WBool WToolbar::AddBitmap(WBool standard, WBool large, WInt* first) {
  W_TRACE_SCOPE("WBool WToolbar::AddBitmap(WBool, WBool, WInt*)");
  UINT_PTR id = standard ? (large ? IDB_STD_LARGE_COLOR : IDB_STD_SMALL_COLOR)
                         : (large ? IDB_VIEW_LARGE_COLOR : IDB_VIEW_SMALL_COLOR);
  // The numbers are the sizes of the predefined sets in the common controls: 15 standard images
  // and 12 view images.
  return AddImages(this, HINST_COMMCTRL, id, standard ? 15 : 12, first);
}

WBool WToolbar::AddBitmap(const WResourceID& id, WInt count, WInt* first) {
  W_TRACE_SCOPE("WBool WToolbar::AddBitmap(const WResourceID&, WInt, WInt*)");
  // The resource is looked up in the program's executable, not in a library that may contain the
  // caller.
  return AddImages(this, ::GetModuleHandleA(nullptr), reinterpret_cast<UINT_PTR>(id.GetID()), count,
                   first);
}

WBool WToolbar::AddBitmap(const WBitmap& bitmap, WInt count, WInt* first) {
  W_TRACE_SCOPE("WBool WToolbar::AddBitmap(const WBitmap&, WInt, WInt*)");
  return AddImages(this, nullptr, reinterpret_cast<UINT_PTR>(bitmap.GetHandle()), count, first);
}

WBool WToolbar::AddBitmaps(const WBitmapArray& bitmaps, WIntArray* indexes) {
  W_TRACE_SCOPE("WBool WToolbar::AddBitmaps(const WBitmapArray&, WIntArray*)");
  int n = bitmaps.GetCount();
  if (indexes) indexes->SetCount(n);
  WBool all = true;
  for (int k = 0; k < n; ++k) {
    WInt index = -1;
    // A bitmap that fails does not stop the others: its slot in indexes gets -1 and the result
    // becomes false.
    if (!AddBitmap(bitmaps[k], 1, &index)) all = false;
    if (indexes) (*indexes)[k] = index;
  }
  return all;
}

WBool WToolbar::AddBitmaps(const WResourceIDArray& ids, WIntArray* indexes) {
  W_TRACE_SCOPE("WBool WToolbar::AddBitmaps(const WResourceIDArray&, WIntArray*)");
  int n = ids.GetCount();
  if (indexes) indexes->SetCount(n);
  WBool all = true;
  for (int k = 0; k < n; ++k) {
    WInt index = -1;
    // As with the bitmaps, each id is added by itself as one image, and a failure marks just its
    // own slot.
    if (!AddBitmap(ids[k], 1, &index)) all = false;
    if (indexes) (*indexes)[k] = index;
  }
  return all;
}

WBool WToolbar::AddString(const WString& text) {
  W_TRACE_SCOPE("WBool WToolbar::AddString(const WString&)");
  // TB_ADDSTRINGA takes a list of texts, each with its terminator, ended by an empty one.
  WULong length = text.GetAnsiLength();
  // The two extra bytes are the text's terminator and the empty text that ends the list: "Open"
  // takes 4 + 2 = 6 bytes.
  char* list = new char[length + 2];
  memcpy(list, text.GetAnsiText() ? text.GetAnsiText() : "", length);
  list[length] = list[length + 1] = 0;
  LRESULT index =
      _handle ? ::SendMessageA(_handle, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(list)) : -1;
  delete[] list;
  return index != -1;
}

WBool WToolbar::SetBitmapSize(const WSize& size) {
  // The size is recorded even if the control refuses it or has no window yet. The control accepts
  // a new image size just before its first bitmap is added.
  _bitmapSize = size;
  return Send(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)) != 0;
}

WBool WToolbar::SetButtonSize(const WSize& size) {
  // CalculateSize builds its grid and its smallest height from this field, not from the control's
  // own answer.
  _buttonSize = size;
  return Send(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy)) != 0;
}

WSize WToolbar::GetBitmapSize() const { return _bitmapSize; }

WSize WToolbar::GetButtonSize() const { return _buttonSize; }

// ---- customisation -----------------------------------------------------------------------

WBool WToolbar::Customize() {
  W_TRACE_SCOPE("WBool WToolbar::Customize()");
  // The dialog asks for its buttons while TB_CUSTOMIZE is still running, so the records have to be
  // in order before it is sent.
  PrepareForCustomization();
  Send(TB_CUSTOMIZE);
  return true;
}

// The prepared array lists the live buttons in their current order (stored records brought up
// to date, unknown ones as separators), then the stored items that are not on the toolbar. It
// is sized for every live button and every stored record not placed among them, and reads of
// the store stay within its records.
void WToolbar::PrepareForCustomization() {
  W_TRACE_SCOPE("void WToolbar::PrepareForCustomization()");
  if (!_store || !_store->items) return;
  WInt live = GetCount();
  WInt stored = std::min(_storedCount, _store->count);
  // With no live buttons or no records the store is left alone and prepared stays as it was.
  if (live <= 0 || stored <= 0) return;
  // Stored separators on the toolbar are its live separators already; the others are offered.
  auto placed = [this](const WToolbarItemInfo& record) {
    return record.style == WTISSeparator ? record.onToolbar : IndexOf(record.handle) >= 0;
  };
  WInt unplaced = 0;
  for (WInt k = 0; k < stored; ++k)
    if (!placed(_store->items[k])) ++unplaced;
  // With 5 live buttons and 6 records, 2 of them not on the toolbar, the array gets 7 slots: 0 to
  // 4 mirror the toolbar, and 5 and 6 take the other two.
  WInt total = live + unplaced;
  WToolbarItemInfo* prepared = new WToolbarItemInfo[total];
  // A new record would be an ordinary button with handle -1, so each slot is first made a
  // separator. Live positions that no record claims then stay separators.
  for (WInt k = 0; k < total; ++k) {
    prepared[k].style = WTISSeparator;
    prepared[k].handle = 0;
  }
  WInt next = live;
  for (WInt k = 0; k < stored; ++k) {
    const WToolbarItemInfo& record = _store->items[k];
    if (!placed(record)) {
      if (next < total) prepared[next++] = record;
      continue;
    }
    // Separators share handle 0, so IndexOf would lead them all to the first one. The preset slots
    // already stand for them.
    if (record.style == WTISSeparator) continue;
    WInt index = IndexOf(record.handle);
    if (index < 0 || index >= live) continue;
    // The stored record gives the handle and the text, which the native button does not supply
    // here; FromNative then overwrites image, states, style and user data with the live values.
    prepared[index] = record;
    TBBUTTON button = {};
    Send(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
    FromNative(button, prepared[index]);
  }
  // The old array is read until the loop ends, so it is freed after that and not earlier.
  delete[] _store->items;
  _store->items = prepared;
  _store->count = total;
  // This is the number of filled slots, and TBN_GETBUTTONINFOA and TBN_RESET read no further than
  // that.
  _store->prepared = next;
}

// ---- notifications -----------------------------------------------------------------------

WBool WToolbar::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  W_TRACE_SCOPE("WBool WToolbar::ProcessCommand(WUInt, WNotify, WNotifyInfo, WLong&)");
  WToolbarEventData data;
  WInt index = IndexOf(static_cast<WToolbarItemHandle>(id));
  TBBUTTON found = {};
  // The item stays -1 when the id belongs to no button, so handlers can rely on a non-negative
  // item being a handle found on the toolbar.
  if (index >= 0 &&
      Send(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&found)))
    data.item = found.idCommand;
  UINT notify = static_cast<UINT>(code);
  if (notify == BN_CLICKED || notify == BN_DOUBLECLICKED || notify == TBN_QUERYDELETE ||
      notify == TBN_QUERYINSERT || notify == TBN_GETBUTTONINFOA) {
    // This runs before the events below, so a click handler already sees docking switched off.
    if (GetDockedParent() && GetDocking()) SetDocking(false);
  }
  switch (notify) {
    case BN_CLICKED:
    case BN_DOUBLECLICKED:
      if (CallEventHandler(notify == BN_CLICKED ? ClickEvent : DoubleClickEvent, this, &data)) {
        result = 0;
        return true;
      }
      break;
    case TBN_GETBUTTONINFOA: {
      NMTOOLBARA* request = reinterpret_cast<NMTOOLBARA*>(info);
      result = 0;
      // Result 0 tells the dialog that there is no such button and ends its list; it asks with
      // iItem counting up from 0.
      if (!request) return true;
      // The dialog can also open without Customize, by a double click on an adjustable toolbar, so
      // the records may have to be arranged at its first question.
      if (_store && _store->prepared == -1 && request->iItem >= 0) PrepareForCustomization();
      if (_store && _store->prepared > 0 && request->iItem >= 0 &&
          request->iItem < _store->prepared && request->iItem < _store->count) {
        const WToolbarItemInfo& record = _store->items[request->iItem];
        request->tbButton = ToNative(record);
        if (request->pszText && request->cchText > 0) {
          const char* text = record.text.GetAnsiText() ? record.text.GetAnsiText() : "";
          // The count includes the terminator: a longer text is cut to cchText - 1 characters and
          // still ends properly.
          lstrcpynA(request->pszText, text, request->cchText);
        }
        result = 1;
      }
      return true;
    }
    case TBN_QUERYDELETE:
    case TBN_QUERYINSERT:
      // 1 permits the change, so the user may insert or delete at any position.
      result = 1;
      return true;
    case TBN_RESET: {
      // Deleting from the last button down keeps the remaining indexes valid.
      for (WInt k = GetCount() - 1; k >= 0; --k) Send(TB_DELETEBUTTON, static_cast<WPARAM>(k));
      if (_store && _store->prepared >= 0) {
        WInt position = 0;
        for (WInt k = 0; k < _store->prepared && k < _store->count; ++k) {
          // The toolbar is rebuilt from the prepared records. The position counts just the
          // inserted buttons: if record 2 is off the toolbar, records 0, 1 and 3 go to positions
          // 0, 1 and 2.
          if (!_store->items[k].onToolbar) continue;
          TBBUTTON button = ToNative(_store->items[k]);
          Send(TB_INSERTBUTTONA, static_cast<WPARAM>(position++),
               reinterpret_cast<LPARAM>(&button));
        }
        _storedCount = std::min(_store->prepared, _store->count);
        _store->prepared = -1;
      }
      WRect grown = GetRectangle(false);
      // The rectangle is enlarged by one button each way, so a toolbar that has gained a button
      // gets room to wrap anew. CalculateSize then cuts the windows down to what the buttons need.
      grown.width += _buttonSize.cx;
      grown.height += _buttonSize.cy;
      CalculateSize(grown, true);
      break;
    }
    case TBN_ENDADJUST:
      // The user may have moved buttons, so the next customisation has to arrange the records from
      // the new order.
      if (_store) _store->prepared = -1;
      break;
    case TBN_TOOLBARCHANGE: {
      // A change made in the dialog or by dragging is fitted in the same way as a reset.
      WRect grown = GetRectangle(false);
      grown.width += _buttonSize.cx;
      grown.height += _buttonSize.cy;
      CalculateSize(grown, true);
      break;
    }
    case TBN_ENDDRAG: {
      NMTOOLBARA* drag = reinterpret_cast<NMTOOLBARA*>(info);
      WToolbarDragEndEventData end;
      // Without notification data the item stays -1 and the event is still raised.
      end.item = drag ? drag->iItem : -1;
      POINT cursor;
      ::GetCursorPos(&cursor);
      // The window under the cursor tells the handler where the button was dropped.
      end.window = WWindow::FindWindowA(::WindowFromPoint(cursor));
      CallEventHandler(ToolbarDragEndEvent, this, &end);
      break;
    }
    default:
      break;
  }
  // Notifications that did not return above reach the base class as well, including a click that
  // no handler took.
  return WControl::ProcessCommand(id, code, info, result);
}

WRect WToolbar::CalculateSize(const WRect& r, WBool move) {
  W_TRACE_SCOPE("WRect WToolbar::CalculateSize(const WRect&, WBool)");
  WRect answer;
  answer.x = answer.y = answer.width = answer.height = 0;
  int n = static_cast<int>(::SendMessageA(_handle, TB_BUTTONCOUNT, 0, 0));
  // An empty toolbar answers a zero rectangle and moves nothing.
  if (n <= 0) return answer;
  int bw = static_cast<int>(_buttonSize.cx);
  int bh = static_cast<int>(_buttonSize.cy);
  WWindow* containerObject =
      _container ? static_cast<WWindow*>(_container) : WWindow::FindWindowA(::GetParent(_handle));
  HWND container = containerObject ? containerObject->GetHandle() : nullptr;

  if (!_holdsSeparators) {
    // Grid: as many columns as fit, then enough rows for every button.
    int columns =
        bw > 0 ? static_cast<int>(std::floor(static_cast<float>(r.width) / static_cast<float>(bw)))
               : 1;
    if (columns > n) columns = n;
    // At least one column is kept even when the width is less than a button, which also keeps the
    // division for the rows from meeting a zero.
    if (columns < 1) columns = 1;
    // For 10 buttons of 24 by 22 in a width of 100: 4 columns fit, so the width is 96; 10 / 4 =
    // 2.5 rows round up to 3, and the height is 3 * 22 + 3 = 69.
    int width = columns * bw;
    float rows = static_cast<float>(n) / static_cast<float>(columns);
    int height = static_cast<int>(std::ceil(static_cast<double>(rows)) * bh + 3.0);
    if (move) {
      SizeWindow(container, width, height);
      SizeWindow(_handle, width, height);
    }
    ::SendMessageA(_handle, TB_AUTOSIZE, 0, 0);
    PlaceWindow(container, static_cast<int>(r.x), static_cast<int>(r.y));
    answer.x = r.x;
    answer.y = r.y;
    answer.width = width;
    answer.height = height;
    return answer;
  }

  RECT own = {0, 0, 0, 0};
  ::GetWindowRect(_handle, &own);
  int ownWidth = own.right - own.left;
  int ownHeight = own.bottom - own.top;
  if (ownWidth == r.width && r.width > 0 && r.height > 0 && ownHeight > 0) {
    // The same width: keep the rows the toolbar has.
    int height = r.height == ownHeight + 2 ? static_cast<int>(r.height) : ownHeight;
    if (height < bh + 3) height = bh + 3;
    SizeWindow(container, static_cast<int>(r.width), height);
    SizeWindow(_handle, static_cast<int>(r.width), height);
    ::SendMessageA(_handle, TB_AUTOSIZE, 0, 0);
    PlaceWindow(container, 0, 0);
    answer.x = r.x;
    answer.y = r.y;
    answer.width = r.width;
    answer.height = height;
    return answer;
  }

  // Measured: let the control wrap its rows for the width, then add up the rows.
  RECT oldContainer = RectangleInParent(container);
  // A zero width or height stands for not given and is replaced by the size of a single button.
  int w = r.width != 0 ? static_cast<int>(r.width) : bw;
  int h = r.height != 0 ? static_cast<int>(r.height) : bh + 3;
  // The control wraps for its real width, so the windows are resized here even when move is false;
  // the end of the method puts them back. The container goes first because TB_AUTOSIZE fits a
  // toolbar to its parent.
  SizeWindow(container, w, h);
  if (_handle) ::SetWindowPos(_handle, nullptr, 0, 0, w, h, SWP_NOZORDER);
  ::SendMessageA(_handle, TB_AUTOSIZE, 0, 0);

  // The 3 is the same allowance that the grid adds to its rows and that the smallest height
  // contains.
  int height = 3;
  int rowWidth = 0;
  int widest = 0;
  TBBUTTON previous = {};
  for (int i = 0; i < n; ++i) {
    TBBUTTON button = {};
    ::SendMessageA(_handle, TB_GETBUTTON, static_cast<WPARAM>(i),
                   reinterpret_cast<LPARAM>(&button));
    int buttonWidth = 0;
    int buttonHeight = 0;
    if (button.fsStyle & TBSTYLE_SEP) {
      // Separators count as 8 wide and are not measured, since their shared id 0 would find the
      // first of them each time.
      buttonWidth = 8;
      buttonHeight = bh;
    } else {
      // The rectangle of the first button with this command id.
      LRESULT index =
          ::SendMessageA(_handle, TB_COMMANDTOINDEX, static_cast<WPARAM>(button.idCommand), 0);
      RECT rect;
      if (index >= 0 && ::SendMessageA(_handle, TB_GETITEMRECT, static_cast<WPARAM>(index),
                                       reinterpret_cast<LPARAM>(&rect))) {
        buttonWidth = rect.right - rect.left;
        buttonHeight = rect.bottom - rect.top;
      }
    }
    // A row begins with the first button and after each button that has the wrap state. Its height
    // is taken from the button that starts it.
    if (i == 0 || (previous.fsState & TBSTATE_WRAP)) {
      height += buttonHeight;
      rowWidth = 0;
      // A row that follows a wrapped separator gets 5 more for the gap. Three buttons of 24 by 22,
      // a wrapped separator and three more buttons give a height of 3 + 22 + 22 + 5 = 52 and a
      // width of 3 * 24 + 8 = 80.
      if (i > 0 && previous.idCommand == 0) height += 5;
    }
    rowWidth += buttonWidth;
    if (rowWidth > widest) widest = rowWidth;
    previous = button;
  }
  if (height < bh + 3) height = bh + 3;
  // Here x and y stay 0, while the two ways above hand back the position they were given.
  answer.width = widest;
  answer.height = height;

  // With move the windows take the measured size and the toolbar goes to the container's origin.
  // Without it the trial sizes are undone: the container gets back its saved rectangle, held in
  // its parent's coordinates as SetWindowPos expects, and the toolbar its old width and height.
  if (move) {
    SizeWindow(container, widest, height);
    if (_handle) ::SetWindowPos(_handle, nullptr, 0, 0, widest, height, SWP_NOZORDER);
  } else {
    if (container)
      ::SetWindowPos(container, nullptr, oldContainer.left, oldContainer.top,
                     oldContainer.right - oldContainer.left, oldContainer.bottom - oldContainer.top,
                     SWP_NOZORDER);
    SizeWindow(_handle, ownWidth, ownHeight);
  }
  return answer;
}
