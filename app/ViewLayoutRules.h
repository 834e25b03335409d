// The main view's window-free arithmetic: the fit chosen when a book is attached, the document
// settings that override it, the scroll rule that brings a page rectangle into view, the zoom of
// a link destination, and when a settled view is worth a history entry.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "book/layout/HostViewRules.h"

namespace kv::app {

// The fits, the initial fit and the document's fit setting are the book hosts' shared rules.
using kv::book::chooseInitialFit;
using kv::book::documentFitSetting;
using kv::book::InitialFit;
using kv::book::isContinuousViewMode;
using kv::book::kFitHeight;
using kv::book::kFitNone;
using kv::book::kFitPage;
using kv::book::kFitSpreadPage;
using kv::book::kFitWidth;
using kv::book::ViewFit;

// The document's "Viewer.Background.Color" (R, G, B) as a COLORREF (red in the low byte); with
// fewer than three numbers nothing, and the view restores the default colours.
std::optional<uint32_t> documentBackgroundSetting(const std::vector<int>& values);

using kv::book::scrollAxisToShow;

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

using kv::book::zoomPercentOf;

}  // namespace kv::app
