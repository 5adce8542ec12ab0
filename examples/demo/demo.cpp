// The vexmol demo client: a form with a menu, an accelerator, a status bar showing menu hints, a
// push button that opens a modal dialog, a painted client area and a second form.
#include <vexmol/wapplication.hpp>
#include <vexmol/wbitmap.hpp>
#include <vexmol/wbrush.hpp>
#include <vexmol/wbutton.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wdock.hpp>
#include <vexmol/wdrag.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wpen.hpp>
#include <vexmol/wstatusbar.hpp>
#include <vexmol/wthread.hpp>
#include <vexmol/wtimer.hpp>
#include <vexmol/wwinevent.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// The dialog of controls (controls.cpp).
WWindow* OpenControlsDialog(WWindow* owner);
// The OLE container form with its saved and reopened document (document.cpp).
WWindow* OpenDocumentForm(std::string& report);

#include "demo_box.hpp"
#include "demo_dialogs.hpp"
#include "demo_tools.hpp"

namespace {

// Runs the demo from one application object that builds the main form, pumps messages until Quit
// and then deletes the form. The menu, the toolbar and the push button all end in
// MainForm::OnOpenDialog, which counts the dialogs and reports the answer in the status bar. When
// VEXMOL_DEMO_BMP is set, a timer in DemoApp plays the user's part: it opens the dialog, runs the
// drag, saves a picture and quits. The inDialog flag of the form is shared by both sides, and it
// keeps these steps from running while a dialog is open.
const WUShort kOpen = 200, kExit = 201, kAbout = 202;

// A tool strip docked on the main form's left edge; it is also a drag source.
class ToolStrip : public WWindow {
 public:
  // Keeps the proposed origin and height but fixes the width at 130: a proposal of 600 by 390
  // becomes 130 by 390. The window moves only when apply is set, so a call without it just
  // measures.
  WRect CalculateSize(const WRect& proposal, WBool apply) override {
    WRect size = Box(proposal.x, proposal.y, 130, proposal.height);
    if (apply) Move(size, true);
    return size;
  }
};

// The second form accepts drops of the tool strip's tag.
class NotesForm : public WForm {
 public:
  // OnDrop writes this text and OnPaintNotes draws it, so a change shows only after the form is
  // repainted.
  char dropped[128] = "Nothing dropped yet.";
};

// Holds its child windows as members and owns the two separately opened windows through
// unique_ptr, so all of them go when the form is deleted. It is the listener for its own events
// and for those of the strip, the second form, the dialog and the closing timer.
class MainForm : public WForm {
 public:
  WCommandButton button;
  NotesForm notes;
  ToolStrip tools;
  WMenu* menu = nullptr;
  DemoTools toolbar;
  std::unique_ptr<WWindow> controls;
  std::unique_ptr<WWindow> document;
  int dialogs = 0;

  WBool Build() {
    if (!Create(nullptr, Box(20, 40, 600, 420), "vexmol demo")) return false;
    SetEventHandler(PaintEvent, this, W_EVENT_HANDLER(&MainForm::OnPaint));

    menu = new WMenu(WResourceID("DEMO_MENU"), nullptr, true, true);
    SetMenu(menu);
    // The menu must exist before this call and before Hint and OnClick, which look up their items
    // in it.
    DemoAddDialogsMenu(this, menu);
    Hint(kOpen, "Opens a modal dialog");
    Hint(kExit, "Ends the demo");
    Hint(kAbout, "About the vexmol demo");
    OnClick(kOpen, W_EVENT_HANDLER(&MainForm::OnOpenDialog));
    OnClick(kExit, W_EVENT_HANDLER(&MainForm::OnExit));
    CreateStatusBar();
    SetHintText("Ready: try File, or the button (Ctrl+O opens the dialog)");

    const WUShort commands[] = {kOpen, kAbout, kExit};
    const char* const labels[] = {"Open", "About", "Exit"};
    // The commands and labels are local arrays, which is enough because Build copies what it needs
    // from them before it returns.
    toolbar.Build(this, commands, labels, 3);

    tools.Create(this, Box(0, 0, 130, 100), "Tools", WS_CHILD | WS_VISIBLE | WS_BORDER, 0);
    tools.SetEventHandler(PaintEvent, this, W_EVENT_HANDLER(&MainForm::OnPaintTools));
    tools.SetDockedParent(this);
    tools.SetDockedPosition(WDPLeft, 0, false, nullptr, true);
    tools.SetDragSourceTag("DEMO");

    button.Create(this, Box(150, 245, 160, 28), "Open dialog...");
    button.SetEventHandler(ClickEvent, this, W_EVENT_HANDLER(&MainForm::OnOpenDialog));

    notes.Create(nullptr, Box(640, 40, 270, 200), "vexmol second form");
    notes.SetEventHandler(PaintEvent, this, W_EVENT_HANDLER(&MainForm::OnPaintNotes));
    // The list of tags includes the strip's own "DEMO", which is what lets this form take its
    // drops.
    notes.SetDragTargetTag("OTHER;DEMO");
    notes.SetEventHandler(DragDropEvent, this, W_EVENT_HANDLER(&MainForm::OnDrop));
    notes.Show();
    // Either opener may give null; the pointer then stays empty, and the picture code skips it.
    controls.reset(OpenControlsDialog(this));
    std::string report;
    document.reset(OpenDocumentForm(report));
    std::printf("vexmol demo: OLE container: %s\n", report.c_str());
    Show();
    // Grow the form once so its layout places the docked strip along the whole edge.
    SetHeight(GetHeight() + 10, true);
    return true;
  }

