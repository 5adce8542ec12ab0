// The file dialogs, old-style and Explorer-style, run for real: names are typed into the dialog's
// name box or picked in its file list, and the results read back.
#include <gtest/gtest.h>
#include <vexmol/wfiledlg.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "dlgtest.hpp"

using dlgtest::Driver;
using dlgtest::Press;

namespace {

const int kNameBox = 0x480;    // edt1: the name box of both styles
const int kNameCombo = 0x47c;  // cmb13: the Explorer style's name combo box

std::string Text(const WString& s) { return s.GetNull() ? "" : s.GetAnsiText(); }

void TypeName(HWND dialog, const std::string& name) {
  SetDlgItemTextA(dialog, kNameBox, name.c_str());
  SetDlgItemTextA(dialog, kNameCombo, name.c_str());
}

void MakeFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(file);
}

// A folder with a space in its name holding a few files, some with spaces too.
struct Files {
  vxtest::TempFolder temp;
  std::string folder;
  Files() {
    folder = temp.File("dir with space");
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* name : {"a b.txt", "b.txt", "c.txt", "d.txt"}) MakeFile(Path(name));
  }
  ~Files() {
    for (const char* name : {"a b.txt", "b.txt", "c.txt", "d.txt"}) DeleteFileA(Path(name).c_str());
    RemoveDirectoryA(folder.c_str());
  }
  std::string Path(const char* name) const { return folder + "\\" + name; }
};

}  // namespace

TEST(FileDialog, FreshObjectOpensEmptyWithTheDefaultFilter) {
  vxtest::ExpectDialogs expect(15000);
  WFileDialog dialog;
  OPENFILENAMEA seen = {};
  std::string filter, name = "unset";
  Driver driver(
      dialog, [](HWND window) { Press(window, IDCANCEL); }, true);
  driver.onInit = [&](void* record) {
    seen = *static_cast<OPENFILENAMEA*>(record);
    filter.assign(seen.lpstrFilter, 15);  // the packed list ends with its second zero
    name = seen.lpstrFile;
  };
  EXPECT_FALSE(dialog.PromptForOpen());
  EXPECT_EQ(seen.lStructSize, 76u);
  EXPECT_EQ(seen.nMaxFile, 520u);
  EXPECT_EQ(filter, std::string("All Files\0*.*\0\0", 15));
  EXPECT_EQ(name, "");
  EXPECT_EQ(seen.Flags & (OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK),
            static_cast<DWORD>(OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK));
  EXPECT_EQ(seen.Flags & OFN_EXPLORER, 0u);  // Wine reports the NT family
  EXPECT_EQ(seen.lpstrInitialDir, nullptr);
  EXPECT_EQ(dialog.GetFileCount(), 1u);
  EXPECT_EQ(Text(dialog.GetFilePath(0)), "");
  EXPECT_EQ(driver.destroys, 1);
}

TEST(FileDialog, PresetPathOpensInItsFolder) {
  vxtest::ExpectDialogs expect(15000);
  Files files;
  WFileDialog dialog;
  std::string initial, name, entry;
  WFileFilter filters[] = {{"Text", "*.txt"}, {"All", "*.*"}, {nullptr, nullptr}};
  Driver driver(
      dialog,
      [&](HWND window) {
        entry = Text(dialog.GetFilePath(0));
        Press(window, IDCANCEL);
      },
      true);
  driver.onInit = [&](void* record) {
    auto* ofn = static_cast<OPENFILENAMEA*>(record);
    initial = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "<null>";
    name = ofn->lpstrFile;
  };
  EXPECT_FALSE(dialog.PromptForOpen(nullptr, files.Path("b.txt").c_str(), "Open", filters));
  EXPECT_EQ(initial, files.folder + "\\");
  EXPECT_EQ(name, "b.txt");
  EXPECT_EQ(entry, "b.txt");
  EXPECT_EQ(Text(dialog.GetInitialDirectory()), files.folder + "\\");
  EXPECT_EQ(dialog.GetFilterList(), filters);
}

