// Filling item controls through the library against the raw messages in one run: 10,000 items
// into a list box, a list view and a tree view; a list-view sort of 10,000 items through a
// program callback against the raw sort message with a raw callback; and the re-creation of a
// tree view of 50,000 items against adding them with the raw message.
#include <vexmol/wlistbox.hpp>
#include <vexmol/wlistview.hpp>
#include <vexmol/wtreeview.hpp>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "vxbench.hpp"

namespace {

const int Items = 10000;
const int Rounds = 5;
// Each line's goal: the library within 1.10x of the raw messages a program would send.
const double Goal = 1.10;

// The best of a few rounds of each side, each round on emptied controls, the sides taking turns
// to go first; check() after each round confirms that both sides did the whole work.
void Compare(const char* what, const std::function<void()>& reset,
             const std::function<void()>& library, const std::function<void()>& raw,
             const std::function<bool()>& check, double goal = Goal) {
  double bestLibrary = 1e30, bestRaw = 1e30;
  for (int round = 0; round < Rounds; ++round) {
    reset();
    double a, b;
    if (round % 2 == 0) {
      a = vxbench::Seconds(1, [&](int) { library(); });
      b = vxbench::Seconds(1, [&](int) { raw(); });
    } else {
      b = vxbench::Seconds(1, [&](int) { raw(); });
      a = vxbench::Seconds(1, [&](int) { library(); });
    }
    if (!check()) {
      std::printf("%-30s FAILED: round %d did not do the whole work on both sides\n", what, round);
      ++vxbench::g_failures;
      return;
    }
    if (a < bestLibrary) bestLibrary = a;
    if (b < bestRaw) bestRaw = b;
  }
  double ratio = bestLibrary / bestRaw;
  std::printf("%-30s library %8.2f ms  raw %8.2f ms  ratio %.2f  (goal <= %.2f) %s\n", what,
              bestLibrary * 1e3, bestRaw * 1e3, ratio, goal, vxbench::Verdict(ratio <= goal));
}

const char* Text(int i) {
  static char text[32];
  wsprintfA(text, "item %05d", (i * 7919) % Items);
  return text;
}

int g_values[Items];

const int Parents = 500;
const int Children = 99;
const int TreeNodes = Parents * (Children + 1);
// A re-creation reads every item back and inserts it again: at most twice adding the items.
const double RecreateGoal = 2.0;
char g_name[32];
HTREEITEM g_lastParent = nullptr;

int LibraryCompare(void* first, void* second, WListView*) {
  return *static_cast<int*>(first) - *static_cast<int*>(second);
}

int CALLBACK RawCompare(LPARAM first, LPARAM second, LPARAM) {
  return *reinterpret_cast<int*>(first) - *reinterpret_cast<int*>(second);
}

int ValueAt(HWND list, int index) {
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam ? *reinterpret_cast<int*>(item.lParam) : -1;
}

// Every item in ascending order of its value (the values are 0 to Items - 1).
bool SortedValues(HWND list) {
  for (int i = 0; i < Items; i += 97)
    if (ValueAt(list, i) != i) return false;
  return ValueAt(list, Items - 1) == Items - 1;
}

}  // namespace

