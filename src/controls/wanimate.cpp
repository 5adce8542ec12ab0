// The animation control: opening clips from files and resources, playing, the style options
// and the start and stop notifications.
#include <vexmol/wanimate.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

// Drives the system's animation control by messages and remembers where the last clip came from.
// Both Open methods record the source and then hand the name to SendOpen, and CloneWindow uses
// that record to load the clip again into the rebuilt window. Notifications travel the other way:
// ProcessCommand turns start and stop into events and passes on what no handler takes.
W_CLASS_IMPLEMENT(WAnimation, WControl)

WAnimationEventData::WAnimationEventData() : reserved(0) {}

WAnimation::WAnimation() : _fileName(), _resource(0), _fromFile(false), _fromResource(false) {
  W_TRACE_SCOPE("WAnimation::WAnimation()");
}

WAnimation::~WAnimation() {
  W_TRACE_SCOPE("WAnimation::~WAnimation()");
  // The handle can outlive its window, so both are tested before the clip is stopped and closed.
  if (_handle && ::IsWindow(_handle)) {
    Stop();
    Close();
  }
}

const char* WAnimation::InitializeClass() {
  // The window class belongs to the common controls library, which has to be initialised before a
  // window of that class can be created.
  WControl::InitializeCommonControls();
  return ANIMATE_CLASSA;
}

WStyle WAnimation::GetDefaultStyle() const {
  return WS_CHILD | WS_VISIBLE | ACS_CENTER | ACS_TRANSPARENT;
}

WBool WAnimation::SendOpen(const char* name) {
  // Without a window nothing is opened, but the callers have already recorded the source.
  if (!_handle) return false;
  // A resource clip is looked up in the executable, where a program keeps its resources; the
  // control's own instance would be this library's.
  HINSTANCE module = IS_INTRESOURCE(name) && name ? ::GetModuleHandleA(nullptr) : nullptr;
  // A null name makes ACM_OPEN close the clip. It also passes IS_INTRESOURCE, which is why the
  // module is chosen only for a name that is not null.
  return ::SendMessageA(_handle, ACM_OPENA, reinterpret_cast<WPARAM>(module),
                        reinterpret_cast<LPARAM>(name)) != 0;
}

WBool WAnimation::Open(const char* file) {
  W_TRACE_SCOPE("WBool WAnimation::Open(const char*)");
  // The source is recorded before the clip is opened and whatever the outcome. The two flags
  // exclude each other, so the latest Open decides what CloneWindow loads.
  _fileName = file;
  _fromFile = true;
  _fromResource = false;
  return SendOpen(file);
}

WBool WAnimation::Open(const WResourceID& id) {
  W_TRACE_SCOPE("WBool WAnimation::Open(const WResourceID&)");
  _resource = id;
  _fromResource = true;
  _fromFile = false;
  return SendOpen(MAKEINTRESOURCEA(LOWORD(id.GetIDAsInt())));
}

WBool WAnimation::Close() {
  W_TRACE_SCOPE("WBool WAnimation::Close()");
  return _handle && ::SendMessageA(_handle, ACM_OPENA, 0, 0) != 0;
}

WBool WAnimation::Play(WInt repeat, WShort from, WShort to) {
  W_TRACE_SCOPE("WBool WAnimation::Play(WInt, WShort, WShort)");
  // The frames travel as two 16-bit halves, the first frame in the low word. A last frame of -1
  // becomes 0xFFFF, which the control reads as the end of the clip; a repeat of -1 plays without
  // end.
  return _handle && ::SendMessageA(_handle, ACM_PLAY, static_cast<WPARAM>(repeat),
                                   MAKELPARAM(static_cast<WORD>(from), static_cast<WORD>(to))) != 0;
}

WBool WAnimation::Stop() {
  W_TRACE_SCOPE("WBool WAnimation::Stop()");
  return _handle && ::SendMessageA(_handle, ACM_STOP, 0, 0) != 0;
}

WBool WAnimation::GetAutoPlay() const { return (GetStyle() & ACS_AUTOPLAY) != 0; }
WBool WAnimation::SetAutoPlay(WBool on) { return ChangeStyle(ACS_AUTOPLAY, on, false); }
WBool WAnimation::GetCentered() const { return (GetStyle() & ACS_CENTER) != 0; }
WBool WAnimation::SetCentered(WBool on) { return ChangeStyle(ACS_CENTER, on, false); }
WBool WAnimation::GetTransparent() const { return (GetStyle() & ACS_TRANSPARENT) != 0; }
WBool WAnimation::SetTransparent(WBool on) { return ChangeStyle(ACS_TRANSPARENT, on, false); }

WBool WAnimation::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  W_TRACE_SCOPE("WBool WAnimation::ProcessCommand(WUInt, WNotify, WNotifyInfo, WLong&)");
  if (code == ACN_START || code == ACN_STOP) {
    WAnimationEventData data;
    // When no handler takes the event, the notification still goes to the base class below.
    if (CallEventHandler(code == ACN_START ? AnimationStartEvent : AnimationStopEvent, this,
                         &data)) {
      result = 0;
      return true;
    }
  }
  return WControl::ProcessCommand(id, code, info, result);
}

WBool WAnimation::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WAnimation::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  Stop();
  WBool cloned = WControl::CloneWindow(style, extendedStyle, createParameter);
  // The rebuilt window has no clip, so the remembered one is opened again. Playing is not resumed
  // here, and the answer is that of the clone, not of the reopening.
  if (_fromFile)
    SendOpen(_fileName.GetAnsiText());
  else if (_fromResource)
    SendOpen(MAKEINTRESOURCEA(LOWORD(_resource.GetIDAsInt())));
  return cloned;
}
