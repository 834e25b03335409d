// Container bars under Wine: a bar docked beside another makes a container that shares the
// target's place between them, a second bar on the same side of the container nests, and
// floating the bars away collapses the container into its last bar and then away.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/CSolDynControlBar.h"
#include "toolkit/bars/CSolDynTabControlBar.h"
#include "toolkit/bars/CSolMiniDockFrameWnd.h"
#include "toolkit/bars/SolBarFrameServices.h"

namespace {

namespace rules = kv::toolkit;

class ContainerApp : public CWinApp {
public:
  ContainerApp() : CWinApp(L"KaviroContainerBarsTests") {}
};

void ContainerPump() {
  for (int i = 0; i < 5; ++i) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(5);
  }
}

struct ContainerSetup {
  ContainerApp app;
  CFrameWnd* frame = nullptr;
  CSolControlBar* target = nullptr;  // docked at the left
  CSolControlBar* bar = nullptr;     // docked at the top
  CSolControlBar* third = nullptr;   // docked at the bottom

  CSolControlBar* Make(UINT id, const wchar_t* title, UINT side) {
    auto* b = new CSolControlBar;
    b->m_bAutoDelete = TRUE;
    if (!b->Create(title, frame, id, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_SIZE_DYNAMIC))
      return nullptr;
    b->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(b, side);
    return b;
  }
  bool Build() {
    frame = new CFrameWnd;
    if (!frame->Create(nullptr, L"Containers", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 830, 630)))
      return false;
    ContainerPump();
    if (!FrameEnableDocking(frame, CBRS_ALIGN_ANY, true)) return false;
    target = Make(3001, L"Target", AFX_IDW_DOCKBAR_LEFT);
    bar = Make(3002, L"Bar", AFX_IDW_DOCKBAR_TOP);
    third = Make(3003, L"Third", AFX_IDW_DOCKBAR_BOTTOM);
    if (!target || !bar || !third) return false;
    target->m_nVertThickness = 241;
    frame->RecalcLayout();
    ContainerPump();
    return true;
  }
  ~ContainerSetup() {
    if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    ContainerPump();
  }
  // Applies a drag's final state as a drop of b with the given mode over t would.
  static void Drop(CSolControlBar* b, CSolControlBar* t, int mode) {
    rules::DraggingState s;
    s.flags = 0;
    s.mode = mode;
    s.bar = b;
    s.target = t;
    if (t) {
      CRect rc;
      t->GetWindowRect(&rc);
      s.rc = {rc.left, rc.top, rc.right, rc.bottom};
    } else {
      s.rc = {400, 300, 600, 450};
    }
    b->ApplyDraggingState(s, true);
    ContainerPump();
  }
};

CRect ContainerRectOf(CWnd* wnd) {
  CRect rc;
  wnd->GetWindowRect(&rc);
  return rc;
}

CSolDynControlBar* ContainerOf(CSolControlBar* bar) {
  CDockBar* dock = bar->m_pDockBar;
  if (!dock || !dock->IsKindOf(RUNTIME_CLASS(CSolDockDynBar))) return nullptr;
  CWnd* parent = dock->GetParent();
  return parent && parent->IsKindOf(RUNTIME_CLASS(CSolDynControlBar))
             ? static_cast<CSolDynControlBar*>(parent)
             : nullptr;
}

TEST(ContainerBars, ABarDroppedLeftOfAnotherSharesItsPlaceInANewContainer) {
  ContainerSetup s;
  ASSERT_TRUE(s.Build());
  const CRect before = ContainerRectOf(s.target);
  CDockBar* leftDock = s.target->m_pDockBar;
  ContainerSetup::Drop(s.bar, s.target, rules::dock_mode::kBesideLeft);

  CSolDynControlBar* container = ContainerOf(s.target);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(ContainerOf(s.bar), container);
  EXPECT_EQ(container->m_pDockBar, leftDock);
  EXPECT_GT(leftDock->FindBar(container), 0);
  EXPECT_LT(leftDock->FindBar(s.target), 0);
  // In order: the dropped bar first, at the left, and equal halves of the container.
  const CSolDockDynBar* inner = container->m_pInnerDockBar;
  ASSERT_EQ(inner->m_arrBars.GetSize(), 4);
  EXPECT_EQ(inner->m_arrBars[1], s.bar);
  EXPECT_EQ(inner->m_arrBars[2], s.target);
  const CRect b = ContainerRectOf(s.bar), t = ContainerRectOf(s.target), c = ContainerRectOf(container);
  EXPECT_LE(b.right, t.left + 1);
  EXPECT_LE(std::abs(b.Width() - t.Width()), 1);
  EXPECT_NEAR(c.Width(), before.Width(), 2);
  EXPECT_EQ(b.top, t.top);
  EXPECT_TRUE(s.bar->IsWindowVisible());
  // A container never shows in the bars list and has no caption of its own.
  EXPECT_FALSE(container->IsBarWithGripper());
  EXPECT_EQ(container->m_nBarFlags & CSolControlBar::kListInPanelsMenu, 0);
  // Its minimum (the side-by-side row): across, the row's smallest minimum thickness; the
  // height reports the row's minimum length, as the class has always answered.
  EXPECT_EQ(container->GetMinWidth(), std::min(s.bar->GetMinHeight(), s.target->GetMinHeight()));
  EXPECT_EQ(container->GetMinHeight(), s.bar->GetMinWidth() + s.target->GetMinWidth());
}

