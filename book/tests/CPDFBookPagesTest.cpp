// The book's page commands on small documents: each edit is saved for the peers (qpdf and
// mutool check the files once the program has run), and the book's own state after each one is
// checked here: caches, talks, user tags, web links, the view's page, the modified flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "book/BookInternals.h"
#include "book/BookManagers.h"
#include "book/CPDFBook.h"
#include "book/cache/CPageImageCache.h"
#include "book/cache/PageImage.h"
#include "book/render/PageImageRequest.h"
#include "book/engine/tests/BookFixtures.h"
#include "book/tests/BookTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "platform/mfc/base/StringConversion.h"
#include "tests/support/TestTempDir.h"
#include "text/CPageViewInfo.h"
#include "text/CTextService.h"

#ifndef BOOK_PAGES_SAVED_FOLDER
#error "BOOK_PAGES_SAVED_FOLDER names where the peers find the saved edits"
#endif

namespace {

// Page k of the fixture: a 200 x 200 page filled with its own colour and a black square whose
// place tells the page apart also in grey.
FixturePage ColouredPage(int k, int rotate) {
  // Six colours serve however many pages a test asks for: the index wraps, so page 7 is red again
  // like page 1.
  static const char* const colours[] = {"1 0 0", "0 0.6 0", "0 0 1", "0.8 0.8 0", "0.5 0 0.5", "0 0.5 0.5"};
  FixturePage page;
  // The square sits at x = 20 * k, y = 20 and is 30 units wide and high: page 3 has it from x 60
  // to 90, page 6 from 120 to 150.
  page.content = std::string(colours[(k - 1) % 6]) + " rg 0 0 200 200 re f 0 g " + std::to_string(20 * k) +
                 " 20 30 30 re f";
  page.rotate = rotate;
  return page;
}

// Four pages; page 2 has /Rotate 270.
std::string FourPages() {
  // 270 is the value where a further quarter turn reaches 360, so the rotation cases also show
  // that the sum wraps to 0.
  return bookPdf({ColouredPage(1, 0), ColouredPage(2, 270), ColouredPage(3, 0), ColouredPage(4, 0)});
}

// None of the pages is rotated, and bookPdf lays them out in the order of the list.
std::string PagesOf(int count) {
  std::vector<FixturePage> pages;
  for (int k = 1; k <= count; ++k) pages.push_back(ColouredPage(k, 0));
  return bookPdf(pages);
}

// Two wide pages to insert.
std::string WidePages() {
  // Numbers 5 and 6 take the two colours FourPages leaves unused, so an inserted page cannot be
  // mistaken for one of the source's.
  std::vector<FixturePage> pages = {ColouredPage(5, 0), ColouredPage(6, 0)};
  // The 300 x 100 box differs from the 200 x 200 of the other pages, which lets a test recognise
  // these pages by width alone. The squares end at y = 50 and so stay inside the lower height.
  for (FixturePage& page : pages) page.mediaBox = "0 0 300 100";
  return bookPdf(pages);
}

// Creates the folder at each use and ignores the result, since it fails when the folder is already
// there. CreateDirectoryW makes just the last level, so the parent must exist.
CString SavedFolder() {
  const CString folder = BOOK_PAGES_SAVED_FOLDER;
  CreateDirectoryW(folder, nullptr);
  return folder;
}

// The buffer of CW2A lives until the end of the full expression, so the text is copied into a
// std::string before it goes away.
std::string Narrow(const CString& text) { return std::string(CW2A(text, CP_UTF8)); }

// What the peers expect of a saved edit: its page count, each page's /Rotate, and for each page
// the file and page it draws like ("-" for none).
void WriteExpectation(const CString& name, int pages, const std::string& rotations,
                      const std::string& sources) {
  // Binary mode keeps the line ends as a bare \n on Windows. An earlier file of that name is
  // replaced; the delete case gives the lines "pages 3", "rotate 0 0 0" and "source s1 s3 s4".
  std::ofstream out(Narrow(SavedFolder() + L"\\" + name + L".expect"), std::ios::binary);
  out << "pages " << pages << "\nrotate " << rotations << "\nsource " << sources << "\n";
}

// The smallest image a cache can hold: the tests look at the number of entries, not at pixels.
class TestImage : public PageImage {
public:
  int GetWidth() const override { return 1; }
  int GetHeight() const override { return 1; }
};

// A talk that may reply to another; replies removed from it are recorded.
class PageTalk : public BookTalk {
public:
  // The parent is a plain pointer that the talk does not own; both belong to the client's list
  // until they are forgotten.
  PageTalk(ManagerLog* log, const std::string& id, PageTalk* parent) : log(log), id(id), parent(parent) {}
  CString GetId() override { return CString(id.c_str()); }
  int GetPage() override { return 1; }
  CStringA GetAppearanceXml() override { return CStringA(); }
  BookTalk* GetParent() override { return parent; }
  void RemoveReply(BookTalk* reply) override {
    // The line names the talk that loses the reply first, then the reply: "talk.RemoveReply T1
    // R1". The cast holds because PageTalkClient hands out nothing but PageTalk objects.
    log->calls.push_back("talk.RemoveReply " + id + " " + static_cast<PageTalk*>(reply)->id);
  }
  ManagerLog* log;
  std::string id;
  PageTalk* parent;
};

// Three talks: a reply to T1 first, then T1 and T2. Forgetting a talk hands it over and takes
// its replies out of the list; the ids of top-level talks are queued for the server.
class PageTalkClient : public BookTalkClient {
public:
  explicit PageTalkClient(ManagerLog* log) : log(log) {
    // T1 is built before the list because R1 needs its address, yet R1 stands first in the list. A
    // walk from the front therefore meets a reply while its parent is still there.
    PageTalk* t1 = new PageTalk(log, "T1", nullptr);
    talks = {new PageTalk(log, "R1", t1), t1, new PageTalk(log, "T2", nullptr)};
  }
  ~PageTalkClient() override {
    // Deletes the talks still in the list; those taken out by ForgetTalk are no longer this
    // object's to free.
    for (BookTalk* talk : talks) delete talk;
  }
  CString GetDocumentId() override { return CString(); }
  BookTalker* GetTalker() override { return nullptr; }
  int Activate(LPCWSTR, LPCWSTR) override { return 0; }
  void LoadTalks(const char*, int) override {}
  int GetTalkCount() override { return static_cast<int>(talks.size()); }
  BookTalk* GetTalk(int index) override {
    // The range is tested on the signed index before the cast, as a negative value would turn into
    // a huge size_t.
    return index >= 0 && index < GetTalkCount() ? talks[static_cast<size_t>(index)] : nullptr;
  }
  void Reset() override {}
  // The talk leaves the list without being deleted, so ownership passes to the caller. A deletion
  // is logged just for talks without a parent: T1 and T2 give a line, R1 gives none.
  bool ForgetTalk(BookTalk* talk) override {
    PageTalk* forgotten = static_cast<PageTalk*>(talk);
    if (!forgotten->parent) log->calls.push_back("talk.QueueDelete " + forgotten->id);
    talks.erase(std::remove(talks.begin(), talks.end(), talk), talks.end());
    return true;
  }
  ManagerLog* log;
  std::vector<BookTalk*> talks;
};

// An editor without annotations that records when it is bound and unbound, so a test can see that
// the book detaches it from the old pages and attaches it again.
class PageEditor : public BookAnnotEditor {
public:
  explicit PageEditor(ManagerLog* log) : log(log) {}
  int Bind(PdfDocument*, XPDUpdater*) override {
    log->calls.push_back("editor.Bind");
    return 1;
  }
  void Unbind() override { log->calls.push_back("editor.Unbind"); }
  void SetAuthor(const char*, int) override {}
  int CountAllAnnots() override { return 0; }
  int LockPage(int) override { return 0; }
  int UnlockPage() override { return 1; }
  int GetAnnotFlagsByRef(int, int) override { return 0; }
  int SetAnnotFlagsByRef(int, int, int) override { return 0; }
  void ClearChanges() override {}
  ManagerLog* log;
};

// Both fakes write to the factory's one log, which keeps calls to different managers in a single
// order. They hold a pointer to it, so the factory has to outlive the book; the tests declare it
// first for that reason.
class PagesFactory : public RecordingFactory {
public:
  BookAnnotEditor* CreateAnnotEditor() override { return new PageEditor(&log); }
  BookTalkClient* CreateTalkClient() override { return new PageTalkClient(&log); }
};

// The calls after the first one named `from`, in order.
std::vector<std::string> CallsFrom(const ManagerLog& log, size_t from) {
  // `from` is a position, taken as the log's size before a command, so the result holds what the
  // command itself caused. It must not exceed the present size, or the iterator range is invalid.
  return std::vector<std::string>(log.calls.begin() + static_cast<std::ptrdiff_t>(from), log.calls.end());
}

// A call that is missing gives calls.size(), which callers must test for before they use the
// result as a position.
size_t IndexOf(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) - calls.begin();
}

