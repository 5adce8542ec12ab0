// The example programs of examples/, each run and driven as a person would use it.
#include <gtest/gtest.h>

#include "vxprinted.hpp"
#include "vxprogram.hpp"

#include <commctrl.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using vxtest::Child;
using vxtest::Press;
using vxtest::Program;
using vxtest::Text;
using vxtest::WaitForText;

namespace {

// The texts of a column of a list view of another process, read through its memory.
std::vector<std::string> ListColumn(HWND list, int subItem) {
  std::vector<std::string> texts;
  DWORD pid = 0;
  GetWindowThreadProcessId(list, &pid);
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return texts;
  const SIZE_T size = sizeof(LVITEMA) + 256;
  BYTE* remote = static_cast<BYTE*>(
      VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; remote && i < count; ++i) {
    LVITEMA item = {};
    item.iSubItem = subItem;
    item.pszText = reinterpret_cast<char*>(remote + sizeof(LVITEMA));
    item.cchTextMax = 256;
    char text[256] = {};
    WriteProcessMemory(process, remote, &item, sizeof(item), nullptr);
    SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(remote));
    ReadProcessMemory(process, remote + sizeof(LVITEMA), text, sizeof(text) - 1, nullptr);
    texts.push_back(text);
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return texts;
}

// A click with the left button at a client point of a window.
void ClickAt(HWND window, int x, int y) {
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

}  // namespace

TEST(ListViewExample, AClickOnAColumnHeadingSortsTheRowsByIt) {
  Program program("listview");
  ASSERT_TRUE(program.Started());
  HWND form = program.Window("vexmol list view");
  ASSERT_NE(form, nullptr);
  HWND list = Child(form, "SysListView32", nullptr);
  ASSERT_NE(list, nullptr);
  HWND heading = Child(list, "SysHeader32", nullptr);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(GetWindowLongA(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
  typedef std::vector<std::string> Names;
  EXPECT_EQ(ListColumn(list, 0), (Names{"Mira", "Anton", "Zoe", "Karl", "Ines"}));
  EXPECT_EQ(ListColumn(list, 1), (Names{"Lyon", "Graz", "Bergen", "Aarhus", "Porto"}));
  // The columns are 100, 100 and 60 pixels wide.
  RECT box = {};
  GetClientRect(heading, &box);
  struct Case {
    int x;
    Names names;
  } cases[] = {{230, {"Zoe", "Mira", "Ines", "Karl", "Anton"}},
               {150, {"Karl", "Zoe", "Anton", "Mira", "Ines"}},
               {50, {"Anton", "Ines", "Karl", "Mira", "Zoe"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ClickAt(heading, c.x, box.bottom / 2);
    Names seen;
    vxtest::WaitUntil([&] { return (seen = ListColumn(list, 0)) == c.names; });
    EXPECT_EQ(seen, c.names);
  }
  EXPECT_EQ(program.Close(form), 0u);
}

TEST(DialogExample, OKIsRefusedUntilTheValuesAreValid) {
  Program program("dialog");
  ASSERT_TRUE(program.Started());
  HWND form = program.Window("vexmol dialog");
  ASSERT_NE(form, nullptr);
  HWND added = Child(form, "Static", "Nobody added yet");
  ASSERT_NE(added, nullptr);
  Press(Child(form, "Button", "Add person..."));
  HWND dialog = program.Window("Add a person");
  ASSERT_NE(dialog, nullptr);
  HWND problem = GetDlgItem(dialog, 103);
  struct Case {
    const char *name, *age, *problem;
  } cases[] = {{"", "30", "Give a name."},
               {"Ada", "", "Give an age from 1 to 150."},
               {"Ada", "200", "Give an age from 1 to 150."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.age);
    SetDlgItemTextA(dialog, 101, c.name);
    SetDlgItemTextA(dialog, 102, c.age);
    SetDlgItemTextA(dialog, 103, "");
    Press(GetDlgItem(dialog, IDOK));
    EXPECT_EQ(WaitForText(problem, c.problem), c.problem);
    EXPECT_TRUE(IsWindowVisible(dialog));
  }
  SetDlgItemTextA(dialog, 101, "Ada");
  SetDlgItemTextA(dialog, 102, "36");
  Press(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(WaitForText(added, "Added Ada, 36"), "Added Ada, 36");
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(program.Close(form), 0u);
}

// Cancel, by its button or by the Esc key in a text box, ends the dialog and leaves the values.
TEST(DialogExample, CancelAndEscEndTheDialogWithoutTakingTheValues) {
  Program program("dialog");
  ASSERT_TRUE(program.Started());
  HWND form = program.Window("vexmol dialog");
  ASSERT_NE(form, nullptr);
  HWND added = Child(form, "Static", "Nobody added yet");
  ASSERT_NE(added, nullptr);
  struct Case {
    const char* name;
    void (*cancel)(HWND dialog);
  } cases[] = {
      {"the Cancel button", [](HWND dialog) { Press(GetDlgItem(dialog, IDCANCEL)); }},
      {"the Esc key",
       [](HWND dialog) {
         HWND box = GetDlgItem(dialog, 101);
         PostMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
         PostMessageA(box, WM_KEYUP, VK_ESCAPE, 0xC0010001);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Press(Child(form, "Button", "Add person..."));
    HWND dialog = program.Window("Add a person");
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextA(dialog, 101, "Grace");
    SetDlgItemTextA(dialog, 102, "40");
    c.cancel(dialog);
    EXPECT_TRUE(vxtest::WaitUntil([&] { return !IsWindow(dialog); }));
    if (IsWindow(dialog)) SendMessageA(dialog, WM_CLOSE, 0, 0);
  }
  // The form answers again (its handler returned) and took nothing from the cancelled dialogs.
  Press(Child(form, "Button", "Add person..."));
  HWND dialog = program.Window("Add a person");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(added), "Nobody added yet");
  SendMessageA(dialog, WM_CLOSE, 0, 0);
  EXPECT_TRUE(vxtest::WaitUntil([&] { return !IsWindow(dialog); }));
  EXPECT_EQ(program.Close(form), 0u);
}

TEST(OptionsExample, FontAndColourChosenOnTheSheetsPagesAreApplied) {
  Program program("options");
  ASSERT_TRUE(program.Started());
  HWND form = program.Window("vexmol options");
  ASSERT_NE(form, nullptr);
  HWND chosen = Child(form, "Static", "DejaVu Sans, 12 pt, colour 000000");
  ASSERT_NE(chosen, nullptr) << "the form does not show its first choice";
  Press(Child(form, "Button", "Options..."));
  HWND sheet = program.Window("Options");
  ASSERT_NE(sheet, nullptr);

  // The first page: the font dialog, where the largest size in its list is picked.
  Press(Child(sheet, "Button", "Font..."));
  HWND fonts = program.Window("Font");
  ASSERT_NE(fonts, nullptr);
  HWND sizes = GetDlgItem(fonts, 0x472);
  const LRESULT count = SendMessageA(sizes, CB_GETCOUNT, 0, 0);
  ASSERT_GT(count, 0);
  SendMessageA(sizes, CB_SETCURSEL, count - 1, 0);
  SendMessageA(fonts, WM_COMMAND, MAKEWPARAM(0x472, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(sizes));
  Press(GetDlgItem(fonts, IDOK));
  ASSERT_TRUE(vxtest::WaitUntil([&] { return !IsWindow(fonts); }));

  // The second page: the colour dialog, where red, green and blue are typed.
  SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
  Press(Child(sheet, "Button", "Colour..."));
  HWND colours = program.Window("Colour");
  ASSERT_NE(colours, nullptr);
  SetDlgItemInt(colours, 706, 0x12, FALSE);
  SetDlgItemInt(colours, 707, 0x34, FALSE);
  SetDlgItemInt(colours, 708, 0x56, FALSE);
  Press(GetDlgItem(colours, IDOK));
  ASSERT_TRUE(vxtest::WaitUntil([&] { return !IsWindow(colours); }));
  // Nothing is applied before the sheet's OK.
  EXPECT_EQ(Text(chosen), "DejaVu Sans, 12 pt, colour 000000");
  Press(GetDlgItem(sheet, IDOK));
  ASSERT_TRUE(vxtest::WaitUntil([&] { return !IsWindow(sheet); }));
  const std::string shown = Text(chosen);
  int size = 0;
  char colour[16] = {};
  ASSERT_EQ(sscanf(shown.c_str(), "DejaVu Sans, %d pt, colour %15s", &size, colour), 2) << shown;
  EXPECT_GT(size, 12) << shown;
  EXPECT_STREQ(colour, "123456");
  EXPECT_EQ(program.Close(form), 0u);
}

// Wine numbers print jobs per process: jobs of two processes at once collide, so it runs alone.
TEST(PrintExampleSerial, ThePrintDialogsPrinterPrintsThePage) {
  char printer[256] = {};
  if (!GetEnvironmentVariableA("VEXMOL_PRINTER", printer, sizeof(printer)))
    GTEST_SKIP() << "no test printer configured (run the tests through ./dev.sh test)";
  const std::string done = vxtest::PrinterOutputFile("vexmol-print-example.done");
  DeleteFileA(done.c_str());
  Program program("print");
  ASSERT_TRUE(program.Started());
  HWND form = program.Window("vexmol print");
  ASSERT_NE(form, nullptr);
  HWND status = Child(form, "Static", "Nothing printed yet");
  ASSERT_NE(status, nullptr);
  // Cancel first: nothing is printed.
  Press(Child(form, "Button", "Print..."));
  HWND dialog = program.Window("Print");
  ASSERT_NE(dialog, nullptr);
  Press(GetDlgItem(dialog, IDCANCEL));
  EXPECT_EQ(WaitForText(status, "Printing cancelled"), "Printing cancelled");
  // Then OK on the default printer, the test road's.
  Press(Child(form, "Button", "Print..."));
  dialog = program.Window("Print");
  ASSERT_NE(dialog, nullptr);
  Press(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(WaitForText(status, "Printed one page", 30000), "Printed one page");
  ASSERT_TRUE(vxtest::WaitUntil(
      [&] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000))
      << "the printer wrote no " << done;
  std::ifstream pages(done);
  int count = 0;
  pages >> count;
  EXPECT_EQ(count, 1);
  vxtest::PrintedPage page;
  ASSERT_TRUE(page.Load(vxtest::PrinterOutputFile("vexmol-print-example.ppm")));
  EXPECT_EQ(page.At(0.5, 0.33), RGB(0, 0, 255));  // the blue block
  EXPECT_EQ(page.At(0.5, 0.75), RGB(255, 255, 255));
  EXPECT_EQ(page.At(0.2, 0.3), RGB(255, 255, 255));  // inside the frame, beside the block
  // The row of text inside the frame, above the block: printed in the program's 12-point font
  // (the printer's default font prints about 20 points), it ends well inside the frame.
  const int frameLeft = page.width / 10, frameRight = page.width * 9 / 10;
  const RECT row = page.Ink(frameLeft + 2, page.height / 10 + 2, frameRight - 2, page.height / 4);
  ASSERT_GT(row.right, row.left) << "no text in the frame";
  const double pixelsPerPoint = 30.0 / 72;  // the test printer draws its pictures at 30 dpi
  EXPECT_LT(row.right, frameRight - 2 - 20 * pixelsPerPoint) << "the row runs into the frame";
  // Glyphs from ascender to descender span about one em; 16 points leaves room for rounding.
  EXPECT_LE(row.bottom - row.top, 16 * pixelsPerPoint) << "the row is as tall as 20-point text";
  EXPECT_EQ(program.Close(form), 0u);
}
