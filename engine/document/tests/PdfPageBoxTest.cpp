// The drawing box of a page for every rotation, whole or as a slice, and what a slice render
// hands the device.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfNameText.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/PdfPageAttrs.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/DocumentTestSupport.h"

namespace {

class PageBox : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
};

}  // namespace

TEST_F(PageBox, MakeBoxFollowsRotationAndSlice) {
  // Crop box 10 20 210 420; at 144 dpi a device pixel is half a point.
  TempFile file(
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 500] /CropBox [10 20 210 420] >>"}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  PdfPage* page = doc.getCatalog()->getPage(1);
  struct Case {
    int rotate;
    bool upsideDown;
    double box[4];
  } cases[] = {
      {0, false, {20, 40, 70, 70}},     {0, true, {20, 370, 70, 400}},      {90, false, {160, 30, 190, 80}},
      {90, true, {30, 30, 60, 80}},     {180, false, {150, 370, 200, 400}}, {180, true, {150, 40, 200, 70}},
      {270, false, {30, 360, 60, 410}}, {270, true, {160, 360, 190, 410}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rotate) + (c.upsideDown ? " upside-down" : ""));
    double box[4];
    bool crop = true;
    page->makeBox(c.rotate, c.upsideDown, 144, 144, 20, 40, 100, 60, box, &crop);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(box[i], c.box[i]) << i;
    EXPECT_TRUE(crop);
    // Without a slice: the crop box, and no crop clip.
    page->makeBox(c.rotate, c.upsideDown, 144, 144, -1, -1, -1, -1, box, &crop);
    EXPECT_EQ(box[0], 10);
    EXPECT_EQ(box[3], 420);
    EXPECT_FALSE(crop);
  }
  // Different resolutions per axis: x counts with the horizontal one.
  double box[4];
  bool crop = true;
  page->makeBox(0, false, 72, 144, 10, 10, 10, 10, box, &crop);
  EXPECT_DOUBLE_EQ(box[0], 20);
  EXPECT_DOUBLE_EQ(box[2], 30);
  EXPECT_DOUBLE_EQ(box[1], 25);
  EXPECT_DOUBLE_EQ(box[3], 30);
  // No resolution: the whole page rather than a division by zero.
  crop = true;
  page->makeBox(0, false, 0, 72, 10, 10, 10, 10, box, &crop);
  EXPECT_EQ(box[2], 210);
  EXPECT_FALSE(crop);
}

// A slice render sets the device up for the slice alone: its size, a matrix that moves the
// slice to the origin, and a clip to the crop box, so that what lies outside is cut early.
TEST_F(PageBox, SliceRenderDrawsOnlyTheSlice) {
  TempFile file(
      makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
               "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 100] >>",
               "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", streamObject("0 0 m 200 100 l S")}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  RecordingOutputDev whole, slice;
  renderPage(&doc, 1, &whole, PageRenderParams(), nullptr);
  renderPage(&doc, 1, &slice, {.sliceX = 50, .sliceY = 20, .sliceW = 100, .sliceH = 50}, nullptr);
  std::string w = whole.getText(), s = slice.getText();
  EXPECT_NE(w.find("beginPage 1 size=200,100\nsetDefaultMatrix [1 0 0 -1 -0 100]"), std::string::npos) << w;
  EXPECT_EQ(w.find("clipToPath"), std::string::npos) << w;
  EXPECT_NE(s.find("beginPage 1 size=100,50\nsetDefaultMatrix [1 0 0 -1 -50 80]"), std::string::npos) << s;
  EXPECT_NE(s.find("clipToPath"), std::string::npos) << s;
  // Turned a quarter: the slice box is taken from the turned page.
  RecordingOutputDev turned;
  renderPage(&doc, 1, &turned, {.rotate = 90, .sliceX = 0, .sliceY = 0, .sliceW = 50, .sliceH = 200},
             nullptr);
  EXPECT_NE(turned.getText().find("beginPage 1 size=50,200"), std::string::npos) << turned.getText();
}

