// A container form without the desktop's shared state: painting into a bitmap,
// hit testing, the command window, the data object of a copied object and the
// private record, the in-place frame's negotiation and the container's message
// filter.
#include <vexmol/wmenu.hpp>
#include <vexmol/woleinplace.hpp>
#include <vexmol/wolexfer.hpp>
#include <vexmol/wwinevent.hpp>

#include "olecontainer_fixture.hpp"

using olecont::ContainerTest;
using olecont::Drain;
using olecont::Rect;

namespace {

// An HDC on a white bitmap of the form's client size.
struct Bitmap {
  Bitmap(int w, int h) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC because a fresh memory DC holds a one-pixel monochrome
    // bitmap. A bitmap compatible with that would be monochrome too and could not keep the colours
    // the paint test compares.
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    RECT all = {0, 0, w, h};
    // FillRect leaves out the right and bottom edges, so {0, 0, w, h} covers the bitmap exactly.
    // Without the fill, pixels that nothing paints would have no known colour to check.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Bitmap() {
    // The bitmap must leave the DC before it is deleted, since GDI does not delete a bitmap that
    // is still selected. Putting back the old one first also lets the DC go as it was created.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// Returning TRUE goes on to the next window and FALSE ends the enumeration at the first match. The
// HWND behind p is written only on a match, so the caller's null stays when there is none.
BOOL CALLBACK FindCommandWindow(HWND w, LPARAM p) {
  char name[64] = {};
  GetClassNameA(w, name, sizeof name);
  if (lstrcmpA(name, "WOleMsgWinClass") != 0) return TRUE;
  *reinterpret_cast<HWND*>(p) = w;
  return FALSE;
}

HWND CommandWindowOf(HWND form) {
  HWND found = nullptr;
  // EnumThreadWindows lists the top-level windows of the form's thread, hidden ones included,
  // which is how a window that is never shown can be found. If the thread has several of this
  // class, the first one listed is returned.
  EnumThreadWindows(GetWindowThreadProcessId(form, nullptr), FindCommandWindow,
                    reinterpret_cast<LPARAM>(&found));
  return found;
}

// A data object offering one HGLOBAL format with the given bytes, and "Embedded
// Object" of a real object's data object when one is given.
class BlockData : public IDataObject {
 public:
  // The object starts with one reference, which belongs to the creator: end it with Release, not
  // delete. The bytes are copied, so the caller's buffer may go afterwards, and a reference on
  // inner is held until the destructor.
  BlockData(CLIPFORMAT cf, const void* bytes, SIZE_T size, IDataObject* inner)
      : _refs(1), _cf(cf), _inner(inner), _size(size) {
    _bytes.assign(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size);
    if (_inner) _inner->AddRef();
  }
  ~BlockData() {
    if (_inner) _inner->Release();
  }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDataObject)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  // The count is a plain increment without interlocking, so the object has to stay on one thread.
  STDMETHODIMP_(ULONG) AddRef() override { return ++_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    // The new count is kept in a local because after delete this the member can no longer be read.
    ULONG left = --_refs;
    if (!left) delete this;
    return left;
  }
  STDMETHODIMP GetData(FORMATETC* f, STGMEDIUM* m) override {
    // The own format is matched before inner is asked, so it hides the same format offered by
    // inner. The tymed field is a set of bits, so a request for several media matches if HGLOBAL
    // is among them. Aspect and index are not looked at.
    if (f->cfFormat == _cf && (f->tymed & TYMED_HGLOBAL)) {
      m->tymed = TYMED_HGLOBAL;
      // With no pUnkForRelease the receiver owns the block and ReleaseStgMedium frees it, which is
      // why each call allocates a new copy.
      m->pUnkForRelease = nullptr;
      // A movable block of 0 bytes is allocated as discarded and has no memory to lock, so empty
      // data gets a block of one byte.
      m->hGlobal = GlobalAlloc(GMEM_MOVEABLE, _size ? _size : 1);
      if (_size) CopyMemory(GlobalLock(m->hGlobal), _bytes.data(), _size), GlobalUnlock(m->hGlobal);
      return S_OK;
    }
    return _inner ? _inner->GetData(f, m) : DV_E_FORMATETC;
  }
  STDMETHODIMP GetDataHere(FORMATETC* f, STGMEDIUM* m) override {
    return _inner ? _inner->GetDataHere(f, m) : DV_E_FORMATETC;
  }
  STDMETHODIMP QueryGetData(FORMATETC* f) override {
    if (f->cfFormat == _cf && (f->tymed & TYMED_HGLOBAL)) return S_OK;
    return _inner ? _inner->QueryGetData(f) : DV_E_FORMATETC;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    // The COM rule for this method asks for a null ptd in the output even when the call is not
    // implemented, or the caller might try to free a stray pointer.
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD d, IEnumFORMATETC** out) override {
    // The enumeration is that of inner alone: the own format is not added to it and is found by
    // asking QueryGetData.
    return _inner ? _inner->EnumFormatEtc(d, out) : E_NOTIMPL;
  }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  ULONG _refs;
  CLIPFORMAT _cf;
  IDataObject* _inner;
  SIZE_T _size;
  std::vector<char> _bytes;
};

// Registering a name again gives the same number for the whole session, so this yields the very
// format another caller registered under that name. Registered numbers lie in 0xC000 to 0xFFFF and
// fit a CLIPFORMAT.
CLIPFORMAT Cf(const char* name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormatA(name)); }

}  // namespace

