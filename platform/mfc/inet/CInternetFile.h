// A file of the internet library: the body of an answer read in pieces, or of a request
// written in pieces. Read and Write throw CInternetException when the library fails.
#pragma once

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/base/CString.h"

#include <wininet.h>

class CInternetConnection;

class CInternetFile : public CObject
{
    DECLARE_DYNAMIC(CInternetFile)
public:
    // Takes over the library's handle.
    CInternetFile(HINTERNET hFile, LPCWSTR pstrFileName, CInternetConnection* pConnection, BOOL bReadMode);
    ~CInternetFile() override;
    CInternetFile(const CInternetFile&) = delete;
    CInternetFile& operator=(const CInternetFile&) = delete;

    virtual void Close();
    // Up to nCount bytes of what is there (fewer than asked is not the end); 0 at the end.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // The bytes that can be read now without waiting for the server; when none have come yet,
    // waits for the first (within the receive time-out). 0 at the end of the body.
    virtual ULONGLONG GetLength() const;
    // Writes all nCount bytes.
    virtual void Write(const void* lpBuf, UINT nCount);
    // Options of this file's handle (timeouts and the like).
    BOOL SetOption(DWORD dwOption, DWORD dwValue);

    CString GetFileName() const { return m_strFileName; }
    DWORD_PTR GetContext() const { return m_dwContext; }
    operator HINTERNET() const { return m_hFile; }

protected:
    HINTERNET m_hFile;
    CString m_strFileName;
    CInternetConnection* m_pConnection;
    DWORD_PTR m_dwContext;
    BOOL m_bReadMode;
};
