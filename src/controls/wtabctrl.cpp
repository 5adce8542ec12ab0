// The tab control: tabs and their items, pages in the display area, the control's tooltip and
// re-creation.
#include <vexmol/wapplication.hpp>
#include <vexmol/wtabctrl.hpp>
#include <vexmol/wtooltip.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwinevent.hpp>

#include <commctrl.h>

#include "controls/vxcontrols.hpp"

// Manages a native tab control whose tabs each carry a WTabControlItem in their lParam, holding
// the caption, image, user data and optional page. The set in _items records which pointers belong
// to the library, and GetRealUserData checks it before an lParam is used. A selection change runs
// through ProcessCommand, which hides the old page and has PlacePage fit and show the new one.
// ReleaseItem is the common exit for tabs and decides what becomes of the page, while CloneWindow
// carries the same items over to a new window.
W_CLASS_IMPLEMENT(WTabControlItem, WObject)
W_CLASS_IMPLEMENT(WTabControl, WControl)

WTabControlItem::WTabControlItem(const char* text, int image, void* userData)
    : text(text),
      image(image),
      tabIndex(0),
      userData(userData),
      page(nullptr),
      movePage(false),
      sizePage(false),
      ownsPage(false) {}

WTabControlItem::~WTabControlItem() {}

// -1 stands for no tab.
WTabControlEventData::WTabControlEventData() : selected(-1), previous(-1) {}

namespace {

// Answers 0 without a window or when the index has no tab; such a value is then looked up like any
// other lParam.
LPARAM TabParam(HWND tabs, WLong index) {
  TCITEMA tab = {};
  tab.mask = TCIF_PARAM;
  if (!tabs || !::SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(index),
                               reinterpret_cast<LPARAM>(&tab)))
    return 0;
  return tab.lParam;
}

// WM_SETREDRAW shows a hidden window again, so only a visible one is quietened.
void Quiet(HWND window, WBool quiet) {
  if (window && ::IsWindowVisible(window)) ::SendMessageA(window, WM_SETREDRAW, !quiet, 0);
}

}  // namespace

WTabControl::WTabControl() : _previousSelection(0), _imageList(nullptr), _items(nullptr) {
  W_TRACE_SCOPE("WTabControl::WTabControl()");
  SetEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&WTabControl::DestroyEventHandler));
  SetEventHandler(MoveEvent, this, W_EVENT_HANDLER(&WTabControl::MoveEventHandler));
  SetEventHandler(ResizeEvent, this, W_EVENT_HANDLER(&WTabControl::ResizeEventHandler));
  SetEventHandler(NeedToolTipTextEvent, this,
                  W_EVENT_HANDLER(&WTabControl::NeedToolTipTextEventHandler));
}

WTabControl::~WTabControl() {
  W_TRACE_SCOPE("WTabControl::~WTabControl()");
  WToolTip* tooltip = WWindow::GetToolTip();
  if (tooltip) {
    // The pointer is cleared before the delete, so the window does not hold a tooltip that is
    // being destroyed.
    WWindow::SetToolTip(nullptr);
    delete tooltip;
  }
  // Tabs and pages go while this object can still answer for them.
  if (GetValid()) DeleteAll();
  // The handlers go before Destroy, so the events of the closing window no longer call into an
  // object that is half taken down.
  RemoveEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&WTabControl::DestroyEventHandler));
  RemoveEventHandler(MoveEvent, this, W_EVENT_HANDLER(&WTabControl::MoveEventHandler));
  RemoveEventHandler(ResizeEvent, this, W_EVENT_HANDLER(&WTabControl::ResizeEventHandler));
  WWindow::Destroy();
  // Frees items still recorded, for example when the window was already invalid and DeleteAll was
  // skipped. Those released earlier were taken out of the set, so none is deleted twice.
  if (_items) {
    for (const void* item : *static_cast<VxRecordSet*>(_items))
      delete static_cast<const WTabControlItem*>(item);
    VxRecordSetFree(_items);
  }
}

const char* WTabControl::InitializeClass() {
  WControl::InitializeCommonControls();
  return WC_TABCONTROLA;
}

WStyle WTabControl::GetDefaultStyle() const {
  return WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | TCS_FOCUSONBUTTONDOWN |
         TCS_MULTILINE;
}

WStyle WTabControl::GetDefaultExtendedStyle() const {
  return WApplication::OSType() == WOSWindows95 ? WS_EX_CONTROLPARENT : 0;
}

