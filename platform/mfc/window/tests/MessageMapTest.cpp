// Message maps of windows: typed handlers get their parameters unpacked, derived maps
// come before base maps, registered messages, notifications and reflection.
#include "WindowTestSupport.h"

#include "platform/mfc/window/CButton.h"
#include "platform/mfc/window/CWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sends messages to real windows whose handlers each write a formatted line to this shared list,
// so a test can compare parameters, order and number of calls at once. SendMessage returns only
// when the handler has finished, so both the list and the result can be checked straight away.
// Creating a window sends messages of its own, which is why the list is cleared again after
// creation. The colour-change test counts calls in each window instead.
std::vector<std::wstring> g_log;

void Log(const wchar_t* fmt, ...)
{
    wchar_t buf[256];
    va_list args;
    va_start(args, fmt);
    // Writes at most 255 characters and adds no terminator when the text fills that space. The
    // last element is therefore set to zero below, and longer text is cut off.
    _vsnwprintf(buf, 255, fmt, args);
    va_end(args);
    buf[255] = 0;
    g_log.push_back(buf);
}

// Windows assigns this number at run time, so it cannot be a constant in the map;
// ON_REGISTERED_MESSAGE reads it from the variable.
const UINT g_msgRegistered = ::RegisterWindowMessageW(L"Kaviro.Test.Registered");

class CBaseWnd : public CWnd
{
public:
    afx_msg void OnSize(UINT nType, int cx, int cy) { Log(L"base size %u %d %d", nType, cx, cy); }
    // CTypedWnd has no entry for WM_TIMER, so the search goes on from its map to this one.
    afx_msg void OnTimer(UINT_PTR id) { Log(L"base timer %u", unsigned(id)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_WM_SIZE()
ON_WM_TIMER()
END_MESSAGE_MAP()

class CTypedWnd : public CBaseWnd
{
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        // The window name may be null, and a null pointer must not reach the %ls format.
        Log(L"create %ls", lpcs->lpszName ? lpcs->lpszName : L"");
        return CWnd::OnCreate(lpcs);
    }
    // Does not call the base handler, so one WM_SIZE gives one line. A "base size" line would mean
    // the base map had been used as well.
    afx_msg void OnSize(UINT nType, int cx, int cy) { Log(L"derived size %u %d %d", nType, cx, cy); }
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
    {
        Log(L"ldown %u %d %d", nFlags, point.x, point.y);
    }
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
    {
        Log(L"wheel %u %d %d %d", nFlags, zDelta, pt.x, pt.y);
        return TRUE;
    }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        Log(L"key %u %u %u", nChar, nRepCnt, nFlags);
    }
    afx_msg LRESULT OnUser(WPARAM wParam, LPARAM lParam)
    {
        Log(L"user %d %d", int(wParam), int(lParam));
        return 77;
    }
    afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM)
    {
        Log(L"registered %d", int(wParam));
        return 5;
    }
    afx_msg void OnButton() { Log(L"button clicked"); }
    // The value stored through pResult becomes the result of WM_NOTIFY, as the handler itself
    // returns nothing.
    afx_msg void OnNotifyCustom(NMHDR* pNMHDR, LRESULT* pResult)
    {
        Log(L"notify %u", unsigned(pNMHDR->idFrom));
        *pResult = 42;
    }
    afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT nCtlColor)
    {
        Log(L"ctlcolor %u", nCtlColor);
        // The caller uses this brush for the control's background. A stock brush does not have to
        // be deleted.
        return static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTypedWnd, CBaseWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_USER + 5, OnUser)
ON_REGISTERED_MESSAGE(g_msgRegistered, OnRegistered)
ON_BN_CLICKED(1001, OnButton)
ON_NOTIFY(NM_CLICK, 1002, OnNotifyCustom)
END_MESSAGE_MAP()

