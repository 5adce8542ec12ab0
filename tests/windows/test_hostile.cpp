// Messages any program on the desktop can post to the library's windows, with an lParam that
// means nothing in this process: the program goes on. A second test program posts them.
// Wine refuses to post the owner-draw messages and the device-change codes from 0x8000 on
// (ERROR_MESSAGE_SYNC_ONLY), so of those only what it lets through arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <vexmol/wanimate.hpp>
#include <vexmol/wbutton.hpp>
#include <vexmol/wcheckbox.hpp>
#include <vexmol/wcolhead.hpp>
#include <vexmol/wcombobox.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/whotkey.hpp>
#include <vexmol/wlabel.hpp>
#include <vexmol/wlistbox.hpp>
#include <vexmol/wlistview.hpp>
#include <vexmol/wmedia.hpp>
#include <vexmol/wpicture.hpp>
#include <vexmol/wprogress.hpp>
#include <vexmol/wrichtext.hpp>
#include <vexmol/wscrollbar.hpp>
#include <vexmol/wslider.hpp>
#include <vexmol/wsplitbar.hpp>
#include <vexmol/wstatusbar.hpp>
#include <vexmol/wtabctrl.hpp>
#include <vexmol/wtextbox.hpp>
#include <vexmol/wthread.hpp>
#include <vexmol/wtoolbar.hpp>
#include <vexmol/wtooltip.hpp>
#include <vexmol/wtreeview.hpp>
#include <vexmol/wupdown.hpp>
#include <vexmol/wwell.hpp>

#include <commctrl.h>

#include "apptest.hpp"
#include "test_dialog_support.hpp"
#include "test_window_support.hpp"

using wintest::Rect;

namespace {

// Addresses a sender can pass: small numbers, this image (readable here too), the shared
// user page, kernel space and the top of the address space.
const DWORD kParameters[] = {1,          4,          0x10,       0x1000,     0x00400000, 0x00400040,
                             0x12345678, 0x7FFE0000, 0x80000000, 0xDEADBEEF, 0xFFFFFFF0};

struct Family {
  const char* name;
  std::vector<UINT> messages;
  std::vector<WPARAM> wParams;
  bool dialogOnly;
};

const std::vector<Family>& Families() {
  static const std::vector<Family> families = {
      {"device change",
       {WM_DEVICECHANGE},
       {0x0000, 0x0001, 0x0007, 0x0017, 0x0018, 0x0019, 0x001B, 0x0020,
        0x0022, 0x0047, 0x8000, 0x8001, 0x8002, 0x8003, 0x8004, 0x8005,
        0x8041, 0x8042, 0x8043, 0x8044, 0x8045, 0x8046, 0x8100, 0xFFFF},
       false},
      {"notification", {WM_NOTIFY}, {0, 101, 0xFFFF}, false},
      {"dialog initialisation", {WM_INITDIALOG}, {0, 101}, true},
  };
  return families;
}

const char* Argument(const char* name) {
  const char* at = strstr(GetCommandLineA(), name);
  return at ? at + strlen(name) : nullptr;
}

// The windows of a "--windows=" list: handles in hexadecimal, separated by commas.
std::vector<HWND> WindowList(const char* windows) {
  std::vector<HWND> list;
  for (char* end = nullptr;; windows = end) {
    unsigned long h = strtoul(windows, &end, 16);
    if (end == windows) break;
    list.push_back(reinterpret_cast<HWND>(h));
    if (*end == ',') ++end;
  }
  return list;
}

std::string WindowListArgument(const std::vector<HWND>& windows) {
  std::string argument = " --windows=";
  char number[16];
  for (HWND window : windows) {
    snprintf(number, sizeof(number), "%lx,", reinterpret_cast<unsigned long>(window));
    argument += number;
  }
  return argument;
}

// Starts a child entry of this program without waiting for it; its process handle goes to pi.
bool StartChild(const char* name, const std::string& arguments, PROCESS_INFORMATION* pi) {
  std::string line = "\"" + vxtest::SelfPath() + "\" --vx-child=" + name + arguments;
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi))
    return false;
  CloseHandle(pi->hThread);
  return true;
}

}  // namespace

