/*
 * Runs one HTTP exchange over the virtual transport calls. Open parses a URL, connects and opens a
 * GET; a send then ends in ReadStatus, which copies the answer's status and headers into the
 * members by which the receiving and ranged methods judge the body. Bodies go out through Write
 * and come in through Read, so lengths, limits, progress and cancelling are handled here whatever
 * the transport. Errors are kept through SetError. The default timeout and fetch deadline are
 * shared by the whole process and are therefore atomic.
 */
#include "services/http/Request.h"
#include "services/text/WideCString.h"

#include "platform/mfc/base/AfxApp.h"
#include "services/http/CookieJar.h"
#include "services/http/HttpPostData.h"
#include "services/http/HttpRules.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Milliseconds. The constructor copies the value, so a change does not touch requests that already
// exist.
std::atomic<DWORD> g_defaultTimeout{30000};
// Milliseconds. It is looked up at the start of each ranged read, not copied at construction, so a
// change also reaches existing requests.
std::atomic<DWORD> g_defaultFetchDeadline{120000};

using kv::services::ToCString;

// Sets only what a base URL needs and leaves the path alone. The result follows the last Connect
// and OpenRequest.
kv::http::Target TargetOf(const Request& request)
{
    kv::http::Target target;
    target.host = request.m_host.GetString();
    target.port = request.m_port;
    target.secure = request.m_secure;
    return target;
}

}  // namespace

// The application name is joined straight onto the agent string, with no separator. Connect hands
// the string to the session, so a different m_userAgent must be set before connecting.
Request::Request() : m_timeoutMs(g_defaultTimeout.load())
{
    m_userAgent = L"TavroHttpClient";
    if (LPCWSTR app = AfxGetAppName())
        m_userAgent += app;
}

Request::~Request() = default;

void Request::SetDefaultTimeout(DWORD milliseconds)
{
    g_defaultTimeout = milliseconds;
}

DWORD Request::GetDefaultTimeout()
{
    return g_defaultTimeout.load();
}

void Request::SetDefaultFetchDeadline(DWORD milliseconds)
{
    g_defaultFetchDeadline = milliseconds;
}

DWORD Request::GetDefaultFetchDeadline()
{
    return g_defaultFetchDeadline.load();
}

// Replaces whatever error stood before; a caller that must keep an earlier one checks m_errorCode
// first, as ReadRangeTo does.
void Request::SetError(int code, LPCWSTR text)
{
    m_errorCode = code;
    m_errorText = text ? text : L"";
}

void Request::ReportStatus(LPCWSTR text)
{
    if (m_status)
        m_status(m_userData, text, 0);
}

CString Request::GetBaseURL() const
{
    return ToCString(kv::http::baseURL(TargetOf(*this)));
}

int Request::Open(LPCWSTR url)
{
    ReportStatus(L"Connecting...");
    kv::http::Target target;
    if (!kv::http::parseRequestURL(url ? url : L"", target)) {
        CString text;
        text.Format(L"ERROR: Invalid URL(%s)", url ? url : L"");
        SetError(-1, text);
        return 0;
    }
    m_secure = target.secure;
    const int connected = Connect(ToCString(target.host), target.port);
    if (connected <= 0)
        return connected;
    return OpenRequest(ToCString(target.path), false, target.secure);
}

// The base URL is built from m_host, m_port and m_secure, so this belongs after Connect and
// OpenRequest; the transport calls it just before sending.
void Request::ApplyCookies()
{
    const CString base = GetBaseURL();
    const CString text = LookupCookies(base);
    if (text.IsEmpty())
        return;
    kv::http::CookieList cookies;
    kv::http::parseCookies(std::wstring(text.GetString(), text.GetLength()), cookies);
    for (const auto& cookie : cookies) {
        // The jar's text can carry a path entry beside the real cookies, as in "class=3; path=/";
        // that entry must not be stored as a cookie of its own.
        if (!kv::http::isPathCookie(cookie.first))
            SetCookie(base, ToCString(cookie.first), ToCString(cookie.second));
    }
}

