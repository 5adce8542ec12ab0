// Library entry and start-up: the attach callback, then the run-time start-up (static
// levels), then DllMain; the process-wide values every other module reads.
#include <vexmol/wapplication.hpp>
#include <vexmol/wbrush.hpp>
#include <vexmol/wcolor.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>

#include <string.h>

#include "app/vxapp.hpp"
#include "vxinternal.hpp"

namespace {
HINSTANCE g_libraryInstance = nullptr;
DWORD g_processId = 0;
WLong g_osType = 0;
WLong g_cachedOSType = -1;

void RecordInstance(HINSTANCE instance) {
  if (!g_libraryInstance) g_libraryInstance = instance;
}

// Platform id to the library's type: NT 1, Win32s 3, anything else the 95 family.
WOSType OSTypeFromPlatform(DWORD platform) {
  if (platform == VER_PLATFORM_WIN32_NT) return WOSWindowsNT;
  if (platform == VER_PLATFORM_WIN32s) return WOSWin32s;
  return WOSWindows95;
}

// WApplication::OSType without a trace scope: level 25 runs before the trace service.
WOSType QueryOSType(WOSVersionInfo* info) {
  if (!info && g_cachedOSType >= 0) return static_cast<WOSType>(g_cachedOSType);
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!::GetVersionExA(&version)) {
    // Unknown: keep what is known, and never report the query's zeroed record as Win32s.
    WOSType known = g_cachedOSType >= 0 ? static_cast<WOSType>(g_cachedOSType) : WOSWindows95;
    if (info) {
      memset(info, 0, sizeof(*info));
      info->osType = known;
    }
    return known;
  }
  WOSType type = OSTypeFromPlatform(version.dwPlatformId);
  g_cachedOSType = type;
  if (info) {
    info->osType = type;
    info->majorVersion = version.dwMajorVersion;
    info->minorVersion = version.dwMinorVersion;
    info->buildNumber = version.dwBuildNumber;
    memcpy(info->servicePack, version.szCSDVersion, sizeof(info->servicePack));
    info->servicePack[sizeof(info->servicePack) - 1] = 0;
  }
  return type;
}
}  // namespace

// Level 25: the process id, the two module objects and the operating-system type, before
// memory, trace and strings. The modules are constructed here, in declaration order.
WModule WApplication::_libraryModule VX_INIT_LEVEL(25);
WModule WApplication::_exeModule VX_INIT_LEVEL(25);

namespace {
struct WApplicationStaticInit {
  WApplicationStaticInit() {
    g_processId = ::GetCurrentProcessId();
    WApplication::_exeModule.Load(::GetModuleHandleA(nullptr));
    g_osType = QueryOSType(nullptr);
  }
};
WApplicationStaticInit g_applicationStaticInit VX_INIT_LEVEL(25);

// Level 45: determines the type a second time; an unknown platform leaves it unchanged. Its
// destruction at unload discards the cached system brushes.
class VXMStartup {
 public:
  VXMStartup() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!::GetVersionExA(&version)) return;
    switch (version.dwPlatformId) {
      case VER_PLATFORM_WIN32_NT:
        g_osType = WOSWindowsNT;
        break;
      case VER_PLATFORM_WIN32_WINDOWS:
        g_osType = WOSWindows95;
        break;
      case VER_PLATFORM_WIN32s:
        g_osType = WOSWin32s;
        break;
      default:
        break;
    }
  }
  ~VXMStartup() { VxResetSystemBrushes(); }
};
VXMStartup g_vxmStartup VX_INIT_LEVEL(45);
}  // namespace

HINSTANCE VxLibraryInstance() { return g_libraryInstance; }
DWORD VxProcessId() { return g_processId; }
WLong VxOSType() { return g_osType; }

void VxResetSystemBrushes() {
  WBrush::ResetSystemBrushes();
  WColor::ResetSystemColors();
}

const WModule* WApplication::GetLibraryModule() {
  HINSTANCE instance = g_libraryInstance;
  if (!_libraryModule.GetHandle()) {
    if (!instance) return &_exeModule;
    _libraryModule.Load(static_cast<WModuleHandle>(instance));
  }
  return &_libraryModule;
}

const WModule* WApplication::GetExecutableModule() { return &_exeModule; }

WOSType WApplication::OSType(WOSVersionInfo* info) {
  W_TRACE_SCOPE("WOSType WApplication::OSType(WOSVersionInfo*)");
  return QueryOSType(info);
}

WWindow* WGetWindow(WWindowHandle window) {
  if (!window || !::IsWindow(window)) return nullptr;
  return VxWindowLookup(window);
}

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
  // Every ending thread, started by the library or not, leaves no trace record behind.
  if (reason == DLL_THREAD_DETACH) VxFreeTraceThreadData();
  return result;
}