TEST_F(PageBox, AttributeObjectsAndBeads) {
  ErrorCapture errors;
  TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /PieceInfo << /A 1 >> >>",
                         "<< /Type /Page /Parent 2 0 R /Group << /S /Transparency >> /LastModified (D:2020) "
                         "/VP [<< /Type /Viewport /Measure << /Subtype /RL >> >>] /B [5 0 R] >>",
                         "<< /Type /Page /Parent 2 0 R /B 7 >>", "<< /R [0 0 1 1] >>"}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  PdfPage* first = doc.getCatalog()->getPage(1);
  PdfPageAttrs* attrs = first->getAttrs();
  EXPECT_TRUE(attrs->group().isDict());
  EXPECT_TRUE(attrs->lastModified().isString());
  EXPECT_TRUE(attrs->viewports().isArray());
  EXPECT_TRUE(attrs->firstViewport().isDict());
  EXPECT_TRUE(attrs->measure().isDict());
  EXPECT_TRUE(attrs->pieceInfo().isNull());  // not inherited
  EXPECT_TRUE(first->getBeads()->isArray());
  // A bead list of the wrong type is reported and dropped; the page stays usable.
  PdfPage* second = doc.getCatalog()->getPage(2);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->getBeads()->isNull());
  // A page without any of the rarer entries answers them as absent.
  EXPECT_TRUE(second->getAttrs()->group().isNull());
  EXPECT_TRUE(second->getAttrs()->viewports().isNull());
  EXPECT_TRUE(second->getAttrs()->measure().isNone());
  EXPECT_EQ(errors.count("Page beads object (page 2) is wrong type (integer)"), 1) << errors.joined();
}

// The attributes are read alike whether a key is a name's shared text (as parsed) or a copy
// of its own (as an edit may add it), and for keys with and without a shared text.
TEST_F(PageBox, AttributesReadFromSharedAndCopiedKeys) {
  for (bool copied : {false, true}) {
    SCOPED_TRACE(copied);
    auto key = [copied](const char* text) { return copied ? dupCString(text) : dupNameText(text); };
    PdfObject page, box, item, value;
    page.makeDict(nullptr);
    PdfDict* dict = page.getDict();
    box.makeArray(nullptr);
    for (int v : {0, 0, 300, 400}) box.getArray()->add(item.makeInt(v));
    dict->add(key("Type"), value.makeName("Page"));
    dict->add(key("MediaBox"), &box);
    dict->add(key("Rotate"), value.makeInt(-90));
    dict->add(key("BoxColorInfo"), value.makeDict(nullptr));
    dict->add(key("SeparationInfo"), value.makeDict(nullptr));
    dict->add(key("Metadata"), value.makeInt(3));
    PdfPageAttrs attrs(nullptr, dict);
    EXPECT_EQ(attrs.mediaBox[2], 300);
    EXPECT_EQ(attrs.mediaBox[3], 400);
    EXPECT_EQ(attrs.cropBox[3], 400);  // no crop box: the media box
    EXPECT_EQ(attrs.rotate, 270);
    EXPECT_TRUE(attrs.boxColorInfo().isDict());
    EXPECT_TRUE(attrs.separationInfo().isDict());
    EXPECT_TRUE(attrs.metadata().isInt());
    EXPECT_TRUE(attrs.group().isNull());
    EXPECT_TRUE(attrs.resources.isNull());
    page.release();
  }
}

TEST_F(PageBox, PagesSharingIndirectEntriesReadThemAlike) {
  // Pages 1 and 3 refer to one media box, resource dictionary and annotation list; page 2 has
  // its own, direct. A Resources entry naming a stream is no resource dictionary.
  TempFile file(makePdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 10 0 R] /Count 4 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox 6 0 R /Resources 7 0 R /Annots 8 0 R >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] /Resources << /Font << >> >> >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox 6 0 R /Resources 7 0 R /Annots 8 0 R /Rotate 90 >>",
       "[0 0 300 400]", "<< /Font << /F1 9 0 R >> >>", "[9 0 R 9 0 R]",
       "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox 6 0 R /Resources 11 0 R >>", streamObject("q Q")}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  ASSERT_EQ(doc.getNumPages(), 4);
  struct Case {
    int page;
    double width, height;
    int rotate;
    bool resources;
    int annots;
  } cases[] = {{1, 300, 400, 0, true, 2},
               {2, 100, 200, 0, true, -1},
               {3, 300, 400, 90, true, 2},
               {4, 300, 400, 0, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    PdfPage* page = doc.getCatalog()->getPage(c.page);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getMediaBox()[2], c.width);
    EXPECT_EQ(page->getMediaBox()[3], c.height);
    EXPECT_EQ(page->getRotate(), c.rotate);
    PdfObject* resources = page->getResourceDict();
    EXPECT_EQ(resources != nullptr, c.resources);
    if (c.resources && resources) {
      EXPECT_TRUE(resources->getDict()->find("Font") != nullptr);
    }
    PdfObject* annots = page->getAnnots();
    EXPECT_EQ(annots->isArray() ? annots->getArray()->getLength() : -1, c.annots);
  }
  // The shared objects were parsed once for both pages.
  PdfPage* first = doc.getCatalog()->getPage(1);
  PdfPage* third = doc.getCatalog()->getPage(3);
  EXPECT_EQ(first->getResourceDict()->getDict(), third->getResourceDict()->getDict());
  EXPECT_EQ(first->getAnnots()->getArray(), third->getAnnots()->getArray());
}

