// List boxes: items and selection, user data in cells, re-creation, data exchange, and data
// binding as a bound column target and as a source.
#include <gtest/gtest.h>
#include <vexmol/wdatatarget.hpp>
#include <vexmol/wlistbox.hpp>
#include <vexmol/wtextbox.hpp>

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

#include "ctltest.hpp"

using ctltest::MakeTopLevel;
using ctltest::Rect;

namespace {

// Exercises a list box as a plain control and on both sides of data binding. The fixture supplies
// a parent and a box with window ID 2001, and UserSelects plays the part of the user. RowSource is
// an outside source: it announces rows that fill the box and records the moves the box asks of it
// in return. In the tests of the box's own source the flow is reversed: a selection change makes
// the box announce data, and bound text boxes or a target cell read the selected item and can
// write its user data.
const WStyle MultipleStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS |
                             LBS_NOINTEGRALHEIGHT | LBS_MULTIPLESEL;

class ListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeTopLevel(parent));
    // Set before Create, so that the window carries the ID that UserSelects puts into its
    // WM_COMMAND. Tests that destroy the box and create it again set the ID again first.
    box.SetWindowID(2001);
    ASSERT_TRUE(box.Create(&parent, Rect(5, 5, 200, 150), nullptr));
  }
  // What the control reports to its parent when the user changes the selection.
  void UserSelects(WInt index) {
    // LB_SETCURSEL raises no LBN_SELCHANGE, so the notification has to follow by hand, and it goes
    // to the parent because that is where a control reports. The message works on single-selection
    // boxes, so tests with MultipleStyle use SetSelected instead.
    SendMessageA(box.GetHandle(), LB_SETCURSEL, index, 0);
    SendMessageA(parent.GetHandle(), WM_COMMAND, MAKEWPARAM(2001, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(box.GetHandle()));
  }
  // Declared before the box and therefore destroyed after it.
  WWindow parent;
  WListBox box;
};

// A program's data source of rows {text, value}: columns 1 and 2, the current row 1-based.
class RowSource : public WDataSource {
 public:
  // The text is pointed at, not copied, so it must outlive the source; the tests pass literals.
  struct Row {
    const char* text;
    long value;
  };
  explicit RowSource(std::vector<Row> rows) : rows(rows) {}
  WShort GetColumnCount() const override { return 2; }
  // Reads the row that _currentRow names and ignores the requested type, since each column has a
  // fixed one. With _currentRow 2, rows[1] is read: column 1 gives its text and column 2 its
  // number. Other columns give the null value.
  WDataValue GetValue(WShort column, WNativeDataType) const override {
    // Row 0 or a row past the end has no data; the check also keeps the index below from wrapping
    // around at 0.
    if (_currentRow < 1 || _currentRow > rows.size()) return WDataValue::GetNullValue();
    const Row& row = rows[_currentRow - 1];
    if (column == 1) return WDataValue(WString(row.text));
    if (column == 2) return WDataValue(row.value);
    return WDataValue::GetNullValue();
  }
  WBool SetValue(WShort, const WDataValue&) override { return false; }
  // Notes the request and agrees to it without changing _currentRow or announcing a row, so a test
  // sees exactly what the box asked for.
  WBool Move(WLong offset, WBool, WDSMoveType type) override {
    moves.push_back(offset);
    EXPECT_EQ(type, 5);
    return true;
  }
  // Opens and sends every row as one fill.
  void OpenAndFill() {
    DataOpen();
    for (WULong r = 1; r <= rows.size(); ++r) {
      // Set before the announcement, so that a receiver calling GetValue during it reads this row.
      // For three rows the announcements are (1, 3), (2, 1), (3, 1) as row and third argument, and
      // then (0, 4) to finish.
      _currentRow = r;
      DataAvailable(r, 0, r == 1 ? 3 : 1, -1, nullptr);
    }
    DataAvailable(0, 0, 4, -1, nullptr);
  }
  std::vector<Row> rows;
  std::vector<WLong> moves;
};

}  // namespace

