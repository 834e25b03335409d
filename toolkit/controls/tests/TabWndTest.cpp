// The tab strip in process, driven with mouse messages: selection, refusals, deletion, the
// right button, dragging, scroll buttons, the parent's layout band and layout only when dirty.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/controls/tests/ControlsTestSupport.h"
#include "toolkit/controls/tab/CSolTabWnd.h"

using namespace kv::toolkit;

namespace {

// A window procedure is a plain function without an object of its own, so the count is global and
// each test that reads it resets it first.
int g_parentContextMenus = 0;

LRESULT CALLBACK ParentProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Default handling in a child window passes WM_CONTEXTMENU to its parent, so this count shows a
  // strip that lets the message through.
  if (message == WM_CONTEXTMENU) ++g_parentContextMenus;
  return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

struct Parent {
  explicit Parent(DWORD dwExStyle = 0) {
    // Every Parent registers the same class. After the first one the registration fails because
    // the class exists, and the window is created from the existing class all the same.
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &ParentProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KvTabTestParent";
    ::RegisterClassW(&wc);
    hWnd = ::CreateWindowExW(dwExStyle, L"KvTabTestParent", L"tabs", WS_POPUP | WS_VISIBLE, 0, 0, 600, 200,
                             nullptr, nullptr, wc.hInstance, nullptr);
    // Attaching wraps the raw window in a CWnd, which the strip's Create takes as its parent.
    wnd.Attach(hWnd);
  }
  ~Parent() {
    // Detached before the window is destroyed, so the CWnd member, whose destructor runs later, no
    // longer holds the handle.
    wnd.Detach();
    ::DestroyWindow(hWnd);
  }
  HWND hWnd;
  CWnd wnd;
};

class RecordingTabWnd : public CSolTabWnd {
public:
  BOOL OnSelectionChange(int nOld, int nNew, BOOL bBefore) override {
    changes.push_back({nOld, nNew, bBefore});
    // Only the call before a change can refuse it. An allowed change is therefore recorded twice,
    // a refused one once.
    return bBefore ? allowChange : TRUE;
  }
  void OnItemMoved(int nFrom, int nTo) override { moves.push_back({nFrom, nTo}); }
  void PaintItem(CDC& dc, const CRect& rcItemArea, int nIndex, TAB_ITEM_INFO* pItem, BOOL bTopLeft,
                 BOOL bHorizontal, BOOL bSelected, BOOL bCentredText, BOOL bGroup, BOOL bInGroupActive,
                 BOOL bReversedVertical, const CRect& rcItem, int nTextWidth, int nTextHeight, CFont* pFont,
                 LPCWSTR lpszText, CSolCmdIcon* pIcon) override {
    ++painted;
    CSolTabWnd::PaintItem(dc, rcItemArea, nIndex, pItem, bTopLeft, bHorizontal, bSelected, bCentredText,
                          bGroup, bInGroupActive, bReversedVertical, rcItem, nTextWidth, nTextHeight, pFont,
                          lpszText, pIcon);
  }
  struct Change {
    int from, to;
    BOOL before;
  };
  std::vector<Change> changes;
  std::vector<std::pair<int, int>> moves;
  BOOL allowChange = TRUE;
  int painted = 0;
};

void Fill(CSolTabWnd& tabs, int n) {
  for (int i = 0; i < n; ++i) {
    wchar_t text[32];
    swprintf(text, 32, L"Item %d", i);
    // The index -1 appends, and the item data equals the original index, so a test can recognise
    // an item after moves or deletions. The final FALSE leaves updating to the single call after
    // the loop.
    tabs.InsertItem(text, nullptr, TRUE, 0, -1, i, FALSE);
  }
  tabs.UpdateTabWnd(TRUE);
}

// Mouse messages carry client coordinates packed into one value; the centre stays clear of the
// item's borders.
LPARAM At(const CRect& rc) { return MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y); }

void Click(CWnd& wnd, UINT down, UINT up, LPARAM at) {
  wnd.SendMessage(down, 0, at);
  wnd.SendMessage(up, 0, at);
}

