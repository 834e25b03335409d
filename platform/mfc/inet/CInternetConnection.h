// A connection of a CInternetSession to one server and port. Closing or deleting it closes
// the library's handle; files opened on it must be closed first.
#pragma once

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/base/CString.h"

#include <wininet.h>

class CInternetSession;

class CInternetConnection : public CObject
{
    DECLARE_DYNAMIC(CInternetConnection)
public:
    CInternetConnection(CInternetSession* pSession, LPCWSTR pstrServer, INTERNET_PORT nPort,
                        DWORD_PTR dwContext);
    ~CInternetConnection() override;
    CInternetConnection(const CInternetConnection&) = delete;
    CInternetConnection& operator=(const CInternetConnection&) = delete;

    virtual void Close();
    // Options of the connection (timeouts and the like); requests opened later take them over.
    BOOL SetOption(DWORD dwOption, DWORD dwValue);

    CInternetSession* GetSession() const { return m_pSession; }
    CString GetServerName() const { return m_strServerName; }
    INTERNET_PORT GetPort() const { return m_nPort; }
    DWORD_PTR GetContext() const { return m_dwContext; }
    operator HINTERNET() const { return m_hConnection; }

protected:
    HINTERNET m_hConnection;
    CInternetSession* m_pSession;
    CString m_strServerName;
    INTERNET_PORT m_nPort;
    DWORD_PTR m_dwContext;
};
