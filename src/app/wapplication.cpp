/*
 * Carries an application object from start to end: an entry point records the module and the run
 * thread, then raises the start, run and end events whose handlers do the program's work. The
 * start event can cancel the run, yet the end step still follows. Objects handed over for deletion
 * wait in the calling thread's record until a forced deletion empties the list, which must come
 * before that record is freed. A DLL application has no such run and instead turns loader
 * notifications into events.
 */
#include <vexmol/wapplication.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wtrace.hpp>

#include "app/vxapp.hpp"

W_CLASS_IMPLEMENT(WApplication, WEventGenerator)
W_CLASS_IMPLEMENT(WExeApplication, WApplication)
W_CLASS_IMPLEMENT(WDLLApplication, WApplication)

WApplication* WApplication::_globalObject = nullptr;

// The first application constructed becomes the global one and later ones leave it alone, except
// that the WExeApplication constructor takes the place unconditionally.
WApplication::WApplication() : cancelStart(false), exitCode(0), _runThread(0) {
  if (!_globalObject) _globalObject = this;
}

WApplication::~WApplication() {
  if (_globalObject == this) _globalObject = nullptr;
}

WApplication* WApplication::GetApplicationObject() { return _globalObject; }

WBool WApplication::SetApplicationObject(WApplication* application) {
  _globalObject = application;
  return true;
}

const WModule* WApplication::GetLocalModule() const {
  if (!_localModule.GetHandle()) _localModule.Load(::GetModuleHandleA(nullptr));
  return &_localModule;
}

WBool WApplication::Initialize(unsigned, unsigned, const char*, int) {
  W_TRACE_SCOPE("WBool WApplication::Initialize(unsigned, unsigned, const char*, int)");
  WGetPerThreadData();
  // Both fields are reset before the event, so that a cancelStart or exitCode set by a handler is
  // not overwritten afterwards.
  cancelStart = false;
  exitCode = 0;
  CallEventHandler(StartEvent, this, &eventData, nullptr, 0);
  return !cancelStart;
}

WLong WApplication::Run() {
  W_TRACE_SCOPE("WLong WApplication::Run()");
  _runThread = ::GetCurrentThreadId();
  CallEventHandler(RunEvent, this, &eventData, nullptr, 0);
  return exitCode;
}

WLong WApplication::Uninitialize() {
  W_TRACE_SCOPE("WLong WApplication::Uninitialize()");
  CallEventHandler(EndEvent, this, &eventData, nullptr, 0);
  ForceDelete();
  WFreePerThreadData();
  return exitCode;
}

void WApplication::Quit(WULong code) {
  W_TRACE_SCOPE("void WApplication::Quit(WULong)");
  VxResetSystemBrushes();
  // _runThread is 0 until Run or an EntryPoint sets it, and until then nothing is posted.
  // PostQuitMessage reaches only the calling thread's queue, so any other thread posts WM_QUIT to
  // the run thread.
  if (!_runThread) return;
  if (::GetCurrentThreadId() == _runThread)
    ::PostQuitMessage(static_cast<int>(code));
  else
    ::PostThreadMessageA(_runThread, WM_QUIT, static_cast<WPARAM>(code), 0);
}

WBool WApplication::RegisterDeleteObject(WObject* object) {
  W_TRACE_SCOPE("WBool WApplication::RegisterDeleteObject(WObject*)");
  VexmolPerThreadData* record = WGetPerThreadData();
  if (!record) return false;
  // Set even for an object already listed: the mark makes ForceDelete hold back while a dispatch
  // is in progress, when the object may still be in use further up the stack.
  if (record->dispatchDepth > 0) record->deletionPending = true;
  if (record->deleteList.Index(object) >= 0) return false;
  return record->deleteList.Append(object) >= 0;
}

void WApplication::ForceDelete() {
  W_TRACE_SCOPE("void WApplication::ForceDelete()");
  VexmolPerThreadData* record = WGetPerThreadData();
  if (!record) return;
  if (record->dispatchDepth > 0 && record->deletionPending) return;
  // Taken out before it is deleted: a destructor may register or force deletions itself.
  while (record->deleteList.GetCount() > 0) {
    WObject* object = record->deleteList.RemoveAt(0);
    delete object;
  }
}

// ---- executable and DLL applications --------------------------------------------------

WExeApplication::WExeApplication() { _globalObject = this; }

WExeApplication::~WExeApplication() {}

WLong WExeApplication::EntryPoint(unsigned instance, unsigned previousInstance,
                                  const char* commandLine, int showCommand) {
  W_TRACE_SCOPE("WLong WExeApplication::EntryPoint(unsigned, unsigned, const char*, int)");
  _localModule.Load(reinterpret_cast<WModuleHandle>(static_cast<UINT_PTR>(instance)));
  _runThread = ::GetCurrentThreadId();
  if (Initialize(instance, previousInstance, commandLine, showCommand)) Run();
  return Uninitialize();
}

WDLLApplication::WDLLApplication() {}

WDLLApplication::~WDLLApplication() {}

WBool WDLLApplication::EntryPoint(unsigned instance, unsigned reason, void* reserved) {
  W_TRACE_SCOPE("WBool WDLLApplication::EntryPoint(unsigned, unsigned, void*)");
  _localModule.Load(reinterpret_cast<WModuleHandle>(static_cast<UINT_PTR>(instance)));
  switch (reason) {
    case DLL_PROCESS_DETACH:
    case DLL_PROCESS_ATTACH: {
      WProcessAttachEventData record;
      // Starts as success, so an attach without a handler lets the DLL load, while a handler that
      // sets 0 makes the load fail. A null reserved means a run-time load on attach and an unload
      // by FreeLibrary on detach.
      record.result = 1;
      record.dynamic = reserved == nullptr;
      if (reason == DLL_PROCESS_ATTACH) _runThread = ::GetCurrentThreadId();
      CallEventHandler(reason == DLL_PROCESS_ATTACH ? ProcessAttachEvent : ProcessDetachEvent, this,
                       &record, nullptr, 0);
      return record.result != 0;
    }
    case DLL_THREAD_ATTACH: {
      WEventData record;
      CallEventHandler(ThreadAttachEvent, this, &record, nullptr, 0);
      return true;
    }
    case DLL_THREAD_DETACH: {
      WEventData record;
      CallEventHandler(ThreadDetachEvent, this, &record, nullptr, 0);
      // The thread is ending: its record (made by this dispatch or earlier) would be lost.
      WFreePerThreadData();
      return true;
    }
    default:
      return true;
  }
}

WProcessAttachEventData::WProcessAttachEventData() : dynamic(false) {}

WProcessAttachEventData::~WProcessAttachEventData() {}
