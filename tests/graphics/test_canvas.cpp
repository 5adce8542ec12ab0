// Canvas state: selection bookkeeping, saved states, the per-thread pool, and the canvas kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <vexmol/wbitmap.hpp>
#include <vexmol/wbrush.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wpalette.hpp>
#include <vexmol/wpen.hpp>
#include <vexmol/wperthread.hpp>
#include <vexmol/wwindow.hpp>

#include "test_canvas_support.hpp"
#include "vxtest.hpp"

using namespace vxgfx;

namespace {

struct Selected {
  HGDIOBJ brush, pen, font, bitmap, palette;
};

// GetCurrentObject only reads the selection, so a snapshot can be taken while a canvas holds the
// context.
Selected CurrentObjects(HDC dc) {
  return {::GetCurrentObject(dc, OBJ_BRUSH), ::GetCurrentObject(dc, OBJ_PEN),
          ::GetCurrentObject(dc, OBJ_FONT), ::GetCurrentObject(dc, OBJ_BITMAP),
          ::GetCurrentObject(dc, OBJ_PAL)};
}

HBITMAP MakeBitmap(int w, int h) {
  // The screen's context decides the color format: a new memory context holds a monochrome bitmap,
  // and one made compatible with it would be monochrome too. The caller owns the result.
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

HPALETTE MakePalette() {
  // LOGPALETTE ends in an array of one entry. The second entry lies directly behind it in more[0],
  // so the count of 2 reads red from the header and blue from more.
  struct {
    LOGPALETTE header;
    PALETTEENTRY more[1];
  } data = {};
  // CreatePalette expects 0x300 here.
  data.header.palVersion = 0x300;
  data.header.palNumEntries = 2;
  data.header.palPalEntry[0] = {255, 0, 0, 0};
  data.more[0] = {0, 0, 255, 0};
  return ::CreatePalette(&data.header);
}

// Counts the blocks that the library allocates on this thread while it is installed.
struct CountingHeap {
  // Static because the heap calls plain functions that have no object to count in. The test sets
  // it to zero before measuring.
  static LONG allocations;
  // The heap handle passed in is ignored; all three functions use the process heap, so a block is
  // freed where it was made.
  static void* Allocate(HANDLE, WULong size) {
    ++allocations;
    return ::HeapAlloc(::GetProcessHeap(), 0, size);
  }
  static WBool Free(HANDLE, void* block) { return ::HeapFree(::GetProcessHeap(), 0, block); }
  static void* Reallocate(HANDLE, void* block, WULong size) {
    // Growing a block counts as an allocation too, so it cannot slip past a test that expects
    // none.
    ++allocations;
    return ::HeapReAlloc(::GetProcessHeap(), 0, block, size);
  }
};
LONG CountingHeap::allocations = 0;
WMemoryHeap g_countingHeap = {nullptr,
                              nullptr,
                              "Counting heap",
                              nullptr,
                              0,
                              0,
                              CountingHeap::Allocate,
                              CountingHeap::Free,
                              CountingHeap::Reallocate,
                              nullptr,
                              nullptr,
                              nullptr};

}  // namespace

// ---- selection bookkeeping -------------------------------------------------------------

TEST(CanvasSelection, ReleasingTheCanvasSelectsTheOriginalObjectsBack) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  Selected before = CurrentObjects(dc);

