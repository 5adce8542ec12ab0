// The print and page setup dialogs against the private PDF printer of the test road, and a page
// printed through the chosen printer's canvas, read back as a picture.
#include <gtest/gtest.h>
#include <vexmol/wpagesetupdlg.hpp>
#include <vexmol/wprintdlg.hpp>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dlgtest.hpp"

using dlgtest::Driver;
using dlgtest::Press;

namespace {

const int kCopiesBox = 0x482;  // edt3 of the print dialog

std::string Text(const WString& s) { return s.GetNull() ? "" : s.GetAnsiText(); }

struct Pages {
  WUShort from, to, first, last;
};

Pages Read(const WPrintDialog& d) {
  return {d.GetFromPage(), d.GetToPage(), d.GetFirstPage(), d.GetLastPage()};
}

// A picture of a printed page (binary PPM as the printer's device writes it).
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  bool Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int depth = 0;
    in >> magic >> width >> height >> depth;
    in.get();
    if (magic != "P6" || width <= 0 || height <= 0) return false;
    pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return pixels.size() >= static_cast<size_t>(width) * height * 3;
  }
  COLORREF At(double fx, double fy) const {
    int x = static_cast<int>(fx * width), y = static_cast<int>(fy * height);
    const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

// The Windows path of the printer's output folder (a Unix path seen through drive Z:).
std::string OutputFile(const std::string& name) {
  char folder[MAX_PATH] = {};
  GetEnvironmentVariableA("VEXMOL_PRINTER_OUTPUT", folder, sizeof(folder));
  std::string path = std::string("Z:") + folder + "/" + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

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
  DeleteFileA(OutputFile(std::string(name) + ".done").c_str());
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

  const std::string done = OutputFile(std::string(name) + ".done");
  ASSERT_TRUE(vxtest::PumpUntil(
      [&] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000))
      << "the printer wrote no " << done;
  std::ifstream pages(done);
  int count = 0;
  pages >> count;
  EXPECT_EQ(count, 1);
  Picture picture;
  ASSERT_TRUE(picture.Load(OutputFile(std::string(name) + ".ppm")));
  EXPECT_LT(picture.width, picture.height);  // portrait A4
  EXPECT_EQ(picture.At(0.25, 0.25), RGB(0, 0, 255));
  EXPECT_EQ(picture.At(0.75, 0.75), RGB(255, 0, 0));
  EXPECT_EQ(picture.At(0.75, 0.25), RGB(255, 255, 255));
  EXPECT_EQ(picture.At(0.05, 0.95), RGB(255, 255, 255));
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
