// The thread's OLE message filter: retries of rejected calls, and the busy and not-responding
// dialogs. The system's busy dialog cannot be answered on demand, so these tests run in a child
// process that loads the tests' stand-in oledlg.dll (override oledlg=native for that program
// only).
#include <oledlg.h>

#include <string>
#include <vexmol/wform.hpp>

#include "oledlg_standin.hpp"
#include "oletest.hpp"

namespace {

// Set by the parent test around the child's run. OleStandinChild::SetUp skips its test when the
// variable is absent, so an ordinary run of this program reports those tests as skipped.
const char* const standinVariable = "VEXMOL_OLE_STANDIN";

struct StandIn {
  StandIn() {
    // The folder is joined as it stands, so SelfFolder() has to end with a backslash.
    std::string path = vxtest::SelfFolder() + "ole-standin\\oledlg.dll";
    module = LoadLibraryA(path.c_str());
    if (!module) return;
    script = reinterpret_cast<VxStandinBusyScriptFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "VxStandinBusyScript")));
    calls = reinterpret_cast<VxStandinBusyCallsFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "VxStandinBusyCalls")));
    last = reinterpret_cast<VxStandinBusyLastFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "VxStandinBusyLast")));
  }
  // The library finds the stand-in by its module name.
  bool Ready() const {
    // Comparing handles proves that a lookup by the bare name finds this copy. Had another
    // oledlg.dll been found under that name, the dialogs would go there and the script would have
    // no effect.
    return module && script && calls && last && GetModuleHandleA("oledlg.dll") == module;
  }
  VxBusyRecord Last() const {
    VxBusyRecord r = {};
    last(&r);
    return r;
  }
  HMODULE module = nullptr;
  VxStandinBusyScriptFn script = nullptr;
  VxStandinBusyCallsFn calls = nullptr;
  VxStandinBusyLastFn last = nullptr;
};

// Each test gets a fresh fixture, and StandIn is a member, so the load is tried even for a test
// that is then skipped. GoogleTest runs TearDown after a skip or a failed SetUp too, which is why
// the pointers start as null and TearDown has to cope with that.
class OleStandinChild : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no buffer the call returns the size needed, terminator included: 2 for the value "1",
    // and 0 when the variable does not exist.
    if (!GetEnvironmentVariableA(standinVariable, nullptr, 0))
      GTEST_SKIP() << "runs in the child of OleMessageFilter.DialogsThroughTheStandIn";
    ASSERT_TRUE(standin.Ready()) << "the stand-in oledlg.dll was not loaded";
    ole = new oletest::OleScope();
    ASSERT_TRUE(ole->ok);
    app = WOleApplicationObject::GetOleApplicationObject();
    ASSERT_NE(app, nullptr);
    filter = app->GetMessageFilter();
    ASSERT_NE(filter, nullptr);
    // Never shown. It belongs to the test's thread, so messages posted to it wait in the queue
    // that the filter inspects.
    window =
        CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    if (window) DestroyWindow(window);
    MSG msg;
    // Leftover messages are removed without being dispatched. A click or key still queued would
    // count as waiting input in the next test, which begins by expecting none.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    delete ole;
  }
  StandIn standin;
  oletest::OleScope* ole = nullptr;
  WOleApplicationObject* app = nullptr;
  WIMessageFilter* filter = nullptr;
  HWND window = nullptr;
};

WIMessageFilter* filterDuringDialog = nullptr;
DWORD nestedAnswer = 0;

void WINAPI PendingAgainDuringTheDialog() {
  nestedAnswer = filterDuringDialog->MessagePending(nullptr, 60000, PENDINGTYPE_TOPLEVEL);
}

}  // namespace

