// The page setup dialog of the common dialogs (PageSetupDlgA): paper, orientation, margins and
// minimum margins in the dialog's units, and the printer set-up.
#pragma once
#include "wcommdlg.hpp"
#include "wgeometry.hpp"
#include "wprinter.hpp"

typedef WULong WPageSetupDStyle;

// Left, top, right, bottom in the dialog's units.
struct WPageMargins {
  WLong left;
  WLong top;
  WLong right;
  WLong bottom;
};

extern "C++" VXM_API UINT_PTR CALLBACK WPageSetupDlgHook(HWND window, UINT message, WPARAM wParam,
                                                         LPARAM lParam);

class VXM_API WPageSetupDialog : public WCommonDialog {
  W_CLASS_IDENTITY(WPageSetupDialog)
 public:
  // Hundredths of millimetres on a metric system, thousandths of inches elsewhere.
  WPageSetupDialog();
  virtual ~WPageSetupDialog();

  // True when the user pressed OK. False leaves the library's error value (WError::GetLastError)
  // at 0 after a cancel, else at the dialog's extended error (CommDlgExtendedError):
  // PDERR_NODEFAULTPRN when no printer is installed.
  WBool Prompt();
  WBool Prompt(WWindow* owner, const WChar* title);

  WPageMargins GetPageMargins() const;
  WBool SetPageMargins(const WPageMargins& margins);
  WPageMargins GetPageMinMargins() const;
  WBool SetPageMinMargins(const WPageMargins& margins);
  // {0, 0, paper width, paper height}.
  WRect GetPageSize() const;
  WBool GetMetricUnits() const;
  WBool SetMetricUnits(WBool metric);
  WPrinterData GetPrinterDataA() const;
  WBool SetPrinterDataA(const WPrinterData& data);

  WPageSetupDStyle GetStyle() const;
  WBool SetStyle(WPageSetupDStyle style);
  WBool ChangeStyle(WPageSetupDStyle bits, WBool on);

  void* PackPD();
  WBool UnpackPD(WBool ok);

  using WCommonDialog::OnDialogInitialize;
  void OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus);

 protected:
  PAGESETUPDLGA* _record;
  WPrinterData _printerData;
};
