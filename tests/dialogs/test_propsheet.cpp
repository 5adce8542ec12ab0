// Property sheets and wizards with pages from the test program's dialog resources, modal and
// modeless; modal runs are driven by a thread timer inside the sheet's own loop.
#include <gtest/gtest.h>
#include <vexmol/werror.hpp>
#include <vexmol/wpropsheet.hpp>

#include <commctrl.h>

#include <functional>
#include <map>
#include <vector>

#include "dlgtest.hpp"

namespace {

const int kBack = 0x3023, kNext = 0x3024, kFinish = 0x3025;

// Runs one step a tick of a thread timer, so the steps run inside a modal loop.
class Steps {
 public:
  explicit Steps(std::vector<std::function<void()>> steps) : _steps(std::move(steps)) {
    _current = this;
    _timer = SetTimer(nullptr, 0, 30, &Steps::Tick);
  }
  ~Steps() {
    KillTimer(nullptr, _timer);
    _current = nullptr;
  }
  bool Done() const { return _next >= _steps.size(); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Steps* self = _current;
    if (!self || self->Done() || self->_busy) return;
    self->_busy = true;
    self->_steps[self->_next++]();
    self->_busy = false;
  }
  std::vector<std::function<void()>> _steps;
  size_t _next = 0;
  bool _busy = false;
  UINT_PTR _timer;
  static Steps* _current;
};
Steps* Steps::_current = nullptr;

// Records the sheet's events with the page each one names; reactions decide the answers.
class SheetEvents : public WObject {
 public:
  typedef std::function<bool(WPropertySheetEventData*)> Reaction;
  explicit SheetEvents(WModelessPropertySheet& sheet) {
    for (WEventID id : {PageSelectEvent, PageUnselectEvent, ApplyNowOrOKEvent, CancelEvent,
                        HelpEvent, BackEvent, NextEvent, FinishEvent, QueryCancelEvent})
      sheet.SetEventHandler(id, this, W_EVENT_HANDLER(&SheetEvents::On));
    sheet.SetEventHandler(CreateEvent, this, W_EVENT_HANDLER(&SheetEvents::OnCreate));
  }
  WBool On(WObject*, WEventData* data) {
    auto* record = static_cast<WPropertySheetEventData*>(data);
    seen.push_back({data->id, record->page});
    auto it = reactions.find(data->id);
    return it != reactions.end() && it->second(record);
  }
  WBool OnCreate(WObject*, WEventData* data) {
    ++creates;
    createdAsDialog = static_cast<WCreateEventData*>(data)->dialog != 0;
    return false;
  }
  int Count(WEventID id) const {
    int n = 0;
    for (auto& e : seen) n += e.first == id;
    return n;
  }
  std::vector<std::pair<WEventID, int>> seen;
  std::map<WEventID, Reaction> reactions;
  int creates = 0;
  bool createdAsDialog = true;
};

// A page that counts its deletions.
class CountedPage : public WPropertySheetItem {
 public:
  explicit CountedPage(int* deleted) : _deleted(deleted) {}
  ~CountedPage() { ++*_deleted; }

 private:
  int* _deleted;
};

WPropertySheetInfo Page(int id, WPropertySheetItem* page, bool owned, const char* title = nullptr) {
  WPropertySheetInfo info;
  info.templateID = new WResourceID(id);
  info.ownsTemplateID = true;
  info.page = page;
  info.ownsPage = owned;
  if (title) info.title.CreateAnsi(title);
  return info;
}

HWND SheetWindow(WModelessPropertySheet& sheet) { return sheet.GetHandle(); }

bool ButtonOn(HWND sheet, int id) {
  HWND button = GetDlgItem(sheet, id);
  return button && IsWindowVisible(button) && IsWindowEnabled(button);
}

}  // namespace

