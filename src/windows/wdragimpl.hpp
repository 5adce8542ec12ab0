// Internal services of the library's drag and drop and docking (wdrag*.cpp,
// wwindock.cpp, wdock*.cpp).
#pragma once
#include <vexmol/wwindow.hpp>

// The default filter notes the window it turned a mouse move into the
// start-drag message for; the private message starts a drag only for that
// window, so a start-drag message posted by anybody else (another process
// included) is refused. Every message the filter sees clears the note first.
void VxNoteFilterDragStart(WWindowHandle window);
// True, clearing the note, when the filter made the start-drag message for the
// window.
WBool VxTakeFilterDragStart(WWindowHandle window);

// The docking fields of a window, for the docking classes that are not windows'
// members.
struct VxWindowAccess : WWindow {
  using WWindow::_allowedPositions;
  using WWindow::_docked;
  using WWindow::_dockedIndex;
  using WWindow::_dockedParent;
  using WWindow::_dockedPosition;
  using WWindow::_docking;
  using WWindow::_fillRow;
  using WWindow::_floatingForm;
  using WWindow::_rowOffset;
};
#define VX_WINDOW_FIELD(window, name) ((window)->*(&VxWindowAccess::name))

// Makes the window's floating frame when it has none; false when it cannot.
WBool VxDockMakeFloatingForm(WWindow *window);
