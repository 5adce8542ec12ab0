// The library's message loop against a raw GetMessage/DispatchMessage loop on a thread the library
// never touched (no per-thread record, no hook), and the lookup from a window handle to its object
// against the system's window data and property calls.
#include <vexmol/wthread.hpp>
#include <vexmol/wwindow.hpp>

#include "vxbench.hpp"

namespace {

volatile LONG g_count = 0;

LRESULT CALLBACK CountingProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    InterlockedIncrement(&g_count);
    return 0;
  }
  return DefWindowProcA(h, message, wParam, lParam);
}

const int kBatch = 1000;
const int kBatches = 20;

HWND MakeWindow() {
  return CreateWindowExA(0, "VxBenchLoop", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

void Post(HWND window) {
  for (int i = 0; i < kBatch; ++i) PostMessageA(window, WM_USER, i, 0);
  PostQuitMessage(0);
}

// The raw side: its own thread and window, driven batch by batch from the main thread.
struct RawSide {
  HANDLE go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  double seconds = 0;
  bool stop = false;

  static DWORD WINAPI Run(void* p) {
    RawSide* side = static_cast<RawSide*>(p);
    HWND window = MakeWindow();
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
    SetEvent(side->done);
    for (;;) {
      WaitForSingleObject(side->go, INFINITE);
      if (side->stop) break;
      Post(window);
      double start = vxbench::Now();
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      side->seconds = vxbench::Now() - start;
      SetEvent(side->done);
    }
    DestroyWindow(window);
    return 0;
  }
  double Batch() {
    SetEvent(go);
    WaitForSingleObject(done, INFINITE);
    return seconds;
  }
};

double LibraryBatch(HWND window) {
  Post(window);
  double start = vxbench::Now();
  WCurrentThread::ProcessMessages();
  return vxbench::Now() - start;
}

}  // namespace

int main() {
  using namespace vxbench;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "VxBenchLoop";
  RegisterClassA(&wc);

  RawSide raw;
  HANDLE thread = CreateThread(nullptr, 0, RawSide::Run, &raw, 0, nullptr);
  WaitForSingleObject(raw.done, INFINITE);

  HWND window = MakeWindow();
  WWindow object;
  WAttachWindow(window, &object);  // the default filter finds an object for every message

  // Warm up both loops once, then alternate batches; the best batch of each counts.
  raw.Batch();
  LibraryBatch(window);
  double rawBest = 1e30, libraryBest = 1e30;
  for (int b = 0; b < kBatches; ++b) {
    double r = raw.Batch(), l = LibraryBatch(window);
    if (r < rawBest) rawBest = r;
    if (l < libraryBest) libraryBest = l;
  }
  raw.stop = true;
  SetEvent(raw.go);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);

  if (Ran("posted messages dispatched (both loops)", g_count, 2L * (kBatches + 1) * kBatch))
    Ratio("message loop, per message (library / raw thread)", libraryBest / kBatch * 1e9,
          rawBest / kBatch * 1e9, 1.15);

  long found = 0;
  Pair lookup = BestOf(
      3, 200000, [&](int) { found += WGetWindow(window) == &object; },
      [&](int) { g_sink += static_cast<unsigned long>(GetWindowLongPtrA(window, GWLP_USERDATA)); });
  double property = NanosEach(2000, [&](int) {
    g_sink += reinterpret_cast<UINT_PTR>(GetPropA(window, "VexmolWindowAttach"));
  });
  if (Ran("WGetWindow answering the attached object", found, 3L * 200000)) {
    Ratio("WGetWindow / GetWindowLongPtrA", lookup.library, lookup.raw, 1.10);
    std::printf("%-46s %10.1f ns  (the property the map spares: %.0fx WGetWindow)\n", "GetPropA",
                property, property / lookup.library);
  }
  WDetachWindow(&object);
  DestroyWindow(window);
  return Exit();
}
