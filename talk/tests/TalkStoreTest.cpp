// The talk store of a client: the tree, merging Talks texts and files, the Talks document it
// writes, deleting and forgetting talks, the talkers and validation.
#include <memory>
#include <string>
#include <vector>

#include "talk/CTalkClient.h"
#include "talk/TalkXml.h"
#include "talk/tests/TalkTestSupport.h"
#include "tests/support/ProcessMemoryParts.h"

namespace {

using TalkStore = TalkTest;

const wchar_t kDeclaration[] =
    L"<TalkActivate><TalkClassDeclaration activationNm=\"LOCAL\"><TalkClass sq=\"1\" nm=\"Note\"><details>"
    L"<detail sq=\"1\" nm=\"Note\" elementNm=\"note\" size=\"1999\" mandatory=\"N\"/></details></TalkClass>"
    L"</TalkClassDeclaration></TalkActivate>";

struct TalkSpec {
  std::string id, upper, stamp, value;
  std::string volume = "";
};

// A Talks text of the document with the talks, in the order given.
std::string TalksText(const std::string& docId, const std::vector<TalkSpec>& talks,
                      const std::string& uci = "U1", bool identity = true) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Talks>";
  if (identity) text += "<Identity><docId>" + docId + "</docId><uci>" + uci + "</uci></Identity>";
  for (const TalkSpec& t : talks) {
    text += "<Talk talkId=\"" + t.id + "\" upperTalkId=\"" + t.upper + "\" classSq=\"1\" tstamp=\"" +
            t.stamp + "\">";
    if (!t.volume.empty())
      text +=
          "<talker volumeId=\"" + t.volume + "\" macAddr=\"\"><userinfo nm=\"" + t.volume + "\"/></talker>";
    if (t.upper.empty()) text += "<appearance page=\"1\">PEEvPg==</appearance>";
    text += "<contents><note><![CDATA[" + t.value + "]]></note></contents></Talk>";
  }
  return text + "</Talks>";
}

// The text without the line breaks and tabs a serialiser may indent with (the tests' values
// hold none).
std::string Compact(const std::string& text) {
  std::string compact;
  for (char c : text)
    if (c != '\r' && c != '\n' && c != '\t') compact += c;
  return compact;
}

// The talkIds of a Talks text's "Talk" elements, in document order, separated by blanks.
std::string TalkOrder(const std::string& text) {
  std::string order;
  size_t at = 0;
  while ((at = text.find("<Talk talkId=\"", at)) != std::string::npos) {
    at += 14;
    const size_t end = text.find('"', at);
    if (!order.empty()) order += ' ';
    order += text.substr(at, end - at);
  }
  return order;
}

std::string TopLevel(CTalkClient& client) {
  std::string ids;
  for (int i = 0; i < client.GetTalkCount(); ++i) {
    if (!ids.empty()) ids += ' ';
    ids += Narrow(client.GetTalk(i)->talkId);
  }
  return ids;
}

struct Client : CTalkClient {
  explicit Client(const wchar_t* docId = L"DOC1") {
    Activate(docId, kDeclaration);
    delete localTalker;  // this machine's; the cases want a talker of their own
    localTalker = new CTalker();
    localTalker->volumeId = L"LOCAL";
  }
};

TEST_F(TalkStore, TalksAreWrittenDepthFirstAfterTheIdentity) {
  Client client;
  client.uci = L"U9";
  CTalk* a = client.NewTalk(nullptr, 0, L"A");
  CTalk* b = client.NewTalk(a, 0, L"B");
  CTalk* c = client.NewTalk(a, 0, L"C");
  CTalk* d = client.NewTalk(b, 0, L"D");
  ASSERT_TRUE(a && b && c && d);
  EXPECT_EQ(d->upperTalkId, CString(L"B"));
  EXPECT_EQ(d->parent, b);
  const std::string text = Compact(std::string(client.GetTalksXml()));
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
  EXPECT_NE(text.find("<Talks><Identity><docId>DOC1</docId><uci>U9</uci></Identity><Talk talkId=\"A\""),
            std::string::npos)
      << text;
  EXPECT_EQ(TalkOrder(text), "A B D C") << text;
  // Every talk is a "Talk" directly under "Talks": none nests another.
  EXPECT_EQ(text.find("</Talk></Talk>"), std::string::npos);
  EXPECT_EQ(text.find("<Talk talkId=\"B\""), text.find("</Talk><Talk talkId=\"B\"") + 7);

  // The text reads back into another client as the same tree.
  Client other;
  EXPECT_EQ(other.LoadTalks(text.c_str()), 1);
  EXPECT_EQ(TopLevel(other), "A");
  EXPECT_EQ(TalkOrder(std::string(other.GetTalksXml())), "A B D C");
  EXPECT_EQ(other.uci, CString(L"U9"));
  ASSERT_TRUE(other.FindTalk(L"D"));
  EXPECT_EQ(other.FindTalk(L"D")->parent, other.FindTalk(L"B"));
}

