// Registration of the tests' in-process servers: their class keys and type libraries, and the
// count of their users.
#pragma once
#include <windows.h>

// Writes a string value under a key of HKEY_CLASSES_ROOT, making the key.
inline LONG SetKey(const char* key, const char* name, const char* value) {
  HKEY h = nullptr;
  LONG rc = RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc =
      RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), lstrlenA(value) + 1);
  RegCloseKey(h);
  return rc;
}

// Registers the type library the module holds as a resource.
inline HRESULT RegisterModuleTypeLib(HMODULE module) {
  wchar_t widePath[MAX_PATH];
  GetModuleFileNameW(module, widePath, MAX_PATH);
  ITypeLib* lib = nullptr;
  HRESULT hr = LoadTypeLibEx(widePath, REGKIND_NONE, &lib);
  if (SUCCEEDED(hr)) {
    hr = RegisterTypeLib(lib, widePath, nullptr);
    lib->Release();
  }
  return hr;
}

// The keys of an in-process class of the module: CLSID\{clsid} with its type name, the module as
// its apartment-threaded server, its ProgID, type library and version, and the ProgID naming
// the class. Answers the error of the first key when that one cannot be written.
inline LONG RegisterInprocClass(HMODULE module, const char* clsid, const char* type,
                                const char* progId, const char* libId) {
  char path[MAX_PATH];
  GetModuleFileNameA(module, path, MAX_PATH);
  char key[200], sub[260];
  wsprintfA(key, "CLSID\\%s", clsid);
  LONG rc = SetKey(key, "", type);
  if (rc != ERROR_SUCCESS) return rc;
  wsprintfA(sub, "%s\\InprocServer32", key);
  SetKey(sub, "", path);
  SetKey(sub, "ThreadingModel", "Apartment");
  wsprintfA(sub, "%s\\ProgID", key);
  SetKey(sub, "", progId);
  wsprintfA(sub, "%s\\TypeLib", key);
  SetKey(sub, "", libId);
  wsprintfA(sub, "%s\\Version", key);
  SetKey(sub, "", "1.0");
  SetKey(progId, "", type);
  wsprintfA(sub, "%s\\CLSID", progId);
  SetKey(sub, "", clsid);
  return ERROR_SUCCESS;
}

inline void UnregisterInprocClass(const char* clsid, const char* progId) {
  char key[200];
  wsprintfA(key, "CLSID\\%s", clsid);
  RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
  RegDeleteTreeA(HKEY_CLASSES_ROOT, progId);
}

// Parallel test programs share the prefix's registry, so a server's keys stay while any of them
// uses it. The users are counted under one of the server's keys, guarded by a named mutex for as
// long as this object lives.

class ServerUsers {
 public:
  ServerUsers(const char* mutexName, const char* key)
      : _mutex(CreateMutexA(nullptr, FALSE, mutexName)), _key(key) {
    if (_mutex) WaitForSingleObject(_mutex, 30000);
  }
  ~ServerUsers() {
    if (_mutex) {
      ReleaseMutex(_mutex);
      CloseHandle(_mutex);
    }
  }
  ServerUsers(const ServerUsers&) = delete;
  ServerUsers& operator=(const ServerUsers&) = delete;
  DWORD Users() const {
    HKEY h = nullptr;
    DWORD users = 0, size = sizeof(users);
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, _key, 0, KEY_READ, &h) == ERROR_SUCCESS) {
      if (RegQueryValueExA(h, "VexmolUsers", nullptr, nullptr, reinterpret_cast<BYTE*>(&users),
                           &size) != ERROR_SUCCESS)
        users = 0;
      RegCloseKey(h);
    }
    return users;
  }
  void SetUsers(DWORD users) const {
    HKEY h = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, _key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) ==
        ERROR_SUCCESS) {
      RegSetValueExA(h, "VexmolUsers", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&users),
                     sizeof(users));
      RegCloseKey(h);
    }
  }

 private:
  HANDLE _mutex;
  const char* _key;
};
