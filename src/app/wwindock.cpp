// The window's side of docking and of the library's drag and drop: the state the dispatch
// uses, and the base answers of the extension points. The drag loop, the docking frames and
// the docked layout build on these.
#include <vexmol/wwinevent.hpp>
#include <vexmol/wwindow.hpp>

#include "app/wwinimpl.hpp"

// Stores docking and drag settings on the window and does little with them itself: the position,
// index, mode and docking flag are plain members. Real work happens in two places.
// SetDocking(false) gives back the mouse capture and the screen lock of a docking drag, and
// InDragScrollInset tests a point against a band inside the window's edge. The start, fill and
// event handlers do nothing and answer false, while WantsDragMessage answers true.
WWindow* VxFloatingWindow(WDockFloatingForm*) { return nullptr; }

void WWindow::ReleaseDocking() {
  // Only the links are dropped here; neither the parent nor the floating form is deleted or told.
  _dockedParent = nullptr;
  _floatingForm = nullptr;
}

void WWindow::EndDockOnCaptureLost() {
  if (_dockStarting) _dockStarting = false;
}

WBool WWindow::StartPrivateDrag(WULong) { return false; }

WBool WWindow::SetDocking(WBool docking) {
  if (!docking) {
    // Capture held by another window is left alone. ReleaseCapture sends WM_CAPTURECHANGED before
    // it returns, so the flags still have their old values during that message.
    if (_handle && ::GetCapture() == _handle) ::ReleaseCapture();
    ::LockWindowUpdate(nullptr);
    _dockStarting = false;
  }
  _docking = docking;
  return true;
}

WForm* WWindow::GetDockedParent() const { return _dockedParent; }

WBool WWindow::SetDockedParent(WForm*) { return false; }

WBool WWindow::SetDockedPosition(WDockPosition position, WInt index, WBool, WWindow*, WBool) {
  _dockedPosition = position;
  _dockedIndex = index;
  return true;
}

WDockPosition WWindow::GetDockedPosition() const { return _dockedPosition; }

WBool WWindow::SetDragMode(WDragMode mode) {
  _dragMode = mode;
  return true;
}

WBool WWindow::InDragScrollInset(const WPoint& point, WBool screen) const {
  if (!_handle) return false;
  RECT outer;
  if (!::GetWindowRect(_handle, &outer)) return false;
  // PtInRect leaves out the right and bottom edges, so the rectangle grows by one to take in a
  // point lying exactly on them.
  ++outer.right;
  ++outer.bottom;
  POINT p = {point.x, point.y};
  if (!screen) ::ClientToScreen(_handle, &p);
  LONG width = outer.right - outer.left;
  LONG height = outer.bottom - outer.top;
  // The band is 11 pixels, or a quarter of a side shorter than that. With left 0 and width 101 the
  // inner rectangle covers x from 11 to 89, so 10 and 90 lie in the band. From 11 to 22 the inner
  // rectangle is empty and the whole width counts as band.
  LONG bandX = width < 11 ? width / 4 : 11;
  LONG bandY = height < 11 ? height / 4 : 11;
  if (!::PtInRect(&outer, p)) return false;
  RECT inner = {outer.left + bandX, outer.top + bandY, outer.right - bandX, outer.bottom - bandY};
  return !::PtInRect(&inner, p);
}

WBool WWindow::DoStartDrag(WDragEventData&, WULong, WDragInfo*, WBool, WBool) { return false; }

WBool WWindow::DoStartFakeDrag(WWindow*, WDragEventData&, WULong, WDragInfo*, WBool, WBool) {
  return false;
}

WBool WWindow::WantsDragMessage(WULong) const { return true; }

WBool WWindow::FillDragEventData(WDragEventData&) const { return false; }

WBool WWindow::DragStartHandler(WWindow*, WDragEventData*) { return false; }
WBool WWindow::DragContinueHandler(WWindow*, WDragEventData*) { return false; }
WBool WWindow::DragFeedbackHandler(WWindow*, WDragEventData*) { return false; }
WBool WWindow::DragEndHandler(WWindow*, WDragEventData*) { return false; }
WBool WWindow::DragEnterHandler(WWindow*, WDragEventData*) { return false; }
WBool WWindow::DragOverHandler(WWindow*, WDragEventData*) { return false; }
WBool WWindow::DragLeaveHandler(WWindow*, WDragEventData*) { return false; }
WBool WWindow::DragDropHandler(WWindow*, WDragEventData*) { return false; }
WBool WWindow::DragFillHandler(WWindow*, WDragEventData*) { return false; }
