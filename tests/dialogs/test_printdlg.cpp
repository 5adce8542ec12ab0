// The print and page setup dialogs against the private PDF printer of the test road, and a page
// printed through the chosen printer's canvas, read back as a picture.
#include <cderr.h>
#include <gtest/gtest.h>
#include <vexmol/werror.hpp>
#include <vexmol/wpagesetupdlg.hpp>
#include <vexmol/wprintdlg.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dlgtest.hpp"
#include "vxprinted.hpp"

using dlgtest::Driver;
using dlgtest::Press;

namespace {

// Controls of the print dialog: the range buttons, the From and To boxes, copies and collate.
const int kAllPages = 0x420, kPageRange = 0x422;
const int kFromBox = 0x480, kToBox = 0x481, kCopiesBox = 0x482, kCollate = 0x411;

std::string Text(const WString& s) { return s.GetNull() ? "" : s.GetAnsiText(); }

struct Pages {
  WUShort from, to, first, last;
};

Pages Read(const WPrintDialog& d) {
  return {d.GetFromPage(), d.GetToPage(), d.GetFirstPage(), d.GetLastPage()};
}

// Presses OK in every message box of this process while alive, as a person would.
class BoxAnswerer {
 public:
  BoxAnswerer() : _stop(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    _thread = vxtest::StartThread([this] {
      while (WaitForSingleObject(_stop, 50) == WAIT_TIMEOUT) EnumWindows(&Answer, 0);
      return 0ul;
    });
  }
  ~BoxAnswerer() {
    SetEvent(_stop);
    WaitForSingleObject(_thread, 10000);
    CloseHandle(_thread);
    CloseHandle(_stop);
  }
  static LONG answered;

 private:
  static BOOL CALLBACK Answer(HWND window, LPARAM) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char kind[16] = {};
    GetClassNameA(window, kind, sizeof(kind));
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && !strcmp(kind, "#32770")) {
      PostMessageA(window, WM_COMMAND, IDOK, 0);
      InterlockedIncrement(&answered);
    }
    return TRUE;
  }
  HANDLE _stop, _thread;
};
LONG BoxAnswerer::answered = 0;

}  // namespace

TEST(PrintDialog, FirstAndLastPagePullTheRangeInside) {
  WPrintDialog dialog;
  EXPECT_EQ(dialog.GetCopies(), 1);
  dialog.SetFromPage(1);
  dialog.SetToPage(3);
  dialog.SetLastPage(2);  // max 2 pulls from and to down: {1, 2, 0, 2}
  Pages p = Read(dialog);
  EXPECT_EQ((std::vector<int>{p.from, p.to, p.first, p.last}), (std::vector<int>{1, 2, 0, 2}));
  dialog.SetToPage(3);
  EXPECT_TRUE(dialog.SetFirstPage(5));
  p = Read(dialog);
  EXPECT_EQ((std::vector<int>{p.from, p.to, p.first, p.last}), (std::vector<int>{5, 5, 5, 5}));
  EXPECT_TRUE(dialog.SetLastPage(3));
  p = Read(dialog);
  EXPECT_EQ((std::vector<int>{p.from, p.to, p.first, p.last}), (std::vector<int>{3, 3, 3, 3}));
  EXPECT_EQ(dialog.GetStyle(), static_cast<WPrintDStyle>(PD_ENABLEPRINTHOOK));
  EXPECT_TRUE(dialog.GetPrinterCanvas().GetHandle() == nullptr);
}

