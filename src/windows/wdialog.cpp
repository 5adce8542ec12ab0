// Modeless dialogs: the library's dialog procedure, creation from dialog resources and
// in-memory templates, binding of control objects to dialog items, OK and Cancel routing,
// dialog keys in the thread's message filter, and the conversion of extended templates.
#include <vexmol/wapplication.hpp>
#include <vexmol/wbutton.hpp>
#include <vexmol/wcontrol.hpp>
#include <vexmol/wdebug.hpp>
#include <vexmol/wdialog.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wmodule.hpp>
#include <vexmol/wresid.hpp>
#include <vexmol/wtrace.hpp>

#include <cstring>

#include "windows/wwinimpl.hpp"

W_CLASS_IMPLEMENT(WModelessDialog, WForm)

const WEventHandlerList WModelessDialog::DefaultHandlerList[] = {
    {CloseEvent, W_EVENT_HANDLER(&WModelessDialog::DialogCloseEventHandler), nullptr, nullptr},
    {NullEvent, nullptr, nullptr, nullptr}};

namespace {

// Before the executable's module has a handle, GetModuleHandleA(nullptr) gives the instance of the
// program that started the process.
HINSTANCE ExeInstance() {
  HINSTANCE instance = WApplication::_exeModule.GetHandle();
  return instance ? instance : ::GetModuleHandleA(nullptr);
}

HINSTANCE InstanceOf(const WModule* module) {
  if (module && module->GetHandle()) return module->GetHandle();
  return ExeInstance();
}

// Called after a failed creation too, so a CreateEvent handler cannot take it for granted that the
// dialog has a window.
void RaiseDialogCreated(WWindow* dialog) {
  WCreateEventData record;
  record.reserved = 0;
  record.dialog = true;
  record.focusWindow = nullptr;
  dialog->CallEventHandler(CreateEvent, dialog, &record);
}

}  // namespace

// ---- construction ------------------------------------------------------------------------

WModelessDialog::WModelessDialog(WWindow* parent)
    : WForm(),
      _dialogProcedure(&WModelessDialog::DialogProc),
      _okButton(nullptr),
      _cancelButton(nullptr) {
  WWindow::SetParent(parent);
  // Installs the default close handler: a CloseEvent that reaches it dismisses the dialog.
  SetEventHandlerList(DefaultHandlerList, nullptr);
}

WModelessDialog::~WModelessDialog() {
  // The window must go while this object is still whole, because destroying it sends WM_DESTROY to
  // DialogProc, which walks the dialog's controls.
  if (_handle) WModelessDialog::Dismiss(0);
  _dialogProcedure = nullptr;
}

WStyle WModelessDialog::GetDefaultStyle() const { return 0x90CA0000UL; }

// Compares windows, not contents; two dialogs that have no window yet are equal.
WInt WModelessDialog::operator==(const WModelessDialog& other) const {
  return _handle == other._handle ? 1 : 0;
}

// ---- buttons and closing -----------------------------------------------------------------

WCommandButton* WModelessDialog::SetOKButton(WCommandButton* button) {
  // The dialog only remembers the button and never deletes it. It must stay alive while
  // registered, since WM_COMMAND is offered to it first; passing null unregisters it.
  WCommandButton* previous = _okButton;
  _okButton = button;
  return previous;
}

WCommandButton* WModelessDialog::SetCancelButton(WCommandButton* button) {
  WCommandButton* previous = _cancelButton;
  _cancelButton = button;
  return previous;
}

// OK and Cancel both end in the same CloseEvent, so a handler that must tell them apart has to
// listen to OKEvent and CancelEvent or to the buttons.
WBool WModelessDialog::OKButtonCallback(WWindow*, WEventData*) {
  W_TRACE_SCOPE("WBool WModelessDialog::OKButtonCallback(WWindow*, WEventData*)");
  return CallEventHandler(CloseEvent, this, nullptr);
}

WBool WModelessDialog::CancelButtonCallback(WWindow*, WEventData*) {
  W_TRACE_SCOPE("WBool WModelessDialog::CancelButtonCallback(WWindow*, WEventData*)");
  return CallEventHandler(CloseEvent, this, nullptr);
}

