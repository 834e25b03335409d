// Pages read from the engine document, also while a document streams in.
#include "book/layout/DocumentPageSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/stream/MemStream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/PdfFixture.h"

namespace {

// A remote document's stream: serves the bytes on demand and counts the requests, so that its
// pages load only when asked for.
struct Remote {
  std::string data;
  std::atomic<int> requests{0};
};

int serve(void* userData, CachedBlockStream* stream, int offset, int length) {
  Remote* remote = static_cast<Remote*>(userData);
  ++remote->requests;
  return stream->writeAt(remote->data.data() + offset, length, offset);
}

class RemoteStream : public CachedBlockStream {
public:
  explicit RemoteStream(Remote* remote)
      : CachedBlockStream((int)remote->data.size(), nullptr, nullptr, 0, 200, 64, serve) {
    userData = remote;
  }
  int getStreamKind() override { return streamKindHttp; }
};

std::string threePages() {
  return makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                  "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Rotate 90 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"});
}

class DocumentPageSourceTest : public ::testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    errorCallback = [](void*, int, int, const char*) {};
  }
  void TearDown() override { errorCallback = nullptr; }
};

TEST_F(DocumentPageSourceTest, StreamedPagesNotArrivedAreMeasuredAsPageOne) {
  Remote remote;
  remote.data = threePages();
  PdfDocument doc(new RemoteStream(&remote), PdfOpenOptions());
  ASSERT_TRUE(doc.isOk());
  ASSERT_TRUE(doc.getCatalog()->isLazy());
  ASSERT_FALSE(doc.getCatalog()->isPageLoaded(2));
  DocumentPageSource streaming(&doc, true);
  PageGeometry g;
  int before = remote.requests;
  ASSERT_TRUE(streaming.GetPageGeometry(2, &g));
  EXPECT_EQ(g.box[2], 600);
  EXPECT_EQ(g.box[3], 800);
  EXPECT_EQ(g.rotate, 0);
  EXPECT_EQ(remote.requests.load(), before);  // nothing fetched for it
  // Once the page is there it is measured as itself.
  ASSERT_NE(doc.getCatalog()->getPage(2), nullptr);
  ASSERT_TRUE(streaming.GetPageGeometry(2, &g));
  EXPECT_EQ(g.box[2], 300);
  EXPECT_EQ(g.rotate, 90);
}

TEST_F(DocumentPageSourceTest, PagesOutsideTheDocumentOrWithoutOneHaveNoGeometry) {
  std::string bytes = threePages();
  PdfDocument doc(new MemStream(&bytes[0], 0, (int)bytes.size(), nullptr), PdfOpenOptions());
  DocumentPageSource pages(&doc, false);
  PageGeometry g;
  EXPECT_EQ(pages.PageCount(), 3);
  EXPECT_FALSE(pages.GetPageGeometry(0, &g));
  EXPECT_FALSE(pages.GetPageGeometry(4, &g));
  EXPECT_TRUE(pages.GetPageGeometry(3, &g));
  DocumentPageSource none(nullptr, false);
  EXPECT_EQ(none.PageCount(), 0);
  EXPECT_FALSE(none.GetPageGeometry(1, &g));
}

}  // namespace
