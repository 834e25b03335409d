// Page-ordered remote documents: the index in object 1 names every page at once, and loading
// page n asks the remote stream for exactly the bytes of page n's group in one request. An
// index that does not fit the page tree is dropped and the document loads like any other
// remote one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "tests/support/PdfFixture.h"

namespace {

const int testBlockSize = 64;

// The remote end of the test: the file's bytes and every range asked for.
struct FakeServer {
  std::string data;
  std::vector<std::pair<int, int>> requests;  // offset, length
  int failFrom = -1;                          // ranges reaching here fail, when set
  int dropAt = -1;  // while set, ranges holding this offset are not delivered (no error set)
};

int serve(void* userData, CachedBlockStream* stream, int offset, int length) {
  FakeServer* server = static_cast<FakeServer*>(userData);
  server->requests.push_back({offset, length});
  if (server->dropAt >= offset && server->dropAt < offset + length) return 0;
  if (server->failFrom >= 0 && offset + length > server->failFrom) {
    stream->setError(10, "connection lost");
    return 0;
  }
  return stream->writeAt(server->data.data() + offset, length, offset);
}

// A block-cached stream that reports itself as the HTTP stream of a remote document.
class RemoteBlockStream : public CachedBlockStream {
public:
  explicit RemoteBlockStream(FakeServer* server)
      : CachedBlockStream((int)server->data.size(), nullptr, nullptr, 0, 200, testBlockSize, serve) {
    userData = server;
  }
  int getStreamKind() override { return streamKindHttp; }
};

struct PageOrderedFile {
  std::string data;
  std::vector<int> offsets;  // of objects 1.., in the file
};

// Four pages; page n's group is its content stream and its page object. indexCount is the
// page count that the index claims.
PageOrderedFile makePageOrdered(int indexCount) {
  const int pages = 4;
  std::string padding = "%" + std::string(150, 'x') + "\n";
  std::vector<std::string> bodies;
  std::string index;
  for (int i = 0; i < indexCount; ++i) {
    unsigned num = (unsigned)(6 + 2 * (i % pages));
    for (int b = 0; b < 4; ++b) index += (char)((num >> (8 * b)) & 0xff);
  }
  bodies.push_back(
      "<< /P 2 0 R /P2 << /Rotate [2 1 90] /MediaBox [1 4 [0 0 300 400] 4 1 [0 0 5 5]] "
      "/CropBox [3 1 [10 10 100 100]] >> >>");
  bodies.push_back("<< /Length " + std::to_string(index.size()) + " /N " + std::to_string(indexCount) +
                   " >>\nstream\n" + index + "\nendstream");
  bodies.push_back("<< /Type /Catalog /Pages 4 0 R >>");
  bodies.push_back("<< /Type /Pages /Kids [6 0 R 8 0 R 10 0 R 12 0 R] /Count 4 >>");
  for (int p = 0; p < pages; ++p) {
    std::string content = padding + "0 0 m 10 10 l S\n";
    bodies.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                     "\nendstream");
    bodies.push_back("<< /Type /Page /Parent 4 0 R /Contents " + std::to_string(5 + 2 * p) +
                     " 0 R /MediaBox [0 0 300 400] >>");
  }
  // The head and the table come first, in fixed widths, so the objects' offsets are known.
  int count = (int)bodies.size() + 1;
  std::string headFormat = "%%PDF-1.4\n%%/Sorted 2 /N %d /L0 %8d /LN %8d\n";
  char head[128];
  snprintf(head, sizeof(head), headFormat.c_str(), pages, 0, 0);
  std::string trailer = "trailer\n<< /Size " + std::to_string(count) + " /Root 3 0 R >>\n";
  size_t tableSize = std::string("xref\n0 " + std::to_string(count) + "\n").size() + 20 * (size_t)count;
  size_t base = strlen(head) + tableSize + trailer.size();
  std::string objects;
  PageOrderedFile file;
  for (size_t i = 0; i < bodies.size(); ++i) {
    file.offsets.push_back((int)(base + objects.size()));
    objects += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  std::string table = "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f \n";
  char line[32];
  for (int o : file.offsets) {
    snprintf(line, sizeof(line), "%010d 00000 n \n", o);
    table += line;
  }
  int xrefPos = (int)strlen(head);
  std::string tail = "startxref\n" + std::to_string(xrefPos) + "\n%%EOF\n";
  int total = (int)(base + objects.size() + tail.size());
  snprintf(head, sizeof(head), headFormat.c_str(), pages, file.offsets[6], total);
  file.data = head + table + trailer + objects + tail;
  EXPECT_EQ((int)file.data.size(), total);
  return file;
}

class PageOrderTest : public testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    errorCallback = quiet;
  }
  void TearDown() override { errorCallback = nullptr; }
  static void quiet(void*, int, int, const char*) {}
};

