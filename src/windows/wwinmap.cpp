// The process's map from window handles to the objects the library attached to them.
// Reading the "VexmolWindowAttach" property costs a server round trip under some systems;
// every attach and detach of the library goes through here, so for windows of this process
// the map is authoritative and the property is read only for other processes' windows.
#include <vexmol/wmemory.hpp>

#include "app/vxapp.hpp"
#include "foundation/wmemory_internal.hpp"
#include "windows/wwinimpl.hpp"

namespace {

const char kAttachProperty[] = "VexmolWindowAttach";

struct Slot {
  HWND key;  // null: free
  VxWindowEntry entry;
};

SRWLOCK g_lock = SRWLOCK_INIT;
Slot* g_slots = nullptr;
WULong g_capacity = 0;  // a power of two, or 0
WULong g_count = 0;
bool g_closed = false;  // the library is unloading: the table is gone

inline WULong HashOf(HWND key, WULong capacity) {
  WULong v = static_cast<WULong>(reinterpret_cast<UINT_PTR>(key));
  return (v * 2654435761UL) & (capacity - 1);
}

inline VxRecentWindow& RecentSlot(HWND key) { return g_vxRecentWindows[VxRecentIndex(key)]; }

// Fills run under the shared lock and may meet: a fill that finds the slot taken by another
// leaves it (the slot is a cache). The sequence is odd while the pair is written.
void FillRecent(HWND key, WWindow* object) {
  VxRecentWindow& slot = RecentSlot(key);
  LONG sequence = __atomic_load_n(&slot.sequence, __ATOMIC_RELAXED);
  if ((sequence & 1) || !__atomic_compare_exchange_n(&slot.sequence, &sequence, sequence + 1, false,
                                                     __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
    return;
  __atomic_store_n(&slot.window, key, __ATOMIC_RELAXED);
  __atomic_store_n(&slot.object, object, __ATOMIC_RELAXED);
  __atomic_store_n(&slot.sequence, sequence + 2, __ATOMIC_RELEASE);
}

// Under the exclusive lock, so no fill runs: clearing the key alone hides the pair, and a
// later fill changes the sequence before it writes another.
void ForgetRecent(HWND key) {
  VxRecentWindow& slot = RecentSlot(key);
  if (__atomic_load_n(&slot.window, __ATOMIC_RELAXED) == key)
    __atomic_store_n(&slot.window, HWND(nullptr), __ATOMIC_RELEASE);
}

}  // namespace

alignas(64) VxRecentWindow g_vxRecentWindows[16];

namespace {

// Index of the key's slot, or of the free slot where it would go. Lock held.
WULong Probe(HWND key) {
  WULong mask = g_capacity - 1;
  WULong i = HashOf(key, g_capacity);
  while (g_slots[i].key && g_slots[i].key != key) i = (i + 1) & mask;
  return i;
}

// Removes the slot's entry and closes the gap (linear probing without tombstones). Lock held.
void EraseAt(WULong i) {
  WULong mask = g_capacity - 1;
  ForgetRecent(g_slots[i].key);
  g_slots[i].key = nullptr;
  --g_count;
  WULong j = i;
  for (;;) {
    j = (j + 1) & mask;
    if (!g_slots[j].key) return;
    WULong home = HashOf(g_slots[j].key, g_capacity);
    // The entry at j may move into the gap at i when its home does not lie in (i, j].
    bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (!between) {
      g_slots[i] = g_slots[j];
      g_slots[j].key = nullptr;
      i = j;
    }
  }
}

// Drops entries whose windows are gone without the library seeing WM_NCDESTROY (objects
// attached without the library's procedure). Lock held.
void PurgeDead() {
  WULong i = 0;
  while (i < g_capacity) {
    if (g_slots[i].key && !::IsWindow(g_slots[i].key)) {
      EraseAt(i);  // may pull a later entry into slot i: look at it again
      continue;
    }
    ++i;
  }
}

bool Rehash(WULong capacity) {
  Slot* fresh =
      static_cast<Slot*>(WMemory::Allocate(capacity * sizeof(Slot), true, VxDefaultHeap()));
  if (!fresh) return false;
  for (WULong i = 0; i < capacity; ++i) fresh[i].key = nullptr;
  Slot* old = g_slots;
  WULong oldCapacity = g_capacity;
  g_slots = fresh;
  g_capacity = capacity;
  for (WULong i = 0; i < oldCapacity; ++i) {
    if (old[i].key) g_slots[Probe(old[i].key)] = old[i];
  }
  if (old) WMemory::Deallocate(old, true);
  return true;
}

// Room for one more entry at a load of at most one half. Lock held.
bool Reserve() {
  if (g_capacity && (g_count + 1) * 2 <= g_capacity) return true;
  if (g_capacity) {
    PurgeDead();
    if ((g_count + 1) * 2 <= g_capacity) return true;
  }
  return Rehash(g_capacity ? g_capacity * 2 : 64);
}

// Frees the table when the library unloads; later lookups find nothing in it.
struct WindowMapShutdown {
  ~WindowMapShutdown() {
    ::AcquireSRWLockExclusive(&g_lock);
    if (g_slots) WMemory::Deallocate(g_slots, true);
    g_slots = nullptr;
    g_capacity = g_count = 0;
    g_closed = true;
    for (VxRecentWindow& slot : g_vxRecentWindows)
      __atomic_store_n(&slot.window, HWND(nullptr), __ATOMIC_RELEASE);
    ::ReleaseSRWLockExclusive(&g_lock);
  }
};
WindowMapShutdown g_windowMapShutdown VX_INIT_LEVEL(64);

}  // namespace

void VxWindowMapSet(HWND window, WWindow* object) {
  if (!window) return;
  VxWindowEntry entry;
  entry.object = object;
  entry.processId = 0;
  entry.threadId = ::GetWindowThreadProcessId(window, &entry.processId);
  ::AcquireSRWLockExclusive(&g_lock);
  if (!g_closed && Reserve()) {
    WULong i = Probe(window);
    if (!g_slots[i].key) {
      g_slots[i].key = window;
      ++g_count;
    }
    g_slots[i].entry = entry;
  }
  ForgetRecent(window);
  ::ReleaseSRWLockExclusive(&g_lock);
}

void VxWindowMapRemove(HWND window) {
  if (!window) return;
  ::AcquireSRWLockExclusive(&g_lock);
  if (g_capacity) {
    WULong i = Probe(window);
    if (g_slots[i].key) EraseAt(i);
  }
  ::ReleaseSRWLockExclusive(&g_lock);
}

bool VxWindowMapFind(HWND window, VxWindowEntry* entry) {
  if (!window) return false;
  bool found = false;
  ::AcquireSRWLockShared(&g_lock);
  if (g_capacity) {
    WULong i = Probe(window);
    if (g_slots[i].key) {
      found = true;
      if (entry) *entry = g_slots[i].entry;
    }
  }
  ::ReleaseSRWLockShared(&g_lock);
  return found;
}

void VxWindowAttachProperty(HWND window, WWindow* object) {
  if (!window) return;
  ::SetPropA(window, kAttachProperty, reinterpret_cast<HANDLE>(object));
  VxWindowMapSet(window, object);
}

void VxWindowRemoveProperty(HWND window) {
  if (!window) return;
  ::RemovePropA(window, kAttachProperty);
  VxWindowMapRemove(window);
}

namespace {
// The lookup past the recent slots: the map, or the property of another process's window.
__attribute__((noinline)) WWindow* LookupSlow(HWND window) {
  bool found = false;
  WWindow* object = nullptr;
  ::AcquireSRWLockShared(&g_lock);
  if (g_capacity) {
    WULong i = Probe(window);
    if (g_slots[i].key) {
      found = true;
      object = g_slots[i].entry.object;
      FillRecent(window, object);
    }
  }
  ::ReleaseSRWLockShared(&g_lock);
  if (found) return object;
  // Every attach in this process is in the map: an own window without an entry has none.
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  if (processId == VxProcessId()) return nullptr;
  return reinterpret_cast<WWindow*>(::GetPropA(window, kAttachProperty));
}
}  // namespace

WWindow* VxWindowLookup(HWND window) {
  if (!window) return nullptr;
  WWindow* object;
  if (VxRecentLookup(window, &object)) return object;
  return LookupSlow(window);
}
