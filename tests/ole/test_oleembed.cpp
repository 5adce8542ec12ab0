// Embedded objects of the tests' server on a form: the creation kinds Wine allows, verbs and
// verb menus, rectangles and extents, display as an icon, the site interfaces OLE calls back,
// and the links-dialog container.
#include <vexmol/wmenu.hpp>

#include <oledlg.h>

#include <functional>

#include "embedtest.hpp"
#include "oledlg_standin.hpp"
#include "vxrect.hpp"

using namespace embedtest;

namespace {

const int kindStatic = 1, kindNew = 2, kindLink = 5;

template <class Interface>
Interface* SiteInterface(WOleObject* o, REFIID iid) {
  Interface* out = nullptr;
  if (FAILED(o->EObject()->QueryInterface(iid, reinterpret_cast<void**>(&out)))) return nullptr;
  return out;
}

using vxtest::Point;

int MillimetresToPixelsX(int himetric) {
  HDC dc = GetDC(nullptr);
  int px = MulDiv(himetric, GetDeviceCaps(dc, LOGPIXELSX), 2540);
  ReleaseDC(nullptr, dc);
  return px;
}

}  // namespace

TEST_F(EmbedTest, EachCreationKindWineAllows) {
  ASSERT_TRUE(container->InitializeContainer());
  std::string file = temp.File("source.txt");
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  WRect r = Rect(10, 10, 40, 30);
  struct Case {
    const char* what;
    std::function<WBool(WOleObject*)> create;
    bool made;
    int kind;
    bool linked;
    const char* box;  // text of the failure box, null when none
  } cases[] = {
      {"new by ProgID", [&](WOleObject* o) { return o->Create(container, VXEMBED_DOC_PROGID, &r); },
       true, kindNew, false, nullptr},
      {"new by class id", [&](WOleObject* o) { return o->Create(container, VXEMBED_DOC_TEXT, &r); },
       true, kindNew, false, nullptr},
      {"control", [&](WOleObject* o) { return o->Create(container, VXEMBED_CONTROL_PROGID, &r); },
       true, kindNew, false, nullptr},
      // An object with IOleLink and a source moniker is a link.
      {"link object", [&](WOleObject* o) { return o->Create(container, VXEMBED_LINK_TEXT, &r); },
       true, kindLink, true, nullptr},
      // One whose source moniker cannot be read becomes a static object.
      {"link without a source",
       [&](WOleObject* o) { return o->Create(container, VXEMBED_BROKEN_TEXT, &r); }, true,
       kindStatic, false, nullptr},
      // Wine: OleCreateLink answers E_NOTIMPL, and "path!item" names do not parse.
      {"link to a file", [&](WOleObject* o) { return o->CreateLink(container, file.c_str(), &r); },
       false, 0, false, "Could not create link."},
      // Wine: OleCreateFromFile finds no class for a plain file and fails.
      {"from a file", [&](WOleObject* o) { return o->CreateFromFile(container, file.c_str(), &r); },
       false, 0, false, "Could not instantiate object."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WOleObject* o = new WOleObject();
    objects.push_back(o);
    Boxes boxes;
    EXPECT_EQ(c.create(o), c.made);
    if (c.box) {
      ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() >= 1; }));
      EXPECT_EQ(boxes.LastText(), c.box);
    }
    EXPECT_EQ(o->GetOpened(), c.made);
    EXPECT_EQ(o->EObject()->creationKind, c.kind);
    EXPECT_EQ(o->GetLinked(), c.linked);
    if (!c.made) {
      EXPECT_EQ(o->GetObjectID(), 0u);
      continue;
    }
    // A static object refuses verbs; the others run them.
    LONG verbs = server->State()->verbs;
    EXPECT_EQ(o->DoVerb(OLEIVERB_SHOW), c.kind != kindStatic);
    EXPECT_EQ(server->State()->verbs, verbs + (c.kind != kindStatic ? 1 : 0));
    EXPECT_EQ(o->ConvertObject(), false);
    o->Destroy();
    EXPECT_FALSE(o->GetOpened());
  }
  // Nothing failed left a sub-storage behind.
  IStorage* root = container->IContainer()->GetContainerSite()->GetRootStorage();
  IEnumSTATSTG* e = nullptr;
  ASSERT_HRESULT_SUCCEEDED(root->EnumElements(0, nullptr, 0, &e));
  STATSTG s;
  int storages = 0;
  while (e->Next(1, &s, nullptr) == S_OK) {
    if (s.type == STGTY_STORAGE) ++storages;
    CoTaskMemFree(s.pwcsName);
  }
  e->Release();
  EXPECT_EQ(storages, 0);
}

