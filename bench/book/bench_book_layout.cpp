// The book's layout natively, over a generated 10,000-page document of mixed page sizes and
// rotations read through the engine (DocumentPageSource):
//   - LayoutPages in one and two columns against reading the 10,000 page sizes, its only data
//     (target: at most 3 times);
//   - HitTestPage and ViewToPagePoint in one column against a binary search over the page
//     rectangles (target: at most 2 times);
//   - GetVisiblePageRange at 100 and at 10,000 pages (target: the same time).
// Each figure is the median of several runs; the ratios are printed.
//
//   bench_book_layout [PAGES]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "book/layout/BookLayout.h"
#include "book/layout/DocumentPageSource.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/PdfFixture.h"

namespace {

std::string bookPdf(int pages) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    kids += std::to_string(3 + i) + " 0 R ";
    int w = 400 + (i * 37) % 300, h = 500 + (i * 53) % 400;
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(w) + " " +
                      std::to_string(h) + "] /Rotate " + std::to_string(i % 7 == 0 ? 90 : 0) + " >>");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return makePdf(objects);
}

template <class F>
double median(int runs, F f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    double t0 = now();
    f();
    times.push_back(now() - t0);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

volatile long long sink;

struct Book {
  std::string path;
  PdfDocument* doc;
  DocumentPageSource* pages;
  explicit Book(int count) {
    path = writeTemp("bench_book_layout_" + std::to_string(count) + ".pdf", bookPdf(count));
    doc = new PdfDocument(new ByteString(path.c_str()), nullptr);
    pages = new DocumentPageSource(doc, false);
  }
  ~Book() {
    delete pages;
    delete doc;
    remove(path.c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::max(2, atoi(argv[1])) : 10000;
  createRefCountLock();
  Book book(count);
  if (!book.doc->isOk() || book.pages->PageCount() != count) {
    fprintf(stderr, "the generated document did not open\n");
    return 1;
  }
  BookLayoutInput in;
  in.resolution = 96;
  in.pageGap = 4;
  in.clientWidth = 1200;
  in.clientHeight = 900;
  BookLayoutResult result;
  const int runs = 21;

  double read = median(runs, [&] {
    long long s = 0;
    for (int p = 1; p <= count; ++p) {
      PageGeometry g;
      int w, h;
      book.pages->GetPageGeometry(p, &g);
      PagePixelSize(g, in.resolution, in.viewRotation, &w, &h);
      s += w + h;
    }
    sink = s;
  });
  printf("reading %d page sizes: %.3f ms\n", count, read * 1e3);
  for (int mode : {3, 4}) {
    in.viewMode = mode;
    double t = median(runs, [&] { BookLayout(in, *book.pages, result).LayoutPages(); });
    printf("LayoutPages, mode %d: %.3f ms, ratio %.2f (target <= 3)\n", mode, t * 1e3, t / read);
  }

  // One column: hit tests at points spread over the document.
  in.viewMode = 3;
  BookLayout layout(in, *book.pages, result);
  layout.LayoutPages();
  const int probes = 200000;
  std::vector<int> ys(probes);
  for (int i = 0; i < probes; ++i) ys[i] = (int)((long long)i * 7919 % result.docHeight);
  std::vector<int> bottoms;
  for (const LayoutRect& r : result.pageRects) bottoms.push_back(r.bottom + in.pageGap);
  double search = median(runs, [&] {
    long long s = 0;
    for (int y : ys) s += std::upper_bound(bottoms.begin(), bottoms.end(), y) - bottoms.begin();
    sink = s;
  });
  double hit = median(runs, [&] {
    long long s = 0;
    for (int y : ys) s += layout.HitTestPage(nullptr, 100, y);
    sink = s;
  });
  double view = median(runs, [&] {
    long long s = 0;
    float x, y;
    for (int v : ys) s += layout.ViewToPagePoint(100, v, nullptr, &x, &y);
    sink = s;
  });
  printf(
      "%d probes: binary search %.3f ms, HitTestPage %.3f ms (ratio %.2f), ViewToPagePoint %.3f ms (ratio "
      "%.2f); "
      "target <= 2\n",
      probes, search * 1e3, hit * 1e3, hit / search, view * 1e3, view / search);

  // The visible range of a page in the middle, at 100 pages and at all of them.
  Book small(100);
  BookLayoutResult smallResult;
  auto visible = [&](const BookPageSource& pages, BookLayoutResult& r) {
    BookLayoutInput v = in;
    BookLayout l(v, pages, r);
    l.LayoutPages();
    v.currentPage = pages.PageCount() / 2;
    v.scrollY = r.pageRects[v.currentPage - 1].top;
    return median(runs, [&] {
      long long s = 0;
      for (int i = 0; i < 10000; ++i) {
        int first, last;
        l.GetVisiblePageRange(&first, &last);
        s += first + last;
      }
      sink = s;
    });
  };
  double few = visible(*small.pages, smallResult), many = visible(*book.pages, result);
  printf(
      "GetVisiblePageRange x 10000: %.3f ms at 100 pages, %.3f ms at %d pages (ratio %.2f, target about 1)\n",
      few * 1e3, many * 1e3, count, many / few);
  return 0;
}
