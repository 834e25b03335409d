/*
 * Carries requests over three library objects, each made from the one before: Connect builds the
 * session and connection, and OpenRequest makes the request file. SendRequest, or BeginSend, Write
 * and EndSend in that order, sends the request and finishes in the base class's ReadStatus, which
 * calls back into QueryAnswer. Read then takes the body as it arrives, so a deadline or a cancel
 * can end it between pieces. Caught library exceptions are turned into stored errors by Fail.
 */
#include "services/http/WebRequest.h"

#include "platform/mfc/inet/CHttpConnection.h"
#include "platform/mfc/inet/CHttpFile.h"
#include "platform/mfc/inet/CInternetException.h"
#include "platform/mfc/inet/CInternetSession.h"
#include "services/http/HttpRules.h"

namespace {

const DWORD kConnectFlags = 0x80000002;  // reload, and the host name as given
// Every GET is fetched from the server instead of the library's cache, and its answer is not
// written there. The connection is kept for the requests that follow.
const DWORD kGetFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;
const DWORD kPostFlags = INTERNET_FLAG_EXISTING_CONNECT;

}  // namespace

WebRequest::WebRequest() = default;

// The base destructor could not do this: by then the transport methods of this class are gone, and
// Close is pure virtual in Request.
WebRequest::~WebRequest()
{
    Close();
}

// Takes over the exception: message and number are read first, then Delete ends it, so the caller
// must not touch it afterwards. An exception that is not the internet library's gets code -1.
int WebRequest::Fail(CException* e)
{
    wchar_t text[256] = {};
    e->GetErrorMessage(text, 256);
    int code = -1;
    if (CInternetException* inet = dynamic_cast<CInternetException*>(e))
        code = static_cast<int>(inet->m_dwError);
    SetError(code, text);
    e->Delete();
    return -1;
}

int WebRequest::Connect(LPCWSTR host, int port)
{
    m_host = host ? host : L"";
    m_port = port;
    try {
        // An earlier session is closed first, so one object can connect repeatedly. If a later
        // step throws, what was built stays in the members until the next Connect, Close or the
        // destructor frees it.
        Close();
        m_session = new CInternetSession(m_userAgent, 1, PRE_CONFIG_INTERNET_ACCESS, nullptr, nullptr, 0);
        // A timeout of 0 leaves the library's own values in place.
        if (m_timeoutMs > 0) {
            m_session->SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, m_timeoutMs);
            m_session->SetOption(INTERNET_OPTION_SEND_TIMEOUT, m_timeoutMs);
            m_session->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, m_timeoutMs);
        }
        m_connection = m_session->GetHttpConnection(m_host, kConnectFlags, static_cast<INTERNET_PORT>(port));
        if (m_timeoutMs > 0) {
            m_connection->SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, m_timeoutMs);
            m_connection->SetOption(INTERNET_OPTION_SEND_TIMEOUT, m_timeoutMs);
            m_connection->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, m_timeoutMs);
        }
        return 1;
    } catch (CException* e) {
        return Fail(e);
    }
}

int WebRequest::OpenRequest(LPCWSTR objectPath, bool isPost, bool secure)
{
    // The path is stored even when there is no connection, so a later call with a null path can
    // use it.
    if (objectPath)
        m_objectPath = objectPath;
    m_secure = secure;
    if (!m_session || !m_connection)
        return 0;
    try {
        // Only one request file exists at a time. Closing also nulls m_file, so if the open below
        // throws, no stale pointer is left.
        CloseRequest();
        static LPCWSTR acceptTypes[] = {L"*/*", nullptr};
        DWORD flags = isPost ? kPostFlags : kGetFlags;
        if (secure)
            flags |= INTERNET_FLAG_SECURE;
        m_file = m_connection->OpenRequest(isPost ? L"POST" : L"GET", m_objectPath, nullptr, 1, acceptTypes,
                                           nullptr, flags);
        if (m_file && m_timeoutMs > 0) {
            // Set on every handle: not every library passes them down from the session.
            m_file->SetOption(INTERNET_OPTION_SEND_TIMEOUT, m_timeoutMs);
            m_file->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, m_timeoutMs);
        }
        return m_file ? 1 : -1;
    } catch (CException* e) {
        return Fail(e);
    }
}

int WebRequest::SendRequest(LPCWSTR headers, DWORD headerLength, const void* body, DWORD bodyLength)
{
    if (!m_file)
        return 0;
    // The cookies must be in the system store before the send, because the library takes them from
    // there when it builds the request.
    ApplyCookies();
    try {
        if (!m_file->SendRequest(headers, headerLength, const_cast<void*>(body), bodyLength))
            return -1;
    } catch (CException* e) {
        return Fail(e);
    }
    // The result is therefore about the answer, not just the send: 1 for 200 or 206, 0 for another
    // status, -1 for a failure.
    return ReadStatus();
}

// Announces the body's full length and sends the headers. The Write calls that follow should add
// up to totalLength, and EndSend must come before any reading.
int WebRequest::BeginSend(DWORD totalLength)
{
    if (!m_file)
        return 0;
    ApplyCookies();
    try {
        return m_file->SendRequestEx(totalLength, HSR_INITIATE | HSR_SYNC) ? 1 : 0;
    } catch (CException* e) {
        return Fail(e);
    }
}

int WebRequest::EndSend()
{
    if (!m_file)
        return 0;
    try {
        if (!m_file->EndRequest())
            return 0;
    } catch (CException* e) {
        return Fail(e);
    }
    return ReadStatus();
}

