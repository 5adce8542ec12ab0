/*
 * Wraps one open registry key and the calls that work on its subkeys, values and hive files.
 * Create or Open must succeed first; methods that need a key fail without one. Registry functions
 * return their error code, so results pass through Answer, which turns the code into a boolean and
 * the thread's last error, while failed value queries report one shared code instead. Hive calls
 * also hold a privilege object, which enables the needed right in the process token and puts it
 * back on return.
 */
#include <vexmol/wregistry.hpp>
#include <vexmol/wtrace.hpp>

#include "vxinternal.hpp"

W_CLASS_IMPLEMENT(WRegistryKey, WObject)

namespace {

// "The registry query was unsuccessful."
const DWORD kRegistryQueryError = 0x20000007UL;

HKEY RootKey(WULong root) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(root)); }

// A success leaves the thread's last error as it was, so callers should read it only after false.
WBool Answer(LONG rc) {
  if (rc == ERROR_SUCCESS) return true;
  ::SetLastError(static_cast<DWORD>(rc));
  return false;
}

// Serialises the enabling and restoring of privileges in the process token.
struct VxPrivilegeLock {
  // Held for the whole life of a VxPrivilege. If two threads overlapped, one could restore the
  // token while the other still needed the privilege.
  CRITICAL_SECTION section;
  VxPrivilegeLock() { ::InitializeCriticalSection(&section); }
  ~VxPrivilegeLock() { ::DeleteCriticalSection(&section); }
};
VxPrivilegeLock vx_privilege_lock VX_INIT_LEVEL(64);

// Enables one privilege of the process for the lifetime of the object, then restores its state.
// The hive calls fail with ERROR_PRIVILEGE_NOT_HELD unless the privilege is enabled; when the
// process does not hold it at all, the call fails with that reason.
class VxPrivilege {
 public:
  explicit VxPrivilege(const char* name) : _token(nullptr), _changed(false) {
    ::EnterCriticalSection(&vx_privilege_lock.section);
    // The calls below overwrite the last error, so it is saved here and put back at the end. A
    // failure to enable the privilege is not reported here.
    DWORD error = ::GetLastError();
    TOKEN_PRIVILEGES wanted;
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &_token) &&
        ::LookupPrivilegeValueA(nullptr, name, &wanted.Privileges[0].Luid)) {
      DWORD size = sizeof(_previous);
      _previous.PrivilegeCount = 0;
      // AdjustTokenPrivileges answers true even when the process lacks the privilege and says so
      // only through the last error, hence the second test. _previous lists just the privileges
      // that changed, so a count of zero means it was already enabled and there is nothing to
      // restore.
      if (::AdjustTokenPrivileges(_token, FALSE, &wanted, sizeof(wanted), &_previous, &size) &&
          ::GetLastError() == ERROR_SUCCESS)
        _changed = _previous.PrivilegeCount != 0;
    }
    ::SetLastError(error);
  }
  ~VxPrivilege() {
    // A return statement evaluates Answer before this destructor runs, so the error Answer has set
    // must survive the clean-up calls.
    DWORD error = ::GetLastError();
    if (_changed)
      ::AdjustTokenPrivileges(_token, FALSE, &_previous, sizeof(_previous), nullptr, nullptr);
    // The token is closed after the restore that needs it, and the lock is left last.
    // OpenProcessToken may have failed, leaving the handle null.
    if (_token) ::CloseHandle(_token);
    ::SetLastError(error);
    ::LeaveCriticalSection(&vx_privilege_lock.section);
  }
  VxPrivilege(const VxPrivilege&) = delete;
  VxPrivilege& operator=(const VxPrivilege&) = delete;

 private:
  HANDLE _token;
  TOKEN_PRIVILEGES _previous;
  bool _changed;
};

// Some systems' RegRestoreKeyA is a stub that answers success and restores nothing. A real one
// refuses a file that does not exist, so one call with such a file tells them apart.
// 0 not yet known, 1 real, 2 a stub.
volatile LONG vx_restore_kind = 0;

bool RestoreIsReal(HKEY key) {
  if (vx_restore_kind == 0) {
    // The 64 extra bytes hold the file name: two numbers of up to 8 hex digits plus 13 fixed
    // characters and the zero come to 30 at most.
    char path[MAX_PATH + 64];
    DWORD n = ::GetTempPathA(MAX_PATH, path);
    if (n == 0 || n > MAX_PATH) return true;  // cannot tell: leave the answer to the system
    // Adding i to the tick count changes the name each round until no file has it. An existing
    // file could be a real hive, and would spoil the test.
    for (DWORD i = 0;; ++i) {
      wsprintfA(path + n, "vxnohive%lx-%lx.hiv", ::GetCurrentProcessId(), ::GetTickCount() + i);
      if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) break;
    }
    // Any error counts as a real implementation. The answer is kept for the process, so the probe
    // normally runs once; the undecided return above stores nothing.
    LONG rc = ::RegRestoreKeyA(key, path, 0);
    ::InterlockedExchange(&vx_restore_kind, rc == ERROR_SUCCESS ? 2 : 1);
  }
  return vx_restore_kind == 1;
}

}  // namespace

