// The base of the common dialogs: an event generator, not a window. It keeps the owner, the title
// and the custom template, and the handle of the dialog while it runs; the dialog's start raises
// CreateEvent, every message its hook sees MessageHookEvent, its end DestroyEvent.
#pragma once
#include "wevent.hpp"
#include "wmessage.hpp"
#include "wmodule.hpp"
#include "wresid.hpp"
#include "wstring.hpp"

class WWindow;
class WDialog;
class WModelessDialog;

// MessageHookEvent: the message as the dialog's hook received it. A handler that returns true with
// a nonzero result tells the system the message was processed.
class VXM_API WMessageHookEventData : public WEventData {
 public:
  WMessageHookEventData();
  ~WMessageHookEventData();
  WMessage message;
  WULong defaultAnswer;
};

class VXM_API WCommonDialog : public WEventGenerator {
  W_CLASS_IDENTITY(WCommonDialog)
 public:
  WCommonDialog();
  virtual ~WCommonDialog();

  // Wrappers of the running dialog window, made on first use; null when no dialog of that kind
  // runs.
  WDialog* GetDialog();
  WModelessDialog* GetModelessDialog();

  WWindow* GetOwner() const;
  // The window that owns the dialog (null: none). False while a wrapper exists.
  WBool SetOwner(WWindow* owner);

  // Ends the running dialog as cancelled. False when none runs or posting fails.
  WBool Abort() const;

  WString GetTitle() const;
  WBool SetTitle(const WChar* title);
  WResourceID GetTemplateID() const;
  WBool SetTemplateID(WResourceID id);
  WModule GetTemplateModule() const;
  WBool SetTemplateModule(const WModule& module);

  // The dialog runs: records its window and raises CreateEvent; focus gets the keyboard focus.
  void OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus, WBool modal);
  // The dialog ended: raises DestroyEvent, lets go of the wrappers and forgets its window.
  void OnDialogDestroy();

  // Steps of every hook procedure: records the object on the dialog window at WM_INITDIALOG
  // (answers it, or null), and raises MessageHookEvent with the hook's default answer.
  static WCommonDialog* HookInitialize(HWND window, LPARAM customData);
  static UINT_PTR HookMessage(HWND window, HWND eventWindow, UINT message, WPARAM wParam,
                              LPARAM lParam, UINT_PTR answer);

 protected:
  // Owner window and template of a record: the custom template's module, or the executable's.
  HWND PackOwner() const;
  HINSTANCE PackTemplate(const char** name) const;
  // The base's initialisation of a modal dialog, then the title as its caption when set.
  void OnModalDialogInitialize(WWindowHandle dialog, WWindowHandle focus);

  WWindowHandle _dialog;  // null while no dialog runs
  WBool _modal;
  WDialog* _dialogWrapper;
  WModelessDialog* _modelessWrapper;
  WWindow* _owner;
  WModule _templateModule;  // empty: the executable's module
  WResourceID _templateID;  // 0: no custom template
  WBool _hookFlag;          // the running dialog has MessageHookEvent handlers
  WString _title;           // empty keeps the system's caption
};