TEST_F(EmbedTest, VerbsRunWithTheFormAndTheRectangleAndOpenShowsAsOpen) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* o = CreateDocument(container, Rect(30, 40, 60, 50));
  ASSERT_NE(o, nullptr);
  VxEmbedState* s = server->State();
  ASSERT_TRUE(o->DoVerb(2));
  EXPECT_EQ(s->lastVerb, 2);
  EXPECT_EQ(s->verbWindow, form->GetHandle());
  EXPECT_TRUE(s->verbHadSite);
  EXPECT_EQ(s->verbRect.left, 30);
  EXPECT_EQ(s->verbRect.top, 40);
  EXPECT_EQ(s->verbRect.right, 90);
  EXPECT_EQ(s->verbRect.bottom, 90);
  // The object opens in its own window (OnShowWindow through the client site).
  EXPECT_FALSE(o->GetActive());
  ASSERT_TRUE(o->DoVerb(OLEIVERB_OPEN));
  EXPECT_TRUE(o->GetActive());
  EXPECT_TRUE(o->SetActive(false));
  EXPECT_EQ(s->lastVerb, OLEIVERB_HIDE);
  EXPECT_FALSE(o->GetActive());
  // Not loaded: no verb.
  o->Destroy();
  EXPECT_FALSE(o->DoVerb(OLEIVERB_PRIMARY));
}

TEST_F(EmbedTest, VerbMenuComesFromTheRegistryAndItsItemsRunTheVerbs) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* o = CreateDocument(container, Rect(0, 0, 20, 20));
  ASSERT_NE(o, nullptr);
  WMenu menu(true, nullptr);
  ASSERT_TRUE(o->AppendVerbMenu(&menu, 100, 200));
  // OleUIAddVerbMenu puts several verbs in a popup named after the object, with Convert.
  HMENU handle = menu.GetHandle();
  ASSERT_EQ(GetMenuItemCount(handle), 1);
  HMENU popup = GetSubMenu(handle, 0);
  ASSERT_NE(popup, nullptr);
  std::map<UINT, std::string> items;
  for (int i = 0; i < GetMenuItemCount(popup); ++i) {
    char text[64] = {};
    GetMenuStringA(popup, i, text, sizeof(text), MF_BYPOSITION);
    items[GetMenuItemID(popup, i)] = text;
  }
  EXPECT_EQ(items[101], "&Edit");
  EXPECT_EQ(items[102], "&Open");
  EXPECT_EQ(items[103], "&Tint");
  EXPECT_EQ(items.count(100), 1u) << "the Convert item";
  // Choosing id 103 runs verb 2.
  WMenuItem* tint = menu.GetItem(WResourceID(103), true);
  ASSERT_NE(tint, nullptr);
  tint->Click();
  EXPECT_EQ(server->State()->lastVerb, 2);
  // Not loaded: no menu.
  o->Destroy();
  WMenu other(true, nullptr);
  EXPECT_FALSE(o->AppendVerbMenu(&other, 100, 200));
}

TEST_F(EmbedTest, RectanglesAreKeptInHimetricAndExtentsReachTheObject) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* o = CreateDocument(container, Rect(10, 20, 96, 48));
  ASSERT_NE(o, nullptr);
  // HIMETRIC, y upwards.
  const RECT& h = o->EObject()->rect;
  EXPECT_GT(h.top, h.bottom);
  EXPECT_NEAR(h.right - h.left, 96 * 2540 / MillimetresToPixelsX(2540), 30);
  VxEmbedState* s = server->State();
  EXPECT_NEAR(s->lastExtent.cx, h.right - h.left, 1);
  EXPECT_NEAR(s->lastExtent.cy, h.top - h.bottom, 1);
  // Moving keeps the size; sizing keeps the place and tells the object.
  ASSERT_TRUE(o->Move(Point(50, 60)));
  WRect r = o->GetRectangle();
  EXPECT_EQ(r.x, 50);
  EXPECT_EQ(r.y, 60);
  EXPECT_EQ(r.width, 96);
  EXPECT_EQ(r.height, 48);
  LONG sets = s->extentSets;
  ASSERT_TRUE(o->SetSize(Point(40, 30)));
  r = o->GetRectangle();
  EXPECT_EQ(r.x, 50);
  EXPECT_EQ(r.width, 40);
  EXPECT_EQ(r.height, 30);
  EXPECT_EQ(s->extentSets, sets + 1);
  EXPECT_EQ(o->GetSize().cx, 40);
  // In screen coordinates the origin moves with the form.
  POINT origin = {50, 60};
  ClientToScreen(form->GetHandle(), &origin);
  EXPECT_EQ(o->GetRectangle(true).x, origin.x);
  // An object without a rectangle sits at (50, 50)-(100, 100).
  WOleObject* plain = new WOleObject();
  objects.push_back(plain);
  ASSERT_TRUE(plain->Create(container, VXEMBED_DOC_PROGID, nullptr));
  r = plain->GetRectangle();
  EXPECT_EQ(r.x, 50);
  EXPECT_EQ(r.y, 50);
  EXPECT_EQ(r.width, 50);
  EXPECT_EQ(r.height, 50);
}

