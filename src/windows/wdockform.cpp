// The form's side of docking: the ordered list of docked windows, the layout of
// the client area (status bars, rows of docked windows in strips, client
// window), a form docked into another form, and pinned windows that follow the
// form.
#include <vexmol/wdock.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wstatusbar.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wvector.hpp>

#include "vxinternal.hpp"
#include "windows/wdragimpl.hpp"

namespace {

// Docking keeps the docked windows in one ordered list, and the layout walks that list from front
// to back, so the order decides which windows share a strip. AddDockedWindow and
// RemoveDockedWindow change the list first and then set the window's docked parent, so a call back
// from the window finds the list already up to date. AdjustClientRectangle cuts bands off the
// caller's rectangle: status bars first, then the strips, and the client window gets what is left.
// Strips are kept between layouts and found again by their number.
inline WWindow *At(WVectorBase *vector, int i) {
  return static_cast<WWindow *>((*vector)[i]);
}

// At the top and bottom a row runs along x, so offsets and row ends are x values and the thickness
// is a height. At the sides the same fields hold y values and the thickness is a width.
inline bool Horizontal(WDockPosition p) {
  return p == WDPTop || p == WDPBottom;
}

} // namespace

// The place comes from the neighbour when one is given and listed, otherwise from position, row
// and offset, compared in that order. The layout needs the windows of one row next to each other
// in the list.
void WForm::AddDockedWindow(WWindow *window, WWindow *after, WBool before) {
  W_TRACE_SCOPE("void WForm::AddDockedWindow(WWindow*, WWindow*, WBool)");
  if (!window)
    return;
  if (!_dockedWindows)
    _dockedWindows = new WVectorBase(false);
  if (!_dockedWindows)
    return;
  // A window is listed once: a listed window (also the one SetDockedParent offers again
  // below) keeps its place.
  if (_dockedWindows->Index(window) >= 0) {
    // The parent is set only when it differs, which ends the mutual calls between form and window.
    if (window->GetDockedParent() != this) window->SetDockedParent(this);
    return;
  }
  int count = _dockedWindows->GetCount();
  // The default is the end of the list. It also serves an empty list and a neighbour that is not
  // listed.
  int at = count;
  if (after) {
    int found = _dockedWindows->Index(after);
    if (found >= 0)
      at = before ? found : found + 1;
  } else {
    // Without a neighbour the list is searched for the first entry that sorts behind the new
    // window. Equal offsets count as behind: with offsets 0 and 100 in a row, a new window at
    // offset 100 gets index 1 and pushes the old one to 2.
    WDockPosition position = window->GetDockedPosition();
    WInt row = window->GetDockedIndex();
    WInt offset = VX_WINDOW_FIELD(window, _rowOffset);
    for (int i = 0; i < count; ++i) {
      WWindow *e = At(_dockedWindows, i);
      WDockPosition p = e->GetDockedPosition();
      WInt r = e->GetDockedIndex();
      if (p > position || (p == position && r > row) ||
          (p == position && r == row &&
           VX_WINDOW_FIELD(e, _rowOffset) >= offset)) {
        at = i;
        break;
      }
    }
  }
  if (at >= count)
    _dockedWindows->Append(window);
  else
    _dockedWindows->Insert(at, window);
  // The window must be listed before this call, because SetDockedParent offers it to the form
  // again and the index test above then ends the recursion.
  if (window->GetDockedParent() != this)
    window->SetDockedParent(this);
}

void WForm::RemoveDockedWindow(WWindow *window) {
  W_TRACE_SCOPE("void WForm::RemoveDockedWindow(WWindow*)");
  if (!window || !_dockedWindows)
    return;
  // The window leaves the list first, so a call back from SetDockedParent finds nothing to remove.
  // A window that already has another docked parent keeps it.
  if (_dockedWindows->Remove(window) && window->GetDockedParent() == this)
    window->SetDockedParent(nullptr);
}

