// The demo's toolbar and split panes.
#include "demo_tools.hpp"

#include <vexmol/wbrush.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wwinevent.hpp>

#include <commctrl.h>

#include "demo_box.hpp"

namespace {

// Standard images of the common controls for the demo's commands.
const int kImages[] = {STD_FILEOPEN, STD_HELP, STD_DELETE};

}  // namespace

// Builds a docked toolbar and two resizable panes on a form, and turns toolbar clicks into the
// form's menu commands. Each button carries its command id, which comes back in the click event;
// OnClick then posts it to the form, where the menu's handler takes over. Click starts the same
// path from code. Build must succeed before Click is used, because Click needs the toolbar's
// window.
WBool DemoTools::Build(WForm* form, const WUShort* commands, const char* const* labels, int count) {
  _form = form;
  if (!toolbar.Create(form, Box(0, 0, 200, 28), nullptr,
                      WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE |
                          CCS_NOPARENTALIGN | CCS_NODIVIDER,
                      0))
    return false;
  toolbar.AddBitmap(true, false);
  WToolbarItemInfoArray items;
  items.SetCount(count);
  for (int k = 0; k < count; ++k) {
    toolbar.AddString(WString(labels[k]));
    items[k].handle = commands[k];
    // The three images repeat: buttons 0, 1 and 2 get open, help and delete, and a fourth would
    // get open again.
    items[k].bitmapIndex = kImages[k % 3];
    // This matches the order of the AddString calls, one per pass.
    items[k].stringIndex = k;
    items[k].text = WString(labels[k]);
  }
  WSize button;
  button.cx = 84;
  button.cy = 24;
  toolbar.SetButtonSize(button);
  toolbar.Add(items);
  toolbar.SetEventHandler(ClickEvent, this, W_EVENT_HANDLER(&DemoTools::OnClick));
  toolbar.SetDockedParent(form);
  toolbar.SetDockedPosition(WDPTop, 0, false, nullptr, true);
  toolbar.SetVisible(true);

  // Two panes side by side with a bar between them that resizes both.
  left.Create(form, Box(150, 292, 200, 48), "left pane", WS_CHILD | WS_VISIBLE | WS_BORDER, 0);
  // The bar fills the gap between the panes: 150 + 200 = 350, and 350 + 6 = 356, where the right
  // pane starts.
  bar.Create(form, Box(350, 292, 6, 48), "");
  right.Create(form, Box(356, 292, 220, 48), "right pane", WS_CHILD | WS_VISIBLE | WS_BORDER, 0);
  left.SetEventHandler(PaintEvent, this, W_EVENT_HANDLER(&DemoTools::OnPaintPane));
  right.SetEventHandler(PaintEvent, this, W_EVENT_HANDLER(&DemoTools::OnPaintPane));
  return true;
}

void DemoTools::Click(WUShort command) {
  // As the native toolbar reports a click to its container.
  ::SendMessageA(::GetParent(toolbar.GetHandle()), WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                 reinterpret_cast<LPARAM>(toolbar.GetHandle()));
}

// Ignores clicks without a positive item id. The command is posted, so the toolbar finishes its
// own click before a handler such as the modal dialog starts.
WBool DemoTools::OnClick(WObject*, WEventData* data) {
  WToolbarEventData* click = static_cast<WToolbarEventData*>(data);
  if (!_form || click->item <= 0) return false;
  // The same road as the menu's command.
  ::PostMessageA(_form->GetHandle(), WM_COMMAND, MAKEWPARAM(click->item, 0), 0);
  return true;
}

// Serves both panes and tells them apart by comparing the event's source with the address of left.
WBool DemoTools::OnPaintPane(WObject* source, WEventData* data) {
  WCanvas* canvas = static_cast<WPaintEventData*>(data)->canvas;
  WWindow* pane = static_cast<WWindow*>(source);
  if (!canvas || !pane) return false;
  WRect all = pane->GetClientRectangle(false);
  WBrush paper(pane == &left ? WColor(235, 245, 255) : WColor(255, 245, 230), WBPSolid);
  canvas->FillRectangle(all, &paper);
  // Taking 16 off the width leaves a margin of 8 on each side: a width of 198 gives text from 8 to
  // 190.
  canvas->DrawTextA(Box(8, 8, all.width - 16, 60),
                    pane == &left ? "Left pane: drag the bar" : "Right pane", -1,
                    DT_LEFT | DT_WORDBREAK);
  return true;
}