WRegistryKey::WRegistryKey() : key(nullptr) {}

WRegistryKey::~WRegistryKey() {
  W_TRACE_SCOPE("WRegistryKey::~WRegistryKey()");
  Close(false);
}

WBool WRegistryKey::Create(WULong root, const WString& subkey) {
  W_TRACE_SCOPE("WBool WRegistryKey::Create(WULong, const WString&)");
  // The new handle goes into a local first, so a failed call leaves the current key open and in
  // use.
  HKEY made = nullptr;
  if (!Answer(::RegCreateKeyA(RootKey(root), subkey.GetAnsiText(), &made))) return false;
  // The system can answer with the handle already held, and closing it then would close the key
  // just obtained.
  if (key && key != made) ::RegCloseKey(key);
  key = made;
  return true;
}

WBool WRegistryKey::Open(WULong root, const WString& subkey) {
  W_TRACE_SCOPE("WBool WRegistryKey::Open(WULong, const WString&)");
  HKEY opened = nullptr;
  // Full access is requested even for reading, so a key the user may only read fails to open.
  if (!Answer(::RegOpenKeyExA(RootKey(root), subkey.GetAnsiText(), 0, KEY_ALL_ACCESS, &opened)))
    return false;
  if (key && key != opened) ::RegCloseKey(key);
  key = opened;
  return true;
}

WBool WRegistryKey::Close(WBool flush) {
  W_TRACE_SCOPE("WBool WRegistryKey::Close(WBool)");
  if (!key) return true;
  // A failed flush does not stop the close; its code is kept and reported afterwards. If the close
  // itself fails, the key stays set and the flush result is dropped.
  LONG flushed = flush ? ::RegFlushKey(key) : ERROR_SUCCESS;
  if (!Answer(::RegCloseKey(key))) return false;
  key = nullptr;
  return Answer(flushed);
}

WBool WRegistryKey::Flush() {
  W_TRACE_SCOPE("WBool WRegistryKey::Flush()");
  if (!key) return Answer(ERROR_INVALID_HANDLE);
  return Answer(::RegFlushKey(key));
}

WBool WRegistryKey::Delete(const WString& subkey) {
  W_TRACE_SCOPE("WBool WRegistryKey::Delete(const WString&)");
  // The system takes an empty name as the open key itself.
  if (subkey.GetNull() || subkey.GetAnsiLength() == 0) return Answer(ERROR_INVALID_PARAMETER);
  if (!key) return Answer(ERROR_INVALID_HANDLE);
  return Answer(::RegDeleteKeyA(key, subkey.GetAnsiText()));
}

// Indexes start at zero. A caller counts up until false and then finds ERROR_NO_MORE_ITEMS as the
// last error; deleting subkeys during the walk shifts the later indexes.
WBool WRegistryKey::EnumerateSubkey(int index, WString& name) {
  W_TRACE_SCOPE("WBool WRegistryKey::EnumerateSubkey(int, WString&)");
  if (!key) return Answer(ERROR_INVALID_HANDLE);
  char buffer[262];
  buffer[0] = 0;
  // The system is told of 261 bytes, which leaves the last of the 262 for the closing zero set
  // below.
  if (!Answer(::RegEnumKeyA(key, static_cast<DWORD>(index), buffer, 261))) return false;
  buffer[261] = 0;
  name.CreateAnsi(buffer, static_cast<WULong>(-1));
  return true;
}

WBool WRegistryKey::SetValue(const WString& name, WRegistryDataType type, const WBuffer& data) {
  W_TRACE_SCOPE("WBool WRegistryKey::SetValue(const WString&, WRegistryDataType, const WBuffer&)");
  if (!key) return Answer(ERROR_INVALID_HANDLE);
  return Answer(
      ::RegSetValueExA(key, name.GetAnsiText(), 0, type, data.GetBuffer(), data.GetSize()));
}

