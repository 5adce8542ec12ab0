// The text box: the edit control ("EDIT") with its edit operations, change and update events and
// data exchange with a string variable.
#pragma once
#include "wcontrol.hpp"

class WDragEventData;
class WDataSource;
class WDataTargetCell;
class WDataOpenEventData;
class WDataCloseEventData;
class WDataAvailableEventData;
class WDataRequestEventData;

// The scroll requests of WTextBox::Scroll (EM_SCROLL codes).
enum WTextBoxScroll : WUInt {
  WTBSLineUp = SB_LINEUP,
  WTBSLineDown = SB_LINEDOWN,
  WTBSPageUp = SB_PAGEUP,
  WTBSPageDown = SB_PAGEDOWN
};

class VXM_API WTextBox : public WControl {
  W_CLASS_IDENTITY(WTextBox)
 public:
  // The system's own edit colours (colour 0), not the parent's.
  WTextBox();
  virtual ~WTextBox();

  virtual const char* InitializeClass() override;
  // WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL.
  virtual WStyle GetDefaultStyle() const override;
  // WS_EX_CLIENTEDGE on the Windows 95 family, else 0.
  virtual WStyle GetDefaultExtendedStyle() const override;
  virtual WString GetText() const override;
  virtual WUInt GetTextLength() const override;
  // EN_CHANGE raises ChangeEvent, EN_UPDATE UpdateEvent.
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  // Re-creates the window keeping the edit settings, the selection and the modified flag.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  virtual WBool DDxIn() override;
  virtual WBool DDxOut() override;

  WBool GetCanUndo() const;
  WBool ClearUndoBuffer() const;
  WBool Undo();
  WBool Cut();
  WBool Copy();
  WBool Paste();
  WBool Clear();

  WBool GetSoftLineBreaks() const;
  WBool SetSoftLineBreaks(WBool on);
  WULong GetTextLimit() const;
  WBool SetTextLimit(WULong limit);

  // 1 for a single-line box.
  WULong GetLineCount() const;
  // The first visible line; 0 for a single-line box.
  WULong GetFirstLineIndex() const;
  WULong GetFirstCharacterIndex() const;
  // The zero-based line that holds the character.
  WULong LineIndex(WULong character) const;
  // The text of a line; the null string for a line that does not exist.
  WString GetText(WULong line) const;
  // The length of a line; 0 for a line that does not exist.
  WULong GetTextLength(WULong line) const;

  // {left, right} in pixels.
  WRange GetMargins() const;
  // Margins from the font.
  WBool SetMargins();
  WBool SetMargins(const WRange& margins);

  WBool GetModified() const;
  WBool SetModified(WBool modified);
  WUShort GetPasswordCharacter() const;
  WBool SetPasswordCharacter(WUShort character);

  WRange GetEditSelection() const;
  WBool SetEditSelection(const WRange& selection);

  WBool Scroll(WTextBoxScroll request) const;
  WBool Scroll(WLong characters, WLong lines) const;
  WBool ScrollCaret() const;

  // The client position of a character.
  WBool CharacterPosition(WPoint& point, WULong character) const;
  // The character (and its line) nearest a client point; false outside the text.
  WBool CharacterIndex(const WPoint& point, WULong& character, WULong& line) const;
  WBool CharacterIndex(const WPoint& point, WULong& character) const;

  // Replaces the selection with the text.
  WBool InsertText(const WString& text, WBool canUndo);
  // Appends the text; scrollToEnd true leaves the caret after it in view, false keeps the
  // selection.
  WBool AppendText(const WString& text, WBool scrollToEnd);

  WBool GetReadOnly() const;
  WBool SetReadOnly(WBool readOnly);

  // Binds the text to a variable (null unbinds); true.
  WBool SetDDxDataSource(WString* text);

  // Binding to one column of a data source. False when the target cannot be made.
  WBool SetDataSource(WDataSource* source);
  WBool SetDataColumns(const WString& columns);
  WDataSource* GetDataSource() const;
  WString GetDataColumns() const;

  // The data handlers, installed when the target is made.
  WBool DataCloseHandler(WTextBox* source, WDataCloseEventData* event);
  WBool DataOpenHandler(WTextBox* source, WDataOpenEventData* event);
  WBool DataAvailableHandler(WTextBox* source, WDataAvailableEventData* event);
  WBool DataRequestHandler(WTextBox* source, WDataRequestEventData* event);

  static const WEventHandlerList DataHandlerList[];

  // A left-button drag never starts on a text box.
  WBool DragStartHandler(WTextBox* source, WDragEventData* event);
  WBool DragDropHandler(WTextBox* source, WDragEventData* event);

  static const WEventHandlerList DefaultHandlerList[];

 protected:
  // Rich edit windows take and give points through POINTL records.
  virtual WBool UsesPointRecords() const;

  WBool _softLineBreaks;
  WString* _ddxText;
  WDataTargetCell* _dataTarget;
};
