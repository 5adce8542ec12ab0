// Reading a bound cell of the current row through a data value (as a source hands values to
// its targets) against reading the same number or text straight from the row buffer.
#include <cstdio>
#include <cstring>
#include <vexmol/wdatavalue.hpp>

namespace {

LARGE_INTEGER g_frequency;

double Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / double(g_frequency.QuadPart);
}

volatile unsigned long g_sink = 0;

template <class F>
double NanosecondsEach(int n, F body) {
  double start = Now();
  for (int i = 0; i < n; ++i) body(i);
  return (Now() - start) * 1e9 / n;
}

void Report(const char* what, double value, double direct, double goal) {
  double ratio = direct > 0 ? value / direct : 0.0;
  std::printf("%-28s value %8.1f ns   direct %7.1f ns   ratio %6.1f   (goal: under %.0f) %s\n",
              what, value, direct, ratio, goal, ratio < goal ? "ok" : "MISSED");
}

struct Row {
  volatile SDWORD number;
  char text[32];
};

}  // namespace

// The work runs on a fresh thread: a baseline the library has not touched.
DWORD WINAPI Measure(void*) {
  const int n = 1000000;
  Row row;
  row.number = 0;
  std::strcpy(row.text, "a text of the row");

  WDataValueReference* number = WDVFactory::Allocate(-16, nullptr, nullptr);
  WDataValueReference* text = WDVFactory::Allocate(1, nullptr, nullptr);
  number->SetData(const_cast<SDWORD*>(&row.number), false);
  text->SetData(row.text, false);
  text->SetSize(sizeof row.text);
  WDataValue numberBinder(number, false);
  WDataValue textBinder(text, false);
  // What a source's GetValue hands out: a value sharing the bound storage.
  WDataValue numberValue(numberBinder);
  WDataValue textValue(textBinder);

  unsigned long expected = 0;
  for (int i = 0; i < n; ++i) expected += i;
  g_sink = 0;
  double viaValue = NanosecondsEach(n, [&](int i) {
    row.number = i;
    SDWORD x = 0;
    numberValue.GetSLONG(x);
    g_sink += x;
  });
  bool ranValue = g_sink == expected;
  g_sink = 0;
  double direct = NanosecondsEach(n, [&](int i) {
    row.number = i;
    g_sink += row.number;
  });
  bool ranDirect = g_sink == expected;
  Report("GetSLONG of a bound int", viaValue, direct, 150);

  WString out;
  char copy[32];
  g_sink = 0;
  double textViaValue = NanosecondsEach(n, [&](int) {
    textValue.GetCHAR(out);
    g_sink += out.GetAnsiSize();
  });
  bool ranText = g_sink == unsigned(n) * std::strlen(row.text);
  g_sink = 0;
  double textDirect = NanosecondsEach(n, [&](int) {
    size_t length = std::strlen(row.text);
    std::memcpy(copy, row.text, length + 1);
    g_sink += length;
  });
  bool ranTextDirect = g_sink == unsigned(n) * std::strlen(row.text);
  Report("GetCHAR of a bound text", textViaValue, textDirect, 40);

  numberBinder.GetCHAR(out);
  g_sink = 0;
  double numberText = NanosecondsEach(n, [&](int i) {
    row.number = i & 0xFFFF;
    numberValue.GetCHAR(out);
    g_sink += out.GetAnsiSize();
  });
  bool ranNumberText = g_sink > 0;
  g_sink = 0;
  double numberTextDirect = NanosecondsEach(n, [&](int i) {
    row.number = i & 0xFFFF;
    g_sink += static_cast<unsigned long>(_snprintf(copy, sizeof copy, "%ld", long(row.number)));
  });
  Report("GetCHAR of a bound int", numberText, numberTextDirect, 8);

  if (!(ranValue && ranDirect && ranText && ranTextDirect && ranNumberText)) {
    std::printf("bench-data: the reads did not all run\n");
    return 1;
  }
  return 0;
}

int main() {
  QueryPerformanceFrequency(&g_frequency);
  HANDLE thread = CreateThread(nullptr, 0, Measure, nullptr, 0, nullptr);
  if (!thread) return 1;
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 1;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  return static_cast<int>(code);
}