TEST_F(PageOrderTest, IndexNamesThePagesAndEachPageIsOneRequest) {
  PageOrderedFile file = makePageOrdered(4);
  FakeServer server{file.data, {}};
  PdfDocument doc(new RemoteBlockStream(&server), nullptr);
  ASSERT_TRUE(doc.isOk());
  PdfCatalog* catalog = doc.getCatalog();
  CachedBlockStream* stream = dynamic_cast<CachedBlockStream*>(doc.getBaseStream());
  ASSERT_TRUE(catalog->isPageOrdered());
  EXPECT_EQ(doc.getNumPages(), 4);
  EXPECT_TRUE(catalog->isPageLoaded(1));
  EXPECT_FALSE(catalog->isPageLoaded(2));
  // Known from the index alone: references, rotation and boxes.
  EXPECT_EQ(catalog->findPage(10, 0), 3);
  EXPECT_FALSE(catalog->isPageLoaded(3));
  EXPECT_EQ(catalog->getPageRotate(2), 90);
  EXPECT_EQ(catalog->getPageCropBox(3)[2], 100);
  EXPECT_EQ(catalog->getPageCropBox(4)[2], 5);    // the later run wins
  EXPECT_EQ(catalog->getPageCropBox(1)[2], 300);  // the media box when no crop box is given

  // Page n's group: from the object after page n-1's page object up to page n's page object;
  // the last page's runs to the end of the file. Loading a page asks at most once, only for
  // blocks of its group that are not there yet (opening the document may already have read
  // the start of page 2's group), and leaves the whole group present. The last page's group
  // lies beyond everything read so far, so it is exactly one request.
  struct Group {
    int page, from, to;
  } groups[] = {{4, file.offsets[10], (int)file.data.size() - 1},
                {3, file.offsets[8], file.offsets[10] - 1},
                {2, file.offsets[6], file.offsets[8] - 1}};
  for (const Group& g : groups) {
    server.requests.clear();
    ASSERT_NE(catalog->getPage(g.page), nullptr);
    ASSERT_LE(server.requests.size(), 1u) << "page " << g.page;
    if (g.page == 4) {
      EXPECT_EQ(server.requests.size(), 1u);
    }
    for (const auto& r : server.requests) {
      int first = r.first, last = r.first + r.second - 1;
      EXPECT_GE(first / testBlockSize, g.from / testBlockSize) << "page " << g.page;
      EXPECT_LE(last / testBlockSize, g.to / testBlockSize) << "page " << g.page;
      if (g.page == 4) {
        EXPECT_EQ(first / testBlockSize, g.from / testBlockSize);
      }
    }
    for (int b = g.from / testBlockSize; b <= g.to / testBlockSize; ++b)
      EXPECT_TRUE(stream->hasBlock(b)) << "page " << g.page << " block " << b;
    EXPECT_EQ(catalog->getPage(g.page)->getMediaBox()[3], 400);
  }
  // Once a page's object is there its own box is its size, whatever the head said.
  EXPECT_EQ(catalog->getPageCropBox(4)[2], 300);
  EXPECT_EQ(catalog->getPageCropBox(3)[2], 300);
}

TEST_F(PageOrderTest, PreloadReportsBytesThatDidNotArrive) {
  PageOrderedFile file = makePageOrdered(4);
  FakeServer server{file.data, {}};
  PdfDocument doc(new RemoteBlockStream(&server), nullptr);
  ASSERT_TRUE(doc.isOk());
  EXPECT_EQ(doc.preloadPage(1), 0);  // loaded while opening
  EXPECT_EQ(doc.preloadPage(2), 1);
  EXPECT_EQ(doc.preloadPage(2), 0);
  server.failFrom = file.offsets[9];
  EXPECT_EQ(doc.preloadPage(3), -10);
  EXPECT_FALSE(doc.getCatalog()->isPageLoaded(3));
  EXPECT_EQ(doc.getCatalog()->getPage(3), nullptr);
  EXPECT_EQ(doc.preloadPage(4), -10);  // the stream stays in error
}

