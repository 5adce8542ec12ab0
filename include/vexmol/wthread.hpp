// Threads: thread handles and their operations, starting threads, the calling thread with its
// message loop and its per-thread chain of message filters.
#pragma once
#include "wmessage.hpp"
#include "wobject.hpp"
#include "wrefobj.hpp"
#include "wstring.hpp"

typedef HANDLE WThreadHandle;

class VexmolPerThreadData;
class WCurrentThread;
class WThread;
struct WMessageFilterNode;

// Thread functions: the answer becomes the thread's exit code.
typedef unsigned long (*WThreadFunction)(void* userData);
typedef unsigned long (WObject::*WThreadMember)(void* userData);

// Casts a member function of a derived class to a WThreadMember.
#define W_THREAD_MEMBER(fn) reinterpret_cast<WThreadMember>(fn)

// Indexes of the system's thread priorities; WThreadPriorityUnknown is none of them.
enum WThreadPriority : int {
  WThreadPriorityLowest = 0,
  WThreadPriorityIdle = 1,
  WThreadPriorityBelowNormal = 2,
  WThreadPriorityNormal = 3,
  WThreadPriorityAboveNormal = 4,
  WThreadPriorityTimeCritical = 5,
  WThreadPriorityHighest = 6,
  WThreadPriorityUnknown = 7
};

// The record a message filter receives.
class VXM_API WMessageFilterData {
 public:
  WMessageFilterData();
  ~WMessageFilterData();

  WMessage message;          // a filter may rewrite it; it replaces the loop's message on true
  WULong code;               // the code given to CallFilter; the get-message hook passes 0
  void* userData;            // given when the running filter was installed
  WMessageFilterNode* node;  // the running filter's node
  VexmolPerThreadData* perThread;
};

typedef bool (WObject::*WMessageFilterMember)(WMessageFilterData*);
typedef bool (*WMessageFilterFunction)(WMessageFilterData*);

// Casts a member function of a derived class to a WMessageFilterMember.
#define W_MESSAGE_FILTER(fn) reinterpret_cast<WMessageFilterMember>(fn)

// One installed filter, linked into the per-thread record's filter chain.
struct WMessageFilterNode {
  WMessageFilterNode* prev;
  WMessageFilterNode* next;
  WObject* object;  // null for a plain-function filter
  WMessageFilterMember member;
  WMessageFilterFunction function;  // null for a member-function filter
  void* userData;
  WULong priority;
};

// Operations on any thread handle. Without a handle they answer false, 0 or 7.
class VXM_API WThreadBase : public WObject {
  W_CLASS_IDENTITY(WThreadBase)
 public:
  WThreadBase();
  virtual ~WThreadBase();

  virtual WThreadHandle GetHandle() const = 0;
  virtual WULong GetID() const = 0;

  WThreadPriority GetPriority() const;
  bool SetPriority(WThreadPriority priority);
  bool Resume();
  bool Suspend();
  bool Terminate(unsigned long exitCode);
  // block false: waits while dispatching the calling thread's messages, and answers false
  // when WM_QUIT arrives.
  bool Wait(unsigned long milliseconds = INFINITE, bool block = true);
  bool GetActive() const;
  unsigned long GetExitCode() const;
  bool AttachInputTo(unsigned long threadId);
  bool DetachInputFrom(unsigned long threadId);
};

// The shared record behind WThread values: one thread handle with its id.
class VXM_API WThreadReference : public WReferenceObject {
  W_CLASS_IDENTITY(WThreadReference)
 public:
  // Count 1, or null. A null handle stands for the calling thread; with duplicate the handle
  // is first duplicated within this process.
  static WThreadReference* Create(WThreadHandle handle, unsigned long id, bool owns,
                                  bool duplicate);
  virtual ~WThreadReference();

  // Interlocked: a started thread's record and its creator's values share one reference.
  virtual WLong Reference() override;
  virtual WLong Unreference() override;

  WThreadHandle handle;
  bool ownsHandle;
  unsigned long threadID;

