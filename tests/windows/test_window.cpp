// Window objects and system windows: binding at WM_CREATE and by subclassing, lookups,
// detaching, and object and handle lifetimes in every order.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <vexmol/wapplication.hpp>
#include <vexmol/werror.hpp>
#include <vexmol/wwindow.hpp>

#include "apptest.hpp"
#include "test_window_support.hpp"

using apptest::RawWindow;
using wintest::Handlers;
using wintest::MakeTopLevel;
using wintest::ProbeWindow;
using wintest::Rect;

namespace {

WNDPROC ProcOf(HWND window) {
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
}

LRESULT CALLBACK OuterProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  WNDPROC next = reinterpret_cast<WNDPROC>(GetPropA(h, "TestNextProc"));
  return CallWindowProcA(next, h, m, w, l);
}

}  // namespace

TEST(WindowBinding, LibraryClassIsBoundBeforeItsCreateEvent) {
  WWindow window;
  Handlers handlers;
  WWindow* foundAtCreate = reinterpret_cast<WWindow*>(1);
  HWND handleAtCreate = nullptr;
  handlers.Listen(window, CreateEvent, [&](WObject* source, WEventData*) {
    WWindow* w = static_cast<WWindow*>(source);
    handleAtCreate = w->GetHandle();
    foundAtCreate = WGetWindow(w->GetHandle());
    return false;
  });
  ASSERT_TRUE(MakeTopLevel(window));
  HWND handle = window.GetHandle();
  EXPECT_EQ(handleAtCreate, handle);
  EXPECT_EQ(foundAtCreate, &window);
  EXPECT_EQ(WGetWindow(handle), &window);
  EXPECT_EQ(WWindow::FindWindowA(handle), &window);
  char name[64] = {};
  GetClassNameA(handle, name, sizeof(name));
  EXPECT_STREQ(name, "WWindowClass");
  // The library's class runs the library's procedure: nothing was replaced.
  EXPECT_EQ(ProcOf(handle), wintest::LibraryProc());
  // The property is set as well as the in-process map.
  EXPECT_EQ(GetPropA(handle, "VexmolWindowAttach"), static_cast<HANDLE>(&window));
}

TEST(WindowBinding, SystemClassIsSubclassedAfterCreationAndRestoredAfterDestroy) {
  RawWindow parent(nullptr, WS_OVERLAPPEDWINDOW, 50, 50, 300, 200);
  WWindow parentObject(nullptr, parent.Handle());
  ProbeWindow button(nullptr, "BUTTON");
  ASSERT_TRUE(button.Create(&parentObject, Rect(5, 5, 80, 24), "Press",
                            WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0));
  HWND handle = button.GetHandle();
  ASSERT_TRUE(IsWindow(handle));
  EXPECT_EQ(WGetWindow(handle), &button);
  EXPECT_EQ(ProcOf(handle), wintest::LibraryProc());
  // Messages no handler takes reach the button's own procedure.
  SendMessageA(handle, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageA(handle, BM_GETCHECK, 0, 0), BST_CHECKED);
  char text[16] = {};
  GetWindowTextA(handle, text, sizeof(text));
  EXPECT_STREQ(text, "Press");

  // A procedure installed over the library's stays when the object detaches.
  WNDPROC original = reinterpret_cast<WNDPROC>(GetClassLongPtrA(handle, GCLP_WNDPROC));
  SetPropA(handle, "TestNextProc", reinterpret_cast<HANDLE>(ProcOf(handle)));
  SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OuterProc));
  EXPECT_EQ(button.DetachFromWindow(), handle);
  EXPECT_EQ(ProcOf(handle), &OuterProc);
  EXPECT_EQ(WGetWindow(handle), nullptr);
  // Attached again (the outer procedure calls the library's), then destroyed: after
  // WM_DESTROY the object is unbound again.
  SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  RemovePropA(handle, "TestNextProc");
  ASSERT_TRUE(button.AttachToWindow(handle, true, true));
  EXPECT_EQ(ProcOf(handle), wintest::LibraryProc());
  Handlers handlers;
  handlers.Listen(button, DestroyEvent);
  EXPECT_TRUE(button.Destroy());
  EXPECT_TRUE(handlers.Saw(DestroyEvent));
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(button.GetHandle(), nullptr);
  parentObject.SetHandle(nullptr);
}

