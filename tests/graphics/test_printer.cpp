// Printer set-up data and printer canvases. Canvases made for a printer that does not exist
// fail cleanly; the document bookkeeping runs against the test road's private PDF printer,
// with the library's print-job imports counted on their way to the system.
#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>
#include <vexmol/wcanvas.hpp>
#include <vexmol/werror.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wglobmem.hpp>
#include <vexmol/wprinter.hpp>

#include "test_canvas_support.hpp"
#include "vxprinted.hpp"
#include "vxtest.hpp"

namespace {

std::string Text(const WString& s) { return s.GetNull() ? "<null>" : s.GetAnsiText(); }

// A DEVNAMES block with the three strings, in movable memory.
HGLOBAL MakeDeviceNames(const char* driver, const char* device, const char* port) {
  size_t a = strlen(driver) + 1, b = strlen(device) + 1, c = strlen(port) + 1;
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + a + b + c);
  char* p = static_cast<char*>(::GlobalLock(block));
  DEVNAMES* names = reinterpret_cast<DEVNAMES*>(p);
  names->wDriverOffset = sizeof(DEVNAMES);
  names->wDeviceOffset = static_cast<WORD>(sizeof(DEVNAMES) + a);
  names->wOutputOffset = static_cast<WORD>(sizeof(DEVNAMES) + a + b);
  memcpy(p + names->wDriverOffset, driver, a);
  memcpy(p + names->wDeviceOffset, device, b);
  memcpy(p + names->wOutputOffset, port, c);
  ::GlobalUnlock(block);
  return block;
}

HGLOBAL MakeDeviceMode(const char* device) {
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
  DEVMODEA* mode = static_cast<DEVMODEA*>(::GlobalLock(block));
  strncpy(reinterpret_cast<char*>(mode->dmDeviceName), device, CCHDEVICENAME - 1);
  mode->dmSize = sizeof(DEVMODEA);
  mode->dmSpecVersion = DM_SPECVERSION;
  mode->dmFields = DM_ORIENTATION;
  mode->dmOrientation = DMORIENT_LANDSCAPE;
  ::GlobalUnlock(block);
  return block;
}

// Gives the tests the two blocks, which the class keeps to itself and the printer canvas.
class PrinterDataProbe : public WPrinterData {
 public:
  using WPrinterData::WPrinterData;
  WGlobalMemory* Mode() const { return deviceMode; }
  WGlobalMemory* Names() const { return deviceNames; }
};

BYTE FirstByte(WGlobalMemory* block) {
  BYTE* p = static_cast<BYTE*>(::GlobalLock(block->handle));
  BYTE b = p[0];
  ::GlobalUnlock(block->handle);
  return b;
}

void SetFirstByte(WGlobalMemory* block, BYTE value) {
  BYTE* p = static_cast<BYTE*>(::GlobalLock(block->handle));
  p[0] = value;
  ::GlobalUnlock(block->handle);
}

}  // namespace

// ---- printer set-up data ---------------------------------------------------------------

TEST(PrinterData, NamesComeFromTheDeviceNamesBlock) {
  PrinterDataProbe none;
  EXPECT_TRUE(none.GetDeviceName().GetNull());
  EXPECT_TRUE(none.GetDriverName().GetNull());
  EXPECT_TRUE(none.GetOutputName().GetNull());

  PrinterDataProbe data(MakeDeviceMode("Laser"), MakeDeviceNames("winspool", "Laser", "LPT1:"),
                        true);
  EXPECT_EQ(Text(data.GetDriverName()), "winspool");
  EXPECT_EQ(Text(data.GetDeviceName()), "Laser");
  EXPECT_EQ(Text(data.GetOutputName()), "LPT1:");
  EXPECT_EQ(data.Names()->lockCount, 0);  // every read unlocks again
}