TEST(OleMessageFilter, DialogsThroughTheStandIn) {
  // A copy of this program under its own name, with Wine's per-program override oledlg=native
  // for that name only; it loads the stand-in and runs the tests that need it.
  const char* const key = "Software\\Wine\\AppDefaults\\test-ole-standin.exe\\DllOverrides";
  // The override has to be in the registry before the child starts, because Wine consults it when
  // the child loads oledlg.
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  // 7 bytes: the six letters of "native" and the terminating zero, which REG_SZ data has to
  // include.
  RegSetValueExA(h, "oledlg", 0, REG_SZ, reinterpret_cast<const BYTE*>("native"), 7);
  RegCloseKey(h);
  // Without the variable the child would skip its tests, and a run of skipped tests also exits
  // with 0, so this test would pass with nothing checked.
  SetEnvironmentVariableA(standinVariable, "1");
  DWORD code = vxtest::RunProgram(
      "\"" + vxtest::SelfFolder() + "test-ole-standin.exe\" --gtest_filter=OleStandinChild*.*",
      60000);
  SetEnvironmentVariableA(standinVariable, nullptr);
  // Removes the program's key together with DllOverrides below it. This comes before the result is
  // checked, so the override goes whether or not the child's tests passed.
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\test-ole-standin.exe");
  EXPECT_EQ(code, 0u) << "the child's tests failed (their output is above)";
}

// Walks RetryRejectedCall through its outcomes. COM reads the answer as follows: -1 cancels the
// call, 0 to 99 retries at once, and 100 or more waits that many milliseconds first. The rows at
// 5000 and 6000 fix the boundary: an elapsed time equal to the time-out still gives 500, and a
// greater one brings the dialog.
TEST_F(OleStandinChild, RejectedCallsAreRetriedCancelledOrAskedAbout) {
  ASSERT_TRUE(app->SetApplicationTitle(WString("Busy test")));
  const DWORD cancel = static_cast<DWORD>(-1);
  struct {
    const char* what;
    DWORD rejectType;
    DWORD elapsed;
    bool busyDialog;
    // In the rows that expect no dialog, this answer would lead to a different result from the
    // expected one. For example, OLEUI_BZ_RETRYSELECTED would give 0 where the rejected call
    // expects cancel.
    UINT dialogAnswer;
    DWORD expected;
    LONG dialogs;
  } cases[] = {
      {"rejected is cancelled at once", SERVERCALL_REJECTED, 10000, true, OLEUI_BZ_RETRYSELECTED,
       cancel, 0},
      {"busy within the time-out: retry in 500 ms", SERVERCALL_RETRYLATER, 0, true, OLEUI_CANCEL,
       500, 0},
      {"busy at the time-out itself", SERVERCALL_RETRYLATER, 5000, true, OLEUI_CANCEL, 500, 0},
      {"busy dialog switched off", SERVERCALL_RETRYLATER, 6000, false, OLEUI_BZ_RETRYSELECTED,
       cancel, 0},
      {"switch to: retry after the time-out", SERVERCALL_RETRYLATER, 6000, true,
       OLEUI_BZ_SWITCHTOSELECTED, 5000, 1},
      {"retry", SERVERCALL_RETRYLATER, 6000, true, OLEUI_BZ_RETRYSELECTED, 0, 1},
      {"call unblocked", SERVERCALL_RETRYLATER, 6000, true, OLEUI_BZ_CALLUNBLOCKED, 0, 1},
      {"cancel", SERVERCALL_RETRYLATER, 6000, true, OLEUI_CANCEL, cancel, 1},
      {"dialog failed", SERVERCALL_RETRYLATER, 6000, true, OLEUI_ERR_STANDARDMIN, cancel, 1},
  };
  for (const auto& c : cases) {
    app->SetUseServerBusyDialog(c.busyDialog);
    // Scripting also starts the count of dialogs afresh: consecutive rows each expect 1, not a
    // running total.
    standin.script(c.dialogAnswer, nullptr);
    EXPECT_EQ(filter->RetryRejectedCall(reinterpret_cast<HTASK>(0x44), c.elapsed, c.rejectType),
              c.expected)
        << c.what;
    EXPECT_EQ(standin.calls(), c.dialogs) << c.what;
    if (c.dialogs) {
      VxBusyRecord r = standin.Last();
      // The size of OLEUIBUSY in a 32-bit program: eleven fields of four bytes each.
      EXPECT_EQ(r.size, 44u);
      EXPECT_EQ(r.flags, 0u);
      EXPECT_STREQ(r.caption, "Busy test");
      EXPECT_EQ(r.task, reinterpret_cast<HTASK>(0x44));
      EXPECT_EQ(r.owner, nullptr) << "without an application window the dialog has no owner";
      EXPECT_FALSE(r.hasDialogField);
    }
  }
  // With an application window it owns the dialog; an empty title gives no caption.
  WForm form;
  ASSERT_TRUE(form.Create(nullptr, WRect(), "owner", WS_OVERLAPPEDWINDOW, 0, nullptr));
  ASSERT_TRUE(app->SetApplicationWindow(&form));
  ASSERT_TRUE(app->SetApplicationTitle(WString("")));
  app->SetUseServerBusyDialog(true);
  standin.script(OLEUI_CANCEL, nullptr);
  // The answer is not looked at here; the owner and caption in the record are what matter.
  filter->RetryRejectedCall(nullptr, 6000, SERVERCALL_RETRYLATER);
  VxBusyRecord r = standin.Last();
  // Either owner is accepted, since the active window of this thread may be the form itself or
  // another window.
  HWND active = GetActiveWindow();
  EXPECT_TRUE(r.owner == form.GetHandle() || (active && r.owner == active));
  EXPECT_FALSE(r.hasCaption);
  // The form is a local that is destroyed on return, so the application object has to let go of
  // its address first.
  app->SetApplicationWindow(nullptr);
}