// A page's own Resources given by reference is read when the page's resources are first
// asked for, not while the tree is read, unless the page inherits resources (the entry may
// name no dictionary, and the inherited ones then stand). What the page ends up with is the
// same either way.
TEST_F(PageBox, PageResourcesByReferenceAreReadWhenFirstNeeded) {
  struct Case {
    const char* parentEntries;
    const char* pageResources;
    bool deferred;
    const char* font;  // the resource font the page ends up with; null: no resource dictionary
  } cases[] = {
      {"", "5 0 R", true, "FPage"},
      {"", "<< /Font << /FPage 7 0 R >> >>", false, "FPage"},
      {"/Resources << /Font << /FParent 7 0 R >> >>", "5 0 R", false, "FPage"},
      {"/Resources << /Font << /FParent 7 0 R >> >>", "6 0 R", false, "FParent"},
      {"", "6 0 R", true, nullptr},
      {"", "99 0 R", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parentEntries) + " | " + c.pageResources);
    TempFile file(
        makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                 std::string("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 ") + c.parentEntries + " >>",
                 std::string("<< /Type /Page /Parent 2 0 R /Resources ") + c.pageResources + " >>",
                 std::string("<< /Type /Page /Parent 2 0 R /Resources ") + c.pageResources + " >>",
                 "<< /Font << /FPage 7 0 R >> >>", streamObject("q Q"),
                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}));
    PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
    ASSERT_TRUE(doc.isOk());
    ASSERT_EQ(doc.getNumPages(), 2);
    PdfPage* first = doc.getCatalog()->getPage(1);
    PdfPage* second = doc.getCatalog()->getPage(2);
    EXPECT_EQ(first->getAttrs()->hasDeferredResources(), c.deferred);
    EXPECT_EQ(second->getAttrs()->hasDeferredResources(), c.deferred);
    PdfObject* resources = first->getResourceDict();
    EXPECT_FALSE(first->getAttrs()->hasDeferredResources());
    // Drawing the other page reads its entry too.
    RecordingOutputDev device;
    renderPage(&doc, 2, &device, PageRenderParams(), nullptr);
    EXPECT_FALSE(second->getAttrs()->hasDeferredResources());
    ASSERT_EQ(resources != nullptr, c.font != nullptr);
    ASSERT_EQ(second->getResourceDict() != nullptr, c.font != nullptr);
    if (!resources) continue;
    PdfObject fonts;
    resources->getDict()->lookup("Font", &fonts);
    ASSERT_TRUE(fonts.isDict());
    EXPECT_TRUE(fonts.getDict()->find(c.font) != nullptr);
    fonts.release();
    // Pages naming one dictionary still share the parsed object.
    if (c.pageResources[0] != '<') {
      EXPECT_EQ(second->getResourceDict()->getDict(), resources->getDict());
    }
  }
}

// Render threads asking for a deferred page's resources at once all get the one dictionary.
TEST_F(PageBox, DeferredResourcesResolveOnceAcrossThreads) {
  TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /Resources 4 0 R >>", "<< /Font << >> >>"}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  PdfPage* page = doc.getCatalog()->getPage(1);
  ASSERT_TRUE(page->getAttrs()->hasDeferredResources());
  PdfDict* seen[4] = {};
  std::vector<std::thread> threads;
  for (PdfDict*& d : seen) {
    threads.emplace_back([&d, page] {
      PdfObject* r = page->getResourceDict();
      d = r ? r->getDict() : nullptr;
    });
  }
  for (std::thread& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (PdfDict* d : seen) EXPECT_EQ(d, seen[0]);
}

// A media box of no width or height is a Letter page, whether the page or its parent gives
// it; a crop box like that counts as absent (the media box, or the parent's crop box, shows).
TEST_F(PageBox, BoxesOfNoExtentFallBack) {
  struct Case {
    const char* parent;
    const char* page;
    double media[4], crop[4];
  } cases[] = {
      {"", "/MediaBox [0 0 0 0]", {0, 0, 612, 792}, {0, 0, 612, 792}},
      {"", "/MediaBox [10 10 300 10]", {0, 0, 612, 792}, {0, 0, 612, 792}},
      {"/MediaBox [0 0 0 0]", "", {0, 0, 612, 792}, {0, 0, 612, 792}},
      {"/MediaBox [0 0 200 300]", "/MediaBox [5 5 5 5]", {0, 0, 612, 792}, {0, 0, 612, 792}},
      {"", "/MediaBox [0 0 200 300] /CropBox [50 50 50 50]", {0, 0, 200, 300}, {0, 0, 200, 300}},
      {"/CropBox [10 10 100 100]",
       "/MediaBox [0 0 200 300] /CropBox [0 0 0 40]",
       {0, 0, 200, 300},
       {10, 10, 100, 100}},
      {"", "/MediaBox [0 0 200 300] /CropBox [20 30 120 130]", {0, 0, 200, 300}, {20, 30, 120, 130}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parent) + " | " + c.page);
    TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                           std::string("<< /Type /Pages /Kids [3 0 R] /Count 1 ") + c.parent + " >>",
                           std::string("<< /Type /Page /Parent 2 0 R ") + c.page + " >>"}));
    PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
    ASSERT_TRUE(doc.isOk());
    PdfPage* page = doc.getCatalog()->getPage(1);
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(page->getMediaBox()[i], c.media[i]) << i;
      EXPECT_EQ(page->getCropBox()[i], c.crop[i]) << i;
    }
  }
}

