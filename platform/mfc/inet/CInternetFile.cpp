/*
 * Owns one WinINet handle, moves bytes through it and turns failed transfers into thrown
 * exceptions. Once Close has cleared the handle, Read, GetLength and Write throw
 * ERROR_INVALID_HANDLE, while SetOption answers FALSE.
 */
#include "platform/mfc/inet/CInternetFile.h"

#include "platform/mfc/inet/CInternetConnection.h"
#include "platform/mfc/inet/CInternetException.h"

IMPLEMENT_DYNAMIC(CInternetFile, CObject)

CInternetFile::CInternetFile(HINTERNET hFile, LPCWSTR pstrFileName, CInternetConnection* pConnection,
                             BOOL bReadMode)
    : m_hFile(hFile), m_strFileName(pstrFileName), m_pConnection(pConnection),
      m_dwContext(pConnection ? pConnection->GetContext() : 1), m_bReadMode(bReadMode)
{
}

CInternetFile::~CInternetFile()
{
    // In a destructor this runs this class's Close, not an override, so a derived class must
    // release its own things itself.
    Close();
}

void CInternetFile::Close()
{
    if (m_hFile) {
        InternetCloseHandle(m_hFile);
        // Clearing the handle makes a second Close, such as the destructor's, do nothing.
        m_hFile = nullptr;
    }
}

UINT CInternetFile::Read(void* lpBuf, UINT nCount)
{
    if (!m_hFile)
        AfxThrowInternetException(m_dwContext, ERROR_INVALID_HANDLE);
    DWORD read = 0;
    if (nCount == 0)
        return 0;
    if (!InternetReadFile(m_hFile, lpBuf, nCount, &read))
        AfxThrowInternetException(m_dwContext);
    return read;
}

ULONGLONG CInternetFile::GetLength() const
{
    if (!m_hFile)
        AfxThrowInternetException(m_dwContext, ERROR_INVALID_HANDLE);
    DWORD available = 0;
    if (!InternetQueryDataAvailable(m_hFile, &available, 0, 0))
        AfxThrowInternetException(m_dwContext);
    return available;
}

void CInternetFile::Write(const void* lpBuf, UINT nCount)
{
    if (!m_hFile)
        AfxThrowInternetException(m_dwContext, ERROR_INVALID_HANDLE);
    const BYTE* bytes = static_cast<const BYTE*>(lpBuf);
    while (nCount > 0) {
        DWORD written = 0;
        if (!InternetWriteFile(m_hFile, bytes, nCount, &written))
            AfxThrowInternetException(m_dwContext);
        // A success that took no bytes would keep the loop running for ever, so it counts as a
        // lost connection. A partial write goes on: 4096 taken of 9000 leaves 4904.
        if (written == 0)
            AfxThrowInternetException(m_dwContext, ERROR_INTERNET_CONNECTION_ABORTED);
        bytes += written;
        nCount -= written;
    }
}

BOOL CInternetFile::SetOption(DWORD dwOption, DWORD dwValue)
{
    return m_hFile && InternetSetOptionW(m_hFile, dwOption, &dwValue, sizeof dwValue);
}
