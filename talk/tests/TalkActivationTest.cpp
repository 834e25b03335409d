// The activation of a talk client from declarations that need no server: the document id, the
// login type, the ready flag; what Reset keeps; whose talks are the user's.
#include <string>

#include "talk/CTalkClient.h"
#include "talk/tests/TalkTestSupport.h"

namespace {

using TalkActivation = TalkTest;

// A declaration with a TalkServer of the given attributes and classes.
std::wstring Declaration(
    const std::wstring& server, const std::wstring& classes,
    const std::wstring& identity = L"<Identity><docId>DECLARED</docId><uci>U7</uci></Identity>") {
  // The arguments are spliced in as raw markup, so a caller passes text that is already valid XML.
  // The activation name is fixed at A1, and the default identity supplies the docId DECLARED and
  // the uci U7 that the tests expect back.
  return L"<TalkActivate>" + identity + L"<TalkServer " + server +
         L"/><TalkClassDeclaration activationNm=\"A1\">" + classes +
         L"</TalkClassDeclaration></TalkActivate>";
}

// The class brings its one input along. A class without details has its scheme requested from the
// server, which would break the offline premise of these tests.
const std::wstring kDetailed =
    L"<TalkClass sq=\"1\" nm=\"Note\"><details><detail sq=\"1\" nm=\"Note\" elementNm=\"note\" size=\"99\" "
    L"mandatory=\"N\"/></details></TalkClass>";

// Each row activates a fresh client, so no login type, id or class carries over from the row
// before.
TEST_F(TalkActivation, DeclarationsThatNeedNoServer) {
  struct Case {
    const char* what;
    const wchar_t* docId;
    std::wstring text;
    // 1 for an accepted declaration, -1 for one that is refused.
    int result;
    // 0 when no login is asked for, 2 for "idpw" in either case, and 1 for "cookie", an unknown
    // text or a missing loginType.
    int loginType;
    // 1 only where activation succeeds and no login is needed; a refused declaration also leaves
    // 0.
    int ready;
    // Checked for refused rows too: a given id stays on the client even when the text does not
    // parse.
    const wchar_t* documentId;
  };
  const std::wstring url = L"URL=\"http://127.0.0.1:9/talk\"";
  const Case cases[] = {
      {"the given document id wins", L"GIVEN", Declaration(url, kDetailed), 1, 0, 1, L"GIVEN"},
      {"an empty one takes the declaration's", L"", Declaration(url, kDetailed), 1, 0, 1, L"DECLARED"},
      {"null likewise", nullptr, Declaration(url, kDetailed), 1, 0, 1, L"DECLARED"},
      {"idpw", L"D", Declaration(url + L" needLogin=\"Y\" loginType=\"idpw\"", kDetailed), 1, 2, 0, L"D"},
      {"IdPw in other case", L"D", Declaration(url + L" needLogin=\"Y\" loginType=\"IdPw\"", kDetailed), 1, 2,
       0, L"D"},
      {"cookie", L"D", Declaration(url + L" needLogin=\"Y\" loginType=\"cookie\"", kDetailed), 1, 1, 0, L"D"},
      {"another text", L"D", Declaration(url + L" needLogin=\"Y\" loginType=\"sso\"", kDetailed), 1, 1, 0,
       L"D"},
      {"no loginType", L"D", Declaration(url + L" needLogin=\"Y\"", kDetailed), 1, 1, 0, L"D"},
      {"needLogin N", L"D", Declaration(url + L" needLogin=\"N\" loginType=\"idpw\"", kDetailed), 1, 0, 1,
       L"D"},
      {"a lone class that needs a login", L"D",
       Declaration(url,
                   L"<TalkClass sq=\"1\" needLogin=\"Y\"><details><detail sq=\"1\" elementNm=\"note\"/>"
                   L"</details></TalkClass>"),
       1, 1, 0, L"D"},
      {"the first element that asks decides", L"D",
       Declaration(url + L" needLogin=\"Y\" loginType=\"cookie\"",
                   L"<TalkClass sq=\"1\" needLogin=\"Y\" loginType=\"idpw\"><details><detail sq=\"1\" "
                   L"elementNm=\"note\"/></details></TalkClass>"),
       1, 1, 0, L"D"},
      {"not XML", L"D", L"<TalkActivate", -1, 0, 0, L"D"},
      {"no class declaration", L"D", L"<TalkActivate><TalkServer URL=\"x\"/></TalkActivate>", -1, 0, 0, L"D"},
      {"no activation name", L"D",
       L"<TalkActivate><TalkClassDeclaration activationNm=\"\">" + kDetailed +
           L"</TalkClassDeclaration></TalkActivate>",
       -1, 0, 0, L"D"},
      // An activation name without classes and without a server: the activate request fails and
      // its empty answer is no declaration.
      {"no classes, no server", L"D", L"<TalkClassDeclaration activationNm=\"A\"/>", -1, 0, 0, L"D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTalkClient client;
    // Refused declarations must stay silent as well, so any message fails the row.
    client.messageSink = [](void*, LPCWSTR) { ADD_FAILURE() << "no message is shown"; };
    EXPECT_EQ(client.Activate(c.docId, c.text.c_str()), c.result);
    EXPECT_EQ(client.loginType, c.loginType);
    EXPECT_EQ(client.ready, c.ready);
    EXPECT_EQ(client.documentId, CString(c.documentId));
    // These values are shared by all accepted rows, which use the same url and the default
    // identity. An accepted row with another server or identity would need its own expectations.
    if (c.result > 0) {
      EXPECT_EQ(client.uci, CString(L"U7"));
      EXPECT_EQ(client.serverUrl, CString(L"http://127.0.0.1:9/talk"));
      EXPECT_EQ(client.classes.GetSize(), 1);
      // Holds for the rows with ready 0 too: being enabled does not wait for the login.
      EXPECT_TRUE(client.IsEnabled());
    } else {
      EXPECT_EQ(client.classes.GetSize(), 0);
    }
  }
  CTalkClient none;
  // Null text gives 0, unlike the -1 for text that is not XML.
  EXPECT_EQ(none.Activate(L"D", nullptr), 0);
  EXPECT_EQ(none.ready, 0);
}

TEST_F(TalkActivation, ResetKeepsTheIdentityAndTheLogin) {
  CTalkClient client;
  EXPECT_EQ(client.options, 3);
  EXPECT_EQ(client.ready, 0);
  EXPECT_EQ(client.lastErrorCode, 0);
  // needLogin without a loginType sets the login type to 1, the value that has to survive Reset
  // below.
  ASSERT_EQ(client.Activate(L"D", Declaration(L"URL=\"http://h/t\" needLogin=\"Y\"", kDetailed).c_str()), 1);
  // From here the fields are moved off their initial values, so that a field Reset leaves alone
  // can be told from one it restores.
  client.cookie = L"c=1";
  client.options = 0;
  client.ready = 1;
  client.modified = TRUE;
  client.lastErrorCode = -1;
  client.lastErrorText = L"old";
  ASSERT_NE(client.NewTalk(nullptr, 0, L"T"), nullptr);
  client.DeleteTalk(client.FindTalk(L"T"));
  client.Reset();
  // Back to the initial 3 seen on the new client, not to zero.
  EXPECT_EQ(client.options, 3);
  EXPECT_EQ(client.ready, 0);
  EXPECT_EQ(client.modified, FALSE);
  EXPECT_EQ(client.lastErrorCode, 0);
  EXPECT_TRUE(client.lastErrorText.IsEmpty());
  EXPECT_EQ(client.deletions.GetSize(), 0);
  EXPECT_EQ(client.classes.GetSize(), 0);
  EXPECT_EQ(client.serverUrl, CString(L"http://h/t"));
  EXPECT_EQ(client.documentId, CString(L"D"));
  EXPECT_EQ(client.uci, CString(L"U7"));
  EXPECT_EQ(client.activationName, CString(L"A1"));
  EXPECT_EQ(client.cookie, CString(L"c=1"));
  EXPECT_EQ(client.loginType, 1);
}

TEST_F(TalkActivation, WhoseTalksAreTheUsers) {
  CTalkClient client;
  ASSERT_EQ(client.Activate(L"D", Declaration(L"URL=\"http://h/t\"", kDetailed).c_str()), 1);
  // Set before the talks are made: "mine" is never given a talker identity here, yet must match
  // the local one once a login applies.
  client.localTalker->volumeId = L"VOL-1";
  client.localTalker->SetAttribute(L"nm", L"Kim");
  CTalk* mine = client.NewTalk(nullptr, 0, L"M");
  CTalk* other = client.NewTalk(nullptr, 0, L"O");
  CTalk* bare = client.NewTalk(nullptr, 0, L"B");
  ASSERT_TRUE(mine && other && bare);
  other->talker->volumeId = L"VOL-2";
  other->talker->SetAttribute(L"nm", L"KIM");
  delete bare->talker;
  // Cleared at once, so that nothing follows the pointer to the deleted talker.
  bare->talker = nullptr;
  // Without a login every talk is the user's.
  EXPECT_TRUE(client.IsMyTalk(mine));
  EXPECT_TRUE(client.IsMyTalk(other));
  EXPECT_TRUE(client.IsMyTalk(bare));
  // Changed by hand, without a new activation, so the same three talks are judged under both
  // rules.
  client.loginType = 1;
  EXPECT_TRUE(client.IsMyTalk(mine));
  EXPECT_FALSE(client.IsMyTalk(other));  // the same name in other case, another volume
  EXPECT_FALSE(client.IsMyTalk(bare));
  // Only the volume changes, and it differs from VOL-1 just in case. The answer turns to true, so
  // the volume decided the refusal above and is compared without regard to case.
  other->talker->volumeId = L"vol-1";
  EXPECT_TRUE(client.IsMyTalk(other));
}

}  // namespace