// ---- painting and hit testing
// ----------------------------------------------------------------

TEST_F(ContainerTest, PaintDrawsTheObjectsThatMeetTheClipRectangle) {
  Make(Rect(20, 20, 80, 40));
  Make(Rect(200, 100, 60, 60));
  RECT client;
  GetClientRect(form->GetHandle(), &client);
  // Rect takes x, y, width and height, so the objects cover (20,20)-(100,60) and
  // (200,100)-(260,160). The second clip ends at x = 150 and misses the second object, the third
  // begins at x = 190 and misses the first, and the last, (120,70)-(180,90), lies between them.
  // The probes (50,40) and (230,130) are inside the objects.
  struct Case {
    const char* name;
    RECT clip;
    bool first, second;
  } cases[] = {{"everything", client, true, true},
               {"only the first", {0, 0, 150, 90}, true, false},
               {"only the second", {190, 90, 300, 200}, false, true},
               {"between them", {120, 70, 180, 90}, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new white bitmap, so a colour left by the case before cannot count as
    // painted.
    Bitmap b(client.right, client.bottom);
    // Paint answers true even when the clip meets no object, as in the last case.
    EXPECT_TRUE(Site()->Paint(b.dc, c.clip));
    EXPECT_EQ(b.At(50, 40) == VXEMBED_DEFAULT_COLOR, c.first);
    EXPECT_EQ(b.At(230, 130) == VXEMBED_DEFAULT_COLOR, c.second);
    EXPECT_EQ(b.At(150, 200), RGB(255, 255, 255));
  }
}

TEST_F(ContainerTest, HitTestFindsTheTopVisibleObject) {
  WOleObject* low = Make(Rect(20, 20, 100, 100));
  WOleObject* high = Make(Rect(60, 60, 100, 100));
  // The object made last is selected and so on top.
  ASSERT_EQ(Site()->GetObjectAt(0), high->EObject());
  // low covers 20 to 120 both ways and high 60 to 160. So (30,30) is in low only, (150,150) in
  // high only, and (80,80) in both, where the order decides. The last point is in neither and
  // gives null.
  struct Case {
    POINT point;
    WOleObject* hit;
  } cases[] = {{{30, 30}, low}, {{80, 80}, high}, {{150, 150}, high}, {{300, 250}, nullptr}};
  for (const Case& c : cases) {
    WOleEmbeddedObject* got = Site()->HitTest(c.point);
    EXPECT_EQ(got, c.hit ? c.hit->EObject() : nullptr) << c.point.x << "," << c.point.y;
  }
  high->SetVisible(false);
  POINT shared = {80, 80};
  EXPECT_EQ(Site()->HitTest(shared), low->EObject());
  // This rectangle covers both objects, so a count of 1 shows that the hidden one is left out,
  // just as HitTest passes over it.
  RECT across = {0, 0, 400, 300};
  EXPECT_EQ(Site()->CountOverlaps(across), 1);
}

// ---- the command window
// ------------------------------------------------------------------------

TEST_F(ContainerTest, CommandWindowDeletesTheCurrentObjectAndKeepsAProgramsWOleObject) {
  WOleObject* mine = Make(Rect(20, 20, 80, 40));
  HWND command = CommandWindowOf(form->GetHandle());
  ASSERT_NE(command, nullptr);
  EXPECT_FALSE(IsWindowVisible(command));
  // A made-up WM_CREATE from another program must not make the window read a
  // pointer.
  PostMessageA(command, WM_CREATE, 0, 0x10);
  // A posted message waits in the thread's queue, so the queue has to be drained before its
  // effect, or the lack of one, can be checked.
  Drain();
  ASSERT_EQ(container->GetCurrentObject(), mine);
  // Command 1027 deletes the container's current object, which is why the line above first makes
  // sure that mine is still the current one.
  PostMessageA(command, WM_COMMAND, 1027, 0);
  Drain();
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(container->GetCurrentObject(), nullptr);
  // The program's object is only detached: it can be used again.
  EXPECT_FALSE(mine->GetOpened());
  // Create succeeding on the same pointer shows that the WOleObject itself was not deleted with
  // the embedded object.
  EXPECT_TRUE(mine->Create(container, WString(VXEMBED_DOC_PROGID), nullptr));
  EXPECT_EQ(Count(), 1);
}

TEST_F(ContainerTest, CommandWindowRunsVerbsOfTheCurrentObject) {
  Make(Rect(20, 20, 80, 40));
  VxEmbedState* state = server->State();
  // The verb count is compared with its value from before the command, so verbs run while the
  // object was made do not disturb the test.
  LONG before = state->verbs;
  HWND command = CommandWindowOf(form->GetHandle());
  ASSERT_NE(command, nullptr);
  // Verb commands start at 513, so the verb number is the command less 513: 515 runs verb 2.
  PostMessageA(command, WM_COMMAND, 513 + 2, 0);
  Drain();
  EXPECT_EQ(state->verbs, before + 1);
  EXPECT_EQ(state->lastVerb, 2);
}

// ---- the data object of a copied object
// ---------------------------------------------------------

TEST_F(ContainerTest, DataObjectOffersTheObjectItsDescriptorIconAndRecord) {
  WOleObject* o = Make(Rect(30, 40, 80, 50));
  // The offset is where the mouse holds the object. It comes back in two places below: as dragX
  // and dragY of the private record and as pointl of the object descriptor.
  POINT offset = {5, 7};
  IDataObject* data = o->EObject()->CreateDataObject(&offset);
  ASSERT_NE(data, nullptr);
  CLIPFORMAT mine = Cf("WOLEDIHClipFormat");
  // QueryGetData needs one fitting medium among the bits asked for, so ISTORAGE with HGLOBAL
  // passes and ISTREAM alone does not. The aspect counts as well: the metafile is given as an icon
  // but refused as content.
  struct Case {
    const char* name;
    CLIPFORMAT cf;
    DWORD aspect;
    DWORD tymed;
    HRESULT answer;
  } cases[] = {
      {"object", Cf("Embedded Object"), DVASPECT_CONTENT, TYMED_ISTORAGE, S_OK},
      {"object, any of two media", Cf("Embedded Object"), DVASPECT_CONTENT,
       TYMED_ISTORAGE | TYMED_HGLOBAL, S_OK},
      {"object in a stream only", Cf("Embedded Object"), DVASPECT_CONTENT, TYMED_ISTREAM,
       DV_E_FORMATETC},
      {"descriptor", Cf("Object Descriptor"), DVASPECT_CONTENT, TYMED_HGLOBAL, S_OK},
      {"icon", CF_METAFILEPICT, DVASPECT_ICON, TYMED_MFPICT, S_OK},
      {"content metafile", CF_METAFILEPICT, DVASPECT_CONTENT, TYMED_MFPICT, DV_E_FORMATETC},
      {"record", mine, DVASPECT_CONTENT, TYMED_HGLOBAL, S_OK},
      {"text", CF_TEXT, DVASPECT_CONTENT, TYMED_HGLOBAL, DV_E_FORMATETC}};
  for (const Case& c : cases) {
    FORMATETC f = {c.cf, nullptr, c.aspect, -1, c.tymed};
    EXPECT_EQ(data->QueryGetData(&f), c.answer) << c.name;
  }

  WOlePrivateClipRecord record = {};
  ASSERT_TRUE(WOleReadPrivateRecord(data, mine, record));
  WRect r = o->GetRectangle();
  EXPECT_EQ(record.x, r.x);
  EXPECT_EQ(record.y, r.y);
  EXPECT_EQ(record.width, r.width);
  EXPECT_EQ(record.height, r.height);
  EXPECT_EQ(record.dragX, 5);
  EXPECT_EQ(record.dragY, 7);
  EXPECT_EQ(record.kind, 2);
  EXPECT_EQ(record.options, o->EObject()->options);

  FORMATETC descriptor = {Cf("Object Descriptor"), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  ASSERT_EQ(data->GetData(&descriptor, &medium), S_OK);
  OBJECTDESCRIPTOR* d = static_cast<OBJECTDESCRIPTOR*>(GlobalLock(medium.hGlobal));
  ASSERT_NE(d, nullptr);
  CLSID document;
  // The empty wide literal in front makes the compiler join the macro's narrow text into one wide
  // string, which CLSIDFromString needs. The cast suits headers that declare the parameter without
  // const.
  CLSIDFromString(const_cast<LPOLESTR>(L"" VXEMBED_DOC_TEXT), &document);
  EXPECT_TRUE(IsEqualCLSID(d->clsid, document));
  EXPECT_EQ(d->dwDrawAspect, static_cast<DWORD>(DVASPECT_CONTENT));
  EXPECT_EQ(d->pointl.x, 5);
  GlobalUnlock(medium.hGlobal);
  // The medium came from GetData, so the block is the receiver's to free. It is unlocked first and
  // d must not be used after this.
  ReleaseStgMedium(&medium);

  FORMATETC canonical;
  FORMATETC in = descriptor;
  // DATA_S_SAMEFORMATETC says that the format is already its own canonical form, so the caller
  // need not look at the output for a different one.
  EXPECT_EQ(data->GetCanonicalFormatEtc(&in, &canonical), DATA_S_SAMEFORMATETC);
  EXPECT_EQ(data->GetCanonicalFormatEtc(&in, nullptr), E_INVALIDARG);
  EXPECT_EQ(data->SetData(&in, &medium, FALSE), E_NOTIMPL);
  // The cookie starts at 1 so that the 0 checked below can only come from DAdvise, which clears it
  // even though it refuses the connection.
  DWORD cookie = 1;
  EXPECT_EQ(data->DAdvise(&in, 0, nullptr, &cookie), OLE_E_ADVISENOTSUPPORTED);
  EXPECT_EQ(cookie, 0u);
  data->Release();
}

TEST_F(ContainerTest, FormatEnumeratorWalksTheOfferedRows) {
  WOleObject* o = Make(Rect(30, 40, 80, 50));
  IDataObject* data = o->EObject()->CreateDataObject(nullptr);
  ASSERT_NE(data, nullptr);
  IEnumFORMATETC* e = nullptr;
  // Only the reading direction can be enumerated. The refusal must also leave e null, or a caller
  // could release a pointer it never got.
  EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
  EXPECT_EQ(e, nullptr);
  ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &e), S_OK);
  // Room for six rows while four are offered: Next fills the four, reports them in got and answers
  // S_FALSE because fewer came than were asked for.
  FORMATETC rows[6] = {};
  ULONG got = 0;
  EXPECT_EQ(e->Next(6, rows, &got), S_FALSE);
  ASSERT_EQ(got, 4u);
  EXPECT_EQ(rows[0].cfFormat, Cf("Embedded Object"));
  EXPECT_EQ(rows[1].cfFormat, Cf("Object Descriptor"));
  EXPECT_EQ(rows[2].cfFormat, CF_METAFILEPICT);
  EXPECT_EQ(rows[2].dwAspect, static_cast<DWORD>(DVASPECT_ICON));
  EXPECT_EQ(rows[3].cfFormat, Cf("WOLEDIHClipFormat"));
  EXPECT_EQ(e->Next(1, rows, &got), S_FALSE);
  EXPECT_EQ(e->Next(1, nullptr, &got), E_INVALIDARG);
  EXPECT_EQ(e->Reset(), S_OK);
  // Skip(3) leaves the position on the fourth and last row. The clone takes over that position and
  // then moves on its own, so its Next does not advance e. With one row left, the later Skip(2) on
  // e runs past the end and gives S_FALSE.
  EXPECT_EQ(e->Skip(3), S_OK);
  IEnumFORMATETC* clone = nullptr;
  ASSERT_EQ(e->Clone(&clone), S_OK);
  EXPECT_EQ(clone->Next(1, rows, &got), S_OK);
  EXPECT_EQ(rows[0].cfFormat, Cf("WOLEDIHClipFormat"));
  EXPECT_EQ(e->Skip(2), S_FALSE);
  clone->Release();
  e->Release();
  data->Release();
}

