/*
 * Checks what the library knows once it is loaded, namely its module objects and the cached
 * operating-system type, and how a window handle leads back to its WWindow object. The system type
 * is tested twice: in this process, with the library's GetVersionExA import redirected to a fake,
 * and in copies of the program that Wine runs as other Windows versions. The lookup tests attach
 * objects to raw windows and follow the window property through detach, destruction, deletion and
 * a query from a second process.
 */
#include <gtest/gtest.h>
#include <vexmol/wapplication.hpp>
#include <vexmol/wwindow.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "apptest.hpp"

using apptest::RawWindow;

// ---- module objects and the operating-system type -----------------------------------------

TEST(LibraryStartup, ModuleObjectsNameTheLibraryAndTheExecutable) {
  // Only finds a module that is already loaded and adds no reference, so there is nothing to
  // release.
  HMODULE library = GetModuleHandleA("VXMKORD7.dll");
  ASSERT_NE(library, nullptr);
  const WModule* lib = WApplication::GetLibraryModule();
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->GetHandle(), library);
  EXPECT_EQ(lib, &WApplication::_libraryModule);
  EXPECT_EQ(WApplication::GetExecutableModule(), &WApplication::_exeModule);
  EXPECT_EQ(WApplication::_exeModule.GetHandle(), GetModuleHandleA(nullptr));
  // The exported DLL entry under its fixed name: records nothing new and never refuses.
  typedef BOOL(WINAPI * Entry)(HINSTANCE, DWORD, LPVOID);
  // The suffix is the 32-bit stdcall decoration: three parameters of four bytes make 12.
  auto entry = reinterpret_cast<Entry>(GetProcAddress(library, "_DllMain@12"));
  ASSERT_NE(entry, nullptr);
  // The executable's handle is passed on purpose: if the entry recorded it, the library module
  // checked below would no longer match.
  for (DWORD reason : {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH})
    EXPECT_TRUE(entry(GetModuleHandleA(nullptr), reason, nullptr));
  EXPECT_EQ(WApplication::GetLibraryModule()->GetHandle(), library);  // the first record wins
}

namespace {

// Replaces an import of the library's own import table (the library as a client of the
// system sees it), to make the system answer what a test needs.
class ImportPatch {
 public:
  ImportPatch(const char* function, void* replacement) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA("VXMKORD7.dll"));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
    // The import list ends with an entry whose Name is zero; the search also stops once a slot is
    // found.
    for (; desc->Name && !_slot; ++desc) {
      // The loader overwrites the FirstThunk table with addresses, so names are read from the
      // original table. Both run in parallel, so the entry that matches by name gives the slot to
      // patch.
      auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
          base + (desc->OriginalFirstThunk ? desc->OriginalFirstThunk : desc->FirstThunk));
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++slots) {
        // Imports by ordinal carry no name to compare.
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
          _slot = reinterpret_cast<void**>(&slots->u1.Function);
          break;
        }
      }
    }
    // Without a match nothing is changed and Active answers false, so a test has to check it
    // before relying on the replacement.
    if (_slot) Write(replacement, &_original);
  }
  // Puts the system's function back at the end of the scope, also when an assertion leaves the
  // test early.
  ~ImportPatch() {
    if (_slot) Write(_original, nullptr);
  }
  bool Active() const { return _slot != nullptr; }

 private:
  void Write(void* value, void** previous) {
    // The import table may lie in read-only memory, so the page is made writable just for this
    // store.
    DWORD protect = 0;
    VirtualProtect(_slot, sizeof(void*), PAGE_READWRITE, &protect);
    if (previous) *previous = *_slot;
    *_slot = value;
    // VirtualProtect fails without a place for the old protection, so the variable serves twice;
    // its value is passed before the call overwrites it.
    VirtualProtect(_slot, sizeof(void*), protect, &protect);
  }
  void** _slot = nullptr;
  void* _original = nullptr;
};

// Set by the test before each query; the fake reports it as the platform ID.
DWORD g_platform = 0;
int g_versionCalls = 0;

BOOL WINAPI FakeGetVersionExA(OSVERSIONINFOA* info) {
  ++g_versionCalls;
  // Refuses a record whose size field is too small, as the real function does, so a caller that
  // leaves the size unset gets no answer.
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) return FALSE;
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = g_platform;
  std::strcpy(info->szCSDVersion, "Service Pack 9");
  return TRUE;
}

}  // namespace

