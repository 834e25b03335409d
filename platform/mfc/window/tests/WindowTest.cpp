// Windows and the handle map: creation, subclassing, temporary objects, destruction
// that never reaches a deleted object, per-thread maps, pre-translation and timers.
#include "WindowTestSupport.h"

#include "platform/mfc/base/CEvent.h"
#include "platform/mfc/window/CRectTracker.h"
#include "platform/mfc/window/CWnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Objects of this class are never really freed: their memory is filled with a pattern
// instead, so a call through a deleted object's virtual table crashes the test at once.
struct PoisonOnDelete
{
    static void* operator new(size_t n) { return ::operator new(n); }
    static void operator delete(void* p, size_t n)
    {
        std::memset(p, 0xDD, n);  // kept allocated on purpose (a few bytes per test)
    }
};

int g_liveCalls = 0;  // handler calls while the object was alive
int g_deadCalls = 0;  // handler calls after its destructor started
int g_ncDestroySeen = 0;

class CSelfDeletingWnd : public CWnd, public PoisonOnDelete
{
public:
    using PoisonOnDelete::operator new;
    using PoisonOnDelete::operator delete;
    ~CSelfDeletingWnd() override { m_dead = true; }
    afx_msg LRESULT OnUser(WPARAM, LPARAM)
    {
        (m_dead ? g_deadCalls : g_liveCalls)++;
        // Destroying itself from inside one of its own handlers.
        DestroyWindow();
        return 1;
    }
    afx_msg void OnDestroy()
    {
        (m_dead ? g_deadCalls : g_liveCalls)++;
        // A message sent to itself while being destroyed still reaches a live object.
        SendMessage(WM_USER + 2);
        CWnd::OnDestroy();
    }
    afx_msg LRESULT OnUser2(WPARAM, LPARAM)
    {
        (m_dead ? g_deadCalls : g_liveCalls)++;
        return 0;
    }
    afx_msg void OnNcDestroy()
    {
        ++g_ncDestroySeen;
        CWnd::OnNcDestroy();
    }
    void PostNcDestroy() override { delete this; }
    bool m_dead = false;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfDeletingWnd, CWnd)
ON_MESSAGE(WM_USER + 1, OnUser)
ON_MESSAGE(WM_USER + 2, OnUser2)
ON_WM_DESTROY()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

// A parent whose child talks to it while the parent's object is being deleted.
class CNoisyChild : public CWnd
{
public:
    afx_msg void OnDestroy()
    {
        ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(4321, BN_CLICKED), 0);
        CWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNoisyChild, CWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

class CListeningParent : public CWnd, public PoisonOnDelete
{
public:
    using PoisonOnDelete::operator new;
    using PoisonOnDelete::operator delete;
    ~CListeningParent() override { m_dead = true; }
    afx_msg void OnChildCommand() { (m_dead ? g_deadCalls : g_liveCalls)++; }
    bool m_dead = false;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListeningParent, CWnd)
ON_COMMAND(4321, OnChildCommand)
END_MESSAGE_MAP()

class CCountingWnd : public CWnd
{
public:
    afx_msg void OnTimer(UINT_PTR id)
    {
        m_timers.push_back(id);
        KillTimer(id);
    }
    afx_msg LRESULT OnAsk(WPARAM wParam, LPARAM)
    {
        return LRESULT(wParam) * 2 + (::GetCurrentThreadId() == m_thread);
    }
    std::vector<UINT_PTR> m_timers;
    DWORD m_thread = ::GetCurrentThreadId();
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingWnd, CWnd)
ON_WM_TIMER()
ON_MESSAGE(WM_APP + 7, OnAsk)
END_MESSAGE_MAP()

}  // namespace

TEST(WindowMap, PermanentAndTemporaryObjects)
{
    CTestApp app;
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"map", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);

    // A window made outside the layer gets a temporary object until idle time.
    HWND plain =
        ::CreateWindowExW(0, L"STATIC", L"plain", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    CWnd* temp = CWnd::FromHandle(plain);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, plain);
    EXPECT_EQ(CWnd::FromHandle(plain), temp);  // the same temporary while it lives
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);

    // Attach makes it permanent without changing its procedure; Detach gives it back.
    CWnd attached;
    EXPECT_TRUE(attached.Attach(plain));
    EXPECT_FALSE(CWnd().Attach(plain));  // one object per window
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), &attached);
    EXPECT_EQ(attached.Detach(), plain);
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    ::DestroyWindow(plain);
    AfxDeleteTempMaps();
    wnd.DestroyWindow();
    EXPECT_EQ(wnd.m_hWnd, nullptr);
}

