/*
 * Sends one HTTP request and reads the status and headers of its answer. A request goes out whole
 * through SendRequest, or in pieces through SendRequestEx, writes of the body and EndRequest; only
 * then is there an answer to query. With no open handle the sending methods throw, while the
 * header methods return FALSE.
 */
#include "platform/mfc/inet/CHttpFile.h"

#include "platform/mfc/inet/CHttpConnection.h"
#include "platform/mfc/inet/CInternetException.h"

#include <vector>

IMPLEMENT_DYNAMIC(CHttpFile, CInternetFile)

CHttpFile::CHttpFile(HINTERNET hFile, LPCWSTR pstrVerb, LPCWSTR pstrObject, CHttpConnection* pConnection)
    : CInternetFile(hFile, pstrObject, pConnection, TRUE), m_strVerb(pstrVerb), m_strObject(pstrObject)
{
}

BOOL CHttpFile::AddRequestHeaders(LPCWSTR pstrHeaders, DWORD dwFlags, int dwHeadersLen)
{
    if (!m_hFile || !pstrHeaders)
        return FALSE;
    // WinINet takes a length of -1 as "measure up to the NUL", so any negative value is mapped to
    // it; lengths are in characters.
    return HttpAddRequestHeadersW(m_hFile, pstrHeaders,
                                  dwHeadersLen < 0 ? static_cast<DWORD>(-1L) : dwHeadersLen, dwFlags);
}

BOOL CHttpFile::SendRequest(LPCWSTR pstrHeaders, DWORD dwHeadersLen, LPVOID lpOptional, DWORD dwOptionalLen)
{
    if (!m_hFile)
        AfxThrowInternetException(m_dwContext, ERROR_INVALID_HANDLE);
    // Zero with headers present stands for an unmeasured string; passed on as it is, it would tell
    // WinINet that the headers have no length.
    if (pstrHeaders && dwHeadersLen == 0)
        dwHeadersLen = static_cast<DWORD>(wcslen(pstrHeaders));
    if (!HttpSendRequestW(m_hFile, pstrHeaders, dwHeadersLen, lpOptional, dwOptionalLen))
        AfxThrowInternetException(m_dwContext);
    return TRUE;
}

BOOL CHttpFile::SendRequestEx(DWORD dwTotalLen, DWORD dwFlags, DWORD_PTR dwContext)
{
    if (!m_hFile)
        AfxThrowInternetException(m_dwContext, ERROR_INVALID_HANDLE);
    INTERNET_BUFFERSW buffers = {};
    // WinINet checks the structure size; the zeroed fields mean no extra headers and no first
    // piece of the body.
    buffers.dwStructSize = sizeof buffers;
    buffers.dwBufferTotal = dwTotalLen;
    if (!HttpSendRequestExW(m_hFile, &buffers, nullptr, dwFlags, dwContext))
        AfxThrowInternetException(m_dwContext);
    return TRUE;
}

BOOL CHttpFile::EndRequest(DWORD dwFlags, LPINTERNET_BUFFERSW lpBuffIn, DWORD_PTR dwContext)
{
    if (!m_hFile)
        AfxThrowInternetException(m_dwContext, ERROR_INVALID_HANDLE);
    if (!HttpEndRequestW(m_hFile, lpBuffIn, dwFlags, dwContext))
        AfxThrowInternetException(m_dwContext);
    return TRUE;
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, CString& str, LPDWORD lpdwIndex) const
{
    // Emptied first, so a FALSE return never leaves an earlier value in str.
    str.Empty();
    if (!m_hFile)
        return FALSE;
    DWORD size = 0;
    // This call has no buffer and only asks for the size, so ERROR_INSUFFICIENT_BUFFER is the
    // expected outcome; other errors, such as a missing header, end the query.
    if (!HttpQueryInfoW(m_hFile, dwInfoLevel, nullptr, &size, lpdwIndex) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return FALSE;
    // The size is in bytes: 48 gives 24 + 2 = 26 characters, and the next line offers 52 bytes.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
    size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (!HttpQueryInfoW(m_hFile, dwInfoLevel, buffer.data(), &size, lpdwIndex))
        return FALSE;
    // On success the size no longer includes the terminator, so 46 bytes make a 23-character
    // string.
    str = CString(buffer.data(), static_cast<int>(size / sizeof(wchar_t)));
    return TRUE;
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, DWORD& dwResult, LPDWORD lpdwIndex) const
{
    dwResult = 0;
    if (!m_hFile)
        return FALSE;
    DWORD size = sizeof dwResult;
    // The flag makes WinINet convert the header text to a DWORD.
    return HttpQueryInfoW(m_hFile, dwInfoLevel | HTTP_QUERY_FLAG_NUMBER, &dwResult, &size, lpdwIndex);
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& dwStatusCode) const
{
    return QueryInfo(HTTP_QUERY_STATUS_CODE, dwStatusCode);
}