// Returns null when the file does not open, and the half-opened book is destroyed on the way out.
// Callers assert the result before they use it.
std::unique_ptr<CPDFBook> OpenCopy(const std::string& name, const std::string& bytes) {
  std::unique_ptr<CPDFBook> book = NewBook();
  if (book->Open(WidePath(WriteFixture(name, bytes))) != 1) return nullptr;
  return book;
}

}  // namespace

TEST(BookPages, EachCommandIsSavedWithTheExpectedPagesForThePeers) {
  CBookTestApp app;
  PagesFactory factory;
  const std::string source = WriteFixture("pages-source.pdf", FourPages());
  const std::string wide = WriteFixture("pages-wide.pdf", WidePages());
  // The peers compare the edits with these inputs, so they are copied beside them. FALSE lets the
  // copy replace the file of an earlier run.
  CopyFileW(WidePath(source), SavedFolder() + L"\\source.pdf", FALSE);
  CopyFileW(WidePath(wide), SavedFolder() + L"\\wide.pdf", FALSE);
  // The insert commands capture this string by reference, so it has to live as long as the table
  // of cases.
  const CString widePath = WidePath(wide);
  // Each row gives the result worked out by hand. Moving page 1 to place 3 gives s2 s3 s1 s4, and
  // the 270 of page 2 comes to the front. A rotated page has "-" as its source because it no
  // longer looks like the original. Positions -5 and 99 lie outside the book and stand for the
  // front and the end.
  struct Case {
    const wchar_t* name;
    std::function<int(CPDFBook*)> command;
    int pages;
    const char* rotations;
    const char* sources;  // s: the source's page, w: the wide file's page
  } cases[] = {
      {L"delete", [](CPDFBook* b) { return b->DeletePage(2); }, 3, "0 0 0", "s1 s3 s4"},
      {L"blank", [](CPDFBook* b) { return b->InsertBlankPage(1); }, 5, "0 0 270 0 0", "s1 - s2 s3 s4"},
      {L"move", [](CPDFBook* b) { return b->MovePage(1, 3); }, 4, "270 0 0 0", "s2 s3 s1 s4"},
      {L"copy", [](CPDFBook* b) { return b->CopyPage(4, 0); }, 5, "0 0 270 0 0", "s4 s1 s2 s3 s4"},
      {L"rotate", [](CPDFBook* b) { return b->RotatePage(2, 90); }, 4, "0 0 0 0", "s1 - s3 s4"},
      {L"rotate-back", [](CPDFBook* b) { return b->RotatePage(1, -90); }, 4, "270 270 0 0", "- s2 s3 s4"},
      {L"insert-front", [&](CPDFBook* b) { return b->InsertPagesFromFile(-5, widePath); }, 6, "0 0 0 270 0 0",
       "w1 w2 s1 s2 s3 s4"},
      {L"insert-end", [&](CPDFBook* b) { return b->InsertPagesFromFile(99, widePath); }, 6, "0 270 0 0 0 0",
       "s1 s2 s3 s4 w1 w2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    // Each case opens its own fresh copy, so that no edit builds on the one before it.
    std::unique_ptr<CPDFBook> book = OpenCopy("pages-edit.pdf", FourPages());
    ASSERT_TRUE(book);
    ASSERT_GT(c.command(book.get()), 0);
    EXPECT_EQ(book->pageCount, c.pages);
    EXPECT_EQ(Internals(book).modified, 1);
    const CString saved = SavedFolder() + L"\\" + c.name + L".pdf";
    ASSERT_EQ(book->Save(saved), 1);
    // The count is tested again because saving must not change the open book's pages.
    EXPECT_EQ(book->pageCount, c.pages);
    WriteExpectation(c.name, c.pages, c.rotations, c.sources);
  }
}

// Corpus files of 5 to 200 pages, under 3 MB, without a password: the first `most` of the
// manifest's order (none without a corpus).
std::vector<std::string> CorpusSample(size_t most) {
  // Without a manifest the reads fail at once and the list stays empty, which the calling test
  // takes as a reason to skip.
  std::vector<std::string> files;
  std::ifstream manifest(std::string("Z:") + BOOK_PAGES_CORPUS + "/manifest.tsv");
  std::string line;
  std::getline(manifest, line);  // the column names
  while (files.size() < most && std::getline(manifest, line)) {
    std::vector<std::string> column;
    // Splits at each tab and keeps empty columns: "a", tab, tab, "b" gives "a", "" and "b". Were
    // empty ones dropped, the fixed column numbers below would shift.
    for (size_t at = 0;;) {
      const size_t tab = line.find('\t', at);
      column.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    // The length test comes first because column[6] exists only in a line of at least seven
    // columns. A line with anything in that column is passed over.
    if (column.size() < 7 || !column[6].empty()) continue;
    const long long bytes = std::atoll(column[2].c_str());
    const int pages = std::atoi(column[3].c_str());
    // The lower limit of 5 is needed by the cases that use these files, whose page orders name
    // pages up to 5. A page column that is not a number reads as 0 and fails here too.
    if (pages >= 5 && pages <= 200 && bytes < 3 * 1024 * 1024) files.push_back(column[0]);
  }
  return files;
}

TEST(BookPages, CommandsOnCorpusFilesAreSavedForThePeers) {
  CBookTestApp app;
  const std::vector<std::string> files = CorpusSample(2);
  // A machine without the corpus reports the test as skipped, not as failed.
  if (files.empty()) GTEST_SKIP() << "no corpus at " << BOOK_PAGES_CORPUS;
  struct Case {
    const char* name;
    std::function<int(CPDFBook*)> command;
    // Pages after the listed ones are not compared by picture, but their rotation is still worked
    // out through pageDelta.
    std::vector<int> order;  // the first pages after the command, as pages of the file (0: not compared)
    int pageDelta;
    int rotatedPage;  // turned by 90 degrees
  } cases[] = {
      {"move", [](CPDFBook* b) { return b->MovePage(1, 3); }, {2, 3, 1, 4, 5}, 0, 0},
      {"copy", [](CPDFBook* b) { return b->CopyPage(2, 0); }, {2, 1, 2, 3, 4}, 1, 0},
      {"delete", [](CPDFBook* b) { return b->DeletePage(2); }, {1, 3, 4, 5}, -1, 0},
      {"rotate", [](CPDFBook* b) { return b->RotatePage(3, 90); }, {1, 2, 0, 4, 5}, 0, 3},
  };
  for (size_t f = 0; f < files.size(); ++f) {
    const std::string path = std::string(BOOK_PAGES_CORPUS) + "/" + files[f];
    for (const Case& c : cases) {
      SCOPED_TRACE(files[f] + " " + c.name);
      std::unique_ptr<CPDFBook> book = NewBook();
      ASSERT_EQ(book->Open(WidePath("Z:" + path)), 1);
      // Page count and rotations are taken before the command, since afterwards the page numbers
      // mean other pages.
      const int before = book->pageCount;
      std::vector<int> rotations;
      for (int page = 1; page <= before; ++page)
        rotations.push_back(book->GetPDFDoc()->getCatalog()->getPageRotate(page));
      ASSERT_GT(c.command(book.get()), 0);
      EXPECT_EQ(book->pageCount, before + c.pageDelta);
      // The file's index and the command keep the names apart, as in "corpus-0-move".
      const CString name(("corpus-" + std::to_string(f) + "-" + c.name).c_str());
      ASSERT_EQ(book->Save(SavedFolder() + L"\\" + name + L".pdf"), 1);
      // The expected rotations: those of the pages in their new order.
      std::vector<int> order = c.order;
      std::string rotate, sources;
      for (int page = 1; page <= book->pageCount; ++page) {
        // Beyond the list, a page maps back by the change in count: after the copy, page 6 was
        // page 5; after the delete, page 5 was page 6.
        int from = page <= (int)order.size() ? order[(size_t)page - 1] : page - c.pageDelta;
        // An entry of 0 means "do not compare" and not a page, so the page stands for itself here.
        // Without this the next line would read in front of the vector.
        if (page <= (int)order.size() && from == 0) from = page;
        int turn = rotations[(size_t)from - 1];
        // The remainder keeps the value below 360: a page at 270 is expected at 0.
        if (from == c.rotatedPage) turn = (turn + 90) % 360;
        rotate += std::to_string(turn) + " ";
        const bool compared = page <= (int)order.size() && order[(size_t)page - 1] != 0;
        sources += compared ? "s" + std::to_string(from) + " " : std::string("- ");
      }
      WriteExpectation(name, book->pageCount, rotate, sources);
      // WriteExpectation has closed its stream by now, so appending adds a fourth line that tells
      // the peers which file the pages came from. This path goes without the "Z:" used to open the
      // book.
      std::ofstream(Narrow(SavedFolder() + L"\\" + name + L".expect"), std::ios::app)
          << "from " << path << "\n";
    }
  }
}

TEST(BookPages, RotatingAPageOf270ByAQuarterTurnStores0) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = OpenCopy("rotate.pdf", FourPages());
  ASSERT_TRUE(book);
  ASSERT_EQ(book->GetPDFDoc()->getCatalog()->getPageRotate(2), 270);
  EXPECT_EQ(book->RotatePage(2, 90), 1);
  EXPECT_EQ(book->GetPDFDoc()->getCatalog()->getPageRotate(2), 0);
  // More than a full turn is accepted: from 0, 450 degrees leaves 450 - 360 = 90.
  EXPECT_EQ(book->RotatePage(2, 450), 1);
  EXPECT_EQ(book->GetPDFDoc()->getCatalog()->getPageRotate(2), 90);
}

TEST(BookPages, DeletingTheOnlyPageFailsAndChangesNothing) {
  CBookTestApp app;
  PagesFactory factory;
  std::unique_ptr<CPDFBook> book = OpenCopy("only.pdf", PagesOf(1));
  ASSERT_TRUE(book);
  // Opening the book may already have logged calls. Comparing with this count shows that the
  // refused command did not disturb a single recorded manager.
  const size_t before = factory.log.calls.size();
  EXPECT_EQ(book->DeletePage(1), 0);
  EXPECT_EQ(book->pageCount, 1);
  EXPECT_EQ(Internals(book).modified, 0);
  EXPECT_EQ(book->GetPDFDoc()->getCatalog()->getNumPages(), 1);
  EXPECT_EQ(factory.log.calls.size(), before);
}

TEST(BookPages, DeletingTheLastPageUnderTheSpreadShowsTheNewLastPage) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = OpenCopy("spread.pdf", PagesOf(5));
  ASSERT_TRUE(book);
  Internals(book).viewMode = kViewModeTwoPages;
  Internals(book).startAtLeft = 1;
  // Page 5 is the last of an odd number and starts a spread of its own, so deleting it removes the
  // page the view begins with.
  book->GoToPage(5, false);
  ASSERT_EQ(Internals(book).spreadFirstPage, 5);
  ASSERT_EQ(book->DeletePage(5), 1);
  EXPECT_EQ(book->pageCount, 4);
  EXPECT_EQ(Internals(book).currentPage, 4);
  // A limit and not an exact page: what matters is that the view no longer starts at a page that
  // is gone.
  EXPECT_LE(Internals(book).spreadFirstPage, 4);
  // With the spread's first page still there, the view stays.
  book->GoToPage(2, false);
  // Page 4 lies behind the spread that shows page 2, so this first page must survive the second
  // delete.
  const int spread = Internals(book).spreadFirstPage;
  ASSERT_EQ(book->DeletePage(4), 1);
  EXPECT_EQ(Internals(book).spreadFirstPage, spread);
}

