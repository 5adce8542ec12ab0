// The text box: edit operations (undo, the real clipboard, limits, selection, lines,
// scrolling), events, re-creation, DDx, drags and the Windows 95 family's client edge.
#include <gtest/gtest.h>
#include <vexmol/wapplication.hpp>
#include <vexmol/wdrag.hpp>
#include <vexmol/wrichtext.hpp>
#include <vexmol/wtextbox.hpp>

#include <memory>
#include <string>

#include "ctl1test.hpp"

using ctltest::MakeTopLevel;
using ctltest::Recorder;
using ctltest::Rect;

namespace {

// Style of the multi-line boxes. It has no ES_AUTOHSCROLL, so a line wider than the box wraps and
// counts as several lines; a test that needs one long line has to add that style.
const WStyle kMultiLine =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;

// Fixture that supplies just the parent window. The boxes are local to each test, so they are
// destroyed before the parent, and each test can choose its own text and styles.
class TextBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MakeTopLevel(parent, 400, 300)); }
  WWindow parent;
};

// A text box that exposes the modified flag of the data exchange: the base class gets a pointer to
// the member, and DDxOut sets it when the text differs from the variable.
class FlaggedTextBox : public WTextBox {
 public:
  FlaggedTextBox() { _ddxModified = &modified; }
  WBool modified = false;
};

// Reads the clipboard's text through the system, independently of the text box. It returns
// "<closed>" if the clipboard can't be opened and an empty string if it holds no text. The text is
// copied before unlocking and closing, since the memory belongs to the clipboard.
std::string Clipboard() {
  std::string text;
  if (!OpenClipboard(nullptr)) return "<closed>";
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

}  // namespace

TEST_F(TextBoxTest, ClassStylesAndColours) {
  WTextBox box;
  EXPECT_STREQ(box.InitializeClass(), "EDIT");
  // Style and colours are asked before the window exists, so these are the object's own defaults
  // and not something read from the native control.
  EXPECT_EQ(box.GetStyle(), static_cast<WStyle>(0x50800080));
  EXPECT_EQ(box.GetDefaultExtendedStyle(), 0u);  // Windows NT here
  EXPECT_EQ(box.GetBackColor().GetColorValue(), WColorDefault);
  EXPECT_EQ(box.GetForeColor().GetColorValue(), WColorDefault);
  ASSERT_TRUE(box.Create(&parent, Rect(10, 10, 200, 24), "text"));
  char name[16] = {};
  GetClassNameA(box.GetHandle(), name, sizeof(name));
  // The registered spelling comes back, not the "EDIT" used for creation; window class names are
  // compared without regard to case.
  EXPECT_STREQ(name, "Edit");
  EXPECT_STREQ(box.GetText().GetAnsiText(), "text");
  EXPECT_EQ(box.GetTextLength(), 4u);
}

// The clipboard is shared by all programs of the session, so another test that uses it at the same
// moment would change what is read here. The parent is made by hand because this suite doesn't use
// the fixture.
TEST(TextBoxSerial, UndoCutCopyPasteThroughTheRealClipboard) {
  WWindow parent;
  ASSERT_TRUE(MakeTopLevel(parent));
  WTextBox box;
  ASSERT_TRUE(box.Create(&parent, Rect(10, 10, 300, 24), ""));
  // The second argument makes the insertion undoable, which the next two checks depend on.
  EXPECT_TRUE(box.InsertText("hello world", true));
  EXPECT_TRUE(box.GetCanUndo());
  EXPECT_TRUE(box.Undo());
  EXPECT_STREQ(box.GetText().GetAnsiText(), "");
  // An edit control can undo an undo, so the buffer has to be emptied before GetCanUndo can be
  // expected to answer false.
  EXPECT_TRUE(box.ClearUndoBuffer());
  EXPECT_FALSE(box.GetCanUndo());

  box.SetText("hello world");
  WRange word;
  word.start = 0;
  // The end is exclusive: 0 to 5 selects the five letters of "hello" and leaves the space.
  word.end = 5;
  EXPECT_TRUE(box.SetEditSelection(word));
  box.Copy();
  EXPECT_EQ(Clipboard(), "hello");
  box.Cut();
  EXPECT_EQ(Clipboard(), "hello");
  EXPECT_STREQ(box.GetText().GetAnsiText(), " world");
  WRange end;
  // Position 6 is the end of " world". With start equal to end it is a caret, so Paste inserts
  // there and replaces nothing.
  end.start = end.end = 6;
  box.SetEditSelection(end);
  box.Paste();
  EXPECT_STREQ(box.GetText().GetAnsiText(), " worldhello");
  word.start = 0;
  // Selects just the leading space, which Clear then removes.
  word.end = 1;
  box.SetEditSelection(word);
  box.Clear();
  EXPECT_STREQ(box.GetText().GetAnsiText(), "worldhello");
}