  void Hint(WUShort id, const char* text) {
    if (WMenuItem* item = menu->GetItem(WResourceID(id))) item->SetHintText(text);
  }
  // An id that the menu does not have is passed over silently, as in Hint. The handler must be a
  // method of this form, since the form is registered as its listener.
  void OnClick(WUShort id, WEventHandler handler) {
    if (WMenuItem* item = menu->GetItem(WResourceID(id)))
      item->SetEventHandler(ClickEvent, this, handler);
  }

  WBool OnPaint(WObject*, WEventData* data) {
    WCanvas* canvas = static_cast<WPaintEventData*>(data)->canvas;
    if (!canvas) return false;
    WBrush paper(WColor(WColorWhite), WBPSolid);
    // The rectangle is larger than the form, so the background is covered at any ordinary size;
    // the excess is clipped.
    canvas->FillRectangle(Box(0, 0, 2000, 2000), &paper);
    canvas->SetPen(WPen(WColor(WColorDarkBlue), 3, WPSSolid));
    canvas->SetBrush(WBrush(WColor(255, 220, 120), WBPSolid));
    canvas->DrawEllipse(Box(150, 45, 180, 110));
    canvas->SetBrush(WBrush(WColor(120, 200, 255), WBPCross));
    canvas->DrawRectangle(Box(350, 55, 220, 100));
    canvas->DrawTextA(Box(150, 175, 440, 24), "Painted by a PaintEvent handler through a WCanvas.",
                      -1, DT_LEFT | DT_SINGLELINE);
    char line[64];
    // The count comes from OnOpenDialog, which raises it before asking for the repaint.
    std::snprintf(line, sizeof line, "Dialogs opened: %d", dialogs);
    canvas->DrawTextA(Box(150, 205, 440, 24), line, -1, DT_LEFT | DT_SINGLELINE);
    return true;
  }

  WBool OnPaintNotes(WObject*, WEventData* data) {
    WCanvas* canvas = static_cast<WPaintEventData*>(data)->canvas;
    if (!canvas) return false;
    canvas->DrawTextA(Box(10, 10, 240, 40), "A second WForm: a drop target for the tool strip.", -1,
                      DT_LEFT | DT_WORDBREAK);
    canvas->DrawTextA(Box(10, 60, 240, 60), notes.dropped, -1, DT_LEFT | DT_WORDBREAK);
    return true;
  }

  WBool OnPaintTools(WObject*, WEventData* data) {
    WCanvas* canvas = static_cast<WPaintEventData*>(data)->canvas;
    if (!canvas) return false;
    WBrush back(WColor(225, 235, 250), WBPSolid);
    canvas->FillRectangle(Box(0, 0, 130, 2000), &back);
    // Without this the text would be drawn on boxes of the canvas's background colour instead of
    // on the fill.
    canvas->SetBackMode(WCBMTransparent);
    canvas->DrawTextA(Box(8, 8, 114, 80), "Docked tool strip. Drag me onto the second form.", -1,
                      DT_LEFT | DT_WORDBREAK);
    return true;
  }

  WBool OnDrop(WObject*, WEventData* data) {
    auto* drop = static_cast<WDragEventData*>(data);
    // Text longer than the buffer is cut to 127 characters, and a null text becomes an empty one
    // because %s must not receive null.
    std::snprintf(notes.dropped, sizeof notes.dropped, "Dropped from the tool strip: tag \"%s\".",
                  drop->text.GetAnsiText() ? drop->text.GetAnsiText() : "");
    notes.Update(true);
    SetHintText("A drag from the tool strip reached the second form");
    return true;
  }

  // The drop a person makes with the mouse, run without it for the unattended picture.
  void DemonstrateDrag() {
    if (!tools.StartFakeDrag(&notes, 1, nullptr, false, true))
      std::printf("the demonstration drop did not run (error 0x%08lx)\n", GetLastError());
  }