TEST_F(TalkStore, MergingKeepsTheNewerCopyOfEachTalk) {
  const std::string s1 = "20261216090000100", s2 = "20261216090000200";
  struct Case {
    const char* what;
    std::vector<TalkSpec> held;
    std::string docId;
    std::vector<TalkSpec> text;
    int result;
    const char* topLevel;
    const char* valueOfA;
    const char* queued;
  };
  const Case cases[] = {
      {"an equal stamp keeps the held talk",
       {{"A", "", s1, "held"}},
       "DOC1",
       {{"A", "", s1, "text"}},
       1,
       "A",
       "held",
       ""},
      {"a greater stamp replaces it and queues the old id once",
       {{"A", "", s1, "held"}},
       "DOC1",
       {{"A", "", s2, "text"}, {"A", "", s2 + "9", "again"}},
       1,
       "A",
       "again",
       "A"},
      {"a smaller stamp keeps it",
       {{"A", "", s2, "held"}},
       "DOC1",
       {{"A", "", s1, "text"}},
       1,
       "A",
       "held",
       ""},
      {"an orphan reply becomes top-level",
       {},
       "DOC1",
       {{"A", "", s1, "a"}, {"R", "X", s1, "r"}},
       1,
       "A R",
       "a",
       ""},
      {"a docId differing in case is ours", {}, "doc1", {{"A", "", s1, "a"}}, 1, "A", "a", ""},
      {"another document's talks: 0, nothing changes",
       {{"A", "", s1, "held"}},
       "DOC2",
       {{"B", "", s1, "b"}},
       0,
       "A",
       "held",
       ""},
      {"another document without talks: 1", {{"A", "", s1, "held"}}, "DOC2", {}, 1, "A", "held", ""},
      {"a talk naming itself stays top-level", {}, "DOC1", {{"A", "A", s1, "a"}}, 1, "A", "a", ""},
      {"a two-cycle stays top-level",
       {},
       "DOC1",
       {{"A", "B", s1, "a"}, {"B", "A", s1, "b"}},
       1,
       "A B",
       "a",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Client client;
    if (!c.held.empty()) {
      ASSERT_EQ(client.LoadTalks(TalksText("DOC1", c.held).c_str()), 1);
    }
    client.uci = L"mine";
    EXPECT_EQ(client.LoadTalks(TalksText(c.docId, c.text).c_str()), c.result);
    EXPECT_EQ(TopLevel(client), c.topLevel);
    ASSERT_TRUE(client.FindTalk(L"A"));
    EXPECT_EQ(Narrow(client.FindTalk(L"A")->GetFieldValue(nullptr)), c.valueOfA);
    std::string queued;
    for (INT_PTR i = 0; i < client.deletions.GetSize(); ++i) queued += Narrow(client.deletions[i]);
    EXPECT_EQ(queued, c.queued);
    EXPECT_EQ(client.uci, CString(c.result == 1 && c.docId != "DOC2" ? L"U1" : L"mine"));
  }
}

TEST_F(TalkStore, BadTextsLeaveTheStoreAsItWas) {
  Client client;
  ASSERT_EQ(client.LoadTalks(TalksText("DOC1", {{"A", "", "1", "a"}}).c_str()), 1);
  const std::string before(client.GetTalksXml());
  struct Case {
    const char* what;
    std::string text;
    int result;
  };
  const Case cases[] = {
      {"not XML", "<Talks><Talk", -1},
      {"empty", "", -1},
      // Refused, or read without talks: either way nothing changes.
      {"an external entity",
       "<!DOCTYPE Talks [<!ENTITY e SYSTEM \"file:///c:/windows/win.ini\">]><Talks>&e;</Talks>", 1},
      {"a wrong root", "<Talk talkId=\"B\"/>", 1},
      {"another document", TalksText("OTHER", {{"B", "", "1", "b"}}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int result = client.LoadTalks(c.text.c_str());
    const bool entity = c.text.find("<!ENTITY") != std::string::npos;
    EXPECT_TRUE(result == c.result || (entity && result == -1)) << result;
    EXPECT_EQ(std::string(client.GetTalksXml()), before);
  }
  EXPECT_EQ(client.LoadTalks(nullptr), -1);

  // An external entity in a value of our own document never brings a file's text in.
  const int result = client.LoadTalks(
      "<!DOCTYPE Talks [<!ENTITY e SYSTEM "
      "\"file:///c:/windows/win.ini\">]><Talks><Identity><docId>DOC1</docId>"
      "</Identity><Talk talkId=\"X\" classSq=\"1\" "
      "tstamp=\"1\"><contents><note>[&e;]</note></contents></Talk></Talks>");
  if (result == 1 && client.FindTalk(L"X")) {
    EXPECT_LE(client.FindTalk(L"X")->GetFieldValue(nullptr).GetLength(), 2);
  }

  // A text without "Identity" is an empty document id's: a client with an empty id takes it.
  Client anonymous(L"");
  EXPECT_EQ(anonymous.LoadTalks(TalksText("", {{"A", "", "1", "a"}}, "", false).c_str()), 1);
  EXPECT_EQ(TopLevel(anonymous), "A");
  EXPECT_EQ(client.LoadTalks(TalksText("", {{"Z", "", "1", "z"}}, "", false).c_str()), 0);
}

TEST_F(TalkStore, RepeatedAndEmptyIdsLoseNoTalk) {
  Client client;
  // Two talks without id, one without attributes at all, and an id twice in one text.
  const std::string text =
      "<Talks><Identity><docId>DOC1</docId></Identity><Talk talkId=\"\" tstamp=\"1\"/><Talk/>"
      "<Talk talkId=\"A\" tstamp=\"1\"/><Talk talkId=\"A\" tstamp=\"2\"/><Talk talkId=\"A\" "
      "tstamp=\"2\"/></Talks>";
  EXPECT_EQ(client.LoadTalks(text.c_str()), 1);
  EXPECT_EQ(client.talkMap.Count(), 3u);
  EXPECT_EQ(client.GetTalkCount(), 3);
  EXPECT_EQ(client.FindTalk(L"A")->tstamp, CString(L"2"));
  for (int i = 0; i < client.GetTalkCount(); ++i) EXPECT_EQ(client.GetTalk(i)->talkId.GetLength() > 0, true);
  EXPECT_EQ(client.FindTalk(L""), nullptr);
}

// Texts that repeat ids, leave them out or nest cycles, merged again and again: every talk
// replaced is deleted, none is lost, and after a reset the C run-time's heap is back where it
// was (our talks are all allocated there; the parser keeps its own heaps).
TEST_F(TalkStore, MergesLeakNoReplacedTalk) {
  const std::string text =
      "<Talks><Identity><docId>DOC1</docId></Identity><Talk/><Talk talkId=\"\"/>"
      "<Talk talkId=\"A\" upperTalkId=\"B\" tstamp=\"1\"/><Talk talkId=\"B\" upperTalkId=\"A\" tstamp=\"1\"/>"
      "<Talk talkId=\"A\" upperTalkId=\"B\" tstamp=\"2\"/><Talk talkId=\"C\" upperTalkId=\"A\" "
      "tstamp=\"1\"/></Talks>";
  Client client;
  auto round = [&] {
    for (int i = 0; i < 5; ++i) ASSERT_EQ(client.LoadTalks(text.c_str()), 1);
    client.Reset();
    client.Activate(L"DOC1", kDeclaration);
  };
  round();  // the parser's and the map's first allocations
  const ProcessMemoryParts before = MeasureProcessMemory();
  for (int i = 0; i < 20; ++i) round();
  const ProcessMemoryParts after = MeasureProcessMemory();
  EXPECT_LE(after.crtHeapBusy, before.crtHeapBusy + 4096)
      << before.crtHeapBusy << " before, " << after.crtHeapBusy << " after";
}

// 100,000 talks in one text, and a value of a megabyte (far past any size): merged whole, and
// the value written cut. (Wine's parser alone takes about 17 s for a value of 10 MB, so the
// value here is smaller.)
TEST_F(TalkStore, HugeTextsAreMergedWhole) {
  std::string text = "<Talks><Identity><docId>DOC1</docId></Identity>";
  const int count = 100000;
  text.reserve(count * 48);
  for (int i = 0; i < count; ++i) text += "<Talk talkId=\"t" + std::to_string(i) + "\" tstamp=\"1\"/>";
  text += "</Talks>";
  Client client;
  ASSERT_EQ(client.LoadTalks(text.c_str()), 1);
  EXPECT_EQ(client.GetTalkCount(), count);
  EXPECT_EQ(client.talkMap.Count(), static_cast<size_t>(count));

  const std::string big =
      "<Talks><Identity><docId>DOC1</docId></Identity><Talk talkId=\"big\" classSq=\"1\" "
      "tstamp=\"1\"><contents><note>" +
      std::string(1 << 20, 'x') + "</note></contents></Talk></Talks>";
  Client other;
  ASSERT_EQ(other.LoadTalks(big.c_str()), 1);
  EXPECT_EQ(other.FindTalk(L"big")->GetFieldValue(nullptr).GetLength(), 1 << 20);
  const std::string written(other.GetTalksXml());
  EXPECT_NE(written.find("<note><![CDATA[" + std::string(1999, 'x') + "]]></note>"), std::string::npos);
  EXPECT_EQ(written.find(std::string(2000, 'x')), std::string::npos);
}

TEST_F(TalkStore, ImportTakesEveryTalkOfTheFileAndItsUci) {
  TestTempFolder folder;
  Client client;
  client.LoadTalks(
      TalksText("DOC1", {{"A", "", "20990101000000000", "held"}, {"K", "", "1", "kept"}}).c_str());
  const std::wstring path = folder.Path(L"other.xml");
  ASSERT_TRUE(
      WriteTestFile(path, TalksText("SOMEONE-ELSE", {{"A", "", "1", "file"}, {"B", "A", "1", "b"}}, "U7")));
  EXPECT_EQ(client.ImportTalks(path.c_str()), 0);
  EXPECT_EQ(Narrow(client.FindTalk(L"A")->GetFieldValue(nullptr)), "file");  // whatever the stamps
  EXPECT_EQ(client.FindTalk(L"B")->parent, client.FindTalk(L"A"));
  EXPECT_TRUE(client.FindTalk(L"K"));
  EXPECT_EQ(client.uci, CString(L"U7"));
  EXPECT_EQ(client.ImportTalks(folder.Path(L"missing.xml").c_str()), -1);
}

TEST_F(TalkStore, DeletingForgettingAndFinding) {
  Client client;
  CTalk* a = client.NewTalk(nullptr, 0, L"A");
  CTalk* b = client.NewTalk(a, 0, L"B");
  CTalk* c = client.NewTalk(b, 0, L"C");
  ASSERT_TRUE(a && b && c);
  // A reply's parent decides its upperTalkId, whatever id was given.
  EXPECT_EQ(b->upperTalkId, CString(L"A"));
  EXPECT_EQ(client.NewTalk(nullptr, 5, L"X"), nullptr);
  EXPECT_EQ(client.FindTopLevelTalk(L"a"), a);
  EXPECT_EQ(client.FindTopLevelTalk(L"b"), nullptr);
  EXPECT_EQ(client.FindTalk(L"a"), nullptr);  // the map is exact
  EXPECT_EQ(client.FindClass(L"1"), client.classes[0]);

  client.DeleteTalk(b);  // a reply: nothing queued, its own reply goes too
  EXPECT_EQ(client.deletions.GetSize(), 0);
  EXPECT_EQ(client.FindTalk(L"B"), nullptr);
  EXPECT_EQ(client.FindTalk(L"C"), nullptr);
  EXPECT_EQ(a->GetReplyCount(), 0);

  CTalk* d = client.NewTalk(a, 0, L"D");
  client.DeleteTalk(a);
  ASSERT_EQ(client.deletions.GetSize(), 1);
  EXPECT_EQ(client.deletions[0], CString(L"A"));
  EXPECT_EQ(client.FindTalk(L"D"), nullptr);
  EXPECT_EQ(client.GetTalkCount(), 0);
  (void)d;

  // The talker list: one per volume, the local talker past its end, none of a deleted talk.
  client.LoadTalks(
      TalksText("DOC1", {{"P", "", "1", "p", "V1"}, {"Q", "P", "1", "q", "v1"}, {"R", "", "1", "r", "V2"}})
          .c_str());
  ASSERT_EQ(client.CollectTalkers(), 2);
  EXPECT_EQ(client.GetTalker(2), client.localTalker);
  EXPECT_EQ(client.FindTalker(L"v2"), client.GetTalker(1));
  client.DeleteTalk(client.FindTalk(L"P"));
  ASSERT_EQ(client.talkers.GetSize(), 1);
  EXPECT_EQ(client.talkers[0]->volumeId, CString(L"V2"));
  client.Reset();
  EXPECT_EQ(client.talkers.GetSize(), 0);
  EXPECT_EQ(client.GetTalker(0), client.localTalker);
}

TEST_F(TalkStore, ValidationAnswersTheFirstFault) {
  Client client;
  client.options &= ~CTalkClient::kRepairValues;  // set from construction on
  client.classes[0]->inputs[0]->mandatory = 1;
  EXPECT_EQ(client.ValidateTalks(), 1);  // no talks
  CTalk* a = client.NewTalk(nullptr, 0, L"A");
  a->SetAppearance(1, "<A/>");
  a->SetFieldValue(nullptr, L"fine");
  CTalk* b = client.NewTalk(a, 0, L"B");
  EXPECT_EQ(client.ValidateTalks(), -3);
  client.options |= CTalkClient::kRepairValues;
  EXPECT_EQ(client.ValidateTalks(), 1);
  EXPECT_EQ(b->GetFieldValue(nullptr), CString(L" "));
}

// Chains and texts far deeper than the stack: loading, writing, deleting and resetting walk them
// without recursion.
TEST_F(TalkStore, TenThousandDeepReplyChains) {
  const int depth = 10000;
  std::vector<TalkSpec> chain;
  for (int i = 0; i < depth; ++i)
    chain.push_back({"t" + std::to_string(i), i ? "t" + std::to_string(i - 1) : "", "1", "v"});
  Client client;
  ASSERT_EQ(client.LoadTalks(TalksText("DOC1", chain).c_str()), 1);
  ASSERT_EQ(client.GetTalkCount(), 1);
  const std::string text(client.GetTalksXml());
  EXPECT_EQ(TalkOrder(text).substr(0, 8), "t0 t1 t2");
  CTalk* middle = client.FindTalk(L"t5000");
  ASSERT_TRUE(middle);
  client.DeleteTalk(middle);
  EXPECT_EQ(client.talkMap.Count(), 5000u);

  CTalk* top = client.NewTalk(nullptr, 0, L"deep");
  CTalk* at = top;
  for (int i = 0; i < depth; ++i) at = client.NewTalk(at, 0, nullptr);
  client.Reset();
  EXPECT_EQ(client.GetTalkCount(), 0);
  EXPECT_EQ(client.talkMap.Count(), 0u);
}

TEST_F(TalkStore, AFailedSaveKeepsTheEarlierFile) {
  TestTempFolder folder;
  Client client;
  client.NewTalk(nullptr, 0, L"A");
  const std::wstring path = folder.Path(L"talks.xml");
  ASSERT_EQ(client.SaveTalksXml(path.c_str()), 1);
  const std::string first = ReadTestFile(path);
  EXPECT_NE(first.find("talkId=\"A\""), std::string::npos);

  // The file the save writes first cannot be made: the earlier file stays whole.
  client.NewTalk(nullptr, 0, L"B");
  ASSERT_TRUE(::CreateDirectoryW(CTalkClient::SavingPath(path.c_str()), nullptr));
  EXPECT_EQ(client.SaveTalksXml(path.c_str()), 0);
  EXPECT_EQ(ReadTestFile(path), first);
  ::RemoveDirectoryW(CTalkClient::SavingPath(path.c_str()));
  EXPECT_EQ(client.SaveTalksXml(path.c_str()), 1);
  EXPECT_NE(ReadTestFile(path).find("talkId=\"B\""), std::string::npos);
  EXPECT_EQ(::GetFileAttributesW(CTalkClient::SavingPath(path.c_str())), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
