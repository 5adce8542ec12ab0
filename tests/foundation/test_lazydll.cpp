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

// Runs the child's copy that Wine loads with `dlls` disabled. Wine takes its DLL overrides from
// the Unix environment of the process tree, not from a child's Windows environment, so the
// overrides are set for the copy's name in the prefix's registry for the duration of the run.
DWORD RunWithDisabled(const char* mode, const char* const* dlls, int count) {
  const char* key =
      "Software\\Wine\\AppDefaults\\test-foundation-lazydll-missing.exe\\DllOverrides";
  HKEY overrides;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &overrides,
                      nullptr) != ERROR_SUCCESS)
    return 0xFFFFFFFE;
  for (int i = 0; i < count; ++i)
    RegSetValueExA(overrides, dlls[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
  RegCloseKey(overrides);
  DWORD code = vxtest::RunProgram("\"" + vxtest::SelfFolder() +
                                  "test-foundation-lazydll-missing.exe\" " + mode);
  RegDeleteKeyA(HKEY_CURRENT_USER, key);
  return code;
}

}  // namespace

TEST(LateSystemDlls, AFormStartsWithoutThemAndOleLoadsWhenAsked) {
  EXPECT_EQ(vxtest::RunProgram(ChildLine("start")), 0u);
}

TEST(LateSystemDlls, MissingOnesMakeTheirCallsFailAndTheProgramGoesOn) {
  // OLE32 and SHELL32 stay: Wine's own IME support and desktop process need them.
  const char* const disabled[] = {"oleaut32", "comdlg32", "msvfw32", "winmm"};
  EXPECT_EQ(RunWithDisabled("missing", disabled, 4), 0u);
}
