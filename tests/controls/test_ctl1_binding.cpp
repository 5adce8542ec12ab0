// Bound controls following a data source of rows in memory: text box, label, check box,
// option buttons and picture box show the current row at each move, empty themselves on
// close and write changed values back at a request; only a change made after a row was shown
// marks the row changed.
#include <gtest/gtest.h>
#include <vexmol/wcheckbox.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wlabel.hpp>
#include <vexmol/wpicture.hpp>
#include <vexmol/wtextbox.hpp>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../data/datatest.hpp"
#include "ctl1test.hpp"

using ctltest::MakeTopLevel;
using ctltest::Rect;

namespace {

std::string Text(const WDataValue& value) {
  WString text;
  value.GetCHAR(text);
  return text.GetAnsiText();
}

// Writes a 24-bit bitmap file of one colour.
bool WriteBitmapFile(const std::string& path, int width, int height) {
  int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + stride * height;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  std::fwrite(&file, sizeof(file), 1, out);
  std::fwrite(&info, sizeof(info), 1, out);
  std::string row(stride, '\x40');
  for (int y = 0; y < height; ++y) std::fwrite(row.data(), 1, row.size(), out);
  std::fclose(out);
  return true;
}

class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source.AddColumn("name");
    source.AddColumn("active");
    source.AddColumn("size");
    source.AddColumn("picture");
    source.AddRow({"Alder", "yes", "S", "alder.bmp"});
    source.AddRow({"Birch", "no", "L", "missing.bmp"});
    ASSERT_TRUE(form.Create(nullptr, Rect(40, 40, 400, 300), "bound",
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0));
    ASSERT_TRUE(text.Create(&form, Rect(10, 10, 150, 24), ""));
    ASSERT_TRUE(label.Create(&form, Rect(10, 40, 150, 20), "before"));
    ASSERT_TRUE(check.Create(&form, Rect(10, 70, 150, 20), "active"));
    ASSERT_TRUE(small.Create(&form, Rect(10, 100, 80, 20), "S",
                             WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 0));
    ASSERT_TRUE(large.Create(&form, Rect(100, 100, 80, 20), "L"));
    ASSERT_TRUE(picture.Create(&form, Rect(200, 10, 80, 80), "",
                               WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, 0));
    ASSERT_TRUE(text.SetDataSource(&source) && text.SetDataColumns("name"));
    ASSERT_TRUE(label.SetDataSource(&source) && label.SetDataColumns("name"));
    ASSERT_TRUE(check.SetDataValueChecked("yes") && check.SetDataValueUnchecked("no"));
    ASSERT_TRUE(check.SetDataSource(&source) && check.SetDataColumns("active"));
    ASSERT_TRUE(small.SetDataValueChecked("S") && small.SetDataSource(&source));
    ASSERT_TRUE(small.SetDataColumns("size"));
    ASSERT_TRUE(large.SetDataValueChecked("L") && large.SetDataSource(&source));
    ASSERT_TRUE(large.SetDataColumns("size"));
    ASSERT_TRUE(picture.SetDataSource(&source) && picture.SetDataColumns("picture"));
  }
  void Show(WULong row) {
    source.MoveTo(row);
    source.DataAvailable(row, 0, 1, -1, nullptr);
  }
  datatest::TableSource source;
  WForm form;
  WTextBox text;
  WLabel label;
  WCheckBox check;
  WOptionButton small, large;
  WPictureBox picture;
};

}  // namespace

