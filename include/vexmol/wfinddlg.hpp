// The modeless find and replace dialogs of the common dialogs (FindTextA, ReplaceTextA).
// While a dialog exists its owner window carries the property "HWNDFOR%08x" (the address of
// the dialog's FINDREPLACE record) holding the dialog window, through which the owner
// forwards "commdlg_FindReplace" to it.
#pragma once
#include "wcommdlg.hpp"

// The hook procedure of the find and replace dialogs.
extern "C++" VXM_API UINT_PTR CALLBACK WFindReplaceDlgHook(HWND window, UINT message, WPARAM wParam,
                                                           LPARAM lParam);

class VXM_API WFindReplaceDialog : public WCommonDialog {
  W_CLASS_IDENTITY(WFindReplaceDialog)
 public:
  WFindReplaceDialog();
  // Destroys a dialog that is still open.
  virtual ~WFindReplaceDialog();

  // Opens the find dialog, or shows it when it is open already; true when it is open.
  WBool PromptForFind();
  // Fills the record for the system; null when there is none.
  void* PackFR();

  using WCommonDialog::OnDialogInitialize;
  // The dialog runs: CreateEvent, the title, and the owner's property.
  void OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus);
  // The dialog window is going: the owner's property goes with it.
  WBool OnFRDestroy(WObject* source, WEventData* data);

 protected:
  FINDREPLACEA* _record;
  WUShort _bufferSize;  // the least size of the two text buffers
  char* _findBuffer;
  char* _replaceBuffer;
  WUShort _findLength;  // allocated sizes
  WUShort _replaceLength;

 private:
  void SetOwnerProperty(WBool set);
};
