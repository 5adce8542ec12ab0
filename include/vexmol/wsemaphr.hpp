// Synchronisation objects: critical sections, mutexes, counting semaphores, events and the
// scope lock that treats them alike.
#pragma once
#include <cstddef>

#include "wobject.hpp"

class VXM_API WBaseSemaphore : public WObject {
  W_CLASS_IDENTITY(WBaseSemaphore)
 public:
  WBaseSemaphore(WSemaphoreHandle handle = 0, WBool owned = true);
  virtual ~WBaseSemaphore();

  virtual WBool Lock() = 0;
  virtual WBool Unlock() = 0;

 protected:
  WBool _owned;
  WSemaphoreHandle _handle;

 private:
  WBaseSemaphore(const WBaseSemaphore&) = delete;
  WBaseSemaphore& operator=(const WBaseSemaphore&) = delete;
};

// In-process critical section; the handle is its heap-allocated record.
class VXM_API WCriticalSection : public WBaseSemaphore {
  W_CLASS_IDENTITY(WCriticalSection)
 public:
  WCriticalSection();
  virtual ~WCriticalSection();

  virtual WBool Lock() override;
  virtual WBool Unlock() override;

  // The library-wide instance; exists from library start-up until unload.
  static WCriticalSection& GetDefaultCriticalSection();
};

// A critical section whose record lives inside the object.
class VXM_API _Win32CriticalSection : public WBaseSemaphore {
  W_CLASS_IDENTITY(_Win32CriticalSection)
 public:
  _Win32CriticalSection();
  virtual ~_Win32CriticalSection();

  virtual WBool Lock() override;
  virtual WBool Unlock() override;

 private:
  CRITICAL_SECTION _section;
};

class VXM_API WMutexSemaphore : public WBaseSemaphore {
  W_CLASS_IDENTITY(WMutexSemaphore)
 public:
  WMutexSemaphore();
  WMutexSemaphore(const char* name, WBool initialOwner);
  WMutexSemaphore(WSemaphoreHandle handle, WBool owned);
  // WMutexSemaphore(nullptr, owner) makes an unnamed mutex (null names both overloads above).
  WMutexSemaphore(std::nullptr_t, WBool initialOwner)
      : WMutexSemaphore(static_cast<const char*>(nullptr), initialOwner) {}
  virtual ~WMutexSemaphore();

  WBool Create(const char* name, WBool initialOwner);
  WBool Open(const char* name);
  WBool Close();
  WBool Acquire(WULong milliseconds);
  WBool Release();

  virtual WBool Lock() override;
  virtual WBool Unlock() override;
};

class VXM_API WCountSemaphore : public WBaseSemaphore {
  W_CLASS_IDENTITY(WCountSemaphore)
 public:
  WCountSemaphore();
  WCountSemaphore(const char* name, WLong initialCount, WLong maximumCount);
  virtual ~WCountSemaphore();

  WBool Create(const char* name, WLong initialCount, WLong maximumCount);
  WBool Open(const char* name);
  WBool Close();
  WBool Acquire(WULong milliseconds);
  WBool Wait(WULong milliseconds);
  WBool Release();

  virtual WBool Lock() override;
  virtual WBool Unlock() override;
};

class VXM_API WEventSemaphore : public WBaseSemaphore {
  W_CLASS_IDENTITY(WEventSemaphore)
 public:
  WEventSemaphore();
  WEventSemaphore(const char* name, WBool initiallyReset, WBool manualReset);
  WEventSemaphore(WSemaphoreHandle handle, WBool owned);
  virtual ~WEventSemaphore();

  WBool Create(const char* name, WBool initiallyReset, WBool manualReset);
  WBool Open(const char* name);
  WBool Close();
  WBool Set();
  WBool Reset();
  WBool Pulse();
  // block false: waits while dispatching the calling thread's messages.
  WBool Wait(WULong milliseconds, WBool block);

  virtual WBool Lock() override;
  virtual WBool Unlock() override;
};

// Holds its semaphore from construction to destruction.
class VXM_API WSemaphoreLock : public WObject {
  W_CLASS_IDENTITY(WSemaphoreLock)
 public:
  WSemaphoreLock(WBaseSemaphore* semaphore);
  WSemaphoreLock(WBaseSemaphore& semaphore);
  virtual ~WSemaphoreLock();

 private:
  WSemaphoreLock(const WSemaphoreLock&) = delete;
  WSemaphoreLock& operator=(const WSemaphoreLock&) = delete;

  WBaseSemaphore* _semaphore;
};
