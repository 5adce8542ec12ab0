// The font dialog: its record and logical font, and the chosen font.
#include <cstring>

#include <vexmol/wcanvas.hpp>
#include <vexmol/wfontdlg.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wtrace.hpp>
#include "vxcommdlg.hpp"

// Shows the system's font dialog modally and keeps the chosen font. Prompt is one pass: PackCF
// writes the current font and settings into the record, the dialog runs, and UnpackCF makes the
// answer the new font. The record and the logical font are allocated once and reused, so PackCF
// has to undo what an earlier run left in the flags.
W_CLASS_IMPLEMENT(WFontDialog, WCommonDialog)

static_assert(sizeof(CHOOSEFONTA) == 60, "CHOOSEFONT record of 60 bytes");

// Either allocation can fail alone; PackCF checks both, and Prompt then returns false without
// showing a dialog.
WFontDialog::WFontDialog() : _record(nullptr), _logicalFont(nullptr), _font(WFSNone) {
  W_TRACE_SCOPE("WFontDialog::WFontDialog()");
  _record = static_cast<CHOOSEFONTA*>(WMemory::Allocate(sizeof(CHOOSEFONTA), false));
  _logicalFont = static_cast<LOGFONTA*>(WMemory::Allocate(sizeof(LOGFONTA), false));
  if (_logicalFont) memset(_logicalFont, 0, sizeof(LOGFONTA));
  if (!_record) return;
  memset(_record, 0, sizeof(CHOOSEFONTA));
  _record->Flags = CF_ENABLEHOOK;
}

WFontDialog::~WFontDialog() {
  if (_record) WMemory::Deallocate(_record, false);
  if (_logicalFont) WMemory::Deallocate(_logicalFont, false);
  _record = nullptr;
  _logicalFont = nullptr;
}

// A cancel and a failure both return false. UnpackCF runs in either case, so the dialog's state is
// ended each time.
WBool WFontDialog::Prompt(const WInfoCanvas* canvas) {
  W_TRACE_SCOPE("WBool WFontDialog::Prompt(const WInfoCanvas*)");
  CHOOSEFONTA* record = static_cast<CHOOSEFONTA*>(PackCF(canvas ? canvas->GetHandle() : nullptr));
  if (!record) return false;
  return UnpackCF(VxRunModalDialog(::ChooseFontA, record) != FALSE);
}

WBool WFontDialog::Prompt(WWindow* owner, const WChar* title, const WFont& font,
                          const WInfoCanvas* canvas) {
  SetOwner(owner);
  SetTitle(title);
  SetFont(font);
  return Prompt(canvas);
}

WFont WFontDialog::GetFont() const { return _font; }

WBool WFontDialog::SetFont(const WFont& font) { return _font.Create(font); }

WFontDStyle WFontDialog::GetStyle() const { return _record ? _record->Flags : 0; }

WBool WFontDialog::SetStyle(WFontDStyle style) {
  return VxSetRecordStyle(_record, style, CF_ENABLEHOOK);
}

WBool WFontDialog::ChangeStyle(WFontDStyle bits, WBool on) {
  return VxChangeRecordStyle(_record, bits, on);
}

void* WFontDialog::PackCF(WDeviceHandle device) {
  W_TRACE_SCOPE("void* WFontDialog::PackCF(WDeviceHandle)");
  if (!_record || !_logicalFont) return nullptr;
  _record->hwndOwner = PackOwner();
  _record->hDC = static_cast<HDC>(device);
  if (_templateID.GetID()) {
    _record->Flags |= CF_ENABLETEMPLATE;
    _record->hInstance = PackTemplate(&_record->lpTemplateName);
  }
  _record->lStructSize = sizeof(CHOOSEFONTA);
  _record->lpfnHook = &WFontDlgHook;
  // The hook is a free function, so the record has to carry the object to it.
  _record->lCustData = reinterpret_cast<LPARAM>(this);
  _record->Flags |= CF_ENABLEHOOK;
  _record->lpLogFont = _logicalFont;
  _record->nFontType = 0;
  // Printer fonts need a device to be listed from. With CF_PRINTERFONTS alone and no canvas, this
  // line removes the flag and the next one puts CF_SCREENFONTS in its place, so there is always a
  // source of fonts.
  if (!device) _record->Flags &= ~static_cast<DWORD>(CF_PRINTERFONTS);
  if (!(_record->Flags & (CF_SCREENFONTS | CF_PRINTERFONTS))) _record->Flags |= CF_SCREENFONTS;
  // Cleared first, so that a flag from the last run does not make the dialog start from an old
  // logical font. It comes back only for a valid font that is not a stock one and could be copied.
  _record->Flags &= ~static_cast<DWORD>(CF_INITTOLOGFONTSTRUCT);
  if (_font.GetValid() && !_font.GetStock() && _font.CopyToLogicalFont(_logicalFont))
    _record->Flags |= CF_INITTOLOGFONTSTRUCT;
  return _record;
}

WBool WFontDialog::UnpackCF(WBool ok) {
  W_TRACE_SCOPE("WBool WFontDialog::UnpackCF(WBool)");
  // iPointSize counts tenths of a point, so 120 gives 12. After a cancel the former font stays.
  if (ok && _record && _logicalFont) _font.Create(_logicalFont, _record->iPointSize / 10, nullptr);
  OnDialogDestroy();
  return ok;
}

void WFontDialog::OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus) {
  OnModalDialogInitialize(dialog, focus);
}

UINT_PTR CALLBACK WFontDlgHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return VxModalDialogHook<WFontDialog, CHOOSEFONTA>(window, message, wParam, lParam);
}
