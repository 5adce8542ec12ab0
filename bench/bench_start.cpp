// Process start: a launcher starts the library client (one form with a button, using only
// windows, graphics and controls) and the raw client (the same window made with the system
// calls, USER32, GDI32 and COMCTL32 loaded) in turn, and times each from CreateProcess to its
// first dispatched message (the posted click signals an event) and to its exit. Medians of the
// rounds; a run counts only when the client signalled and exited with 0.
#include <algorithm>
#include <string>
#include <vector>

#include "vxbench.hpp"

namespace {

using namespace vxbench;

std::string Folder() {
  char path[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of("\\/") + 1);
}

struct Times {
  double message;  // milliseconds to the first dispatched message
  double exit;     // milliseconds to the exit
  bool ran;
};

Times Start(const std::string& exe, const char* extra, int round) {
  Times t = {0, 0, false};
  char name[64];
  std::snprintf(name, sizeof(name), "vxbench-start-%lu-%d", ::GetCurrentProcessId(), round);
  HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, name);
  if (!event) return t;
  std::string line = "\"" + exe + "\" " + name + (extra ? std::string(" ") + extra : "");
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  double start = Now();
  if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
    ::CloseHandle(event);
    return t;
  }
  HANDLE both[2] = {event, pi.hProcess};
  DWORD first = ::WaitForMultipleObjects(2, both, FALSE, 30000);
  double signalled = Now();
  DWORD code = 1;
  if (first == WAIT_OBJECT_0 && ::WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0) {
    double ended = Now();
    ::GetExitCodeProcess(pi.hProcess, &code);
    t.message = (signalled - start) * 1e3;
    t.exit = (ended - start) * 1e3;
    t.ran = code == 0;
  } else {
    ::TerminateProcess(pi.hProcess, 1);
  }
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(event);
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Client {
  const char* what;
  std::string exe;
  const char* extra;
  std::vector<double> message, exit;
  long ran;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 21;
  if (rounds < 1) rounds = 21;
  // The clients and a stripped copy of the library, as installed, are in start/ beside this program.
  std::string folder = Folder() + "start\\";
  Client clients[3] = {
      {"library client", folder + "vxstart-library.exe", nullptr, {}, {}, 0},
      {"raw client", folder + "vxstart-raw.exe", nullptr, {}, {}, 0},
      {"raw client loading the six late DLLs", folder + "vxstart-raw.exe", "all", {}, {}, 0},
  };
  // One start of each first, to bring the files into the cache.
  for (Client& c : clients) Start(c.exe, c.extra, -1);
  for (int r = 0; r < rounds; ++r) {
    // Interleaved, the order turning each round.
    for (int k = 0; k < 3; ++k) {
      Client& c = clients[(r + k) % 3];
      Times t = Start(c.exe, c.extra, r * 3 + k);
      if (!t.ran) continue;
      ++c.ran;
      c.message.push_back(t.message);
      c.exit.push_back(t.exit);
    }
  }
  bool ok = true;
  for (Client& c : clients) ok = Ran(c.what, c.ran, rounds) && ok;
  if (!ok) return Exit();
  double libMessage = Median(clients[0].message), rawMessage = Median(clients[1].message);
  double libExit = Median(clients[0].exit), rawExit = Median(clients[1].exit);
  std::printf(
      "median of %d rounds, ms: library %.1f / %.1f, raw %.1f / %.1f, raw with all %.1f / %.1f"
      " (first message / exit)\n",
      rounds, libMessage, libExit, rawMessage, rawExit, Median(clients[2].message),
      Median(clients[2].exit));
  auto line = [](const char* what, double library, double raw, double goal) {
    double ratio = raw > 0 ? library / raw : 0.0;
    std::printf("%-46s %10.1f ms %10.1f ms  ratio %5.2f  (goal <= %.2f) %s\n", what, library, raw,
                ratio, goal, Verdict(ratio <= goal));
  };
  line("start to first dispatched message", libMessage, rawMessage, 1.10);
  line("start to exit", libExit, rawExit, 1.10);
  return Exit();
}
