#pragma once

// The layout of a book's pages in document pixels for its view mode, and the conversions
// between the four coordinate spaces: PDF user space of a page (points, from the crop box),
// page-image pixels (the page's own rotation applied), document pixels (the layout) and client
// pixels (document pixels minus the host's scroll position).
//
// Plain arithmetic over a small view of the book's state (BookLayoutInput) and a source of page
// boxes (BookPageSource); the book fills both and keeps the result (BookLayoutResult). No
// window, no engine: tested natively.

#include <vector>

// Same memory layout as the system's RECT.
struct LayoutRect {
  int left, top, right, bottom;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  void Offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  // Left and top edges inside, right and bottom edges outside.
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool Meets(const LayoutRect& o) const {
    return !IsEmpty() && !o.IsEmpty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};

struct LayoutPoint {
  int x, y;
};

// A page's display box in its own units (x0, y0, x1, y1), its own /Rotate, and how many points
// one of those units is (its /UserUnit): a page with a unit of 2 is shown twice as large as its
// box says, as the peers show it.
struct PageGeometry {
  double box[4];
  int rotate;
  double userUnit = 1;
};

// Pixels per unit of a page's box at dpi: dpi / 72 times its user unit (1 when that is no
// positive number).
double PagePixelsPerUnit(const PageGeometry& g, double dpi);

// Where the layout reads its pages from. A source may answer another page's geometry for a
// page it cannot measure yet (a streamed page that has not arrived is measured as page 1).
class BookPageSource {
public:
  virtual ~BookPageSource() = default;
  virtual int PageCount() const = 0;
  // False for a page outside 1..PageCount().
  virtual bool GetPageGeometry(int page, PageGeometry* out) const = 0;
};

// Which way the pages of the page modes turn: always one way, or by the shape of what is shown
// (by landscape: a landscape page, or a spread without a portrait page, turns vertically; by
// portrait the other way round).
enum PageTurnDirection : int {
  kTurnByLandscape = 0,
  kTurnHorizontal = 1,
  kTurnVertical = 2,
  kTurnByPortrait = 3,
};

// The book's state that the layout reads.
struct BookLayoutInput {
  int viewMode = 1;  // 0 article, 1 single page, 2 two pages, 3 one column, 4 two columns
  int currentPage = 1;
  int spreadFirstPage = 1;       // 0: the empty slot before page 1 in two-page mode
  bool startAtLeft = false;      // spreads begin with an odd page on the left
  bool readingOrderR2L = false;  // the lower page of a spread on the right
  PageTurnDirection pageTurnDir = kTurnByLandscape;
  int pageGap = 4;
  bool centerInWindow = true;
  bool hasArticleBead = false;
  double articleBead[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 in PDF space of the current page
  float resolution = 96.0f;              // dots per inch of the current zoom
  int viewRotation = 0;
  int clientWidth = 0, clientHeight = 0;
  int scrollX = 0, scrollY = 0;
};

// What the layout makes.
struct BookLayoutResult {
  // Page modes: the spread's first and second page; continuous modes: index page - 1.
  std::vector<LayoutRect> pageRects;
  LayoutRect docRect = {0, 0, 0, 0};
  int docWidth = 0, docHeight = 0;
  bool verticalTurn = false;
  LayoutRect articleBeadRect = {0, 0, 0, 0};
};

// The largest pixel extent of one page, and the largest document coordinate the layout makes:
// sums over many huge pages are computed in 64 bits and cut there, so that no coordinate or
// difference of two coordinates leaves int.
const int maxPageExtent = 1 << 24;
const int maxLayoutCoordinate = 1 << 29;

// Total rotation of a page: its own /Rotate plus the view rotation, in 0..359.
int TotalRotation(int pageRotate, int viewRotation);
// Width and height in pixels of a page box at dpi and total rotation: the extent in units
// (zero counts as 1) times PagePixelsPerUnit, rounded, exchanged for a quarter or three-quarter turn.
void PagePixelSize(const PageGeometry& g, float dpi, int viewRotation, int* width, int* height);
// A double as an int, truncated toward zero; NaN gives 0, values beyond int are cut.
int TruncToInt(double v);

class BookLayout {
public:
  BookLayout(const BookLayoutInput& input, const BookPageSource& source, BookLayoutResult& result);

