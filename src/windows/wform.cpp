// Forms: construction and destruction, controls and window ids, client window, menu bar,
// accelerators, system menu, status bar and hint text, help, sizes, showing, fonts, draw
// primitives, the message processing of forms and their default handlers.
#include <vexmol/wapplication.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wcontrol.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wdrawprm.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wstatusbar.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wvector.hpp>
#include <vexmol/wwinevent.hpp>

#include "windows/wwinimpl.hpp"

// Forms turn window messages into events and answer many of them with their own handlers.
// ProcessMessage treats creation, closing, size limits, scrolling and menus itself and leaves the
// rest to WWindow, while the constructors install DefaultHandlerList for the default work.
// SetMenu, SetClientWindow and CreateStatusBar end in Relayout once a window exists, which raises
// ResizeEvent, and ResizeEventHandler then has AdjustClientRectangle place everything. Menus,
// status bar and controls are let go both when the window is destroyed and in the destructor, so
// either step must cope with the other having run first.
W_CLASS_IMPLEMENT(WForm, WWindow)

const WEventHandlerList WForm::DefaultHandlerList[] = {
    {HelpEvent, W_EVENT_HANDLER(&WForm::HelpEventHandler), nullptr, nullptr},
    {CloseEvent, W_EVENT_HANDLER(&WForm::FormCloseEventHandler), nullptr, nullptr},
    {DestroyEvent, W_EVENT_HANDLER(&WForm::DestroyEventHandler), nullptr, nullptr},
    {EraseBackgroundEvent, W_EVENT_HANDLER(&WForm::EraseBackgroundHandler), nullptr, nullptr},
    {MenuSelectEvent, W_EVENT_HANDLER(&WForm::MenuSelectEventHandler), nullptr, nullptr},
    {SystemCommandEvent, W_EVENT_HANDLER(&WForm::SystemCommandEventHandler), nullptr, nullptr},
    {CommandEvent, W_EVENT_HANDLER(&WForm::CommandEventHandler), nullptr, nullptr},
    {InitPopupMenuEvent, W_EVENT_HANDLER(&WForm::InitPopupMenuEventHandler), nullptr, nullptr},
    {InitMenuEvent, W_EVENT_HANDLER(&WForm::InitMenuEventHandler), nullptr, nullptr},
    {ResizeEvent, W_EVENT_HANDLER(&WForm::ResizeEventHandler), nullptr, nullptr},
    {ScrollEvent, W_EVENT_HANDLER(&WForm::ScrollEventHandler), nullptr, nullptr},
    {NullEvent, nullptr, nullptr, nullptr}};

namespace {

// Each form counts its own ids up from here in AssignWindowID.
const WUInt kFirstWindowID = 1000;

// Another window object's handle field (protected in WWindow).
struct HandleField : WWindow {
  // Naming the field through the derived class satisfies the protected access, and the resulting
  // pointer to a WWindow member works on any window object.
  static WWindowHandle WWindow::*Field() { return &HandleField::_handle; }
};

WPoint MakePoint(WLong x, WLong y) {
  WPoint point;
  point.x = x;
  point.y = y;
  return point;
}

// Takes every control out of the list, last first, without touching its window: each is told
// it has no parent.
void ReleaseControls(WVectorBase* controls) {
  // Working from the end means a removal does not shift the entries still to come.
  while (controls && controls->GetCount() > 0) {
    int last = controls->GetCount() - 1;
    WControl* control = static_cast<WControl*>((*controls)[last]);
    // The handle is hidden during SetParent, so the control looks as if it had no window and the
    // real one is left alone. It is put back straight after.
    WWindowHandle kept = control->*HandleField::Field();
    control->*HandleField::Field() = nullptr;
    control->SetParent(nullptr);
    control->*HandleField::Field() = kept;
    // A control whose SetParent did not take it out of the list must not stall the loop.
    if (controls->GetCount() > last && (*controls)[last] == control) controls->RemoveAt(last);
  }
}

// The form lets go of its menu: the menu no longer names the form, and its handle goes.
void ReleaseMenu(WForm* form, WMenu*& slot) {
  WMenu* menu = slot;
  // The form's pointer is cleared before the menu is touched, so code called from the menu no
  // longer finds it in the form.
  slot = nullptr;
  // A menu that has been given to another form in the meantime keeps that parent. The menu object
  // itself is not deleted here.
  if (menu->GetParent() == form) menu->SetParent(nullptr);
  menu->Destroy();
}

// A coordinate of -1 means not set and is filled from the system, each one separately: (800, -1)
// with a system value of (1936, 1056) becomes (800, 1056). The result is stored in the form, so
// later messages use the same value.
void TakeSystemValue(WPoint& mine, const POINT& system) {
  if (mine.x == -1) mine.x = system.x;
  if (mine.y == -1) mine.y = system.y;
}

}  // namespace

