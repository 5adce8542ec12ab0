// The media player: the multimedia window's operations and its notifications as events.
#include <vexmol/werror.hpp>
#include <vexmol/wmedia.hpp>
#include <vexmol/wtrace.hpp>

#include <vfw.h>

// Drives the system's MCIWnd window class as a control. The operations are mostly single messages
// that go through Send to the window, whose answer becomes a success flag or a value. In the other
// direction, the window's notifications reach ProcessMessage, which turns them into events for the
// registered handlers. Position, speed, volume, zoom and repeat live in the window and not in the
// object, so they can be read only while a window exists.
W_CLASS_IMPLEMENT(WMediaPlayer, WControl)

namespace {
INIT_ONCE g_mciClassOnce = INIT_ONCE_STATIC_INIT;

// Returning TRUE marks the one-time initialisation as done, so later players skip it.
BOOL CALLBACK RegisterMciClass(PINIT_ONCE, PVOID, PVOID*) {
  MCIWndRegisterClass();
  return TRUE;
}

LPARAM Text(const WFilePath& path) { return reinterpret_cast<LPARAM>(path.GetAnsiText()); }
}  // namespace

WMediaNotifyEventData::WMediaNotifyEventData() : mediaName(nullptr), value(0) {}

WMediaPlayer::WMediaPlayer() { W_TRACE_SCOPE("WMediaPlayer::WMediaPlayer()"); }

WMediaPlayer::~WMediaPlayer() {
  W_TRACE_SCOPE("WMediaPlayer::~WMediaPlayer()");
  // Without a window the call is left out, since Destroy would then record WErrorWindowNotCreated
  // as the last error.
  if (_handle) Destroy();
}

// The class has to be registered before a window can be created under the returned name, and
// players on several threads may get here together.
const char* WMediaPlayer::InitializeClass() {
  W_TRACE_SCOPE("const char* WMediaPlayer::InitializeClass()");
  ::InitOnceExecuteOnce(&g_mciClassOnce, &RegisterMciClass, nullptr, nullptr);
  return MCIWND_WINDOW_CLASS;
}

// MCIWNDF_NOTIFYALL makes the window send the notifications that ProcessMessage translates.
// MCIWNDF_NOTIFYANSI matters because the media name is read there as char text.
WStyle WMediaPlayer::GetDefaultStyle() const {
  return WS_CHILD | WS_VISIBLE | MCIWNDF_NOAUTOSIZEWINDOW | MCIWNDF_SHOWALL | MCIWNDF_NOTIFYANSI |
         MCIWNDF_NOTIFYALL;
}

WStyle WMediaPlayer::GetDefaultExtendedStyle() const { return 0; }

WBool WMediaPlayer::Destroy() {
  W_TRACE_SCOPE("WBool WMediaPlayer::Destroy()");
  if (!_handle || !::IsWindow(_handle)) {
    WError::SetLastError(WErrorWindowNotCreated);
    return false;
  }
  // A copy is kept because handling WM_CLOSE may change _handle.
  HWND window = _handle;
  ::SendMessageA(window, WM_CLOSE, 0, 0);
  // If the window outlives WM_CLOSE, the object only lets go of it, and only while it still refers
  // to that same window.
  if (::IsWindow(window) && _handle == window) DetachFromWindow();
  return true;
}

WBool WMediaPlayer::ProcessMessage(const WMessage& message, WLong& result) {
  W_TRACE_SCOPE("WBool WMediaPlayer::ProcessMessage(const WMessage&, WLong&)");
  // The notifications come forwarded from the parent with this window in wParam. The MCI
  // window's own messages of the same numbers (MCIWNDM_GETPOSITIONW is WM_USER + 202) are not
  // notifications and go on to it.
  if (message.wParam == reinterpret_cast<WPARAM>(_handle) && _handle) {
    // Stays NullEvent for other messages, which then fall through to the base class.
    WEventID event = NullEvent;
    WMediaNotifyEventData data;
    switch (message.message) {
      case MCIWNDM_NOTIFYMODE:
        event = MediaNotifyModeEvent;
        data.value = static_cast<WULong>(message.lParam);
        break;
      case MCIWNDM_NOTIFYPOS:
        event = MediaNotifyPosEvent;
        data.value = static_cast<WULong>(message.lParam);
        break;
      case MCIWNDM_NOTIFYSIZE:
        event = MediaNotifySizeEvent;
        break;
      case MCIWNDM_NOTIFYMEDIA:
        event = MediaNotifyMediaEvent;
        // The text is lent by the sender and not copied, so a handler that needs it later must
        // copy it.
        data.mediaName = reinterpret_cast<const char*>(message.lParam);
        break;
      case MCIWNDM_NOTIFYERROR:
        event = MediaNotifyErrorEvent;
        data.value = static_cast<WULong>(message.lParam);
        break;
      default:
        break;
    }
    if (event != NullEvent) {
      CallEventHandler(event, this, &data);
      result = 0;
      return true;
    }
  }
  return WControl::ProcessMessage(message, result);
}