TEST(PrintDialog, DefaultPrinterGivesAPrinterOrInformationCanvas) {
  DLGTEST_NEED_PRINTER();
  WPrintDialog dialog;
  dialog.ChangeStyle(PD_RETURNDEFAULT, true);
  ASSERT_TRUE(dialog.Prompt());
  WPrinterCanvas printer = dialog.GetPrinterCanvas();
  ASSERT_NE(printer.GetHandle(), nullptr);
  EXPECT_EQ(GetDeviceCaps(printer.GetHandle(), TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(printer.GetHandle(), LOGPIXELSX), 300);
  EXPECT_EQ(dialog.GetInfoCanvas().GetHandle(), nullptr);
  EXPECT_EQ(Text(dialog.GetPrinterDataA().GetDeviceName()), dlgtest::PrinterName());

  // An information context instead; the second run cleared the first run's canvas. The system
  // refuses a default printer with printer data lent to it.
  dialog.SetPrinterDataA(WPrinterData());
  dialog.ChangeStyle(PD_RETURNIC, true);
  dialog.ChangeStyle(PD_RETURNDC, false);
  ASSERT_TRUE(dialog.Prompt());
  EXPECT_EQ(dialog.GetPrinterCanvas().GetHandle(), nullptr);
  ASSERT_NE(dialog.GetInfoCanvas().GetHandle(), nullptr);
  EXPECT_EQ(GetDeviceCaps(dialog.GetInfoCanvas().GetHandle(), LOGPIXELSY), 300);
}

// The copies typed in the dialog come back, also when the dialog made the DEVMODE itself (which
// then holds 1 copy), and through a DEVMODE the program lends on the next run.
TEST(PrintDialog, CopiesChosenInTheDialogComeBack) {
  DLGTEST_NEED_PRINTER();
  dlgtest::Owner owner;
  WPrintDialog dialog;
  for (WUShort copies : {3, 2}) {
    SCOPED_TRACE(copies);
    vxtest::ExpectDialogs expect(15000);
    std::string title;
    Driver driver(
        dialog,
        [&](HWND window) {
          SetDlgItemInt(window, kCopiesBox, copies, FALSE);
          Press(window, IDOK);
        },
        true);
    driver.onInit = [&](void*) {
      // The title is set once the base raised CreateEvent.
      char text[64] = {};
      GetWindowTextA(driver.hookWindow, text, sizeof(text));
      title = text;
    };
    ASSERT_TRUE(dialog.Prompt(&owner, "Print the report"));
    EXPECT_EQ(title, "Print the report");
    EXPECT_EQ(dialog.GetCopies(), copies);
    EXPECT_NE(dialog.GetPrinterCanvas().GetHandle(), nullptr);
    EXPECT_EQ(Text(dialog.GetPrinterDataA().GetDeviceName()), dlgtest::PrinterName());
  }
}

// The range typed in the running dialog comes back, and the next run opens with it; choosing All
// on a later run clears the range flag again.
TEST(PrintDialog, PageRangeChosenInTheDialogComesBack) {
  DLGTEST_NEED_PRINTER();
  dlgtest::Owner owner;
  WPrintDialog dialog;
  dialog.SetFirstPage(1);
  dialog.SetLastPage(9);
  dialog.SetFromPage(1);
  dialog.SetToPage(9);
  struct Case {
    bool range;
    int from, to;
    const char* shownFrom;  // the From box as the dialog opened
  } cases[] = {{true, 2, 5, "1"}, {true, 7, 7, "2"}, {false, 0, 0, "7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    vxtest::ExpectDialogs expect(15000);
    char shown[16] = {};
    Driver driver(dialog, [&](HWND window) {
      GetDlgItemTextA(window, kFromBox, shown, sizeof(shown));
      if (c.range) {
        CheckRadioButton(window, kAllPages, kPageRange, kPageRange);
        SetDlgItemInt(window, kFromBox, c.from, FALSE);
        SetDlgItemInt(window, kToBox, c.to, FALSE);
      } else {
        CheckRadioButton(window, kAllPages, kPageRange, kAllPages);
      }
      Press(window, IDOK);
    });
    ASSERT_TRUE(dialog.Prompt(&owner, "Pages"));
    EXPECT_STREQ(shown, c.shownFrom);
    EXPECT_EQ((dialog.GetStyle() & PD_PAGENUMS) != 0, c.range);
    if (c.range) {
      EXPECT_EQ(dialog.GetFromPage(), c.from);
      EXPECT_EQ(dialog.GetToPage(), c.to);
    }
    EXPECT_EQ(dialog.GetFirstPage(), 1);
    EXPECT_EQ(dialog.GetLastPage(), 9);
  }
}

// With PD_USEDEVMODECOPIESANDCOLLATE the dialog leaves copies and collate in the DEVMODE: the
// copies come back from there (also one copy after more), and the DEVMODE kept and lent to the next
// run holds the copies and collate chosen before.
TEST(PrintDialog, CopiesAndCollateFromTheDeviceMode) {
  DLGTEST_NEED_PRINTER();
  dlgtest::Owner owner;
  WPrintDialog dialog;
  dialog.ChangeStyle(PD_USEDEVMODECOPIESANDCOLLATE, true);
  struct Case {
    int copies;
    bool collate;
  } cases[] = {{4, true}, {2, false}, {1, false}, {3, true}};
  const Case* previous = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copies);
    vxtest::ExpectDialogs expect(15000);
    int shownCopies = -1;
    short lentCopies = -1, lentCollate = -1;
    Driver driver(
        dialog,
        [&](HWND window) {
          shownCopies = static_cast<int>(GetDlgItemInt(window, kCopiesBox, nullptr, FALSE));
          SetDlgItemInt(window, kCopiesBox, c.copies, FALSE);
          CheckDlgButton(window, kCollate, c.collate ? BST_CHECKED : BST_UNCHECKED);
          Press(window, IDOK);
        },
        true);
    driver.onInit = [&](void* record) {
      HGLOBAL lent = static_cast<PRINTDLGA*>(record)->hDevMode;
      if (!lent) return;
      const DEVMODEA* mode = static_cast<const DEVMODEA*>(GlobalLock(lent));
      lentCopies = mode->dmCopies;
      lentCollate = mode->dmCollate;
      GlobalUnlock(lent);
    };
    ASSERT_TRUE(dialog.Prompt(&owner, "Copies"));
    if (previous) {
      // The DEVMODE of the previous run, lent to this one, holds what was chosen then.
      EXPECT_EQ(lentCopies, previous->copies);
      EXPECT_EQ(lentCollate, previous->collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE);
      EXPECT_EQ(shownCopies, previous->copies);
      // (Wine opens its Collate box from PD_COLLATE only, not from the DEVMODE.)
    }
    EXPECT_EQ(dialog.GetCopies(), c.copies);
    previous = &c;
  }
}

