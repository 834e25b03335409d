// Pages drawn through the raster device from hostile documents: groups, soft masks, tiling
// patterns, clips and strokes with whatever sizes and nesting the file asks for. Each page is
// drawn at a resolution that keeps its bitmap small, and the interpreter's abort callback
// bounds the operators per page.
#include <cstddef>
#include <cstdint>

#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/document/render/PageRender.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "fuzz/FuzzDocumentInput.h"

namespace {

const int maxPages = 4;
const int maxPollsPerPage = 2000;
// The longer side of a page bitmap, in pixels.
const double maxSide = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk()) return 0;
  const unsigned char paper[3] = {255, 255, 255};
  RasterOutputDev device(rgb8, paper, true, true);
  device.startDoc(doc.getXRef(), nullptr);
  // The interpreter and the device's own long operations (shading fills poll once a piece)
  // share the budget.
  RenderCancel budget(stopWhenPageBudgetSpent, nullptr);
  // Groups may nest a hundred deep: a tighter budget keeps a run's memory small.
  device.setPageByteBudget(64 << 20);
  for (int p = 1; p <= doc.getNumPages() && p <= maxPages; ++p) {
    PdfPage* page = doc.getCatalog()->getPage(p);
    if (!page) continue;
    const double* box = page->getMediaBox();
    double w = box[2] - box[0], h = box[3] - box[1];
    double side = w > h ? w : h;
    if (side < 0) side = -side;
    // side is the page's size in pixels at 72 dpi.
    double dpi = side > maxSide ? 72 * maxSide / side : 72;
    if (!(dpi > 0.01)) dpi = 0.01;
    startPageBudget(maxPollsPerPage);
    renderPage(&doc, p, &device, {.hDPI = dpi, .vDPI = dpi}, &budget);
    delete device.detachBitmap();
  }
  return 0;
}
