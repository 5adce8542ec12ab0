// The header control of the common controls ("SysHeader32"): a row of column headings, each
// with a width, a text or a bitmap, an alignment and user data, addressed by index.
#pragma once
#include "wcontrol.hpp"
#include "wstring.hpp"

enum WColumnHeadingItemType : WLong { WCHTextItem = 0, WCHBitmapItem = 1 };
enum WColumnHeadingAlignment : WLong { WCHAlignLeft = 0, WCHAlignCenter = 1, WCHAlignRight = 2 };

// ChangeEvent, ClickEvent, DoubleClickEvent.
class VXM_API WColumnHeadingEventData : public WEventData {
 public:
  WColumnHeadingEventData();
  WLong item;    // -1 when none
  WLong button;  // 0 left, 1 right, 2 middle
};

class VXM_API WColumnHeading : public WControl {
  W_CLASS_IDENTITY(WColumnHeading)
 public:
  WColumnHeading();
  virtual ~WColumnHeading();

  virtual WStyle GetDefaultStyle() const override;
  virtual WBool SetText(const WString& text) override;
  virtual WString GetText() const override;
  virtual WBool SetUserData(void* data) override;
  virtual void* GetUserData() const override;
  virtual const char* InitializeClass() override;
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  // Carries every heading's text, width, format, bitmap and user data.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;

  WInt GetCount() const;
  WBool Delete(int index);
  // A negative index appends; the new heading's index or -1.
  WInt Add(int index, WColumnHeadingItemType type, const WBitmapHandle& bitmap, const char* text,
           WLong width, WColumnHeadingAlignment alignment, void* userData);
  WBool SetColumnWidth(int index, WLong width);
  // -1 when the control has no such heading.
  WLong GetColumnWidth(int index) const;
  WBool SetBitmapHandle(int index, WBitmapHandle bitmap);
  WBitmapHandle GetBitmapHandle(int index) const;
  WBool SetUserData(int index, void* data);
  void* GetUserData(int index) const;
  WBool SetText(int index, const WString& text);
  WString GetText(int index) const;
  WBool SetAlignment(int index, WColumnHeadingAlignment alignment);
  WColumnHeadingAlignment GetAlignment(int index) const;
  WBool SetType(int index, WColumnHeadingItemType type);
  WColumnHeadingItemType GetType(int index) const;
};
