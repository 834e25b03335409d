// Documents read through a remote stream: pages load on demand, once each, also when several
// threads ask for them at the same time; a damaged remote document is never rebuilt.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "tests/support/DocumentTestSupport.h"

namespace {

// Points at the running test's message list, since the error callback is a plain function that
// can't see the fixture. It is null between tests, and messages are then dropped.
std::vector<std::string>* reports = nullptr;

void collect(void*, int, int, const char* message) {
  if (reports) reports->push_back(message);
}

// Routes error reports into a list of its own for the length of a test, so that tests can check
// which message a damaged tree or file caused.
class LazyCatalogTest : public testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    reports = &messages;
    errorCallback = collect;
  }
  // The callback is removed before the list pointer is cleared, and both go before the fixture and
  // its list are destroyed.
  void TearDown() override {
    errorCallback = nullptr;
    reports = nullptr;
  }
  // Matches part of a message, so a test needs to quote only its telling words.
  bool reported(const std::string& text) const {
    for (const std::string& m : messages)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> messages;
};

// A two-level tree of groups pages each; page n's MediaBox is 0 0 n 100 (so that a page that
// loaded in the wrong place shows), and every group hands down Rotate 90.
std::string groupedDocument(int groups, int perGroup) {
  std::vector<std::string> bodies;
  bodies.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  // Objects are numbered by their place in bodies, from 1: catalog, root, groups, then pages. With
  // 8 groups these are objects 3 to 10, and the first page is object 11.
  int firstGroup = 3, firstPage = 3 + groups;
  std::string kids;
  for (int g = 0; g < groups; ++g) kids += std::to_string(firstGroup + g) + " 0 R ";
  bodies.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(groups * perGroup) +
                   " >>");
  for (int g = 0; g < groups; ++g) {
    std::string pageKids;
    // The pages must be appended below in this same order, group by group, or the Kids would name
    // the wrong objects.
    for (int k = 0; k < perGroup; ++k) pageKids += std::to_string(firstPage + g * perGroup + k) + " 0 R ";
    bodies.push_back("<< /Type /Pages /Parent 2 0 R /Rotate 90 /Kids [" + pageKids + "] /Count " +
                     std::to_string(perGroup) + " >>");
  }
  for (int g = 0; g < groups; ++g)
    for (int k = 0; k < perGroup; ++k)
      bodies.push_back("<< /Type /Page /Parent " + std::to_string(firstGroup + g) + " 0 R /MediaBox [0 0 " +
                       std::to_string(g * perGroup + k + 1) + " 100] >>");
  return makePdf(bodies);
}

TEST_F(LazyCatalogTest, ConcurrentRandomAccessLoadsEachPageOnce) {
  const int groups = 8, perGroup = 8, numPages = groups * perGroup;
  PdfDocument doc(new RemoteTestStream(groupedDocument(groups, perGroup)), nullptr);
  ASSERT_TRUE(doc.isOk());
  PdfCatalog* catalog = doc.getCatalog();
  ASSERT_TRUE(catalog->isLazy());
  EXPECT_EQ(doc.getNumPages(), numPages);
  // Opening and asking for the number of pages loads none of them; the number comes from the
  // root's Count.
  EXPECT_EQ(catalog->getPageLoadCount(), 0);

  // Holds the first pointer any thread got for each page. Pages count from 1, so slot 0 stays
  // unused.
  std::vector<std::atomic<PdfPage*>> seen(numPages + 1);
  for (auto& s : seen) s = nullptr;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // A fixed seed per thread gives each its own repeatable sequence of pages, though how the
      // threads interleave still varies.
      std::mt19937 random(1234 + t);
      std::uniform_int_distribution<int> pick(1, numPages);
      for (int i = 0; i < 400; ++i) {
        int n = pick(random);
        PdfPage* page = catalog->getPage(n);
        if (!page || page->getMediaBox()[2] != n || page->getRotate() != 90) {
          ++wrong;
          continue;
        }
        PdfPage* expected = nullptr;
        // The first thread to get page n stores its pointer. For later ones the exchange fails and
        // puts the stored pointer into expected, so a mismatch means that the page was handed out
        // as two different objects.
        if (!seen[n].compare_exchange_strong(expected, page) && expected != page) ++wrong;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  int loaded = 0;
  for (int n = 1; n <= numPages; ++n)
    if (seen[n]) {
      ++loaded;
      EXPECT_TRUE(catalog->isPageLoaded(n));
    }
  // Up to 1600 requests fall on 64 pages, so a page loaded twice would push the count above the
  // number of distinct pages seen.
  EXPECT_EQ(catalog->getPageLoadCount(), loaded);
}

TEST_F(LazyCatalogTest, FindPageByReferenceLoadsOnlyThatPage) {
  // Pages of groupedDocument(8, 8) are objects 11 .. 74 (page n = object 10 + n).
  PdfDocument doc(new RemoteTestStream(groupedDocument(8, 8)), nullptr);
  ASSERT_TRUE(doc.isOk());
  PdfCatalog* catalog = doc.getCatalog();
  // Object 47 is page 37: its position is worked out without loading the 36 pages before it.
  EXPECT_EQ(catalog->findPage(10 + 37, 0), 37);
  EXPECT_EQ(catalog->getPageLoadCount(), 1);
  EXPECT_TRUE(catalog->isPageLoaded(37));
  EXPECT_EQ(catalog->getPage(37)->getMediaBox()[2], 37);
  EXPECT_EQ(catalog->getPage(37)->getRotate(), 90);
  EXPECT_EQ(catalog->getPageRef(37)->num, 47);
  EXPECT_EQ(catalog->findPage(10 + 37, 0), 37);  // known now
  EXPECT_EQ(catalog->findPage(10 + 64, 0), 64);
  EXPECT_EQ(catalog->getPageLoadCount(), 2);
  EXPECT_EQ(catalog->findPage(1, 0), 0);       // the catalog: not in the tree
  EXPECT_EQ(catalog->findPage(5, 0), 0);       // a group node, not a page
  EXPECT_EQ(catalog->findPage(10 + 3, 1), 0);  // wrong generation
  // The three failed searches above loaded nothing.
  EXPECT_EQ(catalog->getPageLoadCount(), 2);
}

TEST_F(LazyCatalogTest, FindPageStopsAtParentLoops) {
  // Page 4 names node 5 as its Parent, and node 5 names page 4 in turn, so the climb never reaches
  // the root. The answer is 0 even though the root's Kids list page 4; its sibling with a sound
  // Parent is still found.
  PdfDocument doc(new RemoteTestStream(makePdf(
                      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                       "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 5 0 R >>",
                       "<< /Type /Pages /Parent 4 0 R /Kids [4 0 R] >>"})),
                  nullptr);
  ASSERT_TRUE(doc.isOk());
  EXPECT_EQ(doc.getCatalog()->findPage(4, 0), 0);
  EXPECT_TRUE(reported("Loop in Pages tree"));
  EXPECT_EQ(doc.getCatalog()->findPage(3, 0), 1);
}

