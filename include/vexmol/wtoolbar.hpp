// The toolbar of the common controls ("ToolbarWindow32") and the description of its items.
#pragma once
#include "warray.hpp"
#include "wbitmap.hpp"
#include "wcontrol.hpp"
#include "wresid.hpp"
#include "wwinevent.hpp"

class WToolTip;

// The item's command id; separators have 0.
typedef WLong WToolbarItemHandle;

// The kind of a toolbar item.
enum WToolbarItemStyle : WLong {
  WTISButton = 0,      // TBSTYLE_BUTTON
  WTISCheck = 1,       // TBSTYLE_CHECK
  WTISCheckGroup = 2,  // TBSTYLE_CHECKGROUP
  WTISGroup = 3,       // TBSTYLE_GROUP
  WTISSeparator = 4    // TBSTYLE_SEP
};

// One toolbar item: a plain record, copied member by member (the text shared).
class VXM_API WToolbarItemInfo {
 public:
  WToolbarItemInfo();
  WToolbarItemInfo(const WToolbarItemInfo& other);
  WToolbarItemInfo& operator=(const WToolbarItemInfo& other);
  ~WToolbarItemInfo();

  WToolbarItemStyle style;
  WLong bitmapIndex;
  WLong stringIndex;
  WBool enabled;
  WBool checked;
  WBool pressed;
  WBool indeterminate;
  WBool hidden;
  WBool lineBreak;  // the next item starts a new row
  WLong userData;
  WToolbarItemHandle handle;  // -1: an automatic one
  WBool onToolbar;            // false: only offered by the customise dialog
  WString text;               // shown by the customise dialog
};

// ClickEvent and DoubleClickEvent: the button that sent the command, -1 when none has its id.
class VXM_API WToolbarEventData : public WEventData {
 public:
  WToolbarEventData();
  WToolbarItemHandle item;
};

// ToolbarDragEndEvent: the dragged button and the library window under the cursor at the end.
class VXM_API WToolbarDragEndEventData : public WEventData {
 public:
  WToolbarDragEndEventData();
  WToolbarItemHandle item;
  WWindow* window;
};

class VXM_API WToolbar : public WControl {
  W_CLASS_IDENTITY(WToolbar)
 public:
  WToolbar();
  // Deletes the customisation store, the recorded tooltip and the container.
  virtual ~WToolbar();

  virtual WBool SetAutoSize(WBool on);
  virtual WBool GetAutoSize();
  virtual WBool AutoSize();

  virtual const char* InitializeClass() override;
  virtual WStyle GetDefaultStyle() const override;
  virtual WStyle GetDefaultExtendedStyle() const override;
  // Creates the private container on the parent and the toolbar inside it.
  virtual WBool MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) override;
  // These act on the container while there is one.
  virtual WBool SetParent(const WWindow* parent) override;
  virtual WWindow* GetParent() const override;
  virtual WRect GetRectangle(WBool screen) const override;
  virtual WBool Move(const WRect& rectangle, WBool repaint) override;
  virtual WBool Move(const WPoint& point, WBool repaint) override;
  virtual WBool SetVisible(WBool visible) override;
  virtual WBool GetVisible() const override;
  virtual WBool Update(WBool erase) override;
  // Keeps the window and its buttons; the styles are ignored.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  virtual WBool SetToolTip(WToolTip* tooltip) override;
  // The recorded tooltip, or the native toolbar's own one wrapped in a WToolTip.
  virtual WToolTip* GetToolTip() const override;
  virtual void* GetUserData() const override;
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;

  // The size the toolbar wants in the rectangle (the container's parent's client
  // coordinates); with move, the container and the toolbar take it.
  virtual WRect CalculateSize(const WRect& rectangle, WBool move) override;

  // Items.
  WBool Add(WToolbarItemInfoArray& items);
  WToolbarItemHandle Add(WToolbarItemInfo& item, WInt index);
  WBool Delete(WToolbarItemHandle item);
  WInt GetCount() const;
  WToolbarItemHandle Retrieve(WInt index) const;
  WBool SetEnabled(WToolbarItemHandle item, WBool on);
  WBool GetEnabled(WToolbarItemHandle item) const;
  WBool SetChecked(WToolbarItemHandle item, WBool on);
  WBool GetChecked(WToolbarItemHandle item) const;
  WBool SetPressed(WToolbarItemHandle item, WBool on);
  WBool GetPressed(WToolbarItemHandle item) const;
  WBool SetIndeterminate(WToolbarItemHandle item, WBool on);
  WBool GetIndeterminate(WToolbarItemHandle item) const;
  WBool Hide(WToolbarItemHandle item);
  WBool Show(WToolbarItemHandle item);
  WBool SetLineBreak(WToolbarItemHandle item, WBool on);
  WBool GetLineBreak(WToolbarItemHandle item) const;
  WBool GetLineBreakByIndex(WInt index) const;
  WULong GetUserData(WToolbarItemHandle item) const;
  WToolbarItemStyle GetButtonStyle(WToolbarItemHandle item) const;
  WRect GetRectangle(WToolbarItemHandle item) const;

  // Bitmaps and strings.
  WBool AddBitmap(WBool standard, WBool large, WInt* first = nullptr);
  WBool AddBitmap(const WResourceID& id, WInt count, WInt* first = nullptr);
  WBool AddBitmap(const WBitmap& bitmap, WInt count, WInt* first = nullptr);
  WBool AddBitmaps(const WBitmapArray& bitmaps, WIntArray* indexes = nullptr);
  WBool AddBitmaps(const WResourceIDArray& ids, WIntArray* indexes = nullptr);
  WBool AddString(const WString& text);
  WBool SetBitmapSize(const WSize& size);
  WBool SetButtonSize(const WSize& size);
  WSize GetBitmapSize() const;
  WSize GetButtonSize() const;

  // Runs the native customise dialog over the customisation store.
  WBool Customize();
  void PrepareForCustomization();

  WBool NeedToolTipTextEventHandler(WWindow* source, WToolTipTextEventData* event);

 protected:
  struct CustomStore {
    WToolbarItemInfo* items;
    WInt count;     // records allocated
    WInt prepared;  // -1: not prepared for the customise dialog
  };

  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  WInt IndexOf(WToolbarItemHandle item) const;
  void Assign(WToolbarItemInfo& item);
  void StoreItems(const WToolbarItemInfo* items, WInt count);
  void AfterAdding();
  WToolTip* WrapNativeToolTip() const;

  WLong _nextHandle;
  WBool _autoSize;
  WSize _bitmapSize;  // 16 x 15
  WSize _buttonSize;  // 24 x 22
  WInt _storedCount;
  WBool _holdsSeparators;  // set for good by the first separator added
  CustomStore* _store;
  WForm* _container;  // the private container form, owned; null while there is none
  WToolTip* _ownedToolTip;
};
