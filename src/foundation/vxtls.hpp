// Thread-local slots read straight from the thread's environment block, as TlsGetValue reads them,
// but without the system call and without resetting the last-error value.
#pragma once
#include <vexmol/wtrace.hpp>

// Offsets in the 32-bit thread environment block: the first 64 slots, then the pointer to the
// expansion slots (made by the system when a thread first stores in one of them).
constexpr DWORD kVxTebTlsSlots = 0xE10;
constexpr DWORD kVxTebTlsExpansion = 0xF94;
constexpr DWORD kVxTlsInlineSlots = 64;
constexpr DWORD kVxTlsExpansionSlots = 1024;

inline void* VxTlsRead(DWORD slot) {
  if (slot < kVxTlsInlineSlots)
    return reinterpret_cast<void*>(vxdetail::TebRead(kVxTebTlsSlots + slot * sizeof(void*)));
  slot -= kVxTlsInlineSlots;
  if (slot >= kVxTlsExpansionSlots) return nullptr;
  void** expansion = reinterpret_cast<void**>(vxdetail::TebRead(kVxTebTlsExpansion));
  return expansion ? expansion[slot] : nullptr;
}
