/*
 * Sends form fields, raw data or a file over HTTP and keeps the answer or the error in the object.
 * Fields are set first; Submit, SendGet and PostData then point the form at a URL, put the fields
 * into a body or the query, and leave the transfer to Exchange, which takes one WebRequest from
 * connecting to closing. A field's name decides its use: a trailing colon makes it a header or
 * cookie, and a few names between question marks steer Submit. Target, error and response are
 * members that later calls overwrite.
 */
#include "services/http/CHttpForm.h"
#include "services/text/WideCString.h"

#include "engine/core/base/ByteString.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/StringHashMap.h"
#include "services/http/CookieJar.h"
#include "services/http/HttpPostData.h"
#include "services/http/HttpRules.h"
#include "services/http/WebRequest.h"

#include <memory>
#include <string>

namespace {

using kv::services::ToCString;

// Narrow texts of the form are in the thread's code page.
CString Widen(const ByteString* text)
{
    if (!text || text->length == 0)
        return CString();
    // The first call only asks for the size. The length is given explicitly, so n counts no
    // terminator, and ReleaseBuffer(n) sets the end of the text.
    const int n = MultiByteToWideChar(CP_THREAD_ACP, 0, text->data, text->length, nullptr, 0);
    CString wide;
    if (n > 0) {
        MultiByteToWideChar(CP_THREAD_ACP, 0, text->data, text->length, wide.GetBuffer(n), n);
        wide.ReleaseBuffer(n);
    }
    return wide;
}

// The colon is part of the stored name and is what marks a field as a header. A null or empty name
// is none.
bool EndsWithColon(const ByteString* name)
{
    return name && name->length > 0 && name->data[name->length - 1] == ':';
}

}  // namespace

// The form owns both containers: m_fields finds a value by name, and m_names lists the names so
// that the fields can be walked.
CHttpForm::CHttpForm(LPCWSTR url, int port, bool secure)
    : m_fields(new StringHashMap(true, 17)), m_names(new PtrList())
{
    SetTarget(kv::http::formTarget(url, port, secure));
}

void CHttpForm::SetTarget(const kv::http::Target& target)
{
    m_scheme = ToCString(target.scheme);
    m_host = ToCString(target.host);
    m_path = ToCString(target.path);
    m_port = target.port;
    m_secure = target.secure;
}

CHttpForm::~CHttpForm()
{
    for (int i = 0; i < m_names->length; ++i) {
        ByteString* name = static_cast<ByteString*>(m_names->items[i]);
        // Values are reached through the name list, so each name must be listed once; a duplicate
        // would delete its value twice. SetField keeps it that way.
        delete static_cast<ByteString*>(m_fields->lookup(name));
        delete name;
    }
    delete m_fields;
    delete m_names;
}

// Takes over value in every case, even when name is null and it is simply deleted. A name is
// listed only when no old entry was replaced, which keeps m_names free of duplicates.
void CHttpForm::SetField(LPCSTR name, ByteString* value)
{
    if (!name) {
        delete value;
        return;
    }
    // Stored values are never null, so a null from remove below can only mean that the name was
    // not set.
    if (!value)
        value = new ByteString();
    // The old entry leaves the table: an entry shadowed by a newer one would still be walked.
    if (ByteString* old = static_cast<ByteString*>(m_fields->remove(name)))
        delete old;
    else
        m_names->append(new ByteString(name));
    m_fields->add(new ByteString(name), value);
}

void CHttpForm::SetFieldText(LPCSTR name, LPCSTR text)
{
    SetField(name, new ByteString(text ? text : ""));
}

void CHttpForm::SetCookie(LPCSTR text)
{
    // The colon sends this field through AddCookieHeaders, which puts it in the cookie store
    // instead of adding a header.
    SetFieldText("Cookie:", text);
}

// Null when the field isn't set. The value still belongs to the form, and the pointer is good only
// until that field is set again or the form is destroyed.
const ByteString* CHttpForm::Field(const char* name) const
{
    return static_cast<const ByteString*>(m_fields->lookup(name));
}