// Tries three kinds of body in order: the text from GetBody, raw data sent whole, and multipart
// written in pieces. The first two go out in one SendRequest; the last needs BeginSend, the writes
// and EndSend. A POST request must already be open.
int Request::Post(HttpPostData* data)
{
    ReportStatus(L"Sending Request (POST)...");
    if (!data)
        return 0;
    CString header;
    header.Format(L"Content-Type: %s\r\n", CString(data->GetContentType()).GetString());
    const CStringA body = data->GetBody();
    if (!body.IsEmpty())
        return SendRequest(header, static_cast<DWORD>(header.GetLength()), body.GetString(),
                           static_cast<DWORD>(body.GetLength()));
    if (data->HasRawData())
        return SendRequest(header, static_cast<DWORD>(header.GetLength()), data->GetRawData(),
                           static_cast<DWORD>(data->GetRawLength()));
    // BeginSend takes only a length, so the type has to be put on the open request beforehand. The
    // name carries its own colon because AddHeader puts just a space between name and value.
    AddHeader(L"Content-Type:", CString(data->GetContentType()), false);
    const long long total = data->GetTotalLength();
    // The announced length is a DWORD. A total of 4294967296 would become 0 in the cast below, so
    // it is refused before anything is sent.
    if (total > 0xFFFFFFFFLL) {
        SetError(-1, L"ERROR: Request body too large");
        return -1;
    }
    int result = BeginSend(static_cast<DWORD>(total));
    if (result <= 0)
        return result;
    const long long written = data->WriteMultipart(this);
    // Without a complete body EndSend is skipped, and no answer is read: 0 passes on a cancel, -1
    // an error.
    if (written <= 0)
        return written < 0 ? -1 : 0;
    return EndSend();
}

// The caller passes in the bytes sent before this file and gets the new total back, so progress
// runs on across several files of one body.
long long Request::SendFile(LPCSTR path, long long sent, long long total, long long limit)
{
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) {
        CString text;
        text.Format(L"ERROR: Cannot Open File(%s)", CString(path ? path : "").GetString());
        SetError(-10, text);
        return -1;
    }
    char piece[512];
    long long done = 0;
    bool cancelled = false, failed = false;
    while (limit < 0 || done < limit) {
        size_t want = sizeof piece;
        // The last piece is cut to the limit: with a limit of 1300 the reads ask for 512, 512 and
        // 276 bytes.
        if (limit >= 0 && limit - done < static_cast<long long>(want))
            want = static_cast<size_t>(limit - done);
        const size_t n = fread(piece, 1, want, f);
        if (n == 0)
            break;
        if (Write(piece, static_cast<int>(n)) != static_cast<int>(n)) {
            // Failure and cancel only set a flag and leave the loop, so that the file is closed on
            // every path.
            failed = true;
            break;
        }
        done += static_cast<long long>(n);
        sent += static_cast<long long>(n);
        if (m_progress && m_progress(m_userData, sent, total) == 0) {
            cancelled = true;
            break;
        }
    }
    fclose(f);
    if (failed)
        return -1;
    if (cancelled)
        return 0;
    if (limit >= 0 && done < limit) {
        // The body announced more bytes than the file now holds.
        CString text;
        text.Format(L"ERROR: Cannot Read File(%s)", CString(path).GetString());
        SetError(-10, text);
        return -1;
    }
    return sent;
}

int Request::WriteText(LPCSTR text)
{
    const int length = text ? static_cast<int>(strlen(text)) : 0;
    return Write(text, length);
}