// Answering true marks the event as handled, which stops WM_CLOSE from going on to WForm.
WBool WModelessDialog::DialogCloseEventHandler(WModelessDialog*, WEventData*) {
  W_TRACE_SCOPE("WBool WModelessDialog::DialogCloseEventHandler(WModelessDialog*, WEventData*)");
  Dismiss(0);
  return true;
}

// The value is ignored for a modeless dialog. A second call finds no handle and does nothing, and
// the object can be given a new window afterwards.
void WModelessDialog::Dismiss(WULong) {
  W_TRACE_SCOPE("void WModelessDialog::Dismiss(WULong)");
  if (!_handle) return;
  Destroy();
  _handle = nullptr;
}

WBool WModelessDialog::Destroy() { return WWindow::Destroy(); }

// ---- data exchange -----------------------------------------------------------------------

WBool WModelessDialog::DDxInitializeControls() {
  W_TRACE_SCOPE("WBool WModelessDialog::DDxInitializeControls()");
  for (WInt i = 0; i < GetControlCount(); ++i) {
    WControl* control = GetControl(i);
    if (control) control->DDxIn();
  }
  return true;
}

// The counterpart for leaving: ProcessMessage calls it when OK was pressed and nothing handled the
// command.
WBool WModelessDialog::DDxUpdateControls() {
  W_TRACE_SCOPE("WBool WModelessDialog::DDxUpdateControls()");
  for (WInt i = 0; i < GetControlCount(); ++i) {
    WControl* control = GetControl(i);
    if (control) control->DDxOut();
  }
  return true;
}

// ---- the dialog procedure ----------------------------------------------------------------

void* WModelessDialog::GetTargetWindowProc() const {
  return reinterpret_cast<void*>(&WModelessDialog::DialogProc);
}

// Together with GetTargetWindowProc this names the slot the library's procedure sits in: the
// dialog procedure, not the window procedure, which stays with the system's dialog class.
WInt WModelessDialog::GetTargetOffset() const { return DWL_DLGPROC; }

// Default handling belongs to the system's dialog window procedure, which does it when DialogProc
// returns FALSE. Doing it here as well would do it twice.
WBool WModelessDialog::DefaultProcess(const WMessage&, WLong&) { return false; }

WBool WModelessDialog::CallNextWindowProcedure(const WMessage& message, WLong& result) {
  if (!_handle || !_previousProcedure) return false;
  // A previous procedure that is this one would call itself without end.
  if (reinterpret_cast<void*>(_previousProcedure) == GetTargetWindowProc()) return false;
  result = ::CallWindowProcA(_previousProcedure, _handle, message.message, message.wParam,
                             message.lParam);
  // A dialog procedure answers nonzero for a message it handled, so the result doubles as the
  // answer.
  return result != 0;
}

