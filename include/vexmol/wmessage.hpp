// The library's form of a window message: exactly the layout of the system's MSG record.
#pragma once
#include "wdefs.hpp"

class WPoint;

class VXM_API WMessage {
 public:
  // Inline: the window procedure builds one for every message.
  WMessage() : window(nullptr), message(0), wParam(0), lParam(0), time(0), point{0, 0} {}
  WMessage(unsigned msg, unsigned long wp, unsigned long lp) : WMessage(nullptr, msg, wp, lp) {}
  WMessage(WWindowHandle wnd, unsigned msg, unsigned long wp, unsigned long lp)
      : window(wnd),
        message(msg),
        wParam(wp),
        lParam(static_cast<LPARAM>(lp)),
        time(0),
        point{0, 0} {}
  WMessage(WWindowHandle window, unsigned message, unsigned long wParam, unsigned long lParam,
           unsigned long time, const WPoint& point);
  ~WMessage() {}

  // Low word of wParam: the control id of WM_COMMAND, the item of WM_MENUSELECT.
  WUShort GetControlID() const;
  WUShort GetMenuID() const;
  // WM_COMMAND: lParam; WM_NOTIFY: the header's hwndFrom; otherwise 0.
  WWindowHandle GetControlHandle() const;
  // WM_COMMAND: high word of wParam; WM_NOTIFY: the header's code; otherwise 0.
  int GetCommandCode() const;
  WUShort GetMenuFlags() const;
  WMenuHandle GetMenuHandle() const;
  // The WM_MENUSELECT that reports the menu closed.
  WBool GetMenuClosed() const;

  WWindowHandle window;
  WUInt message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT point;
};
