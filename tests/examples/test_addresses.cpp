// The data example: a form bound to a query of an SQLite database that the program sets up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vxprogram.hpp"
#include "vxunixpath.hpp"

using vxtest::Child;
using vxtest::Press;
using vxtest::Program;
using vxtest::Text;
using vxtest::UnixPath;

namespace {

// The running program's form and its controls, in the order the program makes them.
struct AddressForm {
  explicit AddressForm(const Program& program) {
    form = program.Window("vexmol addresses");
    if (!form) return;
    names = Child(form, "ListBox", nullptr);
    std::vector<HWND> edits;
    for (HWND w = GetWindow(form, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      char name[32] = {};
      GetClassNameA(w, name, sizeof(name));
      if (!lstrcmpiA(name, "Edit")) edits.push_back(w);
    }
    if (edits.size() == 4) {
      name = edits[0];
      phone = edits[1];
      newName = edits[2];
      newPhone = edits[3];
    }
  }
  bool Complete() const { return form && names && name && newPhone; }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    const int count = static_cast<int>(SendMessageA(names, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // (The list box of the other process answers LB_GETTEXT with its wide text.)
      WCHAR wide[256] = {};
      SendMessageW(names, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide));
      char text[256] = {};
      WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof(text), nullptr, nullptr);
      rows.push_back(text);
    }
    return rows;
  }
  // The shown row: the name and phone boxes and the list box's selection.
  std::string Shown() const {
    const int selected = static_cast<int>(SendMessageA(names, LB_GETCURSEL, 0, 0));
    return Text(name) + " " + Text(phone) + " #" + std::to_string(selected);
  }
  // Types a new row and adds it; the program empties the boxes once it has.
  bool Add(const char* who, const char* number) {
    const size_t before = Rows().size();
    SetWindowTextA(newName, who);
    SetWindowTextA(newPhone, number);
    Press(Child(form, "Button", "Add"));
    return vxtest::WaitUntil([&] { return Text(newName).empty() && Rows().size() == before + 1; });
  }
  // A click on a row of the list box, as the list box reports it to its form.
  void Pick(int row) {
    SendMessageA(names, LB_SETCURSEL, row, 0);
    SendMessageA(form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(names), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(names));
  }
  HWND form = nullptr, names = nullptr, name = nullptr, phone = nullptr, newName = nullptr,
       newPhone = nullptr;
};

typedef std::vector<std::string> Rows;

}  // namespace

TEST(AddressesExample, BoundControlsFollowMovesAndRowsAreAddedAndDeleted) {
  vxtest::TempFolder folder;
  const std::string file = "\"" + UnixPath(folder.File("people.db")) + "\"";
  {
    Program program("addresses", file);
    ASSERT_TRUE(program.Started());
    AddressForm f(program);
    ASSERT_TRUE(f.Complete()) << "the form did not show with its controls";
    EXPECT_EQ(f.Rows(), Rows{});
    // Rows added through the form come back in the query's order; a quote stays text.
    ASSERT_TRUE(f.Add("Chen", "555-0103"));
    ASSERT_TRUE(f.Add("Ada", "555-0101")) << ::testing::PrintToString(f.Rows());
    ASSERT_TRUE(f.Add("D'Arcy", "555-0104"));
    ASSERT_TRUE(f.Add("Boris", "555-0102"));
    ASSERT_TRUE(vxtest::WaitUntil([&] { return f.Rows().size() == 4; }))
        << ::testing::PrintToString(f.Rows());
    EXPECT_EQ(f.Rows(), (Rows{"Ada", "Boris", "Chen", "D'Arcy"}));
    // The bound controls show the first row, then follow the moves: the list's selection
    // follows Previous and Next, and a click on a row of the list moves the text boxes. At the
    // first and the last row Previous and Next stay (the step after each shows where).
    EXPECT_EQ(f.Shown(), "Ada 555-0101 #0");
    struct Step {
      const char* button;  // null: a click on the row of the list
      int row;
      const char* shown;
    } steps[] = {{"Previous", 0, "Ada 555-0101 #0"},
                 {"Next", 0, "Boris 555-0102 #1"},
                 {"Next", 0, "Chen 555-0103 #2"},
                 {"Previous", 0, "Boris 555-0102 #1"},
                 {nullptr, 2, "Chen 555-0103 #2"},
                 {"Next", 0, "D'Arcy 555-0104 #3"},
                 {"Next", 0, "D'Arcy 555-0104 #3"},
                 {"Previous", 0, "Chen 555-0103 #2"},
                 {nullptr, 0, "Ada 555-0101 #0"},
                 {"Next", 0, "Boris 555-0102 #1"},
                 {nullptr, 3, "D'Arcy 555-0104 #3"},
                 {"Previous", 0, "Chen 555-0103 #2"}};
    for (const Step& s : steps) {
      SCOPED_TRACE(s.shown);
      if (s.button)
        Press(Child(f.form, "Button", s.button));
      else
        f.Pick(s.row);
      std::string shown;
      vxtest::WaitUntil([&] { return (shown = f.Shown()) == s.shown; });
      EXPECT_EQ(shown, s.shown);
    }
    // Delete removes the row shown.
    Press(Child(f.form, "Button", "Delete"));
    ASSERT_TRUE(vxtest::WaitUntil([&] { return f.Rows().size() == 3; })) << f.Rows().size();
    EXPECT_EQ(f.Rows(), (Rows{"Ada", "Boris", "D'Arcy"}));
    EXPECT_EQ(f.Shown(), "Ada 555-0101 #0");
    EXPECT_EQ(program.Close(f.form), 0u);
  }
  // The rows are in the database: the next run shows them.
  Program again("addresses", file);
  AddressForm f(again);
  ASSERT_TRUE(f.Complete());
  EXPECT_EQ(f.Rows(), (Rows{"Ada", "Boris", "D'Arcy"}));
  EXPECT_EQ(again.Close(f.form), 0u);
}