TEST_F(EmbedTest, ObjectExtentsAreFollowedAndClamped) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* o = CreateDocument(container, Rect(0, 0, 10, 10));
  ASSERT_NE(o, nullptr);
  // The object took the size of its rectangle at creation; it is given its own again.
  SIZEL own = {VXEMBED_EXTENT_X, VXEMBED_EXTENT_Y};
  o->EObject()->oleObject->SetExtent(DVASPECT_CONTENT, &own);
  EXPECT_EQ(o->GetObjectExtent().cx, VXEMBED_EXTENT_X);
  EXPECT_EQ(o->GetObjectExtent().cy, VXEMBED_EXTENT_Y);
  struct Listener : WObject {
    int updates = 0;
    WSize size;
    WBool Updated(WObject*, WEventData* d) {
      size = static_cast<WExtentsEventData*>(d)->size;
      return ++updates, true;
    }
  } l;
  o->SetEventHandler(UpdateExtentsEvent, &l, W_EVENT_HANDLER(&Listener::Updated));
  ASSERT_TRUE(o->SetUseObjectExtents(true));
  const RECT& h = o->EObject()->rect;
  EXPECT_EQ(h.right - h.left, VXEMBED_EXTENT_X);
  EXPECT_EQ(h.top - h.bottom, VXEMBED_EXTENT_Y);
  EXPECT_EQ(l.updates, 1);
  EXPECT_EQ(l.size.cx, MillimetresToPixelsX(VXEMBED_EXTENT_X));
  // The size follows the object: SetSize is ignored, SetRectangle only moves.
  EXPECT_TRUE(o->SetSize(Point(5, 5)));
  EXPECT_EQ(h.right - h.left, VXEMBED_EXTENT_X);
  ASSERT_TRUE(o->SetRectangle(Rect(20, 30, 5, 5)));
  EXPECT_EQ(o->GetRectangle().x, 20);
  EXPECT_NEAR(h.right - h.left, VXEMBED_EXTENT_X, 30) << "within a pixel";
  // An extent of 30000 x 30000 at the origin is clamped to 20478 x 20478.
  ASSERT_TRUE(o->Move(Point(0, 0)));
  SIZEL big = {30000, 30000};
  o->EObject()->oleObject->SetExtent(DVASPECT_CONTENT, &big);
  o->EObject()->UpdateExtents(nullptr, true);
  EXPECT_EQ(h.right - h.left, 20478);
  EXPECT_EQ(h.top - h.bottom, 20478);
}

TEST_F(EmbedTest, IconicObjectsDrawTheirIconAspect) {
  ASSERT_TRUE(container->InitializeContainer());
  // Not loaded: only the option bit.
  WOleObject loose;
  EXPECT_TRUE(loose.SetUseIconicAspect(true));
  EXPECT_TRUE(loose.GetUseIconicAspect());
  WOleObject* o = CreateDocument(container, Rect(30, 30, 60, 40));
  ASSERT_NE(o, nullptr);
  o->Repaint();
  EXPECT_EQ(PixelAt(form->GetHandle(), 60, 50), VXEMBED_DEFAULT_COLOR);
  ASSERT_TRUE(o->SetUseIconicAspect(true));
  EXPECT_EQ(o->EObject()->format.dwAspect, static_cast<DWORD>(DVASPECT_ICON));
  o->Repaint();
  EXPECT_EQ(server->State()->lastDrawAspect, static_cast<DWORD>(DVASPECT_ICON));
  EXPECT_EQ(PixelAt(form->GetHandle(), 60, 50), VXEMBED_ICON_COLOR);
  // An object shown as an icon is not activated in place.
  IOleInPlaceSite* ips = SiteInterface<IOleInPlaceSite>(o, IID_IOleInPlaceSite);
  ASSERT_NE(ips, nullptr);
  EXPECT_EQ(ips->CanInPlaceActivate(), S_FALSE);
  ASSERT_TRUE(o->SetUseIconicAspect(false));
  EXPECT_EQ(ips->CanInPlaceActivate(), S_OK);
  ips->Release();
  o->Repaint();
  EXPECT_EQ(PixelAt(form->GetHandle(), 60, 50), VXEMBED_DEFAULT_COLOR);
}

