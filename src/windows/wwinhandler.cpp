// The default event handlers every window installs from WWindow::DefaultHandlerList, and the
// colour selection for controls and backgrounds.
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>
#include <vexmol/wwinevent.hpp>

#include "windows/wwinimpl.hpp"

// Answers the messages a window receives on behalf of its controls, menus and tooltip when no
// other handler has dealt with them. Commands and colour requests arrive at the parent, so the
// handlers find the control's object from its handle and let it decide; ProcessCommand is the
// control's side of that and declines by default. Menu messages go to the menu module if the
// window has a menu. Returning false means not handled. SelectControlColors serves the colour
// requests and takes colours from ancestors where a window has none of its own.
WBool WWindow::ProcessCommand(WUInt, WNotify, WNotifyInfo, WLong&) { return false; }

WBool WWindow::CommandEventHandler(WWindow*, WMessageEventData* event) {
  W_TRACE_SCOPE("WBool WWindow::CommandEventHandler(WWindow*, WMessageEventData*)");
  const WMessage& message = event->message;
  WWindowHandle controlHandle = message.GetControlHandle();
  if (controlHandle) {
    WWindow* control = FindWindowA(controlHandle);
    // A control without an object cannot process its own command, so the message is left unhandled
    // and is not tried as a menu command.
    if (!control) return false;
    return control->ProcessCommand(LOWORD(message.wParam), HIWORD(message.wParam), message.lParam,
                                   event->result);
  }
  // With no control, the high word is 0 for a menu item and 1 for an accelerator. The signed cast
  // lets 0xFFFF match -1.
  short code = static_cast<short>(HIWORD(message.wParam));
  if ((code == 0 || code == 1 || code == -1) && _menu)
    return VxMenuClick(_menu, LOWORD(message.wParam));
  return false;
}

WBool WWindow::ControlColorEventHandler(WWindow*, WMessageEventData* event) {
  W_TRACE_SCOPE("WBool WWindow::ControlColorEventHandler(WWindow*, WMessageEventData*)");
  const WMessage& message = event->message;
  // The default processing runs first because it may set colours in the device context; those
  // chosen below then replace them, and its result stays if nothing is chosen.
  WBool handled = DefaultProcess(message, event->result);
  HDC device = reinterpret_cast<HDC>(message.wParam);
  WWindow* control = FindWindowA(reinterpret_cast<HWND>(message.lParam));
  WWindow* chooser = control;
  // For these four messages a control without an object takes the colours of this window. Edit
  // fields, list boxes and scroll bars are not included and keep the default result.
  if (!control && (message.message == WM_CTLCOLORBTN || message.message == WM_CTLCOLORDLG ||
                   message.message == WM_CTLCOLORMSGBOX || message.message == WM_CTLCOLORSTATIC))
    chooser = this;
  if (chooser) {
    HBRUSH brush = nullptr;
    // Defaults are refused here, so a chooser whose background is WColorDefault answers false and
    // the result from the default processing stands.
    if (chooser->SelectControlColors(device, &brush, false, false)) {
      event->result = reinterpret_cast<WLong>(brush);
      handled = true;
    }
  }
  // A zero result is no usable brush, for instance when the chooser has a background colour but no
  // brush object, so the system's own brush is fetched.
  if (!handled || event->result == 0) {
    event->result = ::DefWindowProcA(_handle, message.message, message.wParam, message.lParam);
    handled = true;
  }
  return handled;
}

