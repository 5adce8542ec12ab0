// The tree view.
#include <vexmol/wtrace.hpp>
#include <vexmol/wtreeview.hpp>

W_CLASS_IMPLEMENT(WTreeView, WControl)

WTreeView::WTreeView() {
  W_TRACE_SCOPE("WTreeView::WTreeView()");
  WWindow::SetBackColor(WColor(WColorWindow));
  WWindow::SetForeColor(WColor(WColorWindowText));
  SetDragMode(WDMDefault);
  // The control handles its own mouse buttons; the window's default handlers would take them.
  RemoveEventHandler(LeftButtonDownEvent);
  RemoveEventHandler(LeftButtonUpEvent);
  RemoveEventHandler(LeftButtonDoubleEvent);
  RemoveEventHandler(MiddleButtonDownEvent);
  RemoveEventHandler(RightButtonDownEvent);
}

WTreeView::~WTreeView() {}

WBool WTreeView::WantsDragMessage(WULong) const { return false; }