// A button that hears its own clicks first and lets the parent see them too.
class CReflectButton : public CButton
{
public:
    afx_msg BOOL OnClicked()
    {
        Log(L"reflected click");
        // FALSE means the notification is not finished, so it goes on to the parent. TRUE would
        // end it here, and OnButton would not run.
        return FALSE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectButton, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

}  // namespace

TEST(MessageMap, TypedHandlersGetTheirParametersUnpacked)
{
    CTestApp app;
    g_log.clear();
    CTypedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"typed", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr));
    // WM_CREATE reached the object during CreateEx.
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), L"create typed");

    g_log.clear();
    wnd.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 80));
    // The coordinates are packed as 16-bit words, so -3 travels as 0xFFFD and must be
    // sign-extended on unpacking. The flags are 1 for the left button plus 4 for Shift, logged as
    // 5.
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-3, 7));
    // The high word of wParam holds the signed wheel distance, and the low word holds the key
    // flags, 8 for Ctrl.
    wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(-120)), MAKELPARAM(500, 600));
    // The low word of lParam is the repeat count, 3, and the high word gives the flags, 0x3F or
    // 63. VK_F5 is 116.
    wnd.SendMessage(WM_KEYDOWN, VK_F5, MAKELPARAM(3, 0x3F));
    EXPECT_EQ(wnd.SendMessage(WM_USER + 5, 11, 22), 77);
    EXPECT_EQ(wnd.SendMessage(g_msgRegistered, 9, 0), 5);
    wnd.SendMessage(WM_TIMER, 4, 0);  // only the base class maps it
    const std::vector<std::wstring> expected = {
        L"derived size 0 120 80", L"ldown 5 -3 7", L"wheel 8 -120 500 600", L"key 116 3 63", L"user 11 22",
        L"registered 9",          L"base timer 4",
    };
    EXPECT_EQ(g_log, expected);
    wnd.DestroyWindow();
}

TEST(MessageMap, ControlNotificationsAndReflection)
{
    CTestApp app;
    g_log.clear();
    CTypedWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, L"parent", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr));
    CReflectButton button;
    ASSERT_TRUE(
        button.Create(L"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 80, 30), &parent, 1001));
    g_log.clear();
    button.Click();
    // The control sees its notification first, then (answering FALSE) the parent.
    const std::vector<std::wstring> clicks = {L"reflected click", L"button clicked"};
    EXPECT_EQ(g_log, clicks);

    g_log.clear();
    // NM_CLICK is negative, while the code field is unsigned, hence the cast. The ID 1002 matches
    // the ON_NOTIFY entry, not the button's own ID of 1001.
    NMHDR hdr = {button.m_hWnd, 1002, UINT(NM_CLICK)};
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 1002, reinterpret_cast<LPARAM>(&hdr)), 42);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], L"notify 1002");

    // Every WM_CTLCOLOR* message arrives at the one handler with its kind.
    g_log.clear();
    HDC hdc = ::GetDC(parent.m_hWnd);
    LRESULT brush = parent.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(hdc),
                                       reinterpret_cast<LPARAM>(button.m_hWnd));
    ::ReleaseDC(parent.m_hWnd, hdc);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ASSERT_EQ(g_log.size(), 1u);
    // The kind is the message's distance from WM_CTLCOLORMSGBOX: 0x0135 minus 0x0132 is 3.
    EXPECT_EQ(g_log[0], L"ctlcolor 3");  // CTLCOLOR_BTN
    parent.DestroyWindow();
}

TEST(MessageMap, UnmappedMessagesReachTheDefaultProcedure)
{
    CTestApp app;
    CTypedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"before", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    // Neither map has an entry for WM_SETTEXT, so the new text is stored only if the message goes
    // on to the default procedure.
    wnd.SetWindowText(L"after");
    CString text;
    wnd.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), L"after");
    wnd.DestroyWindow();
}

namespace {

// Counts the colour changes that reach it.
class CColorListener : public CWnd
{
public:
    afx_msg void OnSysColorChange()
    {
        ++m_nChanges;
        // The base handler passes the message on to the descendants of a top-level window. Without
        // this call only the top window would count a change.
        CWnd::OnSysColorChange();
    }
    int m_nChanges = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColorListener, CWnd)
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

}  // namespace

TEST(MessageMap, TopLevelWindowsPassColourChangesToEveryDescendant)
{
    CTestApp app;
    CColorListener top, child, grandchild;
    ASSERT_TRUE(top.CreateEx(0, nullptr, L"top", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    // WS_CHILD and the parent handle make this a descendant and not a top-level window, which
    // decides whether the message is passed on.
    ASSERT_TRUE(child.CreateEx(0, nullptr, L"child", WS_CHILD, 0, 0, 50, 50, top.m_hWnd, nullptr));
    ASSERT_TRUE(
        grandchild.CreateEx(0, nullptr, L"grandchild", WS_CHILD, 0, 0, 20, 20, child.m_hWnd, nullptr));
    top.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(top.m_nChanges, 1);
    EXPECT_EQ(child.m_nChanges, 1);
    EXPECT_EQ(grandchild.m_nChanges, 1);  // once: a child passes nothing on itself
    // A child told directly keeps it to itself.
    child.SendMessage(WM_SYSCOLORCHANGE);
    // One change came through the top window and one directly.
    EXPECT_EQ(child.m_nChanges, 2);
    EXPECT_EQ(grandchild.m_nChanges, 1);
    top.DestroyWindow();
}
