// The demo's Dialogs menu: "Open file..." runs the file dialog, "Properties..." a property sheet of
// two pages; the form's status bar tells what came back.
#include "demo_dialogs.hpp"

#include <vexmol/wfiledlg.hpp>
#include <vexmol/wpropsheet.hpp>

#include <cstdio>
#include <string>

namespace {

// Answers the two entries of the Dialogs menu and writes each outcome to the form's status bar.
// DemoAddDialogsMenu makes one instance and registers it as the listener of both entries, so the
// same object, with its _applied count, serves every opening. The form is only borrowed and must
// outlive the menu's use.
class DemoDialogs : public WObject {
 public:
  explicit DemoDialogs(WForm* form) : _form(form) {}

  WBool OnOpenFile(WObject*, WEventData*) {
    // The pair of nulls ends the list, so new filters go before it.
    static const WFileFilter filters[] = {
        {"Text files", "*.txt"}, {"All files", "*.*"}, {nullptr, nullptr}};
    WFileDialog dialog;
    WBool chosen = dialog.PromptForOpen(_form, nullptr, "Demo: open a file", filters);
    std::string text = "No file was chosen";
    // The path is read only after a file was chosen; otherwise the text set above stays.
    if (chosen) text = std::string("Chosen: ") + dialog.GetFilePath(0).GetAnsiText();
    _form->SetHintText(WString(text.c_str()));
    return true;
  }

  WBool OnProperties(WObject*, WEventData*) {
    WPropertySheetInfo pages[2];
    const char* templates[] = {"DEMO_PAGE_GENERAL", "DEMO_PAGE_VIEW"};
    for (int i = 0; i < 2; ++i) {
      pages[i].templateID = new WResourceID(templates[i]);
      // The flags hand the objects allocated here over to the page records, so this method does
      // not delete them.
      pages[i].ownsTemplateID = true;
      pages[i].page = new WPropertySheetItem;
      pages[i].ownsPage = true;
    }
    WPropertySheet sheet(false, nullptr, const_cast<char*>("Demo properties"), false, 0, pages, 2);
    // Reset for each sheet, since the object is reused and the count would otherwise carry over
    // from the last opening.
    _applied = 0;
    sheet.SetEventHandler(ApplyNowOrOKEvent, this, W_EVENT_HANDLER(&DemoDialogs::OnApply));
    WRect none = {};
    WBool ok = sheet.Create(_form, none, "", 0, 0);
    char text[64];
    // The cancelled text has no %d; printf functions ignore the extra argument.
    std::snprintf(text, sizeof text, ok ? "Properties applied (%d pages)" : "Properties cancelled",
                  _applied);
    _form->SetHintText(WString(text));
    return true;
  }

  WBool OnApply(WObject*, WEventData* data) {
    // Counts events, not distinct pages: two events during one opening show as "2 pages".
    ++_applied;
    data->result = 1;
    return true;
  }

 private:
  WForm* _form;
  int _applied = 0;
};

}  // namespace

void DemoAddDialogsMenu(WForm* form, WMenu* menu) {
  DemoDialogs* dialogs = new DemoDialogs(form);  // lives as long as the demo
  WPopupMenu* popup = new WPopupMenu("&Dialogs");
  WMenuItem* open =
      popup->AddItem(new WMenuItem(kDemoOpenFile, "Open &file...", "Runs the file dialog"));
  WMenuItem* properties =
      popup->AddItem(new WMenuItem(kDemoProperties, "&Properties...", "Runs a property sheet"));
  open->SetEventHandler(ClickEvent, dialogs, W_EVENT_HANDLER(&DemoDialogs::OnOpenFile));
  properties->SetEventHandler(ClickEvent, dialogs, W_EVENT_HANDLER(&DemoDialogs::OnProperties));
  menu->AddPopup(popup, 1);
}
