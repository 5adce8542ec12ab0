// Message-to-event dispatch: WWindow::ProcessMessage, the default processing, the mouse
// events, the private message and the shell file drop.

#include <vexmol/wapplication.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/werror.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>
#include <vexmol/wwinevent.hpp>

#include <dbt.h>
#include <shellapi.h>
#include <shlobj.h>
#include <stdio.h>
#include <string.h>

#include "windows/wwinimpl.hpp"

namespace {

UINT g_privateMessage = 0;
UINT g_findReplaceMessage = 0;

// Registering a string again returns the same number, so calling this repeatedly or from several
// threads does no harm. A failed registration leaves 0 and is tried again on the next call.
void RegisterMessages() {
  if (!g_privateMessage) g_privateMessage = ::RegisterWindowMessageA("VexmolPrivateMessage");
  if (!g_findReplaceMessage) g_findReplaceMessage = ::RegisterWindowMessageA("commdlg_FindReplace");
}

// The order must follow the message numbers from WM_MOUSEMOVE (0x200) to WM_MBUTTONDBLCLK (0x209),
// since the offset is the index. WM_RBUTTONDOWN, 0x204, gives 4 and so RightButtonDownEvent.
const WEventID kMouseEvents[10] = {
    MouseMoveEvent,       LeftButtonDownEvent,    LeftButtonUpEvent,      LeftButtonDoubleEvent,
    RightButtonDownEvent, RightButtonUpEvent,     RightButtonDoubleEvent, MiddleButtonDownEvent,
    MiddleButtonUpEvent,  MiddleButtonDoubleEvent};

// Numbers outside the table give NullEvent. WM_SETCURSOR needs this, because the message number it
// carries can be 0 or a non-client mouse message.
inline WEventID MouseEventOf(WULong message) {
  return message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK
             ? kMouseEvents[message - WM_MOUSEFIRST]
             : static_cast<WEventID>(NullEvent);
}

inline WLong LowWord(LPARAM value) { return static_cast<WLong>(LOWORD(value)); }
inline WLong HighWord(LPARAM value) { return static_cast<WLong>(HIWORD(value)); }

// Whether a drop block can be read by the shell's drop functions: a DROPFILES header and a
// name list that ends inside the block. WM_DROPFILES can come from any sender.
bool ReadableDrop(HDROP drop) {
  if (!drop) return false;
  // GlobalSize answers 0 for a handle that is not a memory block, so such handles fail the size
  // test before anything is locked.
  SIZE_T size = ::GlobalSize(drop);
  if (size < sizeof(DROPFILES)) return false;
  const WByte* bytes = static_cast<const WByte*>(::GlobalLock(drop));
  if (!bytes) return false;
  const DROPFILES* header = reinterpret_cast<const DROPFILES*>(bytes);
  bool readable = false;
  SIZE_T at = header->pFiles;
  // The list must begin behind the header and inside the block, or the scan would read header
  // fields as names or run past the end.
  if (at >= sizeof(DROPFILES) && at < size) {
    SIZE_T unit = header->fWide ? 2 : 1;
    // The list ends with an empty name: a terminator directly after a terminator (or at the
    // start of the list).
    bool afterTerminator = true;
    // Requiring a whole unit inside the block keeps a wide scan from reading half a character.
    // With an ANSI block of 23 bytes and pFiles 20 holding one letter and two zeros, byte 20
    // clears afterTerminator, byte 21 sets it, and byte 22 completes the list. With one zero fewer
    // the scan runs out and the block is refused.
    for (; at + unit <= size; at += unit) {
      bool zero = unit == 2 ? (bytes[at] == 0 && bytes[at + 1] == 0) : bytes[at] == 0;
      if (zero && afterTerminator) {
        readable = true;
        break;
      }
      afterTerminator = zero;
    }
  }
  ::GlobalUnlock(drop);
  return readable;
}

// The size a device-change record states, when the header and that many bytes are
// readable; 0 otherwise.
WULong ReadableRecordSize(const DEV_BROADCAST_HDR* header) {
  if (!header || ::IsBadReadPtr(header, sizeof(DEV_BROADCAST_HDR))) return 0;
  WULong size = header->dbch_size;
  // The header is checked first because the stated size lies inside it; then the full stated
  // length is checked. A size smaller than the header cannot be true and counts as unreadable.
  if (size < sizeof(DEV_BROADCAST_HDR) || ::IsBadReadPtr(header, size)) return 0;
  return size;
}

// A text of at most size bytes that need not be terminated.
WString BoundedText(const char* text, WULong size) {
  // The length is tested before the character is read, so a text that fills the record completely
  // is not read beyond its end.
  WULong length = 0;
  while (length < size && text[length]) ++length;
  return WString(text, length);
}

}  // namespace

// Registers on demand, so code that posts the message before any window has processed one still
// gets the registered number.
UINT VxPrivateMessageID() {
  RegisterMessages();
  return g_privateMessage;
}

UINT VxFindReplaceMessageID() {
  RegisterMessages();
  return g_findReplaceMessage;
}

// ---- default processing ------------------------------------------------------------------

namespace {

// Being volatile, the value is unknown to the compiler, which therefore cannot turn the allocation
// below into a fixed-size one.
volatile WULong g_noBytes = 0;

// Calls a window procedure whatever its calling convention: one declared without CALLBACK
// leaves its arguments on the stack, as the system allows. The allocation of a size unknown
// here makes the compiler keep a frame pointer and restore the stack pointer from it on
// return, as the system's own call does.
__attribute__((noinline)) LRESULT CallAnyProcedure(WNDPROC procedure, HWND window, UINT message,
                                                   WPARAM wParam, LPARAM lParam) {
  // One byte is added so that there is something to write to; the volatile write keeps the
  // allocation from being dropped.
  volatile char* frame = static_cast<volatile char*>(__builtin_alloca(g_noBytes + 1));
  frame[0] = 0;
  return procedure(window, message, wParam, lParam);
}

}  // namespace

