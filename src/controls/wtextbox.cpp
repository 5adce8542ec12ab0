// The text box: edit-message wrappers, change and update events, re-creation with the edit
// settings, data exchange and the refusal of left-button drags.
#include <vexmol/wapplication.hpp>
#include <vexmol/wdrag.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wtextbox.hpp>
#include <vexmol/wtrace.hpp>

#include <richedit.h>

#include <cstring>

#include "controls/vxbinding.hpp"
#include "windows/wwinimpl.hpp"

// Wraps a native EDIT window: the edit methods send messages to _handle and turn the answers into
// the class's own types. EN_CHANGE and EN_UPDATE come back through ProcessCommand, which also
// marks the bound data target as changed. CloneWindow reads the settings held by the native
// window, lets the base class re-create it and then puts them back. The DDx methods exchange the
// text with a caller's string and the Data handlers with the bound source. Since setting the text
// can itself raise EN_CHANGE, code that shows a value clears or restores the change mark
// afterwards.
W_CLASS_IMPLEMENT(WTextBox, WControl)

namespace {

// The drag-start answer that refuses a drag.
const WLong kRefuseDrag = 0x00040101;

// The longest text a re-creation gives to the new window's creation: Wine keeps a creation's
// window name with a 16-bit byte size in UTF-16, and cuts or refuses a longer one.
const WULong kLongestCreationText = 32766;

// A line longer than EM_GETLINE's 16-bit count can say: cut from the whole text. Edit positions
// count characters, so the cut is made in UTF-16.
WString LongLine(HWND window, WULong first, WULong length) {
  int total = ::GetWindowTextLengthW(window);
  WString line;
  if (total <= 0 || first >= static_cast<WULong>(total)) return line;
  wchar_t* text = static_cast<wchar_t*>(WMemory::Allocate((total + 1) * sizeof(wchar_t), true));
  if (!text) return line;
  int got = ::GetWindowTextW(window, text, total + 1);
  // The length query may answer more than is really copied, so the copied count is the one that
  // bounds the cut. With 70000 characters copied and first at 69000, at most 1000 are taken,
  // whatever length says.
  if (got > 0 && first < static_cast<WULong>(got)) {
    WULong available = static_cast<WULong>(got) - first;
    line.CreateUnicode(text + first, length < available ? length : available);
  }
  WMemory::Deallocate(text, true);
  return line;
}

}  // namespace

// The NullEvent row ends the table, so new rows go above it.
const WEventHandlerList WTextBox::DefaultHandlerList[] = {
    {DragStartEvent, W_EVENT_HANDLER(&WTextBox::DragStartHandler), nullptr, nullptr},
    {DragDropEvent, W_EVENT_HANDLER(&WTextBox::DragDropHandler), nullptr, nullptr},
    {NullEvent, nullptr, nullptr, nullptr}};

WTextBox::WTextBox() : _softLineBreaks(false), _ddxText(nullptr), _dataTarget(nullptr) {
  W_TRACE_SCOPE("WTextBox::WTextBox()");
  SetBackColor(WColor());
  SetForeColor(WColor());
  SetEventHandlerList(DefaultHandlerList, nullptr);
}

WTextBox::~WTextBox() {
  // The text box owns its data target. The string behind _ddxText belongs to the caller and is
  // left alone.
  delete _dataTarget;
  _dataTarget = nullptr;
}

const char* WTextBox::InitializeClass() { return "EDIT"; }

WStyle WTextBox::GetDefaultStyle() const {
  return WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
}

WStyle WTextBox::GetDefaultExtendedStyle() const {
  // Elsewhere the frame comes from WS_BORDER in the default style alone.
  return WApplication::OSType() == WOSWindows95 ? WS_EX_CLIENTEDGE : 0;
}

WString WTextBox::GetText() const {
  // While CloneWindow carries a long text itself, this override answers an empty one, so that a
  // text above kLongestCreationText does not reach the new window's creation. CloneWindow reads
  // the real text through WWindow::GetText before it sets the flag.
  if (_flags & VxWindowTextCarried) return WString::GetEmptyString();
  return WWindow::GetText();
}

WUInt WTextBox::GetTextLength() const { return WWindow::GetTextLength(); }

// The answer picks the message form in CharacterPosition and CharacterIndex: false means
// coordinates packed into 16-bit halves, true means a POINTL passed by address, as rich edit
// controls take it.
WBool WTextBox::UsesPointRecords() const { return false; }

