// The link lookup against qpdf over a sample of corpus files: at the centre of every link
// annotation qpdf lists, mapped to client pixels in the single-page, two-page and one-column
// modes at view rotations 0 and 90, the book answers that link, or a later link of the page
// that covers the point too.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/tests/BookFixtures.h"
#include "book/tests/BookTestHost.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/links/PdfLink.h"
#include "engine/document/links/PdfLinkList.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/TestTempDir.h"

namespace {

struct Sample {
  int page;
  double x0, y0, x1, y1;
};

std::map<std::string, std::vector<Sample>> readSamples() {
  std::map<std::string, std::vector<Sample>> files;
  std::ifstream in(BOOK_LINK_SAMPLES);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string file;
    Sample s;
    if (std::getline(fields, file, '\t') && fields >> s.page >> s.x0 >> s.y0 >> s.x1 >> s.y1)
      files[file].push_back(s);
  }
  return files;
}

bool sameRect(const PdfLink* link, const Sample& s) {
  return std::fabs(link->getX1() - s.x0) < 0.01 && std::fabs(link->getY1() - s.y0) < 0.01 &&
         std::fabs(link->getX2() - s.x1) < 0.01 && std::fabs(link->getY2() - s.y1) < 0.01;
}

TEST(BookLinkLookup, EveryCorpusLinkAnswersAtItsCentre) {
  std::map<std::string, std::vector<Sample>> files = readSamples();
  if (files.empty()) GTEST_SKIP() << "no corpus samples";
  createRefCountLock();
  g_viewerPreferences.DeviceResolution = 72;
  HWND host = MakeBookTestHost(1600, 1200);
  int checked = 0, unlisted = 0;
  for (const auto& file : files) {
    TestTempDir dir;
    CPDFBook* book = CPDFBook::Create();
    std::string path = std::string("Z:") + BOOK_LINK_CORPUS + "/" + file.first;
    ASSERT_EQ(book->pdf->Open(wideText(path).c_str(), nullptr, wideText(dir.path()).c_str(), 0), 1)
        << file.first;
    book->pageCount = book->pdf->GetPageCount();
    Internals(book).view->host = host;
    Internals(book).readingOrderR2L = 0;
    Internals(book).startAtLeft = 1;
    for (int mode : {1, 2, 3}) {
      for (int rotation : {0, 90}) {
        Internals(book).viewMode = mode;
        book->SetRotation(rotation);
        book->SetZoom(100);
        for (const Sample& s : file.second) {
          PdfLinkList* links = book->GetPageLinks(s.page);
          int index = -1;
          for (int i = 0; links && i < links->getCount() && index < 0; ++i)
            if (sameRect(links->getLink(i), s)) index = i;
          // Links without an action the viewer performs are not the book's; a link under two
          // pixels cannot be hit reliably through whole client pixels.
          if (index < 0 || s.x1 - s.x0 < 2 || s.y1 - s.y0 < 2) {
            ++unlisted;
            continue;
          }
          book->GoToPage(s.page, false);
          book->LayoutPages(Internals(book).view);
          double cx = (s.x0 + s.x1) / 2, cy = (s.y0 + s.y1) / 2;
          POINT client = book->PageToViewPoint(s.page, (float)cx, (float)cy);
          PdfLink* answer = book->FindLinkAtViewPoint(client.x, client.y);
          PagePoint back = book->ViewToPagePoint(client.x, client.y, nullptr);
          bool ok = answer == links->getLink(index);
          for (int i = index + 1; !ok && i < links->getCount(); ++i)
            ok = answer == links->getLink(i) && answer->isInsideRect(back.x, back.y);
          EXPECT_TRUE(ok) << file.first << " page " << s.page << " mode " << mode << " rotation " << rotation
                          << " at " << cx << "," << cy;
          ++checked;
        }
      }
    }
    Internals(book).view->host = nullptr;
    delete book;
  }
  DestroyWindow(host);
  std::printf("link lookups checked: %d (skipped %d)\n", checked, unlisted);
  EXPECT_GT(checked, 0);
}

}  // namespace
