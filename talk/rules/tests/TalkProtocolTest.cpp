/*
 * Checks the plain-text rules of the talk protocol: request URLs and queries, the login type,
 * joined lists of ids and MAC addresses, the volume identity and the standard font names. The
 * functions under test get their facts as arguments, so no server, network adapter or disk is
 * needed. Most tests are tables of inputs with the exact text expected, because a changed
 * separator, letter case or digit count would change what is sent.
 */
#include "talk/rules/TalkProtocol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace kv::talk;

TEST(TalkProtocol, RequestUrlsAddOneQuestionMarkAtMost) {
  struct Case {
    const wchar_t* server;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"http://h/talk.jsp", L"http://h/talk.jsp?type=pull&pdfDocId=DOC-1"},
      {L"http://h/talk.jsp?", L"http://h/talk.jsp?type=pull&pdfDocId=DOC-1"},
      // A URL with a query of its own gets the request's glued on, no separator added.
      {L"http://h/talk.jsp?site=7", L"http://h/talk.jsp?site=7type=pull&pdfDocId=DOC-1"},
      {L"http://h/a?b?", L"http://h/a?b?type=pull&pdfDocId=DOC-1"},
      {L"", L"?type=pull&pdfDocId=DOC-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(RequestUrl(c.server, PullQuery(L"DOC-1")), c.expected) << c.server;
}

TEST(TalkProtocol, QueryValuesAreEscapedSoTheyCannotAddParameters) {
  struct Case {
    std::wstring value;
    const wchar_t* escaped;
  };
  // Escaping works on UTF-8 bytes, with upper-case hex digits: "&" is byte 26 and becomes "%26",
  // and U+D55C becomes the three bytes ED 95 9C. A blank is written "%20", not "+". A lone
  // surrogate has no UTF-8 form and goes out as U+FFFD, bytes EF BF BD.
  const Case cases[] = {
      {L"Abc-123", L"Abc-123"},  // letters, digits and "-" travel unchanged
      {L"a_b.c", L"a_b.c"},
      {L"a&type=del", L"a%26type%3Ddel"},
      {L"x y+z#?%", L"x%20y%2Bz%23%3F%25"},
      {L"", L""},
      {L"\xD55C", L"%ED%95%9C"},                                      // UTF-8 bytes of a Hangul syllable
      {std::wstring(1, static_cast<wchar_t>(0xD800)), L"%EF%BF%BD"},  // a lone surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeQueryValue(c.value), c.escaped);
  // Unescaped, the id "kim&pw=1" would bring a second pw parameter into the request; escaped, it
  // stays one value.
  EXPECT_EQ(LoginWithPasswordQuery(L"kim&pw=1", L"p=w"), L"type=login&id=kim%26pw%3D1&pw=p%3Dw");
  EXPECT_EQ(ActivateQuery(L"SCHOOL-1"), L"type=activate&activateNm=SCHOOL-1");
  EXPECT_EQ(SchemeQuery(L"7"), L"type=talkScheme&classSq=7");
  EXPECT_EQ(LoginQuery(), L"type=login");
  EXPECT_EQ(PushQuery(), L"type=push");
  EXPECT_EQ(DeleteQuery(), L"type=del");
}

TEST(TalkProtocol, LoginTypeIsTakenFromTheFirstElementThatAsks) {
  struct Case {
    int current;
    bool needLogin;
    const wchar_t* loginType;
    int next;
  };
  // 0 means not decided yet. The first element that needs a login sets 2 for "idpw" in any letter
  // case and 1 for anything else, a null, empty or blank-padded text included. A value of 1 or 2
  // is then kept, whatever later elements say.
  const Case cases[] = {
      {0, true, L"idpw", 2}, {0, true, L"IDPW", 2},   {0, true, L"cookie", 1}, {0, true, L"other", 1},
      {0, true, nullptr, 1}, {0, true, L"", 1},       {0, true, L"idpw ", 1},  {0, false, L"idpw", 0},
      {1, true, L"idpw", 1}, {2, true, L"cookie", 2}, {2, false, nullptr, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextLoginType(c.current, c.needLogin, c.loginType), c.next)
        << c.current << " " << c.needLogin << " " << (c.loginType ? "set" : "null");
}

TEST(TalkProtocol, DeletionIdsAreJoinedByCarets) {
  EXPECT_EQ(JoinDeletionIds({}), "");
  EXPECT_EQ(JoinDeletionIds({"id1"}), "id1");
  EXPECT_EQ(JoinDeletionIds({"id1", "id2", "id3"}), "id1^id2^id3");
}

TEST(TalkProtocol, MacAddressListSkipsRepeatsAndOtherLengths) {
  // Bytes are written as two upper-case digits with no separator, so 00 1a 2b 3c 4d 5e reads
  // "001A2B3C4D5E", 12 characters per address.
  const std::uint8_t a[] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
  const std::uint8_t b[] = {0xFF, 0, 0, 0, 0, 1};
  const std::uint8_t c[] = {1, 2, 3, 4, 5, 6};
  const std::uint8_t eight[] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(JoinMacAddresses({}), "");
  EXPECT_EQ(JoinMacAddresses({{a, 6}, {a, 6}}), "001A2B3C4D5E");
  EXPECT_EQ(JoinMacAddresses({{a, 6}, {b, 6}, {c, 6}}), "001A2B3C4D5E|FF0000000001|010203040506");
  // Entries whose length is not 6 and an entry with a null pointer are passed over and leave no
  // stray "|" behind.
  EXPECT_EQ(JoinMacAddresses({{eight, 8}, {b, 6}, {nullptr, 6}, {eight, 0}}), "FF0000000001");
  // A repeat is found anywhere in the text, as the system's list has always been read.
  EXPECT_EQ(JoinMacAddresses({{b, 6}, {a, 6}, {b, 6}}), "FF0000000001|001A2B3C4D5E");
}

TEST(TalkProtocol, VolumeIdentityTakesTheGuidElseTheFreeSpace) {
  VolumeFacts guid;
  guid.serial = 0x12ab34cd;
  guid.guidPath = "\\\\?\\Volume{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}\\";
  guid.hasFreeSpace = true;
  // Eight digits of the serial, then the 32 hex digits between the braces in upper case without
  // their hyphens: 40 characters.
  EXPECT_EQ(VolumeIdentityText(guid), "12AB34CD0A1B2C3D4E5F60718293A4B5C6D7E8F9");
  EXPECT_EQ(VolumeIdentityText(guid).size(), 40u);

  VolumeFacts noBraces = guid;
  noBraces.guidPath = "\\\\?\\Volume0a1b\\";  // the free-space form is not tried then
  EXPECT_EQ(VolumeIdentityText(noBraces), "");

  VolumeFacts space;
  space.serial = 0;  // the volume's information could not be had
  space.hasFreeSpace = true;
  // Serial, total clusters, bytes per sector and sectors per cluster follow each other as eight
  // hex digits: 00000000, 00001000, 00000200 (512) and 00000008.
  space.totalClusters = 0x1000;
  space.bytesPerSector = 512;
  space.sectorsPerCluster = 8;
  EXPECT_EQ(VolumeIdentityText(space), "00000000000010000000020000000008");

  // With neither a GUID path nor free-space figures the identity is empty, not a serial of eight
  // zeros.
  EXPECT_EQ(VolumeIdentityText(VolumeFacts{}), "");
  VolumeFacts huge = guid;
  // 8 digits and 400 letters would make 408 characters; the text is cut at 259.
  huge.guidPath = "{" + std::string(400, 'a') + "}";
  EXPECT_EQ(VolumeIdentityText(huge).size(), 259u);

  // A path that does not start with a drive letter, such as a network share or an empty text,
  // falls back to "C:\".
  EXPECT_EQ(SystemVolumeRoot("D:\\Windows\\system32"), "D:\\");
  EXPECT_EQ(SystemVolumeRoot("\\\\server\\share"), "C:\\");
  EXPECT_EQ(SystemVolumeRoot(""), "C:\\");
}

TEST(TalkProtocol, StandardFontTable) {
  struct Case {
    const char* pdf;
    const char* face;
    int bold, italic;
  };
  const Case cases[] = {
      {"Courier", "Courier New", 0, 0},
      {"Courier-Bold", "Courier New", 1, 0},
      {"Courier-BoldOblique", "Courier New", 1, 1},
      {"Courier-Oblique", "Courier New", 0, 1},
      {"Helvetica", "Arial", 0, 0},
      {"Helvetica-Bold", "Arial", 1, 0},
      {"Helvetica-BoldOblique", "Arial", 1, 1},
      {"Helvetica-Oblique", "Arial", 0, 1},
      {"Times-Bold", "Times New Roman", 1, 0},
      {"Times-BoldItalic", "Times New Roman", 1, 1},
      {"Times-Italic", "Times New Roman", 0, 1},
      {"Times-Roman", "Times New Roman", 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that both flags are written even when the answer is 0.
    int bold = -1, italic = -1;
    const char* face = MapStandardFontName(c.pdf, &bold, &italic);
    ASSERT_NE(face, nullptr) << c.pdf;
    EXPECT_STREQ(face, c.face);
    EXPECT_EQ(bold, c.bold) << c.pdf;
    EXPECT_EQ(italic, c.italic) << c.pdf;
  }
  // Names match whole and by exact case: a bare "Times" or a blank after "Courier" is not found,
  // and "Symbol" has no entry.
  for (const char* other : {"helvetica", "Symbol", "", "Times", "Courier "}) {
    int bold = 7, italic = 7;
    EXPECT_EQ(MapStandardFontName(other, &bold, &italic), nullptr) << other;
    EXPECT_EQ(bold, 7);  // untouched
    EXPECT_EQ(italic, 7);
  }
  EXPECT_EQ(MapStandardFontName(nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