  bool IsPageMode() const { return in.viewMode <= 2; }
  int PageCount() const { return count; }
  const BookLayoutInput& Input() const { return in; }
  const BookLayoutResult& Result() const { return out; }
  // The first page of the shown spread (the current page outside two-page mode).
  int ShownFirstPage() const { return in.viewMode == 2 ? in.spreadFirstPage : in.currentPage; }

  // The page's own rotation plus the view rotation (0 for a page outside the document).
  int TotalRotationOf(int page) const;
  // PagePixelsPerUnit of a page at dpi (dpi / 72 for a page that cannot be measured).
  double PixelsPerUnitOf(int page, double dpi) const;
  // The size of page at dpi with the view rotation; 0 x 0 outside the document.
  void PageSize(int page, float dpi, int* width, int* height) const;
  // Width and height without margins of the whole layout (continuous modes), the spread (mode
  // 2), the page (mode 1) or the article bead (mode 0). dpi <= 0 (mode 0: < 0) means the
  // current resolution; page < 0 the spread's first page. verticalTurn, when given, receives
  // the turn direction the sizes imply.
  void GetDocumentSize(float dpi, int page, int* width, int* height, bool* verticalTurn = nullptr) const;
  void LayoutPages();

  LayoutRect GetPageLayoutRect(int page) const;
  bool IsPageVisible(int page) const;
  void GetSpreadPages(int* first, int* last) const;
  void GetVisiblePageRange(int* first, int* last) const;

  // Page under a document point, clamped to 1..count; page may be null (in page modes a page of
  // 0 or more, in continuous modes above 0, is answered as it stands when it is shown).
  int HitTestPage(int* page, int x, int y) const;

  // Document pixels <-> PDF points of a page.
  bool DocToPagePoint(int x, int y, int* page, float* px, float* py) const;
  LayoutPoint PageToDocPoint(int page, double x, double y) const;
  LayoutRect PageRectToDoc(int page, const double* rect) const;
  // Client pixels <-> PDF points.
  int ViewToPagePoint(int x, int y, int* page, float* px, float* py) const;
  int ViewToPageRect(const LayoutRect& client, int* page, double* rect) const;
  void PageToViewPoints(int page, const double* points, LayoutPoint* out, int count) const;
  LayoutPoint PageToViewPoint(int page, float x, float y) const;
  LayoutRect PageToViewRect(int page, const double* rect) const;
  // PDF points -> page-image pixels at dpi (the page's own rotation only).
  void PagePointsToImage(int page, const double* points, LayoutPoint* out, int count, float dpi) const;
  void PagePointsToImageF(int page, const float* points, LayoutPoint* out, int count, float dpi) const;
  LayoutRect PageRectToImage(int page, const double* rect, float dpi) const;

private:
  // Two-page mode: the spread's first page for page (0 or below: no page).
  int SpreadStart(int page) const;
  // Whether one page of w x h pixels, or a spread of two (a missing page 0 x 0), turns
  // vertically in the page modes.
  bool PageTurnsVertically(int w, int h) const;
  bool SpreadTurnsVertically(int w0, int h0, int w1, int h1) const;
  void LayoutArticle();
  void LayoutPageModes();
  void LayoutColumn();
  void LayoutTwoColumns();
  void CentreContinuous();
  // Two columns: the pages of a row (0 for an empty slot) and the number of rows.
  void RowPages(int row, int* lower, int* upper) const;
  int RowCount() const;
  int HitTestColumn(int y) const;
  int HitTestTwoColumns(int x, int y) const;
  // Document point inside page's layout rectangle (moved by dx, dy) -> PDF point.
  bool PointInRectToPage(int page, const LayoutRect& r, int x, int y, double* px, double* py) const;
  LayoutRect SlotRect(int page) const;
  // Page-image pixels of a PDF point at scale k, rounded by adding 0.5 (or floored).
  bool ImagePoint(const PageGeometry& g, double k, double x, double y, double* ix, double* iy) const;

  const BookLayoutInput& in;
  const BookPageSource& source;
  BookLayoutResult& out;
  int count;
  int gap;
};
