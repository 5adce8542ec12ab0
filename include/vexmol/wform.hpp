// Forms: top-level windows with a control list and child-window ids from 1000, a client window,
// a menu bar whose accelerators the form translates in its message filter, a system-menu
// wrapper, a status bar with hint text, a help file, minimum and maximum tracking sizes,
// retained draw primitives, their own scroll bars, docked and pinned windows.
#pragma once
#include "waccel.hpp"
#include "wscrollbar.hpp"
#include "wwindow.hpp"

class WMenu;
class WSystemMenu;
class WStatusBar;
class WDrawPrimitive;
class WDrawPrimitiveGroup;
class WVectorBase;
class WHelpEventData;
class WPaintEventData;
class WResizeEventData;

enum WWindowState : WInt {
  WWSNormal = 0,
  WWSMinimized = 1,
  WWSMaximized = 2
};

// Shown with SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED.
enum WShowStyle : WInt {
  WSSHide = 0,
  WSSShow = 1,
  WSSNormal = 2,
  WSSMinimized = 3,
  WSSMaximized = 4
};

class VXM_API WForm : public WWindow {
  W_CLASS_IDENTITY(WForm)
 public:
  WForm();
  WForm(WWindow* parent, WWindowHandle handle);
  virtual ~WForm();

  // ---- overrides of WWindow --------------------------------------------------------------
  virtual WStyle GetDefaultStyle() const override;
  virtual WStyle GetDefaultExtendedStyle() const override;
  virtual WBool SetDockedPosition(WDockPosition position, WInt index, WBool newRow,
                                  WWindow* after, WBool before) override;
  virtual WBool SetFont(const WFont& font, WBool redraw) override;
  virtual WFont GetFont() override;
  // A form has no window id of its own: only 0 is accepted.
  virtual WBool SetWindowID(WUInt id) override;
  virtual WUInt GetWindowID() const override;
  virtual WBool AdjustFloatingFormStyle(WStyle& style, WStyle& extendedStyle) override;
  virtual WRect CalculateSize(const WRect& rectangle, WBool move) override;
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
  virtual WUInt AssignWindowID() override;
  // Translates the form's accelerators.
  virtual WBool FilterMessage(WMessage& message, WBool& eat) override;
  virtual WBool AddControl(WControl* control) override;
  virtual WBool RemoveControl(WControl* control) override;

  // ---- the form's own virtual operations -------------------------------------------------
  virtual WBool GetActive();
  virtual WBool SetClientWindow(WWindow* window);
  virtual WWindow* GetClientWindow() const;
  virtual WInt GetControlCount() const;
  virtual WMenu* GetMenu() const;
  virtual WBool SetMenu(WMenu* menu);
  virtual WBool SetHintText(const WString& text);
  // The form owns the status bar from now on.
  virtual WBool SetStatusBar(WStatusBar* statusBar);
  virtual WStatusBar* GetStatusBar() const;
  virtual WBool Activate();
  virtual void AddDockedWindow(WWindow* window, WWindow* after = nullptr, WBool before = false);
  // The form owns the primitive from now on.
  virtual void AddDrawPrimitive(WDrawPrimitive* primitive);
  virtual WBool AddPinnedWindow(WWindow* window);
  // Lays out the status bar, docked windows and client window in the rectangle (client
  // coordinates); on return the rectangle is what is left for the client window.
  virtual WBool AdjustClientRectangle(WRect& rectangle, WBool apply);
  virtual WBool Initialize();
  virtual void RemoveDockedWindow(WWindow* window);
  virtual void RemoveDrawPrimitive(WDrawPrimitive* primitive);
  virtual WBool RemovePinnedWindow(WWindow* window);
  virtual WBool Scroll(const WPoint& delta, WRect* scroll = nullptr, WRect* clip = nullptr);
  virtual void ShiftDockedWindows(WDockPosition position, WInt from, WInt to, WBool up);
  virtual WBool Show(WShowStyle style = WSSShow);
  // Directions other than 0 and 1 are refused (false, 0).
  virtual WBool SetScrollIncrement(WScrollDir direction, WLong amount);
  virtual WLong GetScrollIncrement(WScrollDir direction) const;
  virtual WBool SetScrollPosition(WScrollDir direction, WInt position, WBool redraw = true);
  virtual WInt GetScrollPosition(WScrollDir direction) const;
  virtual WBool SetScrollRange(WScrollDir direction, const WRange& range, WBool redraw = true);
  virtual WRange GetScrollRange(WScrollDir direction) const;
  virtual WBool SetScrollStep(WScrollDir direction, WLong amount);
  virtual WLong GetScrollStep(WScrollDir direction) const;
  virtual WBool SetScrollPageSize(WScrollDir direction, const WInt& page);
  virtual WInt GetScrollPageSize(WScrollDir direction) const;
  virtual WControl* GetControl(WInt index) const;
  virtual WWindow* GetDockedWindow(WInt index, WDockPosition position) const;
  virtual WInt GetDockedWindowCount(WDockPosition position) const;

