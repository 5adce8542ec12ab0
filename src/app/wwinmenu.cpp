// Menu routing of the window's default handlers. Until windows carry menu objects the
// routes find nothing, and the handlers answer false.
#include <vexmol/wwinevent.hpp>
#include <vexmol/wwindow.hpp>

#include "app/wwinimpl.hpp"

WBool VxMenuClick(WMenu*, WUShort) { return false; }

WBool VxMenuInitPopup(WWindow*, WMenu*, HMENU, WMessageEventData*) { return false; }

WBool VxMenuSelect(WMenu*, const WMessage&) { return false; }

WBool VxPopupTrack(WPopupMenu*, WWindow*) { return false; }
