// Library drawing calls against the raw GDI calls on the same memory canvas, in one run:
// line, rectangle, text and bit block transfer, printed as ratios library / raw with the goal of
// a thin wrapper, once every call of both sides has answered success.
#include <cstdio>
#include <functional>
#include <vexmol/wbitmap.hpp>
#include <vexmol/wbrush.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wgeometry.hpp>

namespace {

WRect Rect(WLong x, WLong y, WLong w, WLong h) {
  WRect r;
  r.x = x;
  r.y = y;
  r.width = w;
  r.height = h;
  return r;
}

WPoint Pt(WLong x, WLong y) {
  WPoint p;
  p.x = x;
  p.y = y;
  return p;
}

const double kGoal = 1.10;
// Counts the calls of both sides that answered true; Compare clears it before its rounds and
// checks it after them.
long g_succeeded = 0;
// Comparisons with a failed call. This alone decides the exit code: a ratio above the goal prints
// MISSED but leaves the code at 0.
int g_failed = 0;

// GDI may queue drawing calls in a per-thread batch. The flush before the first reading keeps
// earlier drawing out of the time, and the one before the second reading makes the queued calls of
// this run count in it.
double Seconds(const std::function<bool(int)>& body, int n) {
  LARGE_INTEGER f, t0, t1;
  ::QueryPerformanceFrequency(&f);
  ::GdiFlush();
  ::QueryPerformanceCounter(&t0);
  for (int i = 0; i < n; ++i) g_succeeded += body(i) ? 1 : 0;
  ::GdiFlush();
  ::QueryPerformanceCounter(&t1);
  return double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart);
}

// The better of three rounds of each, alternating, so neither side gets a warmer cache.
void Compare(const char* name, int n, const std::function<bool(int)>& library,
             const std::function<bool(int)>& raw) {
  g_succeeded = 0;
  double bestLibrary = 1e30, bestRaw = 1e30;
  for (int round = 0; round < 3; ++round) {
    double a = Seconds(library, n), b = Seconds(raw, n);
    if (a < bestLibrary) bestLibrary = a;
    if (b < bestRaw) bestRaw = b;
  }
  // Three rounds of two sides make 6 * n calls, so 120,000 for n = 20,000. A single failure drops
  // the timing, since a call that fails early would look fast.
  if (g_succeeded != 6L * n) {
    std::printf("%-22s FAILED: %ld of %ld calls succeeded\n", name, g_succeeded, 6L * n);
    ++g_failed;
    return;
  }
  // Seconds for n calls become nanoseconds per call: 0.002 s over 20,000 calls is 100 ns.
  double perLibrary = bestLibrary * 1e9 / n, perRaw = bestRaw * 1e9 / n;
  double ratio = perRaw > 0 ? perLibrary / perRaw : 0.0;
  std::printf("%-22s library %9.1f ns  raw %9.1f ns  ratio %.2f  (goal <= %.2f) %s\n", name,
              perLibrary, perRaw, ratio, kGoal, ratio <= kGoal ? "ok" : "MISSED");
}

HBITMAP MakeDib(HDC dc, int w, int h) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  // A negative height makes the bitmap top-down, with row 0 at the top.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  return ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

}  // namespace

int main() {
  WCanvas canvas(::CreateCompatibleDC(nullptr), true);
  WBitmap target(MakeDib(canvas.GetHandle(), 256, 256), true);
  canvas.SetBitmap(target);
  WCanvas source(::CreateCompatibleDC(nullptr), true);
  WBitmap sourceBitmap(MakeDib(source.GetHandle(), 64, 64), true);
  source.SetBitmap(sourceBitmap);
  WBrush brush(WBSGray);
  canvas.SetBrush(brush);
  HDC dc = canvas.GetHandle();
  HDC sourceDC = source.GetHandle();

  std::printf("drawing on a 256 x 256 memory canvas (32 bits per pixel)\n");
  // The mask keeps both ends inside the bitmap: i = 200 gives 72, a line from (72, 0) to (255,
  // 183).
  Compare(
      "line", 20000,
      [&](int i) { return canvas.DrawLine(Pt(i & 127, 0), Pt(255, 255 - (i & 127))); },
      [&](int i) {
        return ::MoveToEx(dc, i & 127, 0, nullptr) && ::LineTo(dc, 255, 255 - (i & 127));
      });
  // Rectangle takes right and bottom edges, not a size: the height of 80 from y = 10 becomes 90.
  Compare(
      "rectangle", 20000, [&](int i) { return canvas.DrawRectangle(Rect(i & 63, 10, 120, 80)); },
      [&](int i) { return ::Rectangle(dc, i & 63, 10, (i & 63) + 120, 90) != FALSE; });
  Compare(
      "rectangle outline", 20000,
      [&](int i) { return canvas.DrawRectangle(Rect(i & 63, 10, 120, 80), false); },
      [&](int i) {
        // The null brush leaves the inside unfilled. Selecting and restoring it is timed as part
        // of the raw work, and the restore keeps later rectangles filled.
        HGDIOBJ previous = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
        BOOL drawn = ::Rectangle(dc, i & 63, 10, (i & 63) + 120, 90);
        ::SelectObject(dc, previous);
        return drawn != FALSE;
      });
  const char* text = "The quick brown fox";
  // The 19 is the length of the text and must change with it.
  Compare(
      "text", 20000, [&](int i) { return canvas.DrawTextA(Pt(i & 63, 100), text); },
      [&](int i) { return ::TextOutA(dc, i & 63, 100, text, 19) != FALSE; });
  // The block matches the 64 x 64 source, and its right edge reaches at most 127 + 64 = 191.
  Compare(
      "bit block transfer", 20000,
      [&](int i) { return canvas.DrawFromCanvas(Rect(i & 127, 50, 64, 64), source); },
      [&](int i) { return ::BitBlt(dc, i & 127, 50, 64, 64, sourceDC, 0, 0, SRCCOPY) != FALSE; });
  return g_failed ? 1 : 0;
}