// ---- construction and destruction --------------------------------------------------------

WForm::WForm() : WWindow(nullptr, nullptr) { InitializeFields(); }

WForm::WForm(WWindow* parent, WWindowHandle handle) : WWindow(parent, handle) {
  InitializeFields();
}

// Both constructors come through here. The pointers must be null before anything else uses them,
// since the methods create their objects on demand by testing for null.
void WForm::InitializeFields() {
  _statusBar = nullptr;
  _formMenu = nullptr;
  _systemMenu = nullptr;
  _nextWindowID = kFirstWindowID;
  _accelerators = nullptr;
  // The four points stay unset until the caller sets them or WM_GETMINMAXINFO fills them in.
  _maximizedSize = MakePoint(-1, -1);
  _maximizedPosition = MakePoint(-1, -1);
  _minimumTrackingSize = MakePoint(-1, -1);
  _maximumTrackingSize = MakePoint(-1, -1);
  _clientWindow = nullptr;
  _savedStyle = nullptr;
  _savedExtendedStyle = nullptr;
  _scrollIncrement[0] = _scrollIncrement[1] = 0;
  _scrollStep[0] = _scrollStep[1] = 0;
  _drawPrimitives = nullptr;
  _dockedWindows = nullptr;
  _dockStrips = nullptr;
  _pinnedWindows = nullptr;
  SetBackColor(WColor(WColorFormBackground));
  SetForeColor(WColor(WColorWindowText));
  SetEventHandlerList(DefaultHandlerList, nullptr);
}

WForm::~WForm() {
  W_TRACE_SCOPE("WForm::~WForm()");
  SetVisible(false);
  // Docked windows are let go while the list and the form's window still exist. The loop runs
  // backwards because RemoveDockedWindow shortens the list.
  if (_dockedWindows)
    for (int i = _dockedWindows->GetCount() - 1; i >= 0; --i)
      RemoveDockedWindow(static_cast<WWindow*>((*_dockedWindows)[i]));
  delete _accelerators;
  _accelerators = nullptr;
  if (_systemMenu) ResetSystemMenu();
  if (_formMenu) ReleaseMenu(this, _formMenu);
  if (_savedStyle) WMemory::Deallocate(_savedStyle, false);
  if (_savedExtendedStyle) WMemory::Deallocate(_savedExtendedStyle, false);
  _savedStyle = _savedExtendedStyle = nullptr;
  // The pointer is cleared before the delete, so nothing called while the bar goes away can reach
  // it through the form.
  WStatusBar* statusBar = _statusBar;
  _statusBar = nullptr;
  delete statusBar;
  delete _drawPrimitives;
  _drawPrimitives = nullptr;
  delete _pinnedWindows;
  _pinnedWindows = nullptr;
  delete _dockedWindows;
  _dockedWindows = nullptr;
  // The strips go after the docked windows have been detached from the form, and before the form's
  // own window is destroyed.
  if (_dockStrips) {
    _dockStrips->Clear(true);
    delete _dockStrips;
    _dockStrips = nullptr;
  }
  // Menu, system menu and status bar are already null at this point, so a DestroyEvent raised from
  // here has none of them left to release.
  Destroy();
  // Controls still listed (a form that never had a window, a dialog) must not name it.
  ReleaseControls(_controls);
}

