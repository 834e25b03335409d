// An HTTP connection to one server: opens request files (CHttpFile) for a verb and an object
// path. The connection is made when the object is constructed.
#pragma once

#include "platform/mfc/inet/CInternetConnection.h"

class CHttpFile;

class CHttpConnection : public CInternetConnection
{
    DECLARE_DYNAMIC(CHttpConnection)
public:
    enum {
        HTTP_VERB_POST = 0,
        HTTP_VERB_GET = 1,
        HTTP_VERB_HEAD = 2,
        HTTP_VERB_PUT = 3,
        HTTP_VERB_LINK = 4,
        HTTP_VERB_DELETE = 5,
        HTTP_VERB_UNLINK = 6,
    };

    // Connects; throws CInternetException when the library refuses. The flags go to the
    // library's connect call.
    CHttpConnection(CInternetSession* pSession, LPCWSTR pstrServer,
                    INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER, LPCWSTR pstrUserName = nullptr,
                    LPCWSTR pstrPassword = nullptr, DWORD_PTR dwContext = 1, DWORD dwFlags = 0);

    // A new request file (the caller deletes it); throws CInternetException when the library
    // refuses. A null list of accept types sends none.
    CHttpFile* OpenRequest(LPCWSTR pstrVerb, LPCWSTR pstrObjectName, LPCWSTR pstrReferer = nullptr,
                           DWORD_PTR dwContext = 1, LPCWSTR* ppstrAcceptTypes = nullptr,
                           LPCWSTR pstrVersion = nullptr, DWORD dwFlags = INTERNET_FLAG_EXISTING_CONNECT);
    CHttpFile* OpenRequest(int nVerb, LPCWSTR pstrObjectName, LPCWSTR pstrReferer = nullptr,
                           DWORD_PTR dwContext = 1, LPCWSTR* ppstrAcceptTypes = nullptr,
                           LPCWSTR pstrVersion = nullptr, DWORD dwFlags = INTERNET_FLAG_EXISTING_CONNECT);
};
