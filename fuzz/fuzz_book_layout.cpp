// The book's layout and navigation over a hostile document's pages: every view mode at every
// view rotation with and without an article bead, hit tests and conversions at points over and
// beyond the document, the navigation targets, the view sync, the fit zooms, and the page
// labels built and looked up. Page boxes may be empty, huge, inverted or not finite and /Rotate
// anything.
#include <cstddef>
#include <cstdint>
#include <string>

#include "book/layout/BookLayout.h"
#include "book/layout/BookNavigation.h"
#include "book/layout/DocumentPageSource.h"
#include "book/layout/PageLabelMap.h"
#include "engine/document/PdfCatalog.h"
#include "fuzz/FuzzDocumentInput.h"

namespace {

// Only the first pages: the layout's cost is linear in the pages, which the tests time.
class FirstPages : public BookPageSource {
public:
  FirstPages(const BookPageSource& s, int n) : source(s), count(s.PageCount() < n ? s.PageCount() : n) {}
  int PageCount() const override { return count; }
  bool GetPageGeometry(int page, PageGeometry* out) const override {
    return page <= count && source.GetPageGeometry(page, out);
  }

private:
  const BookPageSource& source;
  int count;
};

void exercise(const BookPageSource& pages, int mode, int rotation, bool bead, uint8_t salt) {
  BookLayoutInput in;
  in.viewMode = mode;
  in.viewRotation = rotation;
  in.pageGap = salt % 13;
  in.startAtLeft = salt & 1;
  in.readingOrderR2L = (salt >> 1) & 1;
  in.pageTurnDir = static_cast<PageTurnDirection>((salt >> 2) & 3);
  in.resolution = 96.0f * (1 + salt % 5);
  in.clientWidth = 800;
  in.clientHeight = 600;
  in.hasArticleBead = bead;
  in.articleBead[0] = -1e6, in.articleBead[1] = 10, in.articleBead[2] = 300, in.articleBead[3] = 1e300;
  in.currentPage = 1 + salt % (pages.PageCount() > 0 ? pages.PageCount() : 1);
  in.spreadFirstPage = GoToPageMove(mode, in.startAtLeft, pages.PageCount(), in.currentPage).spreadFirst;
  BookLayoutResult result;
  BookLayout layout(in, pages, result);
  layout.LayoutPages();
  const LayoutRect& d = result.docRect;
  for (int i = 0; i <= 4; ++i) {
    int x = d.left + (int)((long long)d.Width() * i / 4) - 2,
        y = d.top + (int)((long long)d.Height() * i / 4) - 2;
    int page;
    float px, py;
    layout.DocToPagePoint(x, y, &page, &px, &py);
    layout.PageToDocPoint(page, px, py);
    double rect[4] = {px, py, px + 10, py - 10};
    layout.PageRectToDoc(page, rect);
    layout.PageToViewRect(page, rect);
    layout.PageRectToImage(page, rect, in.resolution);
    LayoutPoint out;
    layout.PagePointsToImage(page, rect, &out, 1, 300);
    layout.ViewToPagePoint(x, y, nullptr, &px, &py);
    double r[4];
    layout.ViewToPageRect({x, y, x + 50, y + 50}, nullptr, r);
  }
  int first, last;
  bool pinned = (salt & 1) != 0;
  layout.GetVisiblePageRange(&first, &last);
  PrevPageTarget(layout, true);
  NextPageTarget(layout);
  SyncPageToView(layout, {0, 0, in.clientWidth, in.clientHeight}, &pinned);
  FitZoomHost host;
  host.clientWidth = 800;
  host.clientHeight = 600;
  host.vScrollWidth = host.hScrollHeight = 17;
  for (int type = 1; type <= 4; ++type) FitZoom(layout, in.currentPage, type, host, 96);
  FitRectZoom(layout, in.articleBead, 96);
  CanRenderAtZoom(layout, 6400, 96, 2, RenderLimits());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk()) return 0;
  DocumentPageSource all(&doc, false);
  FirstPages pages(all, 64);
  uint8_t salt = size ? data[size - 1] : 0;
  for (int mode = 0; mode <= 4; ++mode)
    for (int rotation : {0, 90, 180, 270})
      for (bool bead : {false, true})
        exercise(pages, mode, rotation, bead, (uint8_t)(salt + mode + rotation));
  PageLabelMap labels(doc.getCatalog()->getPageLabels(), pages.PageCount());
  labels.Build();
  wchar_t label[PageLabelMap::maxLabelLength + 1];
  for (int p = 1; p <= pages.PageCount(); ++p)
    if (labels.GetPageLabel(p, label, PageLabelMap::maxLabelLength + 1) >= 0) labels.FindPageByLabel(label);
  return 0;
}
