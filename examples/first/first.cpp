// A first vexmol program: a form with a button whose click ends the program; closing the form
// ends it too.
#include <vexmol/wapplication.hpp>
#include <vexmol/wbutton.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wthread.hpp>

class FirstApp : public WExeApplication {
 public:
  FirstApp() { SetEventHandler(RunEvent, this, W_EVENT_HANDLER(&FirstApp::OnRun)); }

  // EntryPoint raises StartEvent, then RunEvent, then EndEvent. The RunEvent handler makes
  // the windows and runs the message loop; Quit(code) ends the loop.
  WBool OnRun(WObject*, WEventData*) {
    WForm form;
    form.Create(nullptr, WRect(RECT{100, 100, 420, 300}), "First vexmol program");
    form.SetEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&FirstApp::OnDestroy));
    WCommandButton button;
    button.Create(&form, WRect(RECT{110, 70, 210, 100}), "Close");
    button.SetEventHandler(ClickEvent, this, W_EVENT_HANDLER(&FirstApp::OnClick));
    WMessage last;
    WCurrentThread::ProcessMessages(&last);
    exitCode = static_cast<WLong>(last.wParam);  // the code given to Quit
    return true;
  }

  WBool OnClick(WObject*, WEventData*) {
    Quit(3);
    return true;
  }

  // The main form's window is gone (its close box was clicked): the program ends with it.
  // False lets the library's own handlers of the event run too.
  WBool OnDestroy(WObject*, WEventData*) {
    Quit(0);
    return false;
  }
};

int main() {
  FirstApp app;
  return app.EntryPoint(reinterpret_cast<UINT_PTR>(GetModuleHandleA(nullptr)), 0, GetCommandLineA(),
                        SW_SHOWNORMAL);
}