WStyle WForm::GetDefaultStyle() const { return WS_VISIBLE | WS_OVERLAPPEDWINDOW; }

WStyle WForm::GetDefaultExtendedStyle() const { return 0; }

// ---- controls and window ids -------------------------------------------------------------

WBool WForm::AddControl(WControl* control) {
  W_TRACE_SCOPE("WBool WForm::AddControl(WControl*)");
  if (!control) return false;
  if (!_controls) _controls = new WVectorBase(false);
  // Append answers with the index of the new entry, so a negative value means failure.
  return _controls->Append(control) >= 0;
}

WBool WForm::RemoveControl(WControl* control) {
  W_TRACE_SCOPE("WBool WForm::RemoveControl(WControl*)");
  if (!_controls || !control) return false;
  int index = _controls->Index(control);
  if (index < 0) return false;
  _controls->RemoveAt(index);
  return true;
}

WInt WForm::GetControlCount() const { return _controls ? _controls->GetCount() : 0; }

WControl* WForm::GetControl(WInt index) const {
  if (!_controls || index < 0 || index >= _controls->GetCount()) return nullptr;
  return static_cast<WControl*>((*_controls)[index]);
}

// Ids already used by a child window are skipped. If the counter stands at 1000 and children 1000
// and 1001 exist, 1002 is returned and 1003 comes next. Before the form has a window there is
// nothing to compare with and the counter alone decides.
WUInt WForm::AssignWindowID() {
  W_TRACE_SCOPE("WUInt WForm::AssignWindowID()");
  WUInt id = _nextWindowID++;
  while (_handle && ::GetDlgItem(_handle, static_cast<int>(id))) id = _nextWindowID++;
  return id;
}

WUInt WForm::GetWindowID() const { return 0; }

// A form's id is fixed at 0, so setting any other value is refused.
WBool WForm::SetWindowID(WUInt id) { return id == 0; }

// ---- client window, menu bar and accelerators --------------------------------------------

void WForm::Relayout() {
  W_TRACE_SCOPE("void WForm::Relayout()");
  WRect client = GetClientRectangle(false);
  WResizeEventData record;
  record.x = client.x;
  record.y = client.y;
  record.width = client.width;
  record.height = client.height;
  // The call goes through the event chain instead of straight to the layout, so other resize
  // handlers of the form take part as they do for a real resize.
  CallEventHandler(ResizeEvent, this, &record, nullptr);
}

WBool WForm::SetClientWindow(WWindow* window) {
  W_TRACE_SCOPE("WBool WForm::SetClientWindow(WWindow*)");
  // Setting the same window again costs no layout. A replaced client window is not moved or hidden
  // here, it just stops being laid out.
  if (window != _clientWindow) {
    _clientWindow = window;
    if (_handle) Relayout();
  }
  return true;
}

WWindow* WForm::GetClientWindow() const { return _clientWindow; }

WMenu* WForm::GetMenu() const { return _formMenu; }

