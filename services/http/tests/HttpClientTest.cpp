// The HTTP client against servers on 127.0.0.1 that log the raw requests they get.
#include "engine/core/base/ByteString.h"
#include "services/http/CHttpForm.h"
#include "services/http/CookieJar.h"
#include "services/http/HttpPostData.h"
#include "services/http/WebRequest.h"

#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <wininet.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!httptest::available())
            GTEST_SKIP() << "not run under tests/support/http/test_server.py";
        port = httptest::start("size=100000");
        ASSERT_NE(port, 0);
    }

    CString Url(const std::string& path) const { return CString(httptest::url(port, path).c_str()); }

    // The server's summary of the last exchange's request (the form's trimmed answer).
    static JsonValue Echo(const CStringA& text)
    {
        JsonValue value;
        std::string error;
        EXPECT_TRUE(parseJson(std::string(text.GetString(), text.GetLength()), &value, &error)) << error;
        return value;
    }

    static std::string TempPath(const char* name)
    {
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        return std::string(dir) + "kvhttp_" + std::to_string(GetCurrentProcessId()) + "_" + name;
    }

    // The last request the server logged.
    JsonValue LastRequest() const
    {
        const std::vector<JsonValue> all = httptest::requests(port, 1);
        return all.empty() ? JsonValue() : all.back();
    }

    int port = 0;
};

}  // namespace

TEST_F(HttpClientTest, GetJoinsTheQueryAndTrimsTheAnswer)
{
    CHttpForm form(nullptr, 0, false);
    form.SetFieldText("a", "1");
    form.SetFieldText("b", "2 3");
    form.SetFieldText("?POST_TYPE?", "text/plain");  // control entries are never sent
    form.SetFieldText("X-Kaviro:", "header value");
    ASSERT_EQ(form.Submit(Url("/echo?x=0"), false), 1) << CStringA(form.m_errorText).GetString();
    EXPECT_EQ(form.m_response[0], '{');  // the server's "\r\n " and " \r\n\t" are gone
    EXPECT_EQ(form.m_response[form.m_response.GetLength() - 1], '}');
    const JsonValue echo = Echo(form.m_response);
    EXPECT_EQ(echo.find("method")->text, "GET");
    EXPECT_EQ(echo.find("path")->text, "/echo?x=0&a=1&b=2%203");
    EXPECT_EQ(echo.find("headers")->find("x-kaviro")->text, "header value");
    EXPECT_EQ(echo.find("headers")->find("user-agent")->text.rfind("TavroHttpClient", 0), 0u);

    // A scheme written in capitals names the same server.
    CHttpForm upper(nullptr, 0, false);
    std::string capital = httptest::url(port, "/echo?y=1");
    capital.replace(0, 4, "HTTP");
    ASSERT_EQ(upper.Submit(CString(capital.c_str()), false), 1) << CStringA(upper.m_errorText).GetString();
    EXPECT_EQ(Echo(upper.m_response).find("path")->text, "/echo?y=1");

    // Only control entries: a GET without a query.
    CHttpForm bare(nullptr, 0, false);
    bare.SetFieldText("?POST_TYPE?", "text/plain");
    ASSERT_EQ(bare.Submit(Url("/echo"), true), 1);
    EXPECT_EQ(Echo(bare.m_response).find("path")->text, "/echo");
}

