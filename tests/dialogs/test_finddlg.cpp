// The modeless find and replace dialogs, run in the test's own message loop: the buttons are
// pressed as a person would and every request arrives as FindReplaceEvent on the object.
#include <gtest/gtest.h>
#include <vexmol/wdialog.hpp>
#include <vexmol/wfinddlg.hpp>

#include <string>
#include <vector>

#include "dlgtest.hpp"

using dlgtest::Driver;

namespace {

// Checks the find and replace dialogs at three points: the FINDREPLACEA record the object packs,
// the requests it raises, and the window property it leaves on the owner. The first test needs no
// window and looks only at buffers. The others open a dialog with a Driver attached beforehand,
// which supplies the window handle and counts creations and destructions, while Requests collects
// the events. Clicks are sent synchronously, so requests can be checked at once, but the end of a
// window is awaited by pumping messages.
const int kFindBox = 0x480, kReplaceBox = 0x481, kWholeWord = 0x410, kMatchCase = 0x411;
const int kUp = 0x420, kDown = 0x421, kReplace = 0x400, kReplaceAll = 0x401;

// The expected values below are brace lists in this member order: six flags, then the two texts.
// Reordering the flags would still compile and silently change what each list means.
struct Request {
  bool findNext, down, matchCase, wholeWord, replaceAll, replace;
  std::string find, with;
  bool operator==(const Request& o) const {
    return findNext == o.findNext && down == o.down && matchCase == o.matchCase &&
           wholeWord == o.wholeWord && replaceAll == o.replaceAll && replace == o.replace &&
           find == o.find && with == o.with;
  }
};

std::ostream& operator<<(std::ostream& out, const Request& r) {
  return out << "{next " << r.findNext << " down " << r.down << " case " << r.matchCase << " word "
             << r.wholeWord << " all " << r.replaceAll << " replace " << r.replace << " '" << r.find
             << "' '" << r.with << "'}";
}

// Registers itself as the handler on construction and keeps a reference to the dialog, so the
// dialog has to be declared before it.
class Requests : public WObject {
 public:
  explicit Requests(WFindReplaceDialog& dialog) : _dialog(dialog) {
    dialog.SetEventHandler(FindReplaceEvent, this, W_EVENT_HANDLER(&Requests::On));
  }
  WBool On(WObject*, WEventData* data) {
    auto* r = static_cast<WFindReplaceEventData*>(data);
    // The texts are read from the dialog during the event and copied, so a later edit of the boxes
    // cannot change a request already recorded.
    WString find = _dialog.GetFindText(), with = _dialog.GetReplaceText();
    // A null text is stored as an empty string, because a std::string must not be built from a
    // null pointer.
    seen.push_back({r->findNext != 0, r->down != 0, r->matchCase != 0, r->wholeWord != 0,
                    r->replaceAll != 0, r->replace != 0, find.GetNull() ? "" : find.GetAnsiText(),
                    with.GetNull() ? "" : with.GetAnsiText()});
    return true;
  }
  std::vector<Request> seen;

