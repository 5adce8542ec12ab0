// Dialogs: the modeless dialog made by the system's dialog manager from a dialog resource or
// an in-memory template, the modal dialog built on it, and the conversion of extended dialog
// templates into plain ones.
#pragma once
#include "wform.hpp"

class WCommandButton;
class WControl;

class VXM_API WModelessDialog : public WForm {
  W_CLASS_IDENTITY(WModelessDialog)
 public:
  WModelessDialog(WWindow* parent = nullptr);
  virtual ~WModelessDialog();

  // WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX.
  virtual WStyle GetDefaultStyle() const override;
  virtual WBool Destroy() override;
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
  // Nothing: the dialog manager does the default processing.
  virtual WBool DefaultProcess(const WMessage& message, WLong& result) override;
  virtual WBool CallNextWindowProcedure(const WMessage& message, WLong& result) override;
  virtual void* GetTargetWindowProc() const override;
  // DWL_DLGPROC: attaching to an existing dialog replaces its dialog procedure.
  virtual WInt GetTargetOffset() const override;
  virtual WBool LoadWindow(WWindow* parent, const WResourceID& id,
                           const WModule* module) override;
  // An empty dialog of the rectangle (pixels, position in dialog units); the id, class name,
  // text and parameter are not used.
  virtual WBool MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) override;
  // Dialog-key navigation (IsDialogMessageA) for keyboard messages.
  virtual WBool FilterMessage(WMessage& message, WBool& swallow) override;

  virtual void Dismiss(WULong value);
  virtual WBool DDxInitializeControls();
  virtual WBool DDxUpdateControls();
  virtual WBool DialogCloseEventHandler(WModelessDialog* source, WEventData* event);

  // The buttons an IDOK / IDCANCEL command is offered to first; each answers the previous one.
  WCommandButton* SetOKButton(WCommandButton* button);
  WCommandButton* SetCancelButton(WCommandButton* button);
  WCommandButton* GetOKButton() const { return _okButton; }
  WCommandButton* GetCancelButton() const { return _cancelButton; }

  // Click handlers for a program's buttons: raise CloseEvent on the dialog.
  WBool OKButtonCallback(WWindow* source, WEventData* event);
  WBool CancelButtonCallback(WWindow* source, WEventData* event);

  WInt operator==(const WModelessDialog& other) const;

  // The library's dialog procedure.
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  static const WEventHandlerList DefaultHandlerList[];

 protected:
  DLGPROC _dialogProcedure;
  WCommandButton* _okButton;
  WCommandButton* _cancelButton;
};

class VXM_API WDialog : public WModelessDialog {
  W_CLASS_IDENTITY(WDialog)
 public:
  WDialog(WWindow* parent = nullptr);
  virtual ~WDialog();

  virtual WBool Destroy() override;
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
  // Run the dialog modally; they return when it has ended.
  virtual WBool LoadWindow(WWindow* parent, const WResourceID& id,
                           const WModule* module) override;
  virtual WBool MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) override;
  // Accelerators only: the system's modal loop handles the dialog keys.
  virtual WBool FilterMessage(WMessage& message, WBool& swallow) override;
  virtual void Dismiss(WULong value) override;

  WULong GetReturnValue() const { return _returnValue; }

  // Enumeration callback: disables an enabled window and records it in the list.
  static BOOL CALLBACK DisableThreadWindow(HWND window, LPARAM list);

 protected:
  WULong _returnValue;
  struct VxWindowList* _disabledWindows;  // valid only during a run

 private:
  // The modal run around the system's loop; template null means the resource id.
  WBool Run(HINSTANCE instance, const char* resource, const DLGTEMPLATE* dialogTemplate,
            WWindow* parent);
};

extern "C++" {
// True when the template is an extended one (0xFFFF at byte 2).
VXM_API WBool WIsDialogTemplateEx(const void* resource);
// A plain template made from an extended one; free it with WMemory::Deallocate(p, false).
// Null for a null template or when memory is refused.
VXM_API DLGTEMPLATE* WConvertDialogTemplateEx(const void* templateEx);
// The byte size of a UTF-16 string with its terminator.
VXM_API WInt WDialogTemplateStringSize(const void* text);
}