TEST(BookPages, PagesOfAnotherFileGoInFrontOrAtTheEnd) {
  CBookTestApp app;
  const CString wide = WidePath(WriteFixture("insert-wide.pdf", WidePages()));
  // The position is the number of old pages that stay in front, limited to 0 to 4, so the first
  // wide page is one more: 2 gives 3, while 99 counts as 4 and gives 5.
  struct Case {
    int position;
    int firstWidePage;
  } cases[] = {{-5, 1}, {0, 1}, {2, 3}, {4, 5}, {99, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    std::unique_ptr<CPDFBook> book = OpenCopy("insert.pdf", FourPages());
    ASSERT_TRUE(book);
    ASSERT_EQ(book->InsertPagesFromFile(c.position, wide), 1);
    ASSERT_EQ(book->pageCount, 6);
    for (int page = 1; page <= 6; ++page) {
      double box[4] = {};
      ASSERT_EQ(book->GetPageCropBox(page, box), 1);
      const bool isWide = page == c.firstWidePage || page == c.firstWidePage + 1;
      // The width tells the files apart: 300 for an inserted page, 200 for one of the book's own.
      EXPECT_EQ(box[2] - box[0], isWide ? 300 : 200) << "page " << page;
    }
  }
}

TEST(BookPages, ExtractingFromPage3ToTheEndWritesANewFileAndLeavesTheBookAlone) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = OpenCopy("extract.pdf", FourPages());
  ASSERT_TRUE(book);
  // One pair of first and last page; a last page of 0 means up to the end, here pages 3 and 4.
  const int ranges[] = {3, 0};
  const CString target = SavedFolder() + L"\\extract.pdf";
  // Removes what an earlier run left, so that a file found afterwards must come from this call.
  DeleteFileW(target);
  ASSERT_EQ(book->ExtractPages(ranges, 1, target), 1);
  EXPECT_EQ(Internals(book).modified, 0);
  EXPECT_EQ(book->pageCount, 4);
  WriteExpectation(L"extract", 2, "0 0", "s3 s4");
  // Opening the result in a second book shows that it is a complete document and not just that a
  // file was written.
  std::unique_ptr<CPDFBook> extracted = NewBook();
  ASSERT_EQ(extracted->Open(target), 1);
  EXPECT_EQ(extracted->pageCount, 2);
}

