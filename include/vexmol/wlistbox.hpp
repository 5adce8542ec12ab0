// The system list box ("LISTBOX"): single and multiple selection, per-item user data kept in
// the item or in a small cell of the list box, carrying items across re-creation, dialog data
// exchange, and data binding as a target (filled from a source's rows) and as a source (its
// selected row).
#pragma once
#include "warray.hpp"
#include "wcontrol.hpp"
#include "wdatasource.hpp"
#include "wstring.hpp"

class WDataTargetColumn;
class WListBox;
class WDeleteItemEventData;

// A column of the list box's own source: "StringData" (the item text) or "UserData" (the
// item's user data).
class VXM_API WListBoxColRef : public WDataColumnReference {
  W_CLASS_IDENTITY(WListBoxColRef)
 public:
  WListBoxColRef(WDataSource* source, WShort index, const char* name);
  virtual ~WListBoxColRef();
};

// The list box as a data source: its row is the list box's selected item; column 1 the item
// text, column 2 the item's user data.
class VXM_API WListBoxDataSource : public WDataSource {
  W_CLASS_IDENTITY(WListBoxDataSource)
 public:
  WListBoxDataSource(WListBox* box);
  virtual ~WListBoxDataSource();

  // The null value without a window, before the first row or for another column.
  virtual WDataValue GetValue(WShort column, WNativeDataType type) const override;
  // Column 2 only: the current item's user data.
  virtual WBool SetValue(WShort column, const WDataValue& value) override;
  // "StringData" (1) and "UserData" (2); the null column for any other.
  virtual const WDataColumn& GetColumn(WShort index) const override;
  virtual const WDataColumn& GetColumn(const WString& name) const override;
  virtual WShort GetColumnCount() const override;
  // The targets write back (DataRequest).
  WBool UpdateRow();
  // Makes row current (after writing back when update is true) and offers it to every target.
  WBool MoveToRow(WInt row, WBool update);
  WInt GetRow() const { return _row; }

 protected:
  WListBox* _box;
  WInt _row;  // -1 until the first MoveToRow
  WDataValue _values[3];
  WDataColumn _columns[3];
};

class VXM_API WListBox : public WControl {
  W_CLASS_IDENTITY(WListBox)
 public:
  // Back and fore colour 0: the system's own colours.
  WListBox();
  // Deletes the internal data source and the data target.
  virtual ~WListBox();

  // "WDataSource" (any case): the list box's own data source; other names what WObject
  // answers.
  virtual void* GetInterface(const char* name) const override;
  virtual WStyle GetDefaultStyle() const override;
  // WS_EX_CLIENTEDGE on the Windows 95 family, else 0.
  virtual WStyle GetDefaultExtendedStyle() const override;
  virtual WBool SetHeight(const WInt& height, WBool repaint) override;
  virtual WInt GetHeight() const override;
  virtual WBool SetText(const WString& text) override;
  virtual WString GetText() const override;
  virtual WBool SetUserData(void* data) override;
  virtual void* GetUserData() const override;
  virtual const char* InitializeClass() override;
  // Brackets the painting of an owner-drawn box with Begin/EndOwnerDrawEvent.
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  // Carries texts, heights, user data, selection states, the sort flag and the top index.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  virtual WBool FillDragEventData(WDragEventData& record) const override;
  virtual WBool DDxIn() override;
  virtual WBool DDxOut() override;
  // The item's user data: the data word, or the pointer in its cell with indirect user data.
  virtual WBool SetUserData(WInt index, void* data);
  virtual void* GetUserData(WInt index);

  // ---- items ----------------------------------------------------------------------------
  // LB_ADDSTRING for a negative index when add is true, else LB_INSERTSTRING (-1 appends);
  // then the item's user data. The index, or a negative error (-1 also when the item went in
  // but its data could not be stored).
  WInt Add(const char* text, WInt index = -1, void* data = nullptr, WBool add = true);
  // The remaining count, or -1.
  WInt Delete(WInt index);
  // True when the box ends empty.
  WBool DeleteAll();
  WInt Find(const char* text, WInt start = -1, WBool exact = false);
  WInt Select(const char* text, WInt start = -1);
  void Reset();
  WInt GetCount() const;
  WString GetText(WInt index) const;
  WInt GetTextLength(WInt index) const;
  WInt GetHeight(WInt index) const;
  WBool SetHeight(WInt index, WInt height);
  // The item at a client point, -1 outside the items.
  WInt Retrieve(const WPoint& point) const;
  void* GetRealUserData(WInt index) const;
  WBool SetRealUserData(WInt index, void* data);
  // With it on, item data words hold cells of the list box (switching on empties the box);
  // switching off gives every item its own pointer back. True.
  WBool IndirectUserData(WBool on);
  WBool GetIndirectUserData() const { return _indirectUserData; }

  // ---- selection ------------------------------------------------------------------------
  WInt GetSelected() const;
  WBool GetSelected(WInt index) const;
  WBool SetSelected(WInt index);
  WBool SetSelected(WInt index, WBool on);
  // -1 for a single-selection box.
  WInt GetSelectedCount() const;
  WIntArray GetSelectedList() const;
  WInt GetTopIndex() const;
  WBool SetTopIndex(WInt index);

  // ---- layout ---------------------------------------------------------------------------
  WInt GetHorizontalExtent() const;
  // -1 measures the widest item text.
  WBool SetHorizontalExtent(WInt extent);
  WInt GetColumnWidth() const;
  WBool SetColumnWidth(WInt width);
  WBool GetSort() const;
  WBool SetSort(WBool sort);
  // The common controls' drag list.
  WBool MakeDraggable();

  // ---- data exchange --------------------------------------------------------------------
  WBool SetDDxDataSource(WString::WStringArray* strings);
  WBool SetDDxDataSource(WIntArray* selection);
  WBool SetDDxDataSource(WInt* selected);
  WBool SetDDxDataSource(WBool* flag);

  // ---- data binding ---------------------------------------------------------------------
  // The internal source, made on first use: its row is the selected item.
  WDataSource* GetDataInterface();
  WBool SetDataSource(WDataSource* source);
  WBool SetDataColumns(const WString& columns);
  WDataSource* GetDataSource() const;
  WString GetDataColumns() const;
  WBool GetDataTrackRow() const;
  WBool SetDataTrackRow(WBool track);
  WBool GetDataBindTable() const;
  WBool SetDataBindTable(WBool on);
  // Makes the column target on first need; whether one exists.
  WBool AllocDTColumn();

  WBool DataOpenHandler(WListBox* source, WDataOpenEventData* data);
  WBool DataCloseHandler(WListBox* source, WDataCloseEventData* data);
  WBool DataAvailableHandler(WListBox* source, WDataAvailableEventData* data);
  WBool DataRequestHandler(WListBox* source, WDataRequestEventData* data);
  WBool DeleteItemHandler(WListBox* source, WDeleteItemEventData* data);
  WBool DestroyEventHandler(WListBox* source, WEventData* data);

 protected:
  WInt _columnWidth;
  WListBoxDataSource* _dataInterface;
  WDataTargetColumn* _dataTarget;
  WBool _indirectUserData;
  WBool _filling;
  WString::WStringArray* _ddxStrings;
  WIntArray* _ddxSelectionList;
  WInt* _ddxSelection;
  WBool* _ddxFlag;
  void* _cells;  // the cells this box made, to tell them from other data words
};
