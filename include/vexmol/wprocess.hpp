// Processes: process handles and their operations, starting programs, the calling process.
#pragma once
#include "wobject.hpp"
#include "wrefobj.hpp"
#include "wthread.hpp"

typedef HANDLE WProcessHandle;

class WCurrentProcess;
class WProcess;

// Operations on any process handle. Without a handle they answer false or 0.
class VXM_API WProcessBase : public WObject {
  W_CLASS_IDENTITY(WProcessBase)
 public:
  WProcessBase();
  virtual ~WProcessBase();

  virtual WProcessHandle GetHandle() const = 0;
  virtual WULong GetID() const = 0;

  bool Terminate(unsigned long exitCode);
  // block false: waits while dispatching the calling thread's messages, and answers false
  // when WM_QUIT arrives.
  bool Wait(unsigned long milliseconds = INFINITE, bool block = true);
  bool GetActive() const;
  unsigned long GetExitCode() const;
};

// The shared record behind WProcess values: one process handle with its id.
class VXM_API WProcessReference : public WReferenceObject {
  W_CLASS_IDENTITY(WProcessReference)
 public:
  // Count 1, or null. A null handle stands for the calling process; with duplicate the
  // handle is first duplicated within this process.
  static WProcessReference* Create(WProcessHandle handle, unsigned long id, bool owns,
                                   bool duplicate);
  virtual ~WProcessReference();

  WProcessHandle handle;
  bool ownsHandle;
  unsigned long processID;

 private:
  WProcessReference(WProcessHandle handle, unsigned long id, bool owns);
  WProcessReference(const WProcessReference&) = delete;
  WProcessReference& operator=(const WProcessReference&) = delete;
};

// A process handle shared by its copies; starts programs.
class VXM_API WProcess : public WProcessBase {
  W_CLASS_IDENTITY(WProcess)
 public:
  WProcess();
  WProcess(WProcessHandle handle, unsigned long id, bool owns, bool duplicate);
  WProcess(const WProcess& other);
  virtual ~WProcess();

  WProcess& operator=(const WProcess& other);
  // Refers to the calling process through a duplicate of its handle.
  WProcess& operator=(const WCurrentProcess& current);
  void Clear();

  virtual WProcessHandle GetHandle() const override;
  virtual WULong GetID() const override;

  // Starts the command line as it is given (the system splits off the program; no shell
  // reads it). A main-thread object given receives the new process's main thread.
  bool Create(const char* commandLine, WThread* mainThread = nullptr);

 private:
  WProcessReference* _reference;
};

// The calling process.
class VXM_API WCurrentProcess : public WProcessBase {
  W_CLASS_IDENTITY(WCurrentProcess)
 public:
  WCurrentProcess();
  WCurrentProcess(const WCurrentProcess&);
  WCurrentProcess& operator=(const WCurrentProcess&) { return *this; }
  virtual ~WCurrentProcess();

  virtual WProcessHandle GetHandle() const override;
  virtual WULong GetID() const override;

  // As WProcess::Create; the answer refers to nothing when the start failed.
  static WProcess Create(const char* commandLine, WThread* mainThread = nullptr);
};
