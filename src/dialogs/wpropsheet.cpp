// Property sheets and wizards: the sheet header and page records for the system, the page
// procedure, the notifications as events, and the wizard's page tracking and buttons.
#include <vexmol/wapplication.hpp>
#include <vexmol/werror.hpp>
#include <vexmol/wicon.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wpropsheet.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwinevent.hpp>

#include <commctrl.h>

#include <cstring>
#include <new>

#include "foundation/vxtls.hpp"
#include "vxinternal.hpp"

// Wraps the system's property sheets and wizards in window classes. A sheet keeps page
// descriptions, and MakeWindow turns them into PROPSHEETPAGEA records for PropertySheetA, with a
// PageRecord in lParam to lead back to the objects. The first page to get WM_INITDIALOG attaches
// the sheet object to its window through OnSheetAttach. From then on WM_NOTIFY reaches a page,
// which notes itself in a thread slot, and ProcessCommand turns the notification into an event and
// the handler's answer into the system's result. Wizards also track the current page and button
// states. Blocks built for the system must outlive the sheet window, so they are kept in a list
// until FreeBuilt.
W_CLASS_IMPLEMENT(WPropertySheetItem, WModelessDialog)
W_CLASS_IMPLEMENT(WModelessPropertySheet, WControl)
W_CLASS_IMPLEMENT(WPropertySheet, WModelessPropertySheet)
W_CLASS_IMPLEMENT(WWizard, WPropertySheet)

char* WModelessPropertySheet::_WPropertySheetClassName = const_cast<char*>("VEXMOL_PROPERTYSHEET");

namespace {

// The page's lParam until its WM_INITDIALOG: the page object and its sheet.
struct PageRecord {
  // Null when the description has no page object; WM_INITDIALOG then passes null on to DialogProc.
  WPropertySheetItem* page;
  WModelessPropertySheet* sheet;
  // Taken from the description for a page added to a live sheet; pages built by MakeWindow get 0.
  WULong userValue;
};

// This is both the size given in dwSize and the distance between records in MakeWindow's packed
// array, so the two must stay equal.
const UINT g_pageRecordSize = 40;  // PROPSHEETPAGE without the later fields
// The system reads the header no further than this size, so fields beyond it need no value.
const UINT g_headerSize = 40;
// PSN_HASHELP, which the headers here leave out.
const WNotify VxHasHelpNotification = PSN_FIRST - 4;

// Posted to a modeless sheet at its apply and reset notifications: once OK or Cancel is done
// the sheet has no current page, and its window goes.
UINT SheetEndCheckMessage() {
  // Registered once, at the first call. The value is 0 if registration fails, which ProcessMessage
  // has to rule out.
  static const UINT message = ::RegisterWindowMessageA("VexmolPropertySheetEndCheck");
  return message;
}

// Per thread: the page a WM_NOTIFY is being delivered to. The sheet's notifications name the
// sheet, not the page, and a plain sheet sends some to every page (apply, reset).
DWORD g_receivingPageSlot = TLS_OUT_OF_INDEXES;

// Owns the thread slot for the life of the module. If no slot can be had, the index stays
// TLS_OUT_OF_INDEXES and the users of the slot test for that.
struct ReceivingPageSlotInit {
  ReceivingPageSlotInit() { g_receivingPageSlot = ::TlsAlloc(); }
  ~ReceivingPageSlotInit() {
    if (g_receivingPageSlot != TLS_OUT_OF_INDEXES) ::TlsFree(g_receivingPageSlot);
    g_receivingPageSlot = TLS_OUT_OF_INDEXES;
  }
};
ReceivingPageSlotInit g_receivingPageSlotInit VX_INIT_LEVEL(64);

// Null when this thread is not inside a page's WM_NOTIFY, or when there is no slot. The callers
// then fall back on the current page.
WPropertySheetItem* ReceivingPage() {
  if (g_receivingPageSlot == TLS_OUT_OF_INDEXES) return nullptr;
  return static_cast<WPropertySheetItem*>(VxTlsRead(g_receivingPageSlot));
}

}  // namespace

// ---- records -------------------------------------------------------------------------------

WPropertySheetEventData::WPropertySheetEventData() : page(0) {}
WPSDialogEventData::WPSDialogEventData() : wParam(0), lParam(0) {}

// An empty description owns nothing, so a sheet frees nothing for it. Delete puts one into the
// slot it vacates.
WPropertySheetInfo::WPropertySheetInfo()
    : templateID(nullptr),
      page(nullptr),
      icon(nullptr),
      userValue(0),
      ownsIcon(false),
      ownsPage(false),
      ownsTemplateID(false) {}

