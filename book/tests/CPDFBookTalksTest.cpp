// Talks to annotations: every talk of the talk client gets its annotation in the document, with
// doubles of the talk client, the annotation manager and the annotation editor that record
// what the book asks of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "book/BookInternals.h"
#include "book/BookManagers.h"
#include "book/CPDFBook.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/tests/BookFixtures.h"
#include "engine/core/base/RefCountLock.h"
#include "platform/mfc/base/StringConversion.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// One log shared by the doubles below, which append to it as the book calls them, so comparing the
// whole vector checks the order of the calls as well as their arguments. It is static and outlives
// each test; SetUp clears it.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// The UTF-8 bytes are copied into the string before the CW2A temporary dies at the end of the
// expression.
std::string narrow(const CString& text) { return std::string(CW2A(text, CP_UTF8)); }

// Logs only the calls that change it. The constructor and direct writes to its fields leave no
// entry, so a test can prepare an annotation without disturbing the expected log.
class TalkAnnotation : public BookAnnotation {
public:
  TalkAnnotation(const std::string& xml, int objNum) : xml(xml), objNum(objNum) {}
  int GetPage() override { return page; }
  int GetObjNum() override { return objNum; }
  int GetFlags() override { return 0; }
  void SetFlags(int) override {}
  void SetContents(LPCWSTR text) override {
    contents = text;
    Calls().push_back("SetContents " + narrow(contents));
  }
  void SetTalkId(LPCWSTR id) override { Calls().push_back("SetTalkId " + narrow(CString(id))); }
  CStringA GetAppearanceXml() override { return CStringA(xml.c_str()); }
  CString GetContents() override { return contents; }
  // Replaces the XML alone: contents, page and object number stay as they were.
  void ReadFromXml(const char* text) override {
    xml = text;
    Calls().push_back("ReadFromXml " + xml);
  }
  // Not logged itself; the page shows up in the "AddAnnot page" entry, which is how the test sees
  // that it was set before the annotation was added.
  void SetPage(int p) override { page = p; }
  std::string xml;
  int objNum;
  int page = 1;
  CString contents;
};

class Talk : public BookTalk {
public:
  // Object number 0 stands for a talk that names no PDF object yet.
  Talk(const char* id, const char* xml, const wchar_t* text, int objNum = 0, int replies = 0)
      : id(id), xml(xml), text(text), objNum(objNum), replies(replies) {}
  CString GetId() override { return CString(id.c_str()); }
  int GetPage() override { return 2; }
  CStringA GetAppearanceXml() override { return CStringA(xml.c_str()); }
  CString GetText() override { return text; }
  int GetObjNum() override { return objNum; }
  void SetObjNum(int n) override { objNum = n; }
  int GetReplyCount() override { return replies; }
  std::string id, xml;
  CString text;
  int objNum, replies;
};

class TalkClient : public BookTalkClient {
public:
  CString GetDocumentId() override { return CString(); }
  BookTalker* GetTalker() override { return nullptr; }
  int Activate(LPCWSTR, LPCWSTR) override { return 0; }
  void LoadTalks(const char*, int) override {}
  // Only logs the path. The talks are those the test put into the list beforehand, and nothing is
  // read from disk.
  int ImportTalks(LPCWSTR path) override {
    Calls().push_back("ImportTalks " + narrow(CString(path)));
    return 0;
  }
  int GetTalkCount() override { return (int)talks.size(); }
  BookTalk* GetTalk(int index) override { return talks[index].get(); }
  void Reset() override {}
  std::vector<std::unique_ptr<Talk>> talks;
};

