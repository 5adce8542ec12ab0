// A property sheet of two pages: one runs the font dialog, the other the colour dialog; OK
// applies the choices to the main form's sample text.
#include <vexmol/wapplication.hpp>
#include <vexmol/wbutton.hpp>
#include <vexmol/wcolordlg.hpp>
#include <vexmol/wfontdlg.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wlabel.hpp>
#include <vexmol/wpropsheet.hpp>
#include <vexmol/wthread.hpp>

#include <cstdio>

// Keeps two copies of the text's font and colour, one applied and one pending, and lets a modal
// property sheet edit the pending one. OnOptions fills the pending pair from the applied pair, the
// handlers of the page buttons change only the pending pair, and OnApply copies it back and calls
// Show. Choices that are never applied therefore leave the form as it was. Show is the one place
// that brings both labels in line with the applied values.
class OptionsApp : public WExeApplication {
 public:
  OptionsApp() { SetEventHandler(RunEvent, this, W_EVENT_HANDLER(&OptionsApp::OnRun)); }

  WBool OnRun(WObject*, WEventData*) {
    form.Create(nullptr, WRect(RECT{100, 100, 460, 300}), "vexmol options");
    form.SetEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&OptionsApp::OnDestroy));
    options.Create(&form, WRect(RECT{20, 20, 140, 50}), "Options...");
    options.SetEventHandler(ClickEvent, this, W_EVENT_HANDLER(&OptionsApp::OnOptions));
    sample.Create(&form, WRect(RECT{20, 70, 340, 120}), "Sample text");
    chosen.Create(&form, WRect(RECT{20, 130, 340, 150}), "");
    // Both labels must exist by now, since Show writes to them; this first call gives them the
    // starting font and colour.
    Show();
    WCurrentThread::ProcessMessages();
    return true;
  }

  // The sheet runs modally; its pages come from the program's dialog resources.
  WBool OnOptions(WObject*, WEventData*) {
    WPropertySheetInfo pages[2];
    const char* templates[] = {"OPTIONS_PAGE_TEXT", "OPTIONS_PAGE_COLOUR"};
    for (int i = 0; i < 2; ++i) {
      pages[i].templateID = new WResourceID(templates[i]);
      // The page info takes over both allocations through its two flags; nothing in this method
      // deletes them.
      pages[i].ownsTemplateID = true;
      pages[i].page = new WPropertySheetItem;
      pages[i].ownsPage = true;
    }
    // The pages' buttons, bound to the items of the page resources as each page loads.
    WCommandButton fontButton, colourButton;
    // Locals are destroyed in reverse order, so the sheet goes first, then these buttons, and the
    // pages they have as parents last.
    fontButton.SetWindowID(201);
    fontButton.SetParent(pages[0].page);
    fontButton.SetEventHandler(ClickEvent, this, W_EVENT_HANDLER(&OptionsApp::OnChooseFont));
    colourButton.SetWindowID(202);
    colourButton.SetParent(pages[1].page);
    colourButton.SetEventHandler(ClickEvent, this, W_EVENT_HANDLER(&OptionsApp::OnChooseColour));
    // Starting from the applied values drops choices left over from a sheet that was cancelled.
    pendingFont = font;
    pendingColour = colour;
    WPropertySheet sheet(false, nullptr, const_cast<char*>("Options"), false, 0, pages, 2);
    sheet.SetEventHandler(ApplyNowOrOKEvent, this, W_EVENT_HANDLER(&OptionsApp::OnApply));
    sheet.Create(&form, WRect(), "", 0, 0);
    return true;
  }

  WBool OnChooseFont(WObject*, WEventData*) {
    WFontDialog dialog;
    // A cancelled dialog keeps the earlier pending font, and a second click starts from the last
    // choice, not from the applied font.
    if (dialog.Prompt(&form, "Font", pendingFont)) pendingFont = dialog.GetFont();
    return true;
  }

  WBool OnChooseColour(WObject*, WEventData*) {
    WColorDialog dialog;
    dialog.SetColor(pendingColour);
    if (dialog.Prompt(&form, "Colour")) pendingColour = dialog.GetColor();
    return true;
  }

  // OK (or Apply) of the sheet: the choices take effect.
  WBool OnApply(WObject*, WEventData* data) {
    font = pendingFont;
    colour = pendingColour;
    Show();
    data->result = 1;
    return true;
  }

  void Show() {
    sample.SetFont(font, true);
    sample.SetForeColor(colour);
    char line[160];
    // Each colour part takes two hex digits, so red 255, green 128, blue 0 reads FF8000; a line
    // too long for the buffer is cut, not overrun.
    std::snprintf(line, sizeof line, "%s, %d pt, colour %02X%02X%02X",
                  font.GetFaceName().GetAnsiText(), font.GetPointSize(), colour.GetRed(),
                  colour.GetGreen(), colour.GetBlue());
    chosen.SetText(line);
  }

  WBool OnDestroy(WObject*, WEventData*) {
    Quit(0);
    return false;
  }

  WForm form;
  WCommandButton options;
  WLabel sample, chosen;
  WFont font{"12.DejaVu Sans"}, pendingFont;
  WColor colour{0, 0, 0}, pendingColour;
};

int main() {
  OptionsApp app;
  return app.EntryPoint(reinterpret_cast<UINT_PTR>(GetModuleHandleA(nullptr)), 0, GetCommandLineA(),
                        SW_SHOWNORMAL);
}
