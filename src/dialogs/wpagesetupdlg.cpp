// The page setup dialog: its record, margins and paper size, and the printer set-up.
#include <cstring>

#include <vexmol/wmemory.hpp>
#include <vexmol/wpagesetupdlg.hpp>
#include <vexmol/wtrace.hpp>
#include "vxcommdlg.hpp"

#include "vxprndlg.hpp"

// Shows the system's page setup dialog and keeps margins, paper size and printer settings between
// runs. Margins and paper size live in the record itself, so the getters read what was last set or
// answered. The printer settings live in the printer data, which PackPD lends to the record and
// UnpackPD takes back, after a cancel too. All measures are in the unit chosen by the record's
// flags.
W_CLASS_IMPLEMENT(WPageSetupDialog, WCommonDialog)

static_assert(sizeof(PAGESETUPDLGA) == 84, "PAGESETUPDLG record of 84 bytes");

namespace {

// The braces fill the members in the order they are declared, so that order must stay left, top,
// right, bottom.
WPageMargins FromRect(const RECT& r) { return WPageMargins{r.left, r.top, r.right, r.bottom}; }

RECT ToRect(const WPageMargins& m) {
  RECT r = {m.left, m.top, m.right, m.bottom};
  return r;
}

}  // namespace

WPageSetupDialog::WPageSetupDialog() : _record(nullptr) {
  W_TRACE_SCOPE("WPageSetupDialog::WPageSetupDialog()");
  _record = static_cast<PAGESETUPDLGA*>(WMemory::Allocate(sizeof(PAGESETUPDLGA), false));
  if (!_record) return;
  memset(_record, 0, sizeof(PAGESETUPDLGA));
  _record->lStructSize = sizeof(PAGESETUPDLGA);
  // The locale answers "0" for metric measures. The preset "1" stands if the query fails, and the
  // dialog then uses thousandths of an inch.
  char measure[10] = "1";
  ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, sizeof(measure));
  // PSD_MARGINS makes the dialog start from rtMargin, which is all zero until SetPageMargins is
  // called or a run fills it.
  _record->Flags =
      PSD_MARGINS | PSD_ENABLEPAGESETUPHOOK |
      (strcmp(measure, "0") == 0 ? PSD_INHUNDREDTHSOFMILLIMETERS : PSD_INTHOUSANDTHSOFINCHES);
  _record->lCustData = reinterpret_cast<LPARAM>(this);
  _record->lpfnPageSetupHook = &WPageSetupDlgHook;
}

WPageSetupDialog::~WPageSetupDialog() {
  if (_record) WMemory::Deallocate(_record, false);
  _record = nullptr;
}

WBool WPageSetupDialog::Prompt() {
  W_TRACE_SCOPE("WBool WPageSetupDialog::Prompt()");
  PAGESETUPDLGA* record = static_cast<PAGESETUPDLGA*>(PackPD());
  if (!record) return false;
  // The inner calls come first: the printer data is taken back before VxEndPrinterDialog looks
  // into the reason for a failure.
  return VxEndPrinterDialog(UnpackPD(VxRunModalDialog(::PageSetupDlgA, record) != FALSE));
}

WBool WPageSetupDialog::Prompt(WWindow* owner, const WChar* title) {
  SetOwner(owner);
  SetTitle(title);
  return Prompt();
}

WPageMargins WPageSetupDialog::GetPageMargins() const {
  return _record ? FromRect(_record->rtMargin) : WPageMargins{0, 0, 0, 0};
}

WBool WPageSetupDialog::SetPageMargins(const WPageMargins& margins) {
  if (!_record) return false;
  _record->rtMargin = ToRect(margins);
  return true;
}

WPageMargins WPageSetupDialog::GetPageMinMargins() const {
  return _record ? FromRect(_record->rtMinMargin) : WPageMargins{0, 0, 0, 0};
}

// The dialog heeds these values only with PSD_MINMARGINS in the style, which this method does not
// set. PackPD may reset single sides to 0.
WBool WPageSetupDialog::SetPageMinMargins(const WPageMargins& margins) {
  if (!_record) return false;
  _record->rtMinMargin = ToRect(margins);
  return true;
}

