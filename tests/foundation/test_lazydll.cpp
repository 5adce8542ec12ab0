// System DLLs that the library needs only for some services (OLE, automation, shell, common
// dialogs, video, sound) load on first use; when one is missing, those services fail and the
// program goes on. Each case runs a client that links only the library (the test program itself
// links some of those DLLs).
#include <gtest/gtest.h>

#include <string>

#include "vxtest.hpp"

namespace {

std::string ChildLine(const char* mode) {
  return "\"" + vxtest::SelfFolder() + "test-foundation-lazydll.exe\" " + mode;
}

// Runs the child with Wine's DLL overrides extended by `overrides` in its environment only.
DWORD RunWithOverrides(const char* mode, const char* overrides) {
  char saved[1024] = {};
  DWORD had = GetEnvironmentVariableA("WINEDLLOVERRIDES", saved, sizeof(saved));
  std::string value = had ? std::string(saved) + ";" + overrides : overrides;
  SetEnvironmentVariableA("WINEDLLOVERRIDES", value.c_str());
  DWORD code = vxtest::RunProgram(ChildLine(mode));
  SetEnvironmentVariableA("WINEDLLOVERRIDES", had ? saved : nullptr);
  return code;
}

}  // namespace

TEST(LateSystemDlls, AFormStartsWithoutThemAndOleLoadsWhenAsked) {
  EXPECT_EQ(vxtest::RunProgram(ChildLine("start")), 0u);
}

TEST(LateSystemDlls, MissingOnesMakeTheirCallsFailAndTheProgramGoesOn) {
  // OLE32 and SHELL32 stay: Wine's own IME support and desktop process need them.
  EXPECT_EQ(RunWithOverrides("missing", "oleaut32,comdlg32,msvfw32,winmm=d"), 0u);
}