// The output file is created, or emptied, before the first read, and is removed again on any later
// failure, so a partial file is not left looking like a whole one.
int Request::ReceiveToFile(LPCWSTR fileName)
{
    ReportStatus(fileName);
    FILE* f = fileName ? _wfopen(fileName, L"wb") : nullptr;
    if (!f) {
        CString text;
        text.Format(L"ERROR: Cannot Open File(%s)", fileName ? fileName : L"");
        SetError(-6, text);
        return -1;
    }
    std::unique_ptr<char[]> buffer(new char[kv::http::kReadPiece]);
    long long received = 0;
    int result = 1;
    while (true) {
        const int n = Read(buffer.get(), kv::http::kReadPiece);
        if (n < 0) {
            result = n;
            break;
        }
        if (n == 0)
            break;
        if (fwrite(buffer.get(), 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) {
            CString text;
            text.Format(L"ERROR: Cannot Write File(%s)", fileName);
            SetError(-6, text);
            result = -1;
            break;
        }
        received += n;
        // The total reported is 0 when the answer gave no Content-Length.
        if (m_progress && m_progress(m_userData, received, m_contentLength) == 0) {
            SetError(-5, L"ERROR: HTTP Request Canceled");
            result = -1;
            break;
        }
    }
    // Buffered bytes may reach the disk only at the close, so a full disk can first show here. An
    // earlier error is kept.
    if (fclose(f) != 0 && result > 0) {
        SetError(-6, L"ERROR: Cannot Write File");
        result = -1;
    }
    // The removal comes after the close because Windows will not delete a file that is open this
    // way.
    if (result < 0)
        _wremove(fileName);
    return result;
}

int Request::ReceiveToString()
{
    m_response.Empty();
    char buffer[4096];
    long long received = 0;
    while (true) {
        const int n = Read(buffer, 4095);
        if (n < 0)
            return n;
        if (n == 0)
            break;
        received += n;
        // Checked before appending, so the text never grows past the limit. Exactly the limit
        // passes: 100000 bytes with a limit of 100000 succeed.
        if (m_answerLimit > 0 && received > m_answerLimit) {
            m_response.Empty();
            SetError(-7, L"ERROR: HTTP Answer Too Large");
            return -1;
        }
        m_response.Append(buffer, n);
    }
    // A connection that ends before the length its answer announced gave part of a text,
    // which is no answer.
    if (m_contentLength > 0 && received < m_contentLength) {
        m_response.Empty();
        SetError(-8, L"ERROR: HTTP Answer Ended Early");
        return -1;
    }
    return 1;
}

// Starts from a fresh HttpAnswer, so a header absent from this answer resets its member instead of
// leaving the previous answer's value.
int Request::ReadStatus()
{
    HttpAnswer answer;
    if (!QueryAnswer(answer))
        return -1;
    m_statusCode = answer.statusCode;
    m_statusText = answer.statusText;
    m_httpVersion = answer.httpVersion;
    m_contentType = answer.contentType;
    m_contentLength = answer.contentLength;
    m_setCookie = answer.setCookie;
    m_contentRange = answer.contentRange;
    if (m_statusCode == 200 || m_statusCode == 206)
        return 1;
    // A status other than 200 or 206 gives 0, not -1; ReadHead relies on this to tell a server's
    // refusal from a failed request.
    SetError(m_statusCode, m_statusText);
    return 0;
}

namespace {

struct BufferSink
{
    char* buffer;
    long long at;
};

// Pieces arrive in order, so the running offset is all the state needed. The buffer given to
// ReadRange must have room for end - start bytes.
bool CopyToBuffer(void* user, const char* bytes, int count)
{
    BufferSink* sink = static_cast<BufferSink*>(user);
    memcpy(sink->buffer + sink->at, bytes, static_cast<size_t>(count));
    sink->at += count;
    return true;
}

}  // namespace

// On -1 the buffer may already hold part of the range.
int Request::ReadRange(int start, int end, char* buffer)
{
    if (!buffer)
        return -1;
    BufferSink sink{buffer, 0};
    return ReadRangeTo(start, end, CopyToBuffer, &sink);
}

int Request::ReadRangeTo(int start, int end, RangeSink sink, void* user)
{
    // With start at least 0 and below end, end - start is positive and fits an int.
    if (!sink || start < 0 || end <= start)
        return -1;
    // A request the caller opened is used as it is and left open. Otherwise the null path reopens
    // the stored one, and that request is closed at the end.
    const bool opened = !HasOpenRequest();
    if (opened && OpenRequest(nullptr, false, m_secure) <= 0)
        return -1;
    const DWORD deadline = GetDefaultFetchDeadline();
    const ULONGLONG before = m_readUntil;
    // The deadline is an absolute tick count: 120000 set at tick 500000 ends reads from tick
    // 620000 on. The old value is put back below, so later plain reads are not cut off by it.
    if (deadline > 0)
        m_readUntil = GetTickCount64() + deadline;
    CString header;
    // The header names the last byte itself, while end is one past it: 50000 to 90000 asks for
    // bytes=50000-89999.
    header.Format(L"Range: bytes=%ld-%ld\r\n", static_cast<long>(start), static_cast<long>(end - 1));
    const int sent = SendRequest(header, static_cast<DWORD>(header.GetLength()), nullptr, 0);
    int result = -1;
    if (sent > 0 && m_statusCode == 206) {
        const long long want = end - start;
        const long long limit = kv::http::rangeReadLimit(want, m_contentLength);
        long long got = 0;
        // An answer that starts elsewhere than asked would put its bytes at the wrong place.
        if (kv::http::contentRangeStartsAt(
                std::wstring(m_contentRange.GetString(), m_contentRange.GetLength()), start)) {
            char piece[kv::http::kReadPiece];
            while (got < limit) {
                const long long take =
                    limit - got < kv::http::kReadPiece ? limit - got : kv::http::kReadPiece;
                const int n = Read(piece, static_cast<int>(take));
                if (n <= 0 || !sink(user, piece, n))
                    break;
                got += n;
            }
        }
        // Only the full count succeeds. If 32768 bytes were asked and the answer announces 16384,
        // the result is -1 with "Receive Error", unless an error is already recorded.
        if (got == want) {
            result = static_cast<int>(got);
        } else if (m_errorCode == 0) {
            SetError(-1, L"Receive Error");
        }
    } else if (sent > 0) {
        // A 200 answer carries the whole resource, not the range.
        SetError(m_statusCode, m_statusText);
    }
    m_readUntil = before;
    if (opened)
        CloseRequest();
    return result;
}

// Both outputs are zeroed first and headBytes is set only after a full read, so a refused answer
// never reports part of a head. The request is left open in each case; closing it is the caller's
// part.
Request::HeadAnswer Request::ReadHead(char* buffer, int size, int* headBytes, long long* length)
{
    *headBytes = 0;
    *length = 0;
    if (!buffer || size <= 0)
        return kHeadOther;
    CString header;
    header.Format(L"Range: bytes=0-%ld\r\n", static_cast<long>(size - 1));
    const int sent = SendRequest(header, static_cast<DWORD>(header.GetLength()), nullptr, 0);
    if (sent < 0)
        return kHeadFailed;
    if (sent == 0)
        return kHeadOther;
    // The body is left unread here, so the caller can read the whole file from its first byte.
    if (m_statusCode == 200) {
        *length = m_contentLength > 0 ? m_contentLength : 0;
        return kHeadWhole;
    }
    kv::http::ContentRange range;
    if (m_statusCode != 206 ||
        !kv::http::parseContentRange(std::wstring(m_contentRange.GetString(), m_contentRange.GetLength()),
                                     range) ||
        range.first != 0 || range.total <= 0)
        return kHeadOther;
    // Exactly what was asked, or the whole of a shorter file.
    const long long want = range.total < size ? range.total : size;
    // With size 1024 and a file of 300 bytes, want is 300 and the range must end at byte 299. A
    // Content-Length of 0 means it was absent, so it is not compared.
    if (range.last + 1 != want || (m_contentLength > 0 && m_contentLength != want))
        return kHeadOther;
    int got = 0;
    while (got < want) {
        const int n = Read(buffer + got, static_cast<int>(want) - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got != want)
        return kHeadOther;
    *headBytes = got;
    *length = range.total;
    return kHeadRanged;
}
