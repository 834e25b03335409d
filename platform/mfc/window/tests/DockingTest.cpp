// The frame's docking: its dock bars and their rows, floating frames and the placeholders bars
// leave behind, delayed show, and the dock context's drag, resize and toggle.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/mfc/window/CDockBar.h"
#include "platform/mfc/window/CDockContext.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMiniDockFrameWnd.h"
#include "platform/mfc/window/CPreviewView.h"
#include "WindowTestSupport.h"

namespace {

// The IDs lie below 0x10000, which lets a dock bar keep one in its array in place of a pointer
// when the bar floats away.
const UINT ID_BAR_A = 33001;
const UINT ID_BAR_B = 33002;
const UINT ID_BAR_C = 33003;

// A bar 100 long and 30 thick when docked; floating, it keeps the size it was given.
class CBoxBar : public CControlBar
{
public:
    // Docked sizes are fixed by the direction. Otherwise a positive length replaces the floating
    // height if LM_LENGTHY is set and the width if not: 150 without that flag turns 120 by 40 into
    // 150 by 40. Zero or a negative length just reads the current size.
    CSize CalcDynamicLayout(int nLength, DWORD nMode) override
    {
        if (nMode & LM_HORZDOCK)
            return CSize(100, 30);
        if (nMode & LM_VERTDOCK)
            return CSize(30, 100);
        if (nLength > 0)
            (nMode & LM_LENGTHY ? m_floatHeight : m_floatWidth) = nLength;
        return CSize(m_floatWidth, m_floatHeight);
    }
    BOOL Make(CFrameWnd* pFrame, UINT nID)
    {
        // Hidden until docked: an undocked bar would take a strip of the frame of its own.
        if (!Create(nullptr, L"box", WS_CHILD, CRect(0, 0, 0, 0), pFrame, nID))
            return FALSE;
        // The dynamic size flag makes the bar resizable while it floats, which the resize test
        // needs. EnableDocking also creates the dock context that test works with.
        SetBarStyle(CBRS_TOP | CBRS_SIZE_DYNAMIC);
        EnableDocking(CBRS_ALIGN_ANY);
        return TRUE;
    }
    int m_floatWidth = 120, m_floatHeight = 40;
};

// A frame with three bars and a plain pane that takes the space the bars leave over. The bars are
// members and so live as long as the frame object.
class CDockFrame : public CFrameWnd
{
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        // Returning -1 from WM_CREATE makes window creation fail, so a frame with a missing bar
        // never reaches a test.
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        if (!m_a.Make(this, ID_BAR_A) || !m_b.Make(this, ID_BAR_B) || !m_c.Make(this, ID_BAR_C))
            return -1;
        // The ID marks this child as the one that fills the rest of the client area, so its
        // position shows how much room the docked bars take.
        m_pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST);
        EnableDocking(CBRS_ALIGN_ANY);
        return 0;
    }
    // The cast is unchecked, so the ID must be that of one of the dock bars and not of an ordinary
    // bar.
    CDockBar* Dock(UINT nID) { return static_cast<CDockBar*>(GetControlBar(nID)); }
    // Bars are created hidden, so docking alone leaves them unseen. The final FALSE shows the bar
    // at once and not at the next idle layout.
    void DockShown(CBoxBar& bar, UINT nID)
    {
        DockControlBar(&bar, nID);
        ShowControlBar(&bar, TRUE, FALSE);
    }
    // In the frame's client coordinates, so top is the height of the rows docked above and left is
    // the width of those docked at the left.
    CRect PaneRect()
    {
        CRect r;
        m_pane.GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    }
    CBoxBar m_a, m_b, m_c;
    CWnd m_pane;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDockFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