TEST(WindowMap, SubclassedControlReachesTheObjectAndIsGivenBack)
{
    CTestApp app;
    HWND edit =
        ::CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    auto original = ::GetWindowLongPtrW(edit, GWLP_WNDPROC);
    CCountingWnd wnd;
    ASSERT_TRUE(wnd.SubclassWindow(edit));
    EXPECT_EQ(wnd.SendMessage(WM_APP + 7, 20), 41);
    // The control's own behaviour still works underneath.
    ::SetWindowTextW(edit, L"typed");
    CString text;
    wnd.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), L"typed");
    EXPECT_EQ(wnd.UnsubclassWindow(), edit);
    EXPECT_EQ(::GetWindowLongPtrW(edit, GWLP_WNDPROC), original);
    EXPECT_EQ(::SendMessageW(edit, WM_APP + 7, 20, 0), 0);
    ::DestroyWindow(edit);
}

TEST(WindowDestruction, SelfDeletionInsideAHandlerTouchesNothingAfterwards)
{
    CTestApp app;
    g_liveCalls = g_deadCalls = g_ncDestroySeen = 0;
    auto* pWnd = new CSelfDeletingWnd;
    ASSERT_TRUE(pWnd->CreateEx(0, nullptr, L"self", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    HWND h = pWnd->m_hWnd;
    EXPECT_EQ(::SendMessageW(h, WM_USER + 1, 0, 0), 1);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_EQ(g_ncDestroySeen, 1);
    EXPECT_EQ(g_liveCalls, 3);  // WM_USER + 1, WM_DESTROY, the WM_USER + 2 sent from it
    EXPECT_EQ(g_deadCalls, 0);
}

TEST(WindowDestruction, DeletingTheObjectOfALiveWindowUnhooksItFirst)
{
    CTestApp app;
    g_liveCalls = g_deadCalls = 0;
    auto* pParent = new CListeningParent;
    ASSERT_TRUE(
        pParent->CreateEx(0, nullptr, L"parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
    HWND hParent = pParent->m_hWnd;
    CNoisyChild child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), pParent, 1));
    ::SendMessageW(hParent, WM_COMMAND, MAKEWPARAM(4321, BN_CLICKED), 0);
    EXPECT_EQ(g_liveCalls, 1);
    // The child's destruction messages the parent after the parent's object is gone.
    delete pParent;
    EXPECT_FALSE(::IsWindow(hParent));
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(g_deadCalls, 0);
    EXPECT_EQ(CWnd::FromHandlePermanent(hParent), nullptr);
}

namespace {

struct ThreadWindow
{
    HWND hWnd = nullptr;
    std::atomic<int> handledOnOwnThread{0};
};

class CUiThread : public CWinThread
{
    DECLARE_DYNCREATE(CUiThread)
public:
    BOOL InitInstance() override
    {
        auto* pWnd = new CCountingWnd;
        if (!pWnd->CreateEx(0, nullptr, L"ui thread", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = pWnd;
        s_object = pWnd;
        s_window = pWnd->m_hWnd;
        s_ready.SetEvent();
        return TRUE;
    }
    int ExitInstance() override
    {
        delete s_object;  // its window is gone; the object is ours
        s_object = nullptr;
        return CWinThread::ExitInstance();
    }
    static HWND s_window;
    static CWnd* s_object;
    static CEvent s_ready;
};

HWND CUiThread::s_window = nullptr;
CWnd* CUiThread::s_object = nullptr;
CEvent CUiThread::s_ready;
IMPLEMENT_DYNCREATE(CUiThread, CWinThread)

}  // namespace

TEST(WindowMap, EachUserInterfaceThreadKeepsItsOwnWindows)
{
    CTestApp app;
    CWinThread* pThread =
        AfxBeginThread(RUNTIME_CLASS(CUiThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(pThread, nullptr);
    pThread->m_bAutoDelete = FALSE;
    pThread->ResumeThread();
    ASSERT_EQ(::WaitForSingleObject(CUiThread::s_ready.m_hObject, 10000), WAIT_OBJECT_0);
    HWND h = CUiThread::s_window;
    // Not in this thread's map: a temporary object here, the real one there.
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    CWnd* temp = CWnd::FromHandle(h);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(dynamic_cast<CCountingWnd*>(temp), nullptr);
    // The window's own thread answers, with its own object.
    EXPECT_EQ(::SendMessageW(h, WM_APP + 7, 10, 0), 21);
    // Closing its main window ends the thread's loop.
    ::PostMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(pThread->m_hThread, 10000), WAIT_OBJECT_0);
    EXPECT_FALSE(::IsWindow(h));
    delete pThread;
    AfxDeleteTempMaps();
}

namespace {

class CKeyChild : public CWnd
{
public:
    afx_msg void OnKeyDown(UINT nChar, UINT, UINT) { m_keys.push_back(nChar); }
    std::vector<UINT> m_keys;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKeyChild, CWnd)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class CFilteringParent : public CWnd
{
public:
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message != WM_KEYDOWN)
            return FALSE;
        m_seen.push_back(UINT(pMsg->wParam));
        return pMsg->wParam == VK_ESCAPE;
    }
    std::vector<UINT> m_seen;
};

class CFirstChild : public CKeyChild
{
public:
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN)
            m_order = m_order * 10 + 1;
        return FALSE;
    }
    int m_order = 0;
};

}  // namespace