// The current target is the starting point for retargetForm, and its result is stored even when
// the URL is rejected. Rejection returns 0 with m_errorCode at -1 and a text built from that
// result.
int CHttpForm::ParseTargetURL(LPCWSTR url)
{
    kv::http::Target target;
    target.scheme = m_scheme.GetString();
    target.host = m_host.GetString();
    target.path = m_path.GetString();
    target.port = m_port;
    target.secure = m_secure;
    const bool valid = kv::http::retargetForm(url, target);
    SetTarget(target);
    if (valid)
        return 1;
    m_errorText = ToCString(kv::http::invalidFormURLText(target));
    m_errorCode = -1;
    return 0;
}

// The caller owns the new request; Exchange holds it in a unique_ptr.
WebRequest* CHttpForm::CreateRequest()
{
    WebRequest* request = new WebRequest();
    request->m_userData = m_userData;
    request->m_progress = m_progress;
    request->m_status = m_status;
    request->m_readUntil = m_readUntil;
    request->m_cancel = m_cancel;
    request->m_answerLimit = m_answerLimit;
    return request;
}

// Names come from m_names but values from fields, so a name without a value there is skipped. The
// count covers headers and cookies alike.
int CHttpForm::AddCookieHeaders(Request* request, StringHashMap* fields)
{
    if (!request || !fields)
        return 0;
    int count = 0;
    for (int i = 0; i < m_names->length; ++i) {
        const ByteString* name = static_cast<const ByteString*>(m_names->items[i]);
        const ByteString* value = static_cast<const ByteString*>(fields->lookup(name));
        if (!value || !EndsWithColon(name))
            continue;
        ++count;
        if (_stricmp(name->data, "Cookie:") == 0)
            StoreCookies(request->GetBaseURL(), Widen(value));
        else
            request->AddHeader(Widen(name), Widen(value), false);
    }
    return count;
}

int CHttpForm::StoreResponseCookies(LPCWSTR setCookie)
{
    if (!setCookie || !*setCookie)
        return 0;
    kv::http::CookieList cookies;
    kv::http::parseCookies(setCookie, cookies);
    std::wstring path = kv::http::cookieValue(cookies, L"path");
    // The last entry that isPathCookie accepts wins over the value looked up above; with neither,
    // the path is "/".
    for (const auto& cookie : cookies) {
        if (kv::http::isPathCookie(cookie.first))
            path = cookie.second;
    }
    if (path.empty())
        path = L"/";
    kv::http::Target target;
    target.scheme = m_scheme.GetString();
    target.host = m_host.GetString();
    target.port = m_port;
    target.secure = m_secure;
    return StoreCookies(ToCString(kv::http::answerCookieKey(target, path)), setCookie);
}

void CHttpForm::Report(LPCWSTR text)
{
    if (m_status)
        m_status(m_userData, text, 0);
}

// Encodes the fields as for a form body and adds them to m_path. Since it changes m_path, its
// callers run it once, after ParseTargetURL has set the target.
void CHttpForm::AppendQuery()
{
    if (m_fields->getCount() == 0)
        return;
    HttpPostData fields(m_fields, m_names);
    const CStringA body = fields.GetBody();
    m_path = ToCString(kv::http::appendQuery(std::wstring(m_path.GetString()),
                                             std::string_view(body.GetString(), body.GetLength())));
}