// Only the extent has a meaning, so x and y are 0. The extent is 0 as well until a dialog has
// filled in the paper size.
WRect WPageSetupDialog::GetPageSize() const {
  WRect size;
  size.x = size.y = 0;
  size.width = _record ? _record->ptPaperSize.x : 0;
  size.height = _record ? _record->ptPaperSize.y : 0;
  return size;
}

WBool WPageSetupDialog::GetMetricUnits() const {
  return _record && (_record->Flags & PSD_INHUNDREDTHSOFMILLIMETERS) != 0;
}

// Both unit flags are cleared first so that exactly one remains. Stored margins are not converted:
// a margin of 1000 is one inch in thousandths, and after a switch to metric the same 1000 means 10
// mm.
WBool WPageSetupDialog::SetMetricUnits(WBool metric) {
  if (!_record) return false;
  _record->Flags &= ~static_cast<DWORD>(PSD_INHUNDREDTHSOFMILLIMETERS | PSD_INTHOUSANDTHSOFINCHES);
  _record->Flags |= metric ? PSD_INHUNDREDTHSOFMILLIMETERS : PSD_INTHOUSANDTHSOFINCHES;
  return true;
}

WPrinterData WPageSetupDialog::GetPrinterDataA() const { return _printerData; }

WBool WPageSetupDialog::SetPrinterDataA(const WPrinterData& data) {
  _printerData.Create(data, false);
  return true;
}

WPageSetupDStyle WPageSetupDialog::GetStyle() const { return _record ? _record->Flags : 0; }

WBool WPageSetupDialog::SetStyle(WPageSetupDStyle style) {
  return VxSetRecordStyle(_record, style, PSD_ENABLEPAGESETUPHOOK);
}

WBool WPageSetupDialog::ChangeStyle(WPageSetupDStyle bits, WBool on) {
  return VxChangeRecordStyle(_record, bits, on);
}

void* WPageSetupDialog::PackPD() {
  W_TRACE_SCOPE("void* WPageSetupDialog::PackPD()");
  if (!_record) return nullptr;
  _record->hwndOwner = PackOwner();
  if (_templateID.GetID()) {
    _record->Flags |= PSD_ENABLEPAGESETUPTEMPLATE;
    _record->hInstance = PackTemplate(&_record->lpPageSetupTemplateName);
  }
  // Lent, not copied: the printer data takes back what the dialog answers.
  _record->hDevMode = VxPrinterDataAccess::Mode(_printerData);
  _record->hDevNames = VxPrinterDataAccess::Names(_printerData);
  _record->lpfnPageSetupHook = &WPageSetupDlgHook;
  _record->lCustData = reinterpret_cast<LPARAM>(this);
  _record->Flags |= PSD_ENABLEPAGESETUPHOOK;
  // The system wants no minimum above its margin. A side that is not below its margin loses its
  // minimum: with a left margin of 1000, a minimum of 1250 or of 1000 becomes 0, while 500 stays.
  // The record itself is changed, so GetPageMinMargins shows the 0 afterwards.
  if (_record->Flags & PSD_MINMARGINS) {
    RECT& m = _record->rtMargin;
    RECT& least = _record->rtMinMargin;
    if (least.left >= m.left) least.left = 0;
    if (least.top >= m.top) least.top = 0;
    if (least.right >= m.right) least.right = 0;
    if (least.bottom >= m.bottom) least.bottom = 0;
  }
  return _record;
}

WBool WPageSetupDialog::UnpackPD(WBool ok) {
  W_TRACE_SCOPE("WBool WPageSetupDialog::UnpackPD(WBool)");
  if (_record) {
    // The dialog may have replaced either handle, so the printer data takes whatever the record
    // holds now, whether or not the user agreed. The record then lets go of both, and PackPD lends
    // them afresh next time.
    _printerData.Create(_record->hDevMode, _record->hDevNames, true);
    _record->hDevMode = nullptr;
    _record->hDevNames = nullptr;
  }
  OnDialogDestroy();
  return ok;
}

void WPageSetupDialog::OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus) {
  OnModalDialogInitialize(dialog, focus);
}

// The shared modal hook needs the record type as well, because WM_INITDIALOG brings the record in
// lParam.
UINT_PTR CALLBACK WPageSetupDlgHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return VxModalDialogHook<WPageSetupDialog, PAGESETUPDLGA>(window, message, wParam, lParam);
}