TEST(PrinterData, CreateKeepsReplacesAndReleasesEachBlock) {
  HGLOBAL mode = MakeDeviceMode("A"), names = MakeDeviceNames("d", "A", "p");
  PrinterDataProbe data;
  EXPECT_TRUE(data.Create(mode, names, false));
  WGlobalMemory* modeBlock = data.Mode();
  WGlobalMemory* namesBlock = data.Names();
  EXPECT_TRUE(data.Create(mode, names, false));
  EXPECT_EQ(data.Mode(), modeBlock);  // same handles: the same block objects
  EXPECT_EQ(data.Names(), namesBlock);

  HGLOBAL mode2 = MakeDeviceMode("B");
  EXPECT_TRUE(data.Create(mode2, names, true));
  EXPECT_EQ(data.Mode()->handle, mode2);
  EXPECT_EQ(data.Names(), namesBlock);
  EXPECT_NE(::GlobalSize(mode), 0u);  // not owned: the released block left its memory alone

  EXPECT_FALSE(data.Create(nullptr, names, true));
  EXPECT_EQ(data.Mode(), nullptr);
  EXPECT_EQ(data.Names(), namesBlock);
  EXPECT_EQ(Text(data.GetDeviceName()), "A");

  data.Clear();
  EXPECT_EQ(data.Names(), nullptr);
  ::GlobalFree(mode);
  ::GlobalFree(names);
}

TEST(PrinterData, CopiesShareOrDuplicateTheBlocks) {
  PrinterDataProbe* original =
      new PrinterDataProbe(MakeDeviceMode("Ink"), MakeDeviceNames("drv", "Ink", "USB1"), true);
  PrinterDataProbe shared(*original, false);
  PrinterDataProbe copied(*original, true);
  EXPECT_EQ(shared.Mode(), original->Mode());
  EXPECT_NE(copied.Mode(), original->Mode());
  EXPECT_EQ(copied.Mode()->GetSize(), original->Mode()->GetSize());
  EXPECT_TRUE(copied.Mode()->owned);

  SetFirstByte(original->Mode(), 'X');  // a change to the bytes, as a print dialog makes
  EXPECT_EQ(FirstByte(shared.Mode()), 'X');
  EXPECT_EQ(FirstByte(copied.Mode()), 'I');

  delete original;
  EXPECT_EQ(Text(shared.GetDeviceName()), "Ink");  // still held by the sharing copy
  EXPECT_EQ(Text(copied.GetDeviceName()), "Ink");
  EXPECT_EQ(shared.Mode()->GetReferenceCount(), 1);

  EXPECT_TRUE(shared.Create(shared, true));  // itself: nothing changes
  EXPECT_EQ(shared.Mode()->GetReferenceCount(), 1);
  PrinterDataProbe assigned;
  assigned = copied;
  EXPECT_EQ(assigned.Names(), copied.Names());
  EXPECT_EQ(copied.Names()->GetReferenceCount(), 2);
}

TEST(PrinterData, TakesOverGivenBlocks) {
  WGlobalMemory* mode = WGlobalMemory::Allocate(MakeDeviceMode("Z"), true);
  WGlobalMemory* names = WGlobalMemory::Allocate(MakeDeviceNames("x", "Z", "y"), true);
  {
    PrinterDataProbe data(mode, names);
    EXPECT_EQ(data.Mode(), mode);
    EXPECT_EQ(mode->GetReferenceCount(), 1);
    PrinterDataProbe other;
    EXPECT_FALSE(other.Create(static_cast<WGlobalMemory*>(nullptr), nullptr));
    names->Reference();
    EXPECT_FALSE(other.Create(static_cast<WGlobalMemory*>(nullptr), names));
  }
}

TEST(PrinterData, MalformedDeviceNamesNeverReadOutsideTheBlock) {
  // Offsets past the end, a text without a terminator, and a block too small for the record.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_NE(block, nullptr);
  SIZE_T size = ::GlobalSize(block);
  char* p = static_cast<char*>(::GlobalLock(block));
  DEVNAMES* names = reinterpret_cast<DEVNAMES*>(p);
  names->wDriverOffset = 0xFFF0;
  names->wDeviceOffset = static_cast<WORD>(size);
  names->wOutputOffset = static_cast<WORD>(size - 4);
  memset(p + size - 4, 'A', 4);  // runs to the end without a zero
  ::GlobalUnlock(block);
  PrinterDataProbe data(nullptr, block, true);
  EXPECT_TRUE(data.GetDriverName().GetNull());
  EXPECT_TRUE(data.GetDeviceName().GetNull());
  EXPECT_EQ(Text(data.GetOutputName()), "AAAA");

  HGLOBAL tiny = ::GlobalAlloc(GMEM_MOVEABLE, 2);
  PrinterDataProbe small(nullptr, tiny, true);
  if (::GlobalSize(tiny) < sizeof(DEVNAMES)) {
    EXPECT_TRUE(small.GetDeviceName().GetNull());
  }
}

