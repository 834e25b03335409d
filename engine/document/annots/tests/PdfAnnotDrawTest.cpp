// Drawing annotations with their appearances: which flags, modes and optional-content states
// show which annotation, on screen and in print, and one parse of each appearance however
// many threads draw the page.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// Annotation i (object 100 + i) draws its appearance (object 200 + i), a stroke of line width
// 10 + i, so the trace tells which were drawn.
struct Shown {
  const char* annot;  // entries besides Rect and AP
  bool screen, screenMarked, print, linkOnly;
};

const Shown shown[] = {
    {"/Subtype /Square", true, true, false, false},
    {"/Subtype /Square /F 4", true, true, true, false},
    {"/Subtype /Square /F 6", false, false, false, false},             // hidden, also in print
    {"/Subtype /Square /F 36", false, false, true, false},             // NoView but Print
    {"/Subtype /Popup /F 4", false, false, false, false},              // popups never
    {"/Subtype /Text /IRT 100 0 R /F 4", false, false, false, false},  // replies never
    {"/Subtype /Square /F 4096", false, true, false, false},           // marked: on request
    {"/Subtype /Square /F 65540", false, false, false, false},         // suppressed
    {"/Subtype /Square /F 4 /OC 20 0 R", false, false, false, false},  // group off
    {"/Subtype /Square /F 4 /OC 21 0 R", true, true, true, false},     // group on
    {"/Subtype /Screen /F 4", true, true, true, true},                 // link-like: with the contents
    {"/Subtype /Square /F 1", true, true, false, false},               // Invisible is not a drawing flag here
};
const int shownCount = (int)(sizeof shown / sizeof shown[0]);

std::string document() {
  PdfFixture pdf;
  std::string refs;
  for (int i = 0; i < shownCount; ++i) refs += std::to_string(100 + i) + " 0 R ";
  refs += "150 0 R";
  pdf.object(
      1,
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [20 0 R 21 0 R] /D << /OFF [20 0 R] >> >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [" + refs + "] >>");
  pdf.object(20, "<< /Type /OCG /Name (off) >>");
  pdf.object(21, "<< /Type /OCG /Name (on) >>");
  for (int i = 0; i < shownCount; ++i) {
    pdf.object(100 + i, std::string("<< ") + shown[i].annot + " /Rect [10 10 60 60] /AP << /N " +
                            std::to_string(200 + i) + " 0 R >> >>");
    pdf.stream(200 + i, "/Subtype /Form /BBox [0 0 50 50]", std::to_string(10 + i) + " w 0 0 m 50 50 l S");
  }
  // A link: its border (red, width 3), never an appearance.
  pdf.object(150,
             "<< /Subtype /Link /Rect [100 100 150 120] /Border [0 0 3] /C [1 0 0] /Dest [3 0 R /Fit] >>");
  return pdf.finishClassic("/Root 1 0 R");
}

std::set<int> drawnIn(const std::string& trace) {
  std::set<int> drawn;
  for (int i = 0; i < shownCount; ++i)
    if (trace.find("lineWidthChanged " + std::to_string(10 + i) + "\n") != std::string::npos) drawn.insert(i);
  return drawn;
}

class PdfAnnotDrawTest : public testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    file.reset(new TempFile(document()));
    doc.reset(new PdfDocument(new ByteString(file->path.c_str()), nullptr));
    ASSERT_TRUE(doc->isOk());
  }
  std::string trace(bool printing, bool contents, int annotMode) {
    RecordingOutputDev device;
    renderPage(doc.get(), 1, &device,
               {.printing = printing, .drawContents = contents, .annotMode = annotMode}, nullptr);
    return device.getText();
  }

  std::unique_ptr<TempFile> file;
  std::unique_ptr<PdfDocument> doc;
};

}  // namespace

TEST_F(PdfAnnotDrawTest, FlagsModesAndOptionalContentChooseWhatIsDrawn) {
  struct {
    bool printing, contents;
    int mode;
    bool Shown::*column;
    bool linkBorder;
  } runs[] = {
      {false, true, 1, &Shown::screen, true}, {false, true, 2, &Shown::screenMarked, true},
      {true, true, 1, &Shown::print, false},  {false, true, 0, &Shown::linkOnly, true},
      {false, true, -1, nullptr, false},
  };
  // Both ways a page draws: with a list made for the run, and with the page's cached list.
  for (bool cached : {false, true}) {
    if (cached) {
      ASSERT_NE(doc->getCatalog()->getPage(1)->getAnnotList(true), nullptr);
    }
    for (auto& run : runs) {
      std::string t = trace(run.printing, run.contents, run.mode);
      std::set<int> expected;
      for (int i = 0; i < shownCount; ++i) {
        if (run.column && shown[i].*run.column) expected.insert(i);
      }
      EXPECT_EQ(drawnIn(t), expected)
          << "mode " << run.mode << " printing " << run.printing << " cached " << cached;
      bool border = t.find("strokeColorChanged [1 0 0]") != std::string::npos;
      EXPECT_EQ(border, run.linkBorder) << "mode " << run.mode << " printing " << run.printing;
    }
  }
  // Without contents, mode 1 draws the others but not the link-like ones.
  std::set<int> others;
  for (int i = 0; i < shownCount; ++i)
    if (shown[i].screen && !shown[i].linkOnly) others.insert(i);
  EXPECT_EQ(drawnIn(trace(false, false, 1)), others);
}

