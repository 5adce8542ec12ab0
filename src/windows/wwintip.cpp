// The window's tooltip control, the notification handler and the hot key.

#include <vexmol/whotkey.hpp>
#include <vexmol/wtoolbar.hpp>
#include <vexmol/wtooltip.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>
#include <vexmol/wwinevent.hpp>

#include <commctrl.h>

#include "windows/wwinimpl.hpp"

namespace {
// Copies the text into the notification's 80-byte buffer, cut to fit without splitting a
// double-byte character.
void CopyToolTipText(char* target, WULong capacity, const char* text) {
  // The capacity must be at least 1, and i + 1 never exceeds it, so the terminator fits. With 80
  // bytes, a double-byte character at 77 ends at 79 and is kept; one at 78 would leave no room for
  // the terminator and is dropped whole. A lead byte directly before the end of the text counts as
  // one byte, so the copy does not step over the terminator.
  WULong i = 0;
  while (text[i] && i + 1 < capacity) {
    WULong width = ::IsDBCSLeadByte(static_cast<BYTE>(text[i])) && text[i + 1] ? 2 : 1;
    if (i + width + 1 > capacity) break;
    for (WULong k = 0; k < width; ++k) target[i + k] = text[i + k];
    i += width;
  }
  target[i] = 0;
}
}  // namespace

WBool WWindow::CreateToolTip() {
  W_TRACE_SCOPE("WBool WWindow::CreateToolTip()");
  if (_tooltip) return true;
  WToolTip* tooltip = new WToolTip;
  _tooltip = tooltip;
  // The qualified call picks WWindow's own Create, with this window as the parent.
  WBool created = tooltip->WWindow::Create(this, nullptr, nullptr);
  WRect empty;
  empty.x = empty.y = empty.width = empty.height = 0;
  const char* text = _tooltipText ? _tooltipText->GetAnsiText() : "";
  // The whole window is registered as the tool, so the rectangle stays empty.
  tooltip->Add(this, WTTWindow, empty, text ? text : "", this, 0, true);
  return created;
}

// A tooltip control learns of mouse movement over its tool from relayed messages. True means that
// the message was passed on, not that a tip appeared.
WBool WWindow::RelayToTooltip(const WMessage& message) {
  if (!_tooltip) return false;
  MSG relayed = {};
  relayed.hwnd = _handle;
  relayed.message = message.message;
  relayed.wParam = message.wParam;
  relayed.lParam = message.lParam;
  ::SendMessageA(_tooltip->GetHandle(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
  return true;
}

// Handles two tooltip notifications itself and passes the others back to the control that sent
// them, so that a control can react to its own notifications.
WBool WWindow::NotifyEventHandler(WWindow*, WMessageEventData* event) {
  W_TRACE_SCOPE("WBool WWindow::NotifyEventHandler(WWindow*, WMessageEventData*)");
  event->result = 0;
  const NMHDR* header = reinterpret_cast<const NMHDR*>(event->message.lParam);
  if (!header) return false;
  WWindow* control = FindWindowA(header->hwndFrom);
  if (header->code == static_cast<UINT>(TTN_SHOW)) {
    HWND active = ::GetActiveWindow();
    DWORD activeProcess = 0;
    if (active) ::GetWindowThreadProcessId(active, &activeProcess);
    WWindow* parent = GetParent();
    // The tooltip is raised only if the active window belongs to this process and the parent is
    // itself a child window. A toolbar needs one more level: its grandparent must be a child
    // window too.
    if (_tooltip && active && activeProcess == VxProcessId() && parent &&
        (parent->GetStyle() & WS_CHILD)) {
      WWindow* grandparent = parent->GetParent();
      if (!IsDerivedFrom(WToolbar::ClassID()) ||
          (grandparent && (grandparent->GetStyle() & WS_CHILD))) {
        ChangeStyle(WS_VISIBLE, true, false);
        ::SetWindowPos(_tooltip->GetHandle(), HWND_TOP, 0, 0, 0, 0,
                       SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
      }
    }
    // The result stays 0, which lets the tooltip appear at its default position.
    return false;
  }
  // Answered before the test for a control object, so controlWindow may be null in the handler's
  // record. A handler that leaves the text empty makes the notification count as unhandled.
  if (header->code == static_cast<UINT>(TTN_NEEDTEXTA)) {
    WToolTipTextEventData record;
    record.controlWindow = control;
    record.toolID = static_cast<WULong>(header->idFrom);
    CallEventHandler(NeedToolTipTextEvent, this, &record);
    if (record.text.GetEmpty()) return false;
    TOOLTIPTEXTA* tip = reinterpret_cast<TOOLTIPTEXTA*>(event->message.lParam);
    // A null instance tells the tooltip that the text is a string and not a resource.
    tip->hinst = nullptr;
    CopyToolTipText(tip->szText, sizeof(tip->szText), record.text.GetAnsiText());
    event->result = 1;
    return true;
  }
  if (!control) return false;
  return control->ProcessCommand(LOWORD(event->message.wParam), header->code, event->message.lParam,
                                 event->result);
}

// ---- hot key -------------------------------------------------------------------------------

WBool WWindow::SetHotKey(const WHotKeyInfo& key) {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::SetHotKey(const WHotKeyInfo&)");
  // The key goes into the low byte and three modifier bits into bits 8 to 10: key 0x41 with
  // modifiers 3 gives 0x0341.
  WPARAM value = ((key.modifiers & 7) << 8) | (key.key & 0xFF);
  LRESULT answer = ::SendMessageA(_handle, WM_SETHOTKEY, value, 0);
  // 1 means set, and 2 means set although another window has the same hot key; other answers are
  // failures.
  return answer == 1 || answer == 2;
}

WBool WWindow::SetHotKey(WHotKey* control) {
  VX_WINDOW_TRACE_SCOPE("WBool WWindow::SetHotKey(WHotKey*)");
  // The control returns the key already packed as WM_SETHOTKEY expects it. Without a control the
  // value is 0, which removes the hot key.
  LRESULT key = control ? ::SendMessageA(control->GetHandle(), HKM_GETHOTKEY, 0, 0) : 0;
  LRESULT answer = ::SendMessageA(_handle, WM_SETHOTKEY, static_cast<WPARAM>(key & 0xFFFF), 0);
  return answer == 1 || answer == 2;
}

WHotKeyInfo WWindow::GetHotKey() {
  VX_WINDOW_TRACE_SCOPE("WHotKeyInfo WWindow::GetHotKey()");
  LRESULT answer = ::SendMessageA(_handle, WM_GETHOTKEY, 0, 0);
  WHotKeyInfo key;
  // Reverses the packing of SetHotKey: 0x0341 gives key 0x41 and modifiers 3. With no hot key set,
  // both are 0.
  key.key = static_cast<WULong>(answer & 0xFF);
  key.modifiers = 0;
  if (answer & 0x100) key.modifiers |= 1;
  if (answer & 0x200) key.modifiers |= 2;
  if (answer & 0x400) key.modifiers |= 4;
  return key;
}
