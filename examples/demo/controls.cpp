// The demo's dialog of controls: a text box, check boxes, option buttons in a group box and a
// picture, whose values are exchanged with the program's variables (DDx).
#include <vexmol/wbutton.hpp>
#include <vexmol/wcheckbox.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wicon.hpp>
#include <vexmol/wlabel.hpp>
#include <vexmol/wpicture.hpp>
#include <vexmol/wtextbox.hpp>

#include <cstdio>

#include "demo_box.hpp"

namespace {

// Builds a dialog whose controls and member variables exchange values in both directions. Build
// creates the controls, binds each one to a variable, loads the variables into the controls and
// then calls OnApply to show the first summary. Each later click on Apply runs OnApply again,
// which reads the controls back before it formats the text. The bindings hold the addresses of
// members, so the variables last as long as the controls that use them.
class ControlsDialog : public WModelessDialog {
 public:
  WLabel prompt, summary;
  WTextBox name;
  WCheckBox bold, italic;
  WGroupBox sizes;
  WOptionButton small, medium, large;
  WPictureBox picture;
  WCommandButton apply;

  // The program's variables.
  WString nameValue = "Sample Name";
  WBool boldValue = true;
  WBool italicValue = false;
  unsigned long sizeValue = 2;

  ControlsDialog(WWindow* owner) : WModelessDialog(owner) {}

  bool Build(WWindow* owner) {
    if (!Create(owner, Box(0, 0, 300, 230), "vexmol controls",
                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0))
      return false;
    ::SetWindowPos(GetHandle(), nullptr, 640, 270, 300, 250, SWP_NOZORDER | SWP_NOACTIVATE);
    SetFont(WFont(WString("Tahoma"), 8), false);
    prompt.Create(this, Box(10, 12, 40, 18), "Name:");
    // No text is given here because DDxInitializeControls fills the box from nameValue further
    // down.
    name.Create(this, Box(55, 10, 225, 22), nullptr);
    bold.Create(this, Box(10, 42, 120, 20), "Bold");
    italic.Create(this, Box(10, 64, 120, 20), "Italic");
    sizes.Create(this, Box(140, 38, 140, 92), "Size");
    // WS_GROUP starts the radio group at this button, so the arrow keys and the automatic
    // unchecking work within the group that begins here.
    small.Create(this, Box(150, 56, 110, 20), "Small",
                 WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0);
    medium.Create(this, Box(150, 78, 110, 20), "Medium");
    large.Create(this, Box(150, 100, 110, 20), "Large");
    picture.Create(this, Box(20, 92, 48, 48), "", WS_CHILD | WS_VISIBLE | SS_ICON | SS_CENTERIMAGE,
                   0);
    picture.SetIcon(WIcon(WSIAsterisk));
    apply.Create(this, Box(10, 150, 100, 26), "Apply");
    apply.SetDefault(true);
    apply.SetEventHandler(ClickEvent, this, W_EVENT_HANDLER(&ControlsDialog::OnApply));
    summary.Create(this, Box(120, 156, 170, 36), "", WS_CHILD | WS_VISIBLE | SS_LEFT, 0);

    name.SetDDxDataSource(&nameValue);
    bold.SetDDxDataSource(&boldValue);
    italic.SetDDxDataSource(&italicValue);
    // The three buttons share one variable and differ in the value each stands for: sizeValue
    // starts at 2, so medium is the one checked at first.
    small.SetDDxDataSource(&sizeValue, 1);
    medium.SetDDxDataSource(&sizeValue, 2);
    large.SetDDxDataSource(&sizeValue, 3);
    // This must follow the bindings and come before OnApply, which would otherwise read controls
    // that had not yet received the starting values.
    DDxInitializeControls();
    OnApply(this, nullptr);
    return true;
  }

  // The controls into the variables, then the variables shown.
  WBool OnApply(WObject*, WEventData*) {
    DDxUpdateControls();
    static const char* const kSizes[] = {"?", "small", "medium", "large"};
    char line[160];
    // The range check keeps the index inside the four entries of kSizes. The starting values give
    // "Sample Name, medium, bold".
    std::snprintf(line, sizeof line, "%s, %s%s%s", nameValue.GetAnsiText(),
                  sizeValue <= 3 ? kSizes[sizeValue] : "?", boldValue ? ", bold" : "",
                  italicValue ? ", italic" : "");
    summary.SetText(line);
    return true;
  }
};

}  // namespace

// Opens the dialog of controls beside the owner; the caller owns it.
WWindow* OpenControlsDialog(WWindow* owner) {
  ControlsDialog* dialog = new ControlsDialog(owner);
  // On failure the half-built dialog is deleted here, so the caller gets either a finished dialog
  // or null, never an object to clean up.
  if (!dialog->Build(owner)) {
    std::printf("the controls dialog could not be created\n");
    delete dialog;
    return nullptr;
  }
  return dialog;
}
