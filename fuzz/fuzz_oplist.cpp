// Recorded operator lists on hostile content: every page is recorded and replayed (with a
// small cache budget, so that lists are evicted and recorded again), replayed from the cache
// at another zoom, and recorded once more under an abort budget that can cut the recording.
// Pages and operators per input are bounded so that one input stays quick.
#include <cstddef>
#include <cstdint>

#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "fuzz/FuzzDocumentInput.h"

namespace {

const int maxPages = 8;
const int maxPollsPerPage = 2000;

void render(PdfDocument* doc, int page, int opListMode, double dpi, int limit) {
  RecordingOutputDev device;
  device.setTextLimit(4096);
  startPageBudget(limit);
  RenderCancel cancel(stopWhenPageBudgetSpent, nullptr);
  renderPage(doc, page, &device, {.hDPI = dpi, .vDPI = dpi, .opListMode = opListMode}, &cancel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk()) return 0;
  doc.getXRef()->opListCache->maxBytes = 1 << 16;
  int numPages = doc.getNumPages();
  for (int p = 1; p <= numPages && p <= maxPages; ++p) {
    render(&doc, p, 1, 72, maxPollsPerPage);
    render(&doc, p, 0, 144, maxPollsPerPage);
    // A budget taken from the input cuts some recordings part way.
    render(&doc, p, 2, 50, 1 + (int)(size % 7));
  }
  return 0;
}
