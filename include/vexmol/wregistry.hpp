// An owner of one open key of the system registry.
#pragma once
#include "wbuffer.hpp"
#include "wobject.hpp"
#include "wstring.hpp"

// The system's registry value type (REG_SZ, REG_BINARY, REG_DWORD ...).
typedef DWORD WRegistryDataType;

class VXM_API WRegistryKey : public WObject {
  W_CLASS_IDENTITY(WRegistryKey)
 public:
  WRegistryKey();
  virtual ~WRegistryKey();

  // Root keys are the system's predefined keys (HKEY_CURRENT_USER ...) given as numbers.
  WBool Create(WULong root, const WString& subkey);
  WBool Open(WULong root, const WString& subkey);
  // A failed close keeps the key, so that the destructor tries again.
  WBool Close(WBool flush);
  WBool Flush();

  // Deletes a subkey of this key; an empty or null name is refused.
  WBool Delete(const WString& subkey);
  WBool EnumerateSubkey(int index, WString& name);

  WBool SetValue(const WString& name, WRegistryDataType type, const WBuffer& data);
  // The reads set the library error "The registry query was unsuccessful." on failure.
  WULong GetValueSize(const WString& name, WRegistryDataType type);
  WBool HasValue(const WString& name, WRegistryDataType type);
  WBuffer GetValue(const WString& name, WRegistryDataType type);

  WBool SetStringValue(const WString& name, const WString& value);
  WBool HasStringValue(const WString& name);
  WString GetStringValue(const WString& name);
  WBool DeleteValue(const WString& name);
  WBool EnumerateValue(int index, WString& name, WString& value);

  // Hive files. The backup (Save) or restore (Restore, Load, Unload) privilege of the process
  // is enabled for the call.
  WBool Save(const WString& file);
  WBool Restore(const WString& file, WBool volatileHive);
  WBool Load(const WString& subkey, const WString& file);
  WBool Unload(const WString& subkey);

 private:
  WRegistryKey(const WRegistryKey&) = delete;
  WRegistryKey& operator=(const WRegistryKey&) = delete;

  HKEY key;
};
