// Pages read from the engine document, also while a document streams in.
#include "book/layout/DocumentPageSource.h"
#include "book/layout/BookNavigation.h"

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

// A page whose /UserUnit is 2 is shown as large as a page of twice its box, as the peers
// show it: its size, the fit zooms, a PDF rectangle's zoom and the mapping of its points all
// scale; a unit that is ignored (the parent's, or none that is a positive number) leaves it.
TEST_F(DocumentPageSourceTest, APageIsShownItsUserUnitTimesLarger) {
  std::string bytes =
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
               "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 /UserUnit 3 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /UserUnit 2 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 400] >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 400] /UserUnit -1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [10 20 160 120] /UserUnit 4 /Rotate 90 >>"});
  PdfDocument doc(new MemStream(&bytes[0], 0, (int)bytes.size(), nullptr), PdfOpenOptions());
  ASSERT_TRUE(doc.isOk());
  DocumentPageSource pages(&doc, false);
  const double units[] = {2, 1, 1, 4};
  BookLayoutInput input;
  input.viewMode = 3;
  input.resolution = 72;
  BookLayoutResult result;
  BookLayout layout(input, pages, result);
  layout.LayoutPages();
  for (int page = 1; page <= 4; ++page) {
    SCOPED_TRACE(page);
    PageGeometry g;
    ASSERT_TRUE(pages.GetPageGeometry(page, &g));
    EXPECT_EQ(g.userUnit, units[page - 1]);
    int w = 0, h = 0;
    layout.PageSize(page, 72, &w, &h);
    EXPECT_EQ(w, page == 4 ? 400 : 600);  // the quarter turn shows 100 x 150 units across
    EXPECT_EQ(h, page == 4 ? 600 : 400);
    layout.PageSize(page, 144, &w, &h);
    EXPECT_EQ(w, page == 4 ? 800 : 1200);
    // The box's corners land on the page's corners, and back.
    LayoutRect r = layout.GetPageLayoutRect(page);
    EXPECT_EQ(r.Width(), page == 4 ? 400 : 600);
    LayoutPoint corner = layout.PageToDocPoint(page, g.box[2], g.box[3]);
    EXPECT_EQ(corner.x, r.right);
    EXPECT_EQ(corner.y, page == 4 ? r.bottom : r.top);
    int hit = 0;
    float px = 0, py = 0;
    ASSERT_TRUE(layout.DocToPagePoint(r.left + 100, r.top + 100, &hit, &px, &py));
    EXPECT_EQ(hit, page);
    LayoutPoint back = layout.PageToDocPoint(page, px, py);
    EXPECT_NEAR(back.x, r.left + 100, 1);
    EXPECT_NEAR(back.y, r.top + 100, 1);
  }
  // A PDF rectangle of a quarter of the page's box fills the client area at twice the zoom
  // that the whole page does, whatever the unit.
  FitZoomHost host;
  input.clientWidth = host.clientWidth = 608;
  input.clientHeight = host.clientHeight = 408;
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    input.currentPage = page;
    BookLayout current(input, pages, result);
    current.LayoutPages();
    PageGeometry g;
    ASSERT_TRUE(pages.GetPageGeometry(page, &g));
    EXPECT_EQ(FitZoom(current, page, 2, host, 72), 100);
    double half[4] = {0, 0, g.box[2] / 2, g.box[3] / 2};
    EXPECT_EQ(FitRectZoom(current, half, 72), 200);
  }
}

}  // namespace
