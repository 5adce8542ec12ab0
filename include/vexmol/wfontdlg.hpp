// The font dialog of the common dialogs (ChooseFontA): a preselected font in, the chosen font out;
// screen fonts by default, a printer's fonts with its information canvas.
#pragma once
#include "wcommdlg.hpp"
#include "wfont.hpp"

typedef WULong WFontDStyle;
class WInfoCanvas;

extern "C++" VXM_API UINT_PTR CALLBACK WFontDlgHook(HWND window, UINT message, WPARAM wParam,
                                                    LPARAM lParam);

class VXM_API WFontDialog : public WCommonDialog {
  W_CLASS_IDENTITY(WFontDialog)
 public:
  WFontDialog();
  virtual ~WFontDialog();

  // True when the user chose a font; the canvas (null: none) lists its device's fonts.
  WBool Prompt(const WInfoCanvas* canvas = nullptr);
  WBool Prompt(WWindow* owner, const WChar* title, const WFont& font,
               const WInfoCanvas* canvas = nullptr);

  WFont GetFont() const;
  WBool SetFont(const WFont& font);

  WFontDStyle GetStyle() const;
  WBool SetStyle(WFontDStyle style);
  WBool ChangeStyle(WFontDStyle bits, WBool on);

  void* PackCF(WDeviceHandle device);
  WBool UnpackCF(WBool ok);

  using WCommonDialog::OnDialogInitialize;
  void OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus);

 protected:
  CHOOSEFONTA* _record;
  LOGFONTA* _logicalFont;
  WFont _font;
};
