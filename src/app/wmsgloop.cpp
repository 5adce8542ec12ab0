// The message loop primitives of WCurrentThread, the per-thread filter chain, the
// get-message hook that runs it and the default filter.
#include <vexmol/wmemory.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wthread.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>

#include "app/vxapp.hpp"
#include "foundation/vxwait.hpp"
#include "windows/wdragimpl.hpp"
#include "windows/wwinimpl.hpp"

// An active walk of a thread's filter chain. Walks nest (a filter may run a modal loop whose
// hook walks the chain again); removing a node moves every walk that would visit it next.
struct VxFilterWalk {
  VxFilterWalk* outer;
  WMessageFilterNode* next;
};

LRESULT CALLBACK WMessageFilterHookProc(int code, WPARAM wParam, LPARAM lParam);
bool WDefaultMessageFilter(WMessageFilterData* data);
LRESULT CALLBACK VxModalLoopHookProc(int code, WPARAM wParam, LPARAM lParam);

namespace {

UINT g_privateMessage = 0;

// Messages whose lParam points to a record of the sender.
inline bool OnlySent(UINT message) {
  switch (message) {
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
      return true;
    default:
      return false;
  }
}

// Whether size bytes from address lie in committed memory of this process that may be read.
bool Readable(const void* address, SIZE_T size) {
  const char* at = static_cast<const char*>(address);
  const char* end = at + size;
  if (!at || end < at) return false;
  while (at < end) {
    MEMORY_BASIC_INFORMATION region;
    if (!::VirtualQuery(at, &region, sizeof(region)) || region.State != MEM_COMMIT) return false;
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    if (!(region.Protect & readable) || (region.Protect & PAGE_GUARD)) return false;
    at = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
  }
  return true;
}

// A notification the program posted to its own window: the header is readable here and names
// a window of this process as its sender.
bool OwnNotification(LPARAM lParam) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!Readable(header, sizeof(NMHDR))) return false;
  DWORD process = 0;
  return header->hwndFrom && ::GetWindowThreadProcessId(header->hwndFrom, &process) &&
         process == ::GetCurrentProcessId();
}

// These are sent, with a record in the sender's memory. From the queue they were posted, by
// another program as likely as not, and their lParam is no record: no window of the library sees
// them, whichever loop took them, except a notification that is the program's own. (A window
// procedure cannot tell them apart from a send of its own thread: InSendMessage answers false for
// both.)
inline void DropRecordMessage(MSG& msg) {
  if (OnlySent(msg.message) && VxOwnWindow(msg.hwnd) &&
      !(msg.message == WM_NOTIFY && OwnNotification(msg.lParam))) {
    msg.message = WM_NULL;
    msg.wParam = 0;
    msg.lParam = 0;
  }
}

// With filters, the hook also runs the chain from now on.
void InstallHook(VexmolPerThreadData* record, bool filters = true) {
  if (filters) {
    if (!record->messageFilters.first) return;
    record->hookRunsFilters = true;
  }
  if (record->messageHook) return;
  record->messageHook =
      ::SetWindowsHookExA(WH_GETMESSAGE, WMessageFilterHookProc, nullptr, ::GetCurrentThreadId());
}

// A waiting fetch fails when the thread cannot receive a message another thread sends it (one
// too large to copy, a record that cannot be read); the message is gone and the next fetch works.
// Only a failure that keeps coming, or a window filter naming no window, ends a fetch.
const int kFetchAttempts = 100;

BOOL GetQueuedMessage(MSG* msg, HWND window, UINT low, UINT high) {
  BOOL answer;
  for (int failures = 0; (answer = ::GetMessageA(msg, window, low, high)) == -1;) {
    if ((window && !::IsWindow(window)) || ++failures >= kFetchAttempts) break;
    *msg = MSG();
  }
  return answer;
}

// Takes the get-message hook away while ProcessMessages filters its own fetches; answers whether it
// is away. It stays when the system's modal loops could not be told apart.
bool SuspendHook(VexmolPerThreadData* record) {
  if (!record->modalHook)
    record->modalHook =
        ::SetWindowsHookExA(WH_MSGFILTER, VxModalLoopHookProc, nullptr, ::GetCurrentThreadId());
  if (!record->modalHook) return false;
  if (record->messageHook && ::UnhookWindowsHookEx(record->messageHook))
    record->messageHook = nullptr;
  return record->messageHook == nullptr;
}

