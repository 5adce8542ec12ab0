// The printer set-up blocks a print or page-setup dialog lends to the system.
#pragma once
#include <vexmol/wglobmem.hpp>
#include <vexmol/wprinter.hpp>

// The end of a printer dialog's Prompt: after a failure or a cancel, the library's error value is
// the dialog's extended error (0 after a cancel). Answers ok.
WBool VxEndPrinterDialog(WBool ok);

struct VxPrinterDataAccess : WPrinterData {
  // The member pointers read any WPrinterData's blocks.
  static HGLOBAL Mode(const WPrinterData& data) {
    WGlobalMemory* block = data.*(&VxPrinterDataAccess::deviceMode);
    return block ? static_cast<HGLOBAL>(block->handle) : nullptr;
  }
  static HGLOBAL Names(const WPrinterData& data) {
    WGlobalMemory* block = data.*(&VxPrinterDataAccess::deviceNames);
    return block ? static_cast<HGLOBAL>(block->handle) : nullptr;
  }
};
