#include <gtest/gtest.h>
#include <vexmol/wmemory.hpp>
#include <vexmol/wobject.hpp>

#include <cstdlib>
#include <cstring>

#include "test_dialog_support.hpp"
#include "vxtest.hpp"

namespace {

// A client heap that counts what reaches it.
struct CountingHeap {
  static LONG allocations, frees, reallocations, creations;
  static void* Allocate(HANDLE, WULong size) {
    InterlockedIncrement(&allocations);
    return std::malloc(size);
  }
  static WBool Free(HANDLE, void* block) {
    InterlockedIncrement(&frees);
    std::free(block);
    return true;
  }
  static void* Reallocate(HANDLE, void* block, WULong size) {
    InterlockedIncrement(&reallocations);
    return std::realloc(block, size);
  }
  static HANDLE Create(WULong, WULong) {
    InterlockedIncrement(&creations);
    return reinterpret_cast<HANDLE>(0x1234);
  }
};
LONG CountingHeap::allocations, CountingHeap::frees, CountingHeap::reallocations,
    CountingHeap::creations;

WMemoryHeap MakeCountingHeap() {
  WMemoryHeap h = {};
  h.name = "counting";
  h.allocate = CountingHeap::Allocate;
  h.free = CountingHeap::Free;
  h.reallocate = CountingHeap::Reallocate;
  h.create = CountingHeap::Create;
  return h;
}

WMemoryHeap* HeaderOf(void* p) { return *reinterpret_cast<WMemoryHeap**>(static_cast<char*>(p) - 4); }

}  // namespace

TEST(Memory, ZeroByteBlockIsUsableAndNamesNoHeap) {
  void* a = WMemory::Allocate(0, false);
  void* b = WMemory::Allocate(0, false);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  std::memset(a, 0x5A, 4);
  EXPECT_EQ(HeaderOf(a), nullptr);
  EXPECT_TRUE(WMemory::Deallocate(a, false));
  EXPECT_TRUE(WMemory::Deallocate(b, false));
  EXPECT_TRUE(WMemory::Deallocate(nullptr, false));
}

TEST(Memory, DefaultHeapBeforeAndAfterSetHeap) {
  WMemoryHeap* before = WMemory::GetHeap();
  ASSERT_NE(before, nullptr);
  EXPECT_STREQ(before->name, "Default heap");
  EXPECT_EQ(before->initialSize, 0xA000u);
  EXPECT_TRUE(WMemory::SetHeap(nullptr));
  EXPECT_EQ(WMemory::GetHeap(), before);
}

TEST(Memory, BlockGoesBackToItsOwnHeapFromAnyThread) {
  WMemoryHeap heap = MakeCountingHeap();
  ASSERT_TRUE(WMemory::SetHeap(&heap));
  void* p = WMemory::Allocate(100, false);
  EXPECT_EQ(CountingHeap::creations, 1);
  EXPECT_EQ(CountingHeap::allocations, 1);
  EXPECT_EQ(heap.handle, reinterpret_cast<HANDLE>(0x1234));
  EXPECT_EQ(HeaderOf(p), &heap);
  ASSERT_TRUE(WMemory::SetHeap(nullptr));

  // Reallocation keeps the heap; the block is freed on another thread after the switch back.
  p = WMemory::Reallocate(p, 5000, false);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(CountingHeap::reallocations, 1);
  EXPECT_EQ(HeaderOf(p), &heap);
  EXPECT_EQ(vxtest::RunThread([p] { return WMemory::Deallocate(p, false) ? 0ul : 1ul; }), 0u);
  EXPECT_EQ(CountingHeap::frees, 1);

  // After the switch back new blocks come from the default heap again.
  void* q = WMemory::Allocate(8, false);
  EXPECT_EQ(CountingHeap::allocations, 1);
  WMemory::Deallocate(q, false);
}

