// The page list follows the update layer's edits of the page tree: inserted pages load from the
// edited tree, later pages move with their new numbers, and a removed page stays valid for
// whoever still holds it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/parser/XRefWriterOverlay.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "tests/support/DocumentTestSupport.h"

namespace {

// Pages 3, 4 and 5 in the tree, page 6 outside it; a page's MediaBox width names it.
std::vector<std::string> bodies(const std::string& kids, int count) {
  return {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 30 10] >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 60 10] >>"};
}

const std::string original = makePdf(bodies("3 0 R 4 0 R 5 0 R", 3));

// Stands in for the update layer: it holds the edited Pages object (read from a second file)
// and the document's table asks it for that object, as it asks the writer.
class EditedPageTree : public XRefWriterOverlay {
public:
  EditedPageTree(CrossRefTable* xref, const std::string& kids, int count)
      : bytes(makePdf(bodies(kids, count))), table(bytes) {
    xref->entries[2].flags |= xrefFlagWriterHeld;
    xref->writer = this;
  }
  void fetchHeldObject(int num, int gen, PdfObject* out) override { table->fetch(num, gen, out); }
  void makeHeldRef(int, int, PdfObject* out) override { out->makeNull(); }
  bool isObjectFree(int, int) override { return false; }

private:
  std::string bytes;
  FixtureTable table;
};

class CatalogEditTest : public testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    createRefCountLock();
    errorCallback = quiet;
    // Remote documents load their pages on demand; local files read the whole tree at open.
    if (GetParam()) {
      doc.reset(new PdfDocument(new RemoteTestStream(original), nullptr));
    } else {
      file.reset(new TempFile(original));
      doc.reset(new PdfDocument(new ByteString(file->path.c_str()), nullptr));
    }
    ASSERT_TRUE(doc->isOk());
    catalog = doc->getCatalog();
    ASSERT_EQ(catalog->isLazy(), GetParam());
  }
  void TearDown() override {
    doc.reset();
    errorCallback = nullptr;
  }
  static void quiet(void*, int, int, const char*) {}

  // The MediaBox widths of the pages in order, each page checked to know its own number.
  std::vector<int> widths() {
    std::vector<int> out;
    for (int n = 1; n <= catalog->getNumPages(); ++n) {
      PdfPage* page = catalog->getPage(n);
      if (!page) {
        out.push_back(-1);
        continue;
      }
      EXPECT_EQ(page->getPageNum(), n);
      out.push_back((int)page->getMediaBox()[2]);
    }
    return out;
  }

  std::unique_ptr<TempFile> file;
  std::unique_ptr<PdfDocument> doc;
  PdfCatalog* catalog = nullptr;
};

TEST_P(CatalogEditTest, InsertedPageLoadsFromTheEditedTreeAndLaterPagesMove) {
  struct Case {
    int at;
    const char* kids;
    std::vector<int> widths;
  } cases[] = {
      {1, "6 0 R 3 0 R 4 0 R 5 0 R", {60, 10, 20, 30}},
      {2, "3 0 R 6 0 R 4 0 R 5 0 R", {10, 60, 20, 30}},
      {4, "3 0 R 4 0 R 5 0 R 6 0 R", {10, 20, 30, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    SetUp();
    // Pages handed out before the edit stay the same objects under their new numbers.
    PdfPage* first = catalog->getPage(1);
    PdfPage* third = catalog->getPage(3);
    EditedPageTree edit(doc->getXRef(), c.kids, 4);
    catalog->insertPage(c.at, 6, 0);
    ASSERT_EQ(catalog->getNumPages(), 4);
    EXPECT_EQ(widths(), c.widths);
    EXPECT_EQ(catalog->findPage(6, 0), c.at);
    EXPECT_EQ(catalog->getPageRef(c.at)->num, 6);
    EXPECT_EQ(catalog->getPage(c.at <= 1 ? 2 : 1), first);
    EXPECT_EQ(catalog->getPage(c.at <= 3 ? 4 : 3), third);
    doc.reset();  // before the overlay goes
  }
}

TEST_P(CatalogEditTest, RemovedPageStaysValidForItsHolder) {
  PdfPage* second = catalog->getPage(2);
  PdfPage* third = catalog->getPage(3);
  ASSERT_TRUE(second && third);
  EditedPageTree edit(doc->getXRef(), "3 0 R 5 0 R", 2);
  catalog->removePage(2);
  EXPECT_EQ(catalog->getNumPages(), 2);
  EXPECT_EQ(widths(), (std::vector<int>{10, 30}));
  EXPECT_EQ(catalog->getPage(2), third);
  EXPECT_EQ(catalog->getPage(3), nullptr);
  EXPECT_FALSE(catalog->isPageLoaded(3));
  EXPECT_EQ(catalog->findPage(4, 0), 0);
  // A render that took the page before the edit can still read it.
  EXPECT_EQ(second->getMediaBox()[2], 20);
  doc.reset();
}

TEST_P(CatalogEditTest, PositionsOutsideThePagesChangeNothing) {
  catalog->insertPage(0, 6, 0);
  catalog->insertPage(5, 6, 0);
  catalog->insertPage(-7, 6, 0);
  catalog->removePage(0);
  catalog->removePage(4);
  catalog->removePage(-1);
  EXPECT_EQ(catalog->getNumPages(), 3);
  EXPECT_EQ(widths(), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(catalog->findPage(6, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(LocalAndRemote, CatalogEditTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Remote") : std::string("Local");
                         });

}  // namespace
