// Lifetimes of every control kind: a control whose window could not be made deletes safely and
// leaves no trace in its parent, and forms holding one control of each kind, made and
// destroyed over and over, leave windows, GDI objects and the heap as they were.
#include <gtest/gtest.h>
#include <vexmol/wanimate.hpp>
#include <vexmol/wbutton.hpp>
#include <vexmol/wcheckbox.hpp>
#include <vexmol/wcolhead.hpp>
#include <vexmol/wcombobox.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/whotkey.hpp>
#include <vexmol/wlabel.hpp>
#include <vexmol/wlistbox.hpp>
#include <vexmol/wlistview.hpp>
#include <vexmol/wmedia.hpp>
#include <vexmol/wpicture.hpp>
#include <vexmol/wprogress.hpp>
#include <vexmol/wrichtext.hpp>
#include <vexmol/wscrollbar.hpp>
#include <vexmol/wslider.hpp>
#include <vexmol/wsplitbar.hpp>
#include <vexmol/wstatusbar.hpp>
#include <vexmol/wtabctrl.hpp>
#include <vexmol/wtextbox.hpp>
#include <vexmol/wtoolbar.hpp>
#include <vexmol/wtooltip.hpp>
#include <vexmol/wtreeview.hpp>
#include <vexmol/wupdown.hpp>
#include <vexmol/wwell.hpp>

#include <vfw.h>

#include <functional>
#include <vector>

#include "ctltest.hpp"

using ctltest::Rect;

namespace {

// The tests ask for MCIWNDF_NOERRORDLG: without it a media error shows a modal box.
const WStyle kPlayerStyle = 0x50001ff1 | MCIWNDF_NOERRORDLG;

struct Kind {
  const char* name;
  std::function<WControl*()> make;
  // The kind makes its window without passing on the extended style.
  bool ignoresExtendedStyle;
  // A pop-up window, made also when its parent has no window.
  bool popup = false;
};

// Every control kind of the library, made with its default constructor arguments.
std::vector<Kind> Kinds() {
  return {
      {"command button", [] { return new WCommandButton; }, false},
      {"check box", [] { return new WCheckBox; }, false},
      {"option button", [] { return new WOptionButton; }, false},
      {"column heading", [] { return new WColumnHeading; }, false},
      {"combo box", [] { return new WComboBox; }, false},
      {"hot key", [] { return new WHotKey; }, false},
      {"label", [] { return new WLabel; }, false},
      {"frame", [] { return new WFrame; }, false},
      {"group box", [] { return new WGroupBox; }, false},
      {"list box", [] { return new WListBox; }, false},
      {"list view", [] { return new WListView; }, false},
      {"media player", [] { return new WMediaPlayer; }, false},
      {"picture button", [] { return new WPictureButton; }, false},
      {"picture box", [] { return new WPictureBox; }, false},
      {"progress bar", [] { return new WProgressBar; }, false},
      {"text box", [] { return new WTextBox; }, false},
      {"rich text box", [] { return new WRichTextBox; }, false},
      {"horizontal scroll bar", [] { return new WHScrollBar; }, false},
      {"vertical scroll bar", [] { return new WVScrollBar; }, false},
      {"slider", [] { return new WSlider; }, false},
      {"horizontal split bar", [] { return new WHSplitBar; }, false},
      {"vertical split bar", [] { return new WVSplitBar; }, false},
      {"status bar", [] { return new WStatusBar; }, false},
      {"tab control", [] { return new WTabControl; }, false},
      {"toolbar", [] { return new WToolbar; }, false},
      {"tooltip", [] { return new WToolTip; }, false, true},
      {"tree view", [] { return new WTreeView; }, false},
      // The common controls' up-down creation takes no extended style.
      {"up-down", [] { return new WUpDown(false); }, true},
      {"up-down with its own text box", [] { return new WUpDown(true); }, true},
      {"well", [] { return new WWell(4, 2); }, false},
      {"colour well", [] { return new WColorWell(4, 2); }, false},
      {"animation", [] { return new WAnimation; }, false},
  };
}

WStyle CreationStyle(WControl* control) {
  return control->IsDerivedFrom(WMediaPlayer::ClassID()) ? kPlayerStyle
                                                         : control->GetDefaultStyle();
}

BOOL CALLBACK CountOne(HWND, LPARAM counter) {
  ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

BOOL CALLBACK CountWithChildren(HWND window, LPARAM counter) {
  ++*reinterpret_cast<int*>(counter);
  EnumChildWindows(window, CountOne, counter);
  return TRUE;
}

// Every window of this thread: the top-level ones with all their descendants, and the
// message-only ones with theirs.
int ThreadWindows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWithChildren, reinterpret_cast<LPARAM>(&count));
  DWORD self = GetCurrentThreadId();
  for (HWND w = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
       w = FindWindowExA(HWND_MESSAGE, w, nullptr, nullptr))
    if (GetWindowThreadProcessId(w, nullptr) == self)
      CountWithChildren(w, reinterpret_cast<LPARAM>(&count));
  return count;
}