// Annotations known by talk id; new PDF annotations are numbered from 100.
class AnnotManager : public BookAnnotManager {
public:
  void SetBook(CPDFBook*) override {}
  void SetTalkClient(BookTalkClient*) override {}
  void SetAuthorName(LPCWSTR) override {}
  bool GetModified() override { return modified; }
  void SetModified(bool m) override { modified = m; }
  int LoadPageAnnots(BookAnnotEditor*, int) override { return 0; }
  void RemoveAll() override {}
  // Takes ownership of the annotation. The cast holds because ParseAnnotXml creates nothing but
  // TalkAnnotation objects.
  int AddAnnot(BookAnnotation* annot) override {
    Calls().push_back("AddAnnot page " + std::to_string(annot->GetPage()));
    owned.emplace_back(static_cast<TalkAnnotation*>(annot));
    return static_cast<int>(owned.size()) - 1;
  }
  BookAnnotation* FindAnnot(int) override { return nullptr; }
  // Looks the talk up by id and returns null for an unknown one; nothing is added despite the
  // name. The manager keeps ownership of what it returns.
  BookAnnotation* AddFromTalk(BookTalk* talk) override {
    for (auto& known : byTalk)
      if (known.first == narrow(talk->GetId())) return known.second.get();
    return nullptr;
  }
  // The exact text "<broken" plays the XML that cannot be parsed. Any other text gives a new
  // annotation with object number 0, owned by the caller until AddAnnot takes it.
  BookAnnotation* ParseAnnotXml(const char* xml) override {
    if (std::string(xml) == "<broken") return nullptr;
    return new TalkAnnotation(xml, 0);
  }
  // Stores the new number in the annotation as well as returning it, so a later GetObjNum agrees
  // with the log.
  int CreatePdfAnnot(BookAnnotEditor*, BookAnnotation* annot, int, int) override {
    auto* a = static_cast<TalkAnnotation*>(annot);
    a->objNum = nextObject++;
    Calls().push_back("CreatePdfAnnot " + std::to_string(a->objNum));
    return a->objNum;
  }
  void WriteAnnotToPdf(BookAnnotEditor*, BookAnnotation* annot, bool properties, bool contents) override {
    Calls().push_back("WriteAnnotToPdf " + std::to_string(annot->GetObjNum()) + " " +
                      std::to_string(properties) + " " + std::to_string(contents));
  }
  // Returns the talk's reply count as the number written, which the test expects to find in the
  // book's total.
  int WriteTalkReplies(BookAnnotEditor*, BookAnnotation* annot, int parent, BookTalk* talk) override {
    Calls().push_back("WriteTalkReplies " + std::to_string(parent));
    return talk->GetReplyCount();
  }
  std::vector<std::pair<std::string, std::unique_ptr<TalkAnnotation>>> byTalk;
  std::vector<std::unique_ptr<TalkAnnotation>> owned;
  int modified = 0;
  int nextObject = 100;
};

// Logs only the page lock and unlock, so that the test can see what happens between them; the rest
// is inert.
class Editor : public BookAnnotEditor {
public:
  int Bind(PdfDocument*, XPDUpdater*) override { return 1; }
  void Unbind() override {}
  void SetAuthor(const char*, int) override {}
  int CountAllAnnots() override { return 0; }
  int LockPage(int page) override {
    Calls().push_back("LockPage " + std::to_string(page));
    return 0;
  }
  int UnlockPage() override {
    Calls().push_back("UnlockPage");
    return 1;
  }
  int GetAnnotFlagsByRef(int, int) override { return 0; }
  int SetAnnotFlagsByRef(int, int, int) override { return 0; }
  void ClearChanges() override {}
};

class CPDFBookTalks : public ::testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    Calls().clear();
    std::string path =
        dir.write("talks.pdf",
                  makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"}));
    book = CPDFBook::Create();
    // The PDF is opened directly on the engine object, so the page count has to be copied into the
    // book by hand.
    ASSERT_EQ(book->pdf->Open(wideText(path).c_str(), nullptr, wideText(dir.path()).c_str(), 0), 1);
    book->pageCount = book->pdf->GetPageCount();
    // The book's own helpers are deleted before their pointers are overwritten, as nothing else
    // would refer to them afterwards. The fixture's manager and client pointers are only for
    // access.
    delete book->annotManager;
    delete Internals(book).talkClient;
    delete book->annotEditor;
    book->annotManager = manager = new AnnotManager;
    Internals(book).talkClient = client = new TalkClient;
    book->annotEditor = new Editor;
    Internals(book).modified = 0;
  }
  // Runs before the fixture's members are destroyed, so the book is gone before the temporary
  // folder that holds its file.
  void TearDown() override { delete book; }

  TestTempDir dir;
  CPDFBook* book = nullptr;
  AnnotManager* manager = nullptr;
  TalkClient* client = nullptr;
};

