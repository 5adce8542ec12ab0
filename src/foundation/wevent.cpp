/*
 * Keeps the event handlers of one object in a chain sorted by event id and calls them when an
 * event is raised. SetEventHandler links a node in, Raise finds the first node of the id and Walk
 * calls the handlers in chain order until one reports the event handled. Removed nodes go to a
 * process-wide cache guarded by a critical section, and SetEventHandler takes from it before
 * allocating. EventID turns names into ids: fixed events by their place in a table, others through
 * the atom table.
 */
#include <vexmol/wevent.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wtrace.hpp>

#include "app/vxapp.hpp"
#include "vxinternal.hpp"

W_CLASS_IMPLEMENT(WEventGenerator, WObject)

typedef WEventGenerator::event_data Node;

namespace {

// The index of a name is its event id, so the order must match the fixed ids. A name left out at
// the end would leave a null pointer that EqualNoCase then reads.
const char* const kEventNames[WFixedEventCount] = {
    "MouseMoveEvent", "GetCursorEvent", "GotFocusEvent", "LostFocusEvent", "ValidateEvent",
    "PositionChangingEvent", "SizeChangingEvent", "PositionChangedEvent",
    "EraseBackgroundEvent", "PaintEvent", "NonClientPaintEvent", "ResizeEvent", "NotifyEvent",
    "CommandEvent", "SystemCommandEvent", "ControlColorEvent", "NeedToolTipTextEvent",
    "MoveEvent", "ScrollEvent", "UpdateEvent", "ChangeEvent", "PaletteChangedEvent",
    "QueryNewPaletteEvent", "ClientRectChangeEvent", "ShowEvent", "HideEvent", "NullEvent",
    "UnknownEvent", "ClickEvent", "DoubleClickEvent", "LeftButtonUpEvent",
    "LeftButtonDownEvent", "LeftButtonDoubleEvent", "MiddleButtonUpEvent",
    "MiddleButtonDownEvent", "MiddleButtonDoubleEvent", "RightButtonUpEvent",
    "RightButtonDownEvent", "RightButtonDoubleEvent", "SelectEvent", "DropDownEvent",
    "ContextMenuEvent", "DragContinueEvent", "DragDropEvent", "DragEndEvent", "DragEnterEvent",
    "DragFeedbackEvent", "DragLeaveEvent", "DragOverEvent", "DragStartEvent", "DragScrollEvent",
    "DragFillEvent", "InitializeEvent", "StartEvent", "RunEvent", "EndEvent",
    "QuerySiblingEvent", "PageSelectEvent", "PageUnselectEvent", "ApplyNowOrOKEvent", "OKEvent",
    "CancelEvent", "HelpEvent", "ContextHelpEvent", "BackEvent", "NextEvent", "FinishEvent",
    "QueryCancelEvent", "BeginLabelEditEvent", "EndLabelEditEvent", "ExpandEvent",
    "CollapseEvent", "MeasureItemEvent", "DrawItemEvent", "CompareItemEvent", "DeleteItemEvent",
    "DropFileEvent", "ColumnClickEvent", "UserEvent", "CloseEvent", "RightClickEvent",
    "MessageHookEvent", "CreateEvent", "DestroyEvent", "TimerEvent", "HitTestEvent",
    "KeyUpEvent", "KeyDownEvent", "SystemKeyDownEvent", "CharacterPressEvent",
    "MenuSelectEvent", "InitPopupMenuEvent", "InitMenuEvent", "PrivateMessageEvent",
    "MinimizeEvent", "MaximizeEvent", "ActivateEvent", "DeactivateEvent", "EnterIdleEvent",
    "CancelModeEvent", "PrintEvent", "PrintClientEvent", "FindReplaceEvent",
    "BeginOwnerDrawEvent", "EndOwnerDrawEvent", "DataAvailableEvent", "DataRequestEvent",
    "DataOpenEvent", "DataCloseEvent", "EndSessionEvent", "QueryEndSessionEvent",
    "ProcessAttachEvent", "ProcessDetachEvent", "ThreadAttachEvent", "ThreadDetachEvent",
    "NeedItemTextEvent", "MediaNotifyErrorEvent", "MediaNotifyMediaEvent",
    "MediaNotifyModeEvent", "MediaNotifyPosEvent", "MediaNotifySizeEvent",
    "AnimationStartEvent", "AnimationStopEvent", "ToolbarDragEndEvent", "DeltaPositionEvent",
    "DeviceChangeEvent", "DisplayChangeEvent", "PowerBroadcastEvent", "SettingChangeEvent",
    "UserChangedEvent", "InputLangChangeEvent", "InputLangChangeRequestEvent",
    "SysColorChangeEvent", "SysDeadCharEvent", "CanInplaceActivateEvent",
    "PropertyRequestEditEvent", "PropertyChangedEvent", "InplaceActivateEvent",
    "InplaceDeactivateEvent", "UIActivateEvent", "UIDeactivateEvent", "PosRectChangeEvent",
    "SetStatusTextEvent", "RequestBorderSpaceEvent", "SetBorderSpaceEvent", "GetBorderEvent",
    "ViewChangeEvent", "UpdateExtentsEvent", "SimpleFramePreMessageFilterEvent",
    "SimpleFramePostMessageFilterEvent", "NewObjectEvent", "AutomationErrorEvent",
    "ConnectEvent", "DisconnectEvent", "FetchDataEvent", "MoveCursorEvent"};
static_assert(sizeof(kEventNames) / sizeof(kEventNames[0]) == 156, "156 fixed events");

// The process-wide cache of free chain nodes and its lock.
struct NodeCache {
  CRITICAL_SECTION lock;
  wllist_header free;
  WULong count;
  WULong limit;
  NodeCache() : count(0), limit(50) {
    ::InitializeCriticalSection(&lock);
    wllist_init(&free);
  }
  ~NodeCache() {
    Flush();
    ::DeleteCriticalSection(&lock);
  }
  // Critical sections can be entered again by the thread that owns them, so a caller already
  // holding the lock may flush. The limit stays as it is.
  void Flush() {
    ::EnterCriticalSection(&lock);
    while (free.first) WMemory::Deallocate(wllist_remove(&free, free.first), false);
    count = 0;
    ::LeaveCriticalSection(&lock);
  }
};

NodeCache g_cache VX_INIT_LEVEL(41);

struct CacheLock {
  CacheLock() { ::EnterCriticalSection(&g_cache.lock); }
  ~CacheLock() { ::LeaveCriticalSection(&g_cache.lock); }
};

// Called with the cache lock held.
void ReleaseNode(wllist_header* chain, Node* node) {
  wllist_remove(chain, node);
  // count must equal the length of the free chain, so each link or unlink there changes it under
  // the same lock. With a limit of 0 the test fails for every node and nothing is cached.
  if (g_cache.count < g_cache.limit) {
    wllist_append(&g_cache.free, node);
    ++g_cache.count;
  } else {
    WMemory::Deallocate(node, false);
  }
}

inline bool SameHandler(WEventHandler a, WEventHandler b) { return a == b; }

inline int Lower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool EqualNoCase(const char* a, const char* b) {
  while (*a && *b) {
    if (Lower(static_cast<unsigned char>(*a)) != Lower(static_cast<unsigned char>(*b)))
      return false;
    ++a;
    ++b;
  }
  // At least one string has ended here, so the characters are equal only if both have: "Click"
  // against "ClickEvent" compares 0 with 'E' and fails.
  return *a == *b;
}

}  // namespace

