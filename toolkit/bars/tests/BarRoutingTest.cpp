// The toolkit's bars around and inside a resizable dialog, in process under Wine: a tool bar
// placed in a dialog takes its controls' states from the dialog's handlers after each message
// that counts as idle-triggering (never re-entered, never while hidden), and a dialog living
// inside a bar lets the bar see its keys first.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/bars/CSolToolControlBar.h"
#include "toolkit/controls/dialog/CSolResizableDialog.h"
#include "toolkit/controls/tests/ControlsTestSupport.h"

namespace {

constexpr int kHandledId = 701, kUpdatedId = 702, kUnhandledId = 703, kCheckId = 704;
constexpr UINT kIdleTrigger = WM_APP + 7;

class TestApp : public CWinApp {
public:
  TestApp() : CWinApp(L"KaviroBarsTests") {}
};

// A dialog template without items, made in memory.
std::vector<WORD> EmptyTemplate(DWORD style) {
  std::vector<WORD> t(12, 0);
  t[0] = LOWORD(style);
  t[1] = HIWORD(style);
  t[4] = 0;  // no items
  t[7] = 200;
  t[8] = 120;
  return t;  // x, y, menu, class and title 0
}

class BarDialog : public CSolResizableDialog {
public:
  BOOL Make(DWORD style, CWnd* pParent) {
    m_template = EmptyTemplate(style);
    return CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(m_template.data()), pParent);
  }
  afx_msg void OnHandled() {}
  afx_msg void OnUpdateUpdated(CCmdUI* pCmdUI) {
    ++m_updates;
    pCmdUI->Enable(m_bAllow);
    // A handler that sends the dialog another idle-triggering message does not update again.
    if (m_bReenter) ::SendMessageW(m_hWnd, kIdleTrigger, 0, 0);
  }
  afx_msg void OnUpdateCheck(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bAllow ? 1 : 0); }

  std::vector<WORD> m_template;
  BOOL m_bAllow = TRUE;
  bool m_bReenter = false;
  int m_updates = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BarDialog, CSolResizableDialog)
ON_COMMAND(kHandledId, OnHandled)
ON_UPDATE_COMMAND_UI(kUpdatedId, OnUpdateUpdated)
ON_UPDATE_COMMAND_UI(kCheckId, OnUpdateCheck)
END_MESSAGE_MAP()

HWND AddButton(CWnd& bar, int id, DWORD style, int x) {
  return ::CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD | WS_VISIBLE | style, x, 2, 40, 20, bar.m_hWnd,
                           HMENU(INT_PTR(id)), nullptr, nullptr);
}