// Finds the object for the window, lets ProcessMessage try the message, then the previous
// procedure, and turns the outcome into what the dialog manager expects. The object is bound at
// WM_INITDIALOG, whose lParam carries the pointer given to the create call.
INT_PTR CALLBACK WModelessDialog::DialogProc(HWND window, UINT msg, WPARAM wParam,
                                              LPARAM lParam) {
  WMessage message(window, msg, static_cast<unsigned long>(wParam),
                   static_cast<unsigned long>(lParam));
  WWindow* object;
  if (msg == WM_INITDIALOG) {
    // Any program can send or post WM_INITDIALOG: lParam is taken as the object only for a
    // dialog being created, which has no object yet.
    object = VxWindowLookup(window) ? nullptr : reinterpret_cast<WModelessDialog*>(lParam);
    // Attached before the message is processed, because the WM_INITDIALOG case looks up items
    // through _handle.
    if (object) object->AttachToWindow(window, true, true);
  } else {
    object = VxWindowLookupInline(window);
  }
  // Messages such as WM_SETFONT come before WM_INITDIALOG, when no object is bound yet; FALSE
  // leaves them to the system.
  if (!object) return FALSE;

  // For these messages the system takes the return value itself as the brush, so the result must
  // not be reduced to TRUE or go through DWL_MSGRESULT.
  const bool colour = msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC;
  WLong result = 0;
  WBool handled = object->ProcessMessage(message, result);
  if (handled && colour) return static_cast<INT_PTR>(result);

  if (msg == WM_DESTROY) {
    // Looked up again because a handler may have deleted the object while it processed the
    // message; the old pointer is not used from here on.
    WWindow* still = VxWindowLookup(window);
    // The dialog keeps its controls for its next window: they let go of its items before the
    // items are destroyed, so they stay listed, unbound, for the next WM_INITDIALOG.
    if (still && still->IsDerivedFrom(WModelessDialog::ClassID())) {
      WModelessDialog* dialog = static_cast<WModelessDialog*>(still);
      for (WInt i = 0; i < dialog->GetControlCount(); ++i) {
        WControl* control = dialog->GetControl(i);
        WWindowHandle item = control ? control->GetHandle() : nullptr;
        // Only controls whose item lies inside this window are released; one bound elsewhere keeps
        // its window.
        if (item && ::IsChild(window, item)) control->DetachFromWindow();
      }
    }
    if (still) {
      // A modal dialog that was dismissed has let go of its handle already: only the
      // window's binding is left to remove.
      if (still->GetHandle() == window)
        still->DetachFromWindow();
      else
        VxWindowRemoveProperty(window);
    }
    // Null if the object is gone, which skips the previous procedure below.
    object = still;
  }
  if (!handled && object) handled = object->CallNextWindowProcedure(message, result);
  if (colour) return handled ? static_cast<INT_PTR>(result) : FALSE;
  ::SetWindowLongA(window, DWL_MSGRESULT, static_cast<LONG>(result));
  // FALSE makes the dialog manager carry out its default action. For WM_INITDIALOG the value means
  // something else: TRUE lets the system set the first focus.
  return handled ? TRUE : FALSE;
}

// ---- messages ----------------------------------------------------------------------------

WBool WModelessDialog::ProcessMessage(const WMessage& message, WLong& result) {
  W_TRACE_SCOPE("WBool WModelessDialog::ProcessMessage(const WMessage&, WLong&)");
  switch (message.message) {
    case WM_CLOSE:
      // Without a handler that answers true the message goes on to WForm.
      if (CallEventHandler(CloseEvent, this, nullptr)) {
        result = 0;
        return true;
      }
      break;
    case WM_INITDIALOG: {
      for (WInt i = 0; i < GetControlCount(); ++i) {
        WControl* control = GetControl(i);
        if (!control) continue;
        // Controls are matched to items by their window ID. One without an item in this template
        // stays unbound, and its turn can come with another window.
        HWND item = ::GetDlgItem(_handle, static_cast<int>(control->GetWindowID()));
        if (item) control->AttachToWindow(item, false, true);
      }
      WEventData record;
      // Starts at 1, so the system sets the focus unless the handler puts 0 there after setting it
      // itself. A handler that answers true also takes over the loading of the controls, as
      // DDxInitializeControls is then skipped.
      record.result = 1;
      if (CallEventHandler(InitializeEvent, this, &record)) return record.result != 0;
      DDxInitializeControls();
      return true;
    }
    case WM_COMMAND: {
      // Only controls send their window handle along; commands from menus and accelerators have 0
      // here and go to WForm.
      if (!message.lParam) break;
      const WUInt id = LOWORD(message.wParam);
      const WNotify code = HIWORD(message.wParam);
      const WNotifyInfo info = message.lParam;
      // The whole wParam is compared, so the notification code must be 0, a click. Code 5 from the
      // same button gives 0x00050001, which is not IDOK, and goes the way of an ordinary control
      // further down.
      if (message.wParam == IDOK || message.wParam == IDCANCEL) {
        const bool ok = message.wParam == IDOK;
        WCommandButton* button = ok ? _okButton : _cancelButton;
        WBool handled = false;
        // The command is offered in a fixed order and stops at the first taker: the registered
        // button, the dialog's own item, then OKEvent or CancelEvent.
        if (button) handled = button->ProcessCommand(id, code, info, result);
        if (!handled) {
          WWindow* item = FindWindowA(::GetDlgItem(_handle, ok ? IDOK : IDCANCEL));
          // The registered button may be that item: it was offered the command already.
          if (item && item != button) handled = item->ProcessCommand(id, code, info, result);
        }
        if (!handled) {
          WEventData record;
          handled = CallEventHandler(ok ? OKEvent : CancelEvent, this, &record);
        }
        // An OK that nobody handled still moves the data out of the controls. It does not close
        // the dialog; that is left to a handler.
        if (!handled && ok) DDxUpdateControls();
        return handled;
      }
      WWindow* item = FindWindowA(::GetDlgItem(_handle, static_cast<int>(id)));
      if (item && item->IsDerivedFrom(WControl::ClassID()))
        return item->ProcessCommand(id, code, info, result);
      break;
    }
    default:
      break;
  }
  return WForm::ProcessMessage(message, result);
}