TEST_F(PdfAnnotDrawTest, SingleAnnotationEntries) {
  PdfPage* page = doc->getCatalog()->getPage(1);
  RecordingOutputDev one;
  renderAnnot(page, 101, &one, PageRenderParams(), nullptr);
  EXPECT_EQ(drawnIn(one.getText()), std::set<int>{1});
  RecordingOutputDev unknown;
  renderAnnot(page, 999, &unknown, PageRenderParams(), nullptr);
  EXPECT_EQ(unknown.getText(), "");
  // The background of annotation 101: every other annotation visible on screen (marked ones
  // not requested) over the page.
  RecordingOutputDev under;
  renderAnnotBackground(page, 101, &under, PageRenderParams(), nullptr);
  std::set<int> expected;
  for (int i = 0; i < shownCount; ++i)
    if (shown[i].screen && i != 1) expected.insert(i);
  EXPECT_EQ(drawnIn(under.getText()), expected);
}

TEST_F(PdfAnnotDrawTest, EightThreadsParseEachAppearanceOnce) {
  PdfAnnotList* list = doc->getCatalog()->getPage(1)->getAnnotList(true);
  ASSERT_NE(list, nullptr);
  int before = PdfAnnot::getFormParseCount();
  std::vector<std::string> traces(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([this, t, &traces] {
      RecordingOutputDev device;
      renderPage(doc.get(), 1, &device, {.annotMode = 2}, nullptr);
      traces[t] = device.getText();
    });
  for (std::thread& thread : threads) thread.join();
  // Each annotation that can be drawn on screen with marked ones requested parsed its form once.
  int drawable = 0;
  for (int i = 0; i < shownCount; ++i) drawable += shown[i].screenMarked;
  EXPECT_EQ(PdfAnnot::getFormParseCount() - before, drawable);
  for (const std::string& t : traces) EXPECT_EQ(t, traces[0]);
}

// NoZoom keeps the annotation's size in device pixels, anchored at its upper-left corner; the
// single-annotation entry draws it at 72 dpi unless told to ignore the flag.
TEST(PdfAnnotNoZoomTest, SizeStaysInDevicePixels) {
  createRefCountLock();
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R] >>");
  pdf.object(4, "<< /Subtype /Square /Rect [10 10 60 60] /F 8 /AP << /N 5 0 R >> >>");
  pdf.stream(5, "/Subtype /Form /BBox [0 0 50 50]", "7 w 0 0 m 50 50 l S");
  TempFile file(pdf.finishClassic("/Root 1 0 R"));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  RecordingOutputDev page;
  renderPage(&doc, 1, &page, {.hDPI = 144, .vDPI = 144, .annotMode = 1}, nullptr);
  // Half the size in user space at twice the resolution, the top edge kept at 60.
  EXPECT_NE(page.getText().find("matrixChanged [0.5 0 0 0.5 10 35]"), std::string::npos) << page.getText();
  PdfPage* p = doc.getCatalog()->getPage(1);
  RecordingOutputDev alone, ignoring;
  renderAnnot(p, 4, &alone, {.hDPI = 144, .vDPI = 144}, nullptr);
  renderAnnot(p, 4, &ignoring, {.hDPI = 144, .vDPI = 144, .ignoreNoZoom = true}, nullptr);
  EXPECT_NE(alone.getText().find("strokePath ctm=[1 0 0 -1 "), std::string::npos) << alone.getText();
  EXPECT_NE(ignoring.getText().find("strokePath ctm=[2 0 0 -2 "), std::string::npos) << ignoring.getText();
}