// A page's UserUnit: its own, not its parent's; a value that is no positive number, or one
// beyond any page size, is ignored. The boxes stay in the page's own units.
TEST_F(PageBox, UserUnitIsThePagesOwn) {
  struct Case {
    const char* parent;
    const char* page;
    double unit;
  } cases[] = {
      {"", "/UserUnit 2", 2},  {"", "/UserUnit 0.5", 0.5}, {"/UserUnit 3", "", 1},    {"", "/UserUnit 0", 1},
      {"", "/UserUnit -2", 1}, {"", "/UserUnit /Two", 1},  {"", "/UserUnit 1e30", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parent) + " | " + c.page);
    TempFile file(
        makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                 std::string("<< /Type /Pages /Kids [3 0 R] /Count 1 ") + c.parent + " >>",
                 std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] ") + c.page + " >>"}));
    PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
    ASSERT_TRUE(doc.isOk());
    PdfPage* page = doc.getCatalog()->getPage(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getAttrs()->userUnit, c.unit);
    EXPECT_EQ(page->getMediaBox()[2], 200);
    // What the viewer and kvtool scale the page by.
    EXPECT_EQ(doc.getCatalog()->getPageUserUnit(1), c.unit);
    EXPECT_EQ(doc.getCatalog()->getPageUserUnit(2), 1);
    EXPECT_EQ(doc.getCatalog()->getPageUserUnit(0), 1);
  }
}

// Bleed, trim and art boxes: the page's own (not inherited), clipped to the media box like the
// crop box; a box that is absent or unreadable is the crop box. Copying the boxes of one page
// onto another takes them all over, absent ones included.
TEST_F(PageBox, BleedTrimAndArtBoxes) {
  struct Case {
    const char* parent;
    const char* page;
    double bleed[4], trim[4], art[4];
  } cases[] = {
      {"", "", {10, 10, 100, 100}, {10, 10, 100, 100}, {10, 10, 100, 100}},
      {"/BleedBox [0 0 50 60]", "", {10, 10, 100, 100}, {10, 10, 100, 100}, {10, 10, 100, 100}},
      {"", "/BleedBox [0 0 50 60]", {0, 0, 50, 60}, {10, 10, 100, 100}, {10, 10, 100, 100}},
      {"", "/TrimBox [60 70 -20 500]", {10, 10, 100, 100}, {0, 70, 60, 200}, {10, 10, 100, 100}},
      {"", "/ArtBox 4 0 R", {10, 10, 100, 100}, {10, 10, 100, 100}, {1, 2, 3, 4}},
      {"",
       "/ArtBox [1 2 3] /BleedBox [1 2 3 /x]",
       {10, 10, 100, 100},
       {10, 10, 100, 100},
       {10, 10, 100, 100}},
      {"", "/BleedBox [5 5 6 0 R 8]", {5, 5, 7, 8}, {10, 10, 100, 100}, {10, 10, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parent) + " | " + c.page);
    TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                           std::string("<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 ") + c.parent + " >>",
                           std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] "
                                       "/CropBox [10 10 100 100] ") +
                               c.page + " >>",
                           "[1 2 3 4]",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 80 90] /ArtBox [1 1 2 2] >>", "7"}));
    PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
    ASSERT_TRUE(doc.isOk());
    PdfPageAttrs* attrs = doc.getCatalog()->getPage(1)->getAttrs();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(attrs->bleedBox()[i], c.bleed[i]) << i;
      EXPECT_EQ(attrs->trimBox()[i], c.trim[i]) << i;
      EXPECT_EQ(attrs->artBox()[i], c.art[i]) << i;
    }
    // Page 2 takes over page 1's boxes and back again.
    PdfPageAttrs* other = doc.getCatalog()->getPage(2)->getAttrs();
    other->copyBoxesFrom(*attrs);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(other->mediaBox[i], attrs->mediaBox[i]) << i;
      EXPECT_EQ(other->cropBox[i], attrs->cropBox[i]) << i;
      EXPECT_EQ(other->bleedBox()[i], c.bleed[i]) << i;
      EXPECT_EQ(other->trimBox()[i], c.trim[i]) << i;
      EXPECT_EQ(other->artBox()[i], c.art[i]) << i;
    }
    EXPECT_EQ(other->haveCropBox, 1);
  }
}
