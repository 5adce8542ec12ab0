// The rich-text box: character and paragraph formats read back, search, the selected text,
// character positions and re-creation with the formats.
#include <gtest/gtest.h>
#include <vexmol/wrichtext.hpp>

#include <richedit.h>

#include <string>

#include "ctl1test.hpp"

using ctltest::MakeTopLevel;
using ctltest::Rect;

namespace {

// Each test gets a new parent window and a rich-text box holding "hello world, World", whose
// offsets the tests rely on: the first "world" starts at 6, "World" at 13, and the text ends at
// 18. Tests select a range, apply or read a format through that selection, and compare the result
// with what was set.
class RichTextTest : public ::testing::Test {
 protected:
  // The box needs an existing parent, so the order is fixed. A failed ASSERT here also keeps the
  // test body from running on a missing window.
  void SetUp() override {
    ASSERT_TRUE(MakeTopLevel(parent, 420, 300));
    ASSERT_TRUE(box.Create(&parent, Rect(10, 10, 380, 200), "hello world, World"));
  }
  // The end is exclusive: 0 to 5 covers "hello". Equal values give an empty selection, and 0 with
  // -1 takes the whole text. WCFTSelection calls act on whatever was selected last.
  void Select(WLong start, WLong end) {
    WRange r;
    r.start = start;
    r.end = end;
    box.SetEditSelection(r);
  }
  // Declared before the box, so it is destroyed after its child.
  WWindow parent;
  WRichTextBox box;
};

}  // namespace

TEST_F(RichTextTest, TheRichEditClassOfTheLoadedLibrary) {
  EXPECT_NE(GetModuleHandleA("RICHED32.DLL"), nullptr);
  char name[32] = {};
  GetClassNameA(box.GetHandle(), name, sizeof(name));
  EXPECT_STRCASEEQ(name, "RICHEDIT");
  // The mask drops the general window style bits in the high word and leaves the control's own.
  EXPECT_EQ(box.GetStyle() & 0xFFFF, 0x3044u);
  EXPECT_STREQ(box.InitializeClass(), "RICHEDIT");
  WRichTextBox second;
  ASSERT_TRUE(second.Create(&parent, Rect(10, 220, 100, 40), "two"));
  EXPECT_STREQ(second.GetText().GetAnsiText(), "two");
}

TEST_F(RichTextTest, CharacterFormatsAreReadBackAsSet) {
  WCharacterFormat format = box.GetCharacterFormat(WCFTDefault);
  // The control starts in a bold system font here: the whole text is made plain first.
  format.bold = false;
  Select(0, -1);
  ASSERT_TRUE(box.SetCharacterFormat(format, WCFTSelection));
  // An automatic colour would override the explicit red set below.
  format.autoColor = false;
  format.bold = true;
  format.italic = true;
  format.underline = true;
  format.strikeOut = false;
  // Heights are in twentieths of a point, so 360 is 18 points.
  format.height = 360;
  format.faceName = "Courier New";
  format.color.SetRGB(RGB(220, 0, 0));
  Select(0, 5);
  ASSERT_TRUE(box.SetCharacterFormat(format, WCFTSelection));
  WCharacterFormat back = box.GetCharacterFormat(WCFTSelection);
  EXPECT_TRUE(back.bold);
  EXPECT_TRUE(back.italic);
  EXPECT_TRUE(back.underline);
  EXPECT_FALSE(back.strikeOut);
  EXPECT_FALSE(back.autoColor);
  EXPECT_EQ(back.height, 360);
  EXPECT_STREQ(back.faceName.GetAnsiText(), "Courier New");
  EXPECT_EQ(back.color.GetRGB(), RGB(220, 0, 0));
  // The rest of the text keeps its own format.
  Select(7, 11);

  // Characters 7 to 10 lie outside the formatted "hello", so they must still have the plain format
  // given to the whole text.
  EXPECT_FALSE(box.GetCharacterFormat(WCFTSelection).bold);

  // The red text shows on the screen.
  ShowWindow(parent.GetHandle(), SW_SHOWNOACTIVATE);
  Select(12, 12);
  ctl1test::Repaint(box.GetHandle());
  ctl1test::Pixels pixels(box.GetHandle());
  EXPECT_GT(pixels.Count(RGB(220, 0, 0)), 10);
}

