/*
 * Lists matching files through the Win32 find functions while reading one entry ahead. FindFile
 * opens the search and loads the first match into m_next; FindNextFile moves m_next into m_found
 * and fetches the following one, which is how it knows whether more remain. The getters read
 * m_found alone, so they give empty or zero results until FindNextFile has been called once. Close
 * ends the search and makes the getters empty again, but leaves the root folder as it was.
 */
#include "platform/mfc/base/CFileFind.h"

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::CFileFind()
    : m_hContext(INVALID_HANDLE_VALUE), m_bHaveFound(false), m_bHaveNext(false), m_found(), m_next()
{
}

CFileFind::~CFileFind()
{
    Close();
}

void CFileFind::Close()
{
    if (m_hContext != INVALID_HANDLE_VALUE)
        ::FindClose(m_hContext);
    // Resetting the handle lets Close run again, as it does from FindFile and the destructor,
    // without closing the same search twice.
    m_hContext = INVALID_HANDLE_VALUE;
    m_bHaveFound = m_bHaveNext = false;
}

BOOL CFileFind::FindFile(LPCWSTR pstrName, DWORD)
{
    Close();
    CString pattern = pstrName && *pstrName ? CString(pstrName) : CString(L"*.*");
    m_hContext = ::FindFirstFileW(pattern, &m_next);
    if (m_hContext == INVALID_HANDLE_VALUE)
        return FALSE;
    m_bHaveNext = true;

    wchar_t full[MAX_PATH * 2];
    LPWSTR filePart = nullptr;
    DWORD n = ::GetFullPathNameW(pattern, DWORD(MAX_PATH * 2), full, &filePart);
    // GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small, so
    // only a value from 1 to 519 means that full holds a path.
    if (n && n < MAX_PATH * 2) {
        // filePart points at the last component, so cutting there turns C:\data\*.txt into
        // C:\data\. It is null when the path ends in a separator.
        if (filePart)
            *filePart = 0;
        m_strRoot = full;
    } else {
        m_strRoot.Empty();
    }
    m_strRoot.TrimRight(L"\\/");
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (m_hContext == INVALID_HANDLE_VALUE || !m_bHaveNext)
        return FALSE;
    // The copy must come before FindNextFileW overwrites m_next. With files a and b, the first
    // call makes a current and returns TRUE, the second makes b current and returns FALSE, and a
    // third returns FALSE with b still current.
    m_found = m_next;
    m_bHaveFound = true;
    m_bHaveNext = ::FindNextFileW(m_hContext, &m_next) != FALSE;
    return m_bHaveNext;
}

ULONGLONG CFileFind::GetLength() const
{
    // The high half is widened before the shift, as a 32-bit value would lose it; high 1 and low 5
    // give 4294967301.
    return m_bHaveFound ? (ULONGLONG(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow : 0;
}

CString CFileFind::GetFileName() const
{
    return m_bHaveFound ? CString(m_found.cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    if (!m_bHaveFound)
        return CString();
    CString path = m_strRoot;
    if (!path.IsEmpty())
        path += L'\\';
    return path + m_found.cFileName;
}

CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    // A dot at index 0 doesn't start an extension: .profile stays whole, while a.tar.gz gives
    // a.tar.
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileFind::GetRoot() const
{
    return m_strRoot;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const
{
    if (!m_bHaveFound || !pTimeStamp)
        return FALSE;
    *pTimeStamp = m_found.ftLastWriteTime;
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const
{
    if (!m_bHaveFound || !pTimeStamp)
        return FALSE;
    *pTimeStamp = m_found.ftLastAccessTime;
    return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const
{
    if (!m_bHaveFound || !pTimeStamp)
        return FALSE;
    *pTimeStamp = m_found.ftCreationTime;
    return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const
{
    FILETIME ft;
    // On failure refTime keeps its old value, as in the two overloads below.
    if (!GetLastWriteTime(&ft))
        return FALSE;
    refTime = CTime(ft);
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const
{
    FILETIME ft;
    if (!GetLastAccessTime(&ft))
        return FALSE;
    refTime = CTime(ft);
    return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const
{
    FILETIME ft;
    if (!GetCreationTime(&ft))
        return FALSE;
    refTime = CTime(ft);
    return TRUE;
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    // One shared bit is enough; a mask of several flags doesn't require them all.
    return m_bHaveFound && (m_found.dwFileAttributes & dwMask) != 0;
}

BOOL CFileFind::IsDots() const
{
    if (!m_bHaveFound || !IsDirectory())
        return FALSE;
    // The tests run left to right and stop at the first mismatch, so a short name isn't read past
    // its terminator. A folder named .git doesn't match.
    const wchar_t* n = m_found.cFileName;
    return (n[0] == L'.' && n[1] == 0) || (n[0] == L'.' && n[1] == L'.' && n[2] == 0);
}
