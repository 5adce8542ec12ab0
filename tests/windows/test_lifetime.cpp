// Objects a program owns, deleted in every natural order: forms, their menus, their controls
// and dialogs. Each order runs in a child process, where reading freed memory would end it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vexmol/wbutton.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wmenu.hpp>

#include "test_dialog_support.hpp"
#include "test_window_support.hpp"

using wintest::Rect;

namespace {

// The window is created at once, so an order starting here deletes a form that was given a window,
// unlike the orders that use a bare `new WForm`. The caller must delete the form.
WForm* ShownForm() {
  WForm* form = new WForm;
  form->Create(nullptr, Rect(10, 10, 240, 160), "Lifetime");
  return form;
}

WMenu* EmptyMenu() { return new WMenu(true, nullptr); }

// A button in the dialog's control list, bound to the resource's edit box 101.
WCommandButton* ControlOf(WWindow* parent, WUInt id = 101) {
  WCommandButton* button = new WCommandButton;
  button->SetWindowID(id);
  button->SetParent(parent);
  return button;
}

// A modeless dialog made from the test resource, with a control in its list.
WModelessDialog* LoadedDialog(WCommandButton*& control) {
  // The control joins the dialog's list before LoadWindow runs, so it is already there when the
  // resource is loaded. The caller must delete both objects, which is why the control comes back
  // through the reference.
  WModelessDialog* dialog = new WModelessDialog;
  control = ControlOf(dialog);
  dialog->LoadWindow(nullptr, "VXTEST_DIALOG", nullptr);
  return dialog;
}

struct Order {
  const char* name;
  // Each function deletes everything it allocates, so the sequence of its delete statements is the
  // order under test.
  std::function<void()> run;
};

// The position in this list is the number passed to the child process. The list is built on the
// first call and then reused.
const std::vector<Order>& Orders() {
  static const std::vector<Order> orders = {
      {"form without window, then its menu",
       [] {
         WForm* f = new WForm;
         WMenu* m = EmptyMenu();
         // SetMenu must not hand over ownership: the menu is deleted separately below, and a form
         // that also deleted it would cause a double delete.
         f->SetMenu(m);
         delete f;
         delete m;
       }},
      {"form with window, then its menu",
       [] {
         WForm* f = ShownForm();
         WMenu* m = EmptyMenu();
         f->SetMenu(m);
         delete f;
         delete m;
       }},
      {"form destroyed, deleted, then its menu",
       [] {
         WForm* f = ShownForm();
         WMenu* m = EmptyMenu();
         f->SetMenu(m);
         // The window goes first, so the destructor then runs on a form that has already been
         // through Destroy.
         f->Destroy();
         delete f;
         delete m;
       }},
      {"menu, then its form",
       [] {
         WForm* f = ShownForm();
         WMenu* m = EmptyMenu();
         f->SetMenu(m);
         // The form still has this menu set, so its destructor must not reach the deleted object.
         delete m;
         delete f;
       }},
      {"form without window, then its control",
       [] {
         WForm* f = new WForm;
         WCommandButton* b = ControlOf(f);
         delete f;
         delete b;
       }},
      {"form with window, then its control",
       [] {
         WForm* f = ShownForm();
         WCommandButton* b = new WCommandButton;
         // Create gives the button a real child window, whereas ControlOf only sets an id and a
         // parent.
         b->Create(f, Rect(5, 5, 60, 20), "B");
         delete f;
         delete b;
       }},
      {"control, then its form",
       [] {
         WForm* f = new WForm;
         WCommandButton* b = ControlOf(f);
         delete b;
         delete f;
       }},
      {"form, then its control, then its menu",
       [] {
         WForm* f = new WForm;
         WCommandButton* b = ControlOf(f);
         WMenu* m = EmptyMenu();
         f->SetMenu(m);
         delete f;
         delete b;
         delete m;
       }},
      {"dialog whose resource failed to load, then its control",
       [] {
         WModelessDialog* d = new WModelessDialog;
         WCommandButton* b = ControlOf(d);
         d->LoadWindow(nullptr, "VXTEST_NO_SUCH_DIALOG", nullptr);
         delete d;
         delete b;
       }},
      {"loaded dialog, then its control",
       [] {
         WCommandButton* b = nullptr;
         WModelessDialog* d = LoadedDialog(b);
         delete d;
         delete b;
       }},
      {"closed dialog, then its control",
       [] {
         WCommandButton* b = nullptr;
         WModelessDialog* d = LoadedDialog(b);
         // SendMessageA returns only after the close has been handled, so the delete comes after
         // it.
         SendMessageA(d->GetHandle(), WM_CLOSE, 0, 0);
         delete d;
         delete b;
       }},
      {"control, then its loaded dialog",
       [] {
         WCommandButton* b = nullptr;
         WModelessDialog* d = LoadedDialog(b);
         delete b;
         delete d;
       }},
      {"modal dialog object never run, then its control",
       [] {
         WDialog* d = new WDialog(nullptr);
         WCommandButton* b = ControlOf(d);
         delete d;
         delete b;
       }},
  };
  return orders;
}

}  // namespace

VXTEST_CHILD(lifetime_order) {
  const char* at = strstr(GetCommandLineA(), "--order=");
  if (!at) return 90;
  // The prefix has eight characters, so "--order=12" yields 12, the last of the 13 entries; 13
  // would return 91.
  size_t index = strtoul(at + 8, nullptr, 10);
  if (index >= Orders().size()) return 91;
  Orders()[index].run();
  return 0;
}

TEST(Lifetime, EveryDeletionOrderOfFormsMenusControlsAndDialogsIsSafe) {
  for (size_t i = 0; i < Orders().size(); ++i) {
    std::string args = "--order=" + std::to_string(i);
    // EXPECT_EQ lets the loop go on after a failed order, and the name tells which one failed.
    // Codes 90 and 91 also count as failures.
    EXPECT_EQ(vxtest::RunChild("lifetime_order", 60000, args.c_str()), 0u) << Orders()[i].name;
  }
}
