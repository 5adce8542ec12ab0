// Scroll bars: the stand-alone scroll-bar control ("SCROLLBAR"), its scroll event record and
// the scroll codes, which forms use for their own scroll bars too.
#pragma once
#include "wcontrol.hpp"

// 0 horizontal (SB_HORZ), 1 vertical (SB_VERT).
enum WScrollDir : WInt { WSDHorizontal = 0, WSDVertical = 1 };

// What a scroll notification asks for.
enum WScrollCode : WLong {
  WSCLineBack = 0,       // SB_LINEUP
  WSCPageBack = 1,       // SB_PAGEUP
  WSCLineForward = 2,    // SB_LINEDOWN
  WSCPageForward = 3,    // SB_PAGEDOWN
  WSCStart = 4,          // SB_TOP
  WSCEnd = 5,            // SB_BOTTOM
  WSCThumbTrack = 6,     // SB_THUMBTRACK
  WSCThumbPosition = 7,  // SB_THUMBPOSITION and unknown codes
  WSCEndScroll = 8       // SB_ENDSCROLL
};

// ScrollEvent. Handlers may change the position; the scroll bar takes the changed value.
class VXM_API WScrollBarEventData : public WEventData {
 public:
  WScrollBarEventData();
  WULong vertical;  // 1 for WM_VSCROLL
  WScrollCode code;
  WLong position;
  WWindowHandle controlHandle;  // the message's lParam
};

// The position and range a scroll bar exchanges with a program record.
struct WScrollBarDDxDataStruct {
  WInt position;
  WRange range;
};

class VXM_API WScrollBar : public WControl {
  W_CLASS_IDENTITY(WScrollBar)
 public:
  WScrollBar(WScrollDir direction);
  virtual ~WScrollBar();

  virtual const char* InitializeClass() override;
  // WM_HSCROLL and WM_VSCROLL handed over by the parent: ScrollEvent on the scroll bar, then the
  // record's position is applied.
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
  // Keeps the position and the range (not the page size).
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  virtual WBool DDxIn() override;
  virtual WBool DDxOut() override;

  WScrollDir GetDirection() const;
  // The range from the smaller to the larger end.
  WBool SetScrollRange(const WRange& range);
  WRange GetScrollRange() const;
  WInt GetScrollPosition() const;
  // True when the previous position was not 0 (SetScrollPos's answer).
  WBool SetScrollPosition(WInt position);
  // At most the range's length; false otherwise.
  WBool SetPageSize(const WInt& size);
  WInt GetPageSize() const;
  WBool SetDDxDataSource(WInt* position);
  WBool SetDDxDataSource(WScrollBarDDxDataStruct* record);

  // The default handler: line and page steps, start and end.
  WBool ScrollEventHandler(WWindow* window, WScrollBarEventData* event);

 protected:
  WScrollDir _direction;
  WLong _lineStep;
  WLong _pageStep;
  WInt* _ddxPosition;
  WScrollBarDDxDataStruct* _ddxRecord;
};

class VXM_API WHScrollBar : public WScrollBar {
  W_CLASS_IDENTITY(WHScrollBar)
 public:
  WHScrollBar();
  virtual WStyle GetDefaultStyle() const override;
};

class VXM_API WVScrollBar : public WScrollBar {
  W_CLASS_IDENTITY(WVScrollBar)
 public:
  WVScrollBar();
  virtual WStyle GetDefaultStyle() const override;
};