// May be called with nothing open; nulling the pointer makes a second call harmless and tells
// HasOpenRequest that the next ranged read must open a request.
int WebRequest::CloseRequest()
{
    if (m_file) {
        m_file->Close();
        delete m_file;
        m_file = nullptr;
    }
    return 1;
}

// Closes in the reverse order of creation, since the file depends on the connection and the
// connection on the session. Host, port and path are kept.
int WebRequest::Close()
{
    CloseRequest();
    if (m_connection) {
        m_connection->Close();
        delete m_connection;
        m_connection = nullptr;
    }
    if (m_session) {
        m_session->Close();
        delete m_session;
        m_session = nullptr;
    }
    return 1;
}

// The name must bring its own colon: "Content-Type:" with "text/xml" gives "Content-Type:
// text/xml". Without replace, a header already present keeps its value. Success returns the length
// of the line, which is positive.
int WebRequest::AddHeader(LPCWSTR name, LPCWSTR value, bool replace)
{
    if (!m_file)
        return 0;
    CString line;
    line.Format(L"%s %s\n", name ? name : L"", value ? value : L"");
    return m_file->AddRequestHeaders(line, replace ? HTTP_ADDREQ_FLAG_REPLACE : HTTP_ADDREQ_FLAG_ADD_IF_NEW)
               ? line.GetLength()
               : 0;
}

// Goes to the library's shared cookie store and not to this request, so it needs no open session.
int WebRequest::SetCookie(LPCWSTR url, LPCWSTR name, LPCWSTR value)
{
    return CInternetSession::SetCookie(url, name, value) ? 1 : 0;
}

// All or nothing: the library's write reports trouble by throwing, so the result is the full
// length or -1, and SendFile treats anything but the full length as failure.
int WebRequest::Write(const void* data, int length)
{
    if (!m_file || length < 0)
        return -1;
    try {
        m_file->Write(data, static_cast<UINT>(length));
        return length;
    } catch (CException* e) {
        return Fail(e);
    }
}

// Keeps reading until length bytes are in or the body ends, so a short count means the end and 0
// means nothing was left. An error gives -1 even if some bytes were already copied.
int WebRequest::Read(void* buffer, int length)
{
    if (!m_file || length < 0)
        return -1;
    int total = 0;
    try {
        while (total < length) {
            if (m_cancel && m_cancel->load() != 0) {
                SetError(-5, L"ERROR: HTTP Request Canceled");
                return -1;
            }
            if (m_readUntil != 0 && GetTickCount64() >= m_readUntil) {
                // This exception is never thrown; it is built only to get the library's own text
                // for a time-out, so the error looks the same as a real one.
                CInternetException late(ERROR_INTERNET_TIMEOUT);
                wchar_t text[256] = {};
                late.GetErrorMessage(text, 256);
                SetError(ERROR_INTERNET_TIMEOUT, text);
                return -1;
            }
            // Only what has arrived: the library's read waits for every byte asked, however
            // slowly they come, and neither the deadline nor a cancel could end it.
            const ULONGLONG available = m_file->GetLength();
            if (available == 0)
                break;
            // Asks for the least of what is still wanted, one piece, and what has arrived: with
            // 1000 bytes wanted and 300 there, it reads 300 and goes round again, checking cancel
            // and deadline first.
            int want = length - total < kv::http::kReadPiece ? length - total : kv::http::kReadPiece;
            if (available < static_cast<ULONGLONG>(want))
                want = static_cast<int>(available);
            const UINT n = m_file->Read(static_cast<char*>(buffer) + total, static_cast<UINT>(want));
            if (n == 0)
                break;
            total += static_cast<int>(n);
        }
    } catch (CException* e) {
        return Fail(e);
    }
    return total;
}

CString WebRequest::GetResponseHeader(DWORD queryLevel) const
{
    CString value;
    if (m_file)
        m_file->QueryInfo(queryLevel, value);
    return value;
}

// Only the status code is required. The other queries may find nothing, and their fields then keep
// the defaults of HttpAnswer.
bool WebRequest::QueryAnswer(HttpAnswer& answer)
{
    if (!m_file) {
        SetError(-1, L"Receive Error");
        return false;
    }
    DWORD status = 0;
    if (!m_file->QueryInfoStatusCode(status)) {
        // Taken at once, before another call can change it. If it is 0, a fixed library error
        // stands in, so that a failure is not stored with code 0.
        const DWORD error = GetLastError();
        CInternetException e(error ? error : ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        wchar_t text[256] = {};
        e.GetErrorMessage(text, 256);
        SetError(static_cast<int>(e.m_dwError), text);
        return false;
    }
    answer.statusCode = static_cast<int>(status);
    m_file->QueryInfo(HTTP_QUERY_STATUS_TEXT, answer.statusText);
    m_file->QueryInfo(HTTP_QUERY_VERSION, answer.httpVersion);
    m_file->QueryInfo(HTTP_QUERY_CONTENT_TYPE, answer.contentType);
    CString length;
    // Read as text and converted to 64 bits, so a length beyond the range of a DWORD is kept
    // whole.
    if (m_file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, length))
        answer.contentLength = _wtoi64(length);
    m_file->QueryInfo(HTTP_QUERY_SET_COOKIE, answer.setCookie);
    m_file->QueryInfo(HTTP_QUERY_CONTENT_RANGE, answer.contentRange);
    return true;
}