// The number of GDI objects this process can still make (Wine answers GetGuiResources with 0):
// brushes are made until the system refuses one, then deleted.
long FreeGdiHandles() {
  std::vector<HBRUSH> made;
  made.reserve(70000);
  while (made.size() < 200000) {
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    if (!b) break;
    made.push_back(b);
  }
  for (HBRUSH b : made) DeleteObject(b);
  return static_cast<long>(made.size());
}

void PumpPending() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

}  // namespace

// A failed Create leaves the control deletable, and deleting it leaves nothing in the parent's
// control list: with a parent that has no window, and with an extended style the system refuses
// on a form (an MDI child's style outside an MDI client).
TEST(ControlLifetime, EveryKindWhoseCreateFailedDeletesSafely) {
  WForm windowless;
  WForm form;
  ASSERT_TRUE(ctltest::MakeTopLevel(form));
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    {
      WControl* control = kind.make();
      WBool made = control->Create(&windowless, Rect(5, 5, 120, 40), "x");
      EXPECT_EQ(made, kind.popup);
      EXPECT_EQ(control->GetHandle() != nullptr, kind.popup);
      delete control;
      EXPECT_EQ(windowless.GetControlCount(), 0);
    }
    {
      WControl* control = kind.make();
      WBool made =
          control->Create(&form, Rect(5, 5, 120, 40), "x", CreationStyle(control), WS_EX_MDICHILD);
      EXPECT_EQ(made, kind.ignoresExtendedStyle);
      delete control;
      PumpPending();
      EXPECT_EQ(form.GetControlCount(), 0);
    }
  }
  // The form still works after all of that.
  WLabel label;
  EXPECT_TRUE(label.Create(&form, Rect(5, 5, 50, 20), "ok"));
  EXPECT_EQ(form.GetControlCount(), 1);
}

// Forms holding one control of each kind (an up-down also with a text box as its buddy), made,
// destroyed and deleted: the thread's windows, the GDI objects and the heap's busy blocks stay
// where they were.
TEST(ControlLifetime, FormCyclesWithEveryKindLeaveWindowsGdiAndHeapFlat) {
  const std::vector<Kind> kinds = Kinds();
  auto cycle = [&kinds] {
    WForm* form = new WForm;
    EXPECT_TRUE(form->Create(nullptr, Rect(30, 30, 600, 400), "cycle", WS_OVERLAPPEDWINDOW, 0));
    std::vector<WControl*> controls;
    int y = 0;
    for (const Kind& kind : kinds) {
      WControl* control = kind.make();
      EXPECT_TRUE(control->Create(form, Rect(5, y, 120, 30), "x", CreationStyle(control), 0))
          << kind.name;
      controls.push_back(control);
      y += 10;
    }
    WTextBox* box = new WTextBox;
    EXPECT_TRUE(box->Create(form, Rect(300, 5, 80, 22), nullptr));
    WUpDown* spin = new WUpDown(false);
    EXPECT_TRUE(spin->Create(form, Rect(380, 5, 20, 22), nullptr));
    EXPECT_TRUE(spin->SetBuddy(box));
    EXPECT_EQ(spin->GetBuddy(), box);
    controls.push_back(box);
    controls.push_back(spin);
    for (WControl* control : controls)
      if (control->IsDerivedFrom(WToolbar::ClassID())) {
        WToolbarItemInfo item;
        static_cast<WToolbar*>(control)->Add(item, 0);
      }
    PumpPending();
    EXPECT_TRUE(form->Destroy());
    PumpPending();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) delete *it;
    delete form;
    PumpPending();
  };
  // The first rounds fill the system's and the run-time's caches.
  for (int i = 0; i < 5; ++i) cycle();
  const int windows = ThreadWindows();
  const long gdi = FreeGdiHandles();
  const size_t heap = vxtest::BusyHeapBlocks();
  const int rounds = 100;
  for (int i = 0; i < rounds; ++i) cycle();
  EXPECT_EQ(ThreadWindows(), windows);
  EXPECT_EQ(FreeGdiHandles(), gdi);
  // Slack for the system's own caches; a block kept per form shows as 100 or more.
  const size_t after = vxtest::BusyHeapBlocks();
  EXPECT_LT(after, heap + rounds / 2) << "busy blocks before " << heap << ", after " << after;
}
