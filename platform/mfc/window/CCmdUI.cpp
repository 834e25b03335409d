/*
 * Carries one command's state from its handler to the menu item or control that shows it. DoUpdate
 * routes the command to a target, whose handler calls back into Enable, SetCheck, SetRadio or
 * SetText. Each of these changes the menu item at m_nIndex if m_pMenu is set, and otherwise the
 * window in m_pOther. The flag m_bEnableChanged links Enable to DoUpdate, which uses it to decide
 * whether a default state is needed.
 */
#include "platform/mfc/window/CCmdUI.h"

#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CMenu.h"
#include "platform/mfc/window/CWnd.h"

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pParentMenu(nullptr), m_pOther(nullptr),
      m_nIndexMax(0), m_bEnableChanged(FALSE), m_bContinueRouting(FALSE)
{
}

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;  // a popup's own item is not switched here
        ::EnableMenuItem(m_pMenu->m_hMenu, m_nIndex,
                         MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther && m_pOther->m_hWnd) {
        // A control that loses its enabled state while it has the focus would leave the
        // keyboard stuck: move the focus on first.
        if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
            HWND hParent = ::GetParent(m_pOther->m_hWnd);
            if (hParent)
                ::SendMessageW(hParent, WM_NEXTDLGCTL, 0, FALSE);
        }
        ::EnableWindow(m_pOther->m_hWnd, bOn);
    }
    // Set even when there is no item or window to change, so DoUpdate knows that the handler made
    // a choice. The popup case returns earlier and leaves it unset.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther && m_pOther->m_hWnd) {
        // Only controls that report themselves as buttons get the check message, since its number
        // could mean something else to another window class.
        if (::SendMessageW(m_pOther->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)
            ::SendMessageW(m_pOther->m_hWnd, BM_SETCHECK, WPARAM(nCheck), 0);
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof(mii);
        // Type and state are read first so that their other bits survive the write. A grayed item
        // with state 0x3 becomes 0xB when checked and goes back to 0x3 when unchecked.
        mii.fMask = MIIM_FTYPE | MIIM_STATE;
        ::GetMenuItemInfoW(m_pMenu->m_hMenu, m_nIndex, TRUE, &mii);
        mii.fType = bOn ? (mii.fType | MFT_RADIOCHECK) : (mii.fType & ~MFT_RADIOCHECK);
        mii.fState = bOn ? (mii.fState | MFS_CHECKED) : (mii.fState & ~MFS_CHECKED);
        ::SetMenuItemInfoW(m_pMenu->m_hMenu, m_nIndex, TRUE, &mii);
        return;
    }
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCWSTR lpszText)
{
    if (!lpszText)
        lpszText = L"";
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_STRING;
        mii.dwTypeData = const_cast<LPWSTR>(lpszText);
        ::SetMenuItemInfoW(m_pMenu->m_hMenu, m_nIndex, TRUE, &mii);
    } else if (m_pOther && m_pOther->m_hWnd) {
        CString current;
        m_pOther->GetWindowText(current);
        // Updates run often, so unchanged text is not set again, which avoids needless repainting.
        if (current != lpszText)
            ::SetWindowTextW(m_pOther->m_hWnd, lpszText);
    }
}

void CCmdUI::ContinueRouting()
{
    m_bContinueRouting = TRUE;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    // Testing the low word catches both 0xFFFF and an id of -1 stored as 0xFFFFFFFF.
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;  // separators and ignored items
    // Must be cleared before routing, or a choice made for an earlier item would count for this
    // one.
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, int(CN_UPDATE_COMMAND_UI), this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        // Passing an info structure asks, by MFC convention, whether a command handler exists
        // without running it. If the update handler left the enabled state alone, the item is
        // grayed when none exists and enabled when one does.
        AFX_CMDHANDLERINFO info = {nullptr, nullptr};
        if (!pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info))
            Enable(FALSE);
        else if (!m_bEnableChanged)
            Enable(TRUE);
    }
    return bResult;
}
