// The status bar: parts, texts, simple mode and re-creation.
#include <vexmol/wstatusbar.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

// Wraps the common controls' status bar, with the texts, types and edges of its parts held by the
// native control and read back by messages. The object itself keeps only the simple-mode flag,
// which CloneWindow needs when it carries the contents over to a new window. Reading a part goes
// through ReadablePart first, so that length, type and text are taken from the same index.
W_CLASS_IMPLEMENT(WStatusBar, WControl)

WStatusBar::WStatusBar() : _simpleMode(false) {
  W_TRACE_SCOPE("WStatusBar::WStatusBar()");
  _allowedPositions[WDPTop] = false;
  _allowedPositions[WDPLeft] = false;
  _allowedPositions[WDPRight] = false;
}

WStatusBar::~WStatusBar() {
  W_TRACE_SCOPE("WStatusBar::~WStatusBar()");
  // Destroys the window while the object is still a WStatusBar, before the base destructors run.
  WWindow::Destroy();
}

const char* WStatusBar::InitializeClass() {
  WControl::InitializeCommonControls();
  return STATUSCLASSNAMEA;
}

WStyle WStatusBar::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | CCS_BOTTOM; }

WStyle WStatusBar::GetDefaultExtendedStyle() const { return 0; }

WBool WStatusBar::SetText(const WString& text) { return WWindow::SetText(text); }

WString WStatusBar::GetText() const { return WWindow::GetText(); }

// Ignores the proposed rectangle and answers the bar's present one.
WRect WStatusBar::CalculateSize(const WRect&, WBool) { return GetRectangle(false); }

WBool WStatusBar::SetSimpleMode(WBool simple) {
  _simpleMode = simple;
  return ::SendMessageA(_handle, SB_SIMPLE, simple ? TRUE : FALSE, 0) != 0;
}

WLongArray WStatusBar::GetItemEdges() const {
  W_TRACE_SCOPE("WLongArray WStatusBar::GetItemEdges() const");
  WLongArray edges;
  // With a count of 0 the message copies nothing and just returns the number of parts, which sizes
  // the buffer for the second call.
  int count = static_cast<int>(::SendMessageA(_handle, SB_GETPARTS, 0, 0));
  if (count <= 0) return edges;
  int* buffer = new int[count];
  ::SendMessageA(_handle, SB_GETPARTS, static_cast<WPARAM>(count),
                 reinterpret_cast<LPARAM>(buffer));
  edges.SetCount(count);
  for (int i = 0; i < count; ++i) edges[i] = buffer[i];
  delete[] buffer;
  return edges;
}

WBool WStatusBar::SetItemEdges(const WLongArray& edges) {
  W_TRACE_SCOPE("WBool WStatusBar::SetItemEdges(const WLongArray&)");
  int count = edges.GetCount();
  // At least one element is allocated, so an empty array still gives the message a valid pointer.
  int* buffer = new int[count > 0 ? count : 1];
  for (int i = 0; i < count; ++i) buffer[i] = static_cast<int>(edges[i]);
  WBool set = ::SendMessageA(_handle, SB_SETPARTS, static_cast<WPARAM>(count),
                             reinterpret_cast<LPARAM>(buffer)) != 0;
  delete[] buffer;
  return set;
}

WBool WStatusBar::SetText(WULong part, const WString& text, WStatusBarItemType type) {
  // One value carries both: the part index in the low byte and the drawing type in the bits above.
  // Part 2 with type 0x0100 is sent as 0x0102.
  return ::SendMessageA(_handle, SB_SETTEXTA, static_cast<WPARAM>(part | type),
                        reinterpret_cast<LPARAM>(text.GetAnsiText())) != 0;
}

namespace {
// Some controls answer the simple-mode text for any part but its own index 255 while in
// simple mode; the text is then read through part 0.
WULong ReadablePart(HWND bar, WULong part) {
  if (part == SB_SIMPLEID && ::SendMessageA(bar, SB_ISSIMPLE, 0, 0) &&
      LOWORD(::SendMessageA(bar, SB_GETTEXTLENGTHA, SB_SIMPLEID, 0)) == 0)
    return 0;
  return part;
}
}  // namespace

WString WStatusBar::GetText(WULong part) const {
  W_TRACE_SCOPE("WString WStatusBar::GetText(WULong) const");
  part = ReadablePart(_handle, part);
  WULong length = GetLength(part);
  WString text;
  // One character more than the length, for the terminator. The ends are set to 0 before and after
  // the message, so the string is terminated even if nothing was copied.
  char* buffer = text.Lock(length + 1, WStringTypeAnsi);
  if (!buffer) return WString("", 0);
  buffer[0] = 0;
  if (length) ::SendMessageA(_handle, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(buffer));
  buffer[length] = 0;
  text.Unlock();
  return text;
}

WULong WStatusBar::GetLength(WULong part) const {
  part = ReadablePart(_handle, part);
  // The answer packs two values: the length in the low word and, as GetType reads it, the drawing
  // type in the high word.
  return LOWORD(::SendMessageA(_handle, SB_GETTEXTLENGTHA, part, 0));
}

WStatusBarItemType WStatusBar::GetType(WULong part) const {
  part = ReadablePart(_handle, part);
  return static_cast<WStatusBarItemType>(
      HIWORD(::SendMessageA(_handle, SB_GETTEXTLENGTHA, part, 0)));
}

namespace {
struct SavedPart {
  WString text;
  WULong length;
  WULong type;
};
}  // namespace

WBool WStatusBar::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WStatusBar::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  WBool simple = _simpleMode;
  SavedPart simpleText;
  simpleText.length = 0;
  simpleText.type = 0;
  // The simple text has to be read while simple mode is still on, before the switch below.
  if (simple) {
    simpleText.length = GetLength(SB_SIMPLEID);
    simpleText.type = GetType(SB_SIMPLEID);
    if (simpleText.length) simpleText.text = GetText(SB_SIMPLEID);
  }
  // In simple mode some controls answer the simple text for every part: the parts are read
  // with simple mode off for a moment.
  if (simple) ::SendMessageA(_handle, SB_SIMPLE, FALSE, 0);
  WLongArray edges = GetItemEdges();
  int count = edges.GetCount();
  SavedPart* parts = count > 0 ? new SavedPart[count] : nullptr;
  for (int i = 0; i < count; ++i) {
    parts[i].length = GetLength(static_cast<WULong>(i));
    parts[i].type = GetType(static_cast<WULong>(i));
    if (parts[i].length) parts[i].text = GetText(static_cast<WULong>(i));
  }
  if (simple) ::SendMessageA(_handle, SB_SIMPLE, TRUE, 0);
  // From here _handle is expected to be the new window, which starts without parts or texts; what
  // was saved above is written into it.
  WBool cloned = WControl::CloneWindow(style, extendedStyle, createParameter);
  SetSimpleMode(simple);
  if (count > 0) {
    // The parts must exist before their texts can be set, so the edges go first.
    SetItemEdges(edges);
    for (int i = 0; i < count; ++i)
      if (parts[i].length)
        ::SendMessageA(_handle, SB_SETTEXTA, static_cast<WPARAM>(i) | parts[i].type,
                       reinterpret_cast<LPARAM>(parts[i].text.GetAnsiText()));
  }
  if (simple && simpleText.length)
    ::SendMessageA(_handle, SB_SETTEXTA, SB_SIMPLEID | simpleText.type,
                   reinterpret_cast<LPARAM>(simpleText.text.GetAnsiText()));
  delete[] parts;
  return cloned;
}