// Markup, stamp and redaction annotations made without an AP entry are drawn from the appearance
// the annotation editor would generate (a fill or stroke in their colour); the file keeps no AP, and an
// annotation with an AP entry, also one that cannot be used, or of another subtype is drawn
// as before (not at all here).
TEST(PdfAnnotWithoutAppearanceTest, MarkupsAreDrawnFromAGeneratedAppearance) {
  struct Case {
    const char* entries;
    bool drawn;
  } cases[] = {
      {"/Subtype /Highlight /QuadPoints [10 60 60 60 10 40 60 40] /C [0 0 1]", true},
      {"/Subtype /Underline /QuadPoints [10 60 60 60 10 40 60 40] /C [0 0 1]", true},
      {"/Subtype /Squiggly /QuadPoints [10 60 60 60 10 40 60 40] /C [0 0 1]", true},
      {"/Subtype /StrikeOut /QuadPoints [10 60 60 60 10 40 60 40] /C [0 0 1]", true},
      {"/Subtype /Square /C [0 0 1]", true},
      {"/Subtype /Circle /C [0 0 1] /IC [0 0 1]", true},
      {"/Subtype /Stamp /Name /Approved /C [0 0 1]", true},
      {"/Subtype /Redact /OC [0 0 1]", true},
      {"/Subtype /Square /C [0 0 1] /AP << /N << >> >>", false},  // an AP of its own, unusable
      {"/Subtype /Stamp /Name /Approved /C [0 0 1] /AP << /N << >> >>", false},
      {"/Subtype /Ink /InkList [[10 10 60 60]] /C [0 0 1]", false},
      // Free text needs the update layer's fonts; of a link only the border is drawn.
      {"/Subtype /FreeText /DA (/Helv 12 Tf 0 0 1 rg) /C [0 0 1] /Contents (text)", false},
      {"/Subtype /Link /Border [0 0 0] /MK << /BG [0 0 1] /CA (Open) >>", false},
  };
  createRefCountLock();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    PdfFixture pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [4 0 R] >>");
    pdf.object(4, std::string("<< ") + c.entries + " /Rect [10 40 60 60] /F 4 >>");
    TempFile file(pdf.finishClassic("/Root 1 0 R"));
    PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
    ASSERT_TRUE(doc.isOk());
    for (bool cached : {false, true}) {
      if (cached) ASSERT_NE(doc.getCatalog()->getPage(1)->getAnnotList(true), nullptr);
      RecordingOutputDev device;
      renderPage(&doc, 1, &device, {.annotMode = 1}, nullptr);
      std::string t = device.getText();
      bool blue = t.find("ColorChanged [0 0 1]") != std::string::npos;
      EXPECT_EQ(blue, c.drawn) << t;
    }
    // Nothing was written into the document's own dictionary.
    PdfObject annot, ap;
    doc.getXRef()->fetch(4, 0, &annot);
    ASSERT_TRUE(annot.isDict());
    EXPECT_TRUE(annot.getDict()->lookup("AP", &ap)->isNull() ||
                std::string(c.entries).find("/AP") != std::string::npos);
    ap.release();
    annot.release();
  }
}

namespace {

// The trace of page 1 of a 100 x 100 page holding the one annotation, drawn on screen.
std::string traceOfOne(const std::string& annot, const std::string& extraObject = "") {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [4 0 R] >>");
  pdf.object(4, annot);
  if (!extraObject.empty()) pdf.stream(5, "/Subtype /Form /BBox [0 0 50 20]", extraObject);
  TempFile file(pdf.finishClassic("/Root 1 0 R"));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  if (!doc.isOk()) return "not read";
  RecordingOutputDev device;
  renderPage(&doc, 1, &device, {.annotMode = 1}, nullptr);
  return device.getText();
}

}  // namespace

// A link shows its own appearance when it has one, in place of its border; without one, its
// border.
TEST(PdfAnnotLinkDrawTest, ItsAppearanceWinsOverItsBorder) {
  createRefCountLock();
  const std::string link = "/Subtype /Link /Rect [10 10 60 30] /Border [0 0 3] /C [1 0 0] /Dest [3 0 R /Fit]";
  std::string own = traceOfOne("<< " + link + " /AP << /N 5 0 R >> >>", "0 0 1 RG 7 w 0 0 m 50 20 l S");
  EXPECT_NE(own.find("lineWidthChanged 7\n"), std::string::npos) << own;
  EXPECT_EQ(own.find("strokeColorChanged [1 0 0]"), std::string::npos) << own;
  std::string plain = traceOfOne("<< " + link + " >>");
  EXPECT_NE(plain.find("strokeColorChanged [1 0 0]"), std::string::npos) << plain;
}

// A markup drawn from a generated appearance lies where its recipe put it (its quads), also
// when its Rect is larger: the appearance is not stretched over the Rect.
TEST(PdfAnnotWithoutAppearanceTest, GeneratedAppearanceKeepsToItsQuads) {
  createRefCountLock();
  for (const char* rect : {"[10 40 60 60]", "[0 0 100 100]"}) {
    SCOPED_TRACE(rect);
    std::string t = traceOfOne(std::string("<< /Subtype /StrikeOut /QuadPoints [10 60 60 60 10 40 60 40] "
                                           "/C [0 0 1] /F 4 /Rect ") +
                               rect + " >>");
    // The line through the quads' middle, drawn in page space unscaled.
    EXPECT_NE(t.find("strokePath ctm=[1 0 0 -1 0 100] m10,50 l60,50"), std::string::npos) << t;
  }
}