WBool WForm::SetMenu(WMenu* menu) {
  W_TRACE_SCOPE("WBool WForm::SetMenu(WMenu*)");
  // Without a window the menu is only stored; WM_CREATE attaches it.
  WBool result = true;
  if (menu) {
    WAcceleratorTable table = menu->GetAcceleratorTable();
    // A menu with accelerators replaces the form's table. A menu without them leaves the present
    // table in force.
    if (table.GetHandle()) SetAcceleratorTable(table);
    if (_handle) result = ::SetMenu(_handle, menu->GetHandle()) != FALSE;
    menu->SetParent(this);
  } else {
    // The form may have no window yet, in which case only the stored pointer and the menu's parent
    // change.
    if (::IsWindow(_handle)) result = ::SetMenu(_handle, nullptr) != FALSE;
    if (_formMenu) _formMenu->SetParent(nullptr);
  }
  WMenu* previous = _formMenu;
  _formMenu = menu;
  // The test for the same menu is needed because its parent was set to this form a few lines above
  // and would be cleared again here.
  if (previous && previous != menu) previous->SetParent(nullptr);
  // Adding or removing a menu bar changes the height of the client area, so the docked windows and
  // the client window need new places.
  if (_handle) Relayout();
  // This reports whether the system accepted the menu. The form stores the menu in either case.
  return result;
}

// Hands the menu back to the caller with its handle intact. It must come off the window first,
// because the system destroys an attached menu together with its window.
WMenu* WForm::ClearMenu() {
  W_TRACE_SCOPE("WMenu* WForm::ClearMenu()");
  WMenu* previous = _formMenu;
  if (!previous) return nullptr;
  if (::IsWindow(_handle)) ::SetMenu(_handle, nullptr);
  previous->SetParent(nullptr);
  _formMenu = nullptr;
  return previous;
}

WBool WForm::UpdateMenu() {
  if (!_formMenu) return true;
  return ::DrawMenuBar(_handle) != FALSE;
}

WBool WForm::SetAcceleratorTable(const WAcceleratorTable& table) {
  W_TRACE_SCOPE("WBool WForm::SetAcceleratorTable(const WAcceleratorTable&)");
  // An existing table object is filled anew and not replaced, so FilterMessage works with the new
  // table from the next message on.
  if (!_accelerators)
    _accelerators = new WAcceleratorTable(table);
  else
    _accelerators->Create(table);
  return true;
}

WAcceleratorTable WForm::GetAcceleratorTable() const {
  return _accelerators ? WAcceleratorTable(*_accelerators) : WAcceleratorTable();
}

// Accelerators come before the inherited filter. A translated key is marked as eaten so that it is
// not delivered as a normal key press as well. The system then sends a command message, which for
// a menu item ends up in CommandEventHandler with code 1.
WBool WForm::FilterMessage(WMessage& message, WBool& eat) {
  if (_accelerators && _handle) {
    HACCEL table = _accelerators->GetHandle();
    if (table) {
      MSG msg;
      VxToMSG(message, msg);
      if (::TranslateAcceleratorA(_handle, table, &msg)) {
        eat = true;
        return true;
      }
    }
  }
  return WWindow::FilterMessage(message, eat);
}

// ---- system menu -------------------------------------------------------------------------

WSystemMenu* WForm::GetSystemMenu() {
  W_TRACE_SCOPE("WSystemMenu* WForm::GetSystemMenu()");
  // The wrapper is created on first use and then kept. Asking with FALSE gives the window's own
  // copy of the system menu, which can be changed. Without a window the answer is null.
  if (!_systemMenu && _handle) {
    HMENU handle = ::GetSystemMenu(_handle, FALSE);
    if (handle) _systemMenu = new WSystemMenu(this, handle);
  }
  return _systemMenu;
}

WBool WForm::ResetSystemMenu() {
  W_TRACE_SCOPE("WBool WForm::ResetSystemMenu()");
  WSystemMenu* wrapper = _systemMenu;
  _systemMenu = nullptr;
  delete wrapper;
  // TRUE restores the standard menu and destroys the window's copy, so the wrapper around that
  // copy has to be gone before this call.
  if (_handle) ::GetSystemMenu(_handle, TRUE);
  return true;
}

// ---- status bar and hint text ------------------------------------------------------------

WBool WForm::SetStatusBar(WStatusBar* statusBar) {
  // A stored bar belongs to the form from now on, since both the destructor and
  // DestroyEventHandler delete it. No layout is started here.
  _statusBar = statusBar;
  return true;
}

