// Talk classes and their inputs as declarations and talkScheme answers give them, and the two
// default declarations a book without one falls back to.
#include <string>

#include "book/BookResource.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/stream/MemStream.h"
#include "engine/document/PdfDocument.h"
#include "talk/CTalkClass.h"
#include "talk/CTalkClient.h"
#include "talk/TalkDeclarationReader.h"
#include "talk/rules/CTalkActivation.h"
#include "tests/support/PdfFixture.h"
#include "talk/tests/TalkTestSupport.h"

namespace {

using TalkDeclaration = TalkTest;

// The text of a class with one detail, the given attributes spliced in.
std::string ClassText(const std::string& classAttributes, const std::string& detail) {
  return "<TalkClass sq=\"7\" nm=\"Q\" " + classAttributes + "><details>" + detail + "</details></TalkClass>";
}

TEST_F(TalkDeclaration, ClassAttributesAndInputsReadAsDeclared) {
  struct Case {
    const char* what;
    std::string text;
    int inputs;
    int needLogin;
    int size;
    int mandatory;
  };
  const std::string detail =
      "<detail sq=\"1\" nm=\"n\" elementNm=\"note\" type=\"TEXTAREA\" size=\"20\" mandatory=\"Y\"/>";
  const Case cases[] = {
      {"needLogin YES", ClassText("needLogin=\"YES\"", detail), 1, 1, 20, 1},
      {"needLogin True", ClassText("needLogin=\"True\"", detail), 1, 1, 20, 1},
      {"needLogin y", ClassText("needLogin=\"y\"", detail), 1, 1, 20, 1},
      {"needLogin N", ClassText("needLogin=\"N\"", detail), 1, 0, 20, 1},
      {"needLogin no", ClassText("needLogin=\"no\"", detail), 1, 0, 20, 1},
      {"needLogin 1", ClassText("needLogin=\"1\"", detail), 1, 0, 20, 1},
      {"needLogin missing", ClassText("", detail), 1, 0, 20, 1},
      {"a detail without size or mandatory", ClassText("", "<detail elementNm=\"a\"/>"), 1, 0, 0, 0},
      {"a size that is no number", ClassText("", "<detail elementNm=\"a\" size=\"x\"/>"), 1, 0, 0, 0},
      {"no details", "<TalkClass sq=\"7\" nm=\"Q\"/>", 0, 0, -1, -1},
      {"details elsewhere do not count",
       "<TalkClass sq=\"7\" nm=\"Q\"><x><details>" + detail + "</details></x></TalkClass>", 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTalkClass talkClass(1);
    EXPECT_EQ(talkClass.LoadXml(c.text.c_str()), c.inputs);
    EXPECT_EQ(talkClass.sq, CString(L"7"));
    EXPECT_EQ(talkClass.nm, CString(L"Q"));
    EXPECT_EQ(talkClass.needLogin, c.needLogin);
    ASSERT_EQ(talkClass.inputs.GetSize(), c.inputs);
    if (c.inputs) {
      EXPECT_EQ(talkClass.inputs[0]->size, c.size);
      EXPECT_EQ(talkClass.inputs[0]->mandatory, c.mandatory);
    }
  }
}

TEST_F(TalkDeclaration, EnumItemsKeepDocumentOrderAndAnswersReplaceTheClass) {
  const std::string text = ClassText(
      "use=\"Y\"",
      "<detail sq=\"1\" elementNm=\"mood\" type=\"SELECT\"><enum><item sq=\"a\" nm=\"Glad\" val=\"1\"/>"
      "<!-- --><item sq=\"b\" nm=\"Sad\" val=\"2\"/></enum></detail><detail elementNm=\"note\"/>");
  CTalkClass talkClass;
  ASSERT_EQ(talkClass.LoadXml(text.c_str()), 2);
  EXPECT_EQ(talkClass.use, 1);
  CTalkInput* mood = talkClass.inputs[0];
  EXPECT_EQ(mood->elementNm, CString(L"mood"));
  EXPECT_EQ(mood->type, CString(L"SELECT"));
  ASSERT_EQ(mood->items.GetSize(), 2);
  EXPECT_EQ(mood->items[0]->nm, CString(L"Glad"));
  EXPECT_EQ(mood->items[0]->val, CString(L"1"));
  EXPECT_EQ(mood->items[1]->sq, CString(L"b"));
  EXPECT_EQ(mood->items[1]->val, CString(L"2"));

  // The same answer again: its inputs once.
  ASSERT_EQ(talkClass.LoadXml(text.c_str()), 2);
  EXPECT_EQ(talkClass.inputs.GetSize(), 2);
  EXPECT_EQ(talkClass.inputs[0]->items.GetSize(), 2);

  // Answers that are not XML, or not a class, leave the class as it was.
  EXPECT_EQ(talkClass.LoadXml("not xml <"), -1);
  EXPECT_EQ(talkClass.LoadXml("<Other sq=\"9\"/>"), 0);
  EXPECT_EQ(
      talkClass.LoadXml("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><TalkClass sq=\"&e;\"/>"),
      -1);
  EXPECT_EQ(talkClass.LoadXml(nullptr), -1);
  EXPECT_EQ(talkClass.sq, CString(L"7"));
  EXPECT_EQ(talkClass.inputs.GetSize(), 2);
}

// The declaration a book without its own falls back to: the program's resource text, and the
// built-in EUC-KR text when the resource is empty.
TEST_F(TalkDeclaration, TheDefaultDeclarationsDeclareOneNoteClass) {
  CString resource;
  ASSERT_TRUE(resource.LoadString(IDS_BOOK_TALK_DECLARATION));
  CTalkClient client;
  // Without a request: ready, with no server and no document id, so never enabled.
  EXPECT_EQ(client.Activate(L"", resource), 1);
  EXPECT_EQ(client.ready, 1);
  EXPECT_TRUE(client.serverUrl.IsEmpty());
  EXPECT_FALSE(client.IsEnabled());
  EXPECT_EQ(client.lastErrorCode, 0);
  ASSERT_EQ(client.classes.GetSize(), 1);
  CTalkClass* note = client.classes[0];
  EXPECT_EQ(note->sq, CString(L"1"));
  EXPECT_EQ(note->nm, CString(L"Note"));
  EXPECT_EQ(note->needLogin, 0);
  EXPECT_EQ(note->use, 1);
  ASSERT_EQ(note->inputs.GetSize(), 1);
  EXPECT_EQ(note->inputs[0]->elementNm, CString(L"note"));
  EXPECT_EQ(note->inputs[0]->type, CString(L"TEXTAREA"));
  EXPECT_EQ(note->inputs[0]->size, 1999);
  EXPECT_EQ(note->inputs[0]->mandatory, 0);

  static const char kBuiltIn[] =
      "<?xml version=\"1.0\" encoding=\"EUC-KR\"?><TalkActivate><TalkClassDeclaration activationNm=\"LOCAL\">"
      "<TalkClass sq=\"1\" nm=\"\xB3\xEB\xC6\xAE\" needLogin=\"N\" use=\"Y\"><details><detail sq=\"1\" "
      "nm=\"\xB3\xBB\xBF\xEB\" elementNm=\"note\" type=\"TEXTAREA\" size=\"1999\" mandatory=\"Y\" "
      "/></details></TalkClass></TalkClassDeclaration></TalkActivate>";
  // As the book passes it: converted from code page 949, which every system has.
  EXPECT_EQ(client.Activate(L"", CString(CA2W(kBuiltIn, 949))), 1);
  EXPECT_EQ(client.ready, 1);
  ASSERT_EQ(client.classes.GetSize(), 1);
  note = client.classes[0];
  EXPECT_EQ(note->nm, CString(L"노트"));
  ASSERT_EQ(note->inputs.GetSize(), 1);
  EXPECT_EQ(note->inputs[0]->nm, CString(L"내용"));
  EXPECT_EQ(note->inputs[0]->mandatory, 1);
  EXPECT_EQ(note->inputs[0]->size, 1999);

  // A talkScheme answer in the same bytes reads alike on a Korean system.
  if (KoreanSystem()) {
    const std::string answer =
        std::string("<?xml version=\"1.0\" encoding=\"EUC-KR\"?>") +
        "<TalkClass sq=\"1\" nm=\"\xB3\xEB\xC6\xAE\"><details><detail nm=\"\xB3\xBB\xBF\xEB\" "
        "elementNm=\"note\"/></details></TalkClass>";
    CTalkClass scheme;
    ASSERT_EQ(scheme.LoadXml(answer.c_str()), 1);
    EXPECT_EQ(scheme.nm, CString(L"노트"));
    EXPECT_EQ(scheme.inputs[0]->nm, CString(L"내용"));
  }
}

// The book's reader of a document's declaration: the id and the deciphered declaration, which
// activate a client with the document's own classes; a "Talk" that does not decipher gives the
// id alone, and the book then falls back to a default declaration with an empty id.
TEST_F(TalkDeclaration, TheDocumentsOwnDeclarationActivatesTheClient) {
  const std::string documentId = "00112233445566778899AABBCCDDEEFF";
  const std::string declaration =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TalkActivate><TalkClassDeclaration activationNm=\"BOOK\">"
      "<TalkClass sq=\"9\" nm=\"Question\" needLogin=\"Y\"><details><detail elementNm=\"q\" size=\"300\"/>"
      "</details></TalkClass></TalkClassDeclaration></TalkActivate>";
  struct Case {
    const char* what;
    std::string talk;
    bool complete;
  };
  const Case cases[] = {
      {"a declaration that deciphers", kv::talk::EncipherTalkDeclaration(documentId, declaration), true},
      {"one that does not", "bm90IGEgZGVjbGFyYXRpb24=", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdfFixture pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /Talk (" + c.talk + ") >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    std::string bytes = pdf.finishClassic("/Root 1 0 R /ID [<00112233445566778899aabbccddeeff> <00>]");
    createRefCountLock();
    PdfDocument doc(new MemStream(&bytes[0], 0, static_cast<int>(bytes.size()), nullptr), PdfOpenOptions());
    ASSERT_TRUE(doc.isOk());
    TalkDeclarationReader reader;
    CStringA id, text;
    EXPECT_EQ(reader.Read(&doc, &id, &text), c.complete);
    EXPECT_EQ(std::string(id), documentId);
    EXPECT_EQ(std::string(text), c.complete ? declaration : std::string());
    if (!c.complete) continue;
    CTalkClient client;
    client.Activate(CString(CA2W(id, CP_ACP)), CString(CA2W(text, CP_ACP)));
    EXPECT_EQ(client.GetDocumentId(), CString(documentId.c_str()));
    ASSERT_EQ(client.classes.GetSize(), 1);
    EXPECT_EQ(client.classes[0]->nm, CString(L"Question"));
    EXPECT_EQ(client.classes[0]->needLogin, 1);
    EXPECT_EQ(client.classes[0]->inputs[0]->size, 300);
  }
}

}  // namespace
