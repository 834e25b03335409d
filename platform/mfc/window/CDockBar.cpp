/*
 * Keeps docked bars in rows inside one flat array and turns that array into window positions.
 * DockControlBar adds a bar's new entry first, then takes the old one out of the dock bar it came
 * from, and asks the frame for a later layout. That layout arrives as WM_SIZEPARENT: OnSizeParent
 * stores the offered rectangle and whether this is only a query, and CalcFixedLayout reads both
 * while it measures and places the rows. Entry 0 stays null throughout, so the methods that search
 * for an entry treat positions of 0 or less as not found.
 */
#include "platform/mfc/window/CDockBar.h"

#include <algorithm>
#include <vector>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CPaintDC.h"

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating), m_bLayoutQuery(FALSE), m_rectLayout(0, 0, 0, 0)
{
    // The leading null that opens the first row; RemoveEntryAt refuses to remove it.
    m_arrBars.Add(nullptr);
}

CDockBar::~CDockBar()
{
    // Bars still docked here must not point at a dock bar that is gone.
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
        if (CControlBar* pBar = GetDockedControlBar(int(i)))
            if (pBar->m_pDockBar == this)
                pBar->m_pDockBar = nullptr;
}

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!pParentWnd)
        return FALSE;
    // The CBRS bits are kept in the member and stripped from the style given to the window, where
    // the same bits would mean something else.
    m_dwStyle = dwStyle & CBRS_ALL;
    LPCWSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CWnd::Create(cls, nullptr, (dwStyle & ~CBRS_ALL) | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID);
}

int CDockBar::GetDockedCount() const
{
    int n = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
        if (GetDockedControlBar(int(i)))
            n++;
    return n;
}

int CDockBar::GetDockedVisibleCount() const
{
    int n = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
        if (CControlBar* pBar = GetDockedControlBar(int(i)))
            if (pBar->IsVisible())
                n++;
    return n;
}

// The one place that tells bars from nulls and placeholders. Loops over the array use it before
// they touch an entry as a bar, since a placeholder is a number and must not be dereferenced.
CControlBar* CDockBar::GetDockedControlBar(int nPos) const
{
    if (nPos < 0 || nPos >= m_arrBars.GetSize())
        return nullptr;
    void* p = m_arrBars[nPos];
    if (!p || IsPlaceholder(p))
        return nullptr;
    return static_cast<CControlBar*>(p);
}

int CDockBar::FindBar(const void* pBar, int nPosExclude) const
{
    // Null would otherwise match the first row break.
    if (!pBar)
        return -1;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
        if (int(i) != nPosExclude && m_arrBars[i] == pBar)
            return int(i);
    return -1;
}

