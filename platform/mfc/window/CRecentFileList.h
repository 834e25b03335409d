// The most-recently-used file list: kept in the profile (registry or INI), shown as
// the ID_FILE_MRU_FILE1.. items of the File menu.
#pragma once

#include "platform/mfc/base/CString.h"

#include <vector>

class CCmdUI;

class CRecentFileList
{
public:
    // lpszEntryFormat holds one %d, the 1-based number of the entry.
    CRecentFileList(UINT nStart, LPCWSTR lpszSection, LPCWSTR lpszEntryFormat, int nSize,
                    int nMaxDispLen = 0);
    virtual ~CRecentFileList();

    int GetSize() const { return m_nSize; }
    CString& operator[](int nIndex) { return m_arrNames[size_t(nIndex)]; }
    // Moves or adds the path to the top; the same file (case-insensitive) appears once.
    virtual void Add(LPCWSTR lpszPathName);
    virtual void Remove(int nIndex);
    virtual void ReadList();
    virtual void WriteList();
    // Replaces the first MRU item of the menu with the list's entries (or disables it).
    virtual void UpdateMenu(CCmdUI* pCmdUI);

    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;
    int m_nSize;
    int m_nMaxDisplayLength;
    std::vector<CString> m_arrNames;
};
