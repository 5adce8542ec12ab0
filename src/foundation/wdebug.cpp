// Diagnostics: debug switches, memory-tracking records, the object check, the assertion
// dialog and the debugger hand-shake.
#include <vexmol/wapplication.hpp>
#include <vexmol/wbutton.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wdebug.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wlabel.hpp>
#include <vexmol/wlistview.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wmodule.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/wmemory_internal.hpp"
#include "vxinternal.hpp"

// Used where the thread has no record of its own; a new record starts with a copy of it.
WULong WDebug::MemoryTracking = 0x40000002UL;
// Bits tested by ValidateObject: 1 checks the verification word, 2 that the memory can be written,
// 4 that it can be read.
WULong WDebug::ObjectFlags = 1;
// This switch and the next are copied into a record when it is built, so a later change does not
// reach existing records.
WBool WDebug::CheckGDIHandles = false;
WBool WDebug::CheckStrings = false;

namespace {

// Set by a cooperating debugger in answer to "!SETTRUE <address>".
volatile WByte g_debuggerPresent = 0;

// These are the item ids in the dialog resource and must agree with it. The three button ids also
// serve as the dialog's result, which Assert examines.
enum : int {
  kHeading = 110,
  kText = 111,
  kDetail = 112,
  kTraceHeading = 113,
  kTraceList = 105,
  kContinue = 102,
  kExit = 103,
  kDebugger = 104
};

// Takes every close request of the assertion dialog: only its three buttons end it.
class CloseRefusal : public WObject {
 public:
  WBool Refuse(WObject*, WEventData*) { return true; }
};

// What the assertion dialog shows, and the library objects it is built from.
struct dlgparam {
  // The strings are borrowed, not copied, so they must stay valid until the dialog has ended.
  const char* caption;
  const char* heading;
  const char* text;
  const char* detail;
  const char* traceHeading;
  const char* function;
  const char* file;
  WULong line;
  WDialog* dialog;
  WLabel* labels[4];
  WCommandButton* buttons[3];  // 102, 103, 104
  WListView* list;
  // The dialog's close handler points to this member. The destructor body deletes the dialog
  // before members are destroyed, so the handler's object outlives it.
  CloseRefusal refusal;

  dlgparam(const char* c, const char* h, const char* t, const char* d, const char* fn,
           const char* fl, WULong ln)
      : caption(c),
        heading(h),
        text(t),
        detail(d),
        traceHeading("Function Traceback:"),
        function(fn),
        file(fl),
        line(ln),
        dialog(new WDialog(nullptr)),
        labels{new WLabel, new WLabel, new WLabel, new WLabel},
        buttons{new WCommandButton, new WCommandButton, new WCommandButton},
        list(new WListView) {
    dialog->SetEventHandler(CloseEvent, &refusal, W_EVENT_HANDLER(&CloseRefusal::Refuse));
  }