TEST_F(ListBoxTest, ItemOperationsAnswerAsTheControl) {
  EXPECT_EQ(box.GetDefaultStyle(), static_cast<WStyle>(0x50A00141));
  EXPECT_EQ(box.GetDefaultExtendedStyle(), 0u);
  for (const char* text : {"apple", "banana", "cherry", "apricot"}) box.Add(text);
  EXPECT_EQ(box.GetCount(), 4);
  // Inserting at 0 shifts the others, so the indices below count in the order first, apple,
  // banana, cherry, apricot.
  EXPECT_EQ(box.Add("first", 0), 0);
  EXPECT_EQ(box.GetText(0).GetAnsiText(), std::string("first"));
  EXPECT_EQ(box.GetTextLength(2), 6);
  EXPECT_EQ(box.GetText(99).GetAnsiText(), std::string(""));

  // A start of -1 searches from the top, while another start begins after that item: "ap" from 1
  // passes over apple and finds apricot at 4. An exact search for "ap" fails although two items
  // begin with it.
  struct FindCase {
    const char* text;
    WInt start;
    WBool exact;
    WInt expected;
  } finds[] = {{"ap", -1, false, 1},
               {"ap", 1, false, 4},
               {"ap", -1, true, -1},
               {"cherry", -1, true, 3},
               {"zz", -1, false, -1}};
  for (const FindCase& c : finds)
    EXPECT_EQ(box.Find(c.text, c.start, c.exact), c.expected) << c.text << " from " << c.start;

  EXPECT_EQ(box.Select("ban"), 2);
  EXPECT_EQ(box.GetSelected(), 2);
  // Clearing the selection counts as success, although the raw LB_SETCURSEL answers LB_ERR for -1
  // even when it has cleared it.
  EXPECT_TRUE(box.SetSelected(-1));
  EXPECT_EQ(box.GetSelected(), -1);
  EXPECT_FALSE(box.SetSelected(17));
  // The count is -1 because this is a single-selection box, not because nothing is selected. The
  // list of selected items works here too: empty now, one entry after the next selection.
  EXPECT_EQ(box.GetSelectedCount(), -1);
  EXPECT_EQ(box.GetSelectedList().GetCount(), 0);
  box.SetSelected(3);
  ASSERT_EQ(box.GetSelectedList().GetCount(), 1);
  EXPECT_EQ(box.GetSelectedList()[0], 3);

  EXPECT_EQ(box.GetColumnWidth(), -1);
  EXPECT_TRUE(box.SetColumnWidth(40));
  EXPECT_EQ(box.GetColumnWidth(), 40);

  WPoint below;
  below.x = 10;
  // Inside the box's height of 150 but below its last item: the answer has to be -1, not the
  // nearest item.
  below.y = 140;
  EXPECT_EQ(box.Retrieve(below), -1);
  WPoint top;
  top.x = 10;
  top.y = 2;
  EXPECT_EQ(box.Retrieve(top), 0);

  // Delete answers with the number of items left, here 5 - 1, or -1 for an index that does not
  // exist.
  EXPECT_EQ(box.Delete(0), 4);
  EXPECT_EQ(box.Delete(10), -1);
  EXPECT_TRUE(box.DeleteAll());
  EXPECT_EQ(box.GetCount(), 0);
}

TEST_F(ListBoxTest, HorizontalExtentMeasuresTheWidestText) {
  box.Add("a");
  // The widest text stands in the middle, so measuring just the first or the last item would not
  // be enough.
  box.Add("a considerably longer text than the others");
  box.Add("mid length");
  // -1 asks the box to measure its items; any other value here is taken as it is, even one
  // narrower than the texts, like the 20 below.
  ASSERT_TRUE(box.SetHorizontalExtent(-1));
  WInt measured = box.GetHorizontalExtent();
  EXPECT_GT(measured, 150);
  ASSERT_TRUE(box.SetHorizontalExtent(20));
  EXPECT_EQ(box.GetHorizontalExtent(), 20);
}

