/*
 * Does the arithmetic of page images, thumbnails and cached slices without keeping any state
 * between calls. The size guard PageImageFits decides which zoom ChooseGuardedZoom settles on,
 * while SplitSlicesIntoBands tries a split by rows and one by columns and keeps the better
 * balanced. SlicesMeetingArea parses cached keys, has the caller map each slice to user space and
 * tests the result with AreasMeet.
 */
#include "book/render/RenderGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The width is widened to 64 bits before the multiplication, so the area of a large slice does not
// overflow an int.
long long areaOf(const RenderRect& r) {
  return r.IsEmpty() ? 0 : (long long)(r.right - r.left) * (r.bottom - r.top);
}

// The slices grouped by the index of their edge (top or left) among the distinct edges, those
// indexes cut into count consecutive runs of as equal a length as they go.
std::vector<std::vector<RenderRect>> bandsAlong(const std::vector<RenderRect>& slices, int count,
                                                int RenderRect::*edge) {
  std::vector<int> edges;
  for (const RenderRect& s : slices) edges.push_back(s.*edge);
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  const long long lines = (long long)edges.size();
  count = (int)std::min<long long>(count, lines);
  std::vector<std::vector<RenderRect>> bands((size_t)count);
  for (const RenderRect& s : slices) {
    const long long line = std::lower_bound(edges.begin(), edges.end(), s.*edge) - edges.begin();
    bands[(size_t)(line * count / lines)].push_back(s);
  }
  return bands;
}

long long largestBand(const std::vector<std::vector<RenderRect>>& bands) {
  long long most = 0;
  for (const std::vector<RenderRect>& band : bands) {
    long long area = 0;
    for (const RenderRect& s : band) area += areaOf(s);
    most = std::max(most, area);
  }
  return most;
}

}  // namespace

std::vector<std::vector<RenderRect>> SplitSlicesIntoBands(const std::vector<RenderRect>& slices, int bands) {
  if (slices.empty()) return {};
  if (bands <= 1) return {slices};
  if ((size_t)bands >= slices.size()) {
    std::vector<std::vector<RenderRect>> each;
    for (const RenderRect& s : slices) each.push_back({s});
    return each;
  }
  std::vector<std::vector<RenderRect>> rows = bandsAlong(slices, bands, &RenderRect::top);
  std::vector<std::vector<RenderRect>> columns = bandsAlong(slices, bands, &RenderRect::left);
  return largestBand(columns) < largestBand(rows) ? columns : rows;
}

bool PageImageFits(long long width, long long height, int maxMB) {
  if (width < 0 || height < 0 || maxMB < 0) return false;
  // Pages are at most a few hundred thousand pixels a side; beyond that no budget holds them.
  if (width > 0x7fffffffLL || height > 0x7fffffffLL) return false;
  // A page of 20,000 x 20,000 pixels takes 1,171,875 KB, about 1144.4 MB, so it fits a maxMB of
  // 1145 but not one of 1144.
  double kilobytes = (double)width * (double)height * 3.0 / 1024.0;
  return kilobytes <= (double)maxMB * 1024.0;
}

int ChooseGuardedZoom(const PageMeasure& measure, int maxMB) {
  for (int zoom = 100; zoom >= 5; zoom -= 5) {
    int w = 0, h = 0;
    measure(zoom, &w, &h);
    // The sizes start at 0 for each zoom, so a measure that writes nothing counts as not fitting.
    if (w > 0 && h > 0 && PageImageFits(w, h, maxMB)) return zoom;
  }
  return 0;
}

namespace {
double atLeastOnePoint(double v) { return std::isfinite(v) && v > 0 ? std::max(v, 1.0) : 1.0; }
}  // namespace

int ThumbnailZoom(double width72, double height72, int width, int height, bool canCopy) {
  width72 = atLeastOnePoint(width72);
  height72 = atLeastOnePoint(height72);
  if (height <= 0) height = width;
  double scale = std::min(width / width72, height / height72);
  // The half rounds to the nearest percent: a page of 612 x 792 points in 100 x 100 pixels has
  // scale 0.1263, so z is 13.13 and the zoom 13. The limits are applied before the cast, since
  // converting a double beyond int's range is undefined.
  double z = scale * 100.0 + 0.5;
  int zoom = z < 1 ? 1 : z > 6400 ? 6400 : (int)z;
  if (!canCopy && zoom > 30) zoom = 30;
  return zoom;
}

RenderRect ThumbnailRect(const RenderRect& cell, double width72, double height72) {
  width72 = atLeastOnePoint(width72);
  height72 = atLeastOnePoint(height72);
  int cw = cell.right - cell.left, ch = cell.bottom - cell.top;
  RenderRect r;
  if (cw <= 0 || ch <= 0) {
    r.left = r.right = cell.left;
    r.top = r.bottom = cell.bottom;
    return r;
  }
  double scale = std::min((double)ch / height72, (double)cw / width72);
  // Rounding in the product could pass the cell's edge, hence the limit. In a cell 100 pixels wide
  // and high, a 612 x 792 page gets a width of 77 and starts 11 pixels from the left.
  int tw = (int)std::min(width72 * scale, (double)cw);
  int th = (int)std::min(height72 * scale, (double)ch);
  r.left = cell.left + (cw - tw) / 2;
  r.right = r.left + tw;
  r.top = cell.bottom - th;
  r.bottom = cell.bottom;
  return r;
}

bool AreasMeet(const PageArea& a, const PageArea& b) {
  double ax0 = std::min(a.x0, a.x1), ax1 = std::max(a.x0, a.x1);
  double ay0 = std::min(a.y0, a.y1), ay1 = std::max(a.y0, a.y1);
  double bx0 = std::min(b.x0, b.x1), bx1 = std::max(b.x0, b.x1);
  double by0 = std::min(b.y0, b.y1), by1 = std::max(b.y0, b.y1);
  return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
}

std::vector<std::wstring> SlicesMeetingArea(const std::vector<std::wstring>& keys, const PageArea& area,
                                            double margin, const SliceMapper& map) {
  PageArea wide;
  wide.x0 = std::min(area.x0, area.x1) - margin;
  wide.x1 = std::max(area.x0, area.x1) + margin;
  wide.y0 = std::min(area.y0, area.y1) - margin;
  wide.y1 = std::max(area.y0, area.y1) + margin;
  std::vector<std::wstring> out;
  for (const std::wstring& key : keys) {
    SliceKeyFields f;
    PageArea mapped;
    // The key's number is the resolution times 100, so 26136 goes to the mapper as 261.36; a
    // number of zero or less gives no resolution to map with.
    if (!ParseSliceKey(key, &f) || f.zoomNumber <= 0) continue;
    if (map(f.zoomNumber / 100.0, f.rotation, f.slice, &mapped) && AreasMeet(mapped, wide))
      out.push_back(key);
  }
  return out;
}
