// The tool bar as the controls on it see it, in process under Wine: an edit, a combo box (with
// its edit part) and a button on the bar take the bar's tip for their command when the pointer
// comes onto them, the same controls elsewhere do not; the bars' menu tracking opens a button's
// menu on the registered message and on a pointer move, and ending it closes the menu; a colour
// popup opened from the bar keeps the tracking flag set.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CMenu.h"
#include "toolkit/bars/CSolToolControlBar.h"
#include "toolkit/controls/button/CSolButton.h"
#include "toolkit/controls/button/CSolColorButton.h"
#include "toolkit/controls/edit/CSolComboBox.h"
#include "toolkit/controls/edit/CSolEdit.h"
#include "toolkit/controls/tests/ControlsTestSupport.h"
#include "toolkit/foundation/command/CSolCmdManager.h"

namespace {

constexpr wchar_t kProfile[] = L"ToolControlBarTest";
constexpr int kEditId = 501, kComboId = 502, kButtonId = 503, kNoTipId = 504, kUnknownId = 505;

HWND MakeChild(CWnd& parent, LPCWSTR cls, DWORD style, int id, const RECT& rc) {
  return ::CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, rc.left, rc.top, rc.right - rc.left,
                           rc.bottom - rc.top, parent.m_hWnd, HMENU(INT_PTR(id)), nullptr, nullptr);
}

std::wstring TipText(CToolTipCtrl& tip, HWND hOwner) {
  if (!tip.GetSafeHwnd()) return L"";
  wchar_t text[256] = {};
  TTTOOLINFOW ti = {};
  ti.cbSize = sizeof ti;
  ti.hwnd = hOwner;
  ti.uId = 1;
  ti.lpszText = text;
  ::SendMessageW(tip.GetSafeHwnd(), TTM_GETTEXTW, WPARAM(256), reinterpret_cast<LPARAM>(&ti));
  return text;
}

// The pointer coming onto a window, as the message loop hands it to the control.
void PointerOnto(CWnd& control, HWND hWnd) {
  MSG msg = {hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4)};
  control.PreTranslateMessage(&msg);
}

// The frame of the bar: it handles the buttons' menu commands, so that their items are enabled.
class CommandHost : public TestHost {
public:
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    if (nID >= 601 && nID <= 602 && nCode == int(CN_COMMAND)) return TRUE;
    return TestHost::OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
};

struct BarFixture : ::testing::Test {
  CommandHost host;
  CSolToolControlBar bar;
  void SetUp() override {
    ASSERT_TRUE(bar.Create(L"Tools", &host, 0xE800));
    bar.MoveWindow(0, 0, 600, 40);
    ASSERT_TRUE(g_CmdManager->SetupProfile(kProfile, host.m_hWnd));
    const struct {
      int id;
      const wchar_t *tip, *toolbar;
    } commands[] = {{kEditId, L"Find text", L"Find"},
                    {kComboId, L"Zoom", L""},
                    {kButtonId, L"Open a book", L""},
                    {kNoTipId, L"", L"Print"}};
    for (const auto& c : commands) {
      CSolCmdItem* pCmd = g_CmdManager->AllocCommand(kProfile, UINT(c.id));
      ASSERT_NE(pCmd, nullptr);
      pCmd->m_strTipText = c.tip;
      pCmd->m_strToolbarText = c.toolbar;
    }
  }
  void TearDown() override {
    CSolToolControlBar::CancelAllMenuTracking();
    PumpFor(30);
    g_CmdManager->RemoveProfile(kProfile, TRUE);
  }
};

using ToolControlBar = BarFixture;