TEST(BarRouting, AToolBarInAResizableDialogTakesItsStatesFromTheDialogAfterIdleMessages) {
  TestApp app;
  BarDialog dlg;
  ASSERT_TRUE(dlg.Make(WS_POPUP | WS_CAPTION, nullptr));
  CSolToolControlBar bar;
  ASSERT_TRUE(bar.Create(L"Tools", &dlg, 0xE800));
  bar.MoveWindow(0, 0, 200, 24);
  const HWND hHandled = AddButton(bar, kHandledId, BS_PUSHBUTTON, 0);
  const HWND hUpdated = AddButton(bar, kUpdatedId, BS_PUSHBUTTON, 40);
  const HWND hUnhandled = AddButton(bar, kUnhandledId, BS_PUSHBUTTON, 80);
  const HWND hCheck = AddButton(bar, kCheckId, BS_CHECKBOX, 120);

  // (Making the buttons already notified the dialog: counting starts here.)
  dlg.m_updates = 0;
  ::SendMessageW(dlg.m_hWnd, kIdleTrigger, 0, 0);
  EXPECT_TRUE(::IsWindowEnabled(hHandled));
  EXPECT_TRUE(::IsWindowEnabled(hUpdated));
  EXPECT_FALSE(::IsWindowEnabled(hUnhandled)) << "a command without a handler is disabled";
  EXPECT_EQ(::SendMessageW(hCheck, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(dlg.m_updates, 1);

  // Timer ticks and pointer moves are no trigger; the next idle-triggering message is.
  dlg.m_bAllow = FALSE;
  ::SendMessageW(dlg.m_hWnd, WM_TIMER, 99, 0);
  ::SendMessageW(dlg.m_hWnd, WM_MOUSEMOVE, 0, 0);
  EXPECT_TRUE(::IsWindowEnabled(hUpdated));
  EXPECT_EQ(dlg.m_updates, 1);
  ::SendMessageW(dlg.m_hWnd, kIdleTrigger, 0, 0);
  EXPECT_FALSE(::IsWindowEnabled(hUpdated));
  EXPECT_EQ(::SendMessageW(hCheck, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(dlg.m_updates, 2);

  // An update that triggers another one inside itself runs once.
  dlg.m_bReenter = true;
  ::SendMessageW(dlg.m_hWnd, kIdleTrigger, 0, 0);
  EXPECT_EQ(dlg.m_updates, 3);
  dlg.m_bReenter = false;

  // A hidden bar is not updated.
  bar.ShowWindow(SW_HIDE);
  dlg.m_bAllow = TRUE;
  ::SendMessageW(dlg.m_hWnd, kIdleTrigger, 0, 0);
  EXPECT_EQ(dlg.m_updates, 3);
  EXPECT_FALSE(::IsWindowEnabled(hUpdated));
  bar.ShowWindow(SW_SHOWNA);
  ::SendMessageW(dlg.m_hWnd, kIdleTrigger, 0, 0);
  EXPECT_TRUE(::IsWindowEnabled(hUpdated));

  // Once the bar is gone the dialog's messages reach no bar.
  bar.DestroyWindow();
  const int updates = dlg.m_updates;
  ::SendMessageW(dlg.m_hWnd, kIdleTrigger, 0, 0);
  EXPECT_EQ(dlg.m_updates, updates);
  dlg.DestroyWindow();
}

// A tool bar that records the keys offered to it and consumes the ones it is told to.
class RecordingBar : public CSolToolControlBar {
public:
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN) seen.push_back(pMsg->wParam);
    return pMsg->message == WM_KEYDOWN && pMsg->wParam == consume;
  }
  std::vector<WPARAM> seen;
  WPARAM consume = 0;
};

TEST(BarRouting, ADialogInsideABarLetsTheBarSeeItsKeysFirst) {
  TestApp app;
  TestHost host;
  RecordingBar outer;
  ASSERT_TRUE(outer.Create(L"Panel", &host, 0xE801));
  outer.MoveWindow(0, 0, 400, 200);
  BarDialog dlg;
  ASSERT_TRUE(dlg.Make(WS_CHILD | WS_VISIBLE, &outer));
  const HWND hEdit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 80, 20,
                                       dlg.m_hWnd, HMENU(INT_PTR(801)), nullptr, nullptr);
  ::SetFocus(hEdit);

  MSG key = {hEdit, WM_KEYDOWN, 'A', 0};
  dlg.PreTranslateMessage(&key);
  EXPECT_EQ(outer.seen, (std::vector<WPARAM>{'A'}));
  outer.consume = 'A';
  EXPECT_TRUE(dlg.PreTranslateMessage(&key));
  // A pop-up dialog's keys are not offered to its owner, bar or not.
  outer.seen.clear();
  BarDialog popup;
  ASSERT_TRUE(popup.Make(WS_POPUP | WS_VISIBLE, &outer));
  MSG popupKey = {popup.m_hWnd, WM_KEYDOWN, 'A', 0};
  popup.PreTranslateMessage(&popupKey);
  EXPECT_TRUE(outer.seen.empty());
  popup.DestroyWindow();

  // A tab key that a bar inside the dialog consumes never moves the dialog's focus.
  outer.consume = 0;
  RecordingBar inner;
  ASSERT_TRUE(inner.Create(L"Tools", &dlg, 0xE800));
  inner.MoveWindow(0, 100, 200, 24);
  ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 40, 80, 20, dlg.m_hWnd,
                    HMENU(INT_PTR(802)), nullptr, nullptr);
  inner.consume = VK_TAB;
  ::SetFocus(hEdit);
  const HWND hFocus = ::GetFocus();
  EXPECT_EQ(hFocus, hEdit);
  MSG tab = {hEdit, WM_KEYDOWN, VK_TAB, 0};
  EXPECT_TRUE(dlg.PreTranslateMessage(&tab));
  EXPECT_EQ(inner.seen, (std::vector<WPARAM>{VK_TAB}));
  EXPECT_EQ(::GetFocus(), hFocus);
  inner.DestroyWindow();
  dlg.DestroyWindow();
  outer.DestroyWindow();
}

}  // namespace