// One file, also with multiple selection on: the full path comes back whole, spaces and all.
TEST(FileDialog, OneChosenFileKeepsItsSpaces) {
  struct Case {
    bool explorer, multi, save;
  } cases[] = {{false, false, false}, {false, true, false}, {true, false, false},
               {true, true, false},   {false, false, true}, {true, false, true}};
  Files files;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "explorer " << c.explorer << " multi " << c.multi << " save " << c.save);
    vxtest::ExpectDialogs expect(15000);
    WFileDialog dialog;
    dialog.ChangeStyle(OFN_EXPLORER, c.explorer);
    dialog.SetMultiSelect(c.multi);
    dialog.SetInitialDirectory(WString(files.folder.c_str()));
    std::string typed = files.Path("a b.txt");
    Driver driver(
        dialog,
        [&](HWND window) {
          TypeName(window, typed);
          Press(window, IDOK);
        },
        true);
    ASSERT_TRUE(c.save ? dialog.PromptForSave() : dialog.PromptForOpen());
    EXPECT_EQ(dialog.GetFileCount(), 1u);
    EXPECT_EQ(Text(dialog.GetFilePath(0)), typed);
    if (c.explorer) {
      // The hook runs in a child of the real dialog; the events name the real one.
      EXPECT_EQ(driver.hookWindow, driver.window);
    }
  }
}

// Wine's old-style dialog returns only the current item of its file list (probed: selecting several
// items gives the last one as a single path), so the several-file answer is driven in the Explorer
// style here and the old style's answer is read by the table test below.
TEST(FileDialog, SeveralChosenFilesBecomeFullPaths) {
  vxtest::ExpectDialogs expect(15000);
  Files files;
  WFileDialog dialog;
  dialog.ChangeStyle(OFN_EXPLORER, true);
  for (WULong i = 0; i < 5; ++i) dialog.SetFilePath(WFilePath("x.txt"), i);  // five before
  dialog.SetInitialDirectory(WString(files.folder.c_str()));
  {
    Driver driver(dialog, [&](HWND window) {
      TypeName(window, "\"b.txt\" \"a b.txt\" \"d.txt\"");
      Press(window, IDOK);
    });
    ASSERT_TRUE(dialog.PromptForOpen());
  }
  ASSERT_EQ(dialog.GetFileCount(), 3u);
  std::vector<std::string> got;
  for (WULong i = 0; i < 3; ++i) got.push_back(Text(dialog.GetFilePath(i)));
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{files.Path("a b.txt"), files.Path("b.txt"),
                                           files.Path("d.txt")}));
  // The next run starts from the result: the folder and the names.
  std::string initial;
  Driver again(
      dialog, [](HWND window) { Press(window, IDCANCEL); }, true);
  again.onInit = [&](void* record) {
    initial = static_cast<OPENFILENAMEA*>(record)->lpstrInitialDir;
  };
  EXPECT_FALSE(dialog.PromptForOpen());
  EXPECT_EQ(initial, files.folder + "\\");
}

