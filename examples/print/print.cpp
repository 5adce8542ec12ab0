// Printing a page: the print dialog chooses the printer, and the page is drawn on the canvas of
// the printer it answers.
#include <vexmol/wapplication.hpp>
#include <vexmol/wbrush.hpp>
#include <vexmol/wbutton.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wlabel.hpp>
#include <vexmol/wprintdlg.hpp>
#include <vexmol/wprinter.hpp>
#include <vexmol/wthread.hpp>

class PrintApp : public WExeApplication {
 public:
  PrintApp() { SetEventHandler(RunEvent, this, W_EVENT_HANDLER(&PrintApp::OnRun)); }

  WBool OnRun(WObject*, WEventData*) {
    form.Create(nullptr, WRect(RECT{100, 100, 420, 240}), "vexmol print");
    form.SetEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&PrintApp::OnDestroy));
    print.Create(&form, WRect(RECT{20, 20, 140, 50}), "Print...");
    print.SetEventHandler(ClickEvent, this, W_EVENT_HANDLER(&PrintApp::OnPrint));
    status.Create(&form, WRect(RECT{20, 70, 300, 90}), "Nothing printed yet");
    WCurrentThread::ProcessMessages();
    return true;
  }

  WBool OnPrint(WObject*, WEventData*) {
    WPrintDialog dialog;
    if (!dialog.Prompt(&form, "Print")) {
      status.SetText("Printing cancelled");
      return true;
    }
    // The canvas of the chosen printer: one document of one page.
    WPrinterCanvas printer = dialog.GetPrinterCanvas();
    WRect page = printer.GetSize();
    // A font made for the printer canvas: its 12 points are scaled to the printer's resolution.
    // (The printer's own default font prints at about 20 points.)
    WFont font("12.Arial", &printer);
    printer.SetFont(font);
    bool printed = printer.StartDocument("vexmol-print-example") && printer.StartPage();
    if (printed) {
      // A frame round the page's upper half, a blue block in its middle, a line of text above.
      printer.DrawRectangle(
          WRect(RECT{page.width / 10, page.height / 10, page.width * 9 / 10, page.height / 2}),
          false);
      WBrush blue(WColor(0, 0, 255), WBPSolid);
      printer.FillRectangle(WRect(RECT{page.width * 3 / 10, page.height / 4, page.width * 7 / 10,
                                       page.height * 4 / 10}),
                            &blue);
      WPoint at;
      at.x = page.width / 8;
      at.y = page.height / 8;
      printer.DrawTextA(at, "Printed by vexmol");
      printed = printer.EndPage() && printer.EndDocument();
    }
    status.SetText(printed ? "Printed one page" : "The page could not be printed");
    return true;
  }

  WBool OnDestroy(WObject*, WEventData*) {
    Quit(0);
    return false;
  }

  WForm form;
  WCommandButton print;
  WLabel status;
};

int main() {
  PrintApp app;
  return app.EntryPoint(reinterpret_cast<UINT_PTR>(GetModuleHandleA(nullptr)), 0, GetCommandLineA(),
                        SW_SHOWNORMAL);
}