// Ties the id to the name table, where "NullEvent" stands at index 26.
static_assert(NullEvent == 26, "the record's initial id");

WEventGenerator::WEventGenerator() : _presenceMask(0), _fixedPresence{} { wllist_init(&_handlers); }

WEventGenerator::~WEventGenerator() {
  // Held over the whole loop, because ReleaseNode changes the shared cache for each node.
  CacheLock lock;
  while (_handlers.first) ReleaseNode(&_handlers, reinterpret_cast<Node*>(_handlers.first));
}

WEventGenerator::event_data* WEventGenerator::FindEvent(WEventID id) const {
  for (Node* n = reinterpret_cast<Node*>(_handlers.first); n; n = n->next) {
    if (n->id == id) return n;
    // The chain ascends by id, so a larger id proves that the wanted one is absent.
    if (n->id > id) break;
  }
  return nullptr;
}

WBool WEventGenerator::SetEventHandler(WEventID id, WObject* object, WEventHandler handler,
                                       void* userData, WInt* position) {
  W_TRACE_SCOPE("WBool WEventGenerator::SetEventHandler(WEventID, WObject*, WEventHandler, void*, WInt*)");
  if (id == WInvalidEventID) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  Node* node = nullptr;
  {
    // The lock covers just the cache. It is released before the allocation, so other threads
    // needn't wait for that.
    CacheLock lock;
    if (g_cache.free.first) {
      node = reinterpret_cast<Node*>(wllist_remove(&g_cache.free, g_cache.free.first));
      --g_cache.count;
    }
  }
  if (!node) node = static_cast<Node*>(WMemory::Allocate(sizeof(Node), false));
  if (!node) return false;
  // A node from the cache still holds its former values, so every field is set again.
  node->prev = node->next = nullptr;
  node->id = id;
  node->object = object;
  node->handler = handler;
  node->userData = userData;

  Node* at = reinterpret_cast<Node*>(_handlers.first);
  WInt count = 0;
  // Finds the node to insert before, keeping the ids ascending. Without a position the new handler
  // goes ahead of those with the same id, so the latest registered runs first. With one, *position
  // handlers of that id stay ahead of it: in the chain 5, 5, 9, id 5 with position 1 lands between
  // the two fives. A position of -1 or one beyond the last matches no count and places it after
  // them, before 9.
  while (at) {
    if (at->id < id) {
      at = at->next;
      continue;
    }
    if (at->id > id) break;
    if (!position || count == *position) break;
    ++count;
    at = at->next;
  }
  if (at)
    wllist_insert_before(&_handlers, at, node);
  else
    wllist_append(&_handlers, node);
  // Ids that are equal modulo 32 share a bit in this mask, and removal clears none, so a set bit
  // means only that a handler may exist. The fixed ids also get a bit each: id 33 sets bit 1 here
  // and bit 1 of _fixedPresence[1].
  _presenceMask |= 1UL << (static_cast<WULong>(id) & 31);
  if (static_cast<WULong>(id) < WFixedEventCount)
    _fixedPresence[static_cast<WULong>(id) / 32] |= 1UL << (static_cast<WULong>(id) & 31);
  return true;
}