// The answers as the system leaves them in the file buffer: several files are split by the dialog's
// own separator, one file stays whole.
TEST(FileDialog, AnswersSplitOnlyForSeveralFiles) {
  struct Case {
    bool explorer;
    const char* text;  // '|' stands for a NUL
    WORD offset;
    std::vector<std::string> files;
  } cases[] = {
      {false, "C:\\dir b.txt c.txt", 7, {"C:\\dir\\b.txt", "C:\\dir\\c.txt"}},
      {false, "C:\\dir with space\\a b.txt", 18, {"C:\\dir with space\\a b.txt"}},
      {true, "C:\\dir x|a b.txt|c.txt||", 9, {"C:\\dir x\\a b.txt", "C:\\dir x\\c.txt"}},
      {true, "C:\\dir x\\a b.txt", 9, {"C:\\dir x\\a b.txt"}},
      {true, "C:\\|a.txt|b.txt||", 4, {"C:\\a.txt", "C:\\b.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WFileDialog dialog;
    dialog.ChangeStyle(OFN_EXPLORER, c.explorer);
    dialog.SetMultiSelect(true);
    auto* record = static_cast<OPENFILENAMEA*>(dialog.PackOFN());
    ASSERT_NE(record, nullptr);
    std::string text = c.text;
    for (char& ch : text)
      if (ch == '|') ch = '\0';
    memset(record->lpstrFile, 0, record->nMaxFile);
    memcpy(record->lpstrFile, text.data(), text.size());
    record->nFileOffset = c.offset;
    EXPECT_TRUE(dialog.UnpackOFN(true));
    ASSERT_EQ(dialog.GetFileCount(), c.files.size());
    for (size_t i = 0; i < c.files.size(); ++i)
      EXPECT_EQ(Text(dialog.GetFilePath(static_cast<WULong>(i))), c.files[i]);
  }
}

TEST(FileDialog, FileListGrowsShrinksAndAnswersEmptyPastTheEnd) {
  WFileDialog dialog;
  EXPECT_FALSE(dialog.GetMultiSelect());
  EXPECT_TRUE(dialog.SetFilePath(WFilePath("C:\\d\\last.txt"), 3));
  EXPECT_EQ(dialog.GetFileCount(), 4u);
  EXPECT_TRUE(dialog.GetMultiSelect());
  for (WULong i = 0; i < 3; ++i) EXPECT_EQ(Text(dialog.GetFilePath(i)), "") << i;
  EXPECT_EQ(Text(dialog.GetFilePath(3)), "C:\\d\\last.txt");
  EXPECT_EQ(Text(dialog.GetFilePath(7)), "");
  dialog.SetFilePath(WFilePath("C:\\d\\first.txt"), 0);
  EXPECT_TRUE(dialog.SetMultiSelect(false));
  EXPECT_EQ(dialog.GetFileCount(), 1u);
  EXPECT_EQ(Text(dialog.GetFilePath(0)), "C:\\d\\first.txt");
  EXPECT_TRUE(dialog.SetFileCount(0));  // taken as 1
  EXPECT_EQ(dialog.GetFileCount(), 1u);
  EXPECT_TRUE(dialog.SetFileCount(3));
  EXPECT_TRUE(dialog.GetMultiSelect());
  EXPECT_EQ(dialog.GetDefaultFilterList()[0].pattern, std::string("*.*"));
  EXPECT_TRUE(dialog.SetFilterList(nullptr));
  EXPECT_EQ(dialog.GetFilterList(), nullptr);
}

// Presets longer than the 520-byte buffer are cut at whole names, never written past it.
TEST(FileDialog, PresetNamesStayInsideTheBuffer) {
  for (bool explorer : {false, true}) {
    SCOPED_TRACE(explorer ? "explorer" : "old style");
    vxtest::ExpectDialogs expect(15000);
    WFileDialog dialog;
    dialog.ChangeStyle(OFN_EXPLORER, explorer);
    for (WULong i = 0; i < 60; ++i) {
      char name[40];
      snprintf(name, sizeof(name), "name-number-%02lu.txt", static_cast<unsigned long>(i));
      dialog.SetFilePath(WFilePath(name), i);
    }
    size_t used = 0, size = 0;
    bool terminated = false;
    Driver driver(
        dialog, [](HWND window) { Press(window, IDCANCEL); }, true);
    driver.onInit = [&](void* record) {
      auto* ofn = static_cast<OPENFILENAMEA*>(record);
      size = ofn->nMaxFile;
      for (size_t i = 0; i + 1 < size; ++i) {
        if (ofn->lpstrFile[i] == 0 && ofn->lpstrFile[i + 1] == 0) {
          used = i;
          terminated = true;
          break;
        }
      }
    };
    EXPECT_FALSE(dialog.PromptForOpen());
    EXPECT_EQ(size, 520u);
    EXPECT_TRUE(terminated);
    EXPECT_GT(used, 400u);  // as many whole names as fit
  }
  // One preset path too long for the buffer opens with an empty name.
  vxtest::ExpectDialogs expect(15000);
  WFileDialog single;
  std::string longName(600, 'n');
  single.SetFilePath(WFilePath(longName.c_str()), 0);
  std::string name = "unset";
  Driver driver(
      single, [](HWND window) { Press(window, IDCANCEL); }, true);
  driver.onInit = [&](void* record) { name = static_cast<OPENFILENAMEA*>(record)->lpstrFile; };
  EXPECT_FALSE(single.PromptForOpen());
  EXPECT_EQ(name, "");
}

TEST(FileDialog, ButtonLabelStaysOnTheDefaultButton) {
  for (bool explorer : {false, true}) {
    SCOPED_TRACE(explorer ? "explorer" : "old style");
    vxtest::ExpectDialogs expect(15000);
    WFileDialog dialog;
    dialog.ChangeStyle(OFN_EXPLORER, explorer);
    EXPECT_TRUE(dialog.SetButtonLabel("Attach"));
    std::string before, after;
    Driver driver(dialog, [&](HWND window) {
      char text[64] = {};
      GetDlgItemTextA(window, IDOK, text, sizeof(text));
      before = text;
      SetDlgItemTextA(window, IDOK, "Open");  // as the system relabels it
      GetDlgItemTextA(window, IDOK, text, sizeof(text));
      after = text;
      Press(window, IDCANCEL);
    });
    EXPECT_FALSE(dialog.PromptForOpen());
    EXPECT_EQ(before, "Attach");
    EXPECT_EQ(after, "Attach");
  }
}