  HBITMAP bitmapHandle = MakeBitmap(8, 8);
  HPALETTE paletteHandle = MakePalette();
  {
    // Declared before the values, so it is destroyed after them. By then only the copies it kept
    // hold the five handles, and it must select the originals back before letting those go. The
    // false leaves dc to the test, which examines it afterwards.
    WCanvas canvas(dc, false);
    WBrush brush(Rgb(kRed), WBPSolid);
    WPen pen(Rgb(kBlue), 3, WPSSolid);
    WFont font("12.Arial.Bold");
    // The true hands the handle over, as for the palette below, so the test never deletes either
    // one itself and can later expect both to be gone.
    WBitmap bitmap(bitmapHandle, true);
    WPalette palette(paletteHandle, true);
    ASSERT_TRUE(canvas.SetBrush(brush));
    ASSERT_TRUE(canvas.SetPen(pen));
    ASSERT_TRUE(canvas.SetFont(font));
    ASSERT_TRUE(canvas.SetBitmap(bitmap));
    ASSERT_TRUE(canvas.SetPalette(palette, false));

    // Each selection is checked twice, once as the system sees it and once through the canvas's
    // getters, because the canvas keeps its own record beside the context.
    Selected now = CurrentObjects(dc);
    EXPECT_EQ(now.brush, brush.GetHandle());
    EXPECT_EQ(now.pen, pen.GetHandle());
    EXPECT_EQ(now.font, font.GetHandle(false));
    EXPECT_EQ(now.bitmap, bitmapHandle);
    EXPECT_EQ(now.palette, paletteHandle);
    EXPECT_EQ(canvas.GetBrush().GetHandle(), brush.GetHandle());
    EXPECT_EQ(canvas.GetPen().GetHandle(), pen.GetHandle());
    EXPECT_EQ(canvas.GetFont().GetHandle(false), font.GetHandle(false));
    EXPECT_EQ(canvas.GetBitmap().GetHandle(), bitmapHandle);
    EXPECT_EQ(canvas.GetPalette().GetHandle(), paletteHandle);
  }
  // The values are gone; the canvas's kept copies kept their handles alive until it let go.
  Selected after = CurrentObjects(dc);
  EXPECT_EQ(after.brush, before.brush);
  EXPECT_EQ(after.pen, before.pen);
  EXPECT_EQ(after.font, before.font);
  EXPECT_EQ(after.bitmap, before.bitmap);
  EXPECT_EQ(after.palette, before.palette);
  EXPECT_EQ(::GetObjectType(bitmapHandle), 0u);
  EXPECT_EQ(::GetObjectType(paletteHandle), 0u);
  // Not owned: the context is still there.
  EXPECT_NE(::GetObjectType(dc), 0u);
  ::DeleteDC(dc);
}

TEST(CanvasSelection, KeptCopyKeepsAnObjectAliveWhileSelected) {
  MemoryCanvas m(4, 4);
  HBRUSH handle;
  {
    WBrush brush(Rgb(RGB(1, 2, 3)), WBPSolid);
    handle = brush.GetHandle();
    ASSERT_TRUE(m.canvas.SetBrush(brush));
  }
  EXPECT_EQ(::GetObjectType(handle), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_EQ(::GetCurrentObject(m.canvas.GetHandle(), OBJ_BRUSH), handle);
  // Selecting another brush replaces the kept copy, and with the local brush already destroyed
  // nothing holds the old handle any more.
  ASSERT_TRUE(m.canvas.SetBrush(WBrush(WBSBlack)));
  EXPECT_EQ(::GetObjectType(handle), 0u);  // the kept copy was the last holder
}

TEST(CanvasSelection, EmptyValueSelectsTheInitialObjectAgain) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ initialBrush = ::GetCurrentObject(dc, OBJ_BRUSH);
  HGDIOBJ initialPen = ::GetCurrentObject(dc, OBJ_PEN);
  {
    WCanvas canvas(dc, false);
    WBrush red(Rgb(kRed), WBPSolid);
    WPen blue(Rgb(kBlue), 1, WPSSolid);
    canvas.SetBrush(red);
    canvas.SetPen(blue);
    // A value without a handle is not an error: the canvas selects the recorded initial object and
    // answers true.
    EXPECT_TRUE(canvas.SetBrush(WBrush()));
    EXPECT_TRUE(canvas.SetPen(WPen()));
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_BRUSH), initialBrush);
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_PEN), initialPen);
    // Without a kept copy the getters wrap the initial handles without owning them.
    EXPECT_EQ(canvas.GetBrush().GetHandle(), initialBrush);
    EXPECT_EQ(canvas.GetPen().GetHandle(), initialPen);
  }
  EXPECT_EQ(::GetObjectType(initialBrush), static_cast<DWORD>(OBJ_BRUSH));
  ::DeleteDC(dc);
}