// ---- the private record
// ------------------------------------------------------------------------

TEST_F(ContainerTest, PrivateRecordIsReadOnlyFromAWholeBlock) {
  CLIPFORMAT mine = Cf("WOLEDIHClipFormat");
  WOlePrivateClipRecord sound = {};
  sound.x = 10;
  sound.width = 40;
  sound.height = 30;
  sound.kind = 4;
  WOlePrivateClipRecord foreignDevice = sound;
  // This record differs from the sound one in this field only, so its refusal below must come from
  // the target device and not from the size.
  foreignDevice.targetDevice = 0x12345678;
  char longer[64] = {};
  CopyMemory(longer, &sound, sizeof sound);
  // A whole record has 52 bytes: 10 and 51 are refused and 52 is read. A longer block is accepted
  // too, and the 12 bytes after the record in the 64-byte one are ignored.
  struct Case {
    const char* name;
    const void* bytes;
    SIZE_T size;
    bool read;
  } cases[] = {{"empty", "", 0, false},
               {"ten bytes", &sound, 10, false},
               {"one byte short", &sound, 51, false},
               {"whole", &sound, 52, true},
               {"longer block", longer, sizeof longer, true},
               {"a target device", &foreignDevice, 52, false}};
  for (const Case& c : cases) {
    BlockData* data = new BlockData(mine, c.bytes, c.size, nullptr);
    WOlePrivateClipRecord r = {};
    EXPECT_EQ(WOleReadPrivateRecord(data, mine, r), c.read) << c.name;
    // The width is compared only where a read is expected, which proves that the fields were
    // copied and not just that the call answered true.
    if (c.read) EXPECT_EQ(r.width, 40) << c.name;
    data->Release();
  }
}