// Walks the rows, adding up their thickness until ptMid falls inside one. For a horizontal dock
// bar holding [null, A, null, B, null] with rows 30 high, y = 40 is past the first row (30) but
// inside the second (60). If B starts left of rect, the new bar goes in at 4, giving [null, A,
// null, B, new, null].
int CDockBar::Insert(CControlBar* pBar, CRect rect, CPoint ptMid)
{
    const BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || !(m_dwStyle & CBRS_ORIENT_VERT);
    const LONG ptAcross = bHorz ? ptMid.y : ptMid.x;
    const LONG rectAlong = bHorz ? rect.left : rect.top;
    // Rows are stacked by their thickness; the point picks the row it falls in.
    LONG rowEnd = 0, rowThick = 0;
    int rowStart = 1;
    const int n = int(m_arrBars.GetSize());
    for (int pos = 1; pos < n; pos++) {
        if (m_arrBars[pos] != nullptr) {
            if (CControlBar* pDocked = GetDockedControlBar(pos)) {
                // The bar being moved may still have its old entry here; it must not count towards
                // the thickness of the row it is leaving. A row with no other visible bar has
                // thickness 0 and cannot be picked.
                if (pDocked != pBar && pDocked->IsVisible()) {
                    CRect r;
                    pDocked->GetWindowRect(&r);
                    rowThick = std::max<LONG>(rowThick, bHorz ? r.Height() : r.Width());
                }
            }
            continue;
        }
        // The row [rowStart, pos) ends here.
        if (rowThick > 0 && ptAcross < rowEnd + rowThick) {
            int insertAt = rowStart;
            for (int i = rowStart; i < pos; i++) {
                CControlBar* pDocked = GetDockedControlBar(i);
                if (!pDocked || pDocked == pBar || !pDocked->IsVisible())
                    continue;
                CRect r;
                pDocked->GetWindowRect(&r);
                ScreenToClient(&r);
                // The last bar that starts at or before rect decides, so the new one lands right
                // after it; with none, it goes first in the row.
                if ((bHorz ? r.left : r.top) <= rectAlong)
                    insertAt = i + 1;
            }
            m_arrBars.InsertAt(insertAt, pBar);
            return insertAt;
        }
        rowEnd += rowThick;
        rowThick = 0;
        rowStart = pos + 1;
    }
    // Below every row: a new last row.
    if (m_arrBars.GetSize() == 0 || m_arrBars[m_arrBars.GetSize() - 1] != nullptr)
        m_arrBars.Add(nullptr);
    m_arrBars.Add(pBar);
    m_arrBars.Add(nullptr);
    // The bar sits just before the null that closes its row.
    return int(m_arrBars.GetSize()) - 2;
}

void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect)
{
    if (!pBar || !m_hWnd || !pBar->m_hWnd)
        return;
    CRect rectBar;
    pBar->GetWindowRect(&rectBar);
    // Already here with nothing to change. This also means that a bar moved within this dock bar
    // has a rectangle below, so nPos is then a real position.
    if (pBar->m_pDockBar == this && (!lpRect || rectBar == CRect(*lpRect)))
        return;
    int nPos = -1;
    if (lpRect) {
        CRect rect(*lpRect);
        ScreenToClient(&rect);
        nPos = Insert(pBar, rect, rect.CenterPoint());
        pBar->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    } else {
        m_arrBars.Add(pBar);
        m_arrBars.Add(nullptr);
        pBar->SetWindowPos(nullptr, -::GetSystemMetrics(SM_CXBORDER) * 2,
                           -::GetSystemMetrics(SM_CYBORDER) * 2, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    }
    // The bar must have its new parent before the old dock bar lets go of it, because a floating
    // frame left without bars is destroyed together with its children.
    if (::GetParent(pBar->m_hWnd) != m_hWnd)
        pBar->SetParent(this);

    CDockBar* pOld = pBar->m_pDockBar;
    // Set before the old entry is removed: RemoveControlBar clears the pointer only where it still
    // names the dock bar being left.
    pBar->m_pDockBar = this;
    // The bar now has two entries here; nPos protects the new one so that the old one is removed.
    if (pOld == this)
        RemoveControlBar(pBar, nPos, 0);
    else if (pOld)
        pOld->RemoveControlBar(pBar, -1, (m_bFloating && !pOld->m_bFloating) ? 1 : 0);

    // The side comes from this dock bar, replacing that of the previous one, and the floating bit
    // is set afresh.
    DWORD dwStyle = pBar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_FLOATING);
    dwStyle |= (m_dwStyle & CBRS_ALIGN_ANY) | CBRS_BORDER_ANY;
    if (m_bFloating)
        dwStyle |= CBRS_FLOATING;
    pBar->SetBarStyle(dwStyle);

    // The bar is back in person, so a placeholder with its id has no further use here.
    RemovePlaceHolder(pBar);
    if (CFrameWnd* pFrame = GetDockingFrame())
        pFrame->DelayRecalcLayout();
}