// The pointers are shared and the ownership flags copied along with them. That works because the
// destructor frees none of the pointers: the sheet alone acts on the flags. A description that
// owns something must therefore go to one sheet only, or both sheets would delete the same
// objects.
WPropertySheetInfo::WPropertySheetInfo(const WPropertySheetInfo& other)
    : title(other.title, true),
      templateID(other.templateID),
      page(other.page),
      icon(other.icon),
      userValue(other.userValue),
      ownsIcon(other.ownsIcon),
      ownsPage(other.ownsPage),
      ownsTemplateID(other.ownsTemplateID) {}

WPropertySheetInfo& WPropertySheetInfo::operator=(const WPropertySheetInfo& other) {
  if (this != &other) {
    title.Create(other.title, true);
    templateID = other.templateID;
    page = other.page;
    icon = other.icon;
    userValue = other.userValue;
    ownsIcon = other.ownsIcon;
    ownsPage = other.ownsPage;
    ownsTemplateID = other.ownsTemplateID;
  }
  return *this;
}

// Leaves template, icon and page alone even when they are flagged as owned, so arrays of
// descriptions can be copied and thrown away freely, as Add does.
WPropertySheetInfo::~WPropertySheetInfo() { title.Clear(); }

// ---- pages ---------------------------------------------------------------------------------

WPropertySheetItem::WPropertySheetItem(WWindow* parent, WModelessPropertySheet* sheet)
    : WModelessDialog(parent), _sheet(sheet), _pageIdentifier(0) {
  // OK and Cancel belong to the sheet, which reports them through its own events at PSN_APPLY and
  // PSN_RESET.
  RemoveEventHandler(OKEvent);
  RemoveEventHandler(CancelEvent);
}

// The sheet is only referred to, not owned.
WPropertySheetItem::~WPropertySheetItem() { _sheet = nullptr; }

void* WPropertySheetItem::GetTargetWindowProc() const {
  return reinterpret_cast<void*>(&WPropertySheetPageProc);
}

WInt WPropertySheetItem::operator==(const WPropertySheetItem& other) const {
  return _pageIdentifier == other._pageIdentifier;
}

// Marks this page as the receiver while a WM_NOTIFY passes through, so that the sheet's
// ProcessCommand can tell which page it concerns. Sibling queries become QuerySiblingEvent, and go
// on to the base class when no handler takes them.
WBool WPropertySheetItem::ProcessMessage(const WMessage& message, WLong& result) {
  if (message.message == WM_NOTIFY && g_receivingPageSlot != TLS_OUT_OF_INDEXES) {
    // Deliveries can nest, for example when a handler switches pages and the system notifies
    // another page. Putting the outer value back, rather than null, keeps the outer notification
    // tied to its own page.
    void* outer = VxTlsRead(g_receivingPageSlot);
    ::TlsSetValue(g_receivingPageSlot, this);
    WBool handled = WModelessDialog::ProcessMessage(message, result);
    ::TlsSetValue(g_receivingPageSlot, outer);
    return handled;
  }
  if (message.message == PSM_QUERYSIBLINGS) {
    WPSDialogEventData data;
    data.wParam = static_cast<WLong>(message.wParam);
    data.lParam = static_cast<WLong>(message.lParam);
    WLong answer = 0;
    if (CallEventHandler(QuerySiblingEvent, this, &data, &answer)) {
      result = answer;
      return true;
    }
  }
  return WModelessDialog::ProcessMessage(message, result);
}

// Dialog procedure of the pages. The system passes its PROPSHEETPAGEA with WM_INITDIALOG, while
// DialogProc is to get the page object, so lParam is swapped on the way.
INT_PTR CALLBACK WPropertySheetPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG && lParam) {
    const PROPSHEETPAGEA* info = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
    // Null if the memory for the record ran out in FillPage; page and sheet are then null too.
    PageRecord* record = reinterpret_cast<PageRecord*>(info->lParam);
    WPropertySheetItem* page = record ? record->page : nullptr;
    WModelessPropertySheet* sheet = record ? record->sheet : nullptr;
    HWND parent = ::GetParent(window);
    // A modal PropertySheetA does not return until the sheet closes, so this is the moment to
    // learn the sheet's window. It comes before DialogProc so that the page's own start-up already
    // finds a sheet with a handle.
    if (sheet && !sheet->GetHandle() && parent) sheet->OnSheetAttach(parent);
    lParam = reinterpret_cast<LPARAM>(page);
  }
  return WModelessDialog::DialogProc(window, message, wParam, lParam);
}

