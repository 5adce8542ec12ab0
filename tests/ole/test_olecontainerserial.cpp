// A container form driven like a person would: painting on the screen, clicks and drags with real
// mouse input, the context menu, the clipboard within one process and to another. Uses the
// desktop's cursor, capture and clipboard, so the suite runs alone.
#include <algorithm>

#include <vexmol/wmenu.hpp>
#include <vexmol/woleinplace.hpp>
#include <vexmol/wolexfer.hpp>
#include <vexmol/wstatusbar.hpp>
#include <vexmol/wwinevent.hpp>

#include "olecontainer_fixture.hpp"
#include "oletest.hpp"

using olecont::ContainerTest;
using olecont::Drain;
using olecont::LibraryPumpUntil;
using olecont::Rect;

class ContainerSerial : public ContainerTest {};

namespace {

using vxtest::Cursor;
using vxtest::Mouse;
using vxtest::MoveBy;

POINT Screen(HWND window, LONG x, LONG y) {
  POINT p = {x, y};
  ClientToScreen(window, &p);
  return p;
}

// Puts the cursor on a client point of the window with a real move last.
bool PlaceCursor(HWND window, LONG x, LONG y) {
  POINT p = Screen(window, x, y);
  return vxtest::MoveOnto(p.x, p.y);
}

// Counts the messages of one kind the window procedure of a window receives.
struct MessageCount {
  UINT message;
  LONG count = 0;
};

// Releases buttons and capture whatever a test left.
struct InputGuard {
  ~InputGuard() {
    if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) Mouse(MOUSEEVENTF_LEFTUP);
    if (GetAsyncKeyState(VK_RBUTTON) & 0x8000) Mouse(MOUSEEVENTF_RIGHTUP);
    ReleaseCapture();
    Drain();
  }
};

bool Click(HWND window, LONG x, LONG y, DWORD down = MOUSEEVENTF_LEFTDOWN,
           DWORD up = MOUSEEVENTF_LEFTUP) {
  if (!PlaceCursor(window, x, y)) return false;
  Mouse(down);
  Mouse(up);
  Drain();
  return LibraryPumpUntil([] { return !(GetAsyncKeyState(VK_LBUTTON) & 0x8000); });
}

// A DIB of 8 x 8 red pixels on the clipboard, nothing else.
bool PutDibOnClipboard(HWND owner) {
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = 8;
  header.biHeight = 8;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  SIZE_T size = sizeof header + 8 * 8 * 4;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  char* p = static_cast<char*>(GlobalLock(block));
  CopyMemory(p, &header, sizeof header);
  DWORD* pixels = reinterpret_cast<DWORD*>(p + sizeof header);
  for (int i = 0; i < 64; ++i) pixels[i] = 0x00FF0000;
  GlobalUnlock(block);
  OleSetClipboard(nullptr);
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  bool ok = SetClipboardData(CF_DIB, block) != nullptr;
  CloseClipboard();
  return ok;
}

CLIPFORMAT Cf(const char* name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormatA(name)); }

class Sink : public WObject {
 public:
  WBool OnClick(WObject*, WEventData*) {
    ++clicks;
    return false;
  }
  WBool OnMove(WObject*, WEventData*) {
    ++moves;
    return false;
  }
  WBool OnDragStart(WObject*, WEventData*) {
    ++dragStarts;
    return false;
  }
  int clicks = 0;
  int moves = 0;
  int dragStarts = 0;
};

}  // namespace

TEST_F(ContainerSerial, ObjectsArePaintedOnTheForm) {
  Make(Rect(20, 20, 80, 40));
  InvalidateRect(form->GetHandle(), nullptr, TRUE);
  UpdateWindow(form->GetHandle());
  Drain();
  EXPECT_EQ(embedtest::PixelAt(form->GetHandle(), 50, 40), VXEMBED_DEFAULT_COLOR);
  EXPECT_NE(embedtest::PixelAt(form->GetHandle(), 150, 150), VXEMBED_DEFAULT_COLOR);
}

TEST_F(ContainerSerial, ClicksSelectAndADoubleClickActivates) {
  InputGuard guard;
  WOleObject* a = Make(Rect(20, 20, 80, 40));
  WOleObject* b = Make(Rect(200, 100, 80, 40));
  Sink sink;
  a->SetEventHandler(ClickEvent, &sink, W_EVENT_HANDLER(&Sink::OnClick));
  HWND w = form->GetHandle();
  struct Case {
    const char* name;
    POINT at;
    WOleObject* current;
    bool aSelected;
  } cases[] = {{"on a", {40, 30}, a, true},
               {"on b", {220, 110}, b, false},
               // A press on an empty part leaves the object selected.
               {"beside both", {150, 200}, b, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Click(w, c.at.x, c.at.y));
    EXPECT_EQ(container->GetCurrentObject(), c.current);
    EXPECT_EQ(a->GetSelected(), c.aSelected);
    EXPECT_EQ(GetCapture(), nullptr);
  }
  EXPECT_EQ(sink.clicks, 1);

  VxEmbedState* state = server->State();
  LONG verbs = state->verbs;
  ASSERT_TRUE(Click(w, 40, 30));
  ASSERT_TRUE(Click(w, 40, 30));
  EXPECT_TRUE(LibraryPumpUntil([&] { return state->verbs > verbs; }));
  EXPECT_EQ(state->lastVerb, a->GetAutoActivateVerb());
  EXPECT_EQ(state->verbWindow, w);
}

