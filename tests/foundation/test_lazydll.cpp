// System DLLs that the library needs only for some services (OLE, automation, shell, common
// dialogs, video, sound) load on first use; when one is missing, those services fail and the
// program goes on. Each case runs a client that links only the library (the test program itself
// links some of those DLLs).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vxtest.hpp"

namespace {

std::string ChildLine(const char* mode) {
  return "\"" + vxtest::SelfFolder() + "test-foundation-lazydll.exe\" " + mode;
}

// Runs the child's copy `exe` (in `folder` below this program's) with Wine DLL overrides: pairs of
// DLL name and load order ("" is disabled). Wine takes its overrides from the Unix environment of
// the process tree, not from a child's Windows environment, so they are set for the copy's name in
// the prefix's registry for the duration of the run.
DWORD RunWithOverrides(const char* folder, const char* exe, const char* mode,
                       const char* const* pairs, int count) {
  std::string key = std::string("Software\\Wine\\AppDefaults\\") + exe + "\\DllOverrides";
  HKEY overrides;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &overrides, nullptr) != ERROR_SUCCESS)
    return 0xFFFFFFFE;
  for (int i = 0; i + 1 < count; i += 2)
    RegSetValueExA(overrides, pairs[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(pairs[i + 1]),
                   static_cast<DWORD>(std::strlen(pairs[i + 1]) + 1));
  RegCloseKey(overrides);
  DWORD code = vxtest::RunProgram("\"" + vxtest::SelfFolder() + folder + exe + "\" " + mode);
  RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
  return code;
}

}  // namespace

TEST(LateSystemDlls, AFormStartsWithoutThemAndOleLoadsWhenAsked) {
  EXPECT_EQ(vxtest::RunProgram(ChildLine("start")), 0u);
}

TEST(LateSystemDlls, MissingOnesMakeTheirCallsFailAndTheProgramGoesOn) {
  // OLE32 and SHELL32 stay: Wine's own IME support and desktop process need them.
  const char* const disabled[] = {"oleaut32", "", "comdlg32", "", "msvfw32", "", "winmm", ""};
  EXPECT_EQ(RunWithOverrides("", "test-foundation-lazydll-missing.exe", "missing", disabled, 8),
            0u);
}

TEST(LateSystemDlls, AFunctionMissingFromALoadedOneFailsItsCall) {
  const char* const standIn[] = {"msvfw32", "native"};
  EXPECT_EQ(
      RunWithOverrides("lazydll\\", "test-foundation-lazydll-partial.exe", "partial", standIn, 2),
      0u);
}