// ---- printer canvases without a printer ------------------------------------------------

TEST(PrinterCanvas, CreationFailsCleanlyWithoutAPrinter) {
  PrinterDataProbe data(MakeDeviceMode("No Such Printer"),
                        MakeDeviceNames("winspool", "No Such Printer", "LPT1:"), true);
  WPrinterCanvas canvas(data);
  EXPECT_EQ(canvas.GetHandle(), nullptr);
  EXPECT_EQ(data.Mode()->lockCount, 0);  // the device mode was unlocked again
  EXPECT_FALSE(canvas.StartDocument("Report"));
  EXPECT_FALSE(canvas.StartPage());
  EXPECT_FALSE(canvas.EndPage());
  EXPECT_FALSE(canvas.EndDocument());
  EXPECT_FALSE(canvas.AbortDocument());
  EXPECT_EQ(canvas.GetSize().width, 0);

  WPrinterCanvas byName("winspool", "No Such Printer", nullptr);
  EXPECT_EQ(byName.GetHandle(), nullptr);
  EXPECT_FALSE(byName.Create(PrinterDataProbe()));  // no blocks at all
  WPrinterCanvas copy(byName);
  EXPECT_EQ(copy.GetHandle(), nullptr);
  WInfoCanvas info("winspool", "No Such Printer", nullptr);
  EXPECT_EQ(info.GetHandle(), nullptr);
}

// ---- document bookkeeping on the test road's printer -------------------------------------
// Wine numbers print jobs per process, so jobs of two processes at once collide in its spool
// folder (probed: of four programs printing together one succeeds): these tests run serially.

namespace {

struct JobCalls {
  int startDoc, startPage, endPage, endDoc, abortDoc;
  std::string documentName;
  std::string output;
};
JobCalls g_calls;

// The counting entries pass every call on to the system's own.
int WINAPI CountStartDoc(HDC dc, const DOCINFOA* info) {
  ++g_calls.startDoc;
  g_calls.documentName = info && info->lpszDocName ? info->lpszDocName : "<null>";
  g_calls.output = info && info->lpszOutput ? info->lpszOutput : "<null>";
  return ::StartDocA(dc, info);
}
int WINAPI CountStartPage(HDC dc) { return ++g_calls.startPage, ::StartPage(dc); }
int WINAPI CountEndPage(HDC dc) { return ++g_calls.endPage, ::EndPage(dc); }
int WINAPI CountEndDoc(HDC dc) { return ++g_calls.endDoc, ::EndDoc(dc); }
int WINAPI CountAbortDoc(HDC dc) { return ++g_calls.abortDoc, ::AbortDoc(dc); }

std::string PrinterName() {
  char name[256] = {};
  return GetEnvironmentVariableA("VEXMOL_PRINTER", name, sizeof(name)) ? name : "";
}

// The page count of the finished job TITLE; -1 when none arrived within the wait.
int PrintedPages(const std::string& title) {
  const std::string done = vxtest::PrinterOutputFile(title + ".done");
  if (!vxtest::PumpUntil(
          [&] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000))
    return -1;
  int pages = 0;
  std::ifstream(done) >> pages;
  return pages;
}

std::string NoPrinterReason() {
  char text[512] = {};
  if (GetEnvironmentVariableA("VEXMOL_PRINTER_MISSING", text, sizeof(text))) return text;
  return "no test printer configured (run the tests through ./dev.sh test)";
}

// Replaces entries of the library's import address table for GDI32 while alive.
class ImportPatch {
 public:
  ImportPatch() {
    HMODULE library = ::GetModuleHandleA("VXMKORD7.dll");
    if (!library) return;
    BYTE* base = reinterpret_cast<BYTE*>(library);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name;
         ++d) {
      if (_stricmp(reinterpret_cast<char*>(base + d->Name), "gdi32.dll") != 0) continue;
      auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const char* name = reinterpret_cast<char*>(
            reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
        void* fake = nullptr;
        if (!strcmp(name, "StartDocA")) fake = reinterpret_cast<void*>(CountStartDoc);
        if (!strcmp(name, "StartPage")) fake = reinterpret_cast<void*>(CountStartPage);
        if (!strcmp(name, "EndPage")) fake = reinterpret_cast<void*>(CountEndPage);
        if (!strcmp(name, "EndDoc")) fake = reinterpret_cast<void*>(CountEndDoc);
        if (!strcmp(name, "AbortDoc")) fake = reinterpret_cast<void*>(CountAbortDoc);
        if (fake) Replace(&slots->u1.Function, reinterpret_cast<ULONG_PTR>(fake));
      }
    }
  }
  ~ImportPatch() {
    for (auto& saved : _saved) Write(saved.first, saved.second);
  }
  size_t Count() const { return _saved.size(); }

