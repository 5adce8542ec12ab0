// The system combo box ("COMBOBOX"): items with user data, selection, the edit field and its
// clipboard operations, re-creation and data exchange. Its two child windows (edit field and
// list) are subclassed so that a right-button release in them reaches the combo box.
#pragma once
#include "warray.hpp"
#include "wcontrol.hpp"
#include "wstring.hpp"

class VXM_API WComboBox : public WControl {
  W_CLASS_IDENTITY(WComboBox)
 public:
  // Back colour 0; deletes every item when the window is destroyed.
  WComboBox();
  // Destroys the window first.
  virtual ~WComboBox();

  virtual WStyle GetDefaultStyle() const override;
  // WS_EX_CLIENTEDGE on the Windows 95 family, else 0.
  virtual WStyle GetDefaultExtendedStyle() const override;
  virtual WBool SetHeight(const WInt& height, WBool repaint) override;
  virtual WInt GetHeight() const override;
  virtual WBool SetText(const WString& text) override;
  virtual WString GetText() const override;
  virtual WBool SetUserData(void* data) override;
  virtual void* GetUserData() const override;
  virtual const char* InitializeClass() override;
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
  // A right-button release from a child that no handler answered with 0 goes on to the child.
  virtual WBool DefaultProcess(const WMessage& message, WLong& result) override;
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  // Subclasses the edit field (the child at (5, 5)) and the list.
  virtual WBool AttachToWindow(WWindowHandle handle, WBool destroyOnDelete,
                               WBool subclass) override;
  virtual WWindowHandle DetachFromWindow() override;
  // Carries items, heights, data words, drop state, text limit, sort flag, selection, the
  // typed text, extended interface flag and locale.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  virtual WBool FillDragEventData(WDragEventData& record) const override;
  virtual WBool DDxIn() override;
  virtual WBool DDxOut() override;

  // ---- items ----------------------------------------------------------------------------
  // CB_ADDSTRING for a negative index when add is true, else CB_INSERTSTRING; the index, or
  // -1 also when the item went in but its data word could not be set.
  WInt Add(const char* text, WInt index = -1, void* data = nullptr, WBool add = true);
  WInt Delete(WInt index);
  WBool DeleteAll();
  WInt Find(const char* text, WInt start = -1, WBool exact = false);
  // Selects the first item that starts with the text and shows that item; the index or -1.
  WInt Select(const char* text, WInt start = -1);
  void Reset();
  WInt GetCount() const;
  WString GetText(WInt index) const;
  WInt GetTextLength(WInt index) const;
  WInt GetHeight(WInt index) const;
  WBool SetHeight(WInt index, WInt height);
  void* GetUserData(WInt index) const;
  WBool SetUserData(WInt index, void* data);

  // ---- selection and edit field ---------------------------------------------------------
  WInt GetSelected() const;
  WBool SetSelected(WInt index);
  WBool GetDroppedDown() const;
  WBool SetDroppedDown(WBool down);
  WRange GetEditSelection() const;
  WBool SetEditSelection(const WRange& range);
  // 0 or less: no limit (kept as 0x7FFFFFFE).
  WBool SetTextLimit(WLong limit);
  WLong GetTextLimit() const { return _textLimit; }
  WBool Cut();
  WBool Copy();
  WBool Paste();
  WBool Clear();
  WBool Undo();

  // ---- data exchange --------------------------------------------------------------------
  WBool SetDDxDataSource(WString::WStringArray* strings);
  WBool SetDDxDataSource(WInt* selected);

  // A message of one of the two subclassed children.
  WLong ProcessChildMessage(WWindowHandle child, WULong message, WULong wParam, WULong lParam);
  WBool DestroyEventHandler(WWindow* source, WEventData* data);

 protected:
  WWindowHandle _firstChild;
  WNDPROC _firstChildProcedure;
  WWindowHandle _secondChild;
  WNDPROC _secondChildProcedure;
  WLong _textLimit;
  WString::WStringArray* _ddxStrings;
  WInt* _ddxSelection;
};