WBool WWindow::DefaultProcess(const WMessage& message, WLong& result) {
  // A window whose procedure was replaced passes unhandled messages to the earlier procedure,
  // which holds the control's real behaviour. Others go to DefWindowProcA. Every route fills
  // result and answers true.
  if (_previousProcedure) {
    // The message is already being delivered to this window (its DPI and activation context
    // in effect), so a plain ANSI procedure is called as CallWindowProcA would call it,
    // without the round trip through the system that CallWindowProcA costs.
    if (_flags & VxWindowDirectPrevious)
      result = CallAnyProcedure(_previousProcedure, _handle, message.message, message.wParam,
                                message.lParam);
    else
      result = ::CallWindowProcA(_previousProcedure, _handle, message.message, message.wParam,
                                 message.lParam);
  } else
    result = ::DefWindowProcA(_handle, message.message, message.wParam, message.lParam);
  return true;
}

WBool WWindow::CallNextWindowProcedure(const WMessage& message, WLong& result) {
  // The qualified name reaches this class's version even when called on an object whose class
  // overrides DefaultProcess.
  return WWindow::DefaultProcess(message, result);
}

// ---- the message table -------------------------------------------------------------------

namespace {

// The common tail: the private message, the find-and-replace forwarding, else the default.
WBool Tail(WWindow* window, const WMessage& message, WLong& result) {
  // The private message ends here whether or not a handler takes it; the default procedure would
  // have no use for it. Without a handler the result stays at the 0 set by ProcessMessage.
  if (message.message == g_privateMessage) {
    WMessageEventData record;
    record.message = message;
    if (window->CallEventHandler(PrivateMessageEvent, window, &record)) result = record.result;
    return true;
  }
  if (message.message == g_findReplaceMessage && message.lParam) {
    char name[24];
    // The property name is built from the address in lParam: 0x0012FA40 gives HWNDFOR0012fa40.
    // That is 15 characters, so it fits the 24-byte buffer with its terminator.
    _snprintf(name, sizeof(name), "HWNDFOR%08x", static_cast<unsigned>(message.lParam));
    // _snprintf writes no terminator when the text fills the buffer, so one is set by hand.
    name[sizeof(name) - 1] = 0;
    HWND target = static_cast<HWND>(::GetPropA(window->GetHandle(), name));
    // A property that names this same window is not followed, since sending the message there
    // would lead straight back here.
    if (target && target != window->GetHandle() && ::IsWindow(target)) {
      ::SendMessageA(target, message.message, message.wParam, message.lParam);
      result = 0;
      return true;
    }
  }
  return window->DefaultProcess(message, result);
}

// Owner-draw order: the item's control first (as sender), then the window.
template <class Record>
WBool RaiseOwnerDraw(WWindow* window, WEventID id, UINT controlID, Record& record) {
  // Menu items come with a control identifier of 0; no control is looked up for them and the
  // window's own handlers are asked directly.
  if (controlID) {
    HWND control = ::GetDlgItem(window->GetHandle(), static_cast<int>(controlID));
    WWindow* object = control ? WGetWindow(control) : nullptr;
    if (object && object->CallEventHandler(id, object, &record)) return true;
  }
  return window->CallEventHandler(id, window, &record);
}

}  // namespace