// Gives dialog keys such as Tab, Enter and Esc their meaning in a modeless dialog, which has no
// message loop of its own to do it. The keys are left alone while a window of the thread has the
// mouse captured.
WBool WModelessDialog::FilterMessage(WMessage& message, WBool& swallow) {
  if (WForm::FilterMessage(message, swallow)) return true;
  if (message.message >= WM_KEYFIRST && message.message <= 0x108 && !::GetCapture() && _handle) {
    MSG record;
    VxToMSG(message, record);
    if (::IsDialogMessageA(_handle, &record)) {
      // IsDialogMessageA has already translated and dispatched the message, so the loop must not
      // dispatch it again.
      swallow = true;
      return true;
    }
  }
  return false;
}

// ---- creation ----------------------------------------------------------------------------

WBool WModelessDialog::LoadWindow(WWindow* parent, const WResourceID& id, const WModule* module) {
  W_TRACE_SCOPE("WBool WModelessDialog::LoadWindow(WWindow*, const WResourceID&, const WModule*)");
  HINSTANCE instance = InstanceOf(module);
  HWND parentHandle = parent ? parent->GetHandle() : nullptr;
  SetParent(parent);

  DLGTEMPLATE* converted = nullptr;
  HRSRC located = ::FindResourceA(instance, id.GetID(), RT_DIALOG);
  // Only where VxOSType answers 3 is an extended template turned into a plain one; elsewhere, or
  // if the conversion yields nothing, the system loads the resource directly.
  if (located && VxOSType() == 3) {
    HGLOBAL loaded = ::LoadResource(instance, located);
    const void* resource = loaded ? ::LockResource(loaded) : nullptr;
    if (resource && WIsDialogTemplateEx(resource)) converted = WConvertDialogTemplateEx(resource);
  }
  HWND made;
  if (converted)
    made = ::CreateDialogIndirectParamA(instance, converted, parentHandle,
                                        &WModelessDialog::DialogProc,
                                        reinterpret_cast<LPARAM>(this));
  else
    made = ::CreateDialogParamA(instance, id.GetID(), parentHandle, &WModelessDialog::DialogProc,
                                reinterpret_cast<LPARAM>(this));
  if (!made) {
    // Saved because the assertion may make calls that change the thread's last error.
    DWORD reason = ::GetLastError();
    WDebug::Assert(nullptr, "hdl != 0", "Dialog creation unsuccessful",
                   "WBool WModelessDialog::LoadWindow(WWindow*, const WResourceID&, const WModule*)",
                   __FILE__, __LINE__);
    ::SetLastError(reason ? reason : ERROR_RESOURCE_NAME_NOT_FOUND);
  }
  // Normally WM_INITDIALOG has stored the handle by now; this covers a window that did not get
  // bound that way.
  if (made && made != _handle) SetHandle(made);
  // Kept across the event handlers and the deallocation, so a caller still finds the cause of a
  // failed creation.
  DWORD reason = ::GetLastError();
  RaiseDialogCreated(this);
  // The system reads the template only during the create call, so it can go once that has
  // returned.
  if (converted) WMemory::Deallocate(converted, false);
  if (!made) ::SetLastError(reason);
  return made != nullptr;
}