 private:
  void Replace(ULONG_PTR* slot, ULONG_PTR value) {
    _saved.push_back({slot, *slot});
    Write(slot, value);
  }
  static void Write(ULONG_PTR* slot, ULONG_PTR value) {
    DWORD old;
    ::VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &old);
    *slot = value;
    ::VirtualProtect(slot, sizeof(*slot), old, &old);
  }
  std::vector<std::pair<ULONG_PTR*, ULONG_PTR>> _saved;
};

class PrinterJobSerial : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PrinterName().empty()) GTEST_SKIP() << NoPrinterReason();
    g_calls = JobCalls();
    ASSERT_EQ(patch.Count(), 5u) << "the library's print-job imports were not found";
  }
  // A canvas on the test road's printer; its jobs come out as PDF files.
  WPrinterCanvas* Printer() {
    return new WPrinterCanvas(::CreateDCA("WINSPOOL", PrinterName().c_str(), nullptr, nullptr),
                              true);
  }
  ImportPatch patch;
  vxtest::TempFolder folder;
};

}  // namespace

TEST_F(PrinterJobSerial, DocumentAndPageCalls) {
  WPrinterCanvas* printer = Printer();
  const std::string output = folder.File("out.prn");
  ASSERT_TRUE(printer->StartDocument(nullptr, output.c_str()));
  EXPECT_EQ(g_calls.documentName, "Document");
  EXPECT_EQ(g_calls.output, output);
  EXPECT_TRUE(printer->StartPage(true));
  EXPECT_TRUE(printer->StartPage(false));  // the open page is ended first
  EXPECT_EQ(g_calls.endPage, 1);
  EXPECT_EQ(g_calls.startPage, 2);
  // A new document ends the open page and document first.
  ASSERT_TRUE(printer->StartDocument("Second"));
  EXPECT_EQ(g_calls.endPage, 2);
  EXPECT_EQ(g_calls.endDoc, 1);
  EXPECT_EQ(g_calls.documentName, "Second");
  EXPECT_TRUE(printer->EndDocument());
  EXPECT_EQ(g_calls.endDoc, 2);
  EXPECT_FALSE(printer->StartPage());  // no document open
  delete printer;
  EXPECT_EQ(g_calls.endDoc, 2);  // nothing was open any more
}

TEST_F(PrinterJobSerial, DestroyedMidDocumentStillSendsItsPages) {
  WPrinterCanvas* printer = Printer();
  ASSERT_TRUE(printer->StartDocument("Pages"));
  ASSERT_TRUE(printer->StartPage());
  delete printer;
  EXPECT_EQ(g_calls.endPage, 1);
  EXPECT_EQ(g_calls.endDoc, 1);
  EXPECT_EQ(g_calls.abortDoc, 0);
}

