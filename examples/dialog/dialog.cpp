// A modal dialog from a resource: its text boxes are bound to the program's strings when the
// dialog loads (LoadWindow), and OK is refused until the values are valid. OK and Cancel end the
// dialog only through the program's handlers, which call Dismiss.
#include <vexmol/wapplication.hpp>
#include <vexmol/wbutton.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wlabel.hpp>
#include <vexmol/wtextbox.hpp>
#include <vexmol/wthread.hpp>

#include <cstdlib>
#include <string>

#include "dialog.hpp"

class PersonDialog : public WDialog {
 public:
  WString name, age;  // the values the dialog edits

  explicit PersonDialog(WWindow* owner) : WDialog(owner) {
    // Controls given the ids of the resource's items are bound to them when the dialog loads.
    Bind(nameBox, IDC_NAME);
    Bind(ageBox, IDC_AGE);
    Bind(problem, IDC_PROBLEM);
    nameBox.SetDDxDataSource(&name);
    ageBox.SetDDxDataSource(&age);
    SetEventHandler(OKEvent, this, W_EVENT_HANDLER(&PersonDialog::OnOK));
    SetEventHandler(CancelEvent, this, W_EVENT_HANDLER(&PersonDialog::OnCancel));
  }

  // OK takes the values out of the controls and ends the dialog only when they are valid.
  WBool OnOK(WObject*, WEventData*) {
    DDxUpdateControls();
    const int years = age.GetAnsiText() ? std::atoi(age.GetAnsiText()) : 0;
    if (name.GetEmpty() || name.GetNull())
      problem.SetText("Give a name.");
    else if (years < 1 || years > 150)
      problem.SetText("Give an age from 1 to 150.");
    else
      Dismiss(IDOK);
    return true;
  }

  // Cancel, by its button or the Esc key, ends the dialog and leaves the values as they were.
  WBool OnCancel(WObject*, WEventData*) {
    Dismiss(IDCANCEL);
    return true;
  }

 private:
  void Bind(WControl& control, WUInt id) {
    control.SetWindowID(id);
    control.SetParent(this);
  }
  WTextBox nameBox, ageBox;
  WLabel problem;
};

class DialogApp : public WExeApplication {
 public:
  DialogApp() { SetEventHandler(RunEvent, this, W_EVENT_HANDLER(&DialogApp::OnRun)); }

  WBool OnRun(WObject*, WEventData*) {
    form.Create(nullptr, WRect(RECT{100, 100, 420, 260}), "vexmol dialog");
    form.SetEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&DialogApp::OnDestroy));
    add.Create(&form, WRect(RECT{20, 20, 160, 50}), "Add person...");
    add.SetEventHandler(ClickEvent, this, W_EVENT_HANDLER(&DialogApp::OnAdd));
    added.Create(&form, WRect(RECT{20, 70, 300, 90}), "Nobody added yet");
    WCurrentThread::ProcessMessages();
    return true;
  }

  // LoadWindow runs the dialog modally and returns when it has ended.
  WBool OnAdd(WObject*, WEventData*) {
    PersonDialog dialog(&form);
    if (dialog.LoadWindow(&form, WResourceID("PERSON_DIALOG"), nullptr) &&
        dialog.GetReturnValue() == IDOK) {
      std::string line =
          std::string("Added ") + dialog.name.GetAnsiText() + ", " + dialog.age.GetAnsiText();
      added.SetText(line.c_str());
    }
    return true;
  }

  WBool OnDestroy(WObject*, WEventData*) {
    Quit(0);
    return false;
  }

  WForm form;
  WCommandButton add;
  WLabel added;
};

int main() {
  DialogApp app;
  return app.EntryPoint(reinterpret_cast<UINT_PTR>(GetModuleHandleA(nullptr)), 0, GetCommandLineA(),
                        SW_SHOWNORMAL);
}