// ---- the sheet -----------------------------------------------------------------------------

WModelessPropertySheet::WModelessPropertySheet(WBool hasHelp, WIcon* icon, char* title,
                                               WBool propertiesTitle, WInt startPage,
                                               WPropertySheetInfo* pages, WInt pageCount)
    : _wizard(false),
      _returnValue(0),
      _pages(nullptr),
      _pageCount(0),
      _hasHelp(hasHelp),
      _propertiesTitle(propertiesTitle),
      _title(title),
      _icon(icon),
      _startPage(startPage),
      _applying(false),
      _currentPage(startPage),
      _built(nullptr),
      _builtCount(0),
      _autoButtons(false),
      _backEnabled(true),
      _nextEnabled(true),
      _finishEnabled(false) {
  // The sheet works on its own copy of the array. If that cannot be allocated the sheet simply has
  // no pages, since _pageCount stays 0.
  if (pages && pageCount > 0) {
    _pages = new (std::nothrow) WPropertySheetInfo[pageCount];
    if (_pages) {
      for (WInt i = 0; i < pageCount; ++i) {
        _pages[i] = pages[i];
        if (_pages[i].page) _pages[i].page->SetSheet(this);
      }
      _pageCount = pageCount;
    }
  }
}

WModelessPropertySheet::~WModelessPropertySheet() {
  W_TRACE_SCOPE("WModelessPropertySheet::~WModelessPropertySheet()");
  // The window goes first, and the page windows with it. Removing the pages one by one would
  // make the system activate the pages left, and so raise page events on a sheet being
  // destroyed, to handlers whose objects may be gone already.
  if (_handle) Destroy();
  // Owned objects go after the window, which may still use them while it is being destroyed.
  for (WInt i = 0; i < _pageCount; ++i) {
    WPropertySheetInfo& info = _pages[i];
    if (info.ownsTemplateID) delete info.templateID;
    if (info.ownsIcon) delete info.icon;
    if (info.ownsPage) delete info.page;
  }
  delete[] _pages;
  _pages = nullptr;
  _pageCount = 0;
  // The converted templates and page records were in use by the system until the window went.
  FreeBuilt();
  _title.Clear();
}

WStyle WModelessPropertySheet::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE; }

const char* WModelessPropertySheet::InitializeClass() {
  InitializeCommonControls();
  return _WPropertySheetClassName;
}

// The title style is sent again with the text, because the system decides from it whether to add
// its "Properties" wording. A null text is sent as an empty one.
WBool WModelessPropertySheet::SetText(const WString& text) {
  SendMessageA(WMessage(PSM_SETTITLEA, _propertiesTitle ? PSH_PROPTITLE : 0,
                        reinterpret_cast<unsigned long>(text.GetNull() ? "" : text.GetAnsiText())));
  return true;
}

WBool WModelessPropertySheet::CloneWindow(WStyle style, WStyle extendedStyle, void* parameter) {
  if (!_handle) return false;
  return WWindow::CloneWindow(style, extendedStyle, parameter);
}

WBool WModelessPropertySheet::ChangeCancelToClose() {
  SendMessageA(WMessage(PSM_CANCELTOCLOSE, 0, 0));
  return true;
}

// Call this only when no sheet window can still use the blocks: after Destroy, after a modal sheet
// has returned, or before a new sheet is built.
void WModelessPropertySheet::FreeBuilt() {
  for (WInt i = 0; i < _builtCount; ++i)
    if (_built[i]) WMemory::Deallocate(_built[i], false);
  if (_built) WMemory::Deallocate(_built, false);
  _built = nullptr;
  _builtCount = 0;
}

// Records a block the sheet frees when it is destroyed; false (block freed) without memory.
static WBool KeepBuilt(void**& built, WInt& count, void* block) {
  // The list grows by one slot a time: with 3 blocks kept, room for 4 pointers is allocated, 3 are
  // copied and the old list is freed. On failure the old list stays as it was, but the new block
  // is gone, so the caller must not touch it.
  void** list = static_cast<void**>(WMemory::Allocate((count + 1) * sizeof(void*), false));
  if (!list) {
    WMemory::Deallocate(block, false);
    return false;
  }
  if (built) {
    memcpy(list, built, count * sizeof(void*));
    WMemory::Deallocate(built, false);
  }
  list[count++] = block;
  built = list;
  return true;
}