TEST_F(PrinterJobSerial, OnlyTheLastCopyEndsTheSharedJob) {
  WPrinterCanvas* printer = Printer();
  ASSERT_TRUE(printer->StartDocument("Shared"));
  ASSERT_TRUE(printer->StartPage());
  WPrinterCanvas* copy = new WPrinterCanvas(*printer);
  WPrinterCanvas* third = new WPrinterCanvas();
  *third = *copy;
  delete copy;
  delete third;
  // The job goes on: no page or document was ended by the copies.
  EXPECT_EQ(g_calls.endPage, 0);
  EXPECT_EQ(g_calls.endDoc, 0);
  EXPECT_TRUE(printer->StartPage());
  EXPECT_EQ(g_calls.endPage, 1);
  delete printer;
  EXPECT_EQ(g_calls.endPage, 2);
  EXPECT_EQ(g_calls.endDoc, 1);

  // The same when the original goes first: the copy ends the job.
  g_calls = JobCalls();
  printer = Printer();
  ASSERT_TRUE(printer->StartDocument("Other"));
  copy = new WPrinterCanvas(*printer);
  delete printer;
  EXPECT_EQ(g_calls.endDoc, 0);
  EXPECT_TRUE(copy->StartPage());
  delete copy;
  EXPECT_EQ(g_calls.endDoc, 1);
}

// Copies share one document and its open page, whichever of them started it: a copy made
// during a document that has ended since holds nothing, so the canvas printing the next
// document ends it when it goes, and the old copy's calls touch neither that document nor its
// page. Each step gives the calls counted so far (page ends, document ends, aborts).
TEST_F(PrinterJobSerial, ACopyHoldsOnlyTheDocumentItWasMadeIn) {
  enum Op { Start, Page, End, Abort, Copy, Delete };
  struct Step {
    Op op;
    int canvas;
    int other;    // Copy: the canvas copied; Start: the document's letter
    bool answer;  // Start, Page, End, Abort
    int endPages, endDocs, aborts;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    char printed;  // the document whose one page must arrive; 0 for none
  };
  const Case cases[] = {
      {"a copy of an ended document",
       {{Start, 0, 'a', true, 0, 0, 0},
        {Copy, 1, 0, false, 0, 0, 0},
        {End, 0, 0, true, 0, 1, 0},
        {Start, 0, 'b', true, 0, 1, 0},
        {Page, 0, 0, true, 0, 1, 0},
        {Delete, 0, 0, false, 1, 2, 0},
        {Delete, 1, 0, false, 1, 2, 0}},
       'b'},
      {"the old copy's calls leave the next document alone",
       {{Start, 0, 'a', true, 0, 0, 0},
        {Page, 0, 0, true, 0, 0, 0},
        {Copy, 1, 0, false, 0, 0, 0},
        {End, 0, 0, true, 1, 1, 0},
        {Start, 0, 'b', true, 1, 1, 0},
        {Page, 1, 0, false, 1, 1, 0},
        {End, 1, 0, false, 1, 1, 0},
        {Abort, 1, 0, false, 1, 1, 0},
        {Copy, 2, 1, false, 1, 1, 0},
        {Delete, 2, 0, false, 1, 1, 0},
        {Delete, 1, 0, false, 1, 1, 0},
        {Page, 0, 0, true, 1, 1, 0},
        {Delete, 0, 0, false, 2, 2, 0}},
       'b'},
      {"a copy ends the page the original opened after copying",
       {{Start, 0, 'a', true, 0, 0, 0},
        {Copy, 1, 0, false, 0, 0, 0},
        {Page, 0, 0, true, 0, 0, 0},
        {Delete, 0, 0, false, 0, 0, 0},
        {Delete, 1, 0, false, 1, 1, 0}},
       'a'},
      {"a copy's new document leaves the original holding nothing",
       {{Start, 0, 'a', true, 0, 0, 0},
        {Copy, 1, 0, false, 0, 0, 0},
        {Start, 1, 'b', true, 0, 1, 0},
        {Page, 1, 0, true, 0, 1, 0},
        {End, 0, 0, false, 0, 1, 0},
        {Delete, 1, 0, false, 1, 2, 0},
        {Delete, 0, 0, false, 1, 2, 0}},
       'b'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_calls = JobCalls();
    WPrinterCanvas* canvases[3] = {Printer(), nullptr, nullptr};
    std::string printedTitle;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      WPrinterCanvas*& canvas = canvases[step.canvas];
      switch (step.op) {
        case Start: {
          std::string title = std::string(1, static_cast<char>(step.other)) + "-copies-" +
                              std::to_string(&c - cases) + "-" +
                              std::to_string(GetCurrentProcessId());
          if (step.other == c.printed) printedTitle = title;
          DeleteFileA(vxtest::PrinterOutputFile(title + ".done").c_str());
          EXPECT_EQ(canvas->StartDocument(title.c_str()), step.answer);
          break;
        }
        case Page:
          EXPECT_EQ(canvas->StartPage(), step.answer);
          break;
        case End:
          EXPECT_EQ(canvas->EndDocument(), step.answer);
          break;
        case Abort:
          EXPECT_EQ(canvas->AbortDocument(), step.answer);
          break;
        case Copy:
          canvas = new WPrinterCanvas(*canvases[step.other]);
          break;
        case Delete:
          delete canvas;
          canvas = nullptr;
          break;
      }
      EXPECT_EQ(g_calls.endPage, step.endPages);
      EXPECT_EQ(g_calls.endDoc, step.endDocs);
      EXPECT_EQ(g_calls.abortDoc, step.aborts);
    }
    for (WPrinterCanvas* canvas : canvases) delete canvas;
    if (c.printed) EXPECT_EQ(PrintedPages(printedTitle), 1);
  }
}