WRect WTabControl::GetRectangle(WBool screen) const { return WWindow::GetRectangle(screen); }
WBool WTabControl::SetText(const WString& text) { return WWindow::SetText(text); }
WString WTabControl::GetText() const { return WWindow::GetText(); }
WBool WTabControl::SetUserData(void* data) { return WWindow::SetUserData(data); }
void* WTabControl::GetUserData() const { return WWindow::GetUserData(); }

// ---- tooltip ----------------------------------------------------------------------------

WBool WTabControl::MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                              const WRect& rectangle, WStyle style, WStyle extendedStyle,
                              void* createParameter) {
  W_TRACE_SCOPE(
      "WBool WTabControl::MakeWindow(WWindow*, WUInt, const char*, const char*, const WRect&, "
      "WStyle, WStyle, void*)");
  WBool made = WControl::MakeWindow(parent, id, className, text, rectangle, style, extendedStyle,
                                    createParameter);
  // With TCS_TOOLTIPS the control creates a tooltip window of its own; without that style there is
  // nothing to wrap.
  HWND own = made && (GetStyle() & TCS_TOOLTIPS)
                 ? reinterpret_cast<HWND>(::SendMessageA(_handle, TCM_GETTOOLTIPS, 0, 0))
                 : nullptr;
  if (!own) return made;
  WToolTip* kept = WWindow::GetToolTip();
  if (kept && kept->GetValid() && kept->GetHandle() != own) {
    // A re-created control keeps the tooltip object it had; its fresh one goes.
    ::DestroyWindow(own);
    ::SendMessageA(_handle, TCM_SETTOOLTIPS, reinterpret_cast<WPARAM>(kept->GetHandle()), 0);
    return made;
  }
  WToolTip* tooltip = new WToolTip;
  tooltip->SetParent(this);
  tooltip->AttachToWindow(own, false, false);
  // Stores the wrapper for the new tooltip window before its style is changed; SetToolTip below
  // also names it to the native control.
  WWindow::SetToolTip(tooltip);
  if (WApplication::OSType() != WOSWindowsNT)
    tooltip->SetStyle(tooltip->GetStyle() | TTS_ALWAYSTIP, true);
  SetToolTip(tooltip);
  return made;
}

WBool WTabControl::SetToolTip(WToolTip* tooltip) {
  WControl::SetToolTip(tooltip);
  ::SendMessageA(_handle, TCM_SETTOOLTIPS,
                 reinterpret_cast<WPARAM>(tooltip ? tooltip->GetHandle() : nullptr), 0);
  return true;
}

WToolTip* WTabControl::GetToolTip() const { return WWindow::GetToolTip(); }

// Unlike the const version, this one wraps the native tooltip on first use and keeps the wrapper,
// so later calls return the same object.
WToolTip* WTabControl::GetToolTip() {
  WToolTip* tooltip = WWindow::GetToolTip();
  if (tooltip) return tooltip;
  HWND own = reinterpret_cast<HWND>(::SendMessageA(_handle, TCM_GETTOOLTIPS, 0, 0));
  if (!own) return nullptr;
  tooltip = new WToolTip;
  tooltip->SetParent(this);
  tooltip->AttachToWindow(own, false, false);
  WWindow::SetToolTip(tooltip);
  return tooltip;
}

// Passes the request for a text up to the parent, keeping the original sender. Without a parent it
// counts as unhandled.
WBool WTabControl::NeedToolTipTextEventHandler(WWindow*, WToolTipTextEventData* data) {
  WWindow* parent = WWindow::GetParent();
  if (!parent) return false;
  return parent->CallEventHandler(NeedToolTipTextEvent, data ? data->sender : this, data);
}

// ---- tabs -------------------------------------------------------------------------------