TEST(CanvasSelection, InitialObjectIsRecordedOnce) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ initialFont = ::GetCurrentObject(dc, OBJ_FONT);
  {
    WCanvas canvas(dc, false);
    WFont a("10.Arial"), b("14.Arial.Italic");
    ASSERT_TRUE(canvas.SetFont(a));
    // At this point the context holds a. If the canvas recorded the current object again here, it
    // would take a for the initial font, and Reset below would bring back a instead of
    // initialFont.
    ASSERT_TRUE(canvas.SetFont(b));
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_FONT), b.GetHandle(false));
    EXPECT_TRUE(canvas.Reset(false));
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_FONT), initialFont);
  }
  ::DeleteDC(dc);
}

TEST(CanvasSelection, WithoutAContextEverythingAnswersTheDefaults) {
  WCanvas none;
  WBrush brush(WBSBlack);
  EXPECT_FALSE(none.SetBrush(brush));
  EXPECT_FALSE(none.SetPen(WPen(WPSPBlack)));
  EXPECT_FALSE(none.SetFont(WFont(WFSSystem)));
  EXPECT_FALSE(none.SetBitmap(WBitmap()));
  EXPECT_FALSE(none.SetPalette(WPalette(), false));
  EXPECT_EQ(none.GetBrush().GetHandle(), nullptr);
  EXPECT_EQ(none.GetFont().GetHandle(false), nullptr);
  // Save numbers start at 1, so 0 can stand for no save made.
  EXPECT_EQ(none.Save(), 0);
  EXPECT_FALSE(none.Restore(1));
  EXPECT_FALSE(none.Reset(true));
  EXPECT_FALSE(none.UpdateColors());
  EXPECT_EQ(none.RealizePalette(), -1);
  EXPECT_FALSE(none.SetPolygonFillMode(ALTERNATE));
  // The answer is -1 because no fill mode is stored anywhere yet, unlike the next canvas, which
  // has a place to keep one.
  EXPECT_EQ(none.GetPolygonFillMode(), -1);

  // A canvas with a reference but a null context keeps the fill mode it was given.
  WCanvas nullContext(static_cast<HDC>(nullptr), false);
  EXPECT_EQ(nullContext.GetPolygonFillMode(), WINDING);
  // False only says that no context took the mode. The value is stored all the same, as the next
  // line reads back.
  EXPECT_FALSE(nullContext.SetPolygonFillMode(ALTERNATE));
  EXPECT_EQ(nullContext.GetPolygonFillMode(), ALTERNATE);
  EXPECT_EQ(nullContext.Save(), 0);
  EXPECT_FALSE(nullContext.Restore(0));
}

TEST(CanvasSelection, PolygonFillModeReachesTheContext) {
  MemoryCanvas m(4, 4);
  // GDI starts a context in ALTERNATE while a canvas without a context starts in WINDING, so
  // equality here means the two were brought into line when the canvas took its context.
  EXPECT_EQ(m.canvas.GetPolygonFillMode(), ::GetPolyFillMode(m.canvas.GetHandle()));
  EXPECT_TRUE(m.canvas.SetPolygonFillMode(ALTERNATE));
  EXPECT_EQ(m.canvas.GetPolygonFillMode(), ALTERNATE);
  EXPECT_EQ(::GetPolyFillMode(m.canvas.GetHandle()), ALTERNATE);
}

// Wine answers 0 from RealizePalette and UpdateColors on its 32-bit display contexts.
TEST(CanvasSelection, PaletteRealisationAsWineAnswersIt) {
  MemoryCanvas m(4, 4);
  HPALETTE handle = MakePalette();
  WPalette palette(handle, true);
  ASSERT_TRUE(m.canvas.SetPalette(palette, true));
  // The expected value is the system's own answer for the same context, not a fixed number, since
  // it depends on the display.
  EXPECT_EQ(m.canvas.RealizePalette(), static_cast<WInt>(::RealizePalette(m.canvas.GetHandle())));
  EXPECT_EQ(m.canvas.GetPalette().GetHandle(), handle);
}

// ---- saved states ----------------------------------------------------------------------