// The other program: posts every message of its family to the windows it is given.
VXTEST_CHILD(hostile_poster) {
  const char* family = Argument("--family=");
  const char* windows = Argument("--windows=");
  if (!family || !windows) return 90;
  const Family& f = Families()[strtoul(family, nullptr, 10)];
  std::vector<HWND> targets = WindowList(windows);
  if (f.dialogOnly) targets.resize(1);  // the dialog comes first
  int posted = 0, failed = 0;
  for (HWND target : targets)
    for (UINT message : f.messages)
      for (WPARAM wParam : f.wParams)
        for (DWORD lParam : kParameters) {
          if (PostMessageA(target, message, wParam, static_cast<LPARAM>(lParam)))
            ++posted;
          else if (GetLastError() != ERROR_MESSAGE_SYNC_ONLY)
            ++failed;
        }
  return posted > 0 && failed == 0 ? 0 : 91;
}

// The program under attack: a dialog, a form and a window of the library, served by the
// library's message loop until every posted message has been dispatched.
VXTEST_CHILD(hostile_target) {
  const char* family = Argument("--family=");
  if (!family) return 80;
  vxtest::ExpectDialogs expect(120000);
  WModelessDialog dialog;
  if (!dialog.LoadWindow(nullptr, "VXTEST_DIALOG", nullptr)) return 81;
  WForm form;
  if (!form.Create(nullptr, Rect(20, 20, 200, 150), "Target form")) return 82;
  WWindow window;
  if (!window.Create(nullptr, Rect(40, 40, 200, 150), "Target window")) return 83;

  PROCESS_INFORMATION pi = {};
  std::string arguments =
      " --family=" + std::to_string(strtoul(family, nullptr, 10)) +
      WindowListArgument({dialog.GetHandle(), form.GetHandle(), window.GetHandle()});
  if (!StartChild("hostile_poster", arguments, &pi)) return 84;
  bool ended = dlgtest::LibraryPumpUntil(
      [&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 50000);
  DWORD posterCode = 0xFFFF;
  GetExitCodeProcess(pi.hProcess, &posterCode);
  CloseHandle(pi.hProcess);
  if (!ended) return 85;
  if (posterCode != 0) return 86;

  // Everything the poster queued comes before this message.
  apptest::RawWindow marker;
  bool reached = false;
  marker.react = [&](UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message == WM_APP + 7) reached = true;
    return false;
  };
  PostMessageA(marker.Handle(), WM_APP + 7, 0, 0);
  if (!dlgtest::LibraryPumpUntil([&] { return reached; }, 30000)) return 87;
  // The library's windows still work.
  if (!IsWindow(dialog.GetHandle()) || !IsWindow(form.GetHandle())) return 88;
  return 0;
}

TEST(HostileMessages, PostedMessagesWithForeignParametersLeaveTheProgramRunning) {
  for (size_t i = 0; i < Families().size(); ++i) {
    std::string args = "--family=" + std::to_string(i);
    EXPECT_EQ(vxtest::RunChild("hostile_target", 90000, args.c_str()), 0u) << Families()[i].name;
  }
}

// ---- notifications and owner-draw messages posted to every control kind ---------------------