TEST(LibraryStartup, OSTypeMapsThePlatformId) {
  // Start-up already asked the system once: without a record the cache answers.
  EXPECT_EQ(WApplication::OSType(), WOSWindowsNT);  // Wine reports platform 2 (NT)
  ImportPatch patch("GetVersionExA", reinterpret_cast<void*>(FakeGetVersionExA));
  ASSERT_TRUE(patch.Active());
  // Reset once the patch is in place, so a count of zero proves that the cached type was used.
  g_versionCalls = 0;
  EXPECT_EQ(WApplication::OSType(nullptr), WOSWindowsNT);
  EXPECT_EQ(g_versionCalls, 0);

  struct Case {
    DWORD platform;
    WOSType type;
  } cases[] = {{VER_PLATFORM_WIN32_NT, WOSWindowsNT},
               {VER_PLATFORM_WIN32_WINDOWS, WOSWindows95},
               {VER_PLATFORM_WIN32s, WOSWin32s},
               {7, WOSWindows95}};
  // Platform 7 is not a defined ID and shows the fallback: an unknown platform counts as the
  // Windows 95 family.
  for (const Case& c : cases) {
    g_platform = c.platform;
    WOSVersionInfo info;
    // Filled with a nonzero pattern so that a field OSType leaves unwritten fails the comparisons
    // below.
    std::memset(&info, 0xCC, sizeof(info));
    int calls = g_versionCalls;
    EXPECT_EQ(WApplication::OSType(&info), c.type) << c.platform;
    EXPECT_EQ(g_versionCalls, calls + 1);  // with a record it always asks
    EXPECT_EQ(info.osType, c.type);
    EXPECT_EQ(info.majorVersion, 5u);
    EXPECT_EQ(info.minorVersion, 1u);
    EXPECT_EQ(info.buildNumber, 2600u);
    EXPECT_STREQ(info.servicePack, "Service Pack 9");
    // The answer became the cached value.
    EXPECT_EQ(WApplication::OSType(), c.type);
    EXPECT_EQ(g_versionCalls, calls + 1);
  }
}

VXTEST_CHILD(ReportOSType) {
  WOSVersionInfo info = {};
  WOSType cached = WApplication::OSType();
  WOSType asked = WApplication::OSType(&info);
  // Packed answers start at 1000 because the types begin at 1, so 100 cannot be mistaken for one.
  if (cached != asked) return 100;
  // The remainder keeps the minor version to one digit: 4.10 with type 2 gives 2000 + 40 + 0 =
  // 2040, and 6.1 with type 1 gives 1061.
  return static_cast<int>(asked) * 1000 + static_cast<int>(info.majorVersion) * 10 +
         static_cast<int>(info.minorVersion % 10);
}

// A copy of the test program registered under another Windows version in Wine's
// application defaults runs the 95-family and Win32s paths.
TEST(LibraryStartup, OSTypeOfProgramsRunAsOtherWindowsVersions) {
  struct Case {
    const char* version;
    DWORD expected;  // type * 1000 + major * 10 + minor % 10, as ReportOSType answers
  } cases[] = {{"win98", 2 * 1000 + 4 * 10 + 0},   // Windows 98 is 4.10
               {"win31", 3 * 1000 + 3 * 10 + 0}};  // Win32s on Windows 3.1 reports 3.10
  for (const Case& c : cases) {
    // Wine looks up these defaults by executable name, so a separate name keeps the setting away
    // from the running test program.
    std::string name = std::string("vxapp-os-") + c.version + ".exe";
    std::string copy = vxtest::SelfFolder() + name;
    ASSERT_TRUE(CopyFileA(vxtest::SelfPath().c_str(), copy.c_str(), FALSE));
    std::string key = "Software\\Wine\\AppDefaults\\" + name;
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value includes the terminating zero: "win98" takes 6 bytes.
    RegSetValueExA(h, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.version),
                   static_cast<DWORD>(std::strlen(c.version) + 1));
    RegCloseKey(h);
    // The version has to be in the registry before the copy starts; the key and the file are
    // removed once its exit code is known.
    DWORD code = vxtest::RunProgram("\"" + copy + "\" --vx-child=ReportOSType");
    RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    DeleteFileA(copy.c_str());
    EXPECT_EQ(code, c.expected) << c.version;
  }
  EXPECT_EQ(vxtest::RunChild("ReportOSType"), 1u * 1000 + 6 * 10 + 1);  // Wine's default: 6.1
}

// ---- window lookups --------------------------------------------------------------------------

