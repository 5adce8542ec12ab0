// The window's tooltip control, the notification handler and the hot key.
#include <vexmol/wtrace.hpp>
#include <vexmol/wwinevent.hpp>
#include <vexmol/wwindow.hpp>

#include <commctrl.h>

#include "app/wwinimpl.hpp"

namespace {
// Copies the text into the notification's 80-byte buffer, cut to fit without splitting a
// double-byte character.
void CopyToolTipText(char* target, WULong capacity, const char* text) {
  WULong i = 0;
  while (text[i] && i + 1 < capacity) {
    // A lead byte that ends the text counts as one byte, so the terminator is never copied as its
    // second half.
    WULong width = ::IsDBCSLeadByte(static_cast<BYTE>(text[i])) && text[i + 1] ? 2 : 1;
    // The extra one keeps room for the terminator. With capacity 80 and i at 78, a double-byte
    // character needs 81, so the copy stops and the zero goes to index 78.
    if (i + width + 1 > capacity) break;
    for (WULong k = 0; k < width; ++k) target[i + k] = text[i + k];
    i += width;
  }
  target[i] = 0;
}
}  // namespace

WBool WWindow::CreateToolTip() { return false; }

WBool WWindow::RelayToTooltip(const WMessage&) { return false; }

WBool WWindow::NotifyEventHandler(WWindow*, WMessageEventData* event) {
  W_TRACE_SCOPE("WBool WWindow::NotifyEventHandler(WWindow*, WMessageEventData*)");
  // Set first, so every path that answers false before the control is asked leaves a result of 0.
  event->result = 0;
  const NMHDR* header = reinterpret_cast<const NMHDR*>(event->message.lParam);
  if (!header) return false;
  WWindow* control = FindWindowA(header->hwndFrom);
  if (header->code == static_cast<UINT>(TTN_SHOW)) return false;
  if (header->code == static_cast<UINT>(TTN_NEEDTEXTA)) {
    WToolTipTextEventData record;
    record.controlWindow = control;
    record.toolID = static_cast<WULong>(header->idFrom);
    // The event is raised on this window, not on the control. If the handlers leave the text
    // empty, the notification stays untouched and unhandled.
    CallEventHandler(NeedToolTipTextEvent, this, &record);
    if (record.text.GetEmpty()) return false;
    TOOLTIPTEXTA* tip = reinterpret_cast<TOOLTIPTEXTA*>(event->message.lParam);
    tip->hinst = nullptr;
    CopyToolTipText(tip->szText, sizeof(tip->szText), record.text.GetAnsiText());
    event->result = 1;
    return true;
  }
  if (!control) return false;
  // Other notifications go back to the control that sent them, which sets the result itself. A
  // sender that is not a known window has already been turned away.
  return control->ProcessCommand(LOWORD(event->message.wParam), header->code,
                                 event->message.lParam, event->result);
}
