// Running an example program as a person does: start it, find its windows, click and type into
// them, read what they show, and see it end.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "vxtest.hpp"

namespace extest {

class Program {
 public:
  // Starts the example vexmol-NAME.exe beside the test program with the arguments.
  explicit Program(const char* name, const std::string& arguments = "");
  ~Program();
  bool Started() const { return _process.hProcess != nullptr; }
  // A visible top-level window of the program with the title; null when none showed in time.
  HWND Window(const char* title, DWORD timeoutMs = 30000) const;
  // The exit code once the program ended within the wait; 0xFFFFFFFF while it still runs.
  DWORD ExitCode(DWORD timeoutMs = 30000) const;
  // Closes the top-level window as its close box does and waits for the program to end.
  DWORD Close(HWND window) const;

 private:
  PROCESS_INFORMATION _process = {};
};

// A descendant window of the class (null: any) and the text (null: any), waiting for it.
HWND Child(HWND parent, const char* className, const char* text, DWORD timeoutMs = 10000);
std::string Text(HWND window);
// Waits until the window's text is the expected one; answers the text it has then.
std::string WaitForText(HWND window, const std::string& expected, DWORD timeoutMs = 10000);
// A click on a push button, as the button does it.
void Press(HWND button);
// Waits until cond holds (the program runs in its own process: nothing to pump here).
bool WaitFor(const std::function<bool()>& cond, DWORD timeoutMs = 10000);

}  // namespace extest