// An empty value and a missing one both answer 0; HasValue tells them apart. The type argument is
// not used.
WULong WRegistryKey::GetValueSize(const WString& name, WRegistryDataType) {
  W_TRACE_SCOPE("WULong WRegistryKey::GetValueSize(const WString&, WRegistryDataType)");
  DWORD size = 0;
  if (!key || ::RegQueryValueExA(key, name.GetAnsiText(), nullptr, nullptr, nullptr, &size) !=
                  ERROR_SUCCESS) {
    ::SetLastError(kRegistryQueryError);
    return 0;
  }
  return size;
}

// A query without a data buffer asks for the size alone, so no data is read. The type is not
// compared: a value of any type counts.
WBool WRegistryKey::HasValue(const WString& name, WRegistryDataType) {
  W_TRACE_SCOPE("WBool WRegistryKey::HasValue(const WString&, WRegistryDataType)");
  DWORD size = 0;
  if (!key || ::RegQueryValueExA(key, name.GetAnsiText(), nullptr, nullptr, nullptr, &size) !=
                  ERROR_SUCCESS) {
    ::SetLastError(kRegistryQueryError);
    return false;
  }
  return true;
}

// Asks for the size, makes a buffer of that size, then reads into it. An empty buffer can mean an
// empty value or a failure.
WBuffer WRegistryKey::GetValue(const WString& name, WRegistryDataType) {
  W_TRACE_SCOPE("WBuffer WRegistryKey::GetValue(const WString&, WRegistryDataType)");
  WBuffer result;
  DWORD size = 0;
  if (!key || ::RegQueryValueExA(key, name.GetAnsiText(), nullptr, nullptr, nullptr, &size) !=
                  ERROR_SUCCESS) {
    ::SetLastError(kRegistryQueryError);
    return result;
  }
  if (size == 0) return result;
  if (!result.Create(size, nullptr)) return result;
  // Goes in as the room available and comes back as the bytes written, so size is kept apart for
  // the comparison below.
  DWORD got = size;
  WUChar* block = result.Lock(0);
  LONG rc = block ? ::RegQueryValueExA(key, name.GetAnsiText(), nullptr, nullptr, block, &got)
                  : static_cast<LONG>(ERROR_NOT_ENOUGH_MEMORY);
  result.Unlock();
  if (rc != ERROR_SUCCESS) {
    // The value changed or went between the two queries: no bytes of it are answered.
    result.Clear();
    ::SetLastError(kRegistryQueryError);
  } else if (got < size) {
    // The first answer is an upper bound (string values may report their Unicode size).
    WBuffer exact(got, block);
    result.Create(exact, false);
  }
  return result;
}

