// A command's user-interface update: the framework builds one for each menu item,
// bar button or dialog control and offers it along the command route, where an
// ON_UPDATE_COMMAND_UI handler may enable, check or rename the item.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"

class CMenu;
class CWnd;

class CCmdUI
{
public:
    CCmdUI();
    virtual ~CCmdUI() = default;

    UINT m_nID;
    UINT m_nIndex;         // the item's position in its menu or bar
    CMenu* m_pMenu;        // the menu, when the item is a menu item
    CMenu* m_pSubMenu;     // the popup, when the item opens one
    CMenu* m_pParentMenu;  // the menu bar that holds the popup, when known
    CWnd* m_pOther;        // the window, when the item is a control or a bar
    UINT m_nIndexMax;      // the number of items
    BOOL m_bEnableChanged;
    BOOL m_bContinueRouting;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);  // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCWSTR lpszText);
    void ContinueRouting();

    // Offers the update to pTarget's route. With bDisableIfNoHndler, an item without an
    // update handler and without a command handler is disabled.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};
