// A message through the library's window procedure, ProcessMessage and the event chain to a
// program handler, against a raw window procedure doing the same work, in one run; and the
// heap allocations of one paint cycle in steady state.
#include <cstdio>
#include <functional>
#include <vexmol/wbrush.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wwindow.hpp>

namespace {

volatile LONG g_rawCount = 0;

LRESULT CALLBACK RawProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    g_rawCount = g_rawCount + static_cast<LONG>(LOWORD(wParam));
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

// The program's side: a command handler doing the raw procedure's work.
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
    return true;
  }
  volatile LONG count = 0;
  const WBrush* brush = nullptr;
};

struct CountingHeap {
  static LONG allocations;
  static void* Allocate(HANDLE, WULong size) {
    ++allocations;
    return ::HeapAlloc(::GetProcessHeap(), 0, size);
  }
  static WBool Free(HANDLE, void* block) { return ::HeapFree(::GetProcessHeap(), 0, block); }
  static void* Reallocate(HANDLE, void* block, WULong size) {
    ++allocations;
    return ::HeapReAlloc(::GetProcessHeap(), 0, block, size);
  }
};
LONG CountingHeap::allocations = 0;
WMemoryHeap g_countingHeap = {nullptr,
                              nullptr,
                              "Counting heap",
                              nullptr,
                              0,
                              0,
                              CountingHeap::Allocate,
                              CountingHeap::Free,
                              CountingHeap::Reallocate,
                              nullptr,
                              nullptr,
                              nullptr};

double Seconds(const std::function<void(int)>& body, int n) {
  LARGE_INTEGER f, t0, t1;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&t0);
  for (int i = 0; i < n; ++i) body(i);
  ::QueryPerformanceCounter(&t1);
  return double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart);
}

}  // namespace

int main() {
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
  WRect place;
  place.x = 0;
  place.y = 0;
  place.width = 200;
  place.height = 200;
  window.Create(nullptr, place, "library", WS_OVERLAPPEDWINDOW, 0);
  HWND library = window.GetHandle();
  if (!raw || !library) {
    std::printf("windows could not be made\n");
    return 1;
  }

  const int n = 200000;
  double bestLibrary = 1e30, bestRaw = 1e30;
  for (int round = 0; round < 5; ++round) {
    double a = Seconds([&](int) { ::SendMessageA(library, WM_COMMAND, 1, 0); }, n);
    double b = Seconds([&](int) { ::SendMessageA(raw, WM_COMMAND, 1, 0); }, n);
    if (a < bestLibrary) bestLibrary = a;
    if (b < bestRaw) bestRaw = b;
  }
  double perLibrary = bestLibrary * 1e9 / n, perRaw = bestRaw * 1e9 / n;
  std::printf(
      "SendMessageA WM_COMMAND to a handler: library %8.1f ns  raw %8.1f ns  ratio %.2f"
      " (goal <= 1.25)\n",
      perLibrary, perRaw, perLibrary / perRaw);
  if (program.count != g_rawCount)
    std::printf("  (counts differ: %ld vs %ld)\n", static_cast<long>(program.count),
                static_cast<long>(g_rawCount));

  // One paint cycle: WM_PAINT becomes PaintEvent with a paint canvas; steady state first.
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
  for (int i = 0; i < cycles; ++i) {
    ::InvalidateRect(library, nullptr, FALSE);
    ::UpdateWindow(library);
  }
  LONG allocations = CountingHeap::allocations;
  WMemory::SetHeap(nullptr);
  WMemory::SetArrayHeap(nullptr);
  std::printf("paint cycle: %.2f library heap allocations per cycle (%d cycles, goal 0)\n",
              double(allocations) / cycles, cycles);
  ::DestroyWindow(raw);
  return 0;
}
