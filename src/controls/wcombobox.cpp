// The combo box: items, selection, the edit field, its subclassed children, re-creation and
// data exchange.
#include <vexmol/wapplication.hpp>
#include <vexmol/wcombobox.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwinevent.hpp>

#include "controls/vxcontrols.hpp"

// Wraps the Windows combo box and, when it has them, subclasses up to two of its child windows.
// AttachToWindow installs ComboChildProc on the children, which routes their messages through the
// parent object to ProcessChildMessage, and DetachFromWindow puts the old procedures back. The
// item and selection methods translate calls into CB_ messages, so the list lives in the control
// and not in the object. CloneWindow therefore copies that state out and back when the window is
// re-created, while DDxIn and DDxOut exchange it with variables owned by the caller.
W_CLASS_IMPLEMENT(WComboBox, WControl)

namespace {

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// A window procedure has no object of its own, so it is found through the parent's handle. If the
// parent is not a known WComboBox, the saved procedure can't be reached and the default one
// answers.
LRESULT CALLBACK ComboChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  WWindow* parent = WWindow::FindWindowA(::GetParent(child));
  if (!parent || !parent->IsDerivedFrom(WComboBox::ClassID()))
    return ::DefWindowProcA(child, message, wParam, lParam);
  return static_cast<WComboBox*>(parent)->ProcessChildMessage(
      child, message, static_cast<WULong>(wParam), static_cast<WULong>(lParam));
}

// Returns the procedure that was replaced. The caller must keep it, since it is needed both to
// forward messages and to undo the subclassing.
WNDPROC Subclass(HWND child) {
  return reinterpret_cast<WNDPROC>(
      ::SetWindowLongA(child, GWL_WNDPROC, reinterpret_cast<LONG>(&ComboChildProc)));
}

// Restores the old procedure only while ComboChildProc is still the current one. If other code has
// subclassed the child since, writing here would cut that code out of the chain. The window may
// also be gone already, hence the IsWindow test.
void Unsubclass(HWND child, WNDPROC procedure) {
  if (child && procedure && ::IsWindow(child) &&
      reinterpret_cast<WNDPROC>(::GetWindowLongA(child, GWL_WNDPROC)) == &ComboChildProc)
    ::SetWindowLongA(child, GWL_WNDPROC, reinterpret_cast<LONG>(procedure));
}

// Recorded by SetTextLimit when the caller asks for zero or less, and the same length Windows uses
// for a CB_LIMITTEXT of zero.
const WLong NoTextLimit = 0x7FFFFFFE;

}  // namespace

// The text limit starts at 30000, the default of the Windows control. It is tracked here because a
// combo box has no message to read its limit back, and CloneWindow needs it.
WComboBox::WComboBox()
    : _firstChild(nullptr),
      _firstChildProcedure(nullptr),
      _secondChild(nullptr),
      _secondChildProcedure(nullptr),
      _textLimit(30000),
      _ddxStrings(nullptr),
      _ddxSelection(nullptr) {
  W_TRACE_SCOPE("WComboBox::WComboBox()");
  SetBackColor(WColor(WColorDefault));
  SetEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&WComboBox::DestroyEventHandler));
}

WComboBox::~WComboBox() {
  W_TRACE_SCOPE("WComboBox::~WComboBox()");
  // Destroying the window here, while the WComboBox part still exists, lets this class's destroy
  // handler and overrides run. In the base destructor it would be too late for them.
  Destroy();
}

const char* WComboBox::InitializeClass() { return "COMBOBOX"; }

// CBS_HASSTRINGS makes the control store the strings itself, so item texts can still be read back
// if an owner-draw style is added.
WStyle WComboBox::GetDefaultStyle() const {
  return WS_CHILD | WS_VISIBLE | CBS_HASSTRINGS | CBS_SIMPLE;
}