WBool WWindow::ProcessMessage(const WMessage& message, WLong& result) {
  W_TRACE_SCOPE("WBool WWindow::ProcessMessage(const WMessage&, WLong&)");
  // Must precede the comparisons in Tail: while the stored numbers are 0, a WM_NULL message would
  // match them.
  if (!g_privateMessage) RegisterMessages();
  result = 0;

  // The commands and notifications go first; the rest of the table runs in a frame of its own
  // (the lambda below), so that their way pays for neither its registers nor its stack.
  switch (message.message) {
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_INITMENUPOPUP: {
      WMessageEventData record;
      record.message = message;
      WEventID id = message.message == WM_COMMAND      ? CommandEvent
                    : message.message == WM_SYSCOMMAND ? SystemCommandEvent
                                                       : InitPopupMenuEvent;
      // A handled command ends with result 0, which tells Windows it was processed; the handler's
      // record.result is not used here.
      if (CallEventHandler(id, this, &record)) return true;
      return Tail(this, message, result);
    }
    case WM_NOTIFY: {
      WMessageEventData record;
      record.message = message;
      if (CallEventHandler(NotifyEvent, this, &record)) {
        // Notifications differ from commands in that their return value matters to the control,
        // for instance to veto a change, so it is copied out.
        result = record.result;
        return true;
      }
      return Tail(this, message, result);
    }
    default:
      break;
  }

  auto table = [&]() __attribute__((noinline)) {
    const WPARAM wParam = message.wParam;
    const LPARAM lParam = message.lParam;
    // Two exits matter in this table. Returning true ends the message with the current result,
    // while break leads to Tail and so to the default processing. A case that ignores its
    // handler's answer does so because the default processing must still run.
    switch (message.message) {
      case WM_CREATE: {
        WCreateEventData record;
        // A handled WM_CREATE returns the 0 set at the start, which lets creation go on; -1 would
        // cancel it.
        if (CallEventHandler(CreateEvent, this, &record)) return true;
        break;
      }
      case WM_DESTROY: {
        // Set before any handler runs, so code called from DestroyEvent can already see that the
        // window is going away.
        _flags |= VxWindowDestroying;
        if (GetAcceptDropFile()) SetAcceptDropFile(false);
        WEventData record;
        if (CallEventHandler(DestroyEvent, this, &record)) return true;
        break;
      }
      case WM_MOVE: {
        WMoveEventData record;
        record.x = LowWord(lParam);
        record.y = HighWord(lParam);
        if (CallEventHandler(MoveEvent, this, &record)) return true;
        break;
      }
      case WM_SIZE: {
        WResizeEventData record;
        record.width = LowWord(lParam);
        record.height = HighWord(lParam);
        // Maximizing and minimizing raise their own event in addition to ResizeEvent. Their
        // answers are ignored; the answer to ResizeEvent alone decides whether default processing
        // follows.
        if (wParam == SIZE_MAXIMIZED) CallEventHandler(MaximizeEvent, this, &record);
        if (wParam == SIZE_MINIMIZED) CallEventHandler(MinimizeEvent, this, &record);
        if (CallEventHandler(ResizeEvent, this, &record)) return true;
        break;
      }
      case WM_ACTIVATE: {
        WActivateEventData record;
        record.otherHandle = reinterpret_cast<HWND>(lParam);
        // The other window may belong to another program or be absent, so handlers must expect
        // otherWindow to be null while otherHandle is set.
        record.otherWindow = FindWindowA(record.otherHandle);
        record.clicked = LOWORD(wParam) == WA_CLICKACTIVE;
        // The handler's answer is dropped because DefWindowProc sets the keyboard focus when a
        // window is activated.
        CallEventHandler(LOWORD(wParam) == WA_INACTIVE ? DeactivateEvent : ActivateEvent, this,
                         &record);
        break;
      }
      case WM_SETFOCUS:
      case WM_KILLFOCUS: {
        WFocusEventData record;
        // For WM_SETFOCUS this is the window that lost the focus, for WM_KILLFOCUS the one that
        // receives it; it can be null in both.
        record.otherHandle = reinterpret_cast<HWND>(wParam);
        record.otherWindow = FindWindowA(record.otherHandle);
        CallEventHandler(message.message == WM_SETFOCUS ? GotFocusEvent : LostFocusEvent, this,
                         &record);
        break;
      }
      case WM_PAINT:
        // The canvas is built only when somebody will draw. Otherwise the message passes on
        // untouched and the default procedure validates the update region. Once a handler exists,
        // its answer does not matter and the message counts as painted.
        if (HasEventHandler(PaintEvent)) {
          WDisplayCanvas canvas(this, true, false);
          WPaintEventData record;
          record.canvas = &canvas;
          CallEventHandler(PaintEvent, this, &record);
          return true;
        }
        break;
      case WM_QUERYENDSESSION: {
        WQueryEndSessionEventData record;
        // Consent is the starting value, so a handler that takes the event without setting a
        // result lets the session end.
        record.result = 1;
        record.source = static_cast<WULong>(wParam);
        record.logoff = lParam != 0;
        if (CallEventHandler(QueryEndSessionEvent, this, &record)) {
          result = record.result;
          return true;
        }
        break;
      }
      case WM_ERASEBKGND:
        if (HasEventHandler(EraseBackgroundEvent)) {
          WDisplayCanvas canvas(reinterpret_cast<HDC>(wParam), false, this);
          WPaintEventData record;
          record.canvas = &canvas;
          CallEventHandler(EraseBackgroundEvent, this, &record);
          // A nonzero result tells Windows that the background is done; with 0 it would stay
          // marked for erasing.
          result = 1;
          return true;
        }
        break;
      case WM_SYSCOLORCHANGE: {
        // The cached colours and brushes are dropped first, so handlers that ask for them already
        // get the new ones.
        WColor::ResetSystemColors();
        WBrush::ResetSystemBrushes();
        WEventData record;
        if (CallEventHandler(SysColorChangeEvent, this, &record)) return true;
        break;
      }
      case WM_ENDSESSION: {
        WEndSessionEventData record;
        record.ending = wParam != 0;
        record.logoff = lParam != 0;
        // The handler is told, but the default processing is not called whatever it answers.
        CallEventHandler(EndSessionEvent, this, &record);
        result = record.result;
        return true;
      }
      case WM_SHOWWINDOW:
        if (CallEventHandler(wParam ? ShowEvent : HideEvent, this, nullptr)) return true;
        break;
      case WM_WININICHANGE: {
        WSettingChangeEventData record;
        record.flag = static_cast<WULong>(wParam);
        // lParam names the changed section, but many senders leave it null.
        if (lParam) record.section = WString(reinterpret_cast<const char*>(lParam));
        if (CallEventHandler(SettingChangeEvent, this, &record)) return true;
        break;
      }
      case WM_SETCURSOR: {
        WGetCursorEventData record;
        // Going through short keeps negative hit codes: HTERROR arrives as 65534 in the low word
        // and becomes -2 again.
        record.hitCode = static_cast<WLong>(static_cast<short>(LOWORD(lParam)));
        record.mouseEvent = MouseEventOf(HIWORD(lParam));
        if (CallEventHandler(GetCursorEvent, this, &record)) {
          result = 1;
          return true;
        }
        // The handler has first say, then the cursor set on this object, and last the default
        // processing with the class cursor. Returning 1 stops the search.
        if (_cursor) {
          ::SetCursor(_cursor);
          result = 1;
          return true;
        }
        break;
      }
      case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // A message sent without a structure goes on to the default processing; the other
        // owner-draw cases do the same.
        if (!item) break;
        WCanvas canvas(item->hDC, false);
        WDrawItemEventData record;
        record.controlType = item->CtlType;
        record.controlWindow = static_cast<HWND>(item->hwndItem);
        record.controlID = item->CtlID;
        record.itemID = item->itemID;
        record.itemData = static_cast<WULong>(item->itemData);
        record.itemAction = item->itemAction;
        record.itemState = item->itemState;
        record.itemRectangle.x = item->rcItem.left;
        record.itemRectangle.y = item->rcItem.top;
        // Windows gives edges, the library's rectangle wants a size: left 10 and right 110 become
        // x 10 and width 100.
        record.itemRectangle.width = item->rcItem.right - item->rcItem.left;
        record.itemRectangle.height = item->rcItem.bottom - item->rcItem.top;
        record.canvas = &canvas;
        if (RaiseOwnerDraw(this, DrawItemEvent, item->CtlID, record)) return true;
        break;
      }
      case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!item) break;
        WMeasureItemEventData record;
        record.controlType = item->CtlType;
        // MEASUREITEMSTRUCT has no window handle, so the control is found by its identifier. For a
        // menu item, with identifier 0, the handle is null.
        record.controlWindow =
            item->CtlID ? ::GetDlgItem(_handle, static_cast<int>(item->CtlID)) : nullptr;
        record.controlID = item->CtlID;
        record.itemID = item->itemID;
        record.itemData = static_cast<WULong>(item->itemData);
        // The record starts with the values Windows supplied, so a handler that changes just the
        // height sends the width back unaltered.
        record.itemWidth = item->itemWidth;
        record.itemHeight = item->itemHeight;
        if (RaiseOwnerDraw(this, MeasureItemEvent, item->CtlID, record)) {
          item->itemWidth = record.itemWidth;
          item->itemHeight = record.itemHeight;
          item->itemData = record.itemData;
          result = 1;
          return true;
        }
        break;
      }
      case WM_DELETEITEM: {
        const DELETEITEMSTRUCT* item = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
        if (!item) break;
        WDeleteItemEventData record;
        record.controlType = item->CtlType;
        record.controlWindow = item->hwndItem;
        record.controlID = item->CtlID;
        record.itemID = item->itemID;
        record.itemData = static_cast<WULong>(item->itemData);
        if (RaiseOwnerDraw(this, DeleteItemEvent, item->CtlID, record)) return true;
        break;
      }
      case WM_COMPAREITEM: {
        const COMPAREITEMSTRUCT* item = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
        if (!item) break;
        WCompareItemEventData record;
        record.controlType = item->CtlType;
        record.controlWindow = item->hwndItem;
        record.controlID = item->CtlID;
        record.firstItemID = item->itemID1;
        record.firstItemData = static_cast<WULong>(item->itemData1);
        record.secondItemID = item->itemID2;
        record.secondItemData = static_cast<WULong>(item->itemData2);
        record.reserved = 0;
        if (RaiseOwnerDraw(this, CompareItemEvent, item->CtlID, record)) {
          // The handler's comparison (-1, 0, 1); 0 when it set none.
          result = record.result;
          return true;
        }
        break;
      }
      case WM_WINDOWPOSCHANGING: {
        WINDOWPOS* position = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!position) break;
        // Records whether the message is finished here. Edits to position count in any case,
        // because it is the caller's own structure that Windows reads afterwards.
        WBool changed = false;
        if (!(position->flags & SWP_NOZORDER)) {
          HWND after = position->hwndInsertAfter;
          // Keeps the library's always-on-top windows above the rest. Walking up from this window
          // finds the nearest such window and places this one directly below it. With order T, A,
          // B and T always on top, raising B passes A, stops at T and gives T, B, A. A window that
          // is always on top itself goes up unhindered.
          if (after == HWND_TOP) {
            if (!GetAlwaysOnTop()) {
              for (HWND w = ::GetWindow(_handle, GW_HWNDPREV); w; w = ::GetWindow(w, GW_HWNDPREV)) {
                WWindow* object = FindWindowA(w);
                if (object && object->GetAlwaysOnTop()) {
                  position->hwndInsertAfter = w;
                  changed = true;
                  break;
                }
              }
            }
          } else if (after != HWND_BOTTOM && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
            if (GetAlwaysOnTop()) {
              WWindow* object = FindWindowA(after);
              // Going behind an ordinary window would drop an always-on-top window out of its
              // group, so it is sent to the top instead.
              if (object && !object->GetAlwaysOnTop()) {
                position->hwndInsertAfter = HWND_TOP;
                changed = true;
              }
            } else {
              for (HWND w = ::GetWindow(_handle, GW_HWNDPREV); w; w = ::GetWindow(w, GW_HWNDPREV)) {
                WWindow* object = FindWindowA(w);
                if (object && object->GetAlwaysOnTop()) {
                  // An ordinary window with an always-on-top window somewhere above it keeps its
                  // current place: the reordering is cancelled while any move or resize in the
                  // same request still happens.
                  position->flags |= SWP_NOZORDER;
                  break;
                }
              }
            }
          }
        }
        if (!(position->flags & SWP_NOSIZE)) {
          WResizeEventData record;
          // With SWP_NOMOVE the x and y fields mean nothing, so the handler sees 0 and whatever it
          // writes there is not copied back.
          WBool noMove = (position->flags & SWP_NOMOVE) != 0;
          record.x = noMove ? 0 : position->x;
          record.y = noMove ? 0 : position->y;
          record.width = position->cx;
          record.height = position->cy;
          // Taken before the handler runs, so the rectangle from before the change is available to
          // it.
          _rectangleBeforeChange = GetRectangle(false);
          if (CallEventHandler(SizeChangingEvent, this, &record)) {
            if (!noMove) {
              position->x = record.x;
              position->y = record.y;
            }
            position->cx = record.width;
            position->cy = record.height;
            changed = true;
          }
        }
        if (!(position->flags & SWP_NOMOVE)) {
          WMoveEventData record;
          // Read from position again, so a position set by the SizeChangingEvent handler just
          // above is what this handler receives.
          record.x = position->x;
          record.y = position->y;
          _rectangleBeforeChange = GetRectangle(false);
          if (CallEventHandler(PositionChangingEvent, this, &record)) {
            position->x = record.x;
            position->y = record.y;
            changed = true;
          }
        }
        if (changed) return true;
        break;
      }
      case WM_WINDOWPOSCHANGED: {
        const WINDOWPOS* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        // Both flags together mean that just the Z order, visibility or activation changed, and no
        // PositionChangedEvent is raised. If either the place or the size changed, the event is
        // raised.
        if (!position || (position->flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE))
          break;
        WResizeEventData record;
        record.x = position->x;
        record.y = position->y;
        record.width = position->cx;
        record.height = position->cy;
        // DefWindowProc produces WM_MOVE and WM_SIZE from this message. A handler that answers
        // true therefore also suppresses MoveEvent and ResizeEvent for this change.
        if (CallEventHandler(PositionChangedEvent, this, &record)) return true;
        break;
      }
      case WM_POWER:
      case WM_POWERBROADCAST: {
        WPowerBroadcastEventData record;
        record.event = static_cast<WULong>(wParam);
        record.data = static_cast<WULong>(lParam);
        if (CallEventHandler(PowerBroadcastEvent, this, &record)) return true;
        break;
      }
      case WM_INPUTLANGCHANGEREQUEST: {
        WLangChangeRequestEventData record;
        record.systemCharSet = wParam != 0;
        record.layout = static_cast<WULong>(lParam);
        // The answer is ignored because it is the default processing that accepts the new keyboard
        // layout.
        CallEventHandler(InputLangChangeRequestEvent, this, &record);
        break;
      }
      case WM_INPUTLANGCHANGE: {
        WLangChangeEventData record;
        record.charSet = static_cast<WULong>(wParam);
        record.layout = static_cast<WULong>(lParam);
        CallEventHandler(InputLangChangeEvent, this, &record);
        break;
      }
      case WM_HELP: {
        const HELPINFO* info = reinterpret_cast<const HELPINFO*>(lParam);
        // The same message reports help for menu items, where hItemHandle is a menu handle; those
        // go to the default processing instead of being taken for a window.
        if (!info || info->iContextType != HELPINFO_WINDOW) break;
        WHelpEventData record;
        record.helpID = static_cast<WULong>(info->dwContextId);
        record.controlID = static_cast<WULong>(info->iCtrlId);
        record.window = static_cast<HWND>(info->hItemHandle);
        record.flag = false;
        if (CallEventHandler(HelpEvent, this, &record)) return true;
        break;
      }
      case WM_USERCHANGED: {
        WEventData record;
        if (CallEventHandler(UserChangedEvent, this, &record)) return true;
        break;
      }
      case WM_CONTEXTMENU: {
        HWND clicked = reinterpret_cast<HWND>(wParam);
        // A right click in a child can arrive here with the child's handle, so the event has to be
        // credited to that window. A window the library does not know ends the message with no
        // event.
        WWindow* target = clicked == _handle ? this : FindWindowA(clicked);
        if (!target) return true;
        // Climbs from the clicked window to its parents, asking at each level for a context menu
        // and then for context help until one handler answers true. The walk is done here because
        // DefWindowProc would send the message to the parent, and the upper windows would be asked
        // twice.
        for (WWindow* current = target;;) {
          // Built afresh at each level, so changes made by a handler that declined do not reach
          // the next one. The target stays the clicked window throughout.
          WContextMenuEventData menu;
          menu.target = target;
          menu.targetHandle = clicked;
          menu.x = LowWord(lParam);
          menu.y = HighWord(lParam);
          if (current->CallEventHandler(ContextMenuEvent, this, &menu)) return true;
          WHelpEventData help;
          help.helpID = target->GetHelpID();
          help.controlID = target->GetWindowID();
          help.window = clicked;
          help.flag = false;
          if (current->CallEventHandler(ContextHelpEvent, this, &help)) return true;
          // The top of the chain of library windows ends in its own default processing.
          if (!(current->GetStyle() & WS_CHILD)) return current->DefaultProcess(message, result);
          current = current->GetParent();
          if (!current) return true;
        }
      }
      case WM_DISPLAYCHANGE: {
        WDisplayChangeEventData record;
        record.bitsPerPixel = static_cast<WUShort>(wParam);
        record.width = LOWORD(lParam);
        record.height = HIWORD(lParam);
        if (CallEventHandler(DisplayChangeEvent, this, &record)) return true;
        break;
      }
      case WM_NCHITTEST: {
        WLong code = 0;
        // The default answer is worked out first so the handler can see it and alter it. The
        // message does not go on to Tail, which would compute the same answer a second time.
        WBool answer = DefaultProcess(message, code);
        WHitTestEventData record;
        record.x = LowWord(lParam);
        record.y = HighWord(lParam);
        record.hitCode = code;
        // Preset to the default code, so a handler that answers true without setting a result
        // changes nothing.
        record.result = code;
        if (CallEventHandler(HitTestEvent, this, &record)) {
          result = record.result;
          return true;
        }
        result = code;
        return answer;
      }
      case WM_NCPAINT:
        // As with WM_PAINT, the canvas is made for a handler alone; without one the frame is left
        // to the system.
        if (HasEventHandler(NonClientPaintEvent)) {
          WDisplayCanvas canvas(this, false, true);
          WPaintEventData record;
          record.canvas = &canvas;
          CallEventHandler(NonClientPaintEvent, this, &record);
          return true;
        }
        break;
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN: {
        WKeyEventFields fields;
        FillKeyEventData(message, fields);
        WKeyPressEventData record;
        record.keyFlags = fields.keyFlags;
        record.virtualKey = static_cast<WULong>(wParam);
        record.previousDown = fields.previousDown;
        record.keyDown = fields.keyDown;
        record.scanCode = fields.scanCode;
        record.repeatCount = fields.repeatCount;
        WEventID id = message.message == WM_KEYDOWN ? KeyDownEvent
                      : message.message == WM_KEYUP ? KeyUpEvent
                                                    : SystemKeyDownEvent;
        if (CallEventHandler(id, this, &record)) return true;
        // Goes directly to the default processing: Tail compares only with registered messages,
        // whose numbers start at 0xC000, so a key message could not match there.
        return DefaultProcess(message, result);
      }
      case WM_CHAR: {
        WKeyEventFields fields;
        FillKeyEventData(message, fields);
        WCharacterPressEventData record;
        record.keyFlags = fields.keyFlags;
        // An ANSI window receives one byte per WM_CHAR, so the higher bits are cut off.
        record.character = static_cast<WChar>(wParam & 0xFF);
        record.previousDown = fields.previousDown;
        record.keyDown = fields.keyDown;
        record.scanCode = fields.scanCode;
        record.repeatCount = fields.repeatCount;
        if (CallEventHandler(CharacterPressEvent, this, &record)) return true;
        break;
      }
      case WM_SYSDEADCHAR: {
        WSysDeadCharEventData record;
        record.character = LOWORD(wParam);
        record.keyData = static_cast<WULong>(lParam);
        if (CallEventHandler(SysDeadCharEvent, this, &record)) return true;
        break;
      }
      case WM_MENUSELECT: {
        WMessageEventData record;
        record.message.window = message.window;
        record.message.message = message.message;
        record.message.wParam = wParam;
        record.message.lParam = lParam;
        if (CallEventHandler(MenuSelectEvent, this, &record)) return true;
        break;
      }
      case WM_ENTERIDLE: {
        // A modal dialog runs its own message loop, and this message is the sign that it is idle.
        // Counting from 0, the 21st idle message passes the limit of 20, calls ForceDelete and
        // starts the count again. The counter is per thread, since dialogs on other threads idle
        // on their own.
        if (wParam == MSGF_DIALOGBOX) {
          VexmolPerThreadData* thread = WGetPerThreadData();
          if (thread && ++thread->dialogIdleCount > 20) {
            WApplication::ForceDelete();
            thread->dialogIdleCount = 0;
          }
        }
        WEnterIdleEventData record;
        record.dialog = wParam == MSGF_DIALOGBOX;
        record.ownerHandle = reinterpret_cast<HWND>(lParam);
        record.ownerWindow = FindWindowA(record.ownerHandle);
        if (CallEventHandler(EnterIdleEvent, this, &record)) return true;
        break;
      }
      case WM_CTLCOLORMSGBOX:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORSCROLLBAR:
      case WM_CTLCOLORSTATIC: {
        WMessageEventData record;
        record.message = message;
        if (CallEventHandler(ControlColorEvent, this, &record)) {
          // The result is the brush handle for the control's background, so it is returned only
          // when a handler supplied it.
          result = record.result;
          return true;
        }
        break;
      }
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
      case WM_MBUTTONDBLCLK:
        // The tooltip is served first; otherwise a handler that takes the mouse message would keep
        // the tooltip from seeing it.
        RelayToTooltip(message);
        // The answer says whether the default processing is still due. OnMouseMessage runs it
        // itself for a left button release and then answers true, so it does not happen twice.
        if (OnMouseMessage(message)) return true;
        return DefaultProcess(message, result);
      case WM_CAPTURECHANGED:
        // Losing the capture ends a docking drag in progress, as the release of the button may no
        // longer reach this window.
        EndDockOnCaptureLost();
        break;
      case WM_DEVICECHANGE: {
        WBool handled = false;
        WULong code = static_cast<WULong>(wParam);
        const DEV_BROADCAST_HDR* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
        // Only these codes carry a record, read only when readable within the size it reports
        // (any program can post this message with any lParam).
        const bool carriesRecord = (code >= 0x8000 && code <= 0x8005) ||
                                   (code >= 0x8041 && code <= 0x8046) || code == 0xFFFF;
        // Stays 0 for codes without a record and for records that cannot be read, so the size
        // tests in the cases below are enough to guard every access to header and body.
        WULong size = carriesRecord ? ReadableRecordSize(header) : 0;
        const WByte* body = reinterpret_cast<const WByte*>(header) + sizeof(DEV_BROADCAST_HDR);
        // The bytes behind the 12-byte header: a stated size of 20 leaves 8. A record that is
        // nothing but a header leaves 0.
        WULong bodySize = size > sizeof(DEV_BROADCAST_HDR) ? size - sizeof(DEV_BROADCAST_HDR) : 0;
        switch (code) {
          case 0x0000:
          case 0x0001:
          case 0x0007:
          case 0x0017:
          case 0x0018:
          case 0x0019:
          case 0x001B:
          case 0x0020: {
            WDeviceChangeEventData record;
            record.code = code;
            handled = CallEventHandler(DeviceChangeEvent, this, &record);
            break;
          }
          case 0x0022: {
            WMGAPI32DeviceChangeEventData record;
            record.code = code;
            // lParam is handed over as a plain number and is not followed as a pointer, so it
            // needs no size check.
            record.data = static_cast<WULong>(lParam);
            handled = CallEventHandler(DeviceChangeEvent, this, &record);
            break;
          }
          case 0x0047: {
            WNoDiskSpaceDeviceChangeEventData record;
            record.code = code;
            record.data = static_cast<WULong>(lParam);
            handled = CallEventHandler(DeviceChangeEvent, this, &record);
            break;
          }
          case 0x8000:
          case 0x8001:
          case 0x8002:
          case 0x8003:
          case 0x8004:
          case 0x8005: {
            // Either the record was absent or it was unreadable. The message then takes the
            // default way without an event.
            if (size < sizeof(DEV_BROADCAST_HDR)) return Tail(this, message, result);
            const WULong* words = reinterpret_cast<const WULong*>(body);
            switch (header->dbch_devicetype) {
              case 0: {
                // Two 32-bit words are read below, hence eight bytes.
                if (bodySize < 8) return Tail(this, message, result);
                WOEMDeviceChangeEventData record;
                record.code = code;
                record.deviceType = 0;
                record.identifier = words[0];
                record.supportedFunctions = words[1];
                handled = CallEventHandler(DeviceChangeEvent, this, &record);
                break;
              }
              case 1: {
                if (bodySize < 4) return Tail(this, message, result);
                WDevNodeDeviceChangeEventData record;
                record.code = code;
                record.deviceType = 1;
                record.deviceNode = words[0];
                handled = CallEventHandler(DeviceChangeEvent, this, &record);
                break;
              }
              case 2: {
                // The mask takes the first four bytes and the flags begin at offset 4, so a body
                // of four or five bytes is too short.
                if (bodySize < 6) return Tail(this, message, result);
                WVolumeDeviceChangeEventData record;
                record.code = code;
                record.deviceType = 2;
                record.unitMask = words[0];
                memcpy(&record.flags, body + 4, sizeof(record.flags));
                handled = CallEventHandler(DeviceChangeEvent, this, &record);
                break;
              }
              case 3: {
                WPortDeviceChangeEventData record;
                record.code = code;
                record.deviceType = 3;
                // The name fills the rest of the record and need not end in a terminator, so the
                // body size limits how far it is read.
                record.name = BoundedText(reinterpret_cast<const char*>(body), bodySize);
                handled = CallEventHandler(DeviceChangeEvent, this, &record);
                break;
              }
              case 4: {
                if (bodySize < 8) return Tail(this, message, result);
                WNetDeviceChangeEventData record;
                record.code = code;
                record.deviceType = 4;
                record.resource = words[0];
                record.flags = words[1];
                handled = CallEventHandler(DeviceChangeEvent, this, &record);
                break;
              }
              default:
                return Tail(this, message, result);
            }
            break;
          }
          case 0x8041:
          case 0x8042:
          case 0x8043:
          case 0x8044:
          case 0x8045:
          case 0x8046: {
            // Covers the drive word at offset 0 and the four single-byte flags at offsets 4 to 7.
            if (bodySize < 8) return Tail(this, message, result);
            WVolumeLockDeviceChangeEventData record;
            record.code = code;
            record.drive = *reinterpret_cast<const WULong*>(body);
            for (int i = 0; i < 4; ++i) record.flags[i] = body[4 + i];
            handled = CallEventHandler(DeviceChangeEvent, this, &record);
            break;
          }
          case 0x8100: {
            WVPowerDAPIDeviceChangeEventData record;
            record.code = code;
            record.data = static_cast<WULong>(lParam);
            handled = CallEventHandler(DeviceChangeEvent, this, &record);
            break;
          }
          case 0xFFFF: {
            // A readable header is enough here: with nothing behind it, the name has length 0.
            if (size < sizeof(DEV_BROADCAST_HDR)) return Tail(this, message, result);
            WUserDefinedDeviceChangeEventData record;
            record.code = code;
            record.name = BoundedText(reinterpret_cast<const char*>(body), bodySize);
            handled = CallEventHandler(DeviceChangeEvent, this, &record);
            break;
          }
          default:
            return Tail(this, message, result);
        }
        if (handled) return true;
        return DefaultProcess(message, result);
      }
      case WM_DROPFILES: {
        HDROP drop = reinterpret_cast<HDROP>(wParam);
        WDropFileEventData record;
        // A block the shell cannot read safely counts as a drop of no files.
        bool readable = ReadableDrop(drop);
        POINT point = {0, 0};
        // For an unreadable block the shell is not asked at all; the handler then gets the point
        // (0, 0) and a count of 0.
        if (readable) ::DragQueryPoint(drop, &point);
        record.x = point.x;
        record.y = point.y;
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT count = readable ? ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) : 0;
        record.count = count;
        if (count) {
          record.files.SetCount(static_cast<int>(count));
          for (UINT i = 0; i < count; ++i) {
            // With no buffer the call returns the length without the terminator, which is why one
            // more byte is requested below.
            UINT length = ::DragQueryFileA(drop, i, nullptr, 0);
            WString name;
            char* buffer = name.Lock(length + 1, WStringTypeAnsi);
            if (buffer) {
              // Leaves a valid empty text in the buffer in case the second call writes nothing.
              buffer[0] = 0;
              ::DragQueryFileA(drop, i, buffer, length + 1);
              name.Unlock();
            }
            record.files[static_cast<int>(i)] = name;
          }
          // The array holds pointers into the strings of record.files, so it is filled after all
          // names are stored; a later change to those strings would leave the pointers dangling.
          record.names = static_cast<const char**>(WMemory::Allocate(count * sizeof(char*), true));
          const WArray<WString>& files = record.files;
          for (UINT i = 0; i < count; ++i)
            record.names[i] = files[static_cast<int>(i)].GetAnsiText();
        }
        CallEventHandler(DropFileEvent, this, &record);
        // Frees the pointer array but not the texts, which belong to record.files. A handler that
        // needs the names later has to copy them.
        if (record.names) WMemory::Deallocate(record.names, true);
        record.names = nullptr;
        // The receiver owns the block. It is released even when its contents were unreadable, but
        // not when the handle names no memory block, for which GlobalSize gives 0.
        if (drop && ::GlobalSize(drop)) ::DragFinish(drop);
        return true;
      }
      case WM_QUERYNEWPALETTE:
        if (CallEventHandler(QueryNewPaletteEvent, this, nullptr)) {
          // Tells Windows that the window realized its palette.
          result = 1;
          return true;
        }
        break;
      case WM_PALETTECHANGED: {
        WPaletteChangedEventData record;
        record.handle = reinterpret_cast<HWND>(wParam);
        record.window = FindWindowA(record.handle);
        if (CallEventHandler(PaletteChangedEvent, this, &record)) return true;
        break;
      }
      case WM_PRINT:
      case WM_PRINTCLIENT: {
        WCanvas canvas;
        canvas.Create(reinterpret_cast<HDC>(wParam), false);
        WPrintEventData record;
        record.canvas = &canvas;
        record.options = static_cast<WULong>(lParam);
        if (CallEventHandler(message.message == WM_PRINT ? PrintEvent : PrintClientEvent, this,
                             &record))
          return true;
        break;
      }
      case WM_USER + 200:
      case WM_USER + 201:
      case WM_USER + 202:
      case WM_USER + 203:
      case WM_USER + 205: {
        // Multimedia-window notifications go to the library window they name, never back to
        // this window (which would recurse without end) nor to windows of other processes.
        HWND target = reinterpret_cast<HWND>(wParam);
        // The target's answer is not passed back; result stays 0 for the sender.
        if (target && target != _handle && FindWindowA(target)) {
          ::SendMessageA(target, message.message, wParam, lParam);
          return true;
        }
        break;
      }
      default:
        break;
    }
    return Tail(this, message, result);
  };
  return table();
}

