/*
 * Wraps the system tool-bar control as a control bar: creation splits the style between the bar
 * and the control, and the button list is then replaced as a whole or edited one entry at a time.
 * The control itself holds the buttons, so lookups query it by message instead of a local copy.
 * CommandToIndex works through GetItemID, which works through GetButtonInfo. Queries made before
 * the window exists return an empty result.
 */
#include "platform/mfc/window/CToolBar.h"

#include <commctrl.h>

#include <vector>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

CToolBar::CToolBar() = default;

CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // The CBRS bits stay in this member and are masked out of the window style below, since the
    // control could read the same bits as styles of its own.
    m_dwStyle = dwStyle & CBRS_ALL;
    // The frame places the bar (WM_SIZEPARENT): the control neither moves nor sizes itself.
    const DWORD style =
        (dwStyle & ~CBRS_ALL) | TBSTYLE_FLAT | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
    if (!CWnd::Create(TOOLBARCLASSNAMEW, nullptr, style, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    // The control needs the structure's size before any button is added, so this must precede
    // SetButtons.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    if (!m_hWnd || nIDCount < 0 || (nIDCount > 0 && !lpIDArray))
        return FALSE;
    // Deleting from the end keeps the remaining indexes valid: three buttons go as 2, 1, 0.
    for (int n = GetCount(); n > 0; --n)
        SendMessage(TB_DELETEBUTTON, WPARAM(n - 1));
    std::vector<TBBUTTON> buttons(static_cast<size_t>(nIDCount));
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON& b = buttons[size_t(i)];
        b.idCommand = int(lpIDArray[i]);
        if (lpIDArray[i] == ID_SEPARATOR) {
            b.fsStyle = TBSTYLE_SEP;
        } else {
            b.fsStyle = TBSTYLE_BUTTON;
            b.fsState = TBSTATE_ENABLED;
            // Separators use up no image: for ids 100, ID_SEPARATOR, 200 the two buttons get
            // images 0 and 1.
            b.iBitmap = image++;
        }
    }
    // An empty list only clears the bar and counts as success, with no add message sent.
    return nIDCount == 0 ||
           SendMessage(TB_ADDBUTTONSW, WPARAM(nIDCount), reinterpret_cast<LPARAM>(buttons.data())) != 0;
}

int CToolBar::GetCount() const
{
    return m_hWnd ? int(::SendMessageW(m_hWnd, TB_BUTTONCOUNT, 0, 0)) : 0;
}

// Returns the first match, or -1; looking for ID_SEPARATOR finds the first separator.
int CToolBar::CommandToIndex(UINT nIDFind) const
{
    if (!m_hWnd)
        return -1;
    const int n = GetCount();
    for (int i = 0; i < n; ++i)
        if (GetItemID(i) == nIDFind)
            return i;
    return -1;
}

UINT CToolBar::GetItemID(int nIndex) const
{
    UINT nID = 0, nStyle = 0;
    int iImage = 0;
    GetButtonInfo(nIndex, nID, nStyle, iImage);
    return nID;
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const
{
    nID = 0;
    nStyle = 0;
    iImage = 0;
    TBBUTTON b = {};
    if (!m_hWnd || nIndex < 0 ||
        !::SendMessageW(m_hWnd, TB_GETBUTTON, WPARAM(nIndex), reinterpret_cast<LPARAM>(&b)))
        return;
    nID = UINT(b.idCommand);
    // An enabled plain button has style 0 and state 4, giving 0x00040000; SetButtonInfo unpacks
    // the same layout.
    nStyle = MAKELONG(b.fsStyle, b.fsState);
    iImage = b.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
    TBBUTTON b = {};
    // This read only proves that the index exists; its contents are not used.
    if (!m_hWnd || nIndex < 0 || !SendMessage(TB_GETBUTTON, WPARAM(nIndex), reinterpret_cast<LPARAM>(&b)))
        return;
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof info;
    // TBIF_BYINDEX makes the control take WPARAM as a position; without it the number would be
    // read as a command id.
    info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE | TBIF_STATE | TBIF_IMAGE;
    info.idCommand = int(nID);
    info.fsStyle = BYTE(LOWORD(nStyle));
    info.fsState = BYTE(HIWORD(nStyle));
    info.iImage = iImage;
    SendMessage(TB_SETBUTTONINFOW, WPARAM(nIndex), reinterpret_cast<LPARAM>(&info));
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL)
{
    if (!m_hWnd)
        return CSize(0, 0);
    // The control's own height for its buttons: the button size and the bar's frame.
    const DWORD size = DWORD(::SendMessageW(m_hWnd, TB_GETBUTTONSIZE, 0, 0));
    // The button height is in the high word, so buttons 22 pixels high give a bar height of 26.
    // Both layout arguments are ignored.
    return CSize(32767, HIWORD(size) + 4);
}