TEST_F(TextBoxTest, SettingsAndTheirReadBack) {
  WTextBox box;
  ASSERT_TRUE(box.Create(&parent, Rect(10, 10, 300, 24), "abcdef"));
  // The limit of 4 is below the six characters already there. It restricts typing and doesn't cut
  // existing text.
  EXPECT_TRUE(box.SetTextLimit(4));
  EXPECT_EQ(box.GetTextLimit(), 4u);
  // The caret is put at the end with nothing selected. With a selection the typed character would
  // replace text, and the limit would not be what is tested.
  SendMessageA(box.GetHandle(), EM_SETSEL, 6, 6);
  SendMessageA(box.GetHandle(), WM_CHAR, 'g', 0);  // typing beyond the limit is refused
  EXPECT_STREQ(box.GetText().GetAnsiText(), "abcdef");
  EXPECT_TRUE(box.SetPasswordCharacter('*'));
  EXPECT_EQ(box.GetPasswordCharacter(), '*');
  WRange margins;
  margins.start = 3;
  margins.end = 7;
  EXPECT_TRUE(box.SetMargins(margins));
  EXPECT_EQ(box.GetMargins().start, 3);
  EXPECT_EQ(box.GetMargins().end, 7);
  EXPECT_TRUE(box.SetMargins());
  EXPECT_TRUE(box.SetModified(true));
  EXPECT_TRUE(box.GetModified());
  EXPECT_TRUE(box.SetReadOnly(true));
  EXPECT_TRUE(box.GetReadOnly());
  EXPECT_TRUE(box.SetReadOnly(false));
  EXPECT_FALSE(box.GetReadOnly());
  EXPECT_TRUE(box.SetSoftLineBreaks(true));
  EXPECT_TRUE(box.GetSoftLineBreaks());
  // A single-line box answers its line figures without asking the control.
  EXPECT_EQ(box.GetLineCount(), 1u);
  EXPECT_EQ(box.GetFirstLineIndex(), 0u);
}

TEST_F(TextBoxTest, LinesOfAMultiLineBox) {
  WTextBox box;
  ASSERT_TRUE(
      box.Create(&parent, Rect(10, 10, 300, 200), "one\r\ntwo words\r\n\r\nfour", kMultiLine, 0));
  EXPECT_EQ(box.GetLineCount(), 4u);
  struct Case {
    WULong line;
    const char* text;  // null: the null string
  } cases[] = {{0, "one"}, {1, "two words"}, {2, ""}, {3, "four"}, {5, nullptr}};
  for (const Case& c : cases) {
    WString text = box.GetText(c.line);
    if (!c.text) {
      EXPECT_TRUE(text.GetNull()) << c.line;
      EXPECT_EQ(box.GetTextLength(c.line), 0u);
    } else {
      EXPECT_FALSE(text.GetNull()) << c.line;
      EXPECT_STREQ(text.GetAnsiText(), c.text) << c.line;
      EXPECT_EQ(box.GetTextLength(c.line), std::string(c.text).size()) << c.line;
    }
  }
  EXPECT_EQ(box.LineIndex(0), 0u);
  EXPECT_EQ(box.LineIndex(6), 1u);
  EXPECT_EQ(box.LineIndex(17), 2u);
  EXPECT_EQ(box.LineIndex(18), 3u);
  // An empty multi-line box has one empty line.
  WTextBox empty;
  ASSERT_TRUE(empty.Create(&parent, Rect(10, 10, 300, 60), "", kMultiLine, 0));
  EXPECT_FALSE(empty.GetText(0).GetNull());
  EXPECT_STREQ(empty.GetText(0).GetAnsiText(), "");
}