WBool WRegistryKey::SetStringValue(const WString& name, const WString& value) {
  W_TRACE_SCOPE("WBool WRegistryKey::SetStringValue(const WString&, const WString&)");
  if (!key) return Answer(ERROR_INVALID_HANDLE);
  const char* text = value.GetAnsiText();
  // One byte is added so that the terminating zero is stored with the text, as REG_SZ data should
  // have it.
  DWORD bytes = value.GetAnsiSize() + 1;
  return Answer(::RegSetValueExA(key, name.GetAnsiText(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(text), bytes));
}

WBool WRegistryKey::HasStringValue(const WString& name) {
  W_TRACE_SCOPE("WBool WRegistryKey::HasStringValue(const WString&)");
  return HasValue(name, REG_SZ);
}

WString WRegistryKey::GetStringValue(const WString& name) {
  W_TRACE_SCOPE("WString WRegistryKey::GetStringValue(const WString&)");
  WString result;
  DWORD size = 0;
  if (!key || ::RegQueryValueExA(key, name.GetAnsiText(), nullptr, nullptr, nullptr, &size) !=
                  ERROR_SUCCESS) {
    ::SetLastError(kRegistryQueryError);
    return result;
  }
  // One byte beyond the value: a value stored without its terminating zero (or of another
  // type) is ended here rather than read past.
  char* buffer = result.Lock(size + 1, WStringTypeAnsi);
  if (!buffer) {
    result.Clear();
    ::SetLastError(kRegistryQueryError);
    return result;
  }
  // The spare byte is not offered to the system, which keeps it free for the zero.
  DWORD got = size;
  LONG rc = ::RegQueryValueExA(key, name.GetAnsiText(), nullptr, nullptr,
                               reinterpret_cast<BYTE*>(buffer), &got);
  // A value of 6 bytes has a 7-byte buffer, and the zero goes to index 6. If the value grew
  // between the queries, the read fails, the zero goes to index 0 and the string is cleared below.
  buffer[rc == ERROR_SUCCESS && got <= size ? got : 0] = 0;
  result.Unlock();
  if (rc != ERROR_SUCCESS) {
    result.Clear();
    ::SetLastError(kRegistryQueryError);
  }
  return result;
}

WBool WRegistryKey::DeleteValue(const WString& name) {
  W_TRACE_SCOPE("WBool WRegistryKey::DeleteValue(const WString&)");
  if (!key) return Answer(ERROR_INVALID_HANDLE);
  return Answer(::RegDeleteValueA(key, name.GetAnsiText()));
}

// Sizes both buffers from the longest name and longest data under the key, then reads the one
// value at index. The data comes back as text whatever its type.
WBool WRegistryKey::EnumerateValue(int index, WString& name, WString& value) {
  W_TRACE_SCOPE("WBool WRegistryKey::EnumerateValue(int, WString&, WString&)");
  if (!key) return Answer(ERROR_INVALID_HANDLE);
  DWORD longestName = 0, longestData = 0;
  LONG rc = ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               &longestName, &longestData, nullptr, nullptr);
  if (rc != ERROR_SUCCESS) return Answer(rc);
  // Both strings are emptied only after the key has answered, so the two earlier failures leave
  // the caller's texts as they were.
  name.Clear();
  value.Clear();
  char* nameBuffer = name.Lock(longestName + 1, WStringTypeAnsi);
  char* dataBuffer = value.Lock(longestData + 1, WStringTypeAnsi);
  if (!nameBuffer || !dataBuffer) {
    name.Clear();
    value.Clear();
    return Answer(ERROR_NOT_ENOUGH_MEMORY);
  }
  // The name length counts the terminator going in but not coming back: with a longest name of 5,
  // 6 is passed and at most 5 returns. The data size leaves out its spare byte.
  DWORD nameLength = longestName + 1, dataSize = longestData;
  rc = ::RegEnumValueA(key, static_cast<DWORD>(index), nameBuffer, &nameLength, nullptr, nullptr,
                       reinterpret_cast<BYTE*>(dataBuffer), &dataSize);
  // Both texts end inside their room whatever the system wrote (data need not be terminated).
  bool ok = rc == ERROR_SUCCESS;
  nameBuffer[ok && nameLength <= longestName ? nameLength : 0] = 0;
  dataBuffer[ok && dataSize <= longestData ? dataSize : 0] = 0;
  // Both strings are unlocked on failure too, and then hold empty text. Past the last value the
  // system's code is ERROR_NO_MORE_ITEMS, which Answer passes on.
  name.Unlock();
  value.Unlock();
  return Answer(rc);
}

WBool WRegistryKey::Save(const WString& file) {
  W_TRACE_SCOPE("WBool WRegistryKey::Save(const WString&)");
  if (!key) return Answer(ERROR_INVALID_HANDLE);
  // The object must live until RegSaveKeyA has returned, so it is a named local and not a
  // temporary. The system refuses to save over an existing file.
  VxPrivilege backup(SE_BACKUP_NAME);
  return Answer(::RegSaveKeyA(key, file.GetAnsiText(), nullptr));
}

WBool WRegistryKey::Restore(const WString& file, WBool volatileHive) {
  W_TRACE_SCOPE("WBool WRegistryKey::Restore(const WString&, WBool)");
  if (!key) return Answer(ERROR_INVALID_HANDLE);
  // Enabled before the check below, because RestoreIsReal itself makes a restore call on this key.
  VxPrivilege restore(SE_RESTORE_NAME);
  // A success that restored nothing would be a lie.
  if (!RestoreIsReal(key)) return Answer(ERROR_CALL_NOT_IMPLEMENTED);
  // The volatile flag asks for a hive kept in memory only, which does not survive a restart. A
  // restore replaces what the key held before.
  return Answer(
      ::RegRestoreKeyA(key, file.GetAnsiText(), volatileHive ? REG_WHOLE_HIVE_VOLATILE : 0));
}

WBool WRegistryKey::Load(const WString& subkey, const WString& file) {
  W_TRACE_SCOPE("WBool WRegistryKey::Load(const WString&, const WString&)");
  if (!key) return Answer(ERROR_INVALID_HANDLE);
  VxPrivilege restore(SE_RESTORE_NAME);
  // The hive stays attached under subkey until Unload names it; closing this key does not detach
  // it.
  return Answer(::RegLoadKeyA(key, subkey.GetAnsiText(), file.GetAnsiText()));
}

WBool WRegistryKey::Unload(const WString& subkey) {
  W_TRACE_SCOPE("WBool WRegistryKey::Unload(const WString&)");
  if (!key) return Answer(ERROR_INVALID_HANDLE);
  VxPrivilege restore(SE_RESTORE_NAME);
  // Detaching needs the same restore privilege as loading. The system refuses while handles to
  // keys inside the hive are open.
  return Answer(::RegUnLoadKeyA(key, subkey.GetAnsiText()));
}