TEST(TabWnd, AClickSelectsAndARefusedChangeKeepsTheOldTabAndPaintsNothing) {
  Parent parent;
  RecordingTabWnd tabs;
  ASSERT_TRUE(tabs.Create(&parent.wnd, CRect(0, 0, 600, 40), 1, WS_CHILD | WS_VISIBLE, 0));
  Fill(tabs, 4);
  Click(tabs, WM_LBUTTONDOWN, WM_LBUTTONUP, At(tabs.GetItemRect(2)));
  EXPECT_EQ(tabs.GetSelection(), 2);
  EXPECT_TRUE(tabs.GetItem(2)->IsSelected());

  tabs.allowChange = FALSE;
  // Finishes the painting left over from the first click, so the counts cleared next belong to the
  // refused click alone.
  tabs.UpdateWindow();
  tabs.painted = 0;
  tabs.changes.clear();
  Click(tabs, WM_LBUTTONDOWN, WM_LBUTTONUP, At(tabs.GetItemRect(1)));
  EXPECT_EQ(tabs.GetSelection(), 2);
  // Only the call made before the change is there; a refusal means that the one after it never
  // comes.
  ASSERT_EQ(tabs.changes.size(), 1u);
  EXPECT_TRUE(tabs.changes[0].before);
  CRect pending;
  EXPECT_FALSE(tabs.GetUpdateRect(&pending));
  EXPECT_EQ(tabs.painted, 0);
}

TEST(TabWnd, DeletingTheSelectedItemLeavesNoSelection) {
  Parent parent;
  CSolTabWnd tabs;
  ASSERT_TRUE(tabs.Create(&parent.wnd, CRect(0, 0, 600, 40), 1, WS_CHILD | WS_VISIBLE, 0));
  Fill(tabs, 5);
  tabs.SetSelection(3);
  // Removing item 1 shifts the selected item from index 3 to 2, and the selection follows the item
  // rather than the index.
  EXPECT_EQ(tabs.DeleteItems(1, 1), 1);
  EXPECT_EQ(tabs.GetSelection(), 2);
  // Four items are left, so a request for ten from index 2 is cut to the two that exist. The
  // selected one is among them.
  EXPECT_EQ(tabs.DeleteItems(2, 10), 2);
  EXPECT_EQ(tabs.GetSelection(), -1);
  EXPECT_EQ(tabs.GetItemCount(), 2);
  EXPECT_EQ(tabs.GetItem(1)->GetPrev(), tabs.GetItem(0));
  EXPECT_EQ(tabs.GetItem(1)->GetNext(), nullptr);
  // A start beyond the last item deletes nothing and reports 0.
  EXPECT_EQ(tabs.DeleteItems(7, 1), 0);
  // The data were 0 to 4. Removing 1 and then 3 and 4 leaves 0 and 2, so data 2 now stands at
  // index 1.
  EXPECT_EQ(tabs.FindItemByData(2), 1);
  EXPECT_EQ(tabs.FindItemByData(1), -1);
}

TEST(TabWnd, ARightPressSelectsAndItsContextMenuNeverReachesTheParent) {
  Parent parent;
  CSolTabWnd tabs;
  ASSERT_TRUE(tabs.Create(&parent.wnd, CRect(0, 0, 600, 40), 1, WS_CHILD | WS_VISIBLE, 0));
  Fill(tabs, 3);
  g_parentContextMenus = 0;
  Click(tabs, WM_RBUTTONDOWN, WM_RBUTTONUP, At(tabs.GetItemRect(1)));
  EXPECT_EQ(tabs.GetSelection(), 1);
  // Gives a posted context menu message time to arrive before the count is checked.
  PumpFor(50);
  EXPECT_EQ(g_parentContextMenus, 0);
  // The parent itself still gets its own.
  ::SendMessageW(parent.hWnd, WM_CONTEXTMENU, WPARAM(parent.hWnd), 0);
  // The control case: the counter does work, so the zero above means something.
  EXPECT_EQ(g_parentContextMenus, 1);
}

