// The toolbar: item records and the size the toolbar wants for a rectangle.
#include <vexmol/wform.hpp>
#include <vexmol/wtoolbar.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

#include <cmath>

W_CLASS_IMPLEMENT(WToolbar, WControl)

// ---- WToolbarItemInfo --------------------------------------------------------------------

WToolbarItemInfo::WToolbarItemInfo()
    : style(WTISButton),
      bitmapIndex(0),
      stringIndex(0),
      enabled(true),
      checked(false),
      pressed(false),
      indeterminate(false),
      hidden(false),
      lineBreak(false),
      userData(0),
      handle(-1),
      onToolbar(true) {}

WToolbarItemInfo::WToolbarItemInfo(const WToolbarItemInfo& other)
    : style(other.style),
      bitmapIndex(other.bitmapIndex),
      stringIndex(other.stringIndex),
      enabled(other.enabled),
      checked(other.checked),
      pressed(other.pressed),
      indeterminate(other.indeterminate),
      hidden(other.hidden),
      lineBreak(other.lineBreak),
      userData(other.userData),
      handle(other.handle),
      onToolbar(other.onToolbar),
      text(other.text) {}

WToolbarItemInfo& WToolbarItemInfo::operator=(const WToolbarItemInfo& other) {
  style = other.style;
  bitmapIndex = other.bitmapIndex;
  stringIndex = other.stringIndex;
  enabled = other.enabled;
  checked = other.checked;
  pressed = other.pressed;
  indeterminate = other.indeterminate;
  hidden = other.hidden;
  lineBreak = other.lineBreak;
  userData = other.userData;
  handle = other.handle;
  onToolbar = other.onToolbar;
  text = other.text;
  return *this;
}

WToolbarItemInfo::~WToolbarItemInfo() {}

// ---- WToolbar ----------------------------------------------------------------------------

