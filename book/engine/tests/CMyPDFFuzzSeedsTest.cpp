// The seeds and regressions of the document fuzz targets through the book's raster road with
// the disk cache on (a miss, then a hit with the annotation layer over it): hostile documents
// open or fail cleanly and never crash, hang or exhaust memory (run under ASan).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "book/engine/CMyPDF.h"
#include "book/engine/tests/BookFixtures.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "tests/support/TestTempDir.h"

namespace {
std::chrono::steady_clock::time_point deadline;
int pastDeadline(void*) { return std::chrono::steady_clock::now() > deadline; }
}  // namespace

TEST(CMyPDFFuzzSeedsTest, DocumentSeedsRunThroughTheRasterRoad) {
  createRefCountLock();
  errorCallback = [](void*, int, int, const char*) {};
  int files = 0;
  for (const char* folder :
       {"corpus/fuzz_document", "corpus/fuzz_pdf_open", "corpus/fuzz_render", "regressions/fuzz_document",
        "regressions/fuzz_pdf_open", "regressions/fuzz_render"}) {
    std::filesystem::path dir = std::filesystem::path(KAVIRO_SOURCE_DIR) / "fuzz" / folder;
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      TestTempDir temp;
      CMyPDF pdf;
      std::string path = entry.path().string();
      if (!pdf.Open(wideText(path).c_str(), "", wideText(temp.path()).c_str(), 1)) {
        std::wstring text;
        int code = 0;
        EXPECT_EQ(pdf.GetOpenErrorText(&text, &code), 1) << path;
        EXPECT_LT(code, 0) << path;
        continue;
      }
      for (int page = 1; page <= std::min(pdf.GetPageCount(), 3); ++page) {
        for (int pass = 0; pass < 2; ++pass) {
          deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          RenderCancel cancel(pastDeadline, nullptr);
          BookPageRender params;
          params.page = page;
          params.dpi = 72;
          params.annotMode = pass;
          params.cancel = &cancel;
          std::unique_ptr<RasterBitmap> bitmap(pdf.RenderRasterPage(params));
        }
        int w = 0, h = 0;
        pdf.GetPagePixelSize(72, &w, &h, page, 0);
        EXPECT_GE(w, 0);
        pdf.GetPageLinks(page);
      }
    }
  }
  errorCallback = nullptr;
  EXPECT_GT(files, 0);
}