WLong WTabControl::Add(WLong index, const char* text, int image, WBool, void* userData) {
  W_TRACE_SCOPE("WLong WTabControl::Add(WLong, const char*, int, WBool, void*)");
  if (!_handle) return -1;
  WTabControlItem* item = new WTabControlItem(text, image, userData);
  TCITEMA tab = {};
  tab.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
  tab.pszText = const_cast<char*>(text);
  tab.cchTextMax = text ? ::lstrlenA(text) + 1 : 0;
  tab.iImage = image;
  tab.lParam = reinterpret_cast<LPARAM>(item);
  // Recorded before the insertion, so a lookup that happens while the tab is being inserted
  // already recognises the item. If the insertion fails, both steps are undone.
  VxRecordAdd(_items, item);
  LRESULT at = ::SendMessageA(_handle, TCM_INSERTITEMA, static_cast<WPARAM>(index),
                              reinterpret_cast<LPARAM>(&tab));
  if (at < 0) {
    VxRecordForget(_items, item);
    delete item;
    return -1;
  }
  // The control may place the tab elsewhere than asked, for instance at the end for an index
  // beyond the last tab, so the returned index is the one kept.
  item->tabIndex = static_cast<WLong>(at);
  return item->tabIndex;
}

WLong WTabControl::Add(WLong index, const char* text, WBool flag, void* userData) {
  return Add(index, text, 0, flag, userData);
}

WLong WTabControl::Add(WLong index, int image, WBool flag, void* userData) {
  return Add(index, nullptr, image, flag, userData);
}

WTabControlItem* WTabControl::GetRealUserData(WLong index) {
  // Only the library's own items are used; a tab a program inserted with its own lParam
  // has none.
  void* param = reinterpret_cast<void*>(TabParam(_handle, index));
  if (!VxRecordKnown(_items, param)) return nullptr;
  WTabControlItem* item = static_cast<WTabControlItem*>(param);
  // Indexes shift when tabs are added or removed before this one, so the stored one is renewed at
  // each lookup. After tab 0 is deleted, the item of old tab 1 still says 1 until it is looked up
  // at 0.
  item->tabIndex = index;
  return item;
}

WBool WTabControl::SetUserData(WLong index, void* data) {
  WTabControlItem* item = GetRealUserData(index);
  if (!item) return false;
  item->userData = data;
  return true;
}

void* WTabControl::GetUserData(WLong index) {
  WTabControlItem* item = GetRealUserData(index);
  return item ? item->userData : nullptr;
}

WBool WTabControl::SetText(WLong index, const WString& text) {
  WTabControlItem* item = GetRealUserData(index);
  if (!item) return false;
  // The item's copy is changed first because GetText(index) and CloneWindow read the caption from
  // there and not from the control.
  item->text = text;
  TCITEMA tab = {};
  tab.mask = TCIF_TEXT;
  tab.pszText = const_cast<char*>(item->text.GetAnsiText());
  tab.cchTextMax = static_cast<int>(item->text.GetAnsiSize() + 1);
  return ::SendMessageA(_handle, TCM_SETITEMA, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(&tab)) != 0;
}

WString WTabControl::GetText(WLong index) {
  WTabControlItem* item = GetRealUserData(index);
  return item ? item->text : WString();
}

WBool WTabControl::SetImageIndex(WLong index, int image) {
  WTabControlItem* item = GetRealUserData(index);
  if (!item) return false;
  item->image = image;
  TCITEMA tab = {};
  tab.mask = TCIF_IMAGE;
  tab.iImage = image;
  return ::SendMessageA(_handle, TCM_SETITEMA, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(&tab)) != 0;
}

WLong WTabControl::GetImageIndex(WLong index) {
  WTabControlItem* item = GetRealUserData(index);
  if (!item) return -1;
  TCITEMA tab = {};
  tab.mask = TCIF_IMAGE;
  // The control's value is preferred and copied into the item, which picks up a change made by a
  // direct message; if the query fails, the stored index is returned.
  if (::SendMessageA(_handle, TCM_GETITEMA, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&tab)))
    item->image = tab.iImage;
  return item->image;
}

WWindow* WTabControl::GetWindow(WLong index) {
  WTabControlItem* item = GetRealUserData(index);
  return item ? item->page : nullptr;
}

// Fits an item's page into the display area. No page, a page without a window, or neither flag set
// means there is nothing to do and counts as success.
WBool WTabControl::PlacePage(WTabControlItem* item, WBool show) {
  WWindow* page = item ? item->page : nullptr;
  if (!page || !page->GetHandle() || !(item->movePage || item->sizePage)) return true;
  // The display area in the page's parent: the tab control's own client area for a page
  // inside it, else the tab control's place in its parent.
  WRect area;
  if (::GetParent(page->GetHandle()) == _handle) {
    area = GetClientRectangle(false);
  } else {
    area = GetRectangle(false);
  }
  // Turns the control's outer rectangle into the area left below or beside the tabs, so it must
  // run after the choice of coordinates above.
  AdjustRect(true, area);
  // Without sizePage the page keeps its own size and the width and height passed are ignored.
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (item->sizePage ? 0 : SWP_NOSIZE);
  WBool placed = ::SetWindowPos(page->GetHandle(), nullptr, area.x, area.y, area.width, area.height,
                                flags) != FALSE;
  // Shown only after it has been placed, so the page does not flash up at its former position.
  if (show) page->SetVisible(true);
  return placed;
}