TEST(ContainerBars, ABarDroppedAboveStacksThemAndTheLastOneLeftTakesTheContainersPlace) {
  ContainerSetup s;
  ASSERT_TRUE(s.Build());
  CDockBar* leftDock = s.target->m_pDockBar;
  ContainerSetup::Drop(s.bar, s.target, rules::dock_mode::kBesideTop);
  CSolDynControlBar* container = ContainerOf(s.target);
  ASSERT_NE(container, nullptr);
  const CRect b = ContainerRectOf(s.bar), t = ContainerRectOf(s.target);
  EXPECT_LE(b.bottom, t.top + 1);
  EXPECT_EQ(b.left, t.left);
  EXPECT_LE(std::abs(b.Height() - t.Height()), 1);

  // A third bar beside the target inside the container nests a container in it.
  ContainerSetup::Drop(s.third, s.target, rules::dock_mode::kBesideRight);
  CSolDynControlBar* nested = ContainerOf(s.target);
  ASSERT_NE(nested, nullptr);
  EXPECT_NE(nested, container);
  EXPECT_EQ(nested->m_pDockBar, container->m_pInnerDockBar);

  // Floated away one by one: the nested container gives its place to the target, the outer one
  // to the last bar, which ends up in the frame's left dock bar at the container's size.
  ContainerSetup::Drop(s.third, nullptr, rules::dock_mode::kFloat);
  EXPECT_TRUE(s.third->IsFloating());
  EXPECT_EQ(ContainerOf(s.target), container);
  const CRect outer = ContainerRectOf(container);
  ContainerSetup::Drop(s.bar, nullptr, rules::dock_mode::kFloat);
  EXPECT_TRUE(s.bar->IsFloating());
  EXPECT_EQ(s.target->m_pDockBar, leftDock);
  EXPECT_EQ(ContainerOf(s.target), nullptr);
  EXPECT_GT(leftDock->FindBar(s.target), 0);
  EXPECT_EQ(ContainerRectOf(s.target).Width(), outer.Width());
  // The target floated too: the left dock bar holds no container.
  ContainerSetup::Drop(s.target, nullptr, rules::dock_mode::kFloat);
  for (INT_PTR i = 0; i < leftDock->m_arrBars.GetSize(); ++i) {
    CControlBar* p = leftDock->GetDockedControlBar(int(i));
    EXPECT_TRUE(!p || !p->IsKindOf(RUNTIME_CLASS(CSolDynControlBar)));
  }
}

TEST(ContainerBars, ADoubleClickFloatsABarOutOfItsContainer) {
  ContainerSetup s;
  ASSERT_TRUE(s.Build());
  CDockBar* leftDock = s.target->m_pDockBar;
  ContainerSetup::Drop(s.bar, s.target, rules::dock_mode::kBesideLeft);
  ASSERT_NE(ContainerOf(s.target), nullptr);
  s.bar->m_ptFloatPos = CPoint(420, 320);
  s.bar->ToggleDocking();
  ContainerPump();
  EXPECT_TRUE(s.bar->IsFloating());
  EXPECT_EQ(ContainerOf(s.target), nullptr);
  EXPECT_EQ(s.target->m_pDockBar, leftDock);
}

CSolDynTabControlBar* GroupOf(CSolControlBar* bar) {
  CDockBar* dock = bar->m_pDockBar;
  if (!dock || !dock->IsKindOf(RUNTIME_CLASS(CSolDockDynTabBar))) return nullptr;
  CWnd* parent = dock->GetParent();
  return parent && parent->IsKindOf(RUNTIME_CLASS(CSolDynTabControlBar))
             ? static_cast<CSolDynTabControlBar*>(parent)
             : nullptr;
}