// Renumbers rows to open or close a gap. Both ends of the range are included and -1 for the upper
// end means no limit: rows 0, 1, 2 shifted up from 1 become 0, 2, 3. The list order is not touched
// and no layout is started.
void WForm::ShiftDockedWindows(WDockPosition position, WInt from, WInt to,
                               WBool up) {
  W_TRACE_SCOPE(
      "void WForm::ShiftDockedWindows(WDockPosition, WInt, WInt, WBool)");
  if (!_dockedWindows)
    return;
  for (int i = 0; i < _dockedWindows->GetCount(); ++i) {
    WWindow *window = At(_dockedWindows, i);
    if (window->GetDockedPosition() != position)
      continue;
    // A reference to the window's own field, so the step below changes the window directly.
    WInt &index = VX_WINDOW_FIELD(window, _dockedIndex);
    if (index >= from && (to == -1 || index <= to))
      index += up ? 1 : -1;
  }
}

// The index counts list entries at the given position, not rows. A negative or too large index
// gives null.
WWindow *WForm::GetDockedWindow(WInt index, WDockPosition position) const {
  if (!_dockedWindows || index < 0)
    return nullptr;
  for (int i = 0; i < _dockedWindows->GetCount(); ++i) {
    WWindow *window = At(_dockedWindows, i);
    // The index drops only when the position matches, since the second test is not evaluated
    // otherwise. For index 1 and the entries top, left, top, the third entry is returned for the
    // top.
    if (window->GetDockedPosition() == position && index-- == 0)
      return window;
  }
  return nullptr;
}

WInt WForm::GetDockedWindowCount(WDockPosition position) const {
  WInt count = 0;
  if (_dockedWindows)
    for (int i = 0; i < _dockedWindows->GetCount(); ++i)
      if (At(_dockedWindows, i)->GetDockedPosition() == position)
        ++count;
  return count;
}

namespace {

// Takes the form's own ResizeEvent handler out of its chain while a docked
// window sizes itself, so that a resize the sizing causes starts no second
// layout.
class ResizeHandlerOut {
public:
  // The removal reports where the handler stood in the chain, and the destructor passes that index
  // back so that it returns to the same place.
  explicit ResizeHandlerOut(WForm *form) : _form(form), _index(-1) {
    _removed = form->RemoveEventHandler(ResizeEvent, form, Handler(), &_index);
  }
  // A handler that was not removed here must not be added, or the form would lay itself out twice
  // for one resize.
  ~ResizeHandlerOut() {
    if (_removed)
      _form->SetEventHandler(ResizeEvent, _form, Handler(), nullptr, &_index);
  }

private:
  static WEventHandler Handler() {
    return W_EVENT_HANDLER(&WForm::ResizeEventHandler);
  }
  WForm *_form;
  WInt _index;
  WBool _removed;
};

WRect SizeOf(WForm *form, WWindow *window, const WRect &proposal, WBool apply) {
  WRect size;
  {
    // The inner block ends the handler's absence right after the sizing, so the handler is back in
    // the chain before Update runs.
    ResizeHandlerOut out(form);
    size = window->CalculateSize(proposal, apply);
  }
  if (!apply)
    window->Update(true);
  return size;
}

// The comparison spares windows that already stand right a move and the messages that go with it,
// which matters because the layout runs on each resize.
void MoveUnlessThere(WWindow *window, const WRect &place) {
  if (window->GetRectangle(false) != place)
    window->Move(place, true);
}

} // namespace

