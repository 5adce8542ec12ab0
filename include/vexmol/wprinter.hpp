// Printer set-up data: the device-mode (DEVMODE) and device-names (DEVNAMES) blocks that the
// print dialogs hand over, kept as shared global memory blocks.
#pragma once
#include "wglobmem.hpp"
#include "wstring.hpp"

class VXM_API WPrinterData : public WObject {
  W_CLASS_IDENTITY(WPrinterData)
 public:
  WPrinterData();
  WPrinterData(WMemoryHandle deviceMode, WMemoryHandle deviceNames, bool autoDestroy);
  // Takes over the caller's counts of both blocks.
  WPrinterData(WGlobalMemory* deviceMode, WGlobalMemory* deviceNames);
  WPrinterData(const WPrinterData& other, bool copy = false);
  virtual ~WPrinterData();
  WPrinterData& operator=(const WPrinterData& other);

  void Clear();
  // Each answers whether both blocks are present afterwards.
  WBool Create(WMemoryHandle deviceMode, WMemoryHandle deviceNames, WBool autoDestroy);
  WBool Create(WGlobalMemory* deviceMode, WGlobalMemory* deviceNames);
  // With copy, independent copies of the blocks; without, the blocks are shared.
  WBool Create(const WPrinterData& other, WBool copy);

  // The strings of the device-names block; null strings without one.
  WString GetDeviceName() const;
  WString GetDriverName() const;
  WString GetOutputName() const;

 protected:
  friend class WPrinterCanvas;
  WGlobalMemory* deviceMode;
  WGlobalMemory* deviceNames;

 private:
  WString NameAt(int field) const;
};
