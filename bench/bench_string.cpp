// WString against std::string on short texts: copy, compare, concatenate, assign, and the
// Unicode form made on demand against a MultiByteToWideChar into a std::wstring.
#include <vexmol/wstring.hpp>

#include <cstdio>
#include <string>

namespace {

LARGE_INTEGER g_frequency;

double Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / double(g_frequency.QuadPart);
}

// Keeps results alive so the loops are not optimised away.
volatile unsigned long g_sink = 0;

template <class F>
double NanosecondsEach(int n, F body) {
  double start = Now();
  for (int i = 0; i < n; ++i) body(i);
  return (Now() - start) * 1e9 / n;
}

void Report(const char* what, double library, double standard) {
  std::printf("%-34s WString %8.1f ns   std %8.1f ns   ratio %5.2f\n", what, library, standard,
              standard > 0 ? library / standard : 0.0);
}

const char* const kTexts[4] = {"short", "a short text", "another short text here",
                               "forty characters of text, still inline!"};

}  // namespace

int main() {
  QueryPerformanceFrequency(&g_frequency);
  const int n = 1000000;

  WString ws[4];
  std::string ss[4];
  for (int i = 0; i < 4; ++i) {
    ws[i].CreateAnsi(kTexts[i]);
    ss[i] = kTexts[i];
  }

  Report("copy (shared until changed)",
         NanosecondsEach(n,
                         [&](int i) {
                           WString c(ws[i & 3]);
                           g_sink += c.GetAnsiSize();
                         }),
         NanosecondsEach(n, [&](int i) {
           std::string c(ss[i & 3]);
           g_sink += c.size();
         }));

  Report("compare",
         NanosecondsEach(
             n, [&](int i) { g_sink += WString::Compare(ws[i & 3], ws[(i + 1) & 3]) > 0; }),
         NanosecondsEach(n, [&](int i) { g_sink += ss[i & 3].compare(ss[(i + 1) & 3]) > 0; }));

  Report("concatenate two short texts",
         NanosecondsEach(n,
                         [&](int i) {
                           WString c(ws[i & 3]);
                           c.Concat(kTexts[(i + 1) & 3]);
                           g_sink += c.GetAnsiSize();
                         }),
         NanosecondsEach(n, [&](int i) {
           std::string c(ss[i & 3]);
           c += kTexts[(i + 1) & 3];
           g_sink += c.size();
         }));

  Report("assign a short C text",
         NanosecondsEach(n,
                         [&](int i) {
                           ws[0].CreateAnsi(kTexts[i & 3]);
                           g_sink += ws[0].GetAnsiSize();
                         }),
         NanosecondsEach(n, [&](int i) {
           ss[0].assign(kTexts[i & 3]);
           g_sink += ss[0].size();
         }));

  Report("assign a string",
         NanosecondsEach(n,
                         [&](int i) {
                           ws[0] = ws[1 + i % 3];
                           g_sink += ws[0].GetAnsiSize();
                         }),
         NanosecondsEach(n, [&](int i) {
           ss[0] = ss[1 + i % 3];
           g_sink += ss[0].size();
         }));

  // The Unicode form: built at the first request after a change, then answered as it is.
  Report("Unicode form after a change",
         NanosecondsEach(n,
                         [&](int i) {
                           WString c(kTexts[i & 3]);
                           g_sink += c.GetUnicodeText()[0];
                         }),
         NanosecondsEach(n, [&](int i) {
           const char* t = kTexts[i & 3];
           int units = MultiByteToWideChar(CP_ACP, 0, t, -1, nullptr, 0);
           std::wstring w(units, L'\0');
           MultiByteToWideChar(CP_ACP, 0, t, -1, &w[0], units);
           g_sink += w[0];
         }));
  WString stable(kTexts[3]);
  stable.GetUnicodeText();
  Report("Unicode form again (no change)",
         NanosecondsEach(n, [&](int) { g_sink += stable.GetUnicodeText()[0]; }),
         NanosecondsEach(n, [&](int) {
           const char* t = kTexts[3];
           int units = MultiByteToWideChar(CP_ACP, 0, t, -1, nullptr, 0);
           std::wstring w(units, L'\0');
           MultiByteToWideChar(CP_ACP, 0, t, -1, &w[0], units);
           g_sink += w[0];
         }));
  std::printf("(ratio: WString time / std time; %lu)\n", g_sink & 1);
  return 0;
}
