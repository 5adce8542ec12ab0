// The up-down control: value, range, buddy, steps and re-creation.
#include <vexmol/werror.hpp>
#include <vexmol/wtextbox.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wupdown.hpp>

#include <commctrl.h>

#include "vxinternal.hpp"

W_CLASS_IMPLEMENT(WUpDown, WControl)

WDeltaPositionEventData::WDeltaPositionEventData() : position(0), delta(0) {}

// Only the wish for a text box is kept here; the box itself is made in MakeWindow, since it needs
// the parent and the control's rectangle.
WUpDown::WUpDown(WBool autoBuddy)
    : _autoBuddyWanted(autoBuddy), _autoBuddy(nullptr), _increment(1) {}

WUpDown::~WUpDown() {
  W_TRACE_SCOPE("WUpDown::~WUpDown()");
  // The text box made by CreateAutoEdit belongs to this object. A buddy set from outside through
  // SetBuddy is not stored in a member and is not deleted here.
  delete _autoBuddy;
  _autoBuddy = nullptr;
}

const char* WUpDown::InitializeClass() {
  WControl::InitializeCommonControls();
  return UPDOWN_CLASSA;
}

WStyle WUpDown::GetDefaultStyle() const {
  // UDS_SETBUDDYINT makes the control write its position into the buddy's text. UDS_AUTOBUDDY is
  // left out, so the control picks no neighbouring window as its buddy by itself.
  return WS_CHILD | WS_VISIBLE | UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
}

WBool WUpDown::MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                          const WRect& rectangle, WStyle style, WStyle extendedStyle,
                          void* createParameter) {
  W_TRACE_SCOPE(
      "WBool WUpDown::MakeWindow(WWindow*, WUInt, const char*, const char*, const WRect&, WStyle, "
      "WStyle, void*)");
  WBool visible = (style & WS_VISIBLE) != 0;
  SetParent(parent);
  // The control is created hidden and shown further down, after the buddy is attached, so that its
  // move to the buddy's edge is not seen.
  WBool made = LocalMakeWindow(id, className, text, rectangle, style & ~WS_VISIBLE, extendedStyle,
                               createParameter);
  // A re-created control keeps the text box it made before.
  if (made && _autoBuddyWanted) made = CreateAutoEdit() != nullptr || _autoBuddy != nullptr;
  if (visible) {
    if (_autoBuddy) _autoBuddy->SetVisible(true);
    SetVisible(true);
  }
  return made;
}

WBool WUpDown::LocalMakeWindow(WUInt id, const char*, const char*, const WRect& rectangle,
                               WStyle style, WStyle, void* createParameter) {
  W_TRACE_SCOPE(
      "WBool WUpDown::LocalMakeWindow(WUInt, const char*, const char*, const WRect&, WStyle, "
      "WStyle, void*)");
  InitializeClass();
  WWindow* parent = GetParent();
  // Until SetRange is called the control runs from 0 to 9 and stands at 0. The create parameter is
  // passed on as the window handle of a first buddy.
  HWND made =
      ::CreateUpDownControl(style, rectangle.x, rectangle.y, rectangle.width, rectangle.height,
                            parent ? parent->GetHandle() : nullptr, static_cast<int>(id),
                            VxLibraryInstance(), static_cast<HWND>(createParameter), 9, 0, 0);
  if (!made) {
    WError::SetLastError(WErrorWindowCreateFailed);
    return false;
  }
  // A window that is already this object's handle is not attached a second time.
  if (made != _handle) {
    AttachToWindow(made, true, true);
    Move(rectangle, true);
  }
  return true;
}

WTextBox* WUpDown::CreateAutoEdit() {
  W_TRACE_SCOPE("WTextBox* WUpDown::CreateAutoEdit()");
  // Null also means that a box exists already, which MakeWindow tells from a failure by looking at
  // _autoBuddy.
  if (_autoBuddy) return nullptr;
  WStyle own = GetStyle();
  WStyle style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
  if (own & 0x8000) style |= ES_READONLY;
  // Bit 0x4000 overrules the other two and leaves the text at the left; 0x2000 overrules 0x1000.
  // So 0x3000 centres the text and 0x6000 leaves it at the left.
  if (!(own & 0x4000)) {
    if (own & 0x2000)
      style |= ES_CENTER;
    else if (own & 0x1000)
      style |= ES_RIGHT;
  }
  WTextBox* box = new WTextBox;
  // The box first takes the control's whole rectangle. SetBuddy then makes the control place
  // itself at the box's right edge and narrow the box to make room.
  if (!box->Create(GetParent(), GetRectangle(false), nullptr, style, 0)) {
    delete box;
    return nullptr;
  }
  _autoBuddy = box;
  SetBuddy(box);
  return box;
}