// With indirect user data, an item's data word points to a cell that holds the program's pointer.
// GetUserData reads through the cell, while GetRealUserData gives the data word itself, so the two
// differ while the mode is on.
TEST_F(ListBoxTest, IndirectUserDataKeepsPointersInCellsAndFreesThemWithTheirItems) {
  int a = 1, b = 2;
  box.Add("plain", -1, &a);
  ASSERT_TRUE(box.IndirectUserData(true));
  // Switching on empties the box: its data words are no cells.
  EXPECT_EQ(box.GetCount(), 0);
  box.Add("one", -1, &a);
  box.Add("two");
  EXPECT_EQ(box.GetUserData(0), &a);
  EXPECT_EQ(box.GetUserData(1), nullptr);
  EXPECT_NE(box.GetRealUserData(0), &a);
  EXPECT_TRUE(box.SetUserData(1, &b));
  EXPECT_EQ(box.GetUserData(1), &b);

  // A data word the program put there with the raw message is no cell: it is neither read
  // through nor freed when its item goes.
  int canary = 0x5A5A;
  int at = static_cast<int>(
      SendMessageA(box.GetHandle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("raw")));
  SendMessageA(box.GetHandle(), LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(&canary));
  EXPECT_EQ(box.GetUserData(at), nullptr);
  // The raw item came third, so two items remain.
  EXPECT_EQ(box.Delete(at), 2);
  EXPECT_EQ(canary, 0x5A5A);

  // Switching off gives every item its own pointer back.
  ASSERT_TRUE(box.IndirectUserData(false));
  // The data word now holds the program's pointer directly, with no cell between.
  EXPECT_EQ(box.GetRealUserData(0), &a);
  EXPECT_EQ(box.GetUserData(1), &b);
  EXPECT_EQ(box.GetCount(), 2);
}