TEST_F(EmbedTest, ControlSiteLocksAndConvertsCoordinates) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* c = new WOleObject();
  objects.push_back(c);
  WRect r = Rect(10, 10, 60, 30);
  ASSERT_TRUE(c->Create(container, VXEMBED_CONTROL_PROGID, &r));
  VxEmbedState* s = server->State();
  ASSERT_TRUE(c->DoVerb(OLEIVERB_INPLACEACTIVATE));
  ASSERT_EQ(s->inPlaceActive, 1);
  EXPECT_TRUE(c->GetActive());
  EXPECT_EQ(s->contextPosition.left, 10);
  EXPECT_EQ(s->contextPosition.bottom, 40);
  EXPECT_EQ(s->contextClip.right, 0x7FFFFFFF);
  IOleControlSite* site = SiteInterface<IOleControlSite>(c, IID_IOleControlSite);
  ASSERT_NE(site, nullptr);
  // Two locks and a deactivation request keep it active; the second unlock deactivates.
  EXPECT_EQ(site->LockInPlaceActive(TRUE), S_OK);
  EXPECT_EQ(site->LockInPlaceActive(TRUE), S_OK);
  c->DeactivateInplaceObject(true);
  EXPECT_EQ(s->inPlaceActive, 1);
  EXPECT_EQ(site->LockInPlaceActive(FALSE), S_OK);
  EXPECT_EQ(s->inPlaceActive, 1);
  EXPECT_EQ(site->LockInPlaceActive(FALSE), S_OK);
  EXPECT_EQ(s->inPlaceActive, 0);
  EXPECT_FALSE(c->GetActive());
  // HIMETRIC to container pixels and back.
  POINTL himetric = {2540, 5080};
  POINTF pixels = {0, 0};
  EXPECT_EQ(site->TransformCoords(nullptr, &pixels, XFORMCOORDS_HIMETRICTOCONTAINER), E_POINTER);
  EXPECT_EQ(site->TransformCoords(&himetric, nullptr, XFORMCOORDS_HIMETRICTOCONTAINER), E_POINTER);
  ASSERT_EQ(site->TransformCoords(&himetric, &pixels, XFORMCOORDS_HIMETRICTOCONTAINER), S_OK);
  EXPECT_FLOAT_EQ(pixels.x, static_cast<float>(MillimetresToPixelsX(2540)));
  POINTL back = {0, 0};
  ASSERT_EQ(site->TransformCoords(&back, &pixels, XFORMCOORDS_CONTAINERTOHIMETRIC), S_OK);
  EXPECT_NEAR(back.x, 2540, 30);
  EXPECT_NEAR(back.y, 5080, 60);
  EXPECT_EQ(site->ShowPropertyFrame(), E_NOTIMPL);
  site->Release();
}