TEST(PrintDialog, EnumPrintersListsTheTestPrinter) {
  DLGTEST_NEED_PRINTER();
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  ASSERT_GT(needed, 0u);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(
      EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count));
  const PRINTER_INFO_2A* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  std::vector<std::string> names;
  for (DWORD i = 0; i < count; ++i) names.push_back(printers[i].pPrinterName);
  EXPECT_NE(std::find(names.begin(), names.end(), dlgtest::PrinterName()), names.end())
      << "listed: " << ::testing::PrintToString(names);
}

TEST(PrintDialogSerial, APrintedPageComesOutAsAPicture) {
  DLGTEST_NEED_PRINTER();
  WPrintDialog dialog;
  dialog.ChangeStyle(PD_RETURNDEFAULT, true);
  ASSERT_TRUE(dialog.Prompt());
  WPrinterCanvas printer = dialog.GetPrinterCanvas();
  ASSERT_NE(printer.GetHandle(), nullptr);
  const int width = GetDeviceCaps(printer.GetHandle(), HORZRES);
  const int height = GetDeviceCaps(printer.GetHandle(), VERTRES);
  char name[64];
  snprintf(name, sizeof(name), "dialogs-page-%lu", GetCurrentProcessId());
  DeleteFileA(vxtest::PrinterOutputFile(std::string(name) + ".done").c_str());
  ASSERT_TRUE(printer.StartDocument(name));
  ASSERT_TRUE(printer.StartPage());
  // A blue block in the upper left quarter, a red one in the lower right.
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255)), red = CreateSolidBrush(RGB(255, 0, 0));
  RECT upper = {width / 10, height / 10, width * 4 / 10, height * 4 / 10};
  RECT lower = {width * 6 / 10, height * 6 / 10, width * 9 / 10, height * 9 / 10};
  FillRect(printer.GetHandle(), &upper, blue);
  FillRect(printer.GetHandle(), &lower, red);
  DeleteObject(blue);
  DeleteObject(red);
  ASSERT_TRUE(printer.EndPage());
  ASSERT_TRUE(printer.EndDocument());

  const std::string done = vxtest::PrinterOutputFile(std::string(name) + ".done");
  ASSERT_TRUE(vxtest::PumpUntil(
      [&] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000))
      << "the printer wrote no " << done;
  std::ifstream pages(done);
  int count = 0;
  pages >> count;
  EXPECT_EQ(count, 1);
  vxtest::PrintedPage picture;
  ASSERT_TRUE(picture.Load(vxtest::PrinterOutputFile(std::string(name) + ".ppm")));
  EXPECT_LT(picture.width, picture.height);  // portrait A4
  EXPECT_EQ(picture.At(0.25, 0.25), RGB(0, 0, 255));
  EXPECT_EQ(picture.At(0.75, 0.75), RGB(255, 0, 0));
  EXPECT_EQ(picture.At(0.75, 0.25), RGB(255, 255, 255));
  EXPECT_EQ(picture.At(0.05, 0.95), RGB(255, 255, 255));
}

// A cancel of either printer dialog leaves no error to report, whatever the value was before.
TEST(PrintDialog, ACancelLeavesNoError) {
  DLGTEST_NEED_PRINTER();
  vxtest::ExpectDialogs expect(15000);
  dlgtest::Owner owner;
  WPrintDialog print;
  WPageSetupDialog page;
  for (WCommonDialog* dialog :
       {static_cast<WCommonDialog*>(&print), static_cast<WCommonDialog*>(&page)}) {
    SCOPED_TRACE(dialog == &print ? "print" : "page setup");
    Driver driver(*dialog, [](HWND window) { Press(window, IDCANCEL); });
    WError::SetLastError(0x1234);
    EXPECT_FALSE(dialog == &print ? print.Prompt(&owner, "Cancel") : page.Prompt(&owner, "Cancel"));
    EXPECT_EQ(driver.creates, 1);
    EXPECT_EQ(WError::GetLastError(), 0u);
  }
}

