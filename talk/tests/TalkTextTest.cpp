// Talks texts in the two encodings a server or a book may use, and the UTF-8 the store writes,
// which the tools of other systems must read (the file this leaves is checked with xmllint
// and Python's ElementTree after the program).
#include <string>

#include "talk/CTalkClient.h"
#include "talk/tests/TalkTestSupport.h"

namespace {

using TalkText = TalkTest;

const wchar_t kTextDeclaration[] =
    L"<TalkActivate><TalkClassDeclaration activationNm=\"TEXT\"><TalkClass sq=\"1\"><details><detail "
    L"elementNm=\"note\" "
    L"size=\"1999\"/>"
    L"</details></TalkClass></TalkClassDeclaration></TalkActivate>";
const wchar_t kDocumentId[] = L"0123456789abcdef0123456789ABCDEF";

// The fixture made at build time: the text and its EUC-KR twin (iconv).
std::string Fixture(const wchar_t* name) {
  return ReadTestFile(kaviroTestBuildPathW((std::wstring(L"talk/fixtures/") + name).c_str()));
}

TEST_F(TalkText, EucKrTextsReadAsTheirUtf8Twins) {
  const std::string utf8 = Fixture(L"talks-hangul-utf8.xml");
  const std::string eucKr = Fixture(L"talks-hangul-euckr.xml");
  ASSERT_FALSE(utf8.empty());
  ASSERT_FALSE(eucKr.empty());
  ASSERT_NE(eucKr.find("encoding=\"EUC-KR\""), std::string::npos);
  ASSERT_NE(utf8, eucKr);

  CTalkClient fromUtf8, fromEucKr;
  for (CTalkClient* client : {&fromUtf8, &fromEucKr}) client->Activate(kDocumentId, kTextDeclaration);
  ASSERT_EQ(fromUtf8.LoadTalks(utf8.c_str()), 1);
  ASSERT_EQ(fromEucKr.LoadTalks(eucKr.c_str()), 1);
  const std::string written(fromUtf8.GetTalksXml());
  EXPECT_EQ(std::string(fromEucKr.GetTalksXml()), written);

  CTalk* a = fromEucKr.FindTalk(L"A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetFieldValue(nullptr), CString(L"오늘 배운 내용: 광합성"));
  EXPECT_EQ(a->talker->GetAttribute(L"nm"), CString(L"김민수"));
  EXPECT_EQ(a->talker->GetAttribute(L"company"), CString(L"한빛 중학교"));
  EXPECT_EQ(a->GetReplyCount(), 2);
  EXPECT_EQ(fromEucKr.FindTalk(L"B")->GetFieldValue(nullptr), CString(L"질문이 있어요 ]]"));
  EXPECT_EQ(fromEucKr.FindTalk(L"C")->GetFieldValue(nullptr), CString(L"선생님 답변 & 참고"));
  EXPECT_EQ(fromEucKr.uci, CString(L"반-3"));

  // What the store writes is UTF-8: the Hangul of the values in their UTF-8 bytes.
  EXPECT_NE(written.find(std::string(CW2A(L"오늘 배운 내용", CP_UTF8))), std::string::npos);
  ASSERT_TRUE(WriteTestFile(kaviroTestBuildPathW(L"talk/talks-written.xml"), written));

  // Bytes that are not EUC-KR: refused or read, never a crash, and the store stays as it was.
  std::string broken = eucKr;
  const size_t at = broken.find("<note>");
  if (at != std::string::npos) broken.insert(at + 6, "\xFF\xFE\x80");
  const int result = fromEucKr.LoadTalks(broken.c_str());
  EXPECT_TRUE(result == -1 || result == 1);
  if (result == -1) {
    EXPECT_EQ(std::string(fromEucKr.GetTalksXml()), written);
  }
}

}  // namespace