// Finds the first handler of the id, or, with after given, the one that follows the first node
// holding that function. The outputs are set to null when there is none, but stay untouched if
// object or handler is a null pointer.
WBool WEventGenerator::GetEventHandler(WEventID id, WObject** object, WEventHandler* handler,
                                       void** userData, WEventHandler after) const {
  if (!object || !handler) return false;
  Node* answer = nullptr;
  bool passed = (after == nullptr);
  for (Node* n = reinterpret_cast<Node*>(_handlers.first); n; n = n->next) {
    if (n->id < id) continue;
    if (n->id > id) break;
    if (passed) {
      answer = n;
      break;
    }
    // Tested after the passed check, so the node that matches is itself skipped and the next one
    // of the id becomes the answer.
    if (SameHandler(n->handler, after)) passed = true;
  }
  if (answer) {
    *object = answer->object;
    *handler = answer->handler;
    if (userData) *userData = answer->userData;
    // A node registered with a null object or handler fills the outputs yet answers false.
    return answer->object && answer->handler;
  }
  *object = nullptr;
  *handler = nullptr;
  if (userData) *userData = nullptr;
  return false;
}

WBool WEventGenerator::HasEventHandler(WEventID id) const {
  // Looks at the first node of the id alone, the one that a raise reaches first.
  event_data* n = FindEvent(id);
  return n && n->object && n->handler;
}

// Needs a non-null n that already has the id, since the loop tests only at its end. Handlers
// before start are counted but not called: with start 1 the first is passed over and the second is
// called with count 1.
WBool WEventGenerator::Walk(const event_data* n, WEventID id, WObject* source,
                            WEventData* record, WInt count, WInt start) {
  do {
    // Read the successor first: a handler may remove its own node.
    const Node* following = n->next;
    if (count >= start && CallNode(n, id, source, record, count)) return true;
    ++count;
    n = following;
  } while (n && n->id == id);
  return false;
}

