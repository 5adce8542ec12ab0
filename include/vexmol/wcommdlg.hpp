// The base of the common dialogs: an event generator, not a window. It keeps the owner, the
// title and the custom template, and the handle of the dialog while it runs; the dialog's
// start raises CreateEvent and its end DestroyEvent.
#pragma once
#include "wevent.hpp"
#include "wmodule.hpp"
#include "wresid.hpp"
#include "wstring.hpp"

class WWindow;

class VXM_API WCommonDialog : public WEventGenerator {
  W_CLASS_IDENTITY(WCommonDialog)
 public:
  WCommonDialog();
  virtual ~WCommonDialog();

  WWindow* GetOwner() const;
  // The window that owns the dialog (null: none). True.
  WBool SetOwner(WWindow* owner);

  // The dialog runs: records its window and raises CreateEvent; focus gets the keyboard focus.
  void OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus, WBool modal);
  // The dialog ended: raises DestroyEvent and forgets its window.
  void OnDialogDestroy();

 protected:
  WWindowHandle _dialog;  // null while no dialog runs
  WBool _modal;
  WWindow* _owner;
  WModule _templateModule;  // empty: the executable's module
  WResourceID _templateID;  // 0: no custom template
  WBool _hookFlag;          // the running dialog has MessageHookEvent handlers
  WString _title;           // empty keeps the system's caption
};