TEST(BookPages, BadRangesAndFilesAnswer0AndLeaveBookAndFilesAlone) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = OpenCopy("bad.pdf", FourPages());
  ASSERT_TRUE(book);
  const CString target = WidePath(testTempDir() + "/bad-extract.pdf");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // first call. If a refused extraction opened the target for writing, this text would be lost.
  std::ofstream(Narrow(target), std::ios::binary) << "the user's file";
  // One range runs backwards and the other lies wholly behind the last of the four pages. The
  // calls after them try no ranges, a range count of 0 and no target.
  const int reversed[] = {4, 2};
  const int beyond[] = {7, 9};
  EXPECT_EQ(book->ExtractPages(reversed, 1, target), 0);
  EXPECT_EQ(book->ExtractPages(beyond, 1, target), 0);
  EXPECT_EQ(book->ExtractPages(nullptr, 1, target), 0);
  EXPECT_EQ(book->ExtractPages(reversed, 0, target), 0);
  EXPECT_EQ(book->ExtractPages(reversed, 1, nullptr), 0);
  std::ifstream in(Narrow(target), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's file");

  // This file exists but cannot be read as a PDF, unlike the next one, which is not there at all.
  // Both must fail before the book's pages are touched.
  const CString notPdf = WidePath(WriteFixture("not-a-pdf.pdf", "no PDF here"));
  EXPECT_EQ(book->InsertPagesFromFile(1, notPdf), 0);
  EXPECT_EQ(book->InsertPagesFromFile(1, WidePath(testTempDir() + "/missing.pdf")), 0);
  EXPECT_EQ(book->InsertPagesFromFile(1, nullptr), 0);
  EXPECT_EQ(book->InsertPagesFromFile(1, L""), 0);
  EXPECT_EQ(book->pageCount, 4);
  EXPECT_EQ(book->GetPDFDoc()->getCatalog()->getNumPages(), 4);
  EXPECT_EQ(Internals(book).modified, 0);
}

