// The tooltip control: tools, their texts and re-creation.
#include <vexmol/wtooltip.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

// Drives a Windows tooltip control through its messages and keeps no tool list of its own, so the
// control is the one place where tools live. Functions that take an index first fetch a fresh
// record with ReadTool; setters alter that record and hand it to UpdateTool. An index is only a
// position in the control's enumeration, so it can refer to another tool after a deletion. Texts
// need extra care because the ANSI messages cut them short, which is why WholeText asks again in
// wide characters.
W_CLASS_IMPLEMENT(WToolTip, WControl)

namespace {

// The control copies at most 80 bytes of a text through its ANSI messages, with no
// terminator when the text is longer. The wide text request takes the buffer's size, though
// some controls write up to 1024 characters whatever the size: the buffer is never smaller.
const WULong LeastWideCapacity = 1025;

// Asks for the text in growing buffers until one is clearly large enough, and falls back to the
// short ANSI copy in scratch when none is. The control finds the tool by hwnd and uId, so both
// must come from a record it has just filled in.
WString WholeText(HWND tooltip, const TTTOOLINFOA& tool, const char* scratch) {
  for (WULong capacity = LeastWideCapacity; capacity <= 0x100000; capacity *= 2) {
    wchar_t* buffer = new wchar_t[capacity];
    buffer[0] = 0;
    buffer[capacity - 1] = 0;
    TTTOOLINFOW wide = {};
    wide.cbSize = TTTOOLINFOW_V1_SIZE;
    wide.hwnd = tool.hwnd;
    wide.uId = tool.uId;
    wide.lpszText = buffer;
    ::SendMessageW(tooltip, TTM_GETTEXTW, static_cast<WPARAM>(capacity),
                   reinterpret_cast<LPARAM>(&wide));
    WULong length = 0;
    while (length < capacity && buffer[length]) ++length;
    // A text that reaches the last usable place may have been cut, so it is read again with double
    // the room. With capacity 1025, a length of 1023 is accepted, while 1024 leads to a second try
    // with 2050.
    if (length + 1 < capacity) {
      WString text;
      if (length == 0 && scratch[0]) {
        text = scratch;  // a control that answers no wide text
      } else {
        text.CreateUnicode(buffer, length);
      }
      delete[] buffer;
      return text;
    }
    delete[] buffer;
  }
  return WString(scratch);
}

// Reads tool i; with text, also its whole text (LPSTR_TEXTCALLBACKA stays in the record for
// a text-on-demand tool).
WBool ReadTool(HWND tooltip, WLong i, TTTOOLINFOA& tool, WString* text) {
  // A negative index would become a huge unsigned one in the message. Refusing it here lets the -1
  // from Retrieve be passed on and simply fail.
  if (!tooltip || i < 0) return false;
  // The zero fill supplies the terminator that the control leaves out when it copies a full 80
  // bytes.
  char scratch[96] = {};
  tool = TTTOOLINFOA();
  tool.cbSize = TTTOOLINFOA_V1_SIZE;
  tool.lpszText = scratch;
  if (!::SendMessageA(tooltip, TTM_ENUMTOOLSA, static_cast<WPARAM>(i),
                      reinterpret_cast<LPARAM>(&tool)))
    return false;
  scratch[sizeof(scratch) - 1] = 0;
  // Returns before text is touched, so callers must look at lpszText to tell an on-demand tool
  // from one with an empty text.
  if (tool.lpszText == LPSTR_TEXTCALLBACKA) return true;
  // scratch ends with this function, so the record must not carry its address out.
  tool.lpszText = nullptr;
  if (text) *text = WholeText(tooltip, tool, scratch);
  return true;
}

WBool UpdateTool(HWND tooltip, TTTOOLINFOA& tool) {
  ::SendMessageA(tooltip, TTM_SETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool));
  return true;
}

}  // namespace

WToolTip::WToolTip() {}

WToolTip::~WToolTip() {}

const char* WToolTip::InitializeClass() {
  WControl::InitializeCommonControls();
  return TOOLTIPS_CLASSA;
}

WStyle WToolTip::GetDefaultStyle() const { return TTS_ALWAYSTIP; }
WBool WToolTip::SetParent(const WWindow* parent) { return WControl::SetParent(parent); }
WWindow* WToolTip::GetParent() const { return WWindow::GetParent(); }
WRect WToolTip::GetRectangle(WBool screen) const { return WWindow::GetRectangle(screen); }
WBool WToolTip::SetText(const WString& text) { return WWindow::SetText(text); }
WString WToolTip::GetText() const { return WWindow::GetText(); }
WBool WToolTip::SetRectangle(const WRect& rectangle) {
  return WWindow::SetRectangle(rectangle, true);
}

WBool WToolTip::Activate() {
  ::SendMessageA(_handle, TTM_ACTIVATE, TRUE, 0);
  return _handle != nullptr;
}

WBool WToolTip::Deactivate() {
  ::SendMessageA(_handle, TTM_ACTIVATE, FALSE, 0);
  return _handle != nullptr;
}