class CanvasSaveStack : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }

  // Three saves with a different brush kept at each (numbers 1, 2, 3), then a fourth brush.
  void Build() {
    // Build runs again for each restore case, and the brush indexes must start at 0 each time.
    brushes.clear();
    for (int i = 0; i < 3; ++i) {
      // The red parts are 10, 20 and 30, and top gets 99. Different colors give different handles,
      // so a test can tell from the handle which state came back.
      brushes.emplace_back(Rgb(RGB(10 * (i + 1), 0, 0)), WBPSolid);
      ASSERT_TRUE(m.canvas.SetBrush(brushes.back()));
      // The numbers 1, 2, 3 come out only if the context has no saved states when Build starts.
      ASSERT_EQ(m.canvas.Save(), i + 1);
    }
    top = WBrush(Rgb(RGB(99, 0, 0)), WBPSolid);
    m.canvas.SetBrush(top);
  }

  HGDIOBJ Selected() { return ::GetCurrentObject(m.canvas.GetHandle(), OBJ_BRUSH); }
  // The system's save depth: the number the next SaveDC gives, minus one.
  int Depth() {
    // With three states saved, SaveDC gives 4, the restore takes that one off again, and the
    // answer is 3. Both calls go straight to the system, so the canvas's own records do not notice
    // them.
    int next = ::SaveDC(m.canvas.GetHandle());
    ::RestoreDC(m.canvas.GetHandle(), -1);
    return next - 1;
  }

  // Declared first, so it is destroyed after the brushes and has only its kept copies to rely on
  // while it lets go.
  MemoryCanvas m{4, 4};
  std::vector<WBrush> brushes;
  WBrush top;
};

