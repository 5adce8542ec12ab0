// The tab control of the common controls ("SysTabControl32"). Each tab carries an item with
// its text, image, user data and optionally a page window that the control places into its
// display area and shows while the tab is selected.
#pragma once
#include "wcontrol.hpp"
#include "wgeometry.hpp"
#include "wimglist.hpp"
#include "wstring.hpp"

class WToolTip;
class WMoveEventData;
class WResizeEventData;
class WToolTipTextEventData;

// The library's record of one tab (its lParam); deleted with its tab.
class VXM_API WTabControlItem : public WObject {
  W_CLASS_IDENTITY(WTabControlItem)
 public:
  WTabControlItem(const char* text, int image, void* userData);
  virtual ~WTabControlItem();

  WString text;
  WLong image;
  WLong tabIndex;  // refreshed whenever the item is looked up by index
  void* userData;
  WWindow* page;
  WBool movePage;
  WBool sizePage;
  WBool ownsPage;
};

// SelectEvent.
class VXM_API WTabControlEventData : public WEventData {
 public:
  WTabControlEventData();
  WLong selected;
  WLong previous;
};

class VXM_API WTabControl : public WControl {
  W_CLASS_IDENTITY(WTabControl)
 public:
  WTabControl();
  // Deletes its tooltip object and destroys the window.
  virtual ~WTabControl();

  virtual WStyle GetDefaultStyle() const override;
  // WS_EX_CONTROLPARENT on the Windows 95 family, else 0.
  virtual WStyle GetDefaultExtendedStyle() const override;
  virtual WRect GetRectangle(WBool screen) const override;
  virtual WBool SetText(const WString& text) override;
  virtual WString GetText() const override;
  virtual WBool SetUserData(void* data) override;
  virtual void* GetUserData() const override;
  virtual WBool SetToolTip(WToolTip* tooltip) override;
  virtual WToolTip* GetToolTip() const override;
  virtual const char* InitializeClass() override;
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  // Carries tabs, their items and pages, image list, tab size, tooltip and selection.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  // Wraps the control's own tooltip (TCS_TOOLTIPS).
  virtual WBool MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) override;
  // The tooltip object, made for the control's tooltip window when there is none yet.
  virtual WToolTip* GetToolTip();

  // ---- tabs -----------------------------------------------------------------------------
  // The new tab's index, or -1.
  WLong Add(WLong index, const char* text, int image, WBool flag = false, void* userData = nullptr);
  WLong Add(WLong index, const char* text, WBool flag = false, void* userData = nullptr);
  WLong Add(WLong index, int image, WBool flag = false, void* userData = nullptr);
  // The tab's item, null for a tab the library did not make.
  WTabControlItem* GetRealUserData(WLong index);
  WBool SetUserData(WLong index, void* data);
  void* GetUserData(WLong index);
  WBool SetText(WLong index, const WString& text);
  WString GetText(WLong index);
  WBool SetImageIndex(WLong index, int image);
  WLong GetImageIndex(WLong index);
  WWindow* GetWindow(WLong index);
  // Attaches a page: move places it at the display area, size also sizes it to the area;
  // ownsPage deletes it with its tab.
  WBool SetWindow(WLong index, WWindow* page, WBool move, WBool size, WBool ownsPage);
  WBool Delete(WLong index);
  WBool DeleteAll();
  WShort GetCount() const;
  WLong GetSelected() const;
  // Switches pages and raises SelectEvent as a user's selection does.
  WBool SetSelected(WLong index);
  // Four -1 when there is no such tab.
  WRect GetRectangle(WLong index) const;
  WLong Retrieve(const WPoint& point, WLong* flags) const;
  // toDisplay: window rectangle to display area, else the reverse.
  WBool AdjustRect(WBool toDisplay, WRect& rectangle) const;
  WBool SetImageList(WImageList* list);
  WImageList* GetImageList() const { return _imageList; }
  WSize GetTabSize();
  WLong GetTabWidth();
  WLong GetTabHeight();
  WBool SetTabWidth(WLong width);
  WBool SetTabHeight(WLong height);
  WBool SetTabSize(const WSize& size);

  WBool DestroyEventHandler(WWindow* source, WEventData* data);
  WBool MoveEventHandler(WWindow* source, WMoveEventData* data);
  WBool ResizeEventHandler(WWindow* source, WResizeEventData* data);
  WBool NeedToolTipTextEventHandler(WWindow* source, WToolTipTextEventData* data);

 protected:
  WLong _previousSelection;
  WImageList* _imageList;
  void* _items;  // the items this control made

 private:
  // Places the page of the tab into the display area (and shows it when asked).
  WBool PlacePage(WTabControlItem* item, WBool show);
  WBool ReleaseItem(WTabControlItem* item);
};