 private:
  WFindReplaceDialog& _dialog;
};

// Builds the name from the address of the packed record: a record at 0x0012ab40 gives
// "HWNDFOR0012ab40". The tests take the name before prompting, so they rely on the prompt using
// that same record.
std::string PropertyName(WFindReplaceDialog& dialog) {
  char name[24];
  snprintf(name, sizeof(name), "HWNDFOR%08x",
           static_cast<unsigned>(reinterpret_cast<UINT_PTR>(dialog.PackFR())));
  return name;
}

// SendMessageA returns only after the dialog has handled the command. It merely reports a click
// and does not toggle a check box, so the tests set those with CheckDlgButton.
void Click(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace

TEST(FindReplaceDialog, BufferSizesAndTooLongTexts) {
  WFindReplaceDialog dialog;
  EXPECT_EQ(dialog.GetBufferSize(), 100);
  // A size below the current 100 is refused and leaves the buffer as it was.
  EXPECT_FALSE(dialog.SetBufferSize(50));
  EXPECT_EQ(dialog.GetBufferSize(), 100);
  EXPECT_TRUE(dialog.GetFindText().GetNull());
  auto* record = static_cast<FINDREPLACEA*>(dialog.PackFR());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->wFindWhatLen, 100);
  EXPECT_EQ(record->Flags & (FR_ENABLEHOOK | FR_DIALOGTERM), static_cast<DWORD>(FR_ENABLEHOOK));

  std::string longer(150, 'x');
  EXPECT_TRUE(dialog.SetFindText(WString(longer.c_str())));
  // 150 characters plus the terminating zero.
  EXPECT_EQ(static_cast<FINDREPLACEA*>(dialog.PackFR())->wFindWhatLen, 151);
  EXPECT_EQ(std::string(dialog.GetFindText().GetAnsiText()), longer);
  EXPECT_TRUE(dialog.SetFindText(WString("short")));  // buffers never shrink
  EXPECT_EQ(static_cast<FINDREPLACEA*>(dialog.PackFR())->wFindWhatLen, 151);

  // The record holds the buffer length in 16 bits: a text that needs 65,536 bytes or more is
  // refused and the old text stays.
  std::string fits(65534, 'a'), huge(65535, 'b');
  // 65,534 characters and the terminator make 65,535, the largest length a WORD can hold; huge
  // needs one byte more.
  EXPECT_TRUE(dialog.SetReplaceText(WString(fits.c_str())));
  EXPECT_EQ(static_cast<FINDREPLACEA*>(dialog.PackFR())->wReplaceWithLen, 65535);
  EXPECT_FALSE(dialog.SetReplaceText(WString(huge.c_str())));
  // Needs 200,001 bytes, which cut to 16 bits would look like a plausible 3,393, so the length has
  // to be checked before it is narrowed.
  EXPECT_FALSE(dialog.SetFindText(WString(std::string(200000, 'c').c_str())));
  EXPECT_STREQ(dialog.GetFindText().GetAnsiText(), "short");
  EXPECT_EQ(strlen(dialog.GetReplaceText().GetAnsiText()), fits.size());
}

TEST(FindReplaceDialog, EveryButtonArrivesAsOneRequest) {
  vxtest::ExpectDialogs expect(15000);
  dlgtest::Owner owner;
  WFindReplaceDialog dialog;
  Requests requests(dialog);
  Driver driver(dialog, nullptr);
  ASSERT_TRUE(dialog.PromptForReplace(&owner, "Replace", "needle", "thread"));
  HWND window = driver.window;
  ASSERT_TRUE(IsWindow(window));
  char title[64] = {};
  GetWindowTextA(window, title, sizeof(title));
  EXPECT_STREQ(title, "Replace");

  // Find Next with match case on and down.
  CheckDlgButton(window, kMatchCase, BST_CHECKED);
  Click(window, IDOK);
  // Replace with a changed text and whole word.
  CheckDlgButton(window, kMatchCase, BST_UNCHECKED);
  CheckDlgButton(window, kWholeWord, BST_CHECKED);
  SetDlgItemTextA(window, kReplaceBox, "yarn");
  Click(window, kReplace);
  Click(window, kReplaceAll);
  // Stops the test here if a request is missing, since the lines below index the vector.
  ASSERT_EQ(requests.seen.size(), 3u);
  // The direction is reported as down in all three requests, although the test never sets one.
  EXPECT_EQ(requests.seen[0], (Request{true, true, true, false, false, false, "needle", "thread"}));
  EXPECT_EQ(requests.seen[1], (Request{false, true, false, true, false, true, "needle", "yarn"}));
  EXPECT_EQ(requests.seen[2], (Request{false, true, false, true, true, false, "needle", "yarn"}));
  Click(window, IDCANCEL);
  EXPECT_TRUE(vxtest::PumpUntil([&] { return !IsWindow(window); }, 5000));
}

TEST(FindReplaceDialog, FindDirectionAndASecondPromptShowsTheSameDialog) {
  vxtest::ExpectDialogs expect(15000);
  dlgtest::Owner owner;
  WFindReplaceDialog dialog;
  Requests requests(dialog);
  Driver driver(dialog, nullptr);
  ASSERT_TRUE(dialog.PromptForFind(&owner, nullptr, "abc"));
  HWND window = driver.window;
  // Hidden first, so that the visibility check below proves the second prompt showed the window.
  ShowWindow(window, SW_HIDE);
  EXPECT_TRUE(dialog.PromptForFind());  // brings it up again, no second dialog
  EXPECT_EQ(driver.creates, 1);
  EXPECT_TRUE(IsWindowVisible(window));
  CheckRadioButton(window, kUp, kDown, kUp);
  SetDlgItemTextA(window, kFindBox, "xyz");
  Click(window, IDOK);
  ASSERT_EQ(requests.seen.size(), 1u);
  // Up was selected, so down is false, and the typed "xyz" has replaced the "abc" given to the
  // prompt.
  EXPECT_EQ(requests.seen[0], (Request{true, false, false, false, false, false, "xyz", ""}));
  dialog.Abort();  // WM_CLOSE
  EXPECT_TRUE(vxtest::PumpUntil([&] { return driver.destroys == 1; }, 5000));
  EXPECT_FALSE(IsWindow(window));
}

TEST(FindReplaceDialog, ClosingRaisesNoRequestAndRemovesTheOwnersProperty) {
  vxtest::ExpectDialogs expect(15000);
  dlgtest::Owner owner;
  WFindReplaceDialog dialog;
  Requests requests(dialog);
  Driver driver(dialog, nullptr);
  const std::string property = PropertyName(dialog);
  // The driver's counts add up over both runs, hence the comparison with run. A closed dialog is
  // created anew, unlike an open one, which is reused.
  for (int run = 1; run <= 2; ++run) {
    ASSERT_TRUE(dialog.PromptForFind(&owner, "Find", "text"));
    HWND window = driver.window;
    // The property's value is the handle of the open dialog.
    EXPECT_EQ(GetPropA(owner.GetHandle(), property.c_str()), window);
    Click(window, IDCANCEL);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return driver.destroys == run; }, 5000));
    EXPECT_EQ(GetPropA(owner.GetHandle(), property.c_str()), nullptr);
    EXPECT_EQ(driver.creates, run);
  }
  EXPECT_TRUE(requests.seen.empty());

  // An object destroyed while its dialog is open takes the window and the property with it.
  HWND window = nullptr;
  {
    WFindReplaceDialog open;
    Driver second(open, nullptr);
    std::string name = PropertyName(open);
    ASSERT_TRUE(open.PromptForFind(&owner, nullptr, "x"));
    // The handle is copied out because the driver holding it ends with this block.
    window = second.window;
    EXPECT_NE(GetPropA(owner.GetHandle(), name.c_str()), nullptr);
  }
  EXPECT_FALSE(IsWindow(window));
}

