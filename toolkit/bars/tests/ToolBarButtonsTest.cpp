// The tool bar's own buttons in process under Wine: building them from ids, inserting and
// removing, the command updates of check boxes and radio buttons, measuring, the layout in a
// window too short for its buttons, and pressing, moving off and releasing with synthetic
// mouse messages; a separated drop-down opens its menu only from its arrow part.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/bars/CSolBarButton.h"
#include "toolkit/bars/CSolToolControlBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/controls/tests/ControlsTestSupport.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

namespace {

constexpr wchar_t kButtonsProfile[] = L"ToolBarButtonsTest";
constexpr UINT kOpen = 701, kSave = 702, kBold = 703, kNoHandler = 704, kDrop = 705, kUnknown = 799;

// The bar's owner: handles some commands and records the ones delivered.
class CommandOwner : public TestHost {
public:
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    if (nID != kNoHandler && nID >= kOpen && nID <= kDrop &&
        (nCode == int(CN_COMMAND) || nCode == int(CN_UPDATE_COMMAND_UI))) {
      if (nCode == int(CN_COMMAND) && !pInfo) delivered.push_back(nID);
      if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra) static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      return TRUE;
    }
    return TestHost::OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
  std::vector<UINT> delivered;
};

struct ToolBarFixture : ::testing::Test {
  CommandOwner owner;
  CSolToolControlBar bar;
  void SetUp() override {
    ASSERT_TRUE(bar.Create(L"Tools", &owner, 0xE800, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    ASSERT_TRUE(g_CmdManager->SetupProfile(kButtonsProfile, owner.m_hWnd));
    for (UINT id : {kOpen, kSave, kBold, kNoHandler, kDrop}) {
      CSolCmdItem* pCmd = g_CmdManager->AllocCommand(kButtonsProfile, id);
      ASSERT_NE(pCmd, nullptr);
      pCmd->m_strTipText = L"Tip";
    }
    ::SetForegroundWindow(owner.m_hWnd);
  }
  void TearDown() override {
    CSolToolControlBar::CancelAllMenuTracking();
    PumpFor(30);
    g_CmdManager->RemoveProfile(kButtonsProfile, TRUE);
  }
  void Build(std::initializer_list<UINT> ids, int width = 400) {
    const std::vector<UINT> v(ids);
    ASSERT_TRUE(bar.SetButtons(v.data(), int(v.size())));
    bar.MoveWindow(0, 0, width, 26);
    bar.RecalcButtonPositions();
  }
  CPoint Centre(int index) const { return bar.GetButton(index)->GetRect().CenterPoint(); }
  void Send(UINT message, CPoint pt) {
    bar.SendMessage(message, message == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  }
};

using ToolBarButtons = ToolBarFixture;

TEST_F(ToolBarButtons, IdsBuildButtonsAndTheExpandButtonEndsTheBar) {
  EXPECT_TRUE(bar.SetButtons(nullptr, 0));
  EXPECT_EQ(bar.GetButtonsCount(), 0);
  EXPECT_EQ(bar.GetTrailingButton(), nullptr);
  const UINT none[] = {kOpen};
  EXPECT_TRUE(bar.SetButtons(none, 0));
  EXPECT_EQ(bar.GetButtonsCount(), 0);

  Build({kOpen, 0, kSave});
  ASSERT_EQ(bar.GetButtonsCount(), 4);
  EXPECT_TRUE(bar.IsContentExpandButton(3));
  EXPECT_TRUE(bar.GetButton(1)->IsSeparator());
  EXPECT_EQ(bar.GetButtonID(2), kSave);
  EXPECT_EQ(bar.GetButtonID(3), UINT(-66));

  // The end is before the expand button, which cannot be removed.
  EXPECT_TRUE(bar.InsertButton(-1, kBold, false));
  EXPECT_EQ(bar.GetButtonID(3), kBold);
  EXPECT_TRUE(bar.IsContentExpandButton(4));
  EXPECT_FALSE(bar.InsertButton(6, kBold, false));
  EXPECT_FALSE(bar.RemoveButton(4, false));
  EXPECT_TRUE(bar.RemoveButton(0, false));
  EXPECT_EQ(bar.GetButtonID(0), 0u);

  // Command id 0 makes a separator, any other a button again.
  CSolBarButton* pButton = bar.GetButton(0);
  pButton->SetCmdID(kOpen);
  EXPECT_FALSE(pButton->IsSeparator());
  pButton->SetCmdID(0);
  EXPECT_TRUE(pButton->IsSeparator());
}

TEST_F(ToolBarButtons, ButtonsMeasureFromTheirCommands) {
  Build({kOpen, 0, kUnknown});
  const HDC hDC = ::GetDC(bar.m_hWnd);
  CDC dc;
  dc.Attach(hDC);
  const CSize def = CSolToolControlBar::g_sizeButtonDefault;
  EXPECT_EQ(bar.GetButton(1)->CalculateLayout(&dc, def, true), CSize(6, 22));
  EXPECT_EQ(bar.GetButton(1)->CalculateLayout(&dc, def, false), CSize(23, 6));
  // An unregistered command keeps the default size, menu or not.
  EXPECT_EQ(bar.GetButton(2)->CalculateLayout(&dc, def, true), CSize(23, 22));
  bar.GetButton(2)->m_hMenu = ::CreatePopupMenu();
  EXPECT_EQ(bar.GetButton(2)->CalculateLayout(&dc, def, true), CSize(23, 22));
  ::DestroyMenu(bar.GetButton(2)->m_hMenu);
  bar.GetButton(2)->m_hMenu = nullptr;
  // A text makes a registered button wider; "&&" measures as one "&".
  CSolCmdItem* pOpen = g_CmdManager->GetCommand(kButtonsProfile, kOpen);
  pOpen->m_strToolbarText = L"A&&B\tignored";
  EXPECT_EQ(std::wstring(bar.GetButton(0)->GetText().GetString()), L"A&&B");
  const CSize doubled = bar.GetButton(0)->CalculateLayout(&dc, def, true);
  pOpen->m_strToolbarText = L"A&B";
  const CSize single = bar.GetButton(0)->CalculateLayout(&dc, def, true);
  EXPECT_GT(doubled.cx, single.cx);
  EXPECT_GT(single.cx, 23);
  dc.Detach();
  ::ReleaseDC(bar.m_hWnd, hDC);
  // A bar without buttons and without a dock site: the default size and 4 across.
  bar.SetButtons(nullptr, 0);
  EXPECT_EQ(bar.CalcFixedLayout(FALSE, TRUE), CSize(23, 26));
}

TEST_F(ToolBarButtons, ChecksAndRadiosComeFromTheCommandUpdate) {
  Build({kOpen, kSave, kNoHandler});
  CSolToolControlBar::CSolToolControlBarCmdUI ui;
  ui.m_pOther = &bar;
  ui.m_nIndex = 0;
  ui.m_nID = kOpen;
  ui.SetCheck(2);
  EXPECT_EQ(bar.GetButtonStyle(0) & (TBBS_CHECKBOX | TBBS_INDETERMINATE | TBBS_CHECKED),
            DWORD(TBBS_CHECKBOX | TBBS_INDETERMINATE));
  ui.m_nIndex = 1;
  ui.m_nID = kSave;
  ui.SetRadio(TRUE);
  EXPECT_TRUE(bar.GetButtonStyle(1) & TBBS_CHECKED);
  EXPECT_FALSE(g_CmdManager->GetCommand(kButtonsProfile, kSave)->IsChecked());
  EXPECT_TRUE(g_CmdManager->GetCommand(kButtonsProfile, kSave)->IsRadio());

  // The idle update disables the command without a handler and leaves the expand button.
  const DWORD expandStyle = bar.GetButtonStyle(3);
  bar.OnUpdateCmdUI(nullptr, TRUE);
  EXPECT_FALSE(bar.GetButtonStyle(0) & TBBS_DISABLED);
  EXPECT_TRUE(bar.GetButtonStyle(2) & TBBS_DISABLED);
  EXPECT_EQ(bar.GetButtonStyle(3), expandStyle);
}

TEST_F(ToolBarButtons, AShortBarHidesItsLastButtonIntoTheExpandMenu) {
  Build({kOpen, kSave, 0, kBold});
  ASSERT_EQ(bar.GetTrailingButton()->m_arrHiddenButtons.GetSize(), 0);
  // The client area holds 23 + 23 + 6 + 23 + 11 and the borders: 88. Ten less.
  CRect rw, rc;
  bar.GetWindowRect(&rw);
  bar.GetClientRect(&rc);
  bar.MoveWindow(0, 0, 78 + rw.Width() - rc.Width(), 26);
  bar.RecalcButtonPositions();
  ASSERT_EQ(bar.GetTrailingButton()->m_arrHiddenButtons.GetSize(), 1);
  EXPECT_EQ(bar.GetTrailingButton()->m_arrHiddenButtons[0], bar.GetButton(3));
  EXPECT_FALSE(bar.GetButton(3)->IsVisible());
  EXPECT_FALSE(bar.GetButton(2)->IsVisible());  // no separator left at the end
  EXPECT_TRUE(bar.GetButton(4)->IsVisible());
}

TEST_F(ToolBarButtons, PressMoveOffAndBackShowsThePressedLookOnlyOverTheButton) {
  Build({kOpen, kSave, kBold});
  const CPoint on = Centre(0), off(300, 13);
  Send(WM_LBUTTONDOWN, on);
  EXPECT_TRUE(bar.GetButtonStyle(0) & TBBS_PRESSED);
  Send(WM_MOUSEMOVE, off);
  EXPECT_FALSE(bar.GetButtonStyle(0) & TBBS_PRESSED);
  Send(WM_MOUSEMOVE, on);
  EXPECT_TRUE(bar.GetButtonStyle(0) & TBBS_PRESSED);
  Send(WM_MOUSEMOVE, off);
  Send(WM_LBUTTONUP, off);
  PumpFor(20);
  EXPECT_TRUE(owner.delivered.empty());
  EXPECT_FALSE(bar.GetButtonStyle(0) & TBBS_PRESSED);
  EXPECT_EQ(bar.GetCapturedButtonIndex(), -1);

  // Released on the button, its command goes to the owner.
  Send(WM_LBUTTONDOWN, on);
  Send(WM_LBUTTONUP, on);
  PumpFor(20);
  EXPECT_EQ(owner.delivered, (std::vector<UINT>{kOpen}));
}

TEST_F(ToolBarButtons, MovingThePointerRepaintsOnlyTheButtonsWhoseHoverChanged) {
  Build({kOpen, kSave, kBold, kNoHandler, kDrop, kOpen});
  bar.UpdateWindow();
  Send(WM_MOUSEMOVE, Centre(1));
  bar.UpdateWindow();
  ASSERT_EQ(bar.GetHoverButtonIndex(), 1);
  for (int to : {2, 3, 4}) {
    const int before = bar.GetButtonPaintCount();
    Send(WM_MOUSEMOVE, Centre(to));
    bar.UpdateWindow();
    EXPECT_EQ(bar.GetHoverButtonIndex(), to);
    EXPECT_EQ(bar.GetButtonPaintCount() - before, 2) << to;
  }
  // Moving within the same button repaints nothing.
  const int before = bar.GetButtonPaintCount();
  Send(WM_MOUSEMOVE, Centre(4) + CPoint(1, 1));
  bar.UpdateWindow();
  EXPECT_EQ(bar.GetButtonPaintCount(), before);
}

TEST_F(ToolBarButtons, ReleasingOnACheckBoxChecksAndUnchecks) {
  Build({kBold});
  bar.GetButton(0)->SetStyle(TBBS_CHECKBOX | TBBS_INDETERMINATE);
  // The owner's update handler leaves the check alone.
  Send(WM_LBUTTONDOWN, Centre(0));
  Send(WM_LBUTTONUP, Centre(0));
  EXPECT_EQ(bar.GetButtonStyle(0) & (TBBS_CHECKED | TBBS_INDETERMINATE | TBBS_PRESSED), DWORD(TBBS_CHECKED));
  Send(WM_LBUTTONDOWN, Centre(0));
  Send(WM_LBUTTONUP, Centre(0));
  EXPECT_EQ(bar.GetButtonStyle(0) & (TBBS_CHECKED | TBBS_INDETERMINATE | TBBS_PRESSED), 0u);
}

TEST_F(ToolBarButtons, ASeparatedDropDownOpensOnlyFromItsArrow) {
  Build({kDrop, kOpen});
  HMENU hMenu = ::CreatePopupMenu();
  ::AppendMenuW(hMenu, MF_STRING, kSave, L"Save");
  ASSERT_TRUE(bar.SetButtonMenu(0, hMenu, false, true, true));
  bar.GetButton(0)->SetSeparatedDropDown(true);
  bar.RecalcButtonPositions();
  const CRect rc = bar.GetButton(0)->GetRect();
  EXPECT_EQ(bar.GetButton(0)->GetDropDownRect(), CRect(rc.right - 11, rc.top, rc.right, rc.bottom));

  // The rest of the button delivers on release and opens nothing.
  const CPoint body(rc.left + 4, rc.CenterPoint().y), arrow(rc.right - 4, rc.CenterPoint().y);
  Send(WM_LBUTTONDOWN, body);
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  Send(WM_LBUTTONUP, body);
  PumpFor(20);
  EXPECT_EQ(owner.delivered, (std::vector<UINT>{kDrop}));

  // The arrow opens the menu and marks the button tracked; releasing there delivers nothing.
  owner.delivered.clear();
  Send(WM_LBUTTONDOWN, arrow);
  EXPECT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_TRUE(CSolToolControlBar::g_bButtonMenuOpen);
  EXPECT_EQ(bar.GetMenuButtonIndex(), 0);
  Send(WM_LBUTTONUP, arrow);
  PumpFor(20);
  EXPECT_TRUE(owner.delivered.empty());

  // Ending every bar's tracking closes the menu and clears the flag and the tracked button.
  CSolToolControlBar::CancelAllMenuTracking();
  PumpFor(30);
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_FALSE(CSolToolControlBar::g_bButtonMenuOpen);
  EXPECT_EQ(bar.GetMenuButtonIndex(), -1);
  EXPECT_FALSE(bar.GetButtonStyle(0) & TBBS_PRESSED);

  // Disabled, it still opens from the arrow.
  bar.GetButton(0)->ModifyStyle(TBBS_DISABLED);
  Send(WM_LBUTTONDOWN, arrow);
  EXPECT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  Send(WM_LBUTTONUP, arrow);
}

TEST_F(ToolBarButtons, TheExpandButtonTipsAndOpensNothingWithNothingHidden) {
  Build({kOpen});
  CSolBarContentExpandButton* pExpand = bar.GetTrailingButton();
  ASSERT_NE(pExpand, nullptr);
  TOOLINFOW ti = {};
  ti.cbSize = sizeof ti;
  EXPECT_EQ(pExpand->OnToolHitTest(pExpand->GetRect().CenterPoint(), &ti), INT_PTR(0xE001));
  ASSERT_NE(ti.lpszText, nullptr);
  EXPECT_EQ(std::wstring(ti.lpszText), L"Toolbar Options");
  std::free(ti.lpszText);
  EXPECT_EQ(pExpand->OnToolHitTest(CPoint(0, 0), nullptr), -1);
  // No hidden buttons and no dock site to list panels of: nothing opens.
  bar.m_nToolBarFlags = 0;
  Send(WM_LBUTTONDOWN, pExpand->GetRect().CenterPoint());
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  Send(WM_LBUTTONUP, pExpand->GetRect().CenterPoint());
}

TEST_F(ToolBarButtons, ARemovedButtonResetsTheIndicesAndASecondHelpLoopAnswersMinusThree) {
  Build({kOpen, kSave});
  Send(WM_LBUTTONDOWN, Centre(1));
  EXPECT_EQ(bar.GetCapturedButtonIndex(), 1);
  EXPECT_TRUE(bar.RemoveButton(1, true));
  EXPECT_EQ(bar.GetCapturedButtonIndex(), -1);
  Send(WM_LBUTTONUP, Centre(0));
  PumpFor(20);
  EXPECT_TRUE(owner.delivered.empty());

  CSolToolControlBar::g_bInHelpModeLoop = TRUE;
  EXPECT_EQ(CSolToolControlBar::RunHelpModeLoop(&bar), -3);
  CSolToolControlBar::g_bInHelpModeLoop = FALSE;
  EXPECT_EQ(CSolToolControlBar::RunHelpModeLoop(&bar), -3);  // no frame in help mode
}

class DockedBarsApp : public CWinApp {
public:
  DockedBarsApp() : CWinApp(L"KaviroToolBarButtonsTests") {}
};

// A docking frame that may take the bar menus over.
class MenuFrame : public CFrameWnd {
public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CSolControlBar::g_nMsgConstructPopupMenu) {
      auto* pData = reinterpret_cast<CSolControlBar::POPUP_MENU_EVENT_DATA*>(wParam);
      kinds.push_back(pData->m_nEventKind * 2 + (pData->m_bPost ? 1 : 0));
      return takeOver && !pData->m_bPost ? 1 : 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<int> kinds;
  bool takeOver = false;
};

TEST(DockedToolBar, RightClicksListTheBarsAndADoubleClickOnASeparatorFloatsIt) {
  DockedBarsApp app;
  auto* frame = new MenuFrame;
  ASSERT_TRUE(
      frame->Create(nullptr, L"Docked tool bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 650, 450)));
  ASSERT_TRUE(FrameEnableDocking(frame, CBRS_ALIGN_ANY, true));
  ASSERT_TRUE(g_CmdManager->SetupProfile(kButtonsProfile, frame->m_hWnd));
  for (UINT id : {kOpen, kSave, UINT(0xE800)})
    g_CmdManager->AllocCommand(kButtonsProfile, id)->m_strMenuText = L"Item";
  auto* bar = new CSolToolControlBar;
  bar->m_bAutoDelete = TRUE;
  ASSERT_TRUE(
      bar->Create(L"Tools", frame, 0xE800,
                  WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC));
  bar->EnableDocking(CBRS_ALIGN_ANY);
  const UINT ids[] = {kOpen, 0, kSave};
  ASSERT_TRUE(bar->SetButtons(ids, 3));
  frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
  frame->RecalcLayout();
  PumpFor(30);
  ::SetForegroundWindow(frame->m_hWnd);
  EXPECT_FALSE(bar->IsFloating());

  // From the keyboard the bars' list opens at the cursor (kind 1, before and after filling).
  bar->SendMessage(WM_CONTEXTMENU, WPARAM(bar->m_hWnd), MAKELPARAM(-1, -1));
  EXPECT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_EQ(frame->kinds, (std::vector<int>{2, 3}));
  CSolPopupMenuWnd::CancelMenuTracking();
  PumpFor(30);
  // A frame taking the menu over gets an empty popup, which is not shown.
  frame->kinds.clear();
  frame->takeOver = true;
  bar->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_EQ(frame->kinds, (std::vector<int>{2, 3}));
  frame->takeOver = false;

  // A double click on the separator floats the bar; on a button it acts as two clicks.
  bar->RecalcButtonPositions();
  const CPoint sep = bar->GetButton(1)->GetRect().CenterPoint();
  bar->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(sep.x, sep.y));
  PumpFor(30);
  EXPECT_TRUE(bar->IsFloating());

  frame->DestroyWindow();
  PumpFor(30);
  g_CmdManager->RemoveProfile(kButtonsProfile, TRUE);
}

}  // namespace