// Each step runs only while result is above zero, so the first failure skips ahead to the closing
// calls, which run either way. A null answerFile keeps the answer in m_response; otherwise it goes
// to that file. A result below 1 means failure.
int CHttpForm::Exchange(HttpPostData* body, bool post, LPCWSTR answerFile)
{
    std::unique_ptr<WebRequest> request(CreateRequest());
    int result = request->Connect(m_host, m_port);
    if (result > 0)
        result = request->OpenRequest(m_path, post, m_secure);
    // Header fields go in after the request is opened and before it is sent.
    if (result > 0 && m_fields->getCount() > 0)
        AddCookieHeaders(request.get(), m_fields);
    if (result > 0) {
        if (post) {
            request->ReportStatus(L"Sending Request (POST)...");
            result = request->Post(body);
        } else {
            request->ReportStatus(L"Sending Request (GET)...");
            result = request->SendRequest(nullptr, 0, nullptr, 0);
        }
    }
    if (result > 0) {
        // For a file, an error code already on the request counts as failure even if sending
        // returned a positive result.
        if (!answerFile)
            result = request->ReceiveToString();
        else
            result = request->m_errorCode != 0 ? -1 : request->ReceiveToFile(answerFile);
    }
    request->CloseRequest();
    request->Close();
    // The error is copied out while the request still exists. The answer file is removed so that a
    // partial answer can't be taken for a complete one.
    if (result < 1) {
        m_errorCode = request->m_errorCode;
        m_errorText = request->m_errorText;
        if (answerFile)
            _wremove(answerFile);
    } else {
        if (!answerFile) {
            m_response = request->m_response;
            // Line ends, tabs and spaces at both ends are dropped, so m_response may be shorter
            // than what was received.
            m_response.Trim("\r\n\t ");
        }
        if (m_keepAnswerCookies && !request->m_setCookie.IsEmpty())
            StoreResponseCookies(request->m_setCookie);
    }
    request.reset();
    Report(result > 0 ? L"Completed." : m_errorText.GetString());
    return result;
}

// The body comes from ?POST_DATA?, else from ?POST_FILE?, else from the fields. Only the last case
// can turn into a GET, when the fields give no body or allowPost is false; raw data and files are
// posted regardless.
int CHttpForm::Submit(LPCWSTR url, bool allowPost)
{
    if (!ParseTargetURL(url))
        return 0;
    const ByteString* answer = Field("?CONTENT_FILE?");
    // Kept in a variable because Exchange gets a pointer into it. Whether the field is set, not
    // its text, decides between a file and m_response.
    const CString answerFile = Widen(answer);
    const ByteString* type = Field("?POST_TYPE?");
    const CStringA contentType(type ? type->data : "");
    std::unique_ptr<HttpPostData> body;
    bool post = true;
    if (const ByteString* raw = Field("?POST_DATA?")) {
        body.reset(new HttpPostData(raw->data, raw->length, contentType));
    } else if (const ByteString* file = Field("?POST_FILE?")) {
        body.reset(new HttpPostData(file->data, contentType.IsEmpty() ? nullptr : contentType.GetString()));
    } else {
        body.reset(new HttpPostData(m_fields, m_names));
        if (body->GetTotalLength() < 1 || !allowPost) {
            post = false;
            AppendQuery();
        }
    }
    // For a GET, Exchange leaves the body unused. The result is reduced to 1 or 0 here, while
    // SendGet and PostFields return it as it comes.
    const int result = Exchange(body.get(), post, answer ? answerFile.GetString() : nullptr);
    return result > 0 ? 1 : 0;
}

// The fields travel in the query, so there is no body. The answer goes to a file, and m_response
// keeps its earlier value.
int CHttpForm::SendGet(LPCWSTR url, LPCWSTR fileName)
{
    if (!ParseTargetURL(url))
        return 0;
    AppendQuery();
    return Exchange(nullptr, false, fileName ? fileName : L"");
}

int CHttpForm::PostData(LPCWSTR url, const void* data, int length, LPCSTR contentType)
{
    if (!ParseTargetURL(url))
        return 0;
    // The body is taken up by data, so the fields go into the query.
    AppendQuery();
    HttpPostData body(data, length, contentType);
    return PostFields(&body);
}

// Posts to the target as it stands, without parsing a URL. Of the fields, only those named with a
// trailing colon are used, as headers or cookies. The caller keeps postData.
int CHttpForm::PostFields(HttpPostData* postData)
{
    return Exchange(postData, true, nullptr);
}
