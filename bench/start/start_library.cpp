// The library client of the start-up benchmark: a program that uses only windows, graphics and
// controls, started through its application object: one form with a button. Its posted click
// signals the launcher's event (argv[1]) from the button's click handler, and quits; exit code 0
// when that click was handled.
#include <vexmol/wapplication.hpp>
#include <vexmol/wbutton.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wthread.hpp>

namespace {

HANDLE g_event = nullptr;

class StartApp : public WExeApplication {
 public:
  StartApp() { SetEventHandler(RunEvent, this, W_EVENT_HANDLER(&StartApp::OnRun)); }

  WBool OnRun(WObject*, WEventData*) {
    exitCode = 1;
    WForm form;
    if (!form.Create(nullptr, WRect(RECT{100, 100, 420, 300}), "Start-up")) return true;
    WCommandButton button;
    if (!button.Create(&form, WRect(RECT{110, 70, 210, 100}), "Close")) return true;
    button.SetEventHandler(ClickEvent, this, W_EVENT_HANDLER(&StartApp::OnClick));
    ::PostMessageA(form.GetHandle(), WM_COMMAND,
                   MAKEWPARAM(::GetDlgCtrlID(button.GetHandle()), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button.GetHandle()));
    WMessage last;
    WCurrentThread::ProcessMessages(&last);
    exitCode = static_cast<WLong>(last.wParam);
    return true;
  }

  WBool OnClick(WObject*, WEventData*) {
    Quit(::SetEvent(g_event) ? 0 : 1);
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !(g_event = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]))) return 2;
  StartApp app;
  return app.EntryPoint(reinterpret_cast<UINT_PTR>(GetModuleHandleA(nullptr)), 0, GetCommandLineA(),
                        SW_SHOWNORMAL);
}