WBool WUpDown::SetValue(WShort value) {
  ::SendMessageA(_handle, UDM_SETPOS, 0, MAKELPARAM(value, 0));
  return true;
}

// An answer of 0 may be a real position or a failure. The last error tells them apart, because a
// good read resets it to 0.
WShort WUpDown::GetValue() const {
  LRESULT answer = ::SendMessageA(_handle, UDM_GETPOS, 0, 0);
  // A high word that is not 0 flags a buddy text that is no number in the range; its low
  // word is then no value.
  if (!_handle || HIWORD(answer) != 0) {
    WError::SetLastError(_handle ? static_cast<WULong>(ERROR_INVALID_DATA)
                                 : WErrorWindowNotCreated);
    return 0;
  }
  WError::SetLastError(0);
  return static_cast<WShort>(LOWORD(answer));
}

WBool WUpDown::SetRange(const WRange& range) {
  ::SendMessageA(_handle, UDM_SETRANGE, 0,
                 MAKELPARAM(static_cast<WORD>(range.start), static_cast<WORD>(range.end)));
  return true;
}

WRange WUpDown::GetRange() const {
  LRESULT answer = ::SendMessageA(_handle, UDM_GETRANGE, 0, 0);
  WRange range;
  // Each half is read as a signed 16-bit number: 0xFFF6 comes back as -10, not 65526.
  range.start = static_cast<short>(LOWORD(answer));
  range.end = static_cast<short>(HIWORD(answer));
  return range;
}

WBool WUpDown::SetBuddy(WWindow* buddy) {
  HWND handle = buddy ? buddy->GetHandle() : nullptr;
  // The buddy in force is not set again, because each UDM_SETBUDDY aligns the control anew and
  // would narrow the buddy once more. A null handle is always sent and detaches the buddy.
  if (!handle || reinterpret_cast<HWND>(::SendMessageA(_handle, UDM_GETBUDDY, 0, 0)) != handle)
    ::SendMessageA(_handle, UDM_SETBUDDY, reinterpret_cast<WPARAM>(handle), 0);
  return true;
}

WWindow* WUpDown::GetBuddy() const {
  return FindWindowA(reinterpret_cast<HWND>(::SendMessageA(_handle, UDM_GETBUDDY, 0, 0)));
}

WBool WUpDown::SetIncrement(int increment) {
  // Kept in a member so that CloneWindow can give the step to the new window.
  _increment = increment;
  // A single entry that starts at second 0 keeps the step the same however long an arrow is held.
  UDACCEL acceleration = {0, static_cast<UINT>(increment)};
  return ::SendMessageA(_handle, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&acceleration)) != 0;
}

WBool WUpDown::SetBase(WShort base) {
  return ::SendMessageA(_handle, UDM_SETBASE, static_cast<WPARAM>(base), 0) != 0;
}

WShort WUpDown::GetBase() const {
  return static_cast<WShort>(::SendMessageA(_handle, UDM_GETBASE, 0, 0));
}

WBool WUpDown::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  W_TRACE_SCOPE("WBool WUpDown::ProcessCommand(WUInt, WNotify, WNotifyInfo, WLong&)");
  if (code == static_cast<WNotify>(UDN_DELTAPOS) && info) {
    NMUPDOWN* step = reinterpret_cast<NMUPDOWN*>(info);
    WDeltaPositionEventData record;
    // The position is a signed 16-bit value in the answer's low word.
    record.position = static_cast<WShort>(LOWORD(::SendMessageA(_handle, UDM_GETPOS, 0, 0)));
    record.delta = step->iDelta;
    record.result = 0;
    WBool handled = CallEventHandler(DeltaPositionEvent, this, &record);
    // Written back before the handled test, so a handler's change of the delta reaches the control
    // even when the handler answers false.
    step->iPos = static_cast<int>(record.position);
    step->iDelta = static_cast<int>(record.delta);
    result = record.result;
    // The result goes back to the control, where a value other than 0 cancels the step.
    if (handled) return true;
  }
  return WControl::ProcessCommand(id, code, info, result);
}

WBool WUpDown::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WUpDown::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  // These settings live in the native window and end with it, so they are read before the base
  // class replaces it.
  WWindow* buddy = GetBuddy();
  WShort base = GetBase();
  WRange range = GetRange();
  int increment = _increment;
  LRESULT value = ::SendMessageA(_handle, UDM_GETPOS, 0, 0);
  WBool cloned = WControl::CloneWindow(style, extendedStyle, createParameter);
  // The range must precede the value, because the control holds a position within its range: 50
  // sent to a new control that still runs from 0 to 9 would end as 9. The buddy comes first so
  // that the restored value is written into its text.
  SetBuddy(buddy);
  SetBase(base);
  SetRange(range);
  SetIncrement(increment);
  SetValue(static_cast<WShort>(LOWORD(value)));
  return cloned;
}
