// Message boxes: the system message box shown for an owner window that is visible and
// enabled, with the active, foreground and focus windows put back after it closes.
#pragma once
#include "wobject.hpp"

class WWindow;

// The icon group of a style.
enum WMessageBoxLevel : WULong {
  WMBLNone = 0,
  WMBLError = MB_ICONHAND,
  WMBLQuestion = MB_ICONQUESTION,
  WMBLWarning = MB_ICONEXCLAMATION,
  WMBLInformation = MB_ICONASTERISK
};

// The button group of a style.
enum WMessageBoxButton : WULong {
  WMBBOk = MB_OK,
  WMBBOkCancel = MB_OKCANCEL,
  WMBBAbortRetryIgnore = MB_ABORTRETRYIGNORE,
  WMBBYesNoCancel = MB_YESNOCANCEL,
  WMBBYesNo = MB_YESNO,
  WMBBRetryCancel = MB_RETRYCANCEL
};

// The default-button group of a style.
enum WMessageBoxDefaultButton : WULong {
  WMBDFirst = MB_DEFBUTTON1,
  WMBDSecond = MB_DEFBUTTON2,
  WMBDThird = MB_DEFBUTTON3,
  WMBDFourth = MB_DEFBUTTON4
};

// The modality group of a style.
enum WMessageBoxAttribute : WULong {
  WMBAApplicationModal = MB_APPLMODAL,
  WMBASystemModal = MB_SYSTEMMODAL,
  WMBATaskModal = MB_TASKMODAL
};

// The button that closed the box (IDOK 1 to IDHELP 9); 10 for any other answer.
enum WMessageBoxReturn : WInt {
  WMBROk = IDOK,
  WMBRCancel = IDCANCEL,
  WMBRAbort = IDABORT,
  WMBRRetry = IDRETRY,
  WMBRIgnore = IDIGNORE,
  WMBRYes = IDYES,
  WMBRNo = IDNO,
  WMBRClose = 8,
  WMBRHelp = 9,
  WMBROther = 10
};

class VXM_API WMessageBox : public WObject {
  W_CLASS_IDENTITY(WMessageBox)
 public:
  static WMessageBoxReturn DoMessage(WWindow* owner, WStyle style, const char* text,
                                     const char* caption);
  static WMessageBoxReturn DoMessage(WWindow* owner, WMessageBoxLevel level,
                                     WMessageBoxButton buttons, const char* text,
                                     const char* caption, WMessageBoxDefaultButton defaultButton,
                                     WMessageBoxAttribute attribute);

  // The caption comes before the text.
  static WMessageBoxReturn Message(WWindow* owner, WStyle style, const char* caption,
                                   const char* text);
  static WMessageBoxReturn Message(WWindow* owner, WMessageBoxLevel level,
                                   WMessageBoxButton buttons, const char* caption, const char* text,
                                   WMessageBoxDefaultButton defaultButton,
                                   WMessageBoxAttribute attribute);

  // The text formatted printf-style from the format and the arguments.
  static WMessageBoxReturn Messagef(WWindow* owner, WStyle style, const char* caption,
                                    const char* format, ...);
  // Task-modal, with no default-button flag.
  static WMessageBoxReturn Messagef(WWindow* owner, WMessageBoxLevel level,
                                    WMessageBoxButton buttons, const char* caption,
                                    const char* format, ...);
  // An information box (MB_ICONINFORMATION with MB_SETFOREGROUND).
  static void Info(WWindow* owner, const char* caption, const char* format, ...);
};
