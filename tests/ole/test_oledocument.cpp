// Container documents with embedded objects of the tests' server: create, save,
// reopen (also in another process), crafted and damaged documents, save as,
// single-object files.
#include <cstddef>
#include <functional>

#include <vexmol/werror.hpp>

#include "embedtest.hpp"

using namespace embedtest;

namespace {

// Places a document in the test's temporary folder. Tests reopen files by this same path, so a
// name has to be unique within one test unless the file is meant to be reused.
std::string DocPath(const vxtest::TempFolder& t, const char* name) { return t.File(name); }

// The records of a document as the library reads them back.
std::vector<WOleObjectRecord> Records(const RawDocument& raw) {
  std::vector<WOleObjectRecord> out;
  if (raw.list.size() < 12) return out;
  DWORD count = 0;
  memcpy(&count, raw.list.data() + 4, 4);
  // The stream length bounds the loop as well as the count, so an exaggerated count cannot read
  // past the end. Two whole records need 12 + 2 * 56 = 124 bytes; with 123 the second is left out.
  for (DWORD i = 0; i < count && 12 + (i + 1) * 56 <= raw.list.size(); ++i) {
    WOleObjectRecord r;
    memcpy(&r, raw.list.data() + 12 + i * 56, 56);
    out.push_back(r);
  }
  return out;
}

bool HasStorage(const RawDocument& raw, const wchar_t* name) {
  for (const std::wstring& s : raw.storages)
    if (s == name) return true;
  return false;
}

// Reads a whole file so that two states of a document can be compared byte for byte. The result is
// empty when the file cannot be opened, just as for a file of length zero.
std::vector<unsigned char> FileBytes(const std::string& path) {
  std::vector<unsigned char> out;
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return out;
  unsigned char buffer[4096];
  DWORD read = 0;
  // At the end of the file ReadFile succeeds with zero bytes read, so both conditions are needed
  // to stop the loop.
  while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
    out.insert(out.end(), buffer, buffer + read);
  CloseHandle(file);
  return out;
}

// Renames a sub-storage behind the library's back, so that the list still names an element that is
// no longer there. The document must be closed in every container first, because the root is
// opened for exclusive access.
bool RenameStorage(const std::string& path, const wchar_t* from, const wchar_t* to) {
  // Widens the path one char at a time, which is correct for ASCII paths; others would need a real
  // conversion.
  std::wstring wide(path.begin(), path.end());
  IStorage* root = nullptr;
  if (FAILED(StgOpenStorage(wide.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr,
                            0, &root)))
    return false;
  bool ok = SUCCEEDED(root->RenameElement(from, to)) && SUCCEEDED(root->Commit(STGC_DEFAULT));
  root->Release();
  return ok;
}

// Counts by walking the container's own list from GetFirstObject to the null that ends it.
int CountObjects(WOleContainer* c) {
  int n = 0;
  for (WOleObject* o = c->GetFirstObject(); o; o = c->GetNextObject(o)) ++n;
  return n;
}

// Asks the object's server for the colour through automation. -1 stands for a failed call and
// cannot be confused with a real colour, because RGB leaves the top byte zero.
LONG ColorOf(WOleObject* o) {
  LONG color = -1;
  if (!o->PropertyGet(0, VXDOC_COLOR, VT_I4, &color)) return -1;
  return color;
}

}  // namespace

TEST_F(EmbedTest, NewUntitledDocumentHasTheClassAndAnEmptyList) {
  ASSERT_TRUE(container->InitializeContainer());
  IStorage* root = container->IContainer()->GetContainerSite()->GetRootStorage();
  ASSERT_NE(root, nullptr);
  // The class id on the root storage marks the file as a container document;
  // FileOfAnotherKindIsRefused covers the opposite case, a storage with a different class.
  CLSID clsid;
  ASSERT_HRESULT_SUCCEEDED(ReadClassStg(root, &clsid));
  const CLSID expected = {
      0xF08593F0, 0x0011, 0x00CD, {0x97, 0x8E, 0x00, 0x80, 0x5F, 0x78, 0x95, 0x15}};
  EXPECT_TRUE(IsEqualCLSID(clsid, expected));
  std::string path = DocPath(temp, "empty.vxd");
  WString name(path.c_str());
  ASSERT_TRUE(container->SaveContainer(&name));
  container->UninitializeContainer();
  RawDocument raw = ReadRaw(path);
  ASSERT_TRUE(raw.opened);
  // With no objects the list stream is the bare header: its own size (12), a record count of 0,
  // and a third value of 1. Records() and the crafted lists below build on this layout.
  ASSERT_EQ(raw.list.size(), 12u);
  DWORD header[3];
  memcpy(header, raw.list.data(), 12);
  EXPECT_EQ(header[0], 12u);
  EXPECT_EQ(header[1], 0u);
  EXPECT_EQ(header[2], 1u);
}

TEST_F(EmbedTest, CreatedObjectIsLoadedRunsAndAnswersItsClass) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* o = CreateDocument(container, Rect(10, 20, 80, 40));
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->GetOpened());
  EXPECT_EQ(o->GetObjectID(), 1u);
  EXPECT_EQ(std::string(o->GetClass().GetAnsiText()), VXEMBED_DOC_PROGID);
  EXPECT_EQ(std::string(o->GetObjectClassID().GetAnsiText()), VXEMBED_DOC_TEXT);
  EXPECT_EQ(std::string(o->GetUserType(USERCLASSTYPE_FULL).GetAnsiText()), VXEMBED_DOC_TYPE);
  EXPECT_EQ(std::string(o->GetUserType(USERCLASSTYPE_SHORT).GetAnsiText()), "VxShort");
  WRect r = o->GetRectangle();
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, 20);
  EXPECT_EQ(r.width, 80);
  EXPECT_EQ(r.height, 40);
  EXPECT_TRUE(o->GetSelected());
  EXPECT_EQ(container->GetCurrentObject(), o);
  // The document object has no IDispatch of its own: bound through its
  // coclass's default interface, found in the type library inside the server
  // DLL.
  EXPECT_TRUE(o->GetUsingAutomation());
  EXPECT_EQ(ColorOf(o), static_cast<LONG>(VXEMBED_DEFAULT_COLOR));
  // The index works out to 4, while the object answers at index 0. The call has to be refused, and
  // it is given no variable to write to.
  EXPECT_FALSE(o->PropertyGet(-1 + 5, VXDOC_COLOR, VT_I4, nullptr)) << "another index";
  // Host names reach the object, and a new application title reaches it again.
  EXPECT_EQ(std::wstring(server->State()->hostApp), L"_untitled");
  WOleApplicationObject* app = WOleApplicationObject::GetOleApplicationObject();
  ASSERT_NE(app, nullptr);
  WString oldTitle = app->GetApplicationTitle();
  EXPECT_TRUE(app->SetApplicationTitle("Renamed host"));
  EXPECT_EQ(std::wstring(server->State()->hostApp), L"Renamed host");
  // Puts the old title back, since the application object is reached through a static call and
  // outlives this test's changes.
  app->SetApplicationTitle(oldTitle);
  // A second object takes the next id; a create runs only once.
  WOleObject* second = CreateDocument(container, Rect(100, 20, 50, 50));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetObjectID(), 2u);
  // Calling Create on an object that already exists must fail without adding a second entry, which
  // the count of two below confirms.
  EXPECT_FALSE(second->Create(container, VXEMBED_DOC_PROGID, nullptr));
  EXPECT_EQ(CountObjects(container), 2);
}