TEST_F(ToolControlBar, ControlsOnTheBarTakeTheBarsTipForTheirCommand) {
  CSolEdit edit, noTip, unknown, offBar;
  CSolComboBox combo;
  CSolButton button;
  ASSERT_TRUE(edit.SubclassWindow(MakeChild(bar, L"EDIT", WS_BORDER, kEditId, CRect(4, 4, 104, 28))));
  ASSERT_TRUE(combo.SubclassWindow(
      MakeChild(bar, L"COMBOBOX", CBS_DROPDOWN | WS_VSCROLL, kComboId, CRect(110, 4, 210, 200))));
  ASSERT_TRUE(
      button.SubclassWindow(MakeChild(bar, L"BUTTON", BS_PUSHBUTTON, kButtonId, CRect(220, 4, 300, 30))));
  ASSERT_TRUE(noTip.SubclassWindow(MakeChild(bar, L"EDIT", WS_BORDER, kNoTipId, CRect(310, 4, 360, 28))));
  ASSERT_TRUE(unknown.SubclassWindow(MakeChild(bar, L"EDIT", WS_BORDER, kUnknownId, CRect(370, 4, 420, 28))));
  // Off the bar the same command gives no tip: the class library's hit test applies.
  ASSERT_TRUE(offBar.SubclassWindow(MakeChild(host, L"EDIT", WS_BORDER, kEditId, CRect(10, 100, 110, 124))));

  // The bar answers the control under a point with its command, its rectangle and its tip.
  TOOLINFOW ti = {};
  ti.cbSize = sizeof ti;
  EXPECT_EQ(bar.OnToolHitTest(CPoint(230, 10), &ti), kButtonId);
  EXPECT_EQ(ti.hwnd, bar.m_hWnd);
  EXPECT_EQ(CRect(ti.rect), CRect(220, 4, 300, 30));
  ASSERT_NE(ti.lpszText, nullptr);
  EXPECT_EQ(std::wstring(ti.lpszText), L"Open a book");
  std::free(ti.lpszText);
  EXPECT_EQ(bar.OnToolHitTest(CPoint(380, 10), nullptr), -1);  // a command the profile lacks
  EXPECT_EQ(bar.OnToolHitTest(CPoint(500, 10), nullptr), -1);  // no control

  // A control on the bar answers -1 and keeps the bar's text as its own tip; the tool
  // structure comes back as it was given.
  TOOLINFOW mine = {};
  mine.cbSize = sizeof mine;
  mine.hwnd = edit.m_hWnd;
  mine.rect = CRect(1, 2, 3, 4);
  EXPECT_EQ(edit.OnToolHitTest(CPoint(5, 5), &mine), -1);
  EXPECT_EQ(mine.hwnd, edit.m_hWnd);
  EXPECT_EQ(CRect(mine.rect), CRect(1, 2, 3, 4));
  EXPECT_EQ(mine.lpszText, nullptr);
  EXPECT_EQ(TipText(edit.GetToolTip(), edit.m_hWnd), L"Find text");

  // The pointer coming onto each control runs that hit test; the combo's edit part sets the
  // combo's tip; a command without a tip text shows its tool-bar text.
  PointerOnto(button, button.m_hWnd);
  EXPECT_EQ(TipText(button.GetToolTip(), button.m_hWnd), L"Open a book");
  const HWND hComboEdit = combo.GetEditHook().m_hWnd;
  ASSERT_NE(hComboEdit, nullptr);
  PointerOnto(combo.GetEditHook(), hComboEdit);
  EXPECT_EQ(TipText(combo.GetToolTip(), combo.m_hWnd), L"Zoom");
  PointerOnto(noTip, noTip.m_hWnd);
  EXPECT_EQ(TipText(noTip.GetToolTip(), noTip.m_hWnd), L"Print");
  PointerOnto(unknown, unknown.m_hWnd);
  EXPECT_EQ(TipText(unknown.GetToolTip(), unknown.m_hWnd), L"");
  PointerOnto(offBar, offBar.m_hWnd);
  EXPECT_EQ(TipText(offBar.GetToolTip(), offBar.m_hWnd), L"");
}

HMENU MakeMenu() {
  HMENU hMenu = ::CreateMenu();
  HMENU hSub = ::CreatePopupMenu();
  ::AppendMenuW(hSub, MF_STRING, 601, L"&First");
  ::AppendMenuW(hSub, MF_STRING, 602, L"&Second");
  ::AppendMenuW(hMenu, MF_POPUP, UINT_PTR(hSub), L"Drop");
  return hMenu;
}

// A fresh profile's commands are all rarely used: a short menu of them would show only its
// expand button.
struct FullMenus {
  FullMenus() : saved(CSolPopupMenuWnd::g_bShortMenus) { CSolPopupMenuWnd::g_bShortMenus = FALSE; }
  ~FullMenus() { CSolPopupMenuWnd::g_bShortMenus = saved; }
  BOOL saved;
};