TEST(TabWnd, DraggingAnItemThreePlacesSwapsItStepByStepAndLeavesItSelected) {
  Parent parent;
  RecordingTabWnd tabs;
  ASSERT_TRUE(tabs.Create(&parent.wnd, CRect(0, 0, 600, 40), 1, WS_CHILD | WS_VISIBLE, kTabDragItems));
  Fill(tabs, 5);
  std::vector<LPARAM> path;
  // The targets are taken before the drag, while the items still stand in their first order.
  for (int i = 1; i <= 3; ++i) path.push_back(At(tabs.GetItemRect(i)));
  const LPARAM start = At(tabs.GetItemRect(0));
  // The second thread gets only the handle and a copy of the path and posts its messages, so it
  // never touches the strip object.
  HWND hWnd = tabs.m_hWnd;
  // The moves come one at a time, as a hand makes them: the loop takes only the last of the
  // moves waiting.
  std::thread hand([hWnd, path] {
    for (LPARAM at : path) {
      ::Sleep(60);
      ::PostMessageW(hWnd, WM_MOUSEMOVE, MK_LBUTTON, at);
    }
    ::Sleep(60);
    ::PostMessageW(hWnd, WM_LBUTTONUP, 0, path.back());
  });
  tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, start);
  // Eight pixels from the press are enough to start the drag. This call then runs the drag loop
  // and returns only after the button release posted by the thread.
  tabs.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(LOWORD(start) + 8, HIWORD(start)));
  hand.join();
  EXPECT_FALSE(tabs.IsDragging());
  // Each move swaps the item with its neighbour, giving three single steps and not one jump from 0
  // to 3.
  EXPECT_EQ(tabs.moves, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}}));
  EXPECT_EQ(tabs.GetItemData(3), 0);
  EXPECT_EQ(tabs.GetSelection(), 3);
  // The drag has to give the mouse capture back, or later mouse input would still go to the strip.
  EXPECT_NE(::GetCapture(), hWnd);
}

TEST(TabWnd, ADragEndsCleanlyWhenTheStripIsDestroyed) {
  Parent parent;
  // The object is made with new and deleted by the test at the end, so it outlives its window,
  // which goes away inside the drag loop.
  auto* tabs = new CSolTabWnd;
  ASSERT_TRUE(tabs->Create(&parent.wnd, CRect(0, 0, 600, 40), 1, WS_CHILD | WS_VISIBLE, kTabDragItems));
  Fill(*tabs, 3);
  HWND hWnd = tabs->m_hWnd;
  std::thread hand([hWnd] {
    ::Sleep(50);
    ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
  });
  // WM_CLOSE destroys the window from inside the loop; the loop must not touch the strip after.
  tabs->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(tabs->GetItemRect(0)));
  const CRect rc = tabs->GetItemRect(0);
  // The call that enters the drag loop. The thread's WM_CLOSE is dispatched inside it, so the
  // window is already gone when the call returns.
  tabs->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(rc.CenterPoint().x + 9, rc.CenterPoint().y));
  hand.join();
  EXPECT_FALSE(::IsWindow(hWnd));
  delete tabs;
}

TEST(TabWnd, ThePreviousAndNextButtonsScrollWhileHeldOrByAPage) {
  Parent parent;
  CSolTabWnd tabs;
  ASSERT_TRUE(tabs.Create(&parent.wnd, CRect(0, 0, 300, 40), 1, WS_CHILD | WS_VISIBLE, 0));
  Fill(tabs, 20);
  // Twenty items must overflow the 300 pixels, otherwise there would be nothing to scroll.
  ASSERT_GT(tabs.GetLayout().range, 0);
  EXPECT_EQ(tabs.GetShift(), 0);
  const LPARAM next = At(tabs.GetButtonRect(kTabHitNext));
  tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, next);
  // Scrolling while the button is held needs messages to be pumped; the press alone is over at
  // once.
  PumpFor(150);
  const int held = tabs.GetShift();
  EXPECT_GT(held, 0);
  tabs.SendMessage(WM_LBUTTONUP, 0, next);
  PumpFor(100);
  EXPECT_EQ(tabs.GetShift(), held);  // stopped on release

  // The first argument removes styles and the second adds them, so from here a click scrolls by a
  // page.
  tabs.ModifyTabStyle(0, kTabPageScroll);
  const int before = tabs.GetShift();
  const int page = tabs.GetLayout().itemAreaLength();
  Click(tabs, WM_LBUTTONDOWN, WM_LBUTTONUP, next);
  PumpFor(600);
  // A page is the visible length of the item area, capped at the end of the range: from 40 with a
  // page of 250 and a range of 900 to 290, but from 700 only to 900.
  EXPECT_EQ(tabs.GetShift(), std::min(before + page, tabs.GetLayout().range));
}