bool SameMessage(const MSG& a, const WMessage& b) {
  return a.hwnd == b.window && a.message == b.message && a.wParam == b.wParam &&
         a.lParam == b.lParam && a.time == b.time && a.pt.x == b.point.x && a.pt.y == b.point.y;
}

// What the get-message hook does with a message removed from the queue.
void FilterRemoved(MSG& msg) {
  WMessage copy;
  VxFromMSG(msg, copy);
  if (WCurrentThread::CallFilter(copy, 0, nullptr)) VxToMSG(copy, msg);
}

// Inserts after the last node whose priority is p or less, so equal priorities keep the
// order of installation; at the head when there is none.
void InsertByPriority(VexmolPerThreadData* record, WMessageFilterNode* node) {
  wllist_header* chain = &record->messageFilters;
  WMessageFilterNode* n = reinterpret_cast<WMessageFilterNode*>(chain->last);
  while (n && n->priority > node->priority) n = n->prev;
  if (!n)
    wllist_prepend(chain, node);
  else
    wllist_insert_before(chain, n->next, node);
}

bool AddFilter(WObject* object, WMessageFilterMember member, WMessageFilterFunction function,
               void* userData, unsigned long priority) {
  VexmolPerThreadData* record = WGetPerThreadData();
  if (!record) return false;
  auto* node =
      static_cast<WMessageFilterNode*>(WMemory::Allocate(sizeof(WMessageFilterNode), false));
  if (!node) return false;
  node->prev = node->next = nullptr;
  node->object = object;
  node->member = member;
  node->function = function;
  node->userData = userData;
  node->priority = priority;
  InsertByPriority(record, node);
  InstallHook(record);
  return true;
}

void UnlinkFilter(VexmolPerThreadData* record, WMessageFilterNode* node) {
  for (VxFilterWalk* walk = record->filterWalks; walk; walk = walk->outer)
    if (walk->next == node) walk->next = node->next;
  wllist_remove(&record->messageFilters, node);
  WMemory::Deallocate(node, false);
}

bool InChain(const VexmolPerThreadData* record, const WMessageFilterNode* node) {
  for (const wllist_node* n = record->messageFilters.first; n; n = n->next)
    if (n == reinterpret_cast<const wllist_node*>(node)) return true;
  return false;
}

void ForgetButtonDown(VexmolPerThreadData* record) {
  record->dragButtonDown.window = nullptr;
  record->dragButtonDown.message = 0;
  record->dragButtonDown.time = 0;
}

inline LONG Distance(LONG a, LONG b) { return a > b ? a - b : b - a; }

}  // namespace

// Part of the per-thread record's life: the chain starts with the default filter and ends
// with every node freed and the hook removed.
void VxFiltersCreate(VexmolPerThreadData* record) {
  wllist_init(&record->messageFilters);
  record->filterWalks = nullptr;
  auto* node =
      static_cast<WMessageFilterNode*>(WMemory::Allocate(sizeof(WMessageFilterNode), false));
  node->prev = node->next = nullptr;
  node->object = nullptr;
  node->member = nullptr;
  node->function = WDefaultMessageFilter;
  node->userData = nullptr;
  node->priority = 0;
  wllist_prepend(&record->messageFilters, node);
}

void VxGuardQueueOf(HWND window) {
  if (!window || ::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId()) return;
  VexmolPerThreadData* record = WGetPerThreadData();
  // ProcessMessages guards its own fetches and puts the hook back when it returns.
  if (record && !record->messageHook && !record->ownLoopDepth) InstallHook(record, false);
}

void VxFiltersUnhook(VexmolPerThreadData* record) {
  if (record->messageHook) ::UnhookWindowsHookEx(record->messageHook);
  record->messageHook = nullptr;
  if (record->modalHook) ::UnhookWindowsHookEx(record->modalHook);
  record->modalHook = nullptr;
}

void VxFiltersDestroy(VexmolPerThreadData* record) {
  while (record->messageFilters.first)
    UnlinkFilter(record, reinterpret_cast<WMessageFilterNode*>(record->messageFilters.first));
}

WMessageFilterData::WMessageFilterData()
    : code(0), userData(nullptr), node(nullptr), perThread(nullptr) {}

WMessageFilterData::~WMessageFilterData() {}