TEST_F(RichTextTest, LongFaceNamesAreCutAndFontsConvert) {
  WCharacterFormat format = box.GetCharacterFormat(WCFTDefault);
  // Forty characters exceed the 32-byte face name field, which leaves 31 and the terminator.
  format.faceName = std::string(40, 'F').c_str();
  Select(0, 5);
  box.SetCharacterFormat(format, WCFTSelection);
  WString face = box.GetCharacterFormat(WCFTSelection).faceName;
  EXPECT_EQ(face.GetAnsiLength(), 31u);

  WFont font(WString("Arial"), 12);
  font.SetBold(true);
  WCharacterFormat fromFont(font, true, false, 40);
  // 12 points times 20 gives 240; GetFont below converts back to 12.
  EXPECT_EQ(fromFont.height, 240);
  EXPECT_TRUE(fromFont.bold);
  EXPECT_TRUE(fromFont.autoColor);
  EXPECT_EQ(fromFont.offset, 40);
  WCharacterFormat copy(fromFont);
  EXPECT_EQ(copy.GetFont().GetPointSize(), 12);
  EXPECT_TRUE(copy.GetFont().GetBold());
  EXPECT_STREQ(copy.GetFont().GetFaceName().GetAnsiText(), "Arial");
}

TEST_F(RichTextTest, ParagraphFormatsAndTheirTabStops) {
  WParagraphFormat format;
  format.alignment = 1;
  format.startIndent = 1.0f;
  format.rightIndent = 0.5f;
  format.offset = 0.25f;
  // The control holds at most 32 tab stops, so of 100 to 4000 the last one kept is index 31, at
  // 100 * 32 = 3200.
  format.tabStops.SetCount(40);
  for (int i = 0; i < 40; ++i) format.tabStops[i] = 100 * (i + 1);
  ASSERT_TRUE(box.SetParagraphFormat(format));
  WParagraphFormat back = box.GetParagraphFormat();
  EXPECT_EQ(back.alignment, 1);
  EXPECT_FLOAT_EQ(back.startIndent, 1.0f);
  EXPECT_FLOAT_EQ(back.rightIndent, 0.5f);
  EXPECT_FLOAT_EQ(back.offset, 0.25f);
  ASSERT_EQ(back.tabStops.GetCount(), 32);
  EXPECT_EQ(back.tabStops[31], 3200);
  // Setting what was read leaves it as it was.
  ASSERT_TRUE(box.SetParagraphFormat(back));
  WParagraphFormat again = box.GetParagraphFormat();
  EXPECT_FLOAT_EQ(again.startIndent, back.startIndent);
  EXPECT_EQ(again.tabStops.GetCount(), 32);
  struct Case {
    int alignment;
    int readBack;
  } cases[] = {{0, 0}, {2, 2}, {1, 1}};
  // Alignment is 1 on entry and goes to 0, 2 and 1, so each pass has to change the stored value.
  for (const Case& c : cases) {
    format.alignment = c.alignment;
    box.SetParagraphFormat(format);
    EXPECT_EQ(box.GetParagraphFormat().alignment, c.readBack);
  }
}

