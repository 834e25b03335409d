// A page with a small mark at known PDF coordinates, drawn by mutool at every page and view
// rotation: the layout's page-image and client points of the mark's centre land on the mark.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "book/layout/BookLayout.h"
#include "book/layout/DocumentPageSource.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace {

// A 300 x 200 page cropped to 20 10 280 190, with a 4 x 4 point black square centred on
// (202, 52).
const double markX = 202, markY = 52;

std::string markPdf(int rotate) {
  return makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /CropBox [20 10 280 190] /Rotate " +
                      std::to_string(rotate) + " /Contents 4 0 R >>",
                  streamObject("0 g 200 50 4 4 re f")});
}

// The centre of the dark pixels of a binary PGM, in pixel coordinates (a pixel's centre is at
// its index + 0.5); false when it has none.
bool darkCentre(const std::string& pgm, double* x, double* y, int* width, int* height) {
  std::istringstream in(pgm);
  std::string magic;
  int maxValue;
  in >> magic >> *width >> *height >> maxValue;
  in.get();
  if (magic != "P5" || *width <= 0 || *height <= 0) return false;
  std::string pixels((size_t)*width * *height, '\0');
  in.read(&pixels[0], (std::streamsize)pixels.size());
  double sx = 0, sy = 0;
  long n = 0;
  for (int j = 0; j < *height; ++j)
    for (int i = 0; i < *width; ++i)
      if ((unsigned char)pixels[(size_t)j * *width + i] < 128) sx += i + 0.5, sy += j + 0.5, ++n;
  if (!n) return false;
  *x = sx / n;
  *y = sy / n;
  return true;
}

TEST(PageMarkPeer, PageImageAndClientPointsLandOnTheMarkMutoolDraws) {
  if (!haveTool("mutool")) GTEST_SKIP() << "mutool is not installed";
  createRefCountLock();
  TestTempDir dir;
  for (int rotate : {0, 90, 180, 270}) {
    std::string pdf = dir.write("mark" + std::to_string(rotate) + ".pdf", markPdf(rotate));
    PdfDocument doc(new ByteString(pdf.c_str()), nullptr);
    ASSERT_TRUE(doc.isOk());
    DocumentPageSource source(&doc, false);
    for (int dpi : {72, 150}) {
      for (int view : {0, 90, 180, 270}) {
        SCOPED_TRACE("rotate " + std::to_string(rotate) + " view " + std::to_string(view) + " dpi " +
                     std::to_string(dpi));
        std::string pgm = dir.path("mark.pgm");
        ASSERT_TRUE(runCommand("mutool draw -q -c gray -r " + std::to_string(dpi) + " -R " +
                               std::to_string(view) + " -o " + shellQuote(pgm) + " " + shellQuote(pdf) +
                               " 1 2>/dev/null"));
        double cx, cy;
        int w, h;
        ASSERT_TRUE(darkCentre(readWholeFile(pgm), &cx, &cy, &w, &h));

        // One column without margins: the page's layout rectangle starts at the origin, so client
        // pixels are the pixels of the page drawn with the view rotation.
        BookLayoutInput in;
        in.viewMode = 3;
        in.pageGap = 0;
        in.centerInWindow = 0;
        in.resolution = (float)dpi;
        in.viewRotation = view;
        BookLayoutResult result;
        BookLayout layout(in, source, result);
        layout.LayoutPages();
        EXPECT_NEAR(result.pageRects[0].Width(), w, 1);
        EXPECT_NEAR(result.pageRects[0].Height(), h, 1);
        double mark[2] = {markX, markY};
        LayoutPoint client;
        layout.PageToViewPoints(1, mark, &client, 1);
        EXPECT_NEAR(client.x, cx, 1);
        EXPECT_NEAR(client.y, cy, 1);

        if (view == 0) {
          // Page-image pixels carry the page's own rotation only: mutool without -R.
          LayoutPoint image;
          layout.PagePointsToImage(1, mark, &image, 1, (float)dpi);
          EXPECT_NEAR(image.x, cx, 1);
          EXPECT_NEAR(image.y, cy, 1);
        }
      }
    }
  }
}

}  // namespace