int WCurrentThread::FetchMessage(WMessage& message, bool wait, bool remove, WWindowHandle window,
                                 unsigned long first, unsigned long last, bool callFilters) {
  W_TRACE_SCOPE(
      "int WCurrentThread::FetchMessage(WMessage&, bool, bool, WWindowHandle, unsigned long, "
      "unsigned long, bool)");
  VexmolPerThreadData* record = WGetPerThreadData();
  bool ownFilters = false;
  if (record) {
    record->filtersEnabled = callFilters;
    record->lateValid = false;
    // Inside ProcessMessages the hook stays away for every fetch; a removed message is filtered
    // here (a peek that leaves it queued is not filtered by the hook either).
    if (record->ownLoopDepth) {
      record->hookRunsFilters = record->messageFilters.first != nullptr;
      ownFilters = SuspendHook(record) && remove && callFilters;
    } else
      InstallHook(record);
  }
  // No early ReplyMessage for a message sent by another thread: the sender gets the answer
  // of the handler that runs this loop. The blocked sender still serves messages sent to it,
  // so the nested loop can reach it.
  MSG msg = {};
  bool fetched;
  UINT low = static_cast<UINT>(first), high = static_cast<UINT>(last);
  if (wait && remove) {
    fetched = GetQueuedMessage(&msg, window, low, high) != -1;
  } else if (!wait) {
    fetched = ::PeekMessageA(&msg, window, low, high, remove ? PM_REMOVE : PM_NOREMOVE) != FALSE;
  } else {
    fetched = ::PeekMessageA(&msg, window, low, high, PM_NOREMOVE) != FALSE;
    if (!fetched) {
      ::WaitMessage();
      fetched = ::PeekMessageA(&msg, window, low, high, PM_NOREMOVE) != FALSE;
    }
  }
  // The loop may have run code that freed this thread's record.
  VexmolPerThreadData* now = VxPeekPerThreadData();
  if (now) now->filtersEnabled = true;
  if (!fetched) {
    message.window = nullptr;
    message.message = 0;
    message.wParam = 0;
    message.lParam = 0;
    return -1;
  }
  DropRecordMessage(msg);
  // Unless a modal loop run by a message sent meanwhile brought the hook back, it did not see this
  // message: the chain runs here, as the hook would have run it.
  if (ownFilters && now == record && !record->messageHook) {
    VxFromMSG(msg, record->ownMessage[0]);
    FilterRemoved(msg);
    if (VxPeekPerThreadData() == record) VxFromMSG(msg, record->ownMessage[1]);
  }
  VxFromMSG(msg, message);
  return msg.message == WM_QUIT ? 0 : 1;
}

bool WCurrentThread::ProcessMessages(WMessage* last) {
  W_TRACE_SCOPE("bool WCurrentThread::ProcessMessages(WMessage*)");
  WMessage message;
  int answer;
  VexmolPerThreadData* record = WGetPerThreadData();
  if (record) ++record->ownLoopDepth;
  while ((answer = FetchMessage(message, true, true, nullptr, 0, 0, true)) == 1)
    DispatchMessageA(message);
  // Other loops of the thread find the hook in place again.
  if (record && VxPeekPerThreadData() == record) {
    if (record->ownLoopDepth) --record->ownLoopDepth;
    InstallHook(record);
  }
  if (last) *last = message;
  return answer == 0;
}

void WCurrentThread::DispatchMessageA(const WMessage& message) {
  MSG msg;
  VxToMSG(message, msg);
  ::TranslateMessage(&msg);
  ::DispatchMessageA(&msg);
}

bool WCurrentThread::PostMessageA(const WMessage& message) {
  return ::PostMessageA(nullptr, message.message, message.wParam, message.lParam) != FALSE;
}

bool WCurrentThread::PostQuitMessage(int exitCode) {
  return ::PostMessageA(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0) != FALSE;
}

void WCurrentThread::WaitForMessage() { ::WaitMessage(); }

bool WCurrentThread::InstallFilter(WObject* object, WMessageFilterMember filter, void* userData,
                                   unsigned long priority) {
  W_TRACE_SCOPE(
      "bool WCurrentThread::InstallFilter(WObject*, bool (WObject::*)(WMessageFilterData*), "
      "void*, unsigned long)");
  if (!object) return false;
  return AddFilter(object, filter, nullptr, userData, priority);
}