// ---- mouse events ------------------------------------------------------------------------

WBool WWindow::OnMouseMessage(const WMessage& message) {
  W_TRACE_SCOPE("WBool WWindow::OnMouseMessage(const WMessage&)");
  // A right click during a docking drag cancels the drag. No mouse event is raised for it, and the
  // false answer lets the default processing run.
  if (message.message == WM_RBUTTONDOWN && _floatingForm && _dockedPosition && _dockedParent &&
      _docked && (_docking || _dockStarting)) {
    SetDocking(false);
    return false;
  }
  WMouseEventData record;
  // The cast to short keeps the sign: while the mouse is captured it can be left of or above the
  // client area, and 0xFFFB then means -5, not 65531.
  record.x = static_cast<short>(LOWORD(message.lParam));
  record.y = static_cast<short>(HIWORD(message.lParam));
  // The buttons, Shift and Ctrl as the message has them; Alt as the library's key state
  // shows it (0x20), in place of the extra buttons' bits.
  record.keyState = static_cast<WULong>(message.wParam) & 0x1F;
  // A negative value has the top bit set, which means the key was down when this message was taken
  // from the queue. Mouse messages carry no Alt bit in wParam, so it has to be asked for.
  if (::GetKeyState(VK_MENU) < 0) record.keyState |= 0x20;
  WBool handled = CallEventHandler(MouseEventOf(message.message), this, &record);
  // A button release needs its default processing before docking ends, so that step is done here
  // when no handler took the event. The answer is then true in both cases, to keep the caller from
  // repeating it.
  if (message.message == WM_LBUTTONUP) {
    if (!handled) {
      WLong own = 0;
      DefaultProcess(message, own);
    }
    // The handler or the default processing may have closed the window, hence the check before
    // docking is touched.
    if (GetValid() && _dockedParent && _floatingForm) SetDocking(false);
    return true;
  }
  return handled;
}

