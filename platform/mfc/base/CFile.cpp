/*
 * Implements binary file access over one Win32 handle, plus static operations that work on a path
 * alone. Open translates the flag word into CreateFileW arguments and, on success, marks the
 * handle as owned; Close and Abort put the object back to hFileNull. Reads, writes and seeks share
 * the handle's single file pointer, so each one moves the position the next one starts from. When
 * a Win32 call in these operations fails, its error code is thrown together with the stored name,
 * while Open and GetStatus return FALSE instead.
 */
#include "platform/mfc/base/CFile.h"

#include "platform/mfc/base/CException.h"

#include <iterator>

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

CTime TimeFromFileTime(const FILETIME& ft)
{
    // A zero FILETIME means the time was not recorded; both GetStatus methods then substitute the
    // write time.
    if (ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0)
        return CTime();
    return CTime(ft);
}

CString FullPath(LPCWSTR name)
{
    wchar_t buffer[MAX_PATH * 2];
    DWORD n = ::GetFullPathNameW(name, DWORD(std::size(buffer)), buffer, nullptr);
    // On success n excludes the terminator; if the 520-character buffer is too small, n is the
    // size needed. In that case, or on failure, the name is kept as given.
    if (n == 0 || n >= std::size(buffer))
        return CString(name);
    return CString(buffer, int(n));
}

}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// An attached handle stays open when the object is destroyed, but an explicit Close or Abort does
// close it.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCWSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
    // The error is gathered in a local object, which cannot outlive the constructor, so its values
    // are passed on to a fresh throw.
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile()
{
    // Abort is used because Close can throw, and an exception leaving a destructor ends the
    // program.
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

BOOL CFile::Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // The previous handle goes first, so a failed Open leaves the object closed rather than on its
    // old file.
    if (m_hFile != hFileNull)
        Abort();
    if (pError) {
        pError->m_cause = CFileException::none;
        pError->m_lOsError = 0;
        pError->m_strFileName = lpszFileName;
    }
    if (!lpszFileName || !*lpszFileName) {
        if (pError) {
            pError->m_cause = CFileException::badPath;
            pError->m_lOsError = ERROR_BAD_PATHNAME;
        }
        return FALSE;
    }
    m_strFileName = FullPath(lpszFileName);

    DWORD access;
    // The low two bits hold the access mode: modeCreate | modeReadWrite is 0x1002, which masks to
    // 2. The unnamed value 3 falls back to reading.
    switch (nOpenFlags & 3) {
    case modeRead:
        access = GENERIC_READ;
        break;
    case modeWrite:
        access = GENERIC_WRITE;
        break;
    case modeReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        access = GENERIC_READ;
        break;
    }
    DWORD share;
    // Sharing is one number, not separate bits: shareDenyRead (0x30) contains the bits of 0x10 and
    // 0x20, so the whole field is compared. Win32 wants what others may still do, hence denying
    // writes becomes FILE_SHARE_READ.
    switch (nOpenFlags & 0x70) {
    case shareDenyWrite:
        share = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        share = FILE_SHARE_WRITE;
        break;
    case shareDenyNone:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    default:
        share = 0;
        break;  // compatibility mode and exclusive
    }
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, (nOpenFlags & modeNoInherit) ? FALSE : TRUE};
    DWORD creation;
    // modeNoTruncate counts only together with modeCreate: the pair keeps an existing file's
    // contents, while modeCreate alone empties it.
    if (nOpenFlags & modeCreate)
        creation = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    else
        creation = OPEN_EXISTING;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (nOpenFlags & osNoBuffer)
        flags |= FILE_FLAG_NO_BUFFERING;
    if (nOpenFlags & osWriteThrough)
        flags |= FILE_FLAG_WRITE_THROUGH;
    if (nOpenFlags & osRandomAccess)
        flags |= FILE_FLAG_RANDOM_ACCESS;
    if (nOpenFlags & osSequentialScan)
        flags |= FILE_FLAG_SEQUENTIAL_SCAN;

    HANDLE h = ::CreateFileW(lpszFileName, access, share, &sa, creation, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (pError) {
            pError->m_lOsError = LONG(::GetLastError());
            pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
        }
        return FALSE;
    }
    m_hFile = h;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

void CFile::Close()
{
    BOOL ok = TRUE;
    if (m_hFile != hFileNull)
        ok = ::CloseHandle(m_hFile);
    // The error code is saved before anything can overwrite it, and the fields are reset before
    // the throw so the destructor does not close the handle again.
    DWORD err = ok ? 0 : ::GetLastError();
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    if (!ok)
        CFileException::ThrowOsError(LONG(err), m_strFileName);
}

void CFile::Abort()
{
    if (m_hFile != hFileNull)
        ::CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
}

