/*
 * Runs a row of text panes on the system status control. SetIndicators stores the ids, measures
 * their strings for the pane widths, has UpdatePanes place the edges and then fills in the texts.
 * OnSize places the edges again from the stored widths. m_ids and m_widths run in parallel, one
 * entry per pane, and m_ids also serves as the bounds check for pane indexes.
 */
#include "platform/mfc/window/CStatusBar.h"

#include <commctrl.h>

#include "platform/mfc/base/AfxApp.h"

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

CStatusBar::CStatusBar() = default;

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // The CBRS_ bits describe the bar to its frame and are no styles of the control, so they are
    // kept here and masked out below.
    m_dwStyle = dwStyle & CBRS_ALL;
    // The frame places the bar (WM_SIZEPARENT): the control neither moves nor sizes itself.
    const DWORD style = (dwStyle & ~CBRS_ALL) | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NOMOVEY;
    if (!CWnd::Create(STATUSCLASSNAMEW, nullptr, style, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    // Set before the indicators, because their widths are measured in this font.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)));
    const UINT separator = ID_SEPARATOR;
    return SetIndicators(&separator, 1);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    if (nIDCount < 1 || !lpIDArray || !m_hWnd)
        return FALSE;
    m_ids.assign(lpIDArray, lpIDArray + nIDCount);
    m_widths.assign(m_ids.size(), 0);
    HDC hdc = ::GetDC(m_hWnd);
    HGDIOBJ oldFont = ::SelectObject(hdc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    std::vector<CString> texts(m_ids.size());
    for (size_t i = 0; i < m_ids.size(); ++i) {
        // A separator has no string, so its pane gets the margin alone: 0 + 2 * 2 + 8 = 12 pixels
        // with an edge of 2.
        if (m_ids[i] != ID_SEPARATOR)
            texts[i].LoadString(m_ids[i]);
        SIZE extent = {};
        ::GetTextExtentPoint32W(hdc, texts[i].GetString(), texts[i].GetLength(), &extent);
        m_widths[i] = extent.cx + 2 * ::GetSystemMetrics(SM_CXEDGE) + 8;
    }
    ::SelectObject(hdc, oldFont);
    ::ReleaseDC(m_hWnd, hdc);
    // The panes must exist before text can be put into them.
    UpdatePanes();
    for (size_t i = 0; i < texts.size(); ++i)
        SetPaneText(int(i), texts[i], FALSE);
    return TRUE;
}

// With a client width of 400 and widths of 50 and 60 for the second and third panes, the edges
// become 290, 340 and -1.
void CStatusBar::UpdatePanes()
{
    if (!m_hWnd || m_ids.empty())
        return;
    CRect client;
    GetClientRect(&client);
    // Right edges: the fixed panes from the right, the first pane takes what is left.
    std::vector<int> edges(m_ids.size());
    int right = client.right;
    // -1 runs the last pane to the border of the window.
    edges.back() = -1;
    for (size_t i = m_ids.size() - 1; i > 0; --i) {
        // Stops at 0 when the window is too narrow, so no edge turns negative and reads as -1.
        edges[i - 1] = std::max(right - m_widths[i], 0);
        right = edges[i - 1];
    }
    SendMessage(SB_SETPARTS, WPARAM(edges.size()), reinterpret_cast<LPARAM>(edges.data()));
}

void CStatusBar::OnSize(UINT nType, int cx, int cy)
{
    // The control adjusts itself first; the panes are then laid out.
    Default();
    UpdatePanes();
    (void)nType, (void)cx, (void)cy;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    // The first match wins, so with several separators only the first can be found.
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == nIDFind)
            return int(i);
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    // An index out of range gives 0, the same value as a separator when ID_SEPARATOR is 0.
    return nIndex >= 0 && size_t(nIndex) < m_ids.size() ? m_ids[size_t(nIndex)] : 0;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCWSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || size_t(nIndex) >= m_ids.size() || !m_hWnd)
        return FALSE;
    if (!SendMessage(SB_SETTEXTW, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpszNewText ? lpszNewText : L"")))
        return FALSE;
    if (bUpdate)
        UpdateWindow();
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    CString text;
    if (nIndex < 0 || size_t(nIndex) >= m_ids.size() || !m_hWnd)
        return text;
    // The low word is the length and the high word the drawing style; the extra element makes room
    // for the terminating null.
    const int length = LOWORD(SendMessage(SB_GETTEXTLENGTHW, WPARAM(nIndex)));
    std::vector<wchar_t> buffer(size_t(length) + 1, L'\0');
    SendMessage(SB_GETTEXTW, WPARAM(nIndex), reinterpret_cast<LPARAM>(buffer.data()));
    text = buffer.data();
    return text;
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    // One line of the bar's font between the control's borders.
    int height = 20;
    if (m_hWnd) {
        HDC hdc = ::GetDC(m_hWnd);
        HGDIOBJ oldFont = ::SelectObject(hdc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
        TEXTMETRICW tm = {};
        ::GetTextMetricsW(hdc, &tm);
        ::SelectObject(hdc, oldFont);
        ::ReleaseDC(m_hWnd, hdc);
        int borders[3] = {};
        SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
        // borders[1] is the border above and below. A font height of 16 with borders and edges of
        // 2 gives 16 + 4 + 4 + 2 = 26.
        height = tm.tmHeight + 2 * borders[1] + 2 * ::GetSystemMetrics(SM_CYEDGE) + 2;
    }
    return CSize(32767, height);
}