TEST_F(ContainerTest, PasteOfAShortForeignRecordMakesNoObject) {
  WOleObject* source = Make(Rect(30, 40, 80, 50));
  IDataObject* inner = source->EObject()->CreateDataObject(nullptr);
  ASSERT_NE(inner, nullptr);
  CLIPFORMAT mine = Cf("WOLEDIHClipFormat");
  // Twelve bytes are far short of the 52 a record needs. The inner data object offers a good
  // record under the same format, but BlockData answers for that format first, so the paste gets
  // the short one.
  char shortRecord[12] = {1, 2, 3};
  // The real object offers "Embedded Object"; this program adds a damaged
  // record.
  BlockData* data = new BlockData(mine, shortRecord, sizeof shortRecord, inner);
  FORMATETC format;
  WOleCreationKind kind = 0;
  // The query succeeds because it goes by the formats offered and not by the record's content. It
  // picks the private format although "Embedded Object" is there as well, so the damage shows only
  // when the paste reads the block.
  ASSERT_TRUE(Site()->QueryCreateFromData(data, &format, &kind));
  EXPECT_EQ(format.cfFormat, mine);
  WInt before = Count();
  // The paste fails as a whole: it does not fall back to "Embedded Object", adds nothing to the
  // container and announces no object.
  EXPECT_FALSE(Site()->PasteFromData(data, &format, kind, nullptr, nullptr, true));
  EXPECT_EQ(Count(), before);
  EXPECT_TRUE(announced.seen.empty());
  data->Release();
  inner->Release();
}

