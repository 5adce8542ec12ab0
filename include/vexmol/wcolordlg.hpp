// The colour dialog of the common dialogs (ChooseColorA): a preselected colour and sixteen custom
// colours in, the chosen colour and the edited custom colours out.
#pragma once
#include "warray.hpp"
#include "wcolor.hpp"
#include "wcommdlg.hpp"

typedef WULong WCDStyle;

extern "C++" VXM_API UINT_PTR CALLBACK WColorDlgHook(HWND window, UINT message, WPARAM wParam,
                                                     LPARAM lParam);

class VXM_API WColorDialog : public WCommonDialog {
  W_CLASS_IDENTITY(WColorDialog)
 public:
  WColorDialog();
  virtual ~WColorDialog();

  // True when the user chose a colour.
  WBool Prompt();
  WBool Prompt(WWindow* owner, const WChar* title);

  WColor GetColor() const;
  WBool SetColor(const WColor& color);
  // Empty: the dialog offers sixteen greys and the edits are not kept. A shorter list than sixteen
  // gives its colours first and greys after them; only its own entries are read back.
  WArray<WColor> GetCustomColorList() const;
  WBool SetCustomColorList(const WArray<WColor>& list);

  WCDStyle GetStyle() const;
  WBool SetStyle(WCDStyle style);
  WBool ChangeStyle(WCDStyle bits, WBool on);

  void* PackCC();
  WBool UnpackCC(WBool ok);

  using WCommonDialog::OnDialogInitialize;
  void OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus);

 protected:
  CHOOSECOLORA* _record;
  COLORREF _customColors[16];
  WArray<WColor> _customColorList;
  WColor _color;
};
