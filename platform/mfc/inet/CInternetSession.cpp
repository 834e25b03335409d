/*
 * Opens one WinINet session, creates HTTP connections on it and reads or sets its DWORD options.
 * The constructor gets a handle or throws, so a finished object holds one until Close; after that
 * the option calls answer FALSE. The cookie functions use no session handle and go straight to the
 * system's store.
 */
#include "platform/mfc/inet/CInternetSession.h"

#include "platform/mfc/inet/CHttpConnection.h"
#include "platform/mfc/inet/CInternetException.h"

#include <vector>

IMPLEMENT_DYNAMIC(CInternetSession, CObject)

CInternetSession::CInternetSession(LPCWSTR pstrAgent, DWORD_PTR dwContext, DWORD dwAccessType,
                                   LPCWSTR pstrProxyName, LPCWSTR pstrProxyBypass, DWORD dwFlags)
    : m_hSession(nullptr), m_dwContext(dwContext)
{
    m_hSession =
        InternetOpenW(pstrAgent ? pstrAgent : L"", dwAccessType, pstrProxyName, pstrProxyBypass, dwFlags);
    if (!m_hSession)
        AfxThrowInternetException(m_dwContext);
}

CInternetSession::~CInternetSession()
{
    Close();
}

void CInternetSession::Close()
{
    if (m_hSession) {
        InternetCloseHandle(m_hSession);
        m_hSession = nullptr;
    }
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCWSTR pstrServer, INTERNET_PORT nPort,
                                                     LPCWSTR pstrUserName, LPCWSTR pstrPassword)
{
    // An INTERNET_PORT as second argument picks this overload and a DWORD the other. A plain int
    // converts equally well to both and does not compile, so callers cast the port.
    return GetHttpConnection(pstrServer, 0, nPort, pstrUserName, pstrPassword);
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCWSTR pstrServer, DWORD dwFlags, INTERNET_PORT nPort,
                                                     LPCWSTR pstrUserName, LPCWSTR pstrPassword)
{
    return new CHttpConnection(this, pstrServer, nPort, pstrUserName, pstrPassword, m_dwContext, dwFlags);
}

BOOL CInternetSession::SetOption(DWORD dwOption, DWORD dwValue, DWORD dwFlags)
{
    (void)dwFlags;
    return m_hSession && InternetSetOptionW(m_hSession, dwOption, &dwValue, sizeof dwValue);
}

BOOL CInternetSession::QueryOption(DWORD dwOption, DWORD& dwValue) const
{
    DWORD length = sizeof dwValue;
    return m_hSession && InternetQueryOptionW(m_hSession, dwOption, &dwValue, &length);
}

BOOL CInternetSession::SetCookie(LPCWSTR pstrUrl, LPCWSTR pstrCookieName, LPCWSTR pstrCookieData)
{
    return InternetSetCookieW(pstrUrl, pstrCookieName, pstrCookieData);
}

BOOL CInternetSession::GetCookie(LPCWSTR pstrUrl, LPCWSTR pstrCookieName, CString& strCookieData)
{
    strCookieData.Empty();
    DWORD size = 0;
    // The call without a buffer asks for the size. Any failure other than a short buffer ends
    // here, with the caller's string already emptied.
    if (!InternetGetCookieW(pstrUrl, pstrCookieName, nullptr, &size) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return FALSE;
    // The size is in bytes on some systems and in characters on others: room for either.
    std::vector<wchar_t> buffer(size + 2, L'\0');
    // Tells the second call the whole capacity: a reported 14 gives a buffer of 16 and passes 16.
    // The buffer starts zeroed, and the copy below stops at the first zero.
    size = static_cast<DWORD>(buffer.size());
    if (!InternetGetCookieW(pstrUrl, pstrCookieName, buffer.data(), &size))
        return FALSE;
    strCookieData = buffer.data();
    return TRUE;
}
