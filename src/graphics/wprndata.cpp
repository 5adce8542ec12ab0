// Printer set-up data: shared DEVMODE and DEVNAMES blocks.
#include <string.h>

#include <vexmol/wmemory.hpp>
#include <vexmol/wprinter.hpp>
#include <vexmol/wtrace.hpp>

W_CLASS_IMPLEMENT(WPrinterData, WObject)

namespace {

void Release(WGlobalMemory*& block) {
  if (block) block->Unreference();
  block = nullptr;
}

// One block of Create(handles): kept, replaced or released by the new handle.
void Replace(WGlobalMemory*& block, WMemoryHandle handle, WBool autoDestroy) {
  if (block && block->handle == handle) return;
  Release(block);
  if (handle) block = WGlobalMemory::Allocate(handle, autoDestroy);
}

}  // namespace

WPrinterData::WPrinterData() : deviceMode(nullptr), deviceNames(nullptr) {}

WPrinterData::WPrinterData(WMemoryHandle mode, WMemoryHandle names, bool autoDestroy)
    : deviceMode(nullptr), deviceNames(nullptr) {
  Create(mode, names, autoDestroy);
}

WPrinterData::WPrinterData(WGlobalMemory* mode, WGlobalMemory* names)
    : deviceMode(mode), deviceNames(names) {}

WPrinterData::WPrinterData(const WPrinterData& other, bool copy)
    : WObject(other), deviceMode(nullptr), deviceNames(nullptr) {
  Create(other, copy);
}

WPrinterData::~WPrinterData() { Clear(); }

WPrinterData& WPrinterData::operator=(const WPrinterData& other) {
  Create(other, false);
  return *this;
}

void WPrinterData::Clear() {
  W_TRACE_SCOPE("void WPrinterData::Clear()");
  Release(deviceMode);
  Release(deviceNames);
}

WBool WPrinterData::Create(WMemoryHandle mode, WMemoryHandle names, WBool autoDestroy) {
  W_TRACE_SCOPE("WBool WPrinterData::Create(WMemoryHandle, WMemoryHandle, WBool)");
  Replace(deviceMode, mode, autoDestroy);
  Replace(deviceNames, names, autoDestroy);
  return deviceMode && deviceNames;
}

WBool WPrinterData::Create(WGlobalMemory* mode, WGlobalMemory* names) {
  W_TRACE_SCOPE("WBool WPrinterData::Create(WGlobalMemory*, WGlobalMemory*)");
  Clear();
  deviceMode = mode;
  deviceNames = names;
  return deviceMode && deviceNames;
}

WBool WPrinterData::Create(const WPrinterData& other, WBool copy) {
  W_TRACE_SCOPE("WBool WPrinterData::Create(const WPrinterData&, WBool)");
  if (&other != this) {
    WGlobalMemory* mode = other.deviceMode;
    WGlobalMemory* names = other.deviceNames;
    // Counted before the old blocks go, which may be the same ones.
    if (copy) {
      mode = mode ? mode->MakeCopy() : nullptr;
      names = names ? names->MakeCopy() : nullptr;
    } else {
      if (mode) mode->Reference();
      if (names) names->Reference();
    }
    Clear();
    deviceMode = mode;
    deviceNames = names;
  }
  return deviceMode && deviceNames;
}

// The zero-terminated text at one of the record's three offsets; an offset outside the
// block gives a null string, and a text is never read past the block's end.
WString WPrinterData::NameAt(int field) const {
  W_TRACE_SCOPE("WString WPrinterData::NameAt(int) const");
  WString result;
  if (!deviceNames) return result;
  deviceNames->Lock();
  const char* base = static_cast<const char*>(deviceNames->pointer);
  WULong size = deviceNames->GetSize();
  if (base && size >= sizeof(DEVNAMES)) {
    const WORD* offsets = reinterpret_cast<const WORD*>(base);
    WULong offset = offsets[field];
    if (offset < size) {
      const char* text = base + offset;
      if (memchr(text, 0, size - offset)) {
        result.CreateAnsi(text, static_cast<WULong>(-1));
      } else {
        // No terminator inside the block: the text runs to its end.
        WULong length = size - offset;
        char* copy = static_cast<char*>(WMemory::Allocate(length + 1, true));
        memcpy(copy, text, length);
        copy[length] = 0;
        result.CreateAnsi(copy, static_cast<WULong>(-1));
        WMemory::Deallocate(copy, true);
      }
    }
  }
  deviceNames->Unlock();
  return result;
}

WString WPrinterData::GetDriverName() const { return NameAt(0); }
WString WPrinterData::GetDeviceName() const { return NameAt(1); }
WString WPrinterData::GetOutputName() const { return NameAt(2); }