bool WCurrentThread::InstallFilter(WMessageFilterFunction filter, void* userData,
                                   unsigned long priority) {
  W_TRACE_SCOPE(
      "bool WCurrentThread::InstallFilter(bool (*)(WMessageFilterData*), void*, unsigned long)");
  return AddFilter(nullptr, nullptr, filter, userData, priority);
}

bool WCurrentThread::RemoveFilter(WObject* object, WMessageFilterMember filter) {
  W_TRACE_SCOPE(
      "bool WCurrentThread::RemoveFilter(WObject*, bool (WObject::*)(WMessageFilterData*))");
  VexmolPerThreadData* record = WGetPerThreadData();
  if (!record) return false;
  for (wllist_node* n = record->messageFilters.first; n; n = n->next) {
    auto* node = reinterpret_cast<WMessageFilterNode*>(n);
    if (node->object == object && node->member == filter) {
      UnlinkFilter(record, node);
      return true;
    }
  }
  return false;
}

bool WCurrentThread::RemoveFilter(WMessageFilterFunction filter) {
  W_TRACE_SCOPE("bool WCurrentThread::RemoveFilter(bool (*)(WMessageFilterData*))");
  VexmolPerThreadData* record = WGetPerThreadData();
  if (!record) return false;
  for (wllist_node* n = record->messageFilters.first; n; n = n->next) {
    auto* node = reinterpret_cast<WMessageFilterNode*>(n);
    if (!node->object && node->function == filter) {
      UnlinkFilter(record, node);
      return true;
    }
  }
  return false;
}

bool WCurrentThread::CallFilter(WMessage& message, unsigned long code, WMessageFilterData* after) {
  W_TRACE_SCOPE("bool WCurrentThread::CallFilter(WMessage&, unsigned long, WMessageFilterData*)");
  VexmolPerThreadData* record = WGetPerThreadData();
  if (!record) return false;
  WMessageFilterNode* node;
  if (after) {
    if (!after->node || !InChain(record, after->node)) return false;
    node = after->node->next;
  } else {
    node = reinterpret_cast<WMessageFilterNode*>(record->messageFilters.first);
  }
  WMessageFilterData data;
  data.message = message;
  data.code = code;
  data.perThread = record;

  VxFilterWalk walk = {record->filterWalks, nullptr};
  record->filterWalks = &walk;
  bool handled = false;
  while (node) {
    data.userData = node->userData;
    data.node = node;
    walk.next = node->next;
    bool answer = false;
    if (node->object && node->member)
      answer = (node->object->*(node->member))(&data);
    else if (node->function)
      answer = node->function(&data);
    if (answer) {
      handled = true;
      break;
    }
    node = walk.next;
  }
  // A filter may have freed the record (its destruction ends every walk).
  if (VxPeekPerThreadData() == record) record->filterWalks = walk.outer;
  if (handled) message = data.message;
  return handled;
}

LRESULT CALLBACK WMessageFilterHookProc(int code, WPARAM wParam, LPARAM lParam) {
  VexmolPerThreadData* record = VxPeekPerThreadData();
  if (!record) return ::CallNextHookEx(nullptr, code, wParam, lParam);
  HHOOK hook = record->messageHook;
  if (code == HC_ACTION && lParam) DropRecordMessage(*reinterpret_cast<MSG*>(lParam));
  if (code == HC_ACTION && lParam && (wParam & PM_REMOVE) && record->filtersEnabled &&
      record->hookRunsFilters) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (record->lateValid && SameMessage(*msg, record->lateMessage))
      record->lateValid = false;  // filtered already, before it was removed
    else
      FilterRemoved(*msg);
  }
  return ::CallNextHookEx(hook, code, wParam, lParam);
}