  // The controls first: they leave the dialog's control list as they go.
  ~dlgparam() {
    delete list;
    for (WCommandButton* b : buttons) delete b;
    for (WLabel* l : labels) delete l;
    delete dialog;
  }
  // A copy would delete the same controls twice, and the dialog's handler would still point into
  // the first object.
  dlgparam(const dlgparam&) = delete;
  dlgparam& operator=(const dlgparam&) = delete;
};

// Binds a control object to a dialog item: through the control's own loading when it has
// one, otherwise by attaching to the item directly.
void TakeOver(WControl* control, WDialog* dialog, int id) {
  if (control->Create(dialog, WResourceID(id), nullptr)) return;
  HWND item = ::GetDlgItem(dialog->GetHandle(), id);
  // A dialog item that does not exist leaves the control unattached, without an error.
  if (!item) return;
  control->SetParent(dialog);
  control->SetWindowID(static_cast<WUInt>(id));
  control->AttachToWindow(item, true, true);
}

WPoint Point(LONG x, LONG y) {
  WPoint p;
  p.x = x;
  p.y = y;
  return p;
}

void AddRow(WListView* list, const char* function, const char* file, WULong line) {
  if (!line) return;
  char number[16];
  _snprintf(number, sizeof(number), "%lu", line);
  // _snprintf writes no terminator when the text fills the buffer, so the last byte is set by
  // hand.
  number[sizeof(number) - 1] = 0;
  list->Add(function ? function : "", -1, 0, -1, nullptr, 2, file ? file : "", number);
}

void InitializeDialog(HWND window, dlgparam* p) {
  WDisplayCanvas canvas;
  WFont bold("8.MS Sans Serif.Bold");
  if (!p) return;

  WDialog* dialog = p->dialog;
  // Must come first: TakeOver looks up the items through the dialog's window handle.
  dialog->AttachToWindow(window, false, true);
  const int labelIds[4] = {kHeading, kText, kDetail, kTraceHeading};
  for (int i = 0; i < 4; ++i) TakeOver(p->labels[i], dialog, labelIds[i]);
  const int buttonIds[3] = {kContinue, kExit, kDebugger};
  for (int i = 0; i < 3; ++i) TakeOver(p->buttons[i], dialog, buttonIds[i]);
  TakeOver(p->list, dialog, kTraceList);

  p->labels[0]->SetFont(bold, true);
  p->labels[3]->SetFont(bold, true);

  // The running top edge for everything placed below. A heading at 10 with height 20 moves it to
  // 42, with 12 as the gap. A label without text does not advance it, so the next item takes its
  // place.
  LONG y = p->labels[0]->GetRectangle(false).y;
  const char* texts[4] = {p->heading, p->text, p->detail, p->traceHeading};
  for (int i = 0; i < 4; ++i) {
    WLabel* label = p->labels[i];
    label->Move(Point(label->GetRectangle(false).x, y), true);
    if (texts[i]) {
      label->SetText(WString(texts[i]));
      // Follows the text so that the height read next fits it.
      label->SetAutoSize(true);
      y += label->GetRectangle(false).height + 12;
    }
  }
  WRect listBox = p->list->GetRectangle(false);
  p->list->Move(Point(listBox.x, y), true);
  y += listBox.height + 12;
  for (WCommandButton* button : p->buttons)
    button->Move(Point(button->GetRectangle(false).x, y), true);
  // With a cooperating debugger at hand the kExit button is hidden, leaving the other two.
  if (WDebug::IsDebuggerPresent()) p->buttons[1]->SetVisible(false);

  RECT client, outer;
  ::GetClientRect(window, &client);
  ::GetWindowRect(window, &outer);
  LONG outerWidth = outer.right - outer.left;
  // Windows sizes include the frame, so the difference between the outer and client heights is
  // added. With y at 300, a button 24 high and a frame of 30, the height is 300 + 24 + 12 + 30 =
  // 366.
  LONG height = y + p->buttons[2]->GetRectangle(false).height + 12 +
                ((outer.bottom - outer.top) - (client.bottom - client.top));
  WRect screen = WApplication::GetScreenSize();
  LONG left = (screen.width - outerWidth) / 2;
  // A third of the free height goes above the dialog: on a screen 768 high, a dialog of 366 starts
  // at 134.
  LONG top = (screen.height - height) / 3;
  dialog->Move(VxRect(left, top, outerWidth, height), true);

  canvas.Create(dialog, false, false);
  WRect measured = VxRect(0, 0, 0, 0);
  canvas.DrawTextA("Line", -1, &measured);
  LONG w = measured.width;
  LONG l = p->list->GetRectangle(false).width;
  // The two text columns share what is left after the width of "Line" and 40 more: a list 400 wide
  // and a word 20 wide give 170 each.
  p->list->AddColumn("Member or Function  ", -1, (l - w - 40) / 2, WLVColumnLeft, -1);
  p->list->AddColumn("File name           ", -1, (l - w - 40) / 2, WLVColumnLeft, -1);
  p->list->AddColumn("Line", -1, w + 80, WLVColumnLeft, -1);
  canvas.Clear();

  // The place of the assertion itself comes first, followed by the thread's trace scopes in list
  // order.
  AddRow(p->list, p->function, p->file, p->line);
  WTraceThreadData* data = WTrace::GetThreadData();
  if (data) {
    for (WTrace* scope = reinterpret_cast<WTrace*>(data->traceStack.first); scope;
         scope = scope->next) {
      // A scope without a marker has no place to show and is passed over.
      const WTraceMarker* marker = scope->marker;
      if (marker) AddRow(p->list, marker->signature, marker->file, marker->line);
    }
  }
  if (p->caption) dialog->SetText(WString(p->caption));
}

INT_PTR CALLBACK AssertDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // On this message lParam is the pointer that Assert passed to DialogBoxParamA.
    InitializeDialog(window, reinterpret_cast<dlgparam*>(lParam));
    return TRUE;
  }
  // The whole of wParam is compared, and its high word is the notification code. That code is 0
  // for a button click, so other notifications from these buttons do not match, nor does the
  // Escape key's cancel command.
  if (message == WM_COMMAND && (wParam == kContinue || wParam == kExit || wParam == kDebugger)) {
    ::EndDialog(window, static_cast<INT_PTR>(wParam));
    return TRUE;
  }
  return FALSE;
}