// An object that goes while its window stays (attached without owning it) leaves every item
// with the program's own pointer in place of its cell: the items and their data stay, and the
// pointers are the program's, never freed.
TEST(ListBox, AnObjectDeletedBeforeItsWindowHandsTheItemsTheirPointersBack) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  HWND window =
      CreateWindowExA(0, "LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_HASSTRINGS, 5,
                      5, 200, 150, parent.GetHandle(), nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  int first = 1, second = 2;
  {
    WListBox box;
    // The false leaves the window to the test, so it outlives the box at the end of this block.
    ASSERT_TRUE(box.AttachToWindow(window, false, true));
    ASSERT_TRUE(box.IndirectUserData(true));
    box.Add("first", -1, &first);
    box.Add("none");
    box.Add("second", -1, &second);
    ASSERT_EQ(box.GetUserData(2), &second);
    ASSERT_NE(box.GetRealUserData(0), &first);  // a cell stands in the item
  }
  ASSERT_TRUE(IsWindow(window));
  // No object stands between the test and the window now, so raw messages show what the data words
  // really hold.
  ASSERT_EQ(SendMessageA(window, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(window, LB_GETITEMDATA, 0, 0), reinterpret_cast<LRESULT>(&first));
  // An item added without data had a cell too; its word must be 0 now, not the address of that
  // cell.
  EXPECT_EQ(SendMessageA(window, LB_GETITEMDATA, 1, 0), 0);
  EXPECT_EQ(SendMessageA(window, LB_GETITEMDATA, 2, 0), reinterpret_cast<LRESULT>(&second));
  char text[16] = {};
  SendMessageA(window, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "second");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  // A new object takes the window over and reads the pointers directly.
  WListBox again;
  // This time the object takes ownership of the window. It is declared after the parent, so it is
  // destroyed first.
  ASSERT_TRUE(again.AttachToWindow(window, true, true));
  EXPECT_EQ(again.GetUserData(0), &first);
  EXPECT_EQ(again.GetUserData(2), &second);
}

TEST_F(ListBoxTest, CloneWindowKeepsItemsStatesAndSettings) {
  box.Destroy();
  box.SetWindowID(2001);
  // Heights per item need LBS_OWNERDRAWVARIABLE, and the LBS_HASSTRINGS in MultipleStyle makes an
  // owner-drawn box keep its texts. The box is just 60 high so that it can scroll.
  ASSERT_TRUE(
      box.Create(&parent, Rect(5, 5, 200, 60), nullptr, MultipleStyle | LBS_OWNERDRAWVARIABLE, 0));
  // Left without values, since the addresses alone serve as user data.
  int data[6];
  for (int i = 0; i < 6; ++i) {
    char text[16];
    wsprintfA(text, "item %d", i);
    ASSERT_EQ(box.Add(text, -1, &data[i]), i);
    box.SetHeight(i, 14 + i);
  }
  box.SetSelected(1, true);
  box.SetSelected(4, true);
  // Items 2 to 5 are 16 + 17 + 18 + 19 = 70 high, more than the box, so item 2 can really stand at
  // the top.
  box.SetTopIndex(2);
  HWND old = box.GetHandle();
  ASSERT_TRUE(box.CloneWindow(box.GetStyle(), box.GetExtendedStyle(), nullptr));
  // Unless a new window was made, the checks below would prove nothing.
  ASSERT_NE(box.GetHandle(), old);
  ASSERT_EQ(box.GetCount(), 6);
  for (int i = 0; i < 6; ++i) {
    char text[16];
    wsprintfA(text, "item %d", i);
    EXPECT_EQ(box.GetText(i).GetAnsiText(), std::string(text));
    EXPECT_EQ(box.GetUserData(i), &data[i]);
    EXPECT_EQ(box.GetHeight(i), 14 + i);
    EXPECT_EQ(box.GetSelected(i), i == 1 || i == 4) << i;
  }
  EXPECT_EQ(box.GetTopIndex(), 2);
  EXPECT_FALSE(box.GetSort());
}

TEST_F(ListBoxTest, DataExchangeWithStringsAndSelection) {
  // These five must be gone after DDxIn: the exchange replaces the items and does not append to
  // them.
  for (const char* text : {"a", "b", "c", "d", "e"}) box.Add(text);
  WString::WStringArray strings;
  strings.SetCount(3);
  strings[0] = "x";
  strings[1] = "y";
  strings[2] = "z";
  WInt selected = 1;
  // The type of the pointer decides what is exchanged: the string array stands for the items, the
  // integer for the selection. Both variables are written by DDxOut, so they must live as long as
  // the exchange is used.
  box.SetDDxDataSource(&strings);
  box.SetDDxDataSource(&selected);
  ASSERT_TRUE(box.DDxIn());
  ASSERT_EQ(box.GetCount(), 3);
  EXPECT_EQ(box.GetText(2).GetAnsiText(), std::string("z"));
  EXPECT_EQ(box.GetSelected(), 1);

  box.Add("w");
  box.SetSelected(3);
  ASSERT_TRUE(box.DDxOut());
  EXPECT_EQ(selected, 3);
  // The array grows from 3 to 4 with the box.
  ASSERT_EQ(strings.GetCount(), 4);
  EXPECT_EQ(std::string(strings[3].GetAnsiText()), "w");

  // A selection that the box cannot make fails the exchange.
  selected = 12;
  EXPECT_FALSE(box.DDxIn());
}

TEST_F(ListBoxTest, MultipleSelectionExchangesAnIndexArray) {
  box.Destroy();
  box.SetWindowID(2001);
  ASSERT_TRUE(box.Create(&parent, Rect(5, 5, 200, 150), nullptr, MultipleStyle, 0));
  for (const char* text : {"a", "b", "c", "d"}) box.Add(text);
  WIntArray chosen;
  chosen.SetCount(2);
  chosen[0] = 1;
  chosen[1] = 3;
  // No valid index, so a change shows that the exchange wrote it.
  WInt first = -5;
  box.SetDDxDataSource(&chosen);
  box.SetDDxDataSource(&first);
  ASSERT_TRUE(box.DDxIn());
  EXPECT_TRUE(box.GetSelected(1));
  EXPECT_TRUE(box.GetSelected(3));
  EXPECT_EQ(box.GetSelectedCount(), 2);
  // The single index is filled even on the way in: it receives 1, the first of the selected items
  // 1 and 3.
  EXPECT_EQ(first, 1);
  box.SetSelected(1, false);
  box.SetSelected(0, true);
  ASSERT_TRUE(box.DDxOut());
  ASSERT_EQ(chosen.GetCount(), 2);
  // The selection {1, 3} has become {0, 3}; the indices come in item order, although 0 was
  // selected last.
  EXPECT_EQ(chosen[0], 0);
  EXPECT_EQ(chosen[1], 3);
  EXPECT_EQ(first, 0);
}

TEST_F(ListBoxTest, BoundBoxIsFilledFromTheSourcesTwoColumnsAndFollowsItsRow) {
  RowSource source({{"north", 10}, {"south", 20}, {"east", 30}});
  // The first column gives the item's text, the second its user data.
  ASSERT_TRUE(box.SetDataColumns("1 2"));
  ASSERT_TRUE(box.SetDataSource(&source));
  // The test set none of these three; binding the source switched them on.
  EXPECT_TRUE(box.GetIndirectUserData());
  EXPECT_TRUE(box.GetDataBindTable());
  EXPECT_TRUE(box.GetDataTrackRow());
  // The fill has to remove this item, or the count below would be 4.
  box.Add("stale");
  source.OpenAndFill();
  ASSERT_EQ(box.GetCount(), 3);
  EXPECT_EQ(box.GetText(1).GetAnsiText(), std::string("south"));
  // The column's number itself is stored in the pointer; it is not an address to read through.
  EXPECT_EQ(reinterpret_cast<WULong>(box.GetUserData(2)), 30u);

  // The source's row moves: the box selects the item filled from it.
  source.DataAvailable(2, 0, 1, -1, nullptr);
  EXPECT_EQ(box.GetSelected(), 1);
  // The user selects: the source follows to the item's row.
  UserSelects(2);
  // A single move also shows that the selection made by the source a moment ago was not sent back
  // to it as a request.
  ASSERT_EQ(source.moves.size(), 1u);
  // Items count from 0 and rows from 1, so item 2 asks for row 3.
  EXPECT_EQ(source.moves[0], 3);

  // Re-created, the items keep the rows they came from.
  ASSERT_TRUE(box.CloneWindow(box.GetStyle(), box.GetExtendedStyle(), nullptr));
  ASSERT_EQ(box.GetCount(), 3);
  EXPECT_EQ(reinterpret_cast<WULong>(box.GetUserData(0)), 10u);
  UserSelects(0);
  ASSERT_EQ(source.moves.size(), 2u);
  EXPECT_EQ(source.moves[1], 1);

  source.DataClose();
  EXPECT_EQ(box.GetCount(), 0);
  // The source is a local and goes before the fixture's box, so the box lets go of it first.
  box.SetDataSource(nullptr);
}

TEST_F(ListBoxTest, OwnSourceServesTheSelectedItem) {
  int data = 0;
  box.Add("first");
  box.Add("second", -1, &data);
  WDataSource* own = box.GetDataInterface();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(static_cast<void*>(own), box.GetInterface("WDataSource"));
  // No row before the first selection change.
  EXPECT_EQ(own->GetValue(1, 99).GetType(), 0);

  ctltest::Recorder recorder;
  struct Owner : public WEventGenerator {
  } owner;
  // A start value that the expected row cannot be confused with, so the check below proves that
  // the event arrived.
  WULong seenRow = 0xFFFF;
  recorder.Listen(owner, DataAvailableEvent, [&seenRow](WEventData* data) {
    seenRow = static_cast<WDataAvailableEventData*>(data)->row;
    return true;
  });
  WDataTargetCell target(&owner);
  ASSERT_TRUE(target.SetDataSource(own));

  UserSelects(1);
  EXPECT_EQ(seenRow, 1u);
  WString text;
  ASSERT_TRUE(own->GetValue(1, 99).GetCHAR(text));
  EXPECT_EQ(std::string(text.GetAnsiText()), "second");
  BOOKMARK mark = 0;
  ASSERT_TRUE(own->GetValue(2, 99).GetBOOKMARK(mark));
  // Column 2 carries the item's user data pointer as a bookmark.
  EXPECT_EQ(reinterpret_cast<void*>(mark), &data);
  for (WShort column : {0, 3}) EXPECT_EQ(own->GetValue(column, 99).GetType(), 0) << column;

  int other = 0;
  WDataValue value(SQL_C_BOOKMARK);
  value.SetBOOKMARK(reinterpret_cast<BOOKMARK>(&other));
  // Writing column 2 changes the user data of the selected item, while column 1, the text, refuses
  // to be written.
  EXPECT_TRUE(own->SetValue(2, value));
  EXPECT_EQ(box.GetUserData(1), &other);
  EXPECT_FALSE(own->SetValue(1, value));
  target.SetDataSource(nullptr);
}

TEST_F(ListBoxTest, TextBoxesBoundToTheOwnSourceShowTheSelectedItemAndWriteItsUserData) {
  // Small numbers stand in for pointers here, and the bound boxes show them as decimal text.
  box.Add("first", -1, reinterpret_cast<void*>(17));
  box.Add("second", -1, reinterpret_cast<void*>(42));
  WDataSource* own = box.GetDataInterface();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetColumnCount(), 2);
  EXPECT_STREQ(own->GetColumn(1).GetName().GetAnsiText(), "StringData");
  EXPECT_STREQ(own->GetColumn(2).GetName().GetAnsiText(), "UserData");
  EXPECT_EQ(own->GetColumn(WString("userdata")).GetIndex(), 2);
  EXPECT_TRUE(own->GetColumn(3).GetName().GetEmpty());

  // A column may be named in any case or given by number; a name or number the source does not
  // have shows an empty text.
  const struct {
    const char* columns;
    const char* shown[2];  // with item 0 and item 1 selected
  } cases[] = {
      {"StringData", {"first", "second"}},
      {"stringdata", {"first", "second"}},
      {"1", {"first", "second"}},
      {"UserData", {"17", "42"}},
      {"2", {"17", "42"}},
      {"3", {"", ""}},
      {"ItemText", {"", ""}},
  };
  std::vector<std::unique_ptr<WTextBox>> texts;
  for (const auto& c : cases) {
    texts.emplace_back(new WTextBox);
    // The new box is already counted in size(), so the first one lies at 5 + 25 = 30. The initial
    // "-" makes sure that an empty text comes from the binding.
    ASSERT_TRUE(texts.back()->Create(&parent, Rect(210, 5 + 25 * texts.size(), 100, 22), "-"));
    ASSERT_TRUE(texts.back()->SetDataSource(own) && texts.back()->SetDataColumns(c.columns));
  }
  // Going back and forth shows that the texts follow each change, and ending on item 1 leaves
  // selected the item that the typing below changes.
  for (WInt item : {0, 1, 0, 1}) {
    UserSelects(item);
    for (size_t i = 0; i < texts.size(); ++i)
      EXPECT_STREQ(texts[i]->GetText().GetAnsiText(), cases[i].shown[item])
          << cases[i].columns << " item " << item;
  }

  // The user types a number into the box of column "UserData": the next selection writes it
  // into the item that was selected.
  HWND edit = texts[3]->GetHandle();
  // Everything is selected, so the typed 7 replaces the 42 instead of joining it.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, WM_CHAR, '7', 0);
  UserSelects(0);
  EXPECT_EQ(reinterpret_cast<WULong>(box.GetUserData(1)), 7u);
  // The typed value went to the item being left; the newly selected one keeps its 17.
  EXPECT_EQ(reinterpret_cast<WULong>(box.GetUserData(0)), 17u);
  EXPECT_STREQ(texts[3]->GetText().GetAnsiText(), "17");
  for (auto& text : texts) text->SetDataSource(nullptr);
}

