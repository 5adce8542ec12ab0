// The default COM objects: delegated and free-standing reference counting, default answers.
#include <gtest/gtest.h>

#include <vexmol/wcombase.hpp>

namespace {

// An owner that counts the calls its sub-objects pass on.
struct Owner : public IUnknown {
  LONG refs = 1;
  LONG queries = 0;
  // Any interface asked for is answered with the owner's own address, so a test can tell by the
  // pointer that a query was passed on. Each query also adds a reference that the test has to
  // release.
  STDMETHODIMP QueryInterface(REFIID, void** out) override {
    ++queries;
    *out = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  // Reaching zero deletes nothing, because the owners live on the tests' stacks; the count starts
  // at 1 for that stack object.
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
};

// An active object that only counts references. It never deletes itself, so the count can still be
// read after the window object that held it is gone.
struct Counted : public IOleInPlaceActiveObject {
  LONG refs = 1;
  STDMETHODIMP QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetWindow(HWND*) override { return E_NOTIMPL; }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(LPMSG) override { return E_NOTIMPL; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnableModeless(BOOL) override { return E_NOTIMPL; }
};

// A derived drop target whose destructor the last Release must reach.
struct Target : public WIDropTarget {
  explicit Target(bool* gone) : WIDropTarget(nullptr), gone(gone) {}
  ~Target() override { *gone = true; }
  // Points to a flag outside the object, since the flag is read after the object has been deleted.
  bool* gone;
};

}  // namespace

TEST(ComBase, SubObjectsPassTheirIUnknownToTheOwner) {
  Owner owner;
  WIOleClientSite site(&owner);
  // The owner's count runs 1, 2 (AddRef), 3 (QueryInterface), 2, 1 (the two releases). The site's
  // own count runs 0, 1, 0, -1, because the query goes straight to the owner and leaves it alone.
  EXPECT_EQ(site.AddRef(), 2u);  // the owner's answer
  EXPECT_EQ(site.refCount, 1);
  void* out = nullptr;
  EXPECT_EQ(site.QueryInterface(IID_IOleClientSite, &out), S_OK);
  EXPECT_EQ(out, &owner);
  EXPECT_EQ(owner.queries, 1);
  EXPECT_EQ(site.Release(), 2u);
  EXPECT_EQ(site.Release(), 1u);
  EXPECT_EQ(site.refCount, -1);  // bookkeeping only; the sub-object never frees itself
  EXPECT_EQ(owner.refs, 1);
}

TEST(ComBase, FreeStandingDropTargetCountsAndFreesItself) {
  bool gone = false;
  Target* target = new Target(&gone);
  // With no owner the count starts at 0, so a new object needs an AddRef before any AddRef and
  // Release pair, or that pair would free it.
  EXPECT_EQ(target->AddRef(), 1u);
  // A non-null start value shows that the failed query itself cleared the pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(target->QueryInterface(IID_IDataObject, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(target->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IDropTarget*>(target));
  // One AddRef and one successful query make 2; the refused query added nothing.
  EXPECT_EQ(target->refCount, 2);
  EXPECT_EQ(target->QueryInterface(IID_IDropTarget, &out), S_OK);
  EXPECT_EQ(target->Release(), 2u);
  EXPECT_EQ(target->Release(), 1u);
  EXPECT_FALSE(gone);
  EXPECT_EQ(target->Release(), 0u);
  // The target is deleted by now, so only the outside flag may be read.
  EXPECT_TRUE(gone);

  DWORD effect = DROPEFFECT_COPY;
  // On the stack and without an owner, so it must not be released: reaching zero would delete it.
  WIDropTarget plain(nullptr);
  POINTL pt = {0, 0};
  EXPECT_EQ(plain.DragEnter(nullptr, 0, pt, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  effect = DROPEFFECT_MOVE;
  EXPECT_EQ(plain.Drop(nullptr, 0, pt, &effect), E_FAIL);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
}

TEST(ComBase, DropSourceFollowsTheButtonsHeldAtTheStart) {
  struct Step {
    BOOL escape;
    DWORD keys;
    HRESULT answer;
  };
  // Each case feeds its steps in order to one source. The first call fixes which buttons count: in
  // the last case none was held, so pressing the left one at the second step still drops. Escape
  // is decided before the buttons, as the last step cancels with no key held, and a cancel is not
  // remembered, as the step after it continues.
  const struct {
    const char* what;
    Step steps[3];
  } cases[] = {
      {"left held, released at the third call",
       {{FALSE, MK_LBUTTON, S_OK},
        {FALSE, MK_LBUTTON | MK_SHIFT, S_OK},
        {FALSE, 0, DRAGDROP_S_DROP}}},
      {"escape",
       {{FALSE, MK_RBUTTON, S_OK},
        {TRUE, MK_RBUTTON, DRAGDROP_S_CANCEL},
        {FALSE, MK_RBUTTON, S_OK}}},
      {"no button at the start drops at once",
       {{FALSE, MK_SHIFT, DRAGDROP_S_DROP},
        {FALSE, MK_LBUTTON, DRAGDROP_S_DROP},
        {TRUE, 0, DRAGDROP_S_CANCEL}}},
  };
  for (const auto& c : cases) {
    // A new source for each case, because the remembered buttons would carry over.
    WIDropSource* source = new WIDropSource(nullptr);
    source->AddRef();
    for (const Step& s : c.steps)
      EXPECT_EQ(source->QueryContinueDrag(s.escape, s.keys), s.answer) << c.what;
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_EQ(source->Release(), 0u);
  }
}

TEST(ComBase, DispatchDefaults) {
  Owner owner;
  WIDispatch d(&owner);
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
  // Only index 0 can be valid, so index 1 is refused as out of range before the general "not
  // implemented" answer.
  EXPECT_EQ(d.GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
  EXPECT_EQ(info, nullptr);
  info = reinterpret_cast<ITypeInfo*>(1);
  EXPECT_EQ(d.GetTypeInfo(0, 0, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);
  UINT count = 9;
  EXPECT_EQ(d.GetTypeInfoCount(&count), E_NOTIMPL);
  EXPECT_EQ(count, 0u);
  DISPID id;
  EXPECT_EQ(d.GetIDsOfNames(IID_NULL, nullptr, 0, 0, &id), E_NOTIMPL);
  // The interface argument is reserved and must be IID_NULL. The two methods refuse another value
  // with different codes: this one with DISP_E_UNKNOWNINTERFACE, Invoke with E_INVALIDARG.
  EXPECT_EQ(d.GetIDsOfNames(IID_IDispatch, nullptr, 0, 0, &id), DISP_E_UNKNOWNINTERFACE);
  EXPECT_EQ(d.Invoke(0, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(d.Invoke(0, IID_IDispatch, 0, 0, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST(ComBase, SiteAndFrameDefaults) {
  Owner owner;
  // A popup without border or caption has a client area as large as the window, which the 120 by
  // 80 border check below relies on.
  HWND window =
      CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);

  WIOleClientSite client(&owner);
  IMoniker* moniker = reinterpret_cast<IMoniker*>(1);
  IOleContainer* container = reinterpret_cast<IOleContainer*>(1);
  EXPECT_EQ(client.GetMoniker(0, 0, &moniker), E_NOTIMPL);
  EXPECT_EQ(moniker, nullptr);
  EXPECT_EQ(client.GetContainer(&container), E_NOINTERFACE);
  EXPECT_EQ(container, nullptr);
  EXPECT_EQ(client.SaveObject(), E_NOTIMPL);

  WIOleInPlaceSite site(&owner, window);
  HWND got = nullptr;
  EXPECT_EQ(site.GetWindow(&got), S_OK);
  EXPECT_EQ(got, window);
  EXPECT_EQ(site.CanInPlaceActivate(), S_FALSE);
  SIZE extent = {1, 1};
  EXPECT_EQ(site.Scroll(extent), E_FAIL);
  IOleInPlaceFrame* frame = reinterpret_cast<IOleInPlaceFrame*>(1);
  IOleInPlaceUIWindow* doc = reinterpret_cast<IOleInPlaceUIWindow*>(1);
  RECT r1, r2;
  OLEINPLACEFRAMEINFO fi;
  EXPECT_EQ(site.GetWindowContext(&frame, &doc, &r1, &r2, &fi), E_NOTIMPL);
  EXPECT_EQ(frame, nullptr);
  EXPECT_EQ(doc, nullptr);

  WIOleInPlaceFrame f(&owner, window);
  RECT border = {};
  EXPECT_EQ(f.GetBorder(&border), S_OK);
  EXPECT_EQ(border.right, 120);
  EXPECT_EQ(border.bottom, 80);
  OLEMENUGROUPWIDTHS widths = {{1, 2, 3, 4, 5, 6}};
  EXPECT_EQ(f.InsertMenus(nullptr, &widths), S_OK);
  // Groups 0, 2 and 4 belong to the container, which adds no menus and so zeroes them; 1, 3 and 5
  // belong to the object and keep their 2, 4 and 6.
  const LONG expected[6] = {0, 2, 0, 4, 0, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(widths.width[i], expected[i]) << i;
  // S_FALSE tells the caller that the keystroke was not used.
  EXPECT_EQ(f.TranslateAccelerator(nullptr, 0), S_FALSE);
  EXPECT_EQ(f.ContextSensitiveHelp(TRUE), S_OK);

  WIOleControlSite control(&owner);
  IDispatch* ext = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(control.GetExtendedControl(&ext), E_NOTIMPL);
  EXPECT_EQ(ext, nullptr);
  EXPECT_EQ(control.OnFocus(TRUE), S_OK);

  WISimpleFrameSite simple(&owner);
  LRESULT result = 5;
  DWORD cookie = 5;
  EXPECT_EQ(simple.PreMessageFilter(window, WM_NULL, 0, 0, &result, &cookie), E_NOTIMPL);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(cookie, 0u);
  WIPropertyNotifySink sink(&owner);
  EXPECT_EQ(sink.OnRequestEdit(1), S_OK);
  DestroyWindow(window);
  // The sub-objects are still alive here, so none of them keeps a counted reference to its owner.
  EXPECT_EQ(owner.refs, 1);
}

TEST(ComBase, ActiveObjectAndItsNameAreKeptUntilReplaced) {
  Owner owner;
  Counted active;
  {
    WIOleInPlaceUIWindow ui(&owner, nullptr);
    EXPECT_EQ(ui.SetActiveObject(&active, L"Caf\u00e9 object"), S_OK);
    EXPECT_EQ(active.refs, 2);
    ASSERT_NE(ui.activeName, nullptr);
    // The wide U+00E9 becomes the single byte 0xE9, as in a Western code page such as
    // Windows-1252.
    EXPECT_STREQ(ui.activeName->GetAnsiText(), "Caf\xe9 object");
    EXPECT_EQ(ui.SetActiveObject(nullptr, nullptr), S_OK);
    EXPECT_EQ(active.refs, 1);
    EXPECT_EQ(ui.activeObject, nullptr);
    EXPECT_EQ(ui.activeName, nullptr);
  }
  {
    // The inner scope destroys the frame while the active object still exists, so the count can be
    // checked afterwards.
    WIOleInPlaceFrame frame(&owner, nullptr);
    frame.SetActiveObject(&active, nullptr);
    EXPECT_EQ(active.refs, 2);
    EXPECT_EQ(frame.activeName, nullptr);
  }
  // Destroying the frame released the object it kept.
  EXPECT_EQ(active.refs, 1);
}
