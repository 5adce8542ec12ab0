// Window objects: a WWindow and a system window are bound to each other through the window
// property "VexmolWindowAttach"; every message of a bound window reaches the object's
// ProcessMessage through the library's window procedure and becomes an event.
#pragma once
#include "warray.hpp"
#include "wbrush.hpp"
#include "wcolor.hpp"
#include "wevent.hpp"
#include "wfont.hpp"
#include "wgeometry.hpp"
#include "wicon.hpp"
#include "wmessage.hpp"
#include "wstring.hpp"
#include "wwinevent.hpp"

class WRegion;
class WResourceID;
class WModule;
class WMenu;
class WPopupMenu;
class WToolTip;
class WControl;
class WForm;
class WDockFloatingForm;
class WHotKey;
class WHotKeyInfo;
class WDragEventData;
class WDragInfo;
class WVectorBase;
class WMessageEventData;
class WMouseEventData;
class WKeyPressEventData;
class WToolTipTextEventData;
struct WKeyEventFields;

// Where a window is docked on a form.
enum WDockPosition : WInt { WDPFloating = 0, WDPTop = 1, WDPBottom = 2, WDPLeft = 3, WDPRight = 4 };

// How a window takes part in the library's drag and drop: 0 and 1 plain, 2 outline for the
// left button, 3 outline for the right button.
enum WDragMode : WInt { WDMPlain = 0, WDMDefault = 1, WDMOutlineLeft = 2, WDMOutlineRight = 3 };

// The codes (wParam) of the registered message "VexmolPrivateMessage".
enum WPrivateMessageCode : WULong {
  PrivateClearMenu = 1,
  PrivatePostUserEvent = 2,
  PrivateStartDrag = 3
};

// A hit-test code of WM_NCHITTEST (HTCLIENT ...).
typedef WLong WHitTestCode;

class VXM_API WWindow : public WEventGenerator {
  W_CLASS_IDENTITY(WWindow)
 public:
  WWindow(WWindow* parent = nullptr, WWindowHandle handle = nullptr);
  WWindow(WWindow* parent, WUInt id, WWindowHandle handle);
  virtual ~WWindow();

  // ---- properties (virtual) --------------------------------------------------------------
  virtual WBool GetAcceptDropFile() const;
  virtual WBool SetAcceptDropFile(WBool accept);
  virtual WColor GetBackColor() const;
  virtual WBool SetBackColor(const WColor& color);
  virtual WStyle GetDefaultStyle() const;
  virtual WStyle GetDefaultExtendedStyle() const;
  virtual WSize GetDockedMinimumSize() const;
  virtual WForm* GetDockedParent() const;
  virtual WBool SetDockedParent(WForm* form);
  virtual WBool SetDockedPosition(WDockPosition position, WInt index, WBool newRow, WWindow* after,
                                  WBool before);
  virtual WDockPosition GetDockedPosition() const;
  virtual WULong GetDialogCode();
  virtual WBool SetDragMode(WDragMode mode);
  virtual WBool SetEnabled(WBool enabled);
  virtual WBool GetEnabled() const;
  virtual WBool SetFont(const WFont& font, WBool redraw);
  virtual WFont GetFont();
  virtual WBool SetForeColor(const WColor& color);
  virtual WColor GetForeColor() const;
  virtual WBool SetHeight(const WInt& height, WBool repaint);
  virtual WInt GetHeight() const;
  virtual WBool SetHelpID(WULong id);
  virtual WULong GetHelpID() const;
  virtual WBool SetLeft(const WInt& left, WBool update);
  virtual WInt GetLeft() const;
  virtual WBool SetName(const WString& name);
  virtual WBool SetPainting(WBool painting, WBool invalidate, WBool update);
  virtual WBool GetPainting() const;
  virtual WBool SetParent(const WWindow* parent);
  virtual WWindow* GetParent() const;
  virtual WBool SetPopup(WPopupMenu* popup);
  virtual WPopupMenu* GetPopup();
  virtual WBool SetRectangle(const WRect& rectangle, WBool repaint);
  virtual WRect GetRectangle(WBool screen) const;
  virtual const char* GetRegisteredClass();
  virtual WBool SetText(const WString& text);
  virtual WString GetText() const;
  virtual WUInt GetTextLength() const;
  virtual WBool SetToolTip(WToolTip* tooltip);
  virtual WToolTip* GetToolTip() const;
  virtual WBool SetToolTipText(const WString& text);
  virtual WBool SetTop(const WInt& top, WBool update);
  virtual WInt GetTop() const;
  virtual WBool SetUserData(void* data);
  virtual void* GetUserData() const;
  virtual WBool SetVisible(WBool visible);
  virtual WBool GetVisible() const;
  virtual WBool SetWidth(const WInt& width, WBool repaint);
  virtual WInt GetWidth() const;
  virtual WBool SetWindowID(WUInt id);
  virtual WUInt GetWindowID() const;
  virtual WBool SetZOrder(WUInt position);
  virtual WUInt GetZOrder() const;