TEST_F(RichTextTest, FindAndTheSelectedText) {
  // The expected value is the match's start, or -1. "wor" fails as a whole word because it only
  // occurs inside longer ones. Starting at 7 skips the match at 6 and finds 13. An end of 11 just
  // fits the word at 6 to 10, while 10 cuts off its last letter.
  struct Case {
    const char* text;
    bool matchCase, wholeWord;
    WLong start, end, found;
  } cases[] = {{"world", false, false, 0, -1, 6},   {"World", true, false, 0, -1, 13},
               {"wor", false, true, 0, -1, -1},     {"wor", false, false, 0, -1, 6},
               {"absent", false, false, 0, -1, -1}, {"world", false, false, 7, -1, 13},
               {"World", false, false, 0, 11, 6},   {"World", false, false, 0, 10, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(box.FindTextA(c.text, c.matchCase, c.wholeWord, c.start, c.end), c.found)
        << c.text << " " << c.start;
  Select(0, 5);
  EXPECT_STREQ(box.GetSelectedText().GetAnsiText(), "hello");
  Select(3, 3);
  EXPECT_STREQ(box.GetSelectedText().GetAnsiText(), "");
}

TEST_F(RichTextTest, CharacterPositionsUsePointRecords) {
  box.SetText("first line\r\nsecond line\r\nthird");
  WPoint at;
  ASSERT_TRUE(box.CharacterPosition(at, 3));
  WPoint later;
  ASSERT_TRUE(box.CharacterPosition(later, 8));
  EXPECT_GT(later.x, at.x);
  // The preset 99 matches neither expected result, so both outputs must really be written.
  WULong character = 99, line = 99;
  WPoint inside;
  // The small shift moves the point off the character's corner and inside its cell.
  inside.x = later.x + 1;
  inside.y = later.y + 2;
  ASSERT_TRUE(box.CharacterIndex(inside, character, line));
  EXPECT_EQ(character, 8u);
  EXPECT_EQ(line, 0u);
  // A point on the third line.
  LRESULT third = SendMessageA(box.GetHandle(), EM_LINEINDEX, 2, 0);
  WPoint start;
  // The line's start comes from the control, because it depends on whether a line break counts as
  // one character or two: 23 or 25 here.
  ASSERT_TRUE(box.CharacterPosition(start, static_cast<WULong>(third) + 2));
  start.x += 1;
  start.y += 2;
  ASSERT_TRUE(box.CharacterIndex(start, character, line));
  EXPECT_EQ(line, 2u);
  EXPECT_EQ(character, static_cast<WULong>(third) + 2);
}

TEST_F(RichTextTest, ReCreationKeepsTheSelectionsFormatAndTheParagraph) {
  box.SetText("plain italic");
  // Covers "italic", from 6 up to the text's end at 12.
  Select(6, 12);
  WCharacterFormat italic = box.GetCharacterFormat(WCFTSelection);
  italic.italic = true;
  ASSERT_TRUE(box.SetCharacterFormat(italic, WCFTSelection));
  WParagraphFormat paragraph;
  paragraph.alignment = 2;
  box.SetParagraphFormat(paragraph);
  // The event mask is state of the window, not part of its style, so passing the style to
  // CloneWindow does not carry it over.
  SendMessageA(box.GetHandle(), EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);
  HWND old = box.GetHandle();
  ASSERT_TRUE(box.CloneWindow(box.GetStyle(), box.GetExtendedStyle(), nullptr));
  EXPECT_NE(box.GetHandle(), old);
  EXPECT_STREQ(box.GetText().GetAnsiText(), "plain italic");
  EXPECT_EQ(box.GetEditSelection().start, 6);
  EXPECT_EQ(box.GetEditSelection().end, 12);
  // This reads through the restored selection, so it depends on the range 6 to 12 checked above.
  EXPECT_TRUE(box.GetCharacterFormat(WCFTSelection).italic);
  EXPECT_EQ(box.GetParagraphFormat().alignment, 2);
  EXPECT_EQ(SendMessageA(box.GetHandle(), EM_GETEVENTMASK, 0, 0), ENM_CHANGE | ENM_SELCHANGE);
  // A box that was never created has no window to re-create, and the call must answer false.
  WRichTextBox windowless;
  EXPECT_FALSE(windowless.CloneWindow(windowless.GetStyle(), 0, nullptr));
}
