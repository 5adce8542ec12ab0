// Event generators, event ids and event records.
#pragma once
#include <type_traits>
#include <utility>

#include "wllist.hpp"
#include "wobject.hpp"
#include "wperthread.hpp"

class WEventData;
typedef WBool (WObject::*WEventHandler)(WObject* source, WEventData* data);

namespace vexmol_detail {
template <class T, class = void>
struct WIsComplete {
  static constexpr bool value = false;
};
template <class T>
struct WIsComplete<T, decltype(void(sizeof(T)))> {
  static constexpr bool value = true;
};
// True for a class derived from (or being) Base; a class only declared here is taken on trust.
template <class Base, class T>
constexpr bool WDerivesOrUnknown() {
  if constexpr (WIsComplete<T>::value)
    return std::is_base_of<Base, T>::value;
  else
    return std::is_class<T>::value;
}
// A handler is a member function of a WObject class answering WBool and taking the source (a
// WObject or a class derived from it) and the event record (WEventData or a record derived
// from it).
template <class C, class S, class D>
constexpr bool WCheckHandler() {
  static_assert(std::is_base_of<WObject, C>::value,
                "W_EVENT_HANDLER: the handler must be a member of a class derived from WObject");
  static_assert(WDerivesOrUnknown<WObject, S>(),
                "W_EVENT_HANDLER: the handler's first parameter must be WObject* (the source)");
  static_assert(WDerivesOrUnknown<WEventData, D>(),
                "W_EVENT_HANDLER: the handler's second parameter must be WEventData* or a pointer "
                "to a record derived from it");
  return std::is_base_of<WObject, C>::value;
}
template <class F>
struct WHandlerShape {
  static constexpr bool value = false;
};
template <class C, class S, class D>
struct WHandlerShape<WBool (C::*)(S*, D*)> {
  static constexpr bool value = true;
  typedef C Class;
  typedef S Source;
  typedef D Record;
};
template <class C, class S, class D>
struct WHandlerShape<WBool (C::*)(S*, D*) const> : WHandlerShape<WBool (C::*)(S*, D*)> {};
template <class C, class S, class D>
struct WHandlerShape<WBool (C::*)(S*, D*) noexcept> : WHandlerShape<WBool (C::*)(S*, D*)> {};
template <class C, class S, class D>
struct WHandlerShape<WBool (C::*)(S*, D*) const noexcept> : WHandlerShape<WBool (C::*)(S*, D*)> {};
// Whether a member function pointer of a class converts to one of WObject: only where WObject
// is a public, non-virtual base that the class has once.
template <class M, class = void>
struct WConvertsToHandler {
  static constexpr bool value = false;
};
template <class M>
struct WConvertsToHandler<M, decltype(void(static_cast<WEventHandler>(std::declval<M>())))> {
  static constexpr bool value = true;
};
// The handler's parameter types are taken as the library passes them; its class is converted,
// so that the library's call on the WObject part reaches the handler's own object.
template <class F>
WEventHandler WCheckedHandler(F fn) {
  static_assert(WHandlerShape<F>::value,
                "W_EVENT_HANDLER: the handler must be a member function "
                "WBool (WObject* source, WEventData* data)");
  if constexpr (WHandlerShape<F>::value) {
    typedef WHandlerShape<F> Shape;
    typedef WBool (Shape::Class::*Own)(WObject*, WEventData*);
    if constexpr (WCheckHandler<typename Shape::Class, typename Shape::Source,
                                typename Shape::Record>()) {
      static_assert(WConvertsToHandler<Own>::value,
                    "W_EVENT_HANDLER: WObject must be a public, non-virtual base that the "
                    "handler's class has only once: a member function of a class reaching "
                    "WObject through a virtual base cannot become a WObject member function");
      if constexpr (WConvertsToHandler<Own>::value)
        return static_cast<WEventHandler>(reinterpret_cast<Own>(fn));
    }
  }
  return nullptr;
}
}  // namespace vexmol_detail

// Gives a member function of a class derived from WObject as a WEventHandler; a member function
// whose signature is not a handler's, or whose class cannot convert it, does not compile.
#define W_EVENT_HANDLER(fn) ::vexmol_detail::WCheckedHandler(fn)