WBool WTabControl::SetWindow(WLong index, WWindow* page, WBool move, WBool size, WBool ownsPage) {
  W_TRACE_SCOPE("WBool WTabControl::SetWindow(WLong, WWindow*, WBool, WBool, WBool)");
  WTabControlItem* item = GetRealUserData(index);
  if (!item) return true;
  item->page = page;
  item->movePage = move;
  item->sizePage = size;
  item->ownsPage = ownsPage;
  if (!page || !(move || size)) return true;
  WBool selected = GetSelected() == index;
  // The page is fitted even when its tab is not selected, then shown or hidden to match the
  // selection.
  WBool placed = PlacePage(item, false);
  page->SetVisible(selected);
  return placed;
}

WBool WTabControl::ReleaseItem(WTabControlItem* item) {
  if (!item) return false;
  WWindow* page = item->page;
  // Detached from the item before anything is done to the page, so a lookup made while the page is
  // being deleted does not find it.
  item->page = nullptr;
  if (page) {
    // An owned page is deleted. One that is not owned but is a child of this control is unhooked,
    // since Windows destroys child windows together with their parent.
    if (item->ownsPage)
      delete page;
    else if (page->GetParent() == this)
      page->SetParent(nullptr);
  }
  // Once forgotten, the pointer still stored in the tab is no longer accepted by GetRealUserData,
  // so the tab may outlive its item for a moment.
  VxRecordForget(_items, item);
  delete item;
  return true;
}

WBool WTabControl::Delete(WLong index) {
  W_TRACE_SCOPE("WBool WTabControl::Delete(WLong)");
  if (!_handle) return false;
  // The item is released first, while the index still leads to it; after the message the index
  // would mean the next tab.
  ReleaseItem(GetRealUserData(index));
  return ::SendMessageA(_handle, TCM_DELETEITEM, static_cast<WPARAM>(index), 0) != 0;
}

WBool WTabControl::DeleteAll() {
  W_TRACE_SCOPE("WBool WTabControl::DeleteAll()");
  if (!_handle) return false;
  // The tabs stay in the control during the loop, so the indexes do not shift and one count is
  // enough.
  for (WLong i = 0, count = GetCount(); i < count; ++i) ReleaseItem(GetRealUserData(i));
  return ::SendMessageA(_handle, TCM_DELETEALLITEMS, 0, 0) != 0;
}

WShort WTabControl::GetCount() const {
  return static_cast<WShort>(::SendMessageA(_handle, TCM_GETITEMCOUNT, 0, 0));
}

WLong WTabControl::GetSelected() const {
  if (!_handle) return -1;
  return static_cast<WLong>(::SendMessageA(_handle, TCM_GETCURSEL, 0, 0));
}

WBool WTabControl::SetSelected(WLong index) {
  W_TRACE_SCOPE("WBool WTabControl::SetSelected(WLong)");
  if (!_handle) return false;
  WLong result = 0;
  // TCM_SETCURSEL sends no notifications, so both are issued by hand around it. The first must
  // come before the change, because it stores the old selection that the second uses to hide the
  // old page.
  ProcessCommand(0, static_cast<WNotify>(TCN_SELCHANGING), 0, result);
  LRESULT answer = ::SendMessageA(_handle, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ProcessCommand(0, static_cast<WNotify>(TCN_SELCHANGE), 0, result);
  return answer != -1;
}

WRect WTabControl::GetRectangle(WLong index) const {
  WRect answer;
  // A rectangle of four -1 values tells the caller that the tab was not found.
  answer.x = answer.y = answer.width = answer.height = -1;
  RECT rect = {};
  if (::SendMessageA(_handle, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&rect)))
    answer = rect;
  return answer;
}

