// Timing helpers of the benchmark programs.
#pragma once
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace vxbench {

// Seconds that body(i) for every i in [0, n) takes; settle() runs just before the clock starts
// and just before it stops (for work the system may queue, such as GDI batching).
template <class Body, class Settle>
double Seconds(int n, Body&& body, Settle&& settle) {
  LARGE_INTEGER f, t0, t1;
  ::QueryPerformanceFrequency(&f);
  settle();
  ::QueryPerformanceCounter(&t0);
  for (int i = 0; i < n; ++i) body(i);
  settle();
  ::QueryPerformanceCounter(&t1);
  return double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart);
}

template <class Body>
double Seconds(int n, Body&& body) {
  return Seconds(n, body, [] {});
}

// Nanoseconds that one body(i) takes, over n calls.
template <class Body>
double NanosecondsEach(int n, Body&& body) {
  return Seconds(n, body) * 1e9 / n;
}

}  // namespace vxbench
