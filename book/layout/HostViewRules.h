// What both page windows that host a book (the main view and the reader's page window) decide
// alike without a window: the fit chosen when a book is attached, the document's fit setting, the
// fit toggles and the fit a zoom step lands on, the zoom percent shown, and the scroll rule that
// brings a rectangle into view.
#pragma once

#include <optional>

namespace kv::book {

// Fit modes of a host: 0 explicit zoom, 1 page, 2 width, 3 height, 4 one page of a spread.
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

// A fit toggle (1 page, 2 width, 3 height) over the current fit mode: the same fit again only
// clears the mode (the zoom stays); another fit becomes the mode and the book re-fits.
struct FitToggle {
  int fitMode = 0;
  bool refit = false;
};
FitToggle toggleFit(int currentFitMode, int commandedFit);

// The fit mode after a zoom step landed on zoom: 1 when it is the smaller of the fit-width and
// fit-height zooms, 2 on fit width, 3 on fit height, else 0.
int fitModeAfterZoomStep(int zoom, int fitWidthZoom, int fitHeightZoom);

// One axis of bringing a rectangle [start, end) of the document into the visible span
// [visibleStart, visibleStart + visibleSize): the new scroll position, or nothing when the
// rectangle already lies within. A rectangle narrower than the span is centred, a wider one
// aligned at its start; a document no larger than the span stays at 0.
std::optional<int> scrollAxisToShow(int start, int end, int visibleStart, int visibleSize, int documentSize);

// The zoom percent shown everywhere: render resolution in percent of the device resolution,
// rounded half up; 0 for a resolution that is not positive.
int zoomPercentOf(double renderDpi, double deviceDpi);

}  // namespace kv::book