TEST(TabWnd, TheBandInTheParentLayout) {
  struct Case {
    DWORD exStyle;
    DWORD orientation;
    // These are flags that say which edge of the offered rectangle must move, not sizes in pixels.
    int expectLeftShrink, expectRightShrink, expectTopShrink;
  };
  for (const Case c :
       {Case{0, kTabTop, 0, 0, 1}, Case{0, kTabLeft, 1, 0, 0}, Case{WS_EX_LAYOUTRTL, kTabLeft, 0, 1, 0}}) {
    Parent parent(c.exStyle);
    CSolTabWnd tabs;
    ASSERT_TRUE(tabs.Create(&parent.wnd, CRect(0, 0, 10, 10), 1, WS_CHILD | WS_VISIBLE, c.orientation));
    Fill(tabs, 3);
    AFX_SIZEPARENTPARAMS layout = {};
    // The strip is offered this rectangle, takes its band from one side and leaves the rest in the
    // same structure.
    layout.rect = {0, 0, 600, 200};
    tabs.SendMessage(WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    EXPECT_EQ(layout.rect.left > 0, c.expectLeftShrink != 0) << c.exStyle << " " << c.orientation;
    EXPECT_EQ(layout.rect.right < 600, c.expectRightShrink != 0);
    EXPECT_EQ(layout.rect.top > 0, c.expectTopShrink != 0);
    // The top started at 0, so its new value is the height of the band and must match the reported
    // total.
    if (c.orientation == kTabTop) EXPECT_EQ(layout.rect.top, layout.sizeTotal.cy);
  }
}

TEST(TabWnd, ARepaintWithoutAChangeRunsNoLayout) {
  Parent parent;
  CSolTabWnd tabs;
  ASSERT_TRUE(tabs.Create(&parent.wnd, CRect(0, 0, 600, 40), 1, WS_CHILD | WS_VISIBLE, 0));
  Fill(tabs, 10);
  // The first paint may still run a layout, so it is completed before the counter is read.
  tabs.UpdateWindow();
  const int runs = tabs.GetLayoutRuns();
  for (int i = 0; i < 5; ++i) {
    tabs.Invalidate();
    tabs.UpdateWindow();
  }
  EXPECT_EQ(tabs.GetLayoutRuns(), runs);
  tabs.SetSelection(4);
  tabs.UpdateWindow();
  // A new selection does need a layout, and the rise shows that the counter is live.
  EXPECT_GT(tabs.GetLayoutRuns(), runs);
}

TEST(TabWnd, TheTabListShowsEveryItemWithGroupSeparatorsAndSelectsTheChosenOne) {
  Parent parent;
  CSolTabWnd tabs;
  ASSERT_TRUE(tabs.Create(&parent.wnd, CRect(0, 0, 600, 40), 1, WS_CHILD | WS_VISIBLE,
                          kTabGroupMode | kTabListButton | kTabListEnabled));
  for (int i = 0; i < 6; ++i) {
    wchar_t text[16];
    swprintf(text, 16, L"Item %d", i);
    // Items 0 and 3 start a group, but only item 3 has another item before it, so the menu has the
    // single separator checked below.
    tabs.InsertItem(text, nullptr, TRUE, i % 3 == 0 ? kTabItemGroupStart : 0, -1, i, FALSE);
  }
  tabs.SetSelection(1, TRUE, TRUE);
  ::SetForegroundWindow(parent.hWnd);
  const CRect rcList = tabs.GetButtonRect(kTabHitList);
  ASSERT_FALSE(rcList.IsRectEmpty());
  CRect rcListScreen = rcList;
  tabs.ClientToScreen(&rcListScreen);
  std::string shape;
  std::vector<std::wstring> texts;
  int checked = -1;
  CRect rcMenu;
  // The list runs its own loop inside the button's release; the step reads it and picks the
  // fifth item (one separator before it).
  TrackedMenuStep step([&](CSolPopupMenuWnd& menu) {
    for (int i = 0; i < menu.GetItemCount(); ++i) {
      // A command ID of 0 marks a separator, which is also why no text is collected for it.
      shape += menu.ItemGetCmdID(i) == 0 ? '-' : 'C';
      if (menu.ItemGetCmdID(i) != 0) texts.push_back(static_cast<LPCWSTR>(menu.ItemGetText(i)));
      // The index counts menu entries, separators included. For tab 1 both counts agree, because
      // the separator comes only after the third entry.
      if (menu.GetItem(i).m_nStateA & 0x80) checked = i;
    }
    menu.GetWindowRect(&rcMenu);
    // The first Down makes Item 0 current and separators are skipped, so the fifth lands on Item
    // 4. If the separator counted as a stop, it would be Item 3.
    for (int i = 0; i < 5; ++i) MenuKey(VK_DOWN);
    MenuKey(VK_RETURN);
  });
  // Returns only after the menu has closed, so all that the step recorded can be read from here
  // on.
  Click(tabs, WM_LBUTTONDOWN, WM_LBUTTONUP, At(rcList));
  EXPECT_TRUE(step.Ran());
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_EQ(shape, "CCC-CCC");
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[4], L"Item 4");
  EXPECT_EQ(checked, 1);
  // Below the list button, from its left edge.
  EXPECT_EQ(rcMenu.left, rcListScreen.left);
  EXPECT_GE(rcMenu.top, rcListScreen.top);
  EXPECT_EQ(tabs.GetSelection(), 4);
}