// An aborted document is forgotten whatever the system answered: the canvas never ends it, so
// its pages do not print through the library. Wine's PostScript driver refuses every AbortDoc
// (answers 0, error 0) and keeps the job open on the context, where StartDoc then fails
// (error 122): the canvas says why. Wine cannot drop such a job either: EndDoc prints it, and
// DeleteDC leaves its spool file open, which then blocks that job number in every later process
// of the prefix (probed). So the test gives the canvas a context of its own and, after checking
// the library's calls, ends the job itself, as only EndDoc leaves Wine's spooler sound.
TEST_F(PrinterJobSerial, AbortAndCallsWithoutAnOpenDocument) {
  HDC context = ::CreateDCA("WINSPOOL", PrinterName().c_str(), nullptr, nullptr);
  ASSERT_NE(context, nullptr);
  WPrinterCanvas* printer = new WPrinterCanvas(context, false);
  ASSERT_TRUE(printer->StartDocument("aborted"));
  ASSERT_TRUE(printer->StartPage());
  WPoint at;
  at.x = at.y = 100;
  EXPECT_TRUE(printer->DrawTextA(at, "Aborted"));
  const bool refused = !printer->AbortDocument();
  EXPECT_EQ(g_calls.abortDoc, 1);
  // No document is open: ending, aborting or paging one does nothing.
  EXPECT_FALSE(printer->EndDocument());
  EXPECT_FALSE(printer->AbortDocument());
  EXPECT_FALSE(printer->StartPage());
  EXPECT_EQ(g_calls.endDoc, 0);
  EXPECT_EQ(g_calls.abortDoc, 1);
  EXPECT_EQ(g_calls.startPage, 1);
  ::SetLastError(0);
  if (refused) {
    EXPECT_FALSE(printer->StartDocument("refused"));
    EXPECT_EQ(::GetLastError(), WErrorPrintJobNotAborted);
  } else {
    EXPECT_TRUE(printer->StartDocument("refused"));
    EXPECT_TRUE(printer->AbortDocument());
  }
  WPrinterCanvas* copy = new WPrinterCanvas(*printer);
  delete printer;
  delete copy;
  EXPECT_EQ(g_calls.endDoc, 0);
  if (refused) ::EndDoc(context);
  ::DeleteDC(context);

  // The next canvas on the printer prints.
  g_calls = JobCalls();
  const std::string after = "after-abort-" + std::to_string(GetCurrentProcessId());
  DeleteFileA(vxtest::PrinterOutputFile(after + ".done").c_str());
  printer = Printer();
  ASSERT_TRUE(printer->StartDocument(after.c_str()));
  ASSERT_TRUE(printer->StartPage());
  EXPECT_TRUE(printer->DrawTextA(at, "After"));
  delete printer;
  EXPECT_EQ(PrintedPages(after), 1);

  WPrinterCanvas none;
  EXPECT_FALSE(none.EndPage());
  EXPECT_FALSE(none.EndDocument());
  EXPECT_FALSE(none.AbortDocument());
  EXPECT_EQ(g_calls.endDoc, 1);
}