// The list view of the dialog needs its class registered by the common-controls library.
void InitializeListViewClass() {
  // Has to run before the dialog is made: a dialog template with a control of an unregistered
  // class normally fails to open.
  INITCOMMONCONTROLSEX init;
  init.dwSize = sizeof(init);
  init.dwICC = ICC_LISTVIEW_CLASSES;
  ::InitCommonControlsEx(&init);
  WControl::InitializeCommonControls();
}

// The constructor puts new records at the front, so the first one is the newest of the calling
// thread. Null when the thread has no data or no record.
WDebug* InnermostRecord() {
  WTraceThreadData* data = WTrace::GetThreadData();
  return data ? reinterpret_cast<WDebug*>(data->debugStack.first) : nullptr;
}

}  // namespace

// ---- records -----------------------------------------------------------------------------

WDebug::WDebug()
    : prev(nullptr),
      next(nullptr),
      memoryTracking(MemoryTracking),
      checkGDIHandles(CheckGDIHandles ? 1 : 0),
      checkStrings(CheckStrings ? 1 : 0) {
  WTraceThreadData* data = WTrace::GetThreadData();
  if (data) wllist_prepend(&data->debugStack, this);
}

WDebug::~WDebug() {
  WTraceThreadData* data = WTrace::GetThreadData();
  // A record built without thread data was not linked and must not be removed. A lone linked
  // record also has two null links, so it is recognised by being first in the list.
  if (data && (prev || next || data->debugStack.first == reinterpret_cast<wllist_node*>(this)))
    wllist_remove(&data->debugStack, this);
}

// ---- switches ----------------------------------------------------------------------------

WULong WDebug::GetObjectFlags() { return ObjectFlags; }

WBool WDebug::SetObjectFlags(WULong flags) {
  ObjectFlags = flags;
  return true;
}

WBool WDebug::GetCheckGDIHandles() { return CheckGDIHandles; }

WBool WDebug::SetCheckGDIHandles(WBool on) {
  CheckGDIHandles = on;
  return true;
}

WBool WDebug::GetCheckStrings() { return CheckStrings; }

WBool WDebug::SetCheckStrings(WBool on) {
  CheckStrings = on;
  return true;
}

// Unless global is asked for, the newest record of the calling thread takes precedence over the
// process-wide value.
WULong WDebug::GetMemoryTracking(WBool global) {
  if (!global) {
    WDebug* record = InnermostRecord();
    if (record) return record->memoryTracking;
  }
  return MemoryTracking;
}

// A value stored in a record lasts only as long as the record and is not seen by other threads,
// while the fallback changes the setting for the whole process.
WBool WDebug::SetMemoryTracking(WULong value, WBool global) {
  WDebug* record = global ? nullptr : InnermostRecord();
  if (record)
    record->memoryTracking = value;
  else
    MemoryTracking = value;
  return true;
}