TEST_F(BindingTest, ControlsShowTheCurrentRowAndEmptyOnClose) {
  EXPECT_EQ(text.GetDataSource(), &source);
  EXPECT_STREQ(check.GetDataColumns().GetAnsiText(), "active");
  EXPECT_STREQ(check.GetDataValueChecked().GetAnsiText(), "yes");
  ASSERT_TRUE(source.DataOpen());
  EXPECT_STREQ(label.GetText().GetAnsiText(), "");  // open empties the shown value
  for (WULong row : {0UL, 1UL, 0UL}) {
    Show(row);
    const char* name = row == 0 ? "Alder" : "Birch";
    EXPECT_STREQ(text.GetText().GetAnsiText(), name) << row;
    EXPECT_STREQ(label.GetText().GetAnsiText(), name);
    EXPECT_EQ(check.GetChecked(), row == 0);
    EXPECT_EQ(small.GetChecked(), row == 0);
    EXPECT_EQ(large.GetChecked(), row == 1);
  }
  // A move of the source that carries no row leaves the controls alone.
  source.MoveTo(1);
  source.DataAvailable(1, 0, 2, -1, nullptr);
  EXPECT_STREQ(text.GetText().GetAnsiText(), "Alder");
  ASSERT_TRUE(source.DataClose());
  EXPECT_STREQ(text.GetText().GetAnsiText(), "");
  EXPECT_STREQ(label.GetText().GetAnsiText(), "");
  EXPECT_FALSE(check.GetChecked());
  EXPECT_FALSE(small.GetChecked() || large.GetChecked());
}