WStatusBar* WForm::GetStatusBar() const { return _statusBar; }

WBool WForm::CreateStatusBar() {
  W_TRACE_SCOPE("WBool WForm::CreateStatusBar()");
  if (_statusBar) return true;
  WStatusBar* statusBar = new WStatusBar();
  if (!statusBar) return false;
  // The bar is stored before it is created, so that messages arriving during the creation already
  // find it in the form.
  _statusBar = statusBar;
  WBool created = statusBar->Create(this, _hintText.GetNull() ? nullptr : _hintText.GetAnsiText());
  if (_handle) Relayout();
  return created;
}

WBool WForm::SetHintText(const WString& text) {
  W_TRACE_SCOPE("WBool WForm::SetHintText(const WString&)");
  // The text is kept even without a status bar, because CreateStatusBar uses it as the first text
  // of a bar made later.
  _hintText = text;
  if (_statusBar) _statusBar->SetText(WString(text.GetAnsiText()));
  return true;
}

WBool WForm::SetHelpFile(const WString& file) {
  _helpFile = file;
  return true;
}

WString WForm::GetHelpFile() const { return WString(_helpFile, true); }

// ---- sizes, state and showing ------------------------------------------------------------

WBool WForm::SetMaximizedSize(const WPoint& size) {
  // The four size setters only store their value. It takes effect when the system next sends
  // WM_GETMINMAXINFO, and -1 in one coordinate leaves that coordinate to the system.
  _maximizedSize = size;
  return true;
}

WBool WForm::SetMaximizedPosition(const WPoint& position) {
  _maximizedPosition = position;
  return true;
}

WBool WForm::SetMinimumTrackingSize(const WPoint& size) {
  _minimumTrackingSize = size;
  return true;
}

WBool WForm::SetMaximumTrackingSize(const WPoint& size) {
  _maximumTrackingSize = size;
  return true;
}

WWindowState WForm::GetWindowState() const {
  if (::IsIconic(_handle)) return WWSMinimized;
  if (::IsZoomed(_handle)) return WWSMaximized;
  return WWSNormal;
}

WBool WForm::SetWindowState(WWindowState state) {
  W_TRACE_SCOPE("WBool WForm::SetWindowState(WWindowState)");
  // The state is used as an index, so the order of the commands must follow the enumeration.
  static const int kCommands[3] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
  if (state < 0 || state > 2) return false;
  return ::ShowWindow(_handle, kCommands[state]) != FALSE;
}

WBool WForm::Show(WShowStyle style) {
  W_TRACE_SCOPE("WBool WForm::Show(WShowStyle)");
  static const int kCommands[5] = {SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_SHOWMINIMIZED,
                                   SW_SHOWMAXIMIZED};
  // Styles outside the table are refused.
  if (style < 0 || style > 4) return false;
  ::ShowWindow(_handle, kCommands[style]);
  return true;
}

WBool WForm::GetActive() { return _handle && ::GetActiveWindow() == _handle; }

WBool WForm::Activate() {
  W_TRACE_SCOPE("WBool WForm::Activate()");
  if (!_handle) return false;
  ::SetActiveWindow(_handle);
  return true;
}

WBool WForm::RedrawFrame() {
  // The flags have the frame painted before the call returns and leave the child windows out.
  return ::RedrawWindow(_handle, nullptr, nullptr,
                        RDW_FRAME | RDW_UPDATENOW | RDW_NOCHILDREN | RDW_INVALIDATE) != FALSE;
}

WBool WForm::Initialize() { return true; }

// ---- fonts -------------------------------------------------------------------------------

