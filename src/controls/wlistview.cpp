// The list view: columns and items with sub-item texts.
#include <vexmol/werror.hpp>
#include <vexmol/wlistview.hpp>
#include <vexmol/wtrace.hpp>

#include <commctrl.h>

#include <cstdarg>

W_CLASS_IMPLEMENT(WListView, WControl)

namespace {

WLong NoWindow() {
  WError::SetLastError(WErrorWindowNotCreated);
  return -1;
}

}  // namespace

WListView::WListView() : _highestColumn(-1) {
  W_TRACE_SCOPE("WListView::WListView()");
  SetBackColor(WColor(WColorWindow));
  SetForeColor(WColor(WColorWindowText));
  SetDragMode(WDMDefault);
  // The control handles its own mouse buttons; the window's default handlers would take them.
  RemoveEventHandler(LeftButtonDownEvent);
  RemoveEventHandler(LeftButtonUpEvent);
  RemoveEventHandler(LeftButtonDoubleEvent);
  RemoveEventHandler(MiddleButtonDownEvent);
  RemoveEventHandler(RightButtonDownEvent);
}

WListView::~WListView() {}

const char* WListView::InitializeClass() {
  WControl::InitializeCommonControls();
  return WC_LISTVIEWA;
}

WStyle WListView::GetDefaultStyle() const {
  return WS_CHILD | WS_VISIBLE | LVS_AUTOARRANGE | LVS_SHAREIMAGELISTS | LVS_ICON;
}

WRect WListView::GetRectangle(WBool screen) const { return WWindow::GetRectangle(screen); }

WBool WListView::WantsDragMessage(WULong) const { return false; }

WLong WListView::AddColumn(const char* text, WLong index, WLong width, WLVColumnAlignment alignment,
                           WLong subItem) {
  W_TRACE_SCOPE("WLong WListView::AddColumn(const char*, WLong, WLong, WLVColumnAlignment, WLong)");
  // Without a window every message answers 0, which would read as column 0.
  if (!_handle) return NoWindow();
  if (!text) text = "";
  if (index < 0) index = _highestColumn + 1;
  if (subItem < 0) subItem = index;
  LVCOLUMNA column = {};
  column.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
  column.fmt = static_cast<int>(alignment);
  column.pszText = const_cast<char*>(text);
  column.iSubItem = static_cast<int>(subItem);
  if (width >= 0) {
    column.mask |= LVCF_WIDTH;
    column.cx = static_cast<int>(width);
  } else if (width == -2) {
    column.mask |= LVCF_WIDTH;
    column.cx = static_cast<int>(::SendMessageA(_handle, LVM_GETSTRINGWIDTHA, 0,
                                                reinterpret_cast<LPARAM>(text))) +
                8;
  }
  WLong answer = static_cast<WLong>(::SendMessageA(
      _handle, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
  if (answer != -1 && answer > _highestColumn) _highestColumn = answer;
  return answer;
}

WLong WListView::Add(const char* text, WLong image, WShort stateImage, WLong index, void* userData,
                     WLong subItemCount, ...) {
  W_TRACE_SCOPE("WLong WListView::Add(const char*, WLong, WShort, WLong, void*, WLong, ...)");
  if (!_handle) return NoWindow();
  if (!text) text = "";
  if (index < 0) index = static_cast<WLong>(::SendMessageA(_handle, LVM_GETITEMCOUNT, 0, 0));
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = static_cast<int>(index);
  item.iSubItem = 0;
  item.pszText = const_cast<char*>(text);
  item.lParam = reinterpret_cast<LPARAM>(userData);
  if (image >= 0) {
    item.mask |= LVIF_IMAGE;
    item.iImage = static_cast<int>(image);
  }
  if (stateImage > 0) {
    item.mask |= LVIF_STATE;
    item.state = static_cast<UINT>(stateImage) << 12;
    item.stateMask = 0xF000;
  }
  WLong answer = static_cast<WLong>(
      ::SendMessageA(_handle, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  if (answer == -1) return -1;
  va_list texts;
  va_start(texts, subItemCount);
  for (WLong n = 1; n <= subItemCount; ++n) {
    const char* subText = va_arg(texts, const char*);
    LVITEMA sub = {};
    sub.mask = LVIF_TEXT;
    sub.iSubItem = static_cast<int>(n);
    sub.pszText = const_cast<char*>(subText ? subText : "");
    ::SendMessageA(_handle, LVM_SETITEMTEXTA, static_cast<WPARAM>(answer),
                   reinterpret_cast<LPARAM>(&sub));
  }
  va_end(texts);
  return answer;
}