TEST(TabWnd, TooltipsShowACutItemsTextAndTheButtonsNames) {
  Parent parent;
  CSolTabWnd fit, buttons;
  // Ten items squeezed into 120 pixels get about 12 each, too little for their texts. The second
  // strip scrolls instead, so its item 0 keeps its whole text.
  ASSERT_TRUE(fit.Create(&parent.wnd, CRect(0, 0, 120, 30), 1, WS_CHILD | WS_VISIBLE, kTabFit));
  ASSERT_TRUE(buttons.Create(&parent.wnd, CRect(0, 50, 300, 80), 2, WS_CHILD | WS_VISIBLE,
                             kTabHelpButton | kTabHelpEnabled | kTabHomeButton | kTabEndButton));
  Fill(fit, 10);
  // A tip of its own takes precedence over the text, although this item is as narrow as its
  // neighbours.
  fit.GetItem(2)->m_strTooltip = L"Its own tip";
  Fill(buttons, 20);
  struct Case {
    CSolTabWnd* strip;
    CRect rc;
    const wchar_t* tip;
  } cases[] = {
      {&fit, fit.GetItemRect(5), L"Item 5"},  // cut: its text
      {&fit, fit.GetItemRect(2), L"Its own tip"},
      {&buttons, buttons.GetItemRect(0), L""},  // not cut, no tip of its own
      {&buttons, buttons.GetButtonRect(kTabHitHelp), L"Help"},
      {&buttons, buttons.GetButtonRect(kTabHitNext), L"Next"},
      {&buttons, buttons.GetButtonRect(kTabHitHome), L"Home"},
  };
  ASSERT_TRUE(fit.GetItem(5)->IsTextCut());
  for (const Case& c : cases) {
    ASSERT_FALSE(c.rc.IsRectEmpty()) << c.tip;
    c.strip->SendMessage(WM_MOUSEMOVE, 0, At(c.rc));
    EXPECT_EQ(std::wstring(c.strip->GetToolTipText()), c.tip);
  }
  // Leaving the items removes the tool.
  fit.SendMessage(WM_MOUSEMOVE, 0, At(fit.GetItemRect(5)));
  // An x of 500 lies well outside the strip, which is 120 wide, so no item is under the pointer.
  fit.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(500, 5));
  EXPECT_EQ(std::wstring(fit.GetToolTipText()), L"");
  // Ends the hover state, so the strip does not keep the mouse capture after the test.
  fit.SendMessage(WM_CANCELMODE);
  buttons.SendMessage(WM_CANCELMODE);
}