TEST_F(OleStandinChild, InputWhileACallHangsShowsTheNotRespondingDialogOnce) {
  standin.script(OLEUI_CANCEL, nullptr);
  // No input waiting, or not long enough: default processing.
  EXPECT_EQ(filter->MessagePending(nullptr, 60000, PENDINGTYPE_TOPLEVEL),
            static_cast<DWORD>(PENDINGMSG_WAITDEFPROCESS));
  // The two conditions are tried one at a time: the call above had waited long enough but had no
  // input, and the call below has input but only 4000 ms.
  PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(filter->MessagePending(nullptr, 4000, PENDINGTYPE_TOPLEVEL),
            static_cast<DWORD>(PENDINGMSG_WAITDEFPROCESS));
  EXPECT_EQ(standin.calls(), 0);

  // Past the time-out with a click waiting: the dialog, once, and a waiting WM_CLOSE is gone.
  PostMessageA(window, WM_CLOSE, 0, 0);
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  filterDuringDialog = filter;
  nestedAnswer = 0;
  standin.script(OLEUI_CANCEL, PendingAgainDuringTheDialog);
  EXPECT_EQ(filter->MessagePending(nullptr, 6000, PENDINGTYPE_TOPLEVEL),
            static_cast<DWORD>(PENDINGMSG_WAITNOPROCESS));
  EXPECT_EQ(standin.calls(), 1);
  // nestedAnswer started at 0, which is PENDINGMSG_CANCELCALL, so this also shows that the
  // callback really ran.
  EXPECT_EQ(nestedAnswer, static_cast<DWORD>(PENDINGMSG_WAITDEFPROCESS));
  VxBusyRecord r = standin.Last();
  EXPECT_EQ(r.flags, static_cast<DWORD>(BZ_NOTRESPONDINGDIALOG));
  EXPECT_TRUE(r.hasDialogField);
  // Recorded while the dialog was up: the WM_CLOSE posted above had to be taken out of the queue
  // before the dialog opened.
  EXPECT_FALSE(r.closePending);
  EXPECT_EQ(app->GetBusyDialogHandle(), nullptr);
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE))
      << "the input itself stays for the application";

  // Switched off: no dialog.
  app->SetUseNotRespondingDialog(false);
  // The count starts again at 0. The click is still queued and 6000 ms is past the time-out, so
  // the switch alone accounts for the missing dialog.
  standin.script(OLEUI_CANCEL, nullptr);
  EXPECT_EQ(filter->MessagePending(nullptr, 6000, PENDINGTYPE_TOPLEVEL),
            static_cast<DWORD>(PENDINGMSG_WAITDEFPROCESS));
  EXPECT_EQ(standin.calls(), 0);
}

TEST_F(OleStandinChild, FilterAnswersIncomingCallsAndItsInterfaces) {
  EXPECT_EQ(filter->HandleInComingCall(CALLTYPE_TOPLEVEL, nullptr, 0, nullptr),
            static_cast<DWORD>(SERVERCALL_ISHANDLED));
  // Starts as a non-null value, so the null found afterwards must have been written by the failing
  // QueryInterface.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(filter->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(filter->QueryInterface(IID_IMessageFilter, &out), S_OK);
  EXPECT_EQ(out, static_cast<IMessageFilter*>(filter));
  filter->Release();
}