// Tries a class id and then a ProgID that are not registered. A failed Create must return false,
// leave the object unopened and put nothing in the container's list.
TEST_F(EmbedTest, UnknownClassFailsWithItsBoxAndLeavesNothing) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* o = new WOleObject();
  objects.push_back(o);
  Boxes boxes;
  EXPECT_FALSE(o->Create(container, "{6A1F3C20-5B7D-4E19-9C44-2B8E0D7F1A09}", nullptr));
  // The message box is waited for with a running message loop, because it need not have been
  // counted yet when Create returns.
  ASSERT_TRUE(vxtest::PumpUntil([&] { return boxes.Count() >= 1; }));
  EXPECT_EQ(boxes.LastText(), "Could not instantiate object.");
  EXPECT_FALSE(o->GetOpened());
  EXPECT_EQ(CountObjects(container), 0);
  EXPECT_FALSE(o->Create(container, "No.Such.Class", nullptr));
}

TEST_F(EmbedTest, ObjectDrawsItsPictureOnTheForm) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* o = CreateDocument(container, Rect(30, 30, 60, 40));
  ASSERT_NE(o, nullptr);
  o->Repaint();
  // The object covers x 30 to 90 and y 30 to 70, so (60, 50) is its centre: 30 + 60 / 2 and 30 +
  // 40 / 2. The point (200, 200) lies well outside and shows that the colour does not spill over
  // the form.
  EXPECT_EQ(PixelAt(form->GetHandle(), 60, 50), VXEMBED_DEFAULT_COLOR);
  EXPECT_NE(PixelAt(form->GetHandle(), 200, 200), VXEMBED_DEFAULT_COLOR);
  // A colour changed by automation shows on the next drawing.
  ASSERT_TRUE(o->PropertyPut(0, VXDOC_COLOR, VT_I4, static_cast<long>(RGB(0, 200, 0))));
  o->Repaint();
  EXPECT_EQ(PixelAt(form->GetHandle(), 60, 50), RGB(0, 200, 0));
  // Hidden objects do not draw.
  EXPECT_TRUE(o->SetVisible(false));
  ASSERT_TRUE(o->PropertyPut(0, VXDOC_COLOR, VT_I4, static_cast<long>(RGB(200, 0, 0))));
  // The count is taken after the colour change, so a drawing caused by the change itself is not
  // blamed on Repaint.
  LONG draws = server->State()->draws;
  o->Repaint();
  EXPECT_EQ(server->State()->draws, draws);
}

// The two objects differ in rectangle, colour and id, so data swapped between them on reading
// would show. The first keeps the default colour while the second gets its own.
TEST_F(EmbedTest, DocumentSurvivesSaveAndReopenWithIdsRectanglesAndData) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* a = CreateDocument(container, Rect(10, 10, 60, 30));
  WOleObject* b = CreateDocument(container, Rect(100, 50, 40, 70));
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(b->PropertyPut(0, VXDOC_COLOR, VT_I4, static_cast<long>(RGB(1, 2, 3))));
  EXPECT_TRUE(b->SetAutoActivateAction(2));
  std::string path = DocPath(temp, "two.vxd");
  WString name(path.c_str());
  ASSERT_TRUE(container->SaveContainer(&name));
  EXPECT_FALSE(container->GetDirty());
  container->UninitializeContainer();

  WForm* otherForm = nullptr;
  WOleContainer* other = NewContainer(&otherForm);
  std::vector<WOleObject*> announced;
  // Collects the objects that loading creates. They come into being inside InitializeContainer, so
  // the handler has to be attached before that call or the announcements are missed.
  struct Listener : WObject {
    std::vector<WOleObject*>* seen;
    WBool OnNew(WObject*, WEventData* d) {
      seen->push_back(static_cast<WNewObjectEventData*>(d)->object);
      return true;
    }
  } listener;
  listener.seen = &announced;
  otherForm->SetEventHandler(NewObjectEvent, &listener, W_EVENT_HANDLER(&Listener::OnNew));
  ASSERT_TRUE(other->InitializeContainer(&name));
  ASSERT_EQ(announced.size(), 2u);
  // Loaded objects go into the fixture's list, like the ones the test makes with new, so that they
  // are deleted with the rest.
  for (WOleObject* o : announced) objects.push_back(o);
  // The list order and the objects' ids, rectangles, options and data come
  // back.
  WOleObject* first = other->GetFirstObject();
  WOleObject* second = other->GetNextObject(first);
  ASSERT_TRUE(first && second);
  // The checks look objects up by id, so they hold whichever one the container lists first. If
  // both had the same id, the map would keep one entry and one of the two count checks would fail.
  std::map<unsigned, WOleObject*> byId = {{first->GetObjectID(), first},
                                          {second->GetObjectID(), second}};
  ASSERT_EQ(byId.count(1), 1u);
  ASSERT_EQ(byId.count(2), 1u);
  WRect ra = byId[1]->GetRectangle(), rb = byId[2]->GetRectangle();
  EXPECT_EQ(ra.x, 10);
  EXPECT_EQ(ra.width, 60);
  EXPECT_EQ(rb.y, 50);
  EXPECT_EQ(rb.height, 70);
  EXPECT_EQ(ColorOf(byId[2]), static_cast<LONG>(RGB(1, 2, 3)));
  EXPECT_EQ(ColorOf(byId[1]), static_cast<LONG>(VXEMBED_DEFAULT_COLOR));
  EXPECT_EQ(byId[2]->GetAutoActivateAction(), 2);
  EXPECT_EQ(std::string(otherForm->GetText().GetAnsiText()), path);
}

// Opens a document written by the parent process and checks it; exit codes name
// the failure.
VXTEST_CHILD(ReopenInChild) {
  char path[MAX_PATH] = {};
  // The path comes through the environment, which the child inherits from the test that starts it.
  // Codes 10 to 13 mean that the setup failed, 14 that the document did not open, and 15 to 17
  // that its contents are wrong.
  if (!GetEnvironmentVariableA("VX_EMBED_DOC", path, MAX_PATH)) return 10;
  if (!WOleInitialize()) return 11;
  int code = 0;
  {
    // The server, form and container live in this inner block so that their destructors run before
    // WOleUnInitialize below.
    EmbedServer server;
    if (!server.Ready()) return 12;
    WForm form;
    if (!form.Create(nullptr, Rect(0, 0, 300, 200), "Child")) return 13;
    WOleContainer c(&form);
    WString name(path);
    if (!c.InitializeContainer(&name)) {
      code = 14;
    } else {
      int n = 0;
      for (WOleObject* o = c.GetFirstObject(); o; o = c.GetNextObject(o)) {
        ++n;
        LONG color = ColorOf(o);
        // Object 1 is the document object given this colour by the parent; object 2 is the control
        // placed at x = 120. Both numbers must match DocumentWrittenHereOpensInAnotherProcess.
        if (o->GetObjectID() == 1 && color != static_cast<LONG>(RGB(9, 8, 7))) code = 15;
        if (o->GetObjectID() == 2 && (o->GetRectangle().x != 120 || !o->GetOleControl())) code = 16;
      }
      // A wrong count is reported only when no object failed its own check, so the more specific
      // code wins.
      if (code == 0 && n != 2) code = 17;
      c.UninitializeContainer();
    }
    form.Destroy();
  }
  WOleUnInitialize();
  return code;
}

