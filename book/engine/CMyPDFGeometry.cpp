/*
 * Turns a page's crop box into pixel sizes, maps device rectangles back to page coordinates, and
 * uses that mapping to pick the cached slices to drop. A size goes from the crop box through the
 * user unit and the dpi to a clamped whole number. The reverse mapping divides by the scale and
 * undoes the page's own rotation. The purge works under docLock and reads slice edges out of the
 * cache keys, so no cached bitmap has to be opened.
 */
#include <cmath>
#include <vector>

#include "book/cache/CImageFileCache.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/DiskCacheKeys.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/geometry/LineGeometry.h"

namespace {
// The largest pixel extent a page answers: far beyond any screen or printer page, small enough
// that the layout's sums and products of extents stay inside int.
const double maxPixelExtent = 1 << 24;

// Pages count from 1. Null stands for a missing document, catalog or page, and the callers test
// for it before they read an edge.
const double* displayBox(PdfDocument* doc, int page) {
  if (!doc || !doc->getCatalog() || page < 1 || page > doc->getCatalog()->getNumPages()) return nullptr;
  return doc->getCatalog()->getPageCropBox(page);
}

// A box extent in points: zero (which the document model accepts) counts as 1 point, because
// the layout, fit and thumbnail code divides by it.
double extent(double from, double to) {
  double e = to - from;
  if (!std::isfinite(e)) return 1;
  return e == 0 ? 1 : e;
}

// Rounds to the nearest pixel: 595.28 points at 96 dpi is 793.71, plus 0.5 is 794.21, so 794. The
// negated test also turns NaN into 0, and the clamp comes before the cast because casting a double
// beyond int's range is undefined.
int pixels(double points, float dpi) {
  double v = dpi / 72.0 * points + 0.5;
  if (!(v > 0)) return 0;
  return (int)(v < maxPixelExtent ? v : maxPixelExtent);
}
}  // namespace

double GetPageUserUnit(PdfDocument* doc, int page) {
  if (!doc || !doc->isOk() || !doc->getCatalog()) return 1;
  return doc->getCatalog()->getPageUserUnit(page);
}

double GetPageBoxWidth(PdfDocument* doc, int page) {
  const double* box = displayBox(doc, page);
  return box ? extent(box[0], box[2]) * GetPageUserUnit(doc, page) : 0;
}

double GetPageBoxHeight(PdfDocument* doc, int page) {
  const double* box = displayBox(doc, page);
  return box ? extent(box[1], box[3]) * GetPageUserUnit(doc, page) : 0;
}

void CMyPDF::GetPagePixelSize(float dpiA, int* width, int* height, int page, int rotation) {
  *width = *height = 0;
  if (!doc || page < 1 || page > pageCount) return;
  int turn = doc->getCatalog()->getPageRotate(page) + rotation;
  double w = GetPageBoxWidth(doc, page), h = GetPageBoxHeight(doc, page);
  // The page's own turn and the view's are added first: a page turned by 90 and viewed at 90
  // stands at 180 and keeps its width and height.
  if (WrapDegrees(turn) % 180 != 0) std::swap(w, h);
  *width = pixels(w, dpiA);
  *height = pixels(h, dpiA);
}

int CMyPDF::GetPageCropBox(int page, double* box) {
  if (!doc || page < 1 || page > pageCount) return 0;
  const double* b = displayBox(doc, page);
  if (!b) return 0;
  for (int i = 0; i < 4; ++i) box[i] = b[i];
  return 1;
}

// Writes two opposite corners, not a sorted box. With scale 2, user unit 1 and an unturned 200 x
// 200 page, the device rectangle 0, 0, 100, 100 becomes 0, 200, 50, 150, because device y runs
// down and page y runs up. Callers that need a minimum and maximum must sort them.
int CMyPDF::DeviceRectToPage(const SliceRect& device, double* out, double scale, PdfDocument* doc, int page) {
  if (!doc || !doc->isOk()) return 0;
  const double* box = displayBox(doc, page);
  // Pixels per unit of the page's boxes.
  scale *= GetPageUserUnit(doc, page);
  if (!box || !(scale > 0)) return 0;
  int r = doc->getCatalog()->getPageRotate(page);
  double cx0 = box[0], cy0 = box[1], cx1 = box[2], cy1 = box[3];
  double l = device.left / scale, t = device.top / scale, rt = device.right / scale,
         b = device.bottom / scale;
  switch (r) {
    case 0:
      out[0] = l + cx0, out[1] = cy1 - t, out[2] = rt + cx0, out[3] = cy1 - b;
      break;
    // At 90 and 270 device x runs along the page's y axis, so the left and right edges land in the
    // y slots.
    case 90:
      out[0] = t + cx0, out[1] = l + cy0, out[2] = b + cx0, out[3] = rt + cy0;
      break;
    case 180:
      out[0] = cx1 - l, out[1] = t + cy0, out[2] = cx1 - rt, out[3] = b + cy0;
      break;
    case 270:
      out[0] = cx1 - t, out[1] = cy1 - l, out[2] = cx1 - b, out[3] = cy1 - rt;
      break;
    default:
      break;  // pages turned by other angles are not mapped
  }
  return 1;
}

// A page of 0 or less empties the whole cache; an area without width or height stands for the
// entire page.
void CMyPDF::PurgePageFromDiskCache(int page, double x0, double y0, double x1, double y1) {
  OsLockGuard guard(&docLock);
  if (!diskCache) return;
  if (page <= 0) {
    diskCache->Clear();
    return;
  }
  // A whole-page bitmap contains whatever area changed, so it goes in any case.
  diskCache->Remove(DiskCacheKeys::WholePagePrefix(page), false);
  if (x0 == x1 || y0 == y1) {
    diskCache->Remove(DiskCacheKeys::SlicePrefix(page), false);
    return;
  }
  // The corners may come in any order. The margin of 2 also catches slices that end just short of
  // the area: 100 to 150 becomes 98 to 152, so a slice ending at 99 is dropped.
  double gx0 = std::min(x0, x1) - 2, gx1 = std::max(x0, x1) + 2;
  double gy0 = std::min(y0, y1) - 2, gy1 = std::max(y0, y1) + 2;
  std::vector<std::string> keys;
  // The keys are collected before the loop, so removing entries does not disturb the search.
  diskCache->FindKeysByPrefix(DiskCacheKeys::SlicePrefix(page), &keys);
  for (const std::string& key : keys) {
    int resolution, left, top, right, bottom;
    if (!DiskCacheKeys::ParseSlice(key, &resolution, &left, &top, &right, &bottom)) continue;
    double mapped[4] = {0, 0, 0, 0};
    // The key holds dpi x 100, so dividing by 7200 gives pixels per point: 14400 is 144 dpi, a
    // scale of 2.
    if (!DeviceRectToPage({left, top, right, bottom}, mapped, resolution / 7200.0, doc, page)) continue;
    double mx0 = std::min(mapped[0], mapped[2]), mx1 = std::max(mapped[0], mapped[2]);
    double my0 = std::min(mapped[1], mapped[3]), my1 = std::max(mapped[1], mapped[3]);
    if (mx0 <= gx1 && mx1 >= gx0 && my0 <= gy1 && my1 >= gy0) diskCache->Remove(key, true);
  }
}