// The array as text: "0" for a null, "A".."C" for the bars, "#id" for a placeholder.
std::string Layout(CDockFrame* frame, CDockBar* dock)
{
    std::string out;
    // The nulls separate rows, so "0 A 0 B 0" is two rows of one bar each and "0 A B 0" is one row
    // of two.
    for (INT_PTR i = 0; i < dock->m_arrBars.GetSize(); i++) {
        void* p = dock->m_arrBars[i];
        if (!out.empty())
            out += ' ';
        if (!p)
            out += '0';
        else if (CDockBar::IsPlaceholder(p))
            out += "#" + std::to_string(reinterpret_cast<std::uintptr_t>(p));
        else if (p == &frame->m_a)
            out += 'A';
        else if (p == &frame->m_b)
            out += 'B';
        else if (p == &frame->m_c)
            out += 'C';
        else
            out += '?';
    }
    return out;
}

CDockFrame* MakeFrame()
{
    // The frame comes from the heap and deletes itself once its window is destroyed, so the tests
    // call DestroyWindow and never delete.
    auto* frame = new CDockFrame;
    if (!frame->Create(nullptr, L"Docking", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 640, 480)))
        return nullptr;
    // Handles what creation left in the queue, so each test starts from a settled layout.
    PumpPending();
    return frame;
}

}  // namespace

TEST(Docking, PlaceholdersAreWholeValuesBelow0x10000)
{
    EXPECT_FALSE(CDockBar::IsPlaceholder(nullptr));
    // A placeholder is a nonzero value that fits in 16 bits: 0xE801 counts, 0x10000 is the first
    // that does not.
    EXPECT_TRUE(CDockBar::IsPlaceholder(reinterpret_cast<void*>(std::uintptr_t(0xE801))));
    EXPECT_FALSE(CDockBar::IsPlaceholder(reinterpret_cast<void*>(std::uintptr_t(0x10000))));
    // A 64-bit pointer whose low 32 bits look like an id is still a pointer.
    EXPECT_FALSE(CDockBar::IsPlaceholder(reinterpret_cast<void*>(std::uintptr_t(0x100000005ull))));
}