// ---- the private message -----------------------------------------------------------------

WBool WWindow::PostUserEvent(WWindow* window, WULong value) {
  W_TRACE_SCOPE("WBool WWindow::PostUserEvent(WWindow*, WULong)");
  if (!window || !window->GetHandle() ||
      !::PostMessageA(window->GetHandle(), VxPrivateMessageID(), PrivatePostUserEvent,
                      static_cast<LPARAM>(value))) {
    WError::SetLastError(WErrorUserEventNotPosted);
    return false;
  }
  return true;
}

WBool WWindow::PrivateMessageEventHandler(WWindow*, WMessageEventData* event) {
  W_TRACE_SCOPE("WBool WWindow::PrivateMessageEventHandler(WWindow*, WMessageEventData*)");
  // Cleared first, so the kinds of message that set no answer return 0.
  event->result = 0;
  switch (event->message.wParam) {
    case PrivateClearMenu:
      // Drops just the pointer; the menu itself is not destroyed here.
      _menu = nullptr;
      return true;
    case PrivatePostUserEvent: {
      WUserEventData record;
      record.value = static_cast<WULong>(event->message.lParam);
      WLong answer = 0;
      // The handler's answer travels back through event->result, which Tail copies out because
      // true is returned. A sender that used SendMessage would receive it, while PostUserEvent
      // gives it up.
      CallEventHandler(UserEvent, this, &record, &answer);
      event->result = answer;
      return true;
    }
    case PrivateStartDrag:
      return StartPrivateDrag(static_cast<WULong>(event->message.lParam));
    default:
      return false;
  }
}

