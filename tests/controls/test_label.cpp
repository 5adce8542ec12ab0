// Labels: the text and automatic sizing to it.
#include <gtest/gtest.h>
#include <vexmol/wfont.hpp>
#include <vexmol/wlabel.hpp>

#include "ctltest.hpp"

using ctltest::InParent;
using ctltest::MakeTopLevel;
using ctltest::Rect;
using ctltest::TextExtent;
using ctltest::WindowText;

// Checks that a label takes the size of its text while automatic sizing is on and keeps its own
// size while it is off. The fixture gives each test a fresh top-level parent whose font is set
// before any label is created. The tests then compare the label's rectangle within that parent
// with a text extent measured on the label's own window. The last test uses no parent, since it
// asks what a label answers before it has a window.
class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeTopLevel(parent));
    parent.SetFont(font, false);
  }
  WWindow parent;
  WFont font{WString("Arial"), 12};
};

TEST_F(LabelTest, SingleLineLabelBecomesAsLargeAsItsText) {
  WLabel label;
  ASSERT_TRUE(label.Create(&parent, Rect(10, 20, 30, 8), "x"));
  HWND handle = label.GetHandle();
  // The type of a static control is a number in the low style bits, not a set of flags, so it is
  // masked out and compared whole.
  EXPECT_EQ(GetWindowLongA(handle, GWL_STYLE) & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
  EXPECT_TRUE(label.SetAutoSize(true));
  SIZE small = TextExtent(handle, "x");
  RECT r = InParent(handle);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, small.cx);
  EXPECT_EQ(r.bottom - r.top, small.cy);

  const char* longer = "A considerably longer text";
  EXPECT_TRUE(label.SetText(longer));
  EXPECT_EQ(WindowText(handle), longer);
  SIZE big = TextExtent(handle, longer);
  r = InParent(handle);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, big.cx);
  EXPECT_EQ(r.bottom - r.top, big.cy);
  // Without this, the checks above would also pass if both texts measured the same.
  EXPECT_GT(big.cx, small.cx);
}

TEST_F(LabelTest, WithoutAutoSizeTheTextLeavesTheSizeAlone) {
  WLabel label;
  ASSERT_TRUE(label.Create(&parent, Rect(10, 20, 30, 8), "x"));
  EXPECT_TRUE(label.SetText("A considerably longer text"));
  RECT r = InParent(label.GetHandle());
  EXPECT_EQ(r.right - r.left, 30);
  EXPECT_EQ(r.bottom - r.top, 8);
  // Switching it off never measures.
  EXPECT_TRUE(label.SetAutoSize(false));
  r = InParent(label.GetHandle());
  EXPECT_EQ(r.right - r.left, 30);
}

TEST_F(LabelTest, SwitchingAutoSizeOnAgainDoesNotMeasureAgain) {
  WLabel label;
  ASSERT_TRUE(label.Create(&parent, Rect(10, 20, 30, 8), "short"));
  ASSERT_TRUE(label.SetAutoSize(true));
  // A size that does not fit "short", so a second measurement would show as a change.
  MoveWindow(label.GetHandle(), 10, 20, 200, 50, TRUE);
  EXPECT_TRUE(label.SetAutoSize(true));
  RECT r = InParent(label.GetHandle());
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 50);
}

TEST_F(LabelTest, WrappedCentredLabelKeepsItsCornerAndGrowsInHeight) {
  WLabel label;
  ASSERT_TRUE(
      label.Create(&parent, Rect(15, 25, 80, 10), "one", WS_CHILD | WS_VISIBLE | SS_CENTER, 0));
  HWND handle = label.GetHandle();
  const char* text = "one two three four five six seven";
  SIZE line = TextExtent(handle, text);
  ASSERT_GT(line.cx, 80);  // needs more than one line at this width
  EXPECT_TRUE(label.SetAutoSize(true));
  EXPECT_TRUE(label.SetText(text));
  RECT r = InParent(handle);
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.top, 25);
  // Wrapping may leave the lines narrower than the label, so the width has an upper bound instead
  // of an exact value.
  EXPECT_LE(r.right - r.left, 80);
  EXPECT_GE(r.bottom - r.top, 2 * line.cy);
}

TEST(Label, ClassAndStyleBeforeTheWindowExists) {
  WLabel label;
  EXPECT_STREQ(label.InitializeClass(), "STATIC");
  EXPECT_EQ(label.GetStyle(), static_cast<WStyle>(0x5000010C));
  EXPECT_TRUE(label.IsDerivedFrom(WGetClassID("WStatic")));
}
