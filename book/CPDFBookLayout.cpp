// The book's layout of its pages and the conversions between the coordinate spaces: the
// arithmetic is book/layout's, over the book's state and its engine document.
#include "book/BookRects.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/render/PaintGeometry.h"
#include "book/BookLayoutView.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/threads/ArticleList.h"
#include "services/settings/ViewerPreferences.h"

namespace {

// Turns the book's state into the layout's input and the layout's answers into Windows types.
// LayoutInput collects the view mode, the spread, the article bead, the client size and the scroll
// position. LayoutPages runs the layout and copies layoutResult into the book's own fields, such
// as pageRects and docRect, which then stay as they are until the next LayoutPages. The
// conversions between page, document, view and image coordinates keep nothing: they build a
// BookLayoutView on the book for the one call.
RECT toRect(const LayoutRect& r) { return {r.left, r.top, r.right, r.bottom}; }
POINT toPoint(const LayoutPoint& p) { return {p.x, p.y}; }

}  // namespace

// True only while streamState is exactly 1 and the catalog reports its pages as not ordered.
// Without a document or a catalog the answer is false.
bool CPDFBook::PagesStreamUnordered() {
  PdfDocument* doc = GetPDFDoc();
  return streamState == 1 && doc && doc->getCatalog() && !doc->getCatalog()->isPageOrdered();
}

BookLayoutInput CPDFBook::LayoutInput() {
  BookLayoutInput in;
  in.viewMode = viewMode;
  in.currentPage = currentPage;
  in.spreadFirstPage = spreadFirstPage;
  // Only the value 1 switches these two flags on, while centerInWindow below counts with any value
  // but 0.
  in.startAtLeft = startAtLeft == 1;
  in.readingOrderR2L = readingOrderR2L == 1;
  in.pageTurnDir = static_cast<PageTurnDirection>(pageTurnDir);
  in.pageGap = pageGap;
  in.centerInWindow = centerInWindow != 0;
  in.hasArticleBead = articleBead != nullptr;
  // The four numbers are copied, so the input holds no pointer to the book's array. Without a bead
  // they are not filled in, and hasArticleBead must be checked before they are read.
  if (articleBead)
    for (int i = 0; i < 4; ++i) in.articleBead[i] = articleBead[i];
  in.resolution = viewDpi;
  in.viewRotation = viewRotation;
  if (view) {
    RECT client = {0, 0, 0, 0};
    if (view->host && ::GetClientRect(view->host, &client)) {
      in.clientWidth = client.right - client.left;
      in.clientHeight = client.bottom - client.top;
    }
    // The scroll position is read from the view only on the thread that owns the host window, or
    // when there is no host. A call from another thread gets the position last stored here, which
    // may be slightly old.
    if (!view->host || GetWindowThreadProcessId(view->host, nullptr) == GetCurrentThreadId()) {
      knownScrollX = view->GetScrollX();
      knownScrollY = view->GetScrollY();
    }
    in.scrollX = knownScrollX;
    in.scrollY = knownScrollY;
  }
  return in;
}

void CPDFBook::LayoutPages(CPDFBookView* hostView) {
  if (!IsOpen()) return;
  // A null hostView keeps the present view. The view is stored before the layout runs because
  // LayoutInput takes the client size and scroll position from it.
  view = hostView ? hostView : view;
  BookLayoutView v(this);
  v.layout.LayoutPages();
  // A screen read ahead in the old layout is somewhere else now.
  readAheadRect = RECT{0, 0, 0, 0};
  // Read only after the layout has run. The resize also drops the rectangles of an earlier, longer
  // layout, so pageRects always has as many entries as the result.
  const BookLayoutResult& r = layoutResult;
  pageRects.resize(r.pageRects.size());
  for (size_t i = 0; i < r.pageRects.size(); ++i) pageRects[i] = toRect(r.pageRects[i]);
  docRect = toRect(r.docRect);
  docWidth = r.docWidth;
  docHeight = r.docHeight;
  verticalTurn = r.verticalTurn;
  articleBeadRect = toRect(r.articleBeadRect);
}