WStyle WComboBox::GetDefaultExtendedStyle() const {
  return WApplication::OSType() == WOSWindows95 ? WS_EX_CLIENTEDGE : 0;
}

WBool WComboBox::SetHeight(const WInt& height, WBool repaint) {
  return WWindow::SetHeight(height, repaint);
}
WInt WComboBox::GetHeight() const { return WWindow::GetHeight(); }
// As with the height above, these versions act on the whole control; the overloads with an index
// would otherwise hide the base class functions.
WBool WComboBox::SetText(const WString& text) { return WWindow::SetText(text); }
WString WComboBox::GetText() const { return WWindow::GetText(); }
WBool WComboBox::SetUserData(void* data) { return WWindow::SetUserData(data); }
void* WComboBox::GetUserData() const { return WWindow::GetUserData(); }
WBool WComboBox::FillDragEventData(WDragEventData&) const { return true; }

WBool WComboBox::ProcessMessage(const WMessage& message, WLong& result) {
  // Only painting an owner-drawn combo box is bracketed by the begin and end events. The end event
  // follows whether or not the base class handled the message, so whatever a handler sets up at
  // the start can be released.
  if (message.message != WM_PAINT || !(GetStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)))
    return WControl::ProcessMessage(message, result);
  W_TRACE_SCOPE("WBool WComboBox::ProcessMessage(const WMessage&, WLong&)");
  CallEventHandler(BeginOwnerDrawEvent, this);
  WBool handled = WControl::ProcessMessage(message, result);
  CallEventHandler(EndOwnerDrawEvent, this);
  return handled;
}

WBool WComboBox::DefaultProcess(const WMessage& message, WLong& result) {
  // With a subclassed child, an unhandled right click ends here with 1. ProcessChildMessage sends
  // the message to the combo box and reads 0 as handled, so the 1 tells it to let the child carry
  // on.
  if (message.message == WM_RBUTTONUP && _firstChildProcedure) {
    result = 1;
    return true;
  }
  return WControl::DefaultProcess(message, result);
}

WBool WComboBox::ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) {
  W_TRACE_SCOPE("WBool WComboBox::ProcessCommand(WUInt, WNotify, WNotifyInfo, WLong&)");
  WEventID event = NullEvent;
  switch (code) {
    case CBN_SELCHANGE:
      event = SelectEvent;
      break;
    case CBN_DBLCLK:
      event = DoubleClickEvent;
      break;
    case CBN_EDITCHANGE:
      event = ChangeEvent;
      break;
    case CBN_DROPDOWN:
      event = DropDownEvent;
      break;
    case CBN_SETFOCUS:
    case CBN_KILLFOCUS: {
      // Focus events carry a record and are raised here directly. Because event stays NullEvent,
      // the handler's answer is not used and the base class sees the notification in any case.
      WFocusEventData record;
      CallEventHandler(code == CBN_SETFOCUS ? GotFocusEvent : LostFocusEvent, this, &record);
      break;
    }
    default:
      break;
  }
  if (event != NullEvent && CallEventHandler(event, this)) {
    result = 0;
    return true;
  }
  return WControl::ProcessCommand(id, code, info, result);
}

