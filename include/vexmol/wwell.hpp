// The cell well, a grid of cells painted by the library whose insides a DrawItemEvent handler
// draws, and the colour well, which fills every cell with a colour of its palette.
#pragma once
#include "wcolor.hpp"
#include "wcontrol.hpp"
#include "wwinevent.hpp"

class VXM_API WWell : public WControl {
  W_CLASS_IDENTITY(WWell)
 public:
  WWell(WUInt columns, WUInt rows);
  virtual ~WWell();

  // 0 becomes 1; a selection past the new grid goes back to cell 0.
  virtual WBool SetRowCount(WUInt rows);
  virtual WBool SetColumnCount(WUInt columns);
  virtual WULong GetDialogCode() const;

  virtual WStyle GetDefaultStyle() const override;

  WUInt GetColumnCount() const { return _columns; }
  WUInt GetRowCount() const { return _rows; }
  WUInt CalculateIdealWidth(WUInt cellWidth) const;
  WUInt CalculateIdealHeight(WUInt cellHeight) const;

  // Cells as {x = column, y = row}.
  WPoint GetSelected() const;
  WBool SetSelected(const WPoint& cell, WBool redraw);

  WBool PaintEventHandler(WWindow* window, WPaintEventData* event);
  WBool MouseMoveEventHandler(WWindow* window, WMouseEventData* event);
  WBool LeftButtonDownEventHandler(WWindow* window, WMouseEventData* event);
  WBool KeyDownEventHandler(WWindow* window, WKeyPressEventData* event);
  WBool CharacterPressEventHandler(WWindow* window, WCharacterPressEventData* event);
  WBool PositionChangedEventHandler(WWindow* window, WEventData* event);

 protected:
  // The invalidation rectangle of a cell.
  WRect CellRectangle(WUInt column, WUInt row) const;
  void InvalidateCell(WUInt index);
  WPoint CellAt(WLong x, WLong y) const;
  WBool RaiseClick(WEventData* from);

  WUInt _columns;
  WUInt _rows;
  WUInt _selected;
};

class VXM_API WColorWell : public WWell {
  W_CLASS_IDENTITY(WColorWell)
 public:
  WColorWell(WUInt columns, WUInt rows);
  virtual ~WColorWell();

  virtual WBool SetRowCount(WUInt rows) override;
  virtual WBool SetColumnCount(WUInt columns) override;

  // Indexes outside the grid are refused (false, or the default colour).
  WBool SetColor(WInt index, const WColor& color);
  WColor GetColor(WInt index) const;
  // The sixteen named colours followed by a grey ramp / a grey ramp over every cell.
  WBool ResetColors(WBool redraw);
  WBool ResetMonochromeColors(WBool redraw);

  WBool DrawItemEventHandler(WWindow* window, WDrawItemEventData* event);

 protected:
  WBool ChangeCounts(WUInt columns, WUInt rows);

  WColor* _colors;
  WUInt _colorCount;
  WBool _palette;
};