TEST_F(BindingTest, EditedValuesAreWrittenBackAtARequest) {
  ASSERT_TRUE(source.DataOpen());
  Show(0);
  source.writes.clear();
  // Nothing edited: the text box is not asked; the check box and option buttons have
  // nothing new to write.
  source.DataRequest(0, 0);
  EXPECT_TRUE(source.writes.empty());

  // The user types into the text box, clears the check and chooses the other option.
  SendMessageA(text.GetHandle(), EM_SETSEL, 5, 5);
  SendMessageA(text.GetHandle(), WM_CHAR, '!', 0);
  SendMessageA(check.GetHandle(), BM_CLICK, 0, 0);
  SendMessageA(large.GetHandle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(source.GetRowChanged());
  source.DataRequest(0, 0);
  EXPECT_EQ(Text(source.Cell(0, 1)), "Alder!");
  EXPECT_EQ(Text(source.Cell(0, 2)), "no");
  EXPECT_EQ(Text(source.Cell(0, 3)), "L");
  // The unchecked option wrote nothing: only one write to the column.
  int sizeWrites = 0;
  for (int column : source.writes) sizeWrites += column == 3;
  EXPECT_EQ(sizeWrites, 1);
}

TEST_F(BindingTest, OnlyChangesMadeAfterARowIsShownMarkTheRowChanged) {
  // Opening, showing rows and closing fill the controls, which is no change of the row.
  text.SetText("typed before the open");
  ASSERT_TRUE(source.DataOpen());
  EXPECT_FALSE(source.GetRowChanged());
  for (WULong row : {0UL, 1UL, 0UL}) {
    Show(row);
    EXPECT_FALSE(source.GetRowChanged()) << row;
  }
  ASSERT_TRUE(source.DataClose());
  EXPECT_FALSE(source.GetRowChanged());
  ASSERT_TRUE(source.DataOpen());

  // A change of the user or of the program after the row was shown marks it, and the request
  // writes that one column; showing a row clears the mark.
  HWND edit = text.GetHandle();
  const struct {
    const char* what;
    std::function<void()> change;
    WShort column;
    const char* written;
  } changes[] = {
      {"typing", [&] { SendMessageA(edit, EM_SETSEL, 5, 5), SendMessageA(edit, WM_CHAR, '!', 0); },
       1, "Alder!"},
      {"SetText", [&] { text.SetText("Aspen"); }, 1, "Aspen"},
      {"click on the check box", [&] { SendMessageA(check.GetHandle(), BM_CLICK, 0, 0); }, 2, "no"},
      {"check box SetChecked", [&] { check.SetChecked(false); }, 2, "no"},
      {"click on the other option", [&] { SendMessageA(large.GetHandle(), BM_CLICK, 0, 0); }, 3,
       "L"},
      {"option SetChecked", [&] { large.SetChecked(true, true); }, 3, "L"},
  };
  const std::string shown[] = {"Alder", "yes", "S"};
  for (const auto& c : changes) {
    Show(0);
    EXPECT_FALSE(source.GetRowChanged()) << c.what;
    source.writes.clear();
    source.DataRequest(0, 0);
    EXPECT_TRUE(source.writes.empty()) << c.what;
    c.change();
    EXPECT_TRUE(source.GetRowChanged()) << c.what;
    source.DataRequest(0, 0);
    EXPECT_EQ(source.writes, std::vector<int>{c.column}) << c.what;
    EXPECT_EQ(Text(source.Cell(0, c.column)), c.written) << c.what;
    source.Cell(0, c.column).SetCHAR(WString(shown[c.column - 1].c_str()));
    Show(1);
    EXPECT_FALSE(source.GetRowChanged()) << c.what;
  }
}

// Also for a text too long to pass through the new window's creation, which the re-creation
// sets afterwards (a single-line box notifies a change then).
TEST_F(BindingTest, ReCreationIsNoEdit) {
  const std::string longName(40000, 'e');
  source.AddRow({longName.c_str(), "no", "S", "none.bmp"});
  ASSERT_TRUE(source.DataOpen());
  text.SetTextLimit(50000);  // room to type into the long text
  for (WULong row : {0UL, 2UL}) {
    SCOPED_TRACE(row);
    const std::string name = row == 0 ? "Alder" : longName;
    Show(row);
    source.writes.clear();
    ASSERT_TRUE(text.CloneWindow(text.GetStyle() ^ ES_RIGHT, text.GetExtendedStyle(), nullptr));
    EXPECT_EQ(std::string(text.GetText().GetAnsiText()) == name, true);
    EXPECT_FALSE(source.GetRowChanged());
    source.DataRequest(row, 0);
    EXPECT_TRUE(source.writes.empty());
    // An edit after the re-creation is still written back.
    SendMessageA(text.GetHandle(), EM_SETSEL, 0, 0);
    SendMessageA(text.GetHandle(), WM_CHAR, '?', 0);
    source.DataRequest(row, 0);
    EXPECT_EQ(Text(source.Cell(row, 1)) == "?" + name, true);
  }
}

TEST_F(BindingTest, LabelsAndTextBoxesWriteAtEveryRequestTheyGet) {
  ASSERT_TRUE(source.DataOpen());
  Show(1);
  label.SetText("Cedar");
  WDataRequestEventData request;
  request.dataSource = &source;
  EXPECT_TRUE(label.CallEventHandler(DataRequestEvent, &label, &request));
  EXPECT_EQ(Text(source.Cell(1, 1)), "Cedar");
  EXPECT_TRUE(text.CallEventHandler(DataRequestEvent, &text, &request));
  EXPECT_EQ(Text(source.Cell(1, 1)), "Birch");  // unchanged text is written all the same
}

TEST_F(BindingTest, UnknownColumnsLeaveTheControlUnbound) {
  WTextBox stray;
  ASSERT_TRUE(stray.Create(&form, Rect(10, 200, 100, 24), "kept"));
  ASSERT_TRUE(stray.SetDataSource(&source));
  ASSERT_TRUE(stray.SetDataColumns("nosuchcolumn"));
  source.DataOpen();
  EXPECT_STREQ(stray.GetText().GetAnsiText(), "kept");
  // Without a target the data handlers answer false.
  WTextBox unbound;
  WDataOpenEventData open;
  open.dataSource = &source;
  EXPECT_FALSE(unbound.DataOpenHandler(&unbound, &open));
  EXPECT_EQ(unbound.GetDataSource(), nullptr);
  EXPECT_TRUE(unbound.GetDataColumns().GetNull());
}

TEST_F(BindingTest, APictureBoxLoadsTheBitmapFileNamedByTheColumn) {
  vxtest::TempFolder folder;
  ASSERT_TRUE(WriteBitmapFile(folder.File("alder.bmp"), 24, 16));
  // A bare file name is found along the search path, which starts at the current folder.
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.Path().c_str()));
  ASSERT_TRUE(source.DataOpen());
  EXPECT_EQ(picture.GetPictureKind(), WPKNone);
  Show(0);
  EXPECT_EQ(picture.GetPictureKind(), WPKBitmap);
  WBitmap shown = picture.GetBitmap();
  EXPECT_EQ(shown.GetWidth(), 24u);
  EXPECT_EQ(shown.GetHeight(), 16u);
  // A name of no file leaves the picture as it was.
  Show(1);
  EXPECT_EQ(picture.GetBitmap().GetHandle(), shown.GetHandle());
  source.DataClose();
  EXPECT_EQ(picture.GetPictureKind(), WPKBitmap);  // close leaves the picture
  SetCurrentDirectoryA(previous);
}