TEST_F(EmbedTest, LinksContainerWalksTheLinksAndChangesThem) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* doc = CreateDocument(container, Rect(0, 0, 10, 10));
  ASSERT_NE(doc, nullptr);
  WOleObject* link = new WOleObject();
  objects.push_back(link);
  ASSERT_TRUE(link->Create(container, VXEMBED_LINK_TEXT, nullptr));
  WOleEmbeddedObjectHandler* site = container->IContainer()->GetContainerSite();
  ASSERT_TRUE(site->GetHasLinks());
  WIOleUILinkContainer links;
  links.AddRef();
  EXPECT_EQ(links.GetNextLink(0), 0u) << "no site bound";
  ASSERT_TRUE(links.SetSite(site));
  EXPECT_FALSE(links.SetSite(site));
  DWORD l = links.GetNextLink(0);
  EXPECT_EQ(l, reinterpret_cast<DWORD>(link->EObject()));
  EXPECT_EQ(links.GetNextLink(l), 0u);
  // Null links fail.
  DWORD options = 0;
  EXPECT_EQ(links.GetLinkUpdateOptions(0, &options), E_FAIL);
  EXPECT_EQ(links.UpdateLink(0, TRUE, FALSE), E_FAIL);
  EXPECT_EQ(links.CancelLink(0), E_FAIL);
  // The source as the dialog shows it.
  LPSTR name = nullptr, full = nullptr, shortType = nullptr;
  ULONG fileLength = 0;
  BOOL available = TRUE, selected = FALSE;
  ASSERT_HRESULT_SUCCEEDED(
      links.GetLinkSource(l, &name, &fileLength, &full, &shortType, &available, &selected));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "C:\\vxembed-link-source.txt");
  EXPECT_EQ(fileLength, strlen(name));
  EXPECT_STREQ(full, "Vexmol Test Link");
  EXPECT_STREQ(shortType, "VxShort");
  CoTaskMemFree(name);
  CoTaskMemFree(full);
  CoTaskMemFree(shortType);
  // Update options go to the object and mark the links changed.
  EXPECT_FALSE(links.changed);
  ASSERT_EQ(links.SetLinkUpdateOptions(l, OLEUPDATE_ONCALL), S_OK);
  EXPECT_TRUE(links.changed);
  ASSERT_EQ(links.GetLinkUpdateOptions(l, &options), S_OK);
  EXPECT_EQ(options, static_cast<DWORD>(OLEUPDATE_ONCALL));
  EXPECT_FALSE(link->GetHotLink());
  // A link whose source file is missing cannot be updated: the box says so.
  DeleteFileW(VXEMBED_LINK_SOURCE);
  {
    Boxes boxes;
    EXPECT_EQ(links.UpdateLink(l, TRUE, FALSE), MK_E_NOOBJECT);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() >= 1; }));
    EXPECT_EQ(boxes.LastText(), "Could not update link.");
  }
  // A source given as a plain file name without validation; then the link is cancelled and
  // the object becomes static.
  std::string file = temp.File("other source.txt");
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(h);
  ULONG eaten = 0;
  EXPECT_EQ(links.SetLinkSource(l, const_cast<LPSTR>(file.c_str()), static_cast<ULONG>(file.size()),
                                &eaten, FALSE),
            S_OK);
  ASSERT_HRESULT_SUCCEEDED(
      links.GetLinkSource(l, &name, &fileLength, nullptr, nullptr, &available, nullptr));
  EXPECT_STREQ(name, file.c_str());
  // Without validation no class is read, so the source is not marked available.
  EXPECT_FALSE(available);
  CoTaskMemFree(name);
  links.changed = false;
  ASSERT_EQ(links.CancelLink(l), S_OK);
  EXPECT_TRUE(links.changed);
  EXPECT_EQ(link->EObject()->creationKind, kindStatic);
  EXPECT_FALSE(site->GetHasLinks());
  EXPECT_EQ(links.GetNextLink(0), 0u);
  links.Release();
}

namespace {

// Conversion needs the convert dialog, which Wine does not provide: this runs in the child of
// OleMessageFilter.DialogsThroughTheStandIn, which loads the tests' stand-in oledlg.dll.
class OleStandinChildConvert : public EmbedTest {
 protected:
  void SetUp() override {
    if (!GetEnvironmentVariableA("VEXMOL_OLE_STANDIN", nullptr, 0))
      GTEST_SKIP() << "runs in the child of OleMessageFilter.DialogsThroughTheStandIn";
    standin = LoadLibraryA((vxtest::SelfFolder() + "ole-standin\\oledlg.dll").c_str());
    ASSERT_NE(standin, nullptr);
    script = reinterpret_cast<VxStandinConvertScriptFn>(
        reinterpret_cast<void*>(GetProcAddress(standin, "VxStandinConvertScript")));
    calls = reinterpret_cast<VxStandinConvertCallsFn>(
        reinterpret_cast<void*>(GetProcAddress(standin, "VxStandinConvertCalls")));
    ASSERT_TRUE(script && calls && GetModuleHandleA("oledlg.dll") == standin);
    EmbedTest::SetUp();
  }
  HMODULE standin = nullptr;
  VxStandinConvertScriptFn script = nullptr;
  VxStandinConvertCallsFn calls = nullptr;
};

}  // namespace