TEST(ListBox, OwnerDrawnPaintingIsBracketed) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WListBox box;
  box.SetWindowID(2002);
  ASSERT_TRUE(box.Create(&parent, Rect(0, 0, 100, 100), nullptr,
                         WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 0));
  ctltest::Recorder recorder;
  recorder.Listen(box, BeginOwnerDrawEvent);
  recorder.Listen(box, EndOwnerDrawEvent);
  box.Add("x");
  // The window is hidden, so the paint message comes from the test.
  SendMessageA(box.GetHandle(), WM_PAINT, 0, 0);
  // Fatal, because the checks below index the first two entries; more events may follow them.
  ASSERT_GE(recorder.ids.size(), 2u);
  EXPECT_EQ(recorder.ids[0], BeginOwnerDrawEvent);
  EXPECT_EQ(recorder.ids[1], EndOwnerDrawEvent);
}

TEST_F(ListBoxTest, SortFlagAndMultiColumnFlag) {
  EXPECT_FALSE(box.GetSort());
  ASSERT_TRUE(box.SetSort(true));
  EXPECT_TRUE(box.GetSort());
  box.Destroy();
  box.SetWindowID(2001);
  ASSERT_TRUE(box.Create(&parent, Rect(5, 5, 200, 150), nullptr,
                         box.GetDefaultStyle() | LBS_SORT | LBS_MULTICOLUMN, 0));
  for (const char* text : {"pear", "apple", "fig"}) box.Add(text);
  // The sorted order is apple, fig, pear.
  EXPECT_EQ(std::string(box.GetText(0).GetAnsiText()), "apple");
  ASSERT_TRUE(box.CloneWindow(box.GetStyle(), box.GetExtendedStyle(), nullptr));
  EXPECT_TRUE(box.GetSort());
  ASSERT_EQ(box.GetCount(), 3);
  EXPECT_EQ(std::string(box.GetText(2).GetAnsiText()), "pear");
  // The bound flag carries the multi-column style bit both ways.
  WBool flag = false;
  box.SetDDxDataSource(&flag);
  // The flag goes in as false and comes back true: even on the way in, the box's style sets the
  // flag.
  ASSERT_TRUE(box.DDxIn());
  EXPECT_TRUE(flag);
  // Cleared again, so that the true below can come from DDxOut alone.
  flag = false;
  ASSERT_TRUE(box.DDxOut());
  EXPECT_TRUE(flag);
}
