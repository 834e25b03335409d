// The book's form data and annotation exchange: form-data XML loaded, applied, collected,
// saved and posted (to the loopback server's /echo), FDF and XFDF imports and exports through
// a form model and an annotation editor kept in memory. What the files must pass outside the
// program (xmllint, mutool) is checked on the host afterwards (check-forms-with-peers.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "book/BookInternals.h"
#include "book/BookResource.h"
#include "book/CPDFBookView.h"
#include "book/tests/BookTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/objects/PdfTextString.h"
#include "platform/mfc/base/StringConversion.h"
#include "services/xml/CFormXMLDoc.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PdfFixture.h"
#include "writer/exchange/FdfDocument.h"
#include "writer/exchange/XQzFDFWriter.h"
#include "writer/exchange/tests/XfdfTestEditor.h"

// The form model's field: a full name and a value.
class CFormField {
public:
  // The full name with its dots, such as form.name, which the form data maps to nested XML
  // elements.
  CString name;
  CString value;
};

namespace {

std::string Narrow(const CString& text) { return std::string(CW2A(text, CP_UTF8)); }

// Returns the file's exact bytes, or an empty string when it cannot be opened, so a missing file
// does not pass for one that kept its text.
std::string ReadAll(const CString& path) {
  std::ifstream in(Narrow(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A form model of fields in memory.
class MemoryFormModel : public CFormFieldModel {
public:
  // Takes the fields as pairs of name and value, in the order in which GetField will number them.
  explicit MemoryFormModel(const std::vector<std::pair<CString, CString>>& list) {
    for (const auto& f : list) {
      // Each field is allocated by itself, so pointers handed out by GetField or FindFieldByName
      // stay valid when the vector grows.
      fields.emplace_back(new CFormField());
      fields.back()->name = f.first;
      fields.back()->value = f.second;
    }
  }
  void Bind(BookAnnotEditor*, XTavroWriter*) override {}
  void Unbind() override {}
  void Load(PdfDocument*, XPDUpdater*) override {}
  int GetFieldCount() override { return static_cast<int>(fields.size()); }
  void DeleteFieldList() override {}
  CFormField* GetField(int index) override {
    // An index out of range gives null instead of reading past the list.
    return index >= 0 && index < GetFieldCount() ? fields[static_cast<size_t>(index)].get() : nullptr;
  }
  CFormField* FindFieldByName(LPCWSTR name) override {
    for (auto& f : fields)
      if (f->name == name) return f.get();
    // Null for an unknown name is expected by the callers: SetFieldValue takes it as nothing to
    // change.
    return nullptr;
  }
  CString GetFieldName(CFormField* field) override { return field ? field->name : CString(); }
  int SetFieldValue(CFormField* field, LPCWSTR value) override {
    // Answers 0 for a missing field and for an equal value, so 1 stands for a real change. The
    // import counts and the tests that expect no announcement are built on this.
    if (!field || field->value == value) return 0;
    field->value = value;
    return 1;
  }
  ByteString* GetFieldValue(CFormField* field) override {
    return field ? makePdfTextString(field->value, "UCS-2") : nullptr;
  }
  // Returns the number of values that really changed. Names without a field add 0, and importing
  // the same file twice gives 0 the second time.
  int ImportFdfValues(FdfFieldList* list) override {
    int set = 0;
    for (FdfField* f : list->fields) {
      CString name, value;
      PdfStringToCString(name, f->name);
      PdfStringToCString(value, f->value);
      set += SetFieldValue(FindFieldByName(name), value);
    }
    return set;
  }
  int ExportFdfValues(XQzFDFWriter* fdf) override {
    int written = 0;
    // Adds up what the writer accepted. A model without fields gives 0, which the export test for
    // such documents needs.
    for (auto& f : fields) written += fdf->setFieldValue(f->name, f->value);
    return written;
  }
  CString Value(LPCWSTR name) {
    CFormField* f = FindFieldByName(name);
    return f ? f->value : CString(L"<none>");
  }
  std::vector<std::unique_ptr<CFormField>> fields;
};

// An annotation editor whose XFDF side is the writer's in-memory editor; its FDF side writes
// one note per annotation it holds and takes in whatever an FDF lists.
class MemoryAnnotEditor : public BookAnnotEditor {
public:
  // The page count goes to the in-memory XFDF editor. With 0 pages none can be locked there, which
  // makes each imported record fail.
  explicit MemoryAnnotEditor(int pages) : memory(pages) {}
  int Bind(PdfDocument*, XPDUpdater*) override { return 1; }
  void Unbind() override {}
  void SetAuthor(const char*, int) override {}
  int CountAllAnnots() override { return 0; }
  int LockPage(int) override { return 0; }
  int UnlockPage() override { return 1; }
  int GetAnnotFlagsByRef(int, int) override { return 0; }
  int SetAnnotFlagsByRef(int, int, int) override { return 0; }
  void ClearChanges() override {}
  // Reports each listed annotation as imported without keeping it; only the running total is
  // stored.
  int ImportFdfNotes(FdfAnnotList* list) override {
    imported += static_cast<int>(list->annots.size());
    return static_cast<int>(list->annots.size());
  }
  int ExportAnnotsToFdf(XQzFDFWriter* fdf, StringHashMap*) override {
    // Writes as many equal Text annotations as `notes` says, each a small square on the first
    // page, which an FDF counts as page 0. With notes at 0 it returns 0 and the book has nothing
    // to export.
    for (int i = 0; i < notes; ++i) {
      PdfObject dict, value;
      dict.makeDict(nullptr);
      dict.getDict()->set("Type", value.makeName("Annot"));
      dict.getDict()->set("Subtype", value.makeName("Text"));
      dict.getDict()->set("Page", value.makeInt(0));
      PdfObject rect, corner;
      rect.makeArray(nullptr);
      for (int c : {10, 10, 30, 30}) rect.getArray()->add(corner.makeInt(c));
      dict.getDict()->set("Rect", &rect);
      fdf->addAnnot(&dict);
    }
    return notes;
  }
  // The caller gets a pointer to a member, so it is valid only as long as this editor.
  kv::xfdf::XfdfAnnotEditor* GetXfdfEditor() override { return &memory; }
  kv::xfdf::testing::MemoryEditor memory;
  // Set by the tests. The FDF export looks at this number alone and the XFDF export at `memory`,
  // so a test of both formats has to fill both.
  int notes = 0;
  int imported = 0;
};

// Gives the books their in-memory model and editor. The settings are read when a model or editor
// is created, so a test must change them before it opens the document.
class FormsFactory : public RecordingFactory {
public:
  // Null stands for a book without a form model; the tests check that imports and exports cope
  // with that.
  CFormFieldModel* CreateFormModel() override { return withModel ? new MemoryFormModel(fields) : nullptr; }
  BookAnnotEditor* CreateAnnotEditor() override {
    return withEditor ? new MemoryAnnotEditor(editorPages) : nullptr;
  }
  bool withModel = true;
  bool withEditor = true;
  int editorPages = 1;
  // The default fields. Many expectations below rest on Kim and 7 as the values before an import.
  std::vector<std::pair<CString, CString>> fields = {{L"form.name", L"Kim"}, {L"form.score", L"7"}};
};

// A one-page document whose trailer carries the given entries (an ID, say).
std::string DocumentWithTrailer(const std::string& entries) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  // The entries are put into the trailer behind /Root, unchanged.
  return pdf.finishClassic("/Root 1 0 R " + entries);
}

// Where the files that the host checks afterwards go.
CString SavedPath(const char* name) { return CString(BOOK_FORMS_SAVED_FOLDER) + L"\\" + CString(name); }

// Closes the next message box with that caption, keeping its text; gives up after 10 s.
class MessageBoxCloser {
public:
  // The search starts at once on a thread of its own. Create the object before the call that shows
  // the box, because the box blocks the calling thread until it is closed.
  explicit MessageBoxCloser(const wchar_t* captionA) : caption(captionA) {
    worker = std::thread([this] {
      // 1000 tries with 10 ms between make the 10 s. The stop flag ends the wait early when the
      // object is destroyed.
      for (int i = 0; i < 1000 && !stop; ++i) {
        // #32770 is the window class that Windows gives its dialogs, message boxes included; the
        // caption picks the right one.
        if (HWND box = FindWindowW(L"#32770", caption.c_str())) {
          wchar_t buffer[512] = {};
          // 0xFFFF is the control id of the text in a Windows message box.
          GetDlgItemTextW(box, 0xFFFF, buffer, 512);
          text = buffer;
          // Set only after the text is stored. As the flag is atomic, a test that sees it true can
          // read the text from its own thread.
          seen = true;
          // Posted instead of sent, so the worker does not wait for the dialog to close.
          PostMessageW(box, WM_COMMAND, IDOK, 0);
          return;
        }
        Sleep(10);
      }
    });
  }
  ~MessageBoxCloser() {
    // The thread uses the other members, so it must be told to stop and be joined before they are
    // destroyed.
    stop = true;
    worker.join();
  }
  std::wstring caption;
  std::wstring text;
  std::atomic<bool> seen{false};
  std::atomic<bool> stop{false};
  std::thread worker;
};

// Each test opens books on generated PDFs with a recording host window and the factory's in-memory
// model and editor. Options of the factory come first, then Open(), then the import or export, and
// last the values, host codes, prompts and files.
class BookFormsTest : public ::testing::Test {
protected:
  // The form-data and XFDF documents are the system parser's, reached through COM.
  void SetUp() override {
    // COM is started here and ended in TearDown. The books and XML documents are locals of the
    // test bodies, so they are released before CoUninitialize.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CreateDirectoryW(CString(BOOK_FORMS_SAVED_FOLDER), nullptr);
  }
  void TearDown() override { CoUninitialize(); }
  std::unique_ptr<CPDFBook> Open(const std::string& name, const std::string& bytes) {
    std::unique_ptr<CPDFBook> book = NewBook();
    // The host is attached before the document is opened, so codes sent while it opens are
    // recorded too. Tests that count codes clear the list or know what the opening adds.
    Internals(book).view->host = windows.host->GetSafeHwnd();
    // The shared host window remembers only one book, so with two open it is the one opened last.
    windows.host->book = book.get();
    // A failed open is reported, but the book is returned all the same.
    EXPECT_EQ(book->Open(WidePath(WriteFixture(name, bytes))), 1);
    return book;
  }
  // The cast holds because FormsFactory makes the only models these books get. The result is null
  // when withModel was off at the open.
  MemoryFormModel* Model(CPDFBook* book) { return static_cast<MemoryFormModel*>(Internals(book).formModel); }
  MemoryAnnotEditor* Editor(CPDFBook* book) { return static_cast<MemoryAnnotEditor*>(book->annotEditor); }
  // Counts how often the host received this code since its list was last cleared; the comparison
  // adds 0 or 1 for each entry.
  int HostCodes(WPARAM code) {
    int n = 0;
    for (const auto& c : windows.host->hostCodes) n += c.first == code;
    return n;
  }
  void Pump() {
    // The condition is never met, so the queue is pumped for the whole limit. That gives an
    // unwanted late message the time to arrive before a test states that there was none.
    PumpUntil([] { return false; }, 100);
  }

  CBookTestApp app;
  FormsFactory factory;
  HostWindows windows;
};

// --- form-data XML ---

TEST_F(BookFormsTest, APostCarriesUtf8XmlAndTheOpenCookieWhateverTheLoadedDeclarationSaid) {
  // The test needs the loopback server. Without it, it is skipped rather than failed.
  if (!httptest::available()) GTEST_SKIP() << "not run under tests/support/http/test_server.py";
  const int port = httptest::start("");
  ASSERT_GT(port, 0);
  // A document that stores form data declaring EUC-KR, with a value outside ASCII.
  const CString stored = SavedPath("stored-form.pdf");
  {
    // The inner block closes the source book before the copy that it saved is opened.
    std::unique_ptr<CPDFBook> source = Open("post-source.pdf", PagesPdf(1));
    // The two bytes \xB1\xE8 are one Korean letter in EUC-KR. They are not valid UTF-8, so a
    // reader that ignored the declaration could not get the letter right.
    const std::string eucKr =
        "<?xml version=\"1.0\" encoding=\"EUC-KR\"?>\n<form><name>\xB1\xE8</name><score>9</score></form>";
    ASSERT_EQ(source->AddDataStream(eucKr.data(), static_cast<int>(eucKr.size())), 1);
    Internals(source).modified = 1;
    ASSERT_EQ(source->SaveCopyAs(stored), 1);
  }
  std::unique_ptr<CPDFBook> book = NewBook();
  Internals(book).view->host = windows.host->GetSafeHwnd();
  ASSERT_EQ(book->Open(stored), 1);
  // The text given at the open is set by hand here; the request must carry it as its cookie.
  Internals(book).openString = L"sid=4711";
  // The open applied the stored values; the working document and its snapshot hold them.
  CString snapshot;
  // The letter has arrived as U+AE40, so the bytes were decoded by the declared code page and not
  // copied one by one.
  EXPECT_EQ(Internals(book).formXmlSnapshot->GetValue(L"form.name", snapshot), 1);
  EXPECT_EQ(snapshot, CString(L"\uAE40"));
  EXPECT_EQ(Model(book.get())->Value(L"form.name"), CString(L"\uAE40"));
  EXPECT_EQ(Model(book.get())->Value(L"form.score"), CString(L"9"));

  const CString target(httptest::url(port, "/echo").c_str());
  ASSERT_TRUE(book->SendFormXml(target));
  const std::vector<JsonValue> log = httptest::requests(port, 1);
  ASSERT_EQ(log.size(), 1u);
  const JsonValue& request = log[0];
  EXPECT_EQ(request.find("method")->text, "POST");
  // The request says UTF-8 even though the data was loaded under an EUC-KR declaration.
  EXPECT_EQ(request.find("headers")->find("content-type")->text, "text/xml;charset=UTF-8");
  // The lookup gives null when the header is missing, so the test must stop here before the next
  // line uses the result.
  ASSERT_NE(request.find("headers")->find("cookie"), nullptr);
  EXPECT_NE(request.find("headers")->find("cookie")->text.find("sid=4711"), std::string::npos);
  std::string body;
  const std::string hex = request.find("body_hex")->text;
  // Two hexadecimal digits make one byte: "3C3F" becomes "<?". An odd last digit would be ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    body += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  // rfind with position 0 looks only at the start, so this asks whether the body begins with the
  // declaration.
  EXPECT_EQ(body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << body;
  // EA B9 80 is the UTF-8 form of U+AE40, the letter that came in as B1 E8.
  EXPECT_NE(body.find("<name>\xEA\xB9\x80</name>"), std::string::npos) << body;
  // Kept so that the host can check the posted bytes with other tools.
  std::ofstream(Narrow(SavedPath("posted.xml")), std::ios::binary) << body;
  EXPECT_TRUE(app.prompts.empty());
}

TEST_F(BookFormsTest, LoadingTakesUpperCaseHttpForAFileNameWhileSendingPostsToIt) {
  if (!httptest::available()) GTEST_SKIP() << "not run under tests/support/http/test_server.py";
  const int port = httptest::start("");
  ASSERT_GT(port, 0);
  std::unique_ptr<CPDFBook> book = Open("http-case.pdf", PagesPdf(1));
  std::string upper = httptest::url(port, "/echo");
  // Only the four letters of the scheme change, so the address still leads to the same place on
  // the server.
  upper.replace(0, 4, "HTTP");
  CFormXMLDoc xml;
  // Loading recognizes only the lower-case scheme. This address is therefore looked up as a file,
  // which does not exist, and the document stays without content.
  EXPECT_FALSE(book->LoadFormXml(&xml, CString(upper.c_str())));
  EXPECT_EQ(xml.m_pDoc, nullptr);
  // The server confirms that the failed load did not even try the network.
  EXPECT_TRUE(httptest::requests(port).empty());

  // Sending takes the post road for any case of the letters, and a scheme's case does not matter
  // to the HTTP form: the upper-case address is posted to. A file name that begins with the
  // letters takes the post road too and fails with its message; no file is written.
  EXPECT_EQ(book->ExportFormXml(CString(upper.c_str())), 1);
  ASSERT_EQ(httptest::requests(port, 1).size(), 1u);
  EXPECT_EQ(httptest::requests(port)[0].find("method")->text, "POST");
  // A relative file name that merely starts with "http". It fails as an invalid address, and the
  // check below shows that it was not written as a file either.
  EXPECT_FALSE(book->SendFormXml(L"httpform.xml"));
  ASSERT_EQ(app.prompts.size(), 1u);
  EXPECT_EQ(Narrow(app.prompts[0]).rfind("ERROR: Invalid URL(", 0), 0u) << Narrow(app.prompts[0]);
  EXPECT_FALSE(Exists(L"httpform.xml"));
  // The lower-case address of the same place is posted to as well.
  EXPECT_TRUE(book->SendFormXml(CString(httptest::url(port, "/echo").c_str())));
  ASSERT_EQ(httptest::requests(port, 2).size(), 2u);
  EXPECT_EQ(httptest::requests(port)[1].find("method")->text, "POST");
  // A source that is no XML text, no address and no readable file loads nothing.
  EXPECT_FALSE(book->LoadFormXml(&xml, L"Z:\\no\\such\\form.xml"));
  // An empty source and a null one are both turned down without a message or a crash.
  EXPECT_FALSE(book->LoadFormXml(&xml, L""));
  EXPECT_FALSE(book->LoadFormXml(&xml, nullptr));
}

// A form-data file from disk that declares EUC-KR reads in that code page ("\xB1\xE8" is U+AE40,
// as iconv -f EUC-KR reads it), whether or not the system's parser knows the name.
TEST_F(BookFormsTest, AnEucKrFileFromDiskReadsInItsCodePage) {
  std::unique_ptr<CPDFBook> book = Open("euc-kr.pdf", PagesPdf(1));
  // Both spellings are tried because encoding names in XML do not depend on case.
  for (const char* name : {"EUC-KR", "euc-kr"}) {
    const std::string bytes =
        std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?><form><name>\xB1\xE8</name></form>";
    const CString path = WidePath(WriteFixture("euc-kr.xml", bytes));
    CFormXMLDoc xml;
    ASSERT_TRUE(book->LoadFormXml(&xml, path)) << name;
    EXPECT_NE(xml.GetXML().Find(L"<name>\xAE40</name>"), -1) << Narrow(xml.GetXML());
  }
  // A file without that declaration still goes to the parser as a file.
  CFormXMLDoc plain;
  // This text has no declaration at all, so it is read with the default that XML prescribes,
  // UTF-8.
  ASSERT_TRUE(book->LoadFormXml(&plain, WidePath(WriteFixture("plain.xml", "<form><name>a</name></form>"))));
  EXPECT_NE(plain.GetXML().Find(L"<name>a</name>"), -1);
}

TEST_F(BookFormsTest, AFieldWhoseElementHasChildrenIsLeftAloneWhileAnotherChangesAndIsAnnounced) {
  std::unique_ptr<CPDFBook> book = Open("apply.pdf", PagesPdf(1));
  CFormXMLDoc xml;
  // The source here is the XML text itself, not a path. The name element holds another element
  // instead of plain text, while score is an ordinary value.
  ASSERT_TRUE(book->LoadFormXml(&xml, L"<form><name><first>Lee</first></name><score>10</score></form>"));
  book->ApplyFormXml(&xml);
  // Kim stays: the nested Lee is not taken as the field's value, and the field is not emptied
  // either.
  EXPECT_EQ(Model(book.get())->Value(L"form.name"), CString(L"Kim"));
  EXPECT_EQ(Model(book.get())->Value(L"form.score"), CString(L"10"));
  EXPECT_EQ(Internals(book).modified, 1);
  EXPECT_EQ(book->annotManager->GetModified(), 1);
  // The announcement is posted, so the queue has to run before it can be counted.
  EXPECT_TRUE(PumpUntil([&] { return HostCodes(kBookFormValuesImported) == 1; }));

  // Nothing changed: nothing is announced and the book stays as it is.
  Internals(book).modified = 0;
  book->ApplyFormXml(&xml);
  Pump();
  // The count is still the 1 from before: applying the same values again changes no field and so
  // posts nothing.
  EXPECT_EQ(HostCodes(kBookFormValuesImported), 1);
  EXPECT_EQ(Internals(book).modified, 0);
}

TEST_F(BookFormsTest, AnImportThatDoesNotParseShowsTheParserAndBringsTheSnapshotBack) {
  std::unique_ptr<CPDFBook> book = Open("broken.pdf", PagesPdf(1));
  // A good import comes first, so what has to be restored is Park and not the value the document
  // was opened with.
  ASSERT_EQ(book->ImportFormXml(L"<form><name>Park</name></form>"), 1);
  ASSERT_EQ(Model(book.get())->Value(L"form.name"), CString(L"Park"));
  CString before;
  ASSERT_EQ(Internals(book).formXml->GetValue(L"form.name", before), 1);

  // parserText says whether the message must come from the parser. For the empty file only some
  // message is asked for. The garbage entry gives its length, 6, because it starts with a zero
  // byte that would otherwise end the string.
  const struct {
    const char* name;
    std::string bytes;
    bool parserText;
  } cases[] = {
      {"unclosed.xml", "<form><name>Choi</name>", true},
      {"garbage.xml", std::string("\x00\xFF\xFE<<<", 6), true},
      {"empty.xml", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.prompts.clear();
    // The import answers 1 even when the text does not parse. Failure shows only in the message
    // and in the unchanged values.
    EXPECT_EQ(book->ImportFormXml(WidePath(WriteFixture(c.name, c.bytes))), 1);
    ASSERT_EQ(app.prompts.size(), 1u);
    CString fallback;
    fallback.LoadString(IDS_BOOK_FORM_IMPORT_FAILED);
    EXPECT_FALSE(app.prompts[0].IsEmpty());
    if (c.parserText) {
      // A text other than the program's own must have come from the parser.
      EXPECT_NE(app.prompts[0], fallback) << Narrow(app.prompts[0]);
    }
    CString after;
    EXPECT_EQ(Internals(book).formXml->GetValue(L"form.name", after), 1);
    // The working document has its old value again, so the broken text has not replaced it even in
    // part.
    EXPECT_EQ(after, before);
    CString snapshot;
    EXPECT_EQ(Internals(book).formXmlSnapshot->GetValue(L"form.name", snapshot), 1);
    // The snapshot is the source of the restore and must itself be untouched, or the next failed
    // import would bring back something else.
    EXPECT_EQ(snapshot, before);
    EXPECT_EQ(Model(book.get())->Value(L"form.name"), CString(L"Park"));
  }
  // A source that names nothing readable shows the program's own text.
  app.prompts.clear();
  // The path cannot be read, so there is no parser error to show. The call still answers 1.
  EXPECT_EQ(book->ImportFormXml(L"Z:\\no\\such\\form.xml"), 1);
  ASSERT_EQ(app.prompts.size(), 1u);
  CString fallback;
  fallback.LoadString(IDS_BOOK_FORM_IMPORT_FAILED);
  EXPECT_EQ(app.prompts[0], fallback);
}

// The form data a document stores is applied at the open; data that does not parse shows the
// parser's reason and leaves the fields as they are. Either way the working document and its
// snapshot end up holding every field's current value.
TEST_F(BookFormsTest, StoredFormDataIsAppliedAtTheOpenOrItsParserErrorShown) {
  // The second entry lacks its closing form tag, so Lee and 3 must not get through, although both
  // elements are complete.
  const struct {
    const char* name;
    std::string stored;
    const wchar_t* nameValue;
    const wchar_t* scoreValue;
    bool message;
  } cases[] = {
      {"stored-good.pdf", "<form><name>Lee</name><score>3</score></form>", L"Lee", L"3", false},
      {"stored-broken.pdf", "<form><name>Lee</name><score>3</score>", L"Kim", L"7", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CString path = SavedPath(c.name);
    {
      // The source book lives only in this block, so it has closed before its saved copy is
      // opened.
      std::unique_ptr<CPDFBook> source = Open(std::string("source-") + c.name, PagesPdf(1));
      ASSERT_EQ(source->AddDataStream(c.stored.data(), static_cast<int>(c.stored.size())), 1);
      Internals(source).modified = 1;
      ASSERT_EQ(source->SaveCopyAs(path), 1);
    }
    // The prompts are emptied so that only messages from the open below are counted.
    app.prompts.clear();
    std::unique_ptr<CPDFBook> book = NewBook();
    Internals(book).view->host = windows.host->GetSafeHwnd();
    ASSERT_EQ(book->Open(path), 1);
    if (c.message) {
      ASSERT_EQ(app.prompts.size(), 1u);
      CString fallback;
      fallback.LoadString(IDS_BOOK_FORM_IMPORT_FAILED);
      EXPECT_FALSE(app.prompts[0].IsEmpty());
      EXPECT_NE(app.prompts[0], fallback) << Narrow(app.prompts[0]);
    } else {
      EXPECT_TRUE(app.prompts.empty());
    }
    EXPECT_EQ(Model(book.get())->Value(L"form.name"), CString(c.nameValue));
    EXPECT_EQ(Model(book.get())->Value(L"form.score"), CString(c.scoreValue));
    // Both documents are checked, because a failed apply could leave one of them with the stored
    // text and the other with the fields' values.
    for (CFormXMLDoc* xml : {Internals(book).formXml, Internals(book).formXmlSnapshot}) {
      CString name, score;
      EXPECT_EQ(xml->GetValue(L"form.name", name), 1);
      EXPECT_EQ(xml->GetValue(L"form.score", score), 1);
      EXPECT_EQ(name, CString(c.nameValue));
      EXPECT_EQ(score, CString(c.scoreValue));
    }
  }
}

// Fields whose names share no first step, one of them named like the root the others would
// get: every value survives the form-data text, an export and import, and the copy stored in
// a document and applied when it is opened again.
TEST_F(BookFormsTest, FieldsWithoutACommonFirstNameKeepEveryValue) {
  // form.name and form.score share the first step "form", which can serve as the XML root. These
  // lists share none, and the second even has a field called "form" itself.
  const struct {
    const char* name;
    std::string file;
    std::vector<std::pair<CString, CString>> fields;
  } cases[] = {
      {"flat names", "roots-flat", {{L"name", L"Kim"}, {L"score", L"7"}, {L"class.room", L"3"}}},
      {"one named form", "roots-form", {{L"form", L"Kim"}, {L"score", L"7"}}},
      {"two first names", "roots-two", {{L"student.name", L"Kim"}, {L"teacher.name", L"Han"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before Open(), as the form model copies the list when it is created.
    factory.fields = c.fields;
    const CString exported = SavedPath((c.file + ".xml").c_str());
    const CString stored = SavedPath((c.file + ".pdf").c_str());
    // Changes each value, such as Kim to Kim!, so a value that a new book simply starts with
    // cannot pass for one that was brought back.
    auto edited = [](const CString& value) { return value + L"!"; };
    {
      std::unique_ptr<CPDFBook> book = Open(c.file + "-source.pdf", PagesPdf(1));
      // The fields are changed in the model directly, so GetFormXmlString has to collect their
      // current values.
      for (auto& f : Model(book.get())->fields) f->value = edited(f->value);
      const CString text = book->GetFormXmlString();
      CFormXMLDoc xml;
      // Cuts off the XML declaration by going two characters past its "?>", so only the root
      // element is passed on as text.
      ASSERT_TRUE(book->LoadFormXml(&xml, text.Mid(text.Find(L"?>") + 2).Trim()));
      for (const auto& f : c.fields) {
        CString value;
        EXPECT_EQ(xml.GetValue(f.first, value), 1) << Narrow(f.first) << "\n" << Narrow(text);
        EXPECT_EQ(Narrow(value), Narrow(edited(f.second))) << Narrow(f.first);
      }
      // Removes what an earlier run may have left, so the import below can only read this export.
      DeleteFileW(exported);
      ASSERT_EQ(book->ExportFormXml(exported), 1);
      const std::string utf8 = Narrow(text);
      // The same text is stored inside the PDF as UTF-8; opening the copy has to apply it again.
      ASSERT_EQ(book->AddDataStream(utf8.data(), static_cast<int>(utf8.size())), 1);
      Internals(book).modified = 1;
      ASSERT_EQ(book->SaveCopyAs(stored), 1);
      // The fields as they were, then the exported file brings the edited values back.
      for (size_t i = 0; i < c.fields.size(); ++i) Model(book.get())->fields[i]->value = c.fields[i].second;
      // The fields hold their first values again at this point, so the edited ones can come only
      // from the file.
      ASSERT_EQ(book->ImportFormXml(exported), 1);
      for (const auto& f : c.fields)
        EXPECT_EQ(Narrow(Model(book.get())->Value(f.first)), Narrow(edited(f.second))) << Narrow(f.first);
    }
    // This book's model starts with the unedited values from the factory. Only the data stored in
    // the PDF can turn them into the edited ones.
    std::unique_ptr<CPDFBook> reopened = NewBook();
    Internals(reopened).view->host = windows.host->GetSafeHwnd();
    ASSERT_EQ(reopened->Open(stored), 1);
    for (const auto& f : c.fields)
      EXPECT_EQ(Narrow(Model(reopened.get())->Value(f.first)), Narrow(edited(f.second))) << Narrow(f.first);
  }
}

TEST_F(BookFormsTest, ASaveWritesUtf8XmlAndAFailedOneLeavesTheTargetAsItWas) {
  std::unique_ptr<CPDFBook> book = Open("save.pdf", PagesPdf(1));
  // The text declares UTF-16, as text in wide characters often does. The saved file must name and
  // use UTF-8 all the same.
  ASSERT_EQ(
      book->ImportFormXml(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><form><name>\uD55C</name></form>"), 1);
  const CString target = SavedPath("saved-form.xml");
  DeleteFileW(target);
  ASSERT_EQ(book->ExportFormXml(target), 1);
  const std::string saved = ReadAll(target);
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << saved;
  // ED 95 9C is the UTF-8 form of U+D55C.
  EXPECT_NE(saved.find("<name>\xED\x95\x9C</name>"), std::string::npos) << saved;
  EXPECT_TRUE(app.prompts.empty());

  // A target that cannot be replaced keeps its bytes, and nothing is left beside it.
  const std::string keptPath = WriteFixture("kept.xml", "<kept/>");
  const CString kept = WidePath(keptPath);
  // The handle shares reading only, so until it is closed nobody can write, delete or replace the
  // file. ReadAll could still read it.
  HANDLE held = CreateFileW(kept, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // SendFormXml is used because its result reports the failure.
  EXPECT_FALSE(book->SendFormXml(kept));
  CloseHandle(held);
  EXPECT_EQ(ReadAll(kept), "<kept/>");
  EXPECT_EQ(app.prompts.size(), 1u);
  // The path up to and including its last backslash, which is the folder where a left-over
  // temporary file would lie.
  const CString folder = kept.Left(kept.ReverseFind(L'\\') + 1);
  WIN32_FIND_DATAW found;
  // Looks for anything left beside the target under a name that starts with kfx. Finding nothing
  // is the good result.
  HANDLE search = FindFirstFileW(folder + L"kfx*", &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << Narrow(found.cFileName);
  // A search handle exists only when something was found, and only then must it be closed.
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  // A folder that does not exist: no file, a message.
  app.prompts.clear();
  EXPECT_FALSE(book->SendFormXml(L"Z:\\no\\such\\folder\\form.xml"));
  EXPECT_EQ(app.prompts.size(), 1u);
  // The form-data text of the document names UTF-8 too.
  const CString text = book->GetFormXmlString();
  // "encoding=" has 9 characters and the opening quote is the tenth, so UTF-8 must begin exactly
  // 10 after it. If both were missing the test would still fail, as -1 is not 9.
  EXPECT_EQ(text.Find(L"UTF-8"), text.Find(L"encoding=") + 10) << Narrow(text);
}

TEST_F(BookFormsTest, AnExportThatCannotReplaceItsTargetLeavesItAsItWas) {
  std::unique_ptr<CPDFBook> book = Open("held.pdf", PagesPdf(1));
  // Gives the FDF export of annotations something to write; the square added next does the same
  // for the XFDF export.
  Editor(book.get())->notes = 1;
  Editor(book.get())->memory.add(1, "Square");
  const struct {
    const char* name;
    // Turns each export's own kind of result into true or false. The XML entry asks both
    // ExportFormXml and SendFormXml, so it counts as saved only when both say so.
    std::function<bool(CPDFBook*, const CString&)> save;
  } cases[] = {
      {"held.xml",
       [](CPDFBook* b, const CString& p) { return b->ExportFormXml(p) == 1 && b->SendFormXml(p); }},
      {"held-values.fdf", [](CPDFBook* b, const CString& p) { return b->ExportFormFdf(p) == 1; }},
      {"held-notes.fdf", [](CPDFBook* b, const CString& p) { return b->ExportAnnotsFdf(p, nullptr) == 1; }},
      {"held-fields.xfdf", [](CPDFBook* b, const CString& p) { return b->ExportFormXfdf(p); }},
      {"held-annots.xfdf", [](CPDFBook* b, const CString& p) { return b->ExportAnnotsXfdf(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each target exists beforehand with known text, which must survive the failed export byte for
    // byte.
    const CString target = WidePath(WriteFixture(c.name, "before"));
    // Open without sharing delete: the file cannot be replaced meanwhile.
    HANDLE held = CreateFileW(target, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(c.save(book.get(), target));
    CloseHandle(held);
    EXPECT_EQ(ReadAll(target), "before");
    // Unheld, the same export replaces it.
    EXPECT_TRUE(c.save(book.get(), target));
    EXPECT_NE(ReadAll(target), "before");
  }
}

TEST_F(BookFormsTest, WithoutAUsableDocumentNothingIsDoneOrShown) {
  // A book in which nothing was opened. Each call must answer with its own kind of "nothing": 0,
  // false or an empty string.
  std::unique_ptr<CPDFBook> book = NewBook();
  EXPECT_EQ(book->ImportFormXml(L"<form/>"), 0);
  EXPECT_EQ(book->ExportFormXml(SavedPath("never.xml")), 0);
  EXPECT_FALSE(book->SendFormXml(SavedPath("never.xml")));
  EXPECT_TRUE(book->GetFormXmlString().IsEmpty());
  EXPECT_EQ(book->ImportFormFdf(L"x.fdf"), 0);
  EXPECT_EQ(book->ExportFormFdf(SavedPath("never.fdf")), 0);
  EXPECT_EQ(book->ImportAnnotsFdf(L"x.fdf"), 0);
  EXPECT_EQ(book->ExportAnnotsFdf(SavedPath("never.fdf"), nullptr), 0);
  // These calls are turned down silently; a message is for a failure with a document open.
  EXPECT_TRUE(app.prompts.empty());
  EXPECT_FALSE(Exists(SavedPath("never.xml")));
  EXPECT_FALSE(Exists(SavedPath("never.fdf")));

  // With a document but without a form model, applying does nothing.
  factory.withModel = false;
  // Opened after the switch above, because the model is asked for at the open. Loading the XML
  // still works, since that needs no fields.
  std::unique_ptr<CPDFBook> bare = Open("bare.pdf", PagesPdf(1));
  CFormXMLDoc xml;
  ASSERT_TRUE(bare->LoadFormXml(&xml, L"<form><name>x</name></form>"));
  bare->ApplyFormXml(&xml);
  EXPECT_EQ(Internals(bare).modified, 0);
  EXPECT_EQ(bare->ImportFormFdf(L"x.fdf"), 0);
}

// --- FDF ---

TEST_F(BookFormsTest, AnFdfNamesALocalDocumentByItsBareNameAndWritesOneIdStringAsBothIds) {
  // A PDF's /ID is an array of two strings. The first document has only one, which must then
  // appear as both identifiers.
  struct Case {
    const char* name;
    std::string trailer;
    const char* id1;
    const char* id2;
  } cases[] = {
      {"one-id.pdf", "/ID [<0102ABCD>]", "0102ABCD", "0102ABCD"},
      {"two-ids.pdf", "/ID [<0102ABCD> <FFEE>]", "0102ABCD", "FFEE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CPDFBook> book = Open(c.name, DocumentWithTrailer(c.trailer));
    const CString out = SavedPath((std::string(c.name) + ".fdf").c_str());
    DeleteFileW(out);
    ASSERT_EQ(book->ExportFormFdf(out), 1);
    // The written file is read back with the program's own FDF reader instead of being searched as
    // text.
    FdfDocument fdf(new ByteString(Narrow(out).c_str()), nullptr);
    ASSERT_TRUE(fdf.isOk());
    ASSERT_NE(fdf.fileSpec, nullptr);
    CString file;
    PdfStringToCString(file, fdf.fileSpec);
    // The document was opened by its full path, yet only the file name is written.
    EXPECT_EQ(file, CString(c.name));
    ASSERT_NE(fdf.id1, nullptr);
    ASSERT_NE(fdf.id2, nullptr);
    // The reader keeps the identifiers as their hexadecimal text.
    auto hex = [](const ByteString* s) {
      // Built from data and length, without relying on a terminator.
      std::string out(s->data, static_cast<size_t>(s->length));
      // Upper case makes the comparison independent of how the digits are written. The cast to
      // unsigned char is needed because toupper is undefined for negative values.
      for (char& c : out) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
      return out;
    };
    EXPECT_EQ(hex(fdf.id1), c.id1);
    EXPECT_EQ(hex(fdf.id2), c.id2);
    ASSERT_NE(fdf.fields, nullptr);
    // The factory's two default fields, form.name and form.score.
    EXPECT_EQ(fdf.fields->fields.size(), 2u);
  }
}

TEST_F(BookFormsTest, AnFdfOfADownloadedDocumentNamesItsWholeAddress) {
  if (!httptest::available()) GTEST_SKIP() << "not run under tests/support/http/test_server.py";
  const int port = httptest::start("plain=1");
  ASSERT_GT(port, 0);
  std::unique_ptr<CPDFBook> book = NewBook();
  Internals(book).view->host = windows.host->GetSafeHwnd();
  const CString url(httptest::url(port, "/plain.pdf").c_str());
  // On failure the book's own error text is printed, which tells a server problem from one in the
  // book.
  ASSERT_EQ(book->OpenURL(url, L"", false, L"", nullptr, 1, 2), 1) << Narrow(Internals(book).errorText);
  const CString out = SavedPath("downloaded.fdf");
  DeleteFileW(out);
  ASSERT_EQ(book->ExportFormFdf(out), 1);
  FdfDocument fdf(new ByteString(Narrow(out).c_str()), nullptr);
  ASSERT_TRUE(fdf.isOk());
  CString file;
  PdfStringToCString(file, fdf.fileSpec);
  // For a document from the network the whole address is kept, where a local one is cut to its
  // bare name.
  EXPECT_EQ(file, url);
}

TEST_F(BookFormsTest, ExportingFromADocumentWithoutFieldsShowsTheMessageAndWritesNoFile) {
  // Emptied before the open, so the model of this book has no fields to write.
  factory.fields.clear();
  std::unique_ptr<CPDFBook> book = Open("no-fields.pdf", PagesPdf(1));
  const CString out = SavedPath("no-fields.fdf");
  DeleteFileW(out);
  CString text, caption;
  text.LoadString(IDS_BOOK_NO_FORM_VALUES);
  caption.LoadString(IDS_BOOK_EXPORT_FORM_CAPTION);
  // Starts with a value that the export does not give here, so the 0 checked below must come from
  // the call.
  int result = -1;
  {
    // The closer must be running before the export, because the export returns only after its
    // message box has been closed.
    MessageBoxCloser closer(caption);
    result = book->ExportFormFdf(out);
    // Can be read right away: the closer sets it before it presses OK, and the export returned
    // only after that.
    EXPECT_TRUE(closer.seen);
    EXPECT_EQ(closer.text, std::wstring(static_cast<LPCWSTR>(text)));
  }
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(Exists(out));
}

TEST_F(BookFormsTest, FdfImportsCountWhatTheyTookAndMarkTheBookModified) {
  std::unique_ptr<CPDFBook> source = Open("fdf-source.pdf", PagesPdf(1));
  // Both values differ from the defaults Kim and 7 that the target book starts with, so the import
  // below counts 2.
  Model(source.get())->fields[0]->value = L"Han";
  Model(source.get())->fields[1]->value = L"10";
  Editor(source.get())->notes = 2;
  const CString values = SavedPath("values.fdf"), notes = SavedPath("notes.fdf");
  ASSERT_EQ(source->ExportFormFdf(values), 1);
  ASSERT_EQ(source->ExportAnnotsFdf(notes, nullptr), 1);
  // No annotations: no file.
  Editor(source.get())->notes = 0;
  // With no notes the export answers 0 before any file is made.
  EXPECT_EQ(source->ExportAnnotsFdf(SavedPath("no-notes.fdf"), nullptr), 0);
  EXPECT_FALSE(Exists(SavedPath("no-notes.fdf")));

  std::unique_ptr<CPDFBook> book = Open("fdf-target.pdf", PagesPdf(1));
  EXPECT_EQ(book->ImportFormFdf(values), 2);
  EXPECT_EQ(Model(book.get())->Value(L"form.name"), CString(L"Han"));
  EXPECT_EQ(Internals(book).modified, 1);
  EXPECT_EQ(book->annotManager->GetModified(), 1);
  CString collected;
  // The import also updates the collected form data, not just the fields.
  EXPECT_EQ(Internals(book).formXmlSnapshot->GetValue(L"form.name", collected), 1);
  EXPECT_EQ(collected, CString(L"Han"));
  EXPECT_TRUE(PumpUntil([&] { return HostCodes(kBookFormValuesImported) == 1; }));
  // The same values again change nothing.
  EXPECT_EQ(book->ImportFormFdf(values), 0);

  // Both marks are put back to 0, so the checks below show the effect of the annotation import
  // alone.
  Internals(book).modified = 0;
  book->annotManager->SetModified(0);
  factory.log.calls.clear();
  // The two notes that the source wrote. After an import the manager must drop its annotations and
  // load the page again, which the log checks show.
  EXPECT_EQ(book->ImportAnnotsFdf(notes), 2);
  EXPECT_EQ(Internals(book).modified, 1);
  EXPECT_EQ(book->annotManager->GetModified(), 1);
  EXPECT_TRUE(factory.log.Has("annots.RemoveAll"));
  EXPECT_TRUE(factory.log.Has("annots.LoadPageAnnots 0"));
}

TEST_F(BookFormsTest, BrokenFdfFilesAnswerZeroAndChangeNothing) {
  std::unique_ptr<CPDFBook> book = Open("fdf-bad.pdf", PagesPdf(1));
  // The cases go from no bytes to a well-formed file without fields. In loop.fdf field 2 is its
  // own child and object 3 refers only to itself, so a reader that followed them blindly would not
  // end.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.fdf", ""},
      {"text.fdf", "hello"},
      {"header-only.fdf", "%FDF-1.2\n"},
      {"no-fields.fdf", "%FDF-1.2\n1 0 obj << /FDF << >> >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n"},
      {"loop.fdf",
       "%FDF-1.2\n1 0 obj << /FDF << /Fields [2 0 R] /Annots [3 0 R] >> >> endobj\n"
       "2 0 obj << /T (a) /Kids [2 0 R] >> endobj\n3 0 obj 3 0 R endobj\n"
       "trailer << /Root 1 0 R >>\n%%EOF\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CString path = WidePath(WriteFixture(c.name, c.bytes));
    EXPECT_EQ(book->ImportFormFdf(path), 0);
    // Each file goes through both imports, because they take different parts of it.
    EXPECT_EQ(book->ImportAnnotsFdf(path), 0);
  }
  EXPECT_EQ(book->ImportFormFdf(L"Z:\\no\\such.fdf"), 0);
  EXPECT_EQ(Internals(book).modified, 0);
  EXPECT_EQ(Model(book.get())->Value(L"form.name"), CString(L"Kim"));
  EXPECT_TRUE(app.prompts.empty());
}

// --- XFDF ---

// A file whose text must never reach a field through an entity.
std::string keptSecret() { return WriteFixture("secret.txt", "secret"); }

TEST_F(BookFormsTest, EveryXfdfImportAndExportHidesFloatingWindowsFirst) {
  const std::string xfdf =
      WriteFixture("any.xfdf", "<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\"/>");
  // The first round has both a form model and an annotation editor, the second has neither.
  for (int missing = 0; missing < 2; ++missing) {
    factory.withModel = factory.withEditor = missing == 0;
    std::unique_ptr<CPDFBook> book = Open("hide.pdf", PagesPdf(1));
    // Cleared after the open, so only codes from the four calls below are counted.
    windows.host->hostCodes.clear();
    book->ImportAnnotsXfdf(WidePath(xfdf));
    book->ExportAnnotsXfdf(SavedPath("hide-annots.xfdf"));
    book->ImportFormXfdf(WidePath(xfdf));
    book->ExportFormXfdf(SavedPath("hide-fields.xfdf"));
    // One code for each of the four calls, in the second round too: the windows are hidden before
    // the book finds out that it has no model or editor.
    EXPECT_EQ(HostCodes(kBookHideFloating), 4) << "missing " << missing;
  }
  // Without a document nothing is sent.
  std::unique_ptr<CPDFBook> closed = NewBook();
  Internals(closed).view->host = windows.host->GetSafeHwnd();
  windows.host->hostCodes.clear();
  // With nothing open the call ends before it hides anything.
  EXPECT_EQ(closed->ImportFormXfdf(WidePath(xfdf)), 0);
  EXPECT_EQ(HostCodes(kBookHideFloating), 0);
}

TEST_F(BookFormsTest, XfdfExportsHoldOnlyTheSectionAskedForAndImportsCountTheirChanges) {
  std::unique_ptr<CPDFBook> book = Open("xfdf.pdf", PagesPdf(1));
  // The ampersand and the angle brackets must be escaped in the file and come back unchanged.
  Model(book.get())->fields[0]->value = L"Yoon & <Jung>";
  kv::xfdf::testing::MemAnnot& note = Editor(book.get())->memory.add(1, "Text");
  // Moves the far corner to 20, 20, so the note has an area.
  note.rect[2] = note.rect[3] = 20;
  note.strings["Contents"] = L"a note";
  const CString fields = SavedPath("fields.xfdf"), annots = SavedPath("annots.xfdf");
  ASSERT_TRUE(book->ExportFormXfdf(fields));
  ASSERT_TRUE(book->ExportAnnotsXfdf(annots));
  const std::string fieldText = ReadAll(fields), annotText = ReadAll(annots);
  // Each file must hold its own section and lack the other one, so all four searches are needed.
  EXPECT_NE(fieldText.find("<fields"), std::string::npos);
  EXPECT_EQ(fieldText.find("<annots"), std::string::npos);
  EXPECT_NE(annotText.find("<annots"), std::string::npos);
  EXPECT_EQ(annotText.find("<fields"), std::string::npos);

  std::unique_ptr<CPDFBook> other = Open("xfdf-target.pdf", PagesPdf(1));
  // Only one change is counted: the name differs, while the score is 7 in both books.
  EXPECT_EQ(other->ImportFormXfdf(fields), 1);
  EXPECT_EQ(Model(other.get())->Value(L"form.name"), CString(L"Yoon & <Jung>"));
  EXPECT_EQ(Internals(other).modified, 1);
  CString collected;
  EXPECT_EQ(Internals(other).formXmlSnapshot->GetValue(L"form.name", collected), 1);
  EXPECT_EQ(collected, CString(L"Yoon & <Jung>"));

  // Opening the book has used the annotation manager already, so the log is emptied to show only
  // what the import does.
  factory.log.calls.clear();
  Internals(other).modified = 0;
  EXPECT_EQ(other->ImportAnnotsXfdf(annots), 1);
  EXPECT_EQ(Internals(other).modified, 1);
  EXPECT_TRUE(factory.log.Has("annots.RemoveAll"));
}

TEST_F(BookFormsTest, AnAnnotationImportWhoseRecordsAllFailLeavesTheManagerAlone) {
  std::unique_ptr<CPDFBook> source = Open("xfdf-notes.pdf", PagesPdf(1));
  // Two annotations are exported, so the import that fails below really has records to work
  // through.
  Editor(source.get())->memory.add(1, "Text").strings["Contents"] = L"one";
  Editor(source.get())->memory.add(1, "Square");
  const CString annots = SavedPath("two-annots.xfdf");
  ASSERT_TRUE(source->ExportAnnotsXfdf(annots));

  factory.editorPages = 0;  // no page can be locked: every record fails
  std::unique_ptr<CPDFBook> book = Open("xfdf-fail.pdf", PagesPdf(1));
  factory.log.calls.clear();
  EXPECT_EQ(book->ImportAnnotsXfdf(annots), 0);
  // Without a single imported record there is no reason to reload, and the annotations already
  // loaded stay as they are.
  EXPECT_FALSE(factory.log.Has("annots.RemoveAll"));
  EXPECT_EQ(Internals(book).modified, 0);
  // Nothing to export: no file.
  EXPECT_FALSE(book->ExportAnnotsXfdf(SavedPath("none.xfdf")));
  EXPECT_FALSE(Exists(SavedPath("none.xfdf")));
}

TEST_F(BookFormsTest, BrokenXfdfFilesAnswerZeroAndChangeNothing) {
  std::unique_ptr<CPDFBook> book = Open("xfdf-bad.pdf", PagesPdf(1));
  // An empty file, one cut off in the middle, and well-formed XML whose root is not xfdf. The last
  // names a field and a value and must still be ignored.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.xfdf", ""},
      {"unclosed.xfdf", "<xfdf><fields><field name=\"form\">"},
      {"other-root.xfdf", "<form><fields><field name=\"name\"><value>x</value></field></fields></form>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CString path = WidePath(WriteFixture(c.name, c.bytes));
    // If a value did get in, the failure message shows what the field now holds.
    EXPECT_EQ(book->ImportFormXfdf(path), 0) << Narrow(Model(book.get())->Value(L"form.name"));
    EXPECT_EQ(book->ImportAnnotsXfdf(path), 0);
  }
  EXPECT_EQ(Internals(book).modified, 0);
  EXPECT_EQ(Model(book.get())->Value(L"form.name"), CString(L"Kim"));
  // An external entity is never fetched into a field.
  const std::string entity = WriteFixture(
      "entity.xfdf", "<!DOCTYPE x [<!ENTITY e SYSTEM \"" + keptSecret() +
                         "\">]><xfdf><fields><field name=\"form\">"
                         "<field name=\"name\"><value>&e;</value></field></field></fields></xfdf>");
  // The result is ignored, because refusing the file and importing it without the entity's text
  // are both acceptable. Only the content of the named file must not appear.
  book->ImportFormXfdf(WidePath(entity));
  EXPECT_EQ(Model(book.get())->Value(L"form.name").Find(L"secret"), -1);
}

}  // namespace