WLong WTabControl::Retrieve(const WPoint& point, WLong* flags) const {
  TCHITTESTINFO hit = {};
  hit.pt.x = point.x;
  hit.pt.y = point.y;
  // Preset so that flags has a meaning even without a window, where the returned index is -1.
  hit.flags = TCHT_NOWHERE;
  LRESULT tab =
      _handle ? ::SendMessageA(_handle, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) : -1;
  if (flags) *flags = static_cast<WLong>(hit.flags);
  return static_cast<WLong>(tab);
}

// Converts in place: true goes from the control's rectangle to the display area, false the other
// way. Without a window the rectangle is left as it was.
WBool WTabControl::AdjustRect(WBool toDisplay, WRect& rectangle) const {
  if (!_handle) return false;
  RECT rect = rectangle.GetRECT();
  ::SendMessageA(_handle, TCM_ADJUSTRECT, toDisplay ? FALSE : TRUE,
                 reinterpret_cast<LPARAM>(&rect));
  rectangle = rect;
  return true;
}

WBool WTabControl::SetImageList(WImageList* list) {
  _imageList = list;
  if (!list) return false;
  ::SendMessageA(_handle, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list->GetHandle()));
  return true;
}

WSize WTabControl::GetTabSize() {
  Quiet(_handle, true);
  // Setting the size returns the former one, which is the way it is read here: 0 by 0 is set for a
  // moment and the old value put straight back. The width is in the low word and the height in the
  // high word.
  LRESULT size = ::SendMessageA(_handle, TCM_SETITEMSIZE, 0, 0);
  ::SendMessageA(_handle, TCM_SETITEMSIZE, 0, size);
  Quiet(_handle, false);
  WSize answer;
  answer.cx = LOWORD(size);
  answer.cy = HIWORD(size);
  return answer;
}

WLong WTabControl::GetTabWidth() { return GetTabSize().cx; }

WLong WTabControl::GetTabHeight() { return GetTabSize().cy; }

WBool WTabControl::SetTabWidth(WLong width) {
  Quiet(_handle, true);
  // The first call sets the width and brings back the old size, the second restores the height
  // from it. From 80 by 20, a width of 100 gives 100 by 0 and then 100 by 20.
  LRESULT previous = ::SendMessageA(_handle, TCM_SETITEMSIZE, 0, MAKELPARAM(width, 0));
  ::SendMessageA(_handle, TCM_SETITEMSIZE, 0, MAKELPARAM(width, HIWORD(previous)));
  Quiet(_handle, false);
  return true;
}

WBool WTabControl::SetTabHeight(WLong height) {
  Quiet(_handle, true);
  // The mirror case: the old width comes back in the low word and is set again with the new
  // height.
  LRESULT previous = ::SendMessageA(_handle, TCM_SETITEMSIZE, 0, MAKELPARAM(0, height));
  ::SendMessageA(_handle, TCM_SETITEMSIZE, 0, MAKELPARAM(LOWORD(previous), height));
  Quiet(_handle, false);
  return true;
}

WBool WTabControl::SetTabSize(const WSize& size) {
  ::SendMessageA(_handle, TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
  return true;
}

// ---- notifications and events -----------------------------------------------------------

WBool WTabControl::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  W_TRACE_SCOPE("WBool WTabControl::ProcessCommand(WUInt, WNotify, WNotifyInfo, WLong&)");
  if (code == static_cast<WNotify>(TCN_SELCHANGING)) {
    // Remembered while the old tab is still selected; by TCN_SELCHANGE the control reports only
    // the new one. The notification then goes on to the base class.
    _previousSelection = GetSelected();
  } else if (code == static_cast<WNotify>(TCN_SELCHANGE)) {
    WTabControlEventData record;
    record.selected = GetSelected();
    record.previous = _previousSelection;
    // A handler that returns true takes over the change and the pages are left to it.
    if (!CallEventHandler(SelectEvent, this, &record)) {
      // The old page is hidden before the new one is shown. When the same tab is selected again,
      // the reverse order would end with its page hidden.
      WTabControlItem* previous = GetRealUserData(_previousSelection);
      if (previous && previous->page && previous->page->GetHandle())
        previous->page->SetVisible(false);
      WTabControlItem* selected = GetRealUserData(record.selected);
      if (selected) PlacePage(selected, true);
    }
    // Read again because the handler may itself have selected another tab.
    _previousSelection = GetSelected();
    result = 0;
    return true;
  }
  return WControl::ProcessCommand(id, code, info, result);
}