// Calls the handlers of the id and answers whether one handled the event. result works both ways:
// its value seeds the record before the walk and receives the record's result afterwards. With no
// handler, *result is merely copied into data, if both are given.
WBool WEventGenerator::Raise(WEventID id, WObject* source, WEventData* data, WLong* result,
                             WInt start) const {
  const Node* n = FirstOf(id);
  if (!n) {
    if (result && data) data->result = *result;
    return false;
  }
  // Without the raiser's record the handlers get a default one.
  WEventData local;
  WEventData* record = data ? data : &local;
  VexmolPerThreadData* thread = EnterDispatch();
  if (result) record->result = *result;
  const WBool handled = Walk(n, id, source, record, 0, start);
  if (result) *result = record->result;
  // Every path past EnterDispatch must come here with the thread data it returned, so don't add a
  // return in between.
  LeaveDispatch(thread);
  return handled;
}

WBool WEventGenerator::RemoveAllEventHandlers() {
  CacheLock lock;
  while (_handlers.first) ReleaseNode(&_handlers, reinterpret_cast<Node*>(_handlers.first));
  return true;
}

// Without all, the first node of the id goes and *index becomes 0. With all, every node of the id
// goes and *index becomes -1. When nothing matches, *index isn't written.
WBool WEventGenerator::RemoveEventHandler(WEventID id, WBool all, WInt* index) {
  CacheLock lock;
  bool any = false;
  WInt count = 0;
  Node* n = reinterpret_cast<Node*>(_handlers.first);
  while (n && n->id <= id) {
    // Read before the release, which relinks the node into the cache or frees it.
    Node* following = n->next;
    if (n->id == id) {
      ReleaseNode(&_handlers, n);
      if (!all) {
        if (index) *index = count;
        return true;
      }
      any = true;
      ++count;
    }
    n = following;
  }
  if (all && any && index) *index = -1;
  return any;
}

// Removes the first node where id, object and function all match. *index gets the number of
// handlers of that id ahead of it, the same count SetEventHandler takes as its position, so
// passing it back restores the old place.
WBool WEventGenerator::RemoveEventHandler(WEventID id, WObject* object, WEventHandler handler,
                                          WInt* index) {
  CacheLock lock;
  WInt count = 0;
  for (Node* n = reinterpret_cast<Node*>(_handlers.first); n && n->id <= id; n = n->next) {
    if (n->id != id) continue;
    if (n->object == object && SameHandler(n->handler, handler)) {
      ReleaseNode(&_handlers, n);
      if (index) *index = count;
      return true;
    }
    ++count;
  }
  return false;
}

// Registers entries up to the first with a null handler; a null list registers none. As no
// position is passed, a later entry for an id runs before an earlier one. Entries without an
// object get defaultObject, or this generator if that is null too.
WBool WEventGenerator::SetEventHandlerList(const WEventHandlerList* list, WObject* defaultObject) {
  if (!defaultObject) defaultObject = this;
  for (; list && list->handler; ++list)
    SetEventHandler(list->id, list->object ? list->object : defaultObject, list->handler,
                    list->userData, nullptr);
  return true;
}

WEventID WEventGenerator::EventID(const char* name) {
  // Values below 0x10000, null among them, are no string addresses and must not be read as text.
  if (reinterpret_cast<ULONG_PTR>(name) < 0x10000) return WInvalidEventID;
  for (WEventID i = 0; i < WFixedEventCount; ++i)
    if (EqualNoCase(name, kEventNames[i])) return i;
  // A name outside the table becomes a string atom. Atoms ignore case as the table search does,
  // and the same name gives the same atom, so ids stay stable while the atom exists.
  ATOM atom = ::AddAtomA(name);
  WEventID value = static_cast<WEventID>(atom) & 0xFFFF;
  // A failed atom (0) or an integer atom of a name such as "#5" would alias a fixed id.
  if (value < 0xC000) return WInvalidEventID;
  return value;
}

WULong WEventGenerator::GetCacheSize() { return g_cache.limit; }

// Lowering the limit frees the surplus at once, while raising it only lets later removals keep
// more nodes. GetCacheSize reports this limit, not the number of nodes held.
WBool WEventGenerator::SetCacheSize(WULong size) {
  CacheLock lock;
  g_cache.limit = size;
  while (g_cache.count > size && g_cache.free.first) {
    WMemory::Deallocate(wllist_remove(&g_cache.free, g_cache.free.first), false);
    --g_cache.count;
  }
  return true;
}

void WEventGenerator::FlushCache() { g_cache.Flush(); }