namespace {

// The window's rectangle in its parent's client coordinates.
RECT RectangleInParent(HWND window) {
  RECT rect = {0, 0, 0, 0};
  ::GetWindowRect(window, &rect);
  HWND parent = ::GetParent(window);
  if (parent) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void SizeWindow(HWND window, int width, int height) {
  if (window) ::SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

void PlaceWindow(HWND window, int x, int y) {
  if (window) ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

WToolbar::WToolbar() : _holdsSeparators(false), _container(nullptr) {
  W_TRACE_SCOPE("WToolbar::WToolbar()");
  _buttonSize.cx = 24;
  _buttonSize.cy = 22;
  // The window's default right-button handlers would take the toolbar's clicks.
  RemoveEventHandler(RightButtonUpEvent);
  RemoveEventHandler(RightButtonDownEvent);
}

WToolbar::~WToolbar() {}

WRect WToolbar::CalculateSize(const WRect& r, WBool move) {
  W_TRACE_SCOPE("WRect WToolbar::CalculateSize(const WRect&, WBool)");
  WRect answer;
  answer.x = answer.y = answer.width = answer.height = 0;
  int n = static_cast<int>(::SendMessageA(_handle, TB_BUTTONCOUNT, 0, 0));
  if (n <= 0) return answer;
  int bw = static_cast<int>(_buttonSize.cx);
  int bh = static_cast<int>(_buttonSize.cy);
  WWindow* containerObject =
      _container ? static_cast<WWindow*>(_container) : WWindow::FindWindowA(::GetParent(_handle));
  HWND container = containerObject ? containerObject->GetHandle() : nullptr;

  if (!_holdsSeparators) {
    // Grid: as many columns as fit, then enough rows for every button.
    int columns =
        bw > 0 ? static_cast<int>(std::floor(static_cast<float>(r.width) / static_cast<float>(bw)))
               : 1;
    if (columns > n) columns = n;
    if (columns < 1) columns = 1;
    int width = columns * bw;
    float rows = static_cast<float>(n) / static_cast<float>(columns);
    int height = static_cast<int>(std::ceil(static_cast<double>(rows)) * bh + 3.0);
    if (move) {
      SizeWindow(container, width, height);
      SizeWindow(_handle, width, height);
    }
    ::SendMessageA(_handle, TB_AUTOSIZE, 0, 0);
    PlaceWindow(container, static_cast<int>(r.x), static_cast<int>(r.y));
    answer.x = r.x;
    answer.y = r.y;
    answer.width = width;
    answer.height = height;
    return answer;
  }

  RECT own = {0, 0, 0, 0};
  ::GetWindowRect(_handle, &own);
  int ownWidth = own.right - own.left;
  int ownHeight = own.bottom - own.top;
  if (ownWidth == r.width && r.width > 0 && r.height > 0 && ownHeight > 0) {
    // The same width: keep the rows the toolbar has.
    int height = r.height == ownHeight + 2 ? static_cast<int>(r.height) : ownHeight;
    if (height < bh + 3) height = bh + 3;
    SizeWindow(container, static_cast<int>(r.width), height);
    SizeWindow(_handle, static_cast<int>(r.width), height);
    ::SendMessageA(_handle, TB_AUTOSIZE, 0, 0);
    PlaceWindow(container, 0, 0);
    answer.x = r.x;
    answer.y = r.y;
    answer.width = r.width;
    answer.height = height;
    return answer;
  }

  // Measured: let the control wrap its rows for the width, then add up the rows.
  RECT oldContainer = RectangleInParent(container);
  int w = r.width != 0 ? static_cast<int>(r.width) : bw;
  int h = r.height != 0 ? static_cast<int>(r.height) : bh + 3;
  SizeWindow(container, w, h);
  if (_handle) ::SetWindowPos(_handle, nullptr, 0, 0, w, h, SWP_NOZORDER);
  ::SendMessageA(_handle, TB_AUTOSIZE, 0, 0);

  int height = 3;
  int rowWidth = 0;
  int widest = 0;
  TBBUTTON previous = {};
  for (int i = 0; i < n; ++i) {
    TBBUTTON button = {};
    ::SendMessageA(_handle, TB_GETBUTTON, static_cast<WPARAM>(i),
                   reinterpret_cast<LPARAM>(&button));
    int buttonWidth = 0;
    int buttonHeight = 0;
    if (button.fsStyle & TBSTYLE_SEP) {
      buttonWidth = 8;
      buttonHeight = bh;
    } else {
      // The rectangle of the first button with this command id.
      LRESULT index =
          ::SendMessageA(_handle, TB_COMMANDTOINDEX, static_cast<WPARAM>(button.idCommand), 0);
      RECT rect;
      if (index >= 0 && ::SendMessageA(_handle, TB_GETITEMRECT, static_cast<WPARAM>(index),
                                       reinterpret_cast<LPARAM>(&rect))) {
        buttonWidth = rect.right - rect.left;
        buttonHeight = rect.bottom - rect.top;
      }
    }
    if (i == 0 || (previous.fsState & TBSTATE_WRAP)) {
      height += buttonHeight;
      rowWidth = 0;
      if (i > 0 && previous.idCommand == 0) height += 5;
    }
    rowWidth += buttonWidth;
    if (rowWidth > widest) widest = rowWidth;
    previous = button;
  }
  if (height < bh + 3) height = bh + 3;
  answer.width = widest;
  answer.height = height;

  if (move) {
    SizeWindow(container, widest, height);
    if (_handle) ::SetWindowPos(_handle, nullptr, 0, 0, widest, height, SWP_NOZORDER);
  } else {
    if (container)
      ::SetWindowPos(container, nullptr, oldContainer.left, oldContainer.top,
                     oldContainer.right - oldContainer.left, oldContainer.bottom - oldContainer.top,
                     SWP_NOZORDER);
    SizeWindow(_handle, ownWidth, ownHeight);
  }
  return answer;
}
