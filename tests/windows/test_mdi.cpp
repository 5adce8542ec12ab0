// MDI frames and children: the client, child ids from 1000, the client beside a status bar and
// docked toolbars, cascade and tile placing the children, the window menu listing them and its
// commands, activation events, the MDI keys.
#include <gtest/gtest.h>
#include <vexmol/wdock.hpp>
#include <vexmol/wmdi.hpp>
#include <vexmol/wmenu.hpp>
#include <vexmol/wstatusbar.hpp>
#include <vexmol/wthread.hpp>
#include <vexmol/wtoolbar.hpp>
#include <vexmol/wwinevent.hpp>

#include "vxrect.hpp"
#include "vxtest.hpp"

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vxtest::Rect;

// A frame with n children "Doc 1" ... "Doc n", the last one active.
struct Desk {
  WMDIParent frame;
  std::vector<std::unique_ptr<WMDIChild>> children;

  bool Make(int n, WStyle childStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    if (!frame.Create(nullptr, Rect(20, 20, 640, 480), "Frame")) return false;
    for (int i = 0; i < n; ++i) {
      auto child = std::make_unique<WMDIChild>(&frame, nullptr);
      std::string title = "Doc " + std::to_string(i + 1);
      if (!child->Create(&frame, Rect(10 * i, 10 * i, 200, 150), title.c_str(), childStyle, 0))
        return false;
      children.push_back(std::move(child));
    }
    return true;
  }
  HWND Active() const {
    return reinterpret_cast<HWND>(SendMessageA(frame.GetClientHandle(), WM_MDIGETACTIVE, 0, 0));
  }
};

