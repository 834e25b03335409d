// Whole-document fuzzing: open the bytes as a document from memory (with the rebuild of a
// damaged table), then trace every page into the recording device; then open them again the
// way a remote document is read (pages loaded on demand from the tree) and load pages by
// reference and from both ends. Pages and operators per input are bounded so that one input
// stays quick.
#include <cstddef>
#include <cstdint>

#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "fuzz/FuzzDocumentInput.h"

namespace {

const int maxPages = 16;
// The interpreter asks the abort callback every few operators; this many polls per page
// allow some tens of thousands of operators.
const int maxPollsPerPage = 2000;

// The same bytes, reported as a remote stream: the catalog then loads pages on demand.
class RemoteMemStream : public MemStream {
public:
  RemoteMemStream(char* block, int length) : MemStream(block, 0, length, nullptr) {}
  int getStreamKind() override { return streamKindHttp; }
};

void loadOnDemand(char* block, int length) {
  PdfDocument doc(new RemoteMemStream(block, length), nullptr);
  if (!doc.isOk()) return;
  int numPages = doc.getNumPages();
  // Pages found by reference first (through their Parent chains), then by number.
  for (int num = 1; num <= 32; ++num) doc.getCatalog()->findPage(num, 0);
  for (int k = 0; k < maxPages / 2 && k < numPages; ++k) {
    doc.getCatalog()->getPage(numPages - k);
    doc.getCatalog()->getPage(k + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FuzzDocument input(data, size);
  loadOnDemand(input.data(), input.length());
  PdfDocument& doc = input.document();
  if (!doc.isOk()) return 0;
  int numPages = doc.getNumPages();
  for (int p = 1; p <= numPages && p <= maxPages; ++p) {
    RecordingOutputDev device;
    device.setTextLimit(4096);
    startPageBudget(maxPollsPerPage);
    RenderCancel cancel(stopWhenPageBudgetSpent, nullptr);
    renderPage(&doc, p, &device, PageRenderParams(), &cancel);
  }
  return 0;
}