TEST_F(CanvasSaveStack, RestoreByRelativeAndAbsoluteLevels) {
  struct Case {
    // A positive level names a save by its number; a negative one counts back from the newest.
    int level;
    bool answer;
    int keptIndex;  // brush index kept and selected afterwards
    int depth;      // the system's save depth afterwards
  };
  // With three saves, -1 and 3 both mean the third: brush index 2 comes back, and since restoring
  // uses up that save, the depth falls to 2. Likewise -2 and 2 mean the second, with index 1 and
  // depth 1, and 1 leaves nothing saved.
  const Case cases[] = {
      {-1, true, 2, 2}, {-2, true, 1, 1}, {3, true, 2, 2}, {2, true, 1, 1}, {1, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Takes off the states left by SetUp or the case before. After the -1 case the depth is 2, so
    // without this the first save in Build would be number 3 instead of 1.
    m.canvas.Reset(true);
    Build();
    EXPECT_EQ(m.canvas.Restore(c.level), c.answer);
    EXPECT_EQ(m.canvas.GetBrush().GetHandle(), brushes[c.keptIndex].GetHandle());
    EXPECT_EQ(Selected(), brushes[c.keptIndex].GetHandle());
    EXPECT_EQ(Depth(), c.depth);
  }
}

TEST_F(CanvasSaveStack, LevelAboveEveryRecordDiscardsAllAndCallsNothing) {
  // The canvas searches its own records before it calls the system. Their numbers end at 3, so
  // none reaches 9, and the search drops them all on the way.
  EXPECT_FALSE(m.canvas.Restore(9));
  EXPECT_EQ(Depth(), 3);  // the system was not asked
  EXPECT_EQ(Selected(), top.GetHandle());
  // The system still has three states and would accept -1, so this false comes from the canvas's
  // own empty list.
  EXPECT_FALSE(m.canvas.Restore(-1));  // no records left
}

TEST_F(CanvasSaveStack, LevelBetweenRecordsMatchesTheOlderOne) {
  // Between no record: a level below the oldest matches the oldest and passes the level on.
  EXPECT_FALSE(m.canvas.Restore(-5));  // the system refuses -5 with a depth of 3...
  // ...but the oldest record's objects came back and the two newer records are gone.
  EXPECT_EQ(m.canvas.GetBrush().GetHandle(), brushes[0].GetHandle());
  // The oldest record was used up as well, even though the system refused the call. The system
  // could still go back one state, so the refusal here is the canvas's own.
  EXPECT_FALSE(m.canvas.Restore(-1));
}

TEST_F(CanvasSaveStack, ResetAllRestoresTheOldestState) {
  // Goes back to the state of save 1 in one step, which takes the later saves off the system's
  // stack too.
  EXPECT_TRUE(m.canvas.Reset(true));
  EXPECT_EQ(Depth(), 0);
  EXPECT_FALSE(m.canvas.Restore(-1));
  // Reset also selects the initial brush back and drops the kept one.
  EXPECT_EQ(Selected(), ::GetStockObject(WHITE_BRUSH));
}

TEST_F(CanvasSaveStack, SavedCopiesOutliveTheValues) {
  // The canvas has since moved on to other brushes, so once the vector is cleared only the record
  // of save 1 holds this handle.
  HBRUSH first = brushes[0].GetHandle();
  brushes.clear();  // the save records still hold copies
  EXPECT_EQ(::GetObjectType(first), static_cast<DWORD>(OBJ_BRUSH));
  // Restoring makes the brush the canvas's kept one again. The Reset below then drops it, and the
  // handle dies with it.
  EXPECT_TRUE(m.canvas.Restore(1));
  EXPECT_EQ(Selected(), first);
  EXPECT_TRUE(m.canvas.Reset(true));
  EXPECT_EQ(::GetObjectType(first), 0u);
}

// ---- the per-thread pool ---------------------------------------------------------------

TEST(CanvasPool, ReleasedReferencesAreParkedAndReused) {
  VexmolPerThreadData* record = WGetPerThreadData();
  ASSERT_NE(record, nullptr);
  // Earlier work on this thread may have parked references. The slot numbers checked below hold
  // only when the pool starts empty.
  WCanvasPoolFree(record);
  for (WCanvasReference* slot : record->canvasPool) EXPECT_EQ(slot, nullptr);

  WCanvasReference* refs[5];
  // All five are held at once, so none can be a reuse of another, and there is one more than the
  // four slots.
  for (auto& r : refs) r = WCanvasReference::Allocate();
  for (auto* r : refs) EXPECT_EQ(r->GetReferenceCount(), 1);
  for (auto* r : refs) r->Unreference();
  // The first four released are parked in order; the fifth was destroyed.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(record->canvasPool[i], refs[i]);

  WCanvasReference* again = WCanvasReference::Allocate();
  // Allocation takes the first filled slot, here 0, and empties it, so one reference cannot be
  // handed out twice.
  EXPECT_EQ(again, refs[0]);
  EXPECT_EQ(record->canvasPool[0], nullptr);
  EXPECT_EQ(again->GetReferenceCount(), 1);
  // A parked reference must come back as good as new: no context, owning, and WINDING. Otherwise
  // the settings of the last canvas would pass to the next one.
  EXPECT_EQ(again->deviceContext, nullptr);
  EXPECT_TRUE(again->ownsContext);
  EXPECT_EQ(again->polygonFillMode, WINDING);
  again->Unreference();
  // Releasing fills the first empty slot, which is 0 again, as slots 1 to 3 are still taken.
  EXPECT_EQ(record->canvasPool[0], refs[0]);
  WCanvasPoolFree(record);
  for (WCanvasReference* slot : record->canvasPool) EXPECT_EQ(slot, nullptr);
}

TEST(CanvasPool, CanvasCycleAllocatesNothing) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  { WCanvas warm(dc, false); }  // a parked reference to start from
  ASSERT_TRUE(WMemory::SetHeap(&g_countingHeap));
  ASSERT_TRUE(WMemory::SetArrayHeap(&g_countingHeap));
  // Zeroed after the warm-up canvas, so only the loop's own requests are counted.
  CountingHeap::allocations = 0;
  for (int i = 0; i < 100; ++i) {
    WCanvas canvas(dc, false);
    // The copy shares the reference of the first canvas, so each round needs just one. The parked
    // one serves it and is parked again when both are gone.
    WCanvas copy(canvas);
    ASSERT_EQ(copy.GetHandle(), dc);
    copy.SetPolygonFillMode(ALTERNATE);
  }
  LONG cycles = CountingHeap::allocations;
  {
    WCanvas saving(dc, false);
    saving.Save();
  }
  // Only the blocks asked for since the loop ended. This guards the zero above: a counting heap
  // that was never called would give 0 here as well.
  LONG withSave = CountingHeap::allocations - cycles;
  WMemory::SetHeap(nullptr);
  WMemory::SetArrayHeap(nullptr);
  EXPECT_EQ(cycles, 0);
  EXPECT_EQ(withSave, 1);  // the heap is really asked: a save record is one block
  ::DeleteDC(dc);
}

