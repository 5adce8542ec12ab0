// The library's message loop against a raw GetMessage/DispatchMessage loop, and the lookup
// from a window handle to its object against the system's window data and property calls.
#include <vexmol/wthread.hpp>
#include <vexmol/wwindow.hpp>

#include <cstdio>

namespace {

LONG g_count = 0;

LRESULT CALLBACK CountingProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    ++g_count;
    return 0;
  }
  return DefWindowProcA(h, message, wParam, lParam);
}

double Now() {
  static LARGE_INTEGER frequency = {};
  if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

const int kBatch = 1000;
const int kBatches = 30;

void Post(HWND window) {
  for (int i = 0; i < kBatch; ++i) PostMessageA(window, WM_USER, i, 0);
  PostQuitMessage(0);
}

double RawBatch(HWND window) {
  Post(window);
  double start = Now();
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return Now() - start;
}

double LibraryBatch(HWND window) {
  Post(window);
  double start = Now();
  WCurrentThread::ProcessMessages();
  return Now() - start;
}

template <class F>
double PerCall(int n, F f) {
  double start = Now();
  for (int i = 0; i < n; ++i) f();
  return (Now() - start) / n;
}

}  // namespace

int main() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "VxBenchLoop";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "VxBenchLoop", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                nullptr, nullptr, wc.hInstance, nullptr);
  WWindow object;
  WAttachWindow(window, &object);  // the default filter finds an object for every message

  // Warm up both loops once (the library installs its hook on the first fetch), then
  // alternate batches so that both see the same load; the best batch of each counts.
  RawBatch(window);
  LibraryBatch(window);
  double raw = 1e30, library = 1e30;
  for (int b = 0; b < kBatches; ++b) {
    double r = RawBatch(window), l = LibraryBatch(window);
    if (r < raw) raw = r;
    if (l < library) library = l;
  }
  const double messages = kBatch;
  std::printf("posted messages dispatched: %d\n", static_cast<int>(g_count));
  std::printf("raw GetMessage/DispatchMessage loop: %8.3f us/message\n", raw / messages * 1e6);
  std::printf("WCurrentThread::ProcessMessages:     %8.3f us/message\n", library / messages * 1e6);
  std::printf("ratio library/raw: %.2f\n", library / raw);

  volatile void* sink = nullptr;
  double lookup = PerCall(200000, [&] { sink = WGetWindow(window); });
  double windowLong = PerCall(
      200000, [&] { sink = reinterpret_cast<void*>(GetWindowLongPtrA(window, GWLP_USERDATA)); });
  double property = PerCall(2000, [&] { sink = GetPropA(window, "VexmolWindowAttach"); });
  std::printf("WGetWindow:        %8.3f us/call\n", lookup * 1e6);
  std::printf("GetWindowLongPtrA: %8.3f us/call\n", windowLong * 1e6);
  std::printf("GetPropA:          %8.3f us/call\n", property * 1e6);
  std::printf("ratio WGetWindow/GetWindowLongPtrA: %.2f, GetPropA/WGetWindow: %.1f\n",
              lookup / windowLong, property / lookup);
  (void)sink;
  WDetachWindow(&object);
  DestroyWindow(window);
  return 0;
}