TEST(Docking, EnableDockingMakesTheSidesOnceAndRowsFollowTheArray)
{
    CTestApp app;
    CDockFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    const UINT ids[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                        AFX_IDW_DOCKBAR_RIGHT};
    CDockBar* docks[4];
    for (int i = 0; i < 4; i++) {
        docks[i] = frame->Dock(ids[i]);
        ASSERT_NE(docks[i], nullptr);
        EXPECT_TRUE(docks[i]->IsDockBar());
        // An empty dock bar still holds one null, the break that opens its first row.
        EXPECT_EQ(Layout(frame, docks[i]), "0");
    }
    EXPECT_EQ(frame->m_pFloatingFrameClass, RUNTIME_CLASS(CMiniDockFrameWnd));
    // A second call must reuse the existing dock bars. New ones would leave the bars docked in the
    // old ones behind.
    frame->EnableDocking(CBRS_ALIGN_ANY);
    EXPECT_EQ(frame->Dock(AFX_IDW_DOCKBAR_TOP), docks[0]);

    CDockBar* top = docks[0];
    frame->DockControlBar(&frame->m_a);  // the first side it may dock to
    frame->DockShown(frame->m_b, AFX_IDW_DOCKBAR_TOP);
    frame->ShowControlBar(&frame->m_a, TRUE, FALSE);
    EXPECT_EQ(Layout(frame, top), "0 A 0 B 0");
    EXPECT_EQ(frame->m_a.m_pDockBar, top);
    // Docking changes the window parent from the frame to the dock bar, yet the frame still finds
    // the bar by its ID.
    EXPECT_EQ(::GetParent(frame->m_a.m_hWnd), top->m_hWnd);
    EXPECT_EQ(frame->m_a.GetBarStyle() & CBRS_ALIGN_ANY, DWORD(CBRS_ALIGN_TOP));
    EXPECT_EQ(top->GetDockedCount(), 2);
    // Docked bars are still the frame's bars.
    EXPECT_EQ(frame->GetControlBar(ID_BAR_A), &frame->m_a);

    frame->RecalcLayout();
    CRect a, b;
    frame->m_a.GetWindowRect(&a);
    frame->m_b.GetWindowRect(&b);
    EXPECT_EQ(a.Height(), 30);
    EXPECT_EQ(b.top, a.bottom);
    // Two rows, each 30 high, push the pane down by 60.
    EXPECT_EQ(frame->PaneRect().top, 60);

    // Docked again at the rectangle it has: nothing changes.
    frame->DockControlBar(&frame->m_b, top, &b);
    EXPECT_EQ(Layout(frame, top), "0 A 0 B 0");
    // Dropped beside A in the first row.
    CRect beside(a.right + 10, a.top, a.right + 110, a.bottom);
    // The rectangle starts 10 to the right of A at A's height, so B joins that row. The break that
    // closed B's old row goes, and "0 A 0 B 0" becomes "0 A B 0".
    frame->DockControlBar(&frame->m_b, top, &beside);
    EXPECT_EQ(Layout(frame, top), "0 A B 0");

    // Removing the last bar of a row removes its break as well.
    frame->DockControlBar(&frame->m_c, AFX_IDW_DOCKBAR_TOP);
    // C is still hidden, but its place in the array does not depend on being visible.
    EXPECT_EQ(Layout(frame, top), "0 A B 0 C 0");
    frame->DockControlBar(&frame->m_c, AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(Layout(frame, top), "0 A B 0");
    EXPECT_EQ(Layout(frame, docks[2]), "0 C 0");
    frame->ShowControlBar(&frame->m_c, TRUE, FALSE);
    // At the left side the bar uses its vertical size, 30 wide and 100 high. The pane moves right
    // only once C is shown.
    EXPECT_EQ(frame->PaneRect().left, 30);

    // The pump after the destruction clears remaining messages while the application object still
    // exists.
    frame->DestroyWindow();
    PumpPending();
}

TEST(Docking, FloatingLeavesAPlaceholderThatDockingBackRemoves)
{
    CTestApp app;
    CDockFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    CDockBar* top = frame->Dock(AFX_IDW_DOCKBAR_TOP);
    frame->DockShown(frame->m_a, AFX_IDW_DOCKBAR_TOP);
    frame->DockShown(frame->m_b, AFX_IDW_DOCKBAR_TOP);
    frame->FloatControlBar(&frame->m_a, CPoint(300, 300));
    EXPECT_TRUE(frame->m_a.IsFloating());
    // The bar's pointer is replaced by its ID, 33001, and the row break stays.
    EXPECT_EQ(Layout(frame, top), "0 #33001 0 B 0");
    CFrameWnd* mini = frame->m_a.GetParentFrame();
    ASSERT_NE(mini, nullptr);
    ASSERT_TRUE(mini->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)));
    // A floating bar sits in a dock bar as well, the one inside its own small frame, so m_pDockBar
    // is not null while it floats.
    EXPECT_EQ(frame->m_a.m_pDockBar->GetDlgCtrlID(), AFX_IDW_DOCKBAR_FLOAT);
    // The small frame is owned by the main frame and is not its child, so it can lie outside it
    // and still stays above it.
    EXPECT_EQ(::GetWindow(mini->m_hWnd, GW_OWNER), frame->m_hWnd);
    EXPECT_TRUE(mini->IsWindowVisible());
    CRect miniRect;
    mini->GetWindowRect(&miniRect);
    EXPECT_EQ(miniRect.TopLeft(), CPoint(300, 300));
    CRect client;
    mini->GetClientRect(&client);
    // The client area matches the bar's floating size exactly, so the frame added its own borders
    // around it.
    EXPECT_EQ(client.Size(), CSize(120, 40));

    // The bar comes back to its place; the placeholder goes.
    frame->DockControlBar(&frame->m_a, top);
    // Docked without a rectangle, A gets a row of its own after B. The old placeholder and its
    // break are removed, so "0 #33001 0 B 0" becomes "0 B 0 A 0".
    EXPECT_EQ(Layout(frame, top), "0 B 0 A 0");
    EXPECT_FALSE(frame->m_a.IsFloating());

    frame->DestroyWindow();
    PumpPending();
}