TEST(PropertySheets, ModalSheetRaisesPageEventsAndAppliesOnOK) {
  vxtest::ExpectDialogs expect(20000);
  dlgtest::Owner owner;
  int deleted = 0;
  WPropertySheetInfo pages[] = {Page(3001, new CountedPage(&deleted), true),
                                Page(3002, new CountedPage(&deleted), true, "Extended")};
  WPropertySheetItem* second = pages[1].page;
  bool extendedShown = false;
  char tab[32] = {};
  {
    WPropertySheet sheet(true, nullptr, const_cast<char*>("Settings"), false, 0, pages, 2);
    SheetEvents events(sheet);
    // A handler that takes the page events without setting a result lets the pages change.
    events.reactions[PageUnselectEvent] = [](WPropertySheetEventData*) { return true; };
    events.reactions[PageSelectEvent] = [](WPropertySheetEventData*) { return true; };
    Steps steps({[&] { EXPECT_TRUE(sheet.SetSelected(1)); },
                 [&] {
                   HWND page = second->GetHandle();
                   extendedShown = page && GetDlgItem(page, 3102) != nullptr;
                   HWND tabs = PropSheet_GetTabControl(SheetWindow(sheet));
                   TCITEMA item = {};
                   item.mask = TCIF_TEXT;
                   item.pszText = tab;
                   item.cchTextMax = sizeof(tab);
                   SendMessageA(tabs, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
                   EXPECT_FALSE(sheet.RebootSystem());  // only while applying
                 },
                 [&] { sheet.PressButton(WPropertySheetOK); }});
    ASSERT_TRUE(sheet.Create(&owner, dlgtest::Rect(0, 0, 0, 0), "", 0, 0));
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(sheet.GetHandle(), nullptr);
    EXPECT_EQ(events.creates, 1);
    EXPECT_FALSE(events.createdAsDialog);
    EXPECT_TRUE(extendedShown);  // the extended template was converted for the system
    EXPECT_STREQ(tab, "Extended");
    EXPECT_GE(events.Count(PageUnselectEvent), 2);  // each page about to become active
    EXPECT_GE(events.Count(PageSelectEvent), 1);    // leaving a page
    EXPECT_GE(events.Count(ApplyNowOrOKEvent), 1);
    EXPECT_EQ(events.Count(CancelEvent), 0);
    EXPECT_EQ(deleted, 0);
  }
  EXPECT_EQ(deleted, 2);  // the sheet deleted the pages it owned
}

TEST(PropertySheets, ModelessSheetBuildsItsPagesLaterAndAddsAndDeletesPages) {
  vxtest::ExpectDialogs expect(20000);
  dlgtest::Owner owner;
  int deleted = 0;
  WPropertySheetItem* kept = new WPropertySheetItem;  // not owned by the sheet
  WPropertySheetInfo pages[] = {Page(3001, new CountedPage(&deleted), true),
                                Page(3002, kept, false)};
  {
    WModelessPropertySheet sheet(false, nullptr, const_cast<char*>("Modeless"), false, 0, pages, 2);
    SheetEvents events(sheet);
    ASSERT_TRUE(sheet.Create(&owner, dlgtest::Rect(0, 0, 0, 0), "", 0, 0));
    HWND window = sheet.GetHandle();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(events.creates, 1);
    // The second page is built from its converted template only now.
    ASSERT_TRUE(sheet.SetSelected(1));
    ASSERT_NE(kept->GetHandle(), nullptr);
    EXPECT_NE(GetDlgItem(kept->GetHandle(), 3102), nullptr);

    int extraDeleted = 0;
    WPropertySheetItem* added = sheet.Add(Page(3003, new CountedPage(&extraDeleted), true));
    EXPECT_NE(added, nullptr);
    EXPECT_EQ(sheet.GetCount(), 3);
    EXPECT_TRUE(sheet.SetSelected(2));
    EXPECT_NE(added->GetHandle(), nullptr);
    EXPECT_TRUE(sheet.Delete(0));
    EXPECT_EQ(sheet.GetCount(), 2);
    EXPECT_EQ(deleted, 1);  // the owned page went with its description
    EXPECT_TRUE(sheet.SetText(WString("Renamed")));
    char title[64] = {};
    GetWindowTextA(window, title, sizeof(title));
    EXPECT_STREQ(title, "Renamed");
    EXPECT_EQ(extraDeleted, 0);
  }
  EXPECT_EQ(deleted, 1);
  delete kept;
}

// A modeless sheet that OK or Cancel ended goes as a modal one does: its window is destroyed,
// after the apply or cancel events told the program. An OK that a page refuses ends nothing.
TEST(PropertySheets, AModelessSheetEndedByOKOrCancelGoes) {
  vxtest::ExpectDialogs expect(20000);
  dlgtest::Owner owner;
  struct Case {
    const char* name;
    WPropertySheetButton button;
    bool refuse;
    WEventID told;
    bool ends;
  } cases[] = {{"OK", WPropertySheetOK, false, ApplyNowOrOKEvent, true},
               {"Cancel", WPropertySheetCancel, false, CancelEvent, true},
               {"refused OK", WPropertySheetOK, true, ApplyNowOrOKEvent, false},
               {"Apply now", WPropertySheetApplyNow, false, ApplyNowOrOKEvent, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WPropertySheetInfo pages[] = {Page(3001, new WPropertySheetItem, true),
                                  Page(3003, new WPropertySheetItem, true)};
    WModelessPropertySheet sheet(false, nullptr, const_cast<char*>("Ends"), false, 0, pages, 2);
    SheetEvents events(sheet);
    events.reactions[ApplyNowOrOKEvent] = [&](WPropertySheetEventData* e) {
      e->result = c.refuse ? 0 : 1;
      return true;
    };
    struct Counter : WObject {
      WBool On(WObject*, WEventData*) {
        ++destroyed;
        return false;
      }
      int destroyed = 0;
    } counter;
    sheet.SetEventHandler(DestroyEvent, &counter, W_EVENT_HANDLER(&Counter::On));
    ASSERT_TRUE(sheet.Create(&owner, dlgtest::Rect(0, 0, 0, 0), "", 0, 0));
    HWND window = sheet.GetHandle();
    sheet.SetChanged(true);  // enables Apply now
    sheet.PressButton(c.button);  // Wine's sheet answers 0 to PSM_PRESSBUTTON
    EXPECT_GE(events.Count(c.told), 1);
    EXPECT_EQ(vxtest::PumpUntil([&] { return !IsWindow(window); }, c.ends ? 5000 : 300), c.ends);
    EXPECT_EQ(sheet.GetHandle() == nullptr, c.ends);
    EXPECT_EQ(counter.destroyed, c.ends ? 1 : 0);
  }
}

TEST(PropertySheets, MissingPageResourceFailsTheSheetCleanly) {
  for (bool modal : {false, true}) {
    SCOPED_TRACE(modal ? "modal" : "modeless");
    WPropertySheetInfo pages[] = {Page(3001, new WPropertySheetItem, true),
                                  Page(3999, new WPropertySheetItem, true)};
    WModelessPropertySheet* sheet =
        modal ? new WPropertySheet(false, nullptr, nullptr, false, 0, pages, 2)
              : new WModelessPropertySheet(false, nullptr, nullptr, false, 0, pages, 2);
    WError::SetLastError(0);
    EXPECT_FALSE(sheet->Create(nullptr, dlgtest::Rect(0, 0, 0, 0), "", 0, 0));
    EXPECT_EQ(WError::GetLastError(), static_cast<WULong>(WErrorWindowCreateFailed));
    EXPECT_EQ(sheet->GetHandle(), nullptr);
    delete sheet;
  }
}

TEST(Wizard, AutomaticButtonsFollowThePages) {
  vxtest::ExpectDialogs expect(20000);
  WPropertySheetInfo pages[] = {Page(3001, new WPropertySheetItem, true),
                                Page(3002, new WPropertySheetItem, true),
                                Page(3003, new WPropertySheetItem, true)};
  WWizard wizard(false, nullptr, const_cast<char*>("Wizard"), false, 0, pages, 3, true);
  SheetEvents events(wizard);
  bool refuseNext = false;
  events.reactions[NextEvent] = [&](WPropertySheetEventData* e) {
    e->result = refuseNext ? 0 : 1;
    return true;
  };
  events.reactions[PageUnselectEvent] = [](WPropertySheetEventData*) { return true; };
  std::vector<std::vector<bool>> states;  // back, next, finish
  std::vector<int> current;
  auto record = [&] {
    HWND w = SheetWindow(wizard);
    states.push_back({ButtonOn(w, kBack), ButtonOn(w, kNext), ButtonOn(w, kFinish)});
    current.push_back(wizard.GetCurrentPage());
  };
  Steps steps({record, [&] { wizard.PressButton(WWizardNext); }, record,
               [&] { wizard.PressButton(WWizardNext); }, record,
               [&] { wizard.PressButton(WWizardBack); }, record,
               [&] { wizard.PressButton(WWizardBack); }, record,
               [&] {
                 refuseNext = true;  // the handler keeps the wizard where it is
                 wizard.PressButton(WWizardNext);
               },
               record, [&] { EXPECT_FALSE(wizard.ChangeCancelToClose()); },
               [&] { wizard.PressButton(WWizardFinish); }});
  ASSERT_TRUE(wizard.Create(nullptr, dlgtest::Rect(0, 0, 0, 0), "", 0, 0));
  ASSERT_TRUE(steps.Done());
  ASSERT_EQ(states.size(), 6u);
  EXPECT_EQ(states[0], (std::vector<bool>{false, true, false}));
  EXPECT_EQ(states[1], (std::vector<bool>{true, true, false}));
  EXPECT_EQ(states[2], (std::vector<bool>{true, false, true}));
  EXPECT_EQ(states[3], (std::vector<bool>{true, true, false}));
  EXPECT_EQ(states[4], (std::vector<bool>{false, true, false}));
  EXPECT_EQ((std::vector<int>{current[0], current[1], current[2], current[3], current[4]}),
            (std::vector<int>{0, 1, 2, 1, 0}));
  EXPECT_EQ(current[5], 0);  // the refused Next left the page
  EXPECT_EQ(events.Count(FinishEvent), 1);
  EXPECT_EQ(events.Count(BackEvent), 2);
}

TEST(Wizard, OnePageShowsFinishAndCancelAsksFirst) {
  vxtest::ExpectDialogs expect(20000);
  WPropertySheetInfo pages[] = {Page(3003, new WPropertySheetItem, true)};
  WWizard wizard(false, nullptr, const_cast<char*>("One"), false, 0, pages, 1, true);
  SheetEvents events(wizard);
  bool allow = false;
  events.reactions[QueryCancelEvent] = [&](WPropertySheetEventData* e) {
    e->result = allow ? 1 : 0;
    return true;
  };
  char finish[32] = {};
  bool stayed = false;
  Steps steps({[&] { GetDlgItemTextA(SheetWindow(wizard), kFinish, finish, sizeof(finish)); },
               [&] { wizard.PressButton(WPropertySheetCancel); },
               [&] {
                 stayed = IsWindow(SheetWindow(wizard)) != FALSE;
                 allow = true;
                 wizard.PressButton(WPropertySheetCancel);
               }});
  EXPECT_FALSE(wizard.Create(nullptr, dlgtest::Rect(0, 0, 0, 0), "", 0, 0));  // cancelled
  EXPECT_TRUE(steps.Done());
  EXPECT_STREQ(finish, "Finish");
  EXPECT_TRUE(stayed);
  EXPECT_EQ(events.Count(QueryCancelEvent), 2);
  EXPECT_EQ(wizard.GetReturnValue(), 0u);
}

// A page that answers the sheet's sibling queries.
class AnsweringPage : public WPropertySheetItem {
 public:
  AnsweringPage() { SetEventHandler(QuerySiblingEvent, this, W_EVENT_HANDLER(&AnsweringPage::On)); }
  WBool On(WObject*, WEventData* data) {
    auto* query = static_cast<WPSDialogEventData*>(data);
    asked.push_back({query->wParam, query->lParam});
    data->result = query->wParam == 7 ? 42 : 0;
    return true;
  }
  std::vector<std::pair<WLong, WLong>> asked;
};

TEST(PropertySheets, ApplyNowSiblingQueriesAndCancel) {
  vxtest::ExpectDialogs expect(20000);
  AnsweringPage* first = new AnsweringPage;
  WPropertySheetInfo pages[] = {Page(3001, first, true), Page(3003, new WPropertySheetItem, true)};
  WPropertySheet sheet(true, nullptr, const_cast<char*>("Apply"), false, 0, pages, 2);
  SheetEvents events(sheet);
  bool rebooted = false, accept = false;
  events.reactions[ApplyNowOrOKEvent] = [&](WPropertySheetEventData* e) {
    rebooted = sheet.RebootSystem();  // allowed while applying
    e->result = accept ? 1 : 0;
    return true;
  };
  WLong answer = 0;
  bool applyEnabled = false, stayed = false;
  Steps steps({[&] { answer = sheet.QuerySiblings(7, 9); },
               [&] {
                 EXPECT_TRUE(sheet.SetChanged(true));
                 applyEnabled = IsWindowEnabled(GetDlgItem(SheetWindow(sheet), 0x3021)) != FALSE;
               },
               [&] { sheet.PressButton(WPropertySheetApplyNow); },  // refused by the handler
               [&] {
                 stayed = IsWindow(SheetWindow(sheet)) != FALSE;
                 accept = true;
                 sheet.PressButton(static_cast<WPropertySheetButton>(7));  // unknown: nothing
               },
               [&] { sheet.PressButton(WPropertySheetCancel); }});
  // The reboot asked for while applying is the sheet's answer, also after Cancel.
  EXPECT_TRUE(sheet.Create(nullptr, dlgtest::Rect(0, 0, 0, 0), "", 0, 0));
  EXPECT_EQ(sheet.GetReturnValue(), static_cast<WULong>(ID_PSREBOOTSYSTEM));
  EXPECT_TRUE(steps.Done());
  EXPECT_EQ(answer, 42);
  ASSERT_EQ(first->asked.size(), 1u);
  EXPECT_EQ(first->asked[0], (std::pair<WLong, WLong>{7, 9}));
  EXPECT_TRUE(applyEnabled);
  EXPECT_TRUE(rebooted);
  EXPECT_TRUE(stayed);
  EXPECT_GE(events.Count(ApplyNowOrOKEvent), 1);
  EXPECT_GE(events.Count(CancelEvent), 1);
}

// The help flag shows the Help button; pressing it (as a click or through PressButton) raises
// HelpEvent on the sheet, and the sheet answers a page's help question with the flag.
TEST(PropertySheets, HelpFlagShowsHelpAndPressingItRaisesHelpEvent) {
  vxtest::ExpectDialogs expect(20000);
  dlgtest::Owner owner;
  for (bool hasHelp : {true, false}) {
    SCOPED_TRACE(hasHelp ? "help" : "no help");
    WPropertySheetInfo pages[] = {Page(3001, new WPropertySheetItem, true),
                                  Page(3003, new WPropertySheetItem, true)};
    WModelessPropertySheet sheet(hasHelp, nullptr, const_cast<char*>("Help"), false, 0, pages, 2);
    SheetEvents events(sheet);
    events.reactions[PageUnselectEvent] = [](WPropertySheetEventData*) { return true; };
    ASSERT_TRUE(sheet.Create(&owner, dlgtest::Rect(0, 0, 0, 0), "", 0, 0));
    HWND window = SheetWindow(sheet);
    ASSERT_TRUE(sheet.SetSelected(1));
    EXPECT_EQ(ButtonOn(window, IDHELP), hasHelp);
    if (hasHelp) {
      SendMessageA(GetDlgItem(window, IDHELP), BM_CLICK, 0, 0);
      EXPECT_TRUE(vxtest::PumpUntil([&] { return events.Count(HelpEvent) == 1; }, 5000));
      sheet.PressButton(WPropertySheetHelp);
      EXPECT_TRUE(vxtest::PumpUntil([&] { return events.Count(HelpEvent) == 2; }, 5000));
      EXPECT_EQ(events.Count(CancelEvent), 0);
      EXPECT_TRUE(IsWindow(window));  // help leaves the sheet open
    }
    // The help question as the sheet asks it of the current page.
    HWND page = PropSheet_GetCurrentPageHwnd(window);
    ASSERT_NE(page, nullptr);
    NMHDR header = {window, 0, static_cast<UINT>(PSN_FIRST - 4)};
    SetWindowLongA(page, DWL_MSGRESULT, 77);
    EXPECT_EQ(SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), hasHelp ? 1 : 0);
    EXPECT_EQ(GetWindowLongA(page, DWL_MSGRESULT), hasHelp ? 1 : 0);
  }
}

// On a plain sheet the page shown by a tab change becomes the current page: the events name the
// page a notification is delivered to (every page for Apply), and each answer is written onto
// that page's window only.
TEST(PropertySheets, TabChangesMoveTheCurrentPageThatEventsNameAndAnswer) {
  vxtest::ExpectDialogs expect(20000);
  dlgtest::Owner owner;
  WPropertySheetInfo pages[] = {Page(3001, new WPropertySheetItem, true),
                                Page(3002, new WPropertySheetItem, true),
                                Page(3003, new WPropertySheetItem, true)};
  WPropertySheetItem* first = pages[0].page;
  WModelessPropertySheet sheet(true, nullptr, const_cast<char*>("Pages"), false, 0, pages, 3);
  SheetEvents events(sheet);
  for (WEventID id : {PageUnselectEvent, PageSelectEvent, ApplyNowOrOKEvent})
    events.reactions[id] = [](WPropertySheetEventData*) { return true; };
  ASSERT_TRUE(sheet.Create(&owner, dlgtest::Rect(0, 0, 0, 0), "", 0, 0));
  HWND window = SheetWindow(sheet);
  struct Step {
    int select;
    int left;  // the page PageSelectEvent names: the one being left
  } steps[] = {{1, 0}, {2, 1}, {1, 2}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.select);
    events.seen.clear();
    ASSERT_TRUE(sheet.SetSelected(step.select));
    EXPECT_EQ(events.seen, (std::vector<std::pair<WEventID, int>>{
                               {PageSelectEvent, step.left}, {PageUnselectEvent, step.select}}));
    EXPECT_EQ(sheet.GetCurrentPage(), step.select);
    EXPECT_EQ(PropSheet_GetCurrentPageHwnd(window), pages[step.select].page->GetHandle());
    sheet.PressButton(WPropertySheetHelp);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return events.Count(HelpEvent) == 1; }, 5000));
    EXPECT_EQ(events.seen.back(), (std::pair<WEventID, int>{HelpEvent, step.select}));
    // The help question to the current page is answered onto that page's window alone (every
    // message a page's dialog procedure takes sets its result: nothing else is sent between).
    HWND current = pages[step.select].page->GetHandle();
    SetWindowLongA(first->GetHandle(), DWL_MSGRESULT, 77);
    SetWindowLongA(current, DWL_MSGRESULT, 55);
    NMHDR header = {window, 0, static_cast<UINT>(PSN_FIRST - 4)};
    EXPECT_EQ(SendMessageA(current, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_EQ(GetWindowLongA(current, DWL_MSGRESULT), 1);
    EXPECT_EQ(GetWindowLongA(first->GetHandle(), DWL_MSGRESULT), 77);
  }
  // Apply goes to every page that has a window, each named in turn.
  events.seen.clear();
  EXPECT_TRUE(sheet.SetChanged(true));
  sheet.PressButton(WPropertySheetApplyNow);
  std::vector<int> applied;
  for (auto& e : events.seen)
    if (e.first == ApplyNowOrOKEvent) applied.push_back(e.second);
  EXPECT_EQ(applied, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(sheet.GetCurrentPage(), 1);
}

// A live modeless sheet destroyed (by deleting it, or after its window was destroyed) deletes the
// pages it owns, also one added while it ran, and leaves the program's page alive. Being
// destroyed it raises no page events: their handlers' objects may be gone already (a handler
// object declared after the sheet is destroyed before it).
TEST(PropertySheets, DestroyingALiveModelessSheetDeletesOnlyItsOwnPages) {
  vxtest::ExpectDialogs expect(20000);
  dlgtest::Owner owner;
  for (bool windowFirst : {false, true}) {
    SCOPED_TRACE(windowFirst ? "window destroyed first" : "object deleted");
    int owned = 0, programs = 0;
    CountedPage* kept = new CountedPage(&programs);
    WPropertySheetInfo pages[] = {Page(3001, new CountedPage(&owned), true),
                                  Page(3002, kept, false)};
    auto* sheet =
        new WModelessPropertySheet(false, nullptr, const_cast<char*>("Live"), false, 0, pages, 2);
    ASSERT_TRUE(sheet->Create(&owner, dlgtest::Rect(0, 0, 0, 0), "", 0, 0));
    HWND window = sheet->GetHandle();
    ASSERT_TRUE(sheet->SetSelected(1));
    ASSERT_NE(kept->GetHandle(), nullptr);
    ASSERT_NE(sheet->Add(Page(3003, new CountedPage(&owned), true)), nullptr);
    ASSERT_TRUE(sheet->SetSelected(2));
    SheetEvents events(*sheet);
    if (windowFirst) {
      EXPECT_TRUE(sheet->Destroy());
      EXPECT_FALSE(IsWindow(window));
    }
    EXPECT_EQ(owned, 0);
    delete sheet;
    EXPECT_EQ(events.seen.size(), 0u);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(owned, 2);
    EXPECT_EQ(programs, 0);
    EXPECT_EQ(kept->GetHandle(), nullptr);         // its window went with the sheet's
    vxtest::PumpUntil([] { return false; }, 100);  // late messages find nothing deleted
    delete kept;
    EXPECT_EQ(programs, 1);
  }
}