TEST(PreTranslate, ChildThenParentAndAConsumedMessageIsNotDispatched)
{
    CTestApp app;
    CFilteringParent parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, L"parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
    CFirstChild child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 1));
    app.m_pMainWnd = &parent;
    ::PostMessageW(child.m_hWnd, WM_KEYDOWN, 'A', 0);
    ::PostMessageW(child.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    PumpPending();
    EXPECT_EQ(child.m_order, 11);  // asked first, for both keys
    ASSERT_EQ(parent.m_seen.size(), 2u);
    ASSERT_EQ(child.m_keys.size(), 1u);  // the parent kept Escape from being dispatched
    EXPECT_EQ(child.m_keys[0], UINT('A'));
    app.m_pMainWnd = nullptr;
    parent.DestroyWindow();
}

namespace {

class CWheelWatcher : public CWnd
{
public:
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message != WM_MOUSEWHEEL)
            return FALSE;
        m_seen.push_back(pMsg->hwnd);
        return m_consume;
    }
    std::vector<HWND> m_seen;
    bool m_consume = true;
};

}  // namespace

TEST(PreTranslate, TheWindowUnderTheWheelsPointSeesItBeforeTheFocusWindow)
{
    CTestApp app;
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr));
    CWheelWatcher focus, under;
    ASSERT_TRUE(focus.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 1));
    ASSERT_TRUE(under.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(200, 0, 300, 100), &parent, 2));
    app.m_pMainWnd = &parent;
    // Sent to the focus window with a point over the other window: the other one takes it.
    ::PostMessageW(focus.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(250, 50));
    PumpPending();
    ASSERT_EQ(under.m_seen.size(), 1u);
    EXPECT_EQ(under.m_seen[0], under.m_hWnd);
    EXPECT_TRUE(focus.m_seen.empty());
    // Not taken there, it goes on to the focus window's own tree.
    under.m_consume = false;
    ::PostMessageW(focus.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(250, 50));
    PumpPending();
    EXPECT_EQ(under.m_seen.size(), 2u);
    EXPECT_EQ(focus.m_seen.size(), 1u);
    app.m_pMainWnd = nullptr;
    parent.DestroyWindow();
}

TEST(Timers, TimerMessagesCarryTheirId)
{
    CTestApp app;
    CCountingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"timer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    EXPECT_EQ(wnd.SetTimer(17, 10), UINT_PTR(17));
    EXPECT_TRUE(PumpUntil([&] { return !wnd.m_timers.empty(); }));
    ASSERT_EQ(wnd.m_timers.size(), 1u);
    EXPECT_EQ(wnd.m_timers[0], UINT_PTR(17));
    wnd.DestroyWindow();
}

TEST(Geometry, ClientAndScreenCoordinates)
{
    CTestApp app;
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"geo", WS_POPUP, 100, 50, 300, 200, nullptr, nullptr));
    CRect client;
    wnd.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 300, 200));
    CPoint pt(10, 20);
    wnd.ClientToScreen(&pt);
    EXPECT_EQ(pt, CPoint(110, 70));
    wnd.ScreenToClient(&pt);
    EXPECT_EQ(pt, CPoint(10, 20));
    CRect window;
    wnd.GetWindowRect(&window);
    EXPECT_EQ(window, CRect(100, 50, 400, 250));
    EXPECT_TRUE(wnd.ModifyStyle(0, WS_BORDER));
    EXPECT_TRUE(wnd.GetStyle() & WS_BORDER);
    EXPECT_FALSE(wnd.ModifyStyle(0, WS_BORDER));  // nothing changed
    wnd.DestroyWindow();
}

namespace {

// Records each change the tracker reports, and the bands it draws; without a minimum size
// unless one is given.
class RecordingTracker : public CRectTracker
{
public:
    explicit RecordingTracker(CSize minimum = CSize(0, 0)) { m_sizeMin = minimum; }
    void OnChangedRect(const CRect& rectOld) override { changes.push_back({rectOld, m_rect}); }
    void DrawTrackerRect(LPCRECT rect, CWnd* clipTo, CDC* dc, CWnd* wnd) override
    {
        bands.push_back(CRect(rect));
        CRectTracker::DrawTrackerRect(rect, clipTo, dc, wnd);
    }
    std::vector<std::pair<CRect, CRect>> changes;
    std::vector<CRect> bands;
};

}  // namespace