void CPDFBook::GetDocumentSize(float dpi, int page, int* width, int* height) {
  BookLayoutView(this).layout.GetDocumentSize(dpi, page, width, height);
}

RECT CPDFBook::GetPageLayoutRect(int page) {
  return toRect(BookLayoutView(this).layout.GetPageLayoutRect(page));
}

// Places an image whose pixel size the caller already knows; PageImageRect asks for the size first
// and then comes here. In the two-page view page 4 is aligned right and page 5 is not, and in the
// other modes no page is.
RECT CPDFBook::PlacedPageImageRect(int page, const RECT& pageRect, int width, int height) {
  // The even page of a spread lies against the spine, at its rectangle's right edge.
  const bool alignRight = viewMode == kViewModeTwoPages && page % 2 == 0;
  return ToRECT(PlacePageImage(ToRenderRect(pageRect), width, height, alignRight));
}

RECT CPDFBook::PageImageRect(int page, const RECT& pageRect) {
  // The renderer's own size of the page, so that the tiles' grid is the whole image's.
  int w = 0, h = 0;
  GetPagePixelSize(page, 0, &w, &h);
  // Without a usable size the page's rectangle itself stands in for the image's.
  if (w <= 0 || h <= 0) return pageRect;
  return PlacedPageImageRect(page, pageRect, w, h);
}

TileGrid CPDFBook::PageTileGrid(int page, const RECT& pageRect, int rotation, RECT* imageRect) {
  *imageRect = PageImageRect(page, pageRect);
  const int w = imageRect->right - imageRect->left, h = imageRect->bottom - imageRect->top;
  // A quarter turn swaps the sides of the grid but not *imageRect: an 800 by 600 image at rotation
  // 90 gets a grid over 600 by 800. Only exactly 90 and 270 count, so the caller must pass a
  // normalized angle, not -90 or 450.
  const bool quarter = rotation == 90 || rotation == 270;
  return MakeTileGrid(quarter ? h : w, quarter ? w : h, g_viewerPreferences.TileWidth,
                      g_viewerPreferences.TileHeight);
}

// Pages count from 1. A page out of range or a missing pdf gives 0 before the engine is asked.
int CPDFBook::GetPageCropBox(int page, double* box) {
  if (!pdf || page < 1 || page > pageCount) return 0;
  return pdf->GetPageCropBox(page, box);
}

// On false *rotation is left unwritten, so callers must test the result before they use it.
bool CPDFBook::GetPageBox(int page, double* box, int* rotation) {
  if (!pdf || !pdf->GetPageCropBox(page, box)) return false;
  PdfDocument* doc = pdf->GetDocument();
  *rotation = doc ? doc->getCatalog()->getPageRotate(page) : 0;
  return true;
}

// Matters only in kViewModeNone with a bead set; otherwise no point is outside. PtInRect leaves
// out the right and bottom edges, so with a right edge of 300 the point x = 300 is already
// outside. The rectangle is the one from the last LayoutPages, not from the last SetArticleBead.
bool CPDFBook::IsOutsideArticleBead(POINT docPoint) const {
  return viewMode == kViewModeNone && articleBead && !::PtInRect(&articleBeadRect, docPoint);
}

bool CPDFBook::HasArticles() const { return articles && articles->getNumArticles() > 0; }

// The book owns its copy of the four numbers, and the caller keeps rect. A null rect ends the
// bead, and the pointer must become null with it, since LayoutInput and IsOutsideArticleBead take
// a non-null pointer as the sign of a bead. The layout is not run again here.
void CPDFBook::SetArticleBead(const double* rect, int objNum) {
  if (!rect) {
    delete[] articleBead;
    articleBead = nullptr;
    articleBeadObject = 0;
    return;
  }
  if (!articleBead) articleBead = new double[4];
  for (int i = 0; i < 4; ++i) articleBead[i] = rect[i];
  articleBeadObject = objNum;
}