TEST(Docking, FloatingFramesHideWithTheirLastVisibleBarAndGoWithTheirLastBar)
{
    CTestApp app;
    CDockFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    frame->DockShown(frame->m_a, AFX_IDW_DOCKBAR_TOP);
    frame->FloatControlBar(&frame->m_a, CPoint(200, 200));
    // The raw handle is kept because the frame object goes away with its window, while a handle
    // can still be asked about afterwards.
    const HWND hMini = frame->m_a.GetParentFrame()->m_hWnd;
    frame->ShowControlBar(&frame->m_a, FALSE, FALSE);
    // Hiding the bar hides the small frame but keeps it, so showing the bar again brings back the
    // same window.
    EXPECT_TRUE(::IsWindow(hMini));
    EXPECT_FALSE(::IsWindowVisible(hMini));
    frame->ShowControlBar(&frame->m_a, TRUE, FALSE);
    EXPECT_TRUE(::IsWindowVisible(hMini));
    frame->DockControlBar(&frame->m_a, AFX_IDW_DOCKBAR_BOTTOM);
    // Docking took the last bar out of the small frame, which then destroyed itself.
    EXPECT_FALSE(::IsWindow(hMini));
    EXPECT_EQ(::GetParent(frame->m_a.m_hWnd), frame->Dock(AFX_IDW_DOCKBAR_BOTTOM)->m_hWnd);
    frame->DestroyWindow();
    PumpPending();
}

TEST(Docking, DelayedShowWaitsForTheIdleLayout)
{
    CTestApp app;
    CDockFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    frame->DockShown(frame->m_a, AFX_IDW_DOCKBAR_TOP);
    frame->ShowControlBar(&frame->m_a, FALSE, FALSE);
    EXPECT_FALSE(frame->m_a.IsVisible());
    EXPECT_EQ(frame->PaneRect().top, 0);

    // Cleared so that the bits found below come from the delayed show and not from earlier
    // layouts.
    frame->m_nIdleFlags = 0;
    frame->ShowControlBar(&frame->m_a, TRUE, TRUE);
    // IsVisible already gives the requested state, while IsWindowVisible gives what is on screen.
    // Between request and layout the two differ.
    EXPECT_TRUE(frame->m_a.IsVisible());
    EXPECT_FALSE(frame->m_a.IsWindowVisible());
    EXPECT_EQ(frame->m_nIdleFlags & 0x0C, 0x0C);
    // A layout query looks without showing.
    CRect query;
    frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &query, nullptr, TRUE);
    EXPECT_FALSE(frame->m_a.IsWindowVisible());
    // The query counts the bar that is still waiting, since 30 is the room it will take, although
    // nothing has been moved or shown.
    EXPECT_EQ(query.top, 30);
    // Stands in for the application's idle time: the frame carries out the waiting layout and
    // clears its flags.
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(frame->m_a.IsWindowVisible());
    EXPECT_EQ(frame->PaneRect().top, 30);
    EXPECT_EQ(frame->m_nIdleFlags, 0);

    // Delayed hide: visible until the layout.
    frame->ShowControlBar(&frame->m_a, FALSE, TRUE);
    EXPECT_FALSE(frame->m_a.IsVisible());
    EXPECT_TRUE(frame->m_a.IsWindowVisible());
    frame->RecalcLayout();
    EXPECT_FALSE(frame->m_a.IsWindowVisible());
    frame->DestroyWindow();
    PumpPending();
}