WBool WTextBox::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  W_TRACE_SCOPE("WBool WTextBox::ProcessCommand(WUInt, WNotify, WNotifyInfo, WLong&)");
  WEventID event = NullEvent;
  if (code == EN_CHANGE) {
    event = ChangeEvent;
    // The mark is set before the handler runs, so a ChangeEvent handler already finds the target
    // changed. EN_UPDATE sets no mark.
    if (_dataTarget) _dataTarget->SetDataChanged(true);
  } else if (code == EN_UPDATE)
    event = UpdateEvent;
  // A handler that returns true ends the command here with result 0; otherwise the base class gets
  // it too.
  if (event != NullEvent && CallEventHandler(event, this, nullptr, nullptr, 0)) {
    result = 0;
    return true;
  }
  return WWindow::ProcessCommand(id, code, info, result);
}

// ---- edit operations ---------------------------------------------------------------------

WBool WTextBox::GetCanUndo() const { return ::SendMessageA(_handle, EM_CANUNDO, 0, 0) != 0; }

WBool WTextBox::ClearUndoBuffer() const {
  ::SendMessageA(_handle, EM_EMPTYUNDOBUFFER, 0, 0);
  // The message has no answer, so true says no more than that it was sent. The same holds for the
  // setters below that return a plain true.
  return true;
}

WBool WTextBox::Undo() { return ::SendMessageA(_handle, WM_UNDO, 0, 0) != 0; }

WBool WTextBox::Cut() { return ::SendMessageA(_handle, WM_CUT, 0, 0) != 0; }

WBool WTextBox::Copy() { return ::SendMessageA(_handle, WM_COPY, 0, 0) != 0; }

WBool WTextBox::Paste() { return ::SendMessageA(_handle, WM_PASTE, 0, 0) != 0; }

WBool WTextBox::Clear() { return ::SendMessageA(_handle, WM_CLEAR, 0, 0) != 0; }

WBool WTextBox::GetSoftLineBreaks() const { return _softLineBreaks; }

WBool WTextBox::SetSoftLineBreaks(WBool on) {
  // The edit control has no message to ask for this setting, so the field remembers it for
  // GetSoftLineBreaks and for CloneWindow, which sends it to the new window.
  _softLineBreaks = on;
  ::SendMessageA(_handle, EM_FMTLINES, on ? TRUE : FALSE, 0);
  return true;
}

WULong WTextBox::GetTextLimit() const {
  return static_cast<WULong>(::SendMessageA(_handle, EM_GETLIMITTEXT, 0, 0));
}

// A limit of 0 asks the control for the largest one it supports.
WBool WTextBox::SetTextLimit(WULong limit) {
  ::SendMessageA(_handle, EM_LIMITTEXT, limit, 0);
  return true;
}

WULong WTextBox::GetLineCount() const {
  if (!(GetStyle() & ES_MULTILINE)) return 1;
  return static_cast<WULong>(::SendMessageA(_handle, EM_GETLINECOUNT, 0, 0));
}

WULong WTextBox::GetFirstLineIndex() const {
  // For a single-line control the message would answer a character index instead of a line, so it
  // is not asked.
  if (!(GetStyle() & ES_MULTILINE)) return 0;
  return static_cast<WULong>(::SendMessageA(_handle, EM_GETFIRSTVISIBLELINE, 0, 0));
}

WULong WTextBox::GetFirstCharacterIndex() const {
  LRESULT first = ::SendMessageA(_handle, EM_GETFIRSTVISIBLELINE, 0, 0);
  // A single-line control already answers with its first visible character, 5 when the text is
  // scrolled by five. A multiline one answers with a line, which EM_LINEINDEX turns into the index
  // of that line's first character.
  if (!(GetStyle() & ES_MULTILINE)) return static_cast<WULong>(first);
  LRESULT index = ::SendMessageA(_handle, EM_LINEINDEX, static_cast<WPARAM>(first), 0);
  return index == -1 ? 0 : static_cast<WULong>(index);
}

WULong WTextBox::LineIndex(WULong character) const {
  return static_cast<WULong>(::SendMessageA(_handle, EM_LINEFROMCHAR, character, 0));
}