TEST_F(HttpClientTest, PostBodies)
{
    // Url-encoded fields.
    CHttpForm form(nullptr, 0, false);
    form.SetFieldText("name", "Kim Min-jun");
    form.SetFieldText("score", "100%");
    form.SetFieldText("name", "Lee");  // replaces the value, keeps the place
    ASSERT_EQ(form.Submit(Url("/echo"), true), 1);
    JsonValue echo = Echo(form.m_response);
    EXPECT_EQ(echo.find("method")->text, "POST");
    EXPECT_EQ(echo.find("headers")->find("content-type")->text, "application/x-www-form-urlencoded");
    EXPECT_EQ(echo.find("text"), nullptr);
    ASSERT_EQ(echo.find("form")->items.size(), 2u);
    EXPECT_EQ(echo.find("form")->items[0].items[1].text, "Lee");
    EXPECT_EQ(echo.find("form")->items[1].items[1].text, "100%");
    EXPECT_EQ(echo.find("declared_length")->number(), echo.find("body_length")->number());

    // Multipart with a file, a missing file and a field: parsed back by Python's email
    // parser without defects; the announced length is what was sent.
    const std::string upload = TempPath("photo.png");
    {
        FILE* f = fopen(upload.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < 70000; ++i)
            fputc((i * 13) & 255, f);
        fclose(f);
    }
    CHttpForm multi(nullptr, 0, false);
    multi.SetFieldText("title", "page 3\r\nanswers");
    multi.SetFieldText("&picture", upload.c_str());
    multi.SetFieldText("&gone", TempPath("missing.bin").c_str());
    multi.SetCookie("sid=42");
    ASSERT_EQ(multi.Submit(Url("/echo"), true), 1) << CStringA(multi.m_errorText).GetString();
    echo = Echo(multi.m_response);
    EXPECT_EQ(echo.find("defects")->number(), 0);
    EXPECT_EQ(echo.find("declared_length")->number(), echo.find("body_length")->number());
    const JsonValue* parts = echo.find("parts");
    ASSERT_EQ(parts->items.size(), 2u);
    EXPECT_EQ(parts->items[0].find("name")->text, "title");
    EXPECT_EQ(parts->items[0].find("text")->text, "page 3\r\nanswers");
    EXPECT_EQ(parts->items[1].find("name")->text, "picture");
    EXPECT_EQ(parts->items[1].find("filename")->text,
              "kvhttp_" + std::to_string(GetCurrentProcessId()) + "_photo.png");
    EXPECT_EQ(parts->items[1].find("size")->number(), 70000);
    EXPECT_NE(echo.find("headers")->find("cookie")->text.find("sid=42"), std::string::npos);
    remove(upload.c_str());

    // Raw data with its own type, zero bytes included; the plain fields stay behind.
    CHttpForm raw(nullptr, 0, false);
    raw.SetFieldText("ignored", "x");
    raw.SetField("?POST_DATA?", new ByteString("<a>\0</a>", 8));
    raw.SetFieldText("?POST_TYPE?", "text/xml;charset=UTF-8");
    ASSERT_EQ(raw.Submit(Url("/echo"), true), 1);
    echo = Echo(raw.m_response);
    EXPECT_EQ(echo.find("headers")->find("content-type")->text, "text/xml;charset=UTF-8");
    EXPECT_EQ(echo.find("body_length")->number(), 8);
    EXPECT_EQ(echo.find("path")->text, "/echo");

    // PostData puts the fields in the query and the data in the body.
    CHttpForm data(nullptr, 0, false);
    data.SetFieldText("doc", "7");
    ASSERT_GT(data.PostData(Url("/echo"), "<x/>", 4, "text/xml"), 0);
    echo = Echo(data.m_response);
    EXPECT_EQ(echo.find("path")->text, "/echo?doc=7");
    EXPECT_EQ(echo.find("text")->text, "<x/>");
}

TEST_F(HttpClientTest, RangedReadsAreExactOrRefused)
{
    WebRequest request;
    ASSERT_EQ(request.Open(Url("/bytes.bin")), 1);
    std::vector<char> buffer(40000);
    ASSERT_EQ(request.ReadRange(50000, 90000, buffer.data()), 40000);
    for (int i : {0, 1, 39999})
        EXPECT_EQ(static_cast<unsigned char>(buffer[i]), ((50000 + i) * 7 + (50000 + i) / 251) & 255) << i;
    // (Looked for among the server's requests, not taken as the last one: the log may also hold
    // a request the library made after it.)
    // (The entry is written once the answer is sent, so it may come a moment after the read.)
    bool ranged = false;
    for (int attempt = 0; attempt < 250 && !ranged; ++attempt) {
        if (attempt)
            Sleep(20);
        for (const JsonValue& r : httptest::requests(port)) {
            const JsonValue* range = r.find("range");
            ranged = ranged || (range && range->text == "bytes=50000-89999");
        }
    }
    EXPECT_TRUE(ranged) << "no request asked for bytes=50000-89999";

    // A server that ignores ranges answers 200: refused although the bytes came.
    const int whole = httptest::start("size=100000&ranges=0");
    WebRequest plain;
    ASSERT_EQ(plain.Open(CString(httptest::url(whole, "/bytes.bin").c_str())), 1);
    EXPECT_EQ(plain.ReadRange(0, 1000, buffer.data()), -1);
    EXPECT_EQ(plain.m_errorCode, 200);

    // A 206 whose Content-Length is short of the range: "Receive Error".
    const int shortServer = httptest::start("size=100000&short=1");
    WebRequest cut;
    ASSERT_EQ(cut.Open(CString(httptest::url(shortServer, "/bytes.bin").c_str())), 1);
    EXPECT_EQ(cut.ReadRange(0, 32768, buffer.data()), -1);
    EXPECT_EQ(cut.m_contentLength, 16384);
    EXPECT_EQ(cut.m_errorCode, -1);
    EXPECT_EQ(cut.m_errorText, L"Receive Error");
}