WBool WTabControl::ResizeEventHandler(WWindow*, WResizeEventData*) {
  PlacePage(GetRealUserData(GetSelected()), false);
  // The control itself still takes the message, to lay its tabs out for the new size.
  return false;
}

WBool WTabControl::MoveEventHandler(WWindow* source, WMoveEventData*) {
  // A page that is not a child of the control is placed in the parent's coordinates, so it has to
  // be fitted again when the control moves.
  return ResizeEventHandler(source, nullptr);
}

WBool WTabControl::DestroyEventHandler(WWindow*, WEventData*) {
  // Releases items and pages while the window still exists, since the lookup goes through its
  // tabs.
  DeleteAll();
  return false;
}

// ---- re-creation ------------------------------------------------------------------------

namespace {
struct SavedTab {
  TCITEMA tab;
  WTabControlItem* item;
  WWindow* page;
  // Tells the restoring loop whether the page has to be made a child of this control again.
  WBool wasChild;
};
}  // namespace

WBool WTabControl::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WTabControl::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  WLong count = GetCount();
  WLong selected = GetSelected();
  HWND tooltip = reinterpret_cast<HWND>(::SendMessageA(_handle, TCM_GETTOOLTIPS, 0, 0));
  // Reads the tab size by setting it and putting it back, as GetTabSize does.
  LRESULT size = ::SendMessageA(_handle, TCM_SETITEMSIZE, 0, 0);
  ::SendMessageA(_handle, TCM_SETITEMSIZE, 0, size);
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(::SendMessageA(_handle, TCM_GETIMAGELIST, 0, 0));
  SavedTab* tabs = count > 0 ? new SavedTab[count] : nullptr;
  for (WLong i = 0; i < count; ++i) {
    SavedTab& saved = tabs[i];
    saved.tab = TCITEMA();
    saved.tab.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    ::SendMessageA(_handle, TCM_GETITEMA, static_cast<WPARAM>(i),
                   reinterpret_cast<LPARAM>(&saved.tab));
    // No text buffer was supplied, so the text is taken out of the mask used for inserting; the
    // caption comes from the item afterwards.
    saved.tab.mask = TCIF_IMAGE | TCIF_PARAM;
    saved.item = GetRealUserData(i);
    saved.page = saved.item ? saved.item->page : nullptr;
    saved.wasChild = false;
    if (saved.page) {
      saved.page->SetPainting(false, true, false);
      if (saved.page->GetParent() == this) {
        saved.wasChild = true;
        // A page that stayed a child would be destroyed together with the old window.
        saved.page->SetParent(nullptr);
      }
    }
  }
  // The old control would destroy the tooltip with itself; the new one is given it.
  if (tooltip) ::SendMessageA(_handle, TCM_SETTOOLTIPS, 0, 0);
  // The old window's own deletion must not release the items the new tabs carry on.
  WBool cloned = WControl::CloneWindow(style, extendedStyle, createParameter);
  ::SendMessageA(_handle, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  for (WLong i = 0; cloned && i < count; ++i) {
    SavedTab& saved = tabs[i];
    ::SendMessageA(_handle, TCM_INSERTITEMA, static_cast<WPARAM>(i),
                   reinterpret_cast<LPARAM>(&saved.tab));
    // Works because the inserted tab carries the old lParam, which leads back to the same item. A
    // copy is passed because SetText assigns to that item's own text.
    if (saved.item) SetText(i, WString(saved.item->text));
  }
  for (WLong i = 0; i < count; ++i) {
    SavedTab& saved = tabs[i];
    if (!saved.page) continue;
    // Runs after a failed clone too, so the pages get their parent and painting back in either
    // case.
    if (saved.wasChild) saved.page->SetParent(this);
    saved.page->SetPainting(true, true, false);
    if (cloned)
      SetWindow(i, saved.page, saved.item->movePage, saved.item->sizePage, saved.item->ownsPage);
  }
  ::SendMessageA(_handle, TCM_SETITEMSIZE, 0, size);
  if (tooltip && ::IsWindow(tooltip))
    ::SendMessageA(_handle, TCM_SETTOOLTIPS, reinterpret_cast<WPARAM>(tooltip), 0);
  // Comes last because it raises SelectEvent and shows the selected page, which needs tabs, pages
  // and tab size in place.
  if (cloned) SetSelected(selected);
  delete[] tabs;
  return cloned;
}