WBool WComboBox::AttachToWindow(WWindowHandle handle, WBool destroyOnDelete, WBool subclass) {
  W_TRACE_SCOPE("WBool WComboBox::AttachToWindow(WWindowHandle, WBool, WBool)");
  WBool attached = WControl::AttachToWindow(handle, destroyOnDelete, subclass);
  // A drop-down list has no child window inside it, so there is nothing to subclass and the
  // attachment is already complete.
  if (!attached || !::GetWindow(handle, GW_CHILD)) return attached;
  // A point just inside the top left corner is used to find the first child, normally the edit
  // field. ChildWindowFromPoint returns the combo box itself when no child covers the point, which
  // the next test rules out.
  POINT point = {5, 5};
  HWND first = ::ChildWindowFromPoint(handle, point);
  // A child that is already subclassed must be skipped. Subclassing it again would save
  // ComboChildProc as its old procedure, and forwarding a message would then call itself without
  // end.
  if (first && first != handle && first != _firstChild) {
    _firstChild = first;
    _firstChildProcedure = Subclass(first);
  }
  // Takes the first child other than the one found above and then stops, so at most one more
  // window is subclassed.
  for (HWND child = ::GetWindow(handle, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (child == _firstChild || child == handle) continue;
    if (child != _secondChild) {
      _secondChild = child;
      _secondChildProcedure = Subclass(child);
    }
    break;
  }
  return attached;
}

WWindowHandle WComboBox::DetachFromWindow() {
  W_TRACE_SCOPE("WWindowHandle WComboBox::DetachFromWindow()");
  // The children get their own procedures back before the base class lets go of the window,
  // because ComboChildProc depends on finding this object through the parent.
  Unsubclass(_secondChild, _secondChildProcedure);
  // Clearing the fields lets a later AttachToWindow subclass again, since it skips a child whose
  // handle is still recorded here.
  _secondChild = nullptr;
  _secondChildProcedure = nullptr;
  Unsubclass(_firstChild, _firstChildProcedure);
  _firstChild = nullptr;
  _firstChildProcedure = nullptr;
  return WControl::DetachFromWindow();
}

WLong WComboBox::ProcessChildMessage(WWindowHandle child, WULong message, WULong wParam,
                                     WULong lParam) {
  // A child that is neither of the two recorded ones gets no procedure and falls through to
  // DefWindowProcA at the end.
  WNDPROC procedure = child == _firstChild    ? _firstChildProcedure
                      : child == _secondChild ? _secondChildProcedure
                                              : nullptr;
  if (message == WM_RBUTTONUP && procedure) {
    // The coordinates are signed 16-bit values: 0xFFFE means -2 and would become 65534 without the
    // cast to short. They are then mapped to the combo box, so a click at (10, 4) in a child
    // placed at (3, 3) is reported at (13, 7).
    POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::MapWindowPoints(child, _handle, &point, 1);
    lParam = MAKELPARAM(point.x, point.y);
    // The combo box gets the click first, so its handlers see right clicks on its children too. An
    // answer of 0 means it was handled and the child's own procedure is not called.
    if (::SendMessageA(_handle, WM_RBUTTONUP, wParam, static_cast<LPARAM>(lParam)) == 0) return 0;
  }
  if (procedure)
    return ::CallWindowProcA(procedure, child, message, wParam, static_cast<LPARAM>(lParam));
  return ::DefWindowProcA(child, message, wParam, static_cast<LPARAM>(lParam));
}

WBool WComboBox::DestroyEventHandler(WWindow*, WEventData*) {
  W_TRACE_SCOPE("WBool WComboBox::DestroyEventHandler(WWindow*, WEventData*)");
  // Deleting from the end keeps the remaining indexes valid: three items go in the order 2, 1, 0.
  // An error count of -1 skips the loop.
  for (WInt count = GetCount(); count > 0; --count)
    ::SendMessageA(_handle, CB_DELETESTRING, static_cast<WPARAM>(count - 1), 0);
  return false;
}

// ---- items ------------------------------------------------------------------------------

WInt WComboBox::Add(const char* text, WInt index, void* data, WBool add) {
  W_TRACE_SCOPE("WInt WComboBox::Add(const char*, WInt, void*, WBool)");
  // This test is needed because SendMessageA answers 0 for a null window, which would look like a
  // successful insertion at index 0.
  if (!_handle) return CB_ERR;
  text = TextOrEmpty(text);
  // CB_ADDSTRING puts the string in its sorted place if the list has CBS_SORT. CB_INSERTSTRING
  // ignores sorting and uses the given index, or the end of the list for -1, so passing add as
  // false appends without sorting.
  LRESULT answer = index < 0 && add
                       ? ::SendMessageA(_handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))
                       : ::SendMessageA(_handle, CB_INSERTSTRING, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(text));
  WInt at = static_cast<WInt>(answer);
  if (at < 0) return at;
  // The data goes to the index the control returned, not the one requested, because a sorted or
  // appended string may land anywhere.
  if (!SetUserData(at, data)) return CB_ERR;
  return at;
}

