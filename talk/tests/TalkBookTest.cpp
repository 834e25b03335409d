// A book that opens a textbook with its own talk declaration activates a real talk client
// against the talk server stand-in: the declaration's server, the class scheme asked for, a
// login by cookie, and the author name of the book taken from the local talker.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "book/tests/BookTestSupport.h"
#include "talk/CTalkClient.h"
#include "talk/TalkDeclarationReader.h"
#include "talk/rules/CTalkActivation.h"
#include "talk/tests/TalkTestSupport.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PdfFixture.h"

namespace {

class TalkBookFactory : public RecordingFactory {
public:
  BookTalkClient* CreateTalkClient() override {
    client = new CTalkClient();
    client->messageSink = [](void*, LPCWSTR) {};
    return client;
  }
  CTalkDeclarationReader* GetTalkDeclarationReader() override { return &reader; }
  CTalkClient* client = nullptr;  // the book's
  TalkDeclarationReader reader;
};

using TalkBook = TalkTest;

TEST_F(TalkBook, ABookActivatesItsClientAgainstTheDeclaredServer) {
  if (!httptest::available()) GTEST_SKIP() << "not run under tests/support/http/test_server.py";
  const int port = httptest::start("talk=1");
  ASSERT_NE(port, 0);
  const std::string documentId = "00112233445566778899AABBCCDDEEFF";
  const std::string declaration =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TalkActivate><TalkServer URL=\"" +
      httptest::url(port, "/talk") +
      "\" needLogin=\"Y\" loginType=\"cookie\"/><TalkClassDeclaration "
      "activationNm=\"SCHOOL\"><TalkClass sq=\"1\" nm=\"Note\"/></TalkClassDeclaration>"
      "</TalkActivate>";
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /Talk (" +
                    kv::talk::EncipherTalkDeclaration(documentId, declaration) + ") >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  const std::string path = WriteFixture(
      "talk-book.pdf", pdf.finishClassic("/Root 1 0 R /ID [<00112233445566778899aabbccddeeff> <00>]"));

  CBookTestApp app;
  TalkBookFactory factory;
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(WidePath(path)), 1);
  CTalkClient* client = factory.client;
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->documentId, CString(documentId.c_str()));
  EXPECT_EQ(client->serverUrl, CString(httptest::url(port, "/talk").c_str()));
  EXPECT_TRUE(client->IsEnabled());
  EXPECT_EQ(client->loginType, 1);
  EXPECT_EQ(client->ready, 0);  // it needs a login
  ASSERT_EQ(client->classes.GetSize(), 1);
  EXPECT_EQ(client->classes[0]->inputs.GetSize(), 1);  // the scheme came from the server

  EXPECT_EQ(client->Login(L"a=b"), 1);
  EXPECT_EQ(client->ready, 1);
  std::vector<std::string> paths;
  std::string cookie;
  for (const JsonValue& entry : httptest::requests(port, 2)) {
    paths.push_back(entry.find("path")->text);
    if (const JsonValue* value = entry.find("headers")->find("cookie")) cookie = value->text;
  }
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], "/talk?type=talkScheme&classSq=1");
  EXPECT_EQ(paths[1], "/talk?type=login");
  EXPECT_EQ(cookie, "a=b");
  book.reset();
  httptest::kill(port);
}

}  // namespace
