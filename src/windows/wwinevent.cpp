// Window event records and the key decoder.
#include <vexmol/wwindow.hpp>
#include <vexmol/wwinevent.hpp>

// Gives the event records their starting values and decodes the key details of a keyboard message.
// Each constructor puts its record in a neutral state, with zeros, nulls and false for most
// fields, so a handler never reads an undefined value when a message supplies only part of the
// data. FillKeyEventData takes its facts from two sources: the bits of lParam describe the key
// itself, while GetKeyState supplies Shift, Control and the mouse buttons.
WMouseEventData::WMouseEventData() : x(0), y(0), keyState(0) {}

// FillKeyEventData decodes the fields of these names except virtualKey, which has to be set
// separately.
WKeyPressEventData::WKeyPressEventData()
    : keyFlags(0),
      virtualKey(0),
      previousDown(false),
      keyDown(false),
      scanCode(0),
      repeatCount(0) {}

WCharacterPressEventData::WCharacterPressEventData()
    : keyFlags(0), character(0), previousDown(false), keyDown(false), scanCode(0), repeatCount(0) {}

WPaintEventData::WPaintEventData() : canvas(nullptr) {}

WMoveEventData::WMoveEventData() : x(0), y(0) {}

WResizeEventData::WResizeEventData() : x(0), y(0), width(0), height(0) {}

// The other window is given as an object and as a raw handle. A handle can be present without an
// object, since a window of another process has none, so otherWindow needs its own null test.
WActivateEventData::WActivateEventData()
    : otherWindow(nullptr), otherHandle(nullptr), clicked(false) {}

WFocusEventData::WFocusEventData() : otherWindow(nullptr), otherHandle(nullptr) {}

WCreateEventData::WCreateEventData() : reserved(0), dialog(false), focusWindow(nullptr) {}

WQueryEndSessionEventData::WQueryEndSessionEventData() : source(0), logoff(false) {}

WEndSessionEventData::WEndSessionEventData() : ending(false), logoff(false) {}

WSettingChangeEventData::WSettingChangeEventData() : flag(0), section(WString::GetEmptyString()) {}

// NullEvent is the value that also ends DefaultHandlerList, so here it stands for no mouse event.
WGetCursorEventData::WGetCursorEventData() : hitCode(0), mouseEvent(NullEvent) {}

WDrawItemEventData::WDrawItemEventData()
    : controlType(0),
      controlWindow(nullptr),
      controlID(0),
      itemID(0),
      itemData(0),
      itemAction(0),
      itemState(0),
      canvas(nullptr) {}

WMeasureItemEventData::WMeasureItemEventData()
    : controlType(0),
      controlWindow(nullptr),
      controlID(0),
      itemID(0),
      itemData(0),
      itemWidth(0),
      itemHeight(0) {}

WDeleteItemEventData::WDeleteItemEventData()
    : controlType(0), controlWindow(nullptr), controlID(0), itemID(0), itemData(0) {}

WCompareItemEventData::WCompareItemEventData()
    : controlType(0),
      controlWindow(nullptr),
      controlID(0),
      firstItemID(0),
      firstItemData(0),
      secondItemID(0),
      secondItemData(0),
      reserved(0) {}

WPowerBroadcastEventData::WPowerBroadcastEventData() : event(0), data(0) {}

WLangChangeRequestEventData::WLangChangeRequestEventData() : systemCharSet(false), layout(0) {}

WLangChangeEventData::WLangChangeEventData() : charSet(0), layout(0) {}

WHelpEventData::WHelpEventData() : helpID(0), controlID(0), window(nullptr), flag(false) {}

WContextMenuEventData::WContextMenuEventData()
    : target(nullptr), targetHandle(nullptr), x(0), y(0) {}

WDisplayChangeEventData::WDisplayChangeEventData() : bitsPerPixel(0), width(0), height(0) {}

WHitTestEventData::WHitTestEventData() : x(0), y(0), hitCode(0) {}

WSysDeadCharEventData::WSysDeadCharEventData() : character(0), keyData(0) {}