TEST_F(OleStandinChildConvert, ConvertedObjectKeepsItsDataInTheDocument) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* o = CreateDocument(container, Rect(10, 10, 40, 30));
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(o->PropertyPut(0, VXDOC_COLOR, VT_I4, static_cast<long>(RGB(7, 8, 9))));
  ASSERT_TRUE(o->Update());
  WULong id = o->GetObjectID();
  // A cancelled dialog changes nothing.
  script(OLEUI_CANCEL, 0, nullptr);
  EXPECT_FALSE(o->ConvertObject());
  CLSID seen = {};
  EXPECT_EQ(calls(&seen), 1);
  EXPECT_TRUE(IsEqualCLSID(seen, CLSID_VxDocument));
  // Converted to the control class and back: the object is made again from its own
  // sub-storage each time, so its data is still there.
  script(OLEUI_OK, CF_SELECTCONVERTTO, &CLSID_VxControl);
  ASSERT_TRUE(o->ConvertObject());
  EXPECT_TRUE(o->GetOpened());
  EXPECT_EQ(o->GetObjectID(), id);
  EXPECT_EQ(std::string(o->GetObjectClassID().GetAnsiText()), VXEMBED_CONTROL_TEXT);
  EXPECT_TRUE(o->GetOleControl());
  script(OLEUI_OK, CF_SELECTCONVERTTO, &CLSID_VxDocument);
  ASSERT_TRUE(o->ConvertObject());
  EXPECT_EQ(std::string(o->GetObjectClassID().GetAnsiText()), VXEMBED_DOC_TEXT);
  LONG color = 0;
  ASSERT_TRUE(o->PropertyGet(0, VXDOC_COLOR, VT_I4, &color));
  EXPECT_EQ(color, static_cast<LONG>(RGB(7, 8, 9)));
  EXPECT_TRUE(container->IContainer()->GetContainerSite()->GetDirty());
  // And the document keeps it when reopened.
  std::string path = temp.File("converted.vxd");
  WString name(path.c_str());
  ASSERT_TRUE(container->SaveContainer(&name));
  container->UninitializeContainer();
  WOleContainer* again = NewContainer(nullptr);
  ASSERT_TRUE(again->InitializeContainer(&name));
  WOleObject* back = again->GetFirstObject();
  ASSERT_NE(back, nullptr);
  objects.push_back(back);
  EXPECT_EQ(back->GetObjectID(), id);
  color = 0;
  ASSERT_TRUE(back->PropertyGet(0, VXDOC_COLOR, VT_I4, &color));
  EXPECT_EQ(color, static_cast<LONG>(RGB(7, 8, 9)));
}

namespace {

// An object class that fixes the class Create(container, rect) makes.
class RegisteredDocument : public WOleObject {
 public:
  const WChar* GetRegisteredClass() override { return VXEMBED_DOC_PROGID; }
};

// Answers the Insert Object dialog of this process from a second thread: picks the list entry
// of the given text and presses OK (no text: Cancel). Counts the dialogs it saw.
class InsertObjectAnswerer {
 public:
  explicit InsertObjectAnswerer(const char* pick) : _pick(pick) {
    _thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  ~InsertObjectAnswerer() {
    InterlockedExchange(&_stop, 1);
    WaitForSingleObject(_thread, 10000);
    CloseHandle(_thread);
  }
  LONG Seen() const { return _seen; }
  bool Picked() const { return _picked != 0; }
  // The dialog came without the entry: Wine's dialog walks the registry's classes by index,
  // and skips one when a parallel test removes a class key meanwhile.
  bool Missed() const { return _seen > 0 && !_picked && _pick; }

 private:
  static BOOL CALLBACK FindList(HWND child, LPARAM out) {
    char cls[32] = {};
    GetClassNameA(child, cls, sizeof(cls));
    if (lstrcmpiA(cls, "ListBox") != 0 || !IsWindowVisible(child)) return TRUE;
    *reinterpret_cast<HWND*>(out) = child;
    return FALSE;
  }
  static DWORD WINAPI Run(LPVOID p) {
    InsertObjectAnswerer* self = static_cast<InsertObjectAnswerer*>(p);
    while (!self->_stop) {
      HWND box = oletest::FindOwnBox();
      char title[64] = {};
      if (box) GetWindowTextA(box, title, sizeof(title));
      if (box && lstrcmpA(title, "Insert Object") == 0) {
        InterlockedIncrement(&self->_seen);
        HWND list = nullptr;
        EnumChildWindows(box, FindList, reinterpret_cast<LPARAM>(&list));
        LRESULT at = list && self->_pick ? SendMessageA(list, LB_FINDSTRINGEXACT, -1,
                                                        reinterpret_cast<LPARAM>(self->_pick))
                                         : LB_ERR;
        if (at != LB_ERR) {
          SendMessageA(list, LB_SETCURSEL, at, 0);
          SendMessageA(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list));
          InterlockedExchange(&self->_picked, 1);
        }
        int button = at != LB_ERR ? IDOK : IDCANCEL;
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
        while (!self->_stop && IsWindow(box)) WaitForSingleObject(GetCurrentThread(), 10);
      }
      WaitForSingleObject(GetCurrentThread(), 10);
    }
    return 0;
  }
  const char* _pick;
  HANDLE _thread = nullptr;
  volatile LONG _stop = 0;
  volatile LONG _seen = 0;
  volatile LONG _picked = 0;
  vxtest::ExpectDialogs _expect;
};

}  // namespace