TEST_F(EmbedTest, DocumentWrittenHereOpensInAnotherProcess) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* a = CreateDocument(container, Rect(10, 10, 60, 30));
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->PropertyPut(0, VXDOC_COLOR, VT_I4, static_cast<long>(RGB(9, 8, 7))));
  WOleObject* control = new WOleObject();
  objects.push_back(control);
  WRect r = Rect(120, 10, 50, 50);
  ASSERT_TRUE(control->Create(container, VXEMBED_CONTROL_PROGID, &r));
  std::string path = DocPath(temp, "child.vxd");
  WString name(path.c_str());
  ASSERT_TRUE(container->SaveContainer(&name));
  // The document is closed here before the child opens the same file.
  container->UninitializeContainer();
  // A child process gets a copy of the environment when it starts, so the variable must be set
  // before RunChild.
  SetEnvironmentVariableA("VX_EMBED_DOC", path.c_str());
  EXPECT_EQ(vxtest::RunChild("ReopenInChild"), 0u);
}

TEST_F(EmbedTest, SaveInPlaceWithThePathInAnotherCase) {
  std::string path = DocPath(temp, "Case.vxd");
  WString name(path.c_str());
  ASSERT_TRUE(container->InitializeContainer());
  ASSERT_NE(CreateDocument(container, Rect(10, 10, 30, 30)), nullptr);
  ASSERT_TRUE(container->SaveContainer(&name));
  // The second object gives the next save something new to write. Finding two records at the end
  // proves that this save reached the original file and not just that it returned true.
  ASSERT_NE(CreateDocument(container, Rect(50, 10, 30, 30)), nullptr);
  std::string upper = path;
  // The cast to unsigned char is required: toupper is undefined for negative values, which a plain
  // char can hold for non-ASCII letters.
  for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  WString other(upper.c_str());
  // Wine cannot create a new file over the open one under another spelling:
  // saved in place.
  EXPECT_TRUE(container->SaveContainer(&other));
  container->UninitializeContainer();
  EXPECT_EQ(Records(ReadRaw(path)).size(), 2u);
}

// The server refuses to save an object that has the special colour, which gives a failure that can
// be switched on and off. The failure must come back from SaveContainer with a path and without
// one, and must not clear the modified flag.
TEST_F(EmbedTest, FailedSaveIsReportedAndLeavesTheDocumentModified) {
  std::string path = DocPath(temp, "unsavable.vxd");
  WString name(path.c_str());
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* o = CreateDocument(container, Rect(10, 10, 30, 30));
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(container->SaveContainer(&name));
  EXPECT_FALSE(container->IContainer()->GetContainerSite()->GetDirty());
  ASSERT_TRUE(o->PropertyPut(0, VXDOC_COLOR, VT_I4, static_cast<long>(VXEMBED_UNSAVABLE_COLOR)));
  // The flag is set by hand so that the test does not depend on whether a property change by
  // automation marks the document.
  container->IContainer()->GetContainerSite()->SetDirty(true);
  EXPECT_FALSE(container->SaveContainer(&name));
  EXPECT_FALSE(container->SaveContainer(nullptr));
  EXPECT_TRUE(container->IContainer()->GetContainerSite()->GetDirty());
  // Once the object can save again, so can the document.
  ASSERT_TRUE(o->PropertyPut(0, VXDOC_COLOR, VT_I4, static_cast<long>(RGB(3, 3, 3))));
  EXPECT_TRUE(container->SaveContainer(nullptr));
  EXPECT_FALSE(container->IContainer()->GetContainerSite()->GetDirty());
}

// Tracks one object through three colours: the first file is saved with the default, the second is
// created with RGB(5, 5, 5) and then saved again in place with RGB(6, 6, 6). Reopening the second
// file must give the last one.
TEST_F(EmbedTest, SaveAsKeepsTheProgramsObjectsAndTheOldFile) {
  std::string first = DocPath(temp, "first.vxd"), second = DocPath(temp, "second.vxd");
  WString firstName(first.c_str()), secondName(second.c_str());
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* o = CreateDocument(container, Rect(10, 10, 30, 30));
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(container->SaveContainer(&firstName));
  ASSERT_TRUE(o->PropertyPut(0, VXDOC_COLOR, VT_I4, static_cast<long>(RGB(5, 5, 5))));
  ASSERT_TRUE(container->SaveContainer(&secondName));
  // The same WOleObject is still the container's and still works.
  EXPECT_EQ(container->GetFirstObject(), o);
  EXPECT_TRUE(o->GetOpened());
  EXPECT_EQ(std::string(container->GetDocFile().GetAnsiText()), second);
  // Later changes go to the new file; saving again keeps the object there.
  ASSERT_TRUE(o->PropertyPut(0, VXDOC_COLOR, VT_I4, static_cast<long>(RGB(6, 6, 6))));
  ASSERT_TRUE(container->SaveContainer());
  container->UninitializeContainer();
  RawDocument raw2 = ReadRaw(second);
  EXPECT_EQ(Records(raw2).size(), 1u);
  EXPECT_TRUE(HasStorage(raw2, L"WOle_Doc_Object_1"));
  RawDocument raw1 = ReadRaw(first);
  // The first file must still hold its record, so moving to the new file did not empty the old
  // one.
  EXPECT_EQ(Records(raw1).size(), 1u);

  WOleContainer* reopened = NewContainer(nullptr);
  ASSERT_TRUE(reopened->InitializeContainer(&secondName));
  ASSERT_NE(reopened->GetFirstObject(), nullptr);
  objects.push_back(reopened->GetFirstObject());
  EXPECT_EQ(ColorOf(reopened->GetFirstObject()), static_cast<LONG>(RGB(6, 6, 6)));
}

TEST_F(EmbedTest, DestroyedObjectLeavesTheDocument) {
  std::string path = DocPath(temp, "destroy.vxd");
  WString name(path.c_str());
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* a = CreateDocument(container, Rect(10, 10, 30, 30));
  WOleObject* b = CreateDocument(container, Rect(50, 10, 30, 30));
  ASSERT_TRUE(a && b);
  a->Destroy();
  // Destroy ends the embedded object but not the C++ one, which can still be asked for its state
  // and is deleted later.
  EXPECT_FALSE(a->GetOpened());
  ASSERT_TRUE(container->SaveContainer(&name));
  container->UninitializeContainer();
  RawDocument raw = ReadRaw(path);
  // The survivor is not renumbered: it keeps id 2 and the storage named after it, while number 1
  // is simply absent from both the storages and the list.
  EXPECT_FALSE(HasStorage(raw, L"WOle_Doc_Object_1"));
  EXPECT_TRUE(HasStorage(raw, L"WOle_Doc_Object_2"));
  ASSERT_EQ(Records(raw).size(), 1u);
  EXPECT_EQ(Records(raw)[0].id, 2);
}

