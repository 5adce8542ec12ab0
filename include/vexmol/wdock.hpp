// Docking: the strips that hold a row of docked windows along an edge of a
// form, and the frame a docked window floats in, which also draws and snaps the
// dock drag's tracking rectangle.
#pragma once
#include "wwindow.hpp"
#include "wwinevent.hpp"

class WForm;
class WDockFixedForm;

// The edges by their names (the values of WDockPosition).
const WDockPosition WDockFloating = WDPFloating;
const WDockPosition WDockTop = WDPTop;
const WDockPosition WDockBottom = WDPBottom;
const WDockPosition WDockLeft = WDPLeft;
const WDockPosition WDockRight = WDPRight;

// Where a drop lands relative to the strip it hit.
enum WDockInsertPosition : WInt {
  WDockInsertBefore = 0, // above the strip, or left of it
  WDockInsertInto = 1,   // into its row
  WDockInsertAfter = 2   // below the strip, or right of it
};

#include "wform.hpp"

// The strip of one row of docked windows along an edge of a form.
class VXM_API WDockFixedForm : public WForm {
  W_CLASS_IDENTITY(WDockFixedForm)
public:
  WDockFixedForm();
  WDockFixedForm(WWindow *parent, WWindowHandle handle);
  virtual ~WDockFixedForm();

  // Draws the strip's etched edge; false.
  WBool PaintEventHandler(WForm *source, WPaintEventData *event);

  WDockPosition _position; // the edge of the row
  WInt _row;               // the row's docked index
};

// The frame a docked window floats in, and the owner of the dock drag's
// tracking rectangle.
class VXM_API WDockFloatingForm : public WForm {
  W_CLASS_IDENTITY(WDockFloatingForm)
public:
  WDockFloatingForm();
  WDockFloatingForm(WWindow *parent, WWindowHandle handle);
  virtual ~WDockFloatingForm();

  // Whether the primary mouse button is down now.
  static WBool GetButtonDown();

  virtual WRect CalculateSize(const WRect &proposal, WBool apply) override;
  virtual WBool ProcessMessage(const WMessage &message, WLong &result) override;
  virtual WBool DefaultProcess(const WMessage &message, WLong &result) override;
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle,
                            void *createParameter) override;
  // A left-button drag on the frame belongs to the dock drag while it runs.
  virtual WBool WantsDragMessage(WULong button) const override;
  // Draws (or, drawn already, erases) the tracking rectangle snapped to the
  // docked parent's strips and edges; answers through hit and insert where a
  // drop would go.
  virtual void DrawFocusRect(const WRect &rectangle, const WPoint &point,
                             WBool erase, WWindow **hit,
                             WDockInsertPosition *insert);

  WBool LeftButtonUpHandler(WDockFloatingForm *source, WMouseEventData *event);
  WBool MouseMoveHandler(WDockFloatingForm *source, WMouseEventData *event);
  WBool NeedToolTipTextEventHandler(WWindow *source,
                                    WToolTipTextEventData *event);
  WBool CloseEventHandler(WForm *source, WEventData *event);
  WBool KeyDownEventHandler(WDockFloatingForm *source,
                            WKeyPressEventData *event);
  WBool SizeChangingEventHandler(WDockFloatingForm *source,
                                 WResizeEventData *event);
  WBool ResizeEventHandler(WDockFloatingForm *source, WResizeEventData *event);

  WWindow *_dockedWindow;
  WBool _overDockArea;
  WRect _trackingRectangle; // screen
  WPoint _lastPoint;        // screen
  WRect _floatingRectangle;
  WRect _verticalSize;   // for a left or right edge
  WRect _horizontalSize; // for a top or bottom edge
  WDockPosition _targetPosition;
  WRect _innerRectangle;
  WRect _drawnRectangle;
  WWindow *_hitWindow;
  WDockInsertPosition _insertPosition;

private:
  void InitializeFields();
};