TEST_F(EmbedTest, CreateWithoutAClassNameUsesTheRegisteredClassElseTheInsertObjectDialog) {
  ASSERT_TRUE(container->InitializeContainer());
  WRect r = Rect(10, 10, 40, 30);
  {
    // A class that names its class: made without a dialog.
    InsertObjectAnswerer answerer(nullptr);
    RegisteredDocument* fixed = new RegisteredDocument();
    objects.push_back(fixed);
    ASSERT_TRUE(fixed->Create(container, &r));
    EXPECT_STREQ(fixed->GetClass().GetAnsiText(), VXEMBED_DOC_PROGID);
    EXPECT_EQ(answerer.Seen(), 0);
  }
  {
    // The dialog cancelled: nothing is made.
    InsertObjectAnswerer answerer(nullptr);
    WOleObject* cancelled = new WOleObject();
    objects.push_back(cancelled);
    EXPECT_FALSE(cancelled->Create(container, &r));
    EXPECT_EQ(answerer.Seen(), 1);
    EXPECT_FALSE(cancelled->GetOpened());
  }
  {
    // The class the user picks in the dialog is made, shown and saved.
    WOleObject* picked = new WOleObject();
    objects.push_back(picked);
    LONG verbs = server->State()->verbs;
    bool made = false;
    for (int attempt = 0; attempt < 5 && !made; ++attempt) {
      InsertObjectAnswerer answerer(VXEMBED_DOC_TYPE);
      made = picked->Create(container, &r);
      EXPECT_TRUE(made || answerer.Missed()) << "attempt " << attempt;
      if (!answerer.Missed()) EXPECT_TRUE(answerer.Picked());
      if (!made && !answerer.Missed()) break;
    }
    ASSERT_TRUE(made);
    EXPECT_TRUE(picked->GetOpened());
    EXPECT_STREQ(picked->GetClass().GetAnsiText(), VXEMBED_DOC_PROGID);
    EXPECT_EQ(server->State()->verbs, verbs + 1);
    EXPECT_FALSE(picked->GetUseIconicAspect());
  }
}

TEST_F(EmbedTest, SetClassRemakesTheObjectAndTheIconicAspectIsKept) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* o = new WOleObject();
  objects.push_back(o);
  // Not loaded and no container: nothing to make it in.
  EXPECT_FALSE(o->SetClass(VXEMBED_DOC_PROGID));
  ASSERT_TRUE(o->SetClass(VXEMBED_DOC_PROGID, container));
  EXPECT_STREQ(o->GetClass().GetAnsiText(), VXEMBED_DOC_PROGID);
  // Loaded: made again of the new class in its own container.
  ASSERT_TRUE(o->SetClass(VXEMBED_INPLACE_PROGID));
  EXPECT_TRUE(o->GetOpened());
  EXPECT_STREQ(o->GetClass().GetAnsiText(), VXEMBED_INPLACE_PROGID);

  EXPECT_EQ(o->GetIconicAspect().GetHandle(), nullptr);
  WIcon icon(LoadIconA(nullptr, MAKEINTRESOURCEA(32516)), false);
  EXPECT_TRUE(o->SetIconicAspect(icon));
  EXPECT_EQ(o->GetIconicAspect().GetHandle(), icon.GetHandle());
}
