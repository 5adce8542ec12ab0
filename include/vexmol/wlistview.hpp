// The list view of the common controls ("SysListView32"): columns, items with sub-item texts,
// images and states, user data per item, sorting through a program callback, label editing,
// enumeration, item text on demand, the library's drag and drop of items and re-creation.
#pragma once
#include "warray.hpp"
#include "wcontrol.hpp"
#include "wgeometry.hpp"
#include "wimglist.hpp"

class WListView;
class WDragEventData;

// The view bits of the style.
enum WLVViewType : WLong { WLVIcon = 0, WLVReport = 1, WLVSmallIcon = 2, WLVList = 3 };
// Icon alignment, also the alignment flags of Arrange.
enum WLVAlignment : WLong { WLVAlignLeft = 1, WLVAlignTop = 2 };
// The sort flags of the control's arrange request (LVA_SNAPTOGRID ...).
typedef WULong WLVSort;
enum WLVImageListType : WLong { WLVNormalImages = 0, WLVSmallImages = 1, WLVStateImages = 2 };
enum WLVRectType : WLong {
  WLVLabelRect = 0,
  WLVIconRect = 1,
  WLVSelectBoundsRect = 2,
  WLVBoundsRect = 3
};
// The format of a report-view column, as the control takes it.
enum WLVColumnAlignment : WLong { WLVColumnLeft = 0, WLVColumnRight = 1, WLVColumnCenter = 2 };

// Negative when the first item goes before the second, 0 when equal, positive after.
typedef int (*WListViewSortCallback)(void* first, void* second, WListView* view);
// True continues an enumeration.
typedef WBool (WObject::*WListViewCallback)(WListView* view, WULong index, void* userData);

// ClickEvent, DoubleClickEvent, ChangeEvent, ColumnClickEvent.
class VXM_API WListViewEventData : public WEventData {
 public:
  WListViewEventData();
  WLong item;  // -1 when none
  WLong subItem;
  WULong newState;
  WULong oldState;
  WULong changed;
  WPoint point;
  WULong reserved;  // always 0
};

// BeginLabelEditEvent, EndLabelEditEvent, NeedItemTextEvent: the control's item record.
class VXM_API WListViewDispEventData : public WEventData {
 public:
  WListViewDispEventData();
  WULong mask;
  WLong item;
  WLong subItem;
  WULong state;
  WULong stateMask;
  char* text;
  WLong textMax;
  WLong image;
  void* userData;
};

class VXM_API WListView : public WControl {
  W_CLASS_IDENTITY(WListView)
 public:
  WListView();
  // Frees the text buffer and deletes every item with the window.
  virtual ~WListView();

  virtual WBool SetBackColor(const WColor& color) override;
  virtual WStyle GetDefaultStyle() const override;
  virtual WBool SetForeColor(const WColor& color) override;
  virtual WRect GetRectangle(WBool screen) const override;
  virtual WBool SetText(const WString& text) override;
  virtual WString GetText() const override;
  virtual WBool SetUserData(void* data) override;
  virtual void* GetUserData() const override;
  // Deletes every item first.
  virtual WBool Destroy() override;
  virtual const char* InitializeClass() override;
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  // Carries columns and items (texts, images, user data, states).
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  // Never: the list view runs its own drags.
  virtual WBool WantsDragMessage(WULong button) const override;
  virtual WBool FillDragEventData(WDragEventData& record) const override;

  // ---- columns --------------------------------------------------------------------------
  // Inserts a report-view column and answers its index, -1 when refused. A negative index
  // places it after the last column added so far; a width of 0 or more is in pixels, -2 the
  // heading's width plus 8, other negative widths leave it to the control; a negative
  // sub-item means the index.
  WLong AddColumn(const char* text, WLong index, WLong width, WLVColumnAlignment alignment,
                  WLong subItem);
  WBool DeleteColumn(WULong column);
  WLong GetColumnWidth(WLong column) const;
  // -1 and -2 are the control's automatic widths; below -2 answers false.
  WBool SetColumnWidth(WLong column, WLong width);

  // ---- items ----------------------------------------------------------------------------
  // Inserts an item (at the end for a negative index) and answers its index, -1 when refused.
  // An image of 0 or more and a state image above 0 are set; then sub-items 1 to
  // subItemCount get the texts that follow (const char*).
  WLong Add(const char* text, WLong image, WShort stateImage, WLong index, void* userData,
            WLong subItemCount, ...);
  // Deletes items first to last, from the last down (only first when last is not above it);
  // false when one could not be deleted.
  WBool Delete(WLong first, WLong last);
  WBool DeleteAll();
  WBool SetCount(WULong count);
  WULong GetCount() const;
  WString GetText(WULong item, WULong subItem) const;
  WBool SetText(WULong item, const WString& text, WULong subItem);
  WBool SetUserData(WULong item, void* data);
  void* GetUserData(WULong item) const;
  WBool SetImageIndex(WULong item, WLong image);
  WLong GetImageIndex(WULong item) const;
  WBool SetStateImageIndex(WULong item, WShort index);
  WShort GetStateImageIndex(WULong item) const;
  // Item -1: every item.
  WBool SetState(WLong item, WULong state, WULong mask);
  WBool GetPosition(WLong item, WPoint& point) const;
  WBool SetPosition(WLong item, const WPoint& point);
  // Four -1 when the control has no such item.
  WRect GetRectangle(WLong item, WLVRectType type) const;
  // The next item with the flags (LVNI_...) after start (-1: from the beginning), or -1.
  WLong Retrieve(WLong start, WULong flags) const;
  // The item at a client point, or -1.
  WLong Retrieve(const WPoint& point) const;
  WULongArray RetrieveMultiple(WULong flags) const;
  WBool Redraw(WULong first, WULong last, WBool update);
  WBool Arrange(WLVAlignment alignment, WLVSort sort);
  WWindowHandle EditLabel(WULong item);
  WBool EnsureIsVisible(WULong item, WBool entirely);
  WLong GetTopIndex() const;
  WLong GetVisibleCount() const;
  // Heap image list owning the control's drag image; the caller deletes it.
  WImageList* CreateDragImage(WULong item, WPoint* origin);
  WBool Sort(WListViewSortCallback callback);
  // The callback for each index in order until it answers false; true for no items.
  WBool Enumerate(WObject* object, WListViewCallback callback, void* userData);

  // ---- view and images ------------------------------------------------------------------
  WBool SetView(WLVViewType view);
  WLVViewType GetView() const;
  WBool SetIconAlignment(WLVAlignment alignment);
  WLVAlignment GetIconAlignment() const;
  // The lists stay the program's (the style shares them).
  WBool SetImageList(WImageList* list, WLVImageListType type);
  WImageList* GetImageList(WLVImageListType type) const;

  WBool DragStartHandler(WListView* source, WDragEventData* data);
  WBool DragFeedbackHandler(WListView* source, WDragEventData* data);
  WBool DragEndHandler(WListView* source, WDragEventData* data);
  WBool DestroyEventHandler(WListView* source, WEventData* data);

 protected:
  WImageList* _normalImages;
  WImageList* _smallImages;
  WImageList* _stateImages;
  WULong _textBufferSize;
  char* _textBuffer;
  WLong _highestColumn;  // largest index AddColumn answered; never lowered
};