TEST_F(ContainerTest, PasteFromDataPlacesTheNewObjectFromItsRecord) {
  WOleObject* source = Make(Rect(30, 40, 80, 50));
  POINT offset = {0, 0};
  IDataObject* data = source->EObject()->CreateDataObject(&offset);
  ASSERT_NE(data, nullptr);
  FORMATETC format;
  WOleCreationKind kind = 0;
  ASSERT_TRUE(Site()->QueryCreateFromData(data, &format, &kind));
  // The arguments format and kind must be those the query filled in, since they tell the paste
  // which of the offered formats to read.
  ASSERT_TRUE(Site()->PasteFromData(data, &format, kind, nullptr, nullptr, true));
  data->Release();
  ASSERT_EQ(announced.seen.size(), 1u);
  WOleObject* pasted = announced.seen[0];
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(pasted->GetOpened());
  // The new object becomes the current one and the source loses its selection, so the delete
  // command at the end acts on the pasted object.
  EXPECT_EQ(container->GetCurrentObject(), pasted);
  EXPECT_FALSE(source->GetSelected());
  EXPECT_TRUE(container->GetDirty());
  WRect from = source->GetRectangle(), to = pasted->GetRectangle();
  EXPECT_EQ(to.x, from.x);
  EXPECT_EQ(to.y, from.y);
  EXPECT_EQ(to.width, from.width);
  EXPECT_EQ(to.height, from.height);
  EXPECT_STREQ(pasted->GetClass().GetAnsiText(), source->GetClass().GetAnsiText());
  // A pasted object belongs to the library: its delete command deletes its
  // WOleObject too.
  HWND command = CommandWindowOf(form->GetHandle());
  // The count goes from 2 to 1 and the source remains. From here on pasted points to a deleted
  // WOleObject and must not be used.
  PostMessageA(command, WM_COMMAND, 1027, 0);
  Drain();
  EXPECT_EQ(Count(), 1);
}

TEST_F(ContainerTest, ClipOfAnObjectThatIsNotClippableDoesNothing) {
  WOleObject* o = Make(Rect(30, 40, 80, 50));
  ASSERT_TRUE(o->SetClippable(false));
  EXPECT_FALSE(o->Clip(true));
  EXPECT_TRUE(o->GetOpened());
  EXPECT_EQ(Count(), 1);
  // A WOleObject that was never created in a container has nothing to copy or drag, and both calls
  // answer false for it.
  WOleObject empty;
  EXPECT_FALSE(empty.Clip(false));
  EXPECT_FALSE(empty.StartDrag(1));
}

