// One HTML-style form sent to a web server and the answer collected: fields, an optional
// cookie, extra headers and control entries that choose a raw body, a file body or a file
// to receive the answer into. GET with a query string or POST with a url-encoded, multipart,
// raw or file body, through a WebRequest made for each exchange.
//
// Control entries (names with ":", "=" or "?", never sent as fields): "Cookie:" (cookie text
// for the target site, stored in the cookie jar before sending), any other "Name:" (an extra
// request header), "?POST_DATA?" (a raw body), "?POST_FILE?" (a file sent whole as the body),
// "?POST_TYPE?" (their content type), "?CONTENT_FILE?" (a file that receives the answer).
#pragma once

#include <atomic>

#include "platform/mfc/base/CString.h"
#include "services/http/Request.h"

class ByteString;
class HttpPostData;
class PtrList;
class StringHashMap;
class WebRequest;
namespace kv::http {
struct Target;
}

class CHttpForm
{
public:
    // A URL starting with "http://" or "https://" (any case) gives scheme, host and path;
    // any other text is taken as the host.
    CHttpForm(LPCWSTR url, int port, bool secure);
    virtual ~CHttpForm();
    CHttpForm(const CHttpForm&) = delete;
    CHttpForm& operator=(const CHttpForm&) = delete;

    // Takes over the value; a name already set keeps its place and gets the new value.
    void SetField(LPCSTR name, ByteString* value);
    void SetFieldText(LPCSTR name, LPCSTR text);
    void SetCookie(LPCSTR text);

    // Re-aims the form (null keeps the target); 1 when the target is valid, else 0 with
    // "ERROR: Invalid URL(scheme://host:port/path)".
    int ParseTargetURL(LPCWSTR url);
    WebRequest* CreateRequest();
    // Stores "Cookie:" in the jar under the request's base URL and adds every other "Name:"
    // entry as a request header; the number of such entries.
    int AddCookieHeaders(Request* request, StringHashMap* fields);
    // Keeps cookies of an answer under the site with the cookie's path; the number kept.
    int StoreResponseCookies(LPCWSTR setCookie);

    // The general exchange: 1 on success, 0 on failure.
    int Submit(LPCWSTR url, bool allowPost);
    // A GET whose answer goes into the file (deleted on failure); 1 on success.
    int SendGet(LPCWSTR url, LPCWSTR fileName);
    int Get(LPCWSTR url, LPCWSTR fileName) { return SendGet(url, fileName); }
    // A POST of raw data to the URL; positive on success.
    int PostData(LPCWSTR url, const void* data, int length, LPCSTR contentType);
    // A POST of a ready body to the current target; positive on success.
    int PostFields(HttpPostData* postData);

    CString m_scheme;
    CString m_host;
    CString m_path;
    int m_port = 0;
    bool m_secure = false;
    CStringA m_response;
    CString m_errorText;
    int m_errorCode = 0;
    StringHashMap* m_fields;
    PtrList* m_names;
    bool m_keepAnswerCookies = false;
    void* m_userData = nullptr;
    HttpProgressCallback m_progress = nullptr;
    HttpStatusCallback m_status = nullptr;
    // Reads of the answers fail once the tick count (GetTickCount64) has passed this (0: never):
    // a whole exchange with a server that trickles ends in time.
    ULONGLONG m_readUntil = 0;
    // Reads end as cancelled (-5) once *m_cancel is non-zero (null: never).
    const std::atomic<int>* m_cancel = nullptr;
    // An answer read into m_response that grows past this many bytes fails (0: no limit).
    long long m_answerLimit = 0;

private:
    // The target's parts into the members the requests are made from.
    void SetTarget(const kv::http::Target& target);
    const ByteString* Field(const char* name) const;
    // Appends the url-encoded fields to the path as a query string.
    void AppendQuery();
    // Steps 4 to 9 of an exchange; answerFile null receives into the response text.
    int Exchange(HttpPostData* body, bool post, LPCWSTR answerFile);
    void Report(LPCWSTR text);
};
