// The window's side of the library's drag and drop and of docking: the drag
// loop and its default handlers, and the docking state that the dispatch and
// the docking frames use.
#include <vexmol/wapplication.hpp>
#include <vexmol/wdock.hpp>
#include <vexmol/wdrag.hpp>
#include <vexmol/werror.hpp>
#include <vexmol/wthread.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>
#include <vexmol/wwinevent.hpp>

#include "windows/wdragimpl.hpp"
#include "windows/wwinimpl.hpp"

namespace {

// Per thread: the window the default filter made the start-drag message for,
// and whether a drag loop runs.
DWORD g_filterDragSlot = TLS_OUT_OF_INDEXES;
DWORD g_dragLoopSlot = TLS_OUT_OF_INDEXES;

// Allocates both slots when the library is initialised and gives them back at unload. The
// destructor resets the indexes to TLS_OUT_OF_INDEXES, the value the functions below test for, so
// a call that comes later finds no slot instead of using a freed one.
struct DragSlotsInit {
  DragSlotsInit() {
    g_filterDragSlot = ::TlsAlloc();
    g_dragLoopSlot = ::TlsAlloc();
  }
  ~DragSlotsInit() {
    if (g_filterDragSlot != TLS_OUT_OF_INDEXES)
      ::TlsFree(g_filterDragSlot);
    if (g_dragLoopSlot != TLS_OUT_OF_INDEXES)
      ::TlsFree(g_dragLoopSlot);
    g_filterDragSlot = g_dragLoopSlot = TLS_OUT_OF_INDEXES;
  }
};
DragSlotsInit g_dragSlotsInit VX_INIT_LEVEL(64);

// Both codes have bit 29 set, which Windows keeps for application-defined errors, so they can't be
// mistaken for a system error. DoStartFakeDrag reports them through SetLastError.
const WULong kErrorInvalidTarget = 0x20000005;
const WULong kErrorDragNotStarted = 0x20000006;

// Any non-null value in the slot means that a loop runs on the calling thread. If the slot could
// not be allocated, the answer is false.
bool InDragLoop() {
  return g_dragLoopSlot != TLS_OUT_OF_INDEXES &&
         ::TlsGetValue(g_dragLoopSlot) != nullptr;
}

// Marks the thread for the lifetime of one loop. The earlier value is kept and put back, so when a
// handler starts a second drag inside a first, the end of the inner loop doesn't wipe the outer
// loop's mark.
struct DragLoopMark {
  void *previous;
  DragLoopMark() : previous(nullptr) {
    if (g_dragLoopSlot == TLS_OUT_OF_INDEXES)
      return;
    previous = ::TlsGetValue(g_dragLoopSlot);
    ::TlsSetValue(g_dragLoopSlot, reinterpret_cast<void *>(1));
  }
  ~DragLoopMark() {
    if (g_dragLoopSlot != TLS_OUT_OF_INDEXES)
      ::TlsSetValue(g_dragLoopSlot, previous);
  }
};

// The drag target of a window handle: its library object, else (for a child
// window) its parent's. Only windows of the dragging thread are targets: their
// events are raised here.
WWindow *DragTargetOf(HWND window) {
  DWORD thread = ::GetCurrentThreadId();
  while (window) {
    // A window of another thread ends the search at once; its parents are not tried.
    if (::GetWindowThreadProcessId(window, nullptr) != thread)
      return nullptr;
    WWindow *object = WWindow::FindWindowA(window);
    if (object)
      return object;
    // GetParent returns the owner for a top-level window, so without this test the walk would
    // climb from a popup to its owner and offer the drag to a window that isn't under the cursor.
    if (!(::GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
      return nullptr;
    window = ::GetParent(window);
  }
  return nullptr;
}

// Picks one effect from those both sides permit. Shift with Control asks for a link, Control for a
// copy, and a move is the fallback. If the source allows copy and move but the target accepts just
// copy, the result is none without keys and copy with Control held. Shift with Control also ends
// as a copy when no link is permitted.
WULong EffectFor(WULong keyState, WULong allowed, WULong accepted) {
  WULong both = allowed & accepted;
  bool shift = (keyState & WKSShift) != 0,
       control = (keyState & WKSControl) != 0;
  if ((both & WDragEffectLink) && shift && control)
    return WDragEffectLink;
  if ((both & WDragEffectCopy) && control)
    return WDragEffectCopy;
  if (both & WDragEffectMove)
    return WDragEffectMove;
  return WDragEffectNone;
}

// After a handler: the state's change wins over the record's.
void Reconcile(WDragInfo &info, WDragEventData &record, WULong before) {
  // Suppose the handler was offered a move. If it sets record.effect to copy and leaves info
  // alone, copy results; if it also sets info.effect to 0, then 0 results. Both fields end up
  // equal, which the next comparison with a "before" value relies on.
  WULong effect = info.effect != before ? info.effect : record.effect;
  info.effect = record.effect = effect;
}

// Tells whether the target's list, separated by semicolons, names the source's tag. An empty or
// null tag on either side matches nothing, so two windows without tags don't accept each other's
// drags.
WBool TagsMatch(const WString &targetTags, const WString &sourceTag) {
  if (targetTags.GetEmpty() || targetTags.GetNull() || sourceTag.GetEmpty() ||
      sourceTag.GetNull())
    return false;
  if (targetTags.Position(';') == static_cast<WULong>(-1))
    return WString::Compare(targetTags, sourceTag, true) == 0;
  // The range 0 to length - 1 covers the whole text. The empty case was turned away above, so
  // length - 1 can't wrap below zero.
  WULong length = targetTags.GetAnsiLength();
  WString::WStringArray parts =
      targetTags.Parse(";", false, "\"\"''", true, 0, length - 1);
  for (int i = 0; i < parts.GetCount(); ++i)
    if (WString::Compare(parts[i], sourceTag, true) == 0)
      return true;
  return false;
}

// Maps a button value to the message that ends its drag: 16 to the middle button, 2 to the right
// one. Other values, 0 included, count as the left button.
UINT EndMessageFor(WULong button) {
  return button == 16  ? WM_MBUTTONUP
         : button == 2 ? WM_RBUTTONUP
                       : WM_LBUTTONUP;
}

// DrawFocusRect works by XOR, so a second call with the same rectangle erases the first. Callers
// must therefore repeat the exact position and size they drew last, or a trace stays on the
// screen.
void DrawOutline(HDC display, const WPoint &at, LONG width, LONG height) {
  RECT r = {at.x, at.y, at.x + width, at.y + height};
  ::DrawFocusRect(display, &r);
}

} // namespace

// A thread holds one note at a time, so a newer window replaces an older one.
void VxNoteFilterDragStart(WWindowHandle window) {
  if (g_filterDragSlot != TLS_OUT_OF_INDEXES)
    ::TlsSetValue(g_filterDragSlot, window);
}

WBool VxTakeFilterDragStart(WWindowHandle window) {
  if (g_filterDragSlot == TLS_OUT_OF_INDEXES || !window)
    return false;
  // The note is cleared whether or not it names this window, so it serves one attempt at most and
  // an old note can't start a later drag.
  bool noted = ::TlsGetValue(g_filterDragSlot) == window;
  ::TlsSetValue(g_filterDragSlot, nullptr);
  return noted;
}

// ---- drag and drop
// -------------------------------------------------------------------------

WWindow *WWindow::FindDragSource(WDragEventData &record, WDragInfo *info) {
  // Walks from this window up through its parents until one agrees to be the source. A DragStart
  // handler decides by its result: WDragStart picks that window, WDragAskParent moves on to the
  // parent, and anything else ends the search with null. The record leaves here pointing at the
  // info that was used.
  WWindow *start = this;
  W_TRACE_SCOPE(
      "WWindow* WWindow::FindDragSource(WDragEventData&, WDragInfo*)");
  // Remembers whether the info was created here. That flag becomes record.ownsDragInfo, so the
  // record takes over the deletion of a made info but not of one the caller passed in.
  bool made = false;
  if (!info) {
    info = new WDragInfo;
    if (!info)
      return nullptr;
    info->Initialize(start);
    made = true;
  }
  for (WWindow *window = start; window; window = window->GetParent()) {
    // A window without a handler can still be a source through an outline mode, provided the
    // button held is the one the mode names. Otherwise the search stops here and the parents
    // aren't asked.
    if (!window->HasEventHandler(DragStartEvent)) {
      WDragMode mode = window->GetDragMode();
      bool outline =
          (mode == WDMOutlineLeft && (info->currentKeyState & WKSLeftButton)) ||
          (mode == WDMOutlineRight && (info->currentKeyState & WKSRightButton));
      if (!outline)
        break;
      // An info the record already owns is deleted before it is replaced; when the record holds
      // this same info, deletion would destroy the one in use.
      if (record.dragInfo != info) {
        if (record.ownsDragInfo)
          delete record.dragInfo;
        record.dragInfo = info;
        record.ownsDragInfo = made;
      }
      return window;
    }
    POINT p = {0, 0};
    ::GetCursorPos(&p);
    info->source = window;
    info->sourceHandle = window->GetHandle();
    info->currentPoint.x = p.x;
    info->currentPoint.y = p.y;
    info->currentKeyState = WApplication::GetKeyboardState();
    if (record.dragInfo != info) {
      if (record.ownsDragInfo)
        delete record.dragInfo;
      record.dragInfo = info;
      record.ownsDragInfo = made;
    }
    record.currentPoint.x = p.x;
    record.currentPoint.y = p.y;
    // Cancel is the starting value, so a handler that leaves the result untouched refuses the
    // drag.
    WLong result = WDragCancel;
    window->CallEventHandler(DragStartEvent, window, &record, &result);
    if (result == WDragStart)
      return window;
    if (result != WDragAskParent)
      return nullptr;
  }
  // Reached when the search ran out of windows or stopped at one without a handler. A made info
  // that the record never took over has no other owner and is freed here; one it did take over
  // stays with the record.
  if (made && record.dragInfo != info)
    delete info;
  return nullptr;
}

WBool WWindow::StartPrivateDrag(WULong button) {
  W_TRACE_SCOPE("WBool WWindow::StartPrivateDrag(WULong)");
  // Only the thread's own filter starts a drag this way, once, and never inside
  // a drag.
  if (!VxTakeFilterDragStart(_handle) || InDragLoop())
    return false;
  WDragEventData record;
  WDragInfo own;
  own.Initialize(this);
  record.dragInfo = &own;
  WWindow *source = FindDragSource(record, nullptr);
  // The search has normally swapped in an info of its own. If it hasn't, the record still points
  // at the local one and must let go of it.
  if (record.dragInfo == &own)
    record.dragInfo = nullptr;
  if (!source)
    return false;
  // The source can be a parent of this window, so the loop runs on that object. Passing null makes
  // DoStartDrag use the info that the search left in the record.
  return source->DoStartDrag(record, button, nullptr, false, true);
}

// Runs a modal drag loop with this window as source and returns when the button is released, the
// drag is cancelled or the application quits. The result is true in all these cases, so it says
// that a loop ran, not that something was dropped.
WBool WWindow::DoStartDrag(WDragEventData &record, WULong button,
                           WDragInfo *given, WBool notifySource,
                           WBool notifyTargets) {
  W_TRACE_SCOPE("WBool WWindow::DoStartDrag(WDragEventData&, WULong, "
                "WDragInfo*, WBool, WBool)");
  // From here to the return, StartPrivateDrag refuses on this thread, although the loop goes on
  // dispatching messages to other windows.
  DragLoopMark mark;
  UINT endMessage = EndMessageFor(button);
  WRect own = GetRectangle(false);
  LONG width = own.width, height = own.height;
  HDC display = ::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  WDragInfo loopState;
  // The state comes from the caller's info, else from the record, else from the local loopState.
  // The last must be unhooked from the record before returning, because the record can outlive
  // this call.
  WDragInfo *info = given;
  if (info) {
    if (!record.dragInfo)
      record.dragInfo = info;
  } else if (record.dragInfo) {
    info = record.dragInfo;
  } else {
    loopState.Initialize(this);
    info = &loopState;
    record.dragInfo = info;
  }
  bool outline = _dragMode == WDMOutlineLeft || _dragMode == WDMOutlineRight;

  // With the capture, mouse input over other windows of the desktop comes to this thread's queue.
  // Losing it cancels the drag further down.
  SetCapture(true);
  POINT cursor = {0, 0};
  ::GetCursorPos(&cursor);
  WPoint drawn;
  drawn.x = cursor.x;
  drawn.y = cursor.y;
  if (outline && display)
    DrawOutline(display, drawn, width, height);

  info->effect = 0;
  info->target = nullptr;
  info->targetHandle = nullptr;
  info->source = this;
  info->sourceHandle = _handle;
  info->PrepareImageList();
  // When no list was prepared, the info borrows the one embedded in the record. The ownership flag
  // must be false then, or the cleanup would delete a member of the record.
  if (!info->imageList) {
    info->imageList = &record.imageList;
    info->ownsImageList = false;
  }
  record.source = this;
  record.startPoint.x = record.currentPoint.x = cursor.x;
  record.startPoint.y = record.currentPoint.y = cursor.y;
  record.effect = 0;
  record.acceptedEffects = record.allowedEffects;
  record.button = button;

  // A mouse at rest sends nothing, so the timer's messages wake the fetch about every 50 ms. This
  // keeps scrolling alive and lets a lost capture be noticed.
  UINT_PTR timer = ::SetTimer(nullptr, 0, 50, nullptr);
  DWORD nextScroll = 0;
  bool scroll = false;
  // Set so that the first pass offers the drag to the window under the cursor before any message
  // has arrived.
  bool changed = true;
  bool quit = false;
  WLong outcome = 0;
  WMessage message;
  // The first pass computes nextScroll from message.time before anything was fetched, so the time
  // needs a real value here.
  message.time = ::GetMessageTime();

  // Offers the drag to the current target (enter or over) and then, when asked, to the source;
  // each may narrow the effect.
  auto offer = [&](WEventID id) {
    WULong effect = EffectFor(info->currentKeyState, record.allowedEffects,
                              record.acceptedEffects);
    info->effect = record.effect = effect;
    // Without a target, with targets not to be notified, or with a handler that returns false, the
    // effect drops to 0. The source is then asked with that 0 and can still change it.
    bool taken = info->target && notifyTargets &&
                 info->target->CallEventHandler(id, info->target, &record);
    if (!taken)
      info->effect = record.effect = 0;
    else
      Reconcile(*info, record, effect);
    if (notifySource) {
      WULong before = info->effect;
      record.effect = before;
      CallEventHandler(id, this, &record);
      Reconcile(*info, record, before);
    }
    // The result tells the loop whether the cursor lies in the target's scrolling band.
    return info->target &&
           info->target->InDragScrollInset(info->currentPoint, true);
  };

  // Each pass offers the drag and gives feedback if input came in, then takes one message and
  // settles the outcome. An outcome of 0 means carry on.
  for (;;) {
    info->cancelled = record.cancelled = false;
    if (changed) {
      info->Update();
      record.currentPoint = info->currentPoint;
      POINT at = {info->currentPoint.x, info->currentPoint.y};
      HWND under = ::WindowFromPoint(at);
      // A target window destroyed since the last pass gets no leave event; both of its fields are
      // dropped, so the code below treats what is under the cursor as new.
      if (info->targetHandle && !::IsWindow(info->targetHandle)) {
        info->targetHandle = nullptr;
        info->target = nullptr;
      }
      // The comparison is by handle, not by library object, so moving between two child windows
      // that resolve to the same object still raises leave and enter.
      if (under && under == info->targetHandle) {
        scroll = offer(DragOverEvent);
      } else {
        if (info->targetHandle) {
          if (info->target && notifyTargets)
            info->target->CallEventHandler(DragLeaveEvent, info->target,
                                           &record);
          if (notifySource)
            CallEventHandler(DragLeaveEvent, this, &record);
        }
        if (under) {
          // A new target starts from everything the source allows.
          record.acceptedEffects = record.allowedEffects;
          info->targetHandle = under;
          // This may be null, for instance over another application's window. The handle is stored
          // all the same, so staying over that window counts as "over" and not as entering again.
          info->target = DragTargetOf(under);
          scroll = offer(DragEnterEvent);
          // The first scroll comes at least 50 ms after entering, so a cursor that just crosses
          // the border band doesn't scroll the target.
          nextScroll = message.time + 50;
        } else {
          info->targetHandle = nullptr;
          info->target = nullptr;
          info->effect = record.effect = 0;
          scroll = false;
        }
      }
    }

    outcome = WDragUseDefaultCursors;
    record.effect = info->effect;
    if (changed) {
      WULong before = info->effect;
      if (!CallEventHandler(DragFeedbackEvent, this, &record, &outcome))
        outcome = WDragUseDefaultCursors;
      Reconcile(*info, record, before);
      // The old outline is erased at its stored position before the new one is drawn. The order of
      // these three lines keeps `drawn` equal to what is on the screen.
      if (outline && display) {
        DrawOutline(display, drawn, width, height);
        drawn = info->currentPoint;
        DrawOutline(display, drawn, width, height);
      }
      if (outcome == WDragUseDefaultCursors) {
        WULong effect = info->effect;
        // If several bits are set, move wins over link and link over copy. The cursor indexes are
        // 0 for copy, 1 for link, 2 for move and 3 for no drop.
        int index = (effect & WDragEffectMove)   ? 2
                    : (effect & WDragEffectLink) ? 1
                    : (effect & WDragEffectCopy) ? 0
                                                 : 3;
        HCURSOR shape = VxDragCursor(index);
        if (shape)
          ::SetCursor(shape);
      }
    }

    changed = false;
    outcome = 0;
    int fetched = WCurrentThread::FetchMessage(message, true, true);
    // The quit message was taken out of the queue here, so it is posted again for the outer
    // message loop. The quit flag then suppresses the closing events.
    if (fetched == 0) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      quit = true;
      break;
    }
    if (fetched < 0) {
      outcome = WDragCancel;
    } else {
      // The signed difference survives the wrap of the millisecond counter: with nextScroll at
      // 0xFFFFFFF0 and a message time of 0x10 it is 32, so the scroll is due. A plain comparison
      // would fail there for a very long time.
      if (scroll && static_cast<LONG>(message.time - nextScroll) >= 0) {
        if (info->target && notifyTargets)
          info->target->CallEventHandler(DragScrollEvent, info->target,
                                         &record);
        if (notifySource)
          CallEventHandler(DragScrollEvent, this, &record);
        nextScroll = message.time + 50;
      }
      UINT m = message.message;
      // Mouse and keyboard input belongs to the drag and isn't dispatched. The mouse range ends at
      // 0x209, WM_MBUTTONDBLCLK, so wheel messages go to the dispatch along with paint and timer
      // messages.
      if ((m >= WM_MOUSEFIRST && m <= 0x209) ||
          (m >= WM_KEYFIRST && m <= 0x108)) {
        changed = true;
        // A release drops if one of the three low effect bits is set; with effect 0 it cancels. An
        // outline drag drops anyway, since it moves a frame and needs no accepting target.
        if (m == endMessage)
          outcome = ((info->effect & 7) || outline) ? WDragDrop : WDragCancel;
        else if (m == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
          outcome = WDragCancel;
          info->cancelled = record.cancelled = true;
        }
      } else {
        WCurrentThread::DispatchMessageA(message);
      }
    }
    // Dispatched messages can take the capture away or destroy this window. The test for a null
    // handle is needed because a missing capture is null too and would otherwise compare equal.
    if (::GetCapture() != _handle || !_handle) {
      outcome = WDragCancel;
      info->cancelled = record.cancelled = true;
    }
    info->Update();
    record.currentPoint = info->currentPoint;
    // The source sees the proposed outcome in record.result and can replace it through the
    // pointer, for example to continue after a release. Passes without input skip the question, so
    // a capture lost on a timer message ends the drag directly.
    if (changed) {
      record.result = outcome;
      CallEventHandler(DragContinueEvent, this, &record, &outcome);
    }
    if (outcome != 0)
      break;
  }

  if (_handle && ::GetCapture() == _handle)
    ::ReleaseCapture();
  // The last outline is still on the screen, and drawing it once more removes it. This has to come
  // before the DC is deleted.
  if (outline && display)
    DrawOutline(display, drawn, width, height);
  if (display)
    ::DeleteDC(display);
  if (timer)
    ::KillTimer(nullptr, timer);
  // An owned list is deleted, a borrowed one stays with the record. Clearing pointer and flag
  // before the closing events keeps DragEndHandler from deleting the same list again.
  if (info->ownsImageList)
    delete info->imageList;
  info->imageList = nullptr;
  info->ownsImageList = false;
  if (!quit) {
    // The last target gets exactly one closing event, drop or leave, unless its window is gone by
    // now.
    if (info->targetHandle && ::IsWindow(info->targetHandle)) {
      WEventID last = outcome == WDragDrop ? DragDropEvent : DragLeaveEvent;
      if (info->target && notifyTargets)
        info->target->CallEventHandler(last, info->target, &record);
      if (notifySource)
        CallEventHandler(last, this, &record);
    }
    // The source hears of the end even when notifySource is false, because its handler has to
    // finish the drag image.
    CallEventHandler(DragEndEvent, this, &record);
  }
  if (record.dragInfo == &loopState)
    record.dragInfo = nullptr;
  return true;
}

// Plays a drag onto a given target without mouse, capture or loop: start on the source, then
// enter, over and drop, then end. It returns false, with a last error set, when there is no target
// or the source doesn't agree to start.
WBool WWindow::DoStartFakeDrag(WWindow *target, WDragEventData &record,
                               WULong button, WDragInfo *given,
                               WBool notifySource, WBool notifyTarget) {
  W_TRACE_SCOPE("WBool WWindow::DoStartFakeDrag(WWindow*, WDragEventData&, "
                "WULong, WDragInfo*, WBool, "
                "WBool)");
  if (!target) {
    ::SetLastError(kErrorInvalidTarget);
    return false;
  }
  WDragInfo ownState;
  WDragInfo *info = given;
  if (info) {
    if (!record.dragInfo)
      record.dragInfo = info;
  } else if (record.dragInfo) {
    info = record.dragInfo;
  } else {
    ownState.Initialize(this);
    info = &ownState;
    record.dragInfo = info;
  }
  info->effect = 0;
  info->target = target;
  info->targetHandle = target->GetHandle();
  info->source = this;
  info->sourceHandle = _handle;
  record.button = button;
  WLong result = WDragCancel;
  bool taken = CallEventHandler(DragStartEvent, this, &record, &result);
  // Both are required: a handler that took the event and a result of WDragStart. The result begins
  // as cancel, so silence counts as refusal.
  if (!taken || result != WDragStart) {
    if (record.dragInfo == &ownState)
      record.dragInfo = nullptr;
    ::SetLastError(kErrorDragNotStarted);
    return false;
  }
  const WEventID steps[3] = {DragEnterEvent, DragOverEvent, DragDropEvent};
  // No effect is computed and the handlers' answers are not examined, so the drop is sent even
  // after a target set the effect to 0 on entering.
  for (WEventID id : steps) {
    if (notifyTarget)
      target->CallEventHandler(id, target, &record);
    if (notifySource)
      CallEventHandler(id, target, &record);
  }
  CallEventHandler(DragEndEvent, this, &record);
  if (record.dragInfo == &ownState)
    record.dragInfo = nullptr;
  return true;
}

WBool WWindow::StartDrag(WDragEventData &record, WULong button,
                         WDragInfo *info, WBool notifySource,
                         WBool notifyTargets) {
  return DoStartDrag(record, button, info, notifySource, notifyTargets);
}

// The record lives for this call alone. A caller that wants to prefill it or read it afterwards
// needs the overload that takes one.
WBool WWindow::StartDrag(WULong button, WDragInfo *info, WBool notifySource,
                         WBool notifyTargets) {
  WDragEventData record;
  return DoStartDrag(record, button, info, notifySource, notifyTargets);
}

WBool WWindow::StartFakeDrag(WWindow *target, WDragEventData &record,
                             WULong button, WDragInfo *info,
                             WBool notifySource, WBool notifyTarget) {
  return DoStartFakeDrag(target, record, button, info, notifySource,
                         notifyTarget);
}

WBool WWindow::StartFakeDrag(WWindow *target, WULong button, WDragInfo *info,
                             WBool notifySource, WBool notifyTarget) {
  WDragEventData record;
  return DoStartFakeDrag(target, record, button, info, notifySource,
                         notifyTarget);
}

// Waits after a press until it is clear whether a drag or a click is meant. It returns true once
// the mouse has moved far enough, and false on release of the button or, if allowed, on Escape.
WBool WWindow::IsDragStarting(WUInt button, WBool escapeCancels,
                              WBool keepCapture) {
  W_TRACE_SCOPE("WBool WWindow::IsDragStarting(WUInt, WBool, WBool)");
  if (_dockStarting)
    return false;
  SetCapture(true);
  POINT start = {0, 0};
  ::GetCursorPos(&start);
  // If the press arrived by SendMessage from another thread, that thread would stay blocked for
  // the whole wait. The early reply frees it.
  if (::InSendMessage())
    ::ReplyMessage(1);
  UINT up = EndMessageFor(button);
  WBool starting = false;
  for (;;) {
    MSG m;
    if (::PeekMessageA(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
      // The coordinates are signed 16-bit values relative to the message's window. The cast keeps
      // positions left of or above it negative: 0xFFF6 becomes -10 and not 65526.
      POINT at = {static_cast<short>(LOWORD(m.lParam)),
                  static_cast<short>(HIWORD(m.lParam))};
      if (m.hwnd)
        ::ClientToScreen(m.hwnd, &at);
      LONG dx = at.x - start.x, dy = at.y - start.y;
      // Two pixels on either axis are enough. A move by (1, -1) is still a click, one by (-2, 0)
      // starts the drag.
      if (dx >= 2 || dx <= -2 || dy >= 2 || dy <= -2) {
        starting = true;
        break;
      }
      continue;
    }
    // The release is looked at but left in the queue, so the window later gets its normal
    // button-up and the click completes. The Escape test below leaves its key in the same way.
    if (::PeekMessageA(&m, nullptr, WM_MOUSEFIRST, 0x209, PM_NOREMOVE) &&
        m.message == up)
      break;
    if (::PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) &&
        m.wParam == VK_ESCAPE && escapeCancels)
      break;
    ::WaitMessage();
  }
  // The capture stays just when a drag begins and the caller asked for it.
  if (!(starting && keepCapture) && _handle && ::GetCapture() == _handle)
    ::ReleaseCapture();
  return starting;
}

namespace {

// Stores a tag in the window's block of two tags, made on first use.
WBool StoreDragTag(WString *&tags, int which, const WString &tag) {
  // Index 0 is the source tag and 1 the target tag. An empty tag doesn't create the block, but if
  // the block exists it overwrites the old tag and so clears it.
  bool empty = tag.GetEmpty() || tag.GetNull();
  if (!tags) {
    if (empty)
      return true;
    tags = new WString[2];
    if (!tags)
      return false;
  }
  tags[which] = tag.Strip(true, true);
  return true;
}

} // namespace

WBool WWindow::SetDragSourceTag(const WString &tag) {
  return StoreDragTag(_dragTags, 0, tag);
}

WBool WWindow::SetDragTargetTag(const WString &tag) {
  return StoreDragTag(_dragTags, 1, tag);
}

WString WWindow::GetDragSourceTag() const {
  return _dragTags ? _dragTags[0] : WString();
}

WString WWindow::GetDragTargetTag() const {
  return _dragTags ? _dragTags[1] : WString();
}

WBool WWindow::WantsDragMessage(WULong button) const {
  // A press that may start a dock drag keeps its moves for the dock drag.
  if (button == 1 && _dockedParent && (_dockStarting || _docking))
    return false;
  return true;
}

// Offers the window's text as the one string of the drag. With the capture held in this thread it
// fails and leaves the record unchanged; FindDragSource raises the start event before DoStartDrag
// takes the capture, so the default fill works there.
WBool WWindow::FillDragEventData(WDragEventData &record) const {
  W_TRACE_SCOPE("WBool WWindow::FillDragEventData(WDragEventData&) const");
  if (::GetCapture())
    return false;
  WArray<WString> strings;
  strings.SetCount(1);
  strings[0] = GetText();
  record.strings = strings;
  return true;
}

// True for a point inside the window but within the band along its border, where a drag should
// scroll. The point is in screen or client coordinates as the flag says.
WBool WWindow::InDragScrollInset(const WPoint &point, WBool screen) const {
  if (!_handle)
    return false;
  RECT outer;
  if (!::GetWindowRect(_handle, &outer))
    return false;
  // PtInRect leaves out the right and bottom coordinates, so one is added to let points exactly on
  // them count as inside.
  ++outer.right;
  ++outer.bottom;
  POINT p = {point.x, point.y};
  if (!screen)
    ::ClientToScreen(_handle, &p);
  LONG width = outer.right - outer.left;
  LONG height = outer.bottom - outer.top;
  // The band is 11 pixels, or a quarter of a side shorter than that: 8 gives 2, and 3 gives 0. On
  // a side of 20 the two bands overlap, so the inner rectangle runs from 11 to 9, contains no
  // point, and the whole window counts as band.
  LONG bandX = width < 11 ? width / 4 : 11;
  LONG bandY = height < 11 ? height / 4 : 11;
  if (!::PtInRect(&outer, p))
    return false;
  RECT inner = {outer.left + bandX, outer.top + bandY, outer.right - bandX,
                outer.bottom - bandY};
  return !::PtInRect(&inner, p);
}

WBool WWindow::SetDragMode(WDragMode mode) {
  _dragMode = mode;
  return true;
}

// ---- default drag handlers
// -----------------------------------------------------------------

namespace {

// The drag image of a text: the text in the window's font and colours.
void MakeTextImage(WWindow *window, WDragEventData *record) {
  // The caller must have checked that there is a first string. When a step fails or the text has
  // no extent, the record's list simply stays without an image.
  const WString &text = record->strings[0];
  HWND handle = window->GetHandle();
  HDC screen = ::GetDC(handle);
  if (!screen)
    return;
  HDC memory = ::CreateCompatibleDC(screen);
  WFont font = window->GetFont();
  HGDIOBJ oldFont = ::SelectObject(memory, font.GetHandle(true));
  RECT r = {0, 0, 0, 0};
  const char *chars = text.GetAnsiText();
  ::DrawTextA(memory, chars, -1, &r, DT_CALCRECT | DT_NOPREFIX);
  // DT_CALCRECT has only measured the text into r. The same rectangle then serves as bitmap size,
  // fill area and drawing area.
  LONG width = r.right - r.left, height = r.bottom - r.top;
  if (width > 0 && height > 0) {
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
    WColor back = window->GetBackColor();
    HBRUSH brush = ::CreateSolidBrush(back.GetRGB());
    ::FillRect(memory, &r, brush);
    ::DeleteObject(brush);
    ::SetBkColor(memory, back.GetRGB());
    ::SetTextColor(memory, window->GetForeColor().GetRGB());
    ::DrawTextA(memory, chars, -1, &r, DT_NOPREFIX);
    ::SelectObject(memory, oldBitmap);
    // The bitmap was selected out of the DC just above; Windows doesn't let a bitmap be used in a
    // second DC while it is still selected in one.
    WBitmap image(bitmap, true);
    if (record->imageList.Create(width, height, 1, 10, 5))
      record->imageList.Add(image, back);
  }
  ::SelectObject(memory, oldFont);
  ::DeleteDC(memory);
  ::ReleaseDC(handle, screen);
}

} // namespace

WBool WWindow::DragStartHandler(WWindow *, WDragEventData *event) {
  W_TRACE_SCOPE("WBool WWindow::DragStartHandler(WWindow*, WDragEventData*)");
  if (!event)
    return false;
  // Set first, so a window without a source tag handles the event and still declines the drag.
  event->result = WDragCancel;
  if (!_dragTags || _dragTags[0].GetEmpty() || _dragTags[0].GetNull())
    return true;
  // The source's tag travels in event->text, where DragEnterHandler compares it with the target's
  // tags.
  event->text = _dragTags[0];
  // A fill handler may supply its own strings or image; the window text is taken only when none
  // handles the event.
  if (!CallEventHandler(DragFillEvent, this, event))
    FillDragEventData(*event);
  if (event->imageList.GetCount() <= 0 && event->strings.GetCount() > 0 &&
      !event->strings[0].GetEmpty() && !event->strings[0].GetNull())
    MakeTextImage(this, event);
  // Starts showing the image on the whole screen. DragFeedbackHandler moves it and DragEndHandler
  // ends it.
  if (event->imageList.GetCount() > 0) {
    event->imageList.BeginDrag(0, nullptr);
    event->imageList.DragEnter(static_cast<WWindowHandle>(nullptr), nullptr,
                               true);
  }
  event->result = WDragStart;
  return true;
}

WBool WWindow::DragFillHandler(WWindow *, WDragEventData *event) {
  if (event)
    FillDragEventData(*event);
  return true;
}

WBool WWindow::DragContinueHandler(WWindow *, WDragEventData *event) {
  if (event && event->cancelled)
    event->result = WDragCancel;
  return true;
}

WBool WWindow::DragFeedbackHandler(WWindow *, WDragEventData *event) {
  if (event && event->imageList.GetCount() > 0) {
    event->imageList.DragMove(&event->currentPoint, true);
    event->result = 0;
  }
  return true;
}

// Refuses by setting the effect to 0, not by returning false. When the loop offered a move, info
// still holds move and the record holds 0, so Reconcile settles on 0 and a release there cancels.
// If the tags match, the offered effect stands.
WBool WWindow::DragEnterHandler(WWindow *, WDragEventData *event) {
  if (event &&
      (!GetEnabled() || !_dragTags || !TagsMatch(_dragTags[1], event->text)))
    event->effect = 0;
  return true;
}

// The loop computes the effect afresh for each move, so the refusal given on entering has to be
// repeated here.
WBool WWindow::DragOverHandler(WWindow *source, WDragEventData *event) {
  return DragEnterHandler(source, event);
}

WBool WWindow::DragLeaveHandler(WWindow *, WDragEventData *) { return true; }

// The tags aren't compared again. In an ordinary loop drag a refusal has already turned the
// release into a cancel by this point.
WBool WWindow::DragDropHandler(WWindow *, WDragEventData *event) {
  if (event && GetEnabled() && event->strings.GetCount() > 0) {
    SetText(event->strings[0]);
    Update(true);
  }
  return true;
}

WBool WWindow::DragEndHandler(WWindow *, WDragEventData *event) {
  if (!event)
    return false;
  if (event->imageList.GetCount() > 0)
    event->imageList.EndDrag();
  WDragInfo *info = event->dragInfo;
  // DoStartDrag has cleared this ownership before it sends the event. The deletion is for drags
  // that don't pass through its cleanup, such as a fake drag with an info that owns a list.
  if (info && info->ownsImageList) {
    delete info->imageList;
    info->imageList = nullptr;
    info->ownsImageList = false;
  }
  event->result = WDragCancel;
  return true;
}

// ---- docking
// -------------------------------------------------------------------------------

namespace {

struct DockHandler {
  WEventID id;
  WEventHandler handler;
};

// SetDockedParent both installs and removes the handlers from this table, so an entry added here
// is also taken off again.
const DockHandler kDockHandlers[4] = {
    {LeftButtonUpEvent, W_EVENT_HANDLER(&WWindow::DockLeftButtonUpHandler)},
    {LeftButtonDownEvent,
     W_EVENT_HANDLER(&WWindow::DockLeftButtonDownHandler)},
    {MouseMoveEvent, W_EVENT_HANDLER(&WWindow::DockMouseMoveHandler)},
    {KeyDownEvent, W_EVENT_HANDLER(&WWindow::DockKeyDownEventHandler)}};

// Relies on the edge positions being an unbroken run from WDPTop to WDPRight.
inline bool OnEdge(WDockPosition p) { return p >= WDPTop && p <= WDPRight; }

WRect NoRect() {
  WRect r;
  r.x = r.y = r.width = r.height = -1;
  return r;
}

// A rectangle counts as unset only if all four members are -1. One at x = -1, just left of the
// main screen's origin, is still a real position.
inline bool Remembered(const WRect &r) {
  return !(r.x == -1 && r.y == -1 && r.width == -1 && r.height == -1);
}

// A null event gives the client origin of the window. Without a handle the point comes back
// unconverted.
WPoint ScreenPoint(WWindow *window, const WMouseEventData *event) {
  POINT p = {event ? event->x : 0, event ? event->y : 0};
  if (window->GetHandle())
    ::ClientToScreen(window->GetHandle(), &p);
  WPoint at;
  at.x = p.x;
  at.y = p.y;
  return at;
}

// The difference between outer and client size is what the frame's borders and caption take: 208
// outside and 200 inside give 8. It is added to a content size to get a frame size.
WRect FrameBorder(WWindow *frame) {
  WRect outer = frame->GetRectangle(true);
  WRect inner = frame->GetClientRectangle(false);
  WRect border;
  border.x = border.y = 0;
  border.width = outer.width - inner.width;
  border.height = outer.height - inner.height;
  return border;
}

} // namespace

WWindow *VxFloatingWindow(WDockFloatingForm *form) { return form; }

void WWindow::ReleaseDocking() {
  if (_dockedParent)
    _dockedParent->RemoveDockedWindow(this);
  _dockedParent = nullptr;
  if (_floatingForm) {
    // Both links between window and frame are cut before the deletion, so neither side can reach
    // the other while the frame is being destroyed.
    WDockFloatingForm *frame = _floatingForm;
    _floatingForm = nullptr;
    frame->_dockedWindow = nullptr;
    delete frame;
  }
}

// Ends a dock drag whose capture was taken away; the window stays docked where it was. A press
// that hasn't become a drag just loses its flag, as no outline is drawn and no update lock is held
// yet.
void WWindow::EndDockOnCaptureLost() {
  if (!OnEdge(_dockedPosition) || !_dockedParent || !_floatingForm || !_docked)
    return;
  if (!_docking && !_dockStarting)
    return;
  if (!_docking) {
    _dockStarting = false;
    return;
  }
  _floatingForm->DrawFocusRect(_floatingForm->_trackingRectangle,
                               _floatingForm->_lastPoint, true, nullptr,
                               nullptr);
  ::LockWindowUpdate(nullptr);
  _floatingForm->_overDockArea = false;
  _docking = false;
  _dockStarting = false;
}

WBool WWindow::SetDocking(WBool docking) {
  if (!docking) {
    // ReleaseCapture tells the window of the loss before it returns, while _docking still has its
    // old value. A caller that erased the outline itself must clear _docking first, as
    // DockKeyDownEventHandler does.
    if (_handle && ::GetCapture() == _handle)
      ::ReleaseCapture();
    ::LockWindowUpdate(nullptr);
    _dockStarting = false;
  }
  _docking = docking;
  return true;
}

WBool WWindow::SetDockedIndex(WInt index) {
  _dockedIndex = index;
  return true;
}

WBool WWindow::SetDockStarting(WBool starting) {
  _dockStarting = starting;
  return true;
}

WForm *WWindow::GetDockedParent() const { return _dockedParent; }

WBool WWindow::SetDockedParent(WForm *form) {
  W_TRACE_SCOPE("WBool WWindow::SetDockedParent(WForm*)");
  if (form == _dockedParent)
    return true;
  WForm *previous = _dockedParent;
  if (previous) {
    // The old form's list no longer names this window; it then finds no docked
    // parent to clear.
    _dockedParent = nullptr;
    previous->RemoveDockedWindow(this);
  }
  _dockedParent = form;
  // Taking the handlers off first means that a change from one form to another doesn't register
  // them twice. With a null form this removal is all that happens to them.
  for (const DockHandler &h : kDockHandlers)
    RemoveEventHandler(h.id, this, h.handler);
  if (form) {
    _docked = true;
    form->AddDockedWindow(this, nullptr, true);
    for (const DockHandler &h : kDockHandlers)
      SetEventHandler(h.id, this, h.handler);
  }
  return true;
}

// Makes the hidden frame in which the window can float, once; later calls succeed at once. After a
// failure the window has no frame and a later call can try again.
WBool VxDockMakeFloatingForm(WWindow *window) {
  WDockFloatingForm *&frame = VX_WINDOW_FIELD(window, _floatingForm);
  if (frame)
    return true;
  WDockFloatingForm *made = new WDockFloatingForm();
  if (!made)
    return false;
  WStyle style = WS_OVERLAPPEDWINDOW, extended = WS_EX_TOOLWINDOW;
  window->AdjustFloatingFormStyle(style, extended);
  WString text = window->GetText();
  // The two are linked before Create because Windows sends messages to the new frame during
  // creation. A failure undoes both links, so no pointer to the deleted frame remains.
  made->_dockedWindow = window;
  frame = made;
  WRect none;
  if (!made->Create(window->GetParent(), none, text.GetAnsiText(),
                    style & ~WS_VISIBLE, extended)) {
    frame = nullptr;
    made->_dockedWindow = nullptr;
    delete made;
    return false;
  }
  return true;
}

// Moves the window to a position and index, and with newRow makes a row of its own there. The
// steps depend on their order: the old position is still needed for hiding the frame, and the
// form's list is rebuilt last from the new values.
WBool WWindow::SetDockedPosition(WDockPosition position, WInt index,
                                 WBool newRow, WWindow *after, WBool before) {
  W_TRACE_SCOPE("WBool WWindow::SetDockedPosition(WDockPosition, WInt, WBool, "
                "WWindow*, WBool)");
  if (position == WDPFloating && _dockedParent && !_floatingForm) {
    if (VxDockMakeFloatingForm(this))
      SetParent(_floatingForm);
  }
  // This runs before the window's own index is stored, so the shift of the rows can't alter the
  // index given by the caller.
  if (newRow && _dockedParent)
    _dockedParent->ShiftDockedWindows(position, index, -1, true);
  if (_dockedPosition == WDPFloating && OnEdge(position) && _floatingForm &&
      _floatingForm->GetHandle())
    ::ShowWindow(_floatingForm->GetHandle(), SW_HIDE);
  _dockedPosition = position;
  _dockedIndex = index;
  if (_fillRow && OnEdge(position)) {
    WRect proposal;
    proposal.x = proposal.y = 0;
    bool across = position == WDPTop || position == WDPBottom;
    // A window that fills its row is asked for its size with a huge length along the edge and
    // nothing across: 10000 by 0 at the top or bottom, 0 by 10000 at the sides.
    proposal.width = across ? 10000 : 0;
    proposal.height = across ? 0 : 10000;
    CalculateSize(proposal, true);
  }
  if (_dockedParent) {
    WForm *parent = _dockedParent;
    // The parent is cleared during the removal so that RemoveDockedWindow finds nothing to reset,
    // then restored before the window is entered again under its new position and index.
    _dockedParent = nullptr;
    parent->RemoveDockedWindow(this);
    _dockedParent = parent;
    parent->AddDockedWindow(this, after, before);
  }
  return true;
}

WDockPosition WWindow::GetDockedPosition() const { return _dockedPosition; }

// ---- the dock drag
// -------------------------------------------------------------------------

WBool WWindow::DockLeftButtonDownHandler(WWindow *, WMouseEventData *event) {
  W_TRACE_SCOPE(
      "WBool WWindow::DockLeftButtonDownHandler(WWindow*, WMouseEventData*)");
  // A press with Shift, Alt or Control held is left to other uses and never starts a dock drag. A
  // negative state means that the key is down now.
  if (::GetAsyncKeyState(VK_SHIFT) < 0 || ::GetAsyncKeyState(VK_MENU) < 0 ||
      ::GetAsyncKeyState(VK_CONTROL) < 0)
    return false;
  _docking = false;
  _dockStarting = false;
  // Only a press in the window itself, not on a sizing border, may start a dock
  // drag.
  if (OnEdge(GetDockedPosition()) && GetDockedParent() &&
      _docked &&
      ::GetCursor() == ::LoadCursorA(nullptr, IDC_ARROW)) {
    // The move handler works on the frame's rectangles, so the frame must exist before a drag can
    // begin.
    if (!VxDockMakeFloatingForm(this))
      return false;
    WDockFloatingForm *frame = _floatingForm;
    // The press point is kept here; DockMouseMoveHandler measures from it how far the mouse has
    // gone.
    frame->_lastPoint = ScreenPoint(this, event);
    SetFocus(true);
    SetCapture(true);
    // Without the capture the moves outside the window would be missed, so the press is then not
    // treated as a possible drag. The handler returns false even on success.
    if (::GetCapture() == GetHandle())
      _dockStarting = true;
  }
  return false;
}

// Serves two stages: a press that waits for enough movement, marked by _dockStarting, and a
// running drag, marked by _docking. The first turns into the second when the mouse has left the
// dead zone and the capture is held.
WBool WWindow::DockMouseMoveHandler(WWindow *, WMouseEventData *event) {
  W_TRACE_SCOPE(
      "WBool WWindow::DockMouseMoveHandler(WWindow*, WMouseEventData*)");
  WBool &docking = _docking;
  WBool &starting = _dockStarting;
  // The button can go up without this window hearing of it. A running drag is then finished as if
  // the release had arrived, and a mere press is forgotten.
  if (!WDockFloatingForm::GetButtonDown()) {
    if (docking)
      return DockLeftButtonUpHandler(this, event);
    starting = false;
    return false;
  }
  WDockFloatingForm *frame = _floatingForm;
  if (!GetDockedParent() || !frame || !_docked)
    return false;
  WPoint cursor = ScreenPoint(this, event);
  WPoint last = frame->_lastPoint;
  // Windows may send a move without any change of position; drawing again for it would only
  // flicker.
  if (cursor.x == last.x && cursor.y == last.y)
    return false;
  // The outline moves by the distance since the last point: from (100, 100) to (105, 98) it shifts
  // by 5 and -2. It has to be erased before the rectangle changes, since the erasing uses the old
  // one.
  if (docking && !starting) {
    frame->DrawFocusRect(frame->_trackingRectangle, last, true, nullptr,
                         nullptr);
    frame->_trackingRectangle.x += cursor.x - last.x;
    frame->_trackingRectangle.y += cursor.y - last.y;
    frame->_lastPoint = cursor;
    frame->DrawFocusRect(frame->_trackingRectangle, cursor, false, nullptr,
                         nullptr);
    return false;
  }
  if (docking || !starting)
    return false;
  LONG dx = cursor.x - last.x, dy = cursor.y - last.y;
  // Three pixels in any direction still count as a click; the fourth starts the drag.
  if (dx <= 3 && dx >= -3 && dy <= 3 && dy >= -3)
    return false;

  WRect tracking = OnEdge(GetDockedPosition()) ? GetRectangle(true)
                                                  : frame->GetRectangle(true);
  // On the first float there is no remembered size. The frame is brought to the docked window's
  // size so its borders can be measured, then the window's preferred size plus the border becomes
  // the floating size: 200 by 50 with a border of 8 by 27 gives 208 by 77.
  if (!Remembered(frame->_floatingRectangle)) {
    ::SetWindowPos(frame->GetHandle(), nullptr, 0, 0, tracking.width,
                   tracking.height, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    WRect proposal;
    proposal.x = proposal.y = 0;
    proposal.width = tracking.width;
    proposal.height = tracking.height;
    WRect size = CalculateSize(proposal, false);
    WRect border = FrameBorder(frame);
    WRect floating;
    floating.x = tracking.x;
    floating.y = tracking.y;
    floating.width = size.width + border.width;
    floating.height = size.height + border.height;
    frame->_floatingRectangle = tracking = floating;
  } else {
    // The remembered size is kept and only the position is taken from where the window is now.
    WRect &floating = frame->_floatingRectangle;
    floating.x = tracking.x;
    floating.y = tracking.y;
    tracking = floating;
  }
  frame->_verticalSize = frame->_horizontalSize = NoRect();
  WRect &floating = frame->_floatingRectangle;
  if (!(last.x >= tracking.x && last.x < tracking.x + tracking.width &&
        last.y >= tracking.y && last.y < tracking.y + tracking.height)) {
    floating.x = last.x - floating.width / 2;
    floating.y = last.y - 5;
  }
  frame->_trackingRectangle = tracking;
  // Locking the desktop keeps other windows from painting under the outline and spoiling its
  // erasure. If the lock fails, _dockStarting stays set and the next move tries again.
  if (!::LockWindowUpdate(::GetDesktopWindow()))
    return false;
  starting = false;
  SetFocus(true);
  SetCapture(true);
  if (::GetCapture() == GetHandle()) {
    // _lastPoint still holds the press point, so the next move shifts the outline by the full
    // distance from there and the dead zone isn't lost.
    frame->DrawFocusRect(frame->_trackingRectangle, last, false, nullptr,
                         nullptr);
    docking = true;
  } else {
    ::ReleaseCapture();
    // The lock was already taken, so giving up must go through SetDocking, which releases it and
    // clears the flags.
    SetDocking(false);
    frame->_overDockArea = false;
  }
  return false;
}

WBool WWindow::DockLeftButtonUpHandler(WWindow *, WMouseEventData *) {
  W_TRACE_SCOPE(
      "WBool WWindow::DockLeftButtonUpHandler(WWindow*, WMouseEventData*)");
  WBool &docking = _docking;
  WBool &starting = _dockStarting;
  WDockFloatingForm *frame = _floatingForm;
  WForm *parent = GetDockedParent();
  // A release without a running drag was a plain click; only the pending flag is cleared.
  if (!docking || starting || !parent || !frame ||
      !_docked) {
    starting = false;
    return false;
  }
  // Cleared before the capture is released below, so the capture-lost path finds no drag and
  // doesn't end it a second time.
  docking = false;
  WWindow *hit = nullptr;
  WDockInsertPosition insert = WDockInsertInto;
  // This last call erases the outline and also reports the window hit and where to insert relative
  // to it.
  frame->DrawFocusRect(frame->_trackingRectangle, frame->_lastPoint, true, &hit,
                       &insert);
  WRect client = parent->GetClientRectangle(true);
  const WRect &tracking = frame->_trackingRectangle;
  WBool *allowed = _allowedPositions;
  WInt &rowOffset = _rowOffset;
  WDockPosition before = GetDockedPosition();

  if (frame->_overDockArea) {
    if (hit && hit->IsDerivedFrom(WDockFixedForm::ClassID())) {
      WDockFixedForm *strip = static_cast<WDockFixedForm *>(hit);
      WDockPosition edge = strip->_position;
      if (OnEdge(edge) && allowed[edge]) {
        WRect at = strip->GetRectangle(true);
        // The offset is measured along the strip and stops at 0: an outline at x = 340 over a
        // strip at x = 300 gives 40, one at 280 gives 0.
        WLong offset = (edge == WDPTop || edge == WDPBottom)
                           ? tracking.x - at.x
                           : tracking.y - at.y;
        rowOffset = offset < 0 ? 0 : offset;
        WInt index = strip->_row;
        WBool newRow = insert != WDockInsertInto;
        // Dropping beside a strip opens a new row. After a top or left strip, or before a bottom
        // or right one, the row follows the strip's: after row 2 at the top gives 3. On the other
        // side it takes the strip's own number, and SetDockedPosition shifts the rows.
        if (newRow && ((insert == WDockInsertAfter &&
                        (edge == WDPTop || edge == WDPLeft)) ||
                       (insert == WDockInsertBefore &&
                        (edge == WDPBottom || edge == WDPRight))))
          ++index;
        SetDockedPosition(edge, index, newRow, nullptr, true);
      }
    } else if (hit == parent) {
      WDockPosition edge = frame->_targetPosition;
      WLong offset = (edge == WDPTop || edge == WDPBottom)
                         ? tracking.x - client.x
                         : tracking.y - client.y;
      rowOffset = offset < 0 ? 0 : offset;
      if (OnEdge(edge) && allowed[edge])
        SetDockedPosition(edge, 0, true, nullptr, true);
    }
  } else if (allowed[WDPFloating]) {
    SetDockedPosition(WDPFloating, 0, false, nullptr, true);
  }
  ::LockWindowUpdate(nullptr);

  // Read again because the drop may have changed nothing: where the position isn't allowed, the
  // window stays as it was, and the steps below follow its actual state.
  WDockPosition now = GetDockedPosition();
  if (OnEdge(now)) {
    ::ShowWindow(frame->GetHandle(), SW_HIDE);
    ::SetWindowPos(frame->GetHandle(), parent->GetHandle(), 0, 0, 0, 0,
                   SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    parent->SetFocus(true);
    if (_fillRow) {
      WRect proposal;
      proposal.x = proposal.y = 0;
      bool across = now == WDPTop || now == WDPBottom;
      proposal.width = across ? 10000 : 0;
      proposal.height = across ? 0 : 10000;
      CalculateSize(proposal, true);
    }
  } else {
    if (GetParent() != frame)
      SetParent(frame);
    POINT cursor = {0, 0};
    ::GetCursorPos(&cursor);
    WRect place = tracking;
    // Coming from an edge, the outline may not lie under the cursor in the floating size. With a
    // remembered width of 200 at x = 100 and the cursor at 350, the right side is passed and x
    // becomes 250.
    if (OnEdge(before)) {
      bool sized = Remembered(frame->_floatingRectangle);
      if (sized) {
        place.width = frame->_floatingRectangle.width;
        place.height = frame->_floatingRectangle.height;
      }
      bool right = cursor.x > place.x + place.width,
           below = cursor.y > place.y + place.height;
      // A remembered size is centred on a cursor beyond it; the tracked size on
      // one within it.
      if (sized ? right : !right)
        place.x = cursor.x - place.width / 2;
      if (sized ? below : !below)
        place.y = cursor.y - place.height / 2;
    }
    frame->Move(place, true);
    WPoint origin;
    origin.x = origin.y = 0;
    // The window fills the frame from its client origin; the screen position is carried by the
    // frame alone.
    Move(origin, true);
    frame->SetFocus(true);
  }
  if (GetHandle() && ::GetCapture() == GetHandle())
    ::ReleaseCapture();
  // The form's layout changes if the window left an edge or arrived at one. A move from floating
  // to floating leaves it alone.
  if (OnEdge(now) || OnEdge(before)) {
    WRect area = parent->GetClientRectangle(false);
    area.x = area.y = 0;
    parent->AdjustClientRectangle(area, true);
  }
  frame->_overDockArea = false;
  // Shown last, when it has its place and content, so it doesn't appear at its old position first.
  if (!OnEdge(now) && !::IsWindowVisible(frame->GetHandle()))
    frame->SetVisible(true);
  frame->_verticalSize = frame->_horizontalSize = NoRect();
  return false;
}

WBool WWindow::DockKeyDownEventHandler(WWindow *, WKeyPressEventData *event) {
  WDockFloatingForm *frame = _floatingForm;
  if (!frame || !WDockFloatingForm::GetButtonDown() || !event ||
      event->virtualKey != VK_ESCAPE)
    return false;
  // The outline goes with the drag (the capture-lost path then finds no drag to
  // end).
  if (_docking) {
    _docking = false;
    frame->DrawFocusRect(frame->_trackingRectangle, frame->_lastPoint, true,
                         nullptr, nullptr);
  }
  if (GetHandle() && ::GetCapture() == GetHandle())
    ::ReleaseCapture();
  // Also covers a press that hasn't become a drag yet: it clears _dockStarting and lifts the
  // update lock. The window keeps its former place.
  SetDocking(false);
  frame->_overDockArea = false;
  event->result = 0;
  return true;
}