// ---- shell file drop ---------------------------------------------------------------------

WBool WWindow::SetAcceptDropFile(WBool accept) {
  W_TRACE_SCOPE("WBool WWindow::SetAcceptDropFile(WBool)");
  if (_handle && ::IsWindow(_handle)) ::DragAcceptFiles(_handle, accept);
  // Called for its effect: it makes the cached styles valid, or reads them from the window, before
  // one bit is changed. Without a window the bit stays in the cache and is used when the window is
  // created.
  GetExtendedStyle();
  if (accept)
    _extendedStyle |= WS_EX_ACCEPTFILES;
  else
    _extendedStyle &= ~static_cast<WStyle>(WS_EX_ACCEPTFILES);
  return true;
}

WBool WWindow::GetAcceptDropFile() const { return (GetExtendedStyle() & WS_EX_ACCEPTFILES) != 0; }

WWindowHandle WWindow::AcceptsDropFile(WWindowHandle window) {
  W_TRACE_SCOPE("WWindowHandle WWindow::AcceptsDropFile(WWindowHandle)");
  // Looks for the nearest window, starting with the given one, that takes dropped files. For a
  // top-level window GetParent yields the owner, so the search can go on from an owned popup to
  // its owner.
  for (HWND w = window; w; w = ::GetParent(w)) {
    if (::GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) return w;
    char name[101];
    // The shell's folder view is recognized by its class name and counts as accepting even when
    // the style bit is missing.
    if (::GetClassNameA(w, name, sizeof(name)) && strcmp(name, "SHELLDLL_DefView") == 0) return w;
  }
  return nullptr;
}

