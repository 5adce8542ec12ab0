// Internal services of the menu sources (wmenu*.cpp).
#pragma once
#include <vexmol/wmenu.hpp>
#include <vexmol/wwindow.hpp>

#include "app/vxapp.hpp"

// The ANSI text of a string for a system call; "" for a null string.
const char* VxMenuText(const WString& text);
// The instance whose resources are loaded: the module's, else the executable's.
HINSTANCE VxMenuInstance(const WModule* module);
// The command id of an integer resource id; 0 for a named resource.
WUShort VxMenuResourceID(const WResourceID& id);
// A destroyed menu is forgotten by the form that shows it.
void VxMenuFormForget(WMenu* menu);

// The window's menu field (the menu its default handlers route to).
WMenu* VxWindowMenu(WWindow* window);
void VxSetWindowMenu(WWindow* window, WMenu* menu);