RECT InClient(HWND window, HWND client) {
  RECT r;
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Text(const RECT& r) {
  return vxtest::RectText(Rect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

struct ActivationSink : WObject {
  struct Seen {
    WWindow* on;
    bool activated;
    WWindow* other;
  };
  std::vector<Seen> seen;
  WBool OnActivate(WWindow* source, WActivateEventData* data) {
    seen.push_back({source, true, data->otherWindow});
    return false;
  }
  WBool OnDeactivate(WWindow* source, WActivateEventData* data) {
    seen.push_back({source, false, data->otherWindow});
    return false;
  }
};

struct ClickSink : WObject {
  int clicks = 0;
  WBool OnClick(WMenuItem*, WEventData*) {
    ++clicks;
    return true;
  }
};

}  // namespace

TEST(MDI, FrameOwnsAClientAndChildrenTakeIdsFrom1000) {
  Desk desk;
  ASSERT_TRUE(desk.Make(3));
  HWND client = desk.frame.GetClientHandle();
  ASSERT_NE(client, nullptr);
  char cls[32] = {};
  GetClassNameA(client, cls, sizeof(cls));
  EXPECT_STREQ(cls, "MDIClient");
  EXPECT_EQ(GetParent(client), desk.frame.GetHandle());
  EXPECT_TRUE(IsWindowVisible(desk.frame.GetHandle()));
  for (size_t i = 0; i < desk.children.size(); ++i) {
    HWND h = desk.children[i]->GetHandle();
    EXPECT_EQ(GetParent(h), client);
    EXPECT_EQ(GetDlgCtrlID(h), 1000 + static_cast<int>(i));
    EXPECT_EQ(WWindow::FindWindowA(h), desk.children[i].get());
    EXPECT_EQ(desk.children[i]->GetMDIParent(), &desk.frame);
  }
  EXPECT_EQ(desk.frame.GetActiveChild(), desk.children[2].get());
  EXPECT_TRUE(desk.children[2]->GetActive());
  EXPECT_FALSE(desk.children[0]->GetActive());

  // Without WS_VISIBLE the frame stays hidden; the client is made all the same.
  WMDIParent hidden;
  ASSERT_TRUE(hidden.Create(nullptr, Rect(0, 0, 300, 200), "Hidden", WS_OVERLAPPEDWINDOW, 0));
  EXPECT_FALSE(IsWindowVisible(hidden.GetHandle()));
  EXPECT_NE(hidden.GetClientHandle(), nullptr);
  EXPECT_TRUE(hidden.Destroy());
  EXPECT_FALSE(hidden.Destroy());  // no client any more
}

// The MDI client takes what the form's layout leaves: below a toolbar docked on the top edge and
// above the status bar, after the layout that follows their creation and after every resize.
TEST(MDI, ClientFillsTheRectangleTheStatusBarAndDockedToolbarLeave) {
  struct Case {
    const char* name;
    bool statusBar;
    bool toolbar;
  } cases[] = {{"status bar", true, false}, {"docked toolbar", false, true}, {"both", true, true}};
  {
    // A frame made hidden: its client fills the client area before the frame is ever shown.
    WMDIParent hidden;
    ASSERT_TRUE(hidden.Create(nullptr, Rect(0, 0, 300, 200), "Hidden", WS_OVERLAPPEDWINDOW, 0));
    RECT area;
    GetClientRect(hidden.GetHandle(), &area);
    EXPECT_EQ(Text(InClient(hidden.GetClientHandle(), hidden.GetHandle())), Text(area));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Desk desk;
    ASSERT_TRUE(desk.Make(1));
    HWND frame = desk.frame.GetHandle(), client = desk.frame.GetClientHandle();
    RECT area;
    GetClientRect(frame, &area);
    EXPECT_EQ(Text(InClient(client, frame)), Text(area)) << "after the frame's creation";

    WToolbar toolbar;
    if (c.statusBar) ASSERT_TRUE(desk.frame.CreateStatusBar());
    if (c.toolbar) {
      ASSERT_TRUE(toolbar.Create(&desk.frame, Rect(0, 0, 5, 5), nullptr,
                                 WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN, 0));
      WToolbarItemInfoArray items;
      items.SetCount(3);
      for (int k = 0; k < 3; ++k) {
        items[k].style = WTISButton;
        items[k].handle = -1;
        items[k].onToolbar = true;
        items[k].bitmapIndex = 0;
      }
      ASSERT_TRUE(toolbar.Add(items));
      toolbar.SetDockedParent(&desk.frame);
      ASSERT_TRUE(toolbar.SetDockedPosition(WDockTop, 0, false, nullptr, true));
      // As the end of a dock drag does.
      WRect rest = Rect(0, 0, area.right, area.bottom);
      desk.frame.AdjustClientRectangle(rest, true);
    }

    // The client, checked after the layout that followed the additions and after two resizes.
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE(step);
      if (step > 0)
        SetWindowPos(frame, nullptr, 0, 0, step == 1 ? 700 : 560, step == 1 ? 540 : 420,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      GetClientRect(frame, &area);
      LONG top = 0, bottom = area.bottom;
      if (c.toolbar) {
        // The toolbar sits in its container, the container in the row's strip on the frame.
        HWND row = toolbar.GetHandle();
        while (row && GetParent(row) != frame) row = GetParent(row);
        ASSERT_NE(row, nullptr);
        RECT strip = InClient(row, frame);
        EXPECT_EQ(strip.top, 0);
        EXPECT_EQ(strip.right - strip.left, area.right);
        top = strip.bottom;
      }
      if (c.statusBar) {
        RECT status = InClient(desk.frame.GetStatusBar()->GetHandle(), frame);
        EXPECT_EQ(status.bottom, area.bottom);
        EXPECT_EQ(status.right - status.left, area.right);
        bottom = status.top;
      }
      ASSERT_GT(bottom - top, 0);
      RECT expected = {0, top, area.right, bottom};
      EXPECT_EQ(Text(InClient(client, frame)), Text(expected));
    }
    // A maximised child still fills the client when the frame is resized.
    ASSERT_TRUE(desk.children[0]->Maximize());
    SetWindowPos(frame, nullptr, 0, 0, 640, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT inside, document;
    GetClientRect(client, &inside);
    GetClientRect(desk.children[0]->GetHandle(), &document);
    EXPECT_EQ(Text(document), Text(inside));
  }
}

TEST(MDI, ChildrenNeedAnMDIParent) {
  WMDIChild orphan;
  EXPECT_FALSE(orphan.Create(nullptr, Rect(0, 0, 100, 100), "Orphan"));
  EXPECT_EQ(orphan.GetHandle(), nullptr);
  WForm notAFrame;
  ASSERT_TRUE(notAFrame.Create(nullptr, Rect(0, 0, 100, 100), "Form"));
  EXPECT_FALSE(orphan.Create(&notAFrame, Rect(0, 0, 100, 100), "Orphan"));
  EXPECT_EQ(orphan.GetHandle(), nullptr);

  // Constructed with its frame, a null parent argument still creates it there.
  WMDIParent frame;
  ASSERT_TRUE(frame.Create(nullptr, Rect(0, 0, 300, 200), "Frame"));
  WMDIChild child(&frame, nullptr);
  ASSERT_TRUE(child.MakeWindow(nullptr, 0, child.GetRegisteredClass(), "Doc",
                               Rect(0, 0, 100, 80), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr));
  EXPECT_EQ(GetParent(child.GetHandle()), frame.GetClientHandle());
}

TEST(MDI, TileAndCascadePlaceTheChildren) {
  Desk desk;
  ASSERT_TRUE(desk.Make(3));
  HWND client = desk.frame.GetClientHandle();
  RECT area;

  // Wine arranges but answers 0 to WM_MDITILE and WM_MDICASCADE, so Tile and Cascade answer
  // false here; the arrangement itself is what is checked.
  for (bool horizontal : {false, true}) {
    EXPECT_FALSE(desk.frame.Tile(horizontal, false));
    // Arranged children fit, so the client drops the scroll bars it may have shown before.
    vxtest::PumpUntil(
        [&] { return (GetWindowLongA(client, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) == 0; },
        3000);
    GetClientRect(client, &area);
    std::vector<RECT> placed;
    for (auto& child : desk.children) placed.push_back(InClient(child->GetHandle(), client));
    for (size_t i = 0; i < placed.size(); ++i) {
      EXPECT_GE(placed[i].left, area.left);
      EXPECT_GE(placed[i].top, area.top);
      EXPECT_LE(placed[i].right, area.right);
      EXPECT_LE(placed[i].bottom, area.bottom);
      for (size_t j = i + 1; j < placed.size(); ++j) {
        RECT overlap;
        EXPECT_FALSE(IntersectRect(&overlap, &placed[i], &placed[j]))
            << "tiled children " << i << " and " << j << " overlap";
      }
    }
  }

  EXPECT_FALSE(desk.frame.Cascade(false));
  std::vector<RECT> placed;
  for (auto& child : desk.children) placed.push_back(InClient(child->GetHandle(), client));
  // Cascaded: equal sizes, each origin shifted diagonally from the others.
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = i + 1; j < placed.size(); ++j) {
      EXPECT_NE(placed[i].left, placed[j].left);
      EXPECT_EQ(placed[i].left - placed[j].left, placed[i].top - placed[j].top);
      EXPECT_EQ(placed[i].right - placed[i].left, placed[j].right - placed[j].left);
    }
  // The active child ends on top of the cascade, furthest in.
  WMDIChild* active = desk.frame.GetActiveChild();
  ASSERT_NE(active, nullptr);
  RECT top = InClient(active->GetHandle(), client);
  for (const RECT& r : placed) EXPECT_LE(r.left, top.left);
  EXPECT_TRUE(desk.frame.ArrangeMinimized());
}

TEST(MDI, WindowMenuListsTheChildrenAndKeepsThroughSetMenu) {
  WMenu bar(true, nullptr);
  WPopupMenu* file = bar.AddPopup(new WPopupMenu("&File"));
  WPopupMenu* window = bar.AddPopup(new WPopupMenu("&Window"));
  ASSERT_TRUE(file && window);
  window->AddItem(new WMenuItem(400, "&Cascade", nullptr));
  Desk desk;
  ASSERT_TRUE(desk.frame.Create(nullptr, Rect(20, 20, 640, 480), "Frame"));
  EXPECT_TRUE(desk.frame.SetMenu(&bar));
  EXPECT_EQ(desk.frame.GetMenu(), &bar);
  EXPECT_TRUE(desk.frame.SetWindowMenu(window));
  EXPECT_EQ(desk.frame.GetWindowMenu(), window);
  int before = GetMenuItemCount(window->GetHandle());

  for (int i = 0; i < 2; ++i) {
    auto child = std::make_unique<WMDIChild>(&desk.frame, nullptr);
    std::string title = "Doc " + std::to_string(i + 1);
    ASSERT_TRUE(child->Create(&desk.frame, Rect(0, 0, 200, 150), title.c_str()));
    desk.children.push_back(std::move(child));
  }
  HMENU menu = window->GetHandle();
  auto listed = [&](int id) {
    char text[64] = {};
    GetMenuStringA(menu, id, text, sizeof(text), MF_BYCOMMAND);
    return std::string(text);
  };
  // A separator and one entry per child, with the child's id.
  EXPECT_EQ(GetMenuItemCount(menu), before + 3);
  EXPECT_NE(listed(1000).find("Doc 1"), std::string::npos) << listed(1000);
  EXPECT_NE(listed(1001).find("Doc 2"), std::string::npos) << listed(1001);
  EXPECT_EQ(GetMenuItemID(menu, GetMenuItemCount(menu) - 1), 1001u);

  EXPECT_TRUE(desk.frame.SetMenu(&bar));
  EXPECT_TRUE(desk.frame.UpdateWindowMenu());
  EXPECT_NE(listed(1001).find("Doc 2"), std::string::npos);

  // Closing a child takes it off the list.
  desk.children[1].reset();
  EXPECT_EQ(listed(1001), "");
  EXPECT_EQ(GetMenuItemCount(menu), before + 2);
  desk.frame.ClearMenu();
}

TEST(MDI, WindowMenuCommandsActivateChildrenBeforeMenuItemsWithTheSameId) {
  WMenu bar(true, nullptr);
  WPopupMenu* file = bar.AddPopup(new WPopupMenu("&File"));
  WPopupMenu* window = bar.AddPopup(new WPopupMenu("&Window"));
  // Items with ids in the children's range, with click handlers.
  WMenuItem* clash = file->AddItem(new WMenuItem(1000, "&Export", nullptr));
  WMenuItem* spare = file->AddItem(new WMenuItem(1005, "&Import", nullptr));
  ClickSink sink;
  clash->SetEventHandler(ClickEvent, &sink, W_EVENT_HANDLER(&ClickSink::OnClick));
  spare->SetEventHandler(ClickEvent, &sink, W_EVENT_HANDLER(&ClickSink::OnClick));
  Desk desk;
  ASSERT_TRUE(desk.Make(2));
  desk.frame.SetMenu(&bar);
  desk.frame.SetWindowMenu(window);
  // Wine lists children that existed before the window menu only after a refresh.
  EXPECT_TRUE(desk.frame.UpdateWindowMenu());
  EXPECT_EQ(GetMenuItemID(window->GetHandle(), GetMenuItemCount(window->GetHandle()) - 1), 1001u);
  ASSERT_EQ(desk.Active(), desk.children[1]->GetHandle());

  // The first child's entry of the window menu (id 1000) activates it.
  SendMessageA(desk.frame.GetHandle(), WM_COMMAND, MAKEWPARAM(1000, 0), 0);
  EXPECT_EQ(desk.Active(), desk.children[0]->GetHandle());
  EXPECT_EQ(sink.clicks, 0);
  // An id that names no child still reaches its menu item.
  SendMessageA(desk.frame.GetHandle(), WM_COMMAND, MAKEWPARAM(1005, 0), 0);
  EXPECT_EQ(sink.clicks, 1);
  desk.frame.ClearMenu();
}

TEST(MDI, ActivationRaisesDeactivateAndActivateNamingTheOther) {
  Desk desk;
  ASSERT_TRUE(desk.Make(2));
  WMDIChild* a = desk.children[0].get();
  WMDIChild* b = desk.children[1].get();
  ASSERT_TRUE(a->Activate());
  ActivationSink sink;
  for (WMDIChild* c : {a, b}) {
    c->SetEventHandler(ActivateEvent, &sink, W_EVENT_HANDLER(&ActivationSink::OnActivate));
    c->SetEventHandler(DeactivateEvent, &sink, W_EVENT_HANDLER(&ActivationSink::OnDeactivate));
  }
  ASSERT_TRUE(b->Activate());
  ASSERT_EQ(sink.seen.size(), 2u);
  EXPECT_EQ(sink.seen[0].on, a);
  EXPECT_FALSE(sink.seen[0].activated);
  EXPECT_EQ(sink.seen[0].other, b);
  EXPECT_EQ(sink.seen[1].on, b);
  EXPECT_TRUE(sink.seen[1].activated);
  EXPECT_EQ(sink.seen[1].other, a);

  // Next and previous walk the children; maximising shows in GetActiveChild.
  EXPECT_TRUE(desk.frame.ActivateNext(b));
  EXPECT_EQ(desk.Active(), a->GetHandle());
  EXPECT_TRUE(desk.frame.ActivatePrevious(a));
  EXPECT_EQ(desk.Active(), b->GetHandle());
  WBool maximized = true;
  EXPECT_EQ(desk.frame.GetActiveChild(&maximized), b);
  EXPECT_FALSE(maximized);
  EXPECT_TRUE(b->Maximize());
  EXPECT_EQ(desk.frame.GetActiveChild(&maximized), b);
  EXPECT_TRUE(maximized);
  EXPECT_TRUE(b->Restore());
  desk.frame.GetActiveChild(&maximized);
  EXPECT_FALSE(maximized);
}

TEST(MDI, CtrlF6InAChildActivatesAnotherChildThroughTheFilter) {
  Desk desk;
  ASSERT_TRUE(desk.Make(3));
  HWND first = desk.Active();
  // TranslateMDISysAccel reads the Ctrl key from the thread's key state.
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  WMessage key(desk.children[2]->GetHandle(), WM_KEYDOWN, VK_F6, 0x00400001);
  bool handled = WCurrentThread::CallFilter(key);
  HWND second = desk.Active();
  WMessage again(second, WM_KEYDOWN, VK_F6, 0x00400001);
  bool handledAgain = WCurrentThread::CallFilter(again);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);

  EXPECT_TRUE(handled);
  EXPECT_EQ(key.message, 0u);  // swallowed
  EXPECT_NE(second, first);
  EXPECT_TRUE(handledAgain);
  EXPECT_NE(desk.Active(), second);
  // Without Ctrl, F6 is an ordinary key.
  WMessage plain(desk.Active(), WM_KEYDOWN, VK_F6, 0x00400001);
  EXPECT_FALSE(WCurrentThread::CallFilter(plain));
}

TEST(MDI, DestroyingAChildGoesThroughTheClient) {
  Desk desk;
  ASSERT_TRUE(desk.Make(2));
  HWND h = desk.children[0]->GetHandle();
  EXPECT_TRUE(desk.children[0]->Destroy());
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(desk.Active(), desk.children[1]->GetHandle());
  EXPECT_TRUE(desk.frame.Destroy());
  EXPECT_EQ(desk.frame.GetClientHandle(), nullptr);
}
