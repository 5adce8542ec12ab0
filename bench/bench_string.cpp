// WString against std::string on the same texts, at 10 and at 1,000 characters: copy, compare,
// assign a C text, find and concatenate; then the Unicode form made on demand against a
// MultiByteToWideChar into a std::wstring.
#include <string>
#include <vexmol/wstring.hpp>

#include "vxbench.hpp"

namespace {

using namespace vxbench;

// Two texts of one length that differ only in their last character, and a needle found only at
// their end.
struct Texts {
  std::string a, b, needle;
  explicit Texts(size_t length) {
    for (size_t i = 0; i + 3 < length; ++i) a += static_cast<char>('a' + i % 23);
    a += "xyz";
    b = a;
    b[length - 1] = 'Z';
    needle = "xyz";
  }
};

void Run(size_t length, int n, bool report = true) {
  const int rounds = 40;
  Texts t(length);
  WString wa(t.a.c_str()), wb(t.b.c_str());
  std::string sa = t.a, sb = t.b;
  char label[64];
  auto line = [&](const char* what, const Pair& p, double goal) {
    std::snprintf(label, sizeof(label), "%s, %u characters", what, static_cast<unsigned>(length));
    if (report) Ratio(label, p.library, p.raw, goal);
  };

  unsigned long expected = 0, seen = 0;
  Pair copy = BestOf(
      rounds, n,
      [&](int) {
        WString c(wa);
        seen += c.GetAnsiSize();
      },
      [&](int) {
        std::string c(sa);
        expected += c.size();
      });
  if (Ran("copies of the text's size", static_cast<long>(seen == expected), 1))
    line("copy (shared)", copy, 1.0);

  long lessW = 0, lessS = 0;
  Pair compare = BestOf(
      rounds, n, [&](int) { lessW += WString::Compare(wa, wb) > 0; },
      [&](int) { lessS += sa.compare(sb) > 0; });
  if (Ran("compares answering the same order", lessW, lessS) && lessS == rounds * n)
    line("compare", compare, 1.2);

  seen = expected = 0;
  WString wt;
  std::string st;
  const char* texts[2] = {t.a.c_str(), t.b.c_str()};
  Pair assign = BestOf(
      rounds, n,
      [&](int i) {
        wt.CreateAnsi(texts[i & 1]);
        seen += wt.GetAnsiSize();
      },
      [&](int i) {
        st.assign(texts[i & 1]);
        expected += st.size();
      });
  if (Ran("assignments of the text's size", static_cast<long>(seen == expected), 1))
    line("assign a C text", assign, 1.2);

  seen = expected = 0;
  Pair find = BestOf(
      rounds, n, [&](int) { seen += wa.Position(t.needle.c_str()); },
      [&](int) { expected += sa.find(t.needle.c_str()); });
  if (Ran("finds at the same position", static_cast<long>(seen == expected), 1) &&
      wa.Position(t.needle.c_str()) == length - 3)
    line("find", find, 1.2);

  seen = expected = 0;
  Pair concat = BestOf(
      rounds, n,
      [&](int i) {
        WString c(wa);
        c.Concat(texts[i & 1]);
        seen += c.GetAnsiSize();
      },
      [&](int i) {
        std::string c(sa);
        c += texts[i & 1];
        expected += c.size();
      });
  if (Ran("concatenations of twice the size", static_cast<long>(seen == expected), 1) &&
      seen == 2 * length * rounds * n)
    line("concatenate", concat, 1.2);
}

}  // namespace

int main() {
  Run(10, 50000, false);  // a warm-up pass: the machine at speed, the caches filled
  Run(10, 50000);
  Run(1000, 5000);

  // The Unicode form: built at the first request after a change, then answered as it is.
  const char* text = "forty characters of text, still inline!";
  Pair fresh = BestOf(
      3, 200000,
      [&](int) {
        WString c(text);
        g_sink += c.GetUnicodeText()[0];
      },
      [&](int) {
        int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        std::wstring w(units, L'\0');
        MultiByteToWideChar(CP_ACP, 0, text, -1, &w[0], units);
        g_sink += w[0];
      });
  std::printf(
      "%-46s %10.1f ns %10.1f ns  ratio %5.2f  (conversion on demand; "
      "no goal)\n",
      "Unicode form after a change", fresh.library, fresh.raw, fresh.library / fresh.raw);
  return Exit();
}
