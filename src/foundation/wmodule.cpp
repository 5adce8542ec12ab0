/*
 * Holds a module handle for loading a library, finding its procedures and asking its file name.
 * Copies share the bare handle without a new load, and the destructor does not release it, so each
 * load by file name needs one Unload, made through just one of the copies.
 */
#include <vexmol/wmodule.hpp>
#include <vexmol/wstring.hpp>
#include <vexmol/wtrace.hpp>

W_CLASS_IMPLEMENT(WModule, WObject)

namespace {
// The handle of the executable's module object.
inline WModuleHandle ExecutableHandle() { return ::GetModuleHandleA(nullptr); }
}  // namespace

WModule::WModule() : _handle(nullptr) {}

WModule::WModule(const WModule& other) : WObject(other), _handle(nullptr) { Load(other); }

WModule& WModule::operator=(const WModule& other) {
  Load(other);
  return *this;
}

WModule::~WModule() {}

WBool WModule::Load(const char* fileName) {
  W_TRACE_SCOPE("WBool WModule::Load(const char*)");
  // A null name selects the executable itself, a handle that Unload recognises and does not free.
  _handle = fileName ? ::LoadLibraryA(fileName) : ExecutableHandle();
  return _handle != nullptr;
}

WBool WModule::Load(const WModuleHandle handle) {
  _handle = handle;
  return true;
}

WBool WModule::Load(const WModule& other) {
  if (&other != this) _handle = other._handle;
  return true;
}

WBool WModule::Unload() {
  W_TRACE_SCOPE("WBool WModule::Unload()");
  WModuleHandle handle = _handle;
  // Cleared before the release, so the object is empty even when FreeLibrary fails.
  _handle = nullptr;
  if (!handle || handle == ExecutableHandle()) return true;
  return ::FreeLibrary(handle) != FALSE;
}

void* WModule::FindProcedure(const char* name) const {
  W_TRACE_SCOPE("void* WModule::FindProcedure(const char*) const");
  if (!_handle || !name) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(_handle, name));
}

WString WModule::GetName() const {
  W_TRACE_SCOPE("WString WModule::GetName() const");
  if (!_handle) return WString();
  char buffer[MAX_PATH + 1] = "";
  DWORD length = ::GetModuleFileNameA(_handle, buffer, MAX_PATH);
  if (length > MAX_PATH) length = 0;
  // The buffer has one byte more than the system is told, so index MAX_PATH is still inside it. A
  // failed query has length 0 and gives an empty name.
  buffer[length] = '\0';
  return WString(buffer);
}
