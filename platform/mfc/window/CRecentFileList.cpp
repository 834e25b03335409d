/*
 * Keeps recent paths in a fixed number of slots, newest first, with unused slots empty at the end.
 * ReadList and WriteList move the slots to and from the application's profile, and UpdateMenu
 * turns them into menu items. Add and Remove change only memory, so WriteList must follow for a
 * change to last.
 */
#include "platform/mfc/window/CRecentFileList.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CMenu.h"
#include "platform/mfc/window/CWinApp.h"

// The size is held to 0 to 16. m_arrNames is sized from m_nSize, which must stay declared before
// it.
CRecentFileList::CRecentFileList(UINT nStart, LPCWSTR lpszSection, LPCWSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nStart(nStart), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat),
      m_nSize(nSize < 0 ? 0 : (nSize > 16 ? 16 : nSize)), m_nMaxDisplayLength(nMaxDispLen),
      m_arrNames(size_t(m_nSize))
{
}

CRecentFileList::~CRecentFileList() = default;

void CRecentFileList::Add(LPCWSTR lpszPathName)
{
    if (!lpszPathName || !*lpszPathName || m_nSize == 0)
        return;
    // Copied first, since the pointer may refer to a slot that the shift overwrites.
    CString path = lpszPathName;
    // Without a match the last slot is the one given up. With A, B, C, D, adding C gives C, A, B,
    // D, while adding E gives E, A, B, C.
    int found = m_nSize - 1;
    for (int i = 0; i < m_nSize; ++i) {
        if (m_arrNames[size_t(i)].CompareNoCase(path.GetString()) == 0) {
            found = i;
            break;
        }
    }
    for (int i = found; i > 0; --i)
        m_arrNames[size_t(i)] = m_arrNames[size_t(i - 1)];
    m_arrNames[0] = path;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize)
        return;
    // Closes the gap, because UpdateMenu stops at the first empty slot.
    for (int i = nIndex; i < m_nSize - 1; ++i)
        m_arrNames[size_t(i)] = m_arrNames[size_t(i + 1)];
    m_arrNames[size_t(m_nSize - 1)].Empty();
}

void CRecentFileList::ReadList()
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return;
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat.GetString(), i + 1);
        m_arrNames[size_t(i)] = pApp->GetProfileString(m_strSectionName.GetString(), entry.GetString(), L"");
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return;
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat.GetString(), i + 1);
        // A null value deletes the profile entry, so a removed path does not come back at the next
        // ReadList.
        if (m_arrNames[size_t(i)].IsEmpty())
            pApp->WriteProfileString(m_strSectionName.GetString(), entry.GetString(), nullptr);
        else
            pApp->WriteProfileString(m_strSectionName.GetString(), entry.GetString(),
                                     m_arrNames[size_t(i)].GetString());
    }
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    CMenu* pMenu = pCmdUI->m_pMenu;
    // The size test must come before m_arrNames[0], which does not exist in a list of size zero.
    if (!pMenu || m_nSize == 0 || m_arrNames[0].IsEmpty()) {
        pCmdUI->Enable(FALSE);
        return;
    }
    // Remove the old entries, then insert the current ones where the first one was.
    for (int i = 0; i < m_nSize; ++i)
        pMenu->DeleteMenu(pCmdUI->m_nID + UINT(i), MF_BYCOMMAND);
    int count = 0;
    for (int i = 0; i < m_nSize; ++i) {
        if (m_arrNames[size_t(i)].IsEmpty())
            break;
        CString text;
        // The tenth entry gets the mnemonic 0, and the eleventh starts again at 1.
        text.Format(L"&%d %s", (i + 1) % 10, m_arrNames[size_t(i)].GetString());
        // Inserted by position, as the item that had this command ID is gone. Three entries at
        // index 5 fill 5 to 7, and m_nIndex then ends at 7, the last of them.
        pMenu->InsertMenu(pCmdUI->m_nIndex + UINT(count), MF_STRING | MF_BYPOSITION, pCmdUI->m_nID + UINT(i),
                          text.GetString());
        ++count;
    }
    // Tell the menu loop how many items it now holds and skip the new ones.
    pCmdUI->m_nIndex += UINT(count > 0 ? count - 1 : 0);
    pCmdUI->m_nIndexMax = UINT(pMenu->GetMenuItemCount());
    // Marks the enabled state as settled, so that the menu loop does not disable the item
    // automatically.
    pCmdUI->m_bEnableChanged = TRUE;
}