namespace {

// What a target answers when all went well (a process that Wine ends itself answers 0).
const DWORD kTargetOk = 100;

// Every control kind of the library on one form, made by its own Create.
struct ControlKind {
  const char* name;
  std::function<WWindow*(WForm&)> make;
};

template <class T>
std::function<WWindow*(WForm&)> Made(std::function<WBool(T&, WForm&)> create) {
  return [create](WForm& form) -> WWindow* {
    T* control = new T;
    if (create(*control, form)) return control;
    delete control;
    return nullptr;
  };
}

template <class T>
std::function<WWindow*(WForm&)> Plain(WLong x, WLong y, WLong width, WLong height) {
  return Made<T>([=](T& c, WForm& form) { return c.Create(&form, Rect(x, y, width, height), ""); });
}

const std::vector<ControlKind>& ControlKinds() {
  static const std::vector<ControlKind> kinds = {
      {"command button", Plain<WCommandButton>(5, 5, 60, 20)},
      {"check box", Plain<WCheckBox>(70, 5, 60, 20)},
      {"option button", Plain<WOptionButton>(135, 5, 60, 20)},
      {"picture button", Plain<WPictureButton>(200, 5, 60, 20)},
      {"label", Plain<WLabel>(265, 5, 60, 20)},
      {"frame", Plain<WFrame>(330, 5, 60, 20)},
      {"picture box", Plain<WPictureBox>(395, 5, 60, 20)},
      {"group box", Plain<WGroupBox>(460, 5, 60, 40)},
      {"text box", Plain<WTextBox>(5, 50, 80, 20)},
      {"rich text box", Plain<WRichTextBox>(90, 50, 80, 40)},
      {"list box", Plain<WListBox>(175, 50, 80, 60)},
      {"combo box", Plain<WComboBox>(260, 50, 80, 100)},
      {"list view", Plain<WListView>(345, 50, 100, 60)},
      {"tree view", Plain<WTreeView>(450, 50, 80, 60)},
      {"column heading", Plain<WColumnHeading>(5, 120, 200, 20)},
      {"tab control", Plain<WTabControl>(210, 120, 120, 60)},
      {"scroll bar", Plain<WHScrollBar>(335, 120, 100, 16)},
      {"slider", Plain<WSlider>(440, 120, 100, 24)},
      {"up-down", Plain<WUpDown>(5, 190, 20, 24)},
      {"progress bar", Plain<WProgressBar>(30, 190, 100, 16)},
      {"status bar",
       Made<WStatusBar>([](WStatusBar& c, WForm& form) { return c.Create(&form, ""); })},
      {"toolbar", Made<WToolbar>([](WToolbar& c, WForm& form) {
         return c.Create(&form, Rect(135, 190, 200, 28), nullptr,
                         WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER,
                         0);
       })},
      {"hot key", Plain<WHotKey>(340, 190, 80, 20)},
      {"animation", Plain<WAnimation>(425, 190, 64, 48)},
      {"media player", Made<WMediaPlayer>([](WMediaPlayer& c, WForm& form) {
         return c.Create(&form, Rect(5, 250, 160, 60), "", 0x50001ff1 | 0x4000, 0);
       })},
      {"split bar", Plain<WVSplitBar>(170, 250, 6, 60)},
      {"well",
       [](WForm& form) -> WWindow* {
         WWell* well = new WWell(3, 2);
         if (well->Create(&form, Rect(180, 250, 60, 40), "")) return well;
         delete well;
         return nullptr;
       }},
      {"tooltip", Made<WToolTip>([](WToolTip& c, WForm& form) { return c.Create(&form); })},
  };
  return kinds;
}

// Where the program sits while the posted messages arrive: the library's loop or a raw
// GetMessage loop of the program's own, directly or inside a system modal loop that a handler
// started from there.
enum Loop { kLibraryLoop, kRawLoop };
enum Modal { kNoModal, kMessageBox, kModalDialog, kPopupMenu };
struct Place {
  const char* name;
  Loop loop;
  Modal modal;
};
const Place kPlaces[] = {
    {"the library's loop", kLibraryLoop, kNoModal},
    {"a raw GetMessage loop", kRawLoop, kNoModal},
    {"a message box inside the library's loop", kLibraryLoop, kMessageBox},
    {"a modal dialog inside the library's loop", kLibraryLoop, kModalDialog},
    {"a popup menu inside the library's loop", kLibraryLoop, kPopupMenu},
    {"a message box inside a raw loop", kRawLoop, kMessageBox},
    {"a modal dialog inside a raw loop", kRawLoop, kModalDialog},
    {"a popup menu inside a raw loop", kRawLoop, kPopupMenu},
};
const UINT kRecordMessages[] = {WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM,
                                WM_DELETEITEM};

// Counts the notifications with a posted lParam that reach the library's handlers, and those the
// program sends itself; lets the default handlers run on.
class Counter : public WObject {
 public:
  WBool Seen(WObject*, WEventData* data) {
    const WMessage& message = static_cast<WMessageEventData*>(data)->message;
    bool foreign = false;
    for (DWORD lParam : kParameters) foreign = foreign || message.lParam == lParam;
    ++(foreign ? posted : own);
    return false;
  }
  LONG posted = 0;
  LONG own = 0;
};

BOOL CALLBACK AddWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// The window and every window inside it.
void AddTree(HWND window, std::vector<HWND>& list) {
  if (!window) return;
  list.push_back(window);
  EnumChildWindows(window, AddWindow, reinterpret_cast<LPARAM>(&list));
}

BOOL CALLBACK FindMessageBox(HWND window, LPARAM found) {
  char name[16] = "";
  GetClassNameA(window, name, sizeof(name));
  if (strcmp(name, "#32770") == 0 && IsWindowVisible(window) && !WWindow::FindWindowA(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// The other program: posts the record-carrying messages, with lParams that mean nothing in the
// target, to every window it is given. Wine refuses to post the owner-draw ones
// (ERROR_MESSAGE_SYNC_ONLY); every WM_NOTIFY must be posted.
VXTEST_CHILD(record_poster) {
  const char* windows = Argument("--windows=");
  if (!windows) return 90;
  std::vector<HWND> targets = WindowList(windows);
  const WPARAM wParams[] = {0, 101, 0xFFFF};
  int notifications = 0, failed = 0;
  for (HWND target : targets)
    for (UINT message : kRecordMessages)
      for (WPARAM wParam : wParams)
        for (DWORD lParam : kParameters) {
          if (PostMessageA(target, message, wParam, static_cast<LPARAM>(lParam)))
            notifications += message == WM_NOTIFY;
          else if (message == WM_NOTIFY || GetLastError() != ERROR_MESSAGE_SYNC_ONLY)
            ++failed;
        }
  return notifications > 0 && failed == 0 ? 0 : 91;
}

// The program under attack: a form with one control of each kind. From inside the place named,
// it starts the poster, waits for it to end and for a message posted after all of its messages,
// then leaves the place. No posted record may reach a handler of the library; a notification
// the program sends itself still does.
VXTEST_CHILD(record_target) {
  const char* placeArgument = Argument("--place=");
  if (!placeArgument) return 60;
  const Place& place = kPlaces[strtoul(placeArgument, nullptr, 10)];
  const bool early = Argument("--early") != nullptr;
  vxtest::ExpectDialogs expect(120000);
  WForm form;
  if (!form.Create(nullptr, Rect(20, 20, 560, 340), "Target form", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                   0))
    return 61;
  std::vector<std::unique_ptr<WWindow>> controls;
  for (const ControlKind& kind : ControlKinds()) {
    WWindow* made = kind.make(form);
    if (!made) {
      fprintf(stderr, "%s: not made\n", kind.name);
      return 62;
    }
    controls.emplace_back(made);
  }
  WDialog dialog(&form);
  Counter counter;
  std::vector<WWindow*> objects = {&form, &dialog};
  for (auto& c : controls) objects.push_back(c.get());
  for (WWindow* object : objects)
    object->SetEventHandler(NotifyEvent, &counter, W_EVENT_HANDLER(&Counter::Seen));

  PROCESS_INFORMATION pi = {};
  enum { kStart, kPosting, kMarked, kDone } phase = kStart;
  bool timedOut = false;
  DWORD posterCode = 0xFFFF;
  DWORD deadline = GetTickCount() + 60000;
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1, "Entry");
  apptest::RawWindow marker;

  auto leave = [&] {
    switch (place.modal) {
      case kNoModal:
        PostQuitMessage(0);
        break;
      case kMessageBox: {
        HWND box = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindMessageBox, reinterpret_cast<LPARAM>(&box));
        if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
        break;
      }
      case kModalDialog:
        dialog.Dismiss(IDOK);
        break;
      case kPopupMenu:
        EndMenu();
        break;
    }
  };
  auto startPoster = [&] {
    std::vector<HWND> targets;
    AddTree(form.GetHandle(), targets);
    for (auto& c : controls)
      if (!IsChild(form.GetHandle(), c->GetHandle())) AddTree(c->GetHandle(), targets);
    AddTree(dialog.GetHandle(), targets);
    return StartChild("record_poster", WindowListArgument(targets), &pi);
  };
  auto step = [&] {
    if (phase == kStart) {
      if (!startPoster()) {
        timedOut = true;
        phase = kDone;
        leave();
        return;
      }
      phase = kPosting;
    } else if (phase == kPosting && WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) {
      GetExitCodeProcess(pi.hProcess, &posterCode);
      PostMessageA(marker.Handle(), WM_APP + 7, 0, 0);
      phase = kMarked;
    }
    if (phase != kDone && static_cast<LONG>(GetTickCount() - deadline) > 0) {
      timedOut = true;
      phase = kDone;
      leave();
    }
  };
  auto sit = [&] {
    SetTimer(marker.Handle(), 1, 20, nullptr);
    switch (place.modal) {
      case kNoModal:
        break;
      case kMessageBox:
        MessageBoxA(form.GetHandle(), "Sitting here", "Hostile", MB_OK);
        break;
      case kModalDialog:
        dialog.LoadWindow(&form, "VXTEST_DIALOG", nullptr);
        break;
      case kPopupMenu:
        TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, form.GetHandle(), nullptr);
        break;
    }
    KillTimer(marker.Handle(), 1);
  };
  marker.react = [&](UINT message, WPARAM wParam, LPARAM, LRESULT*) {
    if (message == WM_TIMER && wParam == 1) step();
    if (message == WM_APP + 7 && phase == kMarked) {
      phase = kDone;
      leave();
    }
    if (message == WM_APP + 1) {
      sit();
      PostQuitMessage(0);
    }
    return false;
  };

  if (place.modal != kNoModal) PostMessageA(marker.Handle(), WM_APP + 1, 0, 0);
  if (early) {
    // Queued before the place is reached: they are the first messages its loop takes.
    if (!startPoster()) return 70;
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) return 71;
    GetExitCodeProcess(pi.hProcess, &posterCode);
    PostMessageA(marker.Handle(), WM_APP + 7, 0, 0);
    phase = kMarked;
  }
  if (place.modal == kNoModal) SetTimer(marker.Handle(), 1, 20, nullptr);
  if (place.loop == kLibraryLoop) {
    if (!WCurrentThread::ProcessMessages()) return 63;
  } else {
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  KillTimer(marker.Handle(), 1);
  DestroyMenu(menu);
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (timedOut) return 64;
  if (phase != kDone) return 65;
  if (posterCode != 0) return 66;
  if (counter.posted != 0) {
    fprintf(stderr, "%ld posted notifications reached a handler\n", counter.posted);
    return 67;
  }
  // The program's own notification, sent on its thread, is not taken for a posted one.
  NMHDR header = {controls[0]->GetHandle(), static_cast<UINT_PTR>(controls[0]->GetWindowID()),
                  static_cast<UINT>(NM_CLICK)};
  LONG own = counter.own;
  SendMessageA(form.GetHandle(), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  if (counter.own != own + 1) return 68;
  for (auto& c : controls)
    if (!IsWindow(c->GetHandle())) return 69;
  return kTargetOk;
}

// Each place twice: with the records posted while the program sits there, and queued before
// it gets there, so that they are the first messages its loop takes.
void RunPlaces(size_t first, size_t end) {
  for (size_t i = first; i < end; ++i)
    for (const char* when : {"", " --early"}) {
      std::string args = "--place=" + std::to_string(i) + when;
      EXPECT_EQ(vxtest::RunChild("record_target", 100000, args.c_str()), kTargetOk)
          << kPlaces[i].name << when;
    }
}

TEST(HostileMessages, PostedRecordsReachNoControlKindFromTheLibraryOrARawLoop) { RunPlaces(0, 2); }

TEST(HostileMessagesSerial, PostedRecordsReachNoControlKindFromInsideSystemModalLoops) {
  RunPlaces(2, sizeof(kPlaces) / sizeof(kPlaces[0]));
}

// ---- notifications the program posts to its own windows -----------------------------------

namespace {

const UINT kOwnCode = 0x1234;

// Where the program takes its own posted notifications.
enum OwnLoop { kOwnLibraryLoop, kOwnRawLoop, kOwnMessageBox };

// A library window with a child that names itself in the records, and the lParams of the
// notifications that reached the window's handlers, in order.
class OwnNotifications : public WObject {
 public:
  OwnNotifications() {
    window.Create(nullptr, Rect(30, 30, 200, 120), "notified", WS_OVERLAPPEDWINDOW, 0);
    child.Create(&window, Rect(5, 5, 40, 20), "from", WS_CHILD | WS_VISIBLE, 0);
    window.SetEventHandler(NotifyEvent, this, W_EVENT_HANDLER(&OwnNotifications::Seen));
  }
  WBool Seen(WObject*, WEventData* data) {
    seen.push_back(static_cast<WMessageEventData*>(data)->message.lParam);
    return true;
  }

  // Posts each record to the window and a marker after them, and lets the loop take them until
  // the marker arrives.
  void PostAndRun(OwnLoop loop, const std::vector<LPARAM>& records) {
    vxtest::ExpectDialogs expect(60000);
    apptest::RawWindow marker;
    bool marked = false;
    DWORD deadline = GetTickCount() + 20000;
    auto post = [&] {
      for (LPARAM record : records)
        EXPECT_TRUE(PostMessageA(window.GetHandle(), WM_NOTIFY, 7, record));
      PostMessageA(marker.Handle(), WM_APP + 7, 0, 0);
    };
    auto leave = [&] {
      if (loop != kOwnMessageBox) {
        PostQuitMessage(0);
        return;
      }
      HWND box = FindWindowA("#32770", "Own notifications");
      if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
    };
    marker.react = [&](UINT message, WPARAM wParam, LPARAM, LRESULT*) {
      if (message == WM_APP + 7 && !marked) {
        marked = true;
        leave();
      }
      if (message == WM_TIMER && wParam == 1 && static_cast<LONG>(GetTickCount() - deadline) > 0)
        leave();  // the watchdog
      if (message == WM_APP + 1) {
        post();
        MessageBoxA(window.GetHandle(), "Sitting here", "Own notifications", MB_OK);
        PostQuitMessage(0);
      }
      return false;
    };
    SetTimer(marker.Handle(), 1, 50, nullptr);
    if (loop == kOwnMessageBox)
      PostMessageA(marker.Handle(), WM_APP + 1, 0, 0);
    else
      post();
    if (loop == kOwnRawLoop) {
      MSG m;
      while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
    } else {
      EXPECT_TRUE(WCurrentThread::ProcessMessages());
    }
    KillTimer(marker.Handle(), 1);
    EXPECT_TRUE(marked);
  }

  // Every kind of record, and the ones of them that must arrive.
  void CheckRecords(OwnLoop loop) {
    static NMHDR fixedRecord;
    fixedRecord = {child.GetHandle(), 7, kOwnCode};
    std::unique_ptr<NMHDR> heapRecord(new NMHDR{child.GetHandle(), 7, kOwnCode});
    std::unique_ptr<NMHDR> foreign(new NMHDR{GetDesktopWindow(), 7, kOwnCode});
    DWORD desktopProcess = 0;
    GetWindowThreadProcessId(GetDesktopWindow(), &desktopProcess);
    ASSERT_NE(desktopProcess, GetCurrentProcessId());  // Wine's desktop window is explorer's
    HWND gone = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    DestroyWindow(gone);
    std::unique_ptr<NMHDR> goneWindow(new NMHDR{gone, 7, kOwnCode});
    // A header that runs off the end of committed memory: its first 8 bytes are readable.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    char* pages = static_cast<char*>(
        VirtualAlloc(nullptr, 2 * system.dwPageSize, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_TRUE(pages);
    ASSERT_TRUE(VirtualAlloc(pages, system.dwPageSize, MEM_COMMIT, PAGE_READWRITE));
    NMHDR* cut = reinterpret_cast<NMHDR*>(pages + system.dwPageSize - 8);
    cut->hwndFrom = child.GetHandle();
    cut->idFrom = 7;

    struct Case {
      const char* name;
      LPARAM lParam;
      bool arrives;
    } cases[] = {
        {"a record in static storage", reinterpret_cast<LPARAM>(&fixedRecord), true},
        {"a record on the heap", reinterpret_cast<LPARAM>(heapRecord.get()), true},
        {"no record", 0x12345678, false},
        {"a null pointer", 0, false},
        {"a record from another process's window", reinterpret_cast<LPARAM>(foreign.get()), false},
        {"a record from a window that is gone", reinterpret_cast<LPARAM>(goneWindow.get()), false},
        {"a header cut off by uncommitted memory", reinterpret_cast<LPARAM>(cut), false},
    };
    std::vector<LPARAM> records, arriving;
    for (const Case& c : cases) {
      records.push_back(c.lParam);
      if (c.arrives) arriving.push_back(c.lParam);
    }
    seen.clear();
    PostAndRun(loop, records);
    EXPECT_EQ(seen, arriving);
    for (const Case& c : cases) {
      bool arrived = std::find(seen.begin(), seen.end(), c.lParam) != seen.end();
      EXPECT_EQ(arrived, c.arrives) << c.name;
    }
    VirtualFree(pages, 0, MEM_RELEASE);
  }

  WWindow window;
  WWindow child;
  std::vector<LPARAM> seen;
};

}  // namespace

// A notification record the program posts to its own window arrives; one that cannot be the
// program's own (not readable, or not naming a window of this process) is dropped.
TEST(OwnPostedNotifications, ArriveInTheLibrarysLoopAndARawLoop) {
  for (OwnLoop loop : {kOwnLibraryLoop, kOwnRawLoop}) {
    SCOPED_TRACE(loop == kOwnLibraryLoop ? "the library's loop" : "a raw loop");
    OwnNotifications test;
    ASSERT_TRUE(IsWindow(test.child.GetHandle()));
    test.CheckRecords(loop);
  }
}

TEST(OwnPostedNotificationsSerial, ArriveInsideAMessageBoxInsideTheLibrarysLoop) {
  OwnNotifications test;
  ASSERT_TRUE(IsWindow(test.child.GetHandle()));
  test.CheckRecords(kOwnMessageBox);
}

// ---- messages another program sends that the thread cannot receive --------------------------

// Sends what makes the system's get call fail while receiving it: window texts too large to copy
// and a list box query whose answer cannot be written back.
VXTEST_CHILD(unreceivable_sender) {
  const char* windows = Argument("--windows=");
  std::vector<HWND> targets = windows ? WindowList(windows) : std::vector<HWND>();
  if (targets.size() != 2) return 90;
  HWND formWindow = targets[0], listWindow = targets[1];
  // 2 MB fails every receive here; Wine's receive of a 16 MB text can instead overwrite the
  // receiving thread's own data and end that process, which no program can prevent.
  const size_t size = 2u << 20;
  std::vector<char> text(size + 1, 'a');
  text[size] = 0;
  DWORD_PTR answer = 0;
  for (int i = 0; i < 12; ++i)
    SendMessageTimeoutA(formWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.data()),
                        SMTO_NORMAL, 500, &answer);
  for (int i = 0; i < 4; ++i)
    SendMessageTimeoutA(listWindow, LB_GETSELITEMS, 8, 0x10, SMTO_NORMAL, 500, &answer);
  return 0;
}

// The library's loop goes on through every failed receive and still ends on the program's quit.
VXTEST_CHILD(unreceivable_target) {
  WForm form;
  if (!form.Create(nullptr, Rect(20, 20, 300, 200), "Target form")) return 70;
  WListBox list;
  if (!list.Create(&form, Rect(10, 10, 120, 100), "", WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL, 0))
    return 71;
  list.Add("one");
  apptest::RawWindow marker;
  PROCESS_INFORMATION pi = {};
  bool ended = false;
  DWORD deadline = GetTickCount() + 60000;
  marker.react = [&](UINT message, WPARAM wParam, LPARAM, LRESULT*) {
    if (message == WM_TIMER && wParam == 1 && !ended &&
        (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0 ||
         static_cast<LONG>(GetTickCount() - deadline) > 0)) {
      ended = true;
      PostMessageA(marker.Handle(), WM_APP + 7, 0, 0);
    }
    if (message == WM_APP + 7) PostQuitMessage(5);
    return false;
  };
  if (!StartChild("unreceivable_sender", WindowListArgument({form.GetHandle(), list.GetHandle()}),
                  &pi))
    return 72;
  SetTimer(marker.Handle(), 1, 20, nullptr);
  WMessage last;
  bool quit = WCurrentThread::ProcessMessages(&last);
  KillTimer(marker.Handle(), 1);
  DWORD senderCode = 0xFFFF;
  bool senderEnded = WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
  GetExitCodeProcess(pi.hProcess, &senderCode);
  CloseHandle(pi.hProcess);
  if (!quit) return 73;
  if (!ended || last.message != WM_QUIT || last.wParam != 5) return 74;
  if (!senderEnded || senderCode != 0) return 75;
  if (static_cast<LONG>(GetTickCount() - deadline) > 0) return 76;
  if (!IsWindow(form.GetHandle()) || list.GetCount() != 1) return 77;
  return kTargetOk;
}

TEST(HostileMessages, MessagesTheThreadCannotReceiveDoNotEndTheLibraryLoop) {
  EXPECT_EQ(vxtest::RunChild("unreceivable_target", 100000), kTargetOk);
}