namespace {

// The texts the class procedures below saw in their last WM_SETTEXT, each in its own form.
char g_ansiSeen[32];
wchar_t g_wideSeen[32];

LRESULT CALLBACK AnsiTextProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_SETTEXT && l) lstrcpynA(g_ansiSeen, reinterpret_cast<const char*>(l), 32);
  return DefWindowProcA(h, m, w, l);
}

LRESULT CALLBACK WideTextProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_SETTEXT && l) lstrcpynW(g_wideSeen, reinterpret_cast<const wchar_t*>(l), 32);
  return DefWindowProcW(h, m, w, l);
}

}  // namespace

// The default processing of a subclassed window hands every message to the window's own
// procedure in the form that procedure takes: an ANSI procedure gets the ANSI text as it was
// sent, a Unicode procedure (of its own class or a system class made as a Unicode window)
// gets it converted, whichever form the message was sent in.
TEST(WindowBinding, SubclassedWindowsGetTheirMessagesInTheirOwnCharacterForm) {
  WNDCLASSA ansiClass = {};
  ansiClass.lpfnWndProc = &AnsiTextProc;
  ansiClass.hInstance = GetModuleHandleA(nullptr);
  ansiClass.lpszClassName = "TestAnsiTextClass";
  RegisterClassA(&ansiClass);
  WNDCLASSW wideClass = {};
  wideClass.lpfnWndProc = &WideTextProc;
  wideClass.hInstance = GetModuleHandleA(nullptr);
  wideClass.lpszClassName = L"TestWideTextClass";
  RegisterClassW(&wideClass);
  const char* ansiText = "caf\xe9 1";
  wchar_t wideText[32] = {};
  MultiByteToWideChar(CP_ACP, 0, ansiText, -1, wideText, 32);

  struct Case {
    const char* name;
    bool wideClass;   // the class procedure is WideTextProc, else AnsiTextProc
    bool wideCreate;  // made with CreateWindowExW
    bool wideSend;    // the text is sent with SendMessageW
  } cases[] = {
      {"ANSI class, ANSI text", false, false, false},
      {"ANSI class, wide text", false, false, true},
      {"Unicode class, ANSI text", true, true, false},
      {"Unicode class made by CreateWindowExA, ANSI text", true, false, false},
      {"Unicode class, wide text", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND handle = c.wideCreate
                      ? CreateWindowExW(0, L"TestWideTextClass", L"", WS_OVERLAPPED, 0, 0, 100,
                                        50, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)
                      : CreateWindowExA(0, c.wideClass ? "TestWideTextClass" : "TestAnsiTextClass",
                                        "", WS_OVERLAPPED, 0, 0, 100, 50, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(IsWindow(handle));
    WWindow window;
    ASSERT_TRUE(window.AttachToWindow(handle, true, true));
    ASSERT_EQ(ProcOf(handle), wintest::LibraryProc());
    g_ansiSeen[0] = 0;
    g_wideSeen[0] = 0;
    if (c.wideSend)
      SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wideText));
    else
      SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ansiText));
    if (c.wideClass)
      EXPECT_EQ(lstrcmpW(g_wideSeen, wideText), 0);
    else
      EXPECT_STREQ(g_ansiSeen, ansiText);
    wchar_t stored[32] = {};
    GetWindowTextW(handle, stored, 32);
    EXPECT_EQ(lstrcmpW(stored, wideText), 0);
    EXPECT_TRUE(window.Destroy());
  }

  // A list box of each form takes an ANSI item through the library's procedure unchanged.
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "Unicode list box" : "ANSI list box");
    HWND box = wide ? CreateWindowExW(0, L"LISTBOX", nullptr, WS_OVERLAPPED, 0, 0, 100, 100,
                                      nullptr, nullptr, nullptr, nullptr)
                    : CreateWindowExA(0, "LISTBOX", nullptr, WS_OVERLAPPED, 0, 0, 100, 100,
                                      nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(box));
    WWindow window;
    ASSERT_TRUE(window.AttachToWindow(box, true, true));
    EXPECT_EQ(SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ansiText)), 0);
    EXPECT_EQ(SendMessageA(box, LB_SETITEMDATA, 0, 77), 1);
    EXPECT_EQ(SendMessageA(box, LB_GETITEMDATA, 0, 0), 77);
    wchar_t item[32] = {};
    SendMessageW(box, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(lstrcmpW(item, wideText), 0);
    char back[32] = {};
    SendMessageA(box, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(back));
    EXPECT_STREQ(back, ansiText);
    EXPECT_TRUE(window.Destroy());
  }
}