TEST(CanvasPool, EachThreadParksInItsOwnPool) {
  // Taken on the test's thread but released on the other one. The releasing thread decides which
  // pool it goes to.
  WCanvasReference* mine = WCanvasReference::Allocate();
  DWORD parkedThere = vxtest::RunThread([mine]() -> DWORD {
    VexmolPerThreadData* record = WGetPerThreadData();
    mine->Unreference();  // released on this thread: parked in this thread's record
    DWORD found = 0;
    // A match in any slot sets the bit and later slots cannot clear it. The result must be
    // gathered before the pool is freed.
    for (WCanvasReference* slot : record->canvasPool) found |= slot == mine;
    WFreePerThreadData();  // frees its pool with it
    return found;
  });
  EXPECT_EQ(parkedThere, 1u);
  // The reference itself is gone by now, so mine is only compared and not followed.
  for (WCanvasReference* slot : WGetPerThreadData()->canvasPool) EXPECT_NE(slot, mine);
}

// ---- canvas kinds ----------------------------------------------------------------------

TEST(CanvasKinds, InformationCanvasOnTheDisplay) {
  WInfoCanvas info("DISPLAY", nullptr, nullptr);
  ASSERT_NE(info.GetHandle(), nullptr);
  WRect size = info.GetSize();
  EXPECT_EQ(size.x, 0);
  EXPECT_EQ(size.y, 0);
  EXPECT_EQ(size.width, ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(size.height, ::GetSystemMetrics(SM_CYSCREEN));
  EXPECT_GT(info.QueryCapability(LOGPIXELSY), 0);
  EXPECT_TRUE(WInfoCanvas::IsValidHandle(info.GetHandle(), false));

  // Without a context the queries answer zeros instead of failing, so callers can ask without a
  // check.
  WInfoCanvas none;
  EXPECT_EQ(none.GetSize().width, 0);
  EXPECT_EQ(none.QueryCapability(LOGPIXELSY), 0);
  // The second argument says whether null is acceptable; the handle is the same in both calls.
  EXPECT_TRUE(WInfoCanvas::IsValidHandle(nullptr, true));
  EXPECT_FALSE(WInfoCanvas::IsValidHandle(nullptr, false));
}

TEST(CanvasKinds, CopiesShareOneContextUntilTheLastLetsGo) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  // Made with new so that it can be destroyed while the copies live on. The true makes the canvas
  // the owner of dc, and the test does not delete it itself.
  WCanvas* first = new WCanvas(dc, true);
  WCanvas second(*first);
  // Sharing works across canvas kinds too. Three holders now, and dc must outlive the first two to
  // let go.
  WInfoCanvas third(second);
  EXPECT_EQ(second.GetHandle(), dc);
  EXPECT_EQ(third.GetHandle(), dc);
  delete first;
  EXPECT_NE(::GetObjectType(dc), 0u);
  second.Clear();
  EXPECT_NE(::GetObjectType(dc), 0u);
  third.Clear();
  EXPECT_EQ(::GetObjectType(dc), 0u);  // owned: deleted with the last copy
}

TEST(CanvasKinds, CompatibleCanvasHasItsOwnMemoryContext) {
  WCanvas display("DISPLAY", nullptr, nullptr);
  ASSERT_NE(display.GetHandle(), nullptr);
  WCanvas memory(display, true);
  ASSERT_NE(memory.GetHandle(), nullptr);
  EXPECT_NE(memory.GetHandle(), display.GetHandle());
  EXPECT_EQ(::GetObjectType(memory.GetHandle()), static_cast<DWORD>(OBJ_MEMDC));

  // Another canvas without a context: false, and the canvas stays as it was.
  WCanvas empty;
  // Noted before the failing calls: a Create that let go of its context before checking the other
  // canvas would leave a different handle or none.
  HDC before = memory.GetHandle();
  EXPECT_FALSE(memory.Create(empty, true));
  EXPECT_FALSE(memory.Create(empty, false));
  EXPECT_FALSE(memory.Create(memory, false));
  EXPECT_EQ(memory.GetHandle(), before);
}

