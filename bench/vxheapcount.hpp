// A library heap that counts the allocations made through it, for the benchmarks that check a
// path allocates nothing: install it with WMemory::SetHeap and SetArrayHeap.
#pragma once
#include <windows.h>

#include <vexmol/wmemory.hpp>

namespace vxbench {

struct CountingHeap {
  static inline LONG allocations = 0;
  static void* Allocate(HANDLE, WULong size) {
    ++allocations;
    return ::HeapAlloc(::GetProcessHeap(), 0, size);
  }
  static WBool Free(HANDLE, void* block) { return ::HeapFree(::GetProcessHeap(), 0, block); }
  static void* Reallocate(HANDLE, void* block, WULong size) {
    ++allocations;
    return ::HeapReAlloc(::GetProcessHeap(), 0, block, size);
  }
};
inline WMemoryHeap g_countingHeap = {nullptr,
                                     nullptr,
                                     "Counting heap",
                                     nullptr,
                                     0,
                                     0,
                                     CountingHeap::Allocate,
                                     CountingHeap::Free,
                                     CountingHeap::Reallocate,
                                     nullptr,
                                     nullptr,
                                     nullptr};

}  // namespace vxbench