// Reading also clears the code, so the same error is not reported again by a later check. The
// arguments are not used.
WULong WDebug::CheckErrorCode(const char*, const char*, WULong) {
  DWORD code = ::GetLastError();
  ::SetLastError(0);
  return code;
}

void WDebug::Printf(const char*, ...) {}

// ---- the object check --------------------------------------------------------------------

WBool WDebug::ValidateObject(WObject* object, WULong size, const char* function,
                             const char* file, WULong line) {
  // The tests run from cheap to costly and stop at the first failure. With flags 0 only null and
  // odd addresses are rejected; with flags 5 the whole size must be readable before the
  // verification word is looked at.
  const WULong flags = GetObjectFlags();
  enum { Passed, Invalid, Deleted } verdict = Passed;
  const UINT_PTR address = reinterpret_cast<UINT_PTR>(object);
  if (!object || (address & 1)) {
    verdict = Invalid;
  } else if ((flags & 4) && ::IsBadReadPtr(object, size)) {
    verdict = Invalid;
  } else if ((flags & 2) && ::IsBadWritePtr(object, size)) {
    verdict = Invalid;
  } else if (flags & 1) {
    // The word is read only from memory known to be readable, whatever the size given.
    if (::IsBadReadPtr(object, sizeof(WObject))) {
      verdict = Invalid;
    } else {
      // Tells a destroyed object, or memory carrying the fill value, from memory that does not
      // hold an object, so the message can name the likelier mistake.
      WULong word = object->GetVerificationFlag();
      if (word == WOBJECT_DESTROYED || word == WOBJECT_FILLED)
        verdict = Deleted;
      else if (word != WOBJECT_ALIVE)
        verdict = Invalid;
    }
  }
  if (verdict == Deleted)
    Assert("Program error", "Attempted to access previously deleted object", nullptr, function,
           file, line);
  else if (verdict == Invalid)
    Assert("Program error", "Attempted to access invalid object", nullptr, function, file, line);
  // The verdict is returned even when Assert shows nothing, so callers can rely on it to skip the
  // object.
  return verdict == Passed;
}

// ---- the debugger hand-shake -------------------------------------------------------------

WBool WDebug::IsDebuggerPresent() {
  // The request takes 9 characters and 8 hex digits, 18 bytes with the terminator.
  char request[20];
  _snprintf(request, sizeof(request), "!SETTRUE %8.8x",
            static_cast<unsigned>(reinterpret_cast<UINT_PTR>(&g_debuggerPresent)));
  request[sizeof(request) - 1] = 0;
  ::OutputDebugStringA(request);
  // The flag is volatile because the debugger writes it from outside the program. Under a debugger
  // that does not know the request it stays 0, so false does not mean that no debugger is
  // attached.
  return g_debuggerPresent != 0;
}

WBool WDebug::BreakIntoDebugger(const char* text, WBool launch) {
  W_TRACE_SCOPE("WBool WDebug::BreakIntoDebugger(const char*, WBool)");
  if (launch && !IsDebuggerPresent()) {
    char command[32];
    // The process id is passed in hex: 4660 gives "kdv #00001234".
    _snprintf(command, sizeof(command), "kdv #%8.8lx", ::GetCurrentProcessId());
    command[sizeof(command) - 1] = 0;
    std::system(command);
    // Timing begins after the command has returned. The unsigned subtraction stays right when the
    // tick counter wraps: from 0xFFFFFF00 to 0x100 is 512 ms.
    DWORD start = ::GetTickCount();
    while (!g_debuggerPresent && ::GetTickCount() - start < 5000) ::Sleep(50);
  }
  // DebugBreak raises an exception that would normally end the process if no debugger took it, so
  // the call is skipped.
  if (!g_debuggerPresent) return false;
  if (text) ::OutputDebugStringA(text);
  ::DebugBreak();
  return true;
}