TEST(CanvasKinds, CanvasByDriverNameRecordsItsInitialObjects) {
  WCanvas display("DISPLAY", nullptr, nullptr);
  ASSERT_NE(display.GetHandle(), nullptr);
  HGDIOBJ initial = ::GetCurrentObject(display.GetHandle(), OBJ_PEN);
  WPen pen(Rgb(kRed), 2, WPSSolid);
  display.SetPen(pen);
  // Reset has only the recorded handle to go by, so the pen coming back shows that it was noted
  // before SetPen replaced it.
  display.Reset(false);
  EXPECT_EQ(::GetCurrentObject(display.GetHandle(), OBJ_PEN), initial);
}

namespace {
LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcA(window, message, wParam, lParam);
}

// The result of registering the class is not looked at. If the class were missing, CreateWindowA
// would give null, which the caller checks.
HWND MakePlainWindow() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PlainWindowProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "VxCanvasTestWindow";
  ::RegisterClassA(&wc);
  return ::CreateWindowA("VxCanvasTestWindow", "canvas", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150,
                         nullptr, nullptr, wc.hInstance, nullptr);
}
}  // namespace

TEST(CanvasKinds, DisplayCanvasOnAWindowGivesItsContextBack) {
  HWND hwnd = MakePlainWindow();
  ASSERT_NE(hwnd, nullptr);
  WWindow window;
  ASSERT_TRUE(WAttachWindow(hwnd, &window));
  // Both values of whole must give a context that belongs to the window, and both must give it
  // back.
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole);
    WDisplayCanvas canvas(&window, false, whole);
    ASSERT_NE(canvas.GetHandle(), nullptr);
    EXPECT_EQ(::WindowFromDC(canvas.GetHandle()), hwnd);
    // Kept as a plain value, because after Clear the canvas no longer has a handle to ask about.
    HDC dc = canvas.GetHandle();
    WDisplayCanvas copy(canvas);
    EXPECT_EQ(copy.GetHandle(), dc);
    canvas.Clear();
    EXPECT_EQ(::WindowFromDC(dc), hwnd);  // still held by the copy
    copy.Clear();
    // Released: the cache context no longer belongs to the window.
    EXPECT_NE(::WindowFromDC(dc), hwnd);
  }
  WDisplayCanvas noWindow(static_cast<const WWindow*>(nullptr), false);
  // A null window must give no context at all. Passed on to GetDC, null would have given the one
  // for the whole screen.
  EXPECT_EQ(noWindow.GetHandle(), nullptr);
  WDetachWindow(&window);
  ::DestroyWindow(hwnd);
}

namespace {
// The window procedure cannot return results to the test, so it writes them here through g_probe.
// painted is set last, so once it is true the other two answers are final.
struct PaintProbe {
  WWindow* window;
  bool painted;
  bool validWhileCopyHeld;
  bool releasedWithLastCopy;
};
PaintProbe* g_probe = nullptr;

LRESULT CALLBACK PaintWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The window is visible from the start and may be asked to paint before the probe is set. Those
  // messages go to the default procedure, which handles the paint itself.
  if (message == WM_PAINT && g_probe && g_probe->window) {
    // The true asks for a paint context. Made with new so that the original can go first and leave
    // the copy as the only holder of the paint.
    WDisplayCanvas* canvas = new WDisplayCanvas(g_probe->window, true);
    WDisplayCanvas copy(*canvas);
    delete canvas;
    // The paint is not ended yet: the copy's context still draws on the window.
    g_probe->validWhileCopyHeld = copy.GetHandle() != nullptr &&
                                  ::WindowFromDC(copy.GetHandle()) == hwnd &&
                                  copy.FillRectangle(Rect(0, 0, 10, 10), &WBrush::GetBlackBrush());
    // Noted before Clear, which takes the handle away from copy.
    HDC dc = copy.GetHandle();
    copy.Clear();
    // EndPaint gave the context back to the system's cache.
    g_probe->releasedWithLastCopy = ::WindowFromDC(dc) != hwnd;
    g_probe->painted = true;
    // The canvas has already begun and ended this paint, so the message must not go on to the
    // default procedure.
    return 0;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}
}  // namespace

