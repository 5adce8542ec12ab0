// Library entry: the attach callback, then the run-time start-up (static levels), then DllMain.
#include "vxinternal.hpp"

namespace {
HINSTANCE g_libraryInstance = nullptr;

void RecordInstance(HINSTANCE instance) {
  if (!g_libraryInstance) g_libraryInstance = instance;
}
}  // namespace

HINSTANCE VxLibraryInstance() { return g_libraryInstance; }

extern "C" BOOL WINAPI WLibraryAttach(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) RecordInstance(instance);
  return TRUE;
}

extern "C" VXM_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) RecordInstance(instance);
  return TRUE;
}

extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE, DWORD, LPVOID);

// The DLL's real entry (linked with -e): the attach callback runs before the run-time's
// initialisers on attach and after its shut-down on detach.
extern "C" BOOL WINAPI VexmolDllEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    WLibraryAttach(instance, reason, reserved);
    return DllMainCRTStartup(instance, reason, reserved);
  }
  BOOL result = DllMainCRTStartup(instance, reason, reserved);
  if (reason == DLL_PROCESS_DETACH) WLibraryAttach(instance, reason, reserved);
  return result;
}