// The native message that fetches a line takes the buffer size in a 16-bit word, at most 65,535. A
// line of 70,000 characters can't be had whole that way, so GetText has to get it by another
// route.
TEST_F(TextBoxTest, ALineLongerThanTheSixteenBitCountComesWhole) {
  WTextBox box;
  ASSERT_TRUE(box.Create(&parent, Rect(10, 10, 300, 60), "", kMultiLine | ES_AUTOHSCROLL, 0));
  // Zero raises the limit to the control's maximum instead of forbidding text.
  box.SetTextLimit(0);
  std::string line;
  for (int i = 0; line.size() < 70000; ++i) line += static_cast<char>('a' + i % 26);
  line.resize(70000);
  std::string text = "first\r\n" + line + "\r\nlast";
  ASSERT_TRUE(box.SetText(text.c_str()));
  ASSERT_EQ(box.GetTextLength(1), 70000u);
  WString got = box.GetText(1);
  ASSERT_EQ(got.GetAnsiLength(), 70000u);
  // Compared as a truth value so that a failure doesn't print both strings of 70,000 characters.
  EXPECT_TRUE(std::string(got.GetAnsiText()) == line);
  EXPECT_STREQ(box.GetText(2).GetAnsiText(), "last");
}

TEST_F(TextBoxTest, AppendKeepsTheSelectionOrEndsAtTheNewText) {
  WTextBox box;
  ASSERT_TRUE(box.Create(&parent, Rect(10, 10, 300, 60), "abc", kMultiLine, 0));
  WRange selection;
  selection.start = 1;
  selection.end = 2;
  box.SetEditSelection(selection);
  // With false the selection from 1 to 2 has to be put back, although the text goes in at the end.
  EXPECT_TRUE(box.AppendText("def", false));
  EXPECT_STREQ(box.GetText().GetAnsiText(), "abcdef");
  EXPECT_EQ(box.GetEditSelection().start, 1);
  EXPECT_EQ(box.GetEditSelection().end, 2);
  EXPECT_FALSE(box.GetCanUndo());  // appending is not undoable
  EXPECT_TRUE(box.AppendText("ghi", true));
  // Three pieces of three characters end at 9, where the caret now stands.
  EXPECT_EQ(box.GetEditSelection().start, 9);
  EXPECT_EQ(box.GetEditSelection().end, 9);
}

TEST_F(TextBoxTest, ScrollingAndCharacterPositions) {
  WTextBox box;
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(box.Create(&parent, Rect(10, 10, 200, 60), text.c_str(), kMultiLine, 0));
  EXPECT_EQ(box.GetFirstLineIndex(), 0u);
  EXPECT_TRUE(box.Scroll(WTBSLineDown));
  EXPECT_EQ(box.GetFirstLineIndex(), 1u);
  EXPECT_TRUE(box.Scroll(0, 3));
  EXPECT_EQ(box.GetFirstLineIndex(), 4u);
  EXPECT_EQ(box.GetFirstCharacterIndex(),
            static_cast<WULong>(SendMessageA(box.GetHandle(), EM_LINEINDEX, 4, 0)));
  WRange end;
  end.start = end.end = static_cast<WLong>(text.size());
  box.SetEditSelection(end);
  box.ScrollCaret();
  // The text has 40 numbered lines and an empty last one. The box is only 60 high, so bringing the
  // caret at the end into view pushes the first visible line beyond 30.
  EXPECT_GT(box.GetFirstLineIndex(), 30u);

  box.Scroll(0, -100);
  WPoint at;
  EXPECT_TRUE(box.CharacterPosition(at, 9));  // "line 1\r\n": line 1, character 2
  WULong character = 0, line = 0;
  WPoint inside;
  // One pixel inside the character's cell, so that the hit test doesn't land on the border with a
  // neighbour.
  inside.x = at.x + 1;
  inside.y = at.y + 1;
  EXPECT_TRUE(box.CharacterIndex(inside, character, line));
  EXPECT_EQ(character, 9u);
  EXPECT_EQ(line, 1u);
  EXPECT_TRUE(box.CharacterIndex(inside, character));
  EXPECT_EQ(character, 9u);
}