// The real pointer moves (the hover selection asks where it is when its timer fires), so the
// case is DISABLED_ here and runs alone.
TEST(TabWndPointer, DISABLED_HoverSelectsTheItemUnderThePointerAfterItsDelay) {
  Parent parent;
  RecordingTabWnd tabs;
  ASSERT_TRUE(tabs.Create(&parent.wnd, CRect(0, 0, 600, 40), 1, WS_CHILD | WS_VISIBLE, 0x8000));
  Fill(tabs, 4);
  tabs.SetSelection(0);
  tabs.changes.clear();
  // Moves the real pointer and sends the matching message as well: the message starts the delay,
  // and the pointer's position is asked for when it ends.
  auto hover = [&](int n) {
    CPoint pt = tabs.GetItemRect(n).CenterPoint();
    const LPARAM at = MAKELPARAM(pt.x, pt.y);
    tabs.ClientToScreen(&pt);
    ::SetCursorPos(pt.x, pt.y);
    tabs.SendMessage(WM_MOUSEMOVE, 0, at);
  };
  auto pumpUntil = [](const std::function<bool()>& done, int ms) {
    const DWORD start = ::GetTickCount();
    // The difference of two unsigned tick counts stays right even if the counter wraps. Each wait
    // ends after 10 ms at the latest, so the condition is checked regularly.
    while (!done() && ::GetTickCount() - start < DWORD(ms)) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    }
    return done();
  };
  // Passing over item 1 on the way to item 3 cancels item 1's delay: only item 3 is selected,
  // and not before its 200 ms.
  const DWORD start = ::GetTickCount();
  hover(1);
  hover(3);
  EXPECT_EQ(tabs.GetSelection(), 0);
  ASSERT_TRUE(pumpUntil([&] { return tabs.GetSelection() == 3; }, 5000));
  // The limit is 180 and not 200 because GetTickCount moves in steps of some 10 to 16 ms.
  EXPECT_GE(::GetTickCount() - start, 180u);
  // Waits beyond the delay, so a timer of item 1 that was still running would fire and show up in
  // the changes.
  pumpUntil([] { return false; }, 300);
  for (const auto& c : tabs.changes) EXPECT_NE(c.to, 1);
  EXPECT_EQ(tabs.GetSelection(), 3);
  // Moved away before the delay ends: the item under the pointer then is not the one
  // hovered, nothing changes.
  tabs.changes.clear();
  hover(2);
  ::SetCursorPos(700, 500);
  // 400 ms is twice the delay, enough for the timer to fire and find the pointer outside the
  // strip.
  pumpUntil([] { return false; }, 400);
  EXPECT_EQ(tabs.GetSelection(), 3);
  EXPECT_TRUE(tabs.changes.empty());
}

// (Its time, within a 60 Hz frame, is bench/controls/bench_tab_layout's.)
TEST(TabWnd, TwoHundredItemsLayOutAndPaint) {
  Parent parent;
  RecordingTabWnd tabs;
  ASSERT_TRUE(tabs.Create(&parent.wnd, CRect(0, 0, 600, 40), 1, WS_CHILD | WS_VISIBLE, 0));
  Fill(tabs, 200);
  tabs.painted = 0;
  tabs.UpdateTabWnd(TRUE);  // layout, then paint at once
  EXPECT_EQ(tabs.GetItemCount(), 200);
  // Only some painting is asked for, since 200 items do not fit into 600 pixels at once.
  EXPECT_GT(tabs.painted, 0);
}

}  // namespace