WString WTextBox::GetText(WULong line) const {
  W_TRACE_SCOPE("WString WTextBox::GetText(WULong) const");
  WString result;
  // EM_LINELENGTH wants a character index, not a line number, so the start of the line is looked
  // up first. An answer of -1 means there is no such line, and the result stays empty.
  LRESULT first = ::SendMessageA(_handle, EM_LINEINDEX, line, 0);
  if (first == -1) return result;
  WULong length = static_cast<WULong>(::SendMessageA(_handle, EM_LINELENGTH, first, 0));
  // A character may take two bytes on a double-byte code page; the buffer starts with the 16-bit
  // count EM_GETLINE reads, so it holds at least two bytes.
  WULong bytes = (WString::_osIsMultiByte ? 2 * length : length) + 1;
  if (bytes < sizeof(WORD)) bytes = sizeof(WORD);
  // The count is a WORD, so 65535 is the most it can say. A line of 40000 characters on a
  // double-byte code page would need 80001 and takes the other way.
  if (bytes > 0xFFFF) return LongLine(_handle, static_cast<WULong>(first), length);
  // EM_GETLINE adds no terminator, so the buffer has one byte more than the count it is told. Ten
  // characters on a double-byte code page give a count of 21 and a buffer of 22.
  char* buffer = result.Lock(bytes + 1, WStringTypeAnsi);
  if (!buffer) return WString();
  // The answer may count characters or bytes: the zeros end the text where the copy ended.
  std::memset(buffer, 0, bytes + 1);
  *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(bytes);
  LRESULT copied = ::SendMessageA(_handle, EM_GETLINE, line, reinterpret_cast<LPARAM>(buffer));
  // The buffer still begins with the count wherever the copy did not overwrite it. For an empty
  // line that is 2, stored as the bytes 2 and 0, which would otherwise come out as a one-character
  // text.
  if (copied <= 0) buffer[0] = 0;
  if (copied > 0 && copied < 2) buffer[1] = 0;  // the count's second byte
  result.Unlock();
  return result;
}

WULong WTextBox::GetTextLength(WULong line) const {
  LRESULT first = ::SendMessageA(_handle, EM_LINEINDEX, line, 0);
  // A missing line and an empty line both answer 0.
  if (first == -1) return 0;
  return static_cast<WULong>(::SendMessageA(_handle, EM_LINELENGTH, first, 0));
}

WRange WTextBox::GetMargins() const {
  LRESULT margins = ::SendMessageA(_handle, EM_GETMARGINS, 0, 0);
  WRange range;
  // The left margin is in the low word and the right one in the high word: 0x00070005 gives start
  // 5 and end 7. SetMargins packs them the same way.
  range.start = LOWORD(margins);
  range.end = HIWORD(margins);
  return range;
}

WBool WTextBox::SetMargins() {
  ::SendMessageA(_handle, EM_SETMARGINS, EC_USEFONTINFO, 0);
  return true;
}

WBool WTextBox::SetMargins(const WRange& margins) {
  ::SendMessageA(_handle, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                 MAKELPARAM(margins.start, margins.end));
  return true;
}

WBool WTextBox::GetModified() const { return ::SendMessageA(_handle, EM_GETMODIFY, 0, 0) != 0; }

WBool WTextBox::SetModified(WBool modified) {
  ::SendMessageA(_handle, EM_SETMODIFY, modified ? TRUE : FALSE, 0);
  return true;
}

WUShort WTextBox::GetPasswordCharacter() const {
  // 0 means the text is shown unmasked; CloneWindow hands the answer back to SetPasswordCharacter
  // unchanged.
  return static_cast<WUShort>(::SendMessageA(_handle, EM_GETPASSWORDCHAR, 0, 0));
}

WBool WTextBox::SetPasswordCharacter(WUShort character) {
  ::SendMessageA(_handle, EM_SETPASSWORDCHAR, character, 0);
  return true;
}

WRange WTextBox::GetEditSelection() const {
  // The positions are fetched through pointers because the message's own return value packs them
  // into 16 bits each.
  DWORD start = 0, end = 0;
  ::SendMessageA(_handle, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  WRange range;
  range.start = static_cast<WLong>(start);
  range.end = static_cast<WLong>(end);
  return range;
}

// A start of 0 with an end of -1 selects the whole text.
WBool WTextBox::SetEditSelection(const WRange& selection) {
  ::SendMessageA(_handle, EM_SETSEL, static_cast<WPARAM>(selection.start), selection.end);
  return true;
}

WBool WTextBox::Scroll(WTextBoxScroll request) const {
  return ::SendMessageA(_handle, EM_SCROLL, request, 0) != 0;
}

WBool WTextBox::Scroll(WLong characters, WLong lines) const {
  // A multiline control answers TRUE and a single-line one FALSE, so the result tells whether the
  // request applies, not how far the text moved.
  return ::SendMessageA(_handle, EM_LINESCROLL, static_cast<WPARAM>(characters), lines) != 0;
}

WBool WTextBox::ScrollCaret() const { return ::SendMessageA(_handle, EM_SCROLLCARET, 0, 0) != 0; }

WBool WTextBox::CharacterPosition(WPoint& point, WULong character) const {
  if (UsesPointRecords()) {
    POINTL at = {0, 0};
    ::SendMessageA(_handle, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), character);
    point.x = at.x;
    point.y = at.y;
    return true;
  }
  LRESULT answer = ::SendMessageA(_handle, EM_POSFROMCHAR, character, 0);
  // The halves are signed: a character scrolled out above the window may answer 0xFFF0, which the
  // cast to short turns into -16 instead of 65520.
  point.x = static_cast<short>(LOWORD(answer));
  point.y = static_cast<short>(HIWORD(answer));
  return true;
}

