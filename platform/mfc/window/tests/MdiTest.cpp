// The MDI frame and its children: the client made with the frame and laid out in the pane's
// place, children under it, the active child and the window number.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/mfc/window/CMDIFrameWnd.h"

namespace {

TEST(Mdi, TheFrameKeepsItsChildrenAndReportsTheActiveOne)
{
    auto* pFrame = new CMDIFrameWnd;
    ASSERT_TRUE(
        pFrame->Create(nullptr, L"MDI frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 400)));
    ASSERT_TRUE(::IsWindow(pFrame->m_hWndMDIClient));
    EXPECT_EQ(::GetDlgCtrlID(pFrame->m_hWndMDIClient), AFX_IDW_PANE_FIRST);
    // The layout gives the client the frame's client area.
    pFrame->RecalcLayout();
    CRect rcFrame, rcClient;
    pFrame->GetClientRect(&rcFrame);
    ::GetWindowRect(pFrame->m_hWndMDIClient, &rcClient);
    EXPECT_EQ(rcClient.Width(), rcFrame.Width());
    EXPECT_EQ(rcClient.Height(), rcFrame.Height());
    EXPECT_EQ(pFrame->MDIGetActive(), nullptr);
    EXPECT_EQ(pFrame->GetActiveFrame(), pFrame);

    auto* pFirst = new CMDIChildWnd;
    auto* pSecond = new CMDIChildWnd;
    ASSERT_TRUE(
        pFirst->Create(nullptr, L"First", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 150), pFrame));
    ASSERT_TRUE(pSecond->Create(nullptr, L"Second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 220, 170),
                                pFrame));
    EXPECT_EQ(::GetParent(pFirst->m_hWnd), pFrame->m_hWndMDIClient);
    EXPECT_EQ(pFirst->GetMDIFrame(), pFrame);
    EXPECT_EQ(pFrame->MDIGetActive(), pSecond);
    pFrame->MDIActivate(pFirst);
    BOOL bMaximized = TRUE;
    EXPECT_EQ(pFrame->MDIGetActive(&bMaximized), pFirst);
    EXPECT_FALSE(bMaximized);
    EXPECT_EQ(pFrame->GetActiveFrame(), pFirst);
    EXPECT_EQ(pFirst->m_nWindow, 0);

    pFirst->MDIDestroy();  // the child frame deletes itself
    EXPECT_EQ(pFrame->MDIGetActive(), pSecond);
    pFrame->DestroyWindow();  // frames delete themselves
}

}  // namespace