enum WFixedEventID : WEventID {
  MouseMoveEvent, GetCursorEvent, GotFocusEvent, LostFocusEvent, ValidateEvent,
  PositionChangingEvent, SizeChangingEvent, PositionChangedEvent, EraseBackgroundEvent,
  PaintEvent, NonClientPaintEvent, ResizeEvent, NotifyEvent, CommandEvent, SystemCommandEvent,
  ControlColorEvent, NeedToolTipTextEvent, MoveEvent, ScrollEvent, UpdateEvent, ChangeEvent,
  PaletteChangedEvent, QueryNewPaletteEvent, ClientRectChangeEvent, ShowEvent, HideEvent,
  NullEvent, UnknownEvent, ClickEvent, DoubleClickEvent, LeftButtonUpEvent, LeftButtonDownEvent,
  LeftButtonDoubleEvent, MiddleButtonUpEvent, MiddleButtonDownEvent, MiddleButtonDoubleEvent,
  RightButtonUpEvent, RightButtonDownEvent, RightButtonDoubleEvent, SelectEvent, DropDownEvent,
  ContextMenuEvent, DragContinueEvent, DragDropEvent, DragEndEvent, DragEnterEvent,
  DragFeedbackEvent, DragLeaveEvent, DragOverEvent, DragStartEvent, DragScrollEvent,
  DragFillEvent, InitializeEvent, StartEvent, RunEvent, EndEvent, QuerySiblingEvent,
  PageSelectEvent, PageUnselectEvent, ApplyNowOrOKEvent, OKEvent, CancelEvent, HelpEvent,
  ContextHelpEvent, BackEvent, NextEvent, FinishEvent, QueryCancelEvent, BeginLabelEditEvent,
  EndLabelEditEvent, ExpandEvent, CollapseEvent, MeasureItemEvent, DrawItemEvent,
  CompareItemEvent, DeleteItemEvent, DropFileEvent, ColumnClickEvent, UserEvent, CloseEvent,
  RightClickEvent, MessageHookEvent, CreateEvent, DestroyEvent, TimerEvent, HitTestEvent,
  KeyUpEvent, KeyDownEvent, SystemKeyDownEvent, CharacterPressEvent, MenuSelectEvent,
  InitPopupMenuEvent, InitMenuEvent, PrivateMessageEvent, MinimizeEvent, MaximizeEvent,
  ActivateEvent, DeactivateEvent, EnterIdleEvent, CancelModeEvent, PrintEvent, PrintClientEvent,
  FindReplaceEvent, BeginOwnerDrawEvent, EndOwnerDrawEvent, DataAvailableEvent,
  DataRequestEvent, DataOpenEvent, DataCloseEvent, EndSessionEvent, QueryEndSessionEvent,
  ProcessAttachEvent, ProcessDetachEvent, ThreadAttachEvent, ThreadDetachEvent,
  NeedItemTextEvent, MediaNotifyErrorEvent, MediaNotifyMediaEvent, MediaNotifyModeEvent,
  MediaNotifyPosEvent, MediaNotifySizeEvent, AnimationStartEvent, AnimationStopEvent,
  ToolbarDragEndEvent, DeltaPositionEvent, DeviceChangeEvent, DisplayChangeEvent,
  PowerBroadcastEvent, SettingChangeEvent, UserChangedEvent, InputLangChangeEvent,
  InputLangChangeRequestEvent, SysColorChangeEvent, SysDeadCharEvent, CanInplaceActivateEvent,
  PropertyRequestEditEvent, PropertyChangedEvent, InplaceActivateEvent, InplaceDeactivateEvent,
  UIActivateEvent, UIDeactivateEvent, PosRectChangeEvent, SetStatusTextEvent,
  RequestBorderSpaceEvent, SetBorderSpaceEvent, GetBorderEvent, ViewChangeEvent,
  UpdateExtentsEvent, SimpleFramePreMessageFilterEvent, SimpleFramePostMessageFilterEvent,
  NewObjectEvent, AutomationErrorEvent, ConnectEvent, DisconnectEvent, FetchDataEvent,
  MoveCursorEvent,
  WFixedEventCount
};

// Answered by WEventGenerator::EventID for a name that can have no id; never raised.
const WEventID WInvalidEventID = -1;

class VXM_API WEventData {
 public:
  // Inline: a record is built on the stack for every raised event.
  WEventData()
      : sender(nullptr),
        handler(nullptr),
        id(26 /* NullEvent */),
        result(0),
        userData(nullptr),
        handlerIndex(0) {}
  ~WEventData() {}

  WObject* sender;
  WEventHandler handler;
  WEventID id;
  WLong result;
  void* userData;
  WInt handlerIndex;

 private:
  friend class WEventGenerator;
  // The default record of a raise, whose fields the raise fills before any handler sees it.
  struct Unfilled {};
  explicit WEventData(Unfilled) {}
};

struct WEventHandlerList {
  WEventID id;
  WEventHandler handler;
  WObject* object;
  void* userData;
};

class VXM_API WEventGenerator : public WObject {
  W_CLASS_IDENTITY(WEventGenerator)
 public:
  struct event_data {
    event_data* prev;
    event_data* next;
    WEventID id;
    WObject* object;
    WEventHandler handler;
    void* userData;
  };

