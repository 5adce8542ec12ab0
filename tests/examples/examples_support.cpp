/*
 * Runs an example program as a child process and drives its user interface from outside. Window
 * lookups and text checks poll through WaitFor until they succeed or time out, since the other
 * process changes its windows in its own time. Clicks and close requests are posted, so the caller
 * goes on while the program handles them.
 */
#include "examples_support.hpp"

namespace extest {

Program::Program(const char* name, const std::string& arguments) {
  std::string line = "\"" + vxtest::SelfFolder() + "vexmol-" + name + ".exe\"";
  if (!arguments.empty()) line += " " + arguments;
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  // The command line must be a writable buffer, hence &line[0]; the quotes around the path keep a
  // folder name with spaces in one piece.
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &_process))
    _process = {};
}

Program::~Program() {
  if (!_process.hProcess) return;
  // A zero timeout only asks whether the process has ended; one still running is terminated.
  if (WaitForSingleObject(_process.hProcess, 0) != WAIT_OBJECT_0)
    TerminateProcess(_process.hProcess, 1);
  CloseHandle(_process.hThread);
  CloseHandle(_process.hProcess);
}

namespace {
struct Search {
  DWORD process;
  const char* title;
  HWND found;
};
BOOL CALLBACK MatchTop(HWND window, LPARAM param) {
  Search* s = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == s->process && IsWindowVisible(window) && Text(window) == s->title) {
    s->found = window;
    return FALSE;
  }
  return TRUE;
}
struct ChildSearch {
  const char* className;
  const char* text;
  HWND found;
};
BOOL CALLBACK MatchChild(HWND window, LPARAM param) {
  ChildSearch* s = reinterpret_cast<ChildSearch*>(param);
  char name[64] = {};
  GetClassNameA(window, name, sizeof(name));
  // A null class name or text matches everything; class names compare without case, text exactly.
  if ((!s->className || !lstrcmpiA(name, s->className)) && (!s->text || Text(window) == s->text) &&
      IsWindowVisible(window)) {
    s->found = window;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

HWND Program::Window(const char* title, DWORD timeoutMs) const {
  Search search = {_process.dwProcessId, title, nullptr};
  WaitFor(
      [&] {
        EnumWindows(MatchTop, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeoutMs);
  return search.found;
}

DWORD Program::ExitCode(DWORD timeoutMs) const {
  // This value comes back if the process never started or outlives the timeout.
  DWORD code = 0xFFFFFFFF;
  if (_process.hProcess && WaitForSingleObject(_process.hProcess, timeoutMs) == WAIT_OBJECT_0)
    GetExitCodeProcess(_process.hProcess, &code);
  return code;
}

DWORD Program::Close(HWND window) const {
  PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  return ExitCode();
}

HWND Child(HWND parent, const char* className, const char* text, DWORD timeoutMs) {
  ChildSearch search = {className, text, nullptr};
  WaitFor(
      [&] {
        EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeoutMs);
  return search.found;
}

std::string Text(HWND window) {
  char text[512] = {};
  // WM_GETTEXT also reads controls of another process, which GetWindowText cannot; a hung window
  // yields an empty string, and longer text is cut to 511 characters.
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
  return text;
}

std::string WaitForText(HWND window, const std::string& expected, DWORD timeoutMs) {
  std::string text;
  WaitFor(
      [&] {
        text = Text(window);
        return text == expected;
      },
      timeoutMs);
  return text;
}

void Press(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }

bool WaitFor(const std::function<bool()>& cond, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (!cond()) {
    // Unsigned subtraction survives tick wraparound: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    if (GetTickCount() - start >= timeoutMs) return cond();
    Sleep(20);
  }
  return true;
}

}  // namespace extest