  // ---- menus and accelerators ------------------------------------------------------------
  WMenu* ClearMenu();
  WBool UpdateMenu();
  WBool SetAcceleratorTable(const WAcceleratorTable& table);
  WAcceleratorTable GetAcceleratorTable() const;
  WSystemMenu* GetSystemMenu();
  WBool ResetSystemMenu();

  // ---- status bar, help, sizes, state ----------------------------------------------------
  WBool CreateStatusBar();
  WString GetHintText() const { return _hintText; }
  WBool SetHelpFile(const WString& file);
  WString GetHelpFile() const;
  WBool SetMaximizedSize(const WPoint& size);
  WBool SetMaximizedPosition(const WPoint& position);
  WBool SetMinimumTrackingSize(const WPoint& size);
  WBool SetMaximumTrackingSize(const WPoint& size);
  WPoint GetMaximizedSize() const { return _maximizedSize; }
  WPoint GetMaximizedPosition() const { return _maximizedPosition; }
  WPoint GetMinimumTrackingSize() const { return _minimumTrackingSize; }
  WPoint GetMaximumTrackingSize() const { return _maximumTrackingSize; }
  WWindowState GetWindowState() const;
  WBool SetWindowState(WWindowState state);
  WBool RedrawFrame();

  // ---- default handlers ------------------------------------------------------------------
  WBool HelpEventHandler(WWindow* source, WHelpEventData* data);
  WBool FormCloseEventHandler(WWindow* source, WEventData* data);
  WBool DestroyEventHandler(WWindow* source, WEventData* data);
  WBool EraseBackgroundHandler(WWindow* source, WPaintEventData* data);
  WBool MenuSelectEventHandler(WWindow* source, WMessageEventData* data);
  WBool SystemCommandEventHandler(WWindow* source, WMessageEventData* data);
  WBool CommandEventHandler(WWindow* source, WMessageEventData* data);
  WBool InitPopupMenuEventHandler(WWindow* source, WMessageEventData* data);
  WBool InitMenuEventHandler(WWindow* source, WMessageEventData* data);
  WBool ResizeEventHandler(WWindow* source, WResizeEventData* data);
  WBool ScrollEventHandler(WWindow* source, WScrollBarEventData* data);
  // Installed by the first pinned window: the pinned windows follow the form.
  WBool PositionChangedEventHandler(WForm* source, WResizeEventData* data);

  static const WEventHandlerList DefaultHandlerList[];

 protected:
  // Raises ResizeEvent with the client rectangle, so that the layout runs again.
  void Relayout();

  WString _hintText;
  WString _helpFile;
  WStatusBar* _statusBar;              // owned
  WMenu* _formMenu;                    // not owned
  WSystemMenu* _systemMenu;            // owned
  WUInt _nextWindowID;
  WAcceleratorTable* _accelerators;    // owned
  WPoint _maximizedSize;
  WPoint _maximizedPosition;
  WPoint _minimumTrackingSize;
  WPoint _maximumTrackingSize;
  WWindow* _clientWindow;              // not owned
  WStyle* _savedStyle;                 // styles from before the form was first docked
  WStyle* _savedExtendedStyle;
  WLong _scrollIncrement[2];
  WLong _scrollStep[2];
  WDrawPrimitiveGroup* _drawPrimitives;  // owned
  WVectorBase* _dockedWindows;         // WWindow*, not owned, in layout order
  WVectorBase* _dockStrips;            // WDockFixedForm*, owned
  WVectorBase* _pinnedWindows;         // WWindow*, not owned

 private:
  WForm(const WForm&) = delete;
  WForm& operator=(const WForm&) = delete;
  void InitializeFields();
  WBool ProcessScrollMessage(const WMessage& message, WLong& result);
};