TEST(Memory, ArrayHeapAloneDoesNotRouteAllocations) {
  WMemoryHeap heap = MakeCountingHeap();
  ASSERT_TRUE(WMemory::SetArrayHeap(&heap));
  EXPECT_EQ(WMemory::GetArrayHeap(), &heap);
  void* p = WMemory::Allocate(16, true);
  EXPECT_EQ(CountingHeap::allocations, 0);
  EXPECT_EQ(HeaderOf(p), nullptr);
  WMemory::Deallocate(p, true);
  // Once any thread set a plain heap, array blocks use the array heap.
  ASSERT_TRUE(WMemory::SetHeap(nullptr));
  p = WMemory::Allocate(16, true);
  EXPECT_EQ(CountingHeap::allocations, 1);
  EXPECT_EQ(HeaderOf(p), &heap);
  WMemory::Deallocate(p, true);
  EXPECT_EQ(CountingHeap::frees, 1);
  WMemory::SetArrayHeap(nullptr);
}

TEST(Memory, PartialClientHeapNeverMixesAllocators) {
  // A heap that can hand out blocks but not take them back is not used for blocks at all.
  WMemoryHeap heap = {};
  heap.name = "allocate only";
  heap.allocate = CountingHeap::Allocate;
  ASSERT_TRUE(WMemory::SetHeap(&heap));
  void* p = WMemory::Allocate(32, false);
  EXPECT_EQ(HeaderOf(p), nullptr);
  EXPECT_TRUE(WMemory::Deallocate(p, false));
  EXPECT_EQ(CountingHeap::allocations, 0);
  WMemory::SetHeap(nullptr);
}

TEST(Memory, ReallocateNullAllocatesAndHugeRequestsFailCleanly) {
  void* p = WMemory::Reallocate(nullptr, 10, false);
  ASSERT_NE(p, nullptr);
  std::memset(p, 1, 10);
  // A size whose header would wrap round is refused; the old block stays valid.
  EXPECT_EQ(WMemory::Reallocate(p, 0xFFFFFFFEUL, false), nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(p)[9], 1);
  WMemory::Deallocate(p, false);
  EXPECT_EQ(WMemory::GetCurrentMemoryUsage(), 0u);
  EXPECT_TRUE(WMemory::LogNextDelete("f", "g", 1));
}

// Children: an allocation that cannot be served shows the stop dialog and ends the process.
namespace {
void* NeverAllocate(HANDLE, WULong) { return nullptr; }
WBool NeverFree(HANDLE, void*) { return true; }

DWORD WINAPI PressMemoryDialogOK(LPVOID) {
  for (int i = 0; i < 400; ++i) {
    // This process's own box: children of other tests may show theirs at the same time.
    HWND box = dlgtest::FindDialog("Unrecoverable Error");
    if (box && FindWindowExA(box, nullptr, "Static", "OUT OF MEMORY")) {
      // Leave a mark for the parent: the dialog really was shown.
      char marker[MAX_PATH] = {};
      if (GetEnvironmentVariableA("VX_MARKER", marker, MAX_PATH))
        CloseHandle(CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
      PostMessageA(box, WM_COMMAND, 1, 0);
      return 0;
    }
    Sleep(50);
  }
  return 1;
}

int OutOfMemoryChild(WULong size, bool clientHeap) {
  vxtest::ExpectDialogs expect;
  CloseHandle(CreateThread(nullptr, 0, PressMemoryDialogOK, nullptr, 0, nullptr));
  static WMemoryHeap heap = {};
  heap.name = "never";
  heap.allocate = NeverAllocate;
  heap.free = NeverFree;
  if (clientHeap) WMemory::SetHeap(&heap);
  WMemory::Allocate(size, false);
  return 5;  // not reached
}
}  // namespace

VXTEST_CHILD(oom_client_heap) { return OutOfMemoryChild(64, true); }
VXTEST_CHILD(oom_wrapping_size) { return OutOfMemoryChild(0xFFFFFFFEUL, false); }

class MemoryStop : public ::testing::TestWithParam<const char*> {};

TEST_P(MemoryStop, ShowsDialogAndExitsWithOutOfMemoryCode) {
  vxtest::TempFolder folder;
  std::string marker = folder.File("shown");
  SetEnvironmentVariableA("VX_MARKER", marker.c_str());
  EXPECT_EQ(vxtest::RunChild(GetParam()), 0xC0000017u);
  EXPECT_NE(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES)
      << "the out-of-memory dialog was not shown";
}

INSTANTIATE_TEST_SUITE_P(Children, MemoryStop,
                         ::testing::Values("oom_client_heap", "oom_wrapping_size"));