WBool WForm::SetFont(const WFont& font, WBool redraw) {
  W_TRACE_SCOPE("WBool WForm::SetFont(const WFont&, WBool)");
  WWindow::SetFont(font, redraw);
  if (!_handle) return true;
  for (HWND child = ::GetWindow(_handle, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // A child with a window object is set through that object, so its stored font changes too, and
    // a child that is a form passes the font on to its own children. Other windows just get the
    // message.
    WWindow* object = VxOwnWindow(child);
    if (object)
      object->SetFont(font, redraw);
    else
      ::SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.GetHandle()), TRUE);
  }
  return true;
}

WFont WForm::GetFont() {
  W_TRACE_SCOPE("WFont WForm::GetFont()");
  // The font is looked up once and then kept. WM_GETFONT answers null for a window that uses the
  // system font, so that case and a form without a window both end with the system font.
  if (!_font) {
    HFONT used = _handle ? reinterpret_cast<HFONT>(::SendMessageA(_handle, WM_GETFONT, 0, 0))
                         : nullptr;
    _font = used ? new WFont(used, false) : new WFont(WFSSystem);
  }
  return WFont(*_font);
}

// ---- draw primitives ---------------------------------------------------------------------

void WForm::AddDrawPrimitive(WDrawPrimitive* primitive) {
  W_TRACE_SCOPE("void WForm::AddDrawPrimitive(WDrawPrimitive*)");
  if (!primitive) return;
  // The group is made with the first primitive and must know its window before primitives are
  // added to it.
  if (!_drawPrimitives) {
    _drawPrimitives = new WDrawPrimitiveGroup(nullptr);
    if (!_drawPrimitives) return;
    _drawPrimitives->SetDrawWindow(this);
  }
  _drawPrimitives->AddDrawPrimitive(primitive);
}

void WForm::RemoveDrawPrimitive(WDrawPrimitive* primitive) {
  if (_drawPrimitives && primitive) _drawPrimitives->RemoveDrawPrimitive(primitive);
}

// ---- message processing ------------------------------------------------------------------

