// Menu routing of the window's default handlers: commands to the item with the id, popup
// initialisation and selection to the menu objects, the context menu to the window's popup.
#include <vexmol/wmenu.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wwindow.hpp>
#include <vexmol/wwinevent.hpp>

#include "windows/wwinimpl.hpp"

WBool VxMenuClick(WMenu* menu, WUShort id) {
  WMenuObject* found = menu->Find(id, 0, true, nullptr, nullptr);
  if (!found || !found->IsDerivedFrom(WMenuItem::ClassID())) return false;
  return static_cast<WMenuItem*>(found)->Click();
}

WBool VxMenuInitPopup(WWindow* window, WMenu* menu, HMENU popup, WMessageEventData* event) {
  WMenuObject* found = menu->Find(popup, WPopupMenu::ClassID(), true, nullptr, nullptr);
  if (!found) return false;
  found->CallEventHandler(InitMenuEvent, window, event);
  return true;
}

WBool VxMenuSelect(WMenu* menu, const WMessage& message) {
  HMENU handle = message.GetMenuHandle();
  // The bar's own entries name the bar itself, which is not among its children.
  WMenu* holder =
      menu->GetHandle() == handle
          ? menu
          : static_cast<WMenu*>(menu->Find(handle, WMenu::ClassID(), true, nullptr, nullptr));
  if (!holder) return false;
  if (message.GetMenuFlags() & MF_POPUP) {
    WPopupMenu* popup = holder->GetPopupMenu(static_cast<WInt>(message.GetMenuID()));
    if (!popup) return false;
    popup->SetSelected(true);
    return true;
  }
  WMenuItem* item = holder->GetItem(WResourceID(message.GetMenuID()), true);
  if (!item) return false;
  item->SetSelected(true);
  return true;
}

WBool VxPopupTrack(WPopupMenu* popup, WWindow* window) {
  return popup->Track(window, nullptr, nullptr, true);
}