// Fills one system record from a description. MakeWindow passes false for byID, which converts
// extended templates and leaves the user value 0; Add passes true, which hands over the template
// by its identifier and keeps the user value. The title and template pointers are borrowed from
// the description.
void WModelessPropertySheet::FillPage(PROPSHEETPAGEA& page, WPropertySheetInfo& info, WBool byID) {
  memset(&page, 0, sizeof(page));
  if (info.page) info.page->SetSheet(this);
  page.dwSize = g_pageRecordSize;
  page.hInstance = static_cast<HINSTANCE>(WApplication::GetExecutableModule()->GetHandle());
  page.pfnDlgProc = &WPropertySheetPageProc;
  if (!info.title.GetNull()) {
    page.dwFlags |= PSP_USETITLE;
    page.pszTitle = info.title.GetAnsiText();
  }
  // The system shows and enables the Help button by these flags; the help question alone does not.
  if (_hasHelp) page.dwFlags |= PSP_HASHELP;
  if (info.icon) {
    page.dwFlags |= PSP_USEHICON;
    page.hIcon = static_cast<HICON>(info.icon->GetHandle());
  }
  const char* id = info.templateID ? info.templateID->GetID() : nullptr;
  page.pszTemplate = id;
  if (!byID && id) {
    HRSRC found = ::FindResourceA(page.hInstance, id, reinterpret_cast<LPCSTR>(RT_DIALOG));
    const void* resource = found ? ::LockResource(::LoadResource(page.hInstance, found)) : nullptr;
    // An extended template is converted to a plain one in memory and passed by PSP_DLGINDIRECT.
    // pResource shares its storage with pszTemplate, so it replaces the identifier set above. If
    // conversion or keeping the block fails, the identifier stays in use.
    if (resource && WIsDialogTemplateEx(resource)) {
      DLGTEMPLATE* plain = WConvertDialogTemplateEx(resource);
      if (plain && KeepBuilt(_built, _builtCount, plain)) {
        page.dwFlags |= PSP_DLGINDIRECT;
        page.pResource = plain;
      }
    }
  }
  // The record lives on the heap rather than in the description because Add and Delete move
  // descriptions about while the system still holds the pointer.
  PageRecord* record = static_cast<PageRecord*>(WMemory::Allocate(sizeof(PageRecord), false));
  if (record && KeepBuilt(_built, _builtCount, record)) {
    record->page = info.page;
    record->sheet = this;
    record->userValue = byID ? info.userValue : 0;
    page.lParam = reinterpret_cast<LPARAM>(record);
  }
}