WEnterIdleEventData::WEnterIdleEventData()
    : dialog(false), ownerWindow(nullptr), ownerHandle(nullptr) {}

WPaletteChangedEventData::WPaletteChangedEventData() : window(nullptr), handle(nullptr) {}

WPrintEventData::WPrintEventData() : canvas(nullptr), options(0) {}

// A count of 0 goes with the null names, so a loop bounded by count never touches the pointer.
WDropFileEventData::WDropFileEventData() : x(0), y(0), count(0), names(nullptr) {}

WUserEventData::WUserEventData() : value(0) {}

// The text starts as the same empty string that NeedToolTipTextEventHandler assigns when a window
// has no tooltip text.
WToolTipTextEventData::WToolTipTextEventData()
    : controlWindow(nullptr), toolID(0), text(WString::GetEmptyString()) {}

// The type starts at -1 because 0 is itself a valid device type in Windows.
WDeviceChangeEventData::WDeviceChangeEventData() : code(0), deviceType(-1) {}

WOEMDeviceChangeEventData::WOEMDeviceChangeEventData() : identifier(0), supportedFunctions(0) {}

WDevNodeDeviceChangeEventData::WDevNodeDeviceChangeEventData() : deviceNode(0) {}

WVolumeDeviceChangeEventData::WVolumeDeviceChangeEventData() : unitMask(0), flags(0) {}

WPortDeviceChangeEventData::WPortDeviceChangeEventData() : name(WString::GetEmptyString()) {}

WNetDeviceChangeEventData::WNetDeviceChangeEventData() : resource(0), flags(0) {}

WVolumeLockDeviceChangeEventData::WVolumeLockDeviceChangeEventData()
    : drive(0), flags{0, 0, 0, 0} {}

WNoDiskSpaceDeviceChangeEventData::WNoDiskSpaceDeviceChangeEventData() : data(0) {}

WVPowerDAPIDeviceChangeEventData::WVPowerDAPIDeviceChangeEventData() : data(0) {}

WMGAPI32DeviceChangeEventData::WMGAPI32DeviceChangeEventData() : data(0) {}

WUserDefinedDeviceChangeEventData::WUserDefinedDeviceChangeEventData()
    : name(WString::GetEmptyString()) {}

void WWindow::FillKeyEventData(const WMessage& message, WKeyEventFields& fields) {
  // The unsigned copy makes bit 31 an ordinary bit, so the shift below brings in no sign bits.
  const WULong data = static_cast<WULong>(message.lParam);
  WULong flags = 0;
  // GetKeyState sets the high bit of its short while a key is down, which makes the value
  // negative; the toggle state in the low bit is ignored. It reports the keyboard as of the
  // message being handled, not as of this instant, so the flags fit the key event.
  if (::GetKeyState(VK_SHIFT) < 0) flags |= WKeyFlagShift;
  if (::GetKeyState(VK_CONTROL) < 0) flags |= WKeyFlagControl;
  // Alt comes from the message itself: bit 29 is set when Alt was held as the key was pressed.
  if (data & (1UL << 29)) flags |= WKeyFlagAlt;
  if (::GetKeyState(VK_LBUTTON) < 0) flags |= WKeyFlagLeftButton;
  if (::GetKeyState(VK_MBUTTON) < 0) flags |= WKeyFlagMiddleButton;
  if (::GetKeyState(VK_RBUTTON) < 0) flags |= WKeyFlagRightButton;
  fields.keyFlags = flags;
  fields.repeatCount = data & 0x7FFF;
  fields.scanCode = (data >> 16) & 0x7F;
  // Bit 30 tells whether the key was down before the message. With lParam 0x401E0001, an
  // auto-repeat, previousDown and keyDown are both true; with 0x001E0001, a first press, only
  // keyDown is.
  fields.previousDown = (data & (1UL << 30)) != 0;
  // Bit 31 is set on release, hence the inverted test. For 0xC01E0001 the fields are repeat count
  // 1, scan code 0x1E, previousDown true and keyDown false.
  fields.keyDown = (data & (1UL << 31)) == 0;
}