WHitTestCode WWindow::HitTest(WWindowHandle window, const WPoint& point) {
  if (!window || !::IsWindow(window)) return 0;
  // WM_NCHITTEST expects screen coordinates packed into two 16-bit halves. The casts keep a
  // negative value inside its half: -5 becomes 0xFFFB and does not spill into the other
  // coordinate.
  LPARAM packed = MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
  // Sent and not posted, so the code is known on return; the call waits for the thread that owns
  // the window.
  return static_cast<WHitTestCode>(::SendMessageA(window, WM_NCHITTEST, 0, packed));
}

WBool WWindow::DropFile(WWindowHandle window, WArray<WString> files) {
  W_TRACE_SCOPE("WBool WWindow::DropFile(WWindowHandle, WArray<WString>)");
  POINT cursor = {0, 0};
  ::GetCursorPos(&cursor);
  WPoint screen;
  screen.x = cursor.x;
  screen.y = cursor.y;
  // The hit test needs the screen position, so it comes before ScreenToClient overwrites cursor
  // with client coordinates.
  WHitTestCode code = HitTest(window, screen);
  if (window) ::ScreenToClient(window, &cursor);
  WPoint client;
  client.x = cursor.x;
  client.y = cursor.y;
  // Any code other than HTCLIENT marks the drop as outside the client area. The names are passed
  // on as ANSI text.
  return DropFile(window, files, client, code != HTCLIENT, false);
}

