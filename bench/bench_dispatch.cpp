// A message through the library's window procedure, ProcessMessage and the event chain to a program
// handler, against a raw window procedure doing the same work: called directly (no system code in
// the way) and through SendMessageA; the heap allocations of a real paint cycle in steady state;
// and the destruction of a child window.
#include <vexmol/wbrush.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wwindow.hpp>

#include "vxbench.hpp"
#include "vxheapcount.hpp"

namespace {

using vxbench::CountingHeap;
using vxbench::g_countingHeap;

volatile LONG g_rawCount = 0;

LRESULT CALLBACK RawProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    g_rawCount = g_rawCount + static_cast<LONG>(LOWORD(wParam));
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

// The program's side: a command handler doing the raw procedure's work, and a painter.
class Program : public WObject {
 public:
  WBool OnCommand(WObject*, WEventData* data) {
    count =
        count + static_cast<LONG>(LOWORD(static_cast<WMessageEventData*>(data)->message.wParam));
    return true;
  }
  WBool OnPaint(WObject*, WEventData* data) {
    WCanvas* canvas = static_cast<WPaintEventData*>(data)->canvas;
    WRect box;
    box.x = box.y = 0;
    box.width = box.height = 32;
    canvas->FillRectangle(box, brush);
    paints = paints + 1;
    return true;
  }
  volatile LONG count = 0;
  volatile LONG paints = 0;
  const WBrush* brush = nullptr;
};

// A place from left, top, right and bottom, through the system's rectangle.
WRect Place(LONG left, LONG top, LONG right, LONG bottom) {
  return WRect(RECT{left, top, right, bottom});
}

// Creation is not measured: each round makes the children first, then times their destruction one
// by one.
double DestroyNanos(int n, bool library, HWND parent, WWindow* parentObject) {
  const int kChildren = 50;
  double total = 0;
  for (int made = 0; made < n; made += kChildren) {
    HWND children[kChildren];
    WWindow* objects[kChildren] = {};
    for (int i = 0; i < kChildren; ++i) {
      if (library) {
        objects[i] = new WWindow;
        objects[i]->Create(parentObject, Place(0, 0, 20, 20), "child", WS_CHILD | WS_VISIBLE, 0);
        children[i] = objects[i]->GetHandle();
      } else {
        children[i] =
            ::CreateWindowExA(0, "BenchRawWindow", "child", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                              parent, nullptr, ::GetModuleHandleA(nullptr), nullptr);
      }
    }
    double start = vxbench::Now();
    for (int i = 0; i < kChildren; ++i) ::DestroyWindow(children[i]);
    total += vxbench::Now() - start;
    for (int i = 0; i < kChildren; ++i) delete objects[i];
  }
  return total * 1e9 / n;
}

BOOL CALLBACK CountChild(HWND, LPARAM count) {
  ++*reinterpret_cast<long*>(count);
  return TRUE;
}

long CountChildren(HWND parent) {
  long count = 0;
  ::EnumChildWindows(parent, CountChild, reinterpret_cast<LPARAM>(&count));
  return count;
}

}  // namespace

int main() {
  using namespace vxbench;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = RawProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "BenchRawWindow";
  ::RegisterClassA(&wc);
  HWND raw = ::CreateWindowExA(0, "BenchRawWindow", "raw", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                               nullptr, nullptr, wc.hInstance, nullptr);

  Program program;
  WWindow window;
  window.SetEventHandler(CommandEvent, &program, W_EVENT_HANDLER(&Program::OnCommand));
  window.Create(nullptr, Place(0, 0, 200, 200), "library", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
  HWND library = window.GetHandle();
  if (!raw || !library) {
    std::printf("windows could not be made\n");
    return 1;
  }
  WNDPROC libraryProc = reinterpret_cast<WNDPROC>(window.GetTargetWindowProc());

  const int n = 50000, rounds = 40;
  Pair direct = BestOf(
      rounds, n, [&](int) { libraryProc(library, WM_COMMAND, 1, 0); },
      [&](int) { RawProc(raw, WM_COMMAND, 1, 0); });
  if (Ran("handler calls equal raw procedure calls", program.count, g_rawCount)) {
    Cost("window procedure to a handler, added per message", direct.library - direct.raw, 15.0);
  }
  Pair sent = BestOf(
      rounds / 2, n / 5, [&](int) { ::SendMessageA(library, WM_COMMAND, 1, 0); },
      [&](int) { ::SendMessageA(raw, WM_COMMAND, 1, 0); });
  if (Ran("handler calls equal raw procedure calls", program.count, g_rawCount))
    Ratio("SendMessageA WM_COMMAND to a handler", sent.library, sent.raw, 1.10);

  // One paint cycle of a visible window: WM_PAINT becomes PaintEvent with a paint canvas.
  WBrush red(WColor(255, 0, 0), WBPSolid);
  program.brush = &red;
  window.SetEventHandler(PaintEvent, &program, W_EVENT_HANDLER(&Program::OnPaint));
  for (int i = 0; i < 4; ++i) {
    ::InvalidateRect(library, nullptr, FALSE);
    ::UpdateWindow(library);
  }
  WMemory::SetHeap(&g_countingHeap);
  WMemory::SetArrayHeap(&g_countingHeap);
  CountingHeap::allocations = 0;
  const int cycles = 100;
  LONG paintsBefore = program.paints;
  for (int i = 0; i < cycles; ++i) {
    ::InvalidateRect(library, nullptr, FALSE);
    ::UpdateWindow(library);
  }
  LONG allocations = CountingHeap::allocations;
  WMemory::SetHeap(nullptr);
  WMemory::SetArrayHeap(nullptr);
  if (Ran("paint handler calls in the paint cycles", program.paints - paintsBefore, cycles)) {
    double perCycle = double(allocations) / cycles;
    std::printf("%-46s %10.2f per cycle  (goal 0) %s\n", "paint cycle: library heap allocations",
                perCycle, Verdict(allocations == 0));
  }

  // Child window destruction: both kinds of children under one visible raw parent, which has an
  // object bound (not subclassed) so that the library can make its children there.
  HWND host = ::CreateWindowExA(0, "BenchRawWindow", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                200, 200, nullptr, nullptr, wc.hInstance, nullptr);
  WWindow hostObject;
  WAttachWindow(host, &hostObject);
  DestroyNanos(100, false, host, nullptr);
  DestroyNanos(100, true, host, &hostObject);
  double destroyRaw = 1e30, destroyLibrary = 1e30;
  for (int r = 0; r < 3; ++r) {
    double a = DestroyNanos(500, true, host, &hostObject);
    double b = DestroyNanos(500, false, host, nullptr);
    if (a < destroyLibrary) destroyLibrary = a;
    if (b < destroyRaw) destroyRaw = b;
  }
  if (Ran("children left after their destruction", CountChildren(host), 0))
    Ratio("child window destroy", destroyLibrary, destroyRaw, 1.10);
  WDetachWindow(&hostObject);
  ::DestroyWindow(host);
  ::DestroyWindow(raw);
  return Exit();
}
