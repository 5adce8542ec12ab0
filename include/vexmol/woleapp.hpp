// Per-thread OLE start-up, the thread's OLE application object and message filter, server
// locks and running objects.
#pragma once
#include <ole2.h>

#include "wobject.hpp"
#include "wstring.hpp"

// Gives a thread its OLE state: one application object with the title, timeouts and dialog
// switches, and the message filter OLE consults when a call between processes is refused or slow.
// OLE start-up and filter registration belong to the calling thread, so set-up and the matching
// clean-up have to run on that same thread. The free functions at the end cover start-up, server
// locks and connecting to running objects by name.
class WWindow;
class WOleContainer;
typedef IUnknown _wWPIUnknown;
typedef IDispatch _wWPIDispatch;

// The IMessageFilter the thread's OLE application object registers with OLE.
class VXM_API WIMessageFilter : public IMessageFilter {
 public:
  WIMessageFilter();
  virtual ~WIMessageFilter();
  // A copy would duplicate refCount, although the references it counts were taken on the other
  // object.
  WIMessageFilter(const WIMessageFilter&) = delete;
  WIMessageFilter& operator=(const WIMessageFilter&) = delete;

  STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD_(DWORD, HandleInComingCall)
  (DWORD callType, HTASK caller, DWORD tickCount, LPINTERFACEINFO info) override;
  // OLE reads the answer as a delay: -1 cancels the call, 0 to 99 retries at once, and 100 or more
  // waits that many milliseconds first.
  STDMETHOD_(DWORD, RetryRejectedCall)(HTASK callee, DWORD elapsed, DWORD rejectType) override;
  STDMETHOD_(DWORD, MessagePending)(HTASK callee, DWORD elapsed, DWORD pendingType) override;

  HWND GetOwnerWindow() const;
  WBool SetUseServerBusyDialog(WBool on);
  WBool SetUseNotRespondingDialog(WBool on);
  WBool SetServerBusyTimeout(WUInt ms);
  WBool SetNotRespondingTimeout(WUInt ms);
  WBool SetApplicationWindow(WWindow* window);
  WBool SetTitle(const WString& title);

  LONG refCount;
  WWindow* applicationWindow;
  WBool useBusyDialog;
  WBool useNotRespondingDialog;
  WBool inDialog;
  WString title;
  HWND dialogHandle;
  // Milliseconds, the unit of the elapsed times OLE passes to the filter, so they compare without
  // conversion.
  WUInt busyTimeout;
  WUInt notRespondingTimeout;
};

class VXM_API WOleApplicationObject : public WObject {
  W_CLASS_IDENTITY(WOleApplicationObject)
 public:
  WOleApplicationObject();
  virtual ~WOleApplicationObject();
  WOleApplicationObject(const WOleApplicationObject&) = delete;
  WOleApplicationObject& operator=(const WOleApplicationObject&) = delete;

  static WOleApplicationObject* GetOleApplicationObject();

  WBool Initialize();
  WBool Uninitialize();
  WBool InitMessageFilter();
  void FiniMessageFilter();

  WBool AddContainer(WOleContainer* container);
  WBool RemoveContainer(WOleContainer* container);

  WBool SetApplicationTitle(const WString& title);
  WString GetApplicationTitle() const;
  WBool SetShowAutomationErrors(WBool on);
  WBool GetShowAutomationErrors() const;
  WBool SetUseServerBusyDialog(WBool on);
  WBool GetUseServerBusyDialog() const;
  WBool SetUseNotRespondingDialog(WBool on);
  WBool GetUseNotRespondingDialog() const;
  WBool SetApplicationWindow(WWindow* window);
  WWindow* GetApplicationWindow() const;
  WBool SetServerBusyTimeout(WUInt ms);
  WUInt GetServerBusyTimeout() const;
  WBool SetNotRespondingTimeout(WUInt ms);
  WUInt GetNotRespondingTimeout() const;
  WWindowHandle GetBusyDialogHandle() const;

  // Adds no reference; a caller that keeps the pointer needs its own AddRef.
  WIMessageFilter* GetMessageFilter() const { return _filter; }
  // Tells whether the sentinel exists, not whether containers are registered: an empty list still
  // answers true.
  WBool HasContainerList() const { return _containers != nullptr; }

 private:
  struct ContainerNode;
  WString _title;
  WIMessageFilter* _filter;
  ContainerNode* _containers;  // list head (a sentinel node); only the thread's own object
  WBool _showAutomationErrors;
};

extern "C++" {
VXM_API WBool WOleInitialize();
VXM_API void WOleUnInitialize();

VXM_API WBool WOleLockServer(const WString& name);
VXM_API WBool WOleUnlockServer(const WString& name);
VXM_API WBool WOleUnlockAllServers();
// The overload follows the type of the caller's variable, which must be exactly a pointer to
// const: a plain IDispatch* does not bind to this reference.
VXM_API WBool WOleConnect(const WString& name, const _wWPIUnknown*& object);
VXM_API WBool WOleConnect(const WString& name, const _wWPIDispatch*& object);
}