// The head of a remote open: one ranged GET tells the length and whether ranges are read; a
// server that ignores the range leaves the whole answer in the request, anything else is left
// to a plain GET.
TEST_F(HttpClientTest, TheHeadTellsTheLengthAndWhetherRangesAreRead)
{
    struct Case
    {
        std::string options, path;
        Request::HeadAnswer answer;
        int headBytes;
        long long length;
    } cases[] = {
        {"size=100000", "/bytes.bin", Request::kHeadRanged, 1024, 100000},
        {"size=300", "/bytes.bin", Request::kHeadRanged, 300, 300},  // the whole of a shorter file
        {"size=100000&ranges=0", "/bytes.bin", Request::kHeadWhole, 0, 100000},
        {"size=100000&short=1", "/bytes.bin", Request::kHeadOther, 0, 0},  // half the range
        {"size=0", "/bytes.bin", Request::kHeadOther, 0, 0},               // 416: nothing to serve
        {"size=100000", "/status/404", Request::kHeadOther, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options + " " + c.path);
        const int server = httptest::start(c.options);
        ASSERT_GT(server, 0);
        WebRequest request;
        ASSERT_EQ(request.Open(CString(httptest::url(server, c.path).c_str())), 1);
        char head[1024];
        int headBytes = -1;
        long long length = -1;
        EXPECT_EQ(request.ReadHead(head, sizeof head, &headBytes, &length), c.answer);
        EXPECT_EQ(headBytes, c.headBytes);
        EXPECT_EQ(length, c.length);
        for (int i = 0; i < headBytes; ++i)
            ASSERT_EQ(static_cast<unsigned char>(head[i]), (i * 7 + i / 251) & 255) << i;
        if (c.answer == Request::kHeadWhole) {
            // The request holds the whole file's answer, read from its first byte.
            std::vector<char> body(200000);
            EXPECT_EQ(request.Read(body.data(), static_cast<int>(body.size())), 100000);
            EXPECT_EQ(static_cast<unsigned char>(body[99999]), (99999 * 7 + 99999 / 251) & 255);
        }
        request.Close();
        const std::vector<JsonValue> log = httptest::requests(server, 1);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].find("headers")->find("range")->text, "bytes=0-1023");
    }
    // A server that cannot be reached: the request failed.
    WebRequest dead;
    ASSERT_EQ(dead.Open(CString(httptest::url(httptest::freePort(), "/bytes.bin").c_str())), 1);
    char head[1024];
    int headBytes = -1;
    long long length = -1;
    EXPECT_EQ(dead.ReadHead(head, sizeof head, &headBytes, &length), Request::kHeadFailed);
    EXPECT_NE(dead.m_errorCode, 0);
}

