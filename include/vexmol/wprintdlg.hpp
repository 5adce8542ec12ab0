// The print dialog of the common dialogs (PrintDlgA): page range, copies, the printer set-up and
// the device context made for the chosen printer.
#pragma once
#include "wcanvas.hpp"
#include "wcommdlg.hpp"
#include "wprinter.hpp"

typedef WULong WPrintDStyle;

extern "C++" VXM_API UINT_PTR CALLBACK WPrintDlgHook(HWND window, UINT message, WPARAM wParam,
                                                     LPARAM lParam);

class VXM_API WPrintDialog : public WCommonDialog {
  W_CLASS_IDENTITY(WPrintDialog)
 public:
  WPrintDialog();
  virtual ~WPrintDialog();

  // True when the user pressed Print (or the default printer was returned). False leaves the
  // library's error value (WError::GetLastError) at 0 after a cancel, else at the dialog's
  // extended error (CommDlgExtendedError): PDERR_NODEFAULTPRN when no printer is installed.
  WBool Prompt();
  WBool Prompt(WWindow* owner, const WChar* title);

  // The first and last page pull the page range inside them.
  WUShort GetFirstPage() const;
  WBool SetFirstPage(WUShort page);
  WUShort GetLastPage() const;
  WBool SetLastPage(WUShort page);
  WUShort GetFromPage() const;
  WBool SetFromPage(WUShort page);
  WUShort GetToPage() const;
  WBool SetToPage(WUShort page);
  WUShort GetCopies() const;
  WBool SetCopies(WUShort copies);

  // The canvas the last run made (empty when none).
  WPrinterCanvas GetPrinterCanvas() const;
  WInfoCanvas GetInfoCanvas() const;
  WPrinterData GetPrinterDataA() const;
  WBool SetPrinterDataA(const WPrinterData& data);

  WPrintDStyle GetStyle() const;
  WBool SetStyle(WPrintDStyle style);
  WBool ChangeStyle(WPrintDStyle bits, WBool on);

  void* PackPD();
  WBool UnpackPD(WBool ok);

  using WCommonDialog::OnDialogInitialize;
  void OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus);

 protected:
  PRINTDLGA* _record;
  WPrinterCanvas _printerCanvas;
  WInfoCanvas _infoCanvas;
  WPrinterData _printerData;
};
