// Reading a bound cell of the current row through a data value (as a source hands values to
// its targets) against the raw way a program does the same work with the row buffer: the
// number read from the cell, the text made into a WString, the number formatted into one.
// Goal: 1.10x of the raw way.
#include <cstdio>
#include <cstring>
#include <vexmol/wdatavalue.hpp>

#include "vxbench.hpp"

namespace {

struct Row {
  volatile SDWORD number;
  char text[32];
};

const double kGoal = 1.10;

}  // namespace

// The work runs on a fresh thread: a baseline the library has not touched.
DWORD WINAPI Measure(void*) {
  using vxbench::g_sink;
  const int n = 1000000;
  const int rounds = 5;
  Row row;
  row.number = 0;
  std::strcpy(row.text, "a text of the row");
  const unsigned long textLength = static_cast<unsigned long>(std::strlen(row.text));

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

  // The number of the cell.
  unsigned long sums[2] = {0, 0};
  vxbench::Pair p = vxbench::BestOf(
      rounds, n,
      [&](int i) {
        row.number = i;
        SDWORD x = 0;
        numberValue.GetSLONG(x);
        sums[0] += static_cast<unsigned long>(x);
      },
      [&](int i) {
        row.number = i;
        sums[1] += static_cast<unsigned long>(row.number);
      });
  unsigned long expected = 0;
  for (int i = 0; i < n; ++i) expected += static_cast<unsigned long>(i);
  expected *= rounds;
  if (vxbench::Ran("GetSLONG of a bound int: numbers read", sums[0] == expected ? n : 0, n) &&
      vxbench::Ran("raw read of the int: numbers read", sums[1] == expected ? n : 0, n))
    vxbench::Ratio("GetSLONG of a bound int / read of the cell", p.library, p.raw, kGoal);

  // The text into a string.
  WString out, rawOut;
  sums[0] = sums[1] = 0;
  p = vxbench::BestOf(
      rounds, n,
      [&](int) {
        textValue.GetCHAR(out);
        sums[0] += out.GetAnsiSize();
      },
      [&](int) {
        rawOut.CreateAnsi(row.text);
        sums[1] += rawOut.GetAnsiSize();
      });
  if (vxbench::Ran("GetCHAR of a bound text: texts read",
                   sums[0] == textLength * n * rounds ? n : 0, n) &&
      vxbench::Ran("raw text into a string: texts read", sums[1] == textLength * n * rounds ? n : 0,
                   n))
    vxbench::Ratio("GetCHAR of a bound text / string of the cell", p.library, p.raw, kGoal);

  // The number formatted into a string.
  char copy[32];
  sums[0] = sums[1] = 0;
  p = vxbench::BestOf(
      rounds, n,
      [&](int i) {
        row.number = i & 0xFFFF;
        numberValue.GetCHAR(out);
        sums[0] += out.GetAnsiSize();
      },
      [&](int i) {
        row.number = i & 0xFFFF;
        _snprintf(copy, sizeof copy, "%ld", static_cast<long>(row.number));
        rawOut.CreateAnsi(copy);
        sums[1] += rawOut.GetAnsiSize();
      });
  if (vxbench::Ran("GetCHAR of a bound int: texts made", sums[0] == sums[1] && sums[0] ? n : 0, n))
    vxbench::Ratio("GetCHAR of a bound int / format into a string", p.library, p.raw, kGoal);
  return static_cast<DWORD>(vxbench::Exit());
}

int main() {
  HANDLE thread = CreateThread(nullptr, 0, Measure, nullptr, 0, nullptr);
  if (!thread) return 1;
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 1;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  return static_cast<int>(code);
}