int main() {
  WControl::InitializeCommonControls();
  WWindow parent;
  WRect place;
  place.x = place.y = 0;
  place.width = 400;
  place.height = 400;
  if (!parent.Create(nullptr, place, "bench", WS_OVERLAPPEDWINDOW, 0)) {
    std::printf("the parent window could not be made\n");
    return 1;
  }
  HWND rawParent = ::CreateWindowExA(0, "STATIC", "raw", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400,
                                     nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  place.width = place.height = 300;

  // ---- list box ----
  WListBox box;
  box.Create(&parent, place, nullptr);
  HWND rawBox = ::CreateWindowExA(0, "LISTBOX", nullptr, box.GetDefaultStyle(), 0, 0, 300, 300,
                                  rawParent, nullptr, nullptr, nullptr);
  Compare(
      "list box: add 10,000 items",
      [&] {
        box.Reset();
        ::SendMessageA(rawBox, LB_RESETCONTENT, 0, 0);
      },
      [&] {
        for (int i = 0; i < Items; ++i) box.Add(Text(i));
      },
      [&] {
        for (int i = 0; i < Items; ++i)
          ::SendMessageA(rawBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(i)));
      },
      [&] {
        return box.GetCount() == Items && ::SendMessageA(rawBox, LB_GETCOUNT, 0, 0) == Items;
      });

  // ---- list view ----
  WListView view;
  WStyle viewStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHAREIMAGELISTS;
  view.Create(&parent, place, nullptr, viewStyle, 0);
  view.AddColumn("name", -1, 100, WLVColumnLeft, -1);
  HWND rawView = ::CreateWindowExA(0, WC_LISTVIEWA, nullptr, viewStyle, 0, 0, 300, 300, rawParent,
                                   nullptr, nullptr, nullptr);
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<char*>("name");
  column.cx = 100;
  ::SendMessageA(rawView, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < Items; ++i) g_values[i] = (i * 7919) % Items;
  auto fillRawView = [&] {
    for (int i = 0; i < Items; ++i) {
      LVITEMA item = {};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = i;
      item.pszText = const_cast<char*>(Text(i));
      item.lParam = reinterpret_cast<LPARAM>(&g_values[i]);
      ::SendMessageA(rawView, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
  };
  auto emptyViews = [&] {
    view.DeleteAll();
    ::SendMessageA(rawView, LVM_DELETEALLITEMS, 0, 0);
  };
  auto viewsFull = [&] {
    return view.GetCount() == static_cast<WULong>(Items) &&
           ::SendMessageA(rawView, LVM_GETITEMCOUNT, 0, 0) == Items;
  };
  Compare(
      "list view: add 10,000 items", emptyViews,
      [&] {
        for (int i = 0; i < Items; ++i) view.Add(Text(i), -1, 0, -1, &g_values[i], 0);
      },
      fillRawView, viewsFull);

  // ---- list-view sort through a program callback ----
  Compare(
      "list view: sort 10,000 items",
      [&] {
        emptyViews();
        for (int i = 0; i < Items; ++i) view.Add(Text(i), -1, 0, -1, &g_values[i], 0);
        fillRawView();
      },
      [&] { view.Sort(&LibraryCompare); },
      [&] { ::SendMessageA(rawView, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&RawCompare)); },
      [&] { return viewsFull() && SortedValues(view.GetHandle()) && SortedValues(rawView); });

  // ---- tree view ----
  WTreeView tree;
  tree.Create(&parent, place, nullptr);
  HWND rawTree = ::CreateWindowExA(0, WC_TREEVIEWA, nullptr, tree.GetDefaultStyle(), 0, 0, 300, 300,
                                   rawParent, nullptr, nullptr, nullptr);
  Compare(
      "tree view: add 10,000 items",
      [&] {
        tree.Delete(0);
        ::SendMessageA(rawTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
      },
      [&] {
        for (int i = 0; i < Items; ++i) tree.Add(Text(i));
      },
      [&] {
        for (int i = 0; i < Items; ++i) {
          TVINSERTSTRUCTA insert = {};
          insert.hParent = TVI_ROOT;
          insert.hInsertAfter = TVI_LAST;
          insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_SELECTEDIMAGE;
          insert.item.pszText = const_cast<char*>(Text(i));
          ::SendMessageA(rawTree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
        }
      },
      [&] {
        return tree.GetCount() == static_cast<WULong>(Items) &&
               ::SendMessageA(rawTree, TVM_GETCOUNT, 0, 0) == Items;
      });

  // ---- tree-view re-creation against adding its items ----
  // 500 parents of 99 children: the re-creation saves and rebuilds every item, with its place.
  auto fillTree = [&](const std::function<void(HTREEITEM parent, const char* text)>& add) {
    for (int p = 0; p < Parents; ++p) {
      wsprintfA(g_name, "parent %03d", p);
      add(nullptr, g_name);
      for (int c = 0; c < Children; ++c) {
        wsprintfA(g_name, "child %03d.%02d", p, c);
        add(g_lastParent, g_name);
      }
    }
  };
  auto rawAdd = [&](HTREEITEM parent, const char* text) {
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<char*>(text);
    HTREEITEM made = reinterpret_cast<HTREEITEM>(
        ::SendMessageA(rawTree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    if (!parent) g_lastParent = made;
  };
  // The hierarchy came back: the count, the last parent's place and its last child's text.
  auto rebuilt = [&] {
    if (tree.GetCount() != static_cast<WULong>(TreeNodes)) return false;
    WTreeViewItemHandle last = tree.Retrieve(0, TVGN_ROOT);
    int parents = 1;
    for (WTreeViewItemHandle next; (next = tree.Retrieve(last, TVGN_NEXT)) != 0; last = next)
      ++parents;
    WTreeViewItemHandle child = tree.Retrieve(last, TVGN_CHILD);
    if (parents != Parents || !child) return false;
    for (WTreeViewItemHandle next; (next = tree.Retrieve(child, TVGN_NEXT)) != 0; child = next) {
    }
    wsprintfA(g_name, "child %03d.%02d", Parents - 1, Children - 1);
    return std::strcmp(tree.GetText(child).GetAnsiText(), g_name) == 0;
  };
  Compare(
      "tree view: re-create 50,000",
      [&] {
        tree.Delete(0);
        ::SendMessageA(rawTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        fillTree([&](HTREEITEM parent, const char* text) {
          WTreeViewItemHandle made = tree.Add(text, reinterpret_cast<WTreeViewItemHandle>(parent));
          if (!parent) g_lastParent = reinterpret_cast<HTREEITEM>(made);
        });
      },
      [&] { tree.CloneWindow(tree.GetStyle(), tree.GetExtendedStyle(), nullptr); },
      [&] { fillTree(rawAdd); },
      [&] { return rebuilt() && ::SendMessageA(rawTree, TVM_GETCOUNT, 0, 0) == TreeNodes; },
      RecreateGoal);

  ::DestroyWindow(rawParent);
  return vxbench::Exit();
}
