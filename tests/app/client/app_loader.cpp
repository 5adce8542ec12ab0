// Loads the library through the client DLL, asks it about the library's start-up values,
// and unloads both, twice. Links nothing of the library itself, so FreeLibrary unmaps it.
// Exit code 0 when every step held, otherwise the number of the step that failed.
#include <windows.h>

typedef LONG (*ProbeProc)(int);

static int Round() {
  if (GetModuleHandleA("VXMKORD7.dll")) return 1;
  HMODULE client = LoadLibraryA("vxappclient.dll");
  if (!client) return 2;
  if (!GetModuleHandleA("VXMKORD7.dll")) return 3;
  ProbeProc probe = reinterpret_cast<ProbeProc>(GetProcAddress(client, "VxClientProbe"));
  if (!probe) return 4;
  if (probe(7) != 0) return 10 + static_cast<int>(probe(7));
  if (probe(0) != 1 || probe(1) != 1) return 5;
  if (!FreeLibrary(client)) return 6;
  if (GetModuleHandleA("vxappclient.dll")) return 7;
  if (GetModuleHandleA("VXMKORD7.dll")) return 8;
  return 0;
}

int main() {
  for (int i = 0; i < 2; ++i) {
    int failed = Round();
    if (failed) return 100 * (i + 1) + failed;
  }
  return 0;
}
