// The tests' in-process servers: parallel test programs share the prefix's registry, so a
// server's keys stay while any of them uses it. The users are counted under one of the server's
// keys, guarded by a named mutex for as long as this object lives.
#pragma once
#include <windows.h>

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
