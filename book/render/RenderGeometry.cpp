#include "book/render/RenderGeometry.h"

#include <algorithm>
#include <cmath>

bool PageImageFits(long long width, long long height, int maxMB) {
  if (width < 0 || height < 0 || maxMB < 0) return false;
  // Pages are at most a few hundred thousand pixels a side; beyond that no budget holds them.
  if (width > 0x7fffffffLL || height > 0x7fffffffLL) return false;
  double kilobytes = (double)width * (double)height * 3.0 / 1024.0;
  return kilobytes <= (double)maxMB * 1024.0;
}

int ChooseGuardedZoom(const PageMeasure& measure, int maxMB) {
  for (int zoom = 100; zoom >= 5; zoom -= 5) {
    int w = 0, h = 0;
    measure(zoom, &w, &h);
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
  int tw = (int)std::min(width72 * scale, (double)cw);
  int th = (int)std::min(height72 * scale, (double)ch);
  r.left = cell.left + (cw - tw) / 2;
  r.right = r.left + tw;
  r.top = cell.bottom - th;
  r.bottom = cell.bottom;
  return r;
}

PageArea SliceToPageArea(const RenderRect& s, double k, int W, int H, int pageRotate, double cx, double cy) {
  if (!(k > 0)) k = 1;
  int rot = ((pageRotate % 360) + 360) % 360;  // -90 is 270
  auto map = [&](double px, double py, double* x, double* y) {
    switch (rot) {
      case 0:
        *x = cx + px / k, *y = cy + (H - py) / k;
        break;
      case 90:
        *x = cx + py / k, *y = cy + px / k;
        break;
      case 180:
        *x = cx + (W - px) / k, *y = cy + py / k;
        break;
      case 270:
        *x = cx + (H - py) / k, *y = cy + (W - px) / k;
        break;
      default:
        *x = cx + px / k, *y = cy + (H - py) / k;
        break;  // drawn unturned
    }
  };
  PageArea a;
  map(s.left, s.top, &a.x0, &a.y0);
  map(s.right, s.bottom, &a.x1, &a.y1);
  return a;
}

bool AreasMeet(const PageArea& a, const PageArea& b) {
  double ax0 = std::min(a.x0, a.x1), ax1 = std::max(a.x0, a.x1);
  double ay0 = std::min(a.y0, a.y1), ay1 = std::max(a.y0, a.y1);
  double bx0 = std::min(b.x0, b.x1), bx1 = std::max(b.x0, b.x1);
  double by0 = std::min(b.y0, b.y1), by1 = std::max(b.y0, b.y1);
  return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
}

std::vector<std::wstring> SlicesMeetingArea(const std::vector<std::wstring>& keys, const PageArea& area,
                                            double margin, const SliceMeasure& measure, int pageRotate,
                                            double cropX, double cropY) {
  PageArea wide;
  wide.x0 = std::min(area.x0, area.x1) - margin;
  wide.x1 = std::max(area.x0, area.x1) + margin;
  wide.y0 = std::min(area.y0, area.y1) - margin;
  wide.y1 = std::max(area.y0, area.y1) + margin;
  std::vector<std::wstring> out;
  for (const std::wstring& key : keys) {
    SliceKeyFields f;
    if (!ParseSliceKey(key, &f) || f.zoomNumber <= 0) continue;
    double resolution = f.zoomNumber / 100.0;
    int W = 0, H = 0;
    measure(resolution, f.rotation, &W, &H);
    if (AreasMeet(SliceToPageArea(f.slice, resolution / 72.0, W, H, pageRotate, cropX, cropY), wide))
      out.push_back(key);
  }
  return out;
}
