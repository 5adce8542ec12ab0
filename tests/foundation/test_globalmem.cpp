/*
 * Checks WGlobalMemory, a reference-counted object around a global memory handle. It is made
 * either by allocating a size or by adopting an existing handle, with a flag that says whether the
 * object frees the block. Lock and Unlock keep the object's own count and pointer, which the tests
 * compare with the lock count the system holds for the handle. Dropping the last reference gives
 * back the object's locks and, if it owns the block, frees it. MakeCopy produces an independent,
 * owned and unlocked block of the same kind.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <vexmol/wglobmem.hpp>

#include "vxtest.hpp"

namespace {

// GlobalFlags packs the lock count together with other flags, so the mask is needed. This is the
// system's count, which also includes locks taken outside the object.
UINT LockCountOf(HGLOBAL h) { return GlobalFlags(h) & GMEM_LOCKCOUNT; }

}  // namespace

TEST(GlobalMemory, AllocatedBlockIsOwnedAndCounted) {
  WGlobalMemory* block = WGlobalMemory::Allocate(64, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block->GetClassNameA(), "WGlobalMemory");
  EXPECT_TRUE(block->IsDerivedFrom(WReferenceObject::ClassID()));
  EXPECT_EQ(block->GetReferenceCount(), 1);
  EXPECT_TRUE(block->owned);
  EXPECT_EQ(block->lockCount, 0);
  EXPECT_EQ(block->pointer, nullptr);
  // The system may round an allocation up, so the size is a lower bound.
  EXPECT_GE(block->GetSize(), 64u);
  EXPECT_EQ(block->Unreference(), 0);  // deletes it
}

// The literal 0 is a size here, though it could also name a null handle.
TEST(GlobalMemory, LiteralZeroSizeAllocatesAnEmptyMovableBlock) {
  WGlobalMemory block(0, GMEM_MOVEABLE);
  ASSERT_NE(block.handle, nullptr);
  EXPECT_TRUE(block.owned);
  EXPECT_EQ(block.GetReferenceCount(), 1);
  EXPECT_EQ(block.GetSize(), 0u);
  WGlobalMemory* made = WGlobalMemory::Allocate(0, GMEM_MOVEABLE);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->owned);
  EXPECT_EQ(made->Unreference(), 0);
  // A size_t variable is not a null pointer constant, so this call can only mean the size.
  size_t bytes = 16;
  WGlobalMemory sized(bytes, GMEM_FIXED);
  EXPECT_GE(sized.GetSize(), 16u);
}

TEST(GlobalMemory, LocksAreCountedAndPointerClearedAtTheLast) {
  WGlobalMemory block(32, GMEM_MOVEABLE);
  ASSERT_NE(block.handle, nullptr);
  // The answer 0 must come without a call to GlobalUnlock, so that the object cannot release a
  // lock it did not take.
  EXPECT_EQ(block.Unlock(), 0);  // no lock held: nothing is called
  EXPECT_EQ(LockCountOf(block.handle), 0u);

  EXPECT_EQ(block.Lock(), 1);
  EXPECT_EQ(block.Lock(), 2);
  EXPECT_EQ(LockCountOf(block.handle), 2u);
  ASSERT_NE(block.pointer, nullptr);
  // Kept to show that an inner Unlock leaves the pointer in place while another lock is still
  // held.
  void* address = block.pointer;

  EXPECT_EQ(block.Unlock(), 1);
  EXPECT_EQ(block.lockCount, 1);
  EXPECT_EQ(block.pointer, address);
  EXPECT_EQ(block.Unlock(), 0);
  EXPECT_EQ(block.lockCount, 0);
  EXPECT_EQ(block.pointer, nullptr);
  EXPECT_EQ(LockCountOf(block.handle), 0u);
}

TEST(GlobalMemory, AdoptedBlockKeepsForeignLocksAndSurvivesWhenNotOwned) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(GlobalLock(h), nullptr);  // a lock that belongs to the caller, not the object
  {
    // Passing false leaves ownership with the test, which has to free h itself at the end.
    WGlobalMemory* block = WGlobalMemory::Allocate(h, false);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetReferenceCount(), 1);
    EXPECT_EQ(block->Lock(), 1);
    EXPECT_EQ(block->Lock(), 2);
    // One lock from the test plus two from the object. The object's own count started at 1 because
    // it does not include locks taken before.
    EXPECT_EQ(LockCountOf(h), 3u);
    block->Unreference();  // unlocks its own two locks, does not free
  }
  EXPECT_EQ(LockCountOf(h), 1u);
  EXPECT_GE(GlobalSize(h), 16u);
  // The test gives back its own lock before freeing. GlobalFree returns null on success.
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, OwnedBlockIsUnlockedAndFreedAtTheEnd) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(h, nullptr);
  WGlobalMemory* block = WGlobalMemory::Allocate(h, true);
  ASSERT_NE(block, nullptr);
  // Both locks are still held when the reference is dropped, so the object has to release them
  // itself.
  block->Lock();
  block->Lock();
  block->Unreference();
  // The handle is gone: Wine answers GMEM_INVALID_HANDLE for a freed movable handle.
  EXPECT_EQ(GlobalFlags(h), static_cast<UINT>(GMEM_INVALID_HANDLE));
}

TEST(GlobalMemory, NoBlockMeansNoObject) {
  EXPECT_EQ(WGlobalMemory::Allocate(nullptr, true), nullptr);
  WGlobalMemory empty(static_cast<WMemoryHandle>(nullptr), true);
  // An object without a block has a reference count of 0, and its calls answer 0 or null. Allocate
  // turns that state into a null pointer, as the first check shows.
  EXPECT_EQ(empty.GetReferenceCount(), 0);
  EXPECT_EQ(empty.GetSize(), 0u);
  EXPECT_EQ(empty.Lock(), 0);
  EXPECT_EQ(empty.lockCount, 0);
  EXPECT_EQ(empty.MakeCopy(), nullptr);
  // A request the system refuses gives no object either.
  EXPECT_EQ(WGlobalMemory::Allocate(0x7FFFFFF0ul, GMEM_FIXED), nullptr);
}

TEST(GlobalMemory, CopyKeepsBytesSizeAndAllocationKind) {
  struct Case {
    UINT flags;
    bool moveable;
  } cases[] = {
      {GMEM_MOVEABLE, true}, {GMEM_FIXED, false}, {GMEM_MOVEABLE | GMEM_DISCARDABLE, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    WGlobalMemory* block = WGlobalMemory::Allocate(100, c.flags);
    ASSERT_NE(block, nullptr);
    ASSERT_GT(block->Lock(), 0);
    // Multiplying by 7 gives 100 different byte values, since 7 is odd and the range is below 256;
    // i = 37 gives 259, stored as 3. A shifted or partly filled copy would therefore show.
    for (int i = 0; i < 100; ++i)
      static_cast<unsigned char*>(block->pointer)[i] = static_cast<unsigned char>(i * 7);
    block->Lock();  // a lock held while copying does not leak into the copy
    WGlobalMemory* copy = block->MakeCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->handle, block->handle);
    EXPECT_TRUE(copy->owned);
    EXPECT_EQ(copy->GetReferenceCount(), 1);
    EXPECT_EQ(copy->GetSize(), block->GetSize());
    EXPECT_EQ(LockCountOf(copy->handle), 0u);
    // The system keeps no lock count for a fixed block, so two Lock calls show as 2 for movable
    // memory and as 0 for fixed.
    EXPECT_EQ(LockCountOf(block->handle), c.moveable ? 2u : 0u);
    EXPECT_EQ(GlobalFlags(copy->handle) & GMEM_DISCARDABLE,
              GlobalFlags(block->handle) & GMEM_DISCARDABLE);
    ASSERT_GT(copy->Lock(), 0);
    // A fixed block is its own address; a movable one is not.
    EXPECT_EQ(copy->pointer != static_cast<void*>(copy->handle), c.moveable);
    // Compares the 100 bytes written above; the real size may be larger, and the extra bytes were
    // not set.
    EXPECT_EQ(memcmp(copy->pointer, block->pointer, 100), 0);
    // Both objects still hold locks here, which their release has to undo.
    copy->Unreference();
    block->Unreference();
  }
}

// Printer settings are commonly passed around as a movable handle, so the copy must stay movable
// and not turn into a fixed block.
TEST(GlobalMemory, CopiedDeviceModeStaysMovable) {
  WGlobalMemory* devmode = WGlobalMemory::Allocate(sizeof(DEVMODEA), GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(devmode, nullptr);
  ASSERT_GT(devmode->Lock(), 0);
  DEVMODEA* dm = static_cast<DEVMODEA*>(devmode->pointer);
  // The name needs 13 bytes with its terminator and fits the 32-byte field. GMEM_ZEROINIT has
  // already cleared the remaining fields.
  strcpy(reinterpret_cast<char*>(dm->dmDeviceName), "Test printer");
  dm->dmSize = sizeof(DEVMODEA);
  dm->dmFields = DM_ORIENTATION;
  dm->dmOrientation = DMORIENT_LANDSCAPE;
  devmode->Unlock();

  WGlobalMemory* copy = devmode->MakeCopy();
  ASSERT_NE(copy, nullptr);
  ASSERT_GT(copy->Lock(), 0);
  // For a fixed block the handle and the address would be the same value.
  EXPECT_NE(copy->pointer, static_cast<void*>(copy->handle));
  // GlobalReAlloc without GMEM_MOVEABLE can move only a movable block.
  EXPECT_EQ(GlobalHandle(copy->pointer), copy->handle);
  const DEVMODEA* cm = static_cast<const DEVMODEA*>(copy->pointer);
  EXPECT_STREQ(reinterpret_cast<const char*>(cm->dmDeviceName), "Test printer");
  EXPECT_EQ(cm->dmOrientation, DMORIENT_LANDSCAPE);
  copy->Unreference();
  devmode->Unreference();
}