 private:
  WThreadReference(WThreadHandle handle, unsigned long id, bool owns);
  WThreadReference(const WThreadReference&) = delete;
  WThreadReference& operator=(const WThreadReference&) = delete;
};

// A thread handle shared by its copies; starts new threads.
class VXM_API WThread : public WThreadBase {
  W_CLASS_IDENTITY(WThread)
 public:
  WThread();
  WThread(WThreadHandle handle, unsigned long id, bool owns, bool duplicate);
  WThread(const WThread& other);
  virtual ~WThread();

  WThread& operator=(const WThread& other);
  // The calling thread's own value from its per-thread record.
  WThread& operator=(const WCurrentThread& current);
  void Clear();

  virtual WThreadHandle GetHandle() const override;
  virtual WULong GetID() const override;

  bool PostQuitMessage(int exitCode);
  bool PostMessageA(const WMessage& message);

  // Start a thread running the function with the user data; this object then refers to it.
  // A suspended thread runs its function after Resume. Fails with ERROR_POSSIBLE_DEADLOCK
  // when called while the system's loader lock is held (inside a DLL entry).
  bool Create(WObject* object, WThreadMember function, void* userData = nullptr,
              bool suspended = false, unsigned long stackSize = 0);
  bool Create(WThreadFunction function, void* userData = nullptr, bool suspended = false,
              unsigned long stackSize = 0);

 private:
  WThreadReference* _reference;
};

// The calling thread. Every member acts on the thread that calls it.
class VXM_API WCurrentThread : public WThreadBase {
  W_CLASS_IDENTITY(WCurrentThread)
 public:
  WCurrentThread();
  WCurrentThread(const WCurrentThread&);
  WCurrentThread& operator=(const WCurrentThread&) { return *this; }
  virtual ~WCurrentThread();

  virtual WThreadHandle GetHandle() const override;
  virtual WULong GetID() const override;

  // The program's value and name for the thread, kept in its per-thread record.
  static void* GetUserData();
  static bool SetUserData(void* userData);
  static WString GetName();
  static bool SetName(const WString& name);

  static bool Sleep(unsigned long milliseconds);
  static unsigned long GetErrorCode();
  static bool SetErrorCode(unsigned long code);
  // The system's text for the code (0: the last-error value); empty when it has none.
  static bool GetErrorMessage(WString& text, unsigned long code = 0);
  static WString GetErrorMessage(unsigned long code = 0);

  // As WThread::Create; the answer refers to nothing when the start failed.
  static WThread Create(WObject* object, WThreadMember function, void* userData = nullptr,
                        bool suspended = false, unsigned long stackSize = 0);
  static WThread Create(WThreadFunction function, void* userData = nullptr, bool suspended = false,
                        unsigned long stackSize = 0);

  // 1 for a message, 0 for WM_QUIT, -1 when nothing was fetched (the message's window,
  // message, wParam and lParam are then 0).
  static int FetchMessage(WMessage& message, bool wait = true, bool remove = true,
                          WWindowHandle window = nullptr, unsigned long first = 0,
                          unsigned long last = 0, bool callFilters = true);
  // Fetches and dispatches until WM_QUIT (true) or a failure (false); the last record
  // fetched is copied into last.
  static bool ProcessMessages(WMessage* last = nullptr);
  static void DispatchMessageA(const WMessage& message);
  static bool PostMessageA(const WMessage& message);
  static bool PostQuitMessage(int exitCode);
  static void WaitForMessage();

  static bool InstallFilter(WObject* object, WMessageFilterMember filter, void* userData = nullptr,
                            unsigned long priority = 0);
  static bool InstallFilter(WMessageFilterFunction filter, void* userData = nullptr,
                            unsigned long priority = 0);
  static bool RemoveFilter(WObject* object, WMessageFilterMember filter);
  static bool RemoveFilter(WMessageFilterFunction filter);
  // Runs the chain on the message from its head, or after the node of a running filter.
  static bool CallFilter(WMessage& message, unsigned long code = 0,
                         WMessageFilterData* after = nullptr);
};
