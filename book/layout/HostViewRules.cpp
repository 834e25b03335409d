/*
 * Plain arithmetic and case decisions on a host's fit, zoom and scroll position. The functions
 * share no state and call no window, so their order does not matter; a host passes its current
 * values in and applies the answer itself.
 */
#include "book/layout/HostViewRules.h"

#include <algorithm>
#include <cstdint>

namespace kv::book {

InitialFit chooseInitialFit(int viewMode, int initialFitSingle, int initialFitDouble) {
  const int chosen = (viewMode & 1) ? initialFitSingle : initialFitDouble;
  InitialFit fit;
  if (chosen >= kFitPage && chosen <= kFitSpreadPage) {
    fit.fitMode = chosen;
  } else if (chosen > 10) {
    fit.fitMode = kFitNone;
    fit.zoom = chosen;
  } else {
    fit.fitMode = isContinuousViewMode(viewMode) ? kFitWidth : kFitPage;
  }
  return fit;
}

std::optional<int> documentFitSetting(std::optional<int> value) {
  if (value && *value >= kFitPage && *value <= kFitSpreadPage) return value;
  return std::nullopt;
}

FitToggle toggleFit(int currentFitMode, int commandedFit) {
  if (currentFitMode == commandedFit) return {0, false};
  return {commandedFit, true};
}

int fitModeAfterZoomStep(int zoom, int fitWidthZoom, int fitHeightZoom) {
  // The smaller zoom is tested first: with fit width 80 and fit height 120, a step to 80 gives 1,
  // not 2.
  if (zoom == std::min(fitWidthZoom, fitHeightZoom)) return 1;
  if (zoom == fitWidthZoom) return 2;
  if (zoom == fitHeightZoom) return 3;
  return 0;
}

std::optional<int> scrollAxisToShow(int start, int end, int visibleStart, int visibleSize, int documentSize) {
  // Summed in 64 bits, as the int sum could overflow.
  const int64_t visibleEnd = int64_t(visibleStart) + visibleSize;
  if (start >= visibleStart && end <= visibleEnd) return std::nullopt;
  int64_t position = start;
  const int64_t size = int64_t(end) - start;
  // For 500 to 600 in a span of 300, the spare 200 is halved and the position becomes 400.
  if (size < visibleSize) position -= (visibleSize - size) / 2;
  if (position <= 0 || visibleSize >= documentSize) position = 0;
  position = std::min<int64_t>(position, INT32_MAX);
  // Clamping can lead back to the present position; then there is nothing to scroll.
  if (position == visibleStart) return std::nullopt;
  return static_cast<int>(position);
}

int zoomPercentOf(double renderDpi, double deviceDpi) {
  if (!(renderDpi > 0) || !(deviceDpi > 0)) return 0;
  const double percent = renderDpi * 100.0 / deviceDpi + 0.5;
  return percent >= double(INT32_MAX) ? INT32_MAX : static_cast<int>(percent);
}

}  // namespace kv::book
