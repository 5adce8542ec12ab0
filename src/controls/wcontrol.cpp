// The control base: the parent's control list, the font and colours of a new control's window,
// the data-exchange hooks and the one-time start of the common-controls library.
#include <vexmol/wcontrol.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

W_CLASS_IMPLEMENT(WControl, WWindow)

namespace {
WBool g_commonControlsInitialized = false;
}  // namespace

WControl::WControl() : WWindow(nullptr, nullptr) {
  W_TRACE_SCOPE("WControl::WControl()");
  SetBackColor(WColor(WColorNone));
  SetForeColor(WColor(WColorNone));
  SetDragMode(WDMPlain);
}

WControl::~WControl() {
  W_TRACE_SCOPE("WControl::~WControl()");
  if (_parent) _parent->RemoveControl(this);
}

WBool WControl::SetParent(const WWindow* parent) {
  W_TRACE_SCOPE("WBool WControl::SetParent(const WWindow*)");
  WWindow* old = _parent;
  WBool done = WWindow::SetParent(parent);
  if (done && parent != old) {
    if (old) old->RemoveControl(this);
    if (parent) const_cast<WWindow*>(parent)->AddControl(this);
  }
  return done;
}

WBool WControl::MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) {
  W_TRACE_SCOPE(
      "WBool WControl::MakeWindow(WWindow*, WUInt, const char*, const char*, const WRect&, WStyle, "
      "WStyle, void*)");
  SetParent(parent);
  WBool made = WWindow::MakeWindow(parent, id, className, text, rectangle, style, extendedStyle,
                                   createParameter);
  // The font and colour steps must not replace the reason of a failure.
  DWORD reason = made ? 0 : ::GetLastError();
  if (parent && _handle) {
    WFont font = parent->GetFont();
    ::SendMessageA(_handle, WM_SETFONT, reinterpret_cast<WPARAM>(font.GetHandle()), 1);
  }
  // Copies first: the setters replace the stored colours.
  WColor back = _backColor ? *_backColor : WColor();
  WColor fore = _foreColor ? *_foreColor : WColor();
  SetBackColor(back);
  SetForeColor(fore);
  if (!made) ::SetLastError(reason);
  return made;
}

WBool WControl::DDxIn() { return true; }

WBool WControl::DDxOut() { return true; }

WBool WControl::InitializeCommonControls() {
  W_TRACE_SCOPE("WBool WControl::InitializeCommonControls()");
  if (!g_commonControlsInitialized) {
    ::InitCommonControls();
    g_commonControlsInitialized = true;
  }
  return g_commonControlsInitialized;
}
