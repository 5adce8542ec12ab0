// The event records that windows hand to their event handlers: each adds the decoded
// contents of one kind of window message to WEventData. Built on the raiser's stack, filled
// before the event is raised and destroyed after it; fields are accessed directly.
#pragma once
#include "warray.hpp"
#include "wevent.hpp"
#include "wgeometry.hpp"
#include "wmessage.hpp"
#include "wstring.hpp"

class WWindow;
class WCanvas;

// CommandEvent, NotifyEvent, SystemCommandEvent, ControlColorEvent, MenuSelectEvent,
// InitPopupMenuEvent, PrivateMessageEvent, InitMenuEvent: the message as received.
class VXM_API WMessageEventData : public WEventData {
 public:
  WMessageEventData() {}
  WMessage message;
};

// The ten mouse events: the position in client coordinates and the MK_ flags.
class VXM_API WMouseEventData : public WEventData {
 public:
  WMouseEventData();
  WLong x;
  WLong y;
  WULong keyState;
};

// Key flags of the key records: 1 Shift, 2 Control, 4 Alt (context bit), 8 left button,
// 0x10 middle button, 0x20 right button.
enum : WULong {
  WKeyFlagShift = 0x01,
  WKeyFlagControl = 0x02,
  WKeyFlagAlt = 0x04,
  WKeyFlagLeftButton = 0x08,
  WKeyFlagMiddleButton = 0x10,
  WKeyFlagRightButton = 0x20
};

// The key fields WWindow::FillKeyEventData decodes from a key message.
struct WKeyEventFields {
  WULong keyFlags;
  WBool previousDown;
  WBool keyDown;
  WULong scanCode;
  WULong repeatCount;
};

// KeyDownEvent, KeyUpEvent, SystemKeyDownEvent.
class VXM_API WKeyPressEventData : public WEventData {
 public:
  WKeyPressEventData();
  WULong keyFlags;
  WULong virtualKey;
  WBool previousDown;
  WBool keyDown;
  WULong scanCode;
  WULong repeatCount;
};

// CharacterPressEvent.
class VXM_API WCharacterPressEventData : public WEventData {
 public:
  WCharacterPressEventData();
  WULong keyFlags;
  WChar character;
  WBool previousDown;
  WBool keyDown;
  WULong scanCode;
  WULong repeatCount;
};

// PaintEvent, EraseBackgroundEvent, NonClientPaintEvent: a canvas valid during the event.
class VXM_API WPaintEventData : public WEventData {
 public:
  WPaintEventData();
  WCanvas* canvas;
};

// MoveEvent, PositionChangingEvent (x and y are answers).
class VXM_API WMoveEventData : public WEventData {
 public:
  WMoveEventData();
  WLong x;
  WLong y;
};

// ResizeEvent, MinimizeEvent, MaximizeEvent, SizeChangingEvent (all four are answers),
// PositionChangedEvent.
class VXM_API WResizeEventData : public WEventData {
 public:
  WResizeEventData();
  WLong x;
  WLong y;
  WLong width;
  WLong height;
};

// ActivateEvent, DeactivateEvent.
class VXM_API WActivateEventData : public WEventData {
 public:
  WActivateEventData();
  WWindow* otherWindow;  // null unless a library window of this process
  WWindowHandle otherHandle;
  WBool clicked;
};

// GotFocusEvent, LostFocusEvent.
class VXM_API WFocusEventData : public WEventData {
 public:
  WFocusEventData();
  WWindow* otherWindow;
  WWindowHandle otherHandle;
};

// CreateEvent.
class VXM_API WCreateEventData : public WEventData {
 public:
  WCreateEventData();
  WULong reserved;  // always 0
  WBool dialog;     // true after a dialog is made
  WWindowHandle focusWindow;
};

// QueryEndSessionEvent: the result starts at 1 and is the answer (1 allows, 0 refuses).
class VXM_API WQueryEndSessionEventData : public WEventData {
 public:
  WQueryEndSessionEventData();
  WULong source;
  WBool logoff;
};

// EndSessionEvent: the result is the message's answer.
class VXM_API WEndSessionEventData : public WEventData {
 public:
  WEndSessionEventData();
  WBool ending;
  WBool logoff;
};

// SettingChangeEvent.
class VXM_API WSettingChangeEventData : public WEventData {
 public:
  WSettingChangeEventData();
  WULong flag;
  WString section;
};

// GetCursorEvent: the hit-test code and the event of the mouse message (NullEvent if none).
class VXM_API WGetCursorEventData : public WEventData {
 public:
  WGetCursorEventData();
  WLong hitCode;
  WEventID mouseEvent;
};

// DrawItemEvent.
class VXM_API WDrawItemEventData : public WEventData {
 public:
  WDrawItemEventData();
  WULong controlType;
  WWindowHandle controlWindow;
  WULong controlID;
  WULong itemID;
  WULong itemData;
  WULong itemAction;
  WULong itemState;
  WRect itemRectangle;
  WCanvas* canvas;
};

// MeasureItemEvent: item data, width and height are answers.
class VXM_API WMeasureItemEventData : public WEventData {
 public:
  WMeasureItemEventData();
  WULong controlType;
  WWindowHandle controlWindow;
  WULong controlID;
  WULong itemID;
  WULong itemData;
  WULong itemWidth;
  WULong itemHeight;
};

// DeleteItemEvent.
class VXM_API WDeleteItemEventData : public WEventData {
 public:
  WDeleteItemEventData();
  WULong controlType;
  WWindowHandle controlWindow;
  WULong controlID;
  WULong itemID;
  WULong itemData;
};