// Builds the records and runs PropertySheetA. For a modal sheet or wizard the call returns after
// closing; for a modeless one it returns with the window open. Only the parent argument is used;
// position, styles and text come from the sheet's own fields.
WBool WModelessPropertySheet::MakeWindow(WWindow* parent, WUInt, const char*, const char*,
                                         const WRect&, WStyle, WStyle, void*) {
  W_TRACE_SCOPE("WBool WModelessPropertySheet::MakeWindow(...)");
  // The class decides: WPropertySheet and what derives from it, such as WWizard, are modal.
  const bool modal = IsDerivedFrom(WPropertySheet::ClassID());
  if (!modal && _handle) {
    WError::SetLastError(WErrorWindowAlreadyCreated);
    return false;
  }
  SetParent(parent);
  HINSTANCE instance = static_cast<HINSTANCE>(WApplication::GetExecutableModule()->GetHandle());
  // A page whose dialog resource is missing fails the sheet before it runs.
  for (WInt i = 0; i < _pageCount; ++i) {
    const char* id = _pages[i].templateID ? _pages[i].templateID->GetID() : nullptr;
    if (!id || !::FindResourceA(instance, id, reinterpret_cast<LPCSTR>(RT_DIALOG))) {
      WError::SetLastError(WErrorWindowCreateFailed);
      return false;
    }
  }
  // Drops blocks left from an earlier run, such as a modeless sheet that was closed and is now
  // made again.
  FreeBuilt();
  PROPSHEETHEADERA header;
  memset(&header, 0, sizeof(header));
  header.dwSize = g_headerSize;
  header.hwndParent = parent ? parent->GetHandle() : nullptr;
  if (_icon) {
    header.dwFlags |= PSH_USEHICON;
    header.hIcon = static_cast<HICON>(_icon->GetHandle());
  }
  if (!modal) header.dwFlags |= PSH_MODELESS;
  if (_propertiesTitle) header.dwFlags |= PSH_PROPTITLE;
  if (_hasHelp) header.dwFlags |= PSH_HASHELP;
  if (_wizard) header.dwFlags |= PSH_WIZARD;
  header.hInstance = instance;
  header.pszCaption = _title.GetNull() ? nullptr : _title.GetAnsiText();
  header.nPages = static_cast<UINT>(_pageCount);
  header.nStartPage = static_cast<UINT>(_startPage);
  // The system steps through the page records by their size field: they are packed at that size,
  // not at the compiler's larger record size.
  BYTE* pages = nullptr;
  if (_pageCount > 0) {
    pages = static_cast<BYTE*>(
        WMemory::Allocate(static_cast<WULong>(_pageCount) * g_pageRecordSize, false));
    if (!pages) {
      WError::SetLastError(WErrorWindowCreateFailed);
      return false;
    }
    for (WInt i = 0; i < _pageCount; ++i) {
      PROPSHEETPAGEA page;
      FillPage(page, _pages[i], false);
      // Page i starts at byte i * 40, so page 2 is at byte 80. Only the first 40 bytes of the
      // larger structure are copied.
      memcpy(pages + i * g_pageRecordSize, &page, g_pageRecordSize);
    }
    header.dwFlags |= PSH_PROPSHEETPAGE;
    header.ppsp = reinterpret_cast<LPCPROPSHEETPAGEA>(pages);
  }
  // Set before the call, since notifications arrive while PropertySheetA is still running and the
  // events name this page.
  _currentPage = _startPage;
  INT_PTR answer = ::PropertySheetA(&header);
  // The system has made its own pages from the array by now. The blocks that the records point to
  // are a different matter: for a modeless sheet they stay in _built.
  if (pages) WMemory::Deallocate(pages, false);
  _returnValue = static_cast<WULong>(answer);
  if (modal) {
    // The sheet's window is gone: so are the records built for it.
    FreeBuilt();
    // 0 and -1 both count as false here; GetReturnValue still gives the exact value.
    return answer != 0 && answer != -1;
  }
  if (answer == 0) {
    FreeBuilt();
    WError::SetLastError(WErrorWindowCreateFailed);
    return false;
  }
  HWND sheet = reinterpret_cast<HWND>(answer);
  // Normally a page's WM_INITDIALOG has attached the window already, and attaching again is
  // skipped.
  if (_handle != sheet) AttachToWindow(sheet, true, true);
  return true;
}

// Runs once the sheet's window is known, from the first page's WM_INITDIALOG. It attaches the
// object, raises CreateEvent and sets the first button state of a wizard with automatic buttons.
WBool WModelessPropertySheet::OnSheetAttach(HWND sheet) {
  AttachToWindow(sheet, true, true);
  WCreateEventData data;
  data.reserved = 0;
  data.dialog = false;
  data.focusWindow = nullptr;
  CallEventHandler(CreateEvent, this, &data);
  if (_wizard && _autoButtons) {
    // EnableWizardButton sends nothing when its flag already has the wanted value. The flag is
    // first set to the opposite so that the call surely reaches the system; the same is done below
    // for the other buttons.
    _backEnabled = true;
    EnableWizardButton(WWizardBack, false);
    if (_pageCount > 1) {
      _nextEnabled = false;
      EnableWizardButton(WWizardNext, true);
    } else if (_pageCount == 1) {
      SendMessageA(WMessage(PSM_SETFINISHTEXTA, 0, reinterpret_cast<unsigned long>("Finish")));
    } else {
      _finishEnabled = true;
      EnableWizardButton(WWizardFinish, false);
    }
  }
  return true;
}

// Appends a description and, if the window exists, a live page as well. Without a window the page
// waits for MakeWindow. Returns null when the array cannot grow, and also when the description has
// no page object.
WPropertySheetItem* WModelessPropertySheet::Add(const WPropertySheetInfo& info) {
  W_TRACE_SCOPE("WPropertySheetItem* WModelessPropertySheet::Add(const WPropertySheetInfo&)");
  WPropertySheetInfo* grown = new (std::nothrow) WPropertySheetInfo[_pageCount + 1];
  if (!grown) return nullptr;
  for (WInt i = 0; i < _pageCount; ++i) grown[i] = _pages[i];
  grown[_pageCount] = info;
  // Deleting the old array clears its titles only; templates, icons and pages live on in the
  // copies.
  delete[] _pages;
  _pages = grown;
  WPropertySheetInfo& added = _pages[_pageCount++];
  if (added.page) added.page->SetSheet(this);
  if (_handle) {
    PROPSHEETPAGEA page;
    FillPage(page, added, true);
    // The system takes its own copy of the record, so a local one will do.
    HPROPSHEETPAGE made = ::CreatePropertySheetPageA(&page);
    if (made) SendMessageA(WMessage(PSM_ADDPAGE, 0, reinterpret_cast<unsigned long>(made)));
  }
  return added.page;
}

