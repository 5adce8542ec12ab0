// Per-thread OLE start-up, the application object, server locks and running objects.
#include <vexmol/wolefont.hpp>

#include "oletest.hpp"

using oletest::CalcTest;

namespace {

// OLE is on for the thread while it has an application object.
bool OleOn() { return WOleApplicationObject::GetOleApplicationObject() != nullptr; }

// The pointers are mere keys: nothing exists at 0x1000, 0x2000 or 0x3000, so a container passed
// this way can be compared by address but must not be called or read.
WOleContainer* FakeContainer(int n) { return reinterpret_cast<WOleContainer*>(0x1000 * n); }

}  // namespace

// The work runs on a thread of its own, so the start-up count begins at zero whatever the main
// thread has done. Failed checks come back as distinct return codes, which lets rc tell the step
// that broke.
TEST(OleStartup, NestedCallsAreCountedPerThread) {
  DWORD rc = vxtest::RunThread([] {
    WOleUnInitialize();  // never initialised: nothing happens
    if (OleOn()) return 1u;
    // Three start-ups need three shut-downs: the two calls below bring the count from 3 to 1, and
    // the third takes it to 0.
    for (int i = 0; i < 3; ++i)
      if (!WOleInitialize()) return 2u;
    WOleApplicationObject* app = WOleApplicationObject::GetOleApplicationObject();
    WOleUnInitialize();
    WOleUnInitialize();
    // The test for a null app is needed as well, because two null pointers would compare equal and
    // pass.
    if (WOleApplicationObject::GetOleApplicationObject() != app || !app) return 3u;
    // OLE itself is still on: a second OleInitialize answers S_FALSE.
    HRESULT hr = OleInitialize(nullptr);
    // S_FALSE is a success and counts like S_OK, so this probe has to be balanced here. Otherwise
    // the thread would keep one OLE start-up more than the library knows of.
    OleUninitialize();
    if (hr != S_FALSE) return 4u;
    WOleUnInitialize();
    if (OleOn()) return 5u;
    WOleUnInitialize();  // a fourth does nothing
    if (OleOn()) return 6u;
    // The whole start-up runs again.
    if (!WOleInitialize() || !OleOn()) return 7u;
    WOleUnInitialize();
    return 0u;
  });
  EXPECT_EQ(rc, 0u);
}

TEST(OleStartup, PropertyLibraryIsBoundOnlyWhileOleIsOn) {
  DWORD rc = vxtest::RunThread([] {
    WIFont before;
    WString name;
    // With no font interface behind the object there is nothing to count, so AddRef answers 0 and
    // the name cannot be read.
    if (before.get_Name(name) || before.AddRef() != 0) return 1u;
    WIFont* unbound = WIFont::CreateFontA();
    if (!unbound || unbound->GetIFont() != nullptr) return 2u;
    delete unbound;
    if (!WOleInitialize()) return 3u;
    WIFont during;
    // The result is kept in a variable, because the start-up has to be balanced before the lambda
    // may return.
    WBool ok = during.get_Name(name) && !name.GetEmpty();
    WOleUnInitialize();
    return ok ? 0u : 4u;
  });
  EXPECT_EQ(rc, 0u);
}