TEST_F(PageOrderTest, IndexThatDoesNotFitTheTreeIsDropped) {
  PageOrderedFile file = makePageOrdered(3);
  FakeServer server{file.data, {}};
  PdfDocument doc(new RemoteBlockStream(&server), nullptr);
  ASSERT_TRUE(doc.isOk());
  PdfCatalog* catalog = doc.getCatalog();
  EXPECT_FALSE(catalog->isPageOrdered());
  EXPECT_FALSE(doc.getXRef()->sorted);
  EXPECT_TRUE(catalog->isLazy());
  EXPECT_EQ(doc.getNumPages(), 4);
  EXPECT_FALSE(catalog->isPageLoaded(1));
  for (int n = 1; n <= 4; ++n) {
    PdfPage* page = catalog->getPage(n);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getMediaBox()[2], 300);
    EXPECT_EQ(catalog->getPageRotate(n), 0);
  }
}

// A remote document without the page-ordered index: a range of the page tree that was not
// delivered leaves the pages not loaded (no placeholder, and no later kid moved into its
// place); once the range comes, every page is its own.
TEST_F(PageOrderTest, ATreeNodeThatDidNotArriveIsFetchedAgain) {
  // Three groups of two pages; page n's MediaBox is 0 0 n 100.
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 6 >>"};
  for (int g = 0; g < 3; ++g)
    bodies.push_back("<< /Type /Pages /Parent 2 0 R /Kids [" + std::to_string(6 + 2 * g) + " 0 R " +
                     std::to_string(7 + 2 * g) + " 0 R] /Count 2 >>" + std::string(2000, ' '));
  for (int p = 1; p <= 6; ++p)
    bodies.push_back("<< /Type /Page /Parent " + std::to_string(3 + (p - 1) / 2) + " 0 R /MediaBox [0 0 " +
                     std::to_string(p) + " 100] >>" + std::string(2000, ' '));
  FakeServer server{makePdf(bodies), {}};
  PdfDocument doc(new RemoteBlockStream(&server), nullptr);
  ASSERT_TRUE(doc.isOk());
  PdfCatalog* catalog = doc.getCatalog();
  ASSERT_TRUE(catalog->isLazy());
  ASSERT_FALSE(catalog->isPageOrdered());
  // The second group's node does not arrive for a while.
  server.dropAt = (int)server.data.find("\n4 0 obj") + 1;

  EXPECT_EQ(catalog->getPage(5), nullptr);
  EXPECT_FALSE(catalog->isPageLoaded(5));
  EXPECT_EQ(catalog->getPage(3), nullptr);
  // The first group's node ends in the block where the missing one begins: a node is taken only
  // with all its bytes, so page 1 waits for that block too.
  EXPECT_EQ(catalog->getPage(1), nullptr);
  EXPECT_EQ(doc.getBaseStream()->getErrorCode(), 0);
  server.dropAt = -1;
  for (int n = 6; n >= 1; --n) {
    PdfPage* page = catalog->getPage(n);
    ASSERT_NE(page, nullptr) << n;
    EXPECT_EQ(page->getMediaBox()[2], n);
  }
}

