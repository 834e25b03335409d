/*
 * Keeps a connection's session, server, port and context, and closes its WinINet handle; the
 * handle starts null and is opened by a derived class.
 */
#include "platform/mfc/inet/CInternetConnection.h"

IMPLEMENT_DYNAMIC(CInternetConnection, CObject)

CInternetConnection::CInternetConnection(CInternetSession* pSession, LPCWSTR pstrServer, INTERNET_PORT nPort,
                                         DWORD_PTR dwContext)
    : m_hConnection(nullptr), m_pSession(pSession), m_strServerName(pstrServer), m_nPort(nPort),
      m_dwContext(dwContext)
{
}

CInternetConnection::~CInternetConnection()
{
    Close();
}

void CInternetConnection::Close()
{
    if (m_hConnection) {
        InternetCloseHandle(m_hConnection);
        // Cleared so that the destructor, which calls Close again, does not close the handle
        // twice.
        m_hConnection = nullptr;
    }
}

BOOL CInternetConnection::SetOption(DWORD dwOption, DWORD dwValue)
{
    return m_hConnection && InternetSetOptionW(m_hConnection, dwOption, &dwValue, sizeof dwValue);
}
