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

class VXM_API WScrollBar : public WControl {
  W_CLASS_IDENTITY(WScrollBar)
 public:
  WScrollBar(WScrollDir direction);
  virtual ~WScrollBar();

  virtual const char* InitializeClass() override;
  // WM_HSCROLL and WM_VSCROLL handed over by the parent: ScrollEvent on the scroll bar, then the
  // record's position is applied.
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;

 protected:
  WScrollDir _direction;
};