TEST(OleStartup, ApplicationObjectSettingsAndContainers) {
  oletest::OleScope ole;
  ASSERT_TRUE(ole.ok);
  WOleApplicationObject* app = WOleApplicationObject::GetOleApplicationObject();
  ASSERT_NE(app, nullptr);
  ASSERT_NE(app->GetMessageFilter(), nullptr);

  // The list holds a container once: a second add of the same address is refused, and a removal
  // succeeds only while the address is in the list. Both entries are taken out again, so no
  // made-up pointer stays in the application object.
  EXPECT_TRUE(app->AddContainer(FakeContainer(1)));
  EXPECT_FALSE(app->AddContainer(FakeContainer(1)));
  EXPECT_TRUE(app->AddContainer(FakeContainer(2)));
  EXPECT_FALSE(app->RemoveContainer(FakeContainer(3)));
  EXPECT_TRUE(app->RemoveContainer(FakeContainer(1)));
  EXPECT_FALSE(app->RemoveContainer(FakeContainer(1)));
  EXPECT_TRUE(app->RemoveContainer(FakeContainer(2)));

  // Filter settings: defaults, and time-outs of 100 ms or less stored as 100.
  EXPECT_TRUE(app->GetUseServerBusyDialog());
  EXPECT_TRUE(app->GetUseNotRespondingDialog());
  EXPECT_EQ(app->GetServerBusyTimeout(), 5000u);
  EXPECT_EQ(app->GetNotRespondingTimeout(), 5000u);
  // Raising 50 to 100 is not a failure: the setter still answers true, so a caller learns the
  // stored value only by reading it back.
  EXPECT_TRUE(app->SetServerBusyTimeout(50));
  EXPECT_TRUE(app->SetNotRespondingTimeout(50));
  EXPECT_EQ(app->GetServerBusyTimeout(), 100u);
  EXPECT_EQ(app->GetNotRespondingTimeout(), 100u);
  EXPECT_TRUE(app->SetServerBusyTimeout(2500));
  EXPECT_EQ(app->GetServerBusyTimeout(), 2500u);
  EXPECT_TRUE(app->SetUseServerBusyDialog(false));
  EXPECT_FALSE(app->GetUseServerBusyDialog());
  EXPECT_EQ(app->GetBusyDialogHandle(), nullptr);

  // A secondary object reports and changes the thread object's settings and shares its filter.
  ASSERT_TRUE(app->SetApplicationTitle(WString("Main title")));
  {
    WOleApplicationObject second;
    EXPECT_EQ(second.GetServerBusyTimeout(), 0xFFFFFFFFu);  // no filter before Initialize
    EXPECT_FALSE(second.SetServerBusyTimeout(300));
    EXPECT_EQ(second.GetApplicationWindow(), nullptr);
    ASSERT_TRUE(second.Initialize());
    // Initialize joins the second object to the filter the thread already has, which is why the
    // time-outs and the title below are common to both.
    EXPECT_EQ(second.GetMessageFilter(), app->GetMessageFilter());
    EXPECT_FALSE(second.HasContainerList());
    // Container 4 is new, yet it is refused: the list belongs to the thread's first object, and
    // this one has none to add to.
    EXPECT_FALSE(second.AddContainer(FakeContainer(4)));
    EXPECT_STREQ(second.GetApplicationTitle().GetAnsiText(), "Main title");
    ASSERT_TRUE(second.SetApplicationTitle(WString("Second title")));
    EXPECT_STREQ(app->GetApplicationTitle().GetAnsiText(), "Second title");
    EXPECT_STREQ(app->GetMessageFilter()->title.GetAnsiText(), "Second title");
    ASSERT_TRUE(second.SetShowAutomationErrors(true));
    EXPECT_TRUE(app->GetShowAutomationErrors());
    // Changes travel both ways: the line above set the flag through the second object, this one
    // clears it through the first.
    app->SetShowAutomationErrors(false);
    EXPECT_FALSE(second.GetShowAutomationErrors());
  }
  // The shared filter outlives the secondary object and stays registered.
  EXPECT_EQ(app->GetServerBusyTimeout(), 2500u);
}

TEST_F(CalcTest, ServerLocksCountByNameAndReleaseAtTheEnd) {
  // Live objects are compared with this starting number rather than with zero, so objects that
  // already exist do not disturb the test.
  LONG objects = server->LiveObjects();
  ASSERT_TRUE(WOleLockServer(WString(VXCALC_PROGID)));
  EXPECT_EQ(server->ServerLocks(), 1);
  EXPECT_EQ(server->LiveObjects(), objects + 1);

  // The class-id string in either case names the same lock.
  WString lower(VXCALC_CLSID_TEXT);
  lower.ToLowercase();
  ASSERT_TRUE(WOleLockServer(lower));
  ASSERT_TRUE(WOleLockServer(WString(VXCALC_CLSID_TEXT)));
  // Three calls under three spellings still make one lock and one object on the server. The
  // repeats are counted on the client side, so the unlocks below go 3, 2, 1, and the server hears
  // only of the last.
  EXPECT_EQ(server->ServerLocks(), 1);
  EXPECT_EQ(server->LiveObjects(), objects + 1);

  EXPECT_TRUE(WOleUnlockServer(WString(VXCALC_PROGID)));
  EXPECT_TRUE(WOleUnlockServer(lower));
  EXPECT_EQ(server->ServerLocks(), 1);
  EXPECT_TRUE(WOleUnlockServer(WString(VXCALC_CLSID_TEXT)));  // the last: released
  EXPECT_EQ(server->ServerLocks(), 0);
  EXPECT_EQ(server->LiveObjects(), objects);
  EXPECT_FALSE(WOleUnlockServer(WString(VXCALC_PROGID)));

  // Names that are no server leave no lock.
  EXPECT_FALSE(WOleLockServer(WString("Vexmol.NoSuchServer")));
  EXPECT_FALSE(WOleLockServer(WString("{00000000-1111-2222-3333-444444444444}")));
  EXPECT_FALSE(WOleUnlockServer(WString("Vexmol.NoSuchServer")));
  // With no lock left, releasing everything still counts as success, unlike unlocking a single
  // name.
  EXPECT_TRUE(WOleUnlockAllServers());
}