WBool WWindow::SelectControlColors(WDeviceHandle device, WBrushHandle* brush, WBool backgroundOnly,
                                   WBool useDefaults) {
  W_TRACE_SCOPE("WBool WWindow::SelectControlColors(WDeviceHandle, WBrushHandle*, WBool, WBool)");
  // Background: WColorNone climbs to the parent.
  const WWindow* window = this;
  // If a label and its panel both have WColorNone and the form is red, the loop stops at the form,
  // and the form's colour and brush are used. Running out of parents leaves null, which counts as
  // WColorDefault.
  while (window && window->_backColor && window->_backColor->GetColorValue() == WColorNone)
    window = window->GetParent();
  WBool background = false;
  WRGBValue backRGB = RGB(255, 255, 255);
  HBRUSH backBrush = nullptr;
  if (!window || (window->_backColor && window->_backColor->GetColorValue() == WColorDefault)) {
    if (useDefaults) {
      backRGB = VxDefaultBackColor().GetRGB();
      backBrush = VxDefaultBackBrush().GetHandle();
      background = true;
    }
  } else {
    if (window->_backColor) {
      backRGB = window->_backColor->GetRGB();
      backBrush = window->_backBrush ? window->_backBrush->GetHandle() : nullptr;
    } else {
      // A window without a colour object does not climb: it takes the colour of a default WColor,
      // with a null brush.
      backRGB = WColor().GetRGB();
    }
    background = true;
  }

  WBool foreground = false;
  WRGBValue foreRGB = 0;
  if (!backgroundOnly) {
    window = this;
    // The text colour climbs on its own, so it may come from a different ancestor than the
    // background.
    while (window && window->_foreColor && window->_foreColor->GetColorValue() == WColorNone)
      window = window->GetParent();
    if (!window || (window->_foreColor && window->_foreColor->GetColorValue() == WColorDefault)) {
      if (useDefaults) {
        foreRGB = VxDefaultForeColor().GetRGB();
        foreground = true;
      }
    } else if (window->_foreColor) {
      foreRGB = window->_foreColor->GetRGB();
      foreground = true;
    }
  }

  // The text colour is set even when no background was found. The return value speaks only for the
  // background, so false does not mean that the device context is unchanged.
  if (foreground) ::SetTextColor(device, foreRGB);
  if (background) {
    ::SetBkColor(device, backRGB);
    // The brush is written only along with a background and may be null, so callers must
    // initialise it and test it.
    if (brush) *brush = backBrush;
  }
  return background;
}

WBool WWindow::ContextMenuHandler(WWindow*, WEventData*) {
  W_TRACE_SCOPE("WBool WWindow::ContextMenuHandler(WWindow*, WEventData*)");
  // A disabled window shows no popup, and false leaves the request unhandled.
  if (!GetValid() || !::IsWindowEnabled(_handle) || !_popup) return false;
  return VxPopupTrack(_popup, this);
}

WBool WWindow::InitPopupMenuEventHandler(WWindow*, WMessageEventData* event) {
  W_TRACE_SCOPE("WBool WWindow::InitPopupMenuEventHandler(WWindow*, WMessageEventData*)");
  if (!_menu) return false;
  return VxMenuInitPopup(this, _menu, reinterpret_cast<HMENU>(event->message.wParam), event);
}

WBool WWindow::MenuSelectEventHandler(WWindow*, WMessageEventData* event) {
  W_TRACE_SCOPE("WBool WWindow::MenuSelectEventHandler(WWindow*, WMessageEventData*)");
  // A closing menu counts as handled even if the window has no menu.
  if (event->message.GetMenuClosed()) return true;
  if (!_menu) return false;
  return VxMenuSelect(_menu, event->message);
}

WBool WWindow::NeedToolTipTextEventHandler(WWindow*, WToolTipTextEventData* event) {
  W_TRACE_SCOPE("WBool WWindow::NeedToolTipTextEventHandler(WWindow*, WToolTipTextEventData*)");
  if (_tooltipText) {
    event->text = *_tooltipText;
    return true;
  }
  // The text is cleared as well, so text left in the record by an earlier handler is not shown.
  event->text = WString::GetEmptyString();
  return false;
}

WBool WWindow::LeftButtonDownHandler(WWindow*, WMouseEventData*) { return false; }

WBool WWindow::RightButtonDownHandler(WWindow* source, WMouseEventData* event) {
  return LeftButtonDownHandler(source, event);
}

WBool WWindow::RightButtonUpHandler(WWindow*, WMouseEventData*) { return false; }