TEST_F(ContainerSerial, HeldButtonStartsADragOnlyWhenDragAndDropIsOn) {
  InputGuard guard;
  WOleObject* a = Make(Rect(20, 20, 80, 40));
  Sink sink;
  a->SetEventHandler(DragStartEvent, &sink, W_EVENT_HANDLER(&Sink::OnDragStart));
  a->SetEventHandler(ClickEvent, &sink, W_EVENT_HANDLER(&Sink::OnClick));
  a->SetEventHandler(MouseMoveEvent, &sink, W_EVENT_HANDLER(&Sink::OnMove));
  HWND w = form->GetHandle();
  EXPECT_TRUE(container->GetDisableOleDragDrop());
  ASSERT_TRUE(PlaceCursor(w, 40, 30));
  Mouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(LibraryPumpUntil([&] { return GetCapture() == w; }));
  DWORD down = GetTickCount();
  ASSERT_TRUE(LibraryPumpUntil([&] { return GetTickCount() - down > 300; }, 2000));
  ASSERT_TRUE(MoveBy(12, 0));
  // Disabled drag and drop: no drag; the press stays pending and the object keeps the mouse.
  EXPECT_EQ(sink.dragStarts, 0);
  EXPECT_GT(sink.moves, 0);
  EXPECT_EQ(GetCapture(), w);
  Mouse(MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(LibraryPumpUntil([&] { return GetCapture() == nullptr; }));
  EXPECT_EQ(sink.clicks, 1);
  EXPECT_EQ(a->GetRectangle().x, 20);

  // Esc ends a pending press without a click (pressed away from the last click, so that it is
  // not a double click).
  ASSERT_TRUE(PlaceCursor(w, 80, 50));
  Mouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(LibraryPumpUntil([&] { return GetCapture() == w; }));
  SendMessageA(w, WM_CHAR, VK_ESCAPE, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  Mouse(MOUSEEVENTF_LEFTUP);
  Drain();
  EXPECT_EQ(sink.clicks, 1);
}

namespace {

// Raises Win32 events when the drag of an object starts and ends, for the thread that drives
// the mouse while the drag loop runs.
class DragSignals : public WObject {
 public:
  DragSignals()
      : started(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
        ended(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~DragSignals() {
    CloseHandle(started);
    CloseHandle(ended);
  }
  void Watch(WOleObject* object) {
    object->SetEventHandler(DragStartEvent, this, W_EVENT_HANDLER(&DragSignals::OnStart));
    object->SetEventHandler(DragEndEvent, this, W_EVENT_HANDLER(&DragSignals::OnEnd));
  }
  WBool OnStart(WObject*, WEventData*) {
    SetEvent(started);
    return false;
  }
  WBool OnEnd(WObject*, WEventData*) {
    ++ends;
    SetEvent(ended);
    return false;
  }
  HANDLE started, ended;
  int ends = 0;
};

void Key(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof(input));
}

// Drags the object under a client point of the form to a screen point with real input: the
// button is held past the drag delay, the drag loop starts inside a mouse move, and a second
// thread then moves the cursor there with the keys held and releases the button. Answers
// whether the drag ran to its end.
bool DragTo(HWND form, POINT from, POINT to, const std::vector<WORD>& keys, DragSignals& signals) {
  // The other process's window may still hold the foreground, and under Wine the input then
  // goes to its thread: the form takes the foreground first and keeps it.
  if (!LibraryPumpUntil([&] {
        if (GetForegroundWindow() != form) SetForegroundWindow(form);
        return GetForegroundWindow() == form;
      }))
    return false;
  SetFocus(form);
  // Right after the other process has shown its window, the form now and then does not take
  // the capture from the press (seen in about one run of three under Wine): the press is then
  // released and made again.
  bool captured = false;
  for (int attempt = 0; attempt < 3 && !captured; ++attempt) {
    if (!PlaceCursor(form, from.x, from.y)) return false;
    Mouse(MOUSEEVENTF_LEFTDOWN);
    captured = LibraryPumpUntil([&] { return GetCapture() == form; }, 2000);
    if (!captured) {
      Mouse(MOUSEEVENTF_LEFTUP);
      Drain();
      SetForegroundWindow(form);
    }
  }
  if (!captured) return false;
  DWORD down = GetTickCount();
  LibraryPumpUntil([&] { return GetTickCount() - down > 300; }, 2000);
  // The first move of a held button is the library's own drag start for the form (the default
  // filter); the next one reaches the container.
  if (!MoveBy(3, 0)) return false;
  HANDLE started = signals.started, ended = signals.ended;
  HANDLE mover = vxtest::StartThread([form, started, ended, to, keys] {
    if (WaitForSingleObject(started, 10000) != WAIT_OBJECT_0) return DWORD(1);
    for (WORD k : keys) Key(k, false);
    for (int step = 0; step < 400; ++step) {
      POINT at = Cursor();
      LONG dx = to.x - at.x, dy = to.y - at.y;
      if (!dx && !dy) break;
      Mouse(MOUSEEVENTF_MOVE, dx > 6 ? 6 : dx < -6 ? -6 : dx, dy > 6 ? 6 : dy < -6 ? -6 : dy);
      WaitForSingleObject(GetCurrentThread(), 15);
    }
    // A few more moves over the target so that it has seen the keys.
    for (int i = 0; i < 4; ++i) {
      Mouse(MOUSEEVENTF_MOVE, i % 2 ? 1 : -1, 0);
      WaitForSingleObject(GetCurrentThread(), 15);
    }
    // A drop target in another process brings its window to the top; Wine then makes that
    // window the foreground one, and the mouse input goes to its process instead of the capture
    // of this drag: the release would never reach the drag loop. The form takes the foreground
    // back first.
    if (GetForegroundWindow() != form) SetForegroundWindow(form);
    Mouse(MOUSEEVENTF_LEFTUP);
    DWORD code = WaitForSingleObject(ended, 10000) == WAIT_OBJECT_0 ? 0 : 2;
    for (WORD k : keys) Key(k, true);
    return code;
  });
  Mouse(MOUSEEVENTF_MOVE, 6, 0);
  bool done =
      LibraryPumpUntil([&] { return WaitForSingleObject(mover, 0) == WAIT_OBJECT_0; }, 30000);
  DWORD code = 1;
  GetExitCodeThread(mover, &code);
  CloseHandle(mover);
  Drain();
  return done && code == 0;
}

}  // namespace

TEST_F(ContainerSerial, DraggingAnObjectInsideItsContainerMovesOrCopiesIt) {
  InputGuard guard;
  struct Case {
    const char* name;
    std::vector<WORD> keys;
    POINT by;        // how far the mouse goes
    bool obstacle;   // another object where the dragged one would land
    bool moved;      // the dragged object is at its new place
    WInt objects;    // objects in the container afterwards
    size_t created;  // objects announced
  } cases[] = {
      {"plain move", {}, {60, 40}, false, true, 1, 0},
      {"onto another object", {}, {200, 140}, true, false, 2, 0},
  };
  // Ctrl and Shift held with SendInput reach Wine's drag loop only now and then (its key state
  // drops them between moves), so the drop effects of the keys are tested on the drop target
  // itself (ContainerTest.DropEffectsFollowTheKeys).
  WForm* previous = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (previous) previous->SetVisible(false);
    WForm* f = nullptr;
    WOleContainer* cont = NewContainer(&f);
    ASSERT_NE(cont, nullptr);
    previous = f;
    ASSERT_TRUE(cont->InitializeContainer(nullptr));
    ASSERT_TRUE(cont->SetDisableOleDragDrop(false));
    olecont::NewObjects made;
    f->SetEventHandler(NewObjectEvent, &made, W_EVENT_HANDLER(&olecont::NewObjects::OnNew));
    if (c.obstacle) ASSERT_NE(CreateDocument(cont, Rect(200, 150, 80, 40)), nullptr);
    WOleObject* a = CreateDocument(cont, Rect(20, 20, 80, 40));
    ASSERT_NE(a, nullptr);
    DragSignals signals;
    signals.Watch(a);
    Drain();
    HWND w = f->GetHandle();
    POINT from = {40, 30};
    POINT to = Screen(w, from.x + 3 + c.by.x, from.y + c.by.y);
    cont->IContainer()->GetContainerSite()->SetDirty(false);
    ASSERT_TRUE(DragTo(w, from, to, c.keys, signals));
    EXPECT_EQ(signals.ends, 1);
    EXPECT_EQ(cont->GetDirty(), c.moved) << "the document changes with the object's place";
    EXPECT_EQ(cont->IContainer()->GetContainerSite()->GetObjectCount(), c.objects);
    ASSERT_EQ(made.seen.size(), c.created);
    EXPECT_TRUE(a->GetOpened());
    // Where the mouse let go, less where it held the object when the drag started (at the
    // 6-pixel move after the first 3 pixels): 20 + (3 + by.x) - 9 across, 20 + by.y down.
    POINT landed = {20 + c.by.x - 6, 20 + c.by.y};
    WRect r = a->GetRectangle();
    EXPECT_EQ(r.width, 80);
    if (c.moved) {
      EXPECT_NEAR(r.x, landed.x, 2);
      EXPECT_NEAR(r.y, landed.y, 2);
    } else {
      EXPECT_EQ(r.x, 20);
      EXPECT_EQ(r.y, 20);
    }
    if (c.created == 1) {
      WRect copy = made.seen[0]->GetRectangle();
      EXPECT_NEAR(copy.x, landed.x, 2);
      EXPECT_NEAR(copy.y, landed.y, 2);
      EXPECT_STREQ(made.seen[0]->GetObjectClassID().GetAnsiText(), VXEMBED_DOC_TEXT);
    }
  }
}

namespace {

const char* const dropChildTitle = "vexmol drop target";

// The child: a container form of its own with drag and drop on, beside the parent's form; it
// waits for a drop and answers 100 + the number of objects it then has, or a small code for what
// failed.
VXTEST_CHILD(DropTarget) {
  if (!WOleInitialize()) return 2;
  int result = 3;
  {
    embedtest::EmbedServer server;
    WForm form;
    if (server.Ready() && form.Create(nullptr, Rect(600, 100, 300, 200), dropChildTitle)) {
      form.SetVisible(true);
      WOleContainer container(&form);
      if (container.InitializeContainer(nullptr) && container.SetDisableOleDragDrop(false)) {
        olecont::NewObjects made;
        form.SetEventHandler(NewObjectEvent, &made, W_EVENT_HANDLER(&olecont::NewObjects::OnNew));
        LibraryPumpUntil([&] { return !made.seen.empty(); }, 40000);
        Drain();
        result = 100 + container.IContainer()->GetContainerSite()->GetObjectCount();
        container.UninitializeContainer();
      }
      form.Destroy();
    }
  }
  WOleUnInitialize();
  return result;
}

}  // namespace

TEST_F(ContainerSerial, DraggingAnObjectToAnotherProcessMovesIt) {
  InputGuard guard;
  ASSERT_TRUE(container->SetDisableOleDragDrop(false));
  struct Case {
    const char* name;
    std::vector<WORD> keys;
    bool stays;  // the object is still in this container
  } cases[] = {{"plain move", {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WOleObject* a = Make(Rect(20, 20, 80, 40));
    ASSERT_NE(a, nullptr);
    DragSignals signals;
    signals.Watch(a);
    DWORD code = 0xFFFFFFFF;
    HANDLE child = vxtest::StartThread([&] {
      code = vxtest::RunChild("DropTarget");
      return DWORD(0);
    });
    HWND target = nullptr;
    ASSERT_TRUE(LibraryPumpUntil(
        [&] {
          target = FindWindowA(nullptr, dropChildTitle);
          return target && IsWindowVisible(target);
        },
        30000));
    Drain();
    POINT to = Screen(target, 150, 100);
    EXPECT_TRUE(DragTo(form->GetHandle(), {40, 30}, to, c.keys, signals));
    ASSERT_TRUE(
        LibraryPumpUntil([&] { return WaitForSingleObject(child, 0) == WAIT_OBJECT_0; }, 60000));
    CloseHandle(child);
    EXPECT_EQ(code, 101u);
    EXPECT_EQ(a->GetOpened(), c.stays);
    EXPECT_EQ(Count(), c.stays ? 1 : 0);
    // A moved program object is only detached: it can be used again.
    if (!c.stays) EXPECT_TRUE(a->Create(container, WString(VXEMBED_DOC_PROGID), nullptr));
    container->DestroyObjects(false);
    EXPECT_EQ(Count(), 0);
  }
}

TEST_F(ContainerSerial, CopyAndPasteThroughTheClipboard) {
  WOleObject* a = Make(Rect(30, 40, 80, 50));
  ASSERT_TRUE(a->Clip(false));
  EXPECT_TRUE(a->GetOpened());
  EXPECT_TRUE(container->QueryPaste());
  EXPECT_TRUE(a->GetPasteValid());
  EXPECT_FALSE(container->QueryPasteLink());
  ASSERT_TRUE(container->Paste());
  ASSERT_EQ(announced.seen.size(), 1u);
  WOleObject* pasted = announced.seen[0];
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(container->GetCurrentObject(), pasted);
  EXPECT_EQ(pasted->GetRectangle().x, a->GetRectangle().x);
  EXPECT_STREQ(pasted->GetObjectClassID().GetAnsiText(), VXEMBED_DOC_TEXT);

  // A cut program object leaves the container but stays the program's to use.
  ASSERT_TRUE(a->Clip(true));
  EXPECT_FALSE(a->GetOpened());
  EXPECT_EQ(Count(), 1);
  ASSERT_TRUE(container->Paste());
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(a->Create(container, WString(VXEMBED_DOC_PROGID), nullptr));
  EXPECT_EQ(Count(), 3);
}

TEST_F(ContainerSerial, PlainBitmapPastesAsAStaticObject) {
  ASSERT_TRUE(PutDibOnClipboard(form->GetHandle()));
  EXPECT_TRUE(container->QueryPaste());
  ASSERT_TRUE(container->Paste());
  ASSERT_EQ(announced.seen.size(), 1u);
  WOleObject* pasted = announced.seen[0];
  EXPECT_EQ(pasted->EObject()->creationKind, 1);
  EXPECT_EQ(pasted->EObject()->format.cfFormat, CF_DIB);
  EXPECT_FALSE(pasted->DoVerb(0));
}

namespace {

BOOL CALLBACK ReadListBoxes(HWND w, LPARAM p) {
  char name[32] = {};
  GetClassNameA(w, name, sizeof name);
  if (lstrcmpiA(name, "ListBox")) return TRUE;
  std::vector<std::string>* items = reinterpret_cast<std::vector<std::string>*>(p);
  LRESULT n = SendMessageA(w, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char text[256] = {};
    if (SendMessageA(w, LB_GETTEXTLEN, i, 0) < LRESULT(sizeof text))
      SendMessageA(w, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    items->push_back(text);
  }
  return TRUE;
}

}  // namespace

TEST_F(ContainerSerial, PasteSpecialOffersThePlainDataAndPastesTheChosenEntry) {
  ASSERT_TRUE(PutDibOnClipboard(form->GetHandle()));
  // A second thread reads the entries of Wine's Paste Special dialog and presses OK.
  std::vector<std::string> items;
  HANDLE answer = vxtest::StartThread([&items] {
    HWND box = nullptr;
    for (int i = 0; i < 1000 && !box; ++i) {
      box = oletest::FindOwnBox();
      if (!box) WaitForSingleObject(GetCurrentThread(), 10);
    }
    if (!box) return DWORD(1);
    EnumChildWindows(box, ReadListBoxes, reinterpret_cast<LPARAM>(&items));
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    return DWORD(0);
  });
  EXPECT_TRUE(container->PasteSpecial(false));
  WaitForSingleObject(answer, 20000);
  DWORD code = 1;
  GetExitCodeThread(answer, &code);
  CloseHandle(answer);
  EXPECT_EQ(code, 0u);
  // Only the entries the clipboard can give are listed; the private and object entries are not.
  EXPECT_NE(std::find(items.begin(), items.end(), "Device-Independent Bitmap"), items.end());
  EXPECT_EQ(std::find(items.begin(), items.end(), "Vexmol Ole Objects"), items.end());
  ASSERT_EQ(announced.seen.size(), 1u);
  EXPECT_EQ(announced.seen[0]->EObject()->creationKind, 1);
  EXPECT_EQ(announced.seen[0]->EObject()->format.cfFormat, CF_DIB);
}

TEST_F(ContainerSerial, ForeignPrivateRecordOnTheClipboardIsRefused) {
  // Another program's clipboard: our format name with a block too short for the record, and a
  // plain bitmap beside it.
  ASSERT_TRUE(PutDibOnClipboard(form->GetHandle()));
  ASSERT_TRUE(OpenClipboard(form->GetHandle()));
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
  ASSERT_NE(SetClipboardData(Cf("WOLEDIHClipFormat"), block), nullptr);
  CloseClipboard();
  WInt before = Count();
  // The private format is offered, so the static road is closed and the record is checked.
  EXPECT_FALSE(container->Paste());
  EXPECT_EQ(Count(), before);
  EXPECT_TRUE(announced.seen.empty());
}

namespace {

// The child: a container of its own pastes what the parent put on the clipboard; the exit code
// is the number of objects it then has (100 + count), or a small code for what failed.
VXTEST_CHILD(PasteFromParent) {
  if (!WOleInitialize()) return 2;
  int result = 3;
  {
    embedtest::EmbedServer server;
    WForm form;
    if (server.Ready() && form.Create(nullptr, Rect(300, 200, 300, 200), "child")) {
      WOleContainer container(&form);
      if (container.InitializeContainer(nullptr)) {
        result = container.Paste()
                     ? 100 + container.IContainer()->GetContainerSite()->GetObjectCount()
                     : 4;
        container.UninitializeContainer();
      }
    }
  }
  WOleUnInitialize();
  return result;
}

}  // namespace

TEST_F(ContainerSerial, AnotherProcessPastesTheCopiedObject) {
  WOleObject* a = Make(Rect(30, 40, 80, 50));
  ASSERT_TRUE(a->Clip(false));
  // The child reads the clipboard while this thread serves its data object.
  DWORD code = 0xFFFFFFFF;
  HANDLE child = vxtest::StartThread([&] {
    code = vxtest::RunChild("PasteFromParent");
    return DWORD(0);
  });
  ASSERT_TRUE(
      LibraryPumpUntil([&] { return WaitForSingleObject(child, 0) == WAIT_OBJECT_0; }, 60000));
  CloseHandle(child);
  EXPECT_EQ(code, 101u);
}

TEST_F(ContainerSerial, ContextMenuOffersClipboardCommandsAndVerbs) {
  InputGuard guard;
  WOleObject* a = Make(Rect(20, 20, 80, 40));
  ASSERT_TRUE(a->SetAutoVerbMenu(true));
  ASSERT_TRUE(a->SetClippable(false));
  HWND w = form->GetHandle();
  // A second thread reads the tracked menu and closes it.
  struct Seen {
    std::vector<std::string> items;
    std::vector<bool> grayed;
    std::vector<UINT> verbIds;  // of the verbs' popup
  } seen;
  HANDLE reader = vxtest::StartThread([&seen] {
    DWORD start = GetTickCount();
    HWND popup = nullptr;
    while (!popup && GetTickCount() - start < 10000) {
      popup = FindWindowA("#32768", nullptr);
      if (!popup) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    if (!popup) return DWORD(1);
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
      char text[64] = {};
      GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
      seen.items.push_back(text);
      seen.grayed.push_back((GetMenuState(menu, i, MF_BYPOSITION) & MF_GRAYED) != 0);
      if (HMENU verbs = GetSubMenu(menu, i))
        for (int v = 0; v < GetMenuItemCount(verbs); ++v)
          seen.verbIds.push_back(GetMenuItemID(verbs, v));
    }
    PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    return DWORD(0);
  });
  ASSERT_TRUE(PlaceCursor(w, 40, 30));
  Mouse(MOUSEEVENTF_RIGHTDOWN);
  Mouse(MOUSEEVENTF_RIGHTUP);
  ASSERT_TRUE(
      LibraryPumpUntil([&] { return WaitForSingleObject(reader, 0) == WAIT_OBJECT_0; }, 20000));
  CloseHandle(reader);
  // Wine's OleUIAddVerbMenu puts the object's verbs in a popup at the position between the
  // separators (its label is built from the short type, which the call leaves to the object).
  ASSERT_EQ(seen.items.size(), 6u);
  EXPECT_EQ(seen.items[0], "&Cut");
  EXPECT_EQ(seen.items[1], "C&opy");
  EXPECT_EQ(seen.items[2], "&Delete");
  EXPECT_TRUE(seen.grayed[0]);
  EXPECT_TRUE(seen.grayed[1]);
  EXPECT_FALSE(seen.grayed[2]);
  EXPECT_EQ(seen.items[3], "");
  EXPECT_NE(seen.items[4], "");
  EXPECT_EQ(seen.items[5], "");
  // The server's three verbs as commands 513 on, then a separator and Convert (512).
  ASSERT_GE(seen.verbIds.size(), 3u);
  EXPECT_EQ(seen.verbIds[0], 513u);
  EXPECT_EQ(seen.verbIds[1], 514u);
  EXPECT_EQ(seen.verbIds[2], 515u);
  EXPECT_EQ(seen.verbIds.back(), 512u);
  EXPECT_EQ(container->GetCurrentObject(), a);
}

namespace {

std::string MenuText(HMENU menu, int position) {
  char text[64] = {};
  GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
  return text;
}

// The form's side of an in-place negotiation: tool space granted or refused, the
// status text shown as the form's hint (its status bar), the keys the form saw.
class FrameSide : public WObject {
 public:
  explicit FrameSide(WForm* f) : form(f) {}
  WBool OnRequest(WObject*, WEventData* d) {
    d->result = refuse ? 0 : 1;
    return true;
  }
  WBool OnSet(WObject*, WEventData* d) {
    set.push_back(static_cast<WBorderEventData*>(d)->rect);
    return true;
  }
  WBool OnStatus(WObject*, WEventData* d) {
    const char* text = static_cast<WSetStatusTextEventData*>(d)->text;
    form->SetHintText(WString(text ? text : ""));
    return true;
  }
  WBool OnKey(WObject*, WEventData* d) {
    keys.push_back(static_cast<WKeyPressEventData*>(d)->virtualKey);
    return false;
  }
  WForm* form;
  bool refuse = false;
  std::vector<WRect> set;
  std::vector<WULong> keys;
};

}  // namespace

TEST_F(ContainerSerial, InPlaceActivationNegotiatesWithTheFormAndGivesItBack) {
  InputGuard guard;
  WMenu bar(true, nullptr);
  WPopupMenu* file = bar.AddPopup(new WPopupMenu("&File"));
  WPopupMenu* window = bar.AddPopup(new WPopupMenu("&Window"));
  WPopupMenu* edit = bar.AddPopup(new WPopupMenu("&Edit"));
  ASSERT_TRUE(file && window && edit);
  file->AddItem(new WMenuItem(300, "&Open"));
  window->AddItem(new WMenuItem(301, "&Tile"));
  edit->AddItem(new WMenuItem(302, "&Undo"));
  file->SetNegotiatePosition(1);
  window->SetNegotiatePosition(3);
  ASSERT_TRUE(form->SetMenu(&bar));
  ASSERT_TRUE(form->CreateStatusBar());
  FrameSide side(form);
  form->SetEventHandler(RequestBorderSpaceEvent, &side, W_EVENT_HANDLER(&FrameSide::OnRequest));
  form->SetEventHandler(SetBorderSpaceEvent, &side, W_EVENT_HANDLER(&FrameSide::OnSet));
  form->SetEventHandler(SetStatusTextEvent, &side, W_EVENT_HANDLER(&FrameSide::OnStatus));
  form->SetEventHandler(KeyDownEvent, &side, W_EVENT_HANDLER(&FrameSide::OnKey));

  WOleObject* o = new WOleObject();
  objects.push_back(o);
  WRect at = Rect(20, 20, 80, 40);
  ASSERT_TRUE(o->Create(container, WString(VXEMBED_INPLACE_PROGID), &at));
  VxEmbedState* state = server->State();
  HWND w = form->GetHandle();
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "tool space refused" : "tool space granted");
    side.refuse = refuse;
    side.set.clear();
    side.keys.clear();
    LONG offered = state->keysOffered, taken = state->accelerators;
    // A double click activates the object in place with its UI.
    ASSERT_TRUE(Click(w, 40, 30));
    ASSERT_TRUE(Click(w, 40, 30));
    ASSERT_TRUE(LibraryPumpUntil([&] { return state->uiActive != 0; }));
    ASSERT_NE(state->inPlaceWindow, nullptr);
    EXPECT_EQ(GetParent(state->inPlaceWindow), w);
    EXPECT_TRUE(o->GetActive());
    EXPECT_STREQ(container->GetActiveObjectName().GetAnsiText(), VXEMBED_INPLACE_NAME);
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_CLIPCHILDREN);

    // Tool space: asked for along the top; set only when granted.
    if (refuse) {
      EXPECT_EQ(state->borderAnswer, INPLACE_E_NOTOOLSPACE);
      EXPECT_TRUE(side.set.empty());
    } else {
      EXPECT_EQ(state->borderAnswer, S_OK);
      ASSERT_EQ(side.set.size(), 1u);
      EXPECT_EQ(side.set[0].y, VXEMBED_INPLACE_TOOLS);  // top
      EXPECT_EQ(side.set[0].x, 0);
    }

    // The merged menu: the form's file and window groups around the object's own.
    EXPECT_EQ(state->insertMenusAnswer, S_OK);
    EXPECT_EQ(state->menuWidths[0], 1);
    EXPECT_EQ(state->menuWidths[2], 0);
    EXPECT_EQ(state->menuWidths[4], 1);
    EXPECT_EQ(state->setMenuAnswer, S_OK);
    HMENU shown = GetMenu(w);
    ASSERT_EQ(shown, state->sharedMenu);
    ASSERT_EQ(GetMenuItemCount(shown), 4);
    EXPECT_EQ(MenuText(shown, 0), "&File");
    EXPECT_EQ(MenuText(shown, 1), "T&int");
    EXPECT_EQ(MenuText(shown, 2), "&Window");
    EXPECT_EQ(MenuText(shown, 3), "&Help");

    // The object's status text reaches the form's status bar.
    WStatusBar* status = form->GetStatusBar();
    ASSERT_NE(status, nullptr);
    char text[64] = {};
    GetWindowTextA(status->GetHandle(), text, sizeof text);
    EXPECT_STREQ(text, VXEMBED_INPLACE_STATUS);

    // Keystrokes go to the active object first: the one it translates never reaches the form.
    SetForegroundWindow(w);
    SetFocus(w);
    Key(VXEMBED_INPLACE_KEY, false);
    Key(VXEMBED_INPLACE_KEY, true);
    Key(VK_F6, false);
    Key(VK_F6, true);
    ASSERT_TRUE(LibraryPumpUntil([&] { return !side.keys.empty(); }));
    EXPECT_EQ(state->accelerators, taken + 1);
    EXPECT_EQ(state->keysOffered, offered + 2);
    ASSERT_EQ(side.keys.size(), 1u);
    EXPECT_EQ(side.keys[0], static_cast<WULong>(VK_F6));

    // A press on an empty part of the form ends the activation; the form gets its menu back
    // and keys no longer go to the object.
    ASSERT_TRUE(Click(w, 250, 200));
    ASSERT_TRUE(LibraryPumpUntil([&] { return state->inPlaceActive == 0; }));
    EXPECT_EQ(state->uiActive, 0);
    EXPECT_EQ(state->inPlaceWindow, nullptr);
    EXPECT_EQ(form->GetMenu(), &bar);
    EXPECT_EQ(GetMenu(w), bar.GetHandle());
    EXPECT_EQ(GetMenuItemCount(bar.GetHandle()), 3);
    EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_STREQ(container->GetActiveObjectName().GetAnsiText(), "");
    EXPECT_EQ(container->GetCurrentObject(), o);
    LONG afterDeactivation = state->keysOffered;
    Key(VXEMBED_INPLACE_KEY, false);
    Key(VXEMBED_INPLACE_KEY, true);
    ASSERT_TRUE(LibraryPumpUntil([&] { return side.keys.size() == 2; }));
    EXPECT_EQ(state->keysOffered, afterDeactivation);
  }
  form->SetMenu(nullptr);
}

namespace {

// An "Object Descriptor" block of another program, put on the clipboard beside the bitmap.
bool PutDescriptorOnClipboard(HWND owner, const std::vector<BYTE>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) return false;
  CopyMemory(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  if (!OpenClipboard(owner)) return false;
  bool ok = SetClipboardData(Cf("Object Descriptor"), block) != nullptr;
  CloseClipboard();
  return ok;
}

std::vector<BYTE> Descriptor(DWORD cbSize, DWORD aspect, DWORD typeOffset, const wchar_t* text,
                             size_t bytes, bool terminated = true) {
  std::vector<BYTE> block(bytes, 0);
  OBJECTDESCRIPTOR d = {};
  d.cbSize = cbSize;
  d.dwDrawAspect = aspect;
  d.dwFullUserTypeName = typeOffset;
  CopyMemory(block.data(), &d, bytes < sizeof d ? bytes : sizeof d);
  if (text) {
    size_t length = lstrlenW(text) + (terminated ? 1 : 0);
    CopyMemory(block.data() + sizeof d, text, 2 * length);
  }
  return block;
}

}  // namespace

// A descriptor of another program is checked before the Paste Special dialog sees it: one that
// does not hold what it claims refuses the paste without a dialog; a whole one shows it.
TEST_F(ContainerSerial, PasteSpecialChecksAForeignObjectDescriptorFirst) {
  const DWORD whole = sizeof(OBJECTDESCRIPTOR);
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    bool dialog;
  } cases[] = {
      {"four bytes", Descriptor(4, 0, 0, nullptr, 4), false},
      {"size beyond the block", Descriptor(4096, DVASPECT_CONTENT, 0, nullptr, whole), false},
      {"unknown aspect", Descriptor(whole, 0x40, 0, nullptr, whole), false},
      {"text offset outside",
       Descriptor(whole + 8, DVASPECT_CONTENT, 0x7FFFFFF0, L"Type", whole + 8), false},
      {"text not ended", Descriptor(whole + 8, DVASPECT_CONTENT, whole, L"Type", whole + 8, false),
       false},
      {"whole", Descriptor(whole + 10, DVASPECT_CONTENT, whole, L"Type", whole + 10), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(PutDibOnClipboard(form->GetHandle()));
    ASSERT_TRUE(PutDescriptorOnClipboard(form->GetHandle(), c.bytes));
    volatile LONG stop = 0, seen = 0;
    HANDLE answer = vxtest::StartThread([&] {
      while (!stop) {
        HWND box = oletest::FindOwnBox();
        if (box) {
          InterlockedIncrement(&seen);
          PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(box, IDCANCEL)));
          while (!stop && IsWindow(box)) WaitForSingleObject(GetCurrentThread(), 10);
        }
        WaitForSingleObject(GetCurrentThread(), 10);
      }
      return DWORD(0);
    });
    vxtest::ExpectDialogs expect;
    EXPECT_FALSE(container->PasteSpecial(false));
    InterlockedExchange(&stop, 1);
    WaitForSingleObject(answer, 20000);
    CloseHandle(answer);
    EXPECT_EQ(seen > 0, c.dialog);
    EXPECT_TRUE(announced.seen.empty());
  }
}
