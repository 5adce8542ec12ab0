// Property sheets and wizards of the common controls (PropertySheetA, CreatePropertySheetPageA, the
// PSM_ messages): the sheet window as a control object, each page window as a dialog object made
// from a dialog resource of the executable. The sheet turns the property-sheet notifications into
// events on itself, tracks the wizard's current page and can keep the wizard's buttons in step by
// itself.
#pragma once
#include "wcontrol.hpp"
#include "wdialog.hpp"
#include "wresid.hpp"

class WIcon;
class WModelessPropertySheet;
class WPropertySheet;

enum WWizardButton : WInt { WWizardBack = 0, WWizardNext = 1, WWizardFinish = 2 };
enum WPropertySheetButton : WInt {
  WPropertySheetOK = 0,
  WPropertySheetApplyNow = 1,
  WPropertySheetCancel = 2,
  WPropertySheetHelp = 3
};

// The dialog procedure of every page.
extern "C++" VXM_API INT_PTR CALLBACK WPropertySheetPageProc(HWND window, UINT message,
                                                             WPARAM wParam, LPARAM lParam);

// PageSelectEvent, PageUnselectEvent, ApplyNowOrOKEvent, CancelEvent, HelpEvent, BackEvent,
// NextEvent, FinishEvent, QueryCancelEvent: the current page index.
class VXM_API WPropertySheetEventData : public WEventData {
 public:
  WPropertySheetEventData();
  WInt page;
};

// QuerySiblingEvent: the two parameters of PSM_QUERYSIBLINGS.
class VXM_API WPSDialogEventData : public WEventData {
 public:
  WPSDialogEventData();
  WLong wParam;
  WLong lParam;
};

class VXM_API WPropertySheetItem : public WModelessDialog {
  W_CLASS_IDENTITY(WPropertySheetItem)
 public:
  // OK and Cancel of the sheet do not close the page by themselves.
  WPropertySheetItem(WWindow* parent = nullptr, WModelessPropertySheet* sheet = nullptr);
  virtual ~WPropertySheetItem();

  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
  // The page procedure stays in place when the object subclasses its window.
  virtual void* GetTargetWindowProc() const override;
  virtual WInt operator==(const WPropertySheetItem& other) const;

  WModelessPropertySheet* GetSheet() const { return _sheet; }
  void SetSheet(WModelessPropertySheet* sheet) { _sheet = sheet; }

 protected:
  WModelessPropertySheet* _sheet;
  WULong _pageIdentifier;
};

// The description of one page; pointers are shared by copies, and the sheet deletes the objects
// marked as owned when it is destroyed.
class VXM_API WPropertySheetInfo {
 public:
  WPropertySheetInfo();
  WPropertySheetInfo(const WPropertySheetInfo& other);
  WPropertySheetInfo& operator=(const WPropertySheetInfo& other);
  ~WPropertySheetInfo();

  WString title;  // null: the template's caption
  WResourceID* templateID;
  WPropertySheetItem* page;
  WIcon* icon;
  WULong userValue;
  WBool ownsIcon;
  WBool ownsPage;
  WBool ownsTemplateID;
};

class VXM_API WModelessPropertySheet : public WControl {
  W_CLASS_IDENTITY(WModelessPropertySheet)
 public:
  WModelessPropertySheet(WBool hasHelp = false, WIcon* icon = nullptr, char* title = nullptr,
                         WBool propertiesTitle = false, WInt startPage = 0,
                         WPropertySheetInfo* pages = nullptr, WInt pageCount = 0);
  virtual ~WModelessPropertySheet();

  // WS_CHILD | WS_VISIBLE.
  virtual WStyle GetDefaultStyle() const override;
  // PSM_SETTITLEA; the stored title stays.
  virtual WBool SetText(const WString& text) override;
  // "VEXMOL_PROPERTYSHEET", never registered: MakeWindow builds the sheet.
  virtual const char* InitializeClass() override;
  // Destroys a modeless sheet that OK or Cancel ended, after its apply or cancel events.
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  // Runs PropertySheetA with the pages; only the parent is used.
  virtual WBool MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) override;
  virtual WBool ChangeCancelToClose();

  // Appends a page (also to a running sheet); answers its page object.
  WPropertySheetItem* Add(const WPropertySheetInfo& info);
  // Removes the page and its description (deleting what the description owns).
  WBool Delete(WInt index);
  WBool DeleteAll();
  WBool SetSelected(WInt index);
  WLong QuerySiblings(WLong wParam, WLong lParam);
  WInt GetCount() const;
  WBool PressButton(WPropertySheetButton button);
  WBool SetChanged(WBool changed);
  // Only while an apply or page-unselect handler runs.
  WBool RebootSystem();
  WBool RestartWindows();

  WInt GetCurrentPage() const { return _currentPage; }
  // The first page's window is made: the sheet takes its window, raises CreateEvent and sets the
  // wizard's first buttons.
  WBool OnSheetAttach(HWND sheet);

  static char* _WPropertySheetClassName;

 protected:
  // A page record for the system; converted templates are kept until the sheet is gone.
  void FillPage(PROPSHEETPAGEA& page, WPropertySheetInfo& info, WBool byID);
  void FreeBuilt();
  WBool EnableWizardButton(WWizardButton button, WBool enable);
  // Has the window look, once the notification is done, whether the sheet ended.
  void PostEndCheck();

  friend class WWizard;

  WBool _wizard;
  WULong _returnValue;
  WPropertySheetInfo* _pages;
  WInt _pageCount;
  WBool _hasHelp;
  WBool _propertiesTitle;
  WString _title;
  WIcon* _icon;
  WInt _startPage;
  WBool _applying;
  WInt _currentPage;
  // What the sheet built for the system and frees when it is destroyed.
  void** _built;
  WInt _builtCount;
  WBool _autoButtons;
  WBool _backEnabled;
  WBool _nextEnabled;
  WBool _finishEnabled;
};

class VXM_API WPropertySheet : public WModelessPropertySheet {
  W_CLASS_IDENTITY(WPropertySheet)
 public:
  WPropertySheet(WBool hasHelp = false, WIcon* icon = nullptr, char* title = nullptr,
                 WBool propertiesTitle = false, WInt startPage = 0,
                 WPropertySheetInfo* pages = nullptr, WInt pageCount = 0);
  virtual ~WPropertySheet();
  // The last answer of PropertySheetA.
  WULong GetReturnValue() const;
};

class VXM_API WWizard : public WPropertySheet {
  W_CLASS_IDENTITY(WWizard)
 public:
  WWizard(WBool hasHelp = false, WIcon* icon = nullptr, char* title = nullptr,
          WBool propertiesTitle = false, WInt startPage = 0, WPropertySheetInfo* pages = nullptr,
          WInt pageCount = 0, WBool automaticButtons = true);
  virtual ~WWizard();
  // Nothing on a wizard: false.
  virtual WBool ChangeCancelToClose() override;

  using WModelessPropertySheet::PressButton;
  WBool PressButton(WWizardButton button);
  WBool EnableButton(WWizardButton button, WBool enable);
  WBool SetAutoButtonHandling(WBool on);
  WBool GetAutoButtonHandling() const;
};