void CFile::Flush()
{
    if (m_hFile != hFileNull && !::FlushFileBuffers(m_hFile))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    // At the end of a disk file ReadFile succeeds with fewer bytes or none, so callers must check
    // the returned count.
    DWORD read = 0;
    if (!::ReadFile(m_hFile, lpBuf, nCount, &read, nullptr))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
    return UINT(read);
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    DWORD written = 0;
    if (!::WriteFile(m_hFile, lpBuf, nCount, &written, nullptr))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
    // A successful call that wrote too little is reported as a full disk; there is no system error
    // to pass, hence -1.
    if (written != nCount)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // Any nFrom other than begin or end counts from the current position.
    DWORD method = nFrom == begin ? FILE_BEGIN : nFrom == end ? FILE_END : FILE_CURRENT;
    LARGE_INTEGER distance, result;
    distance.QuadPart = lOff;
    if (!::SetFilePointerEx(m_hFile, distance, &result, method))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
    return ULONGLONG(result.QuadPart);
}

void CFile::SeekToBegin()
{
    Seek(0, begin);
}

ULONGLONG CFile::SeekToEnd()
{
    return Seek(0, end);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero, result;
    zero.QuadPart = 0;
    // Moving by zero from the current position reports it without changing it.
    if (!::SetFilePointerEx(m_hFile, zero, &result, FILE_CURRENT))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
    return ULONGLONG(result.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(m_hFile, &size))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
    return ULONGLONG(size.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    // SetEndOfFile cuts or extends at the file pointer, so the pointer must be moved first; it
    // stays at the new end afterwards.
    Seek(LONGLONG(dwNewLen), begin);
    if (!::SetEndOfFile(m_hFile))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
}

void CFile::LockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    // Win32 takes each 64-bit value as two halves: 0x100000005 is passed as 5 and 1.
    if (!::LockFile(m_hFile, DWORD(dwPos), DWORD(dwPos >> 32), DWORD(dwCount), DWORD(dwCount >> 32)))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
}

void CFile::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    if (!::UnlockFile(m_hFile, DWORD(dwPos), DWORD(dwPos >> 32), DWORD(dwCount), DWORD(dwCount >> 32)))
        CFileException::ThrowOsError(LONG(::GetLastError()), m_strFileName);
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    rStatus = CFileStatus();
    // The name is filled in before the handle check, so a closed file still yields it. The limit
    // includes the terminator.
    lstrcpynW(rStatus.m_szFullName, m_strFileName, MAX_PATH);
    if (m_hFile == hFileNull)
        return FALSE;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(m_hFile, &info))
        return FALSE;
    rStatus.m_ctime = TimeFromFileTime(info.ftCreationTime);
    rStatus.m_atime = TimeFromFileTime(info.ftLastAccessTime);
    rStatus.m_mtime = TimeFromFileTime(info.ftLastWriteTime);
    if (rStatus.m_ctime.GetTime() == 0)
        rStatus.m_ctime = rStatus.m_mtime;
    if (rStatus.m_atime.GetTime() == 0)
        rStatus.m_atime = rStatus.m_mtime;
    // Widening before the shift keeps the high half: high 1 and low 5 give 4294967301.
    rStatus.m_size = (ULONGLONG(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    rStatus.m_attribute = BYTE(info.dwFileAttributes);
    return TRUE;
}

BOOL CFile::GetStatus(LPCWSTR lpszFileName, CFileStatus& rStatus)
{
    rStatus = CFileStatus();
    if (!lpszFileName || !*lpszFileName)
        return FALSE;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Queries by path without needing an open CFile, and succeeds for directories too.
    if (!::GetFileAttributesExW(lpszFileName, GetFileExInfoStandard, &data))
        return FALSE;
    lstrcpynW(rStatus.m_szFullName, FullPath(lpszFileName), MAX_PATH);
    rStatus.m_mtime = TimeFromFileTime(data.ftLastWriteTime);
    rStatus.m_ctime = TimeFromFileTime(data.ftCreationTime);
    rStatus.m_atime = TimeFromFileTime(data.ftLastAccessTime);
    if (rStatus.m_ctime.GetTime() == 0)
        rStatus.m_ctime = rStatus.m_mtime;
    if (rStatus.m_atime.GetTime() == 0)
        rStatus.m_atime = rStatus.m_mtime;
    rStatus.m_size = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    rStatus.m_attribute = BYTE(data.dwFileAttributes);
    return TRUE;
}

void CFile::Rename(LPCWSTR lpszOldName, LPCWSTR lpszNewName)
{
    if (!::MoveFileW(lpszOldName, lpszNewName))
        CFileException::ThrowOsError(LONG(::GetLastError()), lpszOldName);
}

void CFile::Remove(LPCWSTR lpszFileName)
{
    if (!::DeleteFileW(lpszFileName))
        CFileException::ThrowOsError(LONG(::GetLastError()), lpszFileName);
}

CString CFile::GetFileName() const
{
    int slash = m_strFileName.ReverseFind(L'\\');
    int other = m_strFileName.ReverseFind(L'/');
    if (other > slash)
        slash = other;
    // With no separator slash is -1, so Mid(0) returns the whole name.
    return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    // Only the last extension is dropped: "a.tar.gz" gives "a.tar", and ".cfg" gives an empty
    // title.
    return dot >= 0 ? name.Left(dot) : name;
}

CString CFile::GetFilePath() const
{
    return m_strFileName;
}

void CFile::SetFilePath(LPCWSTR lpszNewName)
{
    // Changes only the stored name used in errors and path queries; the open handle and the file
    // on disk are untouched.
    m_strFileName = lpszNewName;
}