WBool WForm::ProcessMessage(const WMessage& message, WLong& result) {
  W_TRACE_SCOPE("WBool WForm::ProcessMessage(const WMessage&, WLong&)");
  // A case that breaks goes on to WWindow, while one that returns true has finished the message
  // and set its result.
  switch (message.message) {
    // Child windows are left out because they cannot have a menu bar, and a menu that is already
    // attached is not set a second time. WWindow still gets the message afterwards.
    case WM_CREATE:
      // A menu stored before the window existed is attached now.
      if (_formMenu && _formMenu->GetHandle() && !(GetStyle() & WS_CHILD) &&
          ::GetMenu(_handle) != _formMenu->GetHandle())
        ::SetMenu(_handle, _formMenu->GetHandle());
      break;
    case WM_CLOSE:
      // A handler that answers true consumes the message. The form's default handler does so after
      // destroying the window, so WWindow sees the message only if every handler declines.
      if (CallEventHandler(CloseEvent, this, nullptr)) {
        result = 0;
        return true;
      }
      break;
    case WM_GETMINMAXINFO: {
      // The inherited processing runs first, because the limits written below must be the last
      // word on the structure.
      WBool answer = WWindow::ProcessMessage(message, result);
      MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(message.lParam);
      if (!info) return answer;
      // Unset coordinates take the system's values here, so the block that follows can write all
      // eight back without a test for each.
      TakeSystemValue(_maximizedSize, info->ptMaxSize);
      TakeSystemValue(_maximizedPosition, info->ptMaxPosition);
      TakeSystemValue(_minimumTrackingSize, info->ptMinTrackSize);
      TakeSystemValue(_maximumTrackingSize, info->ptMaxTrackSize);
      info->ptMaxSize.x = _maximizedSize.x;
      info->ptMaxSize.y = _maximizedSize.y;
      info->ptMaxPosition.x = _maximizedPosition.x;
      info->ptMaxPosition.y = _maximizedPosition.y;
      info->ptMinTrackSize.x = _minimumTrackingSize.x;
      info->ptMinTrackSize.y = _minimumTrackingSize.y;
      info->ptMaxTrackSize.x = _maximumTrackingSize.x;
      info->ptMaxTrackSize.y = _maximumTrackingSize.y;
      result = 0;
      return true;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      return ProcessScrollMessage(message, result);
    case WM_INITMENU: {
      WMessageEventData record;
      record.message = message;
      // The form's own handler answers true only for the form's menu. For other menus the message
      // goes on to WWindow.
      if (CallEventHandler(InitMenuEvent, this, &record)) {
        result = 0;
        return true;
      }
      break;
    }
    default:
      break;
  }
  return WWindow::ProcessMessage(message, result);
}

// ---- default handlers --------------------------------------------------------------------

WBool WForm::HelpEventHandler(WWindow*, WHelpEventData* data) {
  W_TRACE_SCOPE("WBool WForm::HelpEventHandler(WWindow*, WHelpEventData*)");
  if (!data) return false;
  return WApplication::InvokeHelp(this, WHTWMHelp, data->helpID,
                                  _helpFile.GetEmpty() ? nullptr : _helpFile.GetAnsiText(),
                                  data->window);
}

WBool WForm::FormCloseEventHandler(WWindow*, WEventData*) {
  W_TRACE_SCOPE("WBool WForm::FormCloseEventHandler(WWindow*, WEventData*)");
  // Closing a form destroys its window but not the form object, which stays with its owner.
  Destroy();
  return true;
}

WBool WForm::DestroyEventHandler(WWindow*, WEventData*) {
  W_TRACE_SCOPE("WBool WForm::DestroyEventHandler(WWindow*, WEventData*)");
  // The wrapper is deleted without restoring the standard menu as ResetSystemMenu does, since the
  // window and its menu are about to go.
  WSystemMenu* wrapper = _systemMenu;
  _systemMenu = nullptr;
  delete wrapper;
  if (_formMenu) ReleaseMenu(this, _formMenu);
  // The controls leave the form; their windows go with the form's window. A dialog keeps
  // them, so that its next run binds them to the items again.
  if (!IsDerivedFrom(WModelessDialog::ClassID())) ReleaseControls(_controls);
  // With the pointer cleared, CreateStatusBar can make a new bar if the form gets a window again.
  WStatusBar* statusBar = _statusBar;
  _statusBar = nullptr;
  delete statusBar;
  return false;
}

WBool WForm::EraseBackgroundHandler(WWindow*, WPaintEventData* data) {
  W_TRACE_SCOPE("WBool WForm::EraseBackgroundHandler(WWindow*, WPaintEventData*)");
  if (!data || !data->canvas) return false;
  HDC device = data->canvas->GetHandle();
  RECT client;
  ::GetClientRect(_handle, &client);
  HBRUSH brush = nullptr;
  // The brush stays null unless SelectControlColors supplies one, and without a brush or a device
  // the fill is left out.
  SelectControlColors(device, &brush, true, true);
  if (device && brush) ::FillRect(device, &client, brush);
  return true;
}

WBool WForm::MenuSelectEventHandler(WWindow*, WMessageEventData* data) {
  W_TRACE_SCOPE("WBool WForm::MenuSelectEventHandler(WWindow*, WMessageEventData*)");
  // When a menu closes, the message names no item, so there is nothing to look up.
  if (!data || data->message.GetMenuClosed()) return false;
  if (_formMenu && VxMenuSelect(_formMenu, data->message)) return true;
  return _systemMenu && VxMenuSelect(_systemMenu, data->message);
}

WBool WForm::SystemCommandEventHandler(WWindow*, WMessageEventData* data) {
  W_TRACE_SCOPE("WBool WForm::SystemCommandEventHandler(WWindow*, WMessageEventData*)");
  if (!_systemMenu || !data) return false;
  // The system uses the low four bits of this value for itself, so they are masked off: 0xF012
  // becomes 0xF010. An item in the system menu is therefore found only if those bits of its id are
  // zero.
  WUShort id = static_cast<WUShort>(data->message.wParam & 0xFFF0);
  WMenuObject* found = _systemMenu->Find(id, 0, true, nullptr, nullptr);
  // The search is not limited to a class, so the result has to be checked before the cast.
  if (!found || !found->IsDerivedFrom(WMenuItem::ClassID())) return false;
  return static_cast<WMenuItem*>(found)->Click();
}

WBool WForm::CommandEventHandler(WWindow*, WMessageEventData* data) {
  W_TRACE_SCOPE("WBool WForm::CommandEventHandler(WWindow*, WMessageEventData*)");
  // A non-zero lParam is the window of a control that sent the notification, which is not a menu
  // command.
  if (!data || !_formMenu || data->message.lParam != 0) return false;
  WUInt code = HIWORD(data->message.wParam);
  // Code 0 comes from a menu and 1 from an accelerator. Both lead to the same item.
  if (code != 0 && code != 1) return false;
  // The search accepts only menu items, so the cast below needs no check of its own.
  WMenuObject* found =
      _formMenu->Find(LOWORD(data->message.wParam), WMenuItem::ClassID(), true, nullptr, nullptr);
  if (!found) return false;
  return static_cast<WMenuItem*>(found)->Click();
}

WBool WForm::InitPopupMenuEventHandler(WWindow*, WMessageEventData* data) {
  W_TRACE_SCOPE("WBool WForm::InitPopupMenuEventHandler(WWindow*, WMessageEventData*)");
  if (!data) return false;
  HMENU popup = reinterpret_cast<HMENU>(data->message.wParam);
  if (_systemMenu) {
    // The system menu itself is the popup the system initialises.
    if (_systemMenu->GetHandle() == popup) {
      _systemMenu->CallEventHandler(InitMenuEvent, this, data);
      return true;
    }
    // The submenus of the system menu are tried before the form's menu. The first menu that knows
    // the popup ends the search.
    if (VxMenuInitPopup(this, _systemMenu, popup, data)) return true;
  }
  return _formMenu && VxMenuInitPopup(this, _formMenu, popup, data);
}

WBool WForm::InitMenuEventHandler(WWindow*, WMessageEventData* data) {
  W_TRACE_SCOPE("WBool WForm::InitMenuEventHandler(WWindow*, WMessageEventData*)");
  // The message names the menu in wParam. A true answer makes ProcessMessage end the message, so
  // it is given only for the form's own menu.
  if (!data || !_formMenu ||
      _formMenu->GetHandle() != reinterpret_cast<HMENU>(data->message.wParam))
    return false;
  _formMenu->CallEventHandler(InitMenuEvent, this, data);
  return true;
}

WBool WForm::ResizeEventHandler(WWindow*, WResizeEventData* data) {
  W_TRACE_SCOPE("WBool WForm::ResizeEventHandler(WWindow*, WResizeEventData*)");
  if (!data) return false;
  VexmolPerThreadData* record = WGetPerThreadData();
  // The layout moves windows, and those moves can raise ResizeEvent again. The flag turns such
  // nested calls away. It belongs to the thread, so it holds for all forms of this thread while
  // one of them is being laid out.
  if (record && record->formLayoutGuard) return false;
  // The layout works in client coordinates, so the origin is 0, 0 whatever position the event
  // carries. What remains of the rectangle afterwards is not used here.
  WRect rectangle;
  rectangle.x = 0;
  rectangle.y = 0;
  rectangle.width = data->width;
  rectangle.height = data->height;
  if (record) record->formLayoutGuard = true;
  AdjustClientRectangle(rectangle, true);
  // The flag must be cleared again, or no form of this thread would be laid out from then on.
  if (record) record->formLayoutGuard = false;
  return false;
}