// Without any printer (the test road without its CUPS printer) both dialogs fail after Wine's
// own message box, and the program learns why: Wine leaves the extended error of the print
// dialog at 0 there (probed), the system answers PDERR_NODEFAULTPRN, and so does the library's
// error value. Wine's spooler lists the printers of a running CUPS once per server session, so
// a printer present in the run cannot be hidden from one test: with one, this test skips. The
// suite also runs it in a Wine prefix of its own without the CUPS environment (CMakeLists.txt).
TEST(PrintDialog, WithoutAPrinterPromptReportsNoDefaultPrinter) {
  char name[256] = {};
  DWORD size = sizeof(name), needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed,
                &count);
  if (GetDefaultPrinterA(name, &size) || needed != 0)
    GTEST_SKIP() << "a printer is installed (" << (name[0] ? name : "not the default") << ")";
  vxtest::ExpectDialogs expect(15000);
  BoxAnswerer answerer;  // Wine's "install a printer" boxes
  dlgtest::Owner owner;
  WPrintDialog print;
  WError::SetLastError(0);
  EXPECT_FALSE(print.Prompt(&owner, "No printer"));
  EXPECT_EQ(WError::GetLastError(), static_cast<WULong>(PDERR_NODEFAULTPRN));
  WPageSetupDialog page;
  WError::SetLastError(0);
  EXPECT_FALSE(page.Prompt(&owner, "No printer"));
  EXPECT_EQ(WError::GetLastError(), static_cast<WULong>(PDERR_NODEFAULTPRN));
  EXPECT_EQ(print.GetPrinterCanvas().GetHandle(), nullptr);
  EXPECT_GE(BoxAnswerer::answered, 2);
}

TEST(PageSetupDialog, UnitsFollowTheLocaleAndMinimumMarginsArePassedBelowTheMargins) {
  WPageSetupDialog dialog;
  char measure[10] = "1";
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, sizeof(measure));
  EXPECT_EQ(dialog.GetMetricUnits(), strcmp(measure, "0") == 0);
  EXPECT_TRUE(dialog.SetMetricUnits(true));
  EXPECT_EQ(dialog.GetStyle() & (PSD_INHUNDREDTHSOFMILLIMETERS | PSD_INTHOUSANDTHSOFINCHES),
            static_cast<DWORD>(PSD_INHUNDREDTHSOFMILLIMETERS));
  EXPECT_TRUE(dialog.SetMetricUnits(false));
  EXPECT_FALSE(dialog.GetMetricUnits());
  EXPECT_NE(dialog.GetStyle() & PSD_INTHOUSANDTHSOFINCHES, 0u);

  dialog.SetPageMargins({1000, 1000, 1000, 1000});
  dialog.SetPageMinMargins({1000, 500, 2000, 0});
  dialog.ChangeStyle(PSD_MINMARGINS, true);
  auto* record = static_cast<PAGESETUPDLGA*>(dialog.PackPD());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->rtMinMargin.left, 0);
  EXPECT_EQ(record->rtMinMargin.top, 500);
  EXPECT_EQ(record->rtMinMargin.right, 0);
  EXPECT_EQ(record->rtMinMargin.bottom, 0);
  WPageMargins least = dialog.GetPageMinMargins();
  EXPECT_EQ(least.top, 500);
  dialog.UnpackPD(false);
}

TEST(PageSetupDialog, PaperMarginsAndPrinterComeBack) {
  DLGTEST_NEED_PRINTER();
  vxtest::ExpectDialogs expect(15000);
  WPageSetupDialog dialog;
  dialog.SetMetricUnits(true);
  dialog.SetPageMargins({2000, 1500, 2000, 1500});
  HGLOBAL lent = nullptr;
  for (int run = 0; run < 2; ++run) {
    Driver driver(
        dialog, [](HWND window) { Press(window, IDOK); }, true);
    driver.onInit = [&](void* record) { lent = static_cast<PAGESETUPDLGA*>(record)->hDevMode; };
    ASSERT_TRUE(dialog.Prompt(nullptr, "Page"));
    WRect size = dialog.GetPageSize();
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(size.y, 0);
    EXPECT_NEAR(size.width, 21000, 10);  // A4 in hundredths of millimetres
    EXPECT_NEAR(size.height, 29700, 10);
    WPageMargins margins = dialog.GetPageMargins();
    EXPECT_EQ(margins.left, 2000);
    EXPECT_EQ(margins.top, 1500);
    EXPECT_EQ(Text(dialog.GetPrinterDataA().GetDeviceName()), dlgtest::PrinterName());
    if (run == 1) EXPECT_NE(lent, nullptr);  // the first run's printer is lent to the second
  }
}