TEST_F(EmbedTest, IdsFillTheGapsAndRunOut) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleEmbeddedObjectHandler* site = container->IContainer()->GetContainerSite();
  WOleObject* objs[4];
  for (int i = 0; i < 4; ++i) {
    objs[i] = CreateDocument(container, Rect(10 * i, 10, 8, 8));
    ASSERT_NE(objs[i], nullptr);
  }
  // Ids start at 1, so the array index is one less than the id: objs[2] has id 3, and ids 1, 2 and
  // 4 stay in use.
  objs[2]->Destroy();  // id 3
  // Asking for a new id does not reserve it: the create that follows is given the same 3, the
  // lowest free number, rather than 5.
  EXPECT_EQ(site->NewObjectID(), 3);
  WOleObject* next = CreateDocument(container, Rect(0, 50, 8, 8));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetObjectID(), 3u);
}

// ---- the modified flag
// --------------------------------------------------------------------------

namespace {

// Keeps the objects a container announces, for the test to delete.
struct Announced : WObject {
  // Not owned. It must be set before the handler is attached, because OnNew uses it without a
  // check.
  std::vector<WOleObject*>* into = nullptr;
  WBool OnNew(WObject*, WEventData* d) {
    into->push_back(static_cast<WNewObjectEventData*>(d)->object);
    return false;
  }
};

// Returns the sink through which an object reports changes to its container, so tests can send
// such reports themselves. The caller owns a reference and must release it. The result is null
// when there is no object, no embedded object behind it, or no such interface.
IAdviseSink* SinkOf(WOleObject* o) {
  IAdviseSink* sink = nullptr;
  if (!o || !o->EObject() ||
      FAILED(o->EObject()->QueryInterface(IID_IAdviseSink, reinterpret_cast<void**>(&sink))))
    return nullptr;
  return sink;
}

}  // namespace