TEST(RectTracker, TheCornerFollowsTheMouseUntilReleaseAndEscapeCancels)
{
    CTestApp app;
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"tracker", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300,
                             nullptr, nullptr));
    // The moves wait in the queue; tracking takes them as the mouse would send them.
    RecordingTracker moved;
    wnd.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 20));
    wnd.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 20));  // no change: not reported
    wnd.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 40));
    wnd.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 40));
    EXPECT_TRUE(moved.TrackRubberBand(&wnd, CPoint(10, 10), TRUE));
    ASSERT_EQ(moved.changes.size(), 2u);
    EXPECT_EQ(moved.changes[0].first, CRect(10, 10, 10, 10));
    EXPECT_EQ(moved.changes[0].second, CRect(10, 10, 30, 20));
    EXPECT_EQ(moved.changes[1].second, CRect(10, 10, 5, 40));  // the corner may pass the start
    EXPECT_EQ(::GetCapture(), nullptr);

    // Released where it started: no move.
    RecordingTracker still;
    wnd.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(still.TrackRubberBand(&wnd, CPoint(10, 10), TRUE));
    EXPECT_TRUE(still.changes.empty());

    // Without inverting the corner stops at the start point; Escape ends with no move.
    RecordingTracker cancelled;
    wnd.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, 50));
    wnd.PostMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(cancelled.TrackRubberBand(&wnd, CPoint(10, 10), FALSE));
    ASSERT_EQ(cancelled.changes.size(), 1u);
    EXPECT_EQ(cancelled.changes[0].second, CRect(10, 10, 10, 50));
    EXPECT_EQ(::GetCapture(), nullptr);
    wnd.DestroyWindow();
}

TEST(RectTracker, ASmallDragIsHeldToTheMinimumSizeAndTheBandIsDrawnAndErased)
{
    CTestApp app;
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"tracker", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300,
                             nullptr, nullptr));
    // The default minimum is twice the profile's in-place border width.
    const int border = static_cast<int>(::GetProfileIntW(L"windows", L"oleinplaceborderwidth", 4));
    EXPECT_EQ(CRectTracker().m_sizeMin, CSize(2 * border, 2 * border));

    RecordingTracker small(CSize(8, 8));
    wnd.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(53, 100));  // 3 right, none down
    wnd.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(47, 80));   // 3 left, 20 up
    wnd.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(47, 80));
    EXPECT_TRUE(small.TrackRubberBand(&wnd, CPoint(50, 100), TRUE));
    ASSERT_EQ(small.changes.size(), 2u);
    EXPECT_EQ(small.changes[0].second, CRect(50, 100, 58, 108));  // no movement counts as positive
    EXPECT_EQ(small.changes[1].second, CRect(50, 100, 42, 80));
    // Each band drawn is erased by drawing it again: the last pair ends with the window clean.
    EXPECT_EQ(small.bands, (std::vector<CRect>{CRect(50, 100, 58, 108), CRect(50, 100, 58, 108),
                                               CRect(50, 100, 42, 80), CRect(50, 100, 42, 80)}));

    // A right press cancels, and the rectangle goes back to the start.
    RecordingTracker right;
    wnd.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(90, 90));
    wnd.PostMessage(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(90, 90));
    wnd.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(95, 95));
    EXPECT_FALSE(right.TrackRubberBand(&wnd, CPoint(10, 10), TRUE));
    EXPECT_EQ(right.m_rect, CRect(10, 10, 10, 10));
    EXPECT_EQ(right.bands.size() % 2, 0u);
    EXPECT_EQ(::GetCapture(), nullptr);
    MSG left;
    // The release left over (a paint waiting would come back for ever: only the mouse's).
    while (::PeekMessageW(&left, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }

    // The capture taken away cancels too (the message after the move finds it gone).
    wnd.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(90, 90));
    wnd.PostMessage(WM_NULL, 0, 0);
    struct Releaser : RecordingTracker
    {
        void OnChangedRect(const CRect& rectOld) override
        {
            RecordingTracker::OnChangedRect(rectOld);
            ::ReleaseCapture();
        }
    } releasing;
    EXPECT_FALSE(releasing.TrackRubberBand(&wnd, CPoint(10, 10), TRUE));
    EXPECT_EQ(releasing.m_rect, CRect(10, 10, 10, 10));
    // The release left over (a paint waiting would come back for ever: only the mouse's).
    while (::PeekMessageW(&left, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    wnd.DestroyWindow();
}
