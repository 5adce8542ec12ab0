// The tree view of the common controls ("SysTreeView32"): items addressed by handle with
// texts, images and user data (kept in a small record per item), expanding, selecting,
// depth-first enumeration, the library's drag and drop, a right click that becomes a context
// menu, and re-creation of the whole hierarchy.
#pragma once
#include "wcontrol.hpp"
#include "wimglist.hpp"
#include "wstring.hpp"

#include <commctrl.h>

class WTreeView;
class WDragEventData;
class WContextMenuEventData;

typedef WULong WTreeViewItemHandle;
// The control's special item handles.
enum : WTreeViewItemHandle {
  WTVRoot = 0xFFFF0000UL,
  WTVFirst = 0xFFFF0001UL,
  WTVLast = 0xFFFF0002UL,
  WTVSort = 0xFFFF0003UL
};

enum WTVImageListType : WLong { WTVNormalImages = 0, WTVStateImages = 1 };

// True continues.
typedef WBool (WObject::*WTreeViewCallback)(WTreeView* view, WTreeViewItemHandle item,
                                            void* userData);

// The events of the tree view's notifications.
class VXM_API WTreeViewEventData : public WEventData {
 public:
  WTreeViewEventData();
  WTreeViewItemHandle item;
  WTreeViewItemHandle oldItem;
};

// One saved item of a re-creation; the chain's first record is its anchor.
class VXM_API WTreeViewLevel {
 public:
  WTreeViewLevel();
  ~WTreeViewLevel();

  WByte filled;  // 0 marks the empty record at the end of a chain
  TVITEMA item;
  WTreeViewItemHandle restored;
  WString text;
  WInt depth;
  WInt* path;  // the position of each ancestor among its siblings, top level first
  WTreeViewLevel* previous;
  WTreeViewLevel* next;
  WTreeViewLevel* current;  // the anchor's record to fill or restore next

 private:
  WTreeViewLevel(const WTreeViewLevel&) = delete;
  WTreeViewLevel& operator=(const WTreeViewLevel&) = delete;
};

class VXM_API WTreeView : public WControl {
  W_CLASS_IDENTITY(WTreeView)
 public:
  WTreeView();
  // Destroys the window, deleting every item first.
  virtual ~WTreeView();

  virtual WStyle GetDefaultStyle() const override;
  virtual WBool SetText(const WString& text) override;
  virtual WString GetText() const override;
  virtual WBool SetUserData(void* data) override;
  virtual void* GetUserData() const override;
  // Detaches the image lists and deletes every item (freeing their records) first.
  virtual WBool Destroy() override;
  virtual const char* InitializeClass() override;
  // BeginLabelEditEvent and EndLabelEditEvent carry a WListViewDispEventData whose item is the
  // item's handle; a handler that takes the end refuses the typed label, which is kept otherwise.
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  // Rebuilds every item in its place, with texts, images, states and user data.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  // Never: the tree view runs its own drags.
  virtual WBool WantsDragMessage(WULong button) const override;
  virtual WBool FillDragEventData(WDragEventData& record) const override;