TEST_F(LazyCatalogTest, TreeFaultsGiveThePlaceholderPage) {
  // Each case opens a document whose root is the given Pages object and asks for one page. The
  // four possible kids, objects 3 to 6, are 100, 200, 300 and 400 wide, so the width tells which
  // one was loaded.
  struct Case {
    const char* pages;
    int numPages;
    int page;
    double width;  // 50 for the placeholder
    const char* message;
  } cases[] = {
      // The Count rules in lazy mode, even when the tree holds more pages.
      {"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 3 >>", 3, 3, 300, nullptr},
      // A kid that is the root itself.
      {"<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>", 2, 1, 50, "Loop in Pages tree"},
      // More pages counted than the kids hold.
      {"<< /Type /Pages /Kids [3 0 R] /Count 2 >>", 2, 2, 50, "Invalid page count in page tree"},
  };
  for (const Case& c : cases) {
    // Without this a report from an earlier case could satisfy the check of a later one.
    messages.clear();
    PdfDocument doc(
        new RemoteTestStream(
            makePdf({"<< /Type /Catalog /Pages 2 0 R >>", c.pages, "<< /Type /Page /MediaBox [0 0 100 10] >>",
                     "<< /Type /Page /MediaBox [0 0 200 10] >>", "<< /Type /Page /MediaBox [0 0 300 10] >>",
                     "<< /Type /Page /MediaBox [0 0 400 10] >>"})),
        nullptr);
    ASSERT_TRUE(doc.isOk()) << c.pages;
    EXPECT_EQ(doc.getNumPages(), c.numPages) << c.pages;
    // The faults surface here and not at open, because the tree is walked only when a page is
    // asked for.
    PdfPage* page = doc.getCatalog()->getPage(c.page);
    ASSERT_NE(page, nullptr) << c.pages;
    EXPECT_EQ(page->getMediaBox()[2], c.width) << c.pages;
    if (c.message) {
      EXPECT_TRUE(reported(c.message)) << c.pages;
    }
  }
}