// Takes the page out of the sheet and then out of the array. With 4 pages, Delete(1) moves entries
// 2 and 3 down to 1 and 2, empties slot 3 and leaves a count of 3.
WBool WModelessPropertySheet::Delete(WInt index) {
  W_TRACE_SCOPE("WBool WModelessPropertySheet::Delete(WInt)");
  // Sent before the page object is deleted, so that the system lets go of the page window first.
  SendMessageA(WMessage(PSM_REMOVEPAGE, static_cast<unsigned long>(index), 0));
  if (index >= 0 && index < _pageCount) {
    // The descriptions stay in step with the pages.
    WPropertySheetInfo& info = _pages[index];
    if (info.ownsTemplateID) delete info.templateID;
    if (info.ownsIcon) delete info.icon;
    if (info.ownsPage) delete info.page;
    for (WInt i = index; i + 1 < _pageCount; ++i) _pages[i] = _pages[i + 1];
    // The last slot still holds a duplicate of its neighbour after the move; emptying it drops the
    // second set of pointers.
    _pages[_pageCount - 1] = WPropertySheetInfo();
    --_pageCount;
  }
  return true;
}

WBool WModelessPropertySheet::DeleteAll() {
  // Going from the end keeps the remaining indexes valid and saves moving entries.
  for (WInt i = _pageCount - 1; i >= 0; --i) Delete(i);
  _pageCount = 0;
  return true;
}

WBool WModelessPropertySheet::SetSelected(WInt index) {
  return SendMessageA(WMessage(PSM_SETCURSEL, static_cast<unsigned long>(index), 0)) != 0;
}

// The system offers the query to the pages, whose ProcessMessage raises QuerySiblingEvent; the
// answer comes back from there.
WLong WModelessPropertySheet::QuerySiblings(WLong wParam, WLong lParam) {
  return SendMessageA(WMessage(PSM_QUERYSIBLINGS, static_cast<unsigned long>(wParam),
                               static_cast<unsigned long>(lParam)));
}

WInt WModelessPropertySheet::GetCount() const { return _pageCount; }

WBool WModelessPropertySheet::PressButton(WPropertySheetButton button) {
  unsigned long code = 0;
  switch (button) {
    case WPropertySheetOK:
      code = PSBTN_OK;
      break;
    case WPropertySheetApplyNow:
      code = PSBTN_APPLYNOW;
      break;
    case WPropertySheetCancel:
      code = PSBTN_CANCEL;
      break;
    case WPropertySheetHelp:
      code = PSBTN_HELP;
      break;
    default:
      code = 0;
      break;
  }
  return SendMessageA(WMessage(PSM_PRESSBUTTON, code, 0)) != 0;
}

// The system keeps the changed mark per page, so the current page's window is asked for and named
// in the message.
WBool WModelessPropertySheet::SetChanged(WBool changed) {
  WLong page = SendMessageA(WMessage(PSM_GETCURRENTPAGEHWND, 0, 0));
  SendMessageA(
      WMessage(changed ? PSM_CHANGED : PSM_UNCHANGED, static_cast<unsigned long>(page), 0));
  return true;
}

WBool WModelessPropertySheet::RebootSystem() {
  // The system accepts this request only while it handles PSN_APPLY or PSN_KILLACTIVE.
  // ProcessCommand sets _applying around the handlers of just those two, so elsewhere the call
  // answers false.
  if (!_applying) return false;
  SendMessageA(WMessage(PSM_REBOOTSYSTEM, 0, 0));
  return true;
}

WBool WModelessPropertySheet::RestartWindows() {
  // Bound to the same two notifications as RebootSystem.
  if (!_applying) return false;
  SendMessageA(WMessage(PSM_RESTARTWINDOWS, 0, 0));
  return true;
}