WBool WTextBox::CharacterIndex(const WPoint& point, WULong& character, WULong& line) const {
  if (UsesPointRecords()) {
    POINTL at = {point.x, point.y};
    LRESULT answer = ::SendMessageA(_handle, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&at));
    // On a miss, both outputs keep the values the caller gave them.
    if (answer == -1) return false;
    character = static_cast<WULong>(answer);
    // In this form the answer is the whole character index, so the line needs a question of its
    // own.
    line = static_cast<WULong>(::SendMessageA(_handle, EM_EXLINEFROMCHAR, 0, answer));
    return true;
  }
  LRESULT answer = ::SendMessageA(_handle, EM_CHARFROMPOS, 0, MAKELPARAM(point.x, point.y));
  if (answer == -1) return false;
  character = LOWORD(answer);
  line = HIWORD(answer);
  return true;
}

WBool WTextBox::CharacterIndex(const WPoint& point, WULong& character) const {
  WULong line = 0;
  return CharacterIndex(point, character, line);
}

WBool WTextBox::InsertText(const WString& text, WBool canUndo) {
  // EM_REPLACESEL replaces the selection, or inserts at the caret when nothing is selected.
  W_TRACE_SCOPE("WBool WTextBox::InsertText(const WString&, WBool)");
  ::SendMessageA(_handle, EM_REPLACESEL, canUndo ? TRUE : FALSE,
                 reinterpret_cast<LPARAM>(text.GetAnsiText()));
  return true;
}

WBool WTextBox::AppendText(const WString& text, WBool scrollToEnd) {
  W_TRACE_SCOPE("WBool WTextBox::AppendText(const WString&, WBool)");
  // Appending has to move the selection to the end. Without scrollToEnd the old selection is read
  // here and put back last; with it, the caret stays behind the new text. The insertion itself is
  // sent as not undoable.
  DWORD start = 0, finish = 0;
  if (!scrollToEnd)
    ::SendMessageA(_handle, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&finish));
  // A start of -1 only removes the selection; the end of the text is its length.
  WPARAM end = static_cast<WPARAM>(::GetWindowTextLengthW(_handle));
  ::SendMessageA(_handle, EM_SETSEL, end, static_cast<LPARAM>(end));
  ::SendMessageA(_handle, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.GetAnsiText()));
  if (scrollToEnd)
    ::SendMessageA(_handle, EM_SCROLLCARET, 0, 0);
  else
    ::SendMessageA(_handle, EM_SETSEL, start, static_cast<LPARAM>(finish));
  return true;
}

WBool WTextBox::GetReadOnly() const { return (GetStyle() & ES_READONLY) != 0; }

WBool WTextBox::SetReadOnly(WBool readOnly) {
  return ::SendMessageA(_handle, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0) != 0;
}

// ---- re-creation and data exchange -------------------------------------------------------

WBool WTextBox::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WTextBox::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  // These settings belong to the native window, so they are read before the base class makes the
  // new one.
  WBool readOnly = GetReadOnly();
  WRange selection = GetEditSelection();
  WUShort password = GetPasswordCharacter();
  WRange margins = GetMargins();
  WULong limit = GetTextLimit();
  WBool softLineBreaks = GetSoftLineBreaks();
  WBool modified = ::SendMessageA(_handle, EM_GETMODIFY, 0, 0) != 0;
  WBool dataChanged = _dataTarget && _dataTarget->GetDataChanged();
  WDataSource* source = _dataTarget ? _dataTarget->GetDataSource() : nullptr;
  // The row's mark is saved beside the target's and put back last, so the steps in between cannot
  // leave the row looking edited.
  WBool rowChanged = source && source->GetRowChanged();
  // A text too long for the creation goes by WM_SETTEXT, after the limit.
  WString text;
  // A text of exactly 32766 still goes the ordinary way; 32767 is carried.
  WBool carried = WWindow::GetTextLength() > kLongestCreationText;
  if (carried) {
    text = WWindow::GetText();
    _flags |= VxWindowTextCarried;
  }
  WBool made = WWindow::CloneWindow(style, extendedStyle, createParameter);
  // The flag goes as soon as the base class returns, made or not. If it stayed set, GetText would
  // go on answering an empty text.
  _flags &= ~static_cast<WULong>(VxWindowTextCarried);
  if (carried && made) {
    SetTextLimit(limit);
    SetText(text);
  }
  SetReadOnly(readOnly);
  // The selection follows the text, because its positions must exist there and setting a text
  // resets it.
  SetEditSelection(selection);
  SetPasswordCharacter(password);
  SetMargins(margins);
  // This covers the case in which no text was carried and the limit has not been set yet.
  SetTextLimit(limit);
  SetSoftLineBreaks(softLineBreaks);
  ::SendMessageA(_handle, EM_SETMODIFY, modified ? TRUE : FALSE, 0);
  // Re-creation is no edit.
  if (_dataTarget) _dataTarget->SetDataChanged(dataChanged);
  if (source) source->SetRowChanged(rowChanged);
  return made;
}