TEST(CanvasKinds, PaintCanvasEndsThePaintWithTheLastCopy) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PaintWindowProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "VxCanvasPaintWindow";
  ::RegisterClassA(&wc);
  HWND hwnd = ::CreateWindowA("VxCanvasPaintWindow", "paint", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                              0, 200, 150, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr);
  WWindow window;
  ASSERT_TRUE(WAttachWindow(hwnd, &window));
  PaintProbe probe = {&window, false, false, false};
  // Must be set before the window is invalidated, since UpdateWindow calls the window procedure
  // directly and the probe has to be there by then.
  g_probe = &probe;
  ::InvalidateRect(hwnd, nullptr, TRUE);
  ::UpdateWindow(hwnd);
  // The paint has usually been done by now; pumping covers one that comes through the message
  // queue.
  EXPECT_TRUE(vxtest::PumpUntil([&] { return probe.painted; }));
  EXPECT_TRUE(probe.validWhileCopyHeld);
  EXPECT_TRUE(probe.releasedWithLastCopy);
  // The probe lives on this function's stack, so a later paint must not find it.
  g_probe = nullptr;
  WDetachWindow(&window);
  ::DestroyWindow(hwnd);
}

// ---- the Win32s path -------------------------------------------------------------------

// Run in a copy of the test program that Wine reports as Win32s: no initial objects are
// recorded, the first selection records them instead, and every context handle is valid.
VXTEST_CHILD(CanvasOnWin32s) {
  OSVERSIONINFOA version = {};
  // GetVersionExA fails unless the size is filled in first.
  version.dwOSVersionInfoSize = sizeof(version);
  // Each check that fails returns its own number, so the exit code names the step. This one makes
  // sure that the version setting took effect, as the rest means nothing without it.
  if (!::GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32s) return 10;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ initialBrush = ::GetCurrentObject(dc, OBJ_BRUSH);
  // A bare reference is used instead of a canvas, so that StoreDefaults can be called directly and
  // the recorded fields read.
  WCanvasReference* reference = WCanvasReference::Allocate();
  reference->deviceContext = dc;
  // A fresh reference owns its context. Without this, releasing it would delete dc, which is still
  // read below.
  reference->ownsContext = false;
  if (reference->StoreDefaults()) return 11;
  if (reference->initialBrush || reference->initialPen || reference->initialFont) return 12;
  {
    WBrush red(Rgb(kRed), WBPSolid), blue(Rgb(kBlue), WBPSolid);
    reference->SetBrush(red);
    if (reference->initialBrush != initialBrush) return 13;
    reference->SetBrush(blue);
    // The second selection displaces red, not the initial brush, so it must leave the recorded
    // handle alone.
    if (reference->initialBrush != initialBrush) return 14;
  }
  // Both brush values are gone by now; the reference must still select the initial brush back
  // before it is parked.
  reference->Unreference();
  if (::GetCurrentObject(dc, OBJ_BRUSH) != initialBrush) return 15;
  // On other systems the same call answers false.
  if (!WInfoCanvas::IsValidHandle(nullptr, false)) return 16;
  ::DeleteDC(dc);
  return 0;
}

TEST(CanvasKinds, Win32sRecordsInitialObjectsFromTheFirstSelection) {
  // Wine looks up these settings by program name, so the copy needs a name of its own. The running
  // test program keeps its normal version.
  const char* name = "vxgfx-canvas-win31.exe";
  std::string copy = vxtest::SelfFolder() + name;
  // FALSE lets the copy overwrite one left behind by a run that was broken off.
  ASSERT_TRUE(::CopyFileA(vxtest::SelfPath().c_str(), copy.c_str(), FALSE));
  std::string key = std::string("Software\\Wine\\AppDefaults\\") + name;
  HKEY h = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &h, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExA(h, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("win31"), 6);
  ::RegCloseKey(h);
  // The setting must be in place before the child starts. The quotes keep a folder name with
  // spaces in one piece. The key and the copy are removed before the code is judged, so a failing
  // child leaves neither behind.
  DWORD code = vxtest::RunProgram("\"" + copy + "\" --vx-child=CanvasOnWin32s");
  ::RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
  ::DeleteFileA(copy.c_str());
  EXPECT_EQ(code, 0u);
}