// Keeps the three flags and sends them together, as PSM_SETWIZBUTTONS replaces the whole button
// state. Any button other than Back and Next counts as Finish.
WBool WModelessPropertySheet::EnableWizardButton(WWizardButton button, WBool enable) {
  WBool* flag = button == WWizardBack   ? &_backEnabled
                : button == WWizardNext ? &_nextEnabled
                                        : &_finishEnabled;
  if (*flag == enable) return true;
  *flag = enable;
  // Next and Finish take the same place in the wizard, so enabling one clears the other. From Back
  // and Next, enabling Finish gives PSWIZB_BACK | PSWIZB_FINISH.
  if (enable && button == WWizardNext) _finishEnabled = false;
  if (enable && button == WWizardFinish) _nextEnabled = false;
  unsigned long buttons = (_backEnabled ? PSWIZB_BACK : 0) | (_nextEnabled ? PSWIZB_NEXT : 0) |
                          (_finishEnabled ? PSWIZB_FINISH : 0);
  SendMessageA(WMessage(PSM_SETWIZBUTTONS, 0, buttons));
  return true;
}

void WModelessPropertySheet::PostEndCheck() {
  // A modal sheet ends with PropertySheetA.
  if (_handle && !IsDerivedFrom(WPropertySheet::ClassID()))
    ::PostMessageA(_handle, SheetEndCheckMessage(), 0, 0);
}

WBool WModelessPropertySheet::ProcessMessage(const WMessage& message, WLong& result) {
  // The second test matters when registration failed: the number is then 0, and WM_NULL would
  // otherwise be taken for the end check.
  if (message.message == SheetEndCheckMessage() && SheetEndCheckMessage()) {
    // The check was posted, so it runs after the system has finished with OK or Cancel. After
    // Apply, or after a refused OK, there is still a current page and the sheet stays.
    if (_handle && !::SendMessageA(_handle, PSM_GETCURRENTPAGEHWND, 0, 0)) Destroy();
    result = 0;
    return true;
  }
  return WControl::ProcessMessage(message, result);
}

// Turns the sheet's notifications into events. The local answer starts as the default, a handler
// may change it, and it is then translated into what the system expects. With answered set, it is
// stored as the result; otherwise the base class gets the notification.
WBool WModelessPropertySheet::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info,
                                             WLong& result) {
  const WNotify notification = code;
  // A plain sheet's notification is about the page it is delivered to: a page being shown
  // becomes the current page, and the events name and answer that page.
  WInt receiver = -1;
  if (!_wizard) {
    WPropertySheetItem* page = ReceivingPage();
    // Finds the receiving page's index. It stays -1 in a wizard or outside a page's WM_NOTIFY, and
    // the events then name _currentPage.
    for (WInt i = 0; page && i < _pageCount; ++i)
      if (_pages[i].page == page) receiver = i;
  }
  WPropertySheetEventData data;
  data.result = 1;
  data.page = receiver >= 0 ? receiver : _currentPage;
  WLong answer = 1;
  WBool taken = false;
  WBool answered = false;
  const WInt before = _currentPage;
  switch (notification) {
    case PSN_SETACTIVE:
      // A handler that takes the event without a result accepts the page.
      answer = data.result = 0;
      taken = CallEventHandler(PageUnselectEvent, this, &data, &answer);
      answered = taken;
      // Any answer but 0 turns the page down, so the current page must not move.
      if (receiver >= 0 && answer == 0) _currentPage = receiver;
      break;
    case PSN_KILLACTIVE:
      // Without a result the page may be left.
      answer = data.result = 0;
      // Set here as well as at PSN_APPLY, because a restart may be asked for while a page is being
      // left.
      _applying = true;
      taken = CallEventHandler(PageSelectEvent, this, &data, &answer);
      _applying = false;
      answered = taken;
      break;
    case PSN_APPLY:
      // The check is only posted here, so the handler below still runs with the sheet intact.
      PostEndCheck();
      _applying = true;
      taken = CallEventHandler(ApplyNowOrOKEvent, this, &data, &answer);
      _applying = false;
      // Handlers answer nonzero to accept, while the system wants PSNRET_NOERROR or
      // PSNRET_INVALID.
      if (taken) answer = answer ? PSNRET_NOERROR : PSNRET_INVALID;
      answered = taken;
      break;
    case PSN_RESET:
      PostEndCheck();
      CallEventHandler(CancelEvent, this, &data);
      break;
    case VxHasHelpNotification:
      answer = _hasHelp ? 1 : 0;
      answered = true;
      break;
    case PSN_HELP:
      CallEventHandler(HelpEvent, this, &data);
      break;
    case PSN_WIZBACK:
    case PSN_WIZNEXT:
    case PSN_WIZFINISH:
      // A plain sheet has no Back or Next, and those go to the base class; PSN_WIZFINISH is still
      // passed to FinishEvent.
      if (!_wizard && notification != PSN_WIZFINISH) break;
      if (notification == PSN_WIZBACK) {
        // The index stops at 0 here and at the last page for Next, whatever the system sends.
        if (_currentPage != 0) --_currentPage;
        if (_autoButtons) {
          if (_currentPage == 0) EnableWizardButton(WWizardBack, false);
          if (_pageCount > 1) {
            EnableWizardButton(WWizardFinish, false);
            EnableWizardButton(WWizardNext, true);
          }
        }
      } else if (notification == PSN_WIZNEXT) {
        if (_currentPage != _pageCount - 1) ++_currentPage;
        if (_autoButtons) {
          // With 3 pages, Next on page 1 makes _currentPage 2, the last one: Next goes off, Finish
          // on, and Back is enabled.
          if (_currentPage >= _pageCount - 1) {
            EnableWizardButton(WWizardNext, false);
            EnableWizardButton(WWizardFinish, true);
          }
          if (_pageCount > 1) EnableWizardButton(WWizardBack, true);
        }
      }
      // The event names the page being moved to, not the one being left. For Finish the two are
      // the same.
      data.page = _currentPage;
      CallEventHandler(notification == PSN_WIZBACK   ? BackEvent
                       : notification == PSN_WIZNEXT ? NextEvent
                                                     : FinishEvent,
                       this, &data, &answer);
      // An answer of 0 refuses the step, so the saved index returns and -1 tells the system to
      // stay. Any other answer becomes 0, which lets it go on.
      if (!answer) _currentPage = before;
      answer = answer ? 0 : -1;
      answered = true;
      break;
    case PSN_QUERYCANCEL:
      data.page = 0;
      CallEventHandler(QueryCancelEvent, this, &data, &answer);
      // The sense is reversed: a handler answers nonzero to allow the cancel, but TRUE to the
      // system prevents it. Without a handler the default 1 allows it.
      answer = answer ? FALSE : TRUE;
      answered = true;
      break;
    default:
      break;
  }
  if (!answered) return WWindow::ProcessCommand(id, code, info, result);
  result = answer;
  // A dialog procedure answers WM_NOTIFY through its window's DWL_MSGRESULT, so the answer is also
  // written to the page's window when it exists.
  const WInt written = receiver >= 0 ? receiver : _currentPage;
  if (written >= 0 && written < _pageCount && _pages[written].page) {
    HWND page = _pages[written].page->GetHandle();
    if (page) ::SetWindowLongA(page, DWL_MSGRESULT, static_cast<LONG>(answer));
  }
  return true;
}

