// The font dialog run for real, and ending every modal common dialog with Abort.
#include <gtest/gtest.h>
#include <vexmol/wcolordlg.hpp>
#include <vexmol/wfiledlg.hpp>
#include <vexmol/wfontdlg.hpp>
#include <vexmol/wpagesetupdlg.hpp>
#include <vexmol/wprintdlg.hpp>

#include <functional>
#include <memory>
#include <string>

#include "dlgtest.hpp"

using dlgtest::Driver;
using dlgtest::Press;

namespace {
const int kSizeBox = 0x472;  // cmb3: the point size
}

TEST(FontDialog, FreshObjectOpensWithoutPreselectionOnScreenFonts) {
  vxtest::ExpectDialogs expect(15000);
  WFontDialog dialog;
  dialog.SetStyle(CF_PRINTERFONTS);  // printer fonts asked for, but there is no canvas
  DWORD flags = 0;
  Driver driver(
      dialog, [](HWND window) { Press(window, IDCANCEL); }, true);
  driver.onInit = [&](void* record) { flags = static_cast<CHOOSEFONTA*>(record)->Flags; };
  EXPECT_FALSE(dialog.Prompt(nullptr));
  EXPECT_EQ(flags & CF_INITTOLOGFONTSTRUCT, 0u);
  EXPECT_EQ(flags & (CF_SCREENFONTS | CF_PRINTERFONTS), static_cast<DWORD>(CF_SCREENFONTS));
  EXPECT_FALSE(dialog.GetFont().GetValid());  // the cancel kept the stock font
}

TEST(FontDialog, PreselectedFontAndTypedSizeComeBack) {
  vxtest::ExpectDialogs expect(15000);
  WFontDialog dialog;
  WFont preset("12.DejaVu Sans");
  ASSERT_TRUE(preset.GetValid());
  std::string face;
  DWORD flags = 0;
  Driver driver(
      dialog, [](HWND window) { Press(window, IDOK); }, true);
  driver.onInit = [&](void* record) {
    auto* cf = static_cast<CHOOSEFONTA*>(record);
    flags = cf->Flags;
    face = cf->lpLogFont->lfFaceName;
    // The user picks 10 in the size list.
    HWND sizes = GetDlgItem(driver.hookWindow, kSizeBox);
    SendMessageA(sizes, CB_SELECTSTRING, -1, reinterpret_cast<LPARAM>("10"));
    SendMessageA(driver.hookWindow, WM_COMMAND, MAKEWPARAM(kSizeBox, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(sizes));
  };
  ASSERT_TRUE(dialog.Prompt(nullptr, "Font", preset));
  EXPECT_NE(flags & CF_INITTOLOGFONTSTRUCT, 0u);
  EXPECT_EQ(face, "DejaVu Sans");
  WFont chosen = dialog.GetFont();
  EXPECT_TRUE(chosen.GetValid());
  EXPECT_STREQ(chosen.GetFaceName().GetAnsiText(), "DejaVu Sans");
  EXPECT_EQ(chosen.GetPointSize(), 10);

  // A cancel leaves the chosen font.
  Driver cancel(dialog, [](HWND window) { Press(window, IDCANCEL); });
  EXPECT_FALSE(dialog.Prompt());
  EXPECT_STREQ(dialog.GetFont().GetFaceName().GetAnsiText(), "DejaVu Sans");
}

TEST(FontDialog, APrintersInformationCanvasListsItsFonts) {
  DLGTEST_NEED_PRINTER();
  vxtest::ExpectDialogs expect(15000);
  WPrintDialog printer;
  printer.SetStyle(PD_RETURNDEFAULT | PD_RETURNIC);
  ASSERT_TRUE(printer.Prompt());
  WInfoCanvas canvas = printer.GetInfoCanvas();
  ASSERT_NE(canvas.GetHandle(), nullptr);
  WFontDialog dialog;
  dialog.SetStyle(CF_PRINTERFONTS);
  CHOOSEFONTA seen = {};
  Driver driver(
      dialog, [](HWND window) { Press(window, IDCANCEL); }, true);
  driver.onInit = [&](void* record) { seen = *static_cast<CHOOSEFONTA*>(record); };
  EXPECT_FALSE(dialog.Prompt(&canvas));
  EXPECT_EQ(seen.hDC, canvas.GetHandle());
  EXPECT_EQ(seen.Flags & (CF_SCREENFONTS | CF_PRINTERFONTS), static_cast<DWORD>(CF_PRINTERFONTS));
}

// Abort ends every modal dialog as a cancel. Wine ignores IDABORT in the colour, font and Explorer
// file dialogs and answers it with success and an empty name in the old-style one (probed), so
// Abort sends the dialog's cancel command.
TEST(CommonDialog, AbortEndsEveryModalDialogAsCancelled) {
  struct Case {
    const char* name;
    bool printer;
    std::function<WCommonDialog*()> make;
    std::function<WBool(WCommonDialog*)> prompt;
  } cases[] = {
      {"colour", false, [] { return new WColorDialog; },
       [](WCommonDialog* d) { return static_cast<WColorDialog*>(d)->Prompt(); }},
      {"font", false, [] { return new WFontDialog; },
       [](WCommonDialog* d) { return static_cast<WFontDialog*>(d)->Prompt(); }},
      {"file", false, [] { return new WFileDialog; },
       [](WCommonDialog* d) { return static_cast<WFileDialog*>(d)->PromptForOpen(); }},
      {"explorer file", false,
       [] {
         WFileDialog* d = new WFileDialog;
         d->ChangeStyle(OFN_EXPLORER, true);
         return d;
       },
       [](WCommonDialog* d) { return static_cast<WFileDialog*>(d)->PromptForSave(); }},
      {"page setup", true, [] { return new WPageSetupDialog; },
       [](WCommonDialog* d) { return static_cast<WPageSetupDialog*>(d)->Prompt(); }},
      {"print", true, [] { return new WPrintDialog; },
       [](WCommonDialog* d) { return static_cast<WPrintDialog*>(d)->Prompt(); }},
  };
  const bool printer = !dlgtest::PrinterName().empty();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.printer && !printer) continue;  // without a printer these show a message box first
    vxtest::ExpectDialogs expect(15000);
    std::unique_ptr<WCommonDialog> dialog(c.make());
    bool posted = false;
    Driver driver(*dialog, [&](HWND) { posted = dialog->Abort(); });
    EXPECT_FALSE(c.prompt(dialog.get()));
    EXPECT_TRUE(posted);
    EXPECT_EQ(driver.creates, 1);
    EXPECT_EQ(driver.destroys, 1);
    EXPECT_FALSE(dialog->Abort());  // nothing runs any more
  }
  if (!printer) GTEST_SKIP() << "page setup and print cases: " << dlgtest::NoPrinterReason();
}