TEST_F(TextBoxTest, ChangeAndUpdateRaiseEventsOnTheBox) {
  WTextBox box;
  ASSERT_TRUE(box.Create(&parent, Rect(10, 10, 300, 24), ""));
  Recorder events;
  events.Listen(box, ChangeEvent, Recorder::Answer(true));
  events.Listen(box, UpdateEvent);
  // A typed character makes the edit control notify its parent twice. The counts show that both
  // notifications come back as events on the box itself, once each.
  SendMessageA(box.GetHandle(), WM_CHAR, 'x', 0);
  EXPECT_EQ(events.Count(ChangeEvent), 1);
  EXPECT_EQ(events.Count(UpdateEvent), 1);
  // 5 is a marker. A command that a handler takes sets the result to 0, while one that isn't taken
  // must leave it untouched.
  WLong result = 5;
  EXPECT_TRUE(box.ProcessCommand(box.GetWindowID(), EN_CHANGE, 0, result));
  EXPECT_EQ(result, 0);
  result = 5;
  EXPECT_FALSE(box.ProcessCommand(box.GetWindowID(), EN_UPDATE, 0, result));  // not taken
  EXPECT_FALSE(box.ProcessCommand(box.GetWindowID(), EN_SETFOCUS, 0, result));
  EXPECT_EQ(result, 5);
}

TEST_F(TextBoxTest, ReCreationKeepsTheEditSettings) {
  WTextBox box;
  // There is no window yet, so there is nothing to re-create and the call fails.
  EXPECT_FALSE(box.CloneWindow(box.GetStyle(), 0, nullptr));
  ASSERT_TRUE(box.Create(&parent, Rect(10, 10, 300, 24), "secret"));
  box.SetReadOnly(true);
  box.SetPasswordCharacter('#');
  box.SetTextLimit(8);
  WRange margins;
  margins.start = 2;
  margins.end = 5;
  box.SetMargins(margins);
  WRange selection;
  selection.start = 1;
  selection.end = 4;
  box.SetEditSelection(selection);
  // The flag is a sharp test of order: setting a control's text clears it, so re-creation has to
  // restore it after the text.
  box.SetModified(true);
  HWND old = box.GetHandle();
  ASSERT_TRUE(box.CloneWindow(box.GetStyle(), box.GetExtendedStyle(), nullptr));
  EXPECT_NE(box.GetHandle(), old);
  EXPECT_STREQ(box.GetText().GetAnsiText(), "secret");
  EXPECT_TRUE(box.GetReadOnly());
  EXPECT_EQ(box.GetPasswordCharacter(), '#');
  EXPECT_EQ(box.GetTextLimit(), 8u);
  EXPECT_EQ(box.GetMargins().start, 2);
  EXPECT_EQ(box.GetMargins().end, 5);
  EXPECT_EQ(box.GetEditSelection().start, 1);
  EXPECT_EQ(box.GetEditSelection().end, 4);
  EXPECT_TRUE(box.GetModified());
}

// Wine keeps the byte size of a window name given at creation in 16 bits: a longer name comes
// cut to the rest modulo 65,536 (1,000,000 characters as 16,960), or the creation is refused
// (40,000 characters). A rich edit control of a million characters takes Wine half a minute.
TEST_F(TextBoxTest, ReCreationKeepsAWholeLongText) {
  struct Case {
    const char* kind;
    bool rich;
    WULong length;
  };
  const Case cases[] = {{"text box", false, 300},     {"rich text box", true, 300},
                        {"text box", false, 40000},   {"rich text box", true, 40000},
                        {"text box", false, 1000000}, {"rich text box", true, 100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " of " + std::to_string(c.length));
    std::unique_ptr<WTextBox> box(c.rich ? new WRichTextBox : new WTextBox);
    ASSERT_TRUE(box->Create(&parent, Rect(10, 10, 300, 200), "", kMultiLine, 0));
    std::string text;
    while (text.size() < c.length) {
      // Each line begins with its own offset in the text, so a missing, repeated or shifted piece
      // can't compare equal. The substr cuts the last line so that the total is exactly the wanted
      // length.
      std::string line = std::to_string(text.size()) + " words on a line of its own\r\n";
      text += line.substr(0, c.length - text.size());
    }
    // Ten more than the length gives each case a limit of its own, so finding it again after
    // re-creation shows that it was carried over.
    ASSERT_TRUE(box->SetTextLimit(c.length + 10));
    ASSERT_TRUE(box->SetText(text.c_str()));
    ASSERT_EQ(box->GetTextLength(), c.length);
    WRange selection;
    // The last five characters are selected. If the new window had received a shortened text, the
    // selection would be clamped and the comparison would fail.
    selection.start = static_cast<WLong>(c.length - 5);
    selection.end = static_cast<WLong>(c.length);
    box->SetEditSelection(selection);
    // The opposite of the short test above: filling the new window with text must not leave it
    // marked as modified.
    box->SetModified(false);
    // The style is changed as well, so the text has to survive a re-creation that really alters
    // the window.
    ASSERT_TRUE(box->CloneWindow(box->GetStyle() | WS_HSCROLL, box->GetExtendedStyle(), nullptr));
    EXPECT_EQ(box->GetTextLength(), c.length);
    EXPECT_TRUE(box->GetText().GetAnsiText() == text);  // not printed: a million characters
    EXPECT_EQ(box->GetTextLimit(), c.length + 10);
    EXPECT_EQ(box->GetEditSelection().start, selection.start);
    EXPECT_EQ(box->GetEditSelection().end, selection.end);
    EXPECT_FALSE(box->GetModified());
  }
}