  WEventGenerator();
  WEventGenerator(const WEventGenerator&) = delete;
  WEventGenerator& operator=(const WEventGenerator&) = delete;
  virtual ~WEventGenerator();

  virtual event_data* FindEvent(WEventID id) const;
  virtual WBool SetEventHandler(WEventID id, WObject* object, WEventHandler handler,
                                void* userData = nullptr, WInt* position = nullptr);
  virtual WBool GetEventHandler(WEventID id, WObject** object, WEventHandler* handler,
                                void** userData = nullptr, WEventHandler after = nullptr) const;
  virtual WBool HasEventHandler(WEventID id) const;
  // Inline: most raises find no handler of their id, which the presence bits tell without a call,
  // and most of the others end at the first handler of their id, which needs no call into the
  // library.
  __attribute__((always_inline)) virtual WBool CallEventHandler(
      WEventID id, WObject* source, WEventData* data = nullptr, WLong* result = nullptr,
      WInt start = 0) const {
    const WULong bit = 1UL << (static_cast<WULong>(id) & 31);
    const event_data* n = nullptr;
    if (static_cast<WULong>(id) < WFixedEventCount) {
      // A fixed id's own bit is set with its mask bit: it alone tells.
      if (__builtin_expect(!(_fixedPresence[static_cast<WULong>(id) / 32] & bit), 1)) {
        if (!(_presenceMask & bit)) return false;
      } else {
        n = FirstOf(id);
      }
    } else {
      if (__builtin_expect(!(_presenceMask & bit), 1)) return false;
      n = FirstOf(id);
    }
    if (__builtin_expect(!n, 1)) {
      if (result && data) data->result = *result;
      return false;
    }
    if (start != 0) return Raise(id, source, data, result, start);
    VexmolPerThreadData* thread = EnterDispatch();
    WEventData local{WEventData::Unfilled()};
    WEventData* record = data ? data : &local;
    if (result)
      record->result = *result;
    else if (!data)
      local.result = 0;
    // Read the successor first: a handler may remove its own node.
    const event_data* following = n->next;
    WBool handled = CallNode(n, id, source, record, 0);
    if (!handled && following && following->id == id)
      handled = Walk(following, id, source, record, 1, 0);
    if (result) *result = record->result;
    LeaveDispatch(thread);
    return handled;
  }
  virtual WBool RemoveAllEventHandlers();
  virtual WBool RemoveEventHandler(WEventID id, WBool all = false, WInt* index = nullptr);
  virtual WBool RemoveEventHandler(WEventID id, WObject* object, WEventHandler handler,
                                   WInt* index = nullptr);

  WBool SetEventHandlerList(const WEventHandlerList* list, WObject* defaultObject = nullptr);

  static WEventID EventID(const char* name);
  static WULong GetCacheSize();
  static WBool SetCacheSize(WULong size);
  static void FlushCache();

 private:
  // The thread's event-dispatch depth, raised for the time of one raise; back at 0, the thread's
  // pending deletions are no longer held.
  static VexmolPerThreadData* EnterDispatch() {
    VexmolPerThreadData* thread = WGetPerThreadData();
    if (thread) ++thread->dispatchDepth;
    return thread;
  }
  static void LeaveDispatch(VexmolPerThreadData* thread) {
    if (thread && thread->dispatchDepth && !--thread->dispatchDepth)
      thread->deletionPending = false;
  }

  // The first node of id in the sorted chain; null when it has none.
  const event_data* FirstOf(WEventID id) const {
    const event_data* n = reinterpret_cast<const event_data*>(_handlers.first);
    while (n && n->id < id) n = n->next;
    return n && n->id == id ? n : nullptr;
  }

  // Fills the record for one node and runs its handler; true when the handler took the event.
  static WBool CallNode(const event_data* n, WEventID id, WObject* source, WEventData* record,
                        WInt index) {
    record->sender = source;
    record->handler = n->handler;
    record->id = id;
    record->userData = n->userData;
    record->handlerIndex = index;
    WObject* target = n->object;
    WEventHandler fn = n->handler;
    return target && fn && (target->*fn)(source, record);
  }

  // Runs the handlers of id from node n (the count-th of its id) on, skipping those below start,
  // until one takes the event.
  static WBool Walk(const event_data* n, WEventID id, WObject* source, WEventData* record,
                    WInt count, WInt start);
  // The raise from a start index other than 0.
  WBool Raise(WEventID id, WObject* source, WEventData* data, WLong* result, WInt start) const;

  WULong _presenceMask;
  wllist_header _handlers;
  // One bit per fixed id ever given a handler (never cleared): a raise of a fixed id whose mask bit
  // another id shares is answered without walking the chain.
  WULong _fixedPresence[(WFixedEventCount + 31) / 32];
};
