// One HTTP exchange, apart from its transport: reading the target URL, applying the cookie
// jar, posting bodies, receiving answers into a file or a text, reading the answer's status
// and ranged reads. WebRequest gives it the transport.
//
// Results: 1 (or a positive count) for success, 0 when nothing could be done, negative for
// errors; the error code and text stay in the request. Own codes: -1 invalid URL, receive
// error or an exception without a number; -5 cancelled while receiving into a file; -6 the
// output file cannot be opened; -10 an input file cannot be opened or read; otherwise the
// HTTP status or the internet library's error number.
#pragma once

#include "platform/mfc/base/CString.h"

#include <atomic>

class HttpPostData;

// Progress: (user data, bytes so far, total bytes); answering 0 cancels.
typedef int (*HttpProgressCallback)(void* userData, long long done, long long total);
// What the request is doing: (user data, text, 0).
typedef void (*HttpStatusCallback)(void* userData, LPCWSTR text, int value);

// What Request::ReadStatus reads of an answer.
struct HttpAnswer
{
    int statusCode = -1;
    CString statusText;
    CString httpVersion;
    CString contentType;
    long long contentLength = 0;  // 0 when absent
    CString setCookie;
    CString contentRange;
};

class Request
{
public:
    Request();
    virtual ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // The transport.
    virtual int Connect(LPCWSTR host, int port) = 0;
    virtual int OpenRequest(LPCWSTR objectPath, bool isPost, bool secure) = 0;
    virtual int SendRequest(LPCWSTR headers, DWORD headerLength, const void* body, DWORD bodyLength) = 0;
    virtual int BeginSend(DWORD totalLength) = 0;
    virtual int EndSend() = 0;
    virtual int CloseRequest() = 0;
    virtual int Close() = 0;
    virtual int AddHeader(LPCWSTR name, LPCWSTR value, bool replace) = 0;
    virtual int SetCookie(LPCWSTR url, LPCWSTR name, LPCWSTR value) = 0;
    virtual int Write(const void* data, int length) = 0;
    virtual int Read(void* buffer, int length) = 0;

    // "http[s]://host[:port]/", the port only when it is not the scheme's default.
    CString GetBaseURL() const;
    // Reads the URL and opens a GET of its path; 0 with "ERROR: Invalid URL(...)" for a URL
    // that is not a lower-case http or https URL with a host.
    int Open(LPCWSTR url);
    // Hands the jar's cookies for the base URL to the system cookie store.
    void ApplyCookies();
    int Post(HttpPostData* data);
    // Writes the file (a path in the thread's code page) in pieces of 512 bytes, counting
    // them onto `sent` and reporting progress against `total`; at most `limit` bytes when it
    // is 0 or more, and then exactly that many or it fails. The final count, 0 when cancelled,
    // -1 when the file cannot be opened or read.
    long long SendFile(LPCSTR path, long long sent, long long total, long long limit = -1);
    int WriteText(LPCSTR text);
    int ReceiveToFile(LPCWSTR fileName);
    int ReceiveToString();
    // After a send: reads the answer's status and headers; 1 for 200 or 206, 0 with the
    // status as the error for others, -1 when the library failed.
    int ReadStatus();
    // Bytes start to end-1 of the resource into buffer; exactly end - start bytes from a 206
    // answer that starts where asked, else -1.
    int ReadRange(int start, int end, char* buffer);
    // The same with the bytes handed on in order, in pieces of at most 4096 bytes, as they
    // arrive; a sink answering false ends the read as a failure.
    typedef bool (*RangeSink)(void* user, const char* bytes, int count);
    int ReadRangeTo(int start, int end, RangeSink sink, void* user);

    // The first request of a document opened from a server (opened, nothing sent yet): a GET of
    // the file's first `size` bytes by range, which in one round trip tells the file's length,
    // whether the server reads ranges and what the head says. No whole-file GET goes first: a
    // whole body left unread is still sent and received to its end when its request closes.
    enum HeadAnswer {
        kHeadFailed = -1,  // the request failed (the error is kept)
        kHeadOther = 0,    // an answer of no use here (an error status, a range not served as
                           // asked): a plain GET decides
        kHeadRanged = 1,   // 206 from byte 0: *length is the file's, *headBytes its first bytes
                           // in buffer (size of them, or the whole file when shorter)
        kHeadWhole = 2,    // the range was ignored: the request holds the whole file's answer
                           // (*length from its Content-Length, 0 when absent)
    };
    HeadAnswer ReadHead(char* buffer, int size, int* headBytes, long long* length);

    void SetError(int code, LPCWSTR text);
    void ReportStatus(LPCWSTR text);

    // Connect, send and receive timeouts of requests made from now on (0: the library's).
    static void SetDefaultTimeout(DWORD milliseconds);
    static DWORD GetDefaultTimeout();
    // The whole time a ranged read may take (0: no limit). The receive timeout only ends a
    // read when nothing comes; a server that trickles a few bytes at a time would hold a
    // fetch, and the lock over it, for as long as it likes.
    static void SetDefaultFetchDeadline(DWORD milliseconds);
    static DWORD GetDefaultFetchDeadline();

    int m_errorCode = 0;
    CString m_errorText;
    CStringA m_response;
    int m_statusCode = -1;
    CString m_statusText;
    CString m_httpVersion;
    CString m_contentType;
    long long m_contentLength = 0;
    CString m_setCookie;
    CString m_contentRange;
    CString m_userAgent;
    CString m_host;
    int m_port = 0;
    CString m_objectPath;
    bool m_secure = false;
    DWORD m_timeoutMs;
    // Read fails with the library's time-out error once the tick count (GetTickCount64) has
    // passed this (0: never), and as cancelled (-5) once *m_cancel is non-zero.
    ULONGLONG m_readUntil = 0;
    const std::atomic<int>* m_cancel = nullptr;
    // ReceiveToString fails once the answer grows past this many bytes (0: no limit).
    long long m_answerLimit = 0;
    void* m_userData = nullptr;
    HttpProgressCallback m_progress = nullptr;
    HttpStatusCallback m_status = nullptr;

protected:
    // Whether a request file is open (ReadRange opens one when not).
    virtual bool HasOpenRequest() const = 0;
    // The answer's status and headers; false with the error set when the library failed.
    virtual bool QueryAnswer(HttpAnswer& answer) = 0;
};