TEST_F(PrinterJobSerial, PageStartKeepsTheSelectedObjects) {
  WPrinterCanvas* printer = Printer();
  WFont font("14.Arial");
  printer->SetFont(font);
  ASSERT_TRUE(printer->StartDocument("Fonts"));
  ASSERT_TRUE(printer->StartPage(true));
  EXPECT_EQ(::GetCurrentObject(printer->GetHandle(), OBJ_FONT), font.GetHandle(false));
  EXPECT_EQ(printer->GetFont().GetHandle(false), font.GetHandle(false));
  // The save made around the page start was restored: the system's save depth is 0 again.
  EXPECT_EQ(::SaveDC(printer->GetHandle()), 1);
  ::RestoreDC(printer->GetHandle(), -1);
  delete printer;
}

// A font made for the printer canvas shares the canvas's context while the canvas keeps the
// font selected: neither holds the job back. Clearing or deleting the program's canvas in the
// middle of a page ends the page and the document, whoever else still shares the context, the
// job's pages arrive, and the context is given back when the last holder goes.
TEST_F(PrinterJobSerial, AFontMadeForTheCanvasNeitherKeepsTheJobNorTheContext) {
  struct Case {
    const char* name;
    bool byDelete;      // else Clear
    bool fontOutlives;  // the program's font object goes after the canvas
    bool plainCopy;     // a WCanvas copy shares the context until the end
    bool saved;         // the font is also in a saved state
  };
  const Case cases[] = {
      {"clear", false, false, false, false},
      {"delete", true, false, false, false},
      {"clear-font-after", false, true, false, false},
      {"delete-font-after", true, true, false, false},
      {"delete-copy", true, false, true, false},
      {"clear-saved", false, true, false, true},
      {"delete-saved-copy", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_calls = JobCalls();
    char title[64];
    snprintf(title, sizeof(title), "font-%s-%lu", c.name, GetCurrentProcessId());
    DeleteFileA(vxtest::PrinterOutputFile(std::string(title) + ".done").c_str());
    WPrinterCanvas* printer = Printer();
    HDC context = printer->GetHandle();
    ASSERT_NE(context, nullptr);
    WFont* font = new WFont("48.Arial", printer);
    ASSERT_TRUE(printer->SetFont(*font));
    WCanvas* copy = c.plainCopy ? new WCanvas(*printer) : nullptr;
    ASSERT_TRUE(printer->StartDocument(title));
    ASSERT_TRUE(printer->StartPage());
    if (c.saved) EXPECT_NE(printer->Save(), 0);
    WPoint at;
    at.x = at.y = 100;
    EXPECT_TRUE(printer->DrawTextA(at, "Printed"));
    if (!c.fontOutlives) delete font;
    if (c.byDelete) {
      delete printer;
      printer = nullptr;
    } else {
      printer->Clear();
    }
    EXPECT_EQ(g_calls.endPage, 1);
    EXPECT_EQ(g_calls.endDoc, 1);
    EXPECT_EQ(g_calls.abortDoc, 0);
    if (c.fontOutlives) {
      EXPECT_EQ(GetObjectType(context), static_cast<DWORD>(OBJ_DC));  // the font still uses it
      EXPECT_GT(font->GetHeight(), 0);
      delete font;
    }
    if (copy) {
      EXPECT_EQ(GetObjectType(context), static_cast<DWORD>(OBJ_DC));
      delete copy;
    }
    EXPECT_EQ(GetObjectType(context), 0u);  // the last holder gave the context back
    delete printer;
    EXPECT_EQ(g_calls.endDoc, 1);
    EXPECT_EQ(PrintedPages(title), 1);
  }
}