bool CPDFBook::IsPageLoaded(int page) {
  PdfDocument* doc = GetPDFDoc();
  return doc && doc->getCatalog() && doc->getCatalog()->isPageLoaded(page);
}

bool CPDFBook::IsPageVisible(int page) { return BookLayoutView(this).layout.IsPageVisible(page); }

void CPDFBook::GetSpreadPages(int* first, int* last) {
  BookLayoutView(this).layout.GetSpreadPages(first, last);
}

void CPDFBook::GetVisiblePageRange(int* first, int* last) {
  BookLayoutView(this).layout.GetVisiblePageRange(first, last);
}

int CPDFBook::HitTestPage(int* page, int x, int y) {
  return BookLayoutView(this).layout.HitTestPage(page, x, y);
}

BOOL CPDFBook::DocToPagePoint(int x, int y, PagePoint* out) {
  return BookLayoutView(this).layout.DocToPagePoint(x, y, &out->page, &out->x, &out->y);
}

POINT CPDFBook::PageToDocPoint(int page, double x, double y) {
  return toPoint(BookLayoutView(this).layout.PageToDocPoint(page, x, y));
}

RECT CPDFBook::PageRectToDoc(const PageRect& rect) {
  double r[4] = {rect.x0, rect.y0, rect.x1, rect.y1};
  return toRect(BookLayoutView(this).layout.PageRectToDoc(rect.page, r));
}

// The page number comes back in the result as well as through page, so callers that need only the
// result pass null for page.
PagePoint CPDFBook::ViewToPagePoint(int x, int y, int* page) {
  PagePoint p = {0, 0, 0};
  p.page = BookLayoutView(this).layout.ViewToPagePoint(x, y, page, &p.x, &p.y);
  return p;
}

PageRect CPDFBook::ViewToPageRect(const RECT& client, int* page) {
  double r[4];
  LayoutRect c = {client.left, client.top, client.right, client.bottom};
  int p = BookLayoutView(this).layout.ViewToPageRect(c, page, r);
  return {p, r[0], r[1], r[2], r[3]};
}

// The points are x, y pairs, so points must hold 2 * count numbers: for i = 2 the pair is
// points[4] and points[5]. They are converted one by one because the layout writes LayoutPoint and
// the caller wants POINT.
void CPDFBook::PageToViewPoints(int page, const double* points, POINT* out, int count) {
  BookLayoutView v(this);
  for (int i = 0; i < count; ++i) {
    LayoutPoint p;
    v.layout.PageToViewPoints(page, points + 2 * i, &p, 1);
    out[i] = toPoint(p);
  }
}

POINT CPDFBook::PageToViewPoint(int page, float x, float y) {
  return toPoint(BookLayoutView(this).layout.PageToViewPoint(page, x, y));
}

RECT CPDFBook::PageToViewRect(int page, const double* rect) {
  return toRect(BookLayoutView(this).layout.PageToViewRect(page, rect));
}

RECT CPDFBook::PageRectToImage(int page, const double* rect, float dpi) {
  return toRect(BookLayoutView(this).layout.PageRectToImage(page, rect, dpi));
}

void CPDFBook::PagePointsToImage(int page, const double* points, POINT* out, int count, float dpi) {
  BookLayoutView v(this);
  for (int i = 0; i < count; ++i) {
    LayoutPoint p;
    v.layout.PagePointsToImage(page, points + 2 * i, &p, 1, dpi);
    out[i] = toPoint(p);
  }
}

// The same walk over pairs as in PagePointsToImage, for callers that hold their points as float.
void CPDFBook::PagePointsToImageF(int page, const float* points, POINT* out, int count, float dpi) {
  BookLayoutView v(this);
  for (int i = 0; i < count; ++i) {
    LayoutPoint p;
    v.layout.PagePointsToImageF(page, points + 2 * i, &p, 1, dpi);
    out[i] = toPoint(p);
  }
}