int WToolTip::GetCount() const {
  return static_cast<int>(::SendMessageA(_handle, TTM_GETTOOLCOUNT, 0, 0));
}

// TTDT_AUTOMATIC derives all three delays from the one value: 500 gives an initial delay of 500, a
// display time of 5000 and a reshow delay of 100 milliseconds.
WBool WToolTip::SetDelayTime(int milliseconds) {
  ::SendMessageA(_handle, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(milliseconds, 0));
  return true;
}

WBool WToolTip::Add(WWindow* owner, WToolTipIdentifierType kind, const WRect& rectangle,
                    const char* text, WWindow* tool, WLong id, WBool textOnDemand) {
  W_TRACE_SCOPE(
      "WBool WToolTip::Add(WWindow*, WToolTipIdentifierType, const WRect&, const char*, WWindow*, "
      "WLong, WBool)");
  TTTOOLINFOA info = {};
  info.cbSize = TTTOOLINFOA_V1_SIZE;
  if (kind == WTTWindow) {
    info.uFlags = TTF_IDISHWND;
    // For a window tool the identifier is the window handle itself, and the id argument is
    // ignored; id and rectangle count only for WTTRectangle.
    if (tool) {
      info.uId = reinterpret_cast<UINT_PTR>(tool->GetHandle());
      ::GetWindowRect(tool->GetHandle(), &info.rect);
    }
  } else if (kind == WTTRectangle) {
    info.uId = static_cast<UINT_PTR>(id);
    info.rect = rectangle.GetRECT();
  }
  info.lpszText = textOnDemand ? LPSTR_TEXTCALLBACKA : const_cast<char*>(text);
  info.hwnd = owner ? owner->GetHandle() : nullptr;
  if (owner) owner->SetToolTip(this);
  // The tool window is told of this tooltip as well, unless it is the owner, which the line above
  // has already served.
  if (kind == WTTWindow && tool && tool != owner) tool->SetToolTip(this);
  return ::SendMessageA(_handle, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

// The control deletes by hwnd and uId and not by index, so the record is read first to obtain
// them.
WBool WToolTip::Delete(WLong i) {
  TTTOOLINFOA tool;
  if (!ReadTool(_handle, i, tool, nullptr)) return false;
  ::SendMessageA(_handle, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  return true;
}

WBool WToolTip::DeleteAll() {
  W_TRACE_SCOPE("WBool WToolTip::DeleteAll()");
  // Deletes index 0 each time because the remaining tools move down; a rising index would skip
  // every second one. The count taken at the start bounds the loop.
  for (int left = GetCount(); left > 0; --left)
    if (!Delete(0)) break;
  return GetCount() == 0;
}

WLong WToolTip::Retrieve(const WPoint& point, WWindow* window) const {
  W_TRACE_SCOPE("WLong WToolTip::Retrieve(const WPoint&, WWindow*) const");
  if (!_handle) return -1;
  TTHITTESTINFOA hit = {};
  hit.hwnd = window ? window->GetHandle() : nullptr;
  hit.pt.x = point.x;
  hit.pt.y = point.y;
  hit.ti.cbSize = TTTOOLINFOA_V1_SIZE;
  if (!::SendMessageA(_handle, TTM_HITTESTA, 0, reinterpret_cast<LPARAM>(&hit))) return -1;
  // The hit test yields a record but no index, so the tools are searched for the one with the same
  // uId, hwnd and flags.
  for (int i = 0, count = GetCount(); i < count; ++i) {
    TTTOOLINFOA tool;
    if (ReadTool(_handle, i, tool, nullptr) && tool.uId == hit.ti.uId && tool.hwnd == hit.ti.hwnd &&
        tool.uFlags == hit.ti.uFlags)
      return i;
  }
  return -1;
}

WLong WToolTip::GetID(WLong i) const {
  TTTOOLINFOA tool;
  // For a window tool this is the handle as a number; -1 means the tool could not be read.
  return ReadTool(_handle, i, tool, nullptr) ? static_cast<WLong>(tool.uId) : -1;
}

void WToolTip::SetID(WLong i, WLong id) {
  TTTOOLINFOA tool;
  if (!ReadTool(_handle, i, tool, nullptr)) return;
  tool.uId = static_cast<UINT_PTR>(id);
  UpdateTool(_handle, tool);
}

WWindow* WToolTip::GetParent(WLong i) const {
  TTTOOLINFOA tool;
  return ReadTool(_handle, i, tool, nullptr) ? FindWindowA(tool.hwnd) : nullptr;
}

WBool WToolTip::SetParent(WLong i, WWindow* owner) {
  TTTOOLINFOA tool;
  if (ReadTool(_handle, i, tool, nullptr)) {
    tool.hwnd = owner ? owner->GetHandle() : nullptr;
    UpdateTool(_handle, tool);
  }
  return true;
}

WString WToolTip::GetText(WLong i) const {
  W_TRACE_SCOPE("WString WToolTip::GetText(WLong) const");
  TTTOOLINFOA tool;
  WString text;
  if (!ReadTool(_handle, i, tool, &text)) return WString();
  if (tool.lpszText != LPSTR_TEXTCALLBACKA) return text;
  // The request goes where the control sends its own: to the tool's owner, whose window
  // answers it with NeedToolTipTextEvent.
  NMTTDISPINFOA request = {};
  request.hdr.hwndFrom = _handle;
  request.hdr.idFrom = tool.uId;
  request.hdr.code = TTN_NEEDTEXTA;
  request.uFlags = tool.uFlags;
  // The answer may be written into szText or lpszText may be pointed elsewhere; starting at szText
  // makes both cases readable below.
  request.lpszText = request.szText;
  HWND owner = tool.hwnd ? tool.hwnd : _handle;
  ::SendMessageA(owner, WM_NOTIFY, static_cast<WPARAM>(tool.uId),
                 reinterpret_cast<LPARAM>(&request));
  // Ends the text even if the answer filled the whole array, before either return reads it.
  request.szText[sizeof(request.szText) - 1] = 0;
  if (!request.lpszText || IS_INTRESOURCE(request.lpszText) ||
      request.lpszText == LPSTR_TEXTCALLBACKA)
    return WString(request.szText);
  return WString(request.lpszText);
}

WBool WToolTip::SetText(WLong i, const WString& text) {
  TTTOOLINFOA tool;
  if (ReadTool(_handle, i, tool, nullptr)) {
    // The pointer belongs to text, which outlives both messages below.
    tool.lpszText = const_cast<char*>(text.GetAnsiText());
    UpdateTool(_handle, tool);
    ::SendMessageA(_handle, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
  }
  return true;
}

WToolTipIdentifierType WToolTip::GetType(WLong i) const {
  TTTOOLINFOA tool;
  // A tool that cannot be read also reports WTTWindow, so this result does not prove that the
  // index exists.
  if (!ReadTool(_handle, i, tool, nullptr) || tool.uFlags == TTF_IDISHWND) return WTTWindow;
  return WTTRectangle;
}

void WToolTip::SetType(WLong i, WToolTipIdentifierType kind) {
  TTTOOLINFOA tool;
  if (!ReadTool(_handle, i, tool, nullptr)) return;
  if (kind == WTTWindow) tool.uFlags |= TTF_IDISHWND;
  if (kind == WTTRectangle) tool.uFlags &= ~static_cast<UINT>(TTF_IDISHWND);
  UpdateTool(_handle, tool);
}

WWindow* WToolTip::GetWindow(WLong i) const {
  TTTOOLINFOA tool;
  if (!ReadTool(_handle, i, tool, nullptr) || tool.uFlags != TTF_IDISHWND) return nullptr;
  return FindWindowA(reinterpret_cast<HWND>(tool.uId));
}

void WToolTip::SetWindow(WLong i, WWindow* window) {
  TTTOOLINFOA tool;
  if (!ReadTool(_handle, i, tool, nullptr) || tool.uFlags != TTF_IDISHWND) return;
  tool.uId = reinterpret_cast<UINT_PTR>(window ? window->GetHandle() : nullptr);
  UpdateTool(_handle, tool);
}

WRect WToolTip::GetRectangle(WLong i) const {
  TTTOOLINFOA tool;
  WRect rectangle;
  // An index that cannot be read gives this all-zero rectangle.
  rectangle.x = rectangle.y = rectangle.width = rectangle.height = 0;
  if (ReadTool(_handle, i, tool, nullptr)) rectangle = tool.rect;
  return rectangle;
}

WBool WToolTip::SetRectangle(WLong i, const WRect& rectangle) {
  TTTOOLINFOA tool;
  if (!ReadTool(_handle, i, tool, nullptr)) return false;
  tool.rect = rectangle.GetRECT();
  UpdateTool(_handle, tool);
  return true;
}

// Carries the tools over a re-creation: records and texts are copied out first, since the old
// window takes its tools with it, and are then added to the window in _handle. If only 2 of 3
// tools could be read, those 2 are still added, but the result is false.
WBool WToolTip::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WToolTip::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  int count = GetCount();
  TTTOOLINFOA* tools = count > 0 ? new TTTOOLINFOA[count] : nullptr;
  WString* texts = count > 0 ? new WString[count] : nullptr;
  int read = 0;
  for (; read < count; ++read)
    if (!ReadTool(_handle, read, tools[read], &texts[read])) break;
  WBool answer = WControl::CloneWindow(style, extendedStyle, createParameter);
  for (int i = 0; answer && i < read; ++i) {
    // ReadTool left lpszText null for ordinary tools, so it is pointed at the saved text here.
    // On-demand tools keep their callback marker. The texts array must therefore live until the
    // last tool is added.
    if (tools[i].lpszText != LPSTR_TEXTCALLBACKA)
      tools[i].lpszText = const_cast<char*>(texts[i].GetAnsiText());
    answer = ::SendMessageA(_handle, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tools[i])) != 0;
  }
  delete[] tools;
  delete[] texts;
  return answer && read == count;
}