// The message-filter hook, called by the system's modal loops (dialog boxes, message boxes, menus)
// for the messages they fetched, and by IsDialogMessage. While ProcessMessages keeps the
// get-message hook away, a message other than the one it fetched itself comes from such a loop: the
// hook comes back for the loop's next messages and the chain runs on this one.
LRESULT CALLBACK VxModalLoopHookProc(int code, WPARAM wParam, LPARAM lParam) {
  VexmolPerThreadData* record = VxPeekPerThreadData();
  if (!record) return ::CallNextHookEx(nullptr, code, wParam, lParam);
  HHOOK hook = record->modalHook;
  MSG* msg = reinterpret_cast<MSG*>(lParam);
  // The loop's first message, taken while ProcessMessages kept the get-message hook away.
  if (code >= 0 && msg) DropRecordMessage(*msg);
  if (code >= 0 && msg && record->ownLoopDepth && !record->messageHook && record->filtersEnabled &&
      !SameMessage(*msg, record->ownMessage[0]) && !SameMessage(*msg, record->ownMessage[1])) {
    InstallHook(record);
    VxFromMSG(*msg, record->lateMessage);
    record->lateValid = true;
    FilterRemoved(*msg);
    record = VxPeekPerThreadData();
    if (record) hook = record->modalHook;
  }
  return ::CallNextHookEx(hook, code, wParam, lParam);
}

bool WDefaultMessageFilter(WMessageFilterData* data) {
  if (!g_privateMessage) g_privateMessage = ::RegisterWindowMessageA("VexmolPrivateMessage");
  if (!data || data->code != 0) return false;
  VexmolPerThreadData* record = data->perThread ? data->perThread : WGetPerThreadData();
  if (!record) return false;
  WMessage& message = data->message;
  // A start-drag message is good only for the message this filter makes it from.
  VxNoteFilterDragStart(nullptr);

  bool dragStarts = false;
  switch (message.message) {
    case WM_CANCELMODE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      ForgetButtonDown(record);
      break;
    case WM_KEYDOWN:
      if (message.wParam == VK_ESCAPE) ForgetButtonDown(record);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      int buttons = ((message.wParam & MK_LBUTTON) ? 1 : 0) +
                    ((message.wParam & MK_RBUTTON) ? 1 : 0) +
                    ((message.wParam & MK_MBUTTON) ? 1 : 0);
      if (buttons == 1) {
        record->dragButtonDown = message;
        record->dragButton = (message.wParam & MK_RBUTTON)   ? 2
                             : (message.wParam & MK_MBUTTON) ? 16
                                                             : 1;
      }
      break;
    }
    case WM_MOUSEMOVE:
      if (record->dragButtonDown.window)
        dragStarts = Distance(message.point.x, record->dragButtonDown.point.x) >= 2 ||
                     Distance(message.point.y, record->dragButtonDown.point.y) >= 2;
      break;
    default:
      break;
  }

  bool handled = false;
  bool swallow = false;
  bool firstConsidered = true;
  DWORD processId = VxProcessId();
  DWORD threadId = ::GetCurrentThreadId();
  HWND desktop = ::GetDesktopWindow();
  for (HWND window = message.window; window && window != desktop; window = ::GetParent(window)) {
    VxWindowEntry entry;
    if (!VxWindowMapFind(window, &entry) || !entry.object || entry.processId != processId ||
        entry.threadId != threadId)
      continue;
    WWindow* object = entry.object;
    if (firstConsidered) {
      firstConsidered = false;
      if (dragStarts) {
        WULong button = record->dragButton;
        ForgetButtonDown(record);
        if (object->WantsDragMessage(button)) {
          message.window = window;
          message.message = g_privateMessage;
          message.wParam = 3;  // PrivateStartDrag
          message.lParam = static_cast<LPARAM>(button);
          VxNoteFilterDragStart(window);
          handled = true;
          break;
        }
      }
    }
    if (object->FilterMessage(message, swallow)) {
      handled = true;
      break;
    }
  }
  if (handled && swallow) {
    message.window = nullptr;
    message.message = 0;
    message.wParam = 0;
    message.lParam = 0;
  }
  return handled;
}

// The message-dispatching wait of the foundation fetches through the thread's filters.
namespace {
int WaitFetch(MSG* msg) {
  WMessage message;
  int answer = WCurrentThread::FetchMessage(message, false, true, nullptr, 0, 0, true);
  VxToMSG(message, *msg);
  return answer;
}

void WaitDispatch(const MSG* msg) {
  WMessage message;
  VxFromMSG(*msg, message);
  WCurrentThread::DispatchMessageA(message);
}

struct WaitProcsInit {
  WaitProcsInit() { VxSetWaitMessageProcs(WaitFetch, WaitDispatch); }
  ~WaitProcsInit() { VxSetWaitMessageProcs(nullptr, nullptr); }
};
WaitProcsInit g_waitProcsInit VX_INIT_LEVEL(64);
}  // namespace
