#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "tests/support/DocumentTestSupport.h"

namespace {

std::string traceOf(const std::string& content, int page = 1) {
  TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 100] >>",
                         "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", streamObject(content)}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  EXPECT_TRUE(doc.isOk());
  RecordingOutputDev device;
  doc.displayPage(&device, page, 0, false, true, -1, -1, nullptr, nullptr, 72, 72);
  return device.getText();
}

class DocumentTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
};

TEST_F(DocumentTest, GoldenTraceOfPathsColoursAndState) {
  std::string trace = traceOf("0 0 1 rg 10 10 100 50 re f\nq 1 2 3 4 5 6 7 cm Q\nf\n0.5 G 0 0 m 5 5 l S\n");
  EXPECT_EQ(trace,
            "acceptPageSlice dpi=72,72 rotate=0\n"
            "beginPage 1 size=200,100\n"
            "setDefaultMatrix [1 0 0 -1 -0 100]\n"
            "stateChanged\n"
            "saveState\n"
            "fillColorSpaceChanged kind=2\n"
            "fillColorChanged [0 0 1]\n"
            "fillPath ctm=[1 0 0 -1 -0 100] m10,10 l110,10 l110,60 l10,60 l10,10 h\n"
            "saveState\n"
            "matrixChanged [2 3 4 5 6 7]\n"
            "restoreState\n"
            "strokeColorSpaceChanged kind=0\n"
            "strokeColorChanged [0.5]\n"
            "strokePath ctm=[1 0 0 -1 -0 100] m0,0 l5,5\n"
            "flush\n"
            "restoreState\n"
            "endPage\n");
}

TEST_F(DocumentTest, ClipWithoutPaintAndOperandErrors) {
  std::string trace = traceOf("0 0 10 10 re W n /X w (s) J 0 0 m f\n");
  EXPECT_NE(trace.find("clipToPath ctm="), std::string::npos);
  EXPECT_EQ(trace.find("lineWidthChanged"), std::string::npos);
  EXPECT_EQ(trace.find("fillPath"), std::string::npos);
}

int polls = 0;
int stopAtSecondPoll(void*) { return ++polls >= 2; }

TEST_F(DocumentTest, AbortCallbackStopsAfterExactOperatorCount) {
  std::string content;
  for (int i = 0; i < 100; ++i) content += "1 w\n";
  TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", streamObject(content)}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  RecordingOutputDev device;
  polls = 0;
  doc.displayPage(&device, 1, 0, false, true, -1, -1, stopAtSecondPoll, nullptr, 72, 72);
  size_t count = 0;
  for (size_t p = 0; (p = device.getText().find("lineWidthChanged", p)) != std::string::npos; ++p) ++count;
  EXPECT_EQ(count, 21u);  // first poll after 10 operators, then every 11th
}

struct PageCase {
  const char* pageDict;
  double media[4];
  double crop[4];
  int rotate;
};

TEST_F(DocumentTest, PageAttributes) {
  const PageCase cases[] = {
      {"/Rotate -90", {0, 0, 612, 792}, {0, 0, 612, 792}, 270},
      {"/Rotate 450", {0, 0, 612, 792}, {0, 0, 612, 792}, 90},
      {"/MediaBox [300 400 0 0]", {0, 0, 300, 400}, {0, 0, 300, 400}, 0},
      {"/MediaBox [0 0 100 100] /CropBox [-10 50 200 80]", {0, 0, 100, 100}, {0, 50, 100, 80}, 0},
  };
  for (const PageCase& c : cases) {
    TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           std::string("<< /Type /Page /Parent 2 0 R ") + c.pageDict + " >>"}));
    PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
    ASSERT_TRUE(doc.isOk()) << c.pageDict;
    PdfPage* page = doc.getCatalog()->getPage(1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(page->getMediaBox()[i], c.media[i]) << c.pageDict;
      EXPECT_EQ(page->getCropBox()[i], c.crop[i]) << c.pageDict;
    }
    EXPECT_EQ(page->getRotate(), c.rotate) << c.pageDict;
  }
}

TEST_F(DocumentTest, PageTreeCountsAndLoops) {
  struct TreeCase {
    const char* pages;
    int expected;
  } cases[] = {
      {"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 3 >>", 4},
      {"<< /Type /Pages /Kids [3 0 R 4 0 R 2 0 R] /Count -5 >>", 2},
      {"<< /Type /Pages /Kids [3 0 R] /Count 2000000000 >>", 1},
  };
  for (const TreeCase& c : cases) {
    TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>", c.pages, "<< /Type /Page >>",
                           "<< /Type /Page >>", "<< /Type /Page >>", "<< /Type /Page >>"}));
    PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
    ASSERT_TRUE(doc.isOk()) << c.pages;
    EXPECT_EQ(doc.getNumPages(), c.expected) << c.pages;
  }
}

TEST_F(DocumentTest, KidOfWrongTypeAfterSomePagesFailsTheCatalog) {
  // The pages read before the fault are freed with the failed catalog (the leak check of the
  // sanitizer build watches this).
  TempFile file(makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                         "<< /Type /Page >>", "<< /Type /Page >>", "42"}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  EXPECT_FALSE(doc.isOk());
  EXPECT_EQ(doc.getErrorCode(), pdfErrBadCatalog);
}

TEST_F(DocumentTest, HeaderOffsets) {
  std::string body = makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page >>"},
                             std::string(100, ' '));
  TempFile at100(body);
  PdfDocument doc(new ByteString(at100.path.c_str()), nullptr);
  EXPECT_TRUE(doc.isOk());
  EXPECT_DOUBLE_EQ(doc.getPdfVersion(), 1.4);
  std::string late = makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page >>"},
                             std::string(1019, ' '));
  TempFile at1019(late);
  PdfDocument doc2(new ByteString(at1019.path.c_str()), nullptr);
  EXPECT_DOUBLE_EQ(doc2.getPdfVersion(), 0);
}

TEST_F(DocumentTest, CorruptedOffsetsReconstruct) {
  std::string data = makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page >>"});
  size_t pos = data.find("0000000009 00000 n");
  ASSERT_NE(pos, std::string::npos);
  data.replace(pos, 10, "0000000003");
  TempFile file(data);
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  EXPECT_TRUE(doc.isOk());
  EXPECT_EQ(doc.getNumPages(), 1);
}

}  // namespace
