// The per-thread record of the application layer, reached only through WGetPerThreadData.
#pragma once
#include "wllist.hpp"

class WWindow;

class VXM_API VexmolPerThreadData {
 public:
  VexmolPerThreadData();
  ~VexmolPerThreadData();
  VexmolPerThreadData(const VexmolPerThreadData&) = delete;
  VexmolPerThreadData& operator=(const VexmolPerThreadData&) = delete;

  // Scratch buffer of at least size bytes (plus two spare zero bytes); null when refused.
  WByte* AllocReadBuffer(WULong size);

  void* userData;
  WWindow* windowBeingCreated;
  WUShort nextCommandID;
  WByte* scratchBuffer;
  WULong scratchSize;
  WUShort dispatchDepth;
  WBool deletionPending;
};

extern "C++" {
VXM_API VexmolPerThreadData* WGetPerThreadData();
VXM_API void WFreePerThreadData();
}
