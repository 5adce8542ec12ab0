#include <vexmol/wgeometry.hpp>
#include <vexmol/wmessage.hpp>

#include <commctrl.h>
#include <stddef.h>

static_assert(sizeof(WMessage) == sizeof(MSG), "WMessage has the layout of MSG");
static_assert(offsetof(WMessage, window) == offsetof(MSG, hwnd), "window");
static_assert(offsetof(WMessage, message) == offsetof(MSG, message), "message");
static_assert(offsetof(WMessage, wParam) == offsetof(MSG, wParam), "wParam");
static_assert(offsetof(WMessage, lParam) == offsetof(MSG, lParam), "lParam");
static_assert(offsetof(WMessage, time) == offsetof(MSG, time), "time");
static_assert(offsetof(WMessage, point) == offsetof(MSG, pt), "point");

WUShort WMessage::GetControlID() const { return LOWORD(wParam); }

WUShort WMessage::GetMenuID() const { return LOWORD(wParam); }

WWindowHandle WMessage::GetControlHandle() const {
  if (message == WM_COMMAND) return reinterpret_cast<WWindowHandle>(lParam);
  if (message == WM_NOTIFY) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    return header ? header->hwndFrom : nullptr;
  }
  return nullptr;
}

int WMessage::GetCommandCode() const {
  if (message == WM_COMMAND) return HIWORD(wParam);
  if (message == WM_NOTIFY) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    return header ? static_cast<int>(header->code) : 0;
  }
  return 0;
}

WUShort WMessage::GetMenuFlags() const { return HIWORD(wParam); }

WMenuHandle WMessage::GetMenuHandle() const { return reinterpret_cast<WMenuHandle>(lParam); }

WBool WMessage::GetMenuClosed() const { return HIWORD(wParam) == 0xFFFF && lParam == 0; }

WMessage::WMessage(WWindowHandle wnd, unsigned msg, unsigned long wp, unsigned long lp,
                   unsigned long when, const WPoint& at)
    : window(wnd),
      message(msg),
      wParam(wp),
      lParam(static_cast<LPARAM>(lp)),
      time(when),
      point{at.x, at.y} {}