// CompareItemEvent: a handler answers the comparison (-1, 0, 1) in the record's result.
class VXM_API WCompareItemEventData : public WEventData {
 public:
  WCompareItemEventData();
  WULong controlType;
  WWindowHandle controlWindow;
  WULong controlID;
  WULong firstItemID;
  WULong firstItemData;
  WULong secondItemID;
  WULong secondItemData;
  WULong reserved;  // not filled
};

// PowerBroadcastEvent.
class VXM_API WPowerBroadcastEventData : public WEventData {
 public:
  WPowerBroadcastEventData();
  WULong event;
  WULong data;
};

// InputLangChangeRequestEvent.
class VXM_API WLangChangeRequestEventData : public WEventData {
 public:
  WLangChangeRequestEventData();
  WBool systemCharSet;
  WULong layout;
};

// InputLangChangeEvent.
class VXM_API WLangChangeEventData : public WEventData {
 public:
  WLangChangeEventData();
  WULong charSet;
  WULong layout;
};

// HelpEvent, ContextHelpEvent.
class VXM_API WHelpEventData : public WEventData {
 public:
  WHelpEventData();
  WULong helpID;
  WULong controlID;
  WWindowHandle window;
  WBool flag;
};

// ContextMenuEvent: the window the user clicked and the screen position.
class VXM_API WContextMenuEventData : public WEventData {
 public:
  WContextMenuEventData();
  WWindow* target;
  WWindowHandle targetHandle;
  WLong x;
  WLong y;
};

// DisplayChangeEvent.
class VXM_API WDisplayChangeEventData : public WEventData {
 public:
  WDisplayChangeEventData();
  WUShort bitsPerPixel;
  WUShort width;
  WUShort height;
};

// HitTestEvent: the result starts as the default code and is the answer.
class VXM_API WHitTestEventData : public WEventData {
 public:
  WHitTestEventData();
  WLong x;
  WLong y;
  WLong hitCode;
};

// SysDeadCharEvent.
class VXM_API WSysDeadCharEventData : public WEventData {
 public:
  WSysDeadCharEventData();
  WUShort character;
  WULong keyData;
};

// EnterIdleEvent.
class VXM_API WEnterIdleEventData : public WEventData {
 public:
  WEnterIdleEventData();
  WBool dialog;
  WWindow* ownerWindow;
  WWindowHandle ownerHandle;
};

// PaletteChangedEvent.
class VXM_API WPaletteChangedEventData : public WEventData {
 public:
  WPaletteChangedEventData();
  WWindow* window;
  WWindowHandle handle;
};

// PrintEvent, PrintClientEvent.
class VXM_API WPrintEventData : public WEventData {
 public:
  WPrintEventData();
  WCanvas* canvas;
  WULong options;
};

// DropFileEvent: the drop point, the names and pointers to their ANSI texts.
class VXM_API WDropFileEventData : public WEventData {
 public:
  WDropFileEventData();
  WLong x;
  WLong y;
  WArray<WString> files;
  WULong count;
  const char** names;  // null when count is 0
};

// UserEvent.
class VXM_API WUserEventData : public WEventData {
 public:
  WUserEventData();
  WULong value;
};

// NeedToolTipTextEvent: the text is the answer.
class VXM_API WToolTipTextEventData : public WEventData {
 public:
  WToolTipTextEventData();
  WWindow* controlWindow;
  WULong toolID;
  WString text;
};

// ---- DeviceChangeEvent ----------------------------------------------------------------------

// The event code (wParam) and the device type (0 OEM, 1 device node, 2 volume, 3 port,
// 4 network; -1 without a device record).
class VXM_API WDeviceChangeEventData : public WEventData {
 public:
  WDeviceChangeEventData();
  WULong code;
  WLong deviceType;
};

class VXM_API WOEMDeviceChangeEventData : public WDeviceChangeEventData {
 public:
  WOEMDeviceChangeEventData();
  WULong identifier;
  WULong supportedFunctions;
};

class VXM_API WDevNodeDeviceChangeEventData : public WDeviceChangeEventData {
 public:
  WDevNodeDeviceChangeEventData();
  WULong deviceNode;
};

class VXM_API WVolumeDeviceChangeEventData : public WDeviceChangeEventData {
 public:
  WVolumeDeviceChangeEventData();
  WULong unitMask;  // bit 0 = A:
  WUShort flags;
};

class VXM_API WPortDeviceChangeEventData : public WDeviceChangeEventData {
 public:
  WPortDeviceChangeEventData();
  WString name;
};

class VXM_API WNetDeviceChangeEventData : public WDeviceChangeEventData {
 public:
  WNetDeviceChangeEventData();
  WULong resource;
  WULong flags;
};

class VXM_API WVolumeLockDeviceChangeEventData : public WDeviceChangeEventData {
 public:
  WVolumeLockDeviceChangeEventData();
  WULong drive;
  WByte flags[4];
};

class VXM_API WNoDiskSpaceDeviceChangeEventData : public WDeviceChangeEventData {
 public:
  WNoDiskSpaceDeviceChangeEventData();
  WULong data;
};

class VXM_API WVPowerDAPIDeviceChangeEventData : public WDeviceChangeEventData {
 public:
  WVPowerDAPIDeviceChangeEventData();
  WULong data;
};

class VXM_API WMGAPI32DeviceChangeEventData : public WDeviceChangeEventData {
 public:
  WMGAPI32DeviceChangeEventData();
  WULong data;
};

class VXM_API WUserDefinedDeviceChangeEventData : public WDeviceChangeEventData {
 public:
  WUserDefinedDeviceChangeEventData();
  WString name;
};