// On entry r is the area to divide, on return it is what remains for the client window. With apply
// false nothing is moved to its band, yet strips are still created, windows still get their new
// parent and offsets are still pushed along.
WBool WForm::AdjustClientRectangle(WRect &r, WBool apply) {
  W_TRACE_SCOPE("WBool WForm::AdjustClientRectangle(WRect&, WBool)");
  int docked = _dockedWindows ? _dockedWindows->GetCount() : 0;
  bool statusUndocked = _statusBar && !_statusBar->GetDockedParent();
  // A client window alone skips the whole block and takes the full rectangle in the last step.
  int items = docked + (statusUndocked ? 1 : 0) + (_clientWindow ? 1 : 0);
  if (items > 1 || (items == 1 && !_clientWindow)) {
    // The status bar places itself along the bottom when it receives WM_SIZE.
    if (statusUndocked && _statusBar->GetHandle()) {
      // The height comes off the bottom before other bands are cut, so docked windows end above
      // the bar.
      r.height -= _statusBar->GetRectangle(false).height;
      if (apply)
        ::SendMessageA(_statusBar->GetHandle(), WM_SIZE, 0, 0);
    }
    // Docked status bars take full-length bands first.
    for (int i = 0; i < docked; ++i) {
      WWindow *window = At(_dockedWindows, i);
      WDockPosition position = window->GetDockedPosition();
      // The row loop below tests the class the other way round, so a docked window with a handle
      // is handled in just one of the two loops.
      if (!window->IsDerivedFrom(WStatusBar::ClassID()) ||
          !window->GetHandle() || !position)
        continue;
      // A docked status bar is a direct child of the form, because its band is given in the form's
      // client coordinates.
      if (window->GetParent() != this)
        window->SetParent(this);
      WRect size = SizeOf(this, window, window->GetRectangle(false), apply);
      WRect band;
      // The band is computed before r shrinks. With r 400 by 300 at the origin and a bar 20 high
      // at the bottom, the band starts at y 280 and r keeps a height of 280.
      switch (position) {
      case WDPTop:
        band = VxRect(r.x, r.y, r.width, size.height);
        r.y += size.height;
        r.height -= size.height;
        break;
      case WDPBottom:
        band = VxRect(r.x, r.y + r.height - size.height, r.width, size.height);
        r.height -= size.height;
        break;
      case WDPLeft:
        band = VxRect(r.x, r.y, size.width, r.height);
        r.x += size.width;
        r.width -= size.width;
        break;
      default:
        band = VxRect(r.x + r.width - size.width, r.y, size.width, r.height);
        r.width -= size.width;
        break;
      }
      if (apply)
        MoveUnlessThere(window, band);
    }
    // Rows of the other docked windows, one strip a row.
    WInt previousRow = -1;
    WDockPosition previousPosition = WDPFloating;
    int stripNumber = -1;
    WInt rowEnd = -1;
    WDockFixedForm *strip = nullptr;
    WRect stripRect;
    for (int i = 0; i < docked; ++i) {
      WWindow *window = At(_dockedWindows, i);
      WDockPosition position = window->GetDockedPosition();
      if (window->IsDerivedFrom(WStatusBar::ClassID()) ||
          !window->GetHandle() || !position)
        continue;
      WInt row = window->GetDockedIndex();
      // This relies on the list order, with rows rising within a position. Windows at top rows 0,
      // 0, 1 followed by left row 0 use strips 0, 0, 1 and 2.
      bool newRow = row > previousRow || position != previousPosition;
      if (newRow) {
        ++stripNumber;
        rowEnd = -1;
        strip = nullptr;
        // A strip is looked up by number and reused only at the same position. If the strips were
        // top and left and a second top row appears, number 1 holds the left strip, so a new one
        // is inserted there and the left strip moves to 2, where it is found again.
        if (_dockStrips && stripNumber < _dockStrips->GetCount()) {
          WDockFixedForm *existing =
              static_cast<WDockFixedForm *>((*_dockStrips)[stripNumber]);
          if (existing && existing->_position == position)
            strip = existing;
        }
        if (!strip) {
          if (!_dockStrips)
            _dockStrips = new WVectorBase(true);
          strip = new WDockFixedForm();
          if (!_dockStrips || !strip) {
            delete strip;
            break;
          }
          // The strip is created without WS_VISIBLE and is shown only after it has been moved to
          // its band.
          strip->Create(this, WRect(), nullptr, WS_CHILD | WS_CLIPSIBLINGS, 0);
          strip->_position = position;
          if (stripNumber >= _dockStrips->GetCount())
            _dockStrips->Append(strip);
          else
            _dockStrips->Insert(stripNumber, strip);
        }
      }
      // Windows of a row may not overlap. If the first ends at 120, an offset of 100 becomes 120,
      // while 150 stays and leaves a gap. The pushed offset is stored in the window and so holds
      // for later layouts.
      WInt &offset = VX_WINDOW_FIELD(window, _rowOffset);
      if (rowEnd != -1 && offset < rowEnd)
        offset = rowEnd;
      // The place computed below is relative to the strip, so the strip must be the parent before
      // the window is moved.
      if (window->GetParent() != strip)
        window->SetParent(strip);

      // The thickness is proposed as 0 and the real one is taken from CalculateSize. A filling
      // window is offered the rest of the row, but not less than its minimum: width 400 and offset
      // 120 give 280, which a minimum of 300 raises to 300.
      WRect proposal = window->GetRectangle(false);
      WSize minimum = window->GetDockedMinimumSize();
      bool fill = VX_WINDOW_FIELD(window, _fillRow);
      if (Horizontal(position)) {
        proposal.height = 0;
        proposal.width =
            fill && r.width - offset > 0 ? r.width - offset : 10000;
        if (proposal.width < minimum.cx)
          proposal.width = minimum.cx;
      } else {
        proposal.width = 0;
        proposal.height =
            fill && r.height - offset > 0 ? r.height - offset : 10000;
        if (proposal.height < minimum.cy)
          proposal.height = minimum.cy;
      }
      WRect size = SizeOf(this, window, proposal, apply);
      WLong w = size.width, h = size.height;

      // The strip is 2 thicker than the window, which sits 2 inside it. Only the first window of a
      // row takes space from r: a height of 24 at the top makes a strip of 26 and moves r.y down
      // by 26. For later windows of the row just the band's thickness is used.
      WRect band, place;
      switch (position) {
      case WDPTop:
        rowEnd = offset + w;
        band = VxRect(r.x, r.y, r.width, h + 2);
        place = VxRect(offset, 2, w, h);
        if (newRow) {
          r.y += h + 2;
          r.height -= h + 2;
        }
        break;
      case WDPBottom:
        rowEnd = offset + w;
        band = VxRect(r.x, r.y + r.height - h - 2, r.width, h + 2);
        place = VxRect(offset, 2, w, h);
        if (newRow)
          r.height -= h + 2;
        break;
      case WDPLeft:
        rowEnd = offset + h;
        band = VxRect(r.x, r.y, w + 2, r.height);
        place = VxRect(2, offset, w, h);
        if (newRow) {
          r.x += w + 2;
          r.width -= w + 2;
        }
        break;
      default:
        rowEnd = offset + h;
        band = VxRect(r.x + r.width - w - 2, r.y, w + 2, r.height);
        place = VxRect(2, offset, w, h);
        if (newRow)
          r.width -= w + 2;
        break;
      }
      // Strips are reused by number, so the row they stand for is written anew in each layout.
      strip->_row = row;

      if (newRow) {
        stripRect = band;
        if (apply) {
          MoveUnlessThere(strip, band);
          if (!::IsWindowVisible(strip->GetHandle()))
            strip->SetVisible(true);
        }
      } else {
        // A thicker window makes its row thicker.
        WLong grow = Horizontal(position) ? band.height - stripRect.height
                                          : band.width - stripRect.width;
        // Only the difference is taken from r. After a strip of 26, a window 30 high needs 32, so
        // the strip and r.y grow by 6. A thinner window changes nothing.
        if (grow > 0) {
          switch (position) {
          case WDPTop:
            r.y += grow;
            r.height -= grow;
            stripRect.height += grow;
            break;
          case WDPBottom:
            r.height -= grow;
            // At the bottom and the right the strip's origin moves back by the growth, so its
            // outer edge stays where it was.
            stripRect.y -= grow;
            stripRect.height += grow;
            break;
          case WDPLeft:
            r.x += grow;
            r.width -= grow;
            stripRect.width += grow;
            break;
          default:
            r.width -= grow;
            stripRect.x -= grow;
            stripRect.width += grow;
            break;
          }
          if (apply)
            MoveUnlessThere(strip, stripRect);
        }
      }
      if (apply)
        MoveUnlessThere(window, place);
      if (newRow) {
        previousRow = row;
        previousPosition = position;
      }
    }
    // Strips beyond the last number used are hidden and kept for a later layout. With no rows the
    // number is still -1 and the loop covers the whole list.
    if (_dockStrips)
      for (int i = stripNumber + 1; i < _dockStrips->GetCount(); ++i) {
        WDockFixedForm *unused =
            static_cast<WDockFixedForm *>((*_dockStrips)[i]);
        if (unused && unused->GetHandle() &&
            ::IsWindowVisible(unused->GetHandle()))
          unused->SetVisible(false);
      }
  }
  if (apply && _clientWindow && _clientWindow->GetHandle())
    MoveUnlessThere(_clientWindow, r);
  return true;
}