WBool WWindow::DropFile(WWindowHandle window, WArray<WString> files, const WPoint& point,
                        WBool nonClient, WBool wide) {
  W_TRACE_SCOPE(
      "WBool WWindow::DropFile(WWindowHandle, WArray<WString>, const WPoint&, WBool, WBool)");
  if (!window || !::IsWindow(window)) return false;
  int count = files.GetCount();
  if (count <= 0) return false;
  const WArray<WString>& names = files;
  // A DROPFILES header of 20 bytes plus the empty name that closes the list. The loop adds each
  // name with its terminator: two ANSI names of 4 and 6 bytes give 21 + 5 + 7 = 33.
  WULong size = 20 + (wide ? 2 : 1);
  for (int i = 0; i < count; ++i)
    size += wide ? names[i].GetUnicodeSize() + 2 : names[i].GetAnsiSize() + 1;
  // Zeroed memory supplies every terminator, so the copying below just skips over them. The
  // receiver of the message takes over the block, and the WM_DROPFILES case above releases it with
  // DragFinish.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!block) return false;
  WByte* bytes = static_cast<WByte*>(::GlobalLock(block));
  if (!bytes) {
    ::GlobalFree(block);
    return false;
  }
  DROPFILES* header = reinterpret_cast<DROPFILES*>(bytes);
  // Offset from the start of the block to the first name, directly behind the header; ReadableDrop
  // accepts nothing smaller.
  header->pFiles = 20;
  header->pt.x = point.x;
  header->pt.y = point.y;
  header->fNC = nonClient;
  header->fWide = wide;
  WByte* at = bytes + 20;
  // Continuing the example, the names start at offsets 20 and 25 and the pointer ends at 32, the
  // last byte. It is still zero and forms the empty name that ends the list.
  for (int i = 0; i < count; ++i) {
    if (wide) {
      WULong n = names[i].GetUnicodeSize();
      // An empty name is not copied, but the pointer still moves past its terminator. It then
      // looks like the end of the list, so names behind it are not seen by a reader.
      if (n) memcpy(at, names[i].GetUnicodeText(), n);
      at += n + 2;
    } else {
      WULong n = names[i].GetAnsiSize();
      if (n) memcpy(at, names[i].GetAnsiText(), n);
      at += n + 1;
    }
  }
  ::GlobalUnlock(block);
  ::PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
  return true;
}