void CDockBar::RemoveEntryAt(int nPos)
{
    if (nPos <= 0 || nPos >= m_arrBars.GetSize())
        return;
    m_arrBars.RemoveAt(nPos);
    // Two nulls side by side mean the row became empty, and one of them goes. Removing A from
    // [null, A, null, B, null] leaves [null, null, B, null], which becomes [null, B, null].
    if (nPos < m_arrBars.GetSize() && m_arrBars[nPos - 1] == nullptr && m_arrBars[nPos] == nullptr)
        m_arrBars.RemoveAt(nPos);
}

BOOL CDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, int nAddPlaceHolder)
{
    const int nPos = FindBar(pBar, nPosExclude);
    if (nPos <= 0)
        return FALSE;
    const UINT nID = pBar->m_hWnd ? UINT(pBar->GetDlgCtrlID()) : 0;
    // The id has to fit below 0x10000 to be told from a pointer; otherwise the entry is removed
    // without a placeholder.
    if (nAddPlaceHolder == 1 && nID != 0 && nID < 0x10000) {
        void* placeholder = PlaceholderOf(nID);
        m_arrBars[nPos] = placeholder;
        // One placeholder per id is enough.
        if (FindBar(placeholder, nPos) > 0)
            RemoveEntryAt(nPos);
    } else {
        RemoveEntryAt(nPos);
        if (nAddPlaceHolder != -1)
            RemovePlaceHolder(pBar);
    }
    // With an excluded position the bar is only moving within this dock bar and still belongs to
    // it.
    if (pBar->m_pDockBar == this && nPosExclude < 0)
        pBar->m_pDockBar = nullptr;
    if (m_bFloating && GetDockedVisibleCount() == 0) {
        // A floating frame without visible bars is not shown; without any bar it goes.
        CWnd* pFrame = GetParent();
        if (pFrame && pFrame->m_hWnd) {
            if (GetDockedCount() == 0)
                pFrame->DestroyWindow();
            else
                pFrame->ShowWindow(SW_HIDE);
        }
        // Nothing of this object may be used from here on, as destroying the frame can have
        // destroyed it too.
        return TRUE;
    }
    if (CFrameWnd* pFrame = GetDockingFrame())
        pFrame->DelayRecalcLayout();
    return TRUE;
}

void CDockBar::RemovePlaceHolder(CControlBar* pBar)
{
    if (!pBar || !pBar->m_hWnd)
        return;
    const UINT nID = UINT(pBar->GetDlgCtrlID());
    if (nID == 0 || nID >= 0x10000)
        return;
    // The id is searched for as a raw array value, the form in which RemoveControlBar stored it.
    const int nPos = FindBar(PlaceholderOf(nID));
    if (nPos > 0)
        RemoveEntryAt(nPos);
}

void CDockBar::RemoveBarEntryOnly(CControlBar* pBar)
{
    const int nPos = FindBar(pBar);
    if (nPos > 0)
        RemoveEntryAt(nPos);
}

void CDockBar::ShowAll(BOOL bShow)
{
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
        if (CControlBar* pBar = GetDockedControlBar(int(i)))
            if (CFrameWnd* pFrame = pBar->GetDockingFrame())
                pFrame->ShowControlBar(pBar, bShow, TRUE);
}

CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // OnSizeParent puts the earlier rectangle back when it is done, so a call from elsewhere can
    // find it empty; the parent's client area then serves.
    CSize avail = m_rectLayout.Size();
    if (avail.cx <= 0 || avail.cy <= 0) {
        CRect rc(0, 0, 0, 0);
        if (CWnd* pParent = GetParent())
            pParent->GetClientRect(&rc);
        avail = rc.Size();
    }
    const LONG availAlong = std::max<LONG>(bHorz ? avail.cx : avail.cy, 0);
    // When stretching, the length starts at 32767, and the maximum taken at each row end keeps it
    // there.
    LONG resultAlong = bStretch ? 32767 : 0, resultAcross = 0;
    // A query gets no handle, so the loop below measures without moving windows.
    HDWP hDWP = m_bLayoutQuery ? nullptr : ::BeginDeferWindowPos(int(m_arrBars.GetSize()));
    // A delayed show is carried out only by a layout that moves windows.
    AFX_SIZEPARENTPARAMS probe = {};
    probe.hDWP = hDWP;
    LONG along = 0, across = 0, thick = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++) {
        void* p = m_arrBars[i];
        if (!p) {
            // A null ends the row: the next one starts below it, at the thickness of its thickest
            // bar.
            across += thick;
            resultAlong = std::max(resultAlong, along);
            resultAcross = std::max(resultAcross, across);
            along = thick = 0;
            continue;
        }
        CControlBar* pBar = GetDockedControlBar(int(i));
        if (!pBar)
            continue;
        // Hidden bars take no room, but one with a pending show still has to be given its chance
        // here.
        if (!pBar->IsVisible()) {
            pBar->RecalcDelayShow(&probe);
            continue;
        }
        const DWORD mode = m_bFloating ? (LM_HORZ | LM_MRUWIDTH)
                           : bHorz     ? (LM_HORZ | LM_HORZDOCK)
                                       : LM_VERTDOCK;
        CSize size = pBar->CalcDynamicLayout(-1, mode);
        size.cx = std::max<LONG>(size.cx, 0);
        size.cy = std::max<LONG>(size.cy, 0);
        const LONG len = bHorz || m_bFloating ? size.cx : size.cy;
        const LONG th = bHorz || m_bFloating ? size.cy : size.cx;
        // A docked bar that would run past the available length is pulled back to end there,
        // though never before 0. With 500 available, a bar 200 long starts at 300 at the latest.
        // Floating bars are not limited.
        const LONG start = m_bFloating ? along : std::min(along, std::max<LONG>(availAlong - len, 0));
        CRect r = bHorz || m_bFloating ? CRect(start, across, start + len, across + th)
                                       : CRect(across, start, across + th, start + len);
        if (hDWP) {
            CRect old;
            pBar->GetWindowRect(&old);
            ScreenToClient(&old);
            if (old != r)
                hDWP = ::DeferWindowPos(hDWP, pBar->m_hWnd, nullptr, r.left, r.top, r.Width(), r.Height(),
                                        SWP_NOZORDER | SWP_NOACTIVATE);
        }
        pBar->RecalcDelayShow(&probe);
        along = start + len;
        thick = std::max(thick, th);
    }
    // Counts the last row when no null closed it; after a closing null all three values are 0 and
    // this adds nothing.
    across += thick;
    resultAlong = std::max(resultAlong, along);
    resultAcross = std::max(resultAcross, across);
    if (hDWP)
        ::EndDeferWindowPos(hDWP);
    return bHorz || m_bFloating ? CSize(resultAlong, resultAcross) : CSize(resultAcross, resultAlong);
}

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!layout)
        return 0;
    // The old values are saved and put back because they hold only during this layout call.
    const BOOL bQuery = m_bLayoutQuery;
    const CRect rectLayout = m_rectLayout;
    m_bLayoutQuery = layout->hDWP == nullptr;
    m_rectLayout = layout->rect;
    // A dock bar without a side (a floating frame's) is laid out by its frame, not here.
    const LRESULT result =
        (m_dwStyle & CBRS_ALIGN_ANY) && !m_bFloating ? CControlBar::OnSizeParent(wParam, lParam) : 0;
    m_bLayoutQuery = bQuery;
    m_rectLayout = rectLayout;
    return result;
}

void CDockBar::DoPaint(CDC* pDC)
{
    CControlBar::DoPaint(pDC);
}

void CDockBar::OnPaint()
{
    CPaintDC dc(this);
    DoPaint(&dc);
}

BOOL CDockBar::OnEraseBkgnd(CDC*)
{
    // Claims the background as erased without drawing, leaving the painting to OnPaint.
    return TRUE;
}