WBool WForm::SetDockedPosition(WDockPosition position, WInt index, WBool newRow,
                               WWindow *after, WBool before) {
  W_TRACE_SCOPE("WBool WForm::SetDockedPosition(WDockPosition, WInt, WBool, "
                "WWindow*, WBool)");
  // The saved style also marks that the form has been turned into a child window. Docking it again
  // skips this block, so the style from before the first docking is not overwritten.
  if (!_savedStyle) {
    _savedStyle =
        static_cast<WStyle *>(WMemory::Allocate(sizeof(WStyle), false));
    _savedExtendedStyle =
        static_cast<WStyle *>(WMemory::Allocate(sizeof(WStyle), false));
    if (_savedStyle && _savedExtendedStyle) {
      *_savedStyle = GetStyle();
      *_savedExtendedStyle = GetExtendedStyle();
      // The old style is saved before this change, because AdjustFloatingFormStyle hands it out
      // again for the floating form.
      SetStyle((*_savedStyle & 0x9E30FFFFUL) | WS_CHILD, false);
      RedrawFrame();
    }
  }
  return WWindow::SetDockedPosition(position, index, newRow, after, before);
}

// A form that has not been docked yet has no saved styles. The answer is then false and both
// arguments stay as they were.
WBool WForm::AdjustFloatingFormStyle(WStyle &style, WStyle &extendedStyle) {
  if (!_savedStyle || !_savedExtendedStyle)
    return false;
  style = *_savedStyle;
  extendedStyle = *_savedExtendedStyle;
  return true;
}

