// The list view of the common controls ("SysListView32"): columns, items and sub-item texts.
#pragma once
#include "wcontrol.hpp"

// The format of a report-view column, as the control takes it.
enum WLVColumnAlignment : WLong { WLVColumnLeft = 0, WLVColumnRight = 1, WLVColumnCenter = 2 };

class VXM_API WListView : public WControl {
  W_CLASS_IDENTITY(WListView)
 public:
  WListView();
  virtual ~WListView();

  virtual const char* InitializeClass() override;
  virtual WStyle GetDefaultStyle() const override;
  virtual WRect GetRectangle(WBool screen) const override;
  // Never: the list view runs its own drags.
  virtual WBool WantsDragMessage(WULong button) const override;

  // Inserts a report-view column and answers its index, -1 when refused. A negative index
  // places it after the last column added so far; a width of 0 or more is in pixels, -2 the
  // heading's width plus 8, other negative widths leave it to the control; a negative
  // sub-item means the index.
  WLong AddColumn(const char* text, WLong index, WLong width, WLVColumnAlignment alignment,
                  WLong subItem);
  // Inserts an item (at the end for a negative index) and answers its index, -1 when refused.
  // An image of 0 or more and a state image above 0 are set; then sub-items 1 to
  // subItemCount get the texts that follow (const char*).
  WLong Add(const char* text, WLong image, WShort stateImage, WLong index, void* userData,
            WLong subItemCount, ...);

 protected:
  WLong _highestColumn;  // largest index AddColumn answered; never lowered
};
