// Internal definitions shared by the library's own sources; not installed.
#pragma once
#include <vexmol/wdefs.hpp>

// Static initialisation levels of the library's modules (lowest first).
#define VX_INIT_LEVEL(n) __attribute__((init_priority(1000 + (n))))

// The library's instance handle as recorded at attach; null before.
HINSTANCE VxLibraryInstance();

// Frees the calling thread's trace record when nothing uses it; for the end of a thread.
void VxFreeTraceThreadData();
