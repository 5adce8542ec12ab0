// The library allocator: every block carries a one-word header naming its heap.
#pragma once
#include "wdefs.hpp"

// Routes allocation through static calls on WMemory to a heap described by a record of callbacks,
// so a different system heap can be used by supplying its functions. Allocation may name a heap,
// while release and reallocation take just the block pointer and the array flag. One heap can be
// set for single objects and another for arrays.
struct WMemoryHeap;
typedef void* (*WMemoryAllocateProc)(HANDLE handle, WULong size);
typedef WBool (*WMemoryFreeProc)(HANDLE handle, void* block);
typedef void* (*WMemoryReallocateProc)(HANDLE handle, void* block, WULong size);
typedef WBool (*WMemoryValidateProc)(HANDLE handle, void* block);
typedef HANDLE (*WMemoryCreateProc)(WULong initialSize, WULong maximumSize);
typedef WBool (*WMemoryDestroyProc)(HANDLE handle);

// The callbacks that work on blocks take a HANDLE first, the type create returns and the handle
// field holds. The prev and next pointers let records be chained in both directions.
struct WMemoryHeap {
  WMemoryHeap* prev;
  WMemoryHeap* next;
  const char* name;
  HANDLE handle;
  WULong initialSize;
  WULong maximumSize;
  WMemoryAllocateProc allocate;
  WMemoryFreeProc free;
  WMemoryReallocateProc reallocate;
  WMemoryValidateProc validate;
  WMemoryCreateProc create;
  WMemoryDestroyProc destroy;
};

typedef void (*WMemoryDumpRoutine)(void*);

class VXM_API WMemory {
 public:
  WMemory();
  virtual ~WMemory();

  static void* Allocate(WULong size, WBool array, WMemoryHeap* heap = nullptr);
  static void* Allocate(WULong size, WBool array, const char* file, const char* function,
                        WULong line, WMemoryHeap* heap = nullptr);
  // No heap is passed because the header word in front of the block names it, so p must come from
  // this allocator.
  static WBool Deallocate(void* p, WBool array);
  static WBool Deallocate(void* p, WBool array, const char* file, const char* function,
                          WULong line);
  static void* Reallocate(void* p, WULong size, WBool array);
  static void* Reallocate(void* p, WULong size, WBool array, const char* file,
                          const char* function, WULong line);

  static WMemoryHeap* GetHeap();
  static WBool SetHeap(WMemoryHeap* heap);
  static WMemoryHeap* GetArrayHeap();
  static WBool SetArrayHeap(WMemoryHeap* heap);


  static WULong GetCurrentMemoryUsage();
  static WULong GetPeakMemoryUsage();
  static WBool Validate(void* p, WMemoryHeap* heap = nullptr);
  static WBool AttachDumpRoutine(void* p, WMemoryDumpRoutine routine);
  static WBool LogNextDelete(const char* file, const char* function, WULong line);

  // Shows the out-of-memory dialog and ends the process; never returns.
  [[noreturn]] static void OutOfMemory(WULong size);
};
