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

// The position and range a slider exchanges with a program record.
struct WSliderDDxDataStruct {
  WLong position;
  WRange range;
};

class VXM_API WSlider : public WControl {
  W_CLASS_IDENTITY(WSlider)
 public:
  WSlider();
  virtual ~WSlider();

  virtual const char* InitializeClass() override;
  virtual WStyle GetDefaultStyle() const override;
  // Created hidden and shown once creation has completed.
  virtual WBool MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) override;
  // WM_HSCROLL and WM_VSCROLL handed over by the parent: ScrollEvent on the slider.
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
  // Keeps line and page size, range, selected range and position.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  virtual WBool DDxIn() override;
  virtual WBool DDxOut() override;

  WLong GetPosition() const;
  WBool SetPosition(WLong position);
  WBool SetRange(const WRange& range, WBool redraw);
  WRange GetRange() const;
  WBool SetSelectedRange(const WRange& range, WBool redraw);
  WRange GetSelectedRange() const;
  WBool ClearSelectedRange(WBool redraw);
  WBool AddTick(WLong position);
  WBool DeleteAllTicks(WBool redraw);
  WLong GetTick(WShort index) const;
  WLong GetTickPosition(WShort index) const;
  WLong GetNumTicks() const;
  WBool SetTickFrequency(WLong frequency);
  WLong GetTickFrequency() const;
  WLong GetLineSize() const;
  WBool SetLineSize(WLong size);
  WLong GetPageSize() const;
  WBool SetPageSize(WLong size);
  WRect GetChannelRectangle() const;
  WRect GetThumbRectangle() const;
  WBool SetDDxDataSource(WLong* position);
  WBool SetDDxDataSource(WSliderDDxDataStruct* record);

  // The default handler: moves the thumb to the record's position.
  WBool ScrollEventHandler(WWindow* window, WSliderEventData* event);

 protected:
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;

  WLong* _ddxPosition;
  WSliderDDxDataStruct* _ddxRecord;
  WLong _tickFrequency;
};
