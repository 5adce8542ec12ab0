#pragma once
#include <vexmol/wmemory.hpp>

// The two heaps the library ships.
WMemoryHeap* VxDefaultHeap();
WMemoryHeap* VxDebuggingHeap();