TEST(BookPages, AfterACommandEveryManagerIsBackInStep) {
  CBookTestApp app;
  PagesFactory factory;
  std::unique_ptr<CPDFBook> book = OpenCopy("managers.pdf", FourPages());
  ASSERT_TRUE(book);
  // The service must exist before the command, as its page count is read afterwards to see whether
  // it followed the change.
  ASSERT_NE(book->GetTextService(), nullptr);
  // One entry in each cache makes the outcome visible: the page and thumbnail caches must be
  // emptied, while the overlay's entry has to stay.
  book->pageImageCache->Add(L"1:0:9600", new TestImage, false);
  Internals(book).thumbnailCache->Add(L"t1", new TestImage, false);
  Internals(book).overlayCache->Add(L"a1", new TestImage, false);
  // Marks all four pages as done; the marks belong to page numbers, so the command has to discard
  // them.
  Internals(book).webLinksDone.assign(4, 1);
  const size_t before = factory.log.calls.size();

  ASSERT_EQ(book->InsertBlankPage(4), 1);
  EXPECT_EQ(book->pageImageCache->GetCount(), 0);
  EXPECT_EQ(Internals(book).thumbnailCache->GetCount(), 0);
  EXPECT_EQ(Internals(book).overlayCache->GetCount(), 1);
  EXPECT_TRUE(Internals(book).webLinksDone.empty());
  EXPECT_EQ(Internals(book).textService->pageCount, 5);
  EXPECT_EQ(Internals(book).talkClient->GetTalkCount(), 0);

  const std::vector<std::string> calls = CallsFrom(factory.log, before);
  // The calls that must occur, in this order; others may come between them. R1 is taken from T1
  // before T1 is queued, and the annotations are loaded after the editor is bound to the new
  // pages.
  const std::vector<std::string> want = {"editor.Unbind",          "editor.Bind",
                                         "talk.RemoveReply T1 R1", "talk.QueueDelete T1",
                                         "talk.QueueDelete T2",    "annots.LoadPageAnnots 0"};
  // Each call is looked up by its first occurrence, which must not lie before that of the call in
  // front of it in the list. A missing call stops the test, because its index would be the size of
  // the log.
  size_t at = 0;
  for (const std::string& call : want) {
    const size_t found = IndexOf(calls, call);
    ASSERT_LT(found, calls.size()) << call << " was not called";
    EXPECT_GE(found, at) << call << " out of order";
    at = found;
  }
}

