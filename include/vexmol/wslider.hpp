// The slider (trackbar) of the common controls ("msctls_trackbar32").
#pragma once
#include "wscrollbar.hpp"

// The slider's ScrollEvent: the fields, codes and initial positions of WScrollBarEventData.
class VXM_API WSliderEventData : public WEventData {
 public:
  WSliderEventData();
  WULong vertical;  // 1 for WM_VSCROLL
  WScrollCode code;
  WLong position;
  WWindowHandle controlHandle;  // the message's lParam
};

class VXM_API WSlider : public WControl {
  W_CLASS_IDENTITY(WSlider)
 public:
  WSlider();
  virtual ~WSlider();

  virtual const char* InitializeClass() override;
  virtual WStyle GetDefaultStyle() const override;
  // WM_HSCROLL and WM_VSCROLL handed over by the parent: ScrollEvent on the slider.
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
};