// ---- modal sheet and wizard -----------------------------------------------------------------

WPropertySheet::WPropertySheet(WBool hasHelp, WIcon* icon, char* title, WBool propertiesTitle,
                               WInt startPage, WPropertySheetInfo* pages, WInt pageCount)
    : WModelessPropertySheet(hasHelp, icon, title, propertiesTitle, startPage, pages, pageCount) {}

WPropertySheet::~WPropertySheet() {}

// The exact value from PropertySheetA, set once the modal sheet has closed. A cancelled sheet
// gives 0.
WULong WPropertySheet::GetReturnValue() const { return _returnValue; }

WWizard::WWizard(WBool hasHelp, WIcon* icon, char* title, WBool propertiesTitle, WInt startPage,
                 WPropertySheetInfo* pages, WInt pageCount, WBool automaticButtons)
    : WPropertySheet(hasHelp, icon, title, propertiesTitle, startPage, pages, pageCount) {
  // MakeWindow reads this flag for PSH_WIZARD, and ProcessCommand uses it to follow _currentPage
  // by Back and Next instead of by the receiving page.
  _wizard = true;
  _autoButtons = automaticButtons;
}

WWizard::~WWizard() {}

// Hides the base version and sends nothing to the wizard.
WBool WWizard::ChangeCancelToClose() { return false; }

// Any value other than Next and Finish presses Back.
WBool WWizard::PressButton(WWizardButton button) {
  unsigned long code = button == WWizardNext     ? PSBTN_NEXT
                       : button == WWizardFinish ? PSBTN_FINISH
                                                 : PSBTN_BACK;
  return SendMessageA(WMessage(PSM_PRESSBUTTON, code, 0)) != 0;
}

WBool WWizard::EnableButton(WWizardButton button, WBool enable) {
  return EnableWizardButton(button, enable);
}

WBool WWizard::SetAutoButtonHandling(WBool on) {
  // Does not touch the buttons now; the setting is read when the window is attached and at later
  // Back and Next steps.
  _autoButtons = on;
  return true;
}

WBool WWizard::GetAutoButtonHandling() const { return _autoButtons; }