  // True from the opening of the dialog until it has closed. It stops a second dialog from opening
  // over the first, and DemoApp::OnShot checks it before each step.
  bool inDialog = false;
  WBool OnOpenDialog(WObject*, WEventData*) {
    if (inDialog) return true;
    inDialog = true;
    WDialog dialog(this);
    // The OK and Cancel handlers reach the dialog through this pointer. The dialog is a local
    // object, so the pointer must be cleared before the method returns.
    active = &dialog;
    dialog.SetEventHandler(OKEvent, this, W_EVENT_HANDLER(&MainForm::OnDialogOK));
    dialog.SetEventHandler(CancelEvent, this, W_EVENT_HANDLER(&MainForm::OnDialogCancel));
    if (std::getenv("VEXMOL_DEMO_BMP")) {
      // Unattended run: the dialog is answered by a timer as a person would press OK.
      closer.SetEventHandler(TimerEvent, this, W_EVENT_HANDLER(&MainForm::OnCloseDialog));
      closer.Start(300, 1);
    }
    // The handlers and the timer are set up beforehand because the call comes back only once the
    // dialog has been dismissed; the lines below rely on its answer.
    dialog.LoadWindow(this, WResourceID("DEMO_DIALOG"), nullptr);
    inDialog = false;
    active = nullptr;
    ++dialogs;
    Update(true);
    SetHintText(dialog.GetReturnValue() == IDOK ? "The dialog answered OK"
                                                : "The dialog was cancelled");
    return true;
  }

  WDialog* active = nullptr;
  WBool OnDialogOK(WObject*, WEventData*) {
    if (active) active->Dismiss(IDOK);
    return true;
  }
  WBool OnDialogCancel(WObject*, WEventData*) {
    if (active) active->Dismiss(IDCANCEL);
    return true;
  }

  WBool OnCloseDialog(WObject*, WEventData*) {
    // Press OK as a person would.
    HWND box = ::FindWindowA("#32770", "vexmol dialog");
    // The click is posted, not sent, so this timer handler returns before the dialog starts to
    // close.
    if (box) ::PostMessageA(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    return true;
  }

  WBool OnExit(WObject*, WEventData*) {
    WApplication::GetApplicationObject()->Quit(0);
    return true;
  }

  WTimer closer;
};

// Saves a bitmap of the screen area of the windows to the file the demo runner asks for.
bool SaveWindows(std::initializer_list<WWindow*> windows, const char* file) {
  // An empty rectangle is a neutral start, since UnionRect ignores empty ones. Windows at
  // (20,40)-(620,470) and (640,40)-(910,240) give (20,40)-(910,470), a picture of 890 by 430.
  RECT r = {0, 0, 0, 0}, other;
  for (WWindow* window : windows)
    if (window && GetWindowRect(window->GetHandle(), &other)) UnionRect(&r, &r, &other);
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bits = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(memory, bits);
  // The pixels come from the screen, so whatever covers the windows, and the gaps between them,
  // are in the picture too.
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // The bitmap has to leave the device context before the context is deleted and before other code
  // uses it.
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  WBitmap bitmap(bits, true);
  return bitmap.Save(file);
}

// Waits for RunEvent, on which OnRun does all the work. The form pointer is valid for the whole
// message loop, which is the time in which the timer uses it.
class DemoApp : public WExeApplication {
 public:
  MainForm* form = nullptr;
  WTimer shot;

  DemoApp() { SetEventHandler(RunEvent, this, W_EVENT_HANDLER(&DemoApp::OnRun)); }

  WBool OnRun(WObject*, WEventData*) {
    form = new MainForm;
    if (!form->Build()) {
      std::printf("the main form could not be created\n");
      exitCode = 1;
      return true;
    }
    std::printf("vexmol demo: main form \"%s\" is a %s\n", form->GetText().GetAnsiText(),
                form->GetClassNameA());
    if (std::getenv("VEXMOL_DEMO_BMP")) {
      shot.SetEventHandler(TimerEvent, this, W_EVENT_HANDLER(&DemoApp::OnShot));
      shot.Start(400);
    }
    WCurrentThread::ProcessMessages();
    // The form is deleted only after the loop ends, so no message handler can still be running on
    // it.
    delete form;
    return true;
  }

  int ticks = 0;
  // Takes one step per tick: the first opens the dialog, the second runs the drag and a later one
  // saves the picture and quits. Ticks that land while a dialog is open are counted but do nothing
  // else.
  WBool OnShot(WObject*, WEventData*) {
    ++ticks;
    if (form->inDialog) return true;
    if (ticks == 1) {
      // Open and answer the dialog once through the toolbar's Open button, so the picture
      // shows the round trip.
      form->toolbar.Click(kOpen);
      return true;
    }
    if (ticks == 2) {
      form->DemonstrateDrag();
      return true;
    }
    // Stopped first so that no further tick can start a second picture.
    shot.Stop();
    const char* file = std::getenv("VEXMOL_DEMO_BMP");
    // RDW_UPDATENOW paints the windows before the call returns, so the screen copy that follows
    // sees their current content.
    for (WWindow* w :
         {static_cast<WWindow*>(form), static_cast<WWindow*>(&form->notes), form->document.get()})
      if (w)
        RedrawWindow(w->GetHandle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::printf("screenshot %s: %s\n", file,
                SaveWindows({form, &form->notes, form->controls.get(), form->document.get()}, file)
                    ? "saved"
                    : "failed");
    WApplication::GetApplicationObject()->Quit(0);
    return true;
  }
};

}  // namespace

int main() {
  DemoApp app;
  return static_cast<int>(
      app.EntryPoint(static_cast<unsigned>(reinterpret_cast<UINT_PTR>(GetModuleHandleA(nullptr))),
                     0, GetCommandLineA(), SW_SHOWNORMAL));
}