  // ---- other operations (virtual) --------------------------------------------------------
  virtual WBool AdjustFloatingFormStyle(WStyle& style, WStyle& extendedStyle);
  virtual WBool BringToTop();
  virtual WRect CalculateSize(const WRect& rectangle, WBool move);
  virtual WBool Destroy();
  virtual WBool InDragScrollInset(const WPoint& point, WBool screen) const;
  virtual const char* InitializeClass();
  virtual WBool Move(const WRect& rectangle, WBool repaint);
  virtual WBool Move(const WPoint& point, WBool update);
  virtual WBool Update(WBool invalidate);

  // ---- machinery (virtual) ---------------------------------------------------------------
  virtual WBool ProcessMessage(const WMessage& message, WLong& result);
  virtual WBool DefaultProcess(const WMessage& message, WLong& result);
  virtual WBool CallNextWindowProcedure(const WMessage& message, WLong& result);
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result);
  virtual WBool AttachToWindow(WWindowHandle handle, WBool destroyOnDelete, WBool subclass);
  virtual WWindowHandle DetachFromWindow();
  virtual void* GetTargetWindowProc() const;
  virtual WInt GetTargetOffset() const;
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter);
  virtual void CopyWindowData(WWindowHandle oldWindow, WWindowHandle newWindow);
  virtual WBool LoadWindow(WWindow* parent, const WResourceID& id, const WModule* module);
  virtual WBool MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter);
  virtual WBool DoStartDrag(WDragEventData& record, WULong button, WDragInfo* info,
                            WBool notifySource, WBool notifyTargets);
  virtual WBool DoStartFakeDrag(WWindow* target, WDragEventData& record, WULong button,
                                WDragInfo* info, WBool notifySource, WBool notifyTarget);
  // Whether a drag may start on this window with the button (1 left, 2 right, 16 middle).
  virtual WBool WantsDragMessage(WULong button) const;
  virtual WBool FillDragEventData(WDragEventData& record) const;
  virtual void SetClassIcon(const WResourceID& id);
  virtual WBool SelectControlColors(WDeviceHandle device, WBrushHandle* brush, WBool backgroundOnly,
                                    WBool useDefaults);
  virtual WBool OnMouseMessage(const WMessage& message);
  virtual WBool RelayToTooltip(const WMessage& message);
  virtual WUInt AssignWindowID();
  // Offered every message the thread's loops remove while this window or a child of it is
  // the target; true when handled. May rewrite the message and ask for it to be swallowed.
  virtual WBool FilterMessage(WMessage& message, WBool& swallow);
  virtual WBool AddControl(WControl* control);
  virtual WBool RemoveControl(WControl* control);

  // ---- binding a handle ------------------------------------------------------------------
  WWindowHandle GetHandle() const { return _handle; }
  WBool SetHandle(WWindowHandle handle);
  WBool GetValid() const;
  // The object bound to a window of this process; null for other processes' windows.
  static WWindow* FindWindowA(WWindowHandle handle);

  WInt operator==(const WWindow& other) const;
  WInt operator!=(const WWindow& other) const;

  // ---- creation and styles ---------------------------------------------------------------
  WBool Create(WWindow* parent, const char* text = nullptr, void* createParameter = nullptr);
  WBool Create(WWindow* parent, const WRect& rectangle, const char* text,
               void* createParameter = nullptr);
  WBool Create(WWindow* parent, const WRect& rectangle, const char* text, WStyle style,
               WStyle extendedStyle, void* createParameter = nullptr);
  WBool Create(WWindow* parent, const WResourceID& id, const WModule* module = nullptr);

  WStyle GetStyle() const;
  WStyle GetExtendedStyle() const;
  void ResetWindowStyles();
  WBool ChangeStyle(WStyle bits, WBool set, WBool recreate = false);
  WBool SetStyle(WStyle style, WBool recreate = false);
  WBool ChangeExtendedStyle(WStyle bits, WBool set, WBool recreate = false);
  WBool SetExtendedStyle(WStyle style, WBool recreate = false);

  // ---- dispatch --------------------------------------------------------------------------
  // Posts the user event (PrivatePostUserEvent) to the window; the object called plays no part.
  WBool PostUserEvent(WWindow* window, WULong value);
  static WWindowHandle AcceptsDropFile(WWindowHandle window);
  static WHitTestCode HitTest(WWindowHandle window, const WPoint& point);
  static WBool DropFile(WWindowHandle window, WArray<WString> files);
  static WBool DropFile(WWindowHandle window, WArray<WString> files, const WPoint& point,
                        WBool nonClient, WBool wide);
  // Decodes the key fields of WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN and WM_CHAR.
  static void FillKeyEventData(const WMessage& message, WKeyEventFields& fields);

  // ---- default handlers ------------------------------------------------------------------
  WBool ContextMenuHandler(WWindow* source, WEventData* event);
  WBool MenuSelectEventHandler(WWindow* source, WMessageEventData* event);
  WBool InitPopupMenuEventHandler(WWindow* source, WMessageEventData* event);
  WBool PrivateMessageEventHandler(WWindow* source, WMessageEventData* event);
  WBool ControlColorEventHandler(WWindow* source, WMessageEventData* event);
  WBool CommandEventHandler(WWindow* source, WMessageEventData* event);
  WBool NotifyEventHandler(WWindow* source, WMessageEventData* event);
  WBool NeedToolTipTextEventHandler(WWindow* source, WToolTipTextEventData* event);
  WBool LeftButtonDownHandler(WWindow* source, WMouseEventData* event);
  WBool RightButtonDownHandler(WWindow* source, WMouseEventData* event);
  WBool RightButtonUpHandler(WWindow* source, WMouseEventData* event);
  WBool DragStartHandler(WWindow* source, WDragEventData* event);
  WBool DragContinueHandler(WWindow* source, WDragEventData* event);
  WBool DragFeedbackHandler(WWindow* source, WDragEventData* event);
  WBool DragEndHandler(WWindow* source, WDragEventData* event);
  WBool DragEnterHandler(WWindow* source, WDragEventData* event);
  WBool DragOverHandler(WWindow* source, WDragEventData* event);
  WBool DragLeaveHandler(WWindow* source, WDragEventData* event);
  WBool DragDropHandler(WWindow* source, WDragEventData* event);
  WBool DragFillHandler(WWindow* source, WDragEventData* event);

  static const WEventHandlerList DefaultHandlerList[];

  WBool CreateToolTip();

  // ---- properties ------------------------------------------------------------------------
  WBool IsVisible();
  WBool IsEnabled();
  WRect GetClientRectangle(WBool screen) const;
  static WBool MapWindowPoint(WWindow* from, WWindow* to, WPoint& point);

  WBool Invalidate(WBool erase);
  WBool Invalidate(const WRect& rectangle, WBool erase);
  WBool Invalidate(const WRegion& region, WBool erase);
  WBool Validate();
  WBool Validate(const WRect& rectangle);
  WBool Validate(const WRegion& region);

  WWindow* GetFocusWindow();
  WBool GetFocus() const;
  WBool SetFocus(WBool focus = true);
  WBool GetCapture() const;
  WBool SetCapture(WBool capture = true);
  WBool ClipMouse(const WRect& rectangle, WBool screen);
  WBool UnClipMouse();
  WCursor SetCursor(const WCursor& cursor, WBool keep);

  WBool InvokeHelp() const;
  WBool GetAlwaysOnTop() const;
  WBool SetAlwaysOnTop(WBool onTop);
  WBool GetTopmost() const;
  WBool SetTopmost(WBool topmost);
  WWindow* GetOwner() const;

  WString GetName() const;
  WString GetToolTipText() const;
  WBool SetHotKey(const WHotKeyInfo& key);
  WBool SetHotKey(WHotKey* control);
  WHotKeyInfo GetHotKey();

  WLong SendMessageA(const WMessage& message) const;
  WLong PostMessageA(const WMessage& message) const;

  // ---- drag and docking state ------------------------------------------------------------
  WDragMode GetDragMode() const { return _dragMode; }
  WBool SetDocking(WBool docking);
  WBool GetDocking() const { return _docking; }

  WBool SetDragSourceTag(const WString& tag);
  WBool SetDragTargetTag(const WString& tag);
  WString GetDragSourceTag() const;
  WString GetDragTargetTag() const;
  // Waits for the press to become a drag (a move of 2 pixels or more) or a click (the
  // button-up, left queued); Esc cancels when escapeCancels.
  WBool IsDragStarting(WUInt button, WBool escapeCancels, WBool keepCapture);
  // The first window up the parent chain that agrees to be the drag source; without info the
  // record gets a drag state of its own.
  WWindow* FindDragSource(WDragEventData& record, WDragInfo* info);
  WBool StartDrag(WDragEventData& record, WULong button, WDragInfo* info, WBool notifySource,
                  WBool notifyTargets);
  WBool StartDrag(WULong button, WDragInfo* info, WBool notifySource, WBool notifyTargets);
  WBool StartFakeDrag(WWindow* target, WDragEventData& record, WULong button, WDragInfo* info,
                      WBool notifySource, WBool notifyTarget);
  WBool StartFakeDrag(WWindow* target, WULong button, WDragInfo* info, WBool notifySource,
                      WBool notifyTarget);

  WBool SetDockedIndex(WInt index);
  WInt GetDockedIndex() const { return _dockedIndex; }
  WBool SetDockStarting(WBool starting);
  WBool GetDockStarting() const { return _dockStarting; }
  // The dock drag of a docked window (installed while it has a docked parent), answered for
  // its floating frame too.
  WBool DockLeftButtonDownHandler(WWindow* source, WMouseEventData* event);
  WBool DockMouseMoveHandler(WWindow* source, WMouseEventData* event);
  WBool DockLeftButtonUpHandler(WWindow* source, WMouseEventData* event);
  WBool DockKeyDownEventHandler(WWindow* source, WKeyPressEventData* event);

 protected:
  WVectorBase* _controls;  // a form's controls (WControl*), not owned entries
  // 1 style cached, 2 destroy on delete, 4 painting off, 8 always on top, 0x10 topmost
  mutable WULong _flags;
  mutable WStyle _style;
  mutable WStyle _extendedStyle;
  WWindowHandle _handle;
  WNDPROC _previousProcedure;
  WNDPROC _installedProcedure;
  void* _userData;
  WMenu* _menu;
  WPopupMenu* _popup;
  WFont* _font;
  WRect _rectangleBeforeChange;
  WString* _dragTags;  // two strings: source tag, target tag
  WColor* _backColor;
  WBrush* _backBrush;
  WColor* _foreColor;
  WWindow* _parent;
  WUInt _windowID;
  WToolTip* _tooltip;
  WDragMode _dragMode;
  WBool _docked;
  WForm* _dockedParent;
  WString* _tooltipText;
  WString* _name;
  WCursorHandle _cursor;
  WDockFloatingForm* _floatingForm;
  WInt _rowOffset;
  WDockPosition _dockedPosition;
  WInt _dockedIndex;
  WBool _docking;
  WBool _allowedPositions[5];
  WBool _fillRow;
  WBool _dockStarting;

 private:
  WWindow(const WWindow&) = delete;
  WWindow& operator=(const WWindow&) = delete;
  // The docking and drag ends of the window: leaving the docked parent and deleting the
  // floating form at destruction, a lost capture during a dock drag, and the drag that the
  // private message starts.
  void ReleaseDocking();
  void EndDockOnCaptureLost();
  WBool StartPrivateDrag(WULong button);
};

extern "C++" {
// The object attached to a window (any process's window that carries the property).
VXM_API WWindow* WGetWindow(WWindowHandle window);
// Sets the window's property to the object and gives the object the handle.
VXM_API WBool WAttachWindow(WWindowHandle window, WWindow* object);
// Removes the property from the object's window; the object keeps its handle.
VXM_API WBool WDetachWindow(WWindow* object);
}
