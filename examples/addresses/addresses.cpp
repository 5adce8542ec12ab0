// A form whose text boxes and list box are bound to a query of an SQLite database: the bound
// controls follow the query's moves, and rows are added and deleted through a second query.
// The database file is the first argument (addresses.db by default); the program makes its
// table when it is new.
#include <vexmol/wapplication.hpp>
#include <vexmol/wbutton.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wlistbox.hpp>
#include <vexmol/wquery.hpp>
#include <vexmol/wtextbox.hpp>
#include <vexmol/wthread.hpp>
#include <vexmol/wtransact.hpp>

#include <cstdio>
#include <string>

// The ODBC fetch directions of WQuery::Move.
enum { kNext = 1, kFirst = 2, kPrior = 4 };

// Text as an SQL string literal: a quote inside is doubled, so typed text stays text.
std::string Literal(const WString& text) {
  std::string out = "'";
  for (const char* p = text.GetAnsiText(); p && *p; ++p)
    out += *p == '\'' ? "''" : std::string(1, *p);
  return out + "'";
}

class AddressApp : public WExeApplication {
 public:
  explicit AddressApp(const char* file) : file(file) {
    SetEventHandler(RunEvent, this, W_EVENT_HANDLER(&AddressApp::OnRun));
  }

  WBool OnRun(WObject*, WEventData*) {
    if (!OpenDatabase()) {
      std::fprintf(stderr, "%s cannot be opened\n", file.c_str());
      exitCode = 2;
      return true;
    }
    form.Create(nullptr, WRect(RECT{100, 100, 520, 360}), "vexmol addresses");
    form.SetEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&AddressApp::OnDestroy));
    names.Create(&form, WRect(RECT{10, 10, 160, 200}), nullptr);
    name.Create(&form, WRect(RECT{170, 10, 400, 34}), "");
    phone.Create(&form, WRect(RECT{170, 40, 400, 64}), "");
    AddButton(previous, 70, 170, "Previous", &AddressApp::OnPrevious);
    AddButton(next, 70, 260, "Next", &AddressApp::OnNext);
    AddButton(remove, 70, 350, "Delete", &AddressApp::OnDelete);
    newName.Create(&form, WRect(RECT{170, 120, 400, 144}), "");
    newPhone.Create(&form, WRect(RECT{170, 150, 400, 174}), "");
    AddButton(add, 180, 170, "Add", &AddressApp::OnAdd);
    // The bound controls: the text boxes show the current row, the list box every row with the
    // current one selected; a click on a row of the list moves the query there.
    name.SetDataSource(&rows);
    name.SetDataColumns("name");
    phone.SetDataSource(&rows);
    phone.SetDataColumns("phone");
    names.SetDataSource(&rows);
    names.SetDataColumns("name");
    names.SetDataTrackRow(true);
    Load();
    WCurrentThread::ProcessMessages();
    return true;
  }

  // A transaction is the connection, to the SQLite driver named in its parameters. The driver
  // takes the file name as it stands: a name that would end the value or start another keyword
  // is refused.
  bool OpenDatabase() {
    if (file.find_first_of(";{}") != std::string::npos) return false;
    database.Create(WString("ODBC"));
    database.SetConnectParams(WString(("DRIVER={SQLite3};Database=" + file + ";").c_str()));
    if (!database.Connect()) return false;
    rows.SetTransactionObject(&database);
    change.SetTransactionObject(&database);
    return change.Execute("CREATE TABLE IF NOT EXISTS people (name TEXT, phone TEXT)");
  }

  // Runs the query again and fills the list box with its rows: a fill begins with the first
  // row and ends with a record of no row, and each record carries its row's number, by which
  // the list box selects the current row. Then the first row is the current one.
  void Load() {
    rows.Close();
    rows.SetCursorType(3);  // static: the query moves back and forth
    rows.SetSQL("SELECT name, phone FROM people ORDER BY name");
    if (!rows.Open()) return;
    for (WULong flags = 3; rows.Move(0, false, kNext); flags = 1)
      rows.DataAvailable(rows.GetCurrentRow(), 0, flags, -1, nullptr);
    rows.DataAvailable(0, 0, 4, -1, nullptr);
    if (!rows.Move(0, true, kFirst)) {
      name.SetText("");
      phone.SetText("");
    }
  }

  // A move that fails still notifies the bound controls, with no row: the query stays on the
  // first and the last row (rows count from 1).
  WBool OnPrevious(WObject*, WEventData*) {
    if (rows.GetCurrentRow() > 1) rows.Move(0, true, kPrior);
    return true;
  }
  WBool OnNext(WObject*, WEventData*) {
    if (rows.GetCurrentRow() < static_cast<WULong>(names.GetCount())) rows.Move(0, true, kNext);
    return true;
  }

  WBool OnAdd(WObject*, WEventData*) {
    if (newName.GetText().GetEmpty()) return true;
    change.Execute(("INSERT INTO people VALUES (" + Literal(newName.GetText()) + ", " +
                    Literal(newPhone.GetText()) + ")")
                       .c_str());
    newName.SetText("");
    newPhone.SetText("");
    Load();
    return true;
  }

  // Deletes the current row (the one the bound text boxes show).
  WBool OnDelete(WObject*, WEventData*) {
    WString shown;
    rows.GetValue(1, 99).GetCHAR(shown);
    change.Execute(("DELETE FROM people WHERE name = " + Literal(shown)).c_str());
    Load();
    return true;
  }

  WBool OnDestroy(WObject*, WEventData*) {
    Quit(0);
    return false;
  }

 private:
  void AddButton(WCommandButton& button, int y, int x, const char* text,
                 WBool (AddressApp::*handler)(WObject*, WEventData*)) {
    button.Create(&form, WRect(RECT{x, y, x + 80, y + 28}), text);
    button.SetEventHandler(ClickEvent, this, W_EVENT_HANDLER(handler));
  }
  std::string file;
  WTransaction database;
  WQuery rows, change;
  WForm form;
  WListBox names;
  WTextBox name, phone, newName, newPhone;
  WCommandButton previous, next, remove, add;
};

int main(int argc, char** argv) {
  AddressApp app(argc > 1 ? argv[1] : "addresses.db");
  return app.EntryPoint(reinterpret_cast<UINT_PTR>(GetModuleHandleA(nullptr)), 0, GetCommandLineA(),
                        SW_SHOWNORMAL);
}