// Every change a user makes or an object reports marks the document modified;
// a document just opened or just saved is not.
TEST_F(EmbedTest, ChangesMarkTheDocumentModifiedOpeningAndSavingClearIt) {
  std::string path = DocPath(temp, "dirty.vxd");
  WString name(path.c_str());
  ASSERT_TRUE(container->InitializeContainer());
  EXPECT_FALSE(container->GetDirty());
  ASSERT_NE(CreateDocument(container, Rect(10, 10, 40, 40)), nullptr);
  EXPECT_TRUE(container->GetDirty()) << "inserting an object";
  ASSERT_NE(CreateDocument(container, Rect(80, 10, 40, 40)), nullptr);
  ASSERT_TRUE(container->SaveContainer(&name));
  EXPECT_FALSE(container->GetDirty());
  Announced announced;
  // Each LoadContainer below makes new objects; sending them straight to the fixture's list gets
  // them deleted at the end.
  announced.into = &objects;
  form->SetEventHandler(NewObjectEvent, &announced, W_EVENT_HANDLER(&Announced::OnNew));

  // The order of the cases matters, because each one's result is saved and loaded by the next. The
  // document starts with two objects, grows to three with the insert and drops to one after the
  // two deletions. Without the insert in front, nothing would be left for the later cases to
  // change.
  struct Case {
    const char* what;
    std::function<void(WOleObject*)> change;
    bool modifies;
  } cases[] = {
      {"nothing", [](WOleObject*) {}, false},
      {"insert", [this](WOleObject*) { CreateDocument(container, Rect(150, 80, 30, 30)); }, true},
      {"destroy", [](WOleObject* o) { o->Destroy(); }, true},
      {"delete from the site",
       [this](WOleObject* o) {
         // Removes the object through the site rather than through the WOleObject, so this path
         // must mark the document by itself.
         container->IContainer()->GetContainerSite()->DeleteObject(o->EObject(), false);
       },
       true},
      {"move", [](WOleObject* o) { o->Move(VxPoint(120, 100)); }, true},
      {"move to where it is",
       [](WOleObject* o) {
         // The current position is read first, so the call asks for no real change. The same holds
         // for the two other cases that pass back what the object already has.
         WRect r = o->GetRectangle();
         o->Move(VxPoint(r.x, r.y));
       },
       false},
      {"set rectangle", [](WOleObject* o) { o->SetRectangle(Rect(5, 60, 70, 20)); }, true},
      {"set size", [](WOleObject* o) { o->SetSize(VxPoint(90, 15)); }, true},
      {"set size to the size it has",
       [](WOleObject* o) {
         WRect r = o->GetRectangle();
         o->SetSize(VxPoint(r.width, r.height));
       },
       false},
      {"set rectangle to the one it has", [](WOleObject* o) { o->SetRectangle(o->GetRectangle()); },
       false},
      {"data change reported",
       [](WOleObject* o) {
         IAdviseSink* sink = SinkOf(o);
         // A failed ASSERT leaves just this lambda, not the test; the case then fails on the
         // modified flag as well.
         ASSERT_NE(sink, nullptr);
         // The report names a metafile picture but carries no data: TYMED_NULL goes with the empty
         // medium. The notice alone has to mark the document.
         FORMATETC format = {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_NULL};
         STGMEDIUM medium = {};
         sink->OnDataChange(&format, &medium);
         sink->Release();
       },
       true},
      {"save reported",
       [](WOleObject* o) {
         IAdviseSink* sink = SinkOf(o);
         ASSERT_NE(sink, nullptr);
         sink->OnSave();
         sink->Release();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(container->LoadContainer(name));
    EXPECT_FALSE(container->GetDirty()) << "a document just opened";
    WOleObject* first = container->GetFirstObject();
    ASSERT_NE(first, nullptr);
    // The change is made right after the clean state was checked, so the flag read below can be
    // put down to this one call.
    c.change(first);
    EXPECT_EQ(container->GetDirty(), c.modifies);
    // Saves in place, including after cases that changed nothing. This clears the flag and carries
    // the case's result over to the next load.
    ASSERT_TRUE(container->SaveContainer());
    EXPECT_FALSE(container->GetDirty()) << "a document just saved";
  }
}

// An untitled document has no file of its own: a save without a path fails
// with an error and keeps the work marked as not saved.
TEST_F(EmbedTest, SavingAnUntitledDocumentWithoutAPathFails) {
  ASSERT_TRUE(container->InitializeContainer());
  ASSERT_NE(CreateDocument(container, Rect(10, 10, 40, 40)), nullptr);
  ASSERT_TRUE(container->GetDirty());
  WString empty("");
  // Two ways of calling SaveContainer without naming a file. While the document is untitled both
  // must fail in the same way.
  const WString* paths[] = {nullptr, &empty};
  for (const WString* p : paths) {
    SCOPED_TRACE(p ? "empty path" : "no path");
    ::SetLastError(0);
    EXPECT_FALSE(container->SaveContainer(p));
    // The last error was reset just before the save, so a value left over from an earlier call
    // cannot satisfy this check.
    EXPECT_EQ(WError::GetLastError(), static_cast<WULong>(ERROR_INVALID_NAME));
    EXPECT_TRUE(container->GetDirty());
    EXPECT_EQ(std::string(container->GetDocFile().GetAnsiText()), "");
  }
  // Given a path, it is saved there and from then on in place.
  std::string path = DocPath(temp, "titled.vxd");
  WString name(path.c_str());
  ASSERT_TRUE(container->SaveContainer(&name));
  EXPECT_FALSE(container->GetDirty());
  ASSERT_NE(CreateDocument(container, Rect(60, 10, 40, 40)), nullptr);
  // Now that the document has a file, the same two arguments that failed above mean saving in
  // place.
  EXPECT_TRUE(container->SaveContainer(nullptr));
  EXPECT_TRUE(container->SaveContainer(&empty));
  EXPECT_FALSE(container->GetDirty());
  container->UninitializeContainer();
  // One object dates from before the document had a path and one from after it, so two records
  // show that the failed saves lost nothing and the later save was written.
  EXPECT_EQ(Records(ReadRaw(path)).size(), 2u);
}

// ---- leaks
// -------------------------------------------------------------------------------------

namespace {

// The lowest free slot of the process's handle table, as the value of a new
// handle: leaked handles fill the table and push it up. (Wine's
// GetProcessHandleCount succeeds with a count of 0.)
DWORD FreeHandleSlot() {
  // The event serves only as a probe and is closed at once, so measuring does not itself use up a
  // slot.
  HANDLE probe = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // Windows handle values are multiples of 4, so dividing gives the slot number: a handle of 0x1C4
  // (452) means slot 113.
  DWORD slot = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(probe)) / 4;
  CloseHandle(probe);
  return slot;
}

}  // namespace

// Reopening a document again and again leaves no memory, kernel handle or
// server object behind once the program deleted the objects it was given.
TEST_F(EmbedTest, ReopeningADocumentLeavesNothingBehind) {
  std::vector<WOleObject*> given;
  Announced announced;
  announced.into = &given;
  // The empty document shows what the container itself costs per reopening; the one with eight
  // objects adds the cost of loading and releasing objects.
  for (int count : {0, 8}) {
    SCOPED_TRACE(std::to_string(count) + " objects");
    WForm* f = nullptr;
    WOleContainer* c = NewContainer(&f);
    ASSERT_NE(c, nullptr);
    std::string path = DocPath(temp, ("reopened" + std::to_string(count) + ".vxd").c_str());
    WString name(path.c_str());
    ASSERT_TRUE(c->InitializeContainer());
    for (int i = 0; i < count; ++i)
      ASSERT_NE(CreateDocument(c, Rect(10 + 40 * (i % 4), 10 + 40 * (i / 4), 30, 30)), nullptr);
    ASSERT_TRUE(c->SaveContainer(&name));
    // Attached after the first objects were created, so that `given` starts empty and holds just
    // what the loads announce. The reopen check compares its size with the expected count.
    f->SetEventHandler(NewObjectEvent, &announced, W_EVENT_HANDLER(&Announced::OnNew));
    auto reopen = [&] {
      std::vector<WOleObject*> former;
      // The previous objects are set aside before loading, because the load fills `given` with new
      // ones. They are deleted after LoadContainer has returned, not while it is still replacing
      // the old document.
      former.swap(given);
      bool ok = c->LoadContainer(name) && given.size() == static_cast<size_t>(count);
      for (WOleObject* o : former) delete o;
      return ok;
    };
    // Ten reopenings come before the baseline, so that caches and other one-time allocations are
    // not counted as leaks.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(reopen());
    const LONG live = server->State()->live;
    const size_t blocks = vxtest::BusyHeapBlocks();
    const DWORD slot = FreeHandleSlot();
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(reopen());
    const DWORD slotAfter = FreeHandleSlot();
    const size_t blocksAfter = vxtest::BusyHeapBlocks();
    // Server objects must match exactly, while heap blocks and handles get a margin because other
    // activity in the process can move them a little.
    EXPECT_EQ(server->State()->live, live) << "server objects left alive";
    // One block a reopen leaked before: a flat heap stays far below 100.
    EXPECT_LT(blocksAfter, blocks + 50) << blocks << " busy blocks before, " << blocksAfter;
    // A handle lost on each of the 100 reopenings would push the slot up by about 100, far beyond
    // the margin of 20.
    EXPECT_LT(slotAfter, slot + 20) << "handle slot " << slot << " before, " << slotAfter;
    c->UninitializeContainer();
    // The last set of objects is still undeleted and passes to the fixture. `given` must then be
    // cleared, since the second round shares it and its first reopen would otherwise delete these
    // objects too, leaving the fixture to delete them again.
    for (WOleObject* o : given) objects.push_back(o);
    given.clear();
  }
}

// ---- crafted and damaged documents
// ------------------------------------------------------------

class CraftedDocument : public EmbedTest {
 protected:
  // A document with two sound objects (ids 1 and 2) of known colours.
  std::string MakeDocument(const char* file) {
    // Uses the fixture's own container and leaves it closed, so the file is free for damage and
    // for Open. The colours follow the ids: RGB(1, 1, 1) for object 1 and RGB(2, 2, 2) for object
    // 2. EXPECT is used instead of ASSERT because ASSERT cannot return from a function with a
    // result.
    std::string path = DocPath(temp, file);
    WString name(path.c_str());
    EXPECT_TRUE(container->InitializeContainer());
    WOleObject* a = CreateDocument(container, Rect(10, 10, 30, 30));
    WOleObject* b = CreateDocument(container, Rect(60, 10, 30, 30));
    EXPECT_TRUE(a && b);
    if (a) a->PropertyPut(0, VXDOC_COLOR, VT_I4, static_cast<long>(RGB(1, 1, 1)));
    if (b) b->PropertyPut(0, VXDOC_COLOR, VT_I4, static_cast<long>(RGB(2, 2, 2)));
    EXPECT_TRUE(container->SaveContainer(&name));
    container->UninitializeContainer();
    // The records as the library saved them are the raw material for the crafted lists, which vary
    // one detail at a time.
    good = Records(ReadRaw(path));
    EXPECT_EQ(good.size(), 2u);
    return path;
  }
  // Opens the document in a new container, answering any box; the objects found
  // by id.
  WOleContainer* Open(const std::string& path, WBool* opened, std::map<unsigned, LONG>* colors) {
    // The container is returned still initialized, even when opening failed, so that callers can
    // try to save it before they close it.
    WOleContainer* c = NewContainer(nullptr);
    WString name(path.c_str());
    // Lives for this one call, so boxesSeen counts the boxes of this opening and not those of
    // earlier ones.
    Boxes boxes;
    *opened = c->InitializeContainer(&name);
    // After a refused opening the list is expected to be empty, so the map stays as it was passed
    // in. Entries are added but never removed here, so a caller that reuses a map has to clear it
    // first.
    for (WOleObject* o = c->GetFirstObject(); o; o = c->GetNextObject(o)) {
      objects.push_back(o);
      (*colors)[o->GetObjectID()] = ColorOf(o);
    }
    boxesSeen = boxes.Count();
    return c;
  }
  std::vector<WOleObjectRecord> good;
  // Overwritten by each Open, so it must be checked before the next document is opened.
  LONG boxesSeen = 0;
};

TEST_F(CraftedDocument, DamagedListsAreRefusedOrLoadedWholeWithoutLosingSoundObjects) {
  std::string path = MakeDocument("crafted.vxd");
  ASSERT_EQ(good.size(), 2u);
  // A record that is zero apart from its size is treated as an unused entry and skipped. That
  // differs from a record with real data and id 0, which makes the whole document fail; see
  // IdZeroRecordDoesNotTakeOrDestroyALaterObject.
  WOleObjectRecord zero = {};
  zero.size = 56;
  WOleObjectRecord badId = good[1];
  badId.id = 0x7FFF;
  WOleObjectRecord negative = good[1];
  negative.id = -5;
  WOleObjectRecord orphan = good[1];
  orphan.id = 40;  // no sub-storage of that name
  std::vector<unsigned char> truncated = ListBytes(12, 2, good);
  // Cuts the list to 88 bytes: the header, the whole first record and 20 of the second record's 56
  // bytes, while the header still promises two records.
  truncated.resize(12 + 56 + 20);
  std::vector<unsigned char> many = ListBytes(12, 32767, good);
  struct Case {
    const char* what;
    std::vector<unsigned char> list;
    // Sizes that differ from the usual ones are not all errors: headers of 8 and 20 bytes and
    // records of 60 are expected to load, while a header of 4, a huge one and a record size of 0
    // are refused.
    bool opens;
    std::vector<unsigned> ids;  // objects that must be there
  };
  Case cases[] = {
      {"sound list", ListBytes(12, 2, good), true, {1, 2}},
      {"count far beyond the stream", ListBytes(12, 0x10000000, good), false, {}},
      {"count of 32767 over two records", many, false, {}},
      {"truncated second record", truncated, false, {}},
      {"header size 20", ListBytes(20, 2, good), true, {1, 2}},
      {"header size 8", ListBytes(8, 2, good), true, {1, 2}},
      {"header size 4", ListBytes(4, 2, good), false, {}},
      {"header size huge", ListBytes(0x7FFFFFF0, 2, good), false, {}},
      {"record size 0", ListBytes(12, 2, good, 0), false, {}},
      {"record size 60", ListBytes(12, 2, good, 60), true, {1, 2}},
      {"zero record first", ListBytes(12, 3, {zero, good[0], good[1]}), true, {1, 2}},
      {"id out of range", ListBytes(12, 2, {good[0], badId}), false, {}},
      {"negative id", ListBytes(12, 2, {negative, good[0]}), false, {}},
      {"duplicate id", ListBytes(12, 3, {good[0], good[0], good[1]}), false, {}},
      {"record without its sub-storage", ListBytes(12, 3, {orphan, good[0], good[1]}), false, {}},
      {"empty stream", {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases rewrite the list of the same file, so the sub-storages have to survive each
    // opening and closing; the checks at the end of the loop make sure that the next case starts
    // from intact data.
    ASSERT_TRUE(WriteList(path, c.list));
    WBool opened = false;
    std::map<unsigned, LONG> colors;
    WOleContainer* doc = Open(path, &opened, &colors);
    EXPECT_EQ(opened, c.opens);
    // Comparing the number of objects as well as the ids catches extra objects, such as one made
    // from the zero record, and partial loads of refused documents.
    EXPECT_EQ(colors.size(), c.ids.size());
    for (unsigned id : c.ids) {
      ASSERT_EQ(colors.count(id), 1u) << "object " << id;
      EXPECT_EQ(colors[id], static_cast<LONG>(id == 1 ? RGB(1, 1, 1) : RGB(2, 2, 2)));
    }
    doc->UninitializeContainer();
    // Nothing of the sound objects went away in the file.
    RawDocument raw = ReadRaw(path);
    EXPECT_TRUE(HasStorage(raw, L"WOle_Doc_Object_1"));
    EXPECT_TRUE(HasStorage(raw, L"WOle_Doc_Object_2"));
  }
}

namespace {

// Makes object 1 of a closed document unloadable, or loadable again, by adding or removing a
// stream that the tests' server looks for. The object's own data is not touched, so its colour can
// be checked after the repair.
bool SetRefusal(const std::string& path, bool on) {
  std::wstring wide(path.begin(), path.end());
  IStorage* root = nullptr;
  if (FAILED(StgOpenStorage(wide.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr,
                            0, &root)))
    return false;
  IStorage* sub = nullptr;
  // Compound files require sub-storages to be opened for exclusive access, whatever the mode of
  // the root.
  bool ok = SUCCEEDED(root->OpenStorage(L"WOle_Doc_Object_1", nullptr,
                                        STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub));
  if (ok) {
    if (on) {
      IStream* stream = nullptr;
      // The stream stays empty because its presence is enough. STGM_CREATE replaces a stream left
      // from an earlier call.
      ok = SUCCEEDED(sub->CreateStream(L"VxRefuse", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE,
                                       0, 0, &stream));
      if (stream) stream->Release();
    } else {
      ok = SUCCEEDED(sub->DestroyElement(L"VxRefuse"));
    }
    // Commits go from the inside out: first the sub-storage, then the root that contains it.
    ok = ok && SUCCEEDED(sub->Commit(STGC_DEFAULT));
    sub->Release();
  }
  ok = ok && SUCCEEDED(root->Commit(STGC_DEFAULT));
  root->Release();
  return ok;
}

// UnknownClassFailsWithItsBoxAndLeavesNothing uses this same class id and needs it unregistered,
// so a test that adds the key has to take it away again.
const char* missingServerKey = "CLSID\\{6A1F3C20-5B7D-4E19-9C44-2B8E0D7F1A09}";

bool RegisterMissingServer(bool on) {
  // Removes the class key with everything below it. The result is false when the key does not
  // exist, so each removal must be paired with an earlier registration.
  if (!on) return RegDeleteTreeA(HKEY_CLASSES_ROOT, missingServerKey) == ERROR_SUCCESS;
  HKEY key = nullptr;
  std::string sub = std::string(missingServerKey) + "\\InprocServer32";
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const char value[] = "C:\\vx-uninstalled-server.dll";
  bool ok = RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           sizeof(value)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

}  // namespace

TEST_F(CraftedDocument, ObjectThatCannotLoadRefusesTheDocumentAndLeavesItUnchanged) {
  struct Case {
    const char* what;
    // Each pair must cancel out completely. The last case also changes the registry, which lasts
    // beyond this process, so its restore step has to undo both the key and the class id in the
    // file.
    std::function<bool(const std::string&)> breakIt;
    std::function<bool(const std::string&)> restore;
    // Wine's OleLoad gives an object whose server is missing (class not
    // registered, or its DLL gone) the default handler instead of failing: such
    // an object stays in the list without its server, and its data passes
    // through a save unchanged.
    bool openedByWine;
  } cases[] = {
      {"server refuses the data", [](const std::string& p) { return SetRefusal(p, true); },
       [](const std::string& p) { return SetRefusal(p, false); }, false},
      {"class not registered",
       [](const std::string& p) {
         return SetStorageClass(p, L"WOle_Doc_Object_1", CLSID_VxMissing);
       },
       [](const std::string& p) {
         return SetStorageClass(p, L"WOle_Doc_Object_1", CLSID_VxDocument);
       },
       true},
      {"server DLL uninstalled",
       [](const std::string& p) {
         return RegisterMissingServer(true) &&
                SetStorageClass(p, L"WOle_Doc_Object_1", CLSID_VxMissing);
       },
       [](const std::string& p) {
         return RegisterMissingServer(false) &&
                SetStorageClass(p, L"WOle_Doc_Object_1", CLSID_VxDocument);
       },
       true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // MakeDocument works on the fixture's container, and the one from the previous round has
    // already been used and closed, so each round gets a new one.
    container = NewContainer(nullptr);
    std::string file = "broken" + std::to_string(n++) + ".vxd";
    std::string path = MakeDocument(file.c_str());
    ASSERT_TRUE(c.breakIt(path));
    // Taken after the damage: what must stay unchanged is the broken file as the library found it.
    const std::vector<unsigned char> before = FileBytes(path);
    WBool opened = false;
    std::map<unsigned, LONG> colors;
    WOleContainer* doc = Open(path, &opened, &colors);
    if (!c.openedByWine) {
      // The object shows its failure and the document is not opened in part.
      EXPECT_FALSE(opened);
      EXPECT_TRUE(colors.empty());
      EXPECT_GE(boxesSeen, 1);
      // A refused document must not be saved in place, since its list is empty in memory and
      // writing it would wipe the objects still in the file.
      EXPECT_FALSE(doc->SaveContainer());
      doc->UninitializeContainer();
      EXPECT_TRUE(FileBytes(path) == before) << "the refused document is left unchanged";
    } else {
      EXPECT_TRUE(opened);
      // Object 2 is sound and must answer with its colour. For object 1 only its presence is
      // checked, because without its server no particular answer can be expected.
      EXPECT_EQ(colors[2], static_cast<LONG>(RGB(2, 2, 2)));
      EXPECT_EQ(colors.count(1), 1u);
      WOleObject* added = CreateDocument(doc, Rect(100, 100, 20, 20));
      ASSERT_NE(added, nullptr);
      // The new object gets 3 because the object without its server still occupies id 1. Had that
      // id been handed out again, the new object's data would have gone into the old one's
      // storage.
      EXPECT_EQ(added->GetObjectID(), 3u);
      ASSERT_TRUE(doc->SaveContainer());
      doc->UninitializeContainer();
      RawDocument raw = ReadRaw(path);
      EXPECT_TRUE(HasStorage(raw, L"WOle_Doc_Object_1"));
      std::vector<WOleObjectRecord> records = Records(raw);
      EXPECT_EQ(records.size(), 3u);
      bool kept = false;
      for (const WOleObjectRecord& r : records)
        if (r.id == 1) kept = true;
      EXPECT_TRUE(kept) << "the record of the object without its server was written back";
    }
    // Repaired, the object loads again with its data.
    ASSERT_TRUE(c.restore(path));
    colors.clear();
    Open(path, &opened, &colors);
    EXPECT_TRUE(opened);
    // In the cases that opened, the object added above was saved too, giving three; the refused
    // document still has its original two.
    EXPECT_EQ(colors.size(), c.openedByWine ? 3u : 2u);
    // Object 1 has its first colour back, which for the cases that opened also shows that its data
    // went through a save without its server undamaged.
    EXPECT_EQ(colors[1], static_cast<LONG>(RGB(1, 1, 1)));
  }
}

TEST_F(CraftedDocument, IdZeroRecordDoesNotTakeOrDestroyALaterObject) {
  std::string path = MakeDocument("idzero.vxd");
  WOleObjectRecord zeroId = good[0];
  zeroId.id = 0;  // a record with data but no id
  // The record without an id comes before the sound ones, so a loader that gave it the next free
  // number would take id 1 away from the real object 1.
  ASSERT_TRUE(WriteList(path, ListBytes(12, 3, {zeroId, good[0], good[1]})));
  WBool opened = false;
  std::map<unsigned, LONG> colors;
  const std::vector<unsigned char> before = FileBytes(path);
  WOleContainer* doc = Open(path, &opened, &colors);
  EXPECT_FALSE(opened);
  EXPECT_EQ(colors.size(), 0u);
  EXPECT_FALSE(doc->SaveContainer());
  doc->UninitializeContainer();
  EXPECT_TRUE(FileBytes(path) == before);
  RawDocument raw = ReadRaw(path);
  EXPECT_TRUE(HasStorage(raw, L"WOle_Doc_Object_1"));
  EXPECT_TRUE(HasStorage(raw, L"WOle_Doc_Object_2"));
  // Writing the sound list back proves that the refusal cost nothing: both objects load with their
  // colours.
  ASSERT_TRUE(WriteList(path, ListBytes(12, 2, good)));
  colors.clear();
  Open(path, &opened, &colors);
  EXPECT_TRUE(opened);
  EXPECT_EQ(colors[1], static_cast<LONG>(RGB(1, 1, 1)));
  EXPECT_EQ(colors[2], static_cast<LONG>(RGB(2, 2, 2)));
}

// Every damaged copy of a three-object document opens whole or not at all; a
// refused one is left byte for byte as it was, and nothing can be saved over it.
TEST_F(CraftedDocument, DamagedDocumentOpensWholeOrFailsAndStaysUnchanged) {
  std::string path = DocPath(temp, "three.vxd");
  {
    WString name(path.c_str());
    ASSERT_TRUE(container->InitializeContainer());
    // Ids are given out from 1, so object i gets id i + 1 and the red value equals the id. The
    // checks at the end rely on this to work out the colour from the record.
    for (int i = 0; i < 3; ++i) {
      WOleObject* o = CreateDocument(container, Rect(10 + 60 * i, 10, 40, 40));
      ASSERT_NE(o, nullptr);
      ASSERT_TRUE(o->PropertyPut(0, VXDOC_COLOR, VT_I4, static_cast<long>(RGB(i + 1, 0, 0))));
    }
    ASSERT_TRUE(container->SaveContainer(&name));
    container->UninitializeContainer();
  }
  RawDocument sound = ReadRaw(path);
  const std::vector<WOleObjectRecord> good = Records(sound);
  ASSERT_EQ(good.size(), 3u);
  // Exactly the header and three records, 12 + 3 * 56 = 180 bytes, so that offsets and cuts below
  // are measured from a known length.
  const std::vector<unsigned char> list(sound.list.begin(), sound.list.begin() + 12 + 3 * 56);

  struct Case {
    std::string what;
    std::function<bool(const std::string&)> damage;
    // Set when the damage makes the list name an object that cannot be loaded, so that a message
    // box is expected. Damage to the list's structure can be refused without one.
    bool namesNoObject;  // refused: the object it names shows its failure
  };
  std::vector<Case> cases;
  auto listCase = [&](const std::string& what, std::vector<unsigned char> bytes,
                      bool namesNoObject = false) {
    cases.push_back(
        {what, [bytes](const std::string& p) { return WriteList(p, bytes); }, namesNoObject});
  };
  auto field = [&](int record, size_t offset, LONG value) {
    std::vector<unsigned char> bytes = list;
    // Overwrites one 4-byte field and leaves the rest sound: record 1 at offset 8 is byte 12 + 56
    // + 8 = 76.
    memcpy(bytes.data() + 12 + record * 56 + offset, &value, 4);
    return bytes;
  };
  const size_t idAt = offsetof(WOleObjectRecord, id);
  for (int r = 0; r < 3; ++r) {
    std::string at = "record " + std::to_string(r) + " ";
    // The id of the following record, wrapping round at the end: record 0 takes the id of record
    // 1, and record 2 that of record 0. Each choice makes a duplicate.
    const LONG other = good[(r + 1) % 3].id;
    const LONG values[] = {0, -1, 99, 0x7FFF, other};
    const char* names[] = {"id 0", "id -1", "id 99", "id 32767", "id of another record"};
    for (int v = 0; v < 5; ++v) listCase(at + names[v], field(r, idAt, values[v]), true);
    // Zeroes the twelve fields at offsets 8 to 52 one after another. No outcome is fixed for
    // these; the document may open or be refused, as long as it does so as a whole.
    for (size_t f = 8; f < 56; f += 4)
      listCase(at + "field " + std::to_string(f) + " zeroed", field(r, f, 0));
    std::vector<unsigned char> twice = list;
    // Makes two identical records and leaves the overwritten object's sub-storage without an entry
    // in the list.
    memcpy(twice.data() + 12 + ((r + 1) % 3) * 56, list.data() + 12 + r * 56, 56);
    listCase(at + "duplicated over the next", twice, true);
  }
  const LONG sizes[] = {0, 4, 52, 0x7FFFFFFF};
  for (LONG s : sizes) listCase("record size " + std::to_string(s), field(0, 0, s));
  // Only the size field changes and the records stay at offset 12, so the header now points to a
  // start that lies before, after or far beyond the real one.
  const DWORD headerSizes[] = {0, 8, 20, 0x7FFFFFFF};
  for (DWORD h : headerSizes) {
    std::vector<unsigned char> bytes = list;
    memcpy(bytes.data(), &h, 4);
    listCase("header size " + std::to_string(h), bytes);
  }
  // A count of 4 is one more than the records present, the smallest possible excess; the other is
  // far beyond any real length.
  const DWORD counts[] = {4, 0x10000000};
  for (DWORD c : counts) {
    std::vector<unsigned char> bytes = list;
    memcpy(bytes.data() + 4, &c, 4);
    listCase("count " + std::to_string(c), bytes);
  }
  // The cuts fall inside the header, right after it, inside a record, exactly between two records
  // (68), and four bytes before the end (176). The count still says three in every copy long
  // enough to contain it.
  const size_t cuts[] = {0, 4, 8, 12, 12 + 4, 12 + 30, 12 + 56, 12 + 56 + 40, 12 + 3 * 56 - 4};
  for (size_t c : cuts)
    listCase("list cut at " + std::to_string(c),
             std::vector<unsigned char>(list.begin(), list.begin() + c));
  for (const WOleObjectRecord& r : good) {
    std::wstring name = L"WOle_Doc_Object_" + std::to_wstring(r.id);
    const size_t positions[] = {0, 4, name.size() - 1};
    for (size_t at : positions) {
      std::wstring flipped = name;
      // Changes one bit so that the name no longer matches: for object 1 the final '1' (0x31)
      // becomes '9' (0x39). Bit 0x20 would not do for letters, because it changes just their case
      // and storage names are compared without regard to case.
      flipped[at] = static_cast<wchar_t>(flipped[at] ^ 0x08);
      cases.push_back(
          {"sub-storage " + std::to_string(r.id) + " byte " + std::to_string(at) + " flipped",
           [name, flipped](const std::string& p) {
             return RenameStorage(p, name.c_str(), flipped.c_str());
           },
           true});
    }
  }

  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages its own copy, so damage never adds up and the sound original stays
    // available.
    std::string copy = DocPath(temp, ("damaged" + std::to_string(n++) + ".vxd").c_str());
    ASSERT_TRUE(CopyFileA(path.c_str(), copy.c_str(), FALSE));
    ASSERT_TRUE(c.damage(copy));
    const std::vector<unsigned char> before = FileBytes(copy);
    WBool opened = false;
    std::map<unsigned, LONG> colors;
    WOleContainer* doc = Open(copy, &opened, &colors);
    // The cases do not say whether a document opens; the test accepts either result and checks
    // what must hold for it. A newly added kind of damage therefore needs no expected outcome.
    if (opened) {
      EXPECT_EQ(colors.size(), 3u) << "a document that opens opens whole";
      for (const WOleObjectRecord& r : good)
        EXPECT_EQ(colors[static_cast<unsigned>(r.id)], static_cast<LONG>(RGB(r.id, 0, 0)))
            << "object " << r.id;
    } else {
      EXPECT_EQ(colors.size(), 0u);
      if (c.namesNoObject) EXPECT_GE(boxesSeen, 1) << "the failing object shows its message";
      WString name(copy.c_str());
      // Saving is tried both with the file's own path and without a path, since either could
      // overwrite the refused document.
      EXPECT_FALSE(doc->SaveContainer(&name));
      EXPECT_FALSE(doc->SaveContainer(nullptr));
    }
    // The bytes are compared after closing, so a write made while the container shuts down would
    // be caught too.
    doc->UninitializeContainer();
    if (!opened) EXPECT_TRUE(FileBytes(copy) == before) << "a refused document is left unchanged";
  }
}

// Builds a valid compound file whose root carries the class of the embedded document instead of
// the container's. Being readable as a storage must not be enough for opening.
TEST_F(CraftedDocument, FileOfAnotherKindIsRefused) {
  std::string path = DocPath(temp, "other.stg");
  std::wstring wide(path.begin(), path.end());
  IStorage* s = nullptr;
  ASSERT_HRESULT_SUCCEEDED(
      StgCreateDocfile(wide.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &s));
  WriteClassStg(s, CLSID_VxDocument);
  s->Commit(STGC_DEFAULT);
  s->Release();
  WString name(path.c_str());
  EXPECT_FALSE(container->InitializeContainer(&name));
}

// ---- single-object files
// ------------------------------------------------------------------------

TEST_F(EmbedTest, SingleObjectFileLoadsUnderAFreshIdWithItsData) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* a = CreateDocument(container, Rect(10, 10, 30, 30));
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->PropertyPut(0, VXDOC_COLOR, VT_I4, static_cast<long>(RGB(4, 4, 4))));
  std::string path = DocPath(temp, "single.vxo");
  WString name(path.c_str());
  ASSERT_TRUE(a->Save(&name));
  RawDocument raw = ReadRaw(path);
  // A single object is saved in the same form as a document, with a list of one record and a
  // storage named after the id it has in its container.
  ASSERT_EQ(Records(raw).size(), 1u);
  EXPECT_TRUE(HasStorage(raw, L"WOle_Doc_Object_1"));
  // Loaded into the same container, where id 1 is taken: the copy gets id 2.
  WOleObject* copy = new WOleObject();
  objects.push_back(copy);
  ASSERT_TRUE(copy->Load(container, name));
  EXPECT_EQ(copy->GetObjectID(), 2u);
  EXPECT_EQ(ColorOf(copy), static_cast<LONG>(RGB(4, 4, 4)));
  EXPECT_EQ(container->GetCurrentObject(), copy);
  // Saving with the remembered path works too.
  EXPECT_TRUE(copy->Save());
  // A list without records holds nothing to load.
  ASSERT_TRUE(WriteList(path, ListBytes(12, 0, {})));
  WOleObject* none = new WOleObject();
  objects.push_back(none);
  EXPECT_FALSE(none->Load(container, name));
  EXPECT_FALSE(none->GetOpened());
}