// Two locks on one name are left open on purpose, and the single WOleUnInitialize has to drop them
// whatever their count. The server's counters are read after the thread has finished.
TEST_F(CalcTest, LastUninitializeOfTheThreadReleasesItsLocks) {
  DWORD rc = vxtest::RunThread([] {
    if (!WOleInitialize()) return 1u;
    if (!WOleLockServer(WString(VXCALC_PROGID))) return 2u;
    if (!WOleLockServer(WString(VXCALC_PROGID))) return 3u;
    WOleUnInitialize();
    return 0u;
  });
  EXPECT_EQ(rc, 0u);
  EXPECT_EQ(server->ServerLocks(), 0);
  EXPECT_EQ(server->LiveObjects(), 0);
}

TEST_F(CalcTest, RunningObjectsAreFoundByClass) {
  // This made-up address is a marker: a failed connect must leave the caller's pointer as it was,
  // and the comparison below would show a pointer set to null.
  const _wWPIUnknown* unknown = reinterpret_cast<const _wWPIUnknown*>(0x1234);
  EXPECT_FALSE(WOleConnect(WString(VXCALC_PROGID), unknown));
  EXPECT_EQ(unknown, reinterpret_cast<const _wWPIUnknown*>(0x1234));
  EXPECT_FALSE(WOleConnect(WString("Vexmol.NoSuchServer"), unknown));

  IDispatch* object = server->Create();
  ASSERT_NE(object, nullptr);
  IRunningObjectTable* table = nullptr;
  ASSERT_EQ(GetRunningObjectTable(0, &table), S_OK);
  IMoniker* moniker = nullptr;
  // The item name contains neither the program id nor the class id, so the connect below cannot
  // succeed by matching the moniker's text.
  ASSERT_EQ(CreateItemMoniker(L"!", L"vexmol-test-calc", &moniker), S_OK);
  DWORD cookie = 0;
  // Flags of 0 make a weak registration: the table does not keep the object alive, so the
  // reference in object must last until Revoke. SUCCEEDED is used because Register also has a
  // success code for a moniker that is already registered.
  ASSERT_TRUE(SUCCEEDED(table->Register(0, object, moniker, &cookie)));

  const _wWPIDispatch* found = nullptr;
  ASSERT_TRUE(WOleConnect(WString(VXCALC_PROGID), found));
  // COM promises one fixed pointer per object only for IUnknown. Two IDispatch pointers to the
  // same object may differ, so both sides are asked for IUnknown before they are compared.
  IUnknown* a = nullptr;
  IUnknown* b = nullptr;
  const_cast<_wWPIDispatch*>(found)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
  object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
  EXPECT_EQ(a, b);
  a->Release();
  b->Release();
  // A successful connect hands the caller a reference, which is released here and again after the
  // second connect.
  const_cast<_wWPIDispatch*>(found)->Release();
  ASSERT_TRUE(WOleConnect(WString(VXCALC_CLSID_TEXT), unknown));
  const_cast<_wWPIUnknown*>(unknown)->Release();

  table->Revoke(cookie);
  moniker->Release();
  table->Release();
  object->Release();
  // The old pointer was released above. Clearing it gives the last failed connect a known value to
  // leave untouched.
  unknown = nullptr;
  EXPECT_FALSE(WOleConnect(WString(VXCALC_PROGID), unknown));
  EXPECT_EQ(unknown, nullptr);
}
