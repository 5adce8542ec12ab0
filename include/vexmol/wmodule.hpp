// Modules: the handle of a loaded executable or library, where resources are looked up.
#pragma once
#include "wobject.hpp"
#include "wresid.hpp"

class WString;

class VXM_API WModule : public WObject {
  W_CLASS_IDENTITY(WModule)
 public:
  WModule();
  WModule(const WModule& other);
  WModule& operator=(const WModule& other);
  // Leaves the module loaded; only Unload frees a library.
  virtual ~WModule();

  // LoadLibraryA; a null name takes the executable's module.
  WBool Load(const char* fileName);
  WBool Load(const WModuleHandle handle);
  WBool Load(decltype(nullptr)) { return Load(static_cast<const char*>(nullptr)); }
  // Shares the other's handle without loading again.
  WBool Load(const WModule& other);
  // Frees a library (never the executable's module) and forgets the handle.
  WBool Unload();

  WString GetName() const;
  void* FindProcedure(const char* name) const;
  WModuleHandle GetHandle() const { return _handle; }

 private:
  WModuleHandle _handle;
};