void WaitShown() {
  for (int i = 0; i < 400 && CSolMenuTrackingState::Get().m_pAnimatingMenu; ++i) PumpFor(10);
}

TEST_F(ToolControlBar, BarMenuTrackingOpensAButtonsMenuAndEndingItClosesIt) {
  CSolButton onBar, offBar;
  ASSERT_TRUE(onBar.SubclassWindow(MakeChild(bar, L"BUTTON", BS_PUSHBUTTON, kButtonId, CRect(4, 4, 84, 30))));
  ASSERT_TRUE(offBar.SubclassWindow(MakeChild(host, L"BUTTON", BS_PUSHBUTTON, 510, CRect(10, 100, 90, 126))));
  onBar.m_menu.Attach(MakeMenu());
  offBar.m_menu.Attach(MakeMenu());
  FullMenus fullMenus;
  ::SetForegroundWindow(host.m_hWnd);
  ASSERT_NE(CSolMenuBarLink::Installed(), nullptr);

  // The registered message opens the menu, with its first item current when asked.
  EXPECT_EQ(onBar.SendMessage(CSolToolControlBar::g_nMsgContinueTrackMenu, 0, 1), 1);
  ASSERT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  WaitShown();
  EXPECT_EQ(CSolPopupMenuWnd::GetRootMenu()->GetCurIndex(), 0);
  CSolToolControlBar::g_bButtonMenuOpen = TRUE;
  EXPECT_TRUE(CSolMenuBarLink::IsTracking());
  CSolToolControlBar::CancelAllMenuTracking();
  PumpFor(30);
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_FALSE(CSolToolControlBar::g_bButtonMenuOpen);

  // Without the bars tracking a pointer move is only a move.
  onBar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  PumpFor(20);
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  // While they track, the pointer on a button of a bar opens its menu, elsewhere it does not.
  CSolToolControlBar::g_bButtonMenuOpen = TRUE;
  offBar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  PumpFor(20);
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  onBar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  ASSERT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  WaitShown();
  EXPECT_EQ(CSolPopupMenuWnd::GetRootMenu()->GetCurIndex(), -1);
  // A further move over the same button keeps the open menu.
  CSolPopupMenuWnd* pOpen = CSolPopupMenuWnd::GetRootMenu();
  onBar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
  EXPECT_EQ(CSolPopupMenuWnd::GetRootMenu(), pOpen);
  // The menu's own Escape ends the bars' tracking too.
  MenuKey(VK_ESCAPE);
  PumpFor(50);
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_FALSE(CSolToolControlBar::g_bButtonMenuOpen);
}

TEST_F(ToolControlBar, AColourPopupOpenedFromTheBarTakesPartInTheBarsTracking) {
  CSolColorButton onBar, offBar;
  ASSERT_TRUE(onBar.SubclassWindow(MakeChild(bar, L"BUTTON", BS_PUSHBUTTON, kButtonId, CRect(4, 4, 84, 30))));
  ASSERT_TRUE(offBar.SubclassWindow(MakeChild(host, L"BUTTON", BS_PUSHBUTTON, 510, CRect(10, 100, 90, 126))));
  ::SetForegroundWindow(host.m_hWnd);
  PumpFor(30);
  offBar.TrackButtonMenu(FALSE);
  ASSERT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_FALSE(CSolToolControlBar::g_bButtonMenuOpen);
  CSolPopupMenuWnd::CancelMenuTracking();
  PumpFor(30);
  // From the bar: a tracking already running ends first, then the popup sets the flag.
  CSolToolControlBar::g_bButtonMenuOpen = TRUE;
  onBar.TrackButtonMenu(FALSE);
  ASSERT_TRUE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_TRUE(CSolToolControlBar::g_bButtonMenuOpen);
  WaitShown();
  CSolToolControlBar::CancelAllMenuTracking();
  PumpFor(30);
  EXPECT_FALSE(CSolPopupMenuWnd::IsMenuTracking());
  EXPECT_FALSE(CSolToolControlBar::g_bButtonMenuOpen);
}

}  // namespace
