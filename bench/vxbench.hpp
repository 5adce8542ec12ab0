// Shared helpers of the benchmark programs: a clock, interleaved best-of rounds, and the report
// lines, each with its goal and whether the measured value meets it.
#pragma once
#include <windows.h>

#include <cstdio>

namespace vxbench {

inline double Now() {
  static LARGE_INTEGER frequency = {};
  if (!frequency.QuadPart) ::QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Keeps results alive so that the measured loops are not optimised away.
inline volatile unsigned long g_sink = 0;

// Nanoseconds per call of body(i) over n calls.
template <class F>
double NanosEach(int n, F&& body) {
  double start = Now();
  for (int i = 0; i < n; ++i) body(i);
  return (Now() - start) * 1e9 / n;
}

// The best of rounds for two sides measured alternately, so neither gets a warmer cache or a
// quieter machine.
struct Pair {
  double library;
  double raw;
};
template <class L, class R>
Pair BestOf(int rounds, int n, L&& library, R&& raw) {
  Pair best = {1e30, 1e30};
  for (int r = 0; r < rounds; ++r) {
    double a = NanosEach(n, library);
    double b = NanosEach(n, raw);
    if (a < best.library) best.library = a;
    if (b < best.raw) best.raw = b;
  }
  return best;
}

inline int g_failures = 0;

inline const char* Verdict(bool met) { return met ? "ok" : "MISSED"; }

// A ratio library / baseline against its goal (at most goal).
inline void Ratio(const char* what, double library, double baseline, double goal) {
  double ratio = baseline > 0 ? library / baseline : 0.0;
  std::printf("%-46s %10.1f ns %10.1f ns  ratio %5.2f  (goal <= %.2f) %s\n", what, library,
              baseline, ratio, goal, Verdict(ratio <= goal));
}

// A cost in nanoseconds against its goal (at most goal).
inline void Cost(const char* what, double nanoseconds, double goal) {
  std::printf("%-46s %10.2f ns  (goal <= %.1f ns) %s\n", what, nanoseconds, goal,
              Verdict(nanoseconds <= goal));
}

// The work of a line did not run as it should: the line reports that instead of a time.
inline bool Ran(const char* what, long counted, long expected) {
  if (counted == expected) return true;
  std::printf("%-46s FAILED: the work ran %ld times, expected %ld\n", what, counted, expected);
  ++g_failures;
  return false;
}

inline int Exit() { return g_failures ? 1 : 0; }

}  // namespace vxbench