WBool WModelessDialog::MakeWindow(WWindow* parent, WUInt, const char*, const char*,
                                  const WRect& rectangle, WStyle style, WStyle extendedStyle,
                                  void*) {
  W_TRACE_SCOPE(
      "WBool WModelessDialog::MakeWindow(WWindow*, WUInt, const char*, const char*, const "
      "WRect&, WStyle, WStyle, void*)");
  LONG units = ::GetDialogBaseUnits();
  // A dialog unit is a quarter of the average character width and an eighth of its height. With
  // base units of 8 by 16 both factors are 2.0, so a width of 300 pixels becomes 150 units.
  float horizontal = LOWORD(units) * 0.25f;
  float vertical = HIWORD(units) * 0.125f;
  SetParent(parent);
  HWND parentHandle = parent ? parent->GetHandle() : nullptr;

  // Header, then the empty menu, class and title.
  const WULong size = sizeof(DLGTEMPLATE) + 3 * sizeof(WORD);
  DLGTEMPLATE* dialogTemplate = static_cast<DLGTEMPLATE*>(WMemory::Allocate(size, false));
  if (!dialogTemplate) return false;
  // The zeroed words after the header mean no menu, the standard dialog class and an empty title.
  memset(dialogTemplate, 0, size);
  dialogTemplate->style = style;
  dialogTemplate->dwExtendedStyle = extendedStyle;
  dialogTemplate->cdit = 0;
  dialogTemplate->x = static_cast<short>(rectangle.x);
  dialogTemplate->y = static_cast<short>(rectangle.y);
  dialogTemplate->cx = static_cast<short>(static_cast<int>(rectangle.width / horizontal));
  dialogTemplate->cy = static_cast<short>(static_cast<int>(rectangle.height / vertical));

  HWND made = ::CreateDialogIndirectParamA(ExeInstance(), dialogTemplate, parentHandle,
                                           &WModelessDialog::DialogProc,
                                           reinterpret_cast<LPARAM>(this));
  DWORD reason = ::GetLastError();
  WMemory::Deallocate(dialogTemplate, false);
  if (made && made != _handle) SetHandle(made);
  RaiseDialogCreated(this);
  if (!made) ::SetLastError(reason);
  return made != nullptr;
}

// ---- dialog templates --------------------------------------------------------------------

namespace {

// Rounds up to a multiple of 4: 21 becomes 24, and 24 stays.
inline WULong Align4(WULong offset) { return (offset + 3) & ~3UL; }

// The byte size of a field that is either 0xFFFF plus an ordinal or a UTF-16 string.
WULong OrdinalOrStringSize(const WByte* at) {
  const WORD* words = reinterpret_cast<const WORD*>(at);
  // The marker and the ordinal take one word each. An empty string is a single zero word, so the
  // smallest field is 2 bytes.
  if (words[0] == 0xFFFF) return 4;
  return static_cast<WULong>(WDialogTemplateStringSize(at));
}

// Copies such a field and answers its size.
WULong CopyOrdinalOrString(WByte* out, const WByte* in) {
  WULong n = OrdinalOrStringSize(in);
  memcpy(out, in, n);
  return n;
}

// Offsets into an extended template (DLGTEMPLATEEX) and its items (DLGITEMTEMPLATEEX).
const WULong kExHeader = 26;    // dlgVer .. cy
const WULong kExItemHeader = 24;  // helpID .. id
const WULong kHeader = 18;      // DLGTEMPLATE
const WULong kItemHeader = 18;  // DLGITEMTEMPLATE

inline WORD Word(const WByte* at) { return *reinterpret_cast<const WORD*>(at); }
inline DWORD Dword(const WByte* at) { return *reinterpret_cast<const DWORD*>(at); }
inline void PutWord(WByte* at, WORD v) { *reinterpret_cast<WORD*>(at) = v; }
inline void PutDword(WByte* at, DWORD v) { *reinterpret_cast<DWORD*>(at) = v; }

// The byte size of the extended template, walked field by field.
WULong ExtendedTemplateSize(const WByte* in) {
  DWORD style = Dword(in + 12);
  WORD count = Word(in + 16);
  WULong at = kExHeader;
  at += OrdinalOrStringSize(in + at);  // menu
  at += OrdinalOrStringSize(in + at);  // class
  at += WDialogTemplateStringSize(in + at);  // title
  if (style & DS_SETFONT) {
    // Point size, weight, italic and charset, 6 bytes in all, precede the font name.
    at += 6;
    at += WDialogTemplateStringSize(in + at);
  }
  for (WORD i = 0; i < count; ++i) {
    // Each item starts on a 4-byte boundary counted from the start of the template.
    at = Align4(at) + kExItemHeader;
    at += OrdinalOrStringSize(in + at);
    at += OrdinalOrStringSize(in + at);
    WORD extra = Word(in + at);
    // The count word is followed by that many bytes of creation data.
    at += 2 + extra;
  }
  return at;
}

}  // namespace

