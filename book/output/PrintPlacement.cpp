#include "book/output/PrintPlacement.h"

#include <algorithm>
#include <cmath>

namespace {
// Far beyond any printer's page, small enough that a corner plus an extent stays inside int.
const double maxDots = 1 << 24;

double points(double extent) { return std::isfinite(extent) && extent > 0 ? extent : 1; }

// The page's extent in whole dots at dpi, rounded as the page devices round their page size.
int dots(double pts, double dpi) {
  double v = dpi / 72.0 * pts + 0.5;
  if (!(v >= 1)) return 1;
  return (int)std::min(v, maxDots);
}

// Half of the paper's extent less the margins on both sides, kept inside int whatever the
// printer reports.
int half(int paper, int offset) {
  long long v = ((long long)paper - 2LL * offset) / 2;
  return (int)std::max<long long>(-maxDots, std::min<long long>(v, maxDots));
}
}  // namespace

PrintPlacement PlacePrintedPage(const PrinterGeometry& printer, double pageWidth, double pageHeight, bool fit,
                                bool centre, bool autoRotate) {
  PrintPlacement p;
  if (printer.dpi <= 0 || printer.width <= 0 || printer.height <= 0) return p;
  double pw = points(pageWidth), ph = points(pageHeight);
  if (autoRotate && (dots(pw, 72) > dots(ph, 72)) != (printer.width > printer.height)) p.rotation = 270;
  if (p.rotation % 180) std::swap(pw, ph);
  int originX = 0, originY = 0;
  if (fit) {
    float ratio = std::min((float)printer.width / (float)dots(pw, printer.dpi),
                           (float)printer.height / (float)dots(ph, printer.dpi));
    p.resolution = (float)printer.dpi * ratio;
  } else {
    p.resolution = (float)printer.dpi;
    originX = -printer.offsetX;
    originY = -printer.offsetY;
  }
  if (!(p.resolution > 0) || !std::isfinite(p.resolution)) {
    p.resolution = 0;
    return p;
  }
  p.width = dots(pw, p.resolution);
  p.height = dots(ph, p.resolution);
  p.x = originX;
  p.y = originY;
  if (centre) {
    if (fit) {
      p.x = printer.width / 2 - p.width / 2;
      p.y = printer.height / 2 - p.height / 2;
    } else {
      int paperWidth = printer.paperWidth > 0 ? printer.paperWidth : printer.width;
      int paperHeight = printer.paperHeight > 0 ? printer.paperHeight : printer.height;
      p.x = half(paperWidth, printer.offsetX) - p.width / 2;
      p.y = half(paperHeight, printer.offsetY) - p.height / 2;
    }
  }
  return p;
}
