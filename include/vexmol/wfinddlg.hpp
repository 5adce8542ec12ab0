// The modeless find and replace dialogs of the common dialogs (FindTextA, ReplaceTextA). While a
// dialog exists its owner window carries the property "HWNDFOR%08x" (the address of the dialog's
// FINDREPLACE record) holding the dialog window, through which the owner forwards
// "commdlg_FindReplace" to it; each press of Find Next, Replace or Replace All arrives as
// FindReplaceEvent.
#pragma once
#include "wcommdlg.hpp"

typedef WULong WFRDStyle;

// The hook procedure of the find and replace dialogs.
extern "C++" VXM_API UINT_PTR CALLBACK WFindReplaceDlgHook(HWND window, UINT message, WPARAM wParam,
                                                           LPARAM lParam);

// FindReplaceEvent: the request, from the record's flags at the time of the message.
class VXM_API WFindReplaceEventData : public WEventData {
 public:
  WFindReplaceEventData();
  WBool findNext;
  WBool down;
  WBool matchCase;
  WBool wholeWord;
  WBool replaceAll;
  WBool replace;
};

class VXM_API WFindReplaceDialog : public WCommonDialog {
  W_CLASS_IDENTITY(WFindReplaceDialog)
 public:
  WFindReplaceDialog();
  // Destroys a dialog that is still open.
  virtual ~WFindReplaceDialog();

  // Open the find or replace dialog, or show it when it is open already; true when it is open.
  WBool PromptForFind();
  WBool PromptForReplace();
  WBool PromptForFind(WWindow* owner, const WChar* title, const WChar* findText);
  WBool PromptForReplace(WWindow* owner, const WChar* title, const WChar* findText,
                         const WChar* replaceText);

  WString GetFindText() const;
  WString GetReplaceText() const;
  // False for a text too long for the dialog (65,535 bytes or more), keeping the old one.
  WBool SetFindText(const WString& text);
  WBool SetReplaceText(const WString& text);
  WUShort GetBufferSize() const;
  // Below 100 is stored as 100 and answered false.
  WBool SetBufferSize(WUShort size);

  WFRDStyle GetStyle() const;
  WBool SetStyle(WFRDStyle style);
  WBool ChangeStyle(WFRDStyle bits, WBool on);

  // Fills the record for the system; null when there is none.
  void* PackFR();
  WBool UnpackFR(WBool ok);
  // "commdlg_FindReplace" with the record: FindReplaceEvent unless the dialog is closing.
  void ProcessOwnerMessage(void* record);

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
  WBool Open(WBool replace);
  WBool SetText(const WString& text, char*& buffer, WUShort& length);
};