TEST_F(LazyCatalogTest, DamagedRemoteDocumentIsNotRebuilt) {
  std::string sound = makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page >>"});
  std::string badTable = sound;
  // "startxref\n" is 10 characters long, so this overwrites the first digit of the table's offset
  // and the reader looks for the table in the wrong place.
  badTable.replace(badTable.rfind("startxref\n") + 10, 1, "9");
  std::string badCatalog = sound;
  // The table itself stays readable, but the entry for the object at offset 9 now points to offset
  // 3, inside the file header. Ten digits replace ten, so nothing else shifts.
  badCatalog.replace(badCatalog.find("0000000009 00000 n"), 10, "0000000003");
  struct Case {
    std::string data;
    int code;
  } cases[] = {{badTable, pdfErrDamaged}, {badCatalog, pdfErrBadCatalog}};
  for (const Case& c : cases) {
    // The same bytes from a local file open after the rebuild.
    TempFile file(c.data);
    messages.clear();
    PdfDocument local(new ByteString(file.path.c_str()), nullptr);
    EXPECT_TRUE(local.isOk()) << c.code;
    EXPECT_TRUE(reported("attempting to reconstruct")) << c.code;

    // Drops the reports of the local open, which did rebuild, so that the check below speaks for
    // the remote document alone.
    messages.clear();
    PdfDocument remote(new RemoteTestStream(c.data), nullptr);
    EXPECT_FALSE(remote.isOk()) << c.code;
    EXPECT_EQ(remote.getErrorCode(), c.code);
    EXPECT_FALSE(reported("attempting to reconstruct")) << c.code;
  }
}

}  // namespace

// A local file on an optical disc: only the tree's root is read at open, pages load when
// asked, a Count of 0 is counted from the tree and a negative one fails the catalog.
class CdromCatalogTest : public LazyCatalogTest {
protected:
  // Makes any path count as being on an optical disc, so ordinary temporary files take that route.
  // The probe must be set before a test opens its document.
  void SetUp() override {
    LazyCatalogTest::SetUp();
    saved = PdfCatalog::opticalDiscProbe;
    PdfCatalog::opticalDiscProbe = [](const char*) { return true; };
  }
  // The probe is static and shared by the whole program; left in place, it would change how later
  // tests open their local files.
  void TearDown() override {
    PdfCatalog::opticalDiscProbe = saved;
    LazyCatalogTest::TearDown();
  }
  bool (*saved)(const char*);
};

TEST_F(CdromCatalogTest, PagesLoadOnDemandFromTheRoot) {
  TempFile file(groupedDocument(4, 5));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  PdfCatalog* catalog = doc.getCatalog();
  EXPECT_TRUE(catalog->isOnCdrom());
  // The lazy flag stays false here although pages do load on demand, so it can't be used to tell
  // whether the whole tree was read at open.
  EXPECT_FALSE(catalog->isLazy());
  EXPECT_EQ(doc.getNumPages(), 20);
  EXPECT_EQ(catalog->getPageLoadCount(), 0);
  EXPECT_FALSE(catalog->isPageLoaded(13));
  PdfPage* page = catalog->getPage(13);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getMediaBox()[2], 13);
  EXPECT_EQ(page->getRotate(), 90);
  EXPECT_EQ(catalog->getPageLoadCount(), 1);
  // Found by reference through its Parent chain: page 20 is object 3 + 4 + 19.
  EXPECT_EQ(catalog->findPage(26, 0), 20);
  EXPECT_EQ(catalog->getPageRef(7)->num, 3 + 4 + 6);
  // Page 13 came through getPage, page 20 through findPage and page 7 through getPageRef: asking
  // for a reference loads the page too.
  EXPECT_EQ(catalog->getPageLoadCount(), 3);
}

TEST_F(CdromCatalogTest, ZeroCountIsCountedAndNegativeCountFails) {
  std::string zero = groupedDocument(3, 2);
  // Only the root matches, with 3 groups of 2 pages; the groups themselves say "/Count 2".
  size_t at = zero.find("/Count 6");
  ASSERT_NE(at, std::string::npos);
  zero.replace(at, 8, "/Count 0");  // the same length keeps every offset
  TempFile zeroFile(zero);
  PdfDocument counted(new ByteString(zeroFile.path.c_str()), nullptr);
  ASSERT_TRUE(counted.isOk());
  EXPECT_EQ(counted.getNumPages(), 6);
  EXPECT_EQ(counted.getCatalog()->getPage(6)->getMediaBox()[2], 6);

  std::string negative = groupedDocument(3, 2);
  // The minus sign takes the place of the space before ">>", so both texts are 11 characters long
  // and the offsets stay right.
  negative.replace(negative.find("/Count 6 >>"), 11, "/Count -6>>");
  TempFile negativeFile(negative);
  PdfDocument failed(new ByteString(negativeFile.path.c_str()), nullptr);
  EXPECT_TRUE(reported("Invalid page count"));
  EXPECT_FALSE(failed.isOk());
}

TEST_F(CdromCatalogTest, ALoopInTheTreeGivesAnEmptyPage) {
  // The second kid of the root is the root itself.
  std::string loop =
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"});
  TempFile file(loop);
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  // Page 2 falls on the kid that is the root again. The document still opens, since the loop is
  // met only when this page is loaded, and page 1 is unaffected.
  PdfPage* second = doc.getCatalog()->getPage(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getMediaBox()[2], 50);  // the placeholder page
  EXPECT_TRUE(reported("Loop in Pages tree"));
  EXPECT_EQ(doc.getCatalog()->getPage(1)->getMediaBox()[2], 10);
}