TEST_F(ContainerTest, DropEffectsFollowTheKeys) {
  WOleObject* source = Make(Rect(30, 40, 80, 50));
  POINT offset = {5, 6};
  IDataObject* data = source->EObject()->CreateDataObject(&offset);
  ASSERT_NE(data, nullptr);
  // The pointer is read from the site's field without adding a reference, so the test does not
  // release it.
  IDropTarget* target = Site()->dropTarget;
  ASSERT_NE(target, nullptr);
  POINT client = {250, 200};
  // OLE passes drag positions in screen coordinates while object rectangles are in client
  // coordinates, so the point is converted here and the results below are compared with the client
  // values 250 and 200.
  ClientToScreen(form->GetHandle(), &client);
  POINTL at = {client.x, client.y};
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  // Off until the program enables it.
  EXPECT_EQ(target->DragEnter(data, MK_LBUTTON, at, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  ASSERT_TRUE(container->SetDisableOleDragDrop(false));
  struct Case {
    const char* name;
    DWORD keys;
    DWORD effect;
  } cases[] = {{"no key", 0, DROPEFFECT_MOVE},
               {"Shift", MK_SHIFT, DROPEFFECT_MOVE},
               {"Ctrl", MK_CONTROL, DROPEFFECT_COPY},
               // The data cannot be linked.
               {"Ctrl+Shift", MK_CONTROL | MK_SHIFT, DROPEFFECT_COPY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The effect goes in as what the source allows and comes out as the one chosen, so it has to
    // be filled again before each call. Otherwise the answer of one call would limit the next.
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target->DragEnter(data, MK_LBUTTON | c.keys, at, &effect), S_OK);
    EXPECT_EQ(effect, c.effect);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // DragOver is given no data object, so the target has to work with the one it saw in
    // DragEnter.
    EXPECT_EQ(target->DragOver(MK_LBUTTON | c.keys, at, &effect), S_OK);
    EXPECT_EQ(effect, c.effect);
    EXPECT_EQ(target->DragLeave(), S_OK);
  }
  // A drop with Ctrl makes a copy where the mouse let go, less the drag offset.
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(target->DragEnter(data, MK_LBUTTON | MK_CONTROL, at, &effect), S_OK);
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  // The button is already up at the drop, so only Ctrl is left in the keys, and it makes this a
  // copy: the source stays open and the count becomes 2.
  EXPECT_EQ(target->Drop(data, MK_CONTROL, at, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  ASSERT_EQ(announced.seen.size(), 1u);
  WRect r = announced.seen[0]->GetRectangle();
  // The object's corner lands at the mouse less the drag offset in the record: 250 - 5 = 245
  // across and 200 - 6 = 194 down.
  EXPECT_EQ(r.x, 250 - 5);
  EXPECT_EQ(r.y, 200 - 6);
  EXPECT_TRUE(source->GetOpened());
  EXPECT_EQ(Count(), 2);
  // A drop without a drag that entered is refused.
  effect = DROPEFFECT_COPY;
  // The successful drop above ended the drag that had entered, so this one finds no drag and also
  // sets the effect to none.
  EXPECT_EQ(target->Drop(data, 0, at, &effect), E_FAIL);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  data->Release();
}

// ---- in-place frame
// -------------------------------------------------------------------------------

namespace {

class BorderSink : public WObject {
 public:
  WBool OnGetBorder(WObject*, WEventData* d) {
    static_cast<WBorderEventData*>(d)->rect = Rect(10, 20, 300, 200);
    return true;
  }
  WBool OnRequest(WObject*, WEventData* d) {
    WBorderWidthsEventData* w = static_cast<WBorderWidthsEventData*>(d);
    // The fields are stored in the order left, top, right, bottom, which is that of a RECT, so the
    // test can compare them with the widths by EqualRect.
    requested = {w->left, w->top, w->right, w->bottom};
    // The result of the event decides the answer to the object: 1 gives S_OK and 0 gives
    // INPLACE_E_NOTOOLSPACE.
    d->result = refuse ? 0 : 1;
    return true;
  }
  WBool OnSet(WObject*, WEventData* d) {
    set = static_cast<WBorderEventData*>(d)->rect;
    return true;
  }
  WBool OnStatus(WObject*, WEventData* d) {
    const char* text = static_cast<WSetStatusTextEventData*>(d)->text;
    // A std::string cannot be made from a null pointer, and the marker keeps a missing text apart
    // from an empty one.
    status.push_back(text ? text : "(none)");
    return true;
  }
  bool refuse = false;
  RECT requested = {};
  WRect set;
  std::vector<std::string> status;
};

IOleInPlaceFrame* FrameOf(WOleContainer* c) {
  IOleInPlaceFrame* f = nullptr;
  // QueryInterface adds a reference, so the caller must release the frame. The result stays null
  // if the interface is not given.
  c->IContainer()->QueryInterface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(&f));
  return f;
}

}  // namespace

TEST_F(ContainerTest, FrameBordersGoThroughTheFormsEvents) {
  IOleInPlaceFrame* frame = FrameOf(container);
  ASSERT_NE(frame, nullptr);
  HWND window = nullptr;
  EXPECT_EQ(frame->GetWindow(&window), S_OK);
  EXPECT_EQ(window, form->GetHandle());
  BORDERWIDTHS widths = {1, 2, 3, 4};  // left, top, right, bottom
  // Without handlers: the client rectangle and the space granted.
  RECT border = {};
  EXPECT_EQ(frame->GetBorder(&border), S_OK);
  RECT client;
  GetClientRect(form->GetHandle(), &client);
  EXPECT_TRUE(EqualRect(&border, &client));
  EXPECT_EQ(frame->RequestBorderSpace(&widths), S_OK);
  EXPECT_EQ(frame->SetBorderSpace(nullptr), S_OK);

  BorderSink sink;
  form->SetEventHandler(GetBorderEvent, &sink, W_EVENT_HANDLER(&BorderSink::OnGetBorder));
  form->SetEventHandler(RequestBorderSpaceEvent, &sink, W_EVENT_HANDLER(&BorderSink::OnRequest));
  form->SetEventHandler(SetBorderSpaceEvent, &sink, W_EVENT_HANDLER(&BorderSink::OnSet));
  EXPECT_EQ(frame->GetBorder(&border), S_OK);
  // The handler's Rect holds width and height and a RECT holds edges: 10 + 300 = 310 and 20 + 200
  // = 220.
  RECT expected = {10, 20, 310, 220};
  EXPECT_TRUE(EqualRect(&border, &expected));
  EXPECT_EQ(frame->RequestBorderSpace(&widths), S_OK);
  EXPECT_TRUE(EqualRect(&sink.requested, &widths));
  sink.refuse = true;
  EXPECT_EQ(frame->RequestBorderSpace(&widths), INPLACE_E_NOTOOLSPACE);
  // Setting the space succeeds although the sink now refuses requests, because only the request
  // event is asked for consent. The widths 1, 2, 3, 4 travel in a WRect whose fields do not mean a
  // size here: width carries the bottom and height the right.
  EXPECT_EQ(frame->SetBorderSpace(&widths), S_OK);
  // left, top, bottom, right
  EXPECT_EQ(sink.set.x, 1);
  EXPECT_EQ(sink.set.y, 2);
  EXPECT_EQ(sink.set.width, 4);
  EXPECT_EQ(sink.set.height, 3);

  // The document window raises the same events; its border starts empty.
  IOleInPlaceUIWindow* document = nullptr;
  ASSERT_EQ(Site()->QueryInterface(IID_IOleInPlaceUIWindow, reinterpret_cast<void**>(&document)),
            S_OK);
  EXPECT_EQ(document->GetBorder(&border), S_OK);
  EXPECT_TRUE(EqualRect(&border, &expected));
  // The sink still refuses from above, so the same answer here shows that the document window's
  // request reaches the same handler.
  EXPECT_EQ(document->RequestBorderSpace(&widths), INPLACE_E_NOTOOLSPACE);
  document->Release();

  form->SetEventHandler(SetStatusTextEvent, &sink, W_EVENT_HANDLER(&BorderSink::OnStatus));
  EXPECT_EQ(frame->SetStatusText(L"Ready to tint"), S_OK);
  EXPECT_EQ(frame->SetStatusText(nullptr), S_OK);
  ASSERT_EQ(sink.status.size(), 2u);
  EXPECT_EQ(sink.status[0], "Ready to tint");
  EXPECT_EQ(sink.status[1], "(none)");
  frame->Release();
}

namespace {

class MenuSink : public WObject {
 public:
  WBool OnClick(WObject*, WEventData*) {
    ++clicks;
    return true;
  }
  int clicks = 0;
};

std::string MenuText(HMENU menu, int position) {
  char text[64] = {};
  GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
  return text;
}

}  // namespace

TEST_F(ContainerTest, MergedMenuTakesTheFormsGroupsAndGivesTheFormItsMenuBack) {
  WMenu bar(true, nullptr);
  WPopupMenu* file = bar.AddPopup(new WPopupMenu("&File"));
  WPopupMenu* window = bar.AddPopup(new WPopupMenu("&Window"));
  WPopupMenu* edit = bar.AddPopup(new WPopupMenu("&Edit"));
  ASSERT_TRUE(file && window && edit);
  WMenuItem* open = file->AddItem(new WMenuItem(300, "&Open"));
  window->AddItem(new WMenuItem(301, "&Tile"));
  edit->AddItem(new WMenuItem(302, "&Undo"));
  // Position 1 puts a popup in the group counted by width[0] and position 3 in that of width[4]; 0
  // keeps it out of the merged menu. So File and Window are inserted and Edit is not. OLE leaves
  // the groups with odd indexes to the object.
  file->SetNegotiatePosition(1);
  window->SetNegotiatePosition(3);
  edit->SetNegotiatePosition(0);
  MenuSink sink;
  open->SetEventHandler(ClickEvent, &sink, W_EVENT_HANDLER(&MenuSink::OnClick));
  ASSERT_TRUE(form->SetMenu(&bar));

  IOleInPlaceFrame* frame = FrameOf(container);
  ASSERT_NE(frame, nullptr);
  HMENU shared = CreateMenu();
  OLEMENUGROUPWIDTHS widths = {};
  ASSERT_EQ(frame->InsertMenus(shared, &widths), S_OK);
  EXPECT_EQ(widths.width[0], 1);
  EXPECT_EQ(widths.width[2], 0);
  EXPECT_EQ(widths.width[4], 1);
  ASSERT_EQ(GetMenuItemCount(shared), 2);
  EXPECT_EQ(MenuText(shared, 0), "&File");
  EXPECT_EQ(MenuText(shared, 1), "&Window");
  // The shared menu holds the form's own popup handle and not a copy, which matters when the
  // shared menu is taken apart.
  EXPECT_EQ(GetSubMenu(shared, 0), file->GetHandle());
  // The object adds its own group between them.
  HMENU objectPopup = CreatePopupMenu();
  AppendMenuA(objectPopup, MF_STRING, 400, "T&int");
  InsertMenuA(shared, 1, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(objectPopup),
              "&Object");
  // The widths must describe the menu as it is before the descriptor is built: 1, 1, 0, 0, 1, 0
  // for File, Object and Window. OLE uses them to tell whose popup a command or menu message
  // belongs to.
  widths.width[1] = 1;
  HOLEMENU descriptor = OleCreateMenuDescriptor(shared, &widths);
  ASSERT_NE(descriptor, nullptr);

  // The object's in-place window.
  HWND objectWindow = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50,
                                    form->GetHandle(), nullptr, nullptr, nullptr);
  ASSERT_EQ(frame->SetMenu(shared, descriptor, objectWindow), S_OK);
  EXPECT_EQ(GetMenu(form->GetHandle()), shared);
  WMenu* composite = form->GetMenu();
  ASSERT_NE(composite, nullptr);
  // A second call keeps the first composite menu.
  EXPECT_EQ(frame->SetMenu(shared, descriptor, objectWindow), S_OK);
  EXPECT_EQ(form->GetMenu(), composite);
  // The form's command reaches its handler through the merged menu.
  SendMessageA(form->GetHandle(), WM_COMMAND, 300, 0);
  Drain();
  EXPECT_EQ(sink.clicks, 1);

  ASSERT_EQ(frame->SetMenu(nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(form->GetMenu(), &bar);
  EXPECT_EQ(GetMenu(form->GetHandle()), bar.GetHandle());
  // This has to come before DestroyMenu(shared), which destroys every popup still attached and
  // would take the form's File and Window with it. The object's popup is detached as well, so the
  // test destroys it separately.
  ASSERT_EQ(frame->RemoveMenus(shared), S_OK);
  EXPECT_EQ(GetMenuItemCount(shared), 0);
  // The form's own menu kept every popup.
  ASSERT_EQ(GetMenuItemCount(bar.GetHandle()), 3);
  EXPECT_EQ(MenuText(bar.GetHandle(), 0), "&File");
  EXPECT_EQ(GetSubMenu(bar.GetHandle(), 0), file->GetHandle());
  EXPECT_EQ(bar.GetCount(), 3);

  // Without menu negotiation the form's menu stays.
  EXPECT_TRUE(container->SetNegotiateMenus(false));
  EXPECT_FALSE(container->GetNegotiateMenus());
  // With negotiation off the call still answers S_OK, so the object carries on, but the form's
  // menu is left alone.
  EXPECT_EQ(frame->SetMenu(shared, descriptor, objectWindow), S_OK);
  EXPECT_EQ(form->GetMenu(), &bar);
  DestroyWindow(objectWindow);
  OleDestroyMenuDescriptor(descriptor);
  DestroyMenu(objectPopup);
  DestroyMenu(shared);
  // The menu bar is a local of this test while the form belongs to the fixture, so the form must
  // let go of it before it is destroyed.
  form->SetMenu(nullptr);
  frame->Release();
}

// ---- the container's message filter
// --------------------------------------------------------------

namespace {

// An active object that takes F5.
class Active : public IOleInPlaceActiveObject {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOleInPlaceActiveObject) &&
        !IsEqualIID(iid, IID_IOleWindow))
      return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  // The object lives on the test's stack, so the counts are fixed numbers and Release never
  // deletes. References do not keep it alive; the test must take it back from the frame before it
  // ends.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetWindow(HWND* w) override {
    *w = nullptr;
    return E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG m) override {
    // Only key presses are counted, so other messages shown to the object do not change offered.
    // S_OK means the key is used up and S_FALSE lets it go on to the form.
    if (m->message != WM_KEYDOWN) return S_FALSE;
    ++offered;
    return m->wParam == VK_F5 ? S_OK : S_FALSE;
  }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT r, IOleInPlaceUIWindow*, BOOL frame) override {
    resized = *r;
    onFrame = frame != FALSE;
    return S_OK;
  }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  int offered = 0;
  RECT resized = {};
  bool onFrame = false;
};

class KeySink : public WObject {
 public:
  WBool OnKey(WObject*, WEventData* d) {
    keys.push_back(static_cast<WKeyPressEventData*>(d)->virtualKey);
    return false;
  }
  std::vector<WULong> keys;
};

}  // namespace