  // ---- items ----------------------------------------------------------------------------
  // Parent 0 or WTVRoot: a top-level item; insertAfter 0 means WTVLast. A negative selected
  // image follows the image. The new handle, or 0.
  WTreeViewItemHandle Add(const char* text, WTreeViewItemHandle parent = 0, WLong image = 0,
                          WLong selectedImage = -1, WShort stateImage = 0,
                          WTreeViewItemHandle insertAfter = 0, void* userData = nullptr);
  // 0 or WTVRoot deletes every item.
  WBool Delete(WTreeViewItemHandle item);
  WULong GetCount() const;
  WBool Collapse(WTreeViewItemHandle item, WBool reset);
  WBool Expand(WTreeViewItemHandle item);
  WBool Toggle(WTreeViewItemHandle item);
  WBool ExpandAll(WTreeViewItemHandle item);
  WBool CollapseAll(WTreeViewItemHandle item);
  WBool SetSelectedItem(WTreeViewItemHandle item);
  WTreeViewItemHandle GetSelectedItem() const;
  WBool EnsureIsVisible(WTreeViewItemHandle item);
  // Scrolls the item to the top.
  WBool EnsureIsFirstVisible(WTreeViewItemHandle item);
  // The item at a client point, or 0.
  WTreeViewItemHandle Retrieve(const WPoint& point) const;
  // TVGN_ code relative to the item.
  WTreeViewItemHandle Retrieve(WTreeViewItemHandle item, WULong flags) const;
  // Heap image list owning the control's drag image; the caller deletes it.
  WImageList* CreateDragImage(WTreeViewItemHandle item);
  WBool SetText(WTreeViewItemHandle item, const WString& text);
  WBool GetText(WTreeViewItemHandle item, WString* text) const;
  WString GetText(WTreeViewItemHandle item) const;
  WBool SetUserData(WTreeViewItemHandle item, void* data);
  // Null for an item without the library's record.
  void* GetUserData(WTreeViewItemHandle item) const;
  WBool SetImageIndex(WTreeViewItemHandle item, WLong image);
  WLong GetImageIndex(WTreeViewItemHandle item) const;
  // A negative image follows the item's image.
  WBool SetSelectedImageIndex(WTreeViewItemHandle item, WLong image);
  WLong GetSelectedImageIndex(WTreeViewItemHandle item) const;
  WBool SetStateImageIndex(WTreeViewItemHandle item, WShort index);
  WShort GetStateImageIndex(WTreeViewItemHandle item) const;
  WBool GetExpanded(WTreeViewItemHandle item) const;
  WBool SetExpanded(WTreeViewItemHandle item, WBool expanded);
  WBool GetSelected(WTreeViewItemHandle item) const;
  WBool SetSelected(WTreeViewItemHandle item, WBool selected);
  WBool SetImageList(WImageList* list, WTVImageListType type);
  WImageList* GetImageList(WTVImageListType type) const;

  // ---- enumeration ----------------------------------------------------------------------
  // Depth-first, parents before children; a child level only after the callback answered
  // true for its parent. False when a callback stopped the walk.
  WBool Enumerate(WObject* object, WTreeViewCallback callback, void* userData);
  WBool EnumerateChildren(WTreeViewItemHandle item, WObject* object, WTreeViewCallback callback,
                          void* userData);
  // Enumeration callbacks; true.
  WBool Expand(WTreeView* view, WTreeViewItemHandle item, void* userData);
  WBool Collapse(WTreeView* view, WTreeViewItemHandle item, void* userData);
  WBool StoreChildren(WTreeView* view, WTreeViewItemHandle item, void* anchor);
  WBool RestoreChildren(WTreeView* view, WTreeViewItemHandle item, void* anchor);

  WBool DragStartHandler(WTreeView* source, WDragEventData* data);
  WBool DragFeedbackHandler(WTreeView* source, WDragEventData* data);
  WBool DragEndHandler(WTreeView* source, WDragEventData* data);
  WBool RightClickEventHandler(WTreeView* source, WTreeViewEventData* data);
  WBool ContextMenuEventHandler(WTreeView* source, WContextMenuEventData* data);
  WBool DestroyEventHandler(WTreeView* source, WEventData* data);

 protected:
  WImageList* _normalImages;
  WImageList* _stateImages;
  WULong _textLengthLimit;
  // TVM_EXPAND with the action; raises the event the control did not notify.
  WBool ExpandByCode(WTreeViewItemHandle item, WUInt action);

  WByte _raisingContextMenu;
  // While Expand, Collapse or Toggle runs: 1 until the control notifies the change, 2 then; 3
  // when the event was raised before the change.
  WByte _expandingByCode;
  void* _records;  // the item records this view made
};