TEST(TabbedGroups, BarsDroppedOnACaptionBecomePagesShownOneAtATime) {
  ContainerSetup s;
  ASSERT_TRUE(s.Build());
  CDockBar* leftDock = s.target->m_pDockBar;
  const CRect before = ContainerRectOf(s.target);
  ContainerSetup::Drop(s.bar, s.target, rules::dock_mode::kTab);
  CSolDynTabControlBar* group = GroupOf(s.target);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(GroupOf(s.bar), group);
  EXPECT_EQ(group->m_pDockBar, leftDock);
  EXPECT_EQ(ContainerRectOf(group).Width(), before.Width());
  CSolDockDynTabBar* tabs = group->GetTabBar();
  // Where a shown page goes: the group's client area above the strip.
  auto pageRect = [&] {
    CRect client;
    tabs->GetClientRect(&client);
    tabs->ClientToScreen(&client);
    client.bottom = ContainerRectOf(&tabs->m_wndTabs).top;
    return client;
  };
  EXPECT_EQ(tabs->GetPages(false), (std::vector<CSolControlBar*>{s.target, s.bar}));
  // The first page is shown with the strip below it; its title is the group's caption.
  EXPECT_EQ(tabs->GetSelectedPage(), s.target);
  EXPECT_TRUE(tabs->m_wndTabs.IsWindowVisible());
  EXPECT_EQ(tabs->m_wndTabs.GetItemCount(), 2);
  CString caption;
  group->GetCaptionText(caption);
  EXPECT_EQ(caption, CString(L"Target"));
  EXPECT_FALSE(s.target->IsBarWithGripper());
  EXPECT_TRUE(ContainerRectOf(s.target) == pageRect());
  EXPECT_LT(ContainerRectOf(s.bar).left, -10000);

  // A bar dropped on the group's caption is a third page and is shown.
  ContainerSetup::Drop(s.third, group, rules::dock_mode::kTabIntoGroup);
  EXPECT_EQ(tabs->GetPages(false), (std::vector<CSolControlBar*>{s.target, s.bar, s.third}));
  EXPECT_EQ(tabs->GetSelectedPage(), s.third);
  EXPECT_TRUE(ContainerRectOf(s.third) == pageRect());
  EXPECT_LT(ContainerRectOf(s.target).left, -10000);

  // Choosing a tab shows its page.
  tabs->m_wndTabs.SetSelection(1);
  ContainerPump();
  EXPECT_EQ(tabs->GetSelectedPage(), s.bar);
  EXPECT_TRUE(ContainerRectOf(s.bar) == pageRect());

  // Floated away, the pages leave; the last one takes the group's place.
  ContainerSetup::Drop(s.third, nullptr, rules::dock_mode::kFloat);
  EXPECT_TRUE(s.third->IsFloating());
  EXPECT_EQ(tabs->GetPages(false).size(), 2u);
  ContainerSetup::Drop(s.bar, nullptr, rules::dock_mode::kFloat);
  EXPECT_EQ(GroupOf(s.target), nullptr);
  EXPECT_EQ(s.target->m_pDockBar, leftDock);
  EXPECT_EQ(ContainerRectOf(s.target).Width(), before.Width());
  EXPECT_TRUE(s.target->IsBarWithGripper());
}

TEST(TabbedGroups, OneVisiblePageHidesTheStripAndFillsTheGroup) {
  ContainerSetup s;
  ASSERT_TRUE(s.Build());
  ContainerSetup::Drop(s.bar, s.target, rules::dock_mode::kTab);
  CSolDynTabControlBar* group = GroupOf(s.target);
  ASSERT_NE(group, nullptr);
  CSolDockDynTabBar* tabs = group->GetTabBar();
  s.frame->ShowControlBar(s.target, FALSE, FALSE);
  s.frame->RecalcLayout();
  ContainerPump();
  EXPECT_EQ(tabs->GetSelectedPage(), s.bar);
  EXPECT_FALSE(tabs->m_wndTabs.IsWindowVisible());
  CRect client;
  tabs->GetClientRect(&client);
  tabs->ClientToScreen(&client);
  EXPECT_TRUE(ContainerRectOf(s.bar) == client);
}

TEST(ContainerBars, AFloatingContainerShowsTheTitleOfItsOneVisibleBar) {
  ContainerSetup s;
  ASSERT_TRUE(s.Build());
  // The target floats, then a bar is dropped beside it: a floating container of two.
  ContainerSetup::Drop(s.target, nullptr, rules::dock_mode::kFloat);
  ASSERT_TRUE(s.target->IsFloating());
  ContainerSetup::Drop(s.bar, s.target, rules::dock_mode::kBesideRight);
  CSolDynControlBar* container = ContainerOf(s.target);
  ASSERT_NE(container, nullptr);
  CSolMiniDockFrameWnd* mini = container->GetHostingMiniFrame();
  ASSERT_NE(mini, nullptr);
  CString text;
  mini->GetFrameCaptionText(text);
  EXPECT_TRUE(text.IsEmpty());
  s.frame->ShowControlBar(s.bar, FALSE, FALSE);
  ContainerPump();
  mini->GetFrameCaptionText(text);
  EXPECT_EQ(text, CString(L"Target"));
}

}  // namespace
