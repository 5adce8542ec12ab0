// A list view in report view filled from rows; a click on a column's heading sorts the rows by
// that column.
#include <vexmol/wapplication.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wlistview.hpp>
#include <vexmol/wthread.hpp>

#include <cstdlib>
#include <cstring>

struct Row {
  const char* name;
  const char* city;
  const char* age;
};

const Row kRows[] = {{"Mira", "Lyon", "34"},
                     {"Anton", "Graz", "51"},
                     {"Zoe", "Bergen", "27"},
                     {"Karl", "Aarhus", "45"},
                     {"Ines", "Porto", "38"}};

// The list view knows the column it sorts by: the sort callback reaches it through the view.
class PeopleView : public WListView {
 public:
  WLong sortColumn = 0;

  static int Compare(void* first, void* second, WListView* view) {
    const Row* a = static_cast<const Row*>(first);
    const Row* b = static_cast<const Row*>(second);
    switch (static_cast<PeopleView*>(view)->sortColumn) {
      case 1:
        return std::strcmp(a->city, b->city);
      case 2:
        return std::atoi(a->age) - std::atoi(b->age);
      default:
        return std::strcmp(a->name, b->name);
    }
  }
};

class ListApp : public WExeApplication {
 public:
  ListApp() { SetEventHandler(RunEvent, this, W_EVENT_HANDLER(&ListApp::OnRun)); }

  WBool OnRun(WObject*, WEventData*) {
    WForm form;
    form.Create(nullptr, WRect(RECT{100, 100, 420, 280}), "vexmol list view");
    form.SetEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&ListApp::OnDestroy));
    list.Create(&form, WRect(RECT{10, 10, 290, 150}), nullptr);
    list.SetView(WLVReport);
    list.AddColumn("Name", -1, 100, WLVColumnLeft, -1);
    list.AddColumn("City", -1, 100, WLVColumnLeft, -1);
    list.AddColumn("Age", -1, 60, WLVColumnRight, -1);
    // Each item keeps its row as user data, which the sort callback compares.
    for (const Row& row : kRows)
      list.Add(row.name, -1, 0, -1, const_cast<Row*>(&row), 2, row.city, row.age);
    list.SetEventHandler(ColumnClickEvent, this, W_EVENT_HANDLER(&ListApp::OnColumnClick));
    WCurrentThread::ProcessMessages();
    return true;
  }

  WBool OnColumnClick(WObject*, WListViewEventData* data) {
    list.sortColumn = data->subItem;
    list.Sort(&PeopleView::Compare);
    return true;
  }

  WBool OnDestroy(WObject*, WEventData*) {
    Quit(0);
    return false;
  }

  PeopleView list;
};

int main() {
  ListApp app;
  return app.EntryPoint(reinterpret_cast<UINT_PTR>(GetModuleHandleA(nullptr)), 0, GetCommandLineA(),
                        SW_SHOWNORMAL);
}
