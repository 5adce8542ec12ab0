// Message boxes shown by the library and answered from a second thread.
#include <gtest/gtest.h>

#include <string>
#include <vexmol/wmsgbox.hpp>
#include <vexmol/wwindow.hpp>

#include "test_msgbox_support.hpp"
#include "test_window_support.hpp"

using msgboxtest::Answerer;
using msgboxtest::Press;
using wintest::Rect;

namespace {

// A visible top-level library window.
bool MakeShown(WWindow& window, const char* text, int x = 60) {
  return window.Create(nullptr, Rect(x, 60, 240, 160), text, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
}

}  // namespace

// DoMessage blocks this thread until the box ends, so the answerer has to be running before the
// call. Join comes after it, when the second thread has noted what the box showed.
TEST(MessageBoxes, AnswersTheButtonPressedForEachButtonSet) {
  vxtest::ExpectDialogs expect;
  struct Case {
    WMessageBoxButton buttons;
    // Must be one of the buttons present, because Press looks the button up in the box by this id.
    int press;
    // Ids in the order in which the answerer walks the box's child windows. The vectors are
    // compared element by element, so the order counts as well as the set.
    std::vector<int> present;
  } cases[] = {
      {WMBBOk, IDOK, {IDOK}},
      {WMBBOkCancel, IDCANCEL, {IDOK, IDCANCEL}},
      {WMBBAbortRetryIgnore, IDRETRY, {IDABORT, IDRETRY, IDIGNORE}},
      {WMBBYesNoCancel, IDNO, {IDYES, IDNO, IDCANCEL}},
      {WMBBYesNo, IDYES, {IDYES, IDNO}},
      {WMBBRetryCancel, IDCANCEL, {IDRETRY, IDCANCEL}},
  };
  for (const Case& c : cases) {
    Answerer answerer(Press(c.press));
    WMessageBoxReturn answer =
        WMessageBox::DoMessage(nullptr, WMBLWarning, c.buttons, "the text", "the caption",
                               WMBDFirst, WMBAApplicationModal);
    const msgboxtest::SeenBox& seen = answerer.Join();
    // Without a box the other fields keep their defaults, and comparing them would only hide the
    // real failure.
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(answer, c.press);
    EXPECT_EQ(seen.caption, "the caption");
    EXPECT_EQ(seen.text, "the text");
    EXPECT_EQ(seen.buttons, c.present);
    EXPECT_TRUE(seen.hasIcon);
  }
}

TEST(MessageBoxes, StylePartsCombineIntoTheStyle) {
  vxtest::ExpectDialogs expect;
  // Second default button, no icon.
  Answerer answerer(Press(IDNO));
  // With Yes and No shown, the second button is No, so IDNO must be the one drawn as default.
  WMessageBoxReturn answer = WMessageBox::Message(nullptr, WMBLNone, WMBBYesNo, "caption", "text",
                                                  WMBDSecond, WMBAApplicationModal);
  const msgboxtest::SeenBox& seen = answerer.Join();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(answer, WMBRNo);
  EXPECT_EQ(seen.defaultButton, IDNO);
  EXPECT_FALSE(seen.hasIcon);
}

// Message and DoMessage take the two strings in opposite order. Both are plain strings, so a swap
// would still compile; the texts name their own position to make it visible.
TEST(MessageBoxes, MessageTakesTheCaptionBeforeTheText) {
  vxtest::ExpectDialogs expect;
  {
    Answerer answerer(Press(IDOK));
    EXPECT_EQ(WMessageBox::Message(nullptr, MB_OK, "Third is caption", "Fourth is text"), WMBROk);
    EXPECT_EQ(answerer.Join().caption, "Third is caption");
    // A second Join does not wait: the thread handle was cleared by the first, and the same record
    // is returned.
    EXPECT_EQ(answerer.Join().text, "Fourth is text");
  }
  {
    Answerer answerer(Press(IDOK));
    EXPECT_EQ(WMessageBox::DoMessage(nullptr, MB_OK, "Third is text", "Fourth is caption"), WMBROk);
    EXPECT_EQ(answerer.Join().caption, "Fourth is caption");
    EXPECT_EQ(answerer.Join().text, "Third is text");
  }
}

TEST(MessageBoxes, CloseButtonAnswersWhatTheSystemReportsAndOtherAnswersBecomeTen) {
  vxtest::ExpectDialogs expect;
  // Windows reports IDOK for an OK-only box closed with its close button; Wine reports
  // IDCANCEL. The library passes on the system's answer, so compare with a bare box.
  int system = 0;
  {
    // Each block has its own answerer, which is joined at the closing brace before the next one
    // starts. Two running at once could both answer the same box.
    Answerer answerer(msgboxtest::CloseButton);
    system = MessageBoxA(nullptr, "bare", "box", MB_OK);
    EXPECT_TRUE(answerer.Join().found);
  }
  EXPECT_TRUE(system == IDOK || system == IDCANCEL) << system;
  {
    Answerer answerer(msgboxtest::CloseButton);
    EXPECT_EQ(WMessageBox::DoMessage(nullptr, MB_OK, "close me", "box"), system);
    EXPECT_TRUE(answerer.Join().found);
  }
  {
    // A box ended with a code the system never uses for a button.
    Answerer answerer([](HWND box) { EndDialog(box, 42); });
    // 42 is not the id of a message-box button, so the library answers WMBROther instead of
    // passing the number on.
    EXPECT_EQ(WMessageBox::DoMessage(nullptr, MB_OKCANCEL, "odd end", "box"), WMBROther);
    EXPECT_TRUE(answerer.Join().found);
  }
}

TEST(MessageBoxes, OwnerIsUsedOnlyWhenVisibleAndEnabled) {
  vxtest::ExpectDialogs expect;
  WWindow owner;
  ASSERT_TRUE(MakeShown(owner, "owner"));
  struct Case {
    const char* name;
    // Puts the owner into the state under test; it runs after the window has been shown and
    // enabled again.
    std::function<void(HWND)> prepare;
    bool owned;
  } cases[] = {
      {"visible and enabled", [](HWND) {}, true},
      {"hidden", [](HWND w) { ShowWindow(w, SW_HIDE); }, false},
      {"disabled", [](HWND w) { EnableWindow(w, FALSE); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the case before did, so that a hidden window does not stay hidden for the
    // disabled case. SW_SHOWNA shows the window without activating it.
    ShowWindow(owner.GetHandle(), SW_SHOWNA);
    EnableWindow(owner.GetHandle(), TRUE);
    c.prepare(owner.GetHandle());
    Answerer answerer(Press(IDOK));
    EXPECT_EQ(WMessageBox::DoMessage(&owner, MB_OK, "text", "owned?"), WMBROk);
    const msgboxtest::SeenBox& seen = answerer.Join();
    ASSERT_TRUE(seen.found);
    // An unsuitable owner does not keep the box from coming up; the box just has no owner.
    EXPECT_EQ(seen.owner, c.owned ? owner.GetHandle() : nullptr);
  }
  // A window object without a system window is no owner either.
  WWindow unbound;
  Answerer answerer(Press(IDOK));
  EXPECT_EQ(WMessageBox::DoMessage(&unbound, MB_OK, "text", "unbound"), WMBROk);
  EXPECT_EQ(answerer.Join().owner, nullptr);
}

TEST(MessageBoxes, MessagefFormatsTextsLongerThanTheFormat) {
  vxtest::ExpectDialogs expect;
  // The text has 6003 characters with the END mark. Formatted it is 6008 long, from a format of
  // only 7, so a buffer sized by the format could not hold it, and a cut would lose the mark or
  // the 42.
  std::string longText(6000, 'x');
  longText += "END";
  Answerer answerer(Press(IDOK));
  EXPECT_EQ(WMessageBox::Messagef(nullptr, MB_OK, "long", "<%s> %d", longText.c_str(), 42), WMBROk);
  EXPECT_EQ(answerer.Join().text, "<" + longText + "> 42");
}

TEST(MessageBoxes, MessagefOfAShortOrEmptyFormat) {
  vxtest::ExpectDialogs expect;
  struct Case {
    const char* format;
    // Passed in each case, even where the format does not use it; surplus variadic arguments are
    // ignored.
    int value;
    const char* expected;
  } cases[] = {{"", 1, ""}, {"%d", 123456, "123456"}, {"x", 0, "x"}, {"%d%%", 7, "7%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Answerer answerer(Press(IDOK));
    EXPECT_EQ(WMessageBox::Messagef(nullptr, MB_OK, "short", c.format, c.value), WMBROk);
    EXPECT_EQ(answerer.Join().text, c.expected);
  }
}

TEST(MessageBoxes, MessagefStopsOnAPersistentFormatterError) {
  vxtest::ExpectDialogs expect;
  // The run-time cannot convert this wide text to the ANSI code page and fails at every
  // buffer size; the box still comes up once, with what was formatted before the failure.
  Answerer answerer(Press(IDOK));
  EXPECT_EQ(WMessageBox::Messagef(nullptr, MB_OK, "error", "before %ls after", L"\x4e2d\x6587"),
            WMBROk);
  const msgboxtest::SeenBox& seen = answerer.Join();
  ASSERT_TRUE(seen.found);
  // Only the seven characters ahead of the failing conversion are fixed. What the run-time leaves
  // after them is not compared, except that the rest of the format must be missing.
  EXPECT_EQ(seen.text.compare(0, 7, "before "), 0) << seen.text;
  EXPECT_EQ(seen.text.find("after"), std::string::npos);
}

TEST(MessageBoxes, MessagefWithLevelAndButtonsIsTaskModal) {
  vxtest::ExpectDialogs expect;
  WWindow other;
  ASSERT_TRUE(MakeShown(other, "other window of the thread"));
  {
    // The second argument is the window whose enabled state the answerer notes while the box is
    // still up, before it presses the button.
    Answerer answerer(Press(IDYES), other.GetHandle());
    EXPECT_EQ(WMessageBox::Messagef(nullptr, WMBLQuestion, WMBBYesNo, "task", "n=%d", 5), WMBRYes);
    const msgboxtest::SeenBox& seen = answerer.Join();
    EXPECT_EQ(seen.text, "n=5");
    EXPECT_EQ(seen.defaultButton, IDYES);
    // Task-modal without owner: the thread's other top-level windows are disabled meanwhile.
    EXPECT_FALSE(seen.watchedEnabled);
  }
  // The disabling lasts only as long as the box.
  EXPECT_TRUE(IsWindowEnabled(other.GetHandle()));
  {
    // The counterpart: MB_OK alone is application modal, and without an owner it leaves the
    // thread's other windows enabled.
    Answerer answerer(Press(IDOK), other.GetHandle());
    EXPECT_EQ(WMessageBox::Messagef(nullptr, MB_OK, "application modal", "n=%d", 6), WMBROk);
    EXPECT_TRUE(answerer.Join().watchedEnabled);
  }
}

TEST(MessageBoxes, InfoShowsAnInformationBox) {
  vxtest::ExpectDialogs expect;
  Answerer answerer(Press(IDOK));
  WMessageBox::Info(nullptr, "info caption", "%s has %d items", "list", 3);
  const msgboxtest::SeenBox& seen = answerer.Join();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.caption, "info caption");
  EXPECT_EQ(seen.text, "list has 3 items");
  EXPECT_EQ(seen.buttons, std::vector<int>{IDOK});
  EXPECT_TRUE(seen.hasIcon);
}
