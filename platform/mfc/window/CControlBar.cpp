#include "platform/mfc/window/CControlBar.h"

#include <algorithm>

#include "platform/mfc/window/AfxRes.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

CControlBar::CControlBar() : m_pDockSite(nullptr), m_dwStyle(0) {}

CControlBar::~CControlBar() = default;

CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    return CSize(0, 0);
}

BOOL CControlBar::IsVisible() const
{
    return m_hWnd && (GetStyle() & WS_VISIBLE) != 0;
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!layout || !IsVisible())
        return 0;
    const CSize size = CalcFixedLayout(layout->bStretch, TRUE);
    const LONG height = std::min<LONG>(size.cy, std::max<LONG>(layout->rect.bottom - layout->rect.top, 0));
    CRect r(layout->rect);
    if (m_dwStyle & CBRS_ALIGN_BOTTOM) {
        r.top = r.bottom - height;
        layout->rect.bottom -= height;
    } else {
        r.bottom = r.top + height;
        layout->rect.top += height;
    }
    layout->sizeTotal.cy += height;
    layout->sizeTotal.cx = std::max<LONG>(layout->sizeTotal.cx, size.cx);
    AfxRepositionWindow(layout, m_hWnd, &r);
    return 0;
}
