/*
 * Builds one-page PDFs as text, draws them through the raster device and reads colours and alpha
 * back. A test passes the string from onePage to render, which opens it by way of a temporary
 * file, then hands the resulting bitmap to pixel or alphaAt.
 */
#include "engine/devices/raster/tests/RasterDeviceTestSupport.h"

#include <cstdlib>
#include <ostream>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace rastertest {

std::string onePage(const std::string& content, const std::string& resources, double w, double h,
                    const std::vector<std::string>& extra) {
  char box[96];
  snprintf(box, sizeof box, "[0 0 %g %g]", w, h);
  // Position gives the object number, from 1, so the references 2 0 R, 3 0 R and 4 0 R hold only
  // in this order.
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) +
                                         " /Contents 4 0 R /Resources " + resources + " >>",
                                     streamObject(content)};
  bodies.insert(bodies.end(), extra.begin(), extra.end());
  return makePdf(bodies);
}

std::unique_ptr<RasterBitmap> render(const std::string& pdf, const RenderOptions& options) {
  createRefCountLock();
  TempFile file(pdf);
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  if (!doc.isOk()) return nullptr;
  // Owns the device only when it is made here; a caller's device stays the caller's, and
  // options.mode and options.paper are then not read.
  std::unique_ptr<RasterOutputDev> own;
  RasterOutputDev* device = options.device;
  if (!device) {
    own.reset(new RasterOutputDev(options.mode, options.paper, true, true));
    device = own.get();
  }
  device->startDoc(doc.getXRef(), nullptr);
  device->transparentPage = options.transparentPage;
  // Runs after transparentPage is assigned, so the hook can still override it.
  if (options.setUp) options.setUp(device);
  renderPage(&doc, 1, device, {.hDPI = options.dpi, .vDPI = options.dpi}, options.cancel);
  return std::unique_ptr<RasterBitmap>(device->detachBitmap());
}

Rgb pixel(const RasterBitmap& b, int x, int y) {
  RasterPixelColor c = {0, 0, 0};
  b.getPixel(x, y, c);
  if (b.mode == mono1 || b.mode == mono8) return {c[0], c[0], c[0]};
  return {c[0], c[1], c[2]};
}

// One alpha byte per pixel, rows unpadded: at width 20, (5, 5) is byte 105. Without an alpha plane
// every pixel counts as opaque.
int alphaAt(const RasterBitmap& b, int x, int y) { return b.alpha ? b.alpha[(size_t)y * b.width + x] : 255; }

bool near(const Rgb& a, const Rgb& c, int tolerance) {
  return abs(a.r - c.r) <= tolerance && abs(a.g - c.g) <= tolerance && abs(a.b - c.b) <= tolerance;
}

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

}  // namespace rastertest