TEST(WindowLookup, AnswersTheAttachedObjectThroughTheProperty) {
  RawWindow window;
  WWindow object;
  EXPECT_EQ(WGetWindow(window.Handle()), nullptr);  // no property
  EXPECT_EQ(WGetWindow(nullptr), nullptr);
  ASSERT_TRUE(WAttachWindow(window.Handle(), &object));
  // Attaching works in both directions: the object learns its handle and the window gets the
  // property.
  EXPECT_EQ(object.GetHandle(), window.Handle());
  EXPECT_EQ(WGetWindow(window.Handle()), &object);
  // The property itself is set as the interface says.
  EXPECT_EQ(GetPropA(window.Handle(), "VexmolWindowAttach"), static_cast<HANDLE>(&object));
  WWindow other;
  ASSERT_TRUE(WAttachWindow(window.Handle(), &other));  // the last attach wins
  EXPECT_EQ(WGetWindow(window.Handle()), &other);
  EXPECT_TRUE(WDetachWindow(&other));
  EXPECT_EQ(WGetWindow(window.Handle()), nullptr);
  EXPECT_EQ(GetPropA(window.Handle(), "VexmolWindowAttach"), nullptr);
  // So a handle in an object does not prove that the window still leads back to it.
  EXPECT_EQ(other.GetHandle(), window.Handle());  // the object keeps its handle
  EXPECT_FALSE(WDetachWindow(nullptr));
}

TEST(WindowLookup, DestroyedWindowAnswersNull) {
  WWindow object;
  // Declared outside the block because the lookup is repeated after the window is gone.
  HWND handle;
  {
    RawWindow window;
    handle = window.Handle();
    ASSERT_TRUE(WAttachWindow(handle, &object));
    EXPECT_EQ(WGetWindow(handle), &object);
  }  // destroyed without a detach: the library's procedure never saw it go
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(WGetWindow(handle), nullptr);
  // Many windows come and go; lookups of each stay right.
  WWindow objects[40];
  // The same objects are attached to new windows in each round, although they still hold handles
  // from the round before.
  for (int round = 0; round < 3; ++round) {
    RawWindow* windows[40];
    for (int i = 0; i < 40; ++i) {
      windows[i] = new RawWindow;
      WAttachWindow(windows[i]->Handle(), &objects[i]);
    }
    for (int i = 0; i < 40; ++i) EXPECT_EQ(WGetWindow(windows[i]->Handle()), &objects[i]);
    // Detaches the even ones only, so the next loop shows that removing one attachment leaves its
    // neighbours alone.
    for (int i = 0; i < 40; i += 2) WDetachWindow(&objects[i]);
    for (int i = 0; i < 40; ++i)
      EXPECT_EQ(WGetWindow(windows[i]->Handle()), i % 2 ? &objects[i] : nullptr);
    for (int i = 0; i < 40; ++i) {
      HWND h = windows[i]->Handle();
      delete windows[i];
      // Odd windows die while attached and even ones after a detach; both have to answer null.
      EXPECT_EQ(WGetWindow(h), nullptr);
    }
  }
}

TEST(WindowLookup, DeletedObjectLeavesNoWindowPointingAtIt) {
  RawWindow window;
  auto* object = new WWindow;
  WAttachWindow(window.Handle(), object);
  // The destructor has to remove the property while the window lives on, or a later lookup would
  // return a pointer to freed memory.
  delete object;
  EXPECT_EQ(WGetWindow(window.Handle()), nullptr);
  EXPECT_EQ(GetPropA(window.Handle(), "VexmolWindowAttach"), nullptr);
}

VXTEST_CHILD(LookupForeignWindow) {
  // Arguments: the window handle and the value its property holds, in hexadecimal.
  const char* line = GetCommandLineA();
  const char* at = std::strstr(line, "--vx-args=");
  if (!at) return 2;
  unsigned long window = 0, value = 0;
  // Skips the ten characters of "--vx-args=". Both numbers must be present, so "1a2,0" is accepted
  // and "1a2" ends with 3.
  if (std::sscanf(at + 10, "%lx,%lx", &window, &value) != 2) return 3;
  WWindow* found = WGetWindow(reinterpret_cast<HWND>(window));
  // The pointer is an address in the parent process, so it is only compared and never followed
  // here.
  return reinterpret_cast<unsigned long>(found) == value ? 0 : 1;
}

TEST(WindowLookup, WindowOfAnotherProcessIsAnsweredFromItsProperty) {
  RawWindow window;
  WWindow object;
  WAttachWindow(window.Handle(), &object);
  char args[64];
  // Casting handles and pointers to unsigned long relies on 32-bit pointers.
  std::snprintf(args, sizeof(args), "--vx-args=%lx,%lx",
                reinterpret_cast<unsigned long>(window.Handle()),
                reinterpret_cast<unsigned long>(&object));
  // RunChild hands back the child's exit code, so the object stays attached until the child has
  // done its lookup.
  EXPECT_EQ(vxtest::RunChild("LookupForeignWindow", 60000, args), 0u);
  WDetachWindow(&object);
  // After the detach the child has to find null, passed as the value 0.
  std::snprintf(args, sizeof(args), "--vx-args=%lx,0",
                reinterpret_cast<unsigned long>(window.Handle()));
  EXPECT_EQ(vxtest::RunChild("LookupForeignWindow", 60000, args), 0u);
}