// A docked form ignores the proposal and keeps its current size, so the strip adapts to the form.
WRect WForm::CalculateSize(const WRect &, WBool) { return GetRectangle(false); }

WBool WForm::AddPinnedWindow(WWindow *window) {
  W_TRACE_SCOPE("WBool WForm::AddPinnedWindow(WWindow*)");
  if (!_pinnedWindows)
    _pinnedWindows = new WVectorBase(false);
  if (!_pinnedWindows)
    return false;
  _pinnedWindows->Append(window);
  // The handler is installed when the count reaches 1, so a second pinned window does not install
  // it again.
  if (_pinnedWindows->GetCount() == 1)
    SetEventHandler(PositionChangedEvent, this,
                    W_EVENT_HANDLER(&WForm::PositionChangedEventHandler));
  return true;
}

WBool WForm::RemovePinnedWindow(WWindow *window) {
  if (!_pinnedWindows)
    return false;
  _pinnedWindows->Remove(window);
  return true;
}

WBool WForm::PositionChangedEventHandler(WForm *, WResizeEventData *data) {
  W_TRACE_SCOPE(
      "WBool WForm::PositionChangedEventHandler(WForm*, WResizeEventData*)");
  // The empty list is tested because the handler stays in place after the last pinned window has
  // been removed.
  if (!data || !_pinnedWindows || _pinnedWindows->GetCount() == 0)
    return false;
  // The pinned windows move by the same distance as the form. A form going from (100, 100) to
  // (130, 90) gives 30 and -10, which takes a window at (400, 200) to (430, 190).
  WLong dx = data->x - _rectangleBeforeChange.x;
  WLong dy = data->y - _rectangleBeforeChange.y;
  int count = _pinnedWindows->GetCount();
  // One batch moves the windows together, so they do not trail behind the form one by one.
  HDWP batch = ::BeginDeferWindowPos(count);
  if (!batch)
    return false;
  for (int i = 0; i < count && batch; ++i) {
    WWindow *window = At(_pinnedWindows, i);
    if (!window || !window->GetHandle())
      continue;
    WRect at = window->GetRectangle(true);
    // Each deferral may return another handle, which must replace the old one. Null ends the loop.
    // The zero size is ignored because of SWP_NOSIZE.
    batch = ::DeferWindowPos(batch, window->GetHandle(), nullptr, at.x + dx,
                             at.y + dy, 0, 0,
                             SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
  }
  // A failed deferral has dropped the batch already.
  if (batch)
    ::EndDeferWindowPos(batch);
  return false;
}
