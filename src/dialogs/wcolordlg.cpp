// The colour dialog: its record, the custom colours and the chosen colour.
#include <cstring>

#include <vexmol/wcolordlg.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wtrace.hpp>
#include "vxcommdlg.hpp"

W_CLASS_IMPLEMENT(WColorDialog, WCommonDialog)

static_assert(sizeof(CHOOSECOLORA) == 36, "CHOOSECOLOR record of 36 bytes");

WColorDialog::WColorDialog() : _record(nullptr), _color(static_cast<WColorValue>(0)) {
  W_TRACE_SCOPE("WColorDialog::WColorDialog()");
  memset(_customColors, 0, sizeof(_customColors));
  // If the allocation fails, the object still exists but has no record: GetStyle answers 0, the
  // style setters answer false and Prompt answers false without showing a dialog.
  _record = static_cast<CHOOSECOLORA*>(WMemory::Allocate(sizeof(CHOOSECOLORA), false));
  if (!_record) return;
  memset(_record, 0, sizeof(CHOOSECOLORA));
  _record->lStructSize = sizeof(CHOOSECOLORA);
  _record->Flags = CC_ENABLEHOOK;
  // The hook procedure is a plain function; this field is how it finds its way back to the object.
  _record->lCustData = reinterpret_cast<LPARAM>(this);
  _record->lpfnHook = &WColorDlgHook;
  _record->lpCustColors = _customColors;
}

WColorDialog::~WColorDialog() {
  if (_record) WMemory::Deallocate(_record, false);
  _record = nullptr;
}

WBool WColorDialog::Prompt() {
  W_TRACE_SCOPE("WBool WColorDialog::Prompt()");
  CHOOSECOLORA* record = static_cast<CHOOSECOLORA*>(PackCC());
  // Without a record no dialog runs, so UnpackCC and its DestroyEvent are left out too.
  if (!record) return false;
  return UnpackCC(VxRunModalDialog(::ChooseColorA, record) != FALSE);
}

WBool WColorDialog::Prompt(WWindow* owner, const WChar* title) {
  SetOwner(owner);
  // CHOOSECOLOR has no title field. The text is stored and put on the window when the dialog
  // initialises.
  SetTitle(title);
  return Prompt();
}

WColor WColorDialog::GetColor() const { return _color; }

WBool WColorDialog::SetColor(const WColor& color) {
  _color = color;
  return true;
}

WArray<WColor> WColorDialog::GetCustomColorList() const { return _customColorList; }

WBool WColorDialog::SetCustomColorList(const WArray<WColor>& list) {
  _customColorList = list;
  return true;
}

WCDStyle WColorDialog::GetStyle() const { return _record ? _record->Flags : 0; }

WBool WColorDialog::SetStyle(WCDStyle style) {
  return VxSetRecordStyle(_record, style, CC_ENABLEHOOK);
}

WBool WColorDialog::ChangeStyle(WCDStyle bits, WBool on) {
  return VxChangeRecordStyle(_record, bits, on);
}

// Refills the record from the members before each run, so changes made between two prompts take
// effect.
void* WColorDialog::PackCC() {
  W_TRACE_SCOPE("void* WColorDialog::PackCC()");
  if (!_record) return nullptr;
  _record->hwndOwner = PackOwner();
  int listed = _customColorList.GetCount();
  for (int i = 0; i < 16; ++i) {
    // Boxes without a listed colour get a grey ramp, from 255 at box 0 down to 255 - 240 = 15 at
    // box 15. Entries after the sixteenth are not shown.
    BYTE grey = static_cast<BYTE>(0xFF - 16 * i);
    _customColors[i] = i < listed ? _customColorList[i].GetRGB() : RGB(grey, grey, grey);
  }
  _record->lpCustColors = _customColors;
  if (_templateID.GetID()) {
    _record->Flags |= CC_ENABLETEMPLATE;
    _record->hInstance = reinterpret_cast<HWND>(PackTemplate(&_record->lpTemplateName));
  }
  // The flag may be left over from an earlier run, so it is cleared first and set again only when
  // there is a colour to start with. A colour value of 0 counts as none.
  _record->Flags &= ~static_cast<DWORD>(CC_RGBINIT);
  if (_color.GetColorValue() != 0) {
    _record->Flags |= CC_RGBINIT;
    _record->rgbResult = _color.GetRGB();
  }
  _record->lpfnHook = &WColorDlgHook;
  _record->lCustData = reinterpret_cast<LPARAM>(this);
  // ChangeStyle can switch the hook flag off, and without the hook no CreateEvent would be raised
  // and the title would not be set.
  _record->Flags |= CC_ENABLEHOOK;
  return _record;
}

WBool WColorDialog::UnpackCC(WBool ok) {
  W_TRACE_SCOPE("WBool WColorDialog::UnpackCC(WBool)");
  if (_record) {
    // After a cancel the colour from before the prompt stays.
    if (ok) _color.SetRGB(_record->rgbResult);
    // The custom colours come back after a cancel too: the edits survive.
    int listed = _customColorList.GetCount();
    // Only entries already in the list are updated and it does not grow: with three listed
    // colours, boxes 0 to 2 are read back.
    for (int i = 0; i < listed && i < 16; ++i) _customColorList[i].SetRGB(_customColors[i]);
  }
  OnDialogDestroy();
  return ok;
}

void WColorDialog::OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus) {
  OnModalDialogInitialize(dialog, focus);
}

UINT_PTR CALLBACK WColorDlgHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return VxModalDialogHook<WColorDialog, CHOOSECOLORA>(window, message, wParam, lParam);
}
