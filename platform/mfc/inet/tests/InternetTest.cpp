/*
 * Runs the session, connection and file classes against a local HTTP server that the fixture
 * starts. The tests go the same way: open a session, get a connection, open a request, send it,
 * then read the answer. The /echo path answers with a JSON summary of the request, so a test can
 * check what really arrived at the server and not just what the calls returned.
 */
#include "platform/mfc/inet/CHttpConnection.h"
#include "platform/mfc/inet/CHttpFile.h"
#include "platform/mfc/inet/CInternetException.h"
#include "platform/mfc/inet/CInternetSession.h"

#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class InternetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, as does the failed
        // assertion on port below, so a body never sees port 0.
        if (!httptest::available())
            GTEST_SKIP() << "not run under tests/support/http/test_server.py";
        port = httptest::start("size=50000");
        ASSERT_NE(port, 0);
    }

    static std::string ReadAll(CHttpFile* file)
    {
        std::string body;
        char buffer[1000];
        // A read shorter than the buffer is not the end; the loop stops at 0. A failed read throws
        // through here and fails the test.
        while (UINT n = file->Read(buffer, sizeof buffer))
            body.append(buffer, n);
        return body;
    }

    // The server's summary of the request it got, as JSON.
    static JsonValue Echo(const std::string& body)
    {
        JsonValue value;
        std::string error;
        EXPECT_TRUE(parseJson(body, &value, &error)) << error << body;
        return value;
    }

    int port = 0;
};

}  // namespace

TEST_F(InternetTest, GetWithHeadersStatusAndBody)
{
    // Session, connection and file are declared in this order so that they are destroyed in
    // reverse: the request goes first and the session last.
    CInternetSession session(L"KvAgent");
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection(L"127.0.0.1", static_cast<INTERNET_PORT>(port)));
    // INTERNET_FLAG_RELOAD fetches from the server instead of the cache, so the echo describes
    // this very request.
    std::unique_ptr<CHttpFile> file(connection->OpenRequest(
        CHttpConnection::HTTP_VERB_GET, L"/echo?q=1", nullptr, 1, nullptr, nullptr, INTERNET_FLAG_RELOAD));
    EXPECT_TRUE(file->AddRequestHeaders(L"X-Test: one\r\n"));
    EXPECT_TRUE(file->SendRequest());
    DWORD status = 0;
    EXPECT_TRUE(file->QueryInfoStatusCode(status));
    EXPECT_EQ(status, 200u);
    CString type;
    EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_CONTENT_TYPE, type));
    EXPECT_EQ(type, L"application/json");
    CString missing;
    EXPECT_FALSE(file->QueryInfo(HTTP_QUERY_SET_COOKIE, missing));
    const JsonValue echo = Echo(ReadAll(file.get()));
    // Asserted, not expected, because the lines below dereference the result.
    ASSERT_NE(echo.find("headers"), nullptr);
    EXPECT_EQ(echo.find("path")->text, "/echo?q=1");
    EXPECT_EQ(echo.find("headers")->find("x-test")->text, "one");
    EXPECT_EQ(echo.find("headers")->find("user-agent")->text, "KvAgent");

    // A ranged GET of a file: 206, the range's bytes.
    std::unique_ptr<CHttpFile> ranged(connection->OpenRequest(L"GET", L"/bytes.bin"));
    // Both ends of a range count, so 100-199 is 100 bytes.
    ranged->SendRequest(L"Range: bytes=100-199\r\n");
    // status still holds 200 from the first request, so the 206 below has to come from this
    // answer.
    ranged->QueryInfoStatusCode(status);
    EXPECT_EQ(status, 206u);
    DWORD length = 0;
    EXPECT_TRUE(ranged->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, length));
    EXPECT_EQ(length, 100u);
    const std::string bytes = ReadAll(ranged.get());
    ASSERT_EQ(bytes.size(), 100u);
    // The byte expected at offset 100 is 700 & 255 = 188, which shows that the range began at the
    // right place and not at 0.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), (100 * 7) & 255);
}

TEST_F(InternetTest, BodyWrittenInPieces)
{
    CInternetSession session;
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection(L"127.0.0.1", static_cast<INTERNET_PORT>(port)));
    std::unique_ptr<CHttpFile> file(connection->OpenRequest(L"POST", L"/echo"));
    file->AddRequestHeaders(L"Content-Type: text/plain\r\n");
    const std::string part(3000, 'x');
    // The total is declared before any byte is sent: 3 * 3000 = 9000. The three writes must add up
    // to it, and EndRequest must come before the answer is read.
    file->SendRequestEx(static_cast<DWORD>(part.size() * 3), HSR_INITIATE | HSR_SYNC);
    for (int i = 0; i < 3; ++i)
        file->Write(part.data(), static_cast<UINT>(part.size()));
    EXPECT_TRUE(file->EndRequest());
    const JsonValue echo = Echo(ReadAll(file.get()));
    EXPECT_EQ(echo.find("declared_length")->number(), 9000);
    EXPECT_EQ(echo.find("body_length")->number(), 9000);
}

TEST_F(InternetTest, CookiesOfTheSystemStoreReachTheServer)
{
    const CString site = CString(httptest::url(port, "/").c_str());
    // Without an expiry date the cookie lasts no longer than the process. Cookies are chosen by
    // host, so the site has to match the host connected to below.
    ASSERT_TRUE(CInternetSession::SetCookie(site, L"kvsession", L"abc123"));
    CString stored;
    EXPECT_TRUE(CInternetSession::GetCookie(site, L"kvsession", stored));
    EXPECT_NE(stored.Find(L"abc123"), -1);
    CInternetSession session;
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection(L"127.0.0.1", static_cast<INTERNET_PORT>(port)));
    std::unique_ptr<CHttpFile> file(connection->OpenRequest(L"GET", L"/echo"));
    file->SendRequest();
    const JsonValue echo = Echo(ReadAll(file.get()));
    const JsonValue* cookie = echo.find("headers")->find("cookie");
    ASSERT_NE(cookie, nullptr);
    // Searched for, not compared, since the header may carry other cookies too.
    EXPECT_NE(cookie->text.find("kvsession=abc123"), std::string::npos);
}

TEST_F(InternetTest, ARefusedConnectionThrowsTheLibraryError)
{
    const int dead = httptest::freePort();
    ASSERT_NE(dead, 0);
    CInternetSession session;
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection(L"127.0.0.1", static_cast<INTERNET_PORT>(dead)));
    std::unique_ptr<CHttpFile> file(connection->OpenRequest(L"GET", L"/"));
    // Stays 0 when nothing is thrown, which fails the comparison at the end.
    DWORD error = 0;
    CString message;
    try {
        file->SendRequest();
    } catch (CInternetException* e) {
        error = e->m_dwError;
        wchar_t text[256];
        EXPECT_TRUE(e->GetErrorMessage(text, 256));
        message = text;
        // The exception was thrown by pointer, so the handler frees it, after the number and text
        // have been copied out.
        e->Delete();
    }
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
    EXPECT_FALSE(message.IsEmpty());
}
