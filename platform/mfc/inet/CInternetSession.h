// The root of the program's use of the system internet library: one library session with its
// user agent, access type and options, from which HTTP connections are opened. The system
// cookie store is reached through the static SetCookie and GetCookie.
#pragma once

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/base/CString.h"

#include <wininet.h>

class CHttpConnection;

class CInternetSession : public CObject
{
    DECLARE_DYNAMIC(CInternetSession)
public:
    // Opens the library session; throws CInternetException when the library refuses.
    explicit CInternetSession(LPCWSTR pstrAgent = nullptr, DWORD_PTR dwContext = 1,
                              DWORD dwAccessType = PRE_CONFIG_INTERNET_ACCESS,
                              LPCWSTR pstrProxyName = nullptr, LPCWSTR pstrProxyBypass = nullptr,
                              DWORD dwFlags = 0);
    ~CInternetSession() override;
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    virtual void Close();

    // A new connection to the server (the caller deletes it); throws CInternetException.
    CHttpConnection* GetHttpConnection(LPCWSTR pstrServer, INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                                       LPCWSTR pstrUserName = nullptr, LPCWSTR pstrPassword = nullptr);
    CHttpConnection* GetHttpConnection(LPCWSTR pstrServer, DWORD dwFlags,
                                       INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                                       LPCWSTR pstrUserName = nullptr, LPCWSTR pstrPassword = nullptr);

    BOOL SetOption(DWORD dwOption, DWORD dwValue, DWORD dwFlags = 0);
    BOOL QueryOption(DWORD dwOption, DWORD& dwValue) const;

    // The system cookie store, for every session of the process.
    static BOOL SetCookie(LPCWSTR pstrUrl, LPCWSTR pstrCookieName, LPCWSTR pstrCookieData);
    static BOOL GetCookie(LPCWSTR pstrUrl, LPCWSTR pstrCookieName, CString& strCookieData);

    DWORD_PTR GetContext() const { return m_dwContext; }
    operator HINTERNET() const { return m_hSession; }

protected:
    HINTERNET m_hSession;
    DWORD_PTR m_dwContext;
};
