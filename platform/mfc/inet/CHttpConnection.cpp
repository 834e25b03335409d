/*
 * Opens a WinINet HTTP connection in the constructor and creates request files on it. Opening a
 * request only prepares it; nothing is sent until the returned CHttpFile is told to send. Both
 * steps turn a null handle from the library into a CInternetException.
 */
#include "platform/mfc/inet/CHttpConnection.h"

#include "platform/mfc/inet/CHttpFile.h"
#include "platform/mfc/inet/CInternetException.h"
#include "platform/mfc/inet/CInternetSession.h"

IMPLEMENT_DYNAMIC(CHttpConnection, CInternetConnection)

CHttpConnection::CHttpConnection(CInternetSession* pSession, LPCWSTR pstrServer, INTERNET_PORT nPort,
                                 LPCWSTR pstrUserName, LPCWSTR pstrPassword, DWORD_PTR dwContext,
                                 DWORD dwFlags)
    : CInternetConnection(pSession, pstrServer, nPort, dwContext)
{
    // A null session passes a null handle, which the library refuses, so it ends in the same
    // exception.
    m_hConnection =
        InternetConnectW(pSession ? static_cast<HINTERNET>(*pSession) : nullptr, pstrServer, nPort,
                         pstrUserName, pstrPassword, INTERNET_SERVICE_HTTP, dwFlags, dwContext);
    // When this throws, the base part is already built and its destructor runs; it finds a null
    // handle and closes nothing.
    if (!m_hConnection)
        AfxThrowInternetException(dwContext);
}

CHttpFile* CHttpConnection::OpenRequest(LPCWSTR pstrVerb, LPCWSTR pstrObjectName, LPCWSTR pstrReferer,
                                        DWORD_PTR dwContext, LPCWSTR* ppstrAcceptTypes, LPCWSTR pstrVersion,
                                        DWORD dwFlags)
{
    HINTERNET file = HttpOpenRequestW(m_hConnection, pstrVerb, pstrObjectName, pstrVersion, pstrReferer,
                                      ppstrAcceptTypes, dwFlags, dwContext);
    if (!file)
        AfxThrowInternetException(dwContext);
    // The request handle passes to the new file object, which also records this connection.
    return new CHttpFile(file, pstrVerb, pstrObjectName, this);
}

CHttpFile* CHttpConnection::OpenRequest(int nVerb, LPCWSTR pstrObjectName, LPCWSTR pstrReferer,
                                        DWORD_PTR dwContext, LPCWSTR* ppstrAcceptTypes, LPCWSTR pstrVersion,
                                        DWORD dwFlags)
{
    // Indexed by the HTTP_VERB_ constants, so the order must match the enum: HTTP_VERB_DELETE is 5
    // and picks L"DELETE".
    static const wchar_t* const kVerbs[] = {L"POST", L"GET", L"HEAD", L"PUT", L"LINK", L"DELETE", L"UNLINK"};
    // Keeps values such as -1 or 7 from indexing outside the table.
    if (nVerb < HTTP_VERB_POST || nVerb > HTTP_VERB_UNLINK)
        AfxThrowInternetException(dwContext, ERROR_INVALID_PARAMETER);
    return OpenRequest(kVerbs[nVerb], pstrObjectName, pstrReferer, dwContext, ppstrAcceptTypes, pstrVersion,
                       dwFlags);
}