TEST_F(ContainerTest, KeystrokesGoFirstToTheActiveObject) {
  IOleInPlaceFrame* frame = FrameOf(container);
  ASSERT_NE(frame, nullptr);
  Active active;
  ASSERT_EQ(frame->SetActiveObject(&active, L"Tint object"), S_OK);
  EXPECT_STREQ(container->GetActiveObjectName().GetAnsiText(), "Tint object");
  // No handler for the border event is set here, so the object is offered the whole client
  // rectangle, as the frame's own border and not a document window's.
  EXPECT_TRUE(container->RenegotiateBorder());
  RECT client;
  GetClientRect(form->GetHandle(), &client);
  EXPECT_TRUE(EqualRect(&active.resized, &client));
  EXPECT_TRUE(active.onFrame);

  KeySink keys;
  form->SetEventHandler(KeyDownEvent, &keys, W_EVENT_HANDLER(&KeySink::OnKey));
  ASSERT_TRUE(container->IContainer()->InstallMsgFilter());
  // The style keeps the form from painting over its child windows, such as an object's in-place
  // window. It lasts only as long as the filter is installed.
  EXPECT_TRUE(GetWindowLongA(form->GetHandle(), GWL_STYLE) & WS_CLIPCHILDREN);
  // The keys are posted so that they pass through the message loop; a sent message would go
  // straight to the window procedure.
  PostMessageA(form->GetHandle(), WM_KEYDOWN, VK_F5, 0);
  PostMessageA(form->GetHandle(), WM_KEYDOWN, VK_F6, 0);
  Drain();
  // Both keys are offered to the object. It takes F5, so only F6 reaches the form's handler: two
  // offered, one seen.
  EXPECT_EQ(active.offered, 2);
  ASSERT_EQ(keys.keys.size(), 1u);
  EXPECT_EQ(keys.keys[0], static_cast<WULong>(VK_F6));

  container->IContainer()->UninstallMsgFilter();
  EXPECT_FALSE(GetWindowLongA(form->GetHandle(), GWL_STYLE) & WS_CLIPCHILDREN);
  PostMessageA(form->GetHandle(), WM_KEYDOWN, VK_F5, 0);
  Drain();
  // Without the filter F5 goes straight to the form: the object's count stays at 2 and the form's
  // rises from 1 to 2.
  EXPECT_EQ(active.offered, 2);
  EXPECT_EQ(keys.keys.size(), 2u);
  // The frame has to give up its pointer before active goes out of scope, and the object's name is
  // cleared with it.
  frame->SetActiveObject(nullptr, nullptr);
  EXPECT_STREQ(container->GetActiveObjectName().GetAnsiText(), "");
  frame->Release();
}