WBool WTextBox::SetDDxDataSource(WString* text) {
  // The pointer is kept, not the text: the string must live as long as DDxIn or DDxOut may run. A
  // null pointer turns both into successful calls that do nothing.
  _ddxText = text;
  return true;
}

WBool WTextBox::DDxIn() {
  W_TRACE_SCOPE("WBool WTextBox::DDxIn()");
  if (!_ddxText) return true;
  return SetText(*_ddxText);
}

WBool WTextBox::DDxOut() {
  W_TRACE_SCOPE("WBool WTextBox::DDxOut()");
  if (!_ddxText) return true;
  WString text = GetText();
  // The comparison needs the old string, so it comes before the assignment. Equal texts leave the
  // modified mark as it was.
  if (WString::Compare(*_ddxText, text, true, 0) != 0) SetDDxModified(true);
  *_ddxText = text;
  return true;
}

// ---- data binding ------------------------------------------------------------------------

VX_IMPLEMENT_DATA_BINDING(WTextBox)

WBool WTextBox::DataOpenHandler(WTextBox*, WDataOpenEventData* event) {
  W_TRACE_SCOPE("WBool WTextBox::DataOpenHandler(WTextBox*, WDataOpenEventData*)");
  if (!_dataTarget || !VxBindCell(_dataTarget, event)) return false;
  // Emptying the box can raise EN_CHANGE, and ProcessCommand then marks the target as changed; the
  // mark is therefore cleared after the text is set, not before.
  SetText(WString::GetEmptyString());
  _dataTarget->SetDataChanged(false);
  return true;
}

WBool WTextBox::DataAvailableHandler(WTextBox*, WDataAvailableEventData* event) {
  W_TRACE_SCOPE("WBool WTextBox::DataAvailableHandler(WTextBox*, WDataAvailableEventData*)");
  // Without the lowest flag bit the shown text stays and the event counts as unhandled.
  if (!_dataTarget || !event || !(event->flags & 1)) return false;
  SetText(VxSourceText(_dataTarget));
  // A new row shows no edit; the EN_CHANGE of showing it marks nothing (the source is filling).
  _dataTarget->SetDataChanged(false);
  return true;
}

WBool WTextBox::DataRequestHandler(WTextBox*, WDataRequestEventData*) {
  W_TRACE_SCOPE("WBool WTextBox::DataRequestHandler(WTextBox*, WDataRequestEventData*)");
  if (!_dataTarget) return false;
  WDataValue value;
  // The opposite way to DataAvailableHandler: the text now in the box becomes the source's value.
  value.SetCHAR(GetText());
  _dataTarget->SetSourceValue(value);
  return true;
}

WBool WTextBox::DataCloseHandler(WTextBox*, WDataCloseEventData*) {
  W_TRACE_SCOPE("WBool WTextBox::DataCloseHandler(WTextBox*, WDataCloseEventData*)");
  if (!_dataTarget) return false;
  SetText(WString::GetEmptyString());
  return true;
}

// ---- drag and drop -----------------------------------------------------------------------

WBool WTextBox::DragStartHandler(WTextBox*, WDragEventData* event) {
  // Drags without the left button are not answered here. For the left button, the refusal goes
  // into the event and true reports it as handled.
  if (!event || !event->dragInfo || !(event->dragInfo->currentKeyState & MK_LBUTTON)) return false;
  event->result = kRefuseDrag;
  return true;
}

// A drop is left unhandled, so the box's text does not change through this handler.
WBool WTextBox::DragDropHandler(WTextBox*, WDragEventData*) { return false; }