// Deleting a page takes its bookmark-list items with it: their elements leave the array and
// their objects the saved file, and the tags are rebuilt from the items that stay.
TEST(BookPages, DeletedPagesTakeTheirBookmarkItems) {
  CBookTestApp app;
  // Pages are objects 3 to 6, the items 7 to 10.
  std::unique_ptr<CPDFBook> book =
      OpenCopy("tagged.pdf",
               BookmarkListPdf(
                   4, {{1, "/T (one)"}, {2, "/T (two)"}, {3, "/T (three) /C [0 1 0]"}, {2, "/T (again)"}}));
  ASSERT_TRUE(book);
  CUserTagManager* tags = book->GetUserTags();
  CTavroBookmarkList* list = book->GetBookmarkList();
  ASSERT_EQ(list->GetItemCount(), 4);
  ASSERT_EQ(tags->GetTagCount(), 4);

  // Page 2 is object 4, and the second and fourth items point to it, so objects 8 and 10 have to
  // go while 7 and 9 stay.
  ASSERT_EQ(book->DeletePage(2), 1);
  ASSERT_EQ(list->GetItemCount(), 2);
  ASSERT_EQ(tags->GetTagCount(), 2);
  EXPECT_EQ(tags->GetTag(0)->page, 1);
  EXPECT_EQ(tags->GetTag(0)->title, L"one");
  EXPECT_EQ(tags->GetTag(1)->page, 2);  // the former page 3
  EXPECT_EQ(tags->GetTag(1)->title, L"three");
  // The colour array 0 1 0 is pure green, whose byte lies in the middle.
  EXPECT_EQ(tags->GetTag(1)->tagColor, 0x00FF00u);
  // The item's index counts from 0, so the second remaining item, "three", is 1.
  EXPECT_EQ(list->FindItemByPage(2), 1);

  const CString saved = WidePath(testTempDir() + "/tagged-saved.pdf");
  ASSERT_EQ(book->Save(saved), 1);
  // The saved file is read through the engine directly, so the checks see what was written and not
  // the book's state in memory.
  PdfDocument doc(new ByteString(Narrow(saved).c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  EXPECT_EQ(doc.getNumPages(), 3);
  PdfObject catalog, array, object;
  doc.getXRef()->fetch(doc.getXRef()->rootNum, doc.getXRef()->rootGen, &catalog);
  ASSERT_TRUE(catalog.isDict());
  catalog.getDict()->lookup("TAVROBookmarks", &array);
  ASSERT_TRUE(array.isArray());
  ASSERT_EQ(array.getArray()->getLength(), 2);
  for (int i = 0; i < 2; ++i) {
    PdfObject item, page;
    array.getArray()->get(i, &item);
    ASSERT_TRUE(item.isDict());
    // The raw lookup leaves the reference unresolved; the object number of the page is what the
    // test compares.
    item.getDict()->lookupRaw("P", &page);
    ASSERT_TRUE(page.isRef());
    // Objects keep their numbers when pages move up: 3 is page 1, and 5 is the former page 3, now
    // page 2.
    EXPECT_EQ(page.getRefNum(), i == 0 ? 3 : 5);
    page.release();
    item.release();
  }
  // The two deleted items must be gone as objects too, not merely missing from the array.
  for (int gone : {8, 10}) {
    doc.getXRef()->fetch(gone, 0, &object);
    EXPECT_FALSE(object.isDict()) << gone;
    object.release();
  }
  array.release();
  catalog.release();
}

TEST(BookPages, ACommandWhileRenderWorkersRunWaitsForThem) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = OpenCopy("busy.pdf", PagesOf(12));
  ASSERT_TRUE(book);
  // Each round queues work for all pages and deletes one at once, without waiting, so that the
  // command is likely to meet running workers.
  for (int round = 0; round < 5; ++round) {
    for (int page = 1; page <= book->pageCount; ++page)
      book->RenderPageImage(PageImageRequest::Page(page, 200));
    PageImageRequest thumbnails = PageImageRequest::Thumbnail(1, 96);
    // The request starts at page 1; setting its last page extends it to the whole book.
    thumbnails.lastPage = book->pageCount;
    book->RequestPageImage(thumbnails);
    ASSERT_EQ(book->DeletePage(1), 1);
    // With nothing pending and an empty cache on return, no worker can later store a picture under
    // a page number that now means another page.
    EXPECT_EQ(book->GetPendingRenderCount(), 0);
    EXPECT_EQ(book->pageImageCache->GetCount(), 0);
  }
  // Five rounds take one page each from the twelve.
  EXPECT_EQ(book->pageCount, 7);
}

TEST(BookPages, PageObjectNumbersBothWaysLoadingOnlyUpToTheMatch) {
  CBookTestApp app;
  std::unique_ptr<CPDFBook> book = OpenCopy("numbers.pdf", PagesOf(6));
  ASSERT_TRUE(book);
  // bookPdf numbers page k's object 1 + 2k.
  for (int page = 1; page <= 6; ++page) {
    EXPECT_EQ(book->GetPageObjectNumber(page), 1 + 2 * page);
    EXPECT_EQ(book->FindPageByObjectNumber(1 + 2 * page), page);
  }
  // Page 1 is object 3 and its content is object 4: a number in use that belongs to no page gives
  // 0, just like 0 itself.
  EXPECT_EQ(book->FindPageByObjectNumber(4), 0);  // a content stream
  EXPECT_EQ(book->FindPageByObjectNumber(0), 0);
  EXPECT_EQ(book->GetPageObjectNumber(0), 0);
  EXPECT_EQ(book->GetPageObjectNumber(7), 0);
  ASSERT_EQ(book->MovePage(1, 6), 1);
  // The moved page keeps object number 3, so the search has to go by the new order and find it at
  // the end.
  EXPECT_EQ(book->FindPageByObjectNumber(3), 6);
}

TEST(BookPages, FindingAPageInAnOnDemandCatalogLoadsPagesOnlyUpToTheMatch) {
  CBookTestApp app;
  bool (*probe)(const char*) = PdfCatalog::opticalDiscProbe;
  // The probe is a static member shared by all documents, so it is replaced just while the book
  // opens. It is put back before the first assertion, since a failed one leaves the test early and
  // later tests would still see the fake.
  PdfCatalog::opticalDiscProbe = [](const char*) { return true; };
  std::unique_ptr<CPDFBook> book = OpenCopy("lazy.pdf", PagesOf(40));
  PdfCatalog::opticalDiscProbe = probe;
  ASSERT_TRUE(book);
  PdfCatalog* catalog = book->GetPDFDoc()->getCatalog();
  ASSERT_TRUE(catalog->isOnCdrom());
  // Opening may itself load some pages. They are noted here so that the check below does not blame
  // the search for them.
  std::vector<bool> loadedBefore;
  for (int page = 1; page <= 40; ++page) loadedBefore.push_back(catalog->isPageLoaded(page));
  // Object 15 is page 7, so pages 1 to 7 must be loaded afterwards, and of the rest just those
  // that were loaded before.
  EXPECT_EQ(book->FindPageByObjectNumber(1 + 2 * 7), 7);
  for (int page = 1; page <= 40; ++page) {
    const bool want = page <= 7 || loadedBefore[static_cast<size_t>(page - 1)];
    EXPECT_EQ(catalog->isPageLoaded(page), want) << "page " << page;
  }
}

TEST(BookPages, ACommandDropsTheTextSelectionMadeOverTheOldPages) {
  CBookTestApp app;
  FixturePage page = ColouredPage(1, 0);
  page.content += " BT /F1 24 Tf 20 100 Td (words on the page) Tj ET";
  // Helvetica is one of the standard PDF fonts, so the fixture needs no embedded font file to have
  // text that can be selected.
  page.resources = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
  std::unique_ptr<CPDFBook> book = NewBook();
  ASSERT_EQ(book->Open(WidePath(WriteFixture("selection.pdf", bookPdf({page, page})))), 1);
  ASSERT_GT(book->SelectText({1, 0, 0}, {1, 2, 0}, 0), 0);
  ASSERT_EQ(Internals(book).selections.size(), 1u);
  // The copy goes behind page 2, so page 1 with the selection keeps its number. The selection must
  // go all the same, as it was made before the pages changed.
  ASSERT_EQ(book->CopyPage(1, 2), 1);
  EXPECT_TRUE(Internals(book).selections.empty());
  EXPECT_EQ(Internals(book).selectionSource, 0);
}
