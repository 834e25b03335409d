// The main view's window-free arithmetic: the fit chosen when a book is attached, the document
// settings that override it, the scroll rule that brings a page rectangle into view, the zoom of
// a link destination, and when a settled view is worth a history entry.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kv::app {

// Fit modes of the view: 0 explicit zoom, 1 page, 2 width, 3 height, 4 one page of a spread.
enum ViewFit { kFitNone = 0, kFitPage = 1, kFitWidth = 2, kFitHeight = 3, kFitSpreadPage = 4 };

// View modes 1 and 2 show whole pages; 3 and 4 are continuous.
inline bool isContinuousViewMode(int viewMode) { return viewMode == 3 || viewMode == 4; }

struct InitialFit {
  int fitMode = kFitPage;
  int zoom = 0;  // a percent above 10 when fitMode is 0
};
// The fit of a newly attached book from the settings: the single-page setting for view modes 1
// and 3, the two-page one otherwise. 1 to 4 is a fit, above 10 a zoom percent, anything else
// fit page in page modes and fit width in continuous ones.
InitialFit chooseInitialFit(int viewMode, int initialFitSingle, int initialFitDouble);

// The document's "Viewer.Fit": only 1 to 4 mean anything.
std::optional<int> documentFitSetting(std::optional<int> value);
// The document's "Viewer.Background.Color" (R, G, B) as a COLORREF (red in the low byte); with
// fewer than three numbers nothing, and the view restores the default colours.
std::optional<uint32_t> documentBackgroundSetting(const std::vector<int>& values);

// One axis of bringing a rectangle [start, end) of the document into the visible span
// [visibleStart, visibleStart + visibleSize): the new scroll position, or nothing when the
// rectangle already lies within. A rectangle narrower than the span is centred, a wider one
// aligned at its start; a document no larger than the span stays at 0.
std::optional<int> scrollAxisToShow(int start, int end, int visibleStart, int visibleSize, int documentSize);

// The zoom percent that shows a FitR rectangle (document pixels at the current zoom) as large as
// the page was shown, limited by the tighter direction, clamped to [minZoom, maxZoom] and then
// truncated. Nothing for an empty or inverted rectangle or page: the destination is shown as Fit.
std::optional<int> fitRectZoom(int currentZoom, double pageWidth, double pageHeight, double rectWidth,
                               double rectHeight, int minZoom, int maxZoom);
// An XYZ destination's zoom factor as a percent within [minZoom, maxZoom]; nothing when the
// factor is 0 (keep the zoom), negative or not a number.
std::optional<int> destinationZoomPercent(double factor, int minZoom, int maxZoom);

// What decides whether a settled view differs from the last history entry.
struct ViewPlace {
  int viewMode = 0;
  int page = 0;
  int fitMode = 0;
  int rotation = 0;
  int zoom = 0;
  int scrollX = 0;
  int scrollY = 0;
};
// With a fit mode only a change of page, view mode, fit or rotation counts; at an explicit zoom
// also a zoom change or a scroll by at least half the client size on either axis.
bool viewPlaceIsNew(const ViewPlace* last, const ViewPlace& now, int clientWidth, int clientHeight);

// The zoom percent shown everywhere: render resolution in percent of the device resolution,
// rounded half up; 0 for a resolution that is not positive.
int zoomPercentOf(double renderDpi, double deviceDpi);

}  // namespace kv::app