// The settings are read before the base class clones the window and sent to the current window
// afterwards. The result reports the cloning alone.
WBool WMediaPlayer::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WMediaPlayer::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  WLong position = GetPosition();
  WBool repeat = GetRepeat();
  WUInt speed = GetSpeed(), volume = GetVolume(), zoom = GetZoom();
  WBool cloned = WControl::CloneWindow(style, extendedStyle, createParameter);
  SetPosition(position);
  SetRepeat(repeat);
  SetSpeed(speed);
  SetVolume(volume);
  SetZoom(zoom);
  return cloned;
}

// The -1 makes the "== 0" tests fail without a window. Tests for "!= 0" would take it for yes, so
// those callers check _handle first.
LRESULT WMediaPlayer::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return _handle ? ::SendMessageA(_handle, message, wParam, lParam) : -1;
}

// A path of -1 asks MCIWnd to show its open dialog.
WBool WMediaPlayer::Open() { return Send(MCIWNDM_OPENA, 0, -1) == 0; }

WBool WMediaPlayer::Open(const WFilePath& path, WBool newFile) {
  W_TRACE_SCOPE("WBool WMediaPlayer::Open(const WFilePath&, WBool)");
  return Send(MCIWNDM_OPENA, newFile ? MCIWNDOPENF_NEW : 0, Text(path)) == 0;
}

WBool WMediaPlayer::New(const WFilePath& device) {
  W_TRACE_SCOPE("WBool WMediaPlayer::New(const WFilePath&)");
  return Send(MCIWNDM_NEWA, 0, Text(device)) == 0;
}

WBool WMediaPlayer::Close() {
  Send(MCI_CLOSE, 0, 0);
  return true;
}

WBool WMediaPlayer::GetCanEject() { return _handle && Send(MCIWNDM_CAN_EJECT, 0, 0) != 0; }
WBool WMediaPlayer::GetCanRecord() { return _handle && Send(MCIWNDM_CAN_RECORD, 0, 0) != 0; }
WBool WMediaPlayer::GetCanSave() { return _handle && Send(MCIWNDM_CAN_SAVE, 0, 0) != 0; }
WBool WMediaPlayer::GetCanPlay() { return _handle && Send(MCIWNDM_CAN_PLAY, 0, 0) != 0; }
WBool WMediaPlayer::Eject() { return Send(MCIWNDM_EJECT, 0, 0) == 0; }
WBool WMediaPlayer::Record() { return Send(MCI_RECORD, 0, 0) == 0; }
// As in Open, -1 brings up a dialog, here the one for saving.
WBool WMediaPlayer::Save() { return Send(MCI_SAVE, 0, -1) == 0; }

WBool WMediaPlayer::Save(const WFilePath& path) {
  W_TRACE_SCOPE("WBool WMediaPlayer::Save(const WFilePath&)");
  return Send(MCI_SAVE, 0, Text(path)) == 0;
}

// Play(0, 500) seeks to 0 and plays up to 500. An end of -2, MCIWND_END, sends a plain play
// command with no stopping point.
WBool WMediaPlayer::Play(WLong from, WLong to) {
  W_TRACE_SCOPE("WBool WMediaPlayer::Play(WLong, WLong)");
  SetPosition(from);
  if (to == -2) return Send(MCI_PLAY, 0, 0) == 0;
  return Send(MCIWNDM_PLAYTO, 0, to) == 0;
}

WBool WMediaPlayer::Stop() { return Send(MCI_STOP, 0, 0) == 0; }
WBool WMediaPlayer::Pause() { return Send(MCI_PAUSE, 0, 0) == 0; }
WBool WMediaPlayer::Resume() { return Send(MCI_RESUME, 0, 0) == 0; }

WBool WMediaPlayer::SetRepeat(WBool on) {
  Send(MCIWNDM_SETREPEAT, 0, on ? TRUE : FALSE);
  return true;
}

WBool WMediaPlayer::GetRepeat() { return _handle && Send(MCIWNDM_GETREPEAT, 0, 0) != 0; }
WBool WMediaPlayer::SetSpeed(WUInt speed) { return Send(MCIWNDM_SETSPEED, 0, speed) == 0; }
// Returns 0 without a window, as the -1 from Send would become a huge unsigned number.
WUInt WMediaPlayer::GetSpeed() {
  return _handle ? static_cast<WUInt>(Send(MCIWNDM_GETSPEED, 0, 0)) : 0;
}
WBool WMediaPlayer::SetVolume(WUInt volume) { return Send(MCIWNDM_SETVOLUME, 0, volume) == 0; }
WUInt WMediaPlayer::GetVolume() {
  return _handle ? static_cast<WUInt>(Send(MCIWNDM_GETVOLUME, 0, 0)) : 0;
}
WBool WMediaPlayer::SetZoom(WUInt zoom) { return Send(MCIWNDM_SETZOOM, 0, zoom) == 0; }
WUInt WMediaPlayer::GetZoom() {
  return _handle ? static_cast<WUInt>(Send(MCIWNDM_GETZOOM, 0, 0)) : 0;
}
WBool WMediaPlayer::SetPosition(WLong position) { return Send(MCI_SEEK, 0, position) == 0; }
WLong WMediaPlayer::GetPosition() {
  return _handle ? static_cast<WLong>(Send(MCIWNDM_GETPOSITIONA, 0, 0)) : -1;
}
WBool WMediaPlayer::Step(WLong frames) { return Send(MCI_STEP, 0, frames) == 0; }
