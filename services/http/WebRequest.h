// The HTTP transport of Request over the layer's internet classes (the system's internet
// library): one session, one connection and one request file at a time, each owned. Every
// operation catches the library's exception, keeps its message (at most 255 characters) and
// number as the request's error and answers -1.
//
// Several byte-range streams of one document share one WebRequest: the reference count
// (1 at creation) counts them and the lock serialises their ranged reads. The count is atomic
// and taken without the lock: every object read makes a copy of the stream, and a ranged read
// from a slow server holds the lock for as long as it runs.
#pragma once

#include <atomic>

#include "platform/mfc/base/CCriticalSection.h"
#include "services/http/Request.h"

class CInternetSession;
class CHttpConnection;
class CHttpFile;
class CException;

class WebRequest : public Request
{
public:
    WebRequest();
    ~WebRequest() override;

    int Connect(LPCWSTR host, int port) override;
    // A null path reopens the stored one.
    int OpenRequest(LPCWSTR objectPath, bool isPost, bool secure) override;
    int SendRequest(LPCWSTR headers, DWORD headerLength, const void* body, DWORD bodyLength) override;
    int BeginSend(DWORD totalLength) override;
    int EndSend() override;
    int CloseRequest() override;
    int Close() override;
    int AddHeader(LPCWSTR name, LPCWSTR value, bool replace) override;
    int SetCookie(LPCWSTR url, LPCWSTR name, LPCWSTR value) override;
    int Write(const void* data, int length) override;
    int Read(void* buffer, int length) override;

    // An answer header by the library's query level (HTTP_QUERY_*); empty when absent.
    CString GetResponseHeader(DWORD queryLevel) const;

    CInternetSession* m_session = nullptr;
    CHttpConnection* m_connection = nullptr;
    CHttpFile* m_file = nullptr;
    std::atomic<LONG> m_refCount{1};
    CCriticalSection m_lock;

protected:
    bool HasOpenRequest() const override { return m_file != nullptr; }
    bool QueryAnswer(HttpAnswer& answer) override;

private:
    // Keeps the exception's message and number as the error; -1.
    int Fail(CException* e);
};