namespace {

// The server side of a hanging call: an apartment of its own whose filter, before it lets the
// call in, keeps putting clicks into the client's queue until the client's not-responding
// dialog has been shown (ten seconds at most).
struct HangingApartment : public IMessageFilter {
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMessageFilter)) {
      *out = static_cast<IMessageFilter*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed numbers instead of a count: the object lives on the test's stack, and the test waits for
  // the server thread before it returns.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP_(DWORD) HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override {
    DWORD start = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    while (dialogs() == 0 && GetTickCount() - start < 10000) {
      PostMessageA(clientWindow, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 30, QS_ALLINPUT);  // a pause between clicks
    }
    return SERVERCALL_ISHANDLED;
  }
  STDMETHODIMP_(DWORD) RetryRejectedCall(HTASK, DWORD, DWORD) override { return DWORD(-1); }
  STDMETHODIMP_(DWORD) MessagePending(HTASK, DWORD, DWORD) override {
    return PENDINGMSG_WAITDEFPROCESS;
  }

  // The test fills in dialogs, server, clientWindow and ready before it starts the thread. The
  // thread hands back marshalled, and CreateThread writes the thread id.
  VxStandinBusyCallsFn dialogs = nullptr;
  oletest::CalcServer* server = nullptr;
  HWND clientWindow = nullptr;
  IStream* marshalled = nullptr;
  HANDLE ready = nullptr;
  DWORD thread = 0;
};

DWORD WINAPI HangingServerThread(LPVOID p) {
  HangingApartment* a = static_cast<HangingApartment*>(p);
  OleInitialize(nullptr);
  // Registered before the object is marshalled, so the filter is in place when the first call can
  // arrive.
  CoRegisterMessageFilter(a, nullptr);
  IDispatch* object = a->server->Create();
  if (object) {
    // The stream holds its own reference, so the local one can go. If the object could not be
    // made, marshalled stays null and the test stops there.
    CoMarshalInterThreadInterfaceInStream(IID_IDispatch, object, &a->marshalled);
    object->Release();
  }
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists
  // Signalled last: by now the stream pointer is written, and the queue that PostThreadMessageA
  // needs later exists.
  SetEvent(a->ready);
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  CoRegisterMessageFilter(nullptr, nullptr);
  OleUninitialize();
  return 0;
}

}  // namespace

TEST_F(OleStandinChild, ClicksDuringAHangingCallShowTheNotRespondingDialogForReal) {
  oletest::CalcServer server;
  ASSERT_TRUE(server.Ready());
  app->SetNotRespondingTimeout(100);
  standin.script(OLEUI_CANCEL, nullptr);
  HangingApartment apartment;
  apartment.dialogs = standin.calls;
  apartment.server = &server;
  apartment.clientWindow = window;
  apartment.ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, HangingServerThread, &apartment, 0, &apartment.thread);
  ASSERT_EQ(WaitForSingleObject(apartment.ready, 20000), WAIT_OBJECT_0);
  ASSERT_NE(apartment.marshalled, nullptr);
  IDispatch* proxy = nullptr;
  ASSERT_EQ(CoGetInterfaceAndReleaseStream(apartment.marshalled, IID_IDispatch,
                                           reinterpret_cast<void**>(&proxy)),
            S_OK);
  {
    // The helper goes out of scope before WM_QUIT is posted, while the server's apartment is still
    // dispatching.
    WOleDispatchHelper calc(static_cast<const _wWPIDispatch*>(proxy), true, false);
    WVarType types[2] = {VT_I4, VT_I4};
    long sum = 0;
    // OLE's wait for the call passes the arriving clicks to the thread's filter, which shows
    // the not-responding dialog once the call has waited past the time-out.
    EXPECT_TRUE(calc.Method(VXCALC_ADD, 2, types, VT_I4, &sum, 20L, 22L));
    // The sum arrives although the dialog was answered with OLEUI_CANCEL: the call kept waiting
    // and completed.
    EXPECT_EQ(sum, 42);
    EXPECT_EQ(standin.calls(), 1);
    EXPECT_EQ(standin.Last().flags, static_cast<DWORD>(BZ_NOTRESPONDINGDIALOG));
  }
  PostThreadMessageA(apartment.thread, WM_QUIT, 0, 0);
  // The thread uses apartment and server, both locals here, so it has to end before they are
  // destroyed.
  EXPECT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
  CloseHandle(thread);
  CloseHandle(apartment.ready);
}
