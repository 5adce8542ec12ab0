// The demo's Dialogs menu: a file dialog and a property sheet.
#pragma once
#include <vexmol/wform.hpp>
#include <vexmol/wmenu.hpp>

// Command ids of the menu's entries.
const WUShort kDemoOpenFile = 210, kDemoProperties = 211;

// Adds the Dialogs menu to the form's menu bar; the results show in the form's status bar.
void DemoAddDialogsMenu(WForm* form, WMenu* menu);