TEST_F(HttpClientTest, CookiesReachTheServer)
{
    // A cookie the form is given, and cookies an answer sets (kept when the form asks).
    CHttpForm login(nullptr, 0, false);
    login.m_keepAnswerCookies = true;
    ASSERT_EQ(login.Submit(Url("/setcookie?token=abc"), false), 1);
    CHttpForm form(nullptr, 0, false);
    form.SetCookie("class=3; path=/");
    ASSERT_EQ(form.Submit(Url("/echo"), false), 1);
    const std::string cookie = Echo(form.m_response).find("headers")->find("cookie")->text;
    EXPECT_NE(cookie.find("class=3"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("token=abc"), std::string::npos) << cookie;
    EXPECT_NE(LookupCookies(Url("/")).Find(L"class=3"), -1);
}

TEST_F(HttpClientTest, AnswersShortOfTheirLengthOrOverTheLimitFail)
{
    const int cut = httptest::start("size=100000&cut=5000");
    ASSERT_NE(cut, 0);
    CHttpForm partial(nullptr, 0, false);
    EXPECT_EQ(partial.Submit(CString(httptest::url(cut, "/bytes.bin").c_str()), false), 0);
    EXPECT_EQ(partial.m_errorText, L"ERROR: HTTP Answer Ended Early");
    EXPECT_TRUE(partial.m_response.IsEmpty());
    httptest::kill(cut);

    CHttpForm limited(nullptr, 0, false);
    limited.m_answerLimit = 50000;
    EXPECT_EQ(limited.Submit(Url("/bytes.bin"), false), 0);
    EXPECT_EQ(limited.m_errorText, L"ERROR: HTTP Answer Too Large");
    CHttpForm whole(nullptr, 0, false);
    whole.m_answerLimit = 100000;
    ASSERT_EQ(whole.Submit(Url("/bytes.bin"), false), 1);
    EXPECT_EQ(whole.m_response.GetLength(), 100000);

    // A cancel flag already set ends the read as cancelled.
    std::atomic<int> cancel{1};
    CHttpForm cancelled(nullptr, 0, false);
    cancelled.m_cancel = &cancel;
    EXPECT_EQ(cancelled.Submit(Url("/bytes.bin"), false), 0);
    EXPECT_EQ(cancelled.m_errorCode, -5);
}

TEST_F(HttpClientTest, ErrorCodes)
{
    // An invalid URL.
    WebRequest request;
    EXPECT_EQ(request.Open(L"ftp://127.0.0.1/x"), 0);
    EXPECT_EQ(request.m_errorCode, -1);
    EXPECT_EQ(request.m_errorText, L"ERROR: Invalid URL(ftp://127.0.0.1/x)");
    CHttpForm nohost(nullptr, 0, false);
    EXPECT_EQ(nohost.Submit(L"relative/path", false), 0);
    EXPECT_EQ(nohost.m_errorText, L"ERROR: Invalid URL(http://:80/relative/path)");

    // A bad status: its code and text, and a failed GET into a file leaves no file.
    const std::string answer = TempPath("answer.bin");
    CHttpForm missing(nullptr, 0, false);
    EXPECT_LT(missing.SendGet(Url("/status/404"), CString(answer.c_str())), 1);
    EXPECT_EQ(missing.m_errorCode, 404);
    EXPECT_EQ(missing.m_errorText, L"Not Found");
    EXPECT_EQ(GetFileAttributesA(answer.c_str()), INVALID_FILE_ATTRIBUTES);
    CHttpForm found(nullptr, 0, false);
    EXPECT_EQ(found.Get(Url("/bytes.bin"), CString(answer.c_str())), 1);
    WIN32_FILE_ATTRIBUTE_DATA info;
    ASSERT_TRUE(GetFileAttributesExA(answer.c_str(), GetFileExInfoStandard, &info));
    EXPECT_EQ(info.nFileSizeLow, 100000u);
    remove(answer.c_str());

    // A refused connection.
    const int dead = httptest::freePort();
    CHttpForm refused(CString(httptest::url(dead, "/x").c_str()), 0, false);
    EXPECT_EQ(refused.Submit(nullptr, false), 0);
    EXPECT_EQ(refused.m_errorCode, ERROR_INTERNET_CANNOT_CONNECT);
    EXPECT_FALSE(refused.m_errorText.IsEmpty());

    // A server that does not answer in time.
    const DWORD before = Request::GetDefaultTimeout();
    Request::SetDefaultTimeout(1000);
    CHttpForm slow(nullptr, 0, false);
    const DWORD start = GetTickCount();
    EXPECT_EQ(slow.Submit(Url("/stall?ms=4000"), false), 0);
    Request::SetDefaultTimeout(before);
    // The library's number for it: Wine's library reports the connection aborted.
    EXPECT_TRUE(slow.m_errorCode == ERROR_INTERNET_TIMEOUT ||
                slow.m_errorCode == ERROR_INTERNET_CONNECTION_ABORTED)
        << slow.m_errorCode;
    EXPECT_LT(GetTickCount() - start, 3500u);
}

TEST(HttpPostDataTest, BodiesAndLengths)
{
    HttpPostData raw("a=1\0b", 5, "text/plain");
    EXPECT_EQ(raw.GetBody(), "");  // not url-encoded: the raw bytes go whole
    EXPECT_EQ(raw.GetTotalLength(), 5);
    HttpPostData form("a=1\0b", 5, nullptr);
    EXPECT_EQ(form.GetContentType(), "application/x-www-form-urlencoded");
    EXPECT_EQ(form.GetBody(), "a=1");
    EXPECT_EQ(UrlEncode("a b+\xED"), "a%20b%2B%ED");
    EXPECT_EQ(GetMimeType("noext"), "application/vnd");
    EXPECT_EQ(GetFileNamePart("C:\\a\\b.txt"), "b.txt");
    EXPECT_EQ(GetFileLength("C:\\no\\such\\file"), 0);
}
