// A client that links only the library, for the tests of the system DLLs the library loads on
// first use. "start": the program starts without them, a form with a button loads none of them,
// and OLE, once asked for, loads and works. "missing" (run with automation, the common dialogs,
// video and sound disabled): the calls that need them answer failure with the reason in the
// last-error value, and the program goes on. "partial" (run with a stand-in video DLL that lacks
// the real one's functions): the same for a function that is missing from a loaded DLL. Exit code 0
// when every check held, otherwise the number of the first one that failed.
#include <vexmol/wapplication.hpp>
#include <vexmol/wbutton.hpp>
#include <vexmol/wcolordlg.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wmedia.hpp>
#include <vexmol/woleapp.hpp>
#include <vexmol/wvariant.hpp>

#include <cstring>

namespace {

const char* const kLateDlls[] = {"ole32.dll",    "oleaut32.dll", "shell32.dll",
                                 "comdlg32.dll", "msvfw32.dll",  "winmm.dll"};

// 0 when none of the late DLLs from index `from` on is loaded, otherwise 1 + the index of the
// first loaded one.
int FirstLoaded(int from) {
  for (int i = from; i < 6; ++i)
    if (GetModuleHandleA(kLateDlls[i])) return i + 1;
  return 0;
}

int Start() {
  if (int loaded = FirstLoaded(0)) return 10 + loaded;
  WForm form;
  if (!form.Create(nullptr, WRect(RECT{100, 100, 420, 300}), "Late DLLs")) return 1;
  WCommandButton button;
  if (!button.Create(&form, WRect(RECT{110, 70, 210, 100}), "Close")) return 2;
  // OLE32 is left out: Wine's IME support loads it for the first window of any program.
  if (int loaded = FirstLoaded(1)) return 20 + loaded;
  if (!WOleInitialize()) return 3;
  if (!GetModuleHandleA("ole32.dll")) return 4;
  WOleUnInitialize();
  return 0;
}

int Missing() {
  WForm form;
  if (!form.Create(nullptr, WRect(RECT{100, 100, 420, 300}), "Late DLLs missing")) return 1;
  // Sound: a failure whose reason is the missing module; a second call answers the same.
  for (int round = 0; round < 2; ++round) {
    SetLastError(0);
    if (WApplication::PlaySoundA(WString("SystemAsterisk"), SND_ALIAS | SND_SYNC, nullptr))
      return 2;
    if (GetLastError() != ERROR_MOD_NOT_FOUND) return 3;
  }
  // A common dialog answers false at once instead of showing itself.
  WColorDialog colors;
  SetLastError(0);
  if (colors.Prompt()) return 4;
  if (GetLastError() != ERROR_MOD_NOT_FOUND) return 5;
  // Automation: no text is made and no conversion is reported as done.
  {
    WVariant number("12");
    if (number.ChangeType(VT_I4)) return 6;
    if (GetLastError() != ERROR_MOD_NOT_FOUND) return 7;
  }
  // Video: the media window's class cannot be registered, so the control is not made.
  WMediaPlayer player;
  if (player.Create(&form, WRect(RECT{10, 10, 200, 100}), "")) return 8;
  if (GetModuleHandleA("oleaut32.dll") || GetModuleHandleA("comdlg32.dll") ||
      GetModuleHandleA("msvfw32.dll") || GetModuleHandleA("winmm.dll"))
    return 9;
  // The window goes on working.
  if (!form.SetVisible(true) || !form.GetVisible()) return 10;
  if (!form.Destroy()) return 11;
  return 0;
}

int Partial() {
  WForm form;
  if (!form.Create(nullptr, WRect(RECT{100, 100, 420, 300}), "Late DLL function missing")) return 1;
  WMediaPlayer player;
  if (player.Create(&form, WRect(RECT{10, 10, 200, 100}), "")) return 2;
  // The stand-in is loaded: only its function was missing.
  if (!GetProcAddress(GetModuleHandleA("msvfw32.dll"), "VxStandIn")) return 3;
  WMediaPlayer second;
  if (second.Create(&form, WRect(RECT{10, 10, 200, 100}), "")) return 4;
  if (!form.Destroy()) return 5;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "start") == 0) return Start();
  if (argc > 1 && std::strcmp(argv[1], "missing") == 0) return Missing();
  if (argc > 1 && std::strcmp(argv[1], "partial") == 0) return Partial();
  return 100;
}