// Returns the number of items left, not the index deleted, or CB_ERR for an invalid index.
// DeleteAll relies on this.
WInt WComboBox::Delete(WInt index) {
  return static_cast<WInt>(::SendMessageA(_handle, CB_DELETESTRING, static_cast<WPARAM>(index), 0));
}

WBool WComboBox::DeleteAll() {
  W_TRACE_SCOPE("WBool WComboBox::DeleteAll()");
  if (GetCount() <= 0) return true;
  // Each call answers with the remaining count, so three items give 2, 1, 0 and the loop ends. A
  // negative error ends it as well, which is why the count is checked again afterwards.
  while (Delete(0) > 0) {
  }
  return GetCount() == 0;
}

// The search begins after start and wraps around to the top, so -1 searches from the first item.
// Without exact, an item matches if it begins with the text.
WInt WComboBox::Find(const char* text, WInt start, WBool exact) {
  return static_cast<WInt>(::SendMessageA(_handle, exact ? CB_FINDSTRINGEXACT : CB_FINDSTRING,
                                          static_cast<WPARAM>(start),
                                          reinterpret_cast<LPARAM>(TextOrEmpty(text))));
}

WInt WComboBox::Select(const char* text, WInt start) {
  W_TRACE_SCOPE("WInt WComboBox::Select(const char*, WInt)");
  WInt found =
      static_cast<WInt>(::SendMessageA(_handle, CB_SELECTSTRING, static_cast<WPARAM>(start),
                                       reinterpret_cast<LPARAM>(TextOrEmpty(text))));
  // The edit field shows the item found, never the search text; a failed search leaves the
  // selection and the text as they were.
  if (WApplication::OSType() == WOSWindowsNT && found >= 0) {
    ::SendMessageA(_handle, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    SetText(GetText(found));
  }
  return found;
}

// Empties the list and the edit field with a single message, where DeleteAll removes the items one
// by one and reports whether it succeeded.
void WComboBox::Reset() { ::SendMessageA(_handle, CB_RESETCONTENT, 0, 0); }

WInt WComboBox::GetCount() const {
  return static_cast<WInt>(::SendMessageA(_handle, CB_GETCOUNT, 0, 0));
}

WString WComboBox::GetText(WInt index) const {
  W_TRACE_SCOPE("WString WComboBox::GetText(WInt) const");
  WInt length = GetTextLength(index);
  // Covers an empty item as well as the error value -1, so a caller can't tell a bad index from an
  // empty text by this result.
  if (length <= 0) return WString("", 0);
  WString text;
  char* buffer = text.Lock(static_cast<WULong>(length) + 1, WStringTypeAnsi);
  if (!buffer) return WString("", 0);
  buffer[0] = 0;
  ::SendMessageA(_handle, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(buffer));
  // The length excludes the terminator: for 4 characters 5 bytes are locked, and the zero goes to
  // buffer[4].
  buffer[length] = 0;
  text.Unlock();
  return text;
}

WInt WComboBox::GetTextLength(WInt index) const {
  return static_cast<WInt>(::SendMessageA(_handle, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
}

// An index of -1 stands for the selection field rather than a list item, both here and in
// SetHeight.
WInt WComboBox::GetHeight(WInt index) const {
  return static_cast<WInt>(
      ::SendMessageA(_handle, CB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0));
}

WBool WComboBox::SetHeight(WInt index, WInt height) {
  if (!_handle) return false;
  return ::SendMessageA(_handle, CB_SETITEMHEIGHT, static_cast<WPARAM>(index),
                        static_cast<LPARAM>(height)) != CB_ERR;
}

void* WComboBox::GetUserData(WInt index) const {
  return reinterpret_cast<void*>(
      ::SendMessageA(_handle, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

WBool WComboBox::SetUserData(WInt index, void* data) {
  // A null window would answer 0, which differs from CB_ERR and would pass for success, so it is
  // ruled out first.
  if (!_handle) return false;
  return ::SendMessageA(_handle, CB_SETITEMDATA, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(data)) != CB_ERR;
}

// ---- selection and edit field -----------------------------------------------------------

WInt WComboBox::GetSelected() const {
  return static_cast<WInt>(::SendMessageA(_handle, CB_GETCURSEL, 0, 0));
}

WBool WComboBox::SetSelected(WInt index) {
  if (!_handle) return false;
  // The control answers with the new index. For -1, which clears the selection, it answers CB_ERR,
  // also -1, so the comparison correctly reports success there too.
  return ::SendMessageA(_handle, CB_SETCURSEL, static_cast<WPARAM>(index), 0) == index;
}

WBool WComboBox::GetDroppedDown() const {
  return ::SendMessageA(_handle, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

WBool WComboBox::SetDroppedDown(WBool down) {
  return ::SendMessageA(_handle, CB_SHOWDROPDOWN, down ? TRUE : FALSE, 0) != 0;
}

// The range keeps its default value when there is no window or the control has no edit field to
// ask.
WRange WComboBox::GetEditSelection() const {
  WRange range;
  DWORD start = 0;
  DWORD end = static_cast<DWORD>(-1);
  if (::SendMessageA(_handle, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end)) != CB_ERR &&
      _handle) {
    range.start = static_cast<WLong>(start);
    range.end = static_cast<WLong>(end);
  }
  return range;
}

WBool WComboBox::SetEditSelection(const WRange& range) {
  if (!_handle) return false;
  // Both ends are packed into 16 bits each. An end of -1 becomes 0xFFFF and selects to the end of
  // the text, so 0 to -1 selects everything.
  return ::SendMessageA(_handle, CB_SETEDITSEL, 0,
                        MAKELPARAM(static_cast<WORD>(range.start), static_cast<WORD>(range.end))) !=
         CB_ERR;
}

WBool WComboBox::SetTextLimit(WLong limit) {
  ::SendMessageA(_handle, CB_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  _textLimit = limit <= 0 ? NoTextLimit : limit;
  return true;
}

WBool WComboBox::Cut() { return ::SendMessageA(_handle, WM_CUT, 0, 0) != 0; }
WBool WComboBox::Copy() { return ::SendMessageA(_handle, WM_COPY, 0, 0) != 0; }
WBool WComboBox::Paste() { return ::SendMessageA(_handle, WM_PASTE, 0, 0) != 0; }
WBool WComboBox::Clear() { return ::SendMessageA(_handle, WM_CLEAR, 0, 0) != 0; }
WBool WComboBox::Undo() { return ::SendMessageA(_handle, WM_UNDO, 0, 0) != 0; }

// ---- re-creation ------------------------------------------------------------------------

namespace {
// Holds what is read from one list item while the old window still exists, so that it can be added
// to the new one.
struct SavedComboItem {
  WString text;
  WInt height;
  void* data;
};
}  // namespace

WBool WComboBox::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WComboBox::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  // All state is collected before the base class clones the window, because from then on _handle
  // refers to the new window with an empty list.
  WInt count = GetCount();
  WBool dropped = GetDroppedDown();
  WLong limit = _textLimit;
  WBool sort = (GetStyle() & CBS_SORT) != 0;
  WRange editSelection = GetEditSelection();
  WInt selected = GetSelected();
  LRESULT extendedUI = ::SendMessageA(_handle, CB_GETEXTENDEDUI, 0, 0);
  LRESULT locale = ::SendMessageA(_handle, CB_GETLOCALE, 0, 0);
  WString text = WWindow::GetText();
  SavedComboItem* items = count > 0 ? new SavedComboItem[count] : nullptr;
  for (WInt i = 0; i < count; ++i) {
    items[i].text = GetText(i);
    items[i].height = GetHeight(i);
    items[i].data = GetUserData(i);
  }
  // A failed clone keeps the old window with its items.
  if (!WControl::CloneWindow(style, extendedStyle, createParameter)) {
    delete[] items;
    return false;
  }
  for (WInt i = 0; i < count; ++i) {
    // The explicit index makes Add insert at that position without sorting, so the items keep
    // their old order and the saved heights and selection still match.
    Add(items[i].text.GetAnsiText(), i, items[i].data, true);
    SetHeight(i, items[i].height);
  }
  delete[] items;
  SetDroppedDown(dropped);
  SetTextLimit(limit);
  WStyle current = GetStyle();
  // The sort bit follows the old window, whatever the requested style said about it.
  SetStyle(sort ? (current | CBS_SORT) : (current & ~static_cast<WStyle>(CBS_SORT)), false);
  SetSelected(selected);
  ::SendMessageA(_handle, CB_SETEXTENDEDUI, static_cast<WPARAM>(extendedUI), 0);
  ::SendMessageA(_handle, CB_SETLOCALE, static_cast<WPARAM>(locale), 0);
  // The typed text last: restoring the selection empties the edit field when none was
  // selected. A drop-down list shows only its selected item.
  if ((GetStyle() & 3) != CBS_DROPDOWNLIST) WWindow::SetText(text);
  // Comes after the text, because setting the text of an edit field resets the selection in it.
  SetEditSelection(editSelection);
  return true;
}

// ---- data exchange ----------------------------------------------------------------------

WBool WComboBox::SetDDxDataSource(WString::WStringArray* strings) {
  // Only the pointer is kept, so the array must outlive every later exchange. Null turns this half
  // of the exchange off, and the same holds for the selection below.
  _ddxStrings = strings;
  return true;
}

WBool WComboBox::SetDDxDataSource(WInt* selected) {
  _ddxSelection = selected;
  return true;
}

// The strings are loaded before the selection, since the index refers to the new list and emptying
// the old one drops its selection. A failure is remembered but does not stop the remaining steps.
WBool WComboBox::DDxIn() {
  W_TRACE_SCOPE("WBool WComboBox::DDxIn()");
  WBool ok = true;
  if (_ddxStrings) {
    if (!DeleteAll()) ok = false;
    WString::WStringArray& strings = *_ddxStrings;
    for (int i = 0; i < strings.GetCount(); ++i)
      if (Add(strings[i].GetAnsiText(), -1, nullptr, true) < 0) ok = false;
  }
  // SetSelected stands first so that it runs even when ok is already false; the other way round,
  // && would skip it.
  if (_ddxSelection) ok = SetSelected(*_ddxSelection) && ok;
  return ok;
}

WBool WComboBox::DDxOut() {
  W_TRACE_SCOPE("WBool WComboBox::DDxOut()");
  if (_ddxSelection) {
    WInt selected = GetSelected();
    // The comparison has to precede the assignment below, which overwrites the old value. With
    // nothing selected, the value stored is -1.
    if (selected != *_ddxSelection) SetDDxModified(true);
    *_ddxSelection = selected;
  }
  if (_ddxStrings) {
    WString::WStringArray& strings = *_ddxStrings;
    for (int i = 0; i < strings.GetCount(); ++i) strings[i] = WString::GetNullString();
    WInt count = GetCount();
    // An error count of -1 becomes an empty array, and the copying loop then does not run.
    strings.SetCount(count < 0 ? 0 : count);
    for (WInt i = 0; i < count; ++i) strings[i] = GetText(i);
  }
  return true;
}