// A flat tree of sixteen pages, each page object in blocks of its own, page n's MediaBox 0 0 n
// 100: loading a page reads the page objects of the kids before it and none after it (a remote
// document's first page must not wait for pages spread over the whole file).
TEST_F(PageOrderTest, APageReadsNoKidAfterIt) {
  std::string kids;
  for (int p = 1; p <= 16; ++p) kids += std::to_string(2 + p) + " 0 R ";
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [" + kids + "] /Count 16 >>"};
  for (int p = 1; p <= 16; ++p)
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(p) + " 100] >>" +
                     std::string(200, ' '));
  FakeServer server{makePdf(bodies), {}};
  PdfDocument doc(new RemoteBlockStream(&server), nullptr);
  ASSERT_TRUE(doc.isOk());
  PdfCatalog* catalog = doc.getCatalog();
  ASSERT_TRUE(catalog->isLazy());
  CachedBlockStream* stream = dynamic_cast<CachedBlockStream*>(doc.getBaseStream());
  ASSERT_NE(stream, nullptr);
  auto arrived = [&](int num) {
    const int at = (int)server.data.find("\n" + std::to_string(num) + " 0 obj") + 1;
    return stream->hasBlock(at / testBlockSize);
  };
  // (The open read the file's end, where the last page objects may lie.)
  std::vector<bool> atOpen(17);
  for (int p = 1; p <= 16; ++p) atOpen[p] = arrived(2 + p);
  ASSERT_FALSE(atOpen[8]);
  ASSERT_NE(catalog->getPage(1), nullptr);
  EXPECT_EQ(catalog->getPage(1)->getMediaBox()[2], 1);
  // (The parser looks one token past an object: the next page's header may come with it.)
  for (int p = 3; p <= 16; ++p) EXPECT_EQ(arrived(2 + p), atOpen[p]) << p;
  ASSERT_NE(catalog->getPage(5), nullptr);
  EXPECT_EQ(catalog->getPage(5)->getMediaBox()[2], 5);
  for (int p = 7; p <= 16; ++p) EXPECT_EQ(arrived(2 + p), atOpen[p]) << p;
  for (int p = 16; p >= 1; --p) {
    ASSERT_NE(catalog->getPage(p), nullptr) << p;
    EXPECT_EQ(catalog->getPage(p)->getMediaBox()[2], p);
  }
}

// A page object whose first bytes arrived but whose later ones a failed fetch left out is not
// taken as the page (it would parse without the entries it lost): the page stays not loaded and
// loads whole once the bytes come. (The open reads the file's first kilobyte: the lost entries
// lie past it.)
TEST_F(PageOrderTest, APageObjectCutShortByAFailedFetchIsReadAgain) {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 100] >>",
                                     "<< /Type /Page /Parent 2 0 R /Pad (" + std::string(2000, 'x') +
                                         ") /MediaBox [0 0 2 100] /Rotate 90 >>"};
  // Filler, so that the file's end, which the open reads, holds none of the pages.
  for (int i = 0; i < 4; ++i) bodies.push_back("<< /Filler (" + std::string(1000, 'f') + ") >>");
  FakeServer server{makePdf(bodies), {}};
  PdfDocument doc(new RemoteBlockStream(&server), nullptr);
  ASSERT_TRUE(doc.isOk());
  PdfCatalog* catalog = doc.getCatalog();
  ASSERT_TRUE(catalog->isLazy());
  server.dropAt = (int)server.data.find("/MediaBox [0 0 2 100]");
  ASSERT_NE(catalog->getPage(1), nullptr);
  const unsigned failedBefore = CachedBlockStream::failedFetchesOnThisThread();
  EXPECT_EQ(catalog->getPage(2), nullptr);
  EXPECT_NE(CachedBlockStream::failedFetchesOnThisThread(), failedBefore);
  EXPECT_FALSE(catalog->isPageLoaded(2));
  EXPECT_EQ(doc.getBaseStream()->getErrorCode(), 0);
  server.dropAt = -1;
  PdfPage* page = catalog->getPage(2);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getMediaBox()[2], 2);
  EXPECT_EQ(page->getRotate(), 90);
}

// The index describes the file as stored: after the update layer edits the page tree, page
// numbers, boxes and byte ranges come from the pages themselves, and a page beyond the index's
// count reads no entry of it.
TEST_F(PageOrderTest, EditOfThePageTreeStopsUsingTheIndex) {
  PageOrderedFile file = makePageOrdered(4);
  FakeServer server{file.data, {}};
  PdfDocument doc(new RemoteBlockStream(&server), nullptr);
  ASSERT_TRUE(doc.isOk());
  PdfCatalog* catalog = doc.getCatalog();
  ASSERT_TRUE(catalog->isPageOrdered());
  catalog->insertPage(5, 12, 0);
  EXPECT_FALSE(catalog->isPageOrdered());
  ASSERT_EQ(doc.getNumPages(), 5);
  EXPECT_EQ(catalog->getPageRotate(5), 0);
  ASSERT_NE(catalog->getPageCropBox(5), nullptr);
  // Page 2's rotation came from the index; its page object has none.
  EXPECT_EQ(catalog->getPageRotate(2), 0);
  EXPECT_EQ(catalog->getPageCropBox(3)[2], 300);
}

}  // namespace