// ---- assertions --------------------------------------------------------------------------

void WDebug::Assert(const char* heading, const char* text, const char* detail,
                    const char* function, const char* file, WULong line) {
  WTraceThreadData* data = WTrace::GetThreadData();
  // Without thread data there is nowhere to keep the guard or the heaps. The guard stops an
  // assertion raised while the dialog is up on this thread from opening another one.
  if (!data || data->assertActive) return;
  // Read before the calls below can change it, and put back at the end, so an assertion does not
  // disturb the caller's error handling.
  DWORD lastError = ::GetLastError();
  data->assertActive = 1;
  WMemoryHeap* heap = data->heap;
  WMemoryHeap* arrayHeap = data->arrayHeap;
  // The dialog's own objects are to come from the debugging heap, not from the heaps the program
  // was using, which are noted above for the way back.
  WMemory::SetHeap(VxDebuggingHeap());
  WMemory::SetArrayHeap(VxDebuggingHeap());
  if (!heading) heading = "Assertion Failure:";

  char caption[400];
  // One byte larger than the length passed on and filled with zeros, so a path that is cut off
  // still ends in a zero.
  char path[261] = {};
  char title[101] = {};
  ::GetModuleFileNameA(nullptr, path, 260);
  // A result other than 0 means that no title was delivered, and the caption then starts with an
  // empty name.
  if (::GetFileTitleA(path, title, 100) != 0) title[0] = 0;
  _snprintf(caption, sizeof(caption), "%s: Debug Message [Process %lx Thread %lx]", title,
            ::GetCurrentProcessId(), ::GetCurrentThreadId());
  caption[sizeof(caption) - 1] = 0;

  INT_PTR result;
  {
    // The dialog procedure gets a pointer to this object; the call below is modal, so the object
    // lives as long as the dialog needs it.
    dlgparam param(caption, heading, text, detail, function, file, line);
    InitializeListViewClass();
    HINSTANCE library = WApplication::GetLibraryModule()->GetHandle();
    result = ::DialogBoxParamA(library, "VEXMOLASSERT", nullptr, AssertDialogProc,
                               reinterpret_cast<LPARAM>(&param));
    // DialogBoxParamA gives -1 when the dialog cannot be made. The message then goes into a plain
    // message box, and the program continues as if kContinue had been chosen.
    if (result == -1) {
      // Adds up the parts without the terminator: the 18 characters of "Assertion Failure:" and a
      // text of 3 give 21, and 22 bytes are allocated. Without memory the box shows the heading
      // alone.
      WULong size = strlen(heading) + (text ? strlen(text) : 0) + (detail ? strlen(detail) : 0);
      char* joined = static_cast<char*>(WMemory::Allocate(size + 1, true));
      if (joined) {
        strcpy(joined, heading);
        if (text) strcat(joined, text);
        if (detail) strcat(joined, detail);
      }
      ::MessageBoxA(nullptr, joined ? joined : heading, caption, MB_TASKMODAL);
      if (joined) WMemory::Deallocate(joined, true);
      result = kContinue;
    }
    data->assertActive = 0;
    if (result == kExit) ::ExitProcess(0xC000013AUL);
    // If no debugger answers, BreakIntoDebugger returns false and the program goes on as after
    // kContinue.
    if (result == kDebugger) BreakIntoDebugger("Debugger entered by VXM", true);
    WMemory::SetHeap(heap);
    WMemory::SetArrayHeap(arrayHeap);
  }
  ::SetLastError(lastError);
}

// Returns when the user chooses to continue, as NoDefault does, so the code after the call must
// cope with the state that was reported.
void WDebug::InternalError(const char* text, const char* function, const char* file,
                           WULong line) {
  Assert("Internal Error:", text, nullptr, function, file, line);
}

void WDebug::NoDefault(const char* function, const char* file, WULong line) {
  Assert("Internal Error:", "No default action for switch statement", nullptr, function, file,
         line);
}