TEST(FindReplaceDialog, ModelessWrapperWhileOpen) {
  vxtest::ExpectDialogs expect(15000);
  dlgtest::Owner owner;
  WFindReplaceDialog dialog;
  Requests requests(dialog);
  Driver driver(dialog, nullptr);
  ASSERT_TRUE(dialog.PromptForFind(&owner, nullptr, "wrapped"));
  EXPECT_EQ(dialog.GetDialog(), nullptr);  // a modeless dialog has no modal wrapper
  WModelessDialog* wrapper = dialog.GetModelessDialog();
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->GetHandle(), driver.window);
  // Asking again yields the same wrapper, not a second one around the window.
  EXPECT_EQ(dialog.GetModelessDialog(), wrapper);
  // The owner cannot be changed while the dialog is open; the same call succeeds at the end, once
  // it has closed.
  EXPECT_FALSE(dialog.SetOwner(nullptr));
  // The subclassed dialog still reports its buttons and closes.
  Click(driver.window, IDOK);
  EXPECT_EQ(requests.seen.size(), 1u);
  Click(driver.window, IDCANCEL);
  EXPECT_TRUE(vxtest::PumpUntil([&] { return driver.destroys == 1; }, 5000));
  EXPECT_EQ(dialog.GetModelessDialog(), nullptr);
  EXPECT_TRUE(dialog.SetOwner(nullptr));
}
