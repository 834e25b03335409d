// One HTTP request on a connection and the answer to it: request headers, sending (whole or
// with a body written in pieces), the answer's status and headers, and the body read through
// CInternetFile::Read. Sending throws CInternetException when the library fails; the header
// calls answer FALSE.
#pragma once

#include "platform/mfc/inet/CInternetFile.h"

class CHttpConnection;

class CHttpFile : public CInternetFile
{
    DECLARE_DYNAMIC(CHttpFile)
public:
    CHttpFile(HINTERNET hFile, LPCWSTR pstrVerb, LPCWSTR pstrObject, CHttpConnection* pConnection);

    // Header lines ending with CR LF (or a line break); dwHeadersLen -1 means up to the NUL.
    BOOL AddRequestHeaders(LPCWSTR pstrHeaders, DWORD dwFlags = HTTP_ADDREQ_FLAG_ADD_IF_NEW,
                           int dwHeadersLen = -1);
    // Sends the request with extra headers and a whole body.
    BOOL SendRequest(LPCWSTR pstrHeaders = nullptr, DWORD dwHeadersLen = 0, LPVOID lpOptional = nullptr,
                     DWORD dwOptionalLen = 0);
    // Starts a request whose body of dwTotalLen bytes follows through Write; EndRequest ends it.
    BOOL SendRequestEx(DWORD dwTotalLen, DWORD dwFlags = HSR_INITIATE, DWORD_PTR dwContext = 1);
    BOOL EndRequest(DWORD dwFlags = 0, LPINTERNET_BUFFERSW lpBuffIn = nullptr, DWORD_PTR dwContext = 1);

    // An answer header (HTTP_QUERY_*) as text or as a number; FALSE when it is not there.
    BOOL QueryInfo(DWORD dwInfoLevel, CString& str, LPDWORD lpdwIndex = nullptr) const;
    BOOL QueryInfo(DWORD dwInfoLevel, DWORD& dwResult, LPDWORD lpdwIndex = nullptr) const;
    BOOL QueryInfoStatusCode(DWORD& dwStatusCode) const;

    CString GetVerb() const { return m_strVerb; }
    CString GetObjectName() const { return m_strObject; }

protected:
    CString m_strVerb;
    CString m_strObject;
};
