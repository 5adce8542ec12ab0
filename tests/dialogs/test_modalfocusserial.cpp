// After a common dialog, a message box or a modal dialog box was cancelled, the keyboard focus,
// the active window and the foreground window are where they were: on a text box of an MDI child
// and on a text box of a plain form. Focus and foreground are shared by the whole desktop.
#include <gtest/gtest.h>
#include <vexmol/wcolordlg.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wfiledlg.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wfontdlg.hpp>
#include <vexmol/wmdi.hpp>
#include <vexmol/wmsgbox.hpp>
#include <vexmol/wpagesetupdlg.hpp>
#include <vexmol/wprintdlg.hpp>
#include <vexmol/wtextbox.hpp>

#include <memory>
#include <string>

#include "dlgtest.hpp"
#include "test_dialog_support.hpp"

using dlgtest::Rect;
using dlgtest::TimerDriver;

namespace {

// The thread's running dialog box.
HWND RunningDialog() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), dlgtest::Driver::FirstDialog,
                    reinterpret_cast<LPARAM>(&found));
  return found;
}

void PressCancel(HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); }
void CloseBox(HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

// A window with a text box that holds the focus: the program's document.
struct Host {
  virtual ~Host() {}
  virtual WWindow* Top() = 0;
  WTextBox text;
};

// An MDI editor: a frame, one document window, a text box in it.
struct MDIHost : Host {
  WMDIParent frame;
  std::unique_ptr<WMDIChild> child;
  MDIHost() {
    EXPECT_TRUE(frame.Create(nullptr, Rect(40, 40, 600, 450), "Editor"));
    child.reset(new WMDIChild(&frame, nullptr));
    EXPECT_TRUE(
        child->Create(&frame, Rect(0, 0, 400, 300), "Doc 1", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0));
    EXPECT_TRUE(text.Create(child.get(), Rect(10, 10, 200, 24), ""));
  }
  ~MDIHost() {
    text.Destroy();
    child.reset();
  }
  WWindow* Top() override { return &frame; }
};

struct FormHost : Host {
  WForm form;
  FormHost() {
    EXPECT_TRUE(form.Create(nullptr, Rect(60, 60, 400, 300), "Form"));
    EXPECT_TRUE(text.Create(&form, Rect(10, 10, 200, 24), ""));
  }
  ~FormHost() { text.Destroy(); }
  WWindow* Top() override { return &form; }
};

struct Case {
  const char* name;
  bool printer;
  void (*cancel)(HWND dialog);
  // Runs the modal UI owned by the window; answers whether it ended as cancelled.
  bool (*run)(WWindow* owner);
};

const Case kCases[] = {
    {"Colour", false, PressCancel,
     [](WWindow* owner) { return !WColorDialog().Prompt(owner, "Colour"); }},
    {"Font", false, PressCancel,
     [](WWindow* owner) {
       WFontDialog dialog;
       return !dialog.Prompt(owner, "Font", WFont());
     }},
    {"Open", false, PressCancel,
     [](WWindow* owner) { return !WFileDialog().PromptForOpen(owner, "", "Open", nullptr); }},
    {"ExplorerSave", false, PressCancel,
     [](WWindow* owner) {
       WFileDialog dialog;
       dialog.ChangeStyle(OFN_EXPLORER, true);
       return !dialog.PromptForSave(owner, "", "Save", nullptr);
     }},
    {"Print", true, PressCancel,
     [](WWindow* owner) { return !WPrintDialog().Prompt(owner, "Print"); }},
    {"PageSetup", true, PressCancel,
     [](WWindow* owner) { return !WPageSetupDialog().Prompt(owner, "Page"); }},
    {"MessageBox", false, PressCancel,
     [](WWindow* owner) {
       return WMessageBox::DoMessage(owner, MB_OKCANCEL, "Save the changes?", "Editor") ==
              WMBRCancel;
     }},
    {"ModalDialog", false, CloseBox,
     [](WWindow* owner) {
       WDialog dialog;
       WBool shown = dialog.MakeWindow(
           owner, 0, nullptr, nullptr, Rect(10, 10, 150, 80),
           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, 0, nullptr);
       return shown && dialog.GetReturnValue() == 0;
     }},
};

// Names the case in the test's name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ModalFocusSerial : public ::testing::TestWithParam<Case> {};

TEST_P(ModalFocusSerial, ComesBackToTheTextBoxOfTheDocument) {
  const Case& c = GetParam();
  if (c.printer) DLGTEST_NEED_PRINTER();
  vxtest::ExpectDialogs expect(20000);
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "text box in an MDI child" : "text box on a form");
    std::unique_ptr<Host> host;
    if (kind == 0)
      host.reset(new MDIHost);
    else
      host.reset(new FormHost);
    HWND top = host->Top()->GetHandle(), text = host->text.GetHandle();
    ASSERT_TRUE(top && text);
    SetForegroundWindow(top);
    SetFocus(text);
    ASSERT_TRUE(vxtest::PumpUntil([&] {
      return GetForegroundWindow() == top && GetActiveWindow() == top && GetFocus() == text;
    }));

    // Cancelled once from a timer inside whatever modal loop runs.
    int cancelled = 0;
    TimerDriver driver(
        [&] {
          HWND dialog = RunningDialog();
          if (!dialog) return false;
          c.cancel(dialog);
          ++cancelled;
          return true;
        },
        [] {
          HWND dialog = RunningDialog();
          if (dialog) PostMessageA(dialog, WM_CLOSE, 0, 0);
          return dialog != nullptr;
        });
    EXPECT_TRUE(c.run(host->Top()));
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(driver.expired);

    // As the next key finds it, and once the messages the end of the dialog left are handled.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "on return" : "after pumping");
      if (pass == 1) {
        MSG msg;
        for (int n = 0; n < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
          TranslateMessage(&msg);
          DispatchMessageA(&msg);
        }
      }
      EXPECT_EQ(GetFocus(), text);
      EXPECT_EQ(GetActiveWindow(), top);
      EXPECT_EQ(GetForegroundWindow(), top);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ModalFocusSerial, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
