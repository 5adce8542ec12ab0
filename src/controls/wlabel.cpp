// Static controls: the "STATIC" base, the label that fits itself to its text, the frame and the
// group box.
#include <vexmol/wcanvas.hpp>
#include <vexmol/wlabel.hpp>
#include <vexmol/wtrace.hpp>

#include "controls/vxbinding.hpp"

// Defines the static controls through their window class and default style, and gives the label
// two additions: fitting its window to its text, and data binding. The binding handlers show,
// blank or hand back the text as the source opens, delivers, asks and closes. They change the text
// through SetText, so a label with automatic sizing is refitted each time.
W_CLASS_IMPLEMENT(WStatic, WControl)
W_CLASS_IMPLEMENT(WLabel, WStatic)
W_CLASS_IMPLEMENT(WFrame, WStatic)
W_CLASS_IMPLEMENT(WGroupBox, WControl)

// ---- WStatic -----------------------------------------------------------------------------

const char* WStatic::InitializeClass() { return "STATIC"; }

// SS_NOTIFY makes the control report clicks to its parent, which a static control otherwise does
// not do.
WStyle WStatic::GetDefaultStyle() const {
  return WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_LEFTNOWORDWRAP;
}

// ---- WLabel ------------------------------------------------------------------------------

WLabel::WLabel() : _autoSize(false), _dataTarget(nullptr) {}

WLabel::~WLabel() {
  delete _dataTarget;
  _dataTarget = nullptr;
}

WStyle WLabel::GetDefaultStyle() const {
  return WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_LEFTNOWORDWRAP;
}

// With automatic sizing on, true means that the text was set and the window fitted; a failed set
// still leads to a fitting.
WBool WLabel::SetText(const WString& text) {
  W_TRACE_SCOPE("WBool WLabel::SetText(const WString&)");
  WBool set = WWindow::SetText(text);
  if (!_autoSize) return set;
  WBool sized = AutoSize();
  return set && sized;
}

WBool WLabel::SetAutoSize(WBool on) {
  W_TRACE_SCOPE("WBool WLabel::SetAutoSize(WBool)");
  WBool was = _autoSize;
  _autoSize = on;
  // The fitting runs when the setting goes from off to on. Switching it off leaves the window at
  // its last size.
  if (on && !was) return AutoSize();
  return true;
}

WBool WLabel::GetAutoSize() const { return _autoSize; }

WBool WLabel::AutoSize() {
  W_TRACE_SCOPE("WBool WLabel::AutoSize()");
  WDisplayCanvas canvas(this, false);
  // The canvas does not start with the label's font, and measuring in another one would give the
  // wrong size.
  canvas.SetFont(GetFont());
  WStyle style = GetStyle();
  WULong format = DT_WORDBREAK;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // The alignment styles are values, not single bits. SS_LEFTNOWORDWRAP is 0x0C, so the whole
  // value is compared; a plain bit test would also accept SS_SIMPLE (0x0B), which shares the bit
  // 0x08.
  if ((style & SS_LEFTNOWORDWRAP) == SS_LEFTNOWORDWRAP)
    format |= DT_SINGLELINE;
  else if (style & SS_CENTER)
    format |= DT_CENTER;
  else if (style & SS_RIGHT)
    format |= DT_RIGHT;
  WRect rectangle = GetRectangle(false);
  WString text = GetText();
  // The current rectangle goes in as the area to draw in, and the same variable takes the result
  // that Move applies.
  canvas.DrawTextA(rectangle, text.GetAnsiText(), -1, format, &rectangle);
  Move(rectangle, true);
  canvas.Clear();
  return true;
}

// ---- WLabel data binding ----------------------------------------------------------------

const WEventHandlerList WLabel::DataHandlerList[] = {
    {DataCloseEvent, W_EVENT_HANDLER(&WLabel::DataCloseHandler), nullptr, nullptr},
    {DataOpenEvent, W_EVENT_HANDLER(&WLabel::DataOpenHandler), nullptr, nullptr},
    {DataAvailableEvent, W_EVENT_HANDLER(&WLabel::DataAvailableHandler), nullptr, nullptr},
    {DataRequestEvent, W_EVENT_HANDLER(&WLabel::DataRequestHandler), nullptr, nullptr},
    {NullEvent, nullptr, nullptr, nullptr}};

WBool WLabel::SetDataSource(WDataSource* source) {
  W_TRACE_SCOPE("WBool WLabel::SetDataSource(WDataSource*)");
  // _dataTarget starts out null and the handlers return false as long as it is; setting a source
  // or columns passes it through VxMakeDataTarget together with the handler list.
  return VxSetDataSource(VxMakeDataTarget(_dataTarget, this, DataHandlerList), source);
}

WBool WLabel::SetDataColumns(const WString& columns) {
  W_TRACE_SCOPE("WBool WLabel::SetDataColumns(const WString&)");
  return VxSetDataColumns(VxMakeDataTarget(_dataTarget, this, DataHandlerList), columns);
}

WDataSource* WLabel::GetDataSource() const { return VxGetDataSource(_dataTarget); }

WString WLabel::GetDataColumns() const { return VxGetDataColumns(_dataTarget); }

WBool WLabel::DataOpenHandler(WLabel*, WDataOpenEventData* event) {
  W_TRACE_SCOPE("WBool WLabel::DataOpenHandler(WLabel*, WDataOpenEventData*)");
  if (!_dataTarget || !VxBindCell(_dataTarget, event)) return false;
  SetText(WString::GetEmptyString());
  // The blanking above is not an edit of the data, so it must not count as a change.
  _dataTarget->SetDataChanged(false);
  return true;
}

WBool WLabel::DataAvailableHandler(WLabel*, WDataAvailableEventData* event) {
  W_TRACE_SCOPE("WBool WLabel::DataAvailableHandler(WLabel*, WDataAvailableEventData*)");
  // Events without the lowest flag bit leave the text as it is.
  if (!_dataTarget || !event || !(event->flags & 1)) return false;
  SetText(VxSourceText(_dataTarget));
  return true;
}

// Hands the label's present text to the source as a character value.
WBool WLabel::DataRequestHandler(WLabel*, WDataRequestEventData*) {
  W_TRACE_SCOPE("WBool WLabel::DataRequestHandler(WLabel*, WDataRequestEventData*)");
  if (!_dataTarget) return false;
  WDataValue value;
  value.SetCHAR(GetText());
  _dataTarget->SetSourceValue(value);
  return true;
}

WBool WLabel::DataCloseHandler(WLabel*, WDataCloseEventData*) {
  W_TRACE_SCOPE("WBool WLabel::DataCloseHandler(WLabel*, WDataCloseEventData*)");
  if (!_dataTarget) return false;
  // The target itself is kept, so the binding can be opened again.
  SetText(WString::GetEmptyString());
  return true;
}

// ---- WFrame and WGroupBox ----------------------------------------------------------------

WFrame::WFrame() {}

WFrame::~WFrame() {}

WStyle WFrame::GetDefaultStyle() const {
  return WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_ETCHEDFRAME;
}

WGroupBox::WGroupBox() {}

WGroupBox::~WGroupBox() {}

// A group box is a button with the BS_GROUPBOX style, which is why the class derives from WControl
// and not from WStatic.
const char* WGroupBox::InitializeClass() { return "BUTTON"; }

WStyle WGroupBox::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | BS_GROUPBOX; }
