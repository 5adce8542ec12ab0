// A counted owner of one block of the system's global memory.
#pragma once
#include <type_traits>

#include "wrefobj.hpp"

class VXM_API WGlobalMemory : public WReferenceObject {
  W_CLASS_IDENTITY(WGlobalMemory)
 public:
  // GlobalAlloc(flags, bytes); owned. Count 1 when the block was allocated, else 0.
  WGlobalMemory(WULong bytes, WULong flags);
  // Adopts the handle; count 1 for a non-null handle. Freed at the end only when owned.
  WGlobalMemory(const WMemoryHandle handle, WBool owned);
  // Any integer size, the literal 0 included (0 would also name a null handle).
  template <typename Size, typename = typename std::enable_if<std::is_integral<Size>::value>::type>
  WGlobalMemory(Size bytes, WULong flags) : WGlobalMemory(static_cast<WULong>(bytes), flags) {}
  virtual ~WGlobalMemory();

  // A new object by the matching constructor; null when there is no block.
  static WGlobalMemory* Allocate(WULong bytes, WULong flags);
  static WGlobalMemory* Allocate(WMemoryHandle handle, WBool owned);
  template <typename Size, typename = typename std::enable_if<std::is_integral<Size>::value>::type>
  static WGlobalMemory* Allocate(Size bytes, WULong flags) {
    return Allocate(static_cast<WULong>(bytes), flags);
  }

  // The lock count after locking when the block is addressable, else 0.
  WLong Lock();
  // Releases one of this object's locks; the remaining count while addressable, else 0.
  WLong Unlock();
  // An owned copy with the same size, allocation flags and bytes (count 1); null on failure.
  WGlobalMemory* MakeCopy();
  WULong GetSize() const;

  // Read directly by the printer set-up data and the printer canvas.
  WMemoryHandle handle;
  WLong lockCount;
  WBool owned;
  void* pointer;

 private:
  WGlobalMemory(const WGlobalMemory&) = delete;
  WGlobalMemory& operator=(const WGlobalMemory&) = delete;
};