WBool WIsDialogTemplateEx(const void* resource) {
  if (!resource) return false;
  // An extended template has 0xFFFF as its second word; in a plain one that word is the upper half
  // of the style.
  return reinterpret_cast<const WORD*>(resource)[1] == 0xFFFF;
}

// Counts bytes and includes the terminator: "OK" takes 6 and an empty string 2. Only a null
// pointer gives 0.
WInt WDialogTemplateStringSize(const void* text) {
  if (!text) return 0;
  const WORD* words = static_cast<const WORD*>(text);
  WInt n = 0;
  while (words[n]) ++n;
  return (n + 1) * 2;
}

// Rewrites an extended template in plain form. Two offsets run side by side, src through the input
// and dst through the output, because the fields differ in size and order. The caller frees the
// result with WMemory::Deallocate and false, as LoadWindow does.
DLGTEMPLATE* WConvertDialogTemplateEx(const void* templateEx) {
  W_TRACE_SCOPE("DLGTEMPLATE* WConvertDialogTemplateEx(const void*)");
  if (!templateEx) return nullptr;
  const WByte* in = static_cast<const WByte*>(templateEx);
  // The plain form is never larger than the extended one; twice its size leaves room for
  // every alignment.
  WULong room = 2 * (ExtendedTemplateSize(in) + 4);
  WByte* out = static_cast<WByte*>(WMemory::Allocate(room, false));
  if (!out) return nullptr;
  // Padding between items and the unused tail are then zero without being written.
  memset(out, 0, room);

  const DWORD style = Dword(in + 12);
  const WORD count = Word(in + 16);
  // The plain form has the style first and the extended style second, the reverse of the input.
  PutDword(out + 0, style);
  PutDword(out + 4, Dword(in + 8));  // exStyle
  PutWord(out + 8, count);
  memcpy(out + 10, in + 18, 8);  // x, y, cx, cy
  WULong src = kExHeader;
  WULong dst = kHeader;
  for (int field = 0; field < 2; ++field) {  // menu, class
    WULong n = CopyOrdinalOrString(out + dst, in + src);
    src += n;
    dst += n;
  }
  WULong n = WDialogTemplateStringSize(in + src);  // title
  memcpy(out + dst, in + src, n);
  src += n;
  dst += n;
  if (style & DS_SETFONT) {
    PutWord(out + dst, Word(in + src));  // pointsize; weight, italic, charset dropped
    src += 6;
    dst += 2;
    n = WDialogTemplateStringSize(in + src);
    memcpy(out + dst, in + src, n);
    src += n;
    dst += n;
  }
  // Items start aligned in the output too; without items nothing follows the header fields.
  if (count) dst = Align4(dst);
  for (WORD i = 0; i < count; ++i) {
    src = Align4(src);
    const WByte* item = in + src;
    WByte* target = out + dst;
    PutDword(target + 0, Dword(item + 8));   // style
    PutDword(target + 4, Dword(item + 4));   // exStyle
    memcpy(target + 8, item + 12, 8);        // x, y, cx, cy
    // An ID of -1, common for static text, becomes 0xFFFF.
    PutWord(target + 16, LOWORD(Dword(item + 20)));  // id, low 16 bits
    src += kExItemHeader;
    dst += kItemHeader;
    for (int field = 0; field < 2; ++field) {  // class, title
      WULong size = CopyOrdinalOrString(out + dst, in + src);
      src += size;
      dst += size;
    }
    WORD extra = Word(in + src);
    // Steps over the creation data in the input, which may have any length; the next pass aligns
    // src again.
    src += 2 + extra;
    PutWord(out + dst, 0);  // the creation data is dropped
    // Past the zero count and up to the next boundary: an offset of 76 becomes 78 and then 80.
    dst = Align4(dst + 2);
  }
  return reinterpret_cast<DLGTEMPLATE*>(out);
}