TEST_F(TextBoxTest, DataExchangeComparesWithRegardToCase) {
  FlaggedTextBox box;
  ASSERT_TRUE(box.Create(&parent, Rect(10, 10, 300, 24), ""));
  WString variable("Mixed Case");
  EXPECT_TRUE(box.DDxOut());  // nothing bound
  EXPECT_TRUE(box.SetDDxDataSource(&variable));
  // DDxIn copies the variable into the box, DDxOut copies the box into the variable. Straight
  // after DDxIn the two agree, so the flag stays false.
  EXPECT_TRUE(box.DDxIn());
  EXPECT_STREQ(box.GetText().GetAnsiText(), "Mixed Case");
  EXPECT_TRUE(box.DDxOut());
  EXPECT_FALSE(box.modified);
  // Only the case differs. A comparison that ignored case would see no change, leaving the flag
  // false and the variable with its old spelling.
  box.SetText("mixed case");
  EXPECT_TRUE(box.DDxOut());
  EXPECT_TRUE(box.modified);
  EXPECT_STREQ(variable.GetAnsiText(), "mixed case");
}

TEST_F(TextBoxTest, LeftButtonDragsAreRefused) {
  WTextBox box;
  ASSERT_TRUE(box.Create(&parent, Rect(10, 10, 300, 24), "drag me"));
  box.SetDragSourceTag("text");
  // The last case adds a shift key to the left button: the button's bit decides, not the whole key
  // state.
  struct Case {
    WULong keys;
    bool refused;
  } cases[] = {{MK_LBUTTON, true}, {MK_RBUTTON, false}, {MK_LBUTTON | MK_SHIFT, true}};
  for (const Case& c : cases) {
    WDragEventData record;
    WDragInfo info;
    info.currentKeyState = c.keys;
    record.dragInfo = &info;
    record.result = 0;
    EXPECT_EQ(box.DragStartHandler(&box, &record), c.refused) << c.keys;
    EXPECT_EQ(record.result, c.refused ? 0x00040101 : 0) << c.keys;
    // info is declared after record and so is destroyed before it. Clearing the pointer keeps the
    // record from referring to a dead object while it is destroyed itself.
    record.dragInfo = nullptr;
  }
  // No drag info is put into this record. Both handlers must decline it and leave the drag to
  // others.
  WDragEventData bare;
  EXPECT_FALSE(box.DragStartHandler(&box, &bare));
  EXPECT_FALSE(box.DragDropHandler(&box, &bare));
}

// Body of a child process. Each failing step returns its own number, so the exit code tells which
// one failed; 0 means success. The last check reads the style from the real window, since the
// default alone doesn't prove that it was used for creation.
VXTEST_CHILD(TextBoxClientEdgeOn95) {
  if (WApplication::OSType() != WOSWindows95) return 1;
  WWindow parent;
  if (!MakeTopLevel(parent)) return 2;
  WTextBox box;
  if (box.GetDefaultExtendedStyle() != WS_EX_CLIENTEDGE) return 3;
  if (!box.Create(&parent, Rect(0, 0, 100, 24), "x")) return 4;
  if (!(GetWindowLongA(box.GetHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) return 5;
  return 0;
}

// The system version is a matter of the whole process, so the check runs in a child started as
// "win98". This process reports Windows NT, where the default extended style is 0.
TEST(TextBox95, TheWindows95FamilyGetsASunkenClientEdge) {
  EXPECT_EQ(ctl1test::RunChildAs("TextBoxClientEdgeOn95", "win98"), 0u);
}
