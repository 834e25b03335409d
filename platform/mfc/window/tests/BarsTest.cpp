// The frame's bars: the status bar behind SetMessageText, a bar shown and hidden by the menu
// command named after it, and the room both take from the view.
#include <gtest/gtest.h>

#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CStatusBar.h"
#include "platform/mfc/window/CToolBar.h"
#include "WindowTestSupport.h"

namespace {

const UINT ID_TEST_BAR = 32937;
const UINT ID_MISSING_BAR = 32938;

// A 25-pixel bar along the top.
class CStripBar : public CControlBar
{
public:
    CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(32767, 25); }
};

class CBarFrame : public CFrameWnd
{
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        m_strip.SetBarStyle(CBRS_TOP);
        m_strip.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, ID_TEST_BAR);
        m_status.Create(this);
        m_pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST);
        return 0;
    }
    CRect PaneRect()
    {
        CRect r;
        m_pane.GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    }
    CStripBar m_strip;
    CStatusBar m_status;
    CWnd m_pane;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBarFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND_EX(ID_TEST_BAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_TEST_BAR, OnUpdateControlBarMenu)
ON_COMMAND_EX(ID_MISSING_BAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_MISSING_BAR, OnUpdateControlBarMenu)
END_MESSAGE_MAP()

struct CRecordingCmdUI : CCmdUI
{
    int check = -1;
    void SetCheck(int nCheck) override { check = nCheck; }
};

int CheckOf(CFrameWnd* frame, UINT id)
{
    CRecordingCmdUI state;
    state.m_nID = id;
    state.DoUpdate(frame, TRUE);
    return state.check;
}

}  // namespace

TEST(Bars, StatusBarShowsTheMessageTextAndBarsTakeTheirStrips)
{
    CTestApp app;
    auto* frame = new CBarFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"Bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 400)));
    PumpPending();
    frame->RecalcLayout();
    CRect client;
    frame->GetClientRect(&client);
    CRect status;
    frame->m_status.GetWindowRect(&status);
    frame->ScreenToClient(&status);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(status.Width(), client.Width());
    EXPECT_GT(status.Height(), 10);
    EXPECT_EQ(frame->PaneRect(), CRect(0, 25, client.right, status.top));

    EXPECT_EQ(frame->GetMessageBar(), &frame->m_status);
    frame->SetMessageText(L"Downloading 3 of 10");
    EXPECT_STREQ(frame->m_status.GetPaneText(0).GetString(), L"Downloading 3 of 10");
    frame->SetMessageText(L"");
    EXPECT_STREQ(frame->m_status.GetPaneText(0).GetString(), L"");
    frame->SetMessageText(static_cast<LPCWSTR>(nullptr));  // no text is an empty text
    EXPECT_STREQ(frame->m_status.GetPaneText(0).GetString(), L"");

    // The bar's command hides it, the view grows into its strip, and the item's check follows.
    EXPECT_EQ(CheckOf(frame, ID_TEST_BAR), 1);
    frame->SendMessage(WM_COMMAND, ID_TEST_BAR);
    EXPECT_FALSE(frame->m_strip.IsVisible());
    EXPECT_EQ(frame->PaneRect().top, 0);
    EXPECT_EQ(CheckOf(frame, ID_TEST_BAR), 0);
    frame->SendMessage(WM_COMMAND, ID_TEST_BAR);
    EXPECT_TRUE(frame->m_strip.IsVisible());
    EXPECT_EQ(frame->PaneRect().top, 25);
    EXPECT_EQ(CheckOf(frame, ID_TEST_BAR), 1);

    // Hiding the status bar gives its room to the view as well.
    frame->ShowControlBar(&frame->m_status, FALSE, FALSE);
    EXPECT_EQ(frame->PaneRect().bottom, client.bottom);

    // Without a bar of that id nothing is checked and nothing changes.
    EXPECT_EQ(frame->GetControlBar(ID_MISSING_BAR), nullptr);
    EXPECT_EQ(CheckOf(frame, ID_MISSING_BAR), -1);
    frame->SendMessage(WM_COMMAND, ID_MISSING_BAR);
    EXPECT_TRUE(frame->m_strip.IsVisible());

    frame->DestroyWindow();
    PumpPending();
}