namespace {

const UINT kAddMessage = WM_USER + 7;

// Class procedures that answer kAddMessage with wParam + lParam; the first is declared as old
// code declares it, without CALLBACK, so the caller removes its arguments.
LRESULT CdeclAddProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kAddMessage) return static_cast<LRESULT>(w + l);
  return DefWindowProcA(h, m, w, l);
}

LRESULT CALLBACK StdcallAddProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kAddMessage) return static_cast<LRESULT>(w + l);
  return DefWindowProcA(h, m, w, l);
}

}  // namespace

// The system calls a window procedure of either calling convention and puts the stack pointer
// back after it; the default processing of a subclassed window must do so too.
TEST(WindowBinding, SubclassedWindowsRunAPreviousProcedureOfEitherCallingConvention) {
  struct Case {
    const char* className;
    WNDPROC procedure;
  } cases[] = {
      {"TestCdeclAddClass", reinterpret_cast<WNDPROC>(&CdeclAddProc)},
      {"TestStdcallAddClass", &StdcallAddProc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = c.procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = c.className;
    RegisterClassA(&windowClass);
    HWND handle = CreateWindowExA(0, c.className, "", WS_OVERLAPPED, 0, 0, 100, 50, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(IsWindow(handle));
    // Answered by the class procedure before the library is in the way.
    ASSERT_EQ(SendMessageA(handle, kAddMessage, 2, 3), 5);
    WWindow window;
    ASSERT_TRUE(window.AttachToWindow(handle, true, true));
    ASSERT_EQ(ProcOf(handle), wintest::LibraryProc());
    for (WPARAM i = 0; i < 20; ++i)
      EXPECT_EQ(SendMessageA(handle, kAddMessage, i, 1000), static_cast<LRESULT>(i + 1000));
    EXPECT_TRUE(SetWindowTextA(handle, "passed on"));
    char text[32] = {};
    GetWindowTextA(handle, text, sizeof(text));
    EXPECT_STREQ(text, "passed on");
    EXPECT_TRUE(window.Destroy());
    EXPECT_FALSE(IsWindow(handle));
  }
}

TEST(WindowBinding, AfterDestroyTheProcedureDetachesAndAReplacedProcedureComesBack) {
  RawWindow raw(nullptr, WS_OVERLAPPEDWINDOW, 60, 60, 200, 150);
  HWND handle = raw.Handle();
  WNDPROC own = ProcOf(handle);
  WWindow window;
  ASSERT_TRUE(window.AttachToWindow(handle, false, true));
  EXPECT_EQ(ProcOf(handle), wintest::LibraryProc());
  // WM_DESTROY sent by hand: the window procedure detaches after it, restoring the procedure.
  SendMessageA(handle, WM_DESTROY, 0, 0);
  EXPECT_EQ(window.GetHandle(), nullptr);
  EXPECT_EQ(WGetWindow(handle), nullptr);
  EXPECT_EQ(ProcOf(handle), own);
  EXPECT_TRUE(IsWindow(handle));
}

TEST(WindowBinding, HandleGivenToTheConstructorIsOnlyRemembered) {
  RawWindow raw(nullptr, WS_OVERLAPPEDWINDOW, 0, 0, 200, 150);
  RawWindow child(raw.Handle(), WS_CHILD, 0, 0, 20, 20);
  SetWindowLongPtrA(child.Handle(), GWLP_ID, 77);
  {
    WWindow window(nullptr, raw.Handle());
    EXPECT_EQ(window.GetHandle(), raw.Handle());
    EXPECT_EQ(WGetWindow(raw.Handle()), nullptr);
    size_t before = raw.Messages().size();
    WWindow byId(&window, 77u, nullptr);
    EXPECT_EQ(byId.GetHandle(), child.Handle());
    EXPECT_EQ(byId.GetWindowID(), 77u);
    EXPECT_EQ(WGetWindow(child.Handle()), nullptr);
    WWindow fromChild(nullptr, child.Handle());
    EXPECT_EQ(fromChild.GetWindowID(), 77u);
    EXPECT_EQ(raw.Messages().size(), before);
    // Unbound in the window's eyes: the objects must not destroy the windows either.
    window.SetHandle(nullptr);
    byId.SetHandle(nullptr);
    fromChild.SetHandle(nullptr);
  }
  EXPECT_TRUE(IsWindow(raw.Handle()));
  EXPECT_TRUE(IsWindow(child.Handle()));
}

TEST(WindowBinding, EqualityComparesHandles) {
  WWindow a, b;
  EXPECT_EQ(a == b, 1);
  EXPECT_EQ(a != b, 0);
  RawWindow raw;
  a.SetHandle(raw.Handle());
  EXPECT_EQ(a == b, 0);
  b.SetHandle(raw.Handle());
  EXPECT_EQ(a == b, 1);
  a.SetHandle(nullptr);
  b.SetHandle(nullptr);
}

TEST(WindowBinding, AttachAndDetachFreeFunctionsSetOnlyTheProperty) {
  RawWindow raw;
  WNDPROC own = ProcOf(raw.Handle());
  WWindow window;
  EXPECT_FALSE(WAttachWindow(raw.Handle(), nullptr));
  ASSERT_TRUE(WAttachWindow(raw.Handle(), &window));
  EXPECT_EQ(window.GetHandle(), raw.Handle());
  EXPECT_EQ(WGetWindow(raw.Handle()), &window);
  EXPECT_EQ(ProcOf(raw.Handle()), own);
  ASSERT_TRUE(WDetachWindow(&window));
  EXPECT_EQ(WGetWindow(raw.Handle()), nullptr);
  EXPECT_EQ(GetPropA(raw.Handle(), "VexmolWindowAttach"), nullptr);
  EXPECT_EQ(window.GetHandle(), raw.Handle());  // the object keeps its handle
  WWindow unbound;
  EXPECT_FALSE(WDetachWindow(&unbound));
  window.SetHandle(nullptr);
}

TEST(WindowBinding, LookupsOfNullAndDeadHandlesAnswerNull) {
  EXPECT_EQ(WGetWindow(nullptr), nullptr);
  EXPECT_EQ(WWindow::FindWindowA(nullptr), nullptr);
  HWND dead;
  {
    WWindow window;
    ASSERT_TRUE(MakeTopLevel(window));
    dead = window.GetHandle();
  }
  EXPECT_EQ(WGetWindow(dead), nullptr);
  EXPECT_EQ(WWindow::FindWindowA(dead), nullptr);
  WWindow unbound;
  EXPECT_FALSE(unbound.GetValid());
  EXPECT_FALSE(unbound.AttachToWindow(nullptr, true, true));
}

// A window of another process carrying the property: WGetWindow answers the stored value,
// FindWindowA nothing.
VXTEST_CHILD(window_foreign_lookup) {
  const char* arg = strstr(GetCommandLineA(), "--hwnd=");
  if (!arg) return 10;
  HWND window = reinterpret_cast<HWND>(strtoul(arg + 7, nullptr, 16));
  if (!IsWindow(window)) return 11;
  if (WGetWindow(window) != reinterpret_cast<WWindow*>(0x5A5A0)) return 12;
  if (WWindow::FindWindowA(window) != nullptr) return 13;
  return 0;
}

TEST(WindowBinding, OtherProcessesWindowsAreFoundOnlyByWGetWindow) {
  RawWindow raw;
  SetPropA(raw.Handle(), "VexmolWindowAttach", reinterpret_cast<HANDLE>(0x5A5A0));
  char args[64];
  sprintf(args, "--hwnd=%lx", reinterpret_cast<unsigned long>(raw.Handle()));
  EXPECT_EQ(vxtest::RunChild("window_foreign_lookup", 60000, args), 0u);
  RemovePropA(raw.Handle(), "VexmolWindowAttach");
}

// ---- lifetimes -------------------------------------------------------------------------------

TEST(WindowLifetime, OwnerDestroysItsWindow) {
  HWND handle;
  bool deleted = false;
  {
    ProbeWindow window(&deleted);
    ASSERT_TRUE(MakeTopLevel(window));
    handle = window.GetHandle();
  }
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(IsWindow(handle));
}

TEST(WindowLifetime, NonOwnerOnlyDetachesAndGivesTheProcedureBack) {
  RawWindow raw;
  WNDPROC own = ProcOf(raw.Handle());
  auto* window = new WWindow;
  ASSERT_TRUE(window->AttachToWindow(raw.Handle(), false, true));
  delete window;
  EXPECT_TRUE(IsWindow(raw.Handle()));
  EXPECT_EQ(ProcOf(raw.Handle()), own);
  EXPECT_EQ(WGetWindow(raw.Handle()), nullptr);
  // The window still works with its own procedure.
  size_t before = raw.Messages().size();
  SendMessageA(raw.Handle(), WM_USER + 9, 1, 2);
  EXPECT_EQ(raw.Messages().size(), before + 1);
}

TEST(WindowLifetime, HandleDestroyedFirstLeavesTheObjectUsable) {
  WWindow window;
  Handlers handlers;
  handlers.Listen(window, CommandEvent, Handlers::Answer(true));
  ASSERT_TRUE(MakeTopLevel(window));
  HWND first = window.GetHandle();
  DestroyWindow(first);
  EXPECT_EQ(window.GetHandle(), nullptr);
  EXPECT_FALSE(window.GetValid());
  EXPECT_FALSE(window.Destroy());
  EXPECT_EQ(window.GetText().GetAnsiLength(), 0u);
  // It can make a new window, which keeps the object's handlers.
  ASSERT_TRUE(MakeTopLevel(window, "again"));
  EXPECT_NE(window.GetHandle(), nullptr);
  SendMessageA(window.GetHandle(), WM_COMMAND, 5, 0);
  EXPECT_EQ(handlers.Count(CommandEvent), 1);
}

TEST(WindowLifetime, WindowOfAForeignProcedureDestroyedFirst) {
  HWND handle;
  auto* window = new WWindow;
  {
    RawWindow raw;
    handle = raw.Handle();
    ASSERT_TRUE(WAttachWindow(handle, window));
  }  // DestroyWindow without the library's procedure seeing it
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(WGetWindow(handle), nullptr);
  EXPECT_FALSE(window->Destroy());
  delete window;
  // A later window must never find the deleted object.
  WWindow next;
  ASSERT_TRUE(MakeTopLevel(next));
  EXPECT_EQ(WGetWindow(next.GetHandle()), &next);
}

TEST(WindowLifetime, DestroyedFromInsideItsOwnHandler) {
  WWindow window;
  Handlers handlers;
  handlers.Listen(window, CommandEvent, [&](WObject*, WEventData*) {
    window.Destroy();
    return true;
  });
  ASSERT_TRUE(MakeTopLevel(window));
  HWND handle = window.GetHandle();
  EXPECT_EQ(SendMessageA(handle, WM_COMMAND, 1, 0), 0);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(window.GetHandle(), nullptr);
  EXPECT_EQ(window.GetClassNameA(), std::string("WWindow"));
}

TEST(WindowLifetime, DeletionInsideOwnHandlerIsDeferredUntilTheDispatchEnds) {
  bool deleted = false;
  auto* window = new ProbeWindow(&deleted);
  Handlers handlers;
  bool deletedDuringDispatch = true;
  handlers.Listen(*window, CommandEvent, [&](WObject*, WEventData*) {
    WApplication::RegisterDeleteObject(window);
    // Every window creation flushes deferred deletions; not this one, which was registered
    // by a dispatch still running.
    WWindow other;
    MakeTopLevel(other, "other");
    WApplication::ForceDelete();
    deletedDuringDispatch = deleted;
    return true;
  });
  ASSERT_TRUE(MakeTopLevel(*window));
  HWND handle = window->GetHandle();
  EXPECT_EQ(SendMessageA(handle, WM_COMMAND, 1, 0), 0);
  EXPECT_FALSE(deletedDuringDispatch);
  EXPECT_FALSE(deleted);
  // The next window made runs the deletion; the owner's window goes with it.
  WWindow later;
  ASSERT_TRUE(MakeTopLevel(later, "later"));
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(IsWindow(handle));
}

TEST(WindowLifetime, ObjectDeletedWhileItsSubclassedControlLives) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  auto* edit = new ProbeWindow(nullptr, "EDIT");
  ASSERT_TRUE(edit->Create(&parent, Rect(2, 2, 100, 20), "text", WS_CHILD | WS_VISIBLE, 0));
  HWND handle = edit->GetHandle();
  WNDPROC editProc = reinterpret_cast<WNDPROC>(GetClassLongPtrA(handle, GCLP_WNDPROC));
  ASSERT_TRUE(edit->AttachToWindow(handle, false, true));  // now a non-owner
  delete edit;
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_EQ(ProcOf(handle), editProc);
  SetWindowTextA(handle, "changed");
  char text[16] = {};
  GetWindowTextA(handle, text, sizeof(text));
  EXPECT_STREQ(text, "changed");
  // The parent's default command handler finds no object for the control's notifications.
  SendMessageA(parent.GetHandle(), WM_COMMAND, MAKEWPARAM(1, EN_CHANGE),
               reinterpret_cast<LPARAM>(handle));
}

TEST(WindowLifetime, ParentDeletedBeforeItsChildObject) {
  auto* parent = new WWindow;
  ASSERT_TRUE(MakeTopLevel(*parent));
  bool childDeleted = false;
  auto* child = new ProbeWindow(&childDeleted);
  ASSERT_TRUE(child->Create(parent, Rect(0, 0, 50, 50), "child", WS_CHILD | WS_VISIBLE, 0));
  HWND childHandle = child->GetHandle();
  delete parent;  // destroys the child's window too
  EXPECT_FALSE(IsWindow(childHandle));
  EXPECT_EQ(child->GetHandle(), nullptr);
  delete child;
  EXPECT_TRUE(childDeleted);
}

TEST(WindowLifetime, HandlersDuringDestructionStillSeeTheObjectsMembers) {
  WString nameSeen, tipSeen;
  WColorValue colourSeen = -99;
  HFONT fontSeen = nullptr;
  int destroyed = 0;
  Handlers handlers;
  WFont font(WFSAnsiFixed);
  {
    WWindow window;
    ASSERT_TRUE(MakeTopLevel(window));
    window.SetName(WString("kept"));
    window.SetBackColor(WColor(WColorYellow));
    window.SetFont(font, false);
    window.SetToolTipText(WString("tip"));
    handlers.Listen(window, DestroyEvent, [&](WObject* source, WEventData*) {
      WWindow* w = static_cast<WWindow*>(source);
      nameSeen = w->GetName();
      colourSeen = w->GetBackColor().GetColorValue();
      fontSeen = w->GetFont().GetHandle();
      tipSeen = w->GetToolTipText();
      ++destroyed;
      return false;
    });
  }  // the destructor destroys the window before it frees the members
  EXPECT_EQ(destroyed, 1);
  EXPECT_STREQ(nameSeen.GetAnsiText(), "kept");
  EXPECT_EQ(colourSeen, WColorYellow);
  EXPECT_EQ(fontSeen, font.GetHandle());
  EXPECT_STREQ(tipSeen.GetAnsiText(), "tip");
}

// ---- lookups while windows are made, detached and destroyed on several threads ----------

namespace {

const UINT kNamedMessage = WM_APP + 7;

// Counts the messages that reach it, and those whose lParam names another object.
class SelfCheckingWindow : public WWindow {
 public:
  SelfCheckingWindow(volatile LONG* reached, volatile LONG* wrong)
      : _reached(reached), _wrong(wrong) {}
  WBool ProcessMessage(const WMessage& message, WLong& result) override {
    if (message.message != kNamedMessage) return WWindow::ProcessMessage(message, result);
    if (message.lParam != reinterpret_cast<LPARAM>(this)) InterlockedIncrement(_wrong);
    InterlockedIncrement(_reached);
    result = 1;
    return true;
  }

 private:
  volatile LONG* _reached;
  volatile LONG* _wrong;
};

// The windows each thread has alive, for the other threads to look up.
struct PublishedWindows {
  static const int kSize = 64;
  CRITICAL_SECTION lock;
  HWND handles[kSize] = {};
  WWindow* objects[kSize] = {};
  PublishedWindows() { InitializeCriticalSection(&lock); }
  ~PublishedWindows() { DeleteCriticalSection(&lock); }
  void Set(int at, HWND handle, WWindow* object) {
    EnterCriticalSection(&lock);
    handles[at] = handle;
    objects[at] = object;
    LeaveCriticalSection(&lock);
  }
  void Get(int at, HWND* handle, WWindow** object) {
    EnterCriticalSection(&lock);
    *handle = handles[at];
    *object = objects[at];
    LeaveCriticalSection(&lock);
  }
};

}  // namespace

TEST(WindowLookup, EveryMessageAndLookupFindsItsOwnObjectWhileOtherThreadsChangeTheirWindows) {
  // More windows at once than the lookups keep recent, so their slots are shared and refilled
  // by every thread, by messages and by lookups of other threads' windows, while windows are
  // detached and destroyed.
  const int kThreads = 8, kRounds = 10, kWindows = 6, kSends = 64;
  static_assert(kThreads * kWindows <= PublishedWindows::kSize, "room for every window");
  volatile LONG reached = 0, wrong = 0, strays = 0, failures = 0, foreign = 0, lookups = 0;
  PublishedWindows published;
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE threads[kThreads];
  for (int t = 0; t < kThreads; ++t) {
    threads[t] = vxtest::StartThread([&, go, t]() -> DWORD {
      WaitForSingleObject(go, 30000);
      unsigned seed = 12345u + static_cast<unsigned>(t);
      // Another thread's window: its object or, while it is detached, none.
      auto lookUpAnother = [&]() {
        seed = seed * 1103515245u + 12345u;
        HWND handle;
        WWindow* object;
        published.Get(static_cast<int>((seed >> 8) % (kThreads * kWindows)), &handle, &object);
        if (!handle) return;
        WWindow* found = WGetWindow(handle);
        InterlockedIncrement(&lookups);
        if (found && found != object) InterlockedIncrement(&foreign);
      };
      for (int round = 0; round < kRounds; ++round) {
        SelfCheckingWindow* windows[kWindows];
        for (int i = 0; i < kWindows; ++i) {
          windows[i] = new SelfCheckingWindow(&reached, &wrong);
          if (!windows[i]->Create(nullptr, Rect(0, 0, 40, 40), "lookup", WS_POPUP, 0))
            InterlockedIncrement(&failures);
          published.Set(t * kWindows + i, windows[i]->GetHandle(), windows[i]);
        }
        WNDPROC proc = reinterpret_cast<WNDPROC>(windows[0]->GetTargetWindowProc());
        for (int s = 0; s < kSends; ++s) {
          for (SelfCheckingWindow* w : windows) {
            LPARAM self = reinterpret_cast<LPARAM>(w);
            if (SendMessageA(w->GetHandle(), kNamedMessage, 0, self) != 1 ||
                proc(w->GetHandle(), kNamedMessage, 0, self) != 1)
              InterlockedIncrement(&failures);
            for (int k = 0; k < 4; ++k) lookUpAnother();
          }
        }
        // A detached window's messages reach no object, however recently it was looked up;
        // attached again, they reach it again.
        SelfCheckingWindow* cycled = windows[round % kWindows];
        HWND handle = cycled->GetHandle();
        WDetachWindow(cycled);
        if (SendMessageA(handle, kNamedMessage, 0, 0) != 0) InterlockedIncrement(&strays);
        WAttachWindow(handle, cycled);
        if (SendMessageA(handle, kNamedMessage, 0, reinterpret_cast<LPARAM>(cycled)) != 1)
          InterlockedIncrement(&failures);
        for (int i = 0; i < kWindows; ++i) {
          published.Set(t * kWindows + i, nullptr, nullptr);
          delete windows[i];
        }
      }
      return 0;
    });
  }
  SetEvent(go);
  ASSERT_EQ(WaitForMultipleObjects(kThreads, threads, TRUE, 120000), WAIT_OBJECT_0);
  for (HANDLE t : threads) CloseHandle(t);
  CloseHandle(go);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(strays, 0);
  EXPECT_EQ(foreign, 0);
  EXPECT_GT(lookups, 0);
  EXPECT_EQ(reached, kThreads * kRounds * (kWindows * kSends * 2 + 1));
}
