// The print dialog: its record, page range and copies, the printer set-up and the canvas made for
// the chosen printer.
#include <cstring>

#include <vexmol/werror.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wprintdlg.hpp>
#include <vexmol/wtrace.hpp>
#include "vxcommdlg.hpp"

#include "vxprndlg.hpp"

// Shows the system's print dialog and keeps its answers: page range, number of copies, printer
// settings and a canvas for the chosen printer. PackPD empties the canvases and lends the printer
// data's handles to the record; after the dialog, UnpackPD wraps the returned device context and
// takes the handles back. The number of copies has two homes, the record and the DEVMODE, and
// these two methods keep them in step. VxEndPrinterDialog, also used by the page setup dialog,
// turns a failed run into an error code.
W_CLASS_IMPLEMENT(WPrintDialog, WCommonDialog)

namespace {

// Whether the system knows a printer at all. The spooler is already loaded by the dialog that
// asks; when it cannot be had, a printer is assumed (the system's answer stands).
bool AnyPrinterInstalled() {
  HMODULE spooler = ::LoadLibraryA("winspool.drv");
  if (!spooler) return true;
  typedef BOOL(WINAPI * GetDefault)(LPSTR, LPDWORD);
  typedef BOOL(WINAPI * Enumerate)(DWORD, LPSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
  // Both functions are looked up by name at run time. If either is lacking, any keeps its true and
  // the system's answer stands.
  auto getDefault = reinterpret_cast<GetDefault>(
      reinterpret_cast<void*>(::GetProcAddress(spooler, "GetDefaultPrinterA")));
  auto enumerate = reinterpret_cast<Enumerate>(
      reinterpret_cast<void*>(::GetProcAddress(spooler, "EnumPrintersA")));
  bool any = true;
  if (getDefault && enumerate) {
    char name[256];
    DWORD size = sizeof(name), needed = 0, count = 0;
    // A default printer whose name does not fit into 256 bytes fails with
    // ERROR_INSUFFICIENT_BUFFER, which still proves that there is one. Only other failures lead to
    // the enumeration.
    if (!getDefault(name, &size) && ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      // With no buffer given the call cannot deliver entries, but it reports the bytes they would
      // take; 0 means that no printer was found.
      enumerate(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed,
                &count);
      any = needed != 0;
    }
  }
  ::FreeLibrary(spooler);
  return any;
}

}  // namespace

// Wine's print dialog answers a system without printers with no extended error (after its own
// message box), where the system answers PDERR_NODEFAULTPRN; a cancel must not look the same.
WBool VxEndPrinterDialog(WBool ok) {
  if (ok) return true;
  // The code is 0 when the user cancelled. With a printer present that 0 is passed on as the last
  // error, which lets a caller tell a cancel from a failure, as both return false.
  DWORD code = ::CommDlgExtendedError();
  if (code == 0 && !AnyPrinterInstalled()) code = PDERR_NODEFAULTPRN;
  WError::SetLastError(code);
  return false;
}

static_assert(sizeof(PRINTDLGA) == 66, "PRINTDLG record of 66 bytes (packed)");

WPrintDialog::WPrintDialog() : _record(nullptr) {
  W_TRACE_SCOPE("WPrintDialog::WPrintDialog()");
  _record = static_cast<PRINTDLGA*>(WMemory::Allocate(sizeof(PRINTDLGA), false));
  if (!_record) return;
  memset(_record, 0, sizeof(PRINTDLGA));
  _record->lStructSize = sizeof(PRINTDLGA);
  _record->Flags = PD_ENABLEPRINTHOOK;
  _record->nCopies = 1;
  _record->lCustData = reinterpret_cast<LPARAM>(this);
  _record->lpfnPrintHook = &WPrintDlgHook;
}

WPrintDialog::~WPrintDialog() {
  if (_record) WMemory::Deallocate(_record, false);
  _record = nullptr;
}

WBool WPrintDialog::Prompt() {
  W_TRACE_SCOPE("WBool WPrintDialog::Prompt()");
  PRINTDLGA* record = static_cast<PRINTDLGA*>(PackPD());
  if (!record) return false;
  return VxEndPrinterDialog(UnpackPD(VxRunModalDialog(::PrintDlgA, record) != FALSE));
}

WBool WPrintDialog::Prompt(WWindow* owner, const WChar* title) {
  SetOwner(owner);
  SetTitle(title);
  return Prompt();
}

// First and last page are the limits the user may choose within; from and to are the chosen range.
WUShort WPrintDialog::GetFirstPage() const { return _record ? _record->nMinPage : 0; }
WUShort WPrintDialog::GetLastPage() const { return _record ? _record->nMaxPage : 0; }
WUShort WPrintDialog::GetFromPage() const { return _record ? _record->nFromPage : 0; }
WUShort WPrintDialog::GetToPage() const { return _record ? _record->nToPage : 0; }
WUShort WPrintDialog::GetCopies() const { return _record ? _record->nCopies : 0; }

// Raises whatever lies below the new first page, so the limits stay in order. With limits 1 to 10
// and a range of 2 to 5, a first page of 4 gives limits 4 to 10 and a range of 4 to 5.
WBool WPrintDialog::SetFirstPage(WUShort page) {
  if (!_record) return false;
  _record->nMinPage = page;
  if (_record->nMaxPage < page) _record->nMaxPage = page;
  if (_record->nFromPage < page) _record->nFromPage = page;
  if (_record->nToPage < page) _record->nToPage = page;
  return true;
}

// The mirror of SetFirstPage: values above the new last page are lowered to it. On a new record,
// SetFirstPage(1) makes all four values 1, and SetLastPage(20) then moves only the upper limit, so
// the range stays 1 to 1.
WBool WPrintDialog::SetLastPage(WUShort page) {
  if (!_record) return false;
  _record->nMaxPage = page;
  if (_record->nMinPage > page) _record->nMinPage = page;
  if (_record->nFromPage > page) _record->nFromPage = page;
  if (_record->nToPage > page) _record->nToPage = page;
  return true;
}

// The page is stored as given, without a check against the limits. A later SetFirstPage or
// SetLastPage can still move it.
WBool WPrintDialog::SetFromPage(WUShort page) {
  if (!_record) return false;
  _record->nFromPage = page;
  return true;
}

WBool WPrintDialog::SetToPage(WUShort page) {
  if (!_record) return false;
  _record->nToPage = page;
  return true;
}

WBool WPrintDialog::SetCopies(WUShort copies) {
  if (!_record) return false;
  _record->nCopies = copies;
  return true;
}

// A run fills at most one of the two canvases: the printer canvas with PD_RETURNDC in the style,
// otherwise the info canvas.
WPrinterCanvas WPrintDialog::GetPrinterCanvas() const { return _printerCanvas; }
WInfoCanvas WPrintDialog::GetInfoCanvas() const { return _infoCanvas; }
WPrinterData WPrintDialog::GetPrinterDataA() const { return _printerData; }

WBool WPrintDialog::SetPrinterDataA(const WPrinterData& data) {
  _printerData.Create(data, false);
  return true;
}

WPrintDStyle WPrintDialog::GetStyle() const { return _record ? _record->Flags : 0; }

WBool WPrintDialog::SetStyle(WPrintDStyle style) {
  return VxSetRecordStyle(_record, style, PD_ENABLEPRINTHOOK);
}

WBool WPrintDialog::ChangeStyle(WPrintDStyle bits, WBool on) {
  return VxChangeRecordStyle(_record, bits, on);
}

void* WPrintDialog::PackPD() {
  W_TRACE_SCOPE("void* WPrintDialog::PackPD()");
  if (!_record) return nullptr;
  _record->hwndOwner = PackOwner();
  if (_templateID.GetID()) {
    _record->Flags |= PD_ENABLEPRINTTEMPLATE;
    _record->hInstance = PackTemplate(&_record->lpPrintTemplateName);
  }
  // Emptied before the dialog runs, so that after a cancel no canvas of an earlier printer
  // remains.
  _printerCanvas.Clear();
  _infoCanvas.Clear();
  _record->hDevMode = VxPrinterDataAccess::Mode(_printerData);
  _record->hDevNames = VxPrinterDataAccess::Names(_printerData);
  if (_record->hDevMode) {
    DEVMODEA* mode = static_cast<DEVMODEA*>(::GlobalLock(_record->hDevMode));
    if (mode) {
      // Gives the DEVMODE the same number of copies as the record, because the dialog may read
      // either. The handle refers to global memory and has to be locked to reach the structure.
      mode->dmCopies = static_cast<short>(_record->nCopies);
      ::GlobalUnlock(_record->hDevMode);
    }
  }
  // Without one of these flags the dialog returns no device context and UnpackPD would have
  // nothing to make a canvas from.
  if (!(_record->Flags & (PD_RETURNDC | PD_RETURNIC))) _record->Flags |= PD_RETURNDC;
  _record->lpfnPrintHook = &WPrintDlgHook;
  // UnpackPD takes any context it finds here for the answer of this run, so none may be left over.
  _record->hDC = nullptr;
  _record->lCustData = reinterpret_cast<LPARAM>(this);
  _record->Flags |= PD_ENABLEPRINTHOOK;
  return _record;
}

WBool WPrintDialog::UnpackPD(WBool ok) {
  W_TRACE_SCOPE("WBool WPrintDialog::UnpackPD(WBool)");
  if (_record) {
    if (_record->hDC) {
      // PD_RETURNDC decides when both flags are set.
      if (_record->Flags & PD_RETURNDC)
        _printerCanvas.Create(_record->hDC, true);
      else
        _infoCanvas.Create(_record->hDC, true);
      _record->hDC = nullptr;
    }
    _printerData.Create(_record->hDevMode, _record->hDevNames, true);
    // The copies are in the DEVMODE when the program asked for that; otherwise the dialog leaves
    // them in the record or, for a driver that makes the copies itself, in the DEVMODE, with 1 in
    // the other place.
    if (_record->hDevMode) {
      DEVMODEA* mode = static_cast<DEVMODEA*>(::GlobalLock(_record->hDevMode));
      if (mode) {
        // dmCopies is signed; zero or a negative number counts as one copy.
        WORD copies = mode->dmCopies > 0 ? static_cast<WORD>(mode->dmCopies) : 1;
        // Without the flag the larger number wins, since the unused place holds 1: a record of 1
        // and a DEVMODE of 3 give 3, while 4 and 1 leave 4. With the flag the DEVMODE's number is
        // taken even when it is smaller.
        if ((_record->Flags & PD_USEDEVMODECOPIESANDCOLLATE) || copies > _record->nCopies)
          _record->nCopies = copies;
        ::GlobalUnlock(_record->hDevMode);
      }
    }
    // Cleared last, because the copies above are still read through the handle.
    _record->hDevMode = nullptr;
    _record->hDevNames = nullptr;
  }
  OnDialogDestroy();
  return ok;
}

void WPrintDialog::OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus) {
  OnModalDialogInitialize(dialog, focus);
}

UINT_PTR CALLBACK WPrintDlgHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return VxModalDialogHook<WPrintDialog, PRINTDLGA>(window, message, wParam, lParam);
}
