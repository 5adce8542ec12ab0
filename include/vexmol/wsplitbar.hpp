// The split bar: a thin bar between sibling panes that the user drags to move the boundary
// between them. The panes are found among the bar's siblings by geometry at each move.
#pragma once
#include "wcontrol.hpp"
#include "wdrag.hpp"
#include "wwinevent.hpp"

// 1: a vertical bar moving left and right; 0: a horizontal bar moving up and down.
enum WSplitDir : WLong { WSDHorizontalBar = 0, WSDVerticalBar = 1 };

// What a move of the bar does to the panes beside it.
enum WSplitTrackingMode : WLong {
  WSTMResize = 0,     // the panes' edges next to the bar follow it
  WSTMMove = 1,       // the panes move with the bar, keeping their size
  WSTMBarOnly = 2,    // only the bar moves
  WSTMNoTracking = 3  // no cursor of its own, no drag
};

// A rectangle in the system's form, in screen coordinates.
struct WSplitRect {
  WLong left;
  WLong top;
  WLong right;
  WLong bottom;
};

// Style bits of the bar's window.
enum : WStyle { WSBSEndLines = 0x0001, WSBSBorder = 0x0002 };

class VXM_API WSplitBar : public WControl {
  W_CLASS_IDENTITY(WSplitBar)
 public:
  WSplitBar(WSplitDir direction, WSplitTrackingMode mode);
  virtual ~WSplitBar();

  virtual WSplitDir GetDirection() const;

  WBool GetBorder() const;
  WBool SetBorder(WBool on);

  WBool IsLeftPane(const WSplitRect& bar, const WSplitRect& other) const;
  WBool IsRightPane(const WSplitRect& bar, const WSplitRect& other) const;
  WBool IsTopPane(const WSplitRect& bar, const WSplitRect& other) const;
  WBool IsBottomPane(const WSplitRect& bar, const WSplitRect& other) const;

  // Resizes (or moves) the panes that touched the bar before it moved by the offset.
  void MovePanes(const WPoint& offset, WBool resize);

  WBool PaintHandler(WWindow* window, WPaintEventData* event);
  WBool OnDragFeedback(WWindow* window, WDragEventData* event);
  WBool OnDragEnd(WWindow* window, WDragEventData* event);
  WBool MoveEventHandler(WWindow* window, WMoveEventData* event);

  virtual const char* InitializeClass() override;
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;

 protected:
  void DrawTrackingRectangle();

  WSplitTrackingMode _mode;
  WSplitDir _direction;
  WPoint _dragPoint;
  WRect _trackingRectangle;
  WRect _referenceRectangle;
  WLong _topMargin;
  WLong _bottomMargin;
  WLong _leftMargin;
  WLong _rightMargin;
};

// A bar that moves up and down between panes above and below it.
class VXM_API WHSplitBar : public WSplitBar {
  W_CLASS_IDENTITY(WHSplitBar)
 public:
  WHSplitBar(WSplitTrackingMode mode = WSTMResize);
  virtual WStyle GetDefaultStyle() const override;
};

// A bar that moves left and right between panes on its left and right.
class VXM_API WVSplitBar : public WSplitBar {
  W_CLASS_IDENTITY(WVSplitBar)
 public:
  WVSplitBar(WSplitTrackingMode mode = WSTMResize);
  virtual WStyle GetDefaultStyle() const override;
};