TEST(Docking, DockContextTogglesDragsAndResizes)
{
    CTestApp app;
    CDockFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    CDockBar* top = frame->Dock(AFX_IDW_DOCKBAR_TOP);
    frame->DockShown(frame->m_a, AFX_IDW_DOCKBAR_TOP);
    CDockContext* context = frame->m_a.m_pDockContext;
    ASSERT_NE(context, nullptr);

    // The first toggle floats the bar and the second returns it to the dock bar it came from.
    context->ToggleDocking();
    EXPECT_TRUE(frame->m_a.IsFloating());
    context->ToggleDocking();
    EXPECT_EQ(frame->m_a.m_pDockBar, top);

    // A drag from the top row down to the frame's bottom edge docks there.
    CRect a, clientScreen;
    frame->m_a.GetWindowRect(&a);
    frame->GetClientRect(&clientScreen);
    frame->ClientToScreen(&clientScreen);
    const CPoint grab(a.left + 5, a.top + 5);
    // Straight down from the grab point to 10 above the lower edge of the client area, close
    // enough to dock at the bottom.
    const CPoint drop(grab.x, clientScreen.bottom - 10);
    POINT local = drop;
    ::ScreenToClient(frame->m_a.m_hWnd, &local);
    // The messages are queued before the drag begins because StartDrag runs its own loop until the
    // button is released. Without them it would wait for a real mouse. Their positions are
    // relative to the bar, hence the conversion above.
    frame->m_a.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(local.x, local.y));
    frame->m_a.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(local.x, local.y));
    context->StartDrag(grab);
    EXPECT_EQ(frame->m_a.m_pDockBar, frame->Dock(AFX_IDW_DOCKBAR_BOTTOM));
    // The drag captures the mouse and must release it on every way out, or later input would keep
    // going to the bar.
    EXPECT_EQ(::GetCapture(), nullptr);

    // Esc cancels a drag: nothing moves.
    frame->m_a.GetWindowRect(&a);
    // The move would carry the bar far upwards, so its unchanged place shows that Esc discarded
    // the movement.
    frame->m_a.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, -300));
    frame->m_a.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    context->StartDrag(CPoint(a.left + 5, a.top + 5));
    EXPECT_EQ(frame->m_a.m_pDockBar, frame->Dock(AFX_IDW_DOCKBAR_BOTTOM));

    // A floating bar is sized by its frame's right edge.
    frame->FloatControlBar(&frame->m_a, CPoint(100, 100));
    frame->m_a.GetWindowRect(&a);
    // A point 30 to the right of the bar's right edge, so the resize must add exactly 30 to its
    // width.
    POINT edge = {a.right + 30, a.top + 5};
    ::ScreenToClient(frame->m_a.m_hWnd, &edge);
    frame->m_a.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(edge.x, edge.y));
    frame->m_a.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(edge.x, edge.y));
    // Like the drag, this runs a loop that ends with the queued button release. The new width
    // reaches the bar through CalcDynamicLayout, which stores it in m_floatWidth, so 120 would
    // become 150.
    context->StartResize(HTRIGHT, CPoint(a.right, a.top + 5));
    EXPECT_EQ(frame->m_a.m_floatWidth, a.Width() + 30);
    CRect client;
    frame->m_a.GetParentFrame()->GetClientRect(&client);
    EXPECT_EQ(client.Width(), a.Width() + 30);

    frame->DestroyWindow();
    PumpPending();
}

TEST(Docking, HelpModeAndPrintPreviewStateOfFrames)
{
    CTestApp app;
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"State", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    EXPECT_FALSE(frame->m_bHelpMode);
    EXPECT_FALSE(frame->m_bInRecalcLayout);
    // The view is created through its runtime class, as a frame would do it, and has no window
    // yet. It can therefore be deleted directly.
    CObject* preview = RUNTIME_CLASS(CPreviewView)->CreateObject();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->IsKindOf(RUNTIME_CLASS(CView)));
    delete preview;
    frame->DestroyWindow();
    PumpPending();
}