TEST_F(CPDFBookTalks, EveryTalkGetsItsAnnotationWrittenOnlyWhereSomethingDiffers) {
  // Registers an annotation the manager already knows under a talk id. Contents are set through
  // the field, since SetContents would add to the log.
  auto known = [&](const char* id, const char* xml, const wchar_t* contents, int objNum) {
    auto annot = std::make_unique<TalkAnnotation>(xml, objNum);
    annot->contents = contents;
    manager->byTalk.emplace_back(id, std::move(annot));
  };
  known("same", "<a/>", L"hi", 7);
  known("look", "<a/>", L"hi", 8);
  known("text", "<a/>", L"hi", 9);
  known("unwritten", "<a/>", L"hi", 0);
  known("named", "<a/>", L"old", 10);
  // Same XML and text as the known annotation: no call is expected, yet the talk still receives
  // object number 7.
  client->talks.emplace_back(new Talk("same", "<a/>", L"hi"));
  client->talks.emplace_back(new Talk("look", "<b/>", L"hi"));
  client->talks.emplace_back(new Talk("text", "<a/>", L"new"));
  // Nothing differs, but the annotation has object number 0, so it must still be created in the
  // PDF and becomes 100.
  client->talks.emplace_back(new Talk("unwritten", "<a/>", L"hi"));
  client->talks.emplace_back(new Talk("named", "<c/>", L"other", 10));  // already in the document
  // No annotation is known for this id, so one is parsed, filled in, added and created as 101. It
  // is the one talk with replies.
  client->talks.emplace_back(new Talk("fresh", "<f/>", L"made", 0, 2));
  client->talks.emplace_back(new Talk("broken", "<broken", L"lost"));

  EXPECT_EQ(book->ApplyTalksToAnnotations(L"C:\\talks.xml"), 7);  // five annotations and two replies
  // The flags after the object number are properties, then contents: changed XML gives "8 1 0",
  // changed text "9 0 1". "named" leaves no entry although its XML and text both differ, and
  // neither does "broken". The replies go under parent 101, between the lock and unlock of the
  // talk's page 2.
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "ImportTalks C:\\talks.xml", "ReadFromXml <b/>", "WriteAnnotToPdf 8 1 0",
                         "SetContents new", "WriteAnnotToPdf 9 0 1", "CreatePdfAnnot 100", "SetContents made",
                         "SetTalkId fresh", "AddAnnot page 2", "CreatePdfAnnot 101", "LockPage 2",
                         "WriteTalkReplies 101", "UnlockPage"}));
  // Each talk now names its annotation's object.
  std::vector<int> objects;
  for (auto& talk : client->talks) objects.push_back(talk->objNum);
  // In the order of the talks: 10 was there from the start, 100 and 101 are the newly created
  // objects, and the talk that could not be parsed keeps 0.
  EXPECT_EQ(objects, (std::vector<int>{7, 8, 9, 100, 10, 101, 0}));
  EXPECT_EQ(manager->modified, 1);
  EXPECT_EQ(Internals(book).modified, 1);
}

// The only talk cannot be parsed, so the result is 0 and neither the manager nor the book may be
// marked as modified.
TEST_F(CPDFBookTalks, NothingAppliedMarksNothingModified) {
  client->talks.emplace_back(new Talk("broken", "<broken", L"lost"));
  EXPECT_EQ(book->ApplyTalksToAnnotations(nullptr), 0);
  EXPECT_EQ(manager->modified, 0);
  EXPECT_EQ(Internals(book).modified, 0);
  // The book's pointer is cleared before the client is deleted, so neither the next call nor the
  // book's destruction in TearDown can reach a deleted object.
  Internals(book).talkClient = nullptr;  // without a talk client nothing is asked
  delete client;
  EXPECT_EQ(book->ApplyTalksToAnnotations(L"C:\\talks.xml"), 0);
}

}  // namespace