TEST(Bars, FrameWithoutStatusBarIgnoresMessageText)
{
    CTestApp app;
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"Plain", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    EXPECT_EQ(frame->GetMessageBar(), nullptr);
    frame->SetMessageText(L"nowhere");
    frame->SetMessageText(UINT(AFX_IDS_IDLEMESSAGE));
    frame->DestroyWindow();
    PumpPending();
}

#include "platform/mfc/window/CMiniFrameWnd.h"

TEST(Bars, MiniFrameFloatsOverItsOwner)
{
    CFrameWnd* owner = new CFrameWnd;
    ASSERT_TRUE(owner->Create(nullptr, L"owner"));
    CMiniFrameWnd* mini = new CMiniFrameWnd;
    ASSERT_TRUE(mini->Create(nullptr, L"floating", WS_CHILD | WS_CAPTION | WS_SYSMENU, CRect(10, 10, 110, 60),
                             owner));
    const HWND h = mini->m_hWnd;
    EXPECT_EQ(::GetWindow(h, GW_OWNER), owner->m_hWnd);
    EXPECT_NE(::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_NE(::GetWindowLongW(h, GWL_STYLE) & WS_POPUP, 0);
    EXPECT_EQ(::GetWindowLongW(h, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_TRUE(mini->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
    mini->DestroyWindow();
    owner->DestroyWindow();
}

namespace {

// The tool bar: buttons by command id with their images in order, read back by index as the
// command manager does when the control's own query fails, and the room the frame gives it.
class CToolBarFrame : public CFrameWnd
{
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1 || !m_bar.Create(this))
            return -1;
        m_pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST);
        return 0;
    }
    CToolBar m_bar;
    CWnd m_pane;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CToolBarFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(ToolBar, ButtonsByIdWithTheirImagesInOrder)
{
    auto* frame = new CToolBarFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"Tool bar", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    CToolBar& bar = frame->m_bar;
    const UINT ids[] = {32801, ID_SEPARATOR, 32802, 32803};
    ASSERT_TRUE(bar.SetButtons(ids, 4));
    EXPECT_EQ(bar.GetCount(), 4);
    UINT nID = 1, nStyle = 1;
    int iImage = -5;
    bar.GetButtonInfo(2, nID, nStyle, iImage);
    EXPECT_EQ(nID, 32802u);
    EXPECT_EQ(nStyle, UINT(MAKELONG(TBSTYLE_BUTTON, TBSTATE_ENABLED)));
    EXPECT_EQ(iImage, 1);  // the separator takes no image
    bar.GetButtonInfo(1, nID, nStyle, iImage);
    EXPECT_EQ(nID, UINT(ID_SEPARATOR));
    EXPECT_EQ(LOWORD(nStyle), TBSTYLE_SEP);
    bar.GetButtonInfo(4, nID, nStyle, iImage);
    EXPECT_EQ(nID, 0u);
    EXPECT_EQ(nStyle, 0u);
    EXPECT_EQ(iImage, 0);
    EXPECT_EQ(bar.CommandToIndex(32803), 3);
    EXPECT_EQ(bar.CommandToIndex(32899), -1);
    // A changed button: new id, checked state, another image.
    bar.SetButtonInfo(3, 32804, MAKELONG(TBSTYLE_CHECK, TBSTATE_ENABLED | TBSTATE_CHECKED), 7);
    bar.GetButtonInfo(3, nID, nStyle, iImage);
    EXPECT_EQ(nID, 32804u);
    EXPECT_EQ(nStyle, UINT(MAKELONG(TBSTYLE_CHECK, TBSTATE_ENABLED | TBSTATE_CHECKED)));
    EXPECT_EQ(iImage, 7);
    EXPECT_EQ(bar.GetItemID(3), 32804u);
    // Set again, the buttons are replaced.
    ASSERT_TRUE(bar.SetButtons(ids, 1));
    EXPECT_EQ(bar.GetCount(), 1);
    // The frame gives the bar its height at the top, the pane the rest.
    frame->RecalcLayout();
    CRect rcBar, rcPane;
    bar.GetWindowRect(&rcBar);
    frame->m_pane.GetWindowRect(&rcPane);
    EXPECT_GT(rcBar.Height(), 10);
    EXPECT_EQ(rcPane.top, rcBar.bottom);
    frame->DestroyWindow();
}

}  // namespace
