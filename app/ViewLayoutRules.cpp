/*
 * Pure calculations on plain numbers: no window is touched and no state is kept between calls. A
 * colour triple is packed, a link destination's rectangle or factor becomes a zoom percent, and
 * two view places are compared. Unusable input gives an empty optional, so the caller must test it
 * before reading.
 */
#include "app/ViewLayoutRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv::app {

std::optional<uint32_t> documentBackgroundSetting(const std::vector<int>& values) {
  if (values.size() < 3) return std::nullopt;
  auto channel = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return channel(values[0]) | channel(values[1]) << 8 | channel(values[2]) << 16;
}

std::optional<int> fitRectZoom(int currentZoom, double pageWidth, double pageHeight, double rectWidth,
                               double rectHeight, int minZoom, int maxZoom) {
  // Written so that NaN fails every test.
  for (double v : {pageWidth, pageHeight, rectWidth, rectHeight})
    if (!(v > 0) || !std::isfinite(v)) return std::nullopt;
  // A 600 x 800 page and a 300 x 200 rectangle give ratios 2 and 4; the smaller wins, so zoom 100
  // becomes 200.
  const double ratio = std::min(pageWidth / rectWidth, pageHeight / rectHeight);
  const double zoom = double(currentZoom) * ratio;
  if (!std::isfinite(zoom)) return maxZoom;
  return static_cast<int>(std::clamp(zoom, double(minZoom), double(maxZoom)));
}

std::optional<int> destinationZoomPercent(double factor, int minZoom, int maxZoom) {
  // Negated so that NaN is refused too; infinity passes and ends at maxZoom.
  if (!(factor > 0)) return std::nullopt;
  const double percent = std::min(factor * 100.0, double(maxZoom));
  return static_cast<int>(std::lround(std::max(percent, double(minZoom))));
}

bool viewPlaceIsNew(const ViewPlace* last, const ViewPlace& now, int clientWidth, int clientHeight) {
  if (!last) return true;
  if (last->viewMode != now.viewMode || last->page != now.page || last->fitMode != now.fitMode ||
      last->rotation != now.rotation)
    return true;
  if (now.fitMode != kFitNone) return false;
  if (last->zoom != now.zoom) return true;
  const int64_t dx = std::llabs(int64_t(now.scrollX) - last->scrollX);
  const int64_t dy = std::llabs(int64_t(now.scrollY) - last->scrollY);
  // Doubling the distance avoids rounding half the size: a width of 101 needs 51 pixels.
  return 2 * dx >= clientWidth || 2 * dy >= clientHeight;
}

}  // namespace kv::app
